/*
 * Shows a first-run sheet over a dimmed background, where the user picks a mode, a language and an
 * appearance and then starts or skips. The owner passes everything in through set(), which
 * rebuilds the panel's contents only when something in its key has changed. The sheet keeps no
 * choice of its own: each control reports through a callback in the props, and the new state
 * becomes visible when the owner calls set() again. Start, the skip control and Escape all end in
 * on_finish, with true for Start and false for the other two.
 */
#include "shell/home/welcome_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"
#include "shell/home/activatable.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/layouts.h"
#include "ui/kit/tip_host.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"

namespace shell::home {
namespace {

using l10n::HomeText;
namespace kit = ui::kit;

std::string say(HomeText id) { return std::string(l10n::text(id)); }
QColor role(std::string_view key) { return kit::current_theme().color(key); }

// Indexed by the stored language value, so the order is part of the saved preference: 1 has to
// stay "Deutsch". The names are not translated, so that users can find their own language whatever
// the current one is.
constexpr const char* kNativeNames[] = {"English", "Deutsch", "Français", "Español", "Magyar", "Slovenčina", "Română"};

}  // namespace

// Builds only the lasting frame: a centred panel of fixed width with an empty layout that
// rebuild() fills. The strong focus policy lets the sheet itself take the keyboard, which Escape
// depends on.
WelcomeSheet::WelcomeSheet(QWidget* parent) : QWidget(parent) {
    setObjectName("welcome");
    setFocusPolicy(Qt::StrongFocus);
    auto* centre = new QVBoxLayout(this);
    centre->setAlignment(Qt::AlignCenter);
    panel_ = new QWidget(this);
    panel_->setObjectName("welcome-sheet");
    panel_->setFixedWidth(580);
    new QVBoxLayout(panel_);
    centre->addWidget(panel_, 0, Qt::AlignCenter);
}

// Stores the props before comparing, so callbacks are up to date even when nothing is rebuilt; the
// controls reach them through props_ at the time of the click. Anything else the sheet draws from
// is taken up only at a rebuild, so a new input that can change while the sheet is open belongs in
// the key.
void WelcomeSheet::set(WelcomeSheetProps props) {
    props_ = std::move(props);
    const auto& p = props_.preferences;
    // Language and theme come from global state and not from the props, so they must be in the key
    // for the sheet to follow a change of either. An unset language is written as 255 to keep it
    // apart from English, which is 0.
    const std::string key = fmt::format("{}|{}|{}|{}|{}", static_cast<int>(l10n::current_language()),
                                        kit::current_theme().dark, props_.advanced, static_cast<int>(p.appearance),
                                        p.language ? *p.language : 255);
    if (key == key_) return;
    key_ = key;
    rebuild();
}

// Empties the panel and creates every control again, so texts, colours and selection all come from
// the same state. Pointers to the old controls must not be kept across this call.
void WelcomeSheet::rebuild() {
    QLayout* column = panel_->layout();
    kit::clear_layout(column);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);

    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 18);
    row->setSpacing(14);
    const QColor accent = props_.accent;
    const kit::Icon icon = props_.icon;
    auto* badge = new QWidget;
    badge->setFixedSize(40, 40);
    auto* badge_label = new QLabel(badge);
    badge_label->setFixedSize(40, 40);
    // Drawn at twice the size for sharp edges on dense screens: 80 pixels at a ratio of 2 cover 40
    // logical units, which is why the painting below works in a 40 by 40 square.
    QPixmap tile(80, 80);
    tile.setDevicePixelRatio(2);
    tile.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label, as a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        paint_tile(p, QRectF(0, 0, 40, 40), accent, icon, 20);
    }
    badge_label->setPixmap(tile);
    row->addWidget(badge);
    auto* titles = new QVBoxLayout;
    titles->addWidget(text_label(l10n::fill_placeholders(l10n::text(HomeText::WelcomeTitle), {{"app", props_.app_name}}), 18, 600,
                            role("foreground")));
    titles->addWidget(text_label(say(HomeText::WelcomeLine), 13, 400, role("muted.foreground")));
    row->addLayout(titles, 1);
    const std::string skip = say(HomeText::Skip);
    auto* skip_control = new Activatable(
        "welcome-skip", [this] { props_.on_finish(false); },
        [skip](QPainter& p, const QRectF& box, bool hover, bool) {
            if (hover) {
                p.setPen(Qt::NoPen);
                p.setBrush(role("muted.background"));
                p.drawRoundedRect(box, 6, 6);
            }
            p.setPen(role("muted.foreground"));
            p.setFont(kit::interface_font(13, 400));
            p.drawText(box, Qt::AlignCenter, QString::fromStdString(skip));
        },
        QSize(0, 28));
    // The control paints its own text and so is given its width here: the measured text plus 28,
    // which leaves 14 on each side as the text is centred.
    skip_control->setFixedWidth(static_cast<int>(kit::ui_text_width(skip, skip_control)) + 28);
    skip_control->setAccessibleName(QString::fromStdString(skip));
    kit::set_tip(skip_control, [skip] { return ui::components::tooltip::Tip::build({skip, std::nullopt, "escape", std::nullopt}); });
    row->addWidget(skip_control, 0, Qt::AlignTop);
    column->addWidget(header);

    auto* heading = text_label(say(HomeText::HowToStart), 12, 600, role("foreground"));
    heading->setContentsMargins(0, 0, 0, 8);
    column->addWidget(heading);
    // value is what a click reports to on_choose_mode, and selected is how the card looks now.
    // Both cards take selected from the same flag, so exactly one of them is marked.
    struct Card {
        const char* id;
        kit::Icon icon;
        std::string title;
        std::string body;
        bool selected;
        bool value;
    };
    const Card cards[] = {
        {"new", kit::Icon::Compass, l10n::fill_placeholders(l10n::text(HomeText::NewModeTitle), {{"craft", props_.craft}}),
         say(HomeText::NewModeBody), !props_.advanced, false},
        {"pro", kit::Icon::SlidersHorizontal, say(HomeText::ProModeTitle), say(HomeText::ProModeBody), props_.advanced, true},
    };
    for (const Card& c : cards) {
        // A click only reports the mode. The highlight moves once the owner passes the new
        // props.advanced to set(), which changes the key and rebuilds the cards.
        auto* card = new Activatable(
            c.id, [this, value = c.value] { props_.on_choose_mode(value); },
            [c](QPainter& p, const QRectF& box, bool hover, bool) {
                const QColor ring = c.selected ? role("primary.background") : role("border");
                p.setPen(QPen(ring, c.selected ? 1.5 : 1));
                p.setBrush(c.selected ? role("selection.background") : hover ? role("muted.background") : Qt::transparent);
                p.drawRoundedRect(box, 12, 12);
                const QRectF tile(box.left() + 14, box.top() + 14, 40, 40);
                p.setPen(Qt::NoPen);
                p.setBrush(role("muted.background"));
                p.drawRoundedRect(tile, 12, 12);
                kit::paint_icon(p, tile, c.icon, 20, role("foreground"));
                p.setPen(role("foreground"));
                p.setFont(kit::interface_font(13, 600));
                // The text starts at 68, which is 14 of margin, the 40 wide tile and 14 of gap.
                // The width loses 82, those 68 plus 14 on the right: a card 524 wide, the panel's
                // 580 less two margins of 28, leaves 442 for text.
                p.drawText(QRectF(box.left() + 68, box.top() + 14, box.width() - 82, 18), Qt::AlignLeft | Qt::AlignTop,
                           QString::fromStdString(c.title));
                p.setPen(role("muted.foreground"));
                p.setFont(kit::interface_font(12, 400));
                // The body begins 20 below the title and wraps. In a card 84 high it has 48 of
                // height, from 34 to 82, and longer text would not make the card grow.
                p.drawText(QRectF(box.left() + 68, box.top() + 34, box.width() - 82, box.height() - 36),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(c.body));
            },
            QSize(0, 84));
        card->setAccessibleName(QString::fromStdString(c.title));
        column->addWidget(card);
        column->addItem(new QSpacerItem(0, 10));
    }

    auto* settings = new QWidget;
    auto* settings_row = new QHBoxLayout(settings);
    settings_row->setContentsMargins(0, 8, 0, 0);
    settings_row->setSpacing(16);
    auto* language_column = new QVBoxLayout;
    language_column->setSpacing(6);
    language_column->addWidget(text_label(say(HomeText::Language), 12, 600, role("foreground")));
    // The preference stores "same as system" as no value, while the menu needs a number for each
    // entry, so the empty case is mapped to kSameAsSystem here and back again when an entry is
    // chosen.
    const std::uint8_t current = props_.preferences.language ? *props_.preferences.language : kSameAsSystem;
    const std::string system_name = kNativeNames[static_cast<size_t>(l10n::system_language())];
    auto choice_label = [&](std::uint8_t value) -> std::string {
        if (value == kSameAsSystem)
            return l10n::fill_placeholders(l10n::text(HomeText::SameAsSystem), {{"language", system_name}});
        return value < 7 ? kNativeNames[value] : "";
    };
    auto* language = new ui::components::button::Button;
    language->setObjectName("welcome-language");
    language->set(ui::components::button::dropdown_button(
        {.id = "welcome-language", .label = choice_label(current), .on_click = [this, language, choice_label, current] {
             QMenu menu(language);
             menu.setObjectName("welcome-language-menu");
             std::vector<std::uint8_t> values = {kSameAsSystem, 0, 1, 2, 3, 4, 5, 6};
             for (std::uint8_t v : values) {
                 QAction* a = menu.addAction(QString::fromStdString(choice_label(v)));
                 a->setCheckable(true);
                 a->setChecked(v == current);
                 connect(a, &QAction::triggered, this, [this, v] {
                     // Starts from a copy of the current preferences and changes one field, so the
                     // other settings reach the owner untouched.
                     prefs::Preferences next = props_.preferences;
                     next.language = v == kSameAsSystem ? std::nullopt : std::optional<std::uint8_t>(v);
                     props_.on_change(next);
                 });
             }
             menu.exec(language->mapToGlobal(QPoint(0, language->height())));
         }, .full_width = true}));
    language_column->addWidget(language);
    settings_row->addLayout(language_column, 1);
    auto* appearance_column = new QVBoxLayout;
    appearance_column->setSpacing(6);
    appearance_column->addWidget(text_label(std::string(l10n::text(l10n::ShellText::Appearance)), 12, 600, role("foreground")));
    auto* appearance = new ui::components::segmented::SegmentedControl;
    appearance->setObjectName("welcome-appearance");
    ui::components::segmented::SegmentedRecord record{.id = "welcome-appearance",
                                                       .selected = static_cast<size_t>(props_.preferences.appearance)};
    // The position of a segment is also the numeric value of prefs::Appearance, both for the
    // selected one above and in on_change below. The order here must therefore follow that enum.
    for (auto id : {l10n::ShellText::AppearanceSystem, l10n::ShellText::AppearanceLight, l10n::ShellText::AppearanceDark})
        record.segments.push_back({std::string(l10n::text(id)), std::nullopt, std::nullopt});
    record.on_change = [this](size_t position) {
        prefs::Preferences next = props_.preferences;
        // Limits the position to 2, the last segment, so the cast cannot yield a value beyond the
        // three choices.
        next.appearance = static_cast<prefs::Appearance>(std::min<size_t>(position, 2));
        props_.on_change(next);
    };
    appearance->set(std::move(record));
    appearance_column->addWidget(appearance);
    settings_row->addLayout(appearance_column, 0);
    column->addWidget(settings);

    auto* footer = new QWidget;
    auto* footer_row = new QHBoxLayout(footer);
    footer_row->setContentsMargins(0, 24, 0, 0);
    footer_row->addStretch(1);
    auto* start = new ui::components::button::Button;
    start->setObjectName("welcome-start");
    start->set({.id = "welcome-start", .label = say(HomeText::StartButton), .on_click = [this] { props_.on_finish(true); },
                .kind = ui::components::button::ButtonKind::Primary});
    footer_row->addWidget(start);
    column->addWidget(footer);
    update();
}

