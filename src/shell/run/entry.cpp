// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/window/editor_window.h"

#include "shell/run/entry.h"
#include "shell/run/editor_host.h"

#include <fmt/format.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QUrl>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QExposeEvent>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <thread>
#include <unistd.h>

#include "l10n/language.h"
#include "logging/log.h"
#include "shell/actions/actions.h"
#include "shell/ai/assistant_config.h"
#include "shell/ai/identity.h"
#include "shell/ai/mcp/server.h"
#ifdef ZVP_TEST_EDITOR_END
#include "shell/ai/test_editor_end.h"
#endif
#include "shell/app/app_info.h"
#include "shell/app/folders.h"
#include "shell/selftest/runner.h"
#include "shell/instance/instance.h"
#include "shell/logs/crash_note.h"
#include "shell/logs/log_file.h"
#include "shell/menus/menus.h"
#include "shell/ml/catalogue.h"
#include "shell/ml/app/model_states.h"
#include "shell/ml/app/program_services.h"
#include "shell/ml/models_folder.h"
#include "shell/ml/people_files.h"
#include "shell/prefs/holder.h"
#include "shell/prefs/settings.h"
#include "shell/prefs/settings_writer.h"
#include "shell/recovery/recovery.h"
#include "shell/run/about_dialog.h"
#include "shell/run/ai_connect.h"
#include "shell/run/main_window.h"
#include "shell/run/models_source.h"
#ifdef ZVP_TEST_EDITOR_END
#include "shell/run/test_editor.h"
#include "shell/run/test_script.h"
#endif
#include "shell/run/settings_notices.h"
#include "shell/run/shell_hooks.h"
#include "shell/run/update_host.h"
#include "shell/run/system_look.h"
#include "shell/run/toolkit_language.h"
#include "shell/run/window_placement.h"
#include "shell/settings/assistant_page.h"
#include "shell/settings/settings.h"
#include "ui/kit/action.h"
#include "ui/kit/app_menus.h"
#include "ui/logo/logo.h"
#include "ui/kit/flags.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"

