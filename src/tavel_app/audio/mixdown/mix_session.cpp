#include "tavel_app/audio/mixdown/mixdown.h"

#include <cmath>
#include <map>
#include "common/audio_core/frames.h"
#include "audio/effects/settings.h"
#include "document/audio_effect_json.h"

namespace tavel_app::audio::mixdown {
namespace {

using ::audio::session::MediaEntry;
using ::audio::session::MixClip;
using ::audio::session::MixRole;
using ::audio::session::MixTrack;
using document::Clip;
using document::Shared;
using document::Track;

constexpr int kMaxDepth = 7;

// A keyed setting's value as the mix takes it: a number within lo .. hi, 0 for anything else.
double mix_value(const document::Param& param, double t, double lo, double hi) {
    const document::ParamValue v = param.value_at(Rational::from_seconds(t, 1'000'000));
    const double* number = std::get_if<double>(&v.value);
    return number != nullptr && std::isfinite(*number) ? std::min(std::max(*number, lo), hi) : 0.0;
}

// A clip's keyed volume or pan over a part of it that starts `from` seconds into the clip and
// lasts `length` seconds, as session points from the part's start at `rate`: linear and hold
// segments as they are, a curved segment as a line through its values every 10 ms (closer than
// anyone hears a gain move), or through a thousand of them on a segment longer than 10 s, which
// keeps a long clip within the session's count of points. Empty without keys.
std::vector<::audio::effects::MixPoint> mix_points(const document::Param& param, double from, double length,
                                                   uint32_t rate, double lo, double hi) {
    using document::Interpolation;
    constexpr double kStep = 0.010;
    std::vector<::audio::effects::MixPoint> out;
    const auto& keys = param.keys;
    if (keys.empty())
        return out;
    const auto at = [&](double t) {
        return static_cast<uint64_t>(common::audio_core::rounded_frames(std::max(t - from, 0.0) * rate));
    };
    const auto add = [&](double t, uint8_t shape) {
        out.push_back({at(t), static_cast<float>(mix_value(param, t, lo, hi)), shape});
    };
    // The shape of the segment from key k to the next: hold for values that do not blend.
    const auto shape_of = [&](size_t k) -> uint8_t {
        if (k + 1 >= keys.size())
            return 1;
        const bool numbers = std::holds_alternative<double>(keys[k].value.value) &&
                             std::holds_alternative<double>(keys[k + 1].value.value);
        return keys[k].interpolation == Interpolation::hold || !numbers ? 1 : 0;
    };
    const auto curved = [&](size_t k) {
        return k + 1 < keys.size() && shape_of(k) == 0 && keys[k].interpolation == Interpolation::bezier;
    };
    const double end = from + std::max(length, 0.0);
    // The segment the part starts in: before the first key the value holds.
    size_t k = 0;
    while (k < keys.size() && keys[k].time.to_seconds() <= from)
        ++k;
    const std::optional<size_t> open = k > 0 ? std::optional<size_t>(k - 1) : std::nullopt;
    add(from, open ? shape_of(*open) : 1);
    const auto sample = [&](size_t key, double t0) {
        const double next = keys[key + 1].time.to_seconds();
        const double step = std::max(kStep, (next - keys[key].time.to_seconds()) / 1000.0);
        for (double t = t0 + step; t < next && t < end; t += step)
            add(t, 0);
    };
    if (open && curved(*open))
        sample(*open, from);
    for (; k < keys.size(); ++k) {
        const double t = keys[k].time.to_seconds();
        add(t, shape_of(k));
        // A key at or past the part's end still shapes the segment leading to it.
        if (t >= end)
            break;
        if (curved(k))
            sample(k, t);
    }
    return out;
}

struct Builder {
    const document::Project& project;
    uint32_t rate;
    MixBuild& build;
    const SoundLengths& sound_lengths;
    std::map<uint64_t, bool> media_table;
    uint64_t counter = 1;

    uint64_t next_id() { return ++counter; }

