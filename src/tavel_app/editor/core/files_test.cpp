// Files coming into the editor and going out: imports of real media, the search for moved media,
// the demo project and the restoring of kept work.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>

#include "document/fingerprint_file.h"
#include "document/package/open.h"
#include "document/package/save.h"
#include "json/write.h"
#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/editor/commands/titles.h"
#include "tavel_app/editor/tab/recording.h"
#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "logging/log.h"
#include "platform/media/testing/test_media.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/core/demo.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/import_job.h"
#include "tavel_app/editor/core/media_sync.h"
#include "tavel_app/editor/core/relink.h"
#include "tavel_app/editor/core/saving.h"
#include "tavel_app/editor/core/session_fixture.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"
#include "tavel_app/export/presets/presets.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
using platform::media::testing::TestMedia;
using testing::FolderRecovery;
using testing::ManualExecutor;
using testing::ScriptedDialogs;

// Built on the first call and kept until the program ends, so the tests below share one media
// folder.
TestMedia& media() {
    static TestMedia m(fs::path(ZVP_TEST_OUTPUT) / "files-media");
    return m;
}

// One second at 25 frames, so 25 pictures, with a key frame at least every 5. Only the name
// differs between calls, which is why the tests tell clips apart by path or id and not by picture.
fs::path clip(const std::string& name) {
    return media().make(name, {"-f", "lavfi", "-i", "testsrc2=size=128x72:rate=25:duration=1", "-pix_fmt", "yuv420p",
                               "-c:v", "libx264", "-g", "5"});
}

// Parent folders are made on the way, so a test can name a deep path at once. The stream is a
// temporary: it closes at the end of the statement, and the bytes are on file before the next line
// reads them.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Keeps log lines in memory so that a test can look for one. count() gives the number of lines
// that hold the text; a line holding it twice counts once.
class Lines final : public logging::RecordSink {
  public:
    void write(logging::Level, std::string_view, std::string_view line) override { lines.emplace_back(line); }
    size_t count(std::string_view part) const {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.find(part) != l.npos; }));
    }
    std::vector<std::string> lines;
};

// The hooks set in the constructor write into the members declared below. Those are initialised
// before the constructor's body runs, so the log sink exists when it is installed.
class Files : public testing::SessionTest {
  protected:
    Files() : SessionTest("files") {
        services.tour_step = [this](std::string_view step) { tour.emplace_back(step); };
        services.demo_base = [this] { return std::expected<fs::path, std::string>(folder / "data"); };
        // The counter is how the demo test tells a project that was built anew from one reused
        // from disk. The folder is made here because the caller only names it.
        services.demo_fixture = [this](const fs::path& where) -> std::expected<document::Document, std::string> {
            ++fixtures;
            fs::create_directories(where);
            return tab::testing::sample_document();
        };
        logging::set_max_level(logging::Level::Info);
        // The sink is global to the process. The one in place before is kept and put back by the
        // destructor, so a later test does not log into this one's lines.
        previous_sink = logging::set_record_sink(log);
    }
    ~Files() override { logging::set_record_sink(previous_sink); }

    // Looks the tab up by its place, and places shift: once tab 0 of two is closed, project(0) is
    // the former second tab.
    const document::Document& project(size_t tab = 0) { return editor.tabs()[tab].current_project(); }

    std::vector<std::string> tour;
    int fixtures = 0;
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    std::shared_ptr<logging::RecordSink> previous_sink;
};

// The file must exist at this moment: the fingerprint is taken from its content now, and value()
// throws if there is none. Tests call this first and move, change or delete the file afterwards.
// The relative path stays unset.
document::MediaItem recorded(const fs::path& path, uint64_t id) {
    document::MediaItem item;
    item.id = id;
    item.name = path.filename().string();
    item.path = path;
    item.fingerprint = document::fingerprint_file(path).value();
    return item;
}

// --- importing

TEST_F(Files, ImportAddsWhatReadsInOneStepAndNamesWhatDoesNot) {
    const fs::path a = clip("a.mp4");
    const fs::path b = clip("b.mp4");
    const fs::path tone = media().make("tone.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=1"});
    const fs::path still = media().make("still.png", {"-f", "lavfi", "-i", "testsrc2=size=64x36", "-frames:v", "1"});
    {
        // ffmpeg puts the index of an MP4 at the end unless told otherwise, so the first third is
        // a file with the right name and start that still cannot be read.
        std::ifstream in(a, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        write(folder / "cut.mp4", bytes.substr(0, bytes.size() / 3));
    }
    write(folder / "text.mp4", "this is not a movie");
    // Opening a pipe for reading waits until somebody writes to it. An import that opened this one
    // like a plain file would hang here rather than fail.
    ASSERT_EQ(::mkfifo((folder / "pipe.mp4").c_str(), 0600), 0);

    // The media panel shows a bin: the new media go into it too.
    auto doc = tab::testing::sample_document();
    // The bin starts empty, so whatever it holds after the import was put there by the import.
    doc.bins.push_back({77, "Shots", {}});
    tab::DocumentTab& tab = core().add_tab(tab::DocumentTab::opened(doc, "Trip"), tab::kNoGuideTemplate);
    tab.shown_bin = 77;
    // next_id holds the last id given out, not the next free one: from 10, four new items get 11
    // to 14 and the counter ends at 14.
    const uint64_t counter = tab.current_project().timeline.next_id;
    const size_t steps = tab.history.steps().size();
    // Four files that read are mixed with four that do not, so the checks below also show that a
    // failure in between disturbs neither the order nor the numbering of the rest.
    core().import_files({a, folder / "cut.mp4", tone, folder / "text.mp4", still, folder / "pipe.mp4", b, folder / "gone.mp4"},
                        false);
    // Counted per file, not per job, and checked before run_all because the executor holds the
    // work until then.
    EXPECT_EQ(editor.tabs()[0].imports_pending, 8u);
    executor.run_all();

    const tab::DocumentTab& after = editor.tabs()[0];
    EXPECT_EQ(after.imports_pending, 0u);
    EXPECT_EQ(after.history.steps().size(), steps + 1);
    EXPECT_EQ(after.history.current_step().label, "Import");
    const auto& list = *project().timeline.media;
    // The sample project brings one item of its own at index 0, which is why the loop below starts
    // at 1; the other four are the files that read.
    ASSERT_EQ(list.size(), 5u);
    std::vector<uint64_t> ids;
    for (size_t i = 1; i < list.size(); ++i) ids.push_back(list[i]->id);
    // No gaps, although the job numbers files by their place in the list and a failed file uses up
    // a number there. The ids are therefore settled when the result is applied to the project.
    EXPECT_EQ(ids, (std::vector<uint64_t>{counter + 1, counter + 2, counter + 3, counter + 4})) << "final ids";
    // The order given is kept with the failures dropped: a, the tone, the still, b.
    EXPECT_EQ(list[1]->path, a);
    EXPECT_EQ(list[4]->path, b);
    // The bin refers to the same ids as the media list. Both change in the one history step, so
    // undoing it cannot leave a bin pointing at media that are gone.
    EXPECT_EQ(project().bins[0].media, ids);
    EXPECT_EQ(project().timeline.next_id, counter + 4);
    // However many files a batch holds, the tour hears of it once at most.
    EXPECT_TRUE(tour.empty() || tour == std::vector<std::string>{"import"});
    // Looked up from the end, as other toasts may have come before these two.
    ASSERT_GE(dialogs.toasts.size(), 2u);
    EXPECT_EQ(dialogs.toasts[dialogs.toasts.size() - 2], "4 files imported");
    // Each named with its reason in plain words; the reader's own text goes to the log.
    const std::string not_media = " (it is not a video, sound or picture this app can read)";
    EXPECT_EQ(dialogs.toasts.back(), "These files cannot be read: cut.mp4" + not_media + ", text.mp4" + not_media +
                                         ", pipe.mp4" + not_media + ", gone.mp4 (the file is not there)");
    EXPECT_EQ(log->count("a file could not be imported: "), 4u);

    // Nothing new: no job at all.
    core().import_files({a, b}, false);
    // Both paths are already in the project, so they are dropped before a job is queued and the
    // pending count stays at 0.
    EXPECT_TRUE(executor.background.empty());
    EXPECT_EQ(editor.tabs()[0].imports_pending, 0u);
}

