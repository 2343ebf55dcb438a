#include "audio/stretch/stretch.h"

#include <rubberband/RubberBandStretcher.h>
#include <soxr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

namespace audio::stretch {
namespace {

using RubberBand::RubberBandStretcher;

uint64_t pinned_length(uint64_t frames, uint32_t from, uint32_t to) {
    return static_cast<uint64_t>(std::llround(static_cast<double>(frames) * to / from));
}

}  // namespace

double pitch_ratio(float semitones) {
    if (semitones == 0.0f) return 1.0;
    const double x = std::pow(2.0, static_cast<double>(semitones) / 12.0);
    constexpr uint64_t kMost = 4096;
    // The continued fraction's convergents p/q, the one before it pp/qq; where the next would pass
    // kMost, the fraction between them with the largest denominator that fits may be nearer.
    uint64_t pp = 0, qq = 1, p = 1, q = 0;
    double rest = x;
    for (int i = 0; i < 64; ++i) {
        const double whole = std::floor(rest);
        const uint64_t a = static_cast<uint64_t>(whole);
        if (a * q + qq > kMost) {
            const uint64_t k = (kMost - qq) / q;
            const double last = static_cast<double>(p) / static_cast<double>(q);
            if (k == 0) return last;
            const double between = static_cast<double>(k * p + pp) / static_cast<double>(k * q + qq);
            return std::fabs(between - x) < std::fabs(last - x) ? between : last;
        }
        const uint64_t next_p = a * p + pp, next_q = a * q + qq;
        pp = p;
        qq = q;
        p = next_p;
        q = next_q;
        if (rest - whole < 1e-12) break;
        rest = 1.0 / (rest - whole);
    }
    return static_cast<double>(p) / static_cast<double>(q);
}

namespace {

// One channel stretched to `frames`, handed to `take` block after block as it comes out (at most
// `frames` in all). False when the library gave nothing or failed, or `cancel` was raised. Rubber
// Band keeps channels apart by default, so a channel stretched alone is what it would be among
// others.
using Take = std::function<void(const float*, size_t)>;
bool stretch_channel(std::span<const float> samples, uint32_t rate, uint64_t frames, float semitones, const Take& take,
                     const std::atomic<bool>& cancel) {
    constexpr size_t kBlock = 2048;
    const size_t input = samples.size();
    uint64_t written = 0;
    try {
        RubberBandStretcher stretcher(rate, 1,
                                      RubberBandStretcher::OptionProcessOffline |
                                          RubberBandStretcher::OptionEngineFiner,
                                      static_cast<double>(frames) / static_cast<double>(input),
                                      pitch_ratio(semitones));
        stretcher.setExpectedInputDuration(input);
        stretcher.setMaxProcessSize(kBlock);
        for (size_t at = 0; at < input && !cancel.load(std::memory_order_relaxed); at += kBlock) {
            const float* part = samples.data() + at;
            const size_t n = std::min(kBlock, input - at);
            stretcher.study(&part, n, at + n == input);
        }
        std::vector<float> scratch(kBlock);
        float* scratch_ptr = scratch.data();
        auto drain = [&] {
            for (int available = stretcher.available(); available > 0; available = stretcher.available()) {
                const size_t got = stretcher.retrieve(&scratch_ptr, std::min<size_t>(available, kBlock));
                const size_t keep = std::min<uint64_t>(got, frames - written);
                if (keep > 0) take(scratch.data(), keep);
                written += keep;
            }
        };
        for (size_t at = 0; at < input && !cancel.load(std::memory_order_relaxed); at += kBlock) {
            const float* part = samples.data() + at;
            const size_t n = std::min(kBlock, input - at);
            stretcher.process(&part, n, at + n == input);
            drain();
        }
        if (cancel.load(std::memory_order_relaxed)) return false;
        drain();
    } catch (const std::exception&) {
        return false;
    }
    return written > 0;
}

}  // namespace

struct GrowingStretch::Channel {
    std::atomic<uint64_t> made{0};
    std::atomic<bool> ok{true};
    float* out = nullptr;
};

GrowingStretch::GrowingStretch(std::shared_ptr<const AudioBuffer> input, uint64_t frames, float semitones)
    : input_(std::move(input)), frames_(frames), semitones_(semitones), channel_count_(input_->channel_count()) {
    const size_t channels = channel_count_;
    std::vector<std::vector<float>> storage(channels, std::vector<float>(frames, 0.0f));
    channels_ = std::make_unique<Channel[]>(channels);
    for (size_t c = 0; c < channels; ++c) channels_[c].out = storage[c].data();
    // Moving the vectors into the buffer keeps their storage where it is.
    sound_ = AudioBuffer::make(std::move(storage), input_->sample_rate()).value();
}

void GrowingStretch::run(size_t c) {
    Channel& channel = channels_[c];
    const std::vector<float>& samples = input_->channels()[c];
    uint64_t written = 0;
    const auto take = [&](const float* data, size_t n) {
        std::copy_n(data, n, channel.out + written);
        written += n;
        channel.made.store(written, std::memory_order_release);
        channel.made.notify_all();
    };
    const bool any = frames_ > 0 && !samples.empty() &&
                     stretch_channel(samples, input_->sample_rate(), frames_, semitones_, take, cancel_);
    // Empty channels give silence.
    channel.ok.store(any || samples.empty() || frames_ == 0, std::memory_order_relaxed);
    channel.made.store(frames_, std::memory_order_release);
    channel.made.notify_all();
}

GrowingStretch::GrowingStretch(size_t channels, uint64_t frames, float semitones)
    : frames_(frames), semitones_(semitones), channel_count_(channels),
      channels_(std::make_unique<Channel[]>(channels)) {}

// The places of a sound's cells and how far each is made. A cell's own frames run from its start
// to `blend` frames before the next one's start (the last one's to the end); the frames before a
// cell's start are its boundary, where the cell before fades into it.
struct GrowingStretch::Grid {
    Grid(Cells shape, uint32_t rate, size_t channels, CellCut cut, uint64_t wanted, uint64_t then)
        : shape(shape), rate(rate), channels(channels), count(std::max<uint64_t>(shape.frames / std::max<uint64_t>(shape.cell, 1), 1)),
          cut(std::move(cut)), wanted(wanted), then(then), made(count * channels), blended(count * channels),
          state(count * channels, 0), before(count * channels), after(count * channels), cutting(count),
          inputs(count), cut_tried(count, 0), users(count, channels), store(count * channels) {
        this->shape.blend = shape.cell == 0 ? 0 : std::min(shape.blend, shape.cell / 2);
    }

