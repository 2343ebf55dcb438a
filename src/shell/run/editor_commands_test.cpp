// The editor window's commands as a person gives them: the program's key map in its two contexts
// and the main window's menus, on a window with a small document.
#include "document/package/save.h"
#include "platform/media/testing/test_media.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"
#include "tavel_app/editor/window/editor_actions.h"
#include "tavel_app/editor/window/editor_window.h"
#include "tavel_app/editor/window/monitor_canvas.h"
#include "tavel_app/editor/window/timeline_area.h"

#include <QApplication>
#include <QDBusVariant>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <fmt/format.h>

#include "l10n/language.h"
#include "shell/actions/actions.h"
#include "shell/app/app_info.h"
#include "shell/instance/instance.h"
#include "shell/menus/menus.h"
#include "shell/run/main_window.h"
#include "shell/run/system_look.h"
#include "ui/chrome/menu_strip.h"
#include "ui/kit/action.h"
#include "ui/kit/flags.h"
#include "ui/kit/keymap.h"

namespace shell::run {
namespace {

namespace fs = std::filesystem;
namespace window = tavel_app::editor::window;
namespace core = tavel_app::editor::core;
namespace tab = tavel_app::editor::tab;
using core::testing::ScriptedDialogs;

// The flag makes this run once per process, though every test's fixture calls it: the app info,
// the registered actions and the two key maps outlive a single test.
void install_program_keys() {
    static bool done = false;
    if (done) return;
    done = true;
    set_app(zorvik_app_info());
    actions::register_all_actions();
    ui::kit::install_key_map(actions::default_key_map());
    ui::kit::install_key_map(actions::global_key_bindings());
}

// What a person can tell about the editor at one moment.
struct Seen {
    // Each of these lists is a log that grows at its end, and `changes` reads only what was added.
    // `steps` holds the labels of the active tab's history, into which `step` is the index of the
    // current one.
    std::vector<std::string> sheets, asked, toasts, steps;
    size_t step = 0;
    size_t tabs = 0;
    // False means no tab is active. The history, playhead, selection and zoom then keep their
    // defaults, because `seen` fills them from the active tab.
    bool active = false;
    bool playing = false;
    double rate = 0.0;
    double playhead = 0.0;
    std::vector<uint64_t> selection;
    int tool = 0, workspace = 0, left_tab = 0;
    bool safe_areas = false, loop = false, clip_menu = false, full_screen = false, clipboard = false;
    double zoom = 0.0;
    bool snap = true, linked = true;
};

// The changes from one moment to the next, each as "kind:detail", in a fixed order.
std::string changes(const Seen& a, const Seen& b) {
    std::vector<std::string> out;
    // Entries before a.sheets.size() were there at the first moment, so only the tail is new: with
    // 1 sheet before and 3 after, the sheets at index 1 and 2 are reported. The questions and
    // toasts below work the same way.
    for (size_t i = a.sheets.size(); i < b.sheets.size(); ++i) out.push_back("sheet:" + b.sheets[i]);
    for (size_t i = a.asked.size(); i < b.asked.size(); ++i) out.push_back("ask:" + b.asked[i]);
    // A longer history means a new step. The second half catches a new step that replaced an
    // undone one, where the length stays the same: labels {A, B} at index 0 becoming {A, C} at
    // index 1 read as "step:C". With unchanged labels, a lower index is an undo and a higher one a
    // redo.
    if (b.steps.size() > a.steps.size() || (b.steps != a.steps && b.step > a.step && b.steps.size() >= a.steps.size()))
        out.push_back("step:" + b.steps[b.step]);
    else if (b.step < a.step)
        out.push_back("undo");
    else if (b.step > a.step)
        out.push_back("redo");
    for (size_t i = a.toasts.size(); i < b.toasts.size(); ++i) out.push_back("toast:" + b.toasts[i]);
    // Leaving the active tab without closing it counts as well, so one tab that stays open but is
    // no longer active reads "tabs:1 none active".
    if (a.tabs != b.tabs || a.active != b.active) out.push_back(fmt::format("tabs:{}{}", b.tabs, b.active ? "" : " none active"));
    // The rate is compared too, so a change of speed during playback is reported: going from 1 to
    // 2 reads "play:2".
    if (a.playing != b.playing || a.rate != b.rate) out.push_back(b.playing ? fmt::format("play:{}", b.rate) : "stop");
    if (a.playhead != b.playhead) out.push_back(fmt::format("playhead:{}", b.playhead));
    // The ids decide whether there is a change, but the text gives only their number. Swapping one
    // selected clip for another reads "select:1".
    if (a.selection != b.selection) out.push_back(fmt::format("select:{}", b.selection.size()));
    if (a.tool != b.tool) out.push_back(fmt::format("tool:{}", b.tool));
    if (a.workspace != b.workspace) out.push_back(fmt::format("workspace:{}", b.workspace));
    if (a.left_tab != b.left_tab) out.push_back(fmt::format("left:{}", b.left_tab));
    if (a.safe_areas != b.safe_areas) out.push_back("safe areas");
    if (a.loop != b.loop) out.push_back("loop");
    if (a.clip_menu != b.clip_menu) out.push_back(b.clip_menu ? "menu open" : "menu closed");
    if (a.full_screen != b.full_screen) out.push_back("full screen");
    if (a.clipboard != b.clipboard) out.push_back("clipboard");
    // Zoom, like the plain switches around it, reports only that it changed, not its direction or
    // value. The exact zoom to fit has its own test below.
    if (a.zoom != b.zoom) out.push_back("zoom");
    if (a.snap != b.snap) out.push_back("snap");
    if (a.linked != b.linked) out.push_back("linked");
    std::string text;
    // The order of the checks above is the order in this text. Expected values are compared as
    // prefixes of it, so moving a check breaks rows such as "step:Delete and close gap,
    // toast:Copied.".
    for (const auto& o : out) text += (text.empty() ? "" : ", ") + o;
    return text.empty() ? "nothing" : text;
}

// Fixture that puts a real main window and editor on screen and replaces the dialogs, sheets,
// clock and stored preferences with its own fields. A test calls `open` first, acts through keys,
// menus or ops, then compares two results of `seen`. `seen`, `settle` and `press_key_of`
// dereference pointers that only `open` sets.
class Commands : public ::testing::Test {
  protected:
    Commands() {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        // The expected toasts, questions, step labels and menu entries are English text, so the
        // language must not depend on the machine.
        l10n::set_language(l10n::Language::English);
        // The advanced flag belongs to the whole process, not to the window. It is cleared here
        // and again in the destructor, so that no test starts in the mode another one left behind.
        ui::kit::AppFlags::instance().set_advanced(false);
        install_program_keys();
    }
    ~Commands() override { ui::kit::AppFlags::instance().set_advanced(false); }

