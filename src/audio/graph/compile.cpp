#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/audio_core/frames.h"
#include "audio/effects/build.h"
#include "audio/graph/graph.h"
#include "audio/stretch/stretch.h"

namespace audio::graph {
namespace {

using common::audio_core::rounded_frames;
using effects::to_output_frames;
using session::MixFader;
using session::MixSend;

GraphFader make_fader(const MixFader& fader, uint32_t r, uint32_t s) {
    GraphFader out;
    out.volume_curve = effects::build_curve(r, s, fader.volume_points);
    out.pan_curve = effects::build_curve(r, s, fader.pan_points);
    out.volume_db = fader.volume_db;
    out.pan = fader.pan;
    out.mute_ramp = fader.mute ? 0.0f : 1.0f;
    out.mute = fader.mute;
    out.solo = fader.solo;
    out.pan_law = fader.pan_law;
    return out;
}

std::optional<size_t> bus_index(const AudioSession& session, std::optional<uint64_t> id) {
    if (!id) return std::nullopt;
    const auto& buses = *session.buses;
    for (size_t i = 0; i < buses.size(); ++i)
        if (buses[i]->id == *id) return i;
    return std::nullopt;
}

std::vector<GraphSend> build_sends(const AudioSession& session, std::span<const MixSend> sends, uint32_t r,
                                   uint32_t s) {
    std::vector<GraphSend> out;
    for (const MixSend& send : sends) {
        auto bus = bus_index(session, send.target);
        if (!bus) continue;
        out.push_back({effects::build_curve(r, s, send.level_points), *bus, send.level_db, send.pre_fader});
    }
    return out;
}

std::vector<std::vector<float>> zeros(size_t channels, uint64_t frames) {
    return std::vector<std::vector<float>>(channels, std::vector<float>(frames, 0.0f));
}

std::expected<SharedSound, AudioError> clip_sound(SoundTable& sounds, const session::MixClip& clip,
                                                  const SharedSound& decoded, uint32_t rate) {
    const SoundTable::DerivedKey key{clip.media, std::bit_cast<uint64_t>(clip.stretch), rate,
                                     std::bit_cast<uint32_t>(clip.pitch)};
    if (const SharedSound* found = sounds.derived(key)) return *found;
    if (clip.stretch == 1.0 && clip.pitch == 0.0f && decoded->sample_rate() == rate) return decoded;
    std::optional<AudioBuffer> made;
    if (decoded->sample_rate() != rate) {
        auto converted = stretch::resample(*decoded, rate);
        if (!converted) return std::unexpected(converted.error());
        made = std::move(*converted);
    }
    const AudioBuffer* current = made ? &*made : decoded.get();
    if (clip.stretch != 1.0) {
        if (!(clip.stretch >= 0.1 && clip.stretch <= 10.0))
            return std::unexpected(AudioError::invalid("stretch out of range"));
        auto stretched = stretch::time_stretch(*current, rounded_frames(clip.stretch * current->frames()), 0.0f);
        if (!stretched) return std::unexpected(stretched.error());
        made = std::move(*stretched);
        current = &*made;
    }
    if (clip.pitch != 0.0f) {
        if (!(std::fabs(clip.pitch) <= 36.0f)) return std::unexpected(AudioError::invalid("pitch out of range"));
        auto shifted = stretch::time_stretch(*current, current->frames(), clip.pitch);
        if (!shifted) return std::unexpected(shifted.error());
        made = std::move(*shifted);
    }
    auto shared = std::make_shared<const AudioBuffer>(std::move(*made));
    sounds.put_derived(key, shared);
    return shared;
}

}  // namespace

void SoundTable::put_decoded(uint64_t media, SharedSound sound) {
    std::erase_if(derived_, [media](const auto& entry) { return entry.first.media == media; });
    decoded_[media] = std::move(sound);
}

const SharedSound* SoundTable::decoded(uint64_t media) const {
    auto found = decoded_.find(media);
    return found == decoded_.end() ? nullptr : &found->second;
}

const SharedSound* SoundTable::derived(const DerivedKey& key) const {
    auto found = derived_.find(key);
    return found == derived_.end() ? nullptr : &found->second;
}

std::expected<AudioGraph, AudioError> compile_session(const AudioSession& session, SoundTable& sounds,
                                                      uint32_t output_rate, uint64_t block_frames) {
    if (auto ok = session::check_session(session); !ok) return std::unexpected(ok.error());
    const uint32_t r = std::max<uint32_t>(output_rate, 1);
    const uint32_t s = std::max<uint32_t>(session.sample_rate, 1);
    AudioGraph graph;
    graph.bus_order = *session::order_bus_graph(*session.buses);

    std::vector<uint64_t> media_ids;
    for (const auto& entry : *session.media) media_ids.push_back(entry->id);
    std::sort(media_ids.begin(), media_ids.end());

    uint64_t end = 0;
    for (const auto& shared : *session.tracks) {
        const session::MixTrack& track = *shared;
        GraphTrack out;
        for (const auto& c : *track.clips) {
            const session::MixClip& clip = *c;
            const uint64_t clip_end = clip.start > UINT64_MAX - clip.length ? UINT64_MAX : clip.start + clip.length;
            end = std::max(end, to_output_frames(r, s, clip_end));
            if (clip.skip || clip.length == 0 || !std::binary_search(media_ids.begin(), media_ids.end(), clip.media))
                continue;
            const SharedSound* decoded = sounds.decoded(clip.media);
            if (decoded == nullptr) continue;
            auto sound = clip_sound(sounds, clip, *decoded, r);
            if (!sound) return std::unexpected(sound.error());
            GraphClip g;
            g.fade_in = to_output_frames(r, s, clip.fade_in);
            g.fade_in_shape = clip.fade_in_shape;
            g.fade_out = to_output_frames(r, s, clip.fade_out);
            g.fade_out_shape = clip.fade_out_shape;
            g.sound = std::move(*sound);
            g.start = to_output_frames(r, s, clip.start);
            g.length = to_output_frames(r, s, clip.length);
            g.offset = rounded_frames(static_cast<double>(clip.offset) * r / s * clip.stretch);
            g.gain = clip.gain_db <= -144.0f ? 0.0f : std::pow(10.0f, clip.gain_db / 20.0f);
            out.longest_clip = std::max(out.longest_clip, g.length);
            out.clips.push_back(std::move(g));
        }
        std::stable_sort(out.clips.begin(), out.clips.end(),
                         [](const GraphClip& a, const GraphClip& b) { return a.start < b.start; });
        out.channels = std::min<uint64_t>(std::max<uint64_t>(track.channels, 1), 2);
        out.chain = effects::build_effect_node(track.rack, r, out.channels, {r, s});
        graph.latency = std::max<uint64_t>(graph.latency, effects::chain_latency(out.chain));
        out.output = bus_index(session, track.output);
        out.fader = make_fader(track.fader, r, s);
        out.sends = build_sends(session, track.sends, r, s);
        if (track.ducking) {
            const float d = std::fabs(*track.ducking);
            out.ducking = d >= 144.0f ? 0.0f : std::pow(10.0f, -d / 20.0f);
        }
        out.id = track.id;
        out.role = track.role;
        out.buffer = zeros(out.channels, block_frames);
        graph.any_solo = graph.any_solo || track.fader.solo;
        graph.tracks.push_back(std::move(out));
    }
    for (GraphTrack& track : graph.tracks) {
        const uint64_t own = effects::chain_latency(track.chain);
        if (own < graph.latency) track.delay = CompensationDelay{zeros(track.channels, graph.latency - own), 0};
    }
    for (const auto& bus : *session.buses) {
        GraphBus out;
        out.output = bus_index(session, bus->output);
        out.fader = make_fader(bus->fader, r, s);
        out.sends = build_sends(session, bus->sends, r, s);
        out.chain = effects::build_effect_node(bus->rack, r, 2, {r, s});
        out.buffer = zeros(2, block_frames);
        graph.buses.push_back(std::move(out));
    }
    graph.end = end;
    graph.master = make_fader(session.master, r, s);
    graph.master_chain = effects::build_effect_node(session.master_rack, r, 2, {r, s});
    for (auto& scratch : graph.stereo_scratch) scratch = zeros(2, block_frames);
    for (auto& scratch : graph.mono_scratch) scratch.assign(block_frames, 0.0f);
    graph.levels = std::make_shared<LevelCells>(graph.tracks.size() + graph.buses.size() + 1);
    graph.block_frames = block_frames;
    graph.sample_rate = output_rate;
    return graph;
}

}  // namespace audio::graph
