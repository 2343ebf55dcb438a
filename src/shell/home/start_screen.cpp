/*
 * Builds the start screen and keeps it in step with the services, the theme, the language, the
 * search text and the width. Nearly every change ends in refresh, which compares a key for the
 * sidebar and one for the body with the last ones and rebuilds only the part whose key differs;
 * the header is updated each time. File checks and thumbnails run through run_in_background and
 * come back as queued calls on the application's thread, where they update the maps by path and
 * refresh again. The welcome sheet and the tour lie over this page, and the tour finds its targets
 * by object name.
 */
#include "shell/home/start_screen.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "logging/log.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"
#include "shell/home/activatable.h"
#include "shell/home/layout.h"
#include "shell/home/recent_text.h"
#include "shell/home/search.h"
#include "shell/home/welcome_sheet.h"
#include "shell/prefs/settings.h"
#include "ui/components/button/button.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/kbd/kbd.h"
#include "ui/components/tooltip/tip.h"
#include "ui/components/tour/coach_overlay.h"
#include "ui/components/tour/tour.h"
#include "ui/kit/app_menus.h"
#include "ui/kit/icons.h"
#include "ui/kit/keymap.h"
#include "ui/kit/layouts.h"
#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"
#include "ui/kit/type_scale.h"

namespace shell::home {
namespace {

using l10n::HomeText;
namespace kit = ui::kit;
using kit::clear_layout;

std::string say(HomeText id) { return std::string(l10n::text(id)); }

QColor role(std::string_view key) { return kit::current_theme().color(key); }
QColor text_color() { return role("foreground"); }
QColor muted_color() { return role("muted.foreground"); }

// The four floats are hue, saturation, lightness and alpha, each in the range 0 to 1 that fromHslF
// expects.
QColor accent_of(const std::array<float, 4>& hsla) {
    return QColor::fromHslF(hsla[0], hsla[1], hsla[2], hsla[3]);
}

// A block the tour can point at: records where it was painted under its name. A framed one draws
// the search box's rounded border and fill.
class Anchor : public QWidget {
  public:
    // The name doubles as the object name, so the tour can find the widget with findChild before
    // it has ever been painted. The screen must be an ancestor of this widget, because mapTo needs
    // one.
    Anchor(std::string name, QWidget* screen, bool framed = false)
        : name_(std::move(name)), screen_(screen), framed_(framed) {
        setObjectName(QString::fromStdString(name_));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (framed_) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(role("input.border"), 1));
            p.setBrush(role("background"));
            // The half-pixel inset puts the one-pixel pen on pixel centres, so the border stays
            // sharp and inside the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        ui::components::tour::anchors::record(
            name_, QRectF(QPointF(mapTo(screen_, QPoint(0, 0))), QSizeF(size())), screen_);
    }

  private:
    std::string name_;
    QWidget* screen_;
    bool framed_;
};

// The row is made without a parent; the layout the caller adds it to takes it over. The trailing
// widget may be null, and otherwise becomes a child of the row.
QWidget* section_heading(const std::string& text, QWidget* trailing) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 28, 0, 12);
    h->addWidget(text_label(text, 15, 600, text_color(), false));
    h->addStretch(1);
    if (trailing) h->addWidget(trailing);
    return row;
}

ui::components::button::Button* button(std::string id, std::string label, std::function<void()> click,
                                       std::optional<std::string> shortcut = std::nullopt) {
    auto* b = new ui::components::button::Button;
    // The object name has to be taken before the next statement moves the id away.
    b->setObjectName(QString::fromStdString(id));
    b->set({.id = std::move(id), .label = std::move(label), .shortcut = std::move(shortcut), .on_click = std::move(click),
            .size = ui::components::button::ButtonSize::Small, .kind = ui::components::button::ButtonKind::Ghost});
    return b;
}

// Fills row by row: with 3 columns, item 5 lands in row 1, column 2. The column count must be at
// least 1, since it is the divisor. Each column gets the same stretch even when no item reaches
// it, so a short row keeps the card width of a full one.
QWidget* grid_of(const std::vector<QWidget*>& items, int columns) {
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(16);
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    for (size_t i = 0; i < items.size(); ++i)
        grid->addWidget(items[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    return holder;
}

// Indexes come from outside as plain numbers; one at or past the icon count falls back to the film
// icon and is never cast to an enum value that doesn't exist.
kit::Icon icon_of(std::uint16_t index) {
    return index < static_cast<std::uint16_t>(kit::Icon::kCount) ? static_cast<kit::Icon>(index) : kit::Icon::Film;
}

// The flags argument replaces the word wrap default, so a caller that passes TextSingleLine gets
// one unwrapped line. Alignment is always added as left and top.
void draw_text(QPainter& p, const QRectF& box, const std::string& text, float size, int weight, const QColor& colour,
               int flags = Qt::TextWordWrap) {
    p.setFont(kit::interface_font(size, weight));
    p.setPen(colour);
    p.drawText(box, flags | Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
}

// Draws wrapped text from the top of the box and answers the height it took.
double draw_wrapped(QPainter& p, const QRectF& box, const std::string& text, float size, int weight, const QColor& colour) {
    const QFont font = kit::interface_font(size, weight);
    p.setFont(font);
    p.setPen(colour);
    const QString q = QString::fromStdString(text);
    // Measured with the same font, box and flags as the drawing below. If the two differed,
    // callers that place the next text by the returned height would leave gaps or overlap.
    const QRectF used = QFontMetricsF(font).boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, q);
    p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, q);
    return used.height();
}

std::string key_text(std::string_view binding) { return kit::format_keystroke(binding); }

// A null picture gives a null image, which the cards take as the sign to paint a placeholder.
QImage image_of(const SharedPicture& picture) {
    if (!picture) return {};
    // This QImage only wraps the picture's buffer, with rows of width times 4 bytes. The copy that
    // is returned owns its pixels, so a card can go on painting after the shared picture has been
    // released.
    QImage image(picture->bgra.data(), static_cast<int>(picture->width), static_cast<int>(picture->height),
                 static_cast<int>(picture->width) * 4, QImage::Format_ARGB32);
    return image.copy();
}

}  // namespace

