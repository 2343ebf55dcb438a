/*
 * Saves real packages into fresh folders and looks at them from several sides: through the
 * program's own open path, through the zip reader entry by entry, and through command line tools.
 * Other tests make saves fail or kill them midway and then check that the earlier file is whole.
 * The edit check is held against saving and opening, so that what it passes does open again.
 * rich_content supplies a content with every kind of entry, and temporary_files shows whether a
 * save left anything behind.
 */
#include "document/package/save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "hash/blake3.h"
#include "document/package/atomic_file.h"
#include "document/package/open.h"
#include "document/package/test_support.h"
#include "document/time/storable_time.h"
#include "zip/reader.h"

namespace document::package {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The status is in the form pclose gives, 0 for a clean exit; -1 stays when the command could not
// be started.
struct Command {
    int status = -1;
    std::string output;
};

// Joins the error output to the normal output, so that a failing tool's complaint shows up in the
// test's message.
Command run(const std::string& command) {
    Command result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    // Reads until the pipe ends before closing it; a tool with much output would otherwise block
    // or be cut off.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

// Guards spaces and most shell characters; the path itself must not hold a single quote.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Finds names that begin with a dot and end in ".tmp", the form in which an unfinished save leaves
// its file.
std::vector<std::string> temporary_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".tmp"))
            names.push_back(name);
    }
    return names;
}

Chunk chunk_of(std::string kind, std::string_view bytes) {
    return Chunk{std::move(kind), SharedBytes(bytes_of(bytes))};
}

// A content with every layer: parts, chunks stored and compressed, a thumbnail, other entries.
PackageContent rich_content() {
    // Starts from a valid document with nothing carried, then adds the layers by hand, because
    // write_document_json itself makes no parts, chunks or thumbnail here.
    PackageContent content = write_document_json(full_document(), {}).value();
    // Put in before "a_part" on purpose or not, it comes second in the archive, since the map
    // orders the names.
    content.parts["b-part"] = js("{'x':[1,2.5,'three'],'y':null}");
    content.parts["a_part"] = js("[true]");
    std::string text_chunk;
    for (int i = 0; i < 400; ++i)
        text_chunk += "line " + std::to_string(i) + "\n";
    // The png bytes would compress very well but are expected stored, so the choice is seen to
    // depend on more than the bytes. The text, 70 + 720 + 2700 = 3490 bytes long, is the one chunk
    // expected as Zstandard.
    for (auto [kind, bytes] : {std::pair<std::string, std::string>{"png", std::string(5000, 'p')},
                               {"bin", std::string(255, 'b')},
                               {"txt", text_chunk}}) {
        // The key is computed from the same bytes the chunk holds, which a save checks before it
        // writes the chunk.
        content.chunks[hash::blake3(bytes)] = chunk_of(kind, bytes);
    }
    content.thumbnail = SharedBytes(bytes_of("\x89PNG thumbnail"));
    content.carried.other_entries["notes/readme.txt"] = SharedBytes(bytes_of("read me"));
    content.carried.other_entries["zz.bin"] = SharedBytes(bytes_of(std::string(3, '\0')));
    // This name now stands for a part, and the next one is not accepted as an entry name. A save
    // skips both, so two of the four other entries arrive.
    content.carried.other_entries["parts/a.json"] = SharedBytes(bytes_of("no longer an other entry"));
    content.carried.other_entries["bad name"] = SharedBytes(bytes_of("refused"));
    content.carried.part_extras["a_part"] = js("{'note':'kept'}").as_object();
    // No part called "gone" exists, so these keys have no manifest entry to go into and must be
    // lost on saving.
    content.carried.part_extras["gone"] = js("{'note':'dropped'}").as_object();
    content.carried.extra = js("{'future':[1,2]}").as_object();
    return content;
}

// Stops at the package content, before it is made into a document, so the layers can be compared
// one by one.
std::expected<PackageContent, OpenError> load_file(const fs::path& path) {
    auto raw = read_package_file(path);
    if (!raw)
        return std::unexpected(raw.error());
    return load_package(std::move(*raw), true);
}

