/*
 * Builds empty tracks, a sequence with its default tracks, and the document of a new project
 * around such a sequence. Track ids are drawn from a counter that the caller passes in, so a
 * sequence can also be added to an existing project without id clashes. For a new project the
 * counter starts at the sequence's own id, and its last value becomes the document's next_id.
 */
#include "tavel_app/editor/commands/new_project.h"

#include <tuple>
#include <utility>

#include "common/fatal.h"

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

std::expected<Sequence, EditError> with_default_tracks(uint64_t sequence_id, IdCounter& ids, std::string name,
                                                       const document::VideoFormat& video) {
    Sequence sequence = Sequence::make(sequence_id, std::move(name), video);
    std::vector<Track> tracks;
    // The order of this table fixes the ids and also the indices used below, where entries 0 and 1
    // become video and 2 and 3 audio.
    for (auto [track_name, kind, role] : {std::tuple{"V1", TrackKind::video, TrackRole::none},
                                          std::tuple{"V2", TrackKind::video, TrackRole::none},
                                          std::tuple{"A1", TrackKind::audio, TrackRole::dialogue},
                                          std::tuple{"A2", TrackKind::audio, TrackRole::music}}) {
        auto id = ids.fresh();
        if (!id)
            return std::unexpected(id.error());
        tracks.push_back(new_track(track_name, *id, kind));
        tracks.back().role = role;
    }
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{std::move(tracks[0]), std::move(tracks[1])});
    sequence.audio_tracks = document::make_shared_list(std::vector<Track>{std::move(tracks[2]), std::move(tracks[3])});
    return sequence;
}

Document new_project_document(std::string sequence_name, const document::VideoFormat& video) {
    // Id 1 belongs to the sequence, so the first id drawn is 2.
    IdCounter ids{1};
    auto sequence = with_default_tracks(1, ids, std::move(sequence_name), video);
    // A counter that starts at 1 has ids for four tracks.
    if (!sequence)
        common::fatal("a new project has no ids for its tracks");
    Document document;
    document.timeline.sequences = document::make_shared_list(std::vector<Sequence>{std::move(*sequence)});
    document.timeline.next_id = ids.last;
    document.active = 1;
    return document;
}

}  // namespace tavel_app::editor::commands
