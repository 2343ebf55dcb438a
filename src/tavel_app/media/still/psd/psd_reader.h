#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::still::psd {

// A read position over a byte slice. Every read checks that its bytes lie within the slice and
// otherwise fails with Damaged "the file ends early", leaving the position where it was. Numbers
// are big-endian.
class PsdCursor {
  public:
    explicit PsdCursor(std::span<const uint8_t> data, size_t position = 0)
        : data_(data), position_(position) {}

    size_t position() const { return position_; }
    // Moves to a position within the slice (clamped to its end).
    void set_position(size_t position) { position_ = position < data_.size() ? position : data_.size(); }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return position_ < data_.size() ? data_.size() - position_ : 0; }
    std::span<const uint8_t> data() const { return data_; }

    std::expected<uint8_t, StillError> u8();
    std::expected<uint16_t, StillError> u16();
    std::expected<uint32_t, StillError> u32();
    std::expected<uint64_t, StillError> u64();
    std::expected<std::array<char, 4>, StillError> code();
    std::expected<std::span<const uint8_t>, StillError> slice(uint64_t length);
    std::expected<void, StillError> skip(uint64_t length);
    // Four u32 taken as signed: top, left, bottom, right.
    std::expected<std::array<int32_t, 4>, StillError> rect();
    // A u64 in PSB files, a u32 in PSD files.
    std::expected<uint64_t, StillError> length(bool psb);
    // One length byte, that many bytes, then padding so that 1 + length is a multiple of `pad`.
    std::expected<std::span<const uint8_t>, StillError> pascal_string(unsigned pad);

  private:
    std::span<const uint8_t> data_;
    size_t position_ = 0;
};

// The 26-byte file header.
struct PsdHeader {
    bool is_psb = false;
    uint16_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint16_t depth = 0;
    uint16_t color_mode = 0;
};

// An image resource that was kept: its id and its data within the file.
struct ImageResource {
    uint16_t id = 0;
    std::span<const uint8_t> data;
};

// An additional layer information block: its key and its data within the file.
struct LayerBlock {
    std::array<char, 4> key{};
    std::span<const uint8_t> data;
};

// What the layer walk keeps: how many layers there are and whether the layer count was negative
// (the merged image's extra channel is then its transparency).
struct LayerWalk {
    uint64_t layers = 0;
    bool merged_transparency = false;
};

// The header alone, checked: Damaged "the file ends early", "not a PSD file", "unknown PSD
// version", "impossible canvas size" or "impossible channel count".
std::expected<PsdHeader, StillError> read_psd_header(std::span<const uint8_t> file);

// The merged (composite) picture of a PSD or PSB file with its resolution, ICC profile, EXIF, XMP
// and IPTC blobs; layers are walked and checked but not composited. A canvas beyond the decoded
// bounds of the limits comes back shrunk by a whole factor.
std::expected<DecodedStill, StillError> decode_psd(std::span<const uint8_t> file, const StillLimits& limits);

// The resources of the image resource section; resources longer than the larger of `limit` and
// 1 MiB are skipped. An unknown signature ends the list quietly.
std::expected<std::vector<ImageResource>, StillError> read_image_resources(std::span<const uint8_t> section,
                                                                           uint64_t limit);

// Walks a layer info structure (the bytes after its length) and checks every layer against the
// limits.
std::expected<LayerWalk, StillError> read_layer_info(std::span<const uint8_t> info, const PsdHeader& header,
                                                     const StillLimits& limits);

// The additional layer information blocks from the cursor's position to `end`; on success the
// cursor is left at `end`.
std::expected<std::vector<LayerBlock>, StillError> read_layer_blocks(PsdCursor& cursor, size_t end, bool psb,
                                                                     uint64_t limit);

}  // namespace tavel_app::media::still::psd
