// The session's headers come before Qt's: Qt's keywords are macros that the tool records would meet.
#include "shell/ai/session/session.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>

#include "l10n/language.h"
#include "shell/app/app_info.h"
#include "shell/settings/pages.h"
#include "shell/settings/settings.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "ui/components/toast/toast.h"
#include "ui/kit/theme.h"

// Pictures of every page for a person to look at: run by hand under a display with
// --gtest_also_run_disabled_tests and ZVP_SHOT_DIR naming the folder to write them to.
namespace shell::settings {
namespace {

namespace fs = std::filesystem;

// Saves a picture of six settings pages in six looks, 36 files in all, with services built from
// fixed data. The test installs the services, opens the settings window once and then steers that
// same window through the pages, processing events between the steps because the window rebuilds
// from a queued timer. Effects passes on only a language change, so the test sets the theme
// itself, and Models supplies rows in several download states. The installed callbacks capture
// locals of the test by reference, so the window has to be gone before the test ends.
class Effects : public prefs::PreferenceEffects {
public:
    std::uint8_t system_language() override { return 0; }
    void set_language(std::uint8_t language) override { l10n::set_language(static_cast<l10n::Language>(language)); }
    void apply_appearance(prefs::Appearance) override {}
    void set_advanced(bool) override {}
    void recompute_reduced_motion(bool) override {}
    void redraw_all() override {}
};

class Models : public ModelsSource {
public:
    // Has to be true for the sidebar to list the models page.
    bool listed() const override { return true; }
    std::vector<ModelRow> rows() const override {
        // The id also picks the name: the two ids compared here get their own, and whatever else
        // is passed becomes \"People finder\".
        auto row = [](std::string id, ModelState state, std::uint64_t bytes, double progress, std::string project,
                      std::string licence) {
            ModelRow r;
            r.id = id;
            r.name = id == "speech-base" ? "Quick speech model" : id == "speech-small" ? "Better speech model" : "People finder";
            r.description = "Writes down what is said.";
            r.bytes = bytes;
            r.state = state;
            r.progress = progress;
            r.project = std::move(project);
            r.weights_licence = std::move(licence);
            return r;
        };
        return {row("speech-base", ModelState::Downloaded, 148'000'000, 0, "https://github.com/org/speech", "MIT"),
                row("speech-small", ModelState::Downloading, 488'000'000, 0.37, "https://github.com/org/speech", "MIT"),
                row("people", ModelState::NotInBuild, 12'000'000, 0, "https://huggingface.co/team/people", "Apache-2.0"),
                failed()};
    }
    // A download that failed: the row says why.
    static ModelRow failed() {
        ModelRow r;
        r.id = "speech-best";
        r.name = "Best speech model";
        r.description = "Writes down what is said, most exactly.";
        r.bytes = 1'500'000'000;
        r.state = ModelState::NotDownloaded;
        // Built through the same catalogue texts as the notice shown in the test, so the row and
        // the notice read alike in each language.
        r.failure = l10n::fill_placeholders(l10n::text(l10n::ModelsText::DownloadFailedNamed),
                                            {{"name", r.name}, {"reason", l10n::text(l10n::ModelsText::ReasonInsecure)}});
        return r;
    }
    void download(const std::string&) override {}
    void cancel(const std::string&) override {}
    void remove(const std::string&) override {}
};

// The DISABLED_ prefix makes GoogleTest skip it in ordinary runs.
TEST(Screenshots, DISABLED_EveryPage) {
    const char* dir = std::getenv("ZVP_SHOT_DIR");
    // A failed ASSERT leaves the test at once, so the null pointer never reaches the path below.
    ASSERT_NE(dir, nullptr) << "ZVP_SHOT_DIR names the folder for the pictures";
    fs::create_directories(dir);
    set_app(zorvik_app_info());
    Effects effects;
    // The callback discards what it is given, so the run stores no preferences.
    prefs::PreferencesHolder holder([](const prefs::Preferences&) {});
    holder.install({});
    ai::session::SessionServices ss;
    // Reports success with a function that does nothing, and pump and post ignore what they are
    // handed, so the session can be switched on with no endpoint behind it.
    ss.start_endpoint = [](ai::EventSender) -> std::expected<std::function<void()>, std::string> { return [] {}; };
    ss.pump = [](ai::EventSender, std::function<void(ai::EndpointEvent)>) {};
    ss.post = [](std::function<void()>) {};
    auto session = std::make_shared<ai::session::Session>(nullptr, std::move(ss));
    session->set_on(true);
    const fs::path home = fs::path(ZVP_TEST_OUTPUT) / "shot-home";
    fs::create_directories(home / "config" / "Claude");
    SettingsServices s;
    s.preferences = [&] { return &holder; };
    s.effects = &effects;
    s.offers_document_rows = [] { return true; };
    s.has_recent_documents = [] { return true; };
    s.editor_pages = [] { return std::vector<controls::ExtraPage>{controls::editing_page()}; };
    // Hands the editor's rows to General, Appearance and the extra page alike, since all three ask
    // through this callback.
    s.editor_rows = [&](const SettingsPage& page) { return controls::settings_rows(page, holder, effects); };
    s.system_language = [] { return std::uint8_t{0}; };
    s.assistant = {.session = [&] { return session.get(); },
                   .runs_from_temporary_place = [] { return false; },
                   .folders = [&]() -> std::optional<ai::AssistantFolders> {
                       return ai::AssistantFolders{home / "config", home / "codex"};
                   },
                   .entry = []() -> std::optional<ai::ServerEntry> { return ai::ServerEntry{"zorvik-video-pro", "/opt/zvp"}; },
                   .now = {},
                   .put_on_clipboard = {}};
    // A feed that is available and not checking gives the update row with its button enabled.
    s.updates = {.feed_available = [] { return true; }, .checking = [] { return false; }, .check = [] {}};
    s.models = std::make_shared<Models>();
    s.support_address = [] { return std::string("support@zorvik.example"); };
    install_settings(std::move(s));
    // The page object is created by install_settings, so this call cannot come earlier.
    assistant_page()->copy_settings();

    const std::vector<std::pair<std::string, SettingsPage>> pages = {
        {"general", {PageKind::General, {}}},     {"appearance", {PageKind::Appearance, {}}},
        {"editing", {PageKind::Extra, "Editing"}}, {"assistant", {PageKind::Assistant, {}}},
        {"models", {PageKind::Models, {}}},       {"about", {PageKind::About, {}}}};
    for (const auto& [look, dark, language] : {std::tuple{"light", false, l10n::Language::English},
                                               {"dark", true, l10n::Language::English},
                                               {"german", false, l10n::Language::Deutsch},
                                               {"french", false, l10n::Language::Francais},
                                               {"spanish", false, l10n::Language::Espanol},
                                               {"romanian", false, l10n::Language::Romana}}) {
        // Language and theme are set before the pages are opened, because titles, texts and
        // colours are read while a page is built.
        l10n::set_language(language);
        ui::kit::show_dark_theme(dark);
        for (const auto& [name, page] : pages) {
            open_settings_at(page);
            SettingsWindow* w = settings_window();
            // The models page is 600 px wide in the five light looks and 760 px in the dark one,
            // so its pictures cover two widths; the other pages keep 760.
            w->resize(name == std::string("models") && !dark ? 600 : 760, 600);
            // The notice of what was done here shows in this window.
            if (name == std::string("models"))
                ui::components::toast::show_toast({l10n::fill_placeholders(l10n::text(l10n::ModelsText::DownloadFailedNamed),
                                                                           {{"name", "Best speech model"},
                                                                            {"reason", l10n::text(l10n::ModelsText::ReasonInsecure)}}),
                                                   std::nullopt, true});
            else
                ui::components::toast::clear_toast();
            // Opening a page only queues a rebuild on a zero timer, so the event loop has to turn
            // before the window shows it. Several rounds leave room for events that post further
            // events.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            w->redraw();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            // The look and the page form the name, for example light-general.png, so no picture
            // overwrites another of the same run.
            w->grab().save(QString::fromStdString((fs::path(dir) / (std::string(look) + "-" + name + ".png")).string()));
        }
    }
    // Deleted while holder, effects and session still exist, as the services behind the window
    // refer to them.
    delete settings_window();
}

}  // namespace
}  // namespace shell::settings
