#pragma once

#include "compositor/settings/param_spec.h"
#include "document/param.h"
#include "document/time/rational.h"

namespace compositor::settings {

// The value of a number setting at a time (seconds of the clip's own time), limited to its range:
// a stored number as it is, true/false as 1/0, any other kind as 0; a missing setting or a value
// that is not finite gives the default.
double param_value_clamped(const document::ParamMap& settings, const ParamSpec& spec,
                           document::time::Rational time);

}  // namespace compositor::settings
