/*
 * Checks that Shared copies a value only when another holder refers to it, first on a small record
 * that counts its comparisons, then on a whole document read from a test file. Sharing is observed
 * through addresses, use counts and shares_with, because equal values alone would not show whether
 * a copy was made. The document tests edit along one path beside a snapshot, then run very deep
 * kept values through copying, comparing, writing and reading.
 */
#include "document/shared.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "document/document_json.h"

namespace document {
namespace {

// The counter is static and so common to all tests in this file; a test that uses it must set it
// to 0 first.
struct Counted {
    int value = 0;
    static inline int comparisons = 0;
    friend bool operator==(const Counted& a, const Counted& b) {
        ++comparisons;
        return a.value == b.value;
    }
};

TEST(Shared, MakeWritableCopiesOnlyWhenShared) {
    Shared<Counted> a(Counted{1});
    const Counted* before = &a.get();
    a.make_writable().value = 2;  // held once: changed in place
    EXPECT_EQ(&a.get(), before);

    // The second holder raises the use count to 2, so the next make_writable moves `a` to a new
    // record and leaves 2 in the old one.
    Shared<Counted> snapshot = a;
    EXPECT_TRUE(snapshot.shares_with(a));
    a.make_writable().value = 3;
    EXPECT_FALSE(snapshot.shares_with(a));
    EXPECT_EQ(snapshot->value, 2);
    EXPECT_EQ(a->value, 3);
}

// A copy into a new holder leaves the value it came from alone, and a change to the copy, held
// once, happens in place.
TEST(Shared, CopiedIsANewHolderOfAnEqualValue) {
    Shared<Counted> a(Counted{1});
    Shared<Counted> snapshot = a;
    Shared<Counted> copy = a.copied();
    EXPECT_FALSE(copy.shares_with(a));
    EXPECT_EQ(copy->value, 1);
    EXPECT_EQ(copy.use_count(), 1);
    // Still 2, for `a` and `snapshot`: copied() makes a separate record and adds no holder to the
    // old one.
    EXPECT_EQ(a.use_count(), 2);
    const Counted* own = &copy.get();
    copy.make_writable().value = 2;
    EXPECT_EQ(&copy.get(), own);
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(snapshot->value, 1);
}

TEST(Shared, EqualityLooksInsideOnlyWhenNotShared) {
    Shared<Counted> a(Counted{1});
    Shared<Counted> b = a;
    Counted::comparisons = 0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(Counted::comparisons, 0);
    Shared<Counted> c(Counted{1});
    EXPECT_EQ(a, c);
    // The records differ, so the pointer test fails and the values are compared, once.
    EXPECT_EQ(Counted::comparisons, 1);
}

TEST(Shared, ListCopyCopiesReferencesNotElements) {
    SharedList<Counted> list = make_shared_list(std::vector<Counted>{{1}, {2}});
    SharedList<Counted> snapshot = list;
    // The outer call copies the vector, which gives every element a second holder; the inner call
    // then sees a count of 2 and copies element 1 alone. Element 0 stays common to both lists.
    list.make_writable()[1].make_writable().value = 20;
    EXPECT_FALSE(list.shares_with(snapshot));
    EXPECT_TRUE((*list)[0].shares_with((*snapshot)[0]));
    EXPECT_FALSE((*list)[1].shares_with((*snapshot)[1]));
    EXPECT_EQ((*snapshot)[1]->value, 2);
}

// Expects a readable, valid file: a missing one gives empty text, which is not JSON, and the
// value() calls have no fallback.
Document fixture_document() {
    std::ifstream in(std::string(ZVP_TESTDATA) + "/full_document.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return read_document_json(json::parse(s.str()).value()).value();
}

TEST(Shared, AnEditCopiesOnlyItsPathAndLeavesTheSnapshot) {
    Document doc = fixture_document();
    // Has to be taken before the edit. Without this second holder the calls below would change the
    // records in place and nothing would be left to compare.
    const Document snapshot = doc;

    // Rename the first clip of the first video track of the first sequence.
    Sequence& sequence = doc.timeline.sequences.make_writable()[0].make_writable();
    // Each level, list and record alike, needs its own make_writable, from the outside in, since
    // write access to an inner holder comes only through its writable owner.
    Track& track = sequence.video_tracks.make_writable()[0].make_writable();
    Clip& clip = track.clips.make_writable()[0].make_writable();
    clip.name = "Renamed";

    const Sequence& old_sequence = *(*snapshot.timeline.sequences)[0];
    const Track& old_track = *(*old_sequence.video_tracks)[0];
    EXPECT_EQ((*old_track.clips)[0]->name, "Interview");
    EXPECT_EQ((*(*(*doc.timeline.sequences)[0]->video_tracks)[0]->clips)[0]->name, "Renamed");

    // Everything off the path is still shared with the snapshot.
    EXPECT_TRUE(doc.timeline.media.shares_with(snapshot.timeline.media));
    EXPECT_TRUE((*doc.timeline.sequences)[1].shares_with((*snapshot.timeline.sequences)[1]));
    EXPECT_TRUE(sequence.audio_tracks.shares_with(old_sequence.audio_tracks));
    EXPECT_TRUE(sequence.markers.shares_with(old_sequence.markers));
    EXPECT_TRUE((*sequence.video_tracks)[1].shares_with((*old_sequence.video_tracks)[1]));
    EXPECT_TRUE(track.transitions.shares_with(old_track.transitions));
    EXPECT_TRUE((*track.clips)[1].shares_with((*old_track.clips)[1]));
    EXPECT_TRUE(clip.effects.shares_with((*old_track.clips)[0]->effects));

    EXPECT_FALSE(doc == snapshot);
    // Writing through the old reference is fine because no copy of `doc` was made since
    // make_writable returned it. The records on the path stay separate, so the equality below
    // comes from comparing values.
    clip.name = "Interview";
    EXPECT_TRUE(doc == snapshot);
}

// A kept value nested far deeper than any stack could recurse through.
json::Value deeply_nested(size_t depth) {
    // Built from the inside out, one array per step, so the building itself needs no recursion:
    // depth 2 gives [[{}]].
    json::Value v = json::Object{};
    for (size_t i = 0; i < depth; ++i) {
        json::Array a;
        a.push_back(std::move(v));
        v = std::move(a);
    }
    return v;
}

TEST(Shared, DeeplyNestedKeptValuesAreCopiedComparedWrittenAndDestroyedWithoutRecursion) {
    // Deep enough that any recursion through it would overflow the stack.
    constexpr size_t kDepth = 200'000;
    Document doc = fixture_document();
    doc.extra.insert("deep", deeply_nested(kDepth));
    Sequence& sequence = doc.timeline.sequences.make_writable()[0].make_writable();
    Clip& clip =
        sequence.video_tracks.make_writable()[0].make_writable().clips.make_writable()[0].make_writable();
    // The value sits both at the top of the document and in a clip, so both places that keep
    // unknown keys are exercised.
    clip.extra.insert("deep", deeply_nested(kDepth));

    {
        // The inner scope destroys both documents while `doc` lives on. `other` has the deep value
        // only at the top, so it differs from `doc` in the clip.
        Document copy = doc;
        EXPECT_TRUE(copy == doc);
        Document other = fixture_document();
        other.extra.insert("deep", deeply_nested(kDepth));
        EXPECT_FALSE(other == doc);
    }
    auto written = write_document_json(doc);
    ASSERT_TRUE(written.has_value());
    const std::string text = json::to_text(*written);
    // Two values of kDepth arrays need an opening and a closing bracket per level: 2 * 2 * 200,000
    // = 800,000 characters before anything else.
    EXPECT_GT(text.size(), 4 * kDepth);
    // Reads the JSON value itself, not its text, because the parser refuses nesting this deep.
    auto again = read_document_json(*written);
    ASSERT_TRUE(again.has_value()) << to_string(again.error());
    EXPECT_TRUE(*again == doc);
    // The text of such a document is refused by the parser's nesting limit, not by the stack.
    EXPECT_FALSE(json::parse(text).has_value());
}

}  // namespace
}  // namespace document
