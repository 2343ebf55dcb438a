// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/window/editor_window.h"
#include "tavel_app/editor/window/qt_dialogs.h"

#include "shell/run/test_script.h"

#include <fmt/format.h>

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QAbstractButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>

#include "document/document_json.h"
#include "document/project_files.h"
#include "l10n/catalogue.h"
#include "ui/chrome/menu_strip.h"
#include "ui/components/toast/toast.h"
#include "ui/kit/app_menus.h"
#include "ui/kit/action.h"

namespace shell::run::test_editor {
namespace {

namespace core = tavel_app::editor::core;
using Clock = std::chrono::steady_clock;

// The carriage return counts as blank, so a script saved with Windows line ends reads the same.
// Text of nothing but blanks gives an empty string.
std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The first word and the rest of the line, trimmed.
std::pair<std::string, std::string> split_word(std::string_view text) {
    // Trimming first keeps a leading blank from producing an empty first word. "  wait   kept "
    // becomes "wait" and "kept"; blanks inside the rest stay, so "type a b" keeps "a b" whole.
    const std::string line = trim(text);
    const auto space = line.find_first_of(" \t");
    if (space == std::string::npos) return {line, {}};
    return {line.substr(0, space), trim(std::string_view(line).substr(space))};
}

// Words apart by blanks; a word in double quotes keeps its blanks (a path with spaces).
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    // The line "a b" c, with the quotes as shown, gives the two words a b and c. Inside quotes a
    // backslash escapes the next character, so a literal one has to be doubled there.
    for (std::string word; in >> std::quoted(word);) words.push_back(word);
    return words;
}

struct Key {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
};

// One key with its modifiers: a single character stands for its own key (so "," is the comma,
// not the sequences' separator), anything longer is read as a key sequence's portable text.
std::optional<Key> parse_key(const std::string& text) {
    if (text.size() == 1) {
        // Both "a" and "A" give Qt::Key_A without Shift; a shifted letter has to be written out,
        // as in "Shift+A".
        const QKeySequence sequence(QString(QChar::fromLatin1(text[0])).toUpper());
        if (sequence.count() != 1) return std::nullopt;
        return Key{sequence[0].key(), sequence[0].keyboardModifiers()};
    }
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
    // "Ctrl+K, Ctrl+S" holds two key presses and is refused; each needs a line of its own.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return std::nullopt;
    return Key{sequence[0].key(), sequence[0].keyboardModifiers()};
}

// The question kinds with a fixed set of replies. The dialogs compare against these same words and
// let their last branch stand for the remaining one, so a word added here needs a branch in
// ScriptDialogs too. Kinds answered with paths are handled before this table is searched.
const std::map<std::string, std::vector<std::string>, std::less<>> kAnswerWords = {
    {"save-changes", {"save", "dont-save", "cancel"}},
    {"replace", {"yes", "no"}},
    {"kept", {"open", "throw-away", "decide-later"}},
    {"download", {"yes", "no"}},
};

// Checks one line before anything runs, and returns the fault, or none after filling `words`.
// Runner::run indexes those words without checking again, so each command must leave here with as
// many as its step reads.
std::optional<std::string> check_line(const std::string& command, const std::string& rest,
                                      std::vector<std::string>& words) {
    // For commands whose whole rest is one argument: "type hello world" gives the single word
    // "hello world", and a file path may hold blanks without quotes.
    auto one = [&]() -> std::optional<std::string> {
        if (rest.empty()) return fmt::format("{} needs an argument", command);
        words = {rest};
        return std::nullopt;
    };
    if (command == "key") {
        // The text is kept, not the parsed key. The step parses it once more and dereferences the
        // result, which holds because a line that does not parse is refused here.
        if (rest.empty() || !parse_key(rest)) return fmt::format("not a key: '{}'", rest);
        words = {rest};
        return std::nullopt;
    }
    if (command == "action") {
        // Just the shape of the name is checked. Whether such an action exists is asked when the
        // step runs.
        if (rest.empty() || rest.find_first_of(" \t") != std::string::npos) return "action takes one action name";
        words = {rest};
        return std::nullopt;
    }
    if (command == "type" || command == "dump" || command == "history" || command == "tabs" || command == "touch")
        return one();
    if (command == "click" || command == "doubleclick") {
        if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
            return fmt::format("{} takes one widget name", command);
        words = {rest};
        return std::nullopt;
    }
    if (command == "menu") {
        // "View > VO Duzuduv > Turn On for This Session": a menu of the title bar, any submenus,
        // and the entry, as a person clicks through them.
        words.clear();
        std::string_view left = rest;
        while (true) {
            // For "File > Export > PNG" the separator is found at 4, the piece is "File" and the
            // search goes on from offset 7. The last piece finds no separator, takes all that is
            // left and ends the loop. A ">" without a blank on both sides stays part of a name.
            const auto at = left.find(" > ");
            words.emplace_back(left.substr(0, at));
            if (words.back().empty()) return "menu takes a menu, its submenus and an entry, each after \" > \"";
            if (at == std::string_view::npos) break;
            left = left.substr(at + 3);
        }
        if (words.size() < 2) return "menu takes a menu, its submenus and an entry, each after \" > \"";
        return std::nullopt;
    }
    if (command == "hold" || command == "quit" || command == "logout") {
        if (!rest.empty()) return fmt::format("{} takes no argument", command);
        return std::nullopt;
    }
    if (command == "timeout") {
        try {
            size_t used = 0;
            const double seconds = std::stod(rest, &used);
            // stod stops at the first character it cannot use, so "5s" parses as 5 with one of two
            // characters used and is refused by the length. Writing !(seconds > 0) also refuses
            // NaN. The throw joins stod's own exceptions in the handler below.
            if (used != rest.size() || !(seconds > 0) || seconds > 3600) throw std::invalid_argument(rest);
        } catch (const std::exception&) {
            return fmt::format("not a number of seconds: '{}'", rest);
        }
        words = {rest};
        return std::nullopt;
    }
    if (command == "wait") {
        // The text waited for keeps its inner blanks, but a widget's name ends at the first blank.
        // In "text status All saved" the name is "status" and the text "All saved".
        auto [kind, text] = split_word(rest);
        if (kind == "kept" && text.empty()) {
            words = {kind};
            return std::nullopt;
        }
        if (kind == "toast" && !text.empty()) {
            words = {kind, text};
            return std::nullopt;
        }
        if (kind == "text") {
            auto [name, shown] = split_word(text);
            if (!name.empty() && !shown.empty()) {
                words = {kind, name, shown};
                return std::nullopt;
            }
        }
        return fmt::format("wait takes 'toast TEXT', 'text NAME TEXT' or 'kept', not '{}'", rest);
    }
    if (command == "answer") {
        auto [kind, text] = split_word(rest);
        // Here blanks do separate words, so a path with blanks needs double quotes. The kind goes
        // in front of them, and the step later splits it off again to find the queue.
        words = words_of(text);
        words.insert(words.begin(), kind);
        // "open" takes any number of paths. With none, the caller gets an empty list; "folder" and
        // "save" without a path hand over none.
        if (kind == "open") return std::nullopt;
        if (kind == "folder" || kind == "save") {
            if (words.size() > 2) return fmt::format("answer {} takes one path or none", kind);
            return std::nullopt;
        }
        const auto known = kAnswerWords.find(kind);
        if (known == kAnswerWords.end()) return fmt::format("no question of the kind '{}'", kind);
        // The count of two is the kind plus its one reply. It is tested first, so words[1] exists
        // when it is looked up.
        if (words.size() != 2 || std::ranges::find(known->second, words[1]) == known->second.end())
            return fmt::format("answer {} takes one of: {}", kind, fmt::join(known->second, ", "));
        return std::nullopt;
    }
    return fmt::format("unknown command '{}'", command);
}

// --- the questions

using Reply = std::function<void(const std::vector<std::string>&)>;

// A question still without an answer: the text is kept for the failure message, the reply is what
// will carry the answer back to the editor.
struct Question {
    std::string what;
    Reply reply;
};

// Answers given before their question, and questions asked before their answer, by kind.
struct Answers {
    // For one kind, at most one of the two queues holds anything: ask() looks here before it lets
    // a question wait, and give() serves a waiting question before it stores an answer. Both are
    // first in, first out, so answers meet questions of their kind in the order written.
    std::map<std::string, std::deque<std::vector<std::string>>, std::less<>> given;
    std::map<std::string, std::deque<Question>, std::less<>> waiting;
    // Once the script has ended, a question without an answer ends the run.
    std::function<void(std::string)> unanswered;
    // Set by Runner::end(). From then on no further line can supply an answer, so waiting for one
    // would be pointless.
    bool script_over = false;
};

// One object shared by the dialogs, which ask, and the runner, which gives.
Answers& answers() {
    static Answers a;
    return a;
}

// Takes both arguments by value because the callers drop the queue entry they came from right
// after the call.
void deliver(Reply reply, std::vector<std::string> words) {
    // An answer never comes before the question's call returns.
    QTimer::singleShot(0, qApp, [reply = std::move(reply), words = std::move(words)] { reply(words); });
}

// A question ends in one of three ways: an answer stored earlier is delivered, the run fails
// because the script is over, or the question waits for a later "answer" line.
void ask(const std::string& kind, std::string what, Reply reply) {
    std::fprintf(stderr, "test script: asked %s: %s\n", kind.c_str(), what.c_str());
    Answers& a = answers();
    auto& given = a.given[kind];
    if (!given.empty()) {
        deliver(std::move(reply), std::move(given.front()));
        given.pop_front();
        return;
    }
    // Without the callback, which the runner installs, the question simply joins the waiting ones.
    if (a.script_over && a.unanswered) {
        a.unanswered(fmt::format("no answer for the question {}: {}", kind, what));
        return;
    }
    a.waiting[kind].push_back({std::move(what), std::move(reply)});
}

// The counterpart of ask(): the oldest waiting question of this kind gets the words, otherwise
// they are stored for the next one. An "answer" line may therefore stand before or after the step
// that raises its question.
void give(const std::string& kind, std::vector<std::string> words) {
    Answers& a = answers();
    auto& waiting = a.waiting[kind];
    if (!waiting.empty()) {
        deliver(std::move(waiting.front().reply), std::move(words));
        waiting.pop_front();
        return;
    }
    a.given[kind].push_back(std::move(words));
}

// Relative paths count from the working directory of the process. If that cannot be resolved, the
// word is used as written.
std::filesystem::path absolute_path(const std::string& word) {
    std::error_code error;
    auto path = std::filesystem::absolute(word, error);
    return error ? std::filesystem::path(word) : path;
}

// Puts the script in the place of the user. Questions go to ask() and get their reply from an
// "answer" line, while toasts are passed on to the Qt dialogs. The replies read words[0] unchecked
// wherever a fixed word is expected, relying on check_line having let exactly one through.
class ScriptDialogs final : public core::Dialogs {
  public:
    explicit ScriptDialogs(QWidget* window) : shown_(window) {}
    void ask_open_paths(std::string title, std::function<void(std::vector<std::filesystem::path>)> done) override {
        ask("open", std::move(title), [done = std::move(done)](const std::vector<std::string>& words) {
            std::vector<std::filesystem::path> paths;
            for (const auto& word : words) paths.push_back(absolute_path(word));
            done(std::move(paths));
        });
    }
    void ask_folder(std::string title, std::function<void(std::optional<std::filesystem::path>)> done) override {
        ask("folder", std::move(title), one_path(std::move(done)));
    }
    void ask_save_path(std::filesystem::path folder, std::string suggested,
                       std::function<void(std::optional<std::filesystem::path>)> done) override {
        // The suggested path appears just in the log and in failure messages; the answer replaces
        // it and is not joined to the folder.
        ask("save", (folder / suggested).string(), one_path(std::move(done)));
    }
    void ask_save_changes(std::string message, std::function<void(core::SaveAnswer)> done) override {
        ask("save-changes", std::move(message), [done = std::move(done)](const std::vector<std::string>& words) {
            // The last branch means "cancel", the one remaining word that check_line accepts for
            // this kind.
            done(words[0] == "save" ? core::SaveAnswer::Save
                 : words[0] == "dont-save" ? core::SaveAnswer::DontSave
                                           : core::SaveAnswer::Cancel);
        });
    }
    void ask_replace(std::string message, std::function<void(bool)> done) override {
        ask("replace", std::move(message), yes(std::move(done)));
    }
    void ask_kept_work(std::string title, std::string detail, std::function<void(core::KeptWorkAnswer)> done) override {
        ask("kept", title + " " + detail, [done = std::move(done)](const std::vector<std::string>& words) {
            done(words[0] == "open" ? core::KeptWorkAnswer::Open
                 : words[0] == "throw-away" ? core::KeptWorkAnswer::ThrowAway
                                            : core::KeptWorkAnswer::DecideLater);
        });
    }
    void ask_download(std::string message, std::string detail, std::function<void(bool)> done) override {
        ask("download", message + " " + detail, yes(std::move(done)));
    }
    void toast(std::string message, bool sticky) override { shown_.toast(std::move(message), sticky); }
    void offer_toast(std::string message, std::string button, std::function<void()> action) override {
        shown_.offer_toast(std::move(message), std::move(button), std::move(action));
    }
    void withdraw_toast(const std::string& message) override { shown_.withdraw_toast(message); }

