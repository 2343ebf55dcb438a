/*
 * Converts the playhead to timecode text and typed timecode back to a playhead position, and
 * begins the drag of a clip's picture. Both conversions use the rate and drop-frame setting of the
 * active sequence, so that the field reads back what it shows. The mouse press only records a drag
 * state in the editor and changes nothing in the project.
 */
#include "document/time/timecode.h"
#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/track_queries.h"
#include "tavel_app/editor/core/editor_core.h"

// The monitor's listeners: the typed timecode and the press that starts moving a clip's picture.
namespace tavel_app::editor::core {

using l10n::EditorText;

std::optional<std::string> EditorCore::timecode_field_text() const {
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) return std::nullopt;
    const auto rate = sequence->video.rate;
    return document::time::format_timecode(document::time::time_to_frame(rate, tab->playhead, false), rate,
                                           sequence->video.drop_frame);
}

bool EditorCore::go_to_typed_time(std::string_view text) {
    const tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) return false;
    // Parsing comes before anything is changed, so a text that is no timecode leaves playback and
    // playhead as they were.
    auto frame = document::time::parse_timecode(text, sequence->video.rate, sequence->video.drop_frame);
    if (!frame) {
        toast(std::string(l10n::text(EditorText::NotATimeOfSequence)));
        return false;
    }
    monitor_.stop_playback();
    // A negative frame becomes frame 0. There is no upper limit here, so a time past the end is
    // passed on as typed.
    set_playhead(document::time::frame_to_time(sequence->video.rate, std::max<int64_t>(*frame, 0)));
    monitor_.picture_key.reset();
    return true;
}

void EditorCore::monitor_mouse_down(float x, float y) {
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || tab->source_mode || tab->selection.clips.empty()) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    // Only the first selected clip is dragged, however many are selected.
    const uint64_t id = tab->selection.clips.front();
    const document::Clip* clip = commands::find_clip(*sequence, id);
    if (clip == nullptr) return;
    const auto& source = clip->source.value;
    if (!std::holds_alternative<document::ClipSource::Media>(source) &&
        !std::holds_alternative<document::ClipSource::Sequence>(source) &&
        !std::holds_alternative<document::ClipSource::Title>(source))
        return;
    // A media clip can also lie on an audio track, where it has no picture to move, so the kind of
    // its track decides.
    auto place = commands::track_of_clip(sequence->video_tracks, sequence->audio_tracks, id);
    const document::Track* track = place ? commands::find_track(*sequence, place->track_id) : nullptr;
    if (track == nullptr || track->kind != document::TrackKind::video) return;
    editor_.drag = tab::DragState{tab::DragState::MonitorDrag{id, x, y}};
}

}  // namespace tavel_app::editor::core
