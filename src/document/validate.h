#pragma once

#include <cstdint>
#include <expected>
#include <unordered_map>

#include "document/document.h"
#include "document/document_error.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "common/media_error/media_error.h"

namespace document {

// Checks a complete document against the document limits and the rules the rest of the program
// relies on (references resolve, clips have length and do not overlap, numbers are finite,
// keyframes are in order, sequences do not contain themselves). Reads only; answers the first
// rule that fails. Run on every loaded document and on every edited one before it is recorded.
std::expected<void, DocumentError> validate_document(const Document& document);

// The answer of validate_document for `edited`, given that `checked` passed it: records `edited`
// shares with `checked` are not looked into again, so the cost follows what changed.
std::expected<void, DocumentError> validate_document_change(const Document& edited, const Document& checked);

// Sequence id to the first sequence of the project with that id.
using SequenceById = std::unordered_map<uint64_t, const Sequence*>;

// No sequence contains itself through sequence clips (Damaged "a sequence contains itself"), and
// no chain is longer than 33 sequences (Limit "sequences are nested too deeply").
std::expected<void, common::media_error::MediaError> check_sequence_nesting(const SharedList<Sequence>& sequences,
                                                                     const SequenceById& by_id);

}  // namespace document
