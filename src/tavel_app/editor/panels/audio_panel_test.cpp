/*
 * Checks the audio panel at two levels: the free functions on plain tracks and numbers, then a
 * live widget built over a project. In the widget tests a fixture holds the document and records
 * the operations called on it, make() builds the panel over it, and find() reaches controls by
 * object names that end in the track id. Monitor readings and document edits reach an existing
 * panel through refresh_values(), so tests change the state first and then call it. Ducking
 * switched by hand arrives through a hook, apart from the recorded operations.
 */
#include "tavel_app/editor/panels/audio_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <cmath>
#include <limits>

#include "document/audio_effect_json.h"
#include "l10n/language.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "tavel_app/editor/tab/recording.h"
#include "ui/components/section/section.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using ui::components::slider::Slider;

// Builds on the fixture's track() with no clips, since the panel tests depend on a track's
// settings and not on its contents.
Track sound(uint64_t id, std::string name, document::TrackRole role = document::TrackRole::none) {
    Track t = track(id, {}, TrackKind::audio);
    t.name = std::move(name);
    t.role = role;
    return t;
}

// Holds what must outlast a single make() call: the hook's log, the monitor and the current panel.
// A second make() replaces the panel, so pointers found in the earlier one are dangling from then
// on.
class AudioPanelTest : public ::testing::Test {
  protected:
    AudioPanelTest() { l10n::set_language(l10n::Language::English); }
    // The advanced flag lives in a shared instance, so it is put back here; otherwise a test that
    // turned it on would change which controls later tests see.
    ~AudioPanelTest() override { ui::kit::AppFlags::instance().set_advanced(false); }

    // The flag and the monitor are set before the panel is constructed, so its controls can be
    // looked up right after this returns, with no refresh_values() in between.
    AudioPanel& make(Fixture& f, bool advanced = false) {
        ui::kit::AppFlags::instance().set_advanced(advanced);
        f.ops.fields.monitor = &monitor(f);
        AudioPanelHooks hooks;
        // Captures the test object, so the log must live as long as the panel; members are
        // destroyed in reverse order, which is why ducks is declared before panel.
        hooks.duck_click = [this](uint64_t track, bool on) { ducks.emplace_back(track, on); };
        panel = std::make_unique<AudioPanel>(f.ops, hooks);
        panel->resize(320, 1400);
        panel->show();
        return *panel;
    }
    // Built on first use and then kept, so a test can set a reading before make() and the panel
    // sees the same monitor. The fixture passed on later calls is ignored while one exists.
    monitor::Monitor& monitor(Fixture& f) {
        if (!monitor_) monitor_ = std::make_unique<monitor::Monitor>(f.editor, monitor::MonitorServices{});
        return *monitor_;
    }
    // Gives null both when no child has the name and when the child is not a T, so a null check
    // also proves that a control is absent.
    template <class T = QWidget>
    T* find(const std::string& id) {
        return panel->findChild<T*>(QString::fromStdString(id));
    }

    std::vector<std::pair<uint64_t, bool>> ducks;
    std::unique_ptr<monitor::Monitor> monitor_;
    std::unique_ptr<AudioPanel> panel;
};

