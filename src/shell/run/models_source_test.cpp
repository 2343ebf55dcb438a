/*
 * Tests the Models page source and the speech panel's download hooks against a real ModelStates
 * over a small catalogue and a fresh folder. The base fixture installs models by writing files,
 * and its record is made at first use, so a test can change the catalogue or the folder first. The
 * derived fixture replaces the download with a job body given by the test and collects the steps
 * posted for the UI thread. Those steps run only inside pump_until, so a download's progress has
 * to be waited for there.
 */
#include "shell/run/models_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "l10n/language.h"
#include "shell/ml/model_files.h"
#include "shell/ml/names.h"
#include "shell/ml/test_support.h"

namespace shell::run {
namespace {

namespace fs = std::filesystem;
using namespace shell::ml::testing;
using settings::ModelState;

// Holds five models that between them cover installed, needed by another, partly for another
// platform, wholly for another platform, and placeholder. The record is declared last and so
// destroyed first, while the catalogue and folder it refers to still exist.
struct ModelsSourceTest : ::testing::Test {
    ModelsSourceTest() {
        // Titles and messages are compared as English text, so the language is fixed first.
        l10n::set_language(l10n::Language::English);
        dir = fresh_folder("models");
        folder = dir;
        catalogue.format = 1;
        catalogue.base_url = "https://models.example";
        // The strings are file contents, and their lengths are the sizes the tests expect:
        // "runtime" gives 7 bytes, "weights" and "more" give 11.
        ml::Model runtime = model_of("speech-base", {"runtime"});
        runtime.project = "https://example.org/runtime";
        runtime.weights_licence = "MIT";
        ml::Model user = model_of("translate-en-de", {"weights", "more"});
        user.kind = ml::ModelKind::Translate;
        user.needs = "speech-base";
        ml::Model other = model_of("speech-small", {"abc", "elsewhere only"});
        // Only "abc" is left for this platform, so 3 bytes count and the 14 of the second file do
        // not.
        other.file[1].platform = "other-os";
        ml::Model elsewhere = model_of("speech-best", {"x"});
        elsewhere.file[0].platform = "other-os";
        ml::Model measuring = model_of("people", {"x"});
        measuring.file[0].placeholder = true;
        // The order matters: the loop below installs the first two by index.
        catalogue.model = {runtime, user, other, elsewhere, measuring};
        // Filler of the right length is written in place of the real contents, and the tests count
        // these models as installed.
        for (const ml::Model* model : {&catalogue.model[0], &catalogue.model[1]})
            for (const ml::ModelFile& file : model->file)
                write_bytes(ml::installed_place(dir, *model, file), std::string(file.size, 'x'));
    }
    // Made on the first call and then kept. The services point at the fixture's own catalogue and
    // read its folder on each call, so a later change to the folder is seen.
    ml::app::ModelStates& record() {
        if (!states) {
            ml::app::ModelServices services;
            services.catalogue = &catalogue;
            services.models_dir = [this] { return folder; };
            states = std::make_unique<ml::app::ModelStates>(std::move(services));
        }
        return *states;
    }
    ModelStatesSource source() {
        return ModelStatesSource([this]() -> ml::app::ModelStates& { return record(); }, catalogue,
                                 [this] { return folder; });
    }

