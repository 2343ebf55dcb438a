#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/package/package_content.h"
#include "tavel_app/editor/tab/document_tab.h"
#include "tavel_app/media/cache/media_cache.h"

// What the monitor needs of the window and the rest of the editor, as interfaces: the shell gives
// them their Qt forms, the tests manual ones.
namespace tavel_app::editor::monitor {

// Runs work off the UI thread and brings continuations back onto it.
class Executor {
  public:
    virtual ~Executor() = default;
    virtual void run_in_background(std::function<void()> work) = 0;
    virtual void post_to_ui(std::function<void()> continuation) = 0;
};

// A monitor picture: straight sRGB in blue, green, red, alpha byte order.
struct MonitorPicture {
    std::vector<uint8_t> bgra;
    uint32_t width = 0;
    uint32_t height = 0;
};

enum class PictureKind : uint8_t { None, Program, Source };

// What one monitor picture request asks for.
struct PictureJob {
    PictureKind kind = PictureKind::Program;
    uint64_t source_media = 0;
    document::time::Rational time;
    document::Document document;
    uint64_t request = 0;
    std::shared_ptr<media::cache::MediaCache> media_cache;
    uint32_t size = 0;
    bool captions = true;
    // Asked once a newer picture is wanted: the renderer gives up at its next step and answers
    // nothing, which the monitor does not show.
    std::stop_token stop{};
};

// Composes and draws a monitor picture; runs on a background thread.
class PictureRenderer {
  public:
    virtual ~PictureRenderer() = default;
    virtual std::optional<MonitorPicture> render(const PictureJob& job) = 0;
};

// Where the picture reaches the monitor view.
struct FrameSlot {
    std::mutex mutex;
    std::optional<MonitorPicture> picture;
    uint64_t request = 0;
};

// One autosave of a tab, handed to the editor's autosave job.
struct AutosaveJob {
    uint32_t session_id = 0;
    uint64_t revision = 0;
    // The document and what its package carries, ready for the journal.
    document::package::PackageContent content;
    std::string name;
    std::optional<std::filesystem::path> original;
    int64_t saved_at = 0;
    tab::JournalChunkSet chunks;
};

// The recovery journal and record of tabs. `autosave` runs the write in the background and then
// calls done (on the UI thread) with its outcome.
class AutosaveWriter {
  public:
    virtual ~AutosaveWriter() = default;
    virtual std::expected<tab::JournalChunkSet, std::string> write_journal_chunks(uint32_t session_id) = 0;
    virtual void autosave(AutosaveJob job, std::function<void(std::expected<void, std::string>)> done) = 0;
    // The tab was saved while its journal was written: its recovery files go.
    virtual void discard(uint32_t session_id) = 0;
};

}  // namespace tavel_app::editor::monitor
