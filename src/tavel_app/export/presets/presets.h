#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/time/frame_rate.h"

namespace tavel_app::export_::presets {

enum class Container : uint8_t { Mp4 = 0, Mov = 1, M4a = 2 };

enum class VideoCodec : uint8_t {
    H264 = 0,
    Hevc = 1,
    HevcAlpha = 2,
    ProRes422 = 3,
    ProRes422Hq = 4,
    ProRes422Lt = 5,
    ProRes422Proxy = 6,
    ProRes4444 = 7,
    Jpeg = 8,
    // In a preset: no picture. In a choice: the preset's codec stays.
    None = 255,
};

// "H264", "Hevc", ... the texts that name a codec in messages; "None" for 255.
const char* codec_name(VideoCodec codec);
bool is_prores(VideoCodec codec);

struct SoundCodec {
    enum class Tag : uint16_t { Aac = 0, Pcm = 1, None = 2 };
    Tag tag = Tag::None;
    // kbit/s for AAC, the bit depth for PCM.
    uint32_t value = 0;

    static constexpr SoundCodec aac(uint32_t kbps) { return {Tag::Aac, kbps}; }
    static constexpr SoundCodec pcm(uint16_t bits) { return {Tag::Pcm, bits}; }
    static constexpr SoundCodec none() { return {Tag::None, 0}; }
    bool operator==(const SoundCodec&) const = default;
};

struct FrameSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const FrameSize&) const = default;
};

struct ExportPreset {
    std::optional<uint32_t> bitrate_kbps;  // meant for 30 frames a second
    std::optional<uint32_t> max_fps;
    SoundCodec sound;
    std::string_view id;
    std::string_view label;
    std::optional<FrameSize> size;
    Container container = Container::Mp4;
    VideoCodec video_codec = VideoCodec::None;
};

struct ExportChoice {
    std::optional<uint32_t> bitrate_kbps;
    std::string_view id;
    std::string_view preset;
    std::optional<FrameSize> size;
    bool simple = false;
    VideoCodec codec_override = VideoCodec::None;

};

struct SequencePreset {
    std::string_view id;
    document::time::FrameRate rate;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What this build can encode.
struct EncodeCapabilities {
    std::vector<VideoCodec> codecs;
    bool aac = false;
    // The containers this build writes. A choice whose preset's container is missing here would
    // fail only after its job started, so it is not offered.
    std::vector<Container> containers;

    // H.264 and HEVC, AAC, MP4 and M4A. Asks the system nothing.
    static EncodeCapabilities current();
};

// The built-in tables, in their fixed order (a choice's position is remembered by the editor).
const std::vector<ExportPreset>& export_presets();
const std::vector<ExportChoice>& export_choices();
const std::vector<SequencePreset>& sequence_presets();

// Exact, case-sensitive look-ups.
const ExportPreset* export_preset_by_id(std::string_view id);
const ExportChoice* export_choice_by_id(std::string_view id);
// The choice at a remembered position; past the last row, youtube_1080p.
const ExportChoice& export_choice_at(size_t position);

// The choice's codec override when set, else its preset's codec; None without a preset.
VideoCodec effective_codec(const ExportChoice& choice);
bool is_available(const ExportChoice& choice, const EncodeCapabilities& capabilities);

// Short labels in the interface language: "YouTube", ...; unknown ids "Sound only".
std::string export_choice_label(std::string_view id);
// "Widescreen HD", ...; unknown ids "Widescreen HD".
std::string sequence_preset_label(std::string_view id);
// "1920 × 1080, 25 frames a second".
std::string format_sequence_size_rate(const SequencePreset& preset);

}  // namespace tavel_app::export_::presets
