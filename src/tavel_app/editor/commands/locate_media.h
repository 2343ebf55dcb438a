#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "document/media_item.h"
#include "document/shared.h"

// Finding the files of a project's media again after the project and its media moved.
namespace tavel_app::editor::commands {

struct MediaLocations {
    // The file found for each media item.
    std::map<uint64_t, std::filesystem::path> found;
    // The items for which no readable file was found, in the order of the items.
    std::vector<uint64_t> missing;
    // The items among `found` whose file does not match their fingerprint (the best candidate was
    // used anyway), in the order of the items, so that the user can be told.
    std::vector<uint64_t> changed;
    bool operator==(const MediaLocations&) const = default;
};

// For each item, the first candidate whose size and content digest match its fingerprint (the
// modification time does not count): the project folder joined with its relative path, then its
// stored path. With no match, the first readable regular file among them. Reads the file system
// (at most 2 MiB of each candidate) and changes nothing.
MediaLocations locate_media_files(std::span<const document::Shared<document::MediaItem>> media,
                                  const std::optional<std::filesystem::path>& project_folder);

// The folder followed by the relative path; a relative path that is absolute replaces the folder.
std::filesystem::path join_paths(const std::filesystem::path& folder, std::filesystem::path relative);

}  // namespace tavel_app::editor::commands
