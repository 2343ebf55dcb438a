/*
 * Builds small "moov" boxes in memory, walks them with read_movie_box and compares the gathered
 * tracks, or the exact text of the error, with what is expected. Most tests pass only the boxes of
 * a sample table to parse_track, which wraps them in a complete track; the others lay out the
 * whole "moov" and call parse_moov. A walk's failure passes through both helpers unchanged, so
 * tests can tell a damaged file from one that is over a limit. No state is shared: each parse
 * makes its own source, context and result. The codec test at the end skips the bytes and calls
 * the lookups directly.
 */
#include "tavel_app/media/boxes/mp4_track.h"

#include <gtest/gtest.h>

#include <limits>

#include "tavel_app/media/boxes/testdata/box_bytes.h"
#include "tavel_app/media/boxes/track_codecs.h"

namespace tavel_app::media::boxes {
namespace {

using namespace testing;
using common::media_error::MediaError;
using info::fourcc;

std::expected<MovieBox, MediaError> parse_moov(const Bytes& moov, const MediaLimits& limits = {}) {
    MemorySource file(moov);
    WalkContext context{limits};
    // The "moov" box must start at offset 0 and the file's size is its outer bound. The header is
    // dereferenced twice below, once for the expected and once for the value inside, so `moov` has
    // to hold a box.
    auto header = read_box_header(file, 0, file.size());
    if (!header)
        return std::unexpected(header.error());
    MovieBox movie;
    if (auto walked = read_movie_box(file, **header, context, movie); !walked) {
        return std::unexpected(walked.error());
    }
    return movie;
}

// One track of the given handler whose stbl holds `tables`.
std::expected<Mp4Track, MediaError> parse_track(std::string_view handler, const Bytes& tables,
                                                const MediaLimits& limits = {}) {
    // The track gets id 1 and the default time scale and duration of trak(), both 30.
    auto movie = parse_moov(box("moov", {trak(1, handler, tables)}), limits);
    if (!movie)
        return std::unexpected(movie.error());
    // Guards the index below: a walk that succeeds without giving exactly one track becomes an
    // error instead of an out-of-range access.
    if (movie->tracks.size() != 1)
        return std::unexpected(MediaError::invalid("expected one track"));
    return movie->tracks[0];
}

// Gives a success its own text, so a test that expects a failure reports a mismatch instead of
// reading the error of a result that has none.
std::string failure(const std::expected<Mp4Track, MediaError>& result) {
    return result ? "no error" : common::media_error::to_string(result.error());
}

TEST(MovieBox, ReadsHeaderTracksAndTheExtendsFlag) {
    auto movie = parse_moov(box("moov", {mvhd(600, 1200), trak(1, "vide", stts({{30, 1}})),
                                         trak(2, "soun", Bytes()), box("mvex", Bytes())}));
    ASSERT_TRUE(movie) << common::media_error::to_string(movie.error());
    EXPECT_EQ(movie->timescale, 600u);
    EXPECT_EQ(movie->duration, 1200u);
    EXPECT_TRUE(movie->fragmented);
    ASSERT_EQ(movie->tracks.size(), 2u);
    const Mp4Track& video = movie->tracks[0];
    EXPECT_EQ(video.track_id, 1u);
    EXPECT_EQ(video.handler, fourcc("vide"));
    EXPECT_EQ(video.timescale, 30u);
    EXPECT_EQ(video.duration, 30u);
    // The tkhd helper sets flags to 3, and bit 0 is the enabled flag. The version 1 test below
    // writes flags 0 and expects a disabled track.
    EXPECT_TRUE(video.enabled);
    // Entries 0 and 8 use different fixed-point formats, 16.16 and 2.30, so 0x10000 and 0x40000000
    // both mean 1.0. The reader keeps them unconverted.
    EXPECT_EQ(video.matrix[0], 0x10000u);
    EXPECT_EQ(video.matrix[8], 0x40000000u);
    EXPECT_EQ(video.time_to_sample, (std::vector<TimeToSample>{{30, 1}}));
    EXPECT_EQ(movie->tracks[1].handler, fourcc("soun"));
}

TEST(MovieBox, ReadsVersionOneHeaders) {
    // Version 1 widens the two times and the duration to 64 bits while the time scale stays at 32.
    // A reader using the version 0 offsets would take the time scale from the wrong place, and 1
    // << 40 would not survive a 32-bit duration.
    const Bytes mvhd1 = full_box("mvhd", 1, 0, Bytes().u64(0).u64(0).u32(90000).u64(1ull << 40).zeros(80));
    const Bytes tkhd1 =
        full_box("tkhd", 1, 0, Bytes().u64(0).u64(0).u32(7).u32(0).u64(0).zeros(16).zeros(36).u64(0));
    // 0x15C7 packs three 5-bit letters, 5, 14 and 7. Adding 0x60 to each gives "eng".
    const Bytes mdhd1 =
        full_box("mdhd", 1, 0, Bytes().u64(0).u64(0).u32(48000).u64(5ull << 33).u16(0x15C7).u16(0));
    auto movie = parse_moov(box("moov", {mvhd1, box("trak", {tkhd1, box("mdia", {mdhd1, hdlr("soun")})})}));
    ASSERT_TRUE(movie) << common::media_error::to_string(movie.error());
    EXPECT_EQ(movie->timescale, 90000u);
    EXPECT_EQ(movie->duration, 1ull << 40);
    const Mp4Track& track = movie->tracks.at(0);
    EXPECT_EQ(track.track_id, 7u);
    EXPECT_FALSE(track.enabled);
    EXPECT_EQ(track.timescale, 48000u);
    EXPECT_EQ(track.duration, 5ull << 33);
    EXPECT_EQ(track.language, "eng");
}

// The 65th track makes the whole walk fail; the list is not quietly cut to 64.
TEST(MovieBox, HoldsAtMostMaxStreamsTracks) {
    Bytes body;
    for (uint32_t i = 0; i < 64; ++i)
        body.add(trak(i + 1, "vide", Bytes()));
    auto sixty_four = parse_moov(box("moov", body));
    ASSERT_TRUE(sixty_four);
    EXPECT_EQ(sixty_four->tracks.size(), 64u);
    body.add(trak(65, "vide", Bytes()));
    auto sixty_five = parse_moov(box("moov", body));
    ASSERT_FALSE(sixty_five);
    EXPECT_EQ(common::media_error::to_string(sixty_five.error()), "over a limit: too many tracks");
}

// The depth limit must hold for containers that merely repeat, since the walk accepts an "mdia" in
// an "mdia" or an "stbl" in an "stbl". The innermost box of the first case would lie at depth 42.
TEST(MovieBox, ContainersNestedTooDeeplyFail) {
    // A nesting bomb: mdia inside mdia, far deeper than the limit.
    Bytes inner = box("stbl", Bytes());
    for (int i = 0; i < 40; ++i)
        inner = box("mdia", inner);
    auto movie = parse_moov(box("moov", {box("trak", inner)}));
    ASSERT_FALSE(movie);
    EXPECT_EQ(common::media_error::to_string(movie.error()), "over a limit: boxes nest too deeply");

    // 22 nested containers below trak reach depth 24 and are still read.
    Bytes fits = stts({{1, 1}});
    for (int i = 0; i < 22; ++i)
        fits = box("stbl", fits);
    auto ok = parse_moov(box("moov", {box("trak", fits)}));
    ASSERT_TRUE(ok) << common::media_error::to_string(ok.error());
    // Children of "trak" start at depth 2, so the 22nd "stbl" is at 23 and the "stts" inside it at
    // 24. Finding its entry proves that the deepest level was really read, not skipped.
    EXPECT_EQ(ok->tracks.at(0).time_to_sample.size(), 1u);
}

TEST(MovieBox, CountsEveryBoxAgainstMaxBoxes) {
    MediaLimits limits;
    // The track's own boxes, from "trak" down to "stbl", number seven and fit the limit. Only the
    // "free" boxes can exceed it, which shows that boxes nobody reads are counted too.
    limits.max_boxes = 10;
    Bytes tables;
    for (int i = 0; i < 20; ++i)
        tables.add(box("free", Bytes()));
    auto track = parse_track("vide", tables, limits);
    EXPECT_EQ(failure(track), "over a limit: too many boxes");
}

TEST(MovieBox, TheDataHandlerOfAQuickTimeTrackDoesNotReplaceItsMediaHandler) {
    // The first word of the payload tells the two handlers apart: "mhlr" for the media and "dhlr"
    // for the data. The hdlr helper writes zero there, so both boxes are spelled out here.
    const Bytes media_handler = full_box("hdlr", 0, 0, Bytes().text("mhlr").text("vide").zeros(12).u8(0));
    const Bytes data_handler = full_box("hdlr", 0, 0, Bytes().text("dhlr").text("url ").zeros(12).u8(0));
    // The data handler comes before this "stbl" in "minf". If it replaced "vide" by "url ", the
    // entry would no longer be read as a visual one and width and height would stay 0.
    const Bytes stbl = box("stbl", {stsd(visual_entry("apcn", 64, 48, 24))});
    auto movie =
        parse_moov(box("moov", {box("trak", {tkhd(1), box("mdia", {mdhd(30, 30), media_handler,
                                                                   box("minf", {data_handler, stbl})})})}));
    ASSERT_TRUE(movie) << common::media_error::to_string(movie.error());
    const Mp4Track& track = movie->tracks.at(0);
    EXPECT_EQ(track.handler, fourcc("vide"));
    EXPECT_EQ(track.width, 64u);
    EXPECT_EQ(track.height, 48u);
}

// The inner "trak" takes the place of the sample tables. The walk must not descend into it, or its
// id 2 and its "stts" entry would end up in the outer track.
TEST(MovieBox, ATrakInsideAnStblIsNotATrack) {
    auto movie = parse_moov(box("moov", {trak(1, "vide", trak(2, "soun", stts({{5, 2}})))}));
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->tracks.size(), 1u);
    EXPECT_EQ(movie->tracks[0].track_id, 1u);
    EXPECT_TRUE(movie->tracks[0].time_to_sample.empty());
}

// Each case breaks one box and the whole parse must fail, with no partly filled track returned.
// The short bodies end before a field that is needed: 16 bytes of "mdhd" payload hold the times,
// time scale and duration but not the language. The last case claims 100 bytes inside a "trak"
// whose body has 8.
TEST(TrackBoxes, DamagedLeafBoxesFail) {
    struct Case {
        const char* name;
        Bytes moov;
        std::string error;
    };
    const Case cases[] = {
        {"empty tkhd", box("moov", {box("trak", {box("tkhd", Bytes())})}),
         "damaged media data: a box is cut short"},
        {"tkhd without matrix", box("moov", {box("trak", {full_box("tkhd", 0, 1, Bytes().zeros(30))})}),
         "damaged media data: a box is cut short"},
        {"short hdlr", box("moov", {box("trak", {box("mdia", {full_box("hdlr", 0, 0, Bytes().u16(0))})})}),
         "damaged media data: a box is cut short"},
        {"mdhd without language",
         box("moov", {box("trak", {box("mdia", {full_box("mdhd", 0, 0, Bytes().zeros(16))})})}),
         "damaged media data: a box is cut short"},
        {"short mvhd", box("moov", {full_box("mvhd", 0, 0, Bytes().zeros(10))}),
         "damaged media data: a box is cut short"},
        {"child past its parent", box("moov", {box("trak", {Bytes().u32(100).text("mdia")})}),
         "damaged media data: box mdia has an impossible size"},
    };
    for (const auto& c : cases) {
        auto movie = parse_moov(c.moov);
        ASSERT_FALSE(movie) << c.name;
        EXPECT_EQ(common::media_error::to_string(movie.error()), c.error) << c.name;
    }
}

TEST(TrackBoxes, LeafBodiesAreBoundedByMaxBoxBytes) {
    MediaLimits limits;
    limits.max_box_bytes = 100;  // the test's tkhd body is 84 bytes
    // The body is 4 bytes of version and flags, 4 of count and 4 per entry: 24 entries make 104
    // bytes and fail, 23 make exactly 100 and pass. The limit itself is therefore allowed.
    EXPECT_EQ(failure(parse_track("vide", full_box("stco", 0, 0, Bytes().u32(24).zeros(96)), limits)),
              "over a limit: box stco is too large to read");
    EXPECT_TRUE(parse_track("vide", full_box("stco", 0, 0, Bytes().u32(23).zeros(92)), limits));
    // Boxes that are not read are not bounded: media data is never touched.
    EXPECT_TRUE(parse_track("vide", box("udta", Bytes().zeros(1000)), limits));
}

TEST(TrackBoxes, ReadsTheLanguageOnlyWhenItIsThreeLetters) {
    struct Case {
        uint16_t packed;
        std::optional<std::string> language;
    };
    // A letter is a 5-bit value from 1 to 26. 0x7FFF holds 31 three times, 0x03FF starts with 0,
    // and 0 has no letters. 0x55C4 does unpack to letters, 21, 14 and 4, but they spell "und", for
    // undetermined, and that counts as no language.
    const Case cases[] = {{0x15C7, "eng"},        {0x55C4, std::nullopt}, {0x7FFF, std::nullopt},
                          {0x03FF, std::nullopt}, {0, std::nullopt},      {0x7FFE, std::nullopt}};
    for (const auto& c : cases) {
        auto movie = parse_moov(box("moov", {box("trak", {box("mdia", {mdhd(1, 1, c.packed)})})}));
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->tracks.at(0).language, c.language) << c.packed;
    }
}

