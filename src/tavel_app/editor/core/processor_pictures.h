#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "compositor/cpu/cpu_compositor.h"
#include "tavel_app/editor/monitor/services.h"

namespace tavel_app::editor::core {

// Monitor pictures drawn on the processor: the program by composing the sequence at the time, the
// source view by decoding the media item. One compositor, kept for the editor's life and taken
// under its lock for each drawing.
class ProcessorPictures final : public monitor::PictureRenderer {
  public:
    ProcessorPictures();
    std::optional<monitor::MonitorPicture> render(const monitor::PictureJob& job) override;

  private:
    std::mutex mutex_;
    std::unique_ptr<compositor::cpu::CpuCompositor> compositor_;
};

}  // namespace tavel_app::editor::core
