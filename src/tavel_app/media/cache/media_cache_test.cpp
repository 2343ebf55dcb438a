#include "tavel_app/media/cache/media_cache.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>

#include <gtest/gtest.h>

#include "raster-core/convert/frame_recycling.h"
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include "logging/log.h"
#include "platform/media/testing/test_media.h"
#include "raster-core/convert/srgb.h"
#include "tavel_app/media/cache/editor_queries.h"
#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::cache {
namespace {

namespace fs = std::filesystem;
using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;
using document::time::FrameRate;
using document::time::Rational;
using common::media_error::MediaError;
using platform::media::testing::TestMedia;

TestMedia& media() {
    static TestMedia m(fs::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

// Records the cache's log records for the length of a test.
class LogCapture : public logging::RecordSink {
  public:
    LogCapture() {
        saved_ = logging::max_level();
        logging::set_max_level(logging::Level::Info);
    }
    ~LogCapture() override { logging::set_max_level(saved_); }
    void write(logging::Level level, std::string_view target, std::string_view line) override {
        std::lock_guard lock(mutex_);
        if (level == logging::Level::Info && target == kLogTarget) {
            lines_.emplace_back(line);
        }
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    logging::Level saved_;
};

class CacheTest : public ::testing::Test {
  protected:
    void SetUp() override { logging::set_record_sink(log_); }
    void TearDown() override { logging::set_record_sink(nullptr); }
    std::vector<std::string> log_lines() { return log_->lines(); }
    std::shared_ptr<LogCapture> log_ = std::make_shared<LogCapture>();
};

struct VideoCounters {
    std::atomic<int> opens{0};
    std::atomic<int> frames{0};
    std::atomic<int> seeks{0};
    std::atomic<int> inside{0};       // requests inside one decoder at the same moment
    std::atomic<int> most_inside{0};  // the most seen
    // The most threads the parallel work of a decode on another thread than the one that made
    // the counters (a pass's decode ahead) could take.
    std::atomic<int> widest_elsewhere{0};
    const std::thread::id asker = std::this_thread::get_id();
};

// A video whose frame n has blue n % 256 and green n / 256, 30 frames a second.
class FakeVideo : public video::VideoDecoder {
  public:
    FakeVideo(std::shared_ptr<VideoCounters> counters, uint32_t w, uint32_t h, Rational duration,
              bool broken = false)
        : counters_(std::move(counters)), broken_(broken) {
        info_.duration = duration;
        info_.width = w;
        info_.height = h;
        info_.frame_rate = {true, 30, 1};
        total_ = duration.numerator * 30 / duration.denominator;
    }
    const video::VideoDecoderInfo& info() const override { return info_; }
    std::expected<void, MediaError> seek(Rational t) override {
        ++counters_->seeks;
        info_.ended = false;
        position_ = t.numerator * 30 / t.denominator;
        return {};
    }
    std::expected<std::optional<video::DecodedFrame>, MediaError> next_frame() override {
        int now = ++counters_->inside;
        int seen = counters_->most_inside.load();
        while (now > seen && !counters_->most_inside.compare_exchange_weak(seen, now)) {
        }
        if (std::this_thread::get_id() != counters_->asker) {
            const int share = tbb::this_task_arena::max_concurrency();
            int widest = counters_->widest_elsewhere.load();
            while (share > widest && !counters_->widest_elsewhere.compare_exchange_weak(widest, share)) {
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --counters_->inside;
        ++counters_->frames;
        if (broken_) {
            return std::unexpected(MediaError::decode("the stream is broken"));
        }
        if (position_ >= total_) {
            info_.ended = true;
            return std::optional<video::DecodedFrame>{};
        }
        const int64_t n = position_++;
        std::vector<uint8_t> bytes(size_t{info_.width} * info_.height * 4);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = static_cast<uint8_t>(n % 256);
            bytes[i + 1] = static_cast<uint8_t>(n / 256);
            bytes[i + 2] = 7;
            bytes[i + 3] = 255;
        }
        video::DecodedFrame frame;
        frame.image = picture::Picture::from_bgra8(info_.width, info_.height, std::move(bytes)).value();
        frame.time = Rational::make(n, 30);
        frame.duration = Rational::make(1, 30);
        frame.width = info_.width;
        frame.height = info_.height;
        return frame;
    }

  private:
    std::shared_ptr<VideoCounters> counters_;
    video::VideoDecoderInfo info_;
    int64_t total_ = 0;
    int64_t position_ = 0;
    bool broken_;
};

// The frame index a fake video's picture shows (a pass's floats made first).
int64_t shown_frame(const MediaPicture& picture) {
    const auto& table = raster_core::convert::srgb_to_linear_table();
    raster_core::convert::fill_if_pending(picture.pixels);
    const float* px = picture.pixels->pixels.data();
    auto code = [&](float linear) {
        return static_cast<int64_t>(std::find(table.begin(), table.end(), linear) - table.begin());
    };
    return code(px[2]) + 256 * code(px[1]);
}

MediaReaders fake_videos(std::shared_ptr<VideoCounters> counters, uint32_t w = 64, uint32_t h = 36) {
    MediaReaders readers;
    readers.open_video = [counters, w,
                          h](const fs::path& path) -> std::expected<video::VideoReader, MediaError> {
        ++counters->opens;
        if (path.filename() == "missing.mp4") {
            return std::unexpected(MediaError::io(common::IoError::from_errno(ENOENT)));
        }
        return video::VideoReader(
            std::make_unique<FakeVideo>(counters, w, h, Rational{10, 1}, path.filename() == "broken.mp4"));
    };
    return readers;
}

TEST_F(CacheTest, VideoFramesByIndexAtTheMediaRate) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    struct Case {
        std::optional<FrameRate> rate;
        double seconds;
        int64_t shown;
    };
    std::vector<std::pair<int64_t, hash::Digest>> ids;
    for (const Case& c : {
             Case{FrameRate{30, 1}, 0.5, 15},
             Case{std::nullopt, 1.0, 30},
             Case{FrameRate{30, 1}, -3.0, 0},
             // Past the end (10 s): the frame one frame duration before the end.
             Case{FrameRate{30, 1}, 99.0, 299},
             Case{FrameRate{30, 1}, 10.0, 299},
         }) {
        auto picture = cache->video_frame(1, c.rate, c.seconds, 320);
        ASSERT_TRUE(picture) << c.seconds;
        EXPECT_EQ(shown_frame(*picture), c.shown) << c.seconds;
        EXPECT_EQ(picture->pixels->width, 64u);
        EXPECT_EQ(picture->pixels->height, 36u);
        // One id per shown frame, and a different one for every other frame.
        for (const auto& [frame, id] : ids) {
            EXPECT_EQ(frame == c.shown, id == picture->content_hash) << c.seconds << " against frame " << frame;
        }
        ids.emplace_back(c.shown, picture->content_hash);
    }
    EXPECT_EQ(counters->opens, 1);
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(cache->video_frame(1, std::nullopt, bad, 320));
    }
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(CacheTest, StepsBackAnswerFromTheRunOfTheFileReadLast) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}, {2, "/m/b.mp4"}});
    const FrameRate rate{30, 1};
    auto shown = [&](MediaCache& c, uint64_t media, int64_t frame, uint32_t size) {
        auto picture = c.video_frame(media, rate, Rational::make(frame, 30), size);
        return picture ? shown_frame(*picture) : -1;
    };
    for (int64_t frame = 0; frame <= 10; ++frame) ASSERT_EQ(shown(*cache, 1, frame, 320), frame);
    const int seeks = counters->seeks;
    const int frames = counters->frames;
    // Back over frames never asked for at this size: the reader keeps them.
    for (int64_t frame = 9; frame >= 0; --frame) EXPECT_EQ(shown(*cache, 1, frame, 16), frame);
    EXPECT_EQ(counters->seeks, seeks);
    EXPECT_EQ(counters->frames, frames);
    // Another file read lets go of the first one's run.
    EXPECT_EQ(shown(*cache, 2, 0, 320), 0);
    EXPECT_EQ(shown(*cache, 1, 5, 8), 5);
    EXPECT_EQ(counters->seeks, seeks + 2);
    // A pass only moves on and keeps none.
    auto pass = cache->for_one_pass(1 << 26);
    for (int64_t frame = 0; frame <= 10; ++frame) ASSERT_EQ(shown(*pass, 1, frame, 320), frame);
    const int pass_seeks = counters->seeks;
    EXPECT_EQ(shown(*pass, 1, 5, 16), 5);
    EXPECT_EQ(counters->seeks, pass_seeks + 1);
}

