#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "text/layout/frames.h"
#include "text/model/text_model.h"
#include "text/shaping/shaping.h"

namespace text::layout {

enum BreakKind : uint8_t { kBox = 0, kTabBox = 1, kGlue = 2, kPenalty = 3 };

inline constexpr float kForcedBreak = -10000;
inline constexpr float kNoBreak = 10000;
inline constexpr float kFillStretch = 1000000;

struct BreakItem {
    uint64_t start = 0;
    uint64_t end = 0;
    float width = 0;
    uint8_t kind = kBox;
    uint8_t flagged = 0;
    float a = 0;  // stretch of a glue, value of a penalty
    float b = 0;  // shrink of a glue
};

struct LineBreak {
    uint64_t start = 0;
    uint64_t content_end = 0;
    uint64_t next = 0;
    float ratio = 0;
    uint8_t hyphenated = 0;
    uint8_t forced = 0;
};

struct BreakParams {
    const model::ParagraphStyle* style = nullptr;
    uint64_t drop_cap_lines = 0;
    float drop_cap_width = 0;
    uint8_t first_fit = 0;
    std::string_view text;            // the shaped paragraph's text
    std::span<const float> advances;  // its pen x at every byte
    std::span<const BreakItem> items;
    // Receives whether the breaks are those of the paragraph's last resort: first-fit (asked for, or
    // after every pass failed) or the last pass. Text added after such a paragraph could not have
    // made an earlier pass succeed, so its lines far from that text stay as they are.
    bool* last_resort = nullptr;
    // Raised to the byte up to which the text decided the breaks: in a frame that cannot grow,
    // text after it does not change the shown lines nor where the first line past the frame
    // begins.
    uint64_t* consulted = nullptr;
    // Receives how many lines were broken for the frame's slots; a line after them holds the text
    // past the frame.
    uint64_t* lines_in_frame = nullptr;
};

// The width of a line; a line past the frame's last slot is never shown (`shown` false) and
// holds the rest of the paragraph.
float line_width(LineFlow& flow, const BreakParams& p, uint64_t line, bool* shown = nullptr);

// Optimal breaking in up to three passes of growing tolerance, or first-fit with tab stops when
// asked; first-fit without tabs is the last resort.
std::vector<LineBreak> break_lines(LineFlow& flow, const BreakParams& params);

// The adjustment ratio of a line of natural width L, stretch Y and shrink Z in width A. Inline:
// optimal breaking asks it for every active node at every breakpoint.
inline float adjustment_ratio(float L, float Y, float Z, float A) {
    if (std::fabs(L - A) < 0.001f)
        return 0;
    if (L < A)
        return Y >= kFillStretch ? 0 : Y > 0 ? (A - L) / Y : 10000;
    return Z > 0 ? (A - L) / Z : -10000;
}

struct TabTable {
    std::vector<model::TabStop> stops;  // stably sorted by position
    float interval = 36;
};
TabTable make_tab_table(const model::ParagraphStyle& style);
// The stop a tab at pen x goes to: the first explicit stop beyond x + 0.01, else the next
// multiple of the interval after the last explicit stop.
model::TabStop next_tab_stop(const TabTable& table, float x);
std::optional<float> decimal_tab_offset(std::string_view text, std::span<const float> advances,
                                        uint64_t start, uint64_t end, char32_t c);

std::vector<LineBreak> build_line_breaks(std::span<const BreakItem> items,
                                         std::span<const std::pair<uint64_t, float>> breaks);

// The glyphs of a shaped run inside [a, b), shaped again when a cut falls on a glyph that is
// unsafe to break.
std::vector<shaping::ShapedGlyph> take_run_glyphs(std::string_view text, const shaping::ShapedRun& run,
                                                  uint64_t a, uint64_t b);

// Stable sort of (byte offset, kind) pairs by offset, then kind.
void sort_break_candidates(std::vector<std::pair<uint64_t, uint8_t>>& candidates);

}  // namespace text::layout
