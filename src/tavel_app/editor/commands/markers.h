#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "document/document.h"
#include "document/time/rational.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"

// The markers of the active sequence, kept in time order.
namespace tavel_app::editor::commands {

// A point marker with the name at the time, after every marker at or before it; no colour, no
// note. 8 without an active sequence. Answers the marker's id.
std::expected<Edited<uint64_t>, EditError> insert_marker(const document::Document& document,
                                                         document::time::Rational time, std::string name);

// Removes every marker with the id: 8 without an active sequence or such a marker.
std::expected<document::Document, EditError> remove_marker(const document::Document& document,
                                                           uint64_t marker_id);

}  // namespace tavel_app::editor::commands
