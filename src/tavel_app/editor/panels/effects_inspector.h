#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compositor/settings/param_spec.h"
#include "document/clip.h"
#include "document/time/rational.h"
#include "document/track.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/inspector.h"

// The Effects tab of the inspector: the selected transition's controls, or one card per effect of
// the selected clip.
namespace tavel_app::editor::panels {

// The clip's effects that get a card, in list order: catalogued kinds that are not a colour
// panel's ("color.basic" has one).
std::vector<const document::Effect*> effects_with_cards(const document::Clip& clip);
// Whether the clip shows the "no-effects" empty state: all its effects are colour kinds other
// than "color.basic" (or it has none).
bool shows_no_effects(const document::Clip& clip);
// The value a setting's slider shows at the offset: the default when missing or not a finite
// number, else clamped to the setting's range.
double shown_setting(const document::ParamMap& params, const compositor::settings::ParamSpec& spec,
                     document::time::Rational offset);
// The direction control's position: "direction" at 0 as a whole number within 0..3.
size_t shown_direction(const document::Transition& transition);
// The position of the transition's kind among the choices; the first when none matches.
size_t shown_transition_choice(const document::TransitionKind& kind);
// Whether the kind has a direction row (Wipe, Slide in, Push).
bool has_direction(const document::TransitionKind& kind);
// The selected transition of the active sequence (video tracks first), or none.
const document::Transition* selected_transition(const tab::Editor& editor);
// What the page's controls depend on: the transition and its kind, or the clip and its effects.
std::string effects_page_key(const tab::Editor& editor);

class EffectsInspector : public InspectorPage {
  public:
    explicit EffectsInspector(ops::EditorOps& ops, QWidget* parent = nullptr);
    void refresh_values() override;

  private:
    void build_transition(const document::Transition& transition);
    void build_cards(const document::Clip& clip, document::time::Rational offset);

    ops::EditorOps& ops_;
    // Each sets one control's value from the document as it is now.
    std::vector<std::function<void()>> updates_;
};

}  // namespace tavel_app::editor::panels
