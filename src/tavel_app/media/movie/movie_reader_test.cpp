/*
 * Checks how a movie file becomes one description: through a system reader, through the box
 * reader, and through the two combined. Most tests build a file from bytes, write it to the output
 * folder and pass it to read_movie with a FakeSystem, whose answers decide which path is taken: a
 * decode failure leaves the boxes to stand in, while streams lead to a merge or to a reading by
 * the system alone. The box reader is also called directly through read_box_report, for its own
 * errors and the timecode track. Later tests make fixtures with ffmpeg, share them by file name,
 * and in the end compare the result with what ffprobe says about the same files.
 */
#include "tavel_app/media/movie/movie_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "json/parse.h"
#include "platform/test_tools/tool_run.h"
#include "tavel_app/media/boxes/testdata/box_bytes.h"
#include "tavel_app/media/system/system_reader.h"

namespace tavel_app::media::movie {
namespace {

namespace fs = std::filesystem;
using namespace boxes::testing;
using common::media_error::MediaError;
using common::media_error::MediaLimits;
using info::ContainerKind;
using info::MovieInfo;
using info::Rational;
using info::SystemStreamType;

// A system reader that answers as told.
class FakeSystem final : public info::SystemReader {
  public:
    // When set, open returns this error and ignores duration and streams. A test can assign a new
    // error between two reads with the same object.
    std::optional<MediaError> failure;
    std::optional<Rational> duration;
    // The position in this vector is the stream index the reader asks for. An empty optional
    // stands for a stream whose type the system cannot tell.
    std::vector<std::optional<SystemStreamType>> streams;

    std::expected<std::unique_ptr<info::SystemSource>, MediaError> open(const fs::path&) override {
        if (failure)
            return std::unexpected(*failure);
        // Source takes its own copies, so a later change to this object affects the next open and
        // not a source that is already open.
        return std::make_unique<Source>(duration, streams);
    }

  private:
    class Source final : public info::SystemSource {
      public:
        Source(std::optional<Rational> d, std::vector<std::optional<SystemStreamType>> s)
            : duration_(d), streams_(std::move(s)) {}
        std::optional<Rational> duration() override { return duration_; }
        uint64_t stream_count() override { return streams_.size(); }
        // at() throws for an index past the end, so a reader that asks beyond stream_count fails
        // the test instead of reading stray memory.
        std::optional<SystemStreamType> native_type(uint64_t index) override { return streams_.at(index); }