// Two frames on one index of the recorded rate (the file is faster than its record says, as
// the dense part of a variable-rate file is) are both shown; exact times stay exact.
TEST_F(CacheTest, AnIndexHitAnswersOnlyTheTimesItsFrameShows) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    struct Case {
        Rational t;
        int64_t shown;
    };
    for (const Case& c : {Case{Rational{}, 0}, Case{Rational::make(1, 30), 1}, Case{Rational{}, 0},
                          Case{Rational::make(1, 30) - Rational::make(1, 1'000'000), 0},
                          Case{Rational::make(1, 30), 1}, Case{Rational::make(3, 40), 2}}) {
        auto picture = cache->video_frame(1, FrameRate{15, 1}, c.t, 320);
        ASSERT_TRUE(picture) << c.t.to_text();
        EXPECT_EQ(shown_frame(*picture), c.shown) << c.t.to_text();
    }
}

TEST_F(CacheTest, AHitSharesThePixelsAndTheKeyKeepsTheRequestedFrame) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    auto first = cache->video_frame(1, FrameRate{30, 1}, 50.0, 320);
    const int decoded = counters->frames;
    auto again = cache->video_frame(1, FrameRate{30, 1}, 50.01, 320);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->pixels, again->pixels);
    EXPECT_EQ(counters->frames, decoded);
    // The last frame asked for by its own index is another key.
    auto last = cache->video_frame(1, FrameRate{30, 1}, 299.0 / 30.0, 320);
    ASSERT_TRUE(last);
    EXPECT_NE(last->pixels, first->pixels);
    EXPECT_EQ(last->content_hash, first->content_hash);
    // Another size is another key.
    auto small = cache->video_frame(1, FrameRate{30, 1}, 50.0, 16);
    ASSERT_TRUE(small);
    EXPECT_NE(small->pixels, first->pixels);
    EXPECT_EQ(cache->frame_count(), 3u);
}

