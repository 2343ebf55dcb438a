// Where tracks, clips, transitions and sequences begin and end, what lies at a time, and the
// placement of clips. The records declare these; the track invariants (clips sorted by start, no
// two overlapping) are what lets the lookups use a binary search.

#include <algorithm>
#include <cmath>

#include "document/clip.h"
#include "document/sequence.h"
#include "document/track.h"

namespace document {
namespace {

using time::Rational;
using time::TimeRange;

constexpr int64_t kMicroseconds = 1'000'000;

TimeRange range_of(const Clip& clip) {
    return TimeRange{clip.start, clip.duration};
}

// The number of clips whose start is at or before t.
size_t position_of(const std::vector<Shared<Clip>>& clips, Rational t) {
    // A clip that starts exactly at t counts: with starts 0 and 2 and t = 2 the result is 2, so
    // the clip to test for t is at index result - 1.
    auto it = std::upper_bound(clips.begin(), clips.end(), t,
                               [](Rational time, const Shared<Clip>& clip) { return time < clip->start; });
    return static_cast<size_t>(it - clips.begin());
}

// Seconds as a time on the microsecond grid; +infinity is the largest time, -infinity and NaN 0.
Rational microseconds(double seconds) {
    return Rational::from_seconds(seconds, kMicroseconds);
}

// duration / 2 exactly; a denominator that cannot double is halved in precision instead.
Rational half_of(Rational duration) {
    if (duration.numerator % 2 == 0)
        return Rational::make(duration.numerator / 2, duration.denominator);
    __int128 n = duration.numerator;
    __int128 d = static_cast<__int128>(duration.denominator) * 2;
    // 3 / INT64_MAX becomes 3 over 2^64 - 2, beyond 64 bits; one pass makes it 1 / INT64_MAX, the
    // numerator cut toward zero.
    while (d > INT64_MAX) {
        n /= 2;
        d /= 2;
    }
    return Rational::make(static_cast<int64_t>(n), static_cast<int64_t>(d));
}

void shift_param(Param& param, Rational offset) {
    for (Keyframe& key : param.keys)
        key.time = Rational::sub_approx(key.time, offset);
}

}  // namespace

// On success by_id holds (id, position) pairs for now, sorted by id and then position; on false it
// is left untouched. The positions in old.by_id index moved_to, so they must belong to old.list.
bool ClipIdIndex::carried_over(const Built& old, const std::vector<Shared<Clip>>& now,
                               std::vector<std::pair<uint64_t, uint32_t>>& by_id) {
    // An edit keeps most records of a track in their order, so the old positions are mapped to the
    // new ones in one walk of both lists by start, and only the records the edit made are sorted.
    const std::vector<Shared<Clip>>& then = *old.list;
    constexpr uint32_t kGone = UINT32_MAX;
    std::vector<uint32_t> moved_to(then.size(), kGone);
    std::vector<std::pair<uint64_t, uint32_t>> added;
    size_t i = 0;
    for (size_t j = 0; j < now.size(); ++j) {
        // An old record that starts earlier than this one and is not it has gone. The walk stops
        // at equal starts, so the old version of a record replaced in place is passed over at the
        // next later start.
        while (i < then.size() && !then[i].shares_with(now[j]) && then[i]->start < now[j]->start)
            ++i;
        if (i < then.size() && then[i].shares_with(now[j])) {
            moved_to[i++] = static_cast<uint32_t>(j);
        } else {
            // With 100 records the 13th new one gives up, as 13 * 8 is over 100.
            added.emplace_back(now[j]->id, static_cast<uint32_t>(j));
            // A sort costs less than merging many new records in.
            if (added.size() * 8 > now.size())
                return false;
        }
    }
    std::ranges::sort(added);
    std::vector<std::pair<uint64_t, uint32_t>> kept;
    kept.reserve(now.size());
    uint32_t last = 0;
    uint64_t last_id = 0;
    for (const auto& [id, position] : old.by_id) {
        const uint32_t to = moved_to[position];
        if (to == kGone)
            continue;
        // Records of one id that changed their order need the sort.
        if (!kept.empty() && id == last_id && to < last)
            return false;
        kept.emplace_back(id, to);
        last = to;
        last_id = id;
    }
    by_id.resize(kept.size() + added.size());
    std::ranges::merge(kept, added, by_id.begin());
    return true;
}

// Gives the lowest position of the id on either path. The index belongs to one list, told by its
// address; Built holds that list, so the address cannot pass to another meanwhile.
std::optional<size_t> ClipIdIndex::find(const SharedList<Clip>& clips, uint64_t id) const {
    const auto& list = *clips;
    // A short track is read faster than an index is built, and holds no list.
    constexpr size_t kScanned = 32;
    if (list.size() <= kScanned) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i]->id == id)
                return i;
        }
        return std::nullopt;
    }
    std::shared_ptr<const Built> built = built_.load(std::memory_order_acquire);
    if (!built || built->list.get() != &list) {
        auto fresh = std::make_shared<Built>();
        fresh->list = clips.ptr();
        if (!built || !carried_over(*built, list, fresh->by_id)) {
            fresh->by_id.clear();
            fresh->by_id.reserve(list.size());
            for (size_t i = 0; i < list.size(); ++i)
                fresh->by_id.emplace_back(list[i]->id, static_cast<uint32_t>(i));
            std::ranges::sort(fresh->by_id);
        }
        built = std::move(fresh);
        // Built is complete before it is published. Two threads may each build one; the later
        // store stays, and each goes on with its own pointer.
        built_.store(built, std::memory_order_release);
    }
    // Position 0 sorts before every other for the id, so a repeated id gives its first clip.
    auto found = std::ranges::lower_bound(built->by_id, std::pair<uint64_t, uint32_t>{id, 0});
    if (found == built->by_id.end() || found->first != id)
        return std::nullopt;
    return found->second;
}

