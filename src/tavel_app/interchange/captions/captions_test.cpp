/*
 * Checks the caption readers and writers from the smallest step upwards: single times and single
 * lines of text, then whole cue lists, then files on disk. The reader tests compare complete
 * Caption vectors built with cue(), so a wrong time, text or speaker each fails, and PrintTo makes
 * the difference readable. The file tests export into a folder under the test output and read the
 * result back, or let ffprobe read it. The last test imports shared WebVTT conformance files and
 * compares each cue's text with the tree stored for it.
 */
#include "tavel_app/interchange/captions/captions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "json/json.h"
#include "tavel_app/interchange/timeline/test_fixture.h"

namespace document {
// Readable failures: the times, the text and the speaker.
inline void PrintTo(const Caption& c, std::ostream* os) {
    *os << c.start.to_text() << "-" << c.end.to_text() << " \"" << c.text << "\"" << (c.speaker ? " " + *c.speaker : "");
}
}  // namespace document

namespace tavel_app::interchange::captions {
namespace {

namespace fs = std::filesystem;

// Shared by the tests and never changed; a test that needs another bound copies it first.
const text::Limits kLimits = text::Limits::standard();

// An exact fraction of a second, so the comparisons below need no tolerance: 2500 gives 2500/1000.
Rational ms(int64_t n) { return Rational::make(n, 1000); }

Caption cue(int64_t start_ms, int64_t end_ms, std::string text, std::optional<std::string> speaker = {}) {
    return Caption{ms(start_ms), ms(end_ms), std::move(text), std::move(speaker)};
}

// An empty optional in the table means the text must be refused. Two fields read as minutes and
// seconds, so "1:02" is 62,000 ms, and three as hours, minutes and seconds.
TEST(ParseCaptionTime, Forms) {
    // Fraction digits count by place: ".4" is 400 ms and ",05" is 50 ms. The bound of 100 hours is
    // itself accepted (360,000,000 ms), one second more is not. Minutes and seconds stop at 59,
    // and a separator needs one to three digits after it.
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"1:02", 62'000},          {"01:02:03.4", 3'723'400}, {"0:0:0,05", 50},
        {" 00:00:01,000 ", 1'000}, {"100:00:00,000", 360'000'000},
        {"100:00:01,000", {}},     {"00:60:00,000", {}},      {"00:00:60,000", {}},
        {"1000:00:00,000", {}},    {"00:00:01,0001", {}},     {"00:00:01,", {}},
        {"00:00:0x,000", {}},      {"1:2:3:4", {}},           {"12", {}},
        {"-0:01", {}},             {"", {}},
    };
    for (const auto& [text, want] : cases) {
        auto got = parse_caption_time(text);
        if (want)
            EXPECT_EQ(got, ms(*want)) << text;
        else
            EXPECT_FALSE(got) << text;
    }
}

TEST(CleanCaptionText, TagsOverridesAndEntities) {
    // An override block needs the backslash after its brace, so "{kept}" stays, and one that is
    // never closed takes the rest of the line. Entities are decoded in a single pass: "&amp;lt;"
    // becomes "&lt;" and not "<".
    const std::pair<const char*, const char*> cases[] = {
        {"<b>bold</b> and <i>it</i>", "bold and it"},
        {"{\\an8}top", "top"},
        {"{kept}", "{kept}"},
        // Only SubRip's own tags are markup.
        {"I <3 you", "I <3 you"},
        {"<FONT color=\"red\">x</Font><U>y</u>", "xy"},
        {"<v Ann>hi</v> <c.x>", "<v Ann>hi</v> <c.x>"},
        {"a <unclosed", "a <unclosed"},
        {"<font", "<font"},
        {"{\\unclosed", ""},
        {"&amp;lt;", "&lt;"},
        {"&lt;b&gt;", "<b>"},
        {"a&nbsp;b", "a\xC2\xA0" "b"},
    };
    for (const auto& [line, want] : cases)
        EXPECT_EQ(clean_caption_text(line), want) << line;
}

TEST(ParseCues, ReadsNumberedAndUnnumberedCues) {
    // Line ends of "\r\n" leave no "\r" in the text, and the last cue counts although no line end
    // or blank line follows it.
    auto read = parse_cues("1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nWorld", kLimits);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector{cue(1000, 2500, "Hello"), cue(3000, 4000, "World")}));

