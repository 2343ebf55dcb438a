#include "tavel_app/editor/core/export_queue.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
namespace presets = export_::presets;
using l10n::EditorText;

constexpr const char* kSheets = "tavel_app::editor::sheets";

std::string filled(EditorText id, std::string_view key, std::string_view value) {
    return l10n::fill_placeholders(l10n::text(id), {{key, value}});
}

}  // namespace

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
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string_view wanted = container_extension(choice);
    if (ext != wanted) path.replace_extension(std::string(wanted));
    return path;
}

ExportQueue::ExportQueue(ExportQueueServices services) : services_(std::move(services)) {
    if (!services_.body) services_.body = export_::movie::run_export_job;
    poster_->executor = services_.executor;
}

ExportQueue::~ExportQueue() {
    {
        std::lock_guard lock(poster_->mutex);
        poster_->executor = nullptr;
    }
    // A running export is asked to stop; its thread ends on its own and its answer is dropped.
    for (const Pending& job : jobs_)
        if (job.board_id && services_.board) services_.board->cancel(*job.board_id);
}

ops::ExportEntry* ExportQueue::entry(uint64_t number) {
    auto found = std::ranges::find(entries_, number, &ops::ExportEntry::number);
    return found == entries_.end() ? nullptr : &*found;
}

uint64_t ExportQueue::queue_export(const tab::DocumentTab& tab, const presets::ExportChoice& choice, fs::path output,
                                   bool in_to_out, bool burn_captions, bool notice) {
    const uint64_t number = next_number_++;
    Pending job;
    job.number = number;
    job.document = std::make_shared<const document::Document>(tab.current_project());
    job.cache = tab.media_cache;
    job.request.target = output.string();
    job.request.choice = &choice;
    job.request.burn_captions = burn_captions;
    if (in_to_out)
        if (const document::Sequence* sequence = commands::find_active_sequence(*job.document))
            job.request.range = sequence->in_out;
    jobs_.push_back(std::move(job));
    entries_.push_back({number, output.filename().string(), ops::ExportState::Waiting, 0.0f, {}});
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
    auto pending = std::ranges::find(jobs_, number, &Pending::number);
    export_::movie::ExportJob work{pending->document, pending->request,
                                   services_.sources ? services_.sources(pending->cache) : export_::movie::ExportSources{}};
    auto started = services_.board->start_job<export_::movie::ExportJobOutcome>(next->name, std::move(work), services_.body);
    pending->board_id = started.job->id;
    // The outcome is awaited off the UI thread and handed back to it; a closed channel means the
    // job ended without one.
    std::weak_ptr<bool> alive = alive_;
    std::thread([this, alive, poster = poster_, number, result = std::move(started.result)] {
        auto outcome = std::make_shared<std::optional<export_::movie::ExportJobOutcome>>(result.receive());
        std::lock_guard lock(poster->mutex);
        if (poster->executor == nullptr) return;
        poster->executor->post_to_ui([this, alive, number, outcome] {
            if (alive.lock()) job_ended(number, std::move(*outcome));
        });
    }).detach();
    if (services_.notify) services_.notify();
}

void ExportQueue::job_ended(uint64_t number, std::optional<export_::movie::ExportJobOutcome> outcome) {
    ops::ExportEntry* e = entry(number);
    if (e == nullptr) return;
    e->progress = 1.0f;
    std::erase_if(jobs_, [&](const Pending& p) { return p.number == number; });
    if (!outcome) outcome = std::unexpected(export_::movie::ExportFailure{false, std::string(jobs::kNoResultText)});
    if (*outcome) {
        e->state = ops::ExportState::Finished;
        e->detail = (*outcome)->target;
        if (services_.toast) services_.toast(filled(EditorText::ExportFinished, "name", e->name), false);
    } else if (outcome->error().cancelled) {
        e->state = ops::ExportState::Cancelled;
        if (services_.toast) services_.toast(std::string(l10n::text(EditorText::ExportCancelled)), false);
    } else {
        e->state = ops::ExportState::Failed;
        e->detail = outcome->error().reason;
        logging::log(logging::Level::Warn, kSheets, "an export failed: {}", e->detail);
        if (services_.toast) services_.toast(filled(EditorText::ExportFailed, "reason", e->detail), true);
    }
    tell_ended(number);
    start_next_job();
    if (services_.notify) services_.notify();
}

void ExportQueue::when_ended(uint64_t number, std::function<void(const ops::ExportEntry&)> ended) {
    on_end_.emplace_back(number, std::move(ended));
}

void ExportQueue::tell_ended(uint64_t number) {
    const ops::ExportEntry* e = entry(number);
    auto it = std::ranges::find(on_end_, number, &decltype(on_end_)::value_type::first);
    if (e == nullptr || it == on_end_.end()) return;
    auto ended = std::move(it->second);
    on_end_.erase(it);
    ended(*e);
}

void ExportQueue::cancel(uint64_t number) {
    ops::ExportEntry* e = entry(number);
    if (e == nullptr) return;
    if (e->state == ops::ExportState::Waiting) {
        e->state = ops::ExportState::Cancelled;
        std::erase_if(jobs_, [&](const Pending& p) { return p.number == number; });
        tell_ended(number);
        if (services_.notify) services_.notify();
        return;
    }
    if (e->state != ops::ExportState::Running) return;
    auto pending = std::ranges::find(jobs_, number, &Pending::number);
    if (pending != jobs_.end() && pending->board_id) services_.board->cancel(*pending->board_id);
}

void ExportQueue::follow_job_board() {
    std::weak_ptr<bool> alive = alive_;
    std::thread([this, alive, poster = poster_, board = services_.board->listen()] {
        while (board.receive()) {
            std::lock_guard lock(poster->mutex);
            if (poster->executor == nullptr) return;
            poster->executor->post_to_ui([this, alive] {
                if (alive.lock()) follow_board();
            });
        }
    }).detach();
}

void ExportQueue::follow_board() {
    if (services_.board == nullptr) return;
    const auto records = services_.board->snapshot();
    for (const Pending& job : jobs_) {
        if (!job.board_id) continue;
        ops::ExportEntry* e = entry(job.number);
        if (e == nullptr || e->state != ops::ExportState::Running) continue;
        for (const auto& record : records)
            if (record.id == *job.board_id) e->progress = record.progress;
    }
    if (services_.notify) services_.notify();
}

}  // namespace tavel_app::editor::core
