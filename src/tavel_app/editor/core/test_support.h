/*
 * Records what the code under test asks for and leaves the moment of the reply to the test. The
 * two executors queue continuations in `ui`, the dialogs store a text and a callback for each
 * question, and the recovery keeps its records in a map. A test typically calls an operation,
 * looks at the recorded fields, answers or runs the queue, and looks again. The members are public
 * so that a test can read or preset them directly.
 */
#pragma once

// Stand-ins for the window's services in the tests of the editor's operations and views.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tavel_app/editor/core/dialogs.h"
#include "tavel_app/editor/core/recovery_files.h"
#include "tavel_app/editor/monitor/services.h"

namespace tavel_app::editor::core::testing {

// Background work and continuations wait until the test runs them.
class ManualExecutor final : public monitor::Executor {
  public:
    void run_in_background(std::function<void()> work) override { background.push_back(std::move(work)); }
    void post_to_ui(std::function<void()> continuation) override { ui.push_back(std::move(continuation)); }
    // Loops over both queues because work may post a continuation and a continuation may start
    // more work. It returns only once both are empty, so a callback that always queues another
    // keeps it running.
    void run_all() {
        while (!background.empty() || !ui.empty()) {
            run_background();
            run_ui();
        }
    }
    void run_background() {
        while (!background.empty()) {
            // Taken out of the queue before the call, so work that queues more work changes the
            // deque without touching the function being run.
            auto work = std::move(background.front());
            background.pop_front();
            work();
        }
    }
    void run_ui() {
        while (!ui.empty()) {
            auto next = std::move(ui.front());
            ui.pop_front();
            next();
        }
    }
    std::deque<std::function<void()>> background;
    std::deque<std::function<void()>> ui;
};

// Executor whose continuations queue up safely from any thread until the test runs them.
class PostedExecutor final : public monitor::Executor {
  public:
    // Runs the work inside the call, on the calling thread: on return it has finished, while what
    // it posted still waits in `ui`.
    void run_in_background(std::function<void()> work) override { work(); }
    void post_to_ui(std::function<void()> continuation) override {
        std::lock_guard lock(mutex);
        ui.push_back(std::move(continuation));
        ready.notify_all();
    }
    // Runs what was posted, waiting up to a few seconds for the first.
    bool run_one_or_wait() {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so a continuation posted earlier is picked up
        // at once. False means that five seconds passed with an empty queue.
        if (!ready.wait_for(lock, std::chrono::seconds(5), [&] { return !ui.empty(); })) return false;
        auto next = std::move(ui.front());
        ui.erase(ui.begin());
        // Released before the call because the continuation may itself call post_to_ui, which
        // locks this same non-recursive mutex.
        lock.unlock();
        next();
        return true;
    }
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::function<void()>> ui;
};

// Every question is kept with its answer callback; the test answers in its own time.
class ScriptedDialogs final : public Dialogs {
  public:
    void ask_open_paths(std::string title, std::function<void(std::vector<std::filesystem::path>)> done) override {
        asked.push_back("open: " + title);
        open_answer = std::move(done);
    }
    void ask_open_files(std::string title, FileKind kind, std::filesystem::path folder,
                        std::function<void(std::vector<std::filesystem::path>)> done) override {
        open_kind = kind;
        open_folder = std::move(folder);
        // Goes through ask_open_paths, so both ways of opening share the "open: " entry and the
        // one `open_answer` slot.
        ask_open_paths(std::move(title), std::move(done));
    }
    void ask_folder(std::string title, std::function<void(std::optional<std::filesystem::path>)> done) override {
        asked.push_back("folder: " + title);
        folder_answer = std::move(done);
    }
    void ask_save_path(std::filesystem::path folder, std::string suggested,
                       std::function<void(std::optional<std::filesystem::path>)> done) override {
        asked.push_back("save as: " + suggested);
        save_folder = folder;
        save_answer = std::move(done);
    }
    void ask_save_changes(std::string message, std::function<void(SaveAnswer)> done) override {
        asked.push_back(message);
        changes_answer = std::move(done);
    }
    void ask_replace(std::string message, std::function<void(bool)> done) override {
        asked.push_back(message);
        replace_answer = std::move(done);
    }
    void ask_kept_work(std::string title, std::string detail, std::function<void(KeptWorkAnswer)> done) override {
        asked.push_back(title + ": " + detail);
        kept_answer = std::move(done);
    }
    void ask_download(std::string message, std::string detail, std::function<void(bool)> done) override {
        asked.push_back(message + " " + detail);
        download_answer = std::move(done);
    }
    void toast(std::string message, bool sticky = false) override {
        // The prefix lets a test tell the two sorts apart: "Saved" is kept as "sticky: Saved" when
        // sticky, else unchanged.
        toasts.push_back(sticky ? "sticky: " + message : std::move(message));
    }
    void offer_toast(std::string message, std::string button, std::function<void()> action) override {
        toasts.push_back(message + " [" + button + "]");
        offered = std::move(action);
    }
    void withdraw_toast(const std::string& message) override { withdrawn.push_back(message); }

