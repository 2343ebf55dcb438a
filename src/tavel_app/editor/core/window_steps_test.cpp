/*
 * Runs the editor core's small window commands against the command fixture and checks the tab,
 * tool, monitor and drag state they leave behind. Most cases open a one-clip document, call the
 * command through core(), and then read the state directly or through the fixture's records of
 * notifications, dialogs and tour steps. Those records gather over a whole test, so a case takes
 * the count beforehand or clears the list.
 */
#include <gtest/gtest.h>

#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

using WindowSteps = CommandTest;
using ops::EditTool;

// The rate matters to tests that look at times: at 1000 frames a second one frame lasts one
// millisecond, so the frame grid hides no millisecond rounding.
Document one_clip(uint32_t fps = 25) {
    Document d = document_with({track(1, {media_clip(10, r(0), r(4))})}, {audio_track(2, {})});
    tab::testing::main_sequence(d).video.rate = {fps, 1};
    return d;
}

TEST_F(WindowSteps, ThePaletteSetsTheToolAtThePosition) {
    const std::vector<EditTool> simple = {EditTool::Select, EditTool::Razor};
    const std::vector<EditTool> advanced = {EditTool::Select, EditTool::Forward, EditTool::Ripple, EditTool::Roll,
                                            EditTool::Stretch, EditTool::Razor, EditTool::Slip, EditTool::Slide,
                                            EditTool::Hand, EditTool::Text};
    core().pick_tool(simple, 1);
    // Razor has the enum value 6 but stands at position 1 in the short palette and 5 in the long
    // one, so a position taken for a tool's value would fail here.
    EXPECT_EQ(static_cast<int>(core().view.tool), 6);
    core().pick_tool(advanced, 4);
    EXPECT_EQ(core().view.tool, EditTool::Stretch);
    // Position 2 is one past the end of the two-tool palette, so the tool chosen before stays.
    core().pick_tool(simple, 2);
    EXPECT_EQ(core().view.tool, EditTool::Stretch);
}

TEST_F(WindowSteps, TabsSwitchOnClickAndAskBeforeClosingEditedWork) {
    open(one_clip(), "First");
    open(one_clip(), "Second");
    const int before = notified;
    // The second document is already the active tab, and clicking it must not cause a redraw.
    core().click_tab(1);
    EXPECT_EQ(notified, before);
    core().click_tab(0);
    EXPECT_EQ(editor.active_index(), 0u);

    // Deleting clip 10 leaves unsaved work in the first tab only, so the second closes without a
    // question and the first has to ask.
    active().selection.clips = {10};
    core().delete_selection(true);
    core().close_tab_control(1);
    EXPECT_EQ(editor.tabs().size(), 1u);
    EXPECT_TRUE(dialogs.asked.empty());
    core().close_tab_control(0);
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"Save the changes to “First”?"});
    EXPECT_EQ(editor.tabs().size(), 1u);
}

TEST_F(WindowSteps, WorkspacesReportTheirTourSteps) {
    // Index 9 stands for a position outside the list and falls back to Edit. It follows Captions,
    // so the fallback is seen as a real change of workspace.
    const std::pair<size_t, const char*> cases[] = {{0, nullptr}, {1, "colour"}, {2, nullptr}, {3, "captions"}, {9, nullptr}};
    const ops::Workspace expected[] = {ops::Workspace::Edit, ops::Workspace::Colour, ops::Workspace::Sound,
                                       ops::Workspace::Captions, ops::Workspace::Edit};
    for (size_t i = 0; i < std::size(cases); ++i) {
        tour.clear();
        core().pick_workspace(cases[i].first);
        EXPECT_EQ(core().view.workspace, expected[i]);
        EXPECT_EQ(tour, cases[i].second ? std::vector<std::string>{cases[i].second} : std::vector<std::string>{});
    }
}

TEST_F(WindowSteps, TheMonitorSwitchAndTheSourceScrub) {
    open(one_clip(1000));
    active().source = tab::SourceMonitor{100, std::nullopt, std::nullopt, r(0)};
    core().start_playback(1.0);
    ASSERT_TRUE(monitor.playing());
    core().pick_monitor_view(0);
    EXPECT_FALSE(monitor.playing());
    EXPECT_TRUE(active().source_mode);
    // 2.0004 s is 2000.4 ms and rounds down to 2000; 2.0005 s is 2000.5 ms and rounds up to 2001;
    // a time before the start ends at zero.
    const std::pair<double, Rational> scrubs[] = {{2.0004, r(2)}, {2.0005, r(2001, 1000)}, {-1.0, r(0)}};
    for (const auto& [seconds, time] : scrubs) {
        core().scrub_source(seconds);
        EXPECT_EQ(active().source->position, time) << seconds;
    }
    core().pick_monitor_view(1);
    EXPECT_FALSE(active().source_mode);
    // The view already shown stops playback as well.
    core().start_playback(1.0);
    ASSERT_TRUE(monitor.playing());
    core().pick_monitor_view(1);
    EXPECT_FALSE(monitor.playing());
    EXPECT_FALSE(active().source_mode);
}

TEST_F(WindowSteps, AMonitorReleaseEndsOnlyAMonitorDrag) {
    open(one_clip());
    // A drag of another kind must survive the monitor's release.
    editor.drag = tab::DragState{tab::DragState::Roll{10, {}}};
    core().end_monitor_drag();
    EXPECT_TRUE(editor.drag);
    core().set_track_volume(2, -3.0);
    editor.drag = tab::DragState{tab::DragState::MonitorDrag{}};
    core().end_monitor_drag();
    EXPECT_FALSE(editor.drag);
    // The next edit starts a step of its own.
    core().set_track_volume(2, -4.0);
    EXPECT_EQ(steps(), 3u);
}

TEST_F(WindowSteps, APictureJobsAnswerReachesOnlyTheTabThatStartedIt) {
    open(one_clip());
    active().caches.picture_job = true;
    const uint32_t session = active().session_id;
    // A tab closed meanwhile: nothing changes, the window still redraws.
    int before = notified;
    // No open tab has this session number, so the job flag and the failure list must stay as they
    // were.
    core().finish_preparation(session + 1, {{5, 2}});
    EXPECT_EQ(notified, before + 1);
    EXPECT_TRUE(active().caches.picture_job);
    EXPECT_TRUE(active().caches.recently_failed.empty());

    // Moving the clock on first shows that failures are stamped with the time the answer arrives.
    later(1500);
    before = notified;
    core().finish_preparation(session, {{5, 2}, {6, 0}});
    EXPECT_EQ(notified, before + 1);
    EXPECT_FALSE(active().caches.picture_job);
    EXPECT_EQ(active().caches.recently_failed.size(), 2u);
    EXPECT_EQ(active().caches.recently_failed.at({5, 2}), now);
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
