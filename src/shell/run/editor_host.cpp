// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/core/recovery_files.h"
#include "tavel_app/editor/window/editor_window.h"
#include "tavel_app/editor/window/assistant_tools.h"

#include "shell/run/editor_host.h"

#include <QTimer>

#include "logging/log.h"
#include "platform/folders/folders.h"
#include "shell/app/app_info.h"
#include "shell/app/folders.h"
#include "shell/prefs/settings.h"
#include "shell/recovery/recovery.h"

namespace shell::run {

namespace core = tavel_app::editor::core;

// This run's recovery session as the editor sees it.
class SessionRecovery final : public core::RecoveryFiles {
public:
    std::optional<std::filesystem::path> session_folder() override { return recovery::recovery_session_folder(); }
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

std::vector<std::filesystem::path> save_folders() {
    std::vector<std::filesystem::path> folders;
    if (auto home = platform::folders::home())
        folders.push_back(*home / "Videos");
    if (auto documents = documents_folder())
        folders.push_back(*documents);
    return folders;
}

}  // namespace

EditorHost::EditorHost(MainWindow& window, EditorHostServices services)
    : recovery_(std::make_unique<SessionRecovery>()) {
    tavel_app::editor::window::WindowServices s;
    s.recovery = recovery_.get();
    auto preferences = services.preferences;
    s.settings = [preferences] {
        core::EditorSettings settings;
        if (preferences) {
            const prefs::Preferences p = preferences();
            settings.recent_limit = p.recent_limit;
            settings.backup_on_save = p.backup_on_save;
            settings.sequence_preset = p.sequence_preset;
        }
        return settings;
    };
    s.store_recent = [store = services.store_recent_json](const std::vector<std::filesystem::path>& list) {
        prefs::RecentFiles recent;
        for (const auto& p : list)
            recent.paths.push_back(p.string());
        if (store)
            store(recent.to_json());
    };
    for (const auto& p : services.recent)
        s.recent.emplace_back(p);
    s.save_folders = save_folders();
    s.set_advanced = [preferences, replace = services.replace_preferences](bool on) {
        if (!preferences || !replace)
            return;
        prefs::Preferences next = preferences();
        next.advanced = on;
        replace(next);
    };
    s.end_run = services.end_run;
    s.close_window = [] {};
    editor_ = new tavel_app::editor::window::EditorWindow(std::move(s), &window);
}

EditorHost::~EditorHost() = default;

std::shared_ptr<tavel_app::ai::tools::ToolEnvironment> EditorHost::tool_environment() {
    return tavel_app::editor::window::make_tool_environment(editor_->entity(), editor_);
}

void EditorHost::set_assistant_indicator(std::optional<std::string> text) {
    editor_->set_assistant_indicator(std::move(text));
}

QWidget* EditorHost::content() { return editor_; }

void EditorHost::open_paths(const std::vector<std::string>& paths) {
    std::vector<std::filesystem::path> list;
    for (const auto& path : paths) {
        logging::log(logging::Level::Info, kTarget, "open {}", path);
        list.emplace_back(path);
    }
    editor_->ops().open_paths(list);
}

void EditorHost::offer_recovered(const std::vector<recovery::RecoveryJournal>& journals) {
    std::vector<core::KeptDocument> kept;
    for (const auto& journal : journals) {
        if (!journal.offerable())
            continue;
        logging::log(logging::Level::Info, kTarget, "recoverable {} ({})", journal.name, journal.document.string());
        kept.push_back({journal.document, journal.name, journal.original, [journal] { journal.discard(); }});
    }
    editor_->ops().offer_kept_work(std::move(kept), app().product_name);
}

bool EditorHost::may_close() { return editor_->ops().window_should_close(); }

namespace {

class EditorShellHooks final : public ShellHooks {
public:
    explicit EditorShellHooks(std::function<EditorHost*()> host) : host_(std::move(host)) {}
    void quit() override {
        if (EditorHost* host = host_()) {
            host->editor().ops().quit();
            return;
        }
        platform_quit();
    }
    void settle_documents(std::function<void()> continuation) override {
        if (EditorHost* host = host_()) {
            host->editor().ops().close_document({}, std::move(continuation));
            return;
        }
        if (continuation)
            continuation();
    }
    bool is_installed() const override { return true; }
    bool has_recent_documents() const override {
        EditorHost* host = host_();
        return host && !host->editor().ops().recent().empty();
    }
    void forget_recent_documents() override {
        if (EditorHost* host = host_())
            host->editor().ops().forget_recent();
    }
    DocumentHost* document_host() override { return &documents_; }

private:
    class Documents final : public DocumentHost {
    public:
        explicit Documents(EditorShellHooks& hooks) : hooks_(hooks) {}
        void open_paths(std::vector<std::string> paths) override {
            QTimer::singleShot(0, [this, paths = std::move(paths)] {
                if (EditorHost* host = hooks_.host_())
                    host->open_paths(paths);
            });
        }

    private:
        EditorShellHooks& hooks_;
    };

    std::function<EditorHost*()> host_;
    Documents documents_{*this};
};

}  // namespace

std::unique_ptr<ShellHooks> editor_shell_hooks(std::function<EditorHost*()> host) {
    return std::make_unique<EditorShellHooks>(std::move(host));
}

}  // namespace shell::run
