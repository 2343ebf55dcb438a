/*
 * Builds ZIP archives in memory for tests and reads them back. The entry helpers fill a RawEntry
 * whose checksum, sizes and data agree; a test may then overwrite single fields. build() writes
 * local headers with their data, then the central directory, then the end records, and an optional
 * field that is set replaces the value it would otherwise have worked out. The finished bytes go
 * to open_bytes() or read_everything(), which hand them to a Reader through a MemorySource.
 */
#include "zip/test_archive.h"

#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace zip::testing {
namespace {

// Appends integers low byte first, whatever the host's byte order: u16(0x1234) adds 34 12.
// Arguments are 64-bit and lose their upper bits, so a value too large for its field is written
// truncated instead of being refused.
struct Out {
    std::vector<uint8_t> b;
    void u16(uint64_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint64_t v) {
        u16(v & 0xFFFF);
        u16((v >> 16) & 0xFFFF);
    }
    void u64(uint64_t v) {
        u32(v & 0xFFFFFFFF);
        u32(v >> 32);
    }
    void put(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
    void put(std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
};

}  // namespace

std::vector<uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// crc32(0, nullptr, 0) yields zlib's starting value, and crc32_z takes a size_t length where crc32
// takes a 32-bit one.
uint32_t crc_of(const std::vector<uint8_t>& data) {
    return static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), data.data(), data.size()));
}

// The negative window size leaves out the zlib header and trailer, as ZIP's method 8 holds bare
// deflate data.
std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& data, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate");
    // The bound depends on the stream's settings, so it is asked for after deflateInit2. With that
    // much room a single Z_FINISH call can take in the whole input, which is why a result other
    // than Z_STREAM_END throws.
    std::vector<uint8_t> out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> zstd_frame(const std::vector<uint8_t>& data, int level) {
    std::vector<uint8_t> out(ZSTD_compressBound(data.size()));
    size_t n = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), level);
    if (ZSTD_isError(n))
        throw std::runtime_error("zstd");
    out.resize(n);
    return out;
}

RawEntry stored(std::string name, std::vector<uint8_t> data) {
    RawEntry e;
    e.name = std::move(name);
    // The checksum and length are taken while `data` still holds the bytes; the move below empties
    // it.
    e.crc = crc_of(data);
    e.size = e.csize = data.size();
    e.data = std::move(data);
    return e;
}

RawEntry deflated(std::string name, std::vector<uint8_t> data) {
    RawEntry e;
    e.name = std::move(name);
    e.method = 8;
    e.crc = crc_of(data);
    // size counts the original bytes and csize the compressed ones, while the checksum covers the
    // original.
    e.size = data.size();
    e.data = raw_deflate(data);
    e.csize = e.data.size();
    return e;
}

RawEntry zstandard(std::string name, std::vector<uint8_t> data) {
    RawEntry e;
    e.name = std::move(name);
    e.method = 93;
    e.crc = crc_of(data);
    e.size = data.size();
    e.data = zstd_frame(data);
    e.csize = e.data.size();
    return e;
}

