#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "raster-core/frame/linear_frame.h"

namespace raster_core::convert {

// The pixel storage of large frames that nobody holds any more is kept for the next frame of a
// size it serves, in one bounded store for the whole process: fresh memory for a large frame
// costs a page fault every 4 KiB (or every 2 MiB, when the system has huge pages to spare) and a
// zero fill, which under load costs more than drawing the frame. While no one of these lives, the
// store is given back to the system once nothing has been taken from it for kKeptIdleRelease.
// While one lives (an export), it holds only the storage of frames dropped since the first began,
// nothing is given back for being idle, and everything kept is freed when the last one ends, as
// is what is dropped after that until a frame is asked for again, and the heap's freed pages go
// back to the system. With make_ahead, a few threads also make storage ahead of time of a size
// the dropped frames did not cover when last asked for, from the first of several overlapping
// users that asks for it to the end of the last: an export begun while the draw threads of the
// one before are still leaving makes ahead as well.
class FrameRecycling {
  public:
    explicit FrameRecycling(bool make_ahead = true);
    ~FrameRecycling();
    FrameRecycling(const FrameRecycling&) = delete;
    FrameRecycling& operator=(const FrameRecycling&) = delete;
};

// Kept storage goes back to the system once none has been taken for this long while no
// FrameRecycling lives: long enough to span an editor's pause between one drawn frame and the
// next, short enough that an idle program holds no frames' worth of memory.
inline constexpr std::chrono::milliseconds kKeptIdleRelease{10'000};

// The bytes of storage kept now (float frames and 8-bit pictures).
uint64_t kept_storage_bytes();

// How many FrameRecycling live now: those of exports under way and of draw threads still leaving
// ended ones.
size_t recycling_users();

// How many times so far a large frame's storage came fresh from the system, made ahead or asked
// for with none kept that served: each is a page fault every few KiB and a zero fill.
uint64_t fresh_storage_count();

// Gives the kept storage back when none has been taken for kKeptIdleRelease and no FrameRecycling
// lives; a thread of the store calls it while something is kept.
void release_idle_storage();

// The clock the store reads (the steady clock by default); gives the previous one back. For tests.
using KeptClock = std::chrono::steady_clock::time_point (*)();
KeptClock set_kept_clock(KeptClock clock);

// Whether the threads that make storage ahead make one more of a size of `bytes` now: fewer than a
// few of it are kept or being made (as many as fit in a quarter GiB, two to four), and the store
// has room for it beside the `kept` spares of `kept_bytes` without pushing one out.
bool make_ahead_now(size_t kept_of_size, size_t being_made, size_t kept, uint64_t kept_bytes, uint64_t bytes);

// A frame for a caller that writes every sample: kept storage that serves its size when there is
// some (its samples are left from the frame before), else zeros. Sides as LinearFrame::zeroed takes.
frame::LinearFrame frame_to_overwrite(uint64_t width, uint64_t height, uint64_t channels);

// Spare storage of a few sizes, the most recently kept handed out first (the likeliest to be in
// the processor's caches), the oldest let go when a count or a byte total would be passed. Storage
// of exactly the size asked for comes first; else storage holding room for at most an eighth more
// serves too (a frame with an effect's margins, then one without), so that frames of nearly one
// size made one after another share pages. Bytes are counted by the room held. Not locked: its
// owner holds its own lock and frees what it is handed back after letting go of it.
template <class T>
class KeptStorageOf {
  public:
    KeptStorageOf(size_t most_kept, uint64_t most_bytes) : most_kept_(most_kept), most_bytes_(most_bytes) {}

    // Kept storage of that many values (what it holds is left from its last use), if some serves.
    std::optional<std::vector<T>> take(uint64_t values) {
        auto found = kept_.rend();
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->size() == values) {
                found = it;
                break;
            }
            if (found == kept_.rend() && it->capacity() >= values && it->capacity() - values <= values / 8) {
                found = it;
            }
        }
        if (found == kept_.rend()) {
            return std::nullopt;
        }
        std::vector<T> storage = std::move(*found);
        kept_.erase(std::next(found).base());
        bytes_ -= storage.capacity() * sizeof(T);
        storage.resize(values);  // within the room held: no fresh memory
        return storage;
    }

    // Keeps the storage (unless it alone passes the byte total, or the lower one given); what has
    // to go is moved into freed.
    void keep(std::vector<T> storage, std::deque<std::vector<T>>& freed) { keep(std::move(storage), freed, most_bytes_); }

    void keep(std::vector<T> storage, std::deque<std::vector<T>>& freed, uint64_t most_bytes) {
        most_bytes = std::min(most_bytes, most_bytes_);
        const uint64_t bytes = storage.capacity() * sizeof(T);
        if (bytes > most_bytes) {
            freed.push_back(std::move(storage));
            return;
        }
        while (!kept_.empty() && (kept_.size() >= most_kept_ || bytes_ + bytes > most_bytes)) {
            bytes_ -= kept_.front().capacity() * sizeof(T);
            freed.push_back(std::move(kept_.front()));
            kept_.pop_front();
        }
        kept_.push_back(std::move(storage));
        bytes_ += bytes;
    }

    // The bytes kept, and how many buffers.
    uint64_t bytes() const { return bytes_; }
    size_t count() const { return kept_.size(); }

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

// Offers the storage of a frame no one holds any more.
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

// A frame of width × height × 4 whose samples are made only when first needed, by `fill` (which
// sets every sample of the frame it is given, sized by it), from the opaque 8-bit blue, green,
// red, alpha bytes it was decoded as (rows packed, width × 4 bytes each), which it keeps. Until
// then the frame holds no samples. The samples are those the bytes decode to: red, green and blue
// the sRGB decoding table's values of their bytes, alpha 1; an export reads them from the bytes
// where it needs a few. A frame drawn unchanged needs only those bytes, so an export makes the
// four times larger floats only where a picture is composed with something. Noted plain opaque,
// as such bytes always make.
std::shared_ptr<frame::LinearFrame> share_to_fill(uint64_t width, uint64_t height,
                                                  std::shared_ptr<const std::vector<uint8_t>> bgra,
                                                  std::function<void(frame::LinearFrame&)> fill);

// Makes the samples of a frame share_to_fill made, once, whichever thread asks first (the others
// wait for it); does nothing for any other frame, or one already made. Every reader of a frame's
// samples that may come from an export's pictures calls it first.
void fill_if_pending(const std::shared_ptr<const frame::LinearFrame>& frame);

// The 8-bit bytes a frame of share_to_fill stands for, whether its samples are made yet or not;
// null for any other frame.
std::shared_ptr<const std::vector<uint8_t>> bytes_of_pending(const std::shared_ptr<const frame::LinearFrame>& frame);

// Bytes for a caller that writes every one (a decoded picture, a drawn frame): kept storage that
// serves that size when there is some (holding what the one before left), else zeros.
std::vector<uint8_t> bytes_to_overwrite(size_t bytes);

// Offers bytes no one holds any more.
void recycle_bytes(std::vector<uint8_t> bytes);

}  // namespace raster_core::convert