    // A main window with the editor in it and the program's menus, with the document open or none.
    void open(bool with_document) {
        // The old window goes first, because it owns the editor and, through the editor's
        // services, the scripted dialogs. From here until they are set again below, `dialogs` and
        // `editor` must not be used.
        main.reset();
        dialogs = nullptr;
        sheets.clear();
        window::WindowServices s;
        auto owned = std::make_unique<ScriptedDialogs>();
        // The raw pointer is taken before ownership moves into the services. It lets tests read
        // what was asked and give answers, and is valid as long as the editor built below.
        dialogs = owned.get();
        s.dialogs = std::move(owned);
        // The editor reads its time from `now`, and its own tick timer is off, so playback
        // advances by exactly what a test adds to `now` and not by how long the test takes to run.
        s.clock = [this] { return now; };
        s.tick_timer = false;
        // The settings are built from the fixture's fields at every call rather than copied once.
        // A test can therefore set `transition` or `preset`, and a value stored through
        // `store_snap` or `store_linked` is what the next read returns.
        s.settings = [this] {
            core::EditorSettings settings;
            settings.advanced = ui::kit::AppFlags::instance().advanced();
            settings.snap = snap;
            settings.linked = linked;
            settings.transition = transition;
            settings.sequence_preset = preset;
            return settings;
        };
        s.store_snap = [this](bool on) { snap = on; };
        s.close_window = [this] { ++closed; };
        s.store_linked = [this](bool on) { linked = on; };
        s.set_advanced = [](bool on) { ui::kit::AppFlags::instance().set_advanced(on); };
        // The sheets are not shown: each request only leaves a line in `sheets`. The number is the
        // start mode, which the rows below expect as 0 for a new project, 1 for a new sequence and
        // 2 for the sequence settings.
        s.open_sequence_sheet = [this](const core::SequenceSheetStart& start) {
            sheets.push_back(fmt::format("sequence {}", static_cast<int>(start.mode)));
        };
        s.open_export_sheet = [this](const core::ExportSheetStart&) { sheets.push_back("export"); };
        s.open_speed_sheet = [this](const core::SpeedSheetValues&) { sheets.push_back("speed"); };
        s.open_queue_sheet = [this] { sheets.push_back("queue"); };
        s.local_paths_of_urls = [](const std::vector<std::string>& urls) {
            std::vector<fs::path> paths;
            for (const std::string& path : instance::paths_from_file_urls(urls))
                paths.emplace_back(path);
            return paths;
        };
        // Reporting every speech model as missing leads Transcribe to the offer on the next line,
        // which is logged as "model " and the id. Nothing is downloaded or run.
        s.speech.model_installed = [](std::string_view) { return false; };
        s.speech.offer_model = [this](std::string_view id, std::function<void(bool)>) { sheets.push_back("model " + std::string(id)); };
        main = std::make_unique<MainWindow>(std::nullopt, [] {});
        editor = new window::EditorWindow(std::move(s));
        // The main window takes ownership of its central widget, so `editor` is a borrowed pointer
        // from here on and is never deleted by the fixture.
        main->setCentralWidget(editor);
        main->set_menus(menus::build_app_menus({}, "Zorvik Video Pro"));
        // The menus go to two places: the window's own menus above and the application-wide set of
        // the kit here. Both are built from the same arguments, which `pick_menu_entry_of` repeats
        // to find its entries.
        ui::kit::set_app_menus(menus::kit_menus(menus::build_app_menus({}, "Zorvik Video Pro")));
        main->resize(1280, 800);
        main->show();
        // Qt gives a widget the keyboard focus only inside the active window, so without this the
        // setFocus calls in the tests would have no effect yet.
        QApplication::setActiveWindow(main.get());
        if (with_document) {
            editor->ops().add_tab(tab::DocumentTab::opened(tab::testing::sample_document(), "Demo"), tab::kNoGuideTemplate);
            settle();
            // One second into a document that ends at 4 s leaves room on both sides, so that going
            // back and going forward both show: StepBack reads 0.96, PrevEdit 0, NextEdit 2 and
            // GoEnd 4.
            editor->ops().set_playhead(tab::testing::r(1));
            // Clip 3 starts out selected, because many commands act on the selection. It is set
            // directly in the editor's state, so it adds no history step of its own.
            editor->entity().editor().set_selection({.clips = {3}});
        }
        settle();
    }
    // Lets the editor come to rest: the first rounds deliver pending events, which may start
    // background work, then the executor is waited for, and the last rounds deliver what that work
    // sent back to the interface. Without the second half, results would arrive after the test had
    // looked.
    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        editor->entity().executor().wait_idle();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Copies everything out by value, so a snapshot stays as it was while the editor moves on. The
    // values come from four places: the fixture's logs and preferences, the editor state with its
    // active tab, the monitor and the main window.
    Seen seen() const {
        Seen s;
        s.sheets = sheets;
        s.asked = dialogs->asked;
        s.toasts = dialogs->toasts;
        const auto& e = editor->entity().editor();
        s.tabs = e.tabs().size();
        if (const tab::DocumentTab* t = e.active_tab()) {
            s.active = true;
            for (const auto& step : t->history.steps()) s.steps.push_back(step.label);
            s.step = t->history.current_index();
            s.playhead = t->playhead.to_seconds();
            s.selection = t->selection.clips;
            s.zoom = t->view.zoom;
        }
        const auto& m = editor->entity().monitor();
        s.playing = m.playing();
        // The monitor may have no playback clock, and the rate then counts as 0.
        s.rate = m.clock ? m.clock->rate : 0.0;
        s.loop = m.loop;
        const auto& v = const_cast<window::EditorWindow*>(editor)->ops().view;
        s.tool = static_cast<int>(v.tool);
        s.workspace = static_cast<int>(v.workspace);
        s.left_tab = v.left_tab;
        s.safe_areas = v.safe_areas;
        s.clip_menu = v.clip_menu_at.has_value();
        s.full_screen = main->isFullScreen();
        s.clipboard = e.clipboard.has_value();
        s.snap = snap;
        s.linked = linked;
        return s;
    }
    // The key bound to the action, typed where its context has the focus.
    std::optional<std::string> press_key_of(std::string_view action) {
        // The first binding with this name is the one typed. The result is the key's text from the
        // map, or nothing when the action has no key, in which case no event is sent. A returned
        // key says only that it was typed; whether it did anything must be read from `seen`.
        for (const auto& b : actions::default_key_map()) {
            if (b.action.name != action) continue;
            // Bindings of the timeline's context work only with the focus in the timeline; the
            // others are typed at the editor itself.
            QWidget* at = b.context == "TavelArea" ? static_cast<QWidget*>(editor->timeline()) : editor;
            // Focus changes produce events of their own, so they are settled before the key goes
            // out.
            at->setFocus();
            settle();
            // Only the first combination of the sequence is typed; a binding of several strokes in
            // a row would not be completed here.
            const QKeyCombination key = ui::kit::to_key_sequence(b.stroke)[0];
            QTest::keyClick(at, key.key(), key.keyboardModifiers());
            settle();
            return b.text;
        }
        return std::nullopt;
    }
    // The entry of the title bar's menus that sends the action, clicked in its open popup as a
    // person does: the action runs while the popup's own release event is still being handled, and
    // the popup must outlive it.
    bool pick_menu_entry_of(std::string_view action) {
        // Built again with the arguments `open` used, so that the menu index and the labels found
        // here match the menus on screen.
        const auto bar = menus::build_app_menus({}, "Zorvik Video Pro");
        for (size_t m = 0; m < bar.size(); ++m) {
            for (const auto& entry : bar[m].items) {
                // Entries of other kinds give null here and are passed over. Only the entries
                // directly in a menu are searched, not those nested deeper.
                const auto* item = std::get_if<menus::ActionItem>(&entry.item);
                if (item == nullptr || item->action.name != action) continue;
                ui::chrome::MenuStrip* strip = nullptr;
                for (QWidget* child : main->findChildren<QWidget*>())
                    if (auto* shown = dynamic_cast<ui::chrome::MenuStrip*>(child); shown && shown->isVisible()) strip = shown;
                EXPECT_TRUE(strip && !strip->buttons().empty()) << action;
                // The result says whether the menus list the action at all, not whether the click
                // worked. Each failure after this point is recorded as a test failure and still
                // returns true, so the caller does not also report a missing entry.
                if (!strip || strip->buttons().empty()) return true;
                // Waits until a popup other than `before` is the active one. When a submenu opens,
                // its parent stays the active popup for a while, and without the comparison the
                // parent would be taken for the submenu. Gives null, with a recorded failure, when
                // none appears in time.
                auto opened = [&](QMenu* before) {
                    QMenu* popup = nullptr;
                    EXPECT_TRUE(QTest::qWaitFor([&] {
                        popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        return popup && popup != before;
                    })) << action << ": the menu did not open";
                    return popup && popup != before ? popup : nullptr;
                };
                auto entry_in = [&](QMenu* popup, const std::string& label) -> QAction* {
                    // The shown text can carry a mnemonic mark and, after a tab, the shortcut.
                    // Both are taken off before comparing, so "&Save\tCtrl+S" matches the label
                    // "Save".
                    for (QAction* a : popup->actions())
                        if (a->text().remove('&').section('\t', 0, 0).toStdString() == label) return a;
                    ADD_FAILURE() << action << ": no entry '" << label << "'";
                    // An open popup grabs the mouse and keyboard, so it is closed before giving
                    // up; otherwise it would disturb the steps that follow.
                    popup->close();
                    return nullptr;
                };
                // The editor's strip is one menu button whose popup holds the menus as submenus.
                QTest::mouseClick(strip->compact() ? strip->buttons().front() : strip->buttons().at(m), Qt::LeftButton);
                QMenu* popup = opened(nullptr);
                if (!popup) return true;
                if (strip->compact()) {
                    QAction* menu = entry_in(popup, bar[m].title);
                    if (!menu) return true;
                    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(menu).center());
                    // Passing the current popup as `before` makes this wait for the submenu.
                    popup = opened(popup);
                    if (!popup) return true;
                }
                QAction* chosen = entry_in(popup, item->label);
                if (!chosen) return true;
                const QRect at = popup->actionGeometry(chosen);
                // An entry that is not laid out has an empty rectangle, whose centre would send
                // the click somewhere else in the popup.
                EXPECT_FALSE(at.isEmpty()) << action;
                // A QPointer turns null when its object is destroyed, so the checks below can tell
                // a freed menu from a living one without touching freed memory.
                QPointer<QMenu> alive(popup);
                QTest::mouseClick(popup, Qt::LeftButton, {}, at.center());
                // This must come before `settle`: a deletion put off until the event loop runs is
                // allowed, one during the click is not. The check after `settle` therefore accepts
                // a menu that is gone as well as one that is only hidden.
                EXPECT_TRUE(alive) << action << ": the menu was freed inside its own click";
                settle();
                EXPECT_FALSE(alive && alive->isVisible()) << action << ": the menu stayed open";
                return true;
            }
        }
        return false;
    }

