// Timelines and captions written by other editors and other projects' test suites, read in place
// from the shared test folder.
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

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
    EXPECT_EQ(dropped.notes, Lines{"29.97_CC is a compound or multicam clip; it was left out."});

    auto hour = import("fcpxml/BasicMarkers_1HourProjectStart.fcpxml");
    EXPECT_EQ(hour.sequence().start_frame, 108'000);
    EXPECT_EQ(hour.sequence().markers->size(), 4u);
    ASSERT_FALSE(hour.sequence().markers->empty());
    EXPECT_EQ(hour.sequence().markers->front()->name, "Standard Marker");
    ASSERT_FALSE(hour.sequence().video_tracks->empty());
    ASSERT_FALSE(hour.sequence().video_tracks->front()->clips->empty());
    EXPECT_EQ(hour.sequence().video_tracks->front()->clips->front()->name, "Basic Title");

    // Four clips, the one without a source range among them at its media's full length.
    auto transitions = import("otio/transition.otio");
    EXPECT_EQ(describe(transitions.doc.timeline, transitions.sequence()),
              (Lines{"V1 Clip-001 0+1/8 in 1/8 <Clip-001>", "V1 Clip-002 1/8+1/4 in 1/12 <Clip-002>",
                     "V1 Clip-003 3/8+1/6 in 1/12 <Clip-003>", "V1 Clip-004 13/24+1/4 <Clip-004>",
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
    EXPECT_NE(std::find(offset_lines.begin(), offset_lines.end(), "V3 Clip-005 7/24+3/8 <Clip-003>"), offset_lines.end())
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
