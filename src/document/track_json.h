#pragma once

#include <string>

#include "json/json.h"
#include "document/json_read.h"
#include "document/shared.h"
#include "document/track.h"

namespace document {

// A track from its JSON object, with its clips and transitions; keys it does not know are kept in
// `extra`.
ReadResult<Track> read_track(json::Value&& value);
// A transition from an object (unknown keys dropped) or [id, kind, at, duration, alignment, params].
ReadResult<Transition> read_transition_json(json::Value&& value);

json::Object write_track_json(const Track& track);
json::Object write_transition_json(const Transition& transition);
// Adds key ("video_tracks" or "audio_tracks") with an array of the tracks' objects to out.
void write_tracks_json(std::string key, const SharedList<Track>& tracks, json::Object& out);

}  // namespace document
