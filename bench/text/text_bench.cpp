// Text layout against its baselines: laying out a 1,000-word justified, hyphenated paragraph with
// a fresh font context (every font found and opened) and with a warm one, beside a single
// hb_shape call on the same text and font in this program and the time the hb-shape tool takes
// for it; the first layout of Han text through the character fallback beside the same text in a
// covering font; a long run of combining marks beside the same marks in short clusters, and
// clusters of 10,000 and 100,000 class-0 marks (Thai, Devanagari), which must grow linearly; and
// breaking a 10,000-word paragraph optimally beside first-fit breaking of the same items, per line;
// words of Latin, Hebrew, both and Latin with emoji in a growing frame and the same and Han in a
// fixed frame, whose time per word must not grow with their count.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <hb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "text/layout/breaking.h"
#include "text/layout/layout.h"
#include "text/layout/paragraph.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

std::string words(int count) {
    static const char* vocabulary[] = {
        "typography", "motion", "pictures",      "demand",      "extraordinary", "attention",
        "to",         "the",    "characters",    "of",          "every",         "title",
        "and",        "its",    "justification", "hyphenation", "international", "columns"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += vocabulary[(i * 7 + i / 3) % 18];
    }
    return text;
}

text::model::TextStyle style(std::string family, float size, std::optional<std::string> locale = std::nullopt) {
    text::model::TextStyle s;
    s.family = std::move(family);
    s.size = size;
    s.locale = std::move(locale);
    return s;
}

text::model::TextFrame frame(float width, float height) {
    text::model::TextFrame f;
    f.shape = text::model::FrameRect{0, 0, width, height};
    return f;
}

text::model::TextRun paragraph(const std::string& text) {
    text::model::TextRun run;
    run.style.align = text::model::kJustifyLastLeft;
    run.style.auto_hyphenate = 1;
    run.style.line_height_mode = 1;
    run.style.line_height = 17;
    run.push_text(text, style("DejaVu Serif", 13, "en"));
    return run;
}

text::model::TextFrame tall_frame() {
    return frame(400, 1e6);
}

void BM_LayoutColdContext(benchmark::State& state) {
    std::vector<text::model::TextRun> runs = {paragraph(words(1000))};
    for (auto _ : state) {
        auto fonts = text::fonts::load_system_font_collection();
        auto layout = text::layout::layout_text(runs, tall_frame(), *fonts,
                                                text::model::default_hyphenation_context(), {});
        benchmark::DoNotOptimize(layout.lines.size());
    }
}
BENCHMARK(BM_LayoutColdContext)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayoutWarmContext(benchmark::State& state) {
    std::vector<text::model::TextRun> runs = {paragraph(words(1000))};
    auto fonts = text::fonts::load_system_font_collection();
    size_t lines = 0;
    for (auto _ : state) {
        auto layout = text::layout::layout_text(runs, tall_frame(), *fonts,
                                                text::model::default_hyphenation_context(), {});
        lines = layout.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LayoutWarmContext)->Unit(benchmark::kMillisecond);

// Baseline: the same text shaped by one HarfBuzz call with the same font.
void BM_HbShapeOnce(benchmark::State& state) {
    std::string text = words(1000);
    hb_blob_t* blob = hb_blob_create_from_file(kFont);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    for (auto _ : state) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
        hb_buffer_destroy(buffer);
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);

    // The hb-shape tool on the same text, as a user would time it (process start included).
    std::string file = "/tmp/zvp-bench-text.txt";
    std::ofstream(file) << text;
    auto start = std::chrono::steady_clock::now();
    int status = std::system(fmt::format("hb-shape --text-file={} {} > /dev/null 2>&1", file, kFont).c_str());
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["hb_shape_tool_ms"] = status == 0 ? ms : -1;
}
BENCHMARK(BM_HbShapeOnce)->Unit(benchmark::kMillisecond);

text::model::TextFrame wide_frame() {
    return frame(4000, 1e6);
}

// First layout of 3,000 distinct Han characters, each with a fresh font context: in an Inter span,
// so that every character goes through the fallback, beside the same text in a span whose font
// covers it.
void append_utf8(std::string& text, char32_t c) {
    if (c < 0x800) {
        text += char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
    } else {
        text += char(0xF0 | (c >> 18));
        text += char(0x80 | ((c >> 12) & 0x3F));
        text += char(0x80 | ((c >> 6) & 0x3F));
    }
    text += char(0x80 | (c & 0x3F));
}

