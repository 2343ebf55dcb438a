#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/path.h"
#include "text/model/text_model.h"

namespace text::layout {

struct Segment {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
using FlatShape = std::vector<Segment>;  // closed loops

struct TextColumn {
    std::vector<FlatShape> exclusions;
    std::optional<FlatShape> outline;  // none for a rectangle frame
    uint64_t frame = 0;
    uint64_t column = 0;
    model::BaselineGrid grid;
    float left = 0, right = 0;
    float top = 0, bottom = 0;  // bottom is +infinity for a growing rectangle
};

struct LineSlot {
    uint64_t found = 0;
    uint64_t column = 0;
    float left = 0, right = 0;
    float baseline = 0;
};

struct LineMetrics {
    float ascent = 0;
    float descent = 0;
    float advance = 0;
};

struct SlotHistory {
    uint32_t found = 0;
    float y = 0;
    uint64_t column = 0;
};

// Where the lines of one paragraph go: answers slot after slot, cached by line number.
struct LineFlow {
    std::optional<uint64_t> break_before;
    std::vector<LineMetrics> line_metrics;
    LineMetrics default_metrics;
    model::LayoutCursor start;
    std::span<const TextColumn> columns;
    float first_space = 0;
    float min_width = 1;
    uint8_t use_grid = 0;
    std::vector<LineSlot> slots;
    std::vector<SlotHistory> history;

    LineSlot slot_for_line(uint64_t line);
    // The cursor after line `line` (its baseline and column), for the next paragraph.
    model::LayoutCursor cursor_after(uint64_t line);
};

std::vector<TextColumn> build_columns(const model::TextFrame& frame);
FlatShape flatten_outline(std::span<const geometry::PathElement> path);
std::vector<std::pair<double, double>> scanline_intervals(const FlatShape& shape, double y);

}  // namespace text::layout