// Sets up the parts that live as long as the screen: sidebar, scroll area, header with the search
// field, and an empty body. The sidebar entries, header texts and page content come from the
// refresh at the end, so all the widgets that refresh touches must exist before that call.
StartScreen::StartScreen(StartServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    setObjectName("start-screen");
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    kit::set_key_context(this, "StartScreen");
    // Both services get a stand-by here so that later code can call them without a test. The
    // inline runner does the work on the calling thread, yet the results still arrive through the
    // event queue, never in the middle of a build.
    if (!services_.clock) services_.clock = [] { return std::chrono::steady_clock::now(); };
    if (!services_.run_in_background) services_.run_in_background = [](std::function<void()> work) { work(); };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    nav_ = new QWidget(this);
    nav_->setObjectName("start-nav");
    nav_->setFixedWidth(static_cast<int>(kNavWidth));
    nav_->setAutoFillBackground(true);
    // build_nav casts this layout back to QVBoxLayout without a check, so the type has to stay.
    // The same holds for the header's QBoxLayout and the body's QVBoxLayout.
    new QVBoxLayout(nav_);
    row->addWidget(nav_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("start-main");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    main_ = new QWidget;
    auto* outer = new QHBoxLayout(main_);
    outer->setContentsMargins(40, 32, 40, 40);
    auto* column_holder = new QWidget(main_);
    // The 80 is the outer layout's left and right margins, 40 each, so column and margins together
    // stay within kMainMax.
    column_holder->setMaximumWidth(static_cast<int>(kMainMax - 80));
    auto* column = new QVBoxLayout(column_holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addStretch(0);
    outer->addWidget(column_holder, 1);
    outer->addStretch(0);

    header_ = new QWidget(column_holder);
    auto* header = new QBoxLayout(QBoxLayout::LeftToRight, header_);
    header->setContentsMargins(0, 0, 0, 8);
    header->setSpacing(24);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    title_ = text_label("", 22, 650, text_color());
    title_->setObjectName("start-title");
    subtitle_ = text_label("", 14, 400, muted_color());
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);

    // The frame is painted by this anchor, which is why the line edit inside it turns its own
    // frame off. It also serves as the tour's start-search target.
    auto* search_anchor = new Anchor("start-search", this, true);
    search_box_ = search_anchor;
    search_anchor->setFixedWidth(340);
    search_anchor->setFixedHeight(32);
    auto* search_row = new QHBoxLayout(search_anchor);
    search_row->setContentsMargins(10, 0, 6, 0);
    search_row->setSpacing(6);
    search_icon_ = new QLabel(search_anchor);
    search_icon_->setFixedSize(16, 16);
    search_row->addWidget(search_icon_);
    search_ = new QLineEdit(search_anchor);
    search_->setObjectName("start-search-input");
    search_->setFrame(false);
    search_->setFont(kit::interface_font(13, 400));
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    search_row->addWidget(search_, 1);
    search_keys_ = new ui::components::kbd::KbdChip({key_text("secondary-k"), std::nullopt}, search_anchor);
    search_row->addWidget(search_keys_);
    header->addWidget(search_anchor, 0, Qt::AlignBottom | Qt::AlignLeft);
    column->addWidget(header_);
    // Fires on every text change, including each clear() made in code, so clearing the field
    // already causes a refresh.
    connect(search_, &QLineEdit::textChanged, this, [this] { after_search_edit(); });

    body_ = new QWidget(column_holder);
    body_->setObjectName("start-body");
    new QVBoxLayout(body_);
    body_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_);
    column->addStretch(1);
    scroll_->setWidget(main_);
    row->addWidget(scroll_, 1);

    tour_ = new ui::components::tour::Tour(this);
    // A step's target below the fold is never painted, so the outline would stay on whatever it
    // last found: the page scrolls the target into view and tells where it now stands, before the
    // coach marks (connected after this) place the outline and the card for the step.
    connect(tour_, &ui::components::tour::Tour::changed, this, [this] {
        const auto step = tour_->current();
        // The signal also comes when there is no current step, and then there is nothing to scroll
        // to.
        if (!step || *step >= tour_->steps().size()) return;
        const std::string& anchor = tour_->steps()[*step].anchor;
        auto* target = main_->findChild<QWidget*>(QString::fromStdString(anchor));
        if (target == nullptr) return;
        // The page may just have been rebuilt, with its layout still pending. Activating it now
        // gives the target its final place before the scrolling and the mapping below read it.
        main_->layout()->activate();
        scroll_->ensureWidgetVisible(target, 0, 16);
        ui::components::tour::anchors::record(
            anchor, QRectF(QPointF(target->mapTo(this, QPoint(0, 0))), QSizeF(target->size())), this);
    });
    ui::components::tour::attach_tour(tour_, this);

    // The check pass runs only while the screen is drawn, at most every 2 seconds.
    auto* recheck = new QTimer(this);
    recheck->setInterval(2000);
    connect(recheck, &QTimer::timeout, this, [this] {
        if (isVisible()) refresh();
    });
    recheck->start();
    // The first fill. The width is corrected later by resizeEvent, which refreshes again when the
    // real size arrives.
    refresh();
}

// Queued results hold only a weak reference to alive_, so they find it gone and do nothing once
// the screen is destroyed.
StartScreen::~StartScreen() {
    *alive_ = false;
    // Unparenting keeps the learn panel out of the child deletion that QWidget does in its
    // destructor; the screen only borrows the panel.
    if (learn_shown_) {
        learn_shown_->hide();
        learn_shown_->setParent(nullptr);
    }
}

bool StartScreen::welcome_due() const {
    if (!services_.content || !services_.content->welcome_enabled()) return false;
    return !services_.preferences || !services_.preferences().welcomed;
}

// Clearing the search first matters because a query takes over the body whichever page is set. If
// there was text, that clear already refreshes once with the old page; the refresh at the end then
// shows the new one.
void StartScreen::set_page(StartPage page) {
    search_->clear();
    // Has to be compared before page_ is overwritten. Choosing the page already shown keeps the
    // scroll position.
    if (page != page_) scroll_->verticalScrollBar()->setValue(0);
    page_ = page;
    // An empty key never equals a built one, so this forces the sidebar to be rebuilt in the next
    // refresh.
    nav_key_.clear();
    refresh();
}

// Only remembers the choice and lets refresh pass it back to the sheet. It reaches the preferences
// in finish_welcome, and only when the user starts.
void StartScreen::choose_mode(bool advanced) {
    pending_advanced_ = advanced;
    refresh();
}

// Called with true when the user starts from the sheet and with false when the sheet is skipped.
// Skipping records that the welcome was seen but leaves the stored mode alone.
void StartScreen::finish_welcome(bool start) {
    // Starts from the current preferences so that the fields not touched here are written back as
    // they were.
    prefs::Preferences next = services_.preferences ? services_.preferences() : prefs::Preferences{};
    next.welcomed = true;
    if (start) next.advanced = pending_advanced_;
    // Must come before any refresh below: refresh asks welcome_due, which reads the preferences
    // again and would build a new sheet while the old value stands.
    if (services_.set_preferences) services_.set_preferences(next);
    if (welcome_) {
        welcome_->hide();
        // The call can come from the sheet's own callback, so the sheet is deleted from the event
        // loop, after its code has returned. Clearing the pointer at once keeps refresh from using
        // it in the meantime.
        welcome_->deleteLater();
        welcome_ = nullptr;
    }
    if (start && !pending_advanced_) {
        page_ = StartPage::Home;
        search_->clear();
        nav_key_.clear();
        // The home page has to be built before the tour starts, because the tour's first steps
        // point at blocks that exist only there.
        refresh();
        // The first string of each step must equal the name of an Anchor: three are made in
        // build_home and build_recent, start-search in the constructor. A renamed anchor would no
        // longer be found or scrolled to.
        tour_->start({{"start-tasks", say(HomeText::Tour1Title), say(HomeText::Tour1Body)},
                      {"start-new", say(HomeText::Tour2Title), say(HomeText::Tour2Body)},
                      {"start-recent", say(HomeText::Tour3Title), say(HomeText::Tour3Body)},
                      {"start-search", say(HomeText::Tour4Title), say(HomeText::Tour4Body)}});
    } else {
        // The sheet held the focus; the screen takes it back so that keyPressEvent gets the
        // shortcuts.
        setFocus();
    }
    refresh();
}