    // The editor's clock. It stands still unless a test adds to it.
    tavel_app::editor::history::Instant now = tab::testing::at_ms(100000);
    // The stored preferences as the editor's settings read them and its store callbacks write
    // them. They belong to the fixture, so `open` does not put them back to their starting values.
    bool snap = true;
    bool linked = true;
    // Counts how often the editor asked for its window to be closed; nothing is really closed.
    int closed = 0;
    uint8_t transition = 0;
    uint64_t preset = 0;
    std::vector<std::string> sheets;
    ScriptedDialogs* dialogs = nullptr;
    // Owns the window and with it `editor` and `dialogs`. Members are destroyed in reverse order,
    // so the window goes before the logs and preferences above, to which its callbacks refer.
    std::unique_ptr<MainWindow> main;
    window::EditorWindow* editor = nullptr;
};

// Each command through its key in its context and through its menu entry; a command with neither
// is sent from inside the timeline, as its buttons do. `before` prepares what the command acts on.
struct CommandRow {
    // The rows must list the same actions in the same order as the editor's action table; the
    // first test stops when they differ.
    std::string_view action;
    std::string_view key;  // empty: no key
    // True when the title bar's menus hold an entry for the action. The row is then also run by
    // clicking it.
    bool menu;
    std::string_view seen;  // what the change reads as, from its start
    // Called after `open` and before the first snapshot, so what it changes is not part of `seen`.
    void (*before)(window::EditorWindow&) = nullptr;
};

// Leaves one step in the history for Undo to take back.
void split_first(window::EditorWindow& w) { w.ops().split(false); }
// Leaves a step that has been undone, the only state in which Redo has something to do.
void split_and_undo(window::EditorWindow& w) {
    w.ops().split(false);
    w.ops().undo();
}
void copy_first(window::EditorWindow& w) { w.ops().copy_selection(); }
// The exposure gives the copied clip 3 a setting worth pasting, and selecting clip 4 makes the
// target differ from the source. Pasting onto the source would change nothing.
void copy_then_select_another(window::EditorWindow& w) {
    w.ops().set_basic_colour(3, "exposure", 1.0);
    w.ops().copy_selection();
    w.entity().editor().set_selection({.clips = {4}});
}
// Resetting the colour makes a step only if there is a colour change to reset.
void coloured(window::EditorWindow& w) { w.ops().set_basic_colour(3, "exposure", 1.0); }
// Marks In at 1 s, where `open` left the playhead, and Out at 3 s, then parks the playhead at 2 s.
// From there both GoIn and GoOut have to move, to 1 and to 3.
void in_and_out(window::EditorWindow& w) {
    w.ops().mark_in_out(false);
    w.ops().set_playhead(tab::testing::r(3));
    w.ops().mark_in_out(true);
    w.ops().set_playhead(tab::testing::r(2));
}
void playing(window::EditorWindow& w) { w.ops().start_playback(1.0); }
// Adding a caption also switches to the captions workspace, so this goes back to Edit and the
// command under test starts in the same workspace as in the other rows.
void a_caption(window::EditorWindow& w) {
    w.ops().add_caption();
    w.ops().set_workspace(tavel_app::editor::ops::Workspace::Edit);
}
// A fresh window is in workspace 0 already, so choosing Edit shows as a change only from another
// one.
void colour_workspace(window::EditorWindow& w) { w.ops().set_workspace(tavel_app::editor::ops::Workspace::Colour); }
void menu_open(window::EditorWindow& w) { w.ops().view.clip_menu_at = std::pair{200.0f, 200.0f}; }
// The tool keys choose their tools only in advanced mode, so these rows need it switched on. The
// test turns it off again after each run.
void advanced(window::EditorWindow&) { ui::kit::AppFlags::instance().set_advanced(true); }
// Select is the tool a window starts with; beginning with Hand makes choosing Select visible as
// "tool:0".
void advanced_hand(window::EditorWindow& w) {
    ui::kit::AppFlags::instance().set_advanced(true);
    w.ops().set_tool(tavel_app::editor::ops::EditTool::Hand);
}

// The expected text is only a beginning, so "step:" accepts a step with any label and "ask:save
// as: " any suggested name. The numbers follow from the start at 1 s: one frame is 0.04 s, giving
// 0.96 and 1.04. Where a command lacks what it needs, such as In and Out for Lift, the row expects
// the toast that says so.
constexpr CommandRow kRows[] = {
    {"tavel::NewProject", "ctrl-n", true, "sheet:sequence 0"},
    {"tavel::NewSequence", "ctrl-alt-n", true, "sheet:sequence 1"},
    {"tavel::SequenceSettings", "", true, "sheet:sequence 2"},
    {"tavel::ShowStart", "ctrl-shift-h", true, "tabs:1 none active"},
    {"tavel::OpenDemo", "", true, "toast:The demo project could not be made"},
    {"tavel::Open", "ctrl-o", true, "ask:open: "},
    {"tavel::Save", "ctrl-s", true, "ask:save as: Demo.ztav"},
    {"tavel::SaveAs", "ctrl-shift-s", true, "ask:save as: Demo.ztav"},
    {"tavel::Import", "ctrl-i", true, "ask:open: Import Media…"},
    {"tavel::ImportTimeline", "", true, "ask:open: Import Timeline from Another Editor…"},
    {"tavel::ExportTimeline", "", true, "ask:save as: Demo.fcpxml"},
    {"tavel::ExportPremiereXml", "", true, "ask:save as: Demo.xml"},
    {"tavel::Export", "ctrl-shift-e", true, "sheet:export"},
    {"tavel::ExportFrame", "ctrl-alt-e", true, "ask:save as: Frame.png"},
    {"tavel::ShowQueue", "", true, "sheet:queue"},
    {"tavel::Relink", "", true, "ask:folder: Look in this folder"},
    {"tavel::NewBin", "", false, "step:"},
    {"tavel::Undo", "ctrl-z", true, "undo", split_first},
    {"tavel::Redo", "ctrl-shift-z", true, "redo", split_and_undo},
    {"tavel::Cut", "ctrl-x", true, "step:Delete and close gap, toast:Copied."},
    {"tavel::Copy", "ctrl-c", true, "toast:Copied., clipboard"},
    {"tavel::Paste", "ctrl-v", true, "step:Paste", copy_first},
    {"tavel::PasteAttributes", "ctrl-alt-v", true, "step:Paste settings", copy_then_select_another},
    {"tavel::Duplicate", "ctrl-alt-d", true, "step:Duplicate"},
    {"tavel::Delete", "backspace", true, "step:Delete and close gap, toast:Deleted. The gap stays"},
    {"tavel::RippleDelete", "shift-backspace", true, "step:Delete and close gap, toast:Deleted. The gap stays"},
    {"tavel::SelectAll", "ctrl-a", true, "select:3"},
    {"tavel::Deselect", "ctrl-shift-a", true, "select:0"},
    {"tavel::SplitAtPlayhead", "ctrl-k", true, "step:Split"},
    {"tavel::SplitAllTracks", "ctrl-shift-k", true, "step:Split"},
    {"tavel::SpeedDialog", "ctrl-r", true, "sheet:speed"},
    {"tavel::FreezeFrame", "shift-f", true, "step:Freeze frame"},
    {"tavel::ToggleLink", "ctrl-alt-l", true, "step:Link picture and sound"},
    {"tavel::ToggleEnabled", "shift-e", true, "step:Switch clip on or off"},
    {"tavel::Nest", "", true, "step:Combine clips"},
    {"tavel::DetectScenes", "", true, "toast:Looking for scene changes…"},
    {"tavel::Normalize", "", true, "toast:Select a sound clip first."},
    {"tavel::MatchLoudness", "", true, "toast:Select a sound clip first."},
    {"tavel::CopyColour", "", true, "toast:Select more clips to copy the colour to."},
    {"tavel::ResetColour", "", true, "step:", coloured},
    {"tavel::LoadLut", "", true, "ask:open: Use a Colour File…"},
    {"tavel::InsertEdit", ",", true, "toast:First open a file from the media panel."},
    {"tavel::OverwriteEdit", ".", true, "toast:First open a file from the media panel."},
    {"tavel::Lift", ";", true, "toast:First set In and Out (I and O)."},
    {"tavel::Extract", "'", true, "toast:First set In and Out (I and O)."},
    {"tavel::RippleStart", "q", true, "step:Trim and close gap"},
    {"tavel::RippleEnd", "w", true, "step:Trim and close gap"},
    {"tavel::ExtendEdit", "e", true, "step:Trim"},
    {"tavel::DefaultTransition", "ctrl-d", true, "step:Transition"},
    {"tavel::DefaultAudioTransition", "ctrl-shift-d", true, "step:Transition"},
    {"tavel::AddVideoTrack", "", true, "step:Add track"},
    {"tavel::AddAudioTrack", "", true, "step:Add track"},
    {"tavel::ToggleSnap", "s", true, "toast:Snapping off, snap"},
    {"tavel::ToggleLinked", "", true, "linked"},
    {"tavel::MarkIn", "i", true, "step:Mark In"},
    {"tavel::MarkOut", "o", true, "step:Mark Out"},
    {"tavel::MarkClip", "x", true, "step:Mark In"},
    {"tavel::ClearInOut", "alt-x", true, "step:", in_and_out},
    {"tavel::AddMarker", "m", true, "step:Marker"},
    {"tavel::NewTitle", "ctrl-t", true, "step:Title"},
    {"tavel::NewMatte", "", true, "step:Colour or effect clip"},
    {"tavel::NewAdjustment", "", true, "step:Colour or effect clip"},
    {"tavel::AddCaption", "", true, "step:Caption, workspace:3"},
    {"tavel::Transcribe", "", true, "sheet:model speech-"},
    {"tavel::ImportCaptions", "", true, "ask:open: Import Captions…"},
    {"tavel::ExportCaptions", "", true, "ask:save as: ", a_caption},
    {"tavel::ClearCaptions", "", true, "step:", a_caption},
    {"tavel::PlayPause", "space", true, "play:1"},
    {"tavel::ShuttleBack", "j", true, "play:-1"},
    {"tavel::ShuttleStop", "k", true, "stop", playing},
    {"tavel::ShuttleForward", "l", true, "play:1"},
    {"tavel::StepBack", "left", true, "playhead:0.96"},
    {"tavel::StepForward", "right", true, "playhead:1.04"},
    {"tavel::PrevEdit", "up", true, "playhead:0"},
    {"tavel::NextEdit", "down", true, "playhead:2"},
    {"tavel::GoStart", "home", true, "playhead:0"},
    {"tavel::GoEnd", "end", true, "playhead:4"},
    {"tavel::GoIn", "shift-i", true, "playhead:1", in_and_out},
    {"tavel::GoOut", "shift-o", true, "playhead:3", in_and_out},
    {"tavel::ToggleLoop", "ctrl-l", true, "loop"},
    {"tavel::WorkspaceEdit", "ctrl-1", true, "workspace:0", colour_workspace},
    {"tavel::WorkspaceColour", "ctrl-2", true, "workspace:1"},
    {"tavel::WorkspaceAudio", "ctrl-3", true, "workspace:2"},
    {"tavel::WorkspaceCaptions", "ctrl-4", true, "workspace:3"},
    {"tavel::ShowCaptions", "", false, "workspace:3"},
    {"tavel::ShowEffects", "", false, "left:2"},
    {"tavel::ZoomIn", "=", true, "zoom"},
    {"tavel::ZoomOut", "-", true, "zoom"},
    {"tavel::ZoomFit", "\\", true, "zoom"},
    {"tavel::ToggleSafeAreas", "", true, "safe areas"},
    {"tavel::FullScreen", "ctrl-f", true, "full screen"},
    {"tavel::ToolSelect", "v", false, "tool:0", advanced_hand},
    {"tavel::ToolForward", "a", false, "tool:1", advanced},
    {"tavel::ToolRipple", "b", false, "tool:2", advanced},
    {"tavel::ToolRoll", "n", false, "tool:3", advanced},
    {"tavel::ToolSlip", "y", false, "tool:4", advanced},
    {"tavel::ToolSlide", "u", false, "tool:5", advanced},
    {"tavel::ToolRazor", "c", false, "tool:6", advanced},
    {"tavel::ToolStretch", "r", false, "tool:7", advanced},
    {"tavel::ToolHand", "h", false, "tool:8", advanced},
    {"tavel::ToolText", "t", false, "tool:9", advanced},
    {"tavel::CloseMenu", "", false, "menu closed", menu_open},
    {"tavel::Cancel", "escape", false, "menu closed", menu_open},
};

TEST_F(Commands, EveryCommandReachesItsHandlerFromItsKeyAndItsMenuEntry) {
    std::vector<std::string_view> listed;
    for (const CommandRow& row : kRows) listed.push_back(row.action);
    std::vector<std::string_view> table;
    for (const auto& row : window::editor_action_table()) table.push_back(row.name);
    // Compares order and repeats as well as names. It is an ASSERT because a command absent from
    // the rows would otherwise go untested while the loop below still passed.
    ASSERT_EQ(listed, table);
    // The list of actions for the menus and keys may be in another order, so here only the sets
    // have to agree.
    EXPECT_EQ(std::set<std::string_view>(table.begin(), table.end()),
              std::set<std::string_view>(actions::kEditorActions.begin(), actions::kEditorActions.end()));

    for (const CommandRow& row : kRows) {
        // Runs one row one way, in a window of its own, so that a key press leaves no history,
        // selection or clipboard behind for the menu click after it.
        auto run = [&](const char* way, auto give) {
            // The toggle rows flip these, and a new window would read the flipped values.
            // "Snapping off" is right only when snapping was on.
            snap = linked = true;
            open(true);
            if (row.before) row.before(*editor);
            settle();
            const Seen before = seen();
            give();
            const std::string seen_now = changes(before, seen());
            // The check for "nothing" stands apart from the prefix, so even a row with an empty
            // expectation would have to change something.
            EXPECT_TRUE(seen_now != "nothing" && seen_now.starts_with(row.seen))
                << row.action << " by " << way << ": " << seen_now;
            // The `before` functions may have turned advanced mode on, and the next row expects
            // simple mode.
            ui::kit::AppFlags::instance().set_advanced(false);
        };
        // A row with a key must find exactly that key in the map; a row without one must find no
        // binding, so a key added to the map has to be entered in the table too.
        if (!row.key.empty())
            run("key", [&] { EXPECT_EQ(press_key_of(row.action), row.key) << row.action; });
        else
            EXPECT_EQ(press_key_of(row.action), std::nullopt) << row.action;
        if (row.menu) run("menu", [&] { EXPECT_TRUE(pick_menu_entry_of(row.action)) << row.action; });
        // Sent from the timeline, where a command's buttons sit, to prove that it reaches its
        // listener from there. The empty second part means that the action carries no argument.
        if (row.key.empty() && !row.menu)
            run("button", [&] { EXPECT_TRUE(ui::kit::dispatch({std::string(row.action), ""}, editor->timeline())); });
    }
}

// The clip's start in the active sequence, in seconds.
double clip_start(window::EditorWindow& editor, uint64_t id) {
    // Reads the current project of the active tab, so a document must be open. Video and audio
    // tracks are both searched for the id.
    const auto* sequence = tavel_app::editor::commands::find_active_sequence(editor.entity().editor().active_tab()->current_project());
    for (const auto* tracks : {&sequence->video_tracks, &sequence->audio_tracks})
        for (const auto& track : **tracks)
            for (const auto& clip : *track->clips)
                if (clip->id == id) return clip->start.to_seconds();
    // No clip starts before 0, so -1 stands for a clip that was not found.
    return -1.0;
}

TEST_F(Commands, WithNoDocumentEveryListenerIsThereAndTheTabBoundOnesDoNothing) {
    open(false);
    // Without a tab these still answer as a person sees it; every other action does nothing.
    const std::map<std::string_view, std::string_view> answering = {
        {"tavel::NewProject", "sheet:sequence 0"},
        {"tavel::NewSequence", "sheet:sequence 1"},
        {"tavel::SequenceSettings", "sheet:sequence 2"},
        {"tavel::Open", "ask:open"},
        {"tavel::OpenDemo", "toast:The demo project could not be made"},
        {"tavel::Import", "ask:open: Import Media…"},
        {"tavel::ImportTimeline", "ask:open: Import Timeline from Another Editor…"},
        {"tavel::ImportCaptions", "ask:open: Import Captions…"},
        // Their own guards tell the user what is missing.
        {"tavel::Paste", "toast:Nothing has been copied yet."},
        {"tavel::PasteAttributes", "toast:Nothing has been copied yet."},
        {"tavel::SpeedDialog", "toast:Select a clip first."},
        {"tavel::Nest", "toast:Select a clip first."},
        {"tavel::DetectScenes", "toast:Select a video clip first."},
        {"tavel::LoadLut", "toast:Select a video clip first."},
        {"tavel::AddCaption", "workspace:3"},
        {"tavel::ShowQueue", "sheet:queue"},
        {"tavel::ToggleSnap", "toast:Snapping off, snap"},
        {"tavel::ToggleLinked", "linked"},
        {"tavel::ToggleLoop", "loop"},
        {"tavel::ToggleSafeAreas", "safe areas"},
        {"tavel::FullScreen", "full screen"},
        {"tavel::WorkspaceColour", "workspace:1"},
        {"tavel::WorkspaceAudio", "workspace:2"},
        {"tavel::WorkspaceCaptions", "workspace:3"},
        {"tavel::ShowCaptions", "workspace:3"},
        {"tavel::ShowEffects", "left:2"},
    };
    // Each action gets a new window without a document. The snap and linked preferences are not
    // put back between passes; that is enough because each toggle is in the table once and so
    // starts from on.
    for (const auto& row : window::editor_action_table()) {
        open(false);
        const Seen before = seen();
        // The result tells whether a listener took the action, which must hold for every row, even
        // where the listener then does nothing.
        EXPECT_TRUE(ui::kit::dispatch({std::string(row.name), ""}, editor)) << row.name;
        settle();
        const auto found = answering.find(row.name);
        // An action not in the map must change nothing at all: no reported change begins with
        // "nothing", so the prefix comparison is as strict as equality for these.
        const std::string_view expected = found == answering.end() ? "nothing" : found->second;
        EXPECT_TRUE(changes(before, seen()).starts_with(expected)) << row.name << ": " << changes(before, seen());
    }
}

TEST_F(Commands, ToolKeysInSimpleAndAdvancedMode) {
    open(true);
    // Simple mode: c splits at the playhead, v chooses Select, the other tool keys do nothing.
    ui::kit::AppFlags::instance().set_advanced(true);
    // Hand is chosen in advanced mode first; with Select already active, pressing v afterwards
    // would prove nothing.
    press_key_of("tavel::ToolHand");
    ASSERT_EQ(seen().tool, static_cast<int>(tavel_app::editor::ops::EditTool::Hand));
    ui::kit::AppFlags::instance().set_advanced(false);
    press_key_of("tavel::ToolSelect");
    EXPECT_EQ(seen().tool, 0);
    // Razor is missing from this list because its key does do something in simple mode, as the
    // next check shows.
    for (const char* action : {"tavel::ToolRipple", "tavel::ToolRoll", "tavel::ToolSlip", "tavel::ToolSlide",
                               "tavel::ToolStretch", "tavel::ToolHand", "tavel::ToolText", "tavel::ToolForward"}) {
        const Seen before = seen();
        press_key_of(action);
        EXPECT_EQ(changes(before, seen()), "nothing") << action;
    }
    Seen before = seen();
    // The same binding of c is pressed in both modes. Here it must add a split step and leave the
    // tool at Select; in advanced mode below it must choose the razor.
    EXPECT_EQ(press_key_of("tavel::ToolRazor"), "c");
    EXPECT_TRUE(changes(before, seen()).starts_with("step:Split")) << changes(before, seen());
    EXPECT_EQ(seen().tool, 0);

    ui::kit::AppFlags::instance().set_advanced(true);
    // Select comes last on purpose: by then Text is active, so its key has a change to make.
    const std::pair<const char*, tavel_app::editor::ops::EditTool> tools[] = {
        {"tavel::ToolForward", tavel_app::editor::ops::EditTool::Forward}, {"tavel::ToolRipple", tavel_app::editor::ops::EditTool::Ripple},
        {"tavel::ToolRoll", tavel_app::editor::ops::EditTool::Roll},       {"tavel::ToolSlip", tavel_app::editor::ops::EditTool::Slip},
        {"tavel::ToolSlide", tavel_app::editor::ops::EditTool::Slide},     {"tavel::ToolRazor", tavel_app::editor::ops::EditTool::Razor},
        {"tavel::ToolStretch", tavel_app::editor::ops::EditTool::Stretch}, {"tavel::ToolHand", tavel_app::editor::ops::EditTool::Hand},
        {"tavel::ToolText", tavel_app::editor::ops::EditTool::Text},       {"tavel::ToolSelect", tavel_app::editor::ops::EditTool::Select}};
    for (const auto& [action, tool] : tools) {
        press_key_of(action);
        EXPECT_EQ(seen().tool, static_cast<int>(tool)) << action;
    }
}

TEST_F(Commands, ShuttleDoublesToEightThenTurnsBackFromWherePlaybackReached) {
    open(true);
    // Starting at 0 lets the distance played be read straight from the playhead.
    editor->ops().set_playhead(tab::testing::r(0));
    // Each press doubles the speed, and the repeated 8 shows that a fifth press stays at the
    // limit. The clock stands still here, so no distance is covered before it is moved below.
    for (double speed : {1.0, 2.0, 4.0, 8.0, 8.0}) {
        press_key_of("tavel::ShuttleForward");
        EXPECT_EQ(seen().rate, speed);
    }
    // Half a second at 8 times normal speed reaches 4 s.
    now += std::chrono::milliseconds(500);
    press_key_of("tavel::ShuttleBack");
    EXPECT_TRUE(seen().playing);
    // Turning round starts at normal speed backwards and does not continue at 8 or slow down in
    // stages. The second press back then doubles to -2, and one press forward from there gives 1
    // again.
    EXPECT_EQ(seen().rate, -1.0);
    // 0.5 s times 8 is 4 s, starting at 0. The stretch played at the old speed must be counted
    // before the direction changes, or the playhead would still be at 0.
    EXPECT_DOUBLE_EQ(seen().playhead, 4.0);
    press_key_of("tavel::ShuttleBack");
    EXPECT_EQ(seen().rate, -2.0);
    press_key_of("tavel::ShuttleForward");
    EXPECT_EQ(seen().rate, 1.0);
    press_key_of("tavel::ShuttleStop");
    EXPECT_FALSE(seen().playing);
}

TEST_F(Commands, EscapeClosesTheMenuThenTheDragThenTheGuideThenTheSelection) {
    open(true);
    auto& ops = editor->ops();
    // The clip menu, a drag, a guide and the selection are all present at once, so the order in
    // which Escape ends them can be seen.
    ops.view.clip_menu_at = std::pair{100.0f, 100.0f};
    ops.begin_move_drag(3, {3}, 10.0f);
    // The drag has to move clip 3 to 1 s for real, so that the last check can tell a kept move
    // from one taken back.
    ASSERT_TRUE(ops.apply_move_drag({3}, tab::testing::r(1), 0, 0));
    // The guide's progress is shared by the whole process. The third Escape below ends it, so it
    // does not reach later tests.
    tavel_app::editor::core::GuideProgress::instance().start("g", "Guide", {});
    settle();
    ASSERT_TRUE(editor->entity().editor().drag);

    std::vector<std::string> steps;
    for (int i = 0; i < 4; ++i) {
        const Seen before = seen();
        // `Seen` has no field for the drag or the guide, so both are read here before the key is
        // pressed. If one of them ended, its name replaces the text from `changes`.
        const bool dragging = editor->entity().editor().drag.has_value();
        const bool guide = tavel_app::editor::core::GuideProgress::instance().guide().has_value();
        press_key_of("tavel::Cancel");
        std::string what = changes(before, seen());
        if (dragging && !editor->entity().editor().drag) what = "drag dropped";
        if (guide && !tavel_app::editor::core::GuideProgress::instance().guide()) what = "guide closed";
        steps.push_back(what);
    }
    // Each press must end exactly one thing. A press that ended two would shift the list and leave
    // a "nothing" at its end.
    EXPECT_EQ(steps, (std::vector<std::string>{"menu closed", "drag dropped", "guide closed", "select:0"}));
    // What the drag moved stays, as its one step.
    EXPECT_DOUBLE_EQ(clip_start(*editor, 3), 1.0);
}

TEST_F(Commands, ZoomToFitAnEmptySequenceAndANarrowTimeline) {
    open(true);
    tab::DocumentTab& t = *editor->entity().editor().active_tab();
    struct Case {
        bool empty;
        float width;
        // The expected zoom is the width in pixels over the length in seconds with 5% to spare,
        // with at least 100 px and 10 s. So 1050 / 10.5 is 100 pixels a second, 60 px counts as
        // 100 and gives about 9.52, and 500 / 10.5 is about 47.6 for the empty sequence.
        double zoom;
    } cases[] = {
        {false, 1050.0f, 1050.0 / (10.0 * 1.05)},  // 4 s counts as 10
        {false, 60.0f, 100.0 / (10.0 * 1.05)},     // narrower than 100 px computes with 100
        {true, 500.0f, 500.0 / (10.0 * 1.05)},
    };
    for (const auto& c : cases) {
        if (c.empty) {
            tab::DocumentTab fresh = tab::DocumentTab::opened(tavel_app::editor::commands::new_project_document("S", {}), "E");
            editor->ops().add_tab(std::move(fresh), tab::kNoGuideTemplate);
            settle();
        }
        // Looked up again in each pass, because the empty case has just added a tab and made it
        // the active one.
        tab::DocumentTab& active = *editor->entity().editor().active_tab();
        active.view.width = c.width;
        // A scrolled start shows that fitting also returns the view to 0.
        active.view.start = 3.0;
        ui::kit::dispatch({"tavel::ZoomFit", ""}, editor->timeline());
        EXPECT_NEAR(active.view.zoom, c.zoom, 1e-9) << c.width;
        EXPECT_EQ(active.view.start, 0.0);
    }
    (void)t;
}

TEST_F(Commands, SnapTogglesTellTheUserAndLinkedTogglesQuietly) {
    open(true);
    press_key_of("tavel::ToggleSnap");
    press_key_of("tavel::ToggleSnap");
    ASSERT_GE(dialogs->toasts.size(), 2u);
    // Only the last two toasts are compared, since opening the window may have left others before
    // them. The size check above keeps the `end() - 2` valid.
    EXPECT_EQ(std::vector<std::string>(dialogs->toasts.end() - 2, dialogs->toasts.end()),
              (std::vector<std::string>{"Snapping off", "Snapping on"}));
    EXPECT_TRUE(snap);
    const size_t toasts = dialogs->toasts.size();
    // This toggle has no key, so it goes through the menu. The toast count is taken just before,
    // so any toast of its own would show.
    pick_menu_entry_of("tavel::ToggleLinked");
    EXPECT_FALSE(linked);
    EXPECT_EQ(dialogs->toasts.size(), toasts);
}

TEST_F(Commands, TheDefaultTransitionFollowsThePreferenceAndAnUnknownOneIsACrossDissolve) {
    using Code = document::TransitionKind::Code;
    for (const auto& [value, kind] : std::initializer_list<std::pair<uint8_t, Code>>{
             {0, Code::cross_dissolve}, {3, Code::wipe}, {4, Code::push}, {77, Code::cross_dissolve}}) {
        // The preference is a plain number that could hold any byte: 0, 3 and 4 map to known
        // kinds, and 77 stands for a value the program does not know.
        transition = value;
        open(true);
        // 2 s is the cut between two clips, the place NextEdit reaches from 1 s, so there is a
        // transition to make.
        editor->ops().set_playhead(tab::testing::r(2));
        press_key_of("tavel::DefaultTransition");
        const auto* sequence =
            tavel_app::editor::commands::find_active_sequence(editor->entity().editor().active_tab()->current_project());
        const auto& transitions = *(*sequence->video_tracks)[0]->transitions;
        // Stops before the next line would index an empty list.
        ASSERT_EQ(transitions.size(), 1u) << int(value);
        EXPECT_EQ(transitions[0]->kind.code, kind) << int(value);
    }
}

TEST_F(Commands, BareKeysTypedIntoTextFieldsAreText) {
    open(true);
    editor->open_time_entry();
    QLineEdit* field = editor->time_entry();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    settle();
    const Seen before = seen();
    // Every one of these keys is bound to a command: play, snap, the razor or split, marker, play
    // or pause, and insert. With the focus in the field they must arrive as characters, and the
    // history, playback and tool must not move.
    for (Qt::Key key : {Qt::Key_L, Qt::Key_S, Qt::Key_C, Qt::Key_M, Qt::Key_Space, Qt::Key_Comma})
        QTest::keyClick(field, key);
    settle();
    EXPECT_EQ(changes(before, seen()), "nothing");
    EXPECT_EQ(field->text(), "lscm ,");

    // A plain text field beside the timeline shows that the rule holds for any line edit in the
    // editor and not just for the time entry. Its parent widget owns it.
    auto* line = new QLineEdit(editor->timeline()->parentWidget());
    line->show();
    line->setFocus();
    settle();
    const Seen again = seen();
    QTest::keyClicks(line, "jkl iov");
    settle();
    EXPECT_EQ(changes(again, seen()), "nothing");
    EXPECT_EQ(line->text(), "jkl iov");
}

TEST_F(Commands, ClosingTheWindowAsksAboutEachEditedTabThenCloses) {
    // `closes_at_once` is the answer of `window_should_close`. True means that the caller may
    // close right away, so the callback is not used and `closed` stays 0. False means questions
    // are pending, and the callback closes the window once all are answered.
    struct Case {
        int edited;
        bool cancel_last;
        bool closes_at_once;
        int closed_after;
    } cases[] = {{0, false, true, 0}, {1, false, false, 1}, {2, false, false, 1}, {2, true, false, 0}};
    for (const auto& c : cases) {
        closed = 0;
        open(false);
        auto& ops = editor->ops();
        for (int n = 0; n < 2; ++n) {
            ops.add_tab(tab::DocumentTab::opened(tab::testing::sample_document(), fmt::format("Doc {}", n)), tab::kNoGuideTemplate);
            settle();
            ops.set_playhead(tab::testing::r(1));
            // Only the first `edited` tabs get a step, which is what makes them ask; the rest must
            // be passed over silently.
            if (n < c.edited) ops.split(false);
        }
        const size_t asked_before = dialogs->asked.size();
        EXPECT_EQ(ops.window_should_close(), c.closes_at_once) << c.edited;
        for (int n = 0; n < c.edited; ++n) {
            // The questions come one at a time, in the order of the tabs: the second may appear
            // only after the first is answered.
            ASSERT_EQ(dialogs->asked.size(), asked_before + n + 1);
            EXPECT_EQ(dialogs->asked.back(), fmt::format("Save the changes to “Doc {}”?", n));
            const bool last = n + 1 == c.edited;
            // The cancel case refuses saving for the first tab and cancels at the second, so even
            // a late Cancel has to keep the window open and `closed` at 0.
            dialogs->answer_changes(last && c.cancel_last ? core::SaveAnswer::Cancel : core::SaveAnswer::DontSave);
            settle();
        }
        EXPECT_EQ(dialogs->asked.size(), asked_before + c.edited);
        EXPECT_EQ(closed, c.closed_after) << c.edited << " " << c.cancel_last;
    }
}

TEST_F(Commands, DroppedFilesOpenProjectsAndImportMediaPlacedOnlyOverTheTimeline) {
    static const platform::media::testing::TestMedia media(ZVP_TEST_OUTPUT "/media");
    const fs::path one = media.get("h264.mp4");
    const fs::path two = media.get("prores.mov");
    const fs::path project = media.scratch("dropped.ztav");
    ASSERT_TRUE(document::package::save_project_file(
        project, document::package::write_document_json(tab::testing::sample_document(), {}).value(), false));
    // Counts the clips on the video tracks of the active sequence; sound that came in with a file
    // is not counted.
    auto clips_placed = [this] {
        const auto* sequence =
            tavel_app::editor::commands::find_active_sequence(editor->entity().editor().active_tab()->current_project());
        size_t n = 0;
        for (const auto& track : *sequence->video_tracks) n += track->clips->size();
        return n;
    };
    auto media_count = [this] { return editor->entity().editor().active_tab()->current_project().timeline.media->size(); };

    // A project with two videos on no document: the project opens and takes the videos.
    open(false);
    // The project stands between the two videos, so the result must not depend on its coming first
    // in the list.
    editor->ops().files_dropped({one, project, two}, 0.0f, 0.0f);
    settle();
    ASSERT_EQ(editor->entity().editor().tabs().size(), 1u);
    EXPECT_EQ(editor->entity().editor().active_tab()->path, project);
    EXPECT_EQ(media_count(), 3u);

    // Two videos alone: a new project for them, of the size the preferences name (past the last: the last).
    preset = 9;
    open(false);
    editor->ops().files_dropped({one, two}, 0.0f, 0.0f);
    settle();
    ASSERT_EQ(editor->entity().editor().tabs().size(), 1u);
    const tab::DocumentTab& made = *editor->entity().editor().active_tab();
    EXPECT_EQ(made.name, "Untitled");
    const auto* sequence = tavel_app::editor::commands::find_active_sequence(made.current_project());
    EXPECT_EQ(sequence->name, "Sequence 1");
    // Preset 9 lies past the end of the list, so the last size is used: 1280 by 720.
    EXPECT_EQ(sequence->video.width, 1280u);
    EXPECT_EQ(sequence->video.height, 720u);
    EXPECT_EQ(media_count(), 2u);
    EXPECT_EQ(clips_placed(), 0u) << "dropped before the timeline was laid out";

    // On the timeline, its edges included, the media are placed; on the monitor only imported.
    preset = 0;
    // `placed` is the number of clips expected on the video tracks. In all three cases the file
    // must also be imported once.
    struct Case {
        const char* where;
        size_t placed;
    } cases[] = {{"monitor", 0}, {"timeline corner", 1}, {"timeline middle", 1}};
    for (const auto& c : cases) {
        open(false);
        // The timeline has bounds only after a project is open and laid out, so they are read
        // after `settle`.
        editor->ops().new_project();
        settle();
        // The bounds are in the window's coordinates, as are the drop positions, which is why the
        // point on the monitor is mapped to the window as well.
        const auto bounds = *editor->entity().editor().timeline_bounds;
        QPointF at = std::string_view(c.where) == "monitor" ? QPointF(editor->canvas()->mapTo(editor->window(), QPoint(20, 20)))
                     : std::string_view(c.where) == "timeline corner" ? QPointF(bounds.x, bounds.y)
                                                                      : QPointF(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
        editor->ops().files_dropped({one}, static_cast<float>(at.x()), static_cast<float>(at.y()));
        settle();
        EXPECT_EQ(media_count(), 1u) << c.where;
        EXPECT_EQ(clips_placed(), c.placed) << c.where;
    }
}

TEST_F(Commands, FileUrlsDroppedOnTheWindowReachTheEditor) {
    static const platform::media::testing::TestMedia media(ZVP_TEST_OUTPUT "/media");
    const fs::path one = media.get("h264.mp4");
    open(false);
    auto* data = new QMimeData;
    // The web address is there to be left out: only the local file may become a path, so the
    // project ends up with one medium.
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(one.string())), QUrl("https://example.com/x.mp4")});
    // With no document open the start page is what lies under the pointer, so the drop has to get
    // from there to the editor.
    QWidget* target = editor->start_page();
    const QPoint at(30, 30);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A drop follows only where the enter event was accepted, so that is checked first.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    settle();
    ASSERT_EQ(editor->entity().editor().tabs().size(), 1u);
    EXPECT_EQ(editor->entity().editor().active_tab()->current_project().timeline.media->size(), 1u);
    // The drag and drop events do not own their data, so it is freed here, after the last event
    // that points to it.
    delete data;
}

