// The session's headers come before Qt's: Qt's keywords are macros that the tool records would meet.
#include "shell/ai/session/session.h"

#include "shell/settings/settings.h"

#include <QKeyEvent>

#include <QApplication>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "shell/app/app_info.h"
#include "shell/settings/pages.h"
#include "shell/settings/widgets.h"
#include "ui/chrome/title_bar.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/action.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"

namespace shell::settings {
namespace {

using l10n::ShellText;

// Keeps the installed services and the one settings window, and rebuilds that window whenever
// something it shows has changed. Preference changes, page choices, resizing across the compact
// limit and a new look all end in request_redraw, which folds them into one queued redraw. That
// redraw records what it was built from, then replaces the sidebar and the page, and later events
// are compared with the record to decide whether another is due. Download progress is the
// exception: it only changes texts in place. install_settings has to run first for the pages to
// have services to read.
struct Installed {
    SettingsServices services;
    // Built from services.assistant and declared after services, so it is destroyed before them.
    std::unique_ptr<AssistantPage> assistant;
    // Pages follow every change of the preferences, wherever it was made, while this is held.
    prefs::PreferencesHolder::Subscription follow_preferences;
};

Installed& installed() {
    static Installed state;
    return state;
}

// The window deletes itself on close, and QPointer then turns null by itself. That is how the
// other functions tell an open window from none, with no flag to reset.
QPointer<SettingsWindow>& open_window() {
    static QPointer<SettingsWindow> window;
    return window;
}

// Leaves placeholders unfilled, unlike tr in the pages, so it suits only texts that have none.
std::string say(ShellText id) { return std::string(l10n::text(id)); }

// Forms the object name of a sidebar entry, for example settings-AiConnect. The names are spelled
// out here, so they stay the same in each interface language.
std::string_view variant_name(const SettingsPage& page) {
    switch (page.kind) {
        case PageKind::General: return "General";
        case PageKind::Appearance: return "Appearance";
        case PageKind::Extra: return page.key;
        case PageKind::Assistant: return "AiConnect";
        case PageKind::Models: return "Models";
        case PageKind::About: return "About";
    }
    return {};
}

const controls::ExtraPage* extra_page(const SettingsPage& page, const std::vector<controls::ExtraPage>& pages) {
    for (const auto& p : pages)
        if (p.key == page.key)
            return &p;
    return nullptr;
}

// An extra page may name its own icon; a key that is not found, an empty icon or one that icon_at
// does not know falls back to the sliders.
ui::kit::Icon page_icon(const SettingsPage& page, const std::vector<controls::ExtraPage>& pages) {
    using ui::kit::Icon;
    switch (page.kind) {
        case PageKind::General: return Icon::SlidersHorizontal;
        case PageKind::Appearance: return Icon::SunMoon;
        case PageKind::Extra: {
            const auto* entry = extra_page(page, pages);
            if (entry && !entry->icon.empty())
                if (auto icon = ui::kit::icon_at(entry->icon))
                    return *icon;
            return Icon::SlidersHorizontal;
        }
        case PageKind::Assistant: return Icon::Bot;
        case PageKind::Models: return Icon::HardDriveDownload;
        case PageKind::About: return Icon::Info;
    }
    return Icon::Info;
}

// Keys count only for extra pages, since those share one kind; a key left in another page does not
// make it differ.
bool same_page(const SettingsPage& a, const SettingsPage& b) {
    return a.kind == b.kind && (a.kind != PageKind::Extra || a.key == b.key);
}

// One sidebar entry: the icon and, unless compact, the page's title; a click shows the page.
class SidebarEntry : public QWidget {
public:
    static constexpr int kEntryHeight = 32;
    // The wide sidebar's 184 px less its margins and the entry's icon and padding.
    static constexpr qreal kTextWidth = 184 - 10 - 11 - (10 + 16 + 10) - 10;