// Gives the run only if from is the very list it refers to and clips ends with its records,
// compared by identity. The pointer is owned by run_.
const MovedRun::Run* MovedRun::matching(const SharedList<Clip>& clips, const SharedList<Clip>& from) const {
    if (!run_ || run_->from.lock() != from.ptr())
        return nullptr;
    const std::vector<Shared<Clip>>& records = run_->records;
    const std::vector<Shared<Clip>>& now = *clips;
    if (records.size() > now.size() || records.size() > from->size())
        return nullptr;
    // The size test above keeps this from wrapping; 10 clips and 3 records compare positions 7 to
    // 9.
    const size_t first = now.size() - records.size();
    for (size_t k = 0; k < records.size(); ++k) {
        if (!now[first + k].shares_with(records[k]))
            return nullptr;
    }
    return run_.get();
}

// Looks for this very record, not an equal one. The records must be sorted by start; several may
// share a start, so those are compared in turn.
bool MovedRun::holds(const Shared<Clip>& clip) const {
    if (!run_)
        return false;
    const std::vector<Shared<Clip>>& records = run_->records;
    auto at = std::ranges::partition_point(records, [&](const Shared<Clip>& r) { return r->start < clip->start; });
    for (; at != records.end() && !(clip->start < (*at)->start); ++at) {
        if (at->shares_with(clip))
            return true;
    }
    return false;
}

Rational Track::end() const {
    const auto& list = *clips;
    if (list.empty())
        return Rational{};
    // Starting from a clip, not from 0, keeps an end before zero: a clip at -5 of length 2 gives
    // -3.
    Rational latest = list.front()->end();
    for (const Shared<Clip>& clip : list)
        latest = time::max_time(latest, clip->end());
    return latest;
}

bool Track::is_free(const TimeRange& range) const {
    const auto& list = *clips;
    size_t p = position_of(list, range.start);
    if (p > 0 && range_of(*list[p - 1]).overlaps(range))
        return false;
    if (p < list.size())
        return !range_of(*list[p]).overlaps(range);
    return true;
}