    uint64_t begin(uint64_t j) const { return j < count ? j * shape.cell : shape.frames; }
    uint64_t own_end(uint64_t j) const { return j + 1 < count ? begin(j + 1) - shape.blend : shape.frames; }
    // How far the earlier side of a boundary may be eased: a quarter of its first half, so that it
    // never runs backwards.
    uint64_t reach() const { return shape.blend / 8; }
    uint64_t cell_of(uint64_t frame) const {
        return shape.cell == 0 ? 0 : std::min<uint64_t>(frame / shape.cell, count - 1);
    }
    // round(frame x a / b) with a 128-bit intermediate.
    static uint64_t scaled(uint64_t frame, uint64_t a, uint64_t b) {
        if (b == 0) return 0;
        return static_cast<uint64_t>((static_cast<unsigned __int128>(frame) * a * 2 + b) / (static_cast<unsigned __int128>(b) * 2));
    }
    // The input a cell is made from, and the output frame its first frame lands on.
    struct Span {
        uint64_t first = 0, end = 0, base = 0, frames = 0;
    };
    Span span(uint64_t j) const {
        const uint64_t in = shape.input_frames, out = shape.frames;
        const uint64_t from = j == 0 ? 0 : begin(j) - shape.blend;
        Span s;
        const uint64_t lo = out == 0 ? 0 : static_cast<uint64_t>(static_cast<unsigned __int128>(from) * in / out);
        s.first = j == 0 ? 0 : lo - std::min(lo, shape.context);
        const uint64_t hi = out == 0 ? 0 : static_cast<uint64_t>((static_cast<unsigned __int128>(begin(j + 1)) * in + out - 1) / out);
        s.end = j + 1 == count ? in : std::min(in, hi + shape.context);
        s.base = scaled(s.first, out, in);
        s.frames = (j + 1 == count ? out : scaled(s.end, out, in)) - s.base;
        return s;
    }

    Cells shape;
    uint32_t rate;
    size_t channels;
    uint64_t count;
    CellCut cut;
    std::atomic<uint64_t> wanted;
    // UINT64_MAX for none.
    std::atomic<uint64_t> then;
    // Raised (release) and woken at every frame made final, for those who wait.
    std::atomic<uint64_t> progress{0};
    std::atomic<bool> failed{false};
    // For each cell and channel: its own frames made, and its boundary blended.
    std::vector<std::atomic<uint64_t>> made;
    std::vector<std::atomic<bool>> blended;
    // Held to take a cell to make and to blend a boundary.
    std::mutex lock;
    // 0 to be made, 1 being made, 2 made.
    std::vector<uint8_t> state;
    // A boundary's frames as the cell before and the cell after make them, kept until both have.
    std::vector<std::optional<std::vector<float>>> before, after;
    // Each cell's input, cut once for all its channels and let go when the last one is made.
    std::vector<std::mutex> cutting;
    std::vector<std::shared_ptr<const AudioBuffer>> inputs;
    std::vector<uint8_t> cut_tried;
    std::vector<size_t> users;
    // Each cell's frames, from its start to the next one's, one array a channel, made when the
    // cell or the boundary after it is first written: no storage for the whole sound is cleared
    // before anything plays. A reader reaches an array only through frames made final after it.
    std::vector<std::unique_ptr<float[]>> store;

    // Cell j's array of channel c (held: lock).
    float* storage(uint64_t j, size_t c) {
        std::unique_ptr<float[]>& at = store[j * channels + c];
        if (!at) at = std::make_unique<float[]>(begin(j + 1) - begin(j));
        return at.get();
    }