TEST_F(Files, OpeningAVideoWithoutADocumentMakesOneAndPlacesIt) {
    const fs::path a = clip("a.mp4");
    const fs::path b = clip("b.mp4");
    core().prompt_open();
    EXPECT_EQ(dialogs.asked.back(), "open: ") << "the dialog's own title";
    // The answer slot is emptied before the callback runs. A callback that opens another dialog
    // can then store its own answer there without having it wiped afterwards.
    std::exchange(dialogs.open_answer, nullptr)({a, b});
    // The tab is there before any job has run: it is made at once, and the files join it when they
    // have been read.
    ASSERT_EQ(editor.tabs().size(), 1u) << "one project for both files";
    executor.run_all();
    const tab::DocumentTab& tab = editor.tabs()[0];
    EXPECT_EQ(tab.name, "Untitled");
    const document::Sequence* sequence = commands::find_active_sequence(project());
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->name, "Sequence 1");
    const auto& preset = export_::presets::sequence_presets().front();
    // The size comes from the first preset, not from the clip, which is only 128 by 72.
    EXPECT_EQ(sequence->video.width, preset.width);
    EXPECT_EQ(sequence->video.height, preset.height);
    EXPECT_EQ(project().timeline.media->size(), 2u);
    // Two jobs, two steps, applied in the order they answered.
    ASSERT_EQ(tab.history.steps().size(), 3u);
    EXPECT_EQ(tab.history.steps()[1].label, "Import");
    EXPECT_EQ(tab.history.steps()[2].label, "Import");
    const auto& video = *(*sequence->video_tracks)[0];
    ASSERT_EQ(video.clips->size(), 2u);
    EXPECT_EQ((*video.clips)[0]->start, document::time::Rational{});
    EXPECT_EQ((*video.clips)[0]->source, document::ClipSource::media((*project().timeline.media)[0]->id));
    // The second file's clips are the selection, and only they.
    std::vector<uint64_t> last_clips;
    // Video tracks are walked before audio tracks because the comparison below is of two vectors:
    // the ids must come in the same order as in the selection.
    for (const auto* list : {&sequence->video_tracks, &sequence->audio_tracks})
        for (const auto& track : **list)
            for (const auto& c : *track->clips)
                if (c->source == document::ClipSource::media((*project().timeline.media)[1]->id)) last_clips.push_back(c->id);
    EXPECT_FALSE(last_clips.empty());
    EXPECT_EQ(tab.selection.clips, last_clips);
    EXPECT_EQ(tour, (std::vector<std::string>{"import", "place", "import", "place"}));
    // Each job reports for itself, so the last toast speaks of 1 file and not of 2.
    EXPECT_EQ(dialogs.toasts.back(), "1 file imported");
}

TEST_F(Files, AnImportFindsItsOwnTabAndAGoneBinOrTabIsLeftOut) {
    const fs::path a = clip("a.mp4");
    tab::DocumentTab& first = add_sample("first");
    // The sample has no bin 404. The import must still go through and must not create the bin to
    // have somewhere to put the file.
    first.shown_bin = 404;
    // The session id names the tab from here on, since another tab is about to become the active
    // one.
    const uint32_t session = first.session_id;
    core().import_files({a}, false);
    add_sample("second");
    ASSERT_EQ(editor.active_tab()->name, "second");
    executor.run_all();
    EXPECT_EQ(editor.active_tab()->session_id, session) << "the importing tab is active again";
    EXPECT_EQ(project(0).timeline.media->size(), 2u);
    EXPECT_TRUE(project(0).bins.empty());

    // Closed while importing: dropped without a word.
    core().import_files({clip("b.mp4")}, false);
    // Taken after the import is queued and before the tab closes. The tab has the first import as
    // an unsaved change, so closing it asks first.
    const size_t toasts = dialogs.toasts.size();
    core().close_tab_asking(0);
    dialogs.answer_changes(SaveAnswer::DontSave);
    ASSERT_EQ(editor.tabs().size(), 1u);
    executor.run_all();
    EXPECT_EQ(dialogs.toasts.size(), toasts);
    // The second tab has moved to index 0, where the importing tab was. It still has its single
    // item, so the late result did not land in whichever tab now holds that place.
    EXPECT_EQ(project(0).timeline.media->size(), 1u);
}

