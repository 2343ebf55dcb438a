/*
 * Checks how a mix session compiles into a graph and how that graph renders, mostly against
 * results the tests work out by other means. Fixture builds one session with routing, sends,
 * ducking, automation and a limiter, and its reference function computes the same mix frame by
 * frame in doubles. The compile tests follow one sound table through several compilations and
 * compare sounds made during play with sounds made whole before compiling returns. The remaining
 * tests cover fades, meters, allocation, floating-point state and the fold of surround sound to
 * stereo. Rendering adds to its outputs and advances state held in the graph, so buffers start at
 * zero and a comparison takes a fresh or reset graph.
 */
#include "audio/graph/graph.h"
#include "audio/graph/downmix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include <xmmintrin.h>

#include "audio/stretch/stretch.h"
#include "audio/stretch/test_sound.h"
#include "platform/allocation_count/allocation_count.h"

namespace audio::graph {
namespace {

namespace doc = document;
using session::MixBus;
using session::MixClip;
using session::MixPoint;
using session::MixSend;
using session::MixTrack;

// Frame counts in tests that use this rate follow from it: 5 ms is 40 frames and the fixture's
// 12000-frame sounds last 1.5 s.
constexpr uint32_t kRate = 8000;

// The buffer is shared and const, so a table, several graphs and a test can hold the same object.
// Tests that ask whether a sound was reused compare these pointers, not samples.
SharedSound sound(std::vector<std::vector<float>> channels, uint32_t rate = kRate) {
    return std::make_shared<const AudioBuffer>(AudioBuffer::make(std::move(channels), rate).value());
}

// Times are in frames at the session's rate, the offset into the source included, even where the
// source has another rate. The shape numbers are those of fade_curve. Stretch, pitch and reverse
// keep their defaults until a test sets them on the result.
MixClip make_clip(uint64_t media, uint64_t start, uint64_t length, uint64_t offset, uint64_t fi, uint8_t fis,
                  uint64_t fo, uint8_t fos, float gain_db = 0) {
    MixClip c;
    c.media = media, c.start = start, c.length = length, c.offset = offset;
    c.fade_in = fi, c.fade_in_shape = fis, c.fade_out = fo, c.fade_out_shape = fos, c.gain_db = gain_db;
    return c;
}

// ---- an independent reference of the mix, frame by frame over the whole timeline -----------------

double ref_fade(int shape, double x) {
    // Each shape runs from 0 at x = 0 to 1 at x = 1. Halfway they give 0.5, 0.707, 0.875, 0.125
    // and 0.5, so a mix-up of shapes shows up far above the test's tolerance, save between linear
    // and cosine at the midpoint itself.
    switch (shape) {
        case 0: return x;
        case 1: return std::sin(x * std::numbers::pi / 2);
        case 2: return 1 - std::pow(1 - x, 3);
        case 3: return x * x * x;
        default: return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
    }
}

std::pair<double, double> ref_pan(int law, double pan) {
    pan = std::clamp(pan, -1.0, 1.0);
    const double u = (pan + 1) / 2, th = u * std::numbers::pi / 2;
    switch (law) {
        case 0: return {std::cos(th), std::sin(th)};
        case 1: return {std::sqrt(std::cos(th) * (1 - u)), std::sqrt(std::sin(th) * u)};
        case 2: return {1 - u, u};
        default: return {std::min(1 - pan, 1.0), std::min(1 + pan, 1.0)};
    }
}

// Needs at least one point, in time order. Outside the points the nearest end value holds. The
// shape of a segment is that of its left point: with the dialogue's volume points, frame 3000
// gives -3 dB (linear), frame 4500 gives -12 x 0.15625 = -1.875 dB (smoothed), and frames 6000 to
// 6999 stay at -12 dB (held).
double ref_curve(const std::vector<MixPoint>& p, double t) {
    if (t <= p.front().time) return p.front().value;
    if (t >= p.back().time) return p.back().value;
    // The search ends inside the list because t lies before the last point here. It leaves
    // p[i].time <= t < p[i + 1].time, so the divisor below is above zero even when two points
    // share a time; the later of the two then wins.
    size_t i = 0;
    while (p[i + 1].time <= t) ++i;
    double x = (t - p[i].time) / double(p[i + 1].time - p[i].time);
    if (p[i].shape == 1) x = 0;
    else if (p[i].shape != 0) x = (3 - 2 * x) * x * x;
    return p[i].value + (double(p[i + 1].value) - p[i].value) * x;
}

// -144 dB and below count as exact silence, so a fader at the bottom gives 0 rather than a tiny
// gain.
double db(double v) {
    return v <= -144 ? 0 : std::pow(10.0, v / 20);
}

// Sound k belongs to clip k of the track, so both lists must keep the same order and length. The
// pointers own nothing: the session's track list and the fixture's media map must outlive this.
struct RefTrack {
    const MixTrack* track;
    std::vector<const AudioBuffer*> sounds;
};

// The clips of a track at timeline frame t, per channel of the track.
std::array<double, 2> ref_clips(const RefTrack& r, int64_t t) {
    std::array<double, 2> out{};
    // The caller passes output frame minus latency, so the first frames of the output ask for
    // negative times, before any clip.
    if (t < 0) return out;
    for (size_t k = 0; k < r.track->clips->size(); ++k) {
        const MixClip& c = *(*r.track->clips)[k];
        // The start is included and the end is not, so two clips that touch never sound together
        // on one frame. Clips that do overlap are summed.
        if (t < int64_t(c.start) || t >= int64_t(c.start + c.length)) continue;
        const uint64_t d = t - c.start, s = d + c.offset;
        const AudioBuffer& snd = *r.sounds[k];
        // A clip may be longer than what its source has left; the rest of it is silence.
        if (s >= snd.frames()) continue;
        uint64_t fi = c.fade_in, fo = c.fade_out;
        // Fades that together exceed the clip are shrunk in proportion, rounded down: fades of 900
        // and 600 in a clip of 1000 become 600 and 400. Both are computed from the clip's own
        // values, so the first assignment does not disturb the second.
        if (fi + fo > c.length) fi = c.fade_in * c.length / (c.fade_in + c.fade_out), fo = c.fade_out * c.length / (c.fade_in + c.fade_out);
        double g = 1;
        // A fade is read at the middle of the frame. Over 800 frames x runs from 0.5/800 to
        // 799.5/800, so it reaches neither 0 nor 1 exactly. A fade of 0 frames never enters the
        // branch, which also keeps the division away from zero.
        if (d < fi) g = ref_fade(c.fade_in_shape, std::min(1.0, (d + 0.5) / fi));
        // The condition makes d + fo - c.length non-negative, which matters in unsigned
        // arithmetic. For a fade of 1000 in a clip of 9000, frame 8000 gets x = 0.9995 and frame
        // 8999 gets 0.0005. The result multiplies the fade-in.
        if (fo > 0 && d + fo >= c.length)
            g *= ref_fade(c.fade_out_shape, std::clamp(1 - ((d + fo - c.length) + 0.5) / fo, 0.0, 1.0));
        const double a = db(c.gain_db) * g;
        const auto& ch = snd.channels();
        // One channel goes to both sides at full level, whatever the track's channel count, so
        // this case has to come before the mono-track one.
        if (ch.size() == 1) {
            out[0] += ch[0][s] * a, out[1] += ch[0][s] * a;
        } else if (r.track->channels == 1) {
            // Two channels on a mono track become their average, in out[0] only. Whoever reads a
            // mono track must therefore take side 0, as ref_fader and the send code do.
            out[0] += (ch[0][s] + ch[1][s]) * 0.5 * a;
        } else {
            out[0] += ch[0][s] * a, out[1] += ch[1][s] * a;
        }
    }
    return out;
}

// Volume and pan are evaluated afresh at each frame, and points replace the fixed value entirely.
// A two-channel input is always panned by the balance law, whatever pan_law says, so a centred
// stereo track, bus or master passes at unity. Only mono input uses its own law.
std::array<double, 2> ref_fader(const session::MixFader& f, std::array<double, 2> in, int channels, double t) {
    const double gain = f.volume_points.empty() ? db(f.volume_db) : db(ref_curve(f.volume_points, t));
    const double pan = f.pan_points.empty() ? f.pan : ref_curve(f.pan_points, t);
    auto [l, r] = ref_pan(channels == 2 ? 3 : f.pan_law, pan);
    if (channels == 1) in[1] = in[0];
    return {l * in[0] * gain, r * in[1] * gain};
}

// As with the fader, points replace the fixed level: the music's send is set to -6 dB but follows
// its curve from -20 to 0 dB.
double ref_send_gain(const MixSend& s, double t) {
    return s.level_points.empty() ? db(s.level_db) : db(ref_curve(s.level_points, t));
}

// The effects track feeds bus 200, and the other three tracks feed the master. The music (after
// its fader) and the effects (before theirs) also send to bus 100, which feeds 200, which feeds
// the master. The reference finds the dialogue, the music and the buses by their place in the
// lists, so reordering them breaks it.
struct Fixture {
    AudioSession session = AudioSession::make(kRate);
    SoundTable sounds;
    std::map<uint64_t, SharedSound> media;

