/*
 * Runs text through parse_cube_lut and checks either the exact error message or the resulting
 * table. Two helpers generate rows, one with a distinct colour at each corner where order matters
 * and one with identical rows where just the count matters, and a third turns a parse into a
 * string so that failures can be listed in a table. The later tests cover limits, titles, line
 * endings, the choice between domain and input ranges, and randomly damaged text. The messages are
 * spelled out here instead of shared with the reader, so a change of wording there has to be made
 * here too.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "color-core/lut/cube_lut.h"

namespace color_core::lut {
namespace {

// The eight rows of a size-2 cube whose points are their own corner colours.
std::string identity_rows() {
    // Red varies fastest and blue slowest, so the row for (r, g, b) is at index r + 2g + 4b: row 1
    // is pure red, row 2 pure green and row 4 pure blue.
    std::string rows;
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r) {
                rows += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
            }
        }
    }
    return rows;
}

// Every row is the same valid one, for tests that need a given number of rows and do not look at
// the colours.
std::string rows_of(std::size_t n) {
    std::string rows;
    for (std::size_t i = 0; i < n; ++i) {
        rows += "0.5 0.25 0\n";
    }
    return rows;
}

// Returns the message of the failure, or "parsed" on success, so inputs that must be accepted can
// sit in the same table as those that must fail.
std::string unreadable(std::string_view text) {
    const auto lut = parse_cube_lut(text);
    if (lut) {
        return "parsed";
    }
    EXPECT_EQ(lut.error().kind(), LutError::Kind::Unreadable);
    return lut.error().message();
}

TEST(CubeReader, EveryFailureHasItsMessage) {
    // Declares 2 * 2 * 2 = 8 rows. A case that writes one row itself adds rows_of(7) to make the
    // count right, so that nothing but the tested fault can fail.
    const std::string cube2 = "LUT_3D_SIZE 2\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // Many cases are incomplete files. That works because the reader stops at the first bad line,
    // before the checks on the whole file. Several come in pairs around a limit, such as the
    // largest 64-bit size, which is out of range, and the next number, which is not read at all.
    // "DOMAIN_MIN 1 1 1" alone gives an empty range because the maximum stays at its default of 1.
    const Case cases[] = {
        {"LUT_3D_SIZE 2\n\xff\xfe", "the file is not text"},
        {"TITLE \"\xC0\xAF\"", "the file is not text"},      // overlong form
        {"TITLE \"\xED\xA0\x80\"", "the file is not text"},  // a surrogate
        {"TITLE \"\xE2\x82\"", "the file is not text"},      // cut short
        {cube2 + "0 0 0\nTITLE \"late\"\n" + rows_of(7), "a keyword follows the table values"},
        {cube2 + "0 0 0\nSOMETHING_ELSE 1\n" + rows_of(7), "a keyword follows the table values"},
        {"LUT_3D_SIZE\n", "a table size is missing"},
        {"LUT_1D_SIZE   \n", "a table size is missing"},
        {"LUT_3D_SIZE 17.0\n", "a table size is not a whole number"},
        {"LUT_3D_SIZE -5\n", "a table size is not a whole number"},
        {"LUT_3D_SIZE +\n", "a table size is not a whole number"},
        {"LUT_3D_SIZE ++17\n", "a table size is not a whole number"},
        {"LUT_3D_SIZE 1x\n", "a table size is not a whole number"},
        {"LUT_3D_SIZE 18446744073709551616\n", "a table size is not a whole number"},
        {"LUT_3D_SIZE 1\n", "a table size is out of range"},
        {"LUT_3D_SIZE 130\n", "a table size is out of range"},
        {"LUT_3D_SIZE 18446744073709551615\n", "a table size is out of range"},
        {"LUT_1D_SIZE 65537\n", "a table size is out of range"},
        {"LUT_1D_SIZE 0\n", "a table size is out of range"},
        {"DOMAIN_MIN 0 0\n", "a domain needs three values"},
        {"DOMAIN_MAX\n", "a domain needs three values"},
        {"LUT_3D_INPUT_RANGE 0\n", "an input range needs two values"},
        {"LUT_1D_INPUT_RANGE\n", "an input range needs two values"},
        {cube2 + "0 x 0\n", "a table value is not a number"},
        {cube2 + "0 0 1e\n", "a table value is not a number"},
        {cube2 + "0x1 0 0\n", "a table value is not a number"},
        {cube2 + "0 nan(1) 0\n", "a table value is not a number"},
        {cube2 + "1..2 0 0\n", "a table value is not a number"},
        {cube2 + ". 0 0\n", "a table value is not a number"},
        {cube2 + "+-1 0 0\n", "a table value is not a number"},
        {cube2 + "0\v0 0 0\n", "a table value is not a number"},  // a vertical tab does not split
        {"DOMAIN_MIN 0 zero 0\n", "a table value is not a number"},
        {"LUT_3D_INPUT_RANGE 0 one\n", "a table value is not a number"},
        {cube2 + "0 2e6 0\n", "a table value is out of range"},
        {cube2 + "0 0 nan\n", "a table value is out of range"},
        {cube2 + "0 0 NaN\n", "a table value is out of range"},
        {cube2 + "0 0 0\ninf 0 0\n", "a keyword follows the table values"},  // a word starts a keyword line
        {cube2 + "inf 0 0\n" + identity_rows(), "parsed"},  // ... which is ignored before the rows
        {cube2 + "0 -infinity 0\n", "a table value is out of range"},
        {cube2 + "0 1e40 0\n", "a table value is out of range"},
        {cube2 + "0 " + std::string(5000, '9') + " 0\n", "a table value is out of range"},
        {cube2 + "0 1e99999999999999999999 0\n", "a table value is out of range"},
        {cube2 + "0 1000000.01 0\n" + rows_of(7), "parsed"},           // rounds to 1e6 in f32
        {cube2 + "0 1000000.1 0\n", "a table value is out of range"},  // rounds to 1000000.125
        {"DOMAIN_MAX 1 2e6 1\n", "a table value is out of range"},
        {"0 0 0\nLUT_3D_SIZE 2\n", "table values come before the table size"},
        {"lut_3d_size 2\n0 0 0\n", "table values come before the table size"},  // keywords are case-sensitive
        {cube2 + "0 0\n", "a table row has fewer than three values"},
        {cube2 + "0\n", "a table row has fewer than three values"},
        {cube2 + "0 0 0 0\n", "a table row has more than three values"},
        {cube2 + "0 0 0 x\n", "a table row has more than three values"},
        {cube2 + rows_of(9), "the file has more table values than its size"},
        {"", "the file names no table size"},
        {"# only a comment\n\n   \n", "the file names no table size"},
        {"TITLE \"named\"\n", "the file names no table size"},
        {cube2 + rows_of(7), "the file has fewer table values than its size"},
        {"LUT_3D_SIZE 129\n0 0 0\n", "the file has fewer table values than its size"},
        {"DOMAIN_MIN 1 1 1\n" + cube2 + identity_rows(), "the input range is empty"},
        {"DOMAIN_MIN 0.5 0 0\nDOMAIN_MAX 0.5 1 1\n" + cube2 + identity_rows(), "the input range is empty"},
        {"LUT_3D_INPUT_RANGE 1 0\n" + cube2 + identity_rows(), "the input range is empty"},
        {"LUT_1D_SIZE 2\nLUT_3D_INPUT_RANGE 0.5 0.5\n0 0 0\n1 1 1\n", "the input range is empty"},
        {"LUT_1D_SIZE 2\nLUT_1D_INPUT_RANGE 0.2 -0.2\n0 0 0\n1 1 1\n", "the input range is empty"},
    };
    for (const Case& c : cases) {
        // The input is shown on failure but cut to 200 bytes, as one case holds a value of 5,000
        // digits.
        EXPECT_EQ(unreadable(c.text), c.message) << c.text.substr(0, 200);
    }
}

TEST(CubeReader, TooLargeIsRefusedBeforeReading) {
    // One byte over the limit, and 0xFF is never valid in UTF-8. Getting the size error and not
    // "the file is not text" shows that the size is checked first.
    const std::vector<std::uint8_t> bytes(kCubeFileByteLimit + 1, 0xFF);
    const auto lut = parse_cube_lut(bytes);
    ASSERT_FALSE(lut);
    // The number is written out, 96 * 1024 * 1024, so a change to kCubeFileByteLimit makes this
    // test fail.
    EXPECT_EQ(lut.error(), LutError::too_large(100'663'296));
    EXPECT_EQ(to_string(lut.error()), "the colour lookup table is larger than 100663296 bytes");
    EXPECT_EQ(to_string(LutError::unreadable("the file is not text")),
              "the colour lookup table could not be read: the file is not text");
}

TEST(CubeReader, ReadsASmallCube) {
    // Comments and blank lines may follow the rows: they are dropped before the reader decides
    // what kind of line it has, so they do not count as keywords after the table.
    const auto lut = parse_cube_lut("# made by hand\nTITLE \"Two\"\nLUT_3D_SIZE 2\n" + identity_rows() +
                                    "\n# trailing comment\n   \n");
    ASSERT_TRUE(lut) << lut.error().message();
    const CubeLutData& d = *lut->data();
    EXPECT_EQ(d.title, "Two");
    EXPECT_EQ(d.cube_size, 2u);
    ASSERT_TRUE(d.cube);
    EXPECT_EQ(d.cube->size(), 8u);
    // Indexes 1, 2 and 4 each have one channel set, which pins the storage order with red fastest.
    EXPECT_EQ((*d.cube)[1], (Rgb{1, 0, 0}));
    EXPECT_EQ((*d.cube)[2], (Rgb{0, 1, 0}));
    EXPECT_EQ((*d.cube)[4], (Rgb{0, 0, 1}));
    // A missing shaper is an empty optional with size 0, not an empty list.
    EXPECT_FALSE(d.shaper);
    EXPECT_EQ(d.shaper_size, 0u);
    EXPECT_EQ(d.domain_min, (Rgb{0, 0, 0}));
    EXPECT_EQ(d.domain_max, (Rgb{1, 1, 1}));
    EXPECT_EQ(d.cube_input_range, (std::array<float, 2>{0, 1}));
}

TEST(CubeReader, SizesAndValuesAtTheirLimits) {
    // The leading plus is part of the test. A cube of 17 needs 17 * 17 * 17 = 4,913 rows.
    std::string big = "LUT_3D_SIZE +17\n";
    big += rows_of(17 * 17 * 17);
    const auto lut17 = parse_cube_lut(big);
    ASSERT_TRUE(lut17) << lut17.error().message();
    EXPECT_EQ(lut17->data()->cube_size, 17u);

    // The largest shaper allowed; 65537 is refused in the table of failures above.
    std::string shaper = "LUT_1D_SIZE 65536\n";
    shaper += rows_of(65536);
    const auto lut1d = parse_cube_lut(shaper);
    ASSERT_TRUE(lut1d) << lut1d.error().message();
    EXPECT_EQ(lut1d->data()->shaper_size, 65536u);
    EXPECT_EQ(lut1d->data()->shaper->size(), 65536u);
    EXPECT_FALSE(lut1d->data()->cube);

    // Three rows written by hand and five filler rows make the eight. They cover both ends of the
    // value range, a missing digit on either side of the point, signed and upper-case exponents,
    // and 1e-50, which is too small for a float and becomes zero instead of an error. "-0" passes
    // the comparison below because -0.0f equals 0.0f.
    const auto values =
        parse_cube_lut("LUT_3D_SIZE 2\n1e6 -1e6 0\n+.5 -.5e+1 5.\n1e-50 -0 1E2\n" + rows_of(5));
    ASSERT_TRUE(values) << values.error().message();
    const auto& c = *values->data()->cube;
    EXPECT_EQ(c[0], (Rgb{1e6f, -1e6f, 0}));
    EXPECT_EQ(c[1], (Rgb{0.5f, -5.0f, 5.0f}));
    EXPECT_EQ(c[2], (Rgb{0.0f, 0.0f, 100.0f}));

    // A repeated size replaces the earlier one.
    const auto repeated = parse_cube_lut("LUT_3D_SIZE 5\nLUT_3D_SIZE 2\n" + identity_rows());
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->data()->cube_size, 2u);
}

TEST(CubeReader, TitleRules) {
    // The '#' starts a comment even between quotes, so what is left is "Look with its opening
    // quote and a trailing space. Trimming and removing the quote give Look.
    const auto cut = parse_cube_lut("TITLE \"Look # one\"\nLUT_3D_SIZE 2\n" + identity_rows());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->data()->title, "Look");
    // Two TITLE lines: the last one wins. Runs of quotes are removed at both ends, while those
    // around Inner stay because they are not at an end.
    const auto quotes = parse_cube_lut(
        "TITLE  \"\"\"Deep\"\"  \nTITLE   \"\"Later \"Inner\" text\"\n"
        "LUT_3D_SIZE 2\n" +
        identity_rows());
    ASSERT_TRUE(quotes);
    EXPECT_EQ(quotes->data()->title, "Later \"Inner\" text");
    // 300 characters of two bytes each are cut to 256 characters, which is 512 bytes. A cut by
    // bytes would give a different size here.
    std::string long_title = "TITLE ";
    for (int i = 0; i < 300; ++i) {
        long_title += "\xC3\xA9";  // é, two bytes
    }
    const auto longer = parse_cube_lut(long_title + "\nLUT_3D_SIZE 2\n" + identity_rows());
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->data()->title.size(), 512u);
    // TITLE must be the whole first token.
    const auto glued = parse_cube_lut("TITLE\"Glued\"\nLUT_3D_SIZE 2\n" + identity_rows());
    ASSERT_TRUE(glued);
    EXPECT_EQ(glued->data()->title, "");
}

TEST(CubeReader, LineEndingsByteOrderMarkAndUnicodeSpace) {
    const std::string plain = "TITLE \"t\"\nLUT_3D_SIZE 2\n" + identity_rows();
    // The same text with each newline turned into CR LF. It must give the same table but not the
    // same bytes.
    std::string crlf;
    for (const char ch : plain) {
        if (ch == '\n') {
            crlf += "\r\n";
        } else {
            crlf += ch;
        }
    }
    const std::string bom = "\xEF\xBB\xBF" + crlf;
    // No-break space and ideographic space trim at the ends of a line.
    const std::string spaced = "TITLE \"t\"\n\xC2\xA0LUT_3D_SIZE 2\xE3\x80\x80\n" + identity_rows();
    const auto a = parse_cube_lut(plain);
    const auto b = parse_cube_lut(crlf);
    const auto c = parse_cube_lut(bom);
    const auto d = parse_cube_lut(spaced);
    // All four must have parsed before the loop dereferences them.
    ASSERT_TRUE(a && b && c && d);
    for (const auto* other : {&*b, &*c, &*d}) {
        EXPECT_EQ(other->data()->title, "t");
        EXPECT_EQ(*other->data()->cube, *a->data()->cube);
    }
    // The tables are equal, yet the ids differ, because the id is a hash of the bytes as given and
    // not of the parsed table.
    EXPECT_NE(a->content_id(), b->content_id());
    EXPECT_NE(b->content_id(), c->content_id());
    // The hash and the kept source still include the three bytes of the byte order mark, although
    // parsing skips them.
    EXPECT_EQ(c->content_id(), hash::blake3(bom));
    EXPECT_EQ(c->source_bytes()->size(), bom.size());
    EXPECT_EQ(c->source_bytes()->front(), 0xEF);
}

TEST(CubeReader, DomainAndInputRangeResolution) {
    const std::string shaper = "LUT_1D_SIZE 2\n";
    const std::string shaper_rows = "0 0 0\n1 1 1\n";
    struct Case {
        std::string head;
        bool with_shaper;
        Rgb min, max;
        std::array<float, 2> cube_range;
    };
    // The first three cases have no shaper: a lone DOMAIN_MIN keeps the default maximum, a 3D
    // range beats DOMAIN lines, and a 1D range is used when nothing else is given. In the last
    // three a shaper is present, so the 1D range beats DOMAIN lines and the 3D range goes to
    // cube_input_range, leaving the domain alone.
    const Case cases[] = {
        {"DOMAIN_MIN -1 -2 -3\n", false, {-1, -2, -3}, {1, 1, 1}, {0, 1}},
        {"DOMAIN_MAX 2 3 4\nDOMAIN_MIN -1 -1 -1\nLUT_3D_INPUT_RANGE -0.5 1.5\n",
         false,
         {-0.5f, -0.5f, -0.5f},
         {1.5f, 1.5f, 1.5f},
         {0, 1}},
        {"LUT_1D_INPUT_RANGE 0 4\n", false, {0, 0, 0}, {4, 4, 4}, {0, 1}},
        {"LUT_1D_INPUT_RANGE 0 4\nDOMAIN_MAX 2 2 2\n", true, {0, 0, 0}, {4, 4, 4}, {0, 1}},
        {"DOMAIN_MAX 2 2 3\nLUT_3D_INPUT_RANGE 0.25 0.75\n", true, {0, 0, 0}, {2, 2, 3}, {0.25f, 0.75f}},
        {"LUT_3D_INPUT_RANGE -1 2\n", true, {0, 0, 0}, {1, 1, 1}, {-1, 2}},
    };
    for (const Case& c : cases) {
        // With a shaper, both sizes come before any row, and the two shaper rows come before the
        // eight cube rows, as the reader splits them in that order.
        const std::string text =
            c.head + (c.with_shaper ? shaper + "LUT_3D_SIZE 2\n" + shaper_rows : "LUT_3D_SIZE 2\n") +
            identity_rows();
        const auto lut = parse_cube_lut(text);
        ASSERT_TRUE(lut) << c.head << lut.error().message();
        EXPECT_EQ(lut->data()->domain_min, c.min) << c.head;
        EXPECT_EQ(lut->data()->domain_max, c.max) << c.head;
        EXPECT_EQ(lut->data()->cube_input_range, c.cube_range) << c.head;
        EXPECT_EQ(lut->data()->shaper.has_value(), c.with_shaper);
    }
}

TEST(CubeReader, DamagedFilesNeverCrash) {
    // A valid file with both tables: 3 shaper rows and 3 * 3 * 3 = 27 cube rows. The edits start
    // from here, so many stay close enough to valid to get deep into the reader.
    const std::string base =
        "TITLE \"x\"\nLUT_1D_SIZE 3\nLUT_3D_SIZE 3\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n" + rows_of(3) +
        rows_of(27);
    // A fixed seed gives the same edits on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    // Characters that mean something to the reader, plus a vertical tab and bytes above 0x7F. The
    // edits pick single bytes, so they can leave half a character, and 0xFF is never valid UTF-8.
    const std::string alphabet = "0123456789+-.eE \t\r\n#\"xnaif\v\xC3\xA9\xFF";
    int parsed = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            // The text never becomes empty, which would make this a division by zero: at most six
            // edits remove up to eight bytes each, 48 in all, and the 30 rows alone take 330.
            const std::size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    text.erase(at, 1 + rng() % 8);
                    break;
                default:
                    text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
            }
        }
        const auto lut = parse_cube_lut(text);
        if (lut) {
            ++parsed;
            // Uses the table as well as parsing it, so a file that is accepted but inconsistent
            // would show here.
            const Rgb out = lut->apply({0.3f, 0.6f, 0.9f});
            EXPECT_FALSE(std::isnan(out[0]));
            // The GPU table holds 16 values and then three for each entry. For the undamaged text
            // that is 16 + 3 * (3 + 27) = 106.
            EXPECT_EQ(
                lut->to_gpu_table().size(),
                16 + 3 * (lut->data()->shaper_size + (lut->data()->cube ? lut->data()->cube->size() : 0)));
        } else {
            EXPECT_FALSE(lut.error().message().empty());
        }
    }
    // Makes sure that some damaged files were accepted; otherwise the checks on accepted tables
    // would never have run.
    EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace color_core::lut
