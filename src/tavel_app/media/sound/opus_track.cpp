/*
 * Turns Opus packets into interleaved float frames through one libopus decoder. Packets must come
 * in stream order, since the decoder's state and the delay still to be dropped carry over from
 * call to call. decode() settles how long a packet ought to be, decodes or conceals it into one
 * reused buffer, and returns the part that survives the trims. The decoder handle belongs to one
 * object at a time and moves with it.
 */
#include "tavel_app/media/sound/opus_track.h"

#include <algorithm>
#include <string>

#include <opus/opus.h>

namespace tavel_app::media::sound {

namespace {

constexpr uint64_t kLostPacketFrames = 960;  // 20 ms, when nothing tells a packet's length

std::string opus_error_text(int code) {
    // Zero is turned away as well, so a missing decoder with a clean code does not read as
    // "success".
    if (code > -1 || code < -7) {
        return "unknown error";
    }
    return opus_strerror(code);
}

}  // namespace

std::expected<OpusTrack, common::audio_core::AudioError> OpusTrack::create(int channels, uint64_t pre_skip) {
    int rc = OPUS_OK;
    OpusDecoder* decoder = opus_decoder_create(kRate, channels, &rc);
    if (rc != OPUS_OK || !decoder) {
        if (decoder) {
            opus_decoder_destroy(decoder);
        }
        return std::unexpected(
            common::audio_core::AudioError::damaged("opus_decoder_create: " + opus_error_text(rc)));
    }
    return OpusTrack(decoder, channels, pre_skip);
}

OpusTrack::OpusTrack(OpusDecoder* decoder, int channels, uint64_t pre_skip)
    : decoder_(decoder), channels_(channels), pre_skip_left_(pre_skip) {
    // decode() tells libopus there is room for kMaxFrames, so the buffer must hold that many for
    // every channel: 11,520 floats for stereo.
    scratch_.resize(static_cast<size_t>(channels) * kMaxFrames);
}

OpusTrack::OpusTrack(OpusTrack&& other) noexcept
    : decoder_(other.decoder_),
      channels_(other.channels_),
      pre_skip_left_(other.pre_skip_left_),
      scratch_(std::move(other.scratch_)) {
    // The null handle keeps the moved-from object's destructor from destroying the decoder a
    // second time.
    other.decoder_ = nullptr;
}

OpusTrack& OpusTrack::operator=(OpusTrack&& other) noexcept {
    if (this != &other) {
        if (decoder_) {
            opus_decoder_destroy(decoder_);
        }
        decoder_ = other.decoder_;
        channels_ = other.channels_;
        pre_skip_left_ = other.pre_skip_left_;
        scratch_ = std::move(other.scratch_);
        other.decoder_ = nullptr;
    }
    return *this;
}

OpusTrack::~OpusTrack() {
    if (decoder_) {
        opus_decoder_destroy(decoder_);
    }
}

std::span<const float> OpusTrack::decode(std::span<const uint8_t> data,
                                         std::optional<uint64_t> container_frames, uint64_t trim_start,
                                         uint64_t trim_end) {
    // The packet's own length: what its table of contents says, else what the container says.
    uint64_t own = 0;
    if (!data.empty()) {
        int n = opus_packet_get_nb_samples(data.data(), static_cast<opus_int32>(data.size()), kRate);
        own = n > 0 ? static_cast<uint64_t>(n) : 0;
    }
    if (own == 0 && container_frames && *container_frames > 0) {
        own = *container_frames;
    }
    if (own == 0) {
        own = kLostPacketFrames;
    }
    // The length may be the container's claim; capped, it cannot run past the buffer when silence
    // is written.
    own = std::min<uint64_t>(own, kMaxFrames);

    int decoded = 0;
    if (data.empty()) {
        // Concealment needs the length of what is missing, in whole 2.5 ms steps.
        int frames = static_cast<int>(own / 120 * 120);
        // 1,000 missing frames are concealed as 960; fewer than 120 make no whole step, and the -1
        // sends them to the silence below.
        decoded = frames > 0 ? opus_decode_float(decoder_, nullptr, 0, scratch_.data(), frames, 0) : -1;
    } else {
        decoded = opus_decode_float(decoder_, data.data(), static_cast<opus_int32>(data.size()),
                                    scratch_.data(), kMaxFrames, 0);
    }
    uint64_t n = 0;
    if (decoded < 0) {
        n = own;
        std::fill_n(scratch_.begin(), static_cast<size_t>(n * static_cast<uint64_t>(channels_)), 0.0f);
    } else {
        n = static_cast<uint64_t>(decoded);
    }

    // The container's start trim of a packet is the leading delay where it states one, so it
    // counts against the delay rather than coming on top of it.
    pre_skip_left_ -= std::min(pre_skip_left_, trim_start);
    uint64_t start = std::min(trim_start, n);
    // Never before `start`, so `end - start` cannot wrap when the trims exceed the packet.
    uint64_t end = std::max(start, n > trim_end ? n - trim_end : 0);
    // A delay longer than the packet carries over: 1,200 against packets of 480 leaves 720, then
    // 240, and the third packet yields 240 frames.
    uint64_t skip = std::min(pre_skip_left_, end - start);
    pre_skip_left_ -= skip;
    start += skip;
    const size_t c = static_cast<size_t>(channels_);
    return std::span<const float>(scratch_.data() + start * c, (end - start) * c);
}

}  // namespace tavel_app::media::sound
