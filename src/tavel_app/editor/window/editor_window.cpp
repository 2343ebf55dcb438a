/*
 * Builds the editor's main window and keeps it in step with the editor: title bar, start page or
 * workspace, side panel, and the menus and sheets over them. Input goes to the core through ops()
 * or as a dispatched action, and the core's change comes back as the entity's changed signal,
 * which runs refresh. For the rows that are costly to build, refresh compares a text key with the
 * one stored at the last build and rebuilds only on a difference, so whatever such a build reads
 * must also be in its key. An event filter on the whole application handles focus, file drops and
 * clicks outside the clip menu.
 */
#include "tavel_app/editor/window/editor_window.h"
#include "tavel_app/editor/window/editor_actions.h"
#include "tavel_app/editor/panels/media_drag.h"

#include "tavel_app/editor/sheets/sheets.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QSignalBlocker>

#include <cmath>
#include <utility>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "l10n/assistant_text.h"
#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/window/context_menus.h"
#include "tavel_app/editor/core/readouts.h"
#include "tavel_app/editor/panels/colour_panel.h"
#include "tavel_app/editor/panels/effects_inspector.h"
#include "tavel_app/editor/panels/clip_inspector.h"
#include "tavel_app/editor/panels/audio_panel.h"
#include "tavel_app/editor/panels/inspector.h"
#include "tavel_app/editor/panels/left_panel.h"
#include "tavel_app/editor/panels/look_panel.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "tavel_app/editor/panels/titles_panel.h"
#include "tavel_app/editor/panels/speech_panel.h"
#include "tavel_app/editor/window/monitor_canvas.h"
#include "tavel_app/editor/gpu_view/monitor_surface.h"
#include "tavel_app/editor/timeline/picture_reader.h"
#include "tavel_app/media/picture/picture.h"
#include "tavel_app/editor/window/timeline_area.h"
#include "ui/chrome/doc_title.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/button/button.h"
#include "ui/components/checklist/checklist.h"
#include "ui/components/menu/menu.h"
#include "ui/components/slider/slider.h"
#include "ui/components/tooltip/tip.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/layouts.h"
#include "ui/kit/popover.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/tabs/tab_strip.h"
#include "ui/components/tour/tour.h"
#include "ui/kit/action.h"
#include "ui/kit/flags.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"
#include "ui/palette/palette.h"
#include "ui/widgets/icon_button.h"

namespace tavel_app::editor::window {
namespace {


using l10n::EditorText;
using ui::components::tooltip::TipContent;
namespace seg = ui::components::segmented;
namespace kit = ui::kit;
using ui::kit::clear_layout;

std::string label(EditorText id) { return std::string(l10n::text(id)); }

TipContent tip(std::string title, std::optional<std::string> help = std::nullopt,
               std::optional<std::string> keys = std::nullopt, std::optional<std::string> alias = std::nullopt) {
    return {std::move(title), std::move(help), std::move(keys), std::move(alias)};
}

ui::widgets::IconButton* icon_button(kit::Icon icon, std::string id, TipContent content, std::function<void()> click,
                                     bool disabled = false, bool selected = false) {
    auto* b = new ui::widgets::IconButton;
    // Set while id still holds its text, which the next statement moves away. The name matters
    // beyond styling: show_title_history finds the undo and redo buttons by it.
    b->setObjectName(QString::fromStdString(id));
    b->set({.icon = icon, .id = std::move(id), .tip = std::move(content), .on_click = std::move(click),
            .selected = selected, .disabled = disabled});
    return b;
}

// A thin rule in the theme's border colour, read at each paint so it follows a switch of theme.
class Divider : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kit::current_theme().color("border")); }
};

QWidget* divider(int height, int margin) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(margin, 0, margin, 0);
    auto* line = new Divider(holder);
    line->setFixedSize(1, height);
    row->addWidget(line);
    return holder;
}

// The application palette is the theme's (window = "background", text = "foreground"); a widget
// that takes its colours from it, rather than a palette of its own, follows a switch of theme.
void paint_background(QWidget* widget) { widget->setAutoFillBackground(true); }

// A surface with a theme colour of its own (a popover over the page), set again when it is built.
void paint_background(QWidget* widget, const char* key) {
    widget->setAutoFillBackground(true);
    kit::theme_colours(widget, {{QPalette::Window, [key = std::string(key)] { return kit::current_theme().color(key); }},
                                {QPalette::WindowText, [] { return kit::current_theme().color("foreground"); }}});
}

// The side panel: the page's background with a 1 px rule in the border colour at its left.
class SidePanel : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kit::current_theme().color("background"));
        p.fillRect(QRect(0, 0, 1, height()), kit::current_theme().color("border"));
    }
};

// The assistant's chip: a fully rounded pill with a dot in the state's colour, the bot and the
// words; a click opens the assistant's settings page.
class AssistantChipView : public QWidget {
  public:
    explicit AssistantChipView(AssistantChip chip) : chip_(std::move(chip)) {
        setObjectName("ai-connect-chip");
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the chip when the pointer enters or leaves; paintEvent picks its fill
        // by underMouse() and would otherwise keep the old shade.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(24);
        setMinimumWidth(28);
        ui::components::tooltip::install_tip(
            this, TipContent{chip_.text, std::string(l10n::text(l10n::AssistantText::IndicatorHelp))});
    }
    const AssistantChip& chip() const { return chip_; }
    // Both sizeHint and paintEvent go through here, so the room asked for and the words drawn
    // agree. The words are cut with an ellipsis at 200 px; the tooltip carries the whole text.
    QString shown_text() const {
        return QFontMetrics(font()).elidedText(QString::fromStdString(chip_.text), Qt::ElideRight, kTextWidth);
    }
    // Words 50 px wide give 4 + 10 + 6 + 6 + 14 + 6 + 50 + 10 = 106 px. As the words are cut at
    // 200 px, a long text asks for about 256 px at the most.
    QSize sizeHint() const override {
        const int text = QFontMetrics(font()).horizontalAdvance(shown_text());
        // 4 px outside, 10 px padding, the 6 px dot, the 14 px bot and the words with 6 px between.
        return {std::max(28, 4 + 10 + 6 + 6 + 14 + 6 + text + 10), 24};
    }
    QColor state_colour() const {
        const char* key = chip_.state == AssistantChip::State::Working     ? "primary.background"
                          : chip_.state == AssistantChip::State::Connected ? "success.background"
                                                                           : "muted.foreground";
        return kit::current_theme().color(key);
    }

  protected:
    // The hint depends on the font's metrics, and build_title_bar sets the font after the chip is
    // made, so the layout has to be told to ask again.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) updateGeometry();
        QWidget::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor state = state_colour();
        QColor fill = kit::current_theme().color("foreground");
        fill.setAlphaF(underMouse() ? 0.09 : 0.05);
        // The half pixels put the 1 px outline on pixel centres, which keeps it sharp under
        // antialiasing. The other 4 px at the left are the outer space that sizeHint counts.
        const QRectF pill = QRectF(rect()).adjusted(4.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(state, 1));
        p.setBrush(fill);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        // From here x moves on past each part and its gap: the dot starts at 4.5 + 10 = 14.5, the
        // bot 6 + 6 px later at 26.5, and the words 14 + 6 px later at 46.5. These steps must
        // match the sum in sizeHint, or the words are cut too early.
        double x = pill.left() + 10;
        p.setPen(Qt::NoPen);
        p.setBrush(state);
        p.drawEllipse(QRectF(x, height() / 2.0 - 3, 6, 6));
        x += 12;
        QColor text = kit::current_theme().color("foreground");
        text.setAlphaF(0.82);
        kit::paint_icon(p, QRectF(x, height() / 2.0 - 7, 14, 14), kit::Icon::Bot, 14, text);
        x += 20;
        p.setPen(text);
        p.setFont(font());
        p.drawText(QRectF(x, 0, width() - x - 10, height()), Qt::AlignVCenter | Qt::AlignLeft, shown_text());
    }
    // The click counts on release and only inside the chip, so a press can be taken back by moving
    // off it. The chip is passed as the starting widget, from which the action finds its
    // listeners.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            kit::dispatch({"shell::AiConnectSettings", ""}, this);
    }

  private:
    static constexpr int kTextWidth = 200;
    AssistantChip chip_;
};

// The tools in palette order: Stretch before Razor, Razor before Slip.
constexpr ops::EditTool kPaletteOrder[] = {ops::EditTool::Select, ops::EditTool::Forward, ops::EditTool::Ripple,
                                           ops::EditTool::Roll,   ops::EditTool::Stretch, ops::EditTool::Razor,
                                           ops::EditTool::Slip,   ops::EditTool::Slide,   ops::EditTool::Hand,
                                           ops::EditTool::Text};

struct ToolInfo {
    std::string name;
    std::string help;
    std::string key;
    // With no icon, build_tool_row shows the name in the advanced mode too, where a tool is
    // otherwise its icon alone.
    std::optional<kit::Icon> icon;
    // The name other editors give it.
    const char* alias = nullptr;
};

ToolInfo tool_info(ops::EditTool tool) {
    using T = ops::EditTool;
    // There is no default case, so a compiler that checks switches over enums can point out a tool
    // added without its entry. A value outside the enum gets the empty record after the switch.
    switch (tool) {
        case T::Select: return {label(EditorText::ToolSelect), label(EditorText::ToolSelectHelp), "v", kit::Icon::MousePointer};
        case T::Forward: return {label(EditorText::ToolForward), label(EditorText::ToolForwardHelp), "a", kit::Icon::ArrowRightFromLine, "Track Select Forward"};
        case T::Ripple: return {label(EditorText::ToolRipple), label(EditorText::ToolRippleHelp), "b", kit::Icon::FoldHorizontal, "Ripple Edit"};
        case T::Roll: return {label(EditorText::ToolRoll), label(EditorText::ToolRollHelp), "n", kit::Icon::ArrowLeftRight, "Rolling Edit"};
        case T::Stretch: return {label(EditorText::ToolStretch), label(EditorText::ToolStretchHelp), "r", kit::Icon::Gauge, "Rate Stretch"};
        case T::Razor: return {label(EditorText::ToolRazor), label(EditorText::ToolRazorHelp), "c", kit::Icon::Scissors, "Razor, Blade"};
        case T::Slip: return {label(EditorText::ToolSlip), label(EditorText::ToolSlipHelp), "y", kit::Icon::MoveHorizontal, "Slip"};
        case T::Slide: return {label(EditorText::ToolSlide), label(EditorText::ToolSlideHelp), "u", kit::Icon::ChevronsLeftRight, "Slide"};
        case T::Hand: return {label(EditorText::ToolHand), label(EditorText::ToolHandHelp), "h", kit::Icon::Hand};
        case T::Text: return {label(EditorText::ToolText), label(EditorText::ToolTextHelp), "t", kit::Icon::Type, "Type tool"};
    }
    return {};
}

}  // namespace

// --- the meter

MeterView::MeterView(QWidget* parent) : QWidget(parent) {
    setObjectName("master-meter");
    setFixedSize(64, 12);
}

void MeterView::set_levels(float left, float right) {
    // refresh passes the levels in each time it runs, so a repaint is asked for only when one of
    // them has changed.
    if (left == left_ && right == right_) return;
    left_ = left;
    right_ = right;
    update();
}

