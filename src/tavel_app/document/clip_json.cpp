/*
 * Converts a clip between its JSON object and the Clip structure, in both directions. Each reader
 * pairs a table of keys with a callback that gets a key's index and its value; read_record drives
 * the two, and the first error is passed up unchanged. read_clip_json calls the smaller readers
 * for speed, transform, audio and effects, while write_clip_json builds all those nested objects
 * itself. Members that belong to no field of a clip are kept in clip.extra and written back at the
 * end. The key tables, the callbacks' indices and the written keys must be changed together.
 */
#include "tavel_app/document/clip_json.h"

#include "tavel_app/document/clip_source_json.h"
#include "tavel_app/document/param_json.h"
#include "tavel_app/document/time_json.h"

namespace tavel_app::document {
namespace {

// The writer indexes this array with the numeric value of ConformMode, so the names must stand in
// the enumerators' order: value 1 is written as "frames". A new enumerator needs its name here, or
// the index runs past the end.
constexpr std::array<std::string_view, 3> kConformNames{"time", "frames", "blend"};
// The same rule holds for ClipBlend, whose value 8 is written as "soft_light". Reordering the
// names would change the meaning of documents already saved.
constexpr std::array<std::string_view, 12> kBlendNames{"normal",     "multiply",   "screen", "overlay",
                                                       "add",        "lighten",    "darken", "difference",
                                                       "soft_light", "hard_light", "color",  "luminosity"};

// Stores a read value into a field, or hands the error on.
template <class T, class U>
ReadResult<void> assign(T& field, ReadResult<U>&& result) {
    // On an error the field keeps its former value. T and U may differ, which lets a plain number
    // or Param be stored into an optional field such as clip.link or clip.time_remap.
    if (!result)
        return std::unexpected(std::move(result.error()));
    field = std::move(*result);
    return {};
}

ReadResult<void> read_param_into(Param& field, json::Value&& v) {
    return assign(field, read_param_json(std::move(v)));
}

// Accepts an array of exactly four numbers and fails at the first element that is not one. A
// three-element array is reported with its length 3 next to the expected form, rather than being
// padded with zeros.
ReadResult<std::array<double, 4>> read_crop(json::Value& value) {
    auto a = read_array(value);
    if (!a)
        return std::unexpected(std::move(a.error()));
    const json::Array& array = **a;
    if (array.size() != 4)
        return std::unexpected(invalid_length(array.size(), "an array of 4 numbers"));
    std::array<double, 4> crop{};
    for (size_t i = 0; i < 4; ++i) {
        auto n = read_f64(array[i]);
        if (!n)
            return std::unexpected(std::move(n.error()));
        crop[i] = *n;
    }
    return crop;
}

json::Value params_value(const Param& p) {
    return write_param_json(p);
}

}  // namespace

// The callback's index is the position in kFields, so 0 is ratio, 1 is reverse and 2 is
// keep_pitch. A field the callback is not called for keeps the value that Speed itself starts
// with.
ReadResult<Speed> read_speed_json(json::Value&& value) {
    static constexpr std::array<Field, 3> kFields{
        {{"ratio", true}, {"reverse", false}, {"keep_pitch", false}}};
    Speed speed;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        if (i == 0)
            return assign(speed.ratio, read_f64(v));
        // The conditional picks the field itself, not a copy of it, so assign writes straight into
        // speed.
        return assign(i == 1 ? speed.reverse : speed.keep_pitch, read_bool(v));
    };
    auto present = read_record(std::move(value), {"Speed", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return speed;
}

// Indices 0 to 4 are parameters read by read_param_into, 5 and 6 are plain flags, and the default
// branch is crop. A ninth key needs its own case before the default, or its value would be read as
// a crop.
ReadResult<Transform> read_transform_json(json::Value&& value) {
    static constexpr std::array<Field, 8> kFields{{{"position", true},
                                                   {"scale", true},
                                                   {"rotation", true},
                                                   {"anchor", true},
                                                   {"opacity", true},
                                                   {"flip_h", false},
                                                   {"flip_v", false},
                                                   {"crop", false}}};
    Transform t;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return read_param_into(t.position, std::move(v));
            case 1:
                return read_param_into(t.scale, std::move(v));
            case 2:
                return read_param_into(t.rotation, std::move(v));
            case 3:
                return read_param_into(t.anchor, std::move(v));
            case 4:
                return read_param_into(t.opacity, std::move(v));
            case 5:
                return assign(t.flip_h, read_bool(v));
            case 6:
                return assign(t.flip_v, read_bool(v));
            default:
                return assign(t.crop, read_crop(v));
        }
    };
    auto present = read_record(std::move(value), {"Transform", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return t;
}

// Volume and pan are read as parameters, mute as a flag and the two fades as times. The default
// branch stands for index 4, fade_out, so a key added after it needs a case of its own.
ReadResult<ClipAudio> read_clip_audio_json(json::Value&& value) {
    static constexpr std::array<Field, 5> kFields{
        {{"volume_db", true}, {"pan", true}, {"mute", false}, {"fade_in", false}, {"fade_out", false}}};
    ClipAudio audio;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return read_param_into(audio.volume_db, std::move(v));
            case 1:
                return read_param_into(audio.pan, std::move(v));
            case 2:
                return assign(audio.mute, read_bool(v));
            case 3:
                // The key is passed along with the value, so it has to match the name at this
                // index in kFields.
                return assign(audio.fade_in, read_time_field(&v, "fade_in"));
            default:
                return assign(audio.fade_out, read_time_field(&v, "fade_out"));
        }
    };
    auto present = read_record(std::move(value), {"ClipAudio", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return audio;
}

// Reads one entry of a clip's effects list. kind is taken as any string and not compared with a
// list of known effects here, and params goes to read_param_map as a whole.
ReadResult<Effect> read_effect_json(json::Value&& value) {
    static constexpr std::array<Field, 4> kFields{
        {{"id", true}, {"kind", true}, {"enabled", false}, {"params", false}}};
    Effect effect;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(effect.id, read_u64(v));
            case 1:
                return assign(effect.kind, read_string(std::move(v)));
            case 2:
                return assign(effect.enabled, read_bool(v));
            default:
                return assign(effect.params, read_param_map(std::move(v)));
        }
    };
    auto present = read_record(std::move(value), {"Effect", true}, kFields, read);
    if (!present)
        return std::unexpected(std::move(present.error()));
    return effect;
}

