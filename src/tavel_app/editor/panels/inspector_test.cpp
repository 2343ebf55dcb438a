#include "tavel_app/editor/panels/inspector.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "l10n/language.h"
#include "tavel_app/editor/panels/marker_list.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/tabs/panel_tabs.h"
#include "ui/kit/flags.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tavel_app::editor::panels {
namespace {

using namespace testing;

document::Marker marker(uint64_t id, Rational time, std::string name) {
    document::Marker m;
    m.id = id;
    m.time = time;
    m.name = std::move(name);
    return m;
}

// Tab labels are compared in English. The advanced flag is shared by the process and is switched
// off again after each test.
class InspectorTest : public ::testing::Test {
  protected:
    InspectorTest() { l10n::set_language(l10n::Language::English); }
    ~InspectorTest() override { ui::kit::AppFlags::instance().set_advanced(false); }

    // Replaces any earlier inspector with a new one. The effects, audio and captions pages are
    // left unset, so choosing them must give the blank page. The view has to be set beforehand,
    // because refresh runs here.
    Inspector& make(bool advanced) {
        ui::kit::AppFlags::instance().set_advanced(advanced);
        InspectorPages pages;
        // Returns a function that makes a named page. The lambda keeps only the pointer, which is
        // enough for the string literals passed in.
        auto named = [](const char* name) {
            return [name] {
                auto* w = new QWidget;
                w->setObjectName(name);
                return w;
            };
        };
        pages.clip = named("clip-page");
        pages.text = named("text-page");
        pages.colour = named("colour-page");
        inspector = std::make_unique<Inspector>(f.ops, pages);
        inspector->resize(320, 600);
        inspector->refresh();
        inspector->show();
        return *inspector;
    }
    // An empty name means the blank page, since the pages built here all have names.
    std::string page() const { return inspector->scroll()->widget()->objectName().toStdString(); }

    Fixture f{project({}, {sequence(1, {})})};
    std::unique_ptr<Inspector> inspector;
};

TEST_F(InspectorTest, TabsByModeAndThePageOfEachTab) {
    // Tab 3 in simple mode is shown as Clip and written back as 0, whereas the unknown 9 in
    // advanced mode is shown as Clip without any call. Tab 2 has no page function and gives the
    // blank page.
    struct Case {
        bool advanced;
        uint8_t tab;
        size_t tabs;
        size_t selected;
        const char* page;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 3, 3, 0, "clip-page", {"set_inspector_tab 0"}},
        {true, 3, 4, 3, "marker-list", {}},
        {true, 9, 4, 0, "clip-page", {}},
        {false, 1, 3, 1, "text-page", {}},
        {false, 2, 3, 2, "", {}},
    };
    for (const Case& c : cases) {
        f.view.inspector_tab = c.tab;
        make(c.advanced);
        EXPECT_EQ(inspector->tabs()->record().tabs.size(), c.tabs) << int(c.tab);
        EXPECT_EQ(inspector->tabs()->record().selected, c.selected) << int(c.tab);
        EXPECT_EQ(page(), c.page) << int(c.tab);
        // take also empties the record, so each case sees only its own calls.
        EXPECT_EQ(f.ops.take(), c.calls) << int(c.tab);
    }
    EXPECT_EQ(inspector->tabs()->record().tabs,
              (std::vector<std::string>{"Clip", "Text", "Effects"}));
    inspector->tabs()->record().on_select(1);
    // The last case ran in simple mode with three tabs, so position 3 is past the end and records
    // nothing.
    inspector->tabs()->record().on_select(3);
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"set_inspector_tab 1"}));
}

TEST_F(InspectorTest, OtherWorkspacesShowTheirPanelWithoutTabsAndKeepTheTab) {
    f.view.inspector_tab = 3;
    f.view.workspace = ops::Workspace::Colour;
    make(false);
    EXPECT_FALSE(inspector->tabs()->isVisible());
    EXPECT_EQ(page(), "colour-page");
    // The hidden tab 3 is corrected only in the Edit workspace, so the Colour workspace must leave
    // it stored.
    EXPECT_TRUE(f.ops.take().empty());
    f.view.workspace = ops::Workspace::Sound;
    inspector->refresh();
    EXPECT_EQ(page(), "");
    f.view.workspace = ops::Workspace::Edit;
    inspector->refresh();
    EXPECT_TRUE(inspector->tabs()->isVisible());
}

