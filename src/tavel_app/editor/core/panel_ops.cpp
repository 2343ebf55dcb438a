/*
 * Handles the side panels' choices: view settings, folders, history rows, markers and effects
 * picked from a list. View and filter changes are stored directly and followed by notify, without
 * a history step. Changes to the project are made on a separate document and go through
 * commit_command. An effect passes first through a check of whether it can be offered, then
 * through the choice of clips, and may wait for a model before it is applied.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/id_counter.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"

// The side panels' choices and additions.
namespace tavel_app::editor::core {

void EditorCore::set_left_tab(uint8_t tab) {
    // Tabs run from 0 to 4; a larger number is ignored and the present tab stays.
    if (tab > 4) return;
    view.left_tab = tab;
    notify();
}

void EditorCore::set_search_text(std::string text) {
    // Unchanged text returns early, so listeners are not notified for nothing.
    if (text == view.search_text) return;
    view.search_text = std::move(text);
    notify();
}

void EditorCore::set_media_kind_filter(size_t segment) {
    // The filter value is not the segment number: segment 0 gives 255, segments 1 to 3 give 0 to
    // 2, and a segment past the end falls back to 255.
    static constexpr uint8_t kFilters[] = {255, 0, 1, 2};
    view.media_kind_filter = segment < std::size(kFilters) ? kFilters[segment] : 255;
    notify();
}

void EditorCore::clear_bin_filter() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    tab->bin_filter.reset();
    notify();
}

void EditorCore::select_bin(uint64_t bin) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    // The filter belongs to the tab, and the id is stored as given, without a lookup among the
    // document's folders.
    tab->bin_filter = bin;
    notify();
}

void EditorCore::add_bin() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    document::Document doc = tab->current_project();
    commands::IdCounter ids{doc.timeline.next_id};
    auto id = ids.fresh();
    if (!id) {
        toast(std::string(commands::edit_error_text(id.error())));
        return;
    }
    // The counter's last id goes back into the document; without this the next new object would
    // get the same id as this folder.
    doc.timeline.next_id = ids.last;
    // The number is the count of folders plus one, so three folders lead to "Folder 4" whatever
    // their names. Folders are told apart by id, not by name.
    const std::string name = l10n::fill_placeholders(l10n::text(l10n::PanelText::FolderN),
                                                     {{"n", fmt::format("{}", doc.bins.size() + 1)}});
    doc.bins.push_back(document::Bin{*id, name, {}});
    commit_command(l10n::text(l10n::PanelText::NewFolder), std::move(doc), tab->selection);
}


void EditorCore::go_to_history_step(size_t index) {
    // A row of a longer history, listed before steps were dropped, names no step now.
    const tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || index >= tab->history.steps().size()) return;
    // The walk reports false when nothing moved, as for the current step, during a drag or with a
    // group open, and then no follow-up work is done.
    if (editor_.go_to_step(index)) after_edit();
}

void EditorCore::set_inspector_tab(uint8_t tab) {
    if (tab > 3) return;
    view.inspector_tab = tab;
    notify();
}

void EditorCore::select_marker(uint64_t marker) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return;
    for (const auto& m : *sequence->markers) {
        if (m->id != marker) continue;
        set_playhead(m->time);
        // The marker becomes the whole selection, so selected clips are let go. An equal selection
        // is not set again, but the playhead still moves and listeners are still told.
        const history::Selection only{std::nullopt, marker, {}};
        if (tab->selection != only) editor_.set_selection(only);
        notify();
        return;
    }
}

void EditorCore::delete_marker(uint64_t marker) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    auto removed = commands::remove_marker(tab->current_project(), marker);
    if (!removed) {
        report_refusal(commands::edit_error_text(removed.error()));
        return;
    }
    // The selection stored with the step must not name the removed marker. If another marker is
    // selected, it stays selected.
    Selection selection = tab->selection;
    if (selection.marker == marker) selection.marker.reset();
    commit_command(l10n::text(l10n::EditorText::DeleteMarker), std::move(*removed), std::move(selection));
}

namespace {

// The cut-out is not offered where its model cannot run.
bool offered(const std::string& effect, const SpeechServices& models) {
    if (render::catalogue::effect_spec(effect) == nullptr) return false;
    // A missing hook counts as a model that can run; the question is put only for this one effect.
    return effect != "remove_bg" || !models.model_runs_here || models.model_runs_here("people");
}

}  // namespace

void EditorCore::apply_effect_to_selection(const std::string& effect) {
    const tab::DocumentTab* tab = editor_.active_tab();
    // This check comes before the selection is examined, so an effect that is not offered ends
    // silently instead of asking for a clip.
    if (tab == nullptr || !offered(effect, services_.speech)) return;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    std::vector<uint64_t> clips;
    for (uint64_t clip : tab->selection.clips) {
        if (sequence == nullptr) break;
        auto place = commands::find_clip_place(sequence->video_tracks, sequence->audio_tracks, clip);
        // Only clips found on video tracks go on; sound clips and ids that no longer exist are
        // dropped. With clips 10 (video) and 20 (sound) selected, the effect goes to 10 alone.
        if (place && !place->audio) clips.push_back(clip);
    }
    if (clips.empty()) {
        toast(std::string(l10n::text(l10n::EditorText::SelectVideoClip)));
        return;
    }
    apply_effect_to(effect, clips);
}

void EditorCore::apply_effect_to(const std::string& effect, const std::vector<uint64_t>& clips) {
    const SpeechServices& models = services_.speech;
    if (!offered(effect, models)) return;
    // An effect is applied at once if it needs no model, if the model is installed, or if there is
    // no way to offer one.
    if (effect != "remove_bg" || (models.model_installed && models.model_installed("people")) ||
        !models.offer_model) {
        apply_effect(effect, clips);
        return;
    }
    // The cut-out waits for its model with the clips picked now; it holds this editor only weakly.
    std::weak_ptr<bool> alive = alive_;
    // The effect and the clips are captured by value, because the answer may come after the
    // caller's own are gone. A refused offer, or an editor destroyed in the meantime, applies
    // nothing.
    models.offer_model("people", [this, alive, effect, clips](bool ready) {
        if (ready && alive.lock()) apply_browser_effect(effect, clips);
    });
}


}  // namespace tavel_app::editor::core
