#include "shell/ml/speech/recognizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "shell/ml/speech/loading.h"

namespace shell::ml::speech {
namespace {

using Kind = ModelError::Kind;

// Times are hundredths of a second from the chunk's start, as the library gives them. The default
// t_dtw of -1 means no aligned time.
struct ScriptToken {
    whisper_token id = 100;
    const char* text = "";
    int64_t t0 = 0;
    int64_t t1 = 0;
    int64_t t_dtw = -1;
    float p = 1.0f;
};

struct ScriptSegment {
    int64_t t0 = 0;
    int64_t t1 = 0;
    float no_speech = 0.0f;
    // Null makes the recogniser build the segment's text from its words.
    const char* text = nullptr;
    std::vector<ScriptToken> tokens;
};

struct ScriptChunk {
    int code = 0;
    bool throws = false;
    // The scripted lang_str knows only id 3, as "de"; any other id, -1 included, counts as no
    // language found.
    int lang_id = -1;
    std::vector<ScriptSegment> segments;
};

class Stopper;

// What the scripted library answers, chunk by chunk.
struct Script {
    bool no_state = false;
    std::vector<ScriptChunk> chunks;
    int run = -1;  // index of the chunk in work
    // Counts free_state calls; a run that got a state must leave exactly 1.
    int frees = 0;
    // One entry per library run, so its size also tells how many chunks were started.
    std::vector<int> lengths;
    std::vector<std::string> languages;
    // Runs on the recogniser's worker thread, in the middle of a chunk.
    std::function<void(int)> on_chunk;
};

// Set by the fixture for the length of one test; the scripted functions dereference it unchecked,
// so they work inside that fixture only.
Script* script = nullptr;
constexpr whisper_token kEot = 50'000;

// at() throws when the script lists too few chunks, segments or tokens, where plain indexing would
// read past the end.
const ScriptChunk& current() { return script->chunks.at(static_cast<size_t>(script->run)); }
const ScriptSegment& segment_at(int s) { return current().segments.at(static_cast<size_t>(s)); }
const ScriptToken& token_at(int s, int t) { return segment_at(s).tokens.at(static_cast<size_t>(t)); }

// Filled by position in the order of WhisperApi's fields. The state just has to be non-null, as no
// scripted function looks inside it; the library's own default parameters are used because they
// need no model.
const WhisperApi kScripted = {
    [](whisper_context*) { return script->no_state ? nullptr : reinterpret_cast<whisper_state*>(script); },
    [](whisper_context*) { return kEot; },
    whisper_full_default_params,
    [](whisper_context*, whisper_state*, whisper_full_params params, const float*, int n) {
        // Counted before anything can throw, so a failing chunk still shows up as a run.
        ++script->run;
        script->lengths.push_back(n);
        // Copies the text at once, because the pointer belongs to the recogniser and is good for
        // this call only.
        script->languages.emplace_back(params.language);
        // The chunk may end before the calling thread polls, so no test can rely on seeing this 50
        // %.
        params.progress_callback(nullptr, nullptr, 50, params.progress_callback_user_data);
        if (script->on_chunk) {
            script->on_chunk(script->run);
        }
        if (current().throws) {
            throw std::runtime_error("inside the library");
        }
        return current().code;
    },
    [](whisper_state*) { return current().lang_id; },
    [](int id) -> const char* { return id == 3 ? "de" : nullptr; },
    [](whisper_state*) { return static_cast<int>(current().segments.size()); },
    [](whisper_state*, int s) { return segment_at(s).no_speech; },
    [](whisper_state*, int s) { return static_cast<int>(segment_at(s).tokens.size()); },
    [](whisper_state*, int s, int t) { return token_at(s, t).id; },
    [](whisper_state*, int s, int t) {
        whisper_token_data data{};
        data.t0 = token_at(s, t).t0;
        data.t1 = token_at(s, t).t1;
        data.t_dtw = token_at(s, t).t_dtw;
        data.p = token_at(s, t).p;
        return data;
    },
    [](whisper_context*, whisper_state*, int s, int t) { return token_at(s, t).text; },
    [](whisper_state*, int s) { return segment_at(s).t0; },
    [](whisper_state*, int s) { return segment_at(s).t1; },
    [](whisper_state*, int s) { return segment_at(s).text; },
    [](whisper_state*) { ++script->frees; },
};

class Sink final : public ProgressSink {
  public:
    void set_progress(float fraction) override { values.push_back(fraction); }
    bool is_cancelled() const override { return cancelled; }
    std::vector<float> values;
    // Atomic because on_chunk sets it on the worker thread while the calling thread may read it;
    // values is touched by the calling thread alone.
    std::atomic<bool> cancelled{false};
};

class Recognizer : public ::testing::Test {
  protected:
    void SetUp() override { script = &scripted; }
    void TearDown() override { script = nullptr; }

