// oneTBB first: Qt's "emit" keyword would otherwise rewrite its headers.
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "ui/logo/logo.h"

#include "logging/log.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::logo {

namespace {
constexpr std::string_view kTarget = "ui::logo";

// Reads the master's alpha at a point, truncated to a pixel and clamped to the canvas, so a point
// on or past the far edge still reads row or column 1023. The threshold is 252.45: an alpha of 253
// passes, 252 does not.
bool opaque(const MasterRaster& m, float x, float y) {
    const auto col = std::clamp<int>(int(x), 0, int(MasterRaster::kSize) - 1);
    const auto row = std::clamp<int>(int(y), 0, int(MasterRaster::kSize) - 1);
    return m.pixels[(std::size_t(row) * MasterRaster::kSize + col) * 4 + 3] > 0.99f * 255;
}

// Resamples in two separable passes: the first narrows each source row to d columns, the second
// mixes those rows into d output rows. The cost per pixel then grows with the sum of the tap
// counts, not their product. The pixels must be premultiplied, or the colour of transparent pixels
// would bleed into the edges.
std::vector<float> resample(const std::vector<float>& src, std::uint32_t src_size, std::uint32_t d,
                            double scale_x, double off_x, double scale_y, double off_y) {
    const auto wx = resample_weights(d, scale_x, off_x, src_size);
    const auto wy = resample_weights(d, scale_y, off_y, src_size);
    // Each output row reads its own rows only: both passes run row-parallel.
    std::vector<float> rows(std::size_t(src_size) * d * 4, 0.0f);
    tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, src_size), [&](const tbb::blocked_range<std::uint32_t>& range) {
        for (std::uint32_t r = range.begin(); r < range.end(); ++r) {
            const float* in = &src[std::size_t(r) * src_size * 4];
            float* out = &rows[std::size_t(r) * d * 4];
            for (std::uint32_t i = 0; i < d; ++i) {
                float acc[4] = {0, 0, 0, 0};
                for (const Tap& t : wx[i])
                    for (int k = 0; k < 4; ++k)
                        acc[k] += t.weight * in[std::size_t(t.index) * 4 + k];
                for (int k = 0; k < 4; ++k)
                    out[i * 4 + k] = acc[k];
            }
        }
    });
    std::vector<float> out(std::size_t(d) * d * 4, 0.0f);
    tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, d), [&](const tbb::blocked_range<std::uint32_t>& range) {
        for (std::uint32_t i = range.begin(); i < range.end(); ++i) {
            float* o = &out[std::size_t(i) * d * 4];
            for (const Tap& t : wy[i]) {
                const float* in = &rows[std::size_t(t.index) * d * 4];
                for (std::size_t k = 0; k < std::size_t(d) * 4; ++k)
                    o[k] += t.weight * in[k];
            }
        }
    });
    return out;
}

// Lanczos weights can be negative and sharpening overshoots, so a value may leave 0..255 and a
// colour may exceed its alpha. Alpha is settled first and then caps the colours: red 130.4 with
// alpha 127.6 becomes 128 and 128, which is still valid premultiplied data.
RgbaSquare to_bytes(const std::vector<float>& pixels, std::uint32_t d) {
    RgbaSquare out{d, std::vector<std::uint8_t>(pixels.size())};
    for (std::size_t p = 0; p < pixels.size(); p += 4) {
        const float a = std::clamp(std::round(pixels[p + 3]), 0.0f, 255.0f);
        out.pixels[p + 3] = std::uint8_t(a);
        for (int k = 0; k < 3; ++k)
            out.pixels[p + k] = std::uint8_t(std::min(std::clamp(std::round(pixels[p + k]), 0.0f, 255.0f), a));
    }
    return out;
}

}  // namespace

std::expected<MasterRaster, std::string> make_master(QSvgRenderer& svg) {
    auto square = render_svg_square(svg, MasterRaster::kSize);
    if (!square)
        return std::unexpected(square.error());
    MasterRaster m;
    m.pixels.assign(square->pixels.begin(), square->pixels.end());
    // Starts as an inverted box, so the first pixel that qualifies sets all four edges, and an x1
    // still at -1 means that none did.
    int x0 = int(MasterRaster::kSize), y0 = x0, x1 = -1, y1 = -1;
    for (std::uint32_t r = 0; r < MasterRaster::kSize; ++r)
        for (std::uint32_t c = 0; c < MasterRaster::kSize; ++c)
            if (square->pixels[(std::size_t(r) * MasterRaster::kSize + c) * 4 + 3] >= 128) {
                x0 = std::min(x0, int(c)), x1 = std::max(x1, int(c));
                y0 = std::min(y0, int(r)), y1 = std::max(y1, int(r));
            }
    if (x1 < 0)
        return std::unexpected(std::string("the logo is empty"));
    // Both edges are inclusive, hence the + 1: columns 40 to 983 make a width of 944.
    m.x0 = float(x0), m.y0 = float(y0), m.width = float(x1 - x0 + 1), m.height = float(y1 - y0 + 1);
    return m;
}

