/*
 * Runs movie exports one after another and reports how each ends. Queueing stores a listed entry,
 * a pending job with a document snapshot and perhaps a waiter, tied together by one number; the
 * first waiting entry is then handed to the job board. When its outcome comes back through waits_,
 * the entry takes its final state, the waiter is answered and the next job starts. Ended entries
 * stay listed, while their pending job and waiter are dropped. The lists have no lock, so calls
 * and callbacks must share one thread.
 */
#include "tavel_app/editor/core/export_queue.h"

#include <algorithm>
#include <cctype>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"
#include "fmt/format.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
namespace presets = export_::presets;
using l10n::EditorText;

constexpr const char* kSheets = "tavel_app::editor::sheets";
constexpr std::string_view kCancelledReply = "The export was cancelled.";

std::string filled(EditorText id, std::string_view key, std::string_view value) {
    return l10n::fill_placeholders(l10n::text(id), {{key, value}});
}

}  // namespace

// Matches by id, so a copy of a choice gives the same value. The value is a table position:
// reordering the table changes what a saved preference means. An unknown id gives 0, the same as
// the first choice.
uint8_t export_preset_value(const presets::ExportChoice& choice) {
    const auto& table = presets::export_choices();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].id == choice.id) return static_cast<uint8_t>(i);
    return 0;
}

std::string_view container_extension(const presets::ExportChoice& choice) {
    const presets::ExportPreset* preset = presets::export_preset_by_id(choice.preset);
    if (preset == nullptr) return "mp4";
    switch (preset->container) {
        case presets::Container::Mov: return "mov";
        case presets::Container::M4a: return "m4a";
        case presets::Container::Mp4: break;
    }
    return "mp4";
}

fs::path with_container_extension(fs::path path, const presets::ExportChoice& choice) {
    std::string ext = path.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the unsigned parameter.
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string_view wanted = container_extension(choice);
    if (ext != wanted) path.replace_extension(std::string(wanted));
    return path;
}

ExportQueue::ExportQueue(ExportQueueServices services)
    : services_(std::move(services)), waits_(services_.executor) {
    if (!services_.body) services_.body = export_::movie::run_export_job;
}

ExportQueue::~ExportQueue() {
    // A running export is asked to stop; its thread ends on its own and its answer is dropped.
    for (const Pending& job : jobs_)
        if (job.board_id && services_.board) services_.board->cancel(*job.board_id);
}

// The pointer goes into entries_, so it is good only until the vector grows.
ops::ExportEntry* ExportQueue::entry(uint64_t number) {
    auto found = std::ranges::find(entries_, number, &ops::ExportEntry::number);
    return found == entries_.end() ? nullptr : &*found;
}

uint64_t ExportQueue::queue_export(const tab::DocumentTab& tab, const presets::ExportChoice& choice, fs::path output,
                                   bool in_to_out, bool burn_captions, bool notice, ExportWaiter waiter) {
    const uint64_t number = next_number_++;
    Pending job;
    job.number = number;
    job.document = std::make_shared<const document::Document>(tab.current_project());
    job.cache = tab.media_cache;
    job.request.target = output.string();
    // Only the address is kept, so the choice must outlive the job; a temporary would dangle.
    job.request.choice = &choice;
    job.request.burn_captions = burn_captions;
    // Without an active sequence the request keeps its default range.
    if (in_to_out)
        if (const document::Sequence* sequence = commands::find_active_sequence(*job.document))
            job.request.range = sequence->in_out;
    jobs_.push_back(std::move(job));
    entries_.push_back({number, output.filename().string(), ops::ExportState::Waiting, 0.0f, {}});
    // An empty waiter is not stored, because cancel calls whatever it finds here without testing
    // it.
    if (waiter) waiters_[number] = std::move(waiter);
    if (notice && services_.toast) services_.toast(std::string(l10n::text(EditorText::AddedToExportQueue)), false);
    start_next_job();
    return number;
}

void ExportQueue::start_next_job() {
    if (std::ranges::any_of(entries_, [](const auto& e) { return e.state == ops::ExportState::Running; })) return;
    auto next = std::ranges::find(entries_, ops::ExportState::Waiting, &ops::ExportEntry::state);
    if (next == entries_.end()) return;
    next->state = ops::ExportState::Running;
    const uint64_t number = next->number;
    // Not checked against the end: every waiting entry has its pending job, since queue_export
    // adds both and cancel removes the job as it changes the state.
    auto pending = std::ranges::find(jobs_, number, &Pending::number);
    export_::movie::ExportJob work{pending->document, pending->request,
                                   services_.sources ? services_.sources(pending->cache) : export_::movie::ExportSources{}};
    // The caches are told first and measured after, so the job hears what is left once they have
    // made room.
    if (services_.exporting) services_.exporting(true);
    if (services_.held_frames) work.sources.held_elsewhere = services_.held_frames();
    auto started = services_.board->start_job<export_::movie::ExportJobOutcome>(next->name, std::move(work), services_.body);
    pending->board_id = started.job->id;
    // A closed channel means the job ended without an outcome.
    std::weak_ptr<bool> alive = alive_;
    // The callback carries the number and looks the entry up again, since the vectors may have
    // changed by then. When the queue is gone, alive_ has expired and the outcome is ignored.
    waits_.await<export_::movie::ExportJobOutcome>(
        std::move(started.job), std::move(started.result), [this, alive, number](std::optional<export_::movie::ExportJobOutcome> outcome) {
            if (alive.lock()) job_ended(number, std::move(outcome));
        });
    if (services_.notify) services_.notify();
}