TEST(TrackBoxes, TheEditStartIsTheFirstNonEmptyEdit) {
    // A media time of -1, stored as UINT32_MAX in version 0, marks an empty edit that shows no
    // media. The first edit here is such a one, so the start comes from the second, 2002.
    const Bytes elst0 = full_box(
        "elst", 0, 0, Bytes().u32(2).u32(100).u32(UINT32_MAX).u32(0x10000).u32(100).u32(2002).u32(0x10000));
    auto movie = parse_moov(box("moov", {box("trak", {box("edts", {elst0})})}));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->tracks.at(0).edit_media_time, 2002);

    // Version 1 stores duration and media time in 64 bits each; 1 << 40 would be lost if either
    // were read as 32.
    const Bytes elst1 = full_box("elst", 1, 0, Bytes().u32(1).u64(100).u64(1ull << 40).u32(0x10000));
    movie = parse_moov(box("moov", {box("trak", {box("edts", {elst1})})}));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->tracks.at(0).edit_media_time, int64_t{1} << 40);

    const Bytes all_empty = full_box("elst", 0, 0, Bytes().u32(1).u32(100).u32(UINT32_MAX).u32(0x10000));
    movie = parse_moov(box("moov", {box("trak", {box("edts", {all_empty})})}));
    ASSERT_TRUE(movie);
    // With nothing but empty edits the field keeps its default of 0, and the -1 marker must not
    // leak into it.
    EXPECT_EQ(movie->tracks.at(0).edit_media_time, 0);
}

