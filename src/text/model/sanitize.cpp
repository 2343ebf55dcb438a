/*
 * Checks the numbers of a paragraph and yields either the caller's paragraph or a corrected copy.
 * The first walk only compares and sets a flag; a copy is made and walked again to write the
 * corrections only when the flag is set. Font variations take a separate path: a setting whose
 * value is not finite is removed, not replaced.
 */
#include "text/model/sanitize.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace text::model {
namespace {

float valid(float value, float fallback, float lo, float hi) {
    // This test comes first because NaN fails both comparisons below and would pass through them.
    // Infinity also takes the fallback, not the nearest limit: an infinite size becomes 12, while
    // 20000 becomes 10000.
    if (!std::isfinite(value))
        return fallback;
    return std::min(std::max(value, lo), hi);
}

// Hands every number of the paragraph with its default and range to `visit`, so that one walk
// serves both the check in place and the correction of a copy.
template <typename Run, typename Visit>
void visit_numbers(Run& run, Visit&& visit) {
    auto& p = run.style;
    // The default and the upper limit depend on the mode: a NaN line height becomes 1.2 in mode 0
    // and 12 in the others.
    bool absolute = p.line_height_mode != 0;
    visit(p.line_height, absolute ? 12.f : 1.2f, 0.f, absolute ? 100000.f : 100.f);
    visit(p.hyphen_penalty, 50.f, -10000.f, 10000.f);
    visit(p.left_indent, 0.f, -100000.f, 100000.f);
    visit(p.right_indent, 0.f, -100000.f, 100000.f);
    visit(p.first_line_indent, 0.f, -100000.f, 100000.f);
    visit(p.space_before, 0.f, -100000.f, 100000.f);
    visit(p.space_after, 0.f, -100000.f, 100000.f);
    visit(p.tab_interval, 36.f, 1.f, 100000.f);
    visit(p.word_spacing_min, 0.8f, 0.f, 100.f);
    visit(p.word_spacing, 1.f, 0.f, 100.f);
    visit(p.word_spacing_max, 1.33f, 0.f, 100.f);
    visit(p.letter_spacing_min, 0.f, -10.f, 10.f);
    visit(p.letter_spacing_max, 0.f, -10.f, 10.f);
    for (auto& tab : p.tabs)
        visit(tab.position, 0.f, -100000.f, 100000.f);
    for (auto& span : run.spans) {
        auto& s = span.style;
        // Size and both scales have lower limits above zero, so a size of 0 becomes 0.1.
        visit(s.size, 12.f, 0.1f, 10000.f);
        visit(s.tracking, 0.f, -10000.f, 10000.f);
        visit(s.baseline_shift, 0.f, -100000.f, 100000.f);
        visit(s.horizontal_scale, 1.f, 0.01f, 100.f);
        visit(s.vertical_scale, 1.f, 0.01f, 100.f);
    }
}

bool has_bad_variation(const TextRun& run) {
    for (const auto& span : run.spans)
        for (const auto& v : span.style.variations)
            if (!std::isfinite(v.value))
                return true;
    return false;
}

}  // namespace

SanitizedRun sanitize_run(const TextRun& run) {
    bool changed = has_bad_variation(run);
    if (!changed) {
        visit_numbers(run, [&](const float& value, float fallback, float lo, float hi) {
            // A value in range comes back bit for bit, even -0 against a lower limit of 0, and so
            // forces no copy.
            if (std::bit_cast<uint32_t>(valid(value, fallback, lo, hi)) != std::bit_cast<uint32_t>(value))
                changed = true;
        });
    }
    // The borrowed result points at `run`, which must outlive it.
    if (!changed)
        return SanitizedRun::borrowed(run);
    TextRun copy = run;
    visit_numbers(copy, [](float& value, float fallback, float lo, float hi) {
        value = valid(value, fallback, lo, hi);
    });
    for (auto& span : copy.spans)
        std::erase_if(span.style.variations,
                      [](const VariationSetting& v) { return !std::isfinite(v.value); });
    return SanitizedRun::owned(std::move(copy));
}

}  // namespace text::model
