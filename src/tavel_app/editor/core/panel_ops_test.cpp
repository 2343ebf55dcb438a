/*
 * Checks the panel operations on a real editor core built over a sample document, with a clock,
 * executor and dialogs that the test controls. The tests push steps straight into the tab's
 * history to set a scene, then call the core and read the result from the tab or the view.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::core {
namespace {

class PanelOps : public ::testing::Test {
  protected:
    PanelOps() {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        // Labels and folder names are compared as English text, so the language is fixed before
        // the core is built.
        l10n::set_language(l10n::Language::English);
        services.dialogs = &dialogs;
        services.executor = &executor;
        services.clock = [this] { return now; };
        core = std::make_unique<EditorCore>(editor, monitor, services, std::vector<std::filesystem::path>{});
        core->add_tab(tab::DocumentTab::opened(tab::testing::sample_document(), "Demo"), tab::kNoGuideTemplate);
    }
    tab::DocumentTab& tab() { return *editor.active_tab(); }

    // The order of the members matters: the editor's clock reads this value, and the core,
    // declared last, is destroyed first, while the editor and monitor it works on still exist.
    history::Instant now = tab::testing::at_ms(100000);
    tab::Editor editor{[this] { return now; }};
    monitor::Monitor monitor{editor, {}};
    testing::ManualExecutor executor;
    testing::ScriptedDialogs dialogs;
    CoreServices services;
    std::unique_ptr<EditorCore> core;
};

// The folders here use ids 1 to 3, yet the new one gets 11: ids come from the document's counter,
// not from the highest folder id.
TEST_F(PanelOps, NewFoldersAreNumberedAfterTheFoldersBeforeThemWithFreshIds) {
    document::Document three = tab().current_project();
    three.bins = {{1, "A", {}}, {2, "B", {}}, {3, "C", {}}};
    tab().history.push("Folders", three, {}, {});
    core->add_bin();
    const document::Document& after = tab().current_project();
    ASSERT_EQ(after.bins.size(), 4u);
    EXPECT_EQ(after.bins[3].name, "Folder 4");
    EXPECT_EQ(after.bins[3].id, 11u);
    EXPECT_EQ(after.timeline.next_id, 11u);
    EXPECT_EQ(tab().history.current_step().label, "New folder");
    // Adding a folder does not select it, so the bin filter stays empty.
    EXPECT_FALSE(tab().bin_filter);
    core->undo();
    EXPECT_EQ(tab().current_project().bins.size(), 3u);
}

TEST_F(PanelOps, GoingToAHistoryStepUndoesOrRedoesOneStepAtATime) {
    for (int i = 1; i < 5; ++i) {
        now += std::chrono::seconds(1);
        tab().history.push("Move", tab::testing::moved_clip(tab().current_project(), i), {}, {});
    }
    core->undo();
    core->undo();
    // Four pushes give indexes 0 to 4, and two undos leave 2. The jump to 4 then redoes two steps,
    // the jump to 0 undoes four, and 9 names no step.
    ASSERT_EQ(tab().history.current_index(), 2u);
    core->go_to_history_step(4);
    EXPECT_EQ(tab().history.current_index(), 4u);
    core->go_to_history_step(0);
    EXPECT_EQ(tab().history.current_index(), 0u);
    core->go_to_history_step(9);
    EXPECT_EQ(tab().history.current_index(), 0u);
}

TEST_F(PanelOps, ViewChoicesOfThePanels) {
    // Segment 4 lies one past the last choice and must give the same filter as segment 0.
    const std::pair<size_t, uint8_t> kinds[] = {{0, 255}, {1, 0}, {2, 1}, {3, 2}, {4, 255}};
    for (const auto& [segment, filter] : kinds) {
        core->set_media_kind_filter(segment);
        EXPECT_EQ(core->view.media_kind_filter, filter) << segment;
    }
    core->set_left_tab(4);
    // One past the last tab is ignored, so the view keeps 4.
    core->set_left_tab(5);
    EXPECT_EQ(core->view.left_tab, 4);
    core->select_bin(7);
    EXPECT_EQ(tab().bin_filter, 7u);
    core->clear_bin_filter();
    EXPECT_FALSE(tab().bin_filter);
    core->set_search_text("beach");
    EXPECT_EQ(core->view.search_text, "beach");
}

}  // namespace
}  // namespace tavel_app::editor::core
