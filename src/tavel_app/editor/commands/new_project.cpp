#include "tavel_app/editor/commands/new_project.h"

#include <utility>

namespace tavel_app::editor::commands {

using document::Document;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::TrackRole;

Track new_track(std::string name, uint64_t id, TrackKind kind) {
    Track track;
    track.id = id;
    track.kind = kind;
    track.name = std::move(name);
    return track;
}

Sequence with_default_tracks(uint64_t sequence_id, IdCounter& ids, std::string name,
                             const document::VideoFormat& video) {
    Sequence sequence = Sequence::make(sequence_id, std::move(name), video);
    Track v1 = new_track("V1", ids.fresh(), TrackKind::video);
    Track v2 = new_track("V2", ids.fresh(), TrackKind::video);
    Track a1 = new_track("A1", ids.fresh(), TrackKind::audio);
    Track a2 = new_track("A2", ids.fresh(), TrackKind::audio);
    a1.role = TrackRole::dialogue;
    a2.role = TrackRole::music;
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{std::move(v1), std::move(v2)});
    sequence.audio_tracks = document::make_shared_list(std::vector<Track>{std::move(a1), std::move(a2)});
    return sequence;
}

Document new_project_document(std::string sequence_name, const document::VideoFormat& video) {
    IdCounter ids{1};
    Document document;
    document.timeline.sequences = document::make_shared_list(
        std::vector<Sequence>{with_default_tracks(1, ids, std::move(sequence_name), video)});
    document.timeline.next_id = ids.last;
    document.active = 1;
    return document;
}

}  // namespace tavel_app::editor::commands