TEST_F(Files, ARecentFileListedTwiceIsForgottenAtOnce) {
    const fs::path x = folder / "x.ztav";
    const fs::path y = folder / "y.ztav";
    // The entry to forget stands on both sides of the other one: removing just the first match
    // would leave y, x.
    core({x, y, x});
    core().forget_recent(x);
    EXPECT_EQ(core().recent(), std::vector<fs::path>{y});
    // The stored list is compared too, without running the executor: forgetting an entry saves the
    // shortened list within the same call.
    EXPECT_EQ(stored_recent, std::vector<fs::path>{y});
    core().clear_recent();
    EXPECT_TRUE(core().recent().empty());
}

TEST_F(Files, SaveDialogNamesEndInTheProjectExtension) {
    struct Case {
        std::string typed;
        std::string written;
    };
    // A last extension other than the project's is replaced, so a.b.mov loses .mov and keeps .b.
    // The comparison ignores case, so Trip.ZTAV stays as typed. A name that is only a dot and a
    // word has no extension, so .hidden gets one added.
    const Case cases[] = {{"trip.mp4", "trip.ztav"},
                          {"Trip.ZTAV", "Trip.ZTAV"},
                          {".hidden", ".hidden.ztav"},
                          {"a.b.mov", "a.b.ztav"},
                          {"plain", "plain.ztav"}};
    const uint32_t session = add_sample("Untitled").session_id;
    core().save(false);
    EXPECT_EQ(dialogs.asked.back(), "save as: Untitled.ztav");
    EXPECT_EQ(dialogs.save_folder, folder) << "the first known folder";
    // No path means the dialog was cancelled. The tab stays without a file for the first case
    // below.
    dialogs.answer_save(std::nullopt);
    for (const Case& c : cases) {
        // The flag asks for a name even when the tab has a path, which it does from the second
        // round on.
        core().save(true);
        dialogs.answer_save(folder / c.typed);
        executor.run_all();
        EXPECT_EQ(editor.tab_with_session(session)->path, folder / c.written) << c.typed;
        EXPECT_EQ(dialogs.toasts.back(), "Saved as " + c.written);
    }
}

// A save starts in the folder of the project used last, else in Videos, else home; an import in
// the folder of the last import, else Videos; each dialog shows its own kind of file.
TEST_F(Files, FileDialogsStartWhereTheUsersFilesAre) {
    // The Videos folder is named but not made yet; a known folder counts as a starting place only
    // once it exists on disk.
    const fs::path videos = folder / "Videos", home = folder / "home", projects = folder / "projects";
    fs::create_directories(home);
    fs::create_directories(projects);
    services.save_folders = {videos, home};
    // The recent project itself is not on disk. Its folder is, and that is enough to start the
    // dialog there.
    core({projects / "old.ztav"});
    add_sample("Untitled");
    core().save(false);
    EXPECT_EQ(dialogs.save_folder, projects) << "the folder of the project used last";
    dialogs.answer_save(std::nullopt);
    core().prompt_open();
    EXPECT_EQ(dialogs.open_kind, core::FileKind::Projects);
    EXPECT_EQ(dialogs.open_folder, projects);
    // An empty list is a cancelled dialog: it opens nothing and leaves the remembered folders as
    // they were.
    std::exchange(dialogs.open_answer, nullptr)({});

    core().prompt_import_media();
    EXPECT_EQ(dialogs.open_kind, core::FileKind::Media);
    // With no earlier import and no Videos folder, the media dialog falls back to the folder of
    // the last project.
    EXPECT_EQ(dialogs.open_folder, projects) << "no Videos folder yet";
    std::exchange(dialogs.open_answer, nullptr)({});
    fs::create_directories(videos);
    core().prompt_import_media();
    EXPECT_EQ(dialogs.open_folder, videos);
    fs::create_directories(folder / "clips");
    // There is no a.wav in that folder, so nothing can be imported from it; the folder is
    // remembered all the same, because it is where the user went to look.
    std::exchange(dialogs.open_answer, nullptr)({folder / "clips" / "a.wav"});
    executor.run_all();
    core().prompt_import_media();
    EXPECT_EQ(dialogs.open_folder, folder / "clips") << "where the last import came from";
    std::exchange(dialogs.open_answer, nullptr)({});
}

TEST_F(Files, TheShellsCallbackRunsOnceEverythingIsSettled) {
    int called = 0;
    // With no tab open there is nothing to ask, yet the callback is still handed to the UI queue
    // and not called from inside this function. A caller can rely on its own code finishing first.
    core().settle_unsaved_then([&] { ++called; });
    EXPECT_EQ(called, 0) << "after the step, not inside it";
    executor.run_ui();
    EXPECT_EQ(called, 1);

    tab::DocumentTab& tab = add_sample("Trip");
    // The pushed step and the raised revision make up an edit done by hand: the project now
    // differs from what was opened, so settling has to ask.
    tab.history.push("Move", tab::testing::moved_clip(tab.current_project()), {}, {});
    tab.revision += 1;
    core().settle_unsaved_then([&] { ++called; });
    ASSERT_EQ(dialogs.asked.back(), "Save the changes to “Trip”?");
    dialogs.answer_changes(SaveAnswer::Cancel);
    executor.run_all();
    EXPECT_EQ(called, 1) << "cancelled: dropped";
    core().settle_unsaved_then([&] { ++called; });
    dialogs.answer_changes(SaveAnswer::DontSave);
    executor.run_all();
    // The count goes from 1 to 2 and not to 3: the cancelled callback was dropped, not kept to run
    // along with the next one.
    EXPECT_EQ(called, 2);
}

TEST_F(Files, ImportedFilesAreNumberedByTheirPlaceWhetherTheyReadOrNot) {
    write(folder / "broken.mp4", "not a movie");
    const std::vector<fs::path> paths{clip("a.mp4"), folder / "broken.mp4", clip("b.mp4")};
    // An id is the first number plus the place in the list: 40 for the first, 41 for the broken
    // one, where it goes unused, and 42 for the third. The numbers do not depend on which files
    // turn out to read.
    const auto outcomes = import_media_job(paths, 40);
    ASSERT_EQ(outcomes.size(), 3u);
    // A failed file has an outcome as well, with its path, since the caller needs that to name it
    // to the user.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(outcomes[i].path, paths[i]);
    ASSERT_TRUE(outcomes[0].item);
    EXPECT_FALSE(outcomes[1].item);
    ASSERT_TRUE(outcomes[2].item);
    EXPECT_EQ(outcomes[0].item->id, 40u);
    EXPECT_EQ(outcomes[2].item->id, 42u);
}

