#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

#include "common/audio_core/frames.h"
#include "audio/effects/build.h"
#include "audio/graph/downmix.h"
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

// round(t x r / s) with a 128-bit intermediate, halves up.
uint64_t nearest_output_frames(uint32_t r, uint32_t s, uint64_t t) {
    if (r == s) return t;
    const unsigned __int128 wide = (static_cast<unsigned __int128>(t) * r * 2 + s) / (static_cast<unsigned __int128>(s) * 2);
    return wide > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(wide);
}

// Source on either side of what a clip plays, so that the stretcher and the resampler have their
// context at the clip's edges. The lead-in is short (still more than the stretcher's longest
// window) because pressing play waits for the stretch to come through it.
constexpr double kLeadInSeconds = 0.1;
constexpr double kMarginSeconds = 0.25;

// A clip's derived sound is made in cells of fixed place in it, each from its own part of the
// source with the lead-in on either side, the earlier easing and fading into the later over 80 ms
// where they meet: the monitor starts making it at the cell where play starts, and what it plays
// there, on either side of where play started and across every later jump, is what an export
// plays. The cell is short because play may start at its end and wait for all of it.
constexpr double kCellSeconds = 2.0;
constexpr double kBlendSeconds = 0.08;

struct ClipSound {
    SharedSound sound;
    const stretch::GrowingStretch* growing = nullptr;
    uint64_t offset = 0;
    // Output frames at the clip's start before its sound begins (a reversed clip that starts past
    // the source's end).
    uint64_t silent = 0;
    // The frames of a sound made in cells where play starts and where a loop goes back to, when
    // they lie in this clip.
    std::optional<uint64_t> played, looped;
};

// Pieces of one clip cut apart still play one sound: a stretcher run over each piece on its own
// starts its phases afresh at the cut, which is heard as a click. A piece continues the one before
// it when both play the same media at the same speed and pitch in the same direction, and it starts
// where the other ends, on the timeline and in the source (within a few frames: the cut's times are
// rounded on the way); played backwards, it ends in the source where the other starts.
constexpr double kJoinFrames = 4.0;

bool continues(const session::MixClip& before, const session::MixClip& after) {
    if (before.media != after.media ||
        std::bit_cast<uint64_t>(before.stretch) != std::bit_cast<uint64_t>(after.stretch) ||
        std::bit_cast<uint32_t>(before.pitch) != std::bit_cast<uint32_t>(after.pitch) ||
        before.reverse != after.reverse)
        return false;
    if (before.start > UINT64_MAX - before.length || before.start + before.length != after.start) return false;
    const auto top = [](const session::MixClip& c) {
        return static_cast<double>(c.offset) + static_cast<double>(c.length) / c.stretch;
    };
    if (before.reverse)
        return std::fabs(static_cast<double>(before.offset) - top(after)) <= kJoinFrames;
    return std::fabs(static_cast<double>(after.offset) - top(before)) <= kJoinFrames;
}

// The stretch a clip shares with the pieces it continues: where the run of pieces starts on the
// timeline, where it lies in the source (its lowest frame, where a reversed run ends), and how long
// it is (session frames).
struct Run {
    uint64_t start = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// For each clip of a track (in the track's order), the run it belongs to.
std::vector<Run> runs_of(const session::MixTrack& track) {
    const auto& clips = *track.clips;
    std::vector<size_t> order(clips.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return clips[a]->start < clips[b]->start; });
    std::vector<Run> runs(clips.size());
    std::vector<size_t> members;
    const auto close = [&] {
        if (members.empty()) return;
        const session::MixClip& first = *clips[members.front()];
        const session::MixClip& last = *clips[members.back()];
        const Run run{first.start, first.reverse ? last.offset : first.offset,
                      last.start + last.length - first.start};
        for (size_t i : members) runs[i] = run;
        members.clear();
    };
    for (size_t i : order) {
        const session::MixClip& clip = *clips[i];
        if (clip.length == 0) {
            runs[i] = {clip.start, clip.offset, 0};
            continue;
        }
        if (!members.empty() && !continues(*clips[members.back()], clip)) close();
        members.push_back(i);
    }
    close();
    return runs;
}

