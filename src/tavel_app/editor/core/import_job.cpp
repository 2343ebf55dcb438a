#include "tavel_app/editor/core/import_job.h"

#include "tavel_app/media/import/import.h"

namespace tavel_app::editor::core {

std::vector<ops::ImportOutcome> import_media_job(const std::vector<std::filesystem::path>& paths, uint64_t first_id) {
    std::vector<ops::ImportOutcome> outcomes;
    outcomes.reserve(paths.size());
    for (size_t n = 0; n < paths.size(); ++n)
        outcomes.push_back({paths[n], media::import::import_media_file(paths[n], first_id + n)});
    return outcomes;
}

}  // namespace tavel_app::editor::core
