/*
 * Parses a ZIP archive's end records and central directory up front, then checks and decompresses
 * single entries on demand. Reader::open finds the directory from the tail of the source and
 * builds tables that share one index per entry: parsed records, raw names and the first index that
 * has the same name. open_entry compares one record with its local header and yields an Entry.
 * stream and read charge that Entry against the limits in admit, then make_stream turns it into a
 * pull decoder. The decoder compares CRC-32 and size only when the data ends, so a caller must
 * read until 0 before relying on the content.
 */
#include "zip/reader.h"

#include <fmt/format.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "common/quote.h"
#include "zip/entry_name.h"

namespace zip {
namespace {

// Sizes in bytes of the fixed part of each record. Names, extra fields and comments follow these
// parts and have their lengths stored inside them.
constexpr size_t kEndSize = 22;
constexpr size_t kLocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
// The comment length is a 16-bit field, which bounds how far from the end of the file the end
// record can start.
constexpr size_t kMaxComment = 0xFFFF;
constexpr size_t kDirectoryBuffer = 8192;
constexpr size_t kInputBuffer = 65536;
// A field holding its saturated value says that the real value is in a ZIP64 structure.
constexpr uint32_t kSat32 = 0xFFFFFFFF;
constexpr uint16_t kSat16 = 0xFFFF;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    // Each byte is widened before its shift. Shifting a promoted int left by 24 would reach the
    // sign bit for bytes from 0x80 up.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) {
    return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

std::string quote_name(std::string_view name) {
    return common::quote_debug(name);
}

// Reads exactly out.size() bytes at `offset`; `short_read` is the error when the source ends first.
std::expected<void, Error> read_exact(const Source& source, uint64_t offset, std::span<uint8_t> out,
                                      const Error& short_read) {
    // Written as a subtraction because offset + out.size() could wrap for an offset taken from the
    // archive. With a source of 100 bytes, offset 90 and 20 bytes wanted, 20 > 10 gives
    // short_read.
    if (offset > source.size() || out.size() > source.size() - offset)
        return std::unexpected(short_read);
    auto n = source.read_at(offset, out);
    // A failing read is reported as an I/O error, apart from short_read, so the caller can tell
    // trouble with the source from a malformed archive.
    if (!n)
        return std::unexpected(Error::io_error(n.error(), n.error().text));
    if (*n != out.size())
        return std::unexpected(short_read);
    return {};
}

// Sequential reading of the central directory through a small buffer.
class DirectoryCursor {
  public:
    // Keeps a reference to the source, which must outlive the cursor. begin must not lie after
    // end, since read() subtracts the two as unsigned numbers.
    DirectoryCursor(const Source& source, uint64_t begin, uint64_t end)
        : source_(source), pos_(begin), end_(end) {}

    // pos_ is the offset just after the buffered bytes, so the bytes still unread in the buffer
    // are taken off to get the logical position.
    uint64_t position() const { return pos_ - (buffer_len_ - buffer_pos_); }

    // Fills out completely or fails, refilling as often as needed. With 20 bytes left in the
    // buffer and a 46-byte header wanted, it copies 20, refetches, then copies the other 26.
    std::expected<void, Error> read(std::span<uint8_t> out) {
        size_t done = 0;
        while (done < out.size()) {
            if (buffer_pos_ == buffer_len_) {
                uint64_t left = end_ - pos_;
                if (left == 0)
                    return std::unexpected(Error::not_an_archive("the central directory is cut short"));
                // Capped at end_, so a refill does not take in the end records behind the
                // directory.
                size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer_.size()));
                auto ok = read_exact(source_, pos_, std::span(buffer_.data(), want),
                                     Error::not_an_archive("the archive ends inside its central directory"));
                if (!ok)
                    return ok;
                // The cursor's fields change only after the fetch has succeeded, which keeps
                // position() correct after a failure.
                pos_ += want;
                buffer_pos_ = 0;
                buffer_len_ = want;
            }
            size_t n = std::min(out.size() - done, buffer_len_ - buffer_pos_);
            std::memcpy(out.data() + done, buffer_.data() + buffer_pos_, n);
            buffer_pos_ += n;
            done += n;
        }
        return {};
    }

  private:
    const Source& source_;
    uint64_t pos_;
    uint64_t end_;
    std::array<uint8_t, kDirectoryBuffer> buffer_{};
    size_t buffer_pos_ = 0;
    size_t buffer_len_ = 0;
};