    void advance() {
        progress.fetch_add(1, std::memory_order_release);
        progress.notify_all();
    }
};

std::shared_ptr<GrowingStretch> GrowingStretch::in_cells(size_t channels, uint32_t rate, Cells cells, float semitones,
                                                         CellCut cut, uint64_t wanted,
                                                         std::optional<uint64_t> then) {
    std::shared_ptr<GrowingStretch> growing(new GrowingStretch(channels, cells.frames, semitones));
    growing->grid_ =
        std::make_unique<Grid>(cells, rate, channels, std::move(cut), wanted, then.value_or(UINT64_MAX));
    growing->sound_ = AudioBuffer::make({}, rate).value();
    for (size_t w = 0; w < channels; ++w) {
        try {
            growing->workers_.emplace_back([raw = growing.get()] { raw->run_cells(); });
        } catch (const std::system_error&) {
            if (w == 0) growing->run_cells();  // no thread to be had: every cell is made here, now
            break;
        }
    }
    return growing;
}

void GrowingStretch::want(uint64_t frame, std::optional<uint64_t> then) const {
    if (!grid_) return;
    std::lock_guard held(grid_->lock);
    grid_->wanted.store(frame, std::memory_order_relaxed);
    grid_->then.store(then.value_or(UINT64_MAX), std::memory_order_relaxed);
}

namespace {

// Two stretches of the same sound made apart differ in the fine timing of their waves (for a
// steady tone, a shift of its phase): faded into each other as they are, a tone half a period out
// cancels where they cross. So the earlier one is first eased over the first half of the boundary
// by the lag that best matches it to the later one (at most `reach` frames, the same for every
// channel), then faded into it over the second half.
void blend_sides(std::span<const std::vector<float>* const> before, std::span<const std::vector<float>* const> after,
                 std::span<float* const> out, uint64_t blend, uint64_t reach) {
    const uint64_t half = blend / 2;
    int64_t lag = 0;
    double best = -1.0;
    for (int64_t d = -static_cast<int64_t>(reach); d <= static_cast<int64_t>(reach); ++d) {
        double dot = 0.0, energy = 0.0;
        for (size_t c = 0; c < before.size(); ++c)
            for (uint64_t t = half; t < blend; ++t) {
                const double x = (*before[c])[static_cast<size_t>(static_cast<int64_t>(t) + d)];
                dot += x * (*after[c])[t];
                energy += x * x;
            }
        const double score = energy > 0.0 ? dot / std::sqrt(energy) : 0.0;
        if (score > best + 1e-12) {
            best = score;
            lag = d;
        }
    }
    for (size_t c = 0; c < before.size(); ++c)
        for (uint64_t t = 0; t < blend; ++t) {
            const double u = std::min(1.0, static_cast<double>(t) / static_cast<double>(std::max<uint64_t>(half, 1)));
            const double place = static_cast<double>(t) + static_cast<double>(lag) * u * u * (3.0 - 2.0 * u);
            const auto i = static_cast<size_t>(std::floor(place));
            const double f = place - static_cast<double>(i);
            const std::vector<float>& side = *before[c];
            const double eased = side[i] * (1.0 - f) + (i + 1 < side.size() ? side[i + 1] : 0.0f) * f;
            double in = 0.0;
            if (t >= half) {
                const double x = std::sin((static_cast<double>(t - half) + 0.5) / static_cast<double>(blend - half) *
                                          std::numbers::pi / 2);
                in = x * x;
            }
            out[c][t] = static_cast<float>(eased * (1.0 - in) + (*after[c])[t] * in);
        }
}

}  // namespace

void GrowingStretch::blend_boundary(Grid& grid, uint64_t b, uint64_t reach) {
    const size_t n = grid.channels;
    const uint64_t blend = grid.shape.blend;
    std::vector<const std::vector<float>*> before, after;
    std::vector<float*> out;
    for (size_t c = 0; c < n; ++c) {
        before.push_back(&*grid.before[b * n + c]);
        after.push_back(&*grid.after[b * n + c]);
        out.push_back(grid.storage(b - 1, c) + (grid.begin(b) - blend - grid.begin(b - 1)));
    }
    blend_sides(before, after, out, blend, reach);
    for (size_t c = 0; c < n; ++c) {
        grid.before[b * n + c].reset();
        grid.after[b * n + c].reset();
        grid.blended[b * n + c].store(true, std::memory_order_release);
    }
}

void GrowingStretch::run_cells() {
    Grid& grid = *grid_;
    const size_t channels = channel_count_;
    const uint64_t blend = grid.shape.blend;
    const uint64_t reach = grid.reach();
    // A side of boundary b of channel c is in; with all of them, the boundary is blended.
    const auto offer = [&](uint64_t b, size_t c, std::vector<float> side, bool from_before) {
        std::lock_guard held(grid.lock);
        (from_before ? grid.before : grid.after)[b * channels + c] = std::move(side);
        for (size_t k = 0; k < channels; ++k)
            if (!grid.before[b * channels + k] || !grid.after[b * channels + k]) return;
        blend_boundary(grid, b, reach);
        grid.advance();
    };
    while (!cancel_.load(std::memory_order_relaxed)) {
        uint64_t j = 0;
        size_t c = 0;
        bool found = false;
        {
            std::lock_guard held(grid.lock);
            const uint64_t w = grid.cell_of(grid.wanted.load(std::memory_order_relaxed));
            const uint64_t then = grid.then.load(std::memory_order_relaxed);
            // The wanted cell, the one wanted next, then the ones after and before the first in turn.
            for (uint64_t d = 0; d < 2 * grid.count + 2 && !found; ++d) {
                const uint64_t step = d / 2;
                if (d == 1) {
                    if (then == UINT64_MAX) continue;
                    j = grid.cell_of(then);
                } else if (d % 2 == 0 ? w + step >= grid.count : step > w) {
                    continue;
                } else {
                    j = d % 2 == 0 ? w + step : w - step;
                }
                for (c = 0; c < channels; ++c)
                    if (grid.state[j * channels + c] == 0) {
                        grid.state[j * channels + c] = 1;
                        found = true;
                        break;
                    }
            }
        }
        if (!found) return;
        const Grid::Span span = grid.span(j);
        std::shared_ptr<const AudioBuffer> input;
        {
            std::lock_guard held(grid.cutting[j]);
            if (grid.cut_tried[j] == 0) {
                grid.cut_tried[j] = 1;
                auto cut = grid.cut(span.first, span.end);
                if (cut && cut->channel_count() == channels && cut->sample_rate() == grid.rate)
                    grid.inputs[j] = std::make_shared<const AudioBuffer>(std::move(*cut));
            }
            input = grid.inputs[j];
        }
        const uint64_t start = grid.begin(j), own_end = grid.own_end(j), next = grid.begin(j + 1);
        const uint64_t lead_from = j == 0 ? 0 : start - blend;
        std::vector<float> lead(j == 0 ? 0 : blend, 0.0f), tail(j + 1 < grid.count ? blend + reach : 0, 0.0f);
        bool lead_sent = j == 0, tail_sent = j + 1 == grid.count;
        std::atomic<uint64_t>& made = grid.made[j * channels + c];
        float* out = nullptr;
        {
            std::lock_guard held(grid.lock);
            out = grid.storage(j, c);
        }
        uint64_t at = span.base;
        // Output frame `at` on: the boundary before the cell, its own frames and the boundary after.
        const auto take = [&](const float* data, size_t n) {
            const uint64_t end = at + n;
            // Output frames lo .. hi - 1 into storage whose first frame is output frame `first`.
            const auto copy = [&](uint64_t lo, uint64_t hi, float* into, uint64_t first) {
                lo = std::max(lo, at);
                hi = std::min(hi, end);
                if (lo < hi) std::copy_n(data + (lo - at), hi - lo, into + (lo - first));
            };
            if (!lead_sent) copy(lead_from, start, lead.data(), lead_from);
            copy(start, own_end, out, start);
            if (!tail_sent) copy(own_end, next + reach, tail.data(), own_end);
            at = end;
            if (at > start) {
                made.store(std::min(at, own_end) - start, std::memory_order_release);
                grid.advance();
            }
            if (!lead_sent && at >= start) {
                lead_sent = true;
                offer(j, c, std::move(lead), false);
            }
            if (!tail_sent && at >= next + reach) {
                tail_sent = true;
                offer(j + 1, c, std::move(tail), true);
            }
        };
        bool ok = input != nullptr && span.frames > 0;
        if (ok) {
            const auto& samples = input->channels()[c];
            if (grid.shape.moved) {
                ok = stretch_channel(samples, grid.rate, span.frames, semitones_, take, cancel_);
            } else {
                take(samples.data(), std::min<uint64_t>(samples.size(), span.frames));
            }
        }
        if (!ok && !cancel_.load(std::memory_order_relaxed)) grid.failed.store(true, std::memory_order_relaxed);
        // What did not come out stays silent, final all the same.
        made.store(own_end - start, std::memory_order_release);
        grid.advance();
        if (!lead_sent) offer(j, c, std::move(lead), false);
        if (!tail_sent) offer(j + 1, c, std::move(tail), true);
        {
            std::lock_guard held(grid.cutting[j]);
            if (--grid.users[j] == 0) grid.inputs[j].reset();
        }
        std::lock_guard held(grid.lock);
        grid.state[j * channels + c] = 2;
    }
}

std::shared_ptr<GrowingStretch> GrowingStretch::make(std::shared_ptr<const AudioBuffer> sound, uint64_t frames,
                                                     float semitones, bool here) {
    std::shared_ptr<GrowingStretch> growing(new GrowingStretch(std::move(sound), frames, semitones));
    const size_t channels = growing->input_->channel_count();
    for (size_t c = here ? 1 : 0; c < channels; ++c) {
        try {
            growing->workers_.emplace_back([raw = growing.get(), c] { raw->run(c); });
        } catch (const std::system_error&) {
            growing->run(c);  // no thread to be had: the channel is made here, now
        }
    }
    if (here && channels > 0) growing->run(0);
    return growing;
}

std::shared_ptr<GrowingStretch> GrowingStretch::start(std::shared_ptr<const AudioBuffer> sound, uint64_t frames,
                                                      float semitones) {
    return make(std::move(sound), frames, semitones, false);
}

GrowingStretch::~GrowingStretch() {
    cancel_.store(true, std::memory_order_relaxed);
    for (auto& worker : workers_) worker.join();
}

uint64_t GrowingStretch::made() const {
    if (grid_) return final_until(0, frames_);
    uint64_t least = frames_;
    for (size_t c = 0; c < channel_count_; ++c)
        least = std::min(least, channels_[c].made.load(std::memory_order_acquire));
    return least;
}

uint64_t GrowingStretch::final_until(uint64_t from, uint64_t to) const {
    to = std::min(to, frames_);
    if (from >= to) return from;
    if (!grid_) return std::max(from, std::min(made(), to));
    const Grid& grid = *grid_;
    const size_t channels = channel_count_;
    for (uint64_t at = from; at < to;) {
        const uint64_t j = grid.cell_of(at);
        const uint64_t own_end = grid.own_end(j);
        if (at < own_end) {
            uint64_t made = own_end - grid.begin(j);
            for (size_t c = 0; c < channels; ++c)
                made = std::min(made, grid.made[j * channels + c].load(std::memory_order_acquire));
            const uint64_t end = grid.begin(j) + made;
            if (end < own_end) return std::min(std::max(end, at), to);
            at = own_end;
            continue;
        }
        for (size_t c = 0; c < channels; ++c)
            if (!grid.blended[(j + 1) * channels + c].load(std::memory_order_acquire)) return at;
        at = grid.begin(j + 1);
    }
    return to;
}

GrowingStretch::Piece GrowingStretch::piece(uint64_t frame) const {
    Piece piece;
    const size_t shown = std::min<size_t>(channel_count_, 2);
    if (!grid_) {
        piece.end = frames_;
        for (size_t c = 0; c < shown; ++c) piece.channels[c] = sound_.channels()[c].data();
    } else {
        const Grid& grid = *grid_;
        const uint64_t j = grid.cell_of(frame);
        piece.begin = grid.begin(j);
        piece.end = grid.begin(j + 1);
        for (size_t c = 0; c < shown; ++c) piece.channels[c] = grid.store[j * channel_count_ + c].get();
    }
    if (shown == 1) piece.channels[1] = piece.channels[0];
    return piece;
}

bool GrowingStretch::wait_for(uint64_t frames) const { return wait_for(0, frames); }

bool GrowingStretch::wait_for(uint64_t from, uint64_t to) const {
    to = std::min(to, frames_);
    if (grid_) {
        for (uint64_t seen = grid_->progress.load(std::memory_order_acquire); final_until(from, to) < to;
             seen = grid_->progress.load(std::memory_order_acquire))
            grid_->progress.wait(seen, std::memory_order_acquire);
        return !failed();
    }
    for (size_t c = 0; c < channel_count_; ++c) {
        const auto& made = channels_[c].made;
        for (uint64_t seen = made.load(std::memory_order_acquire); seen < to;
             seen = made.load(std::memory_order_acquire))
            made.wait(seen, std::memory_order_acquire);
    }
    return !failed();
}

bool GrowingStretch::failed() const {
    if (grid_) return grid_->failed.load(std::memory_order_relaxed);
    for (size_t c = 0; c < channel_count_; ++c)
        if (channels_[c].made.load(std::memory_order_acquire) == frames_ &&
            !channels_[c].ok.load(std::memory_order_acquire))
            return true;
    return false;
}

void GrowingStretch::count_starved(uint64_t frames) const { starved_.fetch_add(frames, std::memory_order_relaxed); }

uint64_t GrowingStretch::starved() const { return starved_.load(std::memory_order_relaxed); }

std::expected<AudioBuffer, AudioError> time_stretch(const AudioBuffer& sound, uint64_t frames, float semitones) {
    const size_t channels = sound.channel_count();
    if (channels == 0) return AudioBuffer::make({}, sound.sample_rate());
    if (sound.frames() == 0 || frames == 0) {
        return AudioBuffer::make(std::vector<std::vector<float>>(channels, std::vector<float>(frames, 0.0f)),
                                 sound.sample_rate());
    }
    // The channels are stretched side by side: a clip's sound is ready in the time of one channel.
    // The caller's sound outlives the stretch, so it is lent, not copied.
    auto growing = GrowingStretch::make(std::shared_ptr<const AudioBuffer>(std::shared_ptr<void>(), &sound), frames,
                                        semitones, true);
    for (auto& worker : growing->workers_) worker.join();
    growing->workers_.clear();
    if (growing->failed()) return std::unexpected(AudioError::invalid("audio too short to stretch"));
    return std::move(growing->sound_);
}

uint64_t resampled_frames(uint64_t frames, uint32_t from, uint32_t to) {
    return from == 0 ? 0 : pinned_length(frames, from, to);
}

std::expected<std::vector<float>, AudioError> resample_channel(std::span<const float> samples, uint32_t from,
                                                               uint32_t to) {
    if (to == 0 || from == 0) return std::unexpected(AudioError::invalid("sample rate 0"));
    const uint64_t length = pinned_length(samples.size(), from, to);
    std::vector<float> out(length, 0.0f);
    if (from == to) {
        std::copy(samples.begin(), samples.end(), out.begin());
        return out;
    }
    if (samples.empty() || length == 0) return out;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    size_t done = 0;
    soxr_error_t error = soxr_oneshot(from, to, 1, samples.data(), samples.size(), nullptr, out.data(),
                                      out.size(), &done, &io, &quality, nullptr);
    if (error != nullptr) return std::unexpected(AudioError::invalid(error));
    return out;
}

std::expected<AudioBuffer, AudioError> resample(const AudioBuffer& sound, uint32_t rate) {
    if (rate == 0) return std::unexpected(AudioError::invalid("sample rate 0"));
    std::vector<std::vector<float>> channels;
    channels.reserve(sound.channel_count());
    for (const auto& channel : sound.channels()) {
        auto converted = resample_channel(channel, sound.sample_rate(), rate);
        if (!converted) return std::unexpected(converted.error());
        channels.push_back(std::move(*converted));
    }
    return AudioBuffer::make(std::move(channels), rate);
}

// ---- real-time pitch shift ----------------------------------------------------------------------

struct PitchShifter::Engine {
    RubberBandStretcher stretcher;
    // A fixed transposition takes the library's best method: a click comes out within 2 ms of
    // where the reported delay puts it at -24 semitones, where the method made for changing pitch
    // scatters clicks over 14 ms (and delays them three times as long). That one is kept for a
    // transposition that moves, since only it changes pitch without a break through 1.0.
    Engine(size_t channels, uint32_t rate, double semitones, bool moving)
        : stretcher(rate, channels,
                    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
                        (moving ? RubberBandStretcher::OptionPitchHighConsistency
                                : RubberBandStretcher::OptionPitchHighQuality),
                    1.0, std::pow(2.0, semitones / 12.0)) {
        stretcher.setMaxProcessSize(kChunk);
    }
};

namespace {
constexpr size_t kFifoSlack = 8 * PitchShifter::kChunk;

// The low-pass both sides of a rate raised k times share: a Kaiser-windowed sinc cutting at 0.9 of
// the low rate's Nyquist, odd and symmetric, so it delays by exactly half its length less one.
std::vector<float> lift_filter(size_t k) {
    const size_t n = 24 * k + 1;
    const double cut = 0.9 * 0.5 / static_cast<double>(k);  // cycles per raised-rate sample
    const double beta = 8.0, middle = static_cast<double>(n - 1) / 2.0;
    std::vector<double> taps(n);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) - middle;
        const double sinc = x == 0.0 ? 1.0 : std::sin(2.0 * std::numbers::pi * cut * x) / (2.0 * std::numbers::pi * cut * x);
        const double r = x / middle;
        const double window = std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / std::cyl_bessel_i(0.0, beta);
        taps[i] = sinc * window;
        sum += taps[i];
    }
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(taps[i] / sum);
    return out;
}
}  // namespace

