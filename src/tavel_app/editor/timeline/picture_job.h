#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavel_app/editor/timeline/paint_list.h"
#include "tavel_app/editor/tab/view_caches.h"

// The timeline's background pictures: the cache the job fills and the UI reads, and the job.
namespace tavel_app::editor::timeline {

using tab::kPictureBudget;
using tab::PictureKey;
using tab::PictureKeyHash;
using tab::SharedPictures;

struct PictureRequest {
    std::filesystem::path path;
    uint64_t media = 0;
    int32_t level = 0;
    std::vector<uint64_t> indices;
};

// What the job reads a file with; opened, read and dropped without the cache's lock.
class PictureReader {
  public:
    virtual ~PictureReader() = default;
    // Seconds; 0 when unknown.
    virtual double duration() const = 0;
    // The picture showing at the time, fitted into 224 x 56; none when the stream has no frame there.
    virtual std::expected<std::optional<Picture>, std::string> picture_at(double seconds) = 0;
};
using OpenPictureReader =
    std::function<std::expected<std::unique_ptr<PictureReader>, std::string>(const std::filesystem::path&)>;

// The (media, level) pairs of requests that failed or stored nothing. Failures log "no thumbnails".
std::vector<std::pair<uint64_t, int32_t>> run_picture_job(std::vector<PictureRequest> requests, SharedPictures& shared,
                                                          const OpenPictureReader& open);

// The UI side's lookup (it marks the picture recently used).
std::shared_ptr<const Picture> cached_picture(SharedPictures& shared, const PictureKey& key);

}  // namespace tavel_app::editor::timeline