// Reads the manifest straight from its raw bytes, which shows what was written without the later
// handling of the open path.
PackageManifest manifest_of(const fs::path& path) {
    auto raw = read_package_file(path).value();
    const std::string text = text_of(*raw.manifest);
    json::Reader reader(text);
    return read_manifest_json(reader).value();
}

// Both documents go to the same path, so the second save also replaces a file that is already
// there.
TEST(SaveProjectFile, ADocumentSavedAndOpenedIsTheSameDocument) {
    const auto folder = fresh_folder();
    for (const Document& document : {full_document(), document_with_clips(3)}) {
        ASSERT_TRUE(save_project_file(folder / "p.ztav", write_document_json(document, {}).value(), false));
        auto opened = open_project_file(folder / "p.ztav");
        ASSERT_TRUE(opened.has_value()) << debug_string(opened.error());
        EXPECT_EQ(opened->document, document);
    }
    EXPECT_TRUE(temporary_files(folder).empty());
}

// Compares values after loading, then walks the archive itself, since a load would succeed with
// entries in another order or with other methods.
TEST(SaveProjectFile, EveryLayerRoundTripsInTheOrderAndWithTheMethodsOfTheFormat) {
    const auto folder = fresh_folder();
    const PackageContent content = rich_content();
    ASSERT_TRUE(save_project_file(folder / "rich.ztav", content, false).has_value());

    auto loaded = load_file(folder / "rich.ztav");
    ASSERT_TRUE(loaded.has_value()) << to_string(loaded.error());
    // Chunks, parts and thumbnail are compared whole; SharedBytes compares by content, so separate
    // copies of the same bytes are equal.
    EXPECT_EQ(loaded->document, content.document);
    EXPECT_EQ(loaded->parts, content.parts);
    EXPECT_EQ(loaded->chunks, content.chunks);
    EXPECT_EQ(loaded->thumbnail, content.thumbnail);
    ASSERT_EQ(loaded->carried.other_entries.size(), 2u);
    EXPECT_EQ(loaded->carried.other_entries.at("notes/readme.txt").text(), "read me");
    EXPECT_EQ(json::to_text(json::Value(loaded->carried.part_extras.at("a_part"))), R"({"note":"kept"})");
    EXPECT_FALSE(loaded->carried.part_extras.contains("gone"));
    EXPECT_EQ(json::to_text(json::Value(loaded->carried.extra)), R"({"future":[1,2]})");

    auto source = zip::FileSource::open(folder / "rich.ztav").value();
    auto reader = zip::Reader::open(source).value();
    std::vector<std::string> names;
    std::vector<uint16_t> methods;
    for (const zip::EntryInfo& e : reader.entries()) {
        names.push_back(e.name);
        methods.push_back(e.method);
    }
    // The fixed entries come first, then the parts by name: "_" and "-" do not matter here, as "a"
    // already sorts before "b".
    std::vector<std::string> want = {"mimetype", "manifest.json", "document.json", "parts/a_part.json",
                                     "parts/b-part.json"};
    // These are the zip format's own method numbers: 0 for stored, 8 for deflate and, further
    // down, 93 for Zstandard.
    std::vector<uint16_t> want_methods = {0, 8, 8, 8, 8};
    // Walks the content's own map to build the expected names, because the order of the chunks
    // follows their hashes and is hard to write down by hand.
    for (const auto& [id, chunk] : content.chunks) {
        want.push_back("chunks/" + hash_to_hex(id) + "." + chunk.kind);
        want_methods.push_back(chunk.kind == "txt" ? 93 : 0);
    }
    want.insert(want.end(), {"thumbnail.png", "notes/readme.txt", "zz.bin"});
    want_methods.insert(want_methods.end(), {0, 8, 8});
    EXPECT_EQ(names, want);
    EXPECT_EQ(methods, want_methods);

    // The mimetype comes first and stored, so the media type stands at byte 38 of the file.
    const std::vector<uint8_t> bytes = read_bytes(folder / "rich.ztav");
    // A zip local header has 30 fixed bytes and then the name. "mimetype" fills bytes 30 to 37,
    // and with no extra field the data begins at 38.
    EXPECT_EQ(text_of(std::span(bytes).subspan(30, 8)), "mimetype");
    EXPECT_EQ(text_of(std::span(bytes).subspan(38, 29)), "application/x-plexa-tavel+zip");

    // Entry 1 is the manifest, right after the mimetype. The text is compared as written, since
    // key order and indentation are part of what is tested.
    const std::string text = text_of(reader.read(reader.open_entry(1).value(), 1 << 20).value());
    EXPECT_TRUE(
        text.starts_with("{\n  \"format\": \"tavel\",\n  \"version\": 2,\n  \"min_reader\": 2,\n"
                         "  \"app_version\": \"1.2.1\",\n"))
        << text;
    // Kept unknown keys follow the known ones, so "future" stands directly after the thumbnail.
    EXPECT_NE(text.find("  \"thumbnail\": \"thumbnail.png\",\n  \"future\": [\n"), std::string::npos) << text;
    EXPECT_FALSE(text.ends_with("\n"));
}

