/*
 * Turns encoded pictures into small BGRA previews and pulls a thumbnail's bytes out of a project
 * package. decode_picture goes from cheap checks to costly work (input size, format, dimensions,
 * full decode) and answers null at the first step that fails. preview_size then picks the output
 * size, and one of two scalers fills it: integers for 8-bit samples, floats for the others.
 * read_project_thumbnail hands back bytes that are still encoded, in the form decode_picture
 * takes.
 */
#include "shell/home/picture.h"

#include <algorithm>
#include <cmath>

#include "tavel_app/media/still/decode/still_decoding.h"
#include "zip/reader.h"
#include "zip/source.h"

namespace shell::home {
namespace {

namespace still = tavel_app::media::still;

constexpr std::string_view kThumbnail = "thumbnail.png";

// Area-averaged scaling of straight BGRA: each output pixel the mean of the source pixels it covers.
std::vector<std::uint8_t> scale_bgra(const std::vector<float>& src, std::uint32_t sw, std::uint32_t sh,
                                     std::uint32_t dw, std::uint32_t dh) {
    std::vector<std::uint8_t> out(static_cast<size_t>(dw) * dh * 4);
    for (std::uint32_t y = 0; y < dh; ++y) {
        // The product is taken in 64 bits, so no pair of 32-bit sides can overflow it.
        const std::uint32_t y0 = static_cast<std::uint32_t>(std::uint64_t{y} * sh / dh);
        // The end of one row's range is the start of the next, so when shrinking no source row is
        // skipped or counted twice. From 1000 rows to 480, row 0 covers 0 and 1, and row 11 covers
        // 22 to 24. The max keeps the range from being empty, which would make n zero.
        const std::uint32_t y1 = std::max(y0 + 1, static_cast<std::uint32_t>(std::uint64_t{y + 1} * sh / dh));
        for (std::uint32_t x = 0; x < dw; ++x) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(std::uint64_t{x} * sw / dw);
            const std::uint32_t x1 = std::max(x0 + 1, static_cast<std::uint32_t>(std::uint64_t{x + 1} * sw / dw));
            float sum[4] = {0, 0, 0, 0};
            for (std::uint32_t yy = y0; yy < y1; ++yy)
                for (std::uint32_t xx = x0; xx < x1; ++xx)
                    for (int c = 0; c < 4; ++c) sum[c] += src[(static_cast<size_t>(yy) * sw + xx) * 4 + c];
            const float n = static_cast<float>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * dw + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(sum[c] / n * 255.0f), 0l, 255l));
        }
    }
    return out;
}

// The same scaling of 8-bit samples, read as the file holds them (gray or RGB, alpha or not) and
// summed as integers: no copy of the picture in floats, no conversion per sample.
std::vector<std::uint8_t> scale_bytes(std::span<const std::uint8_t> src, size_t channels, size_t colour, bool alpha,
                                      std::uint32_t sw, std::uint32_t sh, std::uint32_t dw, std::uint32_t dh) {
    std::vector<std::uint8_t> out(static_cast<size_t>(dw) * dh * 4);
    // Gray has one colour sample, so blue and green read the same sample as red and the output
    // comes out gray in all three.
    const size_t green = colour == 3 ? 1 : 0, blue = colour == 3 ? 2 : 0;
    for (std::uint32_t y = 0; y < dh; ++y) {
        const std::uint32_t y0 = static_cast<std::uint32_t>(std::uint64_t{y} * sh / dh);
        const std::uint32_t y1 = std::max(y0 + 1, static_cast<std::uint32_t>(std::uint64_t{y + 1} * sh / dh));
        for (std::uint32_t x = 0; x < dw; ++x) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(std::uint64_t{x} * sw / dw);
            const std::uint32_t x1 = std::max(x0 + 1, static_cast<std::uint32_t>(std::uint64_t{x + 1} * sw / dw));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t yy = y0; yy < y1; ++yy) {
                // The first covered sample of this source row; the inner loop then steps by whole
                // pixels.
                const std::uint8_t* s = src.data() + (static_cast<size_t>(yy) * sw + x0) * channels;
                for (std::uint32_t xx = x0; xx < x1; ++xx, s += channels) {
                    sum[0] += s[blue];
                    sum[1] += s[green];
                    sum[2] += s[0];
                    // Alpha lies right after the colour samples, at index 3 for RGB and 1 for
                    // gray. Without it the pixel counts as opaque.
                    sum[3] += alpha ? s[colour] : 255;
                }
            }
            // The mean rounded to the nearest byte.
            const std::uint64_t n = std::uint64_t{y1 - y0} * (x1 - x0);
            std::uint8_t* o = out.data() + (static_cast<size_t>(y) * dw + x) * 4;
            // Adding half the divisor before the division rounds in integers: a sum of 5 over 2
            // pixels gives (10 + 2) / 4 = 3.
            for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>((2 * sum[c] + n) / (2 * n));
        }
    }
    return out;
}

}  // namespace

