/*
 * Checks the effects inspector at two levels: the free functions that pick which effects get cards
 * and turn stored parameters into shown values, and the panel itself, built over a small project.
 * Panel tests find controls by object name, call the callbacks in their records directly and
 * compare the operations, which the fixture's ops keep as text. The selection and the mode are set
 * before a panel is made, because the panel is built from them. Edits to the project are made on a
 * copy that becomes current when it is pushed to the tab's history.
 */
#include "tavel_app/editor/panels/effects_inspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "l10n/language.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "tavel_app/editor/tab/test_fixture.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/widgets/icon_button.h"

#include <QLabel>
#include <QTest>

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using document::Param;
using document::ParamValue;
using document::TransitionKind;

document::Effect effect(uint64_t id, std::string kind, document::ParamMap params = {}) {
    return document::Effect{id, std::move(kind), true, std::move(params)};
}

// The clips differ only in id and effects. The default id 3 is the clip that the panel tests
// select.
Clip with(std::vector<document::Effect> effects, uint64_t id = 3) {
    Clip clip = Clip::make(id, ClipSource::media(1), sec(0), sec(4));
    clip.effects = make_shared_list(std::move(effects));
    return clip;
}

Param number(double v) { return Param::constant(ParamValue::number(v)); }

// Colour looks and LUTs do not count as effects here, so a clip with only those reads as having
// none. An unknown kind does count but gets no card, so a clip can be non-empty and still show no
// cards.
TEST(EffectCards, WhichEffectsShowAndWhatTheirSlidersRead) {
    EXPECT_TRUE(shows_no_effects(with({})));
    EXPECT_TRUE(shows_no_effects(with({effect(1, "color.look"), effect(2, "color.lut")})));
    const Clip unknown = with({effect(1, "made.up")});
    EXPECT_FALSE(shows_no_effects(unknown));
    EXPECT_TRUE(effects_with_cards(unknown).empty());
    // Effect 2 is a look and effect 4 is of an unknown kind, so ids 1 and 3 remain, in stored
    // order.
    const Clip mixed = with({effect(1, "color.basic"), effect(2, "color.look"), effect(3, "glow"), effect(4, "x")});
    std::vector<uint64_t> ids;
    for (const auto* e : effects_with_cards(mixed)) ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<uint64_t>{1, 3}));

    const auto* blur = render::catalogue::effect_spec("blur.gaussian");
    ASSERT_NE(blur, nullptr);
    const auto& strength = blur->settings[0];
    // Pairs of stored and shown value: 250 comes down to 100 and -3 up to 0, 42 passes through,
    // and a missing value or NaN gives 10.
    const std::pair<std::optional<double>, double> values[] = {
        {250, 100}, {std::numeric_limits<double>::quiet_NaN(), 10}, {std::nullopt, 10}, {-3, 0}, {42, 42}};
    for (const auto& [stored, shown] : values) {
        document::ParamMap params;
        if (stored) params.emplace("strength", number(*stored));
        // The -1 appears only in the failure message and stands for nothing stored.
        EXPECT_EQ(shown_setting(params, strength, sec(0)), shown) << (stored ? *stored : -1);
    }
}

// A direction ends up between 0 and 3: 7 becomes 3, -2 becomes 0 and 2.9 loses its fraction to
// give 2. A missing direction or NaN gives 0.
TEST(EffectCards, TransitionDirectionAndKindShown) {
    auto with_direction = [](std::optional<double> d) {
        document::Transition t;
        if (d) t.params.emplace("direction", number(*d));
        return t;
    };
    EXPECT_EQ(shown_direction(with_direction(7)), 3u);
    EXPECT_EQ(shown_direction(with_direction(-2)), 0u);
    EXPECT_EQ(shown_direction(with_direction(2.9)), 2u);
    EXPECT_EQ(shown_direction(with_direction(std::nullopt)), 0u);
    EXPECT_EQ(shown_direction(with_direction(std::numeric_limits<double>::quiet_NaN())), 0u);
    // A kind kept as text has no position of its own and falls back to the first choice, while
    // cross_fade sits at position 8.
    EXPECT_EQ(shown_transition_choice(TransitionKind::other("sparkle")), 0u);
    EXPECT_EQ(shown_transition_choice(TransitionKind::of(TransitionKind::Code::cross_fade)), 8u);
}

