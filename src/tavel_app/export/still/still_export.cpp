#include "tavel_app/export/still/still_export.h"

#include "platform/files/write_file_atomically.h"
#include "tavel_app/export/settings/settings.h"
#include "tavel_app/export/still/png_writer.h"
#include "common/media_error/media_error.h"
#include "tavel_app/media/picture/picture.h"

namespace tavel_app::export_::still {

using common::media_error::MediaError;

std::expected<void, std::string> export_still_frame(const document::Document& document, int64_t numerator,
                                                    int64_t denominator, const std::filesystem::path& target,
                                                    const StillFrameDrawer& draw) {
    const document::Sequence* sequence = nullptr;
    for (const auto& s : *document.timeline.sequences) {
        if (s->id == document.active)
            sequence = &s.get();
    }
    if (!sequence)
        return std::unexpected(std::string("no sequence"));
    if (auto checked = settings::check_export_target(document, target); !checked)
        return std::unexpected(to_string(checked.error()));
    std::expected<DrawnFrame, std::string> drawn = std::unexpected(std::string());
    if (draw)
        drawn = draw(document, *sequence, document::time::Rational::make(numerator, denominator));
    if (!drawn)
        return std::unexpected(drawn.error().empty() ? std::string("the frame could not be drawn") : drawn.error());

    auto picture = media::picture::Picture::from_bgra8(drawn->width, drawn->height, std::move(drawn->bgra));
    if (picture)
        picture = media::picture::nv12_to_bgra(*picture, media::picture::kDefaultColour);
    if (!picture)
        return std::unexpected(to_string(picture.error()));

    // PNG wants red first; alpha stays as drawn.
    const auto& plane = picture->planes.front();
    std::vector<uint8_t> rgba(size_t{picture->width} * picture->height * 4);
    for (uint32_t y = 0; y < picture->height; ++y) {
        const uint8_t* row = plane.data->data() + y * plane.stride;
        uint8_t* out = rgba.data() + size_t{y} * picture->width * 4;
        for (uint32_t x = 0; x < picture->width * 4; x += 4) {
            out[x] = row[x + 2];
            out[x + 1] = row[x + 1];
            out[x + 2] = row[x];
            out[x + 3] = row[x + 3];
        }
    }
    StillPixels pixels{media::still::SampleBuffer::u8(std::move(rgba)), picture->width, picture->height, 1,
                       media::still::StillColor::Rgb};
    auto png = write_png(pixels);
    if (!png)
        return std::unexpected(to_string(MediaError::image(media::still::to_string(png.error()))));

    auto written = platform::files::write_file_atomically(target, [&](platform::files::OutputFile& file) {
        return file.write_all(*png);
    });
    if (!written)
        return std::unexpected(to_string(MediaError::io(written.error())));
    return {};
}

}  // namespace tavel_app::export_::still
