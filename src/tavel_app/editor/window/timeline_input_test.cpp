// Presses, drags, the wheel and drops on the timeline area, sent as real Qt events to the area
// over the editor's own operations and a sequence built here.

// Before Qt's headers: the sound engine names a member "slots".
#include "tavel_app/editor/core/command_fixture.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/ready_made.h"
#include "tavel_app/editor/core/guide_progress.h"
#include "tavel_app/editor/timeline/lanes.h"
#include "tavel_app/editor/window/monitor_canvas.h"
#include "tavel_app/editor/window/timeline_area.h"

namespace tavel_app::editor::window {
namespace {

using namespace core::testing;
using ops::EditTool;

constexpr double kZoom = 100.0;

Clip linked(Clip c, uint64_t link) {
    c.link = link;
    return c;
}

// V2: a title 1-3 s. V1: 11 at 2-4 s (linked to 12), 13 at 4-6 s, 15 at 8-8.3 s (30 px wide),
// 17 at 10-10.12 s (12 px wide). A1: 12 at 2-4 s, 14 at 6-7 s.
Document press_document() {
    Clip title = Clip::make(31, ClipSource::title({}), r(1), r(2));
    Document d = document_with({track(1, {linked(media_clip(11, r(2), r(2)), 1), media_clip(13, r(4), r(2)),
                                           media_clip(15, r(8), r(3, 10)), media_clip(17, r(10), r(12, 100))}),
                                track(3, {title})},
                               {audio_track(2, {linked(media_clip(12, r(2), r(2), 102), 1), media_clip(14, r(6), r(1), 102)})});
    d.timeline.sequences.make_writable()[0].make_writable().markers =
        document::make_shared_list(std::vector<document::Marker>{{70, r(9), r(0), "Chorus", "", "#e0a800"}});
    return d;
}

class TimelineInput : public CommandTest {
  protected:
    TimelineInput() {
        services.notify = [this] {
            ++notified;
            if (area) area->refresh();
        };
        top.resize(1320, 520);
    }
    ~TimelineInput() override { core::GuideProgress::instance().end(); }

    void show(Document d = press_document()) {
        open(std::move(d));
        if (!area) {
            area = new TimelineArea(core(), &top);
            area->setGeometry(20, 40, 1280, 420);
            top.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
        }
        area->repaint();
        active().view.zoom = kZoom;
        active().view.start = 0;
        active().view.vertical_scroll = 0;
        area->repaint();
        ASSERT_TRUE(editor.timeline_bounds);
        dialogs.toasts.clear();
    }
    // The area's point over the time on the middle of the track's lane.
    QPoint at(double seconds, uint64_t track_id) const {
        for (const auto& lane : timeline::lane_layout(active_of(const_cast<TimelineInput*>(this)->doc()), false))
            if (lane.track_id == track_id)
                return QPoint(static_cast<int>(std::lround(216 + seconds * kZoom)),
                              static_cast<int>(30 + lane.top + lane.height / 2));
        ADD_FAILURE() << "no lane for track " << track_id;
        return {};
    }
    void press(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(area, Qt::LeftButton, mods, p); }
    void release(QPoint p) { QTest::mouseRelease(area, Qt::LeftButton, {}, p); }
    void drag_to(QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, area->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}) {
        press(p, mods);
        release(p);
    }
    const Clip& clip(uint64_t id) { return *commands::find_clip(active_of(doc()), id); }
    bool has_clip(uint64_t id) { return commands::find_clip(active_of(doc()), id) != nullptr; }
    std::vector<uint64_t> selected() { return active().selection.clips; }
    template <class Kind>
    bool dragging() {
        return editor.drag && std::holds_alternative<Kind>(editor.drag->kind);
    }
    // The outlines of the clips a drop would make, as painted now.
    size_t drop_ghosts() {
        area->repaint();
        return std::ranges::count_if(area->paint_list().shapes, [](const timeline::TimelineShape& s) {
            const auto* o = std::get_if<timeline::OutlineShape>(&s);
            return o && o->radius == 8 && o->rect.height > 0;
        });
    }
    ops::TimelinePointer window_point(QPoint local) const {
        const QPoint w = area->mapTo(&top, local);
        return {static_cast<float>(w.x()), static_cast<float>(w.y())};
    }

    QWidget top;
    TimelineArea* area = nullptr;
};

TEST_F(TimelineInput, PressesOnTheRulerHeaderAndCaptions) {
    show();
    // The header column (the headers' own widget covers it) only closes the menu.
    core().view.clip_menu_at = std::pair{10.0f, 10.0f};
    core().start_playback(1.0);
    ASSERT_TRUE(monitor.playing());
    core().timeline_mouse_down(window_point(QPoint(100, 100)));
    EXPECT_FALSE(core().view.clip_menu_at);
    EXPECT_TRUE(monitor.playing());
    EXPECT_FALSE(editor.drag);

    // The ruler stops playback, leaves source mode and scrubs from a time on the frame grid.
    active().source = tab::SourceMonitor{100, {}, {}, {}};
    active().source_mode = true;
    active().view.start = 0.3333;
    press(QPoint(216 + 101, 10));
    EXPECT_FALSE(monitor.playing());
    EXPECT_FALSE(active().source_mode);
    // 1.01 s + 0.3333 s is 1.3433 s: the frame at 1.36 s.
    EXPECT_EQ(active().playhead, r(136, 100));
    EXPECT_TRUE(dragging<tab::DragState::Scrub>());
    drag_to(QPoint(216 + 300, 10));
    EXPECT_EQ(active().playhead, r(332, 100));
    release(QPoint(216 + 300, 10));
    EXPECT_FALSE(editor.drag);
    EXPECT_EQ(steps(), 1u);

    // The captions row only moves the playhead.
    Document with_captions = press_document();
    auto& sequence = with_captions.timeline.sequences.make_writable()[0].make_writable();
    sequence.captions = document::make_shared_list(std::vector<document::Caption>{{r(0), r(2), "Hi", std::nullopt}});
    show(std::move(with_captions));
    active().selection.clips = {13};
    press(QPoint(216 + 160, 30 + 20));
    EXPECT_EQ(active().playhead, r(8, 5));
    EXPECT_EQ(selected(), std::vector<uint64_t>{13});
    EXPECT_FALSE(editor.drag);
}

TEST_F(TimelineInput, SelectToolBodyClicks) {
    show();
    // An unselected clip selects its link group and starts a move of it, grabbed clip first.
    press(at(3, 1));
    EXPECT_EQ(selected(), (std::vector<uint64_t>{11, 12}));
    ASSERT_TRUE(dragging<tab::DragState::Move>());
    EXPECT_EQ(std::get<tab::DragState::Move>(editor.drag->kind).clip_ids, (std::vector<uint64_t>{11, 12}));
    release(at(3, 1));
    EXPECT_EQ(steps(), 1u);  // a click that did not move records nothing

    // Shift-click on a selected clip removes its whole group, keeps the marker and starts no drag.
    active().selection.clips = {13, 11, 12};
    active().selection.marker = 70;
    press(at(2.5, 2), Qt::ShiftModifier);
    EXPECT_EQ(selected(), std::vector<uint64_t>{13});
    EXPECT_EQ(active().selection.marker, 70u);
    EXPECT_FALSE(editor.drag);
    release(at(2.5, 2));
    // Shift-click on an unselected one adds its group.
    click(at(3, 1), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{13, 11, 12}));

