#include "tavel_app/editor/window/editor_window.h"

#include <QHBoxLayout>

#include <cmath>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/core/readouts.h"
#include "tavel_app/editor/panels/inspector.h"
#include "tavel_app/editor/panels/left_panel.h"
#include "tavel_app/editor/panels/look_panel.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "tavel_app/editor/window/monitor_canvas.h"
#include "tavel_app/editor/window/timeline_area.h"
#include "ui/chrome/doc_title.h"
#include "ui/chrome/title_bar.h"
#include "ui/components/button/button.h"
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

std::string label(EditorText id) { return std::string(l10n::text(id)); }


TipContent tip(std::string title, std::optional<std::string> help = std::nullopt,
               std::optional<std::string> keys = std::nullopt, std::optional<std::string> alias = std::nullopt) {
    return {std::move(title), std::move(help), std::move(keys), std::move(alias)};
}

ui::widgets::IconButton* icon_button(kit::Icon icon, std::string id, TipContent content, std::function<void()> click,
                                     bool disabled = false, bool selected = false) {
    auto* b = new ui::widgets::IconButton;
    b->setObjectName(QString::fromStdString(id));
    b->set({.icon = icon, .id = std::move(id), .tip = std::move(content), .on_click = std::move(click),
            .selected = selected, .disabled = disabled});
    return b;
}

QWidget* divider(int height, int margin) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(margin, 0, margin, 0);
    auto* line = new QWidget(holder);
    line->setFixedSize(1, height);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, kit::current_theme().color("border"));
    line->setPalette(p);
    row->addWidget(line);
    return holder;
}

void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A control may be clearing its own row from its handler: it goes once that returns.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}

void paint_background(QWidget* widget, const char* key) {
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, kit::current_theme().color(key));
    p.setColor(QPalette::WindowText, kit::current_theme().color("foreground"));
    widget->setPalette(p);
}

// The tools in palette order: Stretch before Razor, Razor before Slip.
constexpr ops::EditTool kPaletteOrder[] = {ops::EditTool::Select, ops::EditTool::Forward, ops::EditTool::Ripple,
                                           ops::EditTool::Roll,   ops::EditTool::Stretch, ops::EditTool::Razor,
                                           ops::EditTool::Slip,   ops::EditTool::Slide,   ops::EditTool::Hand,
                                           ops::EditTool::Text};

struct ToolInfo {
    std::string name;
    std::string help;
    std::string key;
    std::optional<kit::Icon> icon;
    // The name other editors give it.
    const char* alias = nullptr;
};

ToolInfo tool_info(ops::EditTool tool) {
    using T = ops::EditTool;
    switch (tool) {
        case T::Select: return {label(EditorText::ToolSelect), label(EditorText::ToolSelectHelp), "v", std::nullopt};
        case T::Forward: return {label(EditorText::ToolForward), label(EditorText::ToolForwardHelp), "a", kit::Icon::ArrowRight, "Track Select Forward"};
        case T::Ripple: return {label(EditorText::ToolRipple), label(EditorText::ToolRippleHelp), "b", std::nullopt, "Ripple Edit"};
        case T::Roll: return {label(EditorText::ToolRoll), label(EditorText::ToolRollHelp), "n", std::nullopt, "Rolling Edit"};
        case T::Stretch: return {label(EditorText::ToolStretch), label(EditorText::ToolStretchHelp), "r", std::nullopt, "Rate Stretch"};
        case T::Razor: return {label(EditorText::ToolRazor), label(EditorText::ToolRazorHelp), "c", kit::Icon::Scissors, "Razor, Blade"};
        case T::Slip: return {label(EditorText::ToolSlip), label(EditorText::ToolSlipHelp), "y", std::nullopt, "Slip"};
        case T::Slide: return {label(EditorText::ToolSlide), label(EditorText::ToolSlideHelp), "u", std::nullopt, "Slide"};
        case T::Hand: return {label(EditorText::ToolHand), label(EditorText::ToolHandHelp), "h", std::nullopt};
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
    if (left == left_ && right == right_) return;
    left_ = left;
    right_ = right;
    update();
}

QColor MeterView::colour_at(float level) {
    const auto& palette = ui::palette::theme_variant_style(kit::current_theme().dark);
    switch (core::meter_bar(level).colour) {
        case core::MeterColour::Loud: return kit::qcolor(palette[ui::palette::kRed]);
        case core::MeterColour::High: return kit::qcolor(palette[ui::palette::kAmber]);
        case core::MeterColour::Normal: break;
    }
    return kit::qcolor(palette[ui::palette::kGreen]);
}

void MeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int y = 1;
    for (float level : {left_, right_}) {
        painter.fillRect(QRect(0, y, 64, 4), kit::current_theme().color("muted.background"));
        const core::MeterBar bar = core::meter_bar(level);
        painter.fillRect(QRectF(0, y, 64.0 * bar.fill, 4), colour_at(level));
        y += 6;
    }
}

