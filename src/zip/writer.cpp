/*
 * Writes a ZIP archive front to back into a Sink, going back only to fill in compressed sizes.
 * put_entry() emits a local header and the data, patches the size for compressed methods and keeps
 * a Record; finish() turns the Records into the central directory and end records. Bytes appended
 * through emit() advance offset_, from which header offsets and compressed lengths are taken. Once
 * a failure has set failed_, or finish() has succeeded, usable() turns further calls away.
 */
#include "zip/writer.h"

#include <fmt/format.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include "common/fatal.h"
#include "common/quote.h"
#include "zip/entry_name.h"

namespace zip {
namespace {

constexpr size_t kOutputBuffer = 65536;
// These two values in a header field tell the reader to look for the real one in the ZIP64
// structures.
constexpr uint32_t kSat32 = 0xFFFFFFFF;
constexpr uint16_t kSat16 = 0xFFFF;

// Builds one header in memory so that it reaches the sink in a single write. Calls chain in field
// order, and the width is chosen by the method name, so each line of a chain mirrors one field of
// the format.
class Bytes {
  public:
    Bytes() { out_.reserve(96); }
    Bytes& u16(uint16_t v) { return put(v, 2); }
    Bytes& u32(uint32_t v) { return put(v, 4); }
    Bytes& u64(uint64_t v) { return put(v, 8); }
    Bytes& text(std::string_view s) {
        out_.insert(out_.end(), s.begin(), s.end());
        return *this;
    }
    std::span<const uint8_t> span() const { return out_; }
    size_t size() const { return out_.size(); }

  private:
    Bytes& put(uint64_t v, size_t n) {
        size_t at = out_.size();
        out_.resize(at + n);
        // Taken after the resize, which may move the storage. Bytes go out lowest first, so the
        // result does not depend on the host's byte order.
        uint8_t* p = out_.data() + at;
        for (size_t i = 0; i < n; ++i)
            p[i] = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }
    std::vector<uint8_t> out_;
};

// Uses the same kMax32 test as the ZIP64 extra field in finish(); the two must agree, or a marker
// would appear with no real value behind it.
uint32_t field32(uint64_t v) {
    return v > kMax32 ? kSat32 : static_cast<uint32_t>(v);
}

// The version is ten times the format's number. Stored data needs 10, rising to 45 with ZIP64;
// Zstandard needs 63 whether or not ZIP64 is used.
uint16_t version_needed(Method method, bool zip64) {
    uint16_t v = method == Method::Stored ? 10 : 20;
    if (zip64)
        v = std::max<uint16_t>(v, 45);
    if (method == Method::Zstandard)
        v = 63;
    return v;
}

}  // namespace

// Holds the compression context that emit_zstd() creates on first use and keeps for later entries.
// Freeing a null context is allowed, so a failed creation needs no special case.
struct Writer::Zstd {
    ZSTD_CCtx* context = nullptr;
    ~Zstd() { ZSTD_freeCCtx(context); }
};

Writer::Writer(Sink& sink) : sink_(sink) {}
// Defined here because the unique_ptr can delete Zstd only where that type is complete.
Writer::~Writer() = default;

Error Writer::sink_error(const common::IoError& error) {
    failed_ = true;
    return Error::io_error(error, error.text);
}

std::expected<void, Error> Writer::usable() const {
    if (failed_)
        return std::unexpected(Error::invalid("an earlier write of the archive failed"));
    if (finished_)
        return std::unexpected(Error::invalid("the archive is finished"));
    return {};
}

// offset_ moves only after the sink has accepted the bytes, so it stays the position of the next
// byte to append.
std::expected<void, Error> Writer::emit(std::span<const uint8_t> bytes) {
    if (auto ok = sink_.write(bytes); !ok)
        return std::unexpected(sink_error(ok.error()));
    offset_ += bytes.size();
    return {};
}

std::expected<void, Error> Writer::put_entry(std::string_view name, Method method, std::string_view bytes) {
    return put_entry(name, method, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The checks come before the first byte is emitted, so a refused entry leaves the archive as it
// was and the writer usable. The name is remembered only once the whole entry is written.
std::expected<void, Error> Writer::put_entry(std::string_view name, Method method,
                                             std::span<const uint8_t> bytes) {
    if (auto ok = usable(); !ok)
        return ok;
    if (!is_safe_entry_name(name) || name.size() > 0xFFFF) {
        return std::unexpected(Error::invalid(fmt::format("entry name {}", common::quote_debug(name))));
    }
    if (names_.contains(std::string(name))) {
        return std::unexpected(Error::invalid(fmt::format("{} twice", common::quote_debug(name))));
    }

    // The bound decides the header's layout before compression starts. For Deflate, 100,000 bytes
    // give 100,000 + 24 + 6 + 0 + 13 + 35 = 100,078.
    const uint64_t size = bytes.size();
    uint64_t bound = size;
    if (method == Method::Deflate) {
        // The raw deflate bound of zlib's own formula, plus its stored-block overhead.
        bound = size + (size >> 12) + (size >> 14) + (size >> 25) + 13 + 5 * (size / 16383 + 1);
    } else if (method == Method::Zstandard) {
        bound = ZSTD_compressBound(size);
    }
    // The local header is written before the compressed size is known, so it takes the ZIP64
    // field whenever the data could outgrow 32 bits.
    const bool zip64_local = size > kMax32 || bound > kMax32;

    Record record;
    record.name = std::string(name);
    record.method = method;
    record.flags =
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; })
            ? kFlagUtf8
            : 0;
    record.version_needed = version_needed(method, zip64_local);
    // The whole input is at hand, so the checksum can go straight into the header and only the
    // compressed size has to wait.
    record.crc32 = static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), bytes.data(), bytes.size()));
    record.size = size;
    // Zero is a placeholder for the compressed methods, replaced in the header and the Record
    // after the data is out.
    record.compressed_size = method == Method::Stored ? size : 0;
    record.offset = offset_;

    Bytes local;
    local.u32(kLocalHeaderSignature)
        .u16(record.version_needed)
        .u16(record.flags)
        .u16(static_cast<uint16_t>(method))
        .u16(kDosTime)
        .u16(kDosDate)
        .u32(record.crc32)
        .u32(zip64_local ? kSat32 : static_cast<uint32_t>(record.compressed_size))
        .u32(zip64_local ? kSat32 : static_cast<uint32_t>(size))
        .u16(static_cast<uint16_t>(name.size()))
        .u16(zip64_local ? 20 : 0)
        .text(name);
    if (zip64_local)
        local.u16(kZip64ExtraTag).u16(16).u64(size).u64(record.compressed_size);
    // Where the compressed size goes once it is known.
    const uint64_t size_field = zip64_local ? record.offset + 30 + name.size() + 12 : record.offset + 18;
    if (auto ok = emit(local.span()); !ok)
        return ok;

    const uint64_t data_start = offset_;
    std::expected<void, Error> written;
    switch (method) {
        case Method::Stored:
            written = emit(bytes);
            break;
        case Method::Deflate:
            written = emit_deflate(name, bytes);
            break;
        case Method::Zstandard:
            written = emit_zstd(name, bytes);
            break;
    }
    if (!written)
        return written;

    // Stored entries already have their final size and skip write_at, so they need nothing but
    // appending from the sink.
    if (method != Method::Stored) {
        record.compressed_size = offset_ - data_start;
        // The 32-bit layout was chosen on the strength of the bound; a larger result might not fit
        // the field that was reserved.
        if (record.compressed_size > bound)
            common::fatal("compressed data stays within its bound");
        Bytes patch;
        if (zip64_local) {
            patch.u64(record.compressed_size);
        } else {
            patch.u32(static_cast<uint32_t>(record.compressed_size));
        }
        // Goes to the sink directly, not through emit(), because it overwrites bytes already
        // counted in offset_.
        if (auto ok = sink_.write_at(size_field, patch.span()); !ok)
            return std::unexpected(sink_error(ok.error()));
    }
    // The name is copied before the next line moves the Record away.
    names_.insert(record.name);
    records_.push_back(std::move(record));
    return {};
}

