#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/clip.h"
#include "document/time/rational.h"
#include "document/title_spec.h"
#include "document/track.h"
#include "l10n/panels_text.h"
#include "tavel_app/editor/commands/ready_made.h"
#include "tavel_app/editor/tab/editor.h"

// What several side panels share: the transitions offered and the graphics templates' titles (made
// by the editor's commands), the preference a transition names and the clip the inspectors show.
namespace tavel_app::editor::panels {

// A side-panel text in the current language.
std::string panel_text(l10n::PanelText id);

using commands::TransitionChoice;
using commands::transition_choices;
using commands::transition_display_name;
// The value of the `transition` preference that names the kind: only the first five kinds and
// push have one (cross_dissolve 0, dip_to_black 1, dip_to_white 2, wipe 3, push 4).
std::optional<uint8_t> transition_preference_value(const document::TransitionKind& kind);

using commands::title_preset;
// The text up to the first line feed, without a trailing carriage return.
std::string first_line(std::string_view text);

struct SelectedClip {
    document::Clip clip;
    bool on_audio_track = false;
    // The playhead's time inside the clip, clamped to 0 and the clip's duration.
    document::time::Rational offset;
};

// The first selected clip of the active sequence; none when that clip lies elsewhere.
std::optional<SelectedClip> selected_clip(const tab::Editor& editor);

using MediaTest = std::function<bool(uint32_t width, uint32_t height)>;
bool any_media(uint32_t width, uint32_t height);
bool is_landscape(uint32_t width, uint32_t height);
// Selects the first clip of a media item passing the test, on the video tracks in track order.
void select_first_media_clip(tab::Editor& editor, const MediaTest& test);

}  // namespace tavel_app::editor::panels
