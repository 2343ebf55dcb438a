#include "audio/engine/engine.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

#include "common/audio_core/frames.h"

namespace audio::engine {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

float clamp_finite(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

ClickSettings click_settings(float tempo, float level, uint8_t beats) {
    return ClickSettings{true, clamp_finite(tempo, 20.0f, 300.0f, 120.0f), clamp_finite(level, 0.0f, 1.0f, 0.0f),
                         beats == 0 ? uint8_t{1} : std::min<uint8_t>(beats, 16)};
}

std::optional<FrameRange> valid_range(const std::optional<FrameRange>& range) {
    if (range && range->second > range->first) return range;
    return std::nullopt;
}

uint64_t audition_frames(uint32_t rate) {
    const float frames = static_cast<float>(rate) * 0.07f;
    if (!(frames > 0.0f)) return 0;
    if (frames >= 18446744073709551615.0f) return UINT64_MAX;
    return static_cast<uint64_t>(frames);
}

// Whether two chains hold nodes of the same kinds, switches and delays in the same places, so that
// the nodes of the one playing can go on in the other.
bool same_chain(const std::vector<graph::EffectSlot>& a, const std::vector<graph::EffectSlot>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& x = a[i].node;
        const auto& y = b[i].node;
        if (!x || !y || a[i].enabled != b[i].enabled || typeid(*x) != typeid(*y) || x->latency() != y->latency())
            return false;
    }
    return true;
}

size_t delay_length(const graph::GraphTrack& t) {
    if (!t.delay || t.delay->channels.empty()) return 0;
    return t.delay->channels.size() * t.delay->channels[0].size();
}

// Whether a rebuilt graph can go on from where the playing one is: the same rate and blocks, and
// the same latency, so that what it reads ahead lines up with what is heard.
bool in_step(const AudioGraph& a, const AudioGraph& b) {
    return a.sample_rate == b.sample_rate && a.block_frames == b.block_frames && a.latency == b.latency;
}

// The playing chain's nodes go on in the rebuilt one when it holds nodes of the same kinds that
// take the rebuilt one's settings. A node that refused on the way is of a graph going back.
bool carry_chain(std::vector<graph::EffectSlot>& playing, std::vector<graph::EffectSlot>& rebuilt) {
    if (!same_chain(playing, rebuilt)) return false;
    for (size_t i = 0; i < playing.size(); ++i)
        if (!playing[i].node->adopt_settings(*rebuilt[i].node) || playing[i].node->latency() != rebuilt[i].node->latency())
            return false;
    for (size_t i = 0; i < playing.size(); ++i) std::swap(playing[i].node, rebuilt[i].node);
    return true;
}

void carry_fader(const graph::GraphFader& playing, graph::GraphFader& rebuilt) {
    rebuilt.applied = playing.applied;
    rebuilt.mute_ramp = playing.mute_ramp;
}

// A graph rebuilt during play takes over the running state of the one playing (effect memories and
// tails, compensation lines, fader positions, the ducking) chain by chain: every track (found by
// its id), bus and the master whose chain the edit left as it was goes on as it was, so an edit is
// heard as the change it is and resets nothing it did not change. A changed chain starts afresh.
// Nothing is allocated: nodes and lines of equal sizes change places. False, leaving the rebuilt
// graph untouched, when the two are not in step.
bool carry_state(AudioGraph& playing, AudioGraph& rebuilt) {
    if (!in_step(playing, rebuilt)) return false;
    carry_chain(playing.master_chain, rebuilt.master_chain);
    carry_fader(playing.master, rebuilt.master);
    for (graph::GraphTrack& to : rebuilt.tracks) {
        const auto from = std::ranges::find(playing.tracks, to.id, &graph::GraphTrack::id);
        if (from == playing.tracks.end() || from->channels != to.channels || from->buffer.size() != to.buffer.size())
            continue;
        carry_chain(from->chain, to.chain);
        carry_fader(from->fader, to.fader);
        if (from->delay && to.delay && delay_length(*from) == delay_length(to)) std::swap(*from->delay, *to.delay);
    }
    for (size_t i = 0; i < std::min(playing.buses.size(), rebuilt.buses.size()); ++i) {
        carry_chain(playing.buses[i].chain, rebuilt.buses[i].chain);
        carry_fader(playing.buses[i].fader, rebuilt.buses[i].fader);
    }
    rebuilt.speech_level = playing.speech_level;
    rebuilt.duck_level = playing.duck_level;
    return true;
}

// The changes made live to a graph's faders and effects; other commands change no graph.
template <class Command>
void apply_live(AudioGraph&, Command&) {}

template <class Change>
void with_track(AudioGraph& g, uint64_t index, Change&& change) {
    if (index < g.tracks.size()) change(g.tracks[index]);
}

void apply_live(AudioGraph& g, command::SetTrackVolume& c) {
    if (std::isfinite(c.volume_db))
        with_track(g, c.track, [&](auto& t) { t.fader.volume_db = std::clamp(c.volume_db, -144.0f, 24.0f); });
}

void apply_live(AudioGraph& g, command::SetTrackPan& c) {
    if (std::isfinite(c.pan)) with_track(g, c.track, [&](auto& t) { t.fader.pan = std::clamp(c.pan, -1.0f, 1.0f); });
}

void apply_live(AudioGraph& g, command::SetTrackMute& c) {
    with_track(g, c.track, [&](auto& t) { t.fader.mute = c.muted; });
}

void apply_live(AudioGraph& g, command::SetTrackSolo& c) {
    with_track(g, c.track, [&](auto& t) { t.fader.solo = c.soloed; });
    g.any_solo = std::ranges::any_of(g.tracks, [](const auto& t) { return t.fader.solo; });
}

void apply_live(AudioGraph& g, command::SetMasterVolume& c) {
    if (std::isfinite(c.volume_db)) g.master.volume_db = std::clamp(c.volume_db, -144.0f, 24.0f);
}

void apply_live(AudioGraph& g, command::SetEffectParam& c) {
    with_track(g, c.track, [&](auto& t) {
        if (c.effect >= t.chain.size()) return;
        graph::EffectSlot& slot = t.chain[c.effect];
        // Kept with the settings too, so that a fresh copy of the graph is built with it.
        if (slot.node->set_param(c.param, c.value) && c.param < slot.settings.size()) slot.settings[c.param] = c.value;
    });
}

void destroy_meter(void* state) {
    auto* meter = static_cast<ebur128_state*>(state);
    if (meter) ebur128_destroy(&meter);
}

}  // namespace