      private:
        std::optional<Rational> duration_;
        std::vector<std::optional<SystemStreamType>> streams_;
    };
};

// The decode kind matters: for an MP4 it lets the box reader stand in, which an Io, cancelled or
// timeout error does not. Tests compare the text as well, which comes back as "decoder: FFmpeg: no
// reader".
FakeSystem failing_system() {
    FakeSystem system;
    system.failure = MediaError::decode("FFmpeg: no reader");
    return system;
}

// Leaves subtype and frame_rate unset, so that in the merge test a frame rate in the result must
// have come from the boxes.
SystemStreamType video_type(uint32_t width = 64, uint32_t height = 48) {
    SystemStreamType type;
    type.major = SystemStreamType::Major::Video;
    type.frame_size = {{width, height}};
    return type;
}

// The tag is the format number the codec is named from; std::nullopt gives a sound stream without
// one, which the reader reports as "none".
SystemStreamType audio_type(std::optional<uint32_t> tag, uint32_t channels = 2) {
    SystemStreamType type;
    type.major = SystemStreamType::Major::Audio;
    type.subtype = tag;
    type.channels = channels;
    type.sample_rate = 48000;
    return type;
}

// Calls may repeat: create_directories accepts a folder that is already there.
fs::path output_dir() {
    fs::path dir = fs::path(ZVP_TEST_OUTPUT) / "movie";
    fs::create_directories(dir);
    return dir;
}

// Replaces a file of the same name, which lets loops reuse one name. The stream is closed when the
// function returns, so the bytes are written out before a caller opens the path.
fs::path write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = output_dir() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Keeps the path beside the result, so a test can check that MovieInfo names the file it was read
// from.
struct Read {
    fs::path path;
    std::expected<MovieInfo, MediaError> result;
};

// Passes the true byte count as the file size. The default kind is Mp4, which brings in the box
// reader; tests meant for the system reader alone pass ContainerKind::Other and can then use any
// filler bytes.
Read read_bytes(const std::string& name, const Bytes& bytes, info::SystemReader& system,
                const MediaLimits& limits = {}, ContainerKind kind = ContainerKind::Mp4) {
    const fs::path path = write_file(name, bytes.vec());
    return {path, read_movie(path, limits, bytes.size(), kind, system)};
}

// Turns success into "no error", so one EXPECT_EQ against a message covers both a wrong error and
// a missing one, and the value is never touched when there is none.
std::string failure(const std::expected<MovieInfo, MediaError>& result) {
    return result ? "no error" : common::media_error::to_string(result.error());
}

// --- the system reader -------------------------------------------------------------------------

TEST(SystemReader, ASoundFileIsDescribedByTheSystemAlone) {
    FakeSystem system;
    system.duration = Rational{3, 2};
    system.streams = {audio_type(0x0001)};
    // The file is 4 + 4 + 4 = 12 bytes, the file_size expected below. It holds no sound data, so
    // the codec, channels and rate can come only from the fake stream.
    auto read =
        read_bytes("sound.wav", Bytes().text("RIFF").u32(0).text("WAVE"), system, {}, ContainerKind::Other);
    ASSERT_TRUE(read.result) << failure(read.result);
    const MovieInfo& movie = *read.result;
    EXPECT_EQ(movie.reader, "FFmpeg");
    EXPECT_EQ(movie.path, read.path);
    EXPECT_EQ(movie.container, ContainerKind::Other);
    EXPECT_EQ(movie.file_size, 12u);
    EXPECT_EQ(movie.duration, (Rational{3, 2}));
    ASSERT_EQ(movie.audio.size(), 1u);
    EXPECT_EQ(movie.audio[0].codec, info::SourceAudioCodec::known(info::SourceAudioCodec::Kind::Pcm));
    // The stream type carries no duration, so the sound stream takes that of the whole file.
    EXPECT_EQ(movie.audio[0].duration, (Rational{3, 2}));
    EXPECT_EQ(movie.audio[0].channels, 2u);
    EXPECT_EQ(movie.audio[0].sample_rate, 48000u);
    EXPECT_EQ(movie.audio[0].language, std::nullopt);
    EXPECT_TRUE(movie.keyframe_times.empty());
}

TEST(SystemReader, NamesSoundCodecsByFormatTag) {
    using A = info::SourceAudioCodec;
    FakeSystem system;
    // Two tags for which no codec is expected are included, to fix the text of an unknown one:
    // hexadecimal padded to four digits, so 0x0161 gives "0161", while 0x12345 keeps its five
    // digits.
    system.streams = {audio_type(0x0003), audio_type(0x1600),  audio_type(0xF1AC),      audio_type(0x704F),
                      audio_type(0x0161), audio_type(0x12345), audio_type(std::nullopt)};
    auto read = read_bytes("tags.bin", Bytes().zeros(4), system, {}, ContainerKind::Other);
    ASSERT_TRUE(read.result) << failure(read.result);
    std::vector<A> codecs;
    for (const auto& a : read.result->audio)
        codecs.push_back(a.codec);
    EXPECT_EQ(codecs, (std::vector<A>{A::known(A::Kind::Pcm), A::known(A::Kind::Aac), A::known(A::Kind::Flac),
                                      A::known(A::Kind::Opus), A::other("0161"), A::other("12345"),
                                      A::other("none")}));
    // Without skipped streams the id equals the index in the system's list.
    for (uint32_t i = 0; i < codecs.size(); ++i)
        EXPECT_EQ(read.result->audio[i].stream_id, i);
}

TEST(SystemReader, PassesOverStreamsItCannotUse) {
    FakeSystem system;
    SystemStreamType data;
    data.major = SystemStreamType::Major::Other;
    // Three unusable streams come first: one without a type, one with a type that has nothing set,
    // and one of the major type Other. The video stream keeps its index 3 as its id, so ids do not
    // close up over skipped streams.
    system.streams = {std::nullopt, SystemStreamType{}, data, video_type()};
    auto read = read_bytes("skips.bin", Bytes().zeros(4), system, {}, ContainerKind::Other);
    ASSERT_TRUE(read.result) << failure(read.result);
    ASSERT_EQ(read.result->video.size(), 1u);
    EXPECT_EQ(read.result->video[0].stream_id, 3u);
    EXPECT_TRUE(read.result->audio.empty());

    // With no usable stream left the reading fails as unsupported, although the system did open
    // the file.
    system.streams = {std::nullopt, data};
    EXPECT_EQ(failure(read_bytes("nothing.bin", Bytes().zeros(4), system, {}, ContainerKind::Other).result),
              "not a supported media format: the system cannot read this file");
}

TEST(SystemReader, CountsEveryStreamAgainstTheLimit) {
    FakeSystem system;
    system.streams.assign(63, SystemStreamType{});
    // One usable stream is needed, because a file with skipped streams alone would fail as
    // unsupported before it could show that 63 streams are accepted.
    system.streams[0] = audio_type(1);
    EXPECT_TRUE(read_bytes("63.bin", Bytes().zeros(4), system, {}, ContainerKind::Other).result);
    // The 64th stream has nothing set and would be passed over, yet it counts. This keeps the
    // number of streams looked at bounded, not just the number reported.
    system.streams.push_back(SystemStreamType{});
    EXPECT_EQ(failure(read_bytes("64.bin", Bytes().zeros(4), system, {}, ContainerKind::Other).result),
              "over a limit: too many streams");
    MediaLimits none;
    // The count must stay below max_streams, so a maximum of 0 refuses even a file with no streams
    // at all.
    none.max_streams = 0;
    system.streams.clear();
    EXPECT_EQ(failure(read_bytes("0.bin", Bytes().zeros(4), system, none, ContainerKind::Other).result),
              "over a limit: too many streams");
}

TEST(SystemReader, ItsFailureIsTheAnswerWithoutABoxFallback) {
    FakeSystem system = failing_system();
    auto avi =
        read_bytes("clip.avi", Bytes().text("RIFF").u32(0).text("AVI "), system, {}, ContainerKind::Avi);
    // An AVI file is outside the box reader's kinds, so the system's error is returned as it is.
    EXPECT_EQ(failure(avi.result), "decoder: FFmpeg: no reader");
    // An MP4 whose boxes give no track, or no movie box at all, falls back to nothing.
    auto no_tracks = read_bytes("empty-moov.mp4", box("moov", {mvhd(600, 600)}), system);
    // The movie box is readable but has no tracks, so there is nothing to describe the movie with.
    // The caller gets the system's error, not one about the boxes.
    EXPECT_EQ(failure(no_tracks.result), "decoder: FFmpeg: no reader");
    auto no_moov = read_bytes("no-moov.mp4", box("ftyp", Bytes().text("isom").u32(0)), system);
    EXPECT_EQ(failure(no_moov.result), "decoder: FFmpeg: no reader");
    // The same rule for another kind of error: codec_unavailable also comes through unchanged when
    // four zero bytes offer no movie box.
    system.failure = MediaError::codec_unavailable("FFmpeg could not start");
    EXPECT_EQ(failure(read_bytes("no-mf.mp4", Bytes().zeros(4), system).result),
              "the operating system has no codec for this: FFmpeg could not start");
}

// --- the box reader ------------------------------------------------------------------------------

std::expected<boxes::BoxReport, MediaError> report_of(const std::string& name, const Bytes& bytes,
                                                      const MediaLimits& limits = {}) {
    // Goes straight to the box reader without a system reader, so its own errors are visible here;
    // read_movie would replace or drop them.
    const fs::path path = write_file(name, bytes.vec());
    return read_box_report(path, limits, bytes.size(), ContainerKind::Mp4);
}

// The counterpart of failure() for a box report.
std::string report_failure(const std::expected<boxes::BoxReport, MediaError>& report) {
    return report ? "no error" : common::media_error::to_string(report.error());
}

TEST(BoxReader, WalksTheTopLevelAndKeepsTheLastMovieBox) {
    // The second moov has no mvhd. Its single track replaces the two tracks of the first, while
    // the timescale 600 and duration 1200 from the first mvhd stay. The five zero bytes at the end
    // are too few for an 8-byte box header and must not make the reading fail.
    const Bytes file =
        Bytes()
            .add(box("ftyp", Bytes().text("isom").u32(0)))
            .add(box("moov", {mvhd(600, 1200), trak(1, "vide", Bytes()), trak(2, "soun", Bytes())}))
            .add(box("free", Bytes().zeros(3)))
            .add(box("moov", {trak(7, "soun", Bytes())}))
            .zeros(5);
    auto report = report_of("two-moov.mp4", file);
    ASSERT_TRUE(report) << report_failure(report);
    ASSERT_EQ(report->tracks.size(), 1u);
    EXPECT_EQ(report->tracks[0].track_id, 7u);
    EXPECT_EQ(report->movie_timescale, 600u);
    EXPECT_EQ(report->movie_duration, 1200u);
    EXPECT_EQ(report->timecode, std::nullopt);
}

TEST(BoxReader, RefusesWhatItCannotRead) {
    // The file is well formed box by box; what is missing is the moov, without which there are no
    // tracks to report.
    EXPECT_EQ(report_failure(report_of("no-moov.mp4", box("mdat", Bytes().zeros(8)))),
              "damaged media data: the file has no movie header (moov)");
    // The last box claims 100 bytes where 8 are left. The walk goes on after a moov to look for a
    // later one, so damage behind a good moov is still found and is an error.
    EXPECT_EQ(report_failure(report_of("cut.mp4", Bytes().add(box("moov", Bytes())).u32(100).text("mdat"))),
              "damaged media data: box mdat has an impossible size");
    MediaLimits few;
    // Four empty boxes against a limit of 3: the limit holds even for boxes without content, so a
    // file of tiny boxes cannot keep the walk going without end.
    few.max_boxes = 3;
    Bytes many;
    for (int i = 0; i < 4; ++i)
        many.add(box("free", Bytes()));
    EXPECT_EQ(report_failure(report_of("many.mp4", many, few)), "over a limit: too many boxes");
    // The top level and the movie box count into one counter.
    EXPECT_EQ(
        report_failure(report_of(
            "shared.mp4", Bytes().add(box("free", Bytes())).add(box("moov", {mvhd(1, 1), mvhd(1, 1)})), few)),
        "over a limit: too many boxes");
    MediaLimits small;
    // The ftyp holds 12 bytes against a limit of 8. The empty moov behind it would fit, so the
    // error can come only from the ftyp.
    small.max_box_bytes = 8;
    EXPECT_EQ(report_failure(report_of(
                  "ftyp.mp4", Bytes().add(box("ftyp", Bytes().zeros(12))).add(box("moov", Bytes())), small)),
              "over a limit: box ftyp is too large to read");

    // The kind passed in decides, not the file name or the bytes: ContainerKind::Avi is refused as
    // unsupported.
    const fs::path path = write_file("kind.avi", Bytes().zeros(8).vec());
    EXPECT_EQ(report_failure(read_box_report(path, {}, 8, ContainerKind::Avi)),
              "not a supported media format: not MP4 or QuickTime");
    // Compares just the kind, as the text of an Io error depends on the operating system.
    EXPECT_EQ(read_box_report(output_dir() / "missing.mp4", {}, 8, ContainerKind::Mp4).error().kind(),
              MediaError::Kind::Io);
}

// A movie with a timecode track whose first sample holds `frame` at the end of the file.
struct TimecodeMovie {
    // Ticks per second; divided by frame_duration it gives the rate, here 30000/1001 or about
    // 29.97 frames a second.
    uint32_t time_scale = 30000;
    uint32_t frame_duration = 1001;
    // Whole frames a second. The reader falls back to it when time_scale over frame_duration gives
    // no usable rate.
    uint8_t frames = 30;
    // Written as bit 0 of the flags in the sample entry. The reader keeps it just for some rates,
    // as the table in ReadsTheStartFrameAndTheRate shows.
    bool drop = true;
    // One hour of drop-frame counting: 3600 * 30 = 108000 numbers, less 2 in each of the 54
    // minutes that are not a multiple of ten, gives 107892.
    uint32_t frame = 107892;
    // Pairs of first chunk and samples per chunk, with chunks numbered from 1. A pair holds until
    // the first chunk of the next one.
    std::vector<std::pair<uint32_t, uint32_t>> stsc{{1, 1}};
    // A value other than 0 is the size of every sample. With 0 the sizes come from the table in
    // sizes, which then needs sample_count entries.
    uint32_t sample_size = 4;
    std::vector<uint32_t> sizes;
    uint32_t sample_count = 1;
    std::optional<uint64_t> chunk_offset;  // default: the sample at the end
};

// Writes the moov first and the mdat with the sample last, so the chunk offset depends on the size
// of the moov. A handler other than "tmcd" gives a file with the same tables on a track that is
// not a timecode track.
Bytes timecode_movie(const TimecodeMovie& m, const std::string& handler = "tmcd") {
    const Bytes entry = box("tmcd", Bytes()
                                        .zeros(6)
                                        .u16(1)
                                        .u32(0)
                                        .u32(m.drop ? 1 : 0)
                                        .u32(m.time_scale)
                                        .u32(m.frame_duration)
                                        .u8(m.frames)
                                        .u8(0));
    // Starts with the number of rows; each row then gets a third value, the sample description,
    // which is 1 because stsd holds a single entry.
    Bytes stsc;
    stsc.u32(static_cast<uint32_t>(m.stsc.size()));
    for (auto [first, per_chunk] : m.stsc)
        stsc.u32(first).u32(per_chunk).u32(1);
    Bytes stsz;
    stsz.u32(m.sample_size).u32(m.sample_count);
    for (uint32_t s : m.sizes)
        stsz.u32(s);
    // Builds the moov for a given chunk offset. The two chunks share that offset, so the sample is
    // found at the same place whether the first chunk or the second holds it.
    auto build = [&](uint32_t offset) {
        const Bytes tables = Bytes()
                                 .add(stsd(entry))
                                 .add(full_box("stsc", 0, 0, stsc))
                                 .add(full_box("stsz", 0, 0, stsz))
                                 .add(full_box("stco", 0, 0, Bytes().u32(2).u32(offset).u32(offset)));
        return Bytes().add(box("moov", {trak(1, "vide", Bytes()), trak(2, handler, tables)}));
    };
    // A trial build with offset 0 measures the moov. The offset is a fixed 32-bit field, so the
    // real build has the same size, and the sample lies 8 bytes after the moov, behind the mdat
    // header.
    const Bytes probe = build(0);
    const uint32_t at =
        m.chunk_offset ? static_cast<uint32_t>(*m.chunk_offset) : static_cast<uint32_t>(probe.size() + 8);
    return build(at).add(box("mdat", Bytes().u32(m.frame)));
}

// Uses EXPECT because ASSERT cannot leave a function that returns a value; a failed report is
// recorded and then given back as no timecode. Each call rewrites the same file.
std::optional<info::TimecodeInfo> timecode_of(const TimecodeMovie& m, const std::string& handler = "tmcd") {
    auto report = report_of("timecode.mov", timecode_movie(m, handler));
    EXPECT_TRUE(report) << report_failure(report);
    return report ? report->timecode : std::nullopt;
}

TEST(BoxTimecode, ReadsTheStartFrameAndTheRate) {
    EXPECT_EQ(timecode_of({}), (info::TimecodeInfo{107892, {30000, 1001}, true}));
    struct Case {
        uint32_t time_scale;
        uint32_t frame_duration;
        uint8_t frames;
        bool drop;
        std::optional<info::TimecodeInfo> expected;
    };
    // The drop flag survives for 60000/1001 but not for 24000/1001 or the whole rate 30/1. A time
    // scale of 0 and a rate of 0.001 fall back to frames, 25 and 30. For 2000/1 and 0/0 frames is
    // 0 as well, so no rate is left and there is no timecode.
    const Case cases[] = {
        {24000, 1001, 24, true, info::TimecodeInfo{107892, {24000, 1001}, false}},
        {30, 1, 30, true, info::TimecodeInfo{107892, {30, 1}, false}},
        {60000, 1001, 60, true, info::TimecodeInfo{107892, {60000, 1001}, true}},
        {0, 1, 25, true, info::TimecodeInfo{107892, {25, 1}, false}},
        {1, 1000, 30, false, info::TimecodeInfo{107892, {30, 1}, false}},  // 0.001 fps is out of range
        {2000, 1, 0, false, std::nullopt},
        {0, 0, 0, false, std::nullopt},
    };
    // The frame number stays at its default, so the expected 107892 also shows that the rate has
    // no influence on the stored start frame.
    for (const auto& c : cases) {
        TimecodeMovie m;
        m.time_scale = c.time_scale;
        m.frame_duration = c.frame_duration;
        m.frames = c.frames;
        m.drop = c.drop;
        EXPECT_EQ(timecode_of(m), c.expected) << c.time_scale << "/" << c.frame_duration;
    }
    // The handler type picks the timecode track: the same tables under "text" are ignored without
    // an error.
    EXPECT_EQ(timecode_of({}, "text"), std::nullopt);
}

TEST(BoxTimecode, FindsTheFirstSampleInTheFirstChunkThatHoldsOne) {
    TimecodeMovie zero_chunk;
    zero_chunk.stsc = {{0, 1}};  // a first chunk of 0 counts as 1
    EXPECT_EQ(timecode_of(zero_chunk)->start_frame, 107892u);
    TimecodeMovie empty_first;
    // Chunk 1 holds no samples and chunk 2 holds one, so the search has to pass over the empty
    // chunk instead of giving up.
    empty_first.stsc = {{1, 0}, {2, 1}};
    EXPECT_EQ(timecode_of(empty_first)->start_frame, 107892u);
    TimecodeMovie sizes;
    // A common size of 0 sends the reader to the table, whose first entry of 4 bytes is just
    // enough for the 32-bit frame number.
    sizes.sample_size = 0;
    sizes.sizes = {4};
    EXPECT_EQ(timecode_of(sizes)->start_frame, 107892u);
    // A first sample smaller than 4 bytes, or outside the file, gives frame 0.
    TimecodeMovie tiny;
    tiny.sample_size = 3;
    EXPECT_EQ(timecode_of(tiny)->start_frame, 0u);
    TimecodeMovie outside;
    // An offset of 1 GiB in a file of a few hundred bytes: the sample cannot be read, but the
    // track still gives a rate, so the timecode is kept and starts at 0.
    outside.chunk_offset = 1u << 30;
    EXPECT_EQ(timecode_of(outside)->start_frame, 0u);
    TimecodeMovie no_samples;
    no_samples.sample_count = 0;
    EXPECT_EQ(timecode_of(no_samples)->start_frame, 0u);
}

TEST(BoxTimecode, BrokenSampleTablesGiveNoTimecode) {
    TimecodeMovie backwards;
    // First-chunk numbers must rise. Here 1 follows 2, so the timecode is left out, while the
    // report itself still succeeds, as timecode_of checks.
    backwards.stsc = {{2, 1}, {1, 1}};
    EXPECT_EQ(timecode_of(backwards), std::nullopt);
    MediaLimits limits;
    // A sample count equal to max_samples is still accepted: 10 against a limit of 10.
    limits.max_samples = 10;
    TimecodeMovie many;
    many.sample_count = 10;
    auto at_limit = report_of("tc-limit.mov", timecode_movie(many), limits);
    ASSERT_TRUE(at_limit);
    EXPECT_TRUE(at_limit->timecode);
}

TEST(BoxTimecode, ATrackOfMillionsOfSamplesReadsOnlyTheFirst) {
    // 20,000,000 samples of 4 bytes in one chunk: only the first sample is looked at, no table of
    // every sample is built.
    TimecodeMovie huge;
    // The file stays tiny, because samples of one common size need no table entries; just the
    // count claims to be large.
    huge.sample_count = 20'000'000;
    huge.stsc = {{1, 20'000'000}};
    EXPECT_EQ(timecode_of(huge), (info::TimecodeInfo{107892, {30000, 1001}, true}));
}

// --- combining and checks -------------------------------------------------------------------------

Bytes small_movie(uint32_t width = 64, uint32_t height = 48, uint16_t channels = 2) {
    // An mp4a entry in its 28-byte basic form: six reserved bytes, the data reference, version
    // fields, channels, bits and the rate. The rate is 16.16 fixed point, hence the shift by 16;
    // 44100 << 16 is 2890137600, which fits an unsigned 32-bit value but not a signed one.
    Bytes sound_entry;
    sound_entry.zeros(6).u16(1).u16(0).u16(0).u32(0).u16(channels).u16(16).u16(0).u16(0).u32(44100u << 16);
    // Thirty samples of one tick and 10 bytes each. There is no sync sample table, which in MP4
    // means that every sample is a keyframe; the tests therefore expect 30 keyframe times.
    const Bytes video_tables =
        Bytes()
            .add(stsd(visual_entry("avc1", static_cast<uint16_t>(width), static_cast<uint16_t>(height), 24)))
            .add(stts({{30, 1}}))
            .add(full_box("stsz", 0, 0, Bytes().u32(10).u32(30)));
    // Each duration comes to one second: 600 ticks at 600 for the movie and 44100 ticks at 44100
    // for the sound.
    return Bytes()
        .add(box("ftyp", Bytes().text("isom").u32(0)))
        .add(box("moov", {mvhd(600, 600), trak(1, "vide", video_tables),
                          trak(2, "soun", stsd(box("mp4a", sound_entry)), 44100, 44100)}));
}

TEST(Combining, TheBoxReaderStandsInWhenTheSystemFails) {
    FakeSystem system = failing_system();
    auto read = read_bytes("fallback.mp4", small_movie(), system);
    ASSERT_TRUE(read.result) << failure(read.result);
    const MovieInfo& movie = *read.result;
    // The reader text carries the system's error along, so a description made from the boxes alone
    // shows why the system was not used.
    EXPECT_EQ(movie.reader,
              "box reader (the system could not open it: decoder: FFmpeg: no reader)");
    EXPECT_EQ(movie.path, read.path);
    EXPECT_EQ(movie.container, ContainerKind::Mp4);
    EXPECT_EQ(movie.duration, (Rational{1, 1}));
    ASSERT_EQ(movie.video.size(), 1u);
    EXPECT_EQ(movie.video[0].width, 64u);
    EXPECT_EQ(movie.video[0].frame_count, uint64_t{30});
    EXPECT_EQ(movie.video[0].frame_rate, (info::DetectedRate{true, 30, 1}));
    ASSERT_EQ(movie.audio.size(), 1u);
    EXPECT_EQ(movie.audio[0].codec, info::SourceAudioCodec::known(info::SourceAudioCodec::Kind::Aac));
    // Without the system the id is the track id from the file, here 2; streams that come from the
    // system carry their index instead.
    EXPECT_EQ(movie.audio[0].stream_id, 2u);
    EXPECT_EQ(movie.audio[0].channels, 2u);
    EXPECT_EQ(movie.audio[0].sample_rate, 44100u);
    EXPECT_EQ(movie.audio[0].duration, (Rational{1, 1}));
    EXPECT_EQ(movie.keyframe_times.size(), 30u);
}

// A path the system refused outright, or a reading that was stopped, is not read a second time
// by the box reader: its answer stands even for a movie the box reader could read.
TEST(Combining, NoBoxFallbackAfterTheSystemRefusedThePath) {
    for (const MediaError& refusal : {MediaError::io(common::IoError::other("not a regular file")),
                                      MediaError::cancelled(), MediaError::timeout("the file took too long")}) {
        // small_movie can be read from its boxes, as the test before this one shows, so an error
        // here proves that the fallback was not tried.
        FakeSystem system;
        system.failure = refusal;
        auto read = read_bytes("refused.mp4", small_movie(), system);
        ASSERT_FALSE(read.result) << common::media_error::to_string(refusal);
        // Compares the whole error and not just its kind, so the text has to come through
        // unchanged too.
        EXPECT_EQ(read.result.error(), refusal);
    }
}

TEST(Combining, BoxDetailsCompleteTheSystemsStreams) {
    FakeSystem system;
    system.duration = Rational{1, 1};
    system.streams = {video_type(), audio_type(0x1610)};
    auto read = read_bytes("merge.mp4", small_movie(), system);
    ASSERT_TRUE(read.result) << failure(read.result);
    const MovieInfo& movie = *read.result;
    EXPECT_EQ(movie.reader, "FFmpeg");
    EXPECT_EQ(movie.file_size, small_movie().size());
    ASSERT_EQ(movie.video.size(), 1u);
    // The id stays the system's index 0 although the matching track has the id 1, so the box
    // details are added to the stream without renumbering it.
    EXPECT_EQ(movie.video[0].stream_id, 0u);
    EXPECT_EQ(movie.video[0].frame_count, uint64_t{30});
    EXPECT_EQ(movie.video[0].frame_rate, (info::DetectedRate{true, 30, 1}));
    EXPECT_EQ(movie.video[0].rate_variation, info::RateVariation::constant());
    EXPECT_EQ(movie.keyframe_times.size(), 30u);
    // A damaged box structure is dropped silently when the system could read the file.
    Bytes damaged = small_movie();
    // Adds a box that claims 1000 bytes but ends after its 8-byte header. The moov before it is
    // intact, yet the box report fails as a whole, so the frame count is missing as well.
    damaged.u32(1000).text("mdat");
    auto kept = read_bytes("merge-damaged.mp4", damaged, system);
    ASSERT_TRUE(kept.result) << failure(kept.result);
    EXPECT_EQ(kept.result->video[0].frame_count, std::nullopt);
}

TEST(Checks, TheCombinedMovieIsCheckedAgainstTheLimits) {
    FakeSystem system;
    system.streams = {video_type()};
    // 172800 seconds are 48 hours, and exactly that length is still accepted.
    system.duration = Rational{172800, 1};
    EXPECT_TRUE(read_bytes("long.bin", Bytes().zeros(4), system, {}, ContainerKind::Other).result);
    // One ten-millionth of a second more is refused, so the comparison works on the fraction and
    // is not rounded to seconds. The numerator 1728000000001 needs 64 bits, hence the LL.
    system.duration = Rational::make(172800LL * 10'000'000 + 1, 10'000'000);
    EXPECT_EQ(failure(read_bytes("longer.bin", Bytes().zeros(4), system, {}, ContainerKind::Other).result),
              "over a limit: the media is longer than allowed");

    system.duration = Rational{1, 1};
    // 16384 x 8545 is 140001280 pixels. The width alone is within the limit for one side, so the
    // error is about the product.
    system.streams = {video_type(16384, 8545)};
    EXPECT_EQ(failure(read_bytes("big.bin", Bytes().zeros(4), system, {}, ContainerKind::Other).result),
              "over a limit: 16384 x 8545 has too many pixels");
    system.streams = {video_type(0, 0)};
    EXPECT_EQ(failure(read_bytes("nosize.bin", Bytes().zeros(4), system, {}, ContainerKind::Other).result),
              "damaged media data: a frame has no size");
    // One row less gives 139984896 pixels, and the error expected is now about the 33 sound
    // channels.
    system.streams = {video_type(16384, 8544), audio_type(1, 33)};
    EXPECT_EQ(failure(read_bytes("channels.bin", Bytes().zeros(4), system, {}, ContainerKind::Other).result),
              "over a limit: 33 audio channels");

    // Movies described by the boxes alone go through the same checks. 20000 x 10 is just 200000
    // pixels, so the limit on one side has to catch it.
    FakeSystem failing = failing_system();
    EXPECT_EQ(failure(read_bytes("wide.mp4", small_movie(20000, 10), failing).result),
              "over a limit: 20000 x 10 is larger than 16384 px");
}

// --- damaged and hostile files --------------------------------------------------------------------

TEST(HostileFiles, MutatedMoviesNeverCrash) {
    const Bytes original = small_movie();
    // With the system failing, each reading depends on the boxes, so the damaged bytes really
    // reach the box reader.
    FakeSystem system = failing_system();
    const MediaLimits limits;
    const fs::path path = output_dir() / "mutated.mp4";
    // Takes every third byte to keep the number of files down. At each position the byte is
    // replaced by four values, among them 0xFF and 0x7F, which make sizes and counts huge, and
    // then the file is cut there. Results are ignored: some changes leave a readable movie, and
    // the test asks only that each call returns.
    for (size_t i = 0; i < original.size(); i += 3) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x01}, uint8_t{0x7F}}) {
            std::vector<uint8_t> bytes = original.vec();
            bytes[i] = value;
            write_file("mutated.mp4", bytes);
            (void)read_movie(path, limits, bytes.size(), ContainerKind::Mp4, system);
        }
        // The first round cuts at 0, so an empty file is covered as well.
        std::vector<uint8_t> cut(original.vec().begin(), original.vec().begin() + static_cast<long>(i));
        write_file("mutated.mp4", cut);
        (void)read_movie(path, limits, cut.size(), ContainerKind::Mp4, system);
    }
}