QColor MeterView::colour_at(float level) {
    const auto& palette = ui::palette::theme_variant_style(kit::current_theme().dark);
    // The thresholds live in core::meter_bar, which also gives the length of the bar, so colour
    // and length come from one rule. Normal leaves the switch and takes the green below it.
    switch (core::meter_bar(level).colour) {
        case core::MeterColour::Loud: return kit::qcolor(palette[ui::palette::kRed]);
        case core::MeterColour::High: return kit::qcolor(palette[ui::palette::kAmber]);
        case core::MeterColour::Normal: break;
    }
    return kit::qcolor(palette[ui::palette::kGreen]);
}

void MeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Two bars of 4 px with 2 px between fill the 12 px height: the left channel covers rows 1 to
    // 4, the right one rows 7 to 10.
    int y = 1;
    for (float level : {left_, right_}) {
        painter.fillRect(QRect(0, y, 64, 4), kit::current_theme().color("muted.background"));
        const core::MeterBar bar = core::meter_bar(level);
        // The fill is a share of the 64 px width, so 0.5 paints 32 px over the muted track. The
        // rectangle has fractional width, which lets small changes of level show.
        painter.fillRect(QRectF(0, y, 64.0 * bar.fill, 4), colour_at(level));
        y += 6;
    }
}

// --- the window

void EditorWindow::show_sheet(QDialog* sheet) {
    if (sheet_) {
        delete sheet;
        return;
    }
    sheet_ = sheet;
    connect(sheet, &QDialog::finished, this, [this] { return_focus_later(); });
    // open() shows the sheet modal to its window and returns at once, where exec() would run an
    // event loop of its own inside whatever command asked for the sheet. The result comes back
    // through the callbacks given to the sheet.
    sheet->open();
}

