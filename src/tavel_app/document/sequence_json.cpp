/*
 * Turns the JSON form of a sequence and its nested records into document values and back. Each
 * record reader hands read_record a key table and a callback; the callback gets a key's index in
 * that table and stores the value in a local record, which is returned only if read_record
 * succeeds. read_sequence_json calls the other readers for its nested values and leaves each track
 * to read_track. Members collected through keep travel in extra, and write_sequence_json puts them
 * back after the known keys. A key table and the case numbers of its switch have to change
 * together.
 */
#include "tavel_app/document/sequence_json.h"

#include "tavel_app/document/frame_rate_text.h"
#include "tavel_app/document/time_json.h"
#include "tavel_app/document/track_json.h"

namespace tavel_app::document {
namespace {

// Joins a reader's result to a field, so that each switch case can be a single return. On failure
// the error moves on and the field stays as it was. T and U may differ as long as a U can be
// assigned to a T: a TimeRange goes straight into the optional in_out this way.
template <class T, class U>
ReadResult<void> assign(T& field, ReadResult<U>&& result) {
    if (!result)
        return std::unexpected(std::move(result.error()));
    field = std::move(*result);
    return {};
}

// A text, or none for null.
ReadResult<void> read_optional_text(std::optional<std::string>& field, json::Value&& v) {
    // An explicit null clears the field; every other value has to pass read_string.
    if (v.is_null()) {
        field.reset();
        return {};
    }
    return assign(field, read_string(std::move(v)));
}

// Takes the rate only as JSON text, so a bare number such as 25 is refused before the parser sees
// it. The text is a view rather than a copy, so it is parsed while v is still alive.
ReadResult<time::FrameRate> read_rate(const json::Value& v) {
    std::optional<std::string_view> text = v.if_string();
    if (!text)
        return std::unexpected(invalid_type(v, "a string"));
    auto rate = parse_frame_rate(*text);
    // The parser's error is wrapped in a ReadError so that it can travel through the same result
    // type as the JSON errors.
    if (!rate)
        return std::unexpected(ReadError{std::move(rate.error())});
    return *rate;
}

// Reads the numerator first and the denominator second: [4, 3] gives numerator 4 and denominator
// 3. An array of another length fails before its elements are looked at.
ReadResult<PixelAspect> read_pixel_aspect(json::Value& v) {
    auto a = read_array(v);
    if (!a)
        return std::unexpected(std::move(a.error()));
    // The first star unwraps the result, the second reaches the array itself; it is used by
    // reference, without a copy.
    const json::Array& array = **a;
    if (array.size() != 2)
        return std::unexpected(invalid_length(array.size(), "an array of 2 integers"));
    PixelAspect aspect;
    // The second number is read only if the first succeeded, so the error returned belongs to the
    // first bad element.
    auto ok = assign(aspect.numerator, read_u32(array[0]));
    if (ok)
        ok = assign(aspect.denominator, read_u32(array[1]));
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return aspect;
}

// Reads every element of a list by the record's reader and wraps each and the list.
template <class T, class ReadOne>
ReadResult<SharedList<T>> read_list(json::Value& value, ReadOne&& read_one) {
    // The elements are moved into read_one, so the source array is used up and should not be read
    // again afterwards. The first element that fails ends the whole read, and the records built up
    // to then are dropped.
    auto a = read_array(value);
    if (!a)
        return std::unexpected(std::move(a.error()));
    std::vector<Shared<T>> list;
    list.reserve((*a)->size());
    for (json::Value& e : **a) {
        auto r = read_one(std::move(e));
        if (!r)
            return std::unexpected(std::move(r.error()));
        list.emplace_back(std::move(*r));
    }
    // The shared list is made once, from the finished vector, so no caller sees a partly read
    // list.
    return SharedList<T>(std::move(list));
}

// Writes the same two keys that read_time_range_json expects; the end is not stored, as it follows
// from start and duration.
json::Object write_time_range(const time::TimeRange& range) {
    json::Object o;
    o.insert("start", time_value(range.start));
    o.insert("duration", time_value(range.duration));
    return o;
}

}  // namespace

ReadResult<VideoFormat> read_video_format_json(json::Value&& value) {
    // The position in this table is the index the callback receives: "width" is 0 and
    // "pixel_aspect" is 4.
    static constexpr std::array<Field, 5> kFields{
        {{"width", true}, {"height", true}, {"rate", true}, {"drop_frame", false}, {"pixel_aspect", false}}};
    VideoFormat f;
    // Fills f by reference while read_record runs, so f must not be used as a result before that
    // call has returned without an error.
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(f.width, read_u32(v));
            case 1:
                return assign(f.height, read_u32(v));
            case 2:
                return assign(f.rate, read_rate(v));
            case 3:
                return assign(f.drop_frame, read_bool(v));
            // Takes index 4, the last key. A key added to the table without a case of its own
            // would also land here and be read as a pixel aspect.
            default:
                return assign(f.pixel_aspect, read_pixel_aspect(v));
        }
    };
    // The result is needed only for its error, as the callback has already filled f. A field whose
    // callback did not run keeps the value from f's default construction.
    auto present = read_record(std::move(value), {"VideoFormat", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return f;
}

ReadResult<AudioFormat> read_audio_format_json(json::Value&& value) {
    static constexpr std::array<Field, 2> kFields{{{"sample_rate", true}, {"channels", true}}};
    AudioFormat f;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        // Both members have the same type, so the conditional yields a reference to the chosen one
        // and assign writes into f directly. With different types it would yield a temporary,
        // which assign could not bind.
        return assign(i == 0 ? f.sample_rate : f.channels, read_u32(v));
    };
    auto present = read_record(std::move(value), {"AudioFormat", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return f;
}

// Reads one element of the sequence's markers list; read_list calls it for each element.
ReadResult<Marker> read_marker_json(json::Value&& value) {
    static constexpr std::array<Field, 6> kFields{{{"id", true},
                                                   {"time", true},
                                                   {"duration", false},
                                                   {"name", false},
                                                   {"note", false},
                                                   {"color", false}}};
    Marker m;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(m.id, read_u64(v));
            case 1:
                // read_time_field takes a pointer because nullptr stands for an absent field. Here
                // the value exists, so its address is passed, along with the key for use in
                // errors.
                return assign(m.time, read_time_field(&v, "time"));
            case 2:
                return assign(m.duration, read_time_field(&v, "duration"));
            case 3:
                return assign(m.name, read_string(std::move(v)));
            case 4:
                return assign(m.note, read_string(std::move(v)));
            default:
                // color is the one field here with a null branch of its own; null leaves the
                // marker without a color.
                return read_optional_text(m.color, std::move(v));
        }
    };
    auto present = read_record(std::move(value), {"Marker", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return m;
}

// A caption is held by its start and end, unlike a time range, which is held by its start and
// duration. The two times are read independently of each other.
ReadResult<Caption> read_caption_json(json::Value&& value) {
    static constexpr std::array<Field, 4> kFields{
        {{"start", true}, {"end", true}, {"text", true}, {"speaker", false}}};
    Caption c;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(c.start, read_time_field(&v, "start"));
            case 1:
                return assign(c.end, read_time_field(&v, "end"));
            case 2:
                return assign(c.text, read_string(std::move(v)));
            default:
                return read_optional_text(c.speaker, std::move(v));
        }
    };
    auto present = read_record(std::move(value), {"Caption", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return c;
}

// Reads the value of the sequence's in_out key once the caller has dealt with null.
ReadResult<time::TimeRange> read_time_range_json(json::Value&& value) {
    static constexpr std::array<Field, 2> kFields{{{"start", true}, {"duration", true}}};
    time::TimeRange r;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        if (i == 0)
            return assign(r.start, read_time_field(&v, "start"));
        return assign(r.duration, read_time_field(&v, "duration"));
    };
    auto present = read_record(std::move(value), {"TimeRange", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return r;
}

// Serves both video_tracks and audio_tracks. The elements keep their order in the list.
ReadResult<SharedList<Track>> read_track_list(json::Value&& value) {
    return read_list<Track>(value, [](json::Value&& e) -> ReadResult<Track> {
        // Tested before the element is moved away, so that the error can still describe the value
        // and name Track as the expected type.
        if (!e.is_object())
            return std::unexpected(invalid_type(e, "Track"));
        return read_track(std::move(e));
    });
}

ReadResult<Sequence> read_sequence_json(json::Value&& value) {
    static constexpr std::array<Field, 10> kFields{{{"id", true},
                                                    {"name", true},
                                                    {"video", true},
                                                    {"audio", false},
                                                    {"start_frame", false},
                                                    {"video_tracks", true},
                                                    {"audio_tracks", true},
                                                    {"markers", false},
                                                    {"captions", false},
                                                    {"in_out", false}}};
    Sequence s;
    // Holds the members passed to keep until the read is over; they cannot go straight into
    // s.extra, which is built from the whole collection.
    std::vector<json::Object::Member> kept;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(s.id, read_u64(v));
            case 1:
                return assign(s.name, read_string(std::move(v)));
            case 2:
                return assign(s.video, read_video_format_json(std::move(v)));
            case 3:
                return assign(s.audio, read_audio_format_json(std::move(v)));
            case 4:
                return assign(s.start_frame, read_i64(v));
            case 5:
                return assign(s.video_tracks, read_track_list(std::move(v)));
            case 6:
                return assign(s.audio_tracks, read_track_list(std::move(v)));
            case 7:
                // Inside the callback v is a named variable and therefore an lvalue, which is what
                // read_list takes. The readers with an rvalue parameter need std::move instead.
                return assign(s.markers, read_list<Marker>(v, read_marker_json));
            case 8:
                return assign(s.captions, read_list<Caption>(v, read_caption_json));
            default:
                // Null means that no range is set, so it must be caught before
                // read_time_range_json, which reads a record.
                if (v.is_null()) {
                    s.in_out.reset();
                    return {};
                }
                return assign(s.in_out, read_time_range_json(std::move(v)));
        }
    };
    auto keep = [&](json::Object::Member&& m) { kept.push_back(std::move(m)); };
    // Passing keep as the last argument is what gathers the extra members; the nested records read
    // in this file pass none.
    auto present = read_record(std::move(value), {"Sequence", false}, kFields, read, keep);
    if (!present)
        return std::unexpected(std::move(present.error()));
    // Runs after read_record has returned, when kept is complete, and empties it into the
    // sequence.
    s.extra = json::collect_kept_keys(std::move(kept));
    return s;
}

// Adds the list to an existing object under "captions", so it can be called apart from
// write_sequence_json, which also uses it. An empty list is written as an empty array.
void write_captions_json(const SharedList<Caption>& captions, json::Object& out) {
    json::Array list;
    list.reserve(captions->size());
    for (const Shared<Caption>& c : *captions) {
        json::Object o;
        o.insert("start", time_value(c->start));
        o.insert("end", time_value(c->end));
        o.insert("text", c->text);
        // Without a speaker the key is left out rather than written as null.
        if (c->speaker)
            o.insert("speaker", *c->speaker);
        list.push_back(std::move(o));
    }
    out.insert("captions", std::move(list));
}

// Takes a plain range, so the caller first has to check that one is set.
void write_in_out_json(const time::TimeRange& range, json::Object& out) {
    out.insert("in_out", write_time_range(range));
}

// Builds the object that read_sequence_json reads. Keys marked false in the reader's table are
// still written with their current values; only in_out, a marker's color and a caption's speaker
// are left out when unset.
json::Object write_sequence_json(const Sequence& s) {
    json::Object o;
    o.insert("id", s.id);
    o.insert("name", s.name);

    json::Object video;
    video.insert("width", s.video.width);
    video.insert("height", s.video.height);
    video.insert("rate", frame_rate_text(s.video.rate));
    video.insert("drop_frame", s.video.drop_frame);
    // Numerator first, the order read_pixel_aspect relies on.
    video.insert("pixel_aspect",
                 json::Array{s.video.pixel_aspect.numerator, s.video.pixel_aspect.denominator});
    o.insert("video", std::move(video));

    json::Object audio;
    audio.insert("sample_rate", s.audio.sample_rate);
    audio.insert("channels", s.audio.channels);
    o.insert("audio", std::move(audio));
    o.insert("start_frame", s.start_frame);

    // Both track lists share one writer, which inserts its array under the key given here.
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
    // With no range set, no key is written, and the next read leaves in_out as the Sequence was
    // constructed.
    if (s.in_out)
        write_in_out_json(*s.in_out, o);
    // The kept members come last, after all known keys are in place.
    write_kept_keys(s.extra, o);
    return o;
}

}  // namespace tavel_app::document