TEST(HostileFiles, AFileSizeLargerThanTheFileIsAnError) {
    // The probe's size can be stale: the file shrank after it was measured.
    FakeSystem system = failing_system();
    const fs::path path = write_file("shrunk.mp4", Bytes().add(box("free", Bytes())).vec());
    // The file holds 8 bytes, but the reader is told 1048576. After the free box it expects more
    // and reads past the end, which must come out as an Io error and not as damaged data.
    auto report = read_box_report(path, {}, 1 << 20, ContainerKind::Mp4);
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().kind(), MediaError::Kind::Io);
}

// --- movies written by ffmpeg ---------------------------------------------------------------------

// Generates a fixture once per build folder; a fixture that is there already is kept.
fs::path ffmpeg_fixture(const std::string& name, const std::string& arguments) {
    // Static, so all callers share one lock and two threads cannot make the same fixture at once.
    static std::mutex lock;
    std::lock_guard guard(lock);
    const fs::path dir = fs::path(ZVP_TEST_OUTPUT) / "fixtures";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    // Only the name is compared. After a change to the arguments an old file would still be used,
    // so give the fixture a new name or clear the output folder.
    if (fs::exists(path))
        return path;
    // ffmpeg writes under another name first, so a run that breaks off never leaves a half-written
    // file under the final one. The mark goes in front because ffmpeg chooses the container by the
    // extension.
    const fs::path partial = dir / ("partial-" + name);
    // -y replaces a partial file left by an earlier run, and -nostdin keeps ffmpeg from waiting
    // for input.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + partial.string() + "'";
    auto run = platform::test_tools::expect_made(platform::test_tools::run_shell(command), partial);
    if (!run.ok()) {
        // Records the failure with the tool's output and returns an empty path; callers must check
        // for it before they use the path.
        ADD_FAILURE() << run;
        return {};
    }
    fs::rename(partial, path);
    return path;
}