TEST(SampleTables, ReadEveryTable) {
    const Bytes tables =
        Bytes()
            .add(stts({{10, 1001}, {1, 500}}))
            .add(full_box("ctts", 1, 0, Bytes().u32(1).u32(10).u32(static_cast<uint32_t>(-1001))))
            .add(full_box("stsc", 0, 0, Bytes().u32(1).u32(1).u32(5).u32(1)))
            .add(full_box("stss", 0, 0, Bytes().u32(2).u32(1).u32(6)))
            .add(full_box("stco", 0, 0, Bytes().u32(2).u32(100).u32(200)))
            .add(full_box("stsz", 0, 0, Bytes().u32(0).u32(3).u32(7).u32(8).u32(9)));
    auto track = parse_track("vide", tables);
    ASSERT_TRUE(track) << failure(track);
    EXPECT_EQ(track->time_to_sample, (std::vector<TimeToSample>{{10, 1001}, {1, 500}}));
    // The offset of -1001 is compared as raw bits, 0xFFFFFC17. Whoever uses the table has to apply
    // the sign.
    EXPECT_EQ(track->composition_offsets,
              (std::vector<CompositionOffset>{{10, static_cast<uint32_t>(-1001)}}));
    // The file's entry has three words, 1, 5 and 1. The last, the sample description index, is not
    // kept.
    EXPECT_EQ(track->sample_to_chunk, (std::vector<SampleToChunk>{{1, 5}}));
    EXPECT_EQ(track->sync_samples, (std::vector<uint32_t>{1, 6}));
    EXPECT_EQ(track->chunk_offsets, (std::vector<uint64_t>{100, 200}));
    // A size of 0 says that the sizes differ and a table follows, so sample_size stays 0 and
    // sample_sizes holds one value for each of the 3 samples.
    EXPECT_EQ(track->sample_size, 0u);
    EXPECT_EQ(track->sample_count, 3u);
    EXPECT_EQ(track->sample_sizes, (std::vector<uint32_t>{7, 8, 9}));

    // The last of stco and co64 wins.
    auto co64 = parse_track("vide", Bytes()
                                        .add(full_box("stco", 0, 0, Bytes().u32(1).u32(5)))
                                        .add(full_box("co64", 0, 0, Bytes().u32(1).u64(1ull << 35))));
    ASSERT_TRUE(co64);
    EXPECT_EQ(co64->chunk_offsets, (std::vector<uint64_t>{1ull << 35}));
}