TEST(AudioPanelValues, MeterDuckingTitlesAndLoudness) {
    EXPECT_FLOAT_EQ(meter_fraction(1.0f), 1.0f);
    // Half of full scale is about -6.02 dB, and (60 - 6.02) / 60 gives 0.8997. Silence and a
    // missing level both read as empty, and a level above full scale stops at 1.
    EXPECT_NEAR(meter_fraction(0.5f), 0.8997f, 0.0001);
    EXPECT_FLOAT_EQ(meter_fraction(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(meter_fraction(std::nullopt), 0.0f);
    EXPECT_FLOAT_EQ(meter_fraction(4.0f), 1.0f);

    struct Duck {
        std::optional<json::Value> stored;
        double amount;
    };
    // 55 is cut to 40, but infinity gives 0 and not the upper limit, because a value that isn't
    // finite counts as not stored. The integer 7 shows that a whole-number JSON value is read too.
    const Duck ducks[] = {{json::Value(12.0), 12},  {json::Value(0.0), 0},     {json::Value(-5.0), 0},
                          {json::Value("loud"), 0}, {std::nullopt, 0},         {json::Value(55.0), 40},
                          {json::Value(uint64_t{7}), 7}, {json::Value(std::numeric_limits<double>::infinity()), 0}};
    for (const Duck& d : ducks) {
        Track t = sound(1, "Music", document::TrackRole::music);
        if (d.stored) t.extra["duck_db"] = *d.stored;
        EXPECT_EQ(ducking_amount(t), d.amount);
    }

    EXPECT_EQ(mix_title(3, ""), "A3");
    // A name that equals the position label is not written twice, yet the same name on the second
    // track is kept, since there it differs from "A2".
    EXPECT_EQ(mix_title(1, "A1"), "A1");
    EXPECT_EQ(mix_title(2, "A1"), "A2  A1");
    EXPECT_EQ(mix_title(1, "Voice"), "A1  Voice");
    EXPECT_EQ(loudness_text(-14.249), "-14.2 LUFS");
}

TEST(AudioPanelValues, ATreatmentIsOnWhileTheRackHoldsItsKind) {
    Track t = sound(1, "Voice");
    // Two effects of the same kind still count as one treatment that is on. Index 9 lies outside
    // the five treatments, and a rack that isn't an array holds no effects; both must give false.
    json::Array rack{document::write_audio_effect_json(document::Compressor{}),
                     document::write_audio_effect_json(document::Compressor{})};
    t.extra[document::kAudioEffectsKey] = json::Value(std::move(rack));
    EXPECT_TRUE(treatment_on(t, 1));
    EXPECT_FALSE(treatment_on(t, 0));
    EXPECT_FALSE(treatment_on(t, 9));
    t.extra[document::kAudioEffectsKey] = json::Value("not a rack");
    EXPECT_FALSE(treatment_on(t, 1));
}

TEST_F(AudioPanelTest, ShowsEachSoundTrackWithTheModesControls) {
    Fixture f(project({}, {sequence(1, {track(10, {})}, {sound(20, "Voice"), sound(21, ""), sound(22, "")})}));
    make(f);
    auto* third = find<ui::components::section::Section>("mix-22");
    ASSERT_NE(third, nullptr);
    // Positions count sound tracks only: track 22 is the fourth track of the sequence but the
    // third sound track, so it is "A3", and video track 10 gets no section.
    EXPECT_EQ(third->record().title, "A3");
    EXPECT_EQ(find<ui::components::section::Section>("mix-20")->record().title, "A1  Voice");
    EXPECT_EQ(find("mix-10"), nullptr);
    EXPECT_EQ(find("track-pan-20"), nullptr);
    EXPECT_EQ(find("loudness-now"), nullptr);
    // Same fixture, now in advanced mode: the pan slider that was missing above must appear.
    make(f, true);
    auto* pan = find<Slider>("track-pan-20");
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->record().step, 0.01);
    EXPECT_EQ(pan->record().decimals, 2u);
    EXPECT_EQ(find<Slider>("track-vol-20")->record().step, 0.1);
    ASSERT_NE(find("match-loudness"), nullptr);
    ASSERT_NE(find("add-audio-track"), nullptr);
}

TEST_F(AudioPanelTest, TheLoudnessRowOnlyForAFiniteReading) {
    Fixture f(project({}, {sequence(1, {}, {})}));
    // Set before make(), so the panel is first built with a reading that isn't finite. Normalize
    // must be there even without the loudness row.
    monitor(f).short_term_loudness = std::numeric_limits<double>::quiet_NaN();
    make(f);
    EXPECT_EQ(find("loudness-now"), nullptr);
    EXPECT_NE(find("normalize"), nullptr);
    monitor(f).short_term_loudness = -14.249;
    // The reading turns finite, so the refresh has to add the row; the next refresh only changes
    // its text.
    panel->refresh_values();
    ASSERT_NE(find("loudness-now"), nullptr);
    EXPECT_EQ(find<QLabel>("loudness-now-value")->text(), "-14.2 LUFS");
    monitor(f).short_term_loudness = -9.0;
    panel->refresh_values();
    EXPECT_EQ(find<QLabel>("loudness-now-value")->text(), "-9.0 LUFS");
}

TEST_F(AudioPanelTest, DuckingShowsForMusicTracksByTheStoredAmount) {
    struct Case {
        std::optional<json::Value> stored;
        bool on;
        double shown;
    };
    // The switch is on only for an amount above 0, and the amount slider exists only while it is
    // on. 55 shows as 40, the same limit ducking_amount keeps.
    const Case cases[] = {{json::Value(12.0), true, 12}, {json::Value(0.0), false, 0}, {json::Value(-5.0), false, 0},
                          {json::Value("loud"), false, 0}, {std::nullopt, false, 0}, {json::Value(55.0), true, 40}};
    for (const Case& c : cases) {
        Track music = sound(20, "Music", document::TrackRole::music);
        if (c.stored) music.extra["duck_db"] = *c.stored;
        Fixture f(project({}, {sequence(1, {}, {music, sound(21, "Voice", document::TrackRole::dialogue)})}));
        make(f);
        auto* duck = find<ui::kit::Switch>("duck-20");
        ASSERT_NE(duck, nullptr);
        EXPECT_EQ(duck->record().on, c.on);
        EXPECT_EQ(find("duck-21"), nullptr);
        auto* amount = find<Slider>("duck-amount-20");
        ASSERT_EQ(amount != nullptr, c.on);
        if (amount) {
            EXPECT_EQ(amount->record().value, c.shown);
        }
        // The monitor was built on this round's fixture, which ends with the loop body. Without
        // the reset, monitor() would hand the next round the old one.
        monitor_.reset();
    }
}

TEST_F(AudioPanelTest, ControlsCallTheirOperations) {
    // The music role and a stored amount bring out the ducking switch and slider, and solo brings
    // out the note looked up at the end.
    Track music = sound(20, "Music", document::TrackRole::music);
    music.extra["duck_db"] = json::Value(12.0);
    music.solo = true;
    Fixture f(project({}, {sequence(1, {}, {music})}));
    make(f, true);
    find<ui::components::segmented::SegmentedControl>("role-20")->record().on_change(1);
    find<Slider>("track-vol-20")->record().on_change(-6.5);
    find<Slider>("track-pan-20")->record().on_change(0.25);
    find<Slider>("duck-amount-20")->record().on_change(18);
    QTest::mouseClick(find("tfx-20-4"), Qt::LeftButton);
    QTest::mouseClick(find("mix-mute-20"), Qt::LeftButton);
    QTest::mouseClick(find("mix-solo-20"), Qt::LeftButton);
    QTest::mouseClick(find("match-loudness"), Qt::LeftButton);
    QTest::mouseClick(find("normalize"), Qt::LeftButton);
    QTest::mouseClick(find("add-audio-track"), Qt::LeftButton);
    // The list follows the order of the calls above. For the flag operation 0 is mute and 1 is
    // solo; match-loudness passes false and normalize true.
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"set_track_role 20 1", "set_track_volume 20 -6.5",
                                                      "set_track_pan 20 0.25", "set_track_ducking 20 18",
                                                      "toggle_track_sound_effect 20 4", "toggle_track_flag 20 0",
                                                      "toggle_track_flag 20 1", "adjust_loudness false",
                                                      "adjust_loudness true", "add_new_track true"}));
    // The switch goes to duck_click, so it is checked in ducks and not among the recorded
    // operations.
    find<ui::kit::Switch>("duck-20")->record().on_change(false);
    EXPECT_EQ(ducks, (std::vector<std::pair<uint64_t, bool>>{{20, false}}));
    EXPECT_NE(find("solo-note-20"), nullptr);
}

TEST_F(AudioPanelTest, AValueChangeKeepsTheControls) {
    Fixture f(project({}, {sequence(1, {}, {sound(20, "Voice")})}));
    make(f);
    Slider* volume = find<Slider>("track-vol-20");
    document::Document changed = f.tab().current_project();
    // The edit is made on a copy, with each level down to the track made writable first, and
    // reaches the tab as a history step.
    changed.timeline.sequences.make_writable()[0].make_writable().audio_tracks.make_writable()[0].make_writable().volume_db = -3;
    ASSERT_TRUE(tab::history_record_step(f.tab(), "Track volume", std::move(changed), {}, history::Clock::now()));
    panel->refresh_values();
    // The same pointer proves the slider was updated in place; a rebuild would have put a new
    // widget under this name.
    EXPECT_EQ(find<Slider>("track-vol-20"), volume);
    EXPECT_EQ(volume->record().value, -3);
}

}  // namespace
}  // namespace tavel_app::editor::panels
