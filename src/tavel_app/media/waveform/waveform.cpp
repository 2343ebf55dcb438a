/*
 * Reduces sound to packed low and high values at three resolutions. Streamed samples go through
 * feed, which folds frames into one open pair per channel and writes a value to the finest level
 * after 256 of them; a fully decoded sound goes through compute_waveform_peaks instead. Both
 * routes then derive each coarser level from the one below it, so the samples are read once. The
 * open pairs and their frame count carry over from block to block, so a stretch may span several
 * blocks, and build has to close the last one.
 */
#include "tavel_app/media/waveform/waveform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <tbb/parallel_for.h>

namespace tavel_app::media::waveform {
namespace {

using common::media_error::MediaError;

// Halves round away from zero: 0.5 gives 16,383.5 and becomes 16,384. Callers replace or skip NaN
// beforehand, because NaN passes through both clamps and its conversion to an integer is
// undefined.
int16_t to_level(float sample) {
    // The clamp comes first, so -32,768 never occurs; 32,767 x a float is exact in a double.
    double scaled = static_cast<double>(std::clamp(sample, -1.0f, 1.0f)) * 32767.0;
    return static_cast<int16_t>(std::clamp(std::round(scaled), -32768.0, 32767.0));
}

// Merges runs of 16 values, rounding the count up: 17 values give 2 and none give none. A low of
// 32,767 with a high of -32,767, left by a stretch of NaN, changes nothing when merged with real
// values.
std::vector<uint32_t> combine_by_16(const std::vector<uint32_t>& finer) {
    std::vector<uint32_t> out;
    out.reserve((finer.size() + 15) / 16);
    for (size_t start = 0; start < finer.size(); start += 16) {
        int16_t low = 32767;
        int16_t high = -32768;
        for (size_t i = start; i < std::min(start + 16, finer.size()); ++i) {
            low = std::min(low, packed_low(finer[i]));
            high = std::max(high, packed_high(finer[i]));
        }
        out.push_back(pack(low, high));
    }
    return out;
}

WaveLevel upper_level(const WaveLevel& finer) {
    WaveLevel level;
    level.frames_per_value = finer.frames_per_value * 16;
    level.channels.reserve(finer.channels.size());
    for (const auto& channel : finer.channels)
        level.channels.push_back(combine_by_16(channel));
    return level;
}

}  // namespace

// The casts to uint16_t stop sign extension. Without them a negative low would fill bits 16 to 31
// and destroy the high; with them pack(-1, 1) is 0x0001FFFF.
uint32_t pack(int16_t low, int16_t high) {
    return uint32_t{static_cast<uint16_t>(low)} | uint32_t{static_cast<uint16_t>(high)} << 16;
}

int16_t packed_low(uint32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

int16_t packed_high(uint32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value >> 16));
}

WaveformBuilder::WaveformBuilder(uint64_t channel_count, uint32_t sample_rate)
    : level0_(channel_count),
      open_pairs_(channel_count, kEmpty),
      channel_count_(channel_count),
      sample_rate_(sample_rate) {}

std::expected<void, MediaError> WaveformBuilder::feed(std::span<const float> samples, uint64_t channel_count,
                                                      uint32_t sample_rate) {
    if (channel_count != channel_count_ || sample_rate != sample_rate_)
        return std::unexpected(MediaError::damaged("the audio changes format midway"));
    // Also keeps the division below from dividing by zero.
    if (channel_count_ == 0)
        return {};
    // Rounds down, so leftover samples of a partial frame are dropped and not carried into the
    // next block.
    const uint64_t frames = samples.size() / channel_count_;
    // Written as a subtraction so that it cannot wrap: frames_ never exceeds max_frames, while
    // adding a huge block to it could overflow.
    if (frames > max_frames - frames_)
        return std::unexpected(MediaError::limit("the sound is longer than allowed"));

    const float* sample = samples.data();
    for (uint64_t f = 0; f < frames; ++f) {
        // The pairs are in channel order, which is also the order of the samples within an
        // interleaved frame.
        for (Pair& pair : open_pairs_) {
            float s = std::isfinite(*sample) ? *sample : 0.0f;
            ++sample;
            pair.low = std::min(pair.low, s);
            pair.high = std::max(pair.high, s);
        }
        // open_frames_ does not yet count this frame, so at 255 the frame just folded in is the
        // 256th and the stretch is full.
        if (open_frames_ == frames_per_value - 1)
            flush_block();
        else
            ++open_frames_;
    }
    frames_ += frames;
    return {};
}

void WaveformBuilder::flush_block() {
    // Without an open frame the pairs are empty and would pack as low above high.
    if (open_frames_ == 0)
        return;
    for (size_t c = 0; c < open_pairs_.size(); ++c) {
        level0_[c].push_back(pack(to_level(open_pairs_[c].low), to_level(open_pairs_[c].high)));
        // Resetting to the reversed extremes lets the first sample of the next stretch replace
        // both bounds.
        open_pairs_[c] = kEmpty;
    }
    open_frames_ = 0;
}

Waveform Waveform::build(WaveformBuilder builder, const document::Fingerprint& fingerprint) {
    if (builder.open_frames_ != 0)
        builder.flush_block();
    Waveform out;
    out.levels[0].frames_per_value = WaveformBuilder::frames_per_value;
    out.levels[0].channels = std::move(builder.level0_);
    // The order matters: the finest level must be in place before this one is built, and this one
    // before the next.
    out.levels[1] = upper_level(out.levels[0]);
    out.levels[2] = upper_level(out.levels[1]);
    out.frames = builder.frames_;
    out.sample_rate = builder.sample_rate_;
    out.fingerprint = fingerprint;
    return out;
}

Waveform Waveform::from_peaks(std::vector<std::vector<uint32_t>> level0, uint64_t frames, uint32_t sample_rate) {
    Waveform out;
    out.levels[0].frames_per_value = WaveformBuilder::frames_per_value;
    out.levels[0].channels = std::move(level0);
    out.levels[1] = upper_level(out.levels[0]);
    out.levels[2] = upper_level(out.levels[1]);
    out.frames = frames;
    out.sample_rate = sample_rate;
    return out;
}

std::vector<std::vector<uint32_t>> compute_waveform_peaks(const std::vector<std::vector<float>>& channels) {
    std::vector<std::vector<uint32_t>> out(channels.size());
    // Each task writes only its own element of out, which is sized beforehand, so no lock is
    // needed.
    tbb::parallel_for(size_t{0}, channels.size(), [&](size_t c) {
        const std::vector<float>& samples = channels[c];
        const size_t per = WaveformBuilder::frames_per_value;
        std::vector<uint32_t>& pairs = out[c];
        pairs.reserve((samples.size() + per - 1) / per);
        for (size_t start = 0; start < samples.size(); start += per) {
            float low = std::numeric_limits<float>::max();
            float high = -std::numeric_limits<float>::max();
            const size_t end = std::min(start + per, samples.size());
            for (size_t i = start; i < end; ++i) {
                const float v = samples[i];
                // Only NaN is left out here. An infinite sample stays and clamps to full scale,
                // whereas feed counts it as 0.0.
                if (std::isnan(v)) continue;
                low = std::min(low, v);
                high = std::max(high, v);
            }
            pairs.push_back(pack(to_level(low), to_level(high)));
        }
    });
    return out;
}

MediaError no_sound() {
    return MediaError::unsupported("the file has no sound");
}

}  // namespace tavel_app::media::waveform