// A count comes from the file, so it is checked against the bytes present before it can size a
// table. Three "stco" entries need 12 bytes: 11 fail and 12 pass. Two "stsc" entries need 24, so
// 23 fail.
TEST(SampleTables, CountsAreCheckedBeforeAnythingIsKept) {
    EXPECT_EQ(failure(parse_track("vide", full_box("stco", 0, 0, Bytes().u32(3).zeros(11)))),
              "damaged media data: a sample table is shorter than its count");
    EXPECT_TRUE(parse_track("vide", full_box("stco", 0, 0, Bytes().u32(3).zeros(12))));
    // This box holds no entries at all, yet the error names the limit and not the missing bytes.
    // The limit is thus checked first.
    EXPECT_EQ(failure(parse_track("vide", full_box("stts", 0, 0, Bytes().u32(20'000'001)))),
              "over a limit: a sample table has too many entries");
    EXPECT_EQ(failure(parse_track("vide", full_box("stsz", 0, 0, Bytes().u32(0).u32(UINT32_MAX).zeros(8)))),
              "over a limit: a sample table has too many entries");
    EXPECT_EQ(failure(parse_track("vide", full_box("stsc", 0, 0, Bytes().u32(2).zeros(23)))),
              "damaged media data: a sample table is shorter than its count");
    EXPECT_EQ(failure(parse_track("vide", box("stss", Bytes().u16(0)))),
              "damaged media data: a box is cut short");
}

