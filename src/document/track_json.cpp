/*
 * Converts tracks and their transitions between JSON values and the document's structs. Reading is
 * driven by tables that tie each key to a member and a reader function, and read_record applies
 * them; a failure comes back as an error in the result. Writing inserts the same keys by hand, so
 * a new member needs both a table row and an insert. Tracks contain transitions and clips, and
 * each level calls the reader or writer of the level below.
 */
#include "document/track_json.h"

#include "document/clip_json.h"
#include "document/param_json.h"
#include "document/time_json.h"

namespace document {
namespace {

// These tables are indexed by enum value when writing, so each must list its names in the order of
// its enum: "music" is index 2, as is TrackRole::music.
constexpr std::array<std::string_view, 2> kTrackKindNames{"video", "audio"};
constexpr std::array<std::string_view, 5> kRoleNames{"none", "dialogue", "music", "effects", "ambience"};
constexpr std::array<std::string_view, 3> kAlignmentNames{"center", "start_at_cut", "end_at_cut"};
// "other" holds index 9, the value of Code::other, so that the reader can recognise the bare word
// and refuse it with a message of its own.
constexpr std::array<std::string_view, 10> kTransitionKindNames{
    "cross_dissolve", "dip_to_black", "dip_to_white", "wipe",       "slide",
    "push",           "iris",         "zoom",         "cross_fade", "other"};

// A named kind, or {"other": name} for a kind outside the list; the bare name "other" and
// {"other": <not a string>} are refused.
ReadResult<TransitionKind> read_transition_kind(json::Value&& value) {
    // The object form is tried before the name table. The name is kept as given, even if it is a
    // listed one: {"other": "wipe"} reads as Code::other with the name "wipe", which is not equal
    // to the plain kind wipe.
    if (json::Object* o = value.if_object(); o != nullptr && o->size() == 1 && o->member(0).key == "other") {
        json::Value& name = o->value_at(0);
        if (!name.is_string())
            return std::unexpected(invalid_type(name, "a string (the name of the kind)"));
        return TransitionKind::other(name.take_string());
    }
    auto index = read_enum_index(value, kTransitionKindNames);
    if (!index)
        return std::unexpected(std::move(index.error()));
    const auto code = static_cast<TransitionKind::Code>(*index);
    // Accepting the bare word would give an `other` kind with no name, and the name is all that
    // tells such kinds apart.
    if (code == TransitionKind::Code::other) {
        return std::unexpected(invalid_type(value, "{\"other\": the name of the kind}"));
    }
    return TransitionKind::of(code);
}

// Mirrors read_transition_kind: a listed kind becomes its plain name and `other` becomes a one-key
// object, so either form reads back as the same kind.
json::Value write_transition_kind(const TransitionKind& kind) {
    if (kind.code == TransitionKind::Code::other) {
        json::Object o;
        o.insert("other", kind.other_name);
        return o;
    }
    return kTransitionKindNames[static_cast<size_t>(kind.code)];
}

}  // namespace

ReadResult<Transition> read_transition_json(json::Value&& value) {
    // The array deduces a single element type, so every row must have the same type. That is why
    // the member and its reader are template arguments and only the key and the flag are passed as
    // values.
    static constexpr std::array kFields{
        field<&Transition::id, read_u64>("id", kRequired),
        field<&Transition::kind, read_transition_kind>("kind", kRequired),
        field<&Transition::at, read_time_value>("at", kRequired),
        field<&Transition::duration, read_time_value>("duration", kRequired),
        field<&Transition::alignment, read_named<TransitionAlignment, kAlignmentNames>>("alignment"),
        field<&Transition::params, read_param_map>("params"),
    };
    return read_record(std::move(value), "Transition", kFields);
}

ReadResult<Track> read_track(json::Value&& value) {
    // clip_index and moved_run have no row because they are not part of the stored data: the index
    // is built on the first lookup, and the run only describes an edit made in memory.
    static constexpr std::array kFields{
        field<&Track::id, read_u64>("id", kRequired),
        field<&Track::kind, read_named<TrackKind, kTrackKindNames>>("kind", kRequired),
        field<&Track::name, read_string>("name"),
        field<&Track::clips, read_shared_list<read_clip_json>>("clips", kRequired),
        field<&Track::transitions, read_shared_list<read_transition_json>>("transitions"),
        field<&Track::locked, read_bool>("locked"),
        field<&Track::muted, read_bool>("muted"),
        field<&Track::solo, read_bool>("solo"),
        field<&Track::volume_db, read_f64>("volume_db"),
        field<&Track::pan, read_f64>("pan"),
        field<&Track::role, read_named<TrackRole, kRoleNames>>("role"),
    };
    return read_record(std::move(value), "Track", kFields);
}

// Every member is written even when it holds its default, so an alignment of center still appears
// in the output.
json::Object write_transition_json(const Transition& tr) {
    json::Object o;
    o.insert("id", tr.id);
    o.insert("kind", write_transition_kind(tr.kind));
    o.insert("at", time_value(tr.at));
    o.insert("duration", time_value(tr.duration));
    o.insert("alignment", kAlignmentNames[static_cast<size_t>(tr.alignment)]);
    o.insert("params", write_param_map(tr.params));
    return o;
}

json::Object write_track_json(const Track& track) {
    json::Object o;
    o.insert("id", track.id);
    o.insert("kind", kTrackKindNames[static_cast<size_t>(track.kind)]);
    o.insert("name", track.name);
    json::Array clips;
    clips.reserve(track.clips->size());
    // The list holds shared records, so each is dereferenced to write its contents. Sharing is not
    // recorded: a clip shared by two tracks is written out in full in both.
    for (const Shared<Clip>& c : *track.clips)
        clips.push_back(write_clip_json(*c));
    o.insert("clips", std::move(clips));
    json::Array transitions;
    transitions.reserve(track.transitions->size());
    for (const Shared<Transition>& t : *track.transitions)
        transitions.push_back(write_transition_json(*t));
    o.insert("transitions", std::move(transitions));
    o.insert("locked", track.locked);
    o.insert("muted", track.muted);
    o.insert("solo", track.solo);
    o.insert("volume_db", track.volume_db);
    o.insert("pan", track.pan);
    o.insert("role", kRoleNames[static_cast<size_t>(track.role)]);
    // The kept keys come after the known ones, so unknown settings are carried into the written
    // object.
    write_kept_keys(track.extra, o);
    return o;
}

// Adds the whole list to `out` under the given key, in track order. An empty list still writes the
// key, with an empty array.
void write_tracks_json(std::string key, const SharedList<Track>& tracks, json::Object& out) {
    json::Array list;
    list.reserve(tracks->size());
    for (const Shared<Track>& t : *tracks)
        list.push_back(write_track_json(*t));
    out.insert(std::move(key), std::move(list));
}

}  // namespace document
