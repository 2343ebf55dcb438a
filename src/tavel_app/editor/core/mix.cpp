/*
 * Changes the mix settings of one track in the active sequence: volume, pan, ducking, role and the
 * rack of sound effects. Each change is made on a copy of the tab's project, and the copy is
 * committed afterwards, so a failed lookup leaves the open project untouched. Volume, pan and
 * ducking go through merge_track_change, whose commits can join into one history step, as a slider
 * drag needs. Role and effects use commit_command and pass the tab's selection along.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <cmath>
#include <functional>

#include "document/audio_effect_json.h"
#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::core {
namespace {

using l10n::EditorText;

// Counts every element of the rack, readable or not. A full rack can still lose an effect.
constexpr size_t kRackLimit = 8;

// The effect each sound-effect button stands for, as it is added.
document::AudioEffect button_effect(uint8_t button) {
    switch (button) {
        case 0: {
            document::Equalizer eq;
            eq.high_pass = true;
            eq.band1_hz = 250.0f;
            eq.band1_db = -2.0f;
            eq.band3_hz = 4000.0f;
            eq.band3_db = 2.0f;
            return eq;
        }
        case 1: {
            document::Compressor c;
            c.threshold_db = -24.0f;
            return c;
        }
        case 2: return document::DeEsser{};
        case 3: return document::HumRemoval{};
        default: return document::Reverb{};
    }
}

// Compares which effect it is and ignores the settings, so an equalizer the user has since
// adjusted still answers to the equalizer button.
bool same_kind(const document::AudioEffect& a, const document::AudioEffect& b) { return a.index() == b.index(); }

// Runs the change on the track with the id in the copy's active sequence; false when there is none.
bool edit_track(document::Document& copy, uint64_t track_id, const std::function<void(document::Track&)>& change) {
    document::Sequence* sequence = commands::active_sequence_for_edit(copy);
    if (sequence == nullptr) return false;
    // Set from inside the callback, so true means that the change ran on a track, not that it
    // altered anything.
    bool found = false;
    commands::edit_track_by_id(*sequence, track_id, [&](document::Track& track) {
        found = true;
        change(track);
    });
    return found;
}

}  // namespace

// Returns false silently without a tab, and with a toast when the track is not in the active
// sequence. Otherwise the result is that of commit_merging.
bool EditorCore::merge_track_change(uint64_t track, std::string_view label,
                                    const std::function<void(document::Track&)>& change) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    document::Document copy = tab->current_project();
    if (!edit_track(copy, track, change)) {
        toast(std::string(l10n::text(EditorText::NothingToChange)));
        return false;
    }
    return commit_merging(label, std::move(copy));
}

void EditorCore::set_track_volume(uint64_t track, double db) {
    // The monitor gets the new level before the project is copied and committed. The nullopt
    // stands for the half of the fader this call does not set, here the pan.
    monitor_.send_track_fader(track, db, std::nullopt);
    merge_track_change(track, l10n::text(EditorText::TrackVolumeStep), [&](document::Track& t) { t.volume_db = db; });
}

void EditorCore::set_track_pan(uint64_t track, double pan) {
    monitor_.send_track_fader(track, std::nullopt, pan);
    // Uses the same label as the volume, and a pan soon after a volume drag ends up in that drag's
    // step.
    merge_track_change(track, l10n::text(EditorText::TrackVolumeStep), [&](document::Track& t) { t.pan = pan; });
}

void EditorCore::set_track_ducking(uint64_t track, double db) {
    merge_track_change(track, l10n::text(EditorText::MusicUnderSpeech), [&](document::Track& t) {
        // Infinity and NaN have no JSON number, so they are stored as null. The key stays in
        // place.
        t.extra["duck_db"] = std::isfinite(db) ? json::Value(db) : json::Value();
    });
}

void EditorCore::set_track_role(uint64_t track, uint8_t role) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    document::Document copy = tab->current_project();
    const auto music = document::TrackRole::music;
    // The number is checked before the cast, so a track never gets a role past ambience. An
    // unknown role skips the edit and is refused like a missing track.
    const bool known = role <= static_cast<uint8_t>(document::TrackRole::ambience);
    const bool found = known && edit_track(copy, track, [&](document::Track& t) {
        t.role = static_cast<document::TrackRole>(role);
        if (t.role != music) return;
        const json::Value* duck = t.extra.find("duck_db");
        const std::optional<double> value = duck && duck->is_number() ? duck->to_f64() : std::nullopt;
        // A track that becomes music needs a positive, finite amount. Missing, null, text, zero or
        // -5 all become 12, while 20 is kept.
        if (!(value && std::isfinite(*value) && *value > 0)) t.extra["duck_db"] = json::Value(12.0);
    });
    if (!found) {
        report_refusal(l10n::text(EditorText::NothingToChange));
        return;
    }
    commit_command(l10n::text(EditorText::TrackKindStep), std::move(copy), tab->selection);
}

// An element of the rack that does not read (an effect of a later version, say) stays as it is and
// where it is: only the readable ones are matched against the button, and all of them count
// towards the limit.
void EditorCore::toggle_track_sound_effect(uint64_t track, uint8_t button) {
    const tab::DocumentTab* tab = editor_.active_tab();
    // The check has to come before button_effect, which would turn any higher number into a
    // reverb.
    if (tab == nullptr || button > 4) return;
    document::Document copy = tab->current_project();
    const document::AudioEffect wanted = button_effect(button);
    const bool found = edit_track(copy, track, [&](document::Track& t) {
        json::Array rack;
        if (const json::Value* value = t.extra.find(document::kAudioEffectsKey); value && value->is_array())
            rack = value->as_array();
        std::optional<size_t> match;
        // Stops at the first match, so with two compressors in the rack one press removes only the
        // earlier one.
        for (size_t i = 0; i < rack.size() && !match; ++i) {
            auto effect = document::read_audio_effect_json(json::Value(rack[i]));
            if (effect && same_kind(*effect, wanted)) match = i;
        }
        if (match) {
            rack.erase(rack.begin() + static_cast<std::ptrdiff_t>(*match));
        } else if (rack.size() < kRackLimit) {
            rack.push_back(document::write_audio_effect_json(wanted));
        }
        // Removing the last effect removes the key too, so switching one effect on and off leaves
        // no empty array behind. A full rack without a match is written back unchanged.
        if (rack.empty())
            t.extra.remove(document::kAudioEffectsKey);
        else
            t.extra[document::kAudioEffectsKey] = json::Value(std::move(rack));
    });
    if (!found) {
        report_refusal(l10n::text(EditorText::NothingToChange));
        return;
    }
    commit_command(l10n::text(EditorText::TrackSoundEffects), std::move(copy), tab->selection);
}

}  // namespace tavel_app::editor::core
