#include "tavel_app/audio/mixdown/mixdown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>

#include <fstream>
#include <numbers>

#include "audio/stretch/test_sound.h"
#include "json/write.h"
#include "tavel_app/audio/mixdown/clip_key.h"

namespace tavel_app::audio::mixdown {
namespace {

namespace testing = ::audio::testing;
using document::Clip;
using document::ClipSource;
using document::Keyframe;
using document::ParamValue;
using document::Track;
using media::cache::MediaCache;
using media::cache::MediaReaders;

Rational sec(double s) {
    return Rational::from_seconds(s, 1'000'000);
}

// A project of sounds by media id, each read by the cache through a stand-in decoder.
struct Fixture {
    document::Project project;
    std::map<uint64_t, std::vector<std::vector<float>>> sounds;
    std::map<uint64_t, uint32_t> rates;
    std::shared_ptr<MediaCache> cache;

    void add_media(uint64_t id, std::vector<std::vector<float>> channels, uint32_t rate) {
        document::MediaItem item;
        item.id = id;
        item.kind = document::MediaKind::audio;
        item.path = "/m/" + std::to_string(id) + ".wav";
        item.duration = Rational::make(static_cast<int64_t>(channels.empty() ? 0 : channels[0].size()), rate);
        project.media.make_writable().emplace_back(item);
        sounds[id] = std::move(channels);
        rates[id] = rate;
    }
    MediaCache& media_cache() {
        MediaReaders readers;
        readers.decode_sound = [this](const std::filesystem::path& path) {
            const uint64_t id = std::stoull(path.stem().string());
            return common::audio_core::AudioBuffer::make(sounds.at(id), rates.at(id));
        };
        cache = MediaCache::create(1 << 20, readers);
        std::unordered_map<uint64_t, std::filesystem::path> paths;
        for (const auto& item : *project.media) paths[item->id] = item->path;
        cache->set_paths(paths);
        return *cache;
    }
};

Track audio_track(uint64_t id, std::vector<Clip> clips) {
    Track t;
    t.id = id;
    t.kind = document::TrackKind::audio;
    t.clips = document::make_shared_list(std::move(clips));
    return t;
}

Clip media_clip(uint64_t id, uint64_t media, double start, double duration, double in = 0) {
    Clip c = Clip::make(id, ClipSource::media(media), sec(start), sec(duration));
    c.source_in = sec(in);
    return c;
}

std::vector<document::Shared<Track>> tracks(std::vector<Track> list) {
    std::vector<document::Shared<Track>> out;
    for (auto& t : list) out.emplace_back(std::move(t));
    return out;
}

std::expected<AudioBuffer, AudioError> mix(Fixture& f, const std::vector<document::Shared<Track>>& audio,
                                           uint32_t rate, std::optional<std::pair<Rational, Rational>> range = {},
                                           const Progress& progress = {}) {
    return mix_sequence_to_memory(f.project, {}, audio, f.media_cache(), rate, range, progress);
}

// ---- the session a document becomes ---------------------------------------------------------------

TEST(MixSession, TracksClipsAndTheirSettings) {
    Fixture f;
    f.add_media(1, {std::vector<float>(10)}, 48000);
    struct Case {
        double speed;
        bool keep;
        bool job;
        double stretch;
        float pitch;
    };
    const Case cases[] = {
        {2, true, false, 0.5, 0},      {2, false, false, 0.5, 12},  {0.5, false, false, 2, -12},
        {8, false, false, 0.125, 36},  {0.01, true, false, 20, 0},  // a job below: 20 is outside 0.1..10
        {100, false, true, 1, 0},      {10, true, false, 0.1, 0},   {0.125, false, false, 8, -36},
    };
    for (const Case& c : cases) {
        Clip clip = media_clip(40, 1, 0, 1);
        clip.speed = {c.speed, false, c.keep};
        const auto audio = tracks({audio_track(7, {clip})});
        MixBuild build = build_mix_session(f.project, audio, 48000);
        const auto& mix_clip = *(*build.session.tracks)[0]->clips->at(0);
        const bool job = !build.clip_jobs.empty() || c.speed == 0.01;
        EXPECT_EQ(!build.clip_jobs.empty(), c.job || c.speed == 0.01) << c.speed;
        if (!job) {
            EXPECT_DOUBLE_EQ(mix_clip.stretch, c.stretch) << c.speed;
            EXPECT_NEAR(mix_clip.pitch, c.pitch, 1e-5) << c.speed;
        }
        // Whatever the speed, the session passes its checks.
        EXPECT_TRUE(::audio::session::check_session(build.session)) << c.speed;
    }

    Track track = audio_track(7, {media_clip(40, 1, 0.5, 1, 0.25)});
    track.volume_db = 20;
    track.pan = -3;
    track.muted = true;
    track.role = document::TrackRole::dialogue;
    Clip reversed = media_clip(41, 1, 2, 1);
    reversed.speed.reverse = true;
    reversed.audio.make_writable().volume_db = document::Param::constant(ParamValue::number(-6));
    reversed.audio.make_writable().fade_in = sec(0.1);
    track.clips.make_writable().emplace_back(reversed);
    const auto audio = tracks({track});
    MixBuild build = build_mix_session(f.project, audio, 48000);
    const auto& t = *(*build.session.tracks)[0];
    EXPECT_EQ(t.id, 2u);
    EXPECT_EQ(t.fader.volume_db, 12.0f);
    EXPECT_EQ(t.fader.pan, -1.0f);
    EXPECT_TRUE(t.fader.mute);
    EXPECT_EQ(t.role, ::audio::session::MixRole::Dialogue);
    EXPECT_EQ(t.channels, 2u);
    ASSERT_EQ(t.clips->size(), 2u);
    const auto& plain = *t.clips->at(0);
    EXPECT_EQ(plain.id, 3u);
    EXPECT_EQ(plain.start, 24000u);
    EXPECT_EQ(plain.offset, 12000u);
    EXPECT_EQ(plain.fade_in_shape, 1);
    // A reversed clip plays its media backwards in the mix, not as a sound of its own.
    const auto& backwards = *t.clips->at(1);
    EXPECT_TRUE(build.clip_jobs.empty());
    EXPECT_TRUE(backwards.reverse);
    EXPECT_FALSE(plain.reverse);
    EXPECT_EQ(backwards.media, 1u);
    EXPECT_EQ(backwards.gain_db, -6.0f);
    EXPECT_EQ(backwards.fade_in, 4800u);
    EXPECT_EQ(build.session.next_id, 5u);
    EXPECT_EQ(build.media_ids, std::vector<uint64_t>{1});
    EXPECT_EQ(build.source_tracks, std::vector<uint64_t>{7});
    EXPECT_EQ(build.session.media->size(), 1u);
}

TEST(MixSession, DuckingEffectsAndNesting) {
    struct Duck {
        json::Value value;
        std::optional<float> ducking;
    };
    Fixture f;
    f.add_media(1, {std::vector<float>(10)}, 48000);
    for (const Duck& d : {Duck{json::Value(55.0), 40.0f}, Duck{json::Value(12), 12.0f}, Duck{json::Value(-3.0), {}},
                          Duck{json::Value("loud"), {}}}) {
        Track t = audio_track(7, {});
        t.extra["duck_db"] = d.value;
        MixBuild build = build_mix_session(f.project, tracks({t}), 48000);
        EXPECT_EQ((*build.session.tracks)[0]->ducking, d.ducking);
    }

    json::Object settings;
    json::Array nine;
    for (int i = 0; i < 9; ++i) nine.push_back(json::parse(R"({"effect":"gain","db":-1})").value());
    settings["effects"] = json::Value(nine);
    EXPECT_EQ(audio_effects_from_params(settings).size(), 8u);
    nine[3] = json::parse(R"({"effect":"nonsense"})").value();
    settings["effects"] = json::Value(nine);
    EXPECT_TRUE(audio_effects_from_params(settings).empty());
    settings["effects"] = json::Value(3);
    EXPECT_TRUE(audio_effects_from_params(settings).empty());

    // Sequences nested nine deep, each with a clip of its own: the first eight levels sound.
    for (uint64_t level = 1; level <= 9; ++level) {
        auto sequence = document::Sequence::make(100 + level, "nested", {});
        std::vector<Track> lanes{audio_track(500 + level, {media_clip(1000 + level, 1, 0, 1)})};
        if (level < 9)
            lanes.push_back(audio_track(600 + level, {Clip::make(2000 + level, ClipSource::sequence(101 + level), sec(0), sec(1))}));
        sequence.audio_tracks = document::make_shared_list<Track>(lanes);
        f.project.sequences.make_writable().emplace_back(sequence);
    }
    const auto top = tracks({audio_track(7, {Clip::make(2000, ClipSource::sequence(101), sec(0), sec(10))})});
    MixBuild build = build_mix_session(f.project, top, 48000);
    EXPECT_EQ((*build.session.tracks)[0]->clips->size(), 8u);
}

// ---- the mix ----------------------------------------------------------------------------------------

double sine_fade(double x) {
    return std::sin(x * std::numbers::pi / 2);
}

TEST(Mixdown, ClipsMixToTheirReference) {
    constexpr uint32_t kRate = 8000;
    Fixture f;
    const auto tone = testing::sine(200, kRate, 4 * kRate, 0.3);
    const auto left = testing::sine(300, kRate, 4 * kRate, 0.2);
    const auto right = testing::sine(500, kRate, 4 * kRate, 0.25);
    f.add_media(1, {tone}, kRate);
    f.add_media(2, {left, right}, kRate);

    Clip faded = media_clip(10, 1, 0, 1, 0.5);
    faded.audio.make_writable().volume_db = document::Param::constant(ParamValue::number(-6));
    faded.audio.make_writable().fade_in = sec(0.1);
    faded.audio.make_writable().fade_out = sec(0.2);
    Clip panned = media_clip(11, 2, 0.5, 0.5);
    panned.audio.make_writable().pan = document::Param::constant(ParamValue::number(-0.5));
    Clip reversed = media_clip(12, 1, 1.25, 0.25, 0.1);
    reversed.speed.reverse = true;
    Clip keyed = media_clip(13, 2, 1.5, 0.5, 1);
    const auto key = [](double at, double db) {
        Keyframe k;
        k.time = sec(at);
        k.value = ParamValue::number(db);
        return k;
    };
    keyed.audio.make_writable().volume_db.keys = {key(0, 0), key(0.5, -12)};
    Clip quiet = media_clip(14, 1, 0, 2);
    Track muted = audio_track(3, {quiet});
    muted.muted = true;
    // A nested sequence playing the tone from 0.25 s of its time, cut by the nesting clip's window.
    auto inner = document::Sequence::make(50, "inner", {});
    inner.audio_tracks = document::make_shared_list<Track>({audio_track(60, {media_clip(61, 1, 0, 1, 2)})});
    f.project.sequences.make_writable().emplace_back(inner);
    Clip nest = Clip::make(15, ClipSource::sequence(50), sec(2), sec(0.5));
    nest.source_in = sec(0.25);

    const auto audio = tracks({audio_track(1, {faded, reversed, nest}), audio_track(2, {panned, keyed}), muted});
    auto mixed = mix(f, audio, kRate);
    ASSERT_TRUE(mixed) << common::audio_core::to_string(mixed.error());
    ASSERT_EQ(mixed->frames(), 2 * kRate + kRate / 2);

    std::vector<double> l(mixed->frames()), r(mixed->frames());
    // The faded clip: in-point 0.5 s, -6 dB, sine fades of 800 and 1,600 frames.
    for (uint64_t d = 0; d < kRate; ++d) {
        double g = std::pow(10.0, -6.0 / 20);
        if (d < 800) g *= sine_fade(std::min(1.0, (d + 0.5) / 800));
        if (d + 1600 >= kRate) g *= sine_fade(std::clamp(1 - ((d + 1600 - kRate) + 0.5) / 1600, 0.0, 1.0));
        l[d] += tone[4000 + d] * g, r[d] += tone[4000 + d] * g;
    }
    // The panned clip, by the law of keyed pan: p = -0.5.
    const double theta = 0.25 * std::numbers::pi / 2;
    for (uint64_t d = 0; d < 4000; ++d) {
        l[4000 + d] += left[d] * std::cos(theta) * std::sqrt(2.0);
        r[4000 + d] += right[d] * std::sin(theta) * std::sqrt(2.0);
    }
    // The reversed clip plays 0.1 .. 0.35 s backwards.
    for (uint64_t h = 0; h < 2000; ++h) l[10000 + h] += tone[800 + 2000 - h], r[10000 + h] += tone[800 + 2000 - h];
    // The keyed clip falls from 0 to -12 dB over its half second.
    for (uint64_t k = 0; k < 4000; ++k) {
        const double g = std::pow(10.0, -12.0 * (k / 4000.0) / 20);
        l[12000 + k] += left[8000 + k] * g, r[12000 + k] += right[8000 + k] * g;
    }
    // The nested clip: inner time 0.25 .. 0.75 s of a clip whose in-point is 2 s.
    for (uint64_t d = 0; d < 4000; ++d) l[16000 + d] += tone[18000 + d], r[16000 + d] += tone[18000 + d];

    for (size_t t = 0; t < l.size(); ++t) {
        ASSERT_NEAR(mixed->channels()[0][t], l[t], 1e-4) << t;
        ASSERT_NEAR(mixed->channels()[1][t], r[t], 1e-4) << t;
    }

    // sox mixing the plain clips the same way agrees.
    const auto tone_file = testing::scratch("tone.f32");
    testing::write_raw(tone_file, tone);
    const std::string in = "-t f32 -r 8000 -c 1 " + testing::q(tone_file);
    const auto sox_file = testing::scratch("sox-mix.f32");
    testing::run_tool("sox -D -m -v 1 \"|sox -D " + in + " -p trim 0.5 1 vol -6dB fade q 0.1 1 0.2 remix 1 1\" -v 1 \"|sox -D " +
                      in + " -p trim 2.25 0.5 remix 1 1 pad 2\" -t f32 " + testing::q(sox_file));
    const auto sox = testing::read_raw(sox_file);
    auto plain = mix(f, tracks({audio_track(1, {faded, media_clip(16, 1, 2, 0.5, 2.25)})}), kRate);
    ASSERT_TRUE(plain);
    ASSERT_GE(sox.size() / 2, 2 * kRate + kRate / 2);
    for (size_t t = 0; t < 2 * kRate + kRate / 2; ++t) {
        ASSERT_NEAR(plain->channels()[0][t], sox[2 * t], 2e-3) << t;
        ASSERT_NEAR(plain->channels()[1][t], sox[2 * t + 1], 2e-3) << t;
    }
}

TEST(Mixdown, TouchingClipsJoinWithoutADoubledOrMissingFrame) {
    // 1001/32000 s is 1,501.5 frames at 48 kHz: exactly, it rounds up.
    EXPECT_EQ(frames_of(Rational::make(1001, 32000), 48000), 1502u);
    EXPECT_EQ(frames_of(Rational::make(-1, 2), 48000), 0u);

    Fixture f;
    f.add_media(1, {testing::sine(440, 48000, 4 * 48000, 0.4)}, 48000);
    struct Rate {
        int64_t num, den;
    };
    constexpr int kClips = 60;
    for (Rate fps : {Rate{24000, 1001}, Rate{30000, 1001}, Rate{60000, 1001}, Rate{25, 1}}) {
        // Clip k plays source time k / fps at timeline time k / fps.
        std::vector<Clip> cut;
        for (int k = 0; k < kClips; ++k) {
            Clip c = Clip::make(100 + k, ClipSource::media(1), Rational::make(k * fps.den, fps.num),
                                Rational::make(fps.den, fps.num));
            c.source_in = c.start;
            cut.push_back(c);
        }
        const auto whole = tracks({audio_track(1, {Clip::make(99, ClipSource::media(1), Rational{},
                                                              Rational::make(kClips * fps.den, fps.num))})});
        for (uint32_t rate : {44100u, 48000u, 96000u}) {
            auto uncut = mix(f, whole, rate);
            auto joined = mix(f, tracks({audio_track(1, cut)}), rate);
            ASSERT_TRUE(uncut && joined);
            ASSERT_EQ(joined->frames(), uncut->frames());
            for (size_t t = 0; t < uncut->frames(); ++t)
                ASSERT_NEAR(joined->channels()[0][t], uncut->channels()[0][t], 1e-4)
                    << fps.num << "/" << fps.den << " at " << rate << " Hz, frame " << t;
        }
    }
}

TEST(Mixdown, SoundCrossfadesMixEqualPowerFromTheHandles) {
    // Two 4 s tones cut at 2 s under a 1 s crossfade. The outgoing clip plays on into its handle and
    // the incoming one starts early from its own, over the part of the span where both have sound;
    // the fades are sine curves whose squares sum to 1. Without a handle on a side the other side
    // holds at full level; without either the cut stays a cut.
    constexpr uint32_t kRate = 48000;
    Fixture f;
    f.add_media(1, {testing::sine(440, kRate, 4 * kRate, 0.5)}, kRate);
    f.add_media(2, {testing::sine(660, kRate, 4 * kRate, 0.5)}, kRate);
    const auto tone = [](double hz, double source_seconds) {
        return source_seconds < 0 || source_seconds >= 4 ? 0.0 : 0.5 * std::sin(2 * std::numbers::pi * hz * source_seconds);
    };
    struct Case {
        double out_in, in_in;          // the clips' source in-points
        double overlap_from, overlap_to;  // seconds of the timeline where both sound
    };
    const Case cases[] = {{0, 1, 1.5, 2.5}, {2, 1, 1.5, 2.0}, {0, 0, 2.0, 2.5}, {2, 0, 2.0, 2.0}};
    for (const Case& c : cases) {
        Track track = audio_track(1, {media_clip(10, 1, 0, 2, c.out_in), media_clip(11, 2, 2, 2, c.in_in)});
        document::Transition fade;
        fade.id = 5;
        fade.kind = document::TransitionKind::of(document::TransitionKind::Code::cross_fade);
        fade.at = sec(2);
        fade.duration = sec(1);
        track.transitions = document::make_shared_list<document::Transition>({fade});
        const auto audio = tracks({track});
        // The monitor plays the session the export mixes: the clips overlap there already.
        const MixBuild build = build_mix_session(f.project, audio, kRate);
        const auto& clips = *(*build.session.tracks)[0]->clips;
        ASSERT_EQ(clips.size(), 2u);
        EXPECT_EQ(clips[0]->start + clips[0]->length, static_cast<uint64_t>(c.overlap_to * kRate)) << c.out_in;
        EXPECT_EQ(clips[1]->start, static_cast<uint64_t>(c.overlap_from * kRate)) << c.in_in;

        auto mixed = mix(f, audio, kRate);
        ASSERT_TRUE(mixed);
        const auto& x = mixed->channels()[0];
        const uint64_t u0 = static_cast<uint64_t>(c.overlap_from * kRate), u1 = static_cast<uint64_t>(c.overlap_to * kRate);
        double worst = 0.0;
        for (uint64_t k = kRate; k < 3 * kRate; ++k) {
            const double t = static_cast<double>(k) / kRate;
            double a = t < 2 ? 1.0 : 0.0, b = t < 2 ? 0.0 : 1.0;
            if (k >= u0 && k < u1) {
                const double progress = (static_cast<double>(k - u0) + 0.5) / static_cast<double>(u1 - u0);
                a = std::sin((1 - progress) * std::numbers::pi / 2);
                b = std::sin(progress * std::numbers::pi / 2);
                ASSERT_NEAR(a * a + b * b, 1.0, 1e-9);
            }
            const double want = a * tone(440, t + c.out_in) + b * tone(660, t - 2 + c.in_in);
            worst = std::max(worst, std::fabs(x[k] - want));
        }
        EXPECT_LT(worst, 1e-4) << "handles " << c.out_in << " " << c.in_in;
    }
}

TEST(Mixdown, PiecesOfASpedUpClipJoinAsTheWholeClip) {
    // A 1.5x clip, pitch kept, cut into twelve pieces of one 25 fps frame; each piece's in-point is
    // where the one before left the source, rounded to microseconds as a cut makes it. Panned, the
    // clip is no clip job of its own: its pan plays in the mix, and its pieces join alike.
    constexpr uint32_t kRate = 48000;
    Fixture f;
    f.add_media(1, {testing::sine(440, kRate, 4 * kRate, 0.5)}, kRate);
    for (double pan : {0.0, 0.3}) {
        Clip whole = media_clip(10, 1, 0.2, 0.48, 0.5);
        whole.speed = {1.5, false, true};
        whole.audio.make_writable().pan = document::Param::constant(ParamValue::number(pan));
        std::vector<Clip> pieces;
        for (int k = 0; k < 12; ++k) {
            Clip piece = media_clip(20 + k, 1, 0.2 + k * 0.04, 0.04, 0.5 + k * 0.04 * 1.5);
            piece.speed = whole.speed;
            piece.audio.make_writable().pan = whole.audio->pan;
            pieces.push_back(piece);
        }
        EXPECT_TRUE(build_mix_session(f.project, tracks({audio_track(1, pieces)}), kRate).clip_jobs.empty()) << pan;
        auto uncut = mix(f, tracks({audio_track(1, {whole})}), kRate);
        auto cut = mix(f, tracks({audio_track(1, pieces)}), kRate);
        ASSERT_TRUE(uncut && cut);
        for (size_t c = 0; c < 2; ++c) {
            double worst = 0.0;
            for (size_t t = 0; t < uncut->frames(); ++t)
                worst = std::max(worst, static_cast<double>(std::fabs(cut->channels()[c][t] - uncut->channels()[c][t])));
            EXPECT_LT(20 * std::log10(worst / 0.5 + 1e-12), -60.0) << pan << " channel " << c;
        }
        // By the law of a keyed pan: the right side up by what the left goes down.
        const double theta = (pan + 1) / 2 * std::numbers::pi / 2;
        EXPECT_NEAR(testing::rms(uncut->channels()[1], 12000, 30000) / testing::rms(uncut->channels()[0], 12000, 30000),
                    std::tan(theta), 1e-3);
    }
}

TEST(Mixdown, PiecesOfAReversedOrKeyedClipJoinAsTheWholeClip) {
    // Reversed clips and clips with keyed pan or volume, at speed 1 and sped up with their pitch
    // kept, cut into twelve pieces of one 25 fps frame as a cut makes them: a reversed piece's
    // in-point is where the piece after it ends in the source, and each piece's keys are shifted
    // to its own start. None is a sound rendered on its own, and the pieces mix as the uncut clip.
    constexpr uint32_t kRate = 48000;
    Fixture f;
    f.add_media(1, {testing::sine(440, kRate, 4 * kRate, 0.5), testing::sine(660, kRate, 4 * kRate, 0.5)},
                kRate);
    const auto key = [](double at, double value) {
        Keyframe k;
        k.time = sec(at);
        k.value = ParamValue::number(value);
        return k;
    };
    struct Case {
        const char* name;
        double speed;
        bool reverse;
        std::vector<Keyframe> pan, volume;
        double fixed_pan = 0.0;
    };
    constexpr int kPieces = 12;
    constexpr double kPiece = 0.04;
    const std::vector<Case> cases{
        {"reversed", 1.0, true, {}, {}},
        {"reversed, panned", 1.0, true, {}, {}, 0.4},
        {"reversed at 1.5x", 1.5, true, {}, {}},
        {"keyed pan", 1.0, false, {key(0, -1), key(0.48, 1)}, {}},
        {"keyed pan at 1.5x", 1.5, false, {key(0, -0.8), key(0.3, 0.5)}, {}},
        {"keyed volume at 0.5x", 0.5, false, {}, {key(0.1, 0), key(0.4, -12)}},
    };
    for (const Case& c : cases) {
        const auto made = [&](uint64_t id, double start, double duration, double in, double shift) {
            Clip clip = media_clip(id, 1, start, duration, in);
            clip.speed = {c.speed, c.reverse, true};
            clip.audio.make_writable().pan = document::Param::constant(ParamValue::number(c.fixed_pan));
            for (Keyframe k : c.pan) {
                k.time = k.time - sec(shift);
                clip.audio.make_writable().pan.keys.push_back(k);
            }
            for (Keyframe k : c.volume) {
                k.time = k.time - sec(shift);
                clip.audio.make_writable().volume_db.keys.push_back(k);
            }
            return clip;
        };
        const Clip whole = made(10, 0.2, kPieces * kPiece, 0.5, 0);
        std::vector<Clip> pieces;
        for (int k = 0; k < kPieces; ++k) {
            const int from = c.reverse ? kPieces - 1 - k : k;
            pieces.push_back(
                made(20 + k, 0.2 + k * kPiece, kPiece, 0.5 + from * kPiece * c.speed, k * kPiece));
        }
        EXPECT_TRUE(build_mix_session(f.project, tracks({audio_track(1, pieces)}), kRate).clip_jobs.empty())
            << c.name;
        auto uncut = mix(f, tracks({audio_track(1, {whole})}), kRate);
        auto cut = mix(f, tracks({audio_track(1, pieces)}), kRate);
        ASSERT_TRUE(uncut && cut);
        for (size_t ch = 0; ch < 2; ++ch) {
            double worst = 0.0;
            size_t where = 0;
            for (size_t t = 0; t < uncut->frames(); ++t) {
                const double d = std::fabs(cut->channels()[ch][t] - uncut->channels()[ch][t]);
                if (d > worst)
                    worst = d, where = t;
            }
            EXPECT_LT(20 * std::log10(worst / 0.5 + 1e-12), -60.0)
                << c.name << ", channel " << ch << " at " << where;
        }
    }
}

TEST(Mixdown, SurroundSoundsFoldToStereo) {
    // Six tones in 5.1, one per channel, made by ffmpeg as a float WAV and read back as its
    // channels, so the channel order is the one files carry.
    const auto wav = testing::scratch("surround.wav");
    std::string inputs, joins;
    const int hz[] = {300, 500, 700, 900, 1100, 1300};
    for (int c = 0; c < 6; ++c) inputs += fmt::format(" -f lavfi -i sine=frequency={}:sample_rate=48000:duration=1", hz[c]);
    testing::run_tool("ffmpeg -v error -y" + inputs +
                      " -filter_complex join=inputs=6:channel_layout=5.1 -c:a pcm_f32le " + testing::q(wav));
    const auto raw = testing::scratch("surround.f32");
    testing::run_tool("ffmpeg -v error -y -i " + testing::q(wav) + " -f f32le -c:a pcm_f32le " + testing::q(raw));
    const auto interleaved = testing::read_raw(raw);
    ASSERT_EQ(interleaved.size(), 6u * 48000) << "ffmpeg did not make the 5.1 fixture";
    std::vector<std::vector<float>> channels(6, std::vector<float>(48000));
    for (size_t i = 0; i < interleaved.size(); ++i) channels[i % 6][i / 6] = interleaved[i];

    Fixture f;
    f.add_media(1, channels, 48000);
    auto mixed = mix(f, tracks({audio_track(1, {media_clip(10, 1, 0, 1)})}), 48000);
    ASSERT_TRUE(mixed);
    // Fronts, centre and surrounds of a side reach it at the ITU levels, the low-frequency channel
    // neither side.
    const float h = std::sqrt(0.5f);
    for (size_t t = 0; t < 48000; t += 7) {
        const float l = channels[0][t] + h * channels[2][t] + h * channels[4][t];
        const float r = channels[1][t] + h * channels[2][t] + h * channels[5][t];
        ASSERT_NEAR(mixed->channels()[0][t], l, 1e-5) << t;
        ASSERT_NEAR(mixed->channels()[1][t], r, 1e-5) << t;
    }
    // The same sound as a clip rendered on its own (reversed) folds the same way.
    Clip reversed = media_clip(11, 1, 0, 1);
    reversed.speed.reverse = true;
    auto backwards = mix(f, tracks({audio_track(1, {reversed})}), 48000);
    ASSERT_TRUE(backwards);
    EXPECT_NEAR(testing::rms(backwards->channels()[0], 1000, 47000), testing::rms(mixed->channels()[0], 1000, 47000),
                1e-3);
}

TEST(Mixdown, OneDamagedValueSpoilsNothing) {
    constexpr uint32_t kRate = 48000;
    const auto clean = testing::sine(440, kRate, 2 * kRate, 0.5);
    auto spiked = clean;
    spiked[kRate / 2] = 1e37f;
    Fixture f;
    f.add_media(1, {clean}, kRate);
    f.add_media(2, {spiked}, kRate);
    const auto loud = [](uint64_t media, const char* rack) {
        Clip clip = media_clip(10, media, 0, 2);
        clip.audio.make_writable().volume_db = document::Param::constant(ParamValue::number(24));
        Track track = audio_track(1, {clip});
        track.volume_db = 12;
        track.extra["effects"] = json::parse(rack).value();
        return tracks({track});
    };
    const char* rack = R"([{"effect":"gain","db":24},{"effect":"equalizer","low_shelf_db":24}])";
    auto reference = mix(f, loud(1, rack), kRate);
    auto damaged = mix(f, loud(2, rack), kRate);
    ASSERT_TRUE(reference && damaged);
    const auto& x = damaged->channels()[0];
    const auto& y = reference->channels()[0];
    for (size_t t = 0; t < x.size(); ++t) {
        ASSERT_TRUE(std::isfinite(x[t])) << t;
        // The filters' memory of the silenced sample fades within a few milliseconds.
        if (t < kRate / 2 || t > kRate / 2 + kRate / 20) { ASSERT_NEAR(x[t], y[t], 1e-3 * std::fabs(y[t]) + 1e-3) << t; }
    }

    // Settings no node can take are clamped into their ranges when the mix is built; the track's
    // stored settings stay as they were.
    for (const char* wild : {R"([{"effect":"filter","kind":"LowPass","freq_hz":0,"q":0}])",
                             R"([{"effect":"gain","db":1e30}])"}) {
        const auto audio = loud(1, wild);
        auto out = mix(f, audio, kRate);
        ASSERT_TRUE(out) << wild << ": " << common::audio_core::to_string(out.error());
        EXPECT_GT(testing::rms(out->channels()[0], 1000, 90000), 0.0) << wild;
        EXPECT_EQ(json::to_text(*audio[0]->extra.find("effects")), json::to_text(json::parse(wild).value()));
    }
}

TEST(Mixdown, KeyedVolumeAndPanScaleTheClipsOwnSound) {
    // Keyed volume and pan play in the mix over the clip's own sound, at speed 1 and sped up (so
    // the clip stretches and grows like any other), and in a nested sequence whose window starts
    // among the keys: every frame is the unkeyed clip's times the keys' gain and pan law there,
    // curved segments within what a 10 ms line through them gives.
    constexpr uint32_t kRate = 48000;
    Fixture f;
    f.add_media(1, {testing::sine(440, kRate, 4 * kRate, 0.5), testing::sine(660, kRate, 4 * kRate, 0.5)},
                kRate);
    const auto key = [](double at, double value, document::Interpolation shape) {
        Keyframe k;
        k.time = sec(at);
        k.value = ParamValue::number(value);
        k.interpolation = shape;
        return k;
    };
    using document::Interpolation;
    document::Param volume, pan;
    volume.value = pan.value = ParamValue::number(0.0);
    volume.keys = {key(0.1, 0, Interpolation::linear), key(0.3, -12, Interpolation::hold),
                   key(0.5, -3, Interpolation::bezier), key(0.8, 6, Interpolation::linear)};
    pan.keys = {key(0.0, -1, Interpolation::bezier), key(0.4, 1, Interpolation::linear),
                key(0.7, 0.2, Interpolation::hold)};
    auto inner = document::Sequence::make(50, "inner", {});
    f.project.sequences.make_writable().emplace_back(inner);
    for (double speed : {1.0, 1.5}) {
        for (bool nested : {false, true}) {
            Clip plain = media_clip(10, 1, nested ? 0 : 0.2, 1.0, 0.5);
            plain.speed = {speed, false, true};
            Clip keyed = plain;
            keyed.audio.make_writable().volume_db = volume;
            keyed.audio.make_writable().pan = pan;
            // Nested, the window starts 0.35 s into the clip and plays from 0.2 s of the outer track.
            const double into = nested ? 0.35 : 0.0;
            const auto played = [&](const Clip& clip) {
                if (!nested)
                    return tracks({audio_track(1, {clip})});
                f.project.sequences.make_writable()[0].make_writable().audio_tracks =
                    document::make_shared_list<Track>({audio_track(60, {clip})});
                Clip nest = Clip::make(15, ClipSource::sequence(50), sec(0.2), sec(0.65));
                nest.source_in = sec(into);
                return tracks({audio_track(1, {nest})});
            };
            auto reference = mix(f, played(plain), kRate);
            ASSERT_TRUE(reference);
            auto out = mix(f, played(keyed), kRate);
            ASSERT_TRUE(out);
            ASSERT_EQ(out->frames(), reference->frames());
            double worst = 0.0;
            for (size_t t = kRate / 5; t < out->frames(); ++t) {
                const Rational local = sec(static_cast<double>(t - kRate / 5) / kRate + into);
                const double g = std::pow(10.0, volume.number_at(local) / 20);
                const double theta =
                    (std::clamp(pan.number_at(local), -1.0, 1.0) + 1) / 2 * std::numbers::pi / 2;
                const double want[2] = {reference->channels()[0][t] * g * std::cos(theta) * std::sqrt(2.0),
                                        reference->channels()[1][t] * g * std::sin(theta) * std::sqrt(2.0)};
                for (size_t c = 0; c < 2; ++c)
                    worst = std::max(worst, std::fabs(out->channels()[c][t] - want[c]));
            }
            EXPECT_LT(20 * std::log10(worst / 0.5 + 1e-12), -60.0) << speed << (nested ? " nested" : "");
        }
    }
}

TEST(Mixdown, ValuesThatAreNotNumbers) {
    // A track volume or pan that is not a number plays as 0; a clip speed that is not a number is
    // refused with the speed error instead of mixing as silence.
    constexpr uint32_t kRate = 48000;
    Fixture f;
    f.add_media(1, {testing::sine(440, kRate, kRate, 0.5)}, kRate);
    auto reference = mix(f, tracks({audio_track(1, {media_clip(10, 1, 0, 1)})}), kRate);
    ASSERT_TRUE(reference);
    for (bool volume : {true, false}) {
        Track track = audio_track(1, {media_clip(10, 1, 0, 1)});
        (volume ? track.volume_db : track.pan) = std::nan("");
        auto out = mix(f, tracks({track}), kRate);
        ASSERT_TRUE(out) << volume << ": " << common::audio_core::to_string(out.error());
        EXPECT_EQ(out->channels(), reference->channels()) << volume;
    }
    for (bool keep_pitch : {true, false}) {
        Clip clip = media_clip(10, 1, 0, 1);
        clip.speed = {std::nan(""), false, keep_pitch};
        auto out = mix(f, tracks({audio_track(1, {clip})}), kRate);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), AudioError::damaged("clip stretch or pitch out of range"));
    }
}

