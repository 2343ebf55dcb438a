#include "tavel_app/document/kept_bytes.h"

#include <unordered_set>

#include "common/saturating.h"

namespace tavel_app::document {
namespace {

using common::saturating_add;

// Counts the kept keys of the records of a list that the previous list does not hold, record by
// record; a record held by both is passed over with everything inside it, a record changed in
// place is looked into by `inner`.
struct Counter {
    uint64_t total = 0;

    void kept(const KeptKeys& keys, const std::unordered_set<const void*>& before) {
        if (keys.identity() != nullptr && !before.contains(keys.identity()))
            total = saturating_add(total, json_memory_bytes(keys));
    }

    template <class T, class Inner>
    void list(const SharedList<T>& now, const SharedList<T>* then, Inner&& inner) {
        if (then != nullptr && now.shares_with(*then))
            return;
        std::unordered_set<const T*> records;
        std::unordered_set<const void*> extras;
        if (then != nullptr) {
            records.reserve((*then)->size());
            for (const Shared<T>& r : **then) {
                records.insert(&*r);
                if constexpr (requires { r->extra; })
                    extras.insert(r->extra.identity());
            }
        }
        // The record at the same place, if any, is what an edit changed in place.
        for (size_t i = 0; i < now->size(); ++i) {
            const Shared<T>& r = (*now)[i];
            if (records.contains(&*r))
                continue;
            if constexpr (requires { r->extra; })
                kept(r->extra, extras);
            const T* old = then != nullptr && i < (*then)->size() ? &*(**then)[i] : nullptr;
            inner(*r, old);
        }
    }
};

}  // namespace

uint64_t unshared_kept_bytes(const Document& snapshot, const Document* previous) {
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
        count.list(track.clips, old ? &old->clips : nullptr, [](const Clip&, const Clip*) {});
    };
    count.list(snapshot.timeline.sequences, previous ? &previous->timeline.sequences : nullptr,
               [&](const Sequence& s, const Sequence* old) {
                   count.list(s.video_tracks, old ? &old->video_tracks : nullptr, clips);
                   count.list(s.audio_tracks, old ? &old->audio_tracks : nullptr, clips);
               });
    return count.total;
}

}  // namespace tavel_app::document
