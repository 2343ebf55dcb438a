#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/sequence.h"
#include "document/time/frame_rate.h"
#include "document/transcript.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/transcribe/words.h"

// Captions made from transcribed words and put on the active sequence.
namespace tavel_app::editor::commands {

// The limits of one caption line.
inline constexpr size_t kCaptionMaxChars = 42;
inline constexpr double kCaptionMaxSeconds = 6.0;
// A longer pause between words starts a new caption.
inline constexpr double kCaptionMaxPauseSeconds = 0.7;

// Groups the words of all segments, in order, into captions of at most kCaptionMaxChars characters
// (a longer single word stays whole), at most kCaptionMaxSeconds long and without a pause longer
// than kCaptionMaxPauseSeconds; a word ending in ".", "!", "?" or "…" ends its caption. Times go to
// the nearest frame of the rate (negative or not-a-number ones to 0), and every caption lasts at
// least one frame. Needs a rate with both parts non-zero.
std::vector<document::Caption> captions_from_words(std::span<const transcribe::TranscribedSegment> segments,
                                                   document::time::FrameRate rate);

// The captions merged into the active sequence: the existing captions that overlap the span from
// the first new caption's start to the last one's end go, the new ones join, and the list is put
// in order (start, then end, stable). The transcript is cleaned and stored in the sequence in place
// of the one there. 8 without an active sequence.
std::expected<document::Document, EditError> merge_captions(const document::Document& document,
                                                            std::vector<document::Caption> captions,
                                                            document::Transcript transcript);

// What adding captions needs of the editor.
class CaptionEditor {
  public:
    virtual ~CaptionEditor() = default;
    // The snapshot of the open tab's current undo step; none without an open tab.
    virtual const document::Document* current_document() const = 0;
    // Records the document as a step of its own under the label, with the tab's current selection:
    // whether a step was recorded (false for a document equal to the current one), or why the
    // recording refused it.
    virtual std::expected<bool, std::string> record_step(std::string_view label,
                                                         document::Document document) = 0;
    virtual void refresh_after_edit() = 0;
    virtual void show_toast(std::string_view message) = 0;
    virtual void log_info(std::string_view target, std::string_view message) = 0;
};

// The target of the editor's log records.
inline constexpr std::string_view kEditorLogTarget = "tavel_app::editor";

// merge_captions on the open tab's document, recorded as one undo step under the label. A refusal
// (no active sequence, or a recording that refuses) is logged as "an edit was refused: {}" and shown
// as a toast; the editor is brought up to date either way. Answers whether a step was recorded.
bool add_captions(CaptionEditor& editor, std::string_view label, std::vector<document::Caption> captions,
                  document::Transcript transcript);

// Replaces the active sequence's captions by these, put in order: 8 without an active sequence.
std::expected<document::Document, EditError> set_captions(const document::Document& document,
                                                          std::vector<document::Caption> captions);

// The stem offered for a caption file: the given stem with what is not UTF-8 replaced by U+FFFD,
// or "captions" without one.
std::string caption_file_stem(const std::optional<std::filesystem::path>& stem);

}  // namespace tavel_app::editor::commands
