/*
 * Turns planar float channels into interleaved output frames and changes the channel count on the
 * way. Both interleave_sound_block overloads end in the planar one, which clears the frames it
 * will write and then adds weighted channels into them. ExportSound keeps a read position over
 * either a whole buffer or channels filled by a callback, and moves it by the frames written, so
 * its blocks come out in order and cannot be read twice.
 */
#include "tavel_app/export/sound/sound_blocks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "audio/graph/downmix.h"

namespace tavel_app::export_::sound {
namespace {

// The mix's own fold of 5.1 to stereo, at the ITU levels (centre and surrounds 3 dB down, the LFE
// left out).
const std::vector<std::array<float, 2>>& downmix_5_1() {
    // Built on the first call and kept, so the returned reference stays valid and later blocks
    // reuse the weights.
    static const auto weights = audio::graph::stereo_weights(6);
    return weights;
}

// Adds rather than assigns, so several sources can sum into one output channel; the caller has to
// clear the frames first. With two output channels, `to` = 1 touches out[1], out[3], out[5] and so
// on.
void add_channel(std::span<float> out, uint32_t out_channels, uint32_t to, const float* in, uint64_t frames,
                 float weight) {
    for (uint64_t k = 0; k < frames; ++k)
        out[k * out_channels + to] += weight * in[k];
}

}  // namespace

std::expected<uint64_t, common::media_error::MediaError> interleave_sound_block(std::span<const float* const> channels,
                                                                         uint64_t frames, uint32_t out_channels,
                                                                         std::span<float> out) {
    if (channels.empty() || out_channels == 0)
        return std::unexpected(common::media_error::MediaError::invalid("the sound has no channels"));
    // Whole frames only: a span of 9 values for 2 channels holds 4 frames, and the ninth value is
    // left as it was.
    uint64_t n = std::min<uint64_t>(out.size() / out_channels, frames);
    // add_channel accumulates, so old values would leak into the sum. Output channels that no
    // source reaches stay silent through this too.
    std::fill_n(out.begin(), n * out_channels, 0.0f);

    const size_t mix_channels = channels.size();
    auto source = [&](size_t c) { return channels[c]; };
    if (mix_channels == 1) {
        for (uint32_t j = 0; j < out_channels; ++j)
            add_channel(out, out_channels, j, source(0), n, 1.0f);
    } else if (out_channels == 1) {
        // The mean cannot grow louder than its loudest input: 1.0 and 0.0 give 0.5.
        float weight = 1.0f / static_cast<float>(mix_channels);
        for (size_t i = 0; i < mix_channels; ++i)
            add_channel(out, 1, 0, source(i), n, weight);
    } else if (mix_channels == 6 && out_channels == 2) {
        // The zero weights are multiplied too, so a NaN on one side reaches both.
        const auto& weights = downmix_5_1();
        for (size_t i = 0; i < 6; ++i) {
            // A channel with no weight on either side is passed over whole, so a NaN in it does
            // not reach the output.
            if (weights[i][0] == 0.0f && weights[i][1] == 0.0f)
                continue;
            add_channel(out, 2, 0, source(i), n, weights[i][0]);
            add_channel(out, 2, 1, source(i), n, weights[i][1]);
        }
    } else {
        // Surplus sources are dropped and surplus outputs stay at zero.
        size_t shared = std::min<size_t>(mix_channels, out_channels);
        for (size_t i = 0; i < shared; ++i)
            add_channel(out, out_channels, static_cast<uint32_t>(i), source(i), n, 1.0f);
    }
    return n;
}

std::expected<uint64_t, common::media_error::MediaError> interleave_sound_block(const common::audio_core::AudioBuffer& mix,
                                                                         uint32_t out_channels, uint64_t start,
                                                                         std::span<float> out) {
    const auto& channels = mix.channels();
    if (channels.empty() || out_channels == 0)
        return std::unexpected(common::media_error::MediaError::invalid("the sound has no channels"));
    uint64_t length = mix.frames();
    // Reading at or past the end is a normal 0, not an error, and the return keeps `length -
    // start` from wrapping.
    if (start >= length)
        return 0;
    std::vector<const float*> from(channels.size());
    for (size_t c = 0; c < channels.size(); ++c)
        from[c] = channels[c].data() + start;
    return interleave_sound_block(from, length - start, out_channels, out);
}

ExportSound::ExportSound(common::audio_core::AudioBuffer whole)
    : rate_(whole.sample_rate()),
      channels_(static_cast<uint32_t>(whole.channel_count())),
      frames_(whole.frames()) {
    // The initialisers have already read the rate, channel count and length, so the buffer can be
    // moved away here.
    whole_.emplace(std::move(whole));
}

ExportSound::ExportSound(uint32_t sample_rate, uint32_t channels, uint64_t frames, NextFrames next)
    : next_(std::move(next)), rate_(sample_rate), channels_(channels), frames_(frames), block_(channels) {}

std::expected<uint64_t, common::media_error::MediaError> ExportSound::interleave_next(uint32_t out_channels,
                                                                                      std::span<float> out) {
    if (channels_ == 0 || out_channels == 0)
        return std::unexpected(common::media_error::MediaError::invalid("the sound has no channels"));
    if (whole_) {
        auto n = interleave_sound_block(*whole_, out_channels, position_, out);
        if (n)
            position_ += *n;
        return n;
    }
    // position_ never passes frames_, so the difference cannot wrap. With 10,000 frames and room
    // for 4096, the reads give 4096, 4096, 1808 and then 0 without calling next_.
    const uint64_t n = std::min<uint64_t>(out.size() / out_channels, frames_ - position_);
    if (n == 0)
        return 0;
    std::vector<float*> into(channels_);
    for (uint32_t c = 0; c < channels_; ++c) {
        // Zeroed so that samples next_ leaves unwritten are silent rather than left from the last
        // block. The pointer is taken afterwards because assign may reallocate.
        block_[c].assign(n, 0.0f);
        into[c] = block_[c].data();
    }
    next_(n, into);
    std::vector<const float*> from(into.begin(), into.end());
    auto written = interleave_sound_block(from, n, out_channels, out);
    if (written)
        position_ += *written;
    return written;
}

}  // namespace tavel_app::export_::sound