TEST_F(InspectorTest, APageIsBuiltAgainOnlyWhenWhatItShowsChanges) {
    int built = 0;
    std::string shows = "clip 3";
    InspectorPages pages;
    pages.clip = [&built] {
        ++built;
        return new QWidget;
    };
    pages.key = [&shows] { return shows; };
    Inspector panel(f.ops, pages);
    panel.refresh();
    // The change count belongs to the page key only while the Markers tab is shown, so raising it
    // on the Clip tab must not build the page again.
    f.tab().change_count += 5;
    panel.refresh();
    EXPECT_EQ(built, 1);
    shows = "clip 4";
    panel.refresh();
    EXPECT_EQ(built, 2);
}

// A page built again for the same selection (a look picked far down the colour page) keeps its
// scroll place; another clip's page starts at the top.
TEST_F(InspectorTest, APageBuiltAgainForTheSameClipKeepsItsPlace) {
    std::string shows = "look 0";
    InspectorPages pages;
    pages.colour = [] {
        auto* page = new QWidget;
        page->setMinimumHeight(2000);
        return page;
    };
    pages.key = [&shows] { return shows; };
    f.view.workspace = ops::Workspace::Colour;
    f.tab().selection.clips = {3};
    Inspector panel(f.ops, pages);
    panel.resize(320, 600);
    panel.show();
    panel.refresh();
    QScrollBar* bar = panel.scroll()->verticalScrollBar();
    // The bar cuts values to its range, so 900 must be reachable or the checks below would mean
    // nothing.
    ASSERT_GT(bar->maximum(), 900);
    bar->setValue(900);
    shows = "look 2";
    panel.refresh();
    EXPECT_EQ(bar->value(), 900);
    f.tab().selection.clips = {4};
    // A new selection alone does not rebuild the page, so the page's own key has to change as
    // well. The place key then differs and the scroll position goes back to 0.
    shows = "look 0";
    panel.refresh();
    EXPECT_EQ(bar->value(), 0);
}

// Time 3/2 s at 25 frames a second is 37.5 frames, which gives frame 37, or 1 second and 12
// frames. Time -1/50 s is -0.5 frames and goes down to -1, not towards zero.
TEST(MarkerTimes, FloorOfTheExactFrame) {
    const document::time::FrameRate pal{25, 1};
    EXPECT_EQ(marker_timecode(sec(3, 2), pal, false), "00:00:01:12");
    EXPECT_EQ(frame_at(sec(3, 2), pal), 37);
    EXPECT_EQ(frame_at(sec(79, 50), pal), 39);  // 39.5 frames: the earlier one
    EXPECT_EQ(frame_at(sec(-1, 50), pal), -1);
    // Exactly one frame: a rounding error just below 1 would give 0.
    EXPECT_EQ(frame_at(sec(1001, 30000), {30000, 1001}), 1);
    // The product is beyond 64 bits, and the result stays at the largest value instead of
    // wrapping.
    EXPECT_EQ(frame_at(Rational::make(INT64_MAX, 1), {60, 1}), INT64_MAX);
}

TEST_F(InspectorTest, MarkerRowsJumpAndDelete) {
    f.view.inspector_tab = 3;
    make(true);
    EXPECT_NE(inspector->findChild<ui::components::empty::EmptyState*>("no-clip"), nullptr);
    Document d = f.tab().current_project();
    document::Sequence& s = d.timeline.sequences.make_writable()[0].make_writable();
    s.markers = make_shared_list(std::vector<document::Marker>{marker(5, sec(3, 2), "Intro"), marker(6, sec(4), "")});
    f.tab().history.push("Markers", d, {}, {});
    // The page key of the Markers tab holds this count, so raising it gets the list built again.
    f.tab().change_count += 1;
    inspector->refresh();
    EXPECT_EQ(inspector->findChild<ui::components::empty::EmptyState*>("no-clip"), nullptr);
    QWidget* row = inspector->findChild<QWidget*>("marker-row-5");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel*>("marker-time")->text(), "00:00:01:12");
    ASSERT_NE(inspector->findChild<QWidget*>("marker-row-6"), nullptr);
    f.ops.take();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
    QWidget* remove = inspector->findChild<QWidget*>("marker-del-6");
    ASSERT_NE(remove, nullptr);
    // Only the delete is expected for marker 6: a click on the button must not select its row too.
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"select_marker 5", "delete_marker 6"}));
}

}  // namespace
}  // namespace tavel_app::editor::panels
