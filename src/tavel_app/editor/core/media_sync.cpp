/*
 * Keeps the active tab's media data in step with its project. sync makes the cache if needed,
 * finds the files again when the media or the project folder changed, forgets decoded sound that
 * is no longer used, then starts background jobs for posters and waveforms. Results come back
 * through the UI executor and are stored by session id, since the tab may have closed meanwhile.
 * The requested and pending sets keep repeated syncs from starting the same job twice.
 */
#include "tavel_app/editor/core/media_sync.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "l10n/catalogue.h"
#include "l10n/editor_text.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/media/picture/picture.h"

namespace tavel_app::editor::core {

namespace {

constexpr uint32_t kPosterFit = 320;
constexpr uint32_t kPosterWidth = 192;

std::optional<std::filesystem::path> project_folder(const tab::DocumentTab& tab) {
    if (!tab.path)
        return std::nullopt;
    return tab.path->parent_path();
}

// Two missing folders count as the same, so a tab without a path is not searched again at each
// sync. Gaining a path makes them differ, which starts a full search.
bool same_folder(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b) {
    if (!a || !b)
        return !a && !b;
    return media::cache::same_path(*a, *b);
}

// Visits an id once per clip, so one used twice comes twice; the callers remove repeats. Clips
// whose source is not media are skipped.
template <typename Visit>
void for_each_media_clip(const document::SharedList<document::Track>& tracks, Visit&& visit) {
    for (const auto& track : *tracks)
        for (const auto& clip : *track->clips)
            if (const auto* media = std::get_if<document::ClipSource::Media>(&clip->source.value))
                visit(media->media);
}

}  // namespace

// A tenth of the way in, held between 0 and 1 s: a 4 s item gives 0.4 s, a 30 s item 1 s, and a
// negative duration 0.
double poster_time(const document::MediaItem& item) {
    return std::min(std::max(item.duration.to_seconds(), 0.0) / 10.0, 1.0);
}

// Runs in the background and works only from its arguments. An item that gives no picture is left
// out, so the result can be shorter than the requests; each poster carries its media id for that
// reason.
std::vector<Poster> poster_job(media::cache::MediaCache& cache, const std::vector<PosterRequest>& requests) {
    std::vector<Poster> out;
    for (const PosterRequest& request : requests) {
        std::optional<media::picture::MediaPicture> picture =
            request.kind == document::MediaKind::image ? cache.still(request.media, kPosterFit)
                                                       : cache.video_frame(request.media, request.rate, request.time,
                                                                           kPosterFit);
        if (!picture || !picture->pixels)
            continue;
        auto image = std::make_shared<tab::Picture>();
        image->width = static_cast<int>(picture->pixels->width);
        image->height = static_cast<int>(picture->pixels->height);
        // Must come before the downscale, which takes the picture's contents away by move.
        image->bgra = media::picture::picture_to_bgra8(*picture->pixels);
        media::picture::MediaPicture small = media::picture::downscale_picture(std::move(*picture), kPosterWidth);
        out.push_back(Poster{request.media, std::move(image), std::move(small)});
    }
    return out;
}

MediaSync::MediaSync(tab::Editor& editor, MediaSyncServices services)
    : editor_(editor), services_(std::move(services)) {}

void MediaSync::sync() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (!tab)
        return;
    const document::Document& doc = tab->current_project();
    const auto& media = *doc.timeline.media;
    if (!tab->media_cache && services_.make_cache)
        tab->media_cache = services_.make_cache();
    if (!tab->media_cache)
        return;
    const std::optional<std::filesystem::path> folder = project_folder(*tab);

    bool full = !tab->media_sync_key || tab->media_sync_key->media_count != media.size() ||
                !same_folder(tab->media_sync_key->project_folder, folder);
    // Catches a change that leaves the count alone, such as one item removed and another added.
    // Items already known to be missing do not count, or each sync would search for them again.
    if (!full) {
        for (const auto& item : media)
            if (!tab->media_cache->path_of(item->id) &&
                std::find(tab->missing_media.begin(), tab->missing_media.end(), item->id) == tab->missing_media.end()) {
                full = true;
                break;
            }
    }
    if (full) {
        tab->media_sync_key = tab::MediaSyncKey{media.size(), folder};
        commands::MediaLocations located = services_.locate(media, folder);
        tab->media_cache->set_paths({located.found.begin(), located.found.end()});
        // The toast comes only when the list goes from empty to not empty, so a project that still
        // lacks files is not announced at each search.
        const bool none_before = tab->missing_media.empty();
        tab->missing_media = std::move(located.missing);
        if (none_before && !tab->missing_media.empty() && services_.toast)
            services_.toast(std::string(l10n::text(l10n::EditorText::MediaFilesMissing)));
    }

