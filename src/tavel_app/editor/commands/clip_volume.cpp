/*
 * Adds gains in dB to clip volumes inside one edit of the active sequence. For each pair the clip
 * is looked up, its track's lock and the gain are checked, and only then is a writable copy of its
 * audio changed. Any refusal ends the whole edit, so pairs already applied do not reach the
 * caller.
 */
#include "tavel_app/editor/commands/clip_volume.h"

#include <cmath>
#include <variant>

#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using document::Document;
using document::Keyframe;
using document::Param;
using document::ParamValue;
using document::Sequence;
using document::time::Rational;

// NaN fails both comparisons and would come back unchanged; an infinity ends at a limit.
double clamped(double db) {
    if (db < kMinClipVolumeDb)
        db = kMinClipVolumeDb;
    if (db > kMaxClipVolumeDb)
        db = kMaxClipVolumeDb;
    return db;
}

void add_gain(Param& volume, double gain) {
    if (!volume.keys.empty()) {
        for (Keyframe& key : volume.keys) {
            // A keyframe holding another kind, such as a switch, gives null here and stays as it
            // is.
            if (double* db = std::get_if<double>(&key.value.value))
                *db = clamped(*db + gain);
        }
        return;
    }
    // The result is stored as a number whatever the kind was: true with a gain of 2 becomes 3.0.
    volume.value = ParamValue::number(clamped(volume.number_at(Rational{}) + gain));
}

}  // namespace

std::expected<Document, EditError> adjust_clip_volumes(const Document& document,
                                                       std::span<const ClipGain> gains) {
    // Comes before the sequence is looked up, so an empty list succeeds even without an active
    // sequence.
    if (gains.empty())
        return document;
    return edit_active_sequence(document, [&](Sequence& sequence, IdCounter&) {
        for (const auto& [clip_id, gain] : gains) {
            auto place = find_clip_place(sequence.video_tracks, sequence.audio_tracks, clip_id);
            if (!place)
                return EditError::nothing_to_change;
            if (place->track->locked)
                return EditError::track_locked;
            // A gain that is not a number would leave a volume that is not one.
            if (std::isnan(gain))
                return EditError::nothing_to_change;
            add_gain(clip_for_edit(sequence, clip_id)->audio.make_writable().volume_db, gain);
        }
        return EditError::ok;
    });
}

}  // namespace tavel_app::editor::commands
