/*
 * Checks how a text frame is cut into columns and how those columns hand out places for lines,
 * down to the scanlines that measure an outline. The line tests pass a frame through
 * build_columns, wrap the columns in a LineFlow with fixed metrics, and ask slot_for_line for a
 * line by its index. Expected values follow by hand from small numbers, so a failure points at one
 * rule such as insets, grid, overflow or exclusions.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "text/layout/frames.h"

namespace text::layout {
namespace {

using geometry::PathElement;
using model::FrameRect;
using model::TextFrame;

constexpr float kInf = std::numeric_limits<float>::infinity();

// The corners run in the same order for each square, so one laid inside another adds to its
// winding instead of cutting a hole.
geometry::Path square(double x0, double y0, double x1, double y1) {
    return {PathElement::move_to({x0, y0}), PathElement::line_to({x1, y0}), PathElement::line_to({x1, y1}),
            PathElement::line_to({x0, y1}), PathElement::close()};
}

LineFlow flow_over(const std::vector<TextColumn>& columns, LineMetrics m) {
    LineFlow flow;
    flow.columns = columns;
    flow.default_metrics = m;
    return flow;
}

TEST(Columns, RectanglesInsetsAndGaps) {
    TextFrame frame{.shape = FrameRect{0, 0, 300, 200}, .column_gap = 20, .inset = 10, .columns = 2};
    // The second rectangle has its corners swapped and must give the same columns. 300 less two
    // insets of 10 and a gap of 20 leaves 260, so each column is 130 wide: 10 to 140 and 160 to
    // 290.
    for (auto shape : {FrameRect{0, 0, 300, 200}, FrameRect{300, 200, 0, 0}}) {
        frame.shape = shape;
        auto cols = build_columns(frame);
        ASSERT_EQ(cols.size(), 2u);
        EXPECT_FLOAT_EQ(cols[0].left, 10);
        EXPECT_FLOAT_EQ(cols[0].right, 140);
        EXPECT_FLOAT_EQ(cols[1].left, 160);
        EXPECT_FLOAT_EQ(cols[1].right, 290);
        EXPECT_FLOAT_EQ(cols[1].top, 10);
        EXPECT_FLOAT_EQ(cols[1].bottom, 190);
        EXPECT_EQ(cols[1].column, 1u);
    }
    // Two gaps of 50 are more than the frame's 20, so the width falls back to 1 and the columns
    // run past the frame, starting at 0, 51 and 102.
    TextFrame narrow{.shape = FrameRect{0, 0, 20, 100}, .column_gap = 50, .columns = 3};
    auto cols = build_columns(narrow);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_FLOAT_EQ(cols[1].left, 51);
    EXPECT_FLOAT_EQ(cols[2].left, 102);
    EXPECT_FLOAT_EQ(cols[2].right - cols[2].left, 1);
}

TEST(Columns, DegenerateFrames) {
    TextFrame flat{.shape = FrameRect{0, 0, 100, 0}};
    EXPECT_TRUE(build_columns(flat).empty());
    flat.grow = 1;
    auto grown = build_columns(flat);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].bottom, kInf);
    struct Case {
        FrameRect rect;
        float inset;
    } bad[] = {
        {{0, 0, 1e9, 10}, 0}, {{0, 0, 100, 100}, NAN}, {{NAN, 0, 100, 100}, 0}, {{0, 0, 100, 100}, 60}};
    // In the last case an inset of 60 on both sides takes 120 from a width of 100, so nothing is
    // left.
    for (auto c : bad)
        EXPECT_TRUE(build_columns(TextFrame{.shape = c.rect, .inset = c.inset}).empty());
    TextFrame zero_columns{.shape = FrameRect{0, 0, 100, 100}, .columns = 0};
    EXPECT_EQ(build_columns(zero_columns).size(), 1u);
    TextFrame huge_exclusion{.shape = FrameRect{0, 0, 100, 100}, .exclusions = {square(0, 0, 1e9, 10)}};
    EXPECT_TRUE(build_columns(huge_exclusion)[0].exclusions.empty());
    TextFrame empty_outline{.shape = geometry::Path{}};
    EXPECT_TRUE(build_columns(empty_outline).empty());
}

TEST(LineSlots, BaselinesStepsAndGrid) {
    auto cols = build_columns(TextFrame{.shape = FrameRect{0, 10, 100, 200}});
    auto flow = flow_over(cols, {8, 2, 12});
    EXPECT_FLOAT_EQ(flow.slot_for_line(0).baseline, 18);
    EXPECT_FLOAT_EQ(flow.slot_for_line(1).baseline, 30);

    // Grid lines are multiples of 14 counted from y = 0, not from the column's top at 10, so a
    // baseline of 18 moves down to 28.
    TextFrame gridded{.shape = FrameRect{0, 10, 100, 200}, .grid = {1, 0, 14}};
    auto grid_cols = build_columns(gridded);
    auto grid = flow_over(grid_cols, {8, 2, 12});
    grid.use_grid = 1;
    EXPECT_FLOAT_EQ(grid.slot_for_line(0).baseline, 28);
    // 10 + 18.0005 is 0.0005 past the grid line at 28; without the tolerance of 0.014 it would
    // drop to 42.
    auto near = flow_over(grid_cols, {18.0005f, 2, 12});
    near.use_grid = 1;
    EXPECT_FLOAT_EQ(near.slot_for_line(0).baseline, 28) << "0.001 of an increment lets a baseline move up";
    auto off = flow_over(grid_cols, {8, 2, 12});
    EXPECT_FLOAT_EQ(off.slot_for_line(0).baseline, 18) << "the paragraph's switch is off";
}

TEST(LineSlots, ColumnsFillAndOverflow) {
    auto cols = build_columns(TextFrame{.shape = FrameRect{0, 0, 210, 30}, .column_gap = 10, .columns = 2});
    auto flow = flow_over(cols, {8, 2, 12});
    EXPECT_EQ(flow.slot_for_line(0).column, 0u);
    EXPECT_EQ(flow.slot_for_line(1).column, 0u);
    EXPECT_EQ(flow.slot_for_line(2).column, 1u);
    EXPECT_FLOAT_EQ(flow.slot_for_line(2).baseline, 8);
    EXPECT_EQ(flow.slot_for_line(4).found, 0u);
    EXPECT_EQ(flow.slot_for_line(9).found, 0u);

    auto forced = flow_over(cols, {8, 2, 12});
    forced.break_before = 1;
    EXPECT_EQ(forced.slot_for_line(0).column, 0u);
    EXPECT_EQ(forced.slot_for_line(1).column, 1u);
}

TEST(LineSlots, ExclusionsAndOutlines) {
    TextFrame frame{.shape = FrameRect{0, 0, 100, 100}, .exclusions = {square(40, 0, 60, 50)}};
    auto cols = build_columns(frame);
    auto flow = flow_over(cols, {8, 2, 12});
    auto slot = flow.slot_for_line(0);
    EXPECT_FLOAT_EQ(slot.left, 60) << "equal sides: the right one";
    EXPECT_FLOAT_EQ(slot.right, 100);
    // Now the left part is 30 wide and the right one 50, so width decides.
    TextFrame offset{.shape = FrameRect{0, 0, 100, 100}, .exclusions = {square(30, 0, 50, 50)}};
    auto offset_cols = build_columns(offset);
    auto wider = flow_over(offset_cols, {8, 2, 12});
    EXPECT_FLOAT_EQ(wider.slot_for_line(0).left, 50);

    // A diamond: lines near its top are narrow, and a line narrower than the minimum moves down.
    geometry::Path diamond = {PathElement::move_to({50, 0}), PathElement::line_to({100, 50}),
                              PathElement::line_to({50, 100}), PathElement::line_to({0, 50}),
                              PathElement::close()};
    auto dcols = build_columns(TextFrame{.shape = diamond});
    auto d = flow_over(dcols, {8, 2, 12});
    // At a depth y the upper half is 2y wide, so it reaches the 40 asked for only at y = 20.
    d.min_width = 40;
    auto first = d.slot_for_line(0);
    ASSERT_TRUE(first.found);
    EXPECT_GE(first.right - first.left, 40);
    EXPECT_GT(first.baseline, 8) << "moved down by quarter advances";
    EXPECT_NEAR(std::fmod(first.baseline - 8, 3), 0, 1e-4);
}

TEST(Scanlines, NonZeroWinding) {
    FlatShape two = flatten_outline(square(0, 0, 10, 10));
    auto inner = flatten_outline(square(2, 2, 4, 4));
    two.insert(two.end(), inner.begin(), inner.end());
    // Winding along y = 3 goes 1, 2, 1 and never returns to 0 between x = 0 and 10, hence one
    // span.
    auto spans = scanline_intervals(two, 3);
    ASSERT_EQ(spans.size(), 1u) << "same winding: the inner square stays inside";
    EXPECT_EQ(spans[0], std::make_pair(0.0, 10.0));
    // A scanline exactly on the bottom edge counts as outside.
    EXPECT_TRUE(scanline_intervals(two, 10).empty());
    // An open path is closed back to its start.
    geometry::Path path = {PathElement::move_to({0, 0}), PathElement::line_to({10, 0}),
                           PathElement::line_to({10, 10})};
    auto open = flatten_outline(path);
    EXPECT_EQ(open.size(), 3u);
}

}  // namespace
}  // namespace text::layout
