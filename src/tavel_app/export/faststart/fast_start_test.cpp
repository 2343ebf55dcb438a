/*
 * Tests the header move on small box files built byte by byte, and once on a movie made with
 * ffmpeg. The fixture gives each test its own file and captures log records, so a test can check
 * both the bytes on disk and whether a warning came out. Besides the plain move, the cases cover
 * layouts left alone, offset overflow, damaged files, a failing write and an occupied temporary
 * name.
 */
#include "tavel_app/export/faststart/fast_start.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "logging/log.h"
#include "platform/test_tools/tool_run.h"

namespace tavel_app::export_::faststart {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Writes the low 32 bits in big-endian order; put_u64 relies on the higher bits being cut off.
void put_u32(Bytes& out, uint64_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}
void put_u64(Bytes& out, uint64_t v) {
    put_u32(out, v >> 32);
    put_u32(out, v & 0xFFFF'FFFF);
}

Bytes box(const std::string& kind, const Bytes& payload) {
    Bytes out;
    // The size field counts its own 8-byte header: a payload of 100 bytes gives 108.
    put_u32(out, payload.size() + 8);
    out.insert(out.end(), kind.begin(), kind.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A table of chunk offsets: version and flags, count, entries of 4 ("stco") or 8 bytes.
Bytes offsets(const std::string& kind, std::vector<uint64_t> entries) {
    Bytes payload(4, 0);
    put_u32(payload, entries.size());
    for (uint64_t e : entries)
        kind == "stco" ? put_u32(payload, e) : put_u64(payload, e);
    return box(kind, payload);
}

// Nests the table as deep as a real movie does, so patching it needs every level of the descent.
// The "mvhd" filler must come through unchanged.
Bytes movie_header(const Bytes& table) {
    return box("moov", concat({box("mvhd", Bytes(20, 1)),
                               box("trak", box("mdia", box("minf", box("stbl", table))))}));
}

uint64_t u32_at(const Bytes& b, size_t at) {
    return (uint64_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// Keeps each record as "target: line" for the tests to compare.
class Warnings : public logging::RecordSink {
  public:
    void write(logging::Level, std::string_view target, std::string_view line) override {
        lines.push_back(std::string(target) + ": " + std::string(line));
    }
    std::vector<std::string> lines;
};

class FastStart : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(folder_);
        // Named after the running test, so tests do not meet in one file.
        path_ = folder_ / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".mf.tmp");
        fs::remove(path_);
        // A leftover under the temporary name would make the pass fail, as it creates that file
        // only if the name is free.
        fs::remove(fast_start_path(path_));
        logging::set_max_level(logging::Level::Warn);
        // The earlier sink is kept and put back in TearDown, so later tests do not log into this
        // fixture.
        previous_ = logging::set_record_sink(warnings_);
    }
    void TearDown() override { logging::set_record_sink(previous_); }

    void write(const Bytes& bytes) {
        // The stream is a temporary, so the file is flushed and closed by the end of the
        // statement, before the pass opens it.
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Bytes read() {
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The file is as written and nothing was logged.
    void expect_untouched(const Bytes& bytes) {
        write(bytes);
        fast_start(path_);
        EXPECT_EQ(read(), bytes);
        EXPECT_TRUE(warnings_->lines.empty());
        EXPECT_FALSE(fs::exists(fast_start_path(path_)));
    }

    fs::path folder_ = fs::path(ZVP_TEST_OUTPUT) / "fast-start";
    fs::path path_;
    std::shared_ptr<Warnings> warnings_ = std::make_shared<Warnings>();
    std::shared_ptr<logging::RecordSink> previous_;
};

TEST_F(FastStart, MovesTheHeaderAndRaisesEveryOffset) {
    Bytes ftyp = box("ftyp", Bytes{'i', 's', 'o', 'm', 0, 0, 2, 0});
    Bytes mdat = box("mdat", Bytes(100, 7));
    Bytes free = box("free", Bytes(5, 9));
    // The offsets point into the media data: 24 is its first byte, after the 16 bytes of "ftyp"
    // and the 8-byte "mdat" header. This header is 116 bytes long, so the entries become 140, 176
    // and 206.
    Bytes stco = movie_header(concat({offsets("stco", {24, 60}), offsets("co64", {90})}));
    write(concat({ftyp, mdat, free, stco}));
    fast_start(path_);
    Bytes out = read();
    ASSERT_EQ(out.size(), ftyp.size() + stco.size() + mdat.size() + free.size());
    // ftyp, moov, mdat, free: whatever stood between the media data and the header keeps its place.
    EXPECT_EQ(std::string(out.begin() + 4, out.begin() + 8), "ftyp");
    EXPECT_EQ(std::string(out.begin() + ftyp.size() + 4, out.begin() + ftyp.size() + 8), "moov");
    size_t mdat_at = ftyp.size() + stco.size();
    EXPECT_EQ(Bytes(out.begin() + mdat_at, out.begin() + mdat_at + mdat.size()), mdat);
    EXPECT_EQ(Bytes(out.end() - free.size(), out.end()), free);
    Bytes moved(out.begin() + ftyp.size(), out.begin() + ftyp.size() + stco.size());
    std::string text(moved.begin(), moved.end());
    // The search finds the kind, 4 bytes into the box, and the entries start at byte 16.
    size_t table = text.find("stco") + 12;  // the first entry
    EXPECT_EQ(u32_at(moved, table), 24 + stco.size());
    EXPECT_EQ(u32_at(moved, table + 4), 60 + stco.size());
    // The "co64" box comes last and has one entry, so the final 4 bytes are the low half of that
    // entry.
    EXPECT_EQ(u32_at(moved, moved.size() - 4), 90 + stco.size());
    EXPECT_TRUE(warnings_->lines.empty());
    EXPECT_FALSE(fs::exists(fast_start_path(path_)));
}

TEST_F(FastStart, LeavesOtherLayoutsAloneSilently) {
    Bytes ftyp = box("ftyp", Bytes(8, 0));
    Bytes mdat = box("mdat", Bytes(16, 1));
    Bytes moov = movie_header(offsets("stco", {16}));
    // A size field of 1 announces a 64-bit size after the kind.
    Bytes long_moov = concat({Bytes{0, 0, 0, 1, 'm', 'o', 'o', 'v'}, Bytes{}});
    // The longer box header takes 16 bytes, and the payload is the old box without its 8.
    put_u64(long_moov, 16 + moov.size() - 8);
    long_moov.insert(long_moov.end(), moov.begin() + 8, moov.end());
    // The "stco" case overflows because 4294967290 leaves room for 5 more and the shift is the
    // size of the whole header.
    const Bytes cases[] = {
        concat({ftyp, moov, mdat}),                                 // header already first
        concat({ftyp, mdat}),                                       // no header
        concat({ftyp, moov}),                                       // no media data
        concat({ftyp, mdat, movie_header(offsets("stco", {4'294'967'290}))}),  // stco cannot widen
        concat({ftyp, mdat, movie_header(offsets("co64", {UINT64_MAX - 10}))}),
        concat({ftyp, mdat, movie_header(box("stco", Bytes(4, 0)))}),  // 12 bytes, no count
        concat({ftyp, mdat, long_moov}),                              // 64-bit size field
        {},
    };
    for (const auto& bytes : cases)
        expect_untouched(bytes);
}

TEST(ShiftChunkOffsets, OverflowBounds) {
    Bytes stco = offsets("stco", {4'294'967'000});
    EXPECT_FALSE(shift_chunk_offsets(stco, 1'000));
    // Built anew, because a failed call may leave the table partly patched.
    stco = offsets("stco", {4'294'967'000});
    EXPECT_TRUE(shift_chunk_offsets(stco, 295));
    EXPECT_EQ(u32_at(stco, 16), 4'294'967'295u);
    Bytes co64 = offsets("co64", {UINT64_MAX - 100});
    EXPECT_FALSE(shift_chunk_offsets(co64, 200));
    Bytes cut = offsets("stco", {1, 2});
    // The size field still says 24, but only 20 bytes are left.
    cut.resize(cut.size() - 4);
    EXPECT_FALSE(shift_chunk_offsets(cut, 1));  // the box runs past the slice
}

TEST_F(FastStart, TopLevelBoxLimitAndDamage) {
    // With "mdat" and "moov" added, these 62 empty boxes make exactly 64, the most the pass
    // accepts.
    Bytes many;
    for (int i = 0; i < 62; ++i)
        many = concat({many, box("free", {})});
    Bytes sixty_four = concat({many, box("mdat", Bytes(4, 0)), movie_header(offsets("stco", {0}))});
    write(sixty_four);
    fast_start(path_);
    Bytes moved = read();
    // The header now follows 62 boxes of 8 bytes, so it starts at 496 and its kind at 500.
    EXPECT_EQ(std::string(moved.begin() + 62 * 8 + 4, moved.begin() + 62 * 8 + 8), "moov");
    EXPECT_TRUE(warnings_->lines.empty());

    // One box more ends the walk with an error, so the file stays and one warning appears.
    Bytes sixty_five = concat({box("free", {}), sixty_four});
    write(sixty_five);
    fast_start(path_);
    EXPECT_EQ(read(), sixty_five);
    ASSERT_EQ(warnings_->lines.size(), 1u);
    EXPECT_EQ(warnings_->lines[0], "media: [WARN media] the export stays without fast start: "
                                   "encoder: fast start: too many top-level boxes");

    warnings_->lines.clear();
    // The size bytes 0, 0, 1, 0 mean 256, while only the 8 bytes of the box header remain.
    Bytes past_end = concat({box("ftyp", Bytes(8, 0)), Bytes{0, 0, 1, 0, 'm', 'd', 'a', 't'}});
    write(past_end);
    fast_start(path_);
    EXPECT_EQ(read(), past_end);
    ASSERT_EQ(warnings_->lines.size(), 1u);
    EXPECT_NE(warnings_->lines[0].find("a box runs past the end of the file"), std::string::npos);
}

TEST_F(FastStart, AFailedWriteLeavesTheFileAndNoCopy) {
    // The media data is far larger than the limit set below, so the write fails midway, after the
    // temporary file was created.
    Bytes bytes = concat({box("ftyp", Bytes(8, 0)), box("mdat", Bytes(200'000, 3)), movie_header(offsets("stco", {16}))});
    write(bytes);
    // Writes past 64 KiB fail as on a full disk.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process; ignored, it leaves the write to fail with an error
    // code.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old value can be restored without privileges.
    small.rlim_cur = 65'536;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is checked only after limit and signal are restored, so a failed assertion cannot
    // leave them changed for later tests.
    auto done = try_fast_start(path_);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().kind(), common::media_error::MediaError::Kind::Io);
    EXPECT_EQ(read(), bytes);
    EXPECT_FALSE(fs::exists(fast_start_path(path_)));
}

TEST_F(FastStart, NeverWritesThroughAPlantedName) {
    Bytes bytes = concat({box("ftyp", Bytes(8, 0)), box("mdat", Bytes(8, 3)), movie_header(offsets("stco", {16}))});
    write(bytes);
    fs::path victim = folder_ / "victim";
    std::ofstream(victim) << "keep";
    // The link occupies the temporary name. The pass must refuse it, not follow it and overwrite
    // the file behind it.
    fs::create_symlink(victim, fast_start_path(path_));
    auto done = try_fast_start(path_);
    EXPECT_FALSE(done);
    EXPECT_EQ(read(), bytes);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    fs::remove(fast_start_path(path_));
}

TEST_F(FastStart, AnEncodedMovieDecodesTheSameAfterwards) {
    using platform::test_tools::run_tool;
    auto made = run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1",
                          "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "libx264", "-c:a", "aac",
                          "-f", "mp4", path_.string()});
    ASSERT_TRUE(made.ok()) << made;
    // Hashes the decoded frames, so a chunk offset that is wrong by even a few bytes would change
    // the digest or fail the run.
    auto digest = [&] {
        auto run = run_tool({"ffmpeg", "-v", "error", "-i", path_.string(), "-f", "framemd5", "-"});
        EXPECT_TRUE(run.ok()) << run;
        return run.output;
    };
    auto top_level = [&] {
        Bytes bytes = read();
        std::string kinds;
        // Steps by the 32-bit size field, so it works for movies whose top-level boxes all carry a
        // plain size.
        for (size_t at = 0; at + 8 <= bytes.size(); at += u32_at(bytes, at))
            kinds += std::string(bytes.begin() + at + 4, bytes.begin() + at + 8) + " ";
        return kinds;
    };
    std::string before = digest();
    // Makes sure that ffmpeg put the header last; otherwise the pass would have nothing to move
    // and the test would prove nothing.
    ASSERT_EQ(top_level().find("moov") > top_level().find("mdat"), true) << top_level();
    fast_start(path_);
    EXPECT_LT(top_level().find("moov"), top_level().find("mdat")) << top_level();
    EXPECT_EQ(digest(), before);
    EXPECT_TRUE(warnings_->lines.empty());
}

}  // namespace
}  // namespace tavel_app::export_::faststart
