#include "tavel_app/editor/panels/shared_pieces.h"

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::panels {
namespace {

using Code = document::TransitionKind::Code;
using l10n::PanelText;

struct TransitionRow {
    Code code;
    PanelText name;
    PanelText description;
    const char* also_called;
};

constexpr TransitionRow kTransitions[] = {
    {Code::cross_dissolve, PanelText::Crossfade, PanelText::CrossfadeHelp, "Cross Dissolve"},
    {Code::dip_to_black, PanelText::FadeBlack, PanelText::FadeBlackHelp, "Dip to Black"},
    {Code::dip_to_white, PanelText::FadeWhite, PanelText::FadeWhiteHelp, "Dip to White"},
    {Code::wipe, PanelText::Wipe, PanelText::WipeHelp, "Wipe"},
    {Code::slide, PanelText::SlideIn, PanelText::SlideInHelp, "Slide"},
    {Code::push, PanelText::Push, PanelText::PushHelp, "Push"},
    {Code::iris, PanelText::Circle, PanelText::CircleHelp, "Iris"},
    {Code::zoom, PanelText::Zoom, PanelText::ZoomHelp, "Cross Zoom"},
    {Code::cross_fade, PanelText::SoundCrossfade, PanelText::SoundCrossfadeHelp, "Constant Power"},
};


}  // namespace

std::string panel_text(PanelText id) { return std::string(l10n::text(id)); }

std::vector<TransitionChoice> transition_choices() {
    std::vector<TransitionChoice> out;
    for (const TransitionRow& row : kTransitions)
        out.push_back({document::TransitionKind::of(row.code), panel_text(row.name), panel_text(row.description), row.also_called});
    return out;
}

std::string transition_display_name(const document::TransitionKind& kind) {
    for (const TransitionRow& row : kTransitions)
        if (row.code == kind.code) return panel_text(row.name);
    return panel_text(kTransitions[0].name);
}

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

document::TitleSpec title_preset(std::string_view key) {
    using document::TitleMotion;
    document::TitleSpec spec = document::default_title_spec();
    spec.text = std::string(l10n::text(l10n::EditorText::YourTitle));
    spec.template_ = std::string(key);
    if (key == "lower_third") {
        spec.text = panel_text(PanelText::TitleName) + "\n" + panel_text(PanelText::TitleRole);
        spec.size = 52;
        spec.x = 0.28;
        spec.y = 0.82;
        spec.align = document::TitleAlign::left;
        spec.boxed = true;
        spec.enter = TitleMotion::from_left;
    } else if (key == "credits") {
        spec.text = panel_text(PanelText::CreditsMadeBy) + "\n" + panel_text(PanelText::CreditsYourName) + "\n\n" +
                    panel_text(PanelText::CreditsMusic) + "\n" + panel_text(PanelText::CreditsArtist);
        spec.size = 48;
        spec.bold = false;
        spec.roll = true;
        spec.enter = TitleMotion::none;
        spec.exit = TitleMotion::none;
    } else if (key == "subscribe") {
        spec.text = panel_text(PanelText::Subscribe);
        spec.size = 64;
        spec.boxed = true;
        spec.box_color = {0.88f, 0.2f, 0.17f, 1.0f};
        spec.y = 0.8;
        spec.enter = TitleMotion::zoom;
    } else {
        spec.size = 110;
        spec.enter = TitleMotion::rise;
    }
    return spec;
}

std::string first_line(std::string_view text) {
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
    const uint64_t id = tab->selection.clips.front();
    for (bool audio : {false, true}) {
        for (const auto& track : *(audio ? sequence->audio_tracks : sequence->video_tracks)) {
            for (const auto& clip : *track->clips) {
                if (clip->id != id) continue;
                using document::time::Rational;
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
            if (item == nullptr || !test(item->width, item->height)) continue;
            editor.set_selection(history::Selection{std::nullopt, std::nullopt, {clip->id}});
            return;
        }
    }
}

}  // namespace tavel_app::editor::panels
