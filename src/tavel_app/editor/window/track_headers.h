#pragma once

#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/timeline/lanes.h"

#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavel_app::editor::window {

// What a track header shows: the tag ("V1", "A2") and the label (the name, or a word for the
// position or role when the name is empty or only the tag).
struct TrackHeaderText {
    std::string tag;
    std::string label;
};
TrackHeaderText track_header_text(const document::Track& track, const timeline::LaneRow& lane);

// The meter's fill height in pixels (of 28) and whether it is in the red, for a linear peak level;
// none at or below 0.001.
struct HeaderMeter {
    float height = 0;
    bool loud = false;
};
std::optional<HeaderMeter> header_meter(float level);

// The header column over the timeline's left edge: a 30-pixel box beside the ruler, then one row
// per lane, moved up by the vertical scroll. Rows are kept by track id and rebuilt only when what
// they show changes.
class TrackHeaders : public QWidget {
  public:
    TrackHeaders(ops::EditorOps& ops, QWidget* parent);
    void refresh();

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    struct Row {
        QWidget* widget = nullptr;
        std::string key;
        float level = -1;
    };
    QWidget* build_row(const document::Track& track, const timeline::LaneRow& lane, bool target, bool advanced);
    QWidget* build_captions_row(bool shown);

    ops::EditorOps& ops_;
    // Clips the rows below the ruler's box.
    QWidget* viewport_ = nullptr;
    QWidget* rows_ = nullptr;
    // By track id; the captions row under the id 0 with its own key.
    std::map<uint64_t, Row> kept_;
    std::optional<bool> painted_dark_;
};

}  // namespace tavel_app::editor::window
