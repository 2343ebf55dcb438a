/*
 * Turns a frame plan, or a single layer, source or effect, into JSON text, and derives BLAKE3
 * cache keys from such text. The write_ functions walk the plan from the top down, and Writer
 * turns their calls into small pieces that go straight to a Sink; for a key that sink is a
 * HashSink, which hashes the pieces instead of keeping them. Since the text is what gets hashed,
 * key names, field order and omitted values all decide which plans share a key. Comps, transitions
 * and mattes hold plans or layers of their own, so the walk is recursive.
 */
#include "compositor/describe/describe.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "compositor/describe/number_text.h"
#include "json/write.h"
#include "raster-core/blend/blend_mode.h"

namespace compositor::describe {
namespace {

using namespace effects;
using model::Colour;

// Hashes in pieces of at most a few kilobytes, so no text of the whole description is built.
class HashSink : public Sink {
  public:
    // The zero byte ends the domain name so that it cannot run into the text after it: "ab"
    // followed by "c" hashes differently from "a" followed by "bc".
    explicit HashSink(std::string_view domain) {
        hasher_.update(domain);
        const char zero = '\0';
        hasher_.update(std::string_view(&zero, 1));
    }
    // Gathers pieces until the next one does not fit. With 4000 bytes held, a piece of 200 would
    // make 4200, over 4096, so the 4000 are hashed first and the 200 start the buffer again.
    void write(std::string_view bytes) override {
        if (used_ + bytes.size() > sizeof buffer_) {
            flush();
            // A piece larger than the whole buffer skips it. The flush just before keeps the bytes
            // in order; a piece of exactly 4096 still fits the emptied buffer.
            if (bytes.size() > sizeof buffer_) {
                hasher_.update(bytes);
                return;
            }
        }
        std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    // Must come after the last write. Without the flush, a description shorter than the buffer
    // would leave nothing but the domain in the hash.
    hash::Digest finish() {
        flush();
        return hasher_.finalize();
    }

  private:
    void flush() {
        hasher_.update(std::string_view(buffer_, used_));
        used_ = 0;
    }
    hash::Blake3 hasher_;
    // Only the first used_ bytes are text waiting to be hashed; the rest is uninitialised.
    char buffer_[4096];
    std::size_t used_ = 0;
};

// Writes JSON pieces to a sink and places the commas between the keys of an object. Nesting is not
// checked, so callers pair open with close and follow each key with one value. The sink is
// borrowed and has to outlive the writer.
class Writer {
  public:
    explicit Writer(Sink& sink) : sink_(sink) {}

    void raw(std::string_view s) { sink_.write(s); }
    // The name goes out unescaped, so it must hold no quote, backslash or control character.
    void key(std::string_view k) {
        raw(first_ ? "\"" : ",\"");
        raw(k);
        raw("\":");
        first_ = false;
    }
    void open() {
        raw("{");
        first_ = true;
    }
    // One flag serves all nesting depths, because a closed object was itself a value in its parent
    // and the parent's next key needs a comma. In {"a":{"b":1},"c":2} the inner close clears the
    // flag that the inner open had set, and "c" gets its comma.
    void close() {
        raw("}");
        first_ = false;
    }