// Local overrides touch the local header alone; the central record is written from the plain
// fields, so the two can be made to disagree. No value is checked against the data.
std::vector<uint8_t> build(const RawArchive& archive) {
    Out out;
    std::vector<uint64_t> offsets;
    for (const RawEntry& e : archive.entries) {
        offsets.push_back(out.b.size());
        std::string name = e.local_name.value_or(e.name);
        uint64_t size = e.local_size.value_or(e.size), csize = e.local_csize.value_or(e.csize);
        out.u32(e.local_signature.value_or(0x04034b50));
        out.u16(20);
        out.u16(e.local_flags.value_or(e.flags));
        out.u16(e.local_method.value_or(e.method));
        out.u16(0);
        out.u16(0x21);
        out.u32(e.local_crc.value_or(e.crc));
        // With ZIP64 both 32-bit fields hold the marker and the real sizes move to the extra
        // field. Its length is 20: tag and length take 4 bytes, two 64-bit sizes take 16. The
        // uncompressed size comes first there, the reverse of the fixed fields.
        out.u32(e.zip64_local ? 0xFFFFFFFF : csize);
        out.u32(e.zip64_local ? 0xFFFFFFFF : size);
        out.u16(name.size());
        out.u16(e.zip64_local ? 20 : 0);
        out.put(name);
        if (e.zip64_local) {
            out.u16(1);
            out.u16(16);
            out.u64(size);
            out.u64(csize);
        }
        out.put(e.data);
        // These bytes are not counted in csize, but they do shift the offsets of later entries.
        out.put(e.after_data);
    }
    const uint64_t directory_offset = out.b.size();
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        const RawEntry& e = archive.entries[i];
        uint64_t offset = e.offset.value_or(offsets[i]);
        std::vector<uint8_t> extra;
        if (e.zip64_central) {
            Out x;
            x.u16(1);
            // Three 64-bit values: both sizes and the local header offset.
            x.u16(24);
            x.u64(e.size);
            x.u64(e.csize);
            x.u64(offset);
            extra = x.b;
        }
        extra.insert(extra.end(), e.central_extra.begin(), e.central_extra.end());
        out.u32(0x02014b50);
        out.u16(0x033F);
        out.u16(20);
        out.u16(e.flags);
        out.u16(e.method);
        out.u16(0);
        out.u16(0x21);
        out.u32(e.crc);
        out.u32(e.zip64_central ? 0xFFFFFFFF : e.csize);
        out.u32(e.zip64_central ? 0xFFFFFFFF : e.size);
        out.u16(e.name.size());
        out.u16(extra.size());
        out.u16(0);
        out.u16(0);
        out.u16(0);
        // The upper half, 0x81A4, is octal 100644: a regular file of mode 0644.
        out.u32(0x81A40000);
        out.u32(e.zip64_central ? 0xFFFFFFFF : offset);
        out.put(e.name);
        out.put(extra);
    }
    // Measured before any end record is appended, so it covers the central records alone.
    const uint64_t directory_size = archive.directory_size.value_or(out.b.size() - directory_offset);
    const uint64_t count = archive.count.value_or(archive.entries.size());
    const uint64_t cd_offset = archive.directory_offset.value_or(directory_offset);
    if (archive.zip64_end) {
        uint64_t record = out.b.size();
        out.u32(0x06064b50);
        // The record's length without its signature and this field: 2+2+4+4 bytes, then four
        // 64-bit values, makes 44.
        out.u64(44);
        out.u16(0x033F);
        out.u16(45);
        out.u32(0);
        out.u32(0);
        out.u64(count);
        out.u64(count);
        out.u64(directory_size);
        out.u64(cd_offset);
        out.u32(0x07064b50);
        out.u32(0);
        out.u64(record);
        out.u32(1);
    }
    out.u32(0x06054b50);
    out.u16(0);
    out.u16(0);
    // Without zip64_end a large count is cut to 16 bits: 65,536 is written as 0.
    out.u16(archive.zip64_end ? 0xFFFF : count);
    out.u16(archive.zip64_end ? 0xFFFF : count);
    out.u32(archive.zip64_end ? 0xFFFFFFFF : directory_size);
    out.u32(archive.zip64_end ? 0xFFFFFFFF : cd_offset);
    out.u16(archive.comment.size());
    out.put(archive.comment);
    out.put(archive.trailing);
    return out.b;
}

std::vector<uint8_t> build(std::vector<RawEntry> entries, const std::function<void(RawArchive&)>& tweak) {
    RawArchive archive;
    archive.entries = std::move(entries);
    // Runs once the entries are in place, so it can alter them as well as the end records.
    if (tweak)
        tweak(archive);
    return build(archive);
}

std::expected<Reader, Error> open_bytes(std::vector<uint8_t> bytes, Limits limits) {
    return Reader::open(std::make_shared<MemorySource>(std::move(bytes)), limits);
}

// Entries are read in directory order, and a failure discards the data already collected.
std::expected<std::vector<std::vector<uint8_t>>, Error> read_everything(std::vector<uint8_t> bytes,
                                                                        uint64_t max_size, Limits limits) {
    auto reader = open_bytes(std::move(bytes), limits);
    if (!reader)
        return std::unexpected(reader.error());
    std::vector<std::vector<uint8_t>> all;
    for (size_t i = 0; i < reader->entries().size(); ++i) {
        auto entry = reader->open_entry(i);
        if (!entry)
            return std::unexpected(entry.error());
        auto data = reader->read(*entry, max_size);
        if (!data)
            return std::unexpected(data.error());
        all.push_back(std::move(*data));
    }
    return all;
}

}  // namespace zip::testing
