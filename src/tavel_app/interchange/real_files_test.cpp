// Timelines and captions written by other editors and other projects' test suites, read in place
// from the shared test folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include <gtest/gtest.h>
#include <fmt/format.h>

#include "document/validate.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/timeline/test_fixture.h"
#include "tavel_app/interchange/timeline_files.h"

namespace tavel_app::interchange {
namespace {

namespace fs = std::filesystem;
using namespace interchange::testing;
using Lines = std::vector<std::string>;

// The shared folder beside the repository, found from this module's own folder.
const fs::path kShared = shared_interchange();

struct Imported {
    document::Document doc;
    std::vector<std::string> notes;
    const Sequence& sequence() const {
        static const Sequence none;
        return doc.timeline.sequences->empty() ? none : *doc.timeline.sequences->back();
    }
};

Imported import(const char* relative) {
    Imported out;
    auto read = import_timeline(out.doc, kShared / relative);
    EXPECT_TRUE(read) << relative << ": " << read.error();
    if (read)
        out.notes = *read;
    return out;
}

TEST(RealFiles, EveryTimelineImportsOrFailsClearly) {
    ASSERT_TRUE(fs::exists(kShared)) << "the shared test files are missing: " << kShared;
    // Not timelines of their kind: a bare clip, a filter fragment.
    const std::map<std::string, std::string> refused = {
        {"fcpxml/StandaloneAssetClip.fcpxml", "could not parse: the file has no project"},
        {"fcp7/premiere_example_filter.xml", "could not parse: the file holds no timeline"},
    };
    size_t imported = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kShared)) {
        if (!entry.is_regular_file() || !timeline::timeline_file_kind(entry.path()))
            continue;
        const std::string name = entry.path().lexically_relative(kShared).string();
        document::Document doc;
        auto read = import_timeline(doc, entry.path());
        if (auto known = refused.find(name); known != refused.end()) {
            ASSERT_FALSE(read) << name;
            EXPECT_EQ(read.error(), known->second);
            continue;
        }
        ASSERT_TRUE(read) << name << ": " << read.error();
        EXPECT_EQ(doc.active, doc.timeline.sequences->back()->id);
        // What came in is a document the editor can hold, its nested sequences included.
        auto valid = document::validate_document(doc);
        EXPECT_TRUE(valid) << name << ": " << (valid ? std::string() : to_string(valid.error()));
        for (const std::string& note : *read)
            EXPECT_TRUE(note.ends_with('.')) << name << ": " << note;
        ++imported;
    }
    EXPECT_EQ(imported, 63u);
}