// Texts are compared in English, so the language is set first. The advanced flag is shared by the
// whole process, so the destructor switches it off again for the tests that follow.
class Inspector : public ::testing::Test {
  protected:
    Inspector() { l10n::set_language(l10n::Language::English); }
    ~Inspector() override { ui::kit::AppFlags::instance().set_advanced(false); }
    // The flag is set ahead of construction so that the first build already sees the mode. The
    // panel refers to the fixture's ops and must not outlive them.
    std::unique_ptr<EffectsInspector> make(bool advanced) {
        ui::kit::AppFlags::instance().set_advanced(advanced);
        auto panel = std::make_unique<EffectsInspector>(f.ops);
        panel->resize(320, 900);
        panel->show();
        return panel;
    }
    // Searches the whole tree below the panel and gives null when no child has both the name and
    // the type W, so a lookup with the wrong type also reads as missing.
    template <class W = QWidget>
    W* find(QWidget* panel, const std::string& name) {
        return panel->findChild<W*>(QString::fromStdString(name));
    }
    // Prefixes end in a dash where an id is complete: "fxp-7" would also count the controls of an
    // effect 70.
    int count(QWidget* panel, const char* prefix) {
        int n = 0;
        for (auto* w : panel->findChildren<QWidget*>())
            n += w->objectName().startsWith(prefix);
        return n;
    }

    // Clip 3 mixes two effects that get cards with a look that does not, and clip 4 holds only a
    // look. Effect 7 stores nothing but its contrast.
    Fixture f{project({media(1, "a")},
                      {sequence(1, {track(2, {with({effect(7, "color.basic", {{"contrast", number(20)}}),
                                                    effect(8, "color.look"), effect(9, "blur.gaussian")}),
                                               with({effect(10, "color.look")}, 4)})})})};
};

TEST_F(Inspector, CardsForTheClipsEffectsWithKeyframeButtonsInAdvancedMode) {
    f.tab().selection.clips = {3};
    for (bool advanced : {false, true}) {
        SCOPED_TRACE(advanced);
        auto panel = make(advanced);
        ASSERT_NE(find(panel.get(), "stack-7"), nullptr);
        EXPECT_EQ(find(panel.get(), "stack-8"), nullptr);
        ASSERT_NE(find(panel.get(), "stack-9"), nullptr);
        // Effect 7 alone has 13 controls. Over both cards there are 14 keyframe buttons in
        // advanced mode and none otherwise.
        EXPECT_EQ(count(panel.get(), "fxp-7-"), 13);
        EXPECT_EQ(count(panel.get(), "fxk-"), advanced ? 14 : 0);
        EXPECT_EQ(find<ui::components::slider::Slider>(panel.get(), "fxp-7-contrast")->record().value, 20);
    }
    auto panel = make(true);
    // The callbacks are only recorded and leave the project as it was, so effect 9 still sits at
    // index 2 for the edit further down, even after the call to remove effect 7.
    find<ui::components::slider::Slider>(panel.get(), "fxp-9-strength")->record().on_change(30);
    find<ui::widgets::IconButton>(panel.get(), "fx-up-9")->record().on_click();
    find<ui::widgets::IconButton>(panel.get(), "fx-remove-7")->record().on_click();
    find<ui::widgets::IconButton>(panel.get(), "fxk-9-strength")->record().on_click();
    find<ui::kit::Switch>(panel.get(), "fx-on-9")->record().on_change(false);
    EXPECT_EQ(f.ops.calls, (std::vector<std::string>{"set_effect_setting 3 9 strength 30", "move_effect_up 3 9",
                                                    "remove_effect 3 7", "toggle_effect_keyframes 3 9 strength",
                                                    "set_effect_enabled 3 9 false"}));

    // The values follow the document without the cards being built again.
    auto* slider = find<ui::components::slider::Slider>(panel.get(), "fxp-9-strength");
    Document changed = f.tab().current_project();
    auto& clip = tab::testing::main_sequence(changed).video_tracks.make_writable()[0].make_writable()
                     .clips.make_writable()[0].make_writable();
    clip.effects.make_writable()[2] = document::Shared<document::Effect>(effect(9, "blur.gaussian", {{"strength", number(55)}}));
    f.tab().history.push("Effect", changed, {}, {});
    panel->refresh_values();
    // The same pointer proves that the slider itself was kept, not replaced by one of the same
    // name.
    EXPECT_EQ(find<ui::components::slider::Slider>(panel.get(), "fxp-9-strength"), slider);
    EXPECT_EQ(slider->record().value, 55);
}

