#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"
#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {
namespace {

using Digits = std::array<std::uint8_t, 8>;

TEST(Timecode, Digits) {
    struct Case {
        double time;
        float fps;
        Digits want;
    };
    for (const Case& c : {Case{3661.5, 25, {0, 1, 0, 1, 0, 1, 1, 2}}, Case{1.5, 29.97f, {0, 0, 0, 0, 0, 1, 1, 5}},
                          Case{2.5, 0, {0, 0, 0, 0, 0, 2, 0, 0}}, Case{360000, 25, {0, 0, 0, 0, 0, 0, 0, 0}},
                          Case{0.7, 240, {0, 0, 0, 0, 0, 0, 6, 8}}, Case{-3, 25, {0, 0, 0, 0, 0, 0, 0, 0}}}) {
        EXPECT_EQ(timecode_layout({.size = 10, .fps = c.fps, .time = c.time}, {}).digits, c.want) << c.time;
    }
}

TEST(Timecode, SegmentsAndBacking) {
    // Character height 20, width 12, box 114 wide, centred on (100, 50): corner (43, 40).
    const effects::TimecodeSettings s{.size = 20, .position = {100, 50}, .color = {1, 1, 1, 1}, .fps = 25, .time = 8.0};
    const TimecodeLayout l = timecode_layout(s, {});
    EXPECT_EQ(l.x0, 43.0f);
    EXPECT_EQ(l.y0, 40.0f);
    // Cell 7 holds the seconds' units, 8: bars a, b, c, d, e, f, g all lit. Its left edge is
    // 43 + 2·12 + 6 + 2·12 + 6 + 12 = 115, so the digit spans 116.44 to 125.56.
    EXPECT_EQ(timecode_ink(l, 120.5f, 40.5f), 1.0f);  // top bar
    EXPECT_EQ(timecode_ink(l, 120.5f, 50.0f), 1.0f);  // middle bar
    EXPECT_EQ(timecode_ink(l, 120.5f, 45.5f), 0.0f);  // between top and middle
    // Cell 0 is the hours' tens, 0: no middle bar.
    EXPECT_EQ(timecode_ink(l, 49.0f, 50.0f), 0.0f);
    EXPECT_EQ(timecode_ink(l, 45.5f, 45.5f), 1.0f);  // its upper left bar
    // A colon (cell 2 at 67..73): two dots, nothing between them.
    EXPECT_EQ(timecode_ink(l, 70.0f, 46.0f), 1.0f);
    EXPECT_EQ(timecode_ink(l, 70.0f, 50.0f), 0.0f);

    LinearFrame f = LinearFrame::zeroed(200, 100, 4);
    for (std::size_t i = 0; i < f.pixels.size(); i += 4) f.pixels[i] = 0.5f, f.pixels[i + 3] = 1;
    apply_timecode(s, f, {});
    EXPECT_FLOAT_EQ(f.pixels[f.index(120, 45)], 0.5f * 0.4f);  // backing only
    EXPECT_EQ(f.pixels[f.index(120, 40)], 1.0f);                // lit
    EXPECT_EQ(f.pixels[f.index(10, 10)], 0.5f);                 // outside the padded box
    EXPECT_FLOAT_EQ(f.pixels[f.index(40, 38)], 0.5f * 0.4f);        // inside the padding
    EXPECT_TRUE(testing::same_on_any_thread_count(f, [&](LinearFrame& g) { apply_timecode(s, g, {}); }));
}

}  // namespace
}  // namespace compositor::kernels::generate