namespace shell::run {
namespace {

constexpr std::string_view kTarget = "shell::run";

const ui::kit::ColorOverrides kLightOverrides = {
    {"overlay", "#0000005c"},        {"title_bar.background", "#f4f4f5"}, {"title_bar.border", "#d9d9dc"},
    {"sidebar.background", "#f4f4f5"}, {"sidebar.border", "#d9d9dc"},     {"sidebar.accent.background", "#e4e4e7"},
};
const ui::kit::ColorOverrides kDarkOverrides = {
    {"overlay", "#0000007a"},
    {"background", "#1e1e20"},
    {"border", "#3a3a3d"},
    {"input.border", "#3a3a3d"},
    {"popover.background", "#28282b"},
    {"muted.background", "#323235"},
    {"accent.background", "#323235"},
    {"secondary.background", "#323235"},
    {"title_bar.background", "#2a2a2d"},
    {"title_bar.border", "#0e0e0f"},
    {"sidebar.background", "#2a2a2d"},
    {"sidebar.border", "#0e0e0f"},
    {"sidebar.accent.background", "#3a3a3e"},
    {"danger.background", "#e5484d"},
    {"danger.foreground", "#ffffff"},
    {"danger.hover.background", "#ec5d61"},
    {"danger.active.background", "#d13b40"},
    {"button.danger.background", "#e5484d"},
    {"button.danger.foreground", "#ffffff"},
    {"button.danger.hover.background", "#ec5d61"},
    {"button.danger.active.background", "#d13b40"},
};
const ui::kit::ColorOverrides kLightBrand = {
    {"primary.active.background", "#ad080c"}, {"primary.background", "#d70a0f"}, {"primary.foreground", "#ffffff"},
    {"primary.hover.background", "#c2090d"},  {"ring", "#d70a0f80"},             {"selection.background", "#d70a0f29"},
};
const ui::kit::ColorOverrides kDarkBrand = {
    {"primary.active.background", "#c42d31"}, {"primary.background", "#cf3236"}, {"primary.foreground", "#ffffff"},
    {"primary.hover.background", "#d93a3e"},  {"ring", "#e0474b99"},             {"selection.background", "#cf32364d"},
};

// Everything the run needs once it is inside the event loop.
struct Run {
    std::vector<std::string> paths;
    std::future<prefs::LoadedSettings> loader;
    std::shared_ptr<instance::InboxChannel> inbox;
    std::unique_ptr<SystemLook> look = desktop_look();
    std::unique_ptr<prefs::PreferencesHolder> preferences;
    prefs::PreferencesHolder::Subscription menus_follow_preferences;
    std::shared_ptr<update::Updates> updates;
    update::Updates::Subscription settings_follow_updates;
    std::shared_ptr<void> settings_follow_models;
    MainWindow* window = nullptr;
    EditorHost* editor = nullptr;
    // What the assistant's tools reach of the main window's editor.
    std::shared_ptr<tavel_app::ai::tools::ToolEnvironment> tools;
    bool quitting = false;
    int status = 0;
    bool menus_built = false;
    bool menus_pending = false;
    // Set once the loader's result is in; what the saves may do to the files it found.
    std::optional<prefs::GuardedSettingsFile> preferences_file;
    std::optional<prefs::GuardedSettingsFile> window_file;
    std::optional<prefs::GuardedSettingsFile> recent_file;
};

Run* g_run = nullptr;

// Tells the log once the window's first picture is on the screen: the window system has shown it
// and its contents have been painted into it, which is when a user first sees the program.
class FirstPaintNote : public QObject {
  public:
    explicit FirstPaintNote(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // The exposed window paints while this event is handled; the note follows it.
            QTimer::singleShot(0, this, [this] {
                logging::log(logging::Level::Info, kTarget, "window painted");
                deleteLater();
            });
        }
        return false;
    }
};

void note_first_paint(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) return;
    auto* note = new FirstPaintNote(window);
    handle->installEventFilter(note);
    // A window system that exposes the window while it is shown has painted it already.
    if (handle->isExposed()) {
        QExposeEvent shown{QRegion(QRect(QPoint(), handle->size()))};
        note->eventFilter(handle, &shown);
    }
}
int g_signal_pipe[2] = {-1, -1};

class Effects : public prefs::PreferenceEffects {
public:
    std::uint8_t system_language() override { return static_cast<std::uint8_t>(l10n::system_language()); }
    void set_language(std::uint8_t language) override {
        l10n::set_language(static_cast<l10n::Language>(language));
        use_toolkit_language(l10n::current_language());
    }
    void apply_appearance(prefs::Appearance appearance) override {
        ui::kit::AppFlags::instance().set_appearance(static_cast<std::uint8_t>(appearance));
        const bool dark = appearance == prefs::Appearance::Dark ||
                          (appearance == prefs::Appearance::System && g_run->look->prefers_dark().value_or(false));
        ui::kit::show_dark_theme(dark);
    }
    void set_advanced(bool on) override { ui::kit::AppFlags::instance().set_advanced(on); }
    void recompute_reduced_motion(bool preference) override {
        // A failed question means animations stay on.
        ui::kit::AppFlags::instance().set_reduced_motion(preference || !g_run->look->animations_enabled().value_or(true));
    }
    void redraw_all() override { ui::kit::redraw_all_windows(); }
};

Effects& effects() {
    static Effects e;
    return e;
}

void save_settings_file(std::optional<prefs::GuardedSettingsFile>& file, std::string text) {
    if (file)
        file->save(prefs::settings_writer(), std::move(text));
}

// The theme after the desktop reported its appearance: with "system" it follows, otherwise the
// chosen appearance stays.
void follow_system_appearance(std::optional<bool> desktop_dark) {
    ui::kit::show_dark_theme(theme_dark_for(ui::kit::AppFlags::instance().appearance(), desktop_dark));
}

// Writing to support: a mail to the build's support address in the desktop's mail program.
void contact_support() {
    const std::string address = app().support_address ? app().support_address() : std::string();
    if (address.empty()) {
        logging::log(logging::Level::Info, kTarget, "shell::ContactSupport: this build has no support address");
        return;
    }
    QUrl mail;
    mail.setScheme("mailto");
    mail.setPath(QString::fromStdString(address));
    QDesktopServices::openUrl(mail);
}

