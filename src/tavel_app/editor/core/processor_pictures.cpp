/*
 * Draws the monitor's picture on the processor, either by composing the active sequence at a time
 * or by decoding a single media item. A program picture is first built as a composition, then
 * drawn by the one shared compositor under the lock. That lock also guards the export flag, from
 * which the compositor's cache budget is worked out. A job that was stopped or cannot be drawn
 * gives no picture.
 */
#include "tavel_app/editor/core/processor_pictures.h"

#include <algorithm>

#include "compositor/processor/processor_parts.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/media/picture/picture.h"
#include "tavel_app/render/setup/compositions.h"

namespace tavel_app::editor::core {

ProcessorPictures::ProcessorPictures() = default;

uint64_t ProcessorPictures::held_bytes() {
    std::lock_guard lock(mutex_);
    // Until the first program picture is drawn there is no compositor, and the answer is 0.
    return compositor_ ? compositor_->cache().total() : 0;
}

// Reads the export flag without locking, so callers must already hold the mutex, as both of them
// here do.
uint64_t ProcessorPictures::budget() const {
    return exporting_ ? kMonitorCacheWhileExporting : compositor::cache::kDefaultBudget;
}

void ProcessorPictures::set_exporting(bool exporting) {
    std::lock_guard lock(mutex_);
    exporting_ = exporting;
    // With no compositor yet, the flag alone is enough, because the first drawing creates one with
    // the budget of that moment.
    if (compositor_) compositor_->set_cache_budget(budget());
}

std::optional<monitor::MonitorPicture> ProcessorPictures::render(const monitor::PictureJob& job) {
    const document::Document& doc = job.document;
    if (job.kind == monitor::PictureKind::Program) {
        const document::Sequence* sequence = commands::find_active_sequence(doc);
        if (sequence == nullptr) return std::nullopt;
        // A width of 0 is taken as 1 to keep the division below defined.
        const double width = sequence->video.width == 0 ? 1.0 : static_cast<double>(sequence->video.width);
        // Pictures are scaled down but never up: size 960 for a sequence 1920 wide gives 0.5,
        // while size 3840 would give 2 and is held at 1.
        const double scale = std::min(static_cast<double>(job.size) / width, 1.0);
        // The job's document outlives the drawing; the project is only borrowed for it.
        std::shared_ptr<const document::Project> project(std::shared_ptr<const document::Project>{}, &doc.timeline);
        // Built before the lock is taken, so other callers wait only for the drawing itself.
        auto composition = render::setup::build_frame_composition(project, *sequence, job.time, job.media_cache, scale,
                                                                   job.captions, job.stop);
        // A composition built after the stop lacks the pictures that gave up; and while another
        // drawing held the lock, a newer picture may have been asked for.
        if (job.stop.stop_requested()) return std::nullopt;
        std::lock_guard lock(mutex_);
        if (job.stop.stop_requested()) return std::nullopt;
        if (!compositor_)
            compositor_ = std::make_unique<compositor::cpu::CpuCompositor>(compositor::processor::processor_parts(budget()));
        auto bytes = render::setup::draw_frame(*compositor_, composition, job.time.to_seconds());
        if (!bytes) return std::nullopt;
        return monitor::MonitorPicture{std::move(*bytes), composition.width, composition.height};
    }
    if (!job.media_cache) return std::nullopt;
    const document::MediaItem* item = nullptr;
    for (const auto& m : *doc.timeline.media)
        if (m->id == job.source_media) item = &*m;
    if (item == nullptr) return std::nullopt;
    std::optional<media::picture::MediaPicture> picture;
    if (item->kind == document::MediaKind::video) {
        // At the microsecond, as the time reads in seconds elsewhere.
        const auto at = document::time::Rational::from_seconds(std::max(job.time.to_seconds(), 0.0), 1'000'000);
        auto found = job.media_cache->find_video_frame(item->id, item->rate, at, job.size, job.stop);
        if (found) picture = std::move(*found);
    } else if (item->kind == document::MediaKind::image) {
        picture = job.media_cache->still(item->id, job.size);
    }
    // Covers a failed decode, a media kind that is neither video nor image, and a picture without
    // pixels.
    if (!picture || !picture->pixels) return std::nullopt;
    const auto& frame = *picture->pixels;
    // The size reported is that of the decoded frame, which need not equal the size asked for.
    return monitor::MonitorPicture{media::picture::picture_to_bgra8(frame), static_cast<uint32_t>(frame.width),
                                   static_cast<uint32_t>(frame.height)};
}

}  // namespace tavel_app::editor::core