TEST(SampleTables, ACommonSampleSizeKeepsNoTable) {
    // With a common size no entries follow the count, so the box's length cannot bound it. A
    // separate limit does: 20,000,000 samples pass and one more fails.
    auto at_limit = parse_track("vide", full_box("stsz", 0, 0, Bytes().u32(1000).u32(20'000'000)));
    ASSERT_TRUE(at_limit);
    EXPECT_EQ(at_limit->sample_size, 1000u);
    EXPECT_EQ(at_limit->sample_count, 20'000'000u);
    EXPECT_TRUE(at_limit->sample_sizes.empty());
    EXPECT_EQ(failure(parse_track("vide", full_box("stsz", 0, 0, Bytes().u32(1000).u32(20'000'001)))),
              "over a limit: too many samples");
}

TEST(SampleDescription, ReadsAVisualEntryWithItsChildBoxes) {
    const Bytes children = Bytes()
                               .add(box("avcC", Bytes().zeros(5)))
                               .add(box("pasp", Bytes().u32(4).u32(3)))
                               .add(box("colr", Bytes().text("nclx").u16(9).u16(16).u16(9).u8(0x80)));
    auto track = parse_track("vide", stsd(visual_entry("avc1", 1920, 1080, 24, children)));
    ASSERT_TRUE(track) << failure(track);
    EXPECT_EQ(track->sample_entry, fourcc("avc1"));
    EXPECT_EQ(track->width, 1920u);
    EXPECT_EQ(track->height, 1080u);
    EXPECT_EQ(track->depth, uint16_t{24});
    EXPECT_EQ(track->pixel_aspect, (info::PixelAspect{4, 3}));
    // The box stores primaries 9, transfer 16 and matrix 9 in that order, while ColourInfo puts
    // the matrix before the primaries. The leading true is the range flag, the top bit of the 0x80
    // byte.
    EXPECT_EQ(track->colour, (info::ColourInfo{true, info::ColourMatrix::Bt2020,
                                               info::ColourPrimaries::Bt2020, info::TransferCurve::Pq}));
}

