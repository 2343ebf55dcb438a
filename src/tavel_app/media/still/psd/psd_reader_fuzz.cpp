// libFuzzer target: a PSD or PSB file in memory through the header check and the whole decode,
// once under the standard limits (whatever is allocated must be backed by the file's data) and
// once under small decoded bounds (so that the shrinking paths are taken).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavel_app/media/still/psd/psd_reader.h"

namespace {

using namespace tavel_app::media::still;

void decode(std::span<const uint8_t> file, const StillLimits& limits) {
    auto decoded = psd::decode_psd(file, limits);
    if (!decoded)
        return;
    const StillPixels& pixels = decoded->pixels;
    if (pixels.width == 0 || pixels.height == 0 || pixels.width > limits.max_decoded_side ||
        pixels.height > limits.max_decoded_side ||
        uint64_t{pixels.width} * pixels.height > limits.max_decoded_pixels ||
        pixels.samples.size() != uint64_t{pixels.width} * pixels.height * pixels.channels()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    (void)psd::read_psd_header(file);
    decode(file, StillLimits{});
    StillLimits small;
    small.max_decoded_side = 2048;
    small.max_decoded_pixels = 1'000'000;
    decode(file, small);
    return 0;
}
