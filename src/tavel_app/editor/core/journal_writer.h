#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "document/package/journal.h"
#include "tavel_app/editor/core/recovery_files.h"
#include "tavel_app/editor/monitor/services.h"
#include "tavel_app/editor/tab/editor.h"

namespace tavel_app::editor::core {

using document::time::Rational;
using history::Instant;

enum class JournalOutcome : uint8_t { NothingToDo, Written, Failed };

// The recovery journals of the editor's tabs, "{id}.journal" in the session folder with the record
// "{id}.json" beside it. A journal stays open from one write to the next so that chunk files already
// on disk are not written again; a background write owns it while it runs, and every other write of
// the same tab waits for that one to end.
class JournalWriter final : public monitor::AutosaveWriter {
  public:
    JournalWriter(RecoveryFiles& files, monitor::Executor& executor, std::function<int64_t()> wall_seconds);

    std::expected<tab::JournalChunkSet, std::string> write_journal_chunks(uint32_t session_id) override;
    void autosave(monitor::AutosaveJob job, std::function<void(std::expected<void, std::string>)> done) override;
    void discard(uint32_t session_id) override;

    // The tab's journal and record at once, on the calling thread: nothing to do for a saved or
    // declined tab.
    JournalOutcome write_now(tab::DocumentTab& tab, Instant now);
    // Every tab at the end of the run: the session folder goes when nothing was kept.
    JournalOutcome keep_unsaved_for_recovery(tab::Editor* editor, Instant now);

  private:
    struct Entry {
        std::optional<document::package::JournalFolder> journal;
        bool busy = false;
    };
    // Waits for a running write of the tab and takes its journal, opening it when there is none.
    std::expected<document::package::JournalFolder, std::string> take_journal(uint32_t session_id,
                                                                              std::unique_lock<std::mutex>& lock);
    void put_back(uint32_t session_id, std::optional<document::package::JournalFolder> journal);

    RecoveryFiles& files_;
    monitor::Executor& executor_;
    std::function<int64_t()> wall_seconds_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::map<uint32_t, Entry> entries_;
};

}  // namespace tavel_app::editor::core
