/*
 * Checks the free functions on a plain document first, then the page itself on a Fixture whose
 * operations are recorded as text. The tests find widgets by object name, call the callbacks in
 * their records directly and compare what f.ops.take() returns, which also empties the list for
 * the next check. Document edits go through change, and the page shows them only after
 * refresh_values or when it is built anew.
 */
#include "tavel_app/editor/panels/clip_inspector.h"

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/panels/rows.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "tavel_app/editor/tab/recording.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/widgets/icon_button.h"

#include <QLabel>

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using document::Param;
using document::ParamValue;
using ui::components::segmented::SegmentedControl;
using ui::components::slider::Slider;

// The name is built from the id, which the header test relies on when it expects "Clip 10".
Clip clip_of(uint64_t id, ClipSource source, Rational start = sec(0), Rational duration = sec(4)) {
    Clip c = Clip::make(id, std::move(source), start, duration);
    c.name = "Clip " + std::to_string(id);
    return c;
}

// Media 1 is 1440 × 1080 in a 1920 × 1080 sequence; clip 10 on V1, colour clip 11 on V2, sound
// clip 20 on A1 (0.05 s) and 21 on A2 (30 s).
Document inspected() {
    // The two sound lengths lie outside the fade limits on either side: 0.05 s is raised to 0.1
    // and 30 s is cut to 10.
    Clip sound = clip_of(20, ClipSource::media(2), sec(0), sec(1, 20));
    Clip long_sound = clip_of(21, ClipSource::media(2), sec(0), sec(30));
    return project({media(1, "Wide", MediaKind::video, sec(10), 1440, 1080), media(2, "Song", MediaKind::audio)},
                   {sequence(1, {track(1, {clip_of(10, ClipSource::media(1), sec(0), sec(4))}),
                                 track(2, {clip_of(11, ClipSource::color({1, 0, 0, 1}))})},
                             {track(3, {sound}, TrackKind::audio), track(4, {long_sound}, TrackKind::audio)})});
}

class ClipInspectorTest : public ::testing::Test {
  protected:
    // Several tests compare visible text such as "Normal", so the language is fixed first.
    ClipInspectorTest() { l10n::set_language(l10n::Language::English); }
    // The flags are shared by the whole process, so the mode is put back to simple for whichever
    // test runs next.
    ~ClipInspectorTest() override { ui::kit::AppFlags::instance().set_advanced(false); }
    std::unique_ptr<ClipInspector> show(uint64_t clip, bool advanced = false) {
        // The mode and the selection have to be set before the panel is made, because its
        // constructor already reads both and builds the rows.
        ui::kit::AppFlags::instance().set_advanced(advanced);
        f.tab().selection = history::Selection{std::nullopt, std::nullopt, {clip}};
        auto panel = std::make_unique<ClipInspector>(
            f.ops, ClipInspectorHooks{[this](uint64_t c, QWidget*) { blend_menus.push_back(c); }, {}});
        panel->resize(320, 1600);
        panel->show();
        return panel;
    }
    // Edits a copy of the current document and records it as a history step, keeping the
    // selection. An open panel is not told. A failed ASSERT_TRUE leaves this helper only, and the
    // calling test carries on.
    void change(uint64_t clip, const std::function<void(Clip&)>& edit) {
        Document d = f.tab().current_project();
        auto* s = commands::active_sequence_for_edit(d);
        edit(*commands::clip_for_edit(*s, clip));
        ASSERT_TRUE(tab::history_record_step(f.tab(), "test", d, f.tab().selection, history::Clock::now()));
    }
    template <class W>
    W* find(QWidget* panel, const std::string& id) {
        // Searches all descendants and gives null when the name is missing or belongs to another
        // widget type, which is how the tests prove that a row is absent.
        return panel->findChild<W*>(QString::fromStdString(id));
    }

    Fixture f{inspected()};
    std::vector<uint64_t> blend_menus;
};

