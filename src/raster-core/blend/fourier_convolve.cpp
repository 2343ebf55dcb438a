#include "raster-core/blend/fourier_convolve.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <mutex>
#include <numbers>
#include <span>
#include <tuple>
#include <type_traits>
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
    std::vector<double> w;  // [(k (radix - 1) + r - 1) 2] the real part, the imaginary part next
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
    // Fewest passes: each pass reads and writes every point once. A 2 and a 3 make one pass of 6
    // where that leaves no more passes for the rest (2304 is 6 6 8 8, not 3 3 8 8 4); among as
    // few passes, fewer 6s leave the larger powers of two.
    std::size_t twos = 0, threes = 0, fives = 0;
    for (std::size_t r = n; r > 1;) {
        const std::size_t p = r % 2 == 0 ? 2 : r % 3 == 0 ? 3 : 5;
        ++(p == 2 ? twos : p == 3 ? threes : fives);
        r /= p;
    }
    std::size_t sixes = 0, fewest = SIZE_MAX;
    for (std::size_t k = 0; k <= std::min(twos, threes); ++k) {
        const std::size_t passes = k + (twos - k + 2) / 3 + (threes - k) + fives;
        if (passes < fewest) {
            fewest = passes;
            sixes = k;
        }
    }
    // The radices of 3, 5 and 6 first: a pass writes its points span runs apart, and a span of a
    // large power of two would put them all in the same few sets of a core's cache.
    std::vector<unsigned> radices(sixes, 6);
    radices.insert(radices.end(), threes - sixes, 3);
    radices.insert(radices.end(), fives, 5);
    radices.insert(radices.end(), (twos - sixes) / 3, 8);
    if ((twos - sixes) % 3 != 0)
        radices.push_back((twos - sixes) % 3 == 1 ? 2 : 4);
    return plan_of(n, radices);
}