namespace {

// A widget whose keys are typed text: it keeps the focus, and the window's keys wait.
bool edits_text(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    // A combo box takes typed text only when it is editable; a plain one is treated like a button
    // and gives the focus back. A null widget fails each cast and gives false.
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

}  // namespace

// Names the widget that should hold the keys: the timeline while the workspace is in view,
// otherwise the start page. The window itself is the last resort while no start page exists; the
// cast is needed because this method is const and the caller sets the focus.
QWidget* EditorWindow::key_home() const {
    if (pages_->currentWidget() == editor_page_) return timeline_;
    return empty_page_ ? empty_page_ : const_cast<EditorWindow*>(this);
}

// Closing one sheet can bring a finished signal, a focus change and a window activation in one go;
// the flag folds them into a single return. It is queued so that Qt has finished moving the focus
// or closing the popup before return_focus looks at the result.
void EditorWindow::return_focus_later() {
    if (returning_focus_) return;
    returning_focus_ = true;
    QMetaObject::invokeMethod(this, [this] {
        returning_focus_ = false;
        return_focus();
    }, Qt::QueuedConnection);
}

// After a sheet, a dialog, a popover or a click on a control outside the work area, the keys go
// back to the editor: a menu or a stroke then reaches its listeners without a click first. Focus
// moved on with Tab stays where it went, for working by keyboard.
void EditorWindow::return_focus() {
    // A modal sheet or an open popup still needs the keys, and a hidden window cannot take them.
    // No retry is set up here: the end of the sheet or the next focus change asks again.
    if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    // Another window of the program that the user is in keeps the keys; with none active (a sheet
    // closed and no window manager to hand the activation back) this window takes them.
    if (QWidget* active = QApplication::activeWindow(); active && active != window()) return;
    if (QApplication::activeWindow() == nullptr) window()->activateWindow();
    QWidget* home = key_home();
    if (home == nullptr || !home->isVisible()) return;
    QWidget* area = pages_->currentWidget();
    // The focus stays where it is in two cases: in a text field anywhere in this window, or on any
    // widget of the page in view, such as a slider in the inspector. Only a focus elsewhere, for
    // example on a title bar button, is moved.
    if (QWidget* focus = QApplication::focusWidget();
        focus && focus->window() == window() && (edits_text(focus) || focus == area || (area && area->isAncestorOf(focus))))
        return;
    // This raises a FocusIn event that the filter answers with another return_focus_later. That
    // second round finds the focus inside the page and stops, so the two do not chase each other.
    home->setFocus(Qt::OtherFocusReason);
}

// Turns the active tab's poster into an image and keeps it per media id together with the poster
// it was made from. The kept image is given back for as long as the tab holds the same poster
// object; a new one replaces it. Each miss, such as no tab, no poster or a broken size, gives a
// null image.
QImage EditorWindow::poster_image(uint64_t media) {
    const tab::DocumentTab* tab = entity_->editor().active_tab();
    if (tab == nullptr) return {};
    const auto found = tab->caches.posters.find(media);
    if (found == tab->caches.posters.end() || !found->second) return {};
    const tab::Picture& picture = *found->second;
    // The same poster answers the same picture, so the look previews made of it are kept.
    auto& kept = poster_images_[media];
    if (kept.first == found->second && !kept.second.isNull()) return kept.second;
    // The image reads width * 4 bytes for each row straight from the buffer, so a shorter buffer
    // would be read past its end. A poster of 160 by 90 needs 160 * 90 * 4 = 57600 bytes. The cast
    // comes first so that the product is computed in size_t.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.bgra.size() < static_cast<size_t>(picture.width) * picture.height * 4)
        return {};
    // BGRA bytes are the 32-bit ARGB words of a little-endian machine.
    kept = {found->second,
            QImage(picture.bgra.data(), picture.width, picture.height, picture.width * 4, QImage::Format_ARGB32).copy()};
    return kept.second;
}

// Works like poster_image but starts from the poster's full picture, which must first be converted
// to 8 bit BGRA. That conversion is the reason to keep the result: panels ask for the same still
// again whenever they draw their looks.
QImage EditorWindow::look_still(uint64_t media) {
    const tab::DocumentTab* tab = entity_->editor().active_tab();
    if (tab == nullptr) return {};
    const auto found = tab->caches.poster_pictures.find(media);
    if (found == tab->caches.poster_pictures.end() || !found->second.pixels) return {};
    const auto& frame = found->second.pixels;
    auto& kept = look_stills_[media];
    // Compared by the frame object and not by its content: the tab putting a new frame in place is
    // what makes the kept still out of date.
    if (kept.first == frame && !kept.second.isNull()) return kept.second;
    const std::vector<uint8_t> bgra = media::picture::picture_to_bgra8(*frame);
    const int w = static_cast<int>(frame->width);
    const int h = static_cast<int>(frame->height);
    if (w <= 0 || h <= 0 || bgra.size() < static_cast<size_t>(w) * h * 4) return {};
    // QImage only refers to the bytes it is given, and bgra ends with this call, so copy() makes
    // an image that owns its pixels.
    kept = {frame, QImage(bgra.data(), w, h, w * 4, QImage::Format_ARGB32).copy()};
    return kept.second;
}

// The order in here carries meaning. What the window needs from services is taken out first, then
// services moves into the entity, then the widgets are built, since most of them ask for ops().
// Listeners and connections come after the widgets, and the closing refresh fills in everything
// that depends on the state.
EditorWindow::EditorWindow(WindowServices services, QWidget* parent) : QWidget(parent) {
    setObjectName("tavel");
    setFocusPolicy(Qt::StrongFocus);
    kit::set_key_context(this, "TavelEditor");
    paint_background(this);
    // Taken out now because services is moved into the entity further down, and these two views
    // belong to the window, not to the entity.
    std::function<QWidget*()> start_view = std::move(services.start_view);
    std::function<QWidget*()> learn_view = std::move(services.learn_view);
    if (!services.open_sequence_sheet)
        services.open_sequence_sheet = [this](const core::SequenceSheetStart& start) {
            // The defaults are put in place before the entity exists. They reach it through ops()
            // only when a sheet is opened or confirmed, which happens after construction.
            show_sheet(new sheets::SequenceSheet(this, start, [this](std::string name, const document::VideoFormat& format,
                                                                     core::SequenceSheetMode mode) {
                ops().confirm_sequence_sheet(std::move(name), format, mode);
            }));
        };
    if (!services.open_export_sheet)
        services.open_export_sheet = [this](const core::ExportSheetStart& start) {
            // The mode is read when the sheet opens, so a sheet opened after a switch of mode
            // follows the new one.
            show_sheet(new sheets::ExportSheet(this, start, kit::AppFlags::instance().advanced(),
                                               [this](std::string choice, bool range, bool captions, bool announce) {
                                                   ops().export_with_preset(choice, range, captions, announce);
                                               }));
        };
    if (!services.open_speed_sheet)
        services.open_speed_sheet = [this](const core::SpeedSheetValues& values) {
            show_sheet(new sheets::SpeedSheet(this, values, [this](const core::SpeedSheetValues& chosen) {
                ops().apply_speed_sheet(chosen);
            }));
        };
    if (!services.open_queue_sheet)
        services.open_queue_sheet = [this] {
            // The sheet gets a function that reads the jobs afresh, not a copy of the list, so
            // each refresh of the sheet shows the progress of that moment.
            auto* sheet = new sheets::QueueSheet(
                this, {.jobs = [this]() -> const std::vector<ops::ExportEntry>& { return *ops().read().exports; },
                       .cancel = [this](uint64_t number) { ops().cancel_export(number); }});
            // Connected before show_sheet, which may delete the sheet when another is already up.
            // The connection names the sheet as receiver, so Qt ends it with the sheet.
            connect(entity_.get(), &EditorEntity::changed, sheet, &sheets::QueueSheet::refresh);
            show_sheet(sheet);
        };
    // Copied while services is still whole. These two must stay above the line that moves it into
    // the entity, or the panels would get empty hooks and dropped files would name no paths.
    panel_services_ = services.panels;
    local_paths_of_urls_ = services.local_paths_of_urls;
    setAcceptDrops(true);
    entity_ = std::make_unique<EditorEntity>(std::move(services), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_bar_ = new ui::chrome::TitleBar(this);
    column->addWidget(title_bar_);
    // The work area, and at its right the side panel while help is on.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    column->addLayout(middle, 1);
    auto* stack_holder = new QWidget(this);
    stack_holder->setMinimumWidth(0);
    pages_ = new QStackedLayout(stack_holder);
    middle->addWidget(stack_holder, 1);
    side_panel_ = new SidePanel(this);
    side_panel_->setObjectName("side-panel");
    side_panel_->setFixedWidth(380);
    auto* side = new QVBoxLayout(side_panel_);
    // The left border is painted inside the first pixel of the padding.
    side->setContentsMargins(9, 8, 8, 8);
    middle->addWidget(side_panel_);
    side_panel_->hide();
    // Only the maker is stored here. The panel itself is built by learn_view() when it is first
    // wanted.
    make_learn_view_ = std::move(learn_view);

    // The plain empty page serves both when no maker is given and when the maker returns null, so
    // empty_page_ is set from here on.
    empty_page_ = start_view ? start_view() : nullptr;
    if (!empty_page_) {
        empty_page_ = new QWidget;
        empty_page_->setObjectName("start-empty");
        auto* empty_column = new QVBoxLayout(empty_page_);
        auto* empty = new ui::components::empty::EmptyState(empty_page_);
        empty->set({"no-project", label(EditorText::NoProjectOpen), {},
                    ui::components::empty::EmptyAction{label(EditorText::NewProjectEllipsis), [this] { ops().open_sequence_sheet(0); }},
                    kit::Icon::Film});
        auto* open = new ui::components::button::Button(empty_page_);
        open->setObjectName("open");
        open->set({.id = "open", .label = label(EditorText::OpenEllipsis), .on_click = [this] { ops().prompt_open(); },
                   .icon = kit::Icon::Folder});
        empty_column->addStretch(1);
        empty_column->addWidget(empty, 0, Qt::AlignHCenter);
        empty_column->addWidget(open, 0, Qt::AlignHCenter);
        empty_column->addStretch(1);
    }
    pages_->addWidget(empty_page_);

    editor_page_ = new QWidget;
    editor_page_->setObjectName("workspace");
    kit::set_key_context(editor_page_, "TavelArea");
    auto* page = new QVBoxLayout(editor_page_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    tabs_ = new ui::components::tabs::TabStrip(editor_page_);
    page->addWidget(tabs_);
    // The side panels stand beside the monitor and its transport row.
    auto* main_row = new QHBoxLayout;
    main_row->setContentsMargins(0, 0, 0, 0);
    main_row->setSpacing(0);
    page->addLayout(main_row, 1);
    panels::LeftPanelHooks left_hooks;
    left_hooks.browser.executor = &entity_->executor();
    left_hooks.browser.people_runs = panel_services_.people_runs;
    left_hooks.default_transition = panel_services_.default_transition;
    // The bin shows what the media upkeep found: the files missing and the posters made.
    left_hooks.bin.missing = [this]() -> const std::vector<uint64_t>* {
        // The tab is asked for at each call, because the active tab changes while the panel lives
        // on. The pointer leads into that tab, so it is for use at once and not for keeping.
        const tab::DocumentTab* tab = entity_->editor().active_tab();
        return tab ? &tab->missing_media : nullptr;
    };
    left_hooks.bin.poster = [this](uint64_t media) { return poster_image(media); };
    left_hooks.bin.tile_menu = [this](uint64_t media, QWidget* tile, QPoint) {
        // A new popover for each opening, as it belongs to one media item. It is given back when
        // it closes, with deleteLater because the callback is called from the popover itself.
        auto* popover = new kit::Popover(tile, "media-menu");
        popover->setObjectName("media-menu");
        fill_with_menu(*popover, [this, media] { return media_item_menu(ops(), media); });
        popover->on_open_changed = [popover](bool open) {
            if (!open) popover->deleteLater();
        };
        popover->open();
    };
    left_panel_ = new panels::LeftPanel(entity_->ops(), std::move(left_hooks), editor_page_);
    left_panel_->setFixedWidth(300);
    main_row->addWidget(left_panel_);
    auto* monitor_column = new QVBoxLayout;
    monitor_column->setContentsMargins(0, 0, 0, 0);
    monitor_column->setSpacing(0);
    main_row->addLayout(monitor_column, 1);
    canvas_ = new MonitorCanvas(editor_page_);
    // The canvas knows only pixels and hands them on: the painted width, the point of a press and,
    // for a drag, the point with the size it is measured in. What they mean for the picture is
    // worked out in the core.
    canvas_->on_painted = [this](float width) { ops().set_view_size(width); };
    canvas_->on_press = [this](QPointF at) { ops().monitor_mouse_down(static_cast<float>(at.x()), static_cast<float>(at.y())); };
    canvas_->on_release = [this] { ops().end_monitor_drag(); };
    canvas_->on_drag_move = [this](QPointF at, QSizeF size) {
        ops().monitor_drag_move(static_cast<float>(at.x()), static_cast<float>(at.y()), static_cast<float>(size.width()),
                                static_cast<float>(size.height()));
    };
    monitor_column->addWidget(canvas_, 1);
    transport_ = new QWidget(editor_page_);
    transport_->setObjectName("transport");
    monitor_column->addWidget(transport_);
    // Made before the pages that take a plain pointer to it, and kept by the window so that
    // previews outlast the pages: both the colour page and the clip page draw from it and are
    // built again as the selection changes.
    look_previews_ = std::make_unique<panels::LookPreviewCache>();
    panels::InspectorPages pages;
    // The Colour workspace shows the selected clip's colour and look; stills come with the media cache.
    pages.colour = [this]() -> QWidget* {
        const auto still = [this](uint64_t media) { return look_still(media); };
        return new panels::ColourPanel(ops(), panels::LookSources{still, look_previews_.get()});
    };
    pages.effects = [this]() -> QWidget* { return new panels::EffectsInspector(ops()); };
    // The blend and font menus open below their buttons, one popover per button.
    auto menu_below = [](QWidget* anchor, const char* id, std::function<std::vector<MenuEntry>()> build) {
        // Looks for the popover made at an earlier click. The search is kept to direct children so
        // that a widget deeper inside with the same name is not taken for it.
        auto* popover = anchor->findChild<kit::Popover*>(id, Qt::FindDirectChildrenOnly);
        if (popover == nullptr) {
            popover = new kit::Popover(anchor, id);
            popover->setObjectName(id);
        }
        // The popover is used again but its entries are not: the builder is replaced at each
        // opening, because the button may by now stand for another clip than the one captured
        // before.
        fill_with_menu(*popover, std::move(build));
        popover->open();
    };
    pages.clip = [this, menu_below]() -> QWidget* {
        panels::ClipInspectorHooks hooks;
        hooks.blend_menu = [this, menu_below](uint64_t clip, QWidget* anchor) {
            menu_below(anchor, "blend", [this, clip] {
                std::vector<BlendChoice> choices;
                // The index is the code that the choice sends to set_blend_mode, so the seven
                // codes 0 to 6 each go with the label of the same index. The labels are read when
                // the menu opens and so follow the language.
                for (size_t i = 0; i < 7; ++i) choices.push_back({static_cast<uint8_t>(i), panels::blend_label(i)});
                return blend_menu(ops(), clip, choices);
            });
        };
        hooks.looks = panels::LookSources{[this](uint64_t media) { return look_still(media); }, look_previews_.get()};
        return new panels::ClipInspector(ops(), std::move(hooks));
    };
    pages.text = [this, menu_below]() -> QWidget* {
        return new panels::TitlesPanel(ops(), {[this, menu_below](uint64_t clip, QWidget* anchor) {
                                           menu_below(anchor, "title-font", [this, clip] { return font_menu(ops(), clip); });
                                       }});
    };
    // Only what the page in view is built from: a colour slider that adds its effect keeps its page.
    pages.key = [this] {
        // The Colour workspace has a key of its own; the other workspaces share the effects page
        // key. When this text stays the same across a refresh, the page keeps its widgets, and
        // with them a slider being dragged.
        if (ops().view.workspace != ops::Workspace::Colour) return panels::effects_page_key(entity_->editor());
        const auto clip = panels::selected_clip(entity_->editor());
        const std::string look =
            clip ? fmt::format("{}", panels::current_look(clip->clip, clip->offset)) : std::string();
        // The look is part of the key because the page marks it. With no clip selected the look is
        // empty and the key begins with the bar alone, which still differs from that of a clip
        // with a look.
        return look + "|" + panels::colour_page_key(entity_->editor());
    };
    pages.audio = [this] {
        return new panels::AudioPanel(ops(), {.duck_click = [this](uint64_t track, bool on) { ops().on_duck_click(track, on); }});
    };
    pages.captions = [this] {
        // A copy for each page built. Wrapping set_speech_quality in panel_services_ itself would
        // put one more layer around it each time the page is made, and each choice would then
        // notify once per layer.
        panels::SpeechHooks hooks = panel_services_.speech;
        // Without a hook from the shell the button takes the same path as the menu entry and the
        // key: the named action, sent from this window.
        if (!hooks.transcribe) hooks.transcribe = [this] { kit::dispatch({"tavel::Transcribe", ""}, this); };
        // The choice shows at once, whenever the preferences tell the windows.
        if (auto store = hooks.set_speech_quality)
            hooks.set_speech_quality = [this, store](uint8_t quality) {
                // Stored first, so that the refresh which notify schedules already reads the new
                // quality. The outer check leaves the hook empty when the shell gives none, and
                // the panel can tell.
                store(quality);
                entity_->notify();
            };
        hooks.open_language_menu = [this](QWidget* button) {
            auto* popover = new kit::Popover(button, "speech-language");
            popover->setObjectName("speech-language");
            fill_with_menu(*popover, [this] { return speech_language_menu(ops()); });
            popover->on_open_changed = [popover](bool open) {
                if (!open) popover->deleteLater();
            };
            popover->open();
        };
        // The running transcription, its stop, the captions and their look and the transcript's words are the
        // editor's own.
        hooks.transcription = [this]() -> std::optional<panels::TranscriptionShown> {
            // No running job gives nothing to show. A job that has not reported any progress yet
            // is shown at 0 rather than hidden.
            const auto& run = ops().transcription_job();
            if (!run) return std::nullopt;
            return panels::TranscriptionShown{run->session_id, ops().transcription_progress().value_or(0.0f)};
        };
        hooks.cancel_transcription = [this] { ops().stop_transcription(); };
        hooks.set_caption_size = [this](double size) { ops().set_caption_size(size); };
        hooks.set_caption_box = [this](bool box) { ops().set_caption_box(box); };
        hooks.delete_caption = [this](size_t caption) { ops().delete_caption(caption); };
        hooks.commit_caption_edit = [this](size_t caption, std::string text) {
            ops().commit_caption_edit(caption, std::move(text));
        };
        hooks.words.selection = [this]() -> std::optional<panels::WordRun> {
            if (!ops().word_selection) return std::nullopt;
            return panels::WordRun{ops().word_selection->first, ops().word_selection->last};
        };
        hooks.words.select_word = [this](size_t word, bool shift) { ops().select_word(word, shift); };
        hooks.words.cut_out_words = [this] { ops().cut_out_words(); };
        hooks.words.captions_from_transcript = [this] { ops().captions_from_transcript(); };
        return new panels::SpeechPanel(ops(), std::move(hooks));
    };
    inspector_ = new panels::Inspector(entity_->ops(), std::move(pages), editor_page_);
    inspector_->setFixedWidth(320);
    main_row->addWidget(inspector_);
    // The row starts with an empty layout. build_tool_row fills it from refresh, once the key for
    // the tools is known, and empties and fills it again later.
    tool_row_ = new QWidget(editor_page_);
    tool_row_->setObjectName("tool-row");
    tool_row_->installEventFilter(this);
    paint_background(tool_row_);
    new QHBoxLayout(tool_row_);
    page->addWidget(tool_row_);
    timeline_ = new TimelineArea(entity_->ops(), editor_page_);
    // The two runner functions capture this pointer instead of the window, as reading pictures
    // needs nothing else from here.
    QtExecutor* executor = &entity_->executor();
    timeline_->set_picture_host(
        {.active_tab = [this] { return entity_->editor().active_tab(); },
         .runner = {.run_in_background = [executor](std::function<void()> w) { executor->run_in_background(std::move(w)); },
                    .post_to_ui = [executor](std::function<void()> c) { executor->post_to_ui(std::move(c)); },
                    .open = timeline::system_picture_reader()},
         .finished = [this](uint32_t session, timeline::PictureFailures failures) {
             entity_->ops().finish_preparation(session, failures);
         }});
    page->addWidget(timeline_, 1);
    pages_->addWidget(editor_page_);
    // Has to come before the first refresh, which writes to the play and loop buttons, the time
    // labels and the meter made in there.
    build_monitor_row();

    tour_ = new ui::components::tour::Tour(this);
    ui::chrome::attach_overlays(this, tour_);
    listen_to_actions();
    connect(entity_.get(), &EditorEntity::changed, this, [this] { refresh(); });
    connect(&kit::AppFlags::instance(), &kit::AppFlags::advanced_changed, this, [this](bool on) {
        // The core hears of the new mode first, as it may change what is selected or in view; the
        // refresh then draws the result in the same turn.
        entity_->ops().mode_switched(on);
        refresh();
    });
    // A switch of theme: every part that holds colours of its own is built again at once.
    connect(&kit::AppFlags::instance(), &kit::AppFlags::theme_changed, this, [this] { rebuild_for_theme(); });
    guide_observer_ = core::GuideProgress::instance().observe([this] { entity_->notify(); });
    // On the application, not on the window: focus changes, presses and file drops go to the child
    // widgets, and a filter on the window alone would not see them.
    qApp->installEventFilter(this);
    focus_follower_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Nothing has the focus when the widget that held it was hidden or deleted, or when the
        // program lost the activation. return_focus sorts these cases out a turn later.
        if (now == nullptr) return_focus_later();
    });
    refresh();
}

// The focus connection is cut before anything else, because the children are still to be deleted
// and each loss of focus would call back into a window that is half gone.
EditorWindow::~EditorWindow() {
    // The focus leaves the window's parts as they go: nothing is to be given back any more.
    disconnect(focus_follower_);
    qApp->removeEventFilter(this);
    // Handed back by a view that showed it, the panel has no parent until the side panel takes it.
    if (learn_view_ && !learn_view_->parentWidget()) delete learn_view_.data();
    // The observer captured this window, and GuideProgress outlives it.
    core::GuideProgress::instance().forget(guide_observer_);
}

void EditorWindow::listen_to_actions() {
    register_editor_actions(*this);
    // Closing the document is a command of the shell and so is not in the editor's own table.
    kit::listen(this, "shell::CloseDocument", [this](const kit::Action&) { ops().close_active_tab(); });
}

void EditorWindow::set_assistant_chip(std::optional<AssistantChip> chip) {
    if (assistant_chip_ == chip) return;
    assistant_chip_ = std::move(chip);
    refresh();
}

// Puts into one text whatever build_title_bar reads, except the save state and the undo and redo
// steps, which change with each edit and are followed by title_history. The session id stands
// beside the name so that two tabs of the same name give different keys.
std::string EditorWindow::title_key() const {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    std::string key = fmt::format("{}|{}|{}|{}|{}", static_cast<int>(l10n::current_language()),
                                  kit::current_theme().dark, kit::AppFlags::instance().advanced(), read.view->help_shown,
                                  static_cast<int>(read.view->workspace));
    key += assistant_chip_ ? fmt::format("|{}|{}", assistant_chip_->text, static_cast<int>(assistant_chip_->state)) : "|-";
    if (tab) key += fmt::format("|{}|{}", tab->session_id, tab->name);
    for (const ops::ExportEntry& job : *read.exports)
        if (job.state == ops::ExportState::Running) {
            // Rounded to a whole percent, so the bar is rebuilt only when the number shown
            // changes: 0.424 and 0.420 both give 42. Only the first running export counts, as it
            // is the only one build_title_bar shows.
            key += fmt::format("|export {}", std::lround(job.progress * 100.0f));
            break;
        }
    return key;
}

// Gathers the parts of the title bar that change with each edit, as values that can be compared
// with those shown last. Without a tab everything stays empty.
EditorWindow::TitleHistory EditorWindow::title_history() const {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    if (!tab) return {};
    const auto& h = tab->history;
    TitleHistory shown;
    shown.save_state = core::save_state_text(*tab);
    // Index 0 is the state before any edit, which has no step to name, so the plain word Undo is
    // shown.
    shown.undo = h.current_index() > 0
                     ? l10n::fill_placeholders(l10n::text(EditorText::UndoStep), {{"step", h.current_step().label}})
                     : label(EditorText::Undo);
    // Undo names the step at the current index, redo the one after it: at index 2 redo reads
    // steps()[3]. can_redo() is asked first, since at the last step that entry does not exist.
    shown.redo = h.can_redo() ? l10n::fill_placeholders(l10n::text(EditorText::RedoStep),
                                                        {{"step", h.steps()[h.current_index() + 1].label}})
                              : label(EditorText::Redo);
    shown.can_undo = h.can_undo();
    shown.can_redo = h.can_redo();
    return shown;
}

// Changes the widgets in place and finds them by object name, so the names set in build_title_bar
// must stay as they are. A rebuild here would replace a button under the pointer with every edit.
void EditorWindow::show_title_history(const TitleHistory& shown) {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    if (!tab) return;
    if (auto* title = title_bar_->findChild<ui::chrome::DocTitle*>("save-state"))
        title->set({tab->name, shown.save_state, ui::palette::label_color(0), kit::Icon::Film});
    if (auto* undo = title_bar_->findChild<ui::widgets::IconButton*>("undo")) {
        // Starts from the button's present record, so its icon, id and click handler carry over
        // and only the tip and the disabled state change.
        ui::widgets::IconButtonRecord record = undo->record();
        record.tip = tip(shown.undo, std::nullopt, "secondary-z");
        record.disabled = !shown.can_undo;
        undo->set(std::move(record));
    }
    if (auto* redo = title_bar_->findChild<ui::widgets::IconButton*>("redo")) {
        ui::widgets::IconButtonRecord record = redo->record();
        record.tip = tip(shown.redo, std::nullopt, "secondary-shift-z");
        record.disabled = !shown.can_redo;
        redo->set(std::move(record));
    }
}

// Fills one record with the leading, centre and trailing parts and hands it over whole. A trailing
// part comes with a menu item that stands for it when the bar is too short; the item must do the
// same as the part. Home, history, workspaces and Export are there only with an open tab.
void EditorWindow::build_title_bar() {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    const bool advanced = kit::AppFlags::instance().advanced();
    ui::chrome::TitleBarRecord record;
    record.show_menu = true;
    record.compact_menu = true;
    if (tab) {
        record.leading.push_back(icon_button(kit::Icon::Home, "home",
                                             tip(label(EditorText::Home), label(EditorText::HomeHelp), "secondary-shift-h"),
                                             [this] { kit::dispatch({"tavel::ShowStart", ""}, this); }));
        // The save state and the undo and redo steps change with every edit: they are filled in
        // place by show_title_history, the rest of the bar only rebuilt when its own key changes.
        auto* title = new ui::chrome::DocTitle;
        title->setObjectName("save-state");
        record.leading.push_back(title);
        record.leading.push_back(divider(18, 6));
        record.leading.push_back(icon_button(kit::Icon::Undo, "undo", tip(label(EditorText::Undo)),
                                             [this] { kit::dispatch({"tavel::Undo", ""}, this); }));
        record.leading.push_back(icon_button(kit::Icon::Redo, "redo", tip(label(EditorText::Redo)),
                                             [this] { kit::dispatch({"tavel::Redo", ""}, this); }));

        auto* workspace = new seg::SegmentedControl;
        workspace->setObjectName("workspace-switch");
        const std::pair<EditorText, EditorText> items[] = {
            {EditorText::WorkspaceEdit, EditorText::WorkspaceEditHelp},
            {EditorText::WorkspaceColour, EditorText::WorkspaceColourHelp},
            {EditorText::WorkspaceSound, EditorText::WorkspaceSoundHelp},
            {EditorText::WorkspaceCaptions, EditorText::WorkspaceCaptionsHelp}};
        const char* keys[] = {"secondary-1", "secondary-2", "secondary-3", "secondary-4"};
        const char* aliases[] = {nullptr, "Lumetri Color", "Essential Sound, Audio Track Mixer", nullptr};
        // The value of the workspace is used as the index of the segment, so items, keys and
        // aliases must all stand in the order of the enum, and pick_workspace gets the same index
        // back.
        seg::SegmentedRecord ws{.id = "workspace", .selected = static_cast<size_t>(read.view->workspace)};
        for (size_t i = 0; i < 4; ++i)
            ws.segments.push_back({label(items[i].first),
                                   tip(label(items[i].first), label(items[i].second), keys[i],
                                       aliases[i] ? std::optional<std::string>(aliases[i]) : std::nullopt),
                                   std::nullopt});
        ws.on_change = [this](size_t i) { ops().pick_workspace(i); };
        workspace->set(std::move(ws));
        record.center = workspace;
    }
    // The chip has no entry in the overflow menu: folded away it is not shown.
    if (assistant_chip_) {
        auto* chip = new AssistantChipView(*assistant_chip_);
        chip->setFont(kit::interface_font(12, 400));
        record.trailing.push_back({chip, std::nullopt});
    }
    // One pill for the first running export; the others are found in the queue it opens. The
    // percent is rounded as in title_key, so the text and the key move together.
    for (const ops::ExportEntry& job : *read.exports) {
        if (job.state != ops::ExportState::Running) continue;
        const std::string text = l10n::fill_placeholders(
            l10n::text(EditorText::ExportingPercent),
            {{"n", fmt::format("{}", static_cast<int>(std::lround(job.progress * 100.0f)))}});
        auto* pill = new ui::components::button::Button;
        pill->setObjectName("export-progress");
        pill->set({.id = "export-progress", .label = text, .on_click = [this] { kit::dispatch({"tavel::ShowQueue", ""}, this); },
                   .size = ui::components::button::ButtonSize::Small, .kind = ui::components::button::ButtonKind::Ghost});
        record.trailing.push_back({pill, ui::components::menu::MenuItem{.id = "export-progress-menu", .label = text,
                                                                        .on_select = [this] { kit::dispatch({"tavel::ShowQueue", ""}, this); }}});
        break;
    }
    auto* mode = new seg::SegmentedControl;
    mode->setObjectName("mode-switch");
    const std::string simple = label(EditorText::ModeSimple);
    const std::string adv = label(EditorText::ModeAdvanced);
    const TipContent mode_tip = tip(simple + " / " + adv, label(EditorText::ModeHelp));
    seg::SegmentedRecord mr{.id = "mode-switch", .selected = advanced ? 1u : 0u, .compact = true};
    mr.segments = {{simple, mode_tip, std::nullopt}, {adv, mode_tip, std::nullopt}};
    // The choice goes out to the shell, which changes the preference. The window does not redraw
    // here: it follows when AppFlags reports the new mode, and does nothing when the shell gave no
    // way to set it.
    mr.on_change = [this](size_t i) {
        entity_->set_advanced(i == 1);
    };
    mode->set(std::move(mr));
    // The menu item names the mode it would switch to. The captured mode stays right because the
    // mode is part of title_key, so a switch builds a new item.
    record.trailing.push_back({mode, ui::components::menu::MenuItem{.id = "mode-switch-menu", .label = advanced ? simple : adv,
                                                                     .on_select = [this, advanced] { entity_->set_advanced(!advanced); }}});
    auto* help = icon_button(kit::Icon::Help, "help",
                             tip(label(EditorText::Help), label(EditorText::HelpHelp), "secondary-/"),
                             [this] { ops().toggle_help(); }, false, read.view->help_shown);
    // The row places an element by its size hint, which a bare icon button does not give.
    auto* help_holder = new QWidget;
    auto* help_box = new QHBoxLayout(help_holder);
    help_box->setContentsMargins(0, 0, 0, 0);
    help_box->addWidget(help);
    record.trailing.push_back({help_holder, ui::components::menu::MenuItem{.id = "help-menu", .label = label(EditorText::Help),
                                                                           .on_select = [this] { ops().toggle_help(); }}});
    if (tab) {
        auto* exporter = new ui::components::button::Button;
        exporter->setObjectName("export");
        // Its place in this window, for a tour step about it, is known only once it is painted here.
        exporter->installEventFilter(this);
        exporter->set({.id = "export", .label = label(EditorText::Export), .shortcut = "secondary-shift-e",
                       .tooltip = tip(label(EditorText::Export), label(EditorText::ExportHelp), "secondary-shift-e"),
                       .on_click = [this] { kit::dispatch({"tavel::Export", ""}, this); }, .icon = kit::Icon::Download,
                       .kind = ui::components::button::ButtonKind::Primary});
        record.trailing.push_back({exporter, ui::components::menu::MenuItem{.id = "export-menu", .label = label(EditorText::Export),
                                                                                   .on_select = [this] { kit::dispatch({"tavel::Export", ""}, this); }}});
    }
    title_bar_->set(std::move(record));
    // The new widgets carry plain tips and no save state, so they are filled at once. Storing what
    // was shown keeps the next refresh from doing it again.
    title_history_ = title_history();
    show_title_history(title_history_);
}

namespace {

// The project's sequences as the sequence menu lists them, and the name of the one in view.
std::vector<SequenceName> sequence_names(const document::Document& doc) {
    // Copies ids and names out of the document, as the menu that uses them is opened later, when
    // the document may have been replaced by an edited one.
    std::vector<SequenceName> out;
    for (const auto& s : *doc.timeline.sequences) out.push_back({s->id, s->name});
    return out;
}

EditorText tool_hint_text(ops::EditTool tool) {
    using T = ops::EditTool;
    // Tools that are used with the same gesture share a hint: Ripple and Stretch drag an edge,
    // Slip and Slide drag inside a clip.
    switch (tool) {
        case T::Select: return EditorText::HintSelect;
        case T::Forward: return EditorText::HintForward;
        case T::Ripple:
        case T::Stretch: return EditorText::HintEdgeDrag;
        case T::Roll: return EditorText::HintRoll;
        case T::Slip:
        case T::Slide: return EditorText::HintInsideDrag;
        case T::Razor: return EditorText::HintRazor;
        case T::Hand: return EditorText::HintHand;
        case T::Text: return EditorText::HintText;
    }
    return EditorText::HintSelect;
}

ui::components::button::Button* labelled_button(std::string id, std::string text, TipContent content, kit::Icon icon,
                                                std::function<void()> click) {
    auto* b = new ui::components::button::Button;
    b->setObjectName(QString::fromStdString(id));
    b->set({.id = std::move(id), .label = std::move(text), .tooltip = std::move(content), .on_click = std::move(click),
            .icon = icon, .size = ui::components::button::ButtonSize::Small});
    return b;
}

// From the window the control is in: the focus may be nowhere or in another window (a sheet just
// closed), where the window's listeners are not found.
void dispatch(const char* action, QWidget* window) { kit::dispatch({action, ""}, window); }

}  // namespace

// Covers what build_tool_row reads. The theme is in it because the hint holds a colour of its own,
// the language for the texts and key names, and each sequence's id and name because the button and
// its menu keep copies: renaming a sequence has to rebuild the row.
std::string EditorWindow::tools_key() const {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    std::string key = fmt::format("{}|{}|{}|{}|{}", static_cast<int>(l10n::current_language()),
                                  kit::AppFlags::instance().advanced(), static_cast<int>(read.view->tool),
                                  tab != nullptr, kit::current_theme().dark);
    if (tab) {
        const document::Document& doc = tab->current_project();
        key += fmt::format("|{}", doc.active);
        for (const auto& s : *doc.timeline.sequences) key += fmt::format("|{}:{}", s->id, s->name);
    }
    return key;
}

void EditorWindow::build_tool_row() {
    QLayout* row = tool_row_->layout();
    clear_layout(row);
    row->setContentsMargins(12, 4, 12, 4);
    // Like the transport row, it never widens the window: its parts give way (fit_tool_row).
    row->setSizeConstraint(QLayout::SetNoConstraint);
    tool_row_->setMinimumWidth(0);
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    const bool advanced = kit::AppFlags::instance().advanced();
    std::vector<ops::EditTool> kept;
    // The simple mode keeps two tools, Select and Razor; the advanced mode keeps them all, in
    // palette order.
    for (ops::EditTool t : kPaletteOrder)
        if (advanced || t == ops::EditTool::Select || t == ops::EditTool::Razor) kept.push_back(t);
    seg::SegmentedRecord record{.id = "tools", .compact = true};
    // Stays at the first tool, Select, when the tool in use is not among those kept, such as Slip
    // after a switch to the simple mode.
    record.selected = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        ToolInfo info = tool_info(kept[i]);
        const bool label = !advanced || !info.icon;
        record.segments.push_back({label ? std::optional<std::string>(info.name) : std::nullopt,
                                   tip(info.name, info.help, info.key,
                                       info.alias ? std::optional<std::string>(info.alias) : std::nullopt),
                                   info.icon});
        if (kept[i] == read.view->tool) record.selected = i;
    }
    // The list goes along with the index, because the same index means different tools in the two
    // modes: 1 is Razor in the simple mode and Forward in the advanced one.
    record.on_change = [this, kept](size_t i) { ops().pick_tool(kept, i); };
    tools_ = new seg::SegmentedControl;
    tools_->setObjectName("tools");
    tools_->set(std::move(record));
    // The tools are read whole: on a short row the hint gives way.
    tools_->setMinimumWidth(tools_->sizeHint().width());
    row->addWidget(tools_);
    row->addWidget(divider(20, 4));
    if (advanced && tab) {
        const document::Document& doc = tab->current_project();
        std::vector<SequenceName> sequences = sequence_names(doc);
        std::string in_view;
        for (const SequenceName& s : sequences)
            if (s.id == doc.active) in_view = s.name;
        auto* button = labelled_button("sequence-button", in_view,
                                       tip(label(EditorText::Sequences), label(EditorText::SequencesHelp)),
                                       kit::Icon::ListVideo, {});
        // The popover needs the button as its anchor and the button needs the popover for its
        // click. So the button is made with no click, then the popover, and then the button's
        // record is set again with the click added.
        auto* popover = new kit::Popover(button, "sequence-menu");
        popover->setObjectName("sequence-menu");
        fill_with_menu(*popover, [this, sequences] { return sequence_menu(ops(), sequences); });
        ui::components::button::ButtonRecord r = button->record();
        r.on_click = [popover] { popover->open(); };
        button->set(std::move(r));
        row->addWidget(button);
    }
    row->addWidget(icon_button(kit::Icon::Magnet, "snap", tip(label(EditorText::Snap), label(EditorText::SnapHelp), "s"),
                               [this] { dispatch("tavel::ToggleSnap", this); }));
    if (!advanced) {
        row->addWidget(labelled_button("split-here", label(EditorText::SplitAtPlayhead),
                                       tip(label(EditorText::SplitAtPlayhead), label(EditorText::SplitHelp), "secondary-k",
                                           "Add Edit"),
                                       kit::Icon::Scissors, [this] { dispatch("tavel::SplitAtPlayhead", this); }));
    } else {
        row->addWidget(icon_button(kit::Icon::Link, "linked",
                                   tip(label(EditorText::PictureAndSoundTogether), label(EditorText::LinkedHelp),
                                       std::nullopt, "Linked Selection"),
                                   [this] { dispatch("tavel::ToggleLinked", this); }));
        row->addWidget(icon_button(kit::Icon::Bookmark, "add-marker",
                                   tip(label(EditorText::AddMarker), label(EditorText::AddMarkerHelp), "m"),
                                   [this] { dispatch("tavel::AddMarker", this); }));
        row->addWidget(icon_button(kit::Icon::Plus, "add-video-track",
                                   tip(label(EditorText::AddVideoTrack), label(EditorText::AddVideoTrackHelp)),
                                   [this] { dispatch("tavel::AddVideoTrack", this); }));
    }
    row->addWidget(labelled_button("captions-button", label(EditorText::WorkspaceCaptions),
                                   tip(label(EditorText::WorkspaceCaptions), label(EditorText::CaptionsHelp)),
                                   kit::Icon::Captions, [this] { dispatch("tavel::ShowCaptions", this); }));
    static_cast<QHBoxLayout*>(row)->addStretch(1);
    tool_hint_ = new ui::fit::FitLabel(80, "tool-hint");
    tool_hint_->setObjectName("tool-hint");
    // The key as the toolkit names it in the language shown ("Strg+K" in German).
    tool_hint_->set({.text = l10n::fill_placeholders(l10n::text(tool_hint_text(read.view->tool)),
                                                     {{"keys", kit::format_keystroke("secondary-k")}}),
                     .color = kit::current_theme().color("muted.foreground"),
                     .alignment = Qt::AlignRight | Qt::AlignVCenter});
    row->addWidget(tool_hint_);
    row->addWidget(icon_button(kit::Icon::ZoomOut, "zoom-out", tip(label(EditorText::ZoomOut), std::nullopt, "-"),
                               [this] { dispatch("tavel::ZoomOut", this); }));
    row->addWidget(icon_button(kit::Icon::Maximize2, "zoom-fit",
                               tip(label(EditorText::ShowEverything), label(EditorText::ZoomFitHelp), "\\"),
                               [this] { dispatch("tavel::ZoomFit", this); }));
    row->addWidget(icon_button(kit::Icon::ZoomIn, "zoom-in", tip(label(EditorText::ZoomIn), std::nullopt, "="),
                               [this] { dispatch("tavel::ZoomIn", this); }));
    ui::components::tour::anchors::record_widget("tools", tool_row_);
    // Once the new parts are polished and know their sizes.
    QMetaObject::invokeMethod(this, [this] { fit_tool_row(); }, Qt::QueuedConnection);
}

