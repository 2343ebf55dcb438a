/*
 * Turns the start screen's width into content width, column counts and card heights, so that the
 * grids follow the window.
 */
#include "shell/home/layout.h"

#include <algorithm>

namespace shell::home {
namespace {
bool wide(float w) { return w >= 760; }
bool narrow(float w) { return w < 520; }
}  // namespace

float content_width(float screen_width) {
    // The clamp keeps the result within 240 to 1000: a 1200 wide screen gives 1200 - 248 = 952,
    // then 872.
    return std::min(std::max(screen_width - kNavWidth, 320.0f), kMainMax) - 80;
}

int task_columns(float w) { return wide(w) ? 4 : narrow(w) ? 2 : 3; }
int tile_columns(float w) { return wide(w) ? 5 : narrow(w) ? 2 : 4; }
int recent_columns(float w) { return wide(w) ? 4 : narrow(w) ? 2 : 3; }
int sample_columns(float w) { return wide(w) ? 3 : 2; }

float recent_preview_height(float w, int columns) {
    // Columns must be at least 1, since it divides here.
    return std::max(60.0f, (w - 16.0f * static_cast<float>(columns - 1)) / static_cast<float>(columns) * 10.0f / 16.0f);
}

}  // namespace shell::home