    fs::path dir;
    std::optional<fs::path> folder;
    ml::ModelManifest catalogue;
    std::unique_ptr<ml::app::ModelStates> states;
};

TEST_F(ModelsSourceTest, RowsFollowTheRecordAndTheCatalogue) {
    auto shown = source();
    // Nothing has been offered yet; being in the catalogue or on disk is not enough to be listed.
    EXPECT_FALSE(shown.listed());
    // The last id is in no catalogue entry, to show that such a row appears all the same.
    for (const char* id : {"speech-base", "translate-en-de", "speech-small", "speech-best", "people", "unknown"})
        record().add_offered_id(id);
    EXPECT_TRUE(shown.listed());

    const auto rows = shown.rows();
    // Stops the test on a wrong count, since the loop below indexes the expected values by row.
    ASSERT_EQ(rows.size(), 6u);
    struct Expected {
        ModelState state;
        std::uint64_t bytes;
        bool can_delete;
        bool translation;
    };
    // Same order as the ids offered above. The installed models count 7 and 7 + 4 = 11 bytes. The
    // fourth has no file for this platform, hence 0; the fifth is a placeholder, yet its 1 byte is
    // counted; the sixth has no entry to take a size from.
    const Expected expected[] = {
        {ModelState::Downloaded, 7, false, false},  // the installed translation model needs it
        {ModelState::Downloaded, 11, true, true},
        {ModelState::NotDownloaded, 3, true, false},  // the other computer's file is not counted
        {ModelState::NotHere, 0, true, false},
        {ModelState::NotInBuild, 1, true, false},
        {ModelState::NotInBuild, 0, true, false},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(rows[i].id, record().offered_ids()[i]);
        EXPECT_EQ(rows[i].state, expected[i].state);
        EXPECT_EQ(rows[i].bytes, expected[i].bytes);
        EXPECT_EQ(rows[i].can_delete, expected[i].can_delete);
        EXPECT_EQ(rows[i].translation, expected[i].translation);
    }
    EXPECT_EQ(rows[0].name, ml::model_title("speech-base").title);
    EXPECT_EQ(rows[0].description, ml::model_title("speech-base").description);
    EXPECT_FALSE(rows[0].name.empty());
    EXPECT_EQ(rows[0].project, "https://example.org/runtime");
    EXPECT_EQ(rows[0].weights_licence, "MIT");

    // Deleting the translation model frees the one it needs.
    shown.remove("translate-en-de");
    // The removed model was offered, so it keeps its row and the indexes still hold.
    const auto after = shown.rows();
    EXPECT_EQ(after[1].state, ModelState::NotDownloaded);
    EXPECT_TRUE(after[0].can_delete);
}

TEST_F(ModelsSourceTest, TheSizeIsWhatComesAndWhatCameWithAModelCanBeRemoved) {
    ml::Model runtime = model_of("picture-runtime", {std::string(30, 'r')});
    ml::Model people = model_of("people", {std::string(10, 'p')});
    people.needs = "picture-runtime";
    // Replaced before the first call of record(). The files the fixture wrote belong to models
    // that are no longer in the catalogue, so they add no rows.
    catalogue.model = {runtime, people};
    record().add_offered_id("people");
    auto shown = source();
    auto rows = shown.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, ModelState::NotDownloaded);
    // 30 bytes for the runtime and 10 for the model itself.
    EXPECT_EQ(rows[0].bytes, 40u) << "the runtime comes with it";

    // The runtime is there: only the rest is fetched, and the runtime has a row to remove it by.
    write_bytes(ml::installed_place(dir, runtime, runtime.file[0]), std::string(30, 'r'));
    rows = shown.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].bytes, 10u);
    // This id was never offered; it has a row only because it is installed.
    EXPECT_EQ(rows[1].id, "picture-runtime");
    EXPECT_EQ(rows[1].state, ModelState::Downloaded);
    EXPECT_EQ(rows[1].bytes, 30u);
    EXPECT_TRUE(rows[1].can_delete);

    // With the people finder installed the runtime stays until the people finder goes.
    write_bytes(ml::installed_place(dir, people, people.file[0]), std::string(10, 'p'));
    rows = shown.rows();
    EXPECT_EQ(rows[0].state, ModelState::Downloaded);
    // An installed model shows its own size, so the runtime's 30 bytes are not in it.
    EXPECT_EQ(rows[0].bytes, 10u);
    EXPECT_FALSE(rows[1].can_delete);
    // The order of removal follows can_delete: first the model that needs the runtime, then the
    // runtime.
    shown.remove("people");
    EXPECT_TRUE(shown.rows()[1].can_delete);
    shown.remove("picture-runtime");
    rows = shown.rows();
    ASSERT_EQ(rows.size(), 1u);
    // Both are gone, so the size is back to 30 + 10. Only the offered model keeps a row.
    EXPECT_EQ(rows[0].bytes, 40u);
}

TEST_F(ModelsSourceTest, WhatAnOfferedModelNeedsIsThankedBeforeItIsDownloaded) {
    // Takes away what the fixture installed. With nothing on disk the needed model has no row of
    // its own, so only credited() can bring it in.
    std::filesystem::remove_all(dir);
    record().add_offered_id("translate-en-de");
    const auto shown = source();
    ASSERT_EQ(shown.rows().size(), 1u);
    const auto credited = shown.credited();
    ASSERT_EQ(credited.size(), 2u);
    // Added models come after the rows, so the needed one is at index 1.
    EXPECT_EQ(credited[1].id, "speech-base");
    EXPECT_EQ(credited[1].project, "https://example.org/runtime");
    EXPECT_EQ(credited[1].weights_licence, "MIT");
}

TEST_F(ModelsSourceTest, WithoutAModelsFolderNothingIsOffered) {
    // Only the optional is emptied; the directory still exists. With a folder this model would be
    // NotDownloaded.
    folder.reset();
    record().add_offered_id("speech-small");
    EXPECT_EQ(source().rows().at(0).state, ModelState::NotHere);
}