// Needs unzip and zipinfo on the machine. An outside reader can find faults that the program's own
// writer and reader would share.
TEST(SaveProjectFile, DebianToolsAcceptOurPackages) {
    const auto folder = fresh_folder();
    PackageContent plain = rich_content();
    // Debian's unzip knows no Zstandard: it tests the package without that chunk.
    std::erase_if(plain.chunks, [](const auto& c) { return c.second.kind == "txt"; });
    ASSERT_TRUE(save_project_file(folder / "plain.ztav", plain, false).has_value());
    // The first package holds stored and deflated entries alone, so the tool can test all of it
    // and must end with status 0.
    Command test = run("unzip -t " + quoted(folder / "plain.ztav"));
    EXPECT_EQ(test.status, 0) << test.output;
    EXPECT_THAT(test.output, HasSubstr("No errors detected"));
    Command first = run("zipinfo -1 " + quoted(folder / "plain.ztav"));
    EXPECT_TRUE(first.output.starts_with("mimetype\n")) << first.output;
    Command info = run("zipinfo " + quoted(folder / "plain.ztav"));
    EXPECT_EQ(info.status, 0) << info.output;
    // The entry carries the earliest date a zip can hold instead of the time of the save.
    EXPECT_THAT(info.output, HasSubstr("stor 80-Jan-01 00:00 mimetype"));

    ASSERT_TRUE(save_project_file(folder / "rich.ztav", rich_content(), false).has_value());
    Command rich = run("zipinfo -v " + quoted(folder / "rich.ztav"));
    EXPECT_EQ(rich.status, 0) << rich.output;
    EXPECT_THAT(rich.output, HasSubstr("compression method:                             unknown (93)"));
    // Every entry but the Zstandard one, which it skips, tests fine.
    Command rich_test = run("unzip -t " + quoted(folder / "rich.ztav"));
    // Counts entries reported as fine. The package has 11: three fixed ones, two parts, three
    // chunks, the thumbnail and two others; less the skipped Zstandard chunk that makes 10.
    size_t ok = 0;
    for (size_t at = rich_test.output.find("testing: "); at != std::string::npos;
         at = rich_test.output.find("testing: ", at + 1)) {
        // Cuts out one line of the report, from "testing: " up to its line break, so that the
        // ending can be compared.
        const std::string line = rich_test.output.substr(at, rich_test.output.find('\n', at) - at);
        if (line.ends_with("OK"))
            ++ok;
        else
            ADD_FAILURE() << line;
    }
    EXPECT_THAT(rich_test.output, HasSubstr("skipping: chunks/"));
    EXPECT_THAT(rich_test.output, HasSubstr("No errors detected"));
    EXPECT_EQ(ok, 10u) << rich_test.output;
}