Plan plan_of(std::size_t n, const std::vector<unsigned>& radices) {
    Plan plan;
    plan.n = n;
    std::size_t span = 1;
    for (const unsigned radix : radices) {
        Pass pass{radix, span, {}};
        pass.w.resize(2 * span * (radix - 1));
        for (std::size_t k = 0; k < span; ++k) {
            for (unsigned q = 1; q < radix; ++q) {
                const double a = -2.0 * std::numbers::pi * static_cast<double>(k * q) /
                                 static_cast<double>(span * radix);
                pass.w[2 * (k * (radix - 1) + q - 1)] = std::cos(a);
                pass.w[2 * (k * (radix - 1) + q - 1) + 1] = std::sin(a);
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

// Point r of a butterfly, its points `stride` bytes apart from p on: strides of 1, 2, 4 and 8
// and of three times one (`stride3`) are an address's own index, so that a pass keeps a pointer
// a buffer, not one a point (a radix-8 pass would otherwise hold some 32, most on the stack).
// `past4` is p plus four strides, for the 5th and 7th points.
template <unsigned r, typename Byte>
[[gnu::always_inline]] inline Byte* point(Byte* p, Byte* past4, std::ptrdiff_t stride, std::ptrdiff_t stride3) {
    if constexpr (r == 3)
        return p + stride3;
    else if constexpr (r == 5)
        return past4 + stride;
    else if constexpr (r == 6)
        return p + 2 * stride3;
    else if constexpr (r == 7)
        return past4 + stride3;
    else
        return p + r * stride;
}

// Hides p's value from the optimiser, which would otherwise derive a pointer of its own for each
// point from it again.
template <typename T>
[[gnu::always_inline]] inline T* opaque(T* p) {
    asm("" : "+r"(p));
    return p;
}

template <unsigned R, unsigned... r>
[[gnu::always_inline]] inline void load_points(Run (&v)[R], const char* p, std::ptrdiff_t stride, std::ptrdiff_t stride3,
                                               std::integer_sequence<unsigned, r...>) {
    const char* const past4 = R > 5 ? opaque(p + 4 * stride) : p;
    (load_run(v[r], reinterpret_cast<const double*>(point<r>(p, past4, stride, stride3))), ...);
}

template <unsigned R, unsigned... r>
[[gnu::always_inline]] inline void store_points(char* p, std::ptrdiff_t stride, std::ptrdiff_t stride3, const Run (&v)[R],
                                                std::integer_sequence<unsigned, r...>) {
    char* const past4 = R > 5 ? opaque(p + 4 * stride) : p;
    (store_run(reinterpret_cast<double*>(point<r>(p, past4, stride, stride3)), v[r]), ...);
}

// `count` butterflies of a pass, with the twiddle factors from w on (or, without them, 1): the
// points x + r m in, y + r ns out, x moving a run at a time and y y_step runs.
template <unsigned R, bool twiddled>
[[gnu::always_inline]] inline void butterflies(std::size_t count, std::size_t m, std::size_t ns, std::size_t y_step,
                                               const double* w, const double* xr, const double* xi, double* yr,
                                               double* yi) {
    constexpr auto points = std::make_integer_sequence<unsigned, R>{};
    constexpr auto run = static_cast<std::ptrdiff_t>(kB * sizeof(double));
    const auto in = static_cast<std::ptrdiff_t>(m) * run, in3 = 3 * in;
    const auto out = static_cast<std::ptrdiff_t>(ns) * run, out3 = 3 * out;
    const auto step = static_cast<std::ptrdiff_t>(y_step) * run;
    const char* pr = reinterpret_cast<const char*>(xr);
    const char* pi = reinterpret_cast<const char*>(xi);
    char* qr = reinterpret_cast<char*>(yr);
    char* qi = reinterpret_cast<char*>(yi);
    const char* const end = pr + static_cast<std::ptrdiff_t>(count) * run;
    while (pr < end) {
        pr = opaque(pr);
        pi = opaque(pi);
        qr = opaque(qr);
        qi = opaque(qi);
        Run vr[R], vi[R];
        load_points(vr, pr, in, in3, points);
        load_points(vi, pi, in, in3, points);
        if constexpr (twiddled) {
#pragma GCC unroll 8
            for (unsigned r = 1; r < R; ++r) {
                const double w_r = w[2 * (r - 1)], w_i = w[2 * (r - 1) + 1];
                const Run t = vr[r] * w_r - vi[r] * w_i;
                vi[r] = vr[r] * w_i + vi[r] * w_r;
                vr[r] = t;
            }
            w += 2 * (R - 1);
        }
        butterfly<R>(vr, vi);
        store_points(qr, out, out3, vr, points);
        store_points(qi, out, out3, vi, points);
        pr += run;
        pi += run;
        qr += step;
        qi += step;
    }
}

template <unsigned R>
[[gnu::always_inline]] inline void run_pass(const Pass& p, std::size_t n, const double* __restrict xr,
                                            const double* __restrict xi, double* __restrict yr,
                                            double* __restrict yi) {
    const std::size_t m = n / R, ns = p.span;
    if (ns == 1) {
        // The first pass: every twiddle factor 1, every sub-transform one point.
        butterflies<R, false>(m, m, 1, R, nullptr, xr, xi, yr, yi);
        return;
    }
    // The twiddle factors through a pointer of the function's own: a store of a run may alias
    // anything, and the pass's vector would otherwise be looked up again after each.
    const double* const twiddles = p.w.data();
    for (std::size_t q = 0; q < m / ns; ++q) {
        butterflies<R, true>(ns, m, ns, 1, twiddles, xr + q * ns * kB, xi + q * ns * kB, yr + q * ns * R * kB,
                             yi + q * ns * R * kB);
    }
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

// Scratch of one task: three pairs of buffers of kB sequences of the longer transform, in one
// stretch of memory. A pass reads its points n / radix runs apart, which for some lengths (2304's
// passes of 6) is a whole number of pages, so that they all fall in one set of a core's cache; the
// buffers start an eighth of a page apart, so that a real part's points and the imaginary part's
// fall in different sets, wherever the memory lies (in the same set they would not all fit it, and
// a transform of 2304 points would take 1.7 times as long).
struct Scratch {
    explicit Scratch(std::size_t n) : storage(6 * apart(n)) {
        double* p = storage.data();
        for (std::span<double>* part : {&ar, &ai, &br, &bi, &cr, &ci}) {
            *part = std::span<double>(p, n * kB);
            p += apart(n);
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch(Scratch&&) = default;
    Scratch& operator=(const Scratch&) = delete;
    Scratch& operator=(Scratch&&) = default;
    // Where each buffer starts after the last one, in doubles: past its end, on a page, and an
    // eighth of a page more.
    static std::size_t apart(std::size_t n) {
        constexpr std::size_t page = 4096 / sizeof(double);
        return (n * kB + page - 1) / page * page + page / 8;
    }
    Buffer storage;
    std::span<double> ar, ai, br, bi, cr, ci;
    std::vector<double> sides;  // side_sums' of a task's rows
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
// x; the other sequences of the batch zero. add(k, re, im) may add to the batch's point k on its
// way.
template <typename Add>
[[gnu::always_inline]] inline void gather_rows(const Grid& g, std::size_t r0, std::size_t rows, double* ar, double* ai,
                                               const Add& add) {
    for (std::size_t st = 0; st < g.nx / kB; ++st) {
        Run v[2][kB];
        for (std::size_t part = 0; part < 2; ++part) {
            const float* p = (part == 0 ? g.re : g.im) + g.strip(st) + r0 * kB;
            // The next rows' line of the strip, which the same task likely gathers next: each
            // strip's few lines lie far from the last one's, beyond what the processor foresees.
            if (r0 + 2 * kB <= g.ny)
                __builtin_prefetch(p + kB * kB);
            for (std::size_t b = 0; b < kB; ++b) {
                if (b < rows)
                    load_run(v[part][b], p + b * kB);
                else
                    v[part][b] = Run{};
            }
            transpose(v[part]);
        }
        for (std::size_t i = 0; i < kB; ++i) {
            add(st * kB + i, v[0][i], v[1][i]);
            store_run(ar + (st * kB + i) * kB, v[0][i]);
            store_run(ai + (st * kB + i) * kB, v[1][i]);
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
// The frame is held beyond its edges, but the grids hold zeros there, which keeps them smaller
// (the frame grown by the kernel's longer reach each way, not by its whole span): what the held
// pixels give the outputs near an edge is added apart. Above and below, a held row is the frame's
// first or last row, so what all of them give output row y is that row's sum along x by the
// kernel's rows that reach beyond the edge from y, as one product with the row's transform before
// y is turned back. These are the transforms of those sums of rows, scaled by 1 / nx, for the
// output rows 0 .. above (e 0) and h - below .. h (e 1), in groups of kB rows from row 0, the
// group's rows side by side as a transform's batch (a row beyond the band nil). Their first terms
// (a row sum's share, many times the others) are kept in double too.
struct EdgeBands {
    EdgeBands(std::size_t x, std::size_t h, std::size_t above, std::size_t below)
        : nx(x), height(h), reach{above, below} {
        for (std::size_t e = 0; e < 2; ++e) {
            first_group[e] = e == 0 || reach[e] == 0 ? 0 : (h - reach[e]) / kB;
            groups[e] = reach[e] == 0 ? 0 : (e == 0 ? (reach[e] + kB - 1) / kB : (h - 1) / kB + 1 - first_group[e]);
            re[e].resize(groups[e] * nx * kB);
            im[e].resize(groups[e] * nx * kB);
            first[e].resize(groups[e] * kB);
        }
    }
    // Whether output row y takes band e.
    bool takes(std::size_t e, std::size_t y) const { return e == 0 ? y < reach[0] : y < height && y + reach[1] >= height; }
    std::size_t nx, height, reach[2], first_group[2], groups[2];
    std::vector<float> re[2], im[2];  // [((group - first_group) nx + frequency) kB + row in group]
    std::vector<double> first[2];     // [(group - first_group) kB + row in group]
};

struct KernelSpectrum {
    // Only the real part of a centred kernel's (centred_kernel), whose imaginary part is nil.
    KernelSpectrum(const LinearFrame& in, const std::vector<KernelWeight>& k, std::size_t nx, std::size_t ny,
                   bool centred, std::size_t above, std::size_t below)
        : width(in.width), height(in.height), kernel(k), grid(nx, ny, !centred), bands(nx, in.height, above, below) {}
    std::uint64_t width, height;
    std::vector<KernelWeight> kernel;
    Grid grid;
    EdgeBands bands;
    bool holds(const LinearFrame& in, const std::vector<KernelWeight>& k) const {
        return width == in.width && height == in.height && kernel.size() == k.size() &&
               std::equal(kernel.begin(), kernel.end(), k.begin(),
                          [](const KernelWeight& a, const KernelWeight& b) {
                              return a.dx == b.dx && a.dy == b.dy && a.w == b.w;
                          });
    }
};

// The last kernel's transform is kept while it holds at most this many bytes: a 1080p frame's
// with a line of length 1000 across the axes takes some 26 MB, half of it the edge bands.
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
    std::size_t ch, nx, ny, pairs, kernel_rows;
    bool centred;  // the kernel's transform real
    const Plan& px;
    const Plan& py;
    const std::vector<std::unique_ptr<Grid>>& grids;
    const KernelSpectrum* kept;
    KernelSpectrum* fresh;
    const Grid* k;
    float* out;
    // Each frame row's sum of each channel, [kB y + c] for the frame's row y, taken out of the
    // grids' first column and added back to the outputs in double: a float holds a row's sum, many
    // times its values, only to that sum's rounding, which would spread over every output. A row
    // less its mean (over the whole grid row, zeros too) sums to nil, and its wrapping convolution
    // is the row's less the kernel's sum of that mean, so each output is what the grids give it
    // plus the kernel's sum of the means of the frame rows it reaches.
    double* row_sums;
    // The kernel's weights of each row, [dy - y0], over nx: what a row's sum gives an output.
    const double* row_weights;
    std::int64_t y0;
    const EdgeBands& bands;
    // The row transforms of the frame's first and last rows, whole, [((2 p + e) 2 + part) nx + k]
    // for pair p, e 0 the first row and 1 the last, part 0 real and 1 imaginary.
    double* edge_rows;
    // The kernel's weights left of the output pixel (at their distance to the left) and right of it,
    // in order of distance, and the frame's first and last columns held beyond its top and bottom
    // as far as the kernel reaches, a pixel's channels a run, [kB (y - y0)]: what the columns held
    // beyond the left and right edges (the corners among them) give the outputs near those edges.
    const std::vector<KernelWeight>& left_weights;
    const std::vector<KernelWeight>& right_weights;
    std::size_t left_reach, right_reach;
    const double* first_column;
    const double* last_column;
    // Each block of kB frame rows' largest magnitude, as the bits of a float, which order as it
    // does (an infinity and a not-a-number above every other).
    std::uint32_t* block_most;
};

// The row transforms of the frame's rows r0 .. r0 + rows of pair p: their first column, the rows'
// sums, set aside.
[[gnu::always_inline]] inline void set_aside_sums(const Pipeline& j, std::size_t p, std::size_t r0, std::size_t rows,
                                                  double* tr, double* ti) {
    const std::size_t h = j.in.height;
    for (std::size_t b = 0; b < rows; ++b) {
        for (std::size_t e = 0; e < 2; ++e) {
            if (r0 + b != (e == 0 ? 0 : h - 1))
                continue;
            double* const to = j.edge_rows + (2 * p + e) * 2 * j.nx;
            for (std::size_t k = 0; k < j.nx; ++k) {
                to[k] = tr[k * kB + b];
                to[j.nx + k] = ti[k * kB + b];
            }
        }
    }
    for (std::size_t b = 0; b < rows; ++b) {
        j.row_sums[(r0 + b) * kB + 2 * p] = tr[b];
        j.row_sums[(r0 + b) * kB + 2 * p + 1] = ti[b];
        tr[b] = 0.0;
        ti[b] = 0.0;
    }
}

// What the rows' sums set aside give output rows y .. y + N, channel c of row y + b at v[b][c]:
// each row's kernel rows that reach into the frame added in order, those that every row takes
// side by side, so that no row's sum waits on another's.
template <std::size_t N>
[[gnu::always_inline]] inline void from_sums(const Pipeline& j, std::size_t y, Run* v) {
    const auto h = static_cast<std::int64_t>(j.in.height), rows = static_cast<std::int64_t>(j.kernel_rows);
    const std::int64_t top = static_cast<std::int64_t>(y) + j.y0;
    // Row y + b takes the kernel's rows [lo[b], hi[b]), every row those of [common, end).
    std::int64_t lo[N], hi[N];
    for (std::size_t b = 0; b < N; ++b) {
        const std::int64_t from = top + static_cast<std::int64_t>(b);
        lo[b] = std::clamp<std::int64_t>(-from, 0, rows);
        hi[b] = std::clamp<std::int64_t>(h - from, lo[b], rows);
    }
    const std::int64_t common = *std::max_element(lo, lo + N);
    const std::int64_t end = std::max(common, *std::min_element(hi, hi + N));
    Run sum[N];
    const auto add = [&](std::size_t b, std::int64_t r) {
        Run sums;
        load_run(sums, j.row_sums + static_cast<std::size_t>(top + static_cast<std::int64_t>(b) + r) * kB);
        sum[b] += j.row_weights[r] * sums;
    };
    for (std::size_t b = 0; b < N; ++b) {
        sum[b] = Run{};
        for (std::int64_t r = lo[b]; r < std::min(common, hi[b]); ++r)
            add(b, r);
    }
    for (std::int64_t r = common; r < end; ++r) {
#pragma GCC unroll 4
        for (std::size_t b = 0; b < N; ++b)
            add(b, r);
    }
    for (std::size_t b = 0; b < N; ++b) {
        for (std::int64_t r = end; r < hi[b]; ++r)
            add(b, r);
        v[b] = sum[b];
    }
}

// What the frame's first and last rows, held beyond the top and bottom edges, give rows first ..
// first + kB of pair p (first a multiple of kB): each band's transform times the conjugate of its
// edge row's, added to those rows' transforms as gather_rows gathers them, the first terms apart
// in double.
[[gnu::always_inline]] inline void gather_with_bands(const Pipeline& j, std::size_t p, std::size_t first,
                                                     std::size_t rows, double* gr, double* gi) {
    const EdgeBands& bands = j.bands;
    const std::size_t nx = j.nx, group = first / kB;
    const float* kr[2];
    const float* ki[2];
    const double* zr[2];
    const double* zi[2];
    const double* dc[2];
    std::size_t count = 0;
    for (std::size_t e = 0; e < 2; ++e) {
        if (group < bands.first_group[e] || group >= bands.first_group[e] + bands.groups[e])
            continue;
        const std::size_t g = group - bands.first_group[e];
        kr[count] = bands.re[e].data() + g * nx * kB;
        ki[count] = bands.im[e].data() + g * nx * kB;
        zr[count] = j.edge_rows + (2 * p + e) * 2 * nx;
        zi[count] = zr[count] + nx;
        dc[count] = bands.first[e].data() + g * kB;
        ++count;
    }
    const Grid& grid = *j.grids[p];
    if (count == 0) {
        gather_rows(grid, first, rows, gr, gi, [](std::size_t, Run&, Run&) {});
        return;
    }
    const auto add = [&](std::size_t n, std::size_t k, Run& re, Run& im) {
        Run wr, wi;
        load_run(wr, kr[n] + k * kB);
        load_run(wi, ki[n] + k * kB);
        re += wr * zr[n][k] + wi * zi[n][k];
        im += wi * zr[n][k] - wr * zi[n][k];
    };
    if (count == 1)
        gather_rows(grid, first, rows, gr, gi, [&](std::size_t k, Run& re, Run& im) { add(0, k, re, im); });
    else
        gather_rows(grid, first, rows, gr, gi, [&](std::size_t k, Run& re, Run& im) {
            add(0, k, re, im);
            add(1, k, re, im);
        });
    for (std::size_t n = 0; n < count; ++n) {
        for (std::size_t b = 0; b < kB; ++b) {
            gr[b] += dc[n][b] * zr[n][0];
            gi[b] -= dc[n][b] * zi[n][0];
        }
    }
}

// What the frame's first and last columns, held beyond the left and right edges (the corners
// among them), give output rows y .. y + N: to pixel x of row y + b at left[x + 1] for
// x < left_reach, and to its pixel w - 1 - m at right[m + 1] for m < right_reach, a pixel's
// channels a run, where left is sides + b stride and right left + (left_reach + 1) kB. Each is a
// sum over the kernel's weights beyond the edge, which are those at least x + 1 (m + 1) to the
// side: the sums of each distance, added up from the farthest in, the rows side by side.
template <std::size_t N>
[[gnu::always_inline]] inline void side_sums(const Pipeline& j, std::size_t y, double* sides, std::size_t stride) {
    for (const auto& [weights, column, reach, offset] :
         {std::tuple{&j.left_weights, j.first_column, j.left_reach, std::size_t{0}},
          std::tuple{&j.right_weights, j.last_column, j.right_reach, (j.left_reach + 1) * kB}}) {
        if (reach == 0)
            continue;
        const double* const at = column + (static_cast<std::int64_t>(y) - j.y0) * static_cast<std::int64_t>(kB);
        const KernelWeight* const first = weights->data();
        const KernelWeight* group_end = first + weights->size();
        Run sum[N] = {};
        for (std::size_t d = reach; d > 0; --d) {
            const KernelWeight* group = group_end;
            while (group > first && group[-1].dx == static_cast<std::int64_t>(d))
                --group;
            Run v[N] = {};
            for (const KernelWeight* e = group; e < group_end; ++e) {
                const double* const c = at + e->dy * static_cast<std::int64_t>(kB);
#pragma GCC unroll 4
                for (std::size_t b = 0; b < N; ++b) {
                    Run value;
                    load_run(value, c + b * kB);
                    v[b] += e->w * value;
                }
            }
            group_end = group;
#pragma GCC unroll 4
            for (std::size_t b = 0; b < N; ++b) {
                sum[b] += v[b];
                store_run(sides + b * stride + offset + d * kB, sum[b]);
            }
        }
    }
}

// The frame's rows first .. last (at most kB) transformed along x into the grids.
[[gnu::always_inline]] inline void rows_in_body(const Pipeline& j, std::size_t first, std::size_t last, Scratch& s) {
    const LinearFrame& in = j.in;
    const std::size_t ch = j.ch, nx = j.nx, pairs = j.pairs, w = in.width;
    {
        const float* const from = in.pixels.data() + first * w * ch;
        std::uint32_t most = 0;
        for (std::size_t i = 0; i < (last - first) * w * ch; ++i)
            most = std::max(most, std::bit_cast<std::uint32_t>(from[i]) & 0x7fffffffu);
        j.block_most[first / kB] = most;
    }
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
            for (std::size_t x = 0; x < w; ++x) {
                pixel(v, x);
                store_run(to_r + x * kB, v[2 * p]);
                store_run(to_i + x * kB, v[2 * p + 1]);
            }
            std::fill(to_r + w * kB, to_r + nx * kB, 0.0);
            std::fill(to_i + w * kB, to_i + nx * kB, 0.0);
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
            Run vr, vi{};
            for (std::size_t x = 0; x < w; ++x) {
                value(vr, 0, x);
                if (pair)
                    value(vi, 1, x);
                store_run(s.ar.data() + x * kB, vr);
                store_run(s.ai.data() + x * kB, vi);
            }
            std::fill(s.ar.begin() + static_cast<std::ptrdiff_t>(w * kB), s.ar.begin() + static_cast<std::ptrdiff_t>(nx * kB), 0.0);
            std::fill(s.ai.begin() + static_cast<std::ptrdiff_t>(w * kB), s.ai.begin() + static_cast<std::ptrdiff_t>(nx * kB), 0.0);
            const auto [tr, ti] = transform_body(px, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
            set_aside_sums(j, p, r0, rows, tr, ti);
            scatter_rows(*grids[p], r0, rows, tr, ti);
        }
    }
    streamed();
}

// Strip st of columns: the kernel's strip transformed, and each grid's strip transformed, times
// the kernel's, and transformed again, the frame's rows of it written back in place of the
// picture's.
[[gnu::always_inline]] inline void strip_body(const Pipeline& j, std::size_t st, Scratch& s) {
    const LinearFrame& in = j.in;
    const std::size_t ny = j.ny, kernel_rows = j.kernel_rows;
    const std::int64_t y0 = j.y0;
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
        // Its rows above the output pixel wrap round to the last ones.
        std::fill_n(s.ar.data(), ny * kB, 0.0);
        std::fill_n(s.ai.data(), ny * kB, 0.0);
        for (std::size_t r = 0; r < kernel_rows; ++r) {
            const std::int64_t dy = static_cast<std::int64_t>(r) + y0;
            const auto y = static_cast<std::size_t>(dy < 0 ? dy + static_cast<std::int64_t>(ny) : dy);
            std::copy_n(k->re + k->strip(st) + r * kB, kB, s.ar.data() + y * kB);
            std::copy_n(k->im + k->strip(st) + r * kB, kB, s.ai.data() + y * kB);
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
            std::copy_n(from, rows * kB, to);
            std::fill(to + rows * kB, to + ny * kB, 0.0);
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
        std::copy_n(ur, rows * kB, gr);
        std::copy_n(ui, rows * kB, gi);
    }
}

// Rows first .. last (at most kB) of the grids transformed back along x into the frame's layout.
[[gnu::always_inline]] inline void rows_out_body(const Pipeline& j, std::size_t first, std::size_t last, Scratch& s) {
    const LinearFrame& in = j.in;
    const std::size_t ch = j.ch, pairs = j.pairs, w = in.width;
    const Plan& px = j.px;
    float* const out = j.out;
    // The pixels within the kernel's reach of the left and right edges, which the held columns
    // reach: [0, lo) and [hi, w).
    const std::size_t lo = std::min(j.left_reach, w), hi = w - std::min(j.right_reach, w);
    // Each row's side_sums: left ones, then right ones.
    const std::size_t side = j.left_reach + j.right_reach + 2;
    const bool sides = lo > 0 || hi < w;
    if (sides && s.sides.size() < kB * side * kB)
        s.sides.resize(kB * side * kB);
    const auto beside = [&](std::size_t b, std::size_t x, Run& edge) {
        const double* const left = s.sides.data() + b * side * kB;
        const double* const right = left + (j.left_reach + 1) * kB;
        edge = Run{};
        if (x < lo)
            load_run(edge, left + (x + 1) * kB);
        if (x >= hi) {
            Run more;
            load_run(more, right + (w - x) * kB);
            edge += more;
        }
    };
    // What the rows' sums and the held columns give the block's rows, four rows side by side
    // unless the block is the frame's last and shorter.
    const std::size_t rows = last - first;
    Run sums[kB] = {};
    if (rows == kB) {
        from_sums<kB>(j, first, sums);
        if (sides)
            side_sums<kB>(j, first, s.sides.data(), side * kB);
    } else {
        for (std::size_t b = 0; b < rows; ++b) {
            from_sums<1>(j, first + b, sums + b);
            if (sides)
                side_sums<1>(j, first + b, s.sides.data() + b * side * kB, side * kB);
        }
    }
    if (ch == 4) {
        // Both pairs' rows transformed, then each pixel's four values written at once.
        gather_with_bands(j, 0, first, rows, s.ar.data(), s.ai.data());
        const auto [ar, ai] = transform_body(px, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
        double* const free_r = ar == s.ar.data() ? s.br.data() : s.ar.data();
        double* const free_i = ai == s.ai.data() ? s.bi.data() : s.ai.data();
        gather_with_bands(j, 1, first, rows, s.cr.data(), s.ci.data());
        const auto [br, bi] = transform_body(px, s.cr.data(), s.ci.data(), free_r, free_i);
        // Pixel x of each row, with what the held columns give it where they reach it.
        const auto pixel = [&](std::size_t x, auto held) {
            Run v[kB];
            load_run(v[0], ar + x * kB);
            load_run(v[1], ai + x * kB);
            load_run(v[2], br + x * kB);
            load_run(v[3], bi + x * kB);
            v[1] = -v[1];
            v[3] = -v[3];
            transpose(v);
            // Stored through the caches: a pixel a row at a time, four rows apart, fills the lines
            // too slowly for stores that pass the caches, which cost a sixth of the whole here,
            // and four pixels of a row gathered into a whole line and streamed cost more too.
            for (std::size_t b = 0; b < rows; ++b) {
                float* const to = out + ((first + b) * w + x) * kB;
                if constexpr (decltype(held)::value) {
                    Run edge;
                    beside(b, x, edge);
                    *reinterpret_cast<ValuesAt*>(to) = __builtin_convertvector(v[b] + (sums[b] + edge), Values);
                } else {
                    *reinterpret_cast<ValuesAt*>(to) = __builtin_convertvector(v[b] + sums[b], Values);
                }
            }
        };
        const std::size_t inner_end = std::max(lo, hi);
        for (std::size_t x = 0; x < lo; ++x)
            pixel(x, std::true_type{});
        for (std::size_t x = lo; x < hi; ++x)
            pixel(x, std::false_type{});
        for (std::size_t x = inner_end; x < w; ++x)
            pixel(x, std::true_type{});
        return;
    }
    for (std::size_t p = 0; p < pairs; ++p) {
        const std::size_t c = 2 * p;
        const bool pair = c + 1 < ch;
        gather_with_bands(j, p, first, rows, s.ar.data(), s.ai.data());
        const auto [tr, ti] = transform_body(px, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
        for (std::size_t b = 0; b < rows; ++b) {
            float* dst = out + (first + b) * w * ch + c;
            for (std::size_t x = 0; x < w; ++x) {
                Run edge;
                beside(b, x, edge);
                dst[x * ch] = static_cast<float>(tr[x * kB + b] + (sums[b][c] + edge[c]));
                if (pair)
                    dst[x * ch + 1] = static_cast<float>(-ti[x * kB + b] + (sums[b][c + 1] + edge[c + 1]));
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

bool fourier_convolve(const LinearFrame& in, const std::vector<KernelWeight>& kernel, float* out, float largest) {
    const std::size_t ch = static_cast<std::size_t>(in.channels);
    const auto w = static_cast<std::int64_t>(in.width), h = static_cast<std::int64_t>(in.height);
    if (w == 0 || h == 0 || kernel.empty())
        return true;
    // The kernel's reach, taken to hold the output pixel itself.
    std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const KernelWeight& k : kernel) {
        x0 = std::min(x0, k.dx);
        x1 = std::max(x1, k.dx);
        y0 = std::min(y0, k.dy);
        y1 = std::max(y1, k.dy);
    }
    // The frame at the grid's origin, zeros beyond it, and the kernel with its output pixel at the
    // origin, its weights left of it and above it wrapping round to the grid's last columns and
    // rows: output (x, y) is the kernel's sum of the grid around (x, y), a correlation, which no
    // transform's wrapping reaches since the grid holds the frame and the kernel's longer reach each
    // way. What the held pixels beyond the edges give is added apart (EdgeBands, side_sums).
    const std::size_t nx = transform_length(static_cast<std::size_t>(w + std::max(-x0, x1)));
    const std::size_t ny = transform_length(static_cast<std::size_t>(h + std::max(-y0, y1)));
    const Plan px = make_plan(nx), py = make_plan(ny);
    const Transform transform = pick_transform();
    ScratchPerThread scratch(std::max(nx, ny));

    // The kernel's rows transformed, scaled by the grid's size so that the inverse transform comes
    // out scaled; its columns are transformed strip by strip beside the frame's, below, and kept
    // for the next call unless that would hold too much memory. A centred kernel's transform is
    // real.
    const auto kernel_rows = static_cast<std::size_t>(y1 - y0 + 1);
    const bool centred = x0 == -x1 && y0 == -y1 && centred_kernel(kernel);
    const auto column = [&](std::int64_t dx) {
        return static_cast<std::size_t>(dx < 0 ? dx + static_cast<std::int64_t>(nx) : dx);
    };
    const auto above = static_cast<std::size_t>(std::min(-y0, h)), below = static_cast<std::size_t>(std::min(y1, h));
    std::shared_ptr<const KernelSpectrum> kept = spectrum_cache().find(in, kernel);
    std::shared_ptr<KernelSpectrum> fresh;
    std::unique_ptr<Grid> k;
    std::unique_ptr<EdgeBands> bands;
    if (!kept) {
        const double bytes = static_cast<double>(nx) * (static_cast<double>(ny) * (centred ? 4.0 : 8.0) +
                                                       static_cast<double>(above + below) * 8.0);
        if (bytes <= kKeptSpectrumBytes)
            fresh = std::make_shared<KernelSpectrum>(in, kernel, nx, ny, centred, above, below);
        else
            bands = std::make_unique<EdgeBands>(nx, in.height, above, below);
        EdgeBands& made = fresh ? fresh->bands : *bands;
        k = std::make_unique<Grid>(nx, kernel_rows);
        const double scale = 1.0 / static_cast<double>(nx * ny);
        each_block(kernel_rows, scratch, [&](std::size_t first, std::size_t last, Scratch& s) {
            for (std::size_t r0 = first; r0 < last; r0 += kB) {
                const std::size_t rows = std::min(kB, last - r0);
                std::fill_n(s.ar.data(), nx * kB, 0.0);
                std::fill_n(s.ai.data(), nx * kB, 0.0);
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
        // The edge bands: output row y's above sums the kernel's rows above -y (those that reach
        // above the frame from y), its below those below h - 1 - y.
        const double band_scale = 1.0 / static_cast<double>(nx);
        const std::size_t top_groups = made.groups[0];
        each_block((top_groups + made.groups[1]) * kB, scratch, [&](std::size_t first, std::size_t, Scratch& s) {
            const std::size_t e = first / kB < top_groups ? 0 : 1;
            const std::size_t g = first / kB - (e == 0 ? 0 : top_groups), y0_group = (made.first_group[e] + g) * kB;
            std::fill_n(s.ar.data(), nx * kB, 0.0);
            std::fill_n(s.ai.data(), nx * kB, 0.0);
            double* const sums = made.first[e].data() + g * kB;
            std::fill_n(sums, kB, 0.0);
            for (const KernelWeight& k : kernel) {
                for (std::size_t b = 0; b < kB; ++b) {
                    const std::size_t y = y0_group + b;
                    const bool reaches = made.takes(e, y) && (e == 0 ? k.dy < -static_cast<std::int64_t>(y)
                                                                     : k.dy > static_cast<std::int64_t>(in.height - 1 - y));
                    if (reaches) {
                        s.ar[column(k.dx) * kB + b] += k.w * band_scale;
                        sums[b] += k.w * band_scale;
                    }
                }
            }
            const auto [tr, ti] = transform(px, s.ar.data(), s.ai.data(), s.br.data(), s.bi.data());
            float* const to_r = made.re[e].data() + g * nx * kB;
            float* const to_i = made.im[e].data() + g * nx * kB;
            // The first terms are added in double, apart.
            std::fill_n(to_r, kB, 0.0f);
            std::fill_n(to_i, kB, 0.0f);
            for (std::size_t i = kB; i < nx * kB; ++i) {
                to_r[i] = static_cast<float>(tr[i]);
                to_i[i] = static_cast<float>(ti[i]);
            }
        });
    }
    const EdgeBands& edge_bands = kept ? kept->bands : fresh ? fresh->bands : *bands;

    // Two channels a grid, one as the real part and one as the imaginary: the kernel is real, so
    // they stay apart. The inverse transform is the forward one of the conjugate, conjugated. A
    // grid holds only the frame's rows: first their transforms along x, then the outputs' rows.
    const std::size_t pairs = (ch + 1) / 2;
    std::vector<std::unique_ptr<Grid>> grids;
    for (std::size_t p = 0; p < pairs; ++p)
        grids.push_back(std::make_unique<Grid>(nx, static_cast<std::size_t>(h)));
    std::vector<double> row_sums(kB * in.height), row_weights(kernel_rows), edge_rows(pairs * 4 * nx);
    for (const KernelWeight& e : kernel)
        row_weights[static_cast<std::size_t>(e.dy - y0)] += e.w;
    for (double& r : row_weights)
        r /= static_cast<double>(nx);
    // The weights beside the output pixel, at their distance from it, and the frame's edge columns.
    std::vector<KernelWeight> left_weights, right_weights;
    for (const KernelWeight& e : kernel) {
        if (e.dx < 0)
            left_weights.push_back({e.dy, -e.dx, e.w});
        else if (e.dx > 0)
            right_weights.push_back({e.dy, e.dx, e.w});
    }
    for (std::vector<KernelWeight>* side : {&left_weights, &right_weights}) {
        std::stable_sort(side->begin(), side->end(),
                         [](const KernelWeight& a, const KernelWeight& b) { return a.dx < b.dx; });
    }
    const auto held_rows = static_cast<std::size_t>(h + y1 - y0);
    std::vector<double> edge_columns(right_weights.empty() && left_weights.empty() ? 0 : 2 * kB * held_rows);
    for (std::size_t r = 0; r < edge_columns.size() / (2 * kB); ++r) {
        const auto y = static_cast<std::size_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(r) + y0, 0, h - 1));
        for (std::size_t c = 0; c < ch; ++c) {
            edge_columns[r * kB + c] = in.pixels[(y * in.width) * ch + c];
            edge_columns[(held_rows + r) * kB + c] = in.pixels[(y * in.width + in.width - 1) * ch + c];
        }
    }
    std::vector<std::uint32_t> block_most((in.height + kB - 1) / kB);
    const Pipeline job{in,
                       ch,
                       nx,
                       ny,
                       pairs,
                       kernel_rows,
                       centred,
                       px,
                       py,
                       grids,
                       kept.get(),
                       fresh.get(),
                       k.get(),
                       out,
                       row_sums.data(),
                       row_weights.data(),
                       y0,
                       edge_bands,
                       edge_rows.data(),
                       left_weights,
                       right_weights,
                       static_cast<std::size_t>(-x0),
                       static_cast<std::size_t>(x1),
                       edge_columns.data(),
                       edge_columns.data() + kB * held_rows,
                       block_most.data()};
    const Steps steps = pick_steps();
    each_block(static_cast<std::size_t>(h), scratch, [&](std::size_t first, std::size_t last, Scratch& s) {
        steps.rows_in(job, first, last, s);
    });
    if (*std::max_element(block_most.begin(), block_most.end()) > std::bit_cast<std::uint32_t>(std::fabs(largest)))
        return false;
    each_block(nx, scratch, [&](std::size_t first, std::size_t, Scratch& s) { steps.strip(job, first / kB, s); });
    if (fresh)
        spectrum_cache().keep(std::move(fresh));
    each_block(static_cast<std::size_t>(h), scratch, [&](std::size_t first, std::size_t last, Scratch& s) {
        steps.rows_out(job, first, last, s);
    });
    return true;
}

}  // namespace raster_core::blend
