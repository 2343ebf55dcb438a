/*
 * Drives the toast through its public functions and checks its lifetime, buttons, layout and
 * painted colours in a real window. The state is shared by the whole process, so the fixture
 * shortens the expiry and clears any toast before each test, then restores both afterwards. Tests
 * call card() again after each new toast, because the overlay builds another card every time.
 */
#include "ui/components/toast/toast.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/kit/flags.h"
#include "ui/kit/theme.h"
#include "ui/palette/palette.h"

using namespace ui::components::toast;
using namespace std::chrono_literals;

namespace {

struct ToastTest : ::testing::Test {
    QWidget window;
    void SetUp() override {
        // Short enough to wait out in a test; show() reads the expiry at each call, so it has to
        // be set before the first toast.
        ToastState::instance().set_expiry(60ms);
        clear_toast();
        window.resize(800, 500);
        attach_toast(&window);
        window.show();
    }
    void TearDown() override {
        clear_toast();
        ToastState::instance().set_expiry(8000ms);
        QCoreApplication::processEvents();
    }
    ToastCard* card() { return render_toast(&window); }
    // Reads the light palette, so the pixel checks hold while the current theme is light.
    QColor slot(ui::palette::Slot s) { return ui::kit::qcolor(ui::palette::theme_variant_style(false)[s]); }
};

// Builds a timed toast, so tests using it have 60 ms before it clears itself.
Toast with_action(std::string message, std::function<void(QWidget*)> handler) {
    return Toast{std::move(message), ToastAction{"Undo", std::make_shared<const std::function<void(QWidget*)>>(handler)},
                 false};
}

// Allows a difference of one per channel for rounding in painting.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
}

}  // namespace

// The first toast would expire at 60 ms and the second at 40 + 60 = 100 ms. The check falls at
// about 75 ms, between the two, so a timer that ignored the id would fail it.
TEST_F(ToastTest, ASecondToastReplacesTheFirstAndKeepsItsFullTime) {
    show_toast({"first", {}, false});
    QTest::qWait(40);
    show_toast({"second", {}, false});
    const auto id = ToastState::instance().next_id();
    QTest::qWait(35);  // past the first one's expiry
    ASSERT_TRUE(ToastState::instance().current());
    EXPECT_EQ(ToastState::instance().current()->message, "second");
    EXPECT_TRUE(QTest::qWaitFor([] { return !ToastState::instance().current(); }, 1000));
    // Clearing leaves the counter alone; only show() advances it.
    EXPECT_EQ(ToastState::instance().next_id(), id);
}

TEST_F(ToastTest, AStickyToastOutlivesTheTimerOfTheOneItReplaced) {
    show_toast({"timed", {}, false});
    show_toast({"sticky", {}, true});
    QTest::qWait(150);
    ASSERT_TRUE(ToastState::instance().current());
    EXPECT_EQ(ToastState::instance().current()->message, "sticky");
}

TEST_F(ToastTest, ClearingWithNothingShownChangesNothing) {
    QSignalSpy spy(&ToastState::instance(), &ToastState::changed);
    clear_toast();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(card(), nullptr);
}

TEST_F(ToastTest, ButtonsIgnoreModifiedKeysAndTheActionClearsBeforeItsHandler) {
    bool saw_toast_gone = false;
    show_toast(with_action("Clip removed", [&](QWidget* w) {
        saw_toast_gone = !ToastState::instance().current();
        EXPECT_EQ(w, &window);
        // Shown from inside the handler and sticky, so neither the clearing before it nor an
        // expiry may take it away.
        show_toast({"from the handler", {}, true});
    }));
    ASSERT_TRUE(card());
    auto* action = card()->findChild<ToastButton*>("toast-action");
    ASSERT_TRUE(action);
    // None of these may trigger the action, so the toast is still there after the loop.
    for (auto mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        QTest::keyClick(action, Qt::Key_Return, mod);
    EXPECT_EQ(ToastState::instance().current()->message, "Clip removed");
    QTest::keyClick(action, Qt::Key_Space);
    EXPECT_TRUE(saw_toast_gone);
    QCoreApplication::processEvents();
    ASSERT_TRUE(ToastState::instance().current());
    EXPECT_EQ(ToastState::instance().current()->message, "from the handler");
    auto* close = card()->findChild<ToastButton*>("toast-close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->accessibleName(), "Dismiss");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(ToastState::instance().current());
}

TEST_F(ToastTest, StickyLookAndWrappingAt560) {
    // Without the rise the card is painted at its final place, which the pixel positions below
    // rely on.
    ui::kit::AppFlags::instance().set_reduced_motion(true);
    show_toast({"Saved", {}, false});
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->left_padding(), 14);
    EXPECT_FALSE(card()->sticky());
    // The blanks leave runs of 50, 69 and 279 letters. The text is far wider than the card, so the
    // width stops at 560 and the message wraps.
    show_toast({std::string(400, 'w').replace(50, 1, " ").replace(120, 1, " "), {}, true});
    QCoreApplication::processEvents();
    ToastCard* c = card();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->sticky());
    EXPECT_EQ(c->left_padding(), 12);
    EXPECT_EQ(c->width(), 560);
    EXPECT_GT(c->message_lines(), 1);
    // QRect::bottom() is the last row inside, hence the + 1. Taking off the rise room leaves the
    // visible edge at 500 - 20 = 480.
    EXPECT_EQ(c->geometry().bottom() + 1 - ToastCard::kRise, window.height() - 20);
    const QImage shot = window.grab().toImage();
    // Half the width keeps clear of the rounded corners. Row 0 is the border, and row 3 lies above
    // the text, which starts 12 px down.
    const QPoint top_left = c->geometry().topLeft();
    // The border in toast_alert, the inside in toast_background.
    EXPECT_TRUE(near(shot.pixelColor(top_left + QPoint(c->width() / 2, 0)), slot(ui::palette::kToastAlert)));
    EXPECT_TRUE(near(shot.pixelColor(top_left + QPoint(c->width() / 2, 3)), slot(ui::palette::kToastBackground)));
    // A narrow window gives the card the window's width less the side padding.
    window.resize(300, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(card()->width(), 300 - 32);
    ui::kit::AppFlags::instance().set_reduced_motion(false);
}

// A short message stands on one line, however its letters round, with or without an action.
TEST_F(ToastTest, AShortMessageStaysOnOneLine) {
    // Leaves a room of 1024 - 32 = 992 px, so the window does not limit the card.
    window.resize(1024, 600);
    for (const char* message : {"Snapping off", "Snapping on", "Einrasten aus", "Magnétisme désactivé", "Saved", "Deleted."})
        for (bool action : {false, true}) {
            show_toast(action ? with_action(message, [](QWidget*) {}) : Toast{message, {}, false});
            QCoreApplication::processEvents();
            ASSERT_TRUE(card()) << message;
            EXPECT_EQ(card()->message_lines(), 1) << message << (action ? " with an action" : "");
            EXPECT_LT(card()->width(), 560) << message;
        }
}

TEST_F(ToastTest, ANewToastRestartsTheEntrance) {
    show_toast({"one", {}, true});
    const QString first = card()->animation_key();
    show_toast({"two", {}, true});
    QCoreApplication::processEvents();
    EXPECT_NE(card()->animation_key(), first);
    // Grabbing paints the card, and progress() changes only in its paint event. It must still be
    // under way, as the entrance lasts 160 ms.
    window.grab();
    EXPECT_LT(card()->progress(), 1.0f);
}
