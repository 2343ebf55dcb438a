/*
 * Tests the speech recogniser against the real library, with a generated model and a sentence
 * spoken by command-line tools. The test model is written on first use and shared by the tests,
 * while recording sinks stand in for the log and the progress display. Since the model's weights
 * are random, the tests check the form of a result, its errors, progress and cancelling, but not
 * which words were heard. Other tests cover the library's source archive check, the log callback
 * and a whole transcription job.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>

#include "logging/log.h"
#include "shell/ml/speech/loading.h"
#include "shell/ml/speech/recognizer.h"
#include "shell/ml/speech/test_model.h"
#include "platform/test_tools/tool_run.h"
#include "tavel_app/transcribe/transcribe.h"

namespace shell::ml::speech {
namespace {

namespace fs = std::filesystem;
using platform::test_tools::run_tool;
using Kind = ModelError::Kind;

// Creating a folder that is already there is no error, so each helper can call this without any
// order between them.
fs::path output_folder() {
    fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "whisper";
    fs::create_directories(folder);
    return folder;
}

// The test model, written once per run.
const fs::path& test_model() {
    // The static runs its initialiser once, at the first call. A half-written file is removed and
    // the path returned all the same, so a failed write shows up as a missing file, which the
    // fixture's SetUp looks for.
    static const fs::path path = [] {
        fs::path file = output_folder() / "tiny-test-model.bin";
        if (!testing::write_test_model(file)) {
            fs::remove(file);
        }
        return file;
    }();
    return path;
}

// Keeps the log lines whose target is "whisper" and drops the rest, so other parts of the program
// cannot disturb the comparisons. Writing and snapshot take the same lock, and snapshot hands out
// a copy that later lines do not change.
class Records final : public logging::RecordSink {
  public:
    void write(logging::Level level, std::string_view target, std::string_view line) override {
        std::lock_guard guard(lock);
        if (target == "whisper") {
            lines.emplace_back(level, line);
        }
    }
    std::vector<std::pair<logging::Level, std::string>> snapshot() {
        std::lock_guard guard(lock);
        return lines;
    }
    std::mutex lock;
    std::vector<std::pair<logging::Level, std::string>> lines;
};

// Records progress and cancels after a set number of questions. With 1 allowed, the first
// is_cancelled answers false and the second true, so a test can stop a run at a known point
// without timing. The counter is mutable because is_cancelled is const.
class Sink final : public ProgressSink {
  public:
    explicit Sink(int allowed_chunks = 1'000) : allowed_(allowed_chunks) {}
    void set_progress(float fraction) override { values.push_back(fraction); }
    bool is_cancelled() const override { return ++asked_ > allowed_; }
    std::vector<float> values;

  private:
    int allowed_;
    mutable std::atomic<int> asked_{0};
};

// A sentence spoken by espeak-ng, as 16 kHz mono samples made by sox.
std::vector<float> spoken_sentence() {
    fs::path wav = output_folder() / "sentence.wav";
    fs::path raw = output_folder() / "sentence.f32";
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    // A tool that fails is reported, and the callers then assert that there are samples.
    auto spoken = run_tool({"espeak-ng", "-w", wav.string(), "Hello world, this is a test of the speech model."});
    EXPECT_TRUE(spoken.ok()) << spoken;
    auto converted = run_tool({"sox", wav.string(), "-r", "16000", "-c", "1", "-t", "f32", raw.string()});
    EXPECT_TRUE(converted.ok()) << converted;
    std::ifstream in(raw, std::ios::binary);
    // The raw file is nothing but 4-byte floats, so its size gives the count: 64,000 bytes are
    // 16,000 samples, one second. Without a file the vector is empty.
    std::vector<float> samples(fs::exists(raw) ? fs::file_size(raw) / sizeof(float) : 0);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
}

// A failed ASSERT in SetUp keeps the test body from running, so tests on this fixture can take the
// model file as present.
class Whisper : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(test_model())) << "the test model could not be written"; }
};

TEST(WhisperTarball, OneChangedByteIsRefused) {
    fs::path copy = output_folder() / "changed.tgz";
    fs::copy_file(ZVP_WHISPER_TARBALL, copy, fs::copy_options::overwrite_existing);
    {
        // The inner block closes the file, so the changed byte is on disk before CMake reads the
        // copy.
        std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(1000);
        char byte = 0;
        file.read(&byte, 1);
        // Flipping one bit gives a different byte whatever was there, which writing a constant
        // would not promise.
        byte = static_cast<char>(byte ^ 0x01);
        // Reading moved the position on by one. The seek goes back to the same byte, and a file
        // stream needs one between a read and a write anyway.
        file.seekp(1000);
        file.write(&byte, 1);
    }
    // The untouched archive has to pass the same script first; otherwise the refusal below could
    // have some other cause. CMake wants its -D definitions before -P.
    auto good = run_tool({ZVP_CMAKE_COMMAND, "-DZVP_WHISPER_TARBALL=" ZVP_WHISPER_TARBALL, "-P", ZVP_WHISPER_CMAKE});
    EXPECT_TRUE(good.ok()) << good;
    auto changed = run_tool({ZVP_CMAKE_COMMAND, "-DZVP_WHISPER_TARBALL=" + copy.string(), "-P", ZVP_WHISPER_CMAKE});
    EXPECT_NE(changed.status, 0) << changed;
    // CMake wraps its message to the terminal, so only words that stay on one line are looked for.
    EXPECT_NE(changed.output.find("SHA-512"), std::string::npos) << changed;
}

TEST_F(Whisper, OpensOncePerIdAndFlagAndLogsTheLibrarysLines) {
    auto records = std::make_shared<Records>();
    auto previous = logging::set_record_sink(records);
    logging::set_max_level(logging::Level::Info);
    // Counts how often the locator is asked. Three requests make two calls: the repeated id and
    // flag are served from the recogniser already open, while the other flag opens its own.
    int located = 0;
    ModelLocator locate = [&](std::string_view) -> std::expected<shell::ml::LocatedModel, ModelError> {
        ++located;
        return shell::ml::LocatedModel{{test_model()}, std::nullopt};
    };
    auto first = obtain_recognizer("speech-test", false, locate);
    ASSERT_TRUE(first.has_value()) << first.error();
    auto again = obtain_recognizer("speech-test", false, locate);
    auto gpu = obtain_recognizer("speech-test", true, locate);
    ASSERT_TRUE(again.has_value() && gpu.has_value());
    EXPECT_EQ(first->get(), again->get());
    EXPECT_NE(first->get(), gpu->get());
    EXPECT_EQ(located, 2);

    ModelLocator missing = [](std::string_view id) -> std::expected<shell::ml::LocatedModel, ModelError> {
        return std::unexpected(ModelError::of(Kind::NotInstalled, std::string(id)));
    };
    EXPECT_EQ(obtain_recognizer("speech-missing", false, missing).error(), "the model speech-missing is not downloaded");
    // A locator may succeed and still name no file; that is an error of its own, not a crash.
    ModelLocator empty = [](std::string_view) -> std::expected<shell::ml::LocatedModel, ModelError> {
        return shell::ml::LocatedModel{};
    };
    EXPECT_EQ(obtain_recognizer("speech-empty", false, empty).error(), "no model file");
    fs::path not_a_model = output_folder() / "not-a-model.bin";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // recogniser opens it.
    std::ofstream(not_a_model) << "nothing";
    ModelLocator broken = [&](std::string_view) -> std::expected<shell::ml::LocatedModel, ModelError> {
        return shell::ml::LocatedModel{{not_a_model}, std::nullopt};
    };
    EXPECT_EQ(obtain_recognizer("speech-broken", false, broken).error(),
              "the model could not run: whisper: Failed to create a new whisper context.");
    // The length of 3 keeps the null byte in the path; without it the string would end after "a".
    // Index 1 in the message is the position of that byte.
    EXPECT_EQ(open_recognizer(fs::path(std::string("a\0b", 3))).error(),
              ModelError::of(Kind::Model, "whisper: A null byte was detected in a user-provided string. Index: 1"));
    // The byte 0xFF occurs nowhere in valid UTF-8, so this path cannot be turned into text.
    EXPECT_EQ(open_recognizer("/m/\xff.bin").error(), ModelError::of(Kind::Model, "the model path is not text"));

    logging::set_record_sink(previous);
    auto lines = records->snapshot();
    // Looks for one known line rather than the whole log, whose wording belongs to the library.
    // The search for "n_vocab" comes first, so back() is not reached on an empty line.
    EXPECT_TRUE(std::ranges::any_of(lines, [](const auto& line) {
        return line.first == logging::Level::Info && line.second.find("n_vocab") != std::string::npos &&
               line.second.back() != '\n';
    }));
    EXPECT_TRUE(std::ranges::any_of(lines, [](const auto& line) { return line.first == logging::Level::Error; }));
}

TEST(WhisperLog, LevelsAndDroppedLines) {
    auto records = std::make_shared<Records>();
    auto previous = logging::set_record_sink(records);
    // The lowest level lets everything through, so a line missing from the records was dropped by
    // the callback and not by the level filter.
    logging::set_max_level(logging::Level::Trace);
    whisper_log_callback(GGML_LOG_LEVEL_ERROR, " \n", nullptr);
    whisper_log_callback(GGML_LOG_LEVEL_ERROR, nullptr, nullptr);
    whisper_log_callback(GGML_LOG_LEVEL_ERROR, "x: the tensor API is not supported here\n", nullptr);
    whisper_log_callback(GGML_LOG_LEVEL_WARN, "  careful \n", nullptr);
    whisper_log_callback(GGML_LOG_LEVEL_CONT, "more", nullptr);
    logging::set_record_sink(previous);
    logging::set_max_level(logging::Level::Warn);
    using logging::Level;
    // Five calls leave three records: blank text and a null pointer give none. The tensor API
    // message comes in as an error but is logged at Debug, a continued line is logged at Trace,
    // and white space around the text is gone.
    EXPECT_EQ(records->snapshot(), (std::vector<std::pair<Level, std::string>>{
                                       {Level::Debug, "[DEBUG whisper] x: the tensor API is not supported here"},
                                       {Level::Warn, "[WARN whisper] careful"},
                                       {Level::Trace, "[TRACE whisper] more"}}));
}

TEST_F(Whisper, TranscribesSpokenSamplesIntoAWellFormedResult) {
    std::vector<float> samples = spoken_sentence();
    ASSERT_FALSE(samples.empty()) << "espeak-ng and sox made no samples";
    auto recognizer = open_recognizer(test_model());
    ASSERT_TRUE(recognizer.has_value()) << to_string(recognizer.error());
    Sink sink;
    auto result = (*recognizer)->transcribe_samples(samples, "en", sink);
    ASSERT_TRUE(result.has_value()) << to_string(result.error());
    ASSERT_FALSE(sink.values.empty());
    // Completion is reported exactly once and last. Before it the values may repeat but not go
    // back.
    EXPECT_EQ(sink.values.back(), 1.0f);
    EXPECT_EQ(std::ranges::count(sink.values, 1.0f), 1);
    EXPECT_TRUE(std::ranges::is_sorted(sink.values));
    EXPECT_EQ(result->language, "en");
    // Segments may start together but not out of order, and a word may have no length. Each
    // segment needs at least one word, while a result without segments passes too.
    double previous_start = 0.0;
    for (const auto& segment : result->segments) {
        EXPECT_GE(segment.start, previous_start);
        previous_start = segment.start;
        ASSERT_FALSE(segment.words.empty());
        for (const auto& word : segment.words) {
            EXPECT_FALSE(word.text.empty());
            EXPECT_EQ(word.text.find_first_of(" \n\t"), std::string::npos) << word.text;
            EXPECT_GE(word.end, word.start);
        }
    }
}

// The transcription job's body over the opened test model: a sequence whose mix is the spoken
// sentence goes through to the recogniser and back.
TEST_F(Whisper, TheTranscriptionJobRunsOnTheTestModel) {
    std::vector<float> samples = spoken_sentence();
    ASSERT_FALSE(samples.empty()) << "espeak-ng and sox made no samples";
    namespace transcribe = tavel_app::transcribe;
    transcribe::TranscribeServices services;
    std::string asked;
    // The locator notes the id it was asked for. The locals captured by reference here and in mix
    // must live until the job is done, which wait_for_result below sees to.
    services.obtain = transcription_recognizers([&](std::string_view id) -> std::expected<shell::ml::LocatedModel, ModelError> {
        asked = std::string(id);
        return shell::ml::LocatedModel{{test_model()}, std::nullopt};
    });
    // Stands in for the mixdown: it ignores the tracks and returns the sentence in both channels.
    // The samples are labelled with the rate asked for, not resampled.
    services.mix = [&](const document::Project&, tavel_app::audio::mixdown::TrackList,
                       tavel_app::audio::mixdown::TrackList, tavel_app::media::cache::MediaCache&, uint32_t rate,
                       const tavel_app::audio::mixdown::Progress& progress) {
        progress(1.0f);
        return common::audio_core::AudioBuffer::make({samples, samples}, rate);
    };
    transcribe::TranscriptionRequest request;
    request.sequence = document::Sequence::make(1, "S", document::VideoFormat{64, 36, {30, 1}});
    document::Track track;
    track.id = 2;
    track.kind = document::TrackKind::audio;
    // The clip lasts as long as the sentence, kept as an exact fraction of a second: 48,000
    // samples over 16,000 make 3 s.
    track.clips = document::make_shared_list(std::vector{document::Clip::make(
        3, document::ClipSource::media(4), {}, document::time::Rational::make(static_cast<int64_t>(samples.size()), 16000))});
    request.sequence.audio_tracks = document::make_shared_list(std::vector{track});
    request.document = std::make_shared<document::Document>();
    request.media_cache = tavel_app::media::cache::MediaCache::create(1 << 20);
    // No other test here uses this id, so a recogniser kept open from another test cannot answer
    // for it and leave asked empty.
    request.model_id = "speech-transcribe-test";
    request.language = "en";
    request.gpu = false;
    jobs::JobBoard board;
    auto started = transcribe::start_transcription(board, "Transcribe", std::move(request), services);
    auto result = jobs::wait_for_result(started.result);
    // Stops here without a result, since the lines below look inside it.
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->kind, transcribe::TranscriptionJobResult::Kind::Outcome);
    using Outcome = transcribe::TranscribeOutcome::Kind;
    // The test model's words mean nothing, but they come back as words, or as none heard.
    EXPECT_TRUE(result->outcome.kind == Outcome::Transcribed || result->outcome.kind == Outcome::NoSpeech)
        << result->outcome.reason;
    if (result->outcome.kind == Outcome::Transcribed) {
        EXPECT_EQ(result->outcome.transcription.language, "en");
    }
    EXPECT_EQ(asked, "speech-transcribe-test");
    // The board is local and ran one job, so the first entry is this one.
    EXPECT_EQ(board.snapshot()[0].progress, 1.0f);
}

TEST_F(Whisper, LongInputRunsInChunksAndStopsBetweenThem) {
    std::vector<float> samples = spoken_sentence();
    ASSERT_FALSE(samples.empty());
    // Zeros after the sentence are silence; the length is what matters, as it takes more than one
    // chunk.
    samples.resize(1'616'000, 0.0f);  // 101 s
    auto recognizer = open_recognizer(test_model());
    ASSERT_TRUE(recognizer.has_value());
    Sink stop_after_first(1);
    auto stopped = (*recognizer)->transcribe_samples(samples, "en", stop_after_first);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error(), ModelError::cancelled());
    // A cancelled run may have reported some progress, or none, but not completion.
    EXPECT_TRUE(stop_after_first.values.empty() || stop_after_first.values.back() < 1.0f);
}

TEST_F(Whisper, APresetTheModelCannotHoldFailsItsState) {
    // The same bytes under another file name: the name alone selects the preset, and this model is
    // too small for it.
    fs::path named = output_folder() / "ggml-base.bin";
    fs::copy_file(test_model(), named, fs::copy_options::overwrite_existing);
    auto recognizer = open_recognizer(named);
    // Two outcomes are accepted: the model is refused when opened, or it opens and the first
    // transcription fails while making its state.
    if (!recognizer) {
        EXPECT_EQ(recognizer.error().kind, Kind::Model);
        return;
    }
    Sink sink;
    std::vector<float> second(16'000, 0.0f);
    EXPECT_EQ((*recognizer)->transcribe_samples(second, "en", sink).error(),
              ModelError::of(Kind::Model, "whisper state: Failed to create a new whisper context."));
}

}  // namespace
}  // namespace shell::ml::speech
