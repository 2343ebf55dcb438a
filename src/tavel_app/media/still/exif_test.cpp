#include "tavel_app/media/still/exif.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavel_app/media/still/finish_still.h"

namespace tavel_app::media::still {
namespace {

using ::testing::ElementsAre;

// A TIFF structure with one directory at offset 8 whose entries carry their 4-byte value fields
// as given (numbers in the blob's byte order), optionally behind the "Exif" 00 00 prefix.
struct Entry {
    uint16_t tag, type;
    uint32_t count;
    uint32_t value;  // the value field as a u32 in the blob's order
};

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v, bool le) {
    b[at] = static_cast<uint8_t>(le ? v : v >> 8);
    b[at + 1] = static_cast<uint8_t>(le ? v >> 8 : v);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool le) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (le ? 8 * i : 8 * (3 - i)));
    }
}

std::vector<uint8_t> tiff(bool le, const std::vector<Entry>& entries, size_t extra = 0, bool prefix = false) {
    std::vector<uint8_t> b(8 + 2 + 12 * entries.size() + 4 + extra);
    b[0] = b[1] = le ? 'I' : 'M';
    put16(b, 2, 42, le);
    put32(b, 4, 8, le);
    put16(b, 8, static_cast<uint16_t>(entries.size()), le);
    for (size_t i = 0; i < entries.size(); ++i) {
        size_t at = 10 + 12 * i;
        put16(b, at, entries[i].tag, le);
        put16(b, at + 2, entries[i].type, le);
        put32(b, at + 4, entries[i].count, le);
        put32(b, at + 8, entries[i].value, le);
    }
    if (prefix) {
        b.insert(b.begin(), {'E', 'x', 'i', 'f', 0, 0});
    }
    return b;
}

// A SHORT value 6 in the first two bytes of the value field, in either byte order.
uint32_t short_field(uint16_t v, bool le) {
    return le ? v : static_cast<uint32_t>(v) << 16;
}
uint32_t byte_field(uint8_t v, bool le) {
    return le ? v : static_cast<uint32_t>(v) << 24;
}

TEST(ExifReader, HeaderErrors) {
    auto make = [](std::vector<uint8_t> b) { return ExifReader::create(b); };
    EXPECT_EQ(make({'I', 'I', 0x2A, 0, 8, 0}).error(), "short EXIF block");
    EXPECT_EQ(make({'M', 'M', 0}).error(), "not an EXIF block");
    EXPECT_EQ(make({'I', 'M', 0x2A, 0, 8, 0, 0, 0}).error(), "not an EXIF block");
    EXPECT_EQ(make({'I', 'I', 0x2B, 0, 8, 0, 0, 0}).error(), "not an EXIF block");
    EXPECT_EQ(make({}).error(), "not an EXIF block");
    auto ok = make({'M', 'M', 0, 0x2A, 0, 0, 0, 8});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->ifd0_offset(), 8u);
    EXPECT_FALSE(ok->little_endian());
}

TEST(ExifReader, EntriesInlineAndByOffset) {
    // SHORT × 2 fits the value field; SHORT × 3 (6 bytes) is stored at offset 40.
    auto b =
        tiff(true, {{1, 3, 2, 0x00070006}, {2, 3, 3, 40}, {3, 13, 1, 0}, {4, 3, 0, 0}, {5, 3, 3, 1000}}, 8);
    auto r = ExifReader::create(b);
    ASSERT_TRUE(r);
    EXPECT_THAT(r->entries(8), ElementsAre(ExifEntry{18, 2, 1, 3}, ExifEntry{40, 3, 2, 3}));
}

