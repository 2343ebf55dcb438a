#include "compositor/export_worker/render_worker.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

#include <gtest/gtest.h>

#include "compositor/animation/animated.h"
#include "compositor/export_worker/frame_renderer.h"
#include "compositor/processor/processor_parts.h"
#include "platform/test_tools/arena_priority.h"
#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"

namespace compositor::export_worker {
namespace {

std::shared_ptr<const model::Composition> solid_comp(std::uint32_t w, std::uint32_t h) {
    auto comp = std::make_shared<model::Composition>();
    comp->width = w;
    comp->height = h;
    comp->frame_rate = 25;
    model::Layer layer;
    layer.source = model::SolidSource{w / 2 + 1, h / 2 + 1, animation::AnimatedColor(animation::Rgba{0.8, 0.3, 0.1, 0.7})};
    comp->layers.push_back(std::move(layer));
    return comp;
}

// An export's picture shown unchanged over the whole frame is drawn as the 8-bit bytes it was
// decoded as, its floats never made; any other use makes them first, and draws as the floats
// made at once would.
TEST(DrawExportFrame, APictureShownUnchangedIsItsBytesAndOtherUsesMakeItsFloatsFirst) {
    constexpr std::uint32_t w = 8, h = 4;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 37 % 256);
    const auto floats = [bytes](raster_core::frame::LinearFrame& frame) {
        const auto& table = raster_core::convert::srgb_to_linear_table();
        frame.pixels.resize(std::size_t{w} * h * 4);
        for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
            for (int c = 0; c < 3; ++c) frame.pixels[p * 4 + c] = table[(*bytes)[p * 4 + 2 - c]];
            frame.pixels[p * 4 + 3] = 1.0f;
        }
    };
    const auto comp = [](model::SharedFrame picture, double opacity, double x) {
        auto made = std::make_shared<model::Composition>();
        made->width = w;
        made->height = h;
        made->frame_rate = 25;
        made->background = std::array<double, 4>{0, 0, 0, 1};
        model::Layer layer;
        layer.source = model::PixelsSource{std::move(picture), {}};
        layer.opacity = animation::AnimatedScalar(opacity);
        layer.position = animation::AnimatedPoint(animation::Vec2{x, 0});
        made->layers.push_back(std::move(layer));
        return made;
    };
    struct Case {
        double opacity, x;
        int fills;
    };
    for (const Case& c : {Case{1.0, 0.0, 0}, Case{0.5, 0.0, 1}, Case{1.0, 1.0, 1}}) {
        int fills = 0;
        auto pending = raster_core::convert::share_to_fill(w, h, bytes, [&](raster_core::frame::LinearFrame& frame) {
            ++fills;
            floats(frame);
        });
        raster_core::frame::LinearFrame made{{}, w, h, 4};
        floats(made);
        FrameRenderer renderer(false, processor::processor_parts());
        const auto drawn = draw_export_frame(renderer, *comp(pending, c.opacity, c.x), 0.0);
        const auto expected = draw_export_frame(renderer, *comp(raster_core::convert::share_recycled(std::move(made)), c.opacity, c.x), 0.0);
        ASSERT_TRUE(drawn && expected) << c.opacity << " " << c.x;
        EXPECT_EQ(*drawn, *expected) << c.opacity << " " << c.x;
        EXPECT_EQ(fills, c.fills) << c.opacity << " " << c.x;
        if (c.fills == 0) {
            EXPECT_EQ(*drawn, *bytes);
        }
    }
}

struct Export {
    RequestChannel::Sender requests;
    ReplyChannel::Receiver replies;
    WorkerStart start;
};

Export make_export(std::size_t capacity, bool use_gpu = false, std::function<cpu::CompositorParts()> parts = {}) {
    auto [req_tx, req_rx] = RequestChannel::make(capacity);
    auto [rep_tx, rep_rx] = ReplyChannel::make(capacity * 2);
    auto shared = std::make_shared<SharedRequests>(std::move(req_rx));
    return {std::move(req_tx), std::move(rep_rx), WorkerStart{std::move(rep_tx), shared, use_gpu, std::move(parts)}};
}

TEST(RenderWorker, AChannelClosedBeforeAnyRequestEndsWithoutAReply) {
    Export e = make_export(2);
    e.requests.drop();
    std::thread t = start_draw_thread(0, std::move(e.start));
    t.join();
    EXPECT_EQ(e.replies.receive(), std::nullopt);
}