// The answer may come after this method has returned, even after the screen is gone. The callback
// therefore tests the weak reference before it touches a member. An empty list of paths does
// nothing, and chosen paths carry the tag 0.
void StartScreen::prompt_open_files() {
    if (!services_.ask_open_paths) return;
    std::weak_ptr<bool> alive = alive_;
    services_.ask_open_paths(say(HomeText::OpenPrompt), [this, alive](std::vector<std::string> paths) {
        if (!alive.lock() || paths.empty() || !services_.content) return;
        std::vector<RecentEntry> entries;
        for (auto& p : paths) entries.push_back({std::move(p), 0});
        services_.content->open_paths(std::move(entries));
    });
}

// A mixed drop opens what can be opened and passes over the rest without a word. The message
// appears only when not one path is left, which includes a drop without local files.
void StartScreen::open_dropped(const std::vector<std::string>& paths) {
    if (!services_.content) return;
    std::vector<RecentEntry> kept;
    for (const auto& p : paths)
        if (services_.content->can_open(p)) kept.push_back({p, 0});
    if (kept.empty()) {
        if (services_.toast) services_.toast(say(HomeText::CannotOpenKind));
        return;
    }
    services_.content->open_paths(std::move(kept));
}

void StartScreen::toggle_tasks() {
    tasks_expanded_ = !tasks_expanded_;
    refresh();
}

void StartScreen::toggle_recent() {
    recent_expanded_ = !recent_expanded_;
    refresh();
}

// Starts a background check for a tracked path; an unknown path is ignored, so an entry must be
// put in file_status_ first. At most one check runs for each entry.
void StartScreen::request_file_status(const RecentEntry& request) {
    auto it = file_status_.find(request.path);
    if (it == file_status_.end()) return;
    if (it->second.checking) {
        // However many requests arrive during a running check, they collapse into one: three calls
        // set the same flag, and apply_file_status starts a single further check.
        it->second.recheck = true;
        return;
    }
    it->second.checking = true;
    ++checks_started_;
    std::weak_ptr<bool> alive = alive_;
    QPointer<StartScreen> self(this);
    services_.run_in_background([self, alive, request] {
        // Runs on whatever thread the service uses, so it works on the copied request only and
        // touches no member.
        FileCheck result = check_recent_file(request.path);
        // Posting to qApp moves the result to the application's thread. The liveness test inside
        // the posted call runs there too, the thread on which widgets live, so the screen can't go
        // away between the test and the use.
        QMetaObject::invokeMethod(qApp, [self, alive, request, result] {
            if (alive.lock() && self) self->apply_file_status(request, result);
        }, Qt::QueuedConnection);
    });
}

void StartScreen::apply_file_status(const RecentEntry& request, FileCheck result) {
    auto it = file_status_.find(request.path);
    // The file may have left the recent list while the check ran. shown_recent has then erased its
    // entry, and the result is dropped.
    if (it == file_status_.end()) return;
    RecentFileStatus& entry = it->second;
    entry.checking = false;
    // Compared before the new values are stored below; afterwards there would be no difference
    // left to see.
    const bool changed = status_changed(entry, result);
    entry.state = result.state;
    entry.last_write = result.last_write;
    if (entry.recheck) {
        // The checking flag was cleared above, so this request really starts a new check and
        // doesn't just set the recheck flag again.
        entry.recheck = false;
        request_file_status(request);
    }
    // Refreshing only on a change keeps the regular checks from redrawing an unchanged page.
    if (changed) refresh();
}

void StartScreen::apply_thumbnail(const std::string& path, std::optional<std::uint64_t> requested_for,
                                  SharedPicture picture) {
    auto it = thumbnails_.find(path);
    // Accepts only the answer to the latest request. If stamp 100 was asked for and the file was
    // then saved as 200, the entry now holds 200 and the late picture for 100 is dropped.
    if (it == thumbnails_.end() || it->second.requested_for != requested_for) return;
    // A missing picture is recorded as None and not erased, so build_recent doesn't ask again for
    // the same stamp.
    it->second.state = picture ? ThumbState::Ready : ThumbState::None;
    it->second.picture = std::move(picture);
    refresh();
}

// Does more than return the list: it drops the state of files no longer listed, starts the
// periodic checks, and starts the first check of each new file. build_body calls it for these
// effects alone.
std::vector<RecentEntry> StartScreen::shown_recent() {
    std::vector<RecentEntry> list = services_.content ? services_.content->recent_files() : std::vector<RecentEntry>{};
    auto listed = [&](const std::string& path) {
        return std::ranges::any_of(list, [&](const RecentEntry& e) { return prefs::same_recent_path(e.path, path); });
    };
    std::erase_if(file_status_, [&](const auto& kv) { return !listed(kv.first); });
    std::erase_if(thumbnails_, [&](const auto& kv) { return !listed(kv.first); });
    const auto now = services_.clock();
    // The gate of 2 seconds is kept here, not only in the timer, because refresh also runs on
    // typing, resizing and arriving results. Without it each of those would check every file.
    if (!last_recheck_ || now - *last_recheck_ >= std::chrono::seconds(2)) {
        if (!last_recheck_ || now >= *last_recheck_) {
            last_recheck_ = now;
            // Only files already tracked are checked again here. New ones get their first check in
            // the loop below, so they aren't requested twice in one pass.
            for (const auto& e : list)
                if (file_status_.contains(e.path)) request_file_status(e);
        }
    }
    std::vector<RecentEntry> shown;
    for (const auto& e : list) {
        auto it = file_status_.find(e.path);
        if (it == file_status_.end()) {
            // The entry must exist before the request, which ignores unknown paths. The iterator
            // is looked up again because the one above pointed at the end.
            file_status_[e.path] = RecentFileStatus{};
            request_file_status(e);
            it = file_status_.find(e.path);
        }
        // A file is listed until a check finds it missing. A missing one stays in file_status_ and
        // goes on being checked, so it comes back by itself when the file does.
        if (it->second.state != FileState::Missing) shown.push_back(e);
    }
    return shown;
}

void StartScreen::after_search_edit() {
    refresh();
}

// Holds all that makes the sidebar rebuild. It takes only whether a search is on, not its text:
// going from "a" to "ab" leaves the key as it was, while the first character typed changes it.
std::string StartScreen::nav_key() const {
    return fmt::format("{}|{}|{}|{}", static_cast<int>(l10n::current_language()), kit::current_theme().dark,
                       static_cast<int>(page_), is_searching(search_->text().toStdString()));
}

void StartScreen::refresh() {
    // Work done below can lead back here. Such a nested call is dropped, not queued, so changes
    // made during a refresh show only if a later step reads them or another refresh follows.
    if (refreshing_) return;
    refreshing_ = true;
    const std::string nk = nav_key();
    if (nk != nav_key_) {
        nav_key_ = nk;
        build_nav();
    }
    build_header();
    build_body();
    // Comes after the body so that the sheet lies over a finished page. The other branch removes
    // the sheet when the preferences turn out to be settled by other means than finish_welcome.
    if (welcome_due()) {
        build_welcome();
    } else if (welcome_) {
        welcome_->hide();
        welcome_->deleteLater();
        welcome_ = nullptr;
    }
    refreshing_ = false;
}

