// Damaged and hostile archives: each gets a clear error, none a crash, a hang or a large allocation.
#include <gtest/gtest.h>

#include <functional>

#include "zip/reader.h"
#include "zip/test_archive.h"

namespace zip {
namespace {

using namespace zip::testing;

// Overwrites four bytes in place, lowest first, as ZIP stores its numbers: 0x12345678 becomes 78
// 56 34 12. The position must leave room for all four.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The usual victim. Its name is one byte long, and the offsets worked out in the cases below count
// on that.
RawEntry a_entry() {
    return deflated("a", bytes_of("the quick brown fox jumps over the lazy dog, twice over"));
}
std::vector<uint8_t> one(RawEntry e) {
    return build(std::vector<RawEntry>{std::move(e)});
}
// Changes a well-formed entry after it was compressed. The header fields do not follow the data,
// so a case that resizes the data sets csize itself, unless the mismatch is the point.
template <typename F>
RawEntry changed(F f) {
    RawEntry e = a_entry();
    f(e);
    return e;
}

// The archive is a function, so each one is built only when its case runs.
struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> archive;
    ErrorKind kind;
    std::string text;  // the whole text, or its beginning when it ends in "..."
};

// The kinds are compared by name so that a failure prints words. The assertion returns from this
// function only, and the remaining cases still run.
void expect_refused(const Case& c) {
    auto r = read_everything(c.archive());
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(kind_name(r.error().kind), kind_name(c.kind)) << c.what << ": " << r.error().text;
    // The three dots are cut off and the rest must be the beginning of the message. This serves
    // messages whose ending comes from a library or holds figures.
    if (c.text.ends_with("...")) {
        EXPECT_TRUE(r.error().text.starts_with(c.text.substr(0, c.text.size() - 3)))
            << c.what << ": " << r.error().text;
    } else {
        EXPECT_EQ(r.error().text, c.text) << c.what;
    }
}

// Faults in the archive as a whole, all reported as NotAnArchive. Positions are counted back from
// the end, where the plain end record takes 22 bytes when there is no comment.
TEST(Hostile, ArchivesWhoseEndRecordsOrDirectoryDoNotHoldTogether) {
    using K = ErrorKind;
    const Case cases[] = {
        {"nothing", [] { return std::vector<uint8_t>{}; }, K::NotAnArchive, "too short for a ZIP archive"},
        {"not a ZIP", [] { return std::vector<uint8_t>(1000, 'x'); }, K::NotAnArchive,
         "no end of central directory record"},
        {"a comment that hides a second end record",
         [] {
             // An archive without entries still has an end record, so using it as the comment
             // gives the reader two records to choose from. It must refuse rather than pick one.
             std::vector<uint8_t> fake = build(std::vector<RawEntry>{});
             return build({a_entry()}, [&](RawArchive& a) { a.comment = fake; });
         },
         K::NotAnArchive, "more than one end of central directory record"},
        {"a comment cut short",
         [] {
             auto b = build({a_entry()}, [](RawArchive& a) { a.comment = bytes_of("note"); });
             // The record still announces four bytes of comment while three remain, so it no
             // longer ends where the file does.
             b.pop_back();
             return b;
         },
         K::NotAnArchive, "no end of central directory record"},
        {"bytes after the end record",
         [] { return build({a_entry()}, [](RawArchive& a) { a.trailing = bytes_of("xx"); }); },
         K::NotAnArchive, "no end of central directory record"},
        {"directory offset past the end",
         [] { return build({a_entry()}, [](RawArchive& a) { a.directory_offset = 1u << 30; }); },
         K::NotAnArchive, "the central directory is not where the end record places it"},
        {"directory size wrong",
         [] { return build({a_entry()}, [](RawArchive& a) { a.directory_size = 10; }); }, K::NotAnArchive,
         "the central directory is not where the end record places it"},
        {"entry count bomb", [] { return build({a_entry()}, [](RawArchive& a) { a.count = 65535; }); },
         K::NotAnArchive, "the central directory is too small for 65535 entries"},
        {"ZIP64 entry count bomb",
         [] {
             // 2^60 records of at least 46 bytes come to more than 64 bits can hold, so this also
             // covers a size check that multiplies.
             return build({a_entry()},
                          [](RawArchive& a) { a.zip64_end = true, a.count = uint64_t{1} << 60; });
         },
         K::NotAnArchive, "the central directory is too small for 1152921504606846976 entries"},
        {"fewer entries than records",
         [] {
             return build({a_entry(), stored("b", {})}, [](RawArchive& a) { a.count = 1; });
         },
         K::NotAnArchive, "the central directory holds more than its entries"},
        {"ZIP64 locator pointing elsewhere",
         [] {
             auto b = build({a_entry()}, [](RawArchive& a) { a.zip64_end = true; });
             // The ZIP64 locator takes the 20 bytes before the end record. At its byte 8 is the
             // offset of the ZIP64 end record, whose low half now says 3.
             put32(b, b.size() - 22 - 20 + 8, 3);
             return b;
         },
         K::NotAnArchive, "the ZIP64 end record is not where its locator places it"},
        {"end records that disagree",
         [] {
             auto b = build({a_entry()}, [](RawArchive& a) { a.zip64_end = true; });
             // Byte 10 of the end record is the total number of entries. It now says 2, while the
             // ZIP64 record still counts 1.
             put16(b, b.size() - 22 + 10, 2);
             return b;
         },
         K::NotAnArchive, "the end records disagree"},
        {"a spanned archive",
         [] {
             auto b = one(a_entry());
             // Byte 4 of the end record is the number of this disk, which is 0 in an archive of
             // one piece.
             put16(b, b.size() - 22 + 4, 1);
             return b;
         },
         K::NotAnArchive, "archives spanning several disks are not supported"},
        {"a broken directory record",
         [] {
             auto b = one(a_entry());
             // The only directory record is 46 fixed bytes and the one-byte name, right before the
             // end record. This is its start, where the signature lies.
             size_t directory = b.size() - 22 - (46 + 1);
             put32(b, directory, 0x12345678);
             return b;
         },
         K::NotAnArchive, "central directory record 0 is broken"},
        {"a saturated size without its ZIP64 field",
         [] { return one(changed([](RawEntry& e) { e.csize = 0xFFFFFFFF; })); }, K::NotAnArchive,
         "central directory record 0 lacks its ZIP64 field"},
    };
    for (const auto& c : cases)
        expect_refused(c);
}

// Faults in single entries: their names, flags, positions, local headers and data. The message
// quotes the name of the entry at fault.
TEST(Hostile, EntriesThatLieOrReachOutside) {
    using K = ErrorKind;
    // The same text as in a_entry, copied into the lambdas that compress it with Zstandard.
    auto data = bytes_of("the quick brown fox jumps over the lazy dog, twice over");
    const Case cases[] = {
        {"a parent folder", [] { return one(changed([](RawEntry& e) { e.name = "../evil"; })); }, K::Damaged,
         "entry name \"../evil\""},
        {"a parent folder inside", [] { return one(changed([](RawEntry& e) { e.name = "a/../../b"; })); },
         K::Damaged, "entry name \"a/../../b\""},
        {"an absolute name", [] { return one(changed([](RawEntry& e) { e.name = "/etc/x"; })); }, K::Damaged,
         "entry name \"/etc/x\""},
        {"a drive letter", [] { return one(changed([](RawEntry& e) { e.name = "C:\\x"; })); }, K::Damaged,
         "entry name \"C:\\\\x\""},
        {"a NUL in the name",
         [] { return one(changed([](RawEntry& e) { e.name = std::string("ok\0.exe", 7); })); }, K::Damaged,
         "entry name \"ok\\0.exe\""},
        {"a name twice",
         [] {
             return build({a_entry(), a_entry()});
         },
         K::Damaged, "\"a\" twice"},
        {"encrypted", [] { return one(changed([](RawEntry& e) { e.flags = 1; })); }, K::Unsupported,
         "\"a\" is encrypted"},
        {"strongly encrypted", [] { return one(changed([](RawEntry& e) { e.flags = 0x41; })); },
         K::Unsupported, "\"a\" is encrypted"},
        {"an unknown method", [] { return one(changed([](RawEntry& e) { e.method = 14; })); }, K::Unsupported,
         "\"a\" uses the unknown compression method 14"},
        {"stored with two sizes",
         [] {
             return one(changed([](RawEntry& e) {
                 e.method = 0;
                 e.size += 1;
             }));
         },
         K::Damaged, "\"a\": a stored entry whose sizes differ"},
        {"two records for one local header",
         [] {
             RawEntry b = stored("b", bytes_of("b"));
             // Both directory records now lead to the local header of "a" at offset 0.
             b.offset = 0;
             return build({a_entry(), b});
         },
         K::Damaged, "\"a\" overlaps another entry"},
        {"a record pointing into another entry's data",
         [] {
             RawEntry b = stored("b", bytes_of("b"));
             // The local header of "a" takes 30 bytes and its name one, so its data begins at 31
             // and offset 40 falls inside it.
             b.offset = 40;
             return build({a_entry(), b});
         },
         K::Damaged, "\"a\" overlaps another entry"},
        {"data running into the directory",
         [] {
             return one(changed([](RawEntry& e) {
                 e.csize += 10;
                 // The local header is given the same wrong size, so the two headers agree and the
                 // fault left is where the data ends.
                 e.local_csize = e.csize;
             }));
         },
         K::Damaged, "\"a\" runs into the central directory"},
        {"a local header past the entries",
         [] { return one(changed([](RawEntry& e) { e.offset = 1u << 20; })); }, K::Damaged,
         "\"a\": the local header lies outside the entries"},
        {"no local header", [] { return one(changed([](RawEntry& e) { e.local_signature = 0x02014b50; })); },
         K::Damaged, "\"a\": the local header is missing"},
        {"a local header of another name",
         [] { return one(changed([](RawEntry& e) { e.local_name = "b"; })); }, K::Damaged,
         "\"a\": the local header names another entry"},
        {"a local header of another method",
         [] { return one(changed([](RawEntry& e) { e.local_method = 0; })); }, K::Damaged,
         "\"a\": the local header gives another method"},
        {"a local header with a data descriptor",
         [] { return one(changed([](RawEntry& e) { e.local_flags = 8; })); }, K::Damaged,
         "\"a\": the local header gives other flags"},
        {"a local header of another size", [] { return one(changed([](RawEntry& e) { e.local_size = 3; })); },
         K::Damaged, "\"a\": the local header disagrees with the central directory"},
        {"a local header of another CRC-32",
         [] { return one(changed([](RawEntry& e) { e.local_crc = 3; })); }, K::Damaged,
         "\"a\": the local header disagrees with the central directory"},
        {"a data descriptor that disagrees",
         [] {
             return one(changed([](RawEntry& e) {
                 e.flags = 8;
                 // With flag 8 the local header may leave these three at zero, because the true
                 // values follow the data.
                 e.local_crc = e.local_size = e.local_csize = 0;
                 // A descriptor of four 32-bit fields: signature, CRC-32 and the two sizes. All
                 // zeros match none of the directory's values.
                 e.after_data = std::vector<uint8_t>(16, 0);
             }));
         },
         K::Damaged, "\"a\": the data descriptor disagrees with the central directory"},
        {"broken deflate data",
         [] { return one(changed([](RawEntry& e) { std::fill(e.data.begin(), e.data.end(), 0xFF); })); },
         K::Damaged, "\"a\": the compressed data is broken (..."},
        {"deflate data cut short",
         [] {
             return one(changed([](RawEntry& e) {
                 e.data.resize(e.data.size() / 2);
                 // The size follows the cut, so the entry's bounds hold and it is the decompressor
                 // that runs out of data.
                 e.csize = e.data.size();
             }));
         },
         K::Damaged, "\"a\": the compressed data ends early"},
        {"bytes after the deflate data",
         [] {
             return one(changed([](RawEntry& e) {
                 // The deflate stream marks its own end, so the extra byte counts as entry data
                 // but is never used by the decompressor.
                 e.data.push_back(0);
                 e.csize = e.data.size();
             }));
         },
         K::Damaged, "\"a\": data follows the end of the compressed data"},
        {"broken Zstandard data",
         [data] {
             RawEntry e = zstandard("a", data);
             // Keeps the four magic bytes, so the data is still taken for a Zstandard frame and
             // fails in what comes after them.
             std::fill(e.data.begin() + 4, e.data.end(), 0xFF);
             return one(e);
         },
         K::Damaged, "\"a\": the compressed data is broken (..."},
        {"Zstandard data cut short",
         [data] {
             RawEntry e = zstandard("a", data);
             e.data.resize(e.data.size() - 3);
             e.csize = e.data.size();
             return one(e);
         },
         K::Damaged, "\"a\": the compressed data ends early"},
        {"a Zstandard frame asking for a 2 GiB window",
         [data] {
             RawEntry e = zstandard("a", data);
             // Magic, a header without content size or single segment, window log 10 + 21.
             e.data = {0x28, 0xB5, 0x2F, 0xFD, 0x00, 21 << 3, 0x01, 0x00, 0x00};
             // The last three bytes of the frame are an empty final block, so there is no content
             // and the window alone makes the frame too large.
             e.csize = e.data.size();
             return one(e);
         },
         K::Limit, "\"a\" does not fit in memory"},
        {"a zip bomb", [] { return one(zstandard("bomb", std::vector<uint8_t>(16 << 20, 0))); }, K::Limit,
         "\"bomb\" is packed ..."},
    };
    for (const auto& c : cases)
        expect_refused(c);
}

// Counts what is read, to show that finding the end record reads only the tail.
class CountingSource final : public Source {
  public:
    explicit CountingSource(std::vector<uint8_t> bytes) : inner_(std::move(bytes)) {}
    uint64_t size() const override { return inner_.size(); }
    std::expected<size_t, common::IoError> read_at(uint64_t offset, std::span<uint8_t> out) const override {
        // Adds what was asked for, even if fewer bytes come back, so the count is never below what
        // was read.
        read_ += out.size();
        return inner_.read_at(offset, out);
    }
    uint64_t bytes_read() const { return read_; }

