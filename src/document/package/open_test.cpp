/*
 * Feeds whole packages to the loader and checks the content or the error that comes back. The
 * LoadPackage tests mostly build ZIP archives in memory, run read_package_archive and then
 * load_package, and compare the detailed OpenError. The OpenProjectFile tests go through paths on
 * disk and compare the reduced OpenFailure and its log record. A package starts with mimetype,
 * manifest.json and document.json in that order, and tests overwrite entries 0, 1 and 2 by index
 * on that basis.
 */
#include "document/package/open.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "hash/blake3.h"
#include "document/package/save.h"
#include "document/package/test_support.h"
#include "zip/sink.h"
#include "zip/source.h"
#include "zip/writer.h"

namespace document::package {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Format 2 document with one empty sequence, whose id 1 is the active one. AGoodPackageLoads
// compares the loaded document's text with this string, so it must stay in the compact form and
// key order that json::to_text writes.
constexpr std::string_view kDocument =
    R"({"timeline":{"media":[],"sequences":[{"id":1,"name":"S","video":[1920,1080,"25"],)"
    R"("video_tracks":[],"audio_tracks":[]}]},"active":1})";

// Runs both stages as one: an error of the archive stage is passed on unchanged, and only a
// readable archive reaches load_package. The true asks for the mimetype check.
std::expected<PackageContent, OpenError> load_bytes(std::vector<uint8_t> bytes) {
    auto raw = read_package_archive(std::make_shared<zip::MemorySource>(std::move(bytes)));
    if (!raw)
        return std::unexpected(std::move(raw.error()));
    return load_package(std::move(*raw), true);
}

std::expected<PackageContent, OpenError> load_entries(const std::vector<RawEntry>& entries) {
    return load_bytes(build_zip(entries));
}

// Smallest package that loads: index 0 is mimetype, 1 the manifest, 2 the document. manifest_more
// goes into the manifest text as further keys.
std::vector<RawEntry> good_entries(std::string_view manifest_more = "") {
    return package_entries(manifest_json(manifest_more), kDocument);
}

std::string hex_of(std::string_view bytes) {
    return hash::to_hex(hash::blake3(bytes));
}

TEST(LoadPackage, AGoodPackageLoads) {
    auto content = load_entries(good_entries());
    ASSERT_TRUE(content.has_value()) << to_string(content.error());
    EXPECT_EQ(json::to_text(content->document), kDocument);
    EXPECT_EQ(content->carried.created, 10);
    EXPECT_EQ(content->carried.version, 2u);
    EXPECT_FALSE(content->carried.newer);
}

// Every refusal of the archive, the names and the manifest, with its error.
TEST(LoadPackage, Refusals) {
    const std::string hex(64, 'a');
    auto with = [](std::vector<RawEntry> entries, RawEntry extra) {
        entries.push_back(std::move(extra));
        return entries;
    };
    // Replaces entry 0 and keeps it first. The deflate flag puts the text in a compressed entry,
    // which is refused even with the right media type: mimetype has to be stored.
    auto mimetype = [&](std::string text, bool deflate = false) {
        auto e = good_entries();
        e[0] =
            deflate ? deflated_entry("mimetype", bytes_of(text)) : stored_entry("mimetype", bytes_of(text));
        return e;
    };
    auto manifest = [&](std::string text) {
        auto e = good_entries();
        e[1] = deflated_entry("manifest.json", bytes_of(text));
        return e;
    };
    auto named = [&](std::string name) {
        return with(good_entries(), stored_entry(std::move(name), bytes_of("x")));
    };
    auto bad_crc = good_entries();
    // Flips one bit of the declared checksum and leaves data and size alone, so only the CRC-32
    // comparison can object.
    bad_crc[2].crc ^= 1;
    // Same name and same bytes again: a repeated name is refused even if the copies agree.
    auto twice = with(good_entries(), deflated_entry("document.json", bytes_of(kDocument)));
    auto manifest_first = good_entries();
    std::swap(manifest_first[0], manifest_first[1]);

    struct Case {
        std::string what;
        std::vector<RawEntry> entries;
        OpenError error;
    };
    // The format is the text between the fixed start of the media type and "+zip", which is how
    // the other app's package yields "other". min_reader must be at least 1 and at most version,
    // and that rule wins over the comparison with this reader: version 2 with min_reader 4 is
    // Damaged, while 3 with 3 is TooNew. Columns count from 1, so an "x" at column 96 means that
    // manifest_json() is 94 characters long, followed by a space; a longer default manifest moves
    // that number.
    const Case cases[] = {
        {"no entries", {}, OpenError::not_a_container()},
        {"manifest first", manifest_first, OpenError::not_a_container()},
        {"mimetype deflated", mimetype("application/x-plexa-tavel+zip", true), OpenError::not_a_container()},
        {"mimetype with a line end", mimetype("application/x-plexa-tavel+zip\n"),
         OpenError::not_a_container()},
        {"mimetype too short", mimetype("application/x-plexa-+zi"), OpenError::not_a_container()},
        {"mimetype of another app", mimetype("application/x-plexa-other+zip"),
         OpenError::wrong_format("other", "tavel")},
        {"mimetype not UTF-8", mimetype("application/x-plexa-\xff+zip"), OpenError::not_a_container()},
        {"no manifest", {good_entries()[0], good_entries()[2]}, OpenError::damaged("no manifest")},
        {"no document", {good_entries()[0], good_entries()[1]}, OpenError::damaged("no document")},
        {"manifest of another format",
         manifest(R"({"format":"x","version":2,"min_reader":2,"app_version":"","created":0,"modified":0})"),
         OpenError::wrong_format("x", "tavel")},
        {"too new", manifest(manifest_json("", 3, 3)), OpenError::too_new(3)},
        {"min_reader above version", manifest(manifest_json("", 2, 4)),
         OpenError::damaged("version 2 readable from 4")},
        {"min_reader 3 of version 2", manifest(manifest_json("", 2, 3)),
         OpenError::damaged("version 2 readable from 3")},
        {"version 0", manifest(manifest_json("", 0, 0)), OpenError::damaged("version 0 readable from 0")},
        {"min_reader 0", manifest(manifest_json("", 2, 0)), OpenError::damaged("version 2 readable from 0")},
        {"manifest not JSON", manifest("{"),
         OpenError::damaged("manifest: unexpected end of the text at line 1 column 2")},
        {"manifest with trailing text", manifest(manifest_json() + " x"),
         OpenError::damaged("manifest: trailing characters after the value at line 1 column 96")},
        {"document twice", twice, OpenError::damaged("\"document.json\" twice")},
        {"space in a name", named("a b"), OpenError::damaged("entry name \"a b\"")},
        {"leading slash", named("/a"), OpenError::damaged("entry name \"/a\"")},
        {"empty component", named("a//b"), OpenError::damaged("entry name \"a//b\"")},
        {"dot component", named("a/./b"), OpenError::damaged("entry name \"a/./b\"")},
        {"dot-dot component", named("a/../b"), OpenError::damaged("entry name \"a/../b\"")},
        {"backslash", named("a\\b"), OpenError::damaged("entry name \"a\\\\b\"")},
        {"part without a name", named("parts/.json"), OpenError::damaged("part name \"parts/.json\"")},
        {"part in capitals", named("parts/A.json"), OpenError::damaged("part name \"parts/A.json\"")},
        {"part of another type", named("parts/a.txt"), OpenError::damaged("part name \"parts/a.txt\"")},
        {"part without extension", named("parts/a"), OpenError::damaged("part name \"parts/a\"")},
        {"chunk kind in capitals", named("chunks/" + hex + ".PNG"),
         OpenError::damaged("bad chunk kind \"PNG\"")},
        {"chunk kind with a dot", named("chunks/" + hex + ".tar.gz"),
         OpenError::damaged("bad chunk kind \"tar.gz\"")},
        {"63 digits", named("chunks/" + hex.substr(1) + ".png"),
         OpenError::damaged("chunk name \"chunks/" + hex.substr(1) + ".png\"")},
        {"upper-case digits", named("chunks/" + std::string(64, 'A') + ".png"),
         OpenError::damaged("chunk name \"chunks/" + std::string(64, 'A') + ".png\"")},
        {"no dot", named("chunks/" + hex), OpenError::damaged("chunk name \"chunks/" + hex + "\"")},
        {"wrong CRC-32", bad_crc, OpenError::damaged("\"document.json\": the CRC-32 does not match")},
    };
    for (const Case& c : cases) {
        auto content = load_entries(c.entries);
        // Must stop the test here: error() on a result that holds a value is undefined.
        ASSERT_FALSE(content.has_value()) << c.what;
        EXPECT_EQ(content.error(), c.error) << c.what << ": " << to_string(content.error());
    }
    EXPECT_EQ(load_bytes(bytes_of("not a zip archive at all")).error(), OpenError::not_a_container());
    // The display quotes the format found and the one expected.
    EXPECT_EQ(to_string(load_entries(mimetype("application/x-plexa-o\"ther+zip")).error()),
              "a project file of \"o\\\"ther\", not \"tavel\"");
}

// The CRC-32 still covers the real bytes and matches, so the checksum alone would let this entry
// through; the length is compared with the declared size as well.
TEST(LoadPackage, EntryShorterThanDeclaredWithAMatchingCrc) {
    auto entries = good_entries();
    // Deflated data of the document, declared 10 bytes longer than it unpacks to.
    entries[2].size += 10;
    auto content = load_entries(entries);
    ASSERT_FALSE(content.has_value());
    EXPECT_EQ(content.error(), OpenError::damaged("\"document.json\" is not the size it claims"));
}

TEST(LoadPackage, VersionsThatOpen) {
    // min_reader decides whether a package opens, not version: 9 readable from 2 loads and is only
    // marked newer, which starts at version 3.
    for (auto [version, min_reader] : {std::pair{9u, 2u}, std::pair{2u, 1u}, std::pair{1u, 1u}}) {
        std::string document(kDocument);
        // A format 1 document is the bare timeline, without the "timeline" and "active" keys
        // around it.
        if (version == 1)
            document = std::string(R"({"media":[],"sequences":[{"id":1,"name":"S","video":[1920,1080,"25"],)"
                                   R"("video_tracks":[],"audio_tracks":[]}]})");
        auto content = load_entries(package_entries(manifest_json("", version, min_reader), document));
        ASSERT_TRUE(content.has_value()) << version << ": " << to_string(content.error());
        EXPECT_EQ(content->carried.version, version);
        EXPECT_EQ(content->carried.min_reader, min_reader);
        EXPECT_EQ(content->carried.newer, version >= 3);
        // Holds for version 1 as well, whose text has no such key: loading has brought it into the
        // current form.
        EXPECT_TRUE(content->document.find("timeline") != nullptr);
    }
    auto broken_v1 = load_entries(package_entries(manifest_json("", 1, 1), R"({"sequences":[]})"));
    ASSERT_FALSE(broken_v1.has_value());
    EXPECT_EQ(broken_v1.error(), OpenError::migration(1, "the project has no sequence"));
}

TEST(LoadPackage, PartsAndChunksAgainstTheManifest) {
    // Ten bytes: the hex escape ends at P, which is no hex digit. The cases further down declare
    // 10 where the size should agree and 11 where it should not.
    const std::string png = "\x89PNG-bytes";
    const std::string id = hex_of(png);
    // Size 99 is wrong for the part, whose text is 6 bytes, and it still loads: the size of a part
    // is not held against its entry, unlike that of a chunk. "keep" and "at" are keys beyond size
    // and kind, and come back in the extras.
    const std::string listed = R"("parts":{"p":{"size":99,"keep":1}},"chunks":{")" + id +
                               R"(":{"kind":"png","size":)" + std::to_string(png.size()) + R"(,"at":[1]}})";
    // The key names x.png while the entry is thumbnail.png: the presence of the key lets the entry
    // in, not its value.
    auto entries = package_entries(manifest_json(listed + R"(,"thumbnail":"x.png")"), kDocument);
    entries.push_back(deflated_entry("parts/p.json", bytes_of("[1, 2]")));
    // Not in the manifest, so dropped without being parsed; were it parsed, its text would fail
    // the load.
    entries.push_back(deflated_entry("parts/unlisted.json", bytes_of("not even JSON")));
    entries.push_back(stored_entry("chunks/" + id + ".png", bytes_of(png)));
    entries.push_back(stored_entry("chunks/" + std::string(64, '0') + ".bin", bytes_of("unlisted")));
    entries.push_back(stored_entry("thumbnail.png", bytes_of("thumb")));
    entries.push_back(deflated_entry("notes/readme.txt", bytes_of("hello")));
    entries.push_back(stored_entry("notes/", {}));

    auto content = load_entries(entries);
    ASSERT_TRUE(content.has_value()) << to_string(content.error());
    ASSERT_EQ(content->parts.size(), 1u);
    EXPECT_EQ(json::to_text(content->parts.at("p")), "[1,2]");
    ASSERT_EQ(content->chunks.size(), 1u);
    const Chunk& chunk = content->chunks.begin()->second;
    EXPECT_EQ(chunk.kind, "png");
    EXPECT_EQ(chunk.bytes.text(), png);
    ASSERT_TRUE(content->thumbnail.has_value());
    EXPECT_EQ(content->thumbnail->text(), "thumb");
    EXPECT_EQ(json::to_text(content->carried.part_extras.at("p")), R"({"keep":1})");
    EXPECT_EQ(json::to_text(content->carried.chunk_extras.begin()->second), R"({"at":[1]})");
    // Only the readme is left: neither the folder entry nor the unlisted part and chunk count as
    // other entries.
    ASSERT_EQ(content->carried.other_entries.size(), 1u);
    EXPECT_EQ(content->carried.other_entries.at("notes/readme.txt").text(), "hello");

    // Without a "thumbnail" key the thumbnail entry is dropped.
    entries[1] = deflated_entry("manifest.json", bytes_of(manifest_json(listed)));
    auto without = load_entries(entries);
    ASSERT_TRUE(without.has_value());
    EXPECT_FALSE(without->thumbnail.has_value());

    // manifest_more is added to a good manifest and extra is appended to the three standard
    // entries, so a case can list what is absent or disagree with what is there.
    struct Case {
        std::string what;
        std::string manifest_more;
        std::vector<RawEntry> extra;
        OpenError error;
    };
    const std::string zeros(64, '0');
    // A listed chunk needs a well-formed id, an entry, the kind and size the manifest gives, and a
    // matching hash. The id in capitals has no entry either, yet the id is what is reported. In
    // the last case "bytez" keeps the kind and the length of 10 bytes, so only the hash differs.
    const Case cases[] = {
        {"missing part", R"("parts":{"q":{"size":1}})", {}, OpenError::damaged("part \"q\" is missing")},
        {"part not JSON",
         R"("parts":{"q":{"size":1}})",
         {deflated_entry("parts/q.json", bytes_of("[1,"))},
         OpenError::damaged("part \"q\": unexpected end of the text at line 1 column 4")},
        {"chunk id in capitals",
         R"("chunks":{")" + std::string(64, 'A') + R"(":{"kind":"png","size":1}})",
         {},
         OpenError::damaged("chunk id \"" + std::string(64, 'A') + "\"")},
        {"missing chunk",
         R"("chunks":{")" + zeros + R"(":{"kind":"png","size":1}})",
         {},
         OpenError::damaged("chunk " + zeros + " is missing")},
        {"chunk of another kind",
         R"("chunks":{")" + id + R"(":{"kind":"jpg","size":10}})",
         {stored_entry("chunks/" + id + ".png", bytes_of(png))},
         OpenError::damaged("chunk " + id + " is not what the manifest says")},
        {"chunk of another size",
         R"("chunks":{")" + id + R"(":{"kind":"png","size":11}})",
         {stored_entry("chunks/" + id + ".png", bytes_of(png))},
         OpenError::damaged("chunk " + id + " is not what the manifest says")},
        {"chunk changed",
         R"("chunks":{")" + id + R"(":{"kind":"png","size":10}})",
         {stored_entry("chunks/" + id + ".png", bytes_of("\x89PNG-bytez"))},
         OpenError::damaged("chunk " + id + " does not match its content")},
    };
    for (const Case& c : cases) {
        auto e = package_entries(manifest_json(c.manifest_more), kDocument);
        e.insert(e.end(), c.extra.begin(), c.extra.end());
        auto loaded = load_entries(e);
        ASSERT_FALSE(loaded.has_value()) << c.what;
        EXPECT_EQ(loaded.error(), c.error) << c.what << ": " << to_string(loaded.error());
    }
}