// The end of the run once what is unsaved is settled or kept: the placement is written and the
// loop ends once the settings are on disk.
void end_run() {
    if (!g_run || g_run->quitting)
        return;
    g_run->quitting = true;
    if (g_run->window)
        save_settings_file(g_run->window_file, prefs::write_window_state(g_run->window->placement()));
    prefs::settings_writer().wait_idle();
    QApplication::exit(g_run->status);
}

// Every quit (the menu, the window's close, the quit signals) goes through the installed hooks:
// the editor settles its unsaved tabs first; without one nothing of this run is left to recover.
void quit_run() {
    if (!g_run || g_run->quitting)
        return;
    shell_hooks().quit();
}

// The session's state as the editor's title bar shows it.
std::optional<tavel_app::editor::window::AssistantChip> assistant_chip(const ai::session::Session& session) {
    using Chip = tavel_app::editor::window::AssistantChip;
    const auto shown = session.indicator();
    if (!shown)
        return std::nullopt;
    switch (shown->state) {
        case ai::session::Session::Indicator::State::On: return Chip{shown->text, Chip::State::On};
        case ai::session::Session::Indicator::State::Connected: return Chip{shown->text, Chip::State::Connected};
        case ai::session::Session::Indicator::State::Working: return Chip{shown->text, Chip::State::Working};
    }
    return std::nullopt;
}

std::optional<bool> assistant_menu_state() {
    if (!AiConnect::is_available())
        return std::nullopt;
    return AiConnect::is_on();
}

// The menus are built anew only when something they show changed: every rebuild replaces the
// window's menus and the title bar's strip.
void rebuild_menus() {
    if (!g_run || !g_run->window)
        return;
    const prefs::Preferences p = g_run->preferences->current();
    const bool document_open = g_run->editor && g_run->editor->editor().entity().editor().active_tab() != nullptr;
    const auto bar = menus::build_app_menus({.snap = p.snap,
                                             .linked = p.linked,
                                             .appearance = ui::kit::AppFlags::instance().appearance(),
                                             .assistant_on = assistant_menu_state(),
                                             .document_open = document_open},
                                            app().product_name);
    auto shown = menus::kit_menus(bar);
    if (g_run->menus_built && shown == ui::kit::app_menus())
        return;
    g_run->menus_built = true;
    ui::kit::set_app_menus(std::move(shown));
    g_run->window->set_menus(bar);
}

// Many redraws in one pass of the event loop make one rebuild after it.
void rebuild_menus_soon() {
    if (!g_run || g_run->menus_pending)
        return;
    g_run->menus_pending = true;
    QTimer::singleShot(0, qApp, [] {
        if (!g_run)
            return;
        g_run->menus_pending = false;
        rebuild_menus();
    });
}

void on_quit_signal(int signal) {
    const char byte = static_cast<char>(signal);
    (void)!::write(g_signal_pipe[1], &byte, 1);
}

// SIGINT comes from a person at the terminal, who can answer the save prompt. SIGTERM and SIGHUP
// come from a session or service manager that kills the program soon after: a prompt would wait in
// vain, so the unsaved work goes into the recovery journals at once and the run ends.
void watch_quit_signals() {
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buffer[16];
        bool without_asking = false;
        ssize_t got = 0;
        while ((got = ::read(g_signal_pipe[0], buffer, sizeof buffer)) > 0)
            for (ssize_t i = 0; i < got; ++i)
                without_asking = without_asking || buffer[i] == SIGTERM || buffer[i] == SIGHUP;
        if (!g_run || g_run->quitting)
            return;
        if (without_asking)
            shell_hooks().quit_keeping_work();
        else
            quit_run();
    });
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &action, nullptr);
}

// What the settings window shows of the update check: the rows only with a feed, "Checking…"
// while one runs; its button dispatches shell::CheckForUpdates like the menu entry.
settings::UpdateCheck update_check() {
    return {.feed_available = [] { return update::update_feed_available(); },
            .checking =
                [] {
                    return g_run && g_run->updates &&
                           g_run->updates->state().kind == update::UpdateStateKind::Checking;
                },
            .check = [] { ui::kit::dispatch({"shell::CheckForUpdates", ""}); }};
}