TEST(SampleDescription, ReadsColourAndAspectBoxesByTheirRules) {
    struct Case {
        const char* name;
        Bytes children;
        std::optional<info::PixelAspect> aspect;
        std::optional<info::ColourInfo> colour;
    };
    const info::ColourInfo bt709{false, info::ColourMatrix::Bt709, info::ColourPrimaries::Bt709,
                                 info::TransferCurve::Bt709};
    // None of these cases may fail the track. Aspects of 0:1 and 1000:1 are dropped, a missing
    // range byte reads as false, and a child whose size cannot be right ends the scan. The "pasp"
    // after the 4-byte child is therefore not found.
    const Case cases[] = {
        {"pasp 0:1", box("pasp", Bytes().u32(0).u32(1)), std::nullopt, std::nullopt},
        {"pasp 1000:1", box("pasp", Bytes().u32(1000).u32(1)), std::nullopt, std::nullopt},
        {"nclc", box("colr", Bytes().text("nclc").u16(1).u16(1).u16(1)), std::nullopt, bt709},
        {"nclx without range byte", box("colr", Bytes().text("nclx").u16(1).u16(1).u16(1)), std::nullopt,
         bt709},
        {"an ICC profile", box("colr", Bytes().text("prof").zeros(3)), std::nullopt, std::nullopt},
        {"a child running past the entry", Bytes().u32(200).text("pasp").u32(1).u32(1), std::nullopt,
         std::nullopt},
        {"a child below 8 bytes stops the scan",
         Bytes().u32(4).text("free").add(box("pasp", Bytes().u32(2).u32(1))), std::nullopt, std::nullopt},
        {"fewer than 8 bytes left", Bytes().zeros(7), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto track = parse_track("vide", stsd(visual_entry("hvc1", 64, 64, 24, c.children)));
        ASSERT_TRUE(track) << c.name << ": " << failure(track);
        EXPECT_EQ(track->pixel_aspect, c.aspect) << c.name;
        EXPECT_EQ(track->colour, c.colour) << c.name;
    }
    // Here the child's size is sound but its body lacks a field. Unlike a bad size, that is an
    // error for the whole track.
    EXPECT_EQ(failure(parse_track("vide", stsd(visual_entry("avc1", 8, 8, 24, box("pasp", Bytes().u32(4)))))),
              "damaged media data: a box is cut short");
    EXPECT_EQ(failure(parse_track(
                  "vide", stsd(visual_entry("avc1", 8, 8, 24, box("colr", Bytes().text("nclx").u16(1)))))),
              "damaged media data: a box is cut short");
}

// The cap ends the scan without an error. A "pasp" in 64th place is still found; behind 64 "free"
// boxes it is the 65th and is ignored, though the entry itself stays valid.
TEST(SampleDescription, LooksAtNoMoreThan64ChildBoxes) {
    Bytes children;
    for (int i = 0; i < 63; ++i)
        children.add(box("free", Bytes()));
    Bytes with_64th = children;
    with_64th.add(box("pasp", Bytes().u32(2).u32(1)));
    auto seen = parse_track("vide", stsd(visual_entry("avc1", 8, 8, 24, with_64th)));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->pixel_aspect, (info::PixelAspect{2, 1}));
    children.add(box("free", Bytes())).add(box("pasp", Bytes().u32(2).u32(1)));
    for (int i = 0; i < 5; ++i)
        children.add(box("free", Bytes()));
    auto unseen = parse_track("vide", stsd(visual_entry("avc1", 8, 8, 24, children)));
    ASSERT_TRUE(unseen);
    EXPECT_EQ(unseen->pixel_aspect, std::nullopt);
}

