/*
 * Checks the guide catalogue language by language: its structure against a table, its markup after
 * expansion, the cutting steps of both modes, the control names it quotes, and its pictures. The
 * language is shared state that guide_catalogue reads implicitly, so tests set it before building
 * guides and the fixture puts English back afterwards.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "l10n/catalogue.h"
#include "shell/home/guides.h"
#include "shell/home/samples.h"
#include "shell/learn/markup.h"
#include "tavel_app/media/still/decode/still_decoding.h"

namespace shell::home {
namespace {

class Guides : public testing::Test {
  protected:
    // Runs even when an ASSERT leaves a test early in the middle of the language loop, so the next
    // test still starts in English.
    void TearDown() override { l10n::set_language(l10n::Language::English); }
};

// What a guide must carry whatever the language; only the group is language-bound and is compared
// in English alone.
struct Expected {
    const char* key;
    const char* group;  // English; "" for none
    size_t steps;
    const char* sample;
    const char* prepare;
    const char* anchor;
};

// Compared with the catalogue by index, so a guide in another position fails as surely as a
// changed field. A guide added to the catalogue needs its row here too.
constexpr Expected kTable[] = {
    {"start", "", 5, "trip", "edit", "media"},
    {"play", "", 5, "trip", "edit", "viewer"},
    {"cut", "", 5, "trip", "edit", "tools"},
    {"export", "", 4, "trip", "edit", "export"},
    {"titles", "Titles and captions", 5, "trip", "titles tab", "media"},
    {"captions", "Titles and captions", 5, "talk", "captions", "inspector"},
    {"words", "Titles and captions", 5, "talk", "captions", "inspector"},
    {"colour", "Picture and colour", 5, "trip", "colour", "inspector"},
    {"vertical", "Picture and colour", 5, "short", "wide clip", "inspector"},
    {"effects", "Picture and colour", 4, "trip", "effects tab", "media"},
    {"speed", "Picture and colour", 4, "trip", "clip tab", "inspector"},
    {"music", "Sound", 5, "trip", "sound", "inspector"},
    {"volume", "Sound", 5, "trip", "sound", "inspector"},
};

// The element ids the editor window gives its media panel, viewer, tool row, Export button and
// inspector.
const std::set<std::string> kAnchors = {"media", "viewer", "tools", "export", "inspector"};

// Gathers the texts that may hold markup, callouts and group name included; key and keywords are
// left out. It dereferences show_me unchecked, and std::get throws on a block that is none of the
// three kinds, so a new kind of block has to be added here.
std::vector<std::string> texts_of(const learn::Guide& g) {
    std::vector<std::string> all = {g.title, g.summary, g.show_me->callout_title, g.show_me->callout_text};
    if (g.group)
        all.push_back(*g.group);
    for (const auto& block : g.blocks) {
        if (const auto* p = std::get_if<learn::Paragraph>(&block))
            all.push_back(p->text);
        else if (const auto* s = std::get_if<learn::Steps>(&block))
            all.insert(all.end(), s->texts.begin(), s->texts.end());
        else
            all.push_back(std::get<learn::Tip>(block).text);
    }
    return all;
}

TEST_F(Guides, EveryLanguageHasTheThirteenGuidesOfTheTableWithTheirStepsAndShowMe) {
    // Built before the loop changes the language, so it is the English reference for the keywords
    // and for spotting untranslated titles.
    const std::vector<learn::Guide> english = guide_catalogue();
    std::set<std::string> samples;
    for (const auto& s : sample_catalogue())
        samples.insert(s.key);
    for (size_t l = 0; l < l10n::kLanguageCount; ++l) {
        l10n::set_language(static_cast<l10n::Language>(l));
        const std::vector<learn::Guide> guides = guide_catalogue();
        // Fatal, because the loop below indexes kTable and the English guides with the same i.
        ASSERT_EQ(guides.size(), std::size(kTable));
        ASSERT_EQ(guides.size(), kGuideCount);
        std::set<std::string> titles;
        for (size_t i = 0; i < guides.size(); ++i) {
            const learn::Guide& g = guides[i];
            const Expected& want = kTable[i];
            SCOPED_TRACE(testing::Message() << want.key << " in " << l10n::language_name(static_cast<l10n::Language>(l)));
            EXPECT_EQ(g.key, want.key);
            EXPECT_EQ(g.keywords, english[i].keywords);
            EXPECT_EQ(g.group.has_value(), *want.group != '\0');
            // Index 0 is taken as English, the one language whose group names the table holds. For
            // the others only the presence of a group is checked.
            if (l == 0 && g.group) {
                EXPECT_EQ(*g.group, want.group);
            }
            ASSERT_EQ(g.blocks.size(), 3u);
            // The kinds are asserted first because the std::get below would throw on another kind.
            ASSERT_TRUE(std::holds_alternative<learn::Paragraph>(g.blocks[0]));
            ASSERT_TRUE(std::holds_alternative<learn::Steps>(g.blocks[1]));
            ASSERT_TRUE(std::holds_alternative<learn::Tip>(g.blocks[2]));
            EXPECT_EQ(std::get<learn::Steps>(g.blocks[1]).texts.size(), want.steps);
            ASSERT_TRUE(g.show_me);
            EXPECT_EQ(g.show_me->sample, want.sample);
            EXPECT_TRUE(samples.contains(g.show_me->sample));
            EXPECT_EQ(g.show_me->prepare, want.prepare);
            EXPECT_EQ(g.show_me->anchor, want.anchor);
            EXPECT_TRUE(kAnchors.contains(g.show_me->anchor));
            // insert reports false for a title already present; the set is new for each language.
            EXPECT_TRUE(titles.insert(g.title).second) << "two guides titled " << g.title;
            if (l > 0) {
                EXPECT_NE(g.title, english[i].title) << "the title is not translated";
            }
        }
    }
}

// A bracket or a key hint left open, or a brace typed by mistake, would show in the article as
// written; none of them is in any guide text of any language once it is expanded.
TEST_F(Guides, EveryTextExpandsWithoutLeftOverMarkup) {
    for (size_t l = 0; l < l10n::kLanguageCount; ++l) {
        l10n::set_language(static_cast<l10n::Language>(l));
        // Both modes are gathered because two cutting steps differ between them; the default mode
        // alone would leave the advanced texts unexpanded.
        std::vector<learn::Guide> both = guide_catalogue(false);
        for (learn::Guide& g : guide_catalogue(true))
            both.push_back(std::move(g));
        for (const learn::Guide& g : both) {
            for (const std::string& source : texts_of(g)) {
                SCOPED_TRACE(testing::Message() << g.key << " in "
                                                << l10n::language_name(static_cast<l10n::Language>(l)) << ": " << source);
                const learn::GuideText shown = learn::expand_guide_text(source, "Zorvik Video Pro");
                EXPECT_EQ(shown.text.find_first_of("[]{}"), std::string::npos);
                for (const auto& mark : shown.marks)
                    EXPECT_LT(mark.start, mark.end) << "an empty label or key";
            }
        }
    }
}

// The cutting guide tells what the keys do in the mode it is read in: in simple mode C splits at
// once and Delete closes the gap; in advanced mode C picks the Split tool and Delete leaves the gap
// that Shift+Delete closes.
TEST_F(Guides, TheCuttingStepsDescribeTheKeysOfTheModeTheyAreReadIn) {
    for (size_t l = 0; l < l10n::kLanguageCount; ++l) {
        l10n::set_language(static_cast<l10n::Language>(l));
        SCOPED_TRACE(l10n::language_name(static_cast<l10n::Language>(l)));
        // Returns copies of the step texts, since the catalogue it searches lives only for the
        // loop.
        auto cut_steps = [](bool advanced) {
            for (const learn::Guide& g : guide_catalogue(advanced))
                if (g.key == "cut")
                    return std::get<learn::Steps>(g.blocks[1]).texts;
            // ADD_FAILURE records the failure but does not return; the empty result then stops the
            // test at the size check.
            ADD_FAILURE() << "no cutting guide";
            return std::vector<std::string>{};
        };
        const std::vector<std::string> simple = cut_steps(false);
        const std::vector<std::string> advanced = cut_steps(true);
        ASSERT_EQ(simple.size(), 5u);
        ASSERT_EQ(advanced.size(), 5u);
        // The first and fourth steps have no simple variant, so both modes must give the same
        // text. Indices 1 and 2 are the second and third steps, the two that simple_step replaces.
        EXPECT_EQ(simple[0], advanced[0]);
        EXPECT_EQ(simple[3], advanced[3]);
        // Searches the source markup, not the expanded text, so the check does not depend on how a
        // key is written in a language.
        EXPECT_NE(simple[2].find("{key:delete}"), std::string::npos);
        EXPECT_EQ(simple[2].find("{key:shift-delete}"), std::string::npos) << "Shift+Delete does the same here";
        EXPECT_NE(advanced[2].find("{key:shift-delete}"), std::string::npos);
        EXPECT_NE(simple[1].find("{key:secondary-k}"), std::string::npos) << "C splits like Ctrl+K";
        EXPECT_EQ(simple[1].find("{key:v}"), std::string::npos) << "there is no tool to go back from";
    }
    l10n::set_language(l10n::Language::English);
}

// A template because the record tables passed in may differ in type; it needs only an index by
// language and a range of texts.
template <typename Records>
void add_texts(std::set<std::string, std::less<>>& to, const Records& records, size_t language) {
    for (std::string_view t : records[language].texts)
        to.emplace(t);
}

// A guide that names a control must name it as the program shows it in the same language, so a
// renamed button or a translation that drifted from its control shows here. A menu item's
// trailing ellipsis may be left out.
TEST_F(Guides, EveryBracketedNameIsATextTheProgramShowsInThatLanguage) {
    for (size_t l = 0; l < l10n::kLanguageCount; ++l) {
        // Filled anew for each language, so a control name left in another language does not pass
        // by matching that language's texts.
        std::set<std::string, std::less<>> shown;
        add_texts(shown, l10n::kComponentsRecords, l);
        add_texts(shown, l10n::kShellRecords, l);
        add_texts(shown, l10n::kEditorRecords, l);
        add_texts(shown, l10n::kPanelsRecords, l);
        add_texts(shown, l10n::kHomeRecords, l);
        l10n::set_language(static_cast<l10n::Language>(l));
        for (const learn::Guide& g : guide_catalogue()) {
            for (const std::string& source : texts_of(g)) {
                const learn::GuideText expanded = learn::expand_guide_text(source, "Zorvik Video Pro");
                for (const auto& mark : expanded.marks) {
                    // Marks of other kinds, such as keys, name no control and are skipped.
                    if (mark.kind != learn::GuideMark::Kind::label)
                        continue;
                    // start and end are offsets into the expanded text, with end one past the last
                    // byte.
                    const std::string name = expanded.text.substr(mark.start, mark.end - mark.start);
                    EXPECT_TRUE(shown.contains(name) || shown.contains(name + "…"))
                        << "\"" << name << "\" in " << g.key << ", "
                        << l10n::language_name(static_cast<l10n::Language>(l));
                }
            }
        }
    }
}

// Goes from format to size to a full decode, since a readable size does not prove that the picture
// data behind it decodes.
TEST_F(Guides, EveryPictureIsAJpegOf640By400AndTitlesShowsTheTripPoster) {
    namespace still = tavel_app::media::still;
    const auto guides = guide_catalogue();
    for (const learn::Guide& g : guides) {
        SCOPED_TRACE(g.key);
        ASSERT_FALSE(g.picture.empty());
        const auto format = still::decode::sniff_still_format(g.picture);
        ASSERT_TRUE(format);
        const auto size = still::decode::read_still_size(g.picture, *format, {});
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 640u);
        EXPECT_EQ(size->height, 400u);
        EXPECT_TRUE(still::decode::decode_still(g.picture, *format, {}));
    }
    // The poster is taken from the first sample, so the key is asserted before the comparison
    // relies on it.
    const auto trip = sample_catalogue().front();
    ASSERT_EQ(trip.key, "trip");
    // Index 4 is "titles", the one row whose picture comes from the sample media. The comparison
    // covers length and every byte.
    EXPECT_TRUE(std::ranges::equal(guides[4].picture, trip.poster));
}

}  // namespace
}  // namespace shell::home
