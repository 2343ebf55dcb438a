#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/title_spec.h"
#include "document/track.h"

// The transitions the editor offers and its ready-made titles, with their texts in the current
// language: the side panels and the assistant's tools make the same ones.
namespace tavel_app::editor::commands {

struct TransitionChoice {
    document::TransitionKind kind;
    std::string name;
    std::string description;
    // The industry's own name, the same in every language.
    std::string also_called;
};

// The nine transitions in display order, texts in the current language.
std::vector<TransitionChoice> transition_choices();
// The display name of the kind; a kind outside the table is named as the first entry.
std::string transition_display_name(const document::TransitionKind& kind);
// The name the assistant's messages give the kind; a kind outside the table goes by its own name.
std::string assistant_transition_name(const document::TransitionKind& kind);

// The ready-made title of a graphics template key; an unknown key gets the headline look.
document::TitleSpec title_preset(std::string_view template_key);

}  // namespace tavel_app::editor::commands
