#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tavel_app/editor/ops/editor_ops.h"

namespace tavel_app::editor::core {

// Each path read as a media file, the n-th one numbered first_id + n whether it reads or not, so
// that one bad file does not shift the others' ids. One outcome per path, in their order. Blocks:
// run it in the background.
std::vector<ops::ImportOutcome> import_media_job(const std::vector<std::filesystem::path>& paths, uint64_t first_id);

}  // namespace tavel_app::editor::core