// The settings window reads the editor through the installed hooks and the assistant through its
// session, whenever it builds a page; the update check of a build without a feed only says so.
void install_settings_window() {
    settings::SettingsServices s;
    s.preferences = []() -> prefs::PreferencesHolder* { return g_run ? g_run->preferences.get() : nullptr; };
    s.effects = &effects();
    s.offers_document_rows = [] { return shell_hooks().is_installed(); };
    s.has_recent_documents = [] { return shell_hooks().has_recent_documents(); };
    s.clear_recent_documents = [] { shell_hooks().forget_recent_documents(); };
    s.editor_pages = [] { return shell_hooks().settings_pages(); };
    s.editor_rows = [](const controls::SettingsPage& page) { return shell_hooks().settings_rows(page); };
    s.system_language = [] { return static_cast<std::uint8_t>(l10n::system_language()); };
    s.assistant.session = [] { return AiConnect::session(); };
    s.assistant.runs_from_temporary_place = [] { return runs_from_temporary_place(); };
    s.assistant.folders = [] { return ai::assistant_folders(); };
    s.assistant.entry = [] { return ai::server_entry(); };
    s.assistant.now = [] { return std::chrono::steady_clock::now(); };
    s.assistant.put_on_clipboard = [](const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    };
    s.updates = update_check();
    s.models = program_models_source();
    s.support_address = [] { return app().support_address ? app().support_address() : std::string(); };
    s.logs_dir = [] { return logs_dir(); };
    s.open_url = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    s.open_folder = [](const std::filesystem::path& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
    s.follow_system_appearance = [] {
        if (g_run)
            follow_system_appearance(g_run->look->prefers_dark());
    };
    s.window_identity = [](QWidget* window) { set_window_identity(window); };
    settings::install_settings(std::move(s));
}

// The model ids the program knows, and a tidying pass over the models folder in the background.
void install_models() {
    ml::app::install_model_services(ml::app::program_model_services([]() -> ml::app::WindowRef {
        if (g_run && g_run->editor) return g_run->editor->offer_window();
        return {};
    }));
    ml::app::model_states().add_builtin_model_ids();
    g_run->settings_follow_models = ml::app::model_states().observe([] { settings::models_changed_in_settings_window(); });
    if (auto dir = ml::models_dir())
        QThreadPool::globalInstance()->start([dir = *dir] {
            ml::sweep_models_dir(ml::model_catalogue().model, dir, app().app_id);
        });
}

void open_first_window(prefs::LoadedSettings& loaded) {
    ui::kit::install_key_map(actions::default_key_map());
    install_models();
    std::vector<recovery::RecoveryJournal> recoverable;
    if (auto data = app_data_dir()) {
        recoverable = recovery::collect_dead_sessions(*data);
        recovery::start_recovery_session(*data);
    }
    g_run->window = new MainWindow(loaded.window, [] { quit_run(); });
    g_run->window->setAttribute(Qt::WA_DeleteOnClose, false);
    g_run->updates = install_updates(
        {.main_window = []() -> QWidget* { return g_run ? g_run->window : nullptr; },
         .check_updates_allowed = []() -> std::optional<bool> {
             if (!g_run || !g_run->preferences)
                 return std::nullopt;
             return g_run->preferences->current().check_updates;
         }});
    if (g_run->updates)
        g_run->settings_follow_updates = g_run->updates->observe([] { settings::redraw_settings_window(); });
    EditorHostServices services;
    services.recent = loaded.recent.paths;
    services.preferences = [] { return g_run->preferences->current(); };
    services.replace_preferences = [](prefs::Preferences next) { g_run->preferences->replace(next, effects()); };
    services.set_advanced_mode = [](bool on) { prefs::set_advanced_mode(on, *g_run->preferences, effects()); };
    services.store_recent_json = [](std::string text) { save_settings_file(g_run->recent_file, std::move(text)); };
    services.end_run = [] { end_run(); };
#ifdef ZVP_TEST_EDITOR_END
    if (test_editor::script_loaded())
        services.dialogs = test_editor::script_dialogs;
#endif
    auto host = std::make_unique<EditorHost>(*g_run->window, std::move(services));
    g_run->editor = host.get();
    g_run->tools = host->tool_environment();
    g_run->window->set_host(std::move(host));
    // The menus grey what the screen in view cannot do: built again when the first document comes or
    // the last one goes.
    QObject::connect(&g_run->editor->editor().entity(), &tavel_app::editor::window::EditorEntity::changed,
                     g_run->window, [shown = std::optional<bool>()]() mutable {
                         const bool open = g_run && g_run->editor &&
                                           g_run->editor->editor().entity().editor().active_tab() != nullptr;
                         if (shown == open) return;
                         shown = open;
                         rebuild_menus();
                     });
    AiConnectWindow assistant{.window = []() -> QWidget* { return g_run ? g_run->window : nullptr; },
                              .tools = [] { return g_run ? g_run->tools : nullptr; },
                              .redraw = [] {
                                  rebuild_menus_soon();
                                  settings::redraw_settings_window();
                                  if (g_run && g_run->editor && AiConnect::session())
                                      g_run->editor->set_assistant_chip(assistant_chip(*AiConnect::session()));
                              },
                              .asked = {}};
#ifdef ZVP_TEST_EDITOR_END
    if (test_editor::dir())
        assistant.asked = [](const ai::approval::PendingApproval& q) { test_editor::answer(q); };
#endif
    AiConnect::install(std::move(assistant));
    // "shell::AiConnectSettings" is the settings window's own: it opens on the assistant's page.
    ui::kit::listen_app("shell::ToggleAiConnect", [](const ui::kit::Action&) {
        AiConnect::toggle();
        // From the menu a failed turn-on would show nothing: the user is told why.
        const auto* session = AiConnect::session();
        if (session && !session->is_on() && session->start_failed() && g_run && g_run->tools && g_run->tools->toast)
            g_run->tools->toast(settings::failed_start_text(session->start_failure()));
    });
#ifdef ZVP_TEST_EDITOR_END
    if (test_editor::script_loaded())
        test_editor::start_script([]() -> tavel_app::editor::window::EditorWindow* {
            return g_run && g_run->editor ? &g_run->editor->editor() : nullptr;
        });
    if (test_editor::dir()) {
        AiConnect::set_on(true);
        QTimer::singleShot(0, qApp, [] { test_editor::ready(AiConnect::is_on()); });
    }
#endif
    install_shell_hooks(editor_shell_hooks([]() -> EditorHost* { return g_run ? g_run->editor : nullptr; },
                                           []() -> prefs::PreferencesHolder* {
                                               return g_run ? g_run->preferences.get() : nullptr;
                                           },
                                           effects()));
    // However the loop ends, unsaved work is kept for recovery once.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
        AiConnect::turn_off_at_quit();
        if (g_run)
            g_run->tools.reset();
        if (g_run && g_run->editor)
            g_run->editor->editor().ops().keep_unsaved_for_recovery();
    });
    QWidget* root = g_run->window->centralWidget();
    ui::kit::listen(root, actions::kSetAppearance, [](const ui::kit::Action& action) {
        prefs::Preferences next = g_run->preferences->current();
        next.appearance = static_cast<prefs::Appearance>(actions::appearance_of(action));
        g_run->preferences->replace(next, effects());
    });
    ui::kit::listen(root, "shell::About", [](const ui::kit::Action&) { open_about_dialog(g_run->window); });
    ui::kit::listen(root, "shell::ContactSupport", [](const ui::kit::Action&) { contact_support(); });
    // The desktop's appearance while the program runs: the portal's change signal, else the
    // application's palette change.
    auto* scheme = new ColorSchemeWatcher([](bool dark) { follow_system_appearance(dark); }, g_run->window);
    if (!scheme->watching())
        g_run->window->on_palette_change([] {
            if (g_run)
                follow_system_appearance(g_run->look->prefers_dark());
        });
    ui::kit::listen(root, "shell::Minimize", [](const ui::kit::Action&) { g_run->window->showMinimized(); });
    ui::kit::listen(root, "shell::ZoomWindow", [](const ui::kit::Action&) {
        g_run->window->isMaximized() ? g_run->window->showNormal() : g_run->window->showMaximized();
    });
    rebuild_menus();
    g_run->window->show();
    g_run->window->activateWindow();
    root->setFocus();
    const QRect at = g_run->window->geometry();
    logging::log(logging::Level::Info, kTarget, "window open at {},{} {}x{}", at.x(), at.y(), at.width(), at.height());
    note_first_paint(g_run->window);
    // The files named at start, then the demo when "--demo" is among the arguments, then the offer
    // of kept work.
    std::vector<std::string> start;
    bool demo = false;
    for (const auto& path : g_run->paths) {
        if (path == "--demo")
            demo = true;
        else
            start.push_back(path);
    }
    g_run->window->host().open_paths(start);
    if (demo)
        g_run->window->host().open_demo();
    g_run->window->host().offer_recovered(recoverable);

    // Handed-over paths arrive on a worker's channel; each batch is opened on the UI thread.
    std::thread([inbox = g_run->inbox] {
        while (auto batch = inbox->receive())
            QMetaObject::invokeMethod(qApp, [paths = std::move(*batch)] {
                if (g_run && g_run->window && !g_run->quitting)
                    g_run->window->host().open_paths(paths);
            }, Qt::QueuedConnection);
    }).detach();
}

