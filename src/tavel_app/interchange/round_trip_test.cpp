// A person's next steps after importing another editor's timeline: save the project and open it
// again, then hand the timeline back in its own format and import that. Every file of the shared
// folder that the import accepts goes through both, read in place.
#include <algorithm>
#include <filesystem>
#include <map>

#include <unistd.h>

#include <gtest/gtest.h>
#include <fmt/format.h>

#include "document/package/open.h"
#include "document/package/save.h"
#include "document/validate.h"
#include "tavel_app/interchange/timeline/test_fixture.h"
#include "tavel_app/interchange/timeline_files.h"

namespace tavel_app::interchange {
namespace {

namespace fs = std::filesystem;
using namespace interchange::testing;
using Lines = std::vector<std::string>;

// What a timeline file can hold of a sequence, one line each, sorted: each clip's kind, place,
// in-point, whether it plays and holds a frame, and its levels where the format has them; each
// marker's time and each caption's text and times. Names, track numbers and links are the format's
// own business; a clip of something other than media is kept apart, as no format here holds one.
struct Kept {
    Lines lines;
    size_t other_clips = 0;
};

Kept kept(const Sequence& s, TimelineFormat format) {
    const bool levels = format == TimelineFormat::Fcpxml || format == TimelineFormat::Xmeml;
    Kept out;
    for (const auto* list : {&s.video_tracks, &s.audio_tracks}) {
        for (const auto& t : **list) {
            const bool video = t->kind == TrackKind::video;
            for (const auto& c : *t->clips) {
                if (!c->source.as_media()) {
                    ++out.other_clips;
                    continue;
                }
                std::string line = fmt::format("{} {}+{} in {}", video ? "V" : "A", c->start.to_text(),
                                               c->duration.to_text(), c->source_in.to_text());
                if (c->time_remap)
                    line += " hold";
                if (const double vol = c->audio->volume_db.number_at({}); levels && !video && vol != 0)
                    line += fmt::format(" vol{:.4g}", vol);
                if (const double op = c->transform->opacity.number_at({}); levels && video && op != 100)
                    line += fmt::format(" op{:.4g}", op);
                if (!c->enabled)
                    line += " off";
                if (levels && !video && c->audio->mute)
                    line += " mute";
                out.lines.push_back(line);
            }
        }
    }
    for (const auto& m : *s.markers)
        out.lines.push_back(fmt::format("M {}", m->time.to_text()));
    for (const auto& c : *s.captions)
        out.lines.push_back(fmt::format("C {}@{}-{}", c->text, c->start.to_text(), c->end.to_text()));
    std::sort(out.lines.begin(), out.lines.end());
    return out;
}

// Whether a note speaks of a kind of thing: "aption", "arker", or any note at all for clips.
bool noted(const Lines& notes, std::string_view what) {
    return std::any_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.find(what) != std::string::npos; });
}

TEST(RoundTrip, EveryImportedTimelineSavesOpensAndComesBackThroughItsOwnFormat) {
    const fs::path shared = shared_interchange();
    ASSERT_FALSE(shared.empty()) << "the shared folder of timeline files from other editors is missing: "
                                    "no shared/testdata/interchange above "
                                 << ZVP_TESTDATA;
    const fs::path dir = fs::path(ZVP_TEST_OUTPUT) / fmt::format("round_trip-{}", ::getpid());
    fs::create_directories(dir);
    size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(shared)) {
        const auto format = timeline::timeline_file_kind(entry.path());
        if (!entry.is_regular_file() || !format)
            continue;
        const std::string name = entry.path().lexically_relative(shared).string();
        document::Document imported;
        auto read = import_timeline(imported, entry.path());
        if (!read)
            continue;

        // Saved and opened again, the project is the one that was saved.
        auto content = document::package::write_document_json(imported, {});
        ASSERT_TRUE(content) << name << ": " << document::to_string(content.error());
        const fs::path project = dir / "project.ztav";
        ASSERT_TRUE(document::package::save_project_file(project, *content, false)) << name;
        auto opened = document::package::open_project_file(project);
        ASSERT_TRUE(opened) << name << ": " << document::package::debug_string(opened.error());
        EXPECT_EQ(describe(opened->document.timeline, *opened->document.timeline.sequences->back(), true),
                  describe(imported.timeline, *imported.timeline.sequences->back(), true))
            << name;

        // Out in its own format and in again: what the format holds comes back.
        const fs::path again = dir / ("again" + entry.path().extension().string());
        auto written = export_timeline(imported, *format, again);
        ASSERT_TRUE(written) << name << ": " << written.error();
        document::Document reread;
        auto back = import_timeline(reread, again);
        ASSERT_TRUE(back) << name << ": our own file is refused: " << back.error();
        auto valid = document::validate_document(reread);
        EXPECT_TRUE(valid) << name << ": " << (valid ? std::string() : to_string(valid.error()));
        const Kept before = kept(*imported.timeline.sequences->back(), *format);
        const Kept after = kept(*reread.timeline.sequences->back(), *format);
        // Whatever does not come back is named in the export's notes; nothing comes back changed.
        Lines lost, gained;
        std::set_difference(before.lines.begin(), before.lines.end(), after.lines.begin(), after.lines.end(),
                            std::back_inserter(lost));
        std::set_difference(after.lines.begin(), after.lines.end(), before.lines.begin(), before.lines.end(),
                            std::back_inserter(gained));
        EXPECT_TRUE(gained.empty()) << name << "\nlost " << ::testing::PrintToString(lost) << "\ngained "
                                    << ::testing::PrintToString(gained);
        for (const std::string& line : lost) {
            const std::string_view what = line.starts_with("C ") ? "aption" : line.starts_with("M ") ? "arker" : "";
            EXPECT_TRUE(noted(*written, what)) << name << ": " << line << " is lost without a note\n"
                                               << ::testing::PrintToString(*written);
        }
        if (after.other_clips < before.other_clips) {
            EXPECT_FALSE(written->empty()) << name << ": titles or nested sequences are lost without a note";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavel_app::interchange
