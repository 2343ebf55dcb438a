/*
 * Turns transition kinds and title template keys into choices, names and title specs worded in the
 * current language. The transition functions all search one constant table by code, and differ in
 * what they answer for a kind it lacks. Texts are looked up on each call and returned as copies,
 * so strings a caller already holds do not follow a later change of language.
 */
#include "tavel_app/editor/commands/ready_made.h"

#include "l10n/catalogue.h"
#include "l10n/assistant_text.h"
#include "l10n/panels_text.h"

namespace tavel_app::editor::commands {
namespace {

using Code = document::TransitionKind::Code;
using l10n::AssistantText;
using l10n::PanelText;

// Holds text ids rather than texts, so the table can be constant while the wording follows the
// language. The two names can differ: cross_dissolve is "Crossfade" in the panels but "Cross
// dissolve" to the assistant.
struct TransitionRow {
    Code code;
    PanelText name;
    PanelText description;
    const char* also_called;
    AssistantText assistant_name;
};

// The order matters twice: transition_choices hands the rows out as they stand, and the first row
// names any kind not found here.
constexpr TransitionRow kTransitions[] = {
    {Code::cross_dissolve, PanelText::Crossfade, PanelText::CrossfadeHelp, "Cross Dissolve", AssistantText::CrossDissolve},
    {Code::dip_to_black, PanelText::FadeBlack, PanelText::FadeBlackHelp, "Dip to Black", AssistantText::DipToBlack},
    {Code::dip_to_white, PanelText::FadeWhite, PanelText::FadeWhiteHelp, "Dip to White", AssistantText::DipToWhite},
    {Code::wipe, PanelText::Wipe, PanelText::WipeHelp, "Wipe", AssistantText::Wipe},
    {Code::slide, PanelText::SlideIn, PanelText::SlideInHelp, "Slide", AssistantText::Slide},
    {Code::push, PanelText::Push, PanelText::PushHelp, "Push", AssistantText::Push},
    {Code::iris, PanelText::Circle, PanelText::CircleHelp, "Iris", AssistantText::Iris},
    {Code::zoom, PanelText::Zoom, PanelText::ZoomHelp, "Cross Zoom", AssistantText::Zoom},
    {Code::cross_fade, PanelText::SoundCrossfade, PanelText::SoundCrossfadeHelp, "Constant Power", AssistantText::Crossfade},
};

std::string panel_text(PanelText id) { return std::string(l10n::text(id)); }

}  // namespace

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

std::string assistant_transition_name(const document::TransitionKind& kind) {
    for (const TransitionRow& row : kTransitions)
        if (row.code == kind.code) return std::string(l10n::text(row.assistant_name));
    // Unlike the display name, this does not fall back to the first row, so the assistant's
    // messages keep an unlisted kind recognisable.
    return kind.other_name;
}

// Starts from the default spec and overrides only what a look needs, so a change to the defaults
// reaches the presets too. For example, "subscribe" sets y to 0.8 but keeps the default x.
document::TitleSpec title_preset(std::string_view key) {
    using document::TitleMotion;
    document::TitleSpec spec = document::default_title_spec();
    spec.text = std::string(l10n::text(l10n::EditorText::YourTitle));
    // The key is stored as given, even when no branch below knows it.
    spec.template_ = std::string(key);
    // Keys match exactly, including case: "Credits" falls through to the last branch.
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
        // The lower third is boxed as well but keeps the default box colour.
        spec.box_color = {0.88f, 0.2f, 0.17f, 1.0f};
        spec.y = 0.8;
        spec.enter = TitleMotion::zoom;
    } else {
        spec.size = 110;
        spec.enter = TitleMotion::rise;
    }
    return spec;
}

}  // namespace tavel_app::editor::commands