TEST_F(CacheTest, ARateWithAZeroDenominatorCountsAtThirtyFrames) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    auto zero = cache->video_frame(1, FrameRate{25, 0}, 2.0, 320);
    auto none = cache->video_frame(1, std::nullopt, 2.0, 320);
    ASSERT_TRUE(zero && none);
    EXPECT_EQ(zero->pixels, none->pixels);  // one key: frame 60
    EXPECT_EQ(shown_frame(*zero), 60);
    // Past the end, one frame is 1/30 s.
    auto end = cache->video_frame(1, FrameRate{25, 0}, 20.0, 320);
    ASSERT_TRUE(end);
    EXPECT_EQ(shown_frame(*end), 299);
    // A zero numerator makes every time frame 0 and subtracts nothing at the end.
    auto still_rate = cache->video_frame(1, FrameRate{0, 1}, 5.0, 320);
    ASSERT_TRUE(still_rate);
    EXPECT_EQ(shown_frame(*still_rate), 150);
}

TEST_F(CacheTest, NarrowRequestsAreFittedIntoTheBox) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters, 64, 36));
    cache->set_paths({{1, "/m/a.mp4"}});
    struct Case {
        uint32_t size, w, h;
    };
    for (const Case& c : {Case{64, 64, 36}, Case{1000, 64, 36}, Case{32, 32, 18}, Case{2, 2, 1}}) {
        auto picture = cache->video_frame(1, std::nullopt, 0.0, c.size);
        ASSERT_TRUE(picture) << c.size;
        EXPECT_EQ(picture->pixels->width, c.w) << c.size;
        EXPECT_EQ(picture->pixels->height, c.h) << c.size;
    }
}

TEST_F(CacheTest, FramesStayWithinTheBudgetLeastRecentlyUsedFirst) {
    const uint64_t cost = 64 * 36 * 16;
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(2 * cost + 100, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    auto at = [&](double s) { return cache->video_frame(1, std::nullopt, s, 320); };
    auto a = at(0.0);
    auto b = at(1.0);
    EXPECT_EQ(cache->frame_bytes(), 2 * cost);
    EXPECT_EQ(at(0.0)->pixels, a->pixels);  // a is now the most recent
    auto c = at(2.0);
    EXPECT_EQ(cache->frame_count(), 2u);
    EXPECT_EQ(at(0.0)->pixels, a->pixels);
    EXPECT_NE(at(1.0)->pixels, b->pixels);  // b was evicted and decoded again

    // A frame costlier than the whole budget is answered but not kept.
    auto tiny = MediaCache::create(cost - 1, fake_videos(counters));
    tiny->set_paths({{1, "/m/a.mp4"}});
    auto once = tiny->video_frame(1, std::nullopt, 0.0, 320);
    auto twice = tiny->video_frame(1, std::nullopt, 0.0, 320);
    ASSERT_TRUE(once && twice);
    EXPECT_NE(once->pixels, twice->pixels);
    EXPECT_EQ(once->content_hash, twice->content_hash);
    EXPECT_EQ(tiny->frame_count(), 0u);
}

TEST_F(CacheTest, VideoFailuresAreLoggedAndAnswerNothing) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/missing.mp4"}, {2, "/m/broken.mp4"}});
    EXPECT_FALSE(cache->video_frame(1, std::nullopt, 0.0, 320));
    EXPECT_FALSE(cache->video_frame(1, std::nullopt, 0.0, 320));
    EXPECT_EQ(counters->opens, 2);  // a failed open leaves the slot empty, so it is tried again
    EXPECT_FALSE(cache->video_frame(2, std::nullopt, 0.0, 320));
    // Unknown ids are no failure.
    EXPECT_FALSE(cache->video_frame(3, std::nullopt, 0.0, 320));
    EXPECT_EQ(counters->opens, 3);
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  "[INFO tavel_app::media] a video could not be opened: file error: No such file "
                  "or directory (os error 2)",
                  "[INFO tavel_app::media] a video could not be opened: file error: No such file "
                  "or directory (os error 2)",
                  "[INFO tavel_app::media] a video frame could not be decoded: decoder: the "
                  "stream is broken",
              }));
}

TEST_F(CacheTest, ConcurrentRequestsForOneFileOpenItOnceAndDecodeOneAtATime) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                const int64_t frame = (t * 37 + i * 11) % 300;
                auto picture =
                    cache->video_frame(1, FrameRate{30, 1}, (static_cast<double>(frame) + 0.5) / 30.0, 320);
                if (!picture || shown_frame(*picture) != frame) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(counters->opens, 1);
    EXPECT_EQ(counters->most_inside, 1);
}

TEST_F(CacheTest, AOnePassCacheKeepsItsFramesApartUnderItsOwnBudget) {
    const uint64_t cost = 64 * 36 * 16;
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    auto shown = cache->video_frame(1, std::nullopt, 0.0, 320);
    ASSERT_TRUE(shown);

    auto pass = cache->for_one_pass(2 * cost);
    auto first = pass->video_frame(1, std::nullopt, 0.0, 320);
    ASSERT_TRUE(first);
    // Its floats are made only when asked for, the same as the editor's, under the same id.
    EXPECT_TRUE(first->pixels->pixels.empty());
    EXPECT_EQ(shown_frame(*first), 0);
    EXPECT_EQ(first->pixels->pixels, shown->pixels->pixels);
    EXPECT_EQ(first->content_hash, shown->content_hash);
    EXPECT_EQ(counters->opens, 2);  // a decoder of its own
    for (double s : {1.0, 2.0, 3.0})
        EXPECT_EQ(shown_frame(*pass->video_frame(1, std::nullopt, s, 320)), static_cast<int64_t>(s * 30));
    EXPECT_EQ(pass->frame_count(), 2u);
    EXPECT_EQ(cache->frame_count(), 1u);
    EXPECT_EQ(cache->video_frame(1, std::nullopt, 0.0, 320)->pixels, shown->pixels);

    // The path table is the one at the start of the pass.
    cache->set_paths({{1, "/m/missing.mp4"}});
    EXPECT_EQ(pass->path_of(1), fs::path("/m/a.mp4"));
    EXPECT_FALSE(cache->video_frame(1, std::nullopt, 0.0, 320));
}

