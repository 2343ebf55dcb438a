/*
 * Adds effects to clips and changes settings that are either fixed or animated. Adding runs inside
 * edit_active_sequence, which supplies the copied sequence and the id counter, while the setting
 * functions change a Param in place and take an empty key list to mean that it is not animated.
 */
#include "tavel_app/editor/commands/effects.h"

#include <utility>

#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {

using document::Document;
using document::Effect;
using document::Keyframe;
using document::Param;
using document::Sequence;
using document::time::Rational;

std::expected<Edited<uint64_t>, EditError> add_effect(const Document& document, uint64_t clip_id,
                                                      std::string kind, document::ParamMap params) {
    return edit_active_sequence(
        document, [&](Sequence& sequence, IdCounter& ids) -> std::expected<uint64_t, EditError> {
            auto place = find_clip_place(sequence.video_tracks, sequence.audio_tracks, clip_id);
            if (!place)
                return std::unexpected(EditError::nothing_to_change);
            if (place->track->locked)
                return std::unexpected(EditError::track_locked);
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            Effect effect;
            effect.id = *id;
            effect.kind = std::move(kind);
            effect.params = std::move(params);
            effect.enabled = true;
            // The clip is looked up again because `place` points at const data that other
            // documents may share. The id was found above and nothing has changed since, so the
            // answer is not null.
            clip_for_edit(sequence, clip_id)->effects.make_writable().emplace_back(std::move(effect));
            // fresh() ran once, so this equals the new effect's id.
            return ids.last;
        });
}

Keyframe linear_keyframe(Rational t, document::ParamValue value) {
    Keyframe key;
    key.time = t;
    key.value = std::move(value);
    key.interpolation = document::Interpolation::linear;
    key.ease_in = {1.0 / 3.0, 1.0};
    key.ease_out = {1.0 / 3.0, 1.0};
    return key;
}

void set_at(Param& param, Rational t, document::ParamValue value) {
    if (param.keys.empty())
        param.value = std::move(value);
    else
        param.set_key(linear_keyframe(t, std::move(value)));
}

void toggle_animation(Param& param, Rational t) {
    // Read before the keys are cleared, because the value at t is worked out from them.
    document::ParamValue now = param.value_at(t);
    if (!param.keys.empty()) {
        param.keys.clear();
        param.value = std::move(now);
        return;
    }
    param.set_key(linear_keyframe(t, std::move(now)));
}

}  // namespace tavel_app::editor::commands
