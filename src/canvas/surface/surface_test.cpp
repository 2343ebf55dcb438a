/*
 * Drives the canvas through its modes on a real device, with a window and a clock that the tests
 * control. A test writes a size into the shared bounds cell, paints by hand and compares the
 * output, the mode and the number of draws. The card works in its own time, so settle() repeats
 * paints until a picture arrives, while resize timing depends only on counted paints and the fake
 * clock. Most cases switch on sharing for software devices; the read-back case leaves it off.
 */
#include "canvas/surface/surface.h"

#include <thread>

#include <gtest/gtest.h>

#include "gpu/device/test_device.h"

#include "logging/log.h"

namespace canvas::surface {
namespace {

using ::gpu::device::GpuDevice;
using ::gpu::device::GpuError;
using ::gpu::device::vk_struct;
using namespace std::chrono_literals;

using ::gpu::device::test_device;

// Fills the target with one colour and counts its draws and their sizes.
struct Fill : CanvasContent {
    // Red, green, blue, alpha. The target stores blue first, so this default becomes the bytes
    // 255, 0, 0, 255.
    float colour[4] = {0, 0, 1, 1};
    int draws = 0;
    DrawParams last;
    void draw(const GpuDevice&, VkCommandBuffer commands, const DrawTarget& target, const DrawParams& params,
              Keep&) override {
        ++draws;
        last = params;
        auto attachment = vk_struct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
        attachment.imageView = target.view;
        attachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        std::copy(colour, colour + 4, attachment.clearValue.color.float32);
        auto rendering = vk_struct<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
        rendering.renderArea = {{0, 0}, {target.width, target.height}};
        rendering.layerCount = 1;
        rendering.colorAttachmentCount = 1;
        rendering.pColorAttachments = &attachment;
        // The pass needs no draw call, because the clear on load fills the whole render area.
        vkCmdBeginRendering(commands, &rendering);
        vkCmdEndRendering(commands);
    }
};

// Only counts the requests, so no paint happens unless the test makes it.
struct TestWindow : CanvasWindow {
    float scale = 1;
    int requests = 0;
    bool shares = true;
    float scale_factor() const override { return scale; }
    void request_frame() override { ++requests; }
    // The base class refuses sharing, so without this override no canvas here would reach the
    // shared mode.
    std::optional<std::string> refuses_sharing(const GpuDevice&) const override {
        if (shares) return std::nullopt;
        return std::string("the window has no Vulkan surface");
    }
};

// Time stands still until a test moves now. The options capture this object by address, so it must
// outlive the canvas and stay in place.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    CanvasOptions options(bool share = true) {
        CanvasOptions o;
        o.now = [this] { return now; };
        o.share_on_software = share;
        return o;
    }
};

// A canvas with all it depends on. The clock is declared before the canvas and so destroyed after
// it, which the captured address needs.
struct Fixture {
    FakeClock clock;
    TestWindow window;
    BoundsCell bounds = std::make_shared<std::optional<Bounds>>();
    Fill* fill = nullptr;
    std::unique_ptr<GpuCanvas<Fill>> canvas;
    Fixture(const GpuDevice::Result& device, bool share = true) {
        auto content = std::make_unique<Fill>();
        // Taken before the move. The canvas owns the content, so the pointer is good for as long
        // as the canvas lives.
        fill = content.get();
        canvas = std::make_unique<GpuCanvas<Fill>>(std::move(content), CanvasView{}, bounds, device, clock.options(share));
    }
    // Writes into the cell the canvas shares, which reads it at its next paint.
    void size(double w, double h) { *bounds = Bounds{0, 0, w, h}; }
    CanvasOutput paint() { return canvas->paint(window).first; }
    // Paints until a frame of the current ring shows (the work finishes on the card meanwhile).
    CanvasOutput settle() {
        CanvasOutput out;
        // Gives up after 200 paints, 2 ms apart, and returns the last output without any sign that
        // time ran out.
        for (int i = 0; i < 200; ++i) {
            out = paint();
            // The canvas drops its previous ring when the current one has a frame to show, so a
            // surface without a previous ring is a current one.
            if (std::holds_alternative<CanvasSurface>(out) && !canvas->has_previous()) return out;
            // Not dirty means the latest drawing was submitted; the image may still be the one
            // before it.
            if (std::holds_alternative<CanvasImage>(out) && !canvas->dirty()) return out;
            std::this_thread::sleep_for(2ms);
        }
        return out;
    }
};

