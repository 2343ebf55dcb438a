#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "document/clip.h"
#include "document/time/rational.h"
#include "tavel_app/editor/ops/editor_ops.h"

#include <QImage>
#include <QWidget>

// The ready-made colour styles of a clip: one swatch per look, the strength of the chosen one.
namespace tavel_app::editor::panels {

// The look of the clip's first "color.look" effect at the time, 0..8; 0 without one.
uint8_t current_look(const document::Clip& clip, document::time::Rational time);
// Its "amount" at the time in percent; 100 without the setting.
double current_look_strength(const document::Clip& clip, document::time::Rational time);
// 0..8 in advanced mode, 0..5 in simple mode.
std::vector<uint8_t> looks_shown(bool advanced);
// The still through the look, pixel by pixel, alpha kept.
QImage look_preview(const QImage& still, uint8_t look);

// The previews of each media item's still through each look, made once and dropped for an item
// whose still is replaced.
class LookPreviewCache {
  public:
    const QImage& preview(uint64_t media, const QImage& still, uint8_t look);
    size_t size() const { return pictures_.size(); }

  private:
    std::map<std::pair<uint64_t, uint8_t>, QImage> pictures_;
    // The still each item's previews were made of.
    std::map<uint64_t, qint64> stills_;
};

struct LookSources {
    // The still of a media item, at most 192 px wide; a null picture draws the two test bands.
    std::function<QImage(uint64_t media)> still;
    LookPreviewCache* cache = nullptr;
};

// The "look" section for the clip at the offset.
class LookPanel : public QWidget {
  public:
    LookPanel(ops::EditorOps& ops, const LookSources& sources, const document::Clip& clip,
              document::time::Rational offset, QWidget* parent = nullptr);
};

}  // namespace tavel_app::editor::panels
