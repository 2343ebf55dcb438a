#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "text/fonts/font_context.h"
#include "text/layout/breaking.h"
#include "text/layout/frames.h"
#include "text/layout/results.h"
#include "text/model/text_model.h"
#include "text/shaping/shaping.h"

// The steps of laying out one paragraph: set-up and drop cap, break opportunities, break items
// and fitting, and line positioning.
namespace text::layout {

struct ParagraphOutcome {
    enum Tag : uint64_t { Placed = 0, Overflow = 1, Retry = 2 };
    Tag tag = Placed;
    uint64_t value1 = 0;
    uint64_t value2 = 0;
};

struct RetryState {
    uint64_t forced = 0;
    uint64_t line = 0;
};

// Lays out one paragraph and appends its lines. In a frame that cannot grow, a long paragraph is
// shaped and broken only as far as the frame needs (see layout_whole_paragraph).
ParagraphOutcome layout_paragraph(uint64_t paragraph_index, const model::TextRun& run,
                                  std::span<const TextColumn> columns, model::LayoutCursor& cursor,
                                  float pending_space, RetryState retry, bool allow_retry,
                                  fonts::FontContext& fonts, const model::HyphenationContext& hyphenation,
                                  TextLayout& layout);
// The same with the whole paragraph shaped and broken. `consulted` receives the byte up to which
// its text decided the breaks (BreakParams); a paragraph that begins a longer one gets that one's
// largest span size as `largest_size`.
ParagraphOutcome layout_whole_paragraph(uint64_t paragraph_index, const model::TextRun& run,
                                        std::span<const TextColumn> columns, model::LayoutCursor& cursor,
                                        float pending_space, RetryState retry, bool allow_retry,
                                        fonts::FontContext& fonts,
                                        const model::HyphenationContext& hyphenation, TextLayout& layout,
                                        uint64_t* consulted = nullptr, float largest_size = 0);

// Paragraph metrics: first ascent and descent, line height and the largest size.
struct ParagraphMetrics {
    float ascent = 0;
    float descent = 0;
    float line_height = 0;
    float largest_size = 1;
};
// Where the runs and spans of a shaped paragraph that end after a line's start begin, kept from
// line to line so that each line of a paragraph looks only at its own runs and spans: lines are
// asked for in order, their starts never falling.
struct RunCursor {
    size_t run = 0;
    size_t span = 0;
    uint64_t span_start = 0;
};

// The metrics of the byte range [s, t) of a shaped paragraph; the whole paragraph is [0, L). With
// a cursor (not for the whole paragraph), the search starts where it stands and moves it on. The
// largest size is at least `least_size`.
ParagraphMetrics range_metrics(const shaping::ShapedParagraph& shaped, const model::ParagraphStyle& style,
                               uint64_t s, uint64_t t, bool whole_paragraph, RunCursor* cursor = nullptr,
                               float least_size = 0);

struct DropCap {
    uint64_t end = 0;  // 0: no drop cap
    uint64_t lines = 0;
    float indent = 0;
};

struct BreakOpportunity {
    uint64_t offset = 0;
    uint8_t mandatory = 0;
};

std::vector<BreakOpportunity> break_opportunities(std::string_view text,
                                                  std::span<const model::TextSpan> spans, uint64_t start);
// The stretch [a, p) without its line terminator and trailing white space (a TAB stays).
uint64_t content_end(std::string_view text, uint64_t a, uint64_t p, bool mandatory);

enum SplitKind : uint8_t { kTabEdge = 0, kHyphenPoint = 1 };
// TAB edges and hyphenation points of a stretch's content [a, e), sorted, one per offset.
std::vector<std::pair<uint64_t, uint8_t>> split_points(std::string_view text,
                                                       std::span<const model::TextSpan> spans, uint64_t a,
                                                       uint64_t e, const model::ParagraphStyle& style,
                                                       const model::HyphenationContext& hyphenation);

std::vector<BreakItem> build_break_items(const shaping::ShapedParagraph& shaped, uint64_t start,
                                         const model::ParagraphStyle& style,
                                         const model::HyphenationContext& hyphenation);

// Breaks into lines that sit in the flow's slots; a broken keep rule answers Retry.
struct FittedLines {
    std::vector<LineBreak> breaks;
    std::vector<LineSlot> slots;
    std::optional<uint64_t> retry_line;
    uint64_t consulted = 0;  // the byte up to which the text decided the breaks (BreakParams)
};
FittedLines fit_lines(const shaping::ShapedParagraph& shaped, std::span<const BreakItem> items,
                      const model::ParagraphStyle& style, const DropCap& drop_cap, LineFlow& flow,
                      bool allow_retry, const model::LayoutCursor& cursor);

// Positions every line and appends it; Overflow at the first line without a slot.
ParagraphOutcome position_lines(uint64_t paragraph_index, const shaping::ShapedParagraph& shaped,
                                const model::ParagraphStyle& style, const FittedLines& fitted,
                                const ParagraphMetrics& metrics, const DropCap& drop_cap, LineFlow& flow,
                                model::LayoutCursor& cursor, TextLayout& layout);

}  // namespace text::layout
