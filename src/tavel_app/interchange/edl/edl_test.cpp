/*
 * These tests pin down the text and notes that write_edl produces, the sequences that read_edl
 * builds, and what survives a trip through both. Small documents are built in code or taken from
 * the shared fixture, and the written text is compared line by line, in fragments or with a stored
 * golden file. What is read lands as a new sequence in the project passed in, so checks fetch it
 * with last_sequence and flatten it with describe into short lines. Those lines count seconds,
 * while the lists count frames, mostly at 25 per second.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tavel_app/interchange/edl/edl_reader.h"
#include "tavel_app/interchange/edl/edl_writer.h"
#include "tavel_app/interchange/timeline/test_fixture.h"

namespace tavel_app::interchange::edl {
namespace {

using namespace interchange::testing;
using Lines = std::vector<std::string>;

const text::Limits kLimits = text::Limits::standard();

// Writes the document's active sequence. EXPECT is used because a function that returns a value
// cannot stop with ASSERT; after an error the caller goes on with an empty export and its own
// comparisons fail as well.
timeline::TimelineExport write(const document::Document& doc) {
    auto w = write_edl(doc.timeline.media, doc.timeline.sequences, doc.active);
    EXPECT_TRUE(w) << to_string(w.error());
    return w ? *w : timeline::TimelineExport{};
}

// Builds a document with a single sequence at 25 frames per second and one video track, so sec(1)
// is 25 frames in every expected timecode. Clips refer to the two media items by id, 1 or 2.
document::Document video_document(std::vector<Clip> clips, std::vector<Transition> transitions = {}, std::string name = "S") {
    document::Document doc;
    // The names are awkward on purpose: the first path holds a line break, which must come out as
    // a space, and the second name has no ASCII letter or digit, for which the expected reel is
    // AX.
    doc.timeline.media = document::make_shared_list<MediaItem>(
        {media_item(1, "my clip-01.mov", "/m/my\nclip.mov", MediaKind::video, sec(100), 2),
         media_item(2, "\xC3\xA9--", "/m/e.mov", MediaKind::video, sec(100), 2)});
    Sequence s = Sequence::make(1, std::move(name), {1920, 1080, FrameRate{25, 1}, false, {1, 1}});
    s.video_tracks = document::make_shared_list<Track>({track(3, TrackKind::video, "V1", std::move(clips), std::move(transitions))});
    doc.timeline.sequences = document::make_shared_list<Sequence>({s});
    doc.active = 1;
    return doc;
}

// Splits at line feeds and keeps blank lines. A final line feed adds no extra entry, so text
// ending in two of them gives exactly one empty string at the end.
Lines lines_of(const std::string& text) {
    Lines out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        out.push_back(line);
    return out;
}

TEST(WriteEdl, GoldenFixture) {
    auto w = write(fixture_document());
    // The whole text is compared, so any change to column widths, spacing or the order of comment
    // lines shows up here.
    EXPECT_EQ(w.text, golden("fixture.edl"));
    // The disabled clip Back makes no event, and the notes say so.
    EXPECT_EQ(w.notes, (Lines{"Only video track 1 fits in an EDL; the tracks above it were left out.",
                              "Clips that are turned off were left out."}));
}

// One list covers the ways an event can be written: transitions with and without a picture before
// them, a reversed clip, black for a colour and for a title, and name comments that change
// direction at a transition.
TEST(WriteEdl, EventsReelsAndNames) {
    Clip first = media_clip(5, 1, sec(0), sec(2));
    Clip second = media_clip(6, 2, sec(2), sec(2), sec(1));
    // A ratio of 1 still needs a speed line when the clip runs backwards: 1.0 * 25 * -1 gives
    // -25.0.
    second.speed = {1.0, true, true};
    Clip colour = Clip::make(7, ClipSource::color({0, 0, 0, 1}), sec(4), sec(1));
    Clip title = Clip::make(8, ClipSource::title({}), sec(5), sec(1));
    title.name = "Opening";
    Clip wiped = media_clip(9, 1, sec(6), sec(1));
    // The dissolve at 0 has no picture before it, so event 1 gets no outgoing line. The dip lasts
    // 12/25 s, which is 12 frames and prints as 012 under the same D as a dissolve. The title
    // loses its tab and line break first and is then cut to 70 characters.
    auto w = write(video_document({first, second, colour, title, wiped},
                                  {transition(20, TransitionKind::Code::cross_dissolve, sec(0), sec(1)),
                                   transition(21, TransitionKind::Code::dip_to_black, sec(2), sec(12, 25)),
                                   transition(22, TransitionKind::Code::wipe, sec(6), sec(1))},
                                  "A title of more than seventy characters,\twith a tab and a\nline break in it........"));
    // Event 5 comes out of the title clip, so its zero-length outgoing line uses reel BL, ends at
    // that clip's source time of one second, and has no FROM CLIP NAME comment.
    EXPECT_EQ(lines_of(w.text), (Lines{
        "TITLE: A title of more than seventy characters,with a tab and aline break in ",
        "FCM: NON-DROP FRAME",
        "",
        "001  MYCLIP01 V     D    025 00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00",
        "* TO CLIP NAME: my clip-01.mov",
        "* SOURCE FILE: /m/my clip.mov",
        "",
        "002  MYCLIP01 V     C        00:00:02:00 00:00:02:00 00:00:02:00 00:00:02:00",
        "002  AX       V     D    012 00:00:01:00 00:00:03:00 00:00:02:00 00:00:04:00",
        "M2   AX       -25.0                00:00:01:00",
        "* FROM CLIP NAME: my clip-01.mov",
        "* TO CLIP NAME: \xC3\xA9--",
        "* SOURCE FILE: /m/e.mov",
        "",
        "003  BL       V     C        00:00:00:00 00:00:01:00 00:00:04:00 00:00:05:00",
        "",
        "004  BL       V     C        00:00:00:00 00:00:01:00 00:00:05:00 00:00:06:00",
        "",
        "005  BL       V     C        00:00:01:00 00:00:01:00 00:00:06:00 00:00:06:00",
        "005  MYCLIP01 V     W001 025 00:00:00:00 00:00:01:00 00:00:06:00 00:00:07:00",
        "* TO CLIP NAME: my clip-01.mov",
        "* SOURCE FILE: /m/my clip.mov",
        "",
    }));
    // Colour and title clips both turn into black, but only the title is reported as lost.
    EXPECT_EQ(w.notes, Lines{"Opening could not be written to the EDL; it became black."});
}

// Uses enough clips to pass event 999, and more tracks than the list can hold, to check sorting,
// numbering and the notes for what is dropped.
TEST(WriteEdl, OrderNumberingTracksAndLocators) {
    std::vector<Clip> clips;
    for (int i = 0; i < 1005; ++i)
        clips.push_back(media_clip(100 + i, 1, sec(i), sec(1)));
    // The 1005 picture clips run back to back, one second each, so the four sounds at time 0
    // compete only with the first of them for the lowest numbers.
    document::Document doc = video_document(clips);
    auto& s = doc.timeline.sequences.make_writable().front().make_writable();
    std::vector<Track> audio;
    for (int a = 0; a < 5; ++a)
        audio.push_back(track(10 + a, TrackKind::audio, "A", {media_clip(3000 + a, 1, sec(0), sec(1))}));
    s.audio_tracks = document::make_shared_list(audio);
    auto& v = s.video_tracks.make_writable();
    // The second video track is empty, yet the note about tracks above the first is still
    // expected, because the writer looks at the number of tracks and not at their clips.
    v.emplace_back(track(4, TrackKind::video, "V2", {}));
    Clip fast = media_clip(4000, 1, sec(0), sec(1));
    fast.speed.ratio = 0.3;
    // Carriage return and line feed each turn into one space, hence the two spaces in the expected
    // locator line.
    s.markers = document::make_shared_list<document::Marker>({marker(1, sec(1), {}, "two\r\nlines")});
    auto w = write(doc);
    auto lines = lines_of(w.text);
    // At one time the sound comes first, A to A4, then the picture.
    EXPECT_EQ(lines[3].substr(0, 20), "001  MYCLIP01 A     ");
    // Each event here takes four lines: the event, its clip name, its source file and a blank.
    // After the three header lines, event n therefore starts at index 3 + 4 * (n - 1), which puts
    // event 4 at 15 and event 5 at 19.
    EXPECT_EQ(lines[7].substr(0, 20), "002  MYCLIP01 A2    ");
    EXPECT_EQ(lines[15].substr(0, 20), "004  MYCLIP01 A4    ");
    EXPECT_EQ(lines[19].substr(0, 20), "005  MYCLIP01 V     ");
    // 1005 picture events and four sound events make 1009 name comments; the fifth audio track
    // adds none.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("* FROM CLIP NAME: my clip-01.mov")), 1009);
    // The thousandth event is numbered 1000 % 1000, which prints as 000.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("000  "); }), lines.end());
    EXPECT_EQ(lines.back(), "* LOC: 00:00:01:00 WHITE two  lines");
    EXPECT_EQ(w.notes, (Lines{"Only video track 1 fits in an EDL; the tracks above it were left out.",
                              "Only audio tracks 1 to 4 fit in an EDL; the others were left out.",
                              "The sequence has more than 999 events; numbering wraps as CMX3600 allows."}));
    auto none = write_edl({}, {}, 1);
    ASSERT_FALSE(none);
    EXPECT_EQ(to_string(none.error()), "invalid request: no such sequence");
}

// The speed column is the ratio times the frame rate, padded with zeros to five characters with
// one decimal: 2.0 * 25 is 050.0, 0.3 * 25 is 007.5 and 4.8 * 25 is 120.0.
TEST(WriteEdl, SpeedColumn) {
    const std::pair<double, const char*> cases[] = {{2.0, "050.0"}, {0.3, "007.5"}, {4.8, "120.0"}};
    for (const auto& [ratio, text] : cases) {
        Clip c = media_clip(5, 1, sec(0), sec(2));
        c.speed.ratio = ratio;
        EXPECT_NE(write(video_document({c})).text.find(std::string("M2   MYCLIP01 ") + text + "                00:00:00:00"),
                  std::string::npos)
            << ratio;
    }
}

// A held frame goes out as one frame of its source at speed 0, and comes back held; a remapping
// that changes over time cannot go out as it is, and the notes say so.
TEST(WriteEdl, AFreezeFrameIsOneFrameAtSpeedZero) {
    // Second 4 is source frame 100, so the event runs from 00:00:04:00 to 00:00:04:01 on the
    // source side while its record side keeps the full three seconds.
    Clip held = media_clip(5, 1, sec(0), sec(3), sec(4));
    held.time_remap = Param::constant(ParamValue::number(4.0));
    Clip ramp = media_clip(6, 1, sec(3), sec(1), sec(9));
    ramp.name = "Ramp";
    ramp.time_remap = Param::constant(ParamValue::number(9.0));
    // Keys alone make the remapping count as changing, even though a constant value is set beside
    // them. The clip then goes out at its own speed of 1, without a speed line.
    ramp.time_remap->keys.push_back(document::Keyframe{sec(0), ParamValue::number(9.0)});
    ramp.time_remap->keys.push_back(document::Keyframe{sec(1), ParamValue::number(11.0)});
    document::Document doc = video_document({held, ramp});
    auto w = write(doc);
    EXPECT_NE(w.text.find("001  MYCLIP01 V     C        00:00:04:00 00:00:04:01 00:00:00:00 00:00:03:00\n"
                          "M2   MYCLIP01 000.0                00:00:04:00\n"),
              std::string::npos)
        << w.text;
    EXPECT_EQ(w.notes, Lines{"Ramp changes its speed over time; it was written at its own speed."});
    auto read = read_edl(doc.timeline, w.text, {25, 1}, 1920, 1080, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_EQ(describe(doc.timeline, last_sequence(doc.timeline)),
              (Lines{"V1 my clip-01.mov 0+3 in 4 hold <my clip-01.mov>", "V1 my clip-01.mov 3+1 in 9 <my clip-01.mov>"}));
}

// One input list with the result it must give. Notes default to empty, so a case that leaves them
// out also demands that reading raises none.
struct ReadCase {
    const char* name;
    std::string text;
    Lines expected;
    Lines notes = {};
};

// In the expected lines a clip shows its track, name, start+length in seconds, source start after
// "in", and its media in angle brackets. Record times count from the first event, so 00:00:10:00
// in the first case becomes 0. Event LONG has no speed line: four source seconds in two record
// seconds make it x2. In the stacking case C overlaps B and moves to V2, while the line for D has
// only three timecodes and leaves neither clip nor note.
TEST(ReadEdl, Events) {
    const ReadCase cases[] = {
        {"cuts, channels and links",
         "TITLE: Reel one\nFCM: NON-DROP FRAME\n"
         "001  AX       AA/V  C        01:00:00:00 01:00:02:00 00:00:10:00 00:00:12:00\n"
         "* FROM CLIP NAME: a.mov\n* SOURCE FILE: media/a.mov\n"
         "002  R2       A2    C        00:00:00:00 00:00:01:00 00:00:12:00 00:00:13:00\n"
         "003  BL       B     C        00:00:00:00 00:00:01:00 00:00:13:00 00:00:14:00\n",
         {"V1 a.mov 0+2 in 3600 link1 <a.mov>", "V1 BL 3+1 link2 <<colour>>", "A1 a.mov 0+2 in 3600 link1 <a.mov>",
          "A2 a.mov 0+2 in 3600 link1 <a.mov>", "A2 R2 2+1 <R2>"}},
        {"dissolves, wipes and stacking",
         "001  A        V     C        00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00\n"
         "002  A        V     C        00:00:02:00 00:00:02:00 00:00:02:00 00:00:02:00\n"
         "002  B        V     D    025 00:00:00:00 00:00:02:00 00:00:02:00 00:00:04:00\n"
         "003  C        V     W001 010 00:00:00:00 00:00:02:00 00:00:02:00 00:00:04:00\n"
         "004  D        V     D    010 00:00:00:00 00:00:02:00 00:00:02:00\n",
         {"V1 A 0+2 <A>", "V1 B 2+2 <B>", "V1 ~ cross_dissolve@2 1 start", "V1 ~ wipe@2 2/5 start", "V2 C 2+2 <C>"},
         {"Event 3 uses a wipe pattern; it became a plain wipe."}},
        // An M2 line retimes the event just before it, not every event of its reel; 0 holds a frame.
        {"speeds",
         "001  FAST     V     C        00:00:00:00 00:00:02:00 00:00:00:00 00:00:02:00\n"
         "M2   FAST     050.0                00:00:00:00\n"
         "002  BACK     V     C        00:00:00:00 00:00:02:00 00:00:02:00 00:00:04:00\n"
         "M2   BACK     -25.0                00:00:00:00\n"
         "003  LONG     V     C        00:00:00:00 00:00:04:00 00:00:04:00 00:00:06:00\n"
         "004  FAST     V     C        00:00:10:00 00:00:11:00 00:00:06:00 00:00:07:00\n"
         "005  HOLD     V     C        00:00:01:00 00:00:01:01 00:00:07:00 00:00:07:17\n"
         "M2   HOLD     000.0                00:00:01:00\n",
         {"V1 FAST 0+2 x2 <FAST>", "V1 BACK 2+2 rev <BACK>", "V1 LONG 4+2 x2 <LONG>", "V1 FAST 6+1 in 10 <FAST>",
          "V1 HOLD 7+17/25 in 1 hold <HOLD>"}},
        // A transition's line is its incoming clip, which the TO comment names; FROM CLIP and AUD.
        {"transition names, paths and extra channels",
         "001  TST      V     C        01:00:04:05 01:00:04:14 01:00:00:00 01:00:00:09\n"
         "* FROM CLIP NAME:  clip_A\n"
         "* FROM CLIP: /m/a.mov\n"
         "002  TST      V     C        01:00:04:14 01:00:04:14 01:00:00:09 01:00:00:09\n"
         "002  TST      V     D    010 01:00:08:08 01:00:08:18 01:00:00:09 01:00:00:19\n"
         "* FROM CLIP NAME:  clip_A\n"
         "* TO CLIP NAME:  clip_B\n"
         "* TO FILE: /m/b.mov\n"
         "003  AX       AA    C        00:00:00:00 00:00:01:00 01:00:00:19 01:00:01:19\n"
         "AUD  3\n",
         {"V1 clip_A 0+9/25 in 18021/5 <clip_A>", "V1 clip_B 9/25+2/5 in 90208/25 <clip_B>", "V1 ~ cross_dissolve@9/25 2/5 start",
          "A1 AX 19/25+1 <AX>", "A2 AX 19/25+1 <AX>", "A3 AX 19/25+1 <AX>"}},
        {"timecodes and comments",
         "* FROM CLIP NAME: before any event\n"
         "title: lower case is no title\n"
         "001  A        V     C        00:00:00:00 00:00:01:00 00:00:00:00 00:00:01:00\n"
         "002  B        V     C        00:00:00:99 00:00:01:00 00:00:01:00 00:00:02:00\n"
         "003  B        V     C        -00:00:00:01 00:00:01:00 00:00:00:00 00:00:01:00\n"
         "* FROM CLIP NAME: named\n"
         "FCM: DROP FRAME\n"
         "* LOC: 00:00:00:10 RED first marker\n* LOC: bad RED x\n",
         {"V1 named 0+1 <named>", "M first marker@2/5"},
         {"Event 2 has a timecode that could not be read and was left out.",
          "Event 3 has a timecode that could not be read and was left out."}},
    };
    // A fresh project for each case keeps media and sequences of one case from affecting the next.
    for (const ReadCase& c : cases) {
        document::Project project;
        // The folder "/cut" is the base for source files given with a relative path.
        auto read = read_edl(project, c.text, {25, 1}, 1920, 1080, kLimits, "/cut");
        ASSERT_TRUE(read) << c.name << ": " << to_string(read.error());
        EXPECT_EQ(describe(project, last_sequence(project)), c.expected) << c.name;
        EXPECT_EQ(read->notes, c.notes) << c.name;
        if (std::string_view(c.name).starts_with("transition names")) {
            // ASSERT stops the test here if either file is absent, before the two at calls below
            // index the list.
            ASSERT_GE(project.media->size(), 2u);
            EXPECT_EQ(project.media->at(0)->path, "/m/a.mov");
            EXPECT_EQ(project.media->at(1)->path, "/m/b.mov");
        }
    }
    // The sequence's timecodes start at the first record timecode; a clip name comment may come
    // without its asterisk.
    document::Project project;
    // The first record timecode, ten seconds, is frame 250 at 25 frames per second and becomes the
    // sequence's start. The locator at nine seconds lies before it and so lands at -1.
    auto read = read_edl(project, "TITLE: T\n001  AX       V     C        01:00:00:00 01:00:02:00 00:00:10:00 00:00:12:00\nFROM CLIP NAME: take 2\n* SOURCE FILE: media/a.mov\n* LOC: 00:00:09:00 W x\n",
                         {25, 1}, 1920, 1080, kLimits, "/cut");
    ASSERT_TRUE(read);
    EXPECT_EQ(last_sequence(project).start_frame, 250);
    EXPECT_EQ(describe(project, last_sequence(project)), (Lines{"V1 take 2 0+2 in 3600 <take 2>", "M x@-1"}));
    EXPECT_EQ(project.media->front()->path, "/cut/media/a.mov");
    EXPECT_EQ(last_sequence(project).markers->front()->time, sec(-1));
    EXPECT_EQ(last_sequence(project).name, "T");
    EXPECT_FALSE(last_sequence(project).video.drop_frame);
}

TEST(ReadEdl, Errors) {
    document::Project project;
    // A title and a locator alone do not make a sequence; at least one event is needed.
    auto empty = read_edl(project, "TITLE: x\n* LOC: 00:00:01:00 W y\n", {25, 1}, 1920, 1080, kLimits);
    ASSERT_FALSE(empty);
    EXPECT_EQ(to_string(empty.error()), "could not parse: no events were found");
    // Lowers the event limit on a copy, so the limits shared by the other tests stay as they are.
    text::Limits few = kLimits;
    few.max_events = 2;
    std::string three;
    for (int i = 1; i <= 3; ++i)
        three += fmt::format("{:03}  A V C 00:00:00:00 00:00:01:00 00:00:0{}:00 00:00:0{}:00\n", i, i, i + 1);
    auto many = read_edl(project, three, {25, 1}, 1920, 1080, few);
    ASSERT_FALSE(many);
    EXPECT_EQ(to_string(many.error()), "over a limit: too many events");
    std::string stacked;
    // All events cover the same record second, so none can share a track with another, and the
    // track limit is reached before the event limit.
    for (int i = 1; i <= 514; ++i)
        stacked += "001  A V C 00:00:00:00 00:00:01:00 00:00:00:00 00:00:01:00\n";
    auto tracks = read_edl(project, stacked, {25, 1}, 1920, 1080, kLimits);
    ASSERT_FALSE(tracks);
    EXPECT_EQ(to_string(tracks.error()), "over a limit: too many tracks");
}

// Ours -> EDL -> ours: the events of video track 1 and audio tracks 1 to 4 come back with their
// times, reels' files and dissolves; a dissolve's outgoing line adds nothing, and a speed line
// retimes its own event only. A wipe comes back a wipe; a clip before timecode zero is named.
TEST(EdlRoundTrip, FixtureSequence) {
    document::Document doc = fixture_document();
    auto w = write(doc);
    // Reads back into the project the list was written from, so source files can be matched with
    // media it already has.
    auto read = read_edl(doc.timeline, w.text, {25, 1}, 1920, 1080, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_TRUE(read->notes.empty());
    EXPECT_EQ(describe(doc.timeline, last_sequence(doc.timeline)),
              (Lines{"V1 interview.mov 0+5 in 1 <interview.mov>", "V1 interview.mov 5+5 in 20 x2 <interview.mov>",
                     "V1 ~ cross_dissolve@5 1 start", "A1 interview.mov 0+5 in 1 <interview.mov>",
                     "A2 music.wav 3+6 in 2 <music.wav>", "M Intro <here>@1", "M Beat@6"}));
    // Still two media items: the files were found again and not added a second time.
    EXPECT_EQ(doc.timeline.media->size(), 2u);

    // Starts from a fresh fixture, since the first document now also holds the sequence that was
    // read back.
    document::Document wiped = fixture_document();
    Sequence& s = wiped.timeline.sequences.make_writable().front().make_writable();
    Track& v1 = s.video_tracks.make_writable().front().make_writable();
    // A changed kind is all the writer needs to put W001 where the D stood; the transition's time
    // and length stay the same.
    v1.transitions.make_writable().front().make_writable().kind = TransitionKind::of(TransitionKind::Code::wipe);
    Track& a2 = s.audio_tracks.make_writable().back().make_writable();
    // Three seconds before zero gives a negative record frame, which the writer must leave out
    // with a note.
    a2.clips.make_writable().front().make_writable().start = sec(-3);
    auto again = write(wiped);
    EXPECT_EQ(again.notes.back(), "Music lies before timecode 00:00:00:00; it was left out.");
    // No negative timecode may reach the text.
    EXPECT_EQ(again.text.find("-0"), std::string::npos) << again.text;
    auto back = read_edl(wiped.timeline, again.text, {25, 1}, 1920, 1080, kLimits);
    ASSERT_TRUE(back);
    // The pattern number W001 is reported as simplified even though our own writer put it there,
    // so this trip is not free of notes.
    EXPECT_EQ(back->notes, Lines{"Event 3 uses a wipe pattern; it became a plain wipe."});
    const Lines lines = describe(wiped.timeline, last_sequence(wiped.timeline));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "V1 ~ wipe@5 1 start"), lines.end());
}

}  // namespace
}  // namespace tavel_app::interchange::edl
