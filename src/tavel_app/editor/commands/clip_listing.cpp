/*
 * Turns the clips of a timeline into JSON objects, one for each call of next, until the allowed
 * count or the clips run out. clip_summary picks the tracks of the active sequence and starts the
 * walk; the cursor then supplies the clips and their tracks. The ids of a link group are worked
 * out once and kept in the walk, so later clips of the same group reuse them.
 */
#include "tavel_app/editor/commands/clip_listing.h"

#include <cmath>
#include <span>
#include <string>

#include <fmt/format.h>

#include "document/clip.h"
#include "document/clip_source.h"
#include "document/sequence.h"
#include "document/time/rational.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/move_copy_paste.h"

namespace tavel_app::editor::commands {

// JSON has no way to write infinity or not-a-number, so these become null.
json::Value finite_or_null(double v) {
    if (!std::isfinite(v))
        return nullptr;
    return v;
}

// Rounds in whole milliseconds and then goes back to seconds: 2/3 s is 666.67 ms, so 667, and is
// given as 0.667.
json::Value json_seconds(document::time::Rational t) {
    return finite_or_null(std::round(t.to_seconds() * 1000.0) / 1000.0);
}

namespace {

using document::Clip;
using document::ClipSource;
using document::SharedList;
using document::Track;
using document::time::Rational;

std::string_view kind_name(ClipSource::Kind kind) {
    switch (kind) {
        case ClipSource::Kind::Media:
            return "media";
        case ClipSource::Kind::Sequence:
            return "nested";
        case ClipSource::Kind::Color:
            return "colour";
        case ClipSource::Kind::Title:
            return "title";
        case ClipSource::Kind::Adjustment:
            return "adjustment";
    }
    // Reached only by a value outside the cases above, as each of them returns.
    return "media";
}

}  // namespace

// The two track members are declared before clips_ and so are initialised first. They copy the
// lists before clips_ moves the parameters away; declaring clips_ earlier would reverse that.
ClipSummary::ClipSummary(SharedList<Track> video_tracks, SharedList<Track> audio_tracks, size_t remaining)
    : video_tracks_(video_tracks),
      audio_tracks_(audio_tracks),
      clips_(std::move(video_tracks), std::move(audio_tracks)),
      remaining_(remaining) {}

// The walk meets a group's clips in the order linked_group gives them, so the group found from its
// first clip serves every later member.
const std::vector<uint64_t>& ClipSummary::group_of(uint64_t link, uint64_t first_clip_id) {
    auto found = groups_.find(link);
    if (found != groups_.end())
        return found->second;
    const uint64_t first[] = {first_clip_id};
    // The returned reference stays valid when other groups are added, since growing an
    // unordered_map does not move its elements.
    return groups_.emplace(link, linked_group(video_tracks_, audio_tracks_, first)).first->second;
}

std::optional<json::Object> ClipSummary::next() {
    if (remaining_ == 0)
        return std::nullopt;
    auto step = clips_.next();
    if (!step)
        return std::nullopt;
    // Counted down only once a clip is in hand, so an exhausted walk does not use up the count.
    --remaining_;
    const Clip& clip = *step->clip;

    json::Array linked;
    if (clip.link) {
        for (uint64_t id : group_of(*clip.link, clip.id)) {
            // A clip does not list itself: in a group of 1, 5 and 7, clip 5 gives [1,7]. A clip
            // without a link gives an empty array, not null.
            if (id != clip.id)
                linked.emplace_back(id);
        }
    }

    json::Object object;
    object.insert("id", clip.id);
    // Track numbers start at 1 on each side, so index 0 is V1 among the video tracks and A1 among
    // the audio tracks.
    object.insert("track", fmt::format("{}{}", step->audio ? 'A' : 'V', step->track_index + 1));
    object.insert("kind", kind_name(clip.source.kind()));
    object.insert("name", clip.name);
    object.insert("start", json_seconds(clip.start));
    object.insert("end", json_seconds(Rational::add_approx(clip.start, clip.duration)));
    object.insert("source_in", json_seconds(clip.source_in));
    object.insert("speed", finite_or_null(clip.speed.ratio));
    object.insert("reversed", clip.speed.reverse);
    object.insert("volume_db", finite_or_null(clip.audio->volume_db.number_at(Rational{})));
    object.insert("linked", std::move(linked));
    object.insert("switched_off", !clip.enabled);
    return object;
}

ClipSummary clip_summary(const document::Document& document, size_t remaining) {
    if (const document::Sequence* sequence = find_active_sequence(document))
        return ClipSummary(sequence->video_tracks, sequence->audio_tracks, remaining);
    // Empty track lists let callers use the walk in the same way: the first next() gives nothing.
    return ClipSummary(SharedList<Track>(), SharedList<Track>(), remaining);
}

}  // namespace tavel_app::editor::commands
