/*
 * Compiles a sequence's audio tracks into a graph and renders it in blocks of up to 4096 frames,
 * from which readers draw runs of their own length. open_sequence_mix fills the sound table,
 * compiles the graph and fixes the span. From there read() either drains blocks on the calling
 * thread or, after run_ahead, takes frames from a ring that a worker fills through the same
 * read_here. A mutex and one condition variable pace the two sides of that ring.
 * mix_sequence_to_memory is a loop of reads over such a stream.
 */
#include "tavel_app/audio/mixdown/mixdown.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <cmath>
#include <string>

#include "document/time/frame_rate.h"
#include "platform/memory/memory.h"

namespace tavel_app::audio::mixdown {
namespace {

constexpr uint64_t kBlock = 4096;
constexpr uint64_t kMaxFrames = 750'000'000;

}  // namespace

uint64_t frames_of(Rational t, uint32_t rate) {
    // The sample rate goes in as a frame rate of rate/1, so a frame here is one sample position:
    // 1/3 s at 44100 gives 14700.
    if (t.numerator <= 0) return 0;
    return static_cast<uint64_t>(document::time::time_to_frame({rate, 1}, t, true));
}

std::expected<MixStream, AudioError> open_sequence_mix(const document::Project& project, TrackList video_tracks,
                                                       TrackList audio_tracks, media::cache::MediaCache& cache,
                                                       uint32_t rate,
                                                       std::optional<std::pair<Rational, Rational>> range, bool grow) {
    MixBuild build = build_mix_session(project, audio_tracks, rate, decoded_lengths(cache));
    // Held by pointer so that the table keeps its address when the stream that owns it is moved;
    // the graph compiled below reads from it. It has to be filled before compile_session is given
    // it.
    auto sounds = std::make_unique<SoundTable>();
    stretch_clip_audio(build, cache, *sounds);

    Rational start{}, end{};
    if (range) {
        start = document::time::max_time(range->first, Rational{});
        end = range->second;
    } else {
        // Video tracks count too, so the mix lasts as long as the picture even where the sound
        // stops earlier.
        for (TrackList tracks : {video_tracks, audio_tracks})
            for (const auto& track : tracks) end = document::time::max_time(end, track->end());
    }
    const uint64_t s = frames_of(start, rate);
    // The span is at least one frame: a range of 2 s to 2 s at 48000 gives s = 96000 and e =
    // 96001. At UINT64_MAX, s + 1 would wrap to 0, so s stands as it is.
    const uint64_t e = std::max(frames_of(end, rate), s == UINT64_MAX ? s : s + 1);

    // Growing from the timeline's start with no lead, nothing is waited for here.
    auto graph = grow ? ::audio::graph::compile_session(build.session, *sounds, rate, kBlock,
                                                        ::audio::graph::PlayStart{0, 0})
                      : ::audio::graph::compile_session(build.session, *sounds, rate, kBlock);
    if (!graph) return std::unexpected(graph.error());
    MixStream stream;
    stream.rate_ = rate;
    stream.first_ = s;
    stream.span_ = e - s;
    stream.latency_ = graph->latency;
    stream.sounds_ = std::move(sounds);
    stream.graph_ = std::make_unique<::audio::graph::AudioGraph>(std::move(*graph));
    for (auto& channel : stream.block_) channel.assign(kBlock, 0.0f);
    return stream;
}

// The graph's blocks are made exactly as a whole mix makes them: from the first frame, kBlock at a
// time, so that a stream and a whole mix hold the same samples.
void MixStream::render_block() {
    const uint64_t total = rendered_total();
    // The last block is cut short: a total of 10000 is made as 4096, 4096 and 1808.
    const uint64_t n = std::min(kBlock, total - rendered_);
    for (auto& channel : block_) std::fill(channel.begin(), channel.end(), 0.0f);
    std::array<float*, 2> outputs{block_[0].data(), block_[1].data()};
    // A sound still being made is waited for as far as the block plays it.
    if (n > 0) (void)::audio::graph::wait_until_made(*graph_, first_ + rendered_, n);
    if (n > 0) ::audio::graph::Mixer::render(*graph_, first_ + rendered_, n, outputs, 0);
    // As the live engine does: a sample the mix could not make finite is silence.
    for (auto& channel : block_)
        for (uint64_t i = 0; i < n; ++i)
            if (!std::isfinite(channel[i])) channel[i] = 0.0f;
    // Taken before rendered_ moves on, so that block_start_ names the first frame of this block
    // and not of the next.
    block_start_ = rendered_;
    block_frames_ = n;
    rendered_ += n;
}

// What the thread of a stream that runs ahead has made and the reader has not taken: a ring of
// frames per channel.
struct MixStream::Ahead {
    static constexpr uint64_t kFrames = 16 * kBlock;
    std::mutex lock;
    std::condition_variable changed;
    std::array<std::vector<float>, 2> ring{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    // Both totals only grow and are wrapped only when indexing; their difference is how full the
    // ring is. They are read and written under the lock.
    uint64_t made = 0;   // frames put into the ring so far
    uint64_t taken = 0;  // frames read out of it so far
    bool stop = false;
    std::thread worker;
};

// Defaulted here because the unique_ptr to Ahead needs the complete type, which the header only
// declares.
MixStream::MixStream() = default;
MixStream::MixStream(MixStream&&) noexcept = default;
MixStream& MixStream::operator=(MixStream&&) noexcept = default;

MixStream::~MixStream() {
    if (!ahead_) return;
    {
        // Set under the lock so that the worker cannot test the flag, miss it and then sleep
        // through the notify, which would leave the join waiting for good.
        std::lock_guard held(ahead_->lock);
        ahead_->stop = true;
    }
    ahead_->changed.notify_all();
    if (ahead_->worker.joinable()) ahead_->worker.join();
}

void MixStream::run_ahead() {
    if (ahead_) return;
    ahead_ = std::make_unique<Ahead>();
    Ahead& a = *ahead_;
    const auto make = [this, &a] {
        std::array<std::vector<float>, 2> chunk{std::vector<float>(kBlock), std::vector<float>(kBlock)};
        for (uint64_t done = 0; done < span_;) {
            uint64_t room = 0;
            {
                std::unique_lock held(a.lock);
                a.changed.wait(held, [&] { return a.stop || a.made - a.taken < Ahead::kFrames; });
                if (a.stop) return;
                // With 64000 frames unread, room is 1536 and the next chunk is that long instead
                // of 4096.
                room = Ahead::kFrames - (a.made - a.taken);
            }
            const uint64_t n = std::min({kBlock, room, span_ - done});
            std::array<float*, 2> into{chunk[0].data(), chunk[1].data()};
            // Rendered without the lock, so the reader can go on emptying the ring meanwhile. Once
            // the worker runs, it alone touches the block and its counters.
            read_here(n, into);
            {
                std::lock_guard held(a.lock);
                for (size_t c = 0; c < 2; ++c)
                    for (uint64_t i = 0; i < n; ++i) a.ring[c][(a.made + i) % Ahead::kFrames] = chunk[c][i];
                a.made += n;
            }
            a.changed.notify_all();
            done += n;
        }
    };
    try {
        a.worker = std::thread(make);
    } catch (const std::system_error&) {
        // With ahead_ empty again, read() falls back to read_here.
        ahead_.reset();  // no thread to be had: the stream is read on the reader's thread
    }
}

void MixStream::read(uint64_t n, std::span<float* const> channels) {
    if (!ahead_) return read_here(n, channels);
    Ahead& a = *ahead_;
    uint64_t written = 0;
    while (written < n) {
        std::unique_lock held(a.lock);
        if (a.taken >= span_) break;
        // This wait ends because fewer than span_ frames are taken here and the worker goes on
        // until it has made span_.
        a.changed.wait(held, [&] { return a.made > a.taken; });
        const uint64_t count = std::min(n - written, a.made - a.taken);
        for (size_t c = 0; c < channels.size(); ++c) {
            // A third or later channel repeats the second.
            const auto& from = a.ring[std::min<size_t>(c, 1)];
            for (uint64_t i = 0; i < count; ++i) channels[c][written + i] = from[(a.taken + i) % Ahead::kFrames];
        }
        a.taken += count;
        written += count;
        held.unlock();
        a.changed.notify_all();
    }
    for (float* channel : channels) std::fill(channel + written, channel + n, 0.0f);
}

void MixStream::read_here(uint64_t n, std::span<float* const> channels) {
    uint64_t written = 0;
    // The mixer delays every track by the greatest latency: its first frames are not the sound's.
    while (written < n) {
        if (taken_ >= block_start_ + block_frames_) {
            if (rendered_ >= rendered_total()) break;
            render_block();
            continue;
        }
        const uint64_t at = taken_ - block_start_;
        // Skips the latency, over several blocks if need be: with 5000 frames, the whole first
        // block goes and then 904 of the second.
        if (taken_ < latency_) {
            taken_ += std::min(latency_ - taken_, block_frames_ - at);
            continue;
        }
        const uint64_t count = std::min(n - written, block_frames_ - at);
        for (size_t c = 0; c < channels.size(); ++c)
            std::copy_n(block_[std::min<size_t>(c, 1)].data() + at, count, channels[c] + written);
        written += count;
        taken_ += count;
    }
    for (float* channel : channels) std::fill(channel + written, channel + n, 0.0f);
}

std::expected<AudioBuffer, AudioError> mix_sequence_to_memory(const document::Project& project, TrackList video_tracks,
                                                              TrackList audio_tracks, media::cache::MediaCache& cache,
                                                              uint32_t rate,
                                                              std::optional<std::pair<Rational, Rational>> range,
                                                              const Progress& progress) {
    auto stream = open_sequence_mix(project, video_tracks, audio_tracks, cache, rate, range);
    if (!stream) return std::unexpected(stream.error());
    const uint64_t span = stream->frames();
    const auto too_much = [] { return std::unexpected(AudioError::limit("too much audio to hold in memory")); };
    // Tested before the buffers are allocated, as is the memory limit below.
    if (span > kMaxFrames) return too_much();
    // Two channels of 32-bit samples; refusing beats ending the program with the user's work.
    const uint64_t frames = stream->rendered_total();
    // One minute at 48000 without latency is 2,880,000 frames, or 23,040,000 bytes. When the
    // available memory is not known, this test is passed over.
    if (auto available = platform::memory::available_memory(); available && frames * 2 * sizeof(float) > *available) return too_much();

    std::vector<std::vector<float>> out(2, std::vector<float>(span, 0.0f));
    for (uint64_t done = 0; done < span;) {
        const uint64_t n = std::min(kBlock, span - done);
        std::array<float*, 2> outputs{out[0].data() + done, out[1].data() + done};
        stream->read(n, outputs);
        done += n;
        // Counts frames rendered, latency included, so the share moves in whole blocks and can
        // reach 1 before the last read. Cancelling drops what was mixed so far.
        if (progress && !progress(static_cast<float>(static_cast<double>(stream->rendered()) / frames)))
            return std::unexpected(AudioError::cancelled());
    }
    return AudioBuffer::make(std::move(out), rate);
}

}  // namespace tavel_app::audio::mixdown
