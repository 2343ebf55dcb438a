/*
 * Imports a list of paths one after another and turns each failure into a reason the user can
 * read. A file that yields no item is examined afterwards, since the importer's result is only
 * tested here for holding an item.
 */
#include "tavel_app/editor/core/import_job.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "document/package/open_failure.h"
#include "l10n/catalogue.h"
#include "tavel_app/media/import/import.h"

namespace tavel_app::editor::core {

std::vector<ops::ImportOutcome> import_media_job(const std::vector<std::filesystem::path>& paths, uint64_t first_id) {
    std::vector<ops::ImportOutcome> outcomes;
    outcomes.reserve(paths.size());
    for (size_t n = 0; n < paths.size(); ++n) {
        ops::ImportOutcome outcome{paths[n], media::import::import_media_file(paths[n], first_id + n)};
        if (!outcome.item) {
            // The file itself first (not there, not allowed), else what it holds.
            std::error_code error;
            const bool there = std::filesystem::exists(paths[n], error);
            // A plain absence leaves the error code clear, hence ENOENT; a failed lookup, such as
            // a parent folder that may not be searched, brings its own code.
            if (!there)
                outcome.reason = document::package::file_unreadable_reason(error ? error.value() : ENOENT);
            else if (::access(paths[n].c_str(), R_OK) != 0)
                outcome.reason = document::package::file_unreadable_reason(errno);
            else
                outcome.reason = l10n::text(l10n::EditorText::ReasonNotMedia);
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

}  // namespace tavel_app::editor::core
