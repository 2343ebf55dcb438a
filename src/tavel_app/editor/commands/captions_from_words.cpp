/*
 * Turns a stream of timed words into captions on the frame grid and puts them on the active
 * sequence of a document. Words gather in one open caption until a limit, a pause or closing
 * punctuation ends it, and only then are its raw seconds turned into frame times. The merging and
 * replacing functions return a new document or an error. add_captions ties a merge to the editor:
 * it takes the current document, merges, records the result as a step and reports a refusal from
 * either stage in the same way.
 */
#include "tavel_app/editor/commands/captions_from_words.h"
#include "common/utf8.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "document/text_chars.h"
#include "tavel_app/editor/commands/caption_copies.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::commands {
namespace {

using document::Caption;
using document::Document;
using document::Sequence;
using document::Transcript;
using document::time::FrameRate;
using document::time::Rational;

// The caption being gathered. chars counts characters with the joining spaces, not bytes, and the
// times stay in unrounded seconds so that the limits are tested on the spoken times.
struct OpenCaption {
    std::string text;
    size_t chars = 0;
    double start = 0.0;
    double end = 0.0;
};

bool ends_a_sentence(std::string_view text) {
    return text.ends_with('.') || text.ends_with('!') || text.ends_with('?') || text.ends_with("\u2026");
}

// Rounds twice, first to microseconds and then to the nearest frame. At 25 frames a second
// 0.0199999 becomes 0.02, which is half a frame and goes up to 1/25.
Rational on_grid(double seconds, FrameRate rate) {
    // The negated test also catches not-a-number, for which a plain seconds < 0.0 would be false.
    if (!(seconds >= 0.0))
        seconds = 0.0;
    const Rational t = Rational::from_seconds(seconds, 1'000'000);
    return document::time::frame_to_time(rate, document::time::time_to_frame(rate, t, true));
}

Caption close(OpenCaption&& open, FrameRate rate) {
    Caption caption;
    caption.text = std::move(open.text);
    caption.start = on_grid(open.start, rate);
    caption.end = on_grid(open.end, rate);
    // One frame lasts the inverse of the rate: 1001/30000 s at 30000/1001.
    const Rational one_frame = Rational::make(rate.denominator, rate.numerator);
    const Rational shortest_end = Rational::add_approx(caption.start, one_frame);
    // Covers an end that falls on the start's frame or before it. With start 2 and end 1 at 30
    // frames a second the end becomes 61/30.
    if (caption.end < shortest_end)
        caption.end = shortest_end;
    return caption;
}


}  // namespace

std::vector<Caption> captions_from_words(std::span<const transcribe::TranscribedSegment> segments, FrameRate rate) {
    std::vector<Caption> captions;
    std::optional<OpenCaption> open;
    for (const transcribe::TranscribedSegment& segment : segments) {
        for (const transcribe::TranscribedWord& word : segment.words) {
            const size_t word_chars = document::count_chars(word.text);
            // The extra 1 is the joining space: 40 characters and a one-letter word make 42 and
            // stay together, a two-letter word makes 43 and starts anew. A comparison with
            // not-a-number is false, so such a time never closes a caption.
            if (open && (open->chars + word_chars + 1 > kCaptionMaxChars ||
                         word.end - open->start > kCaptionMaxSeconds ||
                         word.start - open->end > kCaptionMaxPauseSeconds)) {
                captions.push_back(close(std::move(*open), rate));
                // Moving out of the optional leaves it engaged, so without the reset the next word
                // would join the emptied caption.
                open.reset();
            }
            if (!open) {
                open = OpenCaption{word.text, word_chars, word.start, word.end};
            } else {
                open->text += ' ';
                open->text += word.text;
                open->chars += word_chars + 1;
                // The end only moves forward, so a word that ends before an earlier one does not
                // shorten the caption. No number compares greater than not-a-number, hence the
                // separate test for it.
                if (std::isnan(open->end) || word.end > open->end)
                    open->end = word.end;
            }
            // Runs after the word has been added, so the punctuation stays with its sentence, and
            // a first word can close its caption at once.
            if (ends_a_sentence(word.text)) {
                captions.push_back(close(std::move(*open), rate));
                open.reset();
            }
        }
    }
    if (open)
        captions.push_back(close(std::move(*open), rate));
    return captions;
}

std::expected<Document, EditError> merge_captions(const Document& document, std::vector<Caption> captions,
                                                  Transcript transcript) {
    return edit_active_sequence(document, [&](Sequence& sequence, IdCounter&) {
        std::vector<Caption> list = captions_to_vec(sequence.captions);
        if (!captions.empty() && !list.empty()) {
            const Rational from = captions.front().start;
            const Rational to = captions.back().end;
            // Captions that only touch the span stay. For a span of 10 to 20, one at 5 to 10 and
            // one at 20 to 25 are kept, and one at 18 to 22 goes.
            std::erase_if(list, [&](const Caption& c) { return from < c.end && c.start < to; });
        }
        list.insert(list.end(), std::make_move_iterator(captions.begin()),
                    std::make_move_iterator(captions.end()));
        sort_captions(list);
        sequence.captions = document::make_shared_list(std::move(list));
        // Cleaning has to come before storing, as store puts the transcript into the sequence as
        // it is at that moment.
        transcript.sanitize();
        transcript.store(sequence);
        return EditError::ok;
    });
}

bool add_captions(CaptionEditor& editor, std::string_view label, std::vector<Caption> captions,
                  Transcript transcript) {
    const Document* current = editor.current_document();
    if (!current)
        return false;
    // Shared by both kinds of refusal, so each gives one log record, one toast and one refresh.
    auto refuse = [&](std::string_view message) {
        editor.log_info(kEditorLogTarget, fmt::format("an edit was refused: {}", message));
        editor.show_toast(message);
        editor.refresh_after_edit();
        return false;
    };
    auto merged = merge_captions(*current, std::move(captions), std::move(transcript));
    if (!merged)
        return refuse(edit_error_text(merged.error()));
    auto recorded = editor.record_step(label, std::move(*merged));
    if (!recorded)
        return refuse(recorded.error());
    editor.refresh_after_edit();
    // A false here means that no step was recorded, which is not a refusal: the editor is
    // refreshed but nothing is logged or shown.
    return *recorded;
}

std::expected<Document, EditError> set_captions(const Document& document, std::vector<Caption> captions) {
    return edit_active_sequence(document, [&](Sequence& sequence, IdCounter&) {
        // The list is a parameter taken by value, so sorting it leaves the caller's own list as it
        // was.
        sort_captions(captions);
        sequence.captions = document::make_shared_list(std::move(captions));
        return EditError::ok;
    });
}

std::string caption_file_stem(const std::optional<std::filesystem::path>& stem) {
    if (!stem)
        return "captions";
    return common::utf8_lossy(stem->native());
}

}  // namespace tavel_app::editor::commands
