// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/core/recovery_files.h"
#include "tavel_app/editor/window/editor_window.h"
#include "tavel_app/editor/window/assistant_tools.h"
#include "tavel_app/editor/window/context_menus.h"

#include "shell/run/editor_host.h"

#include "shell/home/start_screen.h"
#include "shell/run/editor_home.h"
#include "shell/learn/learn_panel.h"
#include "shell/run/learn_host.h"
#include "shell/run/models_source.h"

#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include "logging/log.h"
#include "platform/folders/folders.h"
#include "shell/app/app_info.h"
#include "shell/app/folders.h"
#include "shell/instance/instance.h"
#include "shell/ml/catalogue.h"
#include "shell/ml/model_files.h"
#include "shell/ml/models_folder.h"
#include "shell/ml/names.h"
#include "shell/prefs/settings.h"
#include "shell/recovery/recovery.h"
#include "shell/selftest/fixture.h"

#include <fmt/format.h>
#include <unistd.h>

namespace shell::run {

namespace core = tavel_app::editor::core;

// The model offer asked through the editor window's own prompts.
class WindowOffer final : public ml::app::OfferWindow {
public:
    // Takes a function and not the dialogs themselves, because the offer is built before the
    // editor window whose dialogs it uses.
    explicit WindowOffer(std::function<core::Dialogs*()> dialogs) : dialogs_(std::move(dialogs)) {}
    void ask_download(std::string message, std::string detail, std::function<void(bool)> done) override {
        // With no editor window the answer is no at once, so whoever asked is not left waiting.
        if (core::Dialogs* dialogs = dialogs_())
            dialogs->ask_download(std::move(message), std::move(detail), std::move(done));
        else
            done(false);
    }

private:
    std::function<core::Dialogs*()> dialogs_;
};

// This run's recovery session as the editor sees it.
class SessionRecovery final : public core::RecoveryFiles {
public:
    std::optional<std::filesystem::path> session_folder() override { return recovery::recovery_session_folder(); }
    // False means that this run has no session folder and nothing was handed on. True means that
    // the record was passed to the recovery code, with its original path as text if it has one.
    bool write_record(std::uint32_t session_id, const core::RecoveryRecord& record) override {
        if (!recovery::recovery_session_folder())
            return false;
        recovery::write_recovery_info(session_id, {record.name,
                                                   record.original ? std::optional(record.original->string()) : std::nullopt,
                                                   record.saved_at});
        return true;
    }
    void remove(std::uint32_t session_id) override { recovery::remove_recovery_files(session_id); }
    void delete_session() override { recovery::delete_this_session(); }
};

namespace {

constexpr std::string_view kTarget = "shell::run";

// Where file dialogs start when nothing nearer is known: the user's Videos folder as the desktop
// names it (its user folders), else home.
std::vector<std::filesystem::path> save_folders() {
    // The order is the preference: Videos first, then home. Either can be missing, so callers must
    // accept one folder or none.
    std::vector<std::filesystem::path> folders;
    if (const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation); !videos.isEmpty())
        folders.emplace_back(videos.toStdString());
    if (auto home = platform::folders::home())
        folders.push_back(*home);
    return folders;
}

// The data folder; without one a folder of this user's own in the temporary folder, never a shared
// one in which another user could have put a link.
std::expected<std::filesystem::path, std::string> demo_base() {
    // The data folder is returned as it is; the steps below run only when there is none.
    if (auto data = app_data_dir())
        return *data;
    std::error_code error;
    // The overload with an error code does not throw, so a missing temporary folder comes back as
    // the error text like the other failure here.
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        return std::unexpected(error.message());
    // The user's number is part of the name: user 1000 gets a folder ending in "-1000" and user
    // 1001 another, so two people on one machine do not meet in the same place.
    const std::filesystem::path folder = temporary / fmt::format("{}-{}", app().app_id, ::getuid());
    // If the folder cannot be made private, the demo gets an error and not a folder that others
    // might reach.
    if (auto made = ensure_private_folder(folder); !made)
        return std::unexpected(common::to_string(made.error()));
    return folder;
}

// A setter of one preference: the current preferences with that field changed, handed to replace.
// Without a source of the current ones there is nothing to change.
template <typename T>
std::function<void(T)> preference_setter(std::function<prefs::Preferences()> preferences,
                                         std::function<void(prefs::Preferences)> replace, T prefs::Preferences::*field) {
    // The member pointer picks the field, so one template serves preferences of different types,
    // and T follows from the field's own type.
    return [preferences = std::move(preferences), replace = std::move(replace), field](T value) {
        // Calling an empty std::function throws, so both are tested before use; the setter then
        // does nothing.
        if (!preferences || !replace)
            return;
        // The preferences are read at the moment of the change, not when the setter was made. If
        // snap was switched since then, storing an export preset keeps the new snap value and does
        // not write the old one back.
        prefs::Preferences next = preferences();
        next.*field = value;
        replace(next);
    };
}

}  // namespace