// The slice of the source a run's sound is made from, in the source's own frames, as the key of
// that sound; and the output frame of the sound at which the run starts. The slice starts (played
// backwards, ends) on a frame that lands on a whole output frame, so a slice resampled on its own
// lines up with every other slice of the source. A reversed run that starts past the source's end
// has a head below 0: it plays that many frames of silence before the sound.
struct Slice {
    SoundTable::DerivedKey key;
    int64_t head = 0;
};

Slice slice_of(const session::MixClip& clip, const Run& run, const AudioBuffer& decoded, uint32_t r, uint32_t s) {
    const uint32_t n_rate = std::max<uint32_t>(decoded.sample_rate(), 1);
    const double n = n_rate;
    const uint64_t total = decoded.frames();
    const double first = static_cast<double>(run.offset) * n / s;
    const double span = static_cast<double>(run.length) * n / s / clip.stretch;
    const uint64_t step = n_rate / std::gcd(n_rate, r);
    const auto key = [&](uint64_t a0, uint64_t a1) {
        SoundTable::DerivedKey made{clip.media, std::bit_cast<uint64_t>(clip.stretch), r,
                                    std::bit_cast<uint32_t>(clip.pitch), a0, a1};
        made.reverse = clip.reverse;
        return made;
    };
    if (clip.reverse) {
        // Backwards the run starts at its top frame: the lead-in lies above it.
        const double top = first + span;
        uint64_t a1 =
            std::min(common::audio_core::saturating_frames(std::ceil(top + kLeadInSeconds * n)), total);
        if (a1 % step != 0)
            a1 += step - a1 % step;  // the frames past the source's end are silence
        const uint64_t a0 =
            std::min(a1, common::audio_core::saturating_frames(std::floor(first - kMarginSeconds * n)));
        const double head = (static_cast<double>(a1) - 1.0 - top) * r / n * clip.stretch;
        return {key(a0, a1), static_cast<int64_t>(std::clamp(std::round(head), -9.0e18, 9.0e18))};
    }
    uint64_t a0 = std::min(common::audio_core::saturating_frames(std::floor(first - kLeadInSeconds * n)), total);
    a0 -= a0 % step;
    const uint64_t a1 =
        std::max(a0, std::min(common::audio_core::saturating_frames(std::ceil(first + span + kMarginSeconds * n)), total));
    const uint64_t head = rounded_frames((first - static_cast<double>(a0)) * r / n * clip.stretch);
    return {key(a0, a1), static_cast<int64_t>(std::min<uint64_t>(head, INT64_MAX))};
}

// The source frames a0 .. a1 a sound is made from, folded to stereo, reversed when played
// backwards (frames past the source's end are silence) and at rate r.
std::expected<AudioBuffer, AudioError> cut_source(const AudioBuffer& decoded, uint64_t a0, uint64_t a1, bool reverse,
                                                  uint32_t r) {
    const uint32_t n_rate = std::max<uint32_t>(decoded.sample_rate(), 1);
    const uint64_t have = std::min<uint64_t>(a1, decoded.frames());
    std::vector<std::vector<float>> channels = fold_to_stereo(decoded.channels(), std::min(a0, have), have);
    if (reverse)
        for (auto& channel : channels) {
            channel.resize(a1 - a0, 0.0f);
            std::reverse(channel.begin(), channel.end());
        }
    auto folded = AudioBuffer::make(std::move(channels), n_rate);
    if (!folded || n_rate == r) return folded;
    return stretch::resample(*folded, r);
}