TEST(Posters, DrawnAt320AndKeptSmallAt192AndUnreadableOnesLeftOut) {
    const fs::path wide = media().make("wide.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=1",
                                                    "-pix_fmt", "yuv420p", "-c:v", "libx264"});
    const fs::path pipe = fs::path(ZVP_TEST_OUTPUT) / "posters-pipe.mp4";
    // mkfifo fails when the path is taken, for example by a pipe left from a run that stopped
    // halfway.
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto cache = media::cache::MediaCache::create(64 << 20);
    cache->set_paths({{1, wide}, {2, pipe}, {3, fs::path(ZVP_TEST_OUTPUT) / "no-such.mp4"}});
    // The pipe is asked for first. If it blocked, or its failure ended the batch, the readable
    // file behind it would get no poster.
    const std::vector<PosterRequest> requests{{2, document::MediaKind::video, std::nullopt, 0.1},
                                              {1, document::MediaKind::video, std::nullopt, 0.1},
                                              {3, document::MediaKind::video, std::nullopt, 0.1}};
    const auto posters = poster_job(*cache, requests);
    ASSERT_EQ(posters.size(), 1u) << "the pipe and the missing file give no poster, and the pipe does not block";
    EXPECT_EQ(posters[0].media, 1u);
    ASSERT_TRUE(posters[0].image);
    // The 640 by 360 picture scaled by one half; the sides keep their proportion.
    EXPECT_EQ(posters[0].image->width, 320);
    EXPECT_EQ(posters[0].image->height, 180);
    // Four bytes a pixel and no padding at the row ends: 320 × 180 × 4 = 230,400.
    EXPECT_EQ(posters[0].image->bgra.size(), 320u * 180 * 4);
    ASSERT_TRUE(posters[0].picture.pixels);
    // At most 192 wide by whole blocks: 320 halves to 160.
    EXPECT_EQ(posters[0].picture.pixels->width, 160u);
    EXPECT_EQ(posters[0].picture.pixels->height, 90u);
    fs::remove(pipe);
}

TEST_F(Files, ASaveRecordsOnlyFilesThatStillMatch) {
    // One file never fingerprinted, one changed since it was, one gone.
    write(folder / "media" / "new.mov", "new");
    write(folder / "media" / "changed.mov", "before");
    const document::MediaItem changed_before = recorded(folder / "media" / "changed.mov", 2);
    // The new text has the same six bytes in length as the old one, so the size does not give the
    // change away; the content has to be compared.
    write(folder / "media" / "changed.mov", "after!");
    document::MediaItem fresh;
    fresh.id = 1;
    fresh.path = folder / "media" / "new.mov";
    // A copy of the item above with a path where no file was ever written, and a relative path as
    // if from an earlier save. That old value is what must survive.
    document::MediaItem gone = changed_before;
    gone.id = 3;
    gone.path = folder / "media" / "gone.mov";
    gone.relative = fs::path("old/gone.mov");
    auto doc = tab::testing::sample_document();
    doc.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{fresh, changed_before, gone});
    // The result is a document of its own. The one passed in stays as it is and is used again
    // further down.
    const document::Document prepared = prepared_for_save(doc, folder / "Trip.ztav");
    const auto& list = *prepared.timeline.media;
    EXPECT_EQ(list[0]->fingerprint, document::fingerprint_file(fresh.path).value());
    // Counted from the folder the project is saved in: media/new.mov beside Trip.ztav. The
    // fingerprint is filled in at the same time, as the item had none.
    EXPECT_EQ(list[0]->relative, fs::path("media/new.mov"));
    EXPECT_EQ(list[1]->fingerprint, changed_before.fingerprint) << "another file now: kept as recorded";
    EXPECT_EQ(list[1]->relative, changed_before.relative);
    EXPECT_EQ(list[2]->fingerprint, gone.fingerprint);
    // Still old/gone.mov, although the item's path would give media/gone.mov: a file that cannot
    // be checked gets no new relative path.
    EXPECT_EQ(list[2]->relative, gone.relative);

    // A target without a folder has nothing to be relative to: every item stays as it was.
    const auto& unplaced = *prepared_for_save(doc, "Trip.ztav").timeline.media;
    EXPECT_EQ(unplaced[0]->fingerprint, document::Fingerprint{});
    EXPECT_EQ(unplaced[2]->relative, gone.relative);
}

// A save puts the sequence's first frame into the project as the start screen's poster, small.
TEST_F(Files, ASaveCarriesThePosterOfTheFirstFrame) {
    // Opening a clip without a project gives a sequence with the clip at its start, so there is a
    // first frame to draw.
    core().prompt_open();
    std::exchange(dialogs.open_answer, nullptr)({clip("poster.mp4")});
    executor.run_all();
    ASSERT_EQ(editor.tabs().size(), 1u);
    const fs::path target = folder / "Poster.ztav";
    core().save(true);
    dialogs.answer_save(target);
    executor.run_all();
    ASSERT_TRUE(fs::exists(target)) << dialogs.toasts.back();
    auto raw = document::package::read_package_file(target);
    ASSERT_TRUE(raw);
    auto content = document::package::load_package(std::move(*raw), true);
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->thumbnail) << "no poster";
    const auto bytes = content->thumbnail->span();
    // A PNG has an 8-byte signature, then the first chunk: length at byte 8, type at 12, width at
    // 16, height at 20. The reads below therefore need 24 bytes.
    ASSERT_GT(bytes.size(), 24u);
    // PNG numbers are stored with the highest byte first: 0, 0, 1, 224 is 256 + 224 = 480.
    auto number = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    const auto* sequence = commands::find_active_sequence(project());
    ASSERT_NE(sequence, nullptr);
    // Shrunk by a whole factor to at most 480 pixels wide.
    const uint32_t factor = (sequence->video.width + 479) / 480;
    EXPECT_EQ(number(16), sequence->video.width / factor);
    EXPECT_EQ(number(20), sequence->video.height / factor);
}