// Raising puts k - 1 zeros after each sample and low-passes (gain k); lowering low-passes and keeps
// one sample in k. Which one is kept takes up what the whole delay has over whole low-rate frames.
struct PitchShifter::Lifted {
    size_t k = 1;
    std::vector<float> taps;
    std::unique_ptr<PitchShifter> inner;
    size_t phase = 0;
    // Per channel: the raised input and the transposed output, each after the filter's length less
    // one of the samples before it.
    std::vector<std::vector<float>> raised, transposed;
    // Per channel: the raised chunk the inner shifter transposes in place.
    std::vector<std::vector<float>> chunk;

    void clear() {
        for (auto* rows : {&raised, &transposed})
            for (auto& row : *rows) std::fill(row.begin(), row.end(), 0.0f);
    }
};

// The thread ahead and the block it transposes. While it works the caller touches nothing of the
// shifter's; `late` holds kChunk transposed frames per channel between calls, a call taking its
// frames from where the block it hands over will put its own.
struct PitchShifter::Ahead {
    enum State : int { kIdle, kBusy, kStop };
    std::atomic<int> state{kIdle};
    std::vector<std::vector<float>> block;
    std::vector<std::vector<float>> late;
    size_t read = 0;
    size_t block_at = 0;
    size_t block_frames = 0;
    // A transposition set since the last block, which the caller alone touches, and the one the
    // block carries to the thread.
    double next_semitones = 0.0;
    bool retune = false;
    double block_semitones = 0.0;
    bool block_retune = false;
    std::thread worker;

