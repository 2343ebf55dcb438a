#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "common/media_error/media_error.h"
#include "tavel_app/media/info/movie_info.h"
#include "tavel_app/media/picture/media_picture.h"

namespace tavel_app::media::picture {

using common::media_error::MediaError;

enum class PixelFormat : uint8_t {
    // One plane, 4 bytes a pixel: blue, green, red, alpha (straight).
    Bgra8 = 0,
    // Plane 0 luma, one byte a pixel; plane 1 ⌈height/2⌉ rows of ⌈width/2⌉ Cb, Cr pairs, each pair
    // serving a 2 × 2 block of pixels.
    Nv12 = 1,
};

struct PicturePlane {
    std::shared_ptr<const std::vector<uint8_t>> data;
    // Bytes from the start of one row to the next; at least the bytes a row needs.
    size_t stride = 0;
};

// A decoded 8-bit picture. Copies share the plane bytes, which never change once made.
struct Picture {
    std::vector<PicturePlane> planes;
    uint32_t width = 0;
    uint32_t height = 0;
    PixelFormat format = PixelFormat::Bgra8;

    // One plane holding all of the data (longer data is kept whole), stride width × 4.
    // Invalid "the picture data is shorter than its size" when it holds fewer than width × height × 4 bytes.
    static std::expected<Picture, MediaError> from_bgra8(uint32_t width, uint32_t height,
                                                         std::vector<uint8_t> data);
    // As from_bgra8, with the data handed to give_back once the last copy of the picture is gone,
    // so that its storage serves a later picture.
    static std::expected<Picture, MediaError> from_bgra8(uint32_t width, uint32_t height, std::vector<uint8_t> data,
                                                         std::function<void(std::vector<uint8_t>)> give_back);
};

// A plane whose storage is offered to the kept storage once its last holder lets go, for a
// later picture's planes (see raster_core::convert::bytes_to_overwrite).
std::shared_ptr<const std::vector<uint8_t>> share_recycled_plane(std::vector<uint8_t> bytes);

// The colour used where no stream description exists: limited range, BT.709.
inline constexpr info::ColourInfo kDefaultColour{
    false, info::ColourMatrix::Bt709, info::ColourPrimaries::Unspecified, info::TransferCurve::Unspecified};

// An Nv12 picture as Bgra8 through 16.16 fixed point with the matrix (BT.601, BT.2020, else BT.709)
// and range of `colour`; a Bgra8 picture comes back as it is.
std::expected<Picture, MediaError> nv12_to_bgra(const Picture& picture, const info::ColourInfo& colour);

// The planes of an 8-bit 4:2:0 picture as a decoder made them: Cb and Cr each in a plane of its own
// (`chroma_step` 1) or interleaved as in NV12 (`chroma_step` 2, Cr one byte after Cb). Chroma rows
// are ⌈height/2⌉ of ⌈width/2⌉ samples. The caller keeps the bytes alive during the call.
struct Yuv420View {
    uint32_t width = 0;
    uint32_t height = 0;
    std::span<const uint8_t> luma;
    size_t luma_stride = 0;
    std::span<const uint8_t> cb;
    std::span<const uint8_t> cr;
    size_t chroma_stride = 0;
    size_t chroma_step = 1;
};

// The picture as Bgra8 with the same arithmetic as nv12_to_bgra, rows in parallel. Invalid when
// a plane is shorter than the picture or the chroma step is neither 1 nor 2.
std::expected<Picture, MediaError> yuv420_to_bgra(const Yuv420View& view, const info::ColourInfo& colour);

// Where NV12 shrunk by a power of two exactly on both sides is averaged: on its planes before
// the conversion (one conversion an output pixel, as a scaler working on the planes does: the
// same but for rounding and clipping), or on the converted pixels, as any other shrink is.
enum class Nv12Averaging : uint8_t { Planes, Converted };

// nv12_to_bgra, then shrunk by box averages to fit max_width × max_height; never enlarged, never
// a side of 0. NV12 is converted a row at a time as the averages need it, so the whole converted
// picture is never made, but for the power-of-two shrinks that `averaging` puts on the planes.
std::expected<Picture, MediaError> nv12_to_bgra_fitted(const Picture& picture, uint32_t max_width,
                                                       uint32_t max_height, const info::ColourInfo& colour,
                                                       Nv12Averaging averaging = Nv12Averaging::Planes);

// A picture no wider than `limit` (at least 1), shrunk by whole b × b blocks; the picture itself
// when it already fits or the smaller one cannot be hashed.
MediaPicture downscale_picture(MediaPicture picture, uint32_t limit);

// A linear, premultiplied frame as straight sRGB bytes, blue, green, red, alpha; rows are
// converted in parallel.
std::vector<uint8_t> picture_to_bgra8(const raster_core::frame::LinearFrame& frame);

}  // namespace tavel_app::media::picture