  private:
    // Shared by the folder and the save question. No words stand for a dialog closed without a
    // choice.
    static Reply one_path(std::function<void(std::optional<std::filesystem::path>)> done) {
        return [done = std::move(done)](const std::vector<std::string>& words) {
            done(words.empty() ? std::nullopt : std::optional(absolute_path(words[0])));
        };
    }
    static Reply yes(std::function<void(bool)> done) {
        return [done = std::move(done)](const std::vector<std::string>& words) { done(words[0] == "yes"); };
    }
    tavel_app::editor::window::QtDialogs shown_;
};

// --- the steps

std::optional<std::filesystem::path> g_file;
// Filled by load_script once the whole script has parsed. The runner walks it by index and does
// not change it.
std::vector<ScriptLine> g_lines;
std::vector<std::string> g_toasts;  // shown since the last toast waited for

// Done moves on to the next line. Again leaves the line where it is, to be tried on the next tick
// until its time is up. Ended stops the script, whatever lines follow.
enum class Step : uint8_t { Done, Again, Ended };

// Works through the script from a timer instead of blocking, so the editor's event loop keeps
// running between attempts. Every 50 ms tick() tries the current line; a step that cannot be done
// yet notes what it is waiting for and is tried again. The run finishes in end(), or in fail(),
// which makes the process exit with code 3.
class Runner : public QObject {
  public:
    explicit Runner(std::function<tavel_app::editor::window::EditorWindow*()> editor)
        : QObject(qApp), editor_(std::move(editor)) {
        answers().unanswered = [this](std::string why) { fail(why); };
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(50);
    }