ReadResult<Clip> read_clip_json(json::Value&& value) {
    static constexpr std::array<Field, 15> kFields{{{"id", true},
                                                    {"name", false},
                                                    {"source", true},
                                                    {"start", true},
                                                    {"duration", true},
                                                    {"source_in", false},
                                                    {"speed", false},
                                                    {"conform", false},
                                                    {"enabled", false},
                                                    {"link", false},
                                                    {"transform", false},
                                                    {"blend", false},
                                                    {"audio", false},
                                                    {"effects", false},
                                                    {"time_remap", false}}};
    Clip clip;
    // Filled by keep while read_record runs, and turned into clip.extra once the record has been
    // read without error.
    std::vector<json::Object::Member> kept;
    auto read = [&](size_t i, json::Value&& v) -> ReadResult<void> {
        switch (i) {
            case 0:
                return assign(clip.id, read_u64(v));
            case 1:
                return assign(clip.name, read_string(std::move(v)));
            case 2:
                return assign(clip.source, read_clip_source_json(std::move(v)));
            case 3:
                return assign(clip.start, read_time_field(&v, "start"));
            case 4:
                return assign(clip.duration, read_time_field(&v, "duration"));
            case 5:
                return assign(clip.source_in, read_time_field(&v, "source_in"));
            case 6:
                return assign(clip.speed, read_speed_json(std::move(v)));
            case 7:
                return assign(clip.conform, read_enum<ConformMode>(v, kConformNames));
            case 8:
                return assign(clip.enabled, read_bool(v));
            case 9:
                // A null link means the same as no link. The value has to be tested first, because
                // read_u64 would otherwise be given a null to read as a number.
                if (v.is_null()) {
                    clip.link.reset();
                    return {};
                }
                return assign(clip.link, read_u64(v));
            case 10:
                return assign(clip.transform, read_transform_json(std::move(v)));
            case 11:
                return assign(clip.blend, read_enum<ClipBlend>(v, kBlendNames));
            case 12:
                return assign(clip.audio, read_clip_audio_json(std::move(v)));
            case 13: {
                // The result points at the array inside v, so the loop below can move each element
                // out instead of copying it.
                auto a = read_array(v);
                if (!a)
                    return std::unexpected(std::move(a.error()));
                // The list is gathered in a local vector and put into the clip after the last
                // effect has been read. One bad effect therefore fails the whole clip instead of
                // being dropped. The order of the array is kept.
                std::vector<Shared<Effect>> effects;
                effects.reserve((*a)->size());
                for (json::Value& e : **a) {
                    auto effect = read_effect_json(std::move(e));
                    if (!effect)
                        return std::unexpected(std::move(effect.error()));
                    effects.emplace_back(std::move(*effect));
                }
                clip.effects = SharedList<Effect>(std::move(effects));
                return {};
            }
            // Index 14, time_remap. As with link, null clears the optional, and any other value
            // must read as a parameter.
            default:
                if (v.is_null()) {
                    clip.time_remap.reset();
                    return {};
                }
                return assign(clip.time_remap, read_param_json(std::move(v)));
        }
    };
    auto keep = [&](json::Object::Member&& m) { kept.push_back(std::move(m)); };
    // Clip is the one record here read with false after its name and with a keep callback. The
    // others pass true and have nowhere to put further members.
    auto present = read_record(std::move(value), {"Clip", false}, kFields, read, keep);
    if (!present)
        return std::unexpected(std::move(present.error()));
    clip.extra = json::collect_kept_keys(std::move(kept));
    return clip;
}

