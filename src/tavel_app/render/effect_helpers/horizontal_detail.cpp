#include "tavel_app/render/effect_helpers/horizontal_detail.h"

#include <cstdlib>

namespace tavel_app::render::effect_helpers {

double horizontal_detail(uint32_t width, std::span<const uint8_t> bytes) {
    const size_t pixels = bytes.size() / 4;
    if (pixels < 2) return 0.0;
    const size_t row = width == 0 ? pixels : width;
    double sum = 0.0;
    for (size_t j = 1; j < pixels; ++j) {
        if (j % row == 0) continue;  // the pair would cross from one row into the next
        sum += std::abs(static_cast<int>(bytes[4 * (j - 1) + 1]) - static_cast<int>(bytes[4 * j + 1]));
    }
    return sum;
}

}  // namespace tavel_app::render::effect_helpers