TEST(ExifReader, DamagedDirectoriesListWhatLiesInside) {
    auto b = tiff(true, {{1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}});
    b.resize(10 + 12 + 6);  // cut inside the second entry's tag, type and count
    auto r = ExifReader::create(b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entries(8).size(), 1u);
    EXPECT_TRUE(r->entries(0xFFFFFFFFu).empty());
    EXPECT_TRUE(r->entries(static_cast<uint32_t>(b.size()) - 1).empty());

    // A forged count of 65,535 entries that all point at the directory itself: bounded and harmless.
    auto loop = tiff(true, {{274, 3, 1000, 8}});
    put16(loop, 8, 0xFFFF, true);
    loop.resize(loop.size() + 12 * 2000, 0xEE);
    auto lr = ExifReader::create(loop);
    ASSERT_TRUE(lr);
    EXPECT_LE(lr->entries(8).size(), 1024u);
}

TEST(Orientation, ReadFromEveryIntegerType) {
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little-endian" : "big-endian");
        EXPECT_EQ(read_exif_orientation(tiff(le, {{274, 3, 1, short_field(6, le)}})), 6);
        EXPECT_EQ(read_exif_orientation(tiff(le, {{274, 1, 1, byte_field(3, le)}})), 3);
        EXPECT_EQ(read_exif_orientation(tiff(le, {{274, 7, 1, byte_field(8, le)}})), 8);
        EXPECT_EQ(read_exif_orientation(tiff(le, {{274, 4, 1, 0x00010006}})), 6);
        EXPECT_EQ(read_exif_orientation(tiff(le, {{274, 2, 1, 0x36}})), std::nullopt);
        // The last readable tag-274 entry decides; an unreadable one after it leaves none.
        EXPECT_EQ(read_exif_orientation(tiff(le, {{274, 3, 1, short_field(6, le)}, {274, 2, 1, 0x36}})),
                  std::nullopt);
        EXPECT_EQ(read_exif_orientation(
                      tiff(le, {{274, 3, 1, short_field(6, le)}, {274, 3, 1, short_field(3, le)}})),
                  3);
    }
    EXPECT_EQ(read_exif_orientation(tiff(true, {{274, 3, 1, 6}}, 0, true)), 6);
    EXPECT_EQ(read_exif_orientation(std::vector<uint8_t>{'I', 'I', 0x2A, 0, 8, 0}), std::nullopt);
}

TEST(Orientation, ResetRewritesEveryTypeItIsReadFrom) {
    for (bool le : {true, false}) {
        for (bool prefix : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "le " << le << " prefix " << prefix);
            for (Entry e : {Entry{274, 3, 1, short_field(6, le)}, Entry{274, 1, 1, byte_field(6, le)},
                            Entry{274, 7, 1, byte_field(6, le)}, Entry{274, 4, 1, 0x00010006}}) {
                auto blob = tiff(le, {{1, 3, 1, short_field(6, le)}, e}, 0, prefix);
                auto reset = reset_exif_orientation(blob);
                ASSERT_EQ(reset.size(), blob.size());
                EXPECT_EQ(read_exif_orientation(reset), 1) << "type " << e.type;
                // Nothing but the orientation value changed.
                size_t value = (prefix ? 6 : 0) + 10 + 12 + 8;
                for (size_t i = 0; i < blob.size(); ++i) {
                    if (i < value || i >= value + 4) {
                        EXPECT_EQ(reset[i], blob[i]) << i;
                    }
                }
            }
        }
    }
    // The big-endian SHORT reads 00 01 afterwards.
    auto be = reset_exif_orientation(tiff(false, {{274, 3, 1, short_field(6, false)}}));
    EXPECT_EQ(be[18], 0);
    EXPECT_EQ(be[19], 1);
    // Not EXIF: copied unchanged.
    std::vector<uint8_t> junk{1, 2, 3};
    EXPECT_EQ(reset_exif_orientation(junk), junk);
}

// A 3 × 2 gray picture whose samples are 10 × row + column.
StillPixels three_by_two() {
    return StillPixels{SampleBuffer::u8({0, 1, 2, 10, 11, 12}), 3, 2, 0, StillColor::Gray};
}