// With nothing selected the panel shows "no-clip". Clip 4 has a look but no other effect, so it
// gets "no-effects" instead.
TEST_F(Inspector, EmptyStatesForNoSelectionAndColourOnlyClips) {
    auto none = make(false);
    EXPECT_NE(find(none.get(), "no-clip"), nullptr);
    f.tab().selection.clips = {4};
    auto colour_only = make(false);
    EXPECT_NE(find(colour_only.get(), "no-effects"), nullptr);
}

TEST_F(Inspector, TheTransitionPanel) {
    Document d = f.tab().current_project();
    document::Transition t;
    t.id = 30;
    t.at = sec(4);
    t.duration = sec(3, 2);
    t.kind = TransitionKind::of(TransitionKind::Code::wipe);
    t.params.emplace("direction", number(7));
    tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable().transitions =
        make_shared_list(std::vector<document::Transition>{t});
    f.tab().history.push("Transition", d, {}, {});
    // Transition 30 and clip 3 are selected together, and the panel shows the transition.
    f.tab().selection = {30, std::nullopt, {3}};
    auto panel = make(false);
    EXPECT_EQ(find<QLabel>(panel.get(), "transition-heading")->text(), "Transition: Wipe");
    EXPECT_EQ(count(panel.get(), "tr-kind-"), 9);
    EXPECT_TRUE(find<ListRow>(panel.get(), "tr-kind-3")->current());
    auto* length = find<ui::components::slider::Slider>(panel.get(), "tr-duration-30");
    // The duration of 3/2 seconds reads as 1.5 on the slider.
    EXPECT_EQ(length->record().value, 1.5);
    EXPECT_DOUBLE_EQ(length->record().step, 0.1);
    auto* direction = find<ui::components::segmented::SegmentedControl>(panel.get(), "tr-direction-30");
    ASSERT_NE(direction, nullptr);
    // The stored direction 7 appears as segment 3, by the same limit that shown_direction keeps.
    EXPECT_EQ(direction->record().selected, 3u);
    direction->record().on_change(2);
    length->record().on_change(2.5);
    find<ui::components::button::Button>(panel.get(), "tr-remove")->record().on_click();
    EXPECT_EQ(f.ops.calls, (std::vector<std::string>{"set_transition_direction 30 2", "set_transition_length 30 2.5",
                                                    "delete_transition 30"}));
    // A kind kept as text is named and marked as the first choice; it has no direction.
    t.kind = TransitionKind::other("sparkle");
    // The transition still carries its direction parameter, so the missing direction control
    // follows from the kind and not from absent data. Its id stays 30, so the selection still
    // points at it.
    tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable().transitions =
        make_shared_list(std::vector<document::Transition>{t});
    f.tab().history.push("Transition", d, {}, {});
    auto other = make(false);
    EXPECT_EQ(find<QLabel>(other.get(), "transition-heading")->text(), "Transition: Crossfade");
    EXPECT_TRUE(find<ListRow>(other.get(), "tr-kind-0")->current());
    EXPECT_EQ(find(other.get(), "tr-direction-30"), nullptr);
}

}  // namespace
}  // namespace tavel_app::editor::panels
