/*
 * Exercises the inspector's row builders and the functions under them: title colours and styles,
 * the lookup from a setting to its clip parameter, slider steps, swatches and rows with keyframe
 * toggles. The widget tests build a row, find its controls by object name and mostly call their
 * handlers directly. The resulting edits land in a recording ops object, whose take() returns them
 * as strings to compare. The advanced flag is shared by the whole process, so the fixture turns it
 * off after each of its tests.
 */
#include "tavel_app/editor/panels/rows.h"

#include <gtest/gtest.h>

#include "tavel_app/editor/panels/test_fixture.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/flags.h"
#include "ui/widgets/icon_button.h"

#include <QTest>

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using document::ParamValue;
using ops::ClipSetting;
using ui::components::slider::Slider;

class Rows : public ::testing::Test {
  protected:
    // One test switches advanced mode on. Without this reset a later test could get a slider
    // wrapped with a keyframe button where it expects the slider alone.
    ~Rows() override { ui::kit::AppFlags::instance().set_advanced(false); }
    ops::RecordingOps ops;
};

TEST(Bindings, TitleSettersAndClipAccessors) {
    document::TitleSpec spec = document::default_title_spec();
    // The box starts half transparent to tell a kept alpha from a copied one: the setter is given
    // alpha 1, yet 0.5 stays. The text colour below does take the alpha it is given, 0.25.
    spec.box_color = {0, 0, 0, 0.5f};
    set_title_box_colour(spec, {0.88f, 0.2f, 0.17f, 1});
    EXPECT_EQ(spec.box_color, (TitleColour{0.88f, 0.2f, 0.17f, 0.5f}));
    set_title_text_colour(spec, {1, 0.82f, 0.25f, 0.25f});
    EXPECT_EQ(spec.color, (TitleColour{1, 0.82f, 0.25f, 0.25f}));
    set_title_outline_colour(spec, {0, 0, 1, 1});
    EXPECT_EQ(spec.outline_color, (TitleColour{0, 0, 1, 1}));
    const document::TitleSpec before = spec;
    toggle_title_bold(spec);
    EXPECT_NE(spec, before);
    toggle_title_bold(spec);
    toggle_title_italic(spec);
    toggle_title_italic(spec);
    EXPECT_EQ(spec, before);

    Clip clip = Clip::make(3, ClipSource::media(1), sec(0), sec(4));
    clip.transform.make_writable().scale = document::Param::constant(ParamValue::number(150));
    clip.audio.make_writable().pan = document::Param::constant(ParamValue::number(-0.5));
    EXPECT_EQ(clip_setting(clip, ClipSetting::Zoom).number_at(sec(0)), 150);
    EXPECT_EQ(clip_setting(clip, ClipSetting::Pan).number_at(sec(0)), -0.5);
    // Compares addresses: the accessor must return a reference to the clip's own parameter, not a
    // copy.
    EXPECT_EQ(&clip_setting(clip, ClipSetting::Volume), &clip.audio->volume_db);
    EXPECT_EQ(clip_setting_unit(ClipSetting::Rotation), "°");
    EXPECT_EQ(clip_setting_name(ClipSetting::Opacity), "opacity");
}

TEST(Bindings, SliderStepsFollowTheirDecimals) {
    const std::pair<unsigned, double> cases[] = {{0, 1}, {1, 0.1}, {2, 0.01}, {3, 0.001}};
    for (const auto& [decimals, step] : cases) EXPECT_DOUBLE_EQ(step_for_decimals(decimals), step) << decimals;
}

TEST_F(Rows, SwatchesSelectTheCurrentColourAndPickTheirOwn) {
    EXPECT_EQ(selected_swatch({1, 0.82f, 0.25f, 1}), 2u);
    // Alpha plays no part in the match: 0.3 finds the same swatch as 1.
    EXPECT_EQ(selected_swatch({1, 0.82f, 0.25f, 0.3f}), 2u);
    EXPECT_EQ(selected_swatch({0.5f, 0.5f, 0.5f, 1}), 7u);
    std::vector<TitleColour> picked;
    std::unique_ptr<QWidget> row(colour_swatch_row("text", {1, 0.82f, 0.25f, 1}, [&](const TitleColour& c) {
        picked.push_back(c);
    }));
    row->show();
    QWidget* red = row->findChild<QWidget*>("text-3");
    ASSERT_NE(red, nullptr);
    QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(picked, (std::vector<TitleColour>{{0.88f, 0.2f, 0.17f, 1}}));
    EXPECT_NE(row->findChild<QWidget*>("text-6"), nullptr);
}