// A short tool row (the help panel open beside a narrow window) lets its hint shrink and then
// drops the Captions button, which the title bar's workspace switch offers too, so that the
// tools and the other buttons stay whole.
void EditorWindow::fit_tool_row() {
    // Found by name at each call, since the row is built anew and a kept pointer would go stale.
    // Before the first build there is no button and nothing to fit.
    QWidget* captions = tool_row_ ? tool_row_->findChild<QWidget*>("captions-button") : nullptr;
    if (!captions) return;
    QLayout* row = tool_row_->layout();
    int room = tool_row_->width() - row->contentsMargins().left() - row->contentsMargins().right();
    // What a part takes: its whole size, or the hint's least.
    auto width = [this](const QWidget* w) {
        const int least = std::max(w->minimumSizeHint().width(), w->minimumWidth());
        return w == tool_hint_ ? least : std::max(least, w->sizeHint().width());
    };
    // Each other part takes its width and one gap; the stretch has no widget and takes nothing.
    // With the Captions button added there are exactly as many gaps as other parts, so below the
    // button needs only its own width. If 120 px are left and it asks for 110, it stays.
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget(); w && w != captions)
            room -= width(w) + row->spacing();
    const bool fits = room >= width(captions);
    // Acts only when the state is wrong, as each change lays the row out again. isHidden() tells
    // what was set on the button itself, so it is right even while the window is not yet on the
    // screen.
    if (captions->isHidden() == fits) captions->setVisible(fits);
}