// --- relinking

std::optional<fs::path> found_path(const std::vector<document::MediaItem>& found, uint64_t id) {
    // An id that is missing from the result gives no path, so a test can state "not found" as an
    // expected value like any other.
    for (const auto& item : found)
        if (item.id == id) return item.path;
    return std::nullopt;
}

TEST(Relink, FindsMovedFilesByContentWithinTheLimits) {
    const fs::path root = fs::path(ZVP_TEST_OUTPUT) / "relink";
    std::error_code error;
    // What an earlier run left must go first: mkfifo and the creation of the link below fail if
    // their paths are taken.
    fs::remove_all(root, error);
    const fs::path gone = root / "gone";
    const fs::path look = root / "look";
    // Each file's content is its own; the items are recorded from the files where they were.
    const char* names[] = {"deep2.mov", "renamed.mov", "twice.mov", "changed.mov", "level4.mov", "level5.mov"};
    std::vector<document::MediaItem> items;
    for (uint64_t i = 0; i < std::size(names); ++i) {
        // File 0 is 1000 times "a", file 1 is 1001 times "b", and so on, so no two recorded files
        // agree in size or content.
        write(gone / names[i], std::string(1000 + i, static_cast<char>('a' + i)));
        items.push_back(recorded(gone / names[i], i + 1));
    }
    const auto content = [&](size_t i) { return std::string(1000 + i, static_cast<char>('a' + i)); };
    write(look / "one" / "two" / "deep2.mov", content(0));
    // Nothing but the content links this file to renamed.mov, so a search by name alone would miss
    // it.
    write(look / "other-name.mov", content(1));
    // The copy under another name is met first (the top folder is read before its sub-folders);
    // the one under the recorded name wins.
    write(look / "copy.mov", content(2));
    write(look / "sub" / "twice.mov", content(2));
    std::string changed = content(3);
    // Same name and same 1003 bytes in length, with one byte altered in the middle. Name and size
    // agree; only the fingerprint tells the two apart.
    changed[500] = '#';
    write(look / "changed.mov", changed);
    // The fourth folder below the start is the deepest one read. The next line puts a file one
    // folder further down, just out of reach.
    write(look / "1" / "2" / "3" / "4" / "level4.mov", content(4));
    write(look / "1" / "2" / "3" / "4" / "5" / "level5.mov", content(5));
    // A pipe of the right name and a link back up must neither block nor loop.
    ASSERT_EQ(::mkfifo((look / "sub" / "renamed.mov").c_str(), 0600), 0);
    fs::create_directory_symlink(look, look / "sub" / "loop");
    // Never recorded: no file's digest is all zeros.
    document::MediaItem blank;
    blank.id = 99;
    blank.path = gone / "blank.mov";
    // A file of the right name lies in the searched folder, and still the name alone must not be
    // enough for a match.
    write(look / "blank.mov", "");
    items.push_back(blank);
    // Deleted after recording, so the items are truly missing. The search folder is beside this
    // one, so the originals could not be found there anyway.
    fs::remove_all(gone);

    const auto found = find_files_job(items, look, root);
    EXPECT_EQ(found_path(found, 1), look / "one" / "two" / "deep2.mov");
    EXPECT_EQ(found_path(found, 2), look / "other-name.mov");
    EXPECT_EQ(found_path(found, 3), look / "sub" / "twice.mov");
    EXPECT_EQ(found_path(found, 4), std::nullopt) << "changed content";
    EXPECT_EQ(found_path(found, 5), look / "1" / "2" / "3" / "4" / "level4.mov");
    EXPECT_EQ(found_path(found, 6), std::nullopt) << "five levels down";
    EXPECT_EQ(found_path(found, 99), std::nullopt);
    for (const auto& item : found) {
        // A found item can be put into the project as it is: the fingerprint fits the file at the
        // new path, and the relative path leads back to it from the project's folder.
        EXPECT_EQ(item.fingerprint, document::fingerprint_file(item.path).value());
        ASSERT_TRUE(item.relative);
        EXPECT_EQ(root / *item.relative, item.path);
    }
    EXPECT_FALSE(find_files_job(items, look, std::nullopt).front().relative) << "never saved: no relative path";
}

TEST(Relink, ReadsAtMostTwentyThousandEntriesPerItem) {
    const fs::path root = fs::path(ZVP_TEST_OUTPUT) / "relink-many";
    std::error_code error;
    fs::remove_all(root, error);
    write(root / "gone" / "clip.mov", "moved content");
    const document::MediaItem item = recorded(root / "gone" / "clip.mov", 1);
    fs::remove_all(root / "gone");
    // 20,000 entries in one folder, then the file one level below: entry 20,001 at least.
    fs::create_directories(root / "look" / "a");
    // 19,999 files and the folder "a" make 20,000 entries at the top level, which uses up the
    // limit. The wanted file would be entry 20,001.
    for (int i = 0; i < 19999; ++i) std::ofstream(root / "look" / ("f" + std::to_string(i)));
    write(root / "look" / "a" / "clip.mov", "moved content");
    EXPECT_TRUE(find_files_job({&item, 1}, root / "look", std::nullopt).empty());
    // With one file fewer the top level has 19,999 entries, and the wanted file is number 20,000,
    // the last one still read.
    fs::remove(root / "look" / "f0");
    EXPECT_EQ(find_files_job({&item, 1}, root / "look", std::nullopt).size(), 1u);
    fs::remove_all(root, error);
}

