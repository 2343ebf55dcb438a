/*
 * Every effect kind here is an aggregate with a compile-time name, a key table and two settings()
 * overloads that return its fields as a tuple of references. Generic code visits the AudioEffect
 * variant and pairs kKeys[i] with the i-th element of that tuple, so it can write, read and
 * default a kind without naming its fields. That pairing is purely positional: inserting or moving
 * a setting means changing kKeys and both overloads together. The two enums follow the same idea,
 * with a name table indexed by the enumerator's value.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

// The audio effects of a track's rack as the document keeps them: twenty kinds, each a record of
// plain settings (no buffers, so a copy is independent of its source). Each kind knows its JSON
// name and the keys of its settings in their fixed order; settings() ties the fields in that same
// order. The defaults are the member initialisers. Ranges are the audio engine's to enforce.
namespace document {

// The value is the index into kFilterKindNames in both directions: Notch is 3, is written as the
// name at index 3, and that name is cast back from 3. A new enumerator therefore needs its name at
// the same position.
enum class FilterKind : uint8_t { LowPass, HighPass, BandPass, Notch };
// Tied to kChannelMixModeNames by position, with Width as 4, the last valid index. The writer
// indexes the table without a bounds check, so a value with no name would read past its end.
enum class ChannelMixMode : uint8_t { MixToMono, Swap, LeftOnly, RightOnly, Width };

// These spellings are the stored form and are compared exactly, so "notch" does not match "Notch".
// Renaming an entry makes documents that hold the old name unreadable.
inline constexpr std::array<std::string_view, 4> kFilterKindNames{"LowPass", "HighPass", "BandPass", "Notch"};
inline constexpr std::array<std::string_view, 5> kChannelMixModeNames{"MixToMono", "Swap", "LeftOnly",
                                                                      "RightOnly", "Width"};

// The smallest example of the shape that the other kinds repeat. There are no constructors, so a
// record can be built by position, as in Gain{-6.5f}, and the declaration order of the fields is
// part of what callers depend on.
struct Gain {
    // Stored as the value of "effect", or as the first element of the array form. It has to be
    // unique among the kinds, because the lookup stops at the first match.
    static constexpr std::string_view kName = "gain";
    // The array's size also serves as the number of settings: it bounds the array form and sets
    // how many tuple elements the reader can address.
    static constexpr std::array<std::string_view, 1> kKeys{"db"};
    float db = 0.0f;
    // The tuple holds references, so assigning through std::get on it changes this record. The
    // reader stores its values this way.
    auto settings() { return std::tie(db); }
    // Gives const references, which the writer uses, as does the reader when it takes fallbacks
    // from a constant default record.
    auto settings() const { return std::tie(db); }
    // Compares the fields with their own ==, so a record holding NaN is unequal even to its own
    // copy, while 0.0 and -0.0 count as equal.
    bool operator==(const Gain&) const = default;
};

struct Invert {
    static constexpr std::string_view kName = "invert";
    static constexpr std::array<std::string_view, 1> kKeys{"on"};
    // On by default, so an invert effect stored with no settings at all is active; switching it
    // off takes an explicit false.
    bool on = true;
    auto settings() { return std::tie(on); }
    auto settings() const { return std::tie(on); }
    bool operator==(const Invert&) const = default;
};

struct RemoveDc {
    static constexpr std::string_view kName = "remove_dc";
    static constexpr std::array<std::string_view, 1> kKeys{"cutoff_hz"};
    float cutoff_hz = 5.0f;
    auto settings() { return std::tie(cutoff_hz); }
    auto settings() const { return std::tie(cutoff_hz); }
    bool operator==(const RemoveDc&) const = default;
};

// The kind with the most settings. Its longest array form has 18 elements, the name and then 17
// values.
struct Equalizer {
    static constexpr std::string_view kName = "equalizer";
    // The order runs from the high pass through the low shelf, three bands and the high shelf to
    // the low pass. ["equalizer", true, 100] thus sets high_pass and high_pass_hz and leaves the
    // other fifteen at their defaults.
    static constexpr std::array<std::string_view, 17> kKeys{
        "high_pass", "high_pass_hz",  "low_shelf_hz",  "low_shelf_db", "band1_hz",   "band1_db",
        "band1_q",   "band2_hz",      "band2_db",      "band2_q",      "band3_hz",   "band3_db",
        "band3_q",   "high_shelf_hz", "high_shelf_db", "low_pass",     "low_pass_hz"};
    bool high_pass = false;
    float high_pass_hz = 80.0f;
    float low_shelf_hz = 120.0f;
    float low_shelf_db = 0.0f;
    float band1_hz = 300.0f;
    float band1_db = 0.0f;
    float band1_q = 1.0f;
    float band2_hz = 1500.0f;
    float band2_db = 0.0f;
    float band2_q = 1.0f;
    float band3_hz = 5000.0f;
    float band3_db = 0.0f;
    float band3_q = 1.0f;
    float high_shelf_hz = 8000.0f;
    float high_shelf_db = 0.0f;
    bool low_pass = false;
    float low_pass_hz = 16000.0f;
    auto settings() {
        // Fifteen of the seventeen fields are floats, so two of them exchanged here would still
        // compile and would silently land under each other's keys.
        return std::tie(high_pass, high_pass_hz, low_shelf_hz, low_shelf_db, band1_hz, band1_db, band1_q,
                        band2_hz, band2_db, band2_q, band3_hz, band3_db, band3_q, high_shelf_hz,
                        high_shelf_db, low_pass, low_pass_hz);
    }
    auto settings() const {
        // Must list the fields exactly as the non-const overload does. Writing goes through this
        // one and reading through the other, so a difference would move values between settings on
        // each save and load.
        return std::tie(high_pass, high_pass_hz, low_shelf_hz, low_shelf_db, band1_hz, band1_db, band1_q,
                        band2_hz, band2_db, band2_q, band3_hz, band3_db, band3_q, high_shelf_hz,
                        high_shelf_db, low_pass, low_pass_hz);
    }
    bool operator==(const Equalizer&) const = default;
};

// Gains in dB of the bands centred on 31 Hz ... 16 kHz.
struct GraphicEq {
    static constexpr std::string_view kName = "graphic_eq";
    // A band's position in the array form is its index here plus one: ["graphic_eq", 0, 0, 3] puts
    // 3 dB on b125.
    static constexpr std::array<std::string_view, 10> kKeys{"b31", "b63", "b125", "b250", "b500",
                                                            "b1k", "b2k", "b4k",  "b8k",  "b16k"};
    float b31 = 0.0f;
    float b63 = 0.0f;
    float b125 = 0.0f;
    float b250 = 0.0f;
    float b500 = 0.0f;
    float b1k = 0.0f;
    float b2k = 0.0f;
    float b4k = 0.0f;
    float b8k = 0.0f;
    float b16k = 0.0f;
    auto settings() { return std::tie(b31, b63, b125, b250, b500, b1k, b2k, b4k, b8k, b16k); }
    auto settings() const { return std::tie(b31, b63, b125, b250, b500, b1k, b2k, b4k, b8k, b16k); }
    bool operator==(const GraphicEq&) const = default;
};

struct Filter {
    static constexpr std::string_view kName = "filter";
    static constexpr std::array<std::string_view, 4> kKeys{"kind", "freq_hz", "q", "steep"};
    // HighPass is not the zero enumerator, so the default comes from this initialiser and not from
    // zeroing the record.
    FilterKind kind = FilterKind::HighPass;
    float freq_hz = 100.0f;
    // The nearest 32-bit float to 0.707, which appears in JSON as 0.7070000171661377 once widened
    // to 64 bits.
    float q = 0.707f;
    bool steep = false;
    auto settings() { return std::tie(kind, freq_hz, q, steep); }
    auto settings() const { return std::tie(kind, freq_hz, q, steep); }
    bool operator==(const Filter&) const = default;
};

struct Compressor {
    static constexpr std::string_view kName = "compressor";
    // ["compressor", -18, 4] sets threshold_db and ratio; attack_ms, release_ms, knee_db and
    // makeup_db stay at 10, 150, 6 and 0.
    static constexpr std::array<std::string_view, 6> kKeys{"threshold_db", "ratio",   "attack_ms",
                                                           "release_ms",   "knee_db", "makeup_db"};
    float threshold_db = -20.0f;
    float ratio = 3.0f;
    float attack_ms = 10.0f;
    float release_ms = 150.0f;
    float knee_db = 6.0f;
    float makeup_db = 0.0f;
    auto settings() { return std::tie(threshold_db, ratio, attack_ms, release_ms, knee_db, makeup_db); }
    auto settings() const { return std::tie(threshold_db, ratio, attack_ms, release_ms, knee_db, makeup_db); }
    bool operator==(const Compressor&) const = default;
};

struct Limiter {
    static constexpr std::string_view kName = "limiter";
    // The ceiling comes before the input gain, so ["limiter", -0.5, 6] means ceiling_db -0.5 and
    // input_db 6.
    static constexpr std::array<std::string_view, 3> kKeys{"ceiling_db", "input_db", "release_ms"};
    float ceiling_db = -1.0f;
    float input_db = 0.0f;
    float release_ms = 100.0f;
    auto settings() { return std::tie(ceiling_db, input_db, release_ms); }
    auto settings() const { return std::tie(ceiling_db, input_db, release_ms); }
    bool operator==(const Limiter&) const = default;
};

struct Gate {
    static constexpr std::string_view kName = "gate";
    static constexpr std::array<std::string_view, 4> kKeys{"threshold_db", "attack_ms", "release_ms",
                                                           "reduction_db"};
    float threshold_db = -45.0f;
    float attack_ms = 2.0f;
    float release_ms = 200.0f;
    // Negative by default, unlike DeEsser's max_reduction_db, which is positive. Nothing in the
    // document converts between the two signs, so a value cannot be carried from one kind to the
    // other as it is.
    float reduction_db = -40.0f;
    auto settings() { return std::tie(threshold_db, attack_ms, release_ms, reduction_db); }
    auto settings() const { return std::tie(threshold_db, attack_ms, release_ms, reduction_db); }
    bool operator==(const Gate&) const = default;
};

struct DeEsser {
    static constexpr std::string_view kName = "de_esser";
    static constexpr std::array<std::string_view, 3> kKeys{"freq_hz", "threshold_db", "max_reduction_db"};
    float freq_hz = 6000.0f;
    float threshold_db = -30.0f;
    // A positive amount in dB by default, the opposite sign to Gate's reduction_db.
    float max_reduction_db = 10.0f;
    auto settings() { return std::tie(freq_hz, threshold_db, max_reduction_db); }
    auto settings() const { return std::tie(freq_hz, threshold_db, max_reduction_db); }
    bool operator==(const DeEsser&) const = default;
};

struct Leveler {
    static constexpr std::string_view kName = "leveler";
    static constexpr std::array<std::string_view, 3> kKeys{"target_db", "max_gain_db", "response_ms"};
    float target_db = -20.0f;
    float max_gain_db = 12.0f;
    float response_ms = 800.0f;
    auto settings() { return std::tie(target_db, max_gain_db, response_ms); }
    auto settings() const { return std::tie(target_db, max_gain_db, response_ms); }
    bool operator==(const Leveler&) const = default;
};

struct HumRemoval {
    static constexpr std::string_view kName = "hum_removal";
    static constexpr std::array<std::string_view, 3> kKeys{"mains_hz", "harmonics", "q"};
    float mains_hz = 50.0f;
    // An integer setting, which is read more strictly than the floats: 6 is accepted, but 6.0 is
    // refused even though it is whole.
    uint32_t harmonics = 6;
    float q = 30.0f;
    auto settings() { return std::tie(mains_hz, harmonics, q); }
    auto settings() const { return std::tie(mains_hz, harmonics, q); }
    bool operator==(const HumRemoval&) const = default;
};

struct Reverb {
    static constexpr std::string_view kName = "reverb";
    static constexpr std::array<std::string_view, 6> kKeys{"room",  "damping", "predelay_ms",
                                                           "width", "wet",     "dry"};
    float room = 0.6f;
    float damping = 0.4f;
    float predelay_ms = 20.0f;
    float width = 1.0f;
    // wet and dry are independent levels here, where Echo, Chorus, Flanger, Phaser and Distortion
    // have a single mix.
    float wet = 0.25f;
    float dry = 1.0f;
    auto settings() { return std::tie(room, damping, predelay_ms, width, wet, dry); }
    auto settings() const { return std::tie(room, damping, predelay_ms, width, wet, dry); }
    bool operator==(const Reverb&) const = default;
};

struct Echo {
    static constexpr std::string_view kName = "echo";
    // With all four given the array form has five elements, as in ["echo", 500, 0.4, 0.35, true];
    // a sixth is refused.
    static constexpr std::array<std::string_view, 4> kKeys{"delay_ms", "feedback", "mix", "ping_pong"};
    float delay_ms = 350.0f;
    float feedback = 0.4f;
    float mix = 0.35f;
    bool ping_pong = false;
    auto settings() { return std::tie(delay_ms, feedback, mix, ping_pong); }
    auto settings() const { return std::tie(delay_ms, feedback, mix, ping_pong); }
    bool operator==(const Echo&) const = default;
};

struct Chorus {
    static constexpr std::string_view kName = "chorus";
    static constexpr std::array<std::string_view, 4> kKeys{"rate_hz", "depth", "voices", "mix"};
    float rate_hz = 0.8f;
    float depth = 0.5f;
    // Zero and 4294967295 are both kept as read, since the document does not check the range.
    uint32_t voices = 3;
    float mix = 0.45f;
    auto settings() { return std::tie(rate_hz, depth, voices, mix); }
    auto settings() const { return std::tie(rate_hz, depth, voices, mix); }
    bool operator==(const Chorus&) const = default;
};

struct Flanger {
    static constexpr std::string_view kName = "flanger";
    // Differs from Phaser's keys only in the second place, where this kind has the float depth and
    // Phaser has the integer stages.
    static constexpr std::array<std::string_view, 4> kKeys{"rate_hz", "depth", "feedback", "mix"};
    float rate_hz = 0.3f;
    float depth = 0.7f;
    float feedback = 0.5f;
    float mix = 0.5f;
    auto settings() { return std::tie(rate_hz, depth, feedback, mix); }
    auto settings() const { return std::tie(rate_hz, depth, feedback, mix); }
    bool operator==(const Flanger&) const = default;
};

struct Phaser {
    static constexpr std::string_view kName = "phaser";
    static constexpr std::array<std::string_view, 4> kKeys{"rate_hz", "stages", "feedback", "mix"};
    float rate_hz = 0.5f;
    uint32_t stages = 6;
    float feedback = 0.5f;
    float mix = 0.5f;
    auto settings() { return std::tie(rate_hz, stages, feedback, mix); }
    auto settings() const { return std::tie(rate_hz, stages, feedback, mix); }
    bool operator==(const Phaser&) const = default;
};

struct Distortion {
    static constexpr std::string_view kName = "distortion";
    static constexpr std::array<std::string_view, 3> kKeys{"drive_db", "tone_hz", "mix"};
    float drive_db = 12.0f;
    float tone_hz = 5000.0f;
    float mix = 1.0f;
    auto settings() { return std::tie(drive_db, tone_hz, mix); }
    auto settings() const { return std::tie(drive_db, tone_hz, mix); }
    bool operator==(const Distortion&) const = default;
};

struct ChannelMixer {
    static constexpr std::string_view kName = "channel_mixer";
    // width is written and read whatever the mode is, so a width of 2.0 stored with Swap survives
    // and is still there if the mode later becomes Width.
    static constexpr std::array<std::string_view, 2> kKeys{"mode", "width"};
    ChannelMixMode mode = ChannelMixMode::MixToMono;
    float width = 1.0f;
    auto settings() { return std::tie(mode, width); }
    auto settings() const { return std::tie(mode, width); }
    bool operator==(const ChannelMixer&) const = default;
};

struct PitchShift {
    static constexpr std::string_view kName = "pitch_shift";
    // The two are stored apart and never folded together: -12 semitones with 33.3 cents comes back
    // as just those two numbers.
    static constexpr std::array<std::string_view, 2> kKeys{"semitones", "cents"};
    float semitones = 0.0f;
    float cents = 0.0f;
    auto settings() { return std::tie(semitones, cents); }
    auto settings() const { return std::tie(semitones, cents); }
    bool operator==(const PitchShift&) const = default;
};

// The kinds in their declared order; the index is the kind's number, which JSON never carries.
using AudioEffect = std::variant<Gain, Invert, RemoveDc, Equalizer, GraphicEq, Filter, Compressor, Limiter,
                                 Gate, DeEsser, Leveler, HumRemoval, Reverb, Echo, Chorus, Flanger, Phaser,
                                 Distortion, ChannelMixer, PitchShift>;

}  // namespace document
