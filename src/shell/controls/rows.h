#pragma once

#include <optional>
#include <string_view>
#include <vector>

class QWidget;

// The pieces every settings page is built from: a row of a title, an optional description and one
// control, its compact form, and the bordered card that groups rows.
namespace shell::controls {

// The text column takes what is left but never less than 180 px; when the row is too narrow for
// that, the gap and the control, the control moves onto a line of its own under the text.
QWidget* settings_row(std::string_view title, std::optional<std::string_view> description, QWidget* control);
// The text column may narrow to nothing; the control always stays on the row's one line.
QWidget* settings_row_compact(std::string_view title, std::optional<std::string_view> description,
                              QWidget* control = nullptr);
// One card of rows, a line between each two; the rows are taken over in order.
QWidget* settings_section(std::vector<QWidget*> rows);

inline constexpr int kRowTextMinimum = 180;
inline constexpr int kRowGap = 20;

}  // namespace shell::controls
