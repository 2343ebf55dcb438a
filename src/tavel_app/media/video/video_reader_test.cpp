#include <gtest/gtest.h>

#include <functional>
#include <stop_token>

#include "tavel_app/media/video/video_decoder.h"

namespace tavel_app::media::video {
namespace {

// Frames k / rate of one rate, key frames every `gop` frames; counts what the reader asks of it.
class FakeDecoder final : public VideoDecoder {
  public:
    FakeDecoder(int frames, info::DetectedRate rate, int gop = 30, Rational duration = Rational::make(1, 30))
        : frames_(frames), gop_(gop), duration_(duration) {
        info_.frame_rate = rate;
        info_.width = 1;
        info_.height = 1;
    }

    const VideoDecoderInfo& info() const override { return info_; }

    std::expected<void, MediaError> seek(Rational time) override {
        ++seeks;
        if (fail_seek) {
            return std::unexpected(MediaError::decode("seek refused"));
        }
        int frame = static_cast<int>(time.numerator * 30 / time.denominator);
        next_ = std::min(frame, frames_ - 1) / gop_ * gop_;
        info_.ended = false;
        return {};
    }

    std::expected<std::optional<DecodedFrame>, MediaError> next_frame() override {
        ++reads;
        if (on_read) {
            on_read(reads);
        }
        if (next_ >= frames_) {
            info_.ended = true;
            return std::optional<DecodedFrame>{};
        }
        DecodedFrame frame;
        frame.time = Rational::make(next_, 30);
        frame.duration = duration_;
        frame.image =
            Picture::from_bgra8(1, 1, {static_cast<uint8_t>(next_), static_cast<uint8_t>(next_ >> 8), 0, 255})
                .value();
        ++next_;
        return frame;
    }

    int seeks = 0;
    int reads = 0;
    bool fail_seek = false;
    std::function<void(int reads)> on_read;

