#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jobs/job_board.h"
#include "tavel_app/editor/core/job_waits.h"
#include "tavel_app/editor/monitor/services.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/tab/document_tab.h"
#include "tavel_app/export/movie/movie_export.h"
#include "tavel_app/export/presets/presets.h"

// The editor's exports, one at a time in the order asked, each on a job thread of the board with
// a snapshot of the document taken when it was queued.
namespace tavel_app::editor::core {

using ExportBody = std::function<jobs::BodyResult<export_::movie::ExportJobOutcome>(export_::movie::ExportJob,
                                                                                     jobs::JobHandle&)>;

struct ExportQueueServices {
    jobs::JobBoard* board = nullptr;
    monitor::Executor* executor = nullptr;
    // The export itself; run_export_job unless a test gives another.
    ExportBody body;
    // What draws the frames and mixes the sound of a tab's media.
    std::function<export_::movie::ExportSources(std::shared_ptr<media::cache::MediaCache>)> sources;
    // The bytes of frames the editor's caches hold now (the monitor's pictures and drawn
    // frames): an export started shares one budget of frames with them. Told first that an export
    // starts (true), so that they make room for it, and that the last one ended (false).
    std::function<uint64_t()> held_frames;
    std::function<void(bool exporting)> exporting;
    std::function<void(std::string message, bool sticky)> toast;
    std::function<void()> notify;
};

using ExportWaiter = ops::ExportReply;

// The value the export_preset preference keeps for a choice: its place among the choices.
uint8_t export_preset_value(const export_::presets::ExportChoice& choice);

// The file extension of a choice's container: "mp4", "mov" or "m4a".
std::string_view container_extension(const export_::presets::ExportChoice& choice);
// The path with the container's extension, unless it has it already (in any letter case).
std::filesystem::path with_container_extension(std::filesystem::path path, const export_::presets::ExportChoice& choice);

class ExportQueue {
  public:
    explicit ExportQueue(ExportQueueServices services);
    ExportQueue(const ExportQueue&) = delete;
    ExportQueue& operator=(const ExportQueue&) = delete;
    ~ExportQueue();

    // Appends a job for the tab's current document and starts the first waiting one when none runs.
    uint64_t queue_export(const tab::DocumentTab& tab, const export_::presets::ExportChoice& choice,
                          std::filesystem::path output, bool in_to_out, bool burn_captions, bool notice,
                          ExportWaiter waiter = {});
    void start_next_job();
    // A waiting job ends cancelled at once; a running one is asked to stop.
    void cancel(uint64_t number);
    // The running job's progress from the board's records.
    void follow_board();
    // Follows the board's notifications on a thread of its own, each brought to the UI thread.
    void follow_job_board();

    const std::vector<ops::ExportEntry>& entries() const { return entries_; }

  private:
    struct Pending {
        uint64_t number = 0;
        std::shared_ptr<const document::Document> document;
        std::shared_ptr<media::cache::MediaCache> cache;
        export_::movie::ExportRequest request;
        std::optional<uint64_t> board_id;
    };
    void job_ended(uint64_t number, std::optional<export_::movie::ExportJobOutcome> outcome);
    ops::ExportEntry* entry(uint64_t number);

    ExportQueueServices services_;
    std::vector<ops::ExportEntry> entries_;
    std::vector<Pending> jobs_;
    uint64_t next_number_ = 1;
    std::map<uint64_t, ExportWaiter> waiters_;
    JobWaits waits_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavel_app::editor::core
