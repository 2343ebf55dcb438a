/*
 * Checks the recovery journal on real folders: contents built by content_with_chunks go through
 * write_journal_folder and come back through load_journal_folder or read_journal_folder, while
 * states typed by hand through write_state reach the reader's refusals. The writer tests hold on
 * to one JournalFolder, because its written_chunks set carries what is known from one write to the
 * next, and they compare that set with the files on disk. The last test kills a forked child in
 * the middle of a write to show that the old state stays readable until the new one is in place.
 */
#include "document/package/journal.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <cmath>
#include <limits>

#include "hash/blake3.h"
#include "l10n/language.h"
#include "document/package/atomic_file.h"
#include "document/package/save.h"
#include "document/package/test_support.h"

namespace document::package {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// For i from 0 to 9 the text has one length, 13 + 1 + 300 = 314 bytes, so a test may multiply
// chunk_text(0).size() by the number of chunks. The number makes each text, and with it each chunk
// id, different.
std::string chunk_text(int i) {
    return "chunk number " + std::to_string(i) + std::string(300, 'x');
}

// Content the writer accepts: each chunk is keyed by the BLAKE3 hash of its own bytes, as
// check_chunk_id demands. The chunks iterate in the order of the container and not by i, so tests
// reach them through begin() and not by number. A smaller content's chunks are also in a larger
// one, as chunk i has the same bytes in both.
PackageContent content_with_chunks(int chunks, const Document& document = document_with_clips(2)) {
    PackageContent content = write_document_json(document, {}).value();
    for (int i = 0; i < chunks; ++i) {
        const std::string bytes = chunk_text(i);
        content.chunks[hash::blake3(bytes)] = Chunk{"bin", SharedBytes(bytes_of(bytes))};
    }
    content.parts["notes"] = js("{'a':[1,2]}");
    return content;
}

// Names of all entries in the chunk folder, sub-folders included, sorted by the set so that
// comparisons do not depend on the order in which the directory lists them.
std::set<std::string> chunk_files(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder / "chunks"))
        names.insert(e.path().filename().string());
    return names;
}

// A failed open is recorded as a test failure but does not stop the test, which then goes on with
// an empty JournalFolder.
JournalFolder open_journal(const fs::path& folder) {
    auto journal = JournalFolder::open(folder);
    EXPECT_TRUE(journal.has_value());
    return journal.value_or(JournalFolder{});
}

TEST(Journal, WritesIncrementallyAndRestoresAsARecoveredTab) {
    // The journal folder itself does not exist yet, so opening it has to create the folder as well
    // as its sub-folder.
    const fs::path folder = fresh_folder() / "7.journal";
    JournalFolder journal = open_journal(folder);
    EXPECT_TRUE(fs::is_directory(folder / "chunks"));
    const PackageContent content = content_with_chunks(3);

    auto first = write_journal_folder(journal, content);
    ASSERT_TRUE(first.has_value()) << to_string(first.error());
    EXPECT_EQ(first->chunks_written, 3u);
    const uint64_t state_size = fs::file_size(folder / "state.json");
    // With three chunks this is the state's size plus 3 * 314 = 942 bytes.
    EXPECT_EQ(first->bytes_written, state_size + 3 * chunk_text(0).size());
    EXPECT_EQ(journal.written_chunks.size(), 3u);

    const auto chunk_times = [&] {
        std::vector<fs::file_time_type> times;
        for (const auto& e : fs::directory_iterator(folder / "chunks"))
            times.push_back(e.last_write_time());
        return times;
    }();
    // The same content again: no chunk file is due, yet the state is written anew and is the only
    // thing counted in bytes_written.
    auto second = write_journal_folder(journal, content);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->chunks_written, 0u);
    EXPECT_EQ(second->bytes_written, fs::file_size(folder / "state.json"));
    std::vector<fs::file_time_type> after;
    for (const auto& e : fs::directory_iterator(folder / "chunks"))
        after.push_back(e.last_write_time());
    // Unchanged modification times show that the chunk files were really left alone, which the
    // returned counts alone would not prove.
    EXPECT_EQ(after, chunk_times);

    const l10n::Language before = l10n::current_language();
    // The suffix of the recovered name depends on the interface language. The old language is put
    // back right after the read, before an assertion can end the test early.
    l10n::set_language(l10n::Language::English);
    auto restored = read_journal_folder(folder, "Trip.ztav");
    l10n::set_language(before);
    ASSERT_TRUE(restored.has_value()) << debug_string(restored.error());
    EXPECT_EQ(restored->document, document_with_clips(2));
    EXPECT_EQ(restored->name, "Trip.ztav (recovered)");
    EXPECT_FALSE(restored->path.has_value());
    EXPECT_FALSE(restored->saved);
    EXPECT_TRUE(restored->changed_at.has_value());

    auto loaded = load_journal_folder(folder).value();
    EXPECT_EQ(loaded.chunks, content.chunks);
    EXPECT_EQ(loaded.parts, content.parts);

    // A folder opened again knows the chunk files already there.
    JournalFolder reopened = open_journal(folder);
    EXPECT_EQ(reopened.written_chunks, journal.written_chunks);
    EXPECT_EQ(write_journal_folder(reopened, content)->chunks_written, 0u);
}

