/*
 * Validates a mix description and finds an order in which its buses can be processed.
 * check_session walks the whole session and hands a sorted list of bus ids and a running count of
 * automation points to check_racks_and_sends, for the tracks, then the buses, then the master. Its
 * list size limits come before those walks, and the loop test comes last, once bus ids are known
 * to be unique and every target to exist. A violation ends the check at once: Damaged for
 * contradictory or out-of-range data, Limit for sizes and rates beyond what is supported.
 */
#include "audio/session/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "audio/effects/settings.h"
#include "document/text_chars.h"

namespace audio::session {
namespace {

constexpr size_t kMaxTracks = 512;
constexpr size_t kMaxBuses = 64;
constexpr size_t kMaxMedia = 20'000;
constexpr size_t kMaxMarkers = 20'000;
// This and kMaxAutomation cap totals over the whole session, not per track: 200 tracks may hold
// 1,000 clips each, and then no track can take another.
constexpr uint64_t kMaxClips = 200'000;
constexpr uint64_t kMaxAutomation = 1'000'000;
constexpr size_t kMaxRack = 32;
constexpr size_t kMaxSends = 16;
constexpr size_t kMaxName = 1'000;

// The unexpected value converts to any std::expected whose error is AudioError, so one helper
// serves both the void checks and order_bus_graph, which returns a vector.
std::unexpected<AudioError> damaged(const char* text) {
    return std::unexpected(AudioError::damaged(text));
}
std::unexpected<AudioError> too_many(const char* what) {
    return std::unexpected(AudioError::limit(fmt::format("too many {}", what)));
}

// Both ends are allowed. NaN makes the comparisons false and is rejected; testing for v < lo || v
// > hi instead would let it through.
bool within(double v, double lo, double hi) {
    return v >= lo && v <= hi;
}

// The ids must be in ascending order, or the binary search can miss a bus that exists.
bool has_bus(std::span<const uint64_t> ids, uint64_t id) {
    return std::binary_search(ids.begin(), ids.end(), id);
}

}  // namespace

AudioSession AudioSession::make(uint32_t sample_rate) {
    AudioSession session;
    session.sample_rate = sample_rate;
    return session;
}

std::expected<void, AudioError> check_audio_format(const SoundLimits& limits, uint32_t sample_rate,
                                                   uint64_t channels) {
    if (channels == 0) return damaged("no channels");
    if (channels > limits.max_channels)
        return std::unexpected(AudioError::limit(fmt::format("{} channels", channels)));
    if (sample_rate < limits.min_sample_rate || sample_rate > limits.max_sample_rate)
        return std::unexpected(AudioError::limit(fmt::format("sample rate {} Hz", sample_rate)));
    return {};
}

std::expected<void, AudioError> check_volume_pan(const MixFader& fader) {
    bool ok = within(fader.volume_db, -144, 24) && within(fader.pan, -1, 1);
    for (const MixPoint& p : fader.volume_points) ok = ok && within(p.value, -144, 24);
    for (const MixPoint& p : fader.pan_points) ok = ok && within(p.value, -1, 1);
    if (!ok) return damaged("volume or pan out of range");
    return {};
}

std::expected<void, AudioError> check_racks_and_sends(size_t max_effects, size_t max_sends,
                                                      std::span<const uint64_t> bus_ids,
                                                      std::span<const RackEntry> rack,
                                                      std::span<const MixSend> sends, uint64_t& automation) {
    if (rack.size() > max_effects) return too_many("effects in one rack");
    if (sends.size() > max_sends) return too_many("sends");
    for (const MixSend& send : sends) {
        if (!has_bus(bus_ids, send.target)) return damaged("a send goes to a missing bus");
        bool ok = within(send.level_db, -144, 24);
        for (const MixPoint& p : send.level_points) ok = ok && within(p.value, -144, 24);
        if (!ok) return damaged("send level out of range");
        // Added to, not reset, so a caller can total many racks by starting from zero once. After
        // a failure the count is only partial.
        automation += send.level_points.size();
    }
    for (const RackEntry& entry : rack) {
        if (!effects::effect_in_range(entry.effect)) return damaged("effect setting out of range");
        for (const auto& [param, points] : entry.automation) {
            // The range test above sees the entry's effect, not its keyed values, which need only
            // be finite here.
            for (const MixPoint& p : points)
                if (!std::isfinite(p.value)) return damaged("effect setting out of range");
            automation += points.size();
        }
    }
    return {};
}

std::expected<std::vector<size_t>, AudioError> order_bus_graph(std::span<const Shared<MixBus>> buses) {
    const size_t n = buses.size();
    std::map<uint64_t, size_t> index;
    // Edges are kept by position, so ids are mapped to indices first. A repeated id would keep
    // just its last position, which is why check_session rejects duplicates before calling this.
    for (size_t i = 0; i < n; ++i) index[buses[i]->id] = i;
    std::vector<std::vector<size_t>> edges(n);
    std::vector<size_t> incoming(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // An id without a bus is ignored, not reported. Two routes to the same bus add two edges
        // and raise its count by 2; both are taken off again when bus i is placed.
        auto add = [&](uint64_t id) {
            auto found = index.find(id);
            if (found == index.end()) return;
            edges[i].push_back(found->second);
            ++incoming[found->second];
        };
        for (const MixSend& send : buses[i]->sends) add(send.target);
        if (buses[i]->output) add(*buses[i]->output);
    }
    // Holds the buses whose feeders are all placed. The last one pushed leaves first, so three
    // unconnected buses come out as 2, 1, 0.
    std::vector<size_t> stack;
    for (size_t i = 0; i < n; ++i)
        if (incoming[i] == 0) stack.push_back(i);
    std::vector<size_t> order;
    order.reserve(n);
    while (!stack.empty()) {
        const size_t bus = stack.back();
        stack.pop_back();
        order.push_back(bus);
        // If buses 0 and 1 both feed bus 2, its count starts at 2; placing bus 1 leaves 1, placing
        // bus 0 leaves 0, and the order is 1, 0, 2.
        for (size_t target : edges[bus])
            if (--incoming[target] == 0) stack.push_back(target);
    }
    // Buses on a loop, and those fed from one, never reach a count of zero, so they are absent
    // from the order.
    if (order.size() != n) return damaged("buses feed each other in a loop");
    return order;
}

std::expected<void, AudioError> check_session(const AudioSession& session) {
    // A session has no channel count of its own; passing 1 leaves the sample rate as the thing
    // under test.
    if (auto ok = check_audio_format(SoundLimits{}, session.sample_rate, 1); !ok) return ok;
    const auto& tracks = *session.tracks;
    const auto& buses = *session.buses;
    if (tracks.size() > kMaxTracks) return too_many("tracks");
    if (buses.size() > kMaxBuses) return too_many("buses");
    if (session.media->size() > kMaxMedia) return too_many("media files");
    if (session.markers->size() > kMaxMarkers) return too_many("markers");

    std::set<uint64_t> media_ids;
    for (const auto& entry : *session.media) media_ids.insert(entry->id);
    std::vector<uint64_t> bus_ids;
    for (const auto& bus : buses) bus_ids.push_back(bus->id);
    // Sorting serves has_bus and also puts equal ids side by side for unique: 100, 7, 100 shrinks
    // to 7, 100, two ids for three buses.
    std::sort(bus_ids.begin(), bus_ids.end());
    bus_ids.erase(std::unique(bus_ids.begin(), bus_ids.end()), bus_ids.end());
    if (bus_ids.size() < buses.size()) return damaged("two buses share an id");

    uint64_t automation = 0;
    uint64_t clips = 0;
    std::set<uint64_t> track_ids;
    for (const auto& shared : tracks) {
        const MixTrack& track = *shared;
        if (!track_ids.insert(track.id).second) return damaged("two tracks share an id");
        if (track.channels != 1 && track.channels != 2) return damaged("tracks are mono or stereo");
        if (document::count_chars(track.name) > kMaxName)
            return std::unexpected(AudioError::limit("track name too long"));
        if (track.output && !has_bus(bus_ids, *track.output)) return damaged("a track goes to a missing bus");
        if (auto ok = check_racks_and_sends(kMaxRack, kMaxSends, bus_ids, track.rack, track.sends, automation); !ok)
            return ok;
        if (auto ok = check_volume_pan(track.fader); !ok) return ok;
        if (track.ducking && !within(*track.ducking, 0, 60)) return damaged("ducking out of range");
        automation += track.fader.volume_points.size() + track.fader.pan_points.size();
        clips += track.clips->size();
        // Tested before this track's clips are walked, so an oversized list is refused without
        // visiting them.
        if (clips > kMaxClips) return too_many("clips");
        for (const auto& clip : *track.clips) {
            if (!media_ids.contains(clip->media)) return damaged("a clip uses a missing media entry");
            // The pitch test is written as a negated <= so that NaN fails too.
            if (!within(clip->stretch, 0.1, 10) || !(std::fabs(clip->pitch) <= 36))
                return damaged("clip stretch or pitch out of range");
            bool ok = within(clip->gain_db, -144, 24);
            for (const MixPoint& p : clip->volume_points)
                ok = ok && within(p.value, -144, 24);
            for (const MixPoint& p : clip->pan_points)
                ok = ok && within(p.value, -1, 1);
            if (!ok)
                return damaged("clip gain out of range");
            automation += clip->volume_points.size() + clip->pan_points.size();
            // start + length could wrap around, but UINT64_MAX - length cannot. With length 10 the
            // last start allowed is UINT64_MAX - 10.
            if (clip->start > UINT64_MAX - clip->length || document::count_chars(clip->name) > kMaxName)
                return damaged("clip out of range");
        }
    }
    for (const auto& bus : buses) {
        if (auto ok = check_racks_and_sends(kMaxRack, kMaxSends, bus_ids, bus->rack, bus->sends, automation); !ok)
            return ok;
        if (auto ok = check_volume_pan(bus->fader); !ok) return ok;
        automation += bus->fader.volume_points.size() + bus->fader.pan_points.size();
        if (bus->output && !has_bus(bus_ids, *bus->output)) return damaged("a bus goes to a missing bus");
    }
    if (auto ok = check_racks_and_sends(kMaxRack, kMaxSends, bus_ids, session.master_rack, {}, automation); !ok)
        return ok;
    if (auto ok = check_volume_pan(session.master); !ok) return ok;
    if (session.loudness_target &&
        (!within(session.loudness_target->target, -60, 0) || !within(session.loudness_target->peak, -12, 0)))
        return damaged("loudness target out of range");
    // The running total is compared once, here, after the tracks, buses and master rack have added
    // to it; the master fader's own points join in this sum.
    if (automation + session.master.volume_points.size() + session.master.pan_points.size() > kMaxAutomation)
        return too_many("automation points");
    // Only the error is carried over, since the result types differ; the order itself is dropped.
    if (auto order = order_bus_graph(*session.buses); !order) return std::unexpected(order.error());
    return {};
}

}  // namespace audio::session
