#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/project.h"
#include "document/sequence.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::timeline {

using document::Clip;
using document::MediaKind;
using document::Marker;
using document::Project;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::Transition;
using common::media_error::MediaError;

// The highest track index of a kind an import may ask for: 513 tracks of a kind.
inline constexpr size_t kMaxTrackIndex = 512;

// The state through which every timeline reader builds its new sequence inside the project: ids
// from the project's counter, tracks made on demand ("V1", "A3"), each clip on the first track of
// its kind from an index up where it fits, and media items found or made by path.
class ImportBuilder {
  public:
    // `folder` is where the imported file lies: relative media paths are taken from there.
    ImportBuilder(Project& project, Sequence sequence, std::filesystem::path folder = {});

    Sequence& sequence() { return sequence_; }
    Project& project() { return project_; }
    // Raises the project's counter and gives its new value.
    uint64_t fresh_id() { return ++project_.next_id; }

    // Makes the tracks of a kind up to the index; Limit "too many tracks" past kMaxTrackIndex.
    std::expected<void, MediaError> ensure_track(TrackKind kind, size_t index);
    // Times finer than the document holds land on the nearest it does (storable_time), here and
    // in the pushes below.
    // Puts the clip on the first track from `first` up whose range is free; the track's index, or
    // Limit "too many tracks" when none up to kMaxTrackIndex has room.
    std::expected<size_t, MediaError> place_clip(TrackKind kind, size_t first, Clip clip);
    // The id of the project's media item with that path (compared component by component, both
    // slash forms alike), made with the name and kind when there is none.
    uint64_t media_for_path(const std::filesystem::path& path, const std::string& name, MediaKind kind);
    // The position of a media item in the project's list, by its id as media_for_path gave it.
    size_t media_position(uint64_t id) const;

    // Appends to the track's transitions (the track made when missing) or the sequence's markers.
    std::expected<void, MediaError> push_transition(TrackKind kind, size_t index, Transition transition);
    void push_marker(Marker marker);
    // Appends to the sequence's captions; how many it then holds.
    size_t push_caption(document::Caption caption);

    // Appends the sequence to the project; its id. The builder is used up.
    uint64_t finish();

    // Builds another sequence of the same import, one that a clip shows nested: until end_nested,
    // sequence() and the helpers work on it. Nested sequences may nest in turn.
    void begin_nested(Sequence nested);
    // Appends the nested sequence to the project and goes back to the one it interrupted; its id.
    uint64_t end_nested();
    // How many nested sequences are being built.
    size_t nesting() const { return outer_.size(); }

  private:
    document::SharedList<Track>& tracks(TrackKind kind) {
        return kind == TrackKind::video ? sequence_.video_tracks : sequence_.audio_tracks;
    }

    Project& project_;
    Sequence sequence_;
    // The sequences interrupted by nested ones, outermost first.
    std::vector<Sequence> outer_;
    std::filesystem::path folder_;
    std::unordered_map<std::string, size_t> by_path_;
    std::unordered_map<uint64_t, size_t> position_of_id_;
};

}  // namespace tavel_app::interchange::timeline