const char* kTestSource = "-f lavfi -i testsrc=size=64x48:rate=25";

std::expected<MovieInfo, MediaError> read_fixture(const fs::path& path, ContainerKind kind) {
    // The failing system leaves the box reader alone to answer, so the expected values in these
    // tests do not depend on the codecs of the machine.
    FakeSystem system = failing_system();
    return read_movie(path, MediaLimits{}, fs::file_size(path), kind, system);
}

TEST(FfmpegMovies, H264WithSound) {
    // 0.2 seconds at 25 frames a second are 5 frames. With -g 2 a keyframe comes at frames 0, 2
    // and 4, and -bf 0 turns off B-frames, so the order of decoding is the order of display.
    const fs::path path = ffmpeg_fixture(
        "h264.mp4", std::string(kTestSource) +
                        " -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.2 -c:v libx264 -g 2 -bf 0"
                        " -pix_fmt yuv420p -c:a aac -ac 2 -metadata:s:a language=eng");
    ASSERT_FALSE(path.empty()) << "ffmpeg could not write the fixture";
    auto movie = read_fixture(path, ContainerKind::Mp4);
    ASSERT_TRUE(movie) << failure(movie);
    ASSERT_EQ(movie->video.size(), 1u);
    const auto& video = movie->video[0];
    EXPECT_EQ(video.codec, info::SourceVideoCodec::known(info::SourceVideoCodec::Kind::H264));
    EXPECT_EQ(video.width, 64u);
    EXPECT_EQ(video.height, 48u);
    EXPECT_EQ(video.frame_rate, (info::DetectedRate{true, 25, 1}));
    EXPECT_EQ(video.rate_variation, info::RateVariation::constant());
    EXPECT_EQ(video.frame_count, uint64_t{5});
    EXPECT_EQ(video.rotation, 0);
    EXPECT_EQ(video.duration, (Rational{1, 5}));
    // Frames 0, 2 and 4 at 1/25 second each. Times are exact fractions, so they can be compared
    // without a tolerance.
    EXPECT_EQ(movie->keyframe_times, (std::vector<Rational>{{0, 1}, {2, 25}, {4, 25}}));
    ASSERT_EQ(movie->audio.size(), 1u);
    const auto& audio = movie->audio[0];
    EXPECT_EQ(audio.codec, info::SourceAudioCodec::known(info::SourceAudioCodec::Kind::Aac));
    EXPECT_EQ(audio.channels, 2u);
    EXPECT_EQ(audio.sample_rate, 48000u);
    EXPECT_EQ(audio.language, "eng");
    EXPECT_EQ(movie->container, ContainerKind::Mp4);
    // A range is used because AAC sound comes in blocks of 1024 samples: 9600 samples fill 9.375
    // of them, so the sound can run slightly past 0.2 seconds.
    EXPECT_GT(movie->duration, (Rational{19, 100}));
    EXPECT_LT(movie->duration, (Rational{1, 4}));
    EXPECT_EQ(movie->timecode, std::nullopt);
}

