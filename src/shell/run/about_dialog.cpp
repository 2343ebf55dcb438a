/*
 * Builds the About box in two steps: about_dialog_content makes a fixed-width column of logo, name
 * and version, and open_about_dialog puts it into a dialog and shows it. Text, version and colour
 * are read while building, so a dialog already open keeps the language and theme it was made with.
 */
#include "shell/run/about_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "shell/app/app_info.h"
#include "ui/kit/theme.h"
#include "ui/logo/logo.h"

namespace shell::run {

// Returned without a parent; the layout it is added to takes it over, otherwise the caller must
// delete it.
QWidget* about_dialog_content() {
    auto* body = new QWidget;
    body->setObjectName("about");
    body->setFixedWidth(320);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(new ui::logo::BrandLogo(64, body), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* name = new QLabel(QString::fromUtf8(app().product_name.data(), static_cast<qsizetype>(app().product_name.size())), body);
    name->setObjectName("about-name");
    QFont font = name->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    column->addWidget(name, 0, Qt::AlignHCenter);
    const std::string version =
        l10n::fill_placeholders(l10n::text(l10n::ShellText::VersionNumber), {{"version", app().version}});
    auto* line = new QLabel(QString::fromStdString(version), body);
    line->setObjectName("about-version");
    // The name label keeps its own copy of the font, so changing this one from 17 to 12 pixels
    // leaves it alone.
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    line->setFont(font);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, ui::kit::current_theme().color("muted.foreground"));
    line->setPalette(palette);
    column->addWidget(line, 0, Qt::AlignHCenter);
    return body;
}

QDialog* open_about_dialog(QWidget* window) {
    auto* dialog = new QDialog(window);
    dialog->setObjectName("about-dialog");
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QString::fromUtf8(app().product_name.data(), static_cast<qsizetype>(app().product_name.size())));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(about_dialog_content());
    dialog->setAutoFillBackground(true);
    // Returns at once instead of waiting for the dialog to close.
    dialog->open();
    return dialog;
}

}  // namespace shell::run
