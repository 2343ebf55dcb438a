/*
 * Switches the toolkit to German and back to English, and checks after each switch that the
 * widgets heard of it and that key names and button texts follow. The counts are read without
 * running the event loop after the switch, so they show events sent directly, not ones still
 * queued.
 */
#include "shell/run/toolkit_language.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeySequence>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ui/kit/keymap.h"

namespace shell::run {
namespace {

// Counts the language changes that reach it and passes each event on to the base class.
class Heard : public QWidget {
  public:
    int changes = 0;

  protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) ++changes;
        QWidget::changeEvent(e);
    }
};

// German: the toolkit's buttons and key names follow, and every window hears of the change at once.
TEST(ToolkitLanguage, TheToolkitSpeaksTheProgramsLanguage) {
    Heard window;
    auto* inside = new Heard;
    // As a child it is no longer a top-level widget: the event reaches it through its parent,
    // which also deletes it.
    inside->setParent(&window);
    window.show();
    ASSERT_TRUE(use_toolkit_language(l10n::Language::Deutsch))
        << "the toolkit's German is missing: qt6-translations-l10n is not installed (scripts/install-deps)";
    EXPECT_GE(window.changes, 1);
    EXPECT_GE(inside->changes, 1);
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText), "Strg+K");
    EXPECT_EQ(ui::kit::format_keystroke("secondary-shift-delete"), "Strg+Umschalt+Entf");
    EXPECT_EQ(ui::kit::format_keystroke("alt-right"), "Alt+→");
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");

    const int before = window.changes;
    // English has nothing to load, so the call returns true once the German translator is removed.
    EXPECT_TRUE(use_toolkit_language(l10n::Language::English));
    EXPECT_GT(window.changes, before);
    EXPECT_EQ(ui::kit::format_keystroke("secondary-shift-delete"), "Ctrl+Shift+Del");
    EXPECT_EQ(ui::kit::format_keystroke("escape"), "Esc");
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

}  // namespace
}  // namespace shell::run