// A pass's frames come out of the budget of the cache it was made from while it lives: the
// monitor's frames and an export's share one budget.
TEST_F(CacheTest, AOnePassCacheBorrowsItsBudgetFromTheCacheItCameFrom) {
    const uint64_t cost = 64 * 36 * 16;
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(4 * cost, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    auto at = [&](double s) { return cache->video_frame(1, std::nullopt, s, 320); };
    for (double s : {0.0, 1.0, 2.0, 3.0})
        ASSERT_TRUE(at(s));
    const auto recent = at(3.0);
    {
        auto pass = cache->for_one_pass(2 * cost);
        EXPECT_EQ(cache->frame_bytes(), 2 * cost) << "the least recently used make room";
        EXPECT_EQ(at(3.0)->pixels, recent->pixels);
        for (double s : {4.0, 5.0, 6.0})
            ASSERT_TRUE(at(s));
        EXPECT_EQ(cache->frame_count(), 2u);
        // A pass of a pass lends nothing of its own budget.
        auto inner = pass->for_one_pass(cost);
        for (double s : {0.0, 1.0, 2.0})
            ASSERT_TRUE(pass->video_frame(1, std::nullopt, s, 320));
        EXPECT_EQ(pass->frame_count(), 2u);
    }
    for (double s : {7.0, 8.0, 9.0, 10.0})
        ASSERT_TRUE(at(s));
    EXPECT_EQ(cache->frame_bytes(), 4 * cost) << "the whole budget again once the pass is gone";
}

// A pass decodes the next picture while the caller works on this one: by the step it moved last,
// never on the reader at the same time as a request, and a guess that missed costs no wrong frame.
// The decode's parallel work (converting the picture) stays on the thread that decodes ahead: the
// pool's workers that joined in woke for every picture, then spun and yielded until they slept.
TEST_F(CacheTest, AOnePassCacheDecodesAheadInOrder) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    auto pass = cache->for_one_pass(1);
    std::vector<int64_t> asked;
    for (int64_t n = 0; n < 40; ++n) asked.push_back(n);        // every frame
    for (int64_t n = 40; n < 80; n += 2) asked.push_back(n);    // faster than the video
    for (int64_t n = 120; n > 100; n -= 3) asked.push_back(n);  // backwards
    asked.push_back(150);
    for (int64_t n : asked) {
        auto picture = pass->find_video_frame(1, FrameRate{30, 1}, Rational::make(2 * n + 1, 60), 320);
        ASSERT_TRUE(picture) << n;
        EXPECT_EQ(shown_frame(*picture), n);
    }
    EXPECT_EQ(counters->most_inside, 1);
    EXPECT_EQ(counters->opens, 1);
    EXPECT_EQ(counters->widest_elsewhere, 1);
    // Nothing past the end is decoded ahead, and a broken file fails as without it.
    EXPECT_EQ(shown_frame(pass->find_video_frame(1, FrameRate{30, 1}, Rational::integer(20), 320).value()), 299);
    pass->set_paths({{1, "/m/broken.mp4"}});
    EXPECT_EQ(pass->find_video_frame(1, FrameRate{30, 1}, Rational::make(1, 60), 320).error(),
              "a video frame could not be decoded: decoder: the stream is broken");
}

// Past the last picture a guess can only be that picture again, which the reader would seek back
// a whole group of pictures to decode while the pass waits for it to finish.
TEST_F(CacheTest, AOnePassCacheDecodesNothingAheadOfItsLastPicture) {
    auto counters = std::make_shared<VideoCounters>();
    auto cache = MediaCache::create(1 << 30, fake_videos(counters));
    cache->set_paths({{1, "/m/a.mp4"}});
    auto pass = cache->for_one_pass(1);
    for (int64_t n = 290; n < 300; ++n)
        EXPECT_EQ(shown_frame(pass->find_video_frame(1, FrameRate{30, 1}, Rational::make(2 * n + 1, 60), 320).value()), n);
    pass.reset();  // waits for a decode under way
    EXPECT_EQ(counters->seeks, 1);
    EXPECT_EQ(counters->frames, 11);  // each picture once, and the end of the stream
}