TEST_F(Files, FindMissingFilesAsksForAFolderAndRecordsOneStep) {
    write(folder / "media" / "shot.mov", "the shot");
    auto doc = tab::testing::sample_document();
    {
        auto& list = doc.timeline.media.make_writable();
        // The item takes the id of the sample's own media, so the clips that refer to it stay
        // valid while path and fingerprint become those of a real file.
        document::MediaItem item = recorded(folder / "media" / "shot.mov", tab::testing::kMedia);
        list[0] = document::Shared<document::MediaItem>(item);
    }
    const uint32_t session =
        core().add_tab(tab::DocumentTab::opened(doc, "Trip"), tab::kNoGuideTemplate).session_id;

    // Nothing missing: no dialog.
    core().find_missing_files();
    EXPECT_EQ(dialogs.toasts.back(), "No media file is missing.");
    // An empty answer slot means that no folder dialog is waiting.
    EXPECT_FALSE(dialogs.folder_answer);

    // Moved and renamed at once, so neither the old path nor the old name leads to it.
    fs::rename(folder / "media" / "shot.mov", folder / "shot-moved.mov");
    fs::create_directories(folder / "empty");
    core().find_missing_files();
    ASSERT_EQ(dialogs.asked.back(), "folder: Look in this folder");
    dialogs.answer_folder(folder / "empty");
    executor.run_all();
    EXPECT_EQ(dialogs.toasts.back(), "No missing file was found there.");
    // Still the opening step alone: a search without a result leaves nothing to undo.
    EXPECT_EQ(editor.tabs()[0].history.steps().size(), 1u);

    // The result reaches the tab it was asked for, even after a switch.
    core().find_missing_files();
    dialogs.answer_folder(folder);
    // Added between the answer and the run, so another tab is active when the result arrives.
    add_sample("other");
    executor.run_all();
    ASSERT_EQ(editor.active_tab()->session_id, session);
    EXPECT_EQ(editor.active_tab()->history.current_step().label, "Find files");
    EXPECT_EQ((*editor.active_tab()->current_project().timeline.media)[0]->path, folder / "shot-moved.mov");
    EXPECT_EQ(dialogs.toasts.back(), "1 file found again");
    // The other tab was made from the same sample. Its media path is untouched, so the result went
    // by tab and not to whatever was active.
    EXPECT_EQ((*project(1).timeline.media)[0]->path, tab::testing::sample_document().timeline.media->front()->path);

    // Cancelled: nothing happens.
    const size_t asked = dialogs.asked.size();
    // The path found above exists, so there is nothing to search for: the toast says so, and the
    // count of questions stays the same.
    core().find_missing_files();
    EXPECT_EQ(dialogs.toasts.back(), "No media file is missing.");
    EXPECT_EQ(dialogs.asked.size(), asked);
}

// --- the demo

TEST_F(Files, TheDemoIsBuiltOnceThenReusedAndRebuiltWhenDamaged) {
    const fs::path file = folder / "data" / "Demo" / "Aurora Trip" / "Aurora Trip.ztav";
    core().open_demo();
    executor.run_all();
    ASSERT_EQ(editor.tabs().size(), 1u);
    EXPECT_EQ(editor.tabs()[0].path, file);
    // The recent list holds the path with links resolved, while the tab keeps it as it was built.
    // canonical() needs the file to exist, which it does once the jobs have run.
    EXPECT_EQ(core().recent().front(), fs::canonical(file));
    EXPECT_EQ(fixtures, 1);

    // Open already: shown, no job.
    add_sample();
    core().open_demo();
    EXPECT_TRUE(executor.background.empty());
    EXPECT_EQ(editor.active_index(), 0u);

    core().close_tab_asking(0);
    core().open_demo();
    executor.run_all();
    EXPECT_EQ(fixtures, 1) << "the demo on disk opens, so it is used as it is";
    EXPECT_EQ(editor.active_tab()->path, file);

    core().close_tab_asking(*editor.active_index());
    // The file is there but does not open. Being present is not enough to be reused, so the
    // fixture is called again.
    write(file, "damaged");
    core().open_demo();
    executor.run_all();
    EXPECT_EQ(fixtures, 2);
    // Opened from disk once more, which shows that the new project has replaced the damaged file.
    EXPECT_TRUE(document::package::open_project_file(file));

    // In German the demo has a folder and a file of its own.
    l10n::set_language(l10n::Language::Deutsch);
    core().open_demo();
    executor.run_all();
    EXPECT_EQ(fixtures, 3);
    EXPECT_EQ(editor.active_tab()->path, folder / "data" / "Demo" / "Polarlichtreise" / "Polarlichtreise.ztav");
    l10n::set_language(l10n::Language::English);

    services.demo_fixture = [](const fs::path&) -> std::expected<document::Document, std::string> {
        return std::unexpected(std::string("no room"));
    };
    // The core is dropped so that the next core() call builds one with the changed fixture. The
    // tabs are closed too, or an open demo would simply be shown and nothing built.
    core_.reset();
    editor.close_tab(0);
    while (!editor.tabs().empty()) editor.close_tab(0);
    // Damaged again to force a rebuild; a demo that opened would be used, and the failing fixture
    // would not be asked.
    write(file, "damaged");
    core().open_demo();
    executor.run_all();
    EXPECT_EQ(dialogs.toasts.back(), "The demo project could not be made: no room");
}

// A project that does not open is named, with the reason in plain words.
TEST_F(Files, AProjectThatDoesNotOpenIsNamedWithItsReason) {
    // The first two letters are those of a ZIP file, but no ZIP record follows. The file therefore
    // has to be told apart by more than its opening bytes.
    write(folder / "broken.ztav", "PK this is no project");
    const struct {
        fs::path path;
        const char* toast;
    } cases[] = {
        {folder / "broken.ztav", "“broken.ztav” cannot be opened: the file is damaged."},
        {folder / "gone.ztav", "“gone.ztav” cannot be opened: the file is not there."},
    };
    for (const auto& c : cases) {
        core().open_paths({c.path});
        ASSERT_FALSE(dialogs.toasts.empty());
        // Checked without running the executor: opening a project file reports its failure within
        // the call.
        EXPECT_EQ(dialogs.toasts.back(), c.toast);
        // A failed open must not leave an empty tab behind, and the next case relies on starting
        // without one.
        EXPECT_TRUE(editor.tabs().empty());
    }
}

// --- kept work

