/*
 * Turns a title clip's JSON settings into a TitleSpec and back. Reading starts from the member
 * defaults, offers each key to read_setting, puts the keys it does not claim into extra and ends
 * with clamp. Writing emits the known keys in a fixed order and then extra, and merge_into lays
 * that result over a stored object. A key's spelling appears both in read_setting and in to_json,
 * so the two have to change together.
 */
#include "document/title_spec.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "common/truncate.h"
#include "document/json_values.h"
#include "document/text_chars.h"

namespace document {
namespace {

constexpr std::string_view kDefaultFont = "Helvetica Neue";
constexpr size_t kMaxTextChars = 2000;
constexpr size_t kMaxFontChars = 200;
constexpr size_t kMaxTemplateChars = 64;

// Indexed by the enum's numeric value both ways, so the order here must be that of TitleAlign:
// "right" is index 2, as is TitleAlign::right. The motion names below follow TitleMotion in the
// same way.
constexpr std::array<std::string_view, 3> kAlignNames = {"left", "center", "right"};
constexpr std::array<std::string_view, 6> kMotionNames = {"none",      "fade", "rise",
                                                          "from_left", "zoom", "typewriter"};

// Finiteness is tested first because NaN compares false with both bounds and would pass through
// unchanged. An infinity also takes the fallback: with 96, 4 and 1000, a value of 2000 gives 1000
// but infinity gives 96.
double clamped(double v, double fallback, double lo, double hi) {
    if (!std::isfinite(v))
        return fallback;
    return v < lo ? lo : v > hi ? hi : v;
}

// A non-finite channel becomes 1 whatever its sign, so a broken alpha ends up opaque rather than
// invisible.
void clamp_color(TitleSpec::Color& color) {
    for (float& c : color)
        c = !std::isfinite(c) ? 1.0f : c < 0.0f ? 0.0f : c > 1.0f ? 1.0f : c;
}

// One known setting read into its member; a refused value leaves the member as it was.
bool read_setting(TitleSpec& spec, std::string_view key, const json::Value& v) {
    auto text = [&](std::string& out) {
        if (auto s = v.if_string())
            out = std::string(*s);
    };
    auto flag = [&](bool& out) {
        if (v.is_bool())
            out = v.as_bool();
    };
    auto number = [&](double& out) {
        if (auto d = v.to_f64())
            out = *d;
    };
    auto color = [&](TitleSpec::Color& out) {
        if (auto c = read_color4(v))
            out = *c;
    };
    // The comma runs the reader and then returns true, which means that the key is known, not that
    // its value was accepted.
    if (key == "text")
        return text(spec.text), true;
    if (key == "font")
        return text(spec.font), true;
    if (key == "size")
        return number(spec.size), true;
    if (key == "bold")
        return flag(spec.bold), true;
    if (key == "italic")
        return flag(spec.italic), true;
    if (key == "color")
        return color(spec.color), true;
    if (key == "align") {
        if (auto i = read_enum_name(v, kAlignNames))
            spec.align = static_cast<TitleAlign>(*i);
        return true;
    }
    if (key == "tracking")
        return number(spec.tracking), true;
    if (key == "x")
        return number(spec.x), true;
    if (key == "y")
        return number(spec.y), true;
    if (key == "shadow")
        return flag(spec.shadow), true;
    if (key == "outline")
        return number(spec.outline), true;
    if (key == "outline_color")
        return color(spec.outline_color), true;
    if (key == "boxed")
        return flag(spec.boxed), true;
    if (key == "box_color")
        return color(spec.box_color), true;
    // Both motions share one name table, so the key is compared again to pick the member to set.
    if (key == "enter" || key == "exit") {
        if (auto i = read_enum_name(v, kMotionNames)) {
            (key == "enter" ? spec.enter : spec.exit) = static_cast<TitleMotion>(*i);
        }
        return true;
    }
    if (key == "motion_seconds")
        return number(spec.motion_seconds), true;
    if (key == "template")
        return text(spec.template_), true;
    if (key == "roll")
        return flag(spec.roll), true;
    return false;
}

}  // namespace

TitleSpec default_title_spec() {
    return TitleSpec{};
}

TitleSpec TitleSpec::from_json(const json::Object& fields) {
    TitleSpec spec;
    // A refused value (wrong type, unknown name, null) costs only its own setting: dropping the
    // whole spec would lose the title's text on the next save.
    for (const auto& member : fields) {
        // Only unknown keys may enter extra. A refused value of a known key kept there would
        // overwrite the good one when to_json inserts extra.
        if (!read_setting(spec, member.key, member.value))
            spec.extra.insert(member.key, member.value);
    }
    // read_setting checks types but not ranges, so this has to follow the loop.
    spec.clamp();
    return spec;
}

void TitleSpec::clamp() {
    size = clamped(size, 96.0, 4.0, 1000.0);
    tracking = clamped(tracking, 0.0, -500.0, 2000.0);
    x = clamped(x, 0.5, -1.0, 2.0);
    y = clamped(y, 0.5, -1.0, 2.0);
    outline = clamped(outline, 0.0, 0.0, 50.0);
    motion_seconds = clamped(motion_seconds, 0.5, 0.0, 10.0);
    clamp_color(color);
    clamp_color(outline_color);
    clamp_color(box_color);
    // The limit counts characters, not bytes: 2000 three-byte characters stay whole.
    if (count_chars(text) > kMaxTextChars)
        text = common::truncate_chars(text, kMaxTextChars);
    // An overlong font is replaced, not cut, since a shortened name would be a different name.
    if (count_chars(font) > kMaxFontChars || is_blank(font))
        font = std::string(kDefaultFont);
    if (count_chars(template_) > kMaxTemplateChars)
        template_ = common::truncate_chars(template_, kMaxTemplateChars);
}

json::Object TitleSpec::to_json() const {
    json::Object out;
    // Twenty is the number of known keys with "template" included.
    out.reserve(20 + extra.size());
    out.insert("text", text);
    out.insert("font", font);
    out.insert("size", number_value(size));
    out.insert("bold", bold);
    out.insert("italic", italic);
    out.insert("color", color_value(color));
    out.insert("align", kAlignNames[static_cast<size_t>(align)]);
    out.insert("tracking", number_value(tracking));
    out.insert("x", number_value(x));
    out.insert("y", number_value(y));
    out.insert("shadow", shadow);
    out.insert("outline", number_value(outline));
    out.insert("outline_color", color_value(outline_color));
    out.insert("boxed", boxed);
    out.insert("box_color", color_value(box_color));
    out.insert("enter", kMotionNames[static_cast<size_t>(enter)]);
    out.insert("exit", kMotionNames[static_cast<size_t>(exit)]);
    out.insert("motion_seconds", number_value(motion_seconds));
    // Because an empty template is left out, merging a spec whose template was cleared leaves the
    // stored one in place.
    if (!template_.empty())
        out.insert("template", template_);
    out.insert("roll", roll);
    out.insert_all(extra);
    return out;
}

// Going through to_json replaces a stored value that was refused on reading: "size": "big" becomes
// 96.
void TitleSpec::merge_into(json::Object& fields) const {
    fields.insert_all(to_json());
}

}  // namespace document
