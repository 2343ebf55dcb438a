/*
 * Reads key strokes written as text, keeps the installed bindings and turns them into QShortcut
 * objects that dispatch an action from the focused widget. A binding with a context gets its
 * shortcuts on the widgets marked with that context, one without on each window that takes them.
 * The registry stores both bindings and marked widgets, so set_key_context and install_key_map
 * work in either order: each goes through what the other has stored. When Qt finds a key
 * ambiguous, the binding is chosen by walking up from the focus.
 */
#include "ui/kit/keymap.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <map>

namespace ui::kit {
namespace {

constexpr const char* kContextProperty = "kitKeyContext";

struct NamedKey {
    std::string_view name;
    Qt::Key key;
};

// "enter" is Key_Return, the main keyboard's key; Qt reports the keypad's as Key_Enter.
constexpr NamedKey kNamedKeys[] = {
    {"backspace", Qt::Key_Backspace}, {"delete", Qt::Key_Delete}, {"space", Qt::Key_Space},
    {"left", Qt::Key_Left},           {"right", Qt::Key_Right},   {"up", Qt::Key_Up},
    {"down", Qt::Key_Down},           {"home", Qt::Key_Home},     {"end", Qt::Key_End},
    {"escape", Qt::Key_Escape},       {"enter", Qt::Key_Return},  {"tab", Qt::Key_Tab},
    {"pageup", Qt::Key_PageUp},       {"pagedown", Qt::Key_PageDown},
};

struct Punctuation {
    char c;
    Qt::Key key;
    bool shifted;  // typed with Shift on common layouts: the binding answers with and without it
};

constexpr Punctuation kPunctuation[] = {
    {',', Qt::Key_Comma, false},      {'.', Qt::Key_Period, false},     {';', Qt::Key_Semicolon, false},
    {'\'', Qt::Key_Apostrophe, false}, {'=', Qt::Key_Equal, false},     {'+', Qt::Key_Plus, true},
    {'-', Qt::Key_Minus, false},      {'\\', Qt::Key_Backslash, false}, {'/', Qt::Key_Slash, false},
    {'[', Qt::Key_BracketLeft, false}, {']', Qt::Key_BracketRight, false}, {'`', Qt::Key_QuoteLeft, false},
    {'?', Qt::Key_Question, true},    {':', Qt::Key_Colon, true},       {'_', Qt::Key_Underscore, true},
};

// Gives the Qt key for a key name, or nothing, which is how parse_keystroke tells a valid name.
// Letters must be lower case. shifted is cleared first, so it is defined on every return and true
// only for punctuation marked so in the table.
std::optional<Qt::Key> qt_key(std::string_view key, bool* shifted = nullptr) {
    if (shifted)
        *shifted = false;
    if (key.size() == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z')
            return static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
        if (c >= '0' && c <= '9')
            return static_cast<Qt::Key>(Qt::Key_0 + (c - '0'));
        for (const auto& p : kPunctuation)
            if (p.c == c) {
                if (shifted)
                    *shifted = p.shifted;
                return p.key;
            }
        return std::nullopt;
    }
    // One-character names have returned above, so "f" stays a letter. For "f12" n runs 0, 1, 12
    // and the result is Key_F1 + 11. No entry of kNamedKeys starts with f, so returning from here
    // hides none.
    if (key.size() >= 2 && key[0] == 'f') {
        int n = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 24)
            return static_cast<Qt::Key>(Qt::Key_F1 + (n - 1));
        return std::nullopt;
    }
    for (const auto& named : kNamedKeys)
        if (named.name == key)
            return named.key;
    return std::nullopt;
}

// Process-wide state. Bindings are only ever appended: lookups take the first match, and
// attach_globals remembers a position in the list. The widgets are not owned; their QPointers turn
// null when they are destroyed.
struct Registry {
    std::vector<KeyBinding> bindings;
    std::vector<QPointer<QWidget>> context_widgets;
    bool watching_windows = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::vector<QKeySequence> sequences_of(const KeyBinding& binding);

// Widgets of one context inside each other (the main window's content and the editor in it) give
// Qt two shortcuts for one key, and Qt fires neither. The binding of the innermost context around
// the focus holds, else the context-free one.
void dispatch_innermost(const QKeySequence& pressed, QWidget* owner) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* from = focus ? focus : owner;
    const auto& bindings = registry().bindings;
    // Compares through sequences_of, so a press of Shift and "+" also finds the binding written
    // "+".
    auto find = [&](const std::string& context) -> const KeyBinding* {
        for (const auto& binding : bindings)
            if (binding.context == context && std::ranges::count(sequences_of(binding), pressed) > 0)
                return &binding;
        return nullptr;
    };
    // A context with no binding for this key does not end the walk. With "k" bound in an inner and
    // an outer context the inner one wins, while a "ctrl-k" bound only in the outer is still found
    // from inside. The first binding found ends the search, whether or not anything answers its
    // action.
    for (QWidget* w = from; w; w = w->parentWidget())
        if (const std::string context = key_context(w); !context.empty())
            if (const KeyBinding* binding = find(context))
                return void(dispatch(binding->action, from));
    if (const KeyBinding* binding = find({}))
        dispatch(binding->action, from);
}

std::vector<QKeySequence> sequences_of(const KeyBinding& binding) {
    bool shifted = false;
    qt_key(binding.stroke.key, &shifted);
    std::vector<QKeySequence> sequences = {to_key_sequence(binding.stroke)};
    // "+" yields two sequences, the plain key and the one with Shift; "shift-+" already carries
    // Shift and yields one.
    if (shifted && !binding.stroke.shift) {
        Keystroke with_shift = binding.stroke;
        with_shift.shift = true;
        sequences.push_back(to_key_sequence(with_shift));
    }
    return sequences;
}

// Call this once per binding and owner: a second shortcut for the same key on the same widget
// would make the key ambiguous. The shortcuts are children of the owner and go with it.
void add_shortcuts(const KeyBinding& binding, QWidget* owner, Qt::ShortcutContext scope) {
    for (const auto& sequence : sequences_of(binding)) {
        auto* shortcut = new QShortcut(sequence, owner);
        shortcut->setContext(scope);
        // Copied, because the reference may point into the registry's vector, which moves its
        // elements when it grows.
        const Action action = binding.action;
        QObject::connect(shortcut, &QShortcut::activated, owner, [action, owner] {
            // Read when the key is pressed, so the action starts from the focus of that moment;
            // the owner stands in when nothing has the focus.
            QWidget* focus = QApplication::focusWidget();
            dispatch(action, focus ? focus : owner);
        });
        QObject::connect(shortcut, &QShortcut::activatedAmbiguously, owner,
                         [sequence, owner] { dispatch_innermost(sequence, owner); });
    }
}

constexpr const char* kGlobalsProperty = "kitGlobalBindings";

// Bindings without a context live on every window, each active while its window is: one
// application-wide shortcut per window would be ambiguous as soon as two windows exist.
void attach_globals(QWidget* window, std::size_t from) {
    // The property counts the bindings this window has already gone through, and reads 0 when
    // unset. A window shown with 6 bindings stores 6; after 3 more are installed, the next call
    // handles only indices 6 to 8. Without it each new show would add every shortcut again.
    const std::size_t done = window->property(kGlobalsProperty).toULongLong();
    const auto& bindings = registry().bindings;
    for (std::size_t i = std::max(from, done); i < bindings.size(); ++i)
        if (bindings[i].context.empty())
            add_shortcuts(bindings[i], window, Qt::WindowShortcut);
    window->setProperty(kGlobalsProperty, static_cast<qulonglong>(bindings.size()));
}

bool takes_globals(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// Installed on the application, so it sees the Show event of every widget, including windows made
// after the key map. Repeated shows are harmless because attach_globals skips what a window
// already has. Returning false lets the event go on to its receiver.
class WindowWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            if (takes_globals(w))
                attach_globals(w, 0);
        }
        return false;
    }
};

