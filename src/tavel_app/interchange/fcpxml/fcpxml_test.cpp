#include <cmath>

#include <gtest/gtest.h>

#include "document/time/storable_time.h"
#include "document/validate.h"
#include "tavel_app/interchange/fcpxml/fcpxml_reader.h"
#include "tavel_app/interchange/fcpxml/fcpxml_writer.h"
#include "tavel_app/interchange/timeline/test_fixture.h"

namespace tavel_app::interchange::fcpxml {
namespace {

using namespace interchange::testing;
using Lines = std::vector<std::string>;

const text::Limits kLimits = text::Limits::standard();


timeline::TimelineExport write(const document::Document& doc) {
    auto w = write_fcpxml(doc.timeline.media, doc.timeline.sequences, doc.active);
    EXPECT_TRUE(w) << to_string(w.error());
    return w ? *w : timeline::TimelineExport{};
}

TEST(WriteFcpxml, GoldenFixture) {
    auto w = write(fixture_document());
    EXPECT_EQ(w.text, R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE fcpxml>
<fcpxml version="1.10">
  <resources>
    <format id="r1" frameDuration="1/25s" width="1920" height="1080"/>
    <asset id="r33" name="interview.mov" start="0s" duration="60s" hasVideo="1" hasAudio="1" format="r1" audioSources="1" audioChannels="2" audioRate="48000">
      <media-rep kind="original-media" src="file:///media/interview.mov"/>
    </asset>
    <asset id="r34" name="music.wav" start="0s" duration="30s" hasVideo="0" hasAudio="1" format="r1" audioSources="1" audioChannels="2" audioRate="48000">
      <media-rep kind="original-media" src="file:///media/music.wav"/>
    </asset>
  </resources>
  <library>
    <event name="Cut &amp; Co">
      <project name="Cut &amp; Co">
        <sequence format="r1" duration="12s" tcStart="0s" tcFormat="NDF" audioLayout="stereo" audioRate="48k">
          <spine>
            <asset-clip ref="r33" offset="0s" name="Intro" start="1s" duration="5s">
              <asset-clip ref="r33" lane="1" offset="3s" name="Insert" start="50s" duration="2s" srcEnable="video"/>
              <asset-clip ref="r34" lane="-2" offset="4s" name="Music" start="2s" duration="6s" srcEnable="audio">
                <adjust-volume amount="-6dB"/>
              </asset-clip>
              <marker start="2s" duration="1/25s" value="Intro &lt;here&gt;" note="first"/>
            </asset-clip>
            <transition name="Cross Dissolve" offset="9/2s" duration="1s"/>
            <asset-clip ref="r33" offset="5s" name="Fast" start="20s" duration="5s" srcEnable="video">
              <timeMap>
                <timept time="20s" value="20s" interp="linear"/>
                <timept time="25s" value="30s" interp="linear"/>
              </timeMap>
              <adjust-blend amount="0.5"/>
              <marker start="21s" duration="1s" value="Beat"/>
            </asset-clip>
            <asset-clip ref="r33" offset="10s" name="Back" start="40s" duration="2s" srcEnable="video" enabled="0">
              <timeMap>
                <timept time="40s" value="42s" interp="linear"/>
                <timept time="42s" value="40s" interp="linear"/>
              </timeMap>
            </asset-clip>
          </spine>
        </sequence>
      </project>
    </event>
  </library>
</fcpxml>
)");
    EXPECT_TRUE(w.notes.empty());
    EXPECT_EQ(w.text.substr(0, 95).size(), 95u);
    EXPECT_TRUE(w.text.ends_with("          </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n</fcpxml>\n"));
}

TEST(WriteFcpxml, GapsConnectedSoundAndStartOffset) {
    document::Document doc;
    doc.timeline.media = document::make_shared_list<MediaItem>(
        {media_item(1, "v.mov", "/m/v.mov", MediaKind::video, sec(10), 0),
         media_item(2, "A & B", "/m/a b.wav", MediaKind::audio, sec(10), 0)});
    Sequence s = Sequence::make(9, "S", {1920, 1080, FrameRate{25, 1}, false, {1, 1}});
    s.start_frame = 90'000;
    Clip title = Clip::make(5, ClipSource::title({}), sec(0), sec(1));
    s.video_tracks = document::make_shared_list<Track>({track(3, TrackKind::video, "V1", {title, media_clip(6, 1, sec(2), sec(3))})});
    s.audio_tracks = document::make_shared_list<Track>({track(4, TrackKind::audio, "A1", {media_clip(7, 2, sec(0), sec(8))})});
    doc.timeline.sequences = document::make_shared_list<Sequence>({s});
    doc.active = 9;
    auto w = write(doc);
    const std::string spine = w.text.substr(w.text.find("<spine>"));
    EXPECT_EQ(spine.substr(0, spine.find("</spine>")), R"(<spine>
            <gap offset="3600s" duration="1s" start="3600s">
              <asset-clip ref="r34" lane="-1" offset="3600s" name="A &amp; B" start="0s" duration="8s" srcEnable="audio"/>
            </gap>
            <gap offset="3601s" duration="1s" start="3601s"/>
            <asset-clip ref="r33" offset="3602s" name="v.mov" start="0s" duration="3s"/>
            <gap offset="3605s" duration="3s" start="3605s"/>
          )");
    EXPECT_EQ(w.notes, Lines{"Titles, colour clips and nested sequences were written as gaps."});
    EXPECT_NE(w.text.find("tcStart=\"3600s\""), std::string::npos);
    // The audio-only item refers to the sequence's format and counts channels as one.
    EXPECT_NE(w.text.find("hasVideo=\"0\" hasAudio=\"1\" format=\"r1\" audioSources=\"1\" audioChannels=\"1\""), std::string::npos);
}

TEST(WriteFcpxml, SequenceLineValues) {
    struct Case {
        FrameRate rate;
        bool drop;
        uint32_t sample_rate;
        const char* expected;
    };
    const Case cases[] = {
        {{30000, 1001}, true, 48'000, "duration=\"0s\" tcStart=\"0s\" tcFormat=\"DF\" audioLayout=\"stereo\" audioRate=\"48k\""},
        {{60000, 1001}, true, 96'000, "tcFormat=\"DF\" audioLayout=\"stereo\" audioRate=\"96k\""},
        {{30000, 1001}, false, 44'100, "tcFormat=\"NDF\" audioLayout=\"stereo\" audioRate=\"44.1k\""},
        {{24000, 1001}, true, 48'000, "tcFormat=\"NDF\""},
        {{25, 1}, true, 48'000, "tcFormat=\"NDF\""},
    };
    for (const Case& c : cases) {
        document::Document doc;
        Sequence s = Sequence::make(1, "S", {1920, 1080, c.rate, c.drop, {1, 1}});
        s.audio.sample_rate = c.sample_rate;
        doc.timeline.sequences = document::make_shared_list<Sequence>({s});
        doc.active = 1;
        auto w = write(doc);
        EXPECT_NE(w.text.find(c.expected), std::string::npos) << c.expected << "\n" << w.text;
        EXPECT_NE(w.text.find("<spine>\n          </spine>"), std::string::npos);
    }
}

TEST(WriteFcpxml, LinkedSoundIsAbsorbedOnlyFromTheFirstAudioTrack) {
    for (bool second_track : {false, true}) {
        document::Document doc;
        doc.timeline.media = document::make_shared_list<MediaItem>({media_item(1, "v", "/v.mov", MediaKind::video, sec(9), 2)});
        Clip v = media_clip(5, 1, sec(0), sec(2));
        v.link = 8;
        Clip a = v;
        a.id = 6;
        Sequence s = Sequence::make(1, "S", {1920, 1080, FrameRate{25, 1}, false, {1, 1}});
        s.video_tracks = document::make_shared_list<Track>({track(3, TrackKind::video, "V1", {v})});
        std::vector<Track> audio = {track(4, TrackKind::audio, "A1", second_track ? std::vector<Clip>{} : std::vector<Clip>{a})};
        if (second_track)
            audio.push_back(track(7, TrackKind::audio, "A2", {a}));
        s.audio_tracks = document::make_shared_list(audio);
        doc.timeline.sequences = document::make_shared_list<Sequence>({s});
        doc.active = 1;
        auto w = write(doc);
        if (second_track) {
            EXPECT_NE(w.text.find("<asset-clip ref=\"r33\" offset=\"0s\" name=\"v\" start=\"0s\" duration=\"2s\" srcEnable=\"video\">"), std::string::npos);
            EXPECT_NE(w.text.find("lane=\"-2\" offset=\"0s\" name=\"v\" start=\"0s\" duration=\"2s\" srcEnable=\"audio\"/>"), std::string::npos);
        } else {
            EXPECT_NE(w.text.find("<asset-clip ref=\"r33\" offset=\"0s\" name=\"v\" start=\"0s\" duration=\"2s\"/>"), std::string::npos);
            EXPECT_EQ(w.text.find("lane="), std::string::npos);
        }
    }
}

TEST(WriteFcpxml, FormatLimitAndMissingSequence) {
    for (uint32_t count : {31u, 32u}) {
        document::Document doc;
        std::vector<MediaItem> items;
        std::vector<Clip> clips;
        for (uint32_t i = 0; i < count; ++i) {
            MediaItem item = media_item(100 + i, "m", "/m" + std::to_string(i), MediaKind::video, sec(1), 0);
            item.width = 100 + i;
            items.push_back(item);
            clips.push_back(media_clip(200 + i, 100 + i, sec(i), sec(1)));
        }
        doc.timeline.media = document::make_shared_list(items);
        Sequence s = Sequence::make(1, "S", {1920, 1080, FrameRate{25, 1}, false, {1, 1}});
        s.video_tracks = document::make_shared_list<Track>({track(3, TrackKind::video, "V1", clips)});
        doc.timeline.sequences = document::make_shared_list<Sequence>({s});
        auto w = write_fcpxml(doc.timeline.media, doc.timeline.sequences, 1);
        if (count == 31) {
            EXPECT_TRUE(w);
        } else {
            ASSERT_FALSE(w);
            EXPECT_EQ(to_string(w.error()), "over a limit: too many different media formats");
        }
    }
    auto missing = write_fcpxml({}, {}, 5);
    ASSERT_FALSE(missing);
    EXPECT_EQ(to_string(missing.error()), "invalid request: no such sequence");
}

TEST(WriteFcpxmlClip, SpeedMapsLevelsAndAttributeOrder) {
    document::SharedList<MediaItem> media = document::make_shared_list<MediaItem>({media_item(1, "A & B", "/a", MediaKind::video, sec(9), 2)});
    FcpxmlAssets assets{{1, FcpxmlAsset{"r33", true}}};
    std::vector<std::string> notes;
    Clip clip = media_clip(5, 1, sec(0), sec(1));
    clip.speed.ratio = 0.333333;
    auto slow = write_fcpxml_clip(media, assets, clip, sec(0), false, 0, std::nullopt, notes, 12);
    ASSERT_TRUE(slow);
    EXPECT_NE(slow->children.find("value=\"333333/1000000s\""), std::string::npos);
    EXPECT_NE(slow->attributes.find("name=\"A &amp; B\""), std::string::npos);

    clip.speed.ratio = 1;
    clip.enabled = false;
    document::Keyframe key;
    key.value = ParamValue::number(100);
    clip.transform.make_writable().opacity.keys.push_back(key);
    auto connected = write_fcpxml_clip(media, assets, clip, sec(2), true, -1, "audio", notes, 14);
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->attributes,
              "ref=\"r33\" lane=\"-1\" offset=\"2s\" name=\"A &amp; B\" start=\"0s\" duration=\"1s\" srcEnable=\"audio\" enabled=\"0\"");
    EXPECT_EQ(connected->children, "                <adjust-blend amount=\"1\"/>\n");
    EXPECT_EQ(notes, Lines{"Animated opacity was written as its starting value."});

    Clip colour = Clip::make(6, ClipSource::color({1, 0, 0, 1}), sec(0), sec(1));
    EXPECT_FALSE(write_fcpxml_clip(media, assets, colour, sec(0), false, 0, std::nullopt, notes, 12));
    EXPECT_FALSE(write_fcpxml_clip(media, {}, clip, sec(0), false, 0, std::nullopt, notes, 12));
    EXPECT_EQ(notes.size(), 2u);
}

// Reader cases: the body of a spine inside a minimal document at 25 frames a second.
struct ReadCase {
    const char* name;
    const char* spine;
    Lines expected;
    Lines notes = {};
};

std::string document_around(std::string_view spine, std::string_view sequence_attributes = "tcStart=\"0s\"") {
    return fmt::format(R"(<?xml version="1.0"?>
<!DOCTYPE fcpxml>
<fcpxml version="1.10"><resources>
<format id="r1" frameDuration="1/25s" width="1920" height="1080"/>
<asset id="av" name="AV" start="3600s" duration="100s" hasVideo="1" hasAudio="1" format="r1" audioChannels="128"><media-rep src="file:///m/av.mov"/></asset>
<asset id="v" name="V" hasVideo="1" src="file:///m/v.mov"/>
<asset id="none" name="N" src="file:///m/n.mov"/>
<media id="cc" name="CC"><sequence tcStart="0s"><spine><video ref="v" name="inside" offset="0s" start="0s" duration="10s"><marker start="1s" value="in"/><marker start="8s" value="out"/></video><ref-clip ref="loop" offset="10s" duration="1s"/></spine></sequence></media>
<media id="mc" name="MC"><multicam tcStart="0s"><mc-angle angleID="a1"><asset-clip ref="av" offset="0s" name="camA" start="3600s" duration="20s"/></mc-angle><mc-angle angleID="a2"><asset-clip ref="av" offset="5s" name="camB" start="3600s" duration="20s"/></mc-angle></multicam></media>
<media id="low" name="Low"><sequence><spine><video ref="v" offset="0s" duration="10s"><video ref="v" lane="-1" offset="1s" duration="1s" name="under"/></video></spine></sequence></media>
<media id="loop" name="Loop"><sequence><spine><ref-clip ref="loop" name="Loop" offset="0s" duration="5s"/></spine></sequence></media>
</resources><library><event><project name="P"><sequence format="r1" {}><spine>{}</spine></sequence></project></event></library></fcpxml>)",
                       sequence_attributes, spine);
}

TEST(ReadFcpxml, StoryElements) {
    const ReadCase cases[] = {
        {"pair", R"(<asset-clip ref="av" offset="0s" start="3605s" duration="2s"/>)",
         {"V1 AV 0+2 in 5 link1 <AV>", "A1 AV 0+2 in 5 link1 <AV>"}},
        {"sound only", R"(<asset-clip ref="av" offset="0s" start="10s" duration="2s" srcEnable="audio"/>)", {"A1 AV 0+2 <AV>"}},
        {"video element", R"(<video ref="av" offset="0s" duration="2s" name="Pic"/>)", {"V1 Pic 0+2 <AV>"}},
        {"no sound in asset", R"(<asset-clip ref="v" offset="0s" duration="2s"/>)", {"V1 V 0+2 <V>"}},
        {"neither", R"(<asset-clip ref="none" offset="0s" duration="2s"/>)", {}},
        {"missing asset", R"(<asset-clip ref="r9" offset="0s" duration="2s"/><asset-clip ref="r9" duration="0s"/>)", {},
         {"A clip refers to media r9 that the file does not describe."}},
        {"levels", R"(<video ref="v" offset="0s" duration="1s" enabled="0"><adjust-volume amount="-200dB"/><adjust-blend amount="0.5"/></video>
<audio ref="av" offset="1s" duration="1s" enabled="false"><adjust-volume amount="-6dB"/></audio>
<audio ref="av" offset="2s" duration="1s"><adjust-volume amount="6 dB"/><adjust-blend amount="2"/></audio>)",
         {"V1 V 0+1 op50 vol-144 off <V>", "A1 AV 1+1 vol-6 <AV>", "A1 AV 2+1 <AV>"}},
        {"speeds", R"(<video ref="v" offset="0s" duration="1s"><timeMap><timept time="0s" value="0s"/><timept time="10s" value="20s"/></timeMap></video>
<video ref="v" offset="1s" duration="1s"><timeMap><timept time="0s" value="10s"/><timept time="10s" value="0s"/></timeMap></video>
<video ref="v" offset="2s" duration="1s"><timeMap><timept time="0s" value="0s"/><timept time="10s" value="1/100s"/></timeMap></video>
<video ref="v" offset="3s" duration="1s"><timeMap><timept time="0s" value="0s"/><timept time="1s" value="1s"/><timept time="2s" value="3s"/></timeMap><adjust-transform/><adjust-crop/></video>)",
         {"V1 V 0+1 x2 <V>", "V1 V 1+1 in 9 rev <V>", "V1 V 2+1 x0.01 <V>", "V1 V 3+1 <V>"},
         {"A speed ramp was carried over as normal speed.", "Position, size, rotation and crop changes were not carried over."}},
        {"lanes", R"(<gap offset="0s" duration="10s"><asset-clip ref="av" lane="-1" offset="1s" duration="1s"/><asset-clip ref="av" lane="2" offset="1s" duration="1s"/><video ref="v" lane="x" offset="1s" duration="1s"/><video ref="v" lane="+3" offset="1s" duration="1s"/></gap>)",
         {"V1 AV 1+1 link1 <AV>", "V4 AV 1+1 link2 <AV>", "V5 V 1+1 <V>", "A1 AV 1+1 link2 <AV>", "A2 AV 1+1 link1 <AV>"}},
        // Pictures on lanes below the storyline lie beneath it, the lowest lane on the first track.
        {"lanes below", R"(<video ref="v" offset="0s" duration="10s"><video ref="v" lane="-1" offset="1s" duration="1s" name="minus1"/><title lane="-2" offset="1s" duration="1s" name="minus2"/></video>)",
         {"V1 minus2 1+1 <<title>>", "V2 minus1 1+1 <V>", "V3 V 0+10 <V>"}},
        {"markers and connected clips", R"(<asset-clip ref="v" offset="10s" start="5s" duration="10s"><marker start="7s" duration="1s" value="M" note="n"/><asset-clip ref="v" lane="1" offset="6s" duration="1s"/></asset-clip>)",
         {"V1 V 10+10 in 5 <V>", "V2 V 11+1 <V>", "M M@12+1 n"}},
        // A connected storyline lies at its offset in the parent's time; its items count from its own start.
        {"connected storyline", R"(<asset-clip ref="v" offset="0s" start="40s" duration="20s"><spine lane="1" offset="45s"><asset-clip ref="v" offset="0s" name="conn" start="10s" duration="2s"/></spine></asset-clip>
<asset-clip ref="v" offset="20s" duration="10s"><spine lane="1" offset="2s" start="100s"><video ref="v" offset="101s" duration="1s"/></spine></asset-clip>)",
         {"V1 V 0+20 in 40 <V>", "V1 V 20+10 <V>", "V2 conn 5+2 in 10 <V>", "V2 V 23+1 <V>"}},
        // The in-point is where the time map puts the clip's start: local 10 s is media 20 s at twice the speed.
        {"time map in-point", R"(<video ref="v" offset="0s" start="10s" duration="1s"><timeMap><timept time="0s" value="0s"/><timept time="20s" value="40s"/></timeMap></video>)",
         {"V1 V 0+1 in 20 x2 <V>"}},
        // 24 frames a second media conformed to this 25 fps sequence plays at 25/24; scaleEnabled 0
        // keeps its pace, and so does media of a far rate.
        {"conform rate", R"(<video ref="v" offset="0s" start="24s" duration="1s"><conform-rate srcFrameRate="24"/></video>
<video ref="v" offset="1s" start="24s" duration="1s"><conform-rate scaleEnabled="0" srcFrameRate="29.97"/></video>
<video ref="v" offset="2s" start="24s" duration="1s"><conform-rate srcFrameRate="23.98"/></video>
<video ref="v" offset="3s" start="24s" duration="1s"><conform-rate srcFrameRate="50"/></video>)",
         {"V1 V 0+1 in 24 x1.0416666666666667 <V>", "V1 V 1+1 in 24 <V>", "V1 V 2+1 in 24 x1.0427083333333333 <V>", "V1 V 3+1 in 24 <V>"}},
        {"audition", R"(<audition offset="2s"><title name="Pick" start="100s" duration="3s"><marker start="101s" duration="1s" value="M"/></title><title name="Other" start="0s" duration="3s"/><asset-clip ref="v" duration="1s"/></audition>)",
         {"V1 Pick 2+3 <<title>>", "M M@3+1"}, {"The audition Pick holds 2 other picks; only the chosen one was imported."}},
        {"captions", R"(<asset-clip ref="v" offset="0s" duration="30s"><caption lane="1" offset="3s" name="c1" start="3600s" duration="4s"><text><text-style>Hi</text-style></text></caption><caption lane="1" offset="9s" name="c2" duration="2s" enabled="0"/></asset-clip>)",
         {"V1 V 0+30 <V>", "C Hi@3-7"}, {"The caption c2 is turned off; it was left out."}},
        // Markers in a transition count from the sequence's timecode start; a disabled title stays off.
        {"transition markers", R"(<transition offset="0s" duration="1s"><marker start="0s" value="A"/><marker start="1/2s" value="B"/></transition><title name="T" offset="0s" start="3600s" duration="2s" enabled="0"/>)",
         {"V1 T 0+2 off <<title>>", "V1 ~ cross_dissolve@1/2 1 center", "A1 ~ cross_fade@1/2 1 center", "M A@0", "M B@1/2"}},
        // A synchronised clip without a spine: its lane-less children, seen through its own range
        // only; its connected title hangs from it whole.
        {"sync clip", R"(<sync-clip offset="10s" start="100s" duration="4s"><clip offset="90s" name="inner" start="90s" duration="20s"><video ref="v" offset="90s" start="90s" duration="20s"/></clip><title lane="1" offset="100s" name="T" duration="10s"/><marker start="101s" value="S"/></sync-clip>)",
         {"V1 inner 10+4 in 100 <V>", "V2 T 10+10 <<title>>", "M S@11"}},
        {"transitions", R"(<transition name="Page Curl" offset="10s" duration="1s"/><spine lane="2"><transition offset="0s" duration="2s"/></spine>)",
         {"V1 ~ other:Page Curl@21/2 1 center", "V3 ~ cross_dissolve@1 2 center", "A1 ~ cross_fade@21/2 1 center",
          "A1 ~ cross_fade@1 2 center"}},
        // A compound clip shows its media's sequence; one holding itself ends, its sequence empty.
        {"compound media", R"(<ref-clip ref="cc" name="CC" offset="2s" start="1s" duration="3s"/><ref-clip ref="loop" name="L" offset="5s" duration="1s"/>)",
         {"V1 CC 2+3 in 1 <seq CC>", "V1 L 5+1 <seq Loop>", "S CC", "  V1 inside 0+10 <V>", "  V1 Loop 10+1 <seq Loop>", "  M in@1",
          "  M out@8", "S Loop"},
         {"Loop is a compound clip that holds itself; it was left out."}},
        // A nested sequence keeps its own tracks beneath its storyline for its lanes below it.
        {"compound lanes below", R"(<ref-clip ref="low" name="L" offset="0s" duration="10s"/>)",
         {"V1 L 0+10 <seq Low>", "S Low", "  V1 under 1+1 <V>", "  V2 V 0+10 <V>"}},
        // A compound conformed from 24 to this 25 fps sequence plays its sequence at 25/24, from its
        // start as written; its marker 1 s in lies 24/25 s into it.
        {"conformed compound", R"(<ref-clip ref="low" name="L" offset="0s" start="2s" duration="5s"><conform-rate srcFrameRate="24"/><marker start="3s" value="M"/></ref-clip>)",
         {"V1 L 0+5 in 2 x1.0416666666666667 <seq Low>", "M M@24/25", "S Low", "  V1 under 1+1 <V>", "  V2 V 0+10 <V>"}},
        // A multicam clip shows a sequence of each source's part of its angle.
        {"multicam", R"(<mc-clip ref="mc" name="MC" offset="0s" start="6s" duration="2s"><mc-source angleID="a2" srcEnable="video"/><mc-source angleID="a1" srcEnable="audio"/></mc-clip>)",
         {"V1 MC 0+2 in 6 link1 <seq MC>", "A1 MC 0+2 in 6 link1 <seq MC>", "S MC", "  V1 camB 5+20 <AV>", "  A1 camA 0+20 <AV>"}},
        {"compounds", R"(<ref-clip name="Compound 1" offset="0s" duration="1s"/><mc-clip offset="1s" duration="1s"/><sync-clip offset="5s" start="0s" duration="5s"><spine><video ref="v" offset="1s" duration="1s"/></spine></sync-clip>)",
         {"V1 V 6+1 <V>"}, {"Compound 1 is a compound or multicam clip; it was left out.", "mc-clip is a compound or multicam clip; it was left out."}},
        // A clip's markers before its start or at or after its end are hidden, as the other editor does.
        {"hidden markers", R"(<title name="T" offset="0s" start="10s" duration="2s"><marker start="10s" value="in"/><marker start="12s" value="end"/><marker start="9s" value="before"/></title>)",
         {"V1 T 0+2 <<title>>", "M in@0"}, {"2 markers lie outside the part of their clip that plays; they were left out."}},
        {"titles", R"(<title name="Basic Title" lane="1" offset="0s" duration="5s"><text><text-style ref="ts">Hello</text-style></text></title><title offset="0s" duration="5s"/><title offset="0s" duration="0s"/>)",
         {"V1 Basic Title 0+5 <<title>>", "V2 Title 0+5 <<title>>"}},
        {"clip element", R"(<clip offset="0s" duration="4s" name="C"><video ref="av" offset="0s" start="3600s" duration="4s"/><audio ref="av" lane="-1" offset="0s" duration="2s"/></clip>)",
         {"V1 C 0+4 link1 <AV>", "A1 C 0+4 link1 <AV>", "A2 AV 0+2 <AV>"}},
    };
    for (const ReadCase& c : cases) {
        document::Project project;
        auto read = read_fcpxml_text(project, document_around(c.spine), kLimits);
        ASSERT_TRUE(read) << c.name << ": " << to_string(read.error());
        EXPECT_EQ(describe(project, last_sequence(project)), c.expected) << c.name;
        EXPECT_EQ(read->notes, c.notes) << c.name;
    }
}

// Small files of the shapes other editors write, each read whole: the lines of the imported
// sequence and of the sequences it nests, its notes, and how many sequences the project gains.
TEST(ReadFcpxml, ContainersKeepTheirShape) {
    struct FileCase {
        const char* file;
        Lines expected;
        Lines notes;
        size_t sequences;
    };
    const FileCase cases[] = {
        // Each use of a compound is one clip over the sequence of its media, built once: its name,
        // range (its start counts from that sequence's timecode start), enabled state, level and
        // opacity are the use's; the inner marker stays inside, the use's own marker outside.
        {"compound.fcpxml",
         {"V1 Use 1 0+5 in 2 link1 <seq Inner>", "V1 Use 2 5+4 op50 vol-6 off link2 <seq Inner>",
          "A1 Use 1 0+5 in 2 link1 <seq Inner>", "A1 Use 2 5+4 op50 vol-6 off link2 <seq Inner>", "M Outer marker@1", "S Inner",
          "  V1 Inside 0+20 in 10 link1 <Shot>", "  A1 Inside 0+20 in 10 link1 <Shot>", "  M Inner marker@5+1"},
         {},
         2},
        // A multicam use shows a sequence of the angles it plays, one for each choice of angles;
        // the angles it leaves out are named, and a disabled use is off.
        {"multicam.fcpxml",
         {"V1 Scene 0+2 in 6 link1 <seq Shoot>", "V1 Scene 2+2 in 8 off link2 <seq Shoot>", "V1 Scene 2 4+2 link3 <seq Shoot>",
          "A1 Scene 0+2 in 6 link1 <seq Shoot>", "A1 Scene 2+2 in 8 off link2 <seq Shoot>", "A1 Scene 2 4+2 link3 <seq Shoot>",
          "M On the scene@1", "S Shoot", "  V1 camB 5+15 <AV>", "  A1 camA 0+20 <AV>", "  M Inside the angle@7", "S Shoot",
          "  V1 camC 0+20 link1 <AV>", "  A1 camC 0+20 link1 <AV>"},
         {"Scene 2 is a multicam clip; its angles Wide and Close were left out.",
          "Scene is a multicam clip; its angle Top was left out."},
         3},
        // 25 fps media conformed to a 23.98 sequence: its in-point is its start as written, and a
        // time 10 s into it lies 10 s x 25 / (24000/1001) = 1001/96 s into the clip. 50 fps media is not
        // conformed to 23.98 and plays at its own pace.
        {"conform.fcpxml",
         {"V1 Conformed 0+30 in 20 x0.9590409590409591 <PAL>", "V1 Far 30+1 in 20 <Fifty>", "V2 Connected 1001/96+1 <PAL>",
          "M Ten seconds in@1001/96+1001/960", "M At its start@30"},
         {},
         1},
        // A synchronised clip's range cuts its storyline only; its caption, connected clip and
        // connected synchronised clip hang from it whole, the last cut by its own range.
        {"sync_range.fcpxml", {"V1 Inside 10+4 in 100 <V>", "V2 Connected 12+5 <V>", "V3 Deep 13+3 <V>", "C Hello@8-12"}, {}, 1},
        // Roles the synchronised clip turns off: dialogue (and so dialogue.boom) in its storyline,
        // music among its connected clips. Outside it nothing is off.
        {"sync_roles.fcpxml",
         {"V1 Camera 0+10 link1 <AV>", "V1 After 10+2 link2 <AV>", "A1 Camera 0+10 mute link1 <AV>", "A1 After 10+2 link2 <AV>",
          "A2 Lav 0+10 <Snd>", "A3 Music 0+10 mute <Snd>"},
         {},
         1},
        // A clip's roles are its channels' where they name them: all off is muted, one of two off
        // plays and is named. A role source turned off by "enabled" is off. A synchronised clip's
        // level and opacity hold for what it plays; its transform and a compound's are named.
        {"sync_sound.fcpxml",
         {"V1 Both off 0+2 link1 <AV>", "V1 Half off 2+2 link2 <AV>", "V1 Boom 4+2 link3 <AV>",
          "V1 Under 6+2 op50 vol-102 link4 <AV>", "V1 Moved 8+2 link5 <seq Inner>", "A1 Both off 0+2 mute link1 <AV>",
          "A1 Half off 2+2 link2 <AV>", "A1 Boom 4+2 mute link3 <AV>", "A1 Under 6+2 op50 vol-102 link4 <AV>",
          "A1 Moved 8+2 link5 <seq Inner>", "S Inner", "  V1 Inside 0+20 link1 <AV>", "  A1 Inside 0+20 link1 <AV>"},
         {"Half off plays its sound in the role dialogue.MixL too, which its synchronised clip turns off; a clip's "
          "sound plays whole.",
          "Position, size, rotation and crop changes were not carried over."},
         2},
        // A disabled synchronised clip's storyline is off, not its connected title; a disabled
        // compound use is off; a generator is named as what it is.
        {"disabled.fcpxml",
         {"V1 Held 0+5 off <V>", "V1 Off compound 5+5 off <seq Inner>", "V2 Over 0+2 <<title>>", "S Inner", "  V1 In 0+5 <V>"},
         {"Sky is a generator; it was left out."},
         2},
    };
    for (const FileCase& c : cases) {
        const std::string text = golden(c.file);
        ASSERT_FALSE(text.empty()) << "the fixture " << c.file << " is missing";
        document::Project project;
        auto read = read_fcpxml_text(project, text, kLimits);
        ASSERT_TRUE(read) << c.file << ": " << to_string(read.error());
        EXPECT_EQ(project.sequences->back()->id, read->sequence_id) << c.file;
        EXPECT_EQ(describe(project, last_sequence(project)), c.expected) << c.file;
        EXPECT_EQ(read->notes, c.notes) << c.file;
        EXPECT_EQ(project.sequences->size(), c.sequences) << c.file;
    }
    // The nested sequence has the format, timecode start and sound rate of its own sequence element.
    document::Project project;
    ASSERT_TRUE(read_fcpxml_text(project, golden("compound.fcpxml"), kLimits));
    const Sequence& inner = *project.sequences->front();
    EXPECT_EQ(inner.video.rate, (FrameRate{50, 1}));
    EXPECT_EQ(inner.video.width, 1280u);
    EXPECT_EQ(inner.start_frame, 180'000);
    EXPECT_EQ(inner.audio.sample_rate, 44'100u);
}

// The in-point a time map gives is worked out over the map's own timebases; where that is finer
// than a project holds, it lands on the nearest time it does, and the project saves and opens.
TEST(ReadFcpxml, AMappedInPointLandsOnATimeTheProjectHolds) {
    document::Document doc;
    auto read = read_fcpxml_text(doc.timeline, golden("mapped_in_point.fcpxml"), kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    doc.active = read->sequence_id;
    // 100001/120000 s x 693610/304963 is 6936169361/3659556000 s.
    EXPECT_EQ(describe(doc.timeline, last_sequence(doc.timeline)),
              (Lines{"V1 Slow 0+1001/6000 in 334341181/176400000 x2.27440705921702 link1 <Slow>",
                     "A1 Slow 0+1001/6000 in 334341181/176400000 x2.27440705921702 link1 <Slow>"}));
    auto valid = document::validate_document(doc);
    EXPECT_TRUE(valid) << to_string(valid.error());
}

TEST(ReadFcpxml, SequenceFormatAndMedia) {
    document::Project project;
    auto read = read_fcpxml_text(
        project,
        document_around(R"(<asset-clip ref="av" offset="3600s" duration="1s"/><asset-clip ref="av" offset="3610s" duration="1s"/>)",
                        R"(tcStart="3600s" tcFormat="DF" audioRate="44.1k")"),
        kLimits);
    ASSERT_TRUE(read);
    const Sequence& s = last_sequence(project);
    EXPECT_EQ(s.name, "P");
    EXPECT_EQ(s.start_frame, 90'000);
    EXPECT_EQ(s.audio.sample_rate, 44'100u);
    EXPECT_FALSE(s.video.drop_frame);
    EXPECT_EQ(describe(project, s), (Lines{"V1 AV 0+1 link1 <AV>", "V1 AV 10+1 link2 <AV>", "A1 AV 0+1 link1 <AV>", "A1 AV 10+1 link2 <AV>"}));
    ASSERT_EQ(project.media->size(), 1u);
    const MediaItem& item = *project.media->front();
    EXPECT_EQ(item.duration, sec(100));
    EXPECT_EQ(item.rate, (FrameRate{25, 1}));
    EXPECT_EQ(item.audio_channels, 64u);
    EXPECT_EQ(item.path, "/m/av.mov");

    const std::pair<const char*, FrameRate> formats[] = {
        {R"(<format id="f" frameDuration="1001/30000s" width="1920" height="1080"/>)", {30000, 1001}},
        {R"(<format id="f" frameDuration="100/2400s" width="8" height="1080"/>)", {24, 1}},
        {R"(<format id="f" frameDuration="0s" width="1920" height="1080"/>)", {25, 1}},
        {R"(<format id="f" frameDuration="-1/25s" width="1920" height="1080"/>)", {25, 1}},
    };
    for (const auto& [format, rate] : formats) {
        std::string text = std::string("<fcpxml><resources>") + format +
                           "</resources><sequence format=\"f\" tcFormat=\"DF\" audioRate=\"200k\"/></fcpxml>";
        document::Project p;
        auto read = read_fcpxml_text(p, text, kLimits);
        ASSERT_TRUE(read) << format;
        // A frame duration that gives no rate is named with the rate used.
        const bool unreadable = std::string_view(format).find("\"0s\"") != std::string_view::npos ||
                                std::string_view(format).find("-1/25s") != std::string_view::npos;
        EXPECT_EQ(read->notes, unreadable ? Lines{"The sequence's frame rate could not be read; 25 frames a second were used."}
                                          : Lines{})
            << format;
        const Sequence& seq = last_sequence(p);
        EXPECT_EQ(seq.video.rate, rate) << format;
        EXPECT_EQ(seq.video.drop_frame, rate == (FrameRate{30000, 1001})) << format;
        EXPECT_EQ(seq.video.width, std::string_view(format).find("\"8\"") != std::string_view::npos ? 16u : 1920u);
        EXPECT_EQ(seq.name, "Imported sequence");
        EXPECT_EQ(seq.audio.sample_rate, 48'000u);
        EXPECT_EQ(seq.video_tracks->size(), 1u);
        EXPECT_EQ(seq.audio_tracks->size(), 1u);
    }
}

TEST(ReadFcpxml, Errors) {
    const std::pair<std::string, const char*> cases[] = {
        {"<fcpxml><library/></fcpxml>", "could not parse: the file has no project"},
        {"<FCPXML/>", "could not parse: not an FCPXML document"},
        {"<fcpxmlx/>", "could not parse: not an FCPXML document"},
        {"<fcpxml><sequence tcStart=\"soon\"/></fcpxml>", "could not parse: \"soon\" is not a time"},
        {document_around("<gap offset=\"0s\" duration=\"1s\"><video ref=\"v\" lane=\"-257\" duration=\"1s\"/></gap>"),
         "over a limit: a lane number is out of range"},
        {document_around("<gap offset=\"0s\" duration=\"1s\"><video ref=\"v\" lane=\"300\" duration=\"1s\"/></gap>"),
         "over a limit: a lane number is out of range"},
        {document_around("<gap offset=\"0s\" duration=\"1s\"><spine lane=\"256\"><spine lane=\"257\"><video ref=\"v\" offset=\"0s\" duration=\"1s\"/></spine></spine></gap>"),
         "over a limit: too many tracks"},
        {document_around("<gap offset=\"0s\" duration=\"1s\"><spine lane=\"256\"><spine lane=\"257\"><transition duration=\"1s\"/></spine></spine></gap>"),
         "over a limit: too many tracks"},
        {"<fcpxml><sequence format=\"f\"/><resources><format id=\"f\" width=\"20000\" height=\"1080\" frameDuration=\"1/25s\"/></resources></fcpxml>",
         "over a limit: 20000 x 1080 is larger than 16384 px"},
    };
    for (const auto& [text, error] : cases) {
        document::Project project;
        auto read = read_fcpxml_text(project, text, kLimits);
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(to_string(read.error()), error) << text;
        EXPECT_TRUE(project.sequences->empty());
    }
    // Lanes of 256 either way are accepted.
    document::Project project;
    EXPECT_TRUE(read_fcpxml_text(project, document_around("<gap offset=\"0s\" duration=\"1s\"><video ref=\"v\" lane=\"256\" duration=\"1s\"/><audio ref=\"av\" lane=\"-256\" duration=\"1s\"/></gap>"), kLimits));
}

TEST(ReadFcpxml, CountLimits) {
    std::string markers = "<gap offset=\"0s\" duration=\"1s\">";
    for (int i = 0; i < 100'001; ++i)
        markers += "<marker start=\"0s\"/>";
    markers += "</gap>";
    document::Project project;
    auto too_many_markers = read_fcpxml_text(project, document_around(markers), kLimits);
    ASSERT_FALSE(too_many_markers);
    EXPECT_EQ(to_string(too_many_markers.error()), "over a limit: too many markers");

    text::Limits few = kLimits;
    few.max_clips = 2;
    auto too_many_clips = read_fcpxml_text(
        project, document_around("<title offset=\"0s\" duration=\"1s\"/><video ref=\"v\" offset=\"1s\" duration=\"1s\"/><video ref=\"v\" offset=\"2s\" duration=\"1s\"/>"),
        few);
    ASSERT_FALSE(too_many_clips);
    EXPECT_EQ(to_string(too_many_clips.error()), "over a limit: too many clips");
}

// Compounds of compounds, each using the one below ten times, would multiply the work by ten a
// level if each use were opened: each level's sequence is built once and its uses show it.
TEST(ReadFcpxml, CompoundsOfCompoundsAreBuiltOnce) {
    std::string resources = R"(<media id="m0"><sequence><spine><gap offset="0s" duration="1s"/></spine></sequence></media>)";
    for (int level = 1; level <= 12; ++level) {
        std::string spine;
        for (int i = 0; i < 10; ++i)
            spine += fmt::format(R"(<ref-clip ref="m{}" offset="{}s" duration="1s"/>)", level - 1, i);
        resources += fmt::format(R"(<media id="m{}"><sequence><spine>{}</spine></sequence></media>)", level, spine);
    }
    text::Limits few = kLimits;
    few.max_clips = 1000;
    document::Project project;
    auto read = read_fcpxml_text(
        project, "<fcpxml><resources>" + resources + R"(</resources><project><sequence><spine><ref-clip ref="m12" offset="0s" duration="10s"/></spine></sequence></project></fcpxml>)",
        few);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_EQ(project.sequences->size(), 14u);
    for (size_t level = 1; level <= 12; ++level) {
        const Sequence& s = *project.sequences->at(level);
        ASSERT_EQ(s.video_tracks->front()->clips->size(), 10u) << level;
        EXPECT_EQ(s.video_tracks->front()->clips->front()->source, ClipSource::sequence(project.sequences->at(level - 1)->id));
    }
}

// A file of many compounds gives the project no more sequences than it may hold, the rest named;
// many multicam uses that each choose other angles read their angles again only so often.
TEST(ReadFcpxml, NestedSequencesAreBounded) {
    std::string resources;
    std::string spine;
    for (int i = 0; i < 300; ++i) {
        resources += fmt::format(R"(<media id="m{0}" name="M{0}"><sequence><spine><title offset="0s" duration="1s"/></spine></sequence></media>)", i);
        spine += fmt::format(R"(<ref-clip ref="m{0}" name="C{0}" offset="{0}s" duration="1s"/>)", i);
    }
    document::Project project;
    auto read = read_fcpxml_text(
        project, "<fcpxml><resources>" + resources + "</resources><project><sequence><spine>" + spine + "</spine></sequence></project></fcpxml>",
        kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_EQ(project.sequences->size(), 256u);
    EXPECT_EQ(read->notes.size(), 45u);
    EXPECT_EQ(read->notes.front(), "C255 could not be nested, as the project holds too many sequences; it was left out.");

    std::string angles;
    std::string uses;
    for (int a = 0; a < 10; ++a) {
        angles += fmt::format(R"(<mc-angle name="A{0}" angleID="a{0}">)", a);
        for (int g = 0; g < 20; ++g)
            angles += fmt::format(R"(<gap offset="{}s" duration="1s"/>)", g);
        angles += "</mc-angle>";
        for (const char* part : {"all", "video", "audio"})
            uses += fmt::format(R"(<mc-clip ref="mc" offset="0s" duration="1s"><mc-source angleID="a{}" srcEnable="{}"/></mc-clip>)", a, part);
    }
    text::Limits few = kLimits;
    few.max_clips = 20;
    document::Project again;
    auto repeated = read_fcpxml_text(again,
                                     R"(<fcpxml><resources><media id="mc"><multicam>)" + angles +
                                         "</multicam></media></resources><project><sequence><spine>" + uses +
                                         "</spine></sequence></project></fcpxml>",
                                     few);
    ASSERT_FALSE(repeated);
    EXPECT_EQ(to_string(repeated.error()), "over a limit: compound clips repeat too often");
}

TEST(ReadFcpxml, TwoProjectsAndProjectName) {
    std::string long_name(300, 'n');
    document::Project project;
    auto read = read_fcpxml_text(project,
                                 "<fcpxml><sequence/><library><project name=\"" + long_name +
                                     "\"><sequence/></project><project><sequence/></project></library></fcpxml>",
                                 kLimits);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->notes, Lines{"The file holds 2 projects; the first one was imported."});
    EXPECT_EQ(last_sequence(project).name, std::string(200, 'n'));
}

TEST(FcpxmlTransitionKind, Names) {
    using C = document::TransitionKind::Code;
    const std::pair<const char*, C> cases[] = {
        {"Cross Dissolve", C::cross_dissolve}, {"Dip to Color", C::dip_to_black}, {"Fade To White", C::dip_to_white},
        {"Push Slide", C::push},               {"Zoom Iris", C::zoom},            {"Circle", C::iris},
        {"", C::cross_dissolve},               {"Page Curl", C::other},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(fcpxml_transition_kind(name).code, code) << name;
}

// Ours -> FCPXML -> ours: what both sides carry comes back. What changes is what the formats say:
// only the linked sound travels with its picture (the others go as pictures, srcEnable video),
// sound hangs one lane lower and so lands one audio track up, a point marker lasts a frame, and
// every dissolve gains its cross-fade on the first audio track.
TEST(FcpxmlRoundTrip, FixtureSequence) {
    document::Document doc = fixture_document();
    auto w = write(doc);
    auto read = read_fcpxml_text(doc.timeline, w.text, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_TRUE(read->notes.empty());
    EXPECT_EQ(describe(doc.timeline, last_sequence(doc.timeline)),
              (Lines{"V1 Intro 0+5 in 1 link1 <interview.mov>", "V1 Fast 5+5 in 20 x2 op50 <interview.mov>",
                     "V1 Back 10+2 in 40 rev off <interview.mov>", "V1 ~ cross_dissolve@5 1 center",
                     "V2 Insert 2+2 in 50 <interview.mov>", "A1 Intro 0+5 in 1 link1 <interview.mov>",
                     "A1 ~ cross_fade@5 1 center", "A3 Music 3+6 in 2 vol-6 <music.wav>",
                     "M Intro <here>@1+1/25 first", "M Beat@6+1"}));
    EXPECT_EQ(doc.timeline.media->size(), 2u);
}

// A marker on a sample of sound inside a clip whose in-point a conform worked out: its start in
// the clip's own time is a sum over two timebases, finer than a time may be written. Every time
// of the file reads back, and the marker comes back to within the finest time a project holds.
TEST(FcpxmlRoundTrip, EveryTimeWrittenReadsBack) {
    document::Document doc = fixture_document();
    Sequence& s = doc.timeline.sequences.make_writable().front().make_writable();
    Track& v1 = s.video_tracks.make_writable().front().make_writable();
    v1.clips.make_writable().front().make_writable().source_in = Rational::make(10885415733, 369684250);
    const Rational at = Rational::make(48001, 48000);
    s.markers = document::make_shared_list<document::Marker>({marker(50, at, Rational::make(1, 25), "On a sample")});
    auto w = write(doc);
    for (size_t from = 0; (from = w.text.find("=\"", from)) != std::string::npos;) {
        from += 2;
        const std::string value = w.text.substr(from, w.text.find('"', from) - from);
        if (value.ends_with('s') && value.find_first_of("0123456789") == 0) {
            EXPECT_TRUE(document::time::parse_rational_seconds(value)) << value;
        }
    }
    auto read = read_fcpxml_text(doc.timeline, w.text, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    const Sequence& back = last_sequence(doc.timeline);
    ASSERT_EQ(back.markers->size(), 1u);
    EXPECT_LE(std::fabs((back.markers->front()->time - at).to_seconds()), 1.0 / document::time::kTimeGrid);
}

// Captions go out as the format's own, on a lane above the connected pictures, and come back with
// their text and times; one without length, and a caption's speaker, are named in the notes.
TEST(FcpxmlRoundTrip, CaptionsComeBack) {
    document::Document doc = fixture_document();
    Sequence& s = doc.timeline.sequences.make_writable().front().make_writable();
    s.captions = document::make_shared_list<document::Caption>(
        {document::Caption{sec(1), Rational::make(5, 2), "Tom & <Jerry>\nagain", std::nullopt},
         document::Caption{sec(11), sec(14), "Over the gap", std::string("Ann")},
         document::Caption{sec(3), sec(3), "Never seen", std::nullopt}});
    auto w = write(doc);
    EXPECT_NE(w.text.find("<caption lane=\"2\" offset=\"2s\" name=\"Tom &amp; &lt;Jerry&gt; again\" duration=\"3/2s\">"),
              std::string::npos)
        << w.text;
    EXPECT_EQ(w.notes, (Lines{"Caption speakers were left out.", "Captions without length were left out."}));
    auto read = read_fcpxml_text(doc.timeline, w.text, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    const Lines lines = describe(doc.timeline, last_sequence(doc.timeline));
    const Lines captions(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("C "); }),
                         std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("M "); }));
    EXPECT_EQ(captions, (Lines{"C Tom & <Jerry>\nagain@1-5/2", "C Over the gap@11-14"}));
}

// What FCPXML cannot hold is named: a start-at-cut dissolve is written centred on its cut (and
// comes back so, its cut in place), a dissolve into a gap, at the sequence start or on track 2 is
// left out, and sound linked to a picture it does not play alike travels as its own clip.
TEST(FcpxmlRoundTrip, WhatTheFormatCannotHoldIsNamed) {
    document::Document doc = fixture_document();
    Sequence& s = doc.timeline.sequences.make_writable().front().make_writable();
    Track& v1 = s.video_tracks.make_writable().front().make_writable();
    v1.transitions = document::make_shared_list<Transition>(
        {transition(40, TransitionKind::Code::cross_dissolve, sec(5), sec(1), TransitionAlignment::start_at_cut),
         transition(41, TransitionKind::Code::cross_dissolve, sec(0), sec(1)),
         transition(42, TransitionKind::Code::cross_dissolve, sec(12), sec(1))});
    Track& v2 = s.video_tracks.make_writable().back().make_writable();
    v2.transitions = document::make_shared_list<Transition>({transition(43, TransitionKind::Code::cross_dissolve, sec(2), sec(1))});
    Track& a1 = s.audio_tracks.make_writable().front().make_writable();
    a1.clips.make_writable().front().make_writable().speed.ratio = 2.0;
    auto w = write(doc);
    EXPECT_EQ(w.notes, (Lines{"Links between picture and sound that are not one clip were not written.",
                              "Transitions off video track 1, at the sequence's start or end or beside a gap were left out.",
                              "Transitions that start or end at their cut were written centred on it."}));
    auto read = read_fcpxml_text(doc.timeline, w.text, kLimits);
    ASSERT_TRUE(read) << to_string(read.error());
    const Lines lines = describe(doc.timeline, last_sequence(doc.timeline));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "V1 ~ cross_dissolve@5 1 center"), lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" ~ ") != std::string::npos; }), 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "V1 Intro 0+5 in 1 <interview.mov>"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "A2 Intro 0+5 in 1 x2 <interview.mov>"), lines.end())
        << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace tavel_app::interchange::fcpxml