// Frames i0 .. i1 - 1 of what cut_source gives for a0 .. a1, cut from only the source they come
// from (with a few frames more for the resampler). Frames past the source's end are silence.
std::expected<AudioBuffer, AudioError> cut_part(const AudioBuffer& decoded, uint64_t a0, uint64_t a1, bool reverse,
                                                uint32_t r, uint64_t i0, uint64_t i1) {
    const uint32_t n_rate = std::max<uint32_t>(decoded.sample_rate(), 1);
    const uint64_t step = n_rate / std::gcd(n_rate, r);
    // Source frames from the slice's first (backwards, its last), on a frame that lands on a whole
    // output frame.
    uint64_t q0 = static_cast<uint64_t>(static_cast<unsigned __int128>(i0) * n_rate / r);
    q0 -= q0 % step;
    const uint64_t q1 = std::min<uint64_t>(
        a1 - a0, static_cast<uint64_t>((static_cast<unsigned __int128>(i1) * n_rate + r - 1) / r) + 2 * step);
    auto part = q0 >= q1 ? AudioBuffer::make(std::vector<std::vector<float>>(std::min<size_t>(decoded.channel_count(), 2)), r)
                         : reverse ? cut_source(decoded, a1 - q1, a1 - q0, true, r)
                                   : cut_source(decoded, a0 + q0, a0 + q1, false, r);
    if (!part) return part;
    const uint64_t base = static_cast<uint64_t>(static_cast<unsigned __int128>(q0) * r / n_rate);
    std::vector<std::vector<float>> channels;
    for (const auto& channel : part->channels()) {
        std::vector<float>& out = channels.emplace_back(i1 - i0, 0.0f);
        const uint64_t lo = std::min<uint64_t>(i0 - base, channel.size());
        const uint64_t hi = std::min<uint64_t>(i1 - base, channel.size());
        std::copy(channel.begin() + static_cast<ptrdiff_t>(lo), channel.begin() + static_cast<ptrdiff_t>(hi), out.begin());
    }
    return AudioBuffer::make(std::move(channels), r);
}

// The clip's sound at the output rate, stretched and transposed, and the frame of it to start at.
// Only the part of the source the clip plays (with a margin) is resampled, stretched and folded to
// stereo, so a short clip of a long source costs what the clip costs. It is made in cells on
// threads of its own, from the cell where play is (`play_at`, an output frame of the timeline) and
// the one a loop goes back to (`loop_at`), or from the clip's start.
std::expected<ClipSound, AudioError> clip_sound(SoundTable& sounds, const session::MixClip& clip, const Run& run,
                                                const SharedSound& decoded, uint32_t r, uint32_t s,
                                                std::optional<uint64_t> play_at, std::optional<uint64_t> loop_at) {
    const uint32_t n_rate = std::max<uint32_t>(decoded->sample_rate(), 1);
    const bool plain = clip.stretch == 1.0 && clip.pitch == 0.0f && n_rate == r &&
                       decoded->channel_count() <= 2 && !clip.reverse;
    if (plain) return ClipSound{decoded, nullptr, nearest_output_frames(r, s, clip.offset), 0, {}, {}};
    // The piece reads the run's sound on from where the piece before it left off, frame for frame.
    const uint64_t piece_start = nearest_output_frames(r, s, clip.start);
    const uint64_t into_run = piece_start - nearest_output_frames(r, s, run.start);
    if (clip.stretch != 1.0 && !(clip.stretch >= 0.1 && clip.stretch <= 10.0))
        return std::unexpected(AudioError::invalid("stretch out of range"));
    if (clip.pitch != 0.0f && !(std::fabs(clip.pitch) <= 36.0f))
        return std::unexpected(AudioError::invalid("pitch out of range"));

    const Slice slice = slice_of(clip, run, *decoded, r, s);
    const uint64_t a0 = slice.key.first, a1 = slice.key.end;
    const SoundTable::DerivedKey& key = slice.key;
    // Where the piece starts in the run's sound; before the sound's first frame it is silent.
    const __int128 at = static_cast<__int128>(slice.head) + into_run;
    const uint64_t offset = at <= 0 ? 0 : at >= UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(at);
    const uint64_t silent = at >= 0 ? 0 : static_cast<uint64_t>(std::min<__int128>(-at, UINT64_MAX));
    // The frames of the sound play starts at and a loop goes back to, when they are in this piece.
    const uint64_t piece_end = nearest_output_frames(r, s, clip.start + clip.length);
    const auto here = [&](std::optional<uint64_t> at) -> std::optional<uint64_t> {
        if (!at || *at < piece_start || *at >= piece_end) return std::nullopt;
        return offset + (*at - piece_start);
    };
    const std::optional<uint64_t> played = here(play_at), looped = here(loop_at);
    if (const DerivedSound* found = sounds.derived(key))
        return ClipSound{found->sound, found->growing, offset, silent, played, looped};

    const bool moved = clip.stretch != 1.0 || clip.pitch != 0.0f;
    // The cut's length is known without cutting: what the source holds of the slice (the whole
    // slice backwards), at the output rate.
    const size_t channels = std::min<size_t>(decoded->channel_count(), 2);
    const uint64_t have = std::min<uint64_t>(a1, decoded->frames());
    const uint64_t cut = stretch::resampled_frames(clip.reverse ? a1 - a0 : have - std::min(a0, have), n_rate, r);
    const uint64_t frames = moved && clip.stretch != 1.0 ? rounded_frames(clip.stretch * static_cast<double>(cut)) : cut;
    if (channels == 0 || cut == 0 || frames == 0) {
        auto made = cut_source(*decoded, a0, a1, clip.reverse, r);
        if (!made) return std::unexpected(made.error());
        if (moved) {
            auto stretched = stretch::time_stretch(*made, frames, clip.pitch);
            if (!stretched) return std::unexpected(stretched.error());
            made = std::move(*stretched);
        }
        auto shared = std::make_shared<const AudioBuffer>(std::move(*made));
        sounds.put_derived(key, {shared, nullptr});
        return ClipSound{std::move(shared), nullptr, offset, silent, {}, {}};
    }
    // The speed and the pitch are one stretcher pass, which can grow while the graph plays: a
    // second pass would have to read the first one's output whole before any of it sounds.
    stretch::GrowingStretch::Cells cells;
    cells.input_frames = cut;
    cells.frames = frames;
    cells.cell = std::max<uint64_t>(rounded_frames(kCellSeconds * r), 1);
    cells.blend = moved ? rounded_frames(kBlendSeconds * r) : 0;
    cells.context = rounded_frames(kLeadInSeconds * r);
    cells.moved = moved;
    auto growing = stretch::GrowingStretch::in_cells(
        channels, r, cells, clip.pitch,
        [decoded, a0, a1, reverse = clip.reverse, r](uint64_t i0, uint64_t i1) {
            return cut_part(*decoded, a0, a1, reverse, r, i0, i1);
        },
        played.value_or(looped.value_or(offset)), played ? looped : std::nullopt);
    const stretch::GrowingStretch* raw = growing.get();
    DerivedSound derived{SharedSound(growing, &raw->sound()), raw};
    sounds.put_derived(key, derived);
    return ClipSound{std::move(derived.sound), raw, offset, silent, played, looped};
}

}  // namespace

