/*
 * Builds the working parts of one editor window and joins them through callbacks: executor,
 * dialogs, recovery journal, monitor, export queue and at last the core that uses them. The parts
 * report a change by calling notify, which gathers the calls into one queued changed signal. A
 * timer drives the monitor's tick. The order of building and of teardown matters, because the
 * parts hold plain pointers and references to one another.
 */
#include "tavel_app/editor/window/editor_entity.h"

#include <chrono>

#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/editor/window/context_menus.h"
#include "tavel_app/editor/window/qt_dialogs.h"

namespace tavel_app::editor::window {
namespace {

// A system clock set before 1970 gives a negative count, which is raised to 0.
int64_t unix_seconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace

// services_ is declared before editor_ and so is filled first: the clock handed to editor_ is read
// from the member, not from the parameter that was moved from. Without a given clock the steady
// default serves the editor, the monitor and the core alike.
EditorEntity::EditorEntity(WindowServices services, QWidget* window)
    : services_(std::move(services)),
      editor_(services_.clock ? tab::Editor::MonotonicClock(services_.clock) : tab::Editor::MonotonicClock(history::Clock::now)) {
    executor_ = std::make_unique<QtExecutor>(this);
    dialogs_ = services_.dialogs ? std::move(services_.dialogs) : std::make_unique<QtDialogs>(window);
    const auto clock = services_.clock ? services_.clock : std::function<history::Instant()>(history::Clock::now);
    if (services_.recovery)
        journal_ = std::make_unique<core::JournalWriter>(*services_.recovery, *executor_, unix_seconds);
    monitor::MonitorServices m;
    m.executor = executor_.get();
    m.pictures = &pictures_;
    m.autosave = journal_.get();
    m.clock = clock;
    m.wall_seconds = unix_seconds;
    m.notify = [this] { notify(); };
    m.report_removed_model = services_.speech.report_removed_model;
    m.guide_step = [this](std::string_view step) {
        // The monitor is built before the core, so a step reported while there is no core is
        // dropped.
        if (core_) core_->tour_step(step);
    };
    monitor_ = std::make_unique<monitor::Monitor>(editor_, std::move(m));
    core::ExportQueueServices q;
    q.board = &board_;
    q.executor = executor_.get();
    q.body = services_.export_body;
    q.sources = export_::sources::sequence_sources;
    q.exporting = [this](bool exporting) { pictures_.set_exporting(exporting); };
    q.held_frames = [this] {
        uint64_t held = pictures_.held_bytes();
        // Frames are held in two places, the shared pictures and the cache of each open tab; a tab
        // without a cache adds nothing.
        for (const tab::DocumentTab& tab : editor_.tabs())
            if (tab.media_cache) held += tab.media_cache->frame_bytes();
        return held;
    };
    q.toast = [this](std::string message, bool sticky) { dialogs_->toast(std::move(message), sticky); };
    q.notify = [this] { notify(); };
    exports_ = std::make_unique<core::ExportQueue>(std::move(q));
    exports_->follow_job_board();
    core::CoreServices c;
    c.exports = exports_.get();
    c.dialogs = dialogs_.get();
    c.executor = executor_.get();
    c.journal = journal_.get();
    c.settings = services_.settings;
    c.store_recent = services_.store_recent;
    c.store_export_preset = services_.store_export_preset;
    c.save_folders = services_.save_folders;
    c.documents_folder = services_.documents_folder;
    c.pictures_folder = services_.pictures_folder;
    c.clock = clock;
    c.notify = [this] { notify(); };
    c.end_run = services_.end_run;
    c.close_window = services_.close_window;
    c.demo_base = services_.demo_base;
    c.demo_fixture = services_.demo_fixture;
    c.store_speech_language = services_.store_speech_language;
    c.open_sequence_sheet = services_.open_sequence_sheet;
    c.open_export_sheet = services_.open_export_sheet;
    c.open_speed_sheet = services_.open_speed_sheet;
    c.open_queue_sheet = services_.open_queue_sheet;
    c.store_ripple_speed = services_.store_ripple_speed;
    c.speech = services_.speech;
    // Set after the copy in the line before, which would overwrite it: speech jobs then run on the
    // same board as the exports.
    c.speech.board = &board_;
    c.reveal_file = services_.reveal_file ? services_.reveal_file : reveal_in_file_manager;
    c.store_snap = services_.store_snap;
    c.store_linked = services_.store_linked;
    core_ = std::make_unique<core::EditorCore>(editor_, *monitor_, std::move(c), services_.recent);
    if (services_.tick_timer) {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(monitor::kTickInterval));
        connect(&tick_, &QTimer::timeout, this, [this] { monitor_->tick(); });
        tick_.start();
    }
}

EditorEntity::~EditorEntity() {
    tick_.stop();
    // Background work refers to the monitor and the journals: it ends before they go.
    executor_->wait_idle();
    // The core refers to the export queue and the monitor, so it goes before both.
    core_.reset();
    exports_.reset();
    monitor_.reset();
}

void EditorEntity::notify() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal goes out, so that a notify made by one of its receivers
            // schedules another signal and is not swallowed.
            pending_ = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

}  // namespace tavel_app::editor::window