    // A byte order mark, missing cue numbers and "." before the milliseconds are all accepted, and
    // blanks at a line's end are dropped. The second cue ends before it starts (5 s to 4 s): it is
    // kept with its end moved to its start, and with empty text.
    auto bare = parse_cues("\xEF\xBB\xBF" "00:00:01.000 --> 00:00:02.000\nA  \nB\n\n00:00:05.000 --> 00:00:04.000\n\n", kLimits);
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, (std::vector{cue(1000, 2000, "A\nB"), cue(5000, 5000, "")}));
}

TEST(ParseCues, SkipsWhatItCannotRead) {
    // A number line without a timing line loses both lines; a bad time loses its text.
    auto read = parse_cues("1\nnot a time\n\n2\n00:00:99,000 --> 00:00:01,000\nlost\n\n3\n00:00:01,000 --> 00:00:02,000\nkept\n",
                           kLimits);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector{cue(1000, 2000, "kept")}));

    // Text without any cue is an error, not an empty list, so a caller can tell it from a
    // successful import.
    auto blank = parse_cues(" \n\t\n", kLimits);
    ASSERT_FALSE(blank);
    EXPECT_EQ(to_string(blank.error()), "could not parse: no captions were found");
}

TEST(ReadWebVtt, SpeakersSettingsAndSkippedBlocks) {
    // The lines under the signature and the NOTE block yield no cue, an identifier line is passed
    // over, and the settings after the end time are dropped. A voice tag's class is not part of
    // the name: "<v.loud Bob>" gives Bob, and "<v.loud>" gives no speaker at all.
    auto read = read_webvtt(
        "WEBVTT\nKind: captions\n\nNOTE hello\n\nSTYLEish\n00:00.000 --> 00:01.000\n\nid-1\n00:01.000 --> 00:02.000 align:start position:10%\n<v Ann>Hi\n\n"
        "00:03.000 --> 00:04.000\n<v.loud Bob>Yo\n\n \n\n00:05.000 --> 00:06.000\n<v.loud>Hey\n\n",
        kLimits);
    ASSERT_TRUE(read);
    // A block whose second line is a timing line is a cue, whatever its first line says.
    EXPECT_EQ(*read, (std::vector{cue(0, 1000, ""), cue(1000, 2000, "Hi", "Ann"), cue(3000, 4000, "Yo", "Bob"),
                                  cue(5000, 6000, "Hey")}));

    // A cue right under the signature line, cues without a blank line between them, a timing line
    // after text ending its cue, a tag across two lines, every character reference, NUL.
    auto glued = read_webvtt(std::string("WEBVTT\n00:00.000 --> 00:01.000\nfirst\n00:01.000 --> 00:02.000\nsecond <c\nx>line\n"
                             "next --> 00:03.000\n\n00:03.000 --> 00:04.000\n&lrm;&quot;&#32;&amp&notit;\n\n"
                             "00:04.000 --> 00:05.000\n") + std::string("a\0b", 3),
                             kLimits);
    ASSERT_TRUE(glued);
    // References also read without their semicolon, by the longest known name: "&amp" gives "&",
    // and "&notit;" gives the not sign followed by "it;". The NUL byte comes back as the
    // replacement character U+FFFD.
    EXPECT_EQ(*glued, (std::vector{cue(0, 1000, "first"), cue(1000, 2000, "second line"),
                                   cue(3000, 4000, "\xE2\x80\x8E\" &\xC2\xACit;"), cue(4000, 5000, "a\xEF\xBF\xBD" "b")}));

    // Malformed times refuse their cue only; SubRip's comma and a short hour field are no WebVTT.
    auto times = read_webvtt("WEBVTT\n\n0:00:00.000 --> 00:00:01.000\nshort hours\n\n00:00:00,000 --> 00:00:01.000\ncomma\n\n"
                             "00:0:00.000 --> 00:00:01.000\nx\n\n00:00.0000 --> 00:01.000\nx\n\n00:00.000 -> 00:01.000\nx\n\n"
                             "\v00:00.000 --> 00:01.000\nx\n\n00:60.000 --> 00:61.000\nx\n\n\t00:02.000\f-->  00:03.000 align:end\nkept",
                             kLimits);
    ASSERT_TRUE(times);
    // Two cues survive: the one with a single hour digit, and the last one, whose tab and form
    // feed count as white space. The vertical tab does not, which costs its cue.
    EXPECT_EQ(*times, (std::vector{cue(0, 1000, "short hours"), cue(2000, 3000, "kept")}));

    // The signature must be the very first characters, in capitals. A leading space, lower case or
    // blank lines refuse the whole text, even with a good cue below.
    for (const char* not_vtt : {" WEBVTT\n\n00:00.000 --> 00:01.000\nx", "webvtt\n\n00:00.000 --> 00:01.000\nx", "\n \n"}) {
        auto bad = read_webvtt(not_vtt, kLimits);
        ASSERT_FALSE(bad);
        EXPECT_EQ(to_string(bad.error()), "could not parse: not a WebVTT file");
    }
}

