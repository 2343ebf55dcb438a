/*
 * Checks container classification on hand-made bytes, full probes on generated media files, and
 * what happens when a probe thread is slow, stuck or throws. The thread tests replace the movie
 * reader with small bodies, so timing and failure are under the test's control. Gate bodies refer
 * to a Gate on the test's stack, so those tests wait for the unfinished count to reach zero before
 * they return. That count is shared by the whole process, and a leftover thread would also disturb
 * later tests.
 */
#include "tavel_app/media/probe/container_probe.h"

#include <sys/stat.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/media/interrupt.h"
#include "platform/media/testing/test_media.h"

namespace tavel_app::media::probe {
namespace {

using namespace std::chrono_literals;

// Built on first use and then shared by the tests in this process.
const platform::media::testing::TestMedia& media() {
    static platform::media::testing::TestMedia m(std::filesystem::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

// Gives a zero-filled buffer with each text copied in at its offset. Every part must fit within
// size, since the copy does not grow the buffer.
std::vector<uint8_t> bytes_with(size_t size, std::initializer_list<std::pair<size_t, std::string>> parts) {
    std::vector<uint8_t> b(size, 0);
    for (const auto& [at, text] : parts) {
        std::copy(text.begin(), text.end(), b.begin() + static_cast<long>(at));
    }
    return b;
}

TEST(ContainerProbe, ClassifiesTheFirstBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        ContainerKind kind;
        const char* what;
    };
    // At 200 bytes all three are long enough for both transport stream checks, which need 189 and
    // 197, so only the positions of the 0x47 bytes decide the result.
    std::vector<uint8_t> ts(200, 0), ts_prefix(200, 0), g_only(200, 0);
    ts[0] = ts[188] = 0x47;
    ts_prefix[4] = ts_prefix[196] = 0x47;
    g_only[0] = 0x47;
    // Offsets 60 and 61 sit on either side of the search limit: "webm" at 60 ends at byte 63 and
    // counts, while at 61 it ends at 64 and the file stays Matroska.
    auto ebml = [](size_t webm_at) {
        auto b = bytes_with(100, {{webm_at, "webm"}});
        b[0] = 0x1A, b[1] = 0x45, b[2] = 0xDF, b[3] = 0xA3;
        return b;
    };
    // The lengths matter as much as the bytes: 10 bytes hold "ftyp" but no whole brand, while 12
    // are just enough for "qt  ".
    for (const Case& c : {
             Case{{}, ContainerKind::Other, "empty"},
             Case{{1, 2, 3}, ContainerKind::Other, "three bytes"},
             Case{bytes_with(10, {{4, "ftyp"}}), ContainerKind::Mp4, "too short for a brand"},
             Case{bytes_with(12, {{4, "ftypqt  "}}), ContainerKind::QuickTime, "brand qt"},
             Case{bytes_with(32, {{4, "ftypisom"}}), ContainerKind::Mp4, "brand isom"},
             Case{bytes_with(16, {{4, "mdat"}}), ContainerKind::QuickTime, "mdat first"},
             Case{bytes_with(16, {{4, "wide"}}), ContainerKind::QuickTime, "wide first"},
             Case{ts, ContainerKind::MpegTs, "sync bytes at 0 and 188"},
             Case{ts_prefix, ContainerKind::MpegTs, "sync bytes at 4 and 196"},
             Case{g_only, ContainerKind::Other, "G only at 0"},
             Case{ebml(60), ContainerKind::WebM, "webm ending at 63"},
             Case{ebml(61), ContainerKind::Matroska, "webm ending past 63"},
             Case{bytes_with(16, {{0, "RIFF"}, {8, "AVI "}}), ContainerKind::Avi, "avi"},
             Case{bytes_with(16, {{0, "RIFF"}, {8, "WAVE"}}), ContainerKind::Other, "wave"},
             Case{{0x06, 0x0E, 0x2B, 0x34, 0}, ContainerKind::Mxf, "mxf"},
             Case{{0x00, 0x00, 0x01, 0xBA, 0}, ContainerKind::MpegPs, "program stream"},
         }) {
        EXPECT_EQ(classify_container(c.bytes), c.kind) << c.what;
    }
}

// Runs the real reader from sniffing to result. The WAV file is classified as Other and must still
// be read, which shows that an unrecognised container is no reason to refuse a file.
TEST(ContainerProbe, ProbesMoviesOfEveryContainer) {
    struct Case {
        const char* file;
        ContainerKind kind;
        size_t video, audio;
    };
    for (const Case& c :
         {Case{"h264.mp4", ContainerKind::Mp4, 1, 1}, Case{"prores.mov", ContainerKind::QuickTime, 1, 1},
          Case{"hevc.mkv", ContainerKind::Matroska, 1, 1}, Case{"vp9.webm", ContainerKind::WebM, 1, 1},
          Case{"h264.ts", ContainerKind::MpegTs, 1, 1}, Case{"mjpeg.avi", ContainerKind::Avi, 1, 1},
          Case{"s16.wav", ContainerKind::Other, 0, 1}}) {
        auto info = probe_media_file(media().get(c.file), MediaLimits{});
        ASSERT_TRUE(info.has_value()) << c.file << ": " << common::media_error::to_string(info.error());
        EXPECT_EQ(info->container, c.kind) << c.file;
        EXPECT_EQ(info->file_size, std::filesystem::file_size(media().get(c.file))) << c.file;
        ASSERT_EQ(info->video.size(), c.video) << c.file;
        ASSERT_EQ(info->audio.size(), c.audio) << c.file;
        // The WAV case has no video stream, so there is no element 0 to look at.
        if (c.video) {
            EXPECT_EQ(info->video[0].width, 128u) << c.file;
            EXPECT_EQ(info->video[0].height, 72u) << c.file;
        }
        EXPECT_GT(info->duration.to_seconds(), 0.4) << c.file;
    }
}

TEST(ContainerProbe, RefusesWhatIsNotAReadableFile) {
    auto fifo = media().scratch("pipe.mov");
    // A pipe left by an earlier run would make mkfifo fail because the path exists.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe, a character device and a directory must all be refused by the sniff, before a thread
    // is started. Opening a pipe that has no writer could otherwise block the caller, and no
    // time-out covers that step.
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero"), media().folder()}) {
        auto info = probe_media_file(path, MediaLimits{});
        ASSERT_FALSE(info.has_value());
        EXPECT_EQ(common::media_error::to_string(info.error()), "file error: not a regular file") << path;
    }
    EXPECT_EQ(probe_media_file(media().scratch("missing.mp4"), MediaLimits{}).error().kind(),
              MediaError::Kind::Io);
    // Both files have an .mp4 name but classify as Other, since only the bytes count. The error
    // must come from reading them and not from the time-out running out.
    for (const char* name : {"empty.mp4", "words.mp4"}) {
        auto path = media().scratch(name);
        std::ofstream(path) << (name[0] == 'w' ? "no movie in here at all" : "");
        auto info = probe_media_file(path, MediaLimits{});
        ASSERT_FALSE(info.has_value()) << name;
        EXPECT_NE(info.error().kind(), MediaError::Kind::Timeout) << name;
    }
}

// A thread body that holds on until released, or until the probe tells it to stop.
struct Gate {
    // Atomic because the test sets it while probe threads poll it.
    std::atomic<bool> open{false};
    // The returned body keeps a pointer to this Gate, which must therefore outlive every thread
    // running it. With obey_interrupt false the body ignores cancellation, and only open ends it.
    ProbeBody body(bool obey_interrupt) {
        return [this, obey_interrupt](const std::filesystem::path&, const MediaLimits&, uint64_t,
                                      ContainerKind) -> std::expected<MovieInfo, MediaError> {
            // Fetched on the probe thread, where run_probe has put the job's interrupt in scope
            // around the body.
            auto interrupt = platform::media::current_interrupt();
            while (!open && !(obey_interrupt && interrupt.fired())) {
                std::this_thread::sleep_for(1ms);
            }
            return MovieInfo{};
        };
    }
};

// The nanosecond field is 32 bits wide here, so millis must stay below 4295: 30 gives 30,000,000.
MediaLimits quick(uint64_t millis) {
    MediaLimits limits;
    limits.probe_timeout_seconds = 0;
    limits.probe_timeout_nanos = static_cast<uint32_t>(millis * 1'000'000);
    return limits;
}

// Polls for at least two seconds before it fails. The threads are detached and can't be joined, so
// the count is the only sign that an abandoned body has returned.
void wait_until_finished() {
    for (int i = 0; i < 2000 && unfinished_probes() > 0; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(unfinished_probes(), 0);
}

TEST(ContainerProbe, TimesOutAndTellsTheThreadToStop) {
    Gate gate;
    auto file = media().get("s16.wav");
    // The gate is never opened here, so cancellation is the only thing that can end this body.
    auto timed_out = probe_media_file(file, quick(30), gate.body(true));
    EXPECT_EQ(common::media_error::to_string(timed_out.error()), "took too long: reading the file");
    // The abandoned thread sees the cancellation and ends by itself.
    wait_until_finished();
}

TEST(ContainerProbe, UnfinishedThreadsAreBounded) {
    Gate gate;
    auto file = media().get("s16.wav");
    // Each call gives up after 5 ms and leaves one thread behind, so the count goes 1, 2, 3, 4.
    // The bodies ignore cancellation, otherwise threads could end and free places before the next
    // check.
    for (int i = 0; i < kMostUnfinishedProbes; ++i) {
        EXPECT_EQ(probe_media_file(file, quick(5), gate.body(false)).error().kind(),
                  MediaError::Kind::Timeout);
    }
    EXPECT_EQ(unfinished_probes(), kMostUnfinishedProbes);
    // With four threads left, the check 4 >= 4 refuses this probe before its body runs.
    auto refused = probe_media_file(file, quick(5), gate.body(false));
    EXPECT_EQ(common::media_error::to_string(refused.error()), "over a limit: too many files are still being read");
    // Lets all the held threads return, which must happen before gate goes out of scope.
    gate.open = true;
    wait_until_finished();
    // Shows that places are given back: once the count is zero, a normal probe of the same file
    // works again.
    EXPECT_TRUE(probe_media_file(file, MediaLimits{}).has_value());
}

TEST(ContainerProbe, AThreadWithoutAnAnswerIsReported) {
    ProbeBody failing = [](const std::filesystem::path&, const MediaLimits&, uint64_t,
                           ContainerKind) -> std::expected<MovieInfo, MediaError> {
        // run_probe catches this and sends an empty answer, so the caller wakes at once instead of
        // waiting for the time-out.
        throw std::runtime_error("unexpected");
    };
    auto stopped = probe_media_file(media().get("s16.wav"), MediaLimits{}, failing);
    EXPECT_EQ(common::media_error::to_string(stopped.error()), "decoder: the probe stopped");
}

TEST(ContainerProbe, ATimeOutBeyondTheClockWaitsForTheAnswer) {
    // The largest count of seconds puts the deadline past the int64 nanosecond range, so the probe
    // waits without one. Arithmetic that wrapped could give a moment already past and a false
    // time-out.
    MediaLimits endless;
    endless.probe_timeout_seconds = std::numeric_limits<uint64_t>::max();
    ProbeBody slow = [](const std::filesystem::path& path, const MediaLimits&, uint64_t size,
                        ContainerKind kind) -> std::expected<MovieInfo, MediaError> {
        // The delay makes the caller really wait, so a deadline wrongly set in the past would show
        // up as a Timeout.
        std::this_thread::sleep_for(20ms);
        MovieInfo info;
        info.path = path;
        info.file_size = size;
        info.container = kind;
        return info;
    };
    auto info = probe_media_file(media().get("h264.mp4"), endless, slow);
    ASSERT_TRUE(info.has_value());
    // The body only hands back the kind it was given, so this also checks that the sniffed
    // container reaches the thread.
    EXPECT_EQ(info->container, ContainerKind::Mp4);
}

}  // namespace
}  // namespace tavel_app::media::probe
