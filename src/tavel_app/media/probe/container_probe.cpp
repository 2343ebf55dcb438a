/*
 * Finds a file's container from its first bytes, then has a detached thread read the whole file
 * while the caller waits for a limited time. The job goes to the thread, and a shared channel
 * carries the answer back. If the caller gives up first, it marks the channel abandoned, counts
 * the thread as unfinished and cancels its interrupt. The thread takes itself off that count when
 * it ends, and new probes are refused while the count is at its maximum.
 */
#include "tavel_app/media/probe/container_probe.h"

#include <pthread.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/media/interrupt.h"
#include "platform/files/regular_file.h"
#include "tavel_app/media/movie/movie_reader.h"
#include "tavel_app/media/system/system_reader.h"

namespace tavel_app::media::probe {

namespace {

namespace pm = platform::media;
using Clock = std::chrono::steady_clock;

constexpr size_t kSniffBytes = 512;
constexpr size_t kProbeStack = 2 * 1024 * 1024;

// The size check comes first, so a short span gives false instead of a read past its end.
bool bytes_are(std::span<const uint8_t> b, size_t at, const char* four) {
    return b.size() >= at + 4 && std::memcmp(b.data() + at, four, 4) == 0;
}

bool bytes_are(std::span<const uint8_t> b, size_t at, const uint8_t (&four)[4]) {
    return b.size() >= at + 4 && std::memcmp(b.data() + at, four, 4) == 0;
}

// The channel between a probe and its thread: one answer, or the news that none will come. The
// thread never waits on it.
struct Channel {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<std::expected<MovieInfo, MediaError>> answer;
    bool sender_gone = false;
    // Set by the caller when it stops waiting. From then on an answer is dropped, and the thread
    // owes one decrement of g_unfinished.
    bool abandoned = false;
};

// Guards g_unfinished across all probes. Where both locks are held, the channel's mutex is taken
// first.
std::mutex g_unfinished_mutex;
int g_unfinished = 0;

// Holds its own copies of what the body needs, because the thread may outlive the probe_media_file
// call that started it.
struct ProbeJob {
    std::filesystem::path path;
    MediaLimits limits;
    uint64_t size;
    ContainerKind kind;
    ProbeBody body;
    pm::Interrupt interrupt;
    std::shared_ptr<Channel> channel;
};

// Ends the thread's side of the channel; an empty answer means the body threw. Whether the caller
// has given up is decided under the channel's mutex, so a result is either delivered or counted
// off, never both.
void finish(Channel& channel, std::optional<std::expected<MovieInfo, MediaError>> answer) {
    bool dropped = false;
    {
        std::lock_guard lock(channel.mutex);
        if (channel.abandoned) {
            dropped = true;
        } else if (answer) {
            channel.answer = std::move(answer);
        }
        channel.sender_gone = true;
    }
    channel.arrived.notify_all();
    if (dropped) {
        std::lock_guard lock(g_unfinished_mutex);
        --g_unfinished;
    }
}

// Takes ownership of the raw job, so it is freed on return. The catch matters because an exception
// leaving a thread's start function would terminate the process.
void* run_probe(void* raw) {
    std::unique_ptr<ProbeJob> job(static_cast<ProbeJob*>(raw));
    pthread_setname_np(pthread_self(), "media-probe");
    std::optional<std::expected<MovieInfo, MediaError>> answer;
    try {
        pm::InterruptScope scope(job->interrupt);
        answer = job->body(job->path, job->limits, job->size, job->kind);
    } catch (...) {
        // A body that fails unexpectedly leaves the probe without an answer.
    }
    finish(*job->channel, std::move(answer));
    return nullptr;
}

// Gives the moment to stop waiting, or nullopt when it lies beyond what int64 nanoseconds can
// hold. The sum is done in 128 bits because the largest 64-bit count of seconds, about 1.8e19,
// becomes about 1.8e28 nanoseconds, which would wrap in 64 bits.
std::optional<Clock::time_point> deadline_after(const MediaLimits& limits) {
    using std::chrono::nanoseconds;
    const __int128 now = std::chrono::duration_cast<nanoseconds>(Clock::now().time_since_epoch()).count();
    const __int128 end = now + static_cast<__int128>(limits.probe_timeout_seconds) * 1'000'000'000 +
                         limits.probe_timeout_nanos;
    if (end > std::numeric_limits<int64_t>::max()) {
        return std::nullopt;
    }
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(nanoseconds(static_cast<int64_t>(end))));
}

}  // namespace

