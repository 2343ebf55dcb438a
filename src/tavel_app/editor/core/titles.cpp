// The titles panel's edits of a title clip and the drag on the program monitor.
#include "tavel_app/editor/core/editor_core.h"

#include <algorithm>
#include <cmath>

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/title_edit.h"
#include "tavel_app/editor/commands/trim.h"

namespace tavel_app::editor::core {
namespace {

using document::ParamValue;
using l10n::EditorText;

// The monitor's picture sits this many pixels inside the view, half on each side.
constexpr float kMonitorMargin = 24.0f;

// Only 0 and 2 pick a side. 1 and every other value, such as 7, fall through to center.
document::TitleAlign align_of(uint8_t value) {
    return value == 0 ? document::TitleAlign::left : value == 2 ? document::TitleAlign::right : document::TitleAlign::center;
}

// The cast is made only for values up to typewriter, which is treated as the highest valid motion;
// anything above it becomes none. A motion numbered after typewriter would also read as none until
// this bound is moved.
document::TitleMotion motion_of(uint8_t value) {
    return value <= static_cast<uint8_t>(document::TitleMotion::typewriter) ? static_cast<document::TitleMotion>(value)
                                                                            : document::TitleMotion::none;
}

}  // namespace

// The shared path of the title setters: it finds the clip, reads its spec, lets write change it
// and commits the result. tell_gone decides only whether a missing clip, or one that is not a
// title, is reported with a toast. A refusal from set_title_spec is shown in either case.
void EditorCore::edit_title(uint64_t clip, std::string_view label,
                            const std::function<void(document::TitleSpec&)>& write, bool tell_gone) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Document& doc = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    const document::Clip* found = sequence ? commands::find_clip(*sequence, clip) : nullptr;
    const auto* title = found ? found->source.as_title() : nullptr;
    if (title == nullptr) {
        if (tell_gone) toast(std::string(commands::edit_error_text(commands::EditError::nothing_to_change)));
        return;
    }
    // The spec is read from the stored fields on each call, so write needs to touch only its own
    // setting and the others carry over.
    document::TitleSpec spec = document::TitleSpec::from_json(title->fields);
    write(spec);
    auto edited = commands::set_title_spec(doc, clip, spec);
    if (!edited) {
        toast(std::string(commands::edit_error_text(edited.error())));
        return;
    }
    commit_merging(label, std::move(*edited));
}

void EditorCore::set_title_font(uint64_t clip, std::string_view family) {
    edit_title(clip, l10n::text(EditorText::TitleLook),
               [&](document::TitleSpec& spec) { spec.font = std::string(family); }, true);
}

// Box opacity and the position arrive as percentages and are stored as fractions, so 25 for X
// becomes 0.25. The other numbers are stored in the unit they arrive in.
void EditorCore::set_title_number(uint64_t clip, ops::TitleNumber field, double value) {
    edit_title(clip, l10n::text(EditorText::TitleLook), [&](document::TitleSpec& spec) {
        switch (field) {
            case ops::TitleNumber::Size: spec.size = value; break;
            case ops::TitleNumber::BoxOpacity:
                // std::clamp would hand NaN straight through, so NaN is caught first and means
                // fully opaque. 40 gives 0.4 and 150 gives 1.0.
                spec.box_color[3] = static_cast<float>(std::isnan(value) ? 1.0 : std::clamp(value / 100.0, 0.0, 1.0));
                break;
            case ops::TitleNumber::X: spec.x = value / 100.0; break;
            case ops::TitleNumber::Y: spec.y = value / 100.0; break;
            case ops::TitleNumber::MotionSeconds: spec.motion_seconds = value; break;
            case ops::TitleNumber::Tracking: spec.tracking = value; break;
            case ops::TitleNumber::Outline: spec.outline = value; break;
        }
    });
}

void EditorCore::set_title_choice(uint64_t clip, ops::TitleChoice field, uint8_t value) {
    edit_title(clip, l10n::text(EditorText::TitleLook), [&](document::TitleSpec& spec) {
        switch (field) {
            case ops::TitleChoice::Align: spec.align = align_of(value); break;
            case ops::TitleChoice::Enter: spec.enter = motion_of(value); break;
            case ops::TitleChoice::Exit: spec.exit = motion_of(value); break;
        }
    });
}

void EditorCore::set_title_colour(uint64_t clip, ops::TitleColourRow row, const document::TitleSpec::Color& colour) {
    edit_title(clip, l10n::text(EditorText::TitleLook), [&](document::TitleSpec& spec) {
        switch (row) {
            case ops::TitleColourRow::Text: spec.color = colour; break;
            case ops::TitleColourRow::Outline: spec.outline_color = colour; break;
            // The box keeps its own fourth component, because BoxOpacity sets that one separately;
            // choosing a new box colour must not undo it.
            case ops::TitleColourRow::Box: spec.box_color = {colour[0], colour[1], colour[2], spec.box_color[3]}; break;
        }
    });
}

