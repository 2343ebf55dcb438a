/*
 * Tests the look section in two ways. The value functions are called directly on small hand-made
 * clips, and the panel is built as a real widget whose children are found by object name. The
 * panel's operations collect in a recording object as strings, and take() hands them over and
 * empties it, so a later check sees just what came after. The fixture shares one preview cache and
 * one replaceable still among the panels of a test.
 */
#include "tavel_app/editor/panels/look_panel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "l10n/language.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "tavel_app/render/looks/color_look.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/flags.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using document::ParamValue;

// Without a look the clip has no effect at all, and an amount passed with it is ignored. Each clip
// made here uses media 1, so clips with different ids still share previews.
Clip looked(std::optional<ParamValue> look, std::optional<double> amount = std::nullopt, uint64_t id = 3) {
    Clip clip = Clip::make(id, ClipSource::media(1), sec(0), sec(4));
    if (!look) return clip;
    document::Effect effect;
    effect.id = 9;
    effect.kind = "color.look";
    effect.params["look"] = document::Param::constant(*look);
    if (amount) effect.params["amount"] = document::Param::constant(ParamValue::number(*amount));
    clip.effects = make_shared_list(std::vector<document::Effect>{effect});
    return clip;
}

// Sets the language up front and turns the process-wide advanced flag off at the end, so a test
// that switches it on does not change the swatch count in the next one.
class Looks : public ::testing::Test {
  protected:
    Looks() { l10n::set_language(l10n::Language::English); }
    ~Looks() override { ui::kit::AppFlags::instance().set_advanced(false); }
    // The tests pass temporary clips, which are gone after the call while the panel lives on.
    std::unique_ptr<LookPanel> make(const Clip& clip) {
        auto panel = std::make_unique<LookPanel>(ops, sources, clip, sec(1));
        panel->show();
        return panel;
    }
    // Reads the mark off the label's font: weight 600 means chosen. Looks without a swatch are
    // skipped, so a chosen look that is not shown gives an empty list.
    std::vector<int> marked(QWidget* panel) {
        std::vector<int> out;
        for (int l = 0; l < 9; ++l)
            if (auto* swatch = panel->findChild<QWidget*>(QString("look-%1").arg(l)))
                if (swatch->findChild<QLabel*>("look-name")->font().weight() == 600) out.push_back(l);
        return out;
    }
    // Tries all nine names, so it counts 6 in simple mode and 9 in advanced mode.
    int swatches(QWidget* panel) {
        int n = 0;
        for (int l = 0; l < 9; ++l) n += panel->findChild<QWidget*>(QString("look-%1").arg(l)) != nullptr;
        return n;
    }

    ops::RecordingOps ops;
    LookPreviewCache cache;
    QImage still;
    // The lambda reads the member at each call, so a test that assigns a new still changes what
    // the next panel gets.
    LookSources sources{[this](uint64_t) { return still; }, &cache};
};

TEST(LookValues, CurrentLookAndStrength) {
    // Numbers are rounded and then held to 0..8: 2.5 gives 3, 250 gives 8, -2 gives 0. NaN gives
    // 0, true counts as 1, and the text "7" is not parsed.
    const std::pair<std::optional<ParamValue>, uint8_t> cases[] = {
        {std::nullopt, 0},
        {ParamValue::number(3), 3},
        {ParamValue::number(2.5), 3},
        {ParamValue::number(250), 8},
        {ParamValue::number(-2), 0},
        {ParamValue::number(std::nan("")), 0},
        {ParamValue::boolean(true), 1},
        {ParamValue::text("7"), 0},
    };
    for (const auto& [value, look] : cases) EXPECT_EQ(current_look(looked(value), sec(0)), look);
    EXPECT_EQ(current_look_strength(looked(ParamValue::number(3)), sec(0)), 100);
    EXPECT_EQ(current_look_strength(looked(ParamValue::number(3), 40), sec(0)), 40);
    EXPECT_EQ(looks_shown(false).size(), 6u);
    EXPECT_EQ(looks_shown(true).size(), 9u);
}