    // Answers the pending question (each may be answered once).
    void answer_changes(SaveAnswer answer) { std::exchange(changes_answer, nullptr)(answer); }
    // The slot is emptied before the callback runs, so a callback that asks the same kind of
    // question again leaves its new callback in place. With no question pending the std::function
    // is empty and the call throws std::bad_function_call.
    void answer_save(std::optional<std::filesystem::path> path) { std::exchange(save_answer, nullptr)(std::move(path)); }
    void answer_folder(std::optional<std::filesystem::path> path) {
        std::exchange(folder_answer, nullptr)(std::move(path));
    }
    void answer_replace(bool replace) { std::exchange(replace_answer, nullptr)(replace); }

    // One list for all kinds of question, in the order asked. The callbacks below have one slot
    // per kind, so a second question of a kind replaces the first callback.
    std::vector<std::string> asked;
    std::vector<std::string> toasts;
    std::vector<std::string> withdrawn;
    std::function<void()> offered;
    std::filesystem::path save_folder;
    FileKind open_kind = FileKind::Any;
    std::filesystem::path open_folder;
    std::function<void(std::vector<std::filesystem::path>)> open_answer;
    std::function<void(std::optional<std::filesystem::path>)> save_answer;
    std::function<void(std::optional<std::filesystem::path>)> folder_answer;
    std::function<void(SaveAnswer)> changes_answer;
    std::function<void(bool)> replace_answer;
    std::function<void(KeptWorkAnswer)> kept_answer;
    std::function<void(bool)> download_answer;
};

// A session folder of the test's own; records are kept in memory too.
class FolderRecovery final : public RecoveryFiles {
  public:
    explicit FolderRecovery(std::optional<std::filesystem::path> folder) : folder(std::move(folder)) {}
    std::optional<std::filesystem::path> session_folder() override { return folder; }
    bool write_record(uint32_t session_id, const RecoveryRecord& record) override {
        // A later record of the same session replaces the earlier one; the map holds the latest
        // only.
        records[session_id] = record;
        return true;
    }
    void remove(uint32_t session_id) override {
        records.erase(session_id);
        removed.push_back(session_id);
        if (folder) {
            std::error_code error;
            // The error_code overload reports failure without throwing, and a path that does not
            // exist is no error. Session 7 removes "7.journal" in the folder.
            std::filesystem::remove_all(*folder / (std::to_string(session_id) + ".journal"), error);
        }
    }
    // Only counted: the folder, the records and the files stay for the test to look at.
    void delete_session() override { ++deleted_sessions; }

    std::optional<std::filesystem::path> folder;
    std::map<uint32_t, RecoveryRecord> records;
    std::vector<uint32_t> removed;
    int deleted_sessions = 0;
};

}  // namespace tavel_app::editor::core::testing