TEST_F(Files, RestoringKeepsTheUnreadableJournalAndTakesOnlyAProjectFileAsSaveTarget) {
    // A second recovery folder, apart from the fixture's own, plays the session that ended. What
    // is restored must be recorded in the fixture's, the live one.
    FolderRecovery dead{folder / "dead"};
    fs::create_directories(folder / "dead");
    JournalWriter dead_writer{dead, executor, {}};
    auto left = tab::DocumentTab::opened(tab::testing::sample_document(), "Trip");
    // The session id names the journal: 3 becomes 3.journal, the path offered below.
    left.session_id = 3;
    left.history.push("Move", tab::testing::moved_clip(left.current_project()), {}, {});
    left.revision += 1;
    ASSERT_EQ(dead_writer.write_now(left, now), JournalOutcome::Written);
    // A journal is a folder with the document as JSON inside. This one has the right layout and
    // text that does not parse.
    write(folder / "dead" / "4.journal" / "document.json", "{ broken");

    struct Case {
        std::optional<fs::path> original;
        std::optional<fs::path> path;
    };
    // The original path becomes the save target if it is a full path and ends in the project
    // extension, in either case. Otherwise the tab has no path, and a later save has to ask: it
    // cannot write over .bashrc, nor into whatever folder the program happens to run in.
    const Case cases[] = {{folder / "Trip.ztav", folder / "Trip.ztav"},
                          {folder / "Trip.ZTAV", folder / "Trip.ZTAV"},
                          {folder / ".bashrc", std::nullopt},
                          {fs::path("Trip.ztav"), std::nullopt},
                          {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        while (!editor.tabs().empty()) editor.close_tab(0);
        std::vector<std::string> discarded;
        // The callbacks note the name and delete nothing, so both journals are still on disk for
        // the next round. The broken one comes first, to show that it does not stop the one after
        // it.
        std::vector<KeptDocument> kept{
            {folder / "dead" / "4.journal", "Broken", std::nullopt, [&] { discarded.push_back("Broken"); }},
            {folder / "dead" / "3.journal", "Trip", c.original, [&] { discarded.push_back("Trip"); }}};
        const size_t toasts = dialogs.toasts.size();
        core().restore_kept_work(KeptWorkAnswer::Open, std::move(kept));
        ASSERT_EQ(editor.tabs().size(), 1u);
        EXPECT_EQ(editor.tabs()[0].name, "Trip (recovered)");
        EXPECT_EQ(editor.tabs()[0].path, c.path) << (c.original ? c.original->string() : "none");
        // One toast for the broken journal; the sample's media are not on this disk, which the
        // media upkeep tells once as well.
        const std::vector<std::string> shown(dialogs.toasts.begin() + static_cast<std::ptrdiff_t>(toasts),
                                             dialogs.toasts.end());
        EXPECT_EQ(std::ranges::count(shown, std::string(l10n::text(l10n::EditorText::MediaFilesMissing))), 1)
            << ::testing::PrintToString(shown);
        EXPECT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
        // Discarding is for work that was taken over. The broken journal is left where it is, as
        // it may be the last copy.
        EXPECT_EQ(discarded, std::vector<std::string>{"Trip"});
        // The restored tab is already recorded under its new session id, so it would come back
        // again if this run ended early.
        EXPECT_TRUE(recovery.records.contains(editor.tabs()[0].session_id));
    }
    // One line a round for the broken journal: five cases, five lines.
    EXPECT_EQ(log->count("an autosave journal could not be read: "), std::size(cases));
}

// The file named at start and the work kept of it are one tab, whichever comes first; a tab edited
// meanwhile stays, and the kept work waits for a later start.
TEST_F(Files, AFileAndTheWorkKeptOfItAreOneTab) {
    FolderRecovery dead{folder / "dead"};
    fs::create_directories(folder / "dead");
    JournalWriter dead_writer{dead, executor, {}};
    auto left = tab::DocumentTab::opened(tab::testing::sample_document(), "Trip");
    left.session_id = 3;
    left.history.push("Move", tab::testing::moved_clip(left.current_project()), {}, {});
    left.revision += 1;
    ASSERT_EQ(dead_writer.write_now(left, now), JournalOutcome::Written);
    const fs::path file = folder / "Trip.ztav";
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "the open tab edited" : "the open tab as saved");
        while (!editor.tabs().empty()) editor.close_tab(0);
        // Named after the file, so the name checked below tells which of the two is in the tab:
        // this one or the kept work.
        auto saved = tab::DocumentTab::opened(tab::testing::sample_document(), "Trip.ztav");
        saved.path = file;
        core().add_tab(std::move(saved), tab::kNoGuideTemplate);
        if (edited) {
            tab::DocumentTab& open = *editor.active_tab();
            open.history.push("Move", tab::testing::moved_clip(open.current_project()), {}, {});
            open.revision += 1;
        }
        bool discarded = false;
        std::vector<KeptDocument> kept{{folder / "dead" / "3.journal", "Trip", file, [&] { discarded = true; }}};
        core().restore_kept_work(KeptWorkAnswer::Open, std::move(kept));
        ASSERT_EQ(editor.tabs().size(), 1u);
        EXPECT_EQ(editor.tabs()[0].path, file);
        // An open tab without changes gives way to the kept work, which holds more. An edited tab
        // stays, and its kept work is not discarded, since it would otherwise be lost for good.
        EXPECT_EQ(editor.tabs()[0].name, edited ? "Trip.ztav" : "Trip (recovered)");
        EXPECT_EQ(discarded, !edited);
        // Opening the file again shows the tab.
        core().open_paths({file, folder / "." / "Trip.ztav"});
        EXPECT_EQ(editor.tabs().size(), 1u);
    }
}

// --- a run that is killed

// The session folder as the shell keeps it, reduced to what the next start reads: the journal and
// the document's name beside it.
class DiskRecovery final : public RecoveryFiles {
  public:
    explicit DiskRecovery(fs::path folder) : folder_(std::move(folder)) {}
    std::optional<fs::path> session_folder() override { return folder_; }
    // Session 7 writes its name to 7.name, beside 7.journal. The parent process pairs the two by
    // that number.
    bool write_record(uint32_t session_id, const RecoveryRecord& record) override {
        write(folder_ / (std::to_string(session_id) + ".name"), record.name);
        return true;
    }
    // Removing does nothing here, so what the child has written stays on disk for the parent to
    // find.
    void remove(uint32_t) override {}
    void delete_session() override {}

  private:
    fs::path folder_;
};

// Two documents are compared as text written by the same code, which covers the whole content and
// not a few chosen fields. A document that cannot be written makes value() throw.
std::string document_text(const document::Document& doc) {
    return json::to_text(document::package::write_document_json(doc, {}).value().document);
}