TEST(FfmpegMovies, HevcWithColourTags) {
    const fs::path path = ffmpeg_fixture(
        "hevc.mp4", std::string(kTestSource) +
                        " -frames:v 3 -c:v libx265 -x265-params log-level=error -pix_fmt yuv420p10le"
                        " -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc -color_range pc"
                        " -tag:v hvc1");
    ASSERT_FALSE(path.empty()) << "ffmpeg could not write the fixture";
    auto movie = read_fixture(path, ContainerKind::Mp4);
    ASSERT_TRUE(movie) << failure(movie);
    ASSERT_EQ(movie->video.size(), 1u);
    EXPECT_EQ(movie->video[0].codec, info::SourceVideoCodec::known(info::SourceVideoCodec::Kind::Hevc));
    // The first value is the full range, which "-color_range pc" asks for; smpte2084 is the
    // transfer curve known as PQ.
    EXPECT_EQ(movie->video[0].colour,
              (info::ColourInfo{true, info::ColourMatrix::Bt2020, info::ColourPrimaries::Bt2020,
                                info::TransferCurve::Pq}));
    EXPECT_FALSE(movie->video[0].has_alpha);
}

TEST(FfmpegMovies, ProResQuickTimeWithATimecodeTrack) {
    const fs::path path = ffmpeg_fixture(
        "prores.mov",
        "-f lavfi -i testsrc=size=64x48:rate=30000/1001 -frames:v 3 -c:v prores_ks -profile:v 2"
        " -color_primaries bt709 -color_trc bt709 -colorspace bt709 -timecode 01:00:00:00");
    ASSERT_FALSE(path.empty()) << "ffmpeg could not write the fixture";
    auto movie = read_fixture(path, ContainerKind::QuickTime);
    ASSERT_TRUE(movie) << failure(movie);
    ASSERT_EQ(movie->video.size(), 1u);
    const auto& video = movie->video[0];
    EXPECT_EQ(video.codec, info::SourceVideoCodec::known(info::SourceVideoCodec::Kind::ProRes));
    // The rate stays the exact fraction 30000/1001 and is not rounded to 29.97.
    EXPECT_EQ(video.frame_rate, (info::DetectedRate{true, 30000, 1001}));
    EXPECT_EQ(video.frame_count, uint64_t{3});
    EXPECT_EQ(video.width, 64u);
    EXPECT_EQ(movie->container, ContainerKind::QuickTime);
    // One hour of non-drop 29.97 counts 30 frames a second.
    EXPECT_EQ(movie->timecode, (info::TimecodeInfo{108000, {30000, 1001}, false}));
}

