#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/surface/surface.h"
#include "gpu/resources/resources.h"
#include "tavel_app/editor/monitor/services.h"

namespace tavel_app::editor::gpu_view {

using ::canvas::surface::DrawParams;
using ::canvas::surface::DrawTarget;
using ::gpu::device::GpuDevice;

// Where a picture of pw × ph goes in a target of tw × th at scale s: fitted inside a margin of 12
// logical pixels, aspect kept, centred; (0, 0, 1, 1) without a picture.
std::array<float, 4> monitor_rect(uint32_t pw, uint32_t ph, uint32_t tw, uint32_t th, double s);

// The monitor canvas's content: the slot's latest picture uploaded when it is new and drawn fitted
// over the background colour.
class FrameView : public ::canvas::surface::CanvasContent {
  public:
    explicit FrameView(std::shared_ptr<monitor::FrameSlot> slot = nullptr);
    ~FrameView() override;

    void draw(const GpuDevice& device, VkCommandBuffer commands, const DrawTarget& target, const DrawParams& params,
              ::canvas::surface::Keep& keep) override;

    void set_slot(std::shared_ptr<monitor::FrameSlot> slot) { slot_ = std::move(slot); }
    const std::shared_ptr<monitor::FrameSlot>& slot() const { return slot_; }
    // Red, green, blue, alpha as 0..1; opaque black at first.
    void set_background(const std::array<float, 4>& colour) { background_ = colour; }
    const std::array<float, 4>& background() const { return background_; }
    uint64_t uploaded_id() const { return uploaded_id_; }
    int uploads() const { return uploads_; }
    int pipelines_made() const { return pipelines_made_; }
    // The per-draw resources the view holds: one while each draw finishes before the next.
    size_t frames_made() const { return frames_.size(); }

  private:
    struct Pipeline;
    struct Frame;
    bool make_pipeline(const GpuDevice& device, VkFormat format);
    // A frame no unfinished draw holds, of the current pipeline; made when there is none.
    std::shared_ptr<Frame> free_frame(const GpuDevice& device);

    std::shared_ptr<monitor::FrameSlot> slot_;
    std::array<float, 4> background_{0, 0, 0, 1};
    uint64_t uploaded_id_ = 0;
    std::shared_ptr<::gpu::resources::Image> texture_;
    std::shared_ptr<::gpu::resources::Image> blank_;
    std::shared_ptr<Pipeline> pipeline_;
    std::vector<std::shared_ptr<Frame>> frames_;
    int uploads_ = 0;
    int pipelines_made_ = 0;
};

}  // namespace tavel_app::editor::gpu_view