// A refusal leaves the track as it was, since the test comes before make_writable.
std::expected<void, common::media_error::MediaError> Track::insert_clip(Clip clip) {
    if (!is_free(range_of(clip))) {
        return std::unexpected(
            common::media_error::MediaError::invalid("the clip would overlap another clip on the track"));
    }
    // Taken while clip still holds its start, and as an index, which stays right if make_writable
    // copies the list.
    size_t p = position_of(*clips, clip.start);
    auto& list = clips.make_writable();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(p), Shared<Clip>(std::move(clip)));
    return {};
}

// The pointer refers into the track's list, so a change to that list can invalidate it. A time in
// a gap gives nullptr.
const Shared<Clip>* Track::clip_at(Rational t) const {
    const auto& list = *clips;
    size_t p = position_of(list, t);
    if (p == 0)
        return nullptr;
    const Shared<Clip>& candidate = list[p - 1];
    return t < candidate->end() ? &candidate : nullptr;
}

TimeRange Transition::start() const {
    Rational begin = at;
    switch (alignment) {
        case TransitionAlignment::center:
            begin = at - half_of(duration);
            break;
        case TransitionAlignment::start_at_cut:
            break;
        case TransitionAlignment::end_at_cut:
            begin = at - duration;
            break;
    }
    return TimeRange{begin, duration};
}

Clip Clip::make(uint64_t id, ClipSource source, Rational start, Rational duration) {
    Clip clip;
    clip.id = id;
    clip.source = std::move(source);
    clip.start = start;
    clip.duration = duration;
    return clip;
}

Rational Clip::end() const {
    return start + duration;
}

Rational Clip::source_time(Rational t) const {
    Rational clamped = time::min_time(time::max_time(t, start), end());
    Rational local = clamped - start;
    // A negative duration puts end() before start, and the clamp then gives a time before start.
    if (local.is_negative())
        local = Rational{};

    // A remap replaces source_in, speed and reverse altogether; its value is source seconds, and
    // one that is neither number nor boolean gives 0.
    if (time_remap) {
        ParamValue v = time_remap->value_at(local);
        double seconds = 0.0;
        if (const double* n = std::get_if<double>(&v.value)) {
            seconds = *n;
        } else if (const bool* b = std::get_if<bool>(&v.value)) {
            seconds = *b ? 1.0 : 0.0;
        }
        return microseconds(seconds);
    }

    const double ratio = speed.ratio;
    // At ratio 1 the time stays exact; otherwise it passes through a double and is rounded to
    // microseconds.
    Rational local_src = ratio == 1.0 ? local : microseconds(local.to_seconds() * ratio);
    if (!speed.reverse)
        return source_in + local_src;
    // Reverse counts down from the far end: source_in 1, duration 4 and local 2 give (1 + 4) - 2 =
    // 3.
    Rational length = microseconds(duration.to_seconds() * ratio);
    return (source_in + length) - local_src;
}

Rational Clip::source_length() const {
    return microseconds(duration.to_seconds() * speed.ratio);
}

// make_writable gives this clip its own transform, audio and effects, so copies of the clip keep
// their keys. The keys of time_remap are not moved.
void Clip::shift_keys(Rational offset) {
    Transform& picture = transform.make_writable();
    ClipAudio& sound = audio.make_writable();
    for (Param* param : {&picture.position, &picture.scale, &picture.rotation, &picture.anchor, &picture.opacity,
                         &sound.volume_db, &sound.pan}) {
        shift_param(*param, offset);
    }
    for (Shared<Effect>& effect : effects.make_writable()) {
        for (auto& [name, param] : effect.make_writable().params)
            shift_param(param, offset);
    }
}

Sequence Sequence::make(uint64_t id, std::string name, VideoFormat video) {
    Sequence sequence;
    sequence.id = id;
    sequence.name = std::move(name);
    sequence.video = video;
    return sequence;
}

Rational Sequence::duration() const {
    bool any = false;
    Rational latest;
    for (const SharedList<Track>* list : {&video_tracks, &audio_tracks}) {
        for (const Shared<Track>& track : **list) {
            Rational end = track->end();
            // The first end is taken as it is, so a sequence whose tracks all end before 0 has a
            // negative duration; an empty track ends at 0.
            latest = any ? time::max_time(latest, end) : end;
            any = true;
        }
    }
    return latest;
}

}  // namespace document
