/*
 * Converts a sequence and its parts between JSON values and the structs of sequence.h. Reading is
 * driven by tables: each record reader pairs a member with a value reader, a key and a required
 * flag, and read_record works through that table. read_sequence_json names the other readers in
 * its own table, so nested values are read on the way and a failure comes back as the error side
 * of ReadResult. Writing is spelled out by hand, because the order of the inserts is the order of
 * the keys in the text.
 */
#include "document/sequence_json.h"

#include "document/frame_rate_text.h"
#include "document/time_json.h"
#include "document/track_json.h"

namespace document {
namespace {

// A pixel aspect has only the array form, so it is read by hand instead of through read_record. An
// object is refused as a wrong type.
ReadResult<PixelAspect> read_pixel_aspect(const json::Value& v) {
    const json::Array* array = v.if_array();
    if (array == nullptr)
        return std::unexpected(invalid_type(v, kExpectList));
    // Must come before the indexing below, which relies on exactly two elements: [1] and [1, 1, 1]
    // both end here.
    if (array->size() != 2)
        return std::unexpected(invalid_length(array->size(), "an array of 2 integers"));
    PixelAspect aspect;
    auto ok = assign(aspect.numerator, read_u32((*array)[0]));
    // The second part is read only when the first was good, so the error reported is that of the
    // first bad part.
    if (ok)
        ok = assign(aspect.denominator, read_u32((*array)[1]));
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return aspect;
}

json::Object write_time_range(const time::TimeRange& range) {
    json::Object o;
    o.insert("start", time_value(range.start));
    o.insert("duration", time_value(range.duration));
    return o;
}

}  // namespace

// The order of the table is also the order of the array form: [640, 480, '29.97'] fills width,
// height and rate, and leaves the last two at their defaults. Moving an entry would change what
// such arrays mean.
ReadResult<VideoFormat> read_video_format_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&VideoFormat::width, read_u32>("width", kRequired),
        field<&VideoFormat::height, read_u32>("height", kRequired),
        field<&VideoFormat::rate, read_frame_rate_value>("rate", kRequired),
        field<&VideoFormat::drop_frame, read_bool>("drop_frame"),
        field<&VideoFormat::pixel_aspect, read_pixel_aspect>("pixel_aspect"),
    };
    return read_record(std::move(value), "VideoFormat", kFields);
}

// Both fields are required once "audio" is present. The defaults of 48000 and 2 apply only when
// the whole key is absent from the sequence.
ReadResult<AudioFormat> read_audio_format_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&AudioFormat::sample_rate, read_u32>("sample_rate", kRequired),
        field<&AudioFormat::channels, read_u32>("channels", kRequired),
    };
    return read_record(std::move(value), "AudioFormat", kFields);
}

// The two required fields come first, so an array may hold 2 to 6 elements. A color may be absent
// or null; both leave the optional empty.
ReadResult<Marker> read_marker_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&Marker::id, read_u64>("id", kRequired),
        field<&Marker::time, read_time_value>("time", kRequired),
        field<&Marker::duration, read_time_value>("duration"),
        field<&Marker::name, read_string>("name"),
        field<&Marker::note, read_string>("note"),
        field<&Marker::color, read_nullable<read_string>>("color"),
    };
    return read_record(std::move(value), "Marker", kFields);
}

ReadResult<Caption> read_caption_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&Caption::start, read_time_value>("start", kRequired),
        field<&Caption::end, read_time_value>("end", kRequired),
        field<&Caption::text, read_string>("text", kRequired),
        field<&Caption::speaker, read_nullable<read_string>>("speaker"),
    };
    return read_record(std::move(value), "Caption", kFields);
}

// A range needs both its parts. The null that "in_out" may hold is dealt with by read_nullable in
// the sequence's table, not here.
ReadResult<time::TimeRange> read_time_range_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&time::TimeRange::start, read_time_value>("start", kRequired),
        field<&time::TimeRange::duration, read_time_value>("duration", kRequired),
    };
    return read_record(std::move(value), "TimeRange", kFields);
}

