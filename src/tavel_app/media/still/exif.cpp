/*
 * Finds the orientation in an EXIF blob, moves pixels to match it, and writes the value 1 back
 * into a copy of the blob. Reading and resetting share one path: strip the optional prefix, check
 * the TIFF header in ExifReader::create, then walk the first directory through entries. Positions
 * in an ExifEntry count from the start of the TIFF bytes, not of the blob. Bounds are checked in
 * entries and in u16_at and u32_at, so damaged input yields fewer entries or no value.
 */
#include "tavel_app/media/still/exif.h"

#include <algorithm>
#include <cstring>

namespace tavel_app::media::still {

namespace {

constexpr size_t kMaxEntries = 1024;
constexpr uint16_t kByte = 1;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;
constexpr uint16_t kUndefined = 7;

// Zero marks an unknown type; entries multiplies this by the value count, so such an entry gets
// size 0 and is skipped.
uint64_t type_size(uint16_t type) {
    switch (type) {
        case 1:  // BYTE
        case 2:  // ASCII
        case 6:  // SBYTE
        case 7:  // UNDEFINED
            return 1;
        case 3:  // SHORT
        case 8:  // SSHORT
            return 2;
        case 4:   // LONG
        case 9:   // SLONG
        case 11:  // FLOAT
            return 4;
        case 5:   // RATIONAL
        case 10:  // SRATIONAL
        case 12:  // DOUBLE
            return 8;
        default:
            return 0;
    }
}

// Compares by subtraction because position + length could wrap around in 64 bits; the first test
// keeps size - position from going below zero.
bool within(uint64_t position, uint64_t length, size_t size) {
    return position <= size && length <= size - position;
}

}  // namespace

std::expected<ExifReader, std::string> ExifReader::create(std::span<const uint8_t> tiff) {
    if (tiff.size() >= 4 && tiff[0] == tiff[1] && (tiff[0] == 'I' || tiff[0] == 'M')) {
        bool little = tiff[0] == 'I';
        uint16_t magic = little ? static_cast<uint16_t>(tiff[2] | (tiff[3] << 8))
                                : static_cast<uint16_t>((tiff[2] << 8) | tiff[3]);
        if (magic == 42) {
            if (tiff.size() < 8) {
                return std::unexpected(std::string("short EXIF block"));
            }
            ExifReader reader(tiff, little, 0);
            // The size check above makes this dereference valid. The offset itself is not checked
            // here; entries returns an empty list when it points outside the bytes.
            reader.ifd0_ = *reader.u32_at(4);
            return reader;
        }
    }
    return std::unexpected(std::string("not an EXIF block"));
}

std::optional<uint16_t> ExifReader::u16_at(uint64_t position) const {
    if (!within(position, 2, data_.size())) {
        return std::nullopt;
    }
    const uint8_t* p = data_.data() + position;
    return little_endian_ ? static_cast<uint16_t>(p[0] | (p[1] << 8))
                          : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

std::optional<uint32_t> ExifReader::u32_at(uint64_t position) const {
    if (!within(position, 4, data_.size())) {
        return std::nullopt;
    }
    const uint8_t* p = data_.data() + position;
    uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
    return little_endian_ ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24))
                          : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
}

std::vector<ExifEntry> ExifReader::entries(uint32_t ifd_offset) const {
    std::vector<ExifEntry> out;
    auto count = u16_at(ifd_offset);
    if (!count || *count == 0) {
        return out;
    }
    size_t visited = std::min<size_t>(*count, kMaxEntries);
    for (size_t i = 0; i < visited; ++i) {
        // An entry takes 12 bytes after the 2-byte count: tag, type, value count, then a 4-byte
        // value field. With the directory at 8, entry 1 starts at 8 + 2 + 12 = 22. The 64-bit sum
        // keeps an offset near 0xFFFFFFFF from wrapping.
        uint64_t entry = static_cast<uint64_t>(ifd_offset) + 2 + 12 * i;
        // Covers tag, type and count only, as the value gets its own check below; later entries
        // lie further on, so the loop can stop.
        if (!within(entry, 8, data_.size())) {
            break;
        }
        uint16_t tag = *u16_at(entry);
        uint16_t type = *u16_at(entry + 2);
        uint32_t values = *u32_at(entry + 4);
        uint64_t size = type_size(type) * values;
        if (size == 0) {
            continue;
        }
        uint64_t position = entry + 8;
        // Up to 4 bytes sit in the entry itself; for anything larger the field holds an offset
        // instead. Two SHORTs (4 bytes) are inline, three (6 bytes) are not.
        if (size > 4) {
            auto offset = u32_at(entry + 8);
            if (!offset) {
                continue;
            }
            position = *offset;
        }
        if (!within(position, size, data_.size())) {
            continue;
        }
        out.push_back({position, values, tag, type});
    }
    return out;
}

std::span<const uint8_t> exif_tiff_bytes(std::span<const uint8_t> blob) {
    static constexpr uint8_t kPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (blob.size() >= 6 && std::memcmp(blob.data(), kPrefix, 6) == 0) {
        return blob.subspan(6);
    }
    return blob;
}