// Calls build_manifest directly with a chosen time, so the expected times are exact and no file is
// needed.
TEST(BuildManifest, ValuesWritten) {
    PackageContent content;
    content.document = js("{}");
    auto fresh = build_manifest(content, 1000).value();
    EXPECT_EQ(fresh.format, "tavel");
    EXPECT_EQ(fresh.app_version, "1.2.1");
    EXPECT_EQ(fresh.created, 1000);
    EXPECT_EQ(fresh.modified, 1000);
    EXPECT_TRUE(fresh.parts.empty());
    EXPECT_FALSE(fresh.thumbnail.has_value());

    // A time before 1970 is a valid carried value and must not be taken for a missing one.
    content.carried.created = -5;
    content.parts["p"] = js("{'a': 1}");
    auto carried = build_manifest(content, 1000).value();
    EXPECT_EQ(carried.created, -5);
    EXPECT_EQ(carried.modified, 1000);
    // The size is that of the compact text, so the space in the source above does not count.
    EXPECT_EQ(carried.parts.at("p").size, 7u);  // {"a":1}

    struct Case {
        bool newer;
        uint32_t version, min_reader;
        uint32_t want_version, want_min_reader;
    };
    // The newer flag decides first: version 7 without it falls back to 2 and 2. With it, the
    // version is kept, and a min_reader below 3 comes out as 2.
    for (const Case& c : {Case{false, 1, 1, 2, 2}, Case{false, 2, 2, 2, 2}, Case{true, 3, 2, 3, 2},
                          Case{true, 5, 2, 5, 2}, Case{true, 4, 4, 4, 4}, Case{false, 7, 7, 2, 2}}) {
        content.carried.newer = c.newer;
        content.carried.version = c.version;
        content.carried.min_reader = c.min_reader;
        auto m = build_manifest(content, 0).value();
        EXPECT_EQ(m.version, c.want_version) << c.version;
        EXPECT_EQ(m.min_reader, c.want_min_reader) << c.version;
    }

    // "A" comes before "B" and "p" in the map, and the first bad name ends the work, so the error
    // names "A" although "B" was added first.
    content.parts["B"] = js("1");
    content.parts["A"] = js("1");
    EXPECT_EQ(build_manifest(content, 0).error(), OpenError::damaged("bad part name \"A\""));
}

// Goes through failures at different depths, from the target itself to the content of a chunk, and
// looks at the folder once at the end for all of them.
TEST(SaveProjectFile, FailuresLeaveTheTargetAsItWas) {
    const auto folder = fresh_folder();
    PackageContent content = write_document_json(document_with_clips(1), {}).value();

    // A folder in the target's place is refused with a code and text of its own; it must not be
    // replaced by the file.
    fs::create_directories(folder / "dir.ztav");
    auto into_folder = save_project_file(folder / "dir.ztav", content, false);
    ASSERT_FALSE(into_folder.has_value());
    EXPECT_EQ(into_folder.error(), OpenError::io(common::IoError{EISDIR, "the target is a folder"}));
    EXPECT_EQ(to_string(into_folder.error()), "the target is a folder");

    write_bytes(folder / "ro.ztav", bytes_of("old"));
    // Write permission is taken from the file, not from its folder, where a rename would still
    // work. The refusal must therefore come from a check of the file itself.
    fs::permissions(folder / "ro.ztav", fs::perms::owner_read | fs::perms::group_read);
    auto read_only = save_project_file(folder / "ro.ztav", content, false);
    ASSERT_FALSE(read_only.has_value());
    EXPECT_EQ(to_string(read_only.error()), "the file is read-only");
    EXPECT_EQ(text_of(read_bytes(folder / "ro.ztav")), "old");

    write_bytes(folder / "p.ztav", bytes_of("old"));
    // Each bad content is a copy of the good one with a single flaw, so the error can come from
    // nothing else.
    PackageContent bad_part = content;
    bad_part.parts["Upper"] = js("1");
    auto refused = save_project_file(folder / "p.ztav", bad_part, true);
    ASSERT_FALSE(refused.has_value());
    // The kind is Io even though the content was at fault, because the error passed through the
    // atomic writer; the text still says damaged.
    EXPECT_EQ(refused.error().kind(), OpenError::Kind::Io);
    EXPECT_EQ(to_string(refused.error()), "damaged: bad part name \"Upper\"");

    // A number the reader would not take back is refused, not written as null.
    PackageContent not_finite = content;
    not_finite.document.as_object()["extra"] = json::Value(std::nan(""));
    EXPECT_EQ(to_string(save_project_file(folder / "p.ztav", not_finite, false).error()),
              "damaged: not writable as JSON: a number is not finite");
    PackageContent bad_text = content;
    // The byte 0xff cannot occur in UTF-8, so this text has no valid form in JSON.
    bad_text.parts["p"] = json::Value(std::string("\xff"));
    EXPECT_EQ(to_string(save_project_file(folder / "p.ztav", bad_text, false).error()),
              "damaged: not writable as JSON: a text is not valid UTF-8");

    PackageContent bad_kind = content;
    // A kind becomes the extension of the entry's name, where "../x" would bring in path
    // separators.
    bad_kind.chunks[hash::blake3("x")] = chunk_of("../x", "x");
    EXPECT_EQ(to_string(save_project_file(folder / "p.ztav", bad_kind, false).error()),
              "damaged: bad chunk kind \"../x\"");
    PackageContent bad_id = content;
    // The id is the hash of "x" while the bytes are "y"; the error names the id, not the hash of
    // the bytes found.
    bad_id.chunks[hash::blake3("x")] = chunk_of("bin", "y");
    EXPECT_EQ(to_string(save_project_file(folder / "p.ztav", bad_id, false).error()),
              "damaged: chunk " + hash::to_hex(hash::blake3("x")) + " does not match its content");

    // The earlier refused saves all aimed at this file. One of them asked for a backup, and none
    // was made, as the content failed first.
    EXPECT_EQ(text_of(read_bytes(folder / "p.ztav")), "old");
    EXPECT_FALSE(fs::exists(folder / "p.bak.ztav"));
    EXPECT_TRUE(temporary_files(folder).empty());
}

