/*
 * Sends one effect of every kind through the shared kernel table and checks what comes back. The
 * three tests draw on one list of settings, whose order must match the kind values because entries
 * are also looked up by kind or by number. The first test checks that each kind reaches a kernel
 * that acts on it, the second which kinds ask for a margin, and the third that leftover buffer
 * contents never reach a result. Results are compared bit for bit, so a kernel has to be
 * repeatable, not merely close.
 */
#include "compositor/kernels/dispatch/kernel_table.h"

#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"

namespace compositor::kernels::dispatch {
namespace {

using namespace effects;
using raster_core::frame::LinearFrame;
using testing::same_bits;
using testing::varied_picture;

// One effect of every kind with settings that change the picture, in kind order.
std::vector<EffectOp> one_of_each_kind() {
    // The position of an entry is its kind's numeric value, so a new kind has to be inserted at
    // the matching place, not simply appended. The centres at (12, 8) are the middle of the 24 ×
    // 16 picture used in the first test.
    return {
        BlurSettings{.radius = 2},
        DirectionalBlurSettings{.angle = 30, .length = 6},
        ColorCorrectSettings{.exposure = 1},
        LevelsSettings{.input_black = 0.2f},
        CurvesSettings{.master = {{0, 0.2f}, {1, 1}}},
        DropShadowSettings{.color = {0, 0, 0, 1}, .opacity = 1, .direction = 90, .distance = 2, .softness = 1},
        GlowSettings{.threshold = 0.1f, .radius = 2, .intensity = 1},
        SharpenSettings{.amount = 1, .radius = 1},
        ChromaKeySettings{.key = {0.5f, 0.5f, 0.5f}, .tolerance = 0.5f, .softness = 0.2f},
        LutSettings{},  // without a table the lookup leaves the picture as it is
        FillSettings{.color = {1, 0, 0, 1}, .opacity = 1},
        MosaicSettings{.size = 4},
        PosterizeSettings{.levels = 3},
        FindEdgesSettings{.amount = 5},
        NoiseSettings{.amount = 1, .seed = 1},
        BlackWhiteSettings{.amount = 1},
        SepiaSettings{.amount = 1},
        InvertSettings{.amount = 1},
        ColorizeSettings{.hue = 100, .amount = 1},
        LumaKeySettings{.threshold = 0.5f, .softness = 0.1f},
        TwirlSettings{.angle = 90, .radius = 10, .center = {12, 8}},
        BulgeSettings{.amount = 1, .radius = 10, .center = {12, 8}},
        MirrorSettings{.center = {5, 8}, .angle = 0},
        VignetteSettings{.amount = 1, .size = 0.5f},
        LetterboxSettings{.height = 0.2f},
        BlurAreaSettings{.center = {12, 8}, .size = {12, 8}, .block = 4},
        ToneSettings{.highlights = 0.5f},
        RadialBlurSettings{.amount = 1, .center = {12, 8}},
        BoxBlurSettings{.radius = 2},
        ToneMapSettings{.colors = {{1, 0, 0}, {0, 0, 1}}, .amount = 1},
        PhotoFilterSettings{.color = {1, 0.5f, 0}, .density = 1},
        MotionTileSettings{.width = 1, .height = 1},
        OutlineSettings{.color = {1, 1, 1, 1}, .width = 2},
        WaveWarpSettings{.height = 2, .width = 6},
        TurbulenceSettings{.amount = 2, .size = 3},
        OffsetSettings{.shift = {3, 2}},
        CornerPinSettings{.corners = {{{1, 1}, {20, 0}, {0, 16}, {24, 14}}}},
        PuppetSettings{.pins = {{5, 5, 7, 6}}},
        RepositionSettings{.position = {2, 1}, .scale = 1, .opacity = 1},
        Paint{.look = PaintCheckers{.size = 2, .a = {1, 1, 1}, .b = {0, 0, 0}}},
        ParticlesSettings{.rate = 10, .life = 1, .producer = {12, 8}, .size = 6, .color = {1, 1, 1, 1}, .time = 0},
        TimecodeSettings{.size = 6, .position = {12, 8}, .color = {1, 1, 1, 1}, .fps = 25, .time = 1},
        LensFlareSettings{.center = {5, 5}, .brightness = 1, .color = {1, 1, 1}},
        ChokerSettings{.amount = -2},
        BevelSettings{.thickness = 3, .angle = 45, .intensity = 1},
        MedianSettings{.radius = 1},
        DenoiseSettings{.amount = 1},
        TimingSettings{},
        Wipe{.shape = WipeLinear{.completion = 0.5f}},
    };
}

TEST(KernelTable, EveryKindReachesItsKernel) {
    const std::vector<EffectOp> ops = one_of_each_kind();
    // Checked before the loop because a missing or extra entry would shift the kinds after it.
    ASSERT_EQ(ops.size(), kEffectKindCount);
    const LinearFrame input = varied_picture(24, 16);
    // These kinds must return the input bit for bit: a lookup without a table, default timing, and
    // a 1 × 1 tile whose box is the whole picture, so that each pixel is its own source.
    const std::set<EffectKind> unchanged{EffectKind::Lut, EffectKind::Timing, EffectKind::MotionTile};
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // Stops at the first entry out of place, since the checks below it would then describe the
        // wrong kind.
        ASSERT_EQ(static_cast<std::size_t>(ops[i].kind()), i);
        LinearFrame f = input;
        cpu::effect_kernel_of(processor_kernels(), ops[i]).apply(ops[i], f, {});
        // Works in both directions: a kind in the set fails if it changes a bit, and a kind
        // outside it fails if it changes nothing.
        EXPECT_EQ(same_bits(f, input), unchanged.contains(ops[i].kind())) << ops[i].kind_name();
        EXPECT_EQ(f.width, 24u) << ops[i].kind_name();
    }
    // Motion tile 1 × 1 without a content box keeps the whole picture; with one it clears the rest.
    LinearFrame tiled = input;
    const EffectOp tile = ops[static_cast<std::size_t>(EffectKind::MotionTile)];
    // The tile is now bounded by a 4 × 4 box, which is far smaller than the 24 × 16 picture, so
    // this call has to change pixels where the one in the loop did not.
    cpu::effect_kernel_of(processor_kernels(), tile).apply(tile, tiled, {.content_width = 4, .content_height = 4});
    EXPECT_FALSE(same_bits(tiled, input));
}

// A kind missing from the set must report exactly 0, so a kernel that starts to ask for a margin
// has to be added here.
TEST(KernelTable, MarginsOfTheKindsThatAskForThem) {
    const std::set<EffectKind> own{EffectKind::Blur,       EffectKind::DirectionalBlur, EffectKind::DropShadow,
                                   EffectKind::Glow,       EffectKind::BoxBlur,         EffectKind::MotionTile,
                                   EffectKind::Outline,    EffectKind::WaveWarp,        EffectKind::Turbulence,
                                   EffectKind::Particles,  EffectKind::Choker};
    // The content box matters for motion tile, whose margin is a share of the box and is 0 without
    // one.
    const cpu::EffectContext ctx{.content_width = 24, .content_height = 16, .scale = 1};
    std::vector<EffectOp> ops = one_of_each_kind();
    // The 1 × 1 tile from the list never reaches past its box and would report 0, so a tile three
    // boxes wide takes its place.
    ops[static_cast<std::size_t>(EffectKind::MotionTile)] = MotionTileSettings{.width = 3, .height = 1};
    for (const EffectOp& op : ops) {
        const std::uint64_t m = cpu::effect_kernel_of(processor_kernels(), op).margin(op, ctx);
        EXPECT_EQ(m > 0, own.contains(op.kind())) << op.kind_name() << " " << m;
    }
    // Entry 0 is the blur of radius 2, which asks for 6 pixels.
    EXPECT_EQ(cpu::effect_kernel_of(processor_kernels(), ops[0]).margin(ops[0], ctx), 6u);
    // Entry 31 is the motion tile set above: (3 - 1) × 0.5 × 24 = 24 pixels sideways, while a
    // height of 1 adds nothing.
    EXPECT_EQ(cpu::effect_kernel_of(processor_kernels(), ops[31]).margin(ops[31], ctx), 24u);
}

// Applies each listed kind twice to the same input, with different values left in the kept
// buffers. A kernel that reads a float before writing it would carry the old value into its
// result, and the two runs would differ.
TEST(KernelTable, KeptStorageNeverShowsInResults) {
    // Large enough for the kernels' buffers to be kept between applications.
    constexpr std::uint64_t w = 512, h = 512;
    const LinearFrame input = varied_picture(w, h);
    // Only kinds in this set are run here, so a kernel that begins to use kept buffers has to be
    // listed to be covered.
    const std::set<EffectKind> buffered{EffectKind::DropShadow, EffectKind::Glow,     EffectKind::Mosaic,
                                        EffectKind::FindEdges,  EffectKind::Mirror,   EffectKind::BlurArea,
                                        EffectKind::RadialBlur, EffectKind::MotionTile, EffectKind::Outline,
                                        EffectKind::Offset,     EffectKind::CornerPin, EffectKind::Choker,
                                        EffectKind::Bevel,      EffectKind::Median,   EffectKind::Denoise};
    // With a content box, offset and motion tile also keep the pixels outside it.
    const cpu::EffectContext box{.content_x = 100, .content_y = 60, .content_width = 300, .content_height = 200, .scale = 1};
    for (const EffectOp& op : one_of_each_kind()) {
        if (!buffered.contains(op.kind())) continue;
        const bool boxed = op.kind() == EffectKind::Offset || op.kind() == EffectKind::MotionTile;
        // The list holds a single context, so offset and motion tile run only with the box and the
        // other kinds only without one.
        for (const cpu::EffectContext& ctx : {boxed ? box : cpu::EffectContext{}}) {
            LinearFrame results[2] = {input, input};
            for (int i = 0; i < 2; ++i) {
                // Filled again before each run, because the run before may have overwritten the
                // buffers. NaN spreads through most arithmetic and 0.25 is an ordinary value, so a
                // stale read gives different bits in the two results.
                testing::fill_kept_buffers(w, h, i == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.25f);
                cpu::effect_kernel_of(processor_kernels(), op).apply(op, results[i], ctx);
            }
            EXPECT_TRUE(same_bits(results[0], results[1])) << op.kind_name() << " content box " << ctx.content_width;
        }
    }
}

}  // namespace
}  // namespace compositor::kernels::dispatch
