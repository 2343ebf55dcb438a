/*
 * Checks how entry names are sorted or refused, together with the pieces that sorting rests on:
 * the hex form of hashes, the short ids used as chunk kinds, and the texts of OpenError. The name
 * tests run tables of cases through classify_entry_name and compare the whole result, the variant
 * with its contents or the error with its message. Limits are tested on both sides, at the last
 * accepted length and one past it.
 */
#include "document/package_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "document/content_hash.h"
#include "document/short_id.h"

namespace document {
namespace {

// 64 lower-case digits for 32 bytes. The first, second and last bytes differ (00, 11, 78), so a
// reversed or shifted parse shows up.
const std::string kHex = "00112233445566778899aabbccddeeff0123456789abcdef0f1e2d3c4b5a6978";

TEST(ContentHash, HexRoundTripsAndRefusesOtherTexts) {
    EXPECT_EQ(hash_to_hex(ContentHash{}), std::string(64, '0'));
    ContentHash h{};
    // A byte below 0x10 shows that the leading zero is written: "0a", not "a".
    h[0] = 0x0a;
    h[31] = 0xff;
    EXPECT_EQ(hash_to_hex(h), "0a" + std::string(60, '0') + "ff");
    auto parsed = parse_hash_hex(kHex);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0], 0x00);
    EXPECT_EQ((*parsed)[1], 0x11);
    EXPECT_EQ((*parsed)[31], 0x78);
    EXPECT_EQ(hash_to_hex(*parsed), kHex);
    EXPECT_EQ(parse_hash_hex(hash_to_hex(h)), h);

    // In order: 63 digits, 65 digits, an upper-case digit, a letter past f, a two-byte character
    // that keeps the length at 64 bytes, and nothing at all. The middle three have the right
    // length, so only a check of each character can refuse them.
    for (std::string bad :
         {kHex.substr(1), kHex + "0", std::string("A") + kHex.substr(1), std::string("g") + kHex.substr(1),
          std::string("\xc3\xa9") + kHex.substr(2), std::string()}) {
        EXPECT_FALSE(parse_hash_hex(bad)) << bad;
    }
}

TEST(CheckShortId, AcceptsLowerCaseLettersAndDigitsUpToSixteen) {
    // Comparing the result with a plain string is true only if it holds a value, so an error fails
    // here too.
    EXPECT_EQ(check_short_id("png"), "png");
    EXPECT_EQ(check_short_id("a1b2c3d4e5f6g7h8"), "a1b2c3d4e5f6g7h8");
    struct Case {
        std::string in;
        std::string message;
    };
    // The 17-character case is the accepted 16-character id with one more letter. In the last case
    // the input holds a real quote and newline, while the raw string expects them as backslash
    // escapes.
    const Case cases[] = {
        {"", R"(bad chunk kind "")"},
        {"PNG", R"(bad chunk kind "PNG")"},
        {"a1b2c3d4e5f6g7h8i", R"(bad chunk kind "a1b2c3d4e5f6g7h8i")"},
        {"tar.gz", R"(bad chunk kind "tar.gz")"},
        {"a\"b\n", R"(bad chunk kind "a\"b\n")"},
    };
    for (const auto& c : cases) {
        auto r = check_short_id(c.in);
        ASSERT_FALSE(r) << c.in;
        EXPECT_EQ(r.error(), OpenError::damaged(c.message));
    }
}

TEST(ClassifyEntryName, SortsValidNames) {
    using E = PackageEntry;
    ContentHash hash = *parse_hash_hex(kHex);
    struct Case {
        std::string name;
        PackageEntry want;
    };
    // The 64-letter part and the 200-byte name sit exactly on their limits. "Mimetype" differs
    // from the fixed name only in case and so becomes Other.
    const Case cases[] = {
        {"mimetype", {E::Mimetype{}}},
        {"manifest.json", {E::ManifestJson{}}},
        {"document.json", {E::DocumentJson{}}},
        {"thumbnail.png", {E::Thumbnail{}}},
        {"parts/main.json", {E::Part{"main"}}},
        {"parts/a_b-9.json", {E::Part{"a_b-9"}}},
        {"parts/" + std::string(64, 'p') + ".json", {E::Part{std::string(64, 'p')}}},
        {"chunks/" + kHex + ".png", {E::Chunk{"png", hash}}},
        {"extra/", {E::Directory{}}},
        {"parts/", {E::Directory{}}},
        {"notes.txt", {E::Other{"notes.txt"}}},
        {"Mimetype", {E::Other{"Mimetype"}}},
        {"a/b/c~!", {E::Other{"a/b/c~!"}}},
        {std::string(200, 'x'), {E::Other{std::string(200, 'x')}}},
    };
    for (const auto& c : cases) {
        auto r = classify_entry_name(c.name);
        // The streamed message is evaluated only when the assertion fails, so error() is not
        // called on a result that holds a value.
        ASSERT_TRUE(r) << c.name << ": " << to_string(r.error());
        EXPECT_EQ(*r, c.want) << c.name;
    }
}