std::pair<EngineRenderer, EngineHandle> AudioEngine::make(uint32_t sample_rate, size_t block_frames) {
    EngineRenderer r;
    EngineHandle h;
    r.block_ = std::clamp(block_frames, kMinBlock, kMaxBlock);
    auto [command_producer, command_consumer] = SpscRing<EngineCommand>::make(kCommandSlots);
    auto [return_producer, return_consumer] = SpscRing<ReturnItem>::make(kReturnSlots);
    auto [sample_producer, sample_consumer] = SpscRing<float>::make(2 * std::max<size_t>(sample_rate, 1000));
    h.commands_ = std::move(command_producer);
    r.commands_ = std::move(command_consumer);
    r.returns_ = std::move(return_producer);
    h.returns_ = std::move(return_consumer);
    r.samples_ = std::move(sample_producer);
    h.samples_ = std::move(sample_consumer);
    r.status_ = h.status_ = std::make_shared<EngineStatus>();
    for (auto& channel : r.out_) channel.assign(r.block_, 0.0f);
    r.cue_left_.assign(r.block_, 0.0f);
    r.cue_right_.assign(r.block_, 0.0f);
    h.block_ = r.block_;
    for (auto& channel : h.prime_out_) channel.assign(r.block_, 0.0f);
    h.meter_ = LoudnessMeter::make(sample_rate);
    r.audition_length_ = audition_frames(sample_rate);
    r.sample_rate_ = h.sample_rate_ = sample_rate;
    return {std::move(r), std::move(h)};
}