void run_shell() {
    prefs::LoadedSettings loaded;
    try {
        loaded = g_run->loader.get();
    } catch (...) {
        logging::log(logging::Level::Error, kTarget, "startup failed");
        g_run->status = 1;
        quit_run();
        return;
    }
    watch_quit_signals();
    ui::logo::set_logo_source(QByteArray(app().icon_svg.data(), static_cast<qsizetype>(app().icon_svg.size())));
    const std::string name(app().product_name);
    ui::kit::set_themes(
        ui::kit::default_light_theme().with_overrides(name, ui::kit::merge_brand_overrides(kLightOverrides, kLightBrand)),
        ui::kit::default_dark_theme().with_overrides(name, ui::kit::merge_brand_overrides(kDarkOverrides, kDarkBrand)));
    const prefs::Preferences& p = loaded.preferences;
    l10n::set_language(p.language ? static_cast<l10n::Language>(std::min<std::uint8_t>(*p.language, 6))
                                  : l10n::system_language());
    use_toolkit_language(l10n::current_language());
    ui::kit::AppFlags::instance().set_advanced(p.advanced);
    if (auto data = app_data_dir()) {
        g_run->preferences_file.emplace(*data / "preferences.json", loaded.preferences_file);
        g_run->window_file.emplace(*data / "window.json", loaded.window_file);
        g_run->recent_file.emplace(*data / "recent.json", loaded.recent_file);
    }
    report_preference_writes();
    g_run->preferences = std::make_unique<prefs::PreferencesHolder>(
        [](const prefs::Preferences& next) {
            if (!g_run->preferences_file)
                return;
            if (auto refused = g_run->preferences_file->save(prefs::settings_writer(), prefs::write_preferences(next)))
                tell_preferences_not_saved(*refused);
        },
        [](std::function<void()> call) { QTimer::singleShot(0, qApp, std::move(call)); });
    g_run->preferences->install(p);
    g_run->menus_follow_preferences =
        prefs::observe_preferences(*g_run->preferences, [](const prefs::Preferences&) { rebuild_menus(); });
    effects().apply_appearance(p.appearance);
    effects().recompute_reduced_motion(p.reduce_motion);
    ui::kit::install_key_map(actions::global_key_bindings());
    ui::kit::listen_app("shell::Quit", [](const ui::kit::Action&) { QTimer::singleShot(0, qApp, [] { quit_run(); }); });
    install_settings_window();
    ui::kit::listen_app("shell::Hide", [](const ui::kit::Action&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->showMinimized();
    });
    open_first_window(loaded);
    tell_settings_at_start(app_data_dir(), loaded);
}

}  // namespace

