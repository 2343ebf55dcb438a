/*
 * Decodes the merged image of a PSD or PSB file one channel at a time into interleaved samples.
 * For each channel read_merged_image works out where its rows begin, wraps them in a ChannelRows,
 * and hands that to read_channel, which pulls the rows top to bottom, turns big-endian samples
 * into native ones and pushes them into a RowReducer. A ChannelRows keeps its place between calls,
 * so rows cannot be skipped or repeated; to reach a later zip channel the earlier rows have to be
 * decoded and dropped. merged_image_can_fill walks the same layout without decoding, as a cheap
 * test before a buffer is allocated. Damaged data comes back as a StillError.
 */
#include "tavel_app/media/still/psd/psd_merged.h"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "common/fatal.h"
#include "tavel_app/media/still/downscale.h"

namespace tavel_app::media::still::psd {

namespace {

StillError damaged(const char* text) {
    return StillError::damaged(text);
}

// The builtin returns true when the product does not fit in 64 bits. Callers get nothing then,
// instead of a wrapped, small number that would pass their bounds checks.
std::optional<uint64_t> mul(uint64_t a, uint64_t b) {
    uint64_t out;
    if (__builtin_mul_overflow(a, b, &out)) {
        return std::nullopt;
    }
    return out;
}

// Reads a big-endian number: bytes 01 02 give 0x0102, or 258. There is no bounds check here, so
// the caller must have made sure that `bytes` bytes can be read at `p`.
uint64_t read_be(const uint8_t* p, unsigned bytes) {
    uint64_t v = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

}  // namespace

// Lives on the heap behind a unique_ptr because zlib's internal state points back at its z_stream.
// Moving a ChannelRows then moves only the pointer, and the stream keeps its address.
struct ChannelRows::Inflater {
    z_stream stream{};
    // Set only after inflateInit succeeds, so the destructor does not call inflateEnd on a stream
    // that was never set up.
    bool started = false;
    // Set once zlib reports the end of the stream; a request for another non-empty row then fails
    // without calling inflate again.
    bool ended = false;
    ~Inflater() {
        if (started) {
            inflateEnd(&stream);
        }
    }
};

ChannelRows::ChannelRows(Kind kind, uint32_t width, uint32_t bytes_per_sample, uint64_t rows)
    : kind_(kind), width_(width), bytes_per_sample_(bytes_per_sample), rows_(rows) {}

// Defaulted here and not in the header because unique_ptr needs the complete Inflater type to
// destroy it, and the header only declares it.
ChannelRows::ChannelRows(ChannelRows&&) noexcept = default;
ChannelRows& ChannelRows::operator=(ChannelRows&&) noexcept = default;
ChannelRows::~ChannelRows() = default;

ChannelRows ChannelRows::raw(std::span<const uint8_t> bytes, uint32_t width, uint32_t bytes_per_sample,
                             uint64_t rows) {
    ChannelRows r(Kind::Raw, width, bytes_per_sample, rows);
    r.bytes_ = bytes;
    return r;
}

ChannelRows ChannelRows::rle(std::span<const uint8_t> counts, bool psb, std::span<const uint8_t> data,
                             uint32_t width, uint32_t bytes_per_sample, uint64_t rows) {
    ChannelRows r(Kind::Rle, width, bytes_per_sample, rows);
    r.counts_ = counts;
    r.psb_ = psb;
    r.bytes_ = data;
    return r;
}

std::expected<ChannelRows, StillError> ChannelRows::zip(std::span<const uint8_t> stream, bool prediction,
                                                        uint32_t width, uint32_t bytes_per_sample,
                                                        uint64_t rows) {
    ChannelRows r(Kind::Zip, width, bytes_per_sample, rows);
    r.prediction_ = prediction;
    r.inflater_ = std::make_unique<Inflater>();
    z_stream& z = r.inflater_->stream;
    // The section of a file of at most a few hundred MiB; zlib counts its input in 32 bits.
    if (stream.size() > std::numeric_limits<uInt>::max()) {
        return std::unexpected(damaged("broken zip channel data"));
    }
    // The whole input is handed over once, so zip_row never has to refill it. The cast drops const
    // only because zlib's field lacks it; inflate does not write to its input.
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    // The value-initialised z_stream leaves the allocator fields null, which makes zlib use its
    // own allocator. These and next_in have to be set before this call.
    if (inflateInit(&z) != Z_OK) {
        return std::unexpected(damaged("broken zip channel data"));
    }
    r.inflater_->started = true;
    return r;
}

std::expected<void, StillError> ChannelRows::next_row(std::span<uint8_t> buffer) {
    // For zip data rows_ counts the rows of every channel in the stream, not just those of one.
    if (next_ >= rows_) {
        return std::unexpected(damaged("read past the last row"));
    }
    size_t row_bytes = static_cast<size_t>(width_) * bytes_per_sample_;
    if (buffer.size() < row_bytes) {
        return std::unexpected(damaged("row buffer too small"));
    }
    // A larger buffer is cut to exactly one row, because the three decoders take row.size() as the
    // number of bytes they must produce.
    std::span<uint8_t> row = buffer.first(row_bytes);
    std::expected<void, StillError> done;
    switch (kind_) {
        case Kind::Raw:
            done = raw_row(row);
            break;
        case Kind::Rle:
            done = rle_row(row);
            break;
        case Kind::Zip:
            done = zip_row(row);
            break;
    }
    // The row number moves on only after success. The read position or the zlib stream may already
    // have moved when a row fails, so a failed reader is not fit for a second try.
    if (done) {
        ++next_;
    }
    return done;
}

std::expected<void, StillError> ChannelRows::raw_row(std::span<uint8_t> row) {
    if (offset_ > bytes_.size() || bytes_.size() - offset_ < row.size()) {
        return std::unexpected(damaged("short raw channel"));
    }
    std::memcpy(row.data(), bytes_.data() + offset_, row.size());
    offset_ += row.size();
    return {};
}

std::expected<void, StillError> ChannelRows::rle_row(std::span<uint8_t> row) {
    unsigned entry = psb_ ? 4 : 2;
    // The entry of row next_ sits at next_ × entry: row 3 of a PSD is at bytes 6 and 7. next_row
    // keeps next_ below rows_, so the table must hold rows_ entries.
    uint64_t n = read_be(counts_.data() + next_ * entry, entry);
    if (offset_ > bytes_.size() || n > bytes_.size() - offset_) {
        return std::unexpected(damaged("short RLE data"));
    }
    const uint8_t* in = bytes_.data() + offset_;
    size_t in_left = static_cast<size_t>(n);
    // Moves by the count from the table before decoding, so the next row starts at its own place
    // even if this one leaves some of its bytes unread.
    offset_ += static_cast<size_t>(n);
    size_t produced = 0;
    // Stops as soon as the row is full. Each pass consumes at least the header byte, so input made
    // only of −128 headers still runs out and ends in an error.
    while (produced < row.size()) {
        if (in_left == 0) {
            return std::unexpected(damaged("short RLE row"));
        }
        // The header byte is signed. 0 to 127 announces h + 1 literal bytes, −1 to −127 repeats
        // the next byte 1 − h times, and −128 does nothing. For example 02 AA BB CC FE 00 gives AA
        // BB CC and then, since FE is −2, three zeros.
        int8_t h = static_cast<int8_t>(*in++);
        --in_left;
        if (h >= 0) {
            size_t length = static_cast<size_t>(h) + 1;
            if (in_left < length) {
                return std::unexpected(damaged("short RLE literal"));
            }
            if (length > row.size() - produced) {
                return std::unexpected(damaged("RLE row too long"));
            }
            std::memcpy(row.data() + produced, in, length);
            in += length;
            in_left -= length;
            produced += length;
        } else if (h != -128) {
            size_t length = static_cast<size_t>(1 - h);
            if (in_left == 0) {
                return std::unexpected(damaged("short RLE run"));
            }
            if (length > row.size() - produced) {
                return std::unexpected(damaged("RLE row too long"));
            }
            std::memset(row.data() + produced, *in, length);
            ++in;
            --in_left;
            produced += length;
        }
    }
    return {};
}

std::expected<void, StillError> ChannelRows::zip_row(std::span<uint8_t> row) {
    Inflater& inf = *inflater_;
    z_stream& z = inf.stream;
    if (!row.empty()) {
        if (inf.ended) {
            return std::unexpected(damaged("broken zip channel data"));
        }
        z.next_out = row.data();
        z.avail_out = static_cast<uInt>(row.size());
        // inflate may return Z_OK with output space left, so it is called until the row is full.
        // When the input runs out it makes no progress and returns Z_BUF_ERROR, which leaves
        // through the error below instead of looping forever.
        while (z.avail_out > 0) {
            int result = inflate(&z, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                inf.ended = true;
                // The stream may end exactly on the last byte of a row; ending earlier means the
                // row is incomplete.
                if (z.avail_out > 0) {
                    return std::unexpected(damaged("broken zip channel data"));
                }
                break;
            }
            if (result != Z_OK) {
                return std::unexpected(damaged("broken zip channel data"));
            }
        }
    }
    if (!prediction_ || row.size() < 2) {
        return {};
    }
    switch (bytes_per_sample_) {
        case 1:
            // Each byte is stored as the difference from its left neighbour, modulo 256: 250, 10,
            // 5 becomes 250, 4, 9. Going left to right matters, as each step needs the neighbour
            // already restored.
            for (size_t i = 1; i < row.size(); ++i) {
                row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
            }
            break;
        case 2: {
            // Here the difference is between whole 16-bit values, so a carry has to pass from the
            // low to the high byte: 00 FF, 00 02 becomes 00 FF, 01 01. Adding byte by byte would
            // lose it.
            uint16_t previous = static_cast<uint16_t>((row[0] << 8) | row[1]);
            for (size_t i = 2; i + 1 < row.size(); i += 2) {
                uint16_t v = static_cast<uint16_t>(((row[i] << 8) | row[i + 1]) + previous);
                row[i] = static_cast<uint8_t>(v >> 8);
                row[i + 1] = static_cast<uint8_t>(v);
                previous = v;
            }
            break;
        }
        case 4: {
            // A 32-bit row is stored as four planes of width_ bytes, highest byte first, and the
            // byte differences run across the plane borders. After undoing them, a row of width 2
            // holding A0 A1 B0 B1 C0 C1 D0 D1 is rearranged to A0 B0 C0 D0, A1 B1 C1 D1.
            for (size_t i = 1; i < row.size(); ++i) {
                row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
            }
            // The planes are copied out first because interleaving in place would overwrite bytes
            // still to be read.
            scratch_.assign(row.begin(), row.end());
            size_t w = width_;
            for (size_t x = 0; x < w; ++x) {
                for (size_t p = 0; p < 4; ++p) {
                    row[x * 4 + p] = scratch_[p * w + x];
                }
            }
            break;
        }
        default:
            break;
    }
    return {};
}

namespace {

// T picks the conversion and must match the depth whenever `out` is not empty. The row buffer
// holds the big-endian file bytes and `samples` the native values of the same row.
template <typename T>
std::expected<void, StillError> read_channel(ChannelRows& rows, const PsdHeader& header, uint32_t channels,
                                             uint32_t channel, uint32_t factor, std::span<T> out) {
    unsigned bytes = header.depth / 8;
    std::vector<uint8_t> row(static_cast<size_t>(header.width) * bytes);
    std::vector<T> samples(header.width);
    RowReducer<T> reducer(header.width, header.height, 1, factor, out, channels, channel);
    for (uint32_t y = 0; y < header.height; ++y) {
        auto done = rows.next_row(row);
        if (!done) {
            return done;
        }
        // Without output the rows still go through next_row, so damage is found, but nothing is
        // converted or stored.
        if (out.empty()) {
            continue;
        }
        for (uint32_t x = 0; x < header.width; ++x) {
            const uint8_t* p = row.data() + static_cast<size_t>(x) * bytes;
            if constexpr (std::is_same_v<T, uint8_t>) {
                samples[x] = p[0];
            } else if constexpr (std::is_same_v<T, uint16_t>) {
                samples[x] = static_cast<uint16_t>((p[0] << 8) | p[1]);
            } else {
                uint32_t bits = static_cast<uint32_t>(read_be(p, 4));
                // An exponent with all bits set marks infinity or NaN. One such sample would spoil
                // the average of its whole block, so it becomes 0; 3F 80 00 00 passes through as
                // 1.0.
                samples[x] = (bits & 0x7F800000u) == 0x7F800000u ? 0.0f : std::bit_cast<float>(bits);
            }
        }
        reducer.push_row(samples.data());
    }
    return {};
}

}  // namespace

std::expected<void, StillError> read_merged_image(std::span<const uint8_t> file, size_t section,
                                                  const PsdHeader& header, uint32_t channels, uint32_t factor,
                                                  SampleBuffer* out) {
    // subspan must not start past the end, so a section beyond the file becomes an empty span and
    // is reported below as a missing image.
    std::span<const uint8_t> image =
        section <= file.size() ? file.subspan(section) : std::span<const uint8_t>();
    uint32_t bytes = header.depth / 8;
    uint64_t row_bytes = uint64_t{header.width} * bytes;
    uint64_t h = header.height;
    for (uint32_t c = 0; c < channels; ++c) {
        // Reaching header.channels means more channels were asked for than the file stores; those
        // before it have already been decoded by then.
        if (c == header.channels || image.size() < 2) {
            return std::unexpected(damaged("the merged image is missing"));
        }
        uint16_t compression = static_cast<uint16_t>((image[0] << 8) | image[1]);
        std::span<const uint8_t> d = image.subspan(2);
        std::optional<ChannelRows> rows;
        switch (compression) {
            case 0: {
                // Raw channels follow each other whole, so channel 2 of a 100 × 50 picture with
                // 8-bit samples starts at byte 10,000. Only the start is checked here; raw_row
                // checks each row.
                auto channel_bytes = mul(row_bytes, h);
                auto start = channel_bytes ? mul(*channel_bytes, c) : std::nullopt;
                if (!start) {
                    return std::unexpected(damaged("channel too large"));
                }
                if (d.size() < *start) {
                    return std::unexpected(damaged("short merged image"));
                }
                rows = ChannelRows::raw(d.subspan(static_cast<size_t>(*start)), header.width, bytes, h);
                break;
            }
            case 1: {
                unsigned entry = header.is_psb ? 4 : 2;
                // The table covers every channel in the file, including those not asked for, and
                // the row data begin only after all of it: 4 channels of 50 rows take 400 bytes in
                // a PSD.
                uint64_t table_bytes = uint64_t{header.channels} * h * entry;
                if (d.size() < table_bytes) {
                    return std::unexpected(damaged("short RLE table"));
                }
                std::span<const uint8_t> after = d.subspan(static_cast<size_t>(table_bytes));
                uint64_t start = 0;
                // Adds up the byte counts of all rows in the earlier channels to find this
                // channel's first row. Checking after each addition also keeps the sum from
                // wrapping.
                for (uint64_t i = 0; i < uint64_t{c} * h; ++i) {
                    start += read_be(d.data() + i * entry, entry);
                    if (start > after.size()) {
                        return std::unexpected(damaged("short merged image"));
                    }
                }
                rows = ChannelRows::rle(d.subspan(static_cast<size_t>(uint64_t{c} * h * entry), h * entry),
                                        header.is_psb, after.subspan(static_cast<size_t>(start)),
                                        header.width, bytes, h);
                break;
            }
            case 2:
            case 3: {
                // One stream holds the rows of all channels, so the reader is given the full
                // count. The second product shows that the size of the whole decoded stream fits
                // in 64 bits.
                auto all_rows = mul(header.channels, h);
                if (!all_rows || !mul(*all_rows, row_bytes)) {
                    return std::unexpected(damaged("channel too large"));
                }
                auto zip = ChannelRows::zip(d, compression == 3, header.width, bytes, *all_rows);
                if (!zip) {
                    return std::unexpected(zip.error());
                }
                rows.emplace(std::move(*zip));
                std::vector<uint8_t> skipped(static_cast<size_t>(row_bytes));
                // Each channel opens the stream afresh and decodes its way past the earlier ones:
                // channel 2 of a 100-row picture drops 200 rows first.
                for (uint64_t i = 0; i < uint64_t{c} * h; ++i) {
                    auto done = rows->next_row(skipped);
                    if (!done) {
                        return done;
                    }
                }
                break;
            }
            default:
                return std::unexpected(damaged("unknown channel compression"));
        }
        std::expected<void, StillError> done;
        if (!out) {
            // The sample type does not matter here, since an empty span keeps read_channel from
            // converting anything.
            done = read_channel(*rows, header, channels, c, factor, std::span<uint8_t>());
        } else {
            // A buffer of the wrong kind is a mistake of the caller, not damage in the file, so it
            // is not returned as a StillError.
            if (out->bytes_per_sample() != bytes) {
                common::fatal("the PSD sample buffer matches the depth");
            }
            switch (out->kind()) {
                case SampleBuffer::Kind::U8:
                    done = read_channel(*rows, header, channels, c, factor, out->as_u8());
                    break;
                case SampleBuffer::Kind::U16:
                    done = read_channel(*rows, header, channels, c, factor, out->as_u16());
                    break;
                case SampleBuffer::Kind::F32:
                    done = read_channel(*rows, header, channels, c, factor, out->as_f32());
                    break;
                case SampleBuffer::Kind::F16:
                    common::fatal("PSD samples are never half floats");
            }
        }
        if (!done) {
            return done;
        }
    }
    return {};
}

bool merged_image_can_fill(std::span<const uint8_t> file, size_t section, const PsdHeader& header,
                           uint32_t channels) {
    // Deflate never expands more than 1,032 to 1; PackBits never more than 64 to 1 (2 bytes give 128).
    constexpr uint64_t kDeflateRatio = 1032;
    std::span<const uint8_t> image =
        section <= file.size() ? file.subspan(section) : std::span<const uint8_t>();
    if (image.size() < 2 || channels > header.channels) {
        return false;
    }
    std::span<const uint8_t> d = image.subspan(2);
    uint64_t row_bytes = uint64_t{header.width} * (header.depth / 8);
    uint64_t h = header.height;
    uint64_t needed_rows = uint64_t{channels} * h;
    switch ((image[0] << 8) | image[1]) {
        case 0:
            // Dividing avoids a product that could overflow. It needs row_bytes above 0, so the
            // width must not be 0 and the depth must be at least 8. For 150 rows of 100 bytes,
            // 15,000 bytes pass and 14,999 give 149 rows and fail.
            return d.size() / row_bytes >= needed_rows;
        case 1: {
            unsigned entry = header.is_psb ? 4 : 2;
            uint64_t table_bytes = uint64_t{header.channels} * h * entry;
            if (d.size() < table_bytes) {
                return false;
            }
            uint64_t data = d.size() - table_bytes;
            uint64_t used = 0;
            for (uint64_t i = 0; i < needed_rows; ++i) {
                uint64_t n = read_be(d.data() + i * entry, entry);
                used += n;
                // Every row has to be reachable by itself: 1,000 bytes need a count of at least
                // 16, as 15 × 64 is only 960. The running sum must also stay within the data
                // behind the table.
                if (used > data || n * 64 < row_bytes) {
                    return false;
                }
            }
            return true;
        }
        case 2:
        case 3:
            // An upper bound only: 1,000 bytes of data pass for up to 1,032,064 decoded bytes.
            // Passing does not prove the stream is intact; that shows when it is decoded.
            return d.size() * kDeflateRatio + 64 >= needed_rows * row_bytes;
        default:
            return false;
    }
}

}  // namespace tavel_app::media::still::psd