  private:
    void tick() {
        while (next_ < g_lines.size()) {
            const ScriptLine& line = g_lines[next_];
            if (!started_) {
                started_ = true;
                // Set when a line is first tried and kept through its repeats. A "timeout" line
                // therefore takes effect from the line after it.
                deadline_ = Clock::now() + timeout_;
                waiting_for_.clear();
            }
            Step step = Step::Again;
            try {
                // A step throws when waiting would not help, for instance for an unknown action,
                // and the run fails at once. The exception is caught here because Qt does not
                // support exceptions passing through its event loop.
                step = run(line);
            } catch (const std::exception& e) {
                return fail(e.what());
            }
            if (step == Step::Again) {
                // Checked after the attempt, so each line is tried at least once. The message is
                // what the last attempt was still missing.
                if (Clock::now() > deadline_) fail(waiting_for_);
                return;
            }
            // The next line starts its own deadline. The index moves on before end() is called, so
            // a finished line is not run twice.
            started_ = false;
            ++next_;
            if (step == Step::Ended) return end();
            // Keys and clicks take effect in the next turns of the loop.
            if (line.command == "key" || line.command == "type" || line.command == "click" ||
                line.command == "doubleclick" || line.command == "answer" || line.command == "action" ||
                line.command == "menu")
                return;
        }
        // Run out: quit as the menu does.
        ui::kit::dispatch({"shell::Quit", ""});
        // Follows the dispatch, so a question the quit raises on the spot and that no answer meets
        // is already waiting and fails the run.
        end();
    }

