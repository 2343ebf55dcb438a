/*
 * Checks the menu bar's entries for given states and languages, and the form the bar takes for the
 * title bar's menu strip. The first two tests read the result of build_app_menus by position, so
 * adding, removing or moving an entry means changing the counts and indexes here. The third hands
 * the bar on to kit_menus and finds entries by action name instead. The language and the key maps
 * are set by separate calls rather than passed to the builders, so each test sets what it needs
 * before it builds.
 */
#include "shell/menus/menus.h"

#include <gtest/gtest.h>

#include <QKeySequence>

#include "l10n/language.h"
#include "shell/actions/actions.h"
#include "ui/kit/keymap.h"

namespace shell::menus {
namespace {

// A separator or a submenu counts as one entry; what a submenu holds is not counted.
int count_items(const std::vector<MenuItem>& items) { return static_cast<int>(items.size()); }

// std::get throws when the entry is a separator or a submenu, so an index that has shifted onto
// one fails the test.
const ActionItem& action_item(const MenuItem& item) { return std::get<ActionItem>(item.item); }

TEST(AppMenus, EightMenusWithTheirCountsSeparatorsAndChecks) {
    l10n::set_language(l10n::Language::English);
    auto bar = build_app_menus({}, "Zorvik Video Pro");
    // Ends the test on a mismatch, because the loop and the fixed indexes up to bar[7] rely on
    // eight menus.
    ASSERT_EQ(bar.size(), 8u);
    const std::vector<std::pair<std::string, int>> expected = {
        {"File", 23}, {"Edit", 14}, {"Clip", 16}, {"Sequence", 24}, {"Titles and Captions", 9},
        {"Playback", 15}, {"View", 12}, {"Help", 4}};
    for (std::size_t i = 0; i < bar.size(); ++i) {
        EXPECT_EQ(bar[i].title, expected[i].first);
        EXPECT_EQ(count_items(bar[i].items), expected[i].second) << bar[i].title;
    }
    EXPECT_EQ(action_item(bar[0].items.back()).label, "Quit Zorvik Video Pro");
    EXPECT_EQ(action_item(bar[7].items.back()).label, "About Zorvik Video Pro");
    EXPECT_TRUE(std::holds_alternative<Separator>(bar[0].items[5].item));
    EXPECT_TRUE(action_item(bar[3].items[22]).checked);  // Snap
    EXPECT_TRUE(action_item(bar[3].items[23]).checked);  // Picture and sound together
    EXPECT_FALSE(action_item(bar[5].items.back()).checked) << "Play in a loop is never checked";
    const auto& appearance = std::get<Submenu>(bar[6].items.back().item);
    ASSERT_EQ(appearance.items.size(), 3u);
    EXPECT_TRUE(action_item(appearance.items[0]).checked);
    EXPECT_FALSE(action_item(appearance.items[2]).checked);

    // An assistant_on that holds false differs from an empty one: the View menu grows from 12
    // entries to 14, with a separator at index 12 and the assistant's submenu at 13, while the
    // appearance submenu stays at 11.
    auto dark = build_app_menus({.snap = false, .linked = true, .appearance = 2, .assistant_on = false}, "Z");
    EXPECT_FALSE(action_item(dark[3].items[22]).checked);
    const auto& view = dark[6].items;
    ASSERT_EQ(view.size(), 14u);
    EXPECT_TRUE(action_item(std::get<Submenu>(view[11].item).items[2]).checked);
    EXPECT_TRUE(std::holds_alternative<Separator>(view[12].item));
    EXPECT_EQ(action_item(std::get<Submenu>(view[13].item).items[0]).label, "Turn On for This Session");
    auto on = build_app_menus({.assistant_on = true}, "Z");
    EXPECT_EQ(action_item(std::get<Submenu>(on[6].items[13].item).items[0]).label, "Turn Off VO Duzuduv");
}

TEST(AppMenus, ARebuildFollowsTheLanguage) {
    l10n::set_language(l10n::Language::Deutsch);
    auto bar = build_app_menus({}, "Zorvik Video Pro");
    EXPECT_EQ(bar[0].title, "Datei");
    EXPECT_EQ(action_item(bar[0].items.back()).label, "Zorvik Video Pro beenden");
    EXPECT_EQ(action_item(bar[1].items[0]).label, "Rückgängig");
    // The language setting outlasts the test, so it is put back for whatever runs next.
    l10n::set_language(l10n::Language::English);
}

// The menu strip's entries carry the key that does the same, in the platform's text, and without a
// document only what starts or opens work can be chosen.
TEST(AppMenus, EntriesTellTheirKeysAndWhatCannotBeDoneNow) {
    l10n::set_language(l10n::Language::English);
    ui::kit::install_key_map(actions::default_key_map());
    ui::kit::install_key_map(actions::global_key_bindings());
    // Searches the top level of each menu only, not submenus. A missing action is recorded as a
    // failure without ending the test, and the empty entry returned lets the remaining cases run.
    auto find = [](const std::vector<ui::kit::AppMenu>& menus, std::string_view action) {
        for (const auto& menu : menus)
            for (const auto& item : menu.items)
                if (const auto* a = std::get_if<ui::kit::AppMenuAction>(&item.item); a && a->action.name == action) return *a;
        ADD_FAILURE() << "no entry for " << action;
        return ui::kit::AppMenuAction{};
    };
    // Qt's native text differs by platform, for example Ctrl+S is written with the Command sign on
    // macOS, so the expected text is made the same way and not spelled out.
    const auto native = [](const char* keys) { return QKeySequence(keys).toString(QKeySequence::NativeText).toStdString(); };
    MenuState no_document;
    no_document.document_open = false;
    const auto start_screen = kit_menus(build_app_menus(no_document, "Z"));
    const auto editing = kit_menus(build_app_menus({}, "Z"));
    const struct {
        const char* action;
        const char* keys;  // none: no key
        bool on_start_screen;
    } cases[] = {
        {"tavel::Save", "Ctrl+S", false},
        {"tavel::SaveAs", "Ctrl+Shift+S", false},
        {"shell::CloseDocument", "Ctrl+W", false},
        {"tavel::Export", "Ctrl+Shift+E", false},
        {"tavel::NewProject", "Ctrl+N", true},
        {"tavel::Open", "Ctrl+O", true},
        {"shell::Quit", "Ctrl+Q", true},
        {"shell::About", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const auto shown = find(start_screen, c.action);
        EXPECT_EQ(shown.shortcut, c.keys ? native(c.keys) : "");
        EXPECT_EQ(shown.disabled, !c.on_start_screen);
        EXPECT_FALSE(find(editing, c.action).disabled);
    }
}

}  // namespace
}  // namespace shell::menus
