// The component gallery: every kit component in its states. With --shot it saves one picture of
// the window and quits (make gallery takes light, dark and German ones).
// With --chrome it shows the window chrome, overlays and cards instead; with --prompt a question
// over it, and the picture is then of the whole screen, the prompt's own window included.
//   ui_gallery [--dark] [--lang de] [--chrome] [--prompt] [--shot file.png]
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string_view>

#include "l10n/catalogue.h"
#include "l10n/editor_text.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"
#include "ui/components/prompt/prompt.h"
#include "ui/gallery/showcase.h"
#include "ui/kit/theme.h"

using l10n::EditorText;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString shot;
    bool chrome = false;
    bool prompt = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--dark") {
            ui::kit::show_dark_theme(true);
        } else if (arg == "--lang" && i + 1 < argc) {
            const std::string_view code = argv[++i];
            bool known = false;
            for (std::uint8_t l = 0; l < l10n::kLanguageCount; ++l)
                if (l10n::language_code(static_cast<l10n::Language>(l)) == code) {
                    l10n::set_language(static_cast<l10n::Language>(l));
                    known = true;
                }
            if (!known) {
                std::fprintf(stderr, "unknown language \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--chrome") {
            chrome = true;
        } else if (arg == "--prompt") {
            prompt = true;
        } else if (arg == "--shot" && i + 1 < argc) {
            shot = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: ui_gallery [--dark] [--lang CODE] [--chrome] [--prompt] [--shot FILE.png]\n");
            return 2;
        }
    }
    auto window = chrome ? ui::gallery::make_chrome_showcase() : ui::gallery::make_showcase();
    window->setWindowTitle("Component gallery");
    window->resize(1120, 760);
    window->show();
    if (prompt)
        QTimer::singleShot(50, [&] {
            ui::components::prompt::open_prompt(
                window.get(),
                {.id = "gallery-prompt",
                 .message = std::string(l10n::text(EditorText::UnsavedWorkFound)),
                 .detail = l10n::fill_placeholders(l10n::text(EditorText::ClosedBeforeSaved),
                                                   {{"app", "Zorvik Video Pro"}, {"name", "Trip.ztav"}}),
                 .answers = {std::string(l10n::text(EditorText::OpenKept)), std::string(l10n::text(EditorText::ThrowAway)),
                             std::string(l10n::text(EditorText::DecideLater))},
                 .default_answer = 0,
                 .cancel_answer = 2,
                 .level = ui::components::prompt::PromptLevel::Warning},
                [](std::size_t) {});
        });
    if (shot.isEmpty())
        return app.exec();
    int status = 0;
    // Two rounds of events: the panel tabs fold once they have measured themselves.
    // One button shows the ring of keyboard focus.
    window->activateWindow();
    QTimer::singleShot(100, [&] {
        if (prompt)
            return;
        if (auto* focused = window->findChild<QWidget*>("button-Cancel"))
            focused->setFocus(Qt::TabFocusReason);
    });
    // The chrome window waits for its tour and toast to finish coming in.
    QTimer::singleShot(chrome ? 1500 : 400, [&] {
        const QPixmap picture = prompt ? window->screen()->grabWindow(0) : window->grab();
        if (!picture.save(shot)) {
            std::fprintf(stderr, "could not write %s\n", shot.toLocal8Bit().constData());
            status = 1;
        }
        app.quit();
    });
    app.exec();
    return status;
}
