#include "compositor/kernels/core/frame_buffer.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "common/fatal.h"
#include "raster-core/convert/frame_recycling.h"

namespace compositor::kernels::core {
namespace {

// Smaller buffers come from the heap cheaply. A few kept buffers cover the snapshot and the
// scratch buffers of one application and the applications of draw threads running side by side;
// the bytes kept are bounded so that a burst of very large pictures is not held on to.
constexpr std::size_t kSmallestKept = std::size_t{1} << 20;
constexpr std::size_t kMostKept = 4;
constexpr std::size_t kMostBytesKept = std::size_t{256} << 20;

std::chrono::steady_clock::time_point system_clock_now() {
    return std::chrono::steady_clock::now();
}

std::atomic<KeptClock> g_clock{&system_clock_now};

// Kept storage is given back to the system after an idle spell, by a thread that runs only while
// something is kept.
class Kept {
  public:
    std::vector<float> take(std::size_t samples) {
        std::lock_guard lock(mutex_);
        last_take_ = g_clock.load()();
        return kept_.take(samples).value_or(std::vector<float>{});
    }

    void offer(std::vector<float> pixels) {
        if (pixels.size() * sizeof(float) < kSmallestKept) return;
        std::deque<std::vector<float>> freed;  // freed after the lock is let go
        std::lock_guard lock(mutex_);
        kept_.keep(std::move(pixels), freed);
        if (kept_.bytes() > 0 && !releasing_) {
            releasing_ = true;
            std::thread([this] { release_when_idle(); }).detach();
        }
    }

    void release_if_idle() {
        std::deque<std::vector<float>> freed;
        std::lock_guard lock(mutex_);
        if (g_clock.load()() - last_take_ >= kKeptIdleRelease) kept_.clear(freed);
    }

    std::uint64_t bytes() {
        std::lock_guard lock(mutex_);
        return kept_.bytes();
    }

  private:
    void release_when_idle() {
        std::unique_lock lock(mutex_);
        while (kept_.bytes() > 0) {
            lock.unlock();
            std::this_thread::sleep_for(kKeptIdleRelease / 4);
            release_if_idle();
            lock.lock();
        }
        releasing_ = false;
    }

    std::mutex mutex_;
    raster_core::convert::KeptStorage kept_{kMostKept, kMostBytesKept};
    std::chrono::steady_clock::time_point last_take_{};
    bool releasing_ = false;
};

Kept& kept() {
    // Never destroyed: buffers may be given back by threads still running at exit.
    static Kept* k = new Kept;
    return *k;
}

std::size_t samples_of(std::uint64_t width, std::uint64_t height, std::uint64_t channels) {
    const unsigned __int128 n = static_cast<unsigned __int128>(width) * height * channels;
    if (n > static_cast<unsigned __int128>(SIZE_MAX / sizeof(float))) common::fatal("kernel buffer too large");
    return static_cast<std::size_t>(n);
}

}  // namespace

FrameBuffer::FrameBuffer(std::uint64_t width, std::uint64_t height, std::uint64_t channels)
    : width_(width), height_(height), channels_(channels) {
    const std::size_t samples = samples_of(width, height, channels);
    pixels_ = kept().take(samples);
    if (pixels_.size() != samples) pixels_ = raster_core::convert::fresh_zeros(samples);
}

FrameBuffer::~FrameBuffer() { kept().offer(std::move(pixels_)); }

FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept
    : pixels_(std::move(other.pixels_)), width_(other.width_), height_(other.height_), channels_(other.channels_) {
    other.pixels_.clear();
}

FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept {
    if (this != &other) {
        kept().offer(std::move(pixels_));
        pixels_ = std::move(other.pixels_);
        other.pixels_.clear();
        width_ = other.width_;
        height_ = other.height_;
        channels_ = other.channels_;
    }
    return *this;
}

std::uint64_t kept_buffer_bytes() { return kept().bytes(); }

void release_idle_kept_buffers() { kept().release_if_idle(); }

KeptClock set_kept_clock(KeptClock clock) { return g_clock.exchange(clock ? clock : &system_clock_now); }

void swap_pixels(FrameBuffer& buffer, LinearFrame& picture) {
    if (buffer.pixels_.size() != picture.pixels.size()) common::fatal("swap_pixels of another size");
    buffer.pixels_.swap(picture.pixels);
}

}  // namespace compositor::kernels::core
