#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::still::decode {

// The kind of a still file by its first bytes, or nothing.
std::optional<StillFormat> sniff_still_format(std::span<const uint8_t> bytes);

// Whether an ftyp box names a HEIF brand ("mif1", "msf1", "heic", "hevc", "heim", "heis", "heix",
// "hevx") as its major brand or as a compatible brand within the box.
bool is_heif_brand(std::span<const uint8_t> bytes);

// The picture of a still file held whole in memory, in its own precision, with the metadata it
// carries; library pictures are turned upright by their EXIF orientation. A picture that the file
// declares beyond the decoded bounds of the limits is shrunk by a whole factor while it is decoded
// (PNG without interlacing, JPEG, TIFF, WebP stills, BMP without run-length coding, OpenEXR, HDR
// and PSD), or refused with TooLarge (the other kinds). Keeps no state between calls.
std::expected<DecodedStill, StillError> decode_still(std::span<const uint8_t> bytes, StillFormat format,
                                                     const StillLimits& limits);

// Damaged "the image has no pixels" for a zero side; TooLarge "one side is longer than allowed",
// "more pixels than allowed", "decoded pixels exceed the memory limit" (at 8 bytes a pixel).
std::expected<void, StillError> check_still_size(uint32_t width, uint32_t height, const StillLimits& limits);

struct StillSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const StillSize&) const = default;
};

// The size a still file is drawn at, read from its header without decoding pixels: the canvas of
// a PSD, the size after the file's own rotation for HEIF, the stored size turned by the EXIF
// orientation that decode_still applies otherwise (sides swapped for 5 to 8). A side above
// max_width or max_height is TooLarge "one side is longer than allowed".
std::expected<StillSize, StillError> read_still_size(std::span<const uint8_t> bytes, StillFormat format,
                                                     const StillLimits& limits);

// The largest still file read into memory.
inline constexpr uint64_t kMaxStillFileBytes = 268'435'456;

// The whole content of a regular file of at most 256 MiB, or a failure text: the I/O error's
// display text, "not a regular file" or "the file is too large" (also when it grows past the bound
// while read). The descriptor that was opened is the one checked and read.
std::expected<std::vector<uint8_t>, std::string> read_media_bytes(const std::filesystem::path& path);

}  // namespace tavel_app::media::still::decode
