/*
 * Exercises check_session, check_audio_format and order_bus_graph. The session tests start from
 * base(), a small valid session, alter it directly or through track, first_clip and bus, and
 * compare the text that check makes of the result. Because checking stops at the first violation,
 * a case has to leave everything tested earlier valid, or another message would win. Totals are
 * tried exactly at their limit and one past it, and bus orders are compared as exact index lists,
 * so the way ties fall is pinned down as well.
 */
#include "audio/session/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace audio::session {
namespace {

namespace doc = document;

// The remaining fields keep their defaults, such as stretch 1 and gain 0 dB, which pass the range
// checks. The media id must match an entry in the session.
MixClip clip(uint64_t media) {
    MixClip c;
    c.media = media;
    c.length = 10;
    return c;
}

// A valid session: one bus, two tracks (one feeding the bus), one media entry, one clip each.
AudioSession base() {
    // The cases rely on these ids: bus 100, tracks 2 and 3, media 7. Output 5, send target 101,
    // media 8 and bus output 1 count as missing only because nothing here uses them, so check the
    // table before adding an id.
    AudioSession s = AudioSession::make(48000);
    MixTrack a;
    a.id = 2;
    a.clips = doc::make_shared_list<MixClip>({clip(7)});
    // Copying brings the clip along, so both tracks play media 7; the id has to be changed next,
    // or the session would fail as having two tracks with one id.
    MixTrack b = a;
    b.id = 3;
    b.output = 100;
    // This track reaches the bus twice, by its output and by this send, which gives the send cases
    // an element to alter.
    b.sends = {MixSend{{}, 100, -6.0f, 0}};
    // The rack needs an entry because several cases change rack[0], either its effect or its
    // automation.
    b.rack = {RackEntry{doc::Compressor{}, {}, true}};
    s.tracks = doc::make_shared_list<MixTrack>({a, b});
    MixBus bus;
    bus.id = 100;
    s.buses = doc::make_shared_list<MixBus>({bus});
    s.media = doc::make_shared_list<MediaEntry>({MediaEntry{7}});
    return s;
}

// Takes a position, not an id: 0 is the track with id 2 and 1 the track with id 3. Both the list
// and its elements are shared, so each level is opened with make_writable before the change.
MixTrack& track(AudioSession& s, size_t i) {
    return s.tracks.make_writable()[i].make_writable();
}
// The index picks the track; the clip is the first one in it, so that track must have at least
// one.
MixClip& first_clip(AudioSession& s, size_t i = 0) {
    return track(s, i).clips.make_writable()[0].make_writable();
}
MixBus& bus(AudioSession& s, size_t i = 0) {
    return s.buses.make_writable()[i].make_writable();
}

// Gives "ok" or the error's kind and message in one string, such as Damaged("no channels"), so a
// case that expects Limit also fails on a Damaged error with the same words.
std::string check(const AudioSession& s) {
    auto ok = check_session(s);
    return ok ? "ok" : common::audio_core::debug_string(ok.error());
}

TEST(SessionChecks, EveryMessageComesFromItsCase) {
    struct Case {
        const char* expected;
        std::function<void(AudioSession&)> change;
    };
    // Many limits come as a pair, the last accepted value and one just beyond: a send level of 24
    // passes and 24.5 fails, ducking of 60 passes and 60.5 fails. The NAN and INFINITY cases guard
    // against comparisons that would let such values through.
    const Case cases[] = {
        {"ok", [](AudioSession&) {}},
        {R"(Limit("sample rate 999 Hz"))", [](AudioSession& s) { s.sample_rate = 999; }},
        {"ok", [](AudioSession& s) { s.sample_rate = 768'000; }},
        // Counts come before anything else: 513 tracks with duplicate ids still name the tracks.
        {R"(Limit("too many tracks"))",
         [](AudioSession& s) { s.tracks = doc::make_shared_list(std::vector<MixTrack>(513)); }},
        {R"(Limit("too many buses"))", [](AudioSession& s) { s.buses = doc::make_shared_list(std::vector<MixBus>(65)); }},
        {R"(Limit("too many media files"))",
         [](AudioSession& s) { s.media = doc::make_shared_list(std::vector<MediaEntry>(20'001)); }},
        {R"(Limit("too many markers"))",
         [](AudioSession& s) { s.markers = doc::make_shared_list(std::vector<SessionMarker>(20'001)); }},
        {R"(Damaged("two buses share an id"))",
         [](AudioSession& s) {
             // The list now holds id 100 twice; removing duplicates leaves one id for two buses.
             s.buses.make_writable().push_back(s.buses.get()[0]);
             track(s, 0).channels = 3;  // a later violation does not win
         }},
        {R"(Damaged("two tracks share an id"))", [](AudioSession& s) { track(s, 1).id = 2; }},
        {R"(Damaged("tracks are mono or stereo"))", [](AudioSession& s) { track(s, 0).channels = 0; }},
        {R"(Damaged("tracks are mono or stereo"))", [](AudioSession& s) { track(s, 0).channels = 3; }},
        {"ok", [](AudioSession& s) { track(s, 0).name = std::string(1000, 'x'); }},
        {"ok", [](AudioSession& s) {
             // This would fail if the name limit were counted in bytes.
             std::string name;
             for (int i = 0; i < 1000; ++i) name += "\xc3\xa9";  // 1,000 characters in 2,000 bytes
             track(s, 0).name = name;
         }},
        {R"(Limit("track name too long"))", [](AudioSession& s) { track(s, 0).name = std::string(1001, 'x'); }},
        {R"(Damaged("a track goes to a missing bus"))", [](AudioSession& s) { track(s, 0).output = 5; }},
        {R"(Limit("too many effects in one rack"))",
         [](AudioSession& s) { track(s, 0).rack.assign(33, RackEntry{doc::Gain{}, {}, true}); }},
        {R"(Limit("too many sends"))", [](AudioSession& s) { track(s, 1).sends.resize(17); }},
        {R"(Damaged("a send goes to a missing bus"))", [](AudioSession& s) { track(s, 1).sends[0].target = 101; }},
        {"ok", [](AudioSession& s) { track(s, 1).sends[0].level_db = 24; }},
        {R"(Damaged("send level out of range"))", [](AudioSession& s) { track(s, 1).sends[0].level_db = 24.5f; }},
        {R"(Damaged("send level out of range"))",
         [](AudioSession& s) { track(s, 1).sends[0].level_points = {{0, NAN, 0}}; }},
        {R"(Damaged("effect setting out of range"))",
         [](AudioSession& s) { track(s, 1).rack[0].effect = doc::Compressor{.ratio = 0.5f}; }},
        {R"(Damaged("effect setting out of range"))",
         [](AudioSession& s) { track(s, 1).rack[0].effect = doc::HumRemoval{.harmonics = 0}; }},
        {R"(Damaged("effect setting out of range"))",
         [](AudioSession& s) { track(s, 1).rack[0].automation[1] = {{0, INFINITY, 0}}; }},
        {R"(Damaged("volume or pan out of range"))",
         [](AudioSession& s) { track(s, 0).fader.volume_points = {{0, NAN, 0}}; }},
        {R"(Damaged("volume or pan out of range"))", [](AudioSession& s) { track(s, 0).fader.pan = 1.01f; }},
        {"ok", [](AudioSession& s) { track(s, 0).ducking = 60.0f; }},
        {R"(Damaged("ducking out of range"))", [](AudioSession& s) { track(s, 0).ducking = 60.5f; }},
        {R"(Damaged("a clip uses a missing media entry"))", [](AudioSession& s) { first_clip(s).media = 8; }},
        {"ok", [](AudioSession& s) { first_clip(s).stretch = 10; first_clip(s).pitch = -36; }},
        {R"(Damaged("clip stretch or pitch out of range"))",
         [](AudioSession& s) { first_clip(s).stretch = 10.000001; }},
        {R"(Damaged("clip stretch or pitch out of range"))", [](AudioSession& s) { first_clip(s).pitch = 36.5f; }},
        {R"(Damaged("clip gain out of range"))", [](AudioSession& s) { first_clip(s).gain_db = 24.1f; }},
        {"ok", [](AudioSession& s) { first_clip(s).volume_points = {{0, -96, 0}, {10, 24, 1}}; }},
        {R"(Damaged("clip gain out of range"))",
         [](AudioSession& s) { first_clip(s).volume_points = {{0, 0, 0}, {10, NAN, 0}}; }},
        {R"(Damaged("clip gain out of range"))",
         [](AudioSession& s) { first_clip(s).pan_points = {{5, -1.5f, 0}}; }},
        {R"(Damaged("clip out of range"))",
         [](AudioSession& s) { first_clip(s).start = UINT64_MAX - 9; first_clip(s).length = 10; }},
        {"ok", [](AudioSession& s) { first_clip(s).start = UINT64_MAX - 9; first_clip(s).length = 9; }},
        {R"(Damaged("clip out of range"))", [](AudioSession& s) { first_clip(s).name = std::string(1001, 'c'); }},
        {R"(Damaged("effect setting out of range"))",
         [](AudioSession& s) { bus(s).rack = {RackEntry{doc::Echo{.feedback = 1}, {}, true}}; }},
        {R"(Damaged("volume or pan out of range"))", [](AudioSession& s) { bus(s).fader.volume_db = 25; }},
        {R"(Damaged("a bus goes to a missing bus"))", [](AudioSession& s) { bus(s).output = 1; }},
        {R"(Damaged("effect setting out of range"))",
         [](AudioSession& s) { s.master_rack = {RackEntry{doc::PitchShift{.cents = 101}, {}, true}}; }},
        {R"(Damaged("volume or pan out of range"))", [](AudioSession& s) { s.master.volume_db = -145; }},
        {"ok", [](AudioSession& s) { s.loudness_target = LoudnessTarget{-23, -1}; }},
        {R"(Damaged("loudness target out of range"))", [](AudioSession& s) { s.loudness_target = LoudnessTarget{0.5, -1}; }},
        // A bus that feeds itself passes its own checks and fails as a loop.
        {R"(Damaged("buses feed each other in a loop"))",
         [](AudioSession& s) { bus(s).sends = {MixSend{{}, 100, 0, 0}}; }},
    };
    for (const Case& c : cases) {
        // A fresh session for each case keeps one change from leaking into the next.
        AudioSession s = base();
        c.change(s);
        // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every failing case.
        EXPECT_EQ(check(s), c.expected);
    }
}

TEST(SessionChecks, ClipAndAutomationTotals) {
    AudioSession s = base();
    // Two tracks of 100,000 clips make exactly 200,000, the most allowed, though neither list is
    // near the limit alone. The clips are identical, ids included, which the check accepts.
    std::vector<MixClip> many(100'000, clip(7));
    track(s, 0).clips = doc::make_shared_list(many);
    track(s, 1).clips = doc::make_shared_list(many);
    EXPECT_EQ(check(s), "ok");
    // The 200,001st clip is a copy of a valid one, so the total is the only thing that can fail.
    track(s, 1).clips.make_writable().push_back(track(s, 1).clips.get()[0]);
    EXPECT_EQ(check(s), R"(Limit("too many clips"))");

    AudioSession a = base();
    // base() has no automation points, so the sum is exactly 600,000 + 400,000 = 1,000,000.
    // Splitting it between a track and the master shows that both are counted.
    track(a, 0).fader.volume_points.assign(600'000, MixPoint{});
    a.master.pan_points.assign(400'000, MixPoint{});
    EXPECT_EQ(check(a), "ok");
    a.master.pan_points.push_back(MixPoint{});
    EXPECT_EQ(check(a), R"(Limit("too many automation points"))");
}

TEST(SessionChecks, FormatCheck) {
    const common::audio_core::SoundLimits limits;
    // Zero channels is reported as Damaged, while too many is a Limit.
    EXPECT_EQ(check_audio_format(limits, 48000, 0).error(), common::audio_core::AudioError::damaged("no channels"));
    EXPECT_EQ(check_audio_format(limits, 48000, 33).error(), common::audio_core::AudioError::limit("33 channels"));
    EXPECT_EQ(check_audio_format(limits, 999, 2).error(), common::audio_core::AudioError::limit("sample rate 999 Hz"));
    // The neighbours of the two failures above: 1,000 Hz and 32 channels are themselves allowed.
    EXPECT_TRUE(check_audio_format(limits, 1000, 32));
}

TEST(BusOrder, FeedersComeFirst) {
    // Each layout pair is a bus id and the ids it sends to; out holds the outputs by the same
    // position, so it needs an entry for every bus, empty where there is none.
    auto buses = [](std::vector<std::pair<uint64_t, std::vector<uint64_t>>> layout, std::vector<std::optional<uint64_t>> out) {
        std::vector<MixBus> list;
        for (size_t i = 0; i < layout.size(); ++i) {
            MixBus b;
            b.id = layout[i].first;
            for (uint64_t t : layout[i].second) b.sends.push_back(MixSend{{}, t, 0, 0});
            b.output = out[i];
            list.push_back(b);
        }
        return doc::make_shared_list(list);
    };
    auto order = [](const doc::SharedList<MixBus>& list) { return order_bus_graph(*list); };
    // With no edges all three buses are ready at once and the last one pushed is taken first.
    EXPECT_EQ(order(buses({{1, {}}, {2, {}}, {3, {}}}, {{}, {}, {}})).value(), (std::vector<size_t>{2, 1, 0}));
    // B fed by A twice (a send and the output): A first.
    EXPECT_EQ(order(buses({{20, {}}, {10, {20}}}, {{}, 20})).value(), (std::vector<size_t>{1, 0}));
    // Bus 3 feeds 1 and bus 1 feeds 2, giving positions 2, 0, 1. The send to 99 matches no bus and
    // is ignored.
    EXPECT_EQ(order(buses({{1, {2}}, {2, {99}}, {3, {1}}}, {{}, {}, {}})).value(), (std::vector<size_t>{2, 0, 1}));
    // The loop is closed by a send one way and an output the other, so both kinds of route have to
    // count as edges.
    EXPECT_EQ(order(buses({{1, {2}}, {2, {}}}, {{}, 1})).error(),
              common::audio_core::AudioError::damaged("buses feed each other in a loop"));
}

}  // namespace
}  // namespace audio::session
