// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/window/editor_window.h"
#include "tavel_app/export/presets/presets.h"
#include "tavel_app/media/import/file_types.h"

#include "shell/run/editor_home.h"

#include <QTimer>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "shell/home/guides.h"
#include "shell/home/picture.h"
#include "shell/run/shell_hooks.h"
#include "ui/kit/action.h"
#include "ui/kit/flags.h"
#include "ui/kit/icons.h"

namespace shell::run {
namespace {

using l10n::EditorText;
using l10n::HomeText;
using Icon = ui::kit::Icon;
using EditorWindow = tavel_app::editor::window::EditorWindow;

std::string say(HomeText id) { return std::string(l10n::text(id)); }

std::uint16_t icon(Icon i) { return static_cast<std::uint16_t>(i); }

// Holds no window, only a function that finds the editor, so every use has to cope with there
// being none. Lists are read from the editor at once. Actions that open something go through
// later() or the shell's document host, so they run after the click that asked for them has
// returned.
class EditorHome final : public home::HomeContent {
  public:
    explicit EditorHome(std::function<EditorWindow*()> editor) : editor_(std::move(editor)) {}

    std::uint16_t badge_icon() const override { return icon(Icon::Clapperboard); }
    std::array<float, 4> accent() const override { return {0.7107f, 1.0f, 0.6510f, 1.0f}; }
    std::string craft() const override { return say(HomeText::Craft); }

    // A row's position is its task number: start_task gets 0 for "short", 1 for "trim" and so on
    // to 6 for "slideshow". Moving or inserting a row changes which project a card starts, so the
    // editor's numbering has to move with it. Titles and lines are looked up at each call, and a
    // list the caller keeps stays in the language of that moment.
    std::vector<home::TaskCard> tasks() const override {
        struct Row {
            const char* key;
            Icon icon;
            HomeText title;
            HomeText line;
            const char* keywords;
        };
        static constexpr Row kRows[] = {
            {"short", Icon::Smartphone, HomeText::TaskShortTitle, HomeText::TaskShortLine,
             "reels shorts tiktok vertical instagram social"},
            {"trim", Icon::Scissors, HomeText::TaskTrimTitle, HomeText::TaskTrimLine, "cut long recording remove parts razor"},
            {"holiday", Icon::Film, HomeText::TaskHolidayTitle, HomeText::TaskHolidayLine,
             "vacation travel montage transitions family"},
            {"subtitles", Icon::Captions, HomeText::TaskSubtitlesTitle, HomeText::TaskSubtitlesLine,
             "captions srt vtt subtitle burn in"},
            {"music-titles", Icon::Music, HomeText::TaskMusicTitle, HomeText::TaskMusicLine,
             "soundtrack text lower third ducking"},
            {"youtube", Icon::MonitorPlay, HomeText::TaskYoutubeTitle, HomeText::TaskYoutubeLine,
             "upload 1080p 4k export render"},
            {"slideshow", Icon::Images, HomeText::TaskSlideshowTitle, HomeText::TaskSlideshowLine,
             "photos pictures ken burns zoom"},
        };
        std::vector<home::TaskCard> cards;
        // The counter is captured by value, so each card keeps its own number. As it is a byte,
        // the table must stay under 256 rows, or the condition would hold for ever.
        for (std::uint8_t i = 0; i < std::size(kRows); ++i) {
            const Row& r = kRows[i];
            cards.push_back({r.key, say(r.title), say(r.line), r.keywords,
                             later([i](EditorWindow& w) { w.ops().start_task(i); }), icon(r.icon)});
        }
        return cards;
    }

