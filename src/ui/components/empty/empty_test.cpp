/*
 * Shows the placeholder in real windows and measures it: the height an action adds, the button's
 * name and click, and the wrapping and centring of a long body. Events are processed after show so
 * that sizes are settled before they are read.
 */
#include "ui/components/empty/empty_state.h"

#include <QLabel>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui::components::empty;

TEST(EmptyState, ActionIsOptionalAndNamedByTheId) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* plain = new EmptyState;
    plain->set({"media-empty", "No media yet", "Import files to start.", std::nullopt, ui::kit::Icon::Film});
    int clicks = 0;
    auto* with_action = new EmptyState;
    with_action->set({"guides-empty", "No guides", "Nothing here.", EmptyAction{"Browse", [&] { ++clicks; }},
                      ui::kit::Icon::Help});
    layout->addWidget(plain);
    layout->addWidget(with_action);
    window.resize(600, 600);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(plain->action_button(), nullptr);
    // Nothing below the body: the action alone adds its gap, its 6 px margin and the button.
    EXPECT_EQ(with_action->sizeHint().height() - plain->sizeHint().height(), 8 + 6 + 28);
    ASSERT_NE(with_action->action_button(), nullptr);
    EXPECT_EQ(with_action->action_button()->objectName(), "guides-empty-action");
    QTest::mouseClick(with_action->action_button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(EmptyState, ALongBodyWrapsWithin320Px) {
    EmptyState state;
    std::string body;
    // Makes 200 characters, far more than one 320 px line holds.
    for (int i = 0; i < 40; ++i)
        body += "word ";
    state.set({"e", "Title", body, std::nullopt, ui::kit::Icon::Film});
    state.resize(700, 400);
    state.show();
    QCoreApplication::processEvents();
    EXPECT_LE(state.body_label()->width(), 320);
    // Every wrapped line gets its height.
    EXPECT_GE(state.body_label()->height(), state.body_label()->heightForWidth(state.body_label()->width()));
    // More than 54 px, three lines of 18, shows that the text did wrap.
    EXPECT_GT(state.body_label()->height(), 3 * 18);
    // QRect centres are whole numbers: the 700 px state spans 0 to 699 and has its centre at 349.
    EXPECT_EQ(state.body_label()->geometry().center().x(), state.rect().center().x());
}