    Fixture() {
        // Long enough for each clip: the furthest read is the music's, up to source frame 10099.
        // No clip here runs off the end of its sound.
        const size_t n = 12000;
        media[1] = sound({testing::sine(220, kRate, n, 0.3)});
        media[2] = sound({testing::sine(330, kRate, n, 0.25), testing::sine(550, kRate, n, 0.2)});
        std::vector<float> speech(n, 0.0f);
        auto tone = testing::sine(440, kRate, n, 0.4);
        // The tone sounds only from frame 2000 to 4999 with silence before it, so the music starts
        // unducked and the onset of ducking falls inside the rendered range.
        std::copy(tone.begin() + 2000, tone.begin() + 5000, speech.begin() + 2000);
        media[3] = sound({speech});

        MixTrack dialogue;
        dialogue.id = 10, dialogue.channels = 1, dialogue.role = session::MixRole::Dialogue;
        dialogue.fader.pan_law = 1, dialogue.fader.pan = -0.3f;
        dialogue.fader.volume_points = {{2000, -6, 0}, {4000, 0, 3}, {6000, -12, 1}, {7000, -3, 0}};
        // The clips overlap from frame 8000 to 8999, where the mix has to sum them and the first
        // one is in its fade-out.
        dialogue.clips = doc::make_shared_list<MixClip>(
            {make_clip(3, 0, 9000, 0, 800, 0, 1000, 4, -3), make_clip(1, 8000, 2000, 0, 0, 0, 0, 0, -10)});

        MixTrack music;
        music.id = 11, music.channels = 2, music.role = session::MixRole::Music, music.ducking = 12.0f;
        // Sweeps the balance from hard left to hard right over 10000 frames, so a pan read at the
        // wrong frame shows.
        music.fader.pan_points = {{0, -1, 0}, {10000, 1, 0}};
        music.sends = {MixSend{{{0, -20, 0}, {8000, 0, 0}}, 100, -6, 0}};
        // This clip ends last, at 500 + 10000 = 10500, and so sets the graph's end.
        music.clips = doc::make_shared_list<MixClip>({make_clip(2, 500, 10000, 100, 1200, 1, 700, 2)});

        MixTrack effects;
        effects.id = 12, effects.channels = 1, effects.role = session::MixRole::Effects, effects.output = 200;
        effects.fader.pan_law = 2, effects.fader.pan = 0.5f, effects.fader.volume_db = -2;
        effects.sends = {MixSend{{}, 100, -10, 1}};
        effects.clips = doc::make_shared_list<MixClip>({make_clip(1, 1000, 6000, 0, 300, 3, 0, 0)});

        MixTrack limited;
        limited.id = 13, limited.channels = 1, limited.fader.pan = 0.2f, limited.fader.volume_db = 3;
        // The limiter's look-ahead gives the graph its latency, for which the other tracks have to
        // be delayed. The reference treats it as a pure delay, so this track's clips must stay
        // below the level at which it would reduce gain.
        limited.rack = {effects::RackEntry{doc::Limiter{}, {}, true}};
        // The second clip is a stereo sound on a mono track, which brings in the averaging case.
        limited.clips = doc::make_shared_list<MixClip>(
            {make_clip(1, 3000, 5000, 2000, 0, 0, 500, 1), make_clip(2, 8500, 1500, 0, 0, 0, 0, 0)});

        session.tracks = doc::make_shared_list<MixTrack>({dialogue, music, effects, limited});
        MixBus a, b;
        a.id = 100, a.output = 200, a.fader.volume_db = -4, a.fader.pan = 0.25f;
        b.id = 200, b.fader.volume_db = -1;
        // Listed after the bus it feeds, so only the feed order puts it first.
        session.buses = doc::make_shared_list<MixBus>({b, a});
        session.master.volume_db = -2;
        session.media = doc::make_shared_list<session::MediaEntry>({{1}, {2}, {3}});
        for (auto& [id, s] : media) sounds.put_decoded(id, s);
    }

