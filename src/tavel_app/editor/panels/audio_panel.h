#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/track.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/inspector.h"

#include <QWidget>

class QVBoxLayout;

namespace ui::components::slider {
class Slider;
}

// The Sound workspace's inspector: the program's loudness, and for each sound track its meter,
// kind, volume, pan, music ducking, mute and solo and the five sound treatments.
namespace tavel_app::editor::panels {

// The share of the meter a peak level (linear, 1 full scale) fills: −60 dB empty, 0 dB full.
float meter_fraction(std::optional<float> level);
// The track's "duck_db" when it is a finite number, kept within 0..40; else 0.
double ducking_amount(const document::Track& track);
// Whether the rack holds an effect of the treatment's kind (0 clear voice … 4 room sound).
bool treatment_on(const document::Track& track, uint8_t treatment);
// "A{position}  {name}", the position again for a track without a name.
std::string mix_title(size_t position, std::string_view name);
// One decimal: -14.249 gives "-14.2 LUFS".
std::string loudness_text(double lufs);

struct AudioPanelHooks {
    // The ducking switch: on stores 12 dB, off takes ducking away.
    std::function<void(uint64_t track, bool on)> duck_click;
};

class LevelMeter;

class AudioPanel : public InspectorPage {
  public:
    AudioPanel(ops::EditorOps& ops, AudioPanelHooks hooks, QWidget* parent = nullptr);
    void refresh_values() override;

  private:
    struct TrackViews {
        uint64_t id = 0;
        LevelMeter* meter = nullptr;
        ui::components::slider::Slider* volume = nullptr;
        ui::components::slider::Slider* pan = nullptr;
        ui::components::slider::Slider* duck = nullptr;
    };
    // What changes the panel's controls rather than their values.
    std::string key() const;
    void rebuild();

    ops::EditorOps& ops_;
    AudioPanelHooks hooks_;
    QVBoxLayout* column_ = nullptr;
    std::vector<TrackViews> tracks_;
    std::string key_;
};

}  // namespace tavel_app::editor::panels