void EditorWindow::show_guide_step(const GuideDemonstration& guide) {
    if (guide.action) guide.action(ops());
    // Refreshed now rather than by the queued signal: the action may have opened a panel or
    // changed the workspace, and the tour that starts next points at an element there.
    refresh();
    auto [title, body] = guide.texts ? guide.texts(l10n::current_language()) : std::pair<std::string, std::string>{};
    tour_->start({{guide.element, std::move(title), std::move(body)}});
}

// Builds the row once; later changes go through the members kept here. refresh sets the play and
// loop buttons, refresh_timecode the labels, build_monitor_tools fills the controls, and
// fit_transport decides which parts are shown.
void EditorWindow::build_monitor_row() {
    auto* row = new QHBoxLayout(transport_);
    row->setContentsMargins(8, 4, 8, 4);
    // The row never widens the window: where it is short, its parts give way (fit_transport) and
    // the help panel takes the inspector's room (fit_panels).
    row->setSizeConstraint(QLayout::SetNoConstraint);
    transport_->setMinimumWidth(0);
    paint_background(transport_);
    row->addWidget(icon_button(kit::Icon::ArrowLeft, "go-start", tip(label(EditorText::GoToStart), std::nullopt, "home"),
                               [this] { ops().go_to_start(); }));
    row->addWidget(icon_button(kit::Icon::StepBack, "step-back", tip(label(EditorText::PreviousFrame), std::nullopt, "left"),
                               [this] { ops().step_frames(-1); }));
    play_ = icon_button(kit::Icon::Play, "play", tip(label(EditorText::Play), label(EditorText::PlayHelp), "space"),
                        [this] { ops().play_pause(); });
    row->addWidget(play_);
    row->addWidget(icon_button(kit::Icon::StepForward, "step-forward", tip(label(EditorText::NextFrame), std::nullopt, "right"),
                               [this] { ops().step_frames(1); }));
    row->addWidget(icon_button(kit::Icon::ArrowRight, "go-end", tip(label(EditorText::GoToEnd), std::nullopt, "end"),
                               [this] { ops().go_to_end(); }));
    loop_ = icon_button(kit::Icon::Repeat, "loop", tip(label(EditorText::PlayInALoop), label(EditorText::LoopHelp), "secondary-l"),
                        [this] { ops().toggle_loop(); });
    row->addWidget(loop_);

    // Digits of equal width keep the time from shifting while it runs. The style hint makes Qt
    // choose another monospaced font where this one is not installed.
    QFont mono("Cascadia Mono");
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    timecode_box_ = new QWidget(transport_);
    timecode_box_->setObjectName("timecode-box");
    auto* box = new QHBoxLayout(timecode_box_);
    box->setContentsMargins(6, 0, 6, 0);
    box->setSpacing(6);
    timecode_ = new QLabel(timecode_box_);
    timecode_->setObjectName("timecode");
    timecode_->setFont(mono);
    timecode_->setCursor(Qt::IBeamCursor);
    // A label has no click of its own: the filter turns a press on it into open_time_entry.
    timecode_->installEventFilter(this);
    ui::components::tooltip::install_tip(timecode_, tip(label(EditorText::GoToATime), label(EditorText::GoToATimeHelp)));
    box->addWidget(timecode_);
    of_total_ = new QLabel(timecode_box_);
    of_total_->setObjectName("of-total");
    of_total_->setFont(mono);
    kit::theme_colours(of_total_, QPalette::WindowText, "muted.foreground");
    box->addWidget(of_total_);
    // The time is read whole or not at all: when the row is short, the tools at its right give way.
    for (QLabel* time : {timecode_, of_total_}) time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    of_total_->setMinimumWidth(0);
    timecode_box_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(timecode_box_);
    row->addStretch(1);

    monitor_tools_ = new QWidget(transport_);
    monitor_tools_->setObjectName("transport-tools");
    auto* tools = new QHBoxLayout(monitor_tools_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(6);
    fps_ = new QLabel(monitor_tools_);
    fps_->setObjectName("fps");
    fps_->setFont(mono);
    ui::components::tooltip::install_tip(fps_, tip(label(EditorText::FpsHelp)));
    tools->addWidget(fps_);
    // Left empty here. What stands in it depends on the source and the mode, so
    // build_monitor_tools fills it and empties it again.
    monitor_controls_ = new QWidget(monitor_tools_);
    monitor_controls_->setObjectName("monitor-controls");
    auto* controls = new QHBoxLayout(monitor_controls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(4);
    tools->addWidget(monitor_controls_);
    meter_ = new MeterView(monitor_tools_);
    ui::components::tooltip::install_tip(meter_, tip(label(EditorText::SoundLevel), label(EditorText::SoundLevelHelp)));
    tools->addWidget(meter_);
    row->addWidget(monitor_tools_);
    // Each new width of the row has to be fitted again, and the filter passes its Resize event to
    // fit_transport.
    transport_->installEventFilter(this);
}

// A short transport row (the help panel open beside a narrow window) drops the total time, then
// the monitor's controls, then the frame rate, then the sound level, so that the buttons and the
// time stay whole.
void EditorWindow::fit_transport() {
    if (!transport_ || !monitor_tools_ || !timecode_box_) return;
    auto* row = transport_->layout();
    // What each part needs at the least: a label its whole text, a slider its shortest length.
    auto width = [](const QWidget* w) { return std::max(w->minimumSizeHint().width(), w->minimumWidth()); };
    // The room left after the margins and the buttons. The time box and the tools are skipped in
    // the loop and counted part by part below, because they hold the pieces that may be hidden.
    int room = transport_->width() - row->contentsMargins().left() - row->contentsMargins().right();
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget(); w && w != monitor_tools_ && w != timecode_box_ && !w->isHidden())
            room -= width(w) + row->spacing();
    // The 12 px are the time box's own margins, 6 at each side. The time itself is taken off
    // without asking, as it is shown whatever the width.
    room -= 12 + width(timecode_);
    const int parts[] = {width(of_total_) + 6, width(monitor_controls_) + 6, width(fps_) + 6, width(meter_) + 6};
    QWidget* shown[] = {of_total_, monitor_controls_, fps_, meter_};
    // The parts are offered the room in array order, and one that does not fit is passed over
    // without using any. With 300 px left and needs of 96, 256, 86 and 70, the total leaves 204,
    // the controls are hidden, the frame rate leaves 118 and the meter stays, with 48 px over.
    for (size_t i = 0; i < std::size(parts); ++i) {
        const bool fits = room >= parts[i];
        if (fits) room -= parts[i];
        if (shown[i]->isHidden() == fits) shown[i]->setVisible(fits);
    }
}

namespace {

// A button of the monitor's tool row: it dispatches its action.
struct MonitorButton {
    kit::Icon icon;
    const char* id;
    EditorText title;
    std::optional<EditorText> help;
    // Null means that the tip shows no key, and likewise no other name below. Plain C strings are
    // used so that the tables can be constexpr.
    const char* keys;
    const char* alias;
    const char* action;
};

// Shown while the monitor views the source, in both modes. The marks dispatch the same two actions
// as the timeline's marks; the core decides by the view which In and Out is meant.
constexpr MonitorButton kSourceButtons[] = {
    {kit::Icon::ArrowLeftToLine, "src-in", EditorText::StartOfPartYouWant, std::nullopt, "i", nullptr, "tavel::MarkIn"},
    {kit::Icon::ArrowRightToLine, "src-out", EditorText::EndOfPartYouWant, std::nullopt, "o", nullptr, "tavel::MarkOut"},
    {kit::Icon::BetweenHorizontalStart, "src-insert", EditorText::Insert, EditorText::InsertHelp, ",", "Insert edit",
     "tavel::InsertEdit"},
    {kit::Icon::SquareSplitHorizontal, "src-overwrite", EditorText::Overwrite, EditorText::OverwriteHelp, ".",
     "Overwrite edit", "tavel::OverwriteEdit"},
};

// Shown while the monitor views the timeline, and only in the advanced mode. build_monitor_tools
// compares with the id "safe-areas" to mark that button as switched on, so the id must stay.
constexpr MonitorButton kProgramButtons[] = {
    {kit::Icon::ArrowLeftToLine, "mark-in", EditorText::MarkIn, std::nullopt, "i", nullptr, "tavel::MarkIn"},
    {kit::Icon::ArrowRightToLine, "mark-out", EditorText::MarkOut, std::nullopt, "o", nullptr, "tavel::MarkOut"},
    {kit::Icon::ArrowUpFromLine, "lift", EditorText::RemoveInOutLeaveGap, EditorText::LiftHelp, ";", "Lift", "tavel::Lift"},
    {kit::Icon::FoldHorizontal, "extract", EditorText::RemoveInOutCloseGap, EditorText::ExtractHelp, "'", "Extract",
     "tavel::Extract"},
    {kit::Icon::Camera, "export-frame", EditorText::SaveFrameAsPicture, EditorText::ExportFrameHelp, "secondary-alt-e",
     nullptr, "tavel::ExportFrame"},
    {kit::Icon::Frame, "safe-areas", EditorText::SafeAreas, EditorText::SafeAreasHelp, nullptr, nullptr,
     "tavel::ToggleSafeAreas"},
};

// The click keeps the action's name and the window by value. It dispatches from the window and not
// from the button, so the listeners are found wherever the focus is.
ui::widgets::IconButton* monitor_button(const MonitorButton& b, bool selected, QWidget* window) {
    auto optional = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
    return icon_button(b.icon, b.id,
                       tip(label(b.title), b.help ? std::optional<std::string>(label(*b.help)) : std::nullopt,
                           optional(b.keys), optional(b.alias)),
                       [action = b.action, window] { dispatch(action, window); }, false, selected);
}

// The source item's length, 0 when it is gone from the project.
document::time::Rational source_duration(const tab::DocumentTab& tab) {
    // No source chosen gives a length of zero as well, so callers can compare with zero without a
    // check of their own.
    if (!tab.source) return {};
    const auto* item = commands::find_media(tab.current_project().timeline.media, tab.source->media);
    return item ? item->duration : document::time::Rational{};
}

}  // namespace

std::string EditorWindow::monitor_row_key() const {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    const bool advanced = kit::AppFlags::instance().advanced();
    // Tells whether a scrub slider may be needed. With a source it depends on the length, so a
    // source whose length becomes known, or whose item is removed, changes the key and rebuilds
    // the controls.
    const bool scrub = tab && (tab->source ? source_duration(*tab) > document::time::Rational{} : tab->source_mode);
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}", static_cast<int>(l10n::current_language()), kit::current_theme().dark,
                       tab != nullptr, tab && tab->source.has_value(), tab && tab->source_mode, advanced, scrub,
                       read.view->safe_areas);
}

