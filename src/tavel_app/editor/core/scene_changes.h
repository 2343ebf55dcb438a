#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/clip.h"
#include "document/media_item.h"
#include "document/time/rational.h"
#include "tavel_app/media/cache/media_cache.h"

// Where the picture of a video clip changes abruptly: the clip's source is sampled six times a
// second at 96 pixels and the colour histograms of neighbouring samples are compared.
namespace tavel_app::editor::core {

// What a long analysis reports: the share done (0 to 1) and whether to stop early.
struct AnalysisProgress {
    std::function<void(float)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

// The 64-bin colour histogram of a premultiplied picture, each bin a share of its pixels.
std::vector<float> colour_histogram(const raster_core::frame::LinearFrame& picture);

// The timeline times to cut the clip at, in increasing order: each strictly inside the clip and
// more than half a second after the one before. Frames that cannot be decoded are skipped; a
// cancelled run returns the cuts found so far.
std::vector<document::time::Rational> analyse_scene_changes(const document::Clip& clip,
                                                            const document::MediaItem& media,
                                                            media::cache::MediaCache& cache,
                                                            const AnalysisProgress& report = {});

}  // namespace tavel_app::editor::core
