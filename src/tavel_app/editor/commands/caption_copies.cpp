/*
 * Copies a shared caption list into plain values for editing and puts such values back in time
 * order.
 */
#include "tavel_app/editor/commands/caption_copies.h"

#include <algorithm>

namespace tavel_app::editor::commands {

using document::Caption;

std::vector<Caption> captions_to_vec(const document::SharedList<Caption>& captions) {
    std::vector<Caption> owned;
    owned.reserve(captions->size());
    // Copies the Caption itself, not its Shared handle, so the result can be changed apart from
    // the list.
    for (const document::Shared<Caption>& caption : *captions)
        owned.push_back(*caption);
    return owned;
}

void sort_captions(std::vector<Caption>& captions) {
    std::ranges::stable_sort(captions, [](const Caption& a, const Caption& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.end < b.end;
    });
}

}  // namespace tavel_app::editor::commands
