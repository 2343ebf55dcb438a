/*
 * Fills the timeline's clip boxes with waveforms, poster tiles or picture strips, and gets missing
 * strip pictures made in the background. ClipContents draws what the tab's caches hold and gathers
 * the rest as requests; start_picture_job hands those to one job per tab, and finish_picture_job
 * clears the way for the next. The picture store shared with the job is read under its lock, while
 * failures come back through a posted callback.
 */
#include "tavel_app/editor/timeline/clip_pictures.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "tavel_app/editor/timeline/pictures.h"

namespace tavel_app::editor::timeline {

namespace {

std::optional<uint64_t> media_id(const document::Clip& clip) {
    if (const auto* media = std::get_if<document::ClipSource::Media>(&clip.source.value))
        return media->media;
    return std::nullopt;
}

bool drawable(const Picture& p) {
    // Widening before multiplying keeps the product out of int range limits. A 2 by 2 picture
    // needs exactly 16 bytes; a buffer of another size is not drawn.
    return p.width > 0 && p.height > 0 && p.bgra.size() == static_cast<size_t>(p.width) * p.height * 4;
}

Rect visible_part(const ClipBox& box) {
    return {box.visible_left, box.top, box.visible_right - box.visible_left, box.height};
}

}  // namespace

// Indexes the media by id for the lookups per clip. The entries point into the document, which
// therefore has to outlive this object.
ClipContents::ClipContents(tab::DocumentTab& tab, const document::Document& document, double zoom)
    : tab_(tab), zoom_(zoom) {
    for (const auto& item : *document.timeline.media)
        media_.emplace(item->id, &*item);
}

void ClipContents::operator()(const ClipBox& box, std::vector<TimelineShape>& out) {
    const std::optional<uint64_t> id = media_id(*box.clip);
    if (!id)
        return;
    const auto found = media_.find(*id);
    if (found == media_.end())
        return;
    const document::MediaItem& item = *found->second;
    if (box.audio) {
        const auto wave = tab_.caches.waveforms.find(*id);
        // Three things can be absent: the entry while no result is in, the value when the sound
        // could not be read, and the waveform itself. In each case the clip gets no bars.
        if (wave != tab_.caches.waveforms.end() && wave->second && *wave->second)
            waveform_bars(box, **wave->second, zoom_, out);
        return;
    }
    if (item.kind == document::MediaKind::image)
        still(box, item, out);
    else
        picture_strip(box, item, out);
}

void ClipContents::still(const ClipBox& box, const document::MediaItem& item, std::vector<TimelineShape>& out) {
    const auto poster = tab_.caches.posters.find(item.id);
    if (poster == tab_.caches.posters.end() || !poster->second || !drawable(*poster->second))
        return;
    // The item's own size gives the proportions if it is known, otherwise the poster's.
    const bool sized = item.width > 0 && item.height > 0;
    const uint32_t w = sized ? item.width : static_cast<uint32_t>(poster->second->width);
    const uint32_t h = sized ? item.height : static_cast<uint32_t>(poster->second->height);
    const float height = box.height - 3;
    // The top 3 units of the box stay free. For a 1920 by 1080 item in a box 39 high, the tile is
    // 36 high and 64 wide.
    const float tile = height * (static_cast<float>(std::max<uint32_t>(w, 1)) / static_cast<float>(std::max<uint32_t>(h, 1)));
    for (float x : still_tiles(box, w, h))
        out.push_back(ImageShape{{x, box.top + 3, tile, height}, visible_part(box), poster->second});
}

void ClipContents::picture_strip(const ClipBox& box, const document::MediaItem& item,
                                 std::vector<TimelineShape>& out) {
    if (!tab_.media_cache)
        return;
    std::optional<std::filesystem::path> path = tab_.media_cache->path_of(item.id);
    if (!path)
        return;
    const PictureGrid grid = picture_grid(box, item.width, item.height, zoom_);
    const double source_in = box.clip->source_in.to_seconds();
    const double speed = box.clip->speed.ratio;
    const Rect clip = visible_part(box);
    auto& images = tab_.caches.images;
    std::vector<uint64_t> missing;
    {
        // Held for the lookups of this one strip; nothing is opened or decoded here, so the job
        // waits only briefly to store a picture.
        std::lock_guard guard(tab_.caches.pictures->lock);
        for (uint64_t j = grid.first; j < grid.first + grid.count; ++j) {
            const PictureKey key{item.id, grid.level, j};
            std::shared_ptr<const Picture> picture;
            // Pictures already drawn are found in the tab's own map first. One found only in the
            // shared cache is copied there, so it stays available even if that cache drops it.
            if (auto seen = images.find(key); seen != images.end()) {
                picture = seen->second;
            } else if (auto stored = tab_.caches.pictures->cache.get(key); stored && *stored && drawable(**stored)) {
                picture = *stored;
                images.emplace(key, picture);
            } else {
                // A stored picture that is empty or has the wrong size counts as missing too, and
                // is requested again.
                missing.push_back(j);
                continue;
            }
            const auto x = static_cast<float>(grid.left_of(j, box, source_in, speed, zoom_));
            out.push_back(ImageShape{{x, grid.top, grid.width, grid.height}, clip, std::move(picture)});
        }
    }
    // Clearing comes after the loop and harms no shape already added, since each holds its own
    // reference to its picture. Later strips refill the map from the shared cache.
    if (images.size() > kImageCacheLimit)
        images.clear();
    if (!missing.empty())
        requests_.push_back(PictureRequest{std::move(*path), item.id, grid.level, std::move(missing)});
}

bool start_picture_job(tab::DocumentTab& tab, std::vector<PictureRequest> requests, history::Instant now,
                       const PictureJobRunner& runner,
                       std::function<void(uint32_t session_id, PictureFailures failures)> finished) {
    // Requests that arrive while a job runs are dropped, not queued; a strip drawn later asks
    // again for what it still lacks.
    if (requests.empty() || tab.caches.picture_job)
        return false;
    auto& failed = tab.caches.recently_failed;
    std::erase_if(failed, [now](const auto& entry) {
        // The age is cut to whole seconds, so a failure 9.9 s old counts as 9 and still blocks,
        // while one 10 s old is forgotten.
        return std::chrono::floor<std::chrono::seconds>(now - entry.second) > std::chrono::seconds(9);
    });
    // Failures are held per media and level, so the same file can still be requested at another
    // level.
    std::erase_if(requests, [&failed](const PictureRequest& r) { return failed.contains({r.media, r.level}); });
    if (requests.empty())
        return false;
    // Set before the job is handed over: if the runner finished it at once, setting the flag
    // afterwards would leave it on and block later jobs.
    tab.caches.picture_job = true;
    // The job holds the shared pictures and the session number but no reference to the tab, so the
    // tab may close while it runs. Its captures are moved out as it runs, so it can be called only
    // once.
    auto run = [requests = std::move(requests), shared = tab.caches.pictures, open = runner.open,
                post = runner.post_to_ui, finished = std::move(finished), session = tab.session_id]() mutable {
        PictureFailures failures = run_picture_job(std::move(requests), *shared, open);
        post([finished = std::move(finished), session, failures = std::move(failures)] { finished(session, failures); });
    };
    runner.run_in_background(std::move(run));
    return true;
}

void finish_picture_job(tab::Editor& editor, uint32_t session_id, const PictureFailures& failures,
                        history::Instant now) {
    // The tab may have closed in the meantime; its result is then dropped.
    tab::DocumentTab* tab = editor.tab_with_session(session_id);
    if (!tab)
        return;
    tab->caches.picture_job = false;
    // A repeated failure overwrites the earlier instant and so starts the wait again.
    for (const auto& pair : failures)
        tab->caches.recently_failed[pair] = now;
}

}  // namespace tavel_app::editor::timeline
