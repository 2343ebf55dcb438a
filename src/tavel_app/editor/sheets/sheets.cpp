/*
 * Builds the editor's dialogs for exporting, for sequence settings, for clip speed and for the
 * export queue, on a common base that sizes, paints and closes them. The first three keep the
 * chosen values in members: a control's callback writes a member and calls refresh, which sets the
 * controls again from the members. Confirming copies those values, closes the sheet and runs the
 * caller's callback in a later turn of the event loop. The queue sheet has nothing to confirm; its
 * refresh reads the jobs from its source and rebuilds the rows when what they show has changed.
 */
#include "tavel_app/editor/sheets/sheets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "tavel_app/export/presets/presets.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/controls.h"
#include "ui/kit/layouts.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"
#include "ui/widgets/icon_button.h"

namespace tavel_app::editor::sheets {
namespace {

using l10n::EditorText;
namespace presets = export_::presets;
namespace button = ui::components::button;
namespace segmented = ui::components::segmented;

std::string words(EditorText id) { return std::string(l10n::text(id)); }
// A sheet's title is the command's name without the ellipsis its menu entry carries: the sheet is
// what the ellipsis promised.
std::string title_words(EditorText id) {
    // Sizes are in bytes, and the ellipsis is one character of several bytes, so its own size is
    // what gets cut. A text without it comes back unchanged.
    std::string text = words(id);
    constexpr std::string_view kEllipsis = "…";
    if (text.ends_with(kEllipsis)) text.resize(text.size() - kEllipsis.size());
    return text;
}
const ui::palette::BrandPalette& colors() { return ui::palette::theme_variant_style(ui::kit::current_theme().dark); }
QColor color(ui::palette::Role role) { return ui::kit::qcolor(colors()[role]); }

// The colour goes into the label's palette once, here, unlike the painted parts, which look it up
// at each paint. Word wrap makes a label's height depend on its width, which the queue sheet has
// to allow for when it sizes itself.
QLabel* label(const std::string& words, ui::kit::TypeScale scale, bool muted) {
    auto* shown = new QLabel(ui::kit::qt(words));
    shown->setWordWrap(true);
    scale.apply(shown);
    QPalette pal = shown->palette();
    pal.setColor(QPalette::WindowText, color(muted ? ui::palette::Role::muted_text : ui::palette::Role::text));
    shown->setPalette(pal);
    return shown;
}

// A clickable row or card with a title over a muted line.
class Choice : public QWidget {
  public:
    Choice(std::string id, QWidget* parent) : QWidget(parent) {
        setObjectName(ui::kit::qt(id));
        setAttribute(Qt::WA_Hover);
        // The painted lines are placed for this height: the title from 7 to 27 and the detail from
        // 27 to 45.
        setFixedHeight(50);
    }
    // Plain fields that trigger no repaint; whoever changes them on a visible row calls update
    // afterwards, as the refresh methods do.
    std::string title, detail;
    bool selected = false;
    bool available = true;
    std::function<void()> on_click;
    QSize sizeHint() const override { return {200, 52}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An unavailable choice is drawn at half strength, does not react to the pointer and, in
        // mouseReleaseEvent, takes no click.
        if (!available) p.setOpacity(0.5);
        const bool hover = available && underMouse();
        if (selected || hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(selected ? ui::kit::qcolor(colors()[ui::palette::kPrimaryTint])
                                : color(ui::palette::Role::hover_overlay));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        p.setFont(ui::kit::TypeScale::body_medium().font());
        p.setPen(color(ui::palette::Role::text));
        p.drawText(QRect(12, 7, width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter, ui::kit::qt(title));
        p.setFont(ui::kit::TypeScale::small().font());
        p.setPen(color(ui::palette::Role::muted_text));
        p.drawText(QRect(12, 27, width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, ui::kit::qt(detail));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The click counts on release within the widget, so dragging off before letting go cancels
        // it.
        if (available && on_click && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            on_click();
    }
    bool event(QEvent* e) override {
        // The hover background is read from underMouse while painting, so both hover events need a
        // repaint.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }
};

// Matched by position with presets::export_choices(): entry i describes choice i. Adding, removing
// or moving a choice there needs the same change here, or rows get the wrong text or the index
// runs past the end.
constexpr EditorText kDescriptions[] = {
    EditorText::DescYouTube,  EditorText::DescYouTube4k, EditorText::DescInstagramFeed, EditorText::DescVertical,
    EditorText::DescTikTok,   EditorText::DescSame,      EditorText::DescSmall,         EditorText::DescWebSmall,
    EditorText::DescMaster4k, EditorText::DescProRes,    EditorText::DescTransparent,   EditorText::DescSoundOnly,
};

// The button is made without a parent and gets one when the footer's layout is added to the
// sheet's. It is returned so that the caller can still change its record, as the queue button
// does.
button::Button* footer_button(QHBoxLayout* row, std::string id, std::string words, button::ButtonKind kind,
                              std::function<void()> click) {
    auto* made = new button::Button;
    made->set({.id = std::move(id), .label = std::move(words), .on_click = std::move(click), .kind = kind});
    row->addWidget(made);
    return made;
}

}  // namespace

class ChoiceRow : public Choice {
    using Choice::Choice;
};
class PresetCard : public Choice {
    using Choice::Choice;
};

std::string sheet_duration_text(double seconds) {
    // Written as a negated comparison so that NaN becomes 0 too, along with negative lengths.
    if (!(seconds > 0)) seconds = 0;
    const double floored = std::floor(seconds);
    // The constant is the largest double below 2^64. Larger values do not fit the integer and
    // converting them would be undefined, so they are held at the maximum.
    const uint64_t s = floored >= 18446744073709549568.0 ? UINT64_MAX : static_cast<uint64_t>(floored);
    // Part seconds are dropped and hours appear from 3600 on: 59.9 gives "0:59" and 3725 gives
    // "1:02:05".
    if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
    return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

// Whole rates show as they are, others with up to three decimals: 30000/1001 becomes "29.970" and
// then "29.97".
std::string rate_label(document::time::FrameRate rate) {
    if (rate.denominator == 1) return std::to_string(rate.numerator);
    std::string shown = fmt::format("{:.3f}", static_cast<double>(rate.numerator) / rate.denominator);
    while (shown.ends_with('0')) shown.pop_back();
    // A fraction that comes out whole, such as 50/2, has shrunk from "25.000" to "25." by now. The
    // point also stopped the loop above from eating zeros of the whole part, as in "30.000".
    if (shown.ends_with('.')) shown.pop_back();
    return shown;
}

// The sheet deletes itself when closed, so it has to be created with new and no pointer to it may
// be used after that. The width is fixed; the height comes from the rows that the derived
// constructors put into body_.
Sheet::Sheet(QWidget* window, int width) : QDialog(window) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(width);
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(24, 20, 24, 20);
    body_->setSpacing(10);

}

// Tall enough for every row even where the screen is shorter than the sheet would like.
void Sheet::showEvent(QShowEvent* event) {
    // Measured at show time because the derived constructor has filled the layout by then. The
    // resize below can make the sheet taller but never shorter.
    setMinimumHeight(body_->minimumSize().height());
    resize(width(), std::max(height(), body_->sizeHint().height()));
    QDialog::showEvent(event);
}

void Sheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color(ui::palette::Role::surface));
}

void Sheet::confirm(std::function<void()> work) {
    // The work is tied to the parent window, because a timer tied to the sheet would be dropped
    // when the closed sheet is deleted. If the window goes away first, the work does not run.
    QObject* context = parentWidget() ? static_cast<QObject*>(parentWidget()) : static_cast<QObject*>(this);
    // Closing comes first and the work follows in a later turn, so anything it opens does not
    // appear under a modal sheet. The work must own copies of what it needs and must not reach
    // back into the sheet.
    close();
    QTimer::singleShot(0, context, std::move(work));
}

ExportSheet::ExportSheet(QWidget* window, const core::ExportSheetStart& start, bool advanced, ExportStart on_export)
    : Sheet(window, 640), choice_(start.choice) {
    setObjectName("export-sheet");
    setWindowTitle(ui::kit::qt(words(EditorText::ExportSheetTitle)));
    body_->addWidget(label(words(EditorText::ExportSheetTitle), ui::kit::TypeScale::title(), false));
    // A zero denominator counts as no length, which avoids the division and shows "0:00".
    const double seconds = start.duration.denominator == 0
                               ? 0.0
                               : static_cast<double>(start.duration.numerator) / static_cast<double>(start.duration.denominator);
    body_->addWidget(label(l10n::fill_placeholders(l10n::text(EditorText::VideoLength),
                                                   {{"duration", sheet_duration_text(seconds)}}),
                           ui::kit::TypeScale::body(), true));
    body_->addWidget(label(words(EditorText::MadeFor), ui::kit::TypeScale::body_strong(), false));
    const auto capabilities = presets::EncodeCapabilities::current();
    const auto& choices = presets::export_choices();
    for (size_t i = 0; i < choices.size(); ++i) {
        const presets::ExportChoice& choice = choices[i];
        // Choices are skipped inside the loop rather than filtered beforehand, so i stays the
        // position in the full table and still fits kDescriptions.
        if (!advanced && !choice.simple) continue;
        auto* row = new ChoiceRow("export-" + std::string(choice.id), this);
        row->title = presets::export_choice_label(choice.id);
        row->available = presets::is_available(choice, capabilities);
        // A choice this machine cannot encode stays in the list, with the reason in place of its
        // description, and gets no click handler.
        row->detail = words(row->available ? kDescriptions[i] : EditorText::NotAvailableHere);
        if (row->available) {
            row->setCursor(Qt::PointingHandCursor);
            row->on_click = [this, id = std::string(choice.id)] {
                choice_ = id;
                refresh();
            };
        }
        // refresh compares this id with choice_ to find the row to light.
        row->setProperty("choice", ui::kit::qt(choice.id));
        rows_.push_back(row);
        body_->addWidget(row);
    }
    // The range control and the checkbox are made just when the start values call for them;
    // refresh therefore checks both pointers before use.
    if (start.has_in_out) {
        body_->addWidget(label(words(EditorText::WhichPart), ui::kit::TypeScale::body_strong(), false));
        range_ = new segmented::SegmentedControl;
        body_->addWidget(range_);
    }
    if (start.has_captions) {
        captions_ = new ui::kit::Checkbox("export-captions");
        body_->addWidget(captions_);
    }
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    footer_button(footer, "sheet-cancel", std::string(l10n::text(l10n::ComponentsText::Cancel)), button::ButtonKind::Secondary, [this] { close(); });
    // Builds the click handler for either button; the two differ in the announce flag alone. The
    // choice, range and caption setting are read at the click, not while the sheet is being built,
    // and are copied into the work because the sheet is gone when it runs.
    auto exporting = [this, on_export](bool announce) {
        return [this, on_export, announce] {
            confirm([on_export, choice = choice_, range = in_to_out_, burn = burn_captions_, announce] {
                on_export(choice, range, burn, announce);
            });
        };
    };
    auto* queue = footer_button(footer, "sheet-queue", words(EditorText::AddToQueue), button::ButtonKind::Secondary,
                                exporting(true));
    // footer_button takes no tooltip, so the finished record is copied, extended and set again.
    // Starting from the copy keeps the label and the click handler.
    button::ButtonRecord queued = queue->record();
    queued.tooltip = ui::components::tooltip::TipContent{.title = words(EditorText::AddToQueue),
                                                         .description = words(EditorText::AddToQueueHelp),
                                                         .alias = words(EditorText::RenderQueueName)};
    queue->set(std::move(queued));
    footer_button(footer, "sheet-ok", words(EditorText::ExportEllipsis), button::ButtonKind::Primary, exporting(false));
    body_->addSpacing(6);
    body_->addLayout(footer);
    // Comes last because refresh fills the controls made above; until now they have neither labels
    // nor callbacks.
    refresh();
}

void ExportSheet::refresh() {
    for (ChoiceRow* row : rows_) {
        // If choice_ is the id of a row that is not listed, such as an advanced one in the simple
        // view, no row lights up, but it remains the choice that would be exported.
        row->selected = row->property("choice").toString().toStdString() == choice_;
        // Mirrors the selected state as a Qt property, so it can be read from the widget without
        // knowing its class.
        row->setProperty("lit", row->selected);
        row->update();
    }
    if (range_)
        range_->set({.segments = {{.label = words(EditorText::AllOfIt)}, {.label = words(EditorText::InToOutRange)}},
                     .id = "export-range",
                     .selected = in_to_out_ ? 1u : 0u,
                     .on_change =
                         [this](size_t index) {
                             // Segment 0 is the whole sequence and segment 1 the part between in
                             // and out, in the order the segments are listed above.
                             in_to_out_ = index == 1;
                             refresh();
                         }});
    if (captions_)
        captions_->set({.label = words(EditorText::BurnCaptions), .checked = burn_captions_, .on_change = [this](bool on) {
                            burn_captions_ = on;
                            refresh();
                        }});
}

// preset_ and rate_ are positions, in the size cards and in core::kSheetRates, and become a real
// video format when the sheet is confirmed. The mode picks the title and the word on the button,
// and is handed on to the callback.
SequenceSheet::SequenceSheet(QWidget* window, const core::SequenceSheetStart& start, SequenceConfirm on_confirm)
    : Sheet(window, 560), preset_(start.size), rate_(start.rate) {
    setObjectName("sequence-sheet");
    const bool settings = start.mode == core::SequenceSheetMode::SequenceSettings;
    const std::string title = title_words(settings ? EditorText::SequenceSettingsEllipsis
                                          : start.mode == core::SequenceSheetMode::NewProject
                                              ? EditorText::NewProjectEllipsis
                                              : EditorText::NewSequenceEllipsis);
    setWindowTitle(ui::kit::qt(title));
    body_->addWidget(label(title, ui::kit::TypeScale::title(), false));
    body_->addWidget(label(words(EditorText::SequenceSheetHelp), ui::kit::TypeScale::body(), true));
    body_->addWidget(label(words(EditorText::SheetName), ui::kit::TypeScale::body_strong(), false));
    name_ = new ui::kit::LineInput;
    name_->setObjectName("seq-name");
    name_->setText(ui::kit::qt(start.name));
    body_->addWidget(name_);
    body_->addWidget(label(words(EditorText::MadeFor), ui::kit::TypeScale::body_strong(), false));
    auto* grid = new QGridLayout;
    const auto& table = presets::sequence_presets();
    // Stops at the shorter of the two tables, so no card stands for a position that one of them
    // lacks.
    for (size_t i = 0; i < table.size() && i < core::kSheetSizes.size(); ++i) {
        auto* card = new PresetCard("seq-preset-" + std::to_string(i), this);
        card->title = presets::sequence_preset_label(table[i].id);
        card->detail = presets::format_sequence_size_rate(table[i]);
        card->setCursor(Qt::PointingHandCursor);
        card->on_click = [this, i] {
            preset_ = static_cast<uint8_t>(i);
            // Picking a size also sets the rate: cards 2 to 4 select rate position 4, the others
            // position 2. A rate chosen earlier is overwritten, so one that differs from the
            // card's has to be picked after it.
            rate_ = i >= 2 && i <= 4 ? 4 : 2;
            refresh();
        };
        cards_.push_back(card);
        // Two cards to a line: card 3 goes to row 1, column 1.
        grid->addWidget(card, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    body_->addLayout(grid);
    body_->addWidget(label(words(EditorText::FramesPerSecond), ui::kit::TypeScale::body_strong(), false));
    rates_ = new segmented::SegmentedControl;
    body_->addWidget(rates_);
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    footer_button(footer, "sheet-cancel", std::string(l10n::text(l10n::ComponentsText::Cancel)), button::ButtonKind::Secondary, [this] { close(); });
    footer_button(footer, "sheet-ok", words(settings ? EditorText::SheetApply : EditorText::SheetCreate),
                  button::ButtonKind::Primary, [this, on_confirm, mode = start.mode] {
                      // The format and the name are worked out before confirm closes the sheet,
                      // since the name field goes with it. Spaces around the name are cut off, and
                      // an empty name is passed on as it is.
                      const document::VideoFormat format = core::sheet_video_format(preset_, rate_);
                      std::string name = name_->text().trimmed().toStdString();
                      confirm([on_confirm, name = std::move(name), format, mode] { on_confirm(name, format, mode); });
                  });
    body_->addSpacing(6);
    body_->addLayout(footer);
    refresh();
}

void SequenceSheet::refresh() {
    for (size_t i = 0; i < cards_.size(); ++i) {
        cards_[i]->selected = i == preset_;
        cards_[i]->update();
    }
    segmented::SegmentedRecord record{.id = "seq-rate", .selected = rate_, .on_change = [this](size_t index) {
                                          rate_ = static_cast<uint8_t>(index);
                                          refresh();
                                      }};
    // One segment per entry and in the same order, so a segment's index can be stored as rate_
    // directly.
    for (const auto& rate : core::kSheetRates) record.segments.push_back({.label = rate_label(rate)});
    rates_->set(std::move(record));
}

constexpr double kSpeedPresets[] = {25, 50, 100, 200, 400};

// Finds the segment for a percentage, with a small tolerance for values that went through
// arithmetic. When nothing matches, as for 130, it returns 5, one past the last segment, so none
// of the presets is lit.
size_t speed_preset_index(double percent) {
    for (size_t i = 0; i < std::size(kSpeedPresets); ++i)
        if (std::abs(kSpeedPresets[i] - percent) < 0.01) return i;
    return std::size(kSpeedPresets);
}

// Works on a copy of the start values, so cancelling leaves the caller's untouched; on_apply gets
// the copy as it stands at the click.
SpeedSheet::SpeedSheet(QWidget* window, const core::SpeedSheetValues& start,
                       std::function<void(const core::SpeedSheetValues&)> on_apply)
    : Sheet(window, 460), values_(start) {
    setObjectName("speed-sheet");
    setWindowTitle(ui::kit::qt(title_words(EditorText::SpeedEllipsis)));
    body_->addWidget(label(title_words(EditorText::SpeedEllipsis), ui::kit::TypeScale::title(), false));
    body_->addWidget(label(words(EditorText::SpeedSheetHelp), ui::kit::TypeScale::body(), true));
    presets_ = new segmented::SegmentedControl;
    body_->addWidget(presets_);
    slider_ = new ui::components::slider::Slider;
    body_->addWidget(slider_);
    reverse_ = new ui::kit::Checkbox("speed-reverse");
    pitch_ = new ui::kit::Checkbox("speed-pitch");
    ripple_ = new ui::kit::Checkbox("speed-ripple");
    for (QWidget* box : {static_cast<QWidget*>(reverse_), static_cast<QWidget*>(pitch_), static_cast<QWidget*>(ripple_)})
        body_->addWidget(box);
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    footer_button(footer, "sheet-cancel", std::string(l10n::text(l10n::ComponentsText::Cancel)),
                  button::ButtonKind::Secondary, [this] { close(); });
    footer_button(footer, "sheet-ok", words(EditorText::SheetApply), button::ButtonKind::Primary, [this, on_apply] {
        confirm([on_apply, values = values_] { on_apply(values); });
    });
    body_->addSpacing(6);
    body_->addLayout(footer);
    refresh();
}

// The preset buttons and the slider show the same percentage, so a change through one has to bring
// the other along. Dragging the slider to 200 lights the 200% preset, and 201 leaves them all
// unlit.
void SpeedSheet::refresh() {
    segmented::SegmentedRecord record{.id = "speed-presets",
                                      .selected = speed_preset_index(values_.percent),
                                      .on_change = [this](size_t index) {
                                          values_.percent = kSpeedPresets[index];
                                          refresh();
                                      }};
    for (double preset : kSpeedPresets) record.segments.push_back({.label = fmt::format("{}%", preset)});
    presets_->set(std::move(record));
    slider_->setObjectName("speed-percent");
    slider_->set({.label = words(EditorText::EffectLabelSpeed),
                  .unit = "%",
                  .value = values_.percent,
                  .min = 5,
                  .max = 2000,
                  .default_value = 100,
                  .step = 1,
                  .on_change = [this](double value) {
                      // Rounds to whole percent counted from the minimum and then holds the result
                      // within the slider's range: 37.4 becomes 5 + 32 = 37, and 2000.6 becomes
                      // 2001 and then 2000.
                      values_.percent = std::clamp(5 + std::round(value - 5), 5.0, 2000.0);
                      refresh();
                  }});
    // The pointer to member lets one helper serve all three checkboxes. The callback outlives this
    // call, so it captures the field by value.
    auto flag = [this](ui::kit::Checkbox* box, EditorText text_id, bool checked, bool core::SpeedSheetValues::*field) {
        box->set({.label = words(text_id), .checked = checked, .on_change = [this, field](bool on) {
                      values_.*field = on;
                      refresh();
                  }});
    };
    flag(reverse_, EditorText::SpeedPlayBackwards, values_.reverse, &core::SpeedSheetValues::reverse);
    flag(pitch_, EditorText::KeepVoicesNatural, values_.keep_pitch, &core::SpeedSheetValues::keep_pitch);
    flag(ripple_, EditorText::MoveLaterClipsAlong, values_.ripple, &core::SpeedSheetValues::ripple);
}

}  // namespace tavel_app::editor::sheets

namespace tavel_app::editor::sheets {

std::string queue_status_text(const ops::ExportEntry& job) {
    switch (job.state) {
        case ops::ExportState::Waiting: return words(EditorText::QueueWaiting);
        case ops::ExportState::Running: {
            // NaN and infinite progress count as 0, because clamp would let NaN through and the
            // rounding below has no sensible result for it.
            const float progress = std::isfinite(job.progress) ? std::clamp(job.progress, 0.0f, 1.0f) : 0.0f;
            // lrint rounds to the nearest, halves to the even number, in the default rounding mode.
            return fmt::format("{}%", std::lrint(static_cast<double>(progress) * 100.0));
        }
        case ops::ExportState::Finished: return words(EditorText::QueueDone);
        // The job's own message takes the place of a fixed word; its length is not known, so the
        // row makes room for it.
        case ops::ExportState::Failed: return job.detail;
        case ops::ExportState::Cancelled: return words(EditorText::QueueCancelled);
    }
    // Reached just when the state holds a value that none of the cases names.
    return {};
}

// The rows get a layout of their own between the title and the footer, so refresh can clear and
// refill it without touching the rest.
QueueSheet::QueueSheet(QWidget* window, QueueSource source) : Sheet(window, 520), source_(std::move(source)) {
    setObjectName("queue-sheet");
    const std::string title = words(EditorText::ExportQueue);
    setWindowTitle(ui::kit::qt(title));
    body_->addWidget(label(title, ui::kit::TypeScale::title(), false));
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    body_->addLayout(rows_);
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    footer_button(footer, "sheet-close", std::string(l10n::text(l10n::ComponentsText::Close)),
                  button::ButtonKind::Secondary, [this] { close(); });
    body_->addSpacing(6);
    body_->addLayout(footer);
    refresh();
}

void QueueSheet::refresh() {
    // Stands in for the list when there is no source. It is static because jobs refers to it.
    static const std::vector<ops::ExportEntry> kNone;
    const std::vector<ops::ExportEntry>& jobs = source_.jobs ? source_.jobs() : kNone;
    // Progress is compared by the text it gives, not by its value: 0.501 and 0.502 both read
    // "50%", so the rows stay as they are. Rebuilding on each small step would keep replacing the
    // cancel button under the pointer.
    const auto same = [](const ops::ExportEntry& a, const ops::ExportEntry& b) {
        return a.number == b.number && a.name == b.name && a.state == b.state && a.detail == b.detail &&
               queue_status_text(a) == queue_status_text(b);
    };
    // built_ lets the first call through: an empty queue equals the empty shown_, and the message
    // for an empty queue would never be made. The comparison gets both ends of both lists, so a
    // different number of jobs counts as a change.
    if (built_ && std::equal(jobs.begin(), jobs.end(), shown_.begin(), shown_.end(), same)) return;
    built_ = true;
    // A copy, so that the next call compares with what the rows show and not with a list that has
    // changed since.
    shown_ = jobs;
    ui::kit::clear_layout(rows_);
    if (jobs.empty()) {
        auto* empty = label(words(EditorText::QueueEmpty), ui::kit::TypeScale::body(), true);
        empty->setObjectName("queue-empty");
        rows_->addWidget(empty);
        empty->show();
    }
    for (const ops::ExportEntry& job : jobs) {
        auto* row = new QWidget;
        row->setObjectName(ui::kit::qt(fmt::format("queue-row-{}", job.number)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(label(job.name, ui::kit::TypeScale::body_medium(), false), 1);
        auto* status = label(queue_status_text(job), ui::kit::TypeScale::small(), true);
        status->setObjectName(ui::kit::qt(fmt::format("queue-status-{}", job.number)));
        status->setWordWrap(false);
        if (job.state == ops::ExportState::Failed) {
            // A failure reads in the danger colour, so it stands apart from the plain states.
            QPalette pal = status->palette();
            pal.setColor(QPalette::WindowText, color(ui::palette::Role::danger));
            status->setPalette(pal);
            // A failure message can be long, so it may wrap, and the stretch of 1 further down
            // gives it an equal share of the line with the name. The other states are short and
            // stay on one line.
            status->setWordWrap(true);
            status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        line->addWidget(status, job.state == ops::ExportState::Failed ? 1 : 0);
        if (job.state == ops::ExportState::Waiting || job.state == ops::ExportState::Running) {
            auto* cancel = new ui::widgets::IconButton;
            const std::string id = fmt::format("queue-cancel-{}", job.number);
            cancel->setObjectName(ui::kit::qt(id));
            cancel->set({.icon = ui::kit::Icon::X,
                         .id = id,
                         .tooltip = words(EditorText::CancelThisExport),
                         .on_click = [this, number = job.number] {
                             if (source_.cancel) source_.cancel(number);
                         }});
            line->addWidget(cancel);
        }
        rows_->addWidget(row);
        // Shown now rather than in a later turn, so the size below counts it.
        row->show();
    }
    // Rows arrive while the sheet is open: grow it to hold them (the list only ever grows).
    body_->activate();
    // With wrapping labels the height depends on the width, so it is asked for at the sheet's real
    // width; the plain size hint could be too low.
    const int wanted = body_->hasHeightForWidth() ? body_->totalHeightForWidth(width()) : body_->sizeHint().height();
    // The minimum follows the rows in both directions, while the sheet's height goes up and never
    // down by itself.
    setMinimumHeight(wanted);
    if (height() < wanted) resize(width(), wanted);
}

}  // namespace tavel_app::editor::sheets
