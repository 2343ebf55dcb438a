#include "raster-core/blend/filter_kernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/fatal.h"
#include "raster-core/blend/blend.h"
#include "raster-core/blend/blur.h"
#include "raster-core/blend/parallel_rows.h"

namespace raster_core::blend {
namespace {

using frame::LinearFrame;

// A clamp that always lands in [lo, max(lo, hi)]: a bound that is not a number (a pixel with a
// not-a-number alpha) or lies below lo collapses to lo, and a value that is not a number gives lo.
float clamp_to(float v, float lo, float hi) {
    if (!(hi >= lo)) {
        hi = lo;
    }
    if (!(v >= lo)) {
        return lo;
    }
    return v <= hi ? v : hi;
}

// An alpha used as a bound: not a number counts as transparent.
float bound_alpha(float a) {
    return std::isnan(a) ? 0.0f : a;
}

std::int64_t floor_index(float v) {
    return static_cast<std::int64_t>(std::floor(v));
}

std::size_t ceil_count(float v) {
    const float c = std::ceil(v);
    if (!(c > 0.0f)) {
        return 0;
    }
    return c >= 1.0e9f ? std::size_t{1000000000} : static_cast<std::size_t>(c);
}

// sample_bilinear of a frame already checked.
std::array<float, 4> sample_held(const LinearFrame& frame, float x, float y) {
    std::array<float, 4> out{};
    if (frame.width == 0 || frame.height == 0) {
        return out;
    }
    const std::size_t ch = static_cast<std::size_t>(frame.channels);
    x = clamp_to(x, 0.0f, static_cast<float>(frame.width - 1));
    y = clamp_to(y, 0.0f, static_cast<float>(frame.height - 1));
    // The float of the last index may round past it on very wide frames: the indices stay inside.
    const std::int64_t last_x = static_cast<std::int64_t>(frame.width) - 1;
    const std::int64_t last_y = static_cast<std::int64_t>(frame.height) - 1;
    const std::int64_t x0 = std::min(floor_index(x), last_x);
    const std::int64_t y0 = std::min(floor_index(y), last_y);
    const std::int64_t x1 = std::min<std::int64_t>(x0 + 1, last_x);
    const std::int64_t y1 = std::min<std::int64_t>(y0 + 1, last_y);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const auto px = [&](std::int64_t px_x, std::int64_t px_y) {
        return frame.pixels.data() +
               frame.index(static_cast<std::uint64_t>(px_x), static_cast<std::uint64_t>(px_y));
    };
    const float* a = px(x0, y0);
    const float* b = px(x1, y0);
    const float* c = px(x0, y1);
    const float* d = px(x1, y1);
    for (std::size_t i = 0; i < ch; ++i) {
        const float top = a[i] + (b[i] - a[i]) * fx;
        const float bottom = c[i] + (d[i] - c[i]) * fx;
        out[i] = top + (bottom - top) * fy;
    }
    return out;
}

struct Kernel {
    const LinearFrame& in;
    std::size_t ch;

    // Runs rows(first value, end value) over blocks of whole rows, in parallel.
    template <typename Rows>
    void each_value_row(const Rows& rows) const {
        const std::size_t row = static_cast<std::size_t>(in.width) * ch;
        for_row_blocks(in.height, [&](std::uint64_t begin, std::uint64_t end) {
            rows(static_cast<std::size_t>(begin) * row, static_cast<std::size_t>(end) * row);
        });
    }

    LinearFrame unsharp_mask(const UnsharpMask& op) const {
        LinearFrame out = in;
        if (ch == 1) {
            return out;
        }
        const float k = clamp_to(op.amount, 0.0f, 1000.0f) / 100.0f;
        const float h = clamp_to(op.threshold, 0.0f, 255.0f) / 255.0f;
        LinearFrame blurred = in;
        gaussian_blur(blurred, op.sigma);
        each_value_row([&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end; p += ch) {
                const float alpha = bound_alpha(in.pixels[p + ch - 1]);
                const float limit = std::max(alpha, 1e-6f) * h;
                for (std::size_t c = 0; c + 1 < ch; ++c) {
                    const float v = in.pixels[p + c];
                    const float d = v - blurred.pixels[p + c];
                    if (std::fabs(d) >= limit) {
                        out.pixels[p + c] = clamp_to(v + d * k, 0.0f, std::max(alpha, v));
                    }
                }
            }
        });
        return out;
    }

