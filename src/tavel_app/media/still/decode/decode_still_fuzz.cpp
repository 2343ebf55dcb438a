// libFuzzer target: a still file in memory sniffed, sized and decoded as the importer does it.
// The decoded bounds are smaller than the standard ones so that a picture decoded within them
// stays small; what a file may declare keeps the standard bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavel_app/media/still/decode/still_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavel_app::media::still;
    const std::span<const uint8_t> bytes(data, size);
    auto format = decode::sniff_still_format(bytes);
    if (!format)
        return 0;
    StillLimits limits;
    limits.max_decoded_side = 2048;
    limits.max_decoded_pixels = 1'000'000;
    (void)decode::read_still_size(bytes, *format, limits);
    auto decoded = decode::decode_still(bytes, *format, limits);
    if (!decoded)
        return 0;
    const StillPixels& pixels = decoded->pixels;
    if (pixels.width == 0 || pixels.height == 0 || pixels.width > limits.max_decoded_side ||
        pixels.height > limits.max_decoded_side ||
        uint64_t{pixels.width} * pixels.height > limits.max_decoded_pixels ||
        pixels.samples.size() != uint64_t{pixels.width} * pixels.height * pixels.channels()) {
        std::abort();
    }
    return 0;
}