TEST(FfmpegMovies, DropFrameTimecode) {
    // The ";" before the frames asks ffmpeg for drop-frame counting. It must stay inside the
    // single quotes, since the shell would otherwise end the command there.
    const fs::path path = ffmpeg_fixture(
        "timecode-df.mov",
        "-f lavfi -i testsrc=size=64x48:rate=30000/1001 -frames:v 2 -c:v libx264 -timecode '01:00:00;00'");
    ASSERT_FALSE(path.empty()) << "ffmpeg could not write the fixture";
    auto movie = read_fixture(path, ContainerKind::QuickTime);
    ASSERT_TRUE(movie) << failure(movie);
    // The same hour as in the ProRes test, but 108 numbers lower: 108000 - 2 * (60 - 6) = 107892.
    EXPECT_EQ(movie->timecode, (info::TimecodeInfo{107892, {30000, 1001}, true}));
}

TEST(FfmpegMovies, RotationAndNonSquarePixels) {
    const fs::path square =
        ffmpeg_fixture("sar.mp4", std::string(kTestSource) + " -frames:v 3 -c:v libx264 -vf setsar=4/3");
    // This check has to come before the next fixture, which takes the path as its input.
    ASSERT_FALSE(square.empty()) << "ffmpeg could not write the fixture";
    // ffmpeg's "rotate" tag turns counter-clockwise: 270 is a quarter turn clockwise.
    const fs::path path =
        ffmpeg_fixture("rotated.mp4", "-i '" + square.string() + "' -c copy -metadata:s:v:0 rotate=270");
    ASSERT_FALSE(path.empty()) << "ffmpeg could not write the fixture";
    auto movie = read_fixture(path, ContainerKind::Mp4);
    ASSERT_TRUE(movie) << failure(movie);
    ASSERT_EQ(movie->video.size(), 1u);
    EXPECT_EQ(movie->video[0].rotation, 90);
    // The second file is a stream copy of the first, so the 4:3 pixel aspect set there must still
    // be found next to the rotation.
    EXPECT_EQ(movie->video[0].pixel_aspect, (info::PixelAspect{4, 3}));
}