TEST(Mixdown, SpeedsKeepTheirLengthAndPitch) {
    constexpr uint32_t kRate = 48000;
    Fixture f;
    f.add_media(1, {testing::sine(300, kRate, 6 * kRate, 0.5)}, kRate);
    struct Case {
        double speed;
        bool keep;
        double hz;
    };
    // Beyond a tenfold stretch the pitch cannot be kept: the clip plays as varispeed.
    const Case cases[] = {{0.05, false, 15},  {0.05, true, 15},   {0.5, true, 300},  {2, false, 600},
                          {2, true, 300},     {8, false, 2400},   {12, true, 3600},  {12, false, 3600},
                          {20, false, 6000},  {0.08, true, 24},   {0.125, true, 300}, {10, true, 300}};
    for (const Case& c : cases) {
        Clip clip = media_clip(10, 1, 0, 0.25);
        clip.speed = {c.speed, false, c.keep};
        auto mixed = mix(f, tracks({audio_track(1, {clip})}), kRate);
        ASSERT_TRUE(mixed) << c.speed;
        const auto& x = mixed->channels()[0];
        ASSERT_EQ(x.size(), 12000u);
        EXPECT_GT(testing::rms(x, 11000, 12000), 0.05) << c.speed << " sounds to its end";
        // Within 0.5 % for stretches up to twofold, 1 % beyond.
        const double tolerance = c.keep && (c.speed < 0.5 || c.speed > 2) ? 0.01 : 0.005;
        EXPECT_NEAR(testing::measured_hz(x, kRate, 1000, 11000), c.hz, c.hz * tolerance) << c.speed << " " << c.keep;
    }
}

