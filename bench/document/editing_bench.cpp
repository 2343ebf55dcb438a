// Edits on the synthetic 50-track sequence of 1,000, 10,000 and 100,000 clips, each as the user
// makes it: the edit, the check that it reopens against the step it came from, and the bytes its
// undo step counts beside the bytes it really holds (a counting allocator): split at the playhead
// across every track, ripple delete, extract, move, trim and ripple trim of one clip (longer and
// shorter), and a recorded step undone again.
// At 10,000 clips each also runs beside a 200,000-word transcript kept in the sequence. Each edit
// prints its time as a ratio of its goal (of_goal: under 1 ms at 10,000 clips, under 5 ms at
// 100,000) and of the full check of the whole document, which every step ran before (of_full_check),
// split into the edit, the check and the measure (part_*_ms);
// the move's growth from 10,000 to 100,000 clips is printed against its goal of 3 times, and the
// recorded step undone again against its goal of 0.2 ms at 10,000 clips. A plain copy of the whole
// document, record by record, is what every edit would cost if nothing were shared; relinking and
// checking a selection of every clip show the per-edit walks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "synthetic_document.h"
#include "document/kept_bytes.h"
#include "document/package/open.h"
#include "document/package/save.h"
#include "document/transcript.h"
#include "document/validate.h"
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

using namespace document;
using namespace tavel_app::editor;
using commands::EditError;
using commands::IdCounter;
using document::time::Rational;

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

// The thread's own processor time in milliseconds: an edit runs on one thread, and this figure
// stays the same on a loaded machine where the wall clock also counts the waits for a core.
double thread_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The goals of an edit as the user makes it, in milliseconds: under 1 at 10,000 clips and under 5
// at 100,000 (none is set for 1,000).
double goal_ms(int64_t clips) {
    return clips >= 100'000 ? 5.0 : clips >= 10'000 ? 1.0 : 0.0;
}

// Milliseconds of the full check of the document, the walk every step ran before: the fastest of
// a few runs, taken in the same run as the figure beside it.
double full_check_ms(const Document& d) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const double start = thread_ms();
        benchmark::DoNotOptimize(validate_document(d));
        best = std::min(best, thread_ms() - start);
    }
    return best;
}

// Edited documents wait here and are freed outside the timed part: the user's edit keeps its
// result as the new undo step, which is freed only when the history lets it go.
class Results {
  public:
    explicit Results(benchmark::State& state) : state_(state) {}
    ~Results() { held_.clear(); }
    void keep(Document d) {
        held_.push_back(std::move(d));
        if (held_.size() == kHeld) {
            state_.PauseTiming();
            held_.clear();
            state_.ResumeTiming();
        }
    }

  private:
    static constexpr size_t kHeld = 16;
    benchmark::State& state_;
    std::vector<Document> held_;
};

// The processor time of an edit's three parts, summed over the runs.
struct PartTimes {
    double edit_ms = 0;
    double check_ms = 0;
    double measure_ms = 0;
};

// One edit as the user makes it: the edit, the check that the result reopens (against the step it
// was made from) and the undo step's measure; none when the edit or the check refused.
template <class Edit>
std::optional<Document> user_edit(const Document& before, Edit& edit, uint64_t& step_bytes, PartTimes* parts = nullptr) {
    const double start = thread_ms();
    auto edited = edit(before);
    const double edited_at = thread_ms();
    if (!edited || package::check_edit_reopens(*edited, &before))
        return std::nullopt;
    const double checked_at = thread_ms();
    step_bytes = package::estimate_snapshot_size(*edited, &before);
    if (parts != nullptr) {
        parts->edit_ms += edited_at - start;
        parts->check_ms += checked_at - edited_at;
        parts->measure_ms += thread_ms() - checked_at;
    }
    return std::move(*edited);
}

