/*
 * Tests how guides are prepared, found and remembered. The first part expands guide markup, folds
 * text for searching, and sends one table of guides through order_guides_by_group into
 * search_guides, checking order and scores. The second part covers reading time and step counts.
 * The last part checks the stored list of learned guides against real files in a temporary folder,
 * with a log sink that shows when a read or save failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/stat.h>

#include "logging/log.h"
#include "shell/learn/learned.h"
#include "shell/learn/markup.h"
#include "shell/learn/search.h"

namespace shell::learn {
namespace {

using Kind = GuideMark::Kind;

TEST(ExpandGuideText, LabelsKeysAndTheProductName) {
    const auto import = expand_guide_text(
        "Click [Import] in the [Media] panel or press {key:secondary-i} to add videos, photos and music.", "Zorvik");
    EXPECT_EQ(import.text,
              "Click Import in the Media panel or press \u202F" "Ctrl+I\u202F to add videos, photos and music.");
    ASSERT_EQ(import.marks.size(), 3u);
    // Marks are byte ranges in the expanded text with the end left out: "Click " takes 6 bytes and
    // Import 6 more, giving 6 to 12. The brackets are gone and do not count.
    EXPECT_EQ(import.marks[0], (GuideMark{6, 12, Kind::label}));
    EXPECT_EQ(import.marks[1], (GuideMark{20, 25, Kind::label}));
    EXPECT_EQ(import.marks[2].kind, Kind::key);
    // U+202F takes three bytes in UTF-8, so the key with one on either side is 3 + 6 + 3 = 12
    // bytes long.
    EXPECT_EQ(import.marks[2].end - import.marks[2].start, 12u);
    EXPECT_EQ(import.text.substr(import.marks[2].start, 12), "\u202F" "Ctrl+I\u202F");

    const auto app = expand_guide_text("{app} works in projects. Your clips wait in the [Media] panel on the left.", "Zorvik");
    EXPECT_TRUE(app.text.starts_with("Zorvik works in projects."));
    ASSERT_EQ(app.marks.size(), 1u);
    // The mark has to fit the text after the product name has replaced {app}, not the source.
    EXPECT_EQ(app.text.substr(app.marks[0].start, app.marks[0].end - app.marks[0].start), "Media");
}

TEST(ExpandGuideText, BracketsAndBracesThatAreNotMarkup) {
    struct Case {
        std::string_view source, text;
        std::vector<GuideMark> marks;
    };
    // The first closing bracket ends a label, so an inner opening bracket belongs to it and the
    // last one stays as text. Markup inside a label is not expanded, and unclosed or unknown
    // markup is kept as written. In "é → Ö" the label starts at 2 + 1 + 3 + 1 = 7 and ends at 9.
    // Shift+- with its two spaces takes 13 bytes and Space takes 11, hence 13 to 24.
    const Case cases[] = {
        {"[a [b] c]", "a [b c]", {{0, 4, Kind::label}}},
        {"[{app}]", "{app}", {{0, 5, Kind::label}}},
        {"[]x", "x", {{0, 0, Kind::label}}},
        {"open [ and {key:ctrl-s", "open [ and {key:ctrl-s", {}},
        {"{name} and {n}] ", "{name} and {n}] ", {}},
        {"{key:}", "\u202F\u202F", {{0, 6, Kind::key}}},
        {"é → [Ö]", "é → Ö", {{7, 9, Kind::label}}},
        {"{key:shift--}{key:space}", "\u202FShift+-\u202F\u202FSpace\u202F", {{0, 13, Kind::key}, {13, 24, Kind::key}}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        const auto out = expand_guide_text(c.source, "Zorvik");
        EXPECT_EQ(out.text, c.text) << c.source;
        EXPECT_EQ(out.marks, c.marks) << c.source;
    }
}

// Two separate effects show here: capitals become small, and listed accents are removed. Ŕ gets
// only the first, and Æ becomes æ without being split into two letters.
TEST(FoldForSearch, LowerCaseAndListedAccentsOnly) {
    EXPECT_EQ(fold_for_search("ÀÉÎÕÜ Çà"), "aeiou ca");
    EXPECT_EQ(fold_for_search("Ő ő"), "o o");
    EXPECT_EQ(fold_for_search("Ŕ ŕ"), "ŕ ŕ");  // r with acute is not in the table
    EXPECT_EQ(fold_for_search("× ß Æ"), "× ß æ");
    EXPECT_EQ(fold_for_search("İ"), "i\u0307");  // a full mapping of two characters
}

// The picture and the show-me part stay empty; a guide without a group passes nullopt.
Guide guide(std::string key, std::string title, std::string summary, std::string keywords,
            std::optional<std::string> group = std::nullopt, std::vector<GuideBlock> blocks = {}) {
    Guide g;
    g.key = std::move(key);
    g.title = std::move(title);
    g.summary = std::move(summary);
    g.keywords = std::move(keywords);
    g.group = std::move(group);
    g.blocks = std::move(blocks);
    return g;
}

// Guides with and without a group are mixed, and captions stands apart from titles although both
// share a group, so the order of the table differs from the order of display.
std::vector<Guide> table() {
    const std::string tc = "Titles and captions", pc = "Picture and colour", snd = "Sound";
    return {
        guide("start", "Start a video", "Import clips, put them in the timeline and play them.",
              "begin first video import media timeline project", std::nullopt,
              {Paragraph{"{app} works in projects."}, Steps{{"Press {key:space} to play and pause."}},
               Tip{"Double-click a clip in the [Media] panel."}}),
        guide("titles", "Add a title", "Put words on the picture and choose how they come in.",
              "title text lower third credits font animation", tc),
        guide("play", "Play and find your way", "Play, step frame by frame and jump from cut to cut.",
              "play pause jkl shuttle frame step playhead timecode"),
        guide("colour", "Fix the colour of a clip", "Make a clip lighter, warmer or more colourful, or give it a look.",
              "color colour grading correction lumetri look lut exposure", pc),
        guide("cut", "Cut and trim clips", "Split clips, take out what you do not need and fine-tune the cuts.",
              "split trim razor ripple delete roll slip slide blade"),
        guide("volume", "Set the volume and fades", "Balance clip volumes, fade sound in and out and clean up a voice.",
              "volume gain fade loudness lufs normalize mute eq voice", snd),
        guide("captions", "Add captions", "Have the speech written out as captions, import a file or type them.",
              "captions subtitles srt vtt transcribe speech to text burn in", tc),
        guide("export", "Export your video", "Pick where the video is going and save a file made for it.",
              "export render youtube instagram tiktok reels queue mp4"),
        guide("trimmer", "Speed up", "Trim tricks, told in the summary.", "speed", pc),
    };
}

TEST(OrderGuides, GrouplessFirstThenGroupsInFirstOrder) {
    std::vector<std::string> keys;
    for (const auto& g : order_guides_by_group(table()))
        keys.push_back(g.key);
    // The groups follow in the order titles, colour, volume, as each first occurs in the table.
    // captions moves up to titles, and trimmer follows colour.
    EXPECT_EQ(keys, (std::vector<std::string>{"start", "play", "cut", "export", "titles", "captions", "colour",
                                               "trimmer", "volume"}));
}

TEST(SearchGuides, ScoresAndOrder) {
    const auto guides = order_guides_by_group(table());
    // Gives the key and score of the best hit, or an empty key with score 0 when nothing matches,
    // so a missing hit fails the comparison instead of reading past the end.
    const auto first = [&](std::string_view query) {
        const auto hits = search_guides(guides, query, "Zorvik");
        return hits.empty() ? std::pair<std::string, std::uint32_t>{} : std::pair{hits[0].guide->key, hits[0].score};
    };
    // The place of the match decides the score. "cu" opens the title "Cut and trim clips" and gets
    // 5, while "trim" further into the same title gets 3. In the guide trimmer the word occurs
    // only in the summary, which gives 1.
    EXPECT_EQ(first("Trim"), (std::pair<std::string, std::uint32_t>{"cut", 3}));
    EXPECT_EQ(first("cu"), (std::pair<std::string, std::uint32_t>{"cut", 5}));
    // The two words are found in different fields: "colour" in the title, "grading" only in the
    // keywords.
    EXPECT_EQ(first("colour grading"), (std::pair<std::string, std::uint32_t>{"colour", 4}));
    // Capitals, accents and a doubled space must make no difference to the result above.
    EXPECT_EQ(first("CÔLOUR  GRÄDING"), (std::pair<std::string, std::uint32_t>{"colour", 4}));

    const auto trim = search_guides(guides, "Trim", "Zorvik");
    ASSERT_EQ(trim.size(), 2u);
    EXPECT_EQ(trim[1].guide->key, "trimmer");
    EXPECT_EQ(trim[1].score, 1u);

    // Both words needed: "grading" alone is only in one guide, "lumetri pause" in none.
    EXPECT_TRUE(search_guides(guides, "lumetri pause", "Zorvik").empty());
    // The body is searched in its shown form: the product name and key names, not the markup.
    EXPECT_EQ(first("zorvik"), (std::pair<std::string, std::uint32_t>{"start", 1}));
    EXPECT_EQ(first("space"), (std::pair<std::string, std::uint32_t>{"start", 1}));
    // The markup was replaced before searching, so its source form is not found.
    EXPECT_TRUE(search_guides(guides, "{app}", "Zorvik").empty());

    // Equal scores keep display order: a group-less guide before one of a group.
    const auto add = search_guides(guides, "add", "Zorvik");
    // The size is asserted before indexing; more guides than the ones named may match.
    ASSERT_GE(add.size(), 2u);
    EXPECT_EQ(add[0].guide->key, "titles");
    EXPECT_EQ(add[1].guide->key, "captions");
    // start comes first in display order but third here, since it has the word only in its summary
    // while cut and colour have it in their titles. Score goes before display order.
    const auto clip = search_guides(guides, "clip", "Zorvik");
    ASSERT_GE(clip.size(), 3u);
    EXPECT_EQ(clip[0].guide->key, "cut");
    EXPECT_EQ(clip[1].guide->key, "colour");
    EXPECT_EQ(clip[2].guide->key, "start");

    EXPECT_TRUE(is_blank_query("  \t\u3000"));
    // A query of nothing but white space, here a no-break space, matches no guide.
    EXPECT_FALSE(match_guide(" \u00A0", "Start", "anything"));
}

TEST(GuideMeta, ReadingTimeCountsSummaryAndBodyWordsAndStepsAddUp) {
    // The no-break space, the ideographic space and the line separator all part words, and white
    // space at the ends adds none.
    EXPECT_EQ(count_words(" a\u00A0b\u3000c\u2028d\t\u00A0 "), 4u);
    EXPECT_EQ(count_words("\u200B"), 1u);  // zero width space is not white space
    const auto words = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += "word ";
        return text;
    };
    struct Case {
        std::size_t summary, paragraph, step, tip;
        std::uint32_t minutes;
    };
    // The expected values fit 160 words a minute, rounded up, with a minimum of 1. 1 + 100 + 30 +
    // 29 = 160 words still make one minute, one word more makes two, and 321 make three.
    for (const Case c : {Case{0, 0, 0, 0, 1}, Case{1, 159, 0, 0, 1}, Case{1, 100, 30, 29, 1}, Case{1, 100, 30, 30, 2},
                         Case{0, 320, 0, 0, 2}, Case{0, 0, 321, 0, 3}}) {
        Guide g;
        g.title = words(500);  // the title is not read
        g.summary = words(c.summary);
        g.blocks = {Paragraph{words(c.paragraph)}, Steps{{words(c.step)}}, Tip{words(c.tip)}};
        EXPECT_EQ(guide_minutes(g), c.minutes) << c.summary + c.paragraph + c.step + c.tip;
    }
    // 3 + 4 = 7: the steps of both lists add up, and the paragraph between them does not count.
    Guide two_lists;
    two_lists.blocks = {Steps{{"a", "b", "c"}}, Paragraph{"x"}, Steps{{"d", "e", "f", "g"}}};
    EXPECT_EQ(guide_step_count(two_lists), 7u);
    EXPECT_EQ(guide_step_count(Guide{}), 0u);
}

TEST(LearnedText, ParsesOnlyAnArrayOfStrings) {
    EXPECT_EQ(parse_learned(" [ \"start\" ,\r\n\t\"play\" ] \n"), (std::set<std::string>{"play", "start"}));
    EXPECT_EQ(parse_learned("[]"), std::set<std::string>{});
    // The whole text is refused for one wrong element, for anything after the array, for a byte
    // order mark in front, for a trailing comma and for a byte that is not UTF-8.
    for (std::string_view bad : {"[\"start\", 1]", "{\"a\": \"start\"}", "\"start\"", "[\"start\"] x",
                                 "\xEF\xBB\xBF[\"start\"]", "[\"start\",]", "", "[\"\xFF\"]"})
        EXPECT_FALSE(parse_learned(bad)) << bad;
    // The set sorts the keys, so "st" comes before "start"; no line break follows the closing
    // bracket.
    EXPECT_EQ(learned_to_json({"start", "cut", "st"}), "[\n  \"cut\",\n  \"st\",\n  \"start\"\n]");
}

// Reads the bytes unchanged, so tests can compare line breaks exactly.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps only the lines logged for the guides, so messages from other parts do not upset the
// counts.
struct Records : logging::RecordSink {
    std::vector<std::string> lines;
    void write(logging::Level, std::string_view target, std::string_view line) override {
        if (target == "shell::learn")
            lines.emplace_back(line);
    }
};

// Gives each test its own folder, named after the test. It is cleared beforehand as well, in case
// an earlier run ended before its cleanup.
class LearnedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("learned-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
    }
    // The store is given a function that returns the folder. The lambda holds its own copy of the
    // path, so it does not depend on the fixture.
    LearnedGuides store() {
        return LearnedGuides([d = dir] { return std::optional(d); });
    }
    std::filesystem::path dir;
};

TEST_F(LearnedStore, KeepsUnknownKeysSortedAndWritesOncePerNewGuide) {
    // Written on one line, unlike the form the store saves, so any rewrite would show in the text.
    std::ofstream(dir / "learned.json") << "[\"zz-gone\", \"start\"]\n";
    auto learned = store();
    EXPECT_TRUE(learned.contains("start"));
    EXPECT_FALSE(learned.add("start"));
    EXPECT_EQ(slurp(dir / "learned.json"), "[\"zz-gone\", \"start\"]\n");  // untouched

    // A new key writes the whole list again, sorted, and the key that belongs to no guide is kept.
    EXPECT_TRUE(learned.add("cut"));
    EXPECT_EQ(slurp(dir / "learned.json"), "[\n  \"cut\",\n  \"start\",\n  \"zz-gone\"\n]");
    // With the file gone, a second write would be visible as a new file.
    std::filesystem::remove(dir / "learned.json");
    EXPECT_FALSE(learned.add("cut"));  // already read: no second write
    EXPECT_FALSE(std::filesystem::exists(dir / "learned.json"));
    // The file is read once: a later outside change is not seen.
    std::ofstream(dir / "learned.json") << "[\"volume\"]";
    EXPECT_FALSE(learned.contains("volume"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    // Nothing else may be left in the folder, such as a temporary file from saving.
    EXPECT_EQ(left, std::vector<std::string>{"learned.json"});
}

TEST_F(LearnedStore, MissingOrDamagedFileIsEmpty) {
    EXPECT_TRUE(store().keys().empty());
    std::ofstream(dir / "learned.json") << "[\"start\"] trailing";
    EXPECT_TRUE(store().keys().empty());
    // Without a data folder the keys are still kept in memory for as long as the object lives.
    LearnedGuides nowhere([] { return std::optional<std::filesystem::path>{}; });
    EXPECT_TRUE(nowhere.add("start"));
    EXPECT_TRUE(nowhere.contains("start"));
}

TEST_F(LearnedStore, AFileThatCouldNotBeReadIsNeverSavedOver) {
    // A FIFO stands in for a file that exists but cannot be read. It also shows a save, which
    // would put a regular file in its place.
    ASSERT_EQ(::mkfifo((dir / "learned.json").c_str(), 0600), 0);
    auto records = std::make_shared<Records>();
    // The former sink is kept and put back before the checks, so later tests log as before.
    auto old = logging::set_record_sink(records);
    auto learned = store();
    EXPECT_TRUE(learned.add("start"));
    EXPECT_TRUE(learned.add("cut"));
    logging::set_record_sink(old);
    EXPECT_TRUE(learned.contains("start"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "learned.json"));
    // Two keys were added, yet only one line is expected: the failure is logged once, not for each
    // key.
    ASSERT_EQ(records->lines.size(), 1u);
    EXPECT_NE(records->lines[0].find("learned.json"), std::string::npos) << records->lines[0];
}

TEST_F(LearnedStore, AFailedSaveIsLoggedAndTheKeyKept) {
    // A data folder that cannot be made (a file stands in its place) fails even for root.
    std::ofstream(dir / "blocked") << "x";
    auto records = std::make_shared<Records>();
    auto old = logging::set_record_sink(records);
    LearnedGuides learned([d = dir] { return std::optional(d / "blocked" / "data"); });
    EXPECT_TRUE(learned.add("start"));
    logging::set_record_sink(old);
    EXPECT_TRUE(learned.contains("start"));
    ASSERT_EQ(records->lines.size(), 1u);
    EXPECT_NE(records->lines[0].find("learned guides: "), std::string::npos) << records->lines[0];
    // The key counts as learned although it was not saved, so adding it again tries no second save
    // and logs nothing more.
    EXPECT_FALSE(learned.add("start"));
    EXPECT_EQ(records->lines.size(), 1u);
}

}  // namespace
}  // namespace shell::learn
