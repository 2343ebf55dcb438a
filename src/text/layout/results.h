#pragma once

#include <cstdint>
#include <vector>

#include "text/fonts/font_instance.h"
#include "text/model/text_model.h"

namespace text::layout {

struct PositionedGlyph {
    uint64_t cluster = 0;
    uint32_t glyph = 0;  // 0xFFFFFFFF: an inline box, not drawn
    float x = 0;
    float y = 0;  // baseline origin
    float advance = 0;
};

struct GlyphRun {
    std::vector<PositionedGlyph> glyphs;
    fonts::FontRef font;
    uint64_t span = 0;
    float size = 0;
    float horizontal_scale = 1;
    uint32_t colour = 0;
    uint8_t rtl = 0;
};

enum DecorationKind : uint8_t { kUnderline = 0, kStrikethrough = 1 };

struct Decoration {
    float x0 = 0, x1 = 0;
    float y = 0;  // centre line of the bar
    float thickness = 0;
    uint32_t colour = 0;
    uint8_t kind = kUnderline;
};

struct CaretSegment {
    uint64_t start = 0, end = 0;
    float x0 = 0, x1 = 0;
    uint8_t rtl = 0;
};

struct LaidLine {
    std::vector<GlyphRun> glyph_runs;  // drop cap first, then visual order, then tab leaders
    std::vector<CaretSegment> carets;  // left to right
    std::vector<Decoration> decorations;
    uint64_t paragraph = 0;
    uint64_t start = 0;
    uint64_t content_end = 0;
    uint64_t next = 0;
    uint64_t frame = 0;
    uint64_t column = 0;
    float x = 0;
    float width = 0;
    float baseline = 0;
    float ascent = 0;
    float descent = 0;
    float ratio = 0;
    uint8_t hyphenated = 0;
    uint8_t rtl = 0;
};

struct FrameSummary {
    uint64_t first_line = 0;
    uint64_t end_line = 0;
    float bottom = 0;
};

struct OverflowAt {
    uint64_t paragraph = 0;
    uint64_t byte = 0;
};

// The result of one layout call. Dropping it releases its lines and their font references.
struct TextLayout {
    uint64_t overflowed = 0;
    OverflowAt overflow_at;
    std::vector<LaidLine> lines;
    std::vector<FrameSummary> frames;
    std::vector<model::ParagraphStart> paragraph_starts;
    model::LayoutCursor end;
    float pending_space = 0;
};

}  // namespace text::layout