TEST_F(CacheTest, SetPathsDropsWhatChanged) {
    auto counters = std::make_shared<VideoCounters>();
    std::atomic<int> sounds{0};
    MediaReaders readers = fake_videos(counters);
    readers.decode_sound = [&](const fs::path&) {
        ++sounds;
        return AudioBuffer::make({std::vector<float>(10, 0.5f)}, 48'000);
    };
    auto cache = MediaCache::create(1 << 30, readers);
    cache->set_paths({{1, "/m/a.mp4"}, {2, "/m/b.mp4"}});
    auto a = cache->video_frame(1, std::nullopt, 0.0, 320);
    auto b = cache->video_frame(2, std::nullopt, 0.0, 320);
    ASSERT_TRUE(cache->audio(1) && cache->audio(2));
    cache->with_stretched([](StretchedSounds& s) {
        s.insert(7, {"[7]", std::make_shared<const AudioBuffer>(AudioBuffer::make({{0.0f}}, 48'000).value())}, 4);
    });

    // The same paths spelled with a repeated separator, a "." and a trailing separator; a new id.
    cache->set_paths({{1, "/m//a.mp4"}, {2, "/m/./b.mp4/"}, {3, "/m/c.mp4"}});
    EXPECT_EQ(cache->video_frame(1, std::nullopt, 0.0, 320)->pixels, a->pixels);
    EXPECT_EQ(cache->frame_count(), 2u);
    EXPECT_EQ(cache->with_stretched([](StretchedSounds& s) { return s.size(); }), 1u);
    EXPECT_EQ(counters->opens, 2);

    // 1 moves, 2 goes: both lose their reader, frames and sound; the stretched sounds are emptied.
    cache->set_paths({{1, "/n/a.mp4"}, {3, "/m/c.mp4"}});
    EXPECT_EQ(cache->frame_count(), 0u);
    EXPECT_EQ(cache->sound_ids(), std::vector<uint64_t>{});
    EXPECT_EQ(cache->with_stretched([](StretchedSounds& s) { return s.used(); }), 0u);
    EXPECT_EQ(cache->path_of(1), fs::path("/n/a.mp4"));
    EXPECT_EQ(cache->path_of(2), std::nullopt);
    EXPECT_FALSE(cache->video_frame(2, std::nullopt, 0.0, 320));
    auto moved = cache->video_frame(1, std::nullopt, 0.0, 320);
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->pixels, a->pixels);
    EXPECT_EQ(counters->opens, 3);
    ASSERT_TRUE(cache->audio(1));
    EXPECT_EQ(sounds, 3);
}

TEST_F(CacheTest, ADecodeUnderWayWhenThePathChangesIsAnsweredButNotKept) {
    std::shared_ptr<MediaCache> cache;
    std::atomic<int> sounds{0};
    MediaReaders readers;
    readers.decode_sound = [&](const fs::path& path) {
        if (++sounds == 1) {
            cache->set_paths({{1, "/m/new.wav"}});
        }
        return AudioBuffer::make({std::vector<float>(path.filename() == "new.wav" ? 20 : 10, 0.5f)}, 48'000);
    };
    cache = MediaCache::create(1 << 30, readers);
    cache->set_paths({{1, "/m/old.wav"}});
    auto old_sound = cache->audio(1);
    ASSERT_TRUE(old_sound);
    EXPECT_EQ((*old_sound)->frames(), 10u);
    auto new_sound = cache->audio(1);
    ASSERT_TRUE(new_sound);
    EXPECT_EQ((*new_sound)->frames(), 20u);
    EXPECT_EQ(sounds, 2);
}

// A request that took the old file's reader just as the path changed must neither answer with
// the old file nor keep its frame: the hooks hold set_paths right after the new table is in
// place until such a request has taken its reader, and the request until set_paths is done.
TEST_F(CacheTest, APathChangeRacingADecodeNeverKeepsTheOldFilesFrame) {
    auto counters = std::make_shared<VideoCounters>();
    MediaReaders readers;
    readers.open_video = [counters](const fs::path& path) -> std::expected<video::VideoReader, MediaError> {
        const uint32_t width = path.filename() == "old.mp4" ? 64 : 32;
        return video::VideoReader(std::make_unique<FakeVideo>(counters, width, 18, Rational{10, 1}));
    };
    auto cache = MediaCache::create(1 << 30, readers);
    cache->set_paths({{1, "/m/old.mp4"}});
    ASSERT_EQ(cache->video_frame(1, std::nullopt, 0.0, 320)->pixels->width, 64u);

    std::mutex mutex;
    std::condition_variable changed;
    bool taken = false;
    bool set_paths_done = false;
    std::optional<MediaPicture> raced;
    std::thread request;
    MediaCache::Hooks hooks;
    hooks.paths_replaced = [&] {
        request = std::thread([&] { raced = cache->video_frame(1, std::nullopt, 1.0, 320); });
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return taken; });
    };
    hooks.reader_taken = [&](uint64_t) {
        std::unique_lock lock(mutex);
        taken = true;
        changed.notify_all();
        changed.wait(lock, [&] { return set_paths_done; });
    };
    cache->set_hooks_for_test(hooks);
    cache->set_paths({{1, "/m/new.mp4"}});
    {
        std::lock_guard lock(mutex);
        set_paths_done = true;
        changed.notify_all();
    }
    request.join();
    cache->set_hooks_for_test({});

    ASSERT_TRUE(raced);
    EXPECT_EQ(raced->pixels->width, 32u);
    EXPECT_EQ(cache->video_frame(1, std::nullopt, 1.0, 320)->pixels->width, 32u);
}

// A streaming sound source that hands out the given blocks, then the end.
class FakeSound : public sound::AudioDecoder {
  public:
    explicit FakeSound(std::vector<sound::SoundBlock> blocks) : blocks_(std::move(blocks)) {}
    std::expected<std::optional<sound::SoundBlock>, MediaError> next_block() override {
        if (at_ == blocks_.size()) {
            return std::optional<sound::SoundBlock>{};
        }
        return blocks_[at_++];
    }

  private:
    std::vector<sound::SoundBlock> blocks_;
    size_t at_ = 0;
};

sound::SoundBlock block(std::vector<float> samples, uint64_t channels, uint32_t rate) {
    return sound::SoundBlock{std::move(samples), 0, channels, rate};
}

TEST_F(CacheTest, SoundFallsBackToTheStreamingReader) {
    std::atomic<int> whole{0};
    std::atomic<int> streamed{0};
    std::map<std::string, std::vector<sound::SoundBlock>> files = {
        {"ok.wav", {block({1, 2, 3, 4}, 2, 8000), block({}, 0, 0), block({5, 6}, 2, 8000)}},
        {"changes.wav", {block({1, 2}, 2, 8000), block({1, 2, 3}, 3, 8000)}},
        {"rate.wav", {block({1, 2}, 2, 8000), block({1, 2}, 2, 16000)}},
        {"silent.wav", {block({}, 0, 8000)}},
        {"zero-rate.wav", {block({1, 2}, 2, 0)}},
    };
    MediaReaders readers;
    readers.decode_sound = [&](const fs::path&) -> std::expected<AudioBuffer, AudioError> {
        ++whole;
        return std::unexpected(AudioError::unsupported("no"));
    };
    readers.open_sound_reader =
        [&](const fs::path& path) -> std::expected<std::unique_ptr<sound::AudioDecoder>, MediaError> {
        ++streamed;
        auto found = files.find(path.filename().string());
        if (found == files.end()) {
            return std::unexpected(MediaError::unsupported("the file has no sound the system can read"));
        }
        return std::make_unique<FakeSound>(found->second);
    };
    auto cache = MediaCache::create(1 << 30, readers);
    cache->set_paths({{1, "/m/ok.wav"},
                      {2, "/m/changes.wav"},
                      {3, "/m/rate.wav"},
                      {4, "/m/silent.wav"},
                      {5, "/m/zero-rate.wav"},
                      {6, "/m/other.wav"}});
    auto ok = cache->audio(1);
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)->channels(), (std::vector<std::vector<float>>{{1, 3, 5}, {2, 4, 6}}));
    EXPECT_EQ((*ok)->sample_rate(), 8000u);
    for (uint64_t id = 2; id <= 6; ++id) {
        EXPECT_FALSE(cache->audio(id)) << id;
    }
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "[INFO tavel_app::media] no sound from a media file: damaged media data: the "
                               "audio changes format midway",
                               "[INFO tavel_app::media] no sound from a media file: damaged media data: the "
                               "audio changes format midway",
                               "[INFO tavel_app::media] no sound from a media file: not a supported media "
                               "format: the file has no sound",
                               "[INFO tavel_app::media] no sound from a media file: audio: invalid request: "
                               "sample rate 0",
                               "[INFO tavel_app::media] no sound from a media file: not a supported media "
                               "format: the file has no sound the system can read",
                           }));
    // Known failures answer at once, without touching the file; a hit decodes nothing.
    EXPECT_EQ(whole, 6);
    EXPECT_FALSE(cache->audio(2));
    EXPECT_TRUE(cache->audio(1));
    EXPECT_EQ(whole, 6);
    EXPECT_EQ(streamed, 6);
    EXPECT_EQ(cache->sound_ids(), std::vector<uint64_t>{1});
    // Pruned by the editor, it is tried again.
    cache->forget_sound(2);
    EXPECT_FALSE(cache->audio(2));
    EXPECT_EQ(whole, 7);
    EXPECT_FALSE(cache->audio(9));  // no path: nothing, nothing recorded
    EXPECT_EQ(whole, 7);
}