TEST(Mixdown, ReversedClipsPlayTheirSourceBackwards) {
    // A 300 Hz tone whose level rises across its 4 s: played backwards the level falls as the
    // source's does from the clip's top down to its in-point, at speed 1 and sped up with the pitch
    // kept, from a source at the mix's rate and at another, and through a nested sequence's window
    // that leaves out the clip's first half second and its last second. A clip whose top lies past
    // the source's end is silent until it comes down to the end.
    constexpr uint32_t kRate = 48000;
    const auto rising = [](uint32_t rate) {
        std::vector<float> x = testing::sine(300, rate, 4 * rate, 0.5);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] *= static_cast<float>(i) / static_cast<float>(x.size());
        return x;
    };
    Fixture f;
    f.add_media(1, {rising(kRate)}, kRate);
    f.add_media(2, {rising(44100)}, 44100);
    auto inner = document::Sequence::make(50, "inner", {});
    f.project.sequences.make_writable().emplace_back(inner);
    struct Case {
        uint64_t media;
        double speed, in, duration;
        bool nested = false;
    };
    for (const Case& c : {Case{1, 1.0, 0.5, 2.0}, Case{1, 1.5, 0.5, 2.0}, Case{2, 1.5, 0.25, 2.0},
                          Case{1, 1.0, 3.0, 2.0}, Case{1, 1.0, 1.0, 2.0, true}}) {
        // Nested, the clip reaches past what the window plays on both sides: what is heard is the
        // source from in + duration down to in all the same.
        Clip clip = c.nested ? media_clip(10, c.media, 0, c.duration + 1.5, c.in - 1.0)
                             : media_clip(10, c.media, 0, c.duration, c.in);
        clip.speed = {c.speed, true, true};
        auto played = tracks({audio_track(1, {clip})});
        if (c.nested) {
            f.project.sequences.make_writable()[0].make_writable().audio_tracks =
                document::make_shared_list<Track>({audio_track(60, {clip})});
            Clip nest = Clip::make(15, ClipSource::sequence(50), sec(0), sec(c.duration));
            nest.source_in = sec(0.5);
            played = tracks({audio_track(1, {nest})});
        }
        auto mixed = mix(f, played, kRate);
        ASSERT_TRUE(mixed);
        const auto& x = mixed->channels()[0];
        ASSERT_EQ(x.size(), static_cast<size_t>(c.duration * kRate));
        for (double at : {0.1, 0.5, 0.8, 1.2, 1.5, 1.9}) {
            // The source second heard at this clip time, and its level there.
            const double source = c.in + (c.duration - at) * c.speed;
            const double level = source < 4.0 ? 0.5 * source / 4.0 / std::sqrt(2.0) : 0.0;
            const size_t from = static_cast<size_t>((at - 0.025) * kRate);
            EXPECT_NEAR(testing::rms(x, from, from + kRate / 20), level, 0.01)
                << c.media << " " << c.speed << " " << c.in << " at " << at;
        }
        const size_t sounding =
            c.in + c.duration * c.speed > 4.0
                ? static_cast<size_t>((c.in + c.duration * c.speed - 4.0) / c.speed * kRate) + 2400
                : 2400;
        EXPECT_NEAR(testing::measured_hz(x, kRate, sounding, x.size() - 2400), 300, 1.5)
            << c.media << " " << c.speed;
    }
}

