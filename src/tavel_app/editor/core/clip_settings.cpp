// The clip inspector's edits: size, position, turn, opacity, sound, fades, crop, mirror, blend,
// speed and their keyframes, each on one clip of the active sequence.
#include "tavel_app/editor/core/editor_core.h"

#include <algorithm>
#include <cmath>

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/speed_change.h"

namespace tavel_app::editor::core {
namespace {

using document::Param;
using document::ParamValue;
using l10n::EditorText;

// Evaluates the parameter at the time, keyframes included. A value of another kind gives a default
// Point instead of an exception, which std::get would throw.
ParamValue::Point point_at(const Param& param, Rational time) {
    const ParamValue value = param.value_at(time);
    if (const auto* point = std::get_if<ParamValue::Point>(&value.value)) return *point;
    return {};
}

}  // namespace

// The common path of the simple clip edits: it copies the project, checks the clip, lets the
// callback alter the copy and commits it. With merged set, the edit goes through commit_merging
// and a refusal is shown as a toast; otherwise commit_command and report_refusal are used. False
// means no tab, a refusal, or whatever the commit answered.
bool EditorCore::edit_clip(uint64_t clip, std::string_view label, bool merged,
                           const std::function<void(document::Clip&)>& change) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    document::Document copy = tab->current_project();
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    // Without an active sequence there is no place either, so a missing sequence and an unknown
    // clip end in the same refusal. Past that check the sequence pointer is known to be set.
    const auto place =
        sequence ? commands::find_clip_place(sequence->video_tracks, sequence->audio_tracks, clip) : std::nullopt;
    std::optional<commands::EditError> refused;
    if (!place)
        refused = commands::EditError::nothing_to_change;
    else if (place->track->locked)
        refused = commands::EditError::track_locked;
    if (refused) {
        const std::string_view message = commands::edit_error_text(*refused);
        if (merged)
            toast(std::string(message));
        else
            report_refusal(message);
        return false;
    }
    // The callback runs after the checks, so it is not called for a missing clip or one on a
    // locked track. It gets the clip of the copy; the tab's project changes with the commit below.
    change(*commands::clip_for_edit(*sequence, clip));
    if (merged) return commit_merging(label, std::move(copy));
    return commit_command(label, std::move(copy), tab->selection);
}

void EditorCore::set_clip_position(uint64_t clip, uint8_t axis, double value, Rational time) {
    edit_clip(clip, l10n::text(EditorText::Position), true, [&](document::Clip& c) {
        // Position is one parameter holding both coordinates, so the current point is read first
        // and one axis replaced. From (30, 40), axis 0 with value 10 stores (10, 40). An axis
        // other than 0 means y.
        ParamValue::Point point = point_at(c.transform->position, time);
        (axis == 0 ? point.x : point.y) = value;
        commands::set_at(c.transform.make_writable().position, time, ParamValue{point});
    });
}

void EditorCore::toggle_position_keyframe(uint64_t clip, Rational time) {
    edit_clip(clip, l10n::text(EditorText::StepKeyframe), false,
              [&](document::Clip& c) { commands::toggle_animation(c.transform.make_writable().position, time); });
}

void EditorCore::set_clip_setting_at(uint64_t clip, ops::ClipSetting setting, double value, Rational time) {
    edit_clip(clip, l10n::text(EditorText::StepClipSetting), true,
              [&](document::Clip& c) { commands::set_at(ops::clip_setting(c, setting), time, ParamValue::number(value)); });
}

void EditorCore::toggle_setting_keyframe(uint64_t clip, ops::ClipSetting setting, Rational time) {
    // Only a playhead inside the clip may key it; the check reads the project before any copy.
    const tab::DocumentTab* tab = editor_.active_tab();
    // A clip can be found only when there is a tab, so the null test on the clip also guards the
    // reads of the playhead. The range is half-open: a clip over [2, 6) accepts a playhead at 2
    // and refuses one at 6.
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    const document::Clip* found = sequence ? commands::find_clip(*sequence, clip) : nullptr;
    if (found == nullptr || tab->playhead < found->start || tab->playhead >= found->start + found->duration) {
        toast(std::string(l10n::text(EditorText::PlayheadNotInsideClip)));
        return;
    }
    edit_clip(clip, l10n::text(EditorText::StepKeyframe), false,
              [&](document::Clip& c) { commands::toggle_animation(ops::clip_setting(c, setting), time); });
}

