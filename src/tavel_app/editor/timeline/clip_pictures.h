#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/document.h"
#include "tavel_app/editor/tab/editor.h"
#include "tavel_app/editor/timeline/paint_list.h"
#include "tavel_app/editor/timeline/picture_job.h"

// What the timeline draws inside its clips from a tab's caches, and the background job that
// fills the picture cache with what a render found missing.
namespace tavel_app::editor::timeline {

using PictureFailures = std::vector<std::pair<uint64_t, int32_t>>;

// Above this many pictures handed to drawing, a tab's image cache starts again empty.
inline constexpr size_t kImageCacheLimit = 4000;

// The paint list's contents hook for one render of one tab: pictures, a still's tiles or a
// waveform, with the indices it could not find collected as requests.
class ClipContents {
  public:
    ClipContents(tab::DocumentTab& tab, const document::Document& document, double zoom);
    void operator()(const ClipBox& box, std::vector<TimelineShape>& out);
    std::vector<PictureRequest>& requests() { return requests_; }

  private:
    void picture_strip(const ClipBox& box, const document::MediaItem& item, std::vector<TimelineShape>& out);
    void still(const ClipBox& box, const document::MediaItem& item, std::vector<TimelineShape>& out);

    tab::DocumentTab& tab_;
    double zoom_;
    std::unordered_map<uint64_t, const document::MediaItem*> media_;
    std::vector<PictureRequest> requests_;
};

// How a picture job runs: the work off the UI thread, the answer back on it, and the reader.
struct PictureJobRunner {
    std::function<void(std::function<void()>)> run_in_background;
    std::function<void(std::function<void()>)> post_to_ui;
    OpenPictureReader open;
};

// After all clips of a render: starts one job for the requests unless the tab's job is running
// or all of them failed within the last 10 seconds. `finished` gets the tab's session id and the
// job's failures on the UI thread. True when a job started.
bool start_picture_job(tab::DocumentTab& tab, std::vector<PictureRequest> requests, history::Instant now,
                       const PictureJobRunner& runner,
                       std::function<void(uint32_t session_id, PictureFailures failures)> finished);

// The job's end on the editor: the tab with the session id (none when it was closed) is idle
// again and remembers the failures from `now`. The caller redraws either way.
void finish_picture_job(tab::Editor& editor, uint32_t session_id, const PictureFailures& failures,
                        history::Instant now);

}  // namespace tavel_app::editor::timeline