    // Every clip is walked only when there is decoded sound that might be no longer used.
    if (const std::vector<uint64_t> sounds = tab->media_cache->sound_ids(); !sounds.empty()) {
        // Gathered from all sequences, not just the active one, so switching sequences does not
        // lose their sound. The item in the source monitor counts as used too.
        std::unordered_set<uint64_t> used;
        for (const auto& sequence : *doc.timeline.sequences) {
            for_each_media_clip(sequence->video_tracks, [&](uint64_t id) { used.insert(id); });
            for_each_media_clip(sequence->audio_tracks, [&](uint64_t id) { used.insert(id); });
        }
        if (tab->source)
            used.insert(tab->source->media);
        for (uint64_t id : sounds)
            if (!used.contains(id))
                tab->media_cache->forget_sound(id);
    }

    if (services_.executor) {
        request_posters(*tab, doc);
        request_waveforms(*tab, doc);
    }
}

void MediaSync::request_posters(tab::DocumentTab& tab, const document::Document& doc) {
    std::vector<PosterRequest> batch;
    auto& caches = tab.caches;
    for (const auto& item : *doc.timeline.media) {
        // Missing items are passed over without being marked as requested, so they can still get a
        // poster once their file is found.
        if (item->kind == document::MediaKind::audio || caches.posters.contains(item->id) ||
            caches.posters_requested.contains(item->id) ||
            std::find(tab.missing_media.begin(), tab.missing_media.end(), item->id) != tab.missing_media.end())
            continue;
        batch.push_back(PosterRequest{item->id, item->kind, item->rate, poster_time(*item)});
    }
    if (batch.empty())
        return;
    // Marked before the job starts, so a sync during the work does not ask again. store_posters
    // leaves the marks in place, so an item that gave no picture is not retried while its mark
    // stands.
    for (const PosterRequest& r : batch)
        caches.posters_requested.insert(r.media);
    monitor::Executor* executor = services_.executor;
    std::weak_ptr<bool> alive = alive_;
    // The cache and the poster function are captured as the job's own, so the work needs neither
    // the tab nor this object; this is used only after the alive check in the UI task.
    executor->run_in_background([this, executor, alive, cache = tab.media_cache, make = services_.posters,
                                 session = tab.session_id, batch = std::move(batch)] {
        auto made = std::make_shared<std::vector<Poster>>(make(*cache, batch));
        executor->post_to_ui([this, alive, session, made] {
            if (alive.lock())
                store_posters(session, std::move(*made));
        });
    });
}

void MediaSync::request_waveforms(tab::DocumentTab& tab, const document::Document& doc) {
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    if (!sequence || !services_.waveform)
        return;
    std::vector<uint64_t> ids;
    for_each_media_clip(sequence->audio_tracks, [&](uint64_t id) {
        // Keeps the order of first use on the sound tracks.
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    });
    auto& caches = tab.caches;
    for (uint64_t id : ids) {
        // An empty result is stored as well and counts as present, so a file that gave no waveform
        // is not read again.
        if (caches.waveforms.contains(id) || caches.waveforms_pending.contains(id))
            continue;
        std::optional<std::filesystem::path> path = tab.media_cache->path_of(id);
        // Not marked as pending, so a later sync tries again once the path is known.
        if (!path)
            continue;
        caches.waveforms_pending.insert(id);
        monitor::Executor* executor = services_.executor;
        std::weak_ptr<bool> alive = alive_;
        // One job per file, so each waveform appears as soon as it is ready, unlike the posters,
        // which arrive as one batch.
        executor->run_in_background([this, executor, alive, make = services_.waveform, session = tab.session_id, id,
                                     path = std::move(*path)] {
            auto made = std::make_shared<std::optional<std::shared_ptr<const media::waveform::Waveform>>>(make(path));
            executor->post_to_ui([this, alive, session, id, made] {
                if (alive.lock())
                    store_waveform(session, id, std::move(*made));
            });
        });
    }
}

void MediaSync::store_posters(uint32_t session_id, std::vector<Poster> posters) {
    // If the tab has closed, the posters are simply dropped.
    tab::DocumentTab* tab = editor_.tab_with_session(session_id);
    if (!tab)
        return;
    for (Poster& p : posters) {
        tab->caches.posters[p.media] = std::move(p.image);
        tab->caches.poster_pictures[p.media] = std::move(p.picture);
    }
    if (services_.notify)
        services_.notify();
}

void MediaSync::store_waveform(uint32_t session_id, uint64_t media,
                               std::optional<std::shared_ptr<const media::waveform::Waveform>> waveform) {
    tab::DocumentTab* tab = editor_.tab_with_session(session_id);
    if (!tab)
        return;
    // Cleared whether or not a waveform was made; from here the entry in waveforms is what
    // prevents another request.
    tab->caches.waveforms_pending.erase(media);
    tab->caches.waveforms[media] = std::move(waveform);
    if (services_.notify)
        services_.notify();
}

}  // namespace tavel_app::editor::core
