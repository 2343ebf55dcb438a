#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"
#include "audio/effects/effect_node.h"
#include "document/shared.h"

// The description of a mix, as the mixdown and the monitor build it and as compilation checks it.
// Times are frames at the session's rate; volumes in dB; pan -1 (left) .. 1 (right).
namespace audio::session {

using common::audio_core::AudioError;
using common::audio_core::SoundLimits;
using effects::MixPoint;
using effects::RackEntry;
using document::Shared;
using document::SharedList;

struct LoudnessTarget {
    double target = -23.0;  // LUFS
    double peak = -1.0;     // dB
};

// Pan laws: 0 constant power, 1 compromise, 2 linear, 3 balance.
struct MixFader {
    std::vector<MixPoint> volume_points;
    std::vector<MixPoint> pan_points;
    float volume_db = 0.0f;
    float pan = 0.0f;
    bool mute = false;
    bool solo = false;
    uint8_t pan_law = 0;
};

struct MixSend {
    std::vector<MixPoint> level_points;
    uint64_t target = 0;
    float level_db = 0.0f;
    uint8_t pre_fader = 0;
};

// 0 dialogue, 1 music, 2 effects, 3 ambience, 4 none. Dialogue is what ducking listens to.
enum class MixRole : uint8_t { Dialogue, Music, Effects, Ambience, None };

struct MixClip {
    std::string name;
    uint64_t fade_in = 0;
    uint8_t fade_in_shape = 0;
    uint64_t fade_out = 0;
    uint8_t fade_out_shape = 0;
    uint64_t id = 0;
    uint64_t media = 0;
    uint64_t start = 0;
    // Where in the unstretched sound the clip begins.
    uint64_t offset = 0;
    uint64_t length = 0;
    // Length factor of the sound: 2 plays it half as fast.
    double stretch = 1.0;
    float pitch = 0.0f;
    // Played backwards: from offset + length / stretch in the sound down to offset.
    bool reverse = false;
    float gain_db = 0.0f;
    // The clip's own fixed pan, -1 (left) .. 1 (right), before the track's fader.
    float pan = 0.0f;
    // The clip's keyed volume (dB, -96 .. 24) and pan, in session frames from the clip's start;
    // where there are points they take the place of gain_db and pan.
    std::vector<MixPoint> volume_points;
    std::vector<MixPoint> pan_points;
    bool skip = false;
};

struct MixTrack {
    std::optional<uint64_t> output;  // a bus id; none is the master
    std::string name;
    MixFader fader;
    std::vector<MixSend> sends;
    std::vector<RackEntry> rack;
    std::optional<float> ducking;  // dB
    SharedList<MixClip> clips;
    uint64_t id = 0;
    uint64_t channels = 2;
    MixRole role = MixRole::None;
};

struct MixBus {
    std::optional<uint64_t> output;
    MixFader fader;
    std::vector<MixSend> sends;
    std::vector<RackEntry> rack;
    uint64_t id = 0;
};

// A media id, or a clip job's key, whose sound clips play.
struct MediaEntry {
    uint64_t id = 0;
};

struct SessionMarker {
    uint64_t time = 0;
};

struct AudioSession {
    std::optional<LoudnessTarget> loudness_target;
    MixFader master;
    std::vector<RackEntry> master_rack;
    SharedList<MixTrack> tracks;
    SharedList<MixBus> buses;
    SharedList<MediaEntry> media;
    SharedList<SessionMarker> markers;
    uint64_t next_id = 1;
    uint32_t sample_rate = 48'000;

    // The empty session at a rate (not checked here).
    static AudioSession make(uint32_t sample_rate);
};

// Damaged "no channels"; Limit "{n} channels" above the limit; Limit "sample rate {n} Hz" outside
// the limit's rates (both ends allowed).
std::expected<void, AudioError> check_audio_format(const SoundLimits& limits, uint32_t sample_rate,
                                                   uint64_t channels);

// Damaged "volume or pan out of range" unless the fader's volumes lie in -144..24 dB and its pans
// in -1..1 (NaN fails).
std::expected<void, AudioError> check_volume_pan(const MixFader& fader);

// The counts, then each send's bus and level, then each effect's settings and automation; adds
// the automation points seen to `automation`.
std::expected<void, AudioError> check_racks_and_sends(size_t max_effects, size_t max_sends,
                                                      std::span<const uint64_t> bus_ids,
                                                      std::span<const RackEntry> rack,
                                                      std::span<const MixSend> sends, uint64_t& automation);

// Bus indices so that a bus comes before every bus it feeds; Damaged "buses feed each other in a
// loop" when no such order exists.
std::expected<std::vector<size_t>, AudioError> order_bus_graph(std::span<const Shared<MixBus>> buses);

// Every check of a session before it is compiled; the first violation wins.
std::expected<void, AudioError> check_session(const AudioSession& session);

}  // namespace audio::session
