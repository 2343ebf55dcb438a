/*
 * Drives EditorCore the way the menus, sheets and task cards do, over a real editor and monitor.
 * The dialogs are scripted, the clock is set by hand, and the other services write down what they
 * are asked. A test usually adds a tab with the sample document, calls an operation, and reads the
 * outcome from the undo history, the document, the toasts and the recorded calls. A history begins
 * with one step, so a count is one more than the edits made. Guide progress is shared by the whole
 * process, so the fixture ends it before and after each test.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "document/title_spec.h"
#include "l10n/language.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/core/readouts.h"
#include "tavel_app/editor/core/sequence_sheet.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
using tab::testing::kAudioTrack;
using tab::testing::kMedia;
using tab::testing::kVideoTrack;
using tab::testing::r;

class Menus : public ::testing::Test {
  protected:
    Menus() {
        l10n::set_language(l10n::Language::English);
        // An earlier test in the same process may have left a guide running.
        GuideProgress::instance().end();
        services.dialogs = &dialogs;
        services.executor = &executor;
        // Read anew at each call, so a test can change `settings` after the core has been made.
        services.settings = [this] { return settings; };
        services.clock = [this] { return now; };
        services.reveal_file = [this](const fs::path& p) { revealed.push_back(p); };
        services.store_speech_language = [this](uint8_t p) { speech.push_back(p); };
        services.open_sequence_sheet = [this](const SequenceSheetStart& s) { sheets.push_back(s); };
        core = std::make_unique<EditorCore>(editor, monitor, services, std::vector<fs::path>{});
    }
    ~Menus() override { GuideProgress::instance().end(); }

    // Without a guide argument the tab counts as one opened from a file: its steps tick nothing
    // off.
    tab::DocumentTab& add(document::Document doc, uint8_t guide = tab::kNoGuideTemplate) {
        return core->add_tab(tab::DocumentTab::opened(std::move(doc), "Demo"), guide);
    }
    tab::DocumentTab& tab() { return *editor.active_tab(); }
    const document::Sequence& in_view() { return *commands::find_active_sequence(tab().current_project()); }
    // Searches the sequence in view of the project as it is now, so it has to be called again
    // after an edit. An id that is not there throws, which fails the test at once.
    const document::Track& track(uint64_t id) {
        for (const auto* list : {&in_view().video_tracks, &in_view().audio_tracks})
            for (const auto& t : **list)
                if (t->id == id) return *t;
        throw std::runtime_error("no track");
    }
    size_t steps() { return tab().history.steps().size(); }
    const std::string& last_step() { return tab().history.current_step().label; }

    // Moves only when a test moves it, so a test decides whether two edits lie close together in
    // time. It stands before the editor, whose clock reads it.
    history::Instant now = tab::testing::at_ms(100000);
    tab::Editor editor{[this] { return now; }};
    monitor::Monitor monitor{editor, {}};
    testing::ManualExecutor executor;
    testing::ScriptedDialogs dialogs;
    EditorSettings settings;
    CoreServices services;
    std::vector<fs::path> revealed;
    std::vector<uint8_t> speech;
    std::vector<SequenceSheetStart> sheets;
    // The last member, so it is destroyed first, while the editor, the monitor and the services it
    // works with still exist.
    std::unique_ptr<EditorCore> core;
};

TEST_F(Menus, MediaItemsArePlacedAtTheEndOrThePlayheadAsOneStep) {
    add(tab::testing::sample_document());
    core->place_media_item(kMedia, true);
    EXPECT_EQ(last_step(), "Add clip");
    // The whole 60 s item after the last clip (4 s on the video track).
    const auto& video = *track(kVideoTrack).clips;
    // The sample has two clips on this track; the appended one is the third and starts where they
    // end.
    ASSERT_EQ(video.size(), 3u);
    EXPECT_EQ(video[2]->start, r(4));

    core->set_playhead(r(1));
    core->place_media_item(kMedia, false);
    EXPECT_EQ(last_step(), "Add clip");
    // Overwriting begins at the playhead, 1 s, so what lies before it stays and the first clip
    // still starts at 0.
    EXPECT_EQ(track(kVideoTrack).clips->front()->start, r(0));
    // The starting step and two placements.
    EXPECT_EQ(steps(), 3u);

    // An unknown item is refused in the toast and records nothing.
    core->place_media_item(999, true);
    EXPECT_EQ(steps(), 3u);
    EXPECT_EQ(dialogs.toasts.back(), "The media file of this clip is missing.");
}

TEST_F(Menus, ShowInFolderRevealsOnlyAFileThatIsThere) {
    add(tab::testing::sample_document());
    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "menus";
    fs::create_directories(folder);
    const fs::path file = folder / "clip.mov";
    std::ofstream(file) << "x";
    // Only the paths are asked for here, so the cache needs no readers.
    tab().media_cache = std::make_shared<media::cache::MediaCache>(1 << 20, media::cache::MediaReaders{});
    struct Case {
        std::optional<fs::path> path;
        bool shown;
    };
    // A folder exists but is not a regular file, so it is refused like a file that is gone and an
    // item without a path.
    for (const Case& c : {Case{file, true}, Case{folder, false}, Case{folder / "gone.mov", false}, Case{std::nullopt, false}}) {
        revealed.clear();
        dialogs.toasts.clear();
        std::unordered_map<uint64_t, fs::path> paths;
        if (c.path) paths[kMedia] = *c.path;
        // Replaces the paths of the case before; with an empty map the item has no path at all.
        tab().media_cache->set_paths(std::move(paths));
        core->reveal_media_file(kMedia);
        EXPECT_EQ(revealed.size(), c.shown ? 1u : 0u) << (c.path ? c.path->string() : "none");
        // Each case ends in exactly one of the two: the file revealed or the toast.
        EXPECT_EQ(dialogs.toasts, c.shown ? std::vector<std::string>{} : std::vector<std::string>{"The file of this item cannot be found."});
    }
}

TEST_F(Menus, AnItemInUseIsNotRemoved) {
    document::Document doc = tab::testing::sample_document();
    // A second item used only by a clip of the other sequence, and a third used nowhere.
    auto media = *doc.timeline.media;
    // Items 11 and 12 are copies of the first and differ from it only in their ids. That 12 can be
    // removed below shows that use is judged by the id and not by the file.
    document::MediaItem b = *media[0];
    b.id = 11;
    document::MediaItem c = *media[0];
    c.id = 12;
    doc.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{*media[0], b, c});
    document::Sequence& other = doc.timeline.sequences.make_writable()[1].make_writable();
    document::Track t;
    t.id = 30;
    t.clips = document::make_shared_list(std::vector<document::Clip>{document::Clip::make(31, document::ClipSource::media(11), r(0), r(1))});
    other.video_tracks = document::make_shared_list(std::vector<document::Track>{t});
    add(std::move(doc));
    for (uint64_t used : {kMedia, uint64_t{11}}) {
        core->remove_media_item(used);
        // A refusal records nothing: the history still has only its first step.
        EXPECT_EQ(steps(), 1u);
        EXPECT_EQ(dialogs.toasts.back(), "This file is used in the timeline. Delete its clips first.");
    }
    core->remove_media_item(12);
    EXPECT_EQ(last_step(), "Remove from project");
    // Three items less number 12.
    EXPECT_EQ(tab().current_project().timeline.media->size(), 2u);
}

TEST_F(Menus, BlendAndTitleFont) {
    document::Document doc = tab::testing::sample_document();
    document::Sequence& s = tab::testing::main_sequence(doc);
    document::Track titles;
    // A track of its own for the title, so that locking the video track below does not stop the
    // change of its font.
    titles.id = 40;
    titles.clips = document::make_shared_list(std::vector<document::Clip>{
        document::Clip::make(41, document::ClipSource::title(document::TitleSpec{}.to_json()), r(0), r(2))});
    auto tracks = *s.video_tracks;
    std::vector<document::Track> list;
    for (const auto& t : tracks) list.push_back(*t);
    list.push_back(titles);
    s.video_tracks = document::make_shared_list(std::move(list));
    add(std::move(doc));

    // Clip 3 gets mode 2, which is screen.
    core->set_blend_mode(3, 2);
    EXPECT_EQ(last_step(), "Blend");
    EXPECT_EQ(commands::find_clip(in_view(), 3)->blend, document::ClipBlend::screen);
    // Flag 2 is the lock.
    core->toggle_track_flag(kVideoTrack, 2);
    const size_t before = steps();
    // Mode 1 differs from the mode the clip has, so only the lock can be the reason for the
    // refusal.
    core->set_blend_mode(3, 1);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(dialogs.toasts.back(), "That track is locked. Unlock it first.");

    core->set_title_font(41, "Futura");
    EXPECT_EQ(last_step(), "Title look");
    const auto* title = commands::find_clip(in_view(), 41)->source.as_title();
    EXPECT_EQ(document::TitleSpec::from_json(title->fields).font, "Futura");
    // Choices in a row are one step.
    const size_t after_first = steps();
    // A tenth of a second later the second font joins the step of the first. The count stays the
    // same, and the document shows the later choice, Georgia.
    now += std::chrono::milliseconds(100);
    core->set_title_font(41, "Georgia");
    EXPECT_EQ(steps(), after_first);
    EXPECT_EQ(document::TitleSpec::from_json(commands::find_clip(in_view(), 41)->source.as_title()->fields).font, "Georgia");

    core->set_speech_language(12);
    core->set_speech_language(0);
    // One past the last position, so it is not among the stored ones.
    core->set_speech_language(13);
    EXPECT_EQ(speech, (std::vector<uint8_t>{12, 0}));
}

TEST_F(Menus, TrackFlagsAreUndoStepsAndOnlyForTheSequenceInView) {
    document::Document doc = tab::testing::sample_document();
    document::Sequence& other = doc.timeline.sequences.make_writable()[1].make_writable();
    document::Track t;
    // Track 30 is in the document, but in the second sequence, which is not in view.
    t.id = 30;
    other.video_tracks = document::make_shared_list(std::vector<document::Track>{t});
    add(std::move(doc));
    core->toggle_track_flag(kVideoTrack, 2);
    core->toggle_track_flag(kVideoTrack, 2);
    // Locking and unlocking again are two steps after the first; they do not cancel each other
    // out.
    ASSERT_EQ(steps(), 3u);
    EXPECT_EQ(tab().history.steps()[1].label, "Lock or unlock track");
    EXPECT_EQ(last_step(), "Lock or unlock track");
    EXPECT_FALSE(track(kVideoTrack).locked);
    core->undo();
    // The first undo takes back the unlocking, so the track is locked again; the second takes back
    // the locking.
    EXPECT_TRUE(track(kVideoTrack).locked);
    core->undo();
    EXPECT_FALSE(track(kVideoTrack).locked);

    // Flag 1 is solo, under a label of its own.
    core->toggle_track_flag(kAudioTrack, 1);
    EXPECT_EQ(last_step(), "Solo");
    const size_t before = steps();
    core->toggle_track_flag(30, 0);
    // An existing track outside the sequence in view is refused like one that does not exist.
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(dialogs.toasts.back(), "There is nothing to change.");
}

TEST_F(Menus, SequenceSheetStartingValues) {
    struct Case {
        SequenceSheetMode mode;
        uint32_t width, height;
        document::time::FrameRate rate;
        uint64_t preset;
        uint8_t size, fps;
        const char* name;
    };
    // Size and rate are positions in the sheet's lists. The settings cases take the name and
    // format from the sequence in view. The new ones go by the preset: both documents run at 25
    // frames, yet preset 9 starts at size 5 and rate 2, and preset 3 at size 3 and rate 4.
    const Case cases[] = {
        {SequenceSheetMode::SequenceSettings, 1080, 1920, {30000, 1001}, 0, 2, 3, "Main"},
        {SequenceSheetMode::SequenceSettings, 2048, 1080, {48, 1}, 0, 0, 2, "Main"},
        {SequenceSheetMode::NewSequence, 1920, 1080, {25, 1}, 9, 5, 2, "Sequence 1"},
        {SequenceSheetMode::NewProject, 1920, 1080, {25, 1}, 3, 3, 4, "Untitled"},
    };
    for (const Case& c : cases) {
        document::Document doc = tab::testing::sample_document();
        tab::testing::main_sequence(doc).video = {c.width, c.height, c.rate, false, {1, 1}};
        const SequenceSheetStart start = sequence_sheet_start(c.mode, &doc, c.preset);
        EXPECT_EQ(start, (SequenceSheetStart{c.mode, c.name, c.size, c.fps})) << c.width << "x" << c.height;
    }
    // Settings without a tab take the new-sequence values.
    EXPECT_EQ(sequence_sheet_start(SequenceSheetMode::SequenceSettings, nullptr, 2).rate, 4);

    settings.sequence_preset = 4;
    add(tab::testing::sample_document());
    // Modes 2 and 1 open a sheet each; 3 is past the last mode and opens none, which leaves two.
    core->open_sequence_sheet(2);
    core->open_sequence_sheet(1);
    core->open_sequence_sheet(3);
    ASSERT_EQ(sheets.size(), 2u);
    // The preset of 4 shows only in the new-sequence sheet; the settings sheet keeps to what the
    // sequence has.
    EXPECT_EQ(sheets[0], (SequenceSheetStart{SequenceSheetMode::SequenceSettings, "Main", 0, 2}));
    EXPECT_EQ(sheets[1], (SequenceSheetStart{SequenceSheetMode::NewSequence, "Sequence 1", 4, 4}));
}

TEST_F(Menus, TourStepsTickTheGuideOfTheTabsTemplateOnce) {
    EXPECT_EQ(guide_key(2), "tavel-holiday");
    EXPECT_EQ(guide_key(255), std::nullopt);
    auto& progress = GuideProgress::instance();
    int heard = 0;
    // The observer refers to a local variable while GuideProgress outlives the test, so it has to
    // be forgotten before the end.
    const size_t token = progress.observe([&] { ++heard; });
    progress.start("tavel-holiday", "Holiday", {{"play", "Play it"}, {"split", "Split"}});
    // Starting a guide may be announced too; from here on only ticks are counted.
    heard = 0;

    add(tab::testing::sample_document());  // from a file: ignored
    core->tour_step("play");
    EXPECT_TRUE(progress.guide()->done.empty());
    add(tab::testing::sample_document(), 2);
    core->tour_step("play");
    core->tour_step("play");
    EXPECT_EQ(progress.guide()->done, (std::set<std::string, std::less<>>{"play"}));
    // The second "play" changes nothing and is not announced.
    EXPECT_EQ(heard, 1);
    add(tab::testing::sample_document(), 1);  // another template's key
    core->tour_step("split");
    // The tab in front has template 1, whose key is not that of the running guide, so "split" is
    // not ticked.
    EXPECT_EQ(progress.guide()->done.size(), 1u);

    // Operations report their steps: a split at the playhead, playback starting.
    core->switch_tab(1);
    // The tab with template 2 is in front again, so this split counts, without the test calling
    // tour_step itself.
    core->set_playhead(r(1));
    core->split_at_playhead();
    EXPECT_TRUE(progress.guide()->done.contains("split"));

    core->switch_tab(1);
    core->set_workspace(ops::Workspace::Captions);
    // The guide was started with "play" and "split" only; a reported step is kept even when the
    // guide does not list it.
    EXPECT_TRUE(progress.guide()->done.contains("captions"));

    // Once the last tab is gone no guide is in progress.
    while (!editor.tabs().empty()) {
        // Marks the present revision as one the user gave up, so that the changed tab can close
        // and the loop comes to an end.
        editor.tab_at(0)->discarded_revision = editor.tab_at(0)->revision;
        core->close_tab_asking(0);
    }
    EXPECT_FALSE(progress.guide());
    // A step does not bring back a guide that has ended.
    core->tour_step("play");
    EXPECT_FALSE(progress.guide());
    progress.forget(token);
}

TEST_F(Menus, TaskCardsStartTheirTemplateWithItsGuideAndTheImportDialog) {
    auto& progress = GuideProgress::instance();
    core->start_task(0);
    ASSERT_EQ(editor.tabs().size(), 1u);
    EXPECT_EQ(tab().name, "Make a short for social media.ztav");
    EXPECT_EQ(tab().guide_template, 0);
    const document::VideoFormat& video = in_view().video;
    EXPECT_EQ(in_view().name, "Sequence 1");
    EXPECT_EQ(std::tuple(video.width, video.height, video.rate.numerator, video.rate.denominator, video.drop_frame),
              std::tuple(1080u, 1920u, 30u, 1u, false));
    // The card makes the project and then goes straight to the import dialog.
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"open: Import Media…"});
    ASSERT_TRUE(progress.guide());
    EXPECT_EQ(progress.guide()->key, "tavel-short");
    EXPECT_EQ(progress.guide()->title, "Make a short for social media");
    std::vector<std::string> names, labels;
    for (const auto& step : progress.guide()->steps) {
        names.push_back(step.name);
        labels.push_back(step.label);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"import", "place", "split", "title", "captions", "export"}));
    EXPECT_EQ(labels[0], "Import your clips");
    EXPECT_EQ(labels[4], "Add captions");
    // The tab's template is what ticks its guide off.
    core->tour_step("split");
    // The test names no guide here: the step reaches it through the template number stored in the
    // tab.
    EXPECT_EQ(progress.guide()->done, (std::set<std::string, std::less<>>{"split"}));

    // Another template replaces the guide, in the language of the moment; an index past the
    // cards does nothing.
    l10n::set_language(l10n::Language::Deutsch);
    core->start_task(3);
    // The labels are taken when the guide starts, so the German one checked below outlasts this
    // switch back.
    l10n::set_language(l10n::Language::English);
    EXPECT_EQ(progress.guide()->key, "tavel-subtitles");
    // The "split" ticked in the guide before does not carry over.
    EXPECT_TRUE(progress.guide()->done.empty());
    EXPECT_EQ(progress.guide()->steps[2].label, "Untertitel importieren oder eintippen");
    EXPECT_EQ(in_view().video.width, 1920u);
    // Card 6 is used further down, so 7 is the first number past the cards. The count stays at two
    // tabs.
    core->start_task(7);
    EXPECT_EQ(editor.tabs().size(), 2u);

    // With guides switched off the project and the dialog still come, the earlier guide stays.
    settings.show_guides = false;
    // Leaves only the dialog of the next card to be checked.
    dialogs.asked.clear();
    core->start_task(6);
    EXPECT_EQ(editor.tabs().size(), 3u);
    // The template is noted in the tab even when no guide is shown for it.
    EXPECT_EQ(tab().guide_template, 6);
    EXPECT_EQ(progress.guide()->key, "tavel-subtitles");
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"open: Import Media…"});
}

TEST_F(Menus, TaskCardsWithoutPreferencesShowTheirGuideAndCustomSizeOpensTheNewProjectSheet) {
    services.settings = nullptr;
    // Made again so that the core works with the changed services. With no settings to ask, guides
    // are shown.
    core = std::make_unique<EditorCore>(editor, monitor, services, std::vector<fs::path>{});
    core->start_task(1);
    ASSERT_TRUE(GuideProgress::instance().guide());
    EXPECT_EQ(GuideProgress::instance().guide()->steps.size(), 5u);
    core->open_custom_size();
    ASSERT_EQ(sheets.size(), 1u);
    // With no settings the preset counts as 0, which gives size 0 and rate 2.
    EXPECT_EQ(sheets[0], (SequenceSheetStart{SequenceSheetMode::NewProject, "Untitled", 0, 2}));
}

TEST_F(Menus, TypedTimesAndScrubbing) {
    add(tab::testing::sample_document());
    EXPECT_TRUE(core->go_to_typed_time("00:00:03:05"));
    // Three seconds and five frames at 25 frames a second: 3.2 s.
    EXPECT_EQ(tab().playhead, r(3) + r(5, 25));
    EXPECT_TRUE(core->go_to_typed_time("1:20"));
    // Two fields are seconds and frames, not minutes and seconds: 1 s and 20 frames make 1.8 s.
    EXPECT_EQ(tab().playhead, r(1) + r(20, 25));
    // An empty text is refused like a word, and the playhead stays at 1.8 s.
    for (const char* bad : {"soon", ""}) {
        dialogs.toasts.clear();
        EXPECT_FALSE(core->go_to_typed_time(bad)) << bad;
        EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"That is not a time this sequence can show."});
    }
    EXPECT_EQ(tab().playhead, r(1) + r(20, 25));
    // A time before the start is the start.
    EXPECT_TRUE(core->go_to_typed_time("-00:00:01:00"));
    EXPECT_EQ(tab().playhead, r(0));

    // Scrubbed times are rounded to thousandths of a second: 1234.56 becomes 1235.
    EXPECT_EQ(scrub_time(1.23456), r(1235, 1000));
    EXPECT_EQ(scrub_time(2.0), r(2));
    // Values with no fraction to give are caught: plus infinity ends at the largest time, minus
    // infinity and NaN at the start.
    EXPECT_EQ(scrub_time(std::numeric_limits<double>::infinity()), document::time::Rational::max());
    EXPECT_EQ(scrub_time(-std::numeric_limits<double>::infinity()), r(0));
    EXPECT_EQ(scrub_time(std::nan("")), r(0));
}

}  // namespace
}  // namespace tavel_app::editor::core