// Edits a new project of the clip until it is kept safe, writes its document's text and waits to
// be killed.
[[noreturn]] void killed_run(const fs::path& clip_file, const fs::path& session, const fs::path& result, int ready) {
    // Runs in the forked child with an editor, dialogs and an executor of its own, so nothing is
    // shared with the test fixture beyond the files and the pipe.
    history::Instant now = tab::testing::at_ms(5000);
    tab::Editor editor{[&] { return now; }};
    monitor::Monitor monitor{editor, {}};
    ManualExecutor executor;
    ScriptedDialogs dialogs;
    DiskRecovery recovery{session};
    JournalWriter journal{recovery, executor, [] { return int64_t{1700000000}; }};
    CoreServices services;
    services.dialogs = &dialogs;
    services.executor = &executor;
    services.journal = &journal;
    services.clock = [&] { return now; };
    EditorCore core(editor, monitor, services, {});
    core.open_paths({clip_file});
    executor.run_all();
    tab::DocumentTab& tab = *editor.active_tab();
    // Half a second into a clip of one second, so the split gives two pieces of equal length.
    tab.playhead = document::time::Rational::make(1, 2);
    core.split_at_playhead();
    // A copy to work on: the title and the marker are both added to it and reach the tab together
    // as one history step.
    document::Document doc = tab.current_project();
    const uint64_t above = (*commands::find_active_sequence(doc)->video_tracks).back()->id;
    doc = commands::add_title_clip(doc, above, {}, document::time::Rational::make(1, 1),
                                   commands::title_spec_with_text("North"))
              .value()
              .document;
    doc = commands::insert_marker(doc, document::time::Rational::make(1, 4), "Here").value().document;
    // The exit codes 2, 3 and 4 tell which step failed; the parent prints the wait status, 512 on
    // Linux for code 2. _exit ends the child at once, without running the cleanup it inherited
    // from the test program.
    if (!tab::history_record_step(tab, "Title and marker", doc, tab.selection, now)) ::_exit(2);
    tab.first_edit = now;
    // The order matters: journal first, then the text to compare with, then the byte. Once the
    // parent reads the byte it may kill this process at any time, and both files are complete.
    if (journal.write_now(tab, now) != JournalOutcome::Written) ::_exit(3);
    write(result, document_text(tab.current_project()));
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) ::_exit(4);
    // pause returns after a handled signal, hence the loop. The child must still be running when
    // it is killed, so that nothing gets tidied up.
    for (;;) ::pause();
}

TEST_F(Files, WorkOfAKilledRunComesBackWhole) {
    // Made before the fork, so the child finds the finished file and has no media to produce.
    const fs::path a = clip("a.mp4");
    const fs::path dead = folder / "dead";
    fs::create_directories(dead);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child does not come back from this call; if it did, it would go on running the parent's
    // test as a second copy.
    if (child == 0) killed_run(a, dead, folder / "last.json", pipe_ends[1]);
    ::close(pipe_ends[1]);
    // The parent has closed its own writing end by now. As long as it held one, the death of the
    // child would not end the pipe, and the wait below would last forever.
    pollfd ready{pipe_ends[0], POLLIN, 0};
    // The child's byte, however long a loaded machine takes; a child that died early closes the
    // pipe without one.
    char byte = 0;
    // There is no time limit. If the child dies early, poll reports the closed pipe and read gives
    // 0 bytes, so kept is false and the test fails instead of hanging.
    const bool kept = ::poll(&ready, 1, -1) == 1 && ::read(pipe_ends[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe_ends[0]);
    // Asserted only after the child has been killed and waited for and the pipe is closed, so a
    // failure here leaves no process behind.
    ASSERT_TRUE(kept) << "the child did not keep its work (status " << status << ")";
    // Ended by a signal and not by its own exit, so no destructor had a chance to write or remove
    // anything.
    ASSERT_TRUE(WIFSIGNALED(status));

    std::vector<KeptDocument> offered;
    bool journaled_first = false;
    for (const auto& entry : fs::directory_iterator(dead)) {
        if (entry.path().extension() != ".journal") continue;
        // The path is copied first because replace_extension changes the object it is called on:
        // 1.journal gives 1.name.
        std::ifstream name_file(fs::path(entry.path()).replace_extension(".name"));
        std::string name((std::istreambuf_iterator<char>(name_file)), {});
        // The path is captured by value, as the directory entry is gone by the time the callback
        // runs.
        offered.push_back({entry.path(), name, std::nullopt, [&, path = entry.path()] {
                               // Noted at the very moment the old journal is given up. If the new
                               // record came later, an end of the program between the two would
                               // lose the work.
                               journaled_first = editor.active_tab() &&
                                                 recovery.records.contains(editor.active_tab()->session_id);
                               fs::remove_all(path);
                           }});
    }
    ASSERT_EQ(offered.size(), 1u);
    core().offer_kept_work(offered, "Zorvik Video Pro");
    EXPECT_EQ(dialogs.asked.back(),
              "Unsaved work was found: Zorvik Video Pro closed before Untitled was saved. Open what was kept?");
    dialogs.kept_answer(KeptWorkAnswer::Open);
    ASSERT_EQ(editor.tabs().size(), 1u);
    EXPECT_EQ(editor.tabs()[0].name, "Untitled (recovered)");
    std::ifstream last(folder / "last.json");
    // Equal to the last character with what the child wrote just before it was killed. The checks
    // after this one show that the compared document really has the edits in it.
    EXPECT_EQ(document_text(project()), std::string((std::istreambuf_iterator<char>(last)), {}));
    const document::Sequence* sequence = commands::find_active_sequence(project());
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ((*sequence->video_tracks)[0]->clips->size(), 2u) << "the clip in two pieces";
    EXPECT_EQ((*sequence->video_tracks).back()->clips->size(), 1u) << "the title";
    EXPECT_EQ(sequence->markers->size(), 1u);
    EXPECT_TRUE(journaled_first) << "the restored tab had its own journal before the old one went";
    // The callback removes the journal and not the name file beside it, so the folder need not be
    // empty; it is enough that the journal is gone.
    EXPECT_TRUE(fs::is_empty(dead) || !fs::exists(offered[0].journal));
}

}  // namespace
}  // namespace tavel_app::editor::core
