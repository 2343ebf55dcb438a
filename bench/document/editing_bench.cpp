// Edits on the synthetic 50-track sequence of 1,000, 10,000 and 100,000 clips, each as the user
// makes it: the edit, the check that it reopens against the step it came from, and the bytes its
// undo step counts beside the bytes it really holds (a counting allocator): split at the playhead
// across every track, ripple delete, move and trim of one clip, and a recorded step undone again.
// At 10,000 clips each also runs beside a 200,000-word transcript kept in the sequence. The
// baselines are the full check of the whole document, which every step ran before, and a plain
// copy of the whole document, record by record, which is what every edit would cost if nothing
// were shared; relinking and checking a selection of every clip show the per-edit walks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "synthetic_document.h"
#include "tavel_app/document/kept_bytes.h"
#include "tavel_app/document/package/open.h"
#include "tavel_app/document/package/save.h"
#include "tavel_app/document/transcript.h"
#include "tavel_app/document/validate.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/commands/track_edits.h"
#include "tavel_app/editor/commands/trim.h"
#include "tavel_app/editor/history/selection.h"
#include "tavel_app/editor/tab/document_tab.h"
#include "tavel_app/editor/tab/recording.h"

namespace {

using namespace tavel_app::document;
using namespace tavel_app::editor;
using commands::EditError;
using commands::IdCounter;
using tavel_app::document::time::Rational;

// The synthetic document of `clips` clips over its 50 tracks, with `words` words of transcript
// kept in its sequence.
const Document& base(int64_t words, int64_t clips = 10'000) {
    static std::map<std::pair<int64_t, int64_t>, Document> made;
    auto found = made.find({words, clips});
    if (found != made.end())
        return found->second;
    Document d = bench_document::synthetic_document(static_cast<int>(clips / bench_document::kTracks));
    if (words != 0) {
        Sequence& s = d.timeline.sequences.make_writable()[0].make_writable();
        Transcript t;
        t.language = "en";
        t.words.reserve(static_cast<size_t>(words));
        for (size_t i = 0; i < static_cast<size_t>(words); ++i)
            t.words.push_back({i * 0.1, i * 0.1 + 0.08, "word"});
        t.store(s);
    }
    if (!validate_document(d)) {
        std::fprintf(stderr, "the synthetic document does not validate\n");
        std::abort();
    }
    return made.emplace(std::pair{words, clips}, std::move(d)).first->second;
}

// Bytes the allocator holds, counted by the replaced global allocation functions below.
std::atomic<int64_t> g_live_bytes{0};

const Sequence& main_sequence(const Document& d) {
    return *(*d.timeline.sequences)[0];
}

// A clip in the middle of the first track.
const Clip& middle_clip(const Document& d) {
    const Track& track = *(*main_sequence(d).video_tracks)[0];
    return *(*track.clips)[track.clips->size() / 2];
}

// Stops the run when an edit is refused: its figure would mean nothing.
Document accepted(std::expected<Document, EditError> edited, const char* what) {
    if (!edited || !validate_document(*edited)) {
        std::fprintf(stderr, "%s was refused\n", what);
        std::abort();
    }
    return std::move(*edited);
}

// Each iteration is an edit as the user makes it: the edit, the check that the result reopens
// (against the step it was made from) and the undo step's measure. Beside it: the bytes the
// result really holds beyond the document it came from, and the full check the step once ran.
template <class Edit>
void run_edit(benchmark::State& state, const char* what, Edit&& edit) {
    const Document& before = base(state.range(0), state.range(1));
    uint64_t step_bytes = 0;
    for (auto _ : state) {
        auto edited = edit(before);
        if (!edited || package::check_edit_reopens(*edited, &before)) {
            state.SkipWithError("the edit was refused");
            break;
        }
        step_bytes = package::estimate_snapshot_size(*edited, &before);
        benchmark::DoNotOptimize(edited);
    }
    const int64_t live = g_live_bytes.load();
    Document after = accepted(edit(before), what);
    const int64_t held = g_live_bytes.load() - live;
    state.counters["undo_step_bytes"] = static_cast<double>(step_bytes);
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["charge_per_held"] = held > 0 ? static_cast<double>(step_bytes) / static_cast<double>(held) : 0.0;
    state.counters["kept_json_bytes"] = static_cast<double>(unshared_kept_bytes(after, &before));
}

// 1,000, 10,000 and 100,000 clips, and 10,000 beside a 200,000-word transcript.
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({0, 1'000})->Args({0, 10'000})->Args({0, 100'000})->Args({200'000, 10'000});
}

void BM_SplitAtPlayhead(benchmark::State& state) {
    const Rational playhead = middle_clip(base(0, state.range(1))).start + Rational::make(1, 2);
    run_edit(state, "split", [&](const Document& d) -> std::expected<Document, EditError> {
        auto edited = commands::edit_active_sequence(d, [&](Sequence& s, IdCounter& ids) {
            return commands::split_all_at(s, ids, playhead, {});
        });
        if (!edited)
            return std::unexpected(edited.error());
        return std::move(edited->document);
    });
}
BENCHMARK(BM_SplitAtPlayhead)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_RippleDelete(benchmark::State& state) {
    const uint64_t id = middle_clip(base(0, state.range(1))).id;
    run_edit(state, "ripple delete", [&](const Document& d) {
        return commands::edit_active_sequence(d, [&](Sequence& s, IdCounter&) {
            const uint64_t ids[] = {id};
            return commands::ripple_remove_clips(s, ids);
        });
    });
}
BENCHMARK(BM_RippleDelete)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_Move(benchmark::State& state) {
    const uint64_t id = middle_clip(base(0, state.range(1))).id;
    run_edit(state, "move", [&](const Document& d) {
        return commands::edit_active_sequence(d, [&](Sequence& s, IdCounter& ids) {
            const uint64_t clips[] = {id};
            return commands::move_clips_to(s, ids, clips, Rational::make(1, 2), 0, 0);
        });
    });
}
BENCHMARK(BM_Move)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_Trim(benchmark::State& state) {
    const Clip& clip = middle_clip(base(0, state.range(1)));
    const uint64_t id = clip.id;
    const Rational end = clip.end() + Rational::make(1, 2);
    run_edit(state, "trim", [&](const Document& d) -> std::expected<Document, EditError> {
        auto edited = commands::trim_clip_edge(d, id, true, end, commands::TrimMode::Trim);
        if (!edited)
            return std::unexpected(edited.error());
        return std::move(edited->document);
    });
}
BENCHMARK(BM_Trim)->Apply(sizes)->Unit(benchmark::kMillisecond);

// A split recorded as an undo step of a tab (validation, relinking the selection, measuring the
// step) and undone again.
void BM_UndoStep(benchmark::State& state) {
    const Document& before = base(state.range(0));
    const Rational playhead = middle_clip(before).start + Rational::make(1, 2);
    auto split = commands::edit_active_sequence(before, [&](Sequence& s, IdCounter& ids) {
        return commands::split_all_at(s, ids, playhead, {});
    });
    if (!split) {
        std::fprintf(stderr, "split was refused\n");
        std::abort();
    }
    tab::DocumentTab document_tab = tab::DocumentTab::opened(before, "Bench");
    const history::Selection selection{std::nullopt, std::nullopt, {middle_clip(before).id}};
    uint64_t step_bytes = 0;
    for (auto _ : state) {
        auto recorded = tab::history_record_step(document_tab, "Split", split->document, selection,
                                                 history::Clock::now());
        if (!recorded) {
            state.SkipWithError("the step was refused");
            break;
        }
        step_bytes = document_tab.history.current_step().size;
        benchmark::DoNotOptimize(document_tab.history.undo());
    }
    state.counters["undo_step_bytes"] = static_cast<double>(step_bytes);
}
BENCHMARK(BM_UndoStep)->Arg(0)->Arg(200'000)->Unit(benchmark::kMillisecond);

// A selection of every clip of the sequence, as each recorded edit relinks it.
std::vector<uint64_t> every_clip(const Document& d) {
    std::vector<uint64_t> ids;
    for (const SharedList<Track>* tracks : {&main_sequence(d).video_tracks, &main_sequence(d).audio_tracks}) {
        for (const Shared<Track>& t : **tracks) {
            for (const Shared<Clip>& c : *t->clips)
                ids.push_back(c->id);
        }
    }
    return ids;
}

void BM_RelinkSelectionOfEveryClip(benchmark::State& state) {
    const Document& d = base(0);
    const history::Selection selection{std::nullopt, std::nullopt, every_clip(d)};
    for (auto _ : state)
        benchmark::DoNotOptimize(history::relink_selection(selection, d.timeline.sequences, d.active));
}
BENCHMARK(BM_RelinkSelectionOfEveryClip)->Unit(benchmark::kMillisecond);

void BM_CheckEveryClipUnlocked(benchmark::State& state) {
    const Document& d = base(0);
    const std::vector<uint64_t> ids = every_clip(d);
    const Sequence& s = main_sequence(d);
    for (auto _ : state)
        benchmark::DoNotOptimize(commands::check_clips_unlocked(s.video_tracks, s.audio_tracks, ids));
}
BENCHMARK(BM_CheckEveryClipUnlocked)->Unit(benchmark::kMillisecond);

// Every list, record and kept object copied anew: nothing shared with the original.
template <class T, class CopyOne>
SharedList<T> copy_list(const SharedList<T>& list, CopyOne&& copy_one) {
    std::vector<T> values;
    values.reserve(list->size());
    for (const Shared<T>& record : *list)
        values.push_back(copy_one(*record));
    return make_shared_list(std::move(values));
}

Document plain_copy(const Document& d) {
    auto kept = [](const KeptKeys& k) { return KeptKeys(json::Object(k.get())); };
    Document out = d;
    out.extra = kept(d.extra);
    out.timeline.extra = kept(d.timeline.extra);
    out.timeline.media = copy_list(d.timeline.media, [&](MediaItem m) {
        m.extra = kept(m.extra);
        return m;
    });
    auto tracks = [&](const SharedList<Track>& list) {
        return copy_list(list, [&](Track t) {
            t.clips = copy_list(t.clips, [&](Clip c) {
                c.extra = kept(c.extra);
                c.effects = copy_list(c.effects, [](const Effect& e) { return e; });
                return c;
            });
            t.transitions = copy_list(t.transitions, [](const Transition& tr) { return tr; });
            t.extra = kept(t.extra);
            return t;
        });
    };
    out.timeline.sequences = copy_list(d.timeline.sequences, [&](Sequence s) {
        s.video_tracks = tracks(s.video_tracks);
        s.audio_tracks = tracks(s.audio_tracks);
        s.markers = copy_list(s.markers, [](const Marker& m) { return m; });
        s.captions = copy_list(s.captions, [](const Caption& c) { return c; });
        s.extra = kept(s.extra);
        return s;
    });
    return out;
}

void BM_BaselineFullCheck(benchmark::State& state) {
    const Document& d = base(0, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(validate_document(d));
}
BENCHMARK(BM_BaselineFullCheck)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_BaselinePlainCopy(benchmark::State& state) {
    const Document& d = base(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_copy(d));
    state.counters["undo_step_bytes"] = static_cast<double>(package::estimate_snapshot_size(d));
    state.counters["kept_json_bytes"] = static_cast<double>(unshared_kept_bytes(d, nullptr));
}
BENCHMARK(BM_BaselinePlainCopy)->Arg(0)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace

// Every allocation carries its size in front, so that the bytes held can be counted.
namespace {
constexpr size_t kHeader = alignof(std::max_align_t);
void* counted_new(size_t size) {
    void* raw = std::malloc(size + kHeader);
    if (raw == nullptr)
        throw std::bad_alloc();
    *static_cast<size_t*>(raw) = size;
    g_live_bytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    return static_cast<char*>(raw) + kHeader;
}
void counted_delete(void* p) noexcept {
    if (p == nullptr)
        return;
    void* raw = static_cast<char*>(p) - kHeader;
    g_live_bytes.fetch_sub(static_cast<int64_t>(*static_cast<size_t*>(raw)), std::memory_order_relaxed);
    std::free(raw);
}
}  // namespace
void* operator new(size_t size) { return counted_new(size); }
void* operator new[](size_t size) { return counted_new(size); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, size_t) noexcept { counted_delete(p); }

BENCHMARK_MAIN();
