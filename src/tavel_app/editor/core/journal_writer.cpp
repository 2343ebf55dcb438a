/*
 * Writes tabs' unsaved work to journal folders, either in the background or at once on the calling
 * thread. Each write takes the open journal out of the tab's entry, works on it and puts it back,
 * so the next one can go on with it. The mutex guards the entries, and a busy flag with a
 * condition variable stands for a journal that a background write has taken along. The recovery
 * record follows only after its journal was written.
 */
#include "tavel_app/editor/core/journal_writer.h"

#include <fmt/format.h>

#include "document/package/save.h"
#include "logging/log.h"

namespace tavel_app::editor::core {
namespace {

constexpr const char* kLog = "tavel_app::editor";

using document::package::JournalFolder;

}  // namespace

JournalWriter::JournalWriter(RecoveryFiles& files, monitor::Executor& executor, std::function<int64_t()> wall_seconds)
    : files_(files), executor_(executor), wall_seconds_(std::move(wall_seconds)) {}

// Called with the lock held; the wait releases it while blocked. The journal is moved out to the
// caller, who has to store it again, and busy is left for the caller to raise.
std::expected<JournalFolder, std::string> JournalWriter::take_journal(uint32_t session_id,
                                                                      std::unique_lock<std::mutex>& lock) {
    idle_.wait(lock, [&] { return !entries_[session_id].busy; });
    // Looked up only after the wait, because discard may erase the entry while this thread is
    // blocked.
    Entry& entry = entries_[session_id];
    if (entry.journal) {
        JournalFolder journal = std::move(*entry.journal);
        // A moved-from optional still counts as filled, so without the reset the next call would
        // hand out an empty shell instead of opening the folder.
        entry.journal.reset();
        return journal;
    }
    const auto folder = files_.session_folder();
    if (!folder) return std::unexpected(std::string("recovery is off"));
    auto opened = JournalFolder::open(*folder / fmt::format("{}.journal", session_id));
    if (!opened) {
        const std::string text = common::to_string(opened.error());
        logging::log(logging::Level::Warn, kLog, "no autosave journal: {}", text);
        return std::unexpected(text);
    }
    return std::move(*opened);
}

void JournalWriter::put_back(uint32_t session_id, std::optional<JournalFolder> journal) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[session_id];
    entry.busy = false;
    entry.journal = std::move(journal);
    // One condition serves all sessions. Waking a single thread could pick one that waits for
    // another tab, and the right one would sleep on.
    idle_.notify_all();
}

std::expected<tab::JournalChunkSet, std::string> JournalWriter::write_journal_chunks(uint32_t session_id) {
    std::unique_lock lock(mutex_);
    auto journal = take_journal(session_id, lock);
    if (!journal) return std::unexpected(journal.error());
    tab::JournalChunkSet names;
    for (const auto& [id, kind] : journal->written_chunks)
        names.push_back(journal->chunk_path(id, kind).filename().string());
    // Stored directly: put_back would lock the mutex this thread already holds, and busy was not
    // raised.
    entries_[session_id].journal = std::move(*journal);
    return names;
}

void JournalWriter::autosave(monitor::AutosaveJob job, std::function<void(std::expected<void, std::string>)> done) {
    std::optional<JournalFolder> journal;
    {
        std::unique_lock lock(mutex_);
        auto taken = take_journal(job.session_id, lock);
        if (!taken) {
            // The failure is posted like a finished write, so done is reached by the same route in
            // both cases.
            executor_.post_to_ui([done = std::move(done), text = taken.error()] { done(std::unexpected(text)); });
            return;
        }
        journal = std::move(*taken);
        // Raised under the same lock as the take, so no other caller can find the entry empty but
        // idle and open the folder a second time.
        entries_[job.session_id].busy = true;
    }
    // Both the background work and its continuation use this, so the writer has to outlive them.
    executor_.run_in_background([this, journal = std::move(journal), job = std::move(job),
                                 done = std::move(done)]() mutable {
        auto written = document::package::write_journal_folder(*journal, job.content);
        std::expected<void, std::string> result;
        if (!written) {
            result = std::unexpected(document::to_string(written.error()));
            // The next write opens the journal again.
            journal.reset();
        }
        // Released here and not in the continuation: a write_now blocked on the UI thread would
        // otherwise wait for a step that only that thread can run.
        put_back(job.session_id, std::move(journal));
        executor_.post_to_ui([this, job = std::move(job), result = std::move(result), done = std::move(done)]() mutable {
            // A journal that failed gets no new record, and a failed record turns the success into
            // an error before done hears it.
            if (result && !files_.write_record(job.session_id, {job.name, job.original, job.saved_at}))
                result = std::unexpected(std::string("the recovery record could not be written"));
            done(std::move(result));
        });
    });
}

void JournalWriter::discard(uint32_t session_id) {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return !entries_[session_id].busy; });
        // Dropping the entry also lets go of the open journal before its files are removed.
        entries_.erase(session_id);
    }
    files_.remove(session_id);
}

JournalOutcome JournalWriter::write_now(tab::DocumentTab& tab, Instant now) {
    if (tab.is_saved() || tab.is_discarded()) return JournalOutcome::NothingToDo;
    std::optional<JournalFolder> journal;
    {
        std::unique_lock lock(mutex_);
        auto taken = take_journal(tab.session_id, lock);
        if (!taken) return JournalOutcome::Failed;
        journal = std::move(*taken);
    }
    auto content = document::package::write_document_json(tab.current_project(), tab.package);
    std::string failure;
    if (!content) {
        failure = document::to_string(content.error());
    } else if (auto written = document::package::write_journal_folder(*journal, *content); !written) {
        failure = document::to_string(written.error());
    }
    put_back(tab.session_id, std::move(journal));
    if (!failure.empty()) {
        logging::log(logging::Level::Warn, kLog, "the autosave journal could not be written: {}", failure);
        return JournalOutcome::Failed;
    }
    // Without a clock the record carries 0.
    const int64_t saved_at = wall_seconds_ ? wall_seconds_() : 0;
    if (!files_.write_record(tab.session_id, {tab.name, tab.path, saved_at})) return JournalOutcome::Failed;
    // The tab's marks change only once journal and record are both written; after a failure they
    // stay as they were.
    tab.first_edit.reset();
    tab.autosave.last_autosave = now;
    tab.autosave.autosaved_revision = tab.revision;
    return JournalOutcome::Written;
}

JournalOutcome JournalWriter::keep_unsaved_for_recovery(tab::Editor* editor, Instant now) {
    JournalOutcome outcome = JournalOutcome::NothingToDo;
    if (editor != nullptr) {
        for (size_t i = 0; i < editor->tabs().size(); ++i) {
            tab::DocumentTab& tab = *editor->tab_at(i);
            const JournalOutcome one = write_now(tab, now);
            // Failure outranks everything: Written, Failed, Written ends as Failed.
            if (one == JournalOutcome::Failed)
                outcome = JournalOutcome::Failed;
            else if (one == JournalOutcome::Written && outcome == JournalOutcome::NothingToDo)
                outcome = JournalOutcome::Written;
        }
    }
    // Reached also with no editor or no tabs. After a failure the folder stays, since other tabs
    // may have been written into it.
    if (outcome == JournalOutcome::NothingToDo)
        files_.delete_session();
    else if (outcome == JournalOutcome::Failed)
        logging::log(logging::Level::Error, kLog, "unsaved work could not be kept for recovery");
    return outcome;
}

}  // namespace tavel_app::editor::core