    // Clips are read at t - latency, while faders, pans and sends are read at t: automation runs
    // on output frames and is not shifted with the delayed sound. Speech level and ducking carry
    // over from frame to frame, so the loop has to run from frame 0 in order.
    std::vector<std::array<double, 2>> reference(size_t frames, int64_t latency) const {
        std::vector<RefTrack> tracks;
        for (const auto& t : *session.tracks) {
            RefTrack r{&*t, {}};
            for (const auto& c : *t->clips) r.sounds.push_back(media.at(c->media).get());
            tracks.push_back(r);
        }
        const double R = kRate;
        // Per-frame factors of exponential curves with time constants of 0.4 s, 0.05 s and 0.6 s,
        // which are 3200, 400 and 4800 frames at this rate.
        const double decay = std::exp(-1 / (0.4 * R)), attack = std::exp(-1 / (0.05 * R)),
                     release = std::exp(-1 / (0.6 * R));
        double speech_level = 0, duck = 0;
        std::vector<std::array<double, 2>> out(frames);
        const auto& buses = *session.buses;
        for (size_t t = 0; t < frames; ++t) {
            std::vector<std::array<double, 2>> b(tracks.size());
            // All tracks are read before anything is mixed, since the dialogue's sample of this
            // very frame already steers the ducking of the music.
            for (size_t k = 0; k < tracks.size(); ++k) b[k] = ref_clips(tracks[k], int64_t(t) - latency);
            double speech = std::max(std::fabs(b[0][0]), 0.0);
            // The level jumps up to a louder sample at once and otherwise decays. The speech peaks
            // near 0.4 x 0.708 = 0.283, and from there it takes about 12,550 frames to fall to
            // 0.0056. That is longer than the timeline, so the ducking, once triggered, stays on
            // to the end.
            speech_level = speech_level < speech ? speech : speech_level * decay;
            const double target = speech_level > 0.0056 ? 1 : 0;
            // Moves a fixed share of the remaining distance each frame, so it nears the target
            // without passing it. The first attack step is 1 - exp(-1/400), about 0.0025.
            duck += (target - duck) * (1 - (duck < target ? attack : release));
            const double g = std::pow(10.0, -12.0 / 20);
            // The ducking gain goes in a straight line from 1 to 0.251 (-12 dB) as duck goes from
            // 0 to 1, not in decibels. It is applied before sends and fader, so the music's share
            // in bus 100 is ducked as well.
            b[1][0] *= 1 + duck * (g - 1), b[1][1] *= 1 + duck * (g - 1);

            std::array<double, 2> bus_a{}, bus_b{}, master{};
            for (size_t k = 0; k < tracks.size(); ++k) {
                const MixTrack& tr = *tracks[k].track;
                const int ch = int(tr.channels);
                for (const MixSend& s : tr.sends)
                    if (s.pre_fader == 1) {
                        const double sg = ref_send_gain(s, t);
                        // A pre-fader send takes the track before volume and pan. A mono track
                        // reaches both sides of the bus equally, from side 0, as its side 1 may be
                        // empty.
                        bus_a[0] += b[k][0] * sg, bus_a[1] += (ch == 2 ? b[k][1] : b[k][0]) * sg;
                    }
                const auto f = ref_fader(tr.fader, b[k], ch, t);
                for (const MixSend& s : tr.sends)
                    if (s.pre_fader != 1) {
                        const double sg = ref_send_gain(s, t);
                        bus_a[0] += f[0] * sg, bus_a[1] += f[1] * sg;
                    }
                // Whether an output is set is enough to choose here, because the only track with
                // one goes to bus 200.
                auto& dest = tr.output ? bus_b : master;
                dest[0] += f[0], dest[1] += f[1];
            }
            // Feed order matters: index 1 is bus 100, whose output must be in bus 200 before that
            // bus's fader is applied, and both must be done before the master's.
            const auto fa = ref_fader(buses[1]->fader, bus_a, 2, t);
            bus_b[0] += fa[0], bus_b[1] += fa[1];
            const auto fb = ref_fader(buses[0]->fader, bus_b, 2, t);
            master[0] += fb[0], master[1] += fb[1];
            out[t] = ref_fader(session.master, master, 2, t);
        }
        return out;
    }
};

// The output starts at zero because the mixer adds to it. The block may not exceed the block size
// the graph was compiled for: a render call stops at that size, and the loop would then leave
// gaps.
std::vector<std::vector<float>> render_all(AudioGraph& g, uint64_t frames, uint64_t block) {
    std::vector<std::vector<float>> out(2, std::vector<float>(frames, 0.0f));
    std::array<float*, 2> ptrs{out[0].data(), out[1].data()};
    for (uint64_t at = 0; at < frames; at += block) Mixer::render(g, at, std::min(block, frames - at), ptrs, at);
    return out;
}

TEST(Mixer, RendersTheReferenceMixInAnyBlockSize) {
    Fixture f;
    auto graph = compile_session(f.session, f.sounds, kRate, 4096);
    ASSERT_TRUE(graph) << common::audio_core::to_string(graph.error());
    // 240 frames is 5 ms at 48 kHz; at a sixth of that rate it is 40 frames.
    EXPECT_EQ(graph->latency, 240u / 6);  // 5 ms at 8 kHz
    // These are places in the session's list, not ids: bus 100 at index 1 comes first because it
    // feeds bus 200 at index 0.
    EXPECT_EQ(graph->bus_order, (std::vector<size_t>{1, 0}));
    EXPECT_EQ(graph->end, 10500u);
    // The sound comes out 40 frames late, so 10,540 frames are needed to hear the end of the last
    // clip.
    const uint64_t frames = graph->end + graph->latency;

    const auto reference = f.reference(frames, static_cast<int64_t>(graph->latency));
    std::vector<std::vector<float>> mixed(2, std::vector<float>(frames, 0.0f));
    std::array<float*, 2> ptrs{mixed[0].data(), mixed[1].data()};
    // Read after the output buffers and the reference have been allocated, so the count covers the
    // render calls alone. The 10,540 frames take three calls: 4096, 4096 and 2348 frames.
    const long before = platform::allocation_count::allocations();
    for (uint64_t at = 0; at < frames; at += 4096) Mixer::render(*graph, at, std::min<uint64_t>(4096, frames - at), ptrs, at);
    EXPECT_EQ(platform::allocation_count::allocations(), before) << "rendering allocates nothing";
    for (size_t t = 0; t < frames; ++t) {
        // The tolerance covers float mixing against a reference in doubles.
        ASSERT_NEAR(mixed[0][t], reference[t][0], 1e-5) << t;
        ASSERT_NEAR(mixed[1][t], reference[t][1], 1e-5) << t;
    }
    for (uint64_t block : {1u, 37u, 1000u, 4096u}) {
        // Each block size gets a newly compiled graph, since the one above has already moved its
        // limiter, delays and ducking along. The copied table still shares the decoded sounds by
        // pointer.
        SoundTable again = f.sounds;
        auto other = compile_session(f.session, again, kRate, block);
        ASSERT_TRUE(other);
        // Exact equality: no gain, ramp or effect may depend on where a block happens to end, down
        // to blocks of a single frame.
        EXPECT_EQ(render_all(*other, frames, block), mixed) << block;
    }
    // Meters: the master cell follows the buses.
    auto& levels = *graph->levels;
    // Cells are laid out as four tracks, two buses and the master, which is why the master is cell
    // 6.
    ASSERT_EQ(levels.size(), 4u + 2u + 1u);
    // Reading a peak also resets it, so the second read gives 0 until something is rendered again.
    EXPECT_GT(levels.take_peak(6, 0), 0.0f);
    EXPECT_EQ(levels.take_peak(6, 0), 0.0f);
}

// The source is a constant 1 and the balance law passes a centred mono track at unity, so each
// output sample can be read directly as a sum of gains.
TEST(Mixer, MuteRampsSoloAndEdges) {
    AudioSession s = AudioSession::make(kRate);
    MixTrack speech, music;
    speech.id = 2, speech.channels = 1, speech.role = session::MixRole::Dialogue, speech.fader.pan_law = 3;
    speech.sends = {MixSend{{}, 5, 0, 1}};
    speech.clips = doc::make_shared_list<MixClip>({make_clip(1, 0, 100, 0, 0, 0, 0, 0)});
    // Copied before the track list is built, so the music plays the same clip with the same law.
    // Only the id, role, ducking and sends differ.
    music = speech;
    music.id = 3, music.role = session::MixRole::Music, music.ducking = 20.0f, music.sends.clear();
    s.tracks = doc::make_shared_list<MixTrack>({speech});
    MixBus bus;
    bus.id = 5;
    s.buses = doc::make_shared_list<MixBus>({bus});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}});
    SoundTable table;
    table.put_decoded(1, sound({std::vector<float>(100, 1.0f)}));

    // Blocks of four frames make a mute fade move by exactly 1/4 per frame, which floats represent
    // exactly.
    auto g = compile_session(s, table, kRate, 4).value();
    std::vector<float> l(16, 0.0f), r(16, 0.0f);
    std::array<float*, 2> out{l.data(), r.data()};
    Mixer::render(g, 0, 4, out, 0);
    // The track and its pre-fader send to the bus: 2 on each side.
    EXPECT_EQ(std::vector<float>(l.begin(), l.begin() + 4), std::vector<float>(4, 2.0f));
    // Changed on the graph itself without compiling again: the next render call picks up the new
    // state and fades from where the last one ended.
    g.tracks[0].fader.mute = true;
    Mixer::render(g, 4, 4, out, 4);
    // The fader fades over the call; a muted track's pre-fader send stops at once.
    EXPECT_EQ(std::vector<float>(l.begin() + 4, l.begin() + 8), (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
    Mixer::render(g, 8, 4, out, 8);
    EXPECT_EQ(l[11], 0.0f);
    g.tracks[0].fader.mute = false;
    Mixer::render(g, 12, 4, out, 12);
    // The opening fader adds 0.25 to 1, while the pre-fader send is back at its full 1 from the
    // first frame.
    EXPECT_EQ(std::vector<float>(l.begin() + 12, l.end()), (std::vector<float>{1.25f, 1.5f, 1.75f, 2.0f}));
    // A call for no frames still reports the channels it serves, and with a single output only
    // one.
    EXPECT_EQ(Mixer::render(g, 0, 0, out, 0), 2u);
    EXPECT_EQ(Mixer::render(g, 0, 4, std::span(out.data(), 1), 0), 1u);

    // Solo on the music: the dialogue fades out, its send carries nothing, and it ducks nothing.
    music.fader.solo = true;
    s.tracks = doc::make_shared_list<MixTrack>({speech, music});
    auto solo = compile_session(s, table, kRate, 8).value();
    std::vector<float> sl(16, 0.0f), sr(16, 0.0f);
    std::array<float*, 2> so{sl.data(), sr.data()};
    Mixer::render(solo, 0, 8, so, 0);
    Mixer::render(solo, 8, 8, so, 8);
    // The music passes at 1, and the dialogue is one step into its eight-frame fade, at 7/8. Its
    // pre-fader send would add another 1 if it were still open.
    EXPECT_FLOAT_EQ(sl[0], 1.0f + 7.0f / 8.0f);
    // Exactly 1 shows two things: the faded dialogue has gone, and the 20 dB of ducking is not
    // triggered, although the dialogue's clip is still running.
    EXPECT_EQ(std::vector<float>(sl.begin() + 8, sl.end()), std::vector<float>(8, 1.0f));
}

TEST(Mixer, EffectAutomationEvery32Frames) {
    AudioSession s = AudioSession::make(kRate);
    MixTrack t;
    t.id = 2, t.channels = 1, t.fader.pan_law = 3;
    // The lane drives parameter 0 from 0 dB at frame 0 to -20 dB at frame 64 and holds that value
    // afterwards.
    t.rack = {effects::RackEntry{doc::Gain{}, {{0, {{0, 0, 0}, {64, -20, 0}}}}, true}};
    t.clips = doc::make_shared_list<MixClip>({make_clip(1, 0, 96, 0, 0, 0, 0, 0)});
    s.tracks = doc::make_shared_list<MixTrack>({t});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}});
    SoundTable table;
    table.put_decoded(1, sound({std::vector<float>(96, 1.0f)}));
    // The whole sound fits in one block, so the steps of 32 frames have to come from within a
    // single render call.
    auto g = compile_session(s, table, kRate, 96).value();
    std::vector<float> l(96, 0.0f), r(96, 0.0f);
    std::array<float*, 2> out{l.data(), r.data()};
    Mixer::render(g, 0, 96, out, 0);
    // The lane's value at frames 0, 32 and 64 is set before each run of 32 frames; the gain node
    // ramps to it over the run.
    EXPECT_EQ(l[31], 1.0f);
    // At frame 32 the lane stands at -10 dB, a gain of 0.316. The first frame of the run has gone
    // 1/32 of the way from 1, to about 0.979; the last, frame 63, arrives at 0.316. The run from
    // 64 to 95 ends at 0.1 in the same way.
    EXPECT_FLOAT_EQ(l[32], 1.0f + (std::pow(10.0f, -0.5f) - 1.0f) / 32.0f);
    EXPECT_FLOAT_EQ(l[63], std::pow(10.0f, -0.5f));
    EXPECT_FLOAT_EQ(l[95], 0.1f);
}

