/*
 * Finds the description whose name matches exactly, the first one if several do, and lets the
 * compositor's reader take the stored value at the struct's time and clamp it.
 */
#include "tavel_app/render/effect_helpers/effect_params.h"

#include "compositor/settings/param_value.h"

namespace tavel_app::render::effect_helpers {

double EffectParams::get(std::string_view name) const {
    for (const auto& spec : specs) {
        if (spec.name == name) return compositor::settings::param_value_clamped(settings, spec, time);
    }
    return 0.0;
}

}  // namespace tavel_app::render::effect_helpers