// A canvas without a device fails in its constructor, whereas one without a size stays pending,
// since no surfaces are made until there are pixels to fill.
TEST(CanvasSurface, NoDeviceOrNoSizeDrawsNothing) {
    Fixture off(GpuDevice::Result(GpuError{GpuError::Kind::Off, {}}));
    off.size(100, 100);
    EXPECT_EQ(off.canvas->mode(), ModeKind::Failed);
    EXPECT_EQ(off.canvas->reason(), "the GPU is turned off (CANVAS_GPU=off)");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(off.paint()));

    auto device = test_device();
    ASSERT_TRUE(device);
    // An empty cell and an element of 0 × 0 both end before present(), although the view itself is
    // kept at 1 × 1.
    for (const std::optional<Bounds>& b : {std::optional<Bounds>(), std::optional<Bounds>(Bounds{0, 0, 0, 0})}) {
        Fixture f(device);
        *f.bounds = b;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(f.paint()));
        EXPECT_EQ(f.fill->draws, 0);
        EXPECT_EQ(f.canvas->mode(), ModeKind::Pending);
    }
}

TEST(CanvasSurface, ASoftwareDeviceReadsBackAtMost1280Wide) {
    auto device = test_device();
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->read_back_only());
    Fixture f(device, false);
    EXPECT_EQ(f.canvas->mode(), ModeKind::ReadBack);
    EXPECT_EQ(f.canvas->reason(), device->read_back_only());
    f.fill->colour[0] = 1.0f;  // blue 1, red 1: bytes 255, 0, 255
    // 1280 / 2560 is 0.5, which halves the height to 720 and, at a window scale of 1, gives the
    // content the scale 0.5.
    f.size(2560, 1440);
    const CanvasOutput out = f.settle();
    ASSERT_TRUE(std::holds_alternative<CanvasImage>(out));
    const CanvasImage& image = std::get<CanvasImage>(out);
    EXPECT_EQ(image.width, 1280u);
    EXPECT_EQ(image.height, 720u);
    EXPECT_EQ(f.fill->last.scale, 0.5);
    ASSERT_EQ(image.bgra->size(), size_t(1280) * 720 * 4);
    EXPECT_EQ((std::vector<uint8_t>(image.bgra->begin(), image.bgra->begin() + 4)), (std::vector<uint8_t>{255, 0, 255, 255}));
    // The last pixel is compared as well as the first, so a copy that stops early would show up.
    EXPECT_EQ((std::vector<uint8_t>(image.bgra->end() - 4, image.bgra->end())), (std::vector<uint8_t>{255, 0, 255, 255}));
    // Nothing changed: no more draws and, once done, no more frames asked for.
    const int draws = f.fill->draws;
    f.window.requests = 0;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::holds_alternative<CanvasImage>(f.paint()));
    EXPECT_EQ(f.fill->draws, draws);
    EXPECT_EQ(f.window.requests, 0);
    // Playing redraws at every paint that has nothing in flight.
    f.canvas->set_playing(true);
    f.settle();
    EXPECT_GT(f.fill->draws, draws);
    EXPECT_GT(f.window.requests, 0);
}

