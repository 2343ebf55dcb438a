/*
 * Checks the processor's export drawing, first frame by frame and then through real draw threads.
 * The drawing tests compare frames made from decoded 8-bit pictures, whose floats are made on
 * demand, with the same compositions built from ready floats: the bytes must be equal, and
 * unneeded floats must not have been made. The thread tests feed start_draw_thread through a
 * request and a reply channel. Their endings hang on who still holds a channel end: a draw thread
 * stops when the requests are closed and used up or its reply receiver is gone, and reading
 * replies stops when the last reply sender is gone.
 */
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
    // Alpha is 255 throughout, as an opaque picture needs; the colour bytes differ within a pixel
    // (0, 37, 74 in the first), so swapped channels would show.
    for (std::size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 37 % 256);
    const auto floats = [bytes](raster_core::frame::LinearFrame& frame) {
        const auto& table = raster_core::convert::srgb_to_linear_table();
        frame.pixels.resize(std::size_t{w} * h * 4);
        for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
            // Bytes run blue, green, red and floats red, green, blue: c = 0 reads byte 2, which is
            // 74 in the first pixel. With alpha 1 the premultiplied colour is the colour itself.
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
    // The unchanged picture needs no floats; half opacity or a shift of one pixel needs them made
    // exactly once.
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
            // Matching the float path is not enough here: the decoded bytes must come through
            // unaltered.
            EXPECT_EQ(*drawn, *bytes);
        }
    }
}