    // Every run in a test shares one sink, so progress values pile up across calls.
    std::expected<Transcription, ModelError> run(std::span<const float> samples,
                                                 std::optional<std::string> language = std::nullopt) {
        // The context is never touched by the scripted functions.
        WhisperRecognizer recognizer(std::shared_ptr<whisper_context>(), kScripted);
        return recognizer.transcribe_samples(samples, language, sink);
    }

    Script scripted;
    Sink sink;
    // One second of silence. refine_word_times leaves silent audio alone, so word times in these
    // tests are exactly those made from the tokens.
    std::vector<float> second = std::vector<float>(16'000, 0.0f);
};

TEST(ChunkPlan, CutsAtTheQuietestFrame) {
    std::vector<float> loud(1'600'001, 0.5f);
    // Exactly 100 s stays whole; one sample more forces a cut.
    EXPECT_EQ(plan_chunks(std::span(loud).first(1'600'000)), (std::vector<Chunk>{{0, 1'600'000}}));
    // One quiet frame at 85 s; the cut lands in its middle.
    std::fill_n(loud.begin() + 1'360'000, 1'600, 0.0f);
    // The quiet frame is number 50 of the window, 1,280,000 + 50 * 1,600 = 1,360,000, and half a
    // frame more gives 1,360,800.
    EXPECT_EQ(plan_chunks(loud), (std::vector<Chunk>{{0, 1'360'800}, {1'360'800, 1'600'001}}));
    // Ties go to the first frame of the window.
    std::vector<float> zeros(1'600'001, 0.0f);
    EXPECT_EQ(plan_chunks(zeros).front(), (Chunk{0, 1'280'800}));
    std::vector<float> long_zeros(5'000'000, 0.0f);
    auto chunks = plan_chunks(long_zeros);
    // Three cuts of 1,280,800 reach 3,842,400, and the 1,157,600 samples left are short enough to
    // stay whole.
    EXPECT_EQ(chunks.size(), 4u);
    for (size_t i = 0; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].end - chunks[i].start, 1'280'800u);
        EXPECT_EQ(chunks[i].end, chunks[i + 1].start);
    }
    EXPECT_EQ(chunks.back().end, 5'000'000u);
}

TEST(ChunkPlan, ThreadCounts) {
    // Zero processors stands for a failed count.
    const std::pair<unsigned, int> cases[] = {{0, 4}, {1, 2}, {2, 2}, {7, 7}, {8, 8}, {64, 8}};
    for (auto [processors, threads] : cases) {
        EXPECT_EQ(thread_count(processors), threads) << processors;
    }
    EXPECT_GE(processor_count(), 1u);
}

TEST_F(Recognizer, InputChecks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> with_nan = second;
    with_nan.back() = nan;
    std::vector<float> with_inf = second;
    with_inf[7] = -inf;
    struct Case {
        std::span<const float> samples;
        std::optional<std::string> language;
        std::string error;
    };
    // "auto" is refused although the recogniser itself hands that word to the library; the empty
    // string is not taken as a request for detection either.
    const Case cases[] = {
        {{}, std::nullopt, "no audio"},
        {with_nan, std::nullopt, "the audio holds samples that are not numbers"},
        {with_inf, std::nullopt, "the audio holds samples that are not numbers"},
        {second, "EN", "unknown language EN"},
        {second, "eng", "unknown language eng"},
        {second, "auto", "unknown language auto"},
        {second, "", "unknown language "},
    };
    for (const Case& c : cases) {
        auto result = run(c.samples, c.language);
        ASSERT_FALSE(result.has_value()) << c.error;
        EXPECT_EQ(result.error(), ModelError::of(Kind::Input, c.error));
    }
    // No refused input got as far as a library run.
    EXPECT_TRUE(scripted.lengths.empty());
}

TEST_F(Recognizer, TokensBecomeWords) {
    // Four segments, of which two survive: the third is above the no-speech limit and the fourth
    // holds just a blank token, which drops it although it has a text.
    scripted.chunks = {{0, false, -1,
                        {{0, 300, 0.0f, " Hello, world!",
                          {{100, " Hello", 0, 50, -1, 0.9f},
                           {101, ",", 50, 60, -1, 0.5f},
                           {102, " world", 60, 120, -1, 0.6f},
                           {103, "!", 120, 130, -1, 0.8f},
                           {kEot, "[_EOT_]", 130, 130, -1, 1.0f},
                           {104, " ...", 130, 150, -1, 1.0f},
                           {105, "  ", 150, 160, -1, 0.0f}}},
                         {300, 400, 0.8f, nullptr, {{106, "Ja", 300, 350, -1, 0.4f}}},
                         {400, 500, 0.81f, nullptr, {{107, " gone", 400, 450}}},
                         {500, 600, 0.0f, " ", {{108, " ", 500, 510}}}}}};
    auto result = run(second, "en");
    ASSERT_TRUE(result.has_value()) << to_string(result.error());
    EXPECT_EQ(result->language, "en");
    ASSERT_EQ(result->segments.size(), 2u);
    const auto& words = result->segments[0].words;
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].text, "Hello,");
    // Mean of " Hello" at 0.9 and "," at 0.5.
    EXPECT_FLOAT_EQ(words[0].probability, 0.7f);
    EXPECT_DOUBLE_EQ(words[0].start, 0.0);
    EXPECT_DOUBLE_EQ(words[0].end, 0.6);
    EXPECT_EQ(words[1].text, "world!...");
    // " ..." joins the word despite its space and ends it at 1.5 s. The blank token after it,
    // ending at 1.6 s, is skipped and does not stretch the word.
    EXPECT_DOUBLE_EQ(words[1].end, 1.5);
    EXPECT_EQ(result->segments[0].text, "Hello, world!");
    // No-speech exactly 0.8 stays; a first token without a space starts a word; a missing
    // segment text is made of the words.
    EXPECT_EQ(result->segments[1].words[0].text, "Ja");
    EXPECT_EQ(result->segments[1].text, "Ja");
    EXPECT_DOUBLE_EQ(result->segments[1].start, 3.0);
    EXPECT_EQ(sink.values.back(), 1.0f);
    EXPECT_EQ(scripted.languages, std::vector<std::string>{"en"});
    EXPECT_EQ(scripted.frees, 1);
}

