/*
 * Checks the logo from SVG drawing, filtering and resampling weights up to cached pictures and the
 * widget. The cache tests feed small in-memory documents to their own LogoCache and read its
 * counters to see which path ran. The failure test swaps the log sink for a capturing one and puts
 * the old one back before it checks the lines. The last test changes the application-wide logo
 * source and leaves it changed.
 */
#include "ui/logo/logo.h"

#include "logging/log.h"

#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <mutex>

using namespace ui::logo;

namespace {

QByteArray svg(int w, int h, const char* body) {
    return QByteArray(fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">{2}</svg>)",
                                  w, h, body)
                          .c_str());
}

// A disc 80 units wide on a canvas of 100: its box in the master is about 819 px, under the 922 a
// tile needs, so it is scaled as a whole canvas and keeps its transparent corners.
const QByteArray kDisc = svg(100, 100, R"(<circle cx="50" cy="50" r="40" fill="#ff0000"/>)");

struct Captured : logging::RecordSink {
    std::vector<std::string> lines;
    void write(logging::Level, std::string_view, std::string_view line) override { lines.emplace_back(line); }
};

}  // namespace

TEST(Raster, ZeroAndOversizeFailAndOneGivesOnePixel) {
    QSvgRenderer r(kDisc);
    // These are refused before the pixel buffer is allocated, so even the largest costs no memory.
    for (std::uint32_t bad : {0u, kMaxRasterSize + 1, 536870911u}) {
        auto out = render_svg_square(r, bad);
        ASSERT_FALSE(out) << bad;
        EXPECT_EQ(out.error(), "icon size must not be zero");
    }
    auto one = render_svg_square(r, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size, 1u);
    EXPECT_EQ(one->pixels.size(), 4u);
}

TEST(Raster, WideDocumentIsCentredWithTransparentBands) {
    QSvgRenderer r(svg(2000, 1000, R"(<rect width="2000" height="1000" fill="#00ff00"/>)"));
    auto out = render_svg_square(r, 1024);
    ASSERT_TRUE(out);
    // The scale is 1024 / 2000 = 0.512, so the green area is 1024 x 512 with bands of 256 rows
    // above and below: it covers rows 256 to 767.
    auto alpha = [&](int row, int col) { return out->pixels[(std::size_t(row) * 1024 + col) * 4 + 3]; };
    EXPECT_EQ(alpha(255, 512), 0);
    EXPECT_EQ(alpha(256, 512), 255);
    EXPECT_EQ(alpha(767, 512), 255);
    EXPECT_EQ(alpha(768, 512), 0);
    EXPECT_EQ(alpha(0, 0), 0);
}

TEST(Filter, IdentityCopiesAndEdgesRepeat) {
    const std::uint32_t n = 3;
    std::vector<float> img(n * n * 4);
    for (std::size_t i = 0; i < img.size(); ++i)
        img[i] = float(i);
    EXPECT_EQ(filter_three_tap(img, n, {0, 1, 0}, 1, 0), img);
    // Taking only the previous sample along x: column 0 repeats itself, column 1 takes column 0.
    const auto shifted = filter_three_tap(img, n, {1, 0, 0}, 1, 0);
    EXPECT_EQ(shifted[0], img[0]);
    // Four floats make a pixel, so index 4 is the first channel of column 1.
    EXPECT_EQ(shifted[4], img[0]);
    // The next sample along y: the last row repeats.
    const auto down = filter_three_tap(img, n, {0, 0, 1}, 0, 1);
    // The last row has no row below it and keeps its own value; row 0 takes row 1.
    EXPECT_EQ(down[(2 * n + 1) * 4], img[(2 * n + 1) * 4]);
    EXPECT_EQ(down[(0 * n + 1) * 4], img[(1 * n + 1) * 4]);
}

TEST(Weights, SumToOneWithWiderSupportWhenShrinking) {
    struct Case {
        std::uint32_t count;
        double scale;
        double offset;
        std::size_t max_taps;
    };
    // The tap limits follow from the support radius. Shrinking 1024 to 32 widens it to 3 x 32, a
    // span of 6 x 32 samples plus 2 for rounding outwards; at scale 1 and above it stays 3, which
    // gives 6 + 2 = 8. With offset -3 the first centre is 3.5 / 2 = 1.75, so its taps reach past
    // the left edge and must fold.
    for (const Case c : {Case{32, 32.0 / 1024, 0, 6 * 32 + 2}, Case{1024, 1.0, 0, 8}, Case{10, 2.0, -3, 8}}) {
        const auto table = resample_weights(c.count, c.scale, c.offset, 1024);
        ASSERT_EQ(table.size(), c.count);
        for (const auto& taps : table) {
            float sum = 0;
            for (const auto& t : taps) {
                sum += t.weight;
                EXPECT_LT(t.index, 1024u);
            }
            EXPECT_NEAR(sum, 1.0f, 1e-4);
            EXPECT_LE(taps.size(), c.max_taps);
        }
    }
    // At scale 1 each output sample lands on its source sample.
    const auto same = resample_weights(4, 1.0, 0, 4);
    // The kernel is zero at whole distances only up to rounding, hence the tolerance.
    for (std::uint32_t i = 0; i < 4; ++i)
        for (const auto& t : same[i])
            EXPECT_NEAR(t.weight, t.index == i ? 1.0f : 0.0f, 1e-5);
}

TEST(Logo, SmallSizesAreSharpenedUpTo32) {
    QSvgRenderer r(kDisc);
    const auto master = make_master(r);
    ASSERT_TRUE(master);
    for (const auto& [d, sharpened] : {std::pair{16u, true}, {32u, true}, {33u, false}}) {
        LogoCache cache(kDisc);
        const auto shown = cache.picture(d);
        ASSERT_TRUE(shown);
        // Repeats the unsharpened path by hand, with the rounding and the cap of colour at alpha
        // that to_bytes applies, so the images are equal only if the cache left out sharpening.
        auto plain = resample_master(*master, d);
        RgbaSquare bytes{d, {}};
        for (float v : plain)
            bytes.pixels.push_back(std::uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)));
        for (std::size_t p = 0; p < bytes.pixels.size(); p += 4)
            for (int k = 0; k < 3; ++k)
                bytes.pixels[p + k] = std::min(bytes.pixels[p + k], bytes.pixels[p + 3]);
        EXPECT_EQ(*shown == to_straight_image(bytes), !sharpened) << d;
    }
}