// Layers over a decoded picture that reach only a box of the frame are composed in that box alone,
// the rest of the frame being the picture's bytes, and come out as the whole composition does; a
// lower picture that is moved, scaled or faded, or a layer that mixes otherwise, takes the whole
// path.
TEST(DrawExportFrame, LayersOverADecodedPictureComposeOnlyTheirBoxAndGiveTheWholeCompositionsBytes) {
    constexpr std::uint32_t w = 24, h = 16, ow = 12, oh = 8;
    const auto& table = raster_core::convert::srgb_to_linear_table();
    // The seed sets the pictures apart (the first byte is 101 for seed 1, 202 for seed 2). i / 13
    // keeps the pattern from repeating every 256 bytes: with seed 1, byte 256 is 120.
    const auto opaque_bytes = [](std::uint32_t pw, std::uint32_t ph, int seed) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t{pw} * ph * 4);
        for (std::size_t i = 0; i < bytes->size(); ++i)
            (*bytes)[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>((i * 37 + seed * 101 + i / 13) % 256);
        return bytes;
    };
    const auto floats_of = [&](const std::vector<std::uint8_t>& bytes, raster_core::frame::LinearFrame& frame) {
        frame.pixels.resize(bytes.size());
        for (std::size_t p = 0; p < bytes.size() / 4; ++p) {
            for (int c = 0; c < 3; ++c) frame.pixels[p * 4 + c] = table[bytes[p * 4 + 2 - c]];
            frame.pixels[p * 4 + 3] = 1.0f;
        }
    };
    // A picture as the export's reader gives it (floats made on first need) or as plain floats.
    const auto picture = [&](std::shared_ptr<std::vector<std::uint8_t>> bytes, std::uint32_t pw, std::uint32_t ph,
                             bool pending) -> model::SharedFrame {
        // The fill function holds its own copies of the byte pointer and of floats_of, since it
        // runs after this lambda has returned, if it runs at all.
        if (pending)
            return raster_core::convert::share_to_fill(pw, ph, bytes, [bytes, floats_of](raster_core::frame::LinearFrame& f) {
                floats_of(*bytes, f);
            });
        raster_core::frame::LinearFrame made{{}, pw, ph, 4};
        floats_of(*bytes, made);
        return raster_core::convert::share_recycled(std::move(made));
    };
    // An overlay with alpha: straight colour, alpha from 0 to 1, premultiplied.
    raster_core::frame::LinearFrame see_through{std::vector<float>(std::size_t{ow} * oh * 4), ow, oh, 4};
    for (std::size_t p = 0; p < std::size_t{ow} * oh; ++p) {
        const float a = static_cast<float>(p % 5) / 4.0f;
        for (int c = 0; c < 3; ++c) see_through.pixels[p * 4 + c] = table[(p * 53 + c * 71) % 256] * a;
        see_through.pixels[p * 4 + 3] = a;
    }
    const auto lower_bytes = opaque_bytes(w, h, 1);
    const auto over_bytes = opaque_bytes(ow, oh, 2);
    // One picture laid over the lowest. As the cases show, blends 0 and 1 keep the box path and 4
    // does not.
    struct Over {
        double x, y, scale = 1, opacity = 1, degrees = 0;
        bool with_alpha = false;
        std::uint8_t blend = 1;
    };
    // The lower_ values alter the lowest picture. taken says whether drawn_over_decoded must draw
    // the plan itself or return nothing and leave it to the whole path.
    struct Case {
        const char* name;
        std::vector<Over> overs;
        double lower_x = 0, lower_scale = 1, lower_opacity = 1;
        bool taken = true;
    };
    // Overlays are 12 by 8 in a 24 by 16 frame: at (12, 8) one ends exactly at the far corner, at
    // (18, 12) only 6 by 4 pixels are inside, at (-5, -3) 7 by 5 are, and at (30, 20) none, which
    // leaves the box empty.
    const std::vector<Case> cases{
        {"inside", {{5, 4}}},
        {"touching the right and bottom edges", {{12, 8}}},
        {"touching the top and left edges", {{0, 0}}},
        {"partly outside, lower right", {{18, 12}}},
        {"partly outside, upper left", {{-5, -3}}},
        {"wholly outside", {{30, 20}}},
        {"fractional position", {{3.25, 2.5}}},
        {"half size", {{7, 5, 0.5}}},
        {"half size at a fraction", {{7.3, 5.6, 0.5}}},
        {"enlarged", {{2, 1, 1.5}}},
        {"turned", {{9, 2, 1, 1, 30}}},
        {"opacity below 1", {{4, 3, 1, 0.45}}},
        {"with alpha", {{6, 5, 1, 1, 0, true}}},
        {"with alpha, faded, at a fraction", {{6.5, 5.25, 1, 0.7, 0, true}}},
        {"pass-through", {{5, 4, 1, 1, 0, false, 0}}},
        {"two overlays apart", {{1, 1, 0.5}, {15, 9, 0.5, 0.8, 0, true}}},
        {"two overlays overlapping", {{4, 3}, {8, 6, 1, 1, 0, true}}},
        {"lower moved", {{5, 4}}, 1, 1, 1, false},
        {"lower scaled", {{5, 4}}, 0, 0.5, 1, false},
        {"lower faded", {{5, 4}}, 0, 1, 0.5, false},
        {"overlay multiplied", {{5, 4, 1, 1, 0, false, 4}}, 0, 1, 1, false},
    };
    const auto comp = [&](const Case& c, bool pending) {
        auto made = std::make_shared<model::Composition>();
        made->width = w;
        made->height = h;
        made->frame_rate = 25;
        // A moved, shrunk or faded lowest picture lets this colour through, so bytes copied
        // straight from the picture would be wrong there.
        made->background = std::array<double, 4>{0.2, 0.4, 0.1, 1};
        model::Layer lower;
        lower.source = model::PixelsSource{picture(lower_bytes, w, h, pending), {1}};
        lower.position = animation::AnimatedPoint(animation::Vec2{c.lower_x, 0});
        lower.scale = animation::AnimatedPoint(animation::Vec2{c.lower_scale, c.lower_scale});
        lower.opacity = animation::AnimatedScalar(c.lower_opacity);
        made->layers.push_back(std::move(lower));
        std::uint8_t id = 2;
        for (const Over& o : c.overs) {
            model::Layer layer;
            const model::SharedFrame shown = o.with_alpha ? raster_core::convert::share_recycled(see_through)
                                                          : picture(over_bytes, ow, oh, pending);
            layer.source = model::PixelsSource{shown, {id++}};
            layer.position = animation::AnimatedPoint(animation::Vec2{o.x, o.y});
            layer.scale = animation::AnimatedPoint(animation::Vec2{o.scale, o.scale});
            layer.rotation = animation::AnimatedScalar(o.degrees);
            layer.opacity = animation::AnimatedScalar(o.opacity);
            layer.blend = o.blend;
            made->layers.push_back(std::move(layer));
        }
        return made;
    };
    for (const Case& c : cases) {
        // The whole composition, from pictures whose floats exist from the start.
        cpu::CpuCompositor whole(processor::processor_parts());
        std::uint64_t evaluations = 0;
        const auto full_plan = model::Composition::resolve_at(*comp(c, false), 0.0, 0, evaluations);
        ASSERT_TRUE(full_plan) << c.name;
        const auto expected = raster_core::convert::to_bgra8(*whole.render(*full_plan));

        const auto pending = comp(c, true);
        const auto plan = model::Composition::resolve_at(*pending, 0.0, 0, evaluations);
        ASSERT_TRUE(plan) << c.name;
        cpu::CpuCompositor boxed(processor::processor_parts());
        // Seven bytes of 0xAB match neither the size (24 × 16 × 4 = 1,536) nor the content of a
        // frame: a drawn frame must replace them entirely, and a refused plan must leave the size
        // at seven.
        std::vector<std::uint8_t> storage(7, 0xAB);
        const auto drawn = drawn_over_decoded(boxed, *plan, storage);
        EXPECT_EQ(drawn.has_value(), c.taken) << c.name;
        if (drawn) {
            EXPECT_EQ(*drawn, expected) << c.name;
            // The lower picture's floats were never needed.
            EXPECT_EQ(plan->layers.front().samples.front().source.index(), 2u);
            const auto& lower = std::get<model::plan::Pixels>(plan->layers.front().samples.front().source);
            EXPECT_TRUE(lower.picture->pixels.empty()) << c.name;
        } else {
            EXPECT_EQ(storage.size(), 7u) << c.name;
        }
        FrameRenderer renderer(false, processor::processor_parts());
        // draw_export_frame must give the expected bytes whichever path it takes, so this also
        // covers the cases the box path refuses.
        const auto exported = draw_export_frame(renderer, *pending, 0.0);
        ASSERT_TRUE(exported) << c.name;
        EXPECT_EQ(*exported, expected) << c.name;
    }
}