std::vector<float> resample_master(const MasterRaster& m, std::uint32_t d) {
    constexpr float kFull = 0.9f * MasterRaster::kSize;
    const float cx = m.x0 + m.width / 2, cy = m.y0 + m.height / 2;
    // A tile has a box of at least 922 px each way (0.9 x 1024 = 921.6) and is opaque at its
    // centre and at four points 3% in from the middle of each side. The corners are not tested, so
    // a rounded square still counts.
    const bool tile = m.width >= kFull && m.height >= kFull && opaque(m, cx, cy) &&
                      opaque(m, m.x0 + 0.03f * m.width, cy) && opaque(m, m.x0 + 0.97f * m.width, cy) &&
                      opaque(m, cx, m.y0 + 0.03f * m.height) && opaque(m, cx, m.y0 + 0.97f * m.height);
    if (tile) {
        // Maps the box edges onto the square's edges, each axis by its own scale. A box from 40
        // with width 944 at d = 32 has a scale of about 0.0339 and an offset of about -1.36, so
        // source 40 lands on 0 and source 984 on 32.
        const double sx = double(d) / m.width, sy = double(d) / m.height;
        return resample(m.pixels, MasterRaster::kSize, d, sx, -m.x0 * sx, sy, -m.y0 * sy);
    }
    const double s = double(d) / MasterRaster::kSize;
    return resample(m.pixels, MasterRaster::kSize, d, s, 0, s, 0);
}

// Unsharp mask: blurs a copy along x and then y, and adds back a share of what the blur removed. A
// value of 100 whose blurred value is 80 becomes 112 below 21 px and 108 from there up. Alpha is
// sharpened too, and results can leave 0..255, so to_bytes has to follow.
void sharpen(std::vector<float>& pixels, std::uint32_t d) {
    const float amount = d < 21 ? 0.6f : 0.4f;
    const auto blurred = filter_three_tap(filter_three_tap(pixels, d, {0.25f, 0.5f, 0.25f}, 1, 0), d,
                                          {0.25f, 0.5f, 0.25f}, 0, 1);
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] += (pixels[k] - blurred[k]) * amount;
}

QImage to_straight_image(const RgbaSquare& square) {
    const int d = int(square.size);
    QImage image(d, d, QImage::Format_ARGB32);
    for (int r = 0; r < d; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < d; ++c) {
            const std::uint8_t* p = &square.pixels[(std::size_t(r) * d + c) * 4];
            // Undoes the premultiplication: a colour of 64 at alpha 100 becomes 64 x 2.55 = 163.
            // Alpha 0 would divide by zero and is written as transparent black; alpha 255 needs no
            // change.
            const int a = p[3];
            int rgb[3] = {p[0], p[1], p[2]};
            if (a == 0)
                rgb[0] = rgb[1] = rgb[2] = 0;
            else if (a < 255)
                for (int& v : rgb)
                    v = std::clamp(int(v / (a / 255.0) + 0.5), 0, 255);
            line[c] = qRgba(rgb[0], rgb[1], rgb[2], a);
        }
    }
    return image;
}

LogoCache::LogoCache(QByteArray svg_source) : source_(std::move(svg_source)) {}

std::shared_ptr<const QImage> LogoCache::picture(std::uint32_t d) {
    // Clamping before the lookup lets all sizes past the cap share one entry: 5000 and 10000 both
    // become 4096.
    d = std::clamp<std::uint32_t>(d, 1, kMaxRasterSize);
    if (const auto it = sizes_.find(d); it != sizes_.end())
        return it->second;
    auto made = make(d);
    auto image = made ? std::make_shared<const QImage>(std::move(*made)) : nullptr;
    // A failure is stored as null, so the same size is neither tried nor logged again.
    sizes_.emplace(d, image);
    return image;
}