    // Joins this table's label and icon with the size and rate of the sequence preset that has the
    // same id. The table sets the order of the tiles, whatever the order of the presets.
    std::vector<home::TaskCard> new_project_sizes() const override {
        struct Row {
            const char* key;
            EditorText label;
            Icon icon;
        };
        static constexpr Row kRows[] = {
            {"hd", EditorText::SequenceFormatWidescreenHd, Icon::MonitorPlay},
            {"uhd", EditorText::SequenceFormatWidescreen4k, Icon::MonitorPlay},
            {"vertical", EditorText::SequenceFormatVertical, Icon::Smartphone},
            {"portrait", EditorText::SequenceFormatPortrait, Icon::Smartphone},
            {"square", EditorText::SequenceFormatSquare, Icon::Square},
        };
        const auto& presets = tavel_app::export_::presets::sequence_presets();
        std::vector<home::TaskCard> tiles;
        for (const Row& r : kRows) {
            size_t at = 0;
            while (at < presets.size() && presets[at].id != r.key) ++at;
            // A key with no preset gives no tile: were "uhd" not in the list, the other four would
            // still show.
            if (at == presets.size()) continue;
            const auto& p = presets[at];
            // The rate is cut to a whole number: 25/1 shows 25 and 30000/1001 shows 29. A
            // denominator of 0 counts as 1, which avoids a division by zero.
            const std::string detail = l10n::fill_placeholders(
                l10n::text(EditorText::SequenceSizeRate),
                {{"w", fmt::format("{}", p.width)}, {"h", fmt::format("{}", p.height)},
                 {"fps", fmt::format("{}", p.rate.numerator / std::max<uint32_t>(1u, p.rate.denominator))}});
            // The action carries the preset's position in sequence_presets(), not the row's,
            // because new_sized_project is given that position.
            tiles.push_back({r.key, std::string(l10n::text(r.label)), detail, "new project sequence size",
                             later([at](EditorWindow& w) { w.ops().new_sized_project(at); }), icon(r.icon)});
        }
        return tiles;
    }

    std::vector<home::Sample> samples() const override { return home::sample_catalogue(); }
    std::size_t guide_count() const override { return home::kGuideCount; }
    // The advanced flag is read at each call, so a caller that keeps the list has to ask again
    // once the flag changes.
    std::vector<learn::Guide> guides() const override { return home::guide_catalogue(ui::kit::AppFlags::instance().advanced()); }

    std::function<void()> custom_size() const override {
        return later([](EditorWindow& w) { w.ops().open_custom_size(); });
    }
    std::optional<std::string> custom_size_detail() const override { return say(HomeText::CustomSizeDetail); }

    // Empty when there is no editor.
    std::vector<home::RecentEntry> recent_files() const override {
        std::vector<home::RecentEntry> list;
        if (EditorWindow* w = editor_())
            for (const auto& p : w->ops().recent()) list.push_back({p.string(), 0});
        return list;
    }
    void remove_recent(const std::string& path) override {
        if (EditorWindow* w = editor_()) w->ops().forget_recent(path);
    }
    // Unlike remove_recent this goes through the shell's hooks, which find the editor by way of
    // its host.
    void clear_recent() override { shell_hooks().forget_recent_documents(); }
    bool has_recent() const override { return shell_hooks().is_installed() && shell_hooks().has_recent_documents(); }

    // The entries come by value so that their paths can be moved out. There is no later() here:
    // the document host of the editor's hooks puts the opening off by itself.
    void open_paths(std::vector<home::RecentEntry> entries) override {
        std::vector<std::string> paths;
        for (auto& e : entries) paths.push_back(std::move(e.path));
        if (DocumentHost* host = shell_hooks().document_host()) host->open_paths(std::move(paths));
    }
    std::optional<std::vector<std::uint8_t>> read_thumbnail(const std::string& path) const override {
        return home::read_project_thumbnail(path);
    }
    bool can_open(const std::string& path) const override {
        return tavel_app::media::import::is_openable_path(path);
    }
    void open_settings() override { ui::kit::dispatch({"shell::OpenSettings", ""}); }

  private:
    // Runs in the main window once the current round of updates is done; nothing once it is gone.
    std::function<void()> later(std::function<void(EditorWindow&)> run) const {
        // The action holds its own copies of both functions, so it still works when this object is
        // gone, and it can be run more than once.
        return [editor = editor_, run = std::move(run)] {
            // A timer of zero fires when control is back in the event loop. The editor is looked
            // up then and not at the click, so a window closed in between is found missing.
            QTimer::singleShot(0, [editor, run] {
                if (EditorWindow* w = editor()) run(*w);
            });
        };
    }

    // May return null, and is asked anew at each use instead of keeping the pointer.
    std::function<EditorWindow*()> editor_;
};

}  // namespace

std::shared_ptr<home::HomeContent> editor_home_content(std::function<EditorWindow*()> editor) {
    return std::make_shared<EditorHome>(std::move(editor));
}

}  // namespace shell::run
