#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "compositor/settings/param_spec.h"
#include "compositor/settings/param_value.h"
#include "l10n/catalogue.h"
#include "document/clip.h"
#include "document/param.h"
#include "document/time/rational.h"

namespace tavel_app::render::catalogue {

using compositor::settings::ParamSpec;
using document::time::Rational;

// How a setting is shown in the inspector; one for each ParamSpec of an entry, in the same order.
struct ParamLabel {
    l10n::TextFn label;
    std::string_view unit;  // "", "%" or "°"
};

// The browser's categories, in their order.
enum class EffectCategory : std::uint8_t {
    BlurSharpen = 0,
    Colour = 1,
    Style = 2,
    BendTwist = 3,
    LightShadow = 4,
    CutOut = 5,
    Frame = 6,
    RevealHide = 7,
};

// One built-in visual effect.
struct EffectSpec {
    std::string_view id;  // the document's effect kind
    l10n::TextFn name;
    l10n::TextFn description;
    std::string_view aliases;  // English search words, separated by ", "
    std::span<const ParamSpec> settings;
    std::span<const ParamLabel> labels;  // parallel to settings
    std::string_view icon;               // the kit's asset path
    bool featured = false;
    EffectCategory category = EffectCategory::BlurSharpen;
};

inline constexpr std::size_t kBrowsableEffects = 39;

// The entries the browser lists and the previews cover, in their order; the four colour entries
// the colour panel works with are outside this list.
std::span<const EffectSpec, kBrowsableEffects> effect_catalogue();

// The entry whose id equals `id` byte for byte, browsable or colour entry; null for any other id.
const EffectSpec* effect_spec(std::string_view id);

// The category's label in the current language.
std::string_view category_label(EffectCategory category);

// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

// One setting of `spec` with the given name, or null.
const ParamSpec* find_param(std::span<const ParamSpec> settings, std::string_view name);

struct CurvePoint {
    double x = 0;
    double y = 0;
    bool operator==(const CurvePoint&) const = default;
};

// The points of a curve setting ("x,y;x,y;..." in 0..1): sorted by x, distinct in x, at least two;
// the straight curve (0, 0), (1, 1) when the setting is missing, not text or unreadable.
std::vector<CurvePoint> param_curve_points(const document::ParamMap& settings, std::string_view name);

// The settings of a new effect: every described setting at its default.
document::ParamMap default_effect_params(std::span<const ParamSpec> settings);

// The strength (0..1) of every enabled "remove_bg" effect at the clip's local time, in effect order.
std::vector<float> cutout_strengths(std::span<const document::Shared<document::Effect>> effects, Rational time);

}  // namespace tavel_app::render::catalogue