TEST(FfmpegMovies, VariableFrameRate) {
    const fs::path path =
        ffmpeg_fixture("vfr.mp4",
                       "-f lavfi -i testsrc=size=64x48:rate=50 -frames:v 8"
                       " -vf \"setpts='if(lt(N,4),2*N,4+N)/(50*TB)'\" -fps_mode vfr -c:v libx264"
                       " -video_track_timescale 1000");
    ASSERT_FALSE(path.empty()) << "ffmpeg could not write the fixture";
    auto movie = read_fixture(path, ContainerKind::Mp4);
    ASSERT_TRUE(movie) << failure(movie);
    ASSERT_EQ(movie->video.size(), 1u);
    // The filter puts the eight frames at 0, 2, 4, 6, 8, 9, 10 and 11 fiftieths of a second. The
    // gaps are four of 2/50 and three of 1/50, so the slowest rate is 25 and the fastest 50.
    const auto& variation = movie->video[0].rate_variation;
    EXPECT_EQ(variation.kind, info::RateVariation::Kind::Variable);
    EXPECT_DOUBLE_EQ(variation.slowest, 25.0);
    EXPECT_DOUBLE_EQ(variation.fastest, 50.0);
    EXPECT_TRUE(movie->video[0].frame_rate.plausible);
}