TEST(ClipInspectorPieces, FillZoomChoicesSpeedTracksAndFades) {
    const Document d = inspected();
    const auto& s = *d.timeline.sequences->front();
    const Clip& wide = *(*s.video_tracks)[0]->clips->front();
    // 1920 / 1440 is 1.3333 and 1080 / 1080 is 1, so the fill zoom is 133.33. Exact comparison
    // works because fill_zoom divides a whole number by 100 last.
    EXPECT_EQ(fill_zoom(d, wide), 133.33);
    EXPECT_EQ(fill_zoom(d, *(*s.video_tracks)[1]->clips->front()), std::nullopt) << "a colour clip";
    EXPECT_EQ(fill_zoom(d, clip_of(5, ClipSource::media(77))), std::nullopt) << "a media item not found";
    // 100.005 lies within the margin of 0.01 and still counts as Fit; 150 without a fill zoom can
    // only be Custom.
    const std::tuple<double, std::optional<double>, size_t> fits[] = {
        {100, 133.33, 0}, {133.33, 133.33, 1}, {120, 133.33, 2}, {150, std::nullopt, 2}, {100.005, std::nullopt, 0}};
    for (const auto& [zoom, fill, choice] : fits) EXPECT_EQ(fit_choice(zoom, fill), choice) << zoom;
    // 0.5000004 is off by 0.0000004, inside the margin of 0.000001, while 0.501 is far outside it.
    const std::pair<double, size_t> speeds[] = {{0.5000004, 0}, {1, 1}, {2, 2}, {1.5, 3}, {0.501, 3}};
    for (const auto& [ratio, choice] : speeds) EXPECT_EQ(speed_choice(ratio), choice) << ratio;
    EXPECT_EQ(track_label(d, 11), "V2");
    EXPECT_EQ(track_label(d, 21), "A2");
    EXPECT_EQ(track_label(d, 99), "");
    // Darken is the last mode offered, and difference lies past the list, so it falls back to 0.
    EXPECT_EQ(blend_choice(document::ClipBlend::darken), 6u);
    EXPECT_EQ(blend_choice(document::ClipBlend::difference), 0u);
    EXPECT_EQ(fade_limit(sec(1, 20)), 0.1);
    EXPECT_EQ(fade_limit(sec(30)), 10);
    EXPECT_EQ(fade_limit(sec(4)), 4);
}

TEST_F(ClipInspectorTest, NoClipShowsOnlyThePlaceholder) {
    f.tab().selection = {};
    // The hooks are left empty here, which the page has to accept.
    auto panel = std::make_unique<ClipInspector>(f.ops, ClipInspectorHooks{});
    EXPECT_NE(find<QWidget>(panel.get(), "no-clip"), nullptr);
    EXPECT_EQ(find<QWidget>(panel.get(), "speed-seg"), nullptr);
}

TEST_F(ClipInspectorTest, RowsByTrackKindAndMode) {
    struct Case {
        const char* name;
        uint64_t clip;
        bool advanced;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    // The same clip is shown in both modes, so an id that moves between shown and hidden pins down
    // what the mode decides: "zoom-kf-10" needs advanced mode and "slow-zoom" needs simple mode.
    const Case cases[] = {
        {"sound, simple", 20, false, {"speed-seg", "volume-20", "fade-in-20", "fade-out-20", "clip-mute-20"},
         {"pan-20", "reverse-20", "zoom-20", "volume-kf-20", "size-position", "look-0"}},
        {"sound, advanced", 20, true, {"pan-20", "reverse-20", "volume-kf-20", "pan-kf-20"}, {"fit-mode"}},
        {"picture, simple", 10, false, {"fit-mode", "zoom-10", "slow-zoom", "look-0", "speed-seg"},
         {"pos-x-10", "zoom-kf-10", "volume-10", "reverse-10", "clip-mute-10", "blend-btn"}},
        {"picture, advanced", 10, true,
         {"pos-x-10", "pos-y-10", "pos-kf-10", "pos-kf-y-10", "rotation-10", "opacity-10", "flip-h-10", "flip-v-10",
          "blend-btn", "crop-0-10", "crop-3-10", "zoom-kf-10", "reverse-10"},
         {"slow-zoom", "volume-10", "clip-mute-10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own panel, so no row can be left over from the case before.
        auto panel = show(c.clip, c.advanced);
        for (const auto& id : c.shown) EXPECT_NE(find<QWidget>(panel.get(), id), nullptr) << id;
        for (const auto& id : c.hidden) EXPECT_EQ(find<QWidget>(panel.get(), id), nullptr) << id;
    }
}

TEST_F(ClipInspectorTest, HeaderAndFadeRanges) {
    change(10, [](Clip& c) {
        // The clip runs from 59.9 s for 72010 / 20 = 3600.5 s and so ends at 3660.4 s. The labels
        // drop the fraction and do not round: 59.9 reads 0:59, and the end reads 1:01:00.
        c.start = sec(599, 10);
        c.duration = sec(72010, 20);
    });
    auto panel = show(10);
    EXPECT_EQ(find<QLabel>(panel.get(), "clip-span")->text().toStdString(), "0:59 to 1:01:00 on V1");
    EXPECT_EQ(find<QLabel>(panel.get(), "clip-name")->text().toStdString(), "Clip 10");
    auto short_fades = show(20);
    EXPECT_EQ(find<Slider>(short_fades.get(), "fade-in-20")->record().max, 0.1);
    EXPECT_DOUBLE_EQ(find<Slider>(short_fades.get(), "fade-in-20")->record().step, 0.1);
    auto long_fades = show(21);
    EXPECT_EQ(find<Slider>(long_fades.get(), "fade-out-21")->record().max, 10);
}

TEST_F(ClipInspectorTest, ControlsCallTheirOperations) {
    auto panel = show(10, true);
    auto* fit = find<SegmentedControl>(panel.get(), "fit-mode");
    EXPECT_EQ(fit->record().selected, 0u);
    // Three choices leave only two entries in the list: 1 sets 133.33, 2 is Custom and calls
    // nothing, 0 sets 100.
    fit->record().on_change(1);
    fit->record().on_change(2);
    fit->record().on_change(0);
    find<Slider>(panel.get(), "crop-2-10")->record().on_change(15);
    // In the recorded text the 1 after the clip's id is the up-down axis, and 0/1 is the offset in
    // the clip, zero seconds.
    find<Slider>(panel.get(), "pos-y-10")->record().on_change(-40);
    find<ui::widgets::IconButton>(panel.get(), "flip-v-10")->record().on_click();
    find<ui::widgets::IconButton>(panel.get(), "pos-kf-y-10")->record().on_click();
    find<SegmentedControl>(panel.get(), "speed-seg")->record().on_change(3);
    find<ui::kit::Switch>(panel.get(), "reverse-10")->record().on_change(true);
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"set_clip_size 10 133.33", "set_clip_size 10 100",
                                                      "set_clip_crop_edge 10 2 15", "set_clip_position 10 1 -40 0/1",
                                                      "toggle_clip_flip 10 v", "toggle_position_keyframe 10 0/1",
                                                      "set_speed_preset 10 3", "set_clip_reverse 10 true"}));
    find<ui::components::button::Button>(panel.get(), "blend-btn")->record().on_click();
    // The menu opens through the hook and not through an operation, so the click shows up here and
    // not in the recorded list.
    EXPECT_EQ(blend_menus, std::vector<uint64_t>{10});

    // A colour clip has no fill zoom: Fill frame does nothing.
    auto colour = show(11, true);
    find<SegmentedControl>(colour.get(), "fit-mode")->record().on_change(1);
    EXPECT_TRUE(f.ops.take().empty());
    auto sound = show(20, true);
    // Pan is recorded by its setting number, 4, the same number that picks "pan" in
    // clip_setting_name.
    find<Slider>(sound.get(), "pan-20")->record().on_change(-0.25);
    find<Slider>(sound.get(), "fade-out-20")->record().on_change(0.05);
    find<ui::kit::Switch>(sound.get(), "clip-mute-20")->record().on_change(true);
    EXPECT_DOUBLE_EQ(find<Slider>(sound.get(), "pan-20")->record().step, 0.01);
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"set_clip_setting_at 20 4 -0.25 0/1", "set_clip_fade 20 out 0.05",
                                                      "set_clip_mute 20 true"}));
}

