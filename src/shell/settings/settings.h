#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/controls/editing_page.h"
#include "shell/prefs/holder.h"
#include "shell/settings/assistant_page.h"
#include "shell/settings/models_page.h"

class QScrollArea;
class QBoxLayout;

namespace ui::chrome {
class TitleBar;
}

// The settings window: one top-level window of its own with the program's title bar, a sidebar of
// pages and the chosen page's body. There is at most one per process.
namespace shell::settings {

using controls::PageKind;
using controls::SettingsPage;

// What the About page and the "Check for Updates…" action reach of the update check.
struct UpdateCheck {
    // Whether this build has an update feed; without one the update row is absent.
    std::function<bool()> feed_available;
    // True while a check runs: the button reads "Checking…" and is disabled.
    std::function<bool()> checking;
    // The manual check.
    std::function<void()> check;
};

// Everything the window reads or changes outside itself; each piece may be absent.
struct SettingsServices {
    std::function<prefs::PreferencesHolder*()> preferences;
    prefs::PreferenceEffects* effects = nullptr;
    // The editor's answers: whether General offers the document rows, whether its recent list has
    // entries, clearing it, its pages and the rows it adds to a page.
    std::function<bool()> offers_document_rows;
    std::function<bool()> has_recent_documents;
    std::function<void()> clear_recent_documents;
    std::function<std::vector<controls::ExtraPage>()> editor_pages;
    std::function<std::vector<QWidget*>(const SettingsPage&)> editor_rows;
    // The language index "Same as system" stands for.
    std::function<std::uint8_t()> system_language;
    AssistantServices assistant;
    UpdateCheck updates;
    std::shared_ptr<ModelsSource> models;
    // The About page's support address, log folder and the platform's openers.
    std::function<std::string()> support_address;
    std::function<std::optional<std::filesystem::path>()> logs_dir;
    std::function<void(const std::string& url)> open_url;
    std::function<void(const std::filesystem::path& folder)> open_folder;
    // After the desktop's look changed under the window: the colour scheme follows it when the
    // preference is "System".
    std::function<void()> follow_system_appearance;
    // Gives a new window the program's icon and identity, as the main window has.
    std::function<void(QWidget* window)> window_identity;
};

// Takes the services for the rest of the run and registers the application's "shell::OpenSettings",
// "shell::AiConnectSettings" and "shell::CheckForUpdates" listeners. Changes of the preferences
// redraw the open window.
void install_settings(SettingsServices services);
const SettingsServices& settings_services();

// Brings the open window to the front, or opens a new one on General.
void open_settings_window();
// The same, then shows the given page (whether or not the sidebar lists it).
void open_settings_at(SettingsPage page);
// Asks the open window, if any, to build its pages again (the session or the update check changed).
void redraw_settings_window();

// The models changed (a download's progress, a state): the open window updates the Models page's
// status texts in place while the same rows stand in the same states, and builds itself again
// only when they do not.
void models_changed_in_settings_window();

class SettingsWindow;
// The open window; none before the first or after it closed.
SettingsWindow* settings_window();

// A window is compact while its width is below this.
inline constexpr int kCompactBelow = 640;

class SettingsWindow : public QWidget {
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    const SettingsPage& page() const { return page_; }
    void set_page(SettingsPage page);
    // The pages the sidebar lists now, in order.
    std::vector<SettingsPage> page_list() const;
    bool compact() const { return width() < kCompactBelow; }
    // Builds the sidebar and the page body again at the end of the current round of events.
    void request_redraw();
    // Builds them now.
    void redraw();
    int redraws() const { return redraws_; }
    // See models_changed_in_settings_window.
    void models_changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;
    // Escape that no control inside took closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::string look_key() const;
    void build_sidebar();
    void build_body();

    SettingsPage page_;
    std::vector<controls::ExtraPage> pages_;
    ui::chrome::TitleBar* title_bar_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QScrollArea* body_ = nullptr;
    bool pending_ = false;
    bool built_compact_ = false;
    std::string built_look_;
    std::string built_models_;
    int redraws_ = 0;
};

// The title of a page in the current language; an editor page's own, empty when no entry has its
// key or the entry has no icon.
std::string page_title(const SettingsPage& page, const std::vector<controls::ExtraPage>& pages);

// The body of one page, for the given compact flag.
QWidget* page_body(const SettingsPage& page, const std::vector<controls::ExtraPage>& pages, bool compact);

}  // namespace shell::settings