// --- the window

EditorWindow::EditorWindow(WindowServices services, QWidget* parent) : QWidget(parent) {
    setObjectName("tavel");
    setFocusPolicy(Qt::StrongFocus);
    kit::set_key_context(this, "TavelEditor");
    paint_background(this, "background");
    entity_ = std::make_unique<EditorEntity>(std::move(services), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_bar_ = new ui::chrome::TitleBar(this);
    column->addWidget(title_bar_);
    auto* stack_holder = new QWidget(this);
    pages_ = new QStackedLayout(stack_holder);
    column->addWidget(stack_holder, 1);

    empty_page_ = new QWidget;
    empty_page_->setObjectName("start-empty");
    auto* empty_column = new QVBoxLayout(empty_page_);
    auto* empty = new ui::components::empty::EmptyState(empty_page_);
    empty->set({"no-project", label(EditorText::NoProjectOpen), {},
                ui::components::empty::EmptyAction{label(EditorText::NewProjectEllipsis), [this] { ops().new_project(); }},
                kit::Icon::Film});
    auto* open = new ui::components::button::Button(empty_page_);
    open->setObjectName("open");
    open->set({.id = "open", .label = label(EditorText::OpenEllipsis), .on_click = [this] { ops().prompt_open(); },
               .icon = kit::Icon::Folder});
    empty_column->addStretch(1);
    empty_column->addWidget(empty, 0, Qt::AlignHCenter);
    empty_column->addWidget(open, 0, Qt::AlignHCenter);
    empty_column->addStretch(1);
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
    left_panel_ = new panels::LeftPanel(entity_->ops(), std::move(left_hooks), editor_page_);
    left_panel_->setFixedWidth(300);
    main_row->addWidget(left_panel_);
    auto* monitor_column = new QVBoxLayout;
    monitor_column->setContentsMargins(0, 0, 0, 0);
    monitor_column->setSpacing(0);
    main_row->addLayout(monitor_column, 1);
    canvas_ = new MonitorCanvas(editor_page_);
    canvas_->on_painted = [this](float width) { ops().set_view_size(width); };
    monitor_column->addWidget(canvas_, 1);
    transport_ = new QWidget(editor_page_);
    transport_->setObjectName("transport");
    monitor_column->addWidget(transport_);
    look_previews_ = std::make_unique<panels::LookPreviewCache>();
    panels::InspectorPages pages;
    // The Colour workspace shows the selected clip's look; stills come with the media cache.
    pages.colour = [this]() -> QWidget* {
        const auto clip = panels::selected_clip(entity_->editor());
        if (!clip || clip->on_audio_track)
            return panels::no_clip_placeholder(kit::Icon::Palette, panels::panel_text(l10n::PanelText::SelectVideoClip),
                                               panels::panel_text(l10n::PanelText::SelectVideoClipHelp));
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(12, 12, 12, 12);
        column->addWidget(new panels::LookPanel(ops(), panels::LookSources{{}, look_previews_.get()}, clip->clip,
                                                clip->offset));
        column->addStretch(1);
        return page;
    };
    pages.key = [this] {
        const auto clip = panels::selected_clip(entity_->editor());
        return clip ? fmt::format("{}:{}", clip->clip.id, panels::current_look(clip->clip, clip->offset)) : std::string();
    };
    inspector_ = new panels::Inspector(entity_->ops(), std::move(pages), editor_page_);
    inspector_->setFixedWidth(320);
    main_row->addWidget(inspector_);
    tool_row_ = new QWidget(editor_page_);
    tool_row_->setObjectName("tool-row");
    paint_background(tool_row_, "background");
    new QHBoxLayout(tool_row_);
    page->addWidget(tool_row_);
    timeline_ = new TimelineArea(entity_->ops(), editor_page_);
    page->addWidget(timeline_, 1);
    pages_->addWidget(editor_page_);
    build_monitor_row();

    tour_ = new ui::components::tour::Tour(this);
    ui::chrome::attach_overlays(this, tour_);
    listen_to_actions();
    connect(entity_.get(), &EditorEntity::changed, this, [this] { refresh(); });
    connect(&kit::AppFlags::instance(), &kit::AppFlags::advanced_changed, this, [this] { refresh(); });
    refresh();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::listen_to_actions() {
    auto on = [this](std::string_view name, std::function<void()> run) {
        kit::listen(this, name, [run = std::move(run)](const kit::Action&) { run(); });
    };
    on("tavel::PlayPause", [this] { ops().play_pause(); });
    on("tavel::ShuttleBack", [this] { ops().start_playback(-1.0); });
    on("tavel::ShuttleStop", [this] { ops().stop_playback(); });
    on("tavel::ShuttleForward", [this] { ops().start_playback(2.0); });
    on("tavel::StepBack", [this] { ops().step_frames(-1); });
    on("tavel::StepForward", [this] { ops().step_frames(1); });
    on("tavel::GoStart", [this] { ops().go_to_start(); });
    on("tavel::GoEnd", [this] { ops().go_to_end(); });
    on("tavel::ToggleLoop", [this] { ops().toggle_loop(); });
    on("tavel::ToggleSafeAreas", [this] { ops().toggle_safe_areas(); });
    on("tavel::NewProject", [this] { ops().new_project(); });
    on("tavel::Open", [this] { ops().prompt_open(); });
    on("tavel::Import", [this] { ops().prompt_import_media(); });
    on("tavel::OpenDemo", [this] { ops().open_demo(); });
    on("tavel::Save", [this] { ops().save(false); });
    on("tavel::SaveAs", [this] { ops().save(true); });
    on("tavel::Undo", [this] { ops().undo(); });
    on("tavel::Redo", [this] { ops().redo(); });
    on("tavel::ShowStart", [this] { ops().show_start_screen(); });
    on("tavel::SplitAtPlayhead", [this] { ops().split_at_playhead(); });
    on("tavel::Export", [this] { ops().export_active(); });
    on("tavel::ShowQueue", [this] { ops().show_queue(); });
    on("tavel::WorkspaceEdit", [this] { ops().set_workspace(ops::Workspace::Edit); });
    on("tavel::WorkspaceColour", [this] { ops().set_workspace(ops::Workspace::Colour); });
    on("tavel::WorkspaceAudio", [this] { ops().set_workspace(ops::Workspace::Sound); });
    on("tavel::WorkspaceCaptions", [this] { ops().set_workspace(ops::Workspace::Captions); });
    on("tavel::ZoomIn", [this] { ops().zoom_timeline(ops::TimelineZoom::In); });
    on("tavel::ZoomOut", [this] { ops().zoom_timeline(ops::TimelineZoom::Out); });
    on("tavel::ZoomFit", [this] { ops().zoom_timeline(ops::TimelineZoom::Fit); });
    on("tavel::NewBin", [this] { ops().add_bin(); });
    on("tavel::Relink", [this] { ops().find_missing_files(); });
    on("tavel::ShowEffects", [this] { ops().set_left_tab(2); });
    on("tavel::CloseMenu", [] {});
    on("tavel::Cancel", [] {});
    on("shell::CloseDocument", [this] { ops().close_active_tab(); });
    const std::pair<const char*, ops::EditTool> tools[] = {
        {"tavel::ToolSelect", ops::EditTool::Select}, {"tavel::ToolForward", ops::EditTool::Forward},
        {"tavel::ToolRipple", ops::EditTool::Ripple}, {"tavel::ToolRoll", ops::EditTool::Roll},
        {"tavel::ToolSlip", ops::EditTool::Slip},     {"tavel::ToolSlide", ops::EditTool::Slide},
        {"tavel::ToolRazor", ops::EditTool::Razor},   {"tavel::ToolStretch", ops::EditTool::Stretch},
        {"tavel::ToolHand", ops::EditTool::Hand},     {"tavel::ToolText", ops::EditTool::Text},
    };
    for (const auto& [name, tool] : tools) on(name, [this, tool] { ops().set_tool(tool); });
}

std::string EditorWindow::title_key() const {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    std::string key = fmt::format("{}|{}|{}|{}|{}", static_cast<int>(l10n::current_language()),
                                  kit::current_theme().dark, kit::AppFlags::instance().advanced(), read.view->help_shown,
                                  static_cast<int>(read.view->workspace));
    if (tab) {
        const auto& h = tab->history;
        key += fmt::format("|{}|{}|{}|{}|{}", tab->session_id, tab->name, core::save_state_text(*tab), h.current_index(),
                           h.steps().size());
        key += "|" + h.current_step().label;
        if (h.can_redo()) key += "|" + h.steps()[h.current_index() + 1].label;
    }
    for (const ops::ExportEntry& job : *read.exports)
        if (job.state == ops::ExportState::Running) {
            key += fmt::format("|export {}", std::lround(job.progress * 100.0f));
            break;
        }
    return key;
}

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
                                             [] { kit::dispatch({"tavel::ShowStart", ""}); }));
        auto* title = new ui::chrome::DocTitle;
        title->setObjectName("save-state");
        title->set({tab->name, core::save_state_text(*tab), ui::palette::label_color(0), kit::Icon::Film});
        record.leading.push_back(title);
        record.leading.push_back(divider(18, 6));
        const auto& h = tab->history;
        const std::string undo_title =
            h.current_index() > 0
                ? l10n::fill_placeholders(l10n::text(EditorText::UndoStep), {{"step", h.current_step().label}})
                : label(EditorText::Undo);
        const std::string redo_title =
            h.can_redo() ? l10n::fill_placeholders(l10n::text(EditorText::RedoStep),
                                                   {{"step", h.steps()[h.current_index() + 1].label}})
                         : label(EditorText::Redo);
        record.leading.push_back(icon_button(kit::Icon::Undo, "undo", tip(undo_title, std::nullopt, "secondary-z"),
                                             [] { kit::dispatch({"tavel::Undo", ""}); }, !h.can_undo()));
        record.leading.push_back(icon_button(kit::Icon::Redo, "redo",
                                             tip(redo_title, std::nullopt, "secondary-shift-z"),
                                             [] { kit::dispatch({"tavel::Redo", ""}); }, !h.can_redo()));

        auto* workspace = new seg::SegmentedControl;
        workspace->setObjectName("workspace-switch");
        const std::pair<EditorText, EditorText> items[] = {
            {EditorText::WorkspaceEdit, EditorText::WorkspaceEditHelp},
            {EditorText::WorkspaceColour, EditorText::WorkspaceColourHelp},
            {EditorText::WorkspaceSound, EditorText::WorkspaceSoundHelp},
            {EditorText::WorkspaceCaptions, EditorText::WorkspaceCaptionsHelp}};
        const char* keys[] = {"secondary-1", "secondary-2", "secondary-3", "secondary-4"};
        const char* aliases[] = {nullptr, "Lumetri Color", "Essential Sound, Audio Track Mixer", nullptr};
        seg::SegmentedRecord ws{.id = "workspace", .selected = static_cast<size_t>(read.view->workspace)};
        for (size_t i = 0; i < 4; ++i)
            ws.segments.push_back({label(items[i].first),
                                   tip(label(items[i].first), label(items[i].second), keys[i],
                                       aliases[i] ? std::optional<std::string>(aliases[i]) : std::nullopt),
                                   std::nullopt});
        ws.on_change = [this](size_t i) { ops().set_workspace(static_cast<ops::Workspace>(i <= 3 ? i : 0)); };
        workspace->set(std::move(ws));
        record.center = workspace;
    }
    for (const ops::ExportEntry& job : *read.exports) {
        if (job.state != ops::ExportState::Running) continue;
        const std::string text = l10n::fill_placeholders(
            l10n::text(EditorText::ExportingPercent),
            {{"n", fmt::format("{}", static_cast<int>(std::lround(job.progress * 100.0f)))}});
        auto* pill = new ui::components::button::Button;
        pill->setObjectName("export-progress");
        pill->set({.id = "export-progress", .label = text, .on_click = [] { kit::dispatch({"tavel::ShowQueue", ""}); },
                   .size = ui::components::button::ButtonSize::Small, .kind = ui::components::button::ButtonKind::Ghost});
        record.trailing.push_back({pill, ui::components::menu::MenuItem{.id = "export-progress-menu", .label = text,
                                                                        .on_select = [] { kit::dispatch({"tavel::ShowQueue", ""}); }}});
        break;
    }
    auto* mode = new seg::SegmentedControl;
    mode->setObjectName("mode-switch");
    const std::string simple = label(EditorText::ModeSimple);
    const std::string adv = label(EditorText::ModeAdvanced);
    const TipContent mode_tip = tip(simple + " / " + adv, label(EditorText::ModeHelp));
    seg::SegmentedRecord mr{.id = "mode-switch", .selected = advanced ? 1u : 0u, .compact = true};
    mr.segments = {{simple, mode_tip, std::nullopt}, {adv, mode_tip, std::nullopt}};
    mr.on_change = [this](size_t i) {
        entity_->set_advanced(i == 1);
    };
    mode->set(std::move(mr));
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
        exporter->set({.id = "export", .label = label(EditorText::Export), .shortcut = "secondary-shift-e",
                       .tooltip = tip(label(EditorText::Export), label(EditorText::ExportHelp), "secondary-shift-e"),
                       .on_click = [] { kit::dispatch({"tavel::Export", ""}); }, .icon = kit::Icon::Download,
                       .kind = ui::components::button::ButtonKind::Primary});
        ui::components::tour::anchors::record_widget("export", exporter);
        record.trailing.push_back({exporter, ui::components::menu::MenuItem{.id = "export-menu", .label = label(EditorText::Export),
                                                                                   .on_select = [] { kit::dispatch({"tavel::Export", ""}); }}});
    }
    title_bar_->set(std::move(record));
}

