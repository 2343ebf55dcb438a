/*
 * Makes video frames that carry their own number, reads that number back and measures how far a
 * frame strays from its reference. PatternSource numbers requests in compose; its detached threads
 * take requests from a shared queue, draw them and send replies until either end closes. The
 * threads share drawn_up_to_, the highest index reached, which lets a held-back frame wait for a
 * later one.
 */
#include "tavel_app/export/pipeline/testing/pattern_source.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace tavel_app::export_::pipeline::testing {

// The width must be at least 8, or block is zero and x / block divides by zero.
std::vector<uint8_t> pattern_frame(uint32_t width, uint32_t height, uint64_t index) {
    std::vector<uint8_t> bgra(size_t{width} * height * 4);
    const uint32_t block = width / 8, bar = width / 4;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &bgra[(size_t{y} * width + x) * 4];
            if (y < 32) {
                uint8_t v = (index >> std::min<uint32_t>(x / block, 63)) & 1 ? 255 : 0;
                p[0] = p[1] = p[2] = v;
            } else {
                const uint8_t* colour = kBars[std::min<uint32_t>(x / bar, 3)];
                p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
            }
            p[3] = 255;
        }
    }
    return bgra;
}

// Holds the low eight bits, so frame 256 reads as 0; frame 5 lights blocks 0 and 2, giving 1 + 4.
// The frame needs at least 17 rows.
int pattern_index(const uint8_t* bgra, uint32_t width) {
    const uint32_t block = width / 8;
    int code = 0;
    for (uint32_t b = 0; b < 8; ++b)
        code |= (bgra[(size_t{16} * width + b * block + block / 2) * 4 + 1] > 128) << b;
    return code;
}

double bgr_psnr(std::span<const uint8_t> bgra, std::span<const uint8_t> reference) {
    double sum = 0;
    const size_t n = std::min(bgra.size(), reference.size());
    for (size_t i = 0; i + 3 < n; i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            double d = double(bgra[i + c]) - double(reference[i + c]);
            sum += d * d;
        }
    }
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    // Alpha is left out of the count too: an error of 1 in every colour byte gives about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 / (sum / double(n / 4 * 3)));
}

std::optional<std::vector<uint8_t>> PatternSource::draw(uint64_t index) {
    // Held back until a later frame is done, so the replies arrive out of order.
    if (lag > 0 && index % (lag + 1) == 0) {
        // With lag 2, frames 0, 3 and 6 wait for 2, 5 and 8; the time limit ends the wait when the
        // later frame never comes.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (drawn_up_to_.load() < index + lag && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // An atomic maximum: a failed exchange reloads seen, and the loop ends once a higher index is
    // stored. It precedes the fail_at test, so a failing frame still releases its waiter.
    uint64_t seen = drawn_up_to_.load();
    while (seen < index && !drawn_up_to_.compare_exchange_weak(seen, index)) {
    }
    if (fail_at && index == *fail_at)
        return std::nullopt;
    return pattern_frame(width_, height_, index);
}

std::optional<DrawRequest> PatternSource::compose(uint64_t index) {
    if (stop_at && index >= *stop_at)
        return std::nullopt;
    composed_.fetch_add(1);
    return DrawRequest{nullptr, index, static_cast<double>(index) / 25.0};
}

bool PatternSource::start_draw_thread(uint32_t, WorkerStart start) {
    if (no_drawers)
        return false;
    // The thread keeps the source alive, as the compositor's threads keep what they draw.
    std::thread([self = shared_from_this(), start = std::move(start)]() mutable {
        for (;;) {
            std::optional<DrawRequest> request;
            {
                // The lock is released before drawing, so threads take turns at the queue but draw
                // side by side.
                std::lock_guard guard(start.requests->lock);
                request = start.requests->receiver.receive();
            }
            if (!request)
                return;
            // The reply starts as a failure and is overwritten when draw gives bytes, so a failed
            // frame is answered too.
            DrawReply reply{request->index, std::string(kFrameNotDrawn)};
            if (auto bytes = self->draw(request->index))
                reply.result = std::move(*bytes);
            if (!start.replies.send(std::move(reply)))
                return;
        }
    }).detach();
    return true;
}

}  // namespace tavel_app::export_::pipeline::testing
