#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "tavel_app/media/still/psd/psd_reader.h"
#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::still::psd {

// The row reader of one channel of the merged image: raw rows, PackBits rows located through the
// byte-count table, or a zlib stream (optionally with prediction) that holds every channel's rows.
// Rows are read strictly in order.
class ChannelRows {
  public:
    static ChannelRows raw(std::span<const uint8_t> bytes, uint32_t width, uint32_t bytes_per_sample,
                           uint64_t rows);
    // `counts` holds this channel's byte-count entries (2 bytes each, 4 in PSB); `data` runs from
    // the channel's first row to the end of the section.
    static ChannelRows rle(std::span<const uint8_t> counts, bool psb, std::span<const uint8_t> data,
                           uint32_t width, uint32_t bytes_per_sample, uint64_t rows);
    // Damaged "broken zip channel data" when zlib cannot start.
    static std::expected<ChannelRows, StillError> zip(std::span<const uint8_t> stream, bool prediction,
                                                      uint32_t width, uint32_t bytes_per_sample,
                                                      uint64_t rows);

    ChannelRows(ChannelRows&&) noexcept;
    ChannelRows& operator=(ChannelRows&&) noexcept;
    ~ChannelRows();

    // Decodes the next row into the first width × bytes-per-sample bytes of `buffer`.
    std::expected<void, StillError> next_row(std::span<uint8_t> buffer);

  private:
    enum class Kind : uint8_t { Raw, Rle, Zip };
    struct Inflater;
    ChannelRows(Kind kind, uint32_t width, uint32_t bytes_per_sample, uint64_t rows);

    std::expected<void, StillError> raw_row(std::span<uint8_t> row);
    std::expected<void, StillError> rle_row(std::span<uint8_t> row);
    std::expected<void, StillError> zip_row(std::span<uint8_t> row);

    Kind kind_;
    uint32_t width_;
    uint32_t bytes_per_sample_;
    uint64_t rows_;
    uint64_t next_ = 0;
    std::span<const uint8_t> bytes_;   // raw: the channel; RLE: the data after its first row's start
    size_t offset_ = 0;                // raw read position; RLE next row's offset
    std::span<const uint8_t> counts_;  // RLE byte-count entries
    bool psb_ = false;
    bool prediction_ = false;
    std::unique_ptr<Inflater> inflater_;
    std::vector<uint8_t> scratch_;  // the four byte planes of a predicted 32-bit row
};

// Fills `out` (zeroed by the caller, holding the whole reduced picture) from channels 0 to
// `channels` − 1 of the merged image whose section (from the end of the layer and mask section to
// the end of the file) starts at `section`. Sample x of row y of channel c is averaged over blocks
// of `factor` × `factor` into the reduced picture, whose pixels hold `channels` samples; with
// factor 1 it lands at (y × width + x) × channels + c. 16-bit samples become native numbers;
// 32-bit floats that are infinite or NaN become 0. Without `out` the rows are decoded and checked
// but kept nowhere.
std::expected<void, StillError> read_merged_image(std::span<const uint8_t> file, size_t section,
                                                  const PsdHeader& header, uint32_t channels, uint32_t factor,
                                                  SampleBuffer* out);

// Whether the section holds enough data for the channels to decode at all: the raw bytes, the
// byte-count table and rows within the RLE data, or zip data that could expand to every row at
// deflate's greatest ratio. A file that fails this cannot fill its picture, so nothing is allocated
// for it.
bool merged_image_can_fill(std::span<const uint8_t> file, size_t section, const PsdHeader& header,
                           uint32_t channels);

}  // namespace tavel_app::media::still::psd