TEST(FfmpegMovies, TruncatedMoviesFailCleanly) {
    // Uses the name and arguments of the H264WithSound fixture, so whichever test runs first makes
    // the file for both.
    const fs::path whole = ffmpeg_fixture(
        "h264.mp4", std::string(kTestSource) +
                        " -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.2 -c:v libx264 -g 2 -bf 0"
                        " -pix_fmt yuv420p -c:a aac -ac 2 -metadata:s:a language=eng");
    ASSERT_FALSE(whole.empty());
    std::ifstream in(whole, std::ios::binary);
    // The extra parentheses keep the line from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FakeSystem system = failing_system();
    // ffmpeg puts the moov at the end unless told otherwise, so even one missing byte damages it.
    // The last length, 7, is shorter than a single box header.
    for (size_t length : {bytes.size() - 1, bytes.size() - 100, bytes.size() / 2, size_t{40}, size_t{7}}) {
        const fs::path path = write_file(
            "truncated.mp4", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        auto movie = read_movie(path, MediaLimits{}, length, ContainerKind::Mp4, system);
        EXPECT_FALSE(movie) << length;
    }
}

// --- agreement with ffprobe ----------------------------------------------------------------------

std::string text_at(const json::Value& object, std::string_view key) {
    // An empty string stands for a missing key, a value that is not a string and an object that is
    // none, so callers can skip a field with one test.
    const json::Value* value = object.if_object() ? object.if_object()->find(key) : nullptr;
    return value && value->is_string() ? std::string(value->as_string()) : std::string();
}

// A whole number ffprobe writes as a number; -1 when absent.
int64_t whole_at(const json::Value& object, std::string_view key) {
    const json::Value* value = object.if_object() ? object.if_object()->find(key) : nullptr;
    std::optional<double> number = value ? value->to_f64() : std::nullopt;
    return number ? static_cast<int64_t>(*number) : -1;
}

double seconds_at(const json::Value& object, std::string_view key) {
    // ffprobe writes durations as text. A missing one becomes -1, which cannot lie near a real
    // duration and so fails the comparison.
    const std::string text = text_at(object, key);
    return text.empty() ? -1.0 : std::stod(text);
}

const json::Value* tag_at(const json::Value& object, std::string_view key) {
    // Null when the stream has no tags or lacks this key, so callers can test for both in one
    // condition.
    const json::Value* tags = object.if_object() ? object.if_object()->find("tags") : nullptr;
    return tags && tags->if_object() ? tags->if_object()->find(key) : nullptr;
}

// "hh:mm:ss:ff" (";" before the frames for drop-frame counting) as a frame number at `nominal`
// frames a second; drop-frame counting skips two numbers each minute but every tenth.
uint32_t timecode_frames(const std::string& text, uint32_t nominal) {
    // Relies on fixed columns: two digits each at 0, 3, 6 and 9, with the separator before the
    // frames at 8.
    const uint32_t h = std::stoul(text.substr(0, 2)), m = std::stoul(text.substr(3, 2));
    const uint32_t sec = std::stoul(text.substr(6, 2)), f = std::stoul(text.substr(9, 2));
    uint32_t frames = ((h * 60 + m) * 60 + sec) * nominal + f;
    if (text[8] == ';') {
        const uint32_t minutes = h * 60 + m;
        // For "01:00:00;00" at 30 frames a second: 108000 numbers, 60 minutes of which 6 are
        // multiples of ten, so 2 * 54 = 108 are taken off and 107892 is left.
        frames -= 2 * (minutes - minutes / 10);
    }
    return frames;
}

// Every field that both this reader (through the system reader, as an import reads) and ffprobe
// report: sizes, codecs, rates, pixel aspect, rotation, colour tags, frame and sound counts,
// language and the start timecode.
TEST(FfmpegMovies, AgreeWithFfprobeOnEveryFieldBothReport) {
    const fs::path square =
        ffmpeg_fixture("sar.mp4", std::string(kTestSource) + " -frames:v 3 -c:v libx264 -vf setsar=4/3");
    ASSERT_FALSE(square.empty());
    struct Case {
        fs::path path;
        ContainerKind kind;
    };
    // The names are shared with the tests above, and the first test to run makes the file. The
    // arguments here must therefore stay equal to those of the test with the same name, or the
    // content would depend on the order of the tests.
    const Case cases[] = {
        {ffmpeg_fixture("h264.mp4", std::string(kTestSource) +
                                        " -f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.2 -c:v libx264 -g 2"
                                        " -bf 0 -pix_fmt yuv420p -c:a aac -ac 2 -metadata:s:a language=eng"),
         ContainerKind::Mp4},
        {ffmpeg_fixture("rotated.mp4", "-i '" + square.string() + "' -c copy -metadata:s:v:0 rotate=270"),
         ContainerKind::Mp4},
        {ffmpeg_fixture("hevc.mp4", std::string(kTestSource) +
                                        " -frames:v 3 -c:v libx265 -x265-params log-level=error"
                                        " -pix_fmt yuv420p10le -color_primaries bt2020 -color_trc smpte2084"
                                        " -colorspace bt2020nc -color_range pc -tag:v hvc1"),
         ContainerKind::Mp4},
        {ffmpeg_fixture("prores.mov",
                        "-f lavfi -i testsrc=size=64x48:rate=30000/1001 -frames:v 3 -c:v prores_ks -profile:v 2"
                        " -color_primaries bt709 -color_trc bt709 -colorspace bt709 -timecode 01:00:00:00"),
         ContainerKind::QuickTime},
        {ffmpeg_fixture("timecode-df.mov", "-f lavfi -i testsrc=size=64x48:rate=30000/1001 -frames:v 2"
                                           " -c:v libx264 -timecode '01:00:00;00'"),
         ContainerKind::QuickTime},
        {ffmpeg_fixture("vfr.mp4", "-f lavfi -i testsrc=size=64x48:rate=50 -frames:v 8"
                                   " -vf \"setpts='if(lt(N,4),2*N,4+N)/(50*TB)'\" -fps_mode vfr -c:v libx264"
                                   " -video_track_timescale 1000"),
         ContainerKind::Mp4},
    };
    // A video codec missing here stops the test, so a new fixture with another codec needs an
    // entry.
    const std::map<std::string, info::SourceVideoCodec::Kind> video_codecs = {
        {"h264", info::SourceVideoCodec::Kind::H264},
        {"hevc", info::SourceVideoCodec::Kind::Hevc},
        {"prores", info::SourceVideoCodec::Kind::ProRes}};
    // In contrast to the codecs, a colour name missing from these three maps is skipped without a
    // comparison.
    const std::map<std::string, info::ColourPrimaries> primaries = {{"bt709", info::ColourPrimaries::Bt709},
                                                                     {"bt2020", info::ColourPrimaries::Bt2020}};
    const std::map<std::string, info::TransferCurve> curves = {{"bt709", info::TransferCurve::Bt709},
                                                               {"smpte2084", info::TransferCurve::Pq}};
    const std::map<std::string, info::ColourMatrix> matrices = {{"bt709", info::ColourMatrix::Bt709},
                                                                {"bt2020nc", info::ColourMatrix::Bt2020}};
    for (const Case& c : cases) {
        ASSERT_FALSE(c.path.empty());
        SCOPED_TRACE(c.path.filename().string());
        auto probe = platform::test_tools::run_tool(
            {"ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", c.path.string()});
        ASSERT_TRUE(probe.ok()) << probe;
        auto parsed = json::parse(probe.output);
        ASSERT_TRUE(parsed) << probe.output;
        const json::Value* streams = parsed->if_object()->find("streams");
        ASSERT_TRUE(streams && streams->if_array());
        // Uses the real system reader instead of a fake, so this covers the merge of both readers
        // on real files.
        auto movie = read_movie(c.path, MediaLimits{}, fs::file_size(c.path), c.kind, system::system_reader());
        ASSERT_TRUE(movie) << failure(movie);
        // ffprobe prints a rounded decimal while this reader keeps a fraction, hence the tolerance
        // of a millisecond.
        EXPECT_NEAR(movie->duration.to_seconds(), seconds_at(*parsed->if_object()->find("format"), "duration"),
                    0.001);

        // Count the streams of each type and pair the nth one ffprobe lists with the nth one read
        // here, so both have to keep the same order.
        size_t videos = 0, sounds = 0;
        for (const json::Value& stream : *streams->if_array()) {
            const std::string type = text_at(stream, "codec_type");
            if (type == "video") {
                // Guards the index in the next step: if ffprobe lists more videos than were read,
                // the test ends here.
                ASSERT_LT(videos, movie->video.size());
                const info::VideoStreamInfo& video = movie->video[videos++];
                EXPECT_EQ(video.width, whole_at(stream, "width"));
                EXPECT_EQ(video.height, whole_at(stream, "height"));
                ASSERT_TRUE(video_codecs.contains(text_at(stream, "codec_name")));
                EXPECT_EQ(video.codec, info::SourceVideoCodec::known(video_codecs.at(text_at(stream, "codec_name"))));
                // A variable rate has no single value to compare, so the rate is checked only for
                // streams reported as constant.
                if (video.rate_variation.kind == info::RateVariation::Kind::Constant) {
                    EXPECT_EQ(fmt::format("{}/{}", video.frame_rate.num, video.frame_rate.den),
                              text_at(stream, "r_frame_rate"));
                }
                const std::string sar = text_at(stream, "sample_aspect_ratio");
                // ffprobe writes "0:1" when the pixel aspect is unknown, which says nothing to
                // compare with.
                if (!sar.empty() && sar != "0:1") {
                    EXPECT_EQ(fmt::format("{}:{}", video.pixel_aspect.num, video.pixel_aspect.den), sar);
                }
                // Stays 0 when no side data names a rotation. The formula below flips the sign and
                // brings the result into 0 to 359: -90 becomes 90, and 90 becomes 270.
                int ffprobe_rotation = 0;
                if (const json::Value* side = stream.if_object()->find("side_data_list"); side && side->if_array()) {
                    for (const json::Value& data : *side->if_array()) {
                        if (data.if_object()->contains("rotation"))
                            ffprobe_rotation = static_cast<int>(whole_at(data, "rotation"));
                    }
                }
                // ffprobe turns counter-clockwise, this reader clockwise.
                EXPECT_EQ(video.rotation, ((-ffprobe_rotation) % 360 + 360) % 360);
                if (auto found = primaries.find(text_at(stream, "color_primaries")); found != primaries.end()) {
                    EXPECT_EQ(video.colour.primaries, found->second);
                }
                if (auto found = curves.find(text_at(stream, "color_transfer")); found != curves.end()) {
                    EXPECT_EQ(video.colour.transfer, found->second);
                }
                if (auto found = matrices.find(text_at(stream, "color_space")); found != matrices.end()) {
                    EXPECT_EQ(video.colour.matrix, found->second);
                }
                // ffprobe calls the full range "pc"; other names count as not full, and a stream
                // without the field is passed over.
                if (const std::string range = text_at(stream, "color_range"); !range.empty()) {
                    EXPECT_EQ(video.colour.full_range, range == "pc");
                }
                // Compared only when both sides know the count, as the field may be missing on
                // either.
                if (const std::string frames = text_at(stream, "nb_frames"); !frames.empty() && video.frame_count) {
                    EXPECT_EQ(std::to_string(*video.frame_count), frames);
                }
            } else if (type == "audio") {
                ASSERT_LT(sounds, movie->audio.size());
                const info::AudioStreamInfo& audio = movie->audio[sounds++];
                // The fixtures contain no sound but AAC, so another codec here means that a
                // fixture has changed.
                ASSERT_EQ(text_at(stream, "codec_name"), "aac");
                EXPECT_EQ(audio.codec, info::SourceAudioCodec::known(info::SourceAudioCodec::Kind::Aac));
                EXPECT_EQ(audio.channels, whole_at(stream, "channels"));
                EXPECT_EQ(std::to_string(audio.sample_rate), text_at(stream, "sample_rate"));
                // The system reader's sound streams carry no language; where one is known it agrees.
                if (const json::Value* language = tag_at(stream, "language"); language && audio.language) {
                    EXPECT_EQ(audio.language, std::string(language->as_string()));
                }
            } else if (const json::Value* timecode = tag_at(stream, "timecode"); type == "data" && timecode) {
                // ffprobe lists the timecode track as a stream of type "data" with the start time
                // as a tag. Where it reports one, the reader must have found one too.
                ASSERT_TRUE(movie->timecode);
                const info::TimecodeInfo& start = *movie->timecode;
                // Rounds the rate up to whole frames, the base in which timecodes count: (30000 +
                // 1001 - 1) / 1001 = 30.
                const uint32_t nominal = (start.rate.numerator + start.rate.denominator - 1) / start.rate.denominator;
                const std::string text(timecode->as_string());
                EXPECT_EQ(start.start_frame, timecode_frames(text, nominal)) << text;
                // The separator before the frames tells the counting: ";" for drop-frame, ":"
                // otherwise.
                EXPECT_EQ(start.drop_frame, text[8] == ';') << text;
            }
        }
        // The loop catches streams that are missing here; these two checks catch streams that were
        // read but that ffprobe does not list.
        EXPECT_EQ(videos, movie->video.size());
        EXPECT_EQ(sounds, movie->audio.size());
    }
}

}  // namespace
}  // namespace tavel_app::media::movie
