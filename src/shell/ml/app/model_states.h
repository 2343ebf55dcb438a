#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/job_board.h"
#include "shell/ml/catalogue.h"
#include "shell/ml/download.h"
#include "shell/ml/model_error.h"
#include "tavel_app/transcribe/transcribe.h"

// The application's side of on-device models, on the UI thread: the one record of their
// downloads, the download jobs followed to their end with a notice, stopping and deleting, and the
// offer that asks before a feature needs a model that is not there.
namespace shell::ml::app {

// A window a model offer is shown in.
class OfferWindow {
  public:
    virtual ~OfferWindow() = default;
    // The prompt with the buttons "Download" and "Cancel": true for Download; false for Cancel or
    // a prompt closed without an answer. Never answered before the call returns.
    virtual void ask_download(std::string message, std::string detail, std::function<void(bool)> done) = 0;
};
// Held weakly: what waits for a closed window is dropped.
using WindowRef = std::weak_ptr<OfferWindow>;

// Called once, inside its window: true when the model is ready, false when the download failed, was
// cancelled or the offer was declined.
using ModelReadyCallback = std::function<void(bool ready, OfferWindow& window)>;

struct ModelDownloadState {
    enum class Kind : uint8_t { Downloading, Failed };
    Kind kind = Kind::Downloading;
    float progress = 0.0f;  // Downloading, 0 to 1
    std::string reason;  // Failed: the error's display text (English, for the log)
    ModelError::Cause cause = ModelError::Cause::Other;  // Failed: what the user is told
};

// What the Models page shows of one offered model.
struct ModelRow {
    enum class State : uint8_t {
        NotInstalled,  // Download offered
        Downloading,  // Cancel offered; progress
        Installed,  // Delete offered
        Failed,  // Download offered again; reason
        NotForThisComputer,  // nothing offered
        NotInBuild,  // nothing offered; note
    };
    std::string id;
    std::string name;  // model_title, in the interface language
    std::string size;  // format_model_size of the download size
    State state = State::NotInstalled;
    float progress = 0.0f;
    // Failed: what went wrong, naming the model, in the interface language.
    std::string reason;
    // "Not available in this build" for NotInBuild, empty otherwise.
    std::string note;
};

struct ModelServices {
    // The app-wide notice; a new one replaces the one shown.
    std::function<void(std::string text, bool sticky)> notice;
    // Takes the notice away when it still shows this text.
    std::function<void(const std::string& text)> withdraw_notice;
    // Asks every window to redraw.
    std::function<void()> redraw;
    // Runs a step on the UI thread later; called from any thread.
    std::function<void(std::function<void()>)> post_to_ui;
    // Runs a step at the end of the current round of UI updates.
    std::function<void(std::function<void()>)> defer;
    // The active window, else the first open one; empty without windows.
    std::function<WindowRef()> front_window;
    std::function<std::optional<std::filesystem::path>()> models_dir;
    // The catalogue the downloads come from; the built-in one unless a test gives its own.
    const ModelManifest* catalogue = nullptr;
    // Product identifier of the user agent "{}/1.2.1 models".
    std::string product;
    // Starts the threads of the download jobs and of the two waits that follow each; a test
    // joins what it started.
    jobs::ThreadStarter starter = jobs::start_detached_thread;
    // Puts one download job on the board; start_download_job unless a test scripts the outcome.
    std::function<jobs::StartedJob<DownloadOutcome>(jobs::JobBoard&, DownloadRequest)> start_job = start_download_job;
};

class ModelStates {
  public:
    explicit ModelStates(ModelServices services = {});
    ModelStates(const ModelStates&) = delete;
    ModelStates& operator=(const ModelStates&) = delete;
    ~ModelStates();

    // The model ids the program offers, in the order added.
    const std::vector<std::string>& offered_ids() const { return offered_ids_; }
    // "speech-base", "speech-small", "speech-best" and "people", each added once.
    void add_builtin_model_ids();
    void add_offered_id(std::string id);