    void end() {
        timer_.stop();
        // Set before the waiting questions are looked through: those already asked fail the run
        // below, and later ones fail it through the `unanswered` callback.
        answers().script_over = true;
        auto& waiting = answers().waiting;
        for (auto& [kind, questions] : waiting)
            if (!questions.empty()) return fail(fmt::format("no answer for the question {}: {}", kind, questions.front().what));
    }

    // Prints the file, the line number and the reason in the form compilers use. The timer stops
    // first, so no further step runs while the event loop winds down.
    void fail(const std::string& why) {
        const ScriptLine* line = next_ < g_lines.size() ? &g_lines[next_] : nullptr;
        std::fprintf(stderr, "%s:%zu: %s\n", g_file ? g_file->string().c_str() : "script", line ? line->number : g_lines.size(),
                     why.c_str());
        std::fflush(stderr);
        timer_.stop();
        QCoreApplication::exit(3);
    }

    // Null both while there is no editor window and while no document is open; callers need not
    // tell the two apart.
    const tavel_app::editor::tab::DocumentTab* active_tab() const {
        auto* editor = editor_();
        return editor ? editor->ops().read().editor->active_tab() : nullptr;
    }

    // For steps that read the document. Throwing fails the run right away, so a script has to wait
    // for its document before such a line.
    const tavel_app::editor::tab::DocumentTab& tab_or_throw() const {
        const auto* tab = active_tab();
        if (!tab) throw std::runtime_error("no document is open");
        return *tab;
    }