ContainerKind classify_container(std::span<const uint8_t> b) {
    const size_t n = std::min(b.size(), kSniffBytes);
    b = b.first(n);
    if (n >= 8 && bytes_are(b, 4, "ftyp")) {
        // With 8 to 11 bytes the brand can't be read in full, so the file counts as Mp4.
        return n >= 12 && bytes_are(b, 8, "qt  ") ? ContainerKind::QuickTime : ContainerKind::Mp4;
    }
    if (n >= 8 && (bytes_are(b, 4, "moov") || bytes_are(b, 4, "mdat") || bytes_are(b, 4, "wide") ||
                   bytes_are(b, 4, "free") || bytes_are(b, 4, "skip"))) {
        return ContainerKind::QuickTime;
    }
    // Index 188 needs at least 189 bytes. One 0x47 is also plain "G", so a second one 188 bytes
    // later is required.
    if (n >= 189 && b[0] == 0x47 && b[188] == 0x47) {
        return ContainerKind::MpegTs;
    }
    // The same spacing with four bytes ahead of each packet: 4 + 188 = 192 would be the next
    // packet's start, and its sync byte is at 196.
    if (n >= 197 && b[4] == 0x47 && b[196] == 0x47) {
        return ContainerKind::MpegTs;
    }
    static constexpr uint8_t kEbml[4] = {0x1A, 0x45, 0xDF, 0xA3};
    if (n >= 4 && bytes_are(b, 0, kEbml)) {
        // The last start at which four bytes still fit in the first 64: with 100 bytes it is 60,
        // so a match covers 60 to 63. The n >= 4 test above keeps the subtraction from wrapping.
        const size_t last = std::min<size_t>(n, 64) - 4;
        for (size_t at = 0; at <= last; ++at) {
            if (bytes_are(b, at, "webm")) {
                return ContainerKind::WebM;
            }
        }
        return ContainerKind::Matroska;
    }
    if (n >= 12 && bytes_are(b, 0, "RIFF") && bytes_are(b, 8, "AVI ")) {
        return ContainerKind::Avi;
    }
    static constexpr uint8_t kMxf[4] = {0x06, 0x0E, 0x2B, 0x34};
    if (n >= 4 && bytes_are(b, 0, kMxf)) {
        return ContainerKind::Mxf;
    }
    static constexpr uint8_t kPack[4] = {0x00, 0x00, 0x01, 0xBA};
    if (n >= 4 && bytes_are(b, 0, kPack)) {
        return ContainerKind::MpegPs;
    }
    return ContainerKind::Other;
}

std::expected<SniffedFile, MediaError> sniff_container(const std::filesystem::path& path) {
    auto file = platform::files::RegularFile::open(path);
    if (!file) {
        return std::unexpected(MediaError::io(file.error()));
    }
    auto size = file->size();
    if (!size) {
        return std::unexpected(MediaError::io(size.error()));
    }
    // An empty file gives n = 0, passes the short-read check below and is classified as Other, so
    // it is not refused here.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(*size, kSniffBytes));
    uint8_t first[kSniffBytes];
    auto got = file->read_at(0, first, n);
    if (!got) {
        return std::unexpected(MediaError::io(got.error()));
    }
    if (*got < n) {
        return std::unexpected(MediaError::io(common::IoError::other("failed to fill whole buffer")));
    }
    return SniffedFile{*size, classify_container(std::span<const uint8_t>(first, n))};
}

std::expected<MovieInfo, MediaError> probe_media_file(const std::filesystem::path& path,
                                                      const MediaLimits& limits) {
    return probe_media_file(
        path, limits,
        [](const std::filesystem::path& p, const MediaLimits& l, uint64_t size, ContainerKind kind) {
            return movie::read_movie(p, l, size, kind, system::system_reader());
        });
}

std::expected<MovieInfo, MediaError> probe_media_file(const std::filesystem::path& path,
                                                      const MediaLimits& limits, ProbeBody body) {
    auto sniffed = sniff_container(path);
    if (!sniffed) {
        return std::unexpected(sniffed.error());
    }
    {
        std::lock_guard lock(g_unfinished_mutex);
        if (g_unfinished >= kMostUnfinishedProbes) {
            return std::unexpected(MediaError::limit("too many files are still being read"));
        }
    }
    // Fixed before the thread is created, so its start-up counts against the time-out, while the
    // sniffing above does not.
    const std::optional<Clock::time_point> deadline = deadline_after(limits);
    // The thread is stopped by cancellation once the wait below gives up, never by a deadline of
    // its own: one that fired in the thread could race the wait and answer past the time-out.
    pm::Interrupt interrupt = pm::Interrupt::cancellable();
    // Shared ownership keeps the channel alive for whichever side finishes last.
    auto channel = std::make_shared<Channel>();
    auto job = std::make_unique<ProbeJob>(
        ProbeJob{path, limits, sniffed->size, sniffed->kind, std::move(body), interrupt, channel});

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kProbeStack);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attributes, run_probe, job.get());
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        // pthread_create returns its error code instead of setting errno. The job is still owned
        // here on this path and is freed on return.
        return std::unexpected(MediaError::io(common::IoError::from_errno(rc)));
    }
    job.release();  // the thread owns it now

    std::unique_lock lock(channel->mutex);
    // Rechecked under the lock at each wake-up, so spurious wake-ups do no harm, and a thread that
    // finished before the wait began is still noticed.
    auto ready = [&] { return channel->answer.has_value() || channel->sender_gone; };
    if (deadline) {
        channel->arrived.wait_until(lock, *deadline, ready);
    } else {
        channel->arrived.wait(lock, ready);
    }
    // Looked at before sender_gone, which is set after a successful answer too. An answer that
    // arrived just as the deadline passed is still returned.
    if (channel->answer) {
        return std::move(*channel->answer);
    }
    if (channel->sender_gone) {
        return std::unexpected(MediaError::decode("the probe stopped"));
    }
    // The channel's lock is still held while the count goes up. The thread's finish needs that
    // lock to see abandoned, so its decrement can't come before this increment.
    channel->abandoned = true;
    {
        std::lock_guard count(g_unfinished_mutex);
        ++g_unfinished;
    }
    lock.unlock();
    interrupt.cancel();
    return std::unexpected(MediaError::timeout("reading the file"));
}

int unfinished_probes() {
    std::lock_guard lock(g_unfinished_mutex);
    return g_unfinished;
}

}  // namespace tavel_app::media::probe