void first_layout(benchmark::State& state, const std::string& text, const char* family) {
    text::model::TextRun run;
    run.push_text(text, style(family, 16));
    std::vector<text::model::TextRun> runs = {run};
    for (auto _ : state) {
        auto fonts = text::fonts::load_system_font_collection();
        auto layout = text::layout::layout_text(runs, wide_frame(), *fonts,
                                                text::model::default_hyphenation_context(), {});
        benchmark::DoNotOptimize(layout.lines.size());
    }
}

// 3,000 characters no installed font covers (CJK Extension G, U+30000 on), and 3,000 code points
// drawn at random from the planes, each first laid out with a fresh font context in a span of the
// covering font below (whose missing-glyph box is as wide as its Han), so that both break alike;
// within 3x the covered Han text below.
void BM_UncoveredFirstLayout(benchmark::State& state) {
    std::string text;
    for (char32_t c = 0x30000; c < 0x30000 + 3000; ++c)
        append_utf8(text, c);
    first_layout(state, text, "Noto Sans CJK SC");
}
void BM_RandomCodePointsFirstLayout(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_int_distribution<uint32_t> pick(0x20, 0x10FFFF);
    std::string text;
    for (int i = 0; i < 3000;) {
        char32_t c = pick(random);
        if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0x7F && c <= 0x9F))
            continue;
        append_utf8(text, c);
        ++i;
    }
    first_layout(state, text, "Noto Sans CJK SC");
}
BENCHMARK(BM_UncoveredFirstLayout)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RandomCodePointsFirstLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

void han_first_layout(benchmark::State& state, const char* family) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        append_utf8(text, char32_t(0x4E00 + 5 * i));
    text::model::TextRun run;
    run.push_text(text, style(family, 16));
    std::vector<text::model::TextRun> runs = {run};
    for (auto _ : state) {
        auto fonts = text::fonts::load_system_font_collection();
        auto layout = text::layout::layout_text(runs, wide_frame(), *fonts,
                                                text::model::default_hyphenation_context(), {});
        benchmark::DoNotOptimize(layout.lines.size());
    }
}
void BM_HanInInterFallback(benchmark::State& state) {
    han_first_layout(state, "Inter");
}
void BM_HanInCoveringFont(benchmark::State& state) {
    han_first_layout(state, "Noto Sans CJK SC");
}
BENCHMARK(BM_HanInInterFallback)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HanInCoveringFont)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 combining acutes on one letter beside the same marks in clusters of ten.
void marks_layout(benchmark::State& state, bool one_cluster) {
    std::string text;
    if (one_cluster) {
        text = "a";
        for (int i = 0; i < 100000; ++i)
            text += "\xCC\x81";
        text += " b";
    } else {
        for (int i = 0; i < 10000; ++i) {
            text += "a";
            for (int k = 0; k < 10; ++k)
                text += "\xCC\x81";
        }
    }
    text::model::TextRun run;
    run.push_text(text, style("DejaVu Sans", 16));
    std::vector<text::model::TextRun> runs = {run};
    auto fonts = text::fonts::load_system_font_collection();
    for (auto _ : state) {
        auto layout = text::layout::layout_text(runs, wide_frame(), *fonts,
                                                text::model::default_hyphenation_context(), {});
        benchmark::DoNotOptimize(layout.lines.size());
    }
}
void BM_MarksInOneCluster(benchmark::State& state) {
    marks_layout(state, true);
}
void BM_MarksInShortClusters(benchmark::State& state) {
    marks_layout(state, false);
}
BENCHMARK(BM_MarksInOneCluster)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MarksInShortClusters)->Unit(benchmark::kMillisecond)->Iterations(3);

