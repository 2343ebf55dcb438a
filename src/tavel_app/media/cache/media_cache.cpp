#include "tavel_app/media/cache/media_cache.h"

#include <algorithm>
#include <cmath>
#include <future>

#include <oneapi/tbb/task_arena.h>

#include "logging/log.h"
#include "platform/memory/memory.h"
#include "raster-core/convert/content_hash.h"
#include "tavel_app/media/cache/picture_frames.h"
#include "common/media_error/media_limits.h"
#include "tavel_app/media/sound/sound_file.h"
#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::cache {

namespace {

using common::audio_core::AudioBuffer;
using document::time::FrameRate;
using document::time::Rational;
using common::media_error::MediaError;

// Samples of every channel that the streaming fallback keeps at most.
constexpr uint64_t kMostStreamedSamples = 1'400'000'000;

template <typename... Args>
void log_info(fmt::format_string<Args...> format, Args&&... args) {
    logging::log(logging::Level::Info, kLogTarget, format, std::forward<Args>(args)...);
}

// The sound of a file through the streaming reader, block after block.
std::expected<AudioBuffer, MediaError> read_streamed(sound::AudioDecoder& decoder) {
    std::vector<float> samples;
    uint32_t rate = 0;
    uint64_t channels = 0;
    bool kept = false;
    for (;;) {
        auto block = decoder.next_block();
        if (!block) {
            return std::unexpected(block.error());
        }
        if (!*block) {
            break;
        }
        const sound::SoundBlock& b = **block;
        if (b.channels == 0) {
            continue;
        }
        if (!kept) {
            rate = b.sample_rate;
            channels = b.channels;
            kept = true;
        } else if (b.sample_rate != rate || b.channels != channels) {
            return std::unexpected(MediaError::damaged("the audio changes format midway"));
        }
        if (b.samples.size() > kMostStreamedSamples - samples.size()) {
            return std::unexpected(MediaError::limit("the sound is longer than allowed"));
        }
        samples.insert(samples.end(), b.samples.begin(), b.samples.end());
    }
    if (!kept) {
        return std::unexpected(MediaError::unsupported("the file has no sound"));
    }
    auto buffer = AudioBuffer::from_interleaved(rate, static_cast<size_t>(channels), samples);
    if (!buffer) {
        return std::unexpected(MediaError(buffer.error()));
    }
    return std::move(*buffer);
}

bool is_current_dir(const std::filesystem::path& element) {
    return element.native() == ".";
}

std::vector<std::string> components(const std::filesystem::path& path) {
    std::vector<std::string> out;
    for (const std::filesystem::path& element : path) {
        if (element.empty() || (is_current_dir(element) && !out.empty())) {
            continue;
        }
        out.push_back(element.native());
    }
    return out;
}

}  // namespace

std::optional<SharedSound> find_stretched(StretchedSounds& sounds, uint64_t hash, std::string_view key) {
    std::optional<StretchedSound> found = sounds.get(hash);
    if (!found || found->key != key) {
        return std::nullopt;
    }
    return found->sound;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    return components(a) == components(b);
}

MediaReaders MediaReaders::system() {
    MediaReaders readers;
    // NV12, converted only for the picture asked for: a seek decodes a whole group of pictures
    // on the way to it, and stepping back keeps a run of them.
    readers.open_video = [](const std::filesystem::path& path) {
        return video::open_video_decoder(path, video::VideoDecoderOptions{std::nullopt, video::VideoOutput::Nv12},
                                         common::media_error::MediaLimits{});
    };
    // A pass reads each file in order while it lives: its decoders use their own threads.
    readers.open_video_for_pass = [](const std::filesystem::path& path) {
        return video::open_video_decoder(path, video::VideoDecoderOptions{std::nullopt, video::VideoOutput::Nv12, 0},
                                         common::media_error::MediaLimits{});
    };
    readers.decode_sound = [](const std::filesystem::path& path) {
        return sound::decode_audio_file(path, common::audio_core::kSoundLimits);
    };
    readers.open_sound_reader = [](const std::filesystem::path& path) {
        return sound::open_audio_reader_mf(path, sound::AudioReaderOptions{});
    };
    readers.read_still_bytes = [](const std::filesystem::path& path) {
        return still::decode::read_media_bytes(path);
    };
    return readers;
}

std::shared_ptr<MediaCache> MediaCache::create(uint64_t frame_budget) {
    return create(frame_budget, MediaReaders::system());
}