TEST_F(Looks, SwatchesMarkTheLookAndTheStrengthShowsForALook) {
    auto none = make(looked(std::nullopt));
    EXPECT_EQ(swatches(none.get()), 6);
    EXPECT_EQ(marked(none.get()), std::vector<int>{0});
    EXPECT_EQ(none->findChild<QWidget*>("look-amount-3"), nullptr);

    auto film = make(looked(ParamValue::number(3)));
    EXPECT_EQ(marked(film.get()), std::vector<int>{3});
    auto* strength = film->findChild<ui::components::slider::Slider*>("look-amount-3");
    ASSERT_NE(strength, nullptr);
    EXPECT_EQ(strength->record().value, 100);
    EXPECT_EQ(strength->record().unit, "%");
    // Calls the slider's handler directly; the operation stays recorded until take() below, which
    // also checks its order against the click.
    strength->record().on_change(55);

    // Look 7 lies outside the 0..5 of simple mode: no swatch is marked, yet the strength slider is
    // still there.
    auto vivid = make(looked(ParamValue::number(7)));
    EXPECT_EQ(swatches(vivid.get()), 6);
    EXPECT_TRUE(marked(vivid.get()).empty());
    EXPECT_NE(vivid->findChild<QWidget*>("look-amount-3"), nullptr);

    // Look 0 gets no slider, even with an amount of 40 stored.
    EXPECT_EQ(make(looked(ParamValue::number(0), 40))->findChild<QWidget*>("look-amount-3"), nullptr);

    QWidget* warm = film->findChild<QWidget*>("look-1");
    QTest::mouseClick(warm, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(ops.take(), (std::vector<std::string>{"set_look_amount 3 55", "apply_look 3 1"}));
    // Dragged out instead, the swatch carries its look for the clip it is let go on, and no click.
    QTest::mousePress(warm, Qt::LeftButton, {}, QPoint(10, 10));
    // The move ends 40 px below the press with the left button still held, far enough to count as
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPoint(10, 50), warm->mapToGlobal(QPoint(10, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(warm, &move);
    const auto* drag = warm->findChild<QDrag*>();
    ASSERT_NE(drag, nullptr) << "no drag started";
    EXPECT_EQ(drag->mimeData()->data(kLookDragType).toStdString(), "1");
    // The release after a drag must not apply the look as a click would.
    QTest::mouseRelease(warm, Qt::LeftButton, {}, QPoint(10, 50));
    EXPECT_TRUE(ops.take().empty());
    ui::kit::AppFlags::instance().set_advanced(true);
    EXPECT_EQ(swatches(make(looked(std::nullopt)).get()), 9);
}

TEST_F(Looks, PreviewsComeWithTheStillAreSharedAndGoWithANewStill) {
    auto bands = make(looked(std::nullopt));
    EXPECT_EQ(bands->findChildren<QWidget*>("look-bands").size(), 6);
    still = QImage(192, 108, QImage::Format_ARGB32);
    still.fill(QColor(200, 100, 50, 128));
    auto pictures = make(looked(std::nullopt));
    EXPECT_EQ(pictures->findChildren<QWidget*>("look-picture").size(), 6);
    EXPECT_EQ(cache.size(), 6u);
    // Clip 4 uses the same media item, so its panel must add nothing to the six cached pictures.
    make(looked(std::nullopt, std::nullopt, 4));
    EXPECT_EQ(cache.size(), 6u) << "a second clip of the item shares them";
    // A copy, not a reference: the next call with a new still drops the cached picture this came
    // from.
    const QImage first = cache.preview(1, still, 1);
    still = QImage(192, 108, QImage::Format_ARGB32);
    still.fill(QColor(10, 20, 30));
    const QImage& again = cache.preview(1, still, 1);
    EXPECT_EQ(cache.size(), 1u) << "a new still drops the item's previews";
    EXPECT_NE(again.pixel(0, 0), first.pixel(0, 0));
    // The expected red is worked out from the look's own function, then scaled to 0..255 and
    // rounded by adding 0.5 before the cut to int.
    const auto expected = render::looks::apply_look_to_color(render::looks::ColorLook::Warm, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f});
    EXPECT_EQ(qRed(again.pixel(5, 5)), static_cast<int>(expected[0] * 255.0f + 0.5f));
    EXPECT_EQ(qAlpha(first.pixel(5, 5)), 128);
}

}  // namespace
}  // namespace tavel_app::editor::panels
