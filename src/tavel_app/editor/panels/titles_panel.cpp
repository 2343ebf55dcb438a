/*
 * Shows the selected title clip's settings as rows of controls and sends each change to the editor
 * operations under the clip's id. A refresh compares a key of what decides which rows exist: if it
 * is unchanged, fill updates the standing widgets by name, otherwise the column is cleared and
 * fill builds it anew. The text box is the exception, kept across rebuilds for the same title. The
 * controls do not change the title themselves; they show what the document holds at the next
 * refresh.
 */
#include "tavel_app/editor/panels/titles_panel.h"

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/rows.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/button/button.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/action.h"
#include "ui/kit/controls.h"
#include "ui/kit/layouts.h"
#include "ui/kit/type_scale.h"
#include "ui/widgets/icon_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

using l10n::PanelText;
using ops::TitleNumber;
using ui::components::slider::Slider;

// The fixed part of a slider row. The stem and the clip's id together form the object name, reset
// is the slider's default value, and an empty unit means none.
struct NumberRow {
    const char* stem;
    PanelText label;
    TitleNumber field;
    double min;
    double max;
    double reset;
    const char* unit;
    unsigned decimals;
    std::optional<PanelText> help{};
};

// Returns the slider only when it was made here, and null when it was found in host and just
// updated, so the caller adds it to the column once. The handler copies clip and field because row
// is a temporary of the call.
QWidget* number_row(ops::EditorOps& ops, QWidget* host, uint64_t clip, const NumberRow& row, double value) {
    const std::string id = fmt::format("{}-{}", row.stem, clip);
    bool fresh = false;
    auto* slider = existing_or_new<Slider>(host, id, fresh);
    slider->set({.label = panel_text(row.label),
                 .unit = *row.unit ? std::optional<std::string>(row.unit) : std::nullopt,
                 .tip = row.help ? std::optional<std::string>(panel_text(*row.help)) : std::nullopt,
                 .value = value, .min = row.min, .max = row.max, .default_value = row.reset,
                 .step = step_for_decimals(row.decimals), .decimals = row.decimals,
                 .on_change = [&ops, clip, field = row.field](double v) { ops.set_title_number(clip, field, v); }});
    return fresh ? slider : nullptr;
}

}  // namespace

// Gives nothing for a clip whose source is not a title, which the panel treats like no selection.
std::optional<document::TitleSpec> clip_title(const document::Clip& clip) {
    const auto* title = clip.source.as_title();
    if (title == nullptr) return std::nullopt;
    return document::TitleSpec::from_json(title->fields);
}

