/*
 * Fills a shared picture cache from video files and answers lookups in it. A job takes its
 * requests in turn, opens a reader for each, walks the grid indices in time order and gives each
 * index a cached coarser picture, a decoded one or the picture before it. The cache is touched
 * under shared.lock, while opening and decoding run without it, so a lookup never has to wait for
 * a decode.
 */
#include "tavel_app/editor/timeline/picture_job.h"

#include <algorithm>

#include "logging/log.h"

namespace tavel_app::editor::timeline {

namespace {

constexpr const char* kLog = "tavel_app::editor::timeline";

// A picture of a coarser level at the same time, which the finer level can take as it is.
std::shared_ptr<const Picture> coarser_at(SharedPictures& shared, uint64_t media, int32_t level, uint64_t index) {
    // The caller must hold shared.lock. Index j at level L lies at j * 2^L seconds, so a coarser
    // level has the same time just when j divides by 2^shift: level 0 index 4 is level 1 index 2,
    // both at 4 s.
    for (int32_t coarser = level + 1; coarser <= 12; ++coarser) {
        const int32_t shift = coarser - level;
        if (shift >= 63 || index % (uint64_t{1} << shift) != 0)
            continue;
        if (auto found = shared.cache.get({media, coarser, index >> shift}))
            return *found;
    }
    return nullptr;
}

void store(SharedPictures& shared, const PictureKey& key, std::shared_ptr<const Picture> picture) {
    // Read before the move below empties the pointer.
    const uint64_t cost = picture->bgra.size();
    std::vector<std::shared_ptr<const Picture>> left;
    {
        std::lock_guard guard(shared.lock);
        left = shared.cache.insert(key, std::move(picture), cost);
    }
    // What left the cache is freed here, outside the lock.
}

}  // namespace

// The result shares ownership, so the picture stays valid for the caller even if the cache drops
// it later.
std::shared_ptr<const Picture> cached_picture(SharedPictures& shared, const PictureKey& key) {
    std::lock_guard guard(shared.lock);
    std::optional<std::shared_ptr<const Picture>> found = shared.cache.get(key);
    return found ? *found : nullptr;
}

std::vector<std::pair<uint64_t, int32_t>> run_picture_job(std::vector<PictureRequest> requests, SharedPictures& shared,
                                                          const OpenPictureReader& open) {
    std::vector<std::pair<uint64_t, int32_t>> result;
    for (PictureRequest& request : requests) {
        auto reader = open(request.path);
        if (!reader) {
            logging::log(logging::Level::Info, kLog, "no thumbnails: {}", reader.error());
            result.emplace_back(request.media, request.level);
            continue;
        }
        const double duration = (*reader)->duration();
        // Ascending order makes the previous picture the nearest earlier one, and removing
        // duplicates saves repeated decodes.
        std::sort(request.indices.begin(), request.indices.end());
        request.indices.erase(std::unique(request.indices.begin(), request.indices.end()), request.indices.end());
        bool stored = false;
        std::optional<std::string> failure;
        // Starts empty for each request, so a gap cannot borrow a picture from another file.
        std::shared_ptr<const Picture> previous;
        for (uint64_t j : request.indices) {
            const PictureKey key{request.media, request.level, j};
            std::shared_ptr<const Picture> reused;
            {
                std::lock_guard guard(shared.lock);
                reused = coarser_at(shared, request.media, request.level, j);
                if (reused)
                    shared.cache.insert(key, reused, reused->bgra.size());
            }
            if (reused) {
                stored = true;
                previous = reused;
                continue;
            }
            double t = std::ldexp(static_cast<double>(j), request.level);
            // At or past a known end, step back 1 ms: index 10 at level 0 in a 10 s file reads
            // 9.999. An unknown duration of 0 skips this.
            if (duration > 0 && t >= duration)
                t = std::max(duration - 0.001, 0.0);
            auto picture = (*reader)->picture_at(t);
            if (!picture) {
                // Ends this request only; pictures already stored stay in the cache.
                failure = picture.error();
                break;
            }
            std::shared_ptr<const Picture> made;
            if (*picture)
                made = std::make_shared<const Picture>(std::move(**picture));
            else if (previous)
                made = previous;
            else
                continue;
            store(shared, key, made);
            stored = true;
            previous = std::move(made);
        }
        if (failure) {
            logging::log(logging::Level::Info, kLog, "no thumbnails: {}", *failure);
            result.emplace_back(request.media, request.level);
        } else if (!stored) {
            // Also reached with an empty index list; reported without a log line.
            result.emplace_back(request.media, request.level);
        }
    }
    return result;
}

}  // namespace tavel_app::editor::timeline