TEST(Appearance, SystemFollowsADesktopThatSwitchesWhileRunningAndLightStays) {
    std::vector<bool> heard;
    ColorSchemeWatcher watcher([&](bool dark) { heard.push_back(dark); });
    // Passes the watcher a change in the form the desktop portal sends it: a namespace, a key and
    // an unsigned number wrapped in a D-Bus variant.
    auto say = [&](const char* name_space, const char* key, uint scheme) {
        watcher.setting_changed(name_space, key, QDBusVariant(QVariant::fromValue(scheme)));
    };
    say("org.freedesktop.appearance", "color-scheme", 1);
    say("org.freedesktop.appearance", "accent-color", 1);
    say("org.gnome.desktop.interface", "color-scheme", 1);
    say("org.freedesktop.appearance", "color-scheme", 2);
    say("org.freedesktop.appearance", "color-scheme", 0);
    // Of the five messages, the one with another key and the one with another namespace are
    // ignored. 1 means dark, while 2 and 0 both give light. Two equal answers in a row are both
    // reported, so a listener has to cope with repeats.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, false}));

    // Appearance 1 is light and 2 is dark, whatever the desktop says. 0 follows the desktop, and
    // light is used when the desktop says nothing. An unknown value such as 7 is treated like 0.
    struct Case {
        uint8_t appearance;
        std::optional<bool> desktop_dark;
        bool dark;
    } cases[] = {{0, true, true}, {0, false, false}, {0, std::nullopt, false},
                 {1, true, false}, {2, false, true}, {7, true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(theme_dark_for(c.appearance, c.desktop_dark), c.dark) << int(c.appearance);
}

TEST(RemoveIds, LeavesTheOthersInOrder) {
    // The cases cover an id that occurs twice in the list, an id that is not in it, an empty list
    // and a list that loses everything. From {5, 7, 9, 7} without 7, {5, 9} remains in its old
    // order.
    struct Case {
        std::vector<uint64_t> list, ids, left;
    } cases[] = {{{5, 7, 9, 7}, {7}, {5, 9}}, {{5, 9}, {1}, {5, 9}}, {{}, {7}, {}}, {{7, 7}, {7, 8}, {}}};
    // Taken by value because `remove_ids` changes the list it is given.
    for (auto c : cases) {
        core::remove_ids(c.list, c.ids);
        EXPECT_EQ(c.list, c.left);
    }
}

}  // namespace
}  // namespace shell::run