void ExportQueue::job_ended(uint64_t number, std::optional<export_::movie::ExportJobOutcome> outcome) {
    ops::ExportEntry* e = entry(number);
    if (e == nullptr) return;
    ExportWaiter waiter;
    if (auto w = waiters_.find(number); w != waiters_.end()) {
        waiter = std::move(w->second);
        waiters_.erase(w);
    }
    // Full progress for every ending, also a failed or cancelled one.
    e->progress = 1.0f;
    std::erase_if(jobs_, [&](const Pending& p) { return p.number == number; });
    // A job without an outcome becomes an ordinary failure, so it takes the Failed branch below.
    if (!outcome) outcome = std::unexpected(export_::movie::ExportFailure{false, std::string(jobs::kNoResultText)});
    if (*outcome) {
        e->state = ops::ExportState::Finished;
        e->detail = (*outcome)->target;
        // A movie left without fast start is whole, but a page cannot start it before it has loaded:
        // the user hears of it, sticky, while the detail went to the log.
        const bool slow_start = (*outcome)->warning.has_value();
        if (services_.toast)
            services_.toast(filled(slow_start ? EditorText::ExportFinishedSlowStart : EditorText::ExportFinished, "name",
                                   e->name),
                            slow_start);
        if (waiter) waiter(fmt::format("Exported {}.", e->name));
    } else if (outcome->error().cancelled) {
        e->state = ops::ExportState::Cancelled;
        if (services_.toast) services_.toast(std::string(l10n::text(EditorText::ExportCancelled)), false);
        if (waiter) waiter(std::unexpected(std::string(kCancelledReply)));
    } else {
        e->state = ops::ExportState::Failed;
        e->detail = outcome->error().reason;
        logging::log(logging::Level::Warn, kSheets, "an export failed: {}", e->detail);
        if (services_.toast) services_.toast(filled(EditorText::ExportFailed, "reason", e->detail), true);
        if (waiter) waiter(std::unexpected(fmt::format("The export failed: {}", e->detail)));
    }
    // Needs the final state set above, as it starts nothing while an entry is Running. It also
    // comes before the exporting(false) check: with another job waiting, that check finds it
    // running and the caches are not told to take their room back in between.
    start_next_job();
    if (services_.exporting &&
        std::ranges::none_of(entries_, [](const auto& e) { return e.state == ops::ExportState::Running; }))
        services_.exporting(false);
    if (services_.notify) services_.notify();
}

// Asking a running job to stop leaves its entry Running until job_ended, so the next export does
// not start beside it. An entry that has ended, or an unknown number, is left alone.
void ExportQueue::cancel(uint64_t number) {
    ops::ExportEntry* e = entry(number);
    if (e == nullptr) return;
    if (e->state == ops::ExportState::Waiting) {
        e->state = ops::ExportState::Cancelled;
        std::erase_if(jobs_, [&](const Pending& p) { return p.number == number; });
        // A job that never starts has no end to wait for: its waiter hears now.
        if (auto w = waiters_.find(number); w != waiters_.end()) {
            ExportWaiter waiter = std::move(w->second);
            waiters_.erase(w);
            waiter(std::unexpected(std::string(kCancelledReply)));
        }
        if (services_.notify) services_.notify();
        return;
    }
    if (e->state != ops::ExportState::Running) return;
    auto pending = std::ranges::find(jobs_, number, &Pending::number);
    if (pending != jobs_.end() && pending->board_id) services_.board->cancel(*pending->board_id);
}

void ExportQueue::follow_job_board() {
    std::weak_ptr<bool> alive = alive_;
    waits_.follow(services_.board->listen(), [this, alive] {
        if (alive.lock()) follow_board();
    });
}

void ExportQueue::follow_board() {
    if (services_.board == nullptr) return;
    const auto records = services_.board->snapshot();
    for (const Pending& job : jobs_) {
        if (!job.board_id) continue;
        ops::ExportEntry* e = entry(job.number);
        if (e == nullptr || e->state != ops::ExportState::Running) continue;
        // The board may hold records of other jobs; only the one with the stored id counts.
        for (const auto& record : records)
            if (record.id == *job.board_id) e->progress = record.progress;
    }
    if (services_.notify) services_.notify();
}

}  // namespace tavel_app::editor::core