std::optional<uint16_t> read_exif_orientation(std::span<const uint8_t> blob) {
    auto reader = ExifReader::create(exif_tiff_bytes(blob));
    if (!reader) {
        return std::nullopt;
    }
    std::optional<uint16_t> found;
    for (const ExifEntry& e : reader->entries(reader->ifd0_offset())) {
        if (e.tag != kOrientationTag) {
            continue;
        }
        // Cleared at each matching entry, so an earlier value does not survive a later entry whose
        // type is not read here.
        found.reset();
        switch (e.field_type) {
            case kByte:
            case kUndefined:
                if (e.value_offset < reader->data().size()) {
                    found = reader->data()[e.value_offset];
                }
                break;
            case kShort:
                found = reader->u16_at(e.value_offset);
                break;
            case kLong:
                if (auto v = reader->u32_at(e.value_offset)) {
                    found = static_cast<uint16_t>(*v & 0xFFFFu);
                }
                break;
            default:
                break;
        }
    }
    return found;
}

namespace {

// Copies each source pixel (x, y) to its place (dx, dy) in a separate buffer, all channels
// together. Both spans must hold w × h × channels samples, since nothing is checked here, and
// orientation must be 2 to 8: the default branch would send every pixel to the origin. For
// orientation 6 on a 3 × 2 picture, (0, 0) goes to (2 - 1 - 0, 0) = (1, 0), and (2, 1) goes to (0,
// 2).
template <typename T>
void turn(std::span<const T> src, std::span<T> dst, uint32_t w, uint32_t h, size_t channels,
          uint16_t orientation) {
    bool swapped = orientation >= 5;
    // Values 5 to 8 exchange the axes, so an output row is h pixels long.
    uint64_t out_w = swapped ? h : w;
    for (uint64_t y = 0; y < h; ++y) {
        for (uint64_t x = 0; x < w; ++x) {
            uint64_t dx = 0, dy = 0;
            switch (orientation) {
                case 2:
                    dx = w - 1 - x, dy = y;
                    break;
                case 3:
                    dx = w - 1 - x, dy = h - 1 - y;
                    break;
                case 4:
                    dx = x, dy = h - 1 - y;
                    break;
                case 5:
                    dx = y, dy = x;
                    break;
                case 6:
                    dx = h - 1 - y, dy = x;
                    break;
                case 7:
                    dx = h - 1 - y, dy = w - 1 - x;
                    break;
                case 8:
                    dx = y, dy = w - 1 - x;
                    break;
                default:
                    break;
            }
            const T* from = src.data() + (y * w + x) * channels;
            T* to = dst.data() + (dy * out_w + dx) * channels;
            std::copy(from, from + channels, to);
        }
    }
}

}  // namespace

StillPixels apply_orientation(StillPixels pixels, uint16_t orientation) {
    if (orientation < 2 || orientation > 8) {
        return pixels;
    }
    // A reference into pixels, so the new buffer may be moved in only after turn has finished
    // reading.
    const SampleBuffer& src = pixels.samples;
    SampleBuffer dst = SampleBuffer::zeroed(src.kind(), src.size());
    uint32_t w = pixels.width, h = pixels.height;
    size_t ch = pixels.channels();
    switch (src.kind()) {
        case SampleBuffer::Kind::U8:
            turn(src.as_u8(), dst.as_u8(), w, h, ch, orientation);
            break;
        case SampleBuffer::Kind::U16:
            turn(src.as_u16(), dst.as_u16(), w, h, ch, orientation);
            break;
        case SampleBuffer::Kind::F16:
            turn(src.as_f16(), dst.as_f16(), w, h, ch, orientation);
            break;
        case SampleBuffer::Kind::F32:
            turn(src.as_f32(), dst.as_f32(), w, h, ch, orientation);
            break;
    }
    pixels.samples = std::move(dst);
    if (orientation >= 5) {
        std::swap(pixels.width, pixels.height);
    }
    return pixels;
}

std::vector<uint8_t> reset_exif_orientation(std::span<const uint8_t> blob) {
    std::vector<uint8_t> copy(blob.begin(), blob.end());
    std::span<const uint8_t> tiff = exif_tiff_bytes(blob);
    // Length of the stripped prefix, 6 or 0; it turns offsets within the TIFF bytes into offsets
    // within the blob.
    size_t start = blob.size() - tiff.size();
    auto reader = ExifReader::create(tiff);
    if (!reader) {
        return copy;
    }
    bool little = reader->little_endian();
    // The reader looks at the original blob while the writes go to copy, so the edits cannot
    // disturb the walk.
    for (const ExifEntry& e : reader->entries(reader->ifd0_offset())) {
        if (e.tag != kOrientationTag) {
            continue;
        }
        // Every type the orientation is read from is rewritten, so that no later reader turns the
        // picture again; entries guarantees the value lies within the bytes.
        uint8_t* value = copy.data() + start + e.value_offset;
        switch (e.field_type) {
            case kByte:
            case kUndefined:
                value[0] = 1;
                break;
            case kShort:
                value[0] = little ? 1 : 0;
                value[1] = little ? 0 : 1;
                break;
            case kLong:
                // Clearing all four bytes matters when the high half is set: 0x00010006 must
                // become 1, not 0x00010001.
                std::fill(value, value + 4, uint8_t{0});
                value[little ? 0 : 3] = 1;
                break;
            default:
                break;
        }
    }
    return copy;
}

}  // namespace tavel_app::media::still
