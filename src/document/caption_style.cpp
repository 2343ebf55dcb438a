#include "document/caption_style.h"

#include <cmath>
#include <optional>

#include "document/json_values.h"

namespace document {
namespace {

constexpr std::string_view kKey = "caption_style";

// The fields in their order, from an object or from an array of up to four values. A field that
// does not read keeps its default alone: one mistyped setting must not reset the others, which the
// next change of the style would then store for good. None when the entry is not a style at all.
std::optional<CaptionStyle> read_style(const json::Value& value) {
    CaptionStyle style;
    auto read_field = [&](size_t index, const json::Value& v) {
        switch (index) {
            case 0:
                if (auto d = v.to_f64())
                    return style.size = *d, true;
                return false;
            case 1:
                if (v.is_bool())
                    return style.boxed = v.as_bool(), true;
                return false;
            case 2:
                if (auto c = read_color4(v))
                    return style.box_color = *c, true;
                return false;
            default:
                if (auto c = read_color4(v))
                    return style.color = *c, true;
                return false;
        }
    };
    if (const json::Object* object = value.if_object()) {
        static constexpr std::string_view kKeys[] = {"size", "boxed", "box_color", "color"};
        for (size_t i = 0; i < 4; ++i) {
            if (const json::Value* v = object->find(kKeys[i]); v != nullptr)
                read_field(i, *v);
        }
        return style;
    }
    if (const json::Array* array = value.if_array()) {
        if (array->size() > 4)
            return std::nullopt;
        for (size_t i = 0; i < array->size(); ++i)
            read_field(i, (*array)[i]);
        return style;
    }
    return std::nullopt;
}

void clamp_color(CaptionStyle::Color& color) {
    for (float& c : color)
        c = !std::isfinite(c) ? 1.0f : c < 0.0f ? 0.0f : c > 1.0f ? 1.0f : c;
}

}  // namespace

CaptionStyle CaptionStyle::from_json(const Sequence& sequence) {
    const json::Value* stored = sequence.extra.find(kKey);
    if (stored == nullptr)
        return CaptionStyle{};
    CaptionStyle style = read_style(*stored).value_or(CaptionStyle{});
    style.size = !std::isfinite(style.size) ? 4.8
                 : style.size < 2.0         ? 2.0
                 : style.size > 12.0        ? 12.0
                                            : style.size;
    clamp_color(style.box_color);
    clamp_color(style.color);
    return style;
}

void CaptionStyle::store(Sequence& sequence) const {
    if (*this == CaptionStyle{}) {
        sequence.extra.remove_swap(kKey);
        return;
    }
    json::Object out;
    out.insert("size", number_value(size));
    out.insert("boxed", boxed);
    out.insert("box_color", color_value(box_color));
    out.insert("color", color_value(color));
    sequence.extra.insert(std::string(kKey), std::move(out));
}

}  // namespace document
