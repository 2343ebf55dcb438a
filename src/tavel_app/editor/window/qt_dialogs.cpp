/*
 * Asks the user for files, folders and decisions through Qt file dialogs and the kit's prompts,
 * and shows or withdraws toasts. A file request builds its dialog with file_dialog, sets mode and
 * filters, opens it and returns; the answer comes later through the dialog's finished signal, on
 * cancel too. Questions go through ask, which reports the position of the chosen answer, and the
 * caller turns that into a bool or an enum value. Callbacks can therefore run after the asking
 * method has returned, so what they capture must live that long.
 */
#include "tavel_app/editor/window/qt_dialogs.h"

#include <QFileDialog>

#include <memory>

#include "l10n/catalogue.h"
#include "tavel_app/media/import/file_types.h"
#include "ui/components/prompt/prompt.h"
#include "ui/components/toast/toast.h"

namespace tavel_app::editor::window {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The way back from Qt goes through UTF-8 bytes, the encoding q reads, so names outside ASCII keep
// their characters.
std::filesystem::path path_of(const QString& file) {
    const QByteArray bytes = file.toUtf8();
    return std::filesystem::path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The dialog's title bar names what it does; the ellipsis of the menu entry that opened it ("Import
// Media…") promised a dialog and stays in the menu.
QFileDialog* file_dialog(QWidget* parent, const std::string& title) {
    QString shown = q(title).trimmed();
    // Trimming again after the cut removes a space before the ellipsis: "Save As ..." becomes
    // "Save As". A title without an ellipsis passes unchanged.
    for (const QString& ellipsis : {QStringLiteral("…"), QStringLiteral("...")})
        if (shown.endsWith(ellipsis)) shown = shown.chopped(ellipsis.size()).trimmed();
    auto* dialog = new QFileDialog(parent, shown);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog frees itself once closed, so callers never delete it and must read the selected
    // files inside the finished handler.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

// Opens the dialog; `done` gets the first file chosen, none when it is cancelled, and runs once.
void open_for_one_path(QFileDialog* dialog, std::function<void(std::optional<std::filesystem::path>)> done) {
    // The handler lambda is const, so the callback sits behind a shared pointer where the handler
    // can still empty it.
    auto answer = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        std::optional<std::filesystem::path> path;
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = path_of(dialog->selectedFiles().front());
        // The callback is taken out of its holder before it runs, so a second finished signal
        // finds nothing to call.
        if (*answer) std::exchange(*answer, nullptr)(std::move(path));
    });
    dialog->open();
}

namespace prompt = ui::components::prompt;

// A window-modal question in the kit's prompt look; `done` gets the position of the answer chosen,
// the escape answer's when the prompt is closed any other way.
void ask(QWidget* parent, std::string id, std::string text, std::string detail, std::vector<std::string_view> answers,
         size_t default_answer, size_t escape_answer, std::function<void(size_t)> done,
         prompt::PromptLevel level = prompt::PromptLevel::Warning) {
    // Must be read before detail is moved into the prompt below. Without a detail the prompt is
    // Plain whatever level was passed, as in ask_replace.
    const bool marked = !detail.empty();
    prompt::open_prompt(parent,
                        {.id = std::move(id),
                         .message = std::move(text),
                         .detail = std::move(detail),
                         .answers = std::vector<std::string>(answers.begin(), answers.end()),
                         .default_answer = default_answer,
                         .cancel_answer = escape_answer,
                         .level = marked ? level : prompt::PromptLevel::Plain},
                        std::move(done));
}

}  // namespace

// A save extension other than the project's own decides the list and kind is ignored: "mp4" gives
// "MP4 (*.mp4)" and then all files. With "ztav" or no extension the kind decides.
QStringList file_filters(core::FileKind kind, std::string_view save_extension) {
    QStringList filters;
    const QString all = q(l10n::text(l10n::EditorText::FilterAllFiles)) + " (*)";
    if (!save_extension.empty() && save_extension != "ztav") {
        const QString extension = q(save_extension);
        return {extension.toUpper() + " (*." + extension + ")", all};
    }
    switch (kind) {
        case core::FileKind::Projects:
            filters.push_back(q(l10n::text(l10n::EditorText::FilterProjects)) + " (*.ztav)");
            break;
        case core::FileKind::Media: {
            QStringList patterns;
            for (std::string_view extension : media::import::media_extensions()) patterns.push_back("*." + q(extension));
            filters.push_back(q(l10n::text(l10n::EditorText::FilterMedia)) + " (" + patterns.join(' ') + ")");
            break;
        }
        // Adds nothing of its own, so the list holds just the all-files filter pushed below.
        case core::FileKind::Any: break;
    }
    filters.push_back(all);
    return filters;
}

void QtDialogs::ask_open_paths(std::string title, std::function<void(std::vector<std::filesystem::path>)> done) {
    ask_open_files(std::move(title), core::FileKind::Any, {}, std::move(done));
}

