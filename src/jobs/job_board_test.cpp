/*
 * Checks job ids, progress reports, endings, cancellation, notifications and thread names. Most
 * tests replace the thread starter: one runs the body to its end before start_job returns, so the
 * board can be read without waiting, while others hold the thread back or refuse to start it. The
 * test on real threads uses the default starter and relies on the result channel to wait for the
 * body.
 */
#include "jobs/job_board.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <latch>
#include <limits>
#include <thread>

namespace jobs {
namespace {

using Kind = JobStatus::Kind;

// Runs the body at once on a plain thread that the test joins, so its effects are visible.
int joined_starter(std::string_view, std::function<void()> work) {
    // Joining inside the starter cannot block on the result: the channel has room for one value
    // and sends never wait.
    std::thread(std::move(work)).join();
    return 0;
}

// Destroys the closure without calling it, which drops the job's sending end and closes its result
// channel.
int failing_starter(std::string_view, std::function<void()>) { return EAGAIN; }

BodyResult<int> finish_with(int value) { return {BodyEnd::Finished, {}, value}; }

TEST(JobBoard, IdsCountFromOnePerBoard) {
    JobBoard board(joined_starter);
    auto first = board.start_job<int>("a", 0, [](int, JobHandle&) { return finish_with(1); });
    auto second = board.start_job<int>("b", 0, [](int, JobHandle&) { return finish_with(2); });
    EXPECT_EQ(first.job->id, 1u);
    EXPECT_EQ(second.job->id, 2u);
    // The counter belongs to the board, so ids are unique within one board only.
    JobBoard other(joined_starter);
    EXPECT_EQ(other.start_job<int>("c", 0, [](int, JobHandle&) { return finish_with(3); }).job->id, 1u);
}

TEST(JobBoard, ProgressRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float start;
        float report;
        float stored;
        bool notified;
    };
    // Reports are clamped before the distance is measured. From 0.5, a report of 0.491 moves 0.009
    // and is dropped, while 0.48 moves 0.02 and is kept. A repeated 1.0 is announced although
    // nothing moved.
    const Case cases[] = {
        {0.2f, -0.5f, 0.0f, true}, {0.2f, 2.0f, 1.0f, true},   {0.2f, nan, 0.2f, false},
        {0.0f, 0.004f, 0.0f, false}, {0.0f, 0.008f, 0.0f, false}, {0.0f, 0.012f, 0.012f, true},
        {1.0f, 1.0f, 1.0f, true},    {0.5f, 0.491f, 0.5f, false}, {0.5f, 0.48f, 0.48f, true},
    };
    for (const Case& c : cases) {
        auto job = std::make_shared<Job>("p", 1);
        job->progress = c.start;
        // A fresh channel per case, so waiting() counts just this report's notices. The receiver
        // must stay alive, or the send would be dropped.
        auto [sender, receiver] = make_channel<uint64_t>(4);
        JobHandle handle(job, sender);
        handle.set_progress(c.report);
        EXPECT_FLOAT_EQ(job->progress.load(), c.stored) << c.start << " -> " << c.report;
        EXPECT_EQ(receiver.waiting(), c.notified ? 1u : 0u) << c.start << " -> " << c.report;
    }
}

TEST(JobBoard, EndsFinishedFailedOrCancelledAndHandsOverTheResult) {
    JobBoard board(joined_starter);
    auto done = board.start_job<int>("done", 0, [](int input, JobHandle& handle) {
        handle.set_progress(0.5f);
        return finish_with(input + 41);
    });
    auto failed = board.start_job<int>("failed", 0, [](int, JobHandle& handle) {
        handle.set_progress(0.3f);
        return BodyResult<int>{BodyEnd::Failed, "disk full", 7};
    });
    EXPECT_EQ(wait_for_result(done.result), 41);
    // A failed body still hands over its result next to the reason.
    EXPECT_EQ(wait_for_result(failed.result), 7);
    auto jobs = board.snapshot();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].name, "done");
    EXPECT_EQ(jobs[0].status, JobStatus::finished());
    // The body reported 0.5; end_job raised it to 1 because the job finished.
    EXPECT_EQ(jobs[0].progress, 1.0f);
    EXPECT_EQ(jobs[1].status, JobStatus::failed("disk full"));
    EXPECT_FLOAT_EQ(jobs[1].progress, 0.3f);  // a failed job keeps what it reached
}

