/*
 * Checks the values read from a clip and the controls the panel offers in simple mode, in advanced
 * mode and without a video clip. The first test calls the free functions on clips made by hand.
 * The others build panels over a small project, call the callbacks held in the controls' records
 * and compare the operations that were noted. Selection and mode are read while a panel is built,
 * so both are set before it is made.
 */
#include "tavel_app/editor/panels/colour_panel.h"

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "ui/components/button/button.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/flags.h"

#include <QTest>

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using document::Param;
using document::ParamValue;
using Slider = ui::components::slider::Slider;

Param number(double v) { return Param::constant(ParamValue::number(v)); }

// The effects keep the order given, which counts because the readers take the first effect of a
// kind.
Clip with(std::vector<document::Effect> effects, uint64_t id) {
    Clip clip = Clip::make(id, ClipSource::media(1), sec(0), sec(4));
    clip.effects = make_shared_list(std::move(effects));
    return clip;
}

TEST(ColourValues, BasicSettingsAndTonePointsReadFromTheClip) {
    const Clip clip = with({document::Effect{1, "color.basic", true, {{"exposure", number(9)}, {"contrast", number(-20)}}},
                            document::Effect{2, "color.curves", true,
                                             {{"master", Param::constant(ParamValue::text(
                                                             "0,0;0.25,0.5;0.5,0.5;0.75,0.75;1,1"))}}}},
                           3);
    // The stored 9 reads as 4 because the value comes back as the slider shows it, while -20 comes
    // through unchanged. Saturation is not stored in the effect, so its default of 100 is
    // expected.
    EXPECT_EQ(basic_colour_value(clip, "exposure", sec(0)), 4);
    EXPECT_EQ(basic_colour_value(clip, "contrast", sec(0)), -20);
    EXPECT_EQ(basic_colour_value(clip, "saturation", sec(0)), 100);
    // The curve holds the point 0.25,0.5, so the result is (0.5 - 0.25) * 100 = 25. The point
    // 0.5,0.5 lies on the straight line and gives 0.
    EXPECT_DOUBLE_EQ(tone_point_value(clip, 0.25), 25);
    EXPECT_DOUBLE_EQ(tone_point_value(clip, 0.5), 0);
    // Here x falls between two points: halfway from 0 to 0.7 is 0.35, and (0.35 - 0.25) * 100 =
    // 10.
    EXPECT_DOUBLE_EQ(tone_point_value(with({document::Effect{2, "color.curves", true,
                                                             {{"master", Param::constant(ParamValue::text("0,0;0.5,0.7;1,1"))}}}},
                                           3),
                                      0.25),
                     10);
    EXPECT_EQ(tone_point_value(with({}, 3), 0.75), 0);
}

class Colour : public ::testing::Test {
  protected:
    Colour() { l10n::set_language(l10n::Language::English); }
    // The flag sits in an instance shared by the whole program and would otherwise carry over into
    // the next test.
    ~Colour() override { ui::kit::AppFlags::instance().set_advanced(false); }
    std::unique_ptr<ColourPanel> make(bool advanced) {
        // Must come before the panel is made, since the constructor reads the flag once.
        ui::kit::AppFlags::instance().set_advanced(advanced);
        auto panel = std::make_unique<ColourPanel>(f.ops, LookSources{});
        panel->resize(320, 1600);
        panel->show();
        return panel;
    }
    template <class W = QWidget>
    W* find(QWidget* panel, const std::string& name) {
        return panel->findChild<W*>(QString::fromStdString(name));
    }
    // Counts by the "cc-" prefix, so the tone curve and look strength sliders are left out.
    int sliders(QWidget* panel) {
        int n = 0;
        for (auto* w : panel->findChildren<Slider*>()) n += w->objectName().startsWith("cc-");
        return n;
    }