    Ahead(PitchShifter& shifter, size_t channels)
        : block(channels, std::vector<float>(kChunk, 0.0f)), late(channels, std::vector<float>(kChunk, 0.0f)) {
        worker = std::thread([this, &shifter] {
            for (;;) {
                state.wait(kIdle, std::memory_order_acquire);
                if (state.load(std::memory_order_acquire) == kStop) return;
                if (block_retune) shifter.retune(block_semitones);
                shifter.process_now(block, 0, block_frames);
                for (size_t c = 0; c < block.size(); ++c)
                    for (size_t i = 0; i < block_frames; ++i) late[c][(block_at + i) % kChunk] = block[c][i];
                state.store(kIdle, std::memory_order_release);
                state.notify_all();
            }
        });
    }
    ~Ahead() {
        settle();
        state.store(kStop, std::memory_order_release);
        state.notify_all();
        worker.join();
    }
    // Waits for the block in hand.
    void settle() {
        while (state.load(std::memory_order_acquire) == kBusy) state.wait(kBusy, std::memory_order_acquire);
    }
    void clear() {
        for (auto& ring : late) std::fill(ring.begin(), ring.end(), 0.0f);
        read = 0;
    }
};

PitchShifter::PitchShifter(size_t channels, uint32_t rate, double semitones, bool moving, bool ahead)
    : channels_(channels),
      in_(channels, std::vector<float>(kChunk)),
      out_(channels, std::vector<float>(kChunk)),
      in_ptrs_(channels),
      out_ptrs_(channels) {
    if (rate == 0 || channels == 0) return;
    if (rate < kLowestRate) {
        auto lifted = std::make_unique<Lifted>();
        lifted->k = (kLowestRate + rate - 1) / rate;
        lifted->taps = lift_filter(lifted->k);
        lifted->inner =
            std::make_unique<PitchShifter>(channels, rate * static_cast<uint32_t>(lifted->k), semitones, moving, false);
        const size_t tail = lifted->taps.size() - 1;
        lifted->raised.assign(channels, std::vector<float>(tail + kChunk * lifted->k, 0.0f));
        lifted->transposed.assign(channels, std::vector<float>(tail + kChunk * lifted->k, 0.0f));
        lifted->chunk.assign(channels, std::vector<float>(kChunk * lifted->k, 0.0f));
        // Each filter delays by half its length less one, the shifter by its own latency.
        const size_t delay = tail + lifted->inner->latency();
        lifted->phase = delay % lifted->k;
        latency_ = delay / lifted->k;
        lifted_ = std::move(lifted);
    } else {
        engine_ = std::make_unique<Engine>(channels, rate, semitones, moving);
        for (size_t c = 0; c < channels; ++c) {
            in_ptrs_[c] = in_[c].data();
            out_ptrs_[c] = out_[c].data();
        }
        const Timing timing = measure(rate, semitones, moving);
        queued_ = timing.queued;
        latency_ = timing.latency;
        fifo_.assign(channels, std::vector<float>(queued_ + kFifoSlack, 0.0f));
        start();
    }
    if (ahead) {
        ahead_ = std::make_unique<Ahead>(*this, channels);
        latency_ += kChunk;
    }
}

