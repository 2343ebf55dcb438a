/*
 * Pins the OpenTimelineIO writer and reader down through exact text, notes and errors. The writer
 * tests build documents in memory and look at the JSON that comes out. The reader tests put
 * together small JSON texts from the helpers timeline_with, range and clip, import them into a
 * project and compare the new sequence, as listed by describe, with expected lines. The round trip
 * joins both halves by reading back what was just written. Times in the hand-written JSON are
 * frame counts, mostly at 24 per second, while the expected lines are in seconds.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tavel_app/interchange/otio/otio_reader.h"
#include "tavel_app/interchange/otio/otio_writer.h"
#include "tavel_app/interchange/timeline/test_fixture.h"

namespace tavel_app::interchange::otio {
namespace {

using namespace interchange::testing;
using Lines = std::vector<std::string>;

const text::Limits kLimits = text::Limits::standard();

// Exports the document's active sequence. A failed export is recorded but does not stop the test;
// the empty result then makes the comparisons that follow fail, without reading a value that is
// not there.
timeline::TimelineExport write(const document::Document& doc) {
    auto w = write_otio(doc.timeline.media, doc.timeline.sequences, doc.active);
    EXPECT_TRUE(w) << to_string(w.error());
    return w ? *w : timeline::TimelineExport{};
}

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(WriteOtio, GoldenFixture) {
    auto w = write(fixture_document());
    // The whole text is compared, so a change in key order, indentation or number format fails
    // here even when the meaning is the same.
    EXPECT_EQ(w.text, golden("fixture.otio"));
    EXPECT_EQ(w.notes, (Lines{"Clip volume was written as the normal level.", "Links between picture and sound were not written.",
                              "Speed changes were written as normal speed."}));
}

// Four clips cover the media cases: a known file at double speed, a title, a colour, and a clip
// whose media id 99 is not in the list.
TEST(WriteOtio, TimesAndReferences) {
    document::Document doc;
    doc.timeline.media = document::make_shared_list<MediaItem>({media_item(1, "m", "/m/a.mov", MediaKind::video, sec(1), 0)});
    Sequence s = Sequence::make(1, "Line\n\"quoted\"", {1920, 1080, FrameRate{30000, 1001}, false, {1, 1}});
    Clip fast = media_clip(5, 1, sec(1), sec(2), sec(3));
    fast.speed.ratio = 2;
    Clip title = Clip::make(6, ClipSource::title({}), sec(3), sec(1));
    Clip colour = Clip::make(7, ClipSource::color({0, 0, 0, 1}), sec(4), sec(1));
    Clip lost = media_clip(8, 99, sec(5), sec(1));
    s.video_tracks = document::make_shared_list<Track>(
        {track(3, TrackKind::video, "V1", {fast, title, colour, lost},
               {transition(9, TransitionKind::Code::wipe, sec(3), sec(1), TransitionAlignment::start_at_cut)})});
    doc.timeline.sequences = document::make_shared_list<Sequence>({s});
    doc.active = 1;
    auto w = write(doc);
    EXPECT_TRUE(has(w.text, "\"name\": \"Line\\n\\\"quoted\\\"\""));
    EXPECT_TRUE(has(w.text, "\"rate\": 29.97002997002997"));
    // The gap before the first clip, the clip's frames at 29.97, and its media covering the speed.
    EXPECT_TRUE(has(w.text, "\"OTIO_SCHEMA\": \"Gap.1\",\n            \"name\": \"\",\n            \"source_range\""));
    // The in-point of 3 s at 30000/1001 frames per second is 90000/1001, about 89.91 frames.
    EXPECT_TRUE(has(w.text, "\"value\": 89.91008991008991"));
    // The file is listed as 1 s long, but the clip plays 2 s at double speed from 3 s, so the
    // available range is stretched to 3 + 2 * 2 = 7 s, about 209.79 frames.
    EXPECT_TRUE(has(w.text, "\"value\": 209.7902097902098"));
    // The wipe starts at its cut, so nothing of it lies before the cut and its in offset is zero.
    EXPECT_TRUE(has(w.text, "\"in_offset\": {\n              \"OTIO_SCHEMA\": \"RationalTime.1\",\n              \"value\": 0.0"));
    size_t missing = 0;
    for (size_t at = 0; (at = w.text.find("MissingReference.1", at)) != std::string::npos; ++at)
        ++missing;
    // The title, the colour and the clip with the unknown media id.
    EXPECT_EQ(missing, 3u);
    // The title and the colour both raise the note about clips without media, yet it is expected
    // once. The clip with the unknown id raises no note of its own.
    EXPECT_EQ(w.notes, (Lines{"Speed changes were written as normal speed.",
                              "Titles, colour clips and nested sequences were written as clips without media."}));

    document::Document empty;
    empty.timeline.sequences = document::make_shared_list<Sequence>({Sequence::make(1, "E", {1920, 1080, FrameRate{24, 1}, false, {1, 1}})});
    empty.active = 1;
    EXPECT_TRUE(has(write(empty).text, "\"name\": \"tracks\",\n    \"children\": []"));
    auto none = write_otio({}, {}, 3);
    ASSERT_FALSE(none);
    EXPECT_EQ(to_string(none.error()), "invalid request: no such sequence");
}

TEST(OtioTimes, RatesAndRationalTimes) {
    // 23.98 is about 0.017 % away from 24000/1001 and so matches it, while 24 is about 0.08 % away
    // and out of reach. 12.5 is no common rate and comes from thousandths, 12500/1000 = 25/2. The
    // last two lie below and above the accepted range.
    const std::pair<double, std::optional<FrameRate>> rates[] = {
        {23.98, FrameRate{24000, 1001}}, {23.976, FrameRate{24000, 1001}}, {100, FrameRate{100, 1}},
        {12.5, FrameRate{25, 2}},        {0.001, std::nullopt},           {48000, std::nullopt},
    };
    for (const auto& [rate, want] : rates)
        EXPECT_EQ(match_otio_rate(rate), want) << rate;
    auto time = [](const char* text) {
        auto v = json::parse(text);
        return read_otio_rational_time(*v);
    };
    EXPECT_EQ(time(R"({"value": 48, "rate": 24})"), sec(2));
    // The rate is first matched to 24000/1001, so 48 frames last exactly 48 * 1001 / 24000 = 2.002
    // s, not 48 / 23.976.
    EXPECT_EQ(time(R"({"value": 48, "rate": 23.976})"), sec(48 * 1001, 24000));
    // Half a frame is allowed: 10.5 / 24 = 0.4375 s, which microseconds hold without loss.
    EXPECT_EQ(time(R"({"value": 10.5, "rate": 24})"), sec(4375, 10000));
    EXPECT_FALSE(time(R"({"value": 1e12, "rate": 24})"));
    EXPECT_FALSE(time(R"({"value": 1, "rate": 0})"));
    EXPECT_FALSE(time(R"({"value": "1", "rate": 24})"));
}

// The tracks text is the inside of the stack's children array, so several tracks need commas
// between them. The extra text stands between two keys and has to end with its own comma.
std::string timeline_with(std::string_view tracks, std::string_view extra = "") {
    return fmt::format(R"({{"OTIO_SCHEMA": "Timeline.1", "name": "T", {} "tracks": {{"children": [{}]}}}})", extra, tracks);
}

// Start and duration are frame counts at the one rate. The objects carry no schema name, which the
// reader accepts for times.
std::string range(double start, double duration, double rate = 24) {
    return fmt::format(R"({{"start_time": {{"value": {}, "rate": {}}}, "duration": {{"value": {}, "rate": {}}}}})", start, rate,
                       duration, rate);
}

// The media's available range begins at frame 10, so a source start of 34 means an in-point of (34
// - 10) / 24 = 1 s. The extra text comes just before the closing brace and has to begin with a
// comma.
std::string clip(const char* name, double start, double duration, const char* url = "file:///m/a.mov", std::string_view extra = "") {
    return fmt::format(R"({{"OTIO_SCHEMA": "Clip.1", "name": "{}", "source_range": {}, "media_reference": {{"target_url": "{}", "available_range": {}}}{}}})",
                       name, range(start, duration), url, range(10, 1000), extra);
}

// One track holds nearly every kind of item in a row, so a wrong length for any of them moves
// those after it and shows in the expected times.
TEST(ReadOtio, TracksItemsAndNotes) {
    const std::string gap = R"({"OTIO_SCHEMA": "Gap.1", "source_range": )" + range(0, 24) + "}";
    // In seconds the first track runs: A 0 to 2, gap to 3, B to 4, the lost clip to 5, the nested
    // stack to 6. The gap without a range adds nothing, so the last transition sits at 6. The kind
    // "audio" in lower case does not count as audio, which is why this track is expected as V1.
    const std::string tracks =
        R"({"OTIO_SCHEMA": "Stack.1", "children": []}, )"
        R"({"OTIO_SCHEMA": "Track.1", "kind": "audio", "children": [)" + clip("A", 34, 48) + ", " + gap +
        R"(, {"OTIO_SCHEMA": "Transition.1", "transition_type": "SMPTE_Dissolve", "in_offset": {"value": 12, "rate": 24}, "out_offset": {"value": 12, "rate": 24}}, )" +
        clip("B", 5, 24, "file:///m/a.mov", R"(, "effects": [{}], "markers": [{"name": "mk", "marked_range": )" + range(17, 6) + "}]") +
        R"(, {"OTIO_SCHEMA": "Transition.1", "in_offset": {"value": 0, "rate": 24}, "out_offset": {"value": 24, "rate": 24}})" +
        R"(, {"OTIO_SCHEMA": "Clip.1", "name": "lost", "source_range": )" + range(0, 24) + R"(, "media_reference": {"OTIO_SCHEMA": "MissingReference.1"}})" +
        R"(, {"OTIO_SCHEMA": "Stack.1", "source_range": )" + range(0, 24) + R"(}, {"OTIO_SCHEMA": "Gap.1"}, {"OTIO_SCHEMA": "Transition.1"}]}, )"
        R"({"OTIO_SCHEMA": "Track.1", "kind": "Audio", "children": [)" + clip("C", 10, 12) + "]}";
    document::Project project;
    auto read = read_otio(project, timeline_with(tracks, R"("global_start_time": {"value": 86400, "rate": 24},)"), 1280, 720, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    const Sequence& s = last_sequence(project);
    EXPECT_EQ(s.name, "T");
    EXPECT_EQ(s.video.rate, (FrameRate{24, 1}));
    EXPECT_EQ(s.video.width, 1280u);
    EXPECT_EQ(s.start_frame, 86'400);
    // B starts at source frame 5, before the available range's frame 10, and is expected at the
    // very start of the media. Its marker at source frame 17 lies 12 frames into the clip, so at 3
    // + 1/2 = 7/2 s. All clips share one file, which goes by the name of the first clip that used
    // it.
    EXPECT_EQ(describe(project, s),
              (Lines{"V1 A 0+2 in 1 <A>", "V1 B 3+1 <A>", "V1 ~ cross_dissolve@3 1 center", "V1 ~ other:@4 1 start",
                     "V1 ~ other:@6 0 center", "A1 C 0+1/2 <A>", "M mk@7/2+1/4"}));
    // Reader notes stay in the order of the items and keep repeats: the stack beside the tracks
    // and the one inside the track are both named.
    EXPECT_EQ(read->notes, (Lines{"A nested stack was left out.", "Clip effects were left out.",
                                  "lost has no media file; it became a gap.", "A nested stack was left out.",
                                  "An item without a length was left out."}));
}

// What other editors write: disabled clips and tracks, markers on the stack and on a clip whose
// media is missing, a track inside a track cut to its range, a track's own range moving its items,
// and the NaN and Inf OpenTimelineIO's writer puts in metadata.
TEST(ReadOtio, LayoutOfOtherWriters) {
    // The clip turns into a gap from 1 to 2 s, but its marker at frame 12 must survive, at 1 +
    // 12/24 = 3/2 s.
    const std::string lost = R"({"OTIO_SCHEMA": "Clip.1", "name": "lost", "source_range": )" + range(0, 24) +
                             R"(, "media_reference": {"OTIO_SCHEMA": "MissingReference.1"}, "markers": [{"name": "kept", "marked_range": )" +
                             range(12, 0) + "}]}";
    // The range keeps frames 12 to 36 of the 48 inside: the last half second of N1, hence its
    // in-point of 1/2, and the first half second of N2.
    const std::string nested = R"({"OTIO_SCHEMA": "Track.1", "source_range": )" + range(12, 24) + R"(, "children": [)" +
                               clip("N1", 10, 24) + ", " + clip("N2", 10, 24) + "]}";
    const std::string tracks =
        R"({"OTIO_SCHEMA": "Track.1", "kind": "Video", "children": [)" + clip("off", 10, 24, "file:///m/a.mov", R"(, "enabled": false)") +
        ", " + lost + ", " + nested + ", " + clip("after", 10, 24) + "]}, " +
        R"({"OTIO_SCHEMA": "Track.1", "kind": "Video", "enabled": false, "source_range": )" + range(-7, 16) + R"(, "children": [)" +
        clip("moved", 10, 12) + "]}";
    const std::string stack_markers = R"(, "markers": [{"name": "seq", "marked_range": )" + range(48, 24) +
                                      R"(}], "metadata": {"a": NaN, "b": -Infinity, "c": Inf, "d": "NaN"})";
    // The last "]}}" closes the children array, the stack and the timeline. Putting the text after
    // the bracket places the markers and metadata on the stack and not on the timeline.
    std::string text = timeline_with(tracks);
    text.replace(text.rfind("]}}"), 3, "]" + stack_markers + "}}");
    document::Project project;
    auto read = read_otio(project, text, 1920, 1080, kLimits);
    ASSERT_TRUE(read) << to_string(read.error()) << "\n" << text;
    // The second track's range starts at -7, so its clip moves to 7/24 s. The range is 16 frames
    // long, which leaves 16 - 7 = 9 of the clip's 12 frames, or 3/8 s. The clip is off because its
    // track is disabled.
    EXPECT_EQ(describe(project, last_sequence(project)),
              (Lines{"V1 off 0+1 off <off>", "V1 N1 2+1/2 in 1/2 <off>", "V1 N2 5/2+1/2 <off>", "V1 after 3+1 <off>",
                     "V2 moved 7/24+3/8 off <off>", "M seq@2+1", "M kept@3/2"}));
    EXPECT_EQ(read->notes, Lines{"lost has no media file; it became a gap."});
}

// A track inside a track is opened in place, which keeps its timing; its own effects, which
// change all it holds, are named as left out.
TEST(ReadOtio, NestedTrackEffectsAreNamed) {
    const std::string text = golden("nested_track.otio");
    // Stops here with a plain message when the fixture cannot be read, as an empty text would
    // otherwise show up as a puzzling parse error.
    ASSERT_FALSE(text.empty()) << "the fixture nested_track.otio is missing";
    document::Project project;
    auto read = read_otio(project, text, 1920, 1080, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_EQ(describe(project, last_sequence(project)), (Lines{"V1 Shot 0+2 in 1 <Shot>", "V1 After 2+1 <Shot>"}));
    EXPECT_EQ(read->notes, Lines{"The nested track Held was opened in place; its effects (FreezeFrame) were left out."});
}

TEST(ReadOtio, Errors) {
    // Placed under a key of the root, the outermost of these 65 arrays is at depth 1 and the
    // number at depth 66.
    std::string deep = "1";
    for (int i = 0; i < 65; ++i)
        deep = "[" + deep + "]";
    // One of the 64 pairs is stripped by substr below, which leaves 63 arrays around the number.
    std::string ok_deep = "1";
    for (int i = 0; i < 64; ++i)
        ok_deep = "[" + ok_deep + "]";
    // The errors fall into two classes, a text that could not be parsed or understood and one that
    // is over a limit. An empty tracks object is refused because it has no children list, whereas
    // an empty list is accepted further down.
    const std::pair<std::string, const char*> cases[] = {
        {"[1]", "could not parse: not an OpenTimelineIO timeline"},
        {"5", "could not parse: not an OpenTimelineIO timeline"},
        {"{", "could not parse: unexpected end of the text at line 1 column 2"},
        {R"({"OTIO_SCHEMA": "SerializableCollection.1", "children": []})", "could not parse: the collection holds no timeline"},
        {R"({"OTIO_SCHEMA": "Timeline.1", "tracks": {}})", "could not parse: the timeline has no tracks"},
        {R"({"OTIO_SCHEMA": "Timeline.1", "x": )" + deep + "}", "over a limit: the file nests too deeply"},
    };
    for (const auto& [text, error] : cases) {
        document::Project project;
        auto read = read_otio(project, text, 1920, 1080, kLimits);
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(to_string(read.error()), error) << text;
    }
    document::Project project;
    // With the root at depth 0, the innermost number here lies at depth 64.
    EXPECT_TRUE(read_otio(project, R"({"OTIO_SCHEMA": "Timeline.1", "tracks": {"children": []}, "x": )" +
                                       ok_deep.substr(1, ok_deep.size() - 2) + "}",
                          1920, 1080, kLimits));
    // The first child is an empty object and no timeline; the reader has to pass over it and take
    // the second.
    auto collection = read_otio(project,
                                R"({"OTIO_SCHEMA": "SerializableCollection.1", "children": [{}, )" + timeline_with("") + "]}",
                                1920, 1080, kLimits);
    EXPECT_TRUE(collection);
    auto too_big = read_otio(project, timeline_with(""), 20000, 1080, kLimits);
    ASSERT_FALSE(too_big);
    EXPECT_EQ(to_string(too_big.error()), "over a limit: 20000 x 1080 is larger than 16384 px");
}

TEST(ReadOtio, CountLimitsAndTracks) {
    std::string tracks;
    // The tracks have neither kind nor children, so their number alone has to trigger the limit.
    for (int i = 0; i < 514; ++i)
        tracks += std::string(i ? ", " : "") + R"({"OTIO_SCHEMA": "Track.1"})";
    document::Project project;
    auto many_tracks = read_otio(project, timeline_with(tracks), 1920, 1080, kLimits);
    ASSERT_FALSE(many_tracks);
    EXPECT_EQ(to_string(many_tracks.error()), "over a limit: too many tracks");

    // Both ceilings drop to one, so a second clip or a second marker is enough to go over.
    text::Limits few = kLimits;
    few.max_clips = 1;
    few.max_entries = 1;
    auto many_clips = read_otio(project, timeline_with(R"({"OTIO_SCHEMA": "Track.1", "children": [)" + clip("a", 0, 1) + ", " + clip("b", 0, 1) + "]}"),
                                1920, 1080, few);
    ASSERT_FALSE(many_clips);
    EXPECT_EQ(to_string(many_clips.error()), "over a limit: too many clips");
    // The markers sit on a gap, which shows that markers count towards the limit even where there
    // is no clip.
    const std::string marked = R"({"OTIO_SCHEMA": "Gap.1", "source_range": )" + range(0, 1) + R"(, "markers": [{"marked_range": )" +
                               range(0, 1) + R"(}, {"marked_range": )" + range(0, 1) + "}]}";
    auto many_markers = read_otio(project, timeline_with(R"({"OTIO_SCHEMA": "Track.1", "children": [)" + marked + "]}"), 1920, 1080, few);
    ASSERT_FALSE(many_markers);
    EXPECT_EQ(to_string(many_markers.error()), "over a limit: too many markers");
}

// Ours -> OTIO -> ours: tracks, names, times, in-points, gaps and dissolves come back; speed,
// links, levels, the disabled flag's meaning and markers are what the format does not carry.
TEST(OtioRoundTrip, FixtureSequence) {
    document::Document doc = fixture_document();
    auto w = write(doc);
    // The import goes into the project that was exported, so the new sequence is added beside the
    // original and is found as the last one.
    auto read = read_otio(doc.timeline, w.text, 1920, 1080, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    // What the format cannot hold was already noted on export; reading the result back raises
    // nothing new.
    EXPECT_TRUE(read->notes.empty());
    const Sequence& s = last_sequence(doc.timeline);
    EXPECT_EQ(s.video.rate, (FrameRate{25, 1}));
    EXPECT_EQ(s.name, "Cut & Co");
    // Fast keeps its place and length but comes back at normal speed. Back is still off and both
    // markers return, because the writer stores the enabled flag on clips and the markers on the
    // stack.
    EXPECT_EQ(describe(doc.timeline, s),
              (Lines{"V1 Intro 0+5 in 1 <interview.mov>", "V1 Fast 5+5 in 20 <interview.mov>", "V1 Back 10+2 in 40 off <interview.mov>",
                     "V1 ~ cross_dissolve@5 1 center", "V2 Insert 2+2 in 50 <interview.mov>", "A1 Intro 0+5 in 1 <interview.mov>",
                     "A2 Music 3+6 in 2 <music.wav>", "M Intro <here>@1 first", "M Beat@6+1"}));
    // The six clips that were read share two media entries; a file already in the project is not
    // listed again.
    EXPECT_EQ(doc.timeline.media->size(), 2u);

    // A wipe stays a wipe; a transition at the track's end starts no clip and is named.
    document::Document other = fixture_document();
    // The lists, the sequence and the track are all held shared, so each level is made writable on
    // the way down before the next is changed.
    Track& v1 = other.timeline.sequences.make_writable().front().make_writable().video_tracks.make_writable().front().make_writable();
    v1.transitions.make_writable().front().make_writable().kind = TransitionKind::of(TransitionKind::Code::wipe);
    // The last clip on V1 ends at 12 s and none starts there, so this transition finds no clip to
    // stand before.
    v1.transitions.make_writable().push_back(transition(41, TransitionKind::Code::cross_dissolve, sec(12), sec(1)));
    auto again = write(other);
    EXPECT_NE(std::find(again.notes.begin(), again.notes.end(),
                        "Transitions that start no clip (at a track's end or before a gap) were left out."),
              again.notes.end());
    auto back = read_otio(other.timeline, again.text, 1920, 1080, kLimits);
    ASSERT_TRUE(back);
    const Lines lines = describe(other.timeline, last_sequence(other.timeline));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "V1 ~ wipe@5 1 center"), lines.end());
}

}  // namespace
}  // namespace tavel_app::interchange::otio
