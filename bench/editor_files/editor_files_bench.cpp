/*
 * Times two file-heavy editor jobs beside plainer ways of doing them: importing 100 clips, against
 * a direct import loop and ffprobe, and finding one moved file in a large tree, against find piped
 * into b3sum. The test files are made on first use inside function statics, outside the timed
 * calls, and reused by later iterations. They all live in one scratch folder, which main hands to
 * the runner for removal afterwards. The commands ffmpeg, ffprobe, find, xargs and b3sum must be
 * installed.
 */
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "../scratch_folder.h"
#include "../side_by_side.h"
#include "../thread_executor.h"
#include "document/fingerprint_file.h"
#include "l10n/language.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/relink.h"
#include "tavel_app/media/import/import.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel_app::editor;

constexpr int kClips = 100;

fs::path work_folder() {
    static const fs::path folder = bench::scratch_folder("editor-files-bench");
    return folder;
}
using bench::run_or_stop;

// 2 s clips, each with its own frames, made once.
const std::vector<fs::path>& clips() {
    static const std::vector<fs::path> made = [] {
        std::vector<fs::path> paths;
        fs::create_directories(work_folder() / "clips");
        const fs::path first = work_folder() / "clips" / "clip0.mp4";
        run_or_stop(fmt::format("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=25:duration=2 "
                                "-f lavfi -i sine=duration=2 -pix_fmt yuv420p -c:v libx264 -c:a aac -shortest '{}'",
                                first.string()));
        // Only clip0 is encoded; clip1 to clip99 are full copies of it, which saves 99 ffmpeg
        // runs. Index 0 is skipped because it is the source of the copy.
        for (int i = 0; i < kClips; ++i) {
            const fs::path path = work_folder() / "clips" / fmt::format("clip{}.mp4", i);
            if (i > 0) fs::copy_file(first, path, fs::copy_options::overwrite_existing);
            paths.push_back(path);
        }
        return paths;
    }();
    return made;
}

using bench::ThreadExecutor;

// The ask methods drop their callbacks unanswered, so an editor action that waits for an answer
// would never go on. The benchmark can only take paths that need no dialog.
class NoDialogs final : public core::Dialogs {
  public:
    void ask_open_paths(std::string, std::function<void(std::vector<fs::path>)>) override {}
    void ask_folder(std::string, std::function<void(std::optional<fs::path>)>) override {}
    void ask_save_path(fs::path, std::string, std::function<void(std::optional<fs::path>)>) override {}
    void ask_save_changes(std::string, std::function<void(core::SaveAnswer)>) override {}
    void ask_replace(std::string, std::function<void(bool)>) override {}
    void ask_kept_work(std::string, std::string, std::function<void(core::KeptWorkAnswer)>) override {}
    void ask_download(std::string, std::string, std::function<void(bool)>) override {}
    void toast(std::string, bool) override {}
    void offer_toast(std::string, std::string, std::function<void()>) override {}
    void withdraw_toast(const std::string&) override {}
};