TEST(Orientation, ApplyMovesWholePixels) {
    struct Case {
        uint16_t orientation;
        uint32_t width, height;
        std::vector<uint8_t> samples;
    };
    const Case cases[] = {
        {2, 3, 2, {2, 1, 0, 12, 11, 10}}, {3, 3, 2, {12, 11, 10, 2, 1, 0}}, {4, 3, 2, {10, 11, 12, 0, 1, 2}},
        {5, 2, 3, {0, 10, 1, 11, 2, 12}}, {6, 2, 3, {10, 0, 11, 1, 12, 2}}, {7, 2, 3, {12, 2, 11, 1, 10, 0}},
        {8, 2, 3, {2, 12, 1, 11, 0, 10}},
    };
    for (const Case& c : cases) {
        auto out = apply_orientation(three_by_two(), c.orientation);
        EXPECT_EQ(out.width, c.width) << c.orientation;
        EXPECT_EQ(out.height, c.height) << c.orientation;
        EXPECT_EQ(out.samples, SampleBuffer::u8(c.samples)) << c.orientation;
    }
    for (uint16_t same : {0, 1, 9}) {
        EXPECT_EQ(apply_orientation(three_by_two(), same), three_by_two());
    }
    // Channels travel together and the kind stays.
    StillPixels rgba{SampleBuffer::u16({1, 2, 3, 4, 5, 6, 7, 8}), 2, 1, 1, StillColor::Rgb};
    auto mirrored = apply_orientation(rgba, 2);
    EXPECT_EQ(mirrored.samples, SampleBuffer::u16({5, 6, 7, 8, 1, 2, 3, 4}));
    EXPECT_EQ(mirrored.alpha, 1);
}

TEST(FinishStill, TurnsByIfd0AndResetsTheKeptBlob) {
    StillMetadata meta;
    meta.exif = tiff(true, {{274, 3, 1, 6}}, 0, true);
    auto done = finish_still(three_by_two(), meta, StillFormat::Jpeg);
    EXPECT_EQ(done.format, StillFormat::Jpeg);
    EXPECT_EQ(done.pixels.width, 2u);
    EXPECT_EQ(done.pixels.height, 3u);
    EXPECT_EQ(read_exif_orientation(*done.metadata.exif), 1);
    // Finishing again (a later reader of the kept blob) does not turn it a second time.
    auto again = finish_still(done.pixels, done.metadata, StillFormat::Jpeg);
    EXPECT_EQ(again.pixels, done.pixels);

    // A LONG orientation is reset too, so it is not turned twice either.
    meta.exif = tiff(false, {{274, 4, 1, 0x00010006}});
    done = finish_still(three_by_two(), meta, StillFormat::Png);
    EXPECT_EQ(done.pixels.width, 2u);
    again = finish_still(done.pixels, done.metadata, StillFormat::Png);
    EXPECT_EQ(again.pixels, done.pixels);
}

TEST(FinishStill, LeavesThePictureAloneOtherwise) {
    auto keep = [](StillMetadata meta) {
        auto blob = meta.exif;
        auto done = finish_still(three_by_two(), meta, StillFormat::Png);
        EXPECT_EQ(done.pixels, three_by_two());
        EXPECT_EQ(done.metadata.exif, blob);
    };
    keep({});
    StillMetadata m;
    m.exif = tiff(true, {{274, 3, 1, 1}});  // upright: the blob is not rewritten
    keep(m);
    m.exif = tiff(true, {{274, 3, 1, 9}});
    keep(m);
    m.exif = tiff(true, {{274, 3, 1, 0}});
    keep(m);
    m.exif = std::vector<uint8_t>{'I', 'I', 0x2A, 0, 8, 0};
    keep(m);
    // Orientation only in a sub-directory (the EXIF IFD at 26) is ignored.
    auto sub = tiff(true, {{0x8769, 4, 1, 26}}, 20);
    put16(sub, 26, 1, true);
    put16(sub, 28, 274, true);
    put16(sub, 30, 3, true);
    put32(sub, 32, 1, true);
    put16(sub, 36, 6, true);
    m.exif = sub;
    keep(m);
}

}  // namespace
}  // namespace tavel_app::media::still
