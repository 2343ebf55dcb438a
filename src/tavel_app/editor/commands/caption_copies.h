#pragma once

#include <vector>

#include "document/sequence.h"
#include "document/shared.h"

// Caption edits work on an owned list: copy the sequence's shared list out, change the copy, put it
// back in order, and store it as a new shared list (document::make_shared_list).
namespace tavel_app::editor::commands {

// The captions as owned values, in list order.
std::vector<document::Caption> captions_to_vec(const document::SharedList<document::Caption>& captions);

// Orders captions by start, then by end (exact comparisons); captions with equal start and end keep
// their order.
void sort_captions(std::vector<document::Caption>& captions);

}  // namespace tavel_app::editor::commands