    // The visible widget of that name, one in the window that holds the input first; "a/b" is the
    // widget b inside a.
    QWidget* find_widget(const std::string& name) {
        // A modal dialog blocks input to the other windows, so a match inside it is preferred to
        // one of the same name elsewhere.
        QWidget* modal = QApplication::activeModalWidget();
        QList<QWidget*> within;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) within.append(top);
        QWidget* found = nullptr;
        std::string_view rest = name;
        while (!rest.empty()) {
            const auto slash = rest.find('/');
            const std::string part(rest.substr(0, slash));
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            // The pattern covers the whole object name: "save" does not match "save-as", but
            // "save*" matches both.
            const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(QString::fromStdString(part)));
            found = nullptr;
            for (QWidget* outer : within) {
                QList<QWidget*> all = outer->findChildren<QWidget*>();
                // findChildren leaves out the widget it is called on, so a window is added to make
                // it findable by its own name. A plain widget matched by an earlier part is not
                // offered again for the next one.
                if (outer->isWindow()) all.prepend(outer);
                for (QWidget* w : all) {
                    if (!w->isVisible() || !pattern.match(w->objectName()).hasMatch()) continue;
                    if (modal && (w == modal || modal->isAncestorOf(w))) {
                        found = w;
                        break;
                    }
                    // The first match is kept as a fallback while the search goes on for one
                    // inside the modal dialog.
                    if (!found) found = w;
                }
                if (found && modal && (found == modal || modal->isAncestorOf(found))) break;
            }
            if (!found) {
                waiting_for_ = fmt::format("no visible widget named '{}'", name);
                return nullptr;
            }
            // The next part is searched inside this widget alone. For "toolbar/play" the first
            // round finds "toolbar" among the visible windows, the second finds "play" beneath it.
            within = {found};
        }
        return found;
    }

    // Where a person's key press goes: the focus, else the window on top, which takes the focus.
    QWidget* key_target() const {
        // With no focused widget, the order is the modal dialog, the active window, then the
        // editor's own window. Null is left just for the time before the editor has one, and the
        // step then tries again.
        if (QWidget* w = QApplication::focusWidget()) return w;
        QWidget* window = QApplication::activeModalWidget();
        if (!window) window = QApplication::activeWindow();
        if (!window) {
            auto* editor = editor_();
            window = editor ? editor->window() : nullptr;
        }
        if (!window) return nullptr;
        window->activateWindow();
        if (QWidget* w = window->focusWidget()) return w;
        window->setFocus();
        return window;
    }

    // Keys and clicks go to the window on top, as the desktop makes the window they reach active;
    // a window that is not yet gets asked, and the step waits for it.
    bool activate(QWidget* target) {
        // Activation is granted by the window system and may come later, so the request alone does
        // not count; the step goes on once the window really is active.
        QWidget* window = target->window();
        if (window == QApplication::activeWindow()) return true;
        window->activateWindow();
        waiting_for_ = fmt::format("the window of '{}' does not become active", target->objectName().toStdString());
        return false;
    }

    // One click a turn through the title bar's menus: the menu's button, then each submenu and the
    // entry in the popup that opened. The action runs inside the popup's own release, as it does for
    // a person, and a popup that does not outlive its own click fails the run: a handler that
    // rebuilt the title bar must not free the menu it was chosen from.
    Step pick_menu_entry(const std::vector<std::string>& path) {
        // Closes what is open and starts over from the title bar on the next tick. A menu entry
        // that is still missing or disabled thus gets more chances until the line's time runs out,
        // since the deadline is not reset.
        auto restart = [&](std::string why) {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            menu_next_ = 0;
            menu_clicked_ = nullptr;
            waiting_for_ = std::move(why);
            return Step::Again;
        };
        if (menu_next_ == 0) {
            // First phase: find the strip and click one of its buttons. The popup this opens is
            // looked for on a later tick.
            auto* editor = editor_();
            QWidget* window = editor ? editor->window() : nullptr;
            ui::chrome::MenuStrip* strip = nullptr;
            if (window)
                // The strip carries no meta-object of its own: found by its type.
                for (QWidget* child : window->findChildren<QWidget*>())
                    if (auto* shown = dynamic_cast<ui::chrome::MenuStrip*>(child); shown && shown->isVisible()) strip = shown;
            if (!strip) return restart("the title bar shows no menus");
            if (!activate(strip)) return Step::Again;
            QWidget* button = nullptr;
            if (strip->compact()) {
                button = strip->buttons().empty() ? nullptr : strip->buttons().front();
            } else {
                const auto menus = ui::kit::app_menus();
                // Buttons and menus are matched by position, so both lists have to be in the same
                // order. The shorter one bounds the loop.
                for (size_t i = 0; i < menus.size() && i < strip->buttons().size(); ++i)
                    if (menus[i].name == path[0]) button = strip->buttons()[i];
            }
            if (!button) return restart(fmt::format("the title bar has no menu '{}'", path[0]));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            // The compact strip's one button opens a popup whose entries are the menus.
            menu_next_ = strip->compact() ? 1 : 2;
            return Step::Again;
        }
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The popup clicked last may still be the active one while its submenu is on the way.
        // Searching it again would look for the next name one level too high.
        if (!popup || popup == menu_clicked_) {
            waiting_for_ = fmt::format("no menu opens to choose '{}' from", path[menu_next_ - 1]);
            return Step::Again;
        }
        const std::string& wanted = path[menu_next_ - 1];
        QAction* entry = nullptr;
        std::vector<std::string> there;
        for (QAction* a : popup->actions()) {
            if (a->isSeparator()) continue;
            // Strips what the menu adds to the name: "&Open", a tab and "Ctrl+O" becomes "Open".
            // The script is compared with the words as a person reads them.
            std::string text = a->text().remove('&').section('\t', 0, 0).toStdString();
            if (text == wanted) entry = a;
            there.push_back(std::move(text));
        }
        if (!entry || !entry->isEnabled())
            return restart(fmt::format("the menu has no {}entry '{}' (it has '{}')", entry ? "enabled " : "", wanted,
                                       fmt::join(there, "', '")));
        // A QPointer turns null when its object is deleted, which is how the test after the click
        // can tell without touching freed memory.
        QPointer<QMenu> clicked(popup);
        menu_clicked_ = popup;
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(entry).center());
        if (!clicked) throw std::runtime_error(fmt::format("the menu of '{}' was freed inside its own click", wanted));
        // With the path View, Zoom, In, clicking "Zoom" at 2 is below the size of 3 and moves on
        // to 3; clicking "In" at 3 is not, and the line is done.
        if (entry->menu() != nullptr && menu_next_ < path.size()) {
            ++menu_next_;
            return Step::Again;
        }
        menu_next_ = 0;
        menu_clicked_ = nullptr;
        return Step::Done;
    }

    // What a person would read on the widget. Labels, line edits and buttons give their text; any
    // other widget gives its accessible name, so it needs one to be waited for.
    static std::string shown_text(QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
        return w->accessibleName().toStdString();
    }

    // Replaces earlier content. The flush brings a write error out while it can still be reported;
    // otherwise the output stream would drop it silently when closing.
    void write_file(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) throw std::runtime_error(fmt::format("{} could not be written", path));
    }

    // Makes one attempt at a line. It must return quickly, since it runs inside the timer, and an
    // attempt that returns Again must leave things so that it can be repeated.
    Step run(const ScriptLine& line) {
        const auto& c = line.command;
        const auto& w = line.words;
        if (c == "key" || c == "type") {
            QWidget* target = key_target();
            if (!target) {
                waiting_for_ = "no widget has the keyboard focus";
                return Step::Again;
            }
            // Keys are sent after the window has become active, so a repeated attempt does not
            // type anything twice.
            if (!activate(target)) return Step::Again;
            std::fprintf(stderr, "test script: %s to %s '%s'\n", c.c_str(), target->metaObject()->className(),
                         target->objectName().toUtf8().constData());
            if (c == "type") {
                QTest::keyClicks(target, QString::fromStdString(w[0]));
            } else {
                const Key key = *parse_key(w[0]);
                QTest::keyClick(target, key.key, key.modifiers);
            }
            return Step::Done;
        }
        if (c == "click" || c == "doubleclick") {
            QWidget* target = find_widget(w[0]);
            if (!target || !activate(target)) return Step::Again;
            const QPoint middle = target->rect().center();
            if (c == "click")
                QTest::mouseClick(target, Qt::LeftButton, {}, middle);
            else
                QTest::mouseDClick(target, Qt::LeftButton, {}, middle);
            return Step::Done;
        }
        if (c == "menu") return pick_menu_entry(w);
        if (c == "action") {
            // Two separate failures: the name is unknown, or it is known but nothing handles it at
            // the moment. Neither is tried again, so a script has to wait for the right state
            // first.
            if (!ui::kit::is_registered(w[0])) throw std::runtime_error(fmt::format("no action named '{}'", w[0]));
            if (!ui::kit::dispatch({w[0], ""})) throw std::runtime_error(fmt::format("nothing answered '{}'", w[0]));
            return Step::Done;
        }
        if (c == "answer") {
            // The first word is the kind and picks the queue; the rest becomes the answer,
            // possibly with no words at all.
            give(w[0], {w.begin() + 1, w.end()});
            return Step::Done;
        }
        if (c == "timeout") {
            timeout_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::stod(w[0])));
            return Step::Done;
        }
        if (c == "wait") {
            if (w[0] == "toast") {
                // Looks for a toast with exactly this text among those not yet used up, so one
                // that came and went before this line still counts.
                const auto seen = std::ranges::find(g_toasts, w[1]);
                if (seen == g_toasts.end()) {
                    waiting_for_ = fmt::format("no toast '{}' (shown: '{}')", w[1], fmt::join(g_toasts, "', '"));
                    return Step::Again;
                }
                // Uses up the match and everything older. With A, B and C shown, waiting for B
                // leaves C; waiting for A after that needs A to be shown anew.
                g_toasts.erase(g_toasts.begin(), seen + 1);
                return Step::Done;
            }
            if (w[0] == "text") {
                QWidget* target = find_widget(w[1]);
                if (!target) return Step::Again;
                // Read afresh on every attempt, because the widget may change or be replaced while
                // the line waits.
                const std::string shown = shown_text(target);
                if (shown == w[2]) return Step::Done;
                waiting_for_ = fmt::format("'{}' reads '{}', not '{}'", w[1], shown, w[2]);
                return Step::Again;
            }
            const auto* tab = active_tab();
            // Takes the expected words from the catalogue instead of spelling them out, and
            // compares them with the whole text of the document's save state. With no document
            // open the line keeps waiting and does not fail at once.
            const std::string kept(l10n::text(l10n::EditorText::SaveStateEditedKeptSafe));
            const std::string state = tab ? core::save_state_text(*tab) : std::string("no document");
            if (state == kept) return Step::Done;
            waiting_for_ = fmt::format("the document reads '{}', not '{}'", state, kept);
            return Step::Again;
        }
        if (c == "dump") {
            // Converting the project and turning the result into text can fail separately, and
            // each has its own message. Nothing is written unless both succeed.
            auto value = document::write_document_json(tab_or_throw().current_project());
            if (!value) throw std::runtime_error("the document cannot be written");
            auto text = document::to_json_text(*value);
            if (!text) throw std::runtime_error("the document cannot be written as text");
            write_file(w[0], *text + "\n");
            return Step::Done;
        }
        if (c == "history") {
            std::string text;
            // One label on each line, in the order the history gives its steps.
            for (const auto& step : tab_or_throw().history.steps()) text += step.label + "\n";
            write_file(w[0], text);
            return Step::Done;
        }
        if (c == "tabs") {
            std::string text;
            // One line per tab: the name, a tab character and the path, which is empty for a
            // document without a file. With no editor window the file is written empty.
            if (auto* editor = editor_())
                for (const auto& tab : editor->ops().read().editor->tabs())
                    text += tab.name + "\t" + (tab.path ? tab.path->string() : "") + "\n";
            write_file(w[0], text);
            return Step::Done;
        }
        if (c == "touch") {
            // Creates the file or empties an existing one.
            write_file(w[0], "");
            return Step::Done;
        }
        if (c == "quit") {
            ui::kit::dispatch({"shell::Quit", ""});
            // Ends the script without waiting for the program to stop. Questions the quit raises
            // need answers given earlier in the script, or the run fails.
            return Step::Ended;
        }
        if (c == "logout") {
            // quit() would first ask every window to close, which asks about unsaved work; the
            // session's end only ends the loop.
            QCoreApplication::exit(0);
            // Same result as "hold" below, which stops the script but leaves the program running.
            return Step::Ended;
        }
        // hold
        return Step::Ended;
    }

    // A function and not a pointer, because the window may not exist yet when the runner starts.
    // It is asked anew on each use and may return null.
    std::function<tavel_app::editor::window::EditorWindow*()> editor_;
    QTimer timer_;
    size_t next_ = 0;
    // Whether the current line already has its deadline; cleared each time a line is finished.
    bool started_ = false;
    Clock::time_point deadline_;
    // The time allowed for each single line, not for the whole script.
    Clock::duration timeout_ = std::chrono::seconds(30);
    std::string waiting_for_;
    // Where a "menu" line has got to: the index after the path's next element (0: not begun), and
    // the popup last clicked in, which the next popup must differ from.
    size_t menu_next_ = 0;
    // Becomes null when that popup is deleted, so a new popup created at the same address is not
    // mistaken for it.
    QPointer<QMenu> menu_clicked_;
};

}  // namespace