// Makes one size, parsing the document when first needed. The parsed document and the master serve
// all later sizes. A failed master is kept as its error, while a failed parse leaves svg_ null and
// is tried again for the next new size.
std::optional<QImage> LogoCache::make(std::uint32_t d) {
    if (!svg_) {
        ++parses_;
        std::string error;
        auto svg = std::make_unique<QSvgRenderer>();
        // A valid default size goes before the view box. The size tests are negated so that NaN
        // counts as no size too.
        if (!svg->load(source_))
            error = "logo.svg: the document does not read as SVG";
        else if (const QSizeF size = svg->defaultSize().isValid() ? QSizeF(svg->defaultSize()) : svg->viewBoxF().size();
                 !(size.width() > 0) || !(size.height() > 0))
            error = "logo.svg has no size";
        if (!error.empty()) {
            logging::log(logging::Level::Warn, kTarget, "brand logo: {}", error);
            return std::nullopt;
        }
        svg_ = std::move(svg);
    }
    auto fail = [d](const std::string& error) -> std::optional<QImage> {
        logging::log(logging::Level::Warn, kTarget, "brand logo at {} px: {}", d, error);
        return std::nullopt;
    };
    RgbaSquare square;
    // Past 1024 px the master would have to be enlarged and would blur, so the document is drawn
    // again at d itself.
    if (d > MasterRaster::kSize) {
        ++direct_rasters_;
        auto direct = render_svg_square(*svg_, d);
        if (!direct)
            return fail(direct.error());
        square = std::move(*direct);
    } else {
        if (!master_) {
            ++masters_made_;
            master_ = make_master(*svg_);
        }
        // One star opens the optional and gives the expected; the second, below, gives the raster.
        if (!*master_)
            return fail(master_->error());
        ++derived_;
        auto pixels = resample_master(**master_, d);
        if (d <= 32)
            sharpen(pixels, d);
        square = to_bytes(pixels, d);
    }
    if (square.pixels.size() != std::size_t(d) * d * 4)
        return fail("the picture has the wrong size");
    return to_straight_image(square);
}

const QByteArray& builtin_logo_svg() {
    // A rounded tile in the brand red with a white stroked mark.
    static const QByteArray svg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1040" height="1040" viewBox="0 0 1040 1040">
<rect x="40" y="40" width="960" height="960" rx="216" fill="#d70a0f"/>
<path d="M300 300 H740 L300 740 H740" fill="none" stroke="#ffffff" stroke-width="96" stroke-linecap="round" stroke-linejoin="round"/>
<circle cx="520" cy="520" r="40" fill="#ffffff"/>
</svg>)");
    return svg;
}

namespace {
// As a function-local static the slot is built on first call, so it is ready even when other
// globals use it during their own set-up.
std::unique_ptr<LogoCache>& cache_slot() {
    static std::unique_ptr<LogoCache> cache;
    return cache;
}
QByteArray& source_slot() {
    static QByteArray source = builtin_logo_svg();
    return source;
}
}  // namespace

void set_logo_source(QByteArray svg) {
    source_slot() = std::move(svg);
    // The next logo_cache() call builds a cache from the new source. References to the old cache
    // dangle from here on, while pictures already handed out live on through their shared
    // pointers.
    cache_slot().reset();
}

LogoCache& logo_cache() {
    auto& cache = cache_slot();
    if (!cache)
        cache = std::make_unique<LogoCache>(source_slot());
    return *cache;
}

std::uint32_t device_size(float size, double scale_factor) {
    const double d = std::round(double(size) * scale_factor);
    // The negated test sends NaN to 1 along with everything below 1. The upper limit has to be
    // tested before the cast, because converting a double that does not fit is undefined.
    if (!(d >= 1))
        return 1;
    if (d >= double(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(d);
}

BrandLogo::BrandLogo(float size, QWidget* parent) : QWidget(parent), size_(size) {
    // Rounds up so that a fractional logo fits its widget: 20.5 gives 21 px. A negative size gives
    // 0.
    const int px = int(std::ceil(std::max(size, 0.0f)));
    setFixedSize(px, px);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setObjectName("brand-logo");
}

void BrandLogo::paintEvent(QPaintEvent*) {
    // The picture is chosen in device pixels but drawn into a logical rectangle: at a ratio of 2,
    // a 20 px logo uses a 40 px picture without rescaling. If there is no picture, the widget
    // stays unpainted.
    const auto image = logo_cache().picture(device_size(size_, devicePixelRatioF()));
    if (!image)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size_, size_), *image);
}

}  // namespace ui::logo