CommandLine choose_mode(std::span<const char* const> args) {
    CommandLine line;
    if (!args.empty() && std::string_view(args[0]) == "--mcp") {
        line.mode = Mode::Mcp;
        return line;
    }
    for (std::size_t i = 0; i < args.size(); ++i)
        if (std::string_view(args[i]) == "--selftest") {
            line.mode = Mode::SelfTest;
            if (i + 1 < args.size() && args[i + 1][0] != '\0')
                line.report = args[i + 1];
            return line;
        }
    for (const char* a : args)
        line.paths.emplace_back(a);
    return line;
}

int shell_main(int argc, char** argv) {
    set_app(zorvik_app_info());
    const std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
    if (args.size() == 1 && std::string_view(args[0]) == "--version") {
        fmt::print("{} {}\n", app().product_name, app().version);
        return 0;
    }
#ifdef ZVP_TEST_EDITOR_END
    if (args.size() == 2 && std::string_view(args[0]) == "--test-editor-end")
        return ai::run_test_editor_end(args[1]);
#endif
    CommandLine line = choose_mode(args);
#ifdef ZVP_TEST_EDITOR_END
    if (args.size() == 2 && std::string_view(args[0]) == "--test-editor") {
        test_editor::set_dir(args[1]);
        line.paths = test_editor::paths_to_open();
    }
    // Paths after the script open at the start, as paths given to the program do.
    if (args.size() >= 2 && std::string_view(args[0]) == "--test-script") {
        if (!test_editor::load_script(args[1]))
            return 2;
        line.paths.assign(args.begin() + 2, args.end());
    }
#endif
    // The quit without an editor: nothing of this run is left to recover.
    set_platform_quit([] {
        recovery::delete_this_session();
        end_run();
    });
    // The assistant's server: no logging, crash note, instance lock or window; its status is
    // the process's.
    if (line.mode == Mode::Mcp) {
        ai::mcp::McpPacing pacing;
#ifdef ZVP_TEST_EDITOR_END
        // A test shortens the waits instead of waiting a minute.
        if (const char* every = std::getenv("TAVEL_TEST_PROGRESS_MS"))
            pacing.progress_every = std::chrono::milliseconds(std::atoi(every));
        if (const char* within = std::getenv("TAVEL_TEST_ANSWER_WITHOUT_PROGRESS_MS"))
            pacing.answer_without_progress = std::chrono::milliseconds(std::atoi(within));
#endif
        return ai::mcp::run_mcp_server(ai::app_identity(), pacing);
    }
    // The self-test: no logging, crash note, instance lock or window either.
    if (line.mode == Mode::SelfTest)
        return selftest::run_selftest(line.report);

    logging::set_max_level(logging::max_level_from_setting(std::getenv("QUILLET_LOG")));
    const auto data = app_data_dir();
    auto outcome = instance::check_single_instance(data, line.paths);
    if (std::holds_alternative<instance::HandedOver>(outcome))
        return 0;
    const bool holds_lock = std::holds_alternative<instance::HoldsLock>(outcome);
    // Only the lock holder rotates the log: a second start must not move the live one.
    logs::set_up_logging(logs_dir(), holds_lock);
    if (data)
        logs::install_crash_note(*data, app().version);
    ml::use_catalogue_for_people();

    Run run;
    g_run = &run;
    run.paths = std::move(line.paths);
    run.loader = std::async(std::launch::async, [data] {
        // A test start stands in for a loader thread that dies.
        if (std::getenv("TAVEL_TEST_FAILING_LOADER"))
            throw std::runtime_error("the settings loader failed");
        return prefs::load_settings_at_start(data);
    });
    run.inbox = std::make_shared<instance::InboxChannel>();
    if (auto* held = std::get_if<instance::HoldsLock>(&outcome))
        std::thread([inbox = held->inbox, lock = std::move(held->lock), channel = run.inbox]() mutable {
            instance::watch_inbox(inbox, std::move(lock), channel);
        }).detach();

    actions::register_all_actions();
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);  // the main window's close quits, with its own steps
    QTimer::singleShot(0, &application, [] { run_shell(); });
    const int status = application.exec();
    run.inbox->close();
    delete settings::settings_window();
    install_shell_hooks(nullptr);
    run.editor = nullptr;
    delete run.window;
    g_run = nullptr;
    return status;
}

}  // namespace shell::run
