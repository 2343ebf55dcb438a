#include "raster-core/convert/frame_recycling.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>

#include "platform/memory/memory.h"

namespace raster_core::convert {

namespace {

// Smaller frames come from the heap cheaply; a few spares cover the frames in flight between
// one being dropped and the next being made. Every spare is resident memory that draws nothing:
// twelve spares and eight made ahead held 0.4 GB of a 1080p export's peak, and half as many
// keep its pace within a few per cent. The bytes kept bound that memory; the count is for frames
// of several sizes in turn (two tracks: the pictures, the corner's reduced copy and its canvas):
// with ten places, frames of one size pushed those of another out and a 10 s export made 120-160
// fresh frames, a third of its system time; sixteen make about 50, at the same peak.
constexpr uint64_t kSmallestKept = uint64_t{1} << 20;
constexpr size_t kMostKept = 16;
constexpr size_t kMadeAhead = 4;
constexpr uint64_t kMostBytesKept = uint64_t{1} << 30;
// An export's pipeline frees about one frame of a size for each it takes, so a handful of spares
// covers it; more of large frames (a 4K frame of floats is 133 MB) only raises the peak.
constexpr uint64_t kMostFloatBytesKept = uint64_t{1} << 29;
// Outside an export, the frames of a draw or two; 8-bit pictures are an export's to keep.
constexpr uint64_t kMostFloatBytesKeptIdle = uint64_t{1} << 28;
constexpr uint64_t kMostBytesKeptIdle = uint64_t{1} << 26;
constexpr uint64_t kMadeAheadBytes = uint64_t{1} << 28;
constexpr size_t kLeastMadeAhead = 2;
constexpr size_t kMostPicturesKept = 16;
// Filling fresh memory is slower than most users of a frame: while caches grow, one thread
// cannot keep up with an export's frames.
constexpr size_t kMakers = 4;

std::chrono::steady_clock::time_point steady_now() {
    return std::chrono::steady_clock::now();
}

std::atomic<KeptClock> g_clock{&steady_now};
std::atomic<uint64_t> g_fresh{0};

// The kept storage, given back after an idle spell by a thread that runs only while something is
// kept; and while recycling is on, threads that make storage of the size last asked for ahead of
// time, so that a frame rarely finds none kept: fresh memory is slow to fill, and the thread
// asking is usually the one every draw thread waits on.
class Spares {
  public:
    void begin(bool make_ahead) {
        std::lock_guard users(users_mutex_);
        if (users_.fetch_add(1) == 0) {
            // Storage kept before is let go, so that an export's memory is its own frames' alone.
            std::deque<std::vector<float>> freed;
            std::deque<std::vector<uint8_t>> freed_bytes;
            std::lock_guard lock(mutex_);
            recycling_ = true;
            given_back_ = false;
            wanted_ = 0;
            kept_.clear(freed);
            kept_bytes_.clear(freed_bytes);
        }
        if (!make_ahead || !makers_.empty()) {
            return;
        }
        try {
            for (size_t n = 0; n < kMakers; ++n) {
                makers_.emplace_back([this] { make_ahead_loop(); });
            }
        } catch (const std::system_error&) {
            // With fewer, or none, a frame that finds nothing kept is made where it is asked for.
        }
    }

    void end() {
        std::lock_guard users(users_mutex_);
        if (users_.fetch_sub(1) != 1) {
            return;
        }
        {
            std::deque<std::vector<float>> freed;
            std::deque<std::vector<uint8_t>> freed_bytes;
            {
                std::lock_guard lock(mutex_);
                recycling_ = false;
                given_back_ = true;
                wanted_ = 0;
                last_take_ = g_clock.load()();
                kept_.clear(freed);
                kept_bytes_.clear(freed_bytes);
            }
            changed_.notify_all();
            for (std::thread& maker : makers_) {
                maker.join();
            }
            makers_.clear();
        }
        // What the export's threads freed besides frames (decoders' and encoders' blocks) stays
        // in their heaps, resident, until given back.
        platform::memory::give_back_freed_memory();
    }

    std::optional<std::vector<float>> take(uint64_t samples) {
        std::optional<std::vector<float>> found;
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            last_take_ = g_clock.load()();
            given_back_ = false;
            found = kept_.take(samples);
            // Spares are made ahead only for a size the frames dropped do not cover: while they
            // do, every spare made would push a dropped one out of the store, both of them fresh
            // memory from the system and back.
            if (recycling_ && (!found || kept_.count_of(samples) == 0)) {
                wanted_ = samples;
            }
            // The makers have nothing to do while nothing is wanted: waking them for every frame
            // taken costs a system call and a switch of threads each.
            wake = wanted_ != 0;
        }
        if (wake) {
            changed_.notify_all();
        }
        return found;
    }

    void offer(std::vector<float> pixels) { offer_to(kept_, std::move(pixels)); }

    std::optional<std::vector<uint8_t>> take_bytes(size_t bytes) {
        std::lock_guard lock(mutex_);
        last_take_ = g_clock.load()();
        given_back_ = false;
        return kept_bytes_.take(bytes);
    }

