/*
 * Lays out texts in known frames and checks where lines, glyphs and carets end up. The helpers
 * build one-style paragraphs with a fixed line step of 12 and send them through layout_text with a
 * shared font context, so line counts follow from a frame's height. Longer generated texts test
 * rules rather than exact places: no line of ordinary words leaves its slot, hyphens stay within
 * their limit, and stopping early gives the same lines as laying the paragraph out whole.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "text/fonts/test_fonts.h"
#include "text/layout/layout.h"
#include "text/layout/paragraph.h"
#include "text/unicode/unicode.h"

namespace text::layout {
namespace {

using model::FrameRect;
using model::TextFrame;
using model::TextRun;
using model::TextStyle;

fonts::FontContext& context() {
    return fonts::testing::test_context(ZVP_TEST_OUTPUT);
}

TextStyle sans(float size = 10) {
    return TextStyle{.family = "DejaVu Sans", .size = size};
}

// Mode 1 makes line_height an absolute step of 12 rather than a factor of the size, so a column 36
// high holds three lines.
TextRun paragraph(std::string text, TextStyle style = sans(), uint8_t align = model::kAlignLeft) {
    TextRun run;
    run.style.align = align;
    run.style.line_height_mode = 1;
    run.style.line_height = 12;
    run.push_text(text, std::move(style));
    return run;
}

TextLayout lay(const std::vector<TextRun>& runs, TextFrame frame, model::ParagraphStart start = {}) {
    return layout_text(runs, frame, context(), model::default_hyphenation_context(), start);
}

// The gap matters only from two columns on: a width of 210 gives two columns of 100.
TextFrame box(float w, float h, uint16_t columns = 1) {
    return TextFrame{.shape = FrameRect{0, 0, w, h}, .column_gap = 10, .columns = columns};
}

// Glyph order says little about position once a line holds runs of both directions, so the
// greatest edge is searched for over the whole line. A line without glyphs gives -1e9, which
// passes the upper bounds tested here.
float right_edge(const LaidLine& line) {
    float r = -1e9f;
    for (const auto& run : line.glyph_runs)
        for (const auto& g : run.glyphs)
            r = std::max(r, g.x + g.advance);
    return r;
}

TEST(LayoutText, NoParagraphsAndNoRoom) {
    // The start asks for column 9 of a one-column frame, at y = 5, with a negative pending space:
    // the column is cut to 1, y is kept, and the space becomes 0.
    model::ParagraphStart start{{1, 5, 9}, -3};
    auto none = lay({}, box(100, 100), start);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_TRUE(none.paragraph_starts.empty());
    EXPECT_EQ(none.end.column, 1u) << "limited to the column count";
    EXPECT_FLOAT_EQ(none.end.y, 5);
    EXPECT_EQ(none.pending_space, 0);
    EXPECT_EQ(none.overflowed, 0u);

    // Column 1 is one past the only column, so the paragraph overflows at its first byte without a
    // line. Its start is still recorded, because that happens before it is laid out.
    auto full = lay({paragraph("Hello")}, box(100, 100), {{0, 0, 1}, 0});
    EXPECT_EQ(full.overflowed, 1u);
    EXPECT_EQ(full.overflow_at.paragraph, 0u);
    EXPECT_EQ(full.overflow_at.byte, 0u);
    EXPECT_TRUE(full.lines.empty());
    ASSERT_EQ(full.paragraph_starts.size(), 1u);
    EXPECT_EQ(full.pending_space, 0);

    // Two lines end within 30 and a third would not, so the text stops after them; the overflow
    // byte is where the next line would have begun.
    auto overflow = lay({paragraph("one two three four five six seven")}, box(60, 30));
    EXPECT_EQ(overflow.overflowed, 1u);
    ASSERT_FALSE(overflow.lines.empty());
    EXPECT_EQ(overflow.overflow_at.byte, overflow.lines.back().next);
}

TEST(LayoutText, LinesCaretsAndBaselines) {
    auto layout = lay({paragraph("Hello world")}, box(500, 100));
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& line = layout.lines[0];
    EXPECT_EQ(line.content_end, 11u);
    EXPECT_EQ(line.carets.size(), 11u);
    EXPECT_FLOAT_EQ(line.baseline, line.ascent);
    for (size_t i = 1; i < line.carets.size(); ++i)
        EXPECT_GE(line.carets[i].x0, line.carets[i - 1].x0);
    EXPECT_EQ(layout.frames[0].end_line, 1u);
    EXPECT_FLOAT_EQ(layout.frames[0].bottom, line.baseline + line.descent);

    auto empty = lay({paragraph("")}, box(500, 100));
    ASSERT_EQ(empty.lines.size(), 1u);
    ASSERT_EQ(empty.lines[0].carets.size(), 1u);
    EXPECT_EQ(empty.lines[0].carets[0].start, 0u);
    EXPECT_EQ(empty.lines[0].carets[0].x0, empty.lines[0].carets[0].x1);
    EXPECT_GT(empty.lines[0].ascent, 0);

    auto ligature = lay({paragraph("fi")}, box(500, 100));
    const auto& carets = ligature.lines[0].carets;
    // The two letters share one glyph, so the carets split its width: each gets half and they meet
    // in the middle.
    ASSERT_EQ(ligature.lines[0].glyph_runs[0].glyphs.size(), 1u);
    ASSERT_EQ(carets.size(), 2u);
    EXPECT_NEAR(carets[0].x1 - carets[0].x0, carets[1].x1 - carets[1].x0, 1e-4);
    EXPECT_FLOAT_EQ(carets[0].x1, carets[1].x0);
}

TEST(LayoutText, JustificationAndAlignment) {
    std::string text = "The quick brown fox jumps over the lazy dog and keeps running across the wide field.";
    auto layout = lay({paragraph(text, sans(), model::kJustifyLastLeft)}, box(150, 1000));
    ASSERT_GT(layout.lines.size(), 2u);
    // Only the last line keeps its natural spacing, hence the bound i + 1 and the ratio of 0
    // below.
    for (size_t i = 0; i + 1 < layout.lines.size(); ++i)
        EXPECT_NEAR(right_edge(layout.lines[i]), 150, 0.05) << "line " << i;
    EXPECT_LT(right_edge(layout.lines.back()), 149);
    EXPECT_EQ(layout.lines.back().ratio, 0);

    auto centred = lay({paragraph("short", sans(), model::kJustifyLastCentre)}, box(150, 100));
    float w = right_edge(centred.lines[0]) - centred.lines[0].glyph_runs[0].glyphs[0].x;
    EXPECT_NEAR(centred.lines[0].glyph_runs[0].glyphs[0].x, (150 - w) / 2, 0.05);

    // The right edge is held at the measure, so a word wider than 40 starts left of 0.
    auto wide = lay({paragraph("Unbreakablewordthatiswide", sans(), model::kAlignRight)}, box(40, 100));
    EXPECT_LT(wide.lines[0].glyph_runs[0].glyphs[0].x, 0) << "a right-aligned line wider than its measure";
}

// Makes the same text on each call: the index walks the list in steps of 7, with one more step at
// every third word, so it starts "the and evenings past". The cut falls at the last space at or
// before the limit, so the result ends in a whole word and is at most that many bytes long;
// callers must use its real size, not the limit.
std::string prose(size_t bytes) {
    static const char* vocabulary[] = {"the",   "river",  "ran",     "quietly", "past",   "old",
                                       "mills", "and",    "meadows", "where",   "children", "played",
                                       "long",  "summer", "evenings", "under",  "tall",   "trees"};
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) {
        if (i)
            text += ' ';
        text += vocabulary[(i * 7 + i / 3) % 18];
    }
    return text.substr(0, text.rfind(' ', bytes));
}

// A word that cannot fit anywhere sticks out alone on its line, and the lines before it break as
// they would without it.
TEST(LayoutText, OnlyALongWordSticksOut) {
    std::string head = "The quick brown fox jumps over the lazy dog beside the old riverbank while everyone "
                       "watches in complete";
    TextStyle big = sans(48);
    // The second layout is the reference. The last word is wider than 300 by itself, so it must
    // add exactly one line and leave the earlier breaks unchanged.
    auto with_word = lay({paragraph(head + " astonishment", big)}, box(300, 1000));
    auto without = lay({paragraph(head, big)}, box(300, 1000));
    ASSERT_GT(with_word.lines.size(), 3u);
    ASSERT_EQ(with_word.lines.size(), without.lines.size() + 1);
    // The line before the long word ends at a space rather than at the paragraph's end, so only
    // the lines before it must match.
    for (size_t i = 0; i + 2 < without.lines.size(); ++i) {
        EXPECT_EQ(with_word.lines[i].start, without.lines[i].start) << "line " << i;
        EXPECT_EQ(with_word.lines[i].content_end, without.lines[i].content_end) << "line " << i;
    }
    for (size_t i = 0; i + 1 < with_word.lines.size(); ++i)
        EXPECT_LE(right_edge(with_word.lines[i]), 300.01f) << "line " << i;
    const auto& last = with_word.lines.back();
    EXPECT_EQ(last.start, head.size() + 1) << "the long word stands alone";
    EXPECT_GT(right_edge(last), 300);

    // A long justified paragraph in the last pass: nodes whose lines already stick out retire,
    // so the capped list of candidate breaks keeps those that fit.
    TextStyle english = sans(13);
    english.locale = "en";
    std::string text = prose(6000) + " Pneumonoultramicroscopicsilicovolcanoconiosis " + prose(6000);
    TextRun run = paragraph(text, english, model::kJustifyLastLeft);
    run.style.auto_hyphenate = 1;
    auto justified = lay({run}, box(250, 1e6));
    size_t overfull = 0;
    for (const auto& line : justified.lines)
        overfull += right_edge(line) > 250.01f;
    // One overfull line is allowed, for the long word; a second would mean that ordinary words
    // were squeezed onto a line.
    EXPECT_EQ(overfull, 1u);
    EXPECT_GT(justified.lines.size(), 200u);

}

// Justified, hyphenated prose in narrow columns needs the last pass of breaking, which keeps the
// paragraph's limit on consecutive hyphenated lines as the first two do.
TEST(LayoutText, NarrowJustifiedProseKeepsTheHyphenLimit) {
    TextStyle english = sans(13);
    english.locale = "en";
    std::string text;
    for (int k = 0; k < 6; ++k)
        text += "Typography of motion pictures demands extraordinary attention to the characters of every "
                "title, and its justification, hyphenation and international columns are checked by editors "
                "who compare the rendered frames with the approved storyboards before delivery. ";
    text += prose(3000);
    for (float width : {150.f, 200.f, 300.f})
        for (uint8_t limit : {uint8_t(1), uint8_t(2), uint8_t(3)}) {
            TextRun run = paragraph(text, english, model::kJustifyLastLeft);
            run.style.auto_hyphenate = 1;
            run.style.max_hyphenated_lines = limit;
            auto layout = lay({run}, box(width, 1e6));
            int in_a_row = 0, longest = 0, hyphenated = 0;
            for (const auto& line : layout.lines) {
                // The count falls back to 0 at a line without a hyphen, so longest is the longest
                // unbroken series: hyphen, hyphen, none, hyphen gives 2.
                in_a_row = line.hyphenated ? in_a_row + 1 : 0;
                longest = std::max(longest, in_a_row);
                hyphenated += line.hyphenated;
            }
            // With no hyphen at all the limit would hold trivially, so there must be at least one.
            EXPECT_GT(hyphenated, 0) << width;
            EXPECT_LE(longest, limit) << "width " << width;
        }
}

// A long paragraph in a frame that cannot grow is laid out only as far as the frame shows it: the
// visible lines and where it overflows are those of the same paragraph shaped and broken whole in
// the same frame, for optimal and for first-fit breaking, also where only a tab far past the frame
// asks for first-fit, in a frame as wide as a picture and with words of both directions.
// A run of a larger size a third of the way in, the line height following the largest size: the
// lines break first for that height, and once they have their own the text past the frame finds
// room. In a frame that cannot grow it is shown only where it fits; otherwise the paragraph
// overflows there. No line sticks out of its slot, and a paragraph that does not overflow shows
// all its text.
TextRun with_large_words(const std::string& text) {
    TextRun run;
    // Mode 0 makes line_height a factor of the font size: 1.2 gives 15.6 for size 13 and 36 for
    // size 30, so the large words change the height of their line.
    run.style.line_height_mode = 0;
    run.style.line_height = 1.2f;
    // The large part is 20 bytes long: in a text of 300 bytes it is 100 to 120. The text needs
    // about 30 bytes or more, or substr(b) would start past its end and throw, and it should be
    // ASCII, because the cuts ignore character boundaries.
    size_t a = text.size() / 3, b = a + 20;
    run.push_text(text.substr(0, a), sans(13));
    run.push_text(text.substr(a, b - a), sans(30));
    run.push_text(text.substr(b), sans(13));
    return run;
}

TEST(LayoutText, TextPastTheFrameNeverSticksOut) {
    for (size_t bytes : {120, 300, 3000, 20000}) {
        for (float width : {200.f, 400.f}) {
            auto layout = lay({with_large_words(prose(bytes))}, box(width, 150));
            ASSERT_FALSE(layout.lines.empty());
            for (const auto& line : layout.lines)
                EXPECT_LE(right_edge(line), line.x + line.width + 0.01f) << bytes << " line " << line.start;
            // Overflow is allowed, but when none is reported the last line must end where the text
            // does, so that no words are lost unnoticed.
            if (!layout.overflowed) {
                EXPECT_EQ(layout.lines.back().next, prose(bytes).size()) << bytes;
            }
        }
    }
}

TEST(LayoutText, FullFrameStopsEarlyWithTheSameLines) {
    TextStyle english = sans(13);
    english.locale = "en";
    // Every other word Hebrew: the lines hold runs of both directions.
    std::string mixed;
    for (size_t i = 0; mixed.size() < 60000; ++i)
        mixed += i % 2 ? "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d " : "river ";
    mixed.pop_back();
    // Numbers, which set no direction, far past what the frame shows, then Hebrew, which makes the
    // paragraph right-to-left.
    std::string numbers;
    for (size_t i = 0; numbers.size() < 20000; ++i)
        numbers += std::to_string(i * 37 % 1000) + " ";
    struct Case {
        std::string text;
        float width, height;
        uint8_t first_fit;
        bool large_words = false;
    };
    const Case cases[] = {{prose(60000), 250, 200, 0},
                          {prose(60000), 250, 200, 1},
                          {prose(60000) + "\tend", 250, 200, 0},
                          {prose(60000), 1920, 300, 0},
                          {mixed, 1920, 300, 0},
                          {mixed, 300, 200, 0},
                          {numbers + "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d " + mixed, 300, 200, 0},
                          {prose(60000), 400, 300, 0, true}};
    for (const Case& c : cases) {
        // This works only because c is a reference into the array; for a copy the distance would
        // mean nothing.
        const int which = int(&c - cases);
        TextRun run =
            c.large_words ? with_large_words(c.text) : paragraph(c.text, english, model::kJustifyLastLeft);
        run.style.auto_hyphenate = 1;
        run.style.first_fit = c.first_fit;
        auto fixed = lay({run}, box(c.width, c.height));

        auto columns = build_columns(box(c.width, c.height));
        model::LayoutCursor cursor;
        TextLayout whole;
        // Calls the paragraph step directly, as for a first paragraph: no pending space, no
        // earlier retry, and a fresh cursor. The run goes in as built here, without the
        // sanitize_run step that layout_text applies.
        auto outcome = layout_whole_paragraph(0, run, columns, cursor, 0, {}, true, context(),
                                              model::default_hyphenation_context(), whole);
        // A paragraph that fitted would give no early stop to compare, so each case has to
        // overflow and show more than five lines.
        ASSERT_EQ(outcome.tag, ParagraphOutcome::Overflow);
        ASSERT_GT(fixed.lines.size(), 5u);
        ASSERT_EQ(fixed.lines.size(), whole.lines.size()) << "case " << which;
        EXPECT_EQ(fixed.overflowed, 1u);
        EXPECT_EQ(fixed.overflow_at.byte, outcome.value2) << "case " << which;
        for (size_t i = 0; i < fixed.lines.size(); ++i) {
            const LaidLine &a = fixed.lines[i], &b = whole.lines[i];
            EXPECT_EQ(a.start, b.start) << "line " << i;
            EXPECT_EQ(a.content_end, b.content_end) << "line " << i;
            // Floats are compared exactly, here and for the right edges: both ways must reach the
            // same numbers, and a near match could hide a line set with different spacing.
            EXPECT_EQ(a.baseline, b.baseline) << "line " << i;
            EXPECT_EQ(a.hyphenated, b.hyphenated) << "line " << i;
            EXPECT_EQ(a.rtl, b.rtl) << "line " << i;
            EXPECT_EQ(right_edge(a), right_edge(b)) << "line " << i;
        }
    }
}

// Words that fit: every line inside the measure, in a growing box and in a round frame whose top
// slot is narrow; text past the round frame's last slot is reported.
TEST(LayoutText, LinesStayInsideTheirSlots) {
    std::string text = prose(1000);
    // The height of 0 gives no room by itself; grow leaves the column open at the bottom, so the
    // whole text is placed.
    TextFrame growing = box(150, 0);
    growing.grow = 1;
    auto grown = lay({paragraph(text, sans(16))}, growing);
    ASSERT_GT(grown.lines.size(), 10u);
    for (size_t i = 0; i < grown.lines.size(); ++i)
        EXPECT_LE(right_edge(grown.lines[i]), 150.01f) << "line " << i;
    EXPECT_EQ(grown.lines.back().next, text.size());

    geometry::Path circle;
    // A polygon of 400 corners around (200, 200) with radius 200. It is 400 across the middle, and
    // its slots narrow towards the top and bottom.
    for (int i = 0; i < 400; ++i) {
        double t = 2 * M_PI * i / 400;
        geometry::Point p{200 + 200 * std::cos(t), 200 + 200 * std::sin(t)};
        circle.push_back(i ? geometry::PathElement::line_to(p) : geometry::PathElement::move_to(p));
    }
    circle.push_back(geometry::PathElement::close());
    std::string more = prose(3000);
    auto round = lay({paragraph(more, sans(16))}, TextFrame{.shape = circle});
    ASSERT_GT(round.lines.size(), 5u);
    for (size_t i = 0; i < round.lines.size(); ++i) {
        const auto& line = round.lines[i];
        EXPECT_LE(right_edge(line), line.x + line.width + 0.01f) << "line " << i;
        // A hundred bytes in the widest slot of 400 would need an average advance of 4 at size 16,
        // so a longer line means words were piled up where they do not fit.
        EXPECT_LT(line.next - line.start, 100u) << "line " << i;
    }
    EXPECT_LT(round.lines.back().next, more.size());
    EXPECT_EQ(round.overflowed, 1u);
    EXPECT_EQ(round.overflow_at.byte, round.lines.back().next);
}

// A ragged line counted as fitting is never set wider than its measure: its spaces do not shrink.
TEST(LayoutText, RaggedLinesStayInsideTheirMeasure) {
    std::string title = "The quick brown fox jumps over the lazy dog beside the old riverbank while everyone "
                        "watches in complete astonishment";
    // Breaks can fall differently at each of the 61 widths, which gives lines that only just fit
    // many chances to turn up.
    for (float width = 400; width <= 1000; width += 10) {
        auto ragged = lay({paragraph(title, sans(48))}, box(width, 10000));
        for (size_t i = 0; i < ragged.lines.size(); ++i)
            EXPECT_LE(right_edge(ragged.lines[i]), width + 0.01f) << width << " line " << i;
    }
}

// A laid-out line of mixed directions shows its characters in the order rule L2 gives their
// resolved levels, in either paragraph direction.
TEST(LayoutText, MixedDirectionsFollowRuleL2) {
    std::string text = "abc \xd7\x90\xd7\x91\xd7\x92 123 \xd7\x93\xd7\x94 def 45 \xd7\x95";
    for (uint8_t direction : {uint8_t(1), uint8_t(2)}) {
        TextRun run = paragraph(text);
        run.style.base_direction = direction;
        auto layout = lay({run}, box(1000, 100));
        ASSERT_EQ(layout.lines.size(), 1u);
        std::vector<std::pair<float, uint64_t>> placed;
        for (const auto& r : layout.lines[0].glyph_runs)
            for (const auto& g : r.glyphs)
                placed.emplace_back(g.x, g.cluster);
        // Sorting by x gives the order seen from left to right; a stable sort keeps glyphs at the
        // same x in the order they were laid out.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<uint64_t> shown;
        for (const auto& p : placed)
            if (shown.empty() || shown.back() != p.second)
                shown.push_back(p.second);

        auto levels = unicode::embedding_levels(text, direction);
        std::vector<uint64_t> chars;
        // decode writes the offset of the next character back to at, so chars holds the byte where
        // each character starts; levels is indexed by those same bytes.
        for (size_t at = 0; at < text.size(); unicode::decode(text, at, &at))
            chars.push_back(at);
        int highest = 0;
        for (uint64_t c : chars)
            highest = std::max(highest, int(levels.levels[c]));
        std::vector<uint64_t> visual = chars;
        // From the highest level down to 1, each stretch of characters at that level or above is
        // reversed. For levels 1 1 2 2 1, level 2 turns 0 1 2 3 4 into 0 1 3 2 4, and level 1 then
        // turns that into 4 2 3 1 0: the inner pair is back in reading order.
        for (int l = highest; l >= 1; --l)
            for (size_t a = 0; a < visual.size();) {
                // Levels are looked up through visual, since earlier rounds have already moved the
                // characters.
                if (levels.levels[visual[a]] < l) {
                    ++a;
                    continue;
                }
                size_t b = a;
                while (b < visual.size() && levels.levels[visual[b]] >= l)
                    ++b;
                std::reverse(visual.begin() + long(a), visual.begin() + long(b));
                a = b;
            }
        EXPECT_EQ(shown, visual) << "direction " << int(direction);
    }
}

TEST(LayoutText, Tabs) {
    // The placeholder is 100 wide, so the tab at byte 1 starts at x = 100 whatever the font, and
    // the text after it starts at byte 2. The expected places below follow from that.
    auto run_with_tab = [](std::vector<model::TabStop> stops, std::string after) {
        TextRun run = paragraph("");
        run.push_text(
            "x",
            TextStyle{.family = "DejaVu Sans", .placeholder = 1, .placeholder_advance = 100, .size = 10});
        run.push_text("\t" + after, sans());
        run.style.tabs = std::move(stops);
        return run;
    };
    // Finds a glyph by the byte it came from, on the first line only; -1 marks a miss and equals
    // none of the expected places.
    auto glyph_x = [](const TextLayout& l, uint64_t cluster) {
        for (const auto& r : l.lines[0].glyph_runs)
            for (const auto& g : r.glyphs)
                if (g.cluster == cluster)
                    return g.x;
        return -1.f;
    };
    // The pen already stands at 100, so the stop there is passed over and the one at 150 is taken.
    auto explicit_stops =
        lay({run_with_tab(
                {{model::kNoLeader, model::kTabLeft, 100}, {model::kNoLeader, model::kTabLeft, 150}}, "b")},
            box(500, 100));
    EXPECT_NEAR(glyph_x(explicit_stops, 2), 150, 1e-3);
    // The first default stop past 100 is at 108, so the tab is 8 wide; that is why its caret is
    // asked for more than 7.
    auto defaults = lay({run_with_tab({}, "b")}, box(500, 100));
    EXPECT_NEAR(glyph_x(defaults, 2), 108, 1e-3);
    // The TAB's glyph is the inline-box id, drawn as nothing (a font's own glyph for it is often
    // a missing-glyph box), and its caret spans the jump.
    for (const auto& r : defaults.lines[0].glyph_runs)
        for (const auto& g : r.glyphs)
            if (g.cluster == 1) {
                EXPECT_EQ(g.glyph, 0xFFFFFFFFu);
            }
    bool tab_caret = false;
    for (const auto& c : defaults.lines[0].carets)
        tab_caret = tab_caret || (c.start == 1 && c.end == 2 && c.x1 - c.x0 > 7);
    EXPECT_TRUE(tab_caret);

    // Bytes 2 and 3 are the digits before the full stop, so byte 4 is the one that has to sit on
    // the stop.
    auto decimal = lay({run_with_tab({{model::kNoLeader, '.', 200}}, "12.5")}, box(500, 100));
    EXPECT_NEAR(glyph_x(decimal, 4), 200, 1e-3) << "the full stop's left edge sits on the stop";

    auto leader = lay({run_with_tab({{'.', model::kTabLeft, 300}}, "b")}, box(500, 100));
    ASSERT_GE(leader.lines[0].glyph_runs.size(), 2u);
    // The leader's dots are the last run, although the text after the tab stands to their right.
    // They must stay between the tab's start at 100 and the stop at 300.
    const auto& dots = leader.lines[0].glyph_runs.back().glyphs;
    ASSERT_FALSE(dots.empty());
    EXPECT_GT(dots.front().x, 100);
    EXPECT_LT(dots.back().x + dots.back().advance, 300);
}

// A line ending at a soft hyphen shows a hyphen; in right-to-left text at the line's left end.
TEST(LayoutText, RightToLeftHyphenSitsAtTheLeftEnd) {
    std::string word = "\xd9\x85\xd8\xb1\xd8\xad\xc2\xad\xd8\xa8\xd8\xa7\xd9\x83\xd9\x85";
    TextRun run =
        paragraph(word + " " + word + " " + word, TextStyle{.family = "Noto Sans Arabic", .size = 20});
    auto layout = lay({run}, box(60, 1000));
    const LaidLine* hyphenated = nullptr;
    for (const auto& l : layout.lines)
        if (l.hyphenated)
            hyphenated = &l;
    ASSERT_TRUE(hyphenated);
    EXPECT_EQ(hyphenated->rtl, 1);
    float hyphen_x = 1e9f, least = 1e9f;
    for (const auto& r : hyphenated->glyph_runs)
        for (const auto& g : r.glyphs) {
            least = std::min(least, g.x);
            // The hyphen is found by its cluster, which is the line's content_end. If it was not
            // drawn, hyphen_x stays at 1e9 and the comparison below fails.
            if (g.cluster == hyphenated->content_end)
                hyphen_x = std::min(hyphen_x, g.x);
        }
    EXPECT_FLOAT_EQ(hyphen_x, least);
}

TEST(LayoutText, KeepWithNextMovesTheParagraph) {
    // Columns of three lines. Paragraph 1 keeps with the next one's first two lines.
    TextFrame frame = box(210, 36, 2);
    auto texts = [&](int middle_lines) {
        std::vector<TextRun> runs = {paragraph("first")};
        // Two of these nine-letter words do not fit side by side in a column of 100, so each takes
        // a line and the word count is the line count.
        std::string middle = middle_lines == 2 ? "aaaaaaaaa bbbbbbbbb" : "aaaaaaaaa bbbbbbbbb ccccccccc";
        runs.push_back(paragraph(middle));
        runs[1].style.keep_with_next = 2;
        runs.push_back(paragraph("last aaaaaaaaa bbbbbbbbb"));
        return runs;
    };
    // "first" and the two middle lines fill column 0, which would leave the last paragraph alone
    // in column 1. The middle one began part-way down, so it moves to column 1 and the last
    // follows it there.
    auto moved = lay(texts(2), frame);
    ASSERT_GE(moved.lines.size(), 4u);
    EXPECT_EQ(moved.lines[0].column, 0u);
    EXPECT_EQ(moved.lines[1].paragraph, 1u);
    EXPECT_EQ(moved.lines[1].column, 1u) << "laid out again from the top of the next column";

    auto spanning = lay(texts(3), frame);
    EXPECT_EQ(spanning.lines[1].column, 0u) << "a paragraph spanning columns is not moved";

    // Every paragraph keeps with the next and none fits: the budget ends the rollbacks.
    std::vector<TextRun> many;
    for (int i = 0; i < 8; ++i) {
        many.push_back(paragraph("aaaaaaaaa bbbbbbbbb"));
        many.back().style.keep_with_next = 3;
    }
    // Sixteen lines meet room for six, so the text overflows; the point is that the call returns
    // at all.
    auto bounded = lay(many, frame);
    EXPECT_EQ(bounded.overflowed, 1u);
}

TEST(LayoutText, OrphansAndWidowsRetry) {
    TextFrame frame = box(210, 24, 2);  // two lines a column
    // After "first" one line of column 0 is free but two orphan lines are asked for, so the whole
    // second paragraph moves to column 1. Two of its three lines fit there, which gives the three
    // lines expected.
    std::vector<TextRun> runs = {paragraph("first"), paragraph("aaaaaaaaa bbbbbbbbb ccccccccc")};
    runs[1].style.orphan_lines = 2;
    auto layout = lay(runs, frame);
    ASSERT_GE(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[1].paragraph, 1u);
    EXPECT_EQ(layout.lines[1].column, 1u) << "one line alone at a column's bottom is refused";
}

TEST(LayoutText, VerticalAlignment) {
    std::vector<TextRun> runs = {paragraph("one"), paragraph("two"), paragraph("three")};
    TextFrame frame = box(100, 100);
    auto top = lay(runs, frame);
    float last_bottom = top.lines.back().baseline + top.lines.back().descent;
    // The depth left below the last line: bottom alignment moves each line by all of it, centring
    // by half.
    float free = 100 - last_bottom;
    for (auto [align, factor] : {std::pair{model::kBottom, 1.f}, std::pair{model::kCentre, 0.5f}}) {
        frame.vertical_align = align;
        auto moved = lay(runs, frame);
        for (size_t i = 0; i < moved.lines.size(); ++i) {
            EXPECT_NEAR(moved.lines[i].baseline, top.lines[i].baseline + free * factor, 1e-3);
            EXPECT_NEAR(moved.lines[i].glyph_runs[0].glyphs[0].y,
                        top.lines[i].glyph_runs[0].glyphs[0].y + free * factor, 1e-3);
        }
    }
    // Three lines have two gaps between them, so they move by 0, free / 2 and free, and the last
    // one ends on the frame's bottom at 100.
    frame.vertical_align = model::kJustify;
    auto spread = lay(runs, frame);
    EXPECT_NEAR(spread.lines[0].baseline, top.lines[0].baseline, 1e-3);
    EXPECT_NEAR(spread.lines[1].baseline, top.lines[1].baseline + free / 2, 1e-3);
    EXPECT_NEAR(spread.lines[2].baseline, top.lines[2].baseline + free, 1e-3);
    EXPECT_NEAR(spread.frames[0].bottom, 100, 1e-3);

    TextFrame growing = box(100, 0);
    growing.grow = 1;
    growing.vertical_align = model::kBottom;
    EXPECT_FLOAT_EQ(lay(runs, growing).lines[0].baseline, top.lines[0].baseline);
}

TEST(LayoutText, DropCapSizeAndPlace) {
    TextRun run =
        paragraph("abab abab abab abab abab abab abab abab", TextStyle{.family = "Zvp Twin", .size = 20});
    run.style.line_height = 20;
    run.style.drop_cap = 1;
    run.style.drop_cap_lines = 2;
    run.style.drop_cap_chars = 1;
    auto layout = lay({run}, box(200, 1000));
    ASSERT_GE(layout.lines.size(), 2u);
    const auto& first = layout.lines[0];
    EXPECT_EQ(first.start, 0u);
    // 34 is 14 plus the line step of 20, so the initial is scaled by 34 / 14, from 20 to about
    // 48.57.
    EXPECT_NEAR(first.glyph_runs[0].size, 20.f * 34 / 14, 1e-3);
    EXPECT_FLOAT_EQ(first.glyph_runs[0].glyphs[0].y, layout.lines[1].baseline) << "its baseline is line 2's";
    // Run 0 is the initial and run 1 the rest of the line, which must begin to the right of it.
    EXPECT_GT(first.glyph_runs[1].glyphs[0].x, first.glyph_runs[0].glyphs[0].advance);
    EXPECT_GT(layout.lines[1].glyph_runs[0].glyphs[0].x, first.glyph_runs[0].glyphs[0].advance)
        << "line 2 is indented too";

    run.style.drop_cap_lines = 1;
    auto none = lay({run}, box(200, 1000));
    EXPECT_NEAR(none.lines[0].glyph_runs[0].size, 20, 1e-4);
}

TEST(LayoutText, SpacingBetweenParagraphs) {
    std::vector<TextRun> runs = {paragraph("one"), paragraph("two")};
    runs[0].style.space_after = 7;
    runs[1].style.space_before = 5;
    auto spaced = lay(runs, box(100, 100));
    // The line step of 12 plus a space_after of 7 and a space_before of 5: the two add up, rather
    // than the larger one winning.
    EXPECT_NEAR(spaced.lines[1].baseline - spaced.lines[0].baseline, 12 + 12, 1e-4);
    runs[0].style.space_before = 50;
    auto opening = lay(runs, box(100, 100));
    EXPECT_FLOAT_EQ(opening.lines[0].baseline, spaced.lines[0].baseline)
        << "a paragraph opening a column gets no space before";
    EXPECT_FLOAT_EQ(opening.pending_space, 0);
    ASSERT_EQ(opening.paragraph_starts.size(), 2u);
    // The 7 was left by paragraph 0 and recorded before paragraph 1 was laid out, so paragraph 1's
    // own space_before of 5 is not in it.
    EXPECT_FLOAT_EQ(opening.paragraph_starts[1].pending_space, 7);
}

}  // namespace
}  // namespace text::layout
