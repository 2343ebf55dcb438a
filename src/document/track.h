#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/json.h"
#include "document/kept_keys.h"
#include "document/clip.h"
#include "document/param.h"
#include "document/shared.h"
#include "document/time/rational.h"
#include "document/time/time_range.h"
#include "common/media_error/media_error.h"

namespace document {

enum class TrackKind : uint8_t { video, audio };
enum class TrackRole : uint8_t { none, dialogue, music, effects, ambience };
// Where a transition lies relative to its cut.
enum class TransitionAlignment : uint8_t { center, start_at_cut, end_at_cut };

// The blend of a transition: one of the named kinds, or `other` with the name of a kind outside
// the list, kept as written.
struct TransitionKind {
    enum class Code : uint8_t {
        cross_dissolve,
        dip_to_black,
        dip_to_white,
        wipe,
        slide,
        push,
        iris,
        zoom,
        cross_fade,
        other,
    };

    Code code = Code::cross_dissolve;
    // The kind's name when code is `other`; empty for every other code.
    std::string other_name;

    static TransitionKind of(Code c) { return {c, {}}; }
    static TransitionKind other(std::string name) { return {Code::other, std::move(name)}; }

    bool operator==(const TransitionKind&) const = default;
};

// A transition on a cut of its track, placed only by the cut's time `at`.
struct Transition {
    uint64_t id = 0;
    TransitionKind kind;
    time::Rational at;
    time::Rational duration;
    TransitionAlignment alignment = TransitionAlignment::center;
    ParamMap params;

    // The range it covers: it begins at `at` - duration/2, `at` or `at` - duration by alignment.
    time::TimeRange start() const;

    bool operator==(const Transition&) const = default;
};

// The positions of a track's clips by id, built on the first lookup and kept with the very clips
// list it was built for. It holds that list, so any change of the list copies it first and the
// next lookup builds the index again; copies of a track (undo snapshots among them) share it until
// their clips change. Equality ignores it. Lookups may come from any thread.
class ClipIdIndex {
  public:
    ClipIdIndex() = default;
    ClipIdIndex(const ClipIdIndex& other) : built_(other.built_.load(std::memory_order_acquire)) {}
    ClipIdIndex& operator=(const ClipIdIndex& other) {
        built_.store(other.built_.load(std::memory_order_acquire), std::memory_order_release);
        return *this;
    }

    // The position of the first clip with the id in `clips`, or none.
    std::optional<size_t> find(const SharedList<Clip>& clips, uint64_t id) const;

    bool operator==(const ClipIdIndex&) const { return true; }

  private:
    struct Built {
        std::shared_ptr<const std::vector<Shared<Clip>>> list;
        // (id, position), by id and then position.
        std::vector<std::pair<uint64_t, uint32_t>> by_id;
    };
    mutable std::atomic<std::shared_ptr<const Built>> built_;

    // The index of `now` worked out from the one of the list it was edited from; false when
    // building it afresh is cheaper.
    static bool carried_over(const Built& old, const std::vector<Shared<Clip>>& now,
                             std::vector<std::pair<uint64_t, uint32_t>>& by_id);
};

// The last clips of a track that an edit moved along it, each by one exact delta that left every
// start savable, as new records of the clips at the same places from the end of the list they were
// moved from: the check and the undo step's measure of the edit take them as that list's records
// moved, the gaps among them unchanged, without reading them. It holds the moved records as well,
// so that none of them is changed in place afterwards: a change copies the record, and the run no
// longer matches the list. Copies of a track start without it; equality ignores it; no file has it.
class MovedRun {
  public:
    struct Run {
        // The clips list the records were moved from, and the records, in their order.
        std::weak_ptr<const std::vector<Shared<Clip>>> from;
        std::vector<Shared<Clip>> records;
        // What the records hold beyond what they share with the ones they came from.
        uint64_t record_bytes = 0;
        // Set when a record uses a sequence.
        bool uses_sequence = false;
    };

    MovedRun() = default;
    MovedRun(const MovedRun&) {}
    MovedRun(MovedRun&&) noexcept = default;
    MovedRun& operator=(const MovedRun& other) {
        if (this != &other) {
            run_.reset();
            edited_from_.reset();
        }
        return *this;
    }
    MovedRun& operator=(MovedRun&&) noexcept = default;

    void note(Run run) { run_ = std::make_unique<const Run>(std::move(run)); }
    void forget() { run_.reset(); }

    // Told of a clips list about to be replaced: the first one that another holder (an earlier
    // document) keeps is the list a later move's records may have come from.
    void replacing(const SharedList<Clip>& clips) {
        if (clips.use_count() != 1 && edited_from_.expired())
            edited_from_ = clips.ptr();
    }
    // The list that `clips` was edited from: itself while another holder keeps it, else the one
    // it replaced, if any is still held.
    std::shared_ptr<const std::vector<Shared<Clip>>> edited_from(const SharedList<Clip>& clips) const {
        return clips.use_count() != 1 ? clips.ptr() : edited_from_.lock();
    }

    // The run when the last records of `clips` are its records and `from` is the list they were
    // moved from; none otherwise.
    const Run* matching(const SharedList<Clip>& clips, const SharedList<Clip>& from) const;
    // True when the record is one of the run's, matching or not.
    bool holds(const Shared<Clip>& clip) const;

    bool operator==(const MovedRun&) const { return true; }

  private:
    std::unique_ptr<const Run> run_;
    std::weak_ptr<const std::vector<Shared<Clip>>> edited_from_;
};

// One lane of a sequence: clips sorted by start that never overlap, and the transitions on its cuts.
struct Track {
    uint64_t id = 0;
    TrackKind kind = TrackKind::video;
    std::string name;
    SharedList<Clip> clips;
    SharedList<Transition> transitions;
    bool locked = false;
    bool muted = false;
    bool solo = false;
    double volume_db = 0.0;
    double pan = 0.0;
    TrackRole role = TrackRole::none;
    // Keys of the track's JSON object that this program does not know, kept in their order.
    KeptKeys extra;

    // The latest clip end, 0 without clips.
    time::Rational end() const;
    // True when no clip overlaps the range.
    bool is_free(const time::TimeRange& range) const;
    // Places a clip after every clip that starts at or before it; a clip that would overlap another
    // is refused (Invalid) and the track stays as it was. A shared clip list is copied first.
    std::expected<void, common::media_error::MediaError> insert_clip(Clip clip);
    // The clip whose range holds the time (at a cut, the later clip), or none.
    const Shared<Clip>* clip_at(time::Rational t) const;
    // The position in clips of the first clip with the id, or none.
    std::optional<size_t> find_clip(uint64_t id) const { return clip_index.find(clips, id); }
    ClipIdIndex clip_index;
    MovedRun moved_run;

    bool operator==(const Track&) const = default;
};

}  // namespace document