TEST(Mixdown, AClickThroughAPitchShiftLandsAtItsPlace) {
    // Clicks in silence, spaced so that they fall at spread places of the shifter's hop, through a
    // track's pitch shift: the export removes the shifter's delay, so each comes out where it went
    // in. One click lands by where the hop falls (up to 2 ms at -24 semitones); on average they
    // land within a millisecond.
    constexpr uint32_t kRate = 48000;
    constexpr size_t kApart = 14497;
    constexpr size_t kClicks = 12;
    std::vector<float> clicks((kClicks + 1) * kApart, 0.0f);
    for (size_t k = 0; k < kClicks; ++k)
        clicks[kApart / 2 + k * kApart] = 1.0f;
    Fixture f;
    f.add_media(1, {clicks}, kRate);
    for (int semitones : {-24, -12, 12, 24}) {
        Track track = audio_track(1, {media_clip(10, 1, 0, static_cast<double>(clicks.size()) / kRate)});
        json::Array shift{
            json::parse(fmt::format(R"({{"effect":"pitch_shift","semitones":{}}})", semitones)).value()};
        track.extra["effects"] = json::Value(shift);
        auto out = mix(f, tracks({track}), kRate);
        ASSERT_TRUE(out);
        const auto& x = out->channels()[0];
        double mean = 0.0;
        for (size_t k = 0; k < kClicks; ++k) {
            // Where a click comes out: the centre of its energy (a transposed click is smeared).
            const size_t at = kApart / 2 + k * kApart;
            double energy = 0.0, moment = 0.0;
            for (size_t i = at - kApart / 2; i < std::min(at + kApart / 2, x.size()); ++i) {
                energy += static_cast<double>(x[i]) * x[i];
                moment += static_cast<double>(x[i]) * x[i] * static_cast<double>(i);
            }
            ASSERT_GT(energy, 0.0) << semitones << " st, click " << k;
            const double ms = (moment / energy - static_cast<double>(at)) * 1000.0 / kRate;
            EXPECT_LT(std::fabs(ms), 2.5) << semitones << " st, click " << k;
            mean += ms / kClicks;
        }
        EXPECT_LT(std::fabs(mean), 1.0) << semitones << " st";
    }
}

