#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "json/json.h"
#include "document/kept_keys.h"
#include "document/clip_source.h"
#include "document/param.h"
#include "document/shared.h"
#include "document/time/rational.h"

namespace document {

// Playback rate, direction and pitch handling.
struct Speed {
    double ratio = 1.0;
    bool reverse = false;
    bool keep_pitch = true;
    bool operator==(const Speed&) const = default;
};

// Placement of a clip's picture.
struct Transform {
    Param position = Param::constant(ParamValue::point(0.0, 0.0));
    Param scale = Param::constant(ParamValue::number(100.0));   // percent
    Param rotation = Param::constant(ParamValue::number(0.0));  // degrees
    Param anchor = Param::constant(ParamValue::point(0.0, 0.0));
    Param opacity = Param::constant(ParamValue::number(100.0));  // percent
    bool flip_h = false;
    bool flip_v = false;
    // Left, top, right, bottom, in percent of the picture's width or height.
    std::array<double, 4> crop{};
    bool operator==(const Transform&) const = default;
};

// A clip's sound settings.
struct ClipAudio {
    Param volume_db = Param::constant(ParamValue::number(0.0));
    Param pan = Param::constant(ParamValue::number(0.0));
    bool mute = false;
    time::Rational fade_in;
    time::Rational fade_out;
    bool operator==(const ClipAudio&) const = default;
};

// One effect of a clip: `kind` names it ("glow"), kept as written.
struct Effect {
    uint64_t id = 0;
    std::string kind;
    bool enabled = true;
    ParamMap params;
    bool operator==(const Effect&) const = default;
};

enum class ConformMode : uint8_t { time, frames, blend };

enum class ClipBlend : uint8_t {
    normal,
    multiply,
    screen,
    overlay,
    add,
    lighten,
    darken,
    difference,
    soft_light,
    hard_light,
    color,
    luminosity,
};

// One piece of material on a track: [start, start + duration) of the sequence plays the source
// from source_in on. The picture and sound settings are shared records of their own: a clip moved
// along its track, which every ripple does to all later clips while the undo history still holds
// them, copies a small record and shares the settings with the one it came from. Reads go through
// `->`, changes through make_writable().
struct Clip {
    uint64_t id = 0;
    std::string name;
    ClipSource source;
    time::Rational start;
    time::Rational duration;
    time::Rational source_in;
    Speed speed;
    ConformMode conform = ConformMode::time;
    bool enabled = true;
    // Clips that carry the same link value move, split and select together.
    std::optional<uint64_t> link;
    Shared<Transform> transform = Shared<Transform>::shared_default();
    ClipBlend blend = ClipBlend::normal;
    Shared<ClipAudio> audio = Shared<ClipAudio>::shared_default();
    SharedList<Effect> effects;
    // When set, the source time in seconds as a function of the time inside the clip.
    std::optional<Param> time_remap;
    // Keys of the clip's JSON object that this program does not know, kept in their order.
    KeptKeys extra;

    // A clip with the reader's defaults for everything but the four given fields.
    static Clip make(uint64_t id, ClipSource source, time::Rational start, time::Rational duration);

    // start + duration.
    time::Rational end() const;
    // The source time shown at a timeline time (clamped to the clip); time_remap, when set, decides.
    time::Rational source_time(time::Rational t) const;
    // How much source material the clip plays, in whole microseconds.
    time::Rational source_length() const;
    // Moves every keyframe of the transform, audio and effect settings by -offset (not time_remap);
    // the clip is the caller's own copy, and its shared effects are made private first.
    void shift_keys(time::Rational offset);

    bool operator==(const Clip&) const = default;
};

}  // namespace document