// Throws all sidebar widgets away and makes them anew, so colours, language and counts are read
// again in one place. Without content only the bare background is left.
void StartScreen::build_nav() {
    QPalette p = nav_->palette();
    p.setColor(QPalette::Window, role("sidebar.background"));
    nav_->setPalette(p);
    auto* column = static_cast<QVBoxLayout*>(nav_->layout());
    clear_layout(column);
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(2);
    const auto content = services_.content;
    if (!content) return;

    auto* brand = new QWidget;
    auto* brand_row = new QHBoxLayout(brand);
    brand_row->setContentsMargins(4, 0, 0, 16);
    brand_row->setSpacing(10);
    const QColor accent = accent_of(content->accent());
    const kit::Icon badge = icon_of(content->badge_icon());
    // An Activatable with an empty action and no focus, used here only for its painting; the arrow
    // cursor keeps it from looking like a button.
    auto* tile = new Activatable("logo", {}, [accent, badge](QPainter& p, const QRectF& box, bool, bool) {
        paint_tile(p, QRectF(box.topLeft(), QSizeF(40, 40)), accent, badge, 20);
    }, QSize(44, 44));
    tile->setFocusPolicy(Qt::NoFocus);
    tile->setCursor(Qt::ArrowCursor);
    brand_row->addWidget(tile);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(text_label(services_.app_name, 13, 600, text_color(), false));
    names->addWidget(text_label(l10n::fill_placeholders(l10n::text(HomeText::VersionLine), {{"version", services_.version}}),
                                12, 400, muted_color(), false));
    brand_row->addLayout(names, 1);
    column->addWidget(brand);

    const bool searching = is_searching(search_->text().toStdString());
    struct Entry {
        StartPage page;
        kit::Icon icon;
        HomeText label;
        bool shown;
        std::optional<std::size_t> count;
    };
    // Home is always offered. The other pages are listed only when the content has something for
    // them, and samples also show their number.
    const Entry entries[] = {
        {StartPage::Home, kit::Icon::Home, HomeText::NavHome, true, std::nullopt},
        {StartPage::Templates, kit::Icon::Layers, HomeText::NavTemplates, !content->templates().empty(), std::nullopt},
        {StartPage::Samples, kit::Icon::Package, HomeText::NavSamples, !content->samples().empty(),
         content->samples().size()},
        {StartPage::Learn, kit::Icon::GraduationCap, HomeText::NavLearn, content->guide_count() > 0, std::nullopt},
    };
    for (const Entry& e : entries) {
        if (!e.shown) continue;
        // While a search is on the body shows results, not a page, so no entry is marked as
        // selected.
        const bool selected = e.page == page_ && !searching;
        const std::string label = say(e.label);
        auto* item = new Activatable(
            "nav-" + label, [this, page = e.page] { set_page(page); },
            [selected, label, icon = e.icon, count = e.count](QPainter& p, const QRectF& box, bool hover, bool) {
                if (selected || hover) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(selected ? role("background") : role("sidebar.accent.background"));
                    p.drawRoundedRect(box, 6, 6);
                }
                kit::paint_icon(p, QRectF(box.left() + 8, box.center().y() - 8, 16, 16), icon, 16,
                                selected ? role("primary.background") : muted_color());
                draw_text(p, QRectF(box.left() + 34, box.top() + 8, box.width() - 70, 20), label, 13,
                          selected ? 600 : 500, text_color(), Qt::TextSingleLine);
                if (count) {
                    const QString n = QString::number(static_cast<qulonglong>(*count));
                    // The pill is 32 wide and ends 8 from the right edge, its height of 20 centred
                    // on the row.
                    const QRectF pill(box.right() - 40, box.center().y() - 10, 32, 20);
                    p.setPen(Qt::NoPen);
                    p.setBrush(role("muted.background"));
                    p.drawRoundedRect(pill, 10, 10);
                    p.setPen(muted_color());
                    p.setFont(kit::interface_font(12, 600));
                    p.drawText(pill, Qt::AlignCenter, n);
                }
            },
            QSize(216, 36));
        item->setAccessibleName(QString::fromStdString(label));
        column->addWidget(item);
    }
    column->addStretch(1);
    const std::string settings = say(HomeText::NavSettings);
    // The action holds its own shared reference to the content, so the content lives at least as
    // long as this item.
    auto* settings_item = new Activatable(
        "nav-settings", [content] { content->open_settings(); },
        [settings](QPainter& p, const QRectF& box, bool hover, bool) {
            if (hover) {
                p.setPen(Qt::NoPen);
                p.setBrush(role("sidebar.accent.background"));
                p.drawRoundedRect(box, 6, 6);
            }
            kit::paint_icon(p, QRectF(box.left() + 8, box.center().y() - 8, 16, 16), kit::Icon::Settings, 16, muted_color());
            draw_text(p, QRectF(box.left() + 34, box.top() + 8, box.width() - 40, 20), settings, 13, 500, text_color(),
                      Qt::TextSingleLine);
        },
        QSize(216, 36));
    column->addWidget(settings_item);
}

// Runs on each refresh without a key, since it only sets values on widgets that stay. The search
// field must not be recreated here: it would lose its text, cursor and focus.
void StartScreen::build_header() {
    const bool searching = is_searching(search_->text().toStdString());
    const std::string app = services_.app_name;
    // A search counts as home whichever page is set, so the titles fit the results and the search
    // box stays visible while it has a query.
    const bool home = searching || page_ == StartPage::Home;
    if (home) {
        title_->setText(QString::fromStdString(say(HomeText::HomeTitle)));
        subtitle_->setText(QString::fromStdString(l10n::fill_placeholders(l10n::text(HomeText::HomeLine), {{"app", app}})));
    } else if (page_ == StartPage::Templates) {
        title_->setText(QString::fromStdString(say(HomeText::TemplatesTitle)));
        subtitle_->setText(QString::fromStdString(say(HomeText::TemplatesLine)));
    } else if (page_ == StartPage::Samples) {
        title_->setText(QString::fromStdString(say(HomeText::SamplesTitle)));
        subtitle_->setText(QString::fromStdString(say(HomeText::SamplesLine)));
    } else {
        title_->setText(QString::fromStdString(l10n::fill_placeholders(l10n::text(HomeText::LearnTitle), {{"app", app}})));
        subtitle_->setText(QString::fromStdString(say(HomeText::LearnLine)));
    }
    // The labels outlive a theme change, so their colours have to be set again here; the same goes
    // for the icon and the field's palette below.
    for (QLabel* l : {title_, subtitle_}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, l == title_ ? text_color() : muted_color());
        l->setPalette(p);
    }
    const bool templates = services_.content && (!services_.content->new_project_sizes().empty() ||
                                                  !services_.content->templates().empty());
    search_->setPlaceholderText(
        QString::fromStdString(say(templates ? HomeText::SearchTasksTemplatesFiles : HomeText::SearchTasksFiles)));
    search_icon_->setPixmap(kit::icon_pixmap(kit::Icon::Search, 16, muted_color(), devicePixelRatioF()));
    search_keys_->set({key_text("secondary-k"), std::nullopt});
    {
        QPalette sp = search_->palette();
        // A transparent base lets the rounded fill painted by the anchor show through the line
        // edit.
        sp.setColor(QPalette::Base, Qt::transparent);
        sp.setColor(QPalette::Text, text_color());
        sp.setColor(QPalette::PlaceholderText, muted_color());
        search_->setPalette(sp);
    }
    search_box_->setVisible(home);
    // The search field goes under the titles once both no longer fit side by side.
    auto* row = static_cast<QBoxLayout*>(header_->layout());
    // The terms are 260 for the titles, the layout's spacing of 24 and the search box's fixed 340,
    // together 624. A content width of 600 stacks the two, 624 puts them side by side. A change to
    // the spacing or the box width must be repeated here.
    row->setDirection(content_width(width_) < 260 + 24 + 340 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    QPalette p = main_->palette();
    p.setColor(QPalette::Window, role("background"));
    main_->setAutoFillBackground(true);
    main_->setPalette(p);
}

