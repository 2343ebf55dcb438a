#include "tavel_app/editor/window/dialog_watch.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tavel_app::editor::window {
namespace {

// The window's own dialogs count while they are shown, also one shown before the watch began and
// one inside a child widget; another window's dialogs and hidden or freed ones do not.
TEST(DialogWatch, CountsTheShownDialogsOfItsWindowOnly) {
    QWidget window;
    auto* content = new QWidget(&window);
    auto* early = new QDialog(&window);
    early->show();
    auto* watch = new DialogWatch(content);
    EXPECT_TRUE(watch->any_open());
    early->hide();
    EXPECT_FALSE(watch->any_open());

    QWidget other;
    auto* theirs = new QDialog(&other);
    theirs->show();
    EXPECT_FALSE(watch->any_open());

    auto* inner = new QDialog(content);
    inner->show();
    EXPECT_TRUE(watch->any_open());
    delete inner;
    EXPECT_FALSE(watch->any_open());
}

}  // namespace
}  // namespace tavel_app::editor::window