TEST(WriteDocumentJson, RefusesADocumentThatWouldNotOpenAgain) {
    Document document = document_with_clips(1);
    // Each level has to be made writable on the way down, from the sequences to the single track,
    // before the field can be set.
    auto& track =
        document.timeline.sequences.make_writable()[0].make_writable().video_tracks.make_writable()[0];
    // Not a number is a value JSON cannot hold, so the document is refused here, before there is
    // any content to save.
    track.make_writable().volume_db = std::nan("");
    auto content = write_document_json(document, {});
    ASSERT_FALSE(content.has_value());
    EXPECT_EQ(content.error().kind(), OpenError::Kind::Damaged) << to_string(content.error());
}

TEST(SaveProjectFile, BackupAndReplace) {
    const auto folder = fresh_folder();
    const fs::path target = folder / "film.ztav";
    auto first = write_document_json(document_with_clips(1), {}).value();
    auto second = write_document_json(document_with_clips(2), {}).value();

    // A backup is asked for but there is no old file, so the save succeeds without making one.
    ASSERT_TRUE(save_project_file(target, first, true).has_value());
    EXPECT_FALSE(fs::exists(folder / "film.bak.ztav"));
    // An unusual set, readable by others but not by the group, so a file created with default
    // permissions would not match it by chance.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    const std::vector<uint8_t> first_bytes = read_bytes(target);

    ASSERT_TRUE(save_project_file(target, second, true).has_value());
    // Compared byte for byte with the first save, so a backup written anew from the document would
    // not do.
    EXPECT_EQ(read_bytes(folder / "film.bak.ztav"), first_bytes);
    EXPECT_EQ(open_project_file(target)->document, document_with_clips(2));
    // The new file took over the old one's permissions.
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_TRUE(temporary_files(folder).empty());
}

// The backup's name already exists as a link to another file. Copying the old project into that
// name would overwrite the file behind the link.
TEST(SaveProjectFile, ABackupNameThatIsALinkIsReplacedNotWrittenThrough) {
    const auto folder = fresh_folder();
    const fs::path target = folder / "film.ztav";
    write_bytes(folder / "victim", bytes_of("must stay"));
    write_bytes(target, bytes_of("the old project"));
    fs::create_symlink(folder / "victim", folder / "film.bak.ztav");

    // The old target is not a valid package; a save keeps its bytes as the backup all the same.
    ASSERT_TRUE(save_project_file(target, write_document_json(document_with_clips(1), {}).value(), true));
    EXPECT_EQ(text_of(read_bytes(folder / "victim")), "must stay");
    // The name must now be a plain file with the old project in it, not a link.
    EXPECT_FALSE(fs::is_symlink(folder / "film.bak.ztav"));
    EXPECT_EQ(text_of(read_bytes(folder / "film.bak.ztav")), "the old project");
}

