#include "tavel_app/export/pipeline/frame_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <tbb/task_arena.h>

#include "raster-core/convert/frame_recycling.h"
#include "tavel_app/export/pipeline/testing/pattern_source.h"

namespace tavel_app::export_::pipeline {
namespace {

using testing::PatternSource;
using testing::pattern_index;

constexpr uint32_t kW = 64, kH = 48;

TEST(DrawThreadCount, ProcessorsGpuAndMemory) {
    EXPECT_EQ(draw_thread_count(0, false), 2u);  // counts as 4
    EXPECT_EQ(draw_thread_count(1, false), 2u);
    EXPECT_EQ(draw_thread_count(5, false), 3u);
    EXPECT_EQ(draw_thread_count(16, false), 6u);
    EXPECT_EQ(draw_thread_count(16, true), 2u);
    const uint64_t need = draw_thread_bytes(1920, 1080);
    EXPECT_EQ(draw_thread_count(16, false, 3 * need + 1, need), 3u);
    EXPECT_EQ(draw_thread_count(16, false, need / 2, need), 1u);
    EXPECT_EQ(draw_thread_count(16, false, std::nullopt, need), 6u);

    // The canvases of the threads drawing at once stay within the drawing budget, two threads
    // at least: the processors' count up to 1080p, fewer for larger frames.
    struct Size {
        uint32_t w, h;
        unsigned threads;
    };
    for (const Size& c : {Size{1920, 1080, 6}, Size{2560, 1440, 4}, Size{3840, 2160, 2}, Size{7680, 4320, 2}})
        EXPECT_EQ(plan_draw_threads(16, false, std::nullopt, c.w, c.h).count, c.threads) << c.w;
    EXPECT_EQ(plan_draw_threads(3, false, std::nullopt, 3840, 2160).count, 2u);
    EXPECT_EQ(plan_draw_threads(16, true, std::nullopt, 1920, 1080).count, 2u);

    // One render cache budget for all draw threads, out of the memory first: 1 GiB, or a quarter
    // of the memory when that is less, and two frames a thread at most; the threads' canvases
    // share the rest.
    struct Case {
        std::optional<uint64_t> memory;
        unsigned threads;
        uint64_t budget;
    };
    constexpr uint64_t kMiB = 1 << 20;
    constexpr uint64_t kUhdFrame = 3840 * 2160 * 16;
    const Case cases[] = {
        {std::nullopt, 2, 4 * kUhdFrame}, {64 * 1024 * kMiB, 2, 4 * kUhdFrame}, {2048 * kMiB, 2, 4 * kUhdFrame},
        {1024 * kMiB, 1, 2 * kUhdFrame}, {100 * kMiB, 1, 25 * kMiB},        {0, 1, 0},
    };
    for (const Case& c : cases) {
        DrawThreads plan = plan_draw_threads(16, false, c.memory, 3840, 2160);
        EXPECT_EQ(plan.count, c.threads) << c.memory.value_or(0);
        EXPECT_EQ(plan.cache_budget, c.budget) << c.memory.value_or(0);
    }
    const uint64_t hd_frame = 1920 * 1080 * 16;
    EXPECT_EQ(plan_draw_threads(16, false, std::nullopt, 1920, 1080).cache_budget, 6 * 2 * hd_frame);
    EXPECT_EQ(plan_draw_threads(3, false, std::nullopt, 1920, 1080).cache_budget, 2 * 2 * hd_frame);

    // What the editor's caches hold comes out of the same budget, down to one frame a thread.
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    struct Held {
        uint64_t held, budget;
    };
    for (const Held& c : {Held{0, 12 * hd_frame}, Held{kGiB - 8 * hd_frame, 8 * hd_frame},
                          Held{kGiB - 3 * hd_frame, 6 * hd_frame}, Held{4 * kGiB, 6 * hd_frame}})
        EXPECT_EQ(plan_draw_threads(16, false, std::nullopt, 1920, 1080, c.held).cache_budget, c.budget) << c.held;
}

// Each draw thread is started with an equal part of the one budget.
TEST(FramePipeline, DrawThreadsShareTheCacheBudget) {
    struct Recording : PatternSource {
        using PatternSource::PatternSource;
        bool start_draw_thread(uint32_t n, WorkerStart start) override {
            budgets.push_back(start.cache_budget);
            return PatternSource::start_draw_thread(n, std::move(start));
        }
        std::vector<uint64_t> budgets;  // started on the test's thread
    };
    auto source = std::make_shared<Recording>(kW, kH);
    {
        PipelineOptions options{4, kW, kH, 3, 300 * 1024};
        auto receiver = start_frame_pipeline(source, options);
        EXPECT_TRUE(receiver.receive(0));
    }
    EXPECT_EQ(source->budgets, (std::vector<uint64_t>{100 * 1024, 100 * 1024, 100 * 1024}));
}

// Frames go on being recycled until the last draw thread is done with the export, not only until
// the export let go of the frames: what a draw thread drops as it ends is given back with the rest.
// Draw threads of an earlier export still leaving keep it on for theirs, and the last to end gives
// everything back.
TEST(FramePipeline, RecyclingLastsAsLongAsTheDrawThreads) {
    struct Holding : PatternSource {
        using PatternSource::PatternSource;
        bool start_draw_thread(uint32_t, WorkerStart start) override {
            starts.push_back(std::move(start));  // never drawing, as a thread still finishing its frame
            return true;
        }
        std::vector<WorkerStart> starts;
    };
    // The store is the process's: the draw threads of the tests before end by themselves, and
    // until they have, recycling lasts for them.
    while (raster_core::convert::recycling_users() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto earlier = std::make_shared<Holding>(kW, kH);
    auto source = std::make_shared<Holding>(kW, kH);
    { auto receiver = start_frame_pipeline(earlier, {0, kW, kH, 2}); }
    { auto receiver = start_frame_pipeline(source, {0, kW, kH, 2}); }
    const size_t samples = size_t{1} << 20;
    (void)raster_core::convert::frame_to_overwrite(1024, 256, 4);  // a frame asked for
    raster_core::convert::recycle_pixels(std::vector<float>(samples));
    EXPECT_GE(raster_core::convert::kept_storage_bytes(), samples * sizeof(float)) << "recycling ended early";
    earlier->starts.clear();
    EXPECT_GE(raster_core::convert::kept_storage_bytes(), samples * sizeof(float))
        << "ended with the earlier export's threads";
    source->starts.clear();
    EXPECT_EQ(raster_core::convert::kept_storage_bytes(), 0u) << "kept after the draw threads ended";
}

// The composition thread's parallel work (converting and hashing pictures) stays on it: the pool's workers
// that joined in woke for every frame's few milliseconds of it, then spun and yielded on the
// encoder's processors until they slept.
TEST(FramePipeline, TheCompositionThreadsParallelWorkStaysOnIt) {
    struct Noting : PatternSource {
        using PatternSource::PatternSource;
        std::optional<DrawRequest> compose(uint64_t index) override {
            if (index == 0)
                threads_for_its_work = tbb::this_task_arena::max_concurrency();
            return PatternSource::compose(index);
        }
        std::atomic<int> threads_for_its_work{0};
    };
    auto source = std::make_shared<Noting>(kW, kH);
    auto receiver = start_frame_pipeline(source, {4, kW, kH, 2});
    ASSERT_TRUE(receiver.receive(0));
    EXPECT_EQ(source->threads_for_its_work, 1);
}

// Every frame in order, however the draws finish.
void expect_in_order(std::shared_ptr<PatternSource> source, uint64_t frames, unsigned threads) {
    auto receiver = start_frame_pipeline(source, {frames + 16, kW, kH, threads});
    EXPECT_EQ(receiver.draw_threads(), threads);
    for (uint64_t i = 0; i < frames; ++i) {
        auto picture = receiver.receive(i);
        ASSERT_TRUE(picture) << to_string(picture.error());
        EXPECT_EQ(picture->width, kW);
        EXPECT_EQ(pattern_index(picture->planes[0].data->data(), kW), static_cast<int>(i));
    }
}

TEST(FramePipeline, DeliversInIndexOrder) {
    for (uint64_t lag : {0u, 2u}) {
        for (unsigned threads : {1u, 2u, 6u}) {
            if (lag > 0 && threads == 1)
                continue;  // one thread cannot finish a later frame first
            auto source = std::make_shared<PatternSource>(kW, kH);
            source->lag = lag;
            expect_in_order(source, 40, threads);
        }
    }
}

TEST(FramePipeline, FailuresAndEnds) {
    auto failing = std::make_shared<PatternSource>(kW, kH);
    failing->fail_at = 3;
    auto receiver = start_frame_pipeline(failing, {20, kW, kH, 3});
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_TRUE(receiver.receive(i));
    auto third = receiver.receive(3);
    ASSERT_FALSE(third);
    EXPECT_EQ(to_string(third.error()), "invalid request: a frame could not be drawn");
    EXPECT_TRUE(receiver.receive(4));  // the pipeline goes on

    auto stopping = std::make_shared<PatternSource>(kW, kH);
    stopping->stop_at = 5;
    auto stopped = start_frame_pipeline(stopping, {20, kW, kH, 2});
    for (uint64_t i = 0; i < 5; ++i)
        EXPECT_TRUE(stopped.receive(i));
    EXPECT_EQ(to_string(stopped.receive(5).error()), "invalid request: the frames stopped coming");

    auto idle = std::make_shared<PatternSource>(kW, kH);
    idle->no_drawers = true;
    auto nothing = start_frame_pipeline(idle, {20, kW, kH, 2});
    EXPECT_EQ(to_string(nothing.receive(0).error()), "invalid request: the frames stopped coming");
}

// The encoder is what an export waits on: frames are composed only a few ahead of the one it took
// last (one a draw thread and two), not as far as the channels hold, each holding its pictures.
TEST(FramePipeline, FramesAreComposedOnlyAFewAheadOfTheExport) {
    for (unsigned threads : {2u, 6u}) {
        auto source = std::make_shared<PatternSource>(kW, kH);
        auto receiver = start_frame_pipeline(source, {1'000, kW, kH, threads});
        EXPECT_EQ(receiver.frames_ahead(), threads + 2);
        for (uint64_t taken = 0; taken < 3; ++taken) {
            ASSERT_TRUE(receiver.receive(taken));
            const uint64_t allowed = taken + 1 + receiver.frames_ahead();
            // Until the composition thread waits for the export, or has gone past the bound.
            while (!receiver.composition_waits() && source->composed() <= allowed)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_LE(source->composed(), allowed) << threads << " threads, " << taken + 1 << " taken";
        }
    }
}

TEST(FramePipeline, LettingGoStopsTheThreads) {
    auto source = std::make_shared<PatternSource>(kW, kH);
    {
        auto receiver = start_frame_pipeline(source, {1'000'000, kW, kH, 2});
        EXPECT_TRUE(receiver.receive(0));
    }
    // Bounded channels: at most a few jobs beyond the frames taken, and the threads let the
    // source go once they have ended.
    while (source.use_count() > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_LT(source->composed(), 20u);
}

}  // namespace
}  // namespace tavel_app::export_::pipeline
