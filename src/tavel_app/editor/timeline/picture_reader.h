#pragma once

#include "tavel_app/editor/timeline/picture_job.h"

namespace tavel_app::editor::timeline {

// Pictures are fitted into this box, never enlarged.
inline constexpr uint32_t kPictureBoxWidth = 224;
inline constexpr uint32_t kPictureBoxHeight = 56;

// The picture job's reader over the media layer's video decoder, with the standard media limits.
// The decoder opens regular files only, so a path naming a pipe cannot hold the job up.
OpenPictureReader system_picture_reader();

}  // namespace tavel_app::editor::timeline
