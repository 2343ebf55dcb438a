/*
 * Edits the colour effects of clips in the active tab. Copying and resetting colour work through
 * the selection on a private copy of the project and commit it as one step, so a refusal halfway
 * leaves the project as it was. The single-clip edits hand change_clip a function that finds the
 * effect of one kind, changes a copy of it and puts that back, or adds a new effect. New effects
 * draw their ids from the project's counter. Within those functions, an error or false means that
 * there was no edit to make.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/effects.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"

// The colour panel's and the look panel's steps: colour lives on a clip only as "color." effects.
namespace tavel_app::editor::core {

using commands::EditError;
using document::Clip;
using document::Effect;
using document::Param;
using document::ParamValue;
using l10n::EditorText;

namespace {

// The first effect of exactly that kind, or none.
std::optional<size_t> first_of_kind(const Clip& clip, std::string_view kind) {
    // An index and not a pointer is returned, because callers read the effect through the shared
    // list and then replace it through make_writable. Switched-off effects are found as well.
    for (size_t i = 0; i < clip.effects->size(); ++i)
        if ((*clip.effects)[i]->kind == kind) return i;
    return std::nullopt;
}

// An enabled effect at the end of the clip's list, numbered by the project's counter.
std::expected<bool, EditError> append_effect(Clip& clip, commands::IdCounter& ids, std::string kind,
                                             document::ParamMap params) {
    // The id is drawn before the list is touched, so a failure leaves the clip's effects as they
    // were.
    auto id = ids.fresh();
    if (!id) return std::unexpected(id.error());
    clip.effects.make_writable().emplace_back(Effect{*id, std::move(kind), true, std::move(params)});
    return true;
}

Param number(double value) { return Param::constant(ParamValue::number(value)); }

}  // namespace

// The first selected clip is the source and the others are the targets. For each target and each
// colour effect of the source, effects of the same kind are removed and a new one is added. Colour
// kinds that the source lacks stay on the target.
void EditorCore::copy_colour() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const std::vector<uint64_t> selected = tab->selection.clips;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    const Clip* first = selected.empty() ? nullptr : commands::find_clip(*sequence, selected.front());
    // Covers both an empty selection and a first id that is no longer in the sequence.
    if (first == nullptr) {
        toast(std::string(l10n::text(EditorText::SelectVideoClip)));
        return;
    }
    // Only kind and settings are taken. The id and the on or off state stay behind, so a
    // switched-off source effect arrives as a new one that is switched on.
    std::vector<std::pair<std::string, document::ParamMap>> colour;
    for (const auto& effect : *first->effects)
        if (is_colour_kind(effect->kind)) colour.emplace_back(effect->kind, effect->params);
    // Checked after the source, so a single id that no longer exists gets the other message.
    if (selected.size() == 1) {
        toast(std::string(l10n::text(EditorText::SelectMoreClipsForColour)));
        return;
    }
    // All edits go to this copy. The early returns below simply drop it, including what earlier
    // targets had already received.
    document::Document copy = tab->current_project();
    // Starts at 1 to pass over the source itself.
    for (size_t i = 1; i < selected.size(); ++i) {
        for (const auto& [kind, params] : colour) {
            // Looked up again on each pass, because copy is replaced at the end of the previous
            // one and pointers into the old document must not be used after that.
            const document::Sequence* target_sequence = commands::active_sequence_for_edit(copy);
            auto place = target_sequence ? commands::find_clip_place(target_sequence->video_tracks,
                                                                     target_sequence->audio_tracks, selected[i])
                                         : std::nullopt;
            EditError refusal = EditError::ok;
            if (!place)
                refusal = EditError::nothing_to_change;
            else if (place->track->locked)
                refusal = EditError::track_locked;
            if (refusal != EditError::ok) {
                report_refusal(commands::edit_error_text(refusal));
                return;
            }
            Clip* target = commands::clip_for_edit(*commands::active_sequence_for_edit(copy), selected[i]);
            // Runs once per source effect, so when the source has a kind twice, the second pass
            // removes what the first one added. With exposure 1 and then 3, the target ends up
            // with the single effect of exposure 3.
            std::erase_if(target->effects.make_writable(), [&](const auto& e) { return e->kind == kind; });
            auto added = commands::add_effect(copy, selected[i], kind, params);
            if (!added) {
                report_refusal(commands::edit_error_text(added.error()));
                return;
            }
            // add_effect gives back a whole new document, which has to become the base for the
            // next pass or the added effect would be lost.
            copy = std::move(added->document);
        }
    }
    commit_command(l10n::text(EditorText::CopyColourStep), std::move(copy), tab->selection);
}

// Takes the colour effects off the selected clips in one step. One clip that is missing or on a
// locked track refuses the reset for all of them.
void EditorCore::reset_colour() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    document::Document copy = tab->current_project();
    for (uint64_t id : tab->selection.clips) {
        document::Sequence* sequence = commands::active_sequence_for_edit(copy);
        auto place = sequence ? commands::find_clip_place(sequence->video_tracks, sequence->audio_tracks, id)
                              : std::nullopt;
        // A missing sequence also leaves place empty, so past this check both sequence and place
        // can be dereferenced.
        if (!place || place->track->locked) {
            report_refusal(commands::edit_error_text(place ? EditError::track_locked : EditError::nothing_to_change));
            return;
        }
        // Tested on the read-only list first, so that a clip without colour effects is not opened
        // for writing.
        if (std::ranges::none_of(*place->clip->effects, [](const auto& e) { return is_colour_kind(e->kind); }))
            continue;
        std::erase_if(commands::clip_for_edit(*sequence, id)->effects.make_writable(),
                      [](const auto& e) { return is_colour_kind(e->kind); });
    }
    commit_command(l10n::text(EditorText::ResetColour), std::move(copy), tab->selection);
}

// Writes one slider of the clip's "color.basic" effect and creates that effect when it is missing.
// The value is limited to the range in the effect catalogue: an exposure of 7 is stored as 4.
void EditorCore::set_basic_colour(uint64_t clip, std::string_view setting, double value) {
    const auto* spec = render::catalogue::effect_spec("color.basic");
    const auto* described = spec ? render::catalogue::find_param(spec->settings, setting) : nullptr;
    // NaN has to be turned away before the clamp, which would let it through. Settings unknown to
    // the catalogue are ignored without a message.
    if (described == nullptr || std::isnan(value)) return;
    const double clamped = std::clamp(value, described->minimum, described->maximum);
    change_clip(clip, l10n::text(EditorText::ColourStep), true,
                [&](Clip& c, commands::IdCounter& ids, Rational at) -> std::expected<bool, EditError> {
                    Effect basic;
                    const auto index = first_of_kind(c, "color.basic");
                    if (index) {
                        // A copy to work on. The effect in the list is replaced as a whole further
                        // down.
                        basic = *(*c.effects)[*index];
                    } else {
                        // Numbered by the project's counter like every other effect, so that ids never
                        // repeat across clips.
                        auto id = ids.fresh();
                        if (!id) return std::unexpected(id.error());
                        basic = Effect{*id, "color.basic", true, {}};
                    }
                    // Leaves an existing setting alone, keys included, and otherwise starts it
                    // from the catalogue's default, so that set_at has something to write to.
                    auto param = basic.params.try_emplace(std::string(setting), number(described->default_value)).first;
                    // An animated setting gets a key at this time and its fixed value stays.
                    // Without keys the fixed value is replaced.
                    commands::set_at(param->second, at, document::ParamValue::number(clamped));
                    auto& effects = c.effects.make_writable();
                    // An existing effect keeps its place in the list. A new one goes to the front,
                    // ahead of the clip's other effects, unlike looks and curves, which are
                    // appended.
                    if (index)
                        effects[*index] = document::Shared<Effect>(std::move(basic));
                    else
                        effects.insert(effects.begin(), document::Shared<Effect>(std::move(basic)));
                    return true;
                });
}

void EditorCore::clear_lut(uint64_t clip) {
    change_clip(clip, l10n::text(EditorText::ColourStep), false,
                [](Clip& c, commands::IdCounter&, Rational) -> std::expected<bool, EditError> {
                    // Leaves early so that the list is not opened for writing when there is
                    // nothing to take off.
                    if (!first_of_kind(c, "color.lut")) return true;
                    std::erase_if(c.effects.make_writable(), [](const auto& e) { return e->kind == "color.lut"; });
                    return true;
                });
}

// Look 0 takes the look away, 1 to 8 set it, and higher numbers are ignored.
void EditorCore::apply_look(uint64_t clip, uint8_t look) {
    if (look > 8) return;
    const bool recorded = change_clip(
        clip, l10n::text(EditorText::EffectLook), false,
        [&](Clip& c, commands::IdCounter& ids, Rational) -> std::expected<bool, EditError> {
            const auto index = first_of_kind(c, "color.look");
            if (look == 0) {
                // Takes off all looks, while a change below touches only the first one.
                if (index) std::erase_if(c.effects.make_writable(), [](const auto& e) { return e->kind == "color.look"; });
                return true;
            }
            // A new look starts at full amount.
            if (!index) return append_effect(c, ids, "color.look", {{"look", number(look)}, {"amount", number(100)}});
            // Only the number of the look changes. An amount set earlier stays, so going from look
            // 1 at 55 to look 2 leaves 55.
            Effect changed = *(*c.effects)[*index];
            changed.params.insert_or_assign("look", number(look));
            c.effects.make_writable()[*index] = document::Shared<Effect>(std::move(changed));
            return true;
        });
    // The tour moves on only when a step was recorded. Taking away a look that is not there does
    // not count.
    if (recorded) tour_step("colour");
}

void EditorCore::set_look_amount(uint64_t clip, double amount) {
    change_clip(clip, l10n::text(EditorText::EffectLook), true,
                [&](Clip& c, commands::IdCounter&, Rational) -> std::expected<bool, EditError> {
                    const auto index = first_of_kind(c, "color.look");
                    // There is no look to adjust, and the slider does not create one.
                    if (!index) return false;
                    Effect changed = *(*c.effects)[*index];
                    changed.params.insert_or_assign("amount", number(amount));
                    c.effects.make_writable()[*index] = document::Shared<Effect>(std::move(changed));
                    return true;
                });
}

// Index 0 to 2 stands for the three inner points of a five-point curve; the two ends cannot be
// moved. The value is an offset from x in hundredths, so x 0.25 with value 25 gives a height of
// 0.5.
void EditorCore::set_curve_point(uint64_t clip, size_t index, double x, double value) {
    if (index > 2 || std::isnan(value)) return;
    change_clip(clip, l10n::text(EditorText::ColourStep), true,
                [&](Clip& c, commands::IdCounter& ids, Rational) -> std::expected<bool, EditError> {
                    // This is a position in the effect list, not a time as in set_basic_colour.
                    const auto at = first_of_kind(c, "color.curves");
                    std::vector<render::catalogue::CurvePoint> points = {
                        {0, 0}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}};
                    if (at) {
                        auto stored = render::catalogue::param_curve_points((*c.effects)[*at]->params, "master");
                        // A stored curve with another number of points cannot be matched to the
                        // three sliders, so the straight line above is used in its place and the
                        // old curve is overwritten.
                        if (stored.size() == 5) points = std::move(stored);
                    }
                    // The shift by one skips the fixed first point. Only the height changes,
                    // limited to 0 to 1; the point keeps its horizontal place.
                    points[index + 1].y = std::clamp(x + value / 100, 0.0, 1.0);
                    std::string text;
                    // Points are joined by semicolons with four decimals each, as in
                    // "0.0000,0.0000;0.2500,0.5000". The text is empty only before the first
                    // point, which therefore gets no separator.
                    for (const auto& p : points) text += fmt::format("{}{:.4f},{:.4f}", text.empty() ? "" : ";", p.x, p.y);
                    Param master = Param::constant(ParamValue::text(std::move(text)));
                    // Without a curves effect the points go into a new one at the end of the list.
                    // Otherwise only "master" is replaced and the effect's other settings stay.
                    if (!at) return append_effect(c, ids, "color.curves", {{"master", std::move(master)}});
                    Effect changed = *(*c.effects)[*at];
                    changed.params.insert_or_assign("master", std::move(master));
                    c.effects.make_writable()[*at] = document::Shared<Effect>(std::move(changed));
                    return true;
                });
}

}  // namespace tavel_app::editor::core
