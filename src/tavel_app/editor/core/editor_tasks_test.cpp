/*
 * Runs the editor core's file commands, scene cutting and caption commands against scripted
 * dialogs and an executor that the test drives by hand. The usual path is to open a document,
 * start a command, answer the dialog it put up, call executor.run_all() so that queued work
 * finishes, and then compare toasts, undo steps, tabs and written files. The order matters: work
 * queued by a command has not happened until run_all(), and several tests change the playhead, the
 * tab or the clip in that gap. Toasts pile up in the dialogs object, so tests clear them before
 * counting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sstream>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "platform/media/testing/test_media.h"
#include "tavel_app/editor/core/command_fixture.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/export/still/still_export.h"
#include "tavel_app/interchange/captions/captions.h"

namespace tavel_app::editor::core::testing {
namespace {

namespace fs = std::filesystem;
using Tasks = CommandTest;

// Deletes what an earlier run left before making the folder anew, so an old output file cannot
// satisfy a check. Each test needs its own name, since a second call with the same name removes
// the files of the first.
fs::path scratch(const std::string& name) {
    fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "editor-tasks" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string rather than an exception, so a marker or prefix check on it fails in the normal way.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// V1 with clips 10 [0, 4) and 11 [4, 8), A1 with 20 [0, 4).
Document two_clips_for_export() {
    return document_with({track(1, {media_clip(10, r(0), r(4)), media_clip(11, r(4), r(4))})},
                         {audio_track(2, {media_clip(20, r(0), r(4), 102)})});
}

// V1 and V2 with one clip each, A1 with one; next id 1000.
Document two_video_tracks() {
    return document_with({track(1, {media_clip(10, r(0), r(4))}), track(3, {media_clip(11, r(0), r(2))})},
                         {audio_track(2, {media_clip(20, r(0), r(4), 102)})});
}

// --- timeline files

TEST_F(Tasks, ATimelineExportWritesTheFormatTheChosenNameGives) {
    const fs::path folder = scratch("export");
    struct Case {
        const char* action;
        const char* chosen;
        const char* marker;
    };
    // The action only sets the ending proposed in the dialog; the ending of the chosen name picks
    // the writer, in either letter case. The third row shows the fallback: "xml" was asked for,
    // .mov names no timeline format, and the result is fcpxml.
    const Case cases[] = {
        {"xml", "Holiday.xml", "<xmeml"},
        {"xml", "Holiday.otio", "OTIO_SCHEMA"},
        {"xml", "Holiday.mov", "<fcpxml"},
        {"fcpxml", "Holiday.FCPXML", "<fcpxml"},
    };
    open(two_clips_for_export(), "Holiday.ztav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        dialogs.toasts.clear();
        core().export_timeline(c.action);
        // The project's own ending is dropped from the proposal: the tab "Holiday.ztav" with the
        // action "xml" proposes "Holiday.xml".
        EXPECT_EQ(dialogs.asked.back(), std::string("save as: Holiday.") + c.action);
        dialogs.answer_save(folder / c.chosen);
        executor.run_all();
        EXPECT_NE(contents(folder / c.chosen).find(c.marker), std::string::npos);
        ASSERT_EQ(dialogs.toasts.size(), 1u);
        EXPECT_EQ(dialogs.toasts[0], std::string("Saved as ") + c.chosen);
    }
}

TEST_F(Tasks, ATimelineExportCountsWhatWasLeftOutAndNamesItsOwnFailure) {
    const fs::path folder = scratch("left-out");
    open(two_video_tracks(), "Two");
    core().export_timeline("fcpxml");
    // The .edl ending overrides the fcpxml action, and that format cannot hold everything in this
    // document, so the success toast gains a second half about what was left out.
    dialogs.answer_save(folder / "two.edl");
    executor.run_all();
    ASSERT_EQ(dialogs.toasts.size(), 1u);
    EXPECT_TRUE(dialogs.toasts[0].starts_with("Timeline saved; ")) << dialogs.toasts[0];
    // Both the plural and the singular ending are accepted, so the test does not depend on how
    // many things the writer counts.
    EXPECT_TRUE(dialogs.toasts[0].ends_with("the format cannot hold were left out.") ||
                dialogs.toasts[0].ends_with("the format cannot hold was left out."))
        << dialogs.toasts[0];

    dialogs.toasts.clear();
    core().export_timeline("fcpxml");
    // The parent folder is not there, so the write fails. Only the start of the toast is compared,
    // which ties the failure to the timeline and leaves the reason open.
    dialogs.answer_save(folder / "no such folder" / "two.fcpxml");
    executor.run_all();
    ASSERT_EQ(dialogs.toasts.size(), 1u);
    EXPECT_TRUE(dialogs.toasts[0].starts_with("The timeline could not be saved: ")) << dialogs.toasts[0];
}

TEST_F(Tasks, ATimelineImportWithoutADocumentOpensOneAndUndoesToItsEmptySequence) {
    const fs::path folder = scratch("import");
    open(two_clips_for_export(), "Source");
    core().export_timeline("fcpxml");
    dialogs.answer_save(folder / "cut.fcpxml");
    executor.run_all();
    // Closes the only tab, so the import below starts with no document and has to open one itself.
    editor.close_tab(0);
    dialogs.toasts.clear();

    core().start_timeline_import();
    EXPECT_EQ(dialogs.asked.back(), "open: Import Timeline from Another Editor…");
    // The stored callback is taken out before it is called, so it cannot run twice and a new
    // dialog may store its own. Two files are answered but one sequence is added, and other.fcpxml
    // is never created, so the first path is the one that counts. The result is checked without
    // running the executor.
    std::exchange(dialogs.open_answer, nullptr)({folder / "cut.fcpxml", folder / "other.fcpxml"});
    ASSERT_EQ(editor.tabs().size(), 1u);
    EXPECT_EQ(label(), "Import timeline");
    // The new project's empty "Sequence 1" plus the imported one makes two, and the imported one,
    // at index 1, becomes active.
    EXPECT_EQ(doc().timeline.sequences->size(), 2u);
    EXPECT_EQ((*doc().timeline.sequences)[0]->name, "Sequence 1");
    EXPECT_EQ(doc().active, (*doc().timeline.sequences)[1]->id);
    ASSERT_FALSE(dialogs.toasts.empty());
    EXPECT_TRUE(dialogs.toasts.back().starts_with("Timeline imported")) << dialogs.toasts.back();
    // Undo takes back the import alone: the tab stays open with the empty sequence it was created
    // with.
    core().undo();
    EXPECT_EQ(doc().timeline.sequences->size(), 1u);
    EXPECT_EQ((*doc().timeline.sequences)[0]->name, "Sequence 1");
}

TEST_F(Tasks, AFileOfNoTimelineFormatIsRefusedInTheUsersLanguageKeepingTheNewProject) {
    l10n::set_language(l10n::Language::Deutsch);
    const fs::path folder = scratch("refused");
    std::ofstream(folder / "cut.TXT") << "nothing";
    core().start_timeline_import();
    std::exchange(dialogs.open_answer, nullptr)({folder / "cut.TXT"});
    ASSERT_EQ(editor.tabs().size(), 1u);
    // One step is the starting state of the new project, so the refused file has added nothing to
    // the history.
    EXPECT_EQ(steps(), 1u);
    EXPECT_EQ(doc().timeline.sequences->size(), 1u);
    ASSERT_FALSE(dialogs.toasts.empty());
    EXPECT_EQ(dialogs.toasts.back(), l10n::text(l10n::EditorText::TimelineUnreadable));
    // Comparing with the catalogue alone would also pass if the language had stayed English; this
    // check rules that out.
    EXPECT_NE(dialogs.toasts.back(), "That timeline file cannot be read.");

    dialogs.toasts.clear();
    core().start_timeline_import();
    // An empty list of paths is a cancelled dialog, which must stay silent instead of reporting an
    // unreadable file.
    std::exchange(dialogs.open_answer, nullptr)({});
    EXPECT_TRUE(dialogs.toasts.empty());
}

// --- frame

// Red [0, 2) and blue [2, 4) on a 64 × 36 sequence.
Document two_colours() {
    Document d = document_with({track(1, {Clip::make(10, ClipSource::color({1, 0, 0, 1}), r(0), r(2)),
                                          Clip::make(11, ClipSource::color({0, 0, 1, 1}), r(2), r(2))})},
                               {});
    Sequence& s = tab::testing::main_sequence(d);
    s.video.width = 64;
    s.video.height = 36;
    return d;
}

// Calls the exporter directly, without dialog or executor, and returns the bytes it wrote. Tests
// compare these with the command's output byte for byte, so equal pictures must also encode
// equally. Each call makes a fresh media cache and writes to the given path, which must therefore
// differ from the file under test.
std::string reference_frame(const Document& d, Rational t, const fs::path& path) {
    auto saved = export_::still::export_still_frame(d, t.numerator, t.denominator, path,
                                                    export_::sources::sequence_still(media::cache::MediaCache::create(1 << 20)));
    EXPECT_TRUE(saved) << (saved ? "" : saved.error());
    return contents(path);
}

TEST_F(Tasks, TheFrameIsThePlayheadsWhenAskedWrittenAsPng) {
    const fs::path folder = scratch("frame");
    services.pictures_folder = folder;
    open(two_colours(), "Untitled");
    active().playhead = r(1);
    core().export_frame();
    EXPECT_EQ(dialogs.asked.back(), "save as: Frame.png");
    EXPECT_EQ(dialogs.save_folder, folder);
    dialogs.answer_save(folder / "shot.jpg");
    // Moved after the answer but before the queued work runs. The export must still show second 1,
    // which is red; reading the playhead late would give second 3, which is blue.
    active().playhead = r(3);
    executor.run_all();
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"Frame saved."});
    // The frame is written as PNG whatever ending was chosen, so shot.jpg becomes shot.png and no
    // file appears under the typed name.
    EXPECT_FALSE(fs::exists(folder / "shot.jpg"));
    const std::string written = contents(folder / "shot.png");
    EXPECT_EQ(written, reference_frame(doc(), r(1), folder / "at-1.png"));
    // Shows that the two references really differ; otherwise the equality above would hold for
    // either playhead position.
    EXPECT_NE(written, reference_frame(doc(), r(3), folder / "at-3.png"));

    // The changed name exists: the user is asked before it is replaced.
    dialogs.toasts.clear();
    core().export_frame();
    dialogs.answer_save(folder / "shot.jpg");
    executor.run_all();
    EXPECT_EQ(dialogs.asked.back(), "Replace “shot.png”?");
    dialogs.answer_replace(false);
    // Runs whatever the "no" may have queued, so that a write made in spite of it would show in
    // the contents compared below.
    executor.run_all();
    EXPECT_TRUE(dialogs.toasts.empty());
    EXPECT_EQ(contents(folder / "shot.png"), written);
}

TEST_F(Tasks, TheFrameDialogStartsInTheProjectsFolderAndFailuresSayTheFrame) {
    const fs::path folder = scratch("frame-folder");
    // The pictures folder is set to something other than the project's folder, so the proposed
    // folder tells which of the two was used.
    services.pictures_folder = folder / "Pictures";
    fs::create_directories(folder / "Pictures");
    tab::DocumentTab& tab = open(two_colours(), "Trip.ztav");
    // Only the path is set; the "project" folder is not created, because the test just compares
    // the folder the dialog would start in.
    tab.path = folder / "project" / "Trip.ztav";
    core().export_frame();
    EXPECT_EQ(dialogs.save_folder, folder / "project");
    dialogs.answer_save(folder / "missing" / "x.png");
    executor.run_all();
    ASSERT_EQ(dialogs.toasts.size(), 1u);
    EXPECT_TRUE(dialogs.toasts[0].starts_with("The frame could not be saved: ")) << dialogs.toasts[0];

    // Without a path the tab counts as never saved, and the dialog falls back to the pictures
    // folder.
    tab.path.reset();
    core().export_frame();
    EXPECT_EQ(dialogs.save_folder, folder / "Pictures");
    dialogs.answer_save(std::nullopt);
}

// --- scene changes

// Solid colours changing at 2.0 s and 3.5 s; five seconds at 25 frames a second.
const fs::path& scene_clip() {
    // The function-local static encodes the clip once, on first use, and later calls return the
    // same path. The inner static keeps the media helper alive until the program ends. The parts
    // last 2, 1.5 and 1.5 seconds, which puts the changes at 2.0 and 3.5 and the end at 5.
    static const fs::path path = [] {
        static platform::media::testing::TestMedia media(fs::path(ZVP_TEST_OUTPUT) / "media");
        return media.make("two-cuts.mp4",
                          {"-filter_complex",
                           "color=c=red:s=128x72:r=25:d=2[a];color=c=blue:s=128x72:r=25:d=1.5[b];"
                           "color=c=lime:s=128x72:r=25:d=1.5[c];[a][b][c]concat=n=3:v=1:a=0",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25"});
    }();
    return path;
}

// Clip 10 of the scene clip on V1 [0, 5) linked to its sound 20 on A1; clip 12 a title on V2.
Document scene_document(bool locked = false) {
    std::vector<MediaItem> media = sample_media(r(5));
    media[0].path = scene_clip();
    Clip video = media_clip(10, r(0), r(5));
    Clip sound = media_clip(20, r(0), r(5));
    // Picture and sound share one link number, which is what makes them a pair. The next id of
    // 1000 passed below lies above the ids used here, so clips made by cutting cannot clash with
    // them.
    video.link = sound.link = 7;
    Clip title = Clip::make(12, ClipSource::title({}), r(0), r(1));
    Clip still = media_clip(13, r(1), r(1), 103);
    // The locked flag goes to V1 only; V2 and A1 stay editable.
    return document_with({track(1, {video}, TrackKind::video, locked), track(3, {title, still})},
                         {audio_track(2, {sound})}, 1000, media);
}

class Scenes : public CommandTest {
  protected:
    tab::DocumentTab& open_scenes(bool locked = false) {
        tab::DocumentTab& tab = open(scene_document(locked), "Scenes");
        // The tab's media cache gets the file under id 100, in addition to the path in the
        // document's media list.
        tab.media_cache->set_paths({{100, scene_clip()}});
        return tab;
    }
    // Reads the active tab at the moment of the call, so it has to be called again after an edit,
    // an undo or a change of tab.
    std::vector<Span> v1() { return spans(video_of(doc(), 0)); }
};

TEST_F(Scenes, TheClipIsCutAtEachChangeInOneStepAndItsSoundIsLeftWhole) {
    open_scenes();
    active().selection.clips = {10};
    // The first toast is expected before any queued work has run, which shows that the command
    // returns at once and leaves the analysis to the executor.
    core().detect_scenes();
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"Looking for scene changes…"});
    executor.run_all();
    const auto cut = v1();
    // Two changes give three pieces. The first keeps the clip's old start, so the cuts are read
    // from the second and third, near 2.0 and 3.5.
    ASSERT_EQ(cut.size(), 3u);
    // Within one sample of the analysis (a sixth of a second, rounded to milliseconds).
    EXPECT_NEAR(std::get<1>(cut[1]).to_seconds(), 2.0, 0.167);
    EXPECT_NEAR(std::get<1>(cut[2]).to_seconds(), 3.5, 0.167);
    EXPECT_EQ(label(), "Cut at scene changes");
    EXPECT_EQ(dialogs.toasts.back(), "Cut at 2 scene changes");
    EXPECT_EQ(audio_of(doc(), 0).clips->size(), 1u);
    core().undo();
    EXPECT_EQ(v1().size(), 1u);
}

TEST_F(Scenes, OnlyAVideoClipOfAVideoFileIsAnalysed) {
    open_scenes();
    // No clip has the id 0; 20 is the sound, 12 the title and 13 a clip of media 103. Each is
    // refused with the same words.
    for (uint64_t clip : {uint64_t{0}, uint64_t{20}, uint64_t{12}, uint64_t{13}}) {
        SCOPED_TRACE(clip);
        dialogs.toasts.clear();
        active().selection.clips = {clip};
        // Taken before the call so that the comparison shows no analysis was queued for a refused
        // clip, not just that a toast appeared.
        const size_t queued = executor.background.size();
        core().detect_scenes();
        EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"Select a video clip first."});
        EXPECT_EQ(executor.background.size(), queued);
    }
}

TEST_F(Scenes, TheResultIsAppliedToTheClipAsItIsWhenItArrives) {
    const Rational t1 = Rational::make(2, 1), t2 = Rational::make(7, 2), t3 = Rational::make(9, 2);
    struct Case {
        const char* what;
        std::vector<Rational> times;
        std::function<void()> meanwhile;
        size_t clips;
        std::string toast;
    };
    // Times arrive unsorted on purpose. In the second row the clip is trimmed to 3 seconds, so of
    // 4.5, 2 and 3.5 only 2 still lies inside it: one cut, two clips, while the toast counts the
    // three changes found. In the third row the clip is gone, so there is nothing to cut.
    const Case cases[] = {
        {"one time", {t1}, [] {}, 2, "Cut at 1 scene change"},
        {"shortened past two of three: still counts three", {t3, t1, t2}, [this] {
             Document d = doc();
             auto& clip = tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable()
                              .clips.make_writable()[0].make_writable();
             clip.duration = r(3);
             // Records the trim straight into the tab's history, as if the user had shortened the
             // clip while the analysis was running.
             ASSERT_TRUE(tab::history_record_step(active(), "Trim", std::move(d), {}, now));
         }, 2, "Cut at 3 scene changes"},
        {"deleted: nothing", {t3, t1, t2}, [this] {
             active().selection.clips = {10};
             core().delete_selection(false);
         }, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_scenes();
        c.meanwhile();
        dialogs.toasts.clear();
        // Counted after the change in between, which may have added a step of its own, so only a
        // step made by the cut would show.
        const size_t before = steps();
        // Hands over a finished result directly, skipping the analysis, so the times are exact and
        // the clip can be changed first.
        core().cut_at_scene_changes(active().session_id, c.times, 10);
        EXPECT_EQ(v1().size(), c.clips);
        if (c.toast.empty()) {
            EXPECT_TRUE(dialogs.toasts.empty());
            EXPECT_EQ(steps(), before);
        } else {
            EXPECT_EQ(dialogs.toasts, std::vector<std::string>{c.toast});
        }
        editor.close_tab(0);
    }
}

TEST_F(Scenes, ALockedTrackAClosedTabAndASwitchedTab) {
    open_scenes(true);
    core().cut_at_scene_changes(active().session_id, {r(2)}, 10);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"That track is locked. Unlock it first."});
    EXPECT_EQ(steps(), 1u);
    // The refusal is recorded once as well as shown, and the single step above is just the opened
    // document.
    EXPECT_EQ(refusals().size(), 1u);
    const uint32_t locked = active().session_id;
    editor.close_tab(0);

    dialogs.toasts.clear();
    // A session id whose tab has been closed is dropped without a toast: the user has nothing left
    // to act on.
    core().cut_at_scene_changes(locked, {r(2)}, 10);
    EXPECT_TRUE(dialogs.toasts.empty());

    // Ids are per project: the other project's clip 10 is left alone; the analysed tab comes to
    // the front and is cut.
    const uint32_t analysed = open_scenes().session_id;
    open_scenes();
    core().cut_at_scene_changes(analysed, {r(2)}, 10);
    EXPECT_EQ(active().session_id, analysed);
    EXPECT_EQ(v1().size(), 2u);
    EXPECT_EQ(spans(video_of(editor.tabs()[1].current_project(), 0)).size(), 1u);
}

}  // namespace
}  // namespace tavel_app::editor::core::testing

namespace tavel_app::editor::core::testing {
namespace {

// --- captions

using Captions = CommandTest;

// Lists start, end and text in the document's order, so comparing two lists also checks the order
// of captions.
std::vector<std::tuple<Rational, Rational, std::string>> captions_of(const Document& d) {
    std::vector<std::tuple<Rational, Rational, std::string>> out;
    for (const auto& c : *active_of(d).captions) out.emplace_back(c->start, c->end, c->text);
    return out;
}

// Stands in for the user picking one file. start_caption_import() must have been called before,
// because it is what sets open_answer.
void import_file(ScriptedDialogs& dialogs, ManualExecutor& executor, const fs::path& path) {
    std::exchange(dialogs.open_answer, nullptr)({path});
    executor.run_all();
}

TEST_F(Captions, AddingTwiceAtOnePlaceKeepsBothAsTwoSteps) {
    // With no document open, no tab is created, yet the workspace still changes to Captions.
    core().add_caption();
    EXPECT_TRUE(editor.tabs().empty());
    EXPECT_EQ(core().view.workspace, ops::Workspace::Captions);
    // Put back to Edit so that the later check for Captions shows the second call switched it
    // again.
    core().set_workspace(ops::Workspace::Edit);

    open(two_clips_for_export());
    core().add_caption();
    later(100);
    core().add_caption();
    // The opened document counts as one step and each caption as another, so two quick additions
    // are not merged.
    EXPECT_EQ(steps(), 3u);
    EXPECT_EQ(label(), "Caption");
    using C = std::tuple<Rational, Rational, std::string>;
    EXPECT_EQ(captions_of(doc()), (std::vector<C>{{r(0), r(2), "New caption"}, {r(0), r(2), "New caption"}}));
    EXPECT_EQ(core().view.workspace, ops::Workspace::Captions);

    core().clear_captions();
    EXPECT_EQ(label(), "Delete all captions");
    EXPECT_TRUE(captions_of(doc()).empty());
    // Clearing an empty list is no edit. The count stays at four: the opened document, two
    // additions and the first clearing.
    core().clear_captions();
    EXPECT_EQ(steps(), 4u);
    EXPECT_TRUE(dialogs.toasts.empty());
}

TEST_F(Captions, AnImportIsAddedInOrderToTheTabActiveWhenTheFileIsRead) {
    const fs::path folder = scratch("captions-in");
    std::ofstream(folder / "one.srt") << "1\n00:00:01,000 --> 00:00:01,500\nHello\n";
    std::ofstream(folder / "bad.vtt") << "not a caption file\n";
    open(two_clips_for_export(), "First");
    core().add_caption();
    open(two_clips_for_export(), "Second");
    core().switch_tab(0);
    core().start_caption_import();
    EXPECT_EQ(dialogs.asked.back(), "open: Import Captions…");
    // Switches tabs between asking and answering. The caption goes to "Second", active when the
    // file is read, and not to "First", where the import was started.
    core().switch_tab(1);
    dialogs.toasts.clear();
    import_file(dialogs, executor, folder / "one.srt");
    EXPECT_EQ(active().name, "Second");
    EXPECT_EQ(captions_of(doc()).size(), 1u);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"1 caption added"});
    EXPECT_EQ(label(), "Import captions");

    core().switch_tab(0);
    core().start_caption_import();
    import_file(dialogs, executor, folder / "one.srt");
    using C = std::tuple<Rational, Rational, std::string>;
    // The file's caption runs from 1 to 1.5 seconds, hence r(3, 2), and it follows the one that
    // starts at 0.
    EXPECT_EQ(captions_of(doc()), (std::vector<C>{{r(0), r(2), "New caption"}, {r(1), r(3, 2), "Hello"}}));

    // The reader's error is the whole toast.
    dialogs.toasts.clear();
    core().start_caption_import();
    import_file(dialogs, executor, folder / "bad.vtt");
    ASSERT_EQ(dialogs.toasts.size(), 1u);
    // The expected words come from reading the same file directly, so the test holds whatever the
    // reader's message says.
    auto expected = interchange::captions::import_captions(folder / "bad.vtt");
    ASSERT_FALSE(expected);
    EXPECT_EQ(dialogs.toasts[0], expected.error());

    // With no document the captions are read and dropped.
    editor.close_tab(1);
    editor.close_tab(0);
    dialogs.toasts.clear();
    core().start_caption_import();
    import_file(dialogs, executor, folder / "one.srt");
    EXPECT_TRUE(editor.tabs().empty());
    EXPECT_TRUE(dialogs.toasts.empty());
}

// The shared folder of other programs' files, beside the repository.
fs::path shared_interchange() {
    for (fs::path p = fs::weakly_canonical(fs::path(ZVP_TESTDATA)); !p.empty(); p = p.parent_path()) {
        if (fs::is_directory(p / "shared" / "testdata" / "interchange")) return p / "shared" / "testdata" / "interchange";
        // The root is its own parent and never becomes empty, so without this break the walk up
        // would not end when no folder matches.
        if (p == p.parent_path()) break;
    }
    return {};
}

TEST_F(Captions, RealFilesImportOrGiveTheirReadersErrorAndSpecialFilesFailAtOnce) {
    const fs::path shared = shared_interchange();
    ASSERT_FALSE(shared.empty()) << "the shared test files are missing beside the repository";
    const fs::path folder = scratch("captions-special");
    const fs::path fifo = folder / "pipe.srt";
    // Opening a pipe for reading normally waits for a writer, and none exists here. A reader that
    // opened it like a plain file would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = folder / "huge.srt";
    std::ofstream(huge).close();
    // One byte over 64 MiB: 64 × 1,048,576 + 1 = 67,108,865. The file is created empty first
    // because resize_file() needs an existing one.
    fs::resize_file(huge, (uint64_t{64} << 20) + 1);
    std::vector<fs::path> files = {fifo, huge};
    for (const auto& entry : fs::recursive_directory_iterator(shared)) {
        const std::string extension = lower_extension_of(entry.path());
        if (entry.is_regular_file() && (extension == "srt" || extension == "vtt")) files.push_back(entry.path());
    }
    // The pipe and the huge file are in the list from the start, so more than two proves that the
    // search found real caption files.
    ASSERT_GT(files.size(), 2u);
    open(two_clips_for_export());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // All files go into the same document and captions add up, so each round compares with the
        // count just before it.
        const size_t before = captions_of(doc()).size();
        dialogs.toasts.clear();
        core().start_caption_import();
        import_file(dialogs, executor, file);
        // Reads the file a second time without the editor to learn the expected outcome: an error
        // must be the only toast and add nothing, a success must add exactly as many captions as
        // were read.
        auto read = interchange::captions::import_captions(file);
        if (file == fifo || file == huge) { EXPECT_FALSE(read); }
        if (!read) {
            EXPECT_EQ(dialogs.toasts, std::vector<std::string>{read.error()});
            EXPECT_EQ(captions_of(doc()).size(), before);
        } else {
            EXPECT_EQ(captions_of(doc()).size(), before + read->size());
        }
    }
}

TEST_F(Captions, AnExportWritesTheFormatTheNameGivesAndSaysWhenItCouldNot) {
    const fs::path folder = scratch("captions-out");
    services.documents_folder = folder;
    open(two_clips_for_export(), "Holiday.ztav");
    core().start_caption_export();
    // With nothing to export the user is told so at once and no save dialog is put up.
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"There are no captions yet."});
    EXPECT_TRUE(dialogs.asked.empty());

    core().add_caption();
    core().start_caption_export();
    EXPECT_EQ(dialogs.asked.back(), "save as: Holiday.srt");
    EXPECT_EQ(dialogs.save_folder, folder);
    struct Case {
        const char* name;
        const char* starts;
    };
    for (const Case& c : {Case{"talk.VTT", "WEBVTT"}, Case{"talk.txt", "1\n"}}) {
        SCOPED_TRACE(c.name);
        dialogs.toasts.clear();
        // The first round answers the dialog already opened above; the second finds no pending
        // answer and starts a new export. The .txt name falls back to numbered SubRip text, which
        // begins with 1.
        if (!dialogs.save_answer) core().start_caption_export();
        dialogs.answer_save(folder / c.name);
        executor.run_all();
        EXPECT_TRUE(contents(folder / c.name).starts_with(c.starts)) << contents(folder / c.name);
        EXPECT_EQ(dialogs.toasts, std::vector<std::string>{std::string("Saved as ") + c.name});
    }
    dialogs.toasts.clear();
    core().start_caption_export();
    dialogs.answer_save(folder / "missing" / "talk.srt");
    executor.run_all();
    ASSERT_EQ(dialogs.toasts.size(), 1u);
    EXPECT_TRUE(dialogs.toasts[0].starts_with("The captions could not be saved: ")) << dialogs.toasts[0];

    open(two_clips_for_export(), "");
    core().add_caption();
    core().start_caption_export();
    EXPECT_EQ(dialogs.asked.back(), "save as: captions.srt");
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