void BM_ImportHundredClips(benchmark::State& state) {
    ::setenv("TAVEL_NO_AUDIO", "1", 1);
    l10n::set_language(l10n::Language::English);
    const auto& paths = clips();
    bench::SideBySide timer;
    std::chrono::steady_clock::duration longest{};
    for (auto _ : state) {
        // The editor is built and torn down inside the timed call, so both count towards
        // editor_ms. core is declared last and is destroyed first, while the objects it was given
        // still exist.
        timer.time(0, [&] {
            tab::Editor editor{history::Clock::now};
            monitor::Monitor monitor{editor, {}};
            ThreadExecutor executor;
            NoDialogs dialogs;
            core::CoreServices services;
            services.dialogs = &dialogs;
            services.executor = &executor;
            core::EditorCore core(editor, monitor, services, {});
            core.new_project();
            core.import_files(paths, false);
            // The imports finish in the background, so the time would stop too early without this
            // wait for the pending count to reach zero.
            executor.run_ui_until([&] { return editor.active_tab()->imports_pending == 0; });
            if (editor.active_tab()->current_project().timeline.media->size() != paths.size())
                state.SkipWithError("not every clip was imported");
            // The worst stall of all iterations is kept, not a mean, since a single long one is
            // what a user would notice.
            longest = std::max(longest, executor.longest);
        });
        // The same files imported one after another on this thread, with no editor or executor.
        timer.time(1, [&] {
            uint64_t id = 1;
            for (const auto& path : paths) benchmark::DoNotOptimize(tavel_app::media::import::import_media_file(path, id++));
        });
        timer.time(2, [&] {
            for (const auto& path : paths)
                run_or_stop(fmt::format("ffprobe -v error -show_format -show_streams '{}' > /dev/null", path.string()));
        });
    }
    const double editor_ms = timer.mean_ms(0, state);
    const double loop_ms = timer.mean_ms(1, state);
    state.counters["editor_ms"] = editor_ms;
    state.counters["import_loop_ms"] = loop_ms;
    state.counters["ffprobe_ms"] = timer.mean_ms(2, state);
    // Below 1 the editor beats the serial loop: 500 ms against 2,000 ms would give 0.25.
    state.counters["ratio_to_loop"] = editor_ms / loop_ms;
    state.counters["longest_ui_stall_ms"] = std::chrono::duration<double, std::milli>(longest).count();
}
BENCHMARK(BM_ImportHundredClips)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20,000 entries: many files of other sizes, some of the right size but other content, and the
// moved file itself at the far end.
void BM_RelinkTwentyThousandEntries(benchmark::State& state) {
    const fs::path root = work_folder() / "tree";
    const std::string content(4096, 'm');
    static const document::MediaItem item = [&] {
        fs::remove_all(root);
        fs::create_directories(root / "gone");
        std::ofstream(root / "gone" / "moved.mov") << content;
        document::MediaItem m;
        m.id = 1;
        m.path = root / "gone" / "moved.mov";
        // The fingerprint has to be taken while the file exists. Its folder is then deleted, so
        // the item keeps a path that leads nowhere, and the search must find the file elsewhere.
        m.fingerprint = document::fingerprint_file(m.path).value();
        fs::remove_all(root / "gone");
        int made = 0;
        for (int folder = 0; folder < 100; ++folder) {
            // Each folder adds itself and 198 files to the count, so 100 folders make 19,900
            // entries, within the limit of 19,999.
            const fs::path dir = root / "look" / fmt::format("d{:03}", folder);
            fs::create_directories(dir);
            ++made;
            for (int i = 0; i < 198 && made < 19999; ++i, ++made) {
                std::ofstream out(dir / fmt::format("f{}.bin", i));
                // Ten files per folder (0, 20, up to 180) have the moved file's 4,096 bytes but
                // never its letter: 'm' would need i % 26 to be 12, which multiples of 20 first
                // reach at 220. The others are 101 to 297 bytes long, so size alone rules them
                // out.
                if (i % 20 == 0)
                    out << std::string(4096, static_cast<char>('a' + i % 26));
                else
                    out << std::string(static_cast<size_t>(100 + i), 'x');
            }
        }
        // Under another name, so that the search reads every entry looking for one of the recorded name.
        std::ofstream(root / "look" / "d050" / "renamed.mov") << content;
        return m;
    }();
    bench::SideBySide timer;
    for (auto _ : state) {
        timer.time(0, [&] {
            auto found = core::find_files_job({&item, 1}, root / "look", std::nullopt);
            if (found.size() != 1) state.SkipWithError("the moved file was not found");
        });
        timer.time(1, [&] {
            // The size filter leaves 1,001 files to hash: the 1,000 of equal size and renamed.mov.
            // The files lie two levels down, so the depth limit of 5 cuts nothing off.
            run_or_stop(fmt::format("find '{}' -maxdepth 5 -type f -size {}c -print0 | xargs -0 b3sum > /dev/null",
                                    (root / "look").string(), content.size()));
        });
    }
    state.counters["search_ms"] = timer.mean_ms(0, state);
    state.counters["find_b3sum_ms"] = timer.mean_ms(1, state);
}
BENCHMARK(BM_RelinkTwentyThousandEntries)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks_then_remove(argc, argv, work_folder()); }
