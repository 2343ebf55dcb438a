#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "compositor/cpu/cpu_compositor.h"
#include "tavel_app/editor/monitor/services.h"

namespace tavel_app::editor::core {

// The monitor's render cache while an export runs from the editor: a few drawn frames, enough to
// go back and forth over the last draws. The rest of the budget it shares with the export is the
// export's: the monitor's frames would only be memory held while the user waits.
inline constexpr uint64_t kMonitorCacheWhileExporting = 134'217'728;  // 128 MiB

// Monitor pictures drawn on the processor: the program by composing the sequence at the time, the
// source view by decoding the media item. One compositor, kept for the editor's life and taken
// under its lock for each drawing.
class ProcessorPictures final : public monitor::PictureRenderer {
  public:
    ProcessorPictures();
    std::optional<monitor::MonitorPicture> render(const monitor::PictureJob& job) override;
    // The bytes of drawn frames its compositor keeps for the next drawing.
    uint64_t held_bytes();
    // An export from the editor starts (its compositor keeps kMonitorCacheWhileExporting at most
    // from now on) or the last one ended (the whole budget again).
    void set_exporting(bool exporting);

  private:
    std::mutex mutex_;
    std::unique_ptr<compositor::cpu::CpuCompositor> compositor_;
    bool exporting_ = false;
    uint64_t budget() const;
};

}  // namespace tavel_app::editor::core
