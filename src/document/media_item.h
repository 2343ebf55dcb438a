#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "json/json.h"
#include "document/kept_keys.h"
#include "document/content_hash.h"
#include "document/time/frame_rate.h"
#include "document/time/rational.h"

namespace document {

enum class MediaKind : uint8_t { video, audio, image };

// What identifies a media file's content, so that a moved file can be recognised again.
struct Fingerprint {
    // The file's size in bytes.
    uint64_t size = 0;
    // The file's last modification, in nanoseconds since 1970-01-01 00:00 UTC.
    int64_t modified_ns = 0;
    // BLAKE3 of the file's first MiB, then its last MiB when the file is larger than 1 MiB, then its
    // size as 8 little-endian bytes; not of the whole file.
    ContentHash hash{};
    bool operator==(const Fingerprint&) const = default;
};

// One imported file.
struct MediaItem {
    uint64_t id = 0;
    std::string name;
    std::filesystem::path path;
    // Relative to the folder of the project file.
    std::optional<std::filesystem::path> relative;
    Fingerprint fingerprint;
    MediaKind kind = MediaKind::video;
    // Seconds; 0 when the document gives none.
    time::Rational duration;
    std::optional<time::FrameRate> rate;
    // Shown picture size in pixels and sound channels; 0 when not given.
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t audio_channels = 0;
    std::optional<std::filesystem::path> proxy;
    // Keys of the item's JSON object that this program does not know, kept in their order.
    KeptKeys extra;
    bool operator==(const MediaItem&) const = default;
};

}  // namespace document