TEST(Compile, EmptySessionsRatesAndDerivedSounds) {
    SoundTable none;
    auto empty = compile_session(AudioSession::make(48000), none, 48000, 1024);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->end, 0u);
    EXPECT_EQ(empty->latency, 0u);
    // Without tracks or buses the master's cell is the only one.
    EXPECT_EQ(empty->levels->size(), 1u);

    AudioSession s = AudioSession::make(48000);
    MixTrack t;
    t.id = 2;
    MixClip stretched = make_clip(1, 48000, 4800, 480, 0, 0, 0, 0);
    stretched.stretch = 2.0;
    t.clips = doc::make_shared_list<MixClip>({stretched, make_clip(9, 96000, 48000, 0, 0, 0, 0, 0)});
    t.ducking = 60.0f;
    s.tracks = doc::make_shared_list<MixTrack>({t});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}, {9}});
    SoundTable table;
    // The source lasts only 0.2 s, less than the quarter second that is made beyond a played part.
    // The whole of it is therefore derived, and the clip's offset counts from the source's start.
    table.put_decoded(1, sound({testing::sine(440, 48000, 9600)}, 48000));
    auto g = compile_session(s, table, 44100, 1024);
    ASSERT_TRUE(g) << common::audio_core::to_string(g.error());
    ASSERT_EQ(g->tracks[0].clips.size(), 1u);  // media 9 has no decoded sound
    const GraphClip& c = g->tracks[0].clips[0];
    EXPECT_EQ(c.start, 44100u);
    EXPECT_EQ(c.offset, 882u);  // 480 x 44100 / 48000 x 2
    EXPECT_EQ(c.growing->frames(), 17640u);  // resampled to 8,820 frames, then twice as long
    EXPECT_EQ(c.sound->sample_rate(), 44100u);
    // The clip of media 9 ends at session frame 144000, which is 132300 at 44.1 kHz.
    EXPECT_EQ(g->end, 132300u);  // the clip without sound still counts
    // The session gives the ducking as a depth in decibels; the graph keeps it as a gain, 60 dB
    // being 0.001.
    EXPECT_FLOAT_EQ(*g->tracks[0].ducking, 0.001f);
    // One entry for resampling and stretching together: the resampled sound in between is not kept
    // in the table.
    EXPECT_EQ(table.derived_count(), 1u);
    // The block size is not part of a derived sound's key, so another one finds the same sound.
    auto again = compile_session(s, table, 44100, 512);
    EXPECT_EQ(again->tracks[0].clips[0].sound, c.sound);
    // A different sound under the same id makes whatever was derived from the old one stale. The
    // first graph still holds its own sound, since it shares ownership.
    table.put_decoded(1, sound({testing::sine(440, 48000, 100)}, 48000));
    EXPECT_EQ(table.derived_count(), 0u);

    s.sample_rate = 500;
    EXPECT_EQ(compile_session(s, table, 44100, 512).error(), AudioError::limit("sample rate 500 Hz"));
}

TEST(Compile, TouchingClipsStillTouchAtAnotherRate) {
    // A 48 kHz session of clips one 29.97 fps frame long (1,601.6 frames, rounded at both ends),
    // each playing its own part of one source, compiled for a 44.1 kHz device.
    AudioSession s = AudioSession::make(48000);
    MixTrack t;
    t.id = 2;
    std::vector<MixClip> clips;
    uint64_t at = 0;
    for (int k = 0; k < 74; ++k) {
        // Each edge is computed from its number, not added to the last one, so rounding errors do
        // not build up. The first edges are 1602 and 3203, giving lengths of 1602 and 1601.
        const uint64_t next = static_cast<uint64_t>(std::llround((k + 1) * 48000.0 * 1001 / 30000));
        // Start and source offset are equal, so the clips together play one source straight
        // through.
        clips.push_back(make_clip(1, at, next - at, at, 0, 0, 0, 0));
        at = next;
    }
    t.clips = doc::make_shared_list<MixClip>(clips);
    s.tracks = doc::make_shared_list<MixTrack>({t});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}});
    SoundTable table;
    table.put_decoded(1, sound({testing::sine(440, 48000, at + 48000)}, 48000));
    auto g = compile_session(s, table, 44100, 1024);
    ASSERT_TRUE(g);
    const auto& out = g->tracks[0].clips;
    ASSERT_EQ(out.size(), 74u);
    // Converting start and length separately would fail this. Clip 4 starts at 6406 and is 1602
    // long, which round to 5886 and 1472 and end at 7358, yet clip 5 starts at 8008, which rounds
    // to 7357.
    for (size_t k = 0; k + 1 < out.size(); ++k) EXPECT_EQ(out[k].start + out[k].length, out[k + 1].start) << k;
    EXPECT_EQ(g->end, out.back().start + out.back().length);
}