TEST(RealFiles, WhatAPersonSeesInTheOtherEditor) {
    ASSERT_TRUE(fs::exists(kShared)) << "the shared test files are missing: " << kShared;
    auto dropped = import("fcpxml/29.97d.fcpxml");
    EXPECT_EQ(dropped.sequence().video.rate, (FrameRate{30000, 1001}));
    EXPECT_TRUE(dropped.sequence().video.drop_frame);
    EXPECT_TRUE(dropped.notes.empty()) << ::testing::PrintToString(dropped.notes);

    auto hour = import("fcpxml/BasicMarkers_1HourProjectStart.fcpxml");
    EXPECT_EQ(hour.sequence().start_frame, 108'000);
    // Its title plays 600.6 s to 664.6 s of itself; its markers, at about 3632 s, are not seen.
    EXPECT_TRUE(hour.sequence().markers->empty());
    EXPECT_EQ(hour.notes, Lines{"4 markers lie outside the part of their clip that plays; they were left out."});
    ASSERT_FALSE(hour.sequence().video_tracks->empty());
    ASSERT_FALSE(hour.sequence().video_tracks->front()->clips->empty());
    EXPECT_EQ(hour.sequence().video_tracks->front()->clips->front()->name, "Basic Title");

    // Four clips, the one without a source range among them at its media's full length.
    auto transitions = import("otio/transition.otio");
    EXPECT_EQ(describe(transitions.doc.timeline, transitions.sequence()),
              (Lines{"V1 Clip-001 0+1/8 in 1/8 <Media-001>", "V1 Clip-002 1/8+1/4 in 1/12 <Media-002>",
                     "V1 Clip-003 3/8+1/6 in 1/12 <Media-003>", "V1 Clip-004 13/24+1/4 <Media-004>",
                     "V1 ~ cross_dissolve@3/8 5/24 center"}));

    // Three clips are turned off; the third track's own range starts at -7 frames, so its clip
    // plays from frame 7.
    auto effects = import("otio/effects.otio");
    const Lines effect_lines = describe(effects.doc.timeline, effects.sequence());
    EXPECT_EQ(std::count_if(effect_lines.begin(), effect_lines.end(),
                            [](const std::string& l) { return l.find(" off") != std::string::npos; }),
              3);
    auto offset = import("otio/multiple_track.otio");
    const Lines offset_lines = describe(offset.doc.timeline, offset.sequence());
    EXPECT_NE(std::find(offset_lines.begin(), offset_lines.end(), "V3 Clip-005 7/24+3/8 <Media-003>"), offset_lines.end())
        << ::testing::PrintToString(offset_lines);

    auto disabled = import("fcp7/premiere_enable_property.xml");
    const Lines lines = describe(disabled.doc.timeline, disabled.sequence());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" off") != std::string::npos; }), 5);
    EXPECT_EQ(disabled.sequence().name, "disabled_test_sequence");

    // Event 2's line is the wipe's incoming clip, clip_B; the list names no rate, so the note does.
    auto wipe = import("edl/wipe_test.edl");
    EXPECT_EQ(wipe.notes, (Lines{"The edit decision list names no frame rate; its timecodes were read at 25 frames a "
                                 "second, the usual rate.",
                                 "Event 2 uses a wipe pattern; it became a plain wipe."}));
    EXPECT_EQ(describe(wipe.doc.timeline, wipe.sequence()),
              (Lines{"V1 clip_A 0+9/25 in 18021/5 <clip_A>", "V1 clip_B 9/25+2/5 in 90208/25 <clip_B>",
                     "V1 clip_B 19/25+1/25 in 90218/25 <clip_B>", "V1 ~ wipe@9/25 2/5 start"}));
    // AA and the AUD line's channel 3.
    auto audio = import("edl/multi_audio.edl");
    EXPECT_EQ(audio.sequence().audio_tracks->size(), 3u);
    // Events 2 and 3 are freeze frames (M2 at 0); event 5's speed is its own, not its reel's.
    auto speeds = import("edl/speed_effects_small.edl");
    const Lines speed_lines = describe(speeds.doc.timeline, speeds.sequence());
    ASSERT_GE(speed_lines.size(), 5u);
    EXPECT_NE(speed_lines[1].find(" hold "), std::string::npos) << speed_lines[1];
    EXPECT_NE(speed_lines[2].find(" hold "), std::string::npos) << speed_lines[2];
    EXPECT_EQ(speed_lines[3].find(" x"), std::string::npos) << speed_lines[3];
    EXPECT_NE(speed_lines[4].find(" x1.904"), std::string::npos) << speed_lines[4];
}

