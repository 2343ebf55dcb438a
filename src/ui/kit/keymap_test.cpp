/*
 * Tests the way from a written stroke to a delivered action: parsing and formatting, keys pressed
 * in windows with nested key contexts, and dispatch to listeners. The installed bindings outlive
 * each test, so the tests use context and action names of their own. The window tests wait until
 * their window is active, since its shortcuts do not fire before that. Each press moves the focus
 * first, and the listeners record action names for comparison.
 */
#include "ui/kit/keymap.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace ui::kit {
namespace {

TEST(Keystrokes, ParseTheFrameworksSyntax) {
    struct Case {
        const char* text;
        bool ok;
        // The flags follow the field order of Keystroke: ctrl, alt, shift, meta. Cases that must
        // fail leave it empty, as it is not compared for them.
        Keystroke stroke;
    } cases[] = {
        {"ctrl-s", true, {true, false, false, false, "s"}},
        {"ctrl-alt-shift-k", true, {true, true, true, false, "k"}},
        {"secondary-w", true, {true, false, false, false, "w"}},
        {"cmd-k", true, {false, false, false, true, "k"}},
        {"shift-backspace", true, {false, false, true, false, "backspace"}},
        {"\\", true, {false, false, false, false, "\\"}},
        {"-", true, {false, false, false, false, "-"}},
        {"ctrl--", true, {true, false, false, false, "-"}},
        {"enter", true, {false, false, false, false, "enter"}},
        {"f12", true, {false, false, false, false, "f12"}},
        {"", false, {}},
        {"ctrl-", false, {}},
        {"ctrl-ctrl-s", false, {}},
        {"S", false, {}},
        {"hyper-s", false, {}},
        {"f25", false, {}},
        {"ctrl-s k", false, {}},
    };
    for (const auto& c : cases) {
        auto stroke = parse_keystroke(c.text);
        EXPECT_EQ(stroke.has_value(), c.ok) << c.text;
        // A wrong outcome is already reported above; this keeps a failed parse from being
        // dereferenced.
        if (stroke && c.ok) {
            EXPECT_EQ(*stroke, c.stroke) << c.text;
        }
    }
    // The stroke is valid here, so the refusal comes from the space in the context.
    EXPECT_FALSE(key_binding("ctrl-s", {"x", ""}, "Bad Context"));
}

// The formatter does not validate, and several cases pin that down: "Enter" is not the name
// "enter" and is merely upper-cased, "hyper" disappears, and a doubled "ctrl" shows once. The
// expected words are Qt's English ones, so the test needs a run without a loaded translation.
TEST(Keystroke, FormatsInTheFixedOrderWithTheShownKeyNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"ctrl-shift-k", "Ctrl+Shift+K"}, {"shift-ctrl-k", "Ctrl+Shift+K"}, {"secondary-,", "Ctrl+,"},
        {"-", "-"},                       {"ctrl--", "Ctrl+-"},             {"k", "K"},
        {"escape", "Esc"},                {"alt-right", "Alt+→"},           {"Enter", "ENTER"},
        {"cmd-alt-up", "Alt+Win+↑"},      {"shift-delete", "Shift+Del"},    {"ctrl-ctrl-f5", "Ctrl+F5"},
        {"hyper-space", "Space"},         {"secondary-shift-z", "Ctrl+Shift+Z"}, {"ctrl-é", "Ctrl+É"},
        {"backspace", "Backspace"},       {"left", "←"},                    {"down", "↓"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(format_keystroke(text), shown) << text;
}

// Two nested key-context areas with a line edit in the inner one and a plain widget outside.
struct Window {
    // Must stay the first member: the initialisers below use it, then editor, then area, as
    // parents. It owns all the widgets through that chain.
    QWidget root;
    QWidget* editor = new QWidget(&root);
    QWidget* area = new QWidget(editor);
    QLineEdit* field = new QLineEdit(area);
    QWidget* inside = new QWidget(area);
    QWidget* outside = new QWidget(&root);
    std::vector<std::string> acted;