TEST(Compile, ACutInASpedUpClipIsSeamless) {
    // A sine and a chirp played 1 s from 0.5 s into the source, forwards and backwards, whole and
    // cut in four uneven pieces, at four speeds with the pitch kept and moved, grown while the
    // monitor plays or made whole for an export. Every join mixes as the uncut clip does.
    constexpr uint32_t kR = 16000;
    std::vector<float> chirp(8 * kR);
    for (size_t i = 0; i < chirp.size(); ++i) {
        const double t = static_cast<double>(i) / kR;
        // The phase 200 t + 300 t² is a frequency of 200 + 600 t Hz, rising from 200 to 5000 Hz
        // over the eight seconds. A piece read from the wrong place therefore has the wrong pitch,
        // which a steady sine could hide.
        chirp[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * (200 * t + 300 * t * t)));
    }
    const std::vector<std::pair<const char*, SharedSound>> signals{{"sine", sound({testing::sine(440, kR, 8 * kR)}, kR)},
                                                                   {"chirp", sound({chirp}, kR)}};
    const uint64_t start = kR / 4, length = kR, offset = kR / 2;
    // The pieces are 3001, 3999, 4777 and 4223 frames long.
    const std::vector<uint64_t> cuts{start + 3001, start + 7000, start + 11777};
    const auto session_of = [&](double speed, bool keep_pitch, bool cut, bool reverse) {
        AudioSession s = AudioSession::make(kR);
        MixTrack t;
        t.id = 2;
        std::vector<uint64_t> edges{start};
        if (cut)
            edges.insert(edges.end(), cuts.begin(), cuts.end());
        edges.push_back(start + length);
        std::vector<MixClip> clips;
        for (size_t k = 0; k + 1 < edges.size(); ++k) {
            // Backwards, a piece's lowest source frame is where the piece after it starts.
            const uint64_t skipped = reverse ? start + length - edges[k + 1] : edges[k] - start;
            // The offset is a whole source frame, so a cut can lie half a frame off. At speed 1.5
            // the second piece starts at 8000 + 3001 x 1.5 = 12501.5, rounded to 12502. Backwards
            // the first piece skips the 12999 frames that play after it.
            const uint64_t from = static_cast<uint64_t>(std::llround(offset + skipped * speed));
            MixClip c = make_clip(1, edges[k], edges[k + 1] - edges[k], from, 0, 0, 0, 0);
            c.stretch = 1.0 / speed;
            c.reverse = reverse;
            // With the pitch not kept, it moves with the speed as on a tape: 12 semitones up at
            // twice the speed and 12 down at half.
            c.pitch = keep_pitch ? 0.0f : static_cast<float>(12.0 * std::log2(speed));
            clips.push_back(c);
        }
        t.clips = doc::make_shared_list<MixClip>(clips);
        s.tracks = doc::make_shared_list<MixTrack>({t});
        s.media = doc::make_shared_list<session::MediaEntry>({{1}});
        return s;
    };
    const uint64_t frames = start + length + kR / 4;
    for (const auto& [name, source] : signals)
        for (double speed : {0.5, 1.25, 1.5, 2.0})
            for (bool keep_pitch : {true, false}) {
                // Backwards for the chirp, whose pitch tells which way it is read.
                for (bool reverse : {false, true}) {
                    // Compared as a string view so that the text counts and not the address of the
                    // literal.
                    if (reverse && name != std::string_view("chirp"))
                        continue;
                    // Each call has a table of its own, so no derived sound passes between the
                    // whole and the cut version or between the monitor and the export.
                    const auto mix = [&](bool cut, bool monitor) {
                        SoundTable table;
                        table.put_decoded(1, source);
                        const AudioSession played = session_of(speed, keep_pitch, cut, reverse);
                        // With so large a lead, compiling waits for all that each clip plays, and
                        // no frame is rendered before it is made. A quarter of the range leaves
                        // room to add a play position without wrapping round.
                        auto g = monitor
                                     ? compile_session(played, table, kR, 1024, PlayStart{0, UINT64_MAX / 4})
                                     : compile_session(played, table, kR, 1024);
                        EXPECT_TRUE(g);
                        return render_all(*g, frames, 1024)[0];
                    };
                    const auto whole = mix(false, false);
                    const double level = testing::rms(whole, start, start + length);
                    for (bool monitor : {false, true}) {
                        const auto pieces = mix(true, monitor);
                        for (uint64_t at : cuts) {
                            double worst = 0.0;
                            // 160 frames is 10 ms on either side of the cut.
                            for (uint64_t i = at - 160; i < at + 160; ++i)
                                worst = std::max(worst, std::fabs(double{pieces[i]} - whole[i]));
                            // The largest difference near the join is taken relative to the clip's
                            // RMS level. The small constant keeps the logarithm finite when both
                            // match exactly, giving -240 dB.
                            EXPECT_LT(20 * std::log10(worst / level + 1e-12), -60.0)
                                << name << " at " << speed << (keep_pitch ? " pitch kept" : "")
                                << (reverse ? " reversed" : "") << (monitor ? " monitor" : " export")
                                << ", cut at " << at;
                        }
                    }
                }
            }
}

TEST(Compile, OnlyThePlayedPartIsDerivedAndKeptWhileUsed) {
    // One second from the middle of a 20 s source at another rate, and the same at twice the speed.
    const uint32_t kSource = 44100;
    const auto tone = testing::sine(441, kSource, 20 * kSource, 0.5);
    AudioSession s = AudioSession::make(48000);
    MixTrack t;
    t.id = 2;
    MixClip plain = make_clip(1, 0, 48000, 5 * 48000, 0, 0, 0, 0);
    // Takes one second of the timeline but two of the source, from 10 s to 12 s.
    MixClip fast = make_clip(1, 96000, 48000, 10 * 48000, 0, 0, 0, 0);
    fast.stretch = 0.5;
    t.clips = doc::make_shared_list<MixClip>({plain, fast});
    s.tracks = doc::make_shared_list<MixTrack>({t});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}});
    SoundTable table;
    table.put_decoded(1, sound({tone}, kSource));
    auto g = compile_session(s, table, 48000, 1024);
    ASSERT_TRUE(g);
    const auto& clips = g->tracks[0].clips;
    ASSERT_EQ(clips.size(), 2u);
    // The played part, a tenth of a second before it and a quarter after, not the whole 20 s.
    EXPECT_NEAR(static_cast<double>(clips[0].growing->frames()), 1.35 * 48000, 480);
    // Two seconds of source and the same margins make 2.35 s, halved by the stretch to 56,400
    // frames. The tolerance is 10 ms.
    EXPECT_NEAR(static_cast<double>(clips[1].growing->frames()), (2.0 + 0.35) * 48000 * 0.5, 480);
    // The slice plays what the whole source resampled would.
    const auto whole = stretch::resample(*sound({tone}, kSource), 48000).value();
    // The first second holds only the plain clip, so the mix can be compared with the resampled
    // source from 5 s on.
    const auto mixed = render_all(*g, 48000, 1024);
    for (size_t i = 0; i < 48000; i += 11) ASSERT_NEAR(mixed[0][i], whole.channels()[0][5 * 48000 + i], 1e-4) << i;

    // Compiled again, the table's sounds are reused; a compile that no longer needs one lets it go.
    auto again = compile_session(s, table, 48000, 512);
    EXPECT_EQ(again->tracks[0].clips[0].sound, clips[0].sound);
    // Each call also opens a new round. This one finds both sounds used since they were made and
    // keeps them; the next one sees only what the compile with a single clip looked up.
    table.forget_unused();
    EXPECT_EQ(table.derived_count(), 2u);
    t.clips = doc::make_shared_list<MixClip>({plain});
    s.tracks = doc::make_shared_list<MixTrack>({t});
    ASSERT_TRUE(compile_session(s, table, 48000, 512));
    table.forget_unused();
    EXPECT_EQ(table.derived_count(), 1u);
    // The same decoded sound put again keeps what was made from it.
    table.put_decoded(1, *table.decoded(1));
    EXPECT_EQ(table.derived_count(), 1u);
}