// After its start pad and with its start delay trimmed, the stretcher's output roughly lines up
// with its input, but arrives in bursts that trail the input, and a transposed transient comes out
// up to a few milliseconds before or after where it went in, by where the analysis hop falls.
// Both are measured on clicks in silence at eight positions across the hop: a fixed queue that
// covers the largest trail never runs dry, and with the clicks' mean offset it gives the delay
// that is reported. The figures depend only on the rate, the channel count, the transposition and
// the method, so they are kept for the next shifter of the same kind.
PitchShifter::Timing PitchShifter::measure(uint32_t rate, double semitones, bool moving) {
    using Kind = std::tuple<uint32_t, size_t, uint64_t, bool>;
    static std::mutex mutex;
    static std::map<Kind, Timing> known;
    const Kind kind{rate, channels_, std::bit_cast<uint64_t>(semitones), moving};
    {
        std::lock_guard lock(mutex);
        if (auto found = known.find(kind); found != known.end()) return found->second;
    }
    constexpr size_t kClicks = 8;
    // Spaced so that the clicks fall at eight evenly spread places of every power-of-two hop up
    // to a chunk: clicks at one place of a hop would measure that place's offset, not the mean.
    constexpr size_t kApart = 12 * kChunk + 145;
    constexpr size_t kFirst = 8 * kChunk;  // past half the spacing, so every window starts inside
    constexpr size_t kMeasured = (kFirst + kClicks * kApart) / kChunk + 8;
    fifo_.assign(channels_, std::vector<float>(kMeasured * kChunk + kFifoSlack, 0.0f));
    queued_ = 0;
    start();
    int64_t fed = 0, worst = 0;
    for (size_t i = 0; i < kMeasured; ++i) {
        for (auto& channel : in_) std::fill(channel.begin(), channel.end(), 0.0f);
        for (size_t k = 0; k < kClicks; ++k)
            if ((kFirst + k * kApart) / kChunk == i)
                for (auto& channel : in_) channel[(kFirst + k * kApart) % kChunk] = 1.0f;
        fed += kChunk;
        feed(kChunk);
        worst = std::max(worst, fed - static_cast<int64_t>(fifo_count_));
    }
    double offset = 0.0;
    for (size_t k = 0; k < kClicks; ++k) {
        // Where a click comes out: the centre of its energy, which a smeared transient still has.
        const size_t at = kFirst + k * kApart;
        double energy = 0.0, moment = 0.0;
        for (size_t i = at - kApart / 2; i < std::min(at + kApart / 2, fifo_count_); ++i) {
            const double e = static_cast<double>(fifo_[0][i]) * fifo_[0][i];
            energy += e;
            moment += e * static_cast<double>(i);
        }
        offset += (energy > 0.0 ? moment / energy - static_cast<double>(at) : 0.0) / kClicks;
    }
    const int64_t shift = std::llround(offset);
    const int64_t queued = std::max<int64_t>(worst + static_cast<int64_t>(kChunk), -shift);
    const Timing timing{static_cast<size_t>(queued), static_cast<size_t>(queued + shift)};
    std::lock_guard lock(mutex);
    known.emplace(kind, timing);
    return timing;
}

