/*
 * Exercises the track mix commands and the loudness adjustment through the editor core. The tests
 * open small projects built by sound_clips, call the core, and read back the document, the step
 * label and count, the toasts and the refusals. Most loudness tests hand apply_loudness made-up
 * measurements, so the expected volumes can be worked out by hand and no media is needed. A newly
 * opened tab already has one history step, so a count of two means that one change was recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/audio_effect_json.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

using Mix = CommandTest;
using audio::loudness::ClipSoundLevel;

// Sound clips 20, 21, 22 on A1 (track 2); the music track is 3.
Document sound_clips() {
    // The clips lie end to end and use the same media. In audio_of, index 0 is track 2 and index 1
    // is track 3.
    return document_with({track(1, {})}, {audio_track(2, {media_clip(20, r(0), r(2), 102), media_clip(21, r(2), r(2), 102),
                                                          media_clip(22, r(4), r(2), 102)}),
                                          audio_track(3, {})});
}

// A missing clip gives NaN, which fails EXPECT_NEAR instead of crashing the test. The clip must
// have audio, and its volume is read at time zero only.
double volume_of(const Document& d, uint64_t clip) {
    const document::Clip* c = commands::find_clip(active_of(d), clip);
    return c ? c->audio->volume_db.number_at(r(0)) : std::nan("");
}

TEST_F(Mix, LoudnessGainsByForm) {
    struct Case {
        const char* name;
        bool normalize;
        std::vector<ClipSoundLevel> levels;
        std::vector<double> volumes;  // clips 20, 21, 22 afterwards
    };
    const auto none = std::optional<double>{};
    // Each level holds the clip, its peak and its loudness. Normalizing gives -1 minus the peak:
    // -1 + 7 = 6. Equal loudness sorts the values and takes the one at half the count: of -20, -16
    // and -10 that is -16, giving 4, 0 and -6. Of two values it is the upper, -10, so clip 20
    // wants 10 but its peak of -10 allows 9. In the last case the target is -14: clip 20 wants 16
    // and its peak of -4 allows 3.
    const Case cases[] = {
        {"peak -7 raised 6 dB", true, {{20, -7.0, none}}, {6, 0, 0}},
        {"peak -0.5 lowered 0.5 dB", true, {{20, -0.5, none}}, {-0.5, 0, 0}},
        {"target -16 of three", false, {{20, -10, -20.0}, {21, -10, -16.0}, {22, -3, -10.0}}, {4, 0, -6}},
        {"target -10, the upper of two", false, {{20, -10, -20.0}, {22, -3, -10.0}}, {9, 0, 0}},
        {"a quiet clip stops at a peak of -1 dB", false, {{20, -4, -30.0}, {21, -5, -14.0}}, {3, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(sound_clips());
        // Cleared after opening, so that the check below sees only what apply_loudness reports.
        tour.clear();
        core().apply_loudness(active().session_id, c.levels, c.normalize);
        EXPECT_EQ(label(), c.normalize ? "Make loud" : "Equal loudness");
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(volume_of(doc(), 20 + i), c.volumes[i], 1e-9) << i;
        EXPECT_EQ(tour, std::vector<std::string>{"music"});
        editor.close_tab(0);
    }
}

TEST_F(Mix, LoudnessResultsFindTheTabTheyMeasured) {
    tab::DocumentTab& measured = open(sound_clips(), "Measured");
    const uint32_t session = measured.session_id;
    // Opening the second tab makes it the active one, so the results must find the first by its
    // session id, switch to it and leave this one with its single step.
    open(sound_clips(), "Other");
    core().apply_loudness(session, {{20, -7.0, std::nullopt}}, true);
    ASSERT_EQ(editor.active_index(), 0u);
    EXPECT_NEAR(volume_of(doc(), 20), 6.0, 1e-9);
    EXPECT_EQ(editor.tabs()[1].history.steps().size(), 1u);

    // Gains that change nothing record nothing and report no tour step, but the views refresh.
    tour.clear();
    const int before = notified;
    // A peak of -1 is already at the target, so the gain is 0 and the volume stays at 6.
    core().apply_loudness(session, {{20, -1.0, std::nullopt}}, true);
    EXPECT_EQ(steps(), 2u);
    EXPECT_TRUE(tour.empty());
    EXPECT_GT(notified, before);

    editor.close_tab(0);
    // The measured tab is closed, so its session id finds nothing and the remaining tab must not
    // receive the gains.
    core().apply_loudness(session, {{20, -7.0, std::nullopt}}, true);
    EXPECT_EQ(active().history.steps().size(), 1u);

    // Two ways to have nothing to work with: no levels at all, and equal loudness where the only
    // level has a peak but no loudness.
    core().apply_loudness(active().session_id, {}, true);
    EXPECT_EQ(dialogs.toasts.back(), "The loudness could not be measured.");
    core().apply_loudness(active().session_id, {{20, -7.0, std::nullopt}}, false);
    EXPECT_EQ(dialogs.toasts.back(), "The loudness could not be measured.");
}

TEST_F(Mix, AClipThatCannotReachTheTargetIsToldOf) {
    // A peak of -40 dBTP needs 39 dB, past the volume range: the clip stops at +24 dB and the toast
    // says so; a clip within reach says nothing.
    open(sound_clips());
    // The last number is the clip's volume when it was measured. The gain is added to it: 0 + 6 is
    // within the range, so there is no toast.
    core().apply_loudness(active().session_id, {{20, -7.0, std::nullopt, 0.0}}, true);
    EXPECT_TRUE(dialogs.toasts.empty());
    core().apply_loudness(active().session_id, {{21, -40.0, std::nullopt, 0.0}}, true);
    EXPECT_NEAR(volume_of(doc(), 21), 24.0, 1e-9);
    ASSERT_EQ(dialogs.toasts.size(), 1u);
    EXPECT_EQ(dialogs.toasts.back(), "Some clips cannot reach the target: their volume is at its limit.");
}

TEST_F(Mix, NormalizeLeavesDigitalSilenceAlone) {
    // Silence measures a peak of -160 dB plus the clip's volume: raising it would only push the
    // volume to its limit. It stays as it is, the others are set, and the toast says so.
    open(sound_clips());
    // Taking the volume off the peak gives -163 + 3 = -160, exactly the limit that still counts as
    // silence. Clip 21 gets its gain of 6 in the same call.
    core().apply_loudness(active().session_id, {{20, -163.0, std::nullopt, -3.0}, {21, -7.0, std::nullopt, 0.0}},
                          true);
    EXPECT_NEAR(volume_of(doc(), 20), 0.0, 1e-9);
    EXPECT_NEAR(volume_of(doc(), 21), 6.0, 1e-9);
    EXPECT_EQ(steps(), 2u);
    const std::string said = "Silent clips are left as they are: there is no sound to make louder.";
    ASSERT_EQ(dialogs.toasts.size(), 1u);
    EXPECT_EQ(dialogs.toasts.back(), said);
    // With only silent clips no gain is left, so the call ends before the commit and the step
    // count stays at two.
    core().apply_loudness(active().session_id, {{22, -160.0, std::nullopt, 0.0}}, true);
    EXPECT_NEAR(volume_of(doc(), 22), 0.0, 1e-9);
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(dialogs.toasts.back(), said);
}

TEST_F(Mix, MeasuringRunsInTheBackgroundOnTheSelectedSoundClips) {
    open(sound_clips());
    active().selection.clips = {21};
    core().adjust_loudness(true);
    // The task is only queued at this point, which shows that measuring does not run inside the
    // call itself. run_all then runs it together with the result it posts back.
    ASSERT_EQ(executor.background.size(), 1u);
    executor.run_all();
    // The media files are not there: nothing could be measured.
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"The loudness could not be measured."});
}

TEST_F(Mix, ASliderDragIsOneTrackVolumeStepThatPanJoins) {
    open(sound_clips());
    // Three volumes and a pan, spaced by later(200), must make one step. The last volume and the
    // pan are both in it.
    for (double db : {-1.0, -2.0, -3.0}) {
        core().set_track_volume(2, db);
        later(200);
    }
    core().set_track_pan(2, 0.5);
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(label(), "Track volume");
    EXPECT_EQ(audio_of(doc(), 0).volume_db, -3.0);
    EXPECT_EQ(audio_of(doc(), 0).pan, 0.5);
    later(700);
    core().set_track_ducking(3, std::numeric_limits<double>::infinity());
    EXPECT_EQ(label(), "Music under speech");
    // The key must be present and hold null; find would give a null pointer for a missing key.
    EXPECT_TRUE(audio_of(doc(), 1).extra.find("duck_db")->is_null());
    // An unknown track ends in a toast here and not in a refusal, because volume changes go
    // through merge_track_change.
    core().set_track_volume(99, 1.0);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"There is nothing to change."});
    EXPECT_TRUE(refusals().empty());
}

TEST_F(Mix, MusicGetsADuckingAmountUnlessItHasAPositiveOne) {
    struct Case {
        const char* name;
        // No value means that the key is absent from the track before the role is set.
        std::optional<json::Value> before;
        double after;
    };
    const Case cases[] = {
        {"none", std::nullopt, 12}, {"zero", json::Value(0.0), 12},       {"negative", json::Value(-5.0), 12},
        {"text", json::Value("loud"), 12}, {"positive", json::Value(20.0), 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = sound_clips();
        auto& music = tab::testing::main_sequence(d).audio_tracks.make_writable()[1].make_writable();
        if (c.before) music.extra["duck_db"] = *c.before;
        open(d);
        core().set_track_role(3, static_cast<uint8_t>(document::TrackRole::music));
        EXPECT_EQ(label(), "Track kind");
        EXPECT_EQ(audio_of(doc(), 1).role, document::TrackRole::music);
        EXPECT_EQ(audio_of(doc(), 1).extra.find("duck_db")->to_f64(), c.after);
        editor.close_tab(0);
    }
    open(sound_clips());
    // Only the music role fills in an amount; another role leaves the track without the key.
    core().set_track_role(2, static_cast<uint8_t>(document::TrackRole::dialogue));
    EXPECT_FALSE(audio_of(doc(), 0).extra.contains("duck_db"));
    // Unlike the volume, a role for an unknown track is reported as a refusal.
    core().set_track_role(99, 1);
    EXPECT_EQ(refusals().size(), 1u);
}

// Reads the first audio track. A missing key counts as an empty rack, but a value that is present
// must be an array.
json::Array rack_of(const Document& d) {
    const json::Value* rack = audio_of(d, 0).extra.find(document::kAudioEffectsKey);
    return rack ? rack->as_array() : json::Array{};
}

TEST_F(Mix, SoundEffectButtonsToggleTheirEffectAndKeepWhatTheyCannotRead) {
    open(sound_clips());
    core().toggle_track_sound_effect(2, 0);
    EXPECT_EQ(label(), "Track sound effects");
    ASSERT_EQ(rack_of(doc()).size(), 1u);
    auto eq = document::read_audio_effect_json(json::Value(rack_of(doc())[0]));
    ASSERT_TRUE(eq);
    EXPECT_TRUE(std::get<document::Equalizer>(*eq).high_pass);
    EXPECT_EQ(std::get<document::Equalizer>(*eq).band1_hz, 250.0f);
    // The second press removes the only effect, and the key has to go with it.
    core().toggle_track_sound_effect(2, 0);
    EXPECT_FALSE(audio_of(doc(), 0).extra.contains(document::kAudioEffectsKey));

    // An effect this build does not know stays where it is, and counts towards the eight.
    json::Object unknown;
    unknown.insert("effect", json::Value("tape_warmth"));
    json::Array rack{json::Value(std::move(unknown))};
    Document d = sound_clips();
    auto& a1 = tab::testing::main_sequence(d).audio_tracks.make_writable()[0].make_writable();
    a1.extra[document::kAudioEffectsKey] = json::Value(rack);
    open(d);
    // Reverb, compressor and de-esser are added behind the unknown effect, which makes four. The
    // next press of button 4 takes the reverb out again and leaves three, with the unknown one
    // still first.
    for (uint8_t button : {4, 1, 2}) core().toggle_track_sound_effect(2, button);
    ASSERT_EQ(rack_of(doc()).size(), 4u);
    EXPECT_EQ(rack_of(doc())[0], rack[0]);
    core().toggle_track_sound_effect(2, 4);
    ASSERT_EQ(rack_of(doc()).size(), 3u);
    EXPECT_EQ(rack_of(doc())[0], rack[0]);

    // A full rack takes nothing new but still gives up what is there.
    json::Array full(7, json::Value(rack[0]));
    // Seven unreadable effects and one hum removal fill the rack to its limit of eight.
    full.push_back(document::write_audio_effect_json(document::HumRemoval{}));
    a1.extra[document::kAudioEffectsKey] = json::Value(full);
    open(d);
    const size_t before = steps();
    // There is no equalizer to remove and no room to add one, so the rack stays the same and no
    // step is recorded.
    core().toggle_track_sound_effect(2, 0);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(rack_of(doc()).size(), 8u);
    // Button 3 matches the hum removal in the last place, so a full rack goes down to seven.
    core().toggle_track_sound_effect(2, 3);
    EXPECT_EQ(rack_of(doc()).size(), 7u);
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
