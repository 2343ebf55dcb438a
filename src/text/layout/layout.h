#pragma once

#include <span>

#include "text/fonts/font_context.h"
#include "text/layout/results.h"
#include "text/model/text_model.h"

namespace text::layout {

// Lays the paragraphs of a title out end to end in one frame: sanitised, cut into its columns,
// kept with their neighbours, stopped when the text no longer fits, and aligned vertically.
// Cannot fail; text that does not fit is reported in the result.
TextLayout layout_text(std::span<const model::TextRun> runs, const model::TextFrame& frame,
                       fonts::FontContext& fonts, const model::HyphenationContext& hyphenation,
                       const model::ParagraphStart& start);

}  // namespace text::layout