// Steps the download's threads post, run when the test pumps. The threads may still post after
// the test's body has returned (the model states live as long as the fixture): what they post
// into lives as long as they do.
struct Posted {
    std::mutex lock;
    std::vector<std::function<void()>> steps;
};

struct DownloadingSourceTest : ModelsSourceTest {
    // Puts a new record in place of any earlier one, so it has to run before ids are offered.
    // Sources and hooks fetch the record on each call and so reach the new one.
    void use_job(std::function<jobs::BodyResult<ml::DownloadOutcome>(jobs::JobHandle&)> body) {
        ml::app::ModelServices services;
        services.catalogue = &catalogue;
        services.models_dir = [this] { return folder; };
        // The closure copies the shared pointer instead of capturing the fixture: members of this
        // struct are destroyed before the base's record, whose threads may still post.
        services.post_to_ui = [box = box](std::function<void()> step) {
            std::lock_guard guard(box->lock);
            box->steps.push_back(std::move(step));
        };
        services.start_job = [body](jobs::JobBoard& board, ml::DownloadRequest request) {
            // The body runs as a job on the board in place of a real download, so no network is
            // used.
            return board.start_job<ml::DownloadOutcome>("download " + request.model.id, 0,
                                                        [body](int, jobs::JobHandle& handle) { return body(handle); });
        };
        states = std::make_unique<ml::app::ModelStates>(std::move(services));
    }
    // Runs posted steps on the test's thread until the condition holds. It gives up after 2000
    // turns of at least 2 ms each, about 4 seconds, so a hanging job fails the test instead of
    // blocking it.
    bool pump_until(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            std::vector<std::function<void()>> now;
            {
                // The steps are swapped out under the lock and run without it: a step that posts
                // another would otherwise lock the same mutex twice.
                std::lock_guard guard(box->lock);
                now.swap(box->steps);
            }
            for (auto& step : now) step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    std::shared_ptr<Posted> box = std::make_shared<Posted>();
};

// The speech panel reads a running download's progress and stops it through the record.
TEST_F(DownloadingSourceTest, TheSpeechPanelSeesARunningDownloadAndItsCancelStopsIt) {
    // Reports its progress once and then waits for the cancel, so the value stays at 0.4 for as
    // long as the test looks.
    use_job([](jobs::JobHandle& handle) -> jobs::BodyResult<ml::DownloadOutcome> {
        handle.set_progress(0.4f);
        while (!handle.is_cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return {jobs::BodyEnd::Cancelled, {}, {ml::DownloadOutcome::Kind::Cancelled, {}}};
    });
    const SpeechModelDownloads shown = speech_model_downloads([this]() -> ml::app::ModelStates& { return record(); });
    EXPECT_EQ(shown.progress("speech-small"), std::nullopt);
    record().start_model_download("speech-small");
    ASSERT_TRUE(pump_until([&] { return shown.progress("speech-small") == 0.4f; }));
    // A model that is not downloading has no progress, even while another one is.
    EXPECT_EQ(shown.progress("speech-base"), std::nullopt);
    shown.stop("speech-small");
    // The stop is only a request; the job ends on its own thread, so the steps are pumped until
    // the progress is gone.
    EXPECT_TRUE(pump_until([&] { return !shown.progress("speech-small").has_value(); }));
}

// A failed download's row says why, in the page itself, until the next attempt.
TEST_F(DownloadingSourceTest, AFailedDownloadsRowTellsWhy) {
    // Fails at once and gives both a text and a cause.
    use_job([](jobs::JobHandle&) -> jobs::BodyResult<ml::DownloadOutcome> {
        return {jobs::BodyEnd::Failed, "download: network: SSL certificate problem",
                {ml::DownloadOutcome::Kind::Failed, "download: network: SSL certificate problem",
                 ml::ModelError::Cause::Insecure}};
    });
    record().add_offered_id("speech-small");
    auto shown = source();
    record().start_model_download("speech-small");
    ASSERT_TRUE(pump_until([&] { return shown.rows()[0].state != ModelState::Downloading; }));
    const settings::ModelRow row = shown.rows()[0];
    EXPECT_EQ(row.state, ModelState::NotDownloaded);
    // The page shows a sentence in the user's language, with none of the raw error text given
    // above.
    EXPECT_EQ(settings::model_status(row),
              "Better speech model could not be downloaded: no secure connection to the server could be made. Try "
              "again later; if this keeps happening, your network may be intercepting the connection.");
}

}  // namespace
}  // namespace shell::run
