#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "document/media_item.h"

// Looking for moved media files in a folder the user points at.
namespace tavel_app::editor::core {

// How many folder entries the search of one item reads, and how deep below the chosen folder it
// goes.
inline constexpr uint64_t kRelinkEntriesPerItem = 20000;
inline constexpr uint32_t kRelinkDeepestListed = 4;

// For each item in turn, depth first through the folder and up to four levels of sub-folders
// (links are not followed): a file of the recorded size whose fingerprint has the recorded size
// and digest, the one with the item's own file name before any other. The found items, each a
// copy with the found path, its path relative to the project's folder (none without one) and the
// new fingerprint; items not found are left out.
std::vector<document::MediaItem> find_files_job(std::span<const document::MediaItem> missing,
                                                const std::filesystem::path& folder,
                                                const std::optional<std::filesystem::path>& project_folder);

}  // namespace tavel_app::editor::core