TEST(Mixdown, RangesRatesLimitsAndCancelling) {
    Fixture f;
    f.add_media(1, {testing::sine(200, 48000, 48000)}, 48000);
    auto empty = mix(f, {}, 48000);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->channel_count(), 2u);
    EXPECT_EQ(empty->channels()[0], std::vector<float>{0.0f});

    const auto audio = tracks({audio_track(1, {media_clip(10, 1, 0, 1)})});
    auto speech = mix(f, audio, 16000);
    ASSERT_TRUE(speech);
    EXPECT_EQ(speech->channel_count(), 2u);
    EXPECT_EQ(speech->sample_rate(), 16000u);
    EXPECT_EQ(speech->frames(), 16000u);
    EXPECT_NEAR(testing::measured_hz(speech->channels()[1], 16000, 1000, 15000), 200, 0.5);

    auto backwards = mix(f, audio, 48000, std::pair{sec(0.5), sec(0.25)});
    ASSERT_TRUE(backwards);
    EXPECT_EQ(backwards->frames(), 1u);
    auto part = mix(f, audio, 48000, std::pair{sec(0.25), sec(0.5)});
    ASSERT_TRUE(part);
    ASSERT_EQ(part->frames(), 12000u);
    EXPECT_NEAR(part->channels()[0][100], testing::sine(200, 48000, 48000)[12100], 1e-6);

    EXPECT_EQ(mix(f, audio, 48000, std::pair{sec(0), sec(20'000)}).error(),
              AudioError::limit("too much audio to hold in memory"));

    // A reversed clip with a hostile length is not rendered: the mix of a part stays silent.
    Clip endless = media_clip(11, 1, 0, 1e7);
    endless.speed.reverse = true;
    auto hostile = mix(f, tracks({audio_track(1, {endless})}), 48000, std::pair{sec(0), sec(0.5)});
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->channels()[0], std::vector<float>(24000, 0.0f));

    int calls = 0;
    auto cancelled = mix(f, audio, 48000, {}, [&](float) { return ++calls, false; });
    EXPECT_EQ(cancelled.error(), AudioError::cancelled());
    EXPECT_EQ(calls, 1);
    std::vector<float> shares;
    ASSERT_TRUE(mix(f, audio, 48000, {}, [&](float s) { return shares.push_back(s), true; }));
    EXPECT_EQ(shares.size(), 12u);  // 48,000 frames in blocks of 4,096
    EXPECT_EQ(shares.back(), 1.0f);
}

// Read block by block in uneven pieces, the stream holds the whole mix's samples, also past a
// limiter's look-ahead, which delays the graph's output.
TEST(Mixdown, StreamReadInPiecesEqualsTheWholeMix) {
    // A plain track, a limited one, and a 1.5x clip through a pitch shift: read in uneven pieces,
    // on the reader's thread or made ahead on a thread of its own with its stretch still growing,
    // the stream holds the samples of the whole mix.
    Fixture f;
    f.add_media(1, {testing::sine(200, 48000, 2 * 48000), testing::sine(300, 48000, 2 * 48000)}, 48000);
    Track plain = audio_track(1, {media_clip(10, 1, 0, 1)});
    Track limited = audio_track(2, {media_clip(11, 1, 0.3, 0.5, 0.1)});
    json::Array effects{json::parse(R"({"effect":"limiter","ceiling_db":-12,"input_db":6})").value()};
    limited.extra["effects"] = json::Value(effects);
    Clip fast = media_clip(12, 1, 0.2, 0.6, 0.2);
    fast.speed = {1.5, false, true};
    Track shifted = audio_track(3, {fast});
    json::Array shift{json::parse(R"({"effect":"pitch_shift","semitones":3})").value()};
    shifted.extra["effects"] = json::Value(shift);
    const auto audio = tracks({plain, limited, shifted});
    const std::pair range{sec(0.1), sec(0.9)};
    auto whole = mix(f, audio, 48000, range);
    ASSERT_TRUE(whole);
    for (bool ahead : {false, true}) {
        auto stream = open_sequence_mix(f.project, {}, audio, *f.cache, 48000, range, ahead);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->frames(), whole->frames());
        EXPECT_GT(stream->rendered_total(), stream->frames());  // the look-ahead
        if (ahead) stream->run_ahead();
        std::vector<float> left(stream->frames() + 100, -1.0f), right(left.size(), -1.0f);
        uint64_t done = 0;
        for (uint64_t piece : {1u, 239u, 4096u, 5000u, 1u}) {
            for (; done + piece <= stream->frames(); done += piece) {
                std::array<float*, 2> into{left.data() + done, right.data() + done};
                stream->read(piece, into);
            }
        }
        std::array<float*, 2> rest{left.data() + done, right.data() + done};
        stream->read(left.size() - done, rest);  // past the end: silence
        if (!ahead) {
            EXPECT_EQ(stream->rendered(), stream->rendered_total());
        }
        const uint64_t n = whole->frames();
        EXPECT_TRUE(std::equal(whole->channels()[0].begin(), whole->channels()[0].end(), left.begin())) << ahead;
        EXPECT_TRUE(std::equal(whole->channels()[1].begin(), whole->channels()[1].end(), right.begin())) << ahead;
        EXPECT_EQ(std::vector<float>(left.begin() + static_cast<std::ptrdiff_t>(n), left.end()),
                  std::vector<float>(100, 0.0f));
        EXPECT_NE(whole->channels()[0][n / 2], 0.0f);
    }
    // A stream let go while its thread is still ahead stops it.
    auto early = open_sequence_mix(f.project, {}, audio, *f.cache, 48000, range, true);
    ASSERT_TRUE(early);
    early->run_ahead();
}

