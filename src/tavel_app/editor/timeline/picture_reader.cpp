/*
 * Implements the picture job's reader over the video decoder. A request for a time fetches the
 * frame, reads it back as NV12, converts it to BGRA fitted into the picture box and copies the
 * rows into a tightly packed picture. A failure at any of these steps comes back as text, while a
 * time without a frame is an empty success.
 */
#include "tavel_app/editor/timeline/picture_reader.h"

#include <cstring>

#include "tavel_app/media/video/video_decoder.h"

namespace tavel_app::editor::timeline {

namespace {

namespace video = media::video;
using common::media_error::to_string;

class SystemPictureReader final : public PictureReader {
  public:
    explicit SystemPictureReader(video::VideoReader reader) : reader_(std::move(reader)) {}

    double duration() const override { return reader_.decoder().info().duration.to_seconds(); }

    std::expected<std::optional<Picture>, std::string> picture_at(double seconds) override {
        auto frame = reader_.frame_at(document::time::Rational::from_seconds(seconds, 1'000'000));
        if (!frame)
            return std::unexpected(to_string(frame.error()));
        // Kept apart from an error: the job fills such a gap with the previous picture, but an
        // error ends its request.
        if (!*frame)
            return std::optional<Picture>{};
        auto read = video::read_back_nv12(**frame);
        if (!read)
            return std::unexpected(to_string(read.error()));
        auto fitted = media::picture::nv12_to_bgra_fitted(*read, kPictureBoxWidth, kPictureBoxHeight, (*frame)->colour);
        if (!fitted)
            return std::unexpected(to_string(fitted.error()));
        const media::picture::Picture& p = *fitted;
        // Checked before the data pointer is followed below.
        if (p.planes.empty() || !p.planes[0].data)
            return std::unexpected(std::string("the picture has no data"));
        Picture out{static_cast<int>(p.width), static_cast<int>(p.height), {}, true};
        // BGRA takes 4 bytes a pixel; the source stride may be larger because of padding.
        const size_t row = static_cast<size_t>(p.width) * 4;
        const std::vector<uint8_t>& bytes = *p.planes[0].data;
        // The last row needs no padding after it: with a row of 40, a stride of 64 and 3 rows, 64
        // * 2 + 40 = 168 bytes are enough.
        if (p.planes[0].stride < row || bytes.size() < p.planes[0].stride * (p.height - 1) + row)
            return std::unexpected(std::string("the picture data is shorter than its size"));
        out.bgra.resize(row * p.height);
        // Copied row by row to leave the padding out, so the buffer's size, which the job passes
        // as cache cost, counts pixels alone.
        for (uint32_t y = 0; y < p.height; ++y)
            std::memcpy(out.bgra.data() + row * y, bytes.data() + p.planes[0].stride * y, row);
        return std::optional<Picture>{std::move(out)};
    }

  private:
    video::VideoReader reader_;
};

}  // namespace

// Each call of the returned function opens its own decoder, which the reader then owns until the
// job drops it.
OpenPictureReader system_picture_reader() {
    return [](const std::filesystem::path& path) -> std::expected<std::unique_ptr<PictureReader>, std::string> {
        // NV12 frames: only the pictures taken are converted, not every frame decoded on the way.
        auto reader = video::open_video_decoder(path, {std::nullopt, video::VideoOutput::Nv12},
                                                common::media_error::MediaLimits{});
        if (!reader)
            return std::unexpected(to_string(reader.error()));
        return std::make_unique<SystemPictureReader>(std::move(*reader));
    };
}

}  // namespace tavel_app::editor::timeline
