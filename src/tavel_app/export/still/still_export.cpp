/*
 * Turns one drawn frame into a PNG, as bytes or as a file. export_still_frame finds the active
 * sequence, checks the target, calls the drawer and passes its frame to drawn_png, which reorders
 * the channels, shrinks if asked and encodes with write_png. The file is opened for writing after
 * encoding has succeeded, so a failure in any earlier step never reaches the target. Errors of
 * each layer are flattened to display text on the way out.
 */
#include "tavel_app/export/still/still_export.h"

#include <algorithm>

#include "platform/files/write_file_atomically.h"
#include "tavel_app/export/settings/settings.h"
#include "tavel_app/export/still/png_writer.h"
#include "common/media_error/media_error.h"
#include "tavel_app/media/picture/picture.h"

namespace tavel_app::export_::still {

using common::media_error::MediaError;

std::expected<std::vector<uint8_t>, std::string> drawn_png(DrawnFrame drawn, uint32_t largest_width) {
    // Also where a frame whose bytes are fewer than its size needs is refused, before the loops
    // below index into it.
    auto picture = media::picture::Picture::from_bgra8(drawn.width, drawn.height, std::move(drawn.bgra));
    if (picture)
        picture = media::picture::nv12_to_bgra(*picture, media::picture::kDefaultColour);
    if (!picture)
        return std::unexpected(to_string(picture.error()));
    // Shrunk by a whole factor, each pixel the mean of its square; PNG wants red first and alpha
    // stays as drawn.
    const uint32_t factor =
        largest_width > 0 && picture->width > largest_width ? (picture->width + largest_width - 1) / largest_width : 1;
    // The factor is rounded up so that the result cannot be too wide: 4000 pixels with a limit of
    // 1500 give (4000 + 1499) / 1500 = 3 and a width of 1333. The one column left over is dropped.
    const uint32_t width = std::max<uint32_t>(picture->width / factor, 1);
    const uint32_t height = std::max<uint32_t>(picture->height / factor, 1);
    const auto& plane = picture->planes.front();
    std::vector<uint8_t> rgba(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = rgba.data() + size_t{y} * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (uint32_t dy = 0; dy < factor; ++dy) {
                // Rows are found by the plane's own stride, which need not equal width x 4; the
                // output is packed without gaps.
                const uint8_t* row = plane.data->data() + size_t{y * factor + dy} * plane.stride + size_t{x} * factor * 4;
                for (uint32_t dx = 0; dx < factor * 4; dx += 4)
                    for (uint32_t c = 0; c < 4; ++c) sum[c] += row[dx + c];
            }
            // Adding n / 2 rounds the mean to nearest: with factor 2, a sum of 10 gives (10 + 2) /
            // 4 = 3. With factor 1, n / 2 is 0 and every byte passes through unchanged.
            const uint32_t n = factor * factor;
            out[x * 4] = static_cast<uint8_t>((sum[2] + n / 2) / n);
            out[x * 4 + 1] = static_cast<uint8_t>((sum[1] + n / 2) / n);
            out[x * 4 + 2] = static_cast<uint8_t>((sum[0] + n / 2) / n);
            out[x * 4 + 3] = static_cast<uint8_t>((sum[3] + n / 2) / n);
        }
    }
    // The 1 marks the alpha channel as present, and 8-bit samples keep write_png at 8 bits.
    StillPixels pixels{media::still::SampleBuffer::u8(std::move(rgba)), width, height, 1,
                       media::still::StillColor::Rgb};
    auto png = write_png(pixels);
    if (!png)
        return std::unexpected(to_string(MediaError::image(media::still::to_string(png.error()))));
    return std::move(*png);
}

std::expected<void, std::string> export_still_frame(const document::Document& document, int64_t numerator,
                                                    int64_t denominator, const std::filesystem::path& target,
                                                    const StillFrameDrawer& draw) {
    // Points into the document's own list, so it stays valid while the caller's document does.
    const document::Sequence* sequence = nullptr;
    for (const auto& s : *document.timeline.sequences) {
        if (s->id == document.active)
            sequence = &s.get();
    }
    if (!sequence)
        return std::unexpected(std::string("no sequence"));
    if (auto checked = settings::check_export_target(document, target); !checked)
        return std::unexpected(to_string(checked.error()));
    // Starts as a failure with an empty text, so a missing drawer and a drawer that gives no
    // reason end in the same message below.
    std::expected<DrawnFrame, std::string> drawn = std::unexpected(std::string());
    if (draw)
        drawn = draw(document, *sequence, document::time::Rational::make(numerator, denominator));
    if (!drawn)
        return std::unexpected(drawn.error().empty() ? std::string("the frame could not be drawn") : drawn.error());

    auto png = drawn_png(std::move(*drawn));
    if (!png)
        return std::unexpected(png.error());
    auto written = platform::files::write_file_atomically(target, [&](platform::files::OutputFile& file) {
        return file.write_all(*png);
    });
    if (!written)
        return std::unexpected(to_string(MediaError::io(written.error())));
    return {};
}

}  // namespace tavel_app::export_::still