    void offer_bytes(std::vector<uint8_t> bytes) { offer_to(kept_bytes_, std::move(bytes)); }

    void release_if_idle() {
        std::deque<std::vector<float>> freed;  // freed after the lock is let go
        std::deque<std::vector<uint8_t>> freed_bytes;
        std::lock_guard lock(mutex_);
        if (!recycling_ && g_clock.load()() - last_take_ >= kKeptIdleRelease) {
            kept_.clear(freed);
            kept_bytes_.clear(freed_bytes);
        }
    }

    size_t users() const { return users_.load(); }

    uint64_t bytes() {
        std::lock_guard lock(mutex_);
        return kept_.bytes() + kept_bytes_.bytes();
    }

  private:
    template <class T>
    void offer_to(KeptStorageOf<T>& store, std::vector<T> storage) {
        const uint64_t bytes = storage.capacity() * sizeof(T);
        if (bytes < kSmallestKept || bytes > kMostBytesKept) {
            return;
        }
        std::deque<std::vector<T>> freed;  // freed after the lock is let go
        std::lock_guard lock(mutex_);
        if (given_back_) {
            // An export's last frames, dropped after it ended: nothing drawn since would use them.
            freed.push_back(std::move(storage));
            return;
        }
        const uint64_t most = std::is_same_v<T, float> ? kMostFloatBytesKeptIdle : kMostBytesKeptIdle;
        store.keep(std::move(storage), freed, recycling_ ? kMostBytesKept : most);
        if (!releasing_) {
            try {
                std::thread([this] { release_when_idle(); }).detach();
                releasing_ = true;
            } catch (const std::system_error&) {
                // Tried again at the next offer; until then what is kept stays within its bounds.
            }
        }
    }

    void release_when_idle() {
        std::unique_lock lock(mutex_);
        while (kept_.bytes() + kept_bytes_.bytes() > 0) {
            lock.unlock();
            std::this_thread::sleep_for(kKeptIdleRelease / 8);
            release_if_idle();
            lock.lock();
        }
        releasing_ = false;
    }

    void make_ahead_loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] {
                return !recycling_ ||
                       (wanted_ != 0 && make_ahead_now(kept_.count_of(wanted_), being_made_, kept_.count(),
                                                       kept_.bytes(), wanted_ * sizeof(float)));
            });
            if (!recycling_) {
                return;
            }
            const uint64_t samples = wanted_;
            ++being_made_;
            lock.unlock();
            std::vector<float> made = fresh_zeros(static_cast<size_t>(samples));
            g_fresh.fetch_add(1, std::memory_order_relaxed);
            std::deque<std::vector<float>> freed;
            lock.lock();
            --being_made_;
            // Kept only where it pushes nothing out; a spare of a size no longer asked for still
            // serves the next frame of that size.
            if (recycling_ && kept_.count() < kMostKept &&
                kept_.bytes() + samples * sizeof(float) <= kMostFloatBytesKept) {
                kept_.keep(std::move(made), freed);
            } else {
                freed.push_back(std::move(made));
            }
            // Made up to the few wanted: more are made only once a take finds that size run out.
            if (wanted_ == samples && !make_ahead_now(kept_.count_of(samples), being_made_, kept_.count(),
                                                      kept_.bytes(), samples * sizeof(float))) {
                wanted_ = 0;
            }
            if (!freed.empty()) {
                lock.unlock();
                freed.clear();
                lock.lock();
            }
        }
    }

    std::mutex users_mutex_;  // held while recycling starts or ends
    std::atomic<size_t> users_{0};
    std::vector<std::thread> makers_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool recycling_ = false;
    // Recycling ended and nothing was asked for since: storage offered now is freed at once.
    bool given_back_ = false;
    bool releasing_ = false;
    std::chrono::steady_clock::time_point last_take_{};
    uint64_t wanted_ = 0;
    size_t being_made_ = 0;
    KeptStorage kept_{kMostKept, kMostFloatBytesKept};
    // 8-bit pictures: decoded ones pass one at a time, an export's drawn frames a few dozen at
    // most, most of them in use.
    KeptStorageOf<uint8_t> kept_bytes_{kMostPicturesKept, kMostBytesKept};
};

// Never destroyed: frames may be dropped by threads still running at exit.
Spares& spares() {
    static Spares* const kept = new Spares;
    return *kept;
}

}  // namespace

bool make_ahead_now(size_t kept_of_size, size_t being_made, size_t kept, uint64_t kept_bytes,
                    uint64_t bytes) {
    const uint64_t fit = kMadeAheadBytes / std::max<uint64_t>(bytes, 1);
    const size_t wanted = static_cast<size_t>(std::clamp<uint64_t>(fit, kLeastMadeAhead, kMadeAhead));
    return kept_of_size + being_made < wanted && kept + being_made < kMostKept &&
           kept_bytes + (being_made + 1) * bytes <= kMostFloatBytesKept;
}

