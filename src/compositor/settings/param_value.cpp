/*
 * Reads one setting at one moment as a plain number that is limited to the spec's range, falling
 * back to the default.
 */
#include "compositor/settings/param_value.h"

#include <algorithm>
#include <cmath>

namespace compositor::settings {

double param_value_clamped(const document::ParamMap& settings, const ParamSpec& spec,
                           document::time::Rational time) {
    double value = spec.default_value;
    if (auto found = settings.find(spec.name); found != settings.end()) value = found->second.number_at(time);
    // Must come before the clamp, which would turn an infinity into a bound and pass NaN through.
    if (!std::isfinite(value)) return spec.default_value;
    return std::clamp(value, spec.minimum, spec.maximum);
}

}  // namespace compositor::settings