TEST(ClipSounds, KeysHashAndTheirTextDecides) {
    // SipHash-1-3 with zero keys over the length and the bytes: Python's own bytes hash with
    // PYTHONHASHSEED=0 is that function.
    const std::string text = R"([7,48000,"1/2","3",{"ratio":1.0,"reverse":true,"keep_pitch":true}])";
    std::string message(8, '\0');
    for (int i = 0; i < 8; ++i) message[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    message += text;
    std::string hex;
    for (unsigned char c : message) hex += fmt::format("\\x{:02x}", c);
    const std::string out = testing::scratch("siphash.txt").string();
    testing::run_tool("PYTHONHASHSEED=0 /usr/bin/python3 -c \"print(hash(b'" + hex + "') & 0xffffffffffffffff)\" > " + testing::q(out));
    std::ifstream answer(out);
    uint64_t python = 0;
    answer >> python;
    EXPECT_EQ(clip_key_hash(text), python);

    Clip clip = media_clip(10, 1, 0, 3, 0.5);
    clip.speed.reverse = true;
    clip.audio.make_writable().pan = document::Param::constant(ParamValue::number(0.25));
    EXPECT_EQ(clip_key_text(7, 48000, clip),
              R"([7,48000,"1/2","3",{"ratio":1.0,"reverse":true,"keep_pitch":true},{"value":0.0},{"value":0.25}])");

    // A sound kept under the same hash for another key text is not this clip's (a clip at a speed
    // the session cannot carry, rendered on its own).
    clip.speed = {100.0, false, false};
    Fixture f;
    f.add_media(1, {std::vector<float>(48000, 0.25f)}, 48000);
    MediaCache& cache = f.media_cache();
    const std::string key = clip_key_text(1, 48000, [&] {
        Clip part = clip;
        part.duration = sec(1);
        return part;
    }());
    const auto impostor = std::make_shared<const AudioBuffer>(
        AudioBuffer::make({std::vector<float>(48000, 0.9f), std::vector<float>(48000, 0.9f)}, 48000).value());
    cache.with_stretched([&](media::cache::StretchedSounds& s) {
        s.insert(clip_key_hash(key), {"[\"another clip\"]", impostor}, 384000);
    });
    clip.duration = sec(1);
    MixBuild build = build_mix_session(f.project, tracks({audio_track(1, {clip})}), 48000);
    SoundTable sounds;
    stretch_clip_audio(build, cache, sounds);
    const auto* own = sounds.decoded(build.clip_jobs.at(0).key);
    ASSERT_NE(own, nullptr);
    EXPECT_NE((*own)->channels()[0][100], 0.9f);
    EXPECT_EQ(cache.with_stretched([&](media::cache::StretchedSounds& s) {
        return media::cache::find_stretched(s, clip_key_hash(key), key).value();
    }), *own);
}

TEST(ClipSounds, ReadVarispeed) {
    const std::vector<std::vector<float>> mono{{0, 1, 2, 3, 4, 5}};
    auto back = read_varispeed(mono, 0, 4, 1, 6, true);
    EXPECT_EQ(back[0], (std::vector<float>{4, 3, 2, 1, 0, 0}));
    const std::vector<std::vector<float>> stereo{{0, 1}, {5, 6}};
    EXPECT_EQ(read_varispeed(stereo, -3, 0, 1, 5, false)[1], (std::vector<float>{5, 5, 5, 5, 6}));

    // Other steps and fractional positions read between the samples band-limited: a 1 kHz sine
    // read forwards and backwards at several speeds is the sine at those positions, and one read
    // faster than the source folds nothing back.
    constexpr double kRate = 48000;
    const auto tone = testing::sine(1000, kRate, 4 * 48000, 0.5);
    const auto ideal = [](double at) { return 0.5 * std::sin(2 * std::numbers::pi * 1000 * at / kRate); };
    for (double step : {1.5, 0.7, 1.0, 3.0}) {
        for (bool reverse : {false, true}) {
            const double p = 24000.25, span = 150000.5;
            const auto read = read_varispeed(std::vector<std::vector<float>>{tone}, p, span, step, 40000, reverse);
            double error = 0, power = 0;
            for (size_t h = 100; h < 39900; ++h) {
                const double at = reverse ? p + span - h * step : p + h * step;
                const double want = ideal(at);
                error += (read[0][h] - want) * (read[0][h] - want), power += want * want;
            }
            EXPECT_LT(10 * std::log10(error / power), -80.0) << step << (reverse ? " reversed" : "");
        }
    }
    // 14 kHz read at twice the speed would be 28 kHz: above the output's Nyquist frequency, so it
    // is filtered out instead of folding back to 20 kHz.
    const auto high = testing::sine(14000, kRate, 48000, 0.5);
    const auto fast = read_varispeed(std::vector<std::vector<float>>{high}, 1000.5, 0, 2.0, 20000, false);
    EXPECT_LT(testing::rms(fast[0], 1000, 19000), 0.5 * 0.01);
}

}  // namespace
}  // namespace tavel_app::audio::mixdown
