#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tavel_app/export/pipeline/frame_pipeline.h"

namespace tavel_app::export_::pipeline::testing {

// Flat bars below the index blocks, blue, green, red.
inline constexpr uint8_t kBars[4][3] = {{40, 180, 220}, {200, 60, 30}, {90, 90, 90}, {20, 220, 60}};

// A test frame: the index as eight blocks across the top 32 rows (block b, width / 8 pixels
// wide, white when bit b is set) and four flat bars below.
std::vector<uint8_t> pattern_frame(uint32_t width, uint32_t height, uint64_t index);
// The index read back from a BGRA frame made by pattern_frame (block centres, row 16).
int pattern_index(const uint8_t* bgra, uint32_t width);

// Peak signal to noise of the blue, green and red bytes of a BGRA frame against a reference of
// the same size, in dB; infinite when they are equal.
double bgr_psnr(std::span<const uint8_t> bgra, std::span<const uint8_t> reference);

// Frames for tests of the pipeline and the export: pattern frames, drawn in an order of the
// test's choosing, failing or stopping where it says.
class PatternSource : public ExportFrameSource, public std::enable_shared_from_this<PatternSource> {
  public:
    PatternSource(uint32_t width, uint32_t height) : width_(width), height_(height) {}

    // Frame `index` is held back until frame `index + lag` has been drawn (frames then finish
    // out of order); 0 draws them as they come.
    uint64_t lag = 0;
    // The frame that cannot be drawn.
    std::optional<uint64_t> fail_at;
    // No composition from this frame on (the sequence went away).
    std::optional<uint64_t> stop_at;
    // Draw threads that cannot start: every one is left out.
    bool no_drawers = false;

    std::optional<DrawRequest> compose(uint64_t index) override;
    // A thread drawing pattern frames from the shared requests, replying as the compositor's do.
    bool start_draw_thread(uint32_t n, WorkerStart start) override;

    uint64_t composed() const { return composed_.load(); }

  private:
    std::optional<std::vector<uint8_t>> draw(uint64_t index);
    uint32_t width_, height_;
    std::atomic<uint64_t> composed_{0};
    std::atomic<uint64_t> drawn_up_to_{0};
};

}  // namespace tavel_app::export_::pipeline::testing
