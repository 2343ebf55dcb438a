#include "document/kept_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/kept_bytes.h"
#include "document/sequence.h"
#include "document/transcript.h"

namespace document {
namespace {

std::vector<std::string> keys_of(const KeptKeys& kept) {
    std::vector<std::string> keys;
    for (const json::Object::Member& m : kept)
        keys.push_back(m.key);
    return keys;
}

Sequence with_long_transcript() {
    Sequence s = Sequence::make(1, "S", {});
    Transcript t;
    t.language = "en";
    for (int i = 0; i < 1000; ++i)
        t.words.push_back({i * 1.0, i + 0.5, "word"});
    t.store(s);
    s.extra.insert("after", 1);
    return s;
}

// Copies of a record share their kept keys; a change to one copy leaves the other as it was.
TEST(KeptKeys, CopiesShareUntilOneChanges) {
    const Sequence original = with_long_transcript();
    Sequence edited = original;
    edited.name = "renamed";
    EXPECT_TRUE(edited.extra.shares_with(original.extra));

    edited.extra.insert("added", true);
    EXPECT_FALSE(edited.extra.shares_with(original.extra));
    EXPECT_EQ(keys_of(original.extra), (std::vector<std::string>{"transcript", "after"}));
    EXPECT_EQ(keys_of(edited.extra), (std::vector<std::string>{"transcript", "after", "added"}));

    // Removing what is absent copies nothing.
    Sequence other = original;
    EXPECT_FALSE(other.extra.remove("absent"));
    EXPECT_FALSE(other.extra.remove_swap("absent"));
    EXPECT_TRUE(other.extra.shares_with(original.extra));
}

TEST(KeptKeys, RemovalsAndComparison) {
    json::Object object;
    for (const char* key : {"a", "b", "c", "d"})
        object.insert(key, key);
    const KeptKeys kept(object);

    KeptKeys ordered = kept;
    ASSERT_TRUE(ordered.remove("b"));
    EXPECT_EQ(keys_of(ordered), (std::vector<std::string>{"a", "c", "d"}));
    KeptKeys swapped = kept;
    ASSERT_TRUE(swapped.remove_swap("b"));
    EXPECT_EQ(keys_of(swapped), (std::vector<std::string>{"a", "d", "c"}));

    EXPECT_EQ(kept, object);
    EXPECT_EQ(KeptKeys(object), kept);
    EXPECT_NE(ordered, kept);
    EXPECT_EQ(KeptKeys(), KeptKeys(json::Object{}));
    EXPECT_TRUE(KeptKeys().empty());
}

// What validation learnt about one object is forgotten when a copy of it changes.
TEST(KeptKeys, AChangeForgetsThatTheObjectWasWritable) {
    KeptKeys kept(json::Object{});
    kept.insert("x", 1);
    kept.mark_writable();
    const KeptKeys shared = kept;
    EXPECT_TRUE(shared.known_writable());
    kept.insert("y", 2);
    EXPECT_FALSE(kept.known_writable());
    EXPECT_TRUE(shared.known_writable());
}

TEST(KeptKeys, MemoryBytesGrowWithTheContent) {
    const Sequence s = with_long_transcript();
    const uint64_t bytes = json_memory_bytes(s.extra);
    // Each word: an object of three members, one of them a text.
    EXPECT_GT(bytes, 1000u * 3 * sizeof(json::Object::Member));
    json::Object longer = s.extra;
    longer.insert("note", std::string(10'000, 'n'));
    EXPECT_GE(json_memory_bytes(longer), bytes + 10'000);
    EXPECT_LT(json_memory_bytes(json::Object{}), 100u);
}

// An undo step holds only the kept JSON its edit did not share with the step before.
TEST(KeptKeys, AStepCountsOnlyTheKeptJsonItDoesNotShare) {
    Document before;
    Sequence s = with_long_transcript();
    Track track;
    track.id = 2;
    Clip clip = Clip::make(3, ClipSource::adjustment(), {}, time::Rational::integer(2));
    clip.extra.insert("mark", "kept");
    track.clips = make_shared_list(std::vector<Clip>{clip});
    s.video_tracks = make_shared_list(std::vector<Track>{track});
    before.timeline.sequences = make_shared_list(std::vector<Sequence>{s});
    const uint64_t transcript = json_memory_bytes(s.extra);
    const uint64_t mark = json_memory_bytes(clip.extra);
    EXPECT_EQ(unshared_kept_bytes(before, nullptr), transcript + mark);

    // Renaming the sequence and splitting its clip copies records, not what they keep.
    Document renamed = before;
    Sequence& sequence = renamed.timeline.sequences.make_writable()[0].make_writable();
    sequence.name = "renamed";
    std::vector<Shared<Clip>>& clips = sequence.video_tracks.make_writable()[0].make_writable().clips.make_writable();
    Clip right = *clips[0];
    right.id = 4;
    clips[0].make_writable().duration = time::Rational::integer(1);
    clips.emplace_back(std::move(right));
    EXPECT_EQ(unshared_kept_bytes(renamed, &before), 0u);

    // A new transcript is what the step adds.
    Document transcribed = renamed;
    Sequence& again = transcribed.timeline.sequences.make_writable()[0].make_writable();
    Transcript t = Transcript::from_json(again);
    t.words.push_back({5000, 5001, "more"});
    t.store(again);
    EXPECT_EQ(unshared_kept_bytes(transcribed, &renamed), json_memory_bytes(again.extra));
}

// The bytes of a step: a clip moved along its track is a new record that shares its settings with
// the earlier one, and a record the step still shares, wherever it now lies, is not counted.
TEST(UnsharedBytes, AMovedClipCountsItsRecordNotItsSettings) {
    Document before;
    Sequence s = Sequence::make(1, "S", {});
    Track track;
    track.id = 2;
    std::vector<Clip> made;
    for (int64_t i = 0; i < 20; ++i)
        made.push_back(Clip::make(10 + static_cast<uint64_t>(i), ClipSource::adjustment(), time::Rational::integer(2 * i),
                                  time::Rational::integer(1)));
    track.clips = make_shared_list(std::move(made));
    s.video_tracks = make_shared_list(std::vector<Track>{track});
    before.timeline.sequences = make_shared_list(std::vector<Sequence>{s});

    // `change` on the clip list of a copy of `before`.
    auto edited = [&](auto&& change) {
        Document d = before;
        Sequence& sequence = d.timeline.sequences.make_writable()[0].make_writable();
        change(sequence.video_tracks.make_writable()[0].make_writable().clips.make_writable());
        return d;
    };
    auto move = [](std::vector<Shared<Clip>>& clips, size_t from) {
        for (size_t i = from; i < clips.size(); ++i)
            clips[i].make_writable().start = clips[i]->start + time::Rational::integer(1);
    };
    const uint64_t list_only = unshared_bytes(edited([](auto&) {}), &before);
    const uint64_t record = sizeof(Clip) + 16;
    EXPECT_EQ(unshared_bytes(edited([&](auto& clips) { move(clips, 19); }), &before), list_only + record);
    EXPECT_EQ(unshared_bytes(edited([&](auto& clips) { move(clips, 0); }), &before), list_only + 20 * record);
    EXPECT_EQ(unshared_bytes(edited([&](auto& clips) {
                                 move(clips, 19);
                                 clips[19].make_writable().transform.make_writable().crop[0] = 1;
                             }),
                             &before),
              list_only + record + sizeof(Transform) + 16);
    // Records that only changed places are still the earlier step's.
    EXPECT_EQ(unshared_bytes(edited([](auto& clips) { std::ranges::reverse(clips); }), &before), list_only);
}

}  // namespace
}  // namespace document