std::shared_ptr<MediaCache> MediaCache::create(uint64_t frame_budget, MediaReaders readers) {
    return std::make_shared<MediaCache>(frame_budget, std::move(readers));
}

MediaCache::MediaCache(uint64_t frame_budget, MediaReaders readers)
    : readers_fns_(std::move(readers)), frames_(frame_budget), frame_budget_(frame_budget) {}

MediaCache::~MediaCache() {
    if (borrowed_from_) {
        borrowed_from_->fetch_sub(borrowed_);
    }
}

std::vector<MediaCache::ShownFrame> MediaCache::follow_lent_budget() {
    const uint64_t budget = frame_budget_ - std::min(lent_->load(), frame_budget_);
    if (budget == frames_.capacity()) {
        return {};
    }
    return frames_.set_capacity(budget);
}

std::shared_ptr<MediaCache> MediaCache::for_one_pass(uint64_t frame_budget) {
    MediaReaders readers = readers_fns_;
    if (readers.open_video_for_pass) {
        readers.open_video = readers.open_video_for_pass;
    }
    auto pass = create(frame_budget, std::move(readers));
    pass->one_pass_ = true;
    if (!one_pass_) {
        lent_->fetch_add(frame_budget);
        pass->borrowed_from_ = lent_;
        pass->borrowed_ = frame_budget;
        std::vector<ShownFrame> left;  // dropped after the lock is let go
        {
            std::lock_guard lock(frames_mutex_);
            left = follow_lent_budget();
        }
    }
    std::lock_guard lock(paths_mutex_);
    pass->paths_ = paths_;
    return pass;
}