// Cancelling still calls done, with an empty list, so a caller can't wait forever for an answer.
void QtDialogs::ask_open_files(std::string title, core::FileKind kind, std::filesystem::path folder,
                               std::function<void(std::vector<std::filesystem::path>)> done) {
    QFileDialog* dialog = file_dialog(window_, title);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilters(file_filters(kind));
    // With no folder given the dialog keeps its own starting directory.
    if (!folder.empty()) dialog->setDirectory(q(folder.string()));
    auto answer = std::make_shared<std::function<void(std::vector<std::filesystem::path>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        std::vector<std::filesystem::path> paths;
        if (result == QDialog::Accepted)
            for (const QString& file : dialog->selectedFiles()) paths.push_back(path_of(file));
        if (*answer) std::exchange(*answer, nullptr)(std::move(paths));
    });
    dialog->open();
}

// Directory mode makes the selection a folder; ShowDirsOnly keeps files out of the listing.
void QtDialogs::ask_folder(std::string title, std::function<void(std::optional<std::filesystem::path>)> done) {
    QFileDialog* dialog = file_dialog(window_, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    open_for_one_path(dialog, std::move(done));
}

// The suggested name picks the filters: "Demo.mp4" has the extension ".mp4", and dropping the dot
// gives "mp4", so MP4 is offered first. A name without an extension gets the project filter.
void QtDialogs::ask_save_path(std::filesystem::path folder, std::string suggested,
                              std::function<void(std::optional<std::filesystem::path>)> done) {
    QFileDialog* dialog = file_dialog(window_, std::string(l10n::text(l10n::EditorText::SaveAsEllipsis)));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const std::string extension = std::filesystem::path(suggested).extension().string();
    // The view passed here points into a temporary string, which lives until the end of this
    // statement; file_filters copies what it needs into QStrings.
    dialog->setNameFilters(file_filters(core::FileKind::Projects, extension.empty() ? "" : extension.substr(1)));
    dialog->setDirectory(q(folder.string()));
    dialog->selectFile(q(suggested));
    open_for_one_path(dialog, std::move(done));
}

// The position is cast straight to core::SaveAnswer, so the three answers must stay in the order
// of that enum's values. Save is the default, and closing the prompt counts as position 2, Cancel.
void QtDialogs::ask_save_changes(std::string message, std::function<void(core::SaveAnswer)> done) {
    ask(window_, "save-changes-prompt", message, {},
        {l10n::text(l10n::EditorText::Save), l10n::text(l10n::EditorText::DontSave), l10n::text(l10n::ComponentsText::Cancel)},
        0, 2, [done = std::move(done)](size_t i) { done(static_cast<core::SaveAnswer>(i)); });
}

// Cancel is both the default and the escape answer, so a file is replaced only when Replace itself
// is chosen.
void QtDialogs::ask_replace(std::string message, std::function<void(bool)> done) {
    ask(window_, "replace-prompt", message, {},
        {l10n::text(l10n::EditorText::Replace), l10n::text(l10n::ComponentsText::Cancel)}, 1, 1,
        [done = std::move(done)](size_t i) { done(i == 0); });
}

// As with ask_save_changes, the order of the answers must match the enum, here
// core::KeptWorkAnswer. Escaping means position 2, deciding later, so closing the prompt doesn't
// throw the work away.
void QtDialogs::ask_kept_work(std::string title, std::string detail,
                              std::function<void(core::KeptWorkAnswer)> done) {
    ask(window_, "kept-work-prompt", title, detail,
        {l10n::text(l10n::EditorText::OpenKept), l10n::text(l10n::EditorText::ThrowAway),
         l10n::text(l10n::EditorText::DecideLater)},
        0, 2, [done = std::move(done)](size_t i) { done(static_cast<core::KeptWorkAnswer>(i)); });
}

// Position 0 alone means yes; escaping gives 1 and so false. The Information level takes effect
// only when detail isn't empty.
void QtDialogs::ask_download(std::string message, std::string detail, std::function<void(bool)> done) {
    ask(window_, "download-prompt", message, detail,
        {l10n::text(l10n::ModelsText::OfferDownload), l10n::text(l10n::ModelsText::OfferCancel)}, 0, 1,
        [done = std::move(done)](size_t i) { done(i == 0); }, prompt::PromptLevel::Information);
}

void QtDialogs::toast(std::string message, bool sticky) {
    ui::components::toast::show_toast({std::move(message), std::nullopt, sticky});
}

// The toast kit passes its handler a widget, which the plain action has no use for. An empty
// action is allowed: the button then runs nothing.
void QtDialogs::offer_toast(std::string message, std::string button, std::function<void()> action) {
    auto handler = std::make_shared<const std::function<void(QWidget*)>>(
        [action = std::move(action)](QWidget*) {
            if (action) action();
        });
    ui::components::toast::show_toast({std::move(message), ui::components::toast::ToastAction{std::move(button), handler}, false});
}

// The text is the toast's identity here: if another message has taken its place, that one stays
// up.
void QtDialogs::withdraw_toast(const std::string& message) {
    const auto& current = ui::components::toast::ToastState::instance().current();
    if (current && current->message == message) ui::components::toast::clear_toast();
}

}  // namespace tavel_app::editor::window