    // A separate overload from double, so a float reaches number_text as a float and not widened
    // first.
    void value(float v) {
        char buf[kNumberTextSize];
        raw(number_text(v, buf));
    }
    void value(double v) {
        char buf[kNumberTextSize];
        raw(number_text(v, buf));
    }
    // Text has to go through string(): a string literal passed to value would convert to bool,
    // pick this overload and come out as true.
    void value(bool v) { raw(v ? "true" : "false"); }
    void whole(std::uint64_t v) {
        // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
        // to_chars adds no terminator, hence the length taken from r.ptr.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        raw(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    // The unsigned widths go through whole, so a byte of 65 is written as 65 and not as the letter
    // A. A plain int matches no overload exactly and is rejected as ambiguous.
    void value(std::uint8_t v) { whole(v); }
    void value(std::uint16_t v) { whole(v); }
    void value(std::uint32_t v) { whole(v); }
    void value(std::uint64_t v) { whole(v); }
    // The program's one JSON string escaping, through a buffer kept for the whole description.
    void string(std::string_view s) {
        // No quotes are written around the result here, so they have to come from write_string.
        scratch_.clear();
        json::write_string(s, scratch_);
        raw(scratch_);
    }
    // Elements go back through value, so an array of arrays becomes nested brackets.
    template <typename T, std::size_t N>
    void value(const std::array<T, N>& a) {
        list(a);
    }
    template <typename T>
    void value(const std::vector<T>& v) {
        list(v);
    }
    // An empty optional is written as null under its key, which keeps it distinct from a present
    // zero.
    template <typename T>
    void value(const std::optional<T>& v) {
        if (v) {
            value(*v);
        } else {
            raw("null");
        }
    }
    // A pin from (a, b) to (c, d) becomes [[a,b],[c,d]].
    void value(const PuppetPin& p) {
        raw("[");
        value(Point{p.from_x, p.from_y});
        raw(",");
        value(Point{p.to_x, p.to_y});
        raw("]");
    }
    // An id is written as a list of its elements, not as a string.
    void id(const model::ContentId& id) { list(id); }

    template <typename T>
    void member(std::string_view k, const T& v) {
        key(k);
        value(v);
    }

  private:
    // Commas between items use a local flag, since first_ tracks object keys only and an inner
    // list must not disturb the outer one.
    template <typename List>
    void list(const List& items) {
        raw("[");
        bool first = true;
        for (const auto& item : items) {
            if (!first) raw(",");
            first = false;
            value(item);
        }
        raw("]");
        first_ = false;
    }

    Sink& sink_;
    bool first_ = true;
    std::string scratch_;
};

// The settings of each kind, in declaration order under their description keys.
template <typename F> void fields(const BlurSettings& s, F f) { f("radius", s.radius); }
// Each overload passes its keys and values to f, which decides how to write them. A setting left
// out here would let effects that differ only in it share a cache key, and a settings type without
// an overload fails to compile in write_effect.
template <typename F> void fields(const DirectionalBlurSettings& s, F f) { f("angle", s.angle); f("length", s.length); }
template <typename F> void fields(const ColorCorrectSettings& s, F f) {
    f("exposure", s.exposure); f("temperature", s.temperature); f("tint", s.tint); f("brightness", s.brightness);
    f("contrast", s.contrast); f("saturation", s.saturation); f("hue", s.hue); f("gamma", s.gamma);
}
template <typename F> void fields(const LevelsSettings& s, F f) {
    f("input_black", s.input_black); f("input_white", s.input_white); f("gamma", s.gamma);
    f("output_black", s.output_black); f("output_white", s.output_white);
}
template <typename F> void fields(const CurvesSettings& s, F f) {
    f("master", s.master); f("red", s.red); f("green", s.green); f("blue", s.blue);
}
template <typename F> void fields(const DropShadowSettings& s, F f) {
    f("color", s.color); f("opacity", s.opacity); f("direction", s.direction); f("distance", s.distance);
    f("softness", s.softness);
}
template <typename F> void fields(const GlowSettings& s, F f) {
    f("threshold", s.threshold); f("radius", s.radius); f("intensity", s.intensity); f("color", s.color);
}
template <typename F> void fields(const SharpenSettings& s, F f) { f("amount", s.amount); f("radius", s.radius); }
template <typename F> void fields(const ChromaKeySettings& s, F f) {
    f("key", s.key); f("tolerance", s.tolerance); f("softness", s.softness); f("spill", s.spill);
}
template <typename F> void fields(const LutSettings& s, F f) { f("id", s.id); f("amount", s.amount); f("perceptual", s.perceptual); }
template <typename F> void fields(const FillSettings& s, F f) { f("color", s.color); f("opacity", s.opacity); }
template <typename F> void fields(const MosaicSettings& s, F f) { f("size", s.size); }
template <typename F> void fields(const PosterizeSettings& s, F f) { f("levels", s.levels); }
template <typename F> void fields(const FindEdgesSettings& s, F f) { f("amount", s.amount); }
template <typename F> void fields(const NoiseSettings& s, F f) { f("amount", s.amount); f("color", s.color); f("seed", s.seed); }
template <typename F> void fields(const BlackWhiteSettings& s, F f) { f("amount", s.amount); }
template <typename F> void fields(const SepiaSettings& s, F f) { f("amount", s.amount); }
template <typename F> void fields(const InvertSettings& s, F f) { f("amount", s.amount); }
template <typename F> void fields(const ColorizeSettings& s, F f) { f("hue", s.hue); f("amount", s.amount); }
template <typename F> void fields(const LumaKeySettings& s, F f) {
    f("threshold", s.threshold); f("softness", s.softness); f("invert", s.invert);
}
template <typename F> void fields(const TwirlSettings& s, F f) { f("angle", s.angle); f("radius", s.radius); f("center", s.center); }
template <typename F> void fields(const BulgeSettings& s, F f) { f("amount", s.amount); f("radius", s.radius); f("center", s.center); }
template <typename F> void fields(const MirrorSettings& s, F f) { f("center", s.center); f("angle", s.angle); }
template <typename F> void fields(const VignetteSettings& s, F f) { f("amount", s.amount); f("size", s.size); }
template <typename F> void fields(const LetterboxSettings& s, F f) { f("height", s.height); }
template <typename F> void fields(const BlurAreaSettings& s, F f) { f("center", s.center); f("size", s.size); f("block", s.block); }
template <typename F> void fields(const ToneSettings& s, F f) {
    f("highlights", s.highlights); f("shadows", s.shadows); f("whites", s.whites); f("blacks", s.blacks);
    f("vibrance", s.vibrance); f("faded", s.faded);
}
template <typename F> void fields(const RadialBlurSettings& s, F f) { f("amount", s.amount); f("center", s.center); f("zoom", s.zoom); }
template <typename F> void fields(const BoxBlurSettings& s, F f) { f("radius", s.radius); }
template <typename F> void fields(const ToneMapSettings& s, F f) { f("colors", s.colors); f("amount", s.amount); }
template <typename F> void fields(const PhotoFilterSettings& s, F f) { f("color", s.color); f("density", s.density); }
template <typename F> void fields(const MotionTileSettings& s, F f) { f("width", s.width); f("height", s.height); f("mirror", s.mirror); }
template <typename F> void fields(const OutlineSettings& s, F f) { f("color", s.color); f("width", s.width); }
template <typename F> void fields(const WaveWarpSettings& s, F f) {
    f("height", s.height); f("width", s.width); f("direction", s.direction); f("phase", s.phase);
}
template <typename F> void fields(const TurbulenceSettings& s, F f) {
    f("amount", s.amount); f("size", s.size); f("evolution", s.evolution); f("seed", s.seed);
}
template <typename F> void fields(const OffsetSettings& s, F f) { f("shift", s.shift); }
template <typename F> void fields(const CornerPinSettings& s, F f) { f("corners", s.corners); }
template <typename F> void fields(const PuppetSettings& s, F f) { f("pins", s.pins); }
template <typename F> void fields(const RepositionSettings& s, F f) {
    f("anchor", s.anchor); f("position", s.position); f("scale", s.scale); f("rotation", s.rotation);
    f("opacity", s.opacity);
}
template <typename F> void fields(const PaintRamp& s, F f) {
    f("start", s.start); f("end", s.end); f("from", s.from); f("to", s.to); f("radial", s.radial);
}
template <typename F> void fields(const PaintFourCorners& s, F f) { f("colors", s.colors); }
template <typename F> void fields(const PaintNoise& s, F f) {
    f("size", s.size); f("contrast", s.contrast); f("brightness", s.brightness); f("octaves", s.octaves);
    f("evolution", s.evolution); f("seed", s.seed);
}
template <typename F> void fields(const PaintCheckers& s, F f) { f("size", s.size); f("a", s.a); f("b", s.b); }
// The look's name comes first and its own fields follow in the same object, not in a nested one.
// The name tells looks with common keys apart: both noise and checkers write "size". Passing f on
// by value still reaches the same writer, as the callback in write_effect captures it by
// reference.
template <typename F> void fields(const Paint& s, F f) {
    f("look", look_name(s.look_tag()));
    std::visit([&](const auto& look) { fields(look, f); }, s.look);
}
// The time is part of the description, so the same particles at another time get another key.
template <typename F> void fields(const ParticlesSettings& s, F f) {
    f("rate", s.rate); f("life", s.life); f("producer", s.producer); f("velocity", s.velocity);
    f("spread", s.spread); f("direction", s.direction); f("gravity", s.gravity); f("size", s.size);
    f("color", s.color); f("end_color", s.end_color); f("seed", s.seed); f("time", s.time);
}
template <typename F> void fields(const TimecodeSettings& s, F f) {
    f("size", s.size); f("position", s.position); f("color", s.color); f("fps", s.fps); f("time", s.time);
}
template <typename F> void fields(const LensFlareSettings& s, F f) {
    f("center", s.center); f("brightness", s.brightness); f("color", s.color);
}
template <typename F> void fields(const ChokerSettings& s, F f) { f("amount", s.amount); }
template <typename F> void fields(const BevelSettings& s, F f) {
    f("thickness", s.thickness); f("angle", s.angle); f("intensity", s.intensity);
}
template <typename F> void fields(const MedianSettings& s, F f) { f("radius", s.radius); }
template <typename F> void fields(const DenoiseSettings& s, F f) { f("amount", s.amount); }
// Writes nothing, so an effect of this kind is described by its kind alone, whatever its settings
// hold.
template <typename F> void fields(const TimingSettings&, F) {}
template <typename F> void fields(const WipeLinear& s, F f) {
    f("completion", s.completion); f("angle", s.angle); f("feather", s.feather);
}
template <typename F> void fields(const WipeRadial& s, F f) {
    f("completion", s.completion); f("start", s.start); f("center", s.center);
}
template <typename F> void fields(const WipeBlocks& s, F f) { f("completion", s.completion); f("block", s.block); f("seed", s.seed); }
// Flattened like Paint: the shape's name goes under "wipe", then the shape's fields, "completion"
// first, into the same object.
template <typename F> void fields(const Wipe& s, F f) {
    f("wipe", shape_name(s.shape_tag()));
    std::visit([&](const auto& shape) { fields(shape, f); }, s.shape);
}

// These tables are indexed by the numeric value of the plan's fields, so their entries must keep
// the order of those numbers: an align of 1 gives "center". Changing a word changes the cache keys
// of plans that use it.
constexpr std::string_view kMaskModes[] = {"none", "add", "subtract", "intersect", "difference"};
constexpr std::string_view kMatteModes[] = {"alpha", "alpha-inverted", "luma", "luma-inverted"};
constexpr std::string_view kTransitions[] = {"cross-dissolve", "dip-to-color", "wipe", "push", "slide", "iris", "zoom"};
constexpr std::string_view kDirections[] = {"left", "right", "up", "down"};
constexpr std::string_view kAligns[] = {"left", "center", "right"};

// N is taken from the table itself, so the bound follows when an entry is added. A negative number
// cast to size_t becomes huge and also ends in "unknown".
template <std::size_t N>
std::string_view name_of(const std::string_view (&names)[N], std::size_t i) {
    // No plan holds a value outside the table; "unknown" still keeps such a key apart.
    return i < N ? names[i] : std::string_view("unknown");
}

// The returned view outlives the local mode, so name() must refer to text stored outside that
// object.
std::string_view blend_name(std::uint8_t number) {
    const auto mode = raster_core::blend::BlendMode::from_number(number);
    return mode ? mode->name() : std::string_view("unknown");
}

// An effect becomes one flat object, the kind first and then the settings of the type that the
// variant holds.
void write_effect(const EffectOp& op, Writer& w) {
    w.open();
    w.key("kind");
    w.string(op.kind_name());
    std::visit(
        [&](const auto& settings) {
            fields(settings, [&](std::string_view k, const auto& v) {
                w.key(k);
                // The choice is made at compile time because value has no overload for text, so
                // the call must not even be compiled for a string. decltype(v) is a const
                // reference here, which is why the id test strips it before comparing.
                if constexpr (std::is_convertible_v<decltype(v), std::string_view>) {
                    w.string(v);
                } else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(v)>, ContentId>) {
                    w.id(v);
                } else {
                    w.value(v);
                }
            });
        },
        op.settings());
    w.close();
}

// Declared early because the calls form a loop: write_plan calls write_layer, that calls
// write_source, and that calls write_plan again for nested comps and transitions.
void write_plan(const model::FramePlan& plan, Writer& w);

// The outline sits in an object of its own under "path"; the settings that apply to the whole mask
// follow beside it.
void write_mask(const animation::Mask& m, Writer& w) {
    w.open();
    w.key("path");
    w.open();
    w.member("closed", m.closed);
    w.key("vertices");
    w.raw("[");
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const animation::MaskVertex& v = m.vertices[i];
        // Separators between array elements are written by hand here, because the writer's flag
        // only covers keys.
        if (i > 0) w.raw(",");
        w.open();
        w.member("point", std::array<double, 2>{v.point.x, v.point.y});
        // -0 counts as zero; NaN does not.
        if (v.in_tangent.x != 0 || v.in_tangent.y != 0 || std::isnan(v.in_tangent.x) || std::isnan(v.in_tangent.y)) {
            // Both components are written when either one counts: x 0 with y 3 gives the pair,
            // while 0 and 0 leave the key out, so a corner vertex carries only its point.
            w.member("in_tangent", std::array<double, 2>{v.in_tangent.x, v.in_tangent.y});
        }
        if (v.out_tangent.x != 0 || v.out_tangent.y != 0 || std::isnan(v.out_tangent.x) ||
            std::isnan(v.out_tangent.y)) {
            w.member("out_tangent", std::array<double, 2>{v.out_tangent.x, v.out_tangent.y});
        }
        w.close();
    }
    w.raw("]");
    // Ends "path", so that "mode" and the keys after it belong to the mask.
    w.close();
    w.key("mode");
    w.string(name_of(kMaskModes, static_cast<std::size_t>(m.mode)));
    w.member("inverted", m.inverted);
    w.member("feather", m.feather);
    w.member("opacity", m.opacity);
    w.member("expansion", m.expansion);
    w.close();
}

// Writes only what the kind uses. The slots of t.values change meaning with the kind: slot 1 is
// green for a dip to colour and feather for a wipe, while an iris keeps its feather in slot 0.
// Leftover numbers in slots that a kind does not use therefore do not affect the key.
void write_transition(const model::CompositeTransition& t, Writer& w) {
    using model::TransitionKind;
    w.open();
    w.key("kind");
    w.string(name_of(kTransitions, static_cast<std::size_t>(t.kind)));
    switch (t.kind) {
        case TransitionKind::DipToColor:
            w.key("color");
            w.open();
            w.member("r", t.values[0]);
            w.member("g", t.values[1]);
            w.member("b", t.values[2]);
            w.member("a", t.values[3]);
            w.close();
            break;
        case TransitionKind::Wipe:
            w.member("angle", t.values[0]);
            // A feather of zero is left out, so a hard-edged wipe is described by its kind and
            // angle alone.
            if (t.values[1] != 0) w.member("feather", t.values[1]);
            break;
        case TransitionKind::Iris:
            if (t.values[0] != 0) w.member("feather", t.values[0]);
            break;
        case TransitionKind::Push:
        case TransitionKind::Slide:
            w.key("direction");
            w.string(name_of(kDirections, static_cast<std::size_t>(t.direction)));
            break;
        // Cross-dissolve and zoom carry nothing but their name, and so does a kind outside the
        // table.
        default:
            break;
    }
    w.close();
}

// The has_ flags decide whether leading, box width, outline and background are read. When a flag
// is off, null is written and the stored value ignored, so two specs that differ only in an unused
// leading are described alike.
void write_text(const model::TextSpec& t, Writer& w) {
    // Writes a pair, the colour and then its number, so that an outline or background is a single
    // value under its key.
    const auto colour_and = [&](const Colour& c, float n) {
        w.raw("[");
        w.value(c);
        w.raw(",");
        w.value(n);
        w.raw("]");
    };
    w.open();
    w.key("text");
    w.string(t.text);
    w.key("family");
    w.string(t.family);
    w.member("weight", t.weight);
    w.member("italic", t.italic);
    w.member("size", t.size);
    w.member("tracking", t.tracking);
    w.key("leading");
    if (t.has_leading) w.value(t.leading); else w.raw("null");
    w.key("align");
    w.string(name_of(kAligns, t.align));
    w.key("box_width");
    if (t.has_box_width) w.value(t.box_width); else w.raw("null");
    w.member("fill", t.fill);
    w.key("outline");
    if (t.has_outline) colour_and(t.outline_color, t.outline_width); else w.raw("null");
    w.key("background");
    if (t.has_background) colour_and(t.background_color, t.background_padding); else w.raw("null");
    w.member("visible_chars", t.visible_chars);
    w.close();
}

// The kind name comes first and tells apart sources with similar fields. The walk follows nested
// plans to their end, so a plan must not contain itself, directly or through others.
void write_source(const model::LayerSource& source, Writer& w) {
    namespace p = model::plan;
    w.open();
    w.key("kind");
    std::visit(
        [&](const auto& s) {
            using S = std::remove_cvref_t<decltype(s)>;
            if constexpr (std::is_same_v<S, p::None>) {
                w.string("none");
            } else if constexpr (std::is_same_v<S, p::Solid>) {
                w.string("solid");
                w.member("width", s.width);
                w.member("height", s.height);
                w.member("color", s.color);
            } else if constexpr (std::is_same_v<S, p::Pixels>) {
                // Only the id and the size stand for the picture; its pixels do not enter the
                // description. Pictures with different content therefore need different ids, or
                // their keys would be the same.
                w.string("pixels");
                w.key("id");
                w.id(s.id);
                w.member("width", s.width);
                w.member("height", s.height);
            } else if constexpr (std::is_same_v<S, p::Shapes>) {
                w.string("shapes");
                w.key("id");
                w.id(s.id);
                // The viewport and raster scale are written beside the id, so the same shapes
                // rasterised at another scale get another key.
                w.member("viewport", s.viewport);
                w.member("scale", s.raster_scale);
            } else if constexpr (std::is_same_v<S, p::Text>) {
                w.string("text");
                w.key("text");
                write_text(s.spec, w);
                w.member("scale", s.raster_scale);
            } else if constexpr (std::is_same_v<S, p::Comp>) {
                w.string("comp");
                w.key("comp");
                // The plan is dereferenced without a test, so a comp source must hold one.
                write_plan(*s.plan, w);
            } else {
                // This branch takes whatever type is left, here the transition. A new source type
                // needs its own branch above, or it lands here and compiles only if it has these
                // same members.
                w.string("transition");
                w.key("transition");
                write_transition(s.transition, w);
                w.member("progress", s.progress);
                w.key("from");
                // Both sides are written in full and both must be present. Their order matters:
                // swapping the two plans gives a different key.
                write_plan(*s.from, w);
                w.key("to");
                write_plan(*s.to, w);
            }
        },
        source);
    w.close();
}

// Each sample carries its own source, matrix, opacity, masks and effects. Lists keep the plan's
// order, so the same two effects applied the other way round give another description, and an
// empty list is still written as [].
void write_layer(const model::PlanLayer& layer, Writer& w) {
    w.open();
    w.key("blend");
    w.string(blend_name(layer.blend));
    w.member("adjustment", layer.adjustment);
    w.key("samples");
    w.raw("[");
    for (std::size_t i = 0; i < layer.samples.size(); ++i) {
        const model::PlanSample& s = layer.samples[i];
        if (i > 0) w.raw(",");
        w.open();
        w.key("source");
        write_source(s.source, w);
        w.member("matrix", s.matrix);
        w.member("opacity", s.opacity);
        w.key("masks");
        w.raw("[");
        for (std::size_t m = 0; m < s.masks.size(); ++m) {
            if (m > 0) w.raw(",");
            write_mask(s.masks[m], w);
        }
        w.raw("]");
        w.key("effects");
        w.raw("[");
        for (std::size_t e = 0; e < s.effects.size(); ++e) {
            if (e > 0) w.raw(",");
            write_effect(s.effects[e], w);
        }
        w.raw("]");
        w.close();
    }
    w.raw("]");
    w.key("matte");
    // A matte holds a complete layer, which may have a matte of its own, so this function calls
    // itself until it meets a layer without one and writes null.
    if (layer.matte) {
        w.open();
        w.key("mode");
        w.string(name_of(kMatteModes, static_cast<std::size_t>(layer.matte->mode)));
        w.key("layer");
        write_layer(layer.matte->layer, w);
        w.close();
    } else {
        w.raw("null");
    }
    w.close();
}

// Layers are written in the order in which the plan holds them, so restacking them changes the
// key.
void write_plan(const model::FramePlan& plan, Writer& w) {
    w.open();
    w.member("width", plan.width);
    w.member("height", plan.height);
    w.member("background", plan.background);
    w.key("layers");
    w.raw("[");
    for (std::size_t i = 0; i < plan.layers.size(); ++i) {
        if (i > 0) w.raw(",");
        write_layer(plan.layers[i], w);
    }
    w.raw("]");
    w.close();
}

}  // namespace

// Nothing is flushed at the end: a sink that buffers, as HashSink does, has to be finished by its
// owner.
void write_render_comp_json(const model::FramePlan& plan, Sink& sink) {
    Writer w(sink);
    write_plan(plan, w);
}

// Gives the same text that the layer has inside a plan, since write_layer starts with open(),
// which resets the comma flag.
void write_plan_layer_json(const model::PlanLayer& layer, Sink& sink) {
    Writer w(sink);
    write_layer(layer, w);
}

void write_layer_source_json(const model::LayerSource& source, Sink& sink) {
    Writer w(sink);
    write_source(source, w);
}

void write_effect_json(const EffectOp& op, Sink& sink) {
    Writer w(sink);
    write_effect(op, w);
}

// The hash covers "comp", a zero byte and then the JSON of the whole plan, nested plans included.
hash::Digest plan_cache_key(const model::FramePlan& plan) {
    HashSink sink("comp");
    write_render_comp_json(plan, sink);
    return sink.finish();
}

// The caller's domain separates uses of one source: the same source under two domains gives two
// different keys.
hash::Digest source_cache_key(std::string_view domain, const model::LayerSource& source) {
    HashSink sink(domain);
    write_layer_source_json(source, sink);
    return sink.finish();
}

// Hashes the bare id list with no object around it. The size is not part of this key, unlike that
// of a pixels source in source_cache_key.
hash::Digest pixels_cache_key(const model::ContentId& id) {
    HashSink sink("pixels");
    Writer w(sink);
    w.id(id);
    return sink.finish();
}

}  // namespace compositor::describe