  private:
    VideoDecoderInfo info_;
    int frames_;
    int gop_;
    Rational duration_;
    int next_ = 0;
};

constexpr info::DetectedRate k30{true, 30, 1};

int index_of(const std::optional<DecodedFrame>& frame) {
    if (!frame) {
        return -1;
    }
    const auto& bytes = *frame->image.planes[0].data;
    return bytes[0] | bytes[1] << 8;
}

struct Fixture {
    explicit Fixture(int frames, info::DetectedRate rate = k30, Rational duration = Rational::make(1, 30)) {
        auto owned = std::make_unique<FakeDecoder>(frames, rate, 30, duration);
        fake = owned.get();
        reader.emplace(std::move(owned));
    }
    int at(Rational t) { return index_of(reader->frame_at(t).value()); }
    FakeDecoder* fake = nullptr;
    std::optional<VideoReader> reader;
};

TEST(VideoReader, DecodesForwardWithinThreeSecondsAndSeeksBeyond) {
    Fixture f(400);
    EXPECT_EQ(f.at(Rational::make(1, 2)), 15);
    EXPECT_EQ(f.fake->seeks, 1);
    EXPECT_EQ(f.at(Rational::integer(1)), 30);
    EXPECT_EQ(f.fake->seeks, 1);
    EXPECT_EQ(f.at(Rational::integer(10)), 300);
    EXPECT_EQ(f.fake->seeks, 2);
    // The held frame answers a request within its span without decoding.
    int reads = f.fake->reads;
    EXPECT_EQ(f.at(Rational::make(601, 60)), 300);
    EXPECT_EQ(f.fake->reads, reads);
    // An earlier time seeks again.
    EXPECT_EQ(f.at(Rational::integer(2)), 60);
    EXPECT_EQ(f.fake->seeks, 3);
}

TEST(VideoReader, AFrameDoesNotCoverItsOwnEnd) {
    Fixture f(60);
    EXPECT_EQ(f.at(Rational::make(1, 30)), 1);
    EXPECT_EQ(f.at(Rational::make(2, 30)), 2);
    EXPECT_EQ(f.at(Rational{}), 0);
    EXPECT_EQ(f.at(Rational::make(-5, 1)), 0);
}

TEST(VideoReader, ARequestBeforeTheFirstFrameGetsTheFirst) {
    // A decoder whose first frame starts at 1/30 s: seek to 0 delivers it first.
    class Late final : public VideoDecoder {
      public:
        Late() { info_.frame_rate = k30; }
        const VideoDecoderInfo& info() const override { return info_; }
        std::expected<void, MediaError> seek(Rational) override { return {}; }
        std::expected<std::optional<DecodedFrame>, MediaError> next_frame() override {
            DecodedFrame frame;
            frame.time = Rational::make(1, 30);
            frame.duration = Rational::make(1, 30);
            frame.image = Picture::from_bgra8(1, 1, {7, 0, 0, 255}).value();
            return frame;
        }
        VideoDecoderInfo info_;
    };
    VideoReader reader(std::make_unique<Late>());
    EXPECT_EQ(index_of(reader.frame_at(Rational{}).value()), 7);
}

TEST(VideoReader, AfterTheLastFrameTheHeldFrameServesOneFrameLength) {
    // Frames of zero duration: the length of one frame of the rate applies after the end.
    Fixture f(30, k30, Rational{});
    EXPECT_EQ(f.at(Rational::make(29, 30) + Rational::make(1, 60)), 29);
    EXPECT_FALSE(f.reader->positioned());
    // Asked again within it, the last frame needs no seek (which decodes from the key frame).
    int seeks = f.fake->seeks, reads = f.fake->reads;
    EXPECT_EQ(f.at(Rational::make(29, 30)), 29);
    EXPECT_EQ(f.at(Rational::make(29, 30) + Rational::make(1, 60)), 29);
    EXPECT_EQ(f.fake->seeks, seeks);
    EXPECT_EQ(f.fake->reads, reads);
    EXPECT_EQ(f.at(Rational::integer(1)), -1);
    seeks = f.fake->seeks;
    EXPECT_EQ(f.at(Rational::make(1, 2)), 15);
    EXPECT_EQ(f.fake->seeks, seeks + 1);
}

// Frames at the given times, each claiming 1/60 s as its length, as a variable-rate stream
// made by dropping frames reports them.
class GappedDecoder final : public VideoDecoder {
  public:
    explicit GappedDecoder(std::vector<Rational> times) : times_(std::move(times)) {
        info_.frame_rate = info::DetectedRate{true, 60, 1};
    }
    const VideoDecoderInfo& info() const override { return info_; }
    std::expected<void, MediaError> seek(Rational) override {
        next_ = 0;
        return {};
    }
    std::expected<std::optional<DecodedFrame>, MediaError> next_frame() override {
        if (next_ >= times_.size()) {
            return std::optional<DecodedFrame>{};
        }
        DecodedFrame frame;
        frame.time = times_[next_];
        frame.duration = Rational::make(1, 60);
        frame.image = Picture::from_bgra8(1, 1, {static_cast<uint8_t>(next_), 0, 0, 255}).value();
        ++next_;
        return frame;
    }

