#include "raster-core/blend/fourier_convolve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <mutex>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include "common/processor.h"
#include "raster-core/convert/frame_recycling.h"

namespace raster_core::blend {
namespace {

using frame::LinearFrame;

// Transforms work on four rows or columns at once, kept side by side in memory (planar: the real
// parts apart from the imaginary ones), so that every step is the same arithmetic on a run of
// four neighbouring values, and a long row's two buffers stay in a core's own cache.
constexpr std::size_t kB = 4;

// One pass of a self-sorting transform: radix-point butterflies over sub-transforms of `span`
// points, with the twiddle factors exp(-2 pi i k r / (span radix)) for k < span, 1 <= r < radix.
struct Pass {
    unsigned radix;
    std::size_t span;
    std::vector<double> re, im;  // [k * (radix - 1) + r - 1]
};

struct Plan {
    std::size_t n = 0;
    std::vector<Pass> passes;
};

// The least length of at least m that is a multiple of kB with no prime factors beyond 5, nor
// one of 512: a pass reads its points n / radix runs apart, and for such a length those fall in
// the same few sets of a core's cache (2048 points cost twice what 2160 do).
std::size_t transform_length(std::size_t m) {
    for (std::size_t q = std::max<std::size_t>((m + kB - 1) / kB, 1);; ++q) {
        if (q * kB % 512 == 0)
            continue;
        std::size_t r = q;
        for (const std::size_t p : {2u, 3u, 5u}) {
            while (r % p == 0)
                r /= p;
        }
        if (r == 1)
            return q * kB;
    }
}

Plan plan_of(std::size_t n, const std::vector<unsigned>& radices);

Plan make_plan(std::size_t n) {
    std::vector<unsigned> radices;
    std::size_t r = n;
    // Fewest passes: each pass reads and writes every point once.
    while (r % 8 == 0) {
        radices.push_back(8);
        r /= 8;
    }
    while (r % 4 == 0) {
        radices.push_back(4);
        r /= 4;
    }
    // A lone 2 goes with a 3: one pass fewer.
    if (r % 6 == 0) {
        radices.push_back(6);
        r /= 6;
    }
    for (const unsigned p : {2u, 3u, 5u}) {
        while (r % p == 0) {
            radices.push_back(p);
            r /= p;
        }
    }
    // The radices of 3 and 5 first: a pass writes its points span runs apart, and a span of a
    // large power of two would put them all in the same few sets of a core's cache.
    std::stable_partition(radices.begin(), radices.end(), [](unsigned radix) { return (radix & (radix - 1)) != 0; });
    return plan_of(n, radices);
}

Plan plan_of(std::size_t n, const std::vector<unsigned>& radices) {
    Plan plan;
    plan.n = n;
    std::size_t span = 1;
    for (const unsigned radix : radices) {
        Pass pass{radix, span, {}, {}};
        pass.re.resize(span * (radix - 1));
        pass.im.resize(span * (radix - 1));
        for (std::size_t k = 0; k < span; ++k) {
            for (unsigned q = 1; q < radix; ++q) {
                const double a = -2.0 * std::numbers::pi * static_cast<double>(k * q) /
                                 static_cast<double>(span * radix);
                pass.re[k * (radix - 1) + q - 1] = std::cos(a);
                pass.im[k * (radix - 1) + q - 1] = std::sin(a);
            }
        }
        plan.passes.push_back(std::move(pass));
        span *= radix;
    }
    return plan;
}

// A run of kB values worked as one: one register of four doubles where the processor has them,
// two of two elsewhere, the same operations either way.
using Run = double __attribute__((vector_size(kB * sizeof(double))));
using RunAt = double __attribute__((vector_size(kB * sizeof(double)), aligned(sizeof(double)), may_alias));
// A pixel's four float values, as a frame holds them.
using Values = float __attribute__((vector_size(kB * sizeof(float))));
using ValuesAt = float __attribute__((vector_size(kB * sizeof(float)), aligned(sizeof(float)), may_alias));

[[gnu::always_inline]] inline void load_run(Run& v, const double* p) { v = *reinterpret_cast<const RunAt*>(p); }
[[gnu::always_inline]] inline void store_run(double* p, const Run& v) { *reinterpret_cast<RunAt*>(p) = v; }
// A grid's run, kept in float: the grids' traffic is most of a long kernel's time.
[[gnu::always_inline]] inline void load_run(Run& v, const float* p) {
    v = __builtin_convertvector(*reinterpret_cast<const ValuesAt*>(p), Run);
}

constexpr std::size_t kLine = 64;  // bytes of a cache line

// A run stored in float past the caches, at p on 16 bytes: for a grid written once now and read
// back only after the whole pass, whose lines a plain store would first read in.
[[gnu::always_inline]] inline void stream_run(float* p, const Run& v) {
    const Values f = __builtin_convertvector(v, Values);
#if defined(__SSE2__)
    _mm_stream_ps(p, __m128{f[0], f[1], f[2], f[3]});
#else
    *reinterpret_cast<ValuesAt*>(p) = f;
#endif
}

// Orders the streamed stores before what the thread does next (another thread may read them).
inline void streamed() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// The forward transform of R points, each a run, in place.
template <unsigned R>
[[gnu::always_inline]] inline void butterfly(Run (&vr)[R], Run (&vi)[R]) {
    if constexpr (R == 2) {
        const Run ar = vr[0], ai = vi[0];
        vr[0] = ar + vr[1];
        vi[0] = ai + vi[1];
        vr[1] = ar - vr[1];
        vi[1] = ai - vi[1];
    } else if constexpr (R == 4) {
        const Run s0r = vr[0] + vr[2], s0i = vi[0] + vi[2];
        const Run d0r = vr[0] - vr[2], d0i = vi[0] - vi[2];
        const Run s1r = vr[1] + vr[3], s1i = vi[1] + vi[3];
        const Run d1r = vr[1] - vr[3], d1i = vi[1] - vi[3];
        vr[0] = s0r + s1r;
        vi[0] = s0i + s1i;
        vr[2] = s0r - s1r;
        vi[2] = s0i - s1i;
        // -i (d1r + i d1i) = d1i - i d1r
        vr[1] = d0r + d1i;
        vi[1] = d0i - d1r;
        vr[3] = d0r - d1i;
        vi[3] = d0i + d1r;
    } else if constexpr (R == 8) {
        // The transforms of the even and the odd points, the odd one's turned by exp(-2 pi i m / 8).
        Run er[4], ei[4], orr[4], oi[4];
        for (unsigned q = 0; q < 4; ++q) {
            er[q] = vr[2 * q];
            ei[q] = vi[2 * q];
            orr[q] = vr[2 * q + 1];
            oi[q] = vi[2 * q + 1];
        }
        butterfly<4>(er, ei);
        butterfly<4>(orr, oi);
        constexpr double h = 0.70710678118654752;
        const Run t1r = (orr[1] + oi[1]) * h, t1i = (oi[1] - orr[1]) * h;
        const Run t2r = oi[2], t2i = -orr[2];
        const Run t3r = (oi[3] - orr[3]) * h, t3i = -(orr[3] + oi[3]) * h;
        vr[0] = er[0] + orr[0];
        vi[0] = ei[0] + oi[0];
        vr[4] = er[0] - orr[0];
        vi[4] = ei[0] - oi[0];
        vr[1] = er[1] + t1r;
        vi[1] = ei[1] + t1i;
        vr[5] = er[1] - t1r;
        vi[5] = ei[1] - t1i;
        vr[2] = er[2] + t2r;
        vi[2] = ei[2] + t2i;
        vr[6] = er[2] - t2r;
        vi[6] = ei[2] - t2i;
        vr[3] = er[3] + t3r;
        vi[3] = ei[3] + t3i;
        vr[7] = er[3] - t3r;
        vi[7] = ei[3] - t3i;
    } else if constexpr (R == 6) {
        // The transforms of the even and the odd points, the odd one's turned by exp(-2 pi i m / 6).
        Run er[3], ei[3], orr[3], oi[3];
        for (unsigned q = 0; q < 3; ++q) {
            er[q] = vr[2 * q];
            ei[q] = vi[2 * q];
            orr[q] = vr[2 * q + 1];
            oi[q] = vi[2 * q + 1];
        }
        butterfly<3>(er, ei);
        butterfly<3>(orr, oi);
        constexpr double s = 0.86602540378443865;
        // (1/2 - i s) o1 and (-1/2 - i s) o2
        const Run t1r = orr[1] * 0.5 + oi[1] * s, t1i = oi[1] * 0.5 - orr[1] * s;
        const Run t2r = oi[2] * s - orr[2] * 0.5, t2i = -(oi[2] * 0.5 + orr[2] * s);
        vr[0] = er[0] + orr[0];
        vi[0] = ei[0] + oi[0];
        vr[3] = er[0] - orr[0];
        vi[3] = ei[0] - oi[0];
        vr[1] = er[1] + t1r;
        vi[1] = ei[1] + t1i;
        vr[4] = er[1] - t1r;
        vi[4] = ei[1] - t1i;
        vr[2] = er[2] + t2r;
        vi[2] = ei[2] + t2i;
        vr[5] = er[2] - t2r;
        vi[5] = ei[2] - t2i;
    } else {
        // Points q and R - q taken together: y_m = v0 + sum over q of cos(2 pi q m / R)(v_q + v_R-q)
        // - i sin(2 pi q m / R)(v_q - v_R-q), and y_R-m the same with + i.
        constexpr unsigned H = (R - 1) / 2;
        constexpr double c1 = R == 3 ? -0.5 : 0.30901699437494742, s1 = R == 3 ? 0.86602540378443865 : 0.95105651629515357;
        constexpr double c2 = -0.80901699437494742, s2 = 0.58778525229247313;
        // cos and sin of 2 pi q m / R for q, m = 1 .. H
        constexpr double cs[2][2] = {{c1, c2}, {c2, c1}}, sn[2][2] = {{s1, s2}, {s2, -s1}};
        Run sr[H], si[H], dr[H], di[H];
        Run y0r = vr[0], y0i = vi[0];
        for (unsigned q = 0; q < H; ++q) {
            sr[q] = vr[q + 1] + vr[R - 1 - q];
            si[q] = vi[q + 1] + vi[R - 1 - q];
            dr[q] = vr[q + 1] - vr[R - 1 - q];
            di[q] = vi[q + 1] - vi[R - 1 - q];
            y0r += sr[q];
            y0i += si[q];
        }
        for (unsigned m = 0; m < H; ++m) {
            Run ar = vr[0] + cs[0][m] * sr[0], ai = vi[0] + cs[0][m] * si[0];
            Run br = sn[0][m] * dr[0], bi = sn[0][m] * di[0];
            for (unsigned q = 1; q < H; ++q) {
                ar += cs[q][m] * sr[q];
                ai += cs[q][m] * si[q];
                br += sn[q][m] * dr[q];
                bi += sn[q][m] * di[q];
            }
            vr[m + 1] = ar + bi;
            vi[m + 1] = ai - br;
            vr[R - 1 - m] = ar - bi;
            vi[R - 1 - m] = ai + br;
        }
        vr[0] = y0r;
        vi[0] = y0i;
    }
}

// Butterflies j0 .. j1 of a pass, with the twiddle factors w from j0 on (or, without w, 1): the
// points j + r m in, d + r ns out, d from d0 on in steps of d_step.
template <unsigned R>
[[gnu::always_inline]] inline void butterflies(std::size_t j0, std::size_t j1, std::size_t d0, std::size_t d_step,
                                               std::size_t m, std::size_t ns, const double* wr, const double* wi,
                                               const double* __restrict xr, const double* __restrict xi,
                                               double* __restrict yr, double* __restrict yi) {
    for (std::size_t j = j0, d = d0; j < j1; ++j, d += d_step) {
        Run vr[R], vi[R];
#pragma GCC unroll 8
        for (unsigned r = 0; r < R; ++r) {
            load_run(vr[r], xr + (j + r * m) * kB);
            load_run(vi[r], xi + (j + r * m) * kB);
        }
        if (wr) {
#pragma GCC unroll 8
            for (unsigned r = 1; r < R; ++r) {
                const double w_r = wr[(j - j0) * (R - 1) + r - 1], w_i = wi[(j - j0) * (R - 1) + r - 1];
                const Run t = vr[r] * w_r - vi[r] * w_i;
                vi[r] = vr[r] * w_i + vi[r] * w_r;
                vr[r] = t;
            }
        }
        butterfly<R>(vr, vi);
#pragma GCC unroll 8
        for (unsigned r = 0; r < R; ++r) {
            store_run(yr + (d + r * ns) * kB, vr[r]);
            store_run(yi + (d + r * ns) * kB, vi[r]);
        }
    }
}

template <unsigned R>
[[gnu::always_inline]] inline void run_pass(const Pass& p, std::size_t n, const double* __restrict xr,
                                            const double* __restrict xi, double* __restrict yr,
                                            double* __restrict yi) {
    const std::size_t m = n / R, ns = p.span;
    if (ns == 1) {
        // The first pass: every twiddle factor 1, every sub-transform one point.
        butterflies<R>(0, m, 0, R, m, 1, nullptr, nullptr, xr, xi, yr, yi);
        return;
    }
    // The twiddle factors through pointers of the function's own: a store of a run may alias
    // anything, and the pass's vectors would otherwise be looked up again after each.
    const double* const twiddle_re = p.re.data();
    const double* const twiddle_im = p.im.data();
    for (std::size_t q = 0; q < m / ns; ++q)
        butterflies<R>(q * ns, q * ns + ns, q * ns * R, 1, m, ns, twiddle_re, twiddle_im, xr, xi, yr, yi);
}

// The forward transform of B sequences of plan.n points, point k of sequence b at [k B + b] of
// (re, im); (sre, sim) is scratch of the same size. Returns where the result lies, one of the two.
// The forward transform of kB sequences of plan.n points, point k of sequence b at [k kB + b] of
// (re, im); (sre, sim) is scratch of the same size. Returns where the result lies, one of the two.
[[gnu::always_inline]] inline std::pair<double*, double*> transform_body(const Plan& plan, double* re, double* im,
                                                                          double* sre, double* sim) {
    for (const Pass& p : plan.passes) {
        switch (p.radix) {
            case 8:
                run_pass<8>(p, plan.n, re, im, sre, sim);
                break;
            case 4:
                run_pass<4>(p, plan.n, re, im, sre, sim);
                break;
            case 2:
                run_pass<2>(p, plan.n, re, im, sre, sim);
                break;
            case 6:
                run_pass<6>(p, plan.n, re, im, sre, sim);
                break;
            case 3:
                run_pass<3>(p, plan.n, re, im, sre, sim);
                break;
            default:
                run_pass<5>(p, plan.n, re, im, sre, sim);
                break;
        }
        std::swap(re, sre);
        std::swap(im, sim);
    }
    return {re, im};
}

using Transform = std::pair<double*, double*> (*)(const Plan&, double*, double*, double*, double*);

// The same operations whichever form runs (no multiply-add is fused), so the values do not depend
// on the processor's registers.
#if defined(__x86_64__)
[[gnu::target("avx2")]] std::pair<double*, double*> transform_avx2(const Plan& plan, double* re, double* im,
                                                                   double* sre, double* sim) {
    return transform_body(plan, re, im, sre, sim);
}
#endif

std::pair<double*, double*> transform_plain(const Plan& plan, double* re, double* im, double* sre, double* sim) {
    return transform_body(plan, re, im, sre, sim);
}

Transform pick_transform() {
#if defined(__x86_64__)
    if (common::has_avx2())
        return transform_avx2;
#endif
    return transform_plain;
}

// Storage that starts on a cache line: a run that straddles two lines costs a load or a store
// twice over, and a transform is mostly loads and stores of runs (a fifth of its time).
template <typename T>
struct LineAligned {
    using value_type = T;
    LineAligned() = default;
    template <typename U>
    explicit LineAligned(const LineAligned<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kLine})); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{kLine}); }
    bool operator==(const LineAligned&) const = default;
};
using Buffer = std::vector<double, LineAligned<double>>;