// Sums up what the body shows; build_body redraws only when this string changes. Anything new that
// the page displays and that can change must be added, or the page keeps its old look. The column
// count and the whole-pixel preview height stand for the width, so a resize that alters neither
// keeps the widgets.
std::string StartScreen::body_key() const {
    std::string key = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}", static_cast<int>(l10n::current_language()),
                                  kit::current_theme().dark, static_cast<int>(page_), search_->text().toStdString(),
                                  tasks_expanded_, recent_expanded_, recent_columns(content_width(width_)),
                                  static_cast<int>(recent_preview_height(content_width(width_), 1)));
    if (services_.content) {
        for (const auto& e : services_.content->recent_files()) {
            // The state and write time follow the path, so a file that goes missing or is saved
            // again changes the key. A thumbnail adds to it only once its picture is ready.
            key += "|" + e.path;
            if (auto it = file_status_.find(e.path); it != file_status_.end())
                key += fmt::format(":{}:{}", static_cast<int>(it->second.state), it->second.last_write);
            if (auto it = thumbnails_.find(e.path); it != thumbnails_.end())
                key += it->second.state == ThumbState::Ready ? ":picture" : "";
        }
        key += fmt::format("|{}|{}", services_.content->tasks().size(), services_.content->has_recent());
    }
    return key;
}

// Decides whether the body must be rebuilt and which page fills it. A search wins over the page.
void StartScreen::build_body() {
    auto* body = static_cast<QVBoxLayout*>(body_->layout());
    if (!services_.content) {
        clear_layout(body);
        return;
    }
    // The pass of checks and the pruning happen on every draw; the widgets only when what they
    // show changed.
    (void)shown_recent();
    // Computed after the pass above, which may have pruned or added entries that go into the key.
    const std::string key = body_key();
    if (key == body_key_) return;
    body_key_ = key;
    ++redraws_;
    if (learn_shown_) {
        // The panel is the editor's: handed back, never deleted with the page.
        body->removeWidget(learn_shown_);
        learn_shown_->hide();
        learn_shown_->setParent(nullptr);
        // Cleared so that the destructor and the next rebuild don't take a panel already handed
        // back for one still shown.
        learn_shown_.clear();
    }
    clear_layout(body);
    if (is_searching(search_->text().toStdString())) {
        build_results(body);
        return;
    }
    switch (page_) {
        case StartPage::Home: build_home(body); break;
        case StartPage::Templates: {
            auto* empty = new ui::components::empty::EmptyState;
            empty->setObjectName("templates-empty");
            empty->set({"templates-empty", say(HomeText::TemplatesHeading), say(HomeText::TemplatesEmptyBody), std::nullopt,
                        kit::Icon::Layers});
            body->addWidget(empty);
            break;
        }
        case StartPage::Samples: build_samples(body); break;
        case StartPage::Learn:
            // No service or a null panel leaves the page blank.
            if (QWidget* panel = services_.learn_panel ? services_.learn_panel() : nullptr) {
                learn_shown_ = panel;
                body->addWidget(panel, 1);
                // The panel was hidden explicitly when last handed back, and putting it in a
                // layout doesn't undo that.
                panel->show();
            }
            break;
    }
}

void StartScreen::build_results(QVBoxLayout* body) {
    const auto content = services_.content;
    // Reads the known states without starting checks, since build_body has just done that pass. A
    // file whose check hasn't finished counts as present.
    const std::vector<RecentEntry> files = [&] {
        std::vector<RecentEntry> shown;
        for (const auto& e : content->recent_files())
            if (auto it = file_status_.find(e.path); it == file_status_.end() || it->second.state != FileState::Missing)
                shown.push_back(e);
        return shown;
    }();
    // The sizes go first and the templates after them in one list, which search_hits treats as a
    // single kind. Hit positions run across both: with 5 sizes, position 6 is the second template.
    std::vector<TaskCard> templates = content->new_project_sizes();
    for (auto& t : content->templates()) templates.push_back(std::move(t));
    const std::vector<TaskCard> tasks = content->tasks();
    const std::vector<SearchHit> hits = search_hits(search_->text().toStdString(), tasks, templates, files);
    if (hits.empty()) {
        auto* empty = new ui::components::empty::EmptyState;
        empty->setObjectName("search-none");
        empty->set({"search-none", say(HomeText::NothingFound), say(HomeText::NothingFoundBody), std::nullopt,
                    kit::Icon::Search});
        body->addWidget(empty);
        return;
    }
    std::optional<HitKind> last;
    for (size_t i = 0; i < hits.size(); ++i) {
        const SearchHit& hit = hits[i];
        // Hits arrive grouped by kind, so a heading is due exactly where the kind changes, and a
        // kind without hits gets none. The first hit always differs from the empty value.
        if (last != hit.kind) {
            last = hit.kind;
            const HomeText heading = hit.kind == HitKind::Task       ? HomeText::StartWithTask
                                     : hit.kind == HitKind::Template ? HomeText::TemplatesHeading
                                                                     : HomeText::YourFiles;
            body->addWidget(section_heading(say(heading), nullptr));
        }
        std::function<void()> action;
        // The position is an index into the very vectors passed to search_hits above, so they must
        // not be reordered in between. For files the entry travels in the hit itself, with its
        // tag.
        if (hit.kind == HitKind::Task) action = tasks[hit.position].action;
        else if (hit.kind == HitKind::Template) action = templates[hit.position].action;
        else action = [content, entry = *hit.entry] { content->open_paths({entry}); };
        // File hits carry no icon index of their own, so the file icon is set here.
        const kit::Icon icon = hit.kind == HitKind::File ? kit::Icon::FileText : icon_of(hit.icon);
        auto* row = new Activatable(
            fmt::format("hit-{}", i), action,
            [hit, icon](QPainter& p, const QRectF& box, bool hover, bool) {
                if (hover) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(role("muted.background"));
                    p.drawRoundedRect(box, 8, 8);
                }
                const QRectF chip(box.left() + 8, box.center().y() - 16, 32, 32);
                p.setPen(Qt::NoPen);
                p.setBrush(role("muted.background"));
                p.drawRoundedRect(chip, 8, 8);
                kit::paint_icon(p, chip, icon, 16, muted_color());
                draw_text(p, QRectF(box.left() + 52, box.top() + 6, box.width() - 60, 18), hit.title, 13, 600,
                          text_color(), Qt::TextSingleLine);
                draw_text(p, QRectF(box.left() + 52, box.top() + 25, box.width() - 60, 16), hit.detail, 12, 400,
                          muted_color(), Qt::TextSingleLine);
            },
            QSize(400, 48));
        row->setAccessibleName(QString::fromStdString(hit.title));
        body->addWidget(row);
    }
}