    // Clip 3 has a stored exposure and no colour file, clip 4 has a colour file and no basic
    // effect, and clip 7 sits on an audio track. The tests pick their case by selecting one of
    // them.
    Fixture f{project({media(1, "a")},
                      {sequence(1,
                                {track(2, {with({document::Effect{1, "color.basic", true, {{"exposure", number(2.5)}}}}, 3),
                                           with({document::Effect{5, "color.lut", true, {}}}, 4)})},
                                {track(6, {with({}, 7)}, TrackKind::audio)})})};
};

TEST_F(Colour, SimpleAndAdvancedModes) {
    f.tab().selection.clips = {3};
    auto simple = make(false);
    // 13 settings less the 5 hidden in simple mode.
    EXPECT_EQ(sliders(simple.get()), 8);
    EXPECT_EQ(find(simple.get(), "cc-whites-3"), nullptr);
    EXPECT_EQ(find(simple.get(), "curves"), nullptr);
    EXPECT_EQ(find(simple.get(), "lut"), nullptr);
    EXPECT_NE(find(simple.get(), "copy-colour"), nullptr);
    EXPECT_NE(find(simple.get(), "reset-colour"), nullptr);
    EXPECT_NE(find(simple.get(), "look"), nullptr);
    auto* exposure = find<Slider>(simple.get(), "cc-exposure-3");
    EXPECT_EQ(exposure->record().value, 2.5);
    EXPECT_EQ(exposure->record().decimals, 2u);
    EXPECT_DOUBLE_EQ(exposure->record().step, 0.01);
    EXPECT_EQ(find<Slider>(simple.get(), "cc-saturation-3")->record().value, 100);
    EXPECT_EQ(find<Slider>(simple.get(), "cc-saturation-3")->record().unit, "%");

    auto advanced = make(true);
    EXPECT_EQ(sliders(advanced.get()), 13);
    EXPECT_NE(find(advanced.get(), "curve-0-3"), nullptr);
    EXPECT_NE(find(advanced.get(), "load-lut"), nullptr);
    // Advanced mode alone does not bring the remove button; clip 3 has no colour file to remove.
    EXPECT_EQ(find(advanced.get(), "clear-lut"), nullptr);
    f.tab().selection.clips = {4};
    // A new panel is needed after the selection changes, because the old one keeps the controls of
    // clip 3.
    auto with_lut = make(true);
    ASSERT_NE(find(with_lut.get(), "clear-lut"), nullptr);
    find<ui::components::button::Button>(with_lut.get(), "clear-lut")->record().on_click();
    find<ui::components::button::Button>(with_lut.get(), "load-lut")->record().on_click();
    find<ui::components::button::Button>(with_lut.get(), "copy-colour")->record().on_click();
    find<ui::components::button::Button>(with_lut.get(), "reset-colour")->record().on_click();
    find<Slider>(with_lut.get(), "cc-exposure-4")->record().on_change(1.25);
    // Slider 2 is the third tone point, so the noted call carries index 2 and x = 0.75. The
    // expected list follows the order of the callbacks above.
    find<Slider>(with_lut.get(), "curve-2-4")->record().on_change(25);
    EXPECT_EQ(f.ops.calls, (std::vector<std::string>{"clear_lut 4", "load_lut", "copy_colour", "reset_colour",
                                                    "set_basic_colour 4 exposure 1.25", "set_curve_point 4 2 0.75 25"}));
}

TEST_F(Colour, NoVideoClipGivesThePalettePlaceholder) {
    // An empty selection and an audio clip must both end at the placeholder, even in advanced
    // mode.
    for (const std::vector<uint64_t>& selected : {std::vector<uint64_t>{}, std::vector<uint64_t>{7}}) {
        f.tab().selection.clips = selected;
        auto panel = make(true);
        EXPECT_NE(find(panel.get(), "no-clip"), nullptr);
        EXPECT_EQ(find(panel.get(), "colour-basic"), nullptr);
    }
}

}  // namespace
}  // namespace tavel_app::editor::panels
