#pragma once

#include "json/json.h"
#include "document/json_read.h"
#include "document/sequence.h"
#include "document/shared.h"

namespace document {

// A sequence from its JSON object; keys it does not know are kept in `extra`. Nothing is clamped
// or range-checked here.
ReadResult<Sequence> read_sequence_json(json::Value&& value);
// The value of "video_tracks" or "audio_tracks": an array of track objects.
ReadResult<SharedList<Track>> read_track_list(json::Value&& value);

// The formats, markers, captions and In/Out range, each from an object or an array of its fields
// in order; keys they do not know are dropped.
ReadResult<VideoFormat> read_video_format_json(json::Value&& value);
ReadResult<AudioFormat> read_audio_format_json(json::Value&& value);
ReadResult<Marker> read_marker_json(json::Value&& value);
ReadResult<Caption> read_caption_json(json::Value&& value);
ReadResult<time::TimeRange> read_time_range_json(json::Value&& value);

// The sequence's object: id, name, video, audio, start_frame, video_tracks, audio_tracks,
// markers, captions, in_out (only when set), then the kept keys.
json::Object write_sequence_json(const Sequence& sequence);
// Adds "captions" with one object per caption (start, end, text, and speaker when set).
void write_captions_json(const SharedList<Caption>& captions, json::Object& out);
// Adds "in_out" as {start, duration}.
void write_in_out_json(const time::TimeRange& range, json::Object& out);

}  // namespace document