TEST(Journal, StateJsonIsCompactInItsKeyOrder) {
    const fs::path folder = fresh_folder();
    JournalFolder journal = open_journal(folder);
    ASSERT_TRUE(write_journal_folder(journal, content_with_chunks(0)).has_value());
    const std::string state = text_of(read_bytes(folder / "state.json"));
    EXPECT_TRUE(state.starts_with(
        R"({"manifest":{"format":"tavel","version":2,"min_reader":2,"app_version":"1.2.1",)"))
        << state;
    // The size is that of the part's compact text: {"a":[1,2]} is 11 characters long.
    EXPECT_NE(state.find(R"("parts":{"notes":{"size":11}},"chunks":{}},"document":{)"), std::string::npos)
        << state;
    EXPECT_TRUE(state.ends_with(R"("parts":{"notes":{"a":[1,2]}}})")) << state;
    EXPECT_EQ(state.find('\n'), std::string::npos);
}

TEST(Journal, AChunkFileDeletedBehindTheWritersBackIsWrittenAgain) {
    const fs::path folder = fresh_folder();
    JournalFolder journal = open_journal(folder);
    const PackageContent content = content_with_chunks(2);
    ASSERT_TRUE(write_journal_folder(journal, content).has_value());
    // The journal's set still lists this chunk after the removal, so the writer can only notice
    // the loss by looking at the disk.
    const std::string gone = *chunk_files(folder).begin();
    fs::remove(folder / "chunks" / gone);

    auto again = write_journal_folder(journal, content);
    ASSERT_TRUE(again.has_value());
    // Only the missing file is written; the other chunk is both in the set and on disk.
    EXPECT_EQ(again->chunks_written, 1u);
    EXPECT_TRUE(fs::exists(folder / "chunks" / gone));
    EXPECT_TRUE(read_journal_folder(folder, "x").has_value());
}

TEST(Journal, AChunkOfAnotherKindReplacesTheOldFileAfterTheState) {
    const fs::path folder = fresh_folder();
    JournalFolder journal = open_journal(folder);
    PackageContent content = content_with_chunks(1);
    ASSERT_TRUE(write_journal_folder(journal, content).has_value());
    const std::string old_name = *chunk_files(folder).begin();
    // The bytes and so the id stay the same, and check_chunk_id still passes. The file name and
    // the entry in written_chunks include the kind, so the writer sees one new file to write and
    // one old file to delete.
    content.chunks.begin()->second.kind = "dat";

    auto written = write_journal_folder(journal, content);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->chunks_written, 1u);
    // A chunk file's name starts with the 64 hex digits of its id; what follows is the dot and the
    // kind.
    const std::string new_name = old_name.substr(0, 64) + ".dat";
    EXPECT_EQ(chunk_files(folder), std::set<std::string>{new_name});
    // The entry for the old kind has to leave the set together with its file, or a later write
    // would take that file for present knowledge.
    EXPECT_EQ(journal.written_chunks.size(), 1u);
    EXPECT_TRUE(read_journal_folder(folder, "x").has_value());

    // Chunks the content no longer holds are deleted.
    content.chunks.clear();
    ASSERT_TRUE(write_journal_folder(journal, content).has_value());
    EXPECT_TRUE(chunk_files(folder).empty());
    EXPECT_TRUE(journal.written_chunks.empty());
}