std::expected<void, Error> Writer::emit_deflate(std::string_view name, std::span<const uint8_t> bytes) {
    z_stream z{};
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        // The local header is already in the sink, so the archive cannot go on without this
        // entry's data.
        failed_ = true;
        return std::unexpected(
            Error::io_error(common::IoError::from_errno(ENOMEM),
                            fmt::format("{}: the compressor has no memory", common::quote_debug(name))));
    }
    buffer_.resize(kOutputBuffer);
    size_t fed = 0;
    std::expected<void, Error> result;
    while (true) {
        // zlib counts input in 32 bits, so it is fed at most 1 GiB at a time, the next piece only
        // when the last is used up. 2.5 GiB goes in as 1, 1 and 0.5.
        if (z.avail_in == 0 && fed < bytes.size()) {
            size_t n = std::min<size_t>(bytes.size() - fed, 1u << 30);
            z.next_in = const_cast<Bytef*>(bytes.data() + fed);
            z.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        z.next_out = buffer_.data();
        z.avail_out = static_cast<uInt>(buffer_.size());
        // Once the last piece is handed over, `fed` stays equal to the size and later calls keep
        // using Z_FINISH, as zlib requires. Empty input starts with Z_FINISH and still produces a
        // valid, non-empty stream.
        int ret = deflate(&z, fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        if (ret == Z_STREAM_ERROR)
            common::fatal("deflate is called on a ready stream");
        size_t got = buffer_.size() - z.avail_out;
        if (got > 0) {
            result = emit(std::span(buffer_.data(), got));
            // Leaves the loop instead of returning, so that deflateEnd still releases the stream.
            if (!result)
                break;
        }
        if (ret == Z_STREAM_END)
            break;
    }
    deflateEnd(&z);
    return result;
}

std::expected<void, Error> Writer::emit_zstd(std::string_view name, std::span<const uint8_t> bytes) {
    auto fail = [&](std::string_view why) {
        failed_ = true;
        return std::unexpected(Error::io_error(common::IoError::from_errno(ENOMEM),
                                               fmt::format("{}: {}", common::quote_debug(name), why)));
    };
    if (!zstd_)
        zstd_ = std::make_unique<Zstd>();
    if (!zstd_->context)
        zstd_->context = ZSTD_createCCtx();
    ZSTD_CCtx* c = zstd_->context;
    if (!c)
        return fail("the compressor has no memory");
    // Clears the previous entry's session and parameters, since the context is shared between
    // entries.
    ZSTD_CCtx_reset(c, ZSTD_reset_session_and_parameters);
    // The size must be pledged before compression begins; zstd then records it in the frame header
    // and reports an error if the input does not match.
    if (ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kZstandardLevel)) ||
        ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(c, bytes.size()))) {
        return fail("the compressor refused its settings");
    }
    buffer_.resize(kOutputBuffer);
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    while (true) {
        ZSTD_outBuffer out{buffer_.data(), buffer_.size(), 0};
        // The input is complete, so the frame is ended from the first call on. The result is what
        // remains to be flushed: `in` keeps its position between rounds while `out` starts afresh,
        // until 0 says the frame is complete.
        size_t left = ZSTD_compressStream2(c, &out, &in, ZSTD_e_end);
        if (ZSTD_isError(left))
            return fail(fmt::format("the compressor failed ({})", ZSTD_getErrorName(left)));
        if (out.pos > 0) {
            if (auto ok = emit(std::span(buffer_.data(), out.pos)); !ok)
                return ok;
        }
        if (left == 0)
            return {};
    }
}