// Each iteration is an edit as the user makes it. Beside it: the bytes the result really holds
// beyond the document it came from, the full check the step once ran, and the goal, each as a
// ratio.
template <class Edit>
void run_edit(benchmark::State& state, const char* what, Edit&& edit) {
    const Document& before = base(state.range(0), state.range(1));
    uint64_t step_bytes = 0;
    double edit_ms = 0;
    PartTimes parts;
    {
        Results results(state);
        for (auto _ : state) {
            const double start = thread_ms();
            auto edited = user_edit(before, edit, step_bytes, &parts);
            edit_ms += thread_ms() - start;
            if (!edited) {
                state.SkipWithError("the edit was refused");
                break;
            }
            results.keep(std::move(*edited));
        }
    }
    const int64_t live = g_live_bytes.load();
    Document after = accepted(edit(before), what);
    const int64_t held = g_live_bytes.load() - live;
    state.counters["undo_step_bytes"] = static_cast<double>(step_bytes);
    state.counters["held_bytes"] = static_cast<double>(held);
    state.counters["charge_per_held"] = held > 0 ? static_cast<double>(step_bytes) / static_cast<double>(held) : 0.0;
    state.counters["kept_json_bytes"] = static_cast<double>(unshared_kept_bytes(after, &before));
    // The time of one edit beside the full check's and the goal (a ratio under 1 meets it).
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    edit_ms /= runs;
    // Where the time goes: the edit itself, the check that it reopens, the undo step's measure.
    state.counters["part_edit_ms"] = parts.edit_ms / runs;
    state.counters["part_check_ms"] = parts.check_ms / runs;
    state.counters["part_measure_ms"] = parts.measure_ms / runs;
    const double check_ms = full_check_ms(before);
    state.counters["edit_ms"] = edit_ms;
    state.counters["full_check_ms"] = check_ms;
    state.counters["of_full_check"] = edit_ms / check_ms;
    if (const double goal = goal_ms(state.range(1)); goal > 0)
        state.counters["of_goal"] = edit_ms / goal;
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

// The ripple delete above closes no gap: every other track holds clips over it. Extracting the
// same clip's time from every track closes it, moving every later clip of every track back.
void BM_Extract(benchmark::State& state) {
    const Clip& clip = middle_clip(base(0, state.range(1)));
    const document::time::TimeRange range{clip.start, clip.duration};
    run_edit(state, "extract", [&](const Document& d) {
        return commands::edit_active_sequence(d, [&](Sequence& s, IdCounter& ids) {
            return commands::ripple_remove_range(s, ids, range);
        });
    });
}
BENCHMARK(BM_Extract)->Apply(sizes)->Unit(benchmark::kMillisecond);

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

// The same move at 10,000 and at 100,000 clips, one after the other in every iteration so that
// both meet the same load, each figure the median of its runs. The goal: the larger at most 3 times
// the smaller (the changed track is ten times longer, the document ten times larger).
void BM_MoveGrowth(benchmark::State& state) {
    struct Side {
        const Document* before;
        uint64_t id;
        std::vector<double> us;
    };
    Side sides[] = {{&base(0, 10'000), 0, {}}, {&base(0, 100'000), 0, {}}};
    for (Side& side : sides)
        side.id = middle_clip(*side.before).id;
    std::vector<Document> held;
    uint64_t step_bytes = 0;
    for (auto _ : state) {
        for (Side& side : sides) {
            auto move = [&](const Document& d) {
                return commands::edit_active_sequence(d, [&](Sequence& s, IdCounter& ids) {
                    const uint64_t clips[] = {side.id};
                    return commands::move_clips_to(s, ids, clips, Rational::make(1, 2), 0, 0);
                });
            };
            const double start = thread_ms();
            auto edited = user_edit(*side.before, move, step_bytes);
            side.us.push_back((thread_ms() - start) * 1e3);
            if (!edited) {
                state.SkipWithError("the move was refused");
                return;
            }
            held.push_back(std::move(*edited));
        }
        if (held.size() >= 32) {
            state.PauseTiming();
            held.clear();
            state.ResumeTiming();
        }
    }
    auto median = [](std::vector<double> v) {
        std::ranges::nth_element(v, v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2));
        return v[v.size() / 2];
    };
    const double small = median(sides[0].us);
    const double large = median(sides[1].us);
    state.counters["move_10k_us"] = small;
    state.counters["move_100k_us"] = large;
    state.counters["growth_of_3x_goal"] = large / small / 3.0;
}
BENCHMARK(BM_MoveGrowth)->Unit(benchmark::kMillisecond);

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

// The same clip's end trimmed in ripple mode: every later clip of every unlocked track moves by
// the change, later when the clip grows and earlier, past no clip of its own track, when it
// shrinks.
void ripple_trim(benchmark::State& state, Rational change) {
    const Clip& clip = middle_clip(base(0, state.range(1)));
    const uint64_t id = clip.id;
    const Rational end = clip.end() + change;
    run_edit(state, "ripple trim", [&](const Document& d) -> std::expected<Document, EditError> {
        auto edited = commands::trim_clip_edge(d, id, true, end, commands::TrimMode::Ripple);
        if (!edited)
            return std::unexpected(edited.error());
        return std::move(edited->document);
    });
}
void BM_RippleTrim(benchmark::State& state) {
    ripple_trim(state, Rational::make(1, 2));
}
BENCHMARK(BM_RippleTrim)->Apply(sizes)->Unit(benchmark::kMillisecond);
void BM_RippleTrimShorter(benchmark::State& state) {
    ripple_trim(state, Rational::make(-1, 2));
}
BENCHMARK(BM_RippleTrimShorter)->Apply(sizes)->Unit(benchmark::kMillisecond);

// A split recorded as an undo step of a tab (validation, relinking the selection, measuring the
// step) and undone again, beside its goal of 0.2 ms at 10,000 clips.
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
    double step_ms = 0;
    for (auto _ : state) {
        const double start = thread_ms();
        auto recorded = tab::history_record_step(document_tab, "Split", split->document, selection,
                                                 history::Clock::now());
        if (!recorded) {
            state.SkipWithError("the step was refused");
            break;
        }
        step_bytes = document_tab.history.current_step().size;
        benchmark::DoNotOptimize(document_tab.history.undo());
        step_ms += thread_ms() - start;
    }
    state.counters["undo_step_bytes"] = static_cast<double>(step_bytes);
    step_ms /= static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["step_ms"] = step_ms;
    state.counters["of_goal"] = step_ms / 0.2;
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
                c.transform = Shared<Transform>(*c.transform);
                c.audio = Shared<ClipAudio>(*c.audio);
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