    const document::MediaItem* media_item(uint64_t id) const {
        for (const auto& item : *project.media)
            if (item->id == id) return &*item;
        return nullptr;
    }
    const document::Sequence* sequence(uint64_t id) const {
        for (const auto& s : *project.sequences)
            if (s->id == id) return &*s;
        return nullptr;
    }

    // Whether the session's clip fields can carry the clip's speed (its direction, volume and pan,
    // fixed or keyed, they always carry).
    static bool plain(double stretch, float pitch) {
        // Speeds whose stretch or transposition the session checks refuse are rendered on their own.
        return stretch >= 0.1 && stretch <= 10.0 && std::fabs(pitch) <= 36.0f;
    }

    // How far a clip's source reaches past its out-point and before its in-point, in timeline
    // seconds: what a crossfade may play of it beyond its own range. The source's end is where its
    // decoded sound ends, which in camera files is often before the picture does. A reversed clip,
    // a clip of a nested sequence and a media of unknown length give none.
    std::pair<Rational, Rational> handles(const Clip& clip) const {
        const auto* source = clip.source.as_media();
        const document::MediaItem* item = source ? media_item(source->media) : nullptr;
        if (item == nullptr || clip.speed.reverse) return {};
        const double speed = std::min(std::max(clip.speed.ratio, 0.05), 20.0);
        if (!std::isfinite(clip.speed.ratio) || clip.speed.ratio <= 0.0) return {};
        const double in = std::max(clip.source_in.to_seconds(), 0.0);
        const double before = in / speed;
        double media = item->duration.to_seconds();
        if (sound_lengths)
            if (const auto decoded = sound_lengths(item->id)) media = decoded->to_seconds();
        const double after = media > 0.0 ? (media - in - clip.duration.to_seconds() * speed) / speed : 0.0;
        return {Rational::from_seconds(std::max(before, 0.0), 1'000'000),
                Rational::from_seconds(std::max(after, 0.0), 1'000'000)};
    }

    // A sound crossfade turns its cut into an overlap: the outgoing clip plays on into its handle
    // and the incoming one starts early from its own, the first fading out and the second in, by
    // equal-power curves, over the part of the transition's span where both sides have sound. Where
    // a side has no handle the other holds at full level, so the sum never dips. Returns per clip
    // (in the track's order) the range it sounds over and the fades that replace its own at a cut.
    struct Reach {
        Rational start, end;
        std::optional<Rational> fade_in_until, fade_out_from;
    };
    std::vector<Reach> reaches(const Track& track) const {
        const auto& list = *track.clips;
        std::vector<Reach> out;
        out.reserve(list.size());
        for (const auto& c : list) out.push_back({c->start, c->end(), std::nullopt, std::nullopt});
        for (const auto& shared : *track.transitions) {
            const document::Transition& tr = *shared;
            if (tr.kind.code != document::TransitionKind::Code::cross_fade || tr.duration.numerator <= 0) continue;
            std::optional<size_t> from, to;
            for (size_t i = 0; i < list.size(); ++i) {
                if (!list[i]->enabled) continue;
                if (!from && list[i]->end() == tr.at) from = i;
                if (!to && list[i]->start == tr.at) to = i;
            }
            if (!from || !to) continue;
            const Clip& a = *list[*from];
            const Clip& b = *list[*to];
            const auto span = tr.start();
            Rational u0 = document::time::max_time(span.start, out[*from].start);
            Rational u1 = document::time::min_time(span.end(), out[*to].end);
            u0 = document::time::max_time(u0, b.start - handles(b).first);
            u1 = document::time::min_time(u1, a.end() + handles(a).second);
            if (!(u0 < tr.at) && !(tr.at < u1)) continue;
            out[*from].end = document::time::max_time(out[*from].end, u1);
            out[*from].fade_out_from = u0;
            out[*to].start = document::time::min_time(out[*to].start, u0);
            out[*to].fade_in_until = u1;
        }
        return out;
    }