void SoundTable::put_decoded(uint64_t media, SharedSound sound) {
    if (auto found = decoded_.find(media); found != decoded_.end() && found->second.sound == sound) {
        found->second.round = round_;
        return;
    }
    std::erase_if(derived_, [media](const auto& entry) { return entry.first.media == media; });
    decoded_[media] = {std::move(sound), round_};
}

const SharedSound* SoundTable::decoded(uint64_t media) {
    auto found = decoded_.find(media);
    if (found == decoded_.end()) return nullptr;
    found->second.round = round_;
    return &found->second.sound;
}

const DerivedSound* SoundTable::derived(const DerivedKey& key) {
    auto found = derived_.find(key);
    if (found == derived_.end()) return nullptr;
    found->second.round = round_;
    return &found->second.sound;
}

void SoundTable::put_derived(const DerivedKey& key, DerivedSound sound) {
    derived_[key] = {std::move(sound), round_};
}

void SoundTable::forget_unused() {
    std::erase_if(decoded_, [this](const auto& entry) { return entry.second.round != round_; });
    std::erase_if(derived_, [this](const auto& entry) { return entry.second.round != round_; });
    ++round_;
}

std::expected<AudioGraph, AudioError> compile_session(const AudioSession& session, SoundTable& sounds,
                                                      uint32_t output_rate, uint64_t block_frames,
                                                      std::optional<PlayStart> play) {
    if (auto ok = session::check_session(session); !ok) return std::unexpected(ok.error());
    Mixer::start_helpers();
    const uint32_t r = std::max<uint32_t>(output_rate, 1);
    const uint32_t s = std::max<uint32_t>(session.sample_rate, 1);
    AudioGraph graph;
    graph.bus_order = *session::order_bus_graph(*session.buses);

    std::vector<uint64_t> media_ids;
    for (const auto& entry : *session.media) media_ids.push_back(entry->id);
    std::sort(media_ids.begin(), media_ids.end());

    // Every clip's stretch is started before any is waited for, so they are made side by side.
    struct Wait {
        const stretch::GrowingStretch* growing;
        uint64_t start, end, offset;
    };
    std::vector<Wait> waits;
    uint64_t end = 0;
    const uint64_t from = play ? nearest_output_frames(r, s, play->play_from) : 0;
    const std::optional<uint64_t> play_at = play ? std::optional<uint64_t>(from) : std::nullopt;
    const std::optional<uint64_t> loop_at =
        play && play->loop_from ? std::optional<uint64_t>(nearest_output_frames(r, s, *play->loop_from)) : std::nullopt;
    // Where each sound made in cells is wanted first and next, over all the clips that play it.
    std::map<const stretch::GrowingStretch*, std::pair<std::optional<uint64_t>, std::optional<uint64_t>>> wants;
    for (const auto& shared : *session.tracks) {
        const session::MixTrack& track = *shared;
        GraphTrack out;
        const std::vector<Run> runs = runs_of(track);
        for (size_t index = 0; index < track.clips->size(); ++index) {
            const session::MixClip& clip = *(*track.clips)[index];
            const uint64_t clip_end = clip.start > UINT64_MAX - clip.length ? UINT64_MAX : clip.start + clip.length;
            end = std::max(end, nearest_output_frames(r, s, clip_end));
            if (clip.skip || clip.length == 0 || !std::binary_search(media_ids.begin(), media_ids.end(), clip.media))
                continue;
            const SharedSound* decoded = sounds.decoded(clip.media);
            if (decoded == nullptr) continue;
            const auto add = [&](const session::MixClip& part, const Run& run) -> std::optional<AudioError> {
                auto sound = clip_sound(sounds, part, run, *decoded, r, s, play_at, loop_at);
                if (!sound) return sound.error();
                if (sound->growing != nullptr && (sound->played || sound->looped)) {
                    auto& want = wants[sound->growing];
                    if (sound->played) want.first = sound->played;
                    if (sound->looped) want.second = sound->looped;
                }
                const uint64_t part_end = part.start + part.length;
                GraphClip g;
                g.fade_in = to_output_frames(r, s, part.fade_in);
                g.fade_in_shape = part.fade_in_shape;
                g.fade_out = to_output_frames(r, s, part.fade_out);
                g.fade_out_shape = part.fade_out_shape;
                g.sound = std::move(sound->sound);
                // The ends are converted, not the length, so clips that touch still touch.
                g.start = nearest_output_frames(r, s, part.start);
                g.length = nearest_output_frames(r, s, part_end) - g.start;
                if (sound->silent >= g.length)
                    return std::nullopt;
                g.start += sound->silent;
                g.length -= sound->silent;
                g.offset = sound->offset;
                if (const stretch::GrowingStretch* growing = sound->growing) {
                    waits.push_back({growing, g.start, g.start + g.length, g.offset});
                    g.growing = growing;
                }
                g.gain = part.gain_db <= -144.0f ? 0.0f : std::pow(10.0f, part.gain_db / 20.0f);
                // Constant power, 0 dB at the centre: a sound panned hard to one side is 3 dB up there.
                if (part.pan != 0.0f && std::isfinite(part.pan)) {
                    const float theta = (std::clamp(part.pan, -1.0f, 1.0f) + 1.0f) * 0.5f * 1.5707964f;
                    g.pan_left = std::cos(theta) * 1.4142135f;
                    g.pan_right = std::sin(theta) * 1.4142135f;
                }
                g.volume_curve = effects::build_curve(r, s, part.volume_points);
                g.pan_curve = effects::build_curve(r, s, part.pan_points);
                g.key_offset = g.start - std::min(g.start, nearest_output_frames(r, s, clip.start));
                out.longest_clip = std::max(out.longest_clip, g.length);
                out.clips.push_back(std::move(g));
                return std::nullopt;
            };
            if (auto failed = add(clip, runs[index])) return std::unexpected(*failed);
        }
        std::stable_sort(out.clips.begin(), out.clips.end(),
                         [](const GraphClip& a, const GraphClip& b) { return a.start < b.start; });
        out.channels = std::min<uint64_t>(std::max<uint64_t>(track.channels, 1), 2);
        out.chain = effects::build_effect_node(track.rack, r, out.channels, {r, s});
        out.heavy = effects::chain_latency(out.chain) > 0;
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
    for (const auto& [growing, want] : wants)
        growing->want(want.first.value_or(*want.second), want.first ? want.second : std::nullopt);
    // Play goes on while this waits: the lead is kept ahead of where play has got to by now.
    for (const Wait& wait : waits) {
        for (uint64_t asked = 0;;) {
            uint64_t first = 0, need = UINT64_MAX;
            if (play) {
                const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - play->pressed).count();
                const uint64_t at = from + static_cast<uint64_t>(std::max(since, 0.0) * r);
                const uint64_t until = std::min(wait.end, at > UINT64_MAX - play->lead ? UINT64_MAX : at + play->lead);
                need = at < wait.end && until > wait.start ? wait.offset + (until - wait.start) : 0;
                first = wait.offset + (std::max(at, wait.start) - wait.start);
            }
            if (need <= asked) break;
            if (!wait.growing->wait_for(std::min(first, need), need))
                return std::unexpected(AudioError::invalid("audio too short to stretch"));
            asked = need;
        }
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

AudioGraph fresh_copy(const AudioGraph& g) {
    // A fader as made: no glide from a last block, the mute fade where the switch puts it.
    const auto fresh = [](GraphFader fader) {
        fader.applied.reset();
        fader.mute_ramp = fader.mute ? 0.0f : 1.0f;
        return fader;
    };
    AudioGraph copy;
    const uint32_t rate = g.sample_rate;
    for (const GraphTrack& t : g.tracks) {
        GraphTrack& out = copy.tracks.emplace_back();
        out.output = t.output;
        out.clips = t.clips;
        out.fader = fresh(t.fader);
        out.sends = t.sends;
        out.chain = effects::rebuild_chain(t.chain, rate, t.channels);
        out.buffer = t.buffer;
        out.delay = t.delay;
        if (out.delay)
            for (auto& channel : out.delay->channels) std::fill(channel.begin(), channel.end(), 0.0f);
        out.ducking = t.ducking;
        out.id = t.id;
        out.channels = t.channels;
        out.longest_clip = t.longest_clip;
        out.role = t.role;
        out.heavy = t.heavy;
    }
    for (const GraphBus& b : g.buses) {
        GraphBus& out = copy.buses.emplace_back();
        out.output = b.output;
        out.fader = fresh(b.fader);
        out.sends = b.sends;
        out.chain = effects::rebuild_chain(b.chain, rate, 2);
        out.buffer = b.buffer;
    }
    copy.bus_order = g.bus_order;
    copy.master = fresh(g.master);
    copy.master_chain = effects::rebuild_chain(g.master_chain, rate, 2);
    copy.stereo_scratch = g.stereo_scratch;
    copy.mono_scratch = g.mono_scratch;
    copy.levels = g.levels;
    copy.block_frames = g.block_frames;
    copy.end = g.end;
    copy.latency = g.latency;
    copy.sample_rate = g.sample_rate;
    copy.any_solo = g.any_solo;
    return copy;
}

bool wait_until_made(const AudioGraph& graph, uint64_t position, uint64_t frames) {
    const uint64_t end = position > UINT64_MAX - frames ? UINT64_MAX : position + frames;
    bool ok = true;
    for (const GraphTrack& track : graph.tracks)
        for (const GraphClip& clip : track.clips) {
            if (clip.growing == nullptr || clip.start >= end) continue;
            const uint64_t clip_end = clip.start > UINT64_MAX - clip.length ? UINT64_MAX : clip.start + clip.length;
            if (clip_end <= position) continue;
            const uint64_t need = std::min(end, clip_end) - clip.start;
            const uint64_t first = clip.offset + (std::max(position, clip.start) - clip.start);
            ok = clip.growing->wait_for(first, clip.offset > UINT64_MAX - need ? UINT64_MAX : clip.offset + need) && ok;
        }
    return ok;
}

}  // namespace audio::graph