TEST(ClassifyEntryName, RefusesNamesThatCouldEscapeOrMislead) {
    struct Case {
        std::string name;
        std::string message;
    };
    // One hash digit short. The hash is parsed before the kind, so the valid "png" does not
    // matter.
    const std::string chunk63 = "chunks/" + kHex.substr(1) + ".png";
    // The start of each message tells which step refused the name. Faults of the general check say
    // "entry name"; a part or chunk fault still quotes the whole name. The last two cases have a
    // good hash and get as far as check_short_id, whose message quotes the kind alone.
    const Case cases[] = {
        {"", R"(entry name "")"},
        {"media/a b.txt", R"(entry name "media/a b.txt")"},
        {"a//b", R"(entry name "a//b")"},
        {"/etc/passwd", R"(entry name "/etc/passwd")"},
        {"../up", R"(entry name "../up")"},
        {"a/./b", R"(entry name "a/./b")"},
        {"a/..", R"(entry name "a/..")"},
        {"x//", R"(entry name "x//")"},
        {"/", R"(entry name "/")"},
        {"c:evil", R"(entry name "c:evil")"},
        {"a\\b", R"(entry name "a\\b")"},
        {"caf\xc3\xa9", "entry name \"caf\xc3\xa9\""},
        {"tab\there", R"(entry name "tab\there")"},
        {std::string(201, 'x'), "entry name \"" + std::string(201, 'x') + "\""},
        {"parts/Main.json", R"(part name "parts/Main.json")"},
        {"parts/.json", R"(part name "parts/.json")"},
        {"parts/main.txt", R"(part name "parts/main.txt")"},
        {"parts/a/b.json", R"(part name "parts/a/b.json")"},
        {"parts/" + std::string(65, 'p') + ".json", "part name \"parts/" + std::string(65, 'p') + ".json\""},
        {chunk63, "chunk name \"" + chunk63 + "\""},
        {"chunks/" + kHex, "chunk name \"chunks/" + kHex + "\""},
        {"chunks/" + kHex + ".PNG", R"(bad chunk kind "PNG")"},
        {"chunks/" + kHex + ".", R"(bad chunk kind "")"},
    };
    for (const auto& c : cases) {
        auto r = classify_entry_name(c.name);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), OpenError::damaged(c.message)) << to_string(r.error());
    }
}

TEST(ChunkCompression, StoresCompressedKindsAndSmallChunks) {
    EXPECT_EQ(chunk_compression("png", 0), ChunkCompression::Stored);
    // For a listed kind the size plays no part, however large it is.
    EXPECT_EQ(chunk_compression("png", 1'000'000'000), ChunkCompression::Stored);
    EXPECT_EQ(chunk_compression("woff2", 10'000), ChunkCompression::Stored);
    // 255 is the last size stored for an unlisted kind, and 256 the first to be compressed.
    EXPECT_EQ(chunk_compression("bin", 255), ChunkCompression::Stored);
    EXPECT_EQ(chunk_compression("bin", 256), ChunkCompression::Zstandard);
    EXPECT_EQ(chunk_compression("PNG", 1000), ChunkCompression::Zstandard);
    // A kind has to match whole: "woff3" shares a beginning with listed kinds but is not one.
    EXPECT_EQ(chunk_compression("woff3", 1000), ChunkCompression::Zstandard);
}

TEST(OpenError, DisplayTexts) {
    EXPECT_EQ(to_string(OpenError::io(common::IoError::other("disk gone"))), "disk gone");
    EXPECT_EQ(to_string(OpenError::not_a_container()), "not a project file");
    EXPECT_EQ(to_string(OpenError::wrong_format("zip", "ztav")), "a project file of \"zip\", not \"ztav\"");
    // A quote and a newline inside a format name are escaped, so the message stays on one line.
    EXPECT_EQ(to_string(OpenError::wrong_format("a\"b\n", "tavel")),
              "a project file of \"a\\\"b\\n\", not \"tavel\"");
    EXPECT_EQ(to_string(OpenError::too_new(3)), "needs a newer version (format 3)");
    EXPECT_EQ(to_string(OpenError::damaged("x")), "damaged: x");
    EXPECT_EQ(to_string(OpenError::limit("x")), "over a limit: x");
    EXPECT_EQ(to_string(OpenError::migration(1, "x")), "could not upgrade from format 1: x");
    EXPECT_EQ(OpenError::migration(1, "x").kind(), OpenError::Kind::Migration);
    EXPECT_EQ(OpenError::io({}).kind(), OpenError::Kind::Io);
}

}  // namespace
}  // namespace document