TEST_F(CacheTest, RealFilesThroughTheSystemReaders) {
    auto cache = MediaCache::create(1 << 30);
    cache->set_paths(
        {{1, media().get("h264.mp4")}, {2, media().get("s16.wav")}, {3, media().scratch("nothing.mp4")}});
    auto frame = [&](double seconds, uint32_t size) {
        return cache->video_frame(1, FrameRate{30, 1}, seconds, size);
    };
    auto code = [](const MediaPicture& picture) {
        std::vector<uint8_t> bytes = raster_core::convert::to_bgra8(*picture.pixels);
        std::vector<uint8_t> luma(bytes.size() / 4);
        for (size_t i = 0; i < luma.size(); ++i) {
            luma[i] = bytes[i * 4 + 1];
        }
        return platform::media::testing::frame_code(luma.data(), picture.pixels->width,
                                                    static_cast<unsigned>(picture.pixels->width));
    };
    for (auto [seconds, shown] :
         {std::pair{2.0, 60}, std::pair{0.0, 0}, std::pair{1.5, 45}, std::pair{60.0, 119}}) {
        auto picture = frame(seconds, 320);
        ASSERT_TRUE(picture) << seconds;
        EXPECT_EQ(picture->pixels->width, 128u);
        EXPECT_EQ(code(*picture), shown) << seconds;
    }
    auto small = frame(1.0, 32);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixels->width, 32u);
    EXPECT_EQ(small->pixels->height, 18u);

    auto sound = cache->audio(2);
    ASSERT_TRUE(sound);
    EXPECT_EQ((*sound)->channel_count(), 1u);
    EXPECT_EQ((*sound)->frames(), 22'050u);
    EXPECT_EQ(cache->audio(2)->get(), sound->get());

    // A pass decodes to NV12 and converts as it fits: the same pictures as the editor's cache,
    // at the full size, halved (converted a row at a time) and at another size.
    auto pass = cache->for_one_pass(1 << 30);
    for (auto [seconds, size] : {std::pair{0.5, 320u}, std::pair{1.0, 64u}, std::pair{3.9, 64u}, std::pair{2.0, 50u}}) {
        auto ours = pass->video_frame(1, FrameRate{30, 1}, seconds, size);
        auto editor = frame(seconds, size);
        ASSERT_TRUE(ours && editor) << seconds;
        EXPECT_EQ(ours->pixels->width, editor->pixels->width);
        EXPECT_EQ(ours->content_hash, editor->content_hash) << seconds << " at " << size;
    }

    EXPECT_FALSE(cache->video_frame(3, std::nullopt, 0.0, 320));
    ASSERT_EQ(log_lines().size(), 1u);
    EXPECT_TRUE(log_lines()[0].starts_with("[INFO tavel_app::media] a video could not be opened: "))
        << log_lines()[0];
}

