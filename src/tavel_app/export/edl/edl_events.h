#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/clip.h"

namespace tavel_app::export_::edl {

// One event of an edit decision list: an enabled clip of the first video track or of audio tracks
// 1 to 4.
struct EdlEvent {
    // The length of the dissolve into a video event, when it has one.
    std::optional<document::time::Rational> dissolve;
    // "V", or "A", "A2", "A3", "A4".
    std::string label;
    const document::Clip* clip = nullptr;
};

// Record order: by the clip's start, then by label byte by byte (a prefix first), so at one time
// "A" < "A2" < "A3" < "A4" < "V"; equal events keep their order.
void sort_edl_events(std::vector<EdlEvent>& events);

// The first 8 ASCII letters, digits and "_" of a name, upper-cased; "AX" when there are none.
std::string edl_reel_name(std::string_view name);

}  // namespace tavel_app::export_::edl
