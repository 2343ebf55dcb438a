#pragma once

#include <string_view>

namespace document::package {

// The target of this layer's log records (written through the program's logger).
inline constexpr std::string_view kLogTarget = "tavel_app::document";

}  // namespace document::package