// The ZIP64 extra field of a record: the 64-bit values for the fields that hold the saturated
// value, in the order uncompressed size, compressed size, local header offset. Answers false when
// a needed value is missing.
bool apply_zip64_extra(std::span<const uint8_t> extra, bool need_size, bool need_csize, bool need_offset,
                       uint64_t& size, uint64_t& csize, uint64_t& offset, bool local) {
    // With nothing saturated the extra data is not parsed at all, so a malformed extra area does
    // not matter for such a record.
    if (!need_size && !need_csize && !need_offset)
        return true;
    size_t pos = 0;
    // pos stays at or below extra.size(), because the length check below runs before pos moves
    // past a field. The unsigned subtraction therefore cannot wrap.
    while (extra.size() - pos >= 4) {
        uint16_t tag = le16(&extra[pos]);
        uint16_t len = le16(&extra[pos + 2]);
        pos += 4;
        if (len > extra.size() - pos)
            return false;
        if (tag == kZip64ExtraTag) {
            std::span<const uint8_t> field = extra.subspan(pos, len);
            // A local header's field holds both sizes whenever it is there.
            if (local && field.size() >= 16) {
                size = le64(&field[0]);
                csize = le64(&field[8]);
                return true;
            }
            // Only saturated values take up a slot, so the position of a value depends on the
            // flags. If only the offset is needed it is at byte 0; if size and offset are needed,
            // size is at 0 and offset at 8.
            size_t at = 0;
            auto take = [&](uint64_t& value) {
                if (field.size() - at < 8)
                    return false;
                value = le64(&field[at]);
                at += 8;
                return true;
            };
            if (need_size && !take(size))
                return false;
            if (need_csize && !take(csize))
                return false;
            if (need_offset && !take(offset))
                return false;
            // The first ZIP64 field settles the answer; later fields are not looked at.
            return true;
        }
        pos += len;
    }
    // A value was saturated, but no ZIP64 field was there to replace it.
    return false;
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
    // Compares before adding, since the sum itself could wrap round to a small number and slip
    // under a limit.
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// The window a Zstandard frame may ask for: enough for any frame of the declared size, and never
// the 2 GiB and more that a hostile frame header can claim.
int zstd_window_log_max(uint64_t size) {
    // Starts at 8 MiB and stops at 128 MiB. A declared size of 10 MiB gives 24, as 2^23 is too
    // small and 2^24 is enough; 100 MiB gives 27, and so does anything larger.
    int log = 23;
    while (log < 27 && (uint64_t{1} << log) < size)
        ++log;
    return log;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EntryStream

struct EntryStream::State {
    // Shared ownership keeps the source alive for as long as the stream exists, even when the
    // Reader is gone.
    std::shared_ptr<const Source> source;
    std::string name;
    Method method = Method::Stored;
    uint32_t crc_expected = 0;
    // The size the entry declares. It limits what step() hands out and is compared with produced
    // at the end.
    uint64_t size = 0;

    uint64_t next_input = 0;  // offset of the next compressed byte to fetch
    uint64_t input_left = 0;  // compressed bytes not fetched yet
    // Buffered compressed bytes; those from input_pos up to input_len are still to be decoded.
    // Stored entries leave this empty and read straight into the caller's buffer.
    std::vector<uint8_t> input;
    size_t input_pos = 0;
    size_t input_len = 0;

    // zlib's internal state points back to this struct, so it must not change its address after
    // inflateInit2. Holding State through a pointer lets an EntryStream move without moving this.
    z_stream inflater{};
    bool inflater_ready = false;
    ZSTD_DCtx* zstd = nullptr;
    // Set when the decoder has reached the end of the compressed data. It differs from finished,
    // which also requires the CRC-32 and size to have matched.
    bool stream_ended = false;

    uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    bool finished = false;
    // The first error, kept so that later reads repeat it instead of going on with a decoder in an
    // undefined position.
    std::optional<Error> failure;

    ~State() {
        // inflateEnd may run only after a successful inflateInit2, hence the flag. ZSTD_freeDCtx
        // accepts null and needs none.
        if (inflater_ready)
            inflateEnd(&inflater);
        ZSTD_freeDCtx(zstd);
    }

    Error damaged(std::string_view why) const {
        return Error::damaged(fmt::format("{}: {}", quote_name(name), why));
    }
    Error wrong_size() const {
        return Error::damaged(fmt::format("{} is not the size it claims", quote_name(name)));
    }
    Error no_memory() const {
        return Error::limit(fmt::format("{} does not fit in memory", quote_name(name)));
    }

    // True when nothing is buffered and nothing is left to fetch. Both parts matter: an empty
    // buffer alone only means that a refill is due.
    bool input_exhausted() const { return input_pos == input_len && input_left == 0; }

    // Replaces the whole buffer, so it may be called only when input_pos has reached input_len;
    // otherwise undecoded bytes would be lost. Callers also make sure that input_left is above 0,
    // which makes the buffer non-empty.
    std::expected<void, Error> fill_input() {
        size_t want = static_cast<size_t>(std::min<uint64_t>(input_left, input.size()));
        auto n = source->read_at(next_input, std::span(input.data(), want));
        if (!n)
            return std::unexpected(
                Error::io_error(n.error(), fmt::format("{}: {}", quote_name(name), n.error().text)));
        if (*n != want)
            return std::unexpected(damaged("the archive ends inside the entry"));
        next_input += want;
        input_left -= want;
        input_pos = 0;
        input_len = want;
        return {};
    }

    // Up to out.size() decompressed bytes; 0 only once the compressed data has ended.
    std::expected<size_t, Error> decode(std::span<uint8_t> out) {
        // Keeps a finished decoder from being called again when the last bytes and the end of the
        // data arrived in the same call.
        if (stream_ended)
            return 0;
        switch (method) {
            case Method::Stored:
                return decode_stored(out);
            case Method::Deflate:
                return decode_deflate(out);
            case Method::Zstandard:
                return decode_zstd(out);
        }
        return std::unexpected(damaged("unknown method"));
    }

    std::expected<size_t, Error> decode_stored(std::span<uint8_t> out) {
        // The end of a stored entry is simply the end of its bytes. It is noticed on the call
        // after the last data, so a result of 0 still means the end and nothing else.
        if (input_left == 0) {
            stream_ended = true;
            return 0;
        }
        size_t want = static_cast<size_t>(std::min<uint64_t>(input_left, out.size()));
        auto n = source->read_at(next_input, out.first(want));
        if (!n)
            return std::unexpected(
                Error::io_error(n.error(), fmt::format("{}: {}", quote_name(name), n.error().text)));
        if (*n != want)
            return std::unexpected(damaged("the archive ends inside the entry"));
        next_input += want;
        input_left -= want;
        return want;
    }

    // Loops until it has output, the end or an error. inflate may consume input without producing
    // anything, and returning 0 for that would look like the end of the data.
    std::expected<size_t, Error> decode_deflate(std::span<uint8_t> out) {
        while (true) {
            if (input_pos == input_len && input_left > 0) {
                auto ok = fill_input();
                if (!ok)
                    return std::unexpected(ok.error());
            }
            // Both windows are set again on each pass, because the caller's buffer differs between
            // calls and fill_input rewrites the input buffer.
            inflater.next_in = input.data() + input_pos;
            inflater.avail_in = static_cast<uInt>(input_len - input_pos);
            // zlib counts in uInt, which can be narrower than size_t. A larger buffer is filled
            // over several calls.
            size_t out_size = std::min<size_t>(out.size(), std::numeric_limits<uInt>::max());
            inflater.next_out = out.data();
            inflater.avail_out = static_cast<uInt>(out_size);
            int ret = inflate(&inflater, Z_NO_FLUSH);
            size_t got = out_size - inflater.avail_out;
            // avail_in is what inflate left over, so the difference is the new read position. With
            // 1000 bytes buffered and 200 left, it becomes 800.
            input_pos = input_len - inflater.avail_in;
            if (ret == Z_STREAM_END) {
                stream_ended = true;
                // The compressed size must match the Deflate stream exactly. Leftover bytes are an
                // error even when the output itself was complete.
                if (!input_exhausted())
                    return std::unexpected(damaged("data follows the end of the compressed data"));
                return got;
            }
            if (ret == Z_MEM_ERROR)
                return std::unexpected(no_memory());
            if (ret == Z_DATA_ERROR || ret == Z_NEED_DICT || ret == Z_STREAM_ERROR) {
                return std::unexpected(damaged(fmt::format("the compressed data is broken ({})",
                                                           inflater.msg ? inflater.msg : "invalid data")));
            }
            // Z_OK and Z_BUF_ERROR both get here. Z_BUF_ERROR is not fatal in zlib: it means that
            // no progress was possible, and the next pass can supply more input.
            if (got > 0)
                return got;
            // No output and no input left, yet no Z_STREAM_END: without this test the loop would
            // spin forever.
            if (input_exhausted())
                return std::unexpected(damaged("the compressed data ends early"));
        }
    }

    // Same loop as decode_deflate, except that an entry may consist of several Zstandard frames
    // one after another.
    std::expected<size_t, Error> decode_zstd(std::span<uint8_t> out) {
        while (true) {
            if (input_pos == input_len && input_left > 0) {
                auto ok = fill_input();
                if (!ok)
                    return std::unexpected(ok.error());
            }
            ZSTD_inBuffer in{input.data(), input_len, input_pos};
            ZSTD_outBuffer o{out.data(), out.size(), 0};
            size_t ret = ZSTD_decompressStream(zstd, &o, &in);
            input_pos = in.pos;
            if (ZSTD_isError(ret)) {
                ZSTD_ErrorCode code = ZSTD_getErrorCode(ret);
                // A window above the limit set in make_stream is reported as a limit, like a
                // failed allocation, and not as damage.
                if (code == ZSTD_error_frameParameter_windowTooLarge ||
                    code == ZSTD_error_memory_allocation) {
                    return std::unexpected(no_memory());
                }
                return std::unexpected(
                    damaged(fmt::format("the compressed data is broken ({})", ZSTD_getErrorName(ret))));
            }
            // ZSTD_decompressStream returns 0 when a frame is fully decoded and flushed. That ends
            // the entry only if no input remains; otherwise the rest must be a further frame.
            if (ret == 0 && input_exhausted()) {
                stream_ended = true;
                return o.pos;
            }
            if (o.pos > 0)
                return o.pos;
            // A frame ended and another follows: go on with it.
            if (ret == 0)
                continue;
            // A result above 0 means that the frame expects more, which can no longer come.
            if (input_exhausted())
                return std::unexpected(damaged("the compressed data ends early"));
        }
    }

    // Run once the decoder has reported its end. The CRC-32 comes first, so truncated data is
    // normally reported as a checksum mismatch, and the size message is left for data whose
    // checksum fits.
    std::expected<void, Error> check_end() {
        if (static_cast<uint32_t>(crc) != crc_expected)
            return std::unexpected(damaged("the CRC-32 does not match"));
        if (produced != size)
            return std::unexpected(wrong_size());
        finished = true;
        return {};
    }

    std::expected<size_t, Error> read(std::span<uint8_t> out) {
        if (failure)
            return std::unexpected(*failure);
        // An empty buffer returns 0 without touching the decoder, so for the caller that 0 does
        // not mean that the entry was verified.
        if (finished || out.empty())
            return 0;
        auto result = step(out);
        if (!result)
            failure = result.error();
        return result;
    }

    // Delivers data up to the declared size, then makes sure that the decoder ends there too. For
    // an entry of 10 bytes read with a 4-byte buffer, the calls return 4, 4, 2 and then 0 after
    // the checks.
    std::expected<size_t, Error> step(std::span<uint8_t> out) {
        uint64_t remaining = size - produced;
        if (remaining > 0) {
            // Cut to the declared remainder, so surplus data does not reach the caller's buffer;
            // the probe below detects it.
            auto want = out.first(static_cast<size_t>(std::min<uint64_t>(out.size(), remaining)));
            auto n = decode(want);
            if (!n)
                return n;
            if (*n > 0) {
                // Only delivered bytes enter the checksum and the count, which keeps the two in
                // step.
                crc = crc32_z(crc, want.data(), *n);
                produced += *n;
                return n;
            }
            // The data ended before its declared size.
            auto end = check_end();
            if (!end)
                return std::unexpected(end.error());
            return 0;
        }
        // All declared bytes are out: one more byte means the data is longer than it claims.
        uint8_t probe = 0;
        // The extra call is needed even when the data is right. Deflate and Zstandard may have
        // their end marker still unread after the last output byte, and the check for trailing
        // input runs only when that marker is seen. Entries of size 0 come here on their first
        // read.
        auto n = decode(std::span(&probe, 1));
        if (!n)
            return n;
        if (*n > 0)
            return std::unexpected(wrong_size());
        auto end = check_end();
        if (!end)
            return std::unexpected(end.error());
        return 0;
    }
};

EntryStream::EntryStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Moves and destruction are defined here, where State is a complete type. A moved-from stream has
// no state, so neither read() nor size() may be called on it.
EntryStream::EntryStream(EntryStream&&) noexcept = default;
EntryStream& EntryStream::operator=(EntryStream&&) noexcept = default;
EntryStream::~EntryStream() = default;

std::expected<size_t, Error> EntryStream::read(std::span<uint8_t> out) {
    return state_->read(out);
}
uint64_t EntryStream::size() const {
    return state_->size;
}

// ---------------------------------------------------------------------------------------------
// Reader

std::expected<Reader, Error> Reader::open(std::shared_ptr<const Source> source, Limits limits) {
    // Stays valid after source is moved into the reader below, because it refers to the object and
    // not to the pointer.
    const Source& src = *source;
    const uint64_t file_size = src.size();
    if (file_size < kEndSize)
        return std::unexpected(Error::not_an_archive("too short for a ZIP archive"));

    // The end record sits at the very end, after a comment of at most 64 KiB whose length it gives.
    const size_t tail_len = static_cast<size_t>(std::min<uint64_t>(file_size, kEndSize + kMaxComment));
    const uint64_t tail_start = file_size - tail_len;
    std::vector<uint8_t> tail(tail_len);
    if (auto ok = read_exact(src, tail_start, tail, Error::not_an_archive("the archive changed while read"));
        !ok) {
        return std::unexpected(ok.error());
    }
    std::optional<size_t> end_at;
    // Runs from the last possible position down to 0; the test before the decrement avoids
    // unsigned wrap. A candidate counts only if its comment length reaches exactly to the end of
    // the file: with a 32-byte tail and a record at 0, the length must be 10. The scan goes on
    // after a hit in order to notice a second one.
    for (size_t p = tail_len - kEndSize + 1; p-- > 0;) {
        if (le32(&tail[p]) != kEndSignature || le16(&tail[p + 20]) != tail_len - p - kEndSize)
            continue;
        // A second record that also reaches the end is a comment made to look like one.
        if (end_at)
            return std::unexpected(Error::not_an_archive("more than one end of central directory record"));
        end_at = p;
    }
    if (!end_at)
        return std::unexpected(Error::not_an_archive("no end of central directory record"));
    const uint8_t* end = &tail[*end_at];
    const uint64_t end_pos = tail_start + *end_at;

    uint16_t disk = le16(end + 4), directory_disk = le16(end + 6);
    uint64_t count_on_disk = le16(end + 8), count = le16(end + 10);
    uint64_t directory_size = le32(end + 12), directory_offset = le32(end + 16);
    // Where the directory has to end: at the classic end record, or at the ZIP64 end record when
    // there is one.
    uint64_t directory_end = end_pos;

    bool zip64 = false;
    std::array<uint8_t, kLocatorSize> locator{};
    if (end_pos >= kLocatorSize) {
        auto ok = read_exact(src, end_pos - kLocatorSize, locator,
                             Error::not_an_archive("the archive changed while read"));
        if (!ok)
            return std::unexpected(ok.error());
        // The locator directly in front of the end record decides whether ZIP64 applies, not the
        // saturated fields. Without a locator, a count of 0xFFFF is taken literally.
        zip64 = le32(locator.data()) == kZip64LocatorSignature;
    }
    if (zip64) {
        const uint64_t locator_pos = end_pos - kLocatorSize;
        uint32_t record_disk = le32(&locator[4]);
        uint64_t record_offset = le64(&locator[8]);
        uint32_t disks = le32(&locator[16]);
        if (record_disk != 0 || disks > 1) {
            return std::unexpected(
                Error::not_an_archive("archives spanning several disks are not supported"));
        }
        // The record must fit between its claimed offset and the locator. The first comparison
        // keeps the subtraction from wrapping.
        if (record_offset > locator_pos || locator_pos - record_offset < kZip64EndSize) {
            return std::unexpected(
                Error::not_an_archive("the ZIP64 end record is not where its locator places it"));
        }
        std::array<uint8_t, kZip64EndSize> record{};
        auto ok =
            read_exact(src, record_offset, record, Error::not_an_archive("the archive changed while read"));
        if (!ok)
            return std::unexpected(ok.error());
        // The record's size field leaves out the 12 bytes of its signature and of the field
        // itself. A plain 56-byte record thus stores 44, and a longer one is accepted if it ends
        // right at the locator.
        if (le32(record.data()) != kZip64EndSignature ||
            le64(&record[4]) != locator_pos - record_offset - 12) {
            return std::unexpected(
                Error::not_an_archive("the ZIP64 end record is not where its locator places it"));
        }
        uint32_t disk64 = le32(&record[16]), directory_disk64 = le32(&record[20]);
        uint64_t count_on_disk64 = le64(&record[24]), count64 = le64(&record[32]);
        uint64_t size64 = le64(&record[40]), offset64 = le64(&record[48]);
        // Fields of the classic record that are not saturated must say the same.
        bool agree = (disk == kSat16 || disk == disk64) &&
                     (directory_disk == kSat16 || directory_disk == directory_disk64) &&
                     (count_on_disk == kSat16 || count_on_disk == count_on_disk64) &&
                     (count == kSat16 || count == count64) &&
                     (directory_size == kSat32 || directory_size == size64) &&
                     (directory_offset == kSat32 || directory_offset == offset64);
        if (!agree)
            return std::unexpected(Error::not_an_archive("the end records disagree"));
        // The ZIP64 disk numbers have 32 bits. A plain cast would turn 0x10000 into 0 and pass the
        // check below, so any other number becomes a non-zero marker.
        disk = disk64 == 0 ? 0 : kSat16;
        directory_disk = directory_disk64 == 0 ? 0 : kSat16;
        count_on_disk = count_on_disk64;
        count = count64;
        directory_size = size64;
        directory_offset = offset64;
        directory_end = record_offset;
    }
    if (disk != 0 || directory_disk != 0 || count_on_disk != count) {
        return std::unexpected(Error::not_an_archive("archives spanning several disks are not supported"));
    }
    // The directory must end exactly where the end records begin: offset 1000 and size 92 require
    // an end at 1092. Bytes put in front of an archive without adjusting its offsets make this
    // fail.
    if (directory_offset > directory_end || directory_size != directory_end - directory_offset) {
        return std::unexpected(
            Error::not_an_archive("the central directory is not where the end record places it"));
    }
    // Bounds the count by bytes that really exist before anything is reserved for it. A directory
    // of 92 bytes can hold at most 2 entries.
    if (count > directory_size / kCentralSize) {
        return std::unexpected(
            Error::not_an_archive(fmt::format("the central directory is too small for {} entries", count)));
    }
    if (count > limits.max_entries)
        return std::unexpected(Error::limit(fmt::format("{} entries", count)));

    Reader reader;
    reader.source_ = std::move(source);
    reader.limits_ = limits;
    reader.directory_offset_ = directory_offset;
    reader.entries_.reserve(count);
    reader.stored_names_.reserve(count);

    DirectoryCursor cursor(src, directory_offset, directory_end);
    std::vector<uint8_t> variable;
    for (uint64_t i = 0; i < count; ++i) {
        std::array<uint8_t, kCentralSize> h{};
        if (auto ok = cursor.read(h); !ok)
            return std::unexpected(ok.error());
        if (le32(h.data()) != kCentralHeaderSignature) {
            return std::unexpected(
                Error::not_an_archive(fmt::format("central directory record {} is broken", i)));
        }
        EntryInfo info;
        info.flags = le16(&h[8]);
        info.method = le16(&h[10]);
        info.crc32 = le32(&h[16]);
        info.compressed_size = le32(&h[20]);
        info.size = le32(&h[24]);
        uint16_t name_len = le16(&h[28]), extra_len = le16(&h[30]), comment_len = le16(&h[32]);
        uint16_t start_disk = le16(&h[34]);
        info.local_offset = le32(&h[42]);

        // The comment is not used, but it has to be read so that the cursor stands at the next
        // record. The vector is reused from record to record.
        variable.resize(size_t{name_len} + extra_len + comment_len);
        if (auto ok = cursor.read(variable); !ok)
            return std::unexpected(ok.error());
        std::span<const uint8_t> stored_name(variable.data(), name_len);
        std::span<const uint8_t> extra(variable.data() + name_len, extra_len);

        // Noted before the call, which overwrites the same fields with their 64-bit values.
        bool need_size = info.size == kSat32, need_csize = info.compressed_size == kSat32;
        bool need_offset = info.local_offset == kSat32;
        if (!apply_zip64_extra(extra, need_size, need_csize, need_offset, info.size, info.compressed_size,
                               info.local_offset, false)) {
            return std::unexpected(
                Error::not_an_archive(fmt::format("central directory record {} lacks its ZIP64 field", i)));
        }
        // With ZIP64 the disk number may move to the extra field too; a single-disk archive has 0.
        if (start_disk != 0 && start_disk != kSat16) {
            return std::unexpected(
                Error::not_an_archive("archives spanning several disks are not supported"));
        }
        info.name = decode_entry_name(stored_name);
        // The undecoded name is kept under the same index as the entry, because open_entry
        // compares it byte for byte with the name in the local header.
        reader.stored_names_.emplace_back(stored_name.begin(), stored_name.end());
        reader.entries_.push_back(std::move(info));
    }
    // All records were read, so any remaining byte means that the count and the directory size
    // contradict each other.
    if (cursor.position() != directory_end) {
        return std::unexpected(Error::not_an_archive("the central directory holds more than its entries"));
    }

    reader.first_with_name_.resize(reader.entries_.size());
    reader.sorted_offsets_.reserve(reader.entries_.size());
    reader.by_name_.reserve(reader.entries_.size());
    for (size_t i = 0; i < reader.entries_.size(); ++i) {
        // emplace leaves an existing key alone, so the map holds the first index of a name. Names
        // a, b, a give first_with_name_ 0, 1, 0, which lets open_entry recognise index 2 as a
        // repeat.
        auto [it, fresh] = reader.by_name_.emplace(reader.entries_[i].name, i);
        reader.first_with_name_[i] = it->second;
        reader.sorted_offsets_.push_back(reader.entries_[i].local_offset);
    }
    // Sorted so that open_entry can find where the next entry starts, as the directory may list
    // entries in any order.
    std::sort(reader.sorted_offsets_.begin(), reader.sorted_offsets_.end());
    return reader;
}

// For a repeated name this gives the first index.
std::optional<size_t> Reader::find(std::string_view name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end())
        return std::nullopt;
    return it->second;
}

// Checks that need only the directory come first, then the local header, the space for the data
// and the data descriptor. Nothing is decompressed here, so wrong content shows up only while
// reading.
std::expected<Entry, Error> Reader::open_entry(size_t index) const {
    if (index >= entries_.size())
        return std::unexpected(Error::invalid(fmt::format("no entry {}", index)));
    const EntryInfo& info = entries_[index];
    const std::string q = quote_name(info.name);
    auto damaged = [&](std::string_view why) {
        return std::unexpected(Error::damaged(fmt::format("{}: {}", q, why)));
    };

    if (!is_safe_entry_name(info.name))
        return std::unexpected(Error::damaged(fmt::format("entry name {}", q)));
    if (first_with_name_[index] != index)
        return std::unexpected(Error::damaged(fmt::format("{} twice", q)));
    if (info.flags & (kFlagEncrypted | kFlagStrongEncryption | kFlagMaskedHeaders)) {
        return std::unexpected(Error::unsupported(fmt::format("{} is encrypted", q)));
    }
    Method method;
    switch (info.method) {
        case 0:
            method = Method::Stored;
            break;
        case 8:
            method = Method::Deflate;
            break;
        case 93:
            method = Method::Zstandard;
            break;
        default:
            return std::unexpected(
                Error::unsupported(fmt::format("{} uses the unknown compression method {}", q, info.method)));
    }
    // Stored data is copied as it is, so one size has to serve both as input and as output length.
    if (method == Method::Stored && info.compressed_size != info.size) {
        return damaged("a stored entry whose sizes differ");
    }

    // The entry's own space ends where the next local header or the central directory begins.
    auto [lower, upper] = std::equal_range(sorted_offsets_.begin(), sorted_offsets_.end(), info.local_offset);
    if (upper - lower > 1)
        return std::unexpected(Error::damaged(fmt::format("{} overlaps another entry", q)));
    const bool last = upper == sorted_offsets_.end();
    const uint64_t space_end = last ? directory_offset_ : *upper;
    auto overlap = [&] {
        return std::unexpected(Error::damaged(last ? fmt::format("{} runs into the central directory", q)
                                                   : fmt::format("{} overlaps another entry", q)));
    };
    // Must come before the subtraction below, which would wrap for a last entry that starts behind
    // the directory.
    if (info.local_offset >= directory_offset_)
        return damaged("the local header lies outside the entries");
    if (space_end - info.local_offset < kLocalSize)
        return overlap();

    const Source& src = *source_;
    const Error short_read = Error::damaged(fmt::format("{}: the archive ends inside the entry", q));
    std::array<uint8_t, kLocalSize> h{};
    if (auto ok = read_exact(src, info.local_offset, h, short_read); !ok)
        return std::unexpected(ok.error());
    if (le32(h.data()) != kLocalHeaderSignature)
        return damaged("the local header is missing");
    uint16_t flags = le16(&h[6]), local_method = le16(&h[8]);
    uint32_t crc = le32(&h[14]);
    uint64_t csize = le32(&h[18]), size = le32(&h[22]);
    uint16_t name_len = le16(&h[26]), extra_len = le16(&h[28]);
    // Uses the lengths of the local header, since its extra data may differ in length from the
    // central copy. Offset 100, a 5-byte name and no extra data give 135.
    const uint64_t header_end = info.local_offset + kLocalSize + name_len + extra_len;
    if (header_end > space_end)
        return overlap();

    std::vector<uint8_t> variable(size_t{name_len} + extra_len);
    if (auto ok = read_exact(src, info.local_offset + kLocalSize, variable, short_read); !ok) {
        return std::unexpected(ok.error());
    }
    const std::string& stored = stored_names_[index];
    if (name_len != stored.size() || std::memcmp(variable.data(), stored.data(), name_len) != 0) {
        return damaged("the local header names another entry");
    }
    if (local_method != info.method)
        return damaged("the local header gives another method");
    // Only these two bits have to match; other flag bits may differ between the two headers.
    // Central encryption was refused above, so an encryption bit set only in the local header
    // fails here.
    const uint16_t kept = kFlagEncrypted | kFlagDataDescriptor;
    if ((flags & kept) != (info.flags & kept))
        return damaged("the local header gives other flags");

    uint64_t unused = 0;
    std::span<const uint8_t> extra(variable.data() + name_len, extra_len);
    // The offset is not requested, as a local header has none; unused only fills the parameter.
    if (!apply_zip64_extra(extra, size == kSat32, csize == kSat32, false, size, csize, unused, true)) {
        return damaged("the local header lacks its ZIP64 field");
    }
    const bool descriptor = info.flags & kFlagDataDescriptor;
    // With a data descriptor the local header may leave the CRC-32 and the sizes at 0.
    auto agrees = [&](uint64_t local, uint64_t central) {
        return local == central || (descriptor && local == 0);
    };
    if (!agrees(crc, info.crc32) || !agrees(size, info.size) || !agrees(csize, info.compressed_size)) {
        return damaged("the local header disagrees with the central directory");
    }
    // header_end is at most space_end by now, so the subtraction cannot wrap, whereas adding an
    // unchecked compressed size to header_end could.
    if (info.compressed_size > space_end - header_end)
        return overlap();
    const uint64_t data_end = header_end + info.compressed_size;

    if (descriptor) {
        // Signature optional, then the CRC-32 and both sizes in 4 or 8 bytes each.
        std::array<uint8_t, 24> d{};
        // 24 bytes is the longest form: signature, CRC-32 and two 8-byte sizes. Fewer are read
        // when the entry's space ends sooner.
        size_t avail = static_cast<size_t>(std::min<uint64_t>(d.size(), space_end - data_end));
        if (auto ok = read_exact(src, data_end, std::span(d.data(), avail), short_read); !ok) {
            return std::unexpected(ok.error());
        }
        bool found = false;
        // Tries the four layouts of 12, 16, 20 and 24 bytes and accepts any that matches the
        // directory. The form without a signature is tried even when signature bytes are present,
        // because a CRC-32 can happen to have that value.
        for (size_t skip : {size_t{0}, size_t{4}}) {
            if (skip == 4 && (avail < 4 || le32(d.data()) != kDataDescriptorSignature))
                continue;
            for (size_t width : {size_t{4}, size_t{8}}) {
                if (avail < skip + 4 + 2 * width)
                    continue;
                const uint8_t* p = d.data() + skip;
                uint64_t dc = width == 4 ? le32(p + 4) : le64(p + 4);
                uint64_t du = width == 4 ? le32(p + 4 + width) : le64(p + 4 + width);
                if (le32(p) == info.crc32 && dc == info.compressed_size && du == info.size)
                    found = true;
            }
        }
        if (!found)
            return damaged("the data descriptor disagrees with the central directory");
    }

    Entry entry;
    entry.index = index;
    entry.name = info.name;
    entry.method = method;
    entry.crc32 = info.crc32;
    entry.compressed_size = info.compressed_size;
    entry.size = info.size;
    entry.data_offset = header_end;
    return entry;
}

// Judges the declared size before any output is allocated or decoded. This is enough because the
// decoder hands out no more than that size.
std::expected<void, Error> Reader::admit(const Entry& entry, uint64_t max_size) {
    const std::string q = quote_name(entry.name);
    if (entry.size > max_size)
        return std::unexpected(Error::limit(fmt::format("{} unpacks to {} bytes", q, entry.size)));
    if (entry.size > limits_.ratio_floor) {
        // Whole-number division rounds down, and the maximum with 1 covers a compressed size of 0.
        // An entry of 10,000,000 bytes packed into 1,000 has ratio 10,000. Entries up to
        // ratio_floor skip the test, since small repetitive data can reach high ratios.
        uint64_t ratio = entry.size / std::max<uint64_t>(entry.compressed_size, 1);
        if (ratio > limits_.max_ratio)
            return std::unexpected(Error::limit(fmt::format("{} is packed {} to 1", q, ratio)));
    }
    // The total covers the reader's whole life: reading an entry twice counts it twice, and the
    // charge stays even if this check or a later step fails. At the maximum it sticks instead of
    // wrapping.
    total_size_ = saturating_add(total_size_, entry.size);
    if (total_size_ > limits_.max_total_size) {
        return std::unexpected(Error::limit(fmt::format("{} bytes unpacked", total_size_)));
    }
    return {};
}

// Skips the limits, so stream() and read() must call admit first.
std::expected<EntryStream, Error> Reader::make_stream(const Entry& entry) const {
    auto state = std::make_unique<EntryStream::State>();
    state->source = source_;
    state->name = entry.name;
    state->method = entry.method;
    state->crc_expected = entry.crc32;
    state->size = entry.size;
    state->next_input = entry.data_offset;
    state->input_left = entry.compressed_size;
    if (entry.method == Method::Deflate) {
        // No larger than the compressed data, so small entries take small buffers. A compressed
        // size of 0 gives an empty buffer, and the decoder then reports that the data ends early.
        state->input.resize(static_cast<size_t>(std::min<uint64_t>(entry.compressed_size, kInputBuffer)));
        // Negative window bits select raw Deflate: ZIP entries carry no zlib header or trailer.
        if (inflateInit2(&state->inflater, -MAX_WBITS) != Z_OK)
            return std::unexpected(state->no_memory());
        state->inflater_ready = true;
    } else if (entry.method == Method::Zstandard) {
        state->input.resize(static_cast<size_t>(std::min<uint64_t>(entry.compressed_size, kInputBuffer)));
        state->zstd = ZSTD_createDCtx();
        // If setting the parameter fails, the context is already owned by state and is released
        // with it.
        if (!state->zstd || ZSTD_isError(ZSTD_DCtx_setParameter(state->zstd, ZSTD_d_windowLogMax,
                                                                zstd_window_log_max(entry.size)))) {
            return std::unexpected(state->no_memory());
        }
    }
    return EntryStream(std::move(state));
}

std::expected<EntryStream, Error> Reader::stream(const Entry& entry, uint64_t max_size) {
    if (auto ok = admit(entry, max_size); !ok)
        return std::unexpected(ok.error());
    return make_stream(entry);
}

// Returns the entire entry or an error; bytes decoded before a failure are dropped with the
// vector.
std::expected<std::vector<uint8_t>, Error> Reader::read(const Entry& entry, uint64_t max_size) {
    if (auto ok = admit(entry, max_size); !ok)
        return std::unexpected(ok.error());
    std::vector<uint8_t> bytes;
    try {
        // The declared size can pass the limits and still be more than the machine can allocate,
        // so both exceptions become a limit error.
        bytes.resize(static_cast<size_t>(entry.size));
    } catch (const std::bad_alloc&) {
        return std::unexpected(
            Error::limit(fmt::format("{} does not fit in memory", quote_name(entry.name))));
    } catch (const std::length_error&) {
        return std::unexpected(
            Error::limit(fmt::format("{} does not fit in memory", quote_name(entry.name))));
    }
    auto stream = make_stream(entry);
    if (!stream)
        return std::unexpected(stream.error());
    size_t filled = 0;
    while (true) {
        std::span<uint8_t> rest = std::span(bytes).subspan(filled);
        uint8_t probe = 0;
        // Once the buffer is full, the stream still has to see its end (and one byte past it).
        auto n = stream->read(rest.empty() ? std::span(&probe, 1) : rest);
        if (!n)
            return std::unexpected(n.error());
        if (*n == 0)
            break;
        filled += *n;
    }
    // Reached only after the stream returned 0 to a non-empty buffer, which means that size and
    // CRC-32 matched and the vector is completely filled.
    return bytes;
}

}  // namespace zip
