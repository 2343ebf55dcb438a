#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "document/document.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/inspector.h"
#include "tavel_app/editor/panels/look_panel.h"

// The Clip tab of the inspector: the selected clip's size, position, look, speed and sound.
namespace tavel_app::editor::panels {

// The zoom at which the clip's picture fills the active sequence's frame, in percent to two
// decimals; none for a clip that shows no media item or nested sequence, or one not found.
std::optional<double> fill_zoom(const document::Document& project, const document::Clip& clip);
// The fit control's choice for the zoom: 0 Fit, 1 Fill frame, 2 Custom.
size_t fit_choice(double zoom, std::optional<double> fill);
// The speed control's choice for the ratio: 0 half, 1 normal, 2 double, 3 Custom.
size_t speed_choice(double ratio);
// "V1", "A2": the clip's track in the active sequence; empty when it is on none.
std::string track_label(const document::Document& project, uint64_t clip);
// The choice of the blend button for the clip's blend: a mode past the seven offered shows Normal.
size_t blend_choice(document::ClipBlend blend);
// The seven blend modes' names in menu order, in the current language.
std::string blend_label(size_t choice);

struct ClipInspectorHooks {
    // Opens the blend menu for the clip below the button.
    std::function<void(uint64_t clip, QWidget* anchor)> blend_menu;
    LookSources looks;
};

class ClipInspector : public InspectorPage {
  public:
    ClipInspector(ops::EditorOps& ops, ClipInspectorHooks hooks, QWidget* parent = nullptr);
    void refresh_values() override;

  private:
    std::string key() const;
    // Makes the rows when the host is none, else brings the host's rows up to date.
    void fill(QWidget* host);

    ops::EditorOps& ops_;
    ClipInspectorHooks hooks_;
    std::string key_;
};

}  // namespace tavel_app::editor::panels
