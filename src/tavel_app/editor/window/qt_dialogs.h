#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "tavel_app/editor/core/dialogs.h"

namespace tavel_app::editor::window {

// The name filters a file dialog offers for a kind of file, the kind's own first, then all files:
// "Projects (*.ztav)", "Media files (*.mov *.mp4 …)", "All files (*)". A save named with another
// extension offers that extension first.
QStringList file_filters(core::FileKind kind, std::string_view save_extension = {});

// The dialogs as the program's own windows (not the platform's), each opened without a nested
// event loop; the answer comes when the user closes it.
class QtDialogs final : public core::Dialogs {
  public:
    explicit QtDialogs(QWidget* window) : window_(window) {}
    void ask_open_paths(std::string title, std::function<void(std::vector<std::filesystem::path>)> done) override;
    void ask_open_files(std::string title, core::FileKind kind, std::filesystem::path folder,
                        std::function<void(std::vector<std::filesystem::path>)> done) override;
    void ask_folder(std::string title, std::function<void(std::optional<std::filesystem::path>)> done) override;
    void ask_save_path(std::filesystem::path folder, std::string suggested,
                       std::function<void(std::optional<std::filesystem::path>)> done) override;
    void ask_save_changes(std::string message, std::function<void(core::SaveAnswer)> done) override;
    void ask_replace(std::string message, std::function<void(bool)> done) override;
    void ask_kept_work(std::string title, std::string detail, std::function<void(core::KeptWorkAnswer)> done) override;
    void ask_download(std::string message, std::string detail, std::function<void(bool)> done) override;
    void toast(std::string message, bool sticky = false) override;
    void offer_toast(std::string message, std::string button, std::function<void()> action) override;
    void withdraw_toast(const std::string& message) override;

  private:
    QPointer<QWidget> window_;
};

}  // namespace tavel_app::editor::window