// The link has to stay a link; replacing it with the new file would leave the real project out of
// date.
TEST(SaveProjectFile, ThroughASymbolicLinkTheFileItPointsToIsReplaced) {
    const auto folder = fresh_folder();
    fs::create_directories(folder / "real");
    write_bytes(folder / "real" / "film.ztav", bytes_of("old"));
    fs::create_symlink(folder / "real" / "film.ztav", folder / "link.ztav");

    ASSERT_TRUE(save_project_file(folder / "link.ztav",
                                  write_document_json(document_with_clips(1), {}).value(), true));
    EXPECT_TRUE(fs::is_symlink(folder / "link.ztav"));
    EXPECT_TRUE(open_project_file(folder / "real" / "film.ztav").has_value());
    // The backup lies beside the real file under the real file's name, and the next line makes
    // sure that none appears beside the link.
    EXPECT_EQ(text_of(read_bytes(folder / "real" / "film.bak.ztav")), "old");
    EXPECT_FALSE(fs::exists(folder / "link.bak.ztav"));

    // A link to a file in a folder that does not exist gives the save no place to write, so it
    // must fail.
    fs::create_symlink(folder / "nowhere" / "x.ztav", folder / "dangling.ztav");
    EXPECT_FALSE(save_project_file(folder / "dangling.ztav",
                                   write_document_json(document_with_clips(1), {}).value(), false));
}

// Follows one package through save, open, rebuild and save again, as when a user edits a project
// from a newer program.
TEST(SaveProjectFile, ANewerPackageKeepsItsPartsChunksAndThumbnail) {
    const auto folder = fresh_folder();
    PackageContent newer = rich_content();
    newer.carried.newer = true;
    newer.carried.version = 3;
    // Version 3 with min_reader 2 is newer than what this program writes but still within what it
    // reads, so it can be opened at all.
    newer.carried.min_reader = 2;
    ASSERT_TRUE(save_project_file(folder / "v3.ztav", newer, false).has_value());

    auto opened = open_project_file(folder / "v3.ztav");
    ASSERT_TRUE(opened.has_value()) << debug_string(opened.error());
    ASSERT_TRUE(opened->carried.newer);
    // The opened document does not hold the extra layers; they come back solely from the carried
    // manifest passed here.
    auto content = write_document_json(opened->document, opened->carried).value();
    ASSERT_TRUE(save_project_file(folder / "again.ztav", content, false).has_value());

    auto again = load_file(folder / "again.ztav").value();
    // Both numbers must survive: the file still holds the newer version's entries, while its
    // reader requirement has not risen.
    EXPECT_EQ(again.carried.version, 3u);
    EXPECT_EQ(again.carried.min_reader, 2u);
    EXPECT_EQ(again.parts, newer.parts);
    EXPECT_EQ(again.chunks, newer.chunks);
    EXPECT_EQ(again.thumbnail, newer.thumbnail);
    EXPECT_EQ(json::to_text(json::Value(again.carried.part_extras.at("a_part"))), R"({"note":"kept"})");

    // A package of version 2 lets them go: this program writes none of them.
    PackageContent current = rich_content();
    ASSERT_TRUE(save_project_file(folder / "v2.ztav", current, false).has_value());
    auto v2 = open_project_file(folder / "v2.ztav").value();
    auto resaved = write_document_json(v2.document, v2.carried).value();
    // The carried manifest of a version 2 package has no newer flag, so write_document_json copies
    // none of the three layers.
    EXPECT_TRUE(resaved.parts.empty());
    EXPECT_TRUE(resaved.chunks.empty());
    EXPECT_FALSE(resaved.thumbnail.has_value());
    // Other entries travel outside the newer layers and are therefore kept for either version.
    EXPECT_EQ(resaved.carried.other_entries.size(), 2u);
}

TEST(SaveProjectFile, CreatedIsCarriedAndModifiedIsNow) {
    const auto folder = fresh_folder();
    PackageContent content = write_document_json(document_with_clips(1), {}).value();
    ASSERT_TRUE(save_project_file(folder / "a.ztav", content, false).has_value());
    PackageManifest fresh = manifest_of(folder / "a.ztav");
    // With nothing carried, created falls back to the same clock reading that gives modified.
    EXPECT_EQ(fresh.created, fresh.modified);
    // A minute of slack keeps the test from failing on a slow machine.
    EXPECT_GE(fresh.modified, unix_now() - 60);

    content.carried.created = 12345;
    ASSERT_TRUE(save_project_file(folder / "a.ztav", content, false).has_value());
    PackageManifest carried = manifest_of(folder / "a.ztav");
    EXPECT_EQ(carried.created, 12345);
    // Times are whole seconds and both saves may fall within the same one, so equal is allowed.
    EXPECT_GE(carried.modified, fresh.modified);
}