    // Shift on empty space keeps the selection and starts a rectangle at the press point.
    press(at(9.5, 1), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{13, 11, 12}));
    ASSERT_TRUE(dragging<tab::DragState::Marquee>());
    const auto marquee = std::get<tab::DragState::Marquee>(editor.drag->kind);
    EXPECT_EQ(marquee.origin_x, at(9.5, 1).x());
    EXPECT_EQ(marquee.origin_y, at(9.5, 1).y());
    release(at(9.5, 1));
    // Without Shift empty space clears it.
    click(at(9.5, 1));
    EXPECT_TRUE(selected().empty());
}

TEST_F(TimelineInput, APressDragAndReleaseIsOneMoveStep) {
    show();
    active().selection.clips = {13, 11, 12};
    // A click on a selected clip moves the whole selection.
    press(at(5, 1));
    for (double s : {5.2, 5.6, 6.0}) drag_to(at(s, 1));
    release(at(6, 1));
    EXPECT_EQ(clip(13).start, r(5));
    EXPECT_EQ(clip(11).start, r(3));
    EXPECT_EQ(clip(12).start, r(3));
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(label(), "Move clips");
    EXPECT_EQ(selected(), (std::vector<uint64_t>{13, 11, 12}));
    EXPECT_FALSE(editor.drag);
    EXPECT_EQ(tour.back(), "trim");
    // The next drag is a step of its own.
    press(at(6, 1));
    drag_to(at(7, 1));
    release(at(7, 1));
    EXPECT_EQ(steps(), 3u);
}

TEST_F(TimelineInput, EdgesByToolAndMode) {
    show();
    struct Case {
        EditTool tool;
        bool advanced;
        QPoint point;
        std::optional<commands::TrimMode> mode;  // none: a move of the body
        uint8_t edge = 0;
    };
    const QPoint a15 = at(8, 1), a17 = at(10, 1);
    const Case cases[] = {
        {EditTool::Select, false, at(2.03, 1), commands::TrimMode::Ripple, 0},
        {EditTool::Select, true, at(2.03, 1), commands::TrimMode::Trim, 0},
        {EditTool::Select, true, at(3.97, 1), commands::TrimMode::Trim, 1},
        {EditTool::Ripple, true, at(3.97, 1), commands::TrimMode::Ripple, 1},
        {EditTool::Stretch, false, at(2.03, 1), commands::TrimMode::Stretch, 0},
        // 30 pixels wide: 7-pixel zones.
        {EditTool::Select, true, a15 + QPoint(6, 0), commands::TrimMode::Trim, 0},
        {EditTool::Select, true, a15 + QPoint(8, 0), std::nullopt},
        {EditTool::Select, true, a15 + QPoint(24, 0), commands::TrimMode::Trim, 1},
        // 12 pixels wide: 4-pixel zones.
        {EditTool::Select, true, a17 + QPoint(3, 0), commands::TrimMode::Trim, 0},
        {EditTool::Select, true, a17 + QPoint(6, 0), std::nullopt},
        {EditTool::Select, true, a17 + QPoint(9, 0), commands::TrimMode::Trim, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.tool) << " " << c.advanced << " " << c.point.x());
        settings.advanced = c.advanced;
        core().set_tool(c.tool);
        press(c.point);
        if (c.mode) {
            ASSERT_TRUE(dragging<tab::DragState::Edge>());
            const auto edge = std::get<tab::DragState::Edge>(editor.drag->kind);
            EXPECT_EQ(edge.mode, *c.mode);
            EXPECT_EQ(edge.edge, c.edge);
            // Clip 11's sound 12 has the same edges and trims with it; the others have no link.
            const std::vector<uint64_t> linked = edge.clip_id == 11 ? std::vector<uint64_t>{12} : std::vector<uint64_t>{};
            EXPECT_EQ(edge.linked, linked);
            std::vector<uint64_t> both{edge.clip_id};
            both.insert(both.end(), linked.begin(), linked.end());
            EXPECT_EQ(selected(), both);
        } else {
            EXPECT_TRUE(dragging<tab::DragState::Move>());
        }
        release(c.point);
    }
    // An edge drag trims live and is one "Trim" step.
    settings.advanced = true;
    core().set_tool(EditTool::Select);
    press(at(5.97, 1));
    drag_to(at(6.6, 1));
    release(at(6.6, 1));
    EXPECT_EQ(clip(13).end(), r(33, 5));
    EXPECT_EQ(label(), "Trim");
}