TEST(SampleDescription, EntrySizesAreChecked) {
    EXPECT_TRUE(parse_track("vide", full_box("stsd", 0, 0, Bytes().u32(0))));
    auto none = parse_track("vide", full_box("stsd", 0, 0, Bytes().u32(0)));
    // A count of 0 is valid and leaves the type code at its zero default.
    EXPECT_EQ(none->sample_entry, (info::FourCc{}));
    // An entry needs at least 16 bytes: size, type, 6 reserved bytes and a 2-byte index. This one
    // claims 15, the next claims 100 with only 16 present.
    EXPECT_EQ(
        failure(parse_track("vide", full_box("stsd", 0, 0, Bytes().u32(1).u32(15).text("avc1").zeros(7)))),
        "damaged media data: a sample description has an impossible size");
    EXPECT_EQ(
        failure(parse_track("vide", full_box("stsd", 0, 0, Bytes().u32(1).u32(100).text("avc1").zeros(8)))),
        "damaged media data: a sample description has an impossible size");
    EXPECT_EQ(failure(parse_track("vide", full_box("stsd", 0, 0, Bytes().u32(1)))),
              "damaged media data: a box is cut short");
    // The only 4 bytes are taken as version and flags, so the count is what is missing.
    EXPECT_EQ(failure(parse_track("vide", box("stsd", Bytes().u32(0)))),
              "damaged media data: a box is cut short");
    // An entry that fits but is too short for the visual fields.
    EXPECT_EQ(
        failure(parse_track("vide", full_box("stsd", 0, 0, Bytes().u32(1).u32(20).text("avc1").zeros(12)))),
        "damaged media data: a box is cut short");
    // Another handler reads only the type code.
    auto data = parse_track("text", full_box("stsd", 0, 0, Bytes().u32(1).u32(16).text("tx3g").zeros(8)));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->sample_entry, fourcc("tx3g"));
}

// Writes the fixed fields shared by all versions, then `extra` for what a version adds. The rate
// is 16.16 fixed point, so it must be below 65536 or the shift drops its top bits; 48000 << 16
// still fits.
Bytes sound_entry(uint16_t version, uint16_t channels, uint32_t rate, const Bytes& extra) {
    Bytes e;
    e.zeros(6)
        .u16(1)
        .u16(version)
        .u16(0)
        .u32(0)
        .u16(channels)
        .u16(16)
        .u16(0)
        .u16(0)
        .u32(rate << 16)
        .add(extra);
    return box("mp4a", e);
}

TEST(SampleDescription, ReadsSoundEntriesOfEachVersion) {
    auto v0 = parse_track("soun", stsd(sound_entry(0, 2, 44100, Bytes())));
    ASSERT_TRUE(v0) << failure(v0);
    EXPECT_EQ(v0->sample_entry, fourcc("mp4a"));
    EXPECT_EQ(v0->channels, 2u);
    EXPECT_EQ(v0->sample_rate, 44100u);

    // Version 1 adds four 32-bit fields. Their values are not kept, but the 16 bytes must be
    // there, as the case with 15 shows.
    auto v1 = parse_track("soun", stsd(sound_entry(1, 6, 48000, Bytes().zeros(16))));
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->channels, 6u);
    EXPECT_EQ(v1->sample_rate, 48000u);
    EXPECT_EQ(failure(parse_track("soun", stsd(sound_entry(1, 6, 48000, Bytes().zeros(15))))),
              "damaged media data: a box is cut short");

    struct Case {
        double rate;
        uint32_t expected;
    };
    // Version 2 stores the rate as a double. Fractions are cut, so 44100.9 gives 44100, and a rate
    // that makes no sense gives 0 without failing the track. NaN, negative or huge values must be
    // caught before the cast, because converting a double that does not fit an integer is
    // undefined.
    const Case cases[] = {{48000.0, 48000}, {44100.9, 44100},  {std::numeric_limits<double>::quiet_NaN(), 0},
                          {0.0, 0},         {12'000'000.0, 0}, {-48000.0, 0},
                          {1e-310, 0}};
    for (const auto& c : cases) {
        // The old fields say 3 channels at 1 Hz and the added ones say 8 channels at c.rate, so
        // the checks show which set was used.
        auto v2 =
            parse_track("soun", stsd(sound_entry(2, 3, 1, Bytes().u32(72).f64(c.rate).u32(8).zeros(20))));
        ASSERT_TRUE(v2) << failure(v2);
        EXPECT_EQ(v2->sample_rate, c.expected) << c.rate;
        EXPECT_EQ(v2->channels, 8u);
    }
}