// Lines each file must show, worked out by hand from the file: where its maker put connected
// storylines, speed-mapped and conformed clips, auditions, captions, transition markers, the insides
// of a synchronised clip, dissolves' incoming clips and retimed EDL events.
TEST(RealFiles, LaidOutAsTheirMakersShowedThem) {
    ASSERT_TRUE(fs::exists(kShared)) << "the shared test files are missing: " << kShared;
    struct Expectation {
        const char* file;
        Lines lines;
    };
    const Expectation expectations[] = {
        // 'Clip 5' at 13.88 s with start 43.3766 s holds a lane spine at 44.1766 s: 14.68 s. 'Clip 4'
        // starts at local 14.2476 s, which its time map (0 -> 0, 49.2912 -> 101.869 s) puts at 29.445 s.
        {"fcpxml/25i.fcpxml",
         {"V2 Clip 5.1 367/25+1/5 in 140891/2500 link8 <Test Video (29.97 fps)>",
          "V1 Clip 4 263/25+84/25 in 10885415733/369684250 x2.0666758186208907 link4 <Test Video (29.97 fps)>",
          // 'Clip 3' at 6.92 s shows 3.6 s of its compound from the compound's start; inside it,
          // the one clip starts at 15.08 s of media.
          "V1 Clip 3 173/25+18/5 link3 <seq 29.97_CC>", "  V1 Media Clip 0+29029/5000 in 113113/7500 link1 <Test Video (29.97 fps)>"}},
        // 25 fps media conformed to 24 plays at 24/25 from 27.36 s of media, its start as written;
        // its marker 0.04 s in lies 0.04 x 25/24 s into the clip.
        {"fcpxml/24With25Media.fcpxml", {"V1 TestVideo 10+9/4 in 684/25 x0.96 link1 <TestVideo>", "M Marker 1@241/24+1/24"}},
        {"fcpxml/DisabledClips.fcpxml", {"V1 Basic Title 2 241/24+241/24 off <<title>>"}},
        // The first multicam clip shows a sequence of angle D from 10.0517 s of it; 'Cam 4' starts
        // there at 4.2126 s.
        {"fcpxml/MulticamMarkers.fcpxml",
         {"V1 MC 0+1001/25 in 241241/24000 link1 <seq MC>", "  V1 Cam 4 101101/24000+1158157/4800 link1 <Cam 4>"}},
        {"fcpxml/AuditionMarkers.fcpxml", {"V1 Basic Title 1 0+1001/100 <<title>>"}},
        {"fcpxml/AuditionMarkers3.fcpxml", {"M Audition 1@937937/24000+1002001/23040000"}},
        {"fcpxml/Annotations.fcpxml", {"C caption2 text@47/5-57/5"}},
        {"fcpxml/TransitionMarkers1.fcpxml", {"M Marker 4@19/2+1/24", "M Marker 11@59/2+1/24"}},
        {"fcpxml/SyncClipRoles.fcpxml",
         {"V1 Clip 1.1 1873/25+49/25 in 547/25 vol-9 <C003C003_200304_R27P>", "M Marker 1@1873/25+1/25", "C Caption 1@1847/25-392/5"}},
        {"edl/dissolve_test.edl", {"V1 clip_B 9/25+2/5 in 90208/25 <clip_B>"}},
        {"edl/speed_effects_small.edl", {"V1 Z682_157 (LAY2) 12768/25+19/25 in 18054/5 <Z682_157 (LAY2)>"}},
    };
    for (const Expectation& e : expectations) {
        auto read = import(e.file);
        const Lines lines = describe(read.doc.timeline, read.sequence());
        for (const std::string& line : e.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << e.file << ": " << line << "\n"
                                                                                << ::testing::PrintToString(lines);
    }
    auto audition = import("fcpxml/AuditionMarkers.fcpxml");
    EXPECT_EQ(audition.notes, Lines{"The audition Basic Title 1 holds 1 other pick; only the chosen one was imported."});
    auto annotations = import("fcpxml/Annotations.fcpxml");
    EXPECT_EQ(annotations.notes, Lines{"The caption caption1 is turned off; it was left out."});
}

// Every timeline file against its expectation, worked out from the file itself: testdata/real_files
// holds "<folder>/<file>.txt" with the full description of the sequence read, then "! note" for each
// note, or a single "refused <message>". Lines starting with '#' explain.
TEST(RealFiles, EachFileMatchesItsExpectation) {
    ASSERT_TRUE(fs::exists(kShared)) << "the shared test files are missing: " << kShared;
    const fs::path expectations = fs::path(ZVP_TESTDATA) / "real_files";
    std::vector<std::string> without;
    size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kShared)) {
        if (!entry.is_regular_file() || !timeline::timeline_file_kind(entry.path()))
            continue;
        const fs::path relative = entry.path().lexically_relative(kShared);
        std::ifstream in(expectations / (relative.string() + ".txt"));
        if (!in) {
            without.push_back(relative.string());
            continue;
        }
        Lines expected;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && !line.starts_with('#'))
                expected.push_back(line);
        }
        document::Document doc;
        auto read = import_timeline(doc, entry.path());
        Lines got;
        if (!read) {
            got.push_back("refused " + read.error());
        } else {
            got = describe(doc.timeline, *doc.timeline.sequences->back(), true);
            for (const std::string& note : *read)
                got.push_back("! " + note);
        }
        // Media beside the file is named from the shared folder, wherever that is.
        for (std::string& line : got) {
            for (size_t at; (at = line.find(kShared.string())) != std::string::npos;)
                line.replace(at, kShared.string().size(), "$shared");
        }
        EXPECT_EQ(got, expected) << relative;
        ++checked;
    }
    EXPECT_TRUE(without.empty()) << ::testing::PrintToString(without);
    EXPECT_GT(checked, 0u);
}

