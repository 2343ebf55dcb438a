/*
 * Turns a range of frames from audio with any number of channels into at most two channels. Mono
 * and stereo are copied through, while wider audio is mixed with a left and right gain per
 * channel, which stereo_weights derives from a table of seats chosen by channel count. No state is
 * kept between calls.
 */
#include "audio/graph/downmix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace audio::graph {
namespace {

enum class Place { Left, Right, Both, Unused };

// Where each channel of the standard layouts sounds, and its weight before scaling.
struct Seat {
    Place place;
    float weight;
};

// The levels of ITU-R BS.775: a centre or surround channel sounds 3 dB down on its side(s).
const float kRoot = std::sqrt(0.5f);
const Seat kL{Place::Left, 1.0}, kR{Place::Right, 1.0}, kC{Place::Both, kRoot}, kLfe{Place::Unused, 0.0},
    kLs{Place::Left, kRoot}, kRs{Place::Right, kRoot};

// Seats are in channel order; counts above 8 share the 8-channel row.
std::vector<Seat> layout(size_t channels) {
    switch (std::min<size_t>(channels, 8)) {
        case 3: return {kL, kR, kC};
        case 4: return {kL, kR, kC, kC};
        case 5: return {kL, kR, kC, kLs, kRs};
        case 6: return {kL, kR, kC, kLfe, kLs, kRs};
        case 7: return {kL, kR, kC, kLfe, kC, kLs, kRs};
        case 8: return {kL, kR, kC, kLfe, kLs, kRs, kLs, kRs};
        default: return {};
    }
}

}  // namespace

std::vector<std::array<float, 2>> stereo_weights(size_t channels) {
    if (channels == 1) return {{1.0f, 1.0f}};
    if (channels == 2) return {{1.0f, 0.0f}, {0.0f, 1.0f}};
    const std::vector<Seat> seats = layout(channels);
    // Sized by the channels, not the seats: with 10 channels, the last two keep zero weights and
    // stay silent.
    std::vector<std::array<float, 2>> out(channels, {0.0f, 0.0f});
    for (size_t i = 0; i < seats.size(); ++i) {
        const Seat& s = seats[i];
        if (s.place == Place::Left || s.place == Place::Both) out[i][0] = s.weight;
        if (s.place == Place::Right || s.place == Place::Both) out[i][1] = s.weight;
    }
    return out;
}

std::vector<std::vector<float>> fold_to_stereo(std::span<const std::vector<float>> channels, size_t begin,
                                               size_t end) {
    // An inverted range becomes empty; the caller must keep `end` within every channel, as nothing
    // here checks it.
    end = std::max(begin, end);
    if (channels.size() <= 2) {
        std::vector<std::vector<float>> out;
        // Mono stays one channel, and samples on this path are not clamped.
        for (const auto& c : channels) out.emplace_back(c.begin() + begin, c.begin() + end);
        return out;
    }
    std::vector<std::vector<float>> out(2, std::vector<float>(end - begin, 0.0f));
    const auto weights = stereo_weights(channels.size());
    for (size_t c = 0; c < channels.size(); ++c) {
        for (size_t side = 0; side < 2; ++side) {
            const float w = weights[c][side];
            if (w == 0.0f) continue;
            const float* src = channels[c].data() + begin;
            float* dst = out[side].data();
            for (size_t i = 0; i < end - begin; ++i) dst[i] += w * src[i];
        }
    }
    // The weights can sum past 1: six channels all at 1.0 give 1 + 0.707 + 0.707 = 2.414 on each
    // side, cut to 1.
    for (auto& side : out)
        for (float& v : side) v = std::min(std::max(v, -1.0f), 1.0f);
    return out;
}

}  // namespace audio::graph