// Bold and italic flip the stored value and do not read on, so two equal calls cancel out. Shadow
// and boxed take on as given.
void EditorCore::set_title_flag(uint64_t clip, ops::TitleFlag flag, bool on) {
    edit_title(clip, l10n::text(EditorText::TitleLook), [&](document::TitleSpec& spec) {
        switch (flag) {
            case ops::TitleFlag::Bold: spec.bold = !spec.bold; break;
            case ops::TitleFlag::Italic: spec.italic = !spec.italic; break;
            case ops::TitleFlag::Shadow: spec.shadow = on; break;
            case ops::TitleFlag::Boxed: spec.boxed = on; break;
        }
    });
}

// The text has its own step label, apart from the look settings. It can be moved out of the
// capture because edit_title calls write at most once.
void EditorCore::set_title_text(uint64_t clip, std::string text) {
    edit_title(clip, l10n::text(EditorText::StepTitleText), [&](document::TitleSpec& spec) { spec.text = std::move(text); },
               true);
}

// The length is set by trimming the clip's end, with no check that the clip is a title. The trim's
// refusals are shown as a toast.
void EditorCore::set_title_length(uint64_t clip, double seconds) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Document& doc = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    const document::Clip* found = sequence ? commands::find_clip(*sequence, clip) : nullptr;
    // NaN and infinity are turned away here, before the conversion to a Rational.
    if (found == nullptr || !std::isfinite(seconds)) {
        toast(std::string(commands::edit_error_text(commands::EditError::nothing_to_change)));
        return;
    }
    // The trim wants a position on the timeline and not a length: a clip that starts at 4 s and
    // gets 2.5 s ends at 6.5 s.
    const Rational end = found->start + Rational::from_seconds(seconds, 1000);
    auto trimmed = commands::trim_clip_edge(doc, clip, true, end, commands::TrimMode::Trim);
    if (!trimmed) {
        toast(std::string(commands::edit_error_text(trimmed.error())));
        return;
    }
    commit_merging(l10n::text(EditorText::Trim), std::move(trimmed->document));
}

// Moves the dragged clip by the pointer's travel since the previous call. All changes go into a
// copy of the project that is committed at the end, so an early return leaves the project as it
// was.
void EditorCore::monitor_drag_move(float x, float y, float view_width, float view_height) {
    if (!editor_.drag) return;
    auto* drag = std::get_if<tab::DragState::MonitorDrag>(&editor_.drag->kind);
    tab::DocumentTab* tab = editor_.active_tab();
    // Written as !(width > 0) so that a NaN size is refused along with zero and negative ones.
    if (drag == nullptr || !(view_width > 0) || !(view_height > 0) || tab == nullptr) return;
    document::Document copy = tab->current_project();
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    if (sequence == nullptr) return;

    const double w = std::max<uint32_t>(sequence->video.width, 1);
    const double h = std::max<uint32_t>(sequence->video.height, 1);
    // The picture keeps its proportions, so the tighter side sets the scale. A 1920x1080 sequence
    // in a 984x564 view leaves 960x540 inside the margin, and fit is 0.5.
    const double fit = std::min(std::max(double(view_width) - kMonitorMargin, 1.0) / w,
                                std::max(double(view_height) - kMonitorMargin, 1.0) / h);
    const double shown_width = std::max(fit * w, 1.0);
    // Turns view pixels into sequence pixels. With 960 pixels shown for a width of 1920, a 10
    // pixel move is 20 in the sequence. One scale serves both axes.
    const double dx = (double(x) - drag->last_x) * w / shown_width;
    const double dy = (double(y) - drag->last_y) * w / shown_width;
    // Stored before the checks below, so travel made while the edit is refused is not added to a
    // later move.
    drag->last_x = x;
    drag->last_y = y;
    const uint64_t clip = drag->clip_id;

    const auto place = commands::find_clip_place(sequence->video_tracks, sequence->audio_tracks, clip);
    if (!place || place->track->locked) {
        toast(std::string(commands::edit_error_text(place ? commands::EditError::track_locked
                                                          : commands::EditError::nothing_to_change)));
        return;
    }
    // The pointer is used without a check because find_clip_place has just found this clip in the
    // same sequence.
    document::Clip& edited = *commands::clip_for_edit(*sequence, clip);
    if (auto* title = edited.source.as_title()) {
        document::TitleSpec spec = document::TitleSpec::from_json(title->fields);
        // A title's place is a fraction of the frame: 20 pixels of 1920 add about 0.0104. clamp()
        // then runs before the spec is written back.
        spec.x += dx / w;
        spec.y += dy / h;
        spec.clamp();
        spec.merge_into(title->fields);
    } else {
        document::Param& position = edited.transform.make_writable().position;
        // The position is read and written at the playhead's time within the clip. A playhead at 3
        // s before a clip that starts at 5 s would give -2 s, so it is raised to 0.
        const Rational at = std::max(tab->playhead - edited.start, Rational{});
        const ParamValue now = position.value_at(at);
        const auto* point = std::get_if<ParamValue::Point>(&now.value);
        if (point == nullptr) return;
        const ParamValue moved = ParamValue::point(point->x + dx, point->y + dy);
        commands::set_at(position, at, moved);
    }
    commit_merging(l10n::text(EditorText::Position), std::move(copy));
}

}  // namespace tavel_app::editor::core