ReadResult<SharedList<Track>> read_track_list(json::Value&& value) {
    return read_shared_list<read_track>(std::move(value));
}

// There is no entry for `extra`: a key missing from this table is what ends up there, so adding an
// entry takes that key out of the kept ones. Both track lists are required, even when empty, while
// markers and captions may be absent.
ReadResult<Sequence> read_sequence_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&Sequence::id, read_u64>("id", kRequired),
        field<&Sequence::name, read_string>("name", kRequired),
        field<&Sequence::video, read_video_format_json>("video", kRequired),
        field<&Sequence::audio, read_audio_format_json>("audio"),
        field<&Sequence::start_frame, read_i64>("start_frame"),
        field<&Sequence::video_tracks, read_track_list>("video_tracks", kRequired),
        field<&Sequence::audio_tracks, read_track_list>("audio_tracks", kRequired),
        field<&Sequence::markers, read_shared_list<read_marker_json>>("markers"),
        field<&Sequence::captions, read_shared_list<read_caption_json>>("captions"),
        field<&Sequence::in_out, read_nullable<read_time_range_json>>("in_out"),
    };
    return read_record(std::move(value), "Sequence", kFields);
}

// An empty list still writes "captions":[], so the key is present in every sequence written.
void write_captions_json(const SharedList<Caption>& captions, json::Object& out) {
    json::Array list;
    list.reserve(captions->size());
    for (const Shared<Caption>& c : *captions) {
        json::Object o;
        o.insert("start", time_value(c->start));
        o.insert("end", time_value(c->end));
        o.insert("text", c->text);
        // An unset speaker is left out instead of written as null; the reader takes both as no
        // speaker.
        if (c->speaker)
            o.insert("speaker", *c->speaker);
        list.push_back(std::move(o));
    }
    out.insert("captions", std::move(list));
}

void write_in_out_json(const time::TimeRange& range, json::Object& out) {
    out.insert("in_out", write_time_range(range));
}

json::Object write_sequence_json(const Sequence& s) {
    json::Object o;
    o.insert("id", s.id);
    o.insert("name", s.name);

    json::Object video;
    video.insert("width", s.video.width);
    video.insert("height", s.video.height);
    // The rate is written as a fraction whatever form it was read from: '25' comes back as '25/1'
    // and '29.97' as '30000/1001'.
    video.insert("rate", frame_rate_text(s.video.rate));
    video.insert("drop_frame", s.video.drop_frame);
    video.insert("pixel_aspect",
                 json::Array{s.video.pixel_aspect.numerator, s.video.pixel_aspect.denominator});
    o.insert("video", std::move(video));

    json::Object audio;
    audio.insert("sample_rate", s.audio.sample_rate);
    audio.insert("channels", s.audio.channels);
    o.insert("audio", std::move(audio));
    o.insert("start_frame", s.start_frame);

    write_tracks_json("video_tracks", s.video_tracks, o);
    write_tracks_json("audio_tracks", s.audio_tracks, o);

    json::Array markers;
    markers.reserve(s.markers->size());
    for (const Shared<Marker>& m : *s.markers) {
        json::Object mo;
        mo.insert("id", m->id);
        mo.insert("time", time_value(m->time));
        mo.insert("duration", time_value(m->duration));
        mo.insert("name", m->name);
        mo.insert("note", m->note);
        if (m->color)
            mo.insert("color", *m->color);
        markers.push_back(std::move(mo));
    }
    o.insert("markers", std::move(markers));
    write_captions_json(s.captions, o);
    // A sequence read with "in_out": null is written without the key.
    if (s.in_out)
        write_in_out_json(*s.in_out, o);
    // Kept keys go last, in their own order, so one that stood before "markers" in the input moves
    // behind the known keys.
    write_kept_keys(s.extra, o);
    return o;
}

}  // namespace document
