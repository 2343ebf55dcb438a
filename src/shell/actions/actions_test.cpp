/*
 * Checks the action catalogue and the default key map first as plain data, then by pressing real
 * keys in a small window. The data tests compare counts, names and positions with what the header
 * promises. The dispatch test registers the actions, installs both key maps, builds a widget tree
 * with two nested key contexts, and records which actions reach a listener on the outer one. Each
 * key press is judged by the exact list of actions heard, so a missing, wrong or doubled action
 * fails alike.
 */
#include "shell/actions/actions.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace shell::actions {
namespace {

TEST(ActionCatalogue, EveryNameOnceAndBuiltFromAnyJson) {
    // A set drops repeats, so a size equal to the array's length proves that no name occurs twice.
    std::set<std::string_view> names(kEditorActions.begin(), kEditorActions.end());
    EXPECT_EQ(names.size(), 103u);
    for (auto n : kEditorActions)
        EXPECT_TRUE(n.starts_with("tavel::")) << n;
    std::set<std::string_view> shell(kShellActions.begin(), kShellActions.end());
    EXPECT_EQ(shell.size(), 14u);

    // Objects, arrays, numbers and null give the same results, which pins down that the JSON text
    // has no influence on success, on the action or on the error.
    for (const char* json : {"null", "{}", R"({"a":1})", "3", "[1]"}) {
        auto undo = build_action("tavel::Undo", json);
        ASSERT_TRUE(undo);
        EXPECT_EQ(*undo, (ui::kit::Action{"tavel::Undo", ""}));
        EXPECT_TRUE(build_action("shell::Quit", json));
        auto appearance = build_action("shell::SetAppearance", json);
        ASSERT_FALSE(appearance);
        EXPECT_EQ(appearance.error(), "shell::SetAppearance cannot be built from JSON");
    }
    EXPECT_FALSE(build_action("tavel::Nothing", "null"));
    EXPECT_NE(*build_action("tavel::Cut", ""), *build_action("tavel::Copy", ""));
    EXPECT_EQ(set_appearance(2), set_appearance(2));
    EXPECT_NE(set_appearance(1), set_appearance(2));
    EXPECT_EQ(appearance_of(set_appearance(0)), 0);
    EXPECT_NE(set_appearance(0), *build_action("shell::Quit", ""));
}

TEST(DefaultKeyMap, SeventyEightBindingsInOrder) {
    const auto map = default_key_map();
    ASSERT_EQ(map.size(), 78u);
    std::map<std::string, int> per_context;
    std::set<std::string> strokes;
    for (const auto& b : map) {
        // A context not seen before starts at 0 here. The two totals checked below, 18 and 60, add
        // up to the 78 bindings, so none carries a third context or an empty one.
        ++per_context[b.context];
        // Uniqueness is checked across both contexts together: a stroke used in the editor may not
        // return in the area with another meaning.
        EXPECT_TRUE(strokes.insert(b.text).second) << b.text << " twice";
        EXPECT_TRUE(std::find(kEditorActions.begin(), kEditorActions.end(), b.action.name) != kEditorActions.end());
    }
    EXPECT_EQ(per_context["TavelEditor"], 18);
    EXPECT_EQ(per_context["TavelArea"], 60);
    // Fixed positions catch a reordered table, which the counts above would let through.
    EXPECT_EQ(map[30].text, "ctrl-f");
    EXPECT_EQ(map[64].text, "\\");
    EXPECT_EQ(map.back().text, "ctrl-y");
    EXPECT_EQ(map.back().action.name, "tavel::Redo");
    // The application-wide strokes must stay out of this map, because both maps are installed side
    // by side.
    for (const char* global : {"ctrl-,", "ctrl-w", "ctrl-q"})
        EXPECT_FALSE(strokes.contains(global));
    EXPECT_EQ(default_key_map()[10].text, map[10].text);
}

TEST(DefaultKeyMap, DispatchesInsideTheTimelineAreaOnly) {
    register_all_actions();
    ui::kit::install_key_map(global_key_bindings());
    ui::kit::install_key_map(default_key_map());
    // The panel and the area are siblings inside the editor, and the line edit sits inside the
    // area. Focus on the panel therefore has the editor context around it but not the area's.
    QWidget window;
    auto* editor = new QWidget(&window);
    auto* area = new QWidget(editor);
    auto* field = new QLineEdit(area);
    auto* panel = new QWidget(editor);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(editor);
    auto* inner = new QVBoxLayout(editor);
    inner->addWidget(area);
    inner->addWidget(panel);
    (new QVBoxLayout(area))->addWidget(field);
    area->setFocusPolicy(Qt::StrongFocus);
    panel->setFocusPolicy(Qt::StrongFocus);
    ui::kit::set_key_context(editor, "TavelEditor");
    ui::kit::set_key_context(area, "TavelArea");
    std::vector<std::string> heard;
    for (auto name : kEditorActions)
        ui::kit::listen(editor, name, [&](const ui::kit::Action& a) { heard.push_back(a.name); });
    int quits = 0;
    ui::kit::listen_app("shell::Quit", [&](const ui::kit::Action&) { ++quits; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Press {
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::string action;  // empty: nothing
    } presses[] = {
        {area, Qt::Key_Equal, Qt::NoModifier, "tavel::ZoomIn"},
        {area, Qt::Key_Plus, Qt::NoModifier, "tavel::ZoomIn"},
        {area, Qt::Key_Plus, Qt::ShiftModifier, "tavel::ZoomIn"},
        {area, Qt::Key_Backslash, Qt::NoModifier, "tavel::ZoomFit"},
        {area, Qt::Key_Comma, Qt::NoModifier, "tavel::InsertEdit"},
        {area, Qt::Key_Period, Qt::NoModifier, "tavel::OverwriteEdit"},
        {area, Qt::Key_Semicolon, Qt::NoModifier, "tavel::Lift"},
        {area, Qt::Key_Apostrophe, Qt::NoModifier, "tavel::Extract"},
        {area, Qt::Key_Space, Qt::NoModifier, "tavel::PlayPause"},
        {area, Qt::Key_Z, Qt::ControlModifier, "tavel::Undo"},
        {panel, Qt::Key_Z, Qt::ControlModifier, "tavel::Undo"},
        {panel, Qt::Key_Space, Qt::NoModifier, ""},
        {panel, Qt::Key_C, Qt::NoModifier, ""},
        {field, Qt::Key_S, Qt::NoModifier, ""},
        {field, Qt::Key_Space, Qt::NoModifier, ""},
    };
    for (const auto& p : presses) {
        // Without this, actions from earlier rows would count against the present one.
        heard.clear();
        p.focus->setFocus();
        QApplication::processEvents();
        QTest::keyClick(p.focus, p.key, p.mods);
        EXPECT_EQ(heard, p.action.empty() ? std::vector<std::string>{} : std::vector<std::string>{p.action})
            << p.action << " key " << p.key;
    }
    // Two rows typed into the field, S and then Space, so its text has built up to a letter and a
    // blank.
    EXPECT_EQ(field->text(), "s ") << "a line edit inside the area takes letters and space as text";
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace shell::actions
