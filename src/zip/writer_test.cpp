/*
 * Tests the archive writer in three ways: by checking header bytes at their offsets, by reading
 * archives back through Reader, and by giving the writer sinks that fail or cannot seek. Most
 * tests write into a MemorySink; others use a real file, a pipe, or a sparse sink that stands in
 * for an archive larger than 4 GiB. The small generators at the top give repeatable input, so that
 * expected data can be made again instead of being kept.
 */
#include "zip/writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "zip/reader.h"
#include "zip/test_archive.h"

namespace zip {
namespace {

using testing::bytes_of;

// Assembles the value from single bytes, so the check does not depend on the host's byte order.
// The caller must make sure that at + 1 lies inside the buffer.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The upper half is widened to uint32_t before the shift; as an int, a value of 0x8000 or more
    // would not fit.
    return le16(b, at) | (uint32_t{le16(b, at + 2)} << 16);
}

// Hardly compressible data, so the compressors' output is about as long as their input. The fixed
// seed gives the same bytes on each run.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// Repetitive records with varying ids, which compress well but not to nothing. The last record is
// cut wherever n falls, so the length is exact.
std::vector<uint8_t> text_like(size_t n) {
    std::vector<uint8_t> v;
    v.reserve(n);
    for (size_t i = 0; v.size() < n; ++i) {
        std::string piece = "{\"id\":" + std::to_string(i * 7919 % 100003) + ",\"name\":\"clip\"},";
        v.insert(v.end(), piece.begin(), piece.end());
    }
    v.resize(n);
    return v;
}

struct Written {
    std::string name;
    Method method;
    std::vector<uint8_t> data;
};

// Uses EXPECT, so a refused entry is reported by name and the rest are still written.
std::vector<uint8_t> write_all(const std::vector<Written>& entries) {
    MemorySink sink;
    Writer writer(sink);
    for (const auto& e : entries)
        EXPECT_TRUE(writer.put_entry(e.name, e.method, e.data).has_value()) << e.name;
    EXPECT_TRUE(writer.finish().has_value());
    return sink.take();
}

TEST(Writer, EveryRecordCarriesTheFixedTimeAttributesAndFlags) {
    std::vector<Written> entries = {
        {"mimetype", Method::Stored, bytes_of("application/x-plexa-tavel+zip")},
        {"manifest.json", Method::Deflate, text_like(5000)},
        {"chunks/abc.bin", Method::Zstandard, text_like(3000)},
        {"caf\xC3\xA9.txt", Method::Deflate, bytes_of("x")},
    };
    auto bytes = write_all(entries);

    // Local headers, in the order written, each followed by its data.
    size_t at = 0;
    // `at` walks the archive by the lengths the headers state. The step uses the compressed size
    // read at offset 18, which for Deflate and Zstandard was patched in later; a wrong value makes
    // the next signature check fail. That check is an ASSERT because the offsets after it would
    // mean nothing.
    for (const auto& e : entries) {
        ASSERT_EQ(le32(bytes, at), kLocalHeaderSignature);
        // Only this name has bytes of 0x80 or more (C3 A9), so it alone must carry the flag.
        EXPECT_EQ(le16(bytes, at + 6), e.name == "caf\xC3\xA9.txt" ? kFlagUtf8 : 0) << e.name;
        EXPECT_EQ(le16(bytes, at + 8), static_cast<uint16_t>(e.method));
        EXPECT_EQ(le16(bytes, at + 10), 0);     // 00:00:00
        EXPECT_EQ(le16(bytes, at + 12), 0x21);  // 1980-01-01
        EXPECT_EQ(le32(bytes, at + 14), testing::crc_of(e.data));
        EXPECT_EQ(le32(bytes, at + 22), e.data.size());
        EXPECT_EQ(le16(bytes, at + 26), e.name.size());
        EXPECT_EQ(le16(bytes, at + 28), 0) << "no extra field";
        at += 30 + e.name.size() + le32(bytes, at + 18);
    }
    // The central directory lists them in the same order.
    for (const auto& e : entries) {
        ASSERT_EQ(le32(bytes, at), kCentralHeaderSignature);
        // The upper byte of the version-made-by field names the system, the lower one the format
        // version.
        EXPECT_EQ(le16(bytes, at + 4) >> 8, 3) << "made on Unix, so the mode counts";
        EXPECT_EQ(le16(bytes, at + 10), static_cast<uint16_t>(e.method));
        EXPECT_EQ(le16(bytes, at + 12), 0);
        EXPECT_EQ(le16(bytes, at + 14), 0x21);
        EXPECT_EQ(le16(bytes, at + 30), 0) << "no extra field";
        EXPECT_EQ(le16(bytes, at + 32), 0) << "no comment";
        EXPECT_EQ(le32(bytes, at + 38), 0x81A40000u);
        EXPECT_EQ(std::string(bytes.begin() + at + 46, bytes.begin() + at + 46 + e.name.size()), e.name);
        // Extra field and comment were just checked to be empty, so a record is its 46 fixed bytes
        // and the name.
        at += 46 + e.name.size();
    }
    ASSERT_EQ(le32(bytes, at), kEndSignature);
    EXPECT_EQ(le16(bytes, at + 10), entries.size());
    EXPECT_EQ(le16(bytes, at + 20), 0) << "no archive comment";
    // The end record has 22 bytes without a comment; nothing may follow it.
    EXPECT_EQ(at + 22, bytes.size());
}

TEST(Writer, RoundTripsEveryMethodAndSize) {
    std::vector<Written> entries;
    // Four shapes for each of three methods, twelve entries in all. The method number in the name
    // keeps names unique, which the writer insists on.
    for (Method m : {Method::Stored, Method::Deflate, Method::Zstandard}) {
        std::string tag = std::to_string(static_cast<int>(m));
        entries.push_back({"empty-" + tag, m, {}});
        entries.push_back({"one-" + tag, m, bytes_of("z")});
        // Longer than the writer's 64 KiB output buffer, so the compressors need several rounds to
        // hand over their output.
        entries.push_back({"noise-" + tag, m, noise(200'000, 7)});
        entries.push_back({"text-" + tag, m, text_like(3'000'000)});
    }
    auto reader = testing::open_bytes(write_all(entries));
    ASSERT_TRUE(reader.has_value()) << reader.error().text;
    ASSERT_EQ(reader->entries().size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntryInfo& info = reader->entries()[i];
        EXPECT_EQ(info.name, entries[i].name);
        EXPECT_EQ(info.method, static_cast<uint16_t>(entries[i].method));
        auto entry = reader->open_entry(i);
        ASSERT_TRUE(entry.has_value()) << entry.error().text;
        auto data = reader->read(*entry, UINT64_MAX);
        ASSERT_TRUE(data.has_value()) << data.error().text;
        EXPECT_EQ(*data, entries[i].data) << info.name;
    }
    // Compressed entries really are compressed.
    EXPECT_LT(reader->entries()[7].compressed_size, 3'000'000u / 5);
    // Each method fills four places with the text last, so index 7 is Deflate's (4 + 3) and 11
    // Zstandard's (8 + 3). Each must come in under 600,000 bytes.
    EXPECT_LT(reader->entries()[11].compressed_size, 3'000'000u / 5);
}

TEST(Writer, UsesZip64EndRecordsOnceTheEntriesNeedThem) {
    // The two counts lie on either side of the switch: 65,535 is itself the marker value of the
    // 16-bit field, so it can no longer stand for a real count.
    for (size_t count : {size_t{65534}, size_t{65535}}) {
        MemorySink sink;
        Writer writer(sink);
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(writer.put_entry(std::to_string(i), Method::Stored, ""));
        ASSERT_TRUE(writer.finish());
        auto bytes = sink.take();
        // Counts back over the 22-byte end record and the 20-byte locator. In the smaller archive
        // these bytes belong to the last central record, which is 46 + 5 bytes long, and so hold
        // no locator signature.
        bool zip64 = le32(bytes, bytes.size() - 22 - 20) == kZip64LocatorSignature;
        EXPECT_EQ(zip64, count >= 65535) << count;
        auto reader = testing::open_bytes(std::move(bytes));
        ASSERT_TRUE(reader.has_value()) << reader.error().text;
        EXPECT_EQ(reader->entries().size(), count);
        // Opening the last entry shows that the directory was followed to its end, not just
        // counted.
        auto last = reader->open_entry(count - 1);
        ASSERT_TRUE(last.has_value()) << last.error().text;
        EXPECT_EQ(last->name, std::to_string(count - 1));
    }
}

TEST(Writer, RefusesWhatItCouldNotReadBack) {
    MemorySink sink;
    Writer writer(sink);
    // One accepted entry gives the duplicate case something to clash with and the final read-back
    // something to find.
    ASSERT_TRUE(writer.put_entry("a", Method::Stored, bytes_of("1")));
    struct Case {
        std::string name;
        std::string text;
    };
    // The name with a zero byte needs its explicit length of 3, or the string would end at "a".
    // The long name is one byte over the 65,535 that its length field can hold.
    const Case cases[] = {
        {"a", "\"a\" twice"},
        {"../a", "entry name \"../a\""},
        {"/a", "entry name \"/a\""},
        {"", "entry name \"\""},
        {std::string("a\0b", 3), "entry name \"a\\0b\""},
        {std::string(65536, 'n'), "entry name \"" + std::string(65536, 'n') + "\""},
    };
    for (const auto& c : cases) {
        auto r = writer.put_entry(c.name, Method::Deflate, bytes_of("2"));
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, ErrorKind::Invalid);
        EXPECT_EQ(r.error().text, c.text);
    }
    ASSERT_TRUE(writer.finish());
    auto late = writer.put_entry("b", Method::Stored, "");
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().text, "the archive is finished");
    // A second finish() is refused too, so the directory cannot be written twice.
    EXPECT_FALSE(writer.finish().has_value());

    // The refused entries left nothing behind.
    auto all = testing::read_everything(sink.take());
    ASSERT_TRUE(all.has_value()) << all.error().text;
    EXPECT_EQ(all->size(), 1u);
}

// Accepts bytes until its budget runs out. A write larger than what is left is refused whole and
// leaves the budget unchanged, so a smaller one could still succeed afterwards.
class FailingSink final : public Sink {
  public:
    explicit FailingSink(size_t budget) : budget_(budget) {}
    std::expected<void, common::IoError> write(std::span<const uint8_t> bytes) override {
        if (bytes.size() > budget_)
            return std::unexpected(common::IoError::from_errno(ENOSPC));
        budget_ -= bytes.size();
        return {};
    }
    std::expected<void, common::IoError> write_at(uint64_t, std::span<const uint8_t>) override { return {}; }

  private:
    size_t budget_;
};

TEST(Writer, ASinkFailureIsAnIoErrorAndEndsTheArchive) {
    // The header takes 30 + 3 bytes and fits, leaving 67; the 1,000 bytes of data do not. The
    // failure thus comes in the middle of an entry.
    FailingSink sink(100);
    Writer writer(sink);
    auto r = writer.put_entry("big", Method::Stored, noise(1000, 1));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, ErrorKind::Io);
    ASSERT_TRUE(r.error().io.has_value());
    EXPECT_EQ(r.error().io->code, ENOSPC);
    // This entry's 35 bytes would still fit into the sink. The error is Invalid, not Io, which
    // shows that the writer itself refuses after the first failure.
    auto next = writer.put_entry("small", Method::Stored, "");
    ASSERT_FALSE(next.has_value());
    EXPECT_EQ(next.error().kind, ErrorKind::Invalid);
    EXPECT_FALSE(writer.finish().has_value());
}

TEST(Writer, WritesThroughAFileDescriptorThatAFileSourceReadsBack) {
    std::filesystem::create_directories(ZVP_TEST_OUTPUT);
    std::string path = std::string(ZVP_TEST_OUTPUT) + "/fd-sink.zip";
    // O_TRUNC drops what an earlier run may have left, since stale bytes after the end record
    // would spoil the archive.
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
        // The block ends the writer and sink before the descriptor they use is closed.
        FdSink sink(fd);
        Writer writer(sink);
        ASSERT_TRUE(writer.put_entry("doc.json", Method::Deflate, text_like(100'000)));
        ASSERT_TRUE(writer.put_entry("blob", Method::Zstandard, text_like(50'000)));
        ASSERT_TRUE(writer.finish());
    }
    ::close(fd);
    auto source = FileSource::open(path);
    ASSERT_TRUE(source.has_value());
    auto reader = Reader::open(*source);
    ASSERT_TRUE(reader.has_value()) << reader.error().text;
    auto entry = reader->open_entry(*reader->find("blob"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(reader->read(*entry, UINT64_MAX).value(), text_like(50'000));

    // A pipe cannot take the sizes filled in afterwards.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        FdSink sink(fds[1]);
        Writer writer(sink);
        // Deflate is chosen because its size is patched in after the data; a Stored entry would
        // not need to go back. The input is tiny, so the pipe's buffer can hold it with nobody
        // reading.
        auto r = writer.put_entry("doc.json", Method::Deflate, bytes_of("{}"));
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind, ErrorKind::Io);
    }
    ::close(fds[0]);
    ::close(fds[1]);

    auto missing = FileSource::open(std::string(ZVP_TEST_OUTPUT) + "/no-such.zip");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, ErrorKind::Io);
    // Opening a directory read-only works on POSIX systems, so the regular-file requirement has to
    // be checked separately; the expected code is EISDIR.
    auto folder = FileSource::open(ZVP_TEST_OUTPUT);
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error().io->code, EISDIR);

    // A FIFO without a writer is refused at once instead of waiting for one.
    std::string fifo = std::string(ZVP_TEST_OUTPUT) + "/fifo.zip";
    ::unlink(fifo.c_str());
    // mkfifo fails if the path exists, hence the unlink before it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto piped = FileSource::open(fifo);
    ASSERT_FALSE(piped.has_value());
    EXPECT_EQ(piped.error().kind, ErrorKind::Io);
    EXPECT_EQ(piped.error().io, common::IoError::from_errno(EINVAL));
    EXPECT_EQ(piped.error().text, "Invalid argument (os error 22)");
}

// Keeps the headers an archive writer produces but only the length of large data, which the
// test below knows to be zeros; read back as a source with the zeros filled in.
class SparseArchive final : public Sink, public Source {
  public:
    std::expected<void, common::IoError> write(std::span<const uint8_t> bytes) override {
        // Pieces are keyed by their start offset. Writes over 1 MiB are not kept but still advance
        // size_, so later pieces land at their true offsets.
        if (bytes.size() <= (1 << 20))
            pieces_[size_].assign(bytes.begin(), bytes.end());
        size_ += bytes.size();
        return {};
    }
    std::expected<void, common::IoError> write_at(uint64_t offset, std::span<const uint8_t> bytes) override {
        // The first piece beyond `offset`, stepped back by one, is the last that starts at or
        // before it. The patch must lie wholly inside that piece: 4 bytes at offset 18 of a
        // 38-byte header reach 22 and fit, while a patch running into dropped data gives EINVAL.
        auto it = pieces_.upper_bound(offset);
        if (it == pieces_.begin())
            return std::unexpected(common::IoError::from_errno(EINVAL));
        --it;
        if (offset - it->first + bytes.size() > it->second.size())
            return std::unexpected(common::IoError::from_errno(EINVAL));
        std::memcpy(it->second.data() + (offset - it->first), bytes.data(), bytes.size());
        return {};
    }
    uint64_t size() const override { return size_; }
    std::expected<size_t, common::IoError> read_at(uint64_t offset, std::span<uint8_t> out) const override {
        if (offset >= size_)
            return 0;
        size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - offset));
        // Everything starts as zeros and the kept pieces are laid over it, so the gaps left by
        // large writes read as the zeros they were.
        std::memset(out.data(), 0, n);
        for (const auto& [start, piece] : pieces_) {
            uint64_t end = start + piece.size();
            if (end <= offset || start >= offset + n)
                continue;
            // Copies just the overlap. For a piece at 100 to 130 and a read of 120 to 170, bytes
            // 120 to 130 are taken from position 20 of the piece and put at the start of the
            // output.
            uint64_t from = std::max(start, offset), to = std::min(end, offset + n);
            std::memcpy(out.data() + (from - offset), piece.data() + (from - start), to - from);
        }
        return n;
    }
    // n must not exceed size_, because the start is found by subtraction.
    std::vector<uint8_t> tail(size_t n) const {
        std::vector<uint8_t> out(n);
        (void)read_at(size_ - n, out);
        return out;
    }

  private:
    std::map<uint64_t, std::vector<uint8_t>> pieces_;
    uint64_t size_ = 0;
};

TEST(Writer, GivesEntriesAndOffsetsPast4GiBTheirZip64Fields) {
    // 4,294,967,297 bytes, one more than 32 bits can count, so the size needs ZIP64.
    const uint64_t big = (uint64_t{4} << 30) + 1;
    // An anonymous mapping reads as zeros, and MAP_NORESERVE asks for no swap space to be set
    // aside, so the input does not need 4 GiB of buffer to be filled.
    void* zeros = ::mmap(nullptr, big, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    // One object takes the writer's output and then serves as the reader's source, which is held
    // by shared pointer.
    auto archive = std::make_shared<SparseArchive>();
    {
        Writer writer(*archive);
        ASSERT_TRUE(
            writer.put_entry("big.bin", Method::Stored, std::span(static_cast<const uint8_t*>(zeros), big)));
        // Small itself, but its header starts beyond 4 GiB, so its offset alone needs ZIP64. Being
        // Deflate, it also has its size patched at an offset that 32 bits cannot hold.
        ASSERT_TRUE(writer.put_entry("after", Method::Deflate, "past the 4 GiB mark"));
        ASSERT_TRUE(writer.finish());
    }
    ::munmap(zeros, big);
    auto end = archive->tail(22 + 20);
    EXPECT_EQ(le32(end, 0), kZip64LocatorSignature);
    // The end record follows the 20-byte locator, and its directory offset is 16 bytes in.
    EXPECT_EQ(le32(end, 20 + 16), 0xFFFFFFFFu) << "the directory offset is in the ZIP64 record";

    // Raised to the maximum so that the limit on total size cannot be what decides the result.
    auto reader = Reader::open(archive, Limits{.max_total_size = UINT64_MAX});
    ASSERT_TRUE(reader.has_value()) << reader.error().text;
    ASSERT_EQ(reader->entries().size(), 2u);
    EXPECT_EQ(reader->entries()[0].size, big);
    EXPECT_GT(reader->entries()[1].local_offset, big);

    auto after = reader->open_entry(1);
    ASSERT_TRUE(after.has_value()) << after.error().text;
    EXPECT_EQ(reader->read(*after, 100).value(), bytes_of("past the 4 GiB mark"));

    auto entry = reader->open_entry(0);
    ASSERT_TRUE(entry.has_value()) << entry.error().text;
    // Streamed in 8 MiB pieces to avoid holding the entry in memory. Full pieces would make 512
    // reads and one more for the last byte; a read of 0 bytes marks the end.
    auto stream = reader->stream(*entry, big);
    ASSERT_TRUE(stream.has_value());
    std::vector<uint8_t> piece(8 << 20);
    uint64_t total = 0;
    while (true) {
        auto n = stream->read(piece);
        ASSERT_TRUE(n.has_value()) << n.error().text;
        if (*n == 0)
            break;
        total += *n;
    }
    EXPECT_EQ(total, big);
}

}  // namespace
}  // namespace zip
