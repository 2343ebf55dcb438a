#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "tavel_app/editor/core/dialogs.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/export_queue.h"
#include "tavel_app/editor/core/journal_writer.h"
#include "tavel_app/editor/core/processor_pictures.h"
#include "tavel_app/editor/core/recovery_files.h"
#include "tavel_app/editor/monitor/monitor.h"
#include "tavel_app/editor/panels/speech_panel.h"
#include "tavel_app/editor/tab/editor.h"
#include "tavel_app/editor/window/qt_executor.h"

// After the editor's headers: Qt's keywords are macros that the sound engine's names would meet.
#include <QObject>
#include <QTimer>

namespace tavel_app::editor::window {

// What the side panels show that the shell keeps: preferences, the models and the speech flow.
struct PanelServices {
    // The `transition` preference: the transition added by default.
    std::function<uint8_t()> default_transition;
    // Whether the people model can run on this computer.
    std::function<bool()> people_runs;
    panels::SpeechHooks speech;
};

// What the shell gives the editor of its main window.
struct WindowServices {
    // None while recovery is off.
    core::RecoveryFiles* recovery = nullptr;
    std::function<core::EditorSettings()> settings;
    std::function<void(const std::vector<std::filesystem::path>&)> store_recent;
    std::function<void(uint8_t)> store_export_preset;
    std::vector<std::filesystem::path> recent;
    std::vector<std::filesystem::path> save_folders;
    // Where a timeline export starts for a tab without a file.
    std::optional<std::filesystem::path> documents_folder;
    // Where a frame export starts for a tab without a file.
    std::optional<std::filesystem::path> pictures_folder;
    // The mode switch: the preference change that also sets the app-wide advanced flag.
    std::function<void(bool)> set_advanced;
    std::function<void()> end_run;
    std::function<void()> close_window;
    // Where the demo project is built, and what builds its media.
    std::function<std::expected<std::filesystem::path, std::string>()> demo_base;
    core::DemoFixture demo_fixture;
    // The speech-language choice stored in the preferences.
    std::function<void(uint8_t)> store_speech_language;
    // The sequence sheet; the log says it is missing while none is given.
    std::function<void(const core::SequenceSheetStart&)> open_sequence_sheet;
    // The export sheet; the main window opens its own when none is given.
    std::function<void(const core::ExportSheetStart&)> open_export_sheet;
    std::function<void(const core::SpeedSheetValues&)> open_speed_sheet;
    std::function<void()> open_queue_sheet;
    std::function<void(bool)> store_ripple_speed;
    // Tests see what would be shown in the file manager; otherwise the desktop's file manager.
    std::function<void(const std::filesystem::path&)> reveal_file;
    // The view shown while no document is: the shell's start screen. None: a plain empty state.
    std::function<QWidget*()> start_view;
    // The shell's learn panel, made once with the window and kept for its life; shown in the side
    // panel while help is on, and lent to the start screen's Learn page. None: no side panel.
    std::function<QWidget*()> learn_view;
    // Speech to text: the recogniser and the on-device models; the board is the window's own.
    core::SpeechServices speech;
    // Tests answer the prompts themselves; otherwise the window's own dialogs.
    std::unique_ptr<core::Dialogs> dialogs;
    // Tests give the export's body; otherwise the movie export.
    core::ExportBody export_body;
    // Tests drive the clock and the tick; otherwise the steady clock and a 16 ms timer.
    std::function<history::Instant()> clock;
    bool tick_timer = true;
    PanelServices panels;
    // The snap and linked preferences stored.
    std::function<void(bool)> store_snap;
    std::function<void(bool)> store_linked;
    // The local files that dropped URLs name ("file:" URLs of this machine only); none drops
    // every URL.
    std::function<std::vector<std::filesystem::path>(const std::vector<std::string>&)> local_paths_of_urls;
};

// The editor of one main window on the UI thread: its tabs, monitor and operations. Every change
// within one turn of the event loop becomes one `changed` signal.
class EditorEntity : public QObject {
    Q_OBJECT
  public:
    EditorEntity(WindowServices services, QWidget* window);
    ~EditorEntity() override;

    core::EditorCore& ops() { return *core_; }
    tab::Editor& editor() { return editor_; }
    monitor::Monitor& monitor() { return *monitor_; }
    QtExecutor& executor() { return *executor_; }
    core::Dialogs& dialogs() { return *dialogs_; }
    core::ExportQueue& exports() { return *exports_; }
    void set_advanced(bool on) {
        if (services_.set_advanced) services_.set_advanced(on);
    }
    // Schedules one `changed` for this turn of the loop.
    void notify();

  signals:
    void changed();

  private:
    WindowServices services_;
    tab::Editor editor_;
    std::unique_ptr<QtExecutor> executor_;
    std::unique_ptr<core::Dialogs> dialogs_;
    core::ProcessorPictures pictures_;
    std::unique_ptr<core::JournalWriter> journal_;
    std::unique_ptr<monitor::Monitor> monitor_;
    jobs::JobBoard board_;
    std::unique_ptr<core::ExportQueue> exports_;
    std::unique_ptr<core::EditorCore> core_;
    QTimer tick_;
    bool pending_ = false;
};

}  // namespace tavel_app::editor::window
