#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/menus/menus.h"
#include "shell/prefs/settings.h"
#include "shell/recovery/recovery.h"

class QLabel;

namespace shell::run {

// What the main window's content does with the paths and the unsaved work it is handed; the
// editor implements it. The bare host only reports them.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    virtual void open_paths(const std::vector<std::string>& paths) = 0;
    virtual void offer_recovered(const std::vector<recovery::RecoveryJournal>& journals) = 0;
    // The demo project, as "--demo" at start asks.
    virtual void open_demo() {}
    // Whether the window may close now; otherwise the host closes it once it has settled.
    virtual bool may_close() { return true; }
    // The content area it shows; none keeps the bare one.
    virtual QWidget* content() { return nullptr; }
};

// The main window until the editor lands: the menu bar, and a content area "tavel" (key
// context TavelEditor) naming the program and listing what it was asked to open.
class MainWindow : public QMainWindow {
public:
    MainWindow(std::optional<prefs::WindowState> placement, std::function<void()> on_close);

    MainWindowHost& host() { return *host_; }
    // The editor's content in place of the bare one: its own title bar carries the menus, so the
    // window loses the system frame and its menu bar.
    void set_host(std::unique_ptr<MainWindowHost> host);
    void set_menus(const std::vector<menus::Menu>& bar);
    prefs::WindowState placement() const;
    void add_opened_line(const std::string& line);
    // Called when the application's palette changes (the desktop's appearance, or the program's own theme).
    void on_palette_change(std::function<void()> call) { on_palette_change_ = std::move(call); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<MainWindowHost> host_;
    QLabel* lines_ = nullptr;
    std::function<void()> on_close_;
    std::function<void()> on_palette_change_;
    // What the window opened with, so that a placement cut to a small screen is not saved over.
    std::optional<prefs::WindowState> saved_;
    QRect opened_;
    bool opened_maximized_ = false;
};

}  // namespace shell::run