TEST(Compile, StretchedSoundsGrowWhileTheyPlay) {
    // 20 s of a 60 s stereo source at twice the speed, pitch kept, played from 2 s in.
    constexpr uint32_t kR = 48000;
    AudioSession s = AudioSession::make(kR);
    MixTrack t;
    t.id = 2;
    // At twice the speed the clip reads 40 s of the source, from 10 s to 50 s.
    MixClip fast = make_clip(1, 0, 20 * kR, 10 * kR, 0, 0, 0, 0);
    fast.stretch = 0.5;
    t.clips = doc::make_shared_list<MixClip>({fast});
    s.tracks = doc::make_shared_list<MixTrack>({t});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}});
    const SharedSound source = sound({testing::sine(440, kR, 60 * kR), testing::sine(660, kR, 60 * kR, 0.3)}, kR);
    SoundTable table;
    table.put_decoded(1, source);
    auto g = compile_session(s, table, kR, 1024, PlayStart{2 * kR, 4096});
    ASSERT_TRUE(g) << common::audio_core::to_string(g.error());
    const GraphClip& c = g->tracks[0].clips[0];
    ASSERT_NE(c.growing, nullptr) << "20 s were stretched before compiling returned";
    // A timeline frame becomes a frame of the derived sound by adding the clip's offset; the clip
    // starts at 0, so nothing is subtracted.
    const uint64_t played = c.offset + 2 * kR;
    // final_until tells how far from its first argument the sound is finished, no further than its
    // second. Compiling must not have returned before the whole lead was made.
    EXPECT_EQ(c.growing->final_until(played, played + 4096), played + 4096);
    // Holds only while the background work is unfinished, so the clip must stay long enough that
    // it cannot be stretched within the compile.
    EXPECT_LT(c.growing->made(), c.growing->frames());

    // A rebuild meanwhile takes the same growing sound; a read past its edge is silence, counted.
    auto again = compile_session(s, table, kR, 1024, PlayStart{0, 4096});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->tracks[0].clips[0].sound, c.sound);
    std::vector<std::vector<float>> block(2, std::vector<float>(1024, 0.0f));
    std::array<float*, 2> ptrs{block[0].data(), block[1].data()};
    const uint64_t late = 19 * kR;
    // How far the background work has got depends on the machine. The read past the edge is tested
    // only when that part is not made yet.
    if (c.growing->final_until(c.offset + late, c.offset + late + 1024) == c.offset + late) {
        Mixer::render(*g, late, 1024, ptrs, 0);
        EXPECT_EQ(block[0], std::vector<float>(1024, 0.0f));
        // Frames are counted once, not once per channel.
        EXPECT_EQ(c.growing->starved(), 1024u);
    }

    // Made out, it plays sample for sample what the export's whole-at-once stretch plays.
    ASSERT_TRUE(c.growing->wait_for(c.growing->frames()));
    SoundTable at_once;
    at_once.put_decoded(1, source);
    auto whole = compile_session(s, at_once, kR, 1024);
    ASSERT_TRUE(whole);
    const GraphClip& exported = whole->tracks[0].clips[0];
    EXPECT_EQ(exported.growing->made(), exported.growing->frames());
    // The count may already stand at 1024 from the read above. What matters is that playing the
    // finished sound does not raise it.
    const uint64_t starved = c.growing->starved();
    EXPECT_EQ(render_all(*g, 20 * kR, 1024), render_all(*whole, 20 * kR, 1024));
    EXPECT_EQ(c.growing->starved(), starved);
    EXPECT_EQ(compile_session(s, table, kR, 1024, PlayStart{0, 4096})->tracks[0].clips[0].growing, c.growing);
}

TEST(Compile, ASoundOfAnotherRateIsConvertedWhileItPlays) {
    // 20 s of a 44.1 kHz stereo and 5.1 source, and of a 48 kHz 5.1 one, at speed 1 in a 48 kHz
    // mix, played from the clip's start: the conversion and the fold grow as they play, and made
    // out they play sample for sample what the export's, made before compiling returned, plays.
    constexpr uint32_t kR = 48000;
    const auto tone = [](uint32_t rate, double hz, float level) { return testing::sine(hz, rate, 30 * rate, level); };
    // The six channels are in the order L R C LFE Ls Rs. The 60 Hz tone sits in the low-frequency
    // channel, which a fold leaves out.
    const auto surround = [&](uint32_t rate) {
        return sound({tone(rate, 440, 0.5f), tone(rate, 660, 0.3f), tone(rate, 550, 0.4f), tone(rate, 60, 0.2f),
                      tone(rate, 880, 0.2f), tone(rate, 990, 0.2f)},
                     rate);
    };
    const std::vector<std::pair<const char*, SharedSound>> sources{
        {"44.1 kHz stereo", sound({tone(44100, 440, 0.5f), tone(44100, 660, 0.3f)}, 44100)},
        {"44.1 kHz 5.1", surround(44100)},
        {"48 kHz 5.1", surround(48000)}};
    for (const auto& [name, source] : sources) {
        AudioSession s = AudioSession::make(kR);
        MixTrack t;
        t.id = 2;
        t.clips = doc::make_shared_list<MixClip>({make_clip(1, kR / 2, 20 * kR, 2 * kR, 0, 0, 0, 0)});
        s.tracks = doc::make_shared_list<MixTrack>({t});
        s.media = doc::make_shared_list<session::MediaEntry>({{1}});
        SoundTable table;
        table.put_decoded(1, source);
        auto g = compile_session(s, table, kR, 1024, PlayStart{0, 4096});
        ASSERT_TRUE(g) << name;
        const GraphClip& c = g->tracks[0].clips[0];
        // A null pointer means the clip's sound was not grown and there is nothing to wait for.
        // Otherwise the wait ensures that the comparison below meets no silent frame.
        ASSERT_TRUE(c.growing == nullptr || c.growing->wait_for(c.growing->frames())) << name;
        SoundTable at_once;
        at_once.put_decoded(1, source);
        auto whole = compile_session(s, at_once, kR, 1024);
        ASSERT_TRUE(whole) << name;
        const GraphClip& exported = whole->tracks[0].clips[0];
        EXPECT_TRUE(exported.growing == nullptr || exported.growing->made() == exported.growing->frames()) << name;
        const auto grown = render_all(*g, 21 * kR, 1024), made = render_all(*whole, 21 * kR, 1024);
        for (size_t side = 0; side < 2; ++side) {
            float worst = 0.0f;
            for (size_t i = 0; i < made[side].size(); ++i) worst = std::max(worst, std::fabs(grown[side][i] - made[side][i]));
            // A small difference is allowed here, unlike in the tests of stretched sounds, which
            // ask for equal samples.
            EXPECT_LT(worst, 1e-6f) << name << ", side " << side;
            // Two silent mixes would agree as well, so the level inside the clip is checked too.
            EXPECT_GT(testing::rms(made[side], kR, 20 * kR), 0.1) << name << ": the fixture is silent";
        }
    }
}