// What another editor's file keeps when it goes out again through our writers and back in.
TEST(RealFiles, RoundTripsKeepWhatTheFormatHolds) {
    ASSERT_TRUE(fs::exists(kShared)) << "the shared test files are missing: " << kShared;
    const fs::path dir = fs::temp_directory_path() / fmt::format("zvp-real-files-{}", ::getpid());
    fs::create_directories(dir);
    // An EDL's speed lines retime their own events only: the mismatched list comes back as it was.
    auto mismatch = import("edl/timecode_mismatch.edl");
    ASSERT_TRUE(export_timeline(mismatch.doc, TimelineFormat::Edl, dir / "again.edl"));
    document::Document again = mismatch.doc;
    ASSERT_TRUE(import_timeline(again, dir / "again.edl"));
    Lines before = describe(mismatch.doc.timeline, mismatch.sequence());
    Lines after = describe(again.timeline, *again.timeline.sequences->back());
    EXPECT_EQ(after, before);
    // Disabled clips stay off through OpenTimelineIO.
    auto disabled = import("fcp7/premiere_enable_property.xml");
    ASSERT_TRUE(export_timeline(disabled.doc, TimelineFormat::Otio, dir / "again.otio"));
    document::Document otio = disabled.doc;
    ASSERT_TRUE(import_timeline(otio, dir / "again.otio"));
    const Lines otio_lines = describe(otio.timeline, *otio.timeline.sequences->back());
    EXPECT_EQ(std::count_if(otio_lines.begin(), otio_lines.end(), [](const std::string& l) { return l.find(" off") != std::string::npos; }), 5);
    // WebVTT cues of "<", "&" or a no-break space go out to SubRip as they read and come back; a
    // cue of plain spaces is a blank line there, which SubRip cannot hold.
    auto entities = captions::import_captions(kShared / "webvtt/wpt-cue-parsing/entities.vtt");
    ASSERT_TRUE(entities);
    ASSERT_TRUE(captions::export_captions(*entities, dir / "entities.srt"));
    auto srt = captions::import_captions(dir / "entities.srt");
    ASSERT_TRUE(srt);
    ASSERT_EQ(srt->size(), entities->size());
    for (size_t i = 0; i < srt->size(); ++i) {
        if ((*entities)[i].text.find_first_not_of(' ') != std::string::npos) {
            EXPECT_EQ((*srt)[i].text, (*entities)[i].text) << i;
        }
    }
    fs::remove_all(dir);
}

// Each file's cues against the hand-written list: the texts in order, or the error.
TEST(RealFiles, WebVttFilesReadByTheW3CRules) {
    ASSERT_TRUE(fs::exists(kShared)) << "the shared test files are missing: " << kShared;
    std::ifstream list(std::string(ZVP_TESTDATA) + "/real_files/webvtt.txt");
    ASSERT_TRUE(list) << "the expectation list is missing";
    size_t checked = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line.starts_with('#'))
            continue;
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::string name = line.substr(0, colon);
        std::string expected = line.substr(colon + 2);
        auto read = captions::import_captions(kShared / "webvtt/wpt-file-parsing" / (name + ".vtt"));
        std::string got;
        if (!read) {
            got = "!" + read.error();
        } else {
            for (const auto& cue : *read) {
                std::string text;
                for (size_t at = 0; at < cue.text.size(); ++at) {
                    if (cue.text[at] == '\n')
                        text += "\\n";
                    else if (cue.text.compare(at, 3, "\xEF\xBF\xBD") == 0)
                        text += "\\uFFFD", at += 2;
                    else
                        text += cue.text[at];
                }
                got += (got.empty() ? "" : " | ") + text;
            }
        }
        EXPECT_EQ(got, expected) << name;
        ++checked;
    }
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(kShared / "webvtt/wpt-file-parsing"))
        files += entry.path().extension() == ".vtt";
    EXPECT_EQ(checked, files);
}

}  // namespace
}  // namespace tavel_app::interchange
