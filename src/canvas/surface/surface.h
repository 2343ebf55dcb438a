#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "canvas/surface/shared_surface.h"
#include "gpu/device/device.h"
#include "gpu/resources/resources.h"

// The state behind a picture element drawn on the graphics card: its content is drawn into a
// texture the window presents itself (shared), into a texture read back into an image, or not at
// all (no device, a lost one, no size).
namespace canvas::surface {

// The element's size in logical pixels, the window's scale and view data handed to the content.
struct CanvasView {
    double width = 1, height = 1;
    double scale = 1;
    double offset_x = 0, offset_y = 0;
    double zoom = 1;
    double rotation = 0;
};

// The texture a content draws into, handed over in colour-attachment layout and left so.
struct DrawTarget {
    VkImage image = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_B8G8R8A8_UNORM;
    uint32_t width = 0, height = 0;
};

struct DrawParams {
    CanvasView view;
    uint64_t seconds = 0;
    uint32_t nanoseconds = 0;
    uint32_t width = 0, height = 0;  // physical pixels
    double scale = 1;
    VkFormat format = VK_FORMAT_B8G8R8A8_UNORM;
};

// What one draw keeps alive until the graphics card has finished with it.
using Keep = std::vector<std::shared_ptr<void>>;

class CanvasContent {
  public:
    virtual ~CanvasContent() = default;
    // Records passes covering the whole target into the commands.
    virtual void draw(const GpuDevice& device, VkCommandBuffer commands, const DrawTarget& target,
                      const DrawParams& params, Keep& keep) = 0;
};

// A read-back picture: blue, green, red, alpha bytes, rows of width × 4.
struct CanvasImage {
    std::shared_ptr<const std::vector<uint8_t>> bgra;
    uint32_t width = 0, height = 0;
};

// A finished frame in a shared texture: the window copies it once the fence reaches the value.
struct CanvasSurface {
    uint64_t texture_id = 0;
    std::shared_ptr<::gpu::resources::Image> texture;
    VkSemaphore fence = VK_NULL_HANDLE;
    uint64_t fence_value = 0;
};

using CanvasOutput = std::variant<std::monostate, CanvasSurface, CanvasImage>;

// What the canvas needs of its window.
class CanvasWindow {
  public:
    virtual ~CanvasWindow() = default;
    virtual float scale_factor() const = 0;
    // Another frame at the window's next opportunity.
    virtual void request_frame() = 0;
    // Why the window cannot present shared textures, or nothing when it can; a window that
    // presents with a Vulkan surface answers surface_sharing_checked.
    virtual std::optional<std::string> refuses_sharing(const GpuDevice&) const {
        return std::string("the window has no Vulkan surface");
    }
};

struct Bounds {
    double x = 0, y = 0, width = 0, height = 0;
};
using BoundsCell = std::shared_ptr<std::optional<Bounds>>;

struct CanvasOptions {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    Clock now = [] { return std::chrono::steady_clock::now(); };
    // Shares on a software device too (tests of the shared mode).
    bool share_on_software = false;
};

enum class ModeKind : uint8_t { Pending, Shared, ReadBack, Failed };

class CanvasCore {
  public:
    CanvasCore(std::unique_ptr<CanvasContent> content, CanvasView view, BoundsCell bounds,
               const GpuDevice::Result& device, CanvasOptions options = {});
    virtual ~CanvasCore();
    CanvasCore(const CanvasCore&) = delete;
    CanvasCore& operator=(const CanvasCore&) = delete;

    std::pair<CanvasOutput, BoundsCell> paint(CanvasWindow& window);
    void set_playing(bool playing);
    void mark_dirty() { dirty_ = true; }
    // Why pictures are read back or nothing is drawn; nothing in the shared and pending modes.
    std::optional<std::string> reason() const;

    ModeKind mode() const;
    const CanvasView& view() const { return view_; }
    bool dirty() const { return dirty_; }
    bool playing() const { return playing_; }
    // The size the current shared surfaces have, and a size waiting to be adopted (paints asking).
    std::optional<std::pair<uint32_t, uint32_t>> surface_size() const;
    std::optional<std::pair<uint32_t, uint32_t>> pending_resize() const;
    bool has_previous() const { return previous_ != nullptr; }

    // At most 1280 pixels wide and the device's largest side high.
    static std::pair<uint32_t, uint32_t> read_back_size(uint32_t width, uint32_t height, uint32_t max_side, double& ratio);

  protected:
    CanvasContent& content_base() { return *content_; }

  private:
    struct SharedSurfaces;
    struct ReadBackState;
    struct Resize {
        std::chrono::steady_clock::time_point first_seen;
        uint32_t width = 0, height = 0;
        uint32_t count = 0;
    };
    CanvasOutput present(const GpuDevice& device, uint32_t width, uint32_t height, double scale, CanvasWindow& window);
    CanvasOutput present_shared(const GpuDevice& device, uint32_t w, uint32_t h, const DrawParams& params,
                                bool redraw, CanvasWindow& window);
    CanvasOutput present_read_back(const GpuDevice& device, const DrawParams& params, bool redraw, CanvasWindow& window);
    std::expected<std::unique_ptr<SharedSurfaces>, SharedSurfaceError> make_surfaces(const GpuDevice& device, uint32_t w,
                                                                                     uint32_t h, CanvasWindow& window);
    void lose(const std::string& reason);

    std::unique_ptr<CanvasContent> content_;
    std::shared_ptr<const GpuDevice> device_;
    CanvasView view_;
    ModeKind mode_ = ModeKind::Pending;
    std::string reason_;
    std::unique_ptr<SharedSurfaces> shared_;
    std::unique_ptr<SharedSurfaces> previous_;
    std::unique_ptr<ReadBackState> read_back_;
    std::optional<Resize> pending_resize_;
    bool playing_ = false;
    bool dirty_ = true;
    std::chrono::steady_clock::time_point created_at_;
    BoundsCell bounds_;
    CanvasOptions options_;
};

// The canvas of one kind of content.
template <typename Content>
class GpuCanvas : public CanvasCore {
  public:
    GpuCanvas(std::unique_ptr<Content> content, CanvasView view, BoundsCell bounds, const GpuDevice::Result& device,
              CanvasOptions options = {})
        : CanvasCore(std::move(content), view, std::move(bounds), device, std::move(options)) {}
    Content& content() { return static_cast<Content&>(content_base()); }
};

}  // namespace canvas::surface
