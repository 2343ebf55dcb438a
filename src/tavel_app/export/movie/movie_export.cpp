#include "tavel_app/export/movie/movie_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <thread>

#include <tbb/task_arena.h>

#include "compositor/export_worker/frame_renderer.h"
#include "platform/files/write_file_atomically.h"
#include "platform/memory/memory.h"
#include "document/time/frame_rate.h"
#include "tavel_app/export/faststart/fast_start.h"
#include "tavel_app/export/sink/sink_writer.h"
#include "tavel_app/media/picture/picture.h"

namespace tavel_app::export_::movie {
namespace {

namespace fs = std::filesystem;
using common::media_error::MediaError;
using settings::ExportSettings;
using sound::ExportSound;

ExportFailure failure(std::string reason) {
    return {false, std::move(reason)};
}

MediaError system_error(int code) {
    return MediaError::io(common::IoError::from_errno(code));
}

// The path of an open descriptor, as the system names it.
std::expected<fs::path, MediaError> path_of(int fd) {
    std::error_code error;
    fs::path path = fs::read_symlink(fs::path("/proc/self/fd") / std::to_string(fd), error);
    if (error)
        return std::unexpected(system_error(error.value()));
    return path;
}

// The encoder's file beside the reserved one, removed unless it took the reserved file's place.
class EncoderFile {
  public:
    static std::expected<EncoderFile, MediaError> create(fs::path path) {
        // Never an existing name, a planted link included; the owner's alone until it is done.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return std::unexpected(system_error(errno));
        return EncoderFile(std::move(path), fd);
    }
    EncoderFile(EncoderFile&& other) noexcept
        : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), kept_(std::exchange(other.kept_, true)) {}
    EncoderFile& operator=(EncoderFile&&) = delete;
    ~EncoderFile() {
        close();
        if (!kept_) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }

    int fd() const { return fd_; }
    const fs::path& path() const { return path_; }
    std::expected<void, MediaError> close() {
        if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0)
            return std::unexpected(system_error(errno));
        return {};
    }
    void keep() { kept_ = true; }

  private:
    EncoderFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    fs::path path_;
    int fd_ = -1;
    bool kept_ = false;
};

