/*
 * Checks the channel conversions, block limits and refusals of interleave_sound_block, then that
 * ExportSound gives equal samples from a held mix and from a callback. The helpers build a 48 kHz
 * buffer and read one block into an output prefilled with -7, which none of these mixes produces,
 * so untouched values can be told from written silence. The last test reads both kinds in step
 * until they report no more frames.
 */
#include "tavel_app/export/sound/sound_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavel_app::export_::sound {
namespace {

using common::audio_core::AudioBuffer;

AudioBuffer mix_of(std::vector<std::vector<float>> channels) {
    auto made = AudioBuffer::make(std::move(channels), 48'000);
    EXPECT_TRUE(made);
    return std::move(*made);
}

std::vector<float> block(const AudioBuffer& mix, uint32_t out_channels, uint64_t start, size_t frames,
                         uint64_t* written = nullptr) {
    std::vector<float> out(frames * out_channels, -7.0f);
    auto n = interleave_sound_block(mix, out_channels, start, out);
    EXPECT_TRUE(n);
    if (written)
        *written = n.value_or(0);
    return out;
}

TEST(InterleaveSoundBlock, ChannelConversions) {
    struct Case {
        const char* name;
        std::vector<std::vector<float>> mix;
        uint32_t out_channels;
        std::vector<float> want;
    };
    // Stereo to mono is the mean of each frame: (1.0 + 0.0) / 2 = 0.5 and (0.2 + 0.4) / 2 = 0.3.
    // In the 5.1 row the left side gets front left, centre and left surround, about 0.604, and the
    // right side only the centre, about 0.177; the full-scale LFE would stand out if it leaked in.
    const Case cases[] = {
        {"mono to stereo", {{0.5f, -1.0f}}, 2, {0.5f, 0.5f, -1.0f, -1.0f}},
        {"stereo to mono", {{1.0f, 0.2f}, {0.0f, 0.4f}}, 1, {0.5f, 0.3f}},
        {"four to stereo", {{0.1f}, {0.2f}, {0.3f}, {0.4f}}, 2, {0.1f, 0.2f}},
        {"stereo to six", {{0.1f}, {0.2f}}, 6, {0.1f, 0.2f, 0, 0, 0, 0}},
        // ITU levels: centre and surround 3 dB down on their side; LFE is left out.
        {"5.1 to stereo", {{0.25f}, {0.0f}, {0.25f}, {1.0f}, {0.25f}, {0.0f}}, 2,
         {0.25f * (1 + 2 * 0.70710678f), 0.25f * 0.70710678f}},
    };
    for (const auto& c : cases) {
        auto out = block(mix_of(c.mix), c.out_channels, 0, c.mix[0].size());
        ASSERT_EQ(out.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.want[i], 1e-6f) << c.name << " value " << i;
    }
}

TEST(InterleaveSoundBlock, NanInFrontLeftReachesBothSides) {
    auto out = block(mix_of({{NAN}, {0}, {0}, {0}, {0}, {0}}), 2, 0, 1);
    // The right weight of front left is zero, but zero times NaN is NaN, and the channel is not
    // skipped because its left weight is not zero.
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_TRUE(std::isnan(out[1]));
}

TEST(InterleaveSoundBlock, BlockBoundsAndErrors) {
    AudioBuffer mix = mix_of({std::vector<float>(100, 0.25f)});
    // Starts at a value the call cannot give, so the 0 below has to come from the call.
    uint64_t written = 99;
    auto out = block(mix, 2, 100, 4, &written);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(out, std::vector<float>(8, -7.0f));  // untouched
    // From frame 90 of 100 only 10 frames are left, which is 20 stereo values: index 19 is the
    // last one written and 20 the first untouched.
    out = block(mix, 2, 90, 4096, &written);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(out[19], 0.25f);
    EXPECT_EQ(out[20], -7.0f);

    std::vector<float> buffer(4);
    auto empty = AudioBuffer::make({}, 48'000);
    ASSERT_TRUE(empty);
    EXPECT_EQ(to_string(interleave_sound_block(*empty, 2, 0, buffer).error()),
              "invalid request: the sound has no channels");
    EXPECT_FALSE(interleave_sound_block(mix, 0, 0, buffer));
}

// The same ramp held whole and made as it is read give the same blocks; the maker is asked for
// the frames in order and never past the end.
TEST(ExportSound, MadeAsReadEqualsHeldWhole) {
    constexpr uint64_t kFrames = 10'000;
    std::vector<float> left(kFrames), right(kFrames);
    for (uint64_t i = 0; i < kFrames; ++i) {
        left[i] = static_cast<float>(i) / kFrames;
        // The negated ramp makes swapped channels show as well as lost or repeated frames.
        right[i] = -left[i];
    }
    // One frame at a time, a size that leaves a short last block (10,000 = 1428 × 7 + 4), a larger
    // one that does too, and one longer than the whole sound.
    for (size_t block_frames : {1u, 7u, 4096u, 20'000u}) {
        SCOPED_TRACE(block_frames);
        ExportSound whole(mix_of({left, right}));
        uint64_t made = 0;
        ExportSound streamed(48'000, 2, kFrames, [&](uint64_t n, std::span<float* const> channels) {
            ASSERT_EQ(channels.size(), 2u);
            ASSERT_LE(made + n, kFrames);
            std::copy_n(left.begin() + static_cast<std::ptrdiff_t>(made), n, channels[0]);
            std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(made), n, channels[1]);
            made += n;
        });
        EXPECT_EQ(streamed.frames(), kFrames);
        std::vector<float> a(block_frames * 2), b(block_frames * 2);
        for (;;) {
            auto n = whole.interleave_next(2, a);
            auto m = streamed.interleave_next(2, b);
            ASSERT_TRUE(n && m);
            ASSERT_EQ(*n, *m);
            if (*n == 0)
                break;
            // Only the written part is compared, since the rest of each buffer may still hold
            // older samples.
            ASSERT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(*n * 2), b.begin()));
        }
        EXPECT_EQ(made, kFrames);
        EXPECT_EQ(streamed.read(), kFrames);
    }
    // The missing channels must be refused before the callback is asked for anything.
    ExportSound none(48'000, 0, 10, [](uint64_t, std::span<float* const>) { FAIL() << "nothing to make"; });
    std::vector<float> out(8);
    EXPECT_FALSE(none.interleave_next(2, out));
}

}  // namespace
}  // namespace tavel_app::export_::sound