FrameRecycling::FrameRecycling(bool make_ahead) { spares().begin(make_ahead); }

FrameRecycling::~FrameRecycling() { spares().end(); }

frame::LinearFrame frame_to_overwrite(uint64_t width, uint64_t height, uint64_t channels) {
    const unsigned __int128 bytes = static_cast<unsigned __int128>(width) * height * channels * sizeof(float);
    if (channels < 1 || channels > 4 || bytes < kSmallestKept || bytes > kMostBytesKept) {
        return frame::LinearFrame::zeroed(width, height, channels);
    }
    const size_t samples = static_cast<size_t>(bytes / sizeof(float));
    frame::LinearFrame frame;
    frame.width = width;
    frame.height = height;
    frame.channels = channels;
    if (auto kept = spares().take(samples)) {
        frame.pixels = std::move(*kept);
    } else {
        frame.pixels = fresh_zeros(samples);
        g_fresh.fetch_add(1, std::memory_order_relaxed);
    }
    return frame;
}

void recycle_pixels(std::vector<float> pixels) { spares().offer(std::move(pixels)); }

uint64_t kept_storage_bytes() { return spares().bytes(); }

size_t recycling_users() { return spares().users(); }

uint64_t fresh_storage_count() { return g_fresh.load(std::memory_order_relaxed); }

void release_idle_storage() { spares().release_if_idle(); }

KeptClock set_kept_clock(KeptClock clock) { return g_clock.exchange(clock ? clock : &steady_now); }

namespace {

// What a frame of share_to_fill is made from, and the once its samples are made.
struct Pending {
    std::once_flag once;
    std::function<void(frame::LinearFrame&)> fill;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

struct RecyclingRelease {
    // Set by a maker before it shares the frame, or by a step that read every pixel while other
    // threads may be asking: the note is atomic, and copying the release copies its value.
    std::atomic<bool> plain_opaque{false};
    std::shared_ptr<Pending> pending;
    RecyclingRelease() = default;
    RecyclingRelease(const RecyclingRelease& other)
        : plain_opaque(other.plain_opaque.load(std::memory_order_relaxed)), pending(other.pending) {}
    void operator()(frame::LinearFrame* f) const {
        recycle_pixels(std::move(f->pixels));
        delete f;
    }
};

}  // namespace

std::shared_ptr<frame::LinearFrame> share_recycled(frame::LinearFrame frame) {
    return std::shared_ptr<frame::LinearFrame>(new frame::LinearFrame(std::move(frame)), RecyclingRelease{});
}

bool known_plain_opaque(const std::shared_ptr<const frame::LinearFrame>& frame) {
    const RecyclingRelease* release = std::get_deleter<RecyclingRelease>(frame);
    return release && release->plain_opaque.load(std::memory_order_relaxed);
}

void note_plain_opaque(const std::shared_ptr<const frame::LinearFrame>& frame, bool known) {
    if (RecyclingRelease* release = std::get_deleter<RecyclingRelease>(frame)) {
        release->plain_opaque.store(known, std::memory_order_relaxed);
    }
}

std::shared_ptr<frame::LinearFrame> share_to_fill(uint64_t width, uint64_t height,
                                                  std::shared_ptr<const std::vector<uint8_t>> bgra,
                                                  std::function<void(frame::LinearFrame&)> fill) {
    frame::LinearFrame empty;
    empty.width = width;
    empty.height = height;
    empty.channels = 4;
    RecyclingRelease release;
    release.plain_opaque.store(true, std::memory_order_relaxed);
    release.pending = std::make_shared<Pending>();
    release.pending->fill = std::move(fill);
    release.pending->bytes = std::move(bgra);
    return std::shared_ptr<frame::LinearFrame>(new frame::LinearFrame(std::move(empty)), std::move(release));
}

void fill_if_pending(const std::shared_ptr<const frame::LinearFrame>& frame) {
    const RecyclingRelease* release = std::get_deleter<RecyclingRelease>(frame);
    if (!release || !release->pending) {
        return;
    }
    Pending& pending = *release->pending;
    std::call_once(pending.once, [&] {
        // The frame was made changeable and is written only here, before anyone reads it.
        auto& samples = const_cast<frame::LinearFrame&>(*frame);
        pending.fill(samples);
        pending.fill = nullptr;
    });
}

std::shared_ptr<const std::vector<uint8_t>> bytes_of_pending(const std::shared_ptr<const frame::LinearFrame>& frame) {
    const RecyclingRelease* release = std::get_deleter<RecyclingRelease>(frame);
    return release && release->pending ? release->pending->bytes : nullptr;
}

std::vector<uint8_t> bytes_to_overwrite(size_t bytes) {
    if (bytes >= kSmallestKept && bytes <= kMostBytesKept) {
        if (auto kept = spares().take_bytes(bytes)) {
            return std::move(*kept);
        }
    }
    return frame::fresh_zero_bytes(bytes);
}

void recycle_bytes(std::vector<uint8_t> bytes) { spares().offer_bytes(std::move(bytes)); }

}  // namespace raster_core::convert
