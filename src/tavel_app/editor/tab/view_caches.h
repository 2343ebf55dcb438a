#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tavel_app/editor/history/history.h"
#include "tavel_app/media/cache/frame_cache.h"
#include "tavel_app/media/picture/media_picture.h"
#include "tavel_app/media/waveform/waveform.h"

// The per-document caches of the views: the pictures and sounds prepared in the background for
// the media panel and the timeline, and the timeline's own picture state.
namespace tavel_app::editor::tab {

// A small picture in memory, 8-bit BGRA rows packed tightly.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
    // Every alpha is 255 (a video frame), which draws without blending.
    bool opaque = false;
};

// One timeline picture of one media item at one level and grid index.
struct PictureKey {
    uint64_t media = 0;
    int32_t level = 0;
    uint64_t index = 0;
    friend auto operator<=>(const PictureKey&, const PictureKey&) = default;
};
struct PictureKeyHash {
    size_t operator()(const PictureKey& k) const {
        size_t h = std::hash<uint64_t>()(k.media);
        h = h * 1'000'003 ^ std::hash<int32_t>()(k.level);
        return h * 1'000'003 ^ std::hash<uint64_t>()(k.index);
    }
};

inline constexpr uint64_t kPictureBudget = 100'663'296;

// Shared by a tab's UI thread and its picture job; each side holds the lock only to look up or to
// store, never while a file opens or decodes.
struct SharedPictures {
    std::mutex lock;
    media::cache::FrameCache<std::shared_ptr<const Picture>, PictureKey, PictureKeyHash> cache{kPictureBudget};
};

// What the last full synchronisation of the media cache was made for.
struct MediaSyncKey {
    uint64_t media_count = 0;
    std::optional<std::filesystem::path> project_folder;
};

struct ViewCaches {
    // Media panel posters (also the timeline's still tiles) and the same posters as linear
    // pictures for the look previews. An id stays requested for the tab's life, so a poster that
    // cannot be made is not asked for again.
    std::unordered_map<uint64_t, std::shared_ptr<const Picture>> posters;
    std::unordered_map<uint64_t, media::picture::MediaPicture> poster_pictures;
    std::unordered_set<uint64_t> posters_requested;
    // The waveforms of the sound files on the audio tracks of the sequence in view; none for a
    // file whose sound could not be read.
    std::unordered_map<uint64_t, std::optional<std::shared_ptr<const media::waveform::Waveform>>> waveforms;
    std::unordered_set<uint64_t> waveforms_pending;

    // The timeline's pictures: shared with the picture job, and those already handed to drawing.
    std::shared_ptr<SharedPictures> pictures = std::make_shared<SharedPictures>();
    std::unordered_map<PictureKey, std::shared_ptr<const Picture>, PictureKeyHash> images;
    // (media, level) pairs whose pictures failed lately, with the instant the job reported them.
    std::map<std::pair<uint64_t, int32_t>, history::Instant> recently_failed;
    bool picture_job = false;
};

}  // namespace tavel_app::editor::tab