    LinearFrame high_pass(const HighPass& op) const {
        LinearFrame out = in;
        if (ch == 1) {
            return out;
        }
        LinearFrame blurred = in;
        gaussian_blur(blurred, op.sigma);
        each_value_row([&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end; p += ch) {
                const float alpha = in.pixels[p + ch - 1];
                for (std::size_t c = 0; c + 1 < ch; ++c) {
                    out.pixels[p + c] = clamp_to(in.pixels[p + c] - blurred.pixels[p + c] + 0.5f * alpha,
                                                 0.0f, bound_alpha(alpha));
                }
            }
        });
        return out;
    }

    // Every pixel averages the same n + 1 offsets along the line: each sample is the bilinear
    // blend at an integer step and a fraction that are the same for every pixel, added a whole
    // row at a time.
    LinearFrame directional_blur(const DirectionalBlur& op) const {
        LinearFrame out = in;
        const float length = clamp_to(op.length, 0.0f, 1000.0f);
        const std::size_t n = std::max<std::size_t>(ceil_count(length), 1);
        const float theta = op.angle * std::numbers::pi_v<float> / 180.0f;
        const float cx = std::cos(theta);
        const float sy = std::sin(theta);
        const float nf = static_cast<float>(n);
        struct Tap {
            float ox, oy;         // the offset of the sample
            std::int64_t ix, iy;  // its whole part
            float fx, fy;         // and its fraction
        };
        std::vector<Tap> taps(n + 1);
        std::int64_t lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
        for (std::size_t u = 0; u <= n; ++u) {
            const float t = (static_cast<float>(u) / nf - 0.5f) * length;
            Tap& tap = taps[u];
            tap.ox = cx * t;
            tap.oy = -(sy * t);
            tap.ix = floor_index(tap.ox);
            tap.iy = floor_index(tap.oy);
            tap.fx = tap.ox - static_cast<float>(tap.ix);
            tap.fy = tap.oy - static_cast<float>(tap.iy);
            lo_x = std::min(lo_x, tap.ix);
            hi_x = std::max(hi_x, tap.ix + 1);
            lo_y = std::min(lo_y, tap.iy);
            hi_y = std::max(hi_y, tap.iy + 1);
        }
        const float samples = static_cast<float>(n + 1);
        if (in.width == 0 || in.height == 0) {
            return out;
        }
        // The frame with its edge pixels repeated as far as the samples reach: a bilinear blend of
        // repeated values is the edge value itself, as a sample held at the edge is.
        const std::uint64_t px = static_cast<std::uint64_t>(std::max(-lo_x, hi_x)) + 1;
        const std::uint64_t py = static_cast<std::uint64_t>(std::max(-lo_y, hi_y)) + 1;
        const std::uint64_t ew = in.width + 2 * px, eh = in.height + 2 * py;
        LinearFrame ext = LinearFrame::zeroed(ew, eh, in.channels);
        for_row_blocks(eh, [&](std::uint64_t first, std::uint64_t last) {
            for (std::uint64_t ey = first; ey < last; ++ey) {
                const std::uint64_t y = std::min(ey > py ? ey - py : 0, in.height - 1);
                const float* row = in.pixels.data() + in.index(0, y);
                float* dst = ext.pixels.data() + ext.index(0, ey);
                for (std::uint64_t ex = 0; ex < ew; ++ex, dst += ch) {
                    const std::uint64_t x = std::min(ex > px ? ex - px : 0, in.width - 1);
                    std::copy_n(row + x * ch, ch, dst);
                }
            }
        });
        const std::size_t values = static_cast<std::size_t>(in.width) * ch;
        for_row_blocks(in.height, [&](std::uint64_t first, std::uint64_t last) {
            std::vector<float> acc(values);
            for (std::uint64_t y = first; y < last; ++y) {
                std::fill(acc.begin(), acc.end(), 0.0f);
                for (const Tap& tap : taps) {
                    const float* top =
                        ext.pixels.data() +
                        ext.index(static_cast<std::uint64_t>(static_cast<std::int64_t>(px) + tap.ix),
                                  static_cast<std::uint64_t>(static_cast<std::int64_t>(y + py) + tap.iy));
                    const float* bottom = top + static_cast<std::size_t>(ew) * ch;
                    const float fx = tap.fx, fy = tap.fy;
                    for (std::size_t i = 0; i < values; ++i) {
                        const float t = top[i] + (top[i + ch] - top[i]) * fx;
                        const float b = bottom[i] + (bottom[i + ch] - bottom[i]) * fx;
                        acc[i] += t + (b - t) * fy;
                    }
                }
                float* dst = out.pixels.data() + in.index(0, y);
                for (std::size_t i = 0; i < values; ++i) {
                    dst[i] = acc[i] / samples;
                }
            }
        });
        return out;
    }