void EditorWindow::build_monitor_tools() {
    QLayout* controls = monitor_controls_->layout();
    clear_layout(controls);
    // The slider was among the widgets just cleared. refresh_timecode checks this pointer before
    // it writes, so it must not keep the old address.
    scrub_ = nullptr;
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    if (!tab) return;
    const bool advanced = kit::AppFlags::instance().advanced();
    if (tab->source) {
        auto* which = new seg::SegmentedControl;
        which->setObjectName("monitor-which");
        // The switch stands only where a source is open, as there is nothing to switch to
        // otherwise. Segment 0 is the source, 1 the timeline, and pick_monitor_view gets the same
        // numbers.
        seg::SegmentedRecord record{.id = "monitor-which", .selected = tab->source_mode ? 0u : 1u, .compact = true};
        record.segments = {{label(EditorText::MonitorSource),
                            tip(label(EditorText::MonitorSource), label(EditorText::MonitorSourceHelp)), std::nullopt},
                           {label(EditorText::MonitorTimeline),
                            tip(label(EditorText::MonitorTimeline), label(EditorText::MonitorTimelineHelp)), std::nullopt}};
        record.on_change = [this](size_t i) { ops().pick_monitor_view(i); };
        which->set(std::move(record));
        controls->addWidget(which);
    }
    if (tab->source_mode) {
        // A known source of length zero gets no slider, since there is no range to move in. Source
        // view without a source still gets one, which refresh_timecode then sets to the length of
        // the sequence.
        const bool has_duration = !tab->source || source_duration(*tab) > document::time::Rational{};
        if (has_duration) {
            scrub_ = new ui::components::slider::Slider;
            scrub_->setObjectName("source-scrub");
            scrub_->setFixedWidth(180);
            controls->addWidget(scrub_);
        }
        for (const MonitorButton& b : kSourceButtons) controls->addWidget(monitor_button(b, false, this));
    } else if (advanced) {
        for (const MonitorButton& b : kProgramButtons)
            controls->addWidget(monitor_button(b, std::string_view(b.id) == "safe-areas" && read.view->safe_areas, this));
    }
}

