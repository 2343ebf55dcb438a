/*
 * Checks shaping in layers, from shape_glyphs on a single face up to shape_paragraph with font
 * fallback. The lower tests open font files by path and compare glyphs with hb-shape or with
 * hand-counted results, and the shape_run tests add an ItemizedRun and a small-caps probe built by
 * hand. The upper tests look fonts up by family through context(), whose fallback cache grows as
 * characters are searched, so checks on its size compare with a count taken in the same test.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "json/json.h"
#include "text/fonts/test_fonts.h"
#include "text/shaping/shaping.h"
#include "text/unicode/unicode.h"

namespace text::shaping {
namespace {

using model::make_tag;
using model::TextRun;
using model::TextStyle;

fonts::FontContext& context() {
    return fonts::testing::test_context(ZVP_TEST_OUTPUT);
}
std::string font_file(const char* name) {
    return fonts::testing::test_font_folder(ZVP_TEST_OUTPUT) + "/files/" + name;
}

// Opens a face straight from a file, without the font context, and returns null when that fails.
// Each font made here gets the same id, 1, and an empty family name, so these fonts can't be told
// apart by id; tests that compare ids or family names of different fonts resolve them through
// context() instead.
FontRef open_font(const std::string& path, uint32_t index,
                  std::vector<model::VariationSetting> variations = {}) {
    auto face = fonts::Face::open(fonts::FontData::read_file(path), index);
    if (!face)
        return nullptr;
    if (!variations.empty())
        face = face->at_coordinates(face->normalized_coordinates(variations));
    return fonts::build_font_metrics(face, 1, index, "", false, std::nullopt);
}

// One row drives both sides of the comparison: the fields are turned into ShapingParams for
// shape_glyphs and pasted into an hb-shape command line. The index picks the face inside a
// collection file.
struct HbCase {
    const char* font;
    uint32_t index;
    const char* text;
    const char* features;    // hb-shape syntax, also parsed into ours
    const char* variations;  // "wght=700"
    const char* script;
    const char* language;
    bool rtl;
    bool upper;
};

// Reads a comma-separated list in which a bare tag means 1, a leading minus means 0 and "=" gives
// a number. "-liga,-kern" becomes liga 0 and kern 0, and "tnum,ss01" becomes two features of value
// 1. An empty list gives no features. Each one covers the whole text.
std::vector<FontFeature> parse_features(std::string_view list) {
    std::vector<FontFeature> out;
    while (!list.empty()) {
        auto comma = list.find(',');
        // For the last item find returns npos, and substr then takes all that is left.
        auto item = list.substr(0, comma);
        uint32_t value = 1;
        if (item[0] == '-') {
            value = 0;
            item.remove_prefix(1);
        }
        if (auto eq = item.find('='); eq != std::string_view::npos) {
            value = uint32_t(std::stoul(std::string(item.substr(eq + 1))));
            item = item.substr(0, eq);
        }
        out.push_back({make_tag(item), value, 0, 0xFFFFFFFF});
        list = comma == std::string_view::npos ? "" : list.substr(comma + 1);
    }
    return out;
}

// Shapes each row with shape_glyphs and with the hb-shape tool, then requires the same glyphs in
// the same order, with positions equal to within a thousandth of a pixel.
TEST(ShapeGlyphs, AgreeWithHbShape) {
    const HbCase cases[] = {
        {"DejaVuSans.ttf", 0, "office affine AVAWAY", "", "", "Latn", "en", false, false},
        {"DejaVuSans.ttf", 0, "office affine AVAWAY", "-liga,-kern", "", "Latn", "en", false, false},
        {"LinLibertine_R.otf", 0, "Small Caps Title", "smcp,c2sc", "", "Latn", "en", false, false},
        {"Inter-roman.var.ttf", 0, "Weights of Inter", "", "wght=700", "Latn", "en", false, false},
        {"Inter-roman.var.ttf", 0, "Weights of Inter", "", "wght=250", "Latn", "en", false, false},
        {"NotoSansArabic-Regular.ttf", 0, "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd9\x83\xd9\x85",
         "", "", "Arab", "ar", true, false},
        {"NotoSansDevanagari-Regular.ttf", 0,
         "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80", "", "", "Deva", "hi",
         false, false},
        {"NotoSansCJK-Regular.ttc", 1,
         "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 \xed\x85\x8d\xec\x8a\xa4\xed\x8a\xb8", "", "", "Hang", "ko",
         false, false},
        {"DejaVuSans.ttf", 0,
         "stra\xc3\x9f"
         "e",
         "", "", "Latn", "de", false, true},
        {"DejaVuSans.ttf", 0, "istanbul", "", "", "Latn", "tr-TR", false, true},
        // Hebrew with niqqud, Thai, Vietnamese stacked marks, emoji sequences, CJK forms chosen by
        // locale, and Inter's figure and stylistic sets.
        {"NotoSansHebrew-Regular.ttf", 0, "\xd7\xa9\xd7\x81\xd6\xb8\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d", "",
         "", "Hebr", "he", true, false},
        {"NotoSansThai-Regular.ttf", 0, "\xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\xa9\xe0\xb8\xb2\xe0\xb9\x84"
         "\xe0\xb8\x97\xe0\xb8\xa2\xe0\xb8\x99\xe0\xb9\x89\xe0\xb8\xb3", "", "", "Thai", "th", false, false},
        {"DejaVuSans.ttf", 0, "Tie\xcc\x82\xcc\x81ng Vie\xcc\xa3\xcc\x82t", "", "", "Latn", "vi", false, false},
        {"NotoColorEmoji.ttf", 0,
         "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x9a\x80\xf0\x9f\x87\xab\xf0\x9f\x87\xb7"
         "1\xef\xb8\x8f\xe2\x83\xa3",
         "", "", "Zyyy", "en", false, false},
        {"NotoSansCJK-Regular.ttc", 0, "\xe7\x9b\xb4\xe9\xaa\xa8", "", "", "Hani", "ja", false, false},
        {"NotoSansCJK-Regular.ttc", 0, "\xe7\x9b\xb4\xe9\xaa\xa8", "", "", "Hani", "zh-Hans", false, false},
        {"Inter-roman.var.ttf", 0, "0123 al1", "tnum,ss01", "", "Latn", "en", false, false},
    };
    for (const auto& c : cases) {
        std::string path = font_file(c.font);
        std::vector<model::VariationSetting> vars;
        // A row holds at most one setting, with a tag of exactly four letters: "wght=700" splits
        // into "wght" and, from index 5, 700.
        if (*c.variations) {
            std::string v = c.variations;
            vars.push_back({make_tag(v.substr(0, 4)), std::stof(v.substr(5))});
        }
        FontRef font = open_font(path, c.index, vars);
        ASSERT_TRUE(font) << path;
        ShapingParams params;
        params.features = parse_features(c.features);
        params.locale = c.language;
        params.script = unicode::script_tag(c.script);
        // hb-shape is given no font size and so answers in font units; its numbers are multiplied
        // by this same factor below. An advance of 1000 units must come out as 12.5 pixels.
        params.scale = 0.0125f;
        params.upper_case = c.upper;
        std::string text = c.text;
        auto ours = shape_glyphs(text, 0, text.size(), font->face, params, c.rtl ? 1 : 0, 12);

        std::string shaped_text = text;
        // hb-shape does no casing, so it gets the upper-cased text ready-made. In Turkish a small
        // i becomes the dotted capital U+0130, and the German sharp s becomes two letters. A new
        // upper-cased row needs its own text here, as the choice looks only at the language.
        if (c.upper)
            shaped_text = std::string(c.language).starts_with("tr") ? "\xc4\xb0STANBUL" : "STRASSE";
        // The options shape the JSON that is read below: without glyph names "g" is a number, and
        // with UTF-8 clusters "cl" is a byte offset like ours. Features, variations, path and text
        // stand in single quotes, so no row may contain one.
        std::string command = "hb-shape --output-format=json --no-glyph-names --utf8-clusters --face-index=" +
                              std::to_string(c.index) + " --script=" + c.script +
                              " --language=" + c.language + " --direction=" + (c.rtl ? "rtl" : "ltr") +
                              " --features='" + c.features + "' --variations='" + c.variations + "' '" +
                              path + "' '" + shaped_text + "'";
        auto parsed = json::parse(fonts::testing::run_command(command));
        ASSERT_TRUE(parsed) << command;
        const auto& theirs = parsed->as_array();
        // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
        ASSERT_EQ(ours.size(), theirs.size()) << c.text << " " << c.features;
        for (size_t i = 0; i < ours.size(); ++i) {
            const auto& g = theirs[i];
            // Dereferences the lookup and the conversion unchecked, so each key asked for has to
            // be present in hb-shape's output as a number.
            auto num = [&](const char* key) { return *g.find(key)->to_f64(); };
            EXPECT_EQ(ours[i].glyph, uint32_t(num("g"))) << c.text << " glyph " << i;
            // Upper-cased rows can't be compared by cluster: hb-shape counts bytes in the capitals
            // it was given, while ours point into the source. For the two S of the sharp s it
            // reports 4 and 5, ours are 4 and 4.
            if (!c.upper) {
                EXPECT_EQ(ours[i].cluster, uint64_t(num("cl"))) << c.text << " glyph " << i;
            }
            EXPECT_NEAR(ours[i].advance, num("ax") * 0.0125, 1e-3) << c.text << " glyph " << i;
            EXPECT_NEAR(ours[i].x_offset, num("dx") * 0.0125, 1e-3) << c.text << " glyph " << i;
            // The sign flips because hb-shape's y grows upwards and ShapedGlyph's grows downwards.
            EXPECT_NEAR(ours[i].y_offset, -num("dy") * 0.0125, 1e-3) << c.text << " glyph " << i;
        }
    }
}

// The sharp s takes bytes 4 and 5 of the source and grows into two capitals, so seven glyphs come
// from six characters. Both S must point at byte 4, and the E after them at byte 6, not at a
// position in the longer upper-cased text.
TEST(ShapeGlyphs, UpperCasingMapsClustersToTheSourceCharacter) {
    FontRef font = open_font(font_file("DejaVuSans.ttf"), 0);
    ShapingParams params;
    params.upper_case = 1;
    params.script = unicode::script_tag("Latn");
    std::string text =
        "stra\xc3\x9f"
        "e";
    auto glyphs = shape_glyphs(text, 0, text.size(), font->face, params, 0, 12);
    ASSERT_EQ(glyphs.size(), 7u);
    EXPECT_EQ(glyphs[4].cluster, 4u);
    EXPECT_EQ(glyphs[5].cluster, 4u);
    EXPECT_EQ(glyphs[6].cluster, 6u);

    params.locale = "en";
    auto english = shape_glyphs("istanbul", 0, 8, font->face, params, 0, 12);
    // A one-letter locale that merely starts like "tr" must not select Turkish casing, so the
    // first glyph is the plain capital I, as in English.
    params.locale = "t";
    auto short_locale = shape_glyphs("istanbul", 0, 8, font->face, params, 0, 12);
    EXPECT_EQ(english[0].glyph, font->face->glyph_for('I'));
    EXPECT_EQ(short_locale[0].glyph, font->face->glyph_for('I'));
}

// The text holds a soft hyphen, a zero-width space, a byte order mark and a tab between two
// letters. The first three must take no space, while the tab must take some. The second half
// checks that tracking is added once for a cluster and not once for a character.
TEST(ShapeGlyphs, InvisibleCharactersAndTracking) {
    FontRef font = open_font(font_file("DejaVuSans.ttf"), 0);
    ShapingParams params;
    params.script = unicode::script_tag("Latn");
    std::string text = "a\xc2\xad\xe2\x80\x8b\xef\xbb\xbf\tb";
    auto glyphs = shape_glyphs(text, 0, text.size(), font->face, params, 0, 12);
    for (const auto& g : glyphs) {
        // The cluster is a byte offset into the text, so decoding there gives the character a
        // glyph came from, whatever the number of glyphs.
        char32_t c = unicode::decode(text, g.cluster);
        if (c == 0xAD || c == 0x200B || c == 0xFEFF) {
            EXPECT_EQ(g.advance, 0) << std::hex << uint32_t(c);
        }
        if (c == '\t') {
            EXPECT_GT(g.advance, 0);
        }
    }

    params.tracking = 2;
    // Works on a copy with tracking set to 0, since params already carries 2 at this point and is
    // captured by reference.
    auto plain = [&](std::string_view t) {
        ShapingParams p = params;
        p.tracking = 0;
        return shape_glyphs(t, 0, t.size(), font->face, p, 0, 12);
    };
    // The three letters form one ligature glyph, which grows by 2 pixels and not by 6.
    auto ligature = shape_glyphs("ffi", 0, 3, font->face, params, 0, 12);
    ASSERT_EQ(ligature.size(), 1u);
    EXPECT_FLOAT_EQ(ligature[0].advance, plain("ffi")[0].advance + 2);
    // A q with U+0301 has no precomposed character, so the letter and the mark stay two glyphs of
    // one cluster.
    auto mark = shape_glyphs("q\xcc\x81", 0, 3, font->face, params, 0, 12);
    ASSERT_EQ(mark.size(), 2u);
    EXPECT_EQ(mark[0].cluster, mark[1].cluster);
    float total = mark[0].advance + mark[1].advance;
    auto untracked = plain("q\xcc\x81");
    // The cluster ends with the mark, whose advance is 0: marks never receive tracking.
    EXPECT_EQ(mark[1].advance, 0);
    EXPECT_FLOAT_EQ(total, untracked[0].advance + untracked[1].advance);
}

// A long grapheme cluster reaches the engine cut every 30 characters that continue it, by an
// invisible character that counts as the character before it, upper-cased or not, whatever the
// marks' combining class (the Thai and Devanagari vowel signs are of class 0); the text after the
// cluster keeps its clusters.
TEST(ShapeGlyphs, LongClustersAreCutForTheEngine) {
    // A row supplies a base letter and a mark that is repeated a hundred times after it to build
    // one very long cluster.
    struct Case {
        const char* font;
        const char* script;
        const char* base;
        const char* mark;
    };
    const Case cases[] = {
        {"DejaVuSans.ttf", "Latn", "q", "\xcc\x81"},                 // no precomposed form swallows it
        {"NotoSansThai-Regular.ttf", "Thai", "\xe0\xb8\x81", "\xe0\xb8\xb1"},  // U+0E01 U+0E31
        {"NotoSansDevanagari-Regular.ttf", "Deva", "\xe0\xa4\x95", "\xe0\xa5\x81"},  // U+0915 U+0941
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FontRef font = open_font(font_file(c.font), 0);
        ASSERT_TRUE(font);
        ShapingParams params;
        params.script = unicode::script_tag(c.script);
        std::string text = c.base;
        for (int i = 0; i < 100; ++i)
            text += c.mark;
        text += " b";
        // Casing rewrites the text before it is shaped, so the cuts and the byte offsets are
        // checked with it both off and on.
        for (uint8_t upper : {uint8_t(0), uint8_t(1)}) {
            params.upper_case = upper;
            auto glyphs = shape_glyphs(text, 0, text.size(), font->face, params, 0, 12);
            // The sum is the letter, its hundred marks, the cuts after 30, 60 and 90 marks, then
            // the space and the b: 106 glyphs.
            ASSERT_EQ(glyphs.size(), 1u + 100 + 3 + 2) << "three cuts among the hundred marks";
            float marks_advance = 0;
            // Leaves out the last two glyphs, the space and the b, which are checked after the
            // loop. The glyphs before them must have clusters below text.size() - 2, the byte of
            // the space.
            for (size_t i = 0; i + 2 < glyphs.size(); ++i) {
                EXPECT_LT(glyphs[i].cluster, text.size() - 2);
                // A boundary search that returns its own starting point shows that the cluster
                // lies at the start of a character. An inserted cut must not leave an offset in
                // the middle of a mark's bytes.
                EXPECT_EQ(unicode::next_boundary(text, glyphs[i].cluster), glyphs[i].cluster);
                // Glyph 0 is the base letter, the only one here that is allowed a width.
                if (i > 0)
                    marks_advance += glyphs[i].advance;
            }
            EXPECT_EQ(marks_advance, 0) << "marks and cuts take no space";
            EXPECT_EQ(glyphs.back().cluster, text.size() - 1);
            EXPECT_EQ(glyphs[glyphs.size() - 2].cluster, text.size() - 2);
        }
        params.upper_case = 0;
        // Two marks are far below the limit of 30, so nothing is inserted: letter, two marks,
        // space and b make 5 glyphs.
        std::string short_run = std::string(c.base) + c.mark + c.mark + " b";
        EXPECT_EQ(shape_glyphs(short_run, 0, short_run.size(), font->face, params, 0, 12).size(), 5u);
    }
}

// Only the cut clusters are shaped without dotted circles: a lone vowel sign elsewhere in the
// run, before or after a cut cluster, shows its dotted circle as it does without one.
TEST(ShapeGlyphs, ALoneMarkKeepsItsDottedCircleBesideACutCluster) {
    FontRef font = open_font(font_file("NotoSansDevanagari-Regular.ttf"), 0);
    ASSERT_TRUE(font);
    ShapingParams params;
    params.script = unicode::script_tag("Deva");
    const std::string lone = " \xe0\xa4\xbf";  // a space, U+093F
    std::string long_cluster = "\xe0\xa4\x95";  // U+0915 and forty U+0941
    for (int i = 0; i < 40; ++i)
        long_cluster += "\xe0\xa5\x81";
    // The reference result: the sign has no letter to attach to after the space, so a dotted
    // circle appears as a third glyph for two characters.
    const auto alone = shape_glyphs(lone, 0, lone.size(), font->face, params, 0, 12);
    ASSERT_EQ(alone.size(), 3u) << "the space, the dotted circle and the sign";
    for (const bool after : {true, false}) {
        SCOPED_TRACE(after ? "after" : "before");
        const std::string text = after ? long_cluster + lone : lone + long_cluster;
        const auto glyphs = shape_glyphs(text, 0, text.size(), font->face, params, 0, 12);
        // The letter and the forty signs take 3 bytes each, so the lone part starts at byte 123
        // when it comes after them, and at 0 otherwise.
        const size_t lone_at = after ? long_cluster.size() : 0;
        std::vector<uint32_t> lone_glyphs;
        size_t cut_glyphs = 0;
        for (const ShapedGlyph& g : glyphs) {
            // Sorting by cluster rather than by glyph position works for both orders of the text.
            // The dotted circle counts as lone too, because its cluster lies in the lone part.
            if (g.cluster >= lone_at && g.cluster < lone_at + lone.size())
                lone_glyphs.push_back(g.glyph);
            else
                ++cut_glyphs;
        }
        EXPECT_EQ(lone_glyphs, (std::vector<uint32_t>{alone[0].glyph, alone[1].glyph, alone[2].glyph}));
        // Forty signs pass the limit of 30 only once, which makes 42 glyphs; a stray dotted circle
        // would raise the count.
        EXPECT_EQ(cut_glyphs, 1u + 40 + 1) << "the letter, its marks and one cut, no dotted circle";
    }
}

// The letter beh changes its form with its neighbours. Shaping only bytes 2 to 4 of two beh must
// still see the first one and pick a joined form, unlike a beh on its own. The cluster stays an
// offset into the whole text, 2 and not 0, and an empty range gives no glyphs.
TEST(ShapeGlyphs, ContextReachesAcrossTheRangeUnlessUpperCased) {
    FontRef font = open_font(font_file("NotoSansArabic-Regular.ttf"), 0);
    ShapingParams params;
    params.script = unicode::script_tag("Arab");
    std::string text = "\xd8\xa8\xd8\xa8";  // two beh: initial and final forms when joined
    auto alone = shape_glyphs("\xd8\xa8", 0, 2, font->face, params, 1, 12);
    auto joined = shape_glyphs(text, 2, 4, font->face, params, 1, 12);
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_NE(alone[0].glyph, joined[0].glyph);
    EXPECT_EQ(joined[0].cluster, 2u);
    EXPECT_TRUE(shape_glyphs(text, 2, 2, font->face, params, 1, 12).empty());
}

// Builds the run that itemization would otherwise supply: the whole text, span 0, Latin script,
// left to right, no synthetic small capitals. The values are positional, so they must follow the
// member order of ItemizedRun.
ItemizedRun run_over(std::string_view text, FontRef font) {
    return {0, text.size(), 0, std::move(font), unicode::script_tag("Latn"), 0, 0};
}

// Goes through the values shape_run derives from a style, one at a time: the clamped size, the
// raised and lowered positions, the order of features, tracking and upper-casing.
TEST(ShapeRun, SizeFeaturesAndOffsets) {
    FontRef font = open_font(font_file("DejaVuSans.ttf"), 0);
    SmallCapsProbe probe;
    std::string text = "Ab";
    struct Case {
        float size;
        uint8_t position;
        float shift;
        float want_size;
    } sizes[] = {{0, 0, 0, 0.1f}, {-3, 0, 0, 0.1f}, {50000, 0, 0, 10000}};
    for (auto c : sizes) {
        TextStyle style{.size = c.size};
        EXPECT_FLOAT_EQ(shape_run(text, run_over(text, font), style, probe).size, c.want_size);
    }
    // The glyphs shrink, but the offset is taken from the full 20 pixels. It is negative because a
    // superscript moves up.
    TextStyle sup{.size = 20, .vertical_position = 1};
    auto up = shape_run(text, run_over(text, font), sup, probe);
    EXPECT_FLOAT_EQ(up.size, 20 * font->superscript_size);
    EXPECT_FLOAT_EQ(up.vertical_offset, -font->superscript_offset * 20);
    // A baseline shift raises the text, so its 2 pixels are taken off the downward offset of the
    // subscript.
    TextStyle sub{.size = 20, .baseline_shift = 2, .vertical_position = 2};
    auto down = shape_run(text, run_over(text, font), sub, probe);
    EXPECT_FLOAT_EQ(down.vertical_offset, font->subscript_offset * 20 - 2);

    // The features from the style's switches come first and its explicit list last, so liga
    // appears twice, as 0 and then as 1. The comparison checks order as well as content.
    TextStyle off{.features = {{make_tag("liga"), 1}}, .ligatures = 0, .kerning_off = 1};
    auto shaped = shape_run(text, run_over(text, font), off, probe);
    std::vector<FontFeature> want = {
        {make_tag("kern"), 0}, {make_tag("liga"), 0}, {make_tag("clig"), 0}, {make_tag("liga"), 1}};
    EXPECT_EQ(shaped.params.features, want);

    // 20 * 100 / 1000 gives 2 pixels, and the horizontal scale of 1.5 widens them to 3.
    TextStyle tracked{.size = 20, .tracking = 100, .horizontal_scale = 1.5f};
    EXPECT_FLOAT_EQ(shape_run(text, run_over(text, font), tracked, probe).params.tracking, 3);

    TextStyle caps{.caps = 1};
    auto upper = shape_run("ab", run_over("ab", font), caps, probe);
    EXPECT_EQ(upper.glyphs[0].glyph, font->face->glyph_for('A'));
}

// Covers both ways to small capitals. Without a real set in the font, the run is upper-cased and
// shrunk by the ratio of x-height to cap height: 500 to 700 is used as it is, 300 to 700 (0.43)
// rises to 0.6 and 650 to 700 (0.93) falls to 0.85. With a real set, features do the work.
TEST(ShapeRun, SmallCapitals) {
    FontRef base = open_font(font_file("DejaVuSans.ttf"), 0);
    SmallCapsProbe probe;
    struct Case {
        float x_height, cap_height, factor;
    } cases[] = {{500, 700, 500.f / 700}, {300, 700, 0.6f}, {650, 700, 0.85f}};
    for (auto c : cases) {
        // The metrics are changed on a copy, so that the font all three cases start from keeps its
        // own.
        auto font = std::make_shared<fonts::FontInstance>(*base);
        font->x_height = c.x_height;
        font->cap_height = c.cap_height;
        ItemizedRun run = run_over("ab", font);
        run.synthetic_small_caps = 1;
        auto shaped = shape_run("ab", run, TextStyle{.size = 20, .caps = 2}, probe);
        EXPECT_FLOAT_EQ(shaped.size, 20 * c.factor);
        EXPECT_EQ(shaped.params.upper_case, 1);
    }
    FontRef libertine = open_font(font_file("LinLibertine_R.otf"), 0);
    // This entry is what tells shape_run that the face has real small capitals. The key must hold
    // the same id and face index as the run's font; with no entry the features would not be
    // requested.
    probe[{libertine->font_data_id, libertine->face_index}] = 1;
    auto real = shape_run("ab", run_over("ab", libertine), TextStyle{.caps = 3}, probe);
    std::vector<FontFeature> want = {{make_tag("smcp"), 1}, {make_tag("c2sc"), 1}};
    EXPECT_EQ(real.params.features, want);
    // Upper-casing as well would hand the font capitals where its small-letter feature expects
    // lower case.
    EXPECT_EQ(real.params.upper_case, 0);
}

// Compares two runs that both have the font's kerning turned off, so that any difference comes
// from the spacing pass of shape_run.
TEST(ShapeRun, OpticalKerningStaysWithinItsLimits) {
    FontRef font = open_font(font_file("DejaVuSans.ttf"), 0);
    SmallCapsProbe probe;
    std::string text = "AVATAR wo";
    TextStyle plain{.size = 40, .ligatures = 1, .kerning_off = 0};
    TextStyle optical = plain;
    optical.kerning_off = 1;
    // Turns kerning off through the feature list only, which does not start the spacing pass, and
    // so serves as the baseline.
    auto a = shape_run(text, run_over(text, font), TextStyle{.features = {{make_tag("kern"), 0}}, .size = 40},
                       probe);
    auto b = shape_run(text, run_over(text, font), optical, probe);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    bool changed = false;
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        // At 40 pixels a glyph may gain at most 1.6 and lose at most 3.2; the extra 1e-4 allows
        // for float rounding.
        float change = b.glyphs[i].advance - a.glyphs[i].advance;
        EXPECT_LE(change, 0.04f * 40 + 1e-4);
        EXPECT_GE(change, -0.08f * 40 - 1e-4);
        changed = changed || change != 0;
    }
    // Without this, a pass that did nothing would satisfy both limits.
    EXPECT_TRUE(changed);
}

// The id of a varied font is computed from the base id and the settings, so shaping twice with the
// same weight gives equal ids although each call builds its own font. With no settings the run
// keeps the very font it was given, compared here by pointer.
TEST(ShapeRun, VariationSettingsMakeTheirOwnFontId) {
    FontRef inter = open_font(font_file("Inter-roman.var.ttf"), 0);
    SmallCapsProbe probe;
    std::string text = "Wide";
    TextStyle bold{.variations = {{make_tag("wght"), 800}}};
    auto a = shape_run(text, run_over(text, inter), bold, probe);
    auto b = shape_run(text, run_over(text, inter), bold, probe);
    auto plain = shape_run(text, run_over(text, inter), TextStyle{}, probe);
    EXPECT_NE(a.font->font_data_id, inter->font_data_id);
    EXPECT_EQ(a.font->font_data_id, b.font->font_data_id);
    EXPECT_EQ(plain.font, inter);
    EXPECT_GT(a.glyphs[0].advance, plain.glyphs[0].advance);
}

// Follows choose_cluster_font through its results: a fallback by script, locale or emoji flag, the
// cached failure, and the span's own font as the last answer.
TEST(ClusterFont, FallbackSearchAndCache) {
    auto& ctx = context();
    TextStyle style{.family = "DejaVu Sans"};
    FontRef dejavu = fonts::resolve_font(ctx, style);
    // Only the start of the family name is compared, since installed CJK families carry a regional
    // ending.
    struct Case {
        const char* text;
        std::optional<std::string> locale;
        const char* family_prefix;
    } cases[] = {
        {"\xe6\xbc\xa2", "ja", "Noto Sans CJK"},
        {"1\xef\xb8\x8f\xe2\x83\xa3", std::nullopt, "Noto Color Emoji"},
        {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x9a\x80", std::nullopt, "Noto Color Emoji"},
        {"\xe0\xa4\xb9", std::nullopt, "Noto Sans Devanagari"},
    };
    for (const auto& c : cases) {
        TextStyle s = style;
        s.locale = c.locale;
        std::string_view t = c.text;
        // The function sees the first character and the flag, not the cluster. For the keycap
        // sequence that character is a plain digit 1, so the flag is what leads to the emoji font.
        FontRef f = choose_cluster_font(ctx, s, dejavu, unicode::decode(t, 0), is_emoji_cluster(t));
        ASSERT_TRUE(f) << c.text;
        EXPECT_TRUE(f->family_name.starts_with(c.family_prefix)) << c.text << " got " << f->family_name;
    }

    // Arabic in a span whose font has none: a font of the script's fallback families.
    TextStyle latin{.family = "Liberation Sans"};
    FontRef liberation_only = fonts::resolve_font(ctx, latin);
    // If the span's font had this letter it would be chosen at once and the fallback would go
    // untested.
    ASSERT_FALSE(liberation_only->has_glyph(0x628));
    FontRef arabic = choose_cluster_font(ctx, latin, liberation_only, 0x628, false);
    ASSERT_TRUE(arabic);
    EXPECT_TRUE(arabic->has_glyph(0x628));

    // A private-use character no font covers: searched once, cached as no font, the span's font
    // used from then on.
    size_t before = ctx.char_fallbacks.size();
    EXPECT_EQ(choose_cluster_font(ctx, style, dejavu, 0xF0001, false), dejavu);
    // Has to match the key that choose_cluster_font builds for this style, or the lookup below
    // finds nothing. The family is not part of it.
    fonts::CharFallbackKey key{std::nullopt, 0xF0001, 400, 0, 0};
    auto cached = fonts::lookup_char_fallback(ctx, key);
    // The two checks differ: the outer value says that an entry exists, the inner one that the
    // font in it is null.
    ASSERT_TRUE(cached);
    EXPECT_FALSE(*cached);
    TextStyle other = style;
    other.family = "Liberation Sans";
    FontRef liberation = fonts::resolve_font(ctx, other);
    // The stored answer is "no font" rather than the first span's font, so a span of another
    // family gets its own font back from the same entry. The count grows by one only if U+F0001
    // was not in the cache before.
    EXPECT_EQ(choose_cluster_font(ctx, other, liberation, 0xF0001, false), liberation);
    EXPECT_EQ(ctx.char_fallbacks.size(), before + 1) << "families share fallback entries";

    // A space the font lacks stays with it and creates no entry.
    EXPECT_EQ(choose_cluster_font(ctx, style, dejavu, 0x2003, false), dejavu);
    EXPECT_EQ(ctx.char_fallbacks.size(), before + 1);
}

// A keycap sequence and a single regional indicator count as emoji. U+1F170 and the heart U+2764
// do not when alone, but do with the variation selector U+FE0F, and the heart also when a
// zero-width joiner ties it to another emoji.
TEST(ClusterFont, EmojiFlag) {
    struct Case {
        const char* cluster;
        bool emoji;
    } cases[] = {
        {"1\xef\xb8\x8f\xe2\x83\xa3", true},
        {"a", false},
        {"\xf0\x9f\x87\xa6", true},
        {"\xf0\x9f\x85\xb0", false},
        {"\xf0\x9f\x85\xb0\xef\xb8\x8f", true},
        {"\xe2\x9d\xa4", false},
        {"\xe2\x9d\xa4\xef\xb8\x8f", true},
        {"\xe2\x9d\xa4\xe2\x80\x8d\xf0\x9f\x94\xa5", true},
    };
    for (auto c : cases)
        EXPECT_EQ(is_emoji_cluster(c.cluster), c.emoji) << c.cluster;
}

// Makes a paragraph with one span over all of its text. The span must be added first, because it
// reads the text's length and the text is then moved away.
TextRun paragraph(std::string text, TextStyle style) {
    TextRun run;
    run.spans.push_back({std::move(style), text.size()});
    run.text = std::move(text);
    return run;
}

// Every character some font covers is drawn by one: symbols of the common script through the
// last-resort families under their installed names, or through the configuration's own match for
// the character when no listed family has it; text in a script the span's font lacks through the
// script's fallback list, built once per language.
TEST(ClusterFont, EveryCoveredCharacterFindsAFont) {
    auto& ctx = context();
    TextStyle inter{.family = "Inter"};
    struct Case {
        char32_t c;
        const char* family;
    } cases[] = {
        {0x2316, "Noto Sans Symbols2"},  {0x2B5A, "Noto Sans Symbols2"},  {0x2BCA, "Noto Sans Symbols2"},
        {0x1F813, "Noto Sans Symbols2"}, {0x1F898, "Noto Sans Symbols2"}, {0x1FA53, "Noto Sans Symbols2"},
        {0x1FB5E, "Noto Sans Symbols2"}, {0x1F020, "Noto Sans Symbols2"}, {0x1D11E, "Noto Music"},
        {0xFF01, "Noto Sans CJK"},
    };
    // All ten characters share one paragraph, so each must get its font even beside neighbours
    // that need a different one.
    std::string text;
    for (const auto& c : cases)
        unicode::append_utf8(text, c.c);
    auto shaped = shape_paragraph(paragraph(text, inter), ctx);
    for (const auto& c : cases) {
        std::string one;
        unicode::append_utf8(one, c.c);
        // Each character occurs once, and UTF-8 sequences can't match in the middle of another
        // character, so the search gives its exact byte.
        uint64_t at = text.find(one);
        const ShapedRun* run = nullptr;
        for (const auto& r : shaped.runs)
            if (r.start <= at && at < r.end)
                run = &r;
        ASSERT_TRUE(run) << std::hex << uint32_t(c.c);
        EXPECT_TRUE(run->font->family_name.starts_with(c.family))
            << std::hex << uint32_t(c.c) << " in " << run->font->family_name;
        for (const auto& g : run->glyphs)
            if (g.cluster == at) {
                // Glyph 0 is the font's missing-glyph box: the right family alone does not prove
                // that the character is drawn.
                EXPECT_NE(g.glyph, 0u) << std::hex << uint32_t(c.c);
            }
    }

    TextStyle hebrew{.family = "Noto Sans Hebrew"};
    FontRef hebrew_font = fonts::resolve_font(ctx, hebrew);
    // The test needs a span font without digits; otherwise the span's own font would be returned.
    ASSERT_FALSE(hebrew_font->has_glyph('4'));
    FontRef digit = choose_cluster_font(ctx, hebrew, hebrew_font, '4', false);
    ASSERT_TRUE(digit);
    EXPECT_EQ(digit->family_name, "Noto Sans") << "the configuration's sans-serif";

    // Takes every fifth character from U+4E00 up to U+53D7, many different ones of a single
    // script, and expects each to be drawn by a CJK family.
    std::string han;
    for (int i = 0; i < 300; ++i)
        unicode::append_utf8(han, char32_t(0x4E00 + 5 * i));
    auto cjk = shape_paragraph(paragraph(han, inter), ctx);
    size_t glyphs = 0;
    for (const auto& r : cjk.runs) {
        EXPECT_TRUE(r.font->family_name.starts_with("Noto Sans CJK")) << r.font->family_name;
        for (const auto& g : r.glyphs)
            glyphs += g.glyph != 0;
    }
    EXPECT_EQ(glyphs, 300u);
    const auto& list = ctx.fallback_families("Hani", std::nullopt);
    // Comparing addresses shows that the second call returns the stored list instead of building
    // an equal one.
    EXPECT_EQ(&list, &ctx.fallback_families("Hani", std::nullopt)) << "one list per language";
}

// An empty paragraph still gives one run, which has a font but no glyphs, and one pen position,
// since there is always one entry more than there are bytes. A right-to-left base direction sets
// the level even without text.
TEST(ShapeParagraph, RunsAdvancesAndEmptyText) {
    auto& ctx = context();
    auto empty = shape_paragraph(paragraph("", TextStyle{.family = "DejaVu Sans"}), ctx);
    ASSERT_EQ(empty.runs.size(), 1u);
    EXPECT_TRUE(empty.runs[0].glyphs.empty());
    EXPECT_EQ(empty.advances, std::vector<float>{0});
    TextRun rtl = paragraph("", TextStyle{});
    rtl.style.base_direction = 2;
    EXPECT_EQ(shape_paragraph(rtl, ctx).base_level, 1u);

    // The span font lacks the second letter: two runs, the second in a fallback font.
    auto mixed = shape_paragraph(paragraph("a\xe6\xbc\xa2", TextStyle{.family = "DejaVu Sans"}), ctx);
    ASSERT_EQ(mixed.runs.size(), 2u);
    EXPECT_EQ(mixed.runs[1].start, 1u);
    EXPECT_NE(mixed.runs[0].font->font_data_id, mixed.runs[1].font->font_data_id);
    // The letter takes 1 byte and the ideograph 3, so there are five pen positions; entries 1 and
    // 4 enclose the ideograph.
    ASSERT_EQ(mixed.advances.size(), 5u);
    EXPECT_FLOAT_EQ(mixed.advances[4] - mixed.advances[1], mixed.runs[1].glyphs[0].advance);

    // A space between Arabic words is Arabic; one at the paragraph's start is Latin.
    auto arabic =
        shape_paragraph(paragraph(" \xd8\xa8 \xd8\xa8", TextStyle{.family = "Noto Sans Arabic"}), ctx);
    ASSERT_GE(arabic.runs.size(), 2u);
    EXPECT_EQ(arabic.runs[0].params.script, unicode::script_tag("Latn"));
    EXPECT_EQ(arabic.runs.back().params.script, unicode::script_tag("Arab"));
    // The bytes are a space at 0, beh at 1, a space at 3 and beh at 4, so a last run that starts
    // at 1 holds both letters and the space between them.
    EXPECT_EQ(arabic.runs.back().start, 1u) << "the middle space joins the Arabic run";
}

// Checks how spans are repaired and how they divide a paragraph, then placeholders and both kinds
// of small capitals.
TEST(ShapeParagraph, SpansPlaceholdersAndSmallCaps) {
    auto& ctx = context();
    TextRun run;
    run.text = "x\xc3\xa9y";
    run.spans.push_back({TextStyle{.family = "DejaVu Sans"}, 2});  // inside é
    run.spans.push_back({TextStyle{.family = "DejaVu Sans", .decoration_colour = 1}, 99});
    auto spans = normalize_spans(run);
    ASSERT_EQ(spans.size(), 2u);
    // The accented letter fills bytes 1 and 2, so an end at 2 moves on to 3, and the end at 99 is
    // limited to the text's 4 bytes.
    EXPECT_EQ(spans[0].end, 3u);
    EXPECT_EQ(spans[1].end, 4u);
    auto shaped = shape_paragraph(run, ctx);
    EXPECT_EQ(shaped.runs.size(), 2u) << "styles differing only in colour are separate runs";

    TextStyle box{.family = "DejaVu Sans", .placeholder = 1, .placeholder_advance = 7};
    auto boxes = shape_paragraph(paragraph("abc", box), ctx);
    // Each of the three characters takes the placeholder's 7 pixels, whatever its width in the
    // font.
    EXPECT_FLOAT_EQ(boxes.advances[3], 21);
    for (const auto& g : boxes.runs[0].glyphs)
        EXPECT_EQ(g.glyph, kPlaceholderGlyph);

    // This font has no real small capitals, so the paragraph is cut by case: the A keeps its size,
    // and the b becomes a smaller capital in a run of its own.
    TextStyle liberation{.family = "Liberation Sans", .caps = 2};
    auto synthetic = shape_paragraph(paragraph("Ab", liberation), ctx);
    ASSERT_EQ(synthetic.runs.size(), 2u);
    EXPECT_EQ(synthetic.runs[0].params.upper_case, 0);
    EXPECT_EQ(synthetic.runs[1].params.upper_case, 1);
    EXPECT_LT(synthetic.runs[1].size, synthetic.runs[0].size);
    TextStyle libertine{.family = "Linux Libertine O", .caps = 2};
    auto real = shape_paragraph(paragraph("Ab", libertine), ctx);
    // With real small capitals the font handles both letters through a feature, so no cut is
    // needed.
    ASSERT_EQ(real.runs.size(), 1u);
    EXPECT_EQ(real.runs[0].params.features.front().tag, make_tag("smcp"));

    // A text without spans still gets one that covers it, in the default style.
    auto none = normalize_spans(TextRun{.text = "abc"});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].style.family, "Helvetica");
    EXPECT_EQ(none[0].end, 3u);
}

}  // namespace
}  // namespace text::shaping
