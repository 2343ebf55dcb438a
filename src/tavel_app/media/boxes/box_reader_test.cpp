/*
 * Checks the box reader from the bottom up: header sizes, bodies held to a byte limit, walks over
 * sibling boxes, the cursor over a body in memory, the sample table count and reads from a file on
 * disk. All but the last build their bytes in memory, so no sample movies are needed. The tests
 * compare error texts or kinds, which keeps damaged data, crossed limits and failed reads apart.
 */
#include "tavel_app/media/boxes/box_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tavel_app/media/boxes/testdata/box_bytes.h"

namespace tavel_app::media::boxes {
namespace {

using namespace testing;
using common::media_error::MediaError;

std::string message(const MediaError& e) {
    return common::media_error::to_string(e);
}

TEST(BoxHeader, ReadsPlainLargeAndToTheEndSizes) {
    // The plain box takes 8 + 4 = 12 bytes, so the large one starts at 12 and its 16-byte header
    // puts the body at 28.
    MemorySource file(Bytes().add(box("free", Bytes().zeros(4))).add(large_box("mdat", Bytes().zeros(3))));
    auto first = read_box_header(file, 0, file.size());
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(**first, (BoxHeader{8, 4, info::fourcc("free")}));
    auto second = read_box_header(file, 12, file.size());
    ASSERT_TRUE(second && *second);
    EXPECT_EQ(**second, (BoxHeader{28, 3, info::fourcc("mdat")}));

    // Size 0 runs to the end of the range, whatever follows.
    MemorySource open_ended(Bytes().u32(0).text("mdat").zeros(20));
    // 28 bytes less the 8-byte header leave 20. With the end moved to 12 the same header yields 4,
    // so the caller's end decides, not the file's.
    auto whole = read_box_header(open_ended, 0, open_ended.size());
    ASSERT_TRUE(whole && *whole);
    EXPECT_EQ((*whole)->body_len, 20u);
    auto inside = read_box_header(open_ended, 0, 12);
    ASSERT_TRUE(inside && *inside);
    EXPECT_EQ((*inside)->body_len, 4u);
}

TEST(BoxHeader, RefusesImpossibleSizes) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint64_t end;
        std::string error;
    };
    // Each case ends where its bytes do. A 64-bit size of 8 can't cover the 16-byte header it sits
    // in. With 12 bytes in all, only 4 of the 8 size bytes exist, hence cut short and not an
    // impossible size. In the last case the three bytes that can't be printed come out as question
    // marks.
    const Case cases[] = {
        {"64-bit size below its header", Bytes().u32(1).text("moov").u64(8), 16,
         "damaged media data: box moov has an impossible size"},
        {"64-bit size without room for it", Bytes().u32(1).text("moov").u32(0), 12,
         "damaged media data: a box is cut short"},
        {"64-bit size past the end", Bytes().u32(1).text("mdat").u64(1ull << 40), 16,
         "damaged media data: box mdat has an impossible size"},
        {"64-bit size overflowing", Bytes().u32(1).text("mdat").u64(UINT64_MAX), 16,
         "damaged media data: box mdat has an impossible size"},
        {"size below 8", Bytes().u32(7).text("free"), 8,
         "damaged media data: box free has an impossible size"},
        {"past the parent's end", Bytes().u32(40).text("stsz").zeros(24), 32,
         "damaged media data: box stsz has an impossible size"},
        {"unprintable type", Bytes().u32(99).u8('a').u8(0).u8(0xFF).u8('\n'), 8,
         "damaged media data: box a??? has an impossible size"},
    };
    for (const auto& c : cases) {
        MemorySource file(c.bytes);
        auto header = read_box_header(file, 0, c.end);
        ASSERT_FALSE(header) << c.name;
        EXPECT_EQ(message(header.error()), c.error) << c.name;
    }
}

