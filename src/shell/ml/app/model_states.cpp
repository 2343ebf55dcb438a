/*
 * Keeps the record of model downloads and drives each one from the offer to its outcome.
 * offer_model queues the caller's callback and asks in a window; a yes leads to
 * start_model_download, which puts a job on the board and starts two waiting threads, one for the
 * outcome and one for the progress. Those threads don't touch the record's maps: they post steps
 * to the UI thread, where update_progress and finish_download change them, and finish_download
 * then answers the queued callbacks. Each posted step first checks through self_ that the record
 * still exists. The program's services have to be installed before model_states() first runs,
 * since the record takes its copy then.
 */
#include "shell/ml/app/model_states.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"
#include "shell/ml/model_error.h"
#include "shell/ml/model_files.h"
#include "shell/ml/models_folder.h"
#include "shell/ml/names.h"

namespace shell::ml::app {
namespace {

using l10n::ModelsText;
using Kind = ModelDownloadState::Kind;

constexpr std::string_view kLogTarget = "shell::ml";
// How often a download's progress is looked at when no notification comes.
constexpr std::chrono::milliseconds kProgressWait{100};

}  // namespace

std::string download_failure_text(std::string_view id, ModelError::Cause cause) {
    using Cause = ModelError::Cause;
    // The starting value serves Cause::Other, whose case assigns nothing.
    ModelsText reason = ModelsText::ReasonOther;
    switch (cause) {
        case Cause::NoConnection: reason = ModelsText::ReasonNoConnection; break;
        case Cause::Refused: reason = ModelsText::ReasonRefused; break;
        case Cause::Cut: reason = ModelsText::ReasonCut; break;
        case Cause::Insecure: reason = ModelsText::ReasonInsecure; break;
        case Cause::Mismatch: reason = ModelsText::ReasonMismatch; break;
        case Cause::NotSaved: reason = ModelsText::ReasonNotSaved; break;
        case Cause::Other: break;
    }
    return l10n::fill_placeholders(l10n::text(ModelsText::DownloadFailedNamed),
                                   {{"name", model_title(id).title}, {"reason", l10n::text(reason)}});
}

// Recognises damage from the error's text alone: either the exact display text of a Damaged error
// or the lower-case word "checksum" anywhere in it. finish_download uses this when the cause says
// no more than Other.
bool is_damaged_download(std::string_view text) {
    return text == to_string(ModelError::of(ModelError::Kind::Damaged, {})) ||
           text.find("checksum") != std::string_view::npos;
}

// self_ is the only lasting owner of its pointer, so weak copies held by threads and prompts stop
// locking once the record is destroyed.
ModelStates::ModelStates(ModelServices services)
    : services_(std::move(services)), self_(std::make_shared<ModelStates*>(this)) {}

ModelStates::~ModelStates() = default;

void ModelStates::add_offered_id(std::string id) {
    // An id added again keeps its first place, which is also its place in rows().
    if (std::ranges::find(offered_ids_, id) == offered_ids_.end()) offered_ids_.push_back(std::move(id));
}

void ModelStates::add_builtin_model_ids() {
    for (const char* id : {"speech-base", "speech-small", "speech-best", "people"}) add_offered_id(id);
}

const ModelManifest& ModelStates::catalogue() const {
    return services_.catalogue ? *services_.catalogue : model_catalogue();
}

std::optional<std::filesystem::path> ModelStates::folder() const {
    return services_.models_dir ? services_.models_dir() : models_dir();
}

void ModelStates::redraw() const {
    if (services_.redraw) services_.redraw();
    // A copy: an observer may drop its handle, or add another, while it is told.
    auto observers = observers_;
    // Locking keeps the function alive during its own call, even if it drops its handle there. An
    // observer released earlier in the same round is skipped, and one added during the round is
    // first told at the next redraw.
    for (const auto& observer : observers)
        if (auto changed = observer.lock()) (*changed)();
}

std::shared_ptr<void> ModelStates::observe(std::function<void()> changed) {
    // Dropped handles leave expired entries behind; they are cleared here, when the next observer
    // arrives. The list holds weak pointers, so the caller's handle alone keeps an observer
    // registered.
    std::erase_if(observers_, [](const auto& o) { return o.expired(); });
    auto handle = std::make_shared<std::function<void()>>(std::move(changed));
    observers_.push_back(handle);
    return handle;
}

void ModelStates::notice(std::string text, bool sticky) const {
    if (services_.notice) services_.notice(std::move(text), sticky);
}

void ModelStates::start_model_download(std::string_view id) {
    const ModelManifest& list = catalogue();
    const Model* model = find_model_entry(list.model, id);
    auto dir = folder();
    if (!model || !dir || !runs_here(*model, list.model) || !available_in_build(*model, list.model)) return;
    // Only a running download blocks a new one; a Failed entry is overwritten below, which is how
    // a retry works.
    if (auto found = downloads_.find(id); found != downloads_.end() && found->second.kind == Kind::Downloading) return;
    if (!board_) board_ = std::make_shared<jobs::JobBoard>(services_.starter);
    std::string key(id);
    // The notice service matches by text, so the very text that was shown is handed back to it.
    if (auto told = failure_notices_.find(key); told != failure_notices_.end()) {
        if (services_.withdraw_notice) services_.withdraw_notice(told->second);
        failure_notices_.erase(told);
    }
    // Set before the job starts, with progress back at 0. offer_model reads this entry to learn
    // whether the start succeeded, as this method returns nothing.
    downloads_[key] = ModelDownloadState{Kind::Downloading, 0.0f, {}, ModelError::Cause::Other};
    DownloadRequest request{fmt::format("{}/1.2.1 models", services_.product), *dir, list.base_url, list.model,
                            *model};
    auto started = services_.start_job(*board_, std::move(request));
    // The job id serves two purposes: stop_model_download cancels by it, and update_progress uses
    // it to tell this attempt from an earlier one.
    cancel_handles_[key] = CancelHandle{started.job->id};
    redraw();
    follow_download_progress(key, started.job->id);
    run_model_download(key, std::move(started.result));
}

// The blocking part runs on the new thread and returns the step to run afterwards. That step alone
// may use the record, since it runs on the UI thread after the self check; the thread works with
// its own copy of post_to_ui.
void ModelStates::wait_then(std::function<std::function<void()>()> wait) {
    std::weak_ptr<ModelStates*> self = self_;
    auto post = services_.post_to_ui;
    int failed = services_.starter("model wait", [wait = std::move(wait), post, self]() mutable {
        auto then = wait();
        post([self, then = std::move(then)] {
            if (self.lock()) then();
        });
    });
    if (failed != 0) logging::log(logging::Level::Error, "doc::jobs", "could not start a job thread: {}", std::strerror(failed));
}

void ModelStates::run_model_download(std::string id, jobs::ResultReceiver<DownloadOutcome> outcome) {
    wait_then([this, id = std::move(id), outcome = std::move(outcome)]() mutable -> std::function<void()> {
        // Blocks until the job delivers its outcome. An empty value means none came, which
        // finish_download turns into a failure.
        auto value = outcome.receive();
        return [this, id, value = std::move(value)] { finish_download(id, value); };
    });
}

void ModelStates::follow_download_progress(std::string id, uint64_t job) {
    std::weak_ptr<ModelStates*> self = self_;
    auto post = services_.post_to_ui;
    // The thread shares ownership of the board, so it can go on reading snapshots if the record is
    // destroyed first.
    int failed = services_.starter("model progress", [this, self, post, id = std::move(id), job, board = board_] {
        jobs::Receiver<uint64_t> messages = board->listen();
        std::optional<float> posted;
        for (;;) {
            // The result is ignored: whether a message came or 100 ms passed, the snapshot below
            // is what counts.
            messages.receive_for(kProgressWait);
            auto jobs = board->snapshot();
            auto found = std::ranges::find(jobs, job, &jobs::JobSnapshot::id);
            if (found == jobs.end()) return;
            bool running = found->status.kind == jobs::JobStatus::Kind::Running;
            // Posts on a change of progress and once more when the job stops running. With
            // readings 0, 0, 0.5 and then 0.5 with the job ended, the first, third and fourth are
            // posted: the empty optional differs from any first reading, and the end passes
            // regardless of the value.
            if (posted == found->progress && running) continue;
            posted = found->progress;
            post([this, self, id, job, progress = found->progress] {
                if (self.lock()) update_progress(id, job, progress);
            });
            if (!running) return;
        }
    });
    if (failed != 0) logging::log(logging::Level::Error, "doc::jobs", "could not start a job thread: {}", std::strerror(failed));
}

// Progress and outcome come from different threads, so their order on the UI thread is not fixed.
// If job 4 was cancelled and job 5 started for the same model, a late step of job 4 finds handle 5
// and is ignored.
void ModelStates::update_progress(const std::string& id, uint64_t job, float progress) {
    auto state = downloads_.find(id);
    auto handle = cancel_handles_.find(id);
    // A step that comes after the outcome, or for an earlier job of the model, writes nothing.
    if (state == downloads_.end() || state->second.kind != Kind::Downloading || handle == cancel_handles_.end() ||
        handle->second.job != job) {
        return;
    }
    // The progress is looked at every 100 ms: only a change is worth drawing.
    if (state->second.progress == progress) return;
    state->second.progress = progress;
    redraw();
}

void ModelStates::finish_download(const std::string& id, std::optional<DownloadOutcome> outcome) {
    // From here on a stop request for this model finds nothing to cancel, and late progress steps
    // are dropped.
    cancel_handles_.erase(id);
    if (!outcome) outcome = DownloadOutcome{DownloadOutcome::Kind::Failed, std::string(jobs::kNoResultText), ModelError::Cause::Other};
    switch (outcome->kind) {
        case DownloadOutcome::Kind::Finished:
            // Success leaves no entry: rows() then finds the model through model_installed. The
            // entry goes before the waiters are called, so a callback that asks for the state
            // already sees the final one.
            downloads_.erase(id);
            notice(l10n::fill_placeholders(l10n::text(ModelsText::ModelReady), {{"name", model_title(id).title}}),
                   false);
            call_waiters(id, true);
            break;
        case DownloadOutcome::Kind::Cancelled:
            downloads_.erase(id);
            call_waiters(id, false);
            break;
        case DownloadOutcome::Kind::Failed: {
            ModelError::Cause cause = outcome->cause;
            // Only the unspecific cause is refined; any other cause from the job is kept as it
            // came.
            if (cause == ModelError::Cause::Other && is_damaged_download(outcome->text)) cause = ModelError::Cause::Mismatch;
            // The library's own words stay in the log; the user reads what went wrong in theirs.
            logging::log(logging::Level::Warn, kLogTarget, "the download of {} failed: {}", id, outcome->text);
            downloads_[id] = ModelDownloadState{Kind::Failed, 0.0f, outcome->text, cause};
            // The finished text is stored and not rebuilt later, so it can still be withdrawn word
            // for word after the interface language has changed.
            failure_notices_[id] = download_failure_text(id, cause);
            notice(failure_notices_[id], true);
            call_waiters(id, false);
            break;
        }
    }
    redraw();
}

void ModelStates::call_waiters(const std::string& id, bool ready) {
    auto found = waiters_.find(id);
    if (found == waiters_.end()) return;
    // The list is taken out of the map before any callback runs. A callback may call offer_model
    // for the same model, and its new waiter then goes into a fresh list and not the one being
    // walked.
    std::vector<Waiter> taken = std::move(found->second);
    waiters_.erase(found);
    for (Waiter& waiter : taken) {
        // The lock holds the window for the length of the call; a waiter whose window is gone is
        // discarded uncalled.
        if (auto window = waiter.window.lock()) waiter.ready(ready, *window);
    }
}

void ModelStates::stop_model_download(std::string_view id) {
    auto found = cancel_handles_.find(id);
    if (found == cancel_handles_.end() || !board_) return;
    // This is only a request: the entry stays Downloading until finish_download receives the
    // outcome.
    board_->cancel(found->second.job);
}

void ModelStates::delete_model(std::string_view id) {
    auto dir = folder();
    // The folder is removed by the catalogue's name for the model, not by its id, so an id that
    // the catalogue lacks removes nothing.
    const Model* model = find_model_entry(catalogue().model, id);
    if (dir && model) {
        if (auto removed = remove_model_folder(*dir, model->name); !removed) {
            logging::log(logging::Level::Warn, kLogTarget, "a model could not be deleted: {}", to_string(removed.error()));
        }
    }
    redraw();
}

void ModelStates::offer_model(std::string_view id, WindowRef window, ModelReadyCallback ready) {
    const ModelManifest& list = catalogue();
    if (model_installed(list.model, folder(), id)) {
        // This answer comes before offer_model returns, so callers must be ready for a callback
        // during the call.
        if (auto shown = window.lock()) ready(true, *shown);
        return;
    }
    const Model* model = find_model_entry(list.model, id);
    if (!model || !runs_here(*model, list.model) || !available_in_build(*model, list.model)) return;
    std::string key(id);
    auto state = downloads_.find(key);
    // Worked out before the waiter is queued, but the waiter joins in either case. When a second
    // feature asks while the prompt is open or the download runs, it gets no prompt of its own and
    // is answered together with the first.
    bool busy = open_offers_.contains(key) || (state != downloads_.end() && state->second.kind == Kind::Downloading);
    waiters_[key].push_back(Waiter{window, std::move(ready)});
    if (busy) return;
    auto shown = window.lock();
    if (!shown) {
        // The window has closed, so this clears the waiter just queued without calling it.
        call_waiters(key, false);
        return;
    }
    open_offers_.insert(key);
    std::string detail = l10n::fill_placeholders(
        l10n::text(ModelsText::OfferDetail), {{"size", format_model_size(download_size(*model, list.model))}});
    std::weak_ptr<ModelStates*> self = self_;
    shown->ask_download(std::string(model_summary(id)), std::move(detail), [this, self, key](bool download) {
        if (!self.lock()) return;
        // Closed before the answer is acted on, so that a later offer of this model can prompt
        // again.
        open_offers_.erase(key);
        if (download) start_model_download(key);
        // A download that could not start (no models folder) ends the wait as a refusal would.
        auto started = downloads_.find(key);
        // Checking the kind matters as well as finding the entry: a Failed entry from an earlier
        // attempt may still be there when the new start did nothing.
        if (!download || started == downloads_.end() || started->second.kind != Kind::Downloading) {
            call_waiters(key, false);
        }
    });
}

void ModelStates::offer_model_download(std::string_view id, WindowRef window) {
    // The empty callback is enough for a caller with nothing to continue: finish_download shows
    // the notice for success or failure itself.
    offer_model(id, std::move(window), [](bool, OfferWindow&) {});
}

bool ModelStates::report_removed_model(std::string_view id) {
    if (!removed_models::take(id)) return false;
    notice(std::string(l10n::text(ModelsText::ModelRemovedAsDamaged)), true);
    std::weak_ptr<ModelStates*> self = self_;
    // Owns a copy of the id, because a deferred run may come after the caller's string has gone.
    // The front window is looked up when the step runs, and without one no prompt appears.
    auto offer = [this, self, key = std::string(id)] {
        if (!self.lock() || !services_.front_window) return;
        if (WindowRef window = services_.front_window(); !window.expired()) offer_model_download(key, window);
    };
    if (services_.defer) {
        services_.defer(std::move(offer));
    } else {
        offer();
    }
    return true;
}

// Empty covers a model never downloaded as well as one whose download finished or was cancelled,
// since both outcomes erase the entry.
std::optional<ModelDownloadState> ModelStates::download_state(std::string_view id) const {
    auto found = downloads_.find(id);
    if (found == downloads_.end()) return std::nullopt;
    return found->second;
}

// Counts waiters whose windows have closed too; they are dropped only when call_waiters runs.
size_t ModelStates::waiting(std::string_view id) const {
    auto found = waiters_.find(id);
    return found == waiters_.end() ? 0 : found->second.size();
}

std::vector<ModelRow> ModelStates::rows() const {
    const ModelManifest& list = catalogue();
    // Read once, so that every row is judged against the same folder.
    auto dir = folder();
    std::vector<ModelRow> rows;
    for (const std::string& id : offered_ids_) {
        ModelRow row;
        row.id = id;
        row.name = std::string(model_title(id).title);
        const Model* model = find_model_entry(list.model, id);
        if (model) row.size = format_model_size(download_size(*model, list.model));
        auto state = downloads_.find(id);
        // The order of these checks sets which state wins: not in the build, then not for this
        // computer, then a running or failed download, and only then what is on disk. A model with
        // a Failed entry therefore shows as Failed even if an installed copy exists.
        if (!model || !available_in_build(*model, list.model)) {
            row.state = ModelRow::State::NotInBuild;
            row.note = std::string(l10n::text(ModelsText::StatusNotInBuild));
        } else if (!runs_here(*model, list.model)) {
            row.state = ModelRow::State::NotForThisComputer;
        } else if (state != downloads_.end() && state->second.kind == Kind::Downloading) {
            row.state = ModelRow::State::Downloading;
            row.progress = state->second.progress;
        } else if (state != downloads_.end()) {
            row.state = ModelRow::State::Failed;
            // Built anew from the cause on each call, so the row follows a change of language,
            // unlike the stored reason text.
            row.reason = download_failure_text(id, state->second.cause);
        } else {
            row.state = model_installed(list.model, dir, id) ? ModelRow::State::Installed : ModelRow::State::NotInstalled;
        }
        rows.push_back(std::move(row));
    }
    // What came with another model (the picture runtime with the people finder) takes room too:
    // once it is there it has a row of its own, so that it can be removed.
    for (const Model& model : list.model) {
        // Offered models already have their row from the loop above, so skipping them avoids a
        // second one.
        if (std::ranges::find(offered_ids_, model.id) != offered_ids_.end() || !model_installed(list.model, dir, model.id))
            continue;
        ModelRow row;
        row.id = model.id;
        row.name = std::string(model_title(model.id).title);
        row.size = format_model_size(download_size(model, list.model));
        row.state = ModelRow::State::Installed;
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {
// A static inside a function is made on first call, so the slot exists even if another file's
// static initialiser installs the services.
ModelServices& installed_services() {
    static ModelServices services;
    return services;
}
}  // namespace

namespace {
tavel_app::transcribe::ObtainRecognizer& installed_recognizers() {
    static tavel_app::transcribe::ObtainRecognizer obtain;
    return obtain;
}
}  // namespace

// Callers of speech_recognizers() read this slot by reference, so a later install takes effect for
// them, unlike the services copied by model_states().
void install_speech_recognizers(tavel_app::transcribe::ObtainRecognizer obtain) {
    installed_recognizers() = std::move(obtain);
}

const tavel_app::transcribe::ObtainRecognizer& speech_recognizers() { return installed_recognizers(); }

void install_model_services(ModelServices services) { installed_services() = std::move(services); }

ModelStates& model_states() {
    // Built once, from a copy of the services as they stand at the first call; installing others
    // afterwards does not reach this record.
    static ModelStates states(installed_services());
    return states;
}

}  // namespace shell::ml::app