std::string EditorWindow::tools_key() const {
    const auto read = entity_->ops().read();
    return fmt::format("{}|{}|{}|{}", static_cast<int>(l10n::current_language()), kit::AppFlags::instance().advanced(),
                       static_cast<int>(read.view->tool), read.editor->active_tab() != nullptr);
}

void EditorWindow::build_tool_row() {
    QLayout* row = tool_row_->layout();
    clear_layout(row);
    row->setContentsMargins(8, 4, 8, 4);
    const auto read = entity_->ops().read();
    const bool advanced = kit::AppFlags::instance().advanced();
    std::vector<ops::EditTool> kept;
    for (ops::EditTool t : kPaletteOrder)
        if (advanced || t == ops::EditTool::Select || t == ops::EditTool::Razor) kept.push_back(t);
    seg::SegmentedRecord record{.id = "tools", .compact = true};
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
    record.on_change = [this, kept](size_t i) {
        if (i < kept.size()) ops().set_tool(kept[i]);
    };
    tools_ = new seg::SegmentedControl;
    tools_->setObjectName("tools");
    tools_->set(std::move(record));
    row->addWidget(tools_);
    row->addWidget(divider(20, 4));
    row->addWidget(icon_button(kit::Icon::Magnet, "snap", tip(label(EditorText::Snap), label(EditorText::SnapHelp), "s"),
                               [] { kit::dispatch({"tavel::ToggleSnap", ""}); }));
    if (!advanced) {
        auto* split = new ui::components::button::Button;
        split->setObjectName("split-here");
        split->set({.id = "split-here", .label = label(EditorText::SplitAtPlayhead),
                    .tooltip = tip(label(EditorText::SplitAtPlayhead), label(EditorText::SplitHelp), "secondary-k", "Add Edit"),
                    .on_click = [] { kit::dispatch({"tavel::SplitAtPlayhead", ""}); }, .icon = kit::Icon::Scissors,
                    .size = ui::components::button::ButtonSize::Small});
        row->addWidget(split);
    } else {
        row->addWidget(icon_button(kit::Icon::Link, "linked",
                                   tip(label(EditorText::PictureAndSoundTogether), std::nullopt, std::nullopt, "Linked Selection"),
                                   [] { kit::dispatch({"tavel::ToggleLinked", ""}); }));
        row->addWidget(icon_button(kit::Icon::Plus, "add-video-track", tip(label(EditorText::AddVideoTrack)),
                                   [] { kit::dispatch({"tavel::AddVideoTrack", ""}); }));
    }
    static_cast<QHBoxLayout*>(row)->addStretch(1);
}

