/*
 * Turns a four-channel frame into a shared handle paired with a BLAKE3 digest of its size and
 * samples. Both entry points run the same checks first, then hash a 24-byte head followed by the
 * sample bytes, and move the frame into its handle only once the digest exists. One hashes a
 * finished frame in a single call; the other fills and hashes blocks of rows in parallel, and both
 * give the same digest.
 */
#include "raster-core/convert/content_hash.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/fatal.h"
#include "raster-core/convert/frame_recycling.h"

namespace raster_core::convert {

namespace {

// Shifting the value, rather than copying its memory, gives the same bytes on any machine: 258
// becomes 2, 1 and six zeros.
void put_u64(uint8_t* out, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The samples as little-endian bytes: the floats themselves where the machine is little-endian,
// else a copy with each sample's bytes turned.
hash::Digest hash_samples(std::span<const uint8_t> head, const std::vector<float>& samples) {
    if constexpr (std::endian::native == std::endian::little) {
        return hash::blake3_parallel(
            head, std::span(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(float)));
    } else {
        std::vector<uint8_t> bytes(samples.size() * 4);
        for (size_t i = 0; i < samples.size(); ++i) {
            const uint32_t bits = std::bit_cast<uint32_t>(samples[i]);
            for (int b = 0; b < 4; ++b) {
                bytes[i * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
            }
        }
        return hash::blake3_parallel(head, bytes);
    }
}

}  // namespace

namespace {

// The channel count is tested first, so a 0 x 1 frame of three channels is reported for its
// channels. The limit on the sides also keeps later size products small: at most 16,384 x 16,384 x
// 4 = 2^30 samples.
std::optional<FrameError> refused(const frame::LinearFrame& frame) {
    if (frame.channels != 4) {
        return FrameError::not_four_channels();
    }
    if (frame.width < 1 || frame.width > kMaxFrameSide || frame.height < 1 || frame.height > kMaxFrameSide) {
        return FrameError::too_large(frame.width, frame.height);
    }
    return std::nullopt;
}

// Hashing the size ahead of the samples keeps a 2 x 8 frame and a 4 x 4 frame with equal samples
// apart. The channel count can be a constant because refused() has already passed.
struct Head {
    uint8_t bytes[24];
    explicit Head(const frame::LinearFrame& frame) {
        put_u64(bytes, frame.width);
        put_u64(bytes + 8, frame.height);
        put_u64(bytes + 16, 4);
    }
};

HashedFrame shared(frame::LinearFrame frame, const hash::Digest& digest) {
    HashedFrame out;
    out.content_hash = digest;
    out.pixels = share_recycled(std::move(frame));
    return out;
}

}  // namespace

std::expected<HashedFrame, FrameError> content_hash(frame::LinearFrame frame) {
    if (auto error = refused(frame)) {
        return std::unexpected(*error);
    }
    const Head head(frame);
    const hash::Digest digest = hash_samples(head.bytes, frame.pixels);
    return shared(std::move(frame), digest);
}

std::expected<HashedFrame, FrameError> content_hash_while_filling(
    frame::LinearFrame frame, const std::function<void(frame::LinearFrame&, uint64_t first, uint64_t end)>& fill_rows) {
    if (auto error = refused(frame)) {
        return std::unexpected(*error);
    }
    if (frame.pixels.size() != frame.width * frame.height * 4) {
        common::fatal("a frame to fill holds its size's samples");
    }
    // The tree reads the floats' own memory, which has the wrong byte order here, so all rows are
    // filled before hashing a turned copy.
    if constexpr (std::endian::native != std::endian::little) {
        tbb::parallel_for(tbb::blocked_range<uint64_t>(0, frame.height),
                          [&](const tbb::blocked_range<uint64_t>& rows) { fill_rows(frame, rows.begin(), rows.end()); });
        return content_hash(std::move(frame));
    }
    const Head head(frame);
    const size_t row_bytes = frame.width * 4 * sizeof(float);
    // The tree is given a view of pixels not yet written, so fill_rows must write in place and
    // never resize frame.pixels.
    hash::Blake3Tree tree(head.bytes,
                          std::span(reinterpret_cast<const uint8_t*>(frame.pixels.data()), frame.pixels.size() * sizeof(float)));
    // Blocks of rows small enough that what a block has just written is still in the processor's
    // own cache when it is hashed: half a megabyte, 17 rows of a 1080p frame.
    constexpr size_t kBlockBytes = size_t{512} << 10;
    const uint64_t block_rows = std::max<uint64_t>(1, kBlockBytes / row_bytes);
    // With simple_partitioner a range is split until it holds no more than block_rows rows; the
    // default partitioner could hand out larger ones.
    tbb::parallel_for(
        tbb::blocked_range<uint64_t>(0, frame.height, block_rows),
        [&](const tbb::blocked_range<uint64_t>& rows) {
            fill_rows(frame, rows.begin(), rows.end());
            // Offsets count sample bytes from row 0, without the head, and the range must be
            // filled before this call.
            tree.hash_within(rows.begin() * row_bytes, rows.end() * row_bytes);
        },
        tbb::simple_partitioner{});
    // parallel_for has returned, so every row is written and hashed by now.
    const hash::Digest digest = tree.finish();
    return shared(std::move(frame), digest);
}

}  // namespace raster_core::convert
