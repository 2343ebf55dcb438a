/*
 * Writes a composition as indented text by walking its tree. append_comp writes a size line and
 * passes each layer to append_layer, which passes its source to append_source; that calls
 * append_comp again for a nested composition and for both sides of a transition. All of them
 * append to one string, and the indent grows by four spaces with each nested composition. Numbers
 * use the default form of fmt, the shortest that reads back to the same value, so whole texts can
 * be compared exactly.
 */
#include "tavel_app/render/setup/composition_text.h"

#include <iterator>

#include <fmt/format.h>

#include "compositor/describe/describe.h"
#include "hash/blake3.h"

namespace tavel_app::render::setup {

namespace {

using namespace compositor::animation;
using compositor::model::Composition;
using compositor::model::Layer;

// Writes each key as its time, a colon and the parts of its value joined by commas, with a space
// between keys: two points give `keys[0:960,1102.5 4:960,-225]`.
std::string keys_text(const Animation& animation) {
    std::string text = "keys[";
    bool first = true;
    for (const AnimationKey& key : animation.keys()) {
        std::string value;
        for (double part : value_parts(key.value)) {
            fmt::format_to(std::back_inserter(value), "{}{}", value.empty() ? "" : ",", part);
        }
        text += fmt::format("{}{}:{}", first ? "" : " ", key.time, value);
        // The suffix holds the enum numbers of the incoming, then the outgoing interpolation. A
        // key that is linear on both sides has none, so a change of the defaults would alter the
        // text of every expected result.
        if (key.out_interpolation != KeyInterpolation::Linear || key.in_interpolation != KeyInterpolation::Linear) {
            text += fmt::format("/{}{}", static_cast<int>(key.in_interpolation), static_cast<int>(key.out_interpolation));
        }
        first = false;
    }
    return text + "]";
}

// A form that is neither a constant nor keys gives just the word `parts`, so two different ones
// read the same.
std::string scalar_text(const AnimatedScalar& a) {
    if (const auto* v = std::get_if<double>(&a.form())) {
        return fmt::format("{}", *v);
    }
    if (const auto* k = std::get_if<KeyedAnimation>(&a.form())) {
        return keys_text(**k);
    }
    return "parts";
}

std::string point_text(const AnimatedPoint& a) {
    if (const auto* v = std::get_if<Vec2>(&a.form())) {
        return fmt::format("({}, {})", v->x, v->y);
    }
    if (const auto* k = std::get_if<KeyedAnimation>(&a.form())) {
        return keys_text(**k);
    }
    return "parts";
}

// Samples the colour at time 0: an animated colour appears as that one value, without its keys.
std::string colour_text(const AnimatedColor& a) {
    const Rgba c = a.value_at(0);
    return fmt::format("({}, {}, {}, {})", c[0], c[1], c[2], c[3]);
}

// Declared ahead because append_source and append_comp reach each other through append_layer.
void append_comp(std::string& out, const Composition& comp, const std::string& indent);

void append_source(std::string& out, const compositor::model::AnimatedSource& source, const std::string& indent) {
    using namespace compositor::model;
    if (const auto* p = std::get_if<PixelsSource>(&source)) {
        // A source without a picture prints as 0x0; eight hex digits stand for the first four
        // bytes of the id.
        out += fmt::format("{}  pixels {}x{} {}\n", indent, p->picture ? p->picture->width : 0,
                           p->picture ? p->picture->height : 0, hash::to_hex(p->id).substr(0, 8));
    } else if (const auto* m = std::get_if<SolidSource>(&source)) {
        // A linear solid prints its stored numbers as they are, and the word `linear` sets it
        // apart from one given as an animated colour.
        if (m->linear) {
            const auto& l = *m->linear;
            out += fmt::format("{}  solid {}x{} linear ({}, {}, {}, {})\n", indent, m->width, m->height, l[0], l[1], l[2],
                               l[3]);
        } else {
            out += fmt::format("{}  solid {}x{} {}\n", indent, m->width, m->height, colour_text(m->color));
        }
    } else if (const auto* c = std::get_if<CompSource>(&source)) {
        out += indent + "  comp\n";
        append_comp(out, *c->comp, indent + "    ");
    } else if (const auto* t = std::get_if<TextSource>(&source)) {
        const AnimatedText& x = t->text;
        out += fmt::format("{}  text \"{}\" {} size {} tracking {} weight {} italic {} align {} fill {}", indent,
                           x.text, x.family, scalar_text(x.size), scalar_text(x.tracking), x.weight, x.italic ? 1 : 0,
                           x.align, colour_text(x.fill));
        // The outline's second value can be animated and so goes through scalar_text; the second
        // value of the box is a plain number.
        if (x.outline) {
            out += fmt::format(" outline {} {}", colour_text(x.outline->first), scalar_text(x.outline->second));
        }
        if (x.background) {
            out += fmt::format(" box {} {}", colour_text(x.background->first), x.background->second);
        }
        // The line feed comes only here, so the optional outline and box stay on the line of the
        // text.
        out += fmt::format(" visible {}\n", scalar_text(x.visible));
    } else if (const auto* tr = std::get_if<TransitionSource>(&source)) {
        const auto& k = tr->transition;
        out += fmt::format("{}  transition kind {} direction {} values ({}, {}, {}, {}) progress {}\n", indent,
                           static_cast<int>(k.kind), static_cast<int>(k.direction), k.values[0], k.values[1],
                           k.values[2], k.values[3], scalar_text(tr->progress));
        out += indent + "  from\n";
        append_comp(out, *tr->from, indent + "    ");
        out += indent + "  to\n";
        append_comp(out, *tr->to, indent + "    ");
    } else if (std::holds_alternative<NoSource>(source)) {
        out += indent + "  none\n";
    } else {
        // A source of another type still leaves a line, so its layer does not look as if it had
        // none.
        out += indent + "  other source\n";
    }
}

void append_layer(std::string& out, const Layer& layer, const std::string& indent) {
    // The span is half open, and a layer without bounds prints as `[-inf, inf)`.
    out += fmt::format("{}layer {} \"{}\" [{}, {}) offset {} blend {}{}\n", indent, layer.id, layer.name, layer.start,
                       layer.end, layer.offset, layer.blend, layer.adjustment ? " adjustment" : "");
    append_source(out, layer.source, indent);
    out += fmt::format("{}  anchor {} position {} scale {} rotation {} opacity {}\n", indent, point_text(layer.anchor),
                       point_text(layer.position), point_text(layer.scale), scalar_text(layer.rotation),
                       scalar_text(layer.opacity));
    // The vertices are those of the path at time 0, while the feather prints in full, keys
    // included.
    for (const AnimatedMask& mask : layer.masks) {
        const MaskPath path = mask.path.path_at(0);
        std::string vertices;
        for (const MaskVertex& v : path.vertices) {
            vertices += fmt::format(" ({}, {})", v.point.x, v.point.y);
        }
        out += fmt::format("{}  mask{} feather {} inverted {} mode {}\n", indent, vertices, scalar_text(mask.feather),
                           mask.inverted ? 1 : 0, static_cast<int>(mask.mode));
    }
    for (const auto& effect : layer.effects) {
        // An effect is first resolved to fixed values at the layer's offset, then written as JSON,
        // so its animation does not show.
        compositor::describe::TextSink sink;
        compositor::describe::write_effect_json(compositor::effects::EffectOp::resolve_at(effect.effect, layer.offset),
                                                sink);
        out += fmt::format("{}  effect {}\n", indent, sink.text);
    }
}

void append_comp(std::string& out, const Composition& comp, const std::string& indent) {
    out += fmt::format("{}{}x{} rate {}", indent, comp.width, comp.height, comp.frame_rate);
    // The background is optional, and the size line ends right after the rate when there is none.
    if (comp.background) {
        const auto& b = *comp.background;
        out += fmt::format(" background ({}, {}, {}, {})", b[0], b[1], b[2], b[3]);
    }
    out += "\n";
    for (const Layer& layer : comp.layers) {
        append_layer(out, layer, indent);
    }
}

}  // namespace

std::string composition_text(const Composition& comp) {
    std::string out;
    append_comp(out, comp, "");
    return out;
}

}  // namespace tavel_app::render::setup
