/*
 * Adds and removes point markers in the active sequence. Both edits run as a callback of
 * edit_active_sequence, which hands over a sequence to change and returns the result as a new
 * document, so the given document stays as it was. Insertion relies on the list already being in
 * time order.
 */
#include "tavel_app/editor/commands/markers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavel_app::editor::commands {

using document::Document;
using document::Marker;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::time::Rational;

std::expected<Edited<uint64_t>, EditError> insert_marker(const Document& document, Rational time,
                                                         std::string name) {
    return edit_active_sequence(
        document, [&](Sequence& sequence, IdCounter& ids) -> std::expected<uint64_t, EditError> {
            auto id = ids.fresh();
            if (!id)
                return std::unexpected(id.error());
            Marker marker;
            marker.id = *id;
            marker.time = time;
            marker.name = std::move(name);
            auto& markers = sequence.markers.make_writable();
            // Stops at the first marker strictly later than the time: with markers at 2 and 5, a
            // new one at 5 goes to the end and one at 3 goes between them.
            auto place = std::find_if(markers.begin(), markers.end(),
                                      [&](const Shared<Marker>& m) { return time < m->time; });
            markers.insert(place, Shared<Marker>(std::move(marker)));
            // The marker took the only id drawn here, so the last id is its own.
            return ids.last;
        });
}

std::expected<Document, EditError> remove_marker(const Document& document, uint64_t marker_id) {
    return edit_active_sequence(document, [&](Sequence& sequence, IdCounter&) {
        const auto& markers = *sequence.markers;
        // Checked before rebuilding, so an unknown id is refused instead of yielding an unchanged
        // document as an edit.
        if (std::none_of(markers.begin(), markers.end(),
                         [&](const Shared<Marker>& m) { return m->id == marker_id; }))
            return EditError::nothing_to_change;
        std::vector<Shared<Marker>> kept;
        kept.reserve(markers.size());
        // The kept markers are shared with the old list, not cloned, and stay in order.
        for (const Shared<Marker>& m : markers) {
            if (m->id != marker_id)
                kept.push_back(m);
        }
        sequence.markers = SharedList<Marker>(std::move(kept));
        return EditError::ok;
    });
}

}  // namespace tavel_app::editor::commands
