#pragma once

#include <span>
#include <string_view>

#include "compositor/settings/param_spec.h"
#include "document/param.h"
#include "document/time/rational.h"

namespace tavel_app::render::effect_helpers {

// One stored effect read at one time through its setting descriptions.
struct EffectParams {
    std::span<const compositor::settings::ParamSpec> specs;
    const document::ParamMap& settings;
    document::time::Rational time;

    // The described setting's value, clamped to its range; 0 for a name no description has, even
    // when the settings map holds it.
    double get(std::string_view name) const;
};

}  // namespace tavel_app::render::effect_helpers
