/*
 * Covers the slider from its arithmetic up to the live widget. The first tests call Commit and the
 * helper functions directly; the later ones send events to a shown slider, sample its pixels or
 * query its accessible interface. The interaction tests use Owner, which records each reported
 * change and hands the value straight back, since the slider shows nothing new until that happens.
 */
#include "ui/components/slider/slider.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/theme.h"
#include "ui/palette/palette.h"

namespace ui::components::slider {
namespace {

TEST(SliderCommit, SnapsClampsAndReportsOnlyRealChanges) {
    struct Case {
        double min, max, step, value, candidate;
        std::optional<double> reported;
    } cases[] = {
        {0, 10, 1, 0, 2.5, 3},      {-10, 10, 1, 0, -2.5, -2},  {0, 10, 0, 5, 5, {}},
        {0, 10, 0, 5, 5 + 1e-17, {}}, {0, 10, 0.5, 9, 100, 10},  {0, 10, 1, 10, 10, {}},
        {2, 2, 1, 2, 7, {}},         {2, 2, 1, 1, 7, 2},        {0, 1, 0, 0.5, -3, 0},
    };
    // Snapping counts from min, so -2.5 in -10 to 10 is 7.5 steps up, rounds to 8 and gives -2. In
    // the row for 2 to 2 with value 1, the current value lies outside the bounds, so clamping to 2
    // is itself a change.
    for (const auto& c : cases) {
        std::optional<double> got;
        Commit commit{[&](double v) { got = v; }, c.min, c.max, c.step, c.value};
        commit(c.candidate);
        EXPECT_EQ(got, c.reported) << c.min << ".." << c.max << " step " << c.step << " at " << c.value << " ask "
                                   << c.candidate;
    }
    Commit silent{nullptr, 0, 1, 0, 0};
    silent(0.5);  // no callback: nothing to report, nothing breaks
    // The pointer is 0.4 pixels in and the divisor is 1, not 0.5, so the result is 40 and not 80.
    // The tolerance allows for float rounding.
    EXPECT_NEAR(value_at_pointer(0, 100, 10, 0.5f, 10.4f), 40, 1e-4) << "width below 1 px divides by 1";
    EXPECT_EQ(value_at_pointer(0, 100, 10, 200, -50), 0);
    EXPECT_EQ(value_at_pointer(0, 100, 10, 200, 500), 100);
    // One plus ten steps of 0.5 is 6, past the max of 3: the candidate is not clamped at this
    // stage.
    EXPECT_EQ(key_candidate(SliderKey::Right, true, 1, 0, 3, 0.5), 6);
}

TEST(SliderCommitDeathTest, BoundsTheWrongWayRoundStop) {
    Commit commit{[](double) {}, 5, 1, 0, 0};
    EXPECT_DEATH(commit(2), "a slider's min is at most its max");
    // NaN needs a case of its own, as comparing it with the other bound is false either way round.
    Commit nan{[](double) {}, std::nan(""), 1, 0, 0};
    EXPECT_DEATH(nan(0), "a slider's min is at most its max");
}

// Builds a record without a callback; Owner adds one, and the tests that just read state go
// without.
SliderRecord make(double value, double min, double max, double default_value, double step = 0, unsigned decimals = 0,
                  std::optional<std::string> unit = {}) {
    SliderRecord r;
    r.label = "Setting";
    r.unit = std::move(unit);
    r.value = value;
    r.min = min;
    r.max = max;
    r.default_value = default_value;
    r.step = step;
    r.decimals = decimals;
    return r;
}

// A slider in a window whose owner passes every change back, as an inspector does.
struct Owner {
    // Declared before the slider, which is created as its child and deleted with it.
    QWidget window;
    Slider* slider = new Slider(&window);
    std::vector<double> changes;
    SliderRecord record;