struct Export {
    RequestChannel::Sender requests;
    ReplyChannel::Receiver replies;
    WorkerStart start;
};

// Replies get twice the room of requests. parts left empty stands for the full processor set. The
// structured bindings are named variables, so each channel end has to be moved out explicitly.
Export make_export(std::size_t capacity, bool use_gpu = false, std::function<cpu::CompositorParts()> parts = {}) {
    auto [req_tx, req_rx] = RequestChannel::make(capacity);
    auto [rep_tx, rep_rx] = ReplyChannel::make(capacity * 2);
    auto shared = std::make_shared<SharedRequests>(std::move(req_rx));
    return {std::move(req_tx), std::move(rep_rx), WorkerStart{std::move(rep_tx), shared, use_gpu, std::move(parts)}};
}

TEST(RenderWorker, AChannelClosedBeforeAnyRequestEndsWithoutAReply) {
    Export e = make_export(2);
    e.requests.drop();
    // Moving start gives the thread the only reply sender; once it ends, receive() below returns
    // nothing instead of waiting.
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
    // Sent from another thread so that this one can read replies meanwhile: six requests are more
    // than the channel's capacity of two. The sender goes with the closure, which closes the
    // channel.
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
    // Request 0 is one pixel wider than the 16,384 a side may have, request 1 runs into the
    // throwing kernel, and request 2 is ordinary: its frame shows that the thread outlived both.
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
    // Held from before the thread starts until the receiver is dropped. The first frame cannot
    // finish before that, however the threads are scheduled, so its reply is certain to find no
    // receiver.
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
    // Three requests fit the capacity of four, so they can all be sent before a thread exists to
    // take them. e.requests is kept open, which leaves the failed reply as the only way for the
    // thread to end.
    for (std::uint64_t i = 0; i < 3; ++i) e.requests.send({comp, i, 0});
    std::thread t = start_draw_thread(1, std::move(e.start));
    e.replies.drop();
    gate.unlock();
    t.join();  // ends after its first frame though requests remain and the channel is open
    // Reaching this point is the check: a thread that went on waiting for requests would keep
    // join() from returning.
    SUCCEED();
}

TEST(RenderWorker, ThreadNamesAndCounts) {
    Export e = make_export(1);
    // The name is set before start_draw_thread returns, and the open request channel keeps the
    // thread alive while it is read.
    std::thread t = start_draw_thread(12, e.start);
    // Room for 15 characters and the ending zero; "export: draw 12" takes exactly 15.
    char name[16] = {};
    pthread_getname_np(t.native_handle(), name, sizeof name);
    e.requests.drop();
    t.join();
    EXPECT_STREQ(name, "export: draw 12");
    EXPECT_EQ(draw_thread_count(true, 64), 2u);
    // 0 is read as 4, giving 4 − 2 = 2; 1 gives 0, raised to 2; 7 gives 5; 32 gives 30, cut to 6.
    EXPECT_EQ(draw_thread_count(false, 0), 2u);
    EXPECT_EQ(draw_thread_count(false, 1), 2u);
    EXPECT_EQ(draw_thread_count(false, 7), 5u);
    EXPECT_EQ(draw_thread_count(false, 32), 6u);
}

// A draw thread's rows go to the pool's workers after the editor's work (the monitor's picture);
// the thread itself keeps the editor's place beside other programs.
TEST(RenderWorker, DrawingGivesWayToTheEditorsWorkWithinTheProgram) {
    const auto nice_here = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))); };
    // -100 is outside the nice range and high is not the expected priority, so the checks fail if
    // the probe never runs.
    int nice = -100;
    auto arena = tbb::task_arena::priority::high;
    // The parts function serves as a probe: render_worker calls it on the draw thread, inside the
    // arena, while building its renderer and before it waits for a request. Dropping the requests
    // at once therefore does not skip it.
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