TEST(Compile, PlayFarIntoALongStretchedClipStartsThereAndPlaysWhatTheExportPlays) {
    // A 100 s clip at 1.5x, with and without its pitch kept, forwards and backwards, played from
    // 81.3 s in and looping back to 21 s: the monitor's sound is made first where play starts, not
    // from the clip's start, then where the loop goes back to, then on either side of where play
    // started; and everywhere, across where play started and back before it, it is sample for
    // sample the export's. Play pressed again a second later, or a rebuild during
    // play, takes the same sound. The source's level rises across it, so the level where play
    // starts tells which second of it is heard.
    constexpr uint32_t kR = 16000;
    std::vector<float> rising = testing::sine(440, kR, 160 * kR);
    // The level is proportional to the place in the source, so an RMS value can be turned back
    // into a source second.
    for (size_t i = 0; i < rising.size(); ++i)
        rising[i] *= static_cast<float>(i) / static_cast<float>(rising.size());
    const SharedSound source = sound({rising}, kR);
    for (auto [keep_pitch, reverse] :
         {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
        AudioSession s = AudioSession::make(kR);
        MixTrack t;
        t.id = 2;
        // The clip lasts 100 s at 1.5 times the speed and so reads 150 s of the source, from 2 s
        // to 152 s.
        MixClip clip = make_clip(1, kR, 100 * kR, 2 * kR, 0, 0, 0, 0);
        clip.stretch = 1 / 1.5;
        clip.pitch = keep_pitch ? 0.0f : static_cast<float>(12 * std::log2(1.5));
        clip.reverse = reverse;
        t.clips = doc::make_shared_list<MixClip>({clip});
        s.tracks = doc::make_shared_list<MixTrack>({t});
        s.media = doc::make_shared_list<session::MediaEntry>({{1}});
        SoundTable table;
        table.put_decoded(1, source);
        // Both are timeline frames. The clip starts one second in, so play begins about 80.3 s
        // into the clip.
        const uint64_t from = 81 * kR + kR / 3, loop = 21 * kR;
        auto g = compile_session(s, table, kR, 1024, PlayStart{from, 4096, std::chrono::steady_clock::now(), loop});
        ASSERT_TRUE(g);
        const auto& clips = g->tracks[0].clips;
        ASSERT_EQ(clips.size(), 1u) << keep_pitch << reverse;
        const GraphClip& c = clips[0];
        ASSERT_NE(c.growing, nullptr);
        const uint64_t at = c.offset + (from - c.start);
        EXPECT_EQ(c.growing->final_until(at, at + 4096), at + 4096);
        // made() counts without gaps from the sound's first frame, so it stays 0 while only a
        // later stretch is finished.
        EXPECT_EQ(c.growing->made(), 0u) << "the clip's start was made first";
        std::vector<std::vector<float>> block(2, std::vector<float>(1024, 0.0f));
        std::array<float*, 2> ptrs{block[0].data(), block[1].data()};
        Mixer::render(*g, from, 1024, ptrs, 0);
        // Source seconds played by the middle of the block: about 80.37 x 1.5 = 120.5. Forwards
        // that is second 122.5 of the source and an RMS of 0.271; backwards it is 152 - 120.5 =
        // 31.5 and 0.070. The tolerance of 0.01 is worth about 4.5 s of the source.
        const double into = static_cast<double>(from + 512 - kR) / kR * 1.5;
        const double second = reverse ? 2 + 150 - into : 2 + into;
        EXPECT_NEAR(testing::rms(block[0], 0, 1024), 0.5 / std::sqrt(2.0) * second / 160, 0.01)
            << keep_pitch << reverse << ": it sounds where play starts";

        // Where the loop goes back to is made next, before what lies between; then a jump back
        // before where play started (a scrub) finds its sound made before the clip's far start is.
        const uint64_t looped = c.offset + (loop - c.start), between = c.offset + (50 * kR - c.start);
        ASSERT_TRUE(c.growing->wait_for(looped, looped + 4096));
        // Getting back the first argument means that not even that frame is finished.
        EXPECT_EQ(c.growing->final_until(between, between + 1), between);
        ASSERT_TRUE(c.growing->wait_for(at - 3 * kR, at));
        EXPECT_EQ(c.growing->final_until(0, 1), 0u);

        auto again = compile_session(s, table, kR, 1024, PlayStart{from + kR, 4096});
        ASSERT_TRUE(again);
        // Where play starts is not part of a sound's key, so another start finds the sound already
        // growing.
        EXPECT_EQ(again->tracks[0].clips[0].sound, c.sound);

        // Made out, from 3 s before where play started to 3 s after, it plays what the export's
        // sound, made whole before compiling returns, plays.
        ASSERT_TRUE(c.growing->wait_for(c.growing->frames()));
        SoundTable fresh;
        fresh.put_decoded(1, source);
        auto exported = compile_session(s, fresh, kR, 1024);
        ASSERT_TRUE(exported);
        // The reset clears state left by the earlier render, as is needed after a jump. The
        // pointers move along the output, so each call writes at offset 0.
        const auto heard = [](AudioGraph& graph, uint64_t first, uint64_t frames) {
            graph.reset();
            std::vector<std::vector<float>> out(2, std::vector<float>(frames, 0.0f));
            for (uint64_t done = 0; done < frames; done += 1024) {
                const uint64_t n = std::min<uint64_t>(1024, frames - done);
                std::array<float*, 2> to{out[0].data() + done, out[1].data() + done};
                Mixer::render(graph, first + done, n, to, 0);
            }
            return out;
        };
        // Three seconds on either side of where play started, so the window spans the place where
        // sound made later meets the part made first.
        const auto monitor = heard(*g, from - 3 * kR, 6 * kR), export_ = heard(*exported, from - 3 * kR, 6 * kR);
        EXPECT_EQ(monitor, export_) << keep_pitch << reverse;
        EXPECT_GT(testing::rms(export_[0], 0, 6 * kR), 0.03) << "the fixture is silent";
    }
}

TEST(Compile, AGrowingSoundNoLongerPlayedStops) {
    // A rebuild for another clip range drops the half-made sound: once no graph holds it, its
    // threads stop at their next block and nothing of it is left.
    constexpr uint32_t kR = 48000;
    AudioSession s = AudioSession::make(kR);
    MixTrack t;
    t.id = 2;
    MixClip slow = make_clip(1, 0, 60 * kR, 0, 0, 0, 0, 0);
    // A pitch shift at unchanged speed still needs a derived sound, and 60 s of it is work enough
    // to be running when the test drops it.
    slow.pitch = -3.0f;
    t.clips = doc::make_shared_list<MixClip>({slow});
    s.tracks = doc::make_shared_list<MixTrack>({t});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}});
    SoundTable table;
    table.put_decoded(1, sound({testing::sine(440, kR, 61 * kR)}, kR));
    auto compiled = compile_session(s, table, kR, 1024, PlayStart{0, 4096});
    ASSERT_TRUE(compiled);
    // Moved, not copied: a copy left behind in compiled would keep the sound alive and it would
    // never expire. The pointer lets the test end the graph's life at a chosen moment.
    auto g = std::make_unique<AudioGraph>(std::move(*compiled));
    // Closes the round in which the sound was made, so the second call can tell that the shorter
    // clip's compile did not use it.
    table.forget_unused();
    // Watches the sound without keeping it alive.
    std::weak_ptr<const AudioBuffer> held = g->tracks[0].clips[0].sound;
    ASSERT_NE(g->tracks[0].clips[0].growing, nullptr);
    // A shorter clip plays another range of the source. That is another key, so the table makes a
    // new sound instead of finding the old one.
    slow.length = kR;
    t.clips = doc::make_shared_list<MixClip>({slow});
    s.tracks = doc::make_shared_list<MixTrack>({t});
    ASSERT_TRUE(compile_session(s, table, kR, 1024, PlayStart{0, 4096}));
    table.forget_unused();
    EXPECT_FALSE(held.expired()) << "the playing graph still reads it";
    const auto t0 = std::chrono::steady_clock::now();
    // This destroys the graph and with it the last reference to the sound; it is not the graph's
    // own reset. It has to return soon, without finishing the rest of the 60 s.
    g.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_TRUE(held.expired());
}

TEST(Mixer, CostlyTracksRenderedBesideEachOtherMixAsEachAlone) {
    // Five tracks with a pitch shift or a look-ahead limiter, each a tone of its own, and a plain
    // one: the graph renders its costly tracks on the mixer's helpers, and mixes what the six
    // tracks rendered one graph each add up to.
    constexpr uint32_t kR = 48000;
    const std::vector<effects::RackEntry> racks[] = {
        {{doc::PitchShift{3.0f, 0.0f}, {}, true}}, {{doc::Limiter{}, {}, true}},
        {{doc::PitchShift{-5.0f, 0.0f}, {}, true}}, {{doc::Limiter{.input_db = 12}, {}, true}},
        {{doc::PitchShift{7.0f, 0.0f}, {}, true}}, {}};
    const auto graph_of = [&](std::vector<size_t> which) {
        AudioSession s = AudioSession::make(kR);
        std::vector<MixTrack> tracks;
        std::vector<session::MediaEntry> media;
        SoundTable table;
        for (size_t k : which) {
            // Each track has its own media id and a tone from 300 to 850 Hz, so a track that is
            // lost or mixed twice changes the sum.
            table.put_decoded(k + 1, sound({testing::sine(300.0 + 110.0 * static_cast<double>(k), kR, kR, 0.3)}, kR));
            MixTrack t;
            t.id = k + 1;
            t.rack = racks[k];
            t.clips = doc::make_shared_list<MixClip>({make_clip(k + 1, 0, kR, 0, 0, 0, 0, 0)});
            tracks.push_back(t);
            media.push_back({k + 1});
        }
        s.tracks = doc::make_shared_list<MixTrack>(tracks);
        s.media = doc::make_shared_list<session::MediaEntry>(media);
        auto g = compile_session(s, table, kR, 1024);
        EXPECT_TRUE(g);
        return std::make_unique<AudioGraph>(std::move(*g));
    };
    auto all = graph_of({0, 1, 2, 3, 4, 5});
    const uint64_t latency = all->latency;
    const auto mixed = render_all(*all, kR + latency, 1024);
    std::vector<std::vector<float>> summed(2, std::vector<float>(mixed[0].size(), 0.0f));
    for (size_t k = 0; k < 6; ++k) {
        auto alone = graph_of({k});
        // Each alone delayed as in the mix, by the mix's latency rather than its own.
        const uint64_t shift = latency - alone->latency;
        const auto part = render_all(*alone, kR + latency, 1024);
        for (size_t side = 0; side < 2; ++side)
            for (size_t i = shift; i < summed[side].size(); ++i) summed[side][i] += part[side][i - shift];
    }
    for (size_t side = 0; side < 2; ++side) {
        float worst = 0.0f;
        for (size_t i = 0; i < mixed[side].size(); ++i) worst = std::max(worst, std::fabs(mixed[side][i] - summed[side][i]));
        // Adding the tracks in another order rounds differently, so the sums are compared with a
        // tolerance.
        EXPECT_LT(worst, 1e-5f) << side;
        EXPECT_GT(testing::rms(mixed[side], latency, kR), 0.1) << "the fixture is silent";
    }
}