void watch_windows() {
    auto& r = registry();
    // Without an application object the flag stays false, so the next install_key_map tries again.
    if (r.watching_windows || !qApp)
        return;
    qApp->installEventFilter(new WindowWatcher(qApp));
    r.watching_windows = true;
}

// A binding without a context applies even for a null widget; one with a context needs the widget
// or an ancestor to carry it.
bool applies_at(const KeyBinding& binding, const QWidget* widget) {
    if (binding.context.empty())
        return true;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (key_context(w) == binding.context)
            return true;
    return false;
}

}  // namespace

std::expected<Keystroke, std::string> parse_keystroke(std::string_view text) {
    Keystroke stroke;
    std::string_view rest = text;
    while (true) {
        auto take = [&](std::string_view prefix, bool& flag) {
            // A prefix is taken only if something follows it, so "ctrl-" stays whole and fails as
            // a key name, while "ctrl--" leaves "-". A repeated modifier is not taken either:
            // "ctrl-ctrl-s" leaves "ctrl-s", which is no key. "secondary-" shares the flag of
            // "ctrl-", so the two together fail the same way.
            if (rest.size() > prefix.size() && rest.starts_with(prefix)) {
                if (flag)
                    return false;
                flag = true;
                rest.remove_prefix(prefix.size());
                return true;
            }
            return false;
        };
        if (take("ctrl-", stroke.ctrl) || take("secondary-", stroke.ctrl) || take("alt-", stroke.alt) ||
            take("shift-", stroke.shift) || take("cmd-", stroke.meta))
            continue;
        break;
    }
    if (rest.empty() || !qt_key(rest))
        return std::unexpected("not a key stroke: \"" + std::string(text) + "\"");
    stroke.key = std::string(rest);
    return stroke;
}

