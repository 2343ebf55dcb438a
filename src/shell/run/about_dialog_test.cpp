/*
 * Opens the real dialog over a shown window in several languages and compares its labels, found by
 * object name, with the expected text.
 */
#include "shell/run/about_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "l10n/language.h"
#include "shell/app/app_info.h"

namespace shell::run {
namespace {

TEST(AboutDialog, ShowsTheNameAndTheVersionInTheInterfaceLanguage) {
    // Comes first because the version below and the dialog's labels are read from the installed
    // record.
    set_app(zorvik_app_info());
    QWidget window;
    window.resize(800, 600);
    window.show();
    const std::string v(app().version);
    // Hungarian puts the number before the word, which a fixed prefix could not produce.
    for (auto [language, expected] : {std::pair{l10n::Language::English, "Version " + v},
                                      std::pair{l10n::Language::Espanol, "Versión " + v},
                                      std::pair{l10n::Language::Magyar, v + " verzió"}}) {
        l10n::set_language(language);
        QDialog* dialog = open_about_dialog(&window);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->findChild<QLabel*>("about-name")->text().toStdString(), app().product_name);
        EXPECT_EQ(dialog->findChild<QLabel*>("about-version")->text().toStdString(), expected);
        if (language == l10n::Language::English) {
            std::filesystem::create_directories(ZVP_TEST_OUTPUT);
            dialog->grab().save(QString::fromStdString(std::string(ZVP_TEST_OUTPUT) + "/about.png"));
        }
        // Deleted directly, so no dialog from one language is left when the next opens.
        delete dialog;
    }
    l10n::set_language(l10n::Language::English);
}

}  // namespace
}  // namespace shell::run