// The finished movie in the reserved file's place, with the bits (and owner) the reserved file
// was given for the target, on disk.
std::expected<void, MediaError> take_reserved_place(EncoderFile& encoder, const platform::files::OutputFile& reserved,
                                                    const fs::path& reserved_path) {
    struct stat wanted {};
    if (::fstat(reserved.fd(), &wanted) != 0)
        return std::unexpected(system_error(errno));
    int fd = ::open(encoder.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(system_error(errno));
    int failed = 0;
    if (::fchown(fd, wanted.st_uid, wanted.st_gid) != 0 && errno != EPERM)
        failed = errno;
    if (!failed && ::fchmod(fd, wanted.st_mode & 07777) != 0)
        failed = errno;
    if (!failed && ::fsync(fd) != 0)
        failed = errno;
    ::close(fd);
    if (failed)
        return std::unexpected(system_error(failed));
    if (::rename(encoder.path().c_str(), reserved_path.c_str()) != 0)
        return std::unexpected(system_error(errno));
    encoder.keep();
    return {};
}

uint64_t frame_count(const ExportSettings& s) {
    if (!s.has_picture())
        return 0;
    return static_cast<uint64_t>(document::time::ceil_duration_frames(document::time::FramedDuration{s.rate, s.duration}));
}

// Encodes everything into the encoder's file beside the reserved one, then puts it in its place.
std::expected<void, MediaError> encode_into(platform::files::OutputFile& reserved, const ExportSettings& s,
                                            std::optional<pipeline::FrameReceiver>& frames,
                                            const pipeline::ExportFrameSource* source, ExportSound* sound,
                                            ExportProgress& progress, const ExportSources& sources,
                                            std::optional<std::string>& warning) {
    if (s.container == settings::Container::Mov)
        return std::unexpected(MediaError::codec_unavailable(kMovNeedsMacos));
    auto reserved_path = path_of(reserved.fd());
    if (!reserved_path)
        return std::unexpected(reserved_path.error());
    fs::path encoder_path = *reserved_path;
    encoder_path.replace_extension("mf.tmp");
    auto encoder = EncoderFile::create(encoder_path);
    if (!encoder)
        return std::unexpected(encoder.error());

    {
        auto sink = sink::SinkWriter::open(encoder->fd(), s, sound);
        if (!sink)
            return std::unexpected(sink.error());
        const uint64_t n = frame_count(s);
        for (uint64_t i = 0; i < n; ++i) {
            if (progress.cancelled())
                return std::unexpected(MediaError::cancelled());
            auto frame = frames->receive(i);
            if (!frame) {
                // Frames that stopped on a fault of the source say why.
                if (auto failed = source ? source->failure() : std::nullopt)
                    return std::unexpected(MediaError::invalid(std::move(*failed)));
                return std::unexpected(frame.error());
            }
            media::info::ColourInfo colour = media::picture::kDefaultColour;
            colour.full_range = s.full_range;
            auto bgra = media::picture::nv12_to_bgra(*frame, colour);
            if (!bgra)
                return std::unexpected(bgra.error());
            if (auto written = sink->write_frame(i, *bgra); !written)
                return written;
            progress.progress(0.1f + static_cast<float>(i + 1) / static_cast<float>(n) * 0.98f * 0.9f);
        }
        // The composition thread covers more frames than the movie has; stopping it now keeps
        // those spare frames from taking the processors while the encoder finishes.
        frames.reset();
        if (progress.cancelled())
            return std::unexpected(MediaError::cancelled());
        // Without a picture the whole mix is made here, as it is encoded: a second at a time, so
        // that a cancel is heard.
        for (uint64_t at = sink->sound_written(); !s.has_picture() && at < sink->sound_total();) {
            at = std::min(sink->sound_total(), at + s.sample_rate);
            if (auto written = sink->write_sound(at); !written)
                return written;
            if (progress.cancelled())
                return std::unexpected(MediaError::cancelled());
        }
        if (auto finished = sink->finish(); !finished)
            return finished;
        progress.progress(1.0f);
    }
    if (auto closed = encoder->close(); !closed)
        return closed;
    if (s.fast_start) {
        auto started = sources.fast_start ? sources.fast_start(encoder->path()) : faststart::try_fast_start(encoder->path());
        if (!started)
            warning = faststart::report_without_fast_start(started.error());
    }
    return take_reserved_place(*encoder, reserved, *reserved_path);
}

}  // namespace