TEST(Mixer, TailsNeverLingerAsSubnormals) {
    // A distortion's tone filter decays a burst into the smallest subnormal and, unflushed, stays
    // there for good.
    AudioSession s = AudioSession::make(kRate);
    MixTrack t;
    t.id = 2, t.channels = 1, t.fader.pan_law = 3;
    t.rack = {effects::RackEntry{doc::Distortion{}, {}, true}};
    std::vector<float> burst(kRate, 0.0f);
    // One hundred loud frames and then zeros to the end of the second, so that what follows the
    // burst is the filter's own decay.
    for (size_t i = 0; i < 100; ++i) burst[i] = (i % 2 ? 0.5f : -0.5f);
    t.clips = doc::make_shared_list<MixClip>({make_clip(1, 0, kRate, 0, 0, 0, 0, 0)});
    s.tracks = doc::make_shared_list<MixTrack>({t});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}});
    SoundTable table;
    table.put_decoded(1, sound({burst}));
    auto g = compile_session(s, table, kRate, 256).value();
    // The SSE control register holds the flush and rounding modes and also the sticky exception
    // flags, so comparing it whole covers all of them.
    const unsigned before = _mm_getcsr();
    const auto out = render_all(g, kRate, 256);
    EXPECT_EQ(_mm_getcsr(), before) << "the caller's floating-point mode is restored";
    EXPECT_NE(out[0][50], 0.0f);
    // Zero passes, since it is a class of its own; only the tiny values just above it fail.
    for (size_t i = 0; i < out[0].size(); ++i) ASSERT_NE(std::fpclassify(out[0][i]), FP_SUBNORMAL) << i;
}

TEST(Downmix, SurroundWeightsPerChannelCount) {
    // ITU-R BS.775 levels, nothing scaled: a centre or a surround is 3 dB down on its side.
    const float h = std::sqrt(0.5f);
    struct Case {
        size_t channels;
        std::vector<std::array<float, 2>> weights;
    };
    // Rows follow the channel order of each count. The low-frequency channel appears from six
    // channels on, always in fourth place and with no weight.
    const Case cases[] = {
        {1, {{1, 1}}},
        {2, {{1, 0}, {0, 1}}},
        {3, {{1, 0}, {0, 1}, {h, h}}},
        {4, {{1, 0}, {0, 1}, {h, h}, {h, h}}},
        {5, {{1, 0}, {0, 1}, {h, h}, {h, 0}, {0, h}}},
        {6, {{1, 0}, {0, 1}, {h, h}, {0, 0}, {h, 0}, {0, h}}},
        {7, {{1, 0}, {0, 1}, {h, h}, {0, 0}, {h, h}, {h, 0}, {0, h}}},
        {8, {{1, 0}, {0, 1}, {h, h}, {0, 0}, {h, 0}, {0, h}, {h, 0}, {0, h}}},
    };
    for (const Case& k : cases) {
        const auto w = stereo_weights(k.channels);
        ASSERT_EQ(w.size(), k.channels);
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_FLOAT_EQ(w[i][0], k.weights[i][0]) << k.channels << " channels, " << i;
            EXPECT_FLOAT_EQ(w[i][1], k.weights[i][1]) << k.channels << " channels, " << i;
        }
    }
    // Beyond eight, the rest is left out.
    EXPECT_EQ(stereo_weights(10)[9], (std::array<float, 2>{0, 0}));

    // Channels fold unscaled. A burst whose fold would pass full scale is held at it, and only its
    // own samples change: the quiet rest of the sound folds as loud as it is, and a part of the
    // sound folds as it does within the whole.
    std::vector<std::vector<float>> hot(6, std::vector<float>(100, 0.1f));
    // Each side would add up to 0.9 x (1 + 2 x 0.707) = 2.17, up or down, and has to stop at 1 and
    // -1.
    for (auto& channel : hot) channel[90] = 0.9f, channel[91] = -0.9f;
    const auto whole = fold_to_stereo(hot, 0, 100), part = fold_to_stereo(hot, 10, 20);
    for (size_t side = 0; side < 2; ++side) {
        EXPECT_EQ(whole[side][90], 1.0f);
        EXPECT_EQ(whole[side][91], -1.0f);
        // A front, the centre and one surround add up to 0.241. Frame 92, right after the burst,
        // has the same value, so holding a peak leaves no trace on its neighbours.
        EXPECT_NEAR(whole[side][10], 0.1f * (1 + 2 * h), 1e-6);
        EXPECT_NEAR(whole[side][92], 0.1f * (1 + 2 * h), 1e-6);
        // The part starts at frame 10, so its frame 0 is the whole sound's frame 10. It has to be
        // equal even though the burst lies outside the part.
        EXPECT_EQ(part[side][0], whole[side][10]);
    }
    std::vector<std::vector<float>> ten(10, std::vector<float>(4, 0.1f));
    const auto folded = fold_to_stereo(ten, 1, 3);
    ASSERT_EQ(folded.size(), 2u);
    ASSERT_EQ(folded[0].size(), 2u);
    // Of ten channels, one front, the centre and two surrounds count on the left: 0.1 x (1 + 3 x
    // 0.707) = 0.312. The last two channels would raise it if they were not left out.
    EXPECT_NEAR(folded[0][0], 0.1f * (1 + 3 * h), 1e-6);
}

TEST(Downmix, FoldsAsFfmpegDoes) {
    // A 5.1 file of a different tone per channel, folded by ffmpeg (-ac 2, float output, which
    // applies the ITU levels unscaled) and by the mix.
    const auto wav = testing::scratch("fold-5.1.wav"), raw = testing::scratch("fold-5.1.f32"),
               theirs = testing::scratch("fold-ffmpeg.f32");
    // Needs ffmpeg on the machine; a failing run ends the test here. The levels keep the fold
    // below full scale, at most 0.3 + 0.707 x (0.4 + 0.25) = 0.76 on the left, so no held sample
    // blurs the comparison.
    ASSERT_NO_FATAL_FAILURE(testing::run_tool(
        "ffmpeg -v error -y -f lavfi -i 'aevalsrc=0.3*sin(2*PI*300*t)|0.3*sin(2*PI*500*t)|0.4*sin(2*PI*700*t)|"
        "0.2*sin(2*PI*60*t)|0.25*sin(2*PI*900*t)|0.15*sin(2*PI*1100*t):s=48000:d=1:c=5.1' -c:a pcm_f32le " +
        testing::q(wav)));
    // The same samples without a header, interleaved by frame, which are the input of our own
    // fold.
    ASSERT_NO_FATAL_FAILURE(testing::run_tool("ffmpeg -v error -y -i " + testing::q(wav) + " -f f32le " + testing::q(raw)));
    ASSERT_NO_FATAL_FAILURE(testing::run_tool("ffmpeg -v error -y -i " + testing::q(wav) +
                                              " -ac 2 -c:a pcm_f32le -f f32le " + testing::q(theirs)));
    const auto interleaved = testing::read_raw(raw), expected = testing::read_raw(theirs);
    const size_t frames = interleaved.size() / 6;
    ASSERT_EQ(frames, 48000u);
    ASSERT_EQ(expected.size(), 2 * frames);
    std::vector<std::vector<float>> channels(6, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < 6; ++c) channels[c][i] = interleaved[i * 6 + c];
    const auto ours = fold_to_stereo(channels, 0, frames);
    for (size_t side = 0; side < 2; ++side) {
        std::vector<float> their(frames);
        for (size_t i = 0; i < frames; ++i) their[i] = expected[i * 2 + side];
        // Compares the overall level first: a fold scaled down by 1 + 2 x 0.707 to rule out
        // clipping would be about 7.7 dB quieter and fail by far.
        const double difference = 20 * std::log10(testing::rms(ours[side], 0, frames) / testing::rms(their, 0, frames));
        EXPECT_LT(std::fabs(difference), 0.1) << side;
        for (size_t i = 0; i < frames; i += 97) ASSERT_NEAR(ours[side][i], their[i], 1e-4) << side << " " << i;
    }
}

}  // namespace
}  // namespace audio::graph
