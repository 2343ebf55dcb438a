/*
 * Reads and writes tracks with their clips and transitions as JSON. read_track and
 * read_transition_json fill a local record through read_record callbacks and return it only on
 * success; clips are passed on to read_clip_json. Enumerated fields are stored as names, and the
 * name arrays serve both directions, so their order has to match the numeric values of the enums.
 * Extra track members pass through track.extra and are written back after the known keys.
 */
#include "tavel_app/document/track_json.h"

#include "tavel_app/document/clip_json.h"
#include "tavel_app/document/param_json.h"
#include "tavel_app/document/time_json.h"

namespace tavel_app::document {
namespace {

// The writers index this and the next two arrays with the enum's numeric value. Reordering the
// names or the enumerators alone would change the meaning of stored documents.
constexpr std::array<std::string_view, 2> kTrackKindNames{"video", "audio"};
constexpr std::array<std::string_view, 5> kRoleNames{"none", "dialogue", "music", "effects", "ambience"};
constexpr std::array<std::string_view, 3> kAlignmentNames{"center", "start_at_cut", "end_at_cut"};
// The index of a name is its TransitionKind::Code: "cross_dissolve" is 0 and "other" is 9. The
// last entry has no plain text form in the document; it is there so that the reader can recognize
// it.
constexpr std::array<std::string_view, 10> kTransitionKindNames{
    "cross_dissolve", "dip_to_black", "dip_to_white", "wipe",       "slide",
    "push",           "iris",         "zoom",         "cross_fade", "other"};

// Moves a read value into the field, or passes the error on and leaves the field untouched.
template <class T, class U>
ReadResult<void> assign(T& field, ReadResult<U>&& result) {
    if (!result)
        return std::unexpected(std::move(result.error()));
    field = std::move(*result);
    return {};
}

// A named kind, or {"other": name} for a kind outside the list; the bare name "other" and
// {"other": <not a string>} are refused.
ReadResult<TransitionKind> read_transition_kind(json::Value& value) {
    // Only an object whose single member is "other" counts as a custom kind; every other value,
    // including an object with more members, goes on to the name lookup.
    if (json::Object* o = value.if_object(); o != nullptr && o->size() == 1 && o->member(0).key == "other") {
        json::Value& name = o->value_at(0);
        if (!name.is_string())
            return std::unexpected(invalid_type(name, "a string (the name of the kind)"));
        // The name is not compared with the list: {"other": "wipe"} gives a custom kind called
        // "wipe", not the listed wipe.
        return TransitionKind::other(name.take_string());
    }
    auto index = read_enum_index(value, kTransitionKindNames);
    if (!index)
        return std::unexpected(std::move(index.error()));
    const auto code = static_cast<TransitionKind::Code>(*index);
    // The bare text "other" is found in the array at index 9, so the lookup accepts it. It is
    // refused here because it carries no name for the kind.
    if (code == TransitionKind::Code::other) {
        return std::unexpected(invalid_type(value, "{\"other\": the name of the kind}"));
    }
    return TransitionKind::of(code);
}

// The reverse of read_transition_kind: a custom kind becomes an object holding its name, and the
// rest become plain text. The test for other must come first, as indexing the array would write
// the bare "other" that the reader refuses.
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
    static constexpr std::array<Field, 6> kFields{{{"id", true},
                                                   {"kind", true},
                                                   {"at", true},
                                                   {"duration", true},
                                                   {"alignment", false},
                                                   {"params", false}}};
    // Optional fields whose callback does not run, such as alignment, keep the value given by
    // Transition's default construction.
    Transition tr;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(tr.id, read_u64(v));
            case 1:
                return assign(tr.kind, read_transition_kind(v));
            case 2:
                return assign(tr.at, read_time_field(&v, "at"));
            case 3:
                return assign(tr.duration, read_time_field(&v, "duration"));
            case 4:
                return assign(tr.alignment, read_enum<TransitionAlignment>(v, kAlignmentNames));
            // Takes index 5, "params". A new key needs its own case before this one, or it would
            // be read as a parameter map.
            default:
                return assign(tr.params, read_param_map(std::move(v)));
        }
    };
    auto present = read_record(std::move(value), {"Transition", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return tr;
}

// Reads one track for either list of a sequence; the kind comes from the track's own "kind" key.
ReadResult<Track> read_track(json::Value&& value) {
    static constexpr std::array<Field, 11> kFields{{{"id", true},
                                                    {"kind", true},
                                                    {"name", false},
                                                    {"clips", true},
                                                    {"transitions", false},
                                                    {"locked", false},
                                                    {"muted", false},
                                                    {"solo", false},
                                                    {"volume_db", false},
                                                    {"pan", false},
                                                    {"role", false}}};
    Track track;
    std::vector<json::Object::Member> kept;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(track.id, read_u64(v));
            case 1:
                return assign(track.kind, read_enum<TrackKind>(v, kTrackKindNames));
            case 2:
                return assign(track.name, read_string(std::move(v)));
            // The clips are gathered in a local vector and reach the track only when all of them
            // have been read. One bad clip fails the whole track.
            case 3: {
                auto a = read_array(v);
                if (!a)
                    return std::unexpected(std::move(a.error()));
                std::vector<Shared<Clip>> clips;
                clips.reserve((*a)->size());
                for (json::Value& c : **a) {
                    // Checked before the element is moved, so that the error can describe the
                    // value and name Clip.
                    if (!c.is_object())
                        return std::unexpected(invalid_type(c, "Clip"));
                    auto clip = read_clip_json(std::move(c));
                    if (!clip)
                        return std::unexpected(std::move(clip.error()));
                    clips.emplace_back(std::move(*clip));
                }
                track.clips = SharedList<Clip>(std::move(clips));
                return {};
            }
            case 4: {
                auto a = read_array(v);
                if (!a)
                    return std::unexpected(std::move(a.error()));
                std::vector<Shared<Transition>> transitions;
                transitions.reserve((*a)->size());
                for (json::Value& t : **a) {
                    // The element goes straight to read_transition_json, whose read_record call
                    // deals with the value's type; there is no object test here as there is for
                    // clips.
                    auto tr = read_transition_json(std::move(t));
                    if (!tr)
                        return std::unexpected(std::move(tr.error()));
                    transitions.emplace_back(std::move(*tr));
                }
                track.transitions = SharedList<Transition>(std::move(transitions));
                return {};
            }
            case 5:
                return assign(track.locked, read_bool(v));
            case 6:
                return assign(track.muted, read_bool(v));
            case 7:
                return assign(track.solo, read_bool(v));
            case 8:
                return assign(track.volume_db, read_f64(v));
            case 9:
                return assign(track.pan, read_f64(v));
            // Takes index 10, "role", the last key of the table.
            default:
                return assign(track.role, read_enum<TrackRole>(v, kRoleNames));
        }
    };
    // Moves each extra member into kept, which has to outlive the read_record call.
    auto keep = [&](json::Object::Member&& m) { kept.push_back(std::move(m)); };
    auto present = read_record(std::move(value), {"Track", false}, kFields, read, keep);
    if (!present)
        return std::unexpected(std::move(present.error()));
    // Done after the read has succeeded, when kept holds the full set.
    track.extra = json::collect_kept_keys(std::move(kept));
    return track;
}

