/*
 * Builds word-wrapped labels in a theme colour, either bare or inside a padded box whose text can
 * be selected with the mouse; the boxed form is made from the bare one.
 */
#include "shell/settings/widgets.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/theme.h"

namespace shell::settings {

QLabel* text_label(std::string_view text, int pixels, int weight, std::string_view colour, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    // The colour is looked up once, here, so a label already made keeps it when the theme changes
    // later.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ui::kit::current_theme().color(colour));
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

QWidget* paragraph(std::string_view text, std::string_view colour) {
    // Made without a parent, so the caller must give it one or delete it; the label goes with it.
    auto* box = new QWidget;
    box->setObjectName("settings-paragraph");
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    QLabel* label = text_label(text, 12, QFont::Normal, colour, box);
    label->setObjectName("settings-paragraph-text");
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return box;
}

}  // namespace shell::settings