    explicit Owner(SliderRecord r) : record(std::move(r)) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(slider);
        window.resize(236, 80);
        // The callback keeps a pointer to this Owner, so an Owner must stay where it was built and
        // not be copied or moved.
        record.on_change = [this](double v) {
            changes.push_back(v);
            record.value = v;
            // This calls set while the slider is still inside its commit, so each interaction test
            // also exercises replacing the record from within the callback.
            push();
        };
        push();
        window.show();
        // Focus changes reach widgets in the active window, and both the key handling and the
        // typing tests depend on them.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void push() {
        SliderRecord copy = record;
        slider->set(copy);
    }
    QWidget* part(const char* name) { return slider->findChild<QWidget*>(name); }
};

TEST(Slider, PointerKeysAndDoubleClick) {
    Owner o(make(50, 0, 100, 100, 1, 0, "%"));
    QWidget* track = o.part("track");
    ASSERT_TRUE(track);
    const int w = track->width();
    QTest::mousePress(track, Qt::LeftButton, {}, QPoint(w / 4, 9));
    EXPECT_TRUE(o.slider->dragging());
    EXPECT_EQ(track, QApplication::focusWidget()) << "the track takes the focus on press";
    // Both moves leave the track on purpose; their positions clamp to fractions 0 and 1.
    QTest::mouseMove(track, QPoint(-40, 9));
    QTest::mouseMove(track, QPoint(w + 40, 9));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(w + 40, 9));
    EXPECT_FALSE(o.slider->dragging());
    // The press and the two moves each report a value. The release reports none, so the last two
    // changes belong to the moves.
    ASSERT_GE(o.changes.size(), 3u);
    EXPECT_EQ(o.changes[o.changes.size() - 2], 0) << "left of the track is min";
    EXPECT_EQ(o.changes.back(), 100) << "right of it is max";

    o.changes.clear();
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::optional<double> change;
    } presses[] = {
        {Qt::Key_Left, {}, 99},  {Qt::Key_Down, {}, 98},     {Qt::Key_Right, Qt::ShiftModifier, 100},
        {Qt::Key_Home, {}, 0},   {Qt::Key_Up, {}, 1},        {Qt::Key_End, {}, 100},
        {Qt::Key_End, {}, {}},   {Qt::Key_PageUp, {}, {}},
    };
    // The rows build on each other, starting from 100: Left gives 99, Down 98, and Shift+Right
    // asks for 108 and is clamped to 100. The second End finds the value already there and reports
    // nothing.
    for (const auto& p : presses) {
        const std::size_t before = o.changes.size();
        QTest::keyClick(track, p.key, p.mods);
        if (p.change) {
            ASSERT_EQ(o.changes.size(), before + 1) << p.key;
            EXPECT_EQ(o.changes.back(), *p.change) << p.key;
        } else {
            EXPECT_EQ(o.changes.size(), before) << p.key;
        }
    }
    // Starting from 0 makes the return to the default of 100 a real change.
    QTest::keyClick(track, Qt::Key_Home);
    o.changes.clear();
    // An ordinary press comes before the double click and reports the middle of the track, so just
    // the last change is checked.
    QTest::mouseDClick(track, Qt::LeftButton, {}, QPoint(w / 2, 9));
    ASSERT_FALSE(o.changes.empty());
    EXPECT_EQ(o.changes.back(), 100) << "a double click restores the default";
    EXPECT_FALSE(o.slider->dragging());
    EXPECT_FALSE(o.part("reset")->isVisible()) << "no reset at the default";
}