// Marks of combining class 0 on one letter: Thai U+0E31 on U+0E01 and Devanagari U+0941 on U+0915,
// 10,000 and 100,000 of them; linear shaping keeps the larger within 10x the smaller.
void class_zero_marks(benchmark::State& state, const char* base, const char* mark, const char* family) {
    std::string text = base;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += mark;
    text += " b";
    text::model::TextRun run;
    run.push_text(text, style(family, 16));
    std::vector<text::model::TextRun> runs = {run};
    auto fonts = text::fonts::load_system_font_collection();
    for (auto _ : state) {
        auto layout = text::layout::layout_text(runs, wide_frame(), *fonts,
                                                text::model::default_hyphenation_context(), {});
        benchmark::DoNotOptimize(layout.lines.size());
    }
}
void BM_ThaiMarksInOneCluster(benchmark::State& state) {
    class_zero_marks(state, "\xE0\xB8\x81", "\xE0\xB8\xB1", "Noto Sans Thai");
}
void BM_DevanagariMarksInOneCluster(benchmark::State& state) {
    class_zero_marks(state, "\xE0\xA4\x95", "\xE0\xA5\x81", "Noto Sans Devanagari");
}
BENCHMARK(BM_ThaiMarksInOneCluster)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DevanagariMarksInOneCluster)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(10000)->Arg(100000);

// A 1 MB paragraph in a fixed frame 400 or 1920 wide and 300 high, which shows about 17 of its
// lines, beside the same layout of the 400-wide frame's text alone: the frame's lines cost what
// they hold, not what the paragraph holds.
void BM_MegabyteParagraphInFixedFrame(benchmark::State& state) {
    std::string text = words(1);
    for (int count = 2; text.size() < 1'000'000; count *= 2)
        text = words(count);
    std::vector<text::model::TextRun> runs = {paragraph(text)};
    auto fonts = text::fonts::load_system_font_collection();
    size_t lines = 0;
    for (auto _ : state) {
        auto layout = text::layout::layout_text(runs, frame(float(state.range(0)), 300), *fonts,
                                                text::model::default_hyphenation_context(), {});
        lines = layout.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.counters["bytes"] = double(text.size());
}
void BM_VisibleLinesAlone(benchmark::State& state) {
    std::vector<text::model::TextRun> runs = {paragraph(words(200))};
    auto fonts = text::fonts::load_system_font_collection();
    for (auto _ : state) {
        auto layout = text::layout::layout_text(runs, frame(400, 300), *fonts,
                                                text::model::default_hyphenation_context(), {});
        benchmark::DoNotOptimize(layout.lines.size());
    }
}
BENCHMARK(BM_MegabyteParagraphInFixedFrame)->ArgName("width")->Arg(400)->Arg(1920)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleLinesAlone)->Unit(benchmark::kMillisecond);

// Words of a script in a frame that grows, 4,000 and 32,000 of them: Latin, Hebrew, Hebrew and
// Latin in turn, and Latin with an emoji every fifth word. Linear layout keeps the time per word of
// the larger within 1.5x of the smaller's (goal printed as per_word_vs_4k beside goal_max).
std::string script_words(int script, int count) {
    static const char* latin[] = {"typography", "motion", "pictures", "demand", "attention", "title"};
    static const char* hebrew[] = {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d",
                                   "\xd7\x98\xd7\xa7\xd7\xa1\xd7\x98", "\xd7\xa1\xd7\xa4\xd7\xa8",
                                   "\xd7\x9b\xd7\x95\xd7\xaa\xd7\xa8\xd7\xaa", "\xd7\x9e\xd7\x99\xd7\x9c\xd7\x94"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        const bool hebrew_word = script == 1 || (script == 2 && i % 2 == 1);
        text += hebrew_word ? hebrew[(i * 7 + i / 3) % 6] : latin[(i * 5 + i / 4) % 6];
        if (script == 3 && i % 5 == 4)
            text += " \xf0\x9f\x98\x80";
    }
    return text;
}