// Stacks the three blocks of the home page: tasks, new projects and recent files. Each sits in an
// Anchor whose name is one of the tour's step targets.
void StartScreen::build_home(QVBoxLayout* body) {
    const auto content = services_.content;
    const float w = content_width(width_);
    const QColor accent = accent_of(content->accent());

    // Tasks.
    const std::vector<TaskCard> tasks = content->tasks();
    const size_t n = tasks.size();
    // Folded, at most 8 tasks are shown. With 8 there is nothing to hide and no button; with 12
    // the page shows 8 and the button, and all 12 once expanded.
    const size_t shown = tasks_expanded_ || n < 8 ? n : 8;
    auto* tasks_anchor = new Anchor("start-tasks", this);
    auto* tasks_column = new QVBoxLayout(tasks_anchor);
    tasks_column->setContentsMargins(0, 0, 0, 0);
    QWidget* see_all = nullptr;
    if (n >= 9)
        see_all = button("see-all", say(tasks_expanded_ ? HomeText::ShowFewer : HomeText::SeeAll), [this] { toggle_tasks(); });
    tasks_column->addWidget(section_heading(say(HomeText::StartWithTask), see_all));
    std::vector<QWidget*> cards;
    const std::string opens = say(HomeText::OpensGuide);
    for (size_t i = 0; i < shown; ++i) {
        const TaskCard& card = tasks[i];
        auto* c = new Activatable(
            "task-" + card.key, card.action,
            [card, accent](QPainter& p, const QRectF& box, bool hover, bool) {
                p.setPen(QPen(role("border"), 1));
                p.setBrush(hover ? role("muted.background") : role("popover.background"));
                p.drawRoundedRect(box, 16, 16);
                paint_tile(p, QRectF(box.left() + 14, box.top() + 14, 48, 48), accent, icon_of(card.icon), 24);
                // The title may wrap, so the line below it is placed by the measured height. A
                // title 20 high starts at 74, ends at 94, and the line begins at 96.
                const double title = draw_wrapped(p, QRectF(box.left() + 14, box.top() + 74, box.width() - 28, 60),
                                                  card.title, 14, 600, text_color());
                const double top = box.top() + 76 + title;
                draw_wrapped(p, QRectF(box.left() + 14, top, box.width() - 28, box.bottom() - top - 8), card.line, 12, 400,
                             muted_color());
            },
            QSize(200, 200));
        c->setAccessibleName(QString::fromStdString(card.title));
        c->setAccessibleDescription(QString::fromStdString(card.line));
        // The tip is built when it is asked for, so the lambda keeps its own copy of the card.
        kit::set_tip(c, [card, opens] {
            return ui::components::tooltip::Tip::build({card.title, card.line + " " + opens, std::nullopt, std::nullopt});
        });
        cards.push_back(c);
    }
    tasks_column->addWidget(grid_of(cards, task_columns(w)));
    body->addWidget(tasks_anchor);

    // New.
    auto* new_anchor = new Anchor("start-new", this);
    auto* new_column = new QVBoxLayout(new_anchor);
    new_column->setContentsMargins(0, 0, 0, 0);
    new_column->addWidget(section_heading(say(HomeText::NewHeading), nullptr));
    std::vector<TaskCard> sizes = content->new_project_sizes();
    // The custom tile exists only if the content offers an action for it. It goes last, and
    // without a detail text it shows the general one.
    if (auto custom = content->custom_size())
        sizes.push_back({"custom", say(HomeText::CustomSize),
                         content->custom_size_detail().value_or(say(HomeText::AnySize)), {}, custom,
                         static_cast<std::uint16_t>(kit::Icon::Plus)});
    std::vector<QWidget*> tiles;
    for (const TaskCard& size : sizes) {
        auto* t = new Activatable(
            "preset-" + size.key, size.action,
            [size](QPainter& p, const QRectF& box, bool hover, bool) {
                p.setPen(QPen(role("border"), 1));
                p.setBrush(hover ? role("muted.background") : Qt::transparent);
                p.drawRoundedRect(box, 12, 12);
                const QRectF chip(box.left() + 12, box.top() + 10, 32, 32);
                p.setPen(Qt::NoPen);
                p.setBrush(role("muted.background"));
                p.drawRoundedRect(chip, 8, 8);
                kit::paint_icon(p, chip, icon_of(size.icon), 16, muted_color());
                // Same scheme as on the task cards: the label may wrap, and the detail starts 2
                // below its measured end.
                const double label = draw_wrapped(p, QRectF(box.left() + 54, box.top() + 9, box.width() - 62, 56),
                                                  size.title, 13, 600, text_color());
                const double top = box.top() + 11 + label;
                draw_wrapped(p, QRectF(box.left() + 54, top, box.width() - 62, box.bottom() - top), size.line, 12, 400,
                             muted_color());
            },
            QSize(160, 110));
        t->setAccessibleName(QString::fromStdString(size.title));
        t->setAccessibleDescription(QString::fromStdString(size.line));
        tiles.push_back(t);
    }
    new_column->addWidget(grid_of(tiles, tile_columns(w)));
    body->addWidget(new_anchor);

    build_recent(body);
}

