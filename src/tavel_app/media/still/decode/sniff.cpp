/*
 * Recognises still pictures by the signature bytes at their start, without decoding them.
 * sniff_still_format tries one signature after another and returns at the first match, or nothing
 * when none fits. Each signature goes through a length-checked comparison, so short or empty input
 * simply does not match. HEIF takes two steps: an ftyp box at offset 4, then a known brand looked
 * up by is_heif_brand.
 */
#include <algorithm>
#include <cstring>

#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::still::decode {

namespace {

// The size test comes first, so memcmp does not run on a span too short to hold the signature.
bool starts(std::span<const uint8_t> bytes, size_t at, const void* what, size_t length) {
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, what, length) == 0;
}

}  // namespace

bool is_heif_brand(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12) {
        return false;
    }
    static constexpr const char* kBrands[] = {"mif1", "msf1", "heic", "hevc", "heim", "heis", "heix", "hevx"};
    // Reads four bytes without a check of its own, so each caller must keep at + 4 within the
    // data.
    auto is_brand = [&](size_t at) {
        return std::any_of(std::begin(kBrands), std::end(kBrands),
                           [&](const char* b) { return std::memcmp(bytes.data() + at, b, 4) == 0; });
    };
    uint64_t box =
        (uint64_t{bytes[0]} << 24) | (uint64_t{bytes[1]} << 16) | (uint64_t{bytes[2]} << 8) | bytes[3];
    // A stated size of 1000 in 20 bytes of data becomes 20; a stated size of 4 becomes 12, which
    // leaves just the major brand.
    box = std::min<uint64_t>(std::max<uint64_t>(box, 12), bytes.size());
    if (is_brand(8)) {
        return true;
    }
    // Compatible brands start at 16; the four bytes at 12 are the minor version and are skipped.
    for (uint64_t at = 16; at + 4 <= box; at += 4) {
        if (is_brand(at)) {
            return true;
        }
    }
    return false;
}

std::optional<StillFormat> sniff_still_format(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static constexpr uint8_t kTiff[][4] = {{0x49, 0x49, 0x2A, 0x00},
                                           {0x4D, 0x4D, 0x00, 0x2A},
                                           {0x49, 0x49, 0x2B, 0x00},
                                           {0x4D, 0x4D, 0x00, 0x2B}};
    static constexpr uint8_t kExr[] = {0x76, 0x2F, 0x31, 0x01};
    if (starts(bytes, 0, kPng, 8)) {
        return StillFormat::Png;
    }
    if (starts(bytes, 0, kJpeg, 3)) {
        return StillFormat::Jpeg;
    }
    for (const auto& magic : kTiff) {
        if (starts(bytes, 0, magic, 4)) {
            return StillFormat::Tiff;
        }
    }
    // RIFF also holds other kinds such as WAVE, so the form type at offset 8 decides.
    if (starts(bytes, 0, "RIFF", 4) && starts(bytes, 8, "WEBP", 4)) {
        return StillFormat::WebP;
    }
    if (starts(bytes, 0, "GIF87a", 6) || starts(bytes, 0, "GIF89a", 6)) {
        return StillFormat::Gif;
    }
    if (bytes.size() >= 15 && starts(bytes, 0, "BM", 2)) {
        return StillFormat::Bmp;
    }
    if (starts(bytes, 0, kExr, 4)) {
        return StillFormat::OpenExr;
    }
    if (starts(bytes, 0, "#?RADIANCE", 10) || starts(bytes, 0, "#?RGBE", 6)) {
        return StillFormat::Hdr;
    }
    if (starts(bytes, 0, "8BPS", 4)) {
        return StillFormat::Psd;
    }
    if (starts(bytes, 4, "ftyp", 4) && is_heif_brand(bytes)) {
        return StillFormat::Heif;
    }
    return std::nullopt;
}

}  // namespace tavel_app::media::still::decode