// Going over a limit fails the whole read, unlike a malformed cue, which is only skipped.
TEST(CaptionReaders, Limits) {
    // 65,536 letters are still accepted; the next case has one more and fails.
    std::string at_limit = "00:00:01,000 --> 00:00:02,000\n" + std::string(65'536, 'a') + "\n";
    EXPECT_TRUE(parse_cues(at_limit, kLimits));
    auto long_cue = parse_cues("00:00:01,000 --> 00:00:02,000\n" + std::string(65'537, 'a') + "\n", kLimits);
    ASSERT_FALSE(long_cue);
    EXPECT_EQ(to_string(long_cue.error()), "over a limit: a caption is too long");

    std::string many;
    for (int i = 0; i < 100'001; ++i)
        many += "00:00:01,000 --> 00:00:02,000\nx\n\n";
    auto too_many = parse_cues(many, kLimits);
    ASSERT_FALSE(too_many);
    EXPECT_EQ(to_string(too_many.error()), "over a limit: too many captions");
    std::string many_vtt;
    for (int i = 0; i < 100'001; ++i)
        many_vtt += "00:00:01.000 --> 00:00:02.000\nx\n\n";
    auto too_many_vtt = read_webvtt("WEBVTT\n\n" + many_vtt, kLimits);
    ASSERT_FALSE(too_many_vtt);
    EXPECT_EQ(to_string(too_many_vtt.error()), "over a limit: too many captions");

    text::Limits small = kLimits;
    // Lowering the bound to 10 lets 11 bytes exceed it without building a huge text. The size is
    // checked before parsing, otherwise these bytes would report that no captions were found.
    small.max_file_bytes = 10;
    auto big = parse_cues(std::string(11, 'x'), small);
    ASSERT_FALSE(big);
    EXPECT_EQ(to_string(big.error()), "over a limit: 11 bytes is more than 10");
}

TEST(CaptionFileKindTest, ByExtension) {
    EXPECT_EQ(caption_file_kind("a/b.VTT"), CaptionFileKind::WebVtt);
    EXPECT_EQ(caption_file_kind("b.vtt"), CaptionFileKind::WebVtt);
    // A name that is only a dot and letters has no extension, so it falls to SubRip like a name
    // without a dot.
    EXPECT_EQ(caption_file_kind(".vtt"), CaptionFileKind::SubRip);
    EXPECT_EQ(caption_file_kind("b.srt"), CaptionFileKind::SubRip);
    EXPECT_EQ(caption_file_kind("vtt"), CaptionFileKind::SubRip);
}

TEST(FormatCaptionTime, RoundsToMilliseconds) {
    EXPECT_EQ(format_caption_time(Rational::make(1, 3), ','), "00:00:00,333");
    EXPECT_EQ(format_caption_time(Rational::make(2, 3), ','), "00:00:00,667");
    // 5/10,000 s is exactly half a millisecond and rounds up to 1.
    EXPECT_EQ(format_caption_time(Rational::make(5, 10'000), '.'), "00:00:00.001");
    EXPECT_EQ(format_caption_time(Rational::integer(-5), ','), "00:00:00,000");
    EXPECT_EQ(format_caption_time(Rational::integer(360'000), ','), "100:00:00,000");
    EXPECT_TRUE(parse_caption_time(format_caption_time(Rational::integer(360'000), ',')));
    // The writer has no upper bound but the reader stops at 100 hours, so 360,001 s is written as
    // 100:00:01 and does not read back.
    EXPECT_FALSE(parse_caption_time(format_caption_time(Rational::integer(360'001), ',')));
}

// SubRip gets the speaker as a "Ann: " prefix in the text, WebVTT as a voice tag. With no captions
// SubRip is empty, while WebVTT still needs its signature.
TEST(CaptionFileText, GoldenFiles) {
    std::vector<Caption> two = {cue(1000, 2500, "Hello"), cue(3000, 4000, "World", "Ann")};
    EXPECT_EQ(caption_file_text(two, CaptionFileKind::SubRip),
              "1\n00:00:01,000 --> 00:00:02,500\nHello\n\n2\n00:00:03,000 --> 00:00:04,000\nAnn: World\n\n");
    EXPECT_EQ(caption_file_text(two, CaptionFileKind::WebVtt),
              "WEBVTT\n\n00:00:01.000 --> 00:00:02.500\nHello\n\n00:00:03.000 --> 00:00:04.000\n<v Ann>World\n\n");
    EXPECT_EQ(caption_file_text({}, CaptionFileKind::SubRip), "");
    EXPECT_EQ(caption_file_text({}, CaptionFileKind::WebVtt), "WEBVTT\n\n");

    // Blank lines inside a caption are removed because they would end the cue in the file, and
    // "\r\n" becomes "\n". SubRip escapes only the "<" that starts one of its tags, so "<b>"
    // becomes "&lt;b>" and "&" stays; WebVTT escapes all three characters, in the speaker too.
    // Text of white space alone leaves one empty line.
    std::vector<Caption> odd = {cue(0, 1000, "a <b> &\r\n\n  \nc", "R&D"), cue(0, 0, " \n")};
    EXPECT_EQ(caption_file_text(odd, CaptionFileKind::SubRip),
              "1\n00:00:00,000 --> 00:00:01,000\nR&D: a &lt;b> &\nc\n\n2\n00:00:00,000 --> 00:00:00,000\n\n\n");
    EXPECT_EQ(caption_file_text(odd, CaptionFileKind::WebVtt),
              "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n<v R&amp;D>a &lt;b&gt; &amp;\nc\n\n"
              "00:00:00.000 --> 00:00:00.000\n\n\n");
}

class CaptionFiles : public ::testing::Test {
  protected:
    // Runs before each test of the fixture. Emptying the folder first keeps a file from an earlier
    // run from passing for one just written.
    void SetUp() override {
        dir_ = fs::path(ZVP_TEST_OUTPUT) / "caption_files";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

TEST_F(CaptionFiles, WriteAndReadBack) {
    // Chosen to strain the round trip: markup characters, an odd millisecond (4001), two lines,
    // empty text, and text that looks like a tag and an entity but must come back exactly as
    // typed.
    std::vector<Caption> captions = {cue(1000, 2500, "Hello <there> & you"), cue(3000, 4001, "Two\nlines", "Ann & Co"),
                                     cue(4500, 5000, ""), cue(5000, 6000, "<i>as typed</i> &lt; I <3 you")};
    // The capital extension also proves that export and import pick the same format from the name.
    for (const char* name : {"a.srt", "a.VTT"}) {
        ASSERT_TRUE(export_captions(captions, dir_ / name));
        auto read = import_captions(dir_ / name);
        ASSERT_TRUE(read) << read.error();
        // Stops the test here on a mismatch, since the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(read->size(), captions.size());
        for (size_t i = 0; i < captions.size(); ++i) {
            EXPECT_EQ((*read)[i].start, captions[i].start);
            EXPECT_EQ((*read)[i].end, captions[i].end);
        }
        if (caption_file_kind(name) == CaptionFileKind::WebVtt) {
            EXPECT_EQ((*read)[0].text, "Hello <there> & you");
            // The voice name keeps its escaped form: character references in it are not decoded.
            EXPECT_EQ((*read)[1].speaker, "Ann &amp; Co");
            EXPECT_EQ((*read)[1].text, "Two\nlines");
        } else {
            EXPECT_EQ((*read)[0].text, "Hello <there> & you");
            // SubRip has no field for a speaker, so the name returns as part of the text.
            EXPECT_EQ((*read)[1].text, "Ann & Co: Two\nlines");
        }
        EXPECT_EQ((*read)[3].text, captions[3].text) << name;
    }
    auto missing = import_captions(dir_ / "none.srt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "file error: No such file or directory (os error 2)");
    // The folder itself is the target, which must be refused with a message of its own.
    auto folder = export_captions(captions, dir_);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "the target is a folder");
}

// What ffmpeg makes of our files: the same cues, starts and durations.
TEST_F(CaptionFiles, FfprobeSeesTheSameCues) {
    // The third cue starts at one hour and lasts 1001 ms, so a wrong hour field or a lost
    // millisecond shows in the output.
    std::vector<Caption> captions = {cue(1000, 2500, "Hello"), cue(3000, 4250, "World", "Ann"),
                                     cue(3'600'000, 3'601'001, "late")};
    for (const char* name : {"probe.srt", "probe.vtt"}) {
        fs::path file = dir_ / name;
        ASSERT_TRUE(export_captions(captions, file));
        // The error stream is joined to the output, so that a complaint from ffprobe appears in
        // the failure text.
        std::string command = "ffprobe -v error -show_packets -show_entries packet=pts_time,duration_time -of csv=p=0 '" +
                              file.string() + "' 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr) << "ffprobe could not be started";
        std::string out;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        // The exit status is known only after the pipe is closed. A shell that finds no ffprobe
        // also ends with a status other than 0.
        ASSERT_EQ(::pclose(pipe), 0) << "ffprobe failed: " << out;
        EXPECT_EQ(out, "1.000000,1.500000\n3.000000,1.250000\n3600.000000,1.001000\n") << name;
    }
}

// The web platform's cue-parsing cases, read by our WebVTT reader: each cue's text is the text
// nodes of its expected tree.
TEST(WebVttConformance, CueTextMatchesTheW3CTrees) {
    const fs::path folder = interchange::testing::shared_interchange() / "webvtt/wpt-cue-parsing";
    ASSERT_TRUE(fs::exists(folder)) << "the shared test files are missing: " << folder;
    size_t agreed = 0;
    std::vector<std::string> differences;
    // Each name stands for a pair: the .vtt holds the cues, the .json the expected trees.
    for (const char* name : {"entities", "tags", "text", "tree-building"}) {
        auto vtt = import_captions(folder / (std::string(name) + ".vtt"));
        ASSERT_TRUE(vtt) << name << ": " << vtt.error();
        std::ifstream in(folder / (std::string(name) + ".json"));
        std::stringstream s;
        s << in.rdbuf();
        auto cases = json::parse(s.str());
        ASSERT_TRUE(cases && cases->is_array()) << name;
        for (size_t i = 0; i < cases->as_array().size(); ++i) {
            const json::Value& c = cases->as_array()[i];
            std::string expected;
            std::string_view tree = c.find("expectedTree")->as_string();
            // A text node is a line "|", indentation and '"', running to a '"' at the end of a
            // line that the next node's "|" (or the end) follows; other lines are elements and
            // attributes.
            for (size_t at = 0; at < tree.size();) {
                // Looks past the "|" at the line's start to the first character of the node; only
                // a quote there marks text. Take the tree | "a" followed by | "b": the first quote
                // is at 2, the closing one at 4 and the newline at 5, so "a" is added and the next
                // round starts at 6.
                size_t first = tree.find_first_not_of(' ', at + 1);
                size_t line_end = tree.find('\n', at);
                if (first != std::string_view::npos && tree[first] == '"') {
                    size_t close = first + 1;
                    for (;; ++close) {
                        // The text itself may hold a quote before a line end, so a candidate that
                        // no "|" follows is passed and the search goes on one character later.
                        close = tree.find("\"\n", close);
                        if (close == std::string_view::npos || close + 2 >= tree.size() || tree[close + 2] == '|')
                            break;
                    }
                    expected += tree.substr(first + 1, close - first - 1);
                    line_end = close + 1;
                }
                at = line_end == std::string_view::npos ? tree.size() : line_end + 1;
            }
            const Caption* found = nullptr;
            for (const Caption& caption : *vtt) {
                // Case i belongs to the cue that starts at second i, so a skipped cue does not
                // shift the cases after it.
                if (caption.start == Rational::integer(static_cast<int64_t>(i)))
                    found = &caption;
            }
            // The marker keeps a missing cue from matching a case whose expected text is empty.
            std::string ours = found ? found->text : "<no cue>";
            if (ours == expected)
                ++agreed;
            else
                differences.push_back(std::string(name) + " " + std::to_string(i));
        }
    }
    // The counts add up to 67, so lost or shortened test files fail here even when nothing
    // differs.
    EXPECT_EQ(agreed, 25u + 28u + 5u + 9u);
    EXPECT_EQ(differences, std::vector<std::string>{});
}

}  // namespace
}  // namespace tavel_app::interchange::captions
