#pragma once

#include <cstdint>
#include <string>

#include "document/time/frame_rate.h"
#include "document/time/rational.h"
#include "tavel_app/editor/ops/editor_ops.h"

#include <QWidget>

namespace tavel_app::editor::panels {

// The frame a time falls in at the rate: floor(time × rate), exact, saturated to 64 bits.
int64_t frame_at(document::time::Rational time, document::time::FrameRate rate);
// The marker's timecode as the list shows it.
std::string marker_timecode(document::time::Rational time, document::time::FrameRate rate, bool drop_frame);

// The markers of the sequence in view: a click jumps to one and selects it, its button deletes it.
class MarkerList : public QWidget {
  public:
    explicit MarkerList(ops::EditorOps& ops, QWidget* parent = nullptr);
};

}  // namespace tavel_app::editor::panels
