#pragma once

// Helpers for the kernel tests: small pictures and the same-result-on-any-thread-count check.

#include <algorithm>
#include <cstring>
#include <functional>

#include <oneapi/tbb/global_control.h>

#include "compositor/kernels/core/frame_buffer.h"
#include "raster-core/frame/linear_frame.h"

namespace compositor::kernels::testing {

using raster_core::frame::LinearFrame;

// A premultiplied picture of varied colour and alpha, with a band of transparent pixels.
inline LinearFrame varied_picture(std::uint64_t w, std::uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    std::uint32_t s = 2463534242u;
    for (std::uint64_t i = 0; i < w * h; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        const float a = (i % w) < w / 8 ? 0.0f : static_cast<float>((s >> 8) & 0xff) / 255.0f;
        for (int c = 0; c < 3; ++c) {
            f.pixels[i * 4 + c] = a * static_cast<float>((s >> (c * 7)) & 0x7f) / 127.0f;
        }
        f.pixels[i * 4 + 3] = a;
    }
    return f;
}

inline bool same_bits(const LinearFrame& a, const LinearFrame& b) {
    return a.width == b.width && a.height == b.height && a.channels == b.channels &&
           a.pixels.size() == b.pixels.size() &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(float)) == 0;
}

// The picture after change, run once on a single thread and once on the whole pool; both must
// agree bit for bit.
inline bool same_on_any_thread_count(const LinearFrame& input, const std::function<void(LinearFrame&)>& change) {
    LinearFrame one = input;
    {
        tbb::global_control only_one(tbb::global_control::max_allowed_parallelism, 1);
        change(one);
    }
    LinearFrame all = input;
    change(all);
    return same_bits(one, all);
}

// Leaves the kernels' kept storage for pictures of w × h (four channels and one) full of value, so
// that a kernel which reads a sample of its own buffers before writing it shows in its result.
inline void fill_kept_buffers(std::uint64_t w, std::uint64_t h, float value) {
    for (std::uint64_t channels : {4u, 1u}) {
        core::FrameBuffer a(w, h, channels), b(w, h, channels);
        for (core::FrameBuffer* f : {&a, &b}) std::fill(f->data(), f->data() + w * h * channels, value);
    }
}

}  // namespace compositor::kernels::testing
