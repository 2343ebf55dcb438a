#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "common/audio_core/audio_error.h"

struct OpusDecoder;

namespace tavel_app::media::sound {

// The decoding of one Opus track through libopus, always at 48,000 Hz, with its leading delay
// (pre-skip) and the trims the container states for each packet.
class OpusTrack {
  public:
    static constexpr int kRate = 48'000;
    static constexpr int kMaxFrames = 5'760;  // 120 ms, the longest Opus packet

    // Damaged "opus_decoder_create: {}" with libopus's text when the decoder cannot be made.
    static std::expected<OpusTrack, common::audio_core::AudioError> create(int channels, uint64_t pre_skip);
    OpusTrack(OpusTrack&& other) noexcept;
    OpusTrack& operator=(OpusTrack&& other) noexcept;
    OpusTrack(const OpusTrack&) = delete;
    OpusTrack& operator=(const OpusTrack&) = delete;
    ~OpusTrack();

    // Decodes one packet (empty data: a lost packet) and returns the interleaved frames that remain
    // after the trims; the span lives until the next call. A packet that cannot be decoded becomes
    // silence as long as the packet itself: its own frame count, else the container's length of
    // it (`container_frames`), else 20 ms.
    std::span<const float> decode(std::span<const uint8_t> data, std::optional<uint64_t> container_frames,
                                  uint64_t trim_start, uint64_t trim_end);

    int channels() const { return channels_; }
    uint64_t pre_skip_left() const { return pre_skip_left_; }

  private:
    OpusTrack(OpusDecoder* decoder, int channels, uint64_t pre_skip);

    OpusDecoder* decoder_ = nullptr;
    int channels_ = 0;
    uint64_t pre_skip_left_ = 0;
    std::vector<float> scratch_;
};

}  // namespace tavel_app::media::sound
