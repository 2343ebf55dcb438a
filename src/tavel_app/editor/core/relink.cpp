/*
 * Finds moved media by content: the job runs one bounded folder walk per missing item and returns
 * updated copies, leaving the input untouched. The walk compares sizes first and fingerprints only
 * the files that pass. A hit is fingerprinted once more before its copy is filled in, so a result
 * carries the print taken last.
 */
#include "tavel_app/editor/core/relink.h"

#include <utility>

#include "document/fingerprint_file.h"
#include "document/package/paths.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;

// A file that cannot be fingerprinted counts as no match.
bool matches(const document::Fingerprint& recorded, const fs::path& path) {
    auto print = document::fingerprint_file(path);
    return print && print->size == recorded.size && print->hash == recorded.hash;
}

std::optional<fs::path> search(const document::MediaItem& item, const fs::path& folder) {
    const fs::path name = item.path.filename();
    if (name.empty()) return std::nullopt;
    // The first match under a different name is only kept in reserve, since a file with the item's
    // own name may still turn up later in the walk.
    std::optional<fs::path> other_name;
    std::vector<std::pair<fs::path, uint32_t>> stack{{folder, 0}};
    // One allowance covers the whole walk, and folders and files of other sizes use it up too;
    // when it runs out, the reserve match, if there is one, is the answer.
    uint64_t allowance = kRelinkEntriesPerItem;
    while (!stack.empty()) {
        auto [current, depth] = std::move(stack.back());
        stack.pop_back();
        std::error_code error;
        fs::directory_iterator it(current, fs::directory_options::skip_permission_denied, error);
        // A folder that cannot be opened is passed over and the walk goes on with the rest of the
        // stack.
        if (error) continue;
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            if (allowance == 0) return other_name;
            --allowance;
            const fs::directory_entry& entry = *it;
            std::error_code status_error;
            // A link is never followed into a folder: it is looked at as a file.
            const fs::file_status status = entry.symlink_status(status_error);
            if (status_error) continue;
            if (fs::is_directory(status)) {
                // The chosen folder has depth 0, so folders at depths 1 to 4 are listed and one at
                // depth 5 is not.
                if (depth + 1 <= kRelinkDeepestListed) stack.emplace_back(entry.path(), depth + 1);
                continue;
            }
            std::error_code size_error;
            const uint64_t size = entry.file_size(size_error);
            if (size_error || size != item.fingerprint.size) continue;
            if (!matches(item.fingerprint, entry.path())) continue;
            if (entry.path().filename().native() == name.native()) return entry.path();
            if (!other_name) other_name = entry.path();
        }
    }
    return other_name;
}

}  // namespace

std::vector<document::MediaItem> find_files_job(std::span<const document::MediaItem> missing, const fs::path& folder,
                                                const std::optional<fs::path>& project_folder) {
    std::vector<document::MediaItem> found;
    for (const document::MediaItem& item : missing) {
        auto path = search(item, folder);
        if (!path) continue;
        // The file may have changed since it was matched.
        auto print = document::fingerprint_file(*path);
        if (!print || print->size != item.fingerprint.size || print->hash != item.fingerprint.hash) continue;
        document::MediaItem copy = item;
        copy.path = *path;
        // Without a project folder the old relative path is cleared, as it would still lead to the
        // former place.
        copy.relative = project_folder ? document::package::relative_path(*path, *project_folder) : std::nullopt;
        copy.fingerprint = *print;
        found.push_back(std::move(copy));
    }
    return found;
}

}  // namespace tavel_app::editor::core
