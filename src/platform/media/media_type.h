#pragma once

#include <cstdint>
#include <optional>

namespace platform::media {

// A stream's description as the source reader states it, attribute by attribute. An attribute the
// file does not state is absent; readers take their own default for it.
enum class MajorType : uint8_t { Video, Audio, Other };

// Two 32-bit parts of a size or ratio, as stated (either may be 0).
struct Ratio {
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    bool operator==(const Ratio&) const = default;
};

struct MediaType {
    MajorType major = MajorType::Other;
    // Video: the coding's four characters packed lowest byte first ('H','2','6','4' is 0x34363248):
    // "H264", "HEVC", "VP80", "VP90", "AV01", "MJPG", "MP4V", ProRes as "apco", "apcs", "apcn",
    // "apch", "ap4h" or "ap4x", other codings by their file tag; MPEG-2 video is kMpeg2Video.
    // Sound: the wave format tag (see the constants below); other codings by their file tag.
    std::optional<uint32_t> subtype;

    // Video attributes.
    std::optional<uint32_t> width;
    std::optional<uint32_t> height;
    std::optional<Ratio> frame_rate;    // frames per second as the file states it
    std::optional<Ratio> pixel_aspect;  // horizontal : vertical spacing
    std::optional<uint32_t> rotation;   // display rotation, degrees clockwise: 0, 90, 180 or 270
    // Colour as ISO/IEC 23091-2 code points (1 is BT.709 in each); absent when unspecified.
    std::optional<uint32_t> primaries;
    std::optional<uint32_t> transfer;
    std::optional<uint32_t> matrix;
    std::optional<bool> full_range;  // absent when the file does not say

    // Sound attributes.
    std::optional<uint32_t> channels;
    std::optional<uint32_t> sample_rate;
    std::optional<uint32_t> bits_per_sample;  // of PCM codings only
};

inline constexpr uint32_t fourcc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}

inline constexpr uint32_t kMpeg2Video = 0xE06D8026;

// Wave format tags of sound subtypes.
inline constexpr uint32_t kTagPcm = 0x0001;
inline constexpr uint32_t kTagFloat = 0x0003;
inline constexpr uint32_t kTagMp3 = 0x0055;
inline constexpr uint32_t kTagAac = 0x1610;
inline constexpr uint32_t kTagAc3 = 0x2000;
inline constexpr uint32_t kTagEac3 = 0xA7FB87AF;
inline constexpr uint32_t kTagAlac = 0x6C61;
inline constexpr uint32_t kTagOpus = 0x704F;
inline constexpr uint32_t kTagFlac = 0xF1AC;

}  // namespace platform::media
