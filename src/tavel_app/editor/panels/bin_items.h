#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/document.h"
#include "document/time/rational.h"

// What the media bin lists: the filters over the project's media, the used ids and the labels.
namespace tavel_app::editor::panels {

// Full Unicode lower-casing of UTF-8 text (the sharp capital S and dotted I map to their full
// lower-case forms).
std::string lower_text(std::string_view text);

struct BinFilter {
    std::optional<uint64_t> bin;
    // As typed: lower-cased here, never trimmed.
    std::string search{};
    // 255 for every kind, else a document::MediaKind value.
    uint8_t kind = 255;
};

// The project's media items passing the folder, search and kind filters, in project order.
std::vector<document::MediaItem> shown_media(const document::Document& document, const BinFilter& filter);
// The media ids a clip of any track of any sequence shows.
std::unordered_set<uint64_t> used_media_ids(const document::Document& document);
std::set<document::MediaKind> kinds_present(const document::Document& document);
// The kind control stays while a kind is chosen, so it can always be set back to All.
bool kind_control_shown(size_t kinds, uint8_t kind_filter);
// The segment of the kind filter: All 0, Videos 1, Sound 2, Pictures 3.
size_t kind_segment(uint8_t kind_filter);
// "0:07", "12:30", "1:02:03": the whole seconds of a duration, negative and NaN as 0.
std::string length_label(document::time::Rational duration);

}  // namespace tavel_app::editor::panels