// Writes all six keys, including the two that the reader's table marks false.
json::Object write_transition_json(const Transition& tr) {
    json::Object o;
    o.insert("id", tr.id);
    o.insert("kind", write_transition_kind(tr.kind));
    o.insert("at", time_value(tr.at));
    o.insert("duration", time_value(tr.duration));
    // Turns the enum into its name by position, so the value must lie within the array: 0 gives
    // "center" and 2 gives "end_at_cut".
    o.insert("alignment", kAlignmentNames[static_cast<size_t>(tr.alignment)]);
    o.insert("params", write_param_map(tr.params));
    return o;
}

// Writes every known key, defaults included, so a saved track does not depend on the defaults of a
// later reader. Clips and transitions keep their list order.
json::Object write_track_json(const Track& track) {
    json::Object o;
    o.insert("id", track.id);
    o.insert("kind", kTrackKindNames[static_cast<size_t>(track.kind)]);
    o.insert("name", track.name);
    json::Array clips;
    clips.reserve(track.clips->size());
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
    // Puts back what read_track kept, so extra members survive a read followed by a write.
    write_kept_keys(track.extra, o);
    return o;
}

// The key is taken by value and moved into out, so the caller decides which list this is. No
// tracks give an empty array, which still supplies the key that read_sequence_json marks true.
void write_tracks_json(std::string key, const SharedList<Track>& tracks, json::Object& out) {
    json::Array list;
    list.reserve(tracks->size());
    for (const Shared<Track>& t : *tracks)
        list.push_back(write_track_json(*t));
    out.insert(std::move(key), std::move(list));
}

}  // namespace tavel_app::document