TEST(Journal, AFailedChunkLeavesTheOldStateAndTheChunksWrittenSoFar) {
    const fs::path folder = fresh_folder();
    JournalFolder journal = open_journal(folder);
    ASSERT_TRUE(write_journal_folder(journal, content_with_chunks(0)).has_value());
    const std::vector<uint8_t> old_state = read_bytes(folder / "state.json");

    const PackageContent five = content_with_chunks(5);
    // A folder where the third chunk file would go.
    auto third = std::next(five.chunks.begin(), 2);
    // A folder at the target path makes placing the third chunk file fail with EISDIR, after two
    // chunks have gone through.
    fs::create_directories(journal.chunk_path(third->first, third->second.kind));

    auto failed = write_journal_folder(journal, five);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), OpenError::io(common::IoError{EISDIR, "the target is a folder"}));
    // The state is only replaced once all chunk files are written, so a failure among them leaves
    // the old state byte for byte.
    EXPECT_EQ(read_bytes(folder / "state.json"), old_state);
    // The two finished chunks stay recorded in the set, so another write with this journal need
    // not write them again.
    EXPECT_EQ(journal.written_chunks.size(), 2u);
    EXPECT_EQ(chunk_files(folder).size(), 3u);  // two chunk files and the folder in the way
    EXPECT_TRUE(journal.written_chunks.contains({five.chunks.begin()->first, "bin"}));
}

TEST(Journal, NothingIsWrittenForContentThatWouldNotReadBack) {
    const fs::path folder = fresh_folder();
    JournalFolder journal = open_journal(folder);
    PackageContent content = content_with_chunks(2);
    // JSON has no form for infinity. The content also holds two good chunks, and the empty chunk
    // folder below shows that the check runs before the first of them is written.
    content.parts["notes"] = json::Value(std::numeric_limits<double>::infinity());
    auto refused = write_journal_folder(journal, content);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), OpenError::damaged("not writable as JSON: a number is not finite"));
    EXPECT_TRUE(chunk_files(folder).empty());
    EXPECT_FALSE(fs::exists(folder / "state.json"));

    content = content_with_chunks(1);
    // The kind becomes part of the chunk's file name, so this one would lead out of the chunk
    // folder if it were used in a path.
    content.chunks.begin()->second.kind = "../../x";
    EXPECT_EQ(write_journal_folder(journal, content).error(),
              OpenError::damaged("bad chunk kind \"../../x\""));
    content = content_with_chunks(1);
    // The key is still the hash of the old bytes, so this content passes check_writable_content
    // and is refused by check_chunk_id.
    content.chunks.begin()->second.bytes = SharedBytes(bytes_of("other bytes"));
    EXPECT_EQ(write_journal_folder(journal, content).error().kind(), OpenError::Kind::Damaged);
    EXPECT_TRUE(chunk_files(folder).empty());

    content = content_with_chunks(0);
    content.parts["Bad"] = js("1");
    EXPECT_EQ(write_journal_folder(journal, content).error(), OpenError::damaged("bad part name \"Bad\""));
    EXPECT_FALSE(fs::exists(folder / "state.json"));
}

// Writes a state.json by hand.
void write_state(const fs::path& folder, std::string_view text) {
    // The chunk folder is made too, so that a test can put chunk files there without opening a
    // journal.
    fs::create_directories(folder / "chunks");
    write_bytes(folder / "state.json", bytes_of(text));
}

// A document with no media and one empty sequence, enough for read_journal_folder to succeed where
// a test needs more than load_journal_folder.
const std::string kDocumentJson =
    R"({"timeline":{"media":[],"sequences":[{"id":1,"name":"S","video":[1920,1080,"25"],)"
    R"("video_tracks":[],"audio_tracks":[]}]},"active":1})";