size_t process_threads() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// The frame index drawn into a picture of the coded fixtures.
int frame_code_of(const MediaPicture& picture) {
    std::vector<uint8_t> bytes = raster_core::convert::to_bgra8(*picture.pixels);
    std::vector<uint8_t> luma(bytes.size() / 4);
    for (size_t i = 0; i < luma.size(); ++i) {
        luma[i] = bytes[i * 4 + 1];
    }
    return platform::media::testing::frame_code(luma.data(), picture.pixels->width,
                                                static_cast<unsigned>(picture.pixels->width));
}

TEST_F(CacheTest, ReadersFollowTheWorkAndCloseWhenIdle) {
    // The pool's workers would come and go with the conversions: only the decoders' threads count.
    tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
    std::unordered_map<uint64_t, fs::path> paths;
    for (uint64_t id = 0; id <= 10; ++id) {
        paths[id] = media().scratch(fmt::format("reader {}.mp4", id));
        fs::copy_file(media().get("h264.mp4"), paths[id], fs::copy_options::overwrite_existing);
    }
    // Each poster a second after the one before, however fast they decode here.
    std::atomic<int64_t> seconds{0};
    const auto start = std::chrono::steady_clock::now();
    auto cache = MediaCache::create(1 << 30);
    cache->set_paths(paths);
    MediaCache::Hooks hooks;
    hooks.clock = [&] { return start + std::chrono::seconds(seconds.load()); };
    cache->set_hooks_for_test(std::move(hooks));
    ASSERT_TRUE(cache->video_frame(0, FrameRate{30, 1}, 0.5, 320));  // the cache's own thread starts
    const size_t before = process_threads();

    // Ten files each asked for one picture (posters): no decoder threads, and only the most
    // recently used stay open.
    for (uint64_t id = 1; id <= 10; ++id) {
        ++seconds;
        auto picture = cache->video_frame(id, FrameRate{30, 1}, 1.0, 320);
        ASSERT_TRUE(picture) << id;
        EXPECT_EQ(frame_code_of(*picture), 30) << id;
    }
    EXPECT_LE(process_threads(), before);
    EXPECT_EQ(cache->open_readers(), kMostOpenReaders);

    // Played in order: threads of its own from the next key frame on, every picture once and in turn.
    size_t playing = 0;
    for (int frame = 0; frame < 75; ++frame) {
        auto picture = cache->video_frame(3, FrameRate{30, 1}, Rational::make(frame, 30), 320);
        ASSERT_TRUE(picture) << frame;
        EXPECT_EQ(frame_code_of(*picture), frame);
        playing = std::max(playing, process_threads());
    }
    EXPECT_GE(playing, before + run_threads() - 1);
    // A jump that seeks decodes on one thread again.
    auto jumped = cache->video_frame(3, FrameRate{30, 1}, 3.5, 320);
    ASSERT_TRUE(jumped);
    EXPECT_EQ(frame_code_of(*jumped), 105);
    EXPECT_LE(process_threads(), before);

    // The monitor's picture, which someone waits for, is decoded on threads from its key frame.
    std::stop_source monitor;
    auto shown = cache->find_video_frame(4, FrameRate{30, 1}, Rational::make(5, 2), 320, monitor.get_token());
    ASSERT_TRUE(shown);
    EXPECT_EQ(frame_code_of(*shown), 75);
    EXPECT_GE(process_threads(), before + run_threads() - 1);
    EXPECT_EQ(cache->open_readers(), kMostOpenReaders);

    // Paused: a reader with threads of its own closes first, then the others.
    const auto paused = [&](std::chrono::milliseconds idle) {
        return start + std::chrono::seconds(seconds.load()) + idle + std::chrono::seconds(1);
    };
    cache->close_idle_readers(paused(kThreadedReaderIdle));
    EXPECT_EQ(cache->open_readers(), kMostOpenReaders - 1);
    EXPECT_LE(process_threads(), before);
    cache->close_idle_readers(paused(kReaderIdle));
    EXPECT_EQ(cache->open_readers(), 0u);
    // A reader closed opens again on the next request.
    auto again = cache->video_frame(5, FrameRate{30, 1}, 2.0, 320);
    ASSERT_TRUE(again);
    EXPECT_EQ(frame_code_of(*again), 60);
    EXPECT_EQ(cache->open_readers(), 1u);
}

fs::path made(const std::string& name, const std::string& source) {
    return media().make(name, {"-f", "lavfi", "-i", source, "-frames:v", "1"});
}

