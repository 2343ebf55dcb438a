/*
 * Builds the entries of the editor's popup menus, shows them in a popover and reveals files on the
 * desktop. Most builders tie an entry to a call on EditorOps, which they capture by reference, so
 * it must outlive the menus. clip_menu sends named actions to a widget instead. fill_with_menu
 * takes any such builder and wraps the handlers of its entries, so builders need not deal with
 * closing the popover.
 */
#include "tavel_app/editor/window/context_menus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <array>

#include "fmt/format.h"
#include "l10n/catalogue.h"
#include "l10n/editor_text.h"
#include "tavel_app/editor/panels/speech_panel.h"
#include "ui/kit/action.h"
#include "ui/kit/keymap.h"
#include "ui/kit/popover.h"

namespace tavel_app::editor::window {
namespace {

using l10n::EditorText;
using ui::components::menu::MenuItem;
using ui::components::menu::Separator;
namespace kit = ui::kit;

std::string text_of(EditorText id) { return std::string(l10n::text(id)); }

// Unless told otherwise, an entry has no icon and no danger mark. The shortcut hint is not set
// here; clip_menu adds it afterwards.
MenuItem item(std::string id, std::string label, std::function<void()> select,
              std::optional<kit::Icon> icon = std::nullopt, bool destructive = false) {
    return MenuItem{.id = std::move(id), .label = std::move(label), .on_select = std::move(select), .icon = icon,
                    .danger = destructive};
}

// Each name serves both as the label and as the value given to set_title_font, while its position
// forms the entry's id. Reordering the list therefore changes the ids.
constexpr std::array<const char*, 10> kFonts = {"Helvetica Neue", "Avenir Next", "Futura",  "Gill Sans", "Georgia",
                                                "Didot",          "Menlo",       "Impact", "Snell Roundhand", "Arial"};

}  // namespace

// Adding to the end and putting at the playhead share place_media_item; true means the end. Only
// removal carries the danger mark.
std::vector<MenuEntry> media_item_menu(ops::EditorOps& ops, uint64_t media) {
    return {
        item("media-open", text_of(EditorText::MediaLookAtIt), [&ops, media] { ops.view_media(media); }, kit::Icon::Eye),
        item("media-append", text_of(EditorText::MediaAddToEnd), [&ops, media] { ops.place_media_item(media, true); },
             kit::Icon::ArrowRightToLine),
        item("media-overwrite", text_of(EditorText::MediaPutAtPlayhead),
             [&ops, media] { ops.place_media_item(media, false); }, kit::Icon::SquareSplitHorizontal),
        item("media-reveal", text_of(EditorText::ShowInFolder), [&ops, media] { ops.reveal_media_file(media); },
             kit::Icon::FolderOpen),
        Separator{},
        item("media-remove", text_of(EditorText::RemoveFromProject), [&ops, media] { ops.remove_media_item(media); },
             kit::Icon::Trash, true),
    };
}

std::vector<MenuEntry> blend_menu(ops::EditorOps& ops, uint64_t clip, std::span<const BlendChoice> modes) {
    std::vector<MenuEntry> entries;
    // span::first must not be asked for more than the span holds, hence the minimum: three choices
    // give three, nine give seven.
    for (const BlendChoice& choice : modes.first(std::min<size_t>(modes.size(), 7))) {
        // Stops instead of skipping: the names "A", "", "B" give one entry.
        if (choice.name.empty()) break;
        // The mode is copied into the handler because the span's data belongs to the caller and
        // may be gone by the time of a click. Ids come from the names, so the names should be
        // distinct.
        entries.push_back(item("blend-" + choice.name, choice.name,
                               [&ops, clip, mode = choice.mode] { ops.set_blend_mode(clip, mode); }));
    }
    return entries;
}

std::vector<MenuEntry> speech_language_menu(ops::EditorOps& ops) {
    std::vector<MenuEntry> entries;
    // Position 0 stands for automatic detection, so the named languages start at 1.
    entries.push_back(item("speech-lang-0", text_of(EditorText::FindOutByItself), [&ops] { ops.set_speech_language(0); }));
    // The upper bound is included. The count has to stay below 255, or the 8-bit counter would
    // wrap around and the loop would not end.
    for (uint8_t position = 1; position <= panels::kSpeechLanguageCount; ++position)
        entries.push_back(item(fmt::format("speech-lang-{}", position), panels::speech_language_name(position),
                               [&ops, position] { ops.set_speech_language(position); }));
    return entries;
}

std::string_view speech_language_code(uint8_t position) {
    if (position == 0 || position > panels::kSpeechLanguageCount) return {};
    // The panels:: prefix matters: without it this function would call itself.
    return panels::speech_language_code(position);
}

std::vector<MenuEntry> font_menu(ops::EditorOps& ops, uint64_t title_clip) {
    std::vector<MenuEntry> entries;
    // The handler keeps only a pointer to the name, which stays valid because the array holds
    // string literals.
    for (size_t i = 0; i < kFonts.size(); ++i)
        entries.push_back(item(fmt::format("font-{}", i), kFonts[i],
                               [&ops, title_clip, font = kFonts[i]] { ops.set_title_font(title_clip, font); }));
    return entries;
}

std::vector<MenuEntry> sequence_menu(ops::EditorOps& ops, std::vector<SequenceName> sequences) {
    std::vector<MenuEntry> entries;
    // The entry's id uses the position, but the handler keeps the sequence's own id, so it still
    // shows the right sequence if the order changes while the menu is open.
    for (size_t i = 0; i < sequences.size(); ++i)
        entries.push_back(item(fmt::format("sequence-{}", i), sequences[i].name,
                               [&ops, id = sequences[i].id] { ops.show_sequence(id); }));
    entries.emplace_back(Separator{});
    entries.push_back(item("sequence-new", text_of(EditorText::NewSequenceEllipsis), [&ops] { ops.open_sequence_sheet(1); },
                           kit::Icon::Plus));
    return entries;
}

std::vector<MenuEntry> track_menu(ops::EditorOps& ops, uint64_t track) {
    return {item("track-delete", text_of(EditorText::DeleteTrack), [&ops, track] { ops.delete_track(track); },
                 kit::Icon::Trash, true)};
}

std::vector<MenuEntry> clip_menu(QWidget* from) {
    // A row with a null id stands for a separator, and null keys mean that no shortcut is shown.
    struct Row {
        const char* id;
        EditorText label;
        const char* keys;
        const char* action;
    };
    static constexpr Row kRows[] = {
        {"menu-split", EditorText::SplitAtPlayhead, "secondary-k", "tavel::SplitAtPlayhead"},
        {"menu-speed", EditorText::SpeedEllipsis, "secondary-r", "tavel::SpeedDialog"},
        {"menu-freeze", EditorText::FreezeFrame, nullptr, "tavel::FreezeFrame"},
        {nullptr, {}, nullptr, nullptr},
        {"menu-copy", EditorText::Copy, "secondary-c", "tavel::Copy"},
        {"menu-paste-attrs", EditorText::PasteSettings, "secondary-alt-v", "tavel::PasteAttributes"},
        {"menu-duplicate", EditorText::Duplicate, "secondary-alt-d", "tavel::Duplicate"},
        {"menu-link", EditorText::LinkOrUnlink, "secondary-alt-l", "tavel::ToggleLink"},
        {"menu-enable", EditorText::SwitchClipOnOff, "shift-e", "tavel::ToggleEnabled"},
        {"menu-nest", EditorText::CombineIntoOneClip, nullptr, "tavel::Nest"},
        {"menu-scene", EditorText::CutAtSceneChanges, nullptr, "tavel::DetectScenes"},
        {nullptr, {}, nullptr, nullptr},
        {"menu-delete", EditorText::Delete, "backspace", "tavel::Delete"},
        {"menu-ripple-delete", EditorText::DeleteAndCloseGapMenu, "shift-backspace", "tavel::RippleDelete"},
    };
    std::vector<MenuEntry> entries;
    for (const Row& row : kRows) {
        if (!row.id) {
            entries.emplace_back(Separator{});
            continue;
        }
        // The widget may be destroyed while the menu is open. The QPointer then yields null, the
        // same value as when no widget was given.
        MenuItem entry = item(row.id, text_of(row.label), [action = row.action, from = QPointer<QWidget>(from)] {
            kit::dispatch({action, ""}, from.data());
            kit::dispatch({"tavel::CloseMenu", ""}, from.data());
        });
        // The keys in the table are used for this hint only; changing them there changes the text
        // and binds nothing.
        if (row.keys) entry.hint = kit::format_keystroke(row.keys);
        // Wrapped in a string_view to compare the characters, since == on two plain pointers would
        // compare addresses. The ordinary delete entry gets no danger mark.
        entry.danger = std::string_view(row.id) == "menu-ripple-delete";
        entries.push_back(std::move(entry));
    }
    return entries;
}

void fill_with_menu(ui::kit::Popover& popover, std::function<std::vector<MenuEntry>()> build) {
    popover.set_content([build = std::move(build)](ui::kit::Popover& p) -> QWidget* {
        // Built anew on each request for content, so the entries reflect the state at that moment.
        std::vector<MenuEntry> entries = build();
        // Separators have no handler and are passed over. In each item the old handler is moved
        // into the wrapper before the wrapper takes its place.
        for (MenuEntry& entry : entries)
            if (auto* row = std::get_if<MenuItem>(&entry))
                row->on_select = [&p, run = std::move(row->on_select)] {
                    // The handler may outlive neither the row nor the popover: run a copy.
                    const std::function<void()> job = run;
                    p.close_popover();
                    // Calling an empty std::function would throw, so an entry without a handler
                    // only closes the popover. Only the local copy is used after closing.
                    if (job) job();
                };
        auto* menu = new ui::components::menu::Menu;
        // The entries are handed over after the loop, so that the menu receives the wrapped
        // handlers.
        menu->set(std::move(entries));
        return menu;
    });
}

void reveal_in_file_manager(const std::filesystem::path& file) {
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // interface() can be null without a connection, so the checks run in this order. Only a
    // service currently registered on the bus counts; otherwise the folder is opened below.
    if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value()) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           service, QStringLiteral("ShowItems"));
        call << QStringList{uri} << QString();
        // send does not wait for a reply: success means that the message was queued, and the
        // fallback is then skipped.
        if (bus.send(call)) return;
    }
    // Opens the parent folder without selecting the file. Passing the file itself would open it in
    // its default application.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
}

}  // namespace tavel_app::editor::window