TEST_F(Recognizer, AlignedTimesFollowEachOther) {
    // The second token's aligned time of 1.1 s lies before the first one's 1.2 s, so it is raised
    // to 1.2 and the word gets no length. The third ends at 3.5 s and starts no more than 1 s
    // earlier, at 2.5 instead of 1.2.
    scripted.chunks = {{0, false, -1,
                        {{50, 400, 0.0f, "a b c",
                          {{100, " a", 50, 60, 120}, {101, " b", 60, 70, 110}, {102, " c", 70, 80, 350}}},
                         {0, 100, 0.0f, "d e", {{103, " d", 10, 20, 30}, {104, " e", 20, 40, -1}}}}}};
    auto result = run(second, "en");
    ASSERT_TRUE(result.has_value());
    const auto& aligned = result->segments[0].words;
    const std::pair<double, double> expected[] = {{0.5, 1.2}, {1.2, 1.2}, {2.5, 3.5}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(aligned[i].start, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(aligned[i].end, expected[i].second) << i;
    }
    // One token without an aligned time: the segment keeps the library's times.
    EXPECT_DOUBLE_EQ(result->segments[1].words[0].start, 0.1);
    EXPECT_DOUBLE_EQ(result->segments[1].words[1].end, 0.4);
}

TEST_F(Recognizer, LanguageIsDetectedOnceFound) {
    std::vector<float> long_input(1'600'001, 0.0f);
    // The first chunk finds no language, so the second is asked with "auto" again and finds "de".
    scripted.chunks = {{0, false, -1, {}}, {0, false, 3, {}}};
    auto result = run(long_input);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->language, "de");
    EXPECT_EQ(scripted.languages, (std::vector<std::string>{"auto", "auto"}));
    // The cut falls at 1,280,800 and leaves 1,600,001 - 1,280,800 = 319,201 samples.
    EXPECT_EQ(scripted.lengths, (std::vector<int>{1'280'800, 319'201}));
}

TEST_F(Recognizer, AStopDuringTheSecondChunkEndsBeforeTheThird) {
    // Long enough for three chunks: two of 1,280,800 samples and a rest of 738,400.
    std::vector<float> input(3'300'000, 0.0f);
    scripted.chunks = {{0, false, 3, {{0, 10, 0.0f, "x", {{100, " x", 0, 10}}}}}, {}, {}};
    // The stop arrives while the second chunk is in work; that chunk still finishes and the check
    // before the third ends the run.
    scripted.on_chunk = [&](int chunk) {
        if (chunk == 1) {
            sink.cancelled = true;
        }
    };
    auto result = run(input);
    ASSERT_FALSE(result.has_value());
    // The first chunk's finished word is not handed back; a stopped run gives the error alone.
    EXPECT_EQ(result.error(), ModelError::cancelled());
    EXPECT_EQ(scripted.lengths.size(), 2u);
    EXPECT_EQ(scripted.frees, 1);
    EXPECT_TRUE(sink.values.empty() || sink.values.back() < 1.0f);
}

TEST_F(Recognizer, LibraryFailuresGiveTheirTexts) {
    struct Case {
        int code;
        std::string error;
        bool throws = false;
    };
    const Case cases[] = {
        {-2, "whisper: Failed to calculate the spectrogram for some reason."},
        {-6, "whisper: Failed to run the encoder."},
        {-8, "whisper: Failed to run the decoder."},
        {-9, "whisper: Failed to run the decoder."},
        {-3, "whisper: Generic whisper error. Varies depending on the function. Error code: -3"},
        {-7, "whisper: Generic whisper error. Varies depending on the function. Error code: -7"},
        {7, "whisper: Generic whisper error. Varies depending on the function. Error code: 7"},
        {0, "whisper stopped unexpectedly", true},
    };
    for (const Case& c : cases) {
        // Resets run to -1 and the counters to zero. Assigning in place keeps the object's
        // address, so script still points to it.
        scripted = {};
        ScriptChunk chunk;
        chunk.code = c.code;
        chunk.throws = c.throws;
        scripted.chunks = {chunk};
        auto result = run(second, "en");
        ASSERT_FALSE(result.has_value()) << c.error;
        EXPECT_EQ(result.error(), ModelError::of(Kind::Model, c.error));
        // The state is freed once on failing ways out too, including after a throw.
        EXPECT_EQ(scripted.frees, 1) << c.error;
    }
    scripted = {};
    scripted.no_state = true;
    EXPECT_EQ(run(second, "en").error(),
              ModelError::of(Kind::Model, "whisper state: Failed to create a new whisper context."));
}

TEST(Refinement, TightensWordsToTheLoudFrames) {
    // Silence, then 0.2 s of sound from 0.3 s, then silence.
    std::vector<float> samples(16'000, 0.0f);
    // Samples 4,800 to 8,000 are 0.3 to 0.5 s. The level there is 0.5, so the threshold is 0.05 *
    // 0.5 = 0.025.
    std::fill(samples.begin() + 4'800, samples.begin() + 8'000, 0.5f);
    // The first word starts in silence and ends inside the sound, so its start moves on to 0.3.
    // Its end follows the sound to 0.5, short of its limit at the next word's start, 0.9.
    std::vector<TranscribedSegment> segments = {{"w", {{"w", 0.1, 0.35, 1.0f}, {"v", 0.9, 0.95, 1.0f}}, 0.1, 0.95}};
    refine_word_times(samples, segments);
    EXPECT_NEAR(segments[0].words[0].start, 0.3, 1e-9);
    EXPECT_NEAR(segments[0].words[0].end, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(segments[0].words[1].start, 0.9);  // no sound under it
    EXPECT_DOUBLE_EQ(segments[0].words[1].end, 0.95);
    EXPECT_NEAR(segments[0].start, 0.3, 1e-9);

    std::vector<float> silence(16'000, 0.0f);
    // The segment begins before its word on purpose: had refinement gone past the silence check,
    // the segment's start would have moved from 0.0 to 0.1.
    std::vector<TranscribedSegment> kept = {{"w", {{"w", 0.1, 0.35, 1.0f}}, 0.0, 0.4}};
    refine_word_times(silence, kept);
    EXPECT_DOUBLE_EQ(kept[0].words[0].start, 0.1);
    EXPECT_DOUBLE_EQ(kept[0].start, 0.0);  // skipped altogether
}

TEST(Loading, PresetsByFileName) {
    // The folder and a quantisation suffix such as -q5_1 must not matter, while .en selects the
    // English heads. Names without a listed preset, an empty file name and a name that is not
    // valid UTF-8 must give none.
    const std::pair<std::string_view, whisper_alignment_heads_preset> cases[] = {
        {"/m/ggml-base.bin", WHISPER_AHEADS_BASE},
        {"/m/ggml-small.bin", WHISPER_AHEADS_SMALL},
        {"/m/ggml-large-v3-turbo.bin", WHISPER_AHEADS_LARGE_V3_TURBO},
        {"ggml-small.en-q5_1.bin", WHISPER_AHEADS_SMALL_EN},
        {"ggml-small-q8_0.bin", WHISPER_AHEADS_SMALL},
        {"ggml-base.en.bin", WHISPER_AHEADS_BASE_EN},
        {"ggml-medium.bin", WHISPER_AHEADS_NONE},
        {"/m/", WHISPER_AHEADS_NONE},
        {"/m/ggml-base\xff.bin", WHISPER_AHEADS_NONE},
    };
    for (auto [path, preset] : cases) {
        EXPECT_EQ(alignment_preset(path), preset) << path;
    }
}

}  // namespace
}  // namespace shell::ml::speech
