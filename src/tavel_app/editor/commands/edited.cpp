/*
 * Looks up the sequence whose id the document names as active, once for reading and once for
 * writing.
 */
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::commands {

using document::Document;
using document::Sequence;

const Sequence* find_active_sequence(const Document& document) {
    for (const document::Shared<Sequence>& sequence : *document.timeline.sequences) {
        if (sequence->id == document.active)
            return &sequence.get();
    }
    return nullptr;
}

Sequence* active_sequence_for_edit(Document& document) {
    const auto& sequences = *document.timeline.sequences;
    // The search reads through a const reference, so a document without a match is never detached;
    // make_writable runs only on a hit.
    for (size_t i = 0; i < sequences.size(); ++i) {
        if (sequences[i]->id == document.active)
            return &document.timeline.sequences.make_writable()[i].make_writable();
    }
    return nullptr;
}

}  // namespace tavel_app::editor::commands