std::expected<void, Error> Writer::finish() {
    if (auto ok = usable(); !ok)
        return ok;
    const uint64_t directory_offset = offset_;
    for (const Record& r : records_) {
        // Holds only the values too large for 32 bits, in the order ZIP64 fixes: size, compressed
        // size, offset. A stored 5 GiB entry at offset 0 gets 16 bytes here and an extra field of
        // 20.
        Bytes extra;
        if (r.size > kMax32)
            extra.u64(r.size);
        if (r.compressed_size > kMax32)
            extra.u64(r.compressed_size);
        if (r.offset > kMax32)
            extra.u64(r.offset);
        // The local and central records may differ in this: a small Deflate entry past 4 GiB says
        // version 20 locally but 45 here, for its offset.
        const bool zip64 = extra.size() > 0;
        Bytes h;
        h.u32(kCentralHeaderSignature)
            .u16(kVersionMadeBy)
            .u16(std::max(r.version_needed, version_needed(r.method, zip64)))
            .u16(r.flags)
            .u16(static_cast<uint16_t>(r.method))
            .u16(kDosTime)
            .u16(kDosDate)
            .u32(r.crc32)
            .u32(field32(r.compressed_size))
            .u32(field32(r.size))
            .u16(static_cast<uint16_t>(r.name.size()))
            .u16(zip64 ? static_cast<uint16_t>(4 + extra.size()) : 0)
            .u16(0)  // comment
            .u16(0)  // disk
            .u16(0)  // internal attributes
            .u32(kExternalAttributes)
            .u32(field32(r.offset))
            .text(r.name);
        if (zip64)
            h.u16(kZip64ExtraTag).u16(static_cast<uint16_t>(extra.size()));
        if (auto ok = emit(h.span()); !ok)
            return ok;
        if (zip64) {
            if (auto ok = emit(extra.span()); !ok)
                return ok;
        }
    }
    const uint64_t directory_size = offset_ - directory_offset;
    const uint64_t count = records_.size();
    // Large entries do not count by themselves; they matter only by pushing the directory past the
    // 32-bit range.
    const bool zip64 = count > kMax16 || directory_size > kMax32 || directory_offset > kMax32;

    Bytes end;
    if (zip64) {
        // Nothing in `end` has been emitted yet and the ZIP64 record is its first part, so the
        // current offset is where that record will start. The locator below points back to it.
        const uint64_t record_offset = offset_;
        end.u32(kZip64EndSignature)
            .u64(44)
            .u16(kVersionMadeBy)
            .u16(45)
            .u32(0)
            .u32(0)
            .u64(count)
            .u64(count)
            .u64(directory_size)
            .u64(directory_offset);
        end.u32(kZip64LocatorSignature).u32(0).u64(record_offset).u32(1);
    }
    const uint16_t count16 = count > kMax16 ? kSat16 : static_cast<uint16_t>(count);
    // Written in both cases, as readers look for this record first; with ZIP64 the oversized
    // fields carry markers.
    end.u32(kEndSignature)
        .u16(0)
        .u16(0)
        .u16(count16)
        .u16(count16)
        .u32(field32(directory_size))
        .u32(field32(directory_offset))
        .u16(0);
    if (auto ok = emit(end.span()); !ok)
        return ok;
    // Set only after the last write succeeded; a failed one has set failed_ instead.
    finished_ = true;
    return {};
}

}  // namespace zip
