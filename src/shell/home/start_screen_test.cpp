#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "shell/home/start_screen.h"

namespace shell::home {
namespace {

TEST(StartScreenView, Builds) {
    StartScreen screen({});
    screen.resize(1200, 800);
    screen.show();
}

}  // namespace
}  // namespace shell::home
