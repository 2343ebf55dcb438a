/*
 * Tests how sanitize_run repairs the numbers in a paragraph, and how TextRun and TextStyle merge,
 * compare and copy styles. sanitize_run hands back either the caller's own run or a corrected
 * copy; copied() tells which, and get() reaches the run in both cases. Expected values are
 * compared exactly, so they pin the defaults and limits themselves.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "text/model/sanitize.h"
#include "text/model/text_model.h"

namespace text::model {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A run that needs no correction: five bytes of text and one span ending at 5. The Sanitize tests
// each spoil a part of it, so a copy can only come from that change.
TextRun one_span_run() {
    TextRun run;
    run.text = "Title";
    run.spans.push_back({TextStyle{.family = "DejaVu Sans"}, 5});
    return run;
}

TEST(Sanitize, ValidParagraphIsNotCopied) {
    TextRun run = one_span_run();
    auto prepared = sanitize_run(run);
    EXPECT_FALSE(prepared.copied());
    // Compares addresses, because an equal copy would not show that copying was avoided.
    EXPECT_EQ(&prepared.get(), &run);
}

TEST(Sanitize, SpanValuesTakeDefaultsThenRanges) {
    struct Case {
        float in;
        float size;
    } cases[] = {{kNaN, 12}, {0, 0.1f}, {1e9f, 10000}, {-kInf, 12}, {30, 30}};
    // Values that are not finite become the default of 12, and finite ones are moved to the
    // nearest limit. So minus infinity gives 12, not the minimum of 0.1.
    for (auto c : cases) {
        TextRun run = one_span_run();
        run.spans[0].style.size = c.in;
        EXPECT_EQ(sanitize_run(run).get().spans[0].style.size, c.size) << c.in;
    }
}

TEST(Sanitize, LineHeightDependsOnMode) {
    struct Case {
        uint32_t mode;
        float in;
        float out;
    } cases[] = {{1, kInf, 12}, {0, kInf, 1.2f}, {1, 500, 500}, {0, 500, 100}, {7, kNaN, 12}};
    // The default and the upper limit depend on the mode: 1.2 and 100 for mode 0, but 12 for mode
    // 1, where 500 is still allowed. The unknown mode 7 gets the same default as mode 1.
    for (auto c : cases) {
        TextRun run = one_span_run();
        run.style.line_height_mode = c.mode;
        run.style.line_height = c.in;
        EXPECT_EQ(sanitize_run(run).get().style.line_height, c.out) << c.mode << " " << c.in;
    }
}

TEST(Sanitize, ParagraphAndTabValues) {
    TextRun run = one_span_run();
    run.style.word_spacing_max = kNaN;
    run.style.word_spacing = -3;
    run.style.hyphen_penalty = -20000;
    run.style.tabs.push_back({'.', kTabCentre, -1e7f});
    auto prepared = sanitize_run(run);
    ASSERT_TRUE(prepared.copied());
    const auto& p = prepared.get().style;
    EXPECT_EQ(p.word_spacing_max, 1.33f);
    EXPECT_EQ(p.word_spacing, 0);
    EXPECT_EQ(p.hyphen_penalty, -10000);
    EXPECT_EQ(p.tabs[0].position, -100000);
    EXPECT_EQ(p.tabs[0].leader, '.');
    EXPECT_EQ(p.tabs[0].align, kTabCentre);
    EXPECT_EQ(run.style.word_spacing, -3) << "the caller's paragraph is untouched";
}

// An axis with a NaN value is dropped instead of being set to a default, and the remaining axes
// keep their order.
TEST(Sanitize, NonFiniteVariationsAreRemovedInOrder) {
    TextRun run = one_span_run();
    run.spans[0].style.variations = {
        {make_tag("wght"), 700}, {make_tag("wdth"), kNaN}, {make_tag("slnt"), -10}};
    auto prepared = sanitize_run(run);
    ASSERT_TRUE(prepared.copied());
    std::vector<VariationSetting> want = {{make_tag("wght"), 700}, {make_tag("slnt"), -10}};
    EXPECT_EQ(prepared.get().spans[0].style.variations, want);
}

TEST(Sanitize, NegativeZeroCountsAsAChange) {
    // -0 lies inside the range but has another bit pattern than the limited value.
    TextRun run = one_span_run();
    run.style.space_before = -0.f;
    EXPECT_FALSE(sanitize_run(run).copied());
    // Below the smallest size of 0.1, so this value has to be changed and a copy is made.
    run.spans[0].style.size = 1e-9f;
    EXPECT_TRUE(sanitize_run(run).copied());
}

// Only numbers are corrected. A run that comes back from sanitize_run can still have a span end
// past its text, an unknown family or invalid UTF-8, and code that uses it must cope with that.
TEST(Sanitize, TextEndsAndNamesPassUntouched) {
    TextRun run = one_span_run();
    run.spans[0].end = 99;
    run.spans[0].style.family = "No Such Family";
    run.text = "\xff\xfe";
    EXPECT_FALSE(sanitize_run(run).copied());
}

TEST(StyledText, EqualStylesShareASpan) {
    TextRun run;
    run.push_text("abc", TextStyle{});
    run.push_text("de", TextStyle{});
    ASSERT_EQ(run.spans.size(), 1u);
    EXPECT_EQ(run.spans[0].end, 5u);

    TextStyle nan_size;
    nan_size.size = kNaN;
    TextRun twice;
    twice.push_text("a", nan_size);
    twice.push_text("b", nan_size);
    EXPECT_EQ(twice.spans.size(), 2u) << "NaN is never equal to itself";

    // Empty text still adds a span, ending at 0, so an empty paragraph keeps its style.
    TextRun empty;
    empty.push_text("", TextStyle{});
    ASSERT_EQ(empty.spans.size(), 1u);
    EXPECT_EQ(empty.spans[0].end, 0u);
}

// The subtag ends at the first '-' or '_', and only ASCII letters are put in lower case: the
// accented capital in the last case stays as it is while the N after it becomes n.
TEST(StyledText, LanguageSubtag) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"de-CH", "de"}, {"pt-BR", "pt"},      {"SR", "sr"},
                 {"", ""},        {"Zh_Hant_TW", "zh"}, {"ÉN-x", "\xc3\x89n"}};
    for (auto c : cases)
        EXPECT_EQ(language_subtag(c.in), c.out) << c.in;
}

TEST(StyledText, CloneIsEqualAndIndependent) {
    TextStyle style;
    style.family = "Inter";
    style.locale = "fr";
    style.features = {{make_tag("smcp"), 1}};
    TextStyle copy = style.clone();
    EXPECT_EQ(copy, style);
    // Changes the copy's locale in place, which would show in the original if the two shared
    // storage.
    copy.locale->append("-CA");
    EXPECT_EQ(*style.locale, "fr");
}

}  // namespace
}  // namespace text::model