// The thread ahead uses the rest, so it ends before they go.
PitchShifter::~PitchShifter() { ahead_.reset(); }

void PitchShifter::start() {
    auto& rb = engine_->stretcher;
    rb.reset();
    for (auto& channel : in_) std::fill(channel.begin(), channel.end(), 0.0f);
    for (size_t pad = rb.getPreferredStartPad(); pad > 0;) {
        const size_t n = std::min(pad, kChunk);
        rb.process(in_ptrs_.data(), n, false);
        pad -= n;
    }
    discard_ = rb.getStartDelay();
    for (auto& ring : fifo_) std::fill(ring.begin(), ring.end(), 0.0f);
    fifo_read_ = 0;
    fifo_count_ = queued_;
}

size_t PitchShifter::feed(size_t n) {
    auto& rb = engine_->stretcher;
    rb.process(in_ptrs_.data(), n, false);
    size_t kept_total = 0;
    for (int available = rb.available(); available > 0; available = rb.available()) {
        size_t got = rb.retrieve(out_ptrs_.data(), std::min<size_t>(available, kChunk));
        size_t from = 0;
        if (discard_ > 0) {
            from = std::min(discard_, got);
            discard_ -= from;
        }
        if (fifo_.empty()) {
            kept_total += got - from;
            continue;
        }
        const size_t capacity = fifo_[0].size();
        const size_t keep = std::min(got - from, capacity - fifo_count_);
        for (size_t c = 0; c < channels_; ++c) {
            size_t w = (fifo_read_ + fifo_count_) % capacity;
            for (size_t i = 0; i < keep; ++i, w = w + 1 == capacity ? 0 : w + 1) fifo_[c][w] = out_[c][from + i];
        }
        fifo_count_ += keep;
        kept_total += keep;
    }
    return kept_total;
}