    Window() {
        auto* layout = new QVBoxLayout(&root);
        layout->addWidget(editor);
        layout->addWidget(outside);
        auto* inner = new QVBoxLayout(editor);
        inner->addWidget(area);
        auto* area_layout = new QVBoxLayout(area);
        area_layout->addWidget(field);
        area_layout->addWidget(inside);
        inside->setFocusPolicy(Qt::StrongFocus);
        outside->setFocusPolicy(Qt::StrongFocus);
        set_key_context(editor, "OuterCtx");
        set_key_context(area, "InnerCtx");
        // The listeners sit on editor, so actions sent from area or its children reach them, while
        // those sent from outside, a sibling of editor, do not.
        for (const char* name : {"test::Zoom", "test::Play", "test::Left", "test::Save", "test::Snap", "test::Quit"})
            listen(editor, name, [this](const Action& a) { acted.push_back(a.name); });
        root.show();
        QApplication::setActiveWindow(&root);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
    }
    void press(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        focus->setFocus();
        // Lets the focus change settle before the key is sent, because the shortcut handler starts
        // its dispatch at the focused widget.
        QApplication::processEvents();
        QTest::keyClick(focus, key, mods);
    }
};

TEST(KeyMap, ContextBindingsActInsideTheirAreaAndGlobalsEverywhere) {
    // install_key_map appends on every call, so repeating the test in one process would otherwise
    // bind each key twice.
    static bool installed = false;
    if (!installed) {
        register_action_names({"test::Zoom", "test::Play", "test::Left", "test::Save", "test::Snap", "test::Quit"});
        std::vector<KeyBinding> bindings;
        for (auto [text, name, context] :
             {std::tuple{"+", "test::Zoom", "InnerCtx"}, {"space", "test::Play", "InnerCtx"},
              {"left", "test::Left", "InnerCtx"}, {"s", "test::Snap", "InnerCtx"},
              {"ctrl-s", "test::Save", "OuterCtx"}, {"ctrl-q", "test::Quit", ""}})
            bindings.push_back(*key_binding(text, {name, ""}, context));
        install_key_map(std::move(bindings));
        installed = true;
    }
    Window w;  // made after the map: bindings reach areas marked later too
    int quit = 0;
    listen_app("test::Quit", [&](const Action&) { ++quit; });

    // "+" is bound without Shift but must answer both ways, hence two Zooms in the expected list.
    // The last press, Ctrl+S, is bound only in OuterCtx and works here because area lies inside
    // editor.
    w.press(w.inside, Qt::Key_Plus);
    w.press(w.inside, Qt::Key_Plus, Qt::ShiftModifier);
    w.press(w.inside, Qt::Key_Space);
    w.press(w.inside, Qt::Key_S);
    w.press(w.inside, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w.acted, (std::vector<std::string>{"test::Zoom", "test::Zoom", "test::Play", "test::Snap", "test::Save"}));

    w.acted.clear();
    w.press(w.outside, Qt::Key_Space);
    w.press(w.outside, Qt::Key_S);
    EXPECT_TRUE(w.acted.empty()) << "area bindings do not act outside the area";

    // The global binding reaches the application-wide listener from anywhere (the editor's
    // listener does not answer it outside the editor).
    w.press(w.outside, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit, 1);

    // "test::Save" is found through an ancestor's context, "test::Play" is not found because
    // outside has no InnerCtx above it, and "test::Quit" applies anywhere.
    EXPECT_EQ(binding_text_for({"test::Save", ""}, w.inside), "ctrl-s");
    EXPECT_EQ(binding_text_for({"test::Play", ""}, w.outside), std::nullopt);
    EXPECT_EQ(binding_text_for({"test::Quit", ""}, w.outside), "ctrl-q");

    // An area inside another of the same context shares its keys instead of making them ambiguous.
    w.acted.clear();
    // Now inside and area both hold a shortcut for Space. Qt reports the press as ambiguous, and
    // the handler for that must send the action exactly once.
    set_key_context(w.inside, "InnerCtx");
    w.press(w.inside, Qt::Key_Space);
    EXPECT_EQ(w.acted, (std::vector<std::string>{"test::Play"}));
}

TEST(Dispatch, ReachesTheInnermostListenerThenTheApplication) {
    QWidget outer;
    auto* inner = new QWidget(&outer);
    auto* leaf = new QWidget(inner);
    std::vector<std::string> heard;
    listen(&outer, "test::Thing", [&](const Action&) { heard.push_back("outer"); });
    listen(inner, "test::Thing", [&](const Action& a) { heard.push_back("inner " + a.data); });
    listen_app("test::Other", [&](const Action&) { heard.push_back("app"); });
    // The result tells whether a listener answered. The inner one ends the search, so "outer" is
    // not recorded for this call.
    EXPECT_TRUE(dispatch({"test::Thing", "7"}, leaf));
    // No widget listens for this name, so the application-wide listener gets it.
    EXPECT_TRUE(dispatch({"test::Other", ""}, leaf));
    EXPECT_FALSE(dispatch({"test::Nobody", ""}, leaf));
    delete inner;
    // The search includes the widget it starts from: outer's own listener answers.
    EXPECT_TRUE(dispatch({"test::Thing", ""}, &outer));
    EXPECT_EQ(heard, (std::vector<std::string>{"inner 7", "app", "outer"}));
}

TEST(ActionNamesDeathTest, ARepeatedNameStops) {
    register_action_name("test::Once");
    // EXPECT_DEATH runs the call in a child process, so the stop does not end the test program,
    // and it matches the message against that child's error output.
    EXPECT_DEATH(register_action_name("test::Once"), "an action name is registered once");
}

}  // namespace
}  // namespace ui::kit

