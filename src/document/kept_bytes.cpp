#include "document/kept_bytes.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "common/saturating.h"

namespace document {
namespace {

using common::saturating_add;

// Counts the kept keys of the records of a list that the previous list does not hold, record by
// record; a record held by both is passed over with everything inside it, a record changed in
// place is looked into by `inner`.
struct Counter {
    uint64_t total = 0;
    // The records and lists themselves: what the allocator holds for each, its text included.
    uint64_t records = 0;

    // A shared_ptr made by make_shared keeps its counts beside the value.
    static constexpr uint64_t kControlBlock = 16;

    template <class T>
    static uint64_t own_bytes(const T& record) {
        uint64_t bytes = sizeof(T) + kControlBlock;
        if constexpr (requires { record.name.capacity(); }) {
            if (record.name.capacity() > std::string().capacity())
                bytes += record.name.capacity() + 1;
        }
        // A clip's settings records count with the clip that alone holds them; a moved clip shares
        // them with the one it came from.
        if constexpr (std::is_same_v<T, Clip>) {
            if (record.transform.use_count() == 1)
                bytes += sizeof(Transform) + kControlBlock;
            if (record.audio.use_count() == 1)
                bytes += sizeof(ClipAudio) + kControlBlock;
        }
        return bytes;
    }

    void kept(const KeptKeys& keys, const std::unordered_set<const void*>& before) {
        if (keys.identity() != nullptr && !before.contains(keys.identity()))
            total = saturating_add(total, json_memory_bytes(keys));
    }

    template <class T, class Inner>
    void list(const SharedList<T>& now, const SharedList<T>* then, Inner&& inner, const MovedRun* moved = nullptr) {
        if (then != nullptr && now.shares_with(*then))
            return;
        this->records = saturating_add(this->records, sizeof(std::vector<Shared<T>>) + kControlBlock +
                                                          now->capacity() * sizeof(Shared<T>));
        // A track's moved run that matches its list is counted whole: its records, which share all
        // but themselves with the ones they came from, and the run's own list of them.
        size_t walked = now->size();
        if constexpr (std::is_same_v<T, Clip>) {
            if (const MovedRun::Run* run = moved != nullptr && then != nullptr ? moved->matching(now, *then) : nullptr) {
                walked -= run->records.size();
                this->records = saturating_add(this->records, run->record_bytes + sizeof(MovedRun::Run) +
                                                                  run->records.capacity() * sizeof(Shared<T>));
            }
        }
        // An edit keeps most records where they were or one place off; the rest are looked for
        // among all of the previous list's, by a walk for the first few and then by a set.
        const std::vector<Shared<T>>* old = then != nullptr ? &then->get() : nullptr;
        std::unordered_set<const T*> records;
        std::unordered_set<const void*> extras;
        size_t misses = 0;
        constexpr size_t kWalked = 4;
        auto gather = [&] {
            if (misses++ != kWalked)
                return;
            records.reserve(old->size());
            for (const Shared<T>& o : *old) {
                records.insert(&*o);
                if constexpr (requires { o->extra; })
                    extras.insert(o->extra.identity());
            }
        };
        auto held_before = [&](size_t i, const Shared<T>& r) {
            if (old == nullptr)
                return false;
            for (size_t j : {i, i - 1, i + 1}) {
                if (j < old->size() && (*old)[j].shares_with(r))
                    return true;
            }
            // The previous list would hold a second reference: a record held once is new, as is
            // every record a move along the track copied (which the track's moved run may hold too).
            if (r.use_count() == 1)
                return false;
            if constexpr (std::is_same_v<T, Clip>) {
                if (r.use_count() == 2 && moved != nullptr && moved->holds(r))
                    return false;
            }
            gather();
            if (misses > kWalked)
                return records.contains(&*r);
            return std::ranges::any_of(*old, [&](const Shared<T>& o) { return o.shares_with(r); });
        };
        auto extra_held_before = [&](size_t i, const void* identity) {
            if constexpr (requires { (*old)[0]->extra; }) {
                if (old == nullptr)
                    return false;
                for (size_t j : {i, i - 1, i + 1}) {
                    if (j < old->size() && (*old)[j]->extra.identity() == identity)
                        return true;
                }
                gather();
                if (misses > kWalked)
                    return extras.contains(identity);
                return std::ranges::any_of(*old, [&](const Shared<T>& o) { return o->extra.identity() == identity; });
            }
            return false;
        };
        // The record at the same place, if any, is what an edit changed in place.
        for (size_t i = 0; i < walked; ++i) {
            const Shared<T>& r = (*now)[i];
            if (held_before(i, r))
                continue;
            this->records = saturating_add(this->records, own_bytes(*r));
            if constexpr (requires { r->extra; }) {
                const void* identity = r->extra.identity();
                if (identity != nullptr && !extra_held_before(i, identity))
                    total = saturating_add(total, json_memory_bytes(r->extra));
            }
            inner(*r, old != nullptr && i < old->size() ? &*(*old)[i] : nullptr);
        }
    }
};

Counter count_unshared(const Document& snapshot, const Document* previous) {
    Counter count;
    auto single = [&](const KeptKeys& now, const KeptKeys* then) {
        std::unordered_set<const void*> before;
        if (then != nullptr)
            before.insert(then->identity());
        count.kept(now, before);
    };
    single(snapshot.extra, previous ? &previous->extra : nullptr);
    single(snapshot.timeline.extra, previous ? &previous->timeline.extra : nullptr);
    count.list(snapshot.timeline.media, previous ? &previous->timeline.media : nullptr,
               [](const MediaItem&, const MediaItem*) {});
    auto clips = [&](const Track& track, const Track* old) {
        count.list(track.clips, old ? &old->clips : nullptr, [](const Clip&, const Clip*) {}, &track.moved_run);
        count.list(track.transitions, old ? &old->transitions : nullptr, [](const Transition&, const Transition*) {});
    };
    count.list(snapshot.timeline.sequences, previous ? &previous->timeline.sequences : nullptr,
               [&](const Sequence& s, const Sequence* old) {
                   count.list(s.video_tracks, old ? &old->video_tracks : nullptr, clips);
                   count.list(s.audio_tracks, old ? &old->audio_tracks : nullptr, clips);
                   count.list(s.markers, old ? &old->markers : nullptr, [](const Marker&, const Marker*) {});
                   count.list(s.captions, old ? &old->captions : nullptr, [](const Caption&, const Caption*) {});
               });
    return count;
}

}  // namespace

uint64_t clip_record_bytes(const Clip& clip) {
    return Counter::own_bytes(clip);
}

uint64_t unshared_kept_bytes(const Document& snapshot, const Document* previous) {
    return count_unshared(snapshot, previous).total;
}

uint64_t unshared_bytes(const Document& snapshot, const Document* previous) {
    const Counter count = count_unshared(snapshot, previous);
    return saturating_add(count.records, count.total);
}

}  // namespace document
