#pragma once

#include <QFont>

#include <string_view>

class QWidget;

namespace ui::kit {

// One of the shared text styles: size and line height in px, weight as in CSS (400, 500, 600).
struct TypeScale {
    int size = 13;
    int line_height = 18;
    int weight = 400;
    bool mono = false;

    static constexpr TypeScale small() { return {12, 16, 400}; }
    static constexpr TypeScale body() { return {13, 18, 400}; }
    static constexpr TypeScale body_medium() { return {13, 18, 500}; }
    static constexpr TypeScale body_strong() { return {13, 18, 600}; }
    static constexpr TypeScale title() { return {15, 20, 600}; }
    static constexpr TypeScale mono_body() { return {12, 16, 400, true}; }

    TypeScale with_weight(int w) const { return {size, line_height, w, mono}; }
    QFont font() const;
    // Sets the widget's font; the line height is the caller's to lay out.
    void apply(QWidget* widget) const;
};

// The interface font at a size in px and a CSS weight ("Cascadia Mono" when mono).
QFont interface_font(float size, int weight, bool mono = false);

// The width a text takes on one line in the interface font, rounded up, plus 1 px, plus twice the
// side padding. The tooltip, the panel tabs and the menus size themselves with it.
float label_width(std::string_view text, float size, int weight, float padding);

// The widths the timeline fits its ruler and clip labels with: the text on one line at 12 px in
// the widget's font, or in "Cascadia Mono" with the widget's other font settings. Not rounded.
float ui_text_width(std::string_view text, const QWidget* widget);
float mono_text_width(std::string_view text, const QWidget* widget);

QString qt(std::string_view text);

}  // namespace ui::kit
