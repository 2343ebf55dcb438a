/*
 * Turns edits of a clip's effects, or of a transition, into steps of the active project. The
 * setters pass a small callback to change_clip() or change_transition(), which copies the project,
 * finds the target by id, refuses a locked track, runs the callback on the copy and commits it.
 * Until that commit the open project is untouched, so a change may give up at any point. The
 * merging flag decides both which commit is used and how a refusal is shown.
 */
#include "tavel_app/editor/core/effects.h"

#include <algorithm>
#include <cmath>

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/transitions.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"

// The effects inspector's steps: effect cards, their settings and keyframes, and transitions.
namespace tavel_app::editor::core {

using commands::EditError;
using document::Clip;
using document::Effect;
using document::Param;
using document::ParamValue;
using l10n::EditorText;

bool is_colour_kind(std::string_view kind) { return kind.starts_with("color."); }

// Of the colour kinds only color.basic can have a card, and it must still be in the effect
// catalogue like any other kind. An unknown kind therefore has none. move_effect_up() relies on
// this to decide which effects to step over.
bool has_effect_card(std::string_view kind) {
    if (is_colour_kind(kind) && kind != "color.basic") return false;
    return render::catalogue::effect_spec(kind) != nullptr;
}

namespace {

// The position of the effect with the id in the clip's list, or none.
std::optional<size_t> effect_index(const Clip& clip, uint64_t effect) {
    for (size_t i = 0; i < clip.effects->size(); ++i)
        if ((*clip.effects)[i]->id == effect) return i;
    return std::nullopt;
}

// Changes a copy of the effect with the id and puts it back in its place; nothing without one.
template <class Change>
std::expected<bool, EditError> change_effect(Clip& clip, uint64_t effect, Change&& change) {
    const auto at = effect_index(clip, effect);
    if (!at) return false;
    // The effect is changed as a separate copy and then wrapped anew, so a project that still
    // shares the old effect, such as an undo state, keeps its values. If the callback returns
    // false, the clip's list is never made writable.
    Effect copy = *(*clip.effects)[*at];
    if (!change(copy)) return false;
    clip.effects.make_writable()[*at] = document::Shared<Effect>(std::move(copy));
    return true;
}

}  // namespace

// A merging edit shows its refusal as a plain toast, any other goes through report_refusal(). The
// result is always false, so callers can return it directly as "nothing was committed".
bool EditorCore::refuse_edit(EditError error, bool merging) {
    const std::string_view text = commands::edit_error_text(error);
    if (merging)
        toast(std::string(text));
    else
        report_refusal(text);
    return false;
}

// The callback gets the writable clip, a counter for new ids and the playhead's offset within the
// clip. It may answer in three ways: true commits, false drops the copy without a word, and an
// error is shown as a refusal.
bool EditorCore::change_clip(uint64_t clip, std::string_view label, bool merging, const ClipChange& change) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    auto refuse = [&](EditError error) { return refuse_edit(error, merging); };
    document::Document copy = tab->current_project();
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    if (sequence == nullptr) return refuse(EditError::nothing_to_change);
    auto place = commands::find_clip_place(sequence->video_tracks, sequence->audio_tracks, clip);
    if (!place) return refuse(EditError::nothing_to_change);
    if (place->track->locked) return refuse(EditError::track_locked);
    // Keyframes are placed relative to the clip's start, so the playhead is converted and held
    // within the clip. For a clip at 4 s lasting 4 s, a playhead at 5 gives 1, one at 2 gives −2
    // and becomes 0, and one at 10 gives 6 and becomes 4.
    Rational offset = tab->playhead - place->clip->start;
    if (offset < Rational()) offset = Rational();
    if (offset > place->clip->duration) offset = place->clip->duration;
    commands::IdCounter ids{copy.timeline.next_id};
    auto changed = change(*commands::clip_for_edit(*sequence, clip), ids, offset);
    if (!changed) return refuse(changed.error());
    if (!*changed) return false;
    // Ids taken by the callback are written back only on success, so later objects in the
    // committed project do not reuse them.
    copy.timeline.next_id = ids.last;
    return merging ? commit_merging(label, std::move(copy)) : commit_command(label, std::move(copy), tab->selection);
}

// Searches the video tracks and then the audio tracks for the id. The callback cannot fail or
// decline, so once an unlocked transition is found a commit always follows, whatever was changed.
bool EditorCore::change_transition(uint64_t transition, std::string_view label, bool merging,
                                   const std::function<void(document::Transition&)>& change) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    auto refuse = [&](EditError error) { return refuse_edit(error, merging); };
    document::Document copy = tab->current_project();
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    if (sequence == nullptr) return refuse(EditError::nothing_to_change);
    for (auto* tracks : {&sequence->video_tracks, &sequence->audio_tracks}) {
        for (size_t t = 0; t < (*tracks)->size(); ++t) {
            const document::Track& track = *(**tracks)[t];
            for (size_t i = 0; i < track.transitions->size(); ++i) {
                if ((*track.transitions)[i]->id != transition) continue;
                // A locked track keeps its transitions as it keeps its clips.
                if (track.locked) return refuse(EditError::track_locked);
                commands::edit_track(*tracks, t, [&](document::Track& edited) {
                    document::Transition changed = *(*edited.transitions)[i];
                    change(changed);
                    edited.transitions.make_writable()[i] = document::Shared<document::Transition>(std::move(changed));
                });
                return merging ? commit_merging(label, std::move(copy))
                               : commit_command(label, std::move(copy), tab->selection);
            }
        }
    }
    // Reached only when no track holds the id, for instance because the transition has been
    // removed in the meantime.
    return refuse(EditError::nothing_to_change);
}

