/*
 * Turns a path into a filled media item, or into a text saying what stopped it. import_media_file
 * checks the path text, fingerprints the file and fills the fields shared by all kinds; the
 * extension then picks the still or the movie branch, which takes the item by value, adds the
 * measures and returns it. The movie branch tries the probe first and the sound decoder second. No
 * state is kept between calls.
 */
#include "tavel_app/media/import/import.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "common/audio_core/audio_buffer.h"
#include "common/media_error/media_limits.h"
#include "tavel_app/media/import/file_types.h"
#include "tavel_app/media/import/fingerprint.h"
#include "tavel_app/media/probe/container_probe.h"
#include "tavel_app/media/sound/sound_file.h"
#include "tavel_app/media/still/downscale.h"

namespace tavel_app::media::import {

namespace {

using document::MediaItem;
using document::MediaKind;
using document::time::Rational;

std::expected<MediaItem, std::string> import_still(const std::filesystem::path& path, MediaItem item) {
    using namespace still;
    auto bytes = read_media_bytes(path);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    // Only the bytes are consulted, so a PNG named .jpg is measured as a PNG; an empty file
    // matches no format and is refused here.
    std::optional<StillFormat> format = decode::sniff_still_format(*bytes);
    if (!format) {
        return std::unexpected(to_string(StillError::unsupported()));
    }
    const StillLimits limits{};
    decode::StillSize size;
    if (*format == StillFormat::Heif) {
        auto decoded = decode::decode_still(*bytes, *format, limits);
        if (!decoded) {
            return std::unexpected(to_string(decoded.error()));
        }
        // The size is that of the decoded pixels, so a HEIF that cannot be decoded is refused at
        // import.
        size = {decoded->pixels.width, decoded->pixels.height};
    } else {
        auto declared = decode::read_still_size(*bytes, *format, limits);
        if (!declared) {
            return std::unexpected(to_string(declared.error()));
        }
        size = *declared;
        // A declared size outside the limits stops here, before the decode below is tried.
        if (auto checked = decode::check_still_size(size.width, size.height, limits); !checked) {
            return std::unexpected(to_string(checked.error()));
        }
        // A picture beyond the decoded bounds draws only if its decoder can shrink it while
        // decoding; the decoder alone knows, so it is asked once here rather than failing on
        // every later draw.
        if (!fits_decoded(size.width, size.height, limits)) {
            auto decoded = decode::decode_still(*bytes, *format, limits);
            if (!decoded) {
                return std::unexpected(to_string(decoded.error()));
            }
        }
    }
    item.kind = MediaKind::image;
    item.duration = Rational{0, 1};
    item.rate.reset();
    item.width = size.width;
    item.height = size.height;
    item.audio_channels = 0;
    return item;
}

std::expected<MediaItem, std::string> import_movie(const std::filesystem::path& path,
                                                   const std::string& extension, MediaItem item) {
    auto movie = probe::probe_media_file(path, common::media_error::MediaLimits{});
    if (movie) {
        // A readable movie with neither picture nor sound fails here; the sound decoder is not
        // tried for it, whatever the extension.
        return with_movie_measures(std::move(item), *movie);
    }
    const std::string probe_text = to_string(movie.error());
    if (!is_sound_extension(extension)) {
        return std::unexpected(probe_text);
    }
    auto sound = sound::decode_audio_file(path, common::audio_core::kSoundLimits);
    if (!sound) {
        return std::unexpected(probe_text + "; " + to_string(sound.error()));
    }
    const uint64_t frames = sound->frames();
    // A rate of 0 would divide by zero below, so anything under 2 counts as 1. 24000 frames at
    // 48000 Hz give 0.5 s.
    const int64_t rate = sound->sample_rate() < 2 ? 1 : sound->sample_rate();
    item.kind = MediaKind::audio;
    item.width = 0;
    item.height = 0;
    item.rate.reset();
    item.audio_channels = static_cast<uint32_t>(sound->channel_count());
    item.duration = Rational::from_seconds(static_cast<double>(frames) / static_cast<double>(rate), rate);
    return item;
}

}  // namespace

// The error_code overload keeps a missing file from throwing; such a path comes back unchanged,
// and may be relative.
std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical;
}

std::expected<MediaItem, std::string> with_movie_measures(MediaItem item, const info::MovieInfo& movie) {
    const info::VideoStreamInfo* video = movie.video.empty() ? nullptr : &movie.video.front();
    const info::AudioStreamInfo* sound = movie.audio.empty() ? nullptr : &movie.audio.front();
    if (video) {
        // 64 bits hold the product before the division, and multiplying first keeps the fraction:
        // 1440 * 4 / 3 = 1920. An aspect with a zero part leaves the width alone.
        uint64_t width = video->width;
        if (video->pixel_aspect.num != 0 && video->pixel_aspect.den != 0) {
            width = width * video->pixel_aspect.num / video->pixel_aspect.den;
        }
        // Kept within 32 bits rather than wrapped.
        item.width = static_cast<uint32_t>(std::min<uint64_t>(width, std::numeric_limits<uint32_t>::max()));
        item.height = video->height;
        // 270 % 180 is 90 too, so both quarter turns swap the sides; this follows the aspect step
        // because that one stretches the unturned width.
        if (video->rotation % 180 == 90) {
            std::swap(item.width, item.height);
        }
        item.kind = MediaKind::video;
        // A measured rate with a zero part is no rate: the document stores only whole rates.
        item.rate = video->frame_rate.rate();
    } else if (sound) {
        item.kind = MediaKind::audio;
        item.width = 0;
        item.height = 0;
        item.rate.reset();
    } else {
        return std::unexpected(std::string("no picture or sound"));
    }
    item.duration = movie.duration;
    item.audio_channels = sound ? sound->channels : 0;
    return item;
}

std::expected<MediaItem, std::string> import_media_file(const std::filesystem::path& path, uint64_t id) {
    // The project stores the path as text: a name that is not UTF-8 could never be saved.
    if (!is_valid_utf8(canonical_or_given(path).native()))
        return std::unexpected(std::string("the file's path is not valid UTF-8 text; rename it and import it again"));
    // Comes before any other read of the content, so a FIFO or a folder is refused here with the
    // fingerprint's own error.
    auto fingerprint = fingerprint_file(path);
    if (!fingerprint) {
        return std::unexpected(to_string(fingerprint.error()));
    }
    const std::string extension = lower_extension(path);
    MediaItem item;
    item.id = id;
    // The check above covers the resolved path only: a link with a non-UTF-8 name to a well-named
    // file gets this far, so the name is repaired here.
    item.name = utf8_lossy(file_name_bytes(path).value_or(std::string()));
    item.path = canonical_or_given(path);
    item.relative.reset();
    item.fingerprint = *fingerprint;
    item.proxy.reset();
    if (is_still_extension(extension)) {
        return import_still(path, std::move(item));
    }
    return import_movie(path, extension, std::move(item));
}

}  // namespace tavel_app::media::import
