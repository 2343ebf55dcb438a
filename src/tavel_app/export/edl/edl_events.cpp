/*
 * Puts the events of an edit list in record order and turns free-form names into reel names.
 */
#include "tavel_app/export/edl/edl_events.h"

#include <algorithm>

namespace tavel_app::export_::edl {

void sort_edl_events(std::vector<EdlEvent>& events) {
    std::stable_sort(events.begin(), events.end(), [](const EdlEvent& a, const EdlEvent& b) {
        // Both clips are dereferenced, so every event needs its clip set before sorting.
        if (a.clip->start != b.clip->start)
            return a.clip->start < b.clip->start;
        return a.label < b.label;
    });
}

std::string edl_reel_name(std::string_view name) {
    std::string reel;
    for (char c : name) {
        if (reel.size() == 8)
            break;
        // Plain ASCII ranges keep the result independent of the locale; the bytes of a UTF-8 "é"
        // match none and drop out.
        if (c >= 'a' && c <= 'z')
            reel.push_back(static_cast<char>(c - 'a' + 'A'));
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            reel.push_back(c);
    }
    return reel.empty() ? "AX" : reel;
}

}  // namespace tavel_app::export_::edl