void EngineHandle::prime(AudioGraph& g, uint64_t position, bool loop) {
    const auto started = std::chrono::steady_clock::now();
    // In the lengths the audio thread renders: blocks of the engine, no longer than the graph's.
    const uint64_t step = std::max<uint64_t>(g.block_frames, 1);
    std::optional<FrameRange> wrap;
    if (loop && sent_.loop_enabled && sent_.loop_range && position >= sent_.loop_range->first &&
        position < sent_.loop_range->second)
        wrap = sent_.loop_range;
    float* outputs[2] = {prime_out_[0].data(), prime_out_[1].data()};
    uint64_t ahead = position;
    for (uint64_t done = 0; done < g.latency;) {
        uint64_t n = std::min<uint64_t>({step, g.latency - done, block_});
        if (wrap) n = std::min<uint64_t>(n, wrap->second - ahead);
        for (auto& channel : prime_out_) std::fill_n(channel.begin(), n, 0.0f);
        graph::Mixer::render(g, ahead, n, outputs, 0);
        done += n;
        ahead += n;
        if (wrap && ahead >= wrap->second) ahead = wrap->first;
    }
    prime_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

std::unique_ptr<AudioGraph> EngineHandle::primed_copy(uint64_t position, bool loop) {
    auto copy = std::make_unique<AudioGraph>(graph::fresh_copy(*model_));
    prime(*copy, position, loop);
    return copy;
}

uint64_t EngineHandle::prepare(EngineCommand& cmd, Sent& next, std::unique_ptr<AudioGraph>& next_model) {
    // Each graph attached comes back on the return ring, so only as many as it has room for.
    const bool room = outstanding_ + 2 < kReturnSlots;
    const bool priming = room && model_ && model_->latency > 0;
    const uint64_t near = std::max<uint64_t>(sample_rate_ / 10, 1);
    return std::visit(
        Overloaded{
            [&](command::InstallGraph& c) -> uint64_t {
                if (!c.graph) return 0;
                next_model = std::make_unique<AudioGraph>(graph::fresh_copy(*c.graph));
                // In step with the graph playing, the audio thread carries its running state over.
                if (!c.at && model_ && in_step(*model_, *c.graph)) return 0;
                c.graph->reset();
                if (!c.at && sent_.playing && c.graph->latency > 0) {
                    // It takes over a little ahead of where play is, once it has been primed there
                    // and the audio thread has taken it: where the graph still waiting to take over
                    // would, when that is still far enough ahead, so that edits coming faster than
                    // that margin replace the one waiting instead of putting it off again and again.
                    const uint64_t now = status_->position.load(std::memory_order_relaxed);
                    const auto ahead = [&](double seconds) {
                        return now + static_cast<uint64_t>((seconds + 1.5 * prime_seconds_) * sample_rate_) + 2 * block_;
                    };
                    c.at = sent_.pending_at && *sent_.pending_at >= ahead(0.01) ? *sent_.pending_at : ahead(0.05);
                }
                if (c.at && sent_.playing) next.pending_at = c.at;
                if (c.at) {
                    prime(*c.graph, *c.at, true);
                    if (!sent_.playing) next.still_at = c.at;
                    next.needs_prime = false;
                } else if (!sent_.playing) {
                    next.needs_prime = true;
                }
                return 0;
            },
            [&](command::Play& c) -> uint64_t {
                if (sent_.playing) return 0;
                std::optional<uint64_t> from = sent_.still_at;
                // After a stop the engine stands where it stopped, which it has told once a whole
                // call has run after the stop was taken.
                if (!from && status_->process_calls.load(std::memory_order_acquire) >= sent_.stop_calls + 2)
                    from = status_->position.load(std::memory_order_relaxed);
                next.playing = true;
                next.still_at.reset();
                next.needs_prime = false;
                if (!sent_.needs_prime || !priming || !from) return 0;
                c.primed = primed_copy(*from, true);
                return 1;
            },
            [&](command::Stop&) -> uint64_t {
                next.playing = false;
                next.pending_at.reset();
                next.still_at.reset();
                next.needs_prime = true;
                next.stop_calls = status_->process_calls.load(std::memory_order_acquire);
                return 0;
            },
            [&](command::Seek& c) -> uint64_t {
                next.pending_at.reset();
                if (!sent_.playing) {
                    next.still_at = c.position;
                    next.needs_prime = true;
                    return 0;
                }
                const uint64_t now = status_->position.load(std::memory_order_relaxed);
                const uint64_t apart = c.position > now ? c.position - now : now - c.position;
                if ((c.align && apart <= near / 2) || !priming) return 0;
                c.primed = primed_copy(c.position, true);
                return 1;
            },
            [&](command::Audition& c) -> uint64_t {
                if (sent_.playing) return 0;
                next.still_at = c.position;
                next.needs_prime = true;
                if (!priming) return 0;
                c.primed = primed_copy(c.position, false);
                return 1;
            },
            [&](command::SetLoop& c) -> uint64_t {
                next.loop_enabled = c.enabled;
                next.loop_range = valid_range(c.range);
                return 0;
            },
            [&](auto& c) -> uint64_t {
                if (model_) apply_live(*model_, c);
                return 0;
            },
        },
        cmd);
}

std::expected<void, AudioError> AudioEngine::send(EngineHandle& handle, EngineCommand command, bool needs_answer) {
    collect_returns(handle);
    // A refused command is destroyed here, on the UI thread, with whatever it carries.
    if (needs_answer && handle.outstanding_ > kReturnSlots - 1)
        return std::unexpected(AudioError::device("the audio thread is not running; try again"));
    EngineHandle::Sent next = handle.sent_;
    std::unique_ptr<AudioGraph> next_model;
    const uint64_t attached = handle.prepare(command, next, next_model);
    if (!handle.commands_.try_push(command))
        return std::unexpected(AudioError::device("the audio thread is not keeping up"));
    handle.sent_ = next;
    if (next_model) handle.model_ = std::move(next_model);
    handle.outstanding_ += attached + (needs_answer ? 1 : 0);
    return {};
}

void AudioEngine::collect_returns(EngineHandle& handle) {
    // Popped into one value rather than through try_pop: GCC 12 cannot follow a variant moved
    // into an optional and warns that its members may be read unset.
    ReturnItem item;
    while (handle.returns_.try_pop_into(item)) {
        item = ReturnItem{};
        if (handle.outstanding_ > 0) --handle.outstanding_;
    }
}

void EngineRenderer::push_return(ReturnItem item) {
    // Only a command sent without needs_answer can overfill the ring; its object then dies here.
    returns_.try_push(item);
}

void EngineRenderer::swap_in(std::unique_ptr<AudioGraph>& primed) {
    std::swap(graph_, primed);
    push_return(primed ? ReturnItem(std::move(primed)) : ReturnItem{});
}

void EngineRenderer::drop_pending() {
    if (pending_) push_return(ReturnItem(std::move(pending_)));
    if (queued_) push_return(ReturnItem(std::move(queued_)));
}

void EngineRenderer::take_over_pending() {
    while (pending_ && position_ >= pending_at_) {
        take_over(pending_);
        if (queued_) {
            pending_ = std::move(queued_);
            pending_at_ = queued_at_;
        }
    }
}

void EngineRenderer::take_over(std::unique_ptr<AudioGraph>& next) {
    std::swap(graph_, next);
    if (next) push_return(ReturnItem(std::move(next)));
}

void EngineRenderer::apply(EngineCommand& cmd) {
    std::visit(
        Overloaded{
            [](std::monostate&) {},
            [&](command::InstallGraph& c) {
                if (!c.graph) return;
                if (!c.at) {
                    // A graph in step carries on the running state of the one it replaces, or of
                    // the last one waiting to take over, and waits in its place.
                    auto& latest = queued_ ? queued_ : pending_;
                    if (latest && carry_state(*latest, *c.graph)) {
                        std::swap(latest, c.graph);
                        push_return(ReturnItem(std::move(c.graph)));
                        return;
                    }
                    drop_pending();
                    if (graph_) carry_state(*graph_, *c.graph);
                    take_over(c.graph);
                    return;
                }
                const bool looping = loop_enabled_ && loop_range_;
                if (playing_ && graph_ && !looping && position_ < *c.at) {
                    // One primed for a later frame follows the one waiting, which still takes over
                    // at its own: a graph waiting is replaced by a newer one, never dropped for it.
                    if (pending_ && pending_at_ < *c.at) {
                        if (queued_) push_return(ReturnItem(std::move(queued_)));
                        queued_ = std::move(c.graph);
                        queued_at_ = *c.at;
                        return;
                    }
                    drop_pending();
                    pending_ = std::move(c.graph);
                    pending_at_ = *c.at;
                    return;
                }
                drop_pending();
                position_ = *c.at;
                take_over(c.graph);
            },
            [&](command::Play& c) {
                playing_ = true;
                audition_remaining_ = 0;
                if (c.primed) swap_in(c.primed);
            },
            [&](command::Stop&) {
                playing_ = false;
                count_in_remaining_ = 0;
                if (tap_) tap_->active.store(false, std::memory_order_relaxed);
                status_->tap_active.store(false, std::memory_order_relaxed);
                drop_pending();
                if (graph_) graph_->reset();
            },
            [&](command::Seek& c) {
                const uint64_t near = std::max<uint64_t>(sample_rate_ / 10, 1);
                const uint64_t apart = c.position > position_ ? c.position - position_ : position_ - c.position;
                if (c.align && playing_ && apart <= near) {
                    if (c.primed) push_return(ReturnItem(std::move(c.primed)));
                    return;
                }
                position_ = c.position;
                drop_pending();
                if (c.primed)
                    swap_in(c.primed);
                else if (graph_)
                    graph_->reset();
            },
            [&](command::SetLoop& c) {
                loop_range_ = valid_range(c.range);
                loop_enabled_ = c.enabled;
            },
            [&](command::SetTapRange& c) { tap_range_ = valid_range(c.range); },
            [&](command::SetTapEnabled& c) {
                tap_enabled_ = c.enabled;
                if (!c.enabled) {
                    if (tap_) tap_->active.store(false, std::memory_order_relaxed);
                    status_->tap_active.store(false, std::memory_order_relaxed);
                }
            },
            [&](command::SetTap& c) {
                std::swap(tap_, c.tap);
                if (c.tap) {
                    c.tap->active.store(false, std::memory_order_relaxed);
                    push_return(ReturnItem(std::move(c.tap)));
                }
            },
            [&](command::SetInput& c) {
                input_gain_ = clamp_finite(c.gain, 0.0f, 4.0f, 0.0f);
                std::swap(input_, c.input);
                if (c.input) push_return(ReturnItem(std::move(*c.input)));
            },
            [&](command::Audition& c) {
                if (playing_) {
                    if (c.primed) push_return(ReturnItem(std::move(c.primed)));
                    return;
                }
                audition_position_ = c.position;
                audition_remaining_ = audition_length_;
                position_ = c.position;
                if (c.primed) swap_in(c.primed);
            },
            [&](command::SetMetronome& c) {
                if (c.enabled)
                    metronome_ = click_settings(c.tempo, c.level, c.beats_per_bar);
                else
                    metronome_.enabled = false;
            },
            [&](command::StartCountIn& c) {
                count_in_ = click_settings(c.tempo, c.level, c.beats_per_bar);
                count_in_remaining_ = count_in_length_ = c.length;
            },
            [&](auto& c) {
                // A live change reaches the graph waiting to take over as well.
                if (graph_) apply_live(*graph_, c);
                if (pending_) apply_live(*pending_, c);
            },
        },
        cmd);
}

void EngineRenderer::mix(uint64_t position, size_t frames, size_t offset) {
    float* outputs[2] = {out_[0].data(), out_[1].data()};
    // The graph may have been compiled for shorter blocks than the engine's.
    const size_t step = static_cast<size_t>(std::max<uint64_t>(graph_->block_frames, 1));
    // The graph delays every track by its latency (a pitch shift's, a limiter's look-ahead); the
    // sound is read that far ahead so that what is heard at a position is the sound of that
    // position, in time with the picture, as the export removes the same delay. A graph that
    // comes after a jump was run through the sound from there on already, on the sending thread.
    const uint64_t latency = graph_->latency;
    uint64_t ahead = position > UINT64_MAX - latency ? UINT64_MAX - frames : position + latency;
    // Inside a loop the reading wraps before the playhead does, so that the loop's start is heard
    // when the playhead gets back to it.
    std::optional<FrameRange> loop;
    if (playing_ && loop_enabled_ && loop_range_ && position >= loop_range_->first && position < loop_range_->second) {
        loop = loop_range_;
        if (ahead >= loop->second) ahead = loop->first + (ahead - loop->first) % (loop->second - loop->first);
    }
    for (uint64_t done = 0; done < frames;) {
        uint64_t n = std::min<uint64_t>(step, frames - done);
        if (loop) n = std::min<uint64_t>(n, loop->second - ahead);
        graph::Mixer::render(*graph_, ahead, n, outputs, offset + static_cast<size_t>(done));
        done += n;
        ahead += n;
        if (loop && ahead >= loop->second) ahead = loop->first;
    }
}

void EngineRenderer::render_clicks(const ClickSettings& settings, uint64_t position, size_t offset, size_t frames) {
    const double rate = static_cast<double>(sample_rate_);
    const float tempo = clamp_finite(settings.tempo, 20.0f, 300.0f, 120.0f);
    const double period = 60.0 * rate / static_cast<double>(tempo);
    const uint64_t beats = std::max<uint8_t>(settings.beats_per_bar, 1);
    for (size_t i = 0; i < frames; ++i) {
        const double m = static_cast<double>(position + i);
        const double k = std::floor(m / period);
        const double t = (m - period * k) / rate;
        if (!(t < 0.03)) continue;
        const uint64_t beat = common::audio_core::saturating_frames(k);
        const bool accent = beat % beats == 0;
        const double omega = 2.0 * std::numbers::pi * (accent ? 1760.0 : 1320.0);
        const double v = std::sin(omega * t) * std::exp(-t / 0.006) * (accent ? 1.0 : 0.6);
        const float sample = static_cast<float>(v) * settings.level;
        cue_left_[offset + i] += sample;
        cue_right_[offset + i] += sample;
    }
}

std::pair<std::span<const float>, std::span<const float>> AudioEngine::render_block(EngineRenderer& r, size_t frames) {
    const size_t n = std::min(frames, r.block_);
    for (auto& channel : r.out_) std::fill_n(channel.begin(), n, 0.0f);
    std::fill_n(r.cue_left_.begin(), n, 0.0f);
    std::fill_n(r.cue_right_.begin(), n, 0.0f);

    if (r.playing_) {
        size_t done = 0;
        while (done < n) {
            if (r.count_in_remaining_ > 0) {
                const size_t segment = static_cast<size_t>(std::min<uint64_t>(n - done, r.count_in_remaining_));
                if (r.count_in_.enabled)
                    r.render_clicks(r.count_in_, r.count_in_length_ - r.count_in_remaining_, done, segment);
                r.count_in_remaining_ -= segment;
                done += segment;
                continue;
            }
            size_t segment = n - done;
            if (r.loop_enabled_ && r.loop_range_) {
                const auto [loop_start, loop_end] = *r.loop_range_;
                if (r.position_ >= loop_end) r.position_ = loop_start;
                if (r.position_ < loop_end)
                    segment = static_cast<size_t>(std::min<uint64_t>(segment, loop_end - r.position_));
            }
            r.take_over_pending();
            if (r.pending_) segment = static_cast<size_t>(std::min<uint64_t>(segment, r.pending_at_ - r.position_));
            if (r.tap_enabled_ && r.tap_) {
                const uint64_t window_start = r.tap_range_ ? r.tap_range_->first : 0;
                const uint64_t window_end = r.tap_range_ ? r.tap_range_->second : UINT64_MAX;
                const uint64_t segment_end = r.position_ + segment;
                TapState& tap = *r.tap_;
                if (tap.active.load(std::memory_order_relaxed)) {
                    if (segment_end >= window_end) {
                        tap.active.store(false, std::memory_order_relaxed);
                        r.status_->tap_active.store(false, std::memory_order_relaxed);
                    }
                } else if (segment_end > window_start && r.position_ < window_end) {
                    if (!tap.started.exchange(true)) tap.start.store(std::max(r.position_, window_start));
                    tap.active.store(true, std::memory_order_relaxed);
                    r.status_->tap_active.store(true, std::memory_order_relaxed);
                }
            }
            if (r.graph_) r.mix(r.position_, segment, done);
            if (r.metronome_.enabled) r.render_clicks(r.metronome_, r.position_, done, segment);
            r.position_ += segment;
            done += segment;
        }
    } else if (r.audition_remaining_ > 0) {
        const size_t s = static_cast<size_t>(std::min<uint64_t>(n, r.audition_remaining_));
        if (r.graph_) r.mix(r.audition_position_, s, 0);
        const double length = static_cast<double>(std::max<uint64_t>(r.audition_length_, 1));
        const uint64_t k = r.audition_length_ - r.audition_remaining_;
        for (size_t j = 0; j < s; ++j) {
            const float w = static_cast<float>(std::sin(std::numbers::pi * static_cast<double>(k + j) / length));
            r.out_[0][j] *= w;
            r.out_[1][j] *= w;
        }
        r.audition_position_ += s;
        r.audition_remaining_ -= s;
    }

    if (r.input_) {
        InputConsumer& input = *r.input_;
        const size_t available_frames = input.readable() / 2;
        if (available_frames > 3 * n) input.skip(2 * (available_frames - 3 * n));
        // Read in small pieces into the cue buffers' own storage order, without a staging vector.
        float pair[2];
        const size_t f = std::min(available_frames, n);
        for (size_t i = 0; i < f; ++i) {
            if (input.read(std::span(pair, 2)) < 2) break;
            if (std::isfinite(pair[0])) r.cue_left_[i] += pair[0] * r.input_gain_;
            if (std::isfinite(pair[1])) r.cue_right_[i] += pair[1] * r.input_gain_;
        }
    }

    for (auto& channel : r.out_)
        for (size_t i = 0; i < n; ++i)
            if (!std::isfinite(channel[i])) channel[i] = 0.0f;

    if (r.playing_) {
        const float* left = r.out_[0].data();
        const float* right = r.out_[1].data();
        if (!r.samples_.try_write_n(2 * n, [&](size_t i) { return (i & 1) ? right[i / 2] : left[i / 2]; }))
            r.status_->dropped_frames.fetch_add(n, std::memory_order_relaxed);
    }

    for (size_t i = 0; i < n; ++i) {
        r.out_[0][i] += r.cue_left_[i];
        r.out_[1][i] += r.cue_right_[i];
    }
    r.status_->counting_in.store(r.count_in_remaining_ != 0 && r.playing_, std::memory_order_relaxed);
    return {std::span<const float>(r.out_[0].data(), n), std::span<const float>(r.out_[1].data(), n)};
}

void AudioEngine::process(EngineRenderer& r, std::span<float> out, size_t channels) {
    r.status_->process_calls.fetch_add(1, std::memory_order_relaxed);
    while (std::optional<EngineCommand> command = r.commands_.try_pop()) r.apply(*command);

    const size_t ch = std::max<size_t>(channels, 1);
    const size_t frames = out.size() / ch;
    for (size_t done = 0; done < frames;) {
        const auto [left, right] = render_block(r, frames - done);
        float* frame = out.data() + done * ch;
        for (size_t i = 0; i < left.size(); ++i, frame += ch) {
            if (ch == 1) {
                frame[0] = std::clamp((left[i] + right[i]) * 0.5f, -1.0f, 1.0f);
                continue;
            }
            frame[0] = std::clamp(left[i], -1.0f, 1.0f);
            frame[1] = std::clamp(right[i], -1.0f, 1.0f);
            std::fill(frame + 2, frame + ch, 0.0f);
        }
        done += left.size();
    }
    r.status_->position.store(r.position_, std::memory_order_relaxed);
    r.status_->playing.store(r.playing_, std::memory_order_relaxed);
}

int32_t to_i32_sample(float x) {
    if (std::isnan(x)) return 0;
    const float c = std::clamp(x, -1.0f, 1.0f) * 2147483648.0f;
    if (c >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(c);
}

int16_t to_i16_sample(float x) {
    if (std::isnan(x)) return 0;
    const float c = std::clamp(std::clamp(x, -1.0f, 1.0f) * 32767.0f, -32768.0f, 32767.0f);
    return static_cast<int16_t>(c);
}

IntegerOutput::IntegerOutput(EngineRenderer renderer, size_t channels)
    : renderer_(std::move(renderer)), channels_(std::max<size_t>(channels, 1)), staging_(channels_ * 4096) {}

template <class Sample, class Convert>
void IntegerOutput::write(std::span<Sample> out, Convert convert) {
    for (size_t done = 0; done < out.size();) {
        const size_t n = std::min(staging_.size(), out.size() - done);
        std::span<float> chunk(staging_.data(), n);
        std::fill(chunk.begin(), chunk.end(), 0.0f);
        AudioEngine::process(renderer_, chunk, channels_);
        for (size_t i = 0; i < n; ++i) out[done + i] = convert(chunk[i]);
        done += n;
    }
}

void IntegerOutput::write_output_i32(std::span<int32_t> out) {
    write(out, to_i32_sample);
}

void IntegerOutput::write_output_i16(std::span<int16_t> out) {
    write(out, to_i16_sample);
}

NoDeviceRenderer::NoDeviceRenderer(EngineRenderer renderer, Instant now)
    : renderer_(std::move(renderer)), last_(now), scratch_(2 * kMaxFrames) {}

size_t NoDeviceRenderer::frames_for(double seconds, uint32_t rate) {
    const double dt = std::min(std::max(seconds, 0.0), 0.5);
    const uint64_t frames = common::audio_core::saturating_frames(static_cast<double>(rate) * dt);
    return static_cast<size_t>(std::max<uint64_t>(frames, 1));
}

size_t NoDeviceRenderer::advance(Instant now) {
    const double dt = now > last_ ? std::chrono::duration<double>(now - last_).count() : 0.0;
    last_ = std::max(last_, now);
    // All the time that passed is played, in pieces the scratch buffer holds, so the position
    // keeps up with the wall clock however far apart the calls come.
    const size_t frames = frames_for(dt, renderer_.sample_rate());
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(frames - done, kMaxFrames);
        std::span<float> buffer(scratch_.data(), 2 * n);
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        AudioEngine::process(renderer_, buffer, 2);
        done += n;
    }
    return frames;
}

std::optional<LoudnessMeter> LoudnessMeter::make(uint32_t sample_rate) {
    void* state = ebur128_init(2, sample_rate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I |
                                                            EBUR128_MODE_HISTOGRAM);
    if (state == nullptr) return std::nullopt;
    return LoudnessMeter(state, sample_rate);
}

LoudnessMeter::LoudnessMeter(LoudnessMeter&& o) noexcept
    : state_(std::exchange(o.state_, nullptr)), rate_(o.rate_), frames_(o.frames_) {}

LoudnessMeter& LoudnessMeter::operator=(LoudnessMeter&& o) noexcept {
    if (this != &o) {
        destroy_meter(state_);
        state_ = std::exchange(o.state_, nullptr);
        rate_ = o.rate_;
        frames_ = o.frames_;
    }
    return *this;
}

LoudnessMeter::~LoudnessMeter() {
    destroy_meter(state_);
}

void LoudnessMeter::add_frames(std::span<const float> interleaved) {
    const size_t frames = interleaved.size() / 2;
    if (frames == 0 || state_ == nullptr) return;
    if (ebur128_add_frames_float(static_cast<ebur128_state*>(state_), interleaved.data(), frames) == EBUR128_SUCCESS) frames_ += frames;
}

std::optional<double> LoudnessMeter::short_term() const {
    if (state_ == nullptr || frames_ < 3ull * rate_) return std::nullopt;
    double value = 0.0;
    if (ebur128_loudness_shortterm(static_cast<ebur128_state*>(state_), &value) != EBUR128_SUCCESS || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> EngineHandle::read_loudness() {
    const size_t available = samples_.readable() & ~size_t{1};
    staging_.resize(available);
    samples_.read(std::span(staging_));
    if (!meter_) return std::nullopt;
    meter_->add_frames(staging_);
    return meter_->short_term();
}

void EngineHandle::reset_loudness() {
    const size_t available = samples_.readable() & ~size_t{1};
    staging_.resize(available);
    samples_.read(std::span(staging_));
    if (meter_) meter_ = LoudnessMeter::make(sample_rate_);
}

}  // namespace audio::engine