    // The icon is painted, not laid out, so the layout's left margin of 36 px keeps its place
    // free. Compact entries have no margins and no label.
    SidebarEntry(SettingsWindow& window, SettingsPage page, ui::kit::Icon icon, const std::string& title, bool selected,
                 bool compact, QWidget* parent)
        : QWidget(parent), window_(window), page_(std::move(page)), icon_(icon), selected_(selected) {
        // Reads page_, not page, which was moved from in the initialiser list.
        setObjectName(QString::fromStdString("settings-" + std::string(variant_name(page_))));
        setFixedHeight(kEntryHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setProperty("selected", selected);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(compact ? 0 : 10 + 16 + 10, 0, compact ? 0 : 10, 0);
        line->setSpacing(0);
        if (!compact) {
            ui::kit::TypeScale style = ui::kit::TypeScale::body();
            style.size = 13;
            style.weight = selected ? 500 : 400;
            const QString text = QString::fromStdString(title);
            // Measured with the font the label will use, as the selected entry's heavier weight
            // can be wider. The limit comes to 184 - 10 - 11 - 36 - 10 = 117 px.
            if (QFontMetricsF(style.font()).horizontalAdvance(text) <= kTextWidth) {
                auto* label = new ui::fit::FitLabel(0, "label", this);
                label->setObjectName("label");
                label->set({.text = title, .style = style, .color = ui::kit::current_theme().color("sidebar.foreground")});
                line->addWidget(label, 1);
            } else {
                // A title longer than the column (French, Spanish) takes two lines rather than
                // losing its end.
                auto* label = new QLabel(text, this);
                label->setObjectName("label");
                label->setWordWrap(true);
                label->setFont(style.font());
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, ui::kit::current_theme().color("sidebar.foreground"));
                label->setPalette(palette);
                line->addWidget(label, 1);
                // Overrides the fixed height set above. Wrapped text 34 px high gives max(32, 44)
                // = 44, while text of 20 px gives 30 and keeps the usual 32.
                setFixedHeight(std::max(kEntryHeight, label->heightForWidth(static_cast<int>(kTextWidth)) + 10));
            }
        } else {
            // With no label in compact form, the tip is the one place where the title can be read.
            ui::kit::set_tip(this, [title] { return ui::kit::plain_tip(title); });
        }
        compact_ = compact;
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& theme = ui::kit::current_theme();
        QColor fill;
        // Selection wins over hover. With neither, fill stays an invalid colour and no background
        // is drawn.
        if (selected_) {
            fill = theme.color("sidebar.accent.background");
        } else if (underMouse()) {
            fill = theme.color("foreground");
            fill.setAlphaF(fill.alphaF() * 0.05f);
        }
        if (fill.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(rect(), 6, 6);
        }
        // Compact entries centre the icon: the 52 px sidebar less margins of 8 and 9 leaves 35, so
        // the icon starts at 9.5. Wide entries start it at 10, inside the 36 px the layout keeps
        // free.
        const QRectF box = compact_ ? QRectF((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16)
                                    : QRectF(10, (height() - 16) / 2.0, 16, 16);
        ui::kit::paint_icon(p, box, icon_, 16, theme.color("muted.foreground"));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // Window and page are taken into locals first, so nothing after the call reads this
        // entry's members, even though set_page leads to the entry being replaced.
        SettingsWindow& window = window_;
        SettingsPage page = page_;
        window.set_page(std::move(page));
    }
    // The hover fill depends on underMouse() at paint time, so entering and leaving each need a
    // repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    SettingsWindow& window_;
    SettingsPage page_;
    ui::kit::Icon icon_;
    bool selected_;
    bool compact_ = false;
};

// The sidebar's column: its own background and the line at its right edge.
class SidebarPane : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto& theme = ui::kit::current_theme();
        p.fillRect(rect(), theme.color("sidebar.background"));
        p.fillRect(QRect(width() - 1, 0, 1, height()), theme.color("sidebar.border"));
    }
};

}  // namespace

// The services are stored first because the assistant page is built from the stored copy and the
// preferences callback is called from it. The subscription is kept in the state, as it lasts only
// while held.
void install_settings(SettingsServices services) {
    Installed& state = installed();
    state.services = std::move(services);
    state.assistant = std::make_unique<AssistantPage>(state.services.assistant);
    if (state.services.preferences)
        if (prefs::PreferencesHolder* holder = state.services.preferences())
            state.follow_preferences = prefs::observe_preferences(*holder, [](const prefs::Preferences&) { redraw_settings_window(); });
    ui::kit::listen_app("shell::OpenSettings", [](const ui::kit::Action&) { open_settings_window(); });
    ui::kit::listen_app("shell::AiConnectSettings", [](const ui::kit::Action&) { open_settings_at({PageKind::Assistant, {}}); });
}

const SettingsServices& settings_services() { return installed().services; }

AssistantPage* assistant_page() { return installed().assistant.get(); }

SettingsWindow* settings_window() { return open_window().data(); }

void open_settings_window() {
    if (SettingsWindow* window = open_window().data()) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    auto* window = new SettingsWindow;
    // Stored before the window is shown, so code reached from here on already finds it and does
    // not open a second one.
    open_window() = window;
    if (const auto& identity = installed().services.window_identity)
        identity(window);
    // Without a primary screen a 1280 by 800 area is assumed. Its centre is (639, 399), so the
    // window of 760 by 540 starts at (259, 129), half its size up and left.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 800);
    window->setGeometry(QRect(QPoint(screen.center().x() - 380, screen.center().y() - 270), QSize(760, 540)));
    window->show();
    window->activateWindow();
    window->setFocus();
}

