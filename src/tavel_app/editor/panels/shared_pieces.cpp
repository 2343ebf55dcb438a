/*
 * Answers small questions for the side panels: the text of a label, the preference number of a
 * transition, the clip an inspector should show and the first media clip of a wanted shape. Both
 * clip functions start from the active tab and its active sequence and give up quietly when either
 * is missing. Only select_first_media_clip changes the editor; the others just read.
 */
#include "tavel_app/editor/panels/shared_pieces.h"

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::panels {

using Code = document::TransitionKind::Code;
using l10n::PanelText;

std::string panel_text(PanelText id) { return std::string(l10n::text(id)); }

std::optional<uint8_t> transition_preference_value(const document::TransitionKind& kind) {
    switch (kind.code) {
        case Code::cross_dissolve: return 0;
        case Code::dip_to_black: return 1;
        case Code::dip_to_white: return 2;
        case Code::wipe: return 3;
        case Code::push: return 4;
        default: return std::nullopt;
    }
}

std::string first_line(std::string_view text) {
    // Without a line feed find returns npos, and substr then takes the whole text.
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
}

std::optional<SelectedClip> selected_clip(const tab::Editor& editor) {
    const tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return std::nullopt;
    const document::Document& project = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(project);
    if (sequence == nullptr || tab->selection.clips.empty()) return std::nullopt;
    // Only the first selected id counts; if this sequence does not hold it, the later ids are not
    // tried.
    const uint64_t id = tab->selection.clips.front();
    for (bool audio : {false, true}) {
        for (const auto& track : *(audio ? sequence->audio_tracks : sequence->video_tracks)) {
            for (const auto& clip : *track->clips) {
                if (clip->id != id) continue;
                using document::time::Rational;
                // For a clip over [4, 8) a playhead at 2 gives -2, which is raised to 0, and one
                // at 14 gives 10, which is cut to the duration 4.
                Rational offset = tab->playhead - clip->start;
                if (offset < Rational()) offset = Rational();
                if (offset > clip->duration) offset = clip->duration;
                return SelectedClip{*clip, audio, offset};
            }
        }
    }
    return std::nullopt;
}

bool any_media(uint32_t, uint32_t) { return true; }
// A square does not count as landscape.
bool is_landscape(uint32_t width, uint32_t height) { return height < width; }

void select_first_media_clip(tab::Editor& editor, const MediaTest& test) {
    const tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return;
    const document::Document& project = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(project);
    if (sequence == nullptr) return;
    for (const auto& track : *sequence->video_tracks) {
        for (const auto& clip : *track->clips) {
            const auto* media = clip->source.as_media();
            if (media == nullptr) continue;
            const document::MediaItem* item = commands::find_media(project.timeline.media, media->media);
            // A clip whose media item cannot be found is passed over like one that fails the test.
            // With no match at all the selection stays as it was.
            if (item == nullptr || !test(item->width, item->height)) continue;
            editor.set_selection(history::Selection{std::nullopt, std::nullopt, {clip->id}});
            return;
        }
    }
}

}  // namespace tavel_app::editor::panels
