#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"
#include "document/time/frame_rate.h"
#include "tavel_app/media/cache/audio_cache.h"
#include "tavel_app/media/cache/frame_cache.h"
#include "common/media_error/media_error.h"
#include "tavel_app/media/info/movie_info.h"
#include "tavel_app/media/picture/media_picture.h"
#include "tavel_app/media/sound/sound_reader.h"
#include "tavel_app/media/video/video_decoder.h"

namespace tavel_app::media::cache {

using picture::MediaPicture;

// Why find_video_frame answered nothing when its caller stopped it.
inline constexpr std::string_view kGivenUp = "the picture was no longer wanted";

// The frames decoded on the way to the last picture that the reader of the file read last keeps
// (outside a pass): 32 pictures of 1080p as BGRA, so that stepping back one frame at a time in
// long-GOP media decodes each frame once.
inline constexpr uint64_t kKeptRunBytes = 268'435'456;

// A video reader unused this long is closed and its decoder's memory goes back to the system: a
// paused editor holds no decoder it is not using. Long enough that pausing to look and playing on
// decodes on from where it stood; a reader decoding on threads of its own, whose pictures in
// flight cost more, is closed sooner.
inline constexpr std::chrono::milliseconds kReaderIdle{20'000};
inline constexpr std::chrono::milliseconds kThreadedReaderIdle{3'000};
// Open readers beyond this many are closed as a new one opens, the least recently used first, of
// those not used for kReaderInUse: importing a hundred files makes a poster of each one after
// another, while playing more tracks than that asks each of their files for every frame.
inline constexpr size_t kMostOpenReaders = 6;
inline constexpr std::chrono::milliseconds kReaderInUse{250};
// A reader decodes on one thread, which is all a single picture needs (a poster, a thumbnail),
// except while it runs through many pictures in a row: asked kRunSteps times in a row for one at
// most kRunStep on (playback), or for a picture someone waits to see (a request that can be
// stopped: the monitor's), which may lie a whole group of pictures after its key frame. Then it
// decodes on run_threads() from its next seek or key frame on.
inline constexpr int kRunSteps = 3;
inline constexpr document::time::Rational kRunStep{1, 4};
unsigned run_threads();

// The log target of the cache's records.
inline constexpr std::string_view kLogTarget = "tavel_app::media";

// A time-stretched sound of the audio engine with the key text its hash was computed from.
struct StretchedSound {
    std::string key;
    SharedSound sound;
};
// Stretched sounds by the 64-bit hash of their key text.
using StretchedSounds = FrameCache<StretchedSound, uint64_t, std::hash<uint64_t>>;
inline constexpr uint64_t kStretchedBudget = 536'870'912;

// The sound kept under the hash for exactly this key text: two texts can share a hash, and one
// clip must never play another's sound, so a different text is a miss.
std::optional<SharedSound> find_stretched(StretchedSounds& sounds, uint64_t hash, std::string_view key);

// How the cache reads files: the system's decoders, or stand-ins in tests.
struct MediaReaders {
    std::function<std::expected<video::VideoReader, common::media_error::MediaError>(const std::filesystem::path&)>
        open_video;
    std::function<std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError>(
        const std::filesystem::path&)>
        decode_sound;
    std::function<std::expected<std::unique_ptr<sound::AudioDecoder>, common::media_error::MediaError>(
        const std::filesystem::path&)>
        open_sound_reader;
    std::function<std::expected<std::vector<uint8_t>, std::string>(const std::filesystem::path&)>
        read_still_bytes;
    // The video opener of a cache for one pass, when it has one of its own: one whose decoders
    // use threads of their own throughout.
    std::function<std::expected<video::VideoReader, common::media_error::MediaError>(const std::filesystem::path&)>
        open_video_for_pass;

    // open_video_decoder with NV12 output, which the cache converts as it fits the picture asked
    // for (a picture shown smaller is converted a row at a time as its averages need it and never
    // made whole), and the default limits (open_video_for_pass on threads of its own),
    // decode_audio_file with the standard sound limits, open_audio_reader_mf with default
    // options, read_media_bytes.
    static MediaReaders system();
};

// The media memory of one open project, shared by reference count between the threads that
// work for it. Answers by media id with a video's picture at a time, a file's whole sound, or a
// still fitted to a width, keeping what it decoded under byte budgets. It never fails: a request
// that cannot be answered yields nothing, and a failed decode leaves one INFO record under
// "tavel_app::media".
class MediaCache {
  public:
    static std::shared_ptr<MediaCache> create(uint64_t frame_budget);
    static std::shared_ptr<MediaCache> create(uint64_t frame_budget, MediaReaders readers);

    MediaCache(uint64_t frame_budget, MediaReaders readers);
    MediaCache(const MediaCache&) = delete;
    MediaCache& operator=(const MediaCache&) = delete;
    ~MediaCache();

    // A cache of its own for one pass through a timeline (an export): the same readers and path
    // table, its own decoders and a frame budget of its own. Such a pass asks for each picture once
    // or a few times in a row, so the frames it would keep under a monitor's budget are memory
    // held for nothing, and they would push the monitor's frames out. Sounds are not shared.
    // Its frame budget is lent out of this cache's while the pass lives: the least recently used
    // frames here leave to make room for it, and this cache's budget is whole again once the
    // pass is gone. A pass made from a pass lends nothing.
    std::shared_ptr<MediaCache> for_one_pass(uint64_t frame_budget);

    std::optional<std::filesystem::path> path_of(uint64_t media) const;

    // Replaces the path table; every id whose path is missing from the new table or differs from
    // it as a path loses its open reader, frames, stills and sound, and the stretched sounds are
    // emptied. Ids only in the new table change nothing.
    void set_paths(std::unordered_map<uint64_t, std::filesystem::path> table);

    // The picture of the video at `time` (negative times are 0; past the end, its last frame),
    // fitted into `size` pixels of width when the video is wider. `rate` is the media item's; none,
    // or one with a zero denominator, counts frames at 30 per second.
    std::optional<MediaPicture> video_frame(uint64_t media, std::optional<document::time::FrameRate> rate,
                                            document::time::Rational time, uint32_t size);
    // The same at `seconds` rounded to microseconds; a time that is not finite yields nothing.
    std::optional<MediaPicture> video_frame(uint64_t media, std::optional<document::time::FrameRate> rate,
                                            double seconds, uint32_t size);
    // The same, or why there is no picture: the failure's text (as logged), or an empty text when
    // the video has no frame at that time. A stop asked through `stop` while the picture is
    // decoded gives up between two frames with kGivenUp, unlogged and keeping nothing.
    std::expected<MediaPicture, std::string> find_video_frame(uint64_t media,
                                                              std::optional<document::time::FrameRate> rate,
                                                              document::time::Rational time, uint32_t size,
                                                              std::stop_token stop = {});

    // The whole decoded sound of the file. After a failure, nothing at once until the id's path
    // changes or forget_sound is called.
    std::optional<SharedSound> audio(uint64_t media);
    // The same, or why there is none (the failure's text, as logged).
    std::expected<SharedSound, std::string> find_audio(uint64_t media);

    // The still picture no wider than the size bucket of `size` (a power of two, at least 64).
    std::optional<MediaPicture> still(uint64_t media, uint32_t size);

    // The ids with a decoded sound kept, and forgetting one (the editor prunes sounds that the
    // document no longer uses).
    std::vector<uint64_t> sound_ids() const;
    void forget_sound(uint64_t media);

    // Runs `use` on the stretched sounds under their lock.
    template <typename Use>
    decltype(auto) with_stretched(Use&& use) {
        std::lock_guard lock(stretched_mutex_);
        return std::forward<Use>(use)(stretched_);
    }

    // What the frame table holds: its bytes and entries.
    uint64_t frame_bytes() const;
    size_t frame_count() const;

    // How many video readers are open now.
    size_t open_readers();
    // Closes every reader that no request is using and whose idle time (kReaderIdle, or
    // kThreadedReaderIdle) has passed at `now`, and gives the freed memory back to the system. A
    // thread of the cache runs it while readers are open, as each one's time comes.
    void close_idle_readers(std::chrono::steady_clock::time_point now);

    // Points inside the cache where a test waits, to force an order of two threads' steps: after
    // set_paths has put the new table in place (before it drops frames, stills and sounds), and
    // after video_frame has taken the reader it will decode with.
    // `clock` stands for the steady clock where readers' uses are timed.
    struct Hooks {
        std::function<void()> paths_replaced;
        std::function<void(uint64_t media)> reader_taken;
        std::function<std::chrono::steady_clock::time_point()> clock;
    };
    void set_hooks_for_test(Hooks hooks) { hooks_ = std::move(hooks); }

  private:
    // A picture read back from a slot's reader with the request times [from, until) it answers.
    struct SlotPicture {
        picture::Picture picture;
        info::ColourInfo colour;
        document::time::Rational from;
        document::time::Rational until;
        std::filesystem::path path;  // the file it came from
        // As decoded, or already fitted into this width (a decode ahead's).
        std::optional<uint32_t> size;
    };
    using AheadResult = std::expected<SlotPicture, std::string>;
    // Runs one piece of work at a time on a thread of its own, started by the first.
    class AheadThread {
      public:
        std::future<AheadResult> run(std::function<AheadResult()> work);

      private:
        std::mutex mutex_;
        std::condition_variable_any wake_;
        std::packaged_task<AheadResult()> task_;
        std::jthread thread_;  // last: stopped and joined first
    };
    struct ReaderSlot {
        std::mutex mutex;
        std::optional<video::VideoReader> reader;
        // The path the reader was opened on: a slot that outlived a change of path is not used.
        std::filesystem::path path;
        info::ColourInfo colour;
        // A one-pass cache's picture being decoded ahead on a thread of its own, which uses the
        // reader until it is done: whoever holds the mutex waits for it before touching the reader.
        std::future<AheadResult> next;
        std::optional<document::time::Rational> last_request;
        // Requests in a row, each a little after the one before, and when it was last used
        // (set while the mutex is held, read by the closer without it).
        int run_steps = 0;
        std::atomic<std::chrono::steady_clock::time_point> last_used{};
        std::atomic<bool> open{false};      // whether `reader` holds one
        std::atomic<bool> threaded{false};  // whether it was last asked for threads of its own
        AheadThread ahead;
        ~ReaderSlot();
    };

    // The picture at t from the slot's reader, opened on the media's path first when it has none
    // or one of another path; the slot's mutex is held, or the slot is the decode ahead's. Uses
    // only the readers and the path table, which outlive the slots.
    std::expected<SlotPicture, std::string> decode_in_slot(ReaderSlot& slot, uint64_t media,
                                                           document::time::FrameRate r, document::time::Rational t,
                                                           std::stop_token stop = {});
    // Whether a picture at `next` can only be the last one the slot's reader gave: its stream
    // ended, or `next` is at or past the video's end. Decoding it again would seek back a whole
    // group of pictures, with the pass's own picture in hand.
    static bool at_video_end(const ReaderSlot& slot, document::time::Rational next);

    // After a reader opened: closes the least recently used others beyond kMostOpenReaders and
    // wakes the closer of idle readers, started by the first.
    void reader_opened(const ReaderSlot& opened);
    // Closes the reader of each slot that `close` picks, least recently used first, among those
    // no request holds, other than `skip` (one whose mutex this thread holds).
    template <typename Pick>
    size_t close_readers(Pick&& close, const ReaderSlot* skip = nullptr);
    std::chrono::steady_clock::time_point now() const {
        return hooks_.clock ? hooks_.clock() : std::chrono::steady_clock::now();
    }
    // When the slot's reader will have been idle long enough to be closed.
    static std::chrono::steady_clock::time_point idle_deadline(const ReaderSlot& slot);
    // The earliest of the open readers' idle deadlines.
    std::optional<std::chrono::steady_clock::time_point> next_idle_deadline();

    std::expected<common::audio_core::AudioBuffer, common::media_error::MediaError> decode_sound(
        const std::filesystem::path& path);

    MediaReaders readers_fns_;

    mutable std::mutex paths_mutex_;
    std::unordered_map<uint64_t, std::filesystem::path> paths_;

    // After the readers and the path table: a slot's decode ahead uses them until the slot goes.
    std::mutex readers_mutex_;
    std::unordered_map<uint64_t, std::shared_ptr<ReaderSlot>> readers_;
    bool one_pass_ = false;
    // The media whose reader keeps its run of decoded frames.
    std::optional<uint64_t> run_media_;

    // A decoded picture with the request times [from, until) it answers.
    struct ShownFrame {
        MediaPicture picture;
        document::time::Rational from;
        document::time::Rational until;
    };
    mutable std::mutex frames_mutex_;
    FrameCache<ShownFrame> frames_;
    // The frame budget it was made with, the part of it lent to passes that live now (shared with
    // them, which give their part back as they go), and, for a pass, the lender's count and the
    // part it took.
    uint64_t frame_budget_ = 0;
    std::shared_ptr<std::atomic<uint64_t>> lent_ = std::make_shared<std::atomic<uint64_t>>(0);
    std::shared_ptr<std::atomic<uint64_t>> borrowed_from_;
    uint64_t borrowed_ = 0;
    // The budget less what is lent now; the frames' lock is held. Returns the frames that left.
    std::vector<ShownFrame> follow_lent_budget();

    std::mutex stills_mutex_;
    std::map<std::pair<uint64_t, uint32_t>, MediaPicture> stills_;

    mutable std::mutex sounds_mutex_;
    AudioCache sounds_;

    std::mutex stretched_mutex_;
    StretchedSounds stretched_{kStretchedBudget};

    // Counts path changes, so that a decode that was under way while a path changed is answered
    // but not kept.
    std::atomic<uint64_t> path_changes_{0};

    Hooks hooks_;

    // The closer of idle readers; last, so it stops before anything it uses goes.
    std::mutex closer_mutex_;
    std::condition_variable_any closer_wake_;
    bool reader_added_ = false;
    std::jthread closer_;
};

// Whether two paths are the same path, compared component by component: repeated separators, a
// trailing separator and "." components other than a leading one do not count.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tavel_app::media::cache