// A window already open is brought to the front and then switched, so the page chosen earlier is
// given up. A new window is first built with its initial page, and the requested one follows from
// the queue.
void open_settings_at(SettingsPage page) {
    open_settings_window();
    if (SettingsWindow* window = open_window().data())
        window->set_page(std::move(page));
}

void redraw_settings_window() {
    if (SettingsWindow* window = open_window().data())
        window->request_redraw();
}

void models_changed_in_settings_window() {
    if (SettingsWindow* window = open_window().data())
        window->models_changed();
}

namespace {

// What the pages show of the models apart from a download's progress: which rows, in which state
// with which button, and their sizes.
std::string models_shape(const ModelsSource* source) {
    if (!source)
        return {};
    // Each row adds its id, state, delete mark and size: a row a in state 2 that can be deleted,
    // of 50 bytes, gives \"a:2+50;\". Progress is left out on purpose, so a moving download does
    // not change the string.
    std::string shape = source->listed() ? "listed;" : "unlisted;";
    for (const ModelRow& row : source->rows())
        shape += row.id + ":" + std::to_string(static_cast<int>(row.state)) + (row.can_delete ? "+" : "-") +
                 std::to_string(row.bytes) + ";";
    return shape;
}

}  // namespace

std::string page_title(const SettingsPage& page, const std::vector<controls::ExtraPage>& pages) {
    switch (page.kind) {
        case PageKind::General: return say(ShellText::SettingsGeneral);
        case PageKind::Appearance: return say(ShellText::Appearance);
        case PageKind::Extra: {
            const auto* entry = extra_page(page, pages);
            // An extra page gets a title only if its key is found and the entry has both an icon
            // and a title callback; otherwise the title is empty. The callback runs anew for each
            // build, so the title can follow the language.
            if (!entry || entry->icon.empty() || !entry->title)
                return {};
            return entry->title();
        }
        case PageKind::Assistant: return std::string(l10n::text(l10n::AssistantText::Title));
        case PageKind::Models: return std::string(l10n::text(l10n::ModelsText::PageTitle));
        case PageKind::About: return say(ShellText::SettingsAbout);
    }
    return {};
}

SettingsWindow::SettingsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("settings");
    // Closing destroys the window, so the next opening builds a fresh one and asks for the editor
    // pages again.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(480, 400);
    setFocusPolicy(Qt::StrongFocus);
    ui::chrome::make_frameless(this);
    const SettingsServices& services = installed().services;
    if (services.editor_pages)
        pages_ = services.editor_pages();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    title_bar_ = new ui::chrome::TitleBar(this);
    root->addWidget(title_bar_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    root->addLayout(row, 1);
    sidebar_ = new SidebarPane(this);
    sidebar_->setObjectName("settings-sidebar");
    row->addWidget(sidebar_);
    body_ = new QScrollArea(this);
    body_->setObjectName("settings-body");
    body_->setWidgetResizable(true);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(body_, 1);
    ui::kit::listen(this, "shell::CloseDocument", [this](const ui::kit::Action&) { close(); });
    // Called directly, not queued, so the window has its content before it is first shown. It
    // needs title_bar_, sidebar_ and body_, hence its place after them.
    redraw();
    // A notice about what was done here (a download that failed) shows where the user is.
    ui::chrome::attach_overlays(this, nullptr);
}

void SettingsWindow::set_page(SettingsPage page) {
    page_ = std::move(page);
    request_redraw();
}

std::vector<SettingsPage> SettingsWindow::page_list() const {
    std::vector<SettingsPage> list = {{PageKind::General, {}}, {PageKind::Appearance, {}}};
    for (const auto& p : pages_)
        list.push_back({PageKind::Extra, p.key});
    const SettingsServices& services = installed().services;
    // The assistant is listed only while there is a session, and the models only while their
    // source says so. Both are asked again at each build, so entries come and go with a redraw.
    if (services.assistant.session && services.assistant.session())
        list.push_back({PageKind::Assistant, {}});
    if (services.models && services.models->listed())
        list.push_back({PageKind::Models, {}});
    list.push_back({PageKind::About, {}});
    return list;
}

void SettingsWindow::request_redraw() {
    // Requests made before the timer fires share one rebuild. Having this as the timer's context
    // drops the call if the window is deleted first.
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] { redraw(); });
}

// Joins the language number and the theme, so language 1 in a dark theme gives \"1d\". A
// difference from built_look_ means that the page shows old texts or colours.
std::string SettingsWindow::look_key() const {
    return std::to_string(static_cast<int>(l10n::current_language())) + (ui::kit::current_theme().dark ? "d" : "l");
}

void SettingsWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SettingsWindow::redraw() {
    // Cleared before the build, so a request that arrives during it queues another redraw instead
    // of being lost.
    pending_ = false;
    ++redraws_;
    built_compact_ = compact();
    built_look_ = look_key();
    built_models_ = models_shape(installed().services.models.get());
    // Noted before the old widgets go, since removing them can move or clear the focus. The window
    // counts as focused when it is active and the focus is inside it or nowhere.
    const bool had_focus = isActiveWindow() && (!QApplication::focusWidget() || isAncestorOf(QApplication::focusWidget()));
    // The control that had the focus gets it back in the new page, found by its element id.
    QString focused;
    if (QWidget* f = QApplication::focusWidget(); f && f != this && isAncestorOf(f))
        focused = f->objectName();
    setWindowTitle(QString::fromStdString(say(ShellText::Settings)));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ui::kit::current_theme().color("background"));
    palette.setColor(QPalette::WindowText, ui::kit::current_theme().color("foreground"));
    setPalette(palette);
    setAutoFillBackground(true);
    QLabel* heading = text_label(say(ShellText::Settings), 13, 600, "foreground");
    heading->setObjectName("settings-heading");
    heading->setWordWrap(false);
    title_bar_->set({.leading = {heading}});
    build_sidebar();
    build_body();
    // The old widgets were taken out of the window by the two builds, so the search finds only new
    // ones. A widget that cannot take the focus is passed over even if it has the name.
    if (!focused.isEmpty())
        for (QWidget* w : findChildren<QWidget*>(focused))
            if (w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
    // If the control did not come back, the window itself takes the focus, so that Escape still
    // reaches keyPressEvent.
    if (had_focus && (!QApplication::focusWidget() || !isAncestorOf(QApplication::focusWidget())))
        setFocus();
}

void SettingsWindow::models_changed() {
    const ModelsSource* source = installed().services.models.get();
    // A queued redraw reads all rows anew, so there is nothing to do in place.
    if (pending_)
        return;
    // A changed state, size, delete mark or set of rows needs other widgets, so the page is built
    // again; a list that became empty or unlisted also changes the sidebar.
    if (models_shape(source) != built_models_) {
        request_redraw();
        return;
    }
    if (!source || page_.kind != PageKind::Models)
        return;
    // Only the progress moved: the status texts change, nothing is built again.
    for (const ModelRow& row : source->rows())
        for (QWidget* shown : body_->findChildren<QWidget*>(QString::fromStdString("model-" + row.id)))
            if (auto* text = shown->findChild<QLabel*>("settings-row-description"))
                text->setText(QString::fromStdString(model_row_description(row)));
}

void SettingsWindow::build_sidebar() {
    // Qt does not install a second layout on a widget that still has one, so the old one must go
    // before the new one is made below.
    delete sidebar_->layout();
    // Hidden now, deleted once the event that led here has finished with them.
    for (QWidget* child : sidebar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    const bool small = compact();
    sidebar_->setFixedWidth(small ? 52 : 184);
    auto* column = new QVBoxLayout(sidebar_);
    // The extra pixel on the right keeps entries off the border line that SidebarPane paints
    // there. In the wide form this makes 10 and 11, the margins counted in SidebarEntry's text
    // width.
    column->setContentsMargins(small ? 8 : 10, 10, (small ? 8 : 10) + 1, 10);
    column->setSpacing(2);
    for (const SettingsPage& p : page_list())
        column->addWidget(new SidebarEntry(*this, p, page_icon(p, pages_), page_title(p, pages_), same_page(p, page_), small,
                                           sidebar_));
    column->addStretch(1);
}

void SettingsWindow::build_body() {
    // Read before the old page is taken out, as that changes the bar's range. Setting it again at
    // the end keeps the place after a rebuild, and the bar limits a value beyond its range.
    const int scrolled = body_->verticalScrollBar()->value();
    // takeWidget passes ownership to the caller. Deletion waits for the event loop because a
    // control of the old page may still be handling the event that led here.
    if (QWidget* old = body_->takeWidget()) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    QWidget* content = page_body(page_, pages_, compact());
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, ui::kit::current_theme().color("background"));
    content->setPalette(palette);
    content->setAutoFillBackground(true);
    body_->setWidget(content);
    body_->verticalScrollBar()->setValue(scrolled);
}

void SettingsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::kit::current_theme().color("background"));
    // A language or a theme changed elsewhere redraws every window: the pages follow.
    if (look_key() != built_look_)
        request_redraw();
}

void SettingsWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only crossing between the compact and the wide form needs new widgets; other sizes are
    // handled by the layouts.
    if (compact() != built_compact_)
        request_redraw();
}

void SettingsWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // A theme change of the system is passed to the services, which may follow it. The pages are
    // rebuilt only if the language or the dark setting then differs from what was built.
    if (e->type() == QEvent::ThemeChange)
        if (const auto& follow = installed().services.follow_system_appearance)
            follow();
    if (e->type() == QEvent::ApplicationPaletteChange && look_key() != built_look_)
        request_redraw();
}

}  // namespace shell::settings
