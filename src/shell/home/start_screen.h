#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/home/file_status.h"
#include "shell/home/home_content.h"
#include "shell/home/picture.h"
#include "shell/prefs/preferences.h"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QLabel;

namespace ui::components::tour {
class Tour;
}
namespace ui::components::kbd {
class KbdChip;
}

namespace shell::home {

enum class StartPage : std::uint8_t { Home = 0, Templates = 1, Samples = 2, Learn = 3 };

enum class ThumbState : std::uint8_t { Loading = 0, Ready = 1, None = 2 };
struct ThumbnailEntry {
    std::optional<std::uint64_t> requested_for;
    ThumbState state = ThumbState::Loading;
    SharedPicture picture;
};

// What the start screen needs of the program around it.
struct StartServices {
    std::shared_ptr<HomeContent> content;
    std::string app_name;
    std::string version;
    std::function<prefs::Preferences()> preferences;
    std::function<void(prefs::Preferences)> set_preferences;
    // Existing files, several at once, with the prompt's title; an empty list when cancelled.
    std::function<void(std::string, std::function<void(std::vector<std::string>)>)> ask_open_paths;
    std::function<void(std::string)> toast;
    // Work off the UI thread; the screen brings results back itself.
    std::function<void(std::function<void()>)> run_in_background;
    std::function<std::chrono::steady_clock::time_point()> clock;
    // Where copies of the samples go; none: they cannot be made.
    std::function<std::optional<std::filesystem::path>()> samples_folder;
    // The system's file manager showing the file.
    std::function<void(const std::string&)> show_in_folder;
    // The learn panel, owned by the editor and lent to the Learn page while it is shown.
    std::function<QWidget*()> learn_panel;
};

// The home view of the main window when no document is shown: navigation, Home with search,
// tasks, sizes and recent files, the other pages, and the welcome sheet and tour of a first start.
class StartScreen : public QWidget {
  public:
    explicit StartScreen(StartServices services, QWidget* parent = nullptr);
    ~StartScreen() override;

    // Brings every part up to date (what changed is rebuilt; a file check pass when due).
    void refresh();

    StartPage page() const { return page_; }
    QLineEdit* search_input() const { return search_; }
    const std::map<std::string, RecentFileStatus>& file_status() const { return file_status_; }
    const std::map<std::string, ThumbnailEntry>& thumbnails() const { return thumbnails_; }
    ui::components::tour::Tour* tour() const { return tour_; }
    bool pending_advanced() const { return pending_advanced_; }
    // How many file checks were started; for tests.
    std::uint64_t checks_started() const { return checks_started_; }
    float measured_width() const { return width_; }

    void set_page(StartPage page);
    void choose_mode(bool advanced);
    void finish_welcome(bool start);
    void prompt_open_files();
    void open_dropped(const std::vector<std::string>& paths);
    void request_file_status(const RecentEntry& request);
    void toggle_tasks();
    void toggle_recent();
    void open_sample(const Sample& sample);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void build_nav();
    void build_header();
    void build_body();
    void build_home(QVBoxLayout* body);
    void build_recent(QVBoxLayout* body);
    void build_results(QVBoxLayout* body);
    void build_samples(QVBoxLayout* body);
    void build_welcome();
    bool welcome_due() const;
    std::vector<RecentEntry> shown_recent();
    void apply_file_status(const RecentEntry& request, FileCheck result);
    void apply_thumbnail(const std::string& path, std::optional<std::uint64_t> requested_for, SharedPicture picture);
    void after_search_edit();
    std::string body_key() const;
    std::string nav_key() const;

    StartServices services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    StartPage page_ = StartPage::Home;
    bool tasks_expanded_ = false;
    bool recent_expanded_ = false;
    bool pending_advanced_ = false;
    float width_ = 0;
    std::map<std::string, RecentFileStatus> file_status_;
    std::map<std::string, ThumbnailEntry> thumbnails_;
    std::map<std::string, SharedPicture> posters_;
    std::optional<std::chrono::steady_clock::time_point> last_recheck_;
    std::uint64_t checks_started_ = 0;
    std::uint64_t redraws_ = 0;

    QWidget* nav_ = nullptr;
    QWidget* main_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* search_box_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* search_icon_ = nullptr;
    ui::components::kbd::KbdChip* search_keys_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<QWidget> welcome_;
    QPointer<QWidget> learn_shown_;
    ui::components::tour::Tour* tour_ = nullptr;
    std::string nav_key_;
    std::string body_key_;
    bool refreshing_ = false;

  public:
    std::uint64_t redraws() const { return redraws_; }
};

}  // namespace shell::home