TEST(Journal, StateForms) {
    const fs::path folder = fresh_folder();
    const std::string manifest = manifest_json(R"("parts":{"p":{"size":1}},"thumbnail":"thumbnail.png")");
    // Forms the reader accepts: an object with an unknown key, which is skipped; an array holding
    // manifest, document and parts by position; the same array without parts; a part name given
    // twice; and an object with its keys in another order and white space around it.
    for (const std::string& state : std::initializer_list<std::string>{
             R"({"manifest":)" + manifest + R"(,"document":)" + kDocumentJson +
                 R"(,"extra":[1,{"x":2}],"parts":{"p":1}})",
             "[" + manifest + "," + kDocumentJson + R"(,{"p":0}])",
             "[" + manifest_json() + "," + kDocumentJson + "]",
             "[" + manifest + "," + kDocumentJson + R"(,{"p":1,"p":[2]}])",
             std::string(" \n") + R"({"parts":{"p":2},"document":)" + kDocumentJson + R"(,"manifest":)" +
                 manifest + "}\t\r\n",
         }) {
        write_state(folder, state);
        auto content = load_journal_folder(folder);
        ASSERT_TRUE(content.has_value()) << state << ": " << to_string(content.error());
        // The manifest names a thumbnail in four of the five states, but a journal has no place
        // for one, so the content comes back without it.
        EXPECT_FALSE(content->thumbnail.has_value());
        EXPECT_TRUE(content->carried.other_entries.empty());
        EXPECT_TRUE(read_journal_folder(folder, "x").has_value());
    }
    write_state(folder, "[" + manifest + "," + kDocumentJson + R"(,{"p":1,"p":[2]}])");
    // The last value of a repeated part name wins. The manifest's size of 1 for this part is not
    // held against the text [2], which is three bytes long.
    EXPECT_EQ(json::to_text(load_journal_folder(folder)->parts.at("p")), "[2]");

    struct Case {
        std::string state;
        // The start of the expected Damaged text, leaving off positions that depend on the
        // manifest's length. An empty text marks the state that must fail with too_new(3) instead.
        std::string text;
    };
    // The document is just 1 in these states, which is enough because load_journal_folder does not
    // read it. Columns count from 1: in {"document":1} the missing manifest is noticed at the
    // closing brace, character 14. A repeated "document" is refused here, unlike a repeated part
    // name.
    const Case cases[] = {
        {"{", "journal state: unexpected end of the text at line 1 column 2"},
        {"3", "journal state: invalid type: unsigned integer 3, expected struct State at line 1 column 1"},
        {R"({"document":1})", "journal state: missing field \"manifest\" at line 1 column 14"},
        {R"({"manifest":)" + manifest + "}", "journal state: missing field \"document\""},
        {R"({"manifest":)" + manifest + R"(,"document":1,"document":2})",
         "journal state: duplicate field \"document\""},
        {R"({"manifest":)" + manifest + R"(,"document":1,"parts":[]})",
         "journal state: invalid type: array, expected a map"},
        {R"({"manifest":[],"document":1})", "journal state: invalid type: array, expected struct Manifest"},
        {"[" + manifest + "]", "journal state: invalid length 1"},
        {R"({"manifest":)" + manifest + R"(,"document":1} x)", "journal state: trailing characters"},
        {R"({"manifest":)" + manifest + R"(,"document":1,"parts":{"Notes":1}})", "part name \"Notes\""},
        {R"({"manifest":)" + manifest_json(R"("chunks":{"AB":{"kind":"bin","size":1}})") +
             R"(,"document":1})",
         "chunk id \"AB\""},
        {R"({"manifest":)" + manifest_json("", 3, 3) + R"(,"document":1})", ""},
    };
    for (const Case& c : cases) {
        write_state(folder, c.state);
        auto content = load_journal_folder(folder);
        ASSERT_FALSE(content.has_value()) << c.state;
        if (c.text.empty()) {
            EXPECT_EQ(content.error(), OpenError::too_new(3));
            continue;
        }
        ASSERT_EQ(content.error().kind(), OpenError::Kind::Damaged) << to_string(content.error());
        EXPECT_THAT(std::get<OpenError::Damaged>(content.error().value).text, ::testing::StartsWith(c.text));
    }
}