TEST(BoxHeader, FewerThanEightBytesHoldNoBox) {
    MemorySource file(Bytes().zeros(7));
    auto header = read_box_header(file, 0, 7);
    ASSERT_TRUE(header);
    EXPECT_FALSE(*header);
    EXPECT_EQ(file.reads, 0);
    // The offsets are unsigned, so 4 - 10 would wrap to a huge remainder if the end were not
    // compared with the position.
    auto before = read_box_header(file, 10, 4);  // an end before the position
    ASSERT_TRUE(before);
    EXPECT_FALSE(*before);
}

TEST(BoxHeader, AFailedReadIsAnIoError) {
    MemorySource file(Bytes().zeros(4));
    // Room for a header is judged by the caller's end, so the read is tried and fails at the
    // source, rather than giving an empty result.
    auto header = read_box_header(file, 0, 100);  // the caller's end is beyond the real bytes
    ASSERT_FALSE(header);
    EXPECT_EQ(header.error().kind(), MediaError::Kind::Io);
}

TEST(BoxBody, RefusesBodiesOverTheLimitBeforeReading) {
    MemorySource file(box("stsz", Bytes().zeros(100)));
    auto header = **read_box_header(file, 0, file.size());
    // Taken after the header read, which counts too, so the comparison below covers the body
    // alone.
    const int reads_before = file.reads;
    auto refused = read_box_body(file, header, 99);
    ASSERT_FALSE(refused);
    EXPECT_EQ(message(refused.error()), "over a limit: box stsz is too large to read");
    EXPECT_EQ(file.reads, reads_before);
    // The limit is inclusive: 99 refuses the 100 bytes, 100 takes them, and an empty body passes
    // even a limit of 0.
    auto body = read_box_body(file, header, 100);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), 100u);
    auto empty = read_box_body(file, BoxHeader{8, 0, info::fourcc("free")}, 0);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(WalkBoxes, VisitsChildrenInOrderAndIgnoresAShortTail) {
    // Boxes of 8 and 10 bytes, then seven zeros: too few for a header, so the walk ends there
    // without an error or a third count.
    MemorySource file(Bytes().add(box("aaaa", Bytes())).add(box("bbbb", Bytes().zeros(2))).zeros(7));
    MediaLimits limits;
    WalkContext context{limits};
    std::vector<std::string> seen;
    auto walked =
        walk_boxes(file, 0, file.size(), context, 0, [&](BoxSource&, const BoxHeader& h, WalkContext&) {
            seen.push_back(info::fourcc_text(h.kind));
            return std::expected<void, MediaError>{};
        });
    ASSERT_TRUE(walked);
    EXPECT_EQ(seen, (std::vector<std::string>{"aaaa", "bbbb"}));
    EXPECT_EQ(context.boxes, 2u);
}

TEST(WalkBoxes, CountsBoxesAndDepthAgainstTheLimits) {
    Bytes many;
    for (int i = 0; i < 6; ++i)
        many.add(box("free", Bytes()));
    MemorySource file(many);
    MediaLimits limits;
    limits.max_boxes = 5;
    WalkContext context{limits};
    auto ok = [](BoxSource&, const BoxHeader&, WalkContext&) { return std::expected<void, MediaError>{}; };
    auto walked = walk_boxes(file, 0, file.size(), context, 0, ok);
    ASSERT_FALSE(walked);
    EXPECT_EQ(message(walked.error()), "over a limit: too many boxes");

    WalkContext deep{limits};
    auto too_deep = walk_boxes(file, 0, file.size(), deep, limits.max_depth + 1, ok);
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(message(too_deep.error()), "over a limit: boxes nest too deeply");
    EXPECT_EQ(deep.boxes, 0u);
    // A depth equal to the limit is still allowed; only the level beyond it is refused.
    EXPECT_TRUE(walk_boxes(file, 0, 8, deep, limits.max_depth, ok));
}

TEST(WalkBoxes, AHandlerFailureEndsTheWalk) {
    MemorySource file(Bytes().add(box("aaaa", Bytes())).add(box("bbbb", Bytes())));
    MediaLimits limits;
    WalkContext context{limits};
    int calls = 0;
    auto walked =
        walk_boxes(file, 0, file.size(), context, 0, [&](BoxSource&, const BoxHeader&, WalkContext&) {
            ++calls;
            return std::expected<void, MediaError>(std::unexpected(MediaError::damaged("stop")));
        });
    ASSERT_FALSE(walked);
    EXPECT_EQ(calls, 1);
}