TEST(CheckEditReopens, AnswersTheMessageForEachKindOfFailure) {
    {
        // Each capture lives in its own block, so the lines of one case are not counted in the
        // next.
        LogCapture log;
        EXPECT_FALSE(check_edit_reopens(document_with_clips(2)).has_value());
        EXPECT_TRUE(log.lines().empty());
    }
    Document damaged = document_with_clips(1);
    // The edit sets an active id of 999, which the check reports as damage and not as a limit.
    damaged.active = 999;
    {
        LogCapture log;
        EXPECT_EQ(check_edit_reopens(damaged), "That change would damage the project, so it was not made.");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_THAT(log.lines()[0],
                    HasSubstr("INFO tavel_app::document: an edit would not open again: damaged: "));
    }
    Document large = document_with_clips(1);
    // One byte more than 65,536, which is reported as over a limit and so leads to the other
    // message.
    large.timeline.media.make_writable()[0].make_writable().name = std::string(65'537, 'n');
    LogCapture log;
    EXPECT_EQ(check_edit_reopens(large), "That change would make the project too large to save.");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], HasSubstr("an edit would not open again: over a limit: "));
}

// One rule for what a time may be: every time field the check passes saves and opens again, and
// one step finer is refused by the check of an edit before anything is saved.
TEST(CheckEditReopens, ATimeTheCheckPassesOpensAgainAndAFinerOneIsRefused) {
    using time::Rational;
    using Set = std::function<void(Document&, Rational)>;
    // The reference return type is needed: without it the lambda would return a copy and the
    // change would not reach the document.
    auto sequence = [](Document& d) -> Sequence& { return d.timeline.sequences.make_writable()[0].make_writable(); };
    auto clip = [&](Document& d) -> Clip& {
        return sequence(d).video_tracks.make_writable()[0].make_writable().clips.make_writable()[0].make_writable();
    };
    // Each setter puts the time under test into one field. Where t is added to a whole number its
    // denominator stays the same: 1/D + 1 is (D + 1)/D, so the field is still at the finest step.
    const std::pair<const char*, Set> fields[] = {
        {"clip start", [&](Document& d, Rational t) { clip(d).start = Rational::add_approx(t, Rational::integer(1)); }},
        {"clip duration", [&](Document& d, Rational t) { clip(d).duration = Rational::add_approx(t, Rational::make(1, 2)); }},
        {"source in", [&](Document& d, Rational t) { clip(d).source_in = t; }},
        {"fade", [&](Document& d, Rational t) { clip(d).audio.make_writable().fade_in = t; }},
        {"keyframe", [&](Document& d, Rational t) {
             clip(d).transform.make_writable().opacity.keys.push_back(Keyframe{t, ParamValue::number(50)});
         }},
        {"marker", [&](Document& d, Rational t) {
             Marker m;
             m.id = 60;
             m.time = t;
             sequence(d).markers.make_writable().emplace_back(std::move(m));
         }},
        {"caption", [&](Document& d, Rational t) {
             sequence(d).captions.make_writable().emplace_back(Caption{Rational{}, t, "a", std::nullopt});
         }},
        {"in and out", [&](Document& d, Rational t) { sequence(d).in_out = time::TimeRange{t, Rational::integer(1)}; }},
        {"transition", [&](Document& d, Rational t) {
             Transition tr;
             tr.id = 61;
             tr.at = Rational::add_approx(t, Rational::integer(1));
             tr.duration = Rational::make(1, 2);
             sequence(d).video_tracks.make_writable()[0].make_writable().transitions.make_writable().emplace_back(std::move(tr));
         }},
        {"media duration", [&](Document& d, Rational t) {
             d.timeline.media.make_writable()[0].make_writable().duration = Rational::add_approx(t, Rational::integer(9));
         }},
    };
    const auto folder = fresh_folder();
    const Document base = document_with_clips(1);
    for (const auto& [name, set] : fields) {
        // Every round begins from a fresh copy of the base, so the changes of earlier fields do
        // not pile up.
        Document finest = base;
        set(finest, Rational::make(1, time::kMaxTimeDenominator));
        // Uses the check of the change alone, as for an edit; writing below runs the full check on
        // the same document, so the two must agree.
        EXPECT_FALSE(check_edit_reopens(finest, &base).has_value()) << name;
        auto content = write_document_json(finest, {});
        ASSERT_TRUE(content.has_value()) << name << ": " << to_string(content.error());
        ASSERT_TRUE(save_project_file(folder / "p.ztav", *content, false)) << name;
        auto opened = open_project_file(folder / "p.ztav");
        ASSERT_TRUE(opened.has_value()) << name << ": " << debug_string(opened.error());
        // Equality shows that the time was stored exactly and not rounded to a coarser step.
        EXPECT_EQ(opened->document, finest) << name;

        Document finer = base;
        set(finer, Rational{1, time::kMaxTimeDenominator + 1});
        // Asked both ways, with the base and without it, so that neither check lets through a time
        // the other refuses.
        EXPECT_EQ(check_edit_reopens(finer, &base), "That change would damage the project, so it was not made.") << name;
        EXPECT_TRUE(check_edit_reopens(finer).has_value()) << name;
        EXPECT_FALSE(write_document_json(finer, {}).has_value()) << name;
    }
}

