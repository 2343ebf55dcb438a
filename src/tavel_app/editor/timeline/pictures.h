#pragma once

#include <cstdint>
#include <vector>

#include "tavel_app/editor/timeline/paint_list.h"
#include "tavel_app/media/waveform/waveform.h"

// Where a clip's pictures, repeated still and waveform bars go inside its box on the timeline.
namespace tavel_app::editor::timeline {

// The pictures of one video clip: level L (pictures every 2^L source seconds), the grid indices
// in view and where each is drawn.
struct PictureGrid {
    int level = 0;
    uint64_t first = 0;
    // At most 200.
    uint64_t count = 0;
    float width = 0;   // P
    float height = 0;  // H
    float top = 0;
    // The x of index j.
    double left_of(uint64_t j, const ClipBox& box, double source_in, double speed, double zoom) const;
};

// Picture height H = box height - 3; width P = max(H x media aspect, 8).
PictureGrid picture_grid(const ClipBox& box, uint32_t media_width, uint32_t media_height, double zoom);

// The left edges of a still's tiles, from the box's left edge while left of both ends.
std::vector<float> still_tiles(const ClipBox& box, uint32_t media_width, uint32_t media_height);

// Bars every 2 pixels over the visible part, from the first channel of the coarsest level that
// still resolves a bar, scaled by the clip's volume at its start; the bars' heights go by
// decibels, full scale filling the band.
void waveform_bars(const ClipBox& box, const media::waveform::Waveform& waveform, double zoom,
                   std::vector<TimelineShape>& out);

}  // namespace tavel_app::editor::timeline