void PitchShifter::set_semitones(double semitones) {
    // Ahead, the transposition goes with the next block, so that an automated one does not wait.
    if (ahead_) {
        ahead_->next_semitones = semitones;
        ahead_->retune = true;
        return;
    }
    retune(semitones);
}

void PitchShifter::retune(double semitones) {
    if (engine_) engine_->stretcher.setPitchScale(std::pow(2.0, semitones / 12.0));
    if (lifted_) lifted_->inner->set_semitones(semitones);
}

void PitchShifter::reset() {
    if (ahead_) {
        ahead_->settle();
        ahead_->clear();
        if (std::exchange(ahead_->retune, false)) retune(ahead_->next_semitones);
    }
    if (engine_) start();
    if (lifted_) {
        lifted_->inner->reset();
        lifted_->clear();
    }
}

void PitchShifter::process(std::span<std::vector<float>> channels, size_t start, size_t end) {
    if (!ahead_) return process_now(channels, start, end);
    if (channels.size() < channels_) return;
    Ahead& a = *ahead_;
    for (size_t at = start; at < end; at += kChunk) {
        const size_t n = std::min(kChunk, end - at);
        a.settle();
        for (size_t c = 0; c < channels_; ++c) {
            float* x = channels[c].data() + at;
            std::copy_n(x, n, a.block[c].begin());
            const float* ring = a.late[c].data();
            const size_t first = std::min(n, kChunk - a.read);
            std::copy_n(ring + a.read, first, x);
            std::copy_n(ring, n - first, x + first);
        }
        a.block_at = a.read;
        a.block_frames = n;
        a.block_retune = std::exchange(a.retune, false);
        a.block_semitones = a.next_semitones;
        a.read = (a.read + n) % kChunk;
        a.state.store(Ahead::kBusy, std::memory_order_release);
        a.state.notify_all();
    }
}

void PitchShifter::process_now(std::span<std::vector<float>> channels, size_t start, size_t end) {
    if (lifted_ && channels.size() >= channels_) return process_lifted(channels, start, end);
    if (!engine_ || channels.size() < channels_) return;
    const size_t capacity = fifo_[0].size();
    for (size_t at = start; at < end; at += kChunk) {
        const size_t n = std::min(kChunk, end - at);
        for (size_t c = 0; c < channels_; ++c) std::copy_n(channels[c].begin() + at, n, in_[c].begin());
        feed(n);
        const size_t take = std::min(n, fifo_count_);
        for (size_t c = 0; c < channels_; ++c) {
            float* dst = channels[c].data() + at;
            size_t r = fifo_read_;
            // When the stretcher trails further than measured, the gap is silence.
            for (size_t i = 0; i < n - take; ++i) dst[i] = 0.0f;
            for (size_t i = n - take; i < n; ++i, r = r + 1 == capacity ? 0 : r + 1) dst[i] = fifo_[c][r];
        }
        fifo_read_ = (fifo_read_ + take) % capacity;
        fifo_count_ -= take;
    }
}

void PitchShifter::process_lifted(std::span<std::vector<float>> channels, size_t start, size_t end) {
    Lifted& l = *lifted_;
    const size_t k = l.k, taps = l.taps.size(), tail = taps - 1;
    const float* h = l.taps.data();
    for (size_t at = start; at < end; at += kChunk) {
        const size_t n = std::min(kChunk, end - at), m = n * k;
        for (size_t c = 0; c < channels_; ++c) {
            float* up = l.raised[c].data();
            std::fill(up + tail, up + tail + m, 0.0f);
            for (size_t i = 0; i < n; ++i) up[tail + i * k] = static_cast<float>(k) * channels[c][at + i];
            float* out = l.chunk[c].data();
            for (size_t j = 0; j < m; ++j) {
                float sum = 0.0f;
                for (size_t t = 0; t < taps; ++t) sum += h[t] * up[j + tail - t];
                out[j] = sum;
            }
            std::copy(up + m, up + m + tail, up);
        }
        l.inner->process(l.chunk, 0, m);
        for (size_t c = 0; c < channels_; ++c) {
            float* down = l.transposed[c].data();
            std::copy_n(l.chunk[c].data(), m, down + tail);
            for (size_t i = 0; i < n; ++i) {
                const size_t j = i * k + l.phase;
                float sum = 0.0f;
                for (size_t t = 0; t < taps; ++t) sum += h[t] * down[j + tail - t];
                channels[c][at + i] = sum;
            }
            std::copy(down + m, down + m + tail, down);
        }
    }
}

}  // namespace audio::stretch
