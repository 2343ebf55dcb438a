#pragma once

#include <cstdint>
#include <memory>

struct SwsContext;

namespace platform::media_out {

// BGRA (full range) to BT.709 limited-range 4:2:0 planes of the same size. With more than one
// thread the library converts a frame in row bands at once, each band reading the whole picture,
// so the bytes are those of one conversion of the whole frame.
class YuvConversion {
  public:
    // Nothing when the library refuses the sizes.
    static std::unique_ptr<YuvConversion> create(int width, int height, int threads);
    ~YuvConversion();
    YuvConversion(const YuvConversion&) = delete;
    YuvConversion& operator=(const YuvConversion&) = delete;

    // bgra: height rows of width × 4 bytes, packed. Returns a library error code, or 0.
    int convert(const uint8_t* bgra, uint8_t* const planes[3], const int strides[3]);

  private:
    YuvConversion(SwsContext* scaler, int width, int height, int threads)
        : scaler_(scaler), width_(width), height_(height), threads_(threads) {}

    SwsContext* scaler_;
    int width_;
    int height_;
    int threads_;
};

}  // namespace platform::media_out
