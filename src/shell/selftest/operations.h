#pragma once

#include <filesystem>
#include <functional>

#include "shell/selftest/fixture.h"
#include "document/package/open.h"
#include "document/package/save.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/speed_change.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/export/movie/movie_export.h"
#include "tavel_app/export/still/still_export.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/timeline_files.h"
#include "tavel_app/media/probe/container_probe.h"

namespace shell::selftest {

namespace commands = tavel_app::editor::commands;

// Every operation the checks drive, one slot each, holding the real operation unless a caller
// puts another one there. A test breaks one slot and sees that one check fail with its text.
struct CheckOperations {
    std::function<decltype(selftest_fixture)> fixture = selftest_fixture;
    // Cut and ripple delete.
    std::function<decltype(commands::split_all_at)> split_all_at = commands::split_all_at;
    std::function<decltype(commands::ripple_remove_clips)> ripple_remove_clips = commands::ripple_remove_clips;
    // Insert, overwrite, lift and extract.
    std::function<decltype(commands::place_clip)> place_clip = commands::place_clip;
    std::function<decltype(commands::lift_range)> lift_range = commands::lift_range;
    std::function<decltype(commands::extract_range)> extract_range = commands::extract_range;
    // Double speed.
    std::function<decltype(commands::change_speed)> change_speed = commands::change_speed;
    // Colour matte and cross dissolve; blur.
    std::function<decltype(commands::insert_generated_clip)> insert_generated_clip = commands::insert_generated_clip;
    std::function<decltype(commands::add_effect)> add_effect = commands::add_effect;
    // Frame as PNG, save and open, SRT and FCPXML.
    std::function<decltype(tavel_app::export_::still::export_still_frame)> export_still_frame =
        tavel_app::export_::still::export_still_frame;
    std::function<decltype(document::package::write_document_json)> write_document_json =
        document::package::write_document_json;
    std::function<decltype(document::package::save_project_file)> save_project_file =
        document::package::save_project_file;
    std::function<decltype(document::package::open_project_file)> open_project_file =
        document::package::open_project_file;
    std::function<decltype(tavel_app::interchange::captions::export_captions)> export_captions =
        tavel_app::interchange::captions::export_captions;
    std::function<decltype(tavel_app::interchange::captions::import_captions)> import_captions =
        tavel_app::interchange::captions::import_captions;
    std::function<decltype(tavel_app::interchange::export_timeline)> export_timeline =
        tavel_app::interchange::export_timeline;
    std::function<decltype(tavel_app::interchange::import_timeline)> import_timeline =
        tavel_app::interchange::import_timeline;
    // Export a second of video.
    std::function<decltype(tavel_app::export_::movie::export_movie)> export_movie = tavel_app::export_::movie::export_movie;
    std::function<std::expected<tavel_app::media::probe::MovieInfo, common::media_error::MediaError>(
        const std::filesystem::path&, const common::media_error::MediaLimits&)>
        probe_media_file = [](const std::filesystem::path& path, const common::media_error::MediaLimits& limits) {
            return tavel_app::media::probe::probe_media_file(path, limits);
        };
};

}  // namespace shell::selftest