void EditorWindow::build_monitor_row() {
    auto* row = new QHBoxLayout(transport_);
    row->setContentsMargins(8, 4, 8, 4);
    paint_background(transport_, "background");
    row->addWidget(icon_button(kit::Icon::ArrowLeft, "go-start", tip(label(EditorText::GoToStart), std::nullopt, "home"),
                               [this] { ops().go_to_start(); }));
    row->addWidget(icon_button(kit::Icon::ChevronLeft, "step-back", tip(label(EditorText::PreviousFrame), std::nullopt, "left"),
                               [this] { ops().step_frames(-1); }));
    play_ = icon_button(kit::Icon::Play, "play", tip(label(EditorText::Play), std::nullopt, "space"),
                        [this] { ops().play_pause(); });
    row->addWidget(play_);
    row->addWidget(icon_button(kit::Icon::ChevronRight, "step-forward", tip(label(EditorText::NextFrame), std::nullopt, "right"),
                               [this] { ops().step_frames(1); }));
    row->addWidget(icon_button(kit::Icon::ArrowRight, "go-end", tip(label(EditorText::GoToEnd), std::nullopt, "end"),
                               [this] { ops().go_to_end(); }));
    loop_ = icon_button(kit::Icon::Redo, "loop", tip(label(EditorText::PlayInALoop)), [this] { ops().toggle_loop(); });
    row->addWidget(loop_);
    timecode_ = new QLabel(transport_);
    timecode_->setObjectName("timecode");
    QFont mono("Cascadia Mono");
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    timecode_->setFont(mono);
    row->addWidget(timecode_);
    row->addStretch(1);
    monitor_tools_ = new QWidget(transport_);
    monitor_tools_->setObjectName("transport-tools");
    new QHBoxLayout(monitor_tools_);
    monitor_tools_->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(monitor_tools_);
    fps_ = new QLabel(transport_);
    fps_->setObjectName("fps");
    fps_->setFont(mono);
    row->addWidget(fps_);
    meter_ = new MeterView(transport_);
    row->addWidget(meter_);
}