TEST_F(CacheTest, StillsBySizeBucket) {
    std::atomic<int> reads{0};
    MediaReaders readers = MediaReaders::system();
    readers.read_still_bytes = [&](const fs::path& path) {
        ++reads;
        return still::decode::read_media_bytes(path);
    };
    auto cache = MediaCache::create(1 << 30, readers);
    const fs::path red = made("red.png", "color=c=red:s=100x50");
    // Wider than the largest side a frame may have: the decoder shrinks it while decoding.
    const fs::path wide = made("wide.png", "color=c=blue:s=16400x2");
    const fs::path junk = media().scratch("junk.png");
    std::ofstream(junk) << "not a picture at all";
    const fs::path fifo = media().scratch("pipe.png");
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cache->set_paths({{1, red}, {2, wide}, {3, junk}, {4, media().scratch("gone.png")}, {5, fifo}});

    auto small = cache->still(1, 10);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixels->width, 50u);  // bucket 64: blocks of 2
    EXPECT_EQ(small->pixels->height, 25u);
    EXPECT_EQ(cache->still(1, 64)->pixels, small->pixels);
    auto full = cache->still(1, 100);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->pixels->width, 100u);
    // Red after the encoder's round trip through YUV.
    EXPECT_NEAR(full->pixels->pixels[0], 1.0f, 0.03f);
    EXPECT_NEAR(full->pixels->pixels[1], 0.0f, 0.01f);
    EXPECT_EQ(full->pixels->pixels[3], 1.0f);
    EXPECT_EQ(reads, 2);

    auto drawn = cache->still(2, 1000);
    ASSERT_TRUE(drawn);
    EXPECT_LE(drawn->pixels->width, 1024u);
    EXPECT_GE(drawn->pixels->width, 512u);
    EXPECT_NEAR(drawn->pixels->pixels[2], 1.0f, 0.03f);

    EXPECT_FALSE(cache->still(3, 64));
    EXPECT_FALSE(cache->still(4, 64));
    EXPECT_FALSE(cache->still(5, 64));
    EXPECT_FALSE(cache->still(6, 64));
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  "[INFO tavel_app::media] a picture could not be read: this kind of image is not "
                  "supported"}));

    cache->set_paths({{2, wide}});
    EXPECT_TRUE(cache->still(2, 1000));
    const int before = reads;
    ASSERT_TRUE(cache->still(1, 10) == std::nullopt);
    cache->set_paths({{1, red}, {2, wide}});
    EXPECT_NE(cache->still(1, 10)->pixels, small->pixels);
    EXPECT_EQ(reads, before + 1);
}

TEST(EditorQueries, StepsOverIdsItemsAndMarkers) {
    auto cache = MediaCache::create(1 << 20, MediaReaders{});
    cache->set_paths({{1, "/m/1.mp4"}, {2, "/m/2.mp4"}, {3, "/m/3.mp4"}, {5, "/m/5.mp4"}});
    std::vector<uint64_t> ids = {1, 2, 3, 4, 5};
    std::set<uint64_t> finished = {2};
    std::unordered_set<uint64_t> pending = {5};
    UnlistedMediaPaths unlisted(*cache, ids, finished, pending);
    EXPECT_EQ(unlisted.next(), (std::pair<uint64_t, fs::path>{1, "/m/1.mp4"}));
    EXPECT_EQ(unlisted.next(), (std::pair<uint64_t, fs::path>{3, "/m/3.mp4"}));
    EXPECT_EQ(unlisted.next(), std::nullopt);

    auto item = [](uint64_t id, document::MediaKind kind, Rational duration) {
        document::MediaItem m;
        m.id = id;
        m.kind = kind;
        m.duration = duration;
        if (kind == document::MediaKind::video) {
            m.rate = FrameRate{25, 1};
        }
        return document::Shared<document::MediaItem>(m);
    };
    std::vector<document::Shared<document::MediaItem>> items = {
        item(1, document::MediaKind::video, Rational{4, 1}),
        item(2, document::MediaKind::audio, Rational{4, 1}),
        item(3, document::MediaKind::image, Rational{0, 1}),
        item(4, document::MediaKind::video, Rational{30, 1}),
        item(5, document::MediaKind::video, Rational{30, 1}),
        item(6, document::MediaKind::video, Rational{30, 1}),
    };
    std::set<uint64_t> posters = {5};
    std::set<uint64_t> none;
    std::vector<uint64_t> excluded = {6};
    PosterCandidates candidates(items, posters, none, excluded);
    EXPECT_EQ(candidates.next(), (PosterCandidate{1, 0.4, FrameRate{25, 1}}));
    EXPECT_EQ(candidates.next(), (PosterCandidate{3, 0.0, std::nullopt}));
    EXPECT_EQ(candidates.next(), (PosterCandidate{4, 1.0, FrameRate{25, 1}}));
    EXPECT_EQ(candidates.next(), std::nullopt);

    std::map<uint64_t, int> table = {{1, 0}, {2, 0}, {3, 0}};
    std::set<uint64_t> used = {2};
    IdsNotIn unused(table, used);
    EXPECT_EQ(unused.next(), 1u);
    EXPECT_EQ(unused.next(), 3u);
    EXPECT_EQ(unused.next(), std::nullopt);
    std::set<uint64_t> empty;
    std::vector<uint64_t> keys = {4, 5};
    IdsNotIn all(keys, empty);
    EXPECT_EQ(all.next(), 4u);
    EXPECT_EQ(all.next(), 5u);

    auto marker = [](uint64_t id, Rational time) {
        document::Marker m;
        m.id = id;
        m.time = time;
        return document::Shared<document::Marker>(m);
    };
    std::vector<document::Shared<document::Marker>> markers = {
        marker(1, Rational{1, 2}), marker(2, Rational{1, 1}), marker(3, Rational{3, 2}),
        marker(4, Rational{2, 1})};
    MarkersOutsideRange outside(markers, Rational{2, 2}, Rational{4, 2});
    EXPECT_EQ(outside.next()->id, 1u);
    EXPECT_EQ(outside.next()->id, 4u);
    EXPECT_EQ(outside.next(), std::nullopt);
}

}  // namespace
}  // namespace tavel_app::media::cache
