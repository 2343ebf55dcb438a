#pragma once

#include <cstdint>
#include <filesystem>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"
#include "jobs/job.h"
#include "jobs/job_board.h"
#include "document/document.h"
#include "tavel_app/export/pipeline/frame_pipeline.h"
#include "tavel_app/export/settings/settings.h"
#include "tavel_app/export/sound/sound_blocks.h"

namespace tavel_app::export_::movie {

using settings::ExportRequest;
using settings::Rational;

// Where an export reports to; called on the export's thread only.
class ExportProgress {
  public:
    virtual ~ExportProgress() = default;
    virtual void progress(float fraction) = 0;
    virtual bool cancelled() = 0;
};

struct ExportOutcome {
    std::string target;             // as the request gave it
    std::optional<uint64_t> bytes;  // the size of the file now at the target
    // A problem that did not fail the export: the movie stayed without fast start.
    std::optional<std::string> warning{};
};

struct ExportFailure {
    bool cancelled = false;
    std::string reason;  // empty when cancelled
};

// What the frame source of one export is made from.
struct FrameSourceRequest {
    std::shared_ptr<const document::Document> document;
    uint64_t sequence = 0;
    Rational start;
    settings::FrameRate rate;
    uint32_t width = 0;
    uint32_t height = 0;
    bool burn_captions = false;
};

// Makes the export's frames and its sound. The frame source is drawn by the pipeline's threads;
// the mix is called on the export's thread with the range [start, end) and a progress callback
// (share done 0..1) that answers whether to go on, and gives a sound held whole or one made as the
// encoder reads it (on the export's thread too).
struct ExportSources {
    std::function<std::shared_ptr<pipeline::ExportFrameSource>(const FrameSourceRequest&)> frames;
    std::function<std::expected<sound::ExportSound, common::audio_core::AudioError>(
        const document::Document& document, const document::Sequence& sequence, uint32_t rate, Rational start,
        Rational end, const std::function<bool(float)>& progress)>
        sound;
    // Draw threads; nothing picks them from the processors and the memory the system can give.
    std::optional<unsigned> draw_threads;
    // The bytes of frames the editor's caches hold as the export starts (its monitor's pictures
    // and drawn frames), which the export's render caches share one budget with.
    uint64_t held_elsewhere = 0;
    // The fast-start pass over the finished file; none is the real one. Tests make it fail.
    std::function<std::expected<void, common::media_error::MediaError>(const std::filesystem::path&)> fast_start;
};

inline constexpr const char* kMovNeedsMacos = "MOV export needs macOS; choose MP4";

// The active sequence as an MP4 movie or an M4A sound file at the request's target, through a
// temporary file beside it: the target is replaced whole or left as it was, and no temporary
// file stays behind.
std::expected<ExportOutcome, ExportFailure> export_movie(std::shared_ptr<const document::Document> document,
                                                         const ExportRequest& request, ExportProgress& progress,
                                                         const ExportSources& sources);

struct ExportJob {
    std::shared_ptr<const document::Document> document;
    ExportRequest request;
    ExportSources sources;
};

using ExportJobOutcome = std::expected<ExportOutcome, ExportFailure>;

// The body of an export job on the job board (jobs::JobBoard::start_job): a job whose cancel
// flag is already set ends cancelled without exporting; otherwise the export reports to the job's
// handle. The board stores the end, notifies its listeners and sends the outcome to the waiting
// task; the job's document, request and sources are released when the body returns. The body
// lowers its thread's priority for good (a job thread ends with its job).
jobs::BodyResult<ExportJobOutcome> run_export_job(ExportJob job, jobs::JobHandle& handle);

}  // namespace tavel_app::export_::movie