  private:
    VideoDecoderInfo info_;
    std::vector<Rational> times_;
    size_t next_ = 0;
};

TEST(VideoReader, AFrameShowsUntilTheNextFrameStarts) {
    // Frames 0..4 at 0, 1/60, 2/60, 5/60 and 8/60: in a gap the earlier frame shows, whether the
    // requests go forward frame by frame or jump in.
    const std::vector<Rational> times = {Rational{}, Rational::make(1, 60), Rational::make(2, 60),
                                         Rational::make(5, 60), Rational::make(8, 60)};
    struct Case {
        Rational t;
        int frame;
    };
    const std::vector<Case> cases = {
        {Rational{}, 0},          {Rational::make(1, 30), 2}, {Rational::make(2, 30), 2},
        {Rational::make(3, 30), 3}, {Rational::make(4, 30), 4}, {Rational::make(17, 120), 4},
    };
    VideoReader forward(std::make_unique<GappedDecoder>(times));
    for (const Case& c : cases) {
        EXPECT_EQ(index_of(forward.frame_at(c.t).value()), c.frame) << c.t.to_seconds();
    }
    for (const Case& c : cases) {
        VideoReader fresh(std::make_unique<GappedDecoder>(times));
        EXPECT_EQ(index_of(fresh.frame_at(c.t).value()), c.frame) << c.t.to_seconds();
    }
    // The last frame shows one frame length: 1/60 s after 8/60.
    VideoReader last(std::make_unique<GappedDecoder>(times));
    EXPECT_EQ(index_of(last.frame_at(Rational::make(9, 60)).value()), -1);
}

TEST(VideoReader, AStartHalfAMicrosecondLaterCountsAsReached) {
    // 33,333 µs is 1/30 s through a floating-point speed; 33,332 µs is still frame 0.
    Fixture f(60);
    EXPECT_EQ(f.at(Rational::make(33'333, 1'000'000)), 1);
    EXPECT_EQ(f.at(Rational::make(33'332, 1'000'000)), 0);
    EXPECT_EQ(f.at(Rational::make(66'666, 1'000'000)), 1);
    EXPECT_EQ(f.at(Rational::make(66'667, 1'000'000)), 2);
}

TEST(VideoReader, ARateWithAZeroDenominatorIsNoRate) {
    // Without a usable rate one frame lasts 1/30 s; a zero denominator must not make it 0 or
    // divide by zero.
    EXPECT_EQ(frame_length(info::DetectedRate{true, 30, 0}), Rational::make(1, 30));
    EXPECT_EQ(frame_length(info::DetectedRate{false, 25, 1}), Rational::make(1, 30));
    EXPECT_EQ(frame_length(info::DetectedRate{true, 0, 1}), Rational{});
    EXPECT_EQ(frame_length(info::DetectedRate{true, 30000, 1001}), Rational::make(1001, 30000));
    Rational x = Rational::make(333'333, 10'000'000);
    EXPECT_EQ(snap_to_frame_grid(x, info::DetectedRate{true, 30, 0}), x);
    Fixture f(30, info::DetectedRate{true, 30, 0}, Rational{});
    EXPECT_EQ(f.at(Rational::make(29, 30) + Rational::make(1, 60)), 29);
}

TEST(VideoReader, ErrorsLeaveTheReaderUsable) {
    Fixture f(60);
    f.fake->fail_seek = true;
    auto failed = f.reader->frame_at(Rational::integer(1));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().text(), "seek refused");
    f.fake->fail_seek = false;
    EXPECT_EQ(f.at(Rational::integer(1)), 30);
}

TEST(VideoReader, AStoppedDecodeEndsBetweenFramesAndALaterRequestGoesOnFromThere) {
    Fixture f(300);
    std::stop_source stop;
    f.fake->on_read = [&](int reads) {
        if (reads == 10) stop.request_stop();
    };
    auto given_up = f.reader->frame_at(Rational::make(25, 30), stop.get_token());
    ASSERT_FALSE(given_up.has_value());
    EXPECT_EQ(given_up.error().kind(), MediaError::Kind::Cancelled);
    EXPECT_EQ(f.fake->reads, 10) << "no frame decoded after the stop";
    // Frames 0 to 9 are not decoded again: frame 25 and the one after it cost 16 reads more.
    EXPECT_EQ(f.at(Rational::make(25, 30)), 25);
    EXPECT_EQ(f.fake->seeks, 1);
    EXPECT_EQ(f.fake->reads, 27);
    // A stop asked before the call decodes nothing, yet the held frame still answers its span.
    EXPECT_EQ(f.reader->frame_at(Rational::make(40, 30), stop.get_token()).error().kind(), MediaError::Kind::Cancelled);
    EXPECT_EQ(index_of(f.reader->frame_at(Rational::make(25, 30), stop.get_token()).value()), 25);
    EXPECT_EQ(f.fake->reads, 27);
}

TEST(VideoReader, AStoppedDecodeIsTakenUpAgainForAnEarlierTimeInItsGroup) {
    // Key frames every 10 s: a step back from frame 250 after a stop at frame 49 goes on from
    // there, 200 frames beyond the three seconds the reader otherwise decodes on for.
    auto owned = std::make_unique<FakeDecoder>(1000, k30, 300);
    FakeDecoder* fake = owned.get();
    VideoReader reader(std::move(owned));
    std::stop_source stop;
    fake->on_read = [&](int reads) {
        if (reads == 50) stop.request_stop();
    };
    EXPECT_FALSE(reader.frame_at(Rational::make(250, 30), stop.get_token()).has_value());
    EXPECT_EQ(index_of(reader.frame_at(Rational::make(249, 30)).value()), 249);
    EXPECT_EQ(fake->seeks, 1);
    EXPECT_EQ(fake->reads, 251);
    // Past the time sought, the three seconds hold again.
    EXPECT_EQ(index_of(reader.frame_at(Rational::make(600, 30)).value()), 600);
    EXPECT_EQ(fake->seeks, 2);
}

TEST(VideoReader, StepsBackWithinTheKeptRunDecodeEachFrameOnce) {
    struct Case {
        uint64_t kept;  // bytes; each frame holds 4
        int seeks;
        int reads;
    };
    // From frame 25 back to frame 0 of one group of pictures, one frame at a time. Without a run
    // each step decodes from the key frame again; a run of 10 frames seeks again once it is used up.
    for (const Case& c : {Case{0, 26, 377}, Case{40, 3, 27 + 16 + 5}, Case{1 << 20, 1, 27}}) {
        Fixture f(300);
        f.reader->keep_run(c.kept);
        for (int frame = 25; frame >= 0; --frame) {
            auto got = f.reader->frame_at(Rational::make(frame, 30));
            ASSERT_TRUE(got.has_value() && got->has_value()) << c.kept << " " << frame;
            ASSERT_EQ(index_of(*got), frame) << c.kept;
            ASSERT_TRUE(f.reader->following()) << c.kept << " " << frame;
            EXPECT_EQ(f.reader->following()->time, Rational::make(frame + 1, 30)) << c.kept << " " << frame;
        }
        EXPECT_EQ(f.fake->seeks, c.seeks) << c.kept;
        EXPECT_EQ(f.fake->reads, c.reads) << c.kept;
        // The run leaves the reader where it was: on from frame 26 without a seek.
        EXPECT_EQ(f.at(Rational::make(27, 30)), 27);
        EXPECT_EQ(f.fake->seeks, c.seeks) << c.kept;
    }
    // Letting go of the run: the next step back seeks.
    Fixture f(300);
    f.reader->keep_run(1 << 20);
    EXPECT_EQ(f.at(Rational::make(25, 30)), 25);
    f.reader->keep_run(0);
    EXPECT_EQ(f.at(Rational::make(24, 30)), 24);
    EXPECT_EQ(f.fake->seeks, 2);
}

TEST(FrameGrid, SnapsTimesWithinTwoTicks) {
    EXPECT_EQ(snap_to_frame_grid(Rational::make(333'333, 10'000'000), k30), Rational::make(1, 30));
    EXPECT_EQ(snap_to_frame_grid(Rational::make(333'334, 10'000'000), k30), Rational::make(1, 30));
    // Three ticks away stays where it is.
    Rational off = Rational::make(333'336, 10'000'000);
    EXPECT_EQ(snap_to_frame_grid(off, k30), off);
    info::DetectedRate ntsc{true, 30000, 1001};
    EXPECT_EQ(snap_to_frame_grid(Rational::make(1'001'000, 30'000'000), ntsc), Rational::make(1001, 30000));
    EXPECT_EQ(snap_to_frame_grid(Rational::make(-333'333, 10'000'000), k30), Rational::make(-1, 30));
    Rational any = Rational::make(1, 7);
    EXPECT_EQ(snap_to_frame_grid(any, info::DetectedRate{false, 30, 1}), any);
}

}  // namespace
}  // namespace tavel_app::media::video
