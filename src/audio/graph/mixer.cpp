/*
 * Renders one block of an audio graph by adding it to the caller's output buffers. Each track is
 * first rendered on its own: clips are read, the effect chain runs and a delay line is applied,
 * with tracks marked heavy spread over helper threads when these are free. The calling thread then
 * does everything that shares scratch buffers: ducking, faders, sends, meters, buses in bus_order
 * and the master. A fader's output stays in stereo_scratch[1] just until the next fader runs, so
 * it has to be measured and passed on before that. Faders, effect nodes, delays and ducking levels
 * carry state from one block to the next.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include <xmmintrin.h>

#include "audio/graph/graph.h"

namespace audio::graph {
namespace {

// Clip positions near the top of the range stick at UINT64_MAX instead of wrapping to a small
// number, which would break the ordered searches and the end-of-clip tests in read_clips.
uint64_t saturating_add(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// At -144 dB and below the gain is exactly zero, so a fader pulled right down is truly silent.
// Above that it is the usual amplitude ratio: -20 dB gives 0.1.
float gain_of_db(float db) {
    return db <= -144.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
}

// Reads stereo_scratch[1], so it must follow the apply_fader call it is meant for. Cells run
// tracks first, then buses, then the master: with 3 tracks and 2 buses the master is cell 5. A
// cell past the end of the table is skipped.
void measure(AudioGraph& g, size_t cell, size_t n) {
    LevelCells& levels = *g.levels;
    if (cell >= levels.size()) return;
    const auto& out = g.stereo_scratch[1];
    for (size_t c = 0; c < 2; ++c) {
        float peak = 0.0f;
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const float x = out[c][i];
            peak = std::max(peak, std::fabs(x));
            sum += static_cast<double>(x) * x;
        }
        levels.raise_peak(cell, c, peak);
        levels.store_rms(cell, c, static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<size_t>(n, 1)))));
    }
}

// A node that let a non-finite sample out holds it in its memory too (filters, envelopes, delay
// lines) and would repeat it until the next jump: its memory is cleared and those samples are
// silenced, so one damaged value costs a click rather than the rest of the mix.
// Whether every sample is finite: x - x is 0 for a finite sample and NaN for any other, summed in
// eight lanes so the check costs a fraction of the node that made the samples.
bool all_finite(const float* x, size_t n) {
    // A NaN in a lane survives every later addition, so one comparison at the end covers the whole
    // range. This relies on strict floating-point rules: a build with fast-math may fold x - x to
    // 0 and make the check always pass.
    std::array<float, 8> lanes{};
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t j = 0; j < 8; ++j) lanes[j] += x[i + j] - x[i + j];
    float sum = 0.0f;
    for (; i < n; ++i) sum += x[i] - x[i];
    for (float lane : lanes) sum += lane;
    return sum == 0.0f;
}

void drop_non_finite(effects::EffectNode& node, std::vector<std::vector<float>>& buffers, size_t start, size_t end) {
    bool bad = false;
    for (auto& channel : buffers) {
        float* x = channel.data();
        if (all_finite(x + start, end - start)) continue;
        for (size_t i = start; i < end; ++i)
            if (!std::isfinite(x[i])) x[i] = 0.0f;
        bad = true;
    }
    // Reset comes once, after every channel has been checked, since the node's memory serves them
    // all. Only samples from start to end are repaired, the part the node has just written.
    if (bad) node.reset();
}

// Nodes work in place, each on the output of the one before, so slot order matters. A disabled
// slot passes the sound through untouched.
void run_effect_chain(std::vector<EffectSlot>& chain, std::vector<std::vector<float>>& buffers, uint64_t position,
                      size_t n) {
    for (EffectSlot& slot : chain) {
        if (!slot.enabled) continue;
        if (slot.lanes.empty()) {
            slot.node->process(buffers, 0, n);
            drop_non_finite(*slot.node, buffers, 0, n);
            continue;
        }
        // Automated parameters are set once per piece of 32 frames, at the value the curve has at
        // the piece's first frame. A block of 100 frames is processed as 0-32, 32-64, 64-96 and
        // 96-100, with the end not included. Pieces count from the block's start, not from the
        // timeline.
        for (size_t s = 0; s < n; s += 32) {
            for (const auto& lane : slot.lanes)
                if (!lane.curve.points.empty()) slot.node->set_param(lane.param, lane.curve.value_at(position + s));
            const size_t e = std::min<size_t>(s + 32, n);
            slot.node->process(buffers, s, e);
            drop_non_finite(*slot.node, buffers, s, e);
        }
    }
}

// Writes the fader output (stereo_scratch[1]) from a mono or stereo input.
void apply_fader(AudioGraph& g, GraphFader& fader, const std::vector<std::vector<float>>& input, size_t channels,
                 bool muted, uint64_t position, size_t n) {
    // Scratch shared with apply_send, which overwrites mono_scratch[0]; the curve values are good
    // just within this call. mono_scratch[2] is left alone because it holds the ducking level for
    // the whole track loop.
    auto& volume = g.mono_scratch[0];
    auto& pan = g.mono_scratch[1];
    const bool has_volume = fader.volume_curve.fill(position, std::span(volume.data(), n));
    const bool has_pan = fader.pan_curve.fill(position, std::span(pan.data(), n));
    const float target = muted ? 0.0f : 1.0f;
    const float start = fader.mute_ramp;
    // Stereo input takes law 3, a balance that leaves both sides at full level in the centre. The
    // fader's own pan law applies to mono input, where one signal is spread over two sides.
    const uint8_t law = channels >= 2 ? 3 : fader.pan_law;
    const float static_gain = gain_of_db(fader.volume_db);
    const auto [static_left, static_right] = pan_gains(law, fader.pan);
    // A volume or pan set while playing moves from where the last block ended over this block, as
    // the mute does: a step in gain is a click.
    const std::array<float, 3> was = fader.applied.value_or(std::array{static_gain, static_left, static_right});
    const std::vector<float>& in_left = input[0];
    const std::vector<float>& in_right = channels >= 2 ? input[1] : input[0];
    auto& out = g.stereo_scratch[1];
    float gain = static_gain;
    float left = static_left;
    float right = static_right;
    for (size_t i = 0; i < n; ++i) {
        // Counting from i + 1 makes the last sample land on the new value, where the next block
        // picks up. With n = 4 and a gain going from 1 to 0.5, the samples get 0.875, 0.75, 0.625
        // and 0.5. A curve replaces this ramp, as it already gives a value per sample.
        const float share = static_cast<float>(i + 1) / static_cast<float>(n);
        gain = has_volume ? gain_of_db(volume[i]) : was[0] + share * (static_gain - was[0]);
        if (has_pan) {
            std::tie(left, right) = pan_gains(law, pan[i]);
        } else {
            left = was[1] + share * (static_left - was[1]);
            right = was[2] + share * (static_right - was[2]);
        }
        // Muting multiplies on top of volume and pan, so it also fades when those follow curves.
        // Over 4 frames a new mute gives 0.75, 0.5, 0.25 and 0.
        const float ramp = start + static_cast<float>(i + 1) * (target - start) / static_cast<float>(n);
        out[0][i] = left * in_left[i] * ramp * gain;
        out[1][i] = right * in_right[i] * ramp * gain;
    }
    fader.mute_ramp = target;
    // Keeps the values of the last sample, not the set ones: when a curve is removed, the next
    // block glides from where the curve left off.
    fader.applied = std::array{gain, left, right};
}

// Adds to the bus, so several tracks can feed it within one block. The gate silences a muted
// track's pre-fader sends, which the fader's mute does not reach; post-fader sends pass 1 because
// their input already carries the mute.
void apply_send(AudioGraph& g, const GraphSend& send, const std::vector<std::vector<float>>& input, size_t channels,
                float gate, uint64_t position, size_t n) {
    if (send.bus >= g.buses.size()) return;
    auto& level = g.mono_scratch[0];
    const bool has_curve = send.level_curve.fill(position, std::span(level.data(), n));
    const float static_gain = gain_of_db(send.level_db);
    auto& bus = g.buses[send.bus].buffer;
    const std::vector<float>& left = input[0];
    const std::vector<float>& right = channels >= 2 ? input[1] : input[0];
    for (size_t i = 0; i < n; ++i) {
        const float gain = (has_curve ? gain_of_db(level[i]) : static_gain) * gate;
        bus[0][i] += left[i] * gain;
        bus[1][i] += right[i] * gain;
    }
}

void add_into(std::vector<std::vector<float>>& target, const std::vector<std::vector<float>>& source, size_t n) {
    for (size_t c = 0; c < std::min(target.size(), source.size()); ++c)
        for (size_t i = 0; i < n; ++i) target[c][i] += source[c][i];
}

void read_clips(GraphTrack& track, uint64_t position, size_t n) {
    auto& clips = track.clips;
    const uint64_t block_end = saturating_add(position, n);
    // Needs clips sorted by start and longest_clip no shorter than any clip's length. Both
    // searches then cut the list to the clips that may touch the block. A short clip that is
    // already over can still be in the range: with longest_clip 100 and position 90, a clip of 10
    // frames at 0 is kept, and its empty from-to range plays nothing.
    auto first = std::partition_point(clips.begin(), clips.end(), [&](const GraphClip& c) {
        return saturating_add(c.start, track.longest_clip) <= position;
    });
    auto last = std::partition_point(first, clips.end(), [&](const GraphClip& c) { return c.start < block_end; });
    for (auto it = first; it != last; ++it) {
        const GraphClip& clip = *it;
        const AudioBuffer& sound = *clip.sound;
        // Only what has been made is read; the rest of the block plays silence and is counted. A
        // growing sound is asked first, and read piece by piece where it is kept in pieces; its
        // length is the stretch's.
        const uint64_t clip_end = saturating_add(clip.start, clip.length);
        const uint64_t from = std::max(clip.start, position), to = std::min(block_end, clip_end);
        const uint64_t first = saturating_add(from - clip.start, clip.offset);
        // The subtraction is held at zero for a clip that ended before this block, where to is
        // less than from and the difference would wrap to a huge count.
        const uint64_t made = clip.growing ? clip.growing->final_until(first, saturating_add(first, to - std::min(to, from)))
                                           : sound.frames();
        const uint64_t sound_frames = clip.growing ? clip.growing->frames() : made;
        const bool mono = clip.growing ? clip.growing->channels() == 1 : sound.channel_count() == 1;
        stretch::GrowingStretch::Piece piece;
        if (!clip.growing && sound.channel_count() > 0) {
            // A finished sound is one piece reaching to made, so the loop never runs past its end
            // and has no need of clip.growing, which is null here. Mono sound offers channel 0 as
            // both sides.
            piece.end = made;
            piece.channels = {sound.channels()[0].data(), sound.channels()[mono ? 0 : 1].data()};
        }
        uint64_t fi = clip.fade_in;
        uint64_t fo = clip.fade_out;
        // Fades that together exceed the clip are shrunk in proportion so they meet without
        // overlapping: 90 in and 30 out on a clip of 60 become 45 and 15. The second test catches
        // a sum that wraps, and 128-bit products keep the scaling from overflowing.
        if (fi + fo > clip.length || fi > UINT64_MAX - fo) {
            const unsigned __int128 sum = static_cast<unsigned __int128>(fi) + fo;
            const uint64_t new_fi = static_cast<uint64_t>(static_cast<unsigned __int128>(fi) * clip.length / sum);
            const uint64_t new_fo = static_cast<uint64_t>(static_cast<unsigned __int128>(fo) * clip.length / sum);
            fi = new_fi;
            fo = new_fo;
        }
        for (uint64_t k = from; k < to; ++k) {
            const uint64_t d = k - clip.start;
            const uint64_t s = d + clip.offset;
            // s < d means that adding the offset wrapped, so the clip has run off the range and
            // stops. Otherwise the sound is used up or not made yet, and just the latter counts as
            // starved, up to the end of the block or of the sound. For a finished sound made
            // equals sound_frames, so clip.growing is not touched.
            if (s >= made || s < d) {
                if (s >= d && s < sound_frames) clip.growing->count_starved(std::min<uint64_t>(to - k, sound_frames - s));
                break;
            }
            double g = 1.0;
            // Half a frame is added so the fade is sampled mid-frame and mirrors the fade-out.
            // With 10 frames, x runs from 0.05 to 0.95, and the fade-out's y from 0.95 down to
            // 0.05.
            if (d < fi) g = fade_curve(clip.fade_in_shape, std::min(1.0, (static_cast<double>(d) + 0.5) / fi));
            if (fo > 0 && d + fo >= clip.length) {
                const double y = std::clamp(
                    1.0 - (static_cast<double>(d + fo - clip.length) + 0.5) / static_cast<double>(fo), 0.0, 1.0);
                g *= fade_curve(clip.fade_out_shape, y);
            }
            float a = clip.gain * static_cast<float>(g);
            float pan_left = clip.pan_left;
            float pan_right = clip.pan_right;
            if (!clip.volume_curve.points.empty()) {
                const float db = clip.volume_curve.value_at(saturating_add(d, clip.key_offset));
                // Held between -96 and 24 dB, so unlike gain_of_db the curve's lowest value is
                // very quiet but not zero.
                a *= std::pow(10.0f, std::clamp(db, -96.0f, 24.0f) / 20.0f);
            }
            if (!clip.pan_curve.points.empty()) {
                // Constant power, as the fixed pan: 0 dB at the centre.
                const float p =
                    std::clamp(clip.pan_curve.value_at(saturating_add(d, clip.key_offset)), -1.0f, 1.0f);
                const float theta = (p + 1.0f) * 0.5f * 1.5707964f;
                pan_left = std::cos(theta) * 1.4142135f;
                pan_right = std::sin(theta) * 1.4142135f;
            }
            const size_t i = k - position;
            // The current piece is kept until s leaves it, so a growing sound is asked once per
            // piece instead of once per sample.
            if (s >= piece.end || s < piece.begin) piece = clip.growing->piece(s);
            const float left = piece.channels[0][s - piece.begin] * pan_left;
            const float right = piece.channels[1][s - piece.begin] * pan_right;
            if (track.channels == 1) {
                // A mono track gets the mean of the two panned sides: 0.8 and 0.4 give 0.6 before
                // the gain.
                track.buffer[0][i] += mono && pan_left == pan_right ? left * a : (left + right) * 0.5f * a;
            } else {
                track.buffer[0][i] += left * a;
                track.buffer[1][i] += right * a;
            }
        }
    }
}

// Swapping each sample with the ring's slot gives back what was put in one ring length earlier, so
// the track comes out late by that many frames. With a ring of 3, the sample from frame 0 plays at
// frame 3. Blocks longer than the ring work too, as the slot index wraps.
void compensate(GraphTrack& track, size_t n) {
    if (!track.delay || track.delay->channels.empty()) return;
    CompensationDelay& delay = *track.delay;
    const size_t length = delay.channels[0].size();
    if (length == 0) return;
    const size_t channels = std::min(delay.channels.size(), track.buffer.size());
    for (size_t c = 0; c < channels; ++c) {
        size_t p = delay.position;
        for (size_t i = 0; i < n; ++i) {
            std::swap(track.buffer[c][i], delay.channels[c][p]);
            p = p + 1 == length ? 0 : p + 1;
        }
    }
    // Moved once, after all channels: each channel must start from the same slot or the sides
    // would drift apart.
    delay.position = (delay.position + n) % length;
}

// Fills mono_scratch[2] with how far ducking is engaged, 0 to 1, from the loudest audible dialogue
// track. It reads track buffers before their faders, so it must run after all tracks are rendered
// and before the mix loop scales them.
void duck_envelope(AudioGraph& g, size_t n) {
    const float rate = static_cast<float>(g.sample_rate);
    const float decay = std::exp(-1.0f / (0.4f * rate));
    const float attack = std::exp(-1.0f / (0.05f * rate));
    const float release = std::exp(-1.0f / (0.6f * rate));
    auto& gain = g.mono_scratch[2];
    for (size_t i = 0; i < n; ++i) {
        float speech = 0.0f;
        for (const GraphTrack& track : g.tracks) {
            if (track.role != MixRole::Dialogue || track.fader.mute || (g.any_solo && !track.fader.solo)) continue;
            for (const auto& channel : track.buffer) {
                const float a = std::fabs(channel[i]);
                if (a > speech) speech = a;
            }
        }
        // Rises at once and falls with a time constant of 0.4 s, which bridges gaps between words.
        // Speech peaking at 1.0 holds the level over the 0.0056 threshold for about 2.1 s after it
        // stops.
        g.speech_level = g.speech_level < speech ? speech : g.speech_level * decay;
        const float target = g.speech_level > 0.0056f ? 1.0f : 0.0f;
        const float c = g.duck_level < target ? attack : release;
        // Moves a small share of the remaining distance each frame, so the duck closes quickly
        // (0.05 s time constant) and opens slowly (0.6 s) without a step.
        g.duck_level = g.duck_level + (target - g.duck_level) * (1.0f - c);
        gain[i] = g.duck_level;
    }
}

// Filter, reverb and modulation tails decay into subnormal numbers, which the processor handles
// a hundred times slower; the mix treats them as zero (flush-to-zero, denormals-are-zero) while it
// runs, and leaves the caller's floating-point mode as it found it.
class FlushDenormals {
  public:
    FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
    ~FlushDenormals() { _mm_setcsr(saved_); }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

  private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_;
};

// Counts per thread, and only in Mixer::render: work done by a helper is credited to the thread
// that called render.
thread_local uint64_t rendered_here = 0;

// A track's own part of a block: its clips and its chain, each track apart from the others.
void render_track(GraphTrack& track, uint64_t position, size_t n) {
    for (auto& channel : track.buffer) std::fill_n(channel.begin(), n, 0.0f);
    read_clips(track, position, n);
    run_effect_chain(track.chain, track.buffer, position, n);
    compensate(track, n);
}

// Threads that each render a share of a graph's costly tracks while the thread rendering the graph
// does its own share and the rest. Each has a mailbox the renderer fills and hands over (state 1),
// and that the helper hands back (state 2) when its share is done: nothing is allocated and nothing
// is locked while a block is rendered. One graph has them at a time.
class Helpers {
  public:
    static constexpr size_t kMost = 8;

    struct Job {
        AudioGraph* graph = nullptr;
        uint64_t position = 0;
        size_t n = 0;
        size_t parts = 1;  // the renderer's share is part 0
    };

    // Null until start has made at least one thread; render then does all tracks itself. The
    // acquire pairs with the release in start, so a caller that sees the pointer sees finished
    // helpers.
    static Helpers* get() { return instance().load(std::memory_order_acquire); }

    static void start() {
        static std::once_flag once;
        std::call_once(once, [] {
            const unsigned cores = std::thread::hardware_concurrency();
            // Half the cores, at most 8, and none on machines with two or fewer or where the count
            // is unknown (0): 6 cores give 3 helpers.
            const size_t count = std::min<size_t>(kMost, cores > 2 ? cores / 2 : 0);
            if (count == 0) return;
            // Kept to the end of the process: the audio thread may hold it at any time.
            static Helpers helpers(count);
            if (helpers.size() > 0) instance().store(&helpers, std::memory_order_release);
        });
    }

    size_t size() const { return threads_.size(); }

    // Never waits: a second graph rendered at the same moment is refused and renders its tracks on
    // its own thread.
    bool try_acquire() { return !busy_.test_and_set(std::memory_order_acquire); }
    void release() { busy_.clear(std::memory_order_release); }

    // Renders the costly tracks of rank k with k % parts == p on helper p - 1, the renderer's
    // share and every other track here, and returns once all are done.
    void run(const Job& job) {
        const size_t used = job.parts - 1;
        for (size_t h = 0; h < used; ++h) {
            Mailbox& box = boxes_[h];
            box.job = job;
            box.part = h + 1;
            // Stored after job and part: the release makes both visible to the helper that reads
            // state 1.
            box.state.store(1, std::memory_order_release);
            box.state.notify_one();
        }
        share(job, 0);
        for (size_t h = 0; h < used; ++h) {
            Mailbox& box = boxes_[h];
            // Seeing 2 with acquire also makes the helper's track buffers visible here, which the
            // mix depends on.
            for (uint32_t seen = box.state.load(std::memory_order_acquire); seen != 2;
                 seen = box.state.load(std::memory_order_acquire))
                std::this_thread::yield();
            box.state.store(0, std::memory_order_relaxed);
        }
    }

  private:
    struct Mailbox {
        std::atomic<uint32_t> state{0};  // 0 idle, 1 handed over, 2 done, 3 stop
        Job job;
        size_t part = 0;
    };

    explicit Helpers(size_t count) : boxes_(count) {
        for (size_t h = 0; h < count; ++h) {
            try {
                threads_.emplace_back([this, h] { serve(boxes_[h]); });
            } catch (const std::system_error&) {
                // Keeps the threads that did start. size() counts those, so shares are never
                // handed to a mailbox nobody serves.
                break;
            }
        }
    }
    ~Helpers() {
        for (size_t h = 0; h < threads_.size(); ++h) {
            boxes_[h].state.store(3, std::memory_order_release);
            boxes_[h].state.notify_one();
        }
        for (auto& thread : threads_) thread.join();
    }

    static std::atomic<Helpers*>& instance() {
        static std::atomic<Helpers*> pointer{nullptr};
        return pointer;
    }

    // Every thread walks the same list and counts heavy tracks alike, so the split needs no locks
    // and no track is rendered twice. With 5 heavy tracks and 4 parts, the renderer takes ranks 0
    // and 4 and the helpers 1, 2 and 3.
    static void share(const Job& job, size_t part) {
        size_t rank = 0;
        for (GraphTrack& track : job.graph->tracks) {
            const bool mine = track.heavy ? rank++ % job.parts == part : part == 0;
            if (mine) render_track(track, job.position, job.n);
        }
    }

    void serve(Mailbox& box) {
        // The floating-point mode belongs to a thread, so the guard in render does not cover this
        // one.
        const FlushDenormals flushed;
        // Asleep until the state leaves what this thread saw last: a share done waits for the next.
        for (uint32_t seen = 0;;) {
            box.state.wait(seen, std::memory_order_acquire);
            seen = box.state.load(std::memory_order_acquire);
            if (seen == 3) return;
            // The renderer's reset to 0 can wake the thread; there is no job in it, so it waits
            // again from that value.
            if (seen != 1) continue;
            share(box.job, box.part);
            // Set to what is stored next, so the wait sleeps on 2. If the renderer has already
            // moved on to a new job, the state differs and the wait returns at once, so no
            // handover is missed.
            seen = 2;
            box.state.store(2, std::memory_order_release);
        }
    }

    // Sized once and never resized, since the threads hold references to their mailboxes.
    std::vector<Mailbox> boxes_;
    std::vector<std::thread> threads_;
    std::atomic_flag busy_;
};

}  // namespace

void Mixer::start_helpers() {
    Helpers::start();
}

uint64_t Mixer::frames_rendered_here() {
    return rendered_here;
}

std::pair<float, float> pan_gains(uint8_t law, float pan) {
    const double p = std::clamp(static_cast<double>(pan), -1.0, 1.0);
    const double u = (p + 1.0) / 2.0;
    const double theta = u * std::numbers::pi / 2.0;
    switch (law) {
        case 0: return {static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta))};
        case 1:
            return {static_cast<float>(std::sqrt(std::cos(theta) * (1.0 - u))),
                    static_cast<float>(std::sqrt(std::sin(theta) * u))};
        case 2: return {static_cast<float>(1.0 - u), static_cast<float>(u)};
        default: return {static_cast<float>(std::min(1.0 - p, 1.0)), static_cast<float>(std::min(1.0 + p, 1.0))};
    }
}

// Expects x from 0 to 1 and rises from 0 to 1; a fade-out passes x falling. At x = 0.5 shapes 1 to
// 4 give 0.707, 0.875, 0.125 and 0.5, and any other shape is a straight line.
double fade_curve(uint8_t shape, double x) {
    switch (shape) {
        case 1: return std::sin(x * std::numbers::pi / 2.0);
        case 2: return 1.0 - (1.0 - x) * (1.0 - x) * (1.0 - x);
        case 3: return x * x * x;
        case 4: return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
        default: return x;
    }
}

// Value must not be negative, as a sign bit would compare as larger than any peak. When the
// exchange fails, current is reloaded, so the loop ends if another thread has stored a higher
// peak.
void LevelCells::raise_peak(size_t cell, size_t channel, float value) {
    std::atomic<uint32_t>& slot = peaks_[cell * 2 + channel];
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    uint32_t current = slot.load(std::memory_order_relaxed);
    // Non-negative floats order as their bit patterns do.
    while (current < bits && !slot.compare_exchange_weak(current, bits, std::memory_order_relaxed)) {
    }
}

// Reading and clearing are one step, so a peak raised by the audio thread in between is not lost.
// Each peak is handed out once, so two readers would split them.
float LevelCells::take_peak(size_t cell, size_t channel) {
    return std::bit_cast<float>(peaks_[cell * 2 + channel].exchange(0, std::memory_order_relaxed));
}

void LevelCells::store_rms(size_t cell, size_t channel, float value) {
    rms_[cell * 2 + channel].store(std::bit_cast<uint32_t>(value), std::memory_order_relaxed);
}

float LevelCells::rms(size_t cell, size_t channel) const {
    return std::bit_cast<float>(rms_[cell * 2 + channel].load(std::memory_order_relaxed));
}

// The delay's position can stay where it is, because a ring of zeros is the same from any slot.
void AudioGraph::reset() {
    for (GraphTrack& track : tracks) {
        for (EffectSlot& slot : track.chain) slot.node->reset();
        if (track.delay)
            for (auto& channel : track.delay->channels) std::fill(channel.begin(), channel.end(), 0.0f);
    }
    for (GraphBus& bus : buses)
        for (EffectSlot& slot : bus.chain) slot.node->reset();
    for (EffectSlot& slot : master_chain) slot.node->reset();
    speech_level = 0.0f;
    duck_level = 0.0f;
}

size_t Mixer::render(AudioGraph& g, uint64_t position, uint64_t frames, std::span<float* const> outputs,
                     size_t offset) {
    const FlushDenormals flushed;
    const size_t written = std::min<size_t>(outputs.size(), 2);
    // Frames beyond block_frames are dropped, and the return value, a channel count, does not
    // tell: callers must split longer stretches themselves.
    const size_t n = static_cast<size_t>(std::min(frames, g.block_frames));
    // Leaving early also protects the faders: with no frames, apply_fader would mark a mute as
    // reached without having played its ramp.
    if (n == 0) return written;
    rendered_here += n;
    for (GraphBus& bus : g.buses)
        for (auto& channel : bus.buffer) std::fill_n(channel.begin(), n, 0.0f);
    auto& master_mix = g.stereo_scratch[0];
    for (auto& channel : master_mix) std::fill_n(channel.begin(), n, 0.0f);

    bool any_ducking = false;
    size_t heavy = 0;
    for (const GraphTrack& track : g.tracks) {
        any_ducking = any_ducking || track.ducking.has_value();
        heavy += track.heavy ? 1 : 0;
    }
    Helpers* helpers = heavy >= 2 ? Helpers::get() : nullptr;
    if (helpers != nullptr && helpers->try_acquire()) {
        // No more parts than heavy tracks, so no helper is woken for nothing: 3 heavy tracks and 8
        // helpers make 3 parts and wake two.
        helpers->run({&g, position, n, std::min(heavy, helpers->size() + 1)});
        helpers->release();
    } else {
        for (GraphTrack& track : g.tracks) render_track(track, position, n);
    }
    if (any_ducking) duck_envelope(g, n);

    for (size_t k = 0; k < g.tracks.size(); ++k) {
        GraphTrack& track = g.tracks[k];
        if (track.ducking) {
            // The gain moves from 1 to duck as the level goes from 0 to 1: duck 0.25 at level 0.5
            // gives 0.625. It is applied to the track buffer itself, so pre-fader sends are ducked
            // as well.
            const float duck = *track.ducking;
            const auto& level = g.mono_scratch[2];
            for (auto& channel : track.buffer)
                for (size_t i = 0; i < n; ++i) channel[i] *= 1.0f + level[i] * (duck - 1.0f);
        }
        const bool muted = track.fader.mute || (g.any_solo && !track.fader.solo);
        const float gate = muted ? 0.0f : 1.0f;
        for (const GraphSend& send : track.sends)
            if (send.pre_fader == 1) apply_send(g, send, track.buffer, track.channels, gate, position, n);
        apply_fader(g, track.fader, track.buffer, track.channels, muted, position, n);
        measure(g, k, n);
        for (const GraphSend& send : track.sends)
            if (send.pre_fader != 1) apply_send(g, send, g.stereo_scratch[1], 2, 1.0f, position, n);
        add_into(track.output ? g.buses[*track.output].buffer : master_mix, g.stereo_scratch[1], n);
    }
    // Each bus must come after those that feed it: sound added to a bus already mixed would be
    // cleared at the next block without being heard.
    for (size_t q : g.bus_order) {
        GraphBus& bus = g.buses[q];
        run_effect_chain(bus.chain, bus.buffer, position, n);
        apply_fader(g, bus.fader, bus.buffer, 2, bus.fader.mute, position, n);
        measure(g, g.tracks.size() + q, n);
        for (const GraphSend& send : bus.sends)
            apply_send(g, send, send.pre_fader == 1 ? bus.buffer : g.stereo_scratch[1], 2, 1.0f, position, n);
        // A bus routed to itself goes to the master, since its own buffer has already been read
        // for this block.
        const bool to_master = !bus.output || *bus.output == q;
        add_into(to_master ? master_mix : g.buses[*bus.output].buffer, g.stereo_scratch[1], n);
    }
    run_effect_chain(g.master_chain, master_mix, position, n);
    apply_fader(g, g.master, master_mix, 2, g.master.mute, position, n);
    measure(g, g.tracks.size() + g.buses.size(), n);
    // Adds to what the outputs hold, so the caller clears them first if it wants this graph alone.
    // Outputs past the second are left untouched.
    for (size_t c = 0; c < written; ++c)
        for (size_t i = 0; i < n; ++i) outputs[c][offset + i] += g.stereo_scratch[1][c][i];
    return written;
}

}  // namespace audio::graph