QKeySequence to_key_sequence(const Keystroke& stroke) {
    // The key must be one qt_key knows, since the result is dereferenced unchecked.
    // parse_keystroke guarantees that; a Keystroke filled in by hand must too.
    int combined = *qt_key(stroke.key);
    if (stroke.ctrl)
        combined |= Qt::ControlModifier;
    if (stroke.alt)
        combined |= Qt::AltModifier;
    if (stroke.shift)
        combined |= Qt::ShiftModifier;
    if (stroke.meta)
        combined |= Qt::MetaModifier;
    return QKeySequence(combined);
}

// Formats without validating, unlike parse_keystroke: unknown modifier words are dropped, repeated
// ones show once, and an unknown key appears in upper case. The modifiers come out as Ctrl, Alt,
// Shift, Win, whatever their order in the text.
std::string format_keystroke(std::string_view text) {
    std::string_view mods, key = text;
    // The minus key itself: "ctrl--" splits into "ctrl" and "-". Splitting at the last hyphen
    // would leave an empty key.
    if (text.size() >= 2 && text.ends_with("--")) {
        mods = text.substr(0, text.size() - 2);
        key = "-";
    } else if (text != "-") {
        if (auto dash = text.rfind('-'); dash != std::string_view::npos) {
            mods = text.substr(0, dash);
            key = text.substr(dash + 1);
        }
    }
    bool ctrl = false, alt = false, shift = false, win = false;
    while (!mods.empty()) {
        const auto dash = mods.find('-');
        // For the last word dash is npos, and substr then takes all that remains.
        const std::string_view word = mods.substr(0, dash);
        ctrl |= word == "ctrl" || word == "secondary";
        alt |= word == "alt";
        shift |= word == "shift";
        win |= word == "cmd";
        mods = dash == std::string_view::npos ? std::string_view{} : mods.substr(dash + 1);
    }
    static constexpr std::pair<std::string_view, std::string_view> kArrows[] = {
        {"up", "↑"}, {"down", "↓"}, {"left", "←"}, {"right", "→"}};
    // The toolkit's own words for the keys, in the language of its loaded translation ("Strg",
    // "Umschalt", "Entf" in German).
    static constexpr std::pair<std::string_view, Qt::Key> kNamed[] = {
        {"backspace", Qt::Key_Backspace}, {"tab", Qt::Key_Tab},       {"enter", Qt::Key_Enter},
        {"space", Qt::Key_Space},         {"escape", Qt::Key_Escape}, {"delete", Qt::Key_Delete}};
    auto native = [](int keys) { return QKeySequence(keys).toString(QKeySequence::NativeText).toStdString(); };
    std::string shown;
    for (const auto& [name, form] : kArrows)
        if (name == key)
            shown = form;
    for (const auto& [name, qt] : kNamed)
        if (name == key)
            shown = native(qt);
    // Upper-cased through QString, so a letter outside ASCII such as "é" becomes "É".
    if (shown.empty())
        shown = QString::fromUtf8(key.data(), static_cast<int>(key.size())).toUpper().toStdString();
    // A modifier's word is what the toolkit writes before a plain letter, "+" included.
    auto modifier = [&](Qt::KeyboardModifier m) {
        // Ctrl with A reads "Ctrl+A" in English; cutting the last letter leaves "Ctrl+". A text
        // that does not end in A yields nothing.
        std::string text = native(static_cast<int>(m) | Qt::Key_A);
        return text.size() > 1 && text.back() == 'A' ? text.substr(0, text.size() - 1) : std::string();
    };
    std::string out;
    if (ctrl)
        out += modifier(Qt::ControlModifier);
    if (alt)
        out += modifier(Qt::AltModifier);
    if (shift)
        out += modifier(Qt::ShiftModifier);
    if (win)
        out += "Win+";
    return out + shown;
}