// Reads the whole script or nothing: the first faulty line ends it with "name:number: fault", so a
// typing mistake near the end shows up before the first step runs.
std::expected<std::vector<ScriptLine>, std::string> parse_script(const std::string& text, const std::string& name) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    size_t number = 0;
    for (std::string raw; std::getline(in, raw);) {
        // Counts empty lines and comments too, so the numbers match what an editor shows.
        ++number;
        const std::string line = trim(raw);
        // A "#" starts a comment at the beginning of a line only; further along it belongs to the
        // argument.
        if (line.empty() || line.starts_with('#')) continue;
        auto [command, rest] = split_word(line);
        ScriptLine parsed{number, command, {}};
        if (auto fault = check_line(command, rest, parsed.words)) return std::unexpected(fmt::format("{}:{}: {}", name, number, *fault));
        lines.push_back(std::move(parsed));
    }
    return lines;
}

// Prints the reason and returns false if the file cannot be read or parsed. The stored script
// changes only after both have worked, so a failed load leaves script_loaded() as it was.
bool load_script(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "%s: the test script cannot be read\n", file.string().c_str());
        return false;
    }
    auto lines = parse_script(text.str(), file.string());
    if (!lines) {
        std::fprintf(stderr, "%s\n", lines.error().c_str());
        return false;
    }
    g_file = file;
    g_lines = std::move(*lines);
    return true;
}

bool script_loaded() { return g_file.has_value(); }

std::unique_ptr<core::Dialogs> script_dialogs(QWidget* window) {
    auto& toasts = ui::components::toast::ToastState::instance();
    // Each toast once as it comes, though every change of the overlay says "changed".
    QObject::connect(&toasts, &ui::components::toast::ToastState::changed, qApp, [&toasts] {
        // Compared with the current toast on each change, so an update that leaves the same
        // message standing is not recorded again.
        static std::optional<std::string> showing;
        const auto& current = toasts.current();
        if (current && current->message != showing) {
            std::fprintf(stderr, "test script: toast: %s\n", current->message.c_str());
            g_toasts.push_back(current->message);
        }
        // Cleared when no toast is left, so the same message shown again later is recorded as a
        // new one.
        showing = current ? std::optional(current->message) : std::nullopt;
    });
    return std::make_unique<ScriptDialogs>(window);
}

void start_script(std::function<tavel_app::editor::window::EditorWindow*()> editor) {
    // The runner makes itself a child of the application object, which deletes it, so the
    // application must exist by now. The script has to be loaded before the first tick; with no
    // lines, that tick goes straight to quitting.
    new Runner(std::move(editor));
}

}  // namespace shell::run::test_editor