// Paints the dimming, the shadow and the panel's background here, below the child widgets. The
// panel is a plain widget, so its rounded shape comes from this drawing at its current geometry.
void WelcomeSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), role("overlay"));
    const QRectF panel = QRectF(panel_->geometry());
    const bool dark = kit::current_theme().dark;
    // Six translucent shapes, the largest first, add up to a soft shadow that darkens towards the
    // panel. Each is moved down by 8: at i = 6 it reaches 6 beyond the sides and 14 below, but
    // starts 2 under the top edge.
    for (int i = 6; i > 0; --i) {
        QColor shadow(0, 0, 0, dark ? 18 : 8);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(panel.adjusted(-i, -i + 8, i, i + 8), 16 + i, 16 + i);
    }
    // Still without an outline, since the pen set in the loop stays in force. It has to come after
    // the shadow, to cover the part that lies under the panel.
    p.setBrush(role("popover.background"));
    p.drawRoundedRect(panel, 16, 16);
}

// Escape skips whatever modifiers are held. Returning here keeps the key from the base class,
// which would ignore it and let it travel on to the parent. Other keys do take that way.
void WelcomeSheet::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        props_.on_finish(false);
        return;
    }
    QWidget::keyPressEvent(e);
}

// The base class would ignore the press and Qt would then offer it to the parent. Accepting it
// ends it here, so a click on the dimmed area neither closes the sheet nor acts on the screen that
// holds it.
void WelcomeSheet::mousePressEvent(QMouseEvent* e) { e->accept(); }

}  // namespace shell::home