TEST_F(ClipInspectorTest, ValuesFollowTheDocumentWithoutRebuilding) {
    auto panel = show(10, true);
    // Kept to compare addresses after the refresh: the value must change while the widget stays
    // the same object.
    Slider* zoom = find<Slider>(panel.get(), "zoom-10");
    change(10, [](Clip& c) {
        c.transform.make_writable().scale = Param::constant(ParamValue::number(133.33));
        // Difference is not among the modes offered, so the button has to read "Normal" although
        // the clip keeps its blend.
        c.blend = document::ClipBlend::difference;
        c.transform.make_writable().position = Param::constant(ParamValue::point(0, 0));
        // The keys run from (0, 0) at 0 s to (400, 80) at 4 s. With the playhead at 1 s, a quarter
        // of the way, the rows must show 100 and 20.
        c.transform.make_writable().position.set_key(commands::linear_keyframe(sec(0), ParamValue::point(0, 0)));
        c.transform.make_writable().position.set_key(commands::linear_keyframe(sec(4), ParamValue::point(400, 80)));
    });
    // The clip starts at zero, so this playhead is also its offset.
    f.tab().playhead = sec(1);
    panel->refresh_values();
    EXPECT_EQ(find<Slider>(panel.get(), "zoom-10"), zoom) << "the same slider, so a drag keeps going";
    EXPECT_EQ(zoom->record().value, 133.33);
    EXPECT_EQ(find<SegmentedControl>(panel.get(), "fit-mode")->record().selected, 1u);
    EXPECT_EQ(find<ui::components::button::Button>(panel.get(), "blend-btn")->record().label, "Normal");
    EXPECT_EQ(find<Slider>(panel.get(), "pos-x-10")->record().value, 100);
    EXPECT_EQ(find<Slider>(panel.get(), "pos-y-10")->record().value, 20);
    EXPECT_TRUE(find<ui::widgets::IconButton>(panel.get(), "pos-kf-10")->record().selected);
    EXPECT_TRUE(find<ui::widgets::IconButton>(panel.get(), "pos-kf-y-10")->record().selected);
    // The refresh must replace the callbacks too: one left from the first build would still send
    // 0/1.
    find<Slider>(panel.get(), "pos-x-10")->record().on_change(10);
    EXPECT_EQ(f.ops.take(), std::vector<std::string>{"set_clip_position 10 0 10 1/1"}) << "the offset is the new one";
}

}  // namespace
}  // namespace tavel_app::editor::panels
