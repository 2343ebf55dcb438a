/*
 * Tests the tour's state, the placement arithmetic and the overlay as it appears in a real window.
 * The fixture joins a Tour and its overlay on a 1000 x 700 window, and the tests drive them by
 * keys, clicks and direct calls to tick() or render_target(). The plain buttons and panels used as
 * targets do not record themselves, so each test puts its anchors in the registry by hand, again
 * after a move. Placement is checked without any widget.
 */
#include "ui/components/tour/coach_overlay.h"
#include "ui/components/tour/tour.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/kit/flags.h"
#include "ui/kit/theme.h"
#include "ui/palette/palette.h"

using namespace ui::components::tour;

namespace {

// The same anchor may be given several times, which makes steps that differ only in their index.
std::vector<TourStep> steps(std::initializer_list<const char*> anchors) {
    std::vector<TourStep> out;
    for (const char* a : anchors)
        out.push_back({a, std::string("Title ") + a, "Body"});
    return out;
}

// The window owns the other widgets and the tour as their parent, so the raw pointers need no
// cleanup.
struct TourTest : ::testing::Test {
    QWidget window;
    QLineEdit* field = nullptr;
    QPushButton* target = nullptr;
    Tour* tour = nullptr;
    CoachOverlay* overlay = nullptr;
    void SetUp() override {
        window.resize(1000, 700);
        field = new QLineEdit(&window);
        field->setGeometry(10, 10, 100, 24);
        target = new QPushButton("target", &window);
        target->setGeometry(400, 300, 100, 40);
        tour = new Tour(&window);
        overlay = attach_tour(tour, &window);
        window.show();
        // Tour::start() remembers the application's focus widget, so the window is made active and
        // the field focused first; the first test later expects the focus back there.
        QApplication::setActiveWindow(&window);
        field->setFocus();
        anchors::record_widget("target", target);
        anchors::record("left-edge", QRectF(0, 300, 50, 40), &window);
    }
};

}  // namespace

TEST_F(TourTest, StartNextBackSkipAndFinishingOnce) {
    QSignalSpy finished(tour, &Tour::finished);
    tour->start({});
    EXPECT_FALSE(tour->running());
    tour->start(steps({"target", "target", "target"}));
    EXPECT_EQ(tour->current(), 0u);
    EXPECT_TRUE(overlay->hasFocus());
    // An empty list leaves the running tour at its step.
    tour->start({});
    EXPECT_EQ(tour->current(), 0u);
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<std::size_t> after;
    };
    // From step 0, Left stays at 0, Right goes to 1, Return to 2, Left back to 1, and A changes
    // nothing. Shift and Control are held to show that modifiers do not matter.
    for (const Key k : {Key{Qt::Key_Left, {}, 0}, Key{Qt::Key_Right, Qt::ShiftModifier, 1},
                        Key{Qt::Key_Return, Qt::ControlModifier, 2}, Key{Qt::Key_Left, {}, 1}, Key{Qt::Key_A, {}, 1}}) {
        QTest::keyClick(overlay, Qt::Key(k.key), k.mods);
        EXPECT_EQ(tour->current(), k.after) << k.key;
    }
    // Called directly, Left still moves the tour, from 1 to 0, besides returning true.
    EXPECT_TRUE(tour->handle_key(Qt::Key_Left));
    EXPECT_FALSE(tour->handle_key(Qt::Key_A));
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(tour->running());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_TRUE(field->hasFocus());
    // With the tour over both calls return early, so no second finished signal is sent.
    tour->skip();
    tour->next();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(overlay->isVisible());

    tour->start(steps({"target"}));
    // Next on the last step ends the tour as completed, not skipped.
    tour->next();
    ASSERT_EQ(finished.count(), 2);
    EXPECT_FALSE(finished[1][0].toBool());
}

