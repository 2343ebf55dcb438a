/*
 * Decides at each paint which picture of a GPU-drawn element the window gets, and starts the next
 * drawing when one is due. paint() is the way in: it looks for a lost device, takes over the size
 * in the bounds cell and calls present(), which settles the mode and goes on to the shared or the
 * read-back path. The first paint with a size turns a pending canvas into a shared one, or into a
 * reading-back one if the surfaces cannot be made, and it never returns to sharing from there.
 * Both paths collect finished work before they submit more, so a paint shows what an earlier one
 * drew. dirty_ is cleared only after a submit, so a recording that fails is tried again.
 */
#include "canvas/surface/surface.h"

#include "canvas/frame_ring/frame_ring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "logging/log.h"

namespace canvas::surface {
namespace {

using ::gpu::device::device_lost_reason;
using ::gpu::device::GpuError;
using ::gpu::device::MapDone;
using ::gpu::device::poll_device;
using ::gpu::resources::Buffer;
using ::gpu::resources::Commands;
using ::gpu::resources::Image;

constexpr std::string_view kTarget = "canvas::surface";
// Also keeps a read-back row at 5120 bytes or fewer, so the 32-bit row arithmetic in
// present_read_back() cannot overflow.
constexpr uint32_t kReadBackWidth = 1280;
// Measured from the first paint that asked for another size, not from the latest change.
constexpr auto kResizeSettle = std::chrono::milliseconds(250);

// Rounded half away from zero, clamped to 0 … 2^32 − 1 and truncated.
uint32_t to_u32(double v) {
    const double r = std::round(v);
    // Written as a negation so that NaN, which fails every comparison, gives 0 too.
    if (!(r > 0)) return 0;
    // Casting a double outside the range of uint32_t is undefined, so large values and infinity
    // stop here.
    if (r >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(r);
}

bool positive_normal(double v) { return std::isnormal(v) && v > 0; }

}  // namespace

// One generation of equally sized textures and the fence their frames signal. Fence values count
// within a generation, so a texture goes out only with the fence made beside it.
struct CanvasCore::SharedSurfaces {
    frame_ring::FrameRing<SharedTexture> ring;
    std::optional<SharedFence> fence;
};

struct CanvasCore::ReadBackState {
    // A copy on its way from the card. It carries its own sizes because the element may be resized
    // before it lands.
    struct InFlight {
        std::shared_ptr<Buffer> buffer;
        MapDone done;
        uint32_t width = 0, height = 0, bytes_per_row = 0;
    };
    // Images replaced in one read-back paint, held until the next one begins.
    std::vector<CanvasImage> retired;
    std::optional<InFlight> in_flight;
    // Render target, reused while the size stays the same. It is null after a failed creation,
    // which the next redraw attempts again.
    std::shared_ptr<Image> fallback;
    std::optional<CanvasImage> image;
};

CanvasCore::CanvasCore(std::unique_ptr<CanvasContent> content, CanvasView view, BoundsCell bounds,
                       const GpuDevice::Result& device, CanvasOptions options)
    : content_(std::move(content)), view_(view), bounds_(std::move(bounds)), options_(std::move(options)) {
    // The parameter has been moved from by now, so the clock has to come from the member.
    created_at_ = options_.now();
    // paint() dereferences the cell unchecked. An empty cell stands for an element without bounds,
    // which draws nothing.
    if (!bounds_) bounds_ = std::make_shared<std::optional<Bounds>>();
    if (const auto* error = std::get_if<GpuError>(&device)) {
        logging::log(logging::Level::Warn, kTarget, "canvas: no GPU, nothing to draw: {}", error->message());
        mode_ = ModeKind::Failed;
        reason_ = error->message();
        return;
    }
    device_ = std::get<std::shared_ptr<GpuDevice>>(device);
    // Looked for here as well as in paint(), so that mode() tells of the failure before the first
    // paint.
    if (device_lost_reason(*device_)) {
        mode_ = ModeKind::Failed;
        reason_ = "graphics device lost";
    } else if (device_->read_back_only() && !options_.share_on_software) {
        mode_ = ModeKind::ReadBack;
        reason_ = *device_->read_back_only();
        read_back_ = std::make_unique<ReadBackState>();
    } else {
        // Textures need a size, and that is known only once a paint finds bounds, so present()
        // makes them.
        mode_ = ModeKind::Pending;
    }
}

CanvasCore::~CanvasCore() = default;

ModeKind CanvasCore::mode() const { return mode_; }

std::optional<std::string> CanvasCore::reason() const {
    if (mode_ == ModeKind::ReadBack || mode_ == ModeKind::Failed) return reason_;
    return std::nullopt;
}

void CanvasCore::set_playing(bool playing) {
    playing_ = playing;
    dirty_ = true;
}

std::optional<std::pair<uint32_t, uint32_t>> CanvasCore::surface_size() const {
    if (!shared_ || shared_->ring.slots.empty()) return std::nullopt;
    const auto& image = *shared_->ring.slots[0].payload.image;
    return std::pair{image.width, image.height};
}

std::optional<std::pair<uint32_t, uint32_t>> CanvasCore::pending_resize() const {
    if (!pending_resize_) return std::nullopt;
    return std::pair{pending_resize_->width, pending_resize_->height};
}

// Applies one ratio to both sides, so the proportions hold, and caps it at 1, so nothing is
// enlarged. 1920 × 1080 with a largest side of 16384 takes the smaller of 0.667 and 15.17 and
// becomes 1280 × 720.
std::pair<uint32_t, uint32_t> CanvasCore::read_back_size(uint32_t width, uint32_t height, uint32_t max_side,
                                                         double& ratio) {
    const double across = double(kReadBackWidth) / double(width);
    const double down = double(max_side) / double(height);
    ratio = std::min(std::isnan(down) ? across : std::min(across, down), 1.0);
    // A flat picture can round to nothing: 4000 × 1 has the ratio 0.32, and its height of 0.32
    // would become 0.
    return {std::max<uint32_t>(to_u32(width * ratio), 1), std::max<uint32_t>(to_u32(height * ratio), 1)};
}

// Failed is final, as no code sets another mode after it. It also makes paint() skip the loss
// check, so the error is logged once, and present() return nothing.
void CanvasCore::lose(const std::string& reason) {
    logging::log(logging::Level::Error, kTarget, "canvas: nothing to draw, the graphics device was lost: {}", reason);
    shared_.reset();
    previous_.reset();
    pending_resize_.reset();
    read_back_.reset();
    dirty_ = true;
    mode_ = ModeKind::Failed;
    reason_ = "graphics device lost";
}

std::pair<CanvasOutput, BoundsCell> CanvasCore::paint(CanvasWindow& window) {
    if (mode_ != ModeKind::Failed && device_) {
        if (std::optional<std::string> lost = device_lost_reason(*device_)) lose(*lost);
    }
    const double scale = static_cast<double>(window.scale_factor());
    const std::optional<Bounds>& bounds = *bounds_;
    if (bounds && (bounds->width != view_.width || bounds->height != view_.height || scale != view_.scale)) {
        const double w = std::max(bounds->width, 1.0), h = std::max(bounds->height, 1.0);
        // Half of the growth goes into the offset, which keeps the content centred: going from 800
        // to 1000 wide adds 100.
        view_.offset_x += (w - view_.width) * 0.5;
        view_.offset_y += (h - view_.height) * 0.5;
        view_.width = w;
        view_.height = h;
        // Only the content sees the replacement of 1. The pixel size below uses the window's own
        // scale, so a scale of 0 or NaN gives 0 pixels and no drawing.
        view_.scale = positive_normal(scale) ? scale : 1.0;
        dirty_ = true;
    }
    // The element's own size decides whether there is anything to draw: the view is never below
    // 1 × 1, but an element of 0 × 0 shows nothing.
    const uint32_t width = bounds ? to_u32(std::min(bounds->width, view_.width) * scale) : 0;
    const uint32_t height = bounds ? to_u32(std::min(bounds->height, view_.height) * scale) : 0;
    CanvasOutput output;
    if (device_ && bounds && width >= 1 && height >= 1) output = present(*device_, width, height, scale, window);
    return {std::move(output), bounds_};
}

// All or nothing: an error frees what was made so far, and the surfaces in use stay untouched
// until present() takes the result.
std::expected<std::unique_ptr<CanvasCore::SharedSurfaces>, SharedSurfaceError> CanvasCore::make_surfaces(
    const GpuDevice& device, uint32_t w, uint32_t h, CanvasWindow& window) {
    auto made = std::make_unique<SharedSurfaces>();
    for (int i = 0; i < 3; ++i) {
        auto texture = create_shared_texture(device, w, h, options_.share_on_software);
        if (!texture) return std::unexpected(texture.error());
        made->ring.slots.emplace_back();
        made->ring.slots.back().payload = std::move(*texture);
    }
    auto fence = SharedFence::make(device);
    if (!fence) return std::unexpected(fence.error());
    made->fence.emplace(std::move(*fence));
    if (std::optional<std::string> refused = window.refuses_sharing(device)) {
        return std::unexpected(SharedSurfaceError{SharedSurfaceError::Kind::Failed, *refused});
    }
    return made;
}

CanvasOutput CanvasCore::present(const GpuDevice& device, uint32_t w, uint32_t h, double s, CanvasWindow& window) {
    const bool redraw = dirty_ || playing_;
    if (mode_ == ModeKind::Pending || mode_ == ModeKind::Shared) {
        bool recreate = mode_ == ModeKind::Pending;
        if (mode_ == ModeKind::Shared) {
            // Back at the size the ring already has, so a waiting resize is dropped.
            if (surface_size() == std::pair{w, h}) {
                pending_resize_.reset();
            } else if (!pending_resize_) {
                // This paint counts as the first. If the size holds, the next one makes the count
                // 2 and the one after it 3, which exceeds the limit and adopts the size.
                pending_resize_ = Resize{options_.now(), w, h, 1};
            } else if (pending_resize_->width != w || pending_resize_->height != h) {
                // first_seen is left alone, so a size that changes at every paint is still adopted
                // once the settling time is over.
                pending_resize_->width = w;
                pending_resize_->height = h;
                pending_resize_->count = 0;
            } else if (++pending_resize_->count > 2) {
                recreate = true;
            }
            if (!recreate && pending_resize_) {
                const auto elapsed = options_.now() - pending_resize_->first_seen;
                recreate = elapsed >= kResizeSettle;
            }
        }
        if (recreate) {
            pending_resize_.reset();
            auto made = make_surfaces(device, w, h, window);
            if (!made) {
                const std::string text = made.error().message();
                logging::log(logging::Level::Warn, kTarget, "canvas: Tier B unavailable, reading back instead: {}", text);
                shared_.reset();
                previous_.reset();
                mode_ = ModeKind::ReadBack;
                reason_ = text;
                read_back_ = std::make_unique<ReadBackState>();
                // Set before the call so that its redraw is true and this same paint starts a
                // read-back. The mode is ReadBack by now, so the call skips this block and cannot
                // recurse again.
                dirty_ = true;
                return present(device, w, h, s, window);
            }
            if (shared_) {
                // A previous_ that is still set means shared_ has not shown a frame yet, since
                // present_shared() clears it at the first one. Then the older ring stays and
                // shared_ is released by the assignment below.
                if (!previous_) previous_ = std::move(shared_);
            }
            shared_ = std::move(*made);
            mode_ = ModeKind::Shared;
        }
    }
    const auto since = options_.now() - created_at_;
    // A clock behind created_at_ gives 0 instead of wrapping to a huge unsigned value. 1.5 seconds
    // are split into 1 and 500,000,000.
    const auto nanos = std::max<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count(), 0);
    DrawParams params{view_, uint64_t(nanos / 1'000'000'000), uint32_t(nanos % 1'000'000'000), w, h, s,
                      VK_FORMAT_B8G8R8A8_UNORM};
    switch (mode_) {
        case ModeKind::Shared: return present_shared(device, w, h, params, redraw, window);
        case ModeKind::ReadBack: {
            double r = 1;
            const auto [rw, rh] = read_back_size(w, h, device.max_texture_side(), r);
            params.width = rw;
            params.height = rh;
            // The shrinking is passed on through the scale: 2560 physical pixels at a window scale
            // of 2 have r = 0.5, so the content draws 1280 pixels at scale 1.
            params.scale = r * s;
            return present_read_back(device, params, redraw, window);
        }
        case ModeKind::Pending:
        case ModeKind::Failed: break;
    }
    return {};
}

CanvasOutput CanvasCore::present_shared(const GpuDevice& device, uint32_t w, uint32_t h, const DrawParams& params,
                                        bool redraw, CanvasWindow& window) {
    auto& ring = shared_->ring;
    // Taken before drawing, so the frame submitted below can be shown by a later paint at the
    // earliest.
    const auto shown = ring.latest_finished(device);
    // Keeps paints coming, as the count and the settling time are only looked at in present().
    if (pending_resize_) window.request_frame();
    auto* slot = ring.free_slot();
    // While a resize waits, the ring still has the old size and nothing is drawn. dirty_ stays set
    // meanwhile, so the paint that brings the new ring draws at once.
    if (redraw && slot != nullptr && surface_size() == std::pair{w, h}) {
        auto commands = ::gpu::resources::begin_commands(device, "surface frame");
        if (commands) {
            Image& target = *slot->payload.image;
            ::gpu::resources::transition((*commands)->buffer, target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
            Keep keep;
            content_->draw(device, (*commands)->buffer, DrawTarget{target.image, target.view, target.format, w, h},
                           params, keep);
            // The window copies out of it.
            ::gpu::resources::transition((*commands)->buffer, target, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
            if (::gpu::resources::end_commands(**commands)) {
                // One number ties the ring to the fence: fill() receives the value the submit
                // signals, and the ring's tag later goes out as fence_value.
                const uint64_t v = ring.next_sequence + 1;
                auto done = ring.fill(*slot, v);
                // The completion callback owns these, so the recording and its target outlive a
                // ring that is replaced while the card still draws.
                keep.push_back(*commands);
                keep.push_back(slot->payload.image);
                const GpuDevice::Wait signal{shared_->fence->semaphore(), v, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT};
                const VkCommandBuffer buffer = (*commands)->buffer;
                device.submit(std::span(&buffer, 1), {},
                              [done = std::move(done), keep = std::move(keep)](bool ok) { done(ok); },
                              std::span(&signal, 1));
                dirty_ = false;
            }
        }
    }
    const bool in_flight = std::any_of(ring.slots.begin(), ring.slots.end(),
                                       [](const auto& s) { return s.state == frame_ring::SlotState::InFlight; });
    // A frame in flight needs a further paint to be shown, even when nothing else changes.
    if (in_flight || dirty_ || playing_) window.request_frame();
    if (shown) {
        previous_.reset();
        return CanvasSurface{shown->payload->id, shown->payload->image, shared_->fence->semaphore(), shown->tag};
    }
    if (previous_) {
        if (auto old = previous_->ring.latest_finished(device)) {
            return CanvasSurface{old->payload->id, old->payload->image, previous_->fence->semaphore(), old->tag};
        }
    }
    return {};
}

// Collects a finished copy first, then starts another if a redraw is due. Only one is in flight at
// a time, so a slow card lowers the frame rate instead of piling up work.
CanvasOutput CanvasCore::present_read_back(const GpuDevice& device, const DrawParams& params, bool redraw,
                                           CanvasWindow& window) {
    ReadBackState& state = *read_back_;
    state.retired.clear();
    poll_device(device);
    if (state.in_flight) {
        // 0 is still running and 2 is a failure, after which an earlier image stays on show.
        // Otherwise the mapped bytes are ready.
        const uint8_t done = state.in_flight->done.value();
        if (done != 0) {
            if (done == 2) {
                logging::log(logging::Level::Error, kTarget, "canvas: {}",
                             ::gpu::device::ReadbackError{"the buffer could not be mapped"}.message());
            } else {
                const auto& f = *state.in_flight;
                auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(f.width) * f.height * 4);
                const auto* from = static_cast<const uint8_t*>(f.buffer->mapped);
                // Row by row, to leave out the padding: 1000 pixels fill 4000 bytes of a 4096-byte
                // row.
                for (uint32_t y = 0; y < f.height; ++y) {
                    std::memcpy(bytes->data() + size_t(y) * f.width * 4, from + size_t(y) * f.bytes_per_row,
                                size_t(f.width) * 4);
                }
                if (state.image) state.retired.push_back(std::move(*state.image));
                state.image = CanvasImage{std::move(bytes), f.width, f.height};
            }
            // Makes room for the copy that the next block may start in this same paint.
            state.in_flight.reset();
        }
    }
    if (redraw && !state.in_flight) {
        const uint32_t rw = params.width, rh = params.height;
        if (!state.fallback || state.fallback->width != rw || state.fallback->height != rh) {
            auto made = ::gpu::resources::make_image(
                device, rw, rh, VK_FORMAT_B8G8R8A8_UNORM,
                VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                "canvas fallback");
            state.fallback = made ? *made : nullptr;
        }
        // Rounds up to a multiple of 256: 65 pixels need 260 bytes and get 512.
        const uint32_t bytes_per_row = (rw * 4 + 255) / 256 * 256;
        auto buffer = ::gpu::resources::make_host_buffer(device, uint64_t(bytes_per_row) * rh,
                                                         VK_BUFFER_USAGE_TRANSFER_DST_BIT, "readback");
        auto commands = ::gpu::resources::begin_commands(device, "canvas fallback");
        if (state.fallback && buffer && commands) {
            VkCommandBuffer cb = (*commands)->buffer;
            Image& target = *state.fallback;
            ::gpu::resources::transition(cb, target, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
            Keep keep;
            content_->draw(device, cb, DrawTarget{target.image, target.view, target.format, rw, rh}, params, keep);
            ::gpu::resources::transition(cb, target, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
            VkBufferImageCopy region{};
            // Vulkan counts this in texels, not bytes, so a 512-byte row is given as 128.
            region.bufferRowLength = bytes_per_row / 4;
            region.bufferImageHeight = rh;
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {rw, rh, 1};
            vkCmdCopyImageToBuffer(cb, target.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, (*buffer)->buffer, 1, &region);
            if (::gpu::resources::end_commands(**commands)) {
                ReadBackState::InFlight f{*buffer, MapDone(), rw, rh, bytes_per_row};
                keep.push_back(*commands);
                // lose() can drop read_back_ while the card is still working, so the callback
                // holds the target and the buffer itself.
                keep.push_back(state.fallback);
                keep.push_back(*buffer);
                device.submit(std::span(&cb, 1), {},
                              [done = f.done.callback(), keep = std::move(keep)](bool ok) { done(ok); });
                state.in_flight = std::move(f);
                dirty_ = false;
            }
        }
    }
    if (state.in_flight || dirty_ || playing_) window.request_frame();
    if (state.image) return *state.image;
    return {};
}

}  // namespace canvas::surface
