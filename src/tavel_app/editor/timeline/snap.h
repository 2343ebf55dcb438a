#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/time/rational.h"
#include "tavel_app/editor/tab/editor.h"

namespace tavel_app::editor::timeline {

// Pulls the time onto the nearest edit point within 8 pixels at the active tab's zoom: clip starts
// and ends (of clips not excluded), markers, the playhead, 0, and In and Out. Sets the editor's snap
// indicator to the point chosen and clears it otherwise; with snapping off the time comes back as
// given. Between equally near points the earlier wins.
document::time::Rational snap_time(tab::Editor& editor, document::time::Rational time,
                                   std::span<const uint64_t> excluded_clip_ids, bool snap_on);

// The points snap_time pulls to in the sequence, sorted and distinct: computed once, they serve
// every move of a drag.
std::vector<document::time::Rational> snap_points_in(const tab::Editor& editor, const document::Sequence& sequence,
                                                     std::span<const uint64_t> excluded_clip_ids);
// snap_time against sorted points.
document::time::Rational snap_to_points(tab::Editor& editor, std::span<const document::time::Rational> points,
                                        document::time::Rational time, bool snap_on);

// The ids widened by every clip linked to one of them when linked selection is on; else a copy.
std::vector<uint64_t> with_linked(const tab::Editor& editor, std::span<const uint64_t> clip_ids, bool linked_on);

}  // namespace tavel_app::editor::timeline