// Fills in the window's services first, then builds the window from them and last connects what
// needs the finished window. Callbacks that reach the editor through this test editor_, since they
// are made before the window is.
EditorHost::EditorHost(MainWindow& window, EditorHostServices services)
    : recovery_(std::make_unique<SessionRecovery>()) {
    tavel_app::editor::window::WindowServices s;
    // The window gets a plain pointer and recovery_ keeps the ownership, so the host's object must
    // live as long as the window uses it.
    s.recovery = recovery_.get();
    offer_window_ = std::make_shared<WindowOffer>(
        [this]() -> core::Dialogs* { return editor_ ? &editor_->entity().dialogs() : nullptr; });
    s.speech.job.obtain = ml::app::speech_recognizers();
    s.speech.model_installed = [](std::string_view id) { return ml::model_installed(id); };
    s.speech.offer_model = [window = ml::app::WindowRef(offer_window_)](std::string_view id,
                                                                        std::function<void(bool)> ready) {
        // The states answer with a result and the window that asked; the editor wants only the
        // result, so the window is dropped here.
        ml::app::model_states().offer_model(id, window,
                                            [ready = std::move(ready)](bool ok, ml::app::OfferWindow&) { ready(ok); });
    };
    s.speech.report_removed_model = [](std::string_view id) { return ml::app::model_states().report_removed_model(id); };
    s.speech.gpu_allowed = [] { return ml::gpu_allowed(ml::models_dir()); };
    // One copy of the source is shared out to the callbacks below. It may be empty, and each of
    // them tests it before calling.
    auto preferences = services.preferences;
    // Asked for as a function, so the editor sees the preferences of the moment. Without a source
    // it gets the defaults of EditorSettings. A new preference has to be copied here too before
    // the editor can see it.
    s.settings = [preferences] {
        core::EditorSettings settings;
        if (preferences) {
            // One reading serves all the fields, so they belong to the same state of the
            // preferences.
            const prefs::Preferences p = preferences();
            settings.recent_limit = p.recent_limit;
            settings.backup_on_save = p.backup_on_save;
            settings.sequence_preset = p.sequence_preset;
            settings.advanced = p.advanced;
            settings.snap = p.snap;
            settings.linked = p.linked;
            settings.transition_seconds = p.transition_seconds;
            settings.export_preset = p.export_preset;
            settings.ripple_speed = p.ripple_speed;
            settings.speech_language = p.speech_language;
            settings.speech_quality = p.speech_quality;
            settings.show_guides = p.show_guides;
            settings.transition = p.transition;
        }
        return settings;
    };
    // Turns the editor's list into the JSON that the services store. It is all or nothing: if one
    // path out of five cannot be written as text, the other four are not stored either.
    s.store_recent = [store = services.store_recent_json](const std::vector<std::filesystem::path>& list) {
        prefs::RecentFiles recent;
        for (const auto& p : list)
            recent.paths.push_back(p.string());
        // A path that is not text would be written mangled: the file keeps its earlier list.
        auto text = recent.checked_json();
        if (!text) {
            logging::log(logging::Level::Warn, kTarget, "recent files: {}", common::to_string(text.error()));
            return;
        }
        if (store)
            store(std::move(*text));
    };
    for (const auto& p : services.recent)
        s.recent.emplace_back(p);
    s.save_folders = save_folders();
    s.documents_folder = documents_folder();
    s.pictures_folder = platform::folders::pictures();
    s.set_advanced = services.set_advanced_mode;
    s.store_speech_language =
        preference_setter(preferences, services.replace_preferences, &prefs::Preferences::speech_language);
    s.store_export_preset = preference_setter(preferences, services.replace_preferences, &prefs::Preferences::export_preset);
    s.store_ripple_speed = preference_setter(preferences, services.replace_preferences, &prefs::Preferences::ripple_speed);
    s.store_snap = preference_setter(preferences, services.replace_preferences, &prefs::Preferences::snap);
    s.store_linked = preference_setter(preferences, services.replace_preferences, &prefs::Preferences::linked);
    s.local_paths_of_urls = [](const std::vector<std::string>& urls) {
        std::vector<std::filesystem::path> paths;
        for (const std::string& path : instance::paths_from_file_urls(urls))
            paths.emplace_back(path);
        return paths;
    };
    // Without preferences the answer is 0, as for the speech language and quality below.
    s.panels.default_transition = [preferences] { return preferences ? preferences().transition : uint8_t{0}; };
    // The first model of the People kind decides. If it does not run here the answer is no, even
    // if a later one of that kind would; with none in the catalogue the answer is no as well.
    s.panels.people_runs = [] {
        const auto& models = ml::model_catalogue().model;
        for (const ml::Model& model : models)
            if (model.kind == ml::ModelKind::People) return ml::runs_here(model, models);
        return false;
    };
    // An id that the catalogue does not know counts as a model that does not run here.
    s.speech.model_runs_here = [](std::string_view id) {
        const auto& models = ml::model_catalogue().model;
        const ml::Model* model = ml::find_model_entry(models, id);
        return model != nullptr && ml::runs_here(*model, models);
    };
    s.panels.speech.speech_language = [preferences] { return preferences ? preferences().speech_language : uint8_t{0}; };
    s.panels.speech.speech_quality = [preferences] { return preferences ? preferences().speech_quality : uint8_t{0}; };
    s.panels.speech.set_speech_quality =
        preference_setter(preferences, services.replace_preferences, &prefs::Preferences::speech_quality);
    // "Getting the speech model n%" and its Cancel follow the app's record of downloads.
    auto downloads = speech_model_downloads([]() -> ml::app::ModelStates& { return ml::app::model_states(); });
    s.panels.speech.model_download_progress = std::move(downloads.progress);
    s.panels.speech.stop_model_download = std::move(downloads.stop);
    // Title and description come from the names table and the size from the catalogue. An id that
    // is not in the catalogue keeps an empty size.
    s.panels.speech.model_text = [](std::string_view id) {
        const ml::ModelTitle title = ml::model_title(id);
        tavel_app::editor::panels::SpeechModelText text{std::string(title.title), std::string(title.description), {}};
        const auto& models = ml::model_catalogue().model;
        for (const ml::Model& model : models)
            if (model.id == id) text.size = ml::format_model_size(ml::download_size(model, models));
        return text;
    };
    s.end_run = services.end_run;
    // The maker of dialogs is optional: without one s.dialogs stays as WindowServices set it.
    if (services.dialogs)
        s.dialogs = services.dialogs(&window);
    // The window's close asked about every unsaved tab: the run ends without asking again.
    s.close_window = [this] {
        if (editor_) editor_->ops().finish_quit();
    };
    s.demo_base = demo_base;
    s.demo_fixture = selftest::selftest_fixture;
    // Both views outlive neither the window nor this host; they reach each other through these.
    auto window_ref = std::make_shared<QPointer<tavel_app::editor::window::EditorWindow>>();
    // The callbacks below share these two pointers, which start empty: the first is filled once
    // the window is built, the second when start_view runs. Until then they give null, and as
    // QPointers they go back to null when Qt deletes the widget.
    auto start_ref = std::make_shared<QPointer<home::StartScreen>>();
    // The learn panel and the start screen share this one object, so both show the same tasks and
    // guides.
    auto content = editor_home_content([this] { return editor_; });
    s.learn_view = [window_ref, start_ref, content] {
        return make_learn_panel({.editor = [window_ref] { return window_ref->data(); },
                                 .start = [start_ref] { return start_ref->data(); },
                                 .content = content,
                                 .guides = [content] { return content->guides(); },
                                 .data_folder = [] { return app_data_dir(); }});
    };
    // Run by the window when it wants its start screen, which can be while the window is still
    // being built. That is why start_ is tested after the window exists, and why the callbacks
    // here look the editor up at each call.
    s.start_view = [this, services, content, window_ref, start_ref] {
        home::StartServices start;
        start.content = content;
        start.learn_panel = [window_ref]() -> QWidget* { return *window_ref ? (*window_ref)->lend_learn_view() : nullptr; };
        start.app_name = std::string(app().product_name);
        start.version = std::string(app().version);
        start.preferences = services.preferences;
        start.set_preferences = services.replace_preferences;
        start.ask_open_paths = [this](std::string title, std::function<void(std::vector<std::string>)> done) {
            if (!editor_) return;
            editor_->entity().dialogs().ask_open_paths(
                std::move(title), [done = std::move(done)](std::vector<std::filesystem::path> chosen) {
                    // The dialogs speak in filesystem paths and the start screen in strings, so
                    // the chosen files are converted on the way back.
                    std::vector<std::string> paths;
                    for (const auto& p : chosen) paths.push_back(p.string());
                    done(std::move(paths));
                });
        };
        start.toast = [this](std::string message) {
            if (editor_) editor_->entity().dialogs().toast(std::move(message));
        };
        // Work handed over while there is no editor is dropped, not kept for later.
        start.run_in_background = [this](std::function<void()> work) {
            if (editor_) editor_->entity().executor().run_in_background(std::move(work));
        };
        start.show_in_folder = [](const std::string& path) { tavel_app::editor::window::reveal_in_file_manager(path); };
        // Unlike the demo, the samples have no temporary folder to fall back on: without a data
        // folder there is no place for them.
        start.samples_folder = []() -> std::optional<std::filesystem::path> {
            if (auto data = app_data_dir()) return *data / "samples";
            return std::nullopt;
        };
        start_ = new home::StartScreen(std::move(start));
        *start_ref = start_;
        return start_;
    };
    // The services are moved away here, so each one must be set above this line; a change to s
    // further down would reach nobody.
    editor_ = new tavel_app::editor::window::EditorWindow(std::move(s), &window);
    *window_ref = editor_;
    // A download's progress and end show in the speech panel as they come.
    models_follow_ = ml::app::model_states().observe(
        [editor = QPointer<tavel_app::editor::window::EditorWindow>(editor_)] {
            // The pointer reads null once the window is deleted, so a download that reports late
            // does nothing.
            if (editor) editor->entity().notify();
        });
    // Set only if the window asked for its start screen while it was being built. The connection
    // has to wait until here because it needs the window's entity.
    if (start_) {
        // start_ is also the context of the connection, so Qt drops it when the screen is deleted
        // and the captured pointer is not used after that.
        QObject::connect(&editor_->entity(), &tavel_app::editor::window::EditorEntity::changed, start_,
                         [start = start_] { start->refresh(); });
        // Changes made before the connection were not seen, so the screen is brought up to date
        // once by hand.
        start_->refresh();
    }
}