TEST_F(Rows, KeyframedRowsShowTheValueAtTheTimeAndTheirToggleInAdvancedMode) {
    Clip clip = Clip::make(3, ClipSource::media(1), sec(0), sec(4));
    // Neither value is a plain number: the point shows as 0 on the slider, the boolean true as 1.
    clip.transform.make_writable().rotation = document::Param::constant(ParamValue::point(3, 4));
    clip.transform.make_writable().opacity = document::Param::constant(ParamValue::boolean(true));
    std::unique_ptr<QWidget> rotation(param_keyframe_row(ops, ClipSetting::Rotation, "Turn", clip, sec(1), {-360, 360}));
    ASSERT_NE(dynamic_cast<Slider*>(rotation.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Slider*>(rotation.get())->record().value, 0) << "a point shows 0";
    std::unique_ptr<QWidget> opacity(param_keyframe_row(ops, ClipSetting::Opacity, "Opacity", clip, sec(1), {0, 100}));
    auto* slider = dynamic_cast<Slider*>(opacity.get());
    ASSERT_NE(slider, nullptr) << "simple mode: the slider alone";
    EXPECT_EQ(slider->record().value, 1);
    EXPECT_EQ(slider->objectName(), "opacity-3");

    ui::kit::AppFlags::instance().set_advanced(true);
    std::unique_ptr<QWidget> zoom(param_keyframe_row(ops, ClipSetting::Zoom, "Size", clip, sec(1), {0, 400, 100, 1}));
    // In advanced mode the slider sits in a wrapper beside its keyframe button, so both are looked
    // up as children instead of casting the row itself.
    auto* diamond = zoom->findChild<ui::widgets::IconButton*>("zoom-kf-3");
    ASSERT_NE(diamond, nullptr);
    EXPECT_FALSE(diamond->record().selected);
    auto* zoom_slider = zoom->findChild<Slider*>("zoom-3");
    ASSERT_NE(zoom_slider, nullptr);
    EXPECT_EQ(zoom_slider->record().value, 100);
    EXPECT_DOUBLE_EQ(zoom_slider->record().step, 0.1);
    zoom_slider->record().on_change(120.5);
    diamond->record().on_click();
    // The fields are clip 3, setting 0 for zoom, the new value where there is one, and the time as
    // a fraction.
    EXPECT_EQ(ops.take(), (std::vector<std::string>{"set_clip_setting_at 3 0 120.5 1/1", "toggle_setting_keyframe 3 0 1/1"}));

    // The key lies at 0 s while the row shows 1 s. The button is selected all the same, so it does
    // not need a key at exactly this time, and the value 50 carries on from that key.
    clip.transform.make_writable().scale.set_key({sec(0), ParamValue::number(50), {}, {}});
    std::unique_ptr<QWidget> keyed(param_keyframe_row(ops, ClipSetting::Zoom, "Size", clip, sec(1), {0, 400, 100, 1}));
    EXPECT_TRUE(keyed->findChild<ui::widgets::IconButton*>("zoom-kf-3")->record().selected);
    EXPECT_EQ(keyed->findChild<Slider*>("zoom-3")->record().value, 50);
}

TEST_F(Rows, PositionRowsEditTheirAxis) {
    std::unique_ptr<QWidget> row(inspector_row(ops, "pos-y", 3, sec(2), "Up and down", 12, 1));
    auto* slider = dynamic_cast<Slider*>(row.get());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->objectName(), "pos-y-3");
    EXPECT_EQ(slider->record().min, -2000);
    slider->record().on_change(-40);
    // release() hands the slider over to the new row; if the first unique_ptr kept it too, it
    // would be deleted twice.
    std::unique_ptr<QWidget> keyed(keyframe_button(ops, row.release(), "pos-kf-y", 3, true, sec(2)));
    auto* toggle = keyed->findChild<ui::widgets::IconButton*>("pos-kf-y-3");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->record().selected);
    toggle->record().on_click();
    EXPECT_EQ(ops.take(), (std::vector<std::string>{"set_clip_position 3 1 -40 2/1", "toggle_position_keyframe 3 2/1"}));
}

}  // namespace
}  // namespace tavel_app::editor::panels