// The cases cover a limit by width, no limit at all, a limit by height and a side that would
// vanish.
TEST(CanvasSurface, ReadBackSizes) {
    struct Case {
        uint32_t w, h, side, rw, rh;
        double r;
    };
    // 640 wide would allow a ratio of 2, which is capped at 1. For 1000 × 9000 the width allows
    // 1.28 but the height only 4500 / 9000 = 0.5, so the height decides.
    for (const Case& c : {Case{2560, 1440, 16384, 1280, 720, 0.5}, Case{640, 480, 16384, 640, 480, 1.0},
                          Case{1000, 9000, 4500, 500, 4500, 0.5}, Case{4000, 1, 16384, 1280, 1, 0.32}}) {
        double r = 0;
        EXPECT_EQ(CanvasCore::read_back_size(c.w, c.h, c.side, r), (std::pair{c.rw, c.rh})) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(r, c.r);
    }
}

// The refusal arrives during the first paint, which changes the mode and goes on to draw.
TEST(CanvasSurface, AWindowThatCannotShareFallsBackToReadingBackAtOnce) {
    auto device = test_device();
    ASSERT_TRUE(device);
    Fixture f(device);
    f.window.shares = false;
    f.size(64, 32);
    const CanvasOutput first = f.paint();
    EXPECT_EQ(f.canvas->mode(), ModeKind::ReadBack);
    EXPECT_EQ(f.canvas->reason(), "shared texture: the window has no Vulkan surface");
    EXPECT_EQ(f.fill->draws, 1);  // the same paint already reads back
    EXPECT_TRUE(std::holds_alternative<CanvasImage>(f.settle()));
}

// The clock stands still in the first half, so there only the count can adopt the size. In the
// second half the size never repeats, so only the time can.
TEST(CanvasSurface, ANewSizeIsAdoptedAtTheThirdPaintOrAfter250Milliseconds) {
    auto device = test_device();
    ASSERT_TRUE(device);
    Fixture f(device);
    f.size(800, 600);
    CanvasOutput shown = f.settle();
    ASSERT_TRUE(std::holds_alternative<CanvasSurface>(shown));
    const uint64_t old_id = std::get<CanvasSurface>(shown).texture_id;
    EXPECT_EQ(f.canvas->surface_size(), (std::pair{800u, 600u}));

    // Three paints asking for 1000 × 700: the old frame stays and nothing new is drawn meanwhile.
    const double offset_x = f.canvas->view().offset_x, offset_y = f.canvas->view().offset_y;
    f.size(1000, 700);
    // The ring is still 800 × 600 while the resize waits, and the canvas does not draw into a ring
    // of another size.
    const int draws = f.fill->draws;
    for (int i = 0; i < 2; ++i) {
        const CanvasOutput out = f.paint();
        ASSERT_TRUE(std::holds_alternative<CanvasSurface>(out));
        EXPECT_EQ(std::get<CanvasSurface>(out).texture_id, old_id);
        EXPECT_EQ(f.canvas->surface_size(), (std::pair{800u, 600u}));
        EXPECT_EQ(f.fill->draws, draws);
    }
    // The view keeps its centre.
    EXPECT_EQ(f.canvas->view().offset_x - offset_x, 100);
    EXPECT_EQ(f.canvas->view().offset_y - offset_y, 50);
    // The count reaches 3 here, so this paint makes the new ring and draws its first frame into
    // it.
    const CanvasOutput third = f.paint();
    EXPECT_EQ(f.canvas->surface_size(), (std::pair{1000u, 700u}));
    EXPECT_EQ(f.fill->draws, draws + 1);
    // The new ring has no finished frame yet: the previous ring's frame is shown.
    EXPECT_TRUE(f.canvas->has_previous());
    ASSERT_TRUE(std::holds_alternative<CanvasSurface>(third));
    shown = f.settle();
    EXPECT_NE(std::get<CanvasSurface>(shown).texture_id, old_id);
    EXPECT_EQ(std::get<CanvasSurface>(shown).texture->width, 1000u);
    EXPECT_FALSE(f.canvas->has_previous());

    // A size that keeps changing restarts the count but not the clock.
    f.size(900, 700);
    // Starts the waiting time. The following changes keep this starting point.
    f.paint();
    f.clock.now += 100ms;
    f.size(901, 700);
    f.paint();
    f.clock.now += 100ms;
    f.size(902, 700);
    f.paint();
    EXPECT_EQ(f.canvas->surface_size(), (std::pair{1000u, 700u}));
    EXPECT_EQ(f.canvas->pending_resize(), (std::pair{902u, 700u}));
    // 100 + 100 + 50 reaches the 250 ms exactly, which is enough, so 903 is adopted at the first
    // paint that asks for it.
    f.clock.now += 50ms;
    f.size(903, 700);
    f.paint();
    EXPECT_EQ(f.canvas->surface_size(), (std::pair{903u, 700u}));
    EXPECT_EQ(f.canvas->pending_resize(), std::nullopt);

    // A second re-creation before the first new ring shows a frame releases the one between and
    // keeps the oldest as previous.
    f.settle();
    f.size(500, 400);
    for (int i = 0; i < 3; ++i) f.paint();
    ASSERT_TRUE(f.canvas->has_previous());
    f.size(600, 400);
    // Whether the 500 × 400 ring shows a frame during these paints depends on the card, so only
    // the final size and picture are checked.
    for (int i = 0; i < 3; ++i) f.paint();
    EXPECT_EQ(f.canvas->surface_size(), (std::pair{600u, 400u}));
    const CanvasOutput out = f.settle();
    EXPECT_EQ(std::get<CanvasSurface>(out).texture->width, 600u);
}

