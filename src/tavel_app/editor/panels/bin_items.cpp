/*
 * Works out what the media bin shows from a document it only reads. Search lower-cases both the
 * query and the item names with the same function, so matching ignores case beyond ASCII. The
 * remaining functions collect used media ids and present kinds, map the kind filter to its control
 * and format lengths; none keeps state between calls.
 */
#include "tavel_app/editor/panels/bin_items.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "text/unicode/unicode.h"

namespace tavel_app::editor::panels {

std::string lower_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // If decode does not move next forward, the step falls back to one byte, so the loop always
    // ends. One code point may yield several: İ becomes i plus a combining dot.
    for (size_t at = 0; at < text.size();) {
        size_t next = at;
        const char32_t c = text::unicode::decode(text, at, &next);
        out += text::unicode::full_lower(c);
        at = next > at ? next : at + 1;
    }
    return out;
}

std::vector<document::MediaItem> shown_media(const document::Document& document, const BinFilter& filter) {
    const document::Bin* bin = nullptr;
    if (filter.bin) {
        auto found = std::ranges::find(document.bins, *filter.bin, &document::Bin::id);
        // An unknown folder id gives an empty list, not the unfiltered library.
        if (found == document.bins.end()) return {};
        bin = &*found;
    }
    const std::string query = lower_text(filter.search);
    std::vector<document::MediaItem> out;
    for (const auto& item : *document.timeline.media) {
        // The outer loop runs over the project's media and the folder is only tested for
        // membership, so the folder's own order has no effect.
        if (bin && std::ranges::find(bin->media, item->id) == bin->media.end()) continue;
        if (!query.empty() && lower_text(item->name).find(query) == std::string::npos) continue;
        if (filter.kind != 255 && filter.kind != static_cast<uint8_t>(item->kind)) continue;
        out.push_back(*item);
    }
    return out;
}

std::unordered_set<uint64_t> used_media_ids(const document::Document& document) {
    std::unordered_set<uint64_t> used;
    for (const auto& sequence : *document.timeline.sequences)
        for (const auto* tracks : {&sequence->video_tracks, &sequence->audio_tracks})
            for (const auto& track : **tracks)
                for (const auto& clip : *track->clips)
                    if (const auto* media = clip->source.as_media()) used.insert(media->media);
    return used;
}

std::set<document::MediaKind> kinds_present(const document::Document& document) {
    std::set<document::MediaKind> kinds;
    for (const auto& item : *document.timeline.media) kinds.insert(item->kind);
    return kinds;
}

bool kind_control_shown(size_t kinds, uint8_t kind_filter) { return kinds >= 2 || kind_filter != 255; }

// Kinds 0 to 2 move up by one to leave segment 0 for All; 255 and unknown values such as 9 land
// there too.
size_t kind_segment(uint8_t kind_filter) { return kind_filter <= 2 ? kind_filter + 1u : 0u; }

std::string length_label(document::time::Rational duration) {
    const double seconds =
        static_cast<double>(duration.numerator) / static_cast<double>(duration.denominator);
    int64_t s = 0;
    if (std::isnan(seconds) || seconds <= 0) s = 0;
    else if (seconds >= 9.2e18) s = std::numeric_limits<int64_t>::max();
    else s = static_cast<int64_t>(std::floor(seconds));
    // 750 gives 750 / 60 = 12 and 750 % 60 = 30, so "12:30"; from 3600 on, hours lead and minutes
    // get two digits.
    if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
    return fmt::format("{}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

}  // namespace tavel_app::editor::panels
