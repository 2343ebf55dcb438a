// libFuzzer target: random text, span ends and styles laid out in a random frame. Besides not
// crashing or hanging, every glyph and caret must point at a character boundary of its paragraph.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/utf8.h"
#include "text/layout/layout.h"
#include "text/unicode/unicode.h"

namespace {

// Calls abort rather than assert, so a broken rule stops the run even in a build where NDEBUG
// turns assert off.
void check(bool ok) {
    if (!ok)
        std::abort();
}

// A cursor over the fuzz input. Once the input is used up, next() keeps returning 0, so a short
// input still decodes into complete paragraphs and styles.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// Takes three bytes and reuses their bits for several fields, so some values are tied together.
// For b = 0x81 the style is slanted, has size 1 + 64 = 65, a placeholder advance of 129 and a
// "wght" variation.
text::model::TextStyle style_from(Bytes& in) {
    static const char* families[] = {
        "DejaVu Sans", "Noto Sans Arabic", "Liberation Serif", "", "Noto Sans CJK JP", "Inter"};
    text::model::TextStyle s;
    uint8_t a = in.next(), b = in.next(), c = in.next();
    s.family = families[a % 6];
    s.weight = uint16_t((a >> 3) * 40);
    s.slant = b & 1;
    s.size = 1 + float(b >> 1);
    s.caps = c & 3;
    s.vertical_position = (c >> 2) % 3;
    s.ligatures = (c >> 4) & 1;
    s.kerning_off = (c >> 5) & 1;
    s.no_break = (c >> 6) & 1;
    s.underline = c >> 7;
    s.placeholder = (a & 7) == 7;
    s.placeholder_advance = float(b);
    // c is read as a signed byte, so tracking runs from -1280 to 1270.
    s.tracking = float(int8_t(c)) * 10;
    if (b & 0x80)
        s.variations = {{text::model::make_tag("wght"), float(a) * 4}};
    if (c & 0x10)
        s.locale = (a & 1) ? "tr" : "de-DE";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the fonts are loaded on the first call and reused for each later input in the
    // same process.
    static std::unique_ptr<text::fonts::FontContext> fonts = text::fonts::load_system_font_collection();
    if (size < 8 || size > 4096)
        return 0;
    Bytes in{data, size};
    uint8_t shape = in.next(), para = in.next(), more = in.next();

    text::model::TextFrame frame;
    // The low six bits give sides of 20 to 524 in steps of 8, and the top two bits of shape give 1
    // to 4 columns: shape 0x41 means width 28 and two columns.
    frame.shape = text::model::FrameRect{0, 0, 20.0 + (shape & 0x3F) * 8, 20.0 + (para & 0x3F) * 8};
    frame.columns = uint16_t(1 + (shape >> 6));
    frame.grow = more & 1;
    frame.vertical_align = (more >> 1) & 3;
    // The triangle reaches x = 60 and y = 80, so it sticks out of the smallest frames, which are
    // 20 by 20.
    if (more & 8)
        frame.exclusions.push_back(
            {geometry::PathElement::move_to({10, 10}), geometry::PathElement::line_to({60, 15}),
             geometry::PathElement::line_to({30, 80}), geometry::PathElement::close()});

    std::vector<text::model::TextRun> runs;
    std::vector<std::string> texts;
    size_t paragraphs = 1 + (para >> 6);
    for (size_t p = 0; p < paragraphs; ++p) {
        text::model::TextRun run;
        uint8_t f = in.next(), g = in.next();
        run.style.align = f % 7;
        run.style.auto_hyphenate = (f >> 3) & 1;
        run.style.hyphenate_capitalized = (f >> 4) & 1;
        run.style.first_fit = (f >> 5) & 1;
        run.style.drop_cap = (f >> 6) & 1;
        run.style.drop_cap_lines = g & 3;
        run.style.drop_cap_chars = (g >> 2) & 3;
        run.style.base_direction = (g >> 4) % 3;
        run.style.keep_with_next = (g >> 6) & 1;
        run.style.keep_together = g >> 7;
        run.style.widow_lines = 2;
        run.style.orphan_lines = 2;
        run.style.letter_spacing_max = float(f & 3) * 0.1f;
        run.style.tabs = {{'.', '.', float(g)}};
        size_t length = std::min<size_t>(in.next(), size - std::min(size, in.at));
        std::string raw(reinterpret_cast<const char*>(data + in.at), length);
        in.at += length;
        run.text = common::utf8_lossy(raw);
        size_t spans = 1 + in.next() % 4;
        for (size_t s = 0; s < spans; ++s) {
            text::model::TextStyle style = style_from(in);
            // Span ends are even numbers from 0 to 510, neither sorted nor limited to the text, so
            // they may run backwards, split a character or lie past the end.
            run.spans.push_back({std::move(style), uint64_t(in.next()) * 2});
        }
        // Copied before the move below, and in the same order as runs, so that line.paragraph
        // indexes both.
        texts.push_back(run.text);
        runs.push_back(std::move(run));
    }

    auto layout =
        text::layout::layout_text(runs, frame, *fonts, text::model::default_hyphenation_context(), {});
    for (const auto& line : layout.lines) {
        // Has to come before the lookup in texts, which does no range check of its own.
        check(line.paragraph < texts.size());
        const std::string& text = texts[line.paragraph];
        // The end of the text counts as a boundary. The size test comes first, so next_boundary is
        // not called with an offset past the end.
        auto on_boundary = [&](uint64_t at) {
            return at <= text.size() && text::unicode::next_boundary(text, at) == at;
        };
        for (const auto& run : line.glyph_runs)
            for (const auto& g : run.glyphs)
                check(on_boundary(g.cluster));
        // start <= end is required of right-to-left segments too: they are marked by their rtl
        // flag, not by swapped offsets.
        for (const auto& c : line.carets)
            check(on_boundary(c.start) && on_boundary(c.end) && c.start <= c.end);
        check(on_boundary(line.start) && on_boundary(line.content_end) && on_boundary(line.next));
    }
    return 0;
}