TEST_F(TourTest, AMissingAnchorIsPassedOverOnTheFourthRender) {
    tour->start(steps({"nowhere", "target"}));
    // The overlay rendered once as the tour started.
    EXPECT_EQ(tour->missed_frames(), 1);
    // No events are processed here, so the overlay's timer cannot add misses of its own and the
    // count goes exactly from 1 to 3.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(tour->render_target());
    EXPECT_EQ(tour->missed_frames(), 3);
    EXPECT_FALSE(tour->render_target());
    // The fourth miss restarts the count but only queues the move; the step changes once events
    // are processed.
    EXPECT_EQ(tour->missed_frames(), 0);
    EXPECT_EQ(tour->current(), 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(tour->current(), 1u);
    // Anchors belong to their window.
    QWidget other;
    // The name alone is not enough: the same anchor under another window is not found.
    EXPECT_FALSE(anchors::lookup("target", &other));
    EXPECT_TRUE(anchors::lookup("target", &window));
}

TEST(CoachPlacement, FourSidesAndTheClamps) {
    struct Case {
        QRectF target;
        QSizeF viewport;
        QPointF card;
    };
    // These use the default 300 x 190 card. For the left case the right side would end at 1306,
    // past 992, so the card goes to 900 - 16 - 300 = 584. Above gives 600 - 16 - 190 = 394. In the
    // last one no side fits and all four corners clamp to (8, 8).
    const Case cases[] = {
        {{400, 300, 100, 40}, {1000, 700}, {516, 300}},           // right
        {{900, 300, 90, 40}, {1000, 700}, {584, 300}},            // left
        {{0, 100, 1000, 40}, {1000, 700}, {350, 156}},            // below
        {{0, 600, 1000, 40}, {1000, 700}, {350, 394}},            // above
        {{100, 50, 20, 20}, {300, 200}, {8, 8}},                  // narrower than 316, shorter than 206
    };
    for (const Case& c : cases)
        EXPECT_EQ(place_card(c.target, c.viewport), c.card) << c.target.x() << "," << c.target.y();

    // A target as tall as the view: the card goes to a side with room, else the corner where it
    // covers least of it, never onto the middle of the target.
    const struct {
        QRectF target;
        QSizeF viewport, card;
        QPointF at;
    } tall[] = {
        {{24, 0, 660, 600}, {1024, 600}, {300, 260}, {700, 8}},
        {{300, 0, 700, 600}, {1024, 600}, {300, 260}, {8, 332}},  // no side has room: the freer corner
        {{0, 0, 1024, 560}, {1024, 600}, {300, 260}, {716, 332}},
    };
    // In the second case the hole starts at x 296. A card at x 8 ends at 308 and covers 12 px of
    // it, one on the right is covered over its full width; the two left corners tie and the bottom
    // one is listed first. In the third the bottom corners cover 232 px of height against 260 at
    // the top.
    for (const auto& c : tall) {
        const QPointF at = place_card(c.target, c.viewport, c.card);
        EXPECT_EQ(at, c.at) << c.target.x();
        EXPECT_TRUE(QRectF(QPointF(0, 0), c.viewport).contains(QRectF(at, c.card))) << c.target.x();
    }
    // The hole begins 10 px outside the view, so the top and left bands would be -10 and become 0.
    // The bottom one starts at 40 and is 100 + 10 - 50 = 60 high.
    const auto bands = scrim_bands(QRectF(-10, -10, 50, 50), {200, 100});
    EXPECT_EQ(bands[0].height(), 0);
    EXPECT_EQ(bands[2].width(), 0);
    EXPECT_EQ(bands[1], QRectF(0, 40, 200, 60));
    EXPECT_EQ(bands[3], QRectF(40, -10, 160, 50));
}

TEST_F(TourTest, ButtonsByStepScrimAndHole) {
    // Without the entrance offset the card stands exactly at its computed place. The flag belongs
    // to the whole process, so it is set back at the end.
    ui::kit::AppFlags::instance().set_reduced_motion(true);
    int clicks = 0;
    QObject::connect(target, &QPushButton::clicked, [&] { ++clicks; });
    tour->start(steps({"target", "target", "target"}));
    overlay->tick();
    ASSERT_TRUE(overlay->card());
    // 400 + 100 + 16 = 516, level with the target's top.
    EXPECT_EQ(overlay->card()->pos(), QPoint(516, 300));
    EXPECT_FALSE(overlay->card()->findChild<QWidget*>("tour-back"));
    ASSERT_TRUE(overlay->card()->findChild<QWidget*>("tour-next"));
    EXPECT_EQ(overlay->card()->findChild<QWidget*>("tour-next")->accessibleName(), "Next");
    tour->next();
    tour->next();
    overlay->tick();
    EXPECT_TRUE(overlay->card()->findChild<QWidget*>("tour-back"));
    EXPECT_EQ(overlay->card()->findChild<QWidget*>("tour-next")->accessibleName(), "Done");

    // The dimmed area takes a click, the hole lets it through to the target.
    QWidget* at_scrim = window.childAt(200, 200);
    EXPECT_EQ(at_scrim, overlay);
    QTest::mouseClick(window.childAt(450, 320), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window.childAt(450, 320), target);
    EXPECT_EQ(clicks, 1);
    // A click on the target does not move the tour on.
    EXPECT_EQ(tour->current(), 2u);

    const QImage shot = window.grab().toImage();
    const auto& pal = ui::palette::theme_variant_style(ui::kit::current_theme().dark);
    const QColor base = window.palette().color(QPalette::Window);
    const QColor scrim = ui::kit::qcolor(pal[ui::palette::Role::scrim]);
    const double a = scrim.alphaF();
    // The dim is blended over the window colour by its alpha; one unit of difference is allowed
    // for rounding.
    const QColor expected(int(std::lround(base.red() * (1 - a) + scrim.red() * a)),
                          int(std::lround(base.green() * (1 - a) + scrim.green() * a)),
                          int(std::lround(base.blue() * (1 - a) + scrim.blue() * a)));
    const QColor seen = shot.pixelColor(200, 650);
    EXPECT_NEAR(seen.red(), expected.red(), 1);
    EXPECT_NEAR(seen.green(), expected.green(), 1);
    // The hole is cut to the ring's rounded shape: its corners, outside the ring, are dimmed too.
    for (QPoint corner : {QPoint(397, 297), QPoint(502, 297), QPoint(397, 342), QPoint(502, 342)}) {
        const QColor at = shot.pixelColor(corner);
        EXPECT_NEAR(at.red(), expected.red(), 1) << corner.x() << "," << corner.y();
        EXPECT_NEAR(at.blue(), expected.blue(), 1) << corner.x() << "," << corner.y();
    }
    // Inside the hole the target shows undimmed.
    const QImage alone = target->grab().toImage();
    // The target starts at (400, 300), so window point (450, 320) is its own (50, 20).
    EXPECT_EQ(shot.pixelColor(450, 320), alone.pixelColor(50, 20));

    // A moved target is followed on the next render.
    target->move(100, 300);
    anchors::record_widget("target", target);
    overlay->tick();
    EXPECT_EQ(overlay->target(), QRectF(100, 300, 100, 40));
    EXPECT_EQ(overlay->card()->pos(), QPoint(216, 300));
    ui::kit::AppFlags::instance().set_reduced_motion(false);
}

// The card of a step whose target fills the window's height stands on screen, clear of the hole
// where there is room, is never cut by the overlay's mask, and Skip works.
TEST(CoachOverlayWindow, OnSmallScreensTheCardIsWholeOnScreenAndOutsideTheHole) {
    ui::kit::AppFlags::instance().set_reduced_motion(true);
    for (const QSize screen : {QSize(1024, 600), QSize(1280, 720)}) {
        // The first box leaves 340 px on its right, enough for the full card. The second leaves
        // 260 on the left and 40 on the right, so only the 220 px card fits, at x = 260 - 16 - 220
        // = 24.
        for (const QRect target_box : {QRect(0, 0, screen.width() - 340, screen.height()),
                                       QRect(260, 0, screen.width() - 300, screen.height())}) {
            QWidget window;
            window.resize(screen);
            auto* panel = new QWidget(&window);
            panel->setGeometry(target_box);
            // Declared after the window, so it is destroyed first and leaves the window's
            // children; in the other order the window would delete an object on the stack.
            Tour tour(&window);
            CoachOverlay* overlay = attach_tour(&tour, &window);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            anchors::record_widget("panel", panel);
            tour.start({{"panel", "A long title for the first step of the tour",
                         "A body text long enough to wrap over a few lines of the card, as the tour's "
                         "own texts do in German or French."}});
            overlay->tick();
            QWidget* card = overlay->card();
            ASSERT_TRUE(card && card->isVisible());
            const QRect box = card->geometry();
            const QString where = QString("%1x%2 target %3").arg(screen.width()).arg(screen.height()).arg(target_box.x());
            EXPECT_TRUE(window.rect().contains(box)) << where.toStdString();
            // Counts room for the full width only: 300 + 16 + 8 = 324.
            const bool room = target_box.x() >= 324 || screen.width() - (target_box.x() + target_box.width()) >= 324;
            if (room) {
                EXPECT_FALSE(box.intersects(overlay->hole().toAlignedRect())) << where.toStdString();
            }
            // Nothing of the card is masked away: its every corner takes the pointer.
            for (const QPoint p : {box.topLeft() + QPoint(2, 2), box.bottomRight() - QPoint(2, 2)})
                EXPECT_TRUE(overlay->mask().contains(p)) << where.toStdString();
            auto* skip = card->findChild<QWidget*>("tour-skip");
            ASSERT_TRUE(skip && skip->isVisible());
            // Goes through the button's own callback to Tour::skip(), which also shows that the
            // mask and the hole leave the button reachable.
            QTest::mouseClick(skip, Qt::LeftButton);
            EXPECT_FALSE(tour.running()) << where.toStdString();
        }
    }
    ui::kit::AppFlags::instance().set_reduced_motion(false);
}
