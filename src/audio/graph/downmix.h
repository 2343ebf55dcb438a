#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

// Sounds of more than two channels folded to stereo where they enter the mix.
namespace audio::graph {

// The left and right weight of each channel of a sound of `channels` channels in the standard
// order of that count (3: L R C; 4: L R C Cs; 5: L R C Ls Rs; 6: L R C LFE Ls Rs; 7: L R C LFE Cs
// Ls Rs; 8: L R C LFE Ls Rs Lss Rss), at the levels of ITU-R BS.775: fronts weigh 1 on their side,
// the centres 1/sqrt 2 on both, the other channels 1/sqrt 2 on their side and the low-frequency
// channel nothing, L = FL + 0.707 C + 0.707 SL. Nothing is scaled, so a fold sounds as loud as its
// channels did. Beyond eight channels the first eight are weighed as eight and the rest are left
// out. One or two channels give themselves.
std::vector<std::array<float, 2>> stereo_weights(size_t channels);

// Frames begin .. end of every channel as two channels (one channel stays one), weighed by
// stereo_weights. A folded sample that would pass full scale is held at it: only those samples
// change, so a loud burst anywhere in a file leaves a quiet part of it as loud as it was, and a
// part folds exactly as it does within the whole.
std::vector<std::vector<float>> fold_to_stereo(std::span<const std::vector<float>> channels, size_t begin,
                                               size_t end);

}  // namespace audio::graph
