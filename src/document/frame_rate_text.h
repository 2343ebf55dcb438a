#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "document/time/frame_rate.h"

namespace document {

// Reads the rate text of a sequence or media item: "n/d" (reduced, both parts non-zero) or a
// decimal number, which snaps to a common rate ("29.97" is 30000/1001) or else becomes a rate over
// 1000; the rate must lie within 0.01 to 1000 frames a second. Fails with "{} is not a frame rate",
// the whole text quoted.
std::expected<time::FrameRate, std::string> parse_frame_rate(std::string_view text);

// "30/1", "30000/1001": the stored parts, the slash always written.
std::string frame_rate_text(time::FrameRate rate);

}  // namespace document