    // Whether the clip job b plays on where a leaves off: the same media at the same speed, b
    // starting on a's last frame's end, and in the source where a ends (where a starts, reversed),
    // within a few frames: a cut's times are rounded on the way.
    bool continues(const ClipJob& a, const ClipJob& b) const {
        const Clip& x = a.clip;
        const Clip& y = b.clip;
        if (a.media != b.media || !(x.speed == y.speed) || !std::isfinite(x.speed.ratio) || x.time_remap ||
            y.time_remap)
            return false;
        if (frames_of(x.end(), rate) != frames_of(y.start, rate))
            return false;
        const double ratio = x.speed.ratio;
        const double gap =
            x.speed.reverse
                ? x.source_in.to_seconds() - (y.source_in.to_seconds() + y.duration.to_seconds() * ratio)
                : y.source_in.to_seconds() - (x.source_in.to_seconds() + x.duration.to_seconds() * ratio);
        return std::fabs(gap) * rate <= 4.0;
    }

    // Sets the run of each of the jobs given (the jobs of one track's clips), from the first piece
    // of it on the timeline to the last.
    void join_runs(std::vector<size_t> jobs) const {
        auto& list = build.clip_jobs;
        std::stable_sort(jobs.begin(), jobs.end(),
                         [&](size_t a, size_t b) { return list[a].clip.start < list[b].clip.start; });
        for (size_t first = 0; first < jobs.size();) {
            size_t last = first;
            while (last + 1 < jobs.size() && continues(list[jobs[last]], list[jobs[last + 1]]))
                ++last;
            Clip run = list[jobs[first]].clip;
            const Clip& end = list[jobs[last]].clip;
            run.duration = end.end() - run.start;
            if (run.speed.reverse)
                run.source_in = end.source_in;
            run.audio.make_writable().volume_db = document::Param::constant(document::ParamValue::number(0.0));
            run.audio.make_writable().pan = document::Param::constant(document::ParamValue::number(0.0));
            for (size_t k = first; k <= last; ++k)
                list[jobs[k]].run = run;
            first = last + 1;
        }
    }