std::optional<std::filesystem::path> MediaCache::path_of(uint64_t media) const {
    std::lock_guard lock(paths_mutex_);
    auto found = paths_.find(media);
    if (found == paths_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void MediaCache::set_paths(std::unordered_map<uint64_t, std::filesystem::path> table) {
    std::vector<uint64_t> changed;
    {
        std::lock_guard lock(paths_mutex_);
        for (const auto& [id, old_path] : paths_) {
            auto found = table.find(id);
            if (found == table.end() || !same_path(old_path, found->second)) {
                changed.push_back(id);
            }
        }
        // The readers go before the count moves, under the same lock as the table: a request
        // that sees the new count can only find a reader of the new path.
        if (!changed.empty()) {
            std::lock_guard readers_lock(readers_mutex_);
            for (uint64_t id : changed)
                readers_.erase(id);
        }
        paths_ = std::move(table);
        if (!changed.empty()) {
            path_changes_.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    if (hooks_.paths_replaced)
        hooks_.paths_replaced();
    for (uint64_t id : changed) {
        {
            std::lock_guard lock(frames_mutex_);
            frames_.remove_where([id](const FrameKey& key) { return key.media == id; });
        }
        {
            std::lock_guard lock(stills_mutex_);
            auto first = stills_.lower_bound({id, 0});
            auto last = stills_.upper_bound({id, UINT32_MAX});
            stills_.erase(first, last);
        }
        {
            std::lock_guard lock(sounds_mutex_);
            sounds_.remove(id);
        }
        {
            std::lock_guard lock(stretched_mutex_);
            stretched_.clear();
        }
    }
}

std::optional<MediaPicture> MediaCache::video_frame(uint64_t media, std::optional<FrameRate> rate,
                                                    double seconds, uint32_t size) {
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    return video_frame(media, rate, Rational::from_seconds(std::max(seconds, 0.0), 1'000'000), size);
}

std::optional<MediaPicture> MediaCache::video_frame(uint64_t media, std::optional<FrameRate> rate, Rational time,
                                                    uint32_t size) {
    auto found = find_video_frame(media, rate, time, size);
    if (!found) {
        return std::nullopt;
    }
    return std::move(*found);
}

namespace {

// A decoded picture as Bgra8, fitted into `size` pixels of width when it is wider: the bytes of
// the whole conversion shrunk, whether the decoder gave Bgra8 or NV12.
std::expected<picture::Picture, MediaError> bgra_of(const picture::Picture& decoded, uint32_t size,
                                                    const info::ColourInfo& colour) {
    if (size < decoded.width) {
        const auto height = static_cast<uint32_t>(std::max<uint64_t>(uint64_t{size} * decoded.height / decoded.width, 2));
        return picture::nv12_to_bgra_fitted(decoded, size, height, colour, picture::Nv12Averaging::Converted);
    }
    return picture::nv12_to_bgra(decoded, colour);
}

}  // namespace

bool MediaCache::at_video_end(const ReaderSlot& slot, Rational next) {
    if (!slot.reader) {
        return false;
    }
    const video::VideoDecoderInfo& info = slot.reader->decoder().info();
    return info.ended || (info.duration > Rational{} && next >= info.duration);
}

MediaCache::ReaderSlot::~ReaderSlot() {
    if (next.valid()) {
        next.wait();
    }
}

std::future<MediaCache::AheadResult> MediaCache::AheadThread::run(std::function<AheadResult()> work) {
    std::packaged_task<AheadResult()> task(std::move(work));
    auto result = task.get_future();
    {
        std::lock_guard lock(mutex_);
        task_ = std::move(task);
        if (!thread_.joinable()) {
            // One thread for the slot's whole life: a thread a picture would each take memory of
            // their own from the allocator.
            thread_ = std::jthread([this](std::stop_token stop) {
                // Only a one-pass cache (an export's) decodes ahead, beside the export's other
                // threads, which keep the processors busy between them: the conversion's rows stay
                // on this thread, as the composition thread's own do. Any of the pool's workers
                // that joined in woke for each picture's few milliseconds of rows, then spun and
                // yielded on the processors the encoder needs until it slept (some 450,000 times
                // in a minute of 1080p; with the composition thread's, most of the export's
                // system time beyond ffmpeg's).
                tbb::task_arena share(1, 1, tbb::task_arena::priority::low);
                std::unique_lock held(mutex_);
                for (;;) {
                    wake_.wait(held, stop, [this] { return task_.valid(); });
                    if (stop.stop_requested()) {
                        return;
                    }
                    auto now = std::move(task_);
                    held.unlock();
                    share.execute([&] { now(); });
                    held.lock();
                }
            });
        }
    }
    wake_.notify_one();
    return result;
}

std::expected<MediaCache::SlotPicture, std::string> MediaCache::decode_in_slot(ReaderSlot& slot, uint64_t media,
                                                                               FrameRate r, Rational t,
                                                                               std::stop_token stop) {
    const Rational slack = Rational::make(1, 2'000'000);
    // The request times the decoded picture answers: more than one frame can fall on one index
    // (a variable-rate file, or one faster than its recorded rate), and a frame held over a gap
    // answers times of later indices.
    Rational from = t;
    Rational until = t + Rational::make(1, 1'000'000'000);
    std::optional<std::filesystem::path> path = path_of(media);
    if (!path) {
        return std::unexpected(std::string("the media has no file"));
    }
    if (slot.reader && !same_path(slot.path, *path)) {
        slot.reader.reset();
        slot.open = false;
    }
    if (!slot.reader) {
        auto opened = readers_fns_.open_video(*path);
        if (!opened) {
            std::string reason = fmt::format("a video could not be opened: {}", to_string(opened.error()));
            log_info("{}", reason);
            return std::unexpected(std::move(reason));
        }
        slot.colour = opened->decoder().info().colour;
        slot.reader.emplace(std::move(*opened));
        slot.path = *path;
        slot.last_used = now();
        slot.open = true;
        reader_opened(slot);
    }
    if (!one_pass_) {
        // A pass's readers keep the threads they were opened with.
        const bool run = slot.run_steps >= kRunSteps || stop.stop_possible();
        slot.reader->set_threads(run ? run_threads() : 1);
        slot.threaded = run;
    }
    // A pass only moves on; the monitor steps back too.
    slot.reader->keep_run(one_pass_ ? 0 : kKeptRunBytes);
    Rational at = t;
    const Rational duration = slot.reader->decoder().info().duration;
    if (duration > Rational{} && t >= duration) {
        const Rational one = r.numerator == 0 ? Rational{} : Rational::make(r.denominator, r.numerator);
        at = duration - one;
        if (at.is_negative()) {
            at = Rational{};
        }
    }
    auto frame = slot.reader->frame_at(at, stop);
    if (!frame && frame.error().kind() == MediaError::Kind::Cancelled) {
        return std::unexpected(std::string(kGivenUp));
    }
    if (!frame) {
        std::string reason = fmt::format("a video frame could not be decoded: {}", to_string(frame.error()));
        log_info("{}", reason);
        return std::unexpected(std::move(reason));
    }
    if (!*frame) {
        return std::unexpected(std::string());
    }
    if (at != t) {
        from = duration;
        until = Rational::max();
    } else if (const auto& next = slot.reader->following(); next || slot.reader->decoder().info().ended) {
        const Rational reach = (*frame)->time_slack > slack ? (*frame)->time_slack : slack;
        from = (*frame)->time - reach;
        if (from > t) {
            from = Rational{};  // the first frame answers every time before it
        }
        if (next) {
            until = next->time - (next->time_slack > slack ? next->time_slack : slack);
        } else {
            until = slot.reader->last_frame_end(**frame);  // the last picture, for as long as it shows
        }
    }
    auto read_back = video::read_back_nv12(**frame);
    if (!read_back) {
        std::string reason = fmt::format("a video frame could not be read back: {}", to_string(read_back.error()));
        log_info("{}", reason);
        return std::unexpected(std::move(reason));
    }
    return SlotPicture{std::move(*read_back), slot.colour, from, until, *path, std::nullopt};
}

std::expected<MediaPicture, std::string> MediaCache::find_video_frame(uint64_t media, std::optional<FrameRate> rate,
                                                                      Rational time, uint32_t size,
                                                                      std::stop_token stop) {
    const uint64_t changes = path_changes_.load(std::memory_order_acquire);
    const Rational t = time.is_negative() ? Rational{} : time;
    // A zero denominator is no rate: the document stores whole rates only.
    const FrameRate r = rate && rate->denominator != 0 ? *rate : FrameRate{30, 1};
    // Counted as the reader counts a frame reached, half a microsecond early.
    const Rational slack = Rational::make(1, 2'000'000);
    const FrameKey key{media, size, document::time::time_to_frame(r, t + slack, false)};
    {
        std::lock_guard lock(frames_mutex_);
        if (auto hit = frames_.get(key); hit && hit->from <= t && t < hit->until) {
            return std::move(hit->picture);
        }
    }
    std::shared_ptr<ReaderSlot> slot;
    std::shared_ptr<ReaderSlot> previous;
    {
        std::lock_guard lock(readers_mutex_);
        std::shared_ptr<ReaderSlot>& entry = readers_[media];
        if (!entry) {
            entry = std::make_shared<ReaderSlot>();
        }
        slot = entry;
        if (!one_pass_ && run_media_ != media) {
            if (auto found = run_media_ ? readers_.find(*run_media_) : readers_.end(); found != readers_.end()) {
                previous = found->second;
            }
            run_media_ = media;
        }
    }
    if (previous) {
        // Only the file read last keeps the frames before its picture: a project of many files
        // would otherwise hold a run of each. A reader busy elsewhere is left alone rather than
        // waited for.
        std::unique_lock previous_lock(previous->mutex, std::try_to_lock);
        if (previous_lock.owns_lock() && previous->reader) {
            previous->reader->keep_run(0);
        }
    }
    if (hooks_.reader_taken)
        hooks_.reader_taken(media);
    std::optional<SlotPicture> got;
    {
        // Held through open, seek, decode and read-back: one file is read by one request at a time.
        std::lock_guard slot_lock(slot->mutex);
        slot->run_steps = slot->last_request && *slot->last_request < t && t - *slot->last_request <= kRunStep
                              ? slot->run_steps + 1
                              : 0;
        slot->last_used = now();
        if (slot->next.valid()) {
            auto early = slot->next.get();
            const std::optional<std::filesystem::path> path = path_of(media);
            if (early && early->from <= t && t < early->until && path && same_path(*path, early->path)) {
                got = std::move(*early);
            }
        }
        if (!got) {
            auto decoded = decode_in_slot(*slot, media, r, t, stop);
            if (!decoded) {
                return std::unexpected(std::move(decoded.error()));
            }
            got = std::move(*decoded);
        }
        const bool forward = !slot->last_request || *slot->last_request < t;
        if (one_pass_ && forward && got->until != Rational::max() && !at_video_end(*slot, got->until)) {
            // A pass moves on by about the step it took last: the picture after this one, or the
            // one a step on where the pass runs faster than the video, is decoded while this one
            // is converted.
            Rational next = got->until;
            if (slot->last_request && *slot->last_request < t && next < t + (t - *slot->last_request)) {
                next = t + (t - *slot->last_request);
            }
            ReaderSlot* reading = slot.get();
            slot->next = slot->ahead.run([this, reading, media, r, next, size] {
                auto ahead = decode_in_slot(*reading, media, r, next);
                if (ahead) {
                    // Converted here too, so that the pass's own thread only makes its frame.
                    auto bgra = bgra_of(ahead->picture, size, ahead->colour);
                    if (!bgra) {
                        return decltype(ahead)(std::unexpected(to_string(bgra.error())));
                    }
                    ahead->picture = std::move(*bgra);
                    ahead->size = size;
                }
                return ahead;
            });
        }
        slot->last_request = t;
    }
    // The conversion is the next long step; the reader keeps the picture for a later request.
    if (stop.stop_requested()) {
        return std::unexpected(std::string(kGivenUp));
    }
    const Rational from = got->from;
    const Rational until = got->until;
    std::expected<picture::Picture, MediaError> bgra =
        got->size == size ? std::move(got->picture) : bgra_of(got->picture, size, got->colour);
    got.reset();
    if (!bgra) {
        return std::unexpected(to_string(bgra.error()));
    }
    // A pass draws most pictures unchanged, or hands them to the threads that draw: the floats
    // are made there, where needed.
    std::optional<raster_core::convert::HashedFrame> hashed = one_pass_ ? bgra8_to_deferred(*bgra) : bgra8_to_hashed(*bgra);
    if (!hashed) {
        return std::unexpected(std::string("the picture could not be converted"));
    }
    const uint64_t cost = hashed->pixels->width * hashed->pixels->height * 16;
    std::lock_guard lock(frames_mutex_);
    if (path_changes_.load(std::memory_order_acquire) == changes) {
        follow_lent_budget();
        frames_.insert(key, ShownFrame{*hashed, from, until}, cost);
    }
    return std::move(*hashed);
}

std::expected<AudioBuffer, MediaError> MediaCache::decode_sound(const std::filesystem::path& path) {
    auto whole = readers_fns_.decode_sound(path);
    if (whole) {
        return std::move(*whole);
    }
    auto decoder = readers_fns_.open_sound_reader(path);
    if (!decoder) {
        return std::unexpected(decoder.error());
    }
    return read_streamed(**decoder);
}

std::optional<SharedSound> MediaCache::audio(uint64_t media) {
    auto found = find_audio(media);
    if (!found) {
        return std::nullopt;
    }
    return std::move(*found);
}

std::expected<SharedSound, std::string> MediaCache::find_audio(uint64_t media) {
    const uint64_t changes = path_changes_.load(std::memory_order_acquire);
    {
        std::lock_guard lock(sounds_mutex_);
        if (auto failure = sounds_.failure(media)) {
            return std::unexpected(std::move(*failure));
        }
        if (auto hit = sounds_.get(media)) {
            return std::move(*hit);
        }
    }
    std::optional<std::filesystem::path> path = path_of(media);
    if (!path) {
        return std::unexpected(std::string("the media has no file"));
    }
    auto decoded = decode_sound(*path);
    std::string reason;
    if (!decoded) {
        reason = fmt::format("no sound from a media file: {}", to_string(decoded.error()));
        log_info("{}", reason);
    }
    std::lock_guard lock(sounds_mutex_);
    const bool keep = path_changes_.load(std::memory_order_acquire) == changes;
    if (!decoded) {
        if (keep) {
            sounds_.store_failure(media, reason);
        }
        return std::unexpected(std::move(reason));
    }
    auto sound = std::make_shared<const AudioBuffer>(std::move(*decoded));
    if (keep) {
        sounds_.store(media, sound);
    }
    return sound;
}

std::optional<MediaPicture> MediaCache::still(uint64_t media, uint32_t size) {
    const uint64_t changes = path_changes_.load(std::memory_order_acquire);
    const uint32_t bucket = still_bucket(size);
    {
        std::lock_guard lock(stills_mutex_);
        auto found = stills_.find({media, bucket});
        if (found != stills_.end()) {
            return found->second;
        }
    }
    std::optional<std::filesystem::path> path = path_of(media);
    if (!path) {
        return std::nullopt;
    }
    std::optional<raster_core::frame::LinearFrame> linear;
    {
        auto bytes = readers_fns_.read_still_bytes(*path);
        if (!bytes) {
            return std::nullopt;
        }
        std::optional<still::StillFormat> format = still::decode::sniff_still_format(*bytes);
        if (!format) {
            log_info("a picture could not be read: {}", to_string(still::StillError::unsupported()));
            return std::nullopt;
        }
        auto decoded = still::decode::decode_still(*bytes, *format, still::StillLimits{});
        if (!decoded) {
            log_info("a picture could not be read: {}", to_string(decoded.error()));
            return std::nullopt;
        }
        *bytes = {};
        linear = still_to_linear(decoded->pixels, bucket);
    }
    if (!linear) {
        return std::nullopt;
    }
    auto hashed = raster_core::convert::content_hash(std::move(*linear));
    if (!hashed) {
        return std::nullopt;
    }
    std::lock_guard lock(stills_mutex_);
    if (path_changes_.load(std::memory_order_acquire) == changes) {
        stills_[{media, bucket}] = *hashed;
    }
    return std::move(*hashed);
}

std::vector<uint64_t> MediaCache::sound_ids() const {
    std::lock_guard lock(sounds_mutex_);
    return sounds_.ids();
}

void MediaCache::forget_sound(uint64_t media) {
    std::lock_guard lock(sounds_mutex_);
    sounds_.remove(media);
}

uint64_t MediaCache::frame_bytes() const {
    std::lock_guard lock(frames_mutex_);
    return frames_.used();
}

size_t MediaCache::frame_count() const {
    std::lock_guard lock(frames_mutex_);
    return frames_.size();
}

unsigned run_threads() {
    // Each thread holds pictures of its own in flight: past 8 they cost more than they speed.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

template <typename Pick>
size_t MediaCache::close_readers(Pick&& close, const ReaderSlot* skip) {
    std::vector<std::shared_ptr<ReaderSlot>> slots;
    {
        std::lock_guard lock(readers_mutex_);
        for (const auto& [id, slot] : readers_) {
            slots.push_back(slot);
        }
    }
    std::sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) {
        return a->last_used.load() < b->last_used.load();
    });
    size_t closed = 0;
    for (const auto& slot : slots) {
        if (slot.get() == skip) {
            continue;
        }
        // A slot in use is left alone rather than waited for; a decode ahead uses its reader.
        std::unique_lock held(slot->mutex, std::try_to_lock);
        if (!held.owns_lock() || !slot->reader || slot->next.valid() || !close(*slot)) {
            continue;
        }
        slot->reader.reset();
        slot->open = false;
        slot->threaded = false;
        slot->last_request.reset();
        slot->run_steps = 0;
        ++closed;
    }
    return closed;
}

size_t MediaCache::open_readers() {
    std::lock_guard lock(readers_mutex_);
    return static_cast<size_t>(
        std::count_if(readers_.begin(), readers_.end(), [](const auto& entry) { return entry.second->open.load(); }));
}

std::chrono::steady_clock::time_point MediaCache::idle_deadline(const ReaderSlot& slot) {
    return slot.last_used.load() +
           std::chrono::steady_clock::duration(slot.threaded ? kThreadedReaderIdle : kReaderIdle);
}

std::optional<std::chrono::steady_clock::time_point> MediaCache::next_idle_deadline() {
    std::optional<std::chrono::steady_clock::time_point> next;
    std::lock_guard lock(readers_mutex_);
    for (const auto& [id, slot] : readers_) {
        if (slot->open) {
            const auto due = idle_deadline(*slot);
            next = next ? std::min(*next, due) : due;
        }
    }
    return next;
}

void MediaCache::close_idle_readers(std::chrono::steady_clock::time_point now) {
    if (close_readers([now](const ReaderSlot& slot) { return idle_deadline(slot) <= now; }) > 0) {
        platform::memory::give_back_freed_memory();
    }
}

void MediaCache::reader_opened(const ReaderSlot& opened) {
    if (const size_t open = open_readers(); open > kMostOpenReaders) {
        size_t beyond = open - kMostOpenReaders;
        const auto used_before = now() - kReaderInUse;
        close_readers(
            [&beyond, used_before](const ReaderSlot& slot) {
                if (beyond == 0 || slot.last_used.load() >= used_before) {
                    return false;
                }
                --beyond;
                return true;
            },
            &opened);
    }
    std::lock_guard lock(closer_mutex_);
    reader_added_ = true;
    if (!closer_.joinable()) {
        closer_ = std::jthread([this](std::stop_token stop) {
            std::unique_lock held(closer_mutex_);
            while (!stop.stop_requested()) {
                reader_added_ = false;
                held.unlock();
                const auto at = now();
                close_idle_readers(at);
                const auto due = next_idle_deadline();
                held.lock();
                if (due) {
                    // A reader held past its time by its request is looked at again a second on.
                    const auto wait = std::max<std::chrono::steady_clock::duration>(*due - at, std::chrono::seconds(1));
                    closer_wake_.wait_for(held, stop, wait, [] { return false; });
                } else {
                    closer_wake_.wait(held, stop, [this] { return reader_added_; });
                }
            }
        });
    }
    closer_wake_.notify_one();
}

}  // namespace tavel_app::media::cache
