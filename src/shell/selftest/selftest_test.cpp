#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

#include "l10n/language.h"
#include "shell/app/app_info.h"
#include "shell/selftest/checks.h"
#include "shell/selftest/fixture.h"
#include "shell/selftest/signals.h"
#include "tavel_app/editor/commands/edited.h"

namespace shell::selftest {
namespace {

namespace fs = std::filesystem;
using tavel_app::document::time::Rational;

class SelfTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_app(zorvik_app_info());
        l10n::set_language(l10n::Language::English);
        ::setenv("TMPDIR", ZVP_TEST_OUTPUT, 1);
        fs::create_directories(ZVP_TEST_OUTPUT);
    }
};

TEST_F(SelfTest, GeneratedSoundsAndCuesAreTheDemosOwn) {
    auto speech = selftest_speech_signal();
    auto music = selftest_music_signal();
    ASSERT_TRUE(speech && music);
    EXPECT_EQ(speech->channel_count(), 1u);
    EXPECT_EQ(speech->frames(), 960'000u);
    EXPECT_EQ(music->channel_count(), 2u);
    EXPECT_EQ(music->frames(), 1'152'000u);
    // Between 2.08 s and 2.6 s the narration is its noise floor only.
    for (std::size_t i = 100'000; i < 124'800; i += 97)
        EXPECT_LE(std::abs(speech->channels()[0][i]), 0.004f) << i;
    for (std::size_t i = 0; i < 1'152'000; i += 4999)
        EXPECT_NEAR(music->channels()[1][i], music->channels()[0][i] * 0.9f, 1e-6f);
    EXPECT_EQ(selftest_speech_signal()->channels(), speech->channels()) << "the same every time";

    auto cues = narration_captions({"a", "b", "c", "d"}, 0);
    ASSERT_EQ(cues.size(), 4u);
    EXPECT_EQ(cues[1].start, Rational::make(36, 5));
    EXPECT_EQ(cues[3].end, Rational::make(108, 5));
    EXPECT_EQ(narration_captions({"x"}, 1)[0].start, Rational::make(36, 5));
    EXPECT_TRUE(narration_captions({}, 0).empty());
    EXPECT_EQ(milliseconds_time(std::nan("")), Rational::integer(0));
}

TEST_F(SelfTest, TheFixtureHasTheDemosShape) {
    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "fixture";
    auto document = selftest_fixture(folder);
    ASSERT_TRUE(document) << document.error();
    ASSERT_TRUE(selftest_fixture(folder)) << "the same folder fills twice";
    const auto& media = *document->timeline.media;
    ASSERT_EQ(media.size(), 6u);
    // Drawn from the document's counter in import order (placements draw ids in between).
    for (std::size_t i = 1; i < media.size(); ++i)
        EXPECT_GT(media[i]->id, media[i - 1]->id);
    EXPECT_EQ(media[0]->name, "Over the fjord.png");
    EXPECT_EQ(media[5]->name, "Music.wav");
    EXPECT_TRUE(fs::exists(folder / "Over the fjord.png"));
    EXPECT_TRUE(fs::exists(folder / "Narrator.wav"));
    auto tracks = fixture_tracks(*document);
    ASSERT_TRUE(tracks);
    EXPECT_EQ(sequence_length(tracks->v1, *document, document->active), Rational::integer(24));
    auto title = track_clip_spans(*document, document->active, tracks->v2);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].end, Rational::integer(4));
    auto narration = track_clip_spans(*document, document->active, tracks->a1);
    ASSERT_EQ(narration.size(), 1u);
    EXPECT_EQ(narration[0].start, Rational::integer(2));
    EXPECT_EQ(narration[0].end, Rational::integer(22));
    EXPECT_EQ(sequence_length(tracks->a2, *document, document->active), Rational::integer(24));
    const auto* sequence = tavel_app::editor::commands::find_active_sequence(*document);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->captions->size(), 4u);
    EXPECT_EQ(sequence->markers->size(), 4u);

    const auto still = shot_still(0, 0, 0);
    ASSERT_EQ(still.size(), 2'764'800u);
    EXPECT_EQ(still, shot_still(0, 0, 0));
    EXPECT_EQ(still[2], 71) << "pixel (0, 0) of shot 1 is its sky base and a faint band";

    l10n::set_language(l10n::Language::Deutsch);
    auto german = selftest_fixture(fs::path(ZVP_TEST_OUTPUT) / "fixture-de");
    l10n::set_language(l10n::Language::English);
    ASSERT_TRUE(german);
    EXPECT_TRUE(fs::exists(fs::path(ZVP_TEST_OUTPUT) / "fixture-de" / "Erzähler.wav"));
    EXPECT_EQ(tavel_app::editor::commands::find_active_sequence(*german)->name, "Polarlichtreise");
}

TEST_F(SelfTest, EditingChecksPass) {
    for (auto check : {check_cut_and_ripple_delete, check_insert_overwrite_lift_extract, check_double_speed}) {
        auto result = check();
        EXPECT_TRUE(result) << result.error();
    }
}

TEST_F(SelfTest, RenderingAndFileChecksPass) {
    for (auto check : {check_matte_and_dissolve, check_blur, check_files, check_export}) {
        auto result = check();
        EXPECT_TRUE(result) << result.error();
    }
}

TEST_F(SelfTest, CheckFoldersArePrivateAndAPlantedLinkIsNotFollowed) {
    const fs::path planted = fs::path(ZVP_TEST_OUTPUT) / ("tavel-selftest-link-" + std::to_string(::getpid()));
    const fs::path elsewhere = fs::path(ZVP_TEST_OUTPUT) / "elsewhere";
    fs::remove_all(planted);
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "keep.txt") << "x";
    fs::create_directory_symlink(elsewhere, planted);
    auto refused = make_check_fixture("link");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
    fs::remove(planted);
    auto made = make_check_fixture("link");
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(fs::status(made->folder).permissions() & fs::perms::all, fs::perms::owner_all);
    remove_check_folder(made->folder);
}

TEST_F(SelfTest, TheReportSaysWhatPassedAndWhatFailed) {
    const std::string report =
        report_text({{"Cut and ripple delete", 12, std::nullopt}, {"Blur", 412, "the blur did not soften the picture"}});
    EXPECT_EQ(report,
              "Zorvik Video Pro 1.2.1 self-test on linux x86_64\n"
              "PASS  Cut and ripple delete (12 ms)\n"
              "FAIL  Blur (412 ms): the blur did not soften the picture\n"
              "1 of 2 checks passed\n");
    EXPECT_EQ(time_debug(Rational::make(19, 2)), "Time { num: 19, den: 2 }");
    EXPECT_EQ(shortest(1.0), "1");
    EXPECT_EQ(shortest(0.25), "0.25");
}

}  // namespace
}  // namespace shell::selftest