std::string EditorWindow::monitor_row_key() const {
    const tab::DocumentTab* tab = entity_->editor().active_tab();
    return fmt::format("{}|{}|{}", static_cast<int>(l10n::current_language()), tab && tab->source.has_value(),
                       tab && tab->source_mode);
}

void EditorWindow::refresh() {
    const auto read = entity_->ops().read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    const bool playing = read.monitor->playing();
    // While playing only the time, the picture and the levels move.
    if (!playing || !shown_playing_) {
        if (std::string key = title_key(); key != title_key_) {
            title_key_ = std::move(key);
            build_title_bar();
        }
        pages_->setCurrentWidget(tab ? editor_page_ : empty_page_);
        if (tab) {
            left_panel_->refresh();
            inspector_->refresh();
        }
        std::string tabs_key;
        for (const auto& t : read.editor->tabs()) tabs_key += fmt::format("{}:{}:{};", t.session_id, t.name, t.has_unsaved_changes());
        tabs_key += fmt::format("{}", read.editor->active_index().value_or(SIZE_MAX));
        if (tabs_key != tabs_key_) {
            tabs_key_ = std::move(tabs_key);
            ui::components::tabs::TabStripRecord record{.id = "doc-tabs"};
            for (const auto& t : read.editor->tabs())
                record.tabs.push_back({fmt::format("doc-{}", t.session_id), t.name, t.has_unsaved_changes()});
            record.selected = read.editor->active_index().value_or(0);
            record.on_select = [this](size_t i) { ops().switch_tab(i); };
            record.on_close = [this](size_t i) { ops().close_tab_asking(i); };
            tabs_->set(std::move(record));
        }
        if (std::string key = tools_key(); key != tools_key_) {
            tools_key_ = std::move(key);
            build_tool_row();
        }
        if (std::string key = monitor_row_key(); key != monitor_key_) {
            monitor_key_ = std::move(key);
            QLayout* tools = monitor_tools_->layout();
            clear_layout(tools);
            if (tab && tab->source) {
                auto* which = new seg::SegmentedControl;
                which->setObjectName("monitor-which");
                seg::SegmentedRecord record{.id = "monitor-which", .selected = tab->source_mode ? 0u : 1u, .compact = true};
                record.segments = {{label(EditorText::MonitorSource), std::nullopt, std::nullopt},
                                   {label(EditorText::MonitorTimeline), std::nullopt, std::nullopt}};
                record.on_change = [this](size_t i) { ops().set_source_mode(i == 0); };
                which->set(std::move(record));
                tools->addWidget(which);
            }
        }
    }
    if (playing != shown_playing_) {
        shown_playing_ = playing;
        play_->set({.icon = playing ? kit::Icon::Pause : kit::Icon::Play, .id = "play",
                    .tip = tip(label(playing ? EditorText::Stop : EditorText::Play), std::nullopt, "space"),
                    .on_click = [this] { ops().play_pause(); }});
    }
    loop_->set({.icon = kit::Icon::Redo, .id = "loop", .tip = tip(label(EditorText::PlayInALoop)),
                .on_click = [this] { ops().toggle_loop(); }, .selected = read.monitor->loop});
    if (tab) {
        const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
        const auto rate = sequence ? sequence->video.rate : document::time::FrameRate{30, 1};
        const auto time = tab->source_mode && tab->source ? tab->source->position : tab->playhead;
        timecode_->setText(QString::fromStdString(core::timecode(time, rate)));
        fps_->setText(QString::fromStdString(fmt::format("{:.3f} fps", core::fps_readout(*read.monitor))));
    }
    meter_->set_levels(read.monitor->master_levels[0], read.monitor->master_levels[1]);
    canvas_->present(read.monitor->frame_slot, read.view->safe_areas);
    if (tab) timeline_->refresh();
}

}  // namespace tavel_app::editor::window
