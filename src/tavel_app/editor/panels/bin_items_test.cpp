/*
 * Runs the bin's filters and labels against one small library whose names, folder order and clip
 * placement are picked so that a wrong rule changes the result. Each test builds its own copy, and
 * the checks are plain function calls without widgets.
 */
#include "tavel_app/editor/panels/bin_items.h"

#include <gtest/gtest.h>

#include "tavel_app/editor/panels/test_fixture.h"

namespace tavel_app::editor::panels {
namespace {

using namespace testing;

std::vector<std::string> names(const std::vector<document::MediaItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.name);
    return out;
}

Document library() {
    Document d = project({media(1, "Beach Day.mov"), media(2, "STRAẞE.wav", MediaKind::audio),
                          media(3, "İstanbul  two.png", MediaKind::image), media(4, "beach.png", MediaKind::image)},
                         {sequence(1, {}), sequence(2, {track(20, {Clip::make(21, ClipSource::media(4), sec(0), sec(1))})})});
    d.bins = {{50, "Holiday", {4, 1}}};
    return d;
}

TEST(BinItems, FiltersByFolderSearchAndKindInProjectOrder) {
    const Document d = library();
    // Two spaces match only the name that has two in a row, while one space also matches "Beach
    // Day.mov", so the query is not trimmed. Folder 50 must list item 1 before item 4, and folder
    // 77 does not exist, so nothing is shown.
    struct Case {
        BinFilter filter;
        std::vector<std::string> shown;
    } cases[] = {
        {{}, {"Beach Day.mov", "STRAẞE.wav", "İstanbul  two.png", "beach.png"}},
        {{std::nullopt, "BEACH"}, {"Beach Day.mov", "beach.png"}},
        {{std::nullopt, "straße"}, {"STRAẞE.wav"}},
        {{std::nullopt, "i\xcc\x87stanbul"}, {"İstanbul  two.png"}},
        {{std::nullopt, "  "}, {"İstanbul  two.png"}},
        {{std::nullopt, " "}, {"Beach Day.mov", "İstanbul  two.png"}},
        {{std::nullopt, "zzz"}, {}},
        {{std::nullopt, "", 2}, {"İstanbul  two.png", "beach.png"}},
        {{50}, {"Beach Day.mov", "beach.png"}},
        {{50, "", 2}, {"beach.png"}},
        {{77}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(shown_media(d, c.filter)), c.shown) << c.filter.search << " bin " << c.filter.bin.value_or(0);
    // The sharp capital S becomes ß and not "ss", so a search for "strasse" would not find the
    // file.
    EXPECT_EQ(lower_text("ÄÖÜ ẞ"), "äöü ß");
}

TEST(BinItems, UsedIdsCountEverySequence) {
    const auto used = used_media_ids(library());
    // The first sequence has no clips, so stopping after it would give an empty set.
    EXPECT_EQ(used, (std::unordered_set<uint64_t>{4}));
}

TEST(BinItems, KindControlAndSegments) {
    EXPECT_EQ(kinds_present(library()).size(), 3u);
    EXPECT_FALSE(kind_control_shown(1, 255));
    EXPECT_FALSE(kind_control_shown(0, 255));
    EXPECT_TRUE(kind_control_shown(2, 255));
    // One kind is not enough to offer a choice, but with kind 0 already chosen the control has to
    // stay.
    EXPECT_TRUE(kind_control_shown(1, 0));
    EXPECT_EQ(kind_segment(255), 0u);
    EXPECT_EQ(kind_segment(0), 1u);
    EXPECT_EQ(kind_segment(2), 3u);
    EXPECT_EQ(kind_segment(9), 0u);
}

TEST(BinItems, LengthLabels) {
    // 599/10 is 59.9 seconds and rounds down to "0:59". 3599 and 3600 sit on either side of the
    // step where the hour field appears.
    const std::pair<Rational, const char*> cases[] = {
        {sec(599, 10), "0:59"}, {sec(3600), "1:00:00"}, {sec(0), "0:00"},     {sec(-5), "0:00"},
        {sec(7), "0:07"},       {sec(750), "12:30"},    {sec(3723), "1:02:03"}, {sec(3599), "59:59"},
    };
    for (const auto& [duration, label] : cases) EXPECT_EQ(length_label(duration), label);
}

}  // namespace
}  // namespace tavel_app::editor::panels
