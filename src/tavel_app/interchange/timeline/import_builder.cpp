/*
 * Builds an imported timeline inside a project. Readers feed clips, transitions, markers and
 * captions into the current sequence, and times are brought to values the document can store on
 * the way in. Tracks are created on demand, and media items are shared through two maps from path
 * and id to a position in the project's media list. begin_nested sets the current sequence aside
 * on a stack and end_nested takes it back, so the two must be paired before finish appends the
 * outermost sequence to the project.
 */
#include "tavel_app/interchange/timeline/import_builder.h"

#include <fmt/format.h>

#include "document/time/storable_time.h"
#include "tavel_app/interchange/timeline/xml_text.h"

namespace tavel_app::interchange::timeline {
namespace {

// Paths compare by components: both slash forms separate them and repeats count once.
std::string path_key(const std::filesystem::path& path) {
    std::string key;
    key.reserve(path.native().size());
    for (char c : path.native()) {
        if (c == '\\')
            c = '/';
        if (c == '/' && !key.empty() && key.back() == '/')
            continue;
        key.push_back(c);
    }
    // A lone "/" keeps its slash, so the root does not turn into an empty key.
    if (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

MediaError too_many_tracks() { return MediaError::limit("too many tracks"); }

using document::time::Rational;
using document::time::storable_time;

// A time worked out from a file (a mapped in-point, a conformed length) may be finer than the
// document can hold; it lands on the nearest time that it can. A span keeps its end in place, and
// one that lands on nothing keeps the finest length there is.
void land_span(Rational& start, Rational& length) {
    // The end is rounded on its own and the length taken as the difference. Rounding start and
    // length separately could move the end and open a gap or an overlap with the next clip.
    const Rational end = storable_time(Rational::add_approx(start, length));
    start = storable_time(start);
    length = Rational::sub_approx(end, start);
    if (!(Rational{} < length))
        length = Rational::make(1, document::time::kTimeGrid);
}

}  // namespace

ImportBuilder::ImportBuilder(Project& project, Sequence sequence, std::filesystem::path folder)
    : project_(project), sequence_(std::move(sequence)), folder_(std::move(folder)) {
    const auto& media = *project_.media;
    for (size_t i = 0; i < media.size(); ++i) {
        // try_emplace keeps the first entry, so of several items with the same path the earliest
        // in the list is the one reused.
        by_path_.try_emplace(path_key(media[i]->path), i);
        position_of_id_.try_emplace(media[i]->id, i);
    }
}

std::expected<void, MediaError> ImportBuilder::ensure_track(TrackKind kind, size_t index) {
    if (index > kMaxTrackIndex)
        return std::unexpected(too_many_tracks());
    auto& list = tracks(kind);
    if (list->size() > index)
        return {};
    auto& writable = list.make_writable();
    // Fills each gap below the index too: with one video track and index 2, this adds "V2" and
    // "V3".
    while (writable.size() <= index) {
        Track track;
        track.id = fresh_id();
        track.kind = kind;
        track.name = fmt::format("{}{}", kind == TrackKind::video ? "V" : "A", writable.size() + 1);
        writable.emplace_back(std::move(track));
    }
    return {};
}

std::expected<size_t, MediaError> ImportBuilder::place_clip(TrackKind kind, size_t first, Clip clip) {
    if (first > kMaxTrackIndex)
        return std::unexpected(too_many_tracks());
    // Times that are both storable are left exactly as given; otherwise start and length are
    // adjusted together. This comes before the range is made, so the search for room uses the
    // final times.
    if (!document::time::is_storable_time(clip.start) || !document::time::is_storable_time(clip.duration))
        land_span(clip.start, clip.duration);
    clip.source_in = storable_time(clip.source_in);
    const document::time::TimeRange range{clip.start, clip.duration};
    for (size_t index = first; index <= kMaxTrackIndex; ++index) {
        if (auto made = ensure_track(kind, index); !made)
            return std::unexpected(made.error());
        // An occupied track sends the clip one index up, and ensure_track makes the next track
        // when needed, so overlapping clips end up stacked.
        if (!tracks(kind)->at(index)->is_free(range))
            continue;
        Track& track = tracks(kind).make_writable()[index].make_writable();
        if (auto inserted = track.insert_clip(std::move(clip)); !inserted)
            return std::unexpected(inserted.error());
        return index;
    }
    return std::unexpected(too_many_tracks());
}

uint64_t ImportBuilder::media_for_path(const std::filesystem::path& written, const std::string& name, MediaKind kind) {
    const std::filesystem::path path = resolve_imported_path(written, folder_);
    const std::string key = path_key(path);
    // On a match the name and kind passed in are ignored. The position is checked against the
    // list's present size, because project() lets callers change the list behind the maps.
    if (auto found = by_path_.find(key); found != by_path_.end() && found->second < project_.media->size())
        return project_.media->at(found->second)->id;
    document::MediaItem item;
    item.id = fresh_id();
    item.name = name;
    item.path = path;
    item.kind = kind;
    auto& list = project_.media.make_writable();
    list.emplace_back(std::move(item));
    // Both maps are updated together with the list, so a later clip with the same path finds this
    // item.
    by_path_[key] = list.size() - 1;
    position_of_id_[list.back()->id] = list.size() - 1;
    return list.back()->id;
}

size_t ImportBuilder::media_position(uint64_t id) const {
    auto found = position_of_id_.find(id);
    // An unknown id gives the size of the list, one past the last position, so callers must
    // compare before indexing.
    return found == position_of_id_.end() ? project_.media->size() : found->second;
}

std::expected<void, MediaError> ImportBuilder::push_transition(TrackKind kind, size_t index, Transition transition) {
    if (auto made = ensure_track(kind, index); !made)
        return made;
    transition.at = storable_time(transition.at);
    transition.duration = storable_time(transition.duration);
    Track& track = tracks(kind).make_writable()[index].make_writable();
    track.transitions.make_writable().emplace_back(std::move(transition));
    return {};
}

void ImportBuilder::push_marker(Marker marker) {
    marker.time = storable_time(marker.time);
    marker.duration = storable_time(marker.duration);
    sequence_.markers.make_writable().emplace_back(std::move(marker));
}

size_t ImportBuilder::push_caption(document::Caption caption) {
    caption.start = storable_time(caption.start);
    caption.end = storable_time(caption.end);
    auto& captions = sequence_.captions.make_writable();
    captions.emplace_back(std::move(caption));
    return captions.size();
}

// The interrupted sequence is moved to the stack whole, with the tracks made so far, and comes
// back unchanged in end_nested.
void ImportBuilder::begin_nested(Sequence nested) {
    outer_.push_back(std::move(sequence_));
    sequence_ = std::move(nested);
}

// Needs an open begin_nested, as it takes the last entry of outer_. A nested sequence therefore
// enters the project's list before the one that shows it.
uint64_t ImportBuilder::end_nested() {
    const uint64_t id = sequence_.id;
    project_.sequences.make_writable().emplace_back(std::move(sequence_));
    sequence_ = std::move(outer_.back());
    outer_.pop_back();
    return id;
}

uint64_t ImportBuilder::finish() {
    // The id is read before the sequence is moved away.
    const uint64_t id = sequence_.id;
    project_.sequences.make_writable().emplace_back(std::move(sequence_));
    return id;
}

}  // namespace tavel_app::interchange::timeline