void EditorCore::set_effect_setting(uint64_t clip, uint64_t effect, std::string_view setting, double value) {
    change_clip(clip, l10n::text(EditorText::EffectStep), true, [&](Clip& c, commands::IdCounter&, Rational at) {
        return change_effect(c, effect, [&](Effect& e) {
            // A setting not stored yet becomes a constant for the whole clip. If it exists,
            // try_emplace() leaves it alone and the value goes in through set_at() at the
            // playhead's offset, so an existing animation is not overwritten by a constant.
            auto [param, added] = e.params.try_emplace(std::string(setting), Param::constant(ParamValue::number(value)));
            if (!added) commands::set_at(param->second, at, ParamValue::number(value));
            return true;
        });
    });
}

void EditorCore::toggle_effect_keyframes(uint64_t clip, uint64_t effect, std::string_view setting) {
    change_clip(clip, l10n::text(EditorText::KeyframeStep), false, [&](Clip& c, commands::IdCounter&, Rational at) {
        return change_effect(c, effect, [&](Effect& e) {
            auto param = e.params.find(setting);
            // A setting that was never changed is not stored in the effect, so it starts from the
            // catalogue's default before its animation is toggled. If the catalogue knows neither
            // the kind nor the setting, there is no default to start from and no step is made.
            if (param == e.params.end()) {
                const auto* spec = render::catalogue::effect_spec(e.kind);
                const auto* described = spec ? render::catalogue::find_param(spec->settings, setting) : nullptr;
                if (described == nullptr) return false;
                param = e.params.emplace(std::string(setting), Param::constant(ParamValue::number(described->default_value)))
                            .first;
            }
            commands::toggle_animation(param->second, at);
            return true;
        });
    });
}

void EditorCore::set_effect_enabled(uint64_t clip, uint64_t effect, bool enabled) {
    change_clip(clip, l10n::text(EditorText::EffectStep), false, [&](Clip& c, commands::IdCounter&, Rational) {
        return change_effect(c, effect, [&](Effect& e) {
            e.enabled = enabled;
            return true;
        });
    });
}

void EditorCore::move_effect_up(uint64_t clip, uint64_t effect) {
    change_clip(clip, l10n::text(EditorText::EffectStep), false,
                [&](Clip& c, commands::IdCounter&, Rational) -> std::expected<bool, EditError> {
                    const auto at = effect_index(c, effect);
                    if (!at) return false;
                    // Effects without a card (colour panels' kinds, unknown kinds) stay where they are, so
                    // the cards change places as the user sees them.
                    for (size_t before = *at; before-- > 0;) {
                        if (!has_effect_card((*c.effects)[before]->kind)) continue;
                        auto& effects = c.effects.make_writable();
                        std::swap(effects[before], effects[*at]);
                        return true;
                    }
                    return false;
                });
}

void EditorCore::remove_effect(uint64_t clip, uint64_t effect) {
    change_clip(clip, l10n::text(EditorText::RemoveEffectStep), false,
                [&](Clip& c, commands::IdCounter&, Rational) -> std::expected<bool, EditError> {
                    const auto at = effect_index(c, effect);
                    // An effect id that is no longer on the clip ends silently, while a clip that
                    // cannot be found is refused with a message by change_clip().
                    if (!at) return false;
                    auto& effects = c.effects.make_writable();
                    effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(*at));
                    return true;
                });
}

void EditorCore::set_transition_kind(uint64_t transition, document::TransitionKind kind) {
    change_transition(transition, l10n::text(EditorText::Transition), false,
                      [&](document::Transition& t) { t.kind = kind; });
}

void EditorCore::set_transition_length(uint64_t transition, double seconds) {
    // NaN needs its own test because every comparison with it is false, so it would pass the lower
    // limit. Lengths are then stored in thousandths of a second: 0.04 becomes 40/1000.
    if (std::isnan(seconds) || seconds < 0.04) seconds = 0.04;
    const Rational length = Rational::from_seconds(seconds, 1000);
    change_transition(transition, l10n::text(EditorText::Transition), true,
                      [&](document::Transition& t) { t.duration = length; });
}

void EditorCore::set_transition_direction(uint64_t transition, size_t direction) {
    change_transition(transition, l10n::text(EditorText::Transition), false, [&](document::Transition& t) {
        // Replaces the whole parameter with a constant, so the direction holds for the entire
        // transition and any earlier value is gone.
        t.params.insert_or_assign("direction", Param::constant(ParamValue::number(static_cast<double>(direction))));
    });
}

void EditorCore::apply_browser_effect(std::string_view effect, const std::vector<uint64_t>& clip_ids) {
    // The key is cleared before the effect is applied and whether or not apply_effect() changes
    // anything. The monitor may have no output, hence the check.
    if (monitor_.output) monitor_.output->graph_key.reset();
    apply_effect(effect, clip_ids);
}

void EditorCore::delete_transition(uint64_t transition) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    auto removed = commands::remove_transition(tab->current_project(), transition);
    if (!removed) {
        report_refusal(commands::edit_error_text(removed.error()));
        return;
    }
    // remove_transition() returns a complete new project, so nothing needs copying here. The step
    // is committed with an empty selection, unlike the other edits, which keep the tab's current
    // one.
    commit_command(l10n::text(EditorText::RemoveTransition), std::move(*removed), Selection{});
}

}  // namespace tavel_app::editor::core
