#include "compositor/frame/shared_frame.h"

#include <algorithm>

#include "common/fatal.h"
#include "compositor/frame/rows.h"
#include "raster-core/convert/frame_recycling.h"

namespace compositor::frame {

LinearFrame copy_of(const LinearFrame& frame) {
    if (!frame.consistent() || frame.height == 0) {
        return frame;
    }
    // Every value is written here, so recycled storage serves as well as zeros; rows are copied
    // side by side, which also spreads the first touch of fresh pages over the threads.
    LinearFrame copy = raster_core::convert::frame_to_overwrite(frame.width, frame.height, frame.channels);
    const std::size_t row = static_cast<std::size_t>(frame.width * frame.channels);
    for_rows(frame.height, [&](std::uint64_t y) {
        std::copy_n(frame.pixels.data() + y * row, row, copy.pixels.data() + y * row);
    });
    return copy;
}

SharedFrame share(LinearFrame frame) {
    // While an export recycles frame storage, a large frame's storage goes back to it at the end.
    return raster_core::convert::share_recycled(std::move(frame));
}

SharedFrame filled(std::uint64_t width, std::uint64_t height, const std::array<float, 4>& colour) {
    LinearFrame f = LinearFrame::zeroed(width, height, 4);
    if (colour != std::array<float, 4>{}) {
        for (std::size_t i = 0; i < f.pixels.size(); i += 4) {
            std::copy(colour.begin(), colour.end(), f.pixels.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return share(std::move(f));
}

SharedFrame transparent(std::uint64_t width, std::uint64_t height) {
    return share(LinearFrame::zeroed(width, height, 4));
}

LinearFrame& make_mut(SharedFrame& frame) {
    if (!frame) {
        common::fatal("a shared frame handle holds a frame");
    }
    if (frame.use_count() != 1) {
        frame = share(copy_of(*frame));
    } else {
        // The pixels are about to change: what the frame's maker knew of them may no longer hold.
        raster_core::convert::note_plain_opaque(frame, false);
    }
    // Every frame is created non-const (share, content_hash), so a sole holder may change it.
    return const_cast<LinearFrame&>(*frame);
}

}  // namespace compositor::frame
