#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavel_app::interchange::text {

// Writes a whole file through a temporary file beside the target (see
// platform::files::write_file_atomically): the target is never left half written and no temporary
// file stays behind. The error is the text the caller shows: "the target is a folder", "the file
// is read-only", "too many temporary files exist", "failed to write whole buffer", a failure to
// make the temporary file as the system's text, " at path " and the quoted folder, or the
// system's own text.
std::expected<void, std::string> write_through_temp_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tavel_app::interchange::text
