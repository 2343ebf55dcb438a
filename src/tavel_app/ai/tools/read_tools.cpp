/*
 * Builds the answers to the assistant's questions about the open projects, the tracks, the clips
 * and the markers, reading the document and changing nothing. The list functions share one shape:
 * fill an array of rows, note its size, move it into a data object, and return that object with a
 * sentence giving the count. A project summary is a bare JSON value, which a caller can hand to
 * the status answer as its current project. Members are inserted in a fixed sequence, and the
 * tests compare the written text exactly, so reordering the inserts changes the answers.
 */
#include "tavel_app/ai/tools/read_tools.h"

#include <string>

#include <fmt/format.h>

#include "tavel_app/editor/commands/clip_listing.h"

namespace tavel_app::ai::tools {
namespace {

using document::Track;

using editor::commands::finite_or_null;
using editor::commands::json_seconds;

// The none role leaves the switch by break and shares the final return, so a value outside the
// enumeration also reads as "none". With no default case, a compiler can still warn when a new
// role is not handled here.
std::string_view role_name(document::TrackRole role) {
    switch (role) {
        case document::TrackRole::dialogue:
            return "dialogue";
        case document::TrackRole::music:
            return "music";
        case document::TrackRole::effects:
            return "effects";
        case document::TrackRole::ambience:
            return "ambience";
        case document::TrackRole::none:
            break;
    }
    return "none";
}

// The caller supplies the label and the audio flag because the label comes from the track's
// position in its list, not from the track itself. A volume that is not finite is written as null,
// since JSON has no such number.
json::Value track_info(const Track& track, std::string label, bool audio) {
    json::Object o;
    o.insert("id", track.id);
    o.insert("label", std::move(label));
    o.insert("kind", audio ? "audio" : "video");
    o.insert("name", track.name);
    o.insert("locked", track.locked);
    o.insert("hidden_or_muted", track.muted);
    o.insert("solo", track.solo);
    o.insert("volume_db", finite_or_null(track.volume_db));
    o.insert("carries", role_name(track.role));
    o.insert("clips", static_cast<uint64_t>(track.clips->size()));
    return o;
}

}  // namespace

json::Value project_summary(std::string_view project, document::time::Rational playhead, uint64_t missing_media,
                            const document::Sequence& s) {
    uint64_t clips = 0;
    // Counts clips on video and audio tracks alike, locked and muted ones included, so a linked
    // picture and sound count as two.
    for (const auto* tracks : {&s.video_tracks, &s.audio_tracks})
        for (const auto& track : **tracks)
            clips += track->clips->size();
    json::Object o;
    o.insert("project", project);
    o.insert("sequence", s.name);
    o.insert("width", static_cast<uint64_t>(s.video.width));
    o.insert("height", static_cast<uint64_t>(s.video.height));
    // Both parts become doubles before the division, so 30000/1001 gives 29.97 and not the whole
    // number 29.
    o.insert("fps", finite_or_null(static_cast<double>(s.video.rate.numerator) /
                                   static_cast<double>(s.video.rate.denominator)));
    o.insert("seconds", json_seconds(s.duration()));
    o.insert("video_tracks", static_cast<uint64_t>(s.video_tracks->size()));
    o.insert("audio_tracks", static_cast<uint64_t>(s.audio_tracks->size()));
    o.insert("clips", clips);
    o.insert("markers", static_cast<uint64_t>(s.markers->size()));
    o.insert("captions", static_cast<uint64_t>(s.captions->size()));
    o.insert("playhead", json_seconds(playhead));
    o.insert("missing_media", missing_media);
    return o;
}

ToolOutput app_status(const editor::tab::Editor& editor, std::optional<json::Value> current) {
    json::Array projects;
    for (const editor::tab::DocumentTab& tab : editor.tabs()) {
        json::Object p;
        p.insert("name", tab.name);
        // Unsaved follows the position in the history, so undoing back to the saved step makes the
        // project count as saved again.
        p.insert("unsaved", !tab.history.is_at_saved_step());
        projects.push_back(std::move(p));
    }
    json::Object data;
    // The size has to be read before the array is moved into the data object; the text is
    // formatted after that move.
    const size_t count = projects.size();
    data.insert("projects", std::move(projects));
    data.insert("current", current ? std::move(*current) : json::Value());
    return ToolOutput{fmt::format("{} projects open.", count), json::Value(std::move(data)), std::nullopt};
}

ToolOutput list_tracks(const document::Sequence& s) {
    json::Array rows;
    // Counts down so the topmost video track comes first: with two tracks the rows are V2, then
    // V1. The test comes before the decrement, so the unsigned index ends cleanly at zero and an
    // empty list gives no rows.
    for (size_t i = s.video_tracks->size(); i-- > 0;)
        rows.push_back(track_info(*(*s.video_tracks)[i], fmt::format("V{}", i + 1), false));
    for (size_t i = 0; i < s.audio_tracks->size(); ++i)
        rows.push_back(track_info(*(*s.audio_tracks)[i], fmt::format("A{}", i + 1), true));
    const size_t count = rows.size();
    json::Object data;
    data.insert("tracks", std::move(rows));
    return ToolOutput{fmt::format("{} tracks.", count), json::Value(std::move(data)), std::nullopt};
}

ToolOutput list_clips(const document::Sequence& s) {
    // The walk is given the limit and the loop ends when it yields no more rows. The count in the
    // text is therefore of the rows listed: a sequence of 6000 clips answers "5000 clips."
    editor::commands::ClipSummary walk(s.video_tracks, s.audio_tracks, kMaxListedClips);
    json::Array rows;
    while (auto row = walk.next())
        rows.push_back(std::move(*row));
    const size_t count = rows.size();
    json::Object data;
    data.insert("clips", std::move(rows));
    return ToolOutput{fmt::format("{} clips.", count), json::Value(std::move(data)), std::nullopt};
}

ToolOutput list_markers(const document::Sequence& s) {
    json::Array rows;
    for (const auto& marker : *s.markers) {
        json::Object o;
        o.insert("name", marker->name);
        o.insert("at", json_seconds(marker->time));
        rows.push_back(std::move(o));
    }
    const size_t count = rows.size();
    json::Object data;
    data.insert("markers", std::move(rows));
    return ToolOutput{fmt::format("{} markers.", count), json::Value(std::move(data)), std::nullopt};
}

}  // namespace tavel_app::ai::tools
