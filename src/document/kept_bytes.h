#pragma once

#include <cstdint>

#include "document/document.h"

namespace document {

// The estimated bytes in memory of the kept keys a snapshot holds that the previous snapshot does
// not share with it (all of them without a previous one): what an undo step really adds in kept
// JSON. Walks only the records an edit copied; shared lists and records are passed over whole.
uint64_t unshared_kept_bytes(const Document& snapshot, const Document* previous);

// The estimated bytes a snapshot holds that the previous one does not share: the lists and records
// an edit copied or made, and their kept keys.
uint64_t unshared_bytes(const Document& snapshot, const Document* previous);

// The bytes the allocator holds for a clip's record itself, its name's text and the settings records
// only it holds: what the measure of an undo step counts for a clip record it does not share.
uint64_t clip_record_bytes(const Clip& clip);

}  // namespace document