// Scratch of one task: three buffers of kB sequences of the longer transform.
struct Scratch {
    explicit Scratch(std::size_t n) : ar(n * kB), ai(n * kB), br(n * kB), bi(n * kB), cr(n * kB), ci(n * kB) {}
    Buffer ar, ai, br, bi, cr, ci;
};

// A grid of nx x ny complex values, planar, in strips of kB columns: the strip of columns
// s kB .. s kB + kB is ny runs of kB values, one a row, so that a column transform reads and
// writes one stretch of memory and a row transform a short stretch of each strip. Its values are
// kept in float between transforms worked in double: moving the grids to and from memory is most
// of a long kernel's time, and with the rows' sums set aside (Pipeline::row_sums) a float's
// rounding there costs the outputs about 1e-8 of the frame's largest magnitude. Its values are not set: its storage is a frame's kept storage (a
// frame's grid is some 35 MB, whose fresh pages would cost as much as a transform).
// Its real and imaginary parts start on a cache line, and a strip spans whole lines.
struct Grid {
    std::size_t nx, ny;
    std::vector<float> storage;
    float* re;
    float* im;
    // Without an imaginary part (im null) when not complex.
    Grid(std::size_t x, std::size_t y, bool complex = true)
        : nx(x), ny((y + kB - 1) / kB * kB),
          storage(convert::frame_to_overwrite(x, (complex ? ny / 2 : ny / 4) + 2, 4).pixels) {
        re = on_a_line(storage.data());
        im = complex ? on_a_line(re + nx * ny) : nullptr;
    }
    static float* on_a_line(float* p) {
        const std::size_t off = reinterpret_cast<std::uintptr_t>(p) % kLine;
        return p + (off == 0 ? 0 : (kLine - off) / sizeof(float));
    }
    ~Grid() { convert::recycle_pixels(std::move(storage)); }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    std::size_t strip(std::size_t s) const { return s * ny * kB; }
};

