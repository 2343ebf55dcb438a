#include "tavel_app/export/sound/sound_blocks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "audio/graph/downmix.h"

namespace tavel_app::export_::sound {
namespace {

// The mix's own fold of 5.1 to stereo: full-scale front, centre and surround of one side sum to 1
// and the LFE is left out.
const std::vector<std::array<float, 2>>& downmix_5_1() {
    static const auto weights = audio::graph::stereo_weights(6);
    return weights;
}

void add_channel(std::span<float> out, uint32_t out_channels, uint32_t to, const float* in, uint64_t frames,
                 float weight) {
    for (uint64_t k = 0; k < frames; ++k)
        out[k * out_channels + to] += weight * in[k];
}

}  // namespace

std::expected<uint64_t, common::media_error::MediaError> interleave_sound_block(const common::audio_core::AudioBuffer& mix,
                                                                         uint32_t out_channels, uint64_t start,
                                                                         std::span<float> out) {
    const auto& channels = mix.channels();
    if (channels.empty() || out_channels == 0)
        return std::unexpected(common::media_error::MediaError::invalid("the sound has no channels"));
    uint64_t length = mix.frames();
    if (start >= length)
        return 0;
    uint64_t n = std::min<uint64_t>(out.size() / out_channels, length - start);
    std::fill_n(out.begin(), n * out_channels, 0.0f);

    const size_t mix_channels = channels.size();
    auto source = [&](size_t c) { return channels[c].data() + start; };
    if (mix_channels == 1) {
        for (uint32_t j = 0; j < out_channels; ++j)
            add_channel(out, out_channels, j, source(0), n, 1.0f);
    } else if (out_channels == 1) {
        float weight = 1.0f / static_cast<float>(mix_channels);
        for (size_t i = 0; i < mix_channels; ++i)
            add_channel(out, 1, 0, source(i), n, weight);
    } else if (mix_channels == 6 && out_channels == 2) {
        // The zero weights are multiplied too, so a NaN on one side reaches both.
        const auto& weights = downmix_5_1();
        for (size_t i = 0; i < 6; ++i) {
            if (weights[i][0] == 0.0f && weights[i][1] == 0.0f)
                continue;
            add_channel(out, 2, 0, source(i), n, weights[i][0]);
            add_channel(out, 2, 1, source(i), n, weights[i][1]);
        }
    } else {
        size_t shared = std::min<size_t>(mix_channels, out_channels);
        for (size_t i = 0; i < shared; ++i)
            add_channel(out, out_channels, static_cast<uint32_t>(i), source(i), n, 1.0f);
    }
    return n;
}

}  // namespace tavel_app::export_::sound
