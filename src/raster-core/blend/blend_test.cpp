#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "raster-core/blend/blend.h"

namespace raster_core::blend {
namespace {

TEST(BlendMode, NumbersNamesAndClasses) {
    for (std::size_t i = 0; i < BlendMode::ALL.size(); ++i) {
        EXPECT_EQ(BlendMode::ALL[i].number(), i);
        EXPECT_EQ(BlendMode::from_number(static_cast<std::uint8_t>(i)), BlendMode::ALL[i]);
    }
    EXPECT_FALSE(BlendMode::from_number(28));
    EXPECT_EQ(BlendMode(BlendMode::PassThrough).name(), "pass-through");
    EXPECT_EQ(BlendMode(BlendMode::Normal).name(), "normal");
    EXPECT_EQ(BlendMode(BlendMode::Dissolve).name(), "dissolve");
    EXPECT_EQ(BlendMode(BlendMode::LinearDodge).name(), "linear-dodge");
    EXPECT_EQ(BlendMode(BlendMode::HardMix).name(), "hard-mix");
    EXPECT_EQ(BlendMode(BlendMode::Luminosity).name(), "luminosity");

    std::vector<int> hdr;
    std::vector<int> non_separable;
    for (const BlendMode mode : BlendMode::ALL) {
        if (keeps_hdr(mode)) {
            hdr.push_back(mode.number());
        }
        if (!separable_mode(mode)) {
            non_separable.push_back(mode.number());
        }
    }
    EXPECT_EQ(hdr, (std::vector<int>{0, 1, 2, 3, 4, 8, 11, 20}));
    EXPECT_EQ(non_separable, (std::vector<int>{7, 12, 24, 25, 26, 27}));
}

TEST(Hash01, KnownValues) {
    EXPECT_EQ(hash01(0, 0, 0), 0.0f);
    EXPECT_EQ(hash01(1, 0, 0), 0.1264498233795166015625f);
    EXPECT_EQ(hash01(0, 1, 0), 0.274665653705596923828125f);
    EXPECT_EQ(hash01(1, 2, 3), 0.979349792003631591796875f);
    EXPECT_EQ(hash01(-1, -1, 7), 0.71401560306549072265625f);
}

TEST(Composite, TransparentLayerAndTransparentPicture) {
    const Rgba picture = {0.2f, 0.3f, 0.1f, 0.6f};
    const Rgba layer = {0.4f, 0.1f, 0.35f, 0.5f};
    for (const BlendMode mode : BlendMode::ALL) {
        SCOPED_TRACE(mode.name());
        EXPECT_EQ(composite_pixel(mode, picture, {0.9f, 0.9f, 0.9f, 0.0f}, 3, 4), picture);
        EXPECT_EQ(composite_pixel(mode, picture, {0.9f, 0.9f, 0.9f, -1.0f}, 3, 4), picture);
        if (mode != BlendMode::Dissolve) {
            EXPECT_EQ(composite_pixel(mode, {0, 0, 0, 0}, layer, 3, 4), layer);
        }
    }
    // An opaque dissolve pixel is always kept.
    EXPECT_EQ(composite_pixel(BlendMode::Dissolve, {0, 0, 0, 0}, {0.4f, 0.1f, 0.35f, 1.0f}, 3, 4),
              (Rgba{0.4f, 0.1f, 0.35f, 1.0f}));
}

TEST(Composite, OverRangeLightKeptOnlyByHdrModes) {
    const Rgba base = {0.5f, 0.5f, 0.5f, 1.0f};
    const Rgba bright = {2.0f, 2.0f, 2.0f, 1.0f};
    EXPECT_FLOAT_EQ(composite_pixel(BlendMode::Multiply, base, bright, 0, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(composite_pixel(BlendMode::Screen, base, bright, 0, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(composite_pixel(BlendMode::LinearDodge, base, bright, 0, 0)[0], 2.5f);
    EXPECT_FLOAT_EQ(composite_pixel(BlendMode::Normal, base, bright, 0, 0)[0], 2.0f);
}

TEST(BlendColors, SeparableEdgeCases) {
    struct Case {
        BlendMode mode;
        float b, s, expected;
    };
    const Case cases[] = {
        {BlendMode::Divide, 0.0f, 0.0f, 0.0f},      {BlendMode::Divide, 0.3f, 0.0f, 1.0f},
        {BlendMode::Divide, 0.3f, 0.6f, 0.5f},      {BlendMode::Divide, 0.9f, 0.3f, 1.0f},
        {BlendMode::HardMix, 0.5f, 0.5f, 1.0f},     {BlendMode::HardMix, 0.4999999f, 0.5f, 0.0f},
        {BlendMode::ColorBurn, 1.0f, 0.0f, 1.0f},   {BlendMode::ColorBurn, 0.5f, 0.0f, 0.0f},
        {BlendMode::ColorDodge, 0.0f, 1.0f, 0.0f},  {BlendMode::ColorDodge, 0.5f, 1.0f, 1.0f},
        {BlendMode::LinearBurn, 0.2f, 0.3f, 0.0f},  {BlendMode::LinearLight, 0.9f, 0.9f, 1.0f},
        {BlendMode::PinLight, 0.8f, 0.25f, 0.5f},   {BlendMode::PinLight, 0.1f, 0.75f, 0.5f},
        {BlendMode::VividLight, 0.5f, 0.25f, 0.0f}, {BlendMode::VividLight, 0.25f, 0.75f, 0.5f},
        {BlendMode::Subtract, 0.2f, 0.5f, 0.0f},    {BlendMode::Exclusion, 1.0f, 1.0f, 0.0f},
        {BlendMode::Difference, 2.0f, 0.5f, 1.5f},  {BlendMode::Subtract, 2.0f, 0.5f, 0.5f},
        {BlendMode::Normal, 0.2f, 0.7f, 0.7f},      {BlendMode::Dissolve, 0.2f, 0.7f, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.name());
        EXPECT_FLOAT_EQ(blend_colors(c.mode, {c.b, c.b, c.b}, {c.s, c.s, c.s})[1], c.expected)
            << c.b << " " << c.s;
    }
}

TEST(BlendColors, NonSeparableModesOfGreysKeepTheBase) {
    const Rgb base = {0.3f, 0.3f, 0.3f};
    const Rgb source = {0.7f, 0.7f, 0.7f};
    for (const BlendMode mode : {BlendMode::Hue, BlendMode::Saturation, BlendMode::Color}) {
        const Rgb out = blend_colors(mode, base, source);
        for (const float v : out) {
            EXPECT_NEAR(v, 0.3f, 1e-6f) << mode.name();
        }
    }
    // luminosity takes the source's lightness: a grey base becomes the source grey.
    EXPECT_NEAR(blend_colors(BlendMode::Luminosity, base, source)[0], 0.7f, 1e-6f);
    EXPECT_NEAR(blend_colors(BlendMode::Luminosity, base, base)[0], 0.3f, 1e-6f);
    EXPECT_EQ(set_sat({0.4f, 0.4f, 0.4f}, 0.5f), (Rgb{0, 0, 0}));
    EXPECT_EQ(set_sat({0.2f, 0.6f, 0.6f}, 0.5f), (Rgb{0.0f, 0.5f, 0.5f}));
    EXPECT_EQ(blend_colors(BlendMode::DarkerColor, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}),
              (Rgb{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(blend_colors(BlendMode::LighterColor, {0.1f, 0.2f, 0.3f}, {0.9f, 0.1f, 0.1f}),
              (Rgb{0.9f, 0.1f, 0.1f}));
}

TEST(Composite, DissolveCoversHalfWithOpaqueStraightColourAtFixedPositions) {
    const std::size_t w = 256;
    const std::size_t h = 256;
    std::vector<float> layer(w * 4);
    for (std::size_t x = 0; x < w; ++x) {
        layer[x * 4 + 0] = 0.4f;
        layer[x * 4 + 1] = 0.2f;
        layer[x * 4 + 2] = 0.1f;
        layer[x * 4 + 3] = 0.5f;
    }
    std::size_t kept = 0;
    for (std::size_t y = 0; y < h; ++y) {
        std::vector<float> row(w * 4, 0.0f);
        for (std::size_t x = 0; x < w; ++x) {
            row[x * 4 + 3] = 1.0f;  // opaque black picture
        }
        composite_row(BlendMode::Dissolve, row, layer, static_cast<std::int32_t>(y));
        for (std::size_t x = 0; x < w; ++x) {
            const bool expected =
                hash01(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0x5EED) < 0.5f;
            const float* px = &row[x * 4];
            if (expected) {
                ++kept;
                EXPECT_FLOAT_EQ(px[0], 0.8f);
                EXPECT_FLOAT_EQ(px[1], 0.4f);
                EXPECT_FLOAT_EQ(px[2], 0.2f);
                EXPECT_FLOAT_EQ(px[3], 1.0f);
            } else {
                EXPECT_EQ(px[0], 0.0f);
                EXPECT_EQ(px[3], 1.0f);
            }
        }
    }
    const double share = static_cast<double>(kept) / (w * h);
    EXPECT_NEAR(share, 0.5, 0.01);
}

TEST(Composite, RowCoversTheShorterRowAndPassThroughEqualsNormal) {
    std::vector<float> picture = {0.1f, 0.2f, 0.3f, 0.5f, 0.4f, 0.4f, 0.4f, 1.0f, 0.7f, 0.7f, 0.7f, 1.0f};
    const std::vector<float> layer = {0.3f, 0.1f, 0.2f, 0.5f, 0.2f, 0.2f, 0.1f, 0.25f};
    std::vector<float> normal = picture;
    composite_row(BlendMode::Normal, normal, layer, 0);
    std::vector<float> pass = picture;
    composite_row(BlendMode::PassThrough, pass, layer, 0);
    EXPECT_EQ(normal, pass);
    EXPECT_EQ(normal[8], 0.7f);  // third pixel untouched: the layer row holds two
    const Rgba first =
        composite_pixel(BlendMode::Normal, {0.1f, 0.2f, 0.3f, 0.5f}, {0.3f, 0.1f, 0.2f, 0.5f}, 0, 0);
    EXPECT_EQ((Rgba{normal[0], normal[1], normal[2], normal[3]}), first);
}


// Whether every pixel of row, blended by composite_row from picture with layer at row y, is
// composite_pixel of the same pixels to the bit (a not-a-number for a not-a-number).
::testing::AssertionResult row_gives_pixel_formula(BlendMode mode, const std::vector<float>& picture,
                                                   const std::vector<float>& layer, const std::vector<float>& row,
                                                   std::size_t w, std::int32_t y) {
    for (std::size_t x = 0; x < w; ++x) {
        const float* d = &picture[x * 4];
        const float* l = &layer[x * 4];
        const Rgba expected =
            composite_pixel(mode, {d[0], d[1], d[2], d[3]}, {l[0], l[1], l[2], l[3]}, static_cast<std::int32_t>(x), y);
        for (int c = 0; c < 4; ++c) {
            const float got = row[x * 4 + c];
            if (!(std::isnan(got) && std::isnan(expected[c])) && std::memcmp(&got, &expected[c], sizeof got) != 0) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << " channel " << c << ": " << got << " != " << expected[c];
            }
        }
    }
    return ::testing::AssertionSuccess();
}
// Rows run through vector code in blocks; every pixel must still be what composite_pixel gives,
// to the bit, across block edges and for out-of-range, empty and not-a-number pixels.
TEST(Composite, RowsGiveThePixelFormulaInEveryMode) {
    std::mt19937 rng(11);
    const float odd[] = {0.0f, -0.0f, 1.0f, 0.5f, -0.25f, 2.5f, 1e-13f, 1e30f, -1e30f,
                         std::nanf(""), INFINITY, -INFINITY, 1e-40f};
    std::uniform_real_distribution<float> wild(-0.3f, 1.4f);
    std::uniform_real_distribution<float> tame(0.2f, 0.8f);
    const std::size_t w = 131;  // whole blocks of pixels and a tail
    struct Rows {
        std::vector<float> picture, layer;
    };
    std::vector<Rows> rows;
    for (int kind = 0; kind < 3; ++kind) {
        Rows r{std::vector<float>(w * 4), std::vector<float>(w * 4)};
        for (std::size_t i = 0; i < w * 4; ++i) {
            if (kind == 0) {
                r.picture[i] = rng() % 4 == 0 ? odd[rng() % std::size(odd)] : wild(rng);
                r.layer[i] = rng() % 4 == 0 ? odd[rng() % std::size(odd)] : wild(rng);
            } else {
                // In-range colours, premultiplied: most blocks need no colour clipping, and the
                // block holding one bright pixel does.
                r.picture[i] = tame(rng);
                r.layer[i] = tame(rng);
            }
        }
        if (kind == 2) {
            float* bright = &r.layer[70 * 4];
            bright[0] = 0.95f;
            bright[1] = 0.95f;
            bright[2] = 0.95f;
            float* saturated = &r.picture[70 * 4];
            saturated[0] = 0.9f;
            saturated[1] = 0.0f;
            saturated[2] = 0.0f;
        }
        if (kind != 0) {
            for (std::size_t x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    r.picture[x * 4 + c] *= r.picture[x * 4 + 3];
                    r.layer[x * 4 + c] *= r.layer[x * 4 + 3];
                }
            }
        }
        rows.push_back(std::move(r));
    }
    for (const BlendMode mode : BlendMode::ALL) {
        SCOPED_TRACE(mode.name());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            std::vector<float> row = rows[k].picture;
            composite_row(mode, row, rows[k].layer, 9);
            ASSERT_TRUE(row_gives_pixel_formula(mode, rows[k].picture, rows[k].layer, row, w, 9)) << "rows " << k;
        }
    }
}

// Blocks are split into groups of four pixels, and the last block of a row is padded: every
// length of a group's tail gives the pixel formula, and nothing past the layer's row is written.
TEST(Composite, RowsOfEveryTailLengthWriteOnlyTheirPixels) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-0.1f, 1.2f);
    const float sentinel = -7.5f;
    for (const std::size_t w : {1, 2, 3, 4, 5, 7, 8, 60, 63, 64, 65, 68, 127}) {
        std::vector<float> picture((w + 5) * 4);
        std::vector<float> layer(w * 4);
        for (float& v : picture) {
            v = value(rng);
        }
        for (float& v : layer) {
            v = value(rng);
        }
        for (std::size_t i = w * 4; i < picture.size(); ++i) {
            picture[i] = sentinel;
        }
        for (const BlendMode mode : BlendMode::ALL) {
            SCOPED_TRACE(mode.name());
            std::vector<float> row = picture;
            composite_row(mode, row, layer, 3);
            ASSERT_TRUE(row_gives_pixel_formula(mode, picture, layer, row, w, 3)) << "width " << w;
            for (std::size_t i = w * 4; i < row.size(); ++i) {
                ASSERT_EQ(row[i], sentinel) << "width " << w;
            }
        }
    }
}

// Whole blocks of pixels whose source channel lies on one side of 0.5 are blended by that side's
// formula alone: runs of 64 pixels (whole blocks) where every channel is on one side, or some
// channels are and others mix, must still give the pixel formula to the bit. Layer alphas are
// powers of two, so the straight colours are exactly the chosen ones.
TEST(Composite, RowsWithBlocksOnOneSideGiveThePixelFormula) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> dark(0.0f, 0.5f);
    std::uniform_real_distribution<float> light(0.50000006f, 1.0f);
    const float dark_edges[] = {0.0f, 0.5f, 0.49999997f, 1e-30f};
    const float light_edges[] = {0.50000006f, 1.0f, 0.99999994f};
    const float alphas[] = {1.0f, 0.5f, 0.25f};
    const float base_edges[] = {0.0f, 1.0f, 0.25f, 0.5f};
    const std::size_t w = 4 * 64 + 9;
    // Per block and channel: 0 dark, 1 light, 2 both; the tail block mixes.
    const int sides[4][3] = {{0, 0, 0}, {1, 1, 1}, {0, 1, 2}, {2, 0, 1}};
    std::vector<float> picture(w * 4);
    std::vector<float> layer(w * 4);
    for (std::size_t x = 0; x < w; ++x) {
        const std::size_t block = std::min<std::size_t>(x / 64, 3);
        const float as = alphas[rng() % std::size(alphas)];
        const float ab = rng() % 3 == 0 ? 1.0f : unit(rng);
        for (int c = 0; c < 3; ++c) {
            int side = sides[block][c];
            if (side == 2) {
                side = static_cast<int>(rng() % 2);
            }
            float v = side == 0 ? dark(rng) : light(rng);
            if (rng() % 5 == 0) {
                v = side == 0 ? dark_edges[rng() % std::size(dark_edges)]
                              : light_edges[rng() % std::size(light_edges)];
            }
            layer[x * 4 + c] = v * as;
            const float b = rng() % 5 == 0 ? base_edges[rng() % std::size(base_edges)] : unit(rng);
            picture[x * 4 + c] = b * ab;
        }
        layer[x * 4 + 3] = as;
        picture[x * 4 + 3] = ab;
    }
    for (const BlendMode mode : BlendMode::ALL) {
        SCOPED_TRACE(mode.name());
        std::vector<float> row = picture;
        composite_row(mode, row, layer, 2);
        ASSERT_TRUE(row_gives_pixel_formula(mode, picture, layer, row, w, 2));
    }
}

// The formulas as the table of modes writes them, in float: the program's forms of soft light and
// vivid light, and of the mix of a blended colour with both pixels, must give the same bits on
// in-range colours, the edges and the neighbours of 0.5.
TEST(Composite, ReorderedFormulasGiveTheTableFormulasToTheBit) {
    const auto soft_light = [](float b, float s) {
        return s <= 0.5f ? 2.0f * b * s + b * b * (1.0f - 2.0f * s)
                         : 2.0f * b * (1.0f - s) + std::sqrt(b) * (2.0f * s - 1.0f);
    };
    const auto color_burn = [](float b, float s) {
        return b >= 1.0f ? 1.0f : s <= 0.0f ? 0.0f : 1.0f - std::min((1.0f - b) / s, 1.0f);
    };
    const auto color_dodge = [](float b, float s) {
        return b <= 0.0f ? 0.0f : s >= 1.0f ? 1.0f : std::min(b / (1.0f - s), 1.0f);
    };
    const auto vivid_light = [&](float b, float s) {
        return s <= 0.5f ? color_burn(b, 2.0f * s) : color_dodge(b, 2.0f * (s - 0.5f));
    };
    std::vector<float> values = {0.0f, 1.0f, 0.5f, 0.49999997f, 0.50000006f, 0.99999994f, 1e-30f, 0.25f};
    for (int i = 1; i < 200; ++i) {
        values.push_back(static_cast<float>(i) / 200.0f);
        values.push_back(std::nextafter(static_cast<float>(i) / 200.0f, 1.0f));
    }
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (const float b : values) {
        for (const float s : values) {
            const Rgb soft = blend_colors(BlendMode::SoftLight, {b, b, b}, {s, s, s});
            const Rgb vivid = blend_colors(BlendMode::VividLight, {b, b, b}, {s, s, s});
            ASSERT_EQ(bits(soft[0]), bits(soft_light(b, s))) << "soft light b " << b << " s " << s;
            ASSERT_EQ(bits(vivid[0]), bits(vivid_light(b, s))) << "vivid light b " << b << " s " << s;
        }
    }
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 20000; ++n) {
        const float as = n % 7 == 0 ? 1.0f : unit(rng);
        const float ab = n % 5 == 0 ? 1.0f : unit(rng);
        const Rgba d = {unit(rng) * ab, unit(rng) * ab, unit(rng) * ab, ab};
        const Rgba s = {unit(rng) * as, unit(rng) * as, unit(rng) * as, as};
        const Rgba out = composite_pixel(BlendMode::Multiply, d, s, 0, 0);
        for (int i = 0; i < 3; ++i) {
            const float cs = s[i] / std::max(as, 1e-12f);
            const float blended = d[i] / ab * cs;
            const float expected = ab <= 0.0f
                                       ? s[i] + d[i] * (1.0f - as)
                                       : (1.0f - ab) * cs * as + (1.0f - as) * d[i] + as * ab * blended;
            ASSERT_EQ(bits(out[i]), bits(as <= 0.0f ? d[i] : expected)) << "pixel " << n << " channel " << i;
        }
    }
}

// The formulas of the W3C Compositing and Blending Level 1 recommendation, in double.
namespace w3c {

using D3 = std::array<double, 3>;

double lum(const D3& c) {
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}
D3 clip_color(D3 c) {
    const double l = lum(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    if (n < 0) {
        for (double& v : c)
            v = l + (v - l) * l / (l - n);
    }
    if (x > 1) {
        for (double& v : c)
            v = l + (v - l) * (1 - l) / (x - l);
    }
    return c;
}
D3 set_lum(const D3& c, double l) {
    const double d = l - lum(c);
    return clip_color({c[0] + d, c[1] + d, c[2] + d});
}
double sat(const D3& c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}
D3 set_sat(const D3& c, double s) {
    std::array<int, 3> idx = {0, 1, 2};
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { return c[a] < c[b]; });
    D3 out = {0, 0, 0};
    const double mx = c[idx[2]], mid = c[idx[1]], mn = c[idx[0]];
    if (mx > mn) {
        out[idx[1]] = (mid - mn) * s / (mx - mn);
        out[idx[2]] = s;
    }
    return out;
}
double screen(double b, double s) {
    return b + s - b * s;
}
double hard_light(double b, double s) {
    return s <= 0.5 ? b * 2 * s : screen(b, 2 * s - 1);
}
double soft_light(double b, double s) {
    if (s <= 0.5)
        return b - (1 - 2 * s) * b * (1 - b);
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

// nullopt for the modes the W3C recommendation does not define.
std::optional<D3> blend(BlendMode mode, const D3& b, const D3& s) {
    D3 out{};
    const auto each = [&](auto f) {
        for (int i = 0; i < 3; ++i)
            out[i] = f(b[i], s[i]);
        return out;
    };
    switch (mode) {
        case BlendMode::Normal:
            return s;
        case BlendMode::Multiply:
            return each([](double x, double y) { return x * y; });
        case BlendMode::Screen:
            return each(screen);
        case BlendMode::Overlay:
            return each([](double x, double y) { return hard_light(y, x); });
        case BlendMode::Darken:
            return each([](double x, double y) { return std::min(x, y); });
        case BlendMode::Lighten:
            return each([](double x, double y) { return std::max(x, y); });
        case BlendMode::ColorDodge:
            return each([](double x, double y) {
                return x == 0 ? 0.0 : y == 1 ? 1.0 : std::min(1.0, x / (1 - y));
            });
        case BlendMode::ColorBurn:
            return each([](double x, double y) {
                return x == 1 ? 1.0 : y == 0 ? 0.0 : 1 - std::min(1.0, (1 - x) / y);
            });
        case BlendMode::HardLight:
            return each(hard_light);
        case BlendMode::SoftLight:
            return each(soft_light);
        case BlendMode::Difference:
            return each([](double x, double y) { return std::abs(x - y); });
        case BlendMode::Exclusion:
            return each([](double x, double y) { return x + y - 2 * x * y; });
        case BlendMode::Hue:
            return set_lum(set_sat(s, sat(b)), lum(b));
        case BlendMode::Saturation:
            return set_lum(set_sat(b, sat(s)), lum(b));
        case BlendMode::Color:
            return set_lum(s, lum(b));
        case BlendMode::Luminosity:
            return set_lum(b, lum(s));
        default:
            return std::nullopt;
    }
}

}  // namespace w3c

TEST(Composite, AgreesWithTheW3cFormulas) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> colour(0, 64);
    std::uniform_int_distribution<int> alpha(1, 32);
    int compared = 0;
    for (const BlendMode mode : BlendMode::ALL) {
        for (int n = 0; n < 4000; ++n) {
            const w3c::D3 cb = {colour(rng) / 64.0, colour(rng) / 64.0, colour(rng) / 64.0};
            const w3c::D3 cs = {colour(rng) / 64.0, colour(rng) / 64.0, colour(rng) / 64.0};
            const double ab = alpha(rng) / 32.0;
            const double as = alpha(rng) / 32.0;
            const auto b = w3c::blend(mode, cb, cs);
            if (!b) {
                continue;
            }
            // Soft light: this program uses √b for every base above 0.5 light, where the W3C
            // formula bends the darkest quarter of bases by a polynomial.
            bool skip = false;
            for (int i = 0; i < 3 && mode == BlendMode::SoftLight; ++i) {
                skip = skip || (cb[i] <= 0.25 && cs[i] > 0.5);
            }
            if (skip) {
                continue;
            }
            const Rgba d = {float(cb[0] * ab), float(cb[1] * ab), float(cb[2] * ab), float(ab)};
            const Rgba s = {float(cs[0] * as), float(cs[1] * as), float(cs[2] * as), float(as)};
            const Rgba out = composite_pixel(mode, d, s, 0, 0);
            for (int i = 0; i < 3; ++i) {
                const double expected = as * (1 - ab) * cs[i] + as * ab * (*b)[i] + (1 - as) * ab * cb[i];
                ASSERT_NEAR(out[i], expected, 1e-5) << mode.name() << " channel " << i;
            }
            ASSERT_NEAR(out[3], as + ab * (1 - as), 1e-6);
            ++compared;
        }
    }
    EXPECT_GT(compared, 15 * 3000);
}

TEST(BlendColors, SoftLightUsesTheSquareRootForDarkBasesToo) {
    // b = 0.1, s = 1: √0.1 = 0.316228, where the W3C polynomial would give 0.296.
    EXPECT_FLOAT_EQ(blend_colors(BlendMode::SoftLight, {0.1f, 0.1f, 0.1f}, {1, 1, 1})[0], std::sqrt(0.1f));
    EXPECT_FLOAT_EQ(blend_colors(BlendMode::SoftLight, {0.64f, 0.64f, 0.64f}, {1, 1, 1})[0], 0.8f);
}

}  // namespace
}  // namespace raster_core::blend
