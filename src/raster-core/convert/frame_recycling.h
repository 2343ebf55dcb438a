#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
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

// Spare storage of a few sizes, the most recently kept handed out first (the likeliest to be in
// the processor's caches), the oldest let go when a count or a byte total would be passed. Not
// locked: its owner holds its own lock and frees what it is handed back after letting go of it.
template <class T>
class KeptStorageOf {
  public:
    KeptStorageOf(size_t most_kept, uint64_t most_bytes) : most_kept_(most_kept), most_bytes_(most_bytes) {}

    // Kept storage of exactly that many values, if there is some.
    std::optional<std::vector<T>> take(uint64_t values) {
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->size() == values) {
                std::vector<T> found = std::move(*it);
                kept_.erase(std::next(it).base());
                bytes_ -= values * sizeof(T);
                return found;
            }
        }
        return std::nullopt;
    }

    // Keeps the storage (unless it alone passes the byte total); what has to go is moved into freed.
    void keep(std::vector<T> storage, std::deque<std::vector<T>>& freed) {
        const uint64_t bytes = storage.size() * sizeof(T);
        if (bytes > most_bytes_) {
            freed.push_back(std::move(storage));
            return;
        }
        while (!kept_.empty() && (kept_.size() >= most_kept_ || bytes_ + bytes > most_bytes_)) {
            bytes_ -= kept_.front().size() * sizeof(T);
            freed.push_back(std::move(kept_.front()));
            kept_.pop_front();
        }
        kept_.push_back(std::move(storage));
        bytes_ += bytes;
    }

    // The bytes kept.
    uint64_t bytes() const { return bytes_; }

    // How many kept buffers hold that many values.
    size_t count_of(uint64_t values) const {
        size_t n = 0;
        for (const auto& storage : kept_) {
            n += storage.size() == values;
        }
        return n;
    }

    // Moves everything kept into freed.
    void clear(std::deque<std::vector<T>>& freed) {
        for (auto& storage : kept_) {
            freed.push_back(std::move(storage));
        }
        kept_.clear();
        bytes_ = 0;
    }

  private:
    size_t most_kept_;
    uint64_t most_bytes_;
    std::deque<std::vector<T>> kept_;
    uint64_t bytes_ = 0;
};

// Spare pixel storage of linear frames.
using KeptStorage = KeptStorageOf<float>;

using frame::fresh_zeros;

// Offers the storage of a frame no one holds any more; it is kept only while recycling is on.
void recycle_pixels(std::vector<float> pixels);

// The frame in a shared handle whose last holder offers its storage to recycle_pixels. The
// handle also carries a note its maker may set: that every pixel is plain opaque (alpha exactly 1,
// no value NaN or -0), which steps that give such a frame back as it is would otherwise read the
// whole frame to learn. The note belongs to the handles, not to the pixels: a copy of the frame
// has none, and a holder about to change the frame in place clears it. A step that has read every
// pixel may set it on a frame others hold too.
std::shared_ptr<frame::LinearFrame> share_recycled(frame::LinearFrame frame);

// Whether the frame's maker noted it plain opaque (false for a handle share_recycled did not make).
bool known_plain_opaque(const std::shared_ptr<const frame::LinearFrame>& frame);

// Sets or clears the note on a handle share_recycled made; on any other handle, does nothing.
void note_plain_opaque(const std::shared_ptr<const frame::LinearFrame>& frame, bool known);

// Bytes for a caller that writes every one (a decoded picture, a drawn frame): kept storage of
// that size while recycling is on (holding what the one before left), else zeros.
std::vector<uint8_t> bytes_to_overwrite(size_t bytes);

// Offers bytes no one holds any more; they are kept only while recycling is on.
void recycle_bytes(std::vector<uint8_t> bytes);

}  // namespace raster_core::convert
