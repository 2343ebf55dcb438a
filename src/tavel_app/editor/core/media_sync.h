#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavel_app/editor/commands/locate_media.h"
#include "tavel_app/editor/monitor/services.h"
#include "tavel_app/editor/tab/editor.h"

// Keeping the active tab's media cache in step with its document: the files of the media, the
// ones missing, the sounds no clip uses, and the posters and waveforms made in the background.
namespace tavel_app::editor::core {

// One poster to make: for a video, its frame at `time` seconds.
struct PosterRequest {
    uint64_t media = 0;
    document::MediaKind kind = document::MediaKind::video;
    std::optional<document::time::FrameRate> rate;
    double time = 0;
};

struct Poster {
    uint64_t media = 0;
    std::shared_ptr<const tab::Picture> image;
    media::picture::MediaPicture picture;
};

// Posters fitted to 320 pixels by the cache, drawn at that size; the picture beside each (for the
// look previews) is shrunk to at most 192 wide. A request whose picture cannot be had is left out.
std::vector<Poster> poster_job(media::cache::MediaCache& cache, const std::vector<PosterRequest>& requests);

// A tenth of the duration, at most a second.
double poster_time(const document::MediaItem& item);

struct MediaSyncServices {
    monitor::Executor* executor = nullptr;
    std::function<void(std::string)> toast;
    // The views draw again.
    std::function<void()> notify;
    std::function<commands::MediaLocations(std::span<const document::Shared<document::MediaItem>>,
                                           const std::optional<std::filesystem::path>&)>
        locate = commands::locate_media_files;
    std::function<std::vector<Poster>(media::cache::MediaCache&, const std::vector<PosterRequest>&)> posters =
        poster_job;
    std::function<std::optional<std::shared_ptr<const media::waveform::Waveform>>(const std::filesystem::path&)>
        waveform;
    // The media cache a tab gets when it has none.
    std::function<std::shared_ptr<media::cache::MediaCache>()> make_cache;
};

class MediaSync {
  public:
    MediaSync(tab::Editor& editor, MediaSyncServices services);
    MediaSync(const MediaSync&) = delete;
    MediaSync& operator=(const MediaSync&) = delete;

    // After every change of the active document, when a tab becomes active and after its media
    // were pointed at new files (clear the tab's media_sync_key first). Nothing without a tab.
    void sync();
    // The background results, for the tab with the session id; dropped once it is closed.
    void store_posters(uint32_t session_id, std::vector<Poster> posters);
    void store_waveform(uint32_t session_id, uint64_t media,
                        std::optional<std::shared_ptr<const media::waveform::Waveform>> waveform);

  private:
    void request_posters(tab::DocumentTab& tab, const document::Document& doc);
    void request_waveforms(tab::DocumentTab& tab, const document::Document& doc);

    tab::Editor& editor_;
    MediaSyncServices services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavel_app::editor::core