// Lays out the recent files with their buttons, and asks for thumbnails as a side effect of
// building the cards. Each thumbnail is requested for a certain write time, so a file saved again
// gets a new picture while an unchanged one is read once.
void StartScreen::build_recent(QVBoxLayout* body) {
    const auto content = services_.content;
    const float w = content_width(width_);
    const int cols = recent_columns(w);
    std::vector<RecentEntry> list;
    for (const auto& e : content->recent_files())
        if (auto it = file_status_.find(e.path); it == file_status_.end() || it->second.state != FileState::Missing)
            list.push_back(e);
    auto* trailing = new QWidget;
    auto* buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    // Folded, two full rows are shown. With 3 columns that is 6 cards: 6 files need no button, 7
    // show 6 cards and the button.
    const size_t fold = static_cast<size_t>(2 * cols);
    if (list.size() > fold)
        buttons->addWidget(button("recent-all", say(recent_expanded_ ? HomeText::ShowFewer : HomeText::SeeAll),
                                  [this] { toggle_recent(); }));
    if (!list.empty() && content->has_recent())
        buttons->addWidget(button("clear-recent", say(HomeText::Clear), [content] { content->clear_recent(); }));
    // Offered even when the list is empty, where it is the way to open a first file from here.
    buttons->addWidget(button("open-file", say(HomeText::OpenEllipsis), [this] { prompt_open_files(); }, "secondary-o"));

    auto* anchor = new Anchor("start-recent", this);
    auto* column = new QVBoxLayout(anchor);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(section_heading(say(HomeText::RecentHeading), trailing));
    if (list.empty()) {
        auto* empty = new ui::components::empty::EmptyState;
        empty->setObjectName("recent-empty");
        empty->set({"recent-empty", say(HomeText::NoRecentTitle),
                    l10n::fill_placeholders(l10n::text(HomeText::NoRecentBody), {{"keys", key_text("secondary-o")}}),
                    std::nullopt, kit::Icon::Inbox});
        column->addWidget(empty);
        body->addWidget(anchor);
        return;
    }
    const size_t count = recent_expanded_ ? list.size() : std::min(list.size(), fold);
    const float preview = recent_preview_height(w, cols);
    const auto now = local_now();
    const DateTexts texts{l10n::text(HomeText::Today), l10n::text(HomeText::Yesterday), l10n::text(HomeText::Months),
                          l10n::text(HomeText::DayMonth), l10n::text(HomeText::DayMonthYear)};
    std::vector<QWidget*> cards;
    for (size_t i = 0; i < count; ++i) {
        // Copied, because the card's action, tip and menu need the entry long after this list is
        // gone.
        const RecentEntry entry = list[i];
        const RecentFileStatus status = file_status_[entry.path];
        QImage picture;
        // Until the first check ends the write time isn't known, so no thumbnail can be asked for.
        // A picture already loaded is still shown.
        if (status.state == FileState::Pending) {
            if (auto it = thumbnails_.find(entry.path); it != thumbnails_.end() && it->second.state == ThumbState::Ready)
                picture = image_of(it->second.picture);
        } else {
            // The write time is the version of the picture wanted. In any other state the request
            // carries no stamp, and that too is compared like a version below.
            const std::optional<std::uint64_t> wanted =
                status.state == FileState::Present ? std::optional(status.last_write) : std::nullopt;
            auto it = thumbnails_.find(entry.path);
            // A request for this stamp has already been made. It may be ready, still loading or
            // without result; in the last two cases the placeholder stays and nothing is asked
            // again.
            if (it != thumbnails_.end() && it->second.requested_for == wanted) {
                if (it->second.state == ThumbState::Ready) picture = image_of(it->second.picture);
            } else {
                // Stored before the work starts, so that apply_thumbnail finds the matching stamp.
                // It also replaces an older request, whose late answer is then refused.
                thumbnails_[entry.path] = ThumbnailEntry{wanted, ThumbState::Loading, nullptr};
                std::weak_ptr<bool> alive = alive_;
                QPointer<StartScreen> self(this);
                // A weak reference, so waiting work doesn't keep the content alive. The lock below
                // holds it just for the read; if it is already gone, or there are no bytes, the
                // result stays null.
                std::weak_ptr<HomeContent> reader = content;
                services_.run_in_background([self, alive, reader, path = entry.path, wanted] {
                    SharedPicture result;
                    if (auto source = reader.lock())
                        if (auto bytes = source->read_thumbnail(path)) result = decode_picture(*bytes);
                    QMetaObject::invokeMethod(qApp, [self, alive, path, wanted, result] {
                        if (alive.lock() && self) self->apply_thumbnail(path, wanted, result);
                    }, Qt::QueuedConnection);
                });
            }
        }
        const std::string title = file_name_of(entry.path);
        std::string date;
        // The date needs a present file, the current time and a stamp that converts. If one of
        // them is lacking it stays empty and the meta line is made without it.
        if (status.state == FileState::Present && now)
            if (auto stamp = local_stamp(status.last_write)) date = recent_date_text(*stamp, *now, texts);
        const std::string meta = recent_meta_line(folder_name_of(entry.path), date);
        const std::string ext = placeholder_extension(title);
        auto* card = new Activatable(
            fmt::format("recent-{}", i), [content, entry] { content->open_paths({entry}); },
            [picture, preview, title, meta, ext](QPainter& p, const QRectF& box, bool hover, bool) {
                p.setPen(QPen(role("border"), 1));
                p.setBrush(hover ? role("muted.background") : role("popover.background"));
                p.drawRoundedRect(box, 12, 12);
                // One pixel inside the card on the left, top and right, so the picture doesn't
                // cover the border; the corner radius of 11 follows from the card's 12 less that
                // pixel.
                const QRectF area(box.left() + 1, box.top() + 1, box.width() - 2, preview);
                QPainterPath clip;
                clip.addRoundedRect(area, 11, 11);
                p.save();
                p.setClipPath(clip);
                p.fillRect(area, role("muted.background"));
                if (!picture.isNull()) {
                    // The picture covers the whole area and is cropped evenly. A 400 by 300
                    // picture in an area of 200 by 100 is scaled to 200 by 150, and the clip cuts
                    // 25 from the top and from the bottom.
                    const QSizeF scaled = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
                    p.drawImage(QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), picture);
                } else {
                    kit::paint_icon(p, QRectF(area.center().x() - 14, area.center().y() - 22, 28, 28), kit::Icon::FileText,
                                    28, muted_color());
                    p.setPen(muted_color());
                    p.setFont(kit::interface_font(11, 600));
                    p.drawText(QRectF(area.left(), area.center().y() + 10, area.width(), 16), Qt::AlignCenter,
                               QString::fromStdString(ext));
                }
                // Drops the clip before the texts, which lie below the preview and would otherwise
                // be cut away.
                p.restore();
                draw_text(p, QRectF(box.left() + 12, area.bottom() + 10, box.width() - 24, 18), title, 13, 600,
                          text_color(), Qt::TextSingleLine);
                draw_text(p, QRectF(box.left() + 12, area.bottom() + 30, box.width() - 24, 16), meta, 12, 400,
                          muted_color(), Qt::TextSingleLine);
            },
            QSize(160, static_cast<int>(preview) + 60));
        card->setAccessibleName(QString::fromStdString(title));
        card->setAccessibleDescription(QString::fromStdString(meta));
        const std::string enter = key_text("enter");
        kit::set_tip(card, [path = entry.path, enter] {
            return ui::components::tooltip::Tip::build(
                {path, l10n::fill_placeholders(l10n::text(HomeText::OpenShortcutLine), {{"keys", enter}}), std::nullopt,
                 std::nullopt});
        });
        auto show_folder = services_.show_in_folder;
        // The menu's actions hold copies of the content reference and the entry. exec returns only
        // when the menu has closed, so the menu can live on the stack.
        card->on_context = [this, content, entry, show_folder, id = card->objectName()](const QPoint& at) {
            QMenu menu(this);
            menu.setObjectName("context-menu-" + id);
            menu.addAction(QString::fromStdString(say(HomeText::MenuOpen)), [content, entry] { content->open_paths({entry}); });
            menu.addAction(QString::fromStdString(say(HomeText::ShowInFolder)), [show_folder, entry] {
                if (show_folder) show_folder(entry.path);
            });
            menu.addAction(QString::fromStdString(say(HomeText::RemoveFromList)),
                           [content, entry] { content->remove_recent(entry.path); });
            menu.exec(at);
        };
        cards.push_back(card);
    }
    column->addWidget(grid_of(cards, cols));
    body->addWidget(anchor);
}

// Opens a copy of the sample in the samples folder, not the built-in data. Without a folder
// nothing happens. A failed copy is logged with the sample's key and told to the user, and nothing
// is opened.
void StartScreen::open_sample(const Sample& sample) {
    const auto folder = services_.samples_folder ? services_.samples_folder() : std::nullopt;
    if (!folder) return;
    auto copy = copy_out_sample(sample, *folder);
    if (!copy) {
        logging::log(logging::Level::Warn, "shell::home::view", "sample {}: {}", sample.key, copy.error());
        if (services_.toast)
            services_.toast(l10n::fill_placeholders(l10n::text(HomeText::SampleFailed), {{"error", copy.error()}}));
        return;
    }
    if (services_.content) services_.content->open_paths({{copy->string(), 0}});
}