  private:
    MemorySource inner_;
    // Mutable because read_at is const in the interface.
    mutable uint64_t read_ = 0;
};

TEST(Hostile, TheSearchForTheEndRecordReadsOnlyTheTail) {
    // "P" is the first byte of the end record's signature, so every position looks like a possible
    // start and none is one. The test keeps its own pointer to the source to read the counter
    // afterwards.
    auto source = std::make_shared<CountingSource>(std::vector<uint8_t>(8 << 20, 'P'));
    auto r = Reader::open(source);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, ErrorKind::NotAnArchive);
    // The record's 22 bytes and the longest comment its 16-bit length allows, 65557 bytes in all.
    // The file is 8 MiB, so a search through all of it would show.
    EXPECT_LE(source->bytes_read(), 22u + 65535u);
}

// Tries a small archive with one entry per compression method in every changed and shortened form
// below. Each must either be refused or read as exactly the original entries.
TEST(Hostile, NoSingleByteChangeOrCutCrashesOrSlipsThrough) {
    std::vector<uint8_t> text;
    for (int i = 0; i < 600; ++i)
        text.push_back(static_cast<uint8_t>("abcabd"[i % 6]));
    const auto good = build({stored("mimetype", bytes_of("application/x-plexa-tavel+zip")),
                             deflated("doc.json", text), zstandard("chunks/c.bin", text)});
    // Read first as the reference; value() throws if the unchanged archive cannot be read, which
    // fails the test at once.
    const auto expected = read_everything(good).value();

    auto check = [&](const std::vector<uint8_t>& bytes) {
        auto r = read_everything(bytes);
        // Success is allowed, since some header fields have no bearing on what is read, but the
        // entries must then be the same.
        if (r) {
            EXPECT_EQ(*r, expected) << "a changed archive read as other data";
        }
        // Streams in small steps too.
        auto reader = open_bytes(bytes);
        if (!reader)
            return;
        for (size_t i = 0; i < reader->entries().size(); ++i) {
            auto entry = reader->open_entry(i);
            if (!entry)
                continue;
            // Reads again through the streaming interface, which read_everything may not reach.
            // Errors here are fine; the point is that the loop ends and nothing crashes.
            auto stream = reader->stream(*entry, 1 << 20);
            if (!stream)
                continue;
            // Five bytes at a time makes the stream carry its state over many calls and stop in
            // the middle of compressed blocks.
            uint8_t piece[5];
            while (true) {
                auto n = stream->read(piece);
                if (!n || *n == 0)
                    break;
            }
        }
    };
    for (size_t at = 0; at < good.size(); ++at) {
        // Four values per byte: all bits clear, all bits set, the lowest bit flipped, and the
        // highest bit flipped, as adding 0x80 modulo 256 does.
        for (uint8_t value : {uint8_t{0}, uint8_t{0xFF}, static_cast<uint8_t>(good[at] ^ 1),
                              static_cast<uint8_t>(good[at] + 0x80)}) {
            // A byte that is already 0 or 0xFF would give the unchanged archive again.
            if (value == good[at])
                continue;
            auto bytes = good;
            bytes[at] = value;
            check(bytes);
        }
    }
    // Every proper beginning of the archive, from no bytes at all to all but the last.
    for (size_t len = 0; len < good.size(); ++len)
        check(std::vector<uint8_t>(good.begin(), good.begin() + len));
}

}  // namespace
}  // namespace zip
