#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/clip.h"

namespace tavel_app::audio::mixdown {

// SipHash-1-3 with both keys zero over the text's length as 8 little-endian bytes, then its bytes.
uint64_t clip_key_hash(std::string_view text);

// What a rendered clip sound depends on, as compact JSON: [media, rate, in-point, duration,
// {"ratio", "reverse", "keep_pitch"}, volume, pan]. Times are rational texts; volume and pan are
// written with their values and keyframes.
std::string clip_key_text(uint64_t media, uint32_t rate, const document::Clip& clip);

}  // namespace tavel_app::audio::mixdown
