#include <fmt/format.h>

#include <fstream>

#include "shell/selftest/checks.h"
#include "document/package/open.h"
#include "document/package/save.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/export/movie/movie_export.h"
#include "tavel_app/export/presets/presets.h"
#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/export/still/still_export.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/timeline_files.h"
#include "tavel_app/media/probe/container_probe.h"

namespace shell::selftest {

namespace {

namespace cmd = tavel_app::editor::commands;
namespace package = document::package;
using document::time::Rational;

// The check only needs the film; progress is not watched and nothing asks to stop.
struct QuietProgress : tavel_app::export_::movie::ExportProgress {
    void progress(float) override {}
    bool cancelled() override { return false; }
};

}  // namespace

CheckResult check_files(const CheckOperations& ops) {
    auto fixture = make_check_fixture("files", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    auto doc = fixture->document;
    const auto& folder = fixture->folder;
    auto cache = check_media_cache(doc);

    const auto frame = folder / "frame.png";
    if (auto ok = ops.export_still_frame(doc, 3, 1, frame, tavel_app::export_::sources::sequence_still(cache)); !ok)
        return std::unexpected(ok.error());
    std::ifstream in(frame, std::ios::binary);
    if (!in)
        return std::unexpected(common::to_string(common::IoError::from_errno(errno)));
    char magic[4] = {};
    in.read(magic, 4);
    if (in.gcount() < 4 || static_cast<unsigned char>(magic[0]) != 0x89 || magic[1] != 'P' || magic[2] != 'N' ||
        magic[3] != 'G')
        return std::unexpected(std::string("the frame is not a PNG"));

    auto content = ops.write_document_json(doc, {});
    if (!content)
        return std::unexpected(to_string(content.error()));
    const auto again = folder / "again.ztav";
    if (auto saved = ops.save_project_file(again, *content, false); !saved)
        return std::unexpected(to_string(saved.error()));
    auto opened = ops.open_project_file(again);
    if (!opened)
        return std::unexpected(package::project_open_error_text(opened.error()));
    if (!(opened->document.timeline == doc.timeline))
        return std::unexpected(std::string("the saved project came back different"));

    const auto* sequence = cmd::find_active_sequence(doc);
    std::vector<document::Caption> captions;
    if (sequence)
        for (const auto& c : *sequence->captions)
            captions.push_back(*c);
    const auto srt = folder / "captions.srt";
    if (auto ok = ops.export_captions(captions, srt); !ok)
        return std::unexpected(ok.error());
    auto read = ops.import_captions(srt);
    if (!read)
        return std::unexpected(read.error());
    if (read->size() != captions.size() || (!captions.empty() && (*read)[0].text != captions[0].text))
        return std::unexpected(std::string("the captions did not come back"));

    const auto fcpxml = folder / "timeline.fcpxml";
    if (auto ok = ops.export_timeline(doc, tavel_app::interchange::TimelineFormat::Fcpxml, fcpxml); !ok)
        return std::unexpected(ok.error());
    const std::size_t before = doc.timeline.sequences->size();
    if (auto ok = ops.import_timeline(doc, fcpxml, tavel_app::interchange::kNotATimelineFile); !ok)
        return std::unexpected(ok.error());
    remove_check_folder(folder);
    if (doc.timeline.sequences->size() == before + 1)
        return {};
    return std::unexpected(std::string("the timeline file did not open as a sequence"));
}

CheckResult check_export(const CheckOperations& ops) {
    auto fixture = make_check_fixture("export", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    auto doc = fixture->document;
    const auto film = fixture->folder / "film.mp4";
    auto* sequence = cmd::active_sequence_for_edit(doc);
    if (!sequence)
        return refused(cmd::EditError::nothing_to_change);
    sequence->video.width = 320;
    sequence->video.height = 180;
    auto cache = check_media_cache(doc);
    tavel_app::export_::movie::ExportRequest request;
    request.range = document::time::TimeRange{Rational::integer(0), Rational::integer(1)};
    request.target = film.string();
    request.choice = tavel_app::export_::presets::export_choice_by_id("web_small");
    request.burn_captions = true;
    QuietProgress progress;
    auto exported = ops.export_movie(std::make_shared<const document::Document>(doc), request, progress,
                                     tavel_app::export_::sources::sequence_sources(cache));
    if (!exported)
        return std::unexpected(exported.error().cancelled ? std::string("cancelled") : exported.error().reason);
    auto probed = ops.probe_media_file(film, common::media_error::MediaLimits{});
    if (!probed)
        return std::unexpected(common::media_error::to_string(probed.error()));
    remove_check_folder(fixture->folder);
    const double seconds = probed->duration.to_seconds();
    const std::uint64_t pictures =
        probed->video.empty() ? 0 : probed->video.front().frame_count.value_or(0);
    if (pictures > 0 && seconds >= 0.8 && seconds < 1.3)
        return {};
    return std::unexpected(fmt::format("the film has {} pictures and lasts {} s", pictures, shortest(seconds)));
}

}  // namespace shell::selftest