void BM_ScriptWordsInGrowingFrame(benchmark::State& state) {
    const int script = int(state.range(0)), count = int(state.range(1));
    text::model::TextRun run;
    run.style.line_height_mode = 1;
    run.style.line_height = 17;
    run.push_text(script_words(script, count), style("DejaVu Sans", 13));
    std::vector<text::model::TextRun> runs = {run};
    auto fonts = text::fonts::load_system_font_collection();
    text::model::TextFrame f = frame(400, 300);
    f.grow = 1;
    double best = 1e30;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto layout = text::layout::layout_text(runs, f, *fonts, text::model::default_hyphenation_context(), {});
        benchmark::DoNotOptimize(layout.lines.size());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    static double per_word_4k[4] = {};
    const double per_word = best / count;
    state.counters["per_word_us"] = per_word * 1e6;
    if (count == 4000)
        per_word_4k[script] = per_word;
    else if (per_word_4k[script] > 0) {
        state.counters["per_word_vs_4k"] = per_word / per_word_4k[script];
        state.counters["goal_max"] = 1.5;
    }
}
BENCHMARK(BM_ScriptWordsInGrowingFrame)
    ->ArgNames({"script", "words"})
    ->ArgsProduct({{0, 1, 2, 3}, {4000, 32000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The same words in a frame that cannot grow, 400 and 1920 wide and 300 high, and Han at 16 in
// a frame 16 x 24 wide, which every line fills exactly: the frame shows the same lines whatever
// follows them, so the time per word of 32,000 words stays within 1.5x of 4,000 words' (printed as
// per_word_vs_4k beside goal_max; script 4 is Han).
void BM_ScriptWordsInFixedFrame(benchmark::State& state) {
    const int script = int(state.range(0)), count = int(state.range(1)), width = int(state.range(2));
    text::model::TextRun run;
    run.style.line_height_mode = 1;
    run.style.line_height = 17;
    float frame_width = float(width);
    if (script == 4) {
        std::string text;
        for (int i = 0; i < count; ++i)
            append_utf8(text, char32_t(0x4E00 + (7 * i) % 5000));
        run.push_text(text, style("Noto Sans CJK SC", 16));
        run.style.line_height = 20;
        frame_width = 16.f * float(width / 16);
    } else {
        run.push_text(script_words(script, count), style("DejaVu Sans", 13));
    }
    std::vector<text::model::TextRun> runs = {run};
    auto fonts = text::fonts::load_system_font_collection();
    double best = 1e30;
    size_t lines = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto layout = text::layout::layout_text(runs, frame(frame_width, 300), *fonts,
                                                text::model::default_hyphenation_context(), {});
        lines = layout.lines.size();
        benchmark::DoNotOptimize(lines);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    static double per_word_4k[5][2] = {};
    const double per_word = best / count;
    double& small = per_word_4k[script][width > 1000];
    state.counters["lines"] = double(lines);
    state.counters["per_word_us"] = per_word * 1e6;
    if (count == 4000)
        small = per_word;
    else if (small > 0) {
        state.counters["per_word_vs_4k"] = per_word / small;
        state.counters["goal_max"] = 1.5;
    }
}
BENCHMARK(BM_ScriptWordsInFixedFrame)
    ->ArgNames({"script", "words", "width"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {4000, 32000}, {400, 1920}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

struct LongParagraph {
    std::vector<text::layout::TextColumn> columns;
    text::model::ParagraphStyle style;
    std::vector<text::layout::BreakItem> items;
    text::shaping::ShapedParagraph shaped;
};

const LongParagraph& long_paragraph() {
    static const LongParagraph p = [] {
        LongParagraph out;
        auto fonts = text::fonts::load_system_font_collection();
        text::model::TextRun run = paragraph(words(10000));
        out.style = run.style;
        out.shaped = text::shaping::shape_paragraph(run, *fonts);
        out.items = text::layout::build_break_items(out.shaped, 0, run.style,
                                                    text::model::default_hyphenation_context());
        out.columns = text::layout::build_columns(tall_frame());
        return out;
    }();
    return p;
}

void break_long(benchmark::State& state, uint8_t first_fit) {
    const LongParagraph& p = long_paragraph();
    size_t lines = 0;
    for (auto _ : state) {
        text::layout::LineFlow flow;
        flow.columns = p.columns;
        flow.default_metrics = {13, 4, 17};
        text::layout::BreakParams params;
        params.style = &p.style;
        params.first_fit = first_fit;
        params.text = p.shaped.text;
        params.advances = p.shaped.advances;
        params.items = p.items;
        lines = text::layout::break_lines(flow, params).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.counters["per_line"] = benchmark::Counter(
        double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BreakOptimal10kWords(benchmark::State& state) {
    break_long(state, 0);
}
void BM_BreakFirstFit10kWords(benchmark::State& state) {
    break_long(state, 1);
}
BENCHMARK(BM_BreakOptimal10kWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreakFirstFit10kWords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
