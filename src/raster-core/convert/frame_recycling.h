#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "raster-core/frame/linear_frame.h"

namespace raster_core::convert {

// While one of these lives, the pixel storage of large hashed frames that nobody holds any more
// is kept for the next frame of the same size. A stream of video frames otherwise gets fresh
// memory from the system for every frame, paying a page fault every 4 KiB and a zero fill, which
// costs more than converting the frame. Spare storage is bounded and freed when the last one ends.
// With make_ahead, a few threads also make storage of the size last asked for ahead of time (the
// first of several overlapping users decides).
class FrameRecycling {
  public:
    explicit FrameRecycling(bool make_ahead = true);
    ~FrameRecycling();
    FrameRecycling(const FrameRecycling&) = delete;
    FrameRecycling& operator=(const FrameRecycling&) = delete;
};

// While one lives on a thread, that thread comes first for kept storage: the last few spare
// frames of a size go only to such threads. For the one thread a pipeline waits on, so that fresh
// memory is filled on the others.
class FirstPick {
  public:
    FirstPick();
    ~FirstPick();
    FirstPick(const FirstPick&) = delete;
    FirstPick& operator=(const FirstPick&) = delete;
};

// A frame for a caller that writes every sample: kept storage of that size while recycling is on
// (its samples are left from the frame before), else zeros. Sides as LinearFrame::zeroed takes.
frame::LinearFrame frame_to_overwrite(uint64_t width, uint64_t height, uint64_t channels);

// Spare pixel storage of a few sizes, the most recently kept handed out first (the likeliest to be
// in the processor's caches), the oldest let go when a count or a byte total would be passed. Not
// locked: its owner holds its own lock and frees what it is handed back after letting go of it.
class KeptStorage {
  public:
    KeptStorage(size_t most_kept, uint64_t most_bytes) : most_kept_(most_kept), most_bytes_(most_bytes) {}

    // Kept storage of exactly that many samples, if there is some.
    std::optional<std::vector<float>> take(uint64_t samples);
    // Keeps pixels (unless they alone pass the byte total); what has to go is moved into freed.
    void keep(std::vector<float> pixels, std::deque<std::vector<float>>& freed);
    // How many kept buffers have that many samples.
    size_t count_of(uint64_t samples) const;
    // Moves everything kept into freed.
    void clear(std::deque<std::vector<float>>& freed);

  private:
    size_t most_kept_;
    uint64_t most_bytes_;
    std::deque<std::vector<float>> kept_;
    uint64_t bytes_ = 0;
};

// Fresh zeros, asked for in huge pages where the system has them: a 1080p frame is 8,100 page
// faults in small pages and 16 in huge ones.
std::vector<float> fresh_zeros(size_t samples);

// Offers the storage of a frame no one holds any more; it is kept only while recycling is on.
void recycle_pixels(std::vector<float> pixels);

}  // namespace raster_core::convert
