#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::still {

// Whether a picture of this size is within the decoded bounds of the limits.
bool fits_decoded(uint64_t width, uint64_t height, const StillLimits& limits);

// The smallest whole factor f for which ⌈width / f⌉ × ⌈height / f⌉ is within the decoded bounds;
// 1 when the picture fits as it is.
uint32_t decoding_factor(uint32_t width, uint32_t height, const StillLimits& limits);

// ⌈side / factor⌉.
uint32_t reduced_side(uint32_t side, uint32_t factor);

// Shrinks a picture that arrives row by row, top first, by a whole factor: each output sample is
// the average of the factor × factor block it covers (fewer at the right and bottom edges), so a
// decoder never holds more than one row of the full picture. With factor 1 rows are copied. The
// output grows row by row as the rows arrive, so a file that declares a large picture but holds
// little data never makes it large; a buffer sized beforehand is written in place.
template <typename T>
class RowReducer {
    static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, float>);

  public:
    // Input rows hold width × channels samples. Output pixel i's channel c goes to
    // out[i × out_stride + out_offset + c]; `out` is kept by reference and outlives the reducer.
    RowReducer(uint32_t width, uint32_t height, uint32_t channels, uint32_t factor, std::vector<T>& out,
               size_t out_stride, size_t out_offset);
    // The same into a buffer that already holds the whole reduced picture.
    RowReducer(uint32_t width, uint32_t height, uint32_t channels, uint32_t factor, std::span<T> out,
               size_t out_stride, size_t out_offset);

    // Takes the next row; rows beyond the picture's height are ignored.
    void push_row(const T* row);

    uint32_t out_width() const { return out_width_; }
    uint32_t out_height() const { return out_height_; }
    // Whether every row of the picture has arrived.
    bool complete() const { return row_ == height_; }

  private:
    using Sum = std::conditional_t<std::is_same_v<T, float>, double, uint64_t>;
    void emit();
    T* output_row(uint32_t out_y);

    uint32_t width_, height_, channels_, factor_;
    uint32_t out_width_, out_height_;
    std::vector<T>* growing_ = nullptr;
    std::span<T> out_;
    size_t out_stride_, out_offset_;
    uint32_t row_ = 0;
    uint32_t rows_in_band_ = 0;
    std::vector<Sum> sums_;
};

extern template class RowReducer<uint8_t>;
extern template class RowReducer<uint16_t>;
extern template class RowReducer<float>;

}  // namespace tavel_app::media::still