    LinearFrame noise(const Noise& op) const {
        LinearFrame out = in;
        if (ch == 1) {
            return out;
        }
        const float k = clamp_to(op.amount, 0.0f, 400.0f) / 100.0f * 0.5f;
        for_row_blocks(in.height, [&](std::uint64_t first, std::uint64_t last) {
            for (std::uint64_t y = first; y < last; ++y) {
                for (std::uint64_t x = 0; x < in.width; ++x) {
                    float* px = out.pixels.data() + in.index(x, y);
                    const float alpha = px[ch - 1];
                    if (!(alpha > 0.0f)) {
                        continue;
                    }
                    const auto xi = static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
                    const auto yi = static_cast<std::int32_t>(static_cast<std::uint32_t>(y));
                    for (std::size_t c = 0; c + 1 < ch; ++c) {
                        const std::uint32_t s =
                            op.monochrome ? op.seed : op.seed + static_cast<std::uint32_t>(c) * 7919u;
                        const float u = hash01(xi, yi, s);
                        float v = px[c];
                        if (op.gaussian) {
                            const float u1 = std::max(u, 1e-7f);
                            const float u2 = hash01(xi, yi, s ^ 0xA5A55A5Au);
                            v += std::sqrt(-2.0f * std::log(u1)) *
                                 std::cos(2.0f * std::numbers::pi_v<float> * u2) * k * 0.5f * alpha;
                        } else {
                            v += (2.0f * u - 1.0f) * k * alpha;
                        }
                        px[c] = clamp_to(v, 0.0f, alpha);
                    }
                }
            }
        });
        return out;
    }

    LinearFrame median(const MedianFilter& op) const {
        LinearFrame out = in;
        const std::int64_t r = std::min<std::uint32_t>(op.radius, 64);
        if (r == 0 || in.width == 0 || in.height == 0) {
            return out;
        }
        const std::int64_t w = static_cast<std::int64_t>(in.width);
        const std::int64_t h = static_cast<std::int64_t>(in.height);
        const std::uint32_t half = static_cast<std::uint32_t>(((2 * r + 1) * (2 * r + 1)) / 2);
        std::vector<std::uint16_t> bins(static_cast<std::size_t>(w * h));
        // Two levels of counts: 32 coarse bins of 32 fine ones, so finding the median walks at
        // most 64 counters instead of 1024.
        std::array<std::uint32_t, 1024> fine{};
        std::array<std::uint32_t, 32> coarse{};
        std::vector<std::size_t> rows(static_cast<std::size_t>(2 * r + 1));
        for (std::size_t c = 0; c < ch; ++c) {
            for (std::size_t i = 0; i < bins.size(); ++i) {
                const float v = clamp_to(in.pixels[i * ch + c], 0.0f, 1.0f);
                bins[i] = static_cast<std::uint16_t>(std::min(std::floor(v * 1023.999f), 1023.0f));
            }
            for (std::int64_t y = 0; y < h; ++y) {
                fine.fill(0);
                coarse.fill(0);
                for (std::int64_t dy = -r; dy <= r; ++dy) {
                    rows[static_cast<std::size_t>(dy + r)] =
                        static_cast<std::size_t>(std::clamp(y + dy, std::int64_t{0}, h - 1) * w);
                }
                const auto add_column = [&](std::int64_t col, int delta) {
                    const std::size_t xc = static_cast<std::size_t>(std::clamp(col, std::int64_t{0}, w - 1));
                    for (const std::size_t row : rows) {
                        const std::uint16_t b = bins[row + xc];
                        fine[b] += static_cast<std::uint32_t>(delta);
                        coarse[b >> 5] += static_cast<std::uint32_t>(delta);
                    }
                };
                for (std::int64_t dx = -r; dx <= r; ++dx) {
                    add_column(dx, 1);
                }
                for (std::int64_t x = 0; x < w; ++x) {
                    std::uint32_t count = 0;
                    std::size_t block = 0;
                    while (count + coarse[block] <= half) {
                        count += coarse[block];
                        ++block;
                    }
                    std::size_t b = block << 5;
                    while (count + fine[b] <= half) {
                        count += fine[b];
                        ++b;
                    }
                    out.pixels[static_cast<std::size_t>(y * w + x) * ch + c] =
                        (static_cast<float>(b) + 0.5f) / 1024.0f;
                    if (x + 1 < w) {
                        add_column(x - r, -1);
                        add_column(x + r + 1, 1);
                    }
                }
            }
        }
        for (std::size_t p = 0; p < out.pixels.size(); p += ch) {
            const float alpha = out.pixels[p + ch - 1];
            for (std::size_t c = 0; c + 1 < ch; ++c) {
                out.pixels[p + c] = std::min(out.pixels[p + c], alpha);
            }
        }
        return out;
    }