// Each thread's scratch for the transforms of a convolution of this length, kept from one
// convolution to the next and grown when a longer one comes: fresh scratch for every task would
// cost more in page faults than the transforms themselves, and fresh scratch for every call
// (half a megabyte a thread for a 1080p frame) a few per cent of it. A body that uses it
// starts no other convolution, so no two uses on one thread overlap.
class ScratchPerThread {
  public:
    explicit ScratchPerThread(std::size_t n) : n_(n) {}
    Scratch& local() {
        Scratch& s = kept().local();
        if (s.ar.size() < n_ * kB)
            s = Scratch(n_);
        return s;
    }

  private:
    static tbb::enumerable_thread_specific<Scratch>& kept() {
        static tbb::enumerable_thread_specific<Scratch> scratch([] { return Scratch(0); });
        return scratch;
    }
    std::size_t n_;
};

// Runs body(first, last, scratch) over blocks of kB of 0..count, in parallel, with the scratch of
// the thread that runs it. Each block is worked the same whatever thread takes it, and writes all
// the scratch it reads.
template <typename Body>
void each_block(std::size_t count, ScratchPerThread& scratch, const Body& body) {
    const std::size_t blocks = (count + kB - 1) / kB;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, blocks), [&](const tbb::blocked_range<std::size_t>& r) {
        Scratch& s = scratch.local();
        for (std::size_t b = r.begin(); b < r.end(); ++b)
            body(b * kB, std::min(count, b * kB + kB), s);
    });
}