// Defaulted below the definitions of SessionRecovery and WindowOffer, because a unique_ptr can
// delete only a complete type.
EditorHost::~EditorHost() = default;

// From here on the host's methods use editor_ without a test: the constructor has set it by the
// time anyone can call them.
std::shared_ptr<tavel_app::ai::tools::ToolEnvironment> EditorHost::tool_environment() {
    return tavel_app::editor::window::make_tool_environment(editor_->entity(), editor_);
}

void EditorHost::set_assistant_chip(std::optional<tavel_app::editor::window::AssistantChip> chip) {
    editor_->set_assistant_chip(std::move(chip));
}

QWidget* EditorHost::content() { return editor_; }

void EditorHost::open_paths(const std::vector<std::string>& paths) {
    std::vector<std::filesystem::path> list;
    for (const auto& path : paths) {
        // Each path is logged before the editor is given the list, so the log names the file even
        // when opening it goes wrong.
        logging::log(logging::Level::Info, kTarget, "open {}", path);
        list.emplace_back(path);
    }
    editor_->ops().open_paths(list);
}

void EditorHost::offer_recovered(const std::vector<recovery::RecoveryJournal>& journals) {
    std::vector<core::KeptDocument> kept;
    for (const auto& journal : journals) {
        // A journal that cannot be offered is passed over and left as it is, not discarded: of
        // three with one such, the editor is offered two.
        if (!journal.offerable())
            continue;
        logging::log(logging::Level::Info, kTarget, "recoverable {} ({})", journal.name, journal.document.string());
        // The callback holds its own copy of the journal, since the caller's list may be gone by
        // the time the user decides to discard the work.
        kept.push_back({journal.document, journal.name, journal.original, [journal] { journal.discard(); }});
    }
    editor_->ops().offer_kept_work(std::move(kept), app().product_name);
}

