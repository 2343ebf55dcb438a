#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>
#include <optional>
#include <string>
#include <utility>

#include "document/document.h"
#include "document/package/open.h"
#include "document/package/package_content.h"
#include "document/time/rational.h"
#include "tavel_app/editor/history/history.h"
#include "tavel_app/editor/history/selection.h"
#include "tavel_app/editor/tab/view_caches.h"
#include "tavel_app/media/cache/media_cache.h"

namespace tavel_app::editor::tab {

using history::Instant;
using history::Selection;

// The current time of a tab.
using Playhead = document::time::Rational;

// The media item shown in a tab's source monitor, its In and Out marks and its position.
struct SourceMonitor {
    uint64_t media = 0;
    std::optional<document::time::Rational> in{};
    std::optional<document::time::Rational> out{};
    document::time::Rational position{};
};

// The part of the timeline in view: its start in seconds, pixels per second, width in pixels and
// how far the tracks are scrolled down.
struct TimelineView {
    double start = 0.0;
    double zoom = 40.0;
    float width = 900.0f;
    float vertical_scroll = 0.0f;
    // Set once the timeline has fitted the zoom to the sequence on its first showing.
    bool fitted = false;
};

// The chunk files already written to a tab's recovery journal for its next state.
using JournalChunkSet = std::vector<std::string>;

// The autosave bookkeeping of a tab (the first and last change are the tab's first_edit and
// last_edit).
struct AutosaveState {
    std::optional<Instant> last_autosave;
    std::optional<uint64_t> autosaved_revision;
    bool in_flight = false;
    std::optional<JournalChunkSet> prepared_chunks;
    // An autosave waits until the user has paused this long, and comes at most once per interval.
    std::chrono::milliseconds quiet_time{1000};
    std::chrono::milliseconds interval{30000};
};

// The byte budget of a tab's media cache.
inline constexpr uint64_t kMediaCacheBudget = 805'306'368;

// The value of guide_template for a document not made from a guided template.
inline constexpr uint8_t kNoGuideTemplate = 255;

// One open document. Its document is always the current undo step's snapshot; there is no separate
// working copy. A tab is saved when its history's saved step is the current one, discarded when
// the user chose not to keep the changes of its current revision, and has unsaved changes
// otherwise.
struct DocumentTab {
    explicit DocumentTab(history::History history) : history(std::move(history)) {}

    history::History history;
    // What the project file held besides the document, written back on save.
    document::package::CarriedManifest package;
    Selection selection;
    // Shown in the tab and in prompts.
    std::string name;
    // The project file; none until the first save.
    std::optional<std::filesystem::path> path;
    // The first change not yet written to the project file or the recovery journal.
    std::optional<Instant> first_edit;
    // The latest change.
    std::optional<Instant> last_edit;
    // Counts every change of the document or the selection; views and caches compare it.
    uint64_t change_count = 1;
    // Counts the changes of the document (edits, undo, redo).
    uint64_t revision = 1;
    // The revision whose changes the user chose not to save.
    std::optional<uint64_t> discarded_revision;
    // The tracks that insert and overwrite edits target.
    std::optional<uint64_t> video_target;
    std::optional<uint64_t> audio_target;
    Playhead playhead;
    // Unique within the run and never reused; names the tab's recovery files and identifies it to
    // prompts and tasks that answer later. Given by Editor::add_tab.
    uint32_t session_id = 0;
    uint8_t guide_template = kNoGuideTemplate;
    // Imported files whose import has not reported yet.
    uint64_t imports_pending = 0;
    // The bin the media panel lists; imported media join it.
    std::optional<uint64_t> shown_bin;
    // The source monitor's item (none until one is opened) and whether the monitor shows it.
    std::optional<SourceMonitor> source;
    bool source_mode = false;
    TimelineView view;
    // The media bin's folder; none shows every item. Kept when the folder goes (an undo).
    std::optional<uint64_t> bin_filter;
    AutosaveState autosave;
    // The decoded media of this project; made when first needed.
    std::shared_ptr<media::cache::MediaCache> media_cache;
    // What the last full synchronisation of the media cache was made for; none until one ran and
    // after the media were pointed at new files.
    std::optional<MediaSyncKey> media_sync_key;
    // The media whose file the last full synchronisation did not find, in the order found.
    std::vector<uint64_t> missing_media;
    ViewCaches caches;
    // Whether the first step's snapshot is known to reopen; every later step was checked when it
    // was recorded, so an edit of it need only have its changes checked.
    bool first_step_checked = false;

    // A tab over a document with the history of one step "Opened" (marked saved), as a new or
    // imported project starts: no package, no file, no change times.
    static DocumentTab opened(document::Document document, std::string name);
    // The tab of a document read from a project file or a recovery journal: a restored journal
    // counts as changed since its last save, from the moment it was restored.
    static DocumentTab from_opened(document::package::OpenedDocument opened);

    // The current undo step's snapshot; a spilled one stops the program.
    const document::Document& current_project() const { return history.current_snapshot(); }
    // The current snapshot when it is known to reopen, else null.
    const document::Document* checked_project() const {
        const bool checked = first_step_checked || history.current_index() != 0 || history.dropped_step_count() != 0;
        return checked ? &current_project() : nullptr;
    }

    bool is_saved() const { return history.is_at_saved_step(); }
    bool is_discarded() const { return discarded_revision == revision; }
    bool has_unsaved_changes() const { return !is_saved() && !is_discarded(); }
};

// The size measure every tab's history is built with.
uint64_t snapshot_size(const document::Document& snapshot, const document::Document& previous);

}  // namespace tavel_app::editor::tab