TEST(JobBoard, CancelBeforeTheThreadRunsDoesNoWork) {
    std::latch go(1);
    std::thread runner;
    // Reports success at once but keeps the work behind the latch, so the cancel flag is set
    // before the body can look at it. The latch is captured by reference, so runner must be joined
    // before this scope ends.
    auto deferred = [&](std::string_view, std::function<void()> work) {
        runner = std::thread([&go, work = std::move(work)] {
            go.wait();
            work();
        });
        return 0;
    };
    JobBoard board(deferred);
    bool worked = false;
    auto started = board.start_job<bool>("stop me", 0, [&](int, JobHandle& handle) {
        if (handle.is_cancelled()) {
            return BodyResult<bool>{BodyEnd::Cancelled, {}, false};
        }
        worked = true;
        return BodyResult<bool>{BodyEnd::Finished, {}, true};
    });
    board.cancel(started.job->id);
    board.cancel(99);  // no such job: nothing happens
    go.count_down();
    runner.join();
    // An optional holding false, not an empty one: a cancelled body sends its result too.
    EXPECT_EQ(wait_for_result(started.result), false);
    EXPECT_FALSE(worked);
    auto jobs = board.snapshot();
    EXPECT_EQ(jobs[0].status, JobStatus::cancelled());
    EXPECT_EQ(jobs[0].progress, 0.0f);
}

TEST(JobBoard, AThreadThatCannotStartEndsWithoutAResult) {
    JobBoard board(failing_starter);
    bool ran = false;
    auto started = board.start_job<int>("never", 0, [&](int, JobHandle&) {
        ran = true;
        return finish_with(1);
    });
    // Returns at once instead of blocking, since no sending end is left and nothing was queued.
    EXPECT_FALSE(wait_for_result(started.result).has_value());
    EXPECT_FALSE(ran);
    auto jobs = board.snapshot();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].status.kind, Kind::Failed);
    // Just the fixed prefix is compared, because the system's error text can differ.
    EXPECT_NE(jobs[0].status.reason.find("could not start a job thread: "), std::string::npos);
}

TEST(JobBoard, AFullChannelDropsNotificationsAndTheSnapshotStillShowsTheLatestState) {
    JobBoard board(joined_starter);
    auto listener = board.listen();
    std::vector<StartedJob<int>> started;
    for (int i = 0; i < 100; ++i) {
        // Three notifications each: two progress steps and the end.
        started.push_back(board.start_job<int>("n", i, [](int input, JobHandle& handle) {
            handle.set_progress(0.25f);
            handle.set_progress(0.5f);
            return BodyResult<int>{BodyEnd::Failed, "x", input};
        }));
    }
    // 100 jobs with 3 notices each make 300, and nobody receives meanwhile, so 256 stay queued and
    // 44 are dropped. A Finished end would add a fourth notice for reaching 1.
    EXPECT_EQ(listener.waiting(), kNotificationCapacity);
    auto jobs = board.snapshot();
    ASSERT_EQ(jobs.size(), 100u);
    for (const auto& job : jobs) {
        EXPECT_EQ(job.status.kind, Kind::Failed);
        EXPECT_EQ(job.progress, 0.5f);
    }
}

TEST(JobBoard, RealThreadsRunDetachedUnderTheirName) {
    JobBoard board;
    auto started = board.start_job<std::string>("download speech-base", 0, [](int, JobHandle&) {
        // Room for the 15 bytes that Linux keeps of a thread name, plus the terminating null.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        return BodyResult<std::string>{BodyEnd::Finished, {}, name};
    });
    // The blocking receive is what waits for the detached thread, as there is nothing to join. The
    // prefix takes 5 bytes, which leaves 10 for "download s".
    EXPECT_EQ(wait_for_result(started.result), "job: download s");
}

TEST(JobBoard, ThreadNamesAreCutAtACharacterBoundary) {
    EXPECT_EQ(job_thread_name("export"), "job: export");
    // 5 + 11 = 16 bytes, one too many, so the last letter goes.
    EXPECT_EQ(job_thread_name("abcdefghijk"), "job: abcdefghij");
    EXPECT_EQ(job_thread_name("abcdefghié"), "job: abcdefghi");  // é would straddle byte 15
}

}  // namespace
}  // namespace jobs
