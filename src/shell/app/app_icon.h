#pragma once

#include <string_view>

namespace shell {

// The application icon: a clapperboard on the brand's violet rounded square.
extern const std::string_view kAppIconSvg;

}  // namespace shell