std::expected<KeyBinding, std::string> key_binding(std::string_view text, Action action, std::string_view context) {
    auto stroke = parse_keystroke(text);
    if (!stroke)
        return std::unexpected(stroke.error());
    // An empty context passes and makes the binding global. The cast is needed because isalnum is
    // undefined for negative char values.
    for (char c : context)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return std::unexpected("not a key context: \"" + std::string(context) + "\"");
    return KeyBinding{std::string(text), *stroke, std::move(action), std::string(context)};
}

void set_key_context(QWidget* widget, std::string_view context) {
    widget->setProperty(kContextProperty, QString::fromUtf8(context.data(), static_cast<int>(context.size())));
    auto& r = registry();
    // Drops widgets destroyed since the last call, so the list does not grow with dead entries.
    std::erase_if(r.context_widgets, [](const QPointer<QWidget>& w) { return w.isNull(); });
    r.context_widgets.emplace_back(widget);
    // Covers the bindings installed so far; install_key_map reaches this widget through
    // context_widgets for later ones.
    for (const auto& binding : r.bindings)
        if (binding.context == context)
            add_shortcuts(binding, widget, Qt::WidgetWithChildrenShortcut);
}

std::string key_context(const QWidget* widget) {
    return widget->property(kContextProperty).toString().toStdString();
}

void install_key_map(std::vector<KeyBinding> bindings) {
    auto& r = registry();
    watch_windows();
    for (auto& binding : bindings) {
        // The shortcuts are made before the push_back, which moves the binding away.
        if (!binding.context.empty())
            for (const auto& widget : r.context_widgets)
                if (widget && key_context(widget) == binding.context)
                    add_shortcuts(binding, widget, Qt::WidgetWithChildrenShortcut);
        r.bindings.push_back(std::move(binding));
    }
    // Windows already on screen may send no further Show event, so they are served here; hidden
    // ones get their shortcuts from the watcher when shown. This follows the loop so that all the
    // new bindings are in the registry.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (takes_globals(window) && window->isVisible())
            attach_globals(window, 0);
}

std::optional<QKeySequence> key_sequence_for(const Action& action) {
    // Gives the stroke as written, without the extra Shift form: for "+" it is the plain key.
    for (const auto& binding : registry().bindings)
        if (binding.action == action) return to_key_sequence(binding.stroke);
    return std::nullopt;
}

std::optional<std::string> binding_text_for(const Action& action, const QWidget* widget) {
    for (const auto& binding : registry().bindings)
        if (binding.action == action && applies_at(binding, widget))
            return binding.text;
    return std::nullopt;
}

}  // namespace ui::kit
