/*
 * Drives a real EditorWindow through its export, sequence, project and speed sheets and checks
 * what they change. The fixture replaces the window's services: scripted dialogs record questions
 * and toasts, settings come from a member the test can alter, and stored choices land in vectors.
 * A test adds a document, dispatches an action by name, clicks widgets found by object name, then
 * reads the document, the tabs or the recorded values. Each dispatch or click ends in settle, so
 * background work and its queued continuations are done before the next check.
 */
#include "tavel_app/editor/window/editor_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/sheets/sheets.h"
#include "tavel_app/editor/tab/test_fixture.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/kit/action.h"
#include "ui/kit/flags.h"

namespace tavel_app::editor::window {
namespace {

namespace fs = std::filesystem;
using core::testing::ScriptedDialogs;

// Built afresh for each test, with a visible window and no documents open.
class SheetsWindow : public ::testing::Test {
  protected:
    SheetsWindow() {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        l10n::set_language(l10n::Language::English);
        ui::kit::AppFlags::instance().set_advanced(false);
        // The action registry outlives a single fixture, so a name an earlier test registered is
        // skipped.
        for (const char* name : {"tavel::Export", "tavel::NewProject", "tavel::NewSequence", "tavel::SequenceSettings", "tavel::SpeedDialog"})
            if (!ui::kit::is_registered(name)) ui::kit::register_action_name(name);
        WindowServices s;
        // The window takes ownership of the dialogs; the raw pointer is kept to read what was
        // asked and to answer, and is valid only while the window lives.
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        s.dialogs = std::move(owned);
        s.tick_timer = false;
        // Reads the member at each call, so a test may change settings after the window is built,
        // as the export test does with its preset.
        s.settings = [this] { return settings; };
        // Stands in for a real export: it writes nothing and runs until cancelled, which keeps a
        // queued export in progress for as long as a test needs it.
        s.export_body = [](export_::movie::ExportJob, jobs::JobHandle& handle) {
            while (!handle.is_cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return jobs::BodyResult<export_::movie::ExportJobOutcome>{
                jobs::BodyEnd::Cancelled, {}, std::unexpected(export_::movie::ExportFailure{true, {}})};
        };
        s.store_export_preset = [this](uint8_t value) { stored.push_back(value); };
        s.store_ripple_speed = [this](bool on) { ripple_stored.push_back(on); };
        window = std::make_unique<EditorWindow>(std::move(s));
        window->resize(1280, 800);
        window->show();
    }
    ~SheetsWindow() override {
        // An open sheet goes first, while the window it belongs to is still whole; the members are
        // destroyed after this body.
        if (QDialog* sheet = window->sheet()) delete sheet;
    }
    // The first rounds let pending events start their background work, wait_idle lets that work
    // end, and the last rounds deliver the continuations it queued to this thread. Several rounds
    // are run because handling one event can post another.
    void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        window->entity().executor().wait_idle();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void act(const char* name) {
        ui::kit::dispatch({name, ""}, window.get());
        settle();
    }
    // The name "Demo" given here is where the export test's suggested "Demo.mp4" comes from.
    tab::DocumentTab& add(document::Document document) {
        tab::DocumentTab& tab = window->ops().add_tab(tab::DocumentTab::opened(std::move(document), "Demo"),
                                                      tab::kNoGuideTemplate);
        settle();
        return tab;
    }
    // Gives null when no sheet is open or no child has that name and type; click reports such a
    // null as a failure.
    template <class T>
    T* in_sheet(const char* name) {
        return window->sheet() ? window->sheet()->findChild<T*>(name) : nullptr;
    }
    void click(QWidget* widget) {
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
    // Looks the sequence up anew at each call, so it shows the state after the latest edit. Needs
    // an open tab with an active sequence, as neither pointer is checked.
    const document::Sequence& active() {
        return *commands::find_active_sequence(window->entity().editor().active_tab()->current_project());
    }

    core::EditorSettings settings;
    ScriptedDialogs* dialogs = nullptr;
    std::vector<uint8_t> stored;
    std::vector<bool> ripple_stored;
    // Declared last so that it is destroyed first: its service lambdas capture this fixture and
    // use the members above.
    std::unique_ptr<EditorWindow> window;
};

TEST_F(SheetsWindow, ExportOnAnEmptyTimelineToastsAndOpensNoSheet) {
    document::Document empty = tab::testing::sample_document();
    // Both kinds of track are removed before the document is opened, so that no clip is left to
    // export.
    commands::active_sequence_for_edit(empty)->video_tracks.make_writable().clear();
    commands::active_sequence_for_edit(empty)->audio_tracks.make_writable().clear();
    add(std::move(empty));
    act("tavel::Export");
    EXPECT_EQ(window->sheet(), nullptr);
    ASSERT_FALSE(dialogs->toasts.empty());
    EXPECT_EQ(dialogs->toasts.back(), "There is nothing in the timeline to export yet.");
}

TEST_F(SheetsWindow, ExportSheetQueuesTheRememberedChoiceOncePerClick) {
    add(tab::testing::sample_document());
    settings.export_preset = 99;  // nothing remembered
    act("tavel::Export");
    ASSERT_NE(window->sheet(), nullptr);
    // 99 matches no choice, so the sheet falls back to this one.
    EXPECT_EQ(static_cast<sheets::ExportSheet*>(window->sheet())->choice(), "youtube_1080p");
    act("tavel::Export");  // a second open while one shows is refused
    EXPECT_EQ(window->findChildren<sheets::ExportSheet*>().size(), 1u);
    click(in_sheet<QWidget>("export-vertical"));
    click(in_sheet<ui::components::button::Button>("sheet-queue"));
    // The sheet closes as soon as the choice is queued; the save question comes next and is still
    // unanswered here.
    EXPECT_EQ(window->sheet(), nullptr);
    ASSERT_FALSE(dialogs->asked.empty());
    EXPECT_EQ(dialogs->asked.back(), "save as: Demo.mp4");
    // The preset is stored once, at the click and before a destination is known. The value 3
    // belongs to the vertical choice clicked above.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], 3u);
    // Plays the user's answer to the save question; only after it is the export queued and the
    // toast shown.
    dialogs->save_answer(fs::path(ZVP_TEST_OUTPUT) / "sheet-out.mp4");
    settle();
    ASSERT_FALSE(dialogs->toasts.empty());
    EXPECT_EQ(dialogs->toasts.back(), "Added to the export queue.");
}

// The title bar's Export button and export pill act on their own window whatever holds the focus:
// right after a sheet closes it may be nowhere, or in another window.
TEST_F(SheetsWindow, TheTitleBarsExportActsOnItsOwnWindowWhateverHoldsTheFocus) {
    // Both cases of lost focus are tried: none at all, then a line edit in a second window. A
    // sheet is opened and rejected before each, since closing it is what leaves the focus astray.
    add(tab::testing::sample_document());
    QWidget other;
    auto* field = new QLineEdit(&other);
    auto focus_elsewhere = [&](bool nowhere) {
        if (nowhere) {
            if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        } else {
            other.show();
            other.activateWindow();
            field->setFocus();
        }
        settle();
    };
    for (bool nowhere : {true, false}) {
        act("tavel::Export");
        ASSERT_NE(window->sheet(), nullptr);
        window->sheet()->reject();
        settle();
        ASSERT_EQ(window->sheet(), nullptr);
        focus_elsewhere(nowhere);
        click(window->findChild<ui::components::button::Button*>("export"));
        EXPECT_NE(window->sheet(), nullptr) << (nowhere ? "focus nowhere" : "focus in another window");
        if (QDialog* sheet = window->sheet()) sheet->reject();
        settle();
    }
    // Queues directly, without the sheet, to bring up the export pill; the fixture's export body
    // keeps running, so the pill is still there to click.
    window->entity().exports().queue_export(*window->entity().editor().active_tab(),
                                            *export_::presets::export_choice_by_id("youtube_1080p"),
                                            fs::path(ZVP_TEST_OUTPUT) / "pill.mp4", false, false, false);
    settle();
    focus_elsewhere(true);
    click(window->findChild<ui::components::button::Button*>("export-progress"));
    // Checks the sheet's type as well, because the pill must open the queue and not the export
    // sheet that the Export button opens.
    EXPECT_NE(dynamic_cast<sheets::QueueSheet*>(window->sheet()), nullptr);
    if (QDialog* sheet = window->sheet()) sheet->reject();
    // Cancelling lets the export body return on its own thread, so the pill goes a little later.
    // The wait is bounded at 200 rounds of 5 ms or more, so it can't hang.
    window->ops().cancel_export(1);
    for (int i = 0; i < 200 && window->findChild<QWidget*>("export-progress"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        settle();
    }
}

TEST_F(SheetsWindow, SequenceSettingsShowTheNearestCardsAndApplyRenames) {
    document::Document document = tab::testing::sample_document();
    auto* sequence = commands::active_sequence_for_edit(document);
    // 1440x1080 at 48 frames per second is chosen to fall between the offered cards, so the sheet
    // must show the nearest: preset 0 and rate 2.
    sequence->video = {1440, 1080, {48, 1}, false, {1, 1}};
    add(std::move(document));
    act("tavel::SequenceSettings");
    auto* sheet = static_cast<sheets::SequenceSheet*>(window->sheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->preset(), 0u);
    EXPECT_EQ(sheet->rate(), 2u);
    EXPECT_EQ(in_sheet<ui::components::button::Button>("sheet-ok")->record().label, "Apply");
    click(in_sheet<QWidget>("seq-preset-4"));
    // A name of nothing but spaces is not taken; the sequence is still "Sequence 1" after
    // applying.
    in_sheet<QLineEdit>("seq-name")->setText("   ");
    // Counted beforehand, because changing the format must leave the tracks alone.
    const size_t tracks = active().video_tracks->size();
    click(in_sheet<ui::components::button::Button>("sheet-ok"));
    EXPECT_EQ(active().name, "Sequence 1");
    // The card brings its own rate along: the sheet opened on rate 2, yet 30 frames per second is
    // applied and the reopened sheet shows rate 4.
    EXPECT_EQ(active().video, (document::VideoFormat{1080, 1080, {30, 1}, false, {1, 1}}));
    EXPECT_EQ(active().video_tracks->size(), tracks);

    act("tavel::SequenceSettings");
    ASSERT_NE(window->sheet(), nullptr);
    EXPECT_EQ(static_cast<sheets::SequenceSheet*>(window->sheet())->preset(), 4u);
    EXPECT_EQ(static_cast<sheets::SequenceSheet*>(window->sheet())->rate(), 4u);
}

TEST_F(SheetsWindow, NewSequenceTakesTheNextIdsAndComesIntoView) {
    document::Document document = tab::testing::sample_document();
    // next_id holds the last id given out, so it is raised before use: from 12 the sequence gets
    // 13, its first video track 14 and its second audio track 17, where the counter stays.
    document.timeline.next_id = 12;
    const size_t before = document.timeline.sequences->size();
    add(std::move(document));
    act("tavel::NewSequence");
    ASSERT_NE(window->sheet(), nullptr);
    // The spaces around the name are trimmed away, leaving "Second".
    in_sheet<QLineEdit>("seq-name")->setText(" Second ");
    click(in_sheet<ui::components::button::Button>("sheet-ok"));
    const document::Document& now = window->entity().editor().active_tab()->current_project();
    ASSERT_EQ(now.timeline.sequences->size(), before + 1);
    const document::Sequence& made = active();
    EXPECT_EQ(made.id, 13u);
    EXPECT_EQ(made.name, "Second");
    EXPECT_EQ((*made.video_tracks)[0]->id, 14u);
    EXPECT_EQ((*made.audio_tracks)[1]->id, 17u);
    EXPECT_EQ(now.timeline.next_id, 17u);
    // With a document open the sequence joins it, so no second tab appears.
    EXPECT_EQ(window->entity().editor().tabs().size(), 1u);
}

// A new project's sheet is named for projects and its document "Untitled", as a size card's is; a
// title never ends in an ellipsis.
TEST_F(SheetsWindow, NewSequenceWithoutADocumentAndNewProjectAlwaysOpenATab) {
    struct Case {
        const char* action;
        const char* title;
        const char* field;
    };
    for (const Case& c : {Case{"tavel::NewSequence", "New Sequence", "Sequence 1"},
                          Case{"tavel::NewProject", "New Project", "Untitled"}}) {
        // Zero on the first pass and one on the second, so a new project is also shown to open a
        // tab beside an existing one.
        const size_t tabs = window->entity().editor().tabs().size();
        act(c.action);
        ASSERT_NE(window->sheet(), nullptr) << c.action;
        EXPECT_EQ(window->sheet()->windowTitle().toStdString(), c.title);
        EXPECT_EQ(in_sheet<QLineEdit>("seq-name")->text().toStdString(), c.field);
        EXPECT_EQ(in_sheet<ui::components::button::Button>("sheet-ok")->record().label, "Create");
        click(in_sheet<ui::components::button::Button>("sheet-ok"));
        ASSERT_EQ(window->entity().editor().tabs().size(), tabs + 1) << c.action;
        EXPECT_EQ(window->entity().editor().active_tab()->name, "Untitled");
        // The "Untitled" prefilled for a project names the document; its sequence is still called
        // "Sequence 1".
        EXPECT_EQ(active().name, "Sequence 1");
        EXPECT_EQ(active().video, (document::VideoFormat{1920, 1080, {25, 1}, false, {1, 1}}));
    }
    act("tavel::NewProject");
    click(in_sheet<ui::components::button::Button>("sheet-cancel"));
    // The two tabs are those the loop made; cancelling adds none.
    EXPECT_EQ(window->entity().editor().tabs().size(), 2u);
}

TEST_F(SheetsWindow, SpeedSheetNeedsAClipAndRemembersRippleOnlyOnApply) {
    tab::DocumentTab& tab = add(tab::testing::sample_document());
    act("tavel::SpeedDialog");
    EXPECT_EQ(window->sheet(), nullptr);
    EXPECT_EQ(dialogs->toasts.back(), "Select a clip first.");

    const document::Clip& clip = *(*(*active().video_tracks)[0]->clips)[0];
    // The id is copied because the edit below yields a changed clip, which is then looked up again
    // by this id.
    const uint64_t id = clip.id;
    history::Selection selection;
    selection.clips = {id};
    window->entity().editor().set_selection(selection);
    act("tavel::SpeedDialog");
    ASSERT_NE(window->sheet(), nullptr);
    click(in_sheet<QWidget>("speed-ripple"));
    click(in_sheet<ui::components::button::Button>("sheet-cancel"));
    EXPECT_TRUE(ripple_stored.empty());
    // The baseline for the two applies that follow: the first must add no step, the second exactly
    // one.
    const size_t steps = tab.history.steps().size();

    act("tavel::SpeedDialog");
    ASSERT_NE(window->sheet(), nullptr);
    click(in_sheet<ui::components::button::Button>("sheet-ok"));  // unchanged: no step
    // The ripple choice is stored on apply even though the speed is unchanged. A single entry also
    // shows that the cancelled sheet stored nothing.
    EXPECT_EQ(ripple_stored, std::vector<bool>{true});
    EXPECT_EQ(tab.history.steps().size(), steps);

    act("tavel::SpeedDialog");
    // The preset named "3" sets the ratio to 2.0, a real change and so one step in the history.
    click(in_sheet<QWidget>("speed-presets")->findChild<QWidget*>("3"));
    click(in_sheet<ui::components::button::Button>("sheet-ok"));
    EXPECT_EQ(tab.history.steps().size(), steps + 1);
    const document::Clip* changed = commands::find_clip(active(), id);
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(changed->speed.ratio, 2.0);
}

}  // namespace
}  // namespace tavel_app::editor::window