TEST(RenderWorker, RepliesMatchTheDirectDrawingOnTheProcessorEvenWhenTheCardIsAskedFor) {
    Export e = make_export(2, true);
    const auto comp = solid_comp(9, 7);
    std::vector<std::thread> threads;
    for (std::uint32_t i = 0; i < 2; ++i) threads.push_back(start_draw_thread(i, e.start));
    e.start.replies.drop();
    std::thread sender([&, tx = std::move(e.requests)]() mutable {
        for (std::uint64_t i = 0; i < 6; ++i) tx.send({comp, i, i / 25.0});
    });
    cpu::CpuCompositor direct(processor::processor_parts());
    std::uint64_t counter = 0;
    const auto expected = raster_core::convert::to_bgra8(*direct.render(*model::Composition::resolve_at(*comp, 0, 0, counter)));
    std::vector<bool> seen(6, false);
    while (auto reply = e.replies.receive()) {
        ASSERT_LT(reply->index, 6u);
        seen[reply->index] = true;
        ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(reply->result));
        EXPECT_EQ(std::get<std::vector<std::uint8_t>>(reply->result), expected);
    }
    sender.join();
    for (auto& t : threads) t.join();
    EXPECT_EQ(seen, std::vector<bool>(6, true));
}

TEST(RenderWorker, AFrameThatCannotBeDrawnGetsTheErrorAndTheThreadGoesOn) {
    auto throwing_parts = [] {
        cpu::CompositorParts parts = processor::processor_parts();
        parts.kernels[static_cast<std::size_t>(effects::EffectKind::Invert)].apply =
            [](const effects::EffectOp&, raster_core::frame::LinearFrame&, const cpu::EffectContext&) {
                throw std::runtime_error("kernel failure");
            };
        return parts;
    };
    Export e = make_export(4, false, throwing_parts);
    std::thread t = start_draw_thread(3, std::move(e.start));
    auto with_invert = std::make_shared<model::Composition>(*solid_comp(8, 8));
    with_invert->layers[0].effects.push_back({effects::AnimatedEffect(effects::AnimatedInvert{animation::AnimatedScalar(1.0)}), 1});
    e.requests.send({solid_comp(16'385, 4), 0, 0});
    e.requests.send({with_invert, 1, 0});
    e.requests.send({solid_comp(8, 8), 2, 0});
    e.requests.drop();
    std::vector<DrawReply> replies;
    while (auto r = e.replies.receive()) replies.push_back(std::move(*r));
    t.join();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(std::get<std::string>(replies[0].result), kFrameNotDrawn);
    EXPECT_EQ(std::get<std::string>(replies[1].result), kFrameNotDrawn);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(replies[2].result).size(), 8u * 8 * 4);
}

TEST(RenderWorker, AReceiverDroppedMidFrameEndsTheThreadAfterThatFrame) {
    Export e = make_export(4);
    std::mutex gate;
    gate.lock();
    auto slow_parts = [&gate] {
        cpu::CompositorParts parts = processor::processor_parts();
        parts.kernels[static_cast<std::size_t>(effects::EffectKind::Invert)].apply =
            [&gate](const effects::EffectOp&, raster_core::frame::LinearFrame&, const cpu::EffectContext&) {
                std::lock_guard wait(gate);
            };
        return parts;
    };
    e.start.parts = slow_parts;
    auto comp = std::make_shared<model::Composition>(*solid_comp(8, 8));
    comp->layers[0].effects.push_back({effects::AnimatedEffect(effects::AnimatedInvert{animation::AnimatedScalar(1.0)}), 1});
    for (std::uint64_t i = 0; i < 3; ++i) e.requests.send({comp, i, 0});
    std::thread t = start_draw_thread(1, std::move(e.start));
    e.replies.drop();
    gate.unlock();
    t.join();  // ends after its first frame though requests remain and the channel is open
    SUCCEED();
}

TEST(RenderWorker, ThreadNamesAndCounts) {
    Export e = make_export(1);
    std::thread t = start_draw_thread(12, e.start);
    char name[16] = {};
    pthread_getname_np(t.native_handle(), name, sizeof name);
    e.requests.drop();
    t.join();
    EXPECT_STREQ(name, "export: draw 12");
    EXPECT_EQ(draw_thread_count(true, 64), 2u);
    EXPECT_EQ(draw_thread_count(false, 0), 2u);
    EXPECT_EQ(draw_thread_count(false, 1), 2u);
    EXPECT_EQ(draw_thread_count(false, 7), 5u);
    EXPECT_EQ(draw_thread_count(false, 32), 6u);
}

// A draw thread's rows go to the pool's workers after the editor's work (the monitor's picture);
// the thread itself keeps the editor's place beside other programs.
TEST(RenderWorker, DrawingGivesWayToTheEditorsWorkWithinTheProgram) {
    const auto nice_here = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); };
    int nice = -100;
    auto arena = tbb::task_arena::priority::high;
    Export e = make_export(1, false, [&] {
        nice = nice_here();
        arena = platform::test_tools::arena_priority_here();
        return processor::processor_parts();
    });
    std::thread t = start_draw_thread(0, std::move(e.start));
    e.requests.drop();
    t.join();
    EXPECT_EQ(nice, nice_here());
    EXPECT_EQ(arena, tbb::task_arena::priority::low);
}

}  // namespace
}  // namespace compositor::export_worker
