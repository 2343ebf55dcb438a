/*
 * Turns an export request into encoder settings, checks settings and target, and estimates the
 * video bitrate. build_export_settings starts from the active sequence and the preset, then lays
 * the choice's overrides on top. It does not judge the result: check_export_settings does that,
 * stopping at the first failed rule. check_export_target works on its own and keeps an export from
 * overwriting the project's media.
 */
#include "tavel_app/export/settings/settings.h"

#include <sys/stat.h>

#include "platform/files/write_file_atomically.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "l10n/catalogue.h"

namespace tavel_app::export_::settings {
namespace {

// The largest uint32_t, which a double holds exactly. Values are clamped to it before the cast,
// because converting a double outside the target's range is undefined.
constexpr double kMaxU32 = 4'294'967'295.0;

// The pointer leads into the document, so the document must outlive any BuiltSettings made from
// it.
const document::Sequence* active_sequence(const document::Document& document) {
    for (const auto& sequence : *document.timeline.sequences) {
        if (sequence->id == document.active)
            return &sequence.get();
    }
    return nullptr;
}

// A rate above the cap comes down to it; NTSC rates keep their 1001 denominator.
FrameRate capped_rate(FrameRate rate, uint32_t cap) {
    // The 0.01 margin absorbs rounding in fps(), so a rate that equals the cap is left as it is.
    if (rate.fps() <= static_cast<double>(cap) + 0.01)
        return rate;
    if (rate.denominator == 1001) {
        // Scales the cap to the NTSC form: 60000/1001 with cap 30 becomes 30000/1001, about 29.97,
        // and not a flat 30. The gcd keeps the fraction in lowest terms, and a result outside 0.01
        // to 1000 leaves the rate alone.
        uint32_t m = cap * 1000u;
        if (m == 0)
            return rate;
        uint32_t g = std::gcd(m, 1001u);
        FrameRate candidate{m / g, 1001u / g};
        double fps = candidate.fps();
        return fps >= 0.01 && fps <= 1000.0 ? candidate : rate;
    }
    return cap >= 1 && cap <= 1000 ? FrameRate{cap, 1} : rate;
}

uint32_t even_side(uint32_t side) {
    // Rounds down to even with a floor of 16: 1081 gives 1080, and 0 and 17 both give 16.
    // check_export_settings refuses odd sides and sides below 16.
    return side < 17 ? 16 : side & ~1u;
}

MediaError refused(std::string text) {
    return MediaError::invalid(std::move(text));
}

}  // namespace

std::expected<BuiltSettings, std::string> build_export_settings(const document::Document& document,
                                                                const ExportRequest& request) {
    const document::Sequence* sequence = active_sequence(document);
    if (!sequence)
        return std::unexpected(std::string("no sequence"));

    BuiltSettings built;
    built.sequence = sequence;
    // A range of zero or negative length counts as no range, and the whole sequence is exported;
    // its start is not looked at.
    if (request.range && request.range->duration.numerator > 0) {
        // The sequence has nothing before its start: such a range would export black.
        if (request.range->start.is_negative())
            return std::unexpected(std::string(kRangeBeforeStart));
        built.start = request.range->start;
        built.duration = request.range->duration;
    } else {
        built.duration = sequence->duration();
        if (built.duration.numerator <= 0)
            return std::unexpected(std::string(l10n::text(l10n::EditorText::NothingToExport)));
    }

    // A request without a choice and a choice naming an unknown preset end in the same error. Past
    // this check request.choice is not null, which the picture branch relies on.
    const presets::ExportPreset* preset =
        request.choice ? presets::export_preset_by_id(request.choice->preset) : nullptr;
    if (!preset)
        return std::unexpected(std::string("no such preset"));

    ExportSettings& s = built.settings;
    s.rate = sequence->video.rate;
    // The cap comes before the bitrate is worked out, because the bitrate grows with the rate
    // actually exported.
    if (preset->max_fps)
        s.rate = capped_rate(s.rate, *preset->max_fps);
    presets::FrameSize size = preset->size.value_or(presets::FrameSize{sequence->video.width, sequence->video.height});

    if (preset->video_codec == VideoCodec::None) {
        s.video_mode = VideoMode::NoPicture;
        s.width = 0;
        s.height = 0;
    } else {
        if (preset->bitrate_kbps) {
            // Preset bitrates are meant for 30 frames a second and are scaled up but never down:
            // 12000 becomes 24000 at 60 and stays 12000 at 25.
            double factor = std::max(s.rate.fps() / 30.0, 1.0);
            double kbps = std::clamp(std::round(factor * static_cast<double>(*preset->bitrate_kbps)), 0.0, kMaxU32);
            s.video_mode = VideoMode::ConstantBitrate;
            s.bitrate_kbps = std::max(static_cast<uint32_t>(kbps), 100u);
        } else {
            s.video_mode = VideoMode::Quality;
        }
        s.width = even_side(size.width);
        s.height = even_side(size.height);
        s.full_range = false;
        s.matrix = 1;
        const presets::ExportChoice& choice = *request.choice;
        // A choice's size replaces the preset's without passing through even_side, so sizes in the
        // choice table must already be even.
        if (choice.size) {
            s.width = choice.size->width;
            s.height = choice.size->height;
        }
        s.video_codec = choice.codec_override != VideoCodec::None ? choice.codec_override : preset->video_codec;
        // Must come after the preset's mode is set, to replace it. This figure is taken as it
        // stands, without scaling by frame rate.
        if (choice.bitrate_kbps) {
            s.video_mode = VideoMode::ConstantBitrate;
            s.bitrate_kbps = *choice.bitrate_kbps;
        }
    }
    s.quality = 0.75f;
    s.keyframe_interval = 2.0f;
    s.encoder_preference = 0;
    s.sound = preset->sound;
    s.sample_rate = 48'000;
    s.channels = 2;
    s.duration = built.duration;
    s.fast_start = true;
    // The container follows the preset even when the choice overrides the codec, so "master_4k" is
    // HEVC in a MOV file.
    s.container = preset->container;
    return built;
}

std::expected<void, MediaError> check_export_settings(const ExportSettings& s, bool has_frame_source,
                                                      bool has_sound_buffer) {
    if (s.duration.numerator < 1)
        return std::unexpected(refused("the export has no length"));
    if (s.has_picture()) {
        auto side_ok = [](uint32_t side) { return side >= 16 && side <= 8192 && side % 2 == 0; };
        if (!side_ok(s.width) || !side_ok(s.height))
            return std::unexpected(
                refused(fmt::format("{} x {} cannot be encoded (even sizes from 16 to 8192)", s.width, s.height)));
        if (s.container == Container::M4a)
            return std::unexpected(refused("an M4A file holds sound only"));
        if (s.container == Container::Mp4 && presets::is_prores(s.video_codec))
            return std::unexpected(refused("ProRes goes in a MOV file"));
        // Written as negated ranges so that NaN, for which every comparison is false, is refused
        // too.
        if (!(s.quality >= 0.0f && s.quality <= 1.0f) || !(s.keyframe_interval > 0.0f))
            return std::unexpected(refused("quality or keyframe interval out of range"));
    } else if (!s.has_sound()) {
        return std::unexpected(refused("the export has neither picture nor sound"));
    }
    if (s.has_sound()) {
        if (s.channels < 1 || s.channels > 8 || s.sample_rate < 8000 || s.sample_rate > 192'000)
            return std::unexpected(refused("the sound format cannot be encoded"));
        if (s.sound.tag == SoundCodec::Tag::Pcm && s.container != Container::Mov)
            return std::unexpected(refused("uncompressed sound goes in a MOV file"));
    }
    // Works both ways: a picture without a frame source is refused, and so is a frame source
    // without a picture.
    if (s.has_picture() != has_frame_source)
        return std::unexpected(refused("the settings and the sources disagree about the picture"));
    if (s.has_sound() != has_sound_buffer)
        return std::unexpected(refused("the settings and the sources disagree about the sound"));
    return {};
}

uint32_t video_bits_per_second(const ExportSettings& s) {
    // 4294967 is the largest kbit/s figure whose product with 1000 fits in 32 bits; anything above
    // it gives the maximum instead of wrapping round.
    if (s.video_mode == VideoMode::ConstantBitrate)
        return s.bitrate_kbps > 4'294'967u ? 4'294'967'295u : s.bitrate_kbps * 1000u;
    double quality = std::max(static_cast<double>(s.quality), 0.1);
    // A tenth of a bit per pixel, scaled by quality: 1920 x 1080 at 25 frames and quality 0.75
    // gives 3888000. The sides are multiplied as doubles to avoid 32-bit overflow. Small pictures
    // are raised to 500000: 640 x 360 at the same rate and quality would get 432000.
    double bits = quality * s.rate.fps() * (static_cast<double>(s.height) * static_cast<double>(s.width)) * 0.1;
    bits = std::clamp(bits, 0.0, kMaxU32);
    return std::max(static_cast<uint32_t>(bits), 500'000u);
}

std::expected<std::filesystem::path, MediaError> check_export_target(const document::Document& document,
                                                                    const std::filesystem::path& target) {
    auto checked = platform::files::check_write_target(target);
    if (!checked)
        return std::unexpected(MediaError::io(std::move(checked.error())));
    // A target that doesn't exist yet can't be one of the project's files, so the comparison is
    // skipped.
    if (checked->existing) {
        // Compares device and inode instead of path text, and stat follows links, so a hard link
        // or symbolic link to a media file is recognised. A media file that can't be read by stat
        // counts as no match and doesn't block the export.
        const auto same_file = [&](const std::filesystem::path& path) {
            struct stat info {};
            return !path.empty() && ::stat(path.c_str(), &info) == 0 && info.st_dev == checked->existing->st_dev &&
                   info.st_ino == checked->existing->st_ino;
        };
        for (const auto& item : *document.timeline.media) {
            if (same_file(item->path) || (item->proxy && same_file(*item->proxy)))
                return std::unexpected(MediaError::io(common::IoError::other(kTargetInUse)));
        }
    }
    // Callers should write to this path and not to the target they passed in, since the checks
    // were made on this one.
    return std::move(checked->path);
}

}  // namespace tavel_app::export_::settings