    void add_clip_sound(const Track& track, Rational offset, std::optional<std::pair<Rational, Rational>> window,
                        std::vector<Shared<MixClip>>& clips, int depth) {
        const std::vector<Reach> reach = reaches(track);
        std::vector<size_t> jobs;
        for (size_t index = 0; index < track.clips->size(); ++index) {
            const Reach& r = reach[index];
            Clip clip = *(*track.clips)[index];
            if (!clip.enabled) continue;
            if (r.start != clip.start || r.end != clip.end()) {
                const Rational early = clip.start - r.start;
                if (early.numerator > 0)
                    clip.source_in = clip.source_in - (clip.speed.ratio == 1.0
                                                           ? early
                                                           : Rational::from_seconds(
                                                                 early.to_seconds() * clip.speed.ratio, 1'000'000));
                clip.start = r.start;
                clip.duration = r.end - r.start;
            }
            const Rational s = clip.start;
            const Rational e = clip.end();
            Rational a = s, b = e, w0{};
            if (window) {
                a = document::time::max_time(s, window->first);
                b = document::time::min_time(e, window->second);
                w0 = window->first;
                if (!(a < b)) continue;
            }
            const Rational p = (a - w0) + offset;
            if (const auto* nested = clip.source.as_sequence()) {
                if (depth > kMaxDepth) continue;
                const document::Sequence* inner = sequence(nested->sequence);
                if (inner == nullptr) continue;
                const Rational in = clip.source_in;
                for (const auto& inner_track : *inner->audio_tracks) {
                    if (inner_track->muted) continue;
                    add_clip_sound(*inner_track, p, std::pair{in + (a - s), in + (b - s)}, clips, depth + 1);
                }
                continue;
            }
            const auto* source = clip.source.as_media();
            if (source == nullptr) continue;
            const document::MediaItem* item = media_item(source->media);
            if (item == nullptr || item->kind == document::MediaKind::image) continue;

            // Where the part's source starts: played backwards, the part's end is its lowest frame.
            Rational in = clip.source_in;
            const Rational skipped = clip.speed.reverse ? e - b : a - s;
            if (skipped.numerator > 0)
                in = in + (clip.speed.ratio == 1.0
                               ? skipped
                               : Rational::from_seconds(skipped.to_seconds() * clip.speed.ratio, 1'000'000));
            Clip part = clip;
            part.start = p;
            part.duration = b - a;
            part.source_in = in;

            const double speed = std::min(std::max(clip.speed.ratio, 0.05), 20.0);
            const double stretch = 1.0 / speed;
            const float pitch = clip.speed.keep_pitch ? 0.0f : static_cast<float>(12.0 * std::log2(speed));
            MixClip mix;
            if (std::isnan(clip.speed.ratio)) {
                // A speed that is not a number has no sound to make: it goes to the session as it is,
                // whose checks refuse it with the speed error, rather than mix as silence unsaid.
                mix.media = item->id;
                if (std::find(build.media_ids.begin(), build.media_ids.end(), item->id) == build.media_ids.end())
                    build.media_ids.push_back(item->id);
                mix.stretch = clip.speed.ratio;
            } else if (!plain(stretch, pitch)) {
                const uint64_t key = ((clip.id ^ (static_cast<uint64_t>(depth) << 48)) | (uint64_t{1} << 62));
                mix.media = key;
                mix.offset = 0;
                mix.stretch = 1.0;
                mix.pitch = 0.0f;
                jobs.push_back(build.clip_jobs.size());
                build.clip_jobs.push_back({key, part, item->id, part});
            } else {
                mix.media = item->id;
                if (std::find(build.media_ids.begin(), build.media_ids.end(), item->id) == build.media_ids.end())
                    build.media_ids.push_back(item->id);
                mix.offset = frames_of(document::time::max_time(in, Rational{}), rate);
                mix.stretch = stretch;
                mix.pitch = pitch;
                mix.reverse = clip.speed.reverse;
                // Keyed volume and pan play in the mix as points over the part, from where the part
                // starts among the clip's keys (whose times count from the clip's own start).
                const double from = (a - (*track.clips)[index]->start).to_seconds();
                const double length = (b - a).to_seconds();
                mix.volume_points = mix_points(clip.audio->volume_db, from, length, rate, -96.0, 24.0);
                mix.pan_points = mix_points(clip.audio->pan, from, length, rate, -1.0, 1.0);
                // A fixed pan plays by the same law.
                const double pan = clip.audio->pan.keys.empty() ? clip.audio->pan.number_at(Rational{}) : 0.0;
                mix.pan = static_cast<float>(std::isfinite(pan) ? std::min(std::max(pan, -1.0), 1.0) : 0.0);
            }
            media_table.emplace(mix.media, true);
            mix.id = next_id();
            mix.name = clip.name;
            // Both ends are rounded on their own, so clips that touch on the timeline touch in frames.
            mix.start = frames_of(p, rate);
            const uint64_t end = std::max(frames_of(p + (b - a), rate), mix.start);
            mix.length = std::max<uint64_t>(end - mix.start, 1);
            mix.fade_in = frames_of(clip.audio->fade_in, rate);
            mix.fade_in_shape = 1;
            mix.fade_out = frames_of(clip.audio->fade_out, rate);
            mix.fade_out_shape = 1;
            // A crossfade's fades are counted in the frames the two clips overlap, so that at every
            // frame the one's fade is the other's mirrored: the sine curves then keep the power.
            const Rational shift = offset - w0;
            if (r.fade_in_until && a == s)
                mix.fade_in = frames_of(*r.fade_in_until + shift, rate) - std::min(frames_of(s + shift, rate),
                                                                                    frames_of(*r.fade_in_until + shift, rate));
            if (r.fade_out_from && b == e)
                mix.fade_out = frames_of(e + shift, rate) - std::min(frames_of(*r.fade_out_from + shift, rate),
                                                                     frames_of(e + shift, rate));
            if (clip.audio->volume_db.keys.empty()) {
                const double v = clip.audio->volume_db.number_at(Rational{});
                mix.gain_db = static_cast<float>(std::min(std::max(std::isfinite(v) ? v : 0.0, -60.0), 24.0));
            }
            mix.skip = clip.audio->mute;
            clips.emplace_back(std::move(mix));
        }
        join_runs(std::move(jobs));
    }
};

MixRole role_of(document::TrackRole role) {
    switch (role) {
        case document::TrackRole::dialogue: return MixRole::Dialogue;
        case document::TrackRole::music: return MixRole::Music;
        case document::TrackRole::effects: return MixRole::Effects;
        case document::TrackRole::ambience: return MixRole::Ambience;
        case document::TrackRole::none: break;
    }
    return MixRole::None;
}

std::optional<float> ducking_of(const json::Object& settings) {
    const json::Value* value = settings.find("duck_db");
    if (value == nullptr) return std::nullopt;
    std::optional<double> db = value->is_number() ? value->to_f64() : std::nullopt;
    if (!db || !std::isfinite(*db) || *db <= 0.0) return std::nullopt;
    return static_cast<float>(std::min(*db, 40.0));
}

}  // namespace

std::vector<::audio::effects::AudioEffect> audio_effects_from_params(const json::Object& settings) {
    if (settings.find(document::kAudioEffectsKey) == nullptr) return {};
    auto rack = document::read_audio_effect_rack(settings);
    if (!rack) return {};
    if (rack->size() > 8) rack->resize(8);
    return std::move(*rack);
}

SoundLengths decoded_lengths(media::cache::MediaCache& cache) {
    return [&cache](uint64_t media) -> std::optional<Rational> {
        const auto sound = cache.audio(media);
        if (!sound || (*sound)->sample_rate() == 0) return Rational{};
        return Rational::make(static_cast<int64_t>((*sound)->frames()), (*sound)->sample_rate());
    };
}

MixBuild build_mix_session(const document::Project& project, TrackList audio_tracks, uint32_t rate,
                           const SoundLengths& sound_lengths) {
    MixBuild build;
    build.session = AudioSession::make(rate);
    Builder builder{project, rate, build, sound_lengths, {}, 1};
    std::vector<Shared<MixTrack>> tracks;
    for (const auto& shared : audio_tracks) {
        const Track& track = *shared;
        MixTrack mix;
        mix.name = track.name;
        mix.channels = 2;
        // A value that is not a number would pass the clamps and refuse the whole mix.
        const double volume = std::isfinite(track.volume_db) ? track.volume_db : 0.0;
        const double pan = std::isfinite(track.pan) ? track.pan : 0.0;
        mix.fader.volume_db = static_cast<float>(std::min(std::max(volume, -60.0), 12.0));
        mix.fader.pan = static_cast<float>(std::min(std::max(pan, -1.0), 1.0));
        mix.fader.mute = track.muted;
        mix.fader.solo = track.solo;
        mix.role = role_of(track.role);
        mix.ducking = ducking_of(track.extra);
        // Settings out of range are clamped here, as volumes and pans are: the stored document keeps
        // them, and one bad value does not refuse the whole mix.
        for (auto& effect : audio_effects_from_params(track.extra)) {
            ::audio::effects::normalise_effect(effect);
            mix.rack.push_back({std::move(effect), {}, true});
        }
        mix.id = builder.next_id();
        std::vector<Shared<MixClip>> clips;
        builder.add_clip_sound(track, Rational{}, std::nullopt, clips, 0);
        mix.clips = document::SharedList<MixClip>(std::move(clips));
        build.source_tracks.push_back(track.id);
        tracks.emplace_back(std::move(mix));
    }
    build.session.tracks = document::SharedList<MixTrack>(std::move(tracks));
    std::vector<Shared<MediaEntry>> media;
    for (const auto& [id, unused] : builder.media_table) media.emplace_back(MediaEntry{id});
    build.session.media = document::SharedList<MediaEntry>(std::move(media));
    build.session.next_id = builder.counter + 1;
    return build;
}

}  // namespace tavel_app::audio::mixdown