// The names differ in extension, so this is no repeated name. The manifest says bin: if the
// earlier txt entry stayed, the kind would disagree and the load would fail. Size 10 is the length
// of "chunk data".
TEST(LoadPackage, ALaterChunkOfTheSameIdReplacesTheEarlier) {
    const std::string data = "chunk data";
    const std::string id = hex_of(data);
    auto entries =
        package_entries(manifest_json(R"("chunks":{")" + id + R"(":{"kind":"bin","size":10}})"), kDocument);
    entries.push_back(stored_entry("chunks/" + id + ".txt", bytes_of(data)));
    entries.push_back(stored_entry("chunks/" + id + ".bin", bytes_of(data)));
    auto content = load_entries(entries);
    ASSERT_TRUE(content.has_value()) << to_string(content.error());
    EXPECT_EQ(content->chunks.begin()->second.kind, "bin");
}

// Declared sizes are checked before anything is reserved or read.
TEST(LoadPackage, SizeAndRatioLimits) {
    // Makes an entry that claims size bytes unpacked but holds only the given number of stored
    // zero bytes, so the test need not build the huge content. Method 8 is deflate, and csize
    // equals the data really there.
    auto declared = [](std::string name, uint64_t size, uint64_t stored) {
        RawEntry e;
        e.name = std::move(name);
        e.method = 8;
        e.size = size;
        e.csize = stored;
        e.data.assign(stored, 0);
        return e;
    };
    auto with = [&](RawEntry extra) {
        auto e = good_entries();
        e.push_back(std::move(extra));
        return e;
    };
    auto doc_entries = [&](uint64_t size) {
        auto e = good_entries();
        // Keeps the packing just under 1000 to 1, so that the size limit answers and not the
        // ratio: 268,435,457 / 1000 + 1 gives 268,436 stored bytes.
        e[2] = declared("document.json", size, size / 1000 + 1);
        return e;
    };
    auto limit = [](const std::expected<PackageContent, OpenError>& r) {
        return !r.has_value() && r.error().kind() == OpenError::Kind::Limit;
    };

    auto over = load_entries(doc_entries(268'435'457));
    ASSERT_TRUE(limit(over));
    EXPECT_EQ(over.error(), OpenError::limit("\"document.json\" unpacks to 268435457 bytes"));
    // Exactly the limit passes the checks (the made-up data then fails to unpack).
    auto at = load_entries(doc_entries(268'435'456));
    ASSERT_FALSE(at.has_value());
    EXPECT_EQ(at.error().kind(), OpenError::Kind::Damaged) << to_string(at.error());

    auto mimetype = good_entries();
    // These 129 letters are no valid media type either; the Limit error shows that the size is
    // looked at before the content.
    mimetype[0] = stored_entry("mimetype", std::vector<uint8_t>(129, 'a'));
    EXPECT_EQ(load_entries(mimetype).error(), OpenError::limit("\"mimetype\" unpacks to 129 bytes"));
    // One byte over 64 MiB, at about 671 to 1, so the ratio stays out of it. The thumbnail below
    // is one byte over its own, lower limit of 16 MiB.
    EXPECT_EQ(load_entries(with(declared("notes.bin", 67'108'865, 100'000))).error(),
              OpenError::limit("\"notes.bin\" unpacks to 67108865 bytes"));
    EXPECT_EQ(load_entries(with(declared("thumbnail.png", 16'777'217, 100'000))).error(),
              OpenError::limit("\"thumbnail.png\" unpacks to 16777217 bytes"));
    // Just over 1 MiB, where the ratio starts to count; 1,048,577 / 1000 is 1048 in whole numbers,
    // the figure in the message.
    EXPECT_EQ(load_entries(with(declared("notes.bin", 1'048'577, 1000))).error(),
              OpenError::limit("\"notes.bin\" is packed 1048 to 1"));
    // 1 MiB from a single byte is a far steeper ratio, yet gives no Limit, because the entry is
    // not above 1 MiB. The made-up data then fails to unpack.
    auto ratio_floor = load_entries(with(declared("notes.bin", 1'048'576, 1)));
    ASSERT_FALSE(ratio_floor.has_value());
    EXPECT_EQ(ratio_floor.error().kind(), OpenError::Kind::Damaged) << to_string(ratio_floor.error());
    // A folder entry is not read, whatever it declares.
    auto folder = with(declared("notes/", 1ull << 31, 0));
    EXPECT_TRUE(load_entries(folder).has_value());
}

TEST(LoadPackage, EntryCountLimit) {
    // Our writer, for the ZIP64 end records that so many entries need.
    auto many = [](size_t count) {
        zip::MemorySink sink;
        zip::Writer writer(sink);
        EXPECT_TRUE(writer.put_entry("mimetype", zip::Method::Stored, kMediaType));
        EXPECT_TRUE(writer.put_entry("manifest.json", zip::Method::Stored, manifest_json()));
        EXPECT_TRUE(writer.put_entry("document.json", zip::Method::Stored, kDocument));
        // Starts at 3 for the three entries above, so count is the total.
        for (size_t i = 3; i < count; ++i)
            EXPECT_TRUE(writer.put_entry("n/" + std::to_string(i), zip::Method::Stored, std::string_view()));
        EXPECT_TRUE(writer.finish());
        return load_bytes(sink.take());
    };
    auto over = many(200'001);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), OpenError::limit("200001 entries"));
    // Exactly 200,000 is allowed; the added entries are empty, so no size limit comes into play.
    auto at = many(200'000);
    EXPECT_TRUE(at.has_value()) << to_string(at.error());
}

TEST(LoadPackage, TheMimetypeCheckCanBeLeftOut) {
    auto raw = read_package_archive(std::make_shared<zip::MemorySource>(build_zip(good_entries())));
    ASSERT_TRUE(raw.has_value());
    // Takes away what the archive stage read, so the two calls differ only in the flag. raw is
    // passed without std::move because the second call needs it again.
    raw->mimetype.reset();
    EXPECT_TRUE(load_package(*raw, false).has_value());
    EXPECT_EQ(load_package(*raw, true).error(), OpenError::not_a_container());
}

// A cut or bit-flipped package gives an error, never a crash or a hang.
TEST(LoadPackage, TruncatedAndCorruptedPackagesFailCleanly) {
    PackageContent content;
    content.document = json::parse(kDocument).value();
    content.parts["p"] = json::Value(json::Array{1, 2, 3});
    const std::string blob(600, 'z');
    content.chunks[hash::blake3(blob)] = Chunk{"bin", SharedBytes(bytes_of(blob))};
    const auto folder = fresh_folder();
    ASSERT_TRUE(save_project_file(folder / "p.ztav", content, false).has_value());
    const std::vector<uint8_t> good = read_bytes(folder / "p.ztav");
    ASSERT_TRUE(load_bytes(good).has_value());

    // Tries each proper prefix, from no bytes to all but the last. A ZIP file has its end record
    // at the very end, so each cut damages it.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        auto loaded = load_bytes(std::vector<uint8_t>(good.begin(), good.begin() + cut));
        ASSERT_FALSE(loaded.has_value()) << cut;
        const auto kind = loaded.error().kind();
        EXPECT_TRUE(kind == OpenError::Kind::NotAContainer || kind == OpenError::Kind::Damaged)
            << cut << ": " << to_string(loaded.error());
    }
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Nothing is asserted about the result, since a change may leave the package loadable; what
    // counts is that load_bytes returns.
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        // One to four changes a round. The mask is 1 to 255, not 0, so each XOR does alter its
        // byte.
        for (int flips = 1 + round % 4; flips > 0; --flips)
            bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        (void)load_bytes(std::move(bytes));
    }
}

TEST(OpenProjectFile, OpensIntoTheStateOfANewTab) {
    const auto folder = fresh_folder();
    const Document document = full_document();
    auto content = write_document_json(document, {});
    ASSERT_TRUE(content.has_value());
    ASSERT_TRUE(save_project_file(folder / "My film.ztav", *content, false).has_value());

    auto opened = open_project_file(folder / "My film.ztav");
    ASSERT_TRUE(opened.has_value()) << debug_string(opened.error());
    EXPECT_EQ(opened->document, document);
    EXPECT_EQ(opened->name, "My film.ztav");
    EXPECT_EQ(opened->path, folder / "My film.ztav");
    // A project just opened counts as saved and has no time of change.
    EXPECT_TRUE(opened->saved);
    EXPECT_FALSE(opened->changed_at.has_value());
    EXPECT_EQ(opened->carried.version, 2u);
}

TEST(OpenProjectFile, FailuresAreReducedForTheUser) {
    const auto folder = fresh_folder();
    auto missing = open_project_file(folder / "none.ztav");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), OpenFailure::unreadable("No such file or directory (os error 2)", ENOENT));

    {
        write_bytes(folder / "text.ztav", bytes_of("hello"));
        // Starts after the file is written, so that only the records of opening it are captured.
        LogCapture log;
        EXPECT_EQ(open_project_file(folder / "text.ztav").error(), OpenFailure::damaged());
        EXPECT_THAT(log.lines(),
                    ElementsAre("INFO tavel_app::document: a project was refused: not a project file"));
    }
    {
        // Archive, manifest and JSON syntax are in order; the content is not, with no sequences
        // and an active id of 4 that names none. The record has another wording than that of a
        // refused archive.
        auto entries = package_entries(manifest_json(), R"({"timeline":{"sequences":[]},"active":4})");
        write_bytes(folder / "hollow.ztav", build_zip(entries));
        LogCapture log;
        EXPECT_EQ(open_project_file(folder / "hollow.ztav").error(), OpenFailure::damaged());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_THAT(log.lines()[0],
                    HasSubstr("INFO tavel_app::document: a project does not hold together: damaged: "));
    }
    {
        // 65,537 is one more than 64 KiB. A Limit that goes through from_open_error logs nothing,
        // but this one, found in the document's content, leaves a record.
        const std::string name(65'537, 'n');
        const std::string big =
            R"({"timeline":{"media":[{"id":1,"name":")" + name +
            R"(","path":"/a","kind":"video"}],"sequences":[{"id":2,"name":"S",)"
            R"("video":[1920,1080,"25"],"video_tracks":[],"audio_tracks":[]}]},"active":2})";
        write_bytes(folder / "big.ztav", build_zip(package_entries(manifest_json(), big)));
        LogCapture log;
        EXPECT_EQ(open_project_file(folder / "big.ztav").error(), OpenFailure::too_large());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_THAT(log.lines()[0], HasSubstr("a project does not hold together: over a limit: "));
    }
    write_bytes(folder / "new.ztav", build_zip(package_entries(manifest_json("", 3, 3), kDocument)));
    EXPECT_EQ(open_project_file(folder / "new.ztav").error(), OpenFailure::newer());
    // Opening a FIFO for reading normally waits for a writer; the expected EINVAL shows that the
    // call comes back with an error instead.
    ASSERT_EQ(::mkfifo((folder / "fifo.ztav").c_str(), 0600), 0);
    EXPECT_EQ(open_project_file(folder / "fifo.ztav").error(),
              OpenFailure::unreadable("Invalid argument (os error 22)", EINVAL));
    fs::create_directories(folder / "folder.ztav");
    EXPECT_EQ(open_project_file(folder / "folder.ztav").error().kind, OpenFailure::Kind::Unreadable);
}

// The fuzz target's seeds: packages of our writer and one of Python's zipfile holding a format-1
// document.
TEST(OpenProjectFile, TheFuzzSeedsOpen) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ZVP_TESTDATA) / "fuzz")) {
        auto opened = open_project_file(entry.path());
        EXPECT_TRUE(opened.has_value()) << entry.path() << ": " << debug_string(opened.error());
        ++count;
        if (entry.path().filename() == "version-1.ztav") {
            EXPECT_EQ(opened->carried.version, 1u);
            EXPECT_FALSE(opened->carried.newer);
            // The opened state remembers version 1, but saving writes the current format: the
            // manifest built from it says 2.
            auto content = write_document_json(opened->document, opened->carried).value();
            EXPECT_EQ(build_manifest(content, 0)->version, 2u);
        }
        if (entry.path().filename() == "version-3.ztav") {
            EXPECT_TRUE(opened->carried.newer);
        }
    }
    // Fails when the folder is empty, where the loop would check nothing, and also when a seed is
    // added without raising this number.
    EXPECT_EQ(count, 5u);
}

TEST(EstimateSnapshotSize, CountsClipsAndMedia) {
    EXPECT_EQ(estimate_snapshot_size(document_with_clips(0)), 4096u + 300u);
    // 25 clips give 4096 + 10,000 + 300 = 14,396: 400 a clip, while the other two amounts stay as
    // they are without clips.
    EXPECT_EQ(estimate_snapshot_size(document_with_clips(25)), 4096u + 400u * 25 + 300u);
}

}  // namespace
}  // namespace document::package
