/*
 * Checks the JSON made for clips, the order and length of the walk, and the handling of numbers
 * that JSON cannot hold. The first test compares the full text for a document with each kind of
 * clip, so key order, rounding and escaping are fixed along with the values. The others take the
 * objects one at a time and look at single keys or just count them.
 */
#include "tavel_app/editor/commands/clip_listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/json.h"
#include "document/param.h"
#include "tavel_app/editor/commands/timeline_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace timeline_fixture;
using document::Param;
using document::ParamValue;

// Runs the walk to its end and writes the objects as one JSON array, so a walk without clips reads
// "[]".
std::string listing(ClipSummary walk) {
    json::Array objects;
    while (auto object = walk.next())
        objects.emplace_back(std::move(*object));
    return json::to_text(json::Value(std::move(objects)));
}

// V1: the movie clip 1 and the switched-off title 2; V2: the colour 3 and the adjustment 4;
// A1: the reversed sound 5 and the nested sequence 6; A2: the sound 7. 1, 5 and 7 are linked.
Document every_kind() {
    // Thirds do not fit in whole milliseconds, so they show the rounding: a start of 1/3 gives
    // 0.333 and, a second later, an end of 1.333.
    Clip intro = linked(media_clip(1, r(1, 3), r(1)), 500);
    intro.name = "Intro";
    intro.source_in = r(2, 3);
    intro.speed.ratio = 1.5;
    Clip title = Clip::make(2, ClipSource::title({}), r(2), r(1));
    title.name = "Title";
    title.enabled = false;
    Clip sound = linked(media_clip(5, r(1, 3), r(1), kSound), 500);
    // The quotes in the name must come out escaped in the JSON text.
    sound.name = "Sound \"take 2\"";
    sound.speed.reverse = true;
    sound.audio.make_writable().volume_db = Param::constant(ParamValue::number(3.5));
    Clip nested = Clip::make(6, ClipSource::sequence(2), r(2), r(2));
    Document d = timeline_document(
        {video(10, {intro, title}), video(11, {Clip::make(3, ClipSource::color({0, 0, 0, 1}), r(0), r(1, 2)),
                                               Clip::make(4, ClipSource::adjustment(), r(1), r(1))})},
        {audio(20, {sound, nested}), audio(21, {linked(media_clip(7, r(1, 3), r(1), kSound), 500)})});
    // Clip 6 refers to sequence 2, so the document needs a sequence with that id.
    d.timeline.sequences.make_writable().push_back(
        Sequence::make(2, "Inner", {1920, 1080, {25, 1}, false, {}}));
    return d;
}

// The linked lists leave out the clip itself and follow the walk order: clip 1 gives [5,7], clip 5
// gives [1,7] and clip 7 gives [1,5]. The expected text spells out all the keys, so a new or
// renamed key has to be added here too.
TEST(ClipSummary, DescribesEachClip) {
    Document d = every_kind();
    ASSERT_TRUE(is_valid(d));
    EXPECT_EQ(listing(clip_summary(d, 5000)),
              "["
              R"({"id":1,"track":"V1","kind":"media","name":"Intro","start":0.333,"end":1.333,)"
              R"("source_in":0.667,"speed":1.5,"reversed":false,"volume_db":0.0,"linked":[5,7],)"
              R"("switched_off":false},)"
              R"({"id":2,"track":"V1","kind":"title","name":"Title","start":2.0,"end":3.0,)"
              R"("source_in":0.0,"speed":1.0,"reversed":false,"volume_db":0.0,"linked":[],)"
              R"("switched_off":true},)"
              R"({"id":3,"track":"V2","kind":"colour","name":"","start":0.0,"end":0.5,)"
              R"("source_in":0.0,"speed":1.0,"reversed":false,"volume_db":0.0,"linked":[],)"
              R"("switched_off":false},)"
              R"({"id":4,"track":"V2","kind":"adjustment","name":"","start":1.0,"end":2.0,)"
              R"("source_in":0.0,"speed":1.0,"reversed":false,"volume_db":0.0,"linked":[],)"
              R"("switched_off":false},)"
              R"({"id":5,"track":"A1","kind":"media","name":"Sound \"take 2\"","start":0.333,"end":1.333,)"
              R"("source_in":0.0,"speed":1.0,"reversed":true,"volume_db":3.5,"linked":[1,7],)"
              R"("switched_off":false},)"
              R"({"id":6,"track":"A1","kind":"nested","name":"","start":2.0,"end":4.0,)"
              R"("source_in":0.0,"speed":1.0,"reversed":false,"volume_db":0.0,"linked":[],)"
              R"("switched_off":false},)"
              R"({"id":7,"track":"A2","kind":"media","name":"","start":0.333,"end":1.333,)"
              R"("source_in":0.0,"speed":1.0,"reversed":false,"volume_db":0.0,"linked":[1,5],)"
              R"("switched_off":false})"
              "]");
}

// The document holds 6000 clips and the walk may give 5000: the 3000 of the first video track and
// the 2000 of the second, so no audio clip is reached. Each track has its own range of ids, which
// makes the place where the walk changes track visible.
TEST(ClipSummary, StopsAtTheCountInWalkOrder) {
    // Clips of one second laid end to end, with ids counting up from first.
    auto clips = [](uint64_t first, int count) {
        std::vector<Clip> list;
        for (int i = 0; i < count; ++i)
            list.push_back(media_clip(first + i, r(i), r(1)));
        return list;
    };
    Document d = timeline_document({video(10, clips(10'000, 3000)), video(11, clips(20'000, 2000))},
                                   {audio(20, clips(30'000, 1000))});
    ClipSummary walk = clip_summary(d, 5000);
    std::vector<uint64_t> ids;
    while (auto object = walk.next())
        ids.push_back(object->find("id")->as_unsigned());
    ASSERT_EQ(ids.size(), 5000u);
    // Index 2999 is the last clip of the first track, 10000 + 2999, and the next index starts the
    // second track.
    EXPECT_EQ(ids[2999], 12'999u);
    EXPECT_EQ(ids[3000], 20'000u);
    EXPECT_EQ(ids.back(), 21'999u);

    // Three walks without any clips: a count of zero, a track with nothing on it, and an active id
    // that matches no sequence.
    EXPECT_FALSE(clip_summary(d, 0).next());
    EXPECT_EQ(listing(clip_summary(timeline_document({video(10, {})}, {}), 10)), "[]");
    Document no_sequence = d;
    no_sequence.active = 77;
    EXPECT_FALSE(clip_summary(no_sequence, 10).next());
}

// An infinite speed and a volume that is not a number must still give an object, with null under
// those keys, rather than end the walk.
TEST(ClipSummary, NumbersThatAreNotFiniteAreNull) {
    Clip odd = media_clip(1, r(0), r(1));
    odd.speed.ratio = std::numeric_limits<double>::infinity();
    odd.audio.make_writable().volume_db = Param::constant(ParamValue::number(std::nan("")));
    auto object = clip_summary(timeline_document({video(10, {odd})}, {}), 1).next();
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->find("speed")->is_null());
    EXPECT_TRUE(object->find("volume_db")->is_null());
}

}  // namespace
}  // namespace tavel_app::editor::commands