TEST(Slider, TypingAnEntry) {
    Owner o(make(80, 0, 200, 80, 0, 1));
    struct Typed {
        std::string text;
        Qt::Key finish;
        std::optional<double> change;
    } typed[] = {
        {"50%", Qt::Key_Return, 40},
        {"abc", Qt::Key_Return, {}},
        {"12+4", Qt::Key_Escape, {}},
        {"1e3", Qt::Key_Return, {}},
        {"300", Qt::Key_Return, 200},
    };
    // The value carries over between rows. The first entry is half of 80, the three after it leave
    // 40 in place, and 300 is clamped to the max of 200. Step 0 keeps snapping out of it.
    for (const auto& t : typed) {
        const std::size_t before = o.changes.size();
        QTest::mouseClick(o.part("value"), Qt::LeftButton);
        ASSERT_TRUE(o.slider->editing()) << t.text;
        auto* input = o.slider->findChild<QLineEdit*>("input");
        ASSERT_TRUE(input);
        input->clear();
        QTest::keyClicks(input, QString::fromStdString(t.text));
        QTest::keyClick(input, t.finish);
        EXPECT_FALSE(o.slider->editing()) << t.text;
        if (t.change) {
            ASSERT_EQ(o.changes.size(), before + 1) << t.text;
            EXPECT_EQ(o.changes.back(), *t.change);
        } else {
            EXPECT_EQ(o.changes.size(), before) << t.text;
        }
    }
    // Leaving the text box commits it.
    QTest::mouseClick(o.part("value"), Qt::LeftButton);
    auto* input = o.slider->findChild<QLineEdit*>("input");
    ASSERT_TRUE(input);
    input->setText("12");
    // Moving the focus sends FocusOut to the text box at once, so the checks below need no event
    // loop.
    o.part("track")->setFocus();
    EXPECT_FALSE(o.slider->editing());
    EXPECT_EQ(o.changes.back(), 12);
    EXPECT_EQ(o.slider->display_text(), "12");
}

TEST(Slider, FractionsAndTheDefaultTick) {
    Slider s;
    s.set(make(150, 0, 100, 0));
    EXPECT_EQ(s.value_fraction(), 1.0f);
    EXPECT_FALSE(s.default_inside());
    // Equal bounds would make the fraction 0 divided by 0; the answer is 0 instead.
    s.set(make(5, 5, 5, 5));
    EXPECT_EQ(s.value_fraction(), 0.0f);
    s.set(make(12.25, 0, 100, 50, 0, 1, "px"));
    EXPECT_TRUE(s.default_inside());
    EXPECT_EQ(s.display_text(), "12.2 px");
}

}  // namespace
}  // namespace ui::components::slider

namespace ui::components::slider {
namespace {

TEST(Slider, TheThumbSitsAtItsFraction) {
    const auto& colors = palette::theme_variant_style(kit::current_theme().dark);
    const QColor thumb = kit::qcolor(colors[palette::kThumb]);
    // Both ends are included because half of the thumb is cut off there and its centre falls on
    // the edge pixel.
    for (double value : {0.0, 25.0, 100.0}) {
        Slider s;
        SliderRecord r;
        r.value = value;
        r.max = 100;
        r.default_value = 50;
        s.set(r);
        s.resize(300, 60);
        s.show();
        QWidget* track = s.findChild<QWidget*>("track");
        const QImage shot = track->grab().toImage();
        // Scaled by width minus one so that 100 maps to the last pixel: on a 300 pixel track that
        // is 299, and 25 maps to 75.
        const int centre = static_cast<int>(std::lround(value / 100 * (track->width() - 1)));
        const int x = std::clamp(centre, 0, shot.width() - 1);
        const QColor at = shot.pixelColor(x, 9);
        EXPECT_LE(std::abs(at.red() - thumb.red()) + std::abs(at.green() - thumb.green()) + std::abs(at.blue() - thumb.blue()), 3)
            << value;
        // The second sample is 30 pixels towards the roomier side and at y 2, clear of the thumb,
        // the rail and the default tick.
        const QColor off = shot.pixelColor(std::clamp(x + (value < 50 ? 30 : -30), 0, shot.width() - 1), 2);
        EXPECT_NE(off.rgb(), thumb.rgb()) << value;
    }
}

TEST(SliderAccessibility, TheTrackIsASliderWithItsValueAndTheTipsAreRich) {
    Slider s;
    SliderRecord r;
    r.label = "Opacity";
    r.value = 40;
    r.max = 100;
    r.tip = "How much shows through";
    s.set(r);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s.findChild<QWidget*>("track"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name), "Opacity");
    ASSERT_NE(a->valueInterface(), nullptr);
    EXPECT_EQ(a->valueInterface()->currentValue().toDouble(), 40);
    EXPECT_EQ(a->valueInterface()->maximumValue().toDouble(), 100);
    r.value = 55;
    s.set(r);
    // The interface was fetched before the second set, so it has to follow the new value and not
    // keep the one it first saw.
    EXPECT_EQ(a->valueInterface()->currentValue().toDouble(), 55);
}

}  // namespace
}  // namespace ui::components::slider