void StartScreen::build_samples(QVBoxLayout* body) {
    const float w = content_width(width_);
    const QColor accent = accent_of(services_.content->accent());
    std::vector<QWidget*> cards;
    for (const Sample& sample : services_.content->samples()) {
        auto it = posters_.find(sample.key);
        // Each poster is decoded once and kept by sample key, so later redraws reuse it. A poster
        // that gave no picture is remembered as well and isn't tried again.
        if (it == posters_.end()) it = posters_.emplace(sample.key, decode_picture(sample.poster)).first;
        const QImage poster = image_of(it->second);
        auto* card = new Activatable(
            "sample-" + sample.key, [this, sample] { open_sample(sample); },
            [sample, poster, accent](QPainter& p, const QRectF& box, bool hover, bool) {
                p.setPen(QPen(role("border"), 1));
                p.setBrush(hover ? role("muted.background") : role("popover.background"));
                p.drawRoundedRect(box, 12, 12);
                // The poster area has a ratio of 16 to 10, taken from the card's actual width at
                // painting time.
                const QRectF area(box.left() + 1, box.top() + 1, box.width() - 2, (box.width() - 2) * 10.0 / 16.0);
                QPainterPath clip;
                clip.addRoundedRect(area, 11, 11);
                p.save();
                p.setClipPath(clip);
                p.fillRect(area, sample.portrait ? role("secondary.background") : role("muted.background"));
                if (!poster.isNull()) {
                    // A portrait poster is fitted whole, with the background at its sides; others
                    // fill the area and are cropped. A 900 by 1600 poster in an area of 320 by 200
                    // becomes 112.5 by 200.
                    const QSizeF scaled = QSizeF(poster.size()).scaled(
                        area.size(), sample.portrait ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
                    p.drawImage(QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), poster);
                } else {
                    paint_tile(p, QRectF(area.center() - QPointF(24, 24), QSizeF(48, 48)), accent, kit::Icon::Package, 24);
                }
                p.restore();
                // The texts run down from the poster: 10 of gap, 20 for the title, 36 for two
                // lines of summary and 16 for the detail, 82 together. The 86 added to the minimum
                // height below has to cover this.
                double y = area.bottom() + 10;
                draw_text(p, QRectF(box.left() + 12, y, box.width() - 24, 18), sample.title, 13, 600, text_color(),
                          Qt::TextSingleLine);
                y += 20;
                draw_text(p, QRectF(box.left() + 12, y, box.width() - 24, 34), sample.summary, 12, 400, muted_color());
                y += 36;
                if (!sample.detail.empty())
                    draw_text(p, QRectF(box.left() + 12, y, box.width() - 24, 16), sample.detail, 12, 400, muted_color(),
                              Qt::TextSingleLine);
            },
            QSize(200, 0));
        const int columns = sample_columns(w);
        // Works out the width grid_of will give a card, with the same spacing of 16. At a width of
        // 800 and 3 columns that is (800 - 32) / 3 = 256, so the poster takes 160 and the card is
        // at least 246 high.
        const float card_width = (w - 16.0f * static_cast<float>(columns - 1)) / static_cast<float>(columns);
        card->setMinimumHeight(static_cast<int>(card_width * 10.0f / 16.0f) + 86);
        card->setAccessibleName(QString::fromStdString(sample.title));
        card->setAccessibleDescription(QString::fromStdString(sample.summary));
        cards.push_back(card);
    }
    body->addWidget(grid_of(cards, sample_columns(w)));
}

// Creates the sheet on the first call and only hands it new values on later ones, so a refresh
// while it is open keeps its widget and focus.
void StartScreen::build_welcome() {
    if (!welcome_) {
        welcome_ = new WelcomeSheet(this);
        // The sheet is in no layout, so it is sized by hand here and again in resizeEvent.
        welcome_->setGeometry(rect());
        welcome_->show();
        welcome_->raise();
        // Escape reaches the sheet while the focus is inside it.
        welcome_->setFocus();
        // An entry of the title bar's menus is the user's answer too: the sheet is skipped, so
        // that what the entry opens stands alone and the keys go where it leaves them.
        kit::on_app_menu_entry(welcome_, [this] {
            if (welcome_) finish_welcome(false);
        });
    }
    const auto content = services_.content;
    const prefs::Preferences prefs = services_.preferences ? services_.preferences() : prefs::Preferences{};
    // welcome_ is only ever set to a WelcomeSheet, a few lines up, which is what allows this cast.
    static_cast<WelcomeSheet*>(welcome_.data())
        ->set({services_.app_name, content->craft(), icon_of(content->badge_icon()), accent_of(content->accent()),
               pending_advanced_, prefs, [this](bool advanced) { choose_mode(advanced); },
               [this](bool start) { finish_welcome(start); },
               [this](prefs::Preferences next) {
                   if (services_.set_preferences) services_.set_preferences(next);
                   // Forces the sidebar to be rebuilt even when the changed preference isn't part
                   // of its key.
                   nav_key_.clear();
                   refresh();
               }});
}

// Gets the keys that the focused child didn't use. What isn't handled here goes on to the base
// class, so the parents still see it.
void StartScreen::keyPressEvent(QKeyEvent* e) {
    const bool control = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (control && !shift && (e->key() == Qt::Key_F || e->key() == Qt::Key_K)) {
        // The search box is hidden on the other pages, and a hidden field can't take the focus.
        // Going home first makes it visible.
        if (page_ != StartPage::Home) {
            page_ = StartPage::Home;
            nav_key_.clear();
            refresh();
        }
        search_->setFocus();
        e->accept();
        return;
    }
    if (control && !shift && e->key() == Qt::Key_O) {
        prompt_open_files();
        e->accept();
        return;
    }
    // Escape is taken only while there is text to clear; with an empty field it passes on to
    // whoever else wants it.
    if (e->key() == Qt::Key_Escape && !control && !shift && !search_->text().isEmpty()) {
        search_->clear();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void StartScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (welcome_) welcome_->setGeometry(rect());
    // Only the width decides columns and layout, so a change of height alone rebuilds nothing. The
    // new width must be stored before refresh, which reads it for the keys.
    if (std::abs(static_cast<float>(width()) - width_) > 0.5f) {
        width_ = static_cast<float>(width());
        refresh();
    }
}

// The refresh is put off to the event loop because widgets must not be replaced while one is being
// painted. It sets the key anew, so the following paint doesn't ask again.
void StartScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), role("background"));
    // A language or appearance changed elsewhere redraws every window: the pieces follow.
    if (nav_key() != nav_key_) QTimer::singleShot(0, this, [this] { refresh(); });
}

// Accepts any drag with URLs. Which files can be opened is decided on the drop, in open_dropped.
void StartScreen::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void StartScreen::dropEvent(QDropEvent* e) {
    std::vector<std::string> paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    open_dropped(paths);
    e->acceptProposedAction();
}

}  // namespace shell::home