TitlesPanel::TitlesPanel(ops::EditorOps& ops, TitlesPanelHooks hooks, QWidget* parent)
    : InspectorPage(parent), ops_(ops), hooks_(std::move(hooks)) {
    setObjectName("titles-panel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // Needs the layout set above, since the refresh clears and fills it.
    refresh_values();
}

// Holds just what adds, removes or relabels rows. An outline going from 0 to 2 changes the key and
// brings the colour row; from 2 to 5 it does not, and the slider being dragged stays. Any new
// condition for a row in fill must be added here too.
std::string TitlesPanel::key() const {
    const auto clip = selected_clip(*ops_.read().editor);
    const auto spec = clip ? clip_title(clip->clip) : std::nullopt;
    if (!spec) return "none";
    return fmt::format("{}|{}|{}|{}", clip->clip.id, spec->boxed, spec->outline > 0,
                       static_cast<int>(l10n::current_language()));
}

void TitlesPanel::refresh_values() {
    std::string now = key();
    if (now == key_) {
        fill(this);
        return;
    }
    key_ = std::move(now);
    // The text box outlives a rebuild for the same title: what is typed and the cursor stay.
    if (text_box_) {
        // Taken out before the layout is cleared, so the clearing cannot reach it. The fill that
        // follows puts it back, or deletes it when another title or none is selected.
        layout()->removeWidget(text_box_);
        text_box_->setParent(nullptr);
    }
    ui::kit::clear_layout(layout());
    // A null host makes fill create all rows instead of looking for old ones.
    fill(nullptr);
}

void TitlesPanel::style_text_box() {
    // A palette change can arrive while no title is selected and there is no box.
    if (text_box_ == nullptr) return;
    const QString style = QString("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                  "border-radius: 6px; padding: 4px; }")
                              .arg(role(Colour::card).name(), role(Colour::text).name(), role(Colour::strong_border).name());
    // Set only when it differs, as this runs on each fill and a new style sheet makes Qt restyle
    // the widget.
    if (text_box_->styleSheet() != style) text_box_->setStyleSheet(style);
}

void TitlesPanel::changeEvent(QEvent* event) {
    // A switch of theme changes the application's palette: the box takes the new colours.
    if (event->type() == QEvent::PaletteChange) style_text_box();
    InspectorPage::changeEvent(event);
}

// written_ is the text last typed or last shown. While the stored text equals it the box is left
// alone, which keeps the cursor and the undo steps; a different text came from elsewhere, such as
// an undo in the editor, and replaces the box's.
void TitlesPanel::show_text(const std::string& stored) {
    if (stored == written_) return;
    written_ = stored;
    const int position = text_box_->textCursor().position();
    // setPlainText emits textChanged; without the flag, showing a stored text would be sent back
    // to the editor as an edit.
    filling_ = true;
    text_box_->setPlainText(QString::fromStdString(stored));
    filling_ = false;
    QTextCursor cursor = text_box_->textCursor();
    // characterCount includes the closing paragraph mark, hence the minus one. For "abc" it is 4,
    // so a cursor that stood at 10 goes to 3.
    cursor.setPosition(std::min<int>(position, static_cast<int>(text_box_->document()->characterCount()) - 1));
    text_box_->setTextCursor(cursor);
}

// With a null host it builds all rows into the empty column; with a host it finds them there by
// name and gives them new values, adding nothing.
void TitlesPanel::fill(QWidget* host) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    const auto selected = selected_clip(*ops_.read().editor);
    const auto title = selected ? clip_title(selected->clip) : std::nullopt;
    if (!title) {
        delete text_box_;
        text_box_ = nullptr;
        // When updating, the empty state already stands, because the key was "none" before as
        // well.
        if (host) return;
        auto* empty = new ui::components::empty::EmptyState;
        empty->setObjectName("no-title");
        empty->set({"no-title", panel_text(PanelText::NoTitleSelected), panel_text(PanelText::NoTitleSelectedHelp),
                    ui::components::empty::EmptyAction{panel_text(PanelText::NewTitle),
                                                      [this] { ui::kit::dispatch({"tavel::NewTitle", {}}, this); }},
                    ui::kit::Icon::Type});
        column->addWidget(empty);
        column->addStretch(1);
        return;
    }
    const document::TitleSpec& spec = *title;
    const document::Clip& clip = selected->clip;
    const uint64_t id = clip.id;
    // The handlers below capture this reference and run long after fill has returned. That works
    // because it names the object behind ops_, not a local copy.
    ops::EditorOps& ops = ops_;
    // Drops the null of a row that was only updated, so the calls below serve building and
    // updating alike.
    auto add = [&](QWidget* widget) {
        if (widget && !host) column->addWidget(widget);
    };

    // The text box: one per title, kept while that title stays selected.
    if (text_box_ && text_clip_ != id) {
        // The box's handler holds the id of the title it was made for; reusing the box would write
        // the new text into the old title.
        delete text_box_;
        text_box_ = nullptr;
    }
    if (text_box_ == nullptr) {
        text_box_ = new QPlainTextEdit;
        text_box_->setObjectName("title-text");
        text_box_->setFixedHeight(72);
        text_box_->setFont(ui::kit::interface_font(13, 400));

        text_clip_ = id;
        written_.clear();
        connect(text_box_, &QPlainTextEdit::textChanged, this, [this, id] {
            if (filling_) return;
            // Remembered before the operation runs, so a refresh it causes finds the stored text
            // equal and leaves the cursor where it is.
            written_ = text_box_->toPlainText().toStdString();
            ops_.set_title_text(id, written_);
        });
        // A mark unlike a stored text, so that show_text below fills the new box even when the
        // title is empty.
        written_.assign(1, '\x01');
    }
    style_text_box();
    if (!host) column->addWidget(text_box_);
    show_text(spec.text);

    // Font, bold and italic on one line.
    bool fresh_line = false;
    // The font button stands for the whole line: if it is new, the two style buttons are new too
    // and the line is put together below.
    auto* font = existing_or_new<ui::components::button::Button>(host, "title-font-btn", fresh_line);
    font->set(ui::components::button::dropdown_button(
        {.id = "title-font-btn", .label = spec.font,
         .tooltip = ui::components::tooltip::TipContent{panel_text(PanelText::Font), panel_text(PanelText::FontHelp)},
         .on_click = [this, id, font] {
             // The button itself is passed along, so the menu can open at it. An empty hook leaves
             // the click without effect.
             if (hooks_.font_menu) hooks_.font_menu(id, font);
         }}));
    auto style_button = [&](const char* name, ui::kit::Icon icon, PanelText tip, ops::TitleFlag flag, bool on) {
        bool fresh = false;
        auto* button = existing_or_new<ui::widgets::IconButton>(host, name, fresh);
        button->set({.icon = icon, .id = name, .tooltip = panel_text(tip),
                     .on_click = [&ops, id, flag] { ops.set_title_flag(id, flag, true); }, .selected = on});
        return button;
    };
    auto* bold = style_button("title-bold", ui::kit::Icon::Bold, PanelText::Bold, ops::TitleFlag::Bold, spec.bold);
    auto* italic =
        style_button("title-italic", ui::kit::Icon::Italic, PanelText::Italic, ops::TitleFlag::Italic, spec.italic);
    if (fresh_line) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(font, 1);
        row->addWidget(bold);
        row->addWidget(italic);
        add(line);
    }

    add(number_row(ops, host, id, {"title-size", PanelText::TextSize, TitleNumber::Size, 12, 300, 96, " px", 0}, spec.size));

    bool fresh_align = false;
    auto* align = existing_or_new<ui::components::segmented::SegmentedControl>(host, "title-align", fresh_align);
    // The index of a segment is stored as the alignment's number, so the order of the three labels
    // below must match the values of that type.
    ui::components::segmented::SegmentedRecord align_record{
        .id = "title-align",
        .selected = static_cast<size_t>(spec.align),
        .on_change = [&ops, id](size_t choice) {
            ops.set_title_choice(id, ops::TitleChoice::Align, static_cast<uint8_t>(choice));
        },
        .full_width = true};
    align_record.segments = {{panel_text(PanelText::AlignLeft)}, {panel_text(PanelText::AlignCentre)},
                             {panel_text(PanelText::AlignRight)}};
    align->set(std::move(align_record));
    if (fresh_align) add(align);

    // Makes the handler for one colour row. The row is copied into it, so text, box and outline
    // share the code but write to their own colour.
    auto colour_pick = [&ops, id](ops::TitleColourRow row) {
        return [&ops, id, row](const TitleColour& colour) { ops.set_title_colour(id, row, colour); };
    };
    add(title_swatch_row(panel_text(PanelText::TextColour), "text", spec.color, colour_pick(ops::TitleColourRow::Text),
                         host));
    add(switch_row(host, "title-shadow", panel_text(PanelText::SoftShadow), spec.shadow,
                    [&ops, id](bool on) { ops.set_title_flag(id, ops::TitleFlag::Shadow, on); }));
    add(switch_row(host, "title-box", panel_text(PanelText::BoxBehindText), spec.boxed,
                    [&ops, id](bool on) { ops.set_title_flag(id, ops::TitleFlag::Boxed, on); }));
    // These two rows depend on a value that is part of the key, so an update finds them exactly
    // when they are needed.
    if (spec.boxed) {
        add(title_swatch_row(panel_text(PanelText::BoxColour), "box", spec.box_color,
                             colour_pick(ops::TitleColourRow::Box), host));
        add(number_row(ops, host, id,
                       {"title-box-opacity", PanelText::BoxOpacity, TitleNumber::BoxOpacity, 0, 100, 100, "%", 0},
                       spec.box_color[3] * 100.0));
    }
    // Positions are stored as fractions and shown as percentages: 0.25 shows as 25, and the
    // operation gets 25 back.
    add(number_row(ops, host, id, {"title-x", PanelText::LeftAndRight, TitleNumber::X, 0, 100, 50, "%", 0}, spec.x * 100));
    add(number_row(ops, host, id, {"title-y", PanelText::UpAndDown, TitleNumber::Y, 0, 100, 50, "%", 0}, spec.y * 100));
    add(title_motion_row(panel_text(PanelText::HowItComesIn), "title-in", static_cast<uint8_t>(spec.enter),
                         [&ops, id](size_t choice) {
                             ops.set_title_choice(id, ops::TitleChoice::Enter, static_cast<uint8_t>(choice));
                         },
                         host));
    add(title_motion_row(panel_text(PanelText::HowItGoesOut), "title-out", static_cast<uint8_t>(spec.exit),
                         [&ops, id](size_t choice) {
                             ops.set_title_choice(id, ops::TitleChoice::Exit, static_cast<uint8_t>(choice));
                         },
                         host));
    add(number_row(ops, host, id,
                   {"title-motion", PanelText::AnimationLength, TitleNumber::MotionSeconds, 0, 3, 0.5, " s", 1},
                   spec.motion_seconds));
    add(number_row(ops, host, id,
                   {"title-tracking", PanelText::LetterSpacing, TitleNumber::Tracking, -200, 800, 0, "", 0,
                    PanelText::LetterSpacingHelp},
                   spec.tracking));
    add(number_row(ops, host, id,
                   {"title-outline", PanelText::Outline, TitleNumber::Outline, 0, 20, 0, " px", 0, PanelText::OutlineHelp},
                   spec.outline));
    // The same test as in the key; the two must change together.
    if (spec.outline > 0)
        add(title_swatch_row(panel_text(PanelText::OutlineColour), "outline", spec.outline_color,
                             colour_pick(ops::TitleColourRow::Outline), host));

    const std::string duration_id = fmt::format("title-duration-{}", id);
    bool fresh_duration = false;
    auto* duration = existing_or_new<Slider>(host, duration_id, fresh_duration);
    // The time on screen comes from the clip, not from the title's own settings, so it has an
    // operation of its own.
    duration->set({.label = panel_text(PanelText::OnScreenFor), .unit = " s", .value = clip.duration.to_seconds(),
                   .min = 0.5, .max = 60, .default_value = 4, .step = step_for_decimals(1), .decimals = 1,
                   .on_change = [&ops, id](double v) { ops.set_title_length(id, v); }});
    if (fresh_duration) add(duration);
    // Goes in last and once per build, so that spare height collects below the rows.
    if (!host) column->addStretch(1);
}

}  // namespace tavel_app::editor::panels
