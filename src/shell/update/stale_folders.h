#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace shell::update {

// Whether a name is "{product id}-update-" and exactly 16 hexadecimal digits.
bool stale_update_folder_name(std::string_view name, std::string_view product_id);

// Removes the stale update folders in `temp` once. The temporary folder is shared by every user,
// so only directories owned by `owner`, found without following links and last changed at least
// 600 s before `now` (never in the future) are taken, and they are emptied through their own
// descriptors without following any link inside. Every failure is passed over. Answers how many
// folders went.
std::size_t clean_stale_update_folders(const std::filesystem::path& temp, std::string_view product_id,
                                       std::int64_t now, uid_t owner);

}  // namespace shell::update
