/*
 * Checks that captions copied out of a shared list are independent of that list, and that sorting
 * goes by start, then by end, with equal pairs left in input order. The short sorting case
 * compares the texts, which tell tied captions apart. The long one compares whole captions with an
 * expected list that is built by selection rather than by another sort.
 */
#include "tavel_app/editor/commands/caption_copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/time/rational.h"

namespace tavel_app::editor::commands {
namespace {

using document::Caption;
using document::time::Rational;

Caption caption(Rational start, Rational end, std::string text) {
    return Caption{start, end, std::move(text), std::nullopt};
}

std::vector<std::string> texts(const std::vector<Caption>& captions) {
    std::vector<std::string> out;
    for (const Caption& c : captions)
        out.push_back(c.text);
    return out;
}

// Writes to the copies must not reach the shared captions, neither the text nor the speaker. A
// default-made shared list gives an empty vector.
TEST(CaptionsToVec, OwnedCopiesInOrder) {
    Caption spoken = caption(Rational::integer(1), Rational::integer(2), "b");
    spoken.speaker = "Ana";
    auto shared = document::make_shared_list(
        std::vector<Caption>{caption(Rational::integer(3), Rational::integer(4), "a"), spoken});
    std::vector<Caption> owned = captions_to_vec(shared);
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0], *(*shared)[0]);
    EXPECT_EQ(owned[1], *(*shared)[1]);
    owned[1].text = "changed";
    owned[1].speaker.reset();
    EXPECT_EQ((*shared)[1]->text, "b");
    EXPECT_EQ((*shared)[1]->speaker, "Ana");
    EXPECT_TRUE(captions_to_vec(document::SharedList<Caption>()).empty());
}

// 2/4 and 1/2 compare equal and both captions end at 1, so "half b" stays ahead of "half a" only
// because it came first in the input.
TEST(SortCaptions, ByStartThenEndKeepingTies) {
    std::vector<Caption> list = {
        caption(Rational::integer(2), Rational::integer(5), "long"),
        caption(Rational::integer(1), Rational::integer(3), "first"),
        caption(Rational::integer(2), Rational::integer(3), "short"),
        caption(Rational::integer(4), Rational::integer(6), "tie 1"),
        caption(Rational::integer(4), Rational::integer(6), "tie 2"),
        // 2/4 is 1/2 written another way.
        caption(Rational{2, 4}, Rational::integer(1), "half b"),
        caption(Rational{1, 2}, Rational::integer(1), "half a"),
    };
    sort_captions(list);
    EXPECT_EQ(texts(list),
              (std::vector<std::string>{"half b", "half a", "first", "short", "long", "tie 1", "tie 2"}));
}

// A sort that is not stable can still keep ties in place on a short list, so the rule is tested
// again on a longer one. Captions i and i + 15 have the same start and end: 0 and 15 both run from
// 4 to 10.
TEST(SortCaptions, LongListsFollowTheSameRule) {
    // 30 captions: starts cycle over 0..4 from the end, ends over 0..2, texts number the input.
    std::vector<Caption> list;
    for (int i = 0; i < 30; ++i) {
        list.push_back(
            caption(Rational::integer(4 - i % 5), Rational::integer(10 + i % 3), std::to_string(i)));
    }
    // Picking by start, then end, then input position gives the stable order without sorting.
    std::vector<Caption> expected;
    for (int start = 0; start < 5; ++start) {
        for (int end = 10; end < 13; ++end) {
            for (const Caption& c : list) {
                if (c.start == Rational::integer(start) && c.end == Rational::integer(end))
                    expected.push_back(c);
            }
        }
    }
    sort_captions(list);
    EXPECT_EQ(list, expected);
}

}  // namespace
}  // namespace tavel_app::editor::commands