PictureSize preview_size(std::uint32_t width, std::uint32_t height) {
    if (std::max(width, height) <= 480) return {width, height};
    // The smaller factor wins, so the longer side lands on 480: 1920 × 1080 gives 0.25 and 480 ×
    // 270. A very thin picture such as 8192 × 1 would round its short side to 0, hence the floor
    // of 1.
    const double factor = std::min(480.0 / width, 480.0 / height);
    auto side = [&](std::uint32_t s) {
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(s * factor)));
    };
    return {side(width), side(height)};
}

SharedPicture decode_picture(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kPictureInputCap) return nullptr;
    const auto format = still::decode::sniff_still_format(bytes);
    if (!format) return nullptr;
    still::StillLimits limits;
    limits.max_width = kPictureSideCap;
    limits.max_height = kPictureSideCap;
    limits.max_bytes = kPictureMemoryCap;
    limits.max_decoded_side = kPictureSideCap;
    // This comes to 33,554,432 pixels, so 8192 × 4096 just fits while 8192 × 8192 does not,
    // although both sides are within the side cap.
    limits.max_decoded_pixels = kPictureMemoryCap / 8;
    // Just the success of this step counts: a header that cannot be read within the limits ends
    // the work before the full decode.
    auto size = still::decode::read_still_size(bytes, *format, limits);
    if (!size) return nullptr;
    auto decoded = still::decode::decode_still(bytes, *format, limits);
    if (!decoded) return nullptr;
    const still::StillPixels& px = decoded->pixels;
    // The number of colour samples in a pixel, which is also the index of the alpha sample when
    // there is one.
    const size_t colour = px.channels() - px.alpha;
    // An empty side has to stop here: for 0 × 1000 preview_size would raise the width to 1, and
    // the scalers would read a sample that does not exist.
    if (px.width == 0 || px.height == 0) return nullptr;
    if (px.color != still::StillColor::Gray && px.color != still::StillColor::Rgb) return nullptr;
    const PictureSize out = preview_size(px.width, px.height);
    if (px.samples.kind() == still::SampleBuffer::Kind::U8) {
        // scale_bytes reads through a bare pointer without bounds checks, so the buffer must hold
        // the full picture first.
        if (px.samples.as_u8().size() < static_cast<size_t>(px.width) * px.height * px.channels()) return nullptr;
        auto picture = std::make_shared<Picture>();
        picture->width = out.width;
        picture->height = out.height;
        picture->bgra = scale_bytes(px.samples.as_u8(), px.channels(), colour, px.alpha != 0, px.width, px.height,
                                    out.width, out.height);
        return picture;
    }
    // Straight BGRA in 0..1, one pixel at a time through the buffer's own conversion.
    std::vector<float> bgra(static_cast<size_t>(px.width) * px.height * 4);
    // Room for one pixel's samples, reused through the loop. The float copy above takes 16 bytes a
    // pixel, 256 MiB for 4096 × 4096.
    std::vector<float> one(px.channels());
    for (size_t i = 0; i < static_cast<size_t>(px.width) * px.height; ++i) {
        // The offset counts samples, not pixels: pixel 10 of an RGBA picture starts at sample 40.
        px.samples.read_floats(i * px.channels(), one, px.channels());
        const float r = one[0], g = colour == 3 ? one[1] : one[0], b = colour == 3 ? one[2] : one[0];
        const float a = px.alpha ? one[colour] : 1.0f;
        bgra[i * 4 + 0] = b;
        bgra[i * 4 + 1] = g;
        bgra[i * 4 + 2] = r;
        bgra[i * 4 + 3] = a;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = out.width;
    picture->height = out.height;
    picture->bgra = scale_bgra(bgra, px.width, px.height, out.width, out.height);
    return picture;
}

std::optional<std::vector<std::uint8_t>> read_project_thumbnail(const std::string& path) {
    auto source = zip::FileSource::open(path);
    if (!source) return std::nullopt;
    auto reader = zip::Reader::open(*source);
    if (!reader) return std::nullopt;
    const auto index = reader->find(kThumbnail);
    if (!index) return std::nullopt;
    auto entry = reader->open_entry(*index);
    if (!entry) return std::nullopt;
    // The same cap as in decode_picture, so a thumbnail that is read here is not refused there for
    // its size.
    auto bytes = reader->read(*entry, kPictureInputCap);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace shell::home
