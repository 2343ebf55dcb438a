/*
 * Checks the picture job against a fake reader whose pictures carry their own time, so a cached
 * byte tells which second it came from. The fixture owns the cache and the list of times read;
 * each test runs jobs on them and compares the cached bytes, the reads and the reported failures.
 * One test runs the job on a second thread to show that a lookup finishes while a decode is held
 * up.
 */
#include "tavel_app/editor/timeline/picture_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace tavel_app::editor::timeline {
namespace {

// Pictures whose first byte is the whole second they show; reads are counted.
class FakeReader : public PictureReader {
  public:
    // The list of reads is borrowed and must outlive the reader.
    FakeReader(double duration, std::vector<double>* reads, std::function<void()> on_read = {})
        : duration_(duration), reads_(reads), on_read_(std::move(on_read)) {}
    double duration() const override { return duration_; }
    // The time picks the outcome: up to 100 s gives a picture, above 100 up to 1000 no frame,
    // above 1000 an error. The hook runs first, so a test can stop the job inside a read.
    std::expected<std::optional<Picture>, std::string> picture_at(double seconds) override {
        if (on_read_) on_read_();
        reads_->push_back(seconds);
        if (seconds > 1000) return std::unexpected("cannot decode");
        if (seconds > 100) return std::optional<Picture>{};
        return Picture{1, 1, {static_cast<uint8_t>(seconds), 0, 0, 255}};
    }

  private:
    double duration_;
    std::vector<double>* reads_;
    std::function<void()> on_read_;
};

class PictureJobTest : public ::testing::Test {
  protected:
    OpenPictureReader opener(double duration = 60) {
        return [this, duration](const std::filesystem::path& p) -> std::expected<std::unique_ptr<PictureReader>, std::string> {
            if (p == "bad") return std::unexpected("not a video");
            return std::make_unique<FakeReader>(duration, &reads);
        };
    }
    // Looks up media 1 only. 255 stands for a missing picture, which cannot clash because the fake
    // makes none past 100 s.
    uint8_t shown(int32_t level, uint64_t index) {
        auto p = cached_picture(shared, {1, level, index});
        return p ? p->bgra[0] : 255;
    }
    SharedPictures shared;
    std::vector<double> reads;
};

TEST_F(PictureJobTest, DecodesInOrderAndReusesCoarserLevels) {
    // Level 1 steps by 2 s, so indices 0, 1 and 2 read 0, 2 and 4 s, the duplicate once.
    EXPECT_TRUE(run_picture_job({{"a", 1, 1, {2, 0, 1, 1}}}, shared, opener()).empty());
    EXPECT_EQ(reads, (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(shown(1, 2), 4);
    // One level finer: the even indices come from level 1 without decoding.
    reads.clear();
    EXPECT_TRUE(run_picture_job({{"a", 1, 0, {0, 1, 2, 3, 4}}}, shared, opener()).empty());
    EXPECT_EQ(reads, (std::vector<double>{1, 3}));
    EXPECT_EQ(shown(0, 4), 4);
    EXPECT_EQ(shown(0, 3), 3);
}

TEST_F(PictureJobTest, TheEndShowsTheLastMillisecondAndGapsTakeThePreviousPicture) {
    run_picture_job({{"a", 1, 0, {10}}}, shared, opener(10));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_DOUBLE_EQ(reads[0], 9.999);
    // 101 s has no frame: it takes the picture of 100 s; a request with nothing at all fails.
    EXPECT_TRUE(run_picture_job({{"a", 1, 0, {100, 101}}}, shared, opener(0)).empty());
    EXPECT_EQ(shown(0, 101), 100);
    // The previous picture does not carry over from the last job, so index 102 has nothing to
    // take.
    EXPECT_EQ(run_picture_job({{"a", 1, 0, {102}}}, shared, opener(0)),
              (std::vector<std::pair<uint64_t, int32_t>>{{1, 0}}));
}

TEST_F(PictureJobTest, FailuresAreReportedAndTheNextRequestStillRuns) {
    // Sorting puts 5 first; 2000 then fails and 2001 is not tried.
    const auto result = run_picture_job({{"bad", 7, 2, {0}}, {"a", 1, 0, {2001, 5, 2000}}, {"a", 1, 3, {0}}}, shared, opener(0));
    EXPECT_EQ(result, (std::vector<std::pair<uint64_t, int32_t>>{{7, 2}, {1, 0}}));
    EXPECT_EQ(shown(0, 5), 5);    // stored before the failure
    EXPECT_EQ(reads, (std::vector<double>{5, 2000, 0}));  // sorted; nothing after the failure, then the next request
    EXPECT_EQ(shown(3, 0), 0);
}

TEST_F(PictureJobTest, TheUiNeverWaitsForADecode) {
    std::promise<void> reading;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    OpenPictureReader blocking = [&](const std::filesystem::path&) -> std::expected<std::unique_ptr<PictureReader>, std::string> {
        return std::make_unique<FakeReader>(60, &reads, [&] {
            // A promise can be set once, so this job must read exactly one picture.
            reading.set_value();
            released.wait();
        });
    };
    std::thread job([&] { run_picture_job({{"a", 1, 0, {1}}}, shared, blocking); });
    reading.get_future().wait();
    auto lookup = std::async(std::launch::async, [&] { return cached_picture(shared, {1, 0, 1}); });
    // Kept in a variable so that the job is released and joined before the assertion can leave the
    // test; destroying a joinable thread would end the program.
    const bool finished = lookup.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    release.set_value();
    job.join();
    ASSERT_TRUE(finished);
    // The lookup ran before the decode returned, so nothing was stored yet.
    EXPECT_EQ(lookup.get(), nullptr);
    EXPECT_EQ(shown(0, 1), 1);
}

}  // namespace
}  // namespace tavel_app::editor::timeline