// A save killed at a point of its writing leaves the previous file (and backup) intact.
WriteStage g_kill_stage;
// How many visits to the chosen stage are left, the killing one included; the child sets it, so
// the parent's value does not change.
int g_kill_countdown;

// Other stages do not lower the count, because the left side is tested first. SIGKILL cannot be
// caught, so no destructor or clean-up runs, much as in a real kill.
void kill_at_stage(WriteStage stage) {
    if (stage == g_kill_stage && --g_kill_countdown == 0)
        ::raise(SIGKILL);
}

// Runs `work` in a child process that is killed at the n-th time it reaches `stage`.
void run_killed(WriteStage stage, int nth, const std::function<void()>& work) {
    // Empties the output buffers before the fork; both processes would otherwise hold the same
    // text and could print it twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // These are set after the fork and live in the child alone, so the parent's own saves run
        // without a hook.
        g_kill_stage = stage;
        g_kill_countdown = nth;
        set_write_stage_hook(kill_at_stage);
        work();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // When the stage is reached fewer than nth times, the child finishes its work and exits with
    // 3, and this line fails the test.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(SaveProjectFile, AKilledSaveLeavesThePreviousFile) {
    const auto folder = fresh_folder();
    const fs::path target = folder / "film.ztav";
    ASSERT_TRUE(save_project_file(target, write_document_json(document_with_clips(1), {}).value(), false));
    const std::vector<uint8_t> before = read_bytes(target);
    // Built before the fork, so that the child's time goes into the save and its entries.
    const PackageContent next = rich_content();

    struct Point {
        WriteStage stage;
        int nth;
    };
    // Entry 2 is the manifest. Entry 7 is the second chunk, after the mimetype, manifest,
    // document, two parts and one chunk. The other two points lie after the temporary file is
    // flushed and after the backup is written, just before the target would change.
    for (Point p : {Point{WriteStage::EntryWritten, 2}, Point{WriteStage::EntryWritten, 7},
                    Point{WriteStage::TemporaryFlushed, 1}, Point{WriteStage::BackupWritten, 1}}) {
        run_killed(p.stage, p.nth, [&] { (void)save_project_file(target, next, true); });
        EXPECT_EQ(read_bytes(target), before) << static_cast<int>(p.stage) << " " << p.nth;
        EXPECT_EQ(open_project_file(target)->document, document_with_clips(1));
        // Nobody could remove the killed save's temporary file, so exactly one is expected. It is
        // deleted here so that the next round counts its own alone.
        EXPECT_EQ(temporary_files(folder).size(), 1u);
        for (const std::string& name : temporary_files(folder))
            fs::remove(folder / name);
    }
    // The backup, once in place, is the old file whole.
    EXPECT_EQ(read_bytes(folder / "film.bak.ztav"), before);
}

}  // namespace
}  // namespace document::package