// Four runs as the rows of a square, turned into its columns.
[[gnu::always_inline]] inline void transpose(Run (&v)[kB]) {
    const Run t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 2, 6), t1 = __builtin_shufflevector(v[0], v[1], 1, 5, 3, 7);
    const Run t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 2, 6), t3 = __builtin_shufflevector(v[2], v[3], 1, 5, 3, 7);
    v[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    v[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    v[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Rows r0 .. r0 + rows (at most kB) of the grid, gathered into (ar, ai) for a transform along
// x; the other sequences of the batch zero.
[[gnu::always_inline]] inline void gather_rows(const Grid& g, std::size_t r0, std::size_t rows, double* ar, double* ai) {
    for (std::size_t st = 0; st < g.nx / kB; ++st) {
        for (const auto& [from, to] : {std::pair{g.re, ar}, std::pair{g.im, ai}}) {
            const float* p = from + g.strip(st) + r0 * kB;
            // The next rows' line of the strip, which the same task likely gathers next: each
            // strip's few lines lie far from the last one's, beyond what the processor foresees.
            if (r0 + 2 * kB <= g.ny)
                __builtin_prefetch(p + kB * kB);
            Run v[kB];
            for (std::size_t b = 0; b < kB; ++b) {
                if (b < rows)
                    load_run(v[b], p + b * kB);
                else
                    v[b] = Run{};
            }
            transpose(v);
            for (std::size_t i = 0; i < kB; ++i)
                store_run(to + (st * kB + i) * kB, v[i]);
        }
    }
}

[[gnu::always_inline]] inline void scatter_rows(Grid& g, std::size_t r0, std::size_t rows, const double* tr, const double* ti) {
    for (std::size_t st = 0; st < g.nx / kB; ++st) {
        for (const auto& [from, to] : {std::pair{tr, g.re}, std::pair{ti, g.im}}) {
            float* p = to + g.strip(st) + r0 * kB;
            Run v[kB];
            for (std::size_t i = 0; i < kB; ++i)
                load_run(v[i], from + (st * kB + i) * kB);
            transpose(v);
            for (std::size_t b = 0; b < rows; ++b)
                stream_run(p + b * kB, v[b]);
        }
    }
}

// The kernel's whole transform, scaled, in the grids' strip layout: a preview draws frame after
// frame with the same blur, and the kernel's transforms are a fifth of the work. Its storage is
// kept frame storage, as the grids', so that a blur whose kernel changes every frame does not pay
// for fresh pages every frame.
struct KernelSpectrum {
    // Only the real part of a centred kernel's (centred_kernel), whose imaginary part is nil.
    KernelSpectrum(const LinearFrame& in, const std::vector<KernelWeight>& k, std::size_t nx, std::size_t ny,
                   bool centred)
        : width(in.width), height(in.height), kernel(k), grid(nx, ny, !centred) {}
    std::uint64_t width, height;
    std::vector<KernelWeight> kernel;
    Grid grid;
    bool holds(const LinearFrame& in, const std::vector<KernelWeight>& k) const {
        return width == in.width && height == in.height && kernel.size() == k.size() &&
               std::equal(kernel.begin(), kernel.end(), k.begin(),
                          [](const KernelWeight& a, const KernelWeight& b) {
                              return a.dx == b.dx && a.dy == b.dy && a.w == b.w;
                          });
    }
};

// The last kernel's transform is kept while it holds at most this many bytes: a 1080p frame's
// with a line of length 1000 across the axes takes some 20 MB (40 MB for a kernel not centred).
constexpr double kKeptSpectrumBytes = 134217728.0;

class SpectrumCache {
  public:
    std::shared_ptr<const KernelSpectrum> find(const LinearFrame& in, const std::vector<KernelWeight>& k) {
        const std::lock_guard lock(mutex_);
        return last_ && last_->holds(in, k) ? last_ : nullptr;
    }
    void keep(std::shared_ptr<const KernelSpectrum> s) {
        const std::lock_guard lock(mutex_);
        last_ = std::move(s);
    }

  private:
    std::mutex mutex_;
    std::shared_ptr<const KernelSpectrum> last_;
};

SpectrumCache& spectrum_cache() {
    static SpectrumCache cache;
    return cache;
}


// What the three steps of a convolution share.
struct Pipeline {
    const LinearFrame& in;
    std::size_t ch, nx, ny, pairs, top, reached, shift, left, right, kernel_rows;
    bool centred;  // the kernel's transform real, the outputs from (shift, top) on
    const Plan& px;
    const Plan& py;
    const std::vector<std::unique_ptr<Grid>>& grids;
    const KernelSpectrum* kept;
    KernelSpectrum* fresh;
    const Grid* k;
    float* out;
    // Each held row's sum of each channel, [kB y + c] for the frame's row y, taken out of the
    // grids' first column and added back to the outputs in double: a float holds a row's sum, many
    // times its values, only to that sum's rounding, which would spread over every output. What is
    // left of a held row once its mean is taken out sums to nil, and each output reaches only held
    // values (no wrapping), so it is the sum of what is left plus the kernel's sum of the rows'
    // means, in the centred layout too.
    double* row_sums;
    // The kernel's weights of each row, [dy - y0], over nx: what a row's sum gives an output.
    const double* row_weights;
    std::int64_t y0;
};

// The row transforms of the frame's rows r0 .. r0 + rows of pair p: their first column, the rows'
// sums, set aside.
[[gnu::always_inline]] inline void set_aside_sums(const Pipeline& j, std::size_t p, std::size_t r0, std::size_t rows,
                                                  double* tr, double* ti) {
    for (std::size_t b = 0; b < rows; ++b) {
        j.row_sums[(r0 + b) * kB + 2 * p] = tr[b];
        j.row_sums[(r0 + b) * kB + 2 * p + 1] = ti[b];
        tr[b] = 0.0;
        ti[b] = 0.0;
    }
}

// What the rows' sums set aside give output row y, channel c at v[c].
[[gnu::always_inline]] inline void from_sums(const Pipeline& j, std::size_t y, Run& v) {
    const auto h = static_cast<std::int64_t>(j.in.height);
    v = Run{};
    for (std::size_t r = 0; r < j.kernel_rows; ++r) {
        const auto from = static_cast<std::size_t>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(y) + j.y0 + static_cast<std::int64_t>(r), 0, h - 1));
        Run sums;
        load_run(sums, j.row_sums + from * kB);
        v += j.row_weights[r] * sums;
    }
}

// The frame's rows first .. last (at most kB) transformed along x into the grids.
[[gnu::always_inline]] inline void rows_in_body(const Pipeline& j, std::size_t first, std::size_t last, Scratch& s) {
    const LinearFrame& in = j.in;
    const std::size_t ch = j.ch, nx = j.nx, pairs = j.pairs, shift = j.shift, left = j.left, right = j.right;
    const Plan& px = j.px;
    const std::vector<std::unique_ptr<Grid>>& grids = j.grids;
    if (ch == 4) {
        // Each pixel's four values read at once, a pair of them kept. The second pair reads
        // the rows again from the core's cache rather than keep a third buffer there.
        const std::size_t rows = last - first;
        const float* row[kB];
        for (std::size_t b = 0; b < kB; ++b)
            row[b] = in.pixels.data() + (first + std::min(b, rows - 1)) * in.width * kB;
        // The four channels of column x of the four rows into v.
        const auto pixel = [&](Run (&v)[kB], std::size_t x) {
            for (std::size_t b = 0; b < kB; ++b)
                v[b] = __builtin_convertvector(*reinterpret_cast<const ValuesAt*>(row[b] + x * kB), Run);
            transpose(v);
        };
        for (std::size_t p = 0; p < 2; ++p) {
            double* const to_r = s.ar.data();
            double* const to_i = s.ai.data();
            Run v[kB];
            pixel(v, 0);
            for (std::size_t x = 0; x < left; ++x) {
                store_run(to_r + x * kB, v[2 * p]);
                store_run(to_i + x * kB, v[2 * p + 1]);
            }
            for (std::size_t x = left; x < right; ++x) {
                pixel(v, x - shift);
                store_run(to_r + x * kB, v[2 * p]);
                store_run(to_i + x * kB, v[2 * p + 1]);
            }
            pixel(v, in.width - 1);
            for (std::size_t x = right; x < nx; ++x) {
                store_run(to_r + x * kB, v[2 * p]);
                store_run(to_i + x * kB, v[2 * p + 1]);
            }
            const auto [tr, ti] = transform_body(px, to_r, to_i, s.br.data(), s.bi.data());
            set_aside_sums(j, p, first, rows, tr, ti);
            scatter_rows(*grids[p], first, rows, tr, ti);
        }
        streamed();
        return;
    }
    for (std::size_t p = 0; p < pairs; ++p) {
        const std::size_t c = 2 * p;
        const bool pair = c + 1 < ch;
        for (std::size_t r0 = first; r0 < last; r0 += kB) {
            const std::size_t rows = std::min(kB, last - r0);
            const float* row[kB];
            for (std::size_t b = 0; b < kB; ++b)
                row[b] = in.pixels.data() + (r0 + std::min(b, rows - 1)) * in.width * ch + c;
            // Channel c + i of column x of the four rows into v.
            const auto value = [&](Run& v, std::size_t i, std::size_t x) {
                v = Run{row[0][x * ch + i], row[1][x * ch + i], row[2][x * ch + i], row[3][x * ch + i]};
            };
            Run first_r, last_r, first_i{}, last_i{}, vr, vi{};
            value(first_r, 0, 0);
            value(last_r, 0, in.width - 1);
            if (pair) {
                value(first_i, 1, 0);
                value(last_i, 1, in.width - 1);
            }
            for (std::size_t x = 0; x < left; ++x) {
                store_run(s.ar.data() + x * kB, first_r);
                store_run(s.ai.data() + x * kB, first_i);
            }
            for (std::size_t x = left; x < right; ++x) {
                value(vr, 0, x - shift);
                if (pair)
                    value(vi, 1, x - shift);
                store_run(s.ar.data() + x * kB, vr);
                store_run(s.ai.data() + x * kB, vi);
            }
            for (std::size_t x = right; x < nx; ++x) {
                store_run(s.ar.data() + x * kB, last_r);
                store_run(s.ai.data() + x * kB, last_i);
            }
            const auto [tr, ti] = transform_body(px, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
            set_aside_sums(j, p, r0, rows, tr, ti);
            scatter_rows(*grids[p], r0, rows, tr, ti);
        }
    }
    streamed();
}

// Strip st of columns: the kernel's strip transformed, and each grid's strip with its held rows
// transformed, times the kernel's, and transformed again, the frame's rows of it written back in
// place of the picture's.
[[gnu::always_inline]] inline void strip_body(const Pipeline& j, std::size_t st, Scratch& s) {
    const LinearFrame& in = j.in;
    const std::size_t ny = j.ny, top = j.top, reached = j.reached, kernel_rows = j.kernel_rows;
    const bool centred = j.centred;
    const auto h = static_cast<std::int64_t>(in.height);
    const Plan& py = j.py;
    const std::vector<std::unique_ptr<Grid>>& grids = j.grids;
    const KernelSpectrum* const kept = j.kept;
    KernelSpectrum* const fresh = j.fresh;
    const Grid* const k = j.k;
    // The kernel's strip transformed, rounded to float whether it is kept or not, so that a call
    // gives the same values whether it finds the transform kept or works it afresh.
    const float* kept_r = nullptr;
    const float* kept_i = nullptr;
    double* kr = nullptr;
    double* ki = nullptr;
    // The two buffers the kernel's strip leaves free.
    double* xr = s.ar.data();
    double* xi = s.ai.data();
    if (kept) {
        kept_r = kept->grid.re + kept->grid.strip(st);
        kept_i = centred ? nullptr : kept->grid.im + kept->grid.strip(st);
    } else {
        if (centred) {
            // Its rows above the centre wrap round to the last ones.
            std::fill_n(s.ar.data(), ny * kB, 0.0);
            std::fill_n(s.ai.data(), ny * kB, 0.0);
            for (std::size_t r = 0; r < kernel_rows; ++r) {
                const std::size_t y = r < top ? r + ny - top : r - top;
                std::copy_n(k->re + k->strip(st) + r * kB, kB, s.ar.data() + y * kB);
                std::copy_n(k->im + k->strip(st) + r * kB, kB, s.ai.data() + y * kB);
            }
        } else {
            std::copy_n(k->re + k->strip(st), kernel_rows * kB, s.ar.data());
            std::copy_n(k->im + k->strip(st), kernel_rows * kB, s.ai.data());
            std::fill(s.ar.begin() + static_cast<std::ptrdiff_t>(kernel_rows * kB), s.ar.begin() + static_cast<std::ptrdiff_t>(ny * kB), 0.0);
            std::fill(s.ai.begin() + static_cast<std::ptrdiff_t>(kernel_rows * kB), s.ai.begin() + static_cast<std::ptrdiff_t>(ny * kB), 0.0);
        }
        std::tie(kr, ki) = transform_body(py, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
        for (std::size_t i = 0; i < ny * kB; ++i) {
            kr[i] = static_cast<float>(kr[i]);
            ki[i] = static_cast<float>(ki[i]);
        }
        if (fresh) {
            std::copy_n(kr, ny * kB, fresh->grid.re + fresh->grid.strip(st));
            if (!centred)
                std::copy_n(ki, ny * kB, fresh->grid.im + fresh->grid.strip(st));
        }
        if (kr == s.ar.data()) {
            xr = s.br.data();
            xi = s.bi.data();
        }
    }
    const std::size_t rows = static_cast<std::size_t>(h);
    for (const std::unique_ptr<Grid>& g : grids) {
        float* const gr = g->re + g->strip(st);
        float* const gi = g->im + g->strip(st);
        for (const auto& [from, to] : {std::pair{gr, xr}, std::pair{gi, xi}}) {
            for (std::size_t y = 0; y < top; ++y)
                std::copy_n(from, kB, to + y * kB);
            std::copy_n(from, rows * kB, to + top * kB);
            for (std::size_t y = top + rows; y < reached; ++y)
                std::copy_n(from + (rows - 1) * kB, kB, to + y * kB);
            std::fill(to + reached * kB, to + ny * kB, 0.0);
        }
        const auto [tr, ti] = transform_body(py, xr, xi, s.cr.data(), s.ci.data());
        double* const other_r = tr == xr ? s.cr.data() : xr;
        double* const other_i = ti == xi ? s.ci.data() : xi;
        // conj(picture) times the kernel's transform
        const auto multiply = [&](const auto* fr, const auto* fi) {
            if (centred) {
                for (std::size_t i = 0; i < ny * kB; ++i) {
                    const double w = fr[i];
                    other_r[i] = tr[i] * w;
                    other_i[i] = -ti[i] * w;
                }
            } else {
                for (std::size_t i = 0; i < ny * kB; ++i) {
                    const double ar = tr[i], ai = -ti[i], wr = fr[i], wi = fi[i];
                    other_r[i] = ar * wr - ai * wi;
                    other_i[i] = ar * wi + ai * wr;
                }
            }
        };
        if (kept)
            multiply(kept_r, kept_i);
        else
            multiply(kr, ki);
        const auto [ur, ui] = transform_body(py, other_r, other_i, tr, ti);
        const std::size_t from = centred ? top : 0;
        std::copy_n(ur + from * kB, rows * kB, gr);
        std::copy_n(ui + from * kB, rows * kB, gi);
    }
}

// Rows first .. last (at most kB) of the grids transformed back along x into the frame's layout.
[[gnu::always_inline]] inline void rows_out_body(const Pipeline& j, std::size_t first, std::size_t last, Scratch& s) {
    const LinearFrame& in = j.in;
    const std::size_t ch = j.ch, pairs = j.pairs;
    // Where the row's first output lies.
    const std::size_t x0 = j.centred ? j.shift : 0;
    const Plan& px = j.px;
    const std::vector<std::unique_ptr<Grid>>& grids = j.grids;
    float* const out = j.out;
    if (ch == 4) {
        // Both pairs' rows transformed, then each pixel's four values written at once.
        const std::size_t rows = last - first;
        gather_rows(*grids[0], first, rows, s.ar.data(), s.ai.data());
        const auto [ar, ai] = transform_body(px, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
        double* const free_r = ar == s.ar.data() ? s.br.data() : s.ar.data();
        double* const free_i = ai == s.ai.data() ? s.bi.data() : s.ai.data();
        gather_rows(*grids[1], first, rows, s.cr.data(), s.ci.data());
        const auto [br, bi] = transform_body(px, s.cr.data(), s.ci.data(), free_r, free_i);
        Run sums[kB] = {};
        for (std::size_t b = 0; b < rows; ++b)
            from_sums(j, first + b, sums[b]);
        for (std::size_t x = 0; x < in.width; ++x) {
            Run v[kB];
            load_run(v[0], ar + (x0 + x) * kB);
            load_run(v[1], ai + (x0 + x) * kB);
            load_run(v[2], br + (x0 + x) * kB);
            load_run(v[3], bi + (x0 + x) * kB);
            v[1] = -v[1];
            v[3] = -v[3];
            transpose(v);
            // Stored through the caches: a pixel a row at a time, four rows apart, fills the lines
            // too slowly for stores that pass the caches, which cost a sixth of the whole here.
            for (std::size_t b = 0; b < rows; ++b) {
                float* const to = out + ((first + b) * in.width + x) * kB;
                *reinterpret_cast<ValuesAt*>(to) = __builtin_convertvector(v[b] + sums[b], Values);
            }
        }
        return;
    }
    for (std::size_t p = 0; p < pairs; ++p) {
        const std::size_t c = 2 * p;
        const bool pair = c + 1 < ch;
        for (std::size_t r0 = first; r0 < last; r0 += kB) {
            const std::size_t rows = std::min(kB, last - r0);
            gather_rows(*grids[p], r0, rows, s.ar.data(), s.ai.data());
            const auto [tr, ti] = transform_body(px, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
            for (std::size_t b = 0; b < rows; ++b) {
                float* dst = out + (r0 + b) * in.width * ch + c;
                Run sums;
                from_sums(j, r0 + b, sums);
                const double sum_r = sums[c], sum_i = sums[c + 1];
                for (std::size_t x = 0; x < in.width; ++x) {
                    dst[x * ch] = static_cast<float>(tr[(x0 + x) * kB + b] + sum_r);
                    if (pair)
                        dst[x * ch + 1] = static_cast<float>(-ti[(x0 + x) * kB + b] + sum_i);
                }
            }
        }
    }
}

// The steps, each with every run of four values in one register where the processor has them.
struct Steps {
    void (*rows_in)(const Pipeline&, std::size_t, std::size_t, Scratch&);
    void (*strip)(const Pipeline&, std::size_t, Scratch&);
    void (*rows_out)(const Pipeline&, std::size_t, std::size_t, Scratch&);
};

#if defined(__x86_64__)
[[gnu::target("avx2")]] void rows_in_avx2(const Pipeline& j, std::size_t first, std::size_t last, Scratch& s) {
    rows_in_body(j, first, last, s);
}
[[gnu::target("avx2")]] void strip_avx2(const Pipeline& j, std::size_t st, Scratch& s) { strip_body(j, st, s); }
[[gnu::target("avx2")]] void rows_out_avx2(const Pipeline& j, std::size_t first, std::size_t last, Scratch& s) {
    rows_out_body(j, first, last, s);
}
#endif

void rows_in_plain(const Pipeline& j, std::size_t first, std::size_t last, Scratch& s) {
    rows_in_body(j, first, last, s);
}
void strip_plain(const Pipeline& j, std::size_t st, Scratch& s) { strip_body(j, st, s); }
void rows_out_plain(const Pipeline& j, std::size_t first, std::size_t last, Scratch& s) {
    rows_out_body(j, first, last, s);
}

Steps pick_steps() {
#if defined(__x86_64__)
    if (common::has_avx2())
        return {rows_in_avx2, strip_avx2, rows_out_avx2};
#endif
    return {rows_in_plain, strip_plain, rows_out_plain};
}

// Whether the kernel reaches as far each way and each weight has its mirror image through the
// output pixel, within rounding (a line of samples even about its middle): put at the grid's
// origin, wrapping round, its transform is then real, a half of the memory to read and keep.
bool centred_kernel(const std::vector<KernelWeight>& kernel) {
    std::vector<KernelWeight> k = kernel;
    std::sort(k.begin(), k.end(), [](const KernelWeight& a, const KernelWeight& b) {
        return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
    });
    double largest = 0.0;
    for (const KernelWeight& e : k)
        largest = std::max(largest, std::fabs(e.w));
    for (std::size_t i = 0, j = k.size() - 1; i < k.size(); ++i, --j) {
        if (k[i].dy != -k[j].dy || k[i].dx != -k[j].dx || !(std::fabs(k[i].w - k[j].w) <= 1e-12 * largest))
            return false;
    }
    return true;
}

}  // namespace

double fourier_cost(std::uint64_t width, std::uint64_t height, std::int64_t reach_x, std::int64_t reach_y,
                    std::uint64_t channels) {
    const auto nx = static_cast<double>(transform_length(width + static_cast<std::uint64_t>(reach_x)));
    const auto ny = static_cast<double>(transform_length(height + static_cast<std::uint64_t>(reach_y)));
    const double pairs = static_cast<double>((channels + 1) / 2);
    // Two grids of 8 bytes a point: past 128 MB each (a 4K frame's with a long line takes some
    // 120 MB) the taps, which need no more than a copy of the frame, are worth their time.
    if (nx * ny * 8.0 > 134217728.0)
        return std::numeric_limits<double>::infinity();
    // The kernel's transform and, for each pair of channels, four transforms of the grid's size;
    // a point of a transform costs about as much as 2.4 taps of a float value (as measured on
    // all threads of a 1080p frame, where the taps of a line at 30 or 45 degrees cost as much as
    // the transforms at some 110 to 130 taps a value, a length of 55 to 65).
    return nx * ny * std::log2(nx * ny) * (1.0 + 4.0 * pairs) * 2.4;
}

void fourier_convolve(const LinearFrame& in, const std::vector<KernelWeight>& kernel, float* out) {
    const std::size_t ch = static_cast<std::size_t>(in.channels);
    const auto w = static_cast<std::int64_t>(in.width), h = static_cast<std::int64_t>(in.height);
    if (w == 0 || h == 0 || kernel.empty())
        return;
    // The kernel's reach, taken to hold the output pixel itself.
    std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const KernelWeight& k : kernel) {
        x0 = std::min(x0, k.dx);
        x1 = std::max(x1, k.dx);
        y0 = std::min(y0, k.dy);
        y1 = std::max(y1, k.dy);
    }
    // The frame held from (x0, y0) on, so that output (x, y) is the kernel's sum of the grid from
    // (x, y) on, the kernel put at the grid's origin: a correlation, which no transform's wrapping
    // reaches since the grid holds the frame and the kernel's reach.
    const std::size_t nx = transform_length(static_cast<std::size_t>(w + x1 - x0));
    const std::size_t ny = transform_length(static_cast<std::size_t>(h + y1 - y0));
    const Plan px = make_plan(nx), py = make_plan(ny);
    const Transform transform = pick_transform();
    ScratchPerThread scratch(std::max(nx, ny));

    // The kernel's rows transformed, scaled by the grid's size so that the inverse transform comes
    // out scaled; its columns are transformed strip by strip beside the frame's, below, and kept
    // for the next call unless that would hold too much memory.
    // A centred kernel is put with its centre at the grid's origin, its weights left of it
    // and above it wrapping round to the grid's last columns and rows; the outputs then lie where
    // their pixels do, (-x0, -y0) on.
    const auto kernel_rows = static_cast<std::size_t>(y1 - y0 + 1);
    const bool centred = x0 == -x1 && y0 == -y1 && centred_kernel(kernel);
    const auto column = [&](std::int64_t dx) {
        return static_cast<std::size_t>(centred ? (dx < 0 ? dx + static_cast<std::int64_t>(nx) : dx) : dx - x0);
    };
    std::shared_ptr<const KernelSpectrum> kept = spectrum_cache().find(in, kernel);
    std::shared_ptr<KernelSpectrum> fresh;
    std::unique_ptr<Grid> k;
    if (!kept) {
        if (static_cast<double>(nx) * static_cast<double>(ny) * (centred ? 4.0 : 8.0) <= kKeptSpectrumBytes) {
            fresh = std::make_shared<KernelSpectrum>(in, kernel, nx, ny, centred);
        }
        k = std::make_unique<Grid>(nx, kernel_rows);
        const double scale = 1.0 / static_cast<double>(nx * ny);
        each_block(kernel_rows, scratch, [&](std::size_t first, std::size_t last, Scratch& s) {
            for (std::size_t r0 = first; r0 < last; r0 += kB) {
                const std::size_t rows = std::min(kB, last - r0);
                std::fill(s.ar.begin(), s.ar.end(), 0.0);
                std::fill(s.ai.begin(), s.ai.end(), 0.0);
                for (const KernelWeight& e : kernel) {
                    const auto r = static_cast<std::size_t>(e.dy - y0);
                    if (r >= r0 && r < r0 + rows)
                        s.ar[column(e.dx) * kB + (r - r0)] = e.w * scale;
                }
                const auto [tr, ti] = transform(px, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
                scatter_rows(*k, r0, rows, tr, ti);
            }
            streamed();
        });
    }

    // Two channels a grid, one as the real part and one as the imaginary: the kernel is real, so
    // they stay apart. The inverse transform is the forward one of the conjugate, conjugated. A
    // grid holds only the frame's rows: first their transforms along x, then the outputs' rows.
    const std::size_t pairs = (ch + 1) / 2;
    std::vector<std::unique_ptr<Grid>> grids;
    for (std::size_t p = 0; p < pairs; ++p)
        grids.push_back(std::make_unique<Grid>(nx, static_cast<std::size_t>(h)));
    // The transform's rows from -y0 on are the frame's rows; those above are its first row again
    // and those below its last, up to the last row an output reaches, and beyond that rows that no
    // output reaches (zeros): a row's transform is worked once and copied into the column
    // transforms' buffers. The transform's columns from -x0 to w - x0 are the frame's columns,
    // those before its first column again and those after its last.
    const auto top = static_cast<std::size_t>(-y0), reached = static_cast<std::size_t>(h + y1 - y0);
    const auto shift = static_cast<std::size_t>(-x0);
    const std::size_t left = std::min(shift, nx), right = std::min(shift + in.width, nx);
    std::vector<double> row_sums(kB * in.height), row_weights(kernel_rows);
    for (const KernelWeight& e : kernel)
        row_weights[static_cast<std::size_t>(e.dy - y0)] += e.w;
    for (double& r : row_weights)
        r /= static_cast<double>(nx);
    const Pipeline job{in,   ch,          nx, ny, pairs, top, reached, shift, left, right, kernel_rows, centred,
                       px,   py,          grids, kept.get(), fresh.get(), k.get(), out, row_sums.data(),
                       row_weights.data(), y0};
    const Steps steps = pick_steps();
    each_block(static_cast<std::size_t>(h), scratch, [&](std::size_t first, std::size_t last, Scratch& s) {
        steps.rows_in(job, first, last, s);
    });
    each_block(nx, scratch, [&](std::size_t first, std::size_t, Scratch& s) { steps.strip(job, first / kB, s); });
    if (fresh)
        spectrum_cache().keep(std::move(fresh));
    each_block(static_cast<std::size_t>(h), scratch, [&](std::size_t first, std::size_t last, Scratch& s) {
        steps.rows_out(job, first, last, s);
    });
}

}  // namespace raster_core::blend