// Picture 11 and its sound 12 (2-4 s, linked) keep their edges together when one is dragged, in
// both modes; Alt, or linked selection off, trims the one clip.
TEST_F(TimelineInput, ALinkedEdgeTrimsWithItsPartner) {
    struct Case {
        const char* name;
        bool advanced;
        bool linked;
        Qt::KeyboardModifiers mods;
        Rational sound_end;
    };
    const Case cases[] = {
        {"simple mode", false, true, {}, r(18, 5)},
        {"advanced mode", true, true, {}, r(18, 5)},
        {"Alt held", true, true, Qt::AltModifier, r(4)},
        {"linked selection off", true, false, {}, r(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        settings.advanced = c.advanced;
        settings.linked = c.linked;
        core().set_tool(EditTool::Select);
        press(at(3.97, 1), c.mods);
        drag_to(at(3.6, 1));
        release(at(3.6, 1));
        EXPECT_EQ(label(), "Trim");
        EXPECT_EQ(clip(11).end(), r(18, 5));
        EXPECT_EQ(clip(12).end(), c.sound_end);
        // Whatever followed on each track moved alike (a ripple in simple mode) or not at all.
        EXPECT_EQ(clip(13).start, c.advanced ? r(4) : r(18, 5));
        EXPECT_EQ(clip(14).start, c.advanced || c.sound_end == r(4) ? r(6) : r(28, 5));
    }
}

TEST_F(TimelineInput, RollSlipAndSlidePresses) {
    show();
    core().set_tool(EditTool::Roll);
    active().selection.clips = {14};
    // The start of a first clip, and of a clip after a gap: nothing.
    for (QPoint p : {at(2.03, 1), at(8.03, 1)}) {
        press(p);
        EXPECT_FALSE(editor.drag);
        EXPECT_EQ(selected(), std::vector<uint64_t>{14});
        release(p);
    }
    // The start of 13 rolls the cut 11 ends at; the selection stays.
    press(at(4.03, 1));
    ASSERT_TRUE(dragging<tab::DragState::Roll>());
    EXPECT_EQ(std::get<tab::DragState::Roll>(editor.drag->kind).clip_id, 11u);
    EXPECT_EQ(selected(), std::vector<uint64_t>{14});
    drag_to(at(4.6, 1));
    release(at(4.6, 1));
    EXPECT_EQ(clip(11).end(), r(23, 5));
    EXPECT_EQ(clip(13).start, r(23, 5));
    EXPECT_EQ(label(), "Move cut");
    // The end edge rolls the clip itself and selects it alone.
    press(at(4.57, 1));
    ASSERT_TRUE(dragging<tab::DragState::Roll>());
    EXPECT_EQ(std::get<tab::DragState::Roll>(editor.drag->kind).clip_id, 11u);
    EXPECT_EQ(selected(), std::vector<uint64_t>{11});
    release(at(4.57, 1));

    for (EditTool tool : {EditTool::Slip, EditTool::Slide}) {
        core().set_tool(tool);
        press(at(5, 1));
        EXPECT_EQ(selected(), std::vector<uint64_t>{13});
        EXPECT_TRUE(tool == EditTool::Slip ? dragging<tab::DragState::Slip>() : dragging<tab::DragState::Slide>());
        release(at(5, 1));
    }
}

// V1: 41 [0, 4) and 42 [4, 8); A1 their sounds 51 and 52, linked in pairs, all from source second 6
// unless the sound's is given.
Document linked_pairs(Rational sound_in = r(6)) {
    auto from = [](Clip c, uint64_t link, Rational in) {
        c.link = link;
        c.source_in = in;
        return c;
    };
    return document_with({track(1, {from(media_clip(41, r(0), r(4)), 1, r(6)), from(media_clip(42, r(4), r(4)), 2, r(6))})},
                         {audio_track(2, {from(media_clip(51, r(0), r(4)), 1, sound_in),
                                          from(media_clip(52, r(4), r(4)), 2, r(6))})});
}

// Roll, slip and slide edit the picture and its sound together, in whole frames, as far as both can
// go, and say so when held back; Alt edits the one clip.
TEST_F(TimelineInput, RollSlipAndSlideKeepPictureAndSoundTogether) {
    struct Case {
        const char* name;
        EditTool tool;
        Rational sound_in;
        double press;
        double to;
        Qt::KeyboardModifiers mods;
        // The picture's and the sound's cut (the first clip's end) and source in afterwards.
        Rational picture_cut, sound_cut, picture_in, sound_in_after;
        const char* toast;
    };
    const char* held = "There is no room for that there.";
    const Case cases[] = {
        {"roll", EditTool::Roll, r(6), 3.97, 5, {}, r(5), r(5), r(6), r(6), nullptr},
        {"roll with Alt", EditTool::Roll, r(6), 3.97, 5, Qt::AltModifier, r(5), r(4), r(6), r(6), nullptr},
        // 99 pixels are 0.99 s: the sources move by the nearest whole frame.
        {"slip", EditTool::Slip, r(6), 2, 1.01, {}, r(4), r(4), r(7), r(7), nullptr},
        {"slip with Alt", EditTool::Slip, r(6), 2, 1.01, Qt::AltModifier, r(4), r(4), r(7), r(6), nullptr},
        {"slip held by the sound's start", EditTool::Slip, r(1, 2), 2, 3, {}, r(4), r(4), r(6) - r(12, 25),
         r(1, 2) - r(12, 25), held},
        {"slide", EditTool::Slide, r(6), 6, 7, {}, r(5), r(5), r(6), r(6), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(linked_pairs(c.sound_in));
        settings.advanced = true;
        core().set_tool(c.tool);
        const uint64_t lane = 1;
        press(at(c.press, lane), c.mods);
        drag_to(at((c.press + c.to) / 2, lane));
        drag_to(at(c.to, lane));
        release(at(c.to, lane));
        EXPECT_EQ(clip(41).end(), c.picture_cut);
        EXPECT_EQ(clip(51).end(), c.sound_cut);
        EXPECT_EQ(clip(42).start, c.picture_cut);
        EXPECT_EQ(clip(52).start, c.sound_cut);
        const uint64_t slipped_picture = c.tool == EditTool::Slip ? 41 : 42;
        if (c.tool != EditTool::Roll) {
            EXPECT_EQ(clip(slipped_picture).source_in, c.picture_in);
            EXPECT_EQ(clip(slipped_picture + 10).source_in, c.sound_in_after);
        }
        EXPECT_EQ(dialogs.toasts, c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
    }
}

TEST_F(TimelineInput, RazorTextHandAndForward) {
    show();
    core().set_tool(EditTool::Razor);
    // With linked selection the sound splits too; Alt splits the picture alone.
    click(at(3, 1));
    EXPECT_EQ(active_of(doc()).video_tracks->at(0)->clips->size(), 5u);
    EXPECT_EQ(active_of(doc()).audio_tracks->at(0)->clips->size(), 3u);
    EXPECT_EQ(label(), "Split");
    EXPECT_EQ(tour.back(), "split");
    click(at(2.5, 1), Qt::AltModifier);
    EXPECT_EQ(active_of(doc()).video_tracks->at(0)->clips->size(), 6u);
    EXPECT_EQ(active_of(doc()).audio_tracks->at(0)->clips->size(), 3u);
    // Beside every clip nothing happens.
    const size_t before = steps();
    click(at(9.5, 1));
    EXPECT_EQ(steps(), before);
    EXPECT_FALSE(editor.snap_indicator);

    // Forward: the clicked track's clips ending after the time, every track's with Shift.
    show();
    core().set_tool(EditTool::Forward);
    press(at(5, 1));
    EXPECT_EQ(selected(), (std::vector<uint64_t>{13, 15, 17}));
    ASSERT_TRUE(dragging<tab::DragState::Move>());
    EXPECT_EQ(std::get<tab::DragState::Move>(editor.drag->kind).clip_ids.front(), 13u);
    drag_to(at(6, 1));
    release(at(6, 1));
    EXPECT_EQ(clip(17).start, r(11));
    EXPECT_EQ(label(), "Move clips");
    click(at(3.5, 1), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<uint64_t>{11, 13, 15, 17, 12, 14}));
    click(at(10.5, 3));
    EXPECT_TRUE(selected().empty());

    // The text tool: a 4 s title at the frame under the press, then back to Select.
    show();
    core().set_tool(EditTool::Text);
    click(at(7.01, 1));
    EXPECT_EQ(core().view.tool, EditTool::Select);
    EXPECT_EQ(core().view.inspector_tab, 1);
    ASSERT_EQ(selected().size(), 1u);
    EXPECT_EQ(clip(selected()[0]).start, r(7));
    EXPECT_EQ(clip(selected()[0]).duration, r(4));

    // The hand pans.
    core().set_tool(EditTool::Hand);
    active().view.start = 5;
    press(at(3, 1));
    drag_to(at(1, 1));
    release(at(1, 1));
    EXPECT_NEAR(active().view.start, 7, 1e-9);
}

TEST_F(TimelineInput, DoubleClicksAndTransitions) {
    Document d = press_document();
    auto& v1 = d.timeline.sequences.make_writable()[0].make_writable().video_tracks.make_writable()[0].make_writable();
    v1.transitions = document::make_shared_list(std::vector<Transition>{transition_at(50, r(4))});
    v1.clips.make_writable()[2].make_writable().source_in = r(7);
    show(std::move(d));
    // Within 11 pixels of the cut the transition wins over the clips.
    click(at(4, 1) + QPoint(-10, 0));
    EXPECT_EQ(active().selection.transition, 50u);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(core().view.inspector_tab, 2);

    // A double click on a media clip opens its media at the clip's source in-point.
    QTest::mouseDClick(area, Qt::LeftButton, {}, at(8.15, 1));
    EXPECT_TRUE(active().source_mode);
    ASSERT_TRUE(active().source);
    EXPECT_EQ(active().source->media, 100u);
    EXPECT_EQ(active().source->position, r(7));
    EXPECT_EQ(selected(), std::vector<uint64_t>{15});  // its linked clips are left out
    // On a title: the Text inspector in the Edit workspace.
    core().set_workspace(ops::Workspace::Colour);
    QTest::mouseDClick(area, Qt::LeftButton, {}, at(2, 3));
    EXPECT_EQ(core().view.workspace, ops::Workspace::Edit);
    EXPECT_EQ(core().view.inspector_tab, 1);
    EXPECT_EQ(selected(), std::vector<uint64_t>{31});
}

TEST_F(TimelineInput, RightPressesAndTheWheel) {
    show();
    active().selection.clips = {13};
    // Empty space: no menu, the selection stays.
    QTest::mousePress(area, Qt::RightButton, {}, at(9.5, 1));
    EXPECT_FALSE(core().view.clip_menu_at);
    EXPECT_EQ(selected(), std::vector<uint64_t>{13});
    // A selected clip keeps the selection; an unselected one selects its group.
    active().selection.clips = {13, 11};
    QTest::mousePress(area, Qt::RightButton, {}, at(5, 1));
    EXPECT_EQ(selected(), (std::vector<uint64_t>{13, 11}));
    ASSERT_TRUE(core().view.clip_menu_at);
    EXPECT_EQ(core().view.clip_menu_at->first, window_point(at(5, 1)).x);
    QTest::mousePress(area, Qt::RightButton, {}, at(2.5, 2));
    EXPECT_EQ(selected(), (std::vector<uint64_t>{12, 11}));
    // With the menu open, a right press on empty space or on the header column changes nothing.
    const auto menu_at = core().view.clip_menu_at;
    for (const QPoint p : {at(9.5, 1), QPoint(100, at(5, 1).y()), QPoint(at(5, 1).x(), 10)}) {
        QTest::mousePress(area, Qt::RightButton, {}, p);
        EXPECT_EQ(core().view.clip_menu_at, menu_at) << p.x() << "," << p.y();
        EXPECT_EQ(selected(), (std::vector<uint64_t>{12, 11}));
    }
    // A left press closes the menu.
    click(at(9.5, 1));
    EXPECT_FALSE(core().view.clip_menu_at);

    auto wheel = [&](QPoint p, QPoint pixels, Qt::KeyboardModifiers mods) {
        QWheelEvent e(p, area->mapToGlobal(p), pixels, QPoint(), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &e);
    };
    // Ctrl zooms around the pointer and stays within 0.5 to 2000 pixels per second.
    active().view.start = 2;
    const QPoint p(216 + 300, 100);  // 5 s
    wheel(p, QPoint(0, 139), Qt::ControlModifier);
    EXPECT_NEAR(active().view.zoom, 100 * std::exp(139 / 200.0), 1e-6);
    EXPECT_NEAR(300 / active().view.zoom + active().view.start, 5, 1e-9);
    for (int i = 0; i < 20; ++i) wheel(p, QPoint(0, 600), Qt::ControlModifier);
    EXPECT_EQ(active().view.zoom, 2000);
    for (int i = 0; i < 40; ++i) wheel(p, QPoint(0, -600), Qt::MetaModifier);
    EXPECT_EQ(active().view.zoom, 0.5);
    EXPECT_GE(active().view.start, 0);
    // A sideways swipe scrolls time without Shift; an upright one scrolls the lanes.
    active().view.zoom = 100;
    active().view.start = 2;
    wheel(p, QPoint(-50, 10), {});
    EXPECT_NEAR(active().view.start, 2.5, 1e-9);
    wheel(p, QPoint(0, -30), Qt::ShiftModifier);
    EXPECT_NEAR(active().view.start, 2.8, 1e-9);
}

TEST_F(TimelineInput, EscapeClosesTheMenuThenEndsADragThenClearsTheSelection) {
    show();
    press(at(3, 1));
    drag_to(at(4, 1));
    core().view.clip_menu_at = std::pair{1.0f, 1.0f};
    core().cancel();
    EXPECT_FALSE(core().view.clip_menu_at);
    EXPECT_TRUE(editor.drag);
    core().cancel();
    EXPECT_FALSE(editor.drag);
    // The clips stay where the last move put them, as one step.
    EXPECT_EQ(clip(11).start, r(3));
    EXPECT_EQ(steps(), 2u);
    drag_to(at(6, 1));
    release(at(6, 1));
    EXPECT_EQ(clip(11).start, r(3));
    EXPECT_EQ(selected(), (std::vector<uint64_t>{11, 12}));
    core::GuideProgress::instance().start("g", "Guide", {{"play", "Play"}});
    core().cancel();
    EXPECT_FALSE(core::GuideProgress::instance().guide());
    EXPECT_EQ(selected(), (std::vector<uint64_t>{11, 12}));
    core().cancel();
    EXPECT_TRUE(selected().empty());
}

TEST_F(TimelineInput, DropsOfPanelItems) {
    show();
    active().view.start = 20;
    // On the header column: at the visible left edge, over the target tracks.
    core().timeline_drop(101, "media 101", window_point(QPoint(100, 100)));
    EXPECT_EQ(label(), "Add clip");
    ASSERT_EQ(selected().size(), 1u);
    EXPECT_EQ(clip(selected()[0]).start, r(20));
    EXPECT_EQ(tour.back(), "place");
    // At a time off the frame grid: on the grid.
    core().timeline_drop(102, "media 102", window_point(QPoint(216 + 103, 100)));
    EXPECT_EQ(clip(selected()[0]).start, r(2104, 100));
    // A media id the project does not hold, and a point outside the area.
    const size_t before = steps();
    core().timeline_drop(999, "gone", window_point(QPoint(300, 100)));
    EXPECT_EQ(dialogs.toasts.back(), "The media file of this clip is missing.");
    core().timeline_drop(101, "media 101", window_point(QPoint(1290, 100)));
    EXPECT_EQ(steps(), before);

    // The panels' type from another program (a drop without a source here) is refused.
    QMimeData data;
    data.setData(kMediaDragType, media_drag_payload(101, "media 101"));
    QDragEnterEvent enter(QPoint(400, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    enter.setAccepted(false);
    QApplication::sendEvent(area, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(400, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(area, &drop);
    EXPECT_EQ(steps(), before);
}

// V2 (3) empty, V1 (1): 21 at 0-5 s; A1 (2): 22 at 0-10 s (the video's own sound), A2 (4) empty.
// The targets are V1 and A1.
Document lanes_document() {
    return document_with({track(1, {media_clip(21, r(0), r(5))}), track(3, {})},
                         {audio_track(2, {media_clip(22, r(0), r(10))}), audio_track(4, {})});
}

// A media item's half goes to the lane under the pointer, the other half to the nearest track of its
// kind that is free there, and its start snaps as a moved clip's does.
TEST_F(TimelineInput, DropsLandOnTheLaneUnderThePointerSnapped) {
    struct Case {
        const char* name;
        uint64_t media;
        double seconds;
        uint64_t lane;
        bool snap;
        std::optional<uint64_t> video;
        std::optional<uint64_t> audio;
        Rational start;
    };
    const Case cases[] = {
        {"a sound file on A2 near 0", 102, 0.03, 4, true, std::nullopt, 4, r(0)},
        {"a video with sound on V2 over A1's sound: the sound on the free A2", 100, 0.05, 3, true, 3, 4, r(0)},
        {"a video with sound on A2 over V1's picture: the picture on the free V2", 100, 0.05, 4, true, 3, 4, r(0)},
        {"a video with sound on A2 where V1 is free: its picture on V1", 100, 9.0, 4, true, 1, 4, r(9)},
        {"a silent video on A2: picture only", 101, 9.0, 4, true, 1, std::nullopt, r(9)},
        {"just after a clip's end", 101, 5.05, 3, true, 3, std::nullopt, r(5)},
        {"just after a clip's end, snapping off", 101, 5.05, 3, false, 3, std::nullopt, r(504, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(lanes_document());
        settings.snap = c.snap;
        const ops::TimelinePointer p = window_point(at(c.seconds, c.lane));
        // While dragging: the receiving lanes and the start are shown.
        core().timeline_drop_hover(c.media, p);
        ASSERT_TRUE(editor.drop_preview);
        EXPECT_EQ(editor.drop_preview->lanes.video_track, c.video);
        EXPECT_EQ(editor.drop_preview->lanes.audio_track, c.audio);
        EXPECT_EQ(editor.drop_preview->at, c.start);
        const size_t ghosts = drop_ghosts();
        EXPECT_EQ(ghosts, static_cast<size_t>(c.video.has_value() + c.audio.has_value()));
        if (c.media == 100 && c.lane == 3) {
            // For a person to look at: the receiving lanes tinted, the clips to be made outlined.
            const std::filesystem::path folder = std::filesystem::path(ZVP_TEST_OUTPUT) / "timeline-input";
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(area->grab().save(QString::fromStdString((folder / "drop-ghost.png").string())));
        }

        core().timeline_drop(c.media, "m", p);
        EXPECT_FALSE(editor.drop_preview);
        EXPECT_EQ(label(), "Add clip");
        for (uint64_t id : selected()) {
            const auto place = commands::track_of_clip(active_of(doc()).video_tracks, active_of(doc()).audio_tracks, id);
            ASSERT_TRUE(place);
            const bool audio = commands::find_track(active_of(doc()), place->track_id)->kind == document::TrackKind::audio;
            EXPECT_EQ(place->track_id, audio ? c.audio : c.video);
            EXPECT_EQ(clip(id).start, c.start);
        }
        EXPECT_EQ(selected().size(), static_cast<size_t>(c.video.has_value() + c.audio.has_value()));
        // What lies on the tracks not aimed at stays whole.
        EXPECT_EQ(clip(22).duration, r(10));
        if (c.lane != 1u) {
            EXPECT_EQ(clip(21).duration, r(5));
        }
    }
    // Leaving the area without a drop takes the preview away.
    core().timeline_drop_hover(100, window_point(at(1, 3)));
    EXPECT_TRUE(editor.drop_preview);
    core().timeline_drop_leave();
    EXPECT_FALSE(editor.drop_preview);
}

// A title card lands on the video lane under the pointer where that lane is free, else on a free
// video track above V1; its start snaps as a media item's does, and the ghost shows it first.
TEST_F(TimelineInput, TitleCardsLandWhereTheyAreDropped) {
    struct Case {
        const char* name;
        double seconds;
        uint64_t lane;
        uint64_t track;
        Rational start;
    };
    const Case cases[] = {
        {"on the empty V2", 9.0, 3, 3, r(9)},
        {"on V2 just after V1's clip ends: snapped to its end", 5.05, 3, 3, r(5)},
        {"on V1 where it is free", 6.0, 1, 1, r(6)},
        {"on V1 over its clip: on the free V2", 1.0, 1, 3, r(1)},
        {"on a sound lane: on the free V2", 9.0, 4, 3, r(9)},
    };
    const document::TitleSpec title = commands::title_preset("headline");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(lanes_document());
        const ops::TimelinePointer p = window_point(at(c.seconds, c.lane));
        core().timeline_title_hover(title, p);
        ASSERT_TRUE(editor.drop_preview);
        EXPECT_EQ(editor.drop_preview->lanes.video_track, c.track);
        EXPECT_EQ(editor.drop_preview->at, c.start);
        const size_t ghosts = drop_ghosts();
        EXPECT_EQ(ghosts, 1u);

        const size_t before = steps();
        core().timeline_title_drop(title, p);
        EXPECT_FALSE(editor.drop_preview);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(label(), "Title");
        ASSERT_EQ(selected().size(), 1u);
        const auto place = commands::track_of_clip(active_of(doc()).video_tracks, active_of(doc()).audio_tracks, selected()[0]);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->track_id, c.track);
        EXPECT_EQ(clip(selected()[0]).start, c.start);
        EXPECT_EQ(clip(selected()[0]).duration, r(4));
        EXPECT_EQ(clip(21).duration, r(5));
    }
    // Let go outside the timeline: nothing is added.
    const size_t before = steps();
    core().timeline_title_drop(title, window_point(QPoint(1290, 100)));
    EXPECT_EQ(steps(), before);
}

// An effect or a look let go on a clip goes to that clip as the panel's click gives it, in one undo
// step, and the clip becomes the selection; its outline shows where it lands first. Let go over
// empty space or sound, nothing changes and a toast says why; outside the timeline, nothing at all.
TEST_F(TimelineInput, EffectsAndLooksLandOnTheClipUnderThePointer) {
    using Kind = ops::ClipDropItem::Kind;
    struct Case {
        ops::ClipDropItem item;
        const char* kind;
        const char* label;
    };
    const Case cases[] = {
        {{.kind = Kind::Effect, .effect = "blur.gaussian"}, "blur.gaussian", "Blur"},
        {{.kind = Kind::Look, .look = 1}, "color.look", "Look"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        show(lanes_document());
        const ops::TimelinePointer p = window_point(at(2.5, 1));
        core().timeline_clip_drop_hover(c.item, p);
        ASSERT_TRUE(editor.drop_preview);
        EXPECT_EQ(editor.drop_preview->onto_clip, 21u);
        area->repaint();
        std::vector<timeline::Rect> ghosts;
        for (const auto& shape : area->paint_list().shapes)
            if (const auto* o = std::get_if<timeline::OutlineShape>(&shape); o && o->radius == 8) ghosts.push_back(o->rect);
        ASSERT_EQ(ghosts.size(), 1u);
        EXPECT_EQ(ghosts[0].x, 216.0f);
        EXPECT_EQ(ghosts[0].width, 498.0f);
        if (c.item.kind == Kind::Effect) {
            // For a person to look at: the clip the effect lands on outlined, its lane not tinted.
            const std::filesystem::path folder = std::filesystem::path(ZVP_TEST_OUTPUT) / "timeline-input";
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(area->grab().save(QString::fromStdString((folder / "effect-drop-ghost.png").string())));
        }

        const size_t before = steps();
        core().timeline_clip_drop(c.item, p);
        EXPECT_FALSE(editor.drop_preview);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(label(), c.label);
        EXPECT_EQ(selected(), (std::vector<uint64_t>{21}));
        ASSERT_EQ(clip(21).effects->size(), 1u);
        EXPECT_EQ((*clip(21).effects)[0]->kind, c.kind);
        EXPECT_TRUE(dialogs.toasts.empty());

        struct Miss {
            const char* name;
            double seconds;
            uint64_t lane;
        };
        for (const Miss& m : {Miss{"the empty V2", 2.5, 3}, Miss{"V1 after its clip", 7.0, 1}, Miss{"A1's sound", 2.5, 2}}) {
            SCOPED_TRACE(m.name);
            dialogs.toasts.clear();
            const ops::TimelinePointer q = window_point(at(m.seconds, m.lane));
            core().timeline_clip_drop_hover(c.item, q);
            EXPECT_FALSE(editor.drop_preview);
            core().timeline_clip_drop(c.item, q);
            EXPECT_EQ(steps(), before + 1);
            ASSERT_EQ(dialogs.toasts.size(), 1u);
            EXPECT_EQ(dialogs.toasts[0], "Drop it on a video clip in the timeline.");
        }
        dialogs.toasts.clear();
        core().timeline_clip_drop(c.item, window_point(QPoint(1290, 100)));
        EXPECT_EQ(steps(), before + 1);
        EXPECT_TRUE(dialogs.toasts.empty());
    }
}

// With every track of the other kind taken, the other half gets a new track, shown by its ghost
// before the drop and made in the same undo step.
TEST_F(TimelineInput, DropsMakeATrackRatherThanCoverOne) {
    show(lanes_document());
    auto ghosts = [&] {
        area->repaint();
        return std::ranges::count_if(area->paint_list().shapes, [](const timeline::TimelineShape& s) {
            const auto* o = std::get_if<timeline::OutlineShape>(&s);
            return o && o->radius == 8 && o->rect.height > 0;
        });
    };
    auto tracks = [&](bool audio) { return (audio ? active_of(doc()).audio_tracks : active_of(doc()).video_tracks)->size(); };
    core().timeline_drop(100, "m", window_point(at(0, 3)));  // V2 and A2
    struct Case {
        const char* name;
        uint64_t lane;
        bool audio_made;
    };
    for (const Case c : {Case{"aimed at V2 again: a new A3", 3, true}, Case{"aimed at A2: a new V3", 4, false}}) {
        SCOPED_TRACE(c.name);
        const size_t before = steps();
        const size_t video = tracks(false), audio = tracks(true);
        editor.set_selection({});  // selected clips are outlined too
        core().timeline_drop_hover(100, window_point(at(0, c.lane)));
        ASSERT_TRUE(editor.drop_preview);
        EXPECT_EQ(editor.drop_preview->lanes.new_audio_track, c.audio_made);
        EXPECT_EQ(editor.drop_preview->lanes.new_video_track, !c.audio_made);
        EXPECT_EQ(ghosts(), 2);
        // For a person to look at: the ghost of the half that gets a new track where it will appear.
        const std::filesystem::path folder = std::filesystem::path(ZVP_TEST_OUTPUT) / "timeline-input";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(area->grab().save(
            QString::fromStdString((folder / (c.audio_made ? "drop-new-sound-track.png" : "drop-new-video-track.png")).string())));
        core().timeline_drop(100, "m", window_point(at(0, c.lane)));
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(tracks(true), audio + (c.audio_made ? 1 : 0));
        EXPECT_EQ(tracks(false), video + (c.audio_made ? 0 : 1));
        const auto& made = c.audio_made ? active_of(doc()).audio_tracks->back() : active_of(doc()).video_tracks->back();
        EXPECT_EQ(made->name, c.audio_made ? "A3" : "V3");
        ASSERT_EQ(made->clips->size(), 1u);
        EXPECT_EQ(made->clips->front()->start, r(0));
        EXPECT_EQ(clip(21).duration, r(5));
    }
    EXPECT_EQ(clip(22).duration, r(10));
    core().undo();
    EXPECT_EQ(tracks(false), 2u);
    EXPECT_EQ(tracks(true), 3u);
}

// Writes the timeline after a move and during a rectangle to the test output folder, for a person
// to look at.
TEST_F(TimelineInput, PicturesAfterADrag) {
    show();
    press(at(3, 1));
    drag_to(at(4.2, 2));
    release(at(4.2, 2));
    const std::filesystem::path folder = std::filesystem::path(ZVP_TEST_OUTPUT) / "timeline-input";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(area->grab().save(QString::fromStdString((folder / "after-move.png").string())));
    press(at(7.5, 3));
    drag_to(at(9.2, 2));
    EXPECT_TRUE(area->grab().save(QString::fromStdString((folder / "rectangle.png").string())));
    release(at(9.2, 2));
    EXPECT_EQ(selected(), std::vector<uint64_t>{15});
}

TEST_F(TimelineInput, TheMonitorPictureIsFittedAndPlacedOnWholeDevicePixels) {
    // 1920 × 1080 in 1000 × 600: inside a 12-pixel margin, centred.
    const QRectF shown = MonitorCanvas::fitted(QSizeF(1920, 1080), QSizeF(1000, 600));
    EXPECT_DOUBLE_EQ(shown.x(), 12);
    EXPECT_DOUBLE_EQ(shown.y(), 25.5);
    EXPECT_DOUBLE_EQ(shown.width(), 976);
    EXPECT_DOUBLE_EQ(shown.height(), 549);

    MonitorCanvas canvas;
    // Run with the graphics card off or without any driver: the processor's picture is painted.
    EXPECT_EQ(canvas.gpu(), nullptr);
    canvas.resize(1000, 600);
    canvas.set_background(Qt::blue);
    auto slot = std::make_shared<monitor::FrameSlot>();
    slot->picture = monitor::MonitorPicture{std::vector<uint8_t>(1920 * 1080 * 4, 0), 1920, 1080};
    for (size_t i = 3; i < slot->picture->bgra.size(); i += 4) slot->picture->bgra[i] = 255;  // opaque black
    slot->request = 1;
    canvas.present(slot, true);
    auto grey = [](QColor c) { return std::abs(c.red() - 153) <= 2 && c.red() == c.green() && c.green() == c.blue(); };
    // With the screen at 1.5 (QT_SCALE_FACTOR) the canvas paints itself on whole device pixels.
    auto device_edges = [](const QImage& dense) {
        EXPECT_EQ(dense.pixelColor(700, 37), QColor(Qt::blue));
        EXPECT_EQ(dense.pixelColor(700, 38), QColor(Qt::black));
        EXPECT_EQ(dense.pixelColor(700, 861), QColor(Qt::black));
        EXPECT_EQ(dense.pixelColor(700, 862), QColor(Qt::blue));
        EXPECT_EQ(dense.pixelColor(17, 400), QColor(Qt::blue));
        EXPECT_EQ(dense.pixelColor(18, 400), QColor(Qt::black));
    };
    const QImage plain = canvas.grab().toImage();
    if (canvas.devicePixelRatioF() == 1.5) {
        canvas.present(slot, false);
        device_edges(canvas.grab().toImage());
        return;
    }
    ASSERT_EQ(canvas.devicePixelRatioF(), 1.0);
    // The outlines at 90 % (61, 53) and 80 % (110, 80) of the picture, white at 60 % over it.
    for (QPoint p : {QPoint(61, 300), QPoint(500, 53), QPoint(110, 300), QPoint(500, 80), QPoint(938, 300)})
        EXPECT_TRUE(grey(plain.pixelColor(p))) << p.x() << "," << p.y() << " " << plain.pixelColor(p).name().toStdString();
    for (QPoint p : {QPoint(62, 300), QPoint(60, 300), QPoint(500, 54), QPoint(109, 300)})
        EXPECT_EQ(plain.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_EQ(plain.pixelColor(11, 300), QColor(Qt::blue));

    // Rendered into a picture of 1.5 device pixels per pixel, the top edge (25.5, device 38.25)
    // lands on device row 38, whole, with the background whole above it.
    QImage dense(1500, 900, QImage::Format_ARGB32);
    dense.setDevicePixelRatio(1.5);
    canvas.present(slot, false);
    canvas.render(&dense);
    device_edges(dense);
}

// Each new picture is shown, whether it comes in the size of the one before (copied into that
// one's storage) or in another.
TEST_F(TimelineInput, TheMonitorShowsEachNewPictureInTheSizeBeforeOrAnother) {
    MonitorCanvas canvas;
    canvas.resize(400, 300);
    canvas.set_background(Qt::black);
    auto slot = std::make_shared<monitor::FrameSlot>();
    auto picture = [](uint32_t w, uint32_t h, std::array<uint8_t, 4> bgra) {
        monitor::MonitorPicture p{std::vector<uint8_t>(size_t{w} * h * 4), w, h};
        for (size_t i = 0; i < p.bgra.size(); i += 4) std::copy(bgra.begin(), bgra.end(), p.bgra.begin() + i);
        return p;
    };
    struct Step {
        uint32_t w, h;
        std::array<uint8_t, 4> bgra;
        QColor shown;
    };
    uint64_t request = 0;
    for (const Step& step : {Step{64, 36, {0, 0, 255, 255}, Qt::red}, Step{64, 36, {255, 0, 0, 255}, Qt::blue},
                             Step{64, 36, {0, 255, 0, 255}, Qt::green}, Step{32, 32, {0, 0, 255, 255}, Qt::red}}) {
        slot->picture = picture(step.w, step.h, step.bgra);
        slot->request = ++request;
        const QImage before = canvas.grab().toImage();
        canvas.present(slot, false);
        EXPECT_EQ(canvas.grab().toImage().pixelColor(200, 150), step.shown) << request;
        // A picture taken of the canvas before keeps what it showed.
        if (request > 1) {
            EXPECT_NE(before.pixelColor(200, 150), step.shown) << request;
        }
    }
}

TEST_F(TimelineInput, AMonitorPressMovesOnlyAPictureOfTheSequence) {
    Document d = press_document();
    auto& s = d.timeline.sequences.make_writable()[0].make_writable();
    s.video_tracks.make_writable().push_back(track(5, {Clip::make(51, ClipSource::color({1, 0, 0, 1}), r(0), r(1)),
                                                      Clip::make(52, ClipSource::adjustment(), r(1), r(1))}));
    show(std::move(d));
    struct Case {
        std::vector<uint64_t> selected;
        bool source_mode;
        bool starts;
    };
    for (const Case& c : {Case{{11, 12}, false, true}, Case{{31}, false, true}, Case{{12, 11}, false, false},
                          Case{{51}, false, false}, Case{{52}, false, false}, Case{{11}, true, false}, Case{{}, false, false}}) {
        SCOPED_TRACE(c.selected.empty() ? 0 : c.selected.front());
        editor.drag.reset();
        active().selection.clips = c.selected;
        active().source_mode = c.source_mode;
        core().monitor_mouse_down(300, 200);
        ASSERT_EQ(dragging<tab::DragState::MonitorDrag>(), c.starts);
        if (c.starts) {
            const auto drag = std::get<tab::DragState::MonitorDrag>(editor.drag->kind);
            EXPECT_EQ(drag.clip_id, c.selected.front());
            EXPECT_EQ(drag.last_x, 300);
            EXPECT_EQ(drag.last_y, 200);
        }
    }
    // The release ends it.
    active().source_mode = false;
    active().selection.clips = {11};
    core().monitor_mouse_down(300, 200);
    core().end_monitor_drag();
    EXPECT_FALSE(editor.drag);
}

// A seek repaints the playhead's old and new strips and the ruler's row, not the whole timeline;
// an edit that changes the clips repaints what it changed.
TEST_F(TimelineInput, ASeekRepaintsOnlyThePlayheadsStrip) {
    show();
    const auto painted = [&] {
        QCoreApplication::processEvents();
        int64_t pixels = 0;
        for (const QRect& r : area->last_paint())
            pixels += int64_t{r.width()} * r.height();
        return static_cast<double>(pixels) / (area->width() * area->height());
    };
    core().set_playhead(r(3));
    painted();
    core().set_playhead(r(5));
    const double seek = painted();
    EXPECT_GT(seek, 0.0);
    EXPECT_LT(seek, 0.15) << "a seek repainted " << seek * 100 << " % of the timeline";

    // Something that did not come through refresh asks for a paint (an expose): the paint shows
    // the editor as it is then, not the list refresh built before.
    const auto playhead_text = [&] {
        for (const timeline::TextEntry& t : area->paint_list().texts)
            if (t.kind == timeline::TextKind::PlayheadTime)
                return t.text;
        return std::string();
    };
    core().set_playhead(r(3));
    active().playhead = r(6);
    area->update();
    QCoreApplication::processEvents();
    const std::string shown = playhead_text();
    area->repaint();
    EXPECT_EQ(shown, playhead_text());

    history::Selection one;
    one.clips = {14};
    editor.set_selection(one);
    core().delete_selection(false);
    ASSERT_FALSE(has_clip(14));
    EXPECT_GT(painted(), seek);
}

}  // namespace
}  // namespace tavel_app::editor::window
