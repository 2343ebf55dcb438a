/*
 * Chooses a whole shrink factor for a picture and averages its rows down by that factor as they
 * arrive. decoding_factor finds a factor whose rounded-up sides fit the limits, and RowReducer
 * uses the same rounding, so both agree on the output size. Rows are pushed from top to bottom;
 * each column block is added into running sums, and a finished band becomes one output row. The
 * output is either a fixed span or a vector that grows row by row.
 */
#include "tavel_app/media/still/downscale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/fatal.h"

namespace tavel_app::media::still {

// A limit of zero counts as 1, so a picture of one pixel fits whatever the limits say.
bool fits_decoded(uint64_t width, uint64_t height, const StillLimits& limits) {
    uint64_t side = std::max<uint64_t>(limits.max_decoded_side, 1);
    uint64_t pixels = std::max<uint64_t>(limits.max_decoded_pixels, 1);
    // Both sides are at most 2^32, so the product of two that passed the side check cannot overflow.
    return width <= side && height <= side && width * height <= pixels;
}

// Rounds up so that a partial last block keeps its own pixel: 5 at factor 2 gives 3. The sum is
// made in 64 bits, since it could wrap in 32.
uint32_t reduced_side(uint32_t side, uint32_t factor) {
    return factor <= 1 ? side : static_cast<uint32_t>((static_cast<uint64_t>(side) + factor - 1) / factor);
}

uint32_t decoding_factor(uint32_t width, uint32_t height, const StillLimits& limits) {
    if (fits_decoded(width, height, limits)) {
        return 1;
    }
    uint64_t side = std::max<uint64_t>(limits.max_decoded_side, 1);
    uint64_t pixels = std::max<uint64_t>(limits.max_decoded_pixels, 1);
    // The smallest factor that brings both sides within the side limit; the pixel limit may ask
    // for more.
    uint64_t f = std::max<uint64_t>({1, (width + side - 1) / side, (height + side - 1) / side});
    // Start near the root of the pixel ratio; the loop then moves up by ones at most a few steps.
    double ratio = static_cast<double>(width) * static_cast<double>(height) / static_cast<double>(pixels);
    f = std::max<uint64_t>(f, static_cast<uint64_t>(std::sqrt(ratio)));
    // With 4000000 pixels allowed and the sides within bounds, 6001 by 6001 starts at 3, where
    // 2001 squared is still too much, and ends at 4 with 1501 squared. It ends because sides
    // shrink to 1 at the latest, which fits.
    while (!fits_decoded(reduced_side(width, static_cast<uint32_t>(f)),
                         reduced_side(height, static_cast<uint32_t>(f)), limits)) {
        ++f;
    }
    return static_cast<uint32_t>(f);
}

// Stride and offset count samples, not bytes. The output sides are computed from factor_, so the
// class must declare factor_ before them, as members are initialised in declaration order.
template <typename T>
RowReducer<T>::RowReducer(uint32_t width, uint32_t height, uint32_t channels, uint32_t factor,
                          std::span<T> out, size_t out_stride, size_t out_offset)
    : width_(width),
      height_(height),
      channels_(channels),
      factor_(std::max<uint32_t>(factor, 1)),
      out_width_(reduced_side(width, factor_)),
      out_height_(reduced_side(height, factor_)),
      out_(out),
      out_stride_(out_stride),
      out_offset_(out_offset) {
    if (channels_ == 0 || out_offset_ + channels_ > out_stride_) {
        common::fatal("a reduced pixel's channels fit its stride");
    }
    if (factor_ > 1) {
        sums_.assign(static_cast<size_t>(out_width_) * channels_, Sum{});
    }
}

template <typename T>
RowReducer<T>::RowReducer(uint32_t width, uint32_t height, uint32_t channels, uint32_t factor,
                          std::vector<T>& out, size_t out_stride, size_t out_offset)
    : RowReducer(width, height, channels, factor, std::span<T>(out), out_stride, out_offset) {
    // Set after the delegated constructor has run; a non-null pointer is what allows output_row to
    // enlarge the output.
    growing_ = &out;
}

template <typename T>
T* RowReducer<T>::output_row(uint32_t out_y) {
    size_t row_samples = static_cast<size_t>(out_width_) * out_stride_;
    size_t needed = (static_cast<size_t>(out_y) + 1) * row_samples;
    if (out_.size() < needed) {
        if (!growing_) {
            common::fatal("a reduced picture fits its output buffer");
        }
        growing_->resize(needed);
        // Resizing may move the vector's storage, so the span is taken anew; row pointers obtained
        // earlier are no longer valid.
        out_ = std::span<T>(*growing_);
    }
    return out_.data() + static_cast<size_t>(out_y) * row_samples + out_offset_;
}

template <typename T>
void RowReducer<T>::push_row(const T* row) {
    // Rows beyond the declared height are ignored.
    if (row_ >= height_) {
        return;
    }
    if (factor_ == 1) {
        T* dst = output_row(row_);
        // One block copy works only when pixels lie without gaps; otherwise each pixel is placed
        // by the stride, and the samples between are left untouched.
        if (out_stride_ == channels_) {
            std::memcpy(dst, row, static_cast<size_t>(width_) * channels_ * sizeof(T));
        } else {
            for (uint32_t x = 0; x < width_; ++x) {
                std::copy(row + static_cast<size_t>(x) * channels_,
                          row + static_cast<size_t>(x + 1) * channels_,
                          dst + static_cast<size_t>(x) * out_stride_);
            }
        }
        ++row_;
        return;
    }
    for (uint32_t x = 0; x < width_; ++x) {
        // At factor 2, columns 0 to 4 go to blocks 0, 0, 1, 1 and 2.
        Sum* sum = sums_.data() + static_cast<size_t>(x / factor_) * channels_;
        const T* src = row + static_cast<size_t>(x) * channels_;
        for (uint32_t c = 0; c < channels_; ++c) {
            sum[c] += static_cast<Sum>(src[c]);
        }
    }
    ++row_;
    ++rows_in_band_;
    // The second condition closes a last band of fewer rows: 5 rows at factor 2 emit after rows 2,
    // 4 and 5.
    if (rows_in_band_ == factor_ || row_ == height_) {
        emit();
    }
}

template <typename T>
void RowReducer<T>::emit() {
    // row_ already counts the row just added, hence the minus one: 2, 4 and 5 at factor 2 give
    // output rows 0, 1 and 2.
    uint32_t out_y = (row_ - 1) / factor_;
    T* out_row = output_row(out_y);
    for (uint32_t ox = 0; ox < out_width_; ++ox) {
        // Edge blocks are divided by the pixels they really hold: width 5 at factor 2 leaves one
        // column for the third block.
        uint32_t columns = std::min(factor_, width_ - ox * factor_);
        uint64_t count = static_cast<uint64_t>(columns) * rows_in_band_;
        Sum* sum = sums_.data() + static_cast<size_t>(ox) * channels_;
        T* dst = out_row + static_cast<size_t>(ox) * out_stride_;
        for (uint32_t c = 0; c < channels_; ++c) {
            if constexpr (std::is_same_v<T, float>) {
                dst[c] = static_cast<float>(sum[c] / static_cast<double>(count));
            } else {
                // Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives 4, where
                // plain division gives 3.
                dst[c] = static_cast<T>((sum[c] + count / 2) / count);
            }
            // Cleared at once, so the next band starts from zero.
            sum[c] = Sum{};
        }
    }
    rows_in_band_ = 0;
}

// The member templates are defined in this source, so other sources can link only the sample types
// instantiated here.
template class RowReducer<uint8_t>;
template class RowReducer<uint16_t>;
template class RowReducer<float>;

}  // namespace tavel_app::media::still
