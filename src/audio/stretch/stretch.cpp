#include "audio/stretch/stretch.h"

#include <rubberband/RubberBandStretcher.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace audio::stretch {
namespace {

using RubberBand::RubberBandStretcher;

uint64_t pinned_length(uint64_t frames, uint32_t from, uint32_t to) {
    return static_cast<uint64_t>(std::llround(static_cast<double>(frames) * to / from));
}

}  // namespace

std::expected<AudioBuffer, AudioError> time_stretch(const AudioBuffer& sound, uint64_t frames, float semitones) {
    const size_t channels = sound.channel_count();
    if (channels == 0) return AudioBuffer::make({}, sound.sample_rate());
    const size_t input = sound.frames();
    if (input == 0 || frames == 0) {
        return AudioBuffer::make(std::vector<std::vector<float>>(channels, std::vector<float>(frames, 0.0f)),
                                 sound.sample_rate());
    }
    constexpr size_t kBlock = 4096;
    try {
        RubberBandStretcher stretcher(sound.sample_rate(), channels,
                                      RubberBandStretcher::OptionProcessOffline |
                                          RubberBandStretcher::OptionEngineFiner,
                                      static_cast<double>(frames) / static_cast<double>(input),
                                      semitones != 0.0f ? std::pow(2.0, semitones / 12.0) : 1.0);
        stretcher.setExpectedInputDuration(input);
        stretcher.setMaxProcessSize(kBlock);
        std::vector<const float*> in(channels);
        for (size_t c = 0; c < channels; ++c) in[c] = sound.channels()[c].data();
        for (size_t at = 0; at < input; at += kBlock) {
            std::vector<const float*> part(channels);
            for (size_t c = 0; c < channels; ++c) part[c] = in[c] + at;
            const size_t n = std::min(kBlock, input - at);
            stretcher.study(part.data(), n, at + n == input);
        }
        std::vector<std::vector<float>> out(channels);
        for (auto& channel : out) channel.reserve(frames);
        std::vector<std::vector<float>> scratch(channels, std::vector<float>(kBlock));
        std::vector<float*> scratch_ptrs(channels);
        for (size_t c = 0; c < channels; ++c) scratch_ptrs[c] = scratch[c].data();
        auto drain = [&] {
            for (int available = stretcher.available(); available > 0; available = stretcher.available()) {
                const size_t got = stretcher.retrieve(scratch_ptrs.data(), std::min<size_t>(available, kBlock));
                const size_t keep = std::min<size_t>(got, frames - out[0].size());
                for (size_t c = 0; c < channels; ++c)
                    out[c].insert(out[c].end(), scratch[c].begin(), scratch[c].begin() + keep);
            }
        };
        for (size_t at = 0; at < input; at += kBlock) {
            std::vector<const float*> part(channels);
            for (size_t c = 0; c < channels; ++c) part[c] = in[c] + at;
            const size_t n = std::min(kBlock, input - at);
            stretcher.process(part.data(), n, at + n == input);
            drain();
        }
        drain();
        if (out[0].empty()) return std::unexpected(AudioError::invalid("audio too short to stretch"));
        for (auto& channel : out) channel.resize(frames, 0.0f);
        return AudioBuffer::make(std::move(out), sound.sample_rate());
    } catch (const std::exception&) {
        return std::unexpected(AudioError::invalid("audio too short to stretch"));
    }
}

std::expected<std::vector<float>, AudioError> resample_channel(std::span<const float> samples, uint32_t from,
                                                               uint32_t to) {
    if (to == 0 || from == 0) return std::unexpected(AudioError::invalid("sample rate 0"));
    const uint64_t length = pinned_length(samples.size(), from, to);
    std::vector<float> out(length, 0.0f);
    if (from == to) {
        std::copy(samples.begin(), samples.end(), out.begin());
        return out;
    }
    if (samples.empty() || length == 0) return out;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    size_t done = 0;
    soxr_error_t error = soxr_oneshot(from, to, 1, samples.data(), samples.size(), nullptr, out.data(),
                                      out.size(), &done, &io, &quality, nullptr);
    if (error != nullptr) return std::unexpected(AudioError::invalid(error));
    return out;
}

std::expected<AudioBuffer, AudioError> resample(const AudioBuffer& sound, uint32_t rate) {
    if (rate == 0) return std::unexpected(AudioError::invalid("sample rate 0"));
    std::vector<std::vector<float>> channels;
    channels.reserve(sound.channel_count());
    for (const auto& channel : sound.channels()) {
        auto converted = resample_channel(channel, sound.sample_rate(), rate);
        if (!converted) return std::unexpected(converted.error());
        channels.push_back(std::move(*converted));
    }
    return AudioBuffer::make(std::move(channels), rate);
}

