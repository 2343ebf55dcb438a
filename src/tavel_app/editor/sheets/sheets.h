#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tavel_app/editor/core/sequence_sheet.h"
#include "tavel_app/editor/ops/editor_ops.h"

class QVBoxLayout;
class QLabel;

namespace ui::components::segmented {
class SegmentedControl;
}
namespace ui::components::slider {
class Slider;
}
namespace ui::kit {
class Checkbox;
class LineInput;
}  // namespace ui::kit

namespace tavel_app::editor::sheets {

// Whole seconds, floored: "m:ss" below an hour, else "h:mm:ss"; a negative length or NaN is 0:00.
std::string sheet_duration_text(double seconds);
// The whole number for a rate over 1, else three decimals without trailing zeros: "29.97".
std::string rate_label(document::time::FrameRate rate);

// A window-modal sheet of the main window at a fixed width. Its confirm closes it first and runs
// the work in a later turn of the event loop.
class Sheet : public QDialog {
  public:
    Sheet(QWidget* window, int width);

  protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
    // Closes the sheet, then runs `work` once the close is through.
    void confirm(std::function<void()> work);
    QVBoxLayout* body_;
};

// What a click on "Export…" or "Add to queue" hands on: the choice, range, captions and announce.
using ExportStart = std::function<void(std::string choice, bool in_to_out, bool burn_captions, bool announce)>;

class ExportSheet : public Sheet {
  public:
    ExportSheet(QWidget* window, const core::ExportSheetStart& start, bool advanced, ExportStart on_export);
    const std::string& choice() const { return choice_; }

  private:
    void refresh();
    std::string choice_;
    bool in_to_out_ = false;
    bool burn_captions_ = false;
    std::vector<class ChoiceRow*> rows_;
    ui::components::segmented::SegmentedControl* range_ = nullptr;
    ui::kit::Checkbox* captions_ = nullptr;
};

using SequenceConfirm =
    std::function<void(std::string name, const document::VideoFormat& format, core::SequenceSheetMode mode)>;

class SequenceSheet : public Sheet {
  public:
    SequenceSheet(QWidget* window, const core::SequenceSheetStart& start, SequenceConfirm on_confirm);
    uint8_t preset() const { return preset_; }
    uint8_t rate() const { return rate_; }

  private:
    void refresh();
    uint8_t preset_ = 0;
    uint8_t rate_ = 2;
    std::vector<class PresetCard*> cards_;
    ui::components::segmented::SegmentedControl* rates_ = nullptr;
    ui::kit::LineInput* name_ = nullptr;
};

// The highlighted preset of 25, 50, 100, 200 and 400 percent: the first within 0.01, else none (5).
size_t speed_preset_index(double percent);

class SpeedSheet : public Sheet {
  public:
    SpeedSheet(QWidget* window, const core::SpeedSheetValues& start, std::function<void(const core::SpeedSheetValues&)> on_apply);
    const core::SpeedSheetValues& values() const { return values_; }

  private:
    void refresh();
    core::SpeedSheetValues values_;
    ui::components::segmented::SegmentedControl* presets_ = nullptr;
    ui::components::slider::Slider* slider_ = nullptr;
    ui::kit::Checkbox* reverse_ = nullptr;
    ui::kit::Checkbox* pitch_ = nullptr;
    ui::kit::Checkbox* ripple_ = nullptr;
};

// A job's status in the queue: "Waiting", the percentage (halves to the even number), "Done", the
// failure's reason, or "Cancelled".
std::string queue_status_text(const ops::ExportEntry& job);

// What the queue sheet shows and asks: the editor's export jobs, read again at every refresh, and
// the cancel of one job by its number.
struct QueueSource {
    std::function<const std::vector<ops::ExportEntry>&()> jobs;
    std::function<void(uint64_t number)> cancel;
};

// The export queue: one row a job, in the order queued, with a cancel button while it waits or
// runs. The window refreshes it on every change of the editor, so states and percentages follow.
class QueueSheet : public Sheet {
  public:
    QueueSheet(QWidget* window, QueueSource source);
    void refresh();

  private:
    QueueSource source_;
    QVBoxLayout* rows_ = nullptr;
    // What the rows were built from, so a refresh that changes nothing rebuilds nothing.
    std::vector<ops::ExportEntry> shown_;
    bool built_ = false;
};

}  // namespace tavel_app::editor::sheets
