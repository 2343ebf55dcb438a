/*
 * Tests how waveform peaks are built from interleaved float samples: a WaveformBuilder is fed
 * blocks, Waveform::build then consumes it, and the resulting levels are compared with ranges
 * worked out by hand. A value packs the lowest and highest sample of a stretch of 256 frames, and
 * the two upper levels each merge 16 values of the level below. The helpers unpack these values
 * into Range, so that a failed check shows two signed numbers instead of one hexadecimal word.
 * Refused input is tested too, including that it leaves the frame count unchanged.
 */
#include "tavel_app/media/waveform/waveform.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tavel_app::media::waveform {
namespace {

using common::media_error::MediaError;

struct Range {
    int low;
    int high;
    bool operator==(const Range&) const = default;
};

Range unpack(uint32_t value) {
    return {packed_low(value), packed_high(value)};
}

std::vector<Range> ranges(const std::vector<uint32_t>& values) {
    std::vector<Range> out;
    for (uint32_t v : values)
        out.push_back(unpack(v));
    return out;
}

void PrintTo(const Range& r, std::ostream* os) {
    *os << "(" << r.low << ", " << r.high << ")";
}

TEST(Waveform, PacksTheLowInTheLowerHalf) {
    EXPECT_EQ(pack(8192, 16384), 0x40002000u);
    // A negative low must not spill its sign bits into the upper half: -1 becomes 0xFFFF below and
    // the high stays 0.
    EXPECT_EQ(pack(-1, 0), 0x0000FFFFu);
    EXPECT_EQ(unpack(pack(-32768, 32767)), (Range{-32768, 32767}));
}

TEST(Waveform, AStretchClosesAfter256FramesAcrossBlocks) {
    // Stereo: the left channel is i / 1024, the right its negation.
    std::vector<float> samples;
    for (int i = 0; i < 257; ++i) {
        samples.push_back(static_cast<float>(i) / 1024.0f);
        samples.push_back(-static_cast<float>(i) / 1024.0f);
    }
    WaveformBuilder builder(2, 48'000);
    std::span<const float> all(samples);
    // 200 interleaved samples are 100 stereo frames, so the stretch is still open.
    ASSERT_TRUE(builder.feed(all.first(200), 2, 48'000));
    EXPECT_EQ(builder.open_frames(), 100u);
    // A half frame at the end of a block is not taken.
    ASSERT_TRUE(builder.feed(all.subspan(200, 313), 2, 48'000));
    EXPECT_EQ(builder.frames(), 256u);
    EXPECT_EQ(builder.open_frames(), 0u);
    ASSERT_EQ(builder.level0()[0].size(), 1u);
    // 255 / 1024 x 32,767 = 8,159.8
    EXPECT_EQ(unpack(builder.level0()[0][0]), (Range{0, 8160}));
    EXPECT_EQ(unpack(builder.level0()[1][0]), (Range{-8160, 0}));

    // Samples 512 and 513 are frame 256, which opens a second stretch. It holds one frame, and
    // build has to write it out although it is not full.
    ASSERT_TRUE(builder.feed(all.subspan(512, 2), 2, 48'000));
    Waveform waveform = Waveform::build(std::move(builder), {});
    EXPECT_EQ(waveform.frames, 257u);
    // The last value covers the one frame 256 / 1024 = 0.25.
    EXPECT_EQ(ranges(waveform.levels[0].channels[0]), (std::vector<Range>{{0, 8160}, {8192, 8192}}));
    EXPECT_EQ(ranges(waveform.levels[0].channels[1]), (std::vector<Range>{{-8160, 0}, {-8192, -8192}}));
}

// Each case is shorter than 256 samples, so its single value comes from the unfinished stretch
// that build closes. Samples that are not finite count as 0 instead of being clamped: infinity
// gives 0, not 32767, and NaN beside 0.75 pulls the low down to 0.
TEST(Waveform, StretchValuesAreRoundedAndClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> samples;
        Range packed;
    };
    const Case cases[] = {
        // 8,191.75 and 16,383.5, rounded with halves away from zero.
        {{0.5f, 0.25f, 0.3f}, {8192, 16384}},
        {{-0.5f}, {-16384, -16384}},
        {{2.0f}, {32767, 32767}},
        // The clamp to -1.0 comes before the scaling.
        {{-3.0f}, {-32767, -32767}},
        {{std::nanf("")}, {0, 0}},
        {{inf, -inf}, {0, 0}},
        {{std::nanf(""), 0.75f}, {0, 24575}},
    };
    for (const auto& c : cases) {
        WaveformBuilder builder(1, 8'000);
        ASSERT_TRUE(builder.feed(c.samples, 1, 8'000));
        Waveform waveform = Waveform::build(std::move(builder), {});
        ASSERT_EQ(waveform.levels[0].channels[0].size(), 1u);
        EXPECT_EQ(unpack(waveform.levels[0].channels[0][0]), c.packed) << c.samples.front();
    }
}

// The sizes round up at each level: 69,633 frames give 272 full stretches and one of a single
// frame, 273 values give 17 full groups and one of one, and 18 values give two.
TEST(Waveform, UpperLevelsCombineGroupsOf16) {
    // 17 x 16 stretches: stretch k holds the one value (k mod 100) / 100 - 0.5, then stretch 272
    // holds -0.9 alone.
    std::vector<float> samples;
    for (int k = 0; k < 17 * 16; ++k)
        samples.insert(samples.end(), 256, static_cast<float>(k % 100) / 100.0f - 0.5f);
    samples.push_back(-0.9f);
    WaveformBuilder builder(1, 44'100);
    ASSERT_TRUE(builder.feed(samples, 1, 44'100));
    document::Fingerprint fingerprint{123, -5, {}};
    fingerprint.hash[0] = 0xAB;
    Waveform waveform = Waveform::build(std::move(builder), fingerprint);

    EXPECT_EQ(waveform.levels[0].frames_per_value, 256u);
    EXPECT_EQ(waveform.levels[1].frames_per_value, 4'096u);
    EXPECT_EQ(waveform.levels[2].frames_per_value, 65'536u);
    EXPECT_EQ(waveform.frames, 17u * 16 * 256 + 1);
    EXPECT_EQ(waveform.sample_rate, 44'100u);
    EXPECT_EQ(waveform.fingerprint, fingerprint);

    const auto& level0 = waveform.levels[0].channels[0];
    const auto& level1 = waveform.levels[1].channels[0];
    const auto& level2 = waveform.levels[2].channels[0];
    ASSERT_EQ(level0.size(), 273u);
    ASSERT_EQ(level1.size(), 18u);
    ASSERT_EQ(level2.size(), 2u);
    // Group 0 holds stretches 0..15: -0.5 .. -0.35.
    EXPECT_EQ(unpack(level1[0]), (Range{-16384, -11468}));
    // Group 6 holds stretches 96..111, which wrap from 0.46 to -0.5 and up again.
    EXPECT_EQ(unpack(level1[6]), (Range{-16384, 16056}));
    // A group of one keeps that value.
    EXPECT_EQ(level1[17], level0[272]);
    EXPECT_EQ(unpack(level1[17]), (Range{-29490, -29490}));
    EXPECT_EQ(unpack(level2[0]), (Range{-16384, 16056}));
    // The last group merges level 1 values 16 and 17: stretches 256..271 run from 0.06 to 0.21,
    // which sets the high of 6881, and the lone -0.9 sets the low.
    EXPECT_EQ(unpack(level2[1]), (Range{-29490, 6881}));
}

TEST(Waveform, ABuilderNeverFedGivesEmptyLists) {
    Waveform waveform = Waveform::build(WaveformBuilder(2, 48'000), {});
    for (const auto& level : waveform.levels) {
        // The channel lists exist even without audio, so code that indexes by channel needs no
        // special case.
        ASSERT_EQ(level.channels.size(), 2u);
        EXPECT_TRUE(level.channels[0].empty());
        EXPECT_TRUE(level.channels[1].empty());
    }
    EXPECT_EQ(waveform.frames, 0u);
}

TEST(Waveform, FeedingRefusesAnotherFormatAndTooLongASound) {
    WaveformBuilder builder(2, 48'000);
    const std::vector<float> block(20, 0.5f);
    ASSERT_TRUE(builder.feed(block, 2, 48'000));
    EXPECT_EQ(builder.feed(block, 1, 48'000),
              std::unexpected(MediaError::damaged("the audio changes format midway")));
    EXPECT_EQ(builder.feed(block, 2, 44'100),
              std::unexpected(MediaError::damaged("the audio changes format midway")));
    // 20 samples were 10 stereo frames; the two refused blocks added nothing.
    EXPECT_EQ(builder.frames(), 10u);

    // A block one frame longer than allowed, in untouched address space: refused before any read.
    const size_t frames = WaveformBuilder::max_frames + 1;
    const size_t bytes = frames * sizeof(float);
    // MAP_NORESERVE and the anonymous mapping let the span have its full length without memory
    // behind it, as pages are only supplied when touched. Reading the block before checking its
    // length would walk through the whole mapping.
    void* space = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (space == MAP_FAILED)
        GTEST_SKIP() << "no room for the address space";
    WaveformBuilder mono(1, 768'000);
    auto refused = mono.feed({static_cast<const float*>(space), frames}, 1, 768'000);
    ::munmap(space, bytes);
    EXPECT_EQ(refused, std::unexpected(MediaError::limit("the sound is longer than allowed")));
    EXPECT_EQ(mono.frames(), 0u);
}

TEST(Waveform, NoSoundIsUnsupported) {
    EXPECT_EQ(to_string(no_sound()), "not a supported media format: the file has no sound");
}

}  // namespace
}  // namespace tavel_app::media::waveform