// Zero and one above the largest side are refused with the same message, while a texture of
// exactly the largest side is made.
TEST(CanvasSurface, SharedTexturesCheckTheirSizeAndTakeNewIds) {
    auto device = test_device();
    ASSERT_TRUE(device);
    const uint32_t side = device->max_texture_side();
    EXPECT_EQ(create_shared_texture(*device, 0, 600, true).error().message(), "a 0 x 600 shared texture is too large");
    EXPECT_EQ(create_shared_texture(*device, 8, side + 1, true).error().message(),
              fmt::format("a 8 x {} shared texture is too large", side + 1));
    // Read back only comes first, before the sizes.
    EXPECT_EQ(create_shared_texture(*device, 0, 0).error().message(), "read back only: " + *device->read_back_only());
    // Read as a starting point, so the ids expected below do not depend on how many textures were
    // made earlier.
    const uint64_t used = shared_texture_ids_used();
    auto a = create_shared_texture(*device, 4, 4, true);
    auto b = create_shared_texture(*device, side, 1, true);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, used + 1);
    EXPECT_EQ(b->id, used + 2);
}

// Makes its own device, because the loss stays with the device and reaches canvases made on it
// later, as the second fixture shows.
TEST(CanvasSurface, ALostDeviceReleasesEverythingAndDrawsNothing) {
    ::gpu::device::CreateOptions options;
    options.validation = ::gpu::device::validation_build();
    GpuDevice::Result made = GpuDevice::create(options);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<GpuDevice>>(made));
    auto device = std::get<std::shared_ptr<GpuDevice>>(made);
    Fixture f(made);
    f.size(64, 64);
    ASSERT_TRUE(std::holds_alternative<CanvasSurface>(f.settle()));
    // Reports a loss by hand, with no real failure of the card. The canvas learns of it at its
    // next paint.
    device->on_device_lost(::gpu::device::LostKind::Unknown, "");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.paint()));
    EXPECT_EQ(f.canvas->mode(), ModeKind::Failed);
    EXPECT_EQ(f.canvas->reason(), "graphics device lost");
    // No size is left because the shared surfaces were released with the loss.
    EXPECT_EQ(f.canvas->surface_size(), std::nullopt);
    ::gpu::device::wait_device(*device);

    // Made on a lost device: failed from the start.
    Fixture g(made);
    EXPECT_EQ(g.canvas->mode(), ModeKind::Failed);
}

}  // namespace
}  // namespace canvas::surface
