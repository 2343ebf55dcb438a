#pragma once

class QDialog;
class QWidget;

namespace shell::run {

// The About dialog's body: the brand logo, the product name and its version.
QWidget* about_dialog_content();
// Opens the About dialog over the window (it stays until dismissed) and returns it.
QDialog* open_about_dialog(QWidget* window);

}  // namespace shell::run
