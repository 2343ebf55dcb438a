/*
 * Exercises Reader on archives built in memory, most of them from hand-set RawEntry and RawArchive
 * fields, so that a header can declare a size or CRC-32 its data does not have. The usual path is
 * build, open_bytes, open_entry and then read or stream, with the outcome compared to the original
 * bytes or to the exact error text. A reader carries a running total of admitted sizes from entry
 * to entry, so cases that must not influence each other open a reader of their own.
 */
#include "zip/reader.h"

#include <gtest/gtest.h>

#include "zip/test_archive.h"
#include "zip/writer.h"

namespace zip {
namespace {

using namespace zip::testing;

std::vector<uint8_t> filled(size_t n, uint8_t value = 'a') {
    return std::vector<uint8_t>(n, value);
}

TEST(Reader, StreamsAnEntryInSmallPiecesAndFindsEntriesByName) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 100'000; ++i)
        data.push_back(static_cast<uint8_t>(i * 31 / 7));
    auto bytes = build({stored("a", bytes_of("x")), deflated("b/c", data), zstandard("d", data)});
    auto reader = open_bytes(bytes);
    ASSERT_TRUE(reader.has_value()) << reader.error().text;
    EXPECT_EQ(reader->find("b/c"), 1u);
    EXPECT_EQ(reader->find("nope"), std::nullopt);
    for (std::string_view name : {"b/c", "d"}) {
        auto entry = reader->open_entry(*reader->find(name));
        ASSERT_TRUE(entry.has_value()) << entry.error().text;
        // The allowance equals the declared size exactly, which must still be admitted: only a
        // larger entry is over max_size.
        auto stream = reader->stream(*entry, data.size());
        ASSERT_TRUE(stream.has_value());
        std::vector<uint8_t> got;
        // 100,000 is not a multiple of 7, so at least one piece comes back short, and the loop
        // must append *n bytes rather than the whole buffer.
        uint8_t piece[7];
        while (true) {
            auto n = stream->read(piece);
            ASSERT_TRUE(n.has_value()) << n.error().text;
            if (*n == 0)
                break;
            got.insert(got.end(), piece, piece + *n);
        }
        EXPECT_EQ(got, data);
        EXPECT_EQ(stream->read(piece).value(), 0u) << "the end stays the end";
    }
    // Both streamed entries count with their declared size, 200,000 bytes together; "a" was never
    // read or streamed and so adds nothing.
    EXPECT_EQ(reader->total_size(), 2 * data.size());
}

TEST(Reader, ChecksEveryLimitOnDeclaredSizesBeforeReading) {
    // Declared sizes only: the data behind them is never looked at when a limit refuses.
    auto declared = [](uint64_t size, uint64_t csize) {
        // The filler does not unpack to the declared size, which does not matter here: the cases
        // stop at stream() and never read from what it returns.
        RawEntry e = stored("big.bin", filled(csize));
        e.method = 8;
        e.size = size;
        // 0xFFFFFFFF in a 32-bit size field marks a size held in the zip64 field, so 0xFFFFFFFE is
        // the largest size that can be written directly. Of the cases below only the one of
        // 5,000,000,000 bytes needs zip64.
        e.zip64_central = e.zip64_local = size > 0xFFFFFFFE;
        return build(std::vector<RawEntry>{e});
    };
    struct Case {
        uint64_t size;
        uint64_t csize;
        uint64_t max_size;
        std::string limit_text;  // empty: the limits let it through
    };
    const uint64_t MiB = 1 << 20;
    // Each refused case breaks one limit only. 1,048,577 / 1000 gives 1048, over the ratio of
    // 1000, while 1,048,577 / 1049 gives 999 and passes. 256 MiB over 300,000 bytes is 894 to 1,
    // so one byte more fails on max_size alone. 5,000,000,000 over 6,000,000 is 833 to 1 and
    // max_size is open, which leaves the default total of 4,294,967,296 to refuse it.
    const Case cases[] = {
        {MiB, 1, UINT64_MAX, ""},  // exactly 1 MiB: no ratio limit
        {MiB + 1, 1000, UINT64_MAX, "\"big.bin\" is packed 1048 to 1"},
        {MiB + 1, 1049, UINT64_MAX, ""},                                 // 1000 to 1
        {2 * MiB, 0, UINT64_MAX, "\"big.bin\" is packed 2097152 to 1"},  // 0 counts as 1
        {256 * MiB, 300'000, 256 * MiB, ""},
        {256 * MiB + 1, 300'000, 256 * MiB, "\"big.bin\" unpacks to 268435457 bytes"},
        {5'000'000'000, 6'000'000, UINT64_MAX, "5000000000 bytes unpacked"},
    };
    for (const auto& c : cases) {
        // A fresh reader for each case starts the running total at 0; with a shared one, the sizes
        // admitted earlier would count against the later cases.
        auto reader = open_bytes(declared(c.size, c.csize));
        ASSERT_TRUE(reader.has_value()) << reader.error().text;
        auto entry = reader->open_entry(0);
        ASSERT_TRUE(entry.has_value()) << entry.error().text;
        auto admitted = reader->stream(*entry, c.max_size);
        if (c.limit_text.empty()) {
            // The message is evaluated only when the expectation fails, so error() is not called
            // on a result that holds a stream.
            EXPECT_TRUE(admitted.has_value()) << c.size << ": " << admitted.error().text;
        } else {
            ASSERT_FALSE(admitted.has_value()) << c.size;
            EXPECT_EQ(admitted.error().kind, ErrorKind::Limit);
            EXPECT_EQ(admitted.error().text, c.limit_text);
        }
    }
}

TEST(Reader, TheRunningTotalCountsEveryEntryReadSoFar) {
    auto bytes = build({stored("one", filled(60)), stored("two", filled(60))});
    // Each entry of 60 bytes fits under 100 alone; only the sum of 120 breaks the limit, and the
    // error names that sum. The max_size of 1000 passed to read keeps the limit per entry out of
    // play.
    auto reader = open_bytes(bytes, Limits{.max_total_size = 100});
    ASSERT_TRUE(reader.has_value());
    auto first = reader->open_entry(0);
    ASSERT_TRUE(reader->read(*first, 1000).has_value());
    auto second = reader->open_entry(1);
    auto r = reader->read(*second, 1000);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().text, "120 bytes unpacked");
}

TEST(Reader, RefusesMoreEntriesThanTheLimitBeforeReadingThem) {
    MemorySink sink;
    Writer writer(sink);
    // Exactly max_entries entries: the limit is inclusive, so this archive must open.
    for (size_t i = 0; i < 200'000; ++i)
        ASSERT_TRUE(writer.put_entry(std::to_string(i), Method::Stored, ""));
    ASSERT_TRUE(writer.finish());
    auto reader = open_bytes(sink.take());
    ASSERT_TRUE(reader.has_value()) << reader.error().text;
    EXPECT_EQ(reader->entries().size(), 200'000u);

    // One more is refused from the end record alone: the records themselves are never parsed.
    auto bytes = build(std::vector<RawEntry>{}, [](RawArchive& a) {
        a.zip64_end = true;
        a.count = 200'001;
        a.directory_size = 200'001 * 46;
    });
    // Zeros stand where the directory is declared to be, 46 bytes (the fixed part of a central
    // record) for each claimed entry, so that the declared size fits in the source. They hold no
    // record signature, so a Limit error shows that the count is judged before the records.
    bytes.insert(bytes.begin(), 200'001 * 46, 0);
    // The insertion moved the zip64 end record from offset 0 to 200,001 * 46 = 9,200,046, so the
    // locator pointing to it must be patched. Counted from the end, the end record takes 22 bytes
    // and the locator before it 20; the record's offset is 8 bytes into the locator, in
    // little-endian order.
    const size_t record_offset_field = bytes.size() - 22 - 20 + 8;
    const uint64_t record_offset = 200'001 * 46;
    for (int i = 0; i < 8; ++i)
        bytes[record_offset_field + i] = static_cast<uint8_t>(record_offset >> (8 * i));
    auto refused = open_bytes(bytes);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, ErrorKind::Limit);
    EXPECT_EQ(refused.error().text, "200001 entries");
}

TEST(Reader, TellsShortLongAndWrongDataApart) {
    auto data = bytes_of("hello, hello, hello");
    auto shorter = bytes_of("hello");
    // Changes what the headers declare and leaves the data alone. A stored entry has equal packed
    // and unpacked sizes, so its csize must follow size, or the two would contradict each other.
    auto with = [](RawEntry e, uint64_t size, uint32_t crc) {
        e.size = size;
        if (e.method == 0)
            e.csize = size;
        e.crc = crc;
        return e;
    };
    struct Case {
        const char* what;
        RawEntry entry;
        std::string text;
    };
    // The texts fix which check wins. Data of 5 bytes declared as 19 is reported as a wrong size
    // only if its CRC-32 matches; otherwise the CRC-32 error comes first. The long cases declare 5
    // bytes and the CRC-32 of "hello", which is also how the 19 bytes begin, so only the surplus
    // after the declared size can give them away.
    const Case cases[] = {
        {"short, its CRC matches", with(deflated("e", shorter), data.size(), crc_of(shorter)),
         "\"e\" is not the size it claims"},
        {"short, CRC wrong", with(deflated("e", shorter), data.size(), crc_of(data)),
         "\"e\": the CRC-32 does not match"},
        {"long", with(deflated("e", data), shorter.size(), crc_of(shorter)),
         "\"e\" is not the size it claims"},
        {"long zstd", with(zstandard("e", data), shorter.size(), crc_of(shorter)),
         "\"e\" is not the size it claims"},
        {"right size, CRC wrong", with(deflated("e", data), data.size(), 1234),
         "\"e\": the CRC-32 does not match"},
        {"stored, CRC wrong", with(stored("e", data), data.size(), 1234), "\"e\": the CRC-32 does not match"},
        {"zstd, CRC wrong", with(zstandard("e", data), data.size(), 1234),
         "\"e\": the CRC-32 does not match"},
    };
    for (const auto& c : cases) {
        auto r = read_everything(build(std::vector<RawEntry>{c.entry}));
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error().kind, ErrorKind::Damaged) << c.what;
        EXPECT_EQ(r.error().text, c.text) << c.what;
    }
}

TEST(Reader, ReadsZip64FieldsDataDescriptorsAndOldNames) {
    auto data = bytes_of("zip64 data in here");
    RawEntry big = deflated("z64", data);
    big.zip64_central = true;
    big.zip64_local = true;

    // Data descriptors in all four forms: with or without signature, 32- or 64-bit sizes.
    std::vector<RawEntry> described;
    for (bool signature : {false, true}) {
        for (int width : {4, 8}) {
            // The names come out as dd04, dd08, dd14 and dd18. They must differ, because
            // open_entry refuses a name met earlier in the directory.
            RawEntry e = deflated("dd" + std::to_string(signature) + std::to_string(width), data);
            e.flags = kFlagDataDescriptor;
            // With the descriptor flag the local header holds zeros, and the real values follow
            // the data; crc, csize and size keep them for the central record.
            e.local_crc = 0;
            e.local_size = 0;
            e.local_csize = 0;
            // Appends the low n bytes of v, lowest first, as ZIP stores its numbers. The
            // descriptors come to 12, 20, 16 and 24 bytes in loop order.
            auto put = [&](uint64_t v, int n) {
                for (int i = 0; i < n; ++i)
                    e.after_data.push_back(static_cast<uint8_t>(v >> (8 * i)));
            };
            if (signature)
                put(kDataDescriptorSignature, 4);
            put(e.crc, 4);
            put(e.csize, width);
            put(e.size, width);
            described.push_back(e);
        }
    }
    // Two Zstandard frames one after the other are one entry.
    RawEntry frames = zstandard("frames", bytes_of("zip64 data "));
    auto second = zstd_frame(bytes_of("in here"));
    frames.data.insert(frames.data.end(), second.begin(), second.end());
    // The packed size has to span both frames, and size and CRC-32 describe the joined output: 11
    // + 7 = 18 bytes, the same text as data.
    frames.csize = frames.data.size();
    frames.size = data.size();
    frames.crc = crc_of(data);

    RawEntry old = stored("caf\x82/\xE1", bytes_of("x"));  // code page 437: é and ß

    RawArchive archive;
    archive.entries = {big};
    archive.zip64_end = true;
    archive.entries.insert(archive.entries.end(), described.begin(), described.end());
    archive.entries.push_back(frames);
    archive.entries.push_back(old);
    auto reader = open_bytes(build(archive));
    ASSERT_TRUE(reader.has_value()) << reader.error().text;
    ASSERT_EQ(reader->entries().size(), 7u);
    EXPECT_EQ(reader->entries()[6].name, "caf\xC3\xA9/\xC3\x9F");
    // Entries 0 to 5 (the zip64 one, the four with descriptors and the two frames) all unpack to
    // data, so one loop covers them.
    for (size_t i = 0; i < 6; ++i) {
        auto entry = reader->open_entry(i);
        ASSERT_TRUE(entry.has_value()) << i << ": " << entry.error().text;
        auto got = reader->read(*entry, 1000);
        ASSERT_TRUE(got.has_value()) << i << ": " << got.error().text;
        EXPECT_EQ(*got, data) << i;
    }
    // Entry 6 holds "x" instead of data. Opening it shows that a name whose decoded form differs
    // from its stored bytes still passes the local header check.
    EXPECT_TRUE(reader->open_entry(6).has_value());
}

TEST(Reader, AcceptsAnEmptyArchiveAndAComment) {
    auto empty = open_bytes(build(std::vector<RawEntry>{}));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->entries().empty());
    // A comment puts bytes after the fixed part of the end record, so the reader has to look for
    // that record further back than the last 22 bytes.
    auto commented = read_everything(
        build({stored("a", bytes_of("1"))}, [](RawArchive& a) { a.comment = bytes_of("a note"); }));
    ASSERT_TRUE(commented.has_value()) << commented.error().text;
    EXPECT_EQ(commented->at(0), bytes_of("1"));
}

}  // namespace
}  // namespace zip
