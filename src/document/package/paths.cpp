/*
 * Treats a path as a list of names instead of a string, so that doubled or trailing separators and
 * "." make no difference. All three public functions go through split. The relative path compares
 * two such lists after the file system has resolved them, while the display name and the folder
 * are taken from the path as written, without touching the disk.
 */
#include "document/package/paths.h"
#include "common/utf8.h"

#include <string_view>
#include <vector>

#include "l10n/catalogue.h"

namespace document::package {
namespace {

namespace fs = std::filesystem;

// The components that count: the root, then every name; "." and empty names between repeated or
// trailing separators are left out.
struct Components {
    bool rooted = false;
    std::vector<std::string> names;
};

// Keeps ".." as a name like the rest, so "/films/.." gives the names "films" and "..".
Components split(const fs::path& path) {
    Components out;
    const std::string& text = path.native();
    size_t i = 0;
    if (!text.empty() && text.front() == '/') {
        out.rooted = true;
        i = 1;
    }
    // A trailing slash leaves i equal to the size: one more round finds an empty name, skips it
    // and moves i past the end.
    while (i <= text.size()) {
        size_t slash = text.find('/', i);
        if (slash == std::string::npos)
            slash = text.size();
        std::string_view name(text.data() + i, slash - i);
        if (!name.empty() && name != ".")
            out.names.emplace_back(name);
        i = slash + 1;
    }
    return out;
}

// A path that cannot be resolved, such as one that does not exist, is used as given, with its
// links and ".." left in.
fs::path canonical_or_same(const fs::path& path) {
    std::error_code code;
    fs::path canonical = fs::canonical(path, code);
    return code ? path : canonical;
}


}  // namespace

std::optional<fs::path> relative_path(const fs::path& target, const fs::path& base) {
    const Components to = split(canonical_or_same(target));
    const Components from = split(canonical_or_same(base));
    // The first components: the root, or the first name of a relative path.
    if (to.rooted != from.rooted)
        return std::nullopt;
    size_t common = 0;
    const size_t shorter = std::min(to.names.size(), from.names.size());
    while (common < shorter && to.names[common] == from.names[common])
        ++common;
    // Two relative paths without a shared first name have no known common folder; two empty ones
    // are the same place and go on to give the empty path.
    if (!to.rooted && common == 0 && !(to.names.empty() && from.names.empty()))
        return std::nullopt;
    // From base /r/A/B to target /r/T/x one name is shared, so up is 2 and the result is
    // "../../T/x".
    const size_t up = from.names.size() - common;
    if (up > 3)
        return std::nullopt;
    fs::path out;
    for (size_t i = 0; i < up; ++i)
        out /= "..";
    for (size_t i = common; i < to.names.size(); ++i)
        out /= to.names[i];
    return out;
}

std::string document_display_name(const fs::path& path) {
    const Components components = split(path);
    if (!components.names.empty() && components.names.back() != "..")
        return common::utf8_lossy(components.names.back());
    return std::string(l10n::text(l10n::EditorText::Untitled));
}

std::optional<fs::path> document_folder(const std::optional<fs::path>& project_path) {
    if (!project_path)
        return std::nullopt;
    const Components components = split(*project_path);
    if (components.names.empty())
        return std::nullopt;
    fs::path folder = components.rooted ? fs::path("/") : fs::path();
    // Stops before the last name; a relative path of one name therefore gives the empty path, not
    // nothing.
    for (size_t i = 0; i + 1 < components.names.size(); ++i)
        folder /= components.names[i];
    return folder;
}

}  // namespace document::package
