/*
 * Turns the JSON of a clip into a Clip and back. Reading is driven by tables: each record lists
 * its members, keys and value readers in a kFields array for read_record, and the readers for
 * speed, transform, audio and effects are themselves rows in the clip's table. A nested value that
 * does not read fails the whole clip, so no caller gets a half-filled one. Writing is spelled out
 * key by key, so a new member needs both a table row and an insert. Row order fixes the array form
 * and insert order the written text.
 */
#include "document/clip_json.h"

#include "document/clip_source_json.h"
#include "document/param_json.h"
#include "document/time_json.h"

namespace document {
namespace {

// Indexed by the enum's value, so the names must stay in the order of ConformMode in clip.h; a
// name moved alone would change the meaning of stored clips. ConformMode::frames is 1 and gives
// "frames". The same ties kBlendNames to ClipBlend, where soft_light is 8.
constexpr std::array<std::string_view, 3> kConformNames{"time", "frames", "blend"};
constexpr std::array<std::string_view, 12> kBlendNames{"normal",     "multiply",   "screen", "overlay",
                                                       "add",        "lighten",    "darken", "difference",
                                                       "soft_light", "hard_light", "color",  "luminosity"};

// Takes exactly four numbers. A null, a list of another length or one element that is not a number
// is an error, not a reason to fall back to no crop.
ReadResult<std::array<double, 4>> read_crop(const json::Value& value) {
    const json::Array* array = value.if_array();
    if (array == nullptr)
        return std::unexpected(invalid_type(value, kExpectList));
    // Must come before the loop, which indexes elements 0 to 3 without looking at the size again.
    if (array->size() != 4)
        return std::unexpected(invalid_length(array->size(), "an array of 4 numbers"));
    std::array<double, 4> crop{};
    for (size_t i = 0; i < 4; ++i) {
        // The first element that does not read ends the loop with its own error; the values
        // already stored are in a local and go nowhere.
        if (auto ok = assign(crop[i], read_f64((*array)[i])); !ok)
            return std::unexpected(std::move(ok.error()));
    }
    return crop;
}

json::Value params_value(const Param& p) {
    return write_param_json(p);
}

}  // namespace

// The rows also give the order of the array form: [2] sets ratio to 2 and leaves reverse false and
// keep_pitch true. A row put in the middle would shift the values of arrays already stored.
ReadResult<Speed> read_speed_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&Speed::ratio, read_f64>("ratio", kRequired),
        field<&Speed::reverse, read_bool>("reverse"),
        field<&Speed::keep_pitch, read_bool>("keep_pitch"),
    };
    return read_record(std::move(value), "Speed", kFields);
}

// The five required rows come first, so an array needs at least five values; a sixth sets flip_h,
// and crop can only be reached as the eighth, after both flips.
ReadResult<Transform> read_transform_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&Transform::position, read_param_json>("position", kRequired),
        field<&Transform::scale, read_param_json>("scale", kRequired),
        field<&Transform::rotation, read_param_json>("rotation", kRequired),
        field<&Transform::anchor, read_param_json>("anchor", kRequired),
        field<&Transform::opacity, read_param_json>("opacity", kRequired),
        field<&Transform::flip_h, read_bool>("flip_h"),
        field<&Transform::flip_v, read_bool>("flip_v"),
        field<&Transform::crop, read_crop>("crop"),
    };
    return read_record(std::move(value), "Transform", kFields);
}

// Fades are read as time strings such as "1/2", so a plain number is refused. A key outside the
// table is dropped, since ClipAudio has no place to keep it.
ReadResult<ClipAudio> read_clip_audio_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&ClipAudio::volume_db, read_param_json>("volume_db", kRequired),
        field<&ClipAudio::pan, read_param_json>("pan", kRequired),
        field<&ClipAudio::mute, read_bool>("mute"),
        field<&ClipAudio::fade_in, read_time_value>("fade_in"),
        field<&ClipAudio::fade_out, read_time_value>("fade_out"),
    };
    return read_record(std::move(value), "ClipAudio", kFields);
}

