#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "color-core/lut/lut_error.h"
#include "hash/blake3.h"

namespace color_core::lut {

using Rgb = std::array<float, 3>;

// The table of a cube file, never changed after parsing.
struct CubeLutData {
    std::string title;  // at most 256 characters
    std::optional<std::vector<Rgb>> shaper;
    std::uint64_t shaper_size = 0;  // 0, or 2 to 65,536
    // N × N × N points; (r, g, b) lies at (b × N + g) × N + r, red running fastest.
    std::optional<std::vector<Rgb>> cube;
    std::uint64_t cube_size = 0;  // N: 0, or 2 to 129
    std::array<float, 2> cube_input_range = {0.0f, 1.0f};
    Rgb domain_min = {0.0f, 0.0f, 0.0f};
    Rgb domain_max = {1.0f, 1.0f, 1.0f};
};

// A colour look-up table read from a cube text file. Copies share the table and the file bytes.
class CubeLut {
  public:
    const std::shared_ptr<const CubeLutData>& data() const { return data_; }
    // The file exactly as read, byte-order mark included.
    const std::shared_ptr<const std::vector<std::uint8_t>>& source_bytes() const { return source_bytes_; }
    // The BLAKE3 digest of the file bytes: the table's key wherever one is needed.
    const hash::Digest& content_id() const { return content_id_; }

    // The colour through the table (tetrahedral between cube points), not clamped. Works on
    // whatever encoding the caller passes; a not-a-number channel counts as 0.
    Rgb apply(const Rgb& color) const;
    // `apply` for n colours of three floats each, to the bit; out may be rgb itself.
    void apply_n(const float* rgb, float* out, std::size_t n) const;

    // The table as the float list a GPU pass reads: a 16-entry header (shaper points, cube size,
    // cube input range, domain minimum, 0, domain maximum, zeros), then the shaper points and the
    // cube points, three floats each.
    std::vector<float> to_gpu_table() const;

  private:
    friend std::expected<CubeLut, LutError> parse_cube_lut(std::span<const std::uint8_t> bytes);

    CubeLut(std::shared_ptr<const CubeLutData> data, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
            const hash::Digest& id)
        : data_(std::move(data)), source_bytes_(std::move(bytes)), content_id_(id) {}

    std::shared_ptr<const CubeLutData> data_;
    std::shared_ptr<const std::vector<std::uint8_t>> source_bytes_;
    hash::Digest content_id_;
};

// Reads a cube file (UTF-8 text, 1D shaper and/or 3D cube). Fails with the first problem met.
std::expected<CubeLut, LutError> parse_cube_lut(std::span<const std::uint8_t> bytes);
std::expected<CubeLut, LutError> parse_cube_lut(std::string_view text);

}  // namespace color_core::lut
