#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "document/document.h"
#include "tavel_app/editor/tab/document_tab.h"

// How an edited copy of a tab's document becomes undo history. The caller copies the current
// snapshot, edits the copy, reads the monotonic clock and hands the copy over; a refused edit is
// simply dropped instead.
namespace tavel_app::editor::tab {

// Interactive edits that follow one another by less than this merge into one undo step.
inline constexpr std::chrono::nanoseconds kMergeWindow = std::chrono::milliseconds(600);

enum class Recorded : uint8_t { unchanged, changed };

// Success tells whether the document changed (a step was pushed or the current one replaced); a
// refusal carries the message for the user, and then nothing of the tab changed.
using RecordResult = std::expected<Recorded, std::string>;

// For edits that repeat quickly (drags applied on every pointer move, the inspector's controls):
// merges into the current step when the previous pushed edit was less than kMergeWindow before
// `now`, that step is the last one and not the first; otherwise pushes a step under the label. The
// selection stays as it is. An unchanged document changes nothing at all.
RecordResult history_push_step(DocumentTab& tab, std::string_view label, document::Document document,
                               Instant now);

// For commands: always a step of its own, with the selection the command wants (without what the
// new document no longer holds). An unchanged document only stores a changed selection.
RecordResult history_record_step(DocumentTab& tab, std::string_view label, document::Document document,
                                 Selection selection, Instant now);

// history_record_step under a label the step takes over (an assistant tool's title).
RecordResult history_record_tool_step(DocumentTab& tab, std::string label, document::Document document,
                                      Selection selection, Instant now);

}  // namespace tavel_app::editor::tab
