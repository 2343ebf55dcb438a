/*
 * Checks opening, metrics, matching and fallback of fonts against a prepared folder of real and
 * generated files. The metric and face tests open files directly through open_instance, while the
 * matching and fallback tests go through the context that context() returns. Caches in a context
 * never evict, so a test that depends on a family being resolved for the first time needs a family
 * no other test asks for. Expected family names depend on the font configuration and the files of
 * the test folder.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/test_tools/tool_run.h"
#include "text/fonts/font_context.h"
#include "text/fonts/test_fonts.h"

namespace text::fonts {
namespace {

using model::make_tag;
using model::TextStyle;

FontContext& context() {
    return testing::test_context(ZVP_TEST_OUTPUT);
}
std::string folder() {
    return testing::test_font_folder(ZVP_TEST_OUTPUT);
}

// Opens the first face of a file without the collection, giving null when it does not open. Every
// instance gets data id 1 and face index 0, so same_drawn_font would hold between two different
// files; compare only faces and metrics here.
FontRef open_instance(const std::string& path) {
    auto face = Face::open(FontData::read_file(path), 0);
    if (!face)
        return nullptr;
    return build_font_metrics(face, 1, 0, "", false, std::nullopt);
}

// Compares all fourteen metrics with those an independent reader computes. The script gets every
// file of both folders in one run and answers with a line per font: the path, then the numbers.
TEST(FontMetrics, AgreeWithFontToolsForEveryTestFont) {
    namespace fs = std::filesystem;
    std::string files;
    for (const auto& dir : {fs::path(folder()) / "files", fs::path(folder()) / "made"})
        for (const auto& entry : fs::directory_iterator(dir))
            files += " " + platform::test_tools::shell_quote(entry.path().string());
    std::istringstream lines(testing::run_command(
        "/usr/bin/python3 " + platform::test_tools::shell_quote(ZVP_TESTDATA "/read_metrics.py") + files));
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string path;
        double want[14];
        // Extraction stops at white space, so the paths the script prints must contain none.
        fields >> path;
        for (double& v : want)
            fields >> v;
        FontRef f = open_instance(path);
        ASSERT_TRUE(f) << path;
        // The order is a contract with the script's columns; a field number in a failure message
        // is an index into this list.
        float got[14] = {f->units_per_em,
                         f->ascent,
                         f->descent,
                         f->line_gap,
                         f->cap_height,
                         f->x_height,
                         f->underline_position,
                         f->underline_thickness,
                         f->strikeout_position,
                         f->strikeout_thickness,
                         f->superscript_size,
                         f->superscript_offset,
                         f->subscript_size,
                         f->subscript_offset};
        // The tolerance is relative for large values and absolute below 1: 2048 may differ by
        // about 2, a ratio of 0.65 by 0.001.
        for (int i = 0; i < 14; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-3 * std::max(1.0, std::fabs(want[i]))) << path << " field " << i;
        ++checked;
    }
    // Without this, a script that printed nothing would let the test pass with no font compared.
    EXPECT_GE(checked, 20);
}

// Pins the choice between metric sources with fixed numbers. For bare.ttf they are the defaults:
// 0.8 and 0.2 of 2048 give 1638.4 and 409.6, and cap height and x-height are 0.9 and 0.6 of that
// ascent. For typo-zero.ttf the ascent is 0, so 700 and 500 can only have come from the font's own
// fields.
TEST(FontMetrics, RuleCases) {
    struct Case {
        const char* file;
        float upem, ascent, descent, gap, cap, x;
    } cases[] = {
        {"bare.ttf", 2048, 1638.4f, 409.6f, 0, 1474.56f, 983.04f},
        {"typo-zero.ttf", 1000, 0, 0, 0, 700, 500},
        {"hhea-gap.ttf", 1000, 800, 200, 0, 700, 500},
        {"small-upem.ttf", 16, 8, 2, 0, 700, 500},
        {"win-only.ttf", 1000, 900, 300, 0, 700, 500},
    };
    for (const auto& c : cases) {
        FontRef f = open_instance(folder() + "/made/" + c.file);
        ASSERT_TRUE(f) << c.file;
        EXPECT_FLOAT_EQ(f->units_per_em, c.upem) << c.file;
        EXPECT_FLOAT_EQ(f->ascent, c.ascent) << c.file;
        EXPECT_FLOAT_EQ(f->descent, c.descent) << c.file;
        EXPECT_FLOAT_EQ(f->line_gap, c.gap) << c.file;
        EXPECT_NEAR(f->cap_height, c.cap, 1e-3) << c.file;
        EXPECT_NEAR(f->x_height, c.x, 1e-3) << c.file;
    }
    // The default of 0.05 em would be 0.8 at 16 units per em; thickness never goes below one font
    // unit.
    EXPECT_EQ(open_instance(folder() + "/made/small-upem.ttf")->underline_thickness, 1);
}

// Empty data, data that is no font and a file that cannot be read must each give no face, which
// callers test for.
TEST(FontFaces, DamagedDataDoesNotOpen) {
    EXPECT_FALSE(Face::open(FontData::from_bytes({}), 0));
    EXPECT_FALSE(Face::open(FontData::from_bytes(std::vector<char>(100, 'x')), 0));
    EXPECT_FALSE(Face::open(FontData::read_file("/nonexistent.ttf"), 0));
    std::ifstream in(folder() + "/made/twin-small.ttf", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    bytes.resize(bytes.size() / 3);  // table records point past the end
    // The cut file may open or not; both are accepted. If it opens, reading metrics and drawing a
    // glyph must cope with tables that are missing or cut short. The outline itself has no
    // expected content.
    if (auto face = Face::open(FontData::from_bytes(bytes), 0)) {
        FontRef f = build_font_metrics(face, 1, 0, "", false, std::nullopt);
        EXPECT_GE(f->units_per_em, 16);
        OutlinePen pen;
        face->draw_outline(3, pen);
    }
}

TEST(FontFaces, ColourGlyphsAndCoverage) {
    auto emoji = open_instance(folder() + "/files/NotoColorEmoji.ttf");
    auto sans = open_instance(folder() + "/files/DejaVuSans.ttf");
    ASSERT_TRUE(emoji && sans);
    EXPECT_TRUE(emoji->face->has_colour_glyphs());
    EXPECT_FALSE(sans->face->has_colour_glyphs());
    EXPECT_TRUE(sans->has_glyph('A'));
    // U+E123 is a private use character, used in these tests as one that no font here maps; glyph
    // 0 counts as having none.
    EXPECT_FALSE(sans->has_glyph(0xE123));
}

TEST(FontFaces, OutlinesArriveTransformed) {
    auto sans = open_instance(folder() + "/files/DejaVuSans.ttf");
    OutlinePen pen;
    // Maps x to 100 + 0.01x and y to 50 - 0.01y, so a font point (200, 1400) arrives at (102, 36).
    pen.transform = geometry::Affine{0.01, 0, 0, -0.01, 100, 50};
    sans->face->draw_outline(sans->face->glyph_for('I'), pen);
    ASSERT_FALSE(pen.elements.empty());
    EXPECT_EQ(pen.elements.front().kind, geometry::ElementKind::MoveTo);
    EXPECT_EQ(pen.elements.back().kind, geometry::ElementKind::Close);
    for (const auto& e : pen.elements)
        for (auto p : e.used_points()) {
            EXPECT_GE(p.x, 100);
            EXPECT_LE(p.y, 50.001) << "font y grows upwards, the pen's downwards";
        }
}

// Names match without regard to case, aliases come from the configuration, and a name that leads
// nowhere still yields a font of the sans-serif list.
TEST(FontMatching, FamilyNamesAndAliases) {
    auto& ctx = context();
    TextStyle style;
    struct Case {
        const char* family;
        const char* resolved;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"DEJAVU SERIF", "DejaVu Serif"},
        {"Helvetica", "Liberation Sans"},
        {"Helvetica Neue", "Noto Sans"},
        {"No Such Family", "Noto Sans"},
        {"", "Noto Sans"},
    };
    for (auto c : cases) {
        style.family = c.family;
        FontRef f = resolve_font(ctx, style);
        ASSERT_TRUE(f) << c.family;
        EXPECT_EQ(f->family_name, c.resolved) << c.family;
    }
    // The style cache is keyed by the family as written, before any case folding, so two spellings
    // take two entries for one font. Width is kept in percent, hence 100.
    EXPECT_TRUE(ctx.styles.contains(StyleKey{"Arial", 400, 100, 0}));
    EXPECT_TRUE(ctx.styles.contains(StyleKey{"arial", 400, 100, 0}));
}

TEST(FontMatching, WeightWidthAndSlant) {
    auto& ctx = context();
    TextStyle style;
    style.family = "DejaVu Sans";
    style.weight = 700;
    FontRef bold = resolve_font(ctx, style);
    // The family has a real bold face, so the weight is met by different font data and not by
    // artificial emboldening.
    EXPECT_FALSE(bold->embolden);
    EXPECT_NE(bold->font_data_id, resolve_font(ctx, TextStyle{.family = "DejaVu Sans"})->font_data_id);

    // Equal FontRefs mean the same instance, so weights 0 and 1 must meet in the instance cache,
    // although the style cache keeps 0 as it was asked.
    style.weight = 0;
    FontRef thin = resolve_font(ctx, style);
    style.weight = 1;
    EXPECT_EQ(resolve_font(ctx, style), thin) << "weight 0 matches as 1";
    EXPECT_TRUE(ctx.styles.contains(StyleKey{"DejaVu Sans", 0, 100, 0}));

    style = TextStyle{.family = "DejaVu Serif", .weight = 800};
    FontRef emboldened = resolve_font(ctx, style);
    EXPECT_TRUE(emboldened->embolden) << "bold asked of a family with only a regular face";

    // Here the slant has to be made artificially, as a positive skew in degrees; Liberation Sans
    // below brings its own italic.
    style = TextStyle{.family = "DejaVu Sans", .slant = 1};
    FontRef oblique = resolve_font(ctx, style);
    ASSERT_TRUE(oblique->skew);
    EXPECT_GT(*oblique->skew, 0);
    style.family = "Liberation Sans";
    EXPECT_FALSE(resolve_font(ctx, style)->skew) << "a real italic face needs no skew";

    // Style widths are percentages and requests are ratios held within 0.5 to 2: 10 would be 0.1
    // and 500 would be 5. Weight is capped at 1000.
    EXPECT_FLOAT_EQ(request_attributes(TextStyle{.width = 10}).width, 0.5f);
    EXPECT_FLOAT_EQ(request_attributes(TextStyle{.width = 500}).width, 2.f);
    EXPECT_FLOAT_EQ(request_attributes(TextStyle{.weight = 1200}).weight, 1000.f);
}

// Copies of one family can be equal in width, slant and weight, so the glyph count has to decide;
// the letter h tells the copies apart.
TEST(FontMatching, CopyWithMoreGlyphsWins) {
    FontRef twin = resolve_font(context(), TextStyle{.family = "Zvp Twin"});
    ASSERT_TRUE(twin);
    EXPECT_TRUE(twin->has_glyph('h'));
}

// The context is fetched before the files are removed, so its collection still lists faces whose
// data can no longer be read. No other test may resolve these two families, since a cached style
// would hide the removal. Removing a file that is already gone is no error, so the test can run
// again on the same folder.
TEST(FontMatching, UnreadableMatchFallsToTheNextCopy) {
    auto& ctx = context();
    std::filesystem::remove(folder() + "/files/gone-large.ttf");
    FontRef gone = resolve_font(ctx, TextStyle{.family = "Zvp Gone"});
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->family_name, "Zvp Gone");
    // The remaining copy lacks the letter h, which proves that it was the one opened.
    EXPECT_FALSE(gone->has_glyph('h'));

    // The named family's only face cannot be read: the sans-serif match that does open serves,
    // and the style is not left without a font.
    std::filesystem::remove(folder() + "/files/lost.ttf");
    FontRef lost = resolve_font(ctx, TextStyle{.family = "Zvp Lost"});
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->family_name, "Noto Sans");
}

// One variable file serves both weights: the font data is the same, but each weight is an instance
// of its own. The weight axis reaches 650, so no emboldening is added.
TEST(FontMatching, VariableFacesGetAxisValues) {
    auto& ctx = context();
    TextStyle style{.family = "Inter", .weight = 650};
    FontRef inter = resolve_font(ctx, style);
    ASSERT_TRUE(inter);
    EXPECT_TRUE(inter->face->instanced());
    EXPECT_FALSE(inter->embolden);
    style.weight = 300;
    FontRef light = resolve_font(ctx, style);
    EXPECT_NE(inter, light);
    EXPECT_EQ(inter->font_data_id, light->font_data_id);
}

TEST(FontMatching, InstancesDifferInEverySetting) {
    auto& ctx = context();
    auto id = ctx.family_id("Inter");
    ASSERT_TRUE(id);
    std::vector<uint64_t> ids = {*id};
    auto matches = ctx.query(ids, RequestAttributes{});
    ASSERT_FALSE(matches.empty());
    MatchedFont upright = matches.front(), slanted = matches.front();
    // Both copies get the same weight setting, so the slant axis is the only difference left
    // between their instance keys. A key that left it out would hand the upright instance to
    // slanted text.
    upright.synthesis.wght = 400;
    slanted.synthesis.wght = 400;
    slanted.synthesis.slnt = -10;
    EXPECT_NE(font_instance_for(ctx, upright, 400), font_instance_for(ctx, slanted, 400));
    EXPECT_EQ(font_instance_for(ctx, upright, 400), font_instance_for(ctx, upright, 400));

    // A plain face asked at two weights without any setting is one instance.
    auto dejavu = ctx.query(std::vector<uint64_t>{*ctx.family_id("DejaVu Sans Mono")}, RequestAttributes{});
    EXPECT_EQ(font_instance_for(ctx, dejavu.front(), 400), font_instance_for(ctx, dejavu.front(), 700));
}

// The generic lists follow the configuration (its sans-serif here is Noto Sans, so unknown
// families resolve to it), and a family named in the code serves only where it has no answer.
TEST(FontFallback, GenericFamiliesFollowTheConfiguration) {
    auto& ctx = context();
    auto sans = ctx.generic_list(kSansSerif);
    // One family is expected, not a list of candidates, so sans[0] is the whole answer.
    ASSERT_EQ(sans.size(), 1u);
    EXPECT_EQ(ctx.family(sans[0])->name, "Noto Sans");
    auto math = ctx.generic_list(kMath);
    ASSERT_EQ(math.size(), 1u);
    EXPECT_EQ(ctx.family(math[0])->name, "Noto Sans Math") << "no math family the configuration prefers";
    auto serif = ctx.generic_list(kSerif);
    ASSERT_EQ(serif.size(), 1u);
    EXPECT_EQ(ctx.family(serif[0])->name, "DejaVu Serif") << "Noto Serif is not installed here";
}

TEST(FontFallback, FindFontForChar) {
    auto& ctx = context();
    TextStyle style;
    // An End entry stops the search, so the sans-serif list behind it is not reached even for a
    // plain A.
    std::vector<FamilyRef> list = {FamilyRef{FamilyRef::End}, FamilyRef::generic_list(kSansSerif)};
    EXPECT_FALSE(find_font_for_char(ctx, list, style, 'A'));
    // Order decides: the emoji list is asked before DejaVu Sans. When no listed family covers the
    // character the answer is empty, with no search beyond the list.
    list = {FamilyRef::generic_list(kEmoji), FamilyRef::named("DejaVu Sans")};
    auto emoji = find_font_for_char(ctx, list, style, 0x1F600);
    ASSERT_TRUE(emoji);
    EXPECT_EQ(ctx.family(emoji->font->family_id)->name, "Noto Color Emoji");
    EXPECT_FALSE(find_font_for_char(ctx, list, style, 0xE123));
    auto han = ctx.fallback_families("Hani", std::string("ja"));
    ASSERT_FALSE(han.empty());
    // The first 13 characters are compared, which leaves the regional ending of the name open.
    EXPECT_EQ(ctx.family(han.front())->name.substr(0, 13), "Noto Sans CJK");
}

// Whether any face covers a character agrees with asking every face, for characters of many
// faces, of one, and of none (private use, CJK Extension G, unassigned), in any context.
TEST(FontFallback, AnyFontCoversAgreesWithEveryFace) {
    auto& ctx = context();
    // A second context in the same process must give the same answers, because the union of
    // character sets is shared by the process and not kept per context.
    auto fresh = load_system_font_collection();
    for (char32_t c : {char32_t('A'), char32_t(0x0E31), char32_t(0x1F600), char32_t(0x4E00), char32_t(0x2200),
                       char32_t(0xE123), char32_t(0x30000), char32_t(0x10FFFD), char32_t(0x50000)}) {
        bool some = false;
        // Asks each face in turn, the slow way, as the reference. Only the font pointer of the
        // match is filled in; the data id, synthesis and glyph count stay empty.
        for (const auto& family : ctx.families())
            for (const auto& font : family.fonts)
                some = some || ctx.covers(MatchedFont{&font, 0, {}, 0}, c);
        EXPECT_EQ(ctx.any_font_covers(c), some) << std::hex << uint32_t(c);
        EXPECT_EQ(fresh->any_font_covers(c), some) << std::hex << uint32_t(c);
    }
    // Fixed answers for one covered and one uncovered character, since agreement alone would also
    // hold if both ways always said the same thing.
    EXPECT_TRUE(ctx.any_font_covers('A'));
    EXPECT_FALSE(ctx.any_font_covers(0x30000));
}

}  // namespace
}  // namespace text::fonts
