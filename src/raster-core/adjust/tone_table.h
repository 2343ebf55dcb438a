#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "raster-core/adjust/adjustment.h"

namespace raster_core::adjust {

// A tone table: entry i is the output for the input i / 4096.
inline constexpr std::size_t kToneTableSize = 4097;
using ToneTable = std::vector<float>;

// The natural cubic spline through a curve's points (in the given order, x rising).
class CurveSpline {
  public:
    explicit CurveSpline(std::span<const CurvePoint> points);

    // The value at x, clamped to 0..1; the points' own ends outside them.
    double at(double x) const;
    // The 4097 samples at i / 4096.
    ToneTable table() const;

  private:
    std::vector<double> xs_;
    std::vector<double> ys_;
    std::vector<double> second_;  // second derivatives M
};

// Tone tables built once from an adjustment and applied to every pixel. The tables are plain
// float lists so that a GPU pass can take them as they are (red, green, blue, master).
struct Lut {
    std::optional<ToneTable> master;
    // Red, green and blue for levels and curves; empty for the other kinds.
    std::vector<std::optional<ToneTable>> channel_tables;
    Adjustment adjustment;

    static Lut build(const Adjustment& adjustment);

    // Maps the colour in place: each channel through its channel table, then the master. Without a
    // master table the adjustment's own per-colour formula applies.
    void apply(Rgb& c) const;

    // Linear lookup in one table; inputs outside 0..1 give the end entries, not a number gives
    // not a number.
    static float get(std::span<const float> table, float v);
};

}  // namespace raster_core::adjust