// Writes the time, the total, the frame rate and the scrub slider. It runs with each refresh, also
// during playback, and so changes texts only and builds nothing.
void EditorWindow::refresh_timecode() {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    timecode_box_->setVisible(sequence != nullptr);
    fps_->setText(QString::fromStdString(fmt::format("{:.3f} fps", core::fps_readout(*read.monitor))));
    if (!sequence) return;
    const auto rate = sequence->video.rate;
    // Both are needed: a source can be open while the timeline is in view, and its position must
    // not be shown then. Time and length are taken from the same side, so they always belong
    // together.
    const bool source = tab->source_mode && tab->source;
    const auto time = source ? tab->source->position : tab->playhead;
    const auto length = source ? source_duration(*tab) : sequence->duration();
    timecode_->setText(QString::fromStdString(core::timecode(time, rate)));
    // The source is also counted at the sequence's frame rate, so its times compare directly with
    // those of the timeline.
    of_total_->setText(QString::fromStdString(
        l10n::fill_placeholders(l10n::text(EditorText::OfTotal), {{"total", core::timecode(length, rate)}})));
    // While the slider is dragged or a number is typed into it, the hand leads: writing the
    // position back would pull the knob or overwrite the text.
    if (scrub_ && !scrub_->dragging() && !scrub_->editing()) {
        // The record below raises the end of the range to at least 0.001, so a length of zero
        // still gives a range that is not empty.
        const double max = tab->source ? source_duration(*tab).to_seconds() : sequence->duration().to_seconds();
        // Holds back the slider's Qt signals while its value is set from the playing position,
        // which is not a change made by the user.
        const QSignalBlocker blocker(scrub_);
        scrub_->set({.label = label(EditorText::Position),
                     .unit = " s",
                     .value = time.to_seconds(),
                     .min = 0,
                     .max = std::max(max, 0.001),
                     .step = 0.001,
                     .decimals = 2,
                     .on_change = [this](double v) { ops().scrub_source(v); }});
    }
}

// Puts a text field in the place of the time label. The label is hidden, not removed, as it gives
// the field its font and its width and comes back in close_time_entry.
void EditorWindow::open_time_entry() {
    const tab::DocumentTab* tab = entity_->editor().active_tab();
    // A field that is already open is kept with what was typed so far. Without an active sequence
    // there is no frame rate to read a time by.
    if (time_entry_ || !tab || !commands::find_active_sequence(tab->current_project())) return;
    time_entry_ = new QLineEdit(timecode_box_);
    time_entry_->setObjectName("time-entry");
    time_entry_->setFont(timecode_->font());
    time_entry_->setText(QString::fromStdString(ops().timecode_field_text().value_or("")));
    time_entry_->selectAll();
    // At least 96 px, so that a short time shown still leaves room for typing a full one.
    time_entry_->setFixedWidth(std::max(timecode_->width(), 96));
    time_entry_->installEventFilter(this);
    static_cast<QHBoxLayout*>(timecode_box_->layout())->insertWidget(0, time_entry_);
    timecode_->hide();
    time_entry_->show();
    time_entry_->setFocus();
    connect(time_entry_, &QLineEdit::returnPressed, this, [this] {
        if (!time_entry_) return;
        // The text is read before the field is closed, as closing sets time_entry_ to null.
        ops().go_to_typed_time(time_entry_->text().toStdString());
        close_time_entry();
    });
}

void EditorWindow::close_time_entry() {
    if (!time_entry_) return;
    // The member is emptied first. Hiding the field takes its focus and can lead back here through
    // the queued close, which then finds nothing to do. deleteLater is used because the call may
    // come from the field's own signal.
    QLineEdit* entry = std::exchange(time_entry_, nullptr);
    entry->removeEventFilter(this);
    entry->hide();
    entry->deleteLater();
    timecode_->show();
    // Puts the focus on the window for the moment; the FocusIn that follows makes the filter send
    // it on to the timeline.
    setFocus();
}

// Sees events of every object in the application, so each branch checks what was watched before
// acting. Nearly all branches only take note and pass the event on; true is returned just where
// the event is used up: the press on the time, keys of the time field and dropped files.
bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Remembers whether the last key was Tab. Any other key, or a mouse press, ends it.
            tabbing_ = key == Qt::Key_Tab || key == Qt::Key_Backtab;
            break;
        }
        case QEvent::MouseButtonPress: tabbing_ = false; break;
        case QEvent::FocusIn:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == window()) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                // The reason alone is not enough: Qt also gives a tab reason when it moves the
                // focus on by itself, for example from a widget being hidden. Only with a real Tab
                // press before it does the focus stay where it went.
                if (!((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && tabbing_))
                    return_focus_later();
            }
            break;
        case QEvent::WindowActivate:
            if (watched == window()) return_focus_later();
            break;
        default: break;
    }
    // Setting the parent below raises this event once more, but by then the panel has a parent, so
    // the branch is not entered again.
    if (event->type() == QEvent::ParentChange && watched == learn_view_ && !learn_view_->parentWidget()) {
        // A view that borrowed the panel gave it back: the side panel keeps it, hidden.
        learn_view_->setParent(side_panel_);
        refresh_side_panel();
        return false;
    }
    if (watched == transport_ && event->type() == QEvent::Resize) fit_transport();
    if (watched == tool_row_ && event->type() == QEvent::Resize) fit_tool_row();
    // The guide keeps inside the monitor: its steps scroll where the monitor is short.
    if (watched == canvas_ && event->type() == QEvent::Resize && guide_) guide_->fit(canvas_->height() - 24);
    if (event->type() == QEvent::Paint) {
        // Where the tour's callouts point: recorded where the views were last painted.
        if (watched == left_panel_) ui::components::tour::anchors::record_widget("media", left_panel_);
        else if (watched == canvas_) ui::components::tour::anchors::record_widget("viewer", canvas_);
        else if (watched == inspector_) ui::components::tour::anchors::record_widget("inspector", inspector_);
        else if (watched->objectName() == QLatin1String("export"))
            ui::components::tour::anchors::record_widget("export", static_cast<QWidget*>(watched));
    }
    if (watched == timecode_ && event->type() == QEvent::MouseButtonPress) {
        open_time_entry();
        return true;
    }
    if (watched == time_entry_ && time_entry_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close_time_entry();
            return true;
        }
        // Every key typed into the field is the field's, Ctrl and Alt strokes too: none reaches a
        // binding of the window while it has focus.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting this event tells Qt to deliver the stroke as an ordinary key press to the
            // field instead of trying it as a shortcut.
            event->accept();
            return true;
        }
        // Queued, because the field is still in the middle of handling the loss of focus and must
        // not be torn down inside it.
        if (event->type() == QEvent::FocusOut) QMetaObject::invokeMethod(this, [this] { close_time_entry(); }, Qt::QueuedConnection);
    }
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && take_file_drop(widget, event)) return true;
    // A press anywhere outside the clip menu closes it; a right press on the timeline is the
    // timeline's own, which opens the menu on a clip and leaves it alone elsewhere.
    if (clip_menu_ && event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool timeline_right = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && widget &&
                                    (widget == timeline_ || timeline_->isAncestorOf(widget));
        // A press inside the menu has to reach its entry first, and one in another window, such as
        // a popover, is not counted. Watched objects that are not widgets, such as the native
        // window that gets the press first, are passed over.
        if (widget && !timeline_right && widget->window() == window() && widget != clip_menu_ &&
            !clip_menu_->isAncestorOf(widget))
            ops().close_clip_menu();
    }
    return QWidget::eventFilter(watched, event);
}

// Answers true when the event was a file drag over this window and is used up. The caller then
// stops, so the widget under the pointer does not see it; a drop works the same over every part of
// the window.
bool EditorWindow::take_file_drop(QWidget* target, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    if (target != this && !isAncestorOf(target)) return false;
    // The enter and move events derive from QDropEvent, so the cast holds for all three types let
    // through above.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    // The panels' own drags are the timeline's.
    if (data == nullptr || !data->hasUrls() || data->hasFormat(panels::kMediaDragType)) return false;
    // Entering and moving must be accepted too: Qt sends no drop to a widget that turned the drag
    // down.
    drop->acceptProposedAction();
    if (type != QEvent::Drop) return true;
    std::vector<std::string> urls;
    for (const QUrl& url : data->urls()) urls.push_back(url.toString(QUrl::FullyEncoded).toStdString());
    const std::vector<std::filesystem::path> paths =
        local_paths_of_urls_ ? local_paths_of_urls_(urls) : std::vector<std::filesystem::path>{};
    // The drop's position is relative to the widget under the pointer, so it is changed to the top
    // level's coordinates, where one point means the same place whichever widget was hit.
    const QPoint at = target->mapTo(window(), drop->position().toPoint());
    ops().files_dropped(paths, static_cast<float>(at.x()), static_cast<float>(at.y()));
    return true;
}

// Lists each step with its done mark, so ticking one step off changes the key. No guide gives the
// empty key, which differs from that of any guide and so removes the card.
std::string EditorWindow::guide_key() const {
    const auto& guide = core::GuideProgress::instance().guide();
    if (!guide) return {};
    std::string key = fmt::format("{}|{}|{}", guide->key, guide->title, kit::current_theme().dark);
    for (const auto& step : guide->steps) key += fmt::format("|{}:{}:{}", step.name, step.label, guide->done.contains(step.name));
    return key;
}

