#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <type_traits>
#include <utility>

#include "document/document.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "document/track.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/id_counter.h"

// The document-level form of the editing operations: each takes a document and answers a new
// document (sharing everything the edit did not touch with the one it was given) together with
// what the edit produced, or the refusal. The given document never changes.
namespace tavel_app::editor::commands {

template <class T>
struct Edited {
    document::Document document;
    T value;
};

// The sequence whose id is the document's `active`, or none.
const document::Sequence* find_active_sequence(const document::Document& document);
// The same, made the document's own for an edit (the sequence list and the sequence are copied
// when shared); none when there is no active sequence.
document::Sequence* active_sequence_for_edit(document::Document& document);

// Runs an edit on one track of a list and keeps the list and the track shared when the edit left
// the track's value as it was.
template <class Edit>
void edit_track(document::SharedList<document::Track>& tracks, size_t index, Edit&& edit) {
    // A track this edit already made its own is changed in place, keeping what an earlier step of
    // the edit noted on it (the list it was edited from, a run of moved clips).
    if (tracks.use_count() == 1 && (*tracks)[index].use_count() == 1) {
        std::forward<Edit>(edit)(tracks.make_writable()[index].make_writable());
        return;
    }
    document::Track copy = *(*tracks)[index];
    std::forward<Edit>(edit)(copy);
    if (copy == *(*tracks)[index])
        return;
    tracks.make_writable()[index] = document::Shared<document::Track>(std::move(copy));
}

// edit_track on the track with the id (video tracks first); false when there is none.
template <class Edit>
bool edit_track_by_id(document::Sequence& sequence, uint64_t track_id, Edit&& edit) {
    for (document::SharedList<document::Track>* tracks : {&sequence.video_tracks, &sequence.audio_tracks}) {
        for (size_t i = 0; i < (*tracks)->size(); ++i) {
            if ((**tracks)[i]->id == track_id) {
                edit_track(*tracks, i, std::forward<Edit>(edit));
                return true;
            }
        }
    }
    return false;
}

// edit_track on each track whose id is listed, in the order listed; ids of no track are passed over.
template <class Edit>
void edit_tracks(document::Sequence& sequence, std::span<const uint64_t> track_ids, Edit&& edit) {
    for (uint64_t id : track_ids)
        edit_track_by_id(sequence, id, edit);
}

// Runs a sequence edit, `edit(Sequence&, IdCounter&)` answering an EditError or a
// std::expected<T, EditError>, on the active sequence of a copy of the document with a counter that
// starts at the project's next_id. On success the counter is stored into next_id and the copy is
// answered (with the edit's value); a refusal answers the refusal (an edit that needed more ids
// than a document can hold answers 3 from IdCounter::fresh), and a document without an active
// sequence answers 8.
template <class Edit>
auto edit_active_sequence(const document::Document& document, Edit&& edit) {
    using Answer = std::invoke_result_t<Edit, document::Sequence&, IdCounter&>;
    document::Document copy = document;
    IdCounter ids{copy.timeline.next_id};
    if constexpr (std::is_same_v<Answer, EditError>) {
        using Result = std::expected<document::Document, EditError>;
        document::Sequence* sequence = active_sequence_for_edit(copy);
        if (!sequence)
            return Result(std::unexpected(EditError::nothing_to_change));
        EditError answer = std::forward<Edit>(edit)(*sequence, ids);
        if (is_refusal(answer))
            return Result(std::unexpected(answer));
        copy.timeline.next_id = ids.last;
        return Result(std::move(copy));
    } else {
        using Result = std::expected<Edited<typename Answer::value_type>, EditError>;
        document::Sequence* sequence = active_sequence_for_edit(copy);
        if (!sequence)
            return Result(std::unexpected(EditError::nothing_to_change));
        Answer answer = std::forward<Edit>(edit)(*sequence, ids);
        if (!answer)
            return Result(std::unexpected(answer.error()));
        copy.timeline.next_id = ids.last;
        return Result(Edited<typename Answer::value_type>{std::move(copy), std::move(*answer)});
    }
}

}  // namespace tavel_app::editor::commands
