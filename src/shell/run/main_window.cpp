/*
 * Builds the main window around a replaceable host and a central widget. The constructor installs
 * a host that only reports, plus a widget that lists opened paths; set_host later swaps in another
 * host and, if it brings one, its content. Menu entries do no work themselves: each sends its
 * action to the widget that was central when set_menus ran. A close request is never carried out
 * here but passed through the host's may_close to the on_close callback. The placement the window
 * opened with is remembered, so that placement() can weigh the current one against it.
 */
#include "shell/run/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "logging/log.h"
#include "shell/app/app_info.h"
#include "shell/run/window_placement.h"
#include "ui/chrome/title_bar.h"
#include "ui/kit/action.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"

namespace shell::run {
namespace {

constexpr std::string_view kTarget = "shell::run";

// The window builds this host in its initialiser list, before the label exists, so the constructor
// may do no more than store the reference. The window owns the host, so the reference holds for
// the host's whole life.
class BareHost : public MainWindowHost {
public:
    explicit BareHost(MainWindow& window) : window_(window) {}
    void open_paths(const std::vector<std::string>& paths) override {
        for (const auto& path : paths) {
            logging::log(logging::Level::Info, kTarget, "open {}", path);
            window_.add_opened_line(path);
        }
    }
    void offer_recovered(const std::vector<recovery::RecoveryJournal>& journals) override {
        for (const auto& journal : journals)
            if (journal.offerable())
                logging::log(logging::Level::Info, kTarget, "recoverable {} ({})", journal.name, journal.document.string());
    }

private:
    MainWindow& window_;
};

// The content area paints with the theme's own colours, whatever the platform style says.
class Content : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is looked up at each paint and not cached, so a changed theme shows at the
        // next repaint.
        painter.fillRect(rect(), ui::kit::current_theme().color("background"));
    }
};

// Calls itself for submenus, so any depth of nesting works. The widget given as from is the target
// of each action, at all levels.
void fill_menu(QMenu* menu, const std::vector<menus::MenuItem>& items, QWidget* from) {
    for (const auto& entry : items) {
        if (std::holds_alternative<menus::Separator>(entry.item)) {
            menu->addSeparator();
        } else if (const auto* sub = std::get_if<menus::Submenu>(&entry.item)) {
            fill_menu(menu->addMenu(QString::fromStdString(sub->title)), sub->items, from);
        } else {
            const auto& item = std::get<menus::ActionItem>(entry.item);
            QAction* action = menu->addAction(QString::fromStdString(item.label));
            // Only a ticked entry is checkable. An unticked one therefore gains no tick from Qt
            // when clicked; the tick appears when the menus are filled again.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            if (auto keys = ui::kit::binding_text_for(item.action, from))
                action->setShortcut(ui::kit::to_key_sequence(*ui::kit::parse_keystroke(*keys)));
            // The key map owns the strokes; the menu only shows them.
            action->setShortcutContext(Qt::WidgetShortcut);
            // A copy, because the lambda outlives the item list the menu was filled from.
            const ui::kit::Action sent = item.action;
            // Naming the widget as the connection's context makes Qt drop the connection when the
            // widget is destroyed, so the captured pointer is not used after that.
            QObject::connect(action, &QAction::triggered, from, [sent, from] { ui::kit::dispatch(sent, from); });
        }
    }
}

}  // namespace

MainWindow::MainWindow(std::optional<prefs::WindowState> placement, std::function<void()> on_close)
    : host_(std::make_unique<BareHost>(*this)), on_close_(std::move(on_close)) {
    setWindowTitle(QString::fromUtf8(app().product_name.data(), static_cast<int>(app().product_name.size())));
    // With no primary screen the helpers get an empty rectangle, and must cope with it.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    setMinimumSize(minimum_window_size(screen));
    auto* content = new Content(this);
    content->setObjectName("tavel");
    content->setFocusPolicy(Qt::StrongFocus);
    ui::kit::set_key_context(content, "TavelEditor");
    auto* layout = new QVBoxLayout(content);
    auto* name = new QLabel(QString::fromUtf8(app().product_name.data()) + " " + QString::fromUtf8(app().version.data()),
                            content);
    lines_ = new QLabel(content);
    lines_->setObjectName("opened");
    lines_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (QLabel* label : {name, lines_}) {
        follow_theme_text(label);
        layout->addWidget(label);
    }
    // The stretch takes the spare height and keeps both labels at the top.
    layout->addStretch(1);
    setCentralWidget(content);

    set_window_identity(this);
    // These three fields record how the window opened, before the user can move it; placement()
    // hands them to placement_to_keep.
    opened_ = saved_window_geometry(placement);
    opened_maximized_ = opens_maximized(placement, screen);
    saved_ = placement;
    // The normal geometry goes in before the maximized state, so that leaving that state has a
    // size to return to.
    setGeometry(opened_);
    if (opened_maximized_)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::set_menus(const std::vector<menus::Menu>& bar) {
    // Clearing the bar only takes the menus off it; they are its children until freed. Later, as
    // the rebuild may come from inside one of their own entries.
    for (QAction* entry : menuBar()->actions())
        if (QMenu* replaced = entry->menu())
            replaced->deleteLater();
    // Cleared only after the loop above, which needs the entries to find the old menus.
    menuBar()->clear();
    for (const auto& menu : bar)
        fill_menu(menuBar()->addMenu(QString::fromStdString(menu.title)), menu.items, centralWidget());
}

prefs::WindowState MainWindow::placement() const {
    // While maximized, geometry() is the screen-filling rectangle, so the normal one is kept along
    // with the flag. Both leave out the window frame, as setGeometry does, so a restored window
    // does not creep by the frame's width.
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    return placement_to_keep(saved_, opened_, opened_maximized_,
                             {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()),
                              static_cast<float>(r.height()), isMaximized()});
}

// Lines pile up in one label: "a" then "b" gives two rows. After set_host has brought its own
// content there is no label, and the call does nothing.
void MainWindow::add_opened_line(const std::string& line) {
    if (lines_ == nullptr)
        return;
    lines_->setText(lines_->text().isEmpty() ? QString::fromStdString(line)
                                             : lines_->text() + "\n" + QString::fromStdString(line));
}

void MainWindow::set_host(std::unique_ptr<MainWindowHost> host) {
    // Asked before the move, which leaves the parameter null. The host itself must not be null.
    QWidget* content = host->content();
    host_ = std::move(host);
    if (content == nullptr)
        return;
    // The label belongs to the old central widget, which Qt deletes once it is replaced, so the
    // pointer is dropped first. The new widget becomes the window's child; on destruction the host
    // goes before it, since members die before the base class deletes its children.
    lines_ = nullptr;
    setCentralWidget(content);
    menuBar()->hide();
    ui::chrome::make_frameless(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With unsaved work the window stays while the questions are asked; the host ends the run once
    // they are settled, and "Cancel" keeps it open.
    if (!host_->may_close()) {
        event->ignore();
        return;
    }
    // Closing the main window quits; the run's end closes it.
    event->ignore();
    // Runs at each close request the host agrees to, so it can be called more than once while the
    // window is still up.
    if (on_close_)
        on_close_();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The callback is empty until someone sets it, and calling an empty std::function throws.
    if (event->type() == QEvent::ApplicationPaletteChange && on_palette_change_)
        on_palette_change_();
}

}  // namespace shell::run
