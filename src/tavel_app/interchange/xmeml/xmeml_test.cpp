/*
 * Checks the xmeml writer and reader one at a time, then against each other. Writer tests build a
 * document in memory, turn it into text through write(), and look for exact fragments of XML and
 * the sorted notes. Reader tests feed XML text to read_xmeml with a project that receives the new
 * sequence, then compare the short text lines that describe() makes of that sequence. The round
 * trip tests pass the writer's text back into the timeline it came from, so the import has to
 * recognise media that is already there. Expected times are worked out from frame counts, so a
 * change in rounding or in a default rate shows up in many tests.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tavel_app/interchange/timeline/test_fixture.h"
#include "tavel_app/interchange/xmeml/xmeml_reader.h"
#include "tavel_app/interchange/xmeml/xmeml_writer.h"

namespace tavel_app::interchange::xmeml {
namespace {

using namespace interchange::testing;
using Lines = std::vector<std::string>;

const text::Limits kLimits = text::Limits::standard();

// Puts the clip on a single track, video by default or audio on request, in a sequence with id 1
// that is also the active one. The clip must refer to media id 1, a 10 second item, as that is the
// document's whole media list. Tests that go on to edit video_tracks->front() need the default,
// because with audio set no video track is filled in.
document::Document one_clip_document(FrameRate rate, Clip clip, bool audio = false) {
    document::Document doc;
    doc.timeline.media = document::make_shared_list<MediaItem>({media_item(1, "m", "C:\\My Media\\a.mov", MediaKind::video, sec(10), 0)});
    Sequence s = Sequence::make(1, "S", {1920, 1080, rate, true, {1, 1}});
    if (audio)
        s.audio_tracks = document::make_shared_list<Track>({track(3, TrackKind::audio, "A1", {clip})});
    else
        s.video_tracks = document::make_shared_list<Track>({track(3, TrackKind::video, "V1", {clip})});
    doc.timeline.sequences = document::make_shared_list<Sequence>({s});
    doc.active = 1;
    return doc;
}

// A failed export is recorded as a test failure and replaced by an empty result, so the caller's
// later checks fail normally instead of dereferencing an expected that holds an error. Tests that
// want a refusal call write_xmeml directly.
timeline::TimelineExport write(const document::Document& doc) {
    auto w = write_xmeml(doc.timeline.media, doc.timeline.sequences, doc.active);
    EXPECT_TRUE(w) << to_string(w.error());
    return w ? *w : timeline::TimelineExport{};
}

// Plain substring search, so a fragment that spans lines also pins the line breaks and indentation
// between its elements.
bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(WriteXmeml, GoldenFixture) {
    auto w = write(fixture_document());
    // The whole text is compared, so a deliberate change to the writer's output, even to its
    // indentation, needs fixture.xml changed with it.
    EXPECT_EQ(w.text, golden("fixture.xml"));
    EXPECT_TRUE(w.notes.empty());
}

TEST(WriteXmeml, EmptySequenceAndMissingOne) {
    document::Document doc;
    doc.timeline.sequences = document::make_shared_list<Sequence>({Sequence::make(1, "E", {640, 360, {25, 1}, false, {1, 1}})});
    doc.active = 1;
    auto w = write(doc);
    EXPECT_TRUE(w.text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"));
    EXPECT_TRUE(has(w.text, "        </format>\n      </video>\n      <audio>\n        <numOutputChannels>2</numOutputChannels>\n      </audio>\n    </media>\n  </sequence>\n</xmeml>\n"));
    EXPECT_TRUE(has(w.text, "<duration>0</duration>"));
    EXPECT_TRUE(w.notes.empty());
    // Id 2 is not in the list, and an active id without a sequence is an error, unlike a sequence
    // without tracks, which is written with duration 0.
    auto missing = write_xmeml(doc.timeline.media, doc.timeline.sequences, 2);
    ASSERT_FALSE(missing);
    EXPECT_EQ(to_string(missing.error()), "invalid request: no such sequence");
}

TEST(WriteXmeml, RatesAndTimecodes) {
    struct Case {
        FrameRate rate;
        const char* rate_block;
        const char* display;
    };
    // Drop frame is requested for each rate, but "DF" is expected just for 30000/1001 and
    // 60000/1001. The ntsc flag needs the 1001 denominator: 2997/100 is nearly the same speed as
    // 30000/1001, yet it rounds to timebase 30 with FALSE. A zero numerator still gives a usable
    // timebase of 1.
    const Case cases[] = {
        {{30000, 1001}, "<timebase>30</timebase>\n      <ntsc>TRUE</ntsc>", "DF"},
        {{60000, 1001}, "<timebase>60</timebase>\n      <ntsc>TRUE</ntsc>", "DF"},
        {{24000, 1001}, "<timebase>24</timebase>\n      <ntsc>TRUE</ntsc>", "NDF"},
        {{25, 1}, "<timebase>25</timebase>\n      <ntsc>FALSE</ntsc>", "NDF"},
        {{2997, 100}, "<timebase>30</timebase>\n      <ntsc>FALSE</ntsc>", "NDF"},
        {{0, 1}, "<timebase>1</timebase>\n      <ntsc>FALSE</ntsc>", "NDF"},
    };
    for (const Case& c : cases) {
        document::Document doc;
        Sequence s = Sequence::make(1, "S", {1920, 1080, c.rate, true, {1, 1}});
        // A start other than zero gives the timecode real digits. At a nominal 30 frames a second,
        // 1800 frames is one minute, the point where drop-frame counting first skips numbers.
        s.start_frame = 1800;
        doc.timeline.sequences = document::make_shared_list<Sequence>({s});
        doc.active = 1;
        auto w = write(doc);
        EXPECT_TRUE(has(w.text, c.rate_block)) << c.rate.numerator;
        EXPECT_TRUE(has(w.text, fmt::format("<displayformat>{}</displayformat>", c.display))) << c.rate.numerator;
        // Drop-frame timecode is written with a semicolon. The search covers the whole text, so
        // the non-drop cases also rely on there being no XML entity such as an escaped ampersand;
        // keep names in this test free of characters that need escaping.
        EXPECT_EQ(has(w.text, ";"), std::string_view(c.display) == "DF") << c.rate.numerator;
    }
    // Frames cannot be counted at a rate with a zero denominator.
    document::Document zero = one_clip_document({25, 0}, media_clip(5, 1, sec(0), sec(1)));
    auto refused = write_xmeml(zero.timeline.media, zero.timeline.sequences, 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), common::media_error::MediaError::Kind::Invalid);
}

TEST(WriteXmeml, ClipItemValues) {
    // Starts at 10 s, lasts 2 s and begins 1 s into the source. At 25 frames a second that is
    // start 250, end 250 + 50 = 300, in 25 and out 25 + 50 = 75.
    Clip clip = media_clip(5, 1, sec(10), sec(2), sec(1));
    auto w = write(one_clip_document({25, 1}, clip));
    EXPECT_TRUE(has(w.text, "<start>250</start>\n            <end>300</end>\n            <in>25</in>\n            <out>75</out>"));
    EXPECT_TRUE(has(w.text, "<pathurl>file://localhost/C:/My%20Media/a.mov</pathurl>"));

    // A media rate with a zero part counts as none: the file takes the sequence's rate.
    document::Document zero_rate = one_clip_document({25, 1}, clip);
    zero_rate.timeline.media.make_writable().front().make_writable().rate = FrameRate{30, 0};
    EXPECT_TRUE(has(write(zero_rate).text, "<pathurl>file://localhost/C:/My%20Media/a.mov</pathurl>\n              <rate>\n                <timebase>25</timebase>"));

    // A hundredth of a second is a quarter of a frame at 25 frames a second and would round to
    // nothing. The writer keeps such a clip one frame long, in the sequence and in the source
    // alike, so end and out are both 1.
    Clip tiny = media_clip(5, 1, sec(0), sec(1, 100));
    EXPECT_TRUE(has(write(one_clip_document({25, 1}, tiny)).text, "<start>0</start>\n            <end>1</end>\n            <in>0</in>\n            <out>1</out>"));

    Clip slow = clip;
    // Speed and direction share one signed percentage: 0.5 becomes 50, and reverse play makes it
    // -50.
    slow.speed = {0.5, true, true};
    EXPECT_TRUE(has(write(one_clip_document({25, 1}, slow)).text, "<value>-50</value>"));
    Clip remapped = clip;
    // Even a constant remap counts as a speed ramp for the notes. The percentage written is the
    // clip's ordinary speed, 100, and not the remap's value of 0.
    remapped.time_remap = Param::constant(ParamValue::number(0));
    auto r = write(one_clip_document({25, 1}, remapped));
    EXPECT_TRUE(has(r.text, "<value>100</value>"));
    EXPECT_EQ(r.notes, Lines{"Animated values and speed ramps were written as their first value."});

    Clip quiet = clip;
    // Volume is kept in decibels but written as a linear factor: 10 to the power of -6/20 is about
    // 0.5012. The clip goes on the audio track for this check.
    quiet.audio.make_writable().volume_db = Param::constant(ParamValue::number(-6));
    EXPECT_TRUE(has(write(one_clip_document({25, 1}, quiet, true)).text, "<value>0.5011872336272722</value>"));
    Clip animated = clip;
    document::Keyframe first;
    first.time = sec(1);
    first.value = ParamValue::number(100);
    document::Keyframe second = first;
    second.time = sec(2);
    second.value = ParamValue::number(20);
    // The first key is 100, which is full opacity, so no Opacity filter is written at all. The
    // note is still due, because the later fall to 20 is lost.
    animated.transform.make_writable().opacity.keys = {first, second};
    auto a = write(one_clip_document({25, 1}, animated));
    EXPECT_FALSE(has(a.text, "Opacity"));
    EXPECT_EQ(a.notes, Lines{"Animated values and speed ramps were written as their first value."});
}

TEST(WriteXmeml, TransitionsAndNotes) {
    using C = TransitionKind::Code;
    struct Case {
        TransitionAlignment alignment;
        C kind;
        const char* bounds;
        const char* name;
        bool note;
    };
    // The cut is at 4 s, frame 100, and the transition lasts 11 frames. Centred, the odd length
    // splits into 5 frames before the cut and 6 after, giving 95 to 106; starting at the cut gives
    // 100 to 111, ending there 89 to 100. A wipe and a dip to white both fall back to Cross
    // Dissolve with a note, while a cross fade maps to it without one.
    const Case cases[] = {
        {TransitionAlignment::center, C::cross_dissolve, "<start>95</start>\n            <end>106</end>", "Cross Dissolve", false},
        {TransitionAlignment::start_at_cut, C::dip_to_black, "<start>100</start>\n            <end>111</end>", "Dip to Color Dissolve", false},
        {TransitionAlignment::end_at_cut, C::wipe, "<start>89</start>\n            <end>100</end>", "Cross Dissolve", true},
        {TransitionAlignment::center, C::cross_fade, "<start>95</start>", "Cross Dissolve", false},
        {TransitionAlignment::center, C::dip_to_white, "<start>95</start>", "Cross Dissolve", true},
    };
    for (const Case& c : cases) {
        document::Document doc = one_clip_document({25, 1}, media_clip(5, 1, sec(0), sec(4)));
        auto& s = doc.timeline.sequences.make_writable().front().make_writable();
        auto& t = s.video_tracks.make_writable().front().make_writable();
        t.transitions = document::make_shared_list<Transition>({transition(9, c.kind, sec(4), sec(11, 25), c.alignment)});
        auto w = write(doc);
        EXPECT_TRUE(has(w.text, c.bounds)) << c.name;
        EXPECT_TRUE(has(w.text, fmt::format("<name>{}</name>", c.name))) << c.name;
        EXPECT_EQ(w.notes.size(), c.note ? 1u : 0u) << c.name;
    }
    // Every note at once, sorted.
    document::Document doc = one_clip_document({25, 1}, media_clip(5, 1, sec(0), sec(4)));
    auto& s = doc.timeline.sequences.make_writable().front().make_writable();
    auto& t = s.video_tracks.make_writable().front().make_writable();
    t.clips.make_writable().emplace_back(Clip::make(6, ClipSource::title({}), sec(5), sec(1)));
    // Wipe and push are both replaced by dissolves, yet the expected list has one line for them: a
    // note is given once per kind of loss, not once per item.
    t.transitions = document::make_shared_list<Transition>({transition(9, C::wipe, sec(4), sec(1)), transition(10, C::push, sec(5), sec(1))});
    s.captions = document::make_shared_list<document::Caption>({{sec(0), sec(1), "c", {}}});
    EXPECT_EQ(write(doc).notes, (Lines{"Captions are not part of this format; export them as SRT.",
                                      "Titles, colour clips, nested sequences and adjustment clips were left out.",
                                      "Transitions other than dissolves were written as dissolves."}));
}

// A clip item between two transitions in the "-1" convention, with the rules of its neighbours.
std::string sequence_xml(std::string_view video_track, std::string_view extra = "") {
    // The file is described after the sequence, so clips that say file id f1 refer forward and the
    // reader has to resolve them across the whole document. Its 1000 frames are 40 s at 25 frames
    // a second. The extra text goes in after the closing media tag, so audio passed that way sits
    // in a second media element, and the expected lines of the tests using it hold clips from the
    // first one.
    return fmt::format(R"(<?xml version="1.0"?>
<!DOCTYPE xmeml>
<xmeml version="5"><sequence><name>S</name><rate><timebase>25</timebase></rate>
<media><video><track>{}</track></video></media>{}</sequence>
<file id="f1"><name>F</name><pathurl>file://localhost/m/f.mov</pathurl><duration>1000</duration>
<media><video><samplecharacteristics><width>1280</width><height>720</height></samplecharacteristics></video><audio><channelcount>2</channelcount></audio></media></file>
</xmeml>)",
                       video_track, extra);
}

struct ReadCase {
    const char* name;
    std::string text;
    // Lines as describe() prints them: "V1 B 4+4 in 12/5 <F>" is track, name, start + duration in
    // seconds, source in-point and media name. Values at their default, such as an in-point of 0,
    // speed 1 or full opacity, are not printed, so their absence is part of what is checked.
    Lines expected;
    // Left out, this expects an empty list, so a case without notes also asserts that the reader
    // reported nothing.
    Lines notes = {};
};

TEST(ReadXmeml, ClipItems) {
    const std::string ref = "<file id=\"f1\"/>";
    // An edge of -1 takes its place from the neighbouring transition. Frames 90 to 110 centred put
    // the cut at 100, 4 s; B's in-point of 50 belongs to frame 90, so at the cut it is 60, or 12/5
    // s. With end-black the cut is 110 and the in-point 50 + 20 = 70, or 14/5 s. Without a
    // transition beside it, a -1 edge drops the clip. Speeds come from the filter, or else from
    // source over timeline length, 100 / 50 = 2; 200000 percent is held to 1000 times, and opacity
    // to 0 to 100.
    const ReadCase cases[] = {
        {"centred transition", sequence_xml("<clipitem><name>A</name><start>0</start><end>-1</end><in>0</in><out>100</out>" + ref +
                                            "</clipitem><transitionitem><start>90</start><end>110</end></transitionitem>"
                                            "<clipitem><name>B</name><start>-1</start><end>200</end><in>50</in><out>150</out>" + ref + "</clipitem>"),
         {"V1 A 0+4 <F>", "V1 B 4+4 in 12/5 <F>", "V1 ~ cross_dissolve@4 4/5 center"}},
        {"end-black", sequence_xml("<clipitem><name>A</name><start>0</start><end>-1</end>" + ref +
                                   "</clipitem><transitionitem><start>90</start><end>110</end><alignment>end-black</alignment></transitionitem>"
                                   "<clipitem><name>B</name><start>-1</start><end>200</end><in>50</in>" + ref + "</clipitem>"),
         {"V1 A 0+22/5 <F>", "V1 B 22/5+18/5 in 14/5 <F>", "V1 ~ cross_dissolve@22/5 4/5 end"}},
        {"skipped", sequence_xml("<clipitem><start>-1</start><end>10</end>" + ref + "</clipitem><!-- c --><clipitem><start>5</start><end>5</end>" + ref +
                                 "</clipitem><clipitem><name>N</name><file/></clipitem><clipitem><name>X</name><file id=\"zz\"/></clipitem>"
                                 "<clipitem><name>Nest</name><sequence/></clipitem><generatoritem/><generatoritem/>"),
         {}, {"Generated items such as titles and colour mattes were left out.", "Nest is a nested sequence; it was left out.",
              "X refers to a file that the document does not describe."}},
        {"speeds", sequence_xml("<clipitem><name>R</name><start>0</start><end>50</end><in>-5</in><out>100</out>" + ref +
                                "<filter><effect><effectid>TimeRemap</effectid><parameter><parameterid>Speed</parameterid><value>-50</value></parameter></effect></filter></clipitem>"
                                "<clipitem><name>L</name><start>50</start><end>100</end><in>0</in><out>100</out>" + ref + "</clipitem>"
                                "<clipitem><name>T</name><start>100</start><end>150</end>" + ref +
                                "<filter><effect><effectid>timeremap</effectid><parameter><parameterid>speed</parameterid><value>200000</value></parameter>"
                                "<parameter><parameterid>reverse</parameterid><value>TRUE</value></parameter></effect></filter></clipitem>"
                                "<clipitem><name>K</name><start>150</start><end>200</end>" + ref +
                                "<filter><effect><effectid>timeremap</effectid><parameter><parameterid>speed</parameterid><keyframe><value>50</value></keyframe></parameter>"
                                "<parameter><parameterid>reverse</parameterid><value>yes</value></parameter></effect></filter></clipitem>"),
         {"V1 R 0+2 x0.5 rev <F>", "V1 L 2+2 x2 <F>", "V1 T 4+2 x1000 rev <F>", "V1 K 6+2 x0.5 <F>"},
         {"A speed ramp was carried over as one speed."}},
        {"levels", sequence_xml("<clipitem><name>O</name><start>0</start><end>10</end>" + ref +
                                "<filter><effect><effectid>opacity</effectid><parameter><parameterid>opacity</parameterid><value>150</value></parameter></effect></filter></clipitem>"
                                "<clipitem><name>P</name><start>10</start><end>20</end><enabled>FALSE</enabled>" + ref +
                                "<filter><effect><effectid>opacity</effectid><parameter><parameterid>opacity</parameterid><value>-3</value></parameter></effect></filter></clipitem>",
                                "<media><audio><track><clipitem><name>Q</name><start>0</start><end>10</end>" + ref +
                                    "<filter><effect><effectid>audiolevels</effectid><parameter><parameterid>level</parameterid><value>2</value></parameter></effect></filter>"
                                    "<filter><effect><effectid>opacity</effectid><parameter><parameterid>opacity</parameterid><keyframe><value>5</value></keyframe></parameter></effect></filter></clipitem>"
                                    "<clipitem><name>Z</name><start>10</start><end>20</end>" + ref +
                                    "<filter><effect><effectid>audiolevels</effectid><parameter><parameterid>level</parameterid><value>0</value></parameter></effect></filter></clipitem></track></audio></media>"),
         {"V1 O 0+2/5 <F>", "V1 P 2/5+2/5 op0 off <F>"}, {}},
    };
    for (const ReadCase& c : cases) {
        // A new project for each case keeps media and sequences of an earlier case from
        // influencing the described result.
        document::Project project;
        auto read = read_xmeml(project, c.text, kLimits);
        ASSERT_TRUE(read) << c.name << ": " << to_string(read.error());
        EXPECT_EQ(describe(project, last_sequence(project)), c.expected) << c.name;
        EXPECT_EQ(read->notes, c.notes) << c.name;
    }
}

TEST(ReadXmeml, SequenceFormatTracksAndMarkers) {
    document::Project project;
    // The prefix on each element shows that names are matched without regard to the namespace
    // prefix. The input also carries unusable values, an empty name, width 8, start frame -5, that
    // are replaced by defaults without a note.
    auto read = read_xmeml(project,
                           R"(<x:xmeml xmlns:x="u"><x:sequence><x:name></x:name><x:rate><x:timebase>30</x:timebase><x:ntsc>TRUE</x:ntsc></x:rate>
<x:timecode><x:frame>-5</x:frame><x:displayformat>DF</x:displayformat></x:timecode>
<x:media><x:video><x:format><x:samplecharacteristics><x:width>8</x:width><x:height>16</x:height></x:samplecharacteristics></x:format>
<x:track><x:locked>True</x:locked><x:enabled>FALSE</x:enabled></x:track><x:track/></x:video></x:media>
<x:marker><x:name>a</x:name><x:in>10</x:in><x:out>5</x:out></x:marker><x:marker><x:out>5</x:out></x:marker></x:sequence><x:sequence/></x:xmeml>)",
                           kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    const Sequence& s = last_sequence(project);
    EXPECT_EQ(s.name, "Imported sequence");
    EXPECT_EQ(s.video.rate, (FrameRate{30000, 1001}));
    EXPECT_TRUE(s.video.drop_frame);
    // Width and height are judged separately: 8 is too small and falls back to 1920, while 16 is
    // accepted.
    EXPECT_EQ(s.video.width, 1920u);
    EXPECT_EQ(s.video.height, 16u);
    EXPECT_EQ(s.start_frame, 0);
    ASSERT_EQ(s.video_tracks->size(), 2u);
    EXPECT_TRUE(s.video_tracks->at(0)->locked);
    EXPECT_TRUE(s.video_tracks->at(0)->muted);
    // The input has no audio section, yet the new sequence still gets one audio track.
    EXPECT_EQ(s.audio_tracks->size(), 1u);
    // Frame 10 at 30000/1001 lies at 10 x 1001 / 30000 = 1001/3000 s. An out before the in leaves
    // a marker without length, and the second marker is dropped because it has no in.
    EXPECT_EQ(describe(project, s), Lines{"M a@1001/3000"});
    EXPECT_EQ(read->notes, Lines{"The file holds 2 sequences; the first one was imported."});
}

TEST(ReadXmeml, Errors) {
    // One below the refusal point: the case that adds another track, 258 in all, is over the
    // limit, while the last check of this test reads these 257 successfully.
    std::string tracks_257;
    for (int i = 0; i < 257; ++i)
        tracks_257 += "<track/>";
    // Text that cannot be understood is reported as "could not parse", a readable value out of
    // range as "over a limit". The root name is case sensitive, an absent height counts as 1080, a
    // leading space spoils a number, and a file entry is checked even when no clip uses it.
    const std::pair<std::string, const char*> cases[] = {
        {"<fcpxml/>", "could not parse: not a Final Cut Pro 7 XML document"},
        {"<XMEML/>", "could not parse: not a Final Cut Pro 7 XML document"},
        {"<xmeml/>", "could not parse: the file has no sequence"},
        {"<xmeml><sequence><timecode><frame>12.5</frame></timecode></sequence></xmeml>", "could not parse: frame is not a frame number"},
        {"<xmeml><sequence><timecode><frame>400000001</frame></timecode></sequence></xmeml>", "over a limit: frame is out of range"},
        {"<xmeml><sequence><media><video><format><samplecharacteristics><width>20000</width></samplecharacteristics></format></video></media></sequence></xmeml>",
         "over a limit: 20000 x 1080 is larger than 16384 px"},
        {"<xmeml><sequence><media><video>" + tracks_257 + "<track/></video></media></sequence></xmeml>", "over a limit: too many tracks"},
        {"<xmeml><sequence/><file id=\"a\"><pathurl>x</pathurl><duration>x</duration></file></xmeml>", "could not parse: duration is not a frame number"},
        {sequence_xml("<clipitem><start> 1</start><file id=\"f1\"/></clipitem>"), "could not parse: start is not a frame number"},
    };
    for (const auto& [text, error] : cases) {
        document::Project project;
        auto read = read_xmeml(project, text, kLimits);
        ASSERT_FALSE(read) << text.substr(0, 200);
        EXPECT_EQ(to_string(read.error()), error) << text.substr(0, 200);
    }
    document::Project project;
    // The accepting side of two bounds: 257 tracks, and a start frame of -400000000, where
    // 400000001 was refused above.
    EXPECT_TRUE(read_xmeml(project, "<xmeml><sequence><timecode><frame>-400000000</frame></timecode><media><video>" + tracks_257 + "</video></media></sequence></xmeml>", kLimits));
}

// A rate that does not read is named with the one used; a frame count written "12.0" is frame 12.
TEST(ReadXmeml, UnreadableRatesAndWholeFractions) {
    // An unusable timebase does not stop the import. The values cover zero, too large, negative,
    // non-numeric, and 4294967296, which is one more than 32 unsigned bits can hold and would wrap
    // to 0 if it were narrowed unchecked.
    for (const char* timebase : {"0", "1001", "-25", "4294967296", "x"}) {
        document::Project project;
        auto read = read_xmeml(project, fmt::format("<xmeml><sequence><rate><timebase>{}</timebase></rate></sequence></xmeml>", timebase),
                               kLimits);
        ASSERT_TRUE(read) << timebase;
        EXPECT_EQ(last_sequence(project).video.rate, (FrameRate{25, 1}));
        EXPECT_EQ(read->notes, Lines{"The sequence's frame rate could not be read; 25 frames a second were used."}) << timebase;
    }
    document::Project project;
    auto read = read_xmeml(project, "<xmeml><sequence><rate><timebase>25</timebase></rate><timecode><frame>12.0</frame></timecode></sequence></xmeml>", kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_EQ(last_sequence(project).start_frame, 12);
    EXPECT_TRUE(read->notes.empty());
    // A real fraction is refused rather than rounded, so 12.01 fails where 12.0 passed.
    auto fraction = read_xmeml(project, "<xmeml><sequence><timecode><frame>12.01</frame></timecode></sequence></xmeml>", kLimits);
    ASSERT_FALSE(fraction);
    EXPECT_EQ(to_string(fraction.error()), "could not parse: frame is not a frame number");
}

TEST(ReadXmeml, Links) {
    // Each item lasts 10 frames, 2/5 s, and carries no id attribute of its own, just the
    // references it is given.
    auto item = [](const char* name, int start, const char* links) {
        return fmt::format("<clipitem><name>{}</name><start>{}</start><end>{}</end><file id=\"f1\"/>{}</clipitem>", name, start,
                           start + 10, links);
    };
    const std::string both = "<link><linkclipref>clipitem-2</linkclipref></link><link><linkclipref>clipitem-1</linkclipref></link>";
    document::Project project;
    auto read = read_xmeml(project,
                           sequence_xml(item("A", 0, both.c_str()) + item("B", 10, "<link><linkclipref>clipitem-3</linkclipref></link>"),
                                        "<media><audio><track>" + item("C", 0, both.c_str()) + "</track></audio></media>"),
                           kLimits);
    ASSERT_TRUE(read);
    // A lists two references and ends up in link group 1. B lists a single one, to clipitem-3, and
    // stays unlinked.
    EXPECT_EQ(describe(project, last_sequence(project)), (Lines{"V1 A 0+2/5 link1 <F>", "V1 B 2/5+2/5 <F>"}));
}

TEST(ReadXmeml, ClipMarkersLandInSequenceTime) {
    // Marker positions count source frames, so they are moved by the clip's placement. With in 20
    // and start 100, source frame 50 lands at 100 + (50 - 20) = 130, or 26/5 s, and its 10 frames
    // last 2/5 s. Frame 10 lies ahead of the in-point, outside the visible part, and its marker is
    // dropped.
    const std::string markers = "<marker><name>in</name><in>50</in><out>60</out></marker><marker><name>before</name><in>10</in></marker>";
    document::Project project;
    auto read = read_xmeml(project,
                           sequence_xml("<clipitem><name>A</name><start>100</start><end>200</end><in>20</in><out>120</out><file id=\"f1\"/>" +
                                            markers + "</clipitem>",
                                        "<media><audio><track><clipitem><name>S</name><start>0</start><end>10</end><file id=\"f1\"/>" +
                                            markers + "</clipitem></track></audio></media>"),
                           kLimits);
    ASSERT_TRUE(read);
    EXPECT_EQ(describe(project, last_sequence(project)), (Lines{"V1 A 4+4 in 4/5 <F>", "M in@26/5+2/5"}));
    const MediaItem& item = *project.media->front();
    EXPECT_EQ(item.duration, sec(40));
    EXPECT_EQ(item.width, 1280u);
    EXPECT_EQ(item.audio_channels, 2u);
    EXPECT_EQ(item.path, "/m/f.mov");
}

// Ours -> xmeml -> ours: clips, links, speeds, levels, dissolves and markers come back; the
// reader adds nothing the writer did not write.
TEST(XmemlRoundTrip, FixtureSequence) {
    document::Document doc = fixture_document();
    auto w = write(doc);
    // Reading into the same timeline adds the import after the original, which is why
    // last_sequence() describes the copy and not the source.
    auto read = read_xmeml(doc.timeline, w.text, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_TRUE(read->notes.empty());
    EXPECT_EQ(describe(doc.timeline, last_sequence(doc.timeline)),
              (Lines{"V1 Intro 0+5 in 1 link1 <interview.mov>", "V1 Fast 5+5 in 20 x2 op50 <interview.mov>",
                     "V1 Back 10+2 in 40 rev off <interview.mov>", "V1 ~ cross_dissolve@5 1 center",
                     "V2 Insert 2+2 in 50 <interview.mov>", "A1 Intro 0+5 in 1 link1 <interview.mov>",
                     "A2 Music 3+6 in 2 vol-6 <music.wav>", "M Intro <here>@1 first", "M Beat@6+1"}));
    // Still the two items of the fixture: the imported clips were tied to the existing media
    // instead of adding duplicates.
    EXPECT_EQ(doc.timeline.media->size(), 2u);
}

// The format counts source in-points in frames: one between frames comes back on the nearest
// frame, and the export says so.
TEST(XmemlRoundTrip, InPointsBetweenFramesAreNamed) {
    document::Document doc = fixture_document();
    Sequence& s = doc.timeline.sequences.make_writable().front().make_writable();
    Track& v2 = s.video_tracks.make_writable().back().make_writable();
    // 50.01 s falls between frames. At 25 frames a second, for example, it is frame 1250.25, which
    // is written as 1250 and read back as exactly 50 s.
    v2.clips.make_writable().front().make_writable().source_in = sec(5001, 100);
    auto w = write(doc);
    EXPECT_NE(std::find(w.notes.begin(), w.notes.end(), "Source in-points between frames were rounded to the nearest frame."),
              w.notes.end());
    auto read = read_xmeml(doc.timeline, w.text, kLimits);
    ASSERT_TRUE(read);
    const Lines lines = describe(doc.timeline, last_sequence(doc.timeline));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "V2 Insert 2+2 in 50 <interview.mov>"), lines.end());
}

}  // namespace
}  // namespace tavel_app::interchange::xmeml