void EditorCore::set_clip_crop_edge(uint64_t clip, uint8_t edge, double value) {
    // The edge is used directly as an index into crop, so a number above 3 must end here; it is
    // ignored without a message.
    if (edge > 3) return;
    edit_clip(clip, l10n::text(EditorText::StepCutOffEdges), true,
              [&](document::Clip& c) { c.transform.make_writable().crop[edge] = value; });
}

// The finite test has to come before std::max, which would hand a NaN first argument straight
// back. So 0.25 s becomes 250 thousandths, while -2, NaN and infinity become 0.
void EditorCore::set_clip_fade(uint64_t clip, bool fade_out, double seconds) {
    // Whole milliseconds; a negative or unreadable length is no fade.
    const Rational length = Rational::from_seconds(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0, 1000);
    edit_clip(clip, l10n::text(EditorText::StepFade), true,
              [&](document::Clip& c) {
                  document::ClipAudio& audio = c.audio.make_writable();
                  (fade_out ? audio.fade_out : audio.fade_in) = length;
              });
}

// Both parameters are replaced by constants, so keyframes on size and position are dropped and the
// position returns to (0, 0).
void EditorCore::set_clip_size(uint64_t clip, double scale) {
    edit_clip(clip, l10n::text(EditorText::StepSize), false, [&](document::Clip& c) {
        c.transform.make_writable().scale = Param::constant(ParamValue::number(scale));
        c.transform.make_writable().position = Param::constant(ParamValue::point(0, 0));
    });
}

void EditorCore::add_slow_zoom(uint64_t clip) {
    edit_clip(clip, l10n::text(EditorText::StepSlowZoom), false, [&](document::Clip& c) {
        Param zoom = Param::constant(ParamValue::number(100));
        // Key times count from the clip's start, so the zoom runs from 100 at its first moment to
        // 115 at its full length. The keys are fixed when set: a later change of the clip's length
        // is not followed by this code. An earlier size animation is replaced.
        zoom.set_key(commands::linear_keyframe(Rational{}, ParamValue::number(100)));
        zoom.set_key(commands::linear_keyframe(c.duration, ParamValue::number(115)));
        c.transform.make_writable().scale = std::move(zoom);
    });
}

void EditorCore::toggle_clip_flip(uint64_t clip, bool vertical) {
    edit_clip(clip, l10n::text(EditorText::StepMirror), false, [&](document::Clip& c) {
        document::Transform& transform = c.transform.make_writable();
        // A reference, so that the flip below writes to the clip's own transform and not to a
        // local copy.
        bool& flag = vertical ? transform.flip_v : transform.flip_h;
        flag = !flag;
    });
}

void EditorCore::set_clip_mute(uint64_t clip, bool mute) {
    edit_clip(clip, l10n::text(EditorText::StepClipSetting), false, [&](document::Clip& c) { c.audio.make_writable().mute = mute; });
}

void EditorCore::set_clip_reverse(uint64_t clip, bool reverse) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    const document::Clip* found = sequence ? commands::find_clip(*sequence, clip) : nullptr;
    if (found == nullptr) {
        report_refusal(commands::edit_error_text(commands::EditError::nothing_to_change));
        return;
    }
    // Speed and pitch setting are passed on from the clip, so a clip at 2.0 stays at 2.0 and just
    // the direction changes. The last argument is false: later clips are not rippled. The found
    // pointer reaches into the current project, so it is read before the commit.
    auto changed = commands::change_speed(tab->current_project(), clip, found->speed.ratio, reverse,
                                          found->speed.keep_pitch, false);
    if (!changed) {
        report_refusal(commands::edit_error_text(changed.error()));
        return;
    }
    commit_command(l10n::text(EditorText::EffectLabelSpeed), std::move(*changed), tab->selection);
}

void EditorCore::set_speed_preset(uint64_t clip, size_t option) {
    static constexpr double kRatios[] = {0.5, 1.0, 2.0};
    // Options 0, 1 and 2 pick a ratio from the table; a larger number opens the speed sheet and
    // changes nothing here.
    if (option >= std::size(kRatios)) {
        open_speed_sheet();
        return;
    }
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // The settings callback may be unset; rippling is then on.
    const bool ripple = services_.settings ? services_.settings().ripple_speed : true;
    // A preset also passes reverse as false and keep_pitch as true, so choosing 1.0 for a reversed
    // clip asks for forward playback as well.
    auto changed = commands::change_speed(tab->current_project(), clip, kRatios[option], false, true, ripple);
    if (!changed) {
        report_refusal(commands::edit_error_text(changed.error()));
        return;
    }
    // Only the sheet counts as the guide's speed step.
    commit_command(l10n::text(EditorText::EffectLabelSpeed), std::move(*changed), tab->selection);
}

}  // namespace tavel_app::editor::core