// ---- real-time pitch shift ----------------------------------------------------------------------

struct PitchShifter::Engine {
    RubberBandStretcher stretcher;
    Engine(size_t channels, uint32_t rate, double semitones)
        : stretcher(std::max<uint32_t>(rate, 1), channels,
                    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
                        RubberBandStretcher::OptionPitchHighConsistency,
                    1.0, std::pow(2.0, semitones / 12.0)) {
        stretcher.setMaxProcessSize(kChunk);
    }
};

namespace {
constexpr size_t kFifoSlack = 8 * PitchShifter::kChunk;
}

PitchShifter::PitchShifter(size_t channels, uint32_t rate, double semitones)
    : engine_(std::make_unique<Engine>(channels, rate, semitones)),
      channels_(channels),
      in_(channels, std::vector<float>(kChunk)),
      out_(channels, std::vector<float>(kChunk)),
      in_ptrs_(channels),
      out_ptrs_(channels) {
    for (size_t c = 0; c < channels; ++c) {
        in_ptrs_[c] = in_[c].data();
        out_ptrs_[c] = out_[c].data();
    }
    // Rubber Band hands out its output in bursts that trail the input by an amount that depends on
    // the rate and the transposition. Measure the largest trail on silence once, so that a fixed
    // delay covers it and the output never runs dry.
    auto& rb = engine_->stretcher;
    for (auto& channel : in_) std::fill(channel.begin(), channel.end(), 0.0f);
    int64_t fed = 0, got = 0, worst = 0;
    for (int i = 0; i < 48; ++i) {
        rb.process(in_ptrs_.data(), kChunk, false);
        fed += kChunk;
        for (int available = rb.available(); available > 0; available = rb.available())
            got += rb.retrieve(out_ptrs_.data(), std::min<size_t>(available, kChunk));
        worst = std::max(worst, fed - got);
    }
    rb.reset();
    latency_ = static_cast<size_t>(worst) + kChunk;
    fifo_.assign(channels, std::vector<float>(latency_ + kFifoSlack, 0.0f));
    prefill();
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::prefill() {
    for (auto& ring : fifo_) std::fill(ring.begin(), ring.end(), 0.0f);
    fifo_read_ = 0;
    fifo_count_ = latency_;
}

void PitchShifter::set_semitones(double semitones) {
    engine_->stretcher.setPitchScale(std::pow(2.0, semitones / 12.0));
}

void PitchShifter::reset() {
    engine_->stretcher.reset();
    prefill();
}

void PitchShifter::process(std::span<std::vector<float>> channels, size_t start, size_t end) {
    if (channels.size() < channels_ || channels_ == 0) return;
    auto& rb = engine_->stretcher;
    const size_t capacity = fifo_[0].size();
    for (size_t at = start; at < end; at += kChunk) {
        const size_t n = std::min(kChunk, end - at);
        for (size_t c = 0; c < channels_; ++c) std::copy_n(channels[c].begin() + at, n, in_[c].begin());
        rb.process(in_ptrs_.data(), n, false);
        for (int available = rb.available(); available > 0; available = rb.available()) {
            const size_t got = rb.retrieve(out_ptrs_.data(), std::min<size_t>(available, kChunk));
            const size_t room = capacity - fifo_count_;
            const size_t keep = std::min(got, room);
            for (size_t c = 0; c < channels_; ++c) {
                size_t w = (fifo_read_ + fifo_count_) % capacity;
                for (size_t i = 0; i < keep; ++i, w = w + 1 == capacity ? 0 : w + 1) fifo_[c][w] = out_[c][i];
            }
            fifo_count_ += keep;
        }
        const size_t take = std::min(n, fifo_count_);
        for (size_t c = 0; c < channels_; ++c) {
            float* dst = channels[c].data() + at;
            size_t r = fifo_read_;
            // When the stretcher trails further than measured, the gap is silence.
            for (size_t i = 0; i < n - take; ++i) dst[i] = 0.0f;
            for (size_t i = n - take; i < n; ++i, r = r + 1 == capacity ? 0 : r + 1) dst[i] = fifo_[c][r];
        }
        fifo_read_ = (fifo_read_ + take) % capacity;
        fifo_count_ -= take;
    }
}

}  // namespace audio::stretch