void EditorWindow::refresh_guide() {
    std::string key = guide_key();
    if (key == guide_key_) return;
    guide_key_ = std::move(key);
    const auto& guide = core::GuideProgress::instance().guide();
    // Built anew for each change: a card being shown does not lay out rows added to it at once.
    if (guide_) {
        // Hidden at once because deleteLater waits for the event loop, and the old card would
        // otherwise show under the new one for a moment.
        guide_->hide();
        guide_->deleteLater();
        guide_ = nullptr;
    }
    if (!guide) return;
    guide_ = new ui::components::checklist::Checklist(canvas_);
    guide_->setObjectName("guide");
    // Over the monitor's native picture window only a native window shows.
    if (canvas_->gpu() && canvas_->gpu()->covers_host()) guide_->setAttribute(Qt::WA_NativeWindow);
    ui::components::checklist::ChecklistRecord record{.id = "guide", .title = guide->title};
    for (const auto& step : guide->steps) record.items.push_back({step.label, guide->done.contains(step.name)});
    record.on_close = [this] { ops().end_guide(); };
    guide_->set(std::move(record));
    guide_->move(12, 12);
    guide_->show();
    // The card hangs 12 px from the top and keeps 12 px free below: a canvas 300 px high leaves it
    // 276. It is fitted again when the canvas changes its height.
    guide_->fit(canvas_->height() - 24);
    guide_->raise();
}

// Follows view.clip_menu_at: a point opens the menu there, none closes it. The key holds the
// point, so a press on another clip moves the menu by building it again, while a refresh for
// another reason leaves it alone.
void EditorWindow::refresh_clip_menu() {
    const auto& at = entity_->ops().view.clip_menu_at;
    std::string key = at ? fmt::format("{}|{}|{}|{}", at->first, at->second, static_cast<int>(l10n::current_language()),
                                       kit::current_theme().dark)
                         : std::string();
    if (key == clip_menu_key_) return;
    clip_menu_key_ = std::move(key);
    if (clip_menu_) {
        clip_menu_->hide();
        clip_menu_->deleteLater();
        clip_menu_ = nullptr;
    }
    if (!at) return;
    clip_menu_ = new QWidget(this);
    clip_menu_->setObjectName("clip-menu");
    paint_background(clip_menu_, "popover.background");
    auto* box = new QVBoxLayout(clip_menu_);
    box->setContentsMargins(4, 4, 4, 4);
    auto* menu = new ui::components::menu::Menu(clip_menu_);
    menu->setObjectName("clip-menu-entries");
    // The entries get the menu's own widget to dispatch from, so their actions climb from there to
    // this window's listeners even when the focus is elsewhere.
    menu->set(window::clip_menu(clip_menu_));
    box->addWidget(menu);
    // The size must be settled before the corner is worked out from it below.
    clip_menu_->adjustSize();
    // Its corner stays at the press point; near the window's edges it opens up or to the left.
    QPoint corner(static_cast<int>(at->first), static_cast<int>(at->second));
    // In a window 800 px high, a menu of 300 px opened at 600 would end at 900, so it moves up to
    // 300 and ends at the press point.
    if (corner.y() + clip_menu_->height() > height()) corner.ry() -= clip_menu_->height();
    if (corner.x() + clip_menu_->width() > width()) corner.rx() -= clip_menu_->width();
    // Where there is no room on either side the corner could fall outside, for example to -100; it
    // is held at 0 so that the first entries stay in reach.
    clip_menu_->move(std::max(corner.x(), 0), std::max(corner.y(), 0));
    clip_menu_->show();
    clip_menu_->raise();
}

void EditorWindow::changeEvent(QEvent* event) {
    // A switch of theme: the parts that keep colours of their own are built again. A change of
    // language likewise: every text is looked up again at once.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::LanguageChange)
        rebuild_for_theme();
    QWidget::changeEvent(event);
}

void EditorWindow::rebuild_for_theme() {
    // No build gives an empty key, so clearing the four makes the refresh below rebuild each row.
    // The guide and the clip menu need no clearing, as the theme is part of their own keys.
    title_key_.clear();
    tabs_key_.clear();
    tools_key_.clear();
    monitor_key_.clear();
    refresh();
    // The views that follow the editor (the start screen) hear of it too.
    entity_->notify();
}

QWidget* EditorWindow::learn_view() const {
    if (!learn_view_ && make_learn_view_) {
        // The maker is emptied before it is called, so it runs once at the most, even when it
        // returns null. That the panel is made inside a const method lets a mere question for it
        // create it.
        const auto make = std::exchange(make_learn_view_, nullptr);
        learn_view_ = make();
        // Parented to the side panel right away, so the panel has an owner even if it is never
        // shown.
        if (learn_view_) learn_view_->setParent(side_panel_);
    }
    return learn_view_;
}

// The panel is a single widget and can stand in one place only: while help shows it at the side,
// the start page gets null. The borrower takes it by giving it a new parent, and the filter
// notices when it is let go.
QWidget* EditorWindow::lend_learn_view() {
    if (!learn_view() || entity_->ops().read().view->help_shown) return nullptr;
    return learn_view_;
}

void EditorWindow::refresh_side_panel() {
    // learn_view() stands second so that it is asked only when help is on; otherwise the first
    // refresh would already build the panel. With no panel to show, the side stays closed although
    // help is on.
    const bool shown = entity_->ops().read().view->help_shown && learn_view();
    if (shown && learn_view_->parentWidget() != side_panel_) {
        // Taken back from the start screen's Learn page, which shows an empty page meanwhile.
        learn_view_->setParent(side_panel_);
    }
    if (shown) {
        // The widget leaves this layout when another parent takes it, so it is added again after
        // each loan, and not twice when it is still there.
        if (side_panel_->layout()->indexOf(learn_view_) < 0) side_panel_->layout()->addWidget(learn_view_);
        learn_view_->show();
    }
    side_panel_->setVisible(shown);
    fit_panels();
}

// The help panel takes the inspector's room when the window is too narrow for both beside a
// monitor whose transport reads whole; the inspector comes back when help closes or room grows.
void EditorWindow::fit_panels() {
    constexpr int kMonitorRoom = 480;
    if (!inspector_ || !left_panel_ || !side_panel_) return;
    // The window as wide as it stands, or as its screen lets it be when its parts ask for more.
    int room = window()->width();
    if (const QScreen* screen = window()->screen()) room = std::min(room, screen->availableGeometry().width());
    // The side widths are fixed, so their maximum is their width, and it can be read even when a
    // panel is hidden. With the values set in the constructor the limit is 300 + 320 + 380 + 480 =
    // 1480 px: at 1400 the inspector goes, at 1480 it stays. Reading the present widths would make
    // the answer depend on what is hidden already.
    const bool crowded = side_panel_->isVisibleTo(this) && room < left_panel_->maximumWidth() + inspector_->maximumWidth() +
                                                                      side_panel_->maximumWidth() + kMonitorRoom;
    if (inspector_->isHidden() != crowded) inspector_->setVisible(!crowded);
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_panels();
}

// Brings the whole window in line with the editor's state. It may run at any time and as often as
// wanted: the keyed parts return quickly when nothing changed, and the rest only sets values.
// During playback the panels, the tabs and the tool rows are skipped.
void EditorWindow::refresh() {
    refresh_side_panel();
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    const bool playing = read.monitor->playing();
    const bool advanced = kit::AppFlags::instance().advanced();
    // Keyed, and looked at while playing too: a running export's progress sits in it, and moves on
    // while the monitor plays.
    if (std::string key = title_key(); key != title_key_) {
        title_key_ = std::move(key);
        build_title_bar();
    } else if (TitleHistory shown = title_history(); shown != title_history_) {
        title_history_ = std::move(shown);
        show_title_history(title_history_);
    }
    // While playing only the time, the picture, the levels and an export's progress move.
    if (!playing || !shown_playing_) {
        // With no tab left the start page comes to the front. This skips nothing at the start of
        // playback: shown_playing_ is still false in that first refresh, so the panels are brought
        // up to date once more before they rest.
        pages_->setCurrentWidget(tab ? editor_page_ : empty_page_);
        if (tab) {
            left_panel_->refresh();
            inspector_->refresh();
        }
        std::string tabs_key;
        // The unsaved mark is in the key, so the dot on a tab appears with the first edit and goes
        // with the save. The index of the active tab is added at the end, with SIZE_MAX standing
        // for none.
        for (const auto& t : read.editor->tabs()) tabs_key += fmt::format("{}:{}:{};", t.session_id, t.name, t.has_unsaved_changes());
        tabs_key += fmt::format("{}", read.editor->active_index().value_or(SIZE_MAX));
        if (tabs_key != tabs_key_) {
            tabs_key_ = std::move(tabs_key);
            ui::components::tabs::TabStripRecord record{.id = "doc-tabs"};
            for (const auto& t : read.editor->tabs())
                record.tabs.push_back({fmt::format("doc-{}", t.session_id), t.name, t.has_unsaved_changes()});
            record.selected = read.editor->active_index().value_or(0);
            record.on_select = [this](size_t i) { ops().click_tab(i); };
            record.on_close = [this](size_t i) { ops().close_tab_control(i); };
            tabs_->set(std::move(record));
        }
        if (std::string key = tools_key(); key != tools_key_) {
            tools_key_ = std::move(key);
            build_tool_row();
        }
        if (std::string key = monitor_row_key(); key != monitor_key_) {
            monitor_key_ = std::move(key);
            build_monitor_tools();
        }
    }
    // Both are keyed: they change only when what they show does.
    refresh_guide();
    refresh_clip_menu();
    // Updated only after the block above has used the old value. When playback stops, playing is
    // false and the block runs again, which catches up with whatever changed meanwhile.
    if (playing != shown_playing_) {
        shown_playing_ = playing;
        play_->set({.icon = playing ? kit::Icon::Pause : kit::Icon::Play, .id = "play",
                    .tip = tip(label(playing ? EditorText::Pause : EditorText::Play), label(EditorText::PlayHelp), "space"),
                    .on_click = [this] { ops().play_pause(); }});
    }
    loop_->set({.icon = kit::Icon::Repeat, .id = "loop",
                .tip = tip(label(EditorText::PlayInALoop), label(EditorText::LoopHelp), "secondary-l"),
                .on_click = [this] { ops().toggle_loop(); }, .selected = read.monitor->loop});
    refresh_timecode();
    // After the time labels are written, as a longer total asks for more room and may push another
    // part out of the row.
    fit_transport();
    meter_->set_levels(read.monitor->master_levels[0], read.monitor->master_levels[1]);
    canvas_->set_background(kit::current_theme().color("background"));
    canvas_->set_animating(read.monitor->playing());
    // The safe areas are drawn only in the advanced mode, where the button that switches them off
    // is; the setting itself is kept across a switch to the simple mode and back.
    canvas_->present(read.monitor->frame_slot, read.view->safe_areas && advanced);
    // The timeline reads the active tab's sequence, so it is left alone while there is none and
    // its page is hidden.
    if (tab) timeline_->refresh();
}

}  // namespace tavel_app::editor::window
