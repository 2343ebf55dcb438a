/*
 * Checks the signature sniffing against small byte strings built in memory. Two helpers make the
 * input: one turns text into bytes with optional zero padding, the other builds an ftyp box whose
 * stated size need not match its real length. A table pairs inputs with the expected format, with
 * near misses beside the matches, and a second test calls the brand check directly at its length
 * limits.
 */
#include <gtest/gtest.h>

#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::still::decode {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

// Works from the string's own length, so zero bytes inside a literal with the s suffix are kept.
// Padding only lengthens: text("BM", 15) gives 15 bytes, while a pad_to below the length changes
// nothing.
Bytes text(const std::string& s, size_t pad_to = 0) {
    Bytes b(s.begin(), s.end());
    if (b.size() < pad_to) {
        b.resize(pad_to, 0);
    }
    return b;
}

// An ftyp box of `size` bytes with a major brand and compatible brands, padded with zeros to `total`.
Bytes ftyp(uint32_t size, const std::string& major, const std::vector<std::string>& compatible,
           size_t total = 0) {
    // The size is stored big-endian exactly as given and is not computed from the content, so a
    // case can state a box shorter or longer than its data.
    Bytes b{static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
            static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    // The last item is the minor version; its explicit length of 4 is needed because a plain
    // literal of zeros would make an empty string. Compatible brands therefore begin at offset 16.
    for (const std::string& s : {std::string("ftyp"), major, std::string("\0\0\0\0", 4)}) {
        b.insert(b.end(), s.begin(), s.end());
    }
    for (const std::string& c : compatible) {
        b.insert(b.end(), c.begin(), c.end());
    }
    if (b.size() < total) {
        b.resize(total, 0);
    }
    return b;
}

// With one compatible brand the box holds 20 bytes, so a stated size of 24 is cut to 20 and the
// brand at 16 is read, while a stated size of 16 stops before it.
TEST(Sniff, Signatures) {
    struct Case {
        Bytes bytes;
        std::optional<StillFormat> format;
    };
    const Case cases[] = {
        {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, StillFormat::Png},
        {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A}, std::nullopt},
        {{0xFF, 0xD8, 0xFF}, StillFormat::Jpeg},
        {{0x49, 0x49, 0x2A, 0x00}, StillFormat::Tiff},
        {{0x4D, 0x4D, 0x00, 0x2A}, StillFormat::Tiff},
        {{0x49, 0x49, 0x2B, 0x00}, StillFormat::Tiff},
        {{0x4D, 0x4D, 0x00, 0x2B}, StillFormat::Tiff},
        {text("RIFF\0\0\0\0WEBP"s), StillFormat::WebP},
        {text("RIFF\0\0\0\0WAVE8BPS"s), std::nullopt},
        {text("GIF87a"), StillFormat::Gif},
        {text("GIF89a"), StillFormat::Gif},
        {text("GIF88a"), std::nullopt},
        {text("BM", 14), std::nullopt},
        {text("BM", 15), StillFormat::Bmp},
        {{0x76, 0x2F, 0x31, 0x01}, StillFormat::OpenExr},
        {text("#?RGBE"), StillFormat::Hdr},
        {text("#?RADIANC"), std::nullopt},
        {text("#?RADIANCE"), StillFormat::Hdr},
        {text("8BPS"), StillFormat::Psd},
        {{0x42}, std::nullopt},
        {{}, std::nullopt},
        {{0xFF, 0xD8}, std::nullopt},
        {ftyp(24, "heic", {"mif1"}), StillFormat::Heif},
        {ftyp(24, "isom", {"mif1"}), StillFormat::Heif},
        {ftyp(16, "isom", {"mif1"}), std::nullopt},  // the brand lies after the box's end
        {ftyp(24, "avif", {"avif", "mif2"}), std::nullopt},
        {ftyp(4, "msf1", {}), StillFormat::Heif},  // a size below 12 still holds the major brand
    };
    // The index in the failure text is the position in the table, counted from 0.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(sniff_still_format(cases[i].bytes), cases[i].format) << "case " << i;
    }
}

// Eleven bytes cut the major brand short; the twelfth completes "heix".
TEST(Sniff, HeifBrandNeedsTwelveBytes) {
    EXPECT_FALSE(is_heif_brand(Bytes{0, 0, 0, 12, 'f', 't', 'y', 'p', 'h', 'e', 'i'}));
    EXPECT_TRUE(is_heif_brand(Bytes{0, 0, 0, 12, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'x'}));
    // The box size is cut to the data: compatible brands are read only as far as the data goes.
    EXPECT_TRUE(is_heif_brand(ftyp(1000, "isom", {"hevx"})));
}

}  // namespace
}  // namespace tavel_app::media::still::decode