// Writes keys in a fixed order, so equal clips give their members in the same sequence. Fields at
// their default values are written too; link and time_remap are the two left out when empty. The
// keys must match the tables in the readers above, or a written value would not find its field
// when read back.
json::Object write_clip_json(const Clip& clip) {
    json::Object o;
    o.insert("id", clip.id);
    o.insert("name", clip.name);
    o.insert("source", write_clip_source_json(clip.source));
    o.insert("start", time_value(clip.start));
    o.insert("duration", time_value(clip.duration));
    o.insert("source_in", time_value(clip.source_in));

    json::Object speed;
    speed.insert("ratio", clip.speed.ratio);
    speed.insert("reverse", clip.speed.reverse);
    speed.insert("keep_pitch", clip.speed.keep_pitch);
    o.insert("speed", std::move(speed));
    // Turns the enum value into its position in the name list, so the value must lie from 0 to 2
    // here, and from 0 to 11 for blend below.
    o.insert("conform", kConformNames[static_cast<size_t>(clip.conform)]);
    o.insert("enabled", clip.enabled);
    if (clip.link)
        o.insert("link", *clip.link);

    const Transform& t = clip.transform;
    json::Object transform;
    transform.insert("position", params_value(t.position));
    transform.insert("scale", params_value(t.scale));
    transform.insert("rotation", params_value(t.rotation));
    transform.insert("anchor", params_value(t.anchor));
    transform.insert("opacity", params_value(t.opacity));
    transform.insert("flip_h", t.flip_h);
    transform.insert("flip_v", t.flip_v);
    // Written as a bare array of four numbers in index order, the form that read_crop demands.
    transform.insert("crop", json::Array{t.crop[0], t.crop[1], t.crop[2], t.crop[3]});
    o.insert("transform", std::move(transform));
    o.insert("blend", kBlendNames[static_cast<size_t>(clip.blend)]);

    const ClipAudio& a = clip.audio;
    json::Object audio;
    audio.insert("volume_db", params_value(a.volume_db));
    audio.insert("pan", params_value(a.pan));
    audio.insert("mute", a.mute);
    audio.insert("fade_in", time_value(a.fade_in));
    audio.insert("fade_out", time_value(a.fade_out));
    o.insert("audio", std::move(audio));

    // The array is written even when the clip has no effects, and its order is that of the list.
    // The effects are reached through their shared handles and just read, so other holders of the
    // same effect are not disturbed.
    json::Array effects;
    effects.reserve(clip.effects->size());
    for (const Shared<Effect>& e : *clip.effects) {
        json::Object effect;
        effect.insert("id", e->id);
        effect.insert("kind", e->kind);
        effect.insert("enabled", e->enabled);
        effect.insert("params", write_param_map(e->params));
        effects.push_back(std::move(effect));
    }
    o.insert("effects", std::move(effects));
    if (clip.time_remap)
        o.insert("time_remap", write_param_json(*clip.time_remap));
    // Comes after the known keys, so members kept from the document that was read follow the
    // clip's own.
    write_kept_keys(clip.extra, o);
    return o;
}

}  // namespace tavel_app::document