namespace {

// Settings equal to the defaults share the one default record, as clips made in the program do:
// an opened project of plain clips holds one of each instead of one per clip.
template <class T, auto Read>
ReadResult<Shared<T>> read_settings_json(json::Value&& value) {
    // The record is read in full before it is compared, so an entry that spells out every default
    // shares the default record just as a missing entry does.
    ReadResult<T> read = Read(std::move(value));
    if (!read)
        return std::unexpected(std::move(read.error()));
    Shared<T> shared = Shared<T>::shared_default();
    // Compares the contents, not the identity of the records. A transform that differs only in
    // flip_h already gets a record of its own.
    if (*read == *shared)
        return shared;
    return Shared<T>(std::move(*read));
}

}  // namespace

// The kind is taken as any string, with no list to check it against, so an unfamiliar effect name
// survives being read and written.
ReadResult<Effect> read_effect_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&Effect::id, read_u64>("id", kRequired),
        field<&Effect::kind, read_string>("kind", kRequired),
        field<&Effect::enabled, read_bool>("enabled"),
        field<&Effect::params, read_param_map>("params"),
    };
    return read_record(std::move(value), "Effect", kFields);
}

ReadResult<Clip> read_clip_json(json::Value&& value) {
    // A missing key without kRequired leaves the member at its initial value from clip.h. The
    // read_nullable rows also take null, with the same meaning as a missing key, while rows such
    // as "name" and "enabled" refuse it. extra has no row because it receives the keys that match
    // none.
    static constexpr std::array kFields{
        field<&Clip::id, read_u64>("id", kRequired),
        field<&Clip::name, read_string>("name"),
        field<&Clip::source, read_clip_source_json>("source", kRequired),
        field<&Clip::start, read_time_value>("start", kRequired),
        field<&Clip::duration, read_time_value>("duration", kRequired),
        field<&Clip::source_in, read_time_value>("source_in"),
        field<&Clip::speed, read_speed_json>("speed"),
        field<&Clip::conform, read_named<ConformMode, kConformNames>>("conform"),
        field<&Clip::enabled, read_bool>("enabled"),
        field<&Clip::link, read_nullable<read_u64>>("link"),
        field<&Clip::transform, read_settings_json<Transform, read_transform_json>>("transform"),
        field<&Clip::blend, read_named<ClipBlend, kBlendNames>>("blend"),
        field<&Clip::audio, read_settings_json<ClipAudio, read_clip_audio_json>>("audio"),
        field<&Clip::effects, read_shared_list<read_effect_json>>("effects"),
        field<&Clip::time_remap, read_nullable<read_param_json>>("time_remap"),
    };
    return read_record(std::move(value), "Clip", kFields);
}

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
    o.insert("conform", kConformNames[static_cast<size_t>(clip.conform)]);
    o.insert("enabled", clip.enabled);
    // An unset link is left out, not written as null, so a clip read with "link": null comes back
    // without the key.
    if (clip.link)
        o.insert("link", *clip.link);

    const Transform& t = *clip.transform;
    json::Object transform;
    transform.insert("position", params_value(t.position));
    transform.insert("scale", params_value(t.scale));
    transform.insert("rotation", params_value(t.rotation));
    transform.insert("anchor", params_value(t.anchor));
    transform.insert("opacity", params_value(t.opacity));
    transform.insert("flip_h", t.flip_h);
    transform.insert("flip_v", t.flip_v);
    // The same order that read_crop fills: left, top, right, bottom.
    transform.insert("crop", json::Array{t.crop[0], t.crop[1], t.crop[2], t.crop[3]});
    o.insert("transform", std::move(transform));
    o.insert("blend", kBlendNames[static_cast<size_t>(clip.blend)]);

    const ClipAudio& a = *clip.audio;
    json::Object audio;
    audio.insert("volume_db", params_value(a.volume_db));
    audio.insert("pan", params_value(a.pan));
    audio.insert("mute", a.mute);
    audio.insert("fade_in", time_value(a.fade_in));
    audio.insert("fade_out", time_value(a.fade_out));
    o.insert("audio", std::move(audio));

    json::Array effects;
    effects.reserve(clip.effects->size());
    // The list and each effect in it are shared records; both are only read here, so neither has
    // to be made private.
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
    // Comes after all the inserts above, so a kept key ends up behind "effects" and "time_remap"
    // wherever it stood in the text that was read.
    write_kept_keys(clip.extra, o);
    return o;
}

}  // namespace document
