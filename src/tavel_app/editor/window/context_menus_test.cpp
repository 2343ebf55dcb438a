/*
 * Checks which entries the menu builders return and which editor calls follow when they are
 * chosen. Most builders get a RecordingOps: choose_each runs on_select of each entry, gathers the
 * recorded calls, and the test compares ids and calls with the expected lists. The clip menu takes
 * no ops, because its entries dispatch named actions, so its test listens for those names on a
 * small widget tree instead.
 */
#include "tavel_app/editor/window/context_menus.h"

#include <QApplication>

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "tavel_app/editor/ops/recording_ops.h"
#include "ui/kit/action.h"

namespace tavel_app::editor::window {
namespace {

using ui::components::menu::MenuItem;
using ui::components::menu::Separator;

// Each entry's id ("-" for a separator), and what choosing it did.
struct Shown {
    std::vector<std::string> ids;
    std::vector<std::string> calls;
};
// Entries are chosen in list order and take() is called after each one, so calls lists the strings
// in the order of the entries that made them. A separator adds "-" to ids and nothing to calls:
// the media item menu shows six ids, one of them a separator, and gives five calls.
Shown choose_each(ops::RecordingOps& ops, const std::vector<MenuEntry>& entries) {
    Shown shown;
    for (const MenuEntry& entry : entries) {
        if (std::holds_alternative<Separator>(entry)) {
            shown.ids.push_back("-");
            continue;
        }
        const MenuItem& item = std::get<MenuItem>(entry);
        shown.ids.push_back(item.id);
        item.on_select();
        for (std::string& call : ops.take()) shown.calls.push_back(std::move(call));
    }
    return shown;
}

class Menus : public ::testing::Test {
  protected:
    // The tests compare English labels while the language is one setting for the whole process, so
    // it is set anew before each test of this fixture.
    Menus() { l10n::set_language(l10n::Language::English); }
    ops::RecordingOps ops;
};

TEST_F(Menus, MediaItemMenuCallsTheEditorWithTheItem) {
    const auto entries = media_item_menu(ops, 42);
    const Shown shown = choose_each(ops, entries);
    EXPECT_EQ(shown.ids, (std::vector<std::string>{"media-open", "media-append", "media-overwrite", "media-reveal",
                                                   "-", "media-remove"}));
    EXPECT_EQ(shown.calls, (std::vector<std::string>{"view_media 42", "place_media_item 42 true",
                                                     "place_media_item 42 false", "reveal_media_file 42",
                                                     "remove_media_item 42"}));
    const auto& remove = std::get<MenuItem>(entries.back());
    EXPECT_EQ(remove.label, "Remove from project");
    EXPECT_TRUE(remove.danger);
    EXPECT_EQ(std::get<MenuItem>(entries[3]).label, "Show in folder");
}

TEST_F(Menus, BlendListsEndAtSevenOrAtAnEmptyName) {
    std::vector<BlendChoice> seven;
    // Nine named modes go in and seven entries must come out.
    for (uint8_t i = 0; i < 9; ++i) seven.push_back({i, "Mode " + std::to_string(i)});
    EXPECT_EQ(blend_menu(ops, 3, seven).size(), 7u);
    // The ids are made from the names and the calls from the codes, so the order 0, 2, 1 must come
    // through unchanged. The fourth name is empty and ends the list there: Darken, which has a
    // name, is dropped with it.
    const std::vector<BlendChoice> three = {{0, "Normal"}, {2, "Screen"}, {1, "Multiply"}, {5, ""}, {6, "Darken"}};
    const Shown shown = choose_each(ops, blend_menu(ops, 3, three));
    EXPECT_EQ(shown.ids, (std::vector<std::string>{"blend-Normal", "blend-Screen", "blend-Multiply"}));
    EXPECT_EQ(shown.calls, (std::vector<std::string>{"set_blend_mode 3 0", "set_blend_mode 3 2", "set_blend_mode 3 1"}));
}

TEST_F(Menus, SpeechLanguagesFontsSequencesAndTracks) {
    auto speech = speech_language_menu(ops);
    // An entry's place in the list is also the code its choice sends: place 0 sends 0 and place
    // 12, Português, sends 12, for which speech_language_code gives "pt".
    ASSERT_EQ(speech.size(), 13u);
    EXPECT_EQ(std::get<MenuItem>(speech[0]).label, "Find out by itself");
    EXPECT_EQ(std::get<MenuItem>(speech[12]).label, "Português");
    EXPECT_EQ(std::get<MenuItem>(speech[12]).id, "speech-lang-12");
    std::get<MenuItem>(speech[0]).on_select();
    std::get<MenuItem>(speech[12]).on_select();
    EXPECT_EQ(ops.take(), (std::vector<std::string>{"set_speech_language 0", "set_speech_language 12"}));
    EXPECT_EQ(speech_language_code(12), "pt");
    EXPECT_EQ(speech_language_code(0), "");
    // The names do not follow the interface language.
    l10n::set_language(l10n::Language::Deutsch);
    EXPECT_EQ(std::get<MenuItem>(speech_language_menu(ops)[1]).label, "English");
    EXPECT_NE(std::get<MenuItem>(speech_language_menu(ops)[0]).label, "Find out by itself");
    l10n::set_language(l10n::Language::English);

    const auto fonts = font_menu(ops, 41);
    ASSERT_EQ(fonts.size(), 10u);
    EXPECT_EQ(std::get<MenuItem>(fonts[9]).id, "font-9");
    std::get<MenuItem>(fonts[7]).on_select();
    EXPECT_EQ(ops.take(), std::vector<std::string>{"set_title_font 41 Impact"});

    // The menu id counts places while the call carries the sequence's own id: sequence 6 at place
    // 0 becomes "sequence-0" and calls show_sequence 6.
    const Shown one = choose_each(ops, sequence_menu(ops, {{6, "Main"}}));
    EXPECT_EQ(one.ids, (std::vector<std::string>{"sequence-0", "-", "sequence-new"}));
    EXPECT_EQ(one.calls, (std::vector<std::string>{"show_sequence 6", "open_sequence_sheet 1"}));

    const Shown track = choose_each(ops, track_menu(ops, 24));
    EXPECT_EQ(track.ids, std::vector<std::string>{"track-delete"});
    EXPECT_EQ(track.calls, std::vector<std::string>{"delete_track 24"});
}

TEST_F(Menus, ClipMenuEntriesDispatchTheirActionThenClose) {
    const auto entries = clip_menu();
    std::vector<std::string> ids;
    for (const MenuEntry& e : entries)
        ids.push_back(std::holds_alternative<Separator>(e) ? "-" : std::get<MenuItem>(e).id);
    EXPECT_EQ(ids, (std::vector<std::string>{"menu-split", "menu-speed", "menu-freeze", "-", "menu-copy",
                                             "menu-paste-attrs", "menu-duplicate", "menu-link", "menu-enable",
                                             "menu-nest", "menu-scene", "-", "menu-delete", "menu-ripple-delete"}));
    for (const MenuEntry& e : entries) {
        if (const auto* item = std::get_if<MenuItem>(&e)) {
            // Of the two delete entries only the ripple delete is marked as dangerous.
            EXPECT_EQ(item->danger, item->id == "menu-ripple-delete") << item->id;
            if (item->id == "menu-freeze") { EXPECT_FALSE(item->hint); }
            if (item->id == "menu-split") { EXPECT_EQ(item->hint, "Ctrl+K"); }
        }
    }
    QWidget root;
    // The listeners stand on the root and the menu is given this child, so the names are heard
    // only if an action travels from the child up to its parent.
    QWidget* inside = new QWidget(&root);
    std::vector<std::string> heard;
    for (const char* name : {"tavel::FreezeFrame", "tavel::CloseMenu"}) {
        if (!ui::kit::is_registered(name)) ui::kit::register_action_name(name);
        ui::kit::listen(&root, name, [&heard, name](const ui::kit::Action&) { heard.push_back(name); });
    }
    // Heard through the widget the menu stands in, wherever the focus is.
    std::get<MenuItem>(clip_menu(inside)[2]).on_select();
    EXPECT_EQ(heard, (std::vector<std::string>{"tavel::FreezeFrame", "tavel::CloseMenu"}));
}

}  // namespace
}  // namespace tavel_app::editor::window