TEST(Logo, MasterUpTo1024DirectAboveCappedAndEachSizeOnce) {
    LogoCache cache(kDisc);
    // The second 24 comes from the cache, so four calls derive three pictures.
    for (std::uint32_t d : {1u, 24u, 1024u, 24u})
        ASSERT_TRUE(cache.picture(d));
    EXPECT_EQ(cache.masters_made(), 1);
    EXPECT_EQ(cache.derived(), 3);
    EXPECT_EQ(cache.direct_rasters(), 0);
    const auto big = cache.picture(1025);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 1025);
    EXPECT_EQ(cache.direct_rasters(), 1);
    // Clamped to 4096 and drawn directly, still from the document parsed for the first size.
    const auto huge = cache.picture(10000);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width(), int(kMaxRasterSize));
    EXPECT_EQ(cache.parses(), 1);
    EXPECT_EQ(device_size(0, 1), 1u);
    EXPECT_EQ(device_size(20, 1.5), 30u);
    EXPECT_EQ(device_size(1e30f, 2), 0xFFFFFFFFu);
}

TEST(Logo, StraightAlphaAndDiscStaysCentred) {
    LogoCache cache(kDisc);
    const auto img = cache.picture(64);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(img->pixel(0, 0)), 0);
    const QRgb centre = img->pixel(32, 32);
    EXPECT_EQ(qAlpha(centre), 255);
    EXPECT_EQ(qRed(centre), 255);
    EXPECT_EQ(qGreen(centre), 0);
}

TEST(Logo, FailuresAreLoggedAndRecordedOnce) {
    auto sink = std::make_shared<Captured>();
    auto old = logging::set_record_sink(sink);
    // An opacity of 0.2 gives an alpha near 51, below the 128 that counts towards the box, so this
    // logo is empty although it draws something.
    LogoCache empty(svg(10, 10, R"(<rect width="10" height="10" fill="#000000" fill-opacity="0.2"/>)"));
    EXPECT_FALSE(empty.picture(16));
    EXPECT_FALSE(empty.picture(16));
    EXPECT_FALSE(empty.picture(17));
    // Sizes 16 and 17 each fail, but the second meets the stored error and makes no new master.
    EXPECT_EQ(empty.masters_made(), 1);
    LogoCache broken(QByteArray("<not svg"));
    EXPECT_FALSE(broken.picture(16));
    EXPECT_FALSE(broken.picture(20));
    // A failed parse is not kept, so each new size parses again.
    EXPECT_EQ(broken.parses(), 2);
    LogoCache sizeless(svg(0, 0, ""));
    EXPECT_FALSE(sizeless.picture(16));
    logging::set_record_sink(old);
    // Two lines come from the empty logo, since the repeated 16 logs nothing, two from the broken
    // document and one from the sizeless one.
    ASSERT_GE(sink->lines.size(), 5u);
    EXPECT_NE(sink->lines[0].find("brand logo at 16 px: the logo is empty"), std::string::npos);
    EXPECT_NE(sink->lines[1].find("brand logo at 17 px: the logo is empty"), std::string::npos);
    EXPECT_NE(sink->lines[2].find("brand logo: logo.svg:"), std::string::npos);
    EXPECT_NE(sink->lines.back().find("logo.svg has no size"), std::string::npos);
}

TEST(Logo, BuiltinPlaceholderDrawsAndTheShellSourceReplacesIt) {
    EXPECT_TRUE(logo_cache().picture(40));
    // Size 40 was cached just before, so a new picture here shows that the cache was dropped.
    set_logo_source(kDisc);
    const auto disc = logo_cache().picture(40);
    ASSERT_TRUE(disc);
    EXPECT_EQ(qAlpha(disc->pixel(0, 0)), 0);
    BrandLogo logo(20);
    EXPECT_EQ(logo.size(), QSize(20, 20));
    EXPECT_FALSE(logo.grab().isNull());
}
