/*
 * Checks that exports drawn on a graphics device, here a software one, come out within two 8-bit
 * levels of the processor's bytes, and that a failing card hands over to the processor. Small
 * still compositions go through one FrameRenderer or through real draw threads, and a fresh
 * processor compositor draws the reference. Which side drew a frame cannot be told from its bytes
 * alone, so the tests also look at on_processor() and at captured warnings.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "compositor/animation/animated.h"
#include "compositor/export_worker/frame_renderer.h"
#include "compositor/export_worker/render_worker.h"
#include "compositor/processor/processor_parts.h"
#include "logging/log.h"
#include "raster-core/convert/srgb.h"

namespace compositor::export_worker {
namespace {

// Keeps warnings of the export target alone, so lines stays empty when other targets log or when
// the export logs at another level.
struct CapturedLog : logging::RecordSink {
    std::vector<std::string> lines;
    void write(logging::Level level, std::string_view target, std::string_view line) override {
        if (level == logging::Level::Warn && target == "tavel_app::export") lines.emplace_back(line);
    }
};

// The members are initialised in this order: the sink exists before it is installed, and old
// receives the sink it replaces. The destructor puts that one back, also when a failed ASSERT
// leaves the test early.
struct Capture {
    std::shared_ptr<CapturedLog> sink = std::make_shared<CapturedLog>();
    std::shared_ptr<logging::RecordSink> old = logging::set_record_sink(sink);
    ~Capture() { logging::set_record_sink(old); }
};

// The solid is smaller than the frame (33 by 19 in 64 by 36) and has alpha 0.7, so a frame shows
// both bare background and a blend. Nothing is animated: the time makes no difference.
model::Composition comp_of(std::uint32_t w, std::uint32_t h) {
    model::Composition comp;
    comp.width = w;
    comp.height = h;
    comp.frame_rate = 25;
    comp.background = std::array<double, 4>{0.1, 0.2, 0.3, 1};
    model::Layer layer;
    layer.source = model::SolidSource{w / 2 + 1, h / 2 + 1, animation::AnimatedColor(animation::Rgba{0.8, 0.3, 0.1, 0.7})};
    comp.layers.push_back(std::move(layer));
    return comp;
}

std::vector<std::uint8_t> on_processor(const model::Composition& comp) {
    cpu::CpuCompositor direct(processor::processor_parts());
    std::uint64_t counter = 0;
    return raster_core::convert::to_bgra8(*direct.render(*model::Composition::resolve_at(comp, 0, 0, counter)));
}

void expect_close(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // The loop indexes b by the length of a, so unequal sizes must stop here. A failed ASSERT
    // leaves this function only; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    EXPECT_LE(largest, 2);
}

std::shared_ptr<const ::gpu::device::GpuDevice> software_device() {
    auto device = export_device(true);
    EXPECT_TRUE(device) << "the test's software device";
    return device;
}

TEST(GpuExport, TheCardDrawsWithinTwoLevelsAndATooLargeFrameKeepsTheCard) {
    auto device = software_device();
    ASSERT_TRUE(device);
    EXPECT_EQ(export_device(false), nullptr);  // a software renderer is no export device by default
    Capture log;
    FrameRenderer renderer(device, processor::processor_parts());
    ASSERT_FALSE(renderer.on_processor());
    const model::Composition comp = comp_of(64, 36);
    const auto drawn = draw_export_frame(renderer, comp, 0);
    ASSERT_TRUE(drawn);
    expect_close(*drawn, on_processor(comp));
    EXPECT_GE(renderer.gpu()->cache().size(), 1u) << "the plan stays cached";

    // Above the largest side any picture takes (the software card's own limit is the same): no
    // frame, but no failure of the card either.
    const model::Composition wide = comp_of(std::max<std::uint32_t>(device->max_texture_side(), 16'384) + 1, 1);
    // With a limit of 16,384 the frame is 16,385 by 1, so its four-byte pixels take just 65,540
    // bytes.
    EXPECT_FALSE(draw_export_frame(renderer, wide, 0));
    EXPECT_FALSE(renderer.on_processor());
    EXPECT_TRUE(log.sink->lines.empty());
    ASSERT_TRUE(draw_export_frame(renderer, comp, 0));
    EXPECT_FALSE(renderer.on_processor());
}

TEST(GpuExport, AFailureOnTheCardWarnsOnceAndTheProcessorDrawsFromThenOn) {
    struct Case {
        const char* name;
        std::function<void(FrameRenderer&, const ::gpu::device::GpuDevice&)> fail;
        std::string warning;
    };
    const std::string prefix = "the graphics card could not draw an export frame, the processor will: ";
    // A device of its own for the lost one: the process's device must stay usable.
    std::vector<Case> cases = {
        {"failed pass", [](FrameRenderer& r, const auto&) { r.gpu()->fail("a pass failed"); }, prefix + "a pass failed"},
        {"lost device",
         [](FrameRenderer&, const ::gpu::device::GpuDevice& d) { d.on_device_lost(::gpu::device::LostKind::Unknown, "gone"); },
         prefix + "the graphics card stopped working (gone)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<const ::gpu::device::GpuDevice> device;
        if (std::string(c.name) == "lost device") {
            auto made = ::gpu::device::GpuDevice::create({.validation = ::gpu::device::validation_build()});
            ASSERT_TRUE(std::holds_alternative<std::shared_ptr<::gpu::device::GpuDevice>>(made));
            device = std::get<std::shared_ptr<::gpu::device::GpuDevice>>(made);
        } else {
            device = software_device();
        }
        ASSERT_TRUE(device);
        Capture log;
        FrameRenderer renderer(device, processor::processor_parts());
        const model::Composition comp = comp_of(48, 32);
        ASSERT_TRUE(draw_export_frame(renderer, comp, 0));
        c.fail(renderer, *device);
        const auto redrawn = draw_export_frame(renderer, comp, 0);
        ASSERT_TRUE(redrawn);
        // Equal to the bit, not merely close: this frame must come from the processor.
        EXPECT_EQ(*redrawn, on_processor(comp));
        EXPECT_TRUE(renderer.on_processor());
        // A third draw finds the card already given up; the single captured line then shows that
        // it adds no second warning.
        ASSERT_TRUE(draw_export_frame(renderer, comp, 0));
        ASSERT_EQ(log.sink->lines.size(), 1u);
        EXPECT_NE(log.sink->lines[0].find(c.warning), std::string::npos) << log.sink->lines[0];
    }
}

TEST(GpuExport, DrawThreadsOnTheSoftwareDeviceReplyWithinTheTolerance) {
    auto [req_tx, req_rx] = RequestChannel::make(2);
    auto [rep_tx, rep_rx] = ReplyChannel::make(4);
    WorkerStart start{std::move(rep_tx), std::make_shared<SharedRequests>(std::move(req_rx)), true, {}};
    start.allow_software_device = true;
    std::vector<std::thread> threads;
    for (std::uint32_t i = 0; i < 2; ++i) threads.push_back(start_draw_thread(i, start));
    // The receive loop below ends once every reply sender is gone, so the one kept here has to go
    // too; each draw thread holds a copy.
    start.replies.drop();
    auto comp = std::make_shared<const model::Composition>(comp_of(40, 30));
    // The request sender lives in this closure and goes with it, which closes the channel and lets
    // the draw threads finish.
    std::thread sender([&, tx = std::move(req_tx)]() mutable {
        for (std::uint64_t i = 0; i < 4; ++i) tx.send({comp, i, i / 25.0});
    });
    const auto expected = on_processor(*comp);
    int replies = 0;
    while (auto reply = rep_rx.receive()) {
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(reply->result));
        expect_close(std::get<std::vector<std::uint8_t>>(reply->result), expected);
        ++replies;
    }
    sender.join();
    for (auto& t : threads) t.join();
    EXPECT_EQ(replies, 4);
}

}  // namespace
}  // namespace compositor::export_worker
