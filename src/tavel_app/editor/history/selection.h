#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "document/sequence.h"
#include "document/shared.h"

namespace tavel_app::editor::history {

// What is selected in a document tab; each undo step keeps the selection from before and after its
// edit. Two selections are equal when the clip lists are equal in order and both ids are equal.
struct Selection {
    std::optional<uint64_t> transition{};
    std::optional<uint64_t> marker{};
    // In the order in which the clips were selected.
    std::vector<uint64_t> clips;

    bool operator==(const Selection&) const = default;
};

// The selection without what no longer exists in the active sequence (the sequence with the active
// id): its clips, transitions (on any of its tracks) and markers. Empty when there is no such
// sequence.
Selection relink_selection(Selection selection, const document::SharedList<document::Sequence>& sequences,
                           uint64_t active);

}  // namespace tavel_app::editor::history