TEST(BoxCursor, EveryReadPastTheEndIsCutShort) {
    const std::vector<uint8_t> bytes{0x01, 0x02, 0x03, 0x04, 0x05};
    BoxCursor c(bytes);
    EXPECT_EQ(*c.read_u16(), 0x0102);
    EXPECT_FALSE(c.read_u32());
    EXPECT_EQ(message(c.read_u64().error()), "damaged media data: a box is cut short");
    EXPECT_EQ(c.position(), 2u);  // a failed read moves nothing
    // Moves c on to position 4 and gives the part an end of its own: after one byte it has one
    // left and can't reach c's fifth byte.
    auto part = c.take(2);
    ASSERT_TRUE(part);
    EXPECT_EQ(*part->read_u8(), 0x03);
    EXPECT_FALSE(part->skip(2));
    EXPECT_FALSE(c.skip(2));
    EXPECT_TRUE(c.skip(1));
    EXPECT_FALSE(c.read_u8());
    // 5 + UINT64_MAX wraps to 4, which would look like a valid position, so the length has to be
    // compared with what remains.
    EXPECT_FALSE(c.skip(UINT64_MAX));
}

TEST(TableCount, ChecksTheBoundThenTheBytes) {
    // Three entries of 4 bytes need 12, and 11 follow the count. The vector is named because the
    // cursor only views the bytes.
    const auto body = Bytes().u32(3).zeros(11).vec();
    BoxCursor short_body(body);
    auto shorter = read_table_count(short_body, 4, 100);
    ASSERT_FALSE(shorter);
    EXPECT_EQ(message(shorter.error()), "damaged media data: a sample table is shorter than its count");

    const auto exact = Bytes().u32(3).zeros(12).vec();
    BoxCursor fits(exact);
    EXPECT_EQ(*read_table_count(fits, 4, 100), 3u);

    const auto huge = Bytes().u32(UINT32_MAX).vec();
    BoxCursor over(huge);
    // No entries follow the count, yet the limit error is expected, because the bound is checked
    // first. Without a bound the same bytes fail on length.
    auto limited = read_table_count(over, 8, 20'000'000);
    ASSERT_FALSE(limited);
    EXPECT_EQ(message(limited.error()), "over a limit: a sample table has too many entries");
    BoxCursor unbounded(huge);
    EXPECT_EQ(message(read_table_count(unbounded, 8, UINT64_MAX).error()),
              "damaged media data: a sample table is shorter than its count");
    BoxCursor empty(std::span<const uint8_t>{});
    EXPECT_EQ(message(read_table_count(empty, 4, 1).error()), "damaged media data: a box is cut short");
}

TEST(BoxFile, ReadsAndReportsAShortFile) {
    const auto dir = std::filesystem::path(ZVP_TEST_OUTPUT);
    std::filesystem::create_directories(dir);
    const auto path = dir / "box_file.bin";
    {
        // The inner block closes the stream, so the ten bytes are written out before the file is
        // opened for reading.
        std::ofstream out(path, std::ios::binary);
        out << "0123456789";
    }
    auto file = BoxFile::open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file->size(), 10u);
    uint8_t four[4];
    ASSERT_TRUE(file->read_at(6, four));
    EXPECT_EQ(four[0], '6');
    auto past = file->read_at(8, four);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().kind(), MediaError::Kind::Io);
    // The end of this range wraps: UINT64_MAX - 1 plus 4 is 2, which must not pass for a range
    // near the start.
    EXPECT_FALSE(file->read_at(UINT64_MAX - 1, four));

    auto missing = BoxFile::open(dir / "no such file");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), MediaError::Kind::Io);
}

}  // namespace
}  // namespace tavel_app::media::boxes