TEST(Journal, ReadFailuresAsTheUserSeesThem) {
    const fs::path folder = fresh_folder();
    const l10n::Language before = l10n::current_language();
    l10n::set_language(l10n::Language::English);

    auto missing = read_journal_folder(folder / "none", "x");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(project_open_error_text(missing.error()),
              "The project cannot be opened. (No such file or directory (os error 2))");

    // The part name is refused for its capital letter; "notes" is accepted elsewhere in these
    // tests. The user gets only the general sentence, and the detail goes to the log.
    write_state(folder, R"({"manifest":)" + manifest_json() + R"(,"document":1,"parts":{"Notes":1}})");
    {
        LogCapture log;
        auto bad_part = read_journal_folder(folder, "x");
        ASSERT_FALSE(bad_part.has_value());
        EXPECT_EQ(project_open_error_text(bad_part.error()), "The project cannot be opened.");
        EXPECT_THAT(log.lines(),
                    ::testing::ElementsAre(
                        "INFO tavel_app::document: a project was refused: damaged: part name \"Notes\""));
    }
    // A chunk the state names whose file is missing.
    const std::string id = std::string(64, 'c');
    write_state(folder, R"({"manifest":)" +
                            manifest_json(R"("chunks":{")" + id + R"(":{"kind":"bin","size":1}})") +
                            R"(,"document":)" + kDocumentJson + "}");
    auto gone = read_journal_folder(folder, "x");
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().kind, OpenFailure::Kind::Unreadable);

    // A chunk file over 2 GiB (sparse: nothing is read).
    {
        int fd = ::open((folder / "chunks" / (id + ".bin")).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // The length is 2^31 + 1 bytes, one more than 2 GiB. The manifest still gives this chunk a
        // size of 1, so it is the real length of the file that is refused.
        ASSERT_EQ(::ftruncate(fd, 2'147'483'649), 0);
        ::close(fd);
    }
    auto huge = load_journal_folder(folder);
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error().kind(), OpenError::Kind::Limit);
    EXPECT_EQ(project_open_error_text(OpenFailure::from_open_error(huge.error())),
              "The project is larger than this app can open safely.");
    l10n::set_language(before);
}

TEST(Journal, ChunkCountLimit) {
    const fs::path folder = fresh_folder();
    // Writes a state that names count chunks and creates none of their files. Each id is i as 64
    // hex digits with leading zeros, so the ids are well-formed and differ from one another.
    auto state_with_chunks = [&](size_t count, uint64_t size) {
        std::string chunks = R"("chunks":{)";
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                chunks += ',';
            chunks += fmt::format(R"("{:064x}":{{"kind":"bin","size":{}}})", i, size);
        }
        chunks += '}';
        write_state(folder,
                    R"({"manifest":)" + manifest_json(chunks) + R"(,"document":)" + kDocumentJson + "}");
    };
    // One more than kMaxJournalChunks. The error is the limit and not a missing file, so the count
    // is checked before a chunk file is opened. With a size of 1 each, the total stays far below
    // kMaxJournalChunkTotal.
    state_with_chunks(200'001, 1);
    EXPECT_EQ(load_journal_folder(folder).error(), OpenError::limit("200001 chunks"));
    // 200,000 pass the count; the first missing file is what fails.
    state_with_chunks(200'000, 1);
    EXPECT_EQ(load_journal_folder(folder).error().kind(), OpenError::Kind::Io);
}

// Set in the forked child just before its write; the parent never installs the hook, so its own
// writes run through.
WriteStage g_stage;
int g_countdown;
void kill_at(WriteStage stage) {
    // The countdown drops only at the chosen stage, so a value of 2 kills the process the second
    // time that stage is reached. SIGKILL cannot be caught, so no destructor or other clean-up
    // gets to run.
    if (stage == g_stage && --g_countdown == 0)
        ::raise(SIGKILL);
}

TEST(Journal, AKilledWriteLeavesThePreviousJournal) {
    const fs::path folder = fresh_folder();
    JournalFolder journal = open_journal(folder);
    ASSERT_TRUE(write_journal_folder(journal, content_with_chunks(1, document_with_clips(1))).has_value());
    const std::vector<uint8_t> old_state = read_bytes(folder / "state.json");
    // Chunk 0 is already in the journal, so this write has three new chunk files and then the
    // state: four temporary files flushed, the fourth being the state's.
    const PackageContent next = content_with_chunks(4, document_with_clips(5));

    // Killed while the second new chunk file is written, and once all chunks are placed and the
    // new state is flushed but not yet in place.
    for (auto [stage, nth] :
         {std::pair{WriteStage::TemporaryFlushed, 2}, std::pair{WriteStage::TemporaryFlushed, 4}}) {
        // The child inherits a copy of the stdio buffers, so pending output is flushed before the
        // fork to exist only once.
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            g_stage = stage;
            g_countdown = nth;
            set_write_stage_hook(kill_at);
            // The copy starts from the parent's set, which knows only chunk 0. The second child
            // therefore writes all three new chunks again, even the one the first child had
            // placed, and its fourth flush is again the state's.
            JournalFolder mine = journal;
            (void)write_journal_folder(mine, next);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child whose hook never fired leaves through _exit(3) and fails here, so a wrong
        // countdown cannot pass unnoticed.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(read_bytes(folder / "state.json"), old_state);
        auto restored = read_journal_folder(folder, "x");
        ASSERT_TRUE(restored.has_value()) << debug_string(restored.error());
        // One clip is the first document; the interrupted one has five. Chunk files the killed
        // write left behind do not disturb the reader.
        EXPECT_EQ(restored->document, document_with_clips(1));
    }
    // The next write from the parent's own set finishes the job.
    ASSERT_TRUE(write_journal_folder(journal, next).has_value());
    EXPECT_EQ(read_journal_folder(folder, "x")->document, document_with_clips(5));
}

}  // namespace
}  // namespace document::package
