#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/time/rational.h"

namespace tavel_app::export_::still {

// A drawn frame: blue, green, red, alpha with straight alpha, width × 4 bytes a row.
struct DrawnFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra;
};

// Draws the sequence at a time at its own size, or says why it cannot (an empty text when it
// has no reason to give).
using StillFrameDrawer = std::function<std::expected<DrawnFrame, std::string>(
    const document::Document& document, const document::Sequence& sequence, document::time::Rational time)>;

// A drawn frame as PNG bytes, shrunk by a whole factor to at most largest_width pixels wide when
// that is not 0; a media error's display text otherwise.
std::expected<std::vector<uint8_t>, std::string> drawn_png(DrawnFrame drawn, uint32_t largest_width = 0);

// The active sequence's frame at numerator / denominator seconds as a PNG file at the target,
// replacing it whole. The target is checked before anything is drawn: one of the project's
// media files is refused. Failures: "no sequence", "the frame could not be drawn", the drawer's
// reason, or a media error's display text ("image: ...", "file error: ...").
std::expected<void, std::string> export_still_frame(const document::Document& document, int64_t numerator,
                                                    int64_t denominator, const std::filesystem::path& target,
                                                    const StillFrameDrawer& draw);

}  // namespace tavel_app::export_::still
