/*
 * Carries out the caption and ducking edits asked for by the editor's controls, on the project of
 * the active tab. An edit is made on a new document, which goes to commit_command with the tab's
 * present selection, while a failed edit goes to report_refusal and leaves the project as it was.
 * Editing and deleting a caption share one path that checks the row's index against the present
 * sequence. The box and duck handlers finish with a redraw or a tour step whatever became of the
 * edit.
 */
#include "tavel_app/editor/core/editor_core.h"

#include "document/caption_style.h"
#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/caption_copies.h"
#include "tavel_app/editor/commands/captions_from_words.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::core {
namespace {

using l10n::EditorText;

// Ducking's amount, in decibels, when the switch turns it on.
constexpr double kDuckDb = 12.0;

}  // namespace

// The index is a position in the stored list, and the change may rely on it being in range. A
// missing tab or a stale index gives false silently; a missing sequence or a failed edit gives
// false with a refusal.
bool EditorCore::change_captions(size_t caption, const std::function<void(std::vector<document::Caption>&)>& change) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return false;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) {
        report_refusal(l10n::text(EditorText::NothingToChange));
        return false;
    }
    // The panel was built from an older list: a caption gone since is left alone.
    if (caption >= sequence->captions->size()) return false;
    std::vector<document::Caption> captions = commands::captions_to_vec(sequence->captions);
    change(captions);
    // The recorded list is in time order: captions stored at 2 s, 30 s and 10 s come back as 2 s,
    // 10 s, 30 s. An index taken before an edit may therefore name another caption after it.
    auto edited = commands::set_captions(tab->current_project(), std::move(captions));
    if (!edited) {
        report_refusal(commands::edit_error_text(edited.error()));
        return false;
    }
    return commit_command(l10n::text(EditorText::CaptionStep), std::move(*edited), tab->selection);
}

bool EditorCore::delete_caption(size_t caption) {
    return change_captions(caption, [caption](std::vector<document::Caption>& captions) {
        captions.erase(captions.begin() + static_cast<std::ptrdiff_t>(caption));
    });
}

bool EditorCore::commit_caption_edit(size_t caption, std::string text) {
    // Capturing the text by reference holds because the change runs before this call returns. For
    // a stale index it never runs, and the text is dropped.
    return change_captions(caption, [caption, &text](std::vector<document::Caption>& captions) {
        captions[caption].text = std::move(text);
    });
}

void EditorCore::set_caption_box(bool boxed) {
    if (tab::DocumentTab* tab = editor_.active_tab()) {
        auto edited = commands::edit_active_sequence(tab->current_project(),
                                                     [boxed](document::Sequence& seq, commands::IdCounter&) {
                                                         // The whole style is read and stored back, so that
                                                         // the other look settings survive a change of this
                                                         // one.
                                                         auto style = document::CaptionStyle::from_json(seq);
                                                         style.boxed = boxed;
                                                         style.store(seq);
                                                         return commands::EditError::ok;
                                                     });
        if (edited)
            commit_command(l10n::text(EditorText::CaptionLookStep), std::move(*edited), tab->selection);
        else
            report_refusal(commands::edit_error_text(edited.error()));
    }
    // The monitor composes its picture again with the captions' new look.
    monitor_.picture_key.reset();
    notify();
}

void EditorCore::on_duck_click(uint64_t track, bool on) {
    if (const tab::DocumentTab* tab = editor_.active_tab()) {
        // The edit works on a copy, which is simply dropped when the track is not found.
        document::Document copy = tab->current_project();
        document::Sequence* sequence = commands::active_sequence_for_edit(copy);
        bool found = false;
        if (sequence != nullptr)
            commands::edit_track_by_id(*sequence, track, [&](document::Track& t) {
                found = true;
                if (on)
                    t.extra["duck_db"] = json::Value(kDuckDb);
                else
                    t.extra.remove("duck_db");
            });
        if (found)
            commit_command(l10n::text(EditorText::MusicUnderSpeech), std::move(copy), tab->selection);
        else
            report_refusal(l10n::text(EditorText::NothingToChange));
    }
    // The tour counts the click, so this runs after a refusal and with no tab open too.
    tour_step("music");
}

}  // namespace tavel_app::editor::core
