#include "shell/run/toolkit_language.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include "logging/log.h"

namespace shell::run {

bool use_toolkit_language(l10n::Language language) {
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    bool loaded = true;
    if (language != l10n::Language::English) {
        const std::string_view code = l10n::language_code(language);
        auto* translator = new QTranslator(qApp);
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // "qt_de.qm" gathers the toolkit's modules for the language.
        if (translator->load(QLocale(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()))), "qt", "_",
                             folder)) {
            QCoreApplication::installTranslator(translator);
            installed = translator;
        } else {
            delete translator;
            loaded = false;
            logging::log(logging::Level::Info, "shell::run", "no toolkit translation for {} in {}", code,
                         folder.toStdString());
        }
    }
    // Told now, whether a translator changed or not: the toolkit's own word comes later, after
    // this round of events, and a window that builds its texts again does nothing the second time.
    QEvent change(QEvent::LanguageChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        QCoreApplication::sendEvent(window, &change);
    return loaded;
}

}  // namespace shell::run