    // Starts a download unless one of that model runs; an unknown id, a model that cannot be
    // downloaded in this build, or no models folder does nothing.
    void start_model_download(std::string_view id);
    // Asks the running download to stop; it then ends cancelled.
    void stop_model_download(std::string_view id);
    // Removes every installed version; a failure is logged, not shown. Redraws in every case.
    void delete_model(std::string_view id);

    // Calls back at once with true when the model is installed; drops the callback silently for an
    // unknown model, one not made for this computer or not available in this build; otherwise asks
    // in the window (one prompt per model) and calls back when the download ends or the offer is
    // declined.
    void offer_model(std::string_view id, WindowRef window, ModelReadyCallback ready);
    void ensure_people_model(WindowRef window, ModelReadyCallback ready) {
        offer_model("people", std::move(window), std::move(ready));
    }
    void offer_model_download(std::string_view id, WindowRef window);

    // True when the model had been removed as damaged: the user is told now and asked whether to
    // download it again. False, and nothing shown, otherwise.
    bool report_removed_model(std::string_view id);

    std::optional<ModelDownloadState> download_state(std::string_view id) const;
    bool offer_open(std::string_view id) const { return open_offers_.contains(std::string(id)); }
    size_t waiting(std::string_view id) const;
    // The board of every download job; none before the first download.
    const jobs::JobBoard* job_board() const { return board_.get(); }

    // The Models page's rows, one per offered id in order.
    std::vector<ModelRow> rows() const;
    // Called on the UI thread whenever the rows may have changed (with every redraw); the calls
    // stop when the handle is dropped.
    [[nodiscard]] std::shared_ptr<void> observe(std::function<void()> changed);

  private:
    struct Waiter {
        WindowRef window;
        ModelReadyCallback ready;
    };
    struct CancelHandle {
        uint64_t job = 0;
    };

    const ModelManifest& catalogue() const;
    std::optional<std::filesystem::path> folder() const;
    void redraw() const;
    void notice(std::string text, bool sticky) const;
    // The two UI tasks of one download: its outcome, and its progress from the board.
    void run_model_download(std::string id, jobs::ResultReceiver<DownloadOutcome> outcome);
    void follow_download_progress(std::string id, uint64_t job);
    void finish_download(const std::string& id, std::optional<DownloadOutcome> outcome);
    void update_progress(const std::string& id, uint64_t job, float progress);
    void call_waiters(const std::string& id, bool ready);
    // Runs a blocking wait on a thread of its own; `then` runs on the UI thread while this record lives.
    void wait_then(std::function<std::function<void()>()> wait);

    ModelServices services_;
    std::vector<std::string> offered_ids_;
    std::map<std::string, ModelDownloadState, std::less<>> downloads_;
    std::map<std::string, CancelHandle, std::less<>> cancel_handles_;
    // The failure notice last shown for a model: a new attempt takes it away.
    std::map<std::string, std::string, std::less<>> failure_notices_;
    std::map<std::string, std::vector<Waiter>, std::less<>> waiters_;
    std::set<std::string, std::less<>> open_offers_;
    std::shared_ptr<jobs::JobBoard> board_;
    std::vector<std::weak_ptr<std::function<void()>>> observers_;
    // Steps posted to the UI thread find out through this whether the record is still there.
    std::shared_ptr<ModelStates*> self_;
};

// The application's one record, made with the program's services on first use.
ModelStates& model_states();
// Installs the program's services; before the first model_states() call.
void install_model_services(ModelServices services);

// The recogniser the transcription job uses: the program installs it when speech is built; none
// (a program built without its speech engine) fails every transcription with "the speech
// recogniser is missing from this installation".
void install_speech_recognizers(tavel_app::transcribe::ObtainRecognizer obtain);
const tavel_app::transcribe::ObtainRecognizer& speech_recognizers();

// The failure counts as a damaged download: the checksum did not match.
bool is_damaged_download(std::string_view text);
// What the user is told of a failed download: "{name} could not be downloaded: {reason}", the
// model's title and the cause's reason in the interface language.
std::string download_failure_text(std::string_view id, ModelError::Cause cause);

}  // namespace shell::ml::app
