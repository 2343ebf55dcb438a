#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::still {

// One entry of an image file directory: where its value starts within the TIFF bytes, how many
// values it has, its tag and its TIFF type number.
struct ExifEntry {
    uint64_t value_offset = 0;
    uint32_t count = 0;
    uint16_t tag = 0;
    uint16_t field_type = 0;

    bool operator==(const ExifEntry&) const = default;
};

inline constexpr uint16_t kOrientationTag = 274;

// The TIFF structure of an EXIF blob (without the "Exif" 00 00 prefix), read only as far as the
// entries of one directory. Borrows the bytes.
class ExifReader {
  public:
    // "short EXIF block" for a byte order mark and 42 but fewer than 8 bytes; "not an EXIF block"
    // for anything else that is not a TIFF header.
    static std::expected<ExifReader, std::string> create(std::span<const uint8_t> tiff);

    // The entries of the directory at `ifd_offset`, at most 1,024 of them; entries whose value lies
    // outside the bytes, of an unknown type or with no values are left out. Never fails.
    std::vector<ExifEntry> entries(uint32_t ifd_offset) const;

    uint32_t ifd0_offset() const { return ifd0_; }
    bool little_endian() const { return little_endian_; }
    std::span<const uint8_t> data() const { return data_; }

    // The number at a position in the reader's byte order, or nothing when it lies outside.
    std::optional<uint16_t> u16_at(uint64_t position) const;
    std::optional<uint32_t> u32_at(uint64_t position) const;

  private:
    ExifReader(std::span<const uint8_t> data, bool little_endian, uint32_t ifd0)
        : data_(data), little_endian_(little_endian), ifd0_(ifd0) {}
    std::span<const uint8_t> data_;
    bool little_endian_ = true;
    uint32_t ifd0_ = 0;
};

// The bytes of an EXIF blob's TIFF structure: after "Exif" 00 00 when the blob starts with it.
std::span<const uint8_t> exif_tiff_bytes(std::span<const uint8_t> blob);

// The orientation of IFD0: the last tag-274 entry decides; BYTE and UNDEFINED values are read as
// a byte, SHORT as u16, LONG by its low 16 bits; any other type gives none. Nothing without a
// readable TIFF structure.
std::optional<uint16_t> read_exif_orientation(std::span<const uint8_t> blob);

// The picture turned by an EXIF orientation value 2 to 8 (width and height exchanged for 5 to 8);
// any other value gives it back unchanged.
StillPixels apply_orientation(StillPixels pixels, uint16_t orientation);

// A copy of the blob whose IFD0 orientation entries all read 1 (upright), whatever type they are
// stored as among those the orientation is read from; a blob without a readable TIFF structure is
// copied unchanged.
std::vector<uint8_t> reset_exif_orientation(std::span<const uint8_t> blob);

}  // namespace tavel_app::media::still
