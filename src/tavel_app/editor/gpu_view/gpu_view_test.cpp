#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <thread>

#include <gtest/gtest.h>

#include "gpu/device/test_device.h"

#include "tavel_app/editor/gpu_view/frame_view.h"
#include "tavel_app/editor/gpu_view/monitor_surface.h"

namespace tavel_app::editor::gpu_view {
namespace {

using ::canvas::surface::CanvasImage;
using ::canvas::surface::CanvasOutput;
using ::canvas::surface::ModeKind;
using namespace std::chrono_literals;

using ::gpu::device::test_device;

// A picture of one colour (blue, green, red, alpha bytes) with the given alpha.
std::shared_ptr<monitor::FrameSlot> slot_of(uint32_t w, uint32_t h, std::array<uint8_t, 4> bgra, uint64_t id) {
    auto slot = std::make_shared<monitor::FrameSlot>();
    monitor::MonitorPicture p;
    p.width = w;
    p.height = h;
    for (uint32_t i = 0; i < w * h; ++i) p.bgra.insert(p.bgra.end(), bgra.begin(), bgra.end());
    slot->picture = std::move(p);
    slot->request = id;
    return slot;
}

TEST(FrameView, ThePictureIsFittedInsideAMarginAndCentred) {
    struct Case {
        uint32_t pw, ph, tw, th;
        double s;
        std::array<float, 4> rect;
    };
    for (const Case& c : {
             Case{1920, 1080, 1000, 600, 1, {12, 25.5f, 976, 549}},
             // Twice the scale: a margin of 24 target pixels.
             Case{1920, 1080, 1000, 600, 2, {24, 32.25f, 952, 535.5f}},
             // Tall pictures are fitted by height.
             Case{100, 400, 300, 424, 1, {100, 12, 100, 400}},
             // A target smaller than the margins keeps a room of one pixel.
             Case{10, 10, 20, 20, 1, {9.5f, 9.5f, 1, 1}},
         }) {
        EXPECT_EQ(monitor_rect(c.pw, c.ph, c.tw, c.th, c.s), c.rect) << c.pw << "x" << c.ph << " in " << c.tw << "x" << c.th;
    }
}

struct TestWindow : ::canvas::surface::CanvasWindow {
    float scale_factor() const override { return 1; }
    void request_frame() override {}
};

// A read-back canvas of the frame view on the test device.
struct Drawn {
    TestWindow window;
    ::canvas::surface::BoundsCell bounds = std::make_shared<std::optional<::canvas::surface::Bounds>>();
    std::unique_ptr<::canvas::surface::GpuCanvas<FrameView>> canvas;
    explicit Drawn(std::shared_ptr<GpuDevice> device, std::shared_ptr<monitor::FrameSlot> slot, double w, double h) {
        canvas = std::make_unique<::canvas::surface::GpuCanvas<FrameView>>(
            std::make_unique<FrameView>(std::move(slot)), ::canvas::surface::CanvasView{}, bounds, device);
        *bounds = ::canvas::surface::Bounds{0, 0, w, h};
    }
    CanvasImage image() {
        canvas->mark_dirty();
        for (int i = 0; i < 500; ++i) {
            CanvasOutput out = canvas->paint(window).first;
            if (!canvas->dirty() && i > 0) {
                out = canvas->paint(window).first;
                while (!std::holds_alternative<CanvasImage>(out) || canvas->dirty()) {
                    std::this_thread::sleep_for(1ms);
                    out = canvas->paint(window).first;
                }
                // The read-back started by this round has come back.
                for (int k = 0; k < 500; ++k) {
                    std::this_thread::sleep_for(1ms);
                    CanvasOutput next = canvas->paint(window).first;
                    if (std::holds_alternative<CanvasImage>(next) &&
                        std::get<CanvasImage>(next).bgra != std::get<CanvasImage>(out).bgra)
                        return std::get<CanvasImage>(next);
                }
                return std::get<CanvasImage>(out);
            }
            std::this_thread::sleep_for(1ms);
        }
        ADD_FAILURE() << "no picture came back";
        return {};
    }
};

std::array<int, 4> at(const CanvasImage& image, uint32_t x, uint32_t y) {
    const uint8_t* p = image.bgra->data() + (size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(FrameView, DrawsThePictureOverTheBackgroundAndUploadsItOnce) {
    auto device = test_device();
    ASSERT_TRUE(device);
    // 4 × 2 red in 100 × 60: room 76 × 36, k 9, so 36 × 18... fitted by height: k = 18, 72 × 36 at (14, 12).
    auto slot = slot_of(4, 2, {0, 0, 255, 255}, 7);
    Drawn d(device, slot, 100, 60);
    d.canvas->content().set_background({0, 1, 0, 1});
    CanvasImage image = d.image();
    ASSERT_EQ(image.width, 100u);
    EXPECT_EQ(at(image, 50, 30), (std::array{0, 0, 255, 255}));
    EXPECT_EQ(at(image, 15, 13), (std::array{0, 0, 255, 255}));
    EXPECT_EQ(at(image, 13, 30), (std::array{0, 255, 0, 255}));
    EXPECT_EQ(at(image, 50, 11), (std::array{0, 255, 0, 255}));
    EXPECT_EQ(at(image, 50, 48), (std::array{0, 255, 0, 255}));
    EXPECT_EQ(d.canvas->content().uploaded_id(), 7u);
    const int uploads = d.canvas->content().uploads();

    // The same picture drawn again uploads nothing; a new one (half-transparent, straight) is
    // laid over the background by its alpha.
    image = d.image();
    EXPECT_EQ(d.canvas->content().uploads(), uploads);
    {
        std::lock_guard lock(slot->mutex);
        slot->picture = slot_of(4, 2, {0, 0, 255, 128}, 8)->picture;
        slot->request = 8;
    }
    image = d.image();
    EXPECT_EQ(d.canvas->content().uploads(), uploads + 1);
    const auto mixed = at(image, 50, 30);
    EXPECT_NEAR(mixed[1], 127, 2);
    EXPECT_NEAR(mixed[2], 128, 2);
    EXPECT_EQ(mixed[3], 255);
    EXPECT_EQ(d.canvas->content().pipelines_made(), 1);

    // A picture with too few bytes is not uploaded: the last one stays.
    {
        std::lock_guard lock(slot->mutex);
        slot->picture->bgra.resize(8);
        slot->request = 9;
    }
    d.image();
    EXPECT_EQ(d.canvas->content().uploaded_id(), 8u);

    // An empty slot shows the background everywhere.
    Drawn empty(device, std::make_shared<monitor::FrameSlot>(), 40, 30);
    empty.canvas->content().set_background({1, 0, 0, 1});
    image = empty.image();
    for (auto [x, y] : {std::pair{0u, 0u}, {20u, 15u}, {39u, 29u}}) EXPECT_EQ(at(image, x, y), (std::array{0, 0, 255, 255}));
}

TEST(FrameView, ReusesItsDrawResourcesOnceTheCardIsDoneWithThem) {
    auto device = test_device();
    ASSERT_TRUE(device);
    namespace res = ::gpu::resources;
    FrameView view(slot_of(4, 2, {0, 0, 255, 255}, 1));
    std::vector<std::shared_ptr<res::Commands>> recorded;
    auto draw = [&](VkFormat format) {
        auto target = res::make_image(*device, 32, 32, format, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, "test target");
        auto commands = res::begin_commands(*device, "test draw");
        if (!target || !commands) {
            ADD_FAILURE() << "no target or commands";
            return ::canvas::surface::Keep{};
        }
        recorded.push_back(*commands);
        ::canvas::surface::DrawParams params;
        params.width = params.height = 32;
        params.format = format;
        ::canvas::surface::Keep keep;
        view.draw(*device, (*commands)->buffer, {(*target)->image, (*target)->view, format, 32, 32}, params, keep);
        keep.push_back(*target);
        return keep;
    };
    // A draw the card still holds is not written over; a finished one is written again.
    auto first = draw(VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(view.frames_made(), 1u);
    auto second = draw(VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(view.frames_made(), 2u);
    first.clear();
    for (int i = 0; i < 3; ++i) draw(VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(view.frames_made(), 2u);
    EXPECT_EQ(view.uploads(), 1);
    // A new target format makes a new pipeline; the old one's frames go.
    auto third = draw(VK_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(view.pipelines_made(), 2);
    EXPECT_EQ(view.frames_made(), 1u);
}

// A host widget painted the way the monitor is: the canvas's picture or, without it, grey.
class Host : public QWidget {
  public:
    std::unique_ptr<MonitorSurface> surface;
    int gpu_paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (surface && surface->paint(painter)) {
            ++gpu_paints;
            return;
        }
        painter.fillRect(rect(), Qt::gray);
    }
};

QColor on_screen(QWidget& w, QPoint at) {
    const QPoint global = w.mapToGlobal(at);
    return w.screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

// Shows the host with a red picture on blue and waits until the screen shows red at its centre.
void shows_the_picture(MonitorSurface::Options options, ModeKind expected) {
    auto device = test_device();
    ASSERT_TRUE(device);
    Host host;
    host.resize(640, 360);
    host.surface = std::make_unique<MonitorSurface>(&host, GpuDevice::shared(), options);
    host.surface->set_background(Qt::blue);
    host.surface->set_slot(slot_of(160, 90, {0, 0, 255, 255}, 1));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QColor centre, edge;
    for (int i = 0; i < 400; ++i) {
        QTest::qWait(10);
        centre = on_screen(host, {320, 180});
        edge = on_screen(host, {4, 180});
        if (centre == QColor(Qt::red) && edge == QColor(Qt::blue)) break;
    }
    EXPECT_EQ(host.surface->mode(), expected) << host.surface->reason().value_or("");
    EXPECT_EQ(centre, QColor(Qt::red)) << centre.name().toStdString();
    EXPECT_EQ(edge, QColor(Qt::blue)) << edge.name().toStdString();
    if (expected == ModeKind::Shared) {
        EXPECT_GT(host.surface->presented(), 0);
    } else {
        EXPECT_GT(host.gpu_paints, 0);
    }
    // A new picture reaches the screen too.
    host.surface->set_slot(slot_of(160, 90, {0, 255, 0, 255}, 2));
    for (int i = 0; i < 400 && centre != QColor(Qt::green); ++i) {
        QTest::qWait(10);
        centre = on_screen(host, {320, 180});
    }
    EXPECT_EQ(centre, QColor(Qt::green)) << centre.name().toStdString();
}

TEST(GpuViewScreen, AReadBackPictureShowsOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    shows_the_picture({}, ModeKind::ReadBack);
}

TEST(GpuViewScreen, ASharedFramePresentedByTheWindowShowsOnScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    shows_the_picture({.share_on_software = true}, ModeKind::Shared);
}

TEST(GpuView, AWindowWithoutVulkanSurfacesReadsBack) {
    // The offscreen platform makes no Vulkan surfaces: the shared mode falls back at once.
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "for the offscreen platform";
    Host host;
    host.resize(320, 180);
    host.surface = std::make_unique<MonitorSurface>(&host, GpuDevice::shared(), MonitorSurface::Options{true});
    host.surface->set_slot(slot_of(16, 9, {0, 0, 255, 255}, 1));
    host.show();
    for (int i = 0; i < 200 && host.gpu_paints == 0; ++i) {
        host.repaint();
        QTest::qWait(5);
    }
    EXPECT_EQ(host.surface->mode(), ModeKind::ReadBack);
    EXPECT_EQ(host.surface->reason(), "shared texture: the window has no Vulkan surface");
    const QImage shown = host.grab().toImage();
    EXPECT_EQ(shown.pixelColor(160, 90), QColor(Qt::red));
}

}  // namespace
}  // namespace tavel_app::editor::gpu_view
