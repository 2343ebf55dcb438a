#include "tavel_app/editor/window/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

#include "l10n/catalogue.h"
#include "ui/components/toast/toast.h"

namespace tavel_app::editor::window {
namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::filesystem::path path_of(const QString& file) {
    const QByteArray bytes = file.toUtf8();
    return std::filesystem::path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QFileDialog* file_dialog(QWidget* parent, const std::string& title) {
    auto* dialog = new QFileDialog(parent, q(title));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

}  // namespace

void QtDialogs::ask_open_paths(std::string title, std::function<void(std::vector<std::filesystem::path>)> done) {
    QFileDialog* dialog = file_dialog(window_, title);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    auto answer = std::make_shared<std::function<void(std::vector<std::filesystem::path>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        std::vector<std::filesystem::path> paths;
        if (result == QDialog::Accepted)
            for (const QString& file : dialog->selectedFiles()) paths.push_back(path_of(file));
        if (*answer) std::exchange(*answer, nullptr)(std::move(paths));
    });
    dialog->open();
}

void QtDialogs::ask_save_path(std::filesystem::path folder, std::string suggested,
                              std::function<void(std::optional<std::filesystem::path>)> done) {
    QFileDialog* dialog = file_dialog(window_, std::string(l10n::text(l10n::EditorText::SaveAsEllipsis)));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(q(folder.string()));
    dialog->selectFile(q(suggested));
    auto answer = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        std::optional<std::filesystem::path> path;
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = path_of(dialog->selectedFiles().front());
        if (*answer) std::exchange(*answer, nullptr)(std::move(path));
    });
    dialog->open();
}

void QtDialogs::ask_save_changes(std::string message, std::function<void(core::SaveAnswer)> done) {
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setText(q(message));
    QPushButton* save = box->addButton(q(l10n::text(l10n::EditorText::Save)), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(q(l10n::text(l10n::EditorText::DontSave)), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(q(l10n::text(l10n::ComponentsText::Cancel)), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    auto answer = std::make_shared<std::function<void(core::SaveAnswer)>>(std::move(done));
    QObject::connect(box, &QMessageBox::finished, box, [box, save, discard, answer](int) {
        const QAbstractButton* clicked = box->clickedButton();
        const core::SaveAnswer a = clicked == save      ? core::SaveAnswer::Save
                                   : clicked == discard ? core::SaveAnswer::DontSave
                                                        : core::SaveAnswer::Cancel;
        if (*answer) std::exchange(*answer, nullptr)(a);
    });
    box->open();
}

void QtDialogs::ask_replace(std::string message, std::function<void(bool)> done) {
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setText(q(message));
    QPushButton* replace = box->addButton(q(l10n::text(l10n::EditorText::Replace)), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(q(l10n::text(l10n::ComponentsText::Cancel)), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    QObject::connect(box, &QMessageBox::finished, box, [box, replace, answer](int) {
        if (*answer) std::exchange(*answer, nullptr)(box->clickedButton() == replace);
    });
    box->open();
}

void QtDialogs::ask_kept_work(std::string title, std::string detail,
                              std::function<void(core::KeptWorkAnswer)> done) {
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(q(title));
    box->setInformativeText(q(detail));
    QPushButton* open = box->addButton(q(l10n::text(l10n::EditorText::OpenKept)), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(q(l10n::text(l10n::EditorText::ThrowAway)), QMessageBox::DestructiveRole);
    QPushButton* later = box->addButton(q(l10n::text(l10n::EditorText::DecideLater)), QMessageBox::RejectRole);
    box->setDefaultButton(open);
    box->setEscapeButton(later);
    auto answer = std::make_shared<std::function<void(core::KeptWorkAnswer)>>(std::move(done));
    QObject::connect(box, &QMessageBox::finished, box, [box, open, discard, answer](int) {
        const QAbstractButton* clicked = box->clickedButton();
        const core::KeptWorkAnswer a = clicked == open      ? core::KeptWorkAnswer::Open
                                       : clicked == discard ? core::KeptWorkAnswer::ThrowAway
                                                            : core::KeptWorkAnswer::DecideLater;
        if (*answer) std::exchange(*answer, nullptr)(a);
    });
    box->open();
}

void QtDialogs::toast(std::string message, bool sticky) {
    ui::components::toast::show_toast({std::move(message), std::nullopt, sticky});
}

}  // namespace tavel_app::editor::window
