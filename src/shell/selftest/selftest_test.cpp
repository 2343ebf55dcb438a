/*
 * Tests the program's built-in self-test from two sides: its checks pass on default operations,
 * and a check fails with its own text when one operation is broken. The generated sounds, captions
 * and fixture document are pinned first, since the checks work on them. Later tests replace single
 * members of a CheckOperations, run the matching check, and compare its error with a pattern and
 * the folders it leaves with an exact list. Those runs share one fixture document, built on first
 * use. The tools identify, soxi and ffmpeg have to be installed, and files land under
 * ZVP_TEST_OUTPUT.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <unistd.h>

#include "common/io_error.h"
#include "l10n/language.h"
#include "platform/test_tools/tool_run.h"
#include "shell/app/app_info.h"
#include "shell/selftest/checks.h"
#include "shell/selftest/fixture.h"
#include "shell/selftest/signals.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/export/still/png_writer.h"

namespace shell::selftest {
namespace {

namespace fs = std::filesystem;
namespace cmd = tavel_app::editor::commands;
using document::Document;
using document::time::Rational;
using platform::test_tools::have_tool;
using platform::test_tools::run_tool;

// Puts the process-wide state the checks depend on into a known form before each test, so that no
// test relies on what an earlier one left behind.
class SelfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The report's heading carries the product name and version, so the app info has to be set
        // before a report is compared with fixed text.
        set_app(zorvik_app_info());
        // Media names and failure texts are compared in English below; a test that switches the
        // language is undone here for the next one.
        l10n::set_language(l10n::Language::English);
        ::setenv("TMPDIR", ZVP_TEST_OUTPUT, 1);
        // TMPDIR now points here, and the check folders are made underneath, so the directory must
        // exist before a check runs.
        fs::create_directories(ZVP_TEST_OUTPUT);
    }
};

// Pins the signals and cue times by number, because the fixture's clip lengths and the checks'
// expected values follow from them.
TEST_F(SelfTest, GeneratedSoundsAndCuesAreTheDemosOwn) {
    auto speech = selftest_speech_signal();
    auto music = selftest_music_signal();
    ASSERT_TRUE(speech && music);
    EXPECT_EQ(speech->channel_count(), 1u);
    // 20 s at 48,000 frames a second; the music below is 24 s, hence 1,152,000 frames.
    EXPECT_EQ(speech->frames(), 960'000u);
    EXPECT_EQ(music->channel_count(), 2u);
    EXPECT_EQ(music->frames(), 1'152'000u);
    // Between 2.08 s and 2.6 s the narration is its noise floor only.
    for (std::size_t i = 100'000; i < 124'800; i += 97)
        EXPECT_LE(std::abs(speech->channels()[0][i]), 0.004f) << i;
    // The right channel is scaled by 0.072 where the left has 0.08, a ratio of 0.9; the tolerance
    // covers float rounding. The stride samples the whole length without comparing every frame.
    for (std::size_t i = 0; i < 1'152'000; i += 4999)
        EXPECT_NEAR(music->channels()[1][i], music->channels()[0][i] * 0.9f, 1e-6f);
    // The noise comes from a generator with a fixed seed, so a second call must give identical
    // samples, not merely similar ones.
    EXPECT_EQ(selftest_speech_signal()->channels(), speech->channels()) << "the same every time";

    auto cues = narration_captions({"a", "b", "c", "d"}, 0);
    ASSERT_EQ(cues.size(), 4u);
    // Cue 1 starts at 2 + 5.2 = 7.2 s, which is 7200/1000 and reduces to 36/5.
    EXPECT_EQ(cues[1].start, Rational::make(36, 5));
    // Cue 3 starts at 2 + 3 * 5.2 = 17.6 s and lasts 4 s, so it ends at 21.6 s, or 108/5.
    EXPECT_EQ(cues[3].end, Rational::make(108, 5));
    EXPECT_EQ(narration_captions({"x"}, 1)[0].start, Rational::make(36, 5));
    EXPECT_TRUE(narration_captions({}, 0).empty());
    EXPECT_EQ(milliseconds_time(std::nan("")), Rational::integer(0));
}

// Reads the fixture back through outside tools as well as through the document, so a file that
// only the program's own reader accepts would still be noticed.
TEST_F(SelfTest, TheFixtureHasTheDemosShape) {
    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "fixture";
    auto document = selftest_fixture(folder);
    ASSERT_TRUE(document) << document.error();
    // A second run meets the files of the first one and has to replace or accept them instead of
    // failing.
    ASSERT_TRUE(selftest_fixture(folder)) << "the same folder fills twice";
    const auto& media = *document->timeline.media;
    ASSERT_EQ(media.size(), 6u);
    // Drawn from the document's counter in import order (placements draw ids in between).
    for (std::size_t i = 1; i < media.size(); ++i)
        EXPECT_GT(media[i]->id, media[i - 1]->id);
    EXPECT_EQ(media[0]->name, "Over the fjord.png");
    EXPECT_EQ(media[5]->name, "Music.wav");
    // A missing tool fails the test here with a clear message; otherwise the comparisons below
    // would fail for a reason that has nothing to do with the fixture.
    for (const char* tool : {"identify", "soxi"})
        ASSERT_TRUE(have_tool(tool)) << tool << " is needed to read the fixture's files back (scripts/packages.txt)";
    for (const char* still : {"Over the fjord.png", "The green curtain.png", "Light on the lake.png", "Dawn.png"}) {
        // Prints width, height, channels and bit depth. The expected "srgb" also rules out an
        // alpha channel, which would read "srgba".
        auto read = run_tool({"identify", "-format", "%w %h %[channels] %z", (folder / still).string()});
        ASSERT_TRUE(read.ok()) << read;
        EXPECT_EQ(read.output, "1280 720 srgb 8") << still;
    }
    for (auto [sound, frames] : {std::pair{"Narrator.wav", "960000\n"}, std::pair{"Music.wav", "1152000\n"}}) {
        // soxi -s prints the samples per channel, so the stereo music gives 1,152,000 and not
        // twice that.
        auto length = run_tool({"soxi", "-s", (folder / sound).string()});
        auto rate = run_tool({"soxi", "-r", (folder / sound).string()});
        ASSERT_TRUE(length.ok() && rate.ok()) << length << rate;
        EXPECT_EQ(length.output, frames) << sound;
        EXPECT_EQ(rate.output, "48000\n") << sound;
    }
    auto tracks = fixture_tracks(*document);
    ASSERT_TRUE(tracks);
    // The length here is that of one track, chosen by the first argument; the sequence comes last.
    EXPECT_EQ(sequence_length(tracks->v1, *document, document->active), Rational::integer(24));
    auto title = track_clip_spans(*document, document->active, tracks->v2);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].end, Rational::integer(4));
    auto narration = track_clip_spans(*document, document->active, tracks->a1);
    ASSERT_EQ(narration.size(), 1u);
    // The narration starts 2 s in and its sound lasts 20 s, which puts its end at 22 s, inside the
    // 24 s that the pictures and the music fill.
    EXPECT_EQ(narration[0].start, Rational::integer(2));
    EXPECT_EQ(narration[0].end, Rational::integer(22));
    EXPECT_EQ(sequence_length(tracks->a2, *document, document->active), Rational::integer(24));
    const auto* sequence = tavel_app::editor::commands::find_active_sequence(*document);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->captions->size(), 4u);
    EXPECT_EQ(sequence->markers->size(), 4u);

    const auto still = shot_still(0, 0, 0);
    // 1280 * 720 pixels at 3 bytes each make 2,764,800 bytes.
    ASSERT_EQ(still.size(), 2'764'800u);
    EXPECT_EQ(still, shot_still(0, 0, 0));
    // Index 2 is the third byte of the first pixel. An exact value catches a change in the drawing
    // that a comparison of two fresh stills would miss.
    EXPECT_EQ(still[2], 71) << "pixel (0, 0) of shot 1 is its sky base and a faint band";

    // The names are taken from the language in force while the fixture is built. English comes
    // back before the first assertion, so an early return cannot leave German set.
    l10n::set_language(l10n::Language::Deutsch);
    auto german = selftest_fixture(fs::path(ZVP_TEST_OUTPUT) / "fixture-de");
    l10n::set_language(l10n::Language::English);
    ASSERT_TRUE(german);
    EXPECT_TRUE(fs::exists(fs::path(ZVP_TEST_OUTPUT) / "fixture-de" / "Erzähler.wav"));
    EXPECT_EQ(tavel_app::editor::commands::find_active_sequence(*german)->name, "Polarlichtreise");
}

// Calls the check functions directly, not through the table, and gives each one a default
// CheckOperations, whose members are the working operations.
TEST_F(SelfTest, EditingChecksPass) {
    for (auto check : {check_cut_and_ripple_delete, check_insert_overwrite_lift_extract, check_double_speed}) {
        auto result = check(CheckOperations{});
        EXPECT_TRUE(result) << result.error();
    }
}

// Same as the editing test, for the four checks that draw pictures or write files; a failure here
// prints the check's own error text.
TEST_F(SelfTest, RenderingAndFileChecksPass) {
    for (auto check : {check_matte_and_dissolve, check_blur, check_files, check_export}) {
        auto result = check(CheckOperations{});
        EXPECT_TRUE(result) << result.error();
    }
}

// The folder name can be foretold from word and process id, so the builder must refuse a name that
// is already taken by a link and must give a new folder to its owner alone.
TEST_F(SelfTest, CheckFoldersArePrivateAndAPlantedLinkIsNotFollowed) {
    // Has to match the name make_check_fixture forms for the word "link", or the call below would
    // simply make another folder and the refusal would not be exercised.
    const fs::path planted = fs::path(ZVP_TEST_OUTPUT) / ("tavel-selftest-link-" + std::to_string(::getpid()));
    const fs::path elsewhere = fs::path(ZVP_TEST_OUTPUT) / "elsewhere";
    // remove_all on a symbolic link removes the link and not what it points to, so a leftover from
    // an aborted run does no harm to the other folder.
    fs::remove_all(planted);
    fs::create_directories(elsewhere);
    // A marker behind the link: if the builder emptied the folder through the link, this file
    // would be gone.
    std::ofstream(elsewhere / "keep.txt") << "x";
    fs::create_directory_symlink(elsewhere, planted);
    auto refused = make_check_fixture("link", CheckOperations{});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    // With only the link removed, the same word must work, which shows that the link was the
    // reason for the refusal.
    fs::remove(planted);
    auto made = make_check_fixture("link", CheckOperations{});
    ASSERT_TRUE(made) << made.error();
    // Owner may read, write and enter, group and others nothing (0700). The mask leaves out
    // special bits such as set-group-id, which a parent folder can pass on.
    EXPECT_EQ(fs::status(made->folder).permissions() & fs::perms::all, fs::perms::owner_all);
    remove_check_folder(made->folder);
}

// Compares the report as one string, so spacing, line ends and the order of outcomes are part of
// what is kept.
TEST_F(SelfTest, TheReportSaysWhatPassedAndWhatFailed) {
    const std::string report =
        report_text({{"Cut and ripple delete", 12, std::nullopt}, {"Blur", 412, "the blur did not soften the picture"}});
    // The heading names the platform too, so this text holds on 64-bit x86 Linux. The failure text
    // follows the time only on a FAIL line, and the summary counts outcomes given, here 2, not the
    // size of the check table.
    EXPECT_EQ(report,
              "Zorvik Video Pro 1.2.1 self-test on linux x86_64\n"
              "PASS  Cut and ripple delete (12 ms)\n"
              "FAIL  Blur (412 ms): the blur did not soften the picture\n"
              "1 of 2 checks passed\n");
    EXPECT_EQ(time_debug(Rational::make(19, 2)), "Time { num: 19, den: 2 }");
    EXPECT_EQ(shortest(1.0), "1");
    EXPECT_EQ(shortest(0.25), "0.25");
    // 90.0 keeps its fractional part in a list, whereas shortest() gives whole numbers such as 1
    // without one.
    EXPECT_EQ(number_list({12.5, 130.25, 90.0}), "[12.5, 130.25, 90.0]");
}

// What the command line's report ends in: standard output always, the file when a path is given.
TEST_F(SelfTest, TheReportGoesOutAndIntoItsFile) {
    // Emptied first, because the listing at the end must contain nothing but what this run wrote.
    const fs::path work = fs::path(ZVP_TEST_OUTPUT) / "report";
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path existing = work / "existing.txt";
    const fs::path missing = work / "no-such-folder" / "report.txt";
    // The cases keep references to these two, so they have to outlive the table.
    const SelfTestRun passed{"the report\n", true}, failed{"the report\n", false};
    struct Case {
        const char* what;
        const SelfTestRun& run;
        std::optional<std::string> path;
        int status;
        std::string errors;
    } cases[] = {
        {"no path, all passed", passed, std::nullopt, 0, ""},
        {"no path, one failed", failed, std::nullopt, 1, ""},
        {"an existing report", passed, existing.string(), 0, ""},
        {"a missing folder", passed, missing.string(), 1,
         "the report could not be written to " + missing.string() + ": " +
             common::to_string(common::IoError::from_errno(ENOENT)) + "\n"},
    };
    // Longer than the report, so that writing over it without truncating would leave a tail and be
    // seen in the final comparison.
    std::ofstream(existing) << "an older and longer report that is replaced, not appended to\n";
    const auto cwd = fs::current_path();
    // A report written to some default relative name would land in this folder and show up in the
    // listing. The case paths are used from here as well, so ZVP_TEST_OUTPUT has to be absolute.
    fs::current_path(work);
    for (const auto& c : cases) {
        char* out_text = nullptr;
        char* err_text = nullptr;
        std::size_t out_size = 0, err_size = 0;
        // open_memstream collects the output in memory that it allocates itself; the pointer and
        // size are dependable only after a flush or close.
        std::FILE* out = open_memstream(&out_text, &out_size);
        std::FILE* err = open_memstream(&err_text, &err_size);
        const int status = deliver_report(c.run, c.path, out, err);
        // Closing comes before the texts are read, and the buffers stay with the caller, who frees
        // them at the end of the round.
        std::fclose(out);
        std::fclose(err);
        EXPECT_EQ(status, c.status) << c.what;
        // Standard output gets the report in each case, also when the file cannot be written.
        EXPECT_EQ(std::string(out_text, out_size), "the report\n") << c.what;
        EXPECT_EQ(std::string(err_text, err_size), c.errors) << c.what;
        std::free(out_text);
        std::free(err_text);
    }
    fs::current_path(cwd);
    std::ifstream in(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the report\n");
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(work))
        left.push_back(entry.path());
    // Also shows that the missing folder was not created on the way and that no partial file
    // stayed behind.
    EXPECT_EQ(left, std::vector<fs::path>{existing}) << "without a path nothing is written";
}

// The checks all start from one fixture built here once; its media stay in its own folder.
const Document& shared_fixture() {
    // A local static runs this once, at the first call, and later callers get the same document.
    static const Document document = [] {
        auto built = selftest_fixture(fs::path(ZVP_TEST_OUTPUT) / "shared-fixture");
        if (!built) {
            // ASSERT macros return without a value and cannot be used here, so the failure is
            // recorded and an empty document goes back, which callers can tell by its empty media
            // list.
            ADD_FAILURE() << built.error();
            return Document{};
        }
        return std::move(*built);
    }();
    return document;
}

// Default operations with only the fixture builder replaced: it ignores the folder it is given and
// returns a copy of the shared document, so a check's edits do not reach the next one.
CheckOperations on_the_shared_fixture() {
    CheckOperations ops;
    ops.fixture = [](const fs::path&) -> std::expected<Document, std::string> { return shared_fixture(); };
    return ops;
}

// Each check, given one broken operation, fails with its own text.
TEST_F(SelfTest, EachBrokenOperationFailsItsCheck) {
    using document::Sequence;
    // One row is one broken operation. The check name must equal a name in the check table, and
    // the pattern has to match the whole error, so literal dots, braces and brackets are escaped.
    struct Case {
        const char* check;
        std::string failure;      // a pattern
        const char* left_folder;  // a check that stops before its verdict leaves its folder
        std::function<void(CheckOperations&)> break_one;
    } cases[] = {
        {"Cut and ripple delete", R"(There is no clip at the playhead\.)", "razor",
         [](CheckOperations& ops) {
             // Cuts at 100 s whatever time is asked for. The fixture lasts 24 s, so no clip is
             // split and the step after it finds none to work on.
             ops.split_all_at = [](Sequence& s, cmd::IdCounter& ids, Rational, std::span<const std::uint64_t> tracks) {
                 return cmd::split_all_at(s, ids, Rational::integer(100), tracks);
             };
         }},
        {"Cut and ripple delete", R"(ripple delete left the length at Time \{ num: 24, den: 1 \})", nullptr,
         [](CheckOperations& ops) { ops.ripple_remove_clips = cmd::remove_clips; }},
        {"Insert, overwrite, lift and extract", "insert did not push the rest along", "insert",
         [](CheckOperations& ops) {
             // Forwards each placement with its mode forced to overwrite. The clip still arrives,
             // but what follows it stays where it was, which is what the check has to notice.
             ops.place_clip = [](const Document& d, const cmd::Placement& p) {
                 cmd::Placement over = p;
                 over.mode = cmd::kOverwrite;
                 return cmd::place_clip(d, over);
             };
         }},
        {"Double speed", R"(double speed gave Time \{ num: 20, den: 1 \})", nullptr,
         [](CheckOperations& ops) {
             // Reports success and hands the document back unchanged, so the clip keeps its 20 s
             // where double speed would leave 10 s.
             ops.change_speed = [](const Document& d, std::uint64_t, double, bool, bool,
                                   bool) -> std::expected<Document, cmd::EditError> { return d; };
         }},
        {"Colour matte and cross dissolve", R"(the colour matte drew \[\d+\.\d+, \d+\.\d+, \d+\.\d+\])", "matte",
         [](CheckOperations& ops) {
             // The matte's track moves under the stills.
             ops.insert_generated_clip = [](const Document& d, std::uint64_t track, Rational start, std::uint32_t seconds,
                                            document::ClipSource source, std::string name) {
                 // The real insertion runs first and a failure of it is passed on; only the
                 // stacking of the two video tracks is changed afterwards.
                 auto placed = cmd::insert_generated_clip(d, track, start, seconds, std::move(source), std::move(name));
                 if (placed) {
                     auto& tracks = cmd::active_sequence_for_edit(placed->document)->video_tracks.make_mut();
                     std::swap(tracks[0], tracks[1]);
                 }
                 return placed;
             };
         }},
        {"Colour matte and cross dissolve", R"(the dissolve's middle is not a mix of both shots \(\S+ (0 \S+|\S+ 0)\))", nullptr,
         [](CheckOperations& ops) {
             ops.fixture = [](const fs::path&) -> std::expected<Document, std::string> {
                 // Works on a copy, since the shared document also serves the other rows.
                 Document d = shared_fixture();
                 // Without its transitions the track cuts hard from shot to shot, so the middle
                 // picture is one shot alone. The pattern accordingly wants a 0 as the second or
                 // third number.
                 cmd::active_sequence_for_edit(d)->video_tracks.make_mut()[0].make_mut().transitions.make_mut().clear();
                 return d;
             };
         }},
        {"Blur", "the blur did not soften the picture", nullptr,
         [](CheckOperations& ops) {
             // Claims success with id 0 but adds nothing, so the picture before and after is the
             // same.
             ops.add_effect = [](const Document& d, std::uint64_t, std::string, document::ParamMap)
                 -> std::expected<cmd::Edited<std::uint64_t>, cmd::EditError> { return cmd::Edited<std::uint64_t>{d, 0}; };
         }},
        // A frame file that only begins like a PNG, and a PNG of another size than the sequence's.
        {"Frame as PNG, save and open, SRT and FCPXML", "the frame is not a PNG", "files",
         [](CheckOperations& ops) {
             ops.export_still_frame = [](const Document&, int64_t, int64_t, const fs::path& target,
                                         const tavel_app::export_::still::StillFrameDrawer&) -> std::expected<void, std::string> {
                 // Writes the PNG signature and nothing after it; a check that looked only at the
                 // first bytes would accept this file.
                 std::ofstream(target, std::ios::binary) << "\x89PNG\r\n\x1a\n";
                 return {};
             };
         }},
        {"Frame as PNG, save and open, SRT and FCPXML", "the frame is not a PNG", "files",
         [](CheckOperations& ops) {
             ops.export_still_frame = [](const Document&, int64_t, int64_t, const fs::path& target,
                                         const tavel_app::export_::still::StillFrameDrawer&) -> std::expected<void, std::string> {
                 tavel_app::media::still::StillPixels pixels;
                 // A valid grey picture of 16 x 9 pixels with 3 bytes each, 432 bytes in all:
                 // readable as a PNG, and wrong only in its size.
                 pixels.samples = tavel_app::media::still::SampleBuffer::u8(std::vector<std::uint8_t>(16 * 9 * 3, 128));
                 pixels.width = 16;
                 pixels.height = 9;
                 auto png = tavel_app::export_::still::write_png(pixels);
                 if (!png)
                     return std::unexpected(std::string("no PNG"));
                 // The temporary stream closes at the end of this statement, so the bytes are in
                 // the file before the check reads it.
                 std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                                static_cast<std::streamsize>(png->size()));
                 return {};
             };
         }},
        {"Frame as PNG, save and open, SRT and FCPXML", "the saved project came back different", "files",
         [](CheckOperations& ops) {
             // Opens the file for real and then moves the id counter by one, a difference no
             // picture or clip shows. The check therefore has to compare more than the visible
             // content.
             ops.open_project_file = [](const fs::path& path) {
                 auto opened = document::package::open_project_file(path);
                 if (opened)
                     opened->document.timeline.next_id += 1;
                 return opened;
             };
         }},
        {"Frame as PNG, save and open, SRT and FCPXML", "the captions did not come back", "files",
         [](CheckOperations& ops) {
             ops.import_captions = [](const fs::path& path) {
                 // Drops the last caption of a good reading. The test for empty is needed because
                 // pop_back on an empty vector is undefined.
                 auto read = tavel_app::interchange::captions::import_captions(path);
                 if (read && !read->empty())
                     read->pop_back();
                 return read;
             };
         }},
        {"Frame as PNG, save and open, SRT and FCPXML", "the timeline file did not open as a sequence", nullptr,
         [](CheckOperations& ops) {
             // Success with an empty list of messages while the document stays untouched, so no
             // sequence has been added for the check to find.
             ops.import_timeline = [](Document&, const fs::path&, std::string_view)
                 -> std::expected<std::vector<std::string>, std::string> { return std::vector<std::string>{}; };
         }},
        {"Export a second of video", "the film has 600 pictures and lasts 24 s", nullptr,
         [](CheckOperations& ops) {
             // A stand-in for an exporter that ignores the range: ffmpeg writes the whole 24 s
             // quickly, where the real exporter would draw all 600 pictures.
             ops.export_movie = [](std::shared_ptr<const Document>, const tavel_app::export_::movie::ExportRequest& r,
                                   tavel_app::export_::movie::ExportProgress&, const tavel_app::export_::movie::ExportSources&)
                 -> std::expected<tavel_app::export_::movie::ExportOutcome, tavel_app::export_::movie::ExportFailure> {
                 // 24 s at 25 pictures a second give the 600 pictures the pattern names.
                 auto made = platform::test_tools::expect_made(
                     run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=navy:size=320x180:rate=25:duration=24",
                               "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", r.target}),
                     r.target);
                 // If ffmpeg itself fails, the text differs from the row's pattern, so a broken
                 // tool is not mistaken for the verdict expected.
                 if (!made.ok())
                     return std::unexpected(tavel_app::export_::movie::ExportFailure{false, "ffmpeg made no film: " + made.output});
                 return tavel_app::export_::movie::ExportOutcome{r.target, std::nullopt};
             };
         }},
    };
    // shared_fixture() returns an empty document when it could not be built; stopping here avoids
    // a row of failures with misleading texts.
    ASSERT_FALSE(shared_fixture().timeline.media->empty());
    // Lists the check folders and deletes them in the same pass, so each call reports only what
    // appeared since the previous one.
    auto folders_left = [] {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(ZVP_TEST_OUTPUT))
            if (entry.path().filename().string().starts_with("tavel-selftest-")) {
                left.push_back(entry.path().filename().string());
                fs::remove_all(entry.path());
            }
        return left;
    };
    // The expected listing: one name with this process's id, or an empty list for nullptr.
    // Comparing whole lists also catches a folder that should have been removed.
    auto folder_of = [](const char* word) {
        std::vector<std::string> expected;
        if (word)
            expected.push_back(fmt::format("tavel-selftest-{}-{}", word, ::getpid()));
        return expected;
    };
    // Called for its deleting alone: folders from earlier tests or runs must not be counted
    // against the first row.
    folders_left();
    for (const auto& c : cases) {
        // Fresh operations for each row, so exactly one thing is broken at a time.
        CheckOperations ops = on_the_shared_fixture();
        c.break_one(ops);
        // Compares by text through a string_view; two char pointers would be compared by address.
        const auto row = std::ranges::find(check_table(), std::string_view(c.check), &Check::name);
        ASSERT_NE(row, check_table().end()) << c.check;
        const CheckResult result = row->run(ops);
        ASSERT_FALSE(result) << c.failure;
        // regex_match has to cover the whole text, so extra words before or after the expected
        // message fail the row.
        EXPECT_TRUE(std::regex_match(result.error(), std::regex(c.failure))) << result.error();
        // A check that reaches its verdict cleans up even when the verdict is bad; one stopped
        // earlier leaves its folder, named by the row's word.
        EXPECT_EQ(folders_left(), folder_of(c.left_folder)) << c.failure;
    }

    // The whole run around one broken check: its line, the six others passing, status 1. (Once
    // only: every further full run costs all the drawing and the export again.)
    CheckOperations ops = on_the_shared_fixture();
    cases[0].break_one(ops);
    const SelfTestRun run = run_checks(ops);
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    // No path is given, so the status 1 can come only from the failed check and not from an
    // unwritten file.
    EXPECT_EQ(deliver_report(run, std::nullopt, nowhere, nowhere), 1);
    std::fclose(nowhere);
    // The failure is already a pattern and goes in as it stands; the check's name has no
    // characters special to a regex.
    const std::regex line(fmt::format(R"(FAIL  {} \(\d+ ms\): {}\n)", cases[0].check, cases[0].failure));
    EXPECT_TRUE(std::regex_search(run.report, line)) << run.report;
    // The leading line break ties the count to the start of its line, so "16 of 7" could not pass
    // for "6 of 7".
    EXPECT_TRUE(run.report.ends_with("\n6 of 7 checks passed\n")) << run.report;
    EXPECT_EQ(folders_left(), folder_of(cases[0].left_folder));
}

// The export check's verdict on films that stand in for the export: only the sequence's first
// second passes, each picture the counting clip's frame under it (1 + ⌊6k/5⌋ for picture k at
// 25 a second, the clip starting at its frame 1), with a second of sound that is heard.
TEST_F(SelfTest, TheExportCheckPassesOnlyTheRightFilm) {
    ASSERT_TRUE(have_tool("ffmpeg")) << "ffmpeg makes the stand-in films (scripts/packages.txt)";
    // N is ffmpeg's picture counter from 0. Picture 5 shows 1 + floor(30/5) = 7 and picture 6
    // shows 1 + floor(36/5) = 8.
    const std::string right = "1+floor(6*N/5)";
    struct Case {
        const char* what;
        std::string pictures;  // a lavfi video source
        std::string sound;     // a lavfi sound source; empty for none
        bool passes;
    };
    // Draws a number as eight upright stripes, 40 pixels wide, the lowest bit at the left: 235 is
    // white and 16 black in video range. Picture 10 has the number 13, binary 1101, so stripes 0,
    // 2 and 3 are white. The highest number, 29 at picture 24, fits into eight bits.
    auto counting = [](const std::string& number, const char* rate = "25") {
        return fmt::format("color=gray:s=320x180:r={}:d=1,format=yuv444p,"
                           "geq=lum='if(bitand({},pow(2,floor(X*8/W))),235,16)':cb=128:cr=128",
                           rate, number);
    };
    const std::string tone = "sine=frequency=440:sample_rate=48000:duration=1";
    // anullsrc never ends by itself, so atrim cuts it to the one second the film lasts.
    const std::string silence = "anullsrc=r=48000:cl=stereo,atrim=duration=1";
    // Most rows spoil one property of the right film, so a requirement the check dropped would let
    // its row pass. In the last one the number is lowered by one at each fifth picture: picture 5
    // shows 6 instead of 7.
    const Case cases[] = {
        {"the right film", counting(right), tone, true},
        {"one picture a second", counting(right, "1"), tone, false},
        {"black and silent", "color=black:s=320x180:r=25:d=1", silence, false},
        {"black", "color=black:s=320x180:r=25:d=1", tone, false},
        {"silent", counting(right), silence, false},
        {"no sound", counting(right), "", false},
        {"half a second of sound", counting(right), "sine=frequency=440:sample_rate=48000:duration=0.5", false},
        // Pictures on frame starts between two microseconds (k = 0, 5, 10, ...) from the frame before.
        {"the frame before at uneven starts", counting(right + "-eq(mod(N,5),0)"), tone, false},
    };
    for (const auto& c : cases) {
        CheckOperations ops = on_the_shared_fixture();
        // Takes only the target from the request. The lambda refers to the current row, which is
        // fine because it runs within this round of the loop.
        ops.export_movie = [&](std::shared_ptr<const Document>, const tavel_app::export_::movie::ExportRequest& r,
                               tavel_app::export_::movie::ExportProgress&, const tavel_app::export_::movie::ExportSources&)
            -> std::expected<tavel_app::export_::movie::ExportOutcome, tavel_app::export_::movie::ExportFailure> {
            std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", c.pictures};
            // Without a sound source there is no second input, and the film gets no audio stream
            // at all, which is a different case from a silent one.
            if (!c.sound.empty())
                args.insert(args.end(), {"-f", "lavfi", "-i", c.sound, "-c:a", "aac", "-b:a", "128k"});
            // ffmpeg applies options to the next file named, so the output's codec settings have
            // to follow the last input and precede the target.
            args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", r.target});
            auto made = platform::test_tools::expect_made(run_tool(args), r.target);
            if (!made.ok())
                return std::unexpected(tavel_app::export_::movie::ExportFailure{false, "ffmpeg made no film: " + made.output});
            return tavel_app::export_::movie::ExportOutcome{r.target, std::nullopt};
        };
        const CheckResult result = check_export(ops);
        if (c.passes) {
            EXPECT_TRUE(result) << c.what << ": " << result.error();
            continue;
        }
        ASSERT_FALSE(result) << c.what;
        // The same message covers faults in pictures and in sound, so the row's description is
        // printed to tell which film it was.
        EXPECT_TRUE(std::regex_match(result.error(), std::regex(R"(the film has \d+ pictures and lasts \S+ s)")))
            << c.what << ": " << result.error();
        EXPECT_FALSE(result.error().starts_with("ffmpeg")) << c.what << ": " << result.error();
    }
}

}  // namespace
}  // namespace shell::selftest