std::expected<ExportOutcome, ExportFailure> export_movie(std::shared_ptr<const document::Document> document,
                                                         const ExportRequest& request, ExportProgress& progress,
                                                         const ExportSources& sources) {
    auto built = settings::build_export_settings(*document, request);
    if (!built)
        return std::unexpected(failure(built.error()));
    const ExportSettings& s = built->settings;
    // Before anything is drawn or mixed: a target that cannot be written, or that is one of the
    // project's own files, would only fail (or be destroyed) after all that work.
    if (auto target = settings::check_export_target(*document, request.target); !target)
        return std::unexpected(failure(to_string(target.error())));

    std::optional<pipeline::FrameReceiver> frames;
    std::shared_ptr<pipeline::ExportFrameSource> frame_source;
    if (s.has_picture() && sources.frames) {
        FrameSourceRequest wanted{document, built->sequence->id, built->start, s.rate, s.width, s.height,
                                  request.burn_captions};
        if (auto source = sources.frames(wanted)) {
            frame_source = source;
            // The composition thread's count covers the exact count with room to spare; frames
            // past the exact count would never be taken, only drawn in the encoder's way.
            double seconds = s.duration.to_seconds();
            auto compose = static_cast<uint64_t>(std::max(1.0, std::ceil(s.rate.fps() * seconds))) + 16;
            compose = std::min(compose, frame_count(s));
            // Asking for the device makes it on first need; a software renderer does not count.
            const bool gpu = compositor::export_worker::export_device() != nullptr;
            const pipeline::DrawThreads draw = pipeline::plan_draw_threads(
                std::thread::hardware_concurrency(), gpu, platform::memory::available_memory(), s.width, s.height,
                sources.held_elsewhere);
            unsigned threads = sources.draw_threads.value_or(draw.count);
            frames.emplace(pipeline::start_frame_pipeline(
                std::move(source), {compose, s.width, s.height, threads, draw.cache_budget, gpu}));
        }
    }

    std::optional<ExportSound> sound;
    if (s.has_sound() && sources.sound) {
        Rational end = built->start + built->duration;
        auto mixed = sources.sound(*document, *built->sequence, s.sample_rate, built->start, end, [&](float x) {
            progress.progress(x * 0.1f);
            return !progress.cancelled();
        });
        if (!mixed) {
            if (progress.cancelled() || mixed.error().kind() == common::audio_core::AudioError::Kind::Cancelled)
                return std::unexpected(ExportFailure{true, {}});
            return std::unexpected(failure(to_string(mixed.error())));
        }
        sound.emplace(std::move(*mixed));
    }

    if (auto checked = settings::check_export_settings(s, frames.has_value(), sound.has_value()); !checked)
        return std::unexpected(failure(to_string(checked.error())));

    ExportSound* mix = sound ? &*sound : nullptr;
    std::optional<std::string> warning;
    auto written = platform::files::write_file_atomically(request.target, [&](platform::files::OutputFile& reserved) {
        return encode_into(reserved, s, frames, frame_source.get(), mix, progress, sources, warning);
    });
    if (!written) {
        if (written.error().kind() == MediaError::Kind::Cancelled)
            return std::unexpected(ExportFailure{true, {}});
        return std::unexpected(failure(to_string(written.error())));
    }
    ExportOutcome outcome{request.target, std::nullopt, std::move(warning)};
    std::error_code error;
    if (uintmax_t bytes = fs::file_size(request.target, error); !error)
        outcome.bytes = bytes;
    return outcome;
}

jobs::BodyResult<ExportJobOutcome> run_export_job(ExportJob job, jobs::JobHandle& handle) {
    using jobs::BodyEnd;
    class JobProgress : public ExportProgress {
      public:
        explicit JobProgress(jobs::JobHandle& handle) : handle_(handle) {}
        void progress(float fraction) override { handle_.set_progress(fraction); }
        bool cancelled() override { return handle_.is_cancelled(); }

      private:
        jobs::JobHandle& handle_;
    };

    if (handle.is_cancelled())
        return {BodyEnd::Cancelled, {}, std::unexpected(ExportFailure{true, {}})};
    JobProgress progress(handle);
    // An export is background work within the program: its parallel work (here, and on the frame
    // pipeline's threads) goes to arenas that the pool's workers serve after the editor's (the
    // monitor's pictures), so that playing during an export keeps its frame. Its threads keep
    // their place beside other programs: lowered below them, an export on a machine busy with
    // something else (a compile) all but stopped.
    tbb::task_arena beneath(tbb::task_arena::automatic, 1, tbb::task_arena::priority::low);
    ExportJobOutcome outcome = beneath.execute(
        [&] { return export_movie(std::move(job.document), job.request, progress, job.sources); });
    if (outcome)
        return {BodyEnd::Finished, {}, std::move(outcome)};
    if (outcome.error().cancelled)
        return {BodyEnd::Cancelled, {}, std::move(outcome)};
    std::string reason = outcome.error().reason;
    return {BodyEnd::Failed, std::move(reason), std::move(outcome)};
}

}  // namespace tavel_app::export_::movie
