#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavel_app::interchange::timeline {

// Text safe between XML tags and in quoted attributes: the five markup characters as entities,
// tab and line feed kept, every other control character below U+0020 dropped.
std::string escape_xml_text(std::string_view text);

// "file://" and the path's bytes, percent-encoded except for letters, digits and "-./:_~";
// backslashes become slashes and a path not starting with one gets one ("file:///C:/a.mov").
std::string path_to_file_url(const std::filesystem::path& path);

// The reverse for references in other editors' files: a text that does not begin with "file://"
// is the path as written; "file://localhost" and "file://" are cut off, percent escapes decoded,
// invalid UTF-8 replaced, and "/C:" loses its leading slash. A host name stays as the first
// component of a relative path.
std::filesystem::path path_from_file_url(std::string_view text);

// The file name before its last "." ("b.c" for "a/b.c.mov", ".profile" stays whole); empty for a
// path without a file name.
std::string file_stem_text(const std::filesystem::path& path);

// Where a path written in an imported file points: relative paths, the host-as-first-component
// paths of file URLs among them, are taken from the imported file's folder, never from the
// working directory. Drive-letter and backslash paths of Windows files are kept as written.
std::filesystem::path resolve_imported_path(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace tavel_app::interchange::timeline
