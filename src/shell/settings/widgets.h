#pragma once

#include <string_view>

class QLabel;
class QWidget;

namespace shell::settings {

// A wrapped line of text in the theme's colour at the given size and weight.
QLabel* text_label(std::string_view text, int pixels, int weight, std::string_view colour, QWidget* parent = nullptr);
// A paragraph of a section: 12 px text on 17 px lines, padded like a row.
QWidget* paragraph(std::string_view text, std::string_view colour = "muted.foreground");

}  // namespace shell::settings
