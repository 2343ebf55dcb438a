/*
 * Works out where a clip's pictures, still tiles and waveform bars go in its timeline box. Pixels
 * and source time are tied by one mapping: the distance from the box's left edge divided by zoom,
 * times speed, plus the clip's source start. The picture grid and the bars go from visible pixels
 * to source time with it, and left_of goes back from a grid index to a pixel.
 */
#include "tavel_app/editor/timeline/pictures.h"

#include <algorithm>
#include <cmath>

#include "document/param.h"

namespace tavel_app::editor::timeline {

namespace {

double speed_of(const document::Clip& clip) {
    return clip.speed.ratio;
}

// Bar heights on a decibel scale: sound at a usual level (-18 dBFS) fills most of the band instead
// of a hairline, and what lies 48 dB below full scale reads as silence.
constexpr double kShownRangeDb = 48.0;

double shown_height(double amplitude) {
    const double a = std::abs(amplitude);
    // Written this way so that NaN also gives 0, as well as silence.
    if (!(a > 0)) return 0;
    // Half amplitude is about -6 dB, so 1 - 6 / 48 gives roughly 0.87. The sign is put back so
    // that low values are drawn below the centre.
    return std::copysign(std::clamp(1.0 + 20.0 * std::log10(a) / kShownRangeDb, 0.0, 1.0), amplitude);
}

}  // namespace

double PictureGrid::left_of(uint64_t j, const ClipBox& box, double source_in, double speed, double zoom) const {
    // Level 1 index 3 is 6 s; with source_in 2, speed 2 and zoom 50 it lies (6 - 2) / 2 * 50 = 100
    // pixels from the left edge. Speed must not be 0.
    return box.left + (static_cast<double>(j) * std::ldexp(1.0, level) - source_in) / speed * zoom;
}

PictureGrid picture_grid(const ClipBox& box, uint32_t media_width, uint32_t media_height, double zoom) {
    PictureGrid grid;
    grid.top = box.top + 3;
    grid.height = box.height - 3;
    const double w = std::max<uint32_t>(media_width, 1);
    const double h = std::max<uint32_t>(media_height, 1);
    grid.width = static_cast<float>(std::max(grid.height * w / h, 8.0));
    const double speed = speed_of(*box.clip);
    const double s = grid.width / zoom * speed;
    // The level whose step is nearest, on a log scale, to the source time one picture's width
    // covers: 100 pixels at zoom 50 and speed 1 cover 2 s, so level 1. The test before log2 sends
    // zero, negative and non-finite values to level 0.
    grid.level = s > 0 && std::isfinite(s) ? std::clamp(static_cast<int>(std::lround(std::log2(s))), -6, 12) : 0;

    const double source_in = box.clip->source_in.to_seconds();
    auto source_at = [&](float x) {
        const double t = std::max((x - box.left) / zoom * speed + source_in, 0.0);
        return document::time::Rational::from_seconds(t, 1000).to_seconds();
    };
    const double start = source_at(box.visible_left);
    const double end = source_at(box.visible_right);
    const double step = std::ldexp(1.0, grid.level);
    const double first = std::max(std::floor(start / step), 0.0);
    // One past the last index, so the picture reaching over the right edge counts: with a step of
    // 2 and a view from 3 to 7 s, first is 1 and last is 4, for pictures at 2, 4 and 6 s.
    const double last = std::max(first, std::floor(end / step) + 1);
    grid.first = static_cast<uint64_t>(first);
    grid.count = std::min<uint64_t>(static_cast<uint64_t>(last - first), 200);
    return grid;
}

std::vector<float> still_tiles(const ClipBox& box, uint32_t media_width, uint32_t media_height) {
    const float h = box.height - 3;
    const float w = std::max<uint32_t>(media_width, 1);
    const float tile = h * (w / static_cast<float>(std::max<uint32_t>(media_height, 1)));
    std::vector<float> out;
    // A tile without a positive width would keep the loop below from advancing; NaN is caught too.
    if (!(tile > 0))
        return out;
    for (float x = box.left; x < box.right && x < box.visible_right; x += tile)
        out.push_back(x);
    return out;
}

void waveform_bars(const ClipBox& box, const media::waveform::Waveform& waveform, double zoom,
                   std::vector<TimelineShape>& out) {
    // The clip must have audio and the waveform at least one level, as both are used unchecked
    // below.
    const document::Clip& clip = *box.clip;
    const double rate = std::max<uint32_t>(waveform.sample_rate, 1);
    const double gain_db = clip.audio->volume_db.number_at(document::time::Rational{});
    const double gain = std::pow(10.0, gain_db / 20.0);
    const double speed = speed_of(clip);
    // Source frames behind one 2-pixel bar, at least 1: 48000 Hz at zoom 100 and speed 1 gives
    // 960.
    const uint64_t n = static_cast<uint64_t>(std::max(rate / zoom * speed * 2.0, 1.0));
    const double source_in = clip.source_in.to_seconds();
    const float band_top = box.top + 16;
    const float band = box.height - 18;
    const float centre = band_top + band / 2;
    Hsla colour_of = box.color;
    colour_of.a *= 0.85f;
    for (float x = box.visible_left; x < box.visible_right; x += 2) {
        const double first = std::max(((x - box.left) / zoom * speed + source_in) * rate, 0.0);
        const auto s = static_cast<uint64_t>(first);
        const media::waveform::WaveLevel* level = &waveform.levels[0];
        // The last level that fits wins, so the coarsest is chosen when levels run from fine to
        // coarse. If none fits, the first one stays.
        for (const auto& candidate : waveform.levels)
            if (candidate.frames_per_value > 0 && candidate.frames_per_value <= n)
                level = &candidate;
        if (level->channels.empty() || level->frames_per_value == 0)
            continue;
        const std::vector<uint32_t>& values = level->channels[0];
        const uint64_t k = level->frames_per_value;
        const uint64_t from = s / k;
        // Rounded up to take in a partly covered value: s 1000, n 960 and k 256 give values 3 to
        // 7. Past the end of the sound the range is empty and no bar is drawn.
        const uint64_t to = std::min<uint64_t>((s + n + k - 1) / k, values.size());
        if (from >= to)
            continue;
        // Start at the opposite extremes so that the first value replaces both.
        int lo = 32767;
        int hi = -32768;
        for (uint64_t i = from; i < to; ++i) {
            lo = std::min<int>(lo, media::waveform::packed_low(values[i]));
            hi = std::max<int>(hi, media::waveform::packed_high(values[i]));
        }
        // Gain comes before the clamp, so sound boosted past full scale stops at the band's edge.
        const double low = shown_height(std::clamp(lo / 32767.0 * gain, -1.0, 1.0));
        const double high = shown_height(std::clamp(hi / 32767.0 * gain, -1.0, 1.0));
        const float y0 = centre - static_cast<float>(high) * band / 2;
        const float y1 = centre - static_cast<float>(low) * band / 2;
        // At least 1 pixel high, so silence still shows as a thin line.
        out.push_back(FillShape{0, Rect{x, y0, 1.5f, std::max(y1 - y0, 1.0f)}, colour_of});
    }
}

}  // namespace tavel_app::editor::timeline
