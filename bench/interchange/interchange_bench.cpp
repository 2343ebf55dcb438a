// Timeline and caption interchange: each format's writer and reader on one 10,000-clip sequence,
// printed beside the bare parse of the same text, and the peak resident memory of the process so
// far (a reader's tree or value lives only during its call). The large cases import 100,000 clips
// of xmeml and of OpenTimelineIO in its own indented layout (four spaces a level) beside the bare
// parse of the same text; run each alone (--benchmark_filter) for its own peak memory.
#include <malloc.h>
#include <sys/resource.h>

#include <fstream>

#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include "../linked_pairs.h"
#include "json/json.h"
#include "document/document.h"
#include "tavel_app/interchange/captions/captions.h"
#include "tavel_app/interchange/edl/edl_reader.h"
#include "tavel_app/interchange/edl/edl_writer.h"
#include "tavel_app/interchange/fcpxml/fcpxml_reader.h"
#include "tavel_app/interchange/fcpxml/fcpxml_writer.h"
#include "tavel_app/interchange/otio/otio_reader.h"
#include "tavel_app/interchange/otio/otio_writer.h"
#include "tavel_app/interchange/xmeml/xmeml_reader.h"
#include "tavel_app/interchange/xmeml/xmeml_writer.h"

namespace {

using namespace tavel_app;
using document::Clip;
using document::ClipSource;
using document::time::Rational;

// Times the conversion of timelines and captions to and from text, and reports throughput and
// memory. Documents come from linked pairs of clips, the writers turn them into text, and the
// readers and bare parsers then work on that same text. Documents and texts are built on first use
// in function-local statics and stay until the process ends, so they are part of its resident
// memory. BM_Huge therefore builds its text first, resets the peak and reports only the growth.
// These limits serve the ordinary readers; the huge imports use a different set.
const interchange::text::Limits kLimits = interchange::text::Limits::standard();

// Linux gives ru_maxrss in KiB, so 204800 becomes 200 MiB. It is a mark for the whole process and
// can include documents and texts cached by earlier benchmarks.
void peak_memory(benchmark::State& state) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The argument counts pairs, and a pair is two clips: 5000 gives 10,000 clips.
document::Document make_document(int64_t pairs) { return bench::linked_pairs_document(pairs); }

const document::Document& big_document() {
    static const document::Document doc = make_document(5000);
    return doc;
}

// 100,000 clips: 50,000 pairs.
const document::Document& huge_document() {
    // Kept apart from big_document so that a run filtered to the ordinary cases never builds it.
    static const document::Document doc = make_document(50'000);
    return doc;
}

// OpenTimelineIO's own writer indents by four spaces a level; ours by two.
std::string otio_layout(std::string_view ours) {
    std::string out;
    // A character becomes at most two, so twice the input is always enough and the string never
    // has to grow.
    out.reserve(ours.size() * 2);
    bool line_start = true;
    for (char c : ours) {
        // Doubles only the spaces that lead a line: two become four, four become eight. Spaces
        // after the first other character are copied as they are.
        if (line_start && c == ' ') {
            out += "  ";
            continue;
        }
        // Only a line break starts a new line. JSON strings hold line breaks in escaped form, so
        // this never fires inside a string and no value is changed.
        line_start = c == '\n';
        out.push_back(c);
    }
    return out;
}

const std::string& huge_xmeml() {
    static const std::string text = [] {
        const auto& d = huge_document();
        return interchange::xmeml::write_xmeml(d.timeline.media, d.timeline.sequences, 1)->text;
    }();
    return text;
}

// The narrower text from the writer is a temporary, freed once the wider one is made; only the
// result is kept.
const std::string& huge_otio() {
    static const std::string text = [] {
        const auto& d = huge_document();
        return otio_layout(interchange::otio::write_otio(d.timeline.media, d.timeline.sequences, 1)->text);
    }();
    return text;
}

// A line of /proc/self/status in MiB ("VmHWM", "VmRSS").
double status_mib(std::string_view key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        // The colon test rejects a longer name that merely begins with the key, and the size test
        // keeps the index inside the line. The number parser skips the blanks after the colon and
        // stops before the unit: "VmHWM: 204800 kB" gives 200.
        if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    // Reached when the key is missing or the file cannot be opened.
    return 0;
}

// Forgets the peak so far, so that the next one is the work's own (Linux: 5 to clear_refs).
void reset_peak() {
    ::malloc_trim(0);
    // The trim above hands freed heap pages back first, so the new peak starts close to the memory
    // still in use. The temporary stream closes here, so the write is done before the caller goes
    // on.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// range(0): 0 xmeml, 1 OpenTimelineIO; range(1): 0 the import, 1 the bare parse.
void BM_Huge(benchmark::State& state) {
    const bool otio = state.range(0) == 1;
    const bool bare = state.range(1) == 1;
    // Must come before reset_peak: the first call builds the document and the text, whose memory
    // and time would otherwise be counted as the work's own.
    const std::string& text = otio ? huge_otio() : huge_xmeml();
    reset_peak();
    const double before = status_mib("VmRSS");
    for (auto _ : state) {
        if (bare) {
            if (otio) {
                benchmark::DoNotOptimize(json::parse(text));
            } else {
                pugi::xml_document doc;
                // load_buffer parses a private copy and leaves the shared text unchanged for the
                // next user; that copy is part of the measured memory.
                benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
            }
            continue;
        }
        // A new project for each import, so nothing from an earlier one is merged with it.
        document::Project project;
        const auto limits = interchange::text::Limits::timelines();
        auto read = otio ? interchange::otio::read_otio(project, text, 1920, 1080, limits)
                         : interchange::xmeml::read_xmeml(project, text, limits);
        if (!read) {
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            state.SkipWithError(to_string(read.error()).c_str());
            break;
        }
        benchmark::DoNotOptimize(project);
    }
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    // The memory the work took beyond the document and the text it started from.
    state.counters["work_peak_MiB"] = status_mib("VmHWM") - before;
    if (!otio && bare) {
        // The nodes the node limit counts: all but text of white space only.
        struct Counter : pugi::xml_tree_walker {
            size_t nodes = 0;
            bool for_each(pugi::xml_node& n) override {
                // Adds one or zero. Nodes other than plain text count at once; plain text counts
                // only if it holds something besides white space, so the indentation between two
                // tags adds 0 and a clip's name adds 1.
                nodes += n.type() != pugi::node_pcdata ||
                         std::string_view(n.value()).find_first_not_of(" \t\r\n") != std::string_view::npos;
                // Returning false would end the walk early.
                return true;
            }
        } counter;
        pugi::xml_document doc;
        // The extra flag keeps nodes of white space only, which the default parse drops, so the
        // counter itself decides which text to leave out.
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
        doc.traverse(counter);
        state.counters["nodes"] = static_cast<double>(counter.nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    peak_memory(state);
}

// The values are used as benchmark arguments and as indexes into the array in text_of, so a change
// of order must be made there too.
enum Format { Fcpxml, Xmeml, Otio, Edl };

// The chain needs one result type from all four writers; whatever is not one of the first three
// falls through to EDL.
interchange::timeline::TimelineExport write_format(Format f) {
    const auto& d = big_document();
    auto w = f == Fcpxml  ? interchange::fcpxml::write_fcpxml(d.timeline.media, d.timeline.sequences, 1)
             : f == Xmeml ? interchange::xmeml::write_xmeml(d.timeline.media, d.timeline.sequences, 1)
             : f == Otio  ? interchange::otio::write_otio(d.timeline.media, d.timeline.sequences, 1)
                          : interchange::edl::write_edl(d.timeline.media, d.timeline.sequences, 1);
    // Copies the export out of the result, a cost that BM_Write's time includes.
    return *w;
}

// The first call writes all four texts, whichever is asked for. The array follows the order of
// Format.
const std::string& text_of(Format f) {
    static const std::string texts[] = {write_format(Fcpxml).text, write_format(Xmeml).text, write_format(Otio).text,
                                        write_format(Edl).text};
    return texts[f];
}

void BM_Write(benchmark::State& state) {
    const auto f = static_cast<Format>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(write_format(f));
    // Asked for after the loop, so the writes that fill the cache are not timed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text_of(f).size()));
    peak_memory(state);
}

void BM_Read(benchmark::State& state) {
    const auto f = static_cast<Format>(state.range(0));
    const std::string& text = text_of(f);
    for (auto _ : state) {
        document::Project project;
        // An EDL states neither frame rate nor picture size, so its reader is given 25/1 and 1920
        // by 1080.
        auto read = f == Fcpxml  ? interchange::fcpxml::read_fcpxml_text(project, text, kLimits)
                    : f == Xmeml ? interchange::xmeml::read_xmeml(project, text, kLimits)
                    : f == Otio  ? interchange::otio::read_otio(project, text, 1920, 1080, kLimits)
                                 : interchange::edl::read_edl(project, text, {25, 1}, 1920, 1080, kLimits);
        if (!read)
            state.SkipWithError(to_string(read.error()).c_str());
        benchmark::DoNotOptimize(project);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    peak_memory(state);
}

// The views point into the given text, which must outlive them; no characters are copied.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Steps over the line break. "a\n\nb\n" gives "a", an empty line and "b", with no empty
        // line after the last break. If no break was found, this passes the end and stops the
        // loop.
        start = end + 1;
    }
    return lines;
}

// The baseline: parsing the same text with nothing built from it.
void BM_BareParse(benchmark::State& state) {
    const auto f = static_cast<Format>(state.range(0));
    const std::string& text = text_of(f);
    for (auto _ : state) {
        if (f == Otio) {
            benchmark::DoNotOptimize(json::parse(text));
        } else if (f == Edl) {
            // The line split stands in for a parser here; the last branch serves both XML formats.
            benchmark::DoNotOptimize(split_lines(text));
        } else {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    peak_memory(state);
}

const std::string& srt_text() {
    static const std::string text = [] {
        std::vector<document::Caption> captions;
        // Caption i runs from i seconds to i + 0.9, so caption 2 lasts from 2000/1000 to 2900/1000
        // and neighbours never overlap. Each has two lines and an italic tag.
        for (int64_t i = 0; i < 100'000; ++i)
            captions.push_back({Rational::make(i * 1000, 1000), Rational::make(i * 1000 + 900, 1000), fmt::format("Line {}\nsecond <i>line</i>", i), {}});
        return interchange::captions::caption_file_text(captions, interchange::captions::CaptionFileKind::SubRip);
    }();
    return text;
}

void BM_ReadSrt(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(interchange::captions::parse_cues(srt_text(), kLimits));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * srt_text().size()));
    peak_memory(state);
}

// The baseline for BM_ReadSrt: finding the lines of the same text without building cues.
void BM_SplitSrtLines(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(split_lines(srt_text()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * srt_text().size()));
    peak_memory(state);
}

// Registers one run per format, shown by number: "format:0" is Fcpxml and "format:3" is Edl.
void formats(benchmark::internal::Benchmark* b) {
    b->ArgNames({"format"});
    for (int f : {Fcpxml, Xmeml, Otio, Edl})
        b->Arg(f);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Write)->Apply(formats);
BENCHMARK(BM_Read)->Apply(formats);
BENCHMARK(BM_BareParse)->Apply(formats);
// All four pairs of format and mode. One iteration each keeps the peak that of a single import or
// parse.
BENCHMARK(BM_Huge)->ArgNames({"otio", "bare"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadSrt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitSrtLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