    float brightness(const std::array<float, 4>& s) const {
        const float value = ch >= 4 ? 0.3f * s[0] + 0.59f * s[1] + 0.11f * s[2] : s[0];
        return value / std::max(bound_alpha(s[ch - 1]), 1e-6f);
    }

    LinearFrame emboss(const Emboss& op) const {
        LinearFrame out = in;
        if (ch == 1) {
            return out;
        }
        const float d = static_cast<float>(std::min<std::uint32_t>(op.distance, 100));
        const float a = clamp_to(op.amount, 0.0f, 500.0f) / 100.0f;
        const float theta = op.angle * std::numbers::pi_v<float> / 180.0f;
        const float dx = std::cos(theta) * d;
        const float dy = -std::sin(theta) * d;
        for_row_blocks(in.height, [&](std::uint64_t first, std::uint64_t last) {
            for (std::uint64_t y = first; y < last; ++y) {
                for (std::uint64_t x = 0; x < in.width; ++x) {
                    const float fx = static_cast<float>(x);
                    const float fy = static_cast<float>(y);
                    const float forward = brightness(sample_held(in, fx + dx, fy + dy));
                    const float back = brightness(sample_held(in, fx - dx, fy - dy));
                    float* px = out.pixels.data() + in.index(x, y);
                    const float v =
                        clamp_to((forward - back) * a + 0.5f, 0.0f, 1.0f) * bound_alpha(px[ch - 1]);
                    for (std::size_t c = 0; c + 1 < ch; ++c) {
                        px[c] = v;
                    }
                }
            }
        });
        return out;
    }

    LinearFrame pixelate(const Pixelate& op) const {
        LinearFrame out = in;
        const std::uint64_t s = std::clamp<std::uint32_t>(op.cell_size, 1, 4096);
        if (s == 1) {
            return out;
        }
        for (std::uint64_t y0 = 0; y0 < in.height; y0 += s) {
            const std::uint64_t y1 = std::min(y0 + s, in.height);
            for (std::uint64_t x0 = 0; x0 < in.width; x0 += s) {
                const std::uint64_t x1 = std::min(x0 + s, in.width);
                double sum[4] = {0.0, 0.0, 0.0, 0.0};
                for (std::uint64_t y = y0; y < y1; ++y) {
                    for (std::uint64_t x = x0; x < x1; ++x) {
                        const float* px = in.pixels.data() + in.index(x, y);
                        for (std::size_t c = 0; c < ch; ++c) {
                            sum[c] += px[c];
                        }
                    }
                }
                const double count = static_cast<double>((y1 - y0) * (x1 - x0));
                float mean[4];
                for (std::size_t c = 0; c < ch; ++c) {
                    mean[c] = static_cast<float>(sum[c] / count);
                }
                for (std::uint64_t y = y0; y < y1; ++y) {
                    for (std::uint64_t x = x0; x < x1; ++x) {
                        std::copy_n(mean, ch, out.pixels.data() + in.index(x, y));
                    }
                }
            }
        }
        return out;
    }
};

}  // namespace

LinearFrame cpu_filter_kernel(const FilterOp& op, const LinearFrame& frame) {
    if (!frame.consistent()) {
        common::fatal("a frame holds width × height × channels values");
    }
    const Kernel kernel{frame, static_cast<std::size_t>(frame.channels)};
    switch (op.index()) {
        case 0: {
            LinearFrame out = frame;
            gaussian_blur(out, std::get<GaussianBlur>(op).sigma);
            return out;
        }
        case 1: {
            LinearFrame out = frame;
            box_blur(out, std::min<std::uint32_t>(std::get<BoxBlur>(op).radius, 1000));
            return out;
        }
        case 2:
            return kernel.directional_blur(std::get<DirectionalBlur>(op));
        case 3:
            return kernel.unsharp_mask(std::get<UnsharpMask>(op));
        case 4:
            return kernel.high_pass(std::get<HighPass>(op));
        case 5:
            return kernel.noise(std::get<Noise>(op));
        case 6:
            return kernel.median(std::get<MedianFilter>(op));
        case 7:
            return kernel.emboss(std::get<Emboss>(op));
        default:
            return kernel.pixelate(std::get<Pixelate>(op));
    }
}

std::array<float, 4> sample_bilinear(const LinearFrame& frame, float x, float y) {
    if (!frame.consistent()) {
        common::fatal("a frame holds width × height × channels values");
    }
    return sample_held(frame, x, y);
}

}  // namespace raster_core::blend
