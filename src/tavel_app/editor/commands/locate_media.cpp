/*
 * Tries each media item's possible paths in order and compares the content found there with the
 * stored fingerprint. A match ends the search, otherwise the first readable file stands in and the
 * item is also reported as changed, and an item with neither is reported as missing.
 */
#include "tavel_app/editor/commands/locate_media.h"

#include <system_error>
#include <utility>

#include "document/fingerprint_file.h"

namespace tavel_app::editor::commands {

namespace fs = std::filesystem;
using document::MediaItem;
using document::Shared;

fs::path join_paths(const fs::path& folder, fs::path relative) {
    return folder / std::move(relative);
}

MediaLocations locate_media_files(std::span<const Shared<MediaItem>> media,
                                  const std::optional<fs::path>& project_folder) {
    MediaLocations locations;
    for (const Shared<MediaItem>& shared : media) {
        const MediaItem& item = *shared;
        std::vector<fs::path> candidates;
        if (project_folder && item.relative)
            candidates.push_back(join_paths(*project_folder, *item.relative));
        candidates.push_back(item.path);

        std::optional<fs::path> match;
        std::optional<fs::path> fallback;
        for (fs::path& candidate : candidates) {
            std::error_code error;
            const fs::file_status status = fs::status(candidate, error);
            // status() follows links, so a link to nowhere counts as not existing. The error_code
            // form turns a failing path into a skipped candidate instead of an exception.
            if (error || !fs::exists(status) || fs::is_directory(status))
                continue;
            auto fingerprint = document::fingerprint_file(candidate);
            if (!fingerprint)
                continue;
            if (fingerprint->size == item.fingerprint.size && fingerprint->hash == item.fingerprint.hash) {
                match = std::move(candidate);
                break;
            }
            // Only the first readable file is kept, so the project folder goes before the stored
            // path here too. The loop does not come back to the moved-from candidate.
            if (!fallback)
                fallback = std::move(candidate);
        }
        if (match) {
            locations.found.emplace(item.id, std::move(*match));
        } else if (fallback) {
            locations.found.emplace(item.id, std::move(*fallback));
            locations.changed.push_back(item.id);
        } else {
            locations.missing.push_back(item.id);
        }
    }
    return locations;
}

}  // namespace tavel_app::editor::commands