TEST(SampleDescription, ReadsATimecodeEntry) {
    // After the reserved word come flags, where bit 0 means drop frame, then 30000 / 1001, about
    // 29.97 frames a second, and 30 as the frame count.
    const Bytes entry = box("tmcd", Bytes().zeros(6).u16(1).u32(0).u32(1).u32(30000).u32(1001).u8(30).u8(0));
    auto track = parse_track("tmcd", stsd(entry));
    ASSERT_TRUE(track) << failure(track);
    EXPECT_EQ(track->timecode, (TimecodeDescription{30000, 1001, 30, true}));
    // Ends just before the frame count byte, the last field needed.
    const Bytes cut = box("tmcd", Bytes().zeros(6).u16(1).u32(0).u32(1).u32(30000).u32(1001));
    EXPECT_EQ(failure(parse_track("tmcd", stsd(cut))), "damaged media data: a box is cut short");
}

TEST(TrackCodecs, NameCodecsByTheirSampleEntry) {
    using V = info::SourceVideoCodec;
    using A = info::SourceAudioCodec;
    EXPECT_EQ(video_codec_of(fourcc("hev1")), V::known(V::Kind::Hevc));
    EXPECT_EQ(video_codec_of(fourcc("dvhe")), V::known(V::Kind::Hevc));
    // Codes are matched by exact case: "HVC1" is kept as an unknown name, and "FLAC" below is not
    // "fLaC".
    EXPECT_EQ(video_codec_of(fourcc("HVC1")), V::other("HVC1"));
    EXPECT_EQ(video_codec_of(fourcc("avc3")), V::known(V::Kind::H264));
    EXPECT_EQ(video_codec_of(fourcc("ap4x")), V::known(V::Kind::ProRes));
    EXPECT_EQ(video_codec_of(fourcc("AVdh")), V::known(V::Kind::DnxHd));
    EXPECT_EQ(video_codec_of(fourcc("png ")), V::known(V::Kind::Png));
    EXPECT_EQ(video_codec_of(fourcc("xd5c")), V::known(V::Kind::Mpeg2));
    // Bytes that cannot be printed each become a question mark, so the name of an unknown codec is
    // always readable text.
    EXPECT_EQ(video_codec_of(info::FourCc{0, 0, 0, 1}), V::other("????"));
    EXPECT_EQ(video_codec_of(info::FourCc{}), V::other("????"));
    EXPECT_EQ(audio_codec_of(fourcc("sowt")), A::known(A::Kind::Pcm));
    EXPECT_EQ(audio_codec_of(fourcc("FLAC")), A::other("FLAC"));
    EXPECT_EQ(audio_codec_of(fourcc("fLaC")), A::known(A::Kind::Flac));
    EXPECT_EQ(audio_codec_of(fourcc("ec-3")), A::known(A::Kind::Eac3));
    EXPECT_EQ(audio_codec_of(fourcc(".mp3")), A::known(A::Kind::Mp3));
    EXPECT_EQ(audio_codec_of(fourcc("Opus")), A::known(A::Kind::Opus));
}

}  // namespace
}  // namespace tavel_app::media::boxes