namespace ui::kit {
namespace {

// The main window's content and the editor inside it carry one context: both hold a shortcut for
// each of its keys, which Qt alone would fire for neither.
TEST(KeyMap, NestedAreasOfOneContextActOnceAndTheInnermostBindingHolds) {
    register_action_names({"test::Nested", "test::OuterK", "test::InnerK"});
    // "ctrl-k" exists only in NestCtx, which two nested widgets will carry; "k" exists in both
    // contexts, so the depth of the focus decides which action it sends.
    install_key_map({*key_binding("ctrl-k", {"test::Nested", ""}, "NestCtx"),
                     *key_binding("k", {"test::OuterK", ""}, "NestCtx"),
                     *key_binding("k", {"test::InnerK", ""}, "NestArea")});
    QWidget root;
    auto* editor = new QWidget(&root);
    auto* area = new QWidget(editor);
    auto* in_editor = new QWidget(editor);
    auto* layout = new QVBoxLayout(&root);
    layout->addWidget(editor);
    auto* inner = new QVBoxLayout(editor);
    inner->addWidget(area);
    inner->addWidget(in_editor);
    set_key_context(&root, "NestCtx");
    set_key_context(editor, "NestCtx");
    set_key_context(area, "NestArea");
    std::vector<std::string> acted;
    // One listener place for all three names, so an action dispatched twice would show up twice in
    // the list.
    for (const char* name : {"test::Nested", "test::OuterK", "test::InnerK"})
        listen(editor, name, [&](const Action& a) { acted.push_back(a.name); });
    for (QWidget* w : {area, in_editor}) w->setFocusPolicy(Qt::StrongFocus);
    root.show();
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    auto press = [](QWidget* focus, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        focus->setFocus();
        QApplication::processEvents();
        QTest::keyClick(focus, key, mods);
    };
    press(area, Qt::Key_K, Qt::ControlModifier);
    // Pressed again on purpose: Qt hands an ambiguous key to the clashing shortcuts in turn, so
    // this press can arrive through the other widget's shortcut. The result must not depend on
    // which one it was.
    press(area, Qt::Key_K, Qt::ControlModifier);
    press(in_editor, Qt::Key_K, Qt::ControlModifier);
    // From area the walk meets NestArea first and sends InnerK. in_editor lies outside area, so
    // the same key finds NestCtx and sends OuterK.
    press(area, Qt::Key_K);
    press(in_editor, Qt::Key_K);
    EXPECT_EQ(acted, (std::vector<std::string>{"test::Nested", "test::Nested", "test::Nested", "test::InnerK",
                                               "test::OuterK"}));
}

}  // namespace
}  // namespace ui::kit
