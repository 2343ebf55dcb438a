#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.h"
#include "document/kept_keys.h"
#include "document/shared.h"
#include "document/time/frame_rate.h"
#include "document/time/rational.h"
#include "document/time/time_range.h"
#include "document/track.h"

namespace document {

// Pixel aspect ratio. Both parts are kept as read, zeros included; the load-time checks refuse a zero.
struct PixelAspect {
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    bool operator==(const PixelAspect&) const = default;
};

// Picture format of a sequence.
struct VideoFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    time::FrameRate rate;
    bool drop_frame = false;
    PixelAspect pixel_aspect{};
    bool operator==(const VideoFormat&) const = default;
};

// Sound format of a sequence.
struct AudioFormat {
    uint32_t sample_rate = 48'000;
    uint32_t channels = 2;
    bool operator==(const AudioFormat&) const = default;
};

struct Marker {
    uint64_t id = 0;
    time::Rational time;
    // 0 for a marker at a point.
    time::Rational duration;
    std::string name;
    std::string note;
    // Opaque to the document.
    std::optional<std::string> color;
    bool operator==(const Marker&) const = default;
};

struct Caption {
    time::Rational start;
    // An end time, not a length.
    time::Rational end;
    std::string text;
    std::optional<std::string> speaker;
    bool operator==(const Caption&) const = default;
};

// One timeline of the project.
struct Sequence {
    uint64_t id = 0;
    std::string name;
    VideoFormat video;
    AudioFormat audio;
    // The number of the first frame, at the sequence rate.
    int64_t start_frame = 0;
    SharedList<Track> video_tracks;
    SharedList<Track> audio_tracks;
    SharedList<Marker> markers;
    SharedList<Caption> captions;
    std::optional<time::TimeRange> in_out;
    // Keys of the sequence's JSON object that this program does not know, kept in their order; the
    // caption style and the transcript live here under "caption_style" and "transcript".
    KeptKeys extra;

    // A sequence without tracks, markers or captions, at 48 kHz stereo.
    static Sequence make(uint64_t id, std::string name, VideoFormat video);

    // The latest end over all its tracks, 0 when they are empty.
    time::Rational duration() const;

    bool operator==(const Sequence&) const = default;
};

}  // namespace document
