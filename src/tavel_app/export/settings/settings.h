#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/time/frame_rate.h"
#include "document/time/time_range.h"
#include "tavel_app/export/presets/presets.h"
#include "common/media_error/media_error.h"

namespace tavel_app::export_::settings {

using document::time::FrameRate;
using document::time::Rational;
using common::media_error::MediaError;
using presets::Container;
using presets::SoundCodec;
using presets::VideoCodec;

struct ExportRequest {
    std::optional<document::time::TimeRange> range;
    std::string target;
    const presets::ExportChoice* choice = nullptr;
    bool burn_captions = false;
};

enum class VideoMode : uint32_t { Quality = 0, ConstantBitrate = 1, NoPicture = 2 };

struct ExportSettings {
    VideoMode video_mode = VideoMode::Quality;
    uint32_t bitrate_kbps = 0;
    // How a frame that arrives as NV12 is read: always limited range, BT.709.
    bool full_range = false;
    uint32_t matrix = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    FrameRate rate;
    float quality = 0.75f;
    float keyframe_interval = 2.0f;
    // 2 turns hardware encoders off; this build has none, so it changes nothing.
    uint8_t encoder_preference = 0;
    VideoCodec video_codec = VideoCodec::None;
    SoundCodec sound;
    uint32_t sample_rate = 48'000;
    uint32_t channels = 2;
    Rational duration;
    bool fast_start = true;
    Container container = Container::Mp4;

    bool has_picture() const { return video_mode != VideoMode::NoPicture; }
    bool has_sound() const { return sound.tag != SoundCodec::Tag::None; }
};

struct BuiltSettings {
    const document::Sequence* sequence = nullptr;  // points into the document it was built from
    Rational start;
    Rational duration;
    ExportSettings settings;
};

// The settings of one export of the document's active sequence; a failure is a plain text.
std::expected<BuiltSettings, std::string> build_export_settings(const document::Document& document,
                                                                const ExportRequest& request);

// Whether the settings suit the sources the export prepared; Invalid with the first failed check.
std::expected<void, MediaError> check_export_settings(const ExportSettings& settings, bool has_frame_source,
                                                      bool has_sound_buffer);

inline constexpr const char* kRangeBeforeStart = "the export range starts before the sequence";
inline constexpr const char* kTargetInUse = "the target is a file this project uses";

// The checks of an export's target before anything is drawn or mixed: the checks of a whole
// write (a link resolved; a folder, a device or a read-only file refused), and a target that is
// one of the project's media files or proxies, by any name or link, refused with kTargetInUse.
// Gives the path that will be written.
std::expected<std::filesystem::path, MediaError> check_export_target(const document::Document& document,
                                                                    const std::filesystem::path& target);

// The video stream's bitrate in bit/s.
uint32_t video_bits_per_second(const ExportSettings& settings);

}  // namespace tavel_app::export_::settings