void EditorHost::open_demo() {
    logging::log(logging::Level::Info, kTarget, "the demo project is asked for");
    editor_->ops().open_demo();
}

bool EditorHost::may_close() { return editor_->ops().window_should_close(); }

namespace {

// Looks the host up at each command, so the hooks can be made before the editor and outlast it.
// Each command has an answer for the time without one: quitting goes to the platform, waiting work
// goes on at once, and the recent list counts as empty.
class EditorShellHooks final : public ShellHooks {
public:
    EditorShellHooks(std::function<EditorHost*()> host, std::function<prefs::PreferencesHolder*()> preferences,
                     prefs::PreferenceEffects& effects)
        : host_(std::move(host)), preferences_(std::move(preferences)), effects_(effects) {}
    void quit() override {
        if (EditorHost* host = host_()) {
            host->editor().ops().quit();
            return;
        }
        platform_quit();
    }
    // Goes straight to finish_quit, the step with which a window whose tabs were already asked
    // about ends the run, where quit() above starts from the editor's own quit.
    void quit_keeping_work() override {
        if (EditorHost* host = host_()) {
            host->editor().ops().finish_quit();
            return;
        }
        platform_quit();
    }
    // Without a host there are no documents to ask about, so the continuation runs before this
    // returns. With one, the editor decides when it runs, and callers must be ready for both.
    void settle_documents(std::function<void()> continuation) override {
        if (EditorHost* host = host_()) {
            host->editor().ops().settle_unsaved_then(std::move(continuation));
            return;
        }
        // An empty function would throw when called.
        if (continuation)
            continuation();
    }
    // EditorHome tests this before it asks for the recent documents.
    bool is_installed() const override { return true; }
    bool has_recent_documents() const override {
        EditorHost* host = host_();
        return host && !host->editor().ops().recent().empty();
    }
    void forget_recent_documents() override {
        if (EditorHost* host = host_())
            host->editor().ops().clear_recent();
    }
    // Points into this object, so it is valid only as long as the hooks are.
    DocumentHost* document_host() override { return &documents_; }
    std::vector<controls::ExtraPage> settings_pages() const override { return {controls::editing_page()}; }
    std::vector<QWidget*> settings_rows(const controls::SettingsPage& page) override {
        // Both the function and the holder it returns may be missing. Either way the page gets no
        // rows, since there would be no preferences for them to show or change.
        prefs::PreferencesHolder* holder = preferences_ ? preferences_() : nullptr;
        if (!holder)
            return {};
        return controls::settings_rows(page, *holder, effects_);
    }

private:
    class Documents final : public DocumentHost {
    public:
        explicit Documents(EditorShellHooks& hooks) : hooks_(hooks) {}
        void open_paths(std::vector<std::string> paths) override {
            // Puts the opening off to the next turn of the event loop, so the caller can finish
            // first. The host is looked up when the timer fires: one built in the meantime gets
            // the paths, and without one they are dropped.
            QTimer::singleShot(0, [this, paths = std::move(paths)] {
                if (EditorHost* host = hooks_.host_())
                    host->open_paths(paths);
            });
        }

    private:
        // A nested class may use the private members of the class around it, which is how the
        // timer above reaches host_.
        EditorShellHooks& hooks_;
    };

    std::function<EditorHost*()> host_;
    std::function<prefs::PreferencesHolder*()> preferences_;
    // Held by reference, so the caller's effects must outlive the hooks.
    prefs::PreferenceEffects& effects_;
    // Gets *this while the hooks are still being built, which works because Documents only stores
    // the reference and uses it later.
    Documents documents_{*this};
};

}  // namespace

std::unique_ptr<ShellHooks> editor_shell_hooks(std::function<EditorHost*()> host,
                                               std::function<prefs::PreferencesHolder*()> preferences,
                                               prefs::PreferenceEffects& effects) {
    return std::make_unique<EditorShellHooks>(std::move(host), std::move(preferences), effects);
}

}  // namespace shell::run
