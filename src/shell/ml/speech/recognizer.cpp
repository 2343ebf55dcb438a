/*
 * Turns 16 kHz mono samples into timed words by running whisper.cpp over one chunk at a time.
 * transcribe_samples checks its input, cuts it with plan_chunks and runs each chunk on a worker
 * thread while the calling thread passes progress on. All chunks share one whisper_state that
 * holds the latest run's results, so gather_segments has to read a chunk before the next one
 * starts. refine_word_times comes last and sees the whole recording, because a word's end may grow
 * up to the next word's start across a segment or chunk border. The recogniser reaches the library
 * through WhisperApi, so a scripted table can stand in for it.
 */
#include "shell/ml/speech/recognizer.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "common/utf8.h"
#include "logging/log.h"
#include "shell/ml/speech/trim.h"

namespace shell::ml::speech {
namespace {

using Kind = ModelError::Kind;

// Sample counts at 16 kHz. The search window ends at 1,280,000 + 100 * 1,600 = 1,440,000 samples,
// inside any remainder longer than kOneChunk, so plan_chunks cannot read past the end.
constexpr size_t kOneChunk = 1'600'000;     // 100 s
constexpr size_t kSearchFrom = 1'280'000;  // 80 s
constexpr size_t kFrame = 1'600;            // 100 ms
constexpr size_t kFrames = 100;
constexpr size_t kLevelFrame = 160;         // 10 ms

std::unexpected<ModelError> fail(Kind kind, std::string text) {
    return std::unexpected(ModelError::of(kind, std::move(text)));
}

// Judges single bytes: those of a multi-byte UTF-8 character lie above 0x7F and so count as word
// characters.
bool is_ascii_punctuation(unsigned char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

std::string text_of(const char* text) { return text ? common::utf8_lossy(text) : std::string(); }

// Checks the form alone, two lower-case ASCII letters. "auto" fails here; a caller asks for
// detection by giving no language.
bool valid_language(std::string_view code) {
    return code.size() == 2 && std::ranges::all_of(code, [](char c) { return c >= 'a' && c <= 'z'; });
}

// Times are seconds from the start of the recording, not of the chunk.
struct RawToken {
    std::string text;
    // False when the library gave a negative t_dtw; aligned_time has no meaning then.
    bool aligned = false;
    double aligned_time = 0.0;
    double start = 0.0;
    double end = 0.0;
    float probability = 0.0f;
};

// Reads the results of the latest run out of the state. The library counts in hundredths of a
// second from the chunk's start, so a t0 of 150 in a chunk with offset 80.05 becomes 81.55 s.
std::vector<TranscribedSegment> gather_segments(const WhisperApi& api, whisper_context* context,
                                                whisper_state* state, whisper_token first_special, double offset) {
    std::vector<TranscribedSegment> segments;
    int count = api.full_n_segments_from_state(state);
    for (int s = 0; s < count; ++s) {
        // Strictly above: a segment at exactly 0.8 is kept.
        if (api.full_get_segment_no_speech_prob_from_state(state, s) > 0.8f) {
            continue;
        }
        double segment_start = static_cast<double>(api.full_get_segment_t0_from_state(state, s)) / 100.0 + offset;
        double segment_end = static_cast<double>(api.full_get_segment_t1_from_state(state, s)) / 100.0 + offset;
        std::vector<RawToken> tokens;
        int token_count = api.full_n_tokens_from_state(state, s);
        for (int t = 0; t < token_count; ++t) {
            // Ids from the end-of-text token upwards are markers and timestamps, not spoken text.
            if (api.full_get_token_id_from_state(state, s, t) >= first_special) {
                continue;
            }
            whisper_token_data data = api.full_get_token_data_from_state(state, s, t);
            RawToken token;
            token.text = text_of(api.full_get_token_text_from_state(context, state, s, t));
            token.aligned = data.t_dtw >= 0;
            token.aligned_time = static_cast<double>(data.t_dtw) / 100.0 + offset;
            token.start = static_cast<double>(data.t0) / 100.0 + offset;
            token.end = static_cast<double>(data.t1) / 100.0 + offset;
            token.probability = data.p;
            tokens.push_back(std::move(token));
        }
        // One token without an aligned time keeps the whole segment on t0 and t1, so the two kinds
        // of time are not mixed within it.
        if (std::ranges::all_of(tokens, &RawToken::aligned)) {
            double running = segment_start;
            for (RawToken& token : tokens) {
                // Alignment gives one time per token, taken as its end. The token starts where the
                // one before ended, but at most 1 s before its own end, and running keeps times
                // from going backwards. After an end of 1.2, an aligned time of 1.1 gives 1.2 to
                // 1.2, and a following 3.5 gives 2.5 to 3.5.
                token.end = std::max(running, token.aligned_time);
                token.start = std::max(running, token.end - 1.0);
                running = token.end;
            }
        }
        TranscribedSegment segment;
        // Tokens merged into each word, index for index with segment.words; the running mean below
        // needs them.
        std::vector<int> counts;
        for (const RawToken& token : tokens) {
            std::string_view trimmed = trim_space(token.text);
            if (trimmed.empty()) {
                continue;
            }
            bool has_word_character =
                std::ranges::any_of(trimmed, [](char c) { return !is_ascii_punctuation(static_cast<unsigned char>(c)); });
            // Punctuation with a leading space, such as " ...", still joins the word before it.
            // The first token left starts a word whatever it looks like, since the other branch
            // needs a back().
            bool starts_word = (token.text.starts_with(' ') && has_word_character) || segment.words.empty();
            if (starts_word) {
                segment.words.push_back({std::string(trimmed), token.start, std::max(token.start, token.end),
                                         token.probability});
                counts.push_back(1);
            } else {
                TranscribedWord& word = segment.words.back();
                int& n = counts.back();
                word.text += trimmed;
                word.end = std::max(word.end, token.end);
                // Running mean over the word's tokens: 0.9 from one token, then 0.5, gives (0.9 *
                // 1 + 0.5) / 2 = 0.7.
                word.probability = (word.probability * static_cast<float>(n) + token.probability) /
                                   static_cast<float>(n + 1);
                ++n;
            }
        }
        // Segments left with only special or blank tokens are dropped, even if the library has a
        // text for them.
        if (segment.words.empty()) {
            continue;
        }
        const char* library_text = api.full_get_segment_text_from_state(state, s);
        if (library_text) {
            segment.text = std::string(trim_space(text_of(library_text)));
        } else {
            for (const TranscribedWord& word : segment.words) {
                segment.text += (segment.text.empty() ? "" : " ") + word.text;
            }
        }
        segment.start = segment_start;
        segment.end = segment_end;
        segments.push_back(std::move(segment));
    }
    return segments;
}

// Frees the state on every way out.
struct StateGuard {
    const WhisperApi& api;
    whisper_state* state;
    ~StateGuard() { api.free_state(state); }
};

// Called from inside the library's run. Relaxed order is enough because the number stands alone
// and no other data is published through it.
void store_progress(whisper_context*, whisper_state*, int percent, void* cell) {
    static_cast<std::atomic<int32_t>*>(cell)->store(percent, std::memory_order_relaxed);
}

}  // namespace

const WhisperApi& whisper_library() {
    // Filled by position, so the order must follow WhisperApi's fields. Swapping two entries of
    // the same type, such as the t0 and t1 getters, would still compile.
    static const WhisperApi api = {
        whisper_init_state,
        whisper_token_eot,
        whisper_full_default_params,
        whisper_full_with_state,
        whisper_full_lang_id_from_state,
        whisper_lang_str,
        whisper_full_n_segments_from_state,
        whisper_full_get_segment_no_speech_prob_from_state,
        whisper_full_n_tokens_from_state,
        whisper_full_get_token_id_from_state,
        whisper_full_get_token_data_from_state,
        whisper_full_get_token_text_from_state,
        whisper_full_get_segment_t0_from_state,
        whisper_full_get_segment_t1_from_state,
        whisper_full_get_segment_text_from_state,
        whisper_free_state,
    };
    return api;
}

// Zero means the count could not be read and gives 4. One processor still gets 2 threads, and 64
// are capped at 8.
int thread_count(unsigned processors) {
    if (processors == 0) {
        return 4;
    }
    if (processors == 1) {
        return 2;
    }
    return static_cast<int>(std::min(processors, 8u));
}

// Counts the affinity mask rather than the machine's processors, so a process pinned to two gets
// 2. A failed call gives 0, which thread_count understands.
unsigned processor_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 0;
    }
    return static_cast<unsigned>(CPU_COUNT(&set));
}

// The chunks join without gaps and cover the input; empty input gives the one chunk {0, 0}. Every
// chunk but the last is 80.05 to 89.95 s long, and after a cut more than 10 s remain.
std::vector<Chunk> plan_chunks(std::span<const float> samples) {
    std::vector<Chunk> chunks;
    const size_t n = samples.size();
    size_t k = 0;
    while (n - k > kOneChunk) {
        size_t best = 0;
        float best_energy = 0.0f;
        for (size_t j = 0; j < kFrames; ++j) {
            size_t first = k + kSearchFrom + kFrame * j;
            float energy = 0.0f;
            for (size_t i = first; i < first + kFrame; ++i) {
                energy += samples[i] * samples[i];
            }
            // Total order of f32: compare the sign-adjusted bit patterns.
            auto key = [](float value) {
                // Flipping the low 31 bits of negative values makes integer order match float
                // order, and gives NaN a fixed place instead of comparisons that are all false.
                int32_t bits = std::bit_cast<int32_t>(value);
                return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
            };
            // Strictly less, so the earliest of equally quiet frames wins.
            if (j == 0 || key(energy) < key(best_energy)) {
                best = first;
                best_energy = energy;
            }
        }
        // Cuts in the middle of the quiet frame. The lower bound k + 1 makes k grow each round, so
        // the loop ends.
        size_t cut = std::max(best + kFrame / 2, k + 1);
        chunks.push_back({k, cut});
        k = cut;
    }
    chunks.push_back({k, n});
    return chunks;
}

std::string whisper_error_text(int code) {
    // The codes whisper_full_with_state gives for a failing step.
    switch (code) {
        case -2:
            return "Failed to calculate the spectrogram for some reason.";
        case -6:
            return "Failed to run the encoder.";
        case -8:
        case -9:
            return "Failed to run the decoder.";
        default:
            return fmt::format("Generic whisper error. Varies depending on the function. Error code: {}", code);
    }
}

// Moves a word's start forward to the first loud frame inside it and its end forward while the
// sound goes on. Word times must be seconds counted from samples[0].
void refine_word_times(std::span<const float> samples, std::vector<TranscribedSegment>& segments) {
    const size_t frames = (samples.size() + kLevelFrame - 1) / kLevelFrame;
    std::vector<float> levels(frames);
    float peak = 0.0f;
    for (size_t f = 0; f < frames; ++f) {
        size_t first = f * kLevelFrame;
        size_t count = std::min(kLevelFrame, samples.size() - first);
        float sum = 0.0f;
        for (size_t i = first; i < first + count; ++i) {
            sum += samples[i] * samples[i];
        }
        // The last frame may be shorter than 10 ms, so the mean uses its own sample count.
        levels[f] = std::sqrt(sum / static_cast<float>(count));
        if (!std::isnan(levels[f])) {
            peak = std::max(peak, levels[f]);
        }
    }
    // Silence gives nothing to measure against; words and segment bounds stay as they came.
    if (!(peak > 0.0f)) {
        return;
    }
    // A peak level of 0.5 gives 0.025. A peak of 0.02 would give 0.001, which the floor raises to
    // 0.002.
    const float threshold = std::max(0.05f * peak, 0.002f);
    const double total = static_cast<double>(frames) * 0.01;
    // A flat list lets the last word of one segment find the first word of the next; index walks
    // it in step with the loops below.
    std::vector<double> starts;
    for (const auto& segment : segments) {
        for (const auto& word : segment.words) {
            starts.push_back(word.start);
        }
    }
    auto frame_index = [](double t) { return std::max<int64_t>(0, static_cast<int64_t>(std::floor(t / 0.01))); };
    auto loud = [&](int64_t h) { return h < static_cast<int64_t>(frames) && levels[static_cast<size_t>(h)] >= threshold; };
    size_t index = 0;
    for (auto& segment : segments) {
        for (auto& word : segment.words) {
            const double s = word.start;
            const double e = word.end;
            const int64_t a = frame_index(s);
            const int64_t b = frame_index(e);
            // A word that begins and ends in the same frame still gets that one frame checked.
            for (int64_t h = a; h < std::max(a + 1, b); ++h) {
                if (loud(h)) {
                    // Frame a may begin before s, so the start is held at s or later, and never
                    // passes the word's end.
                    word.start = std::min(e, std::max(s, static_cast<double>(h) * 0.01));
                    break;
                }
            }
            double next_start = index + 1 < starts.size() ? starts[index + 1] : total;
            double limit = std::min(next_start, e + 1.0);
            double q = static_cast<double>(b) * 0.01;
            for (int64_t k = b; k < static_cast<int64_t>(frames) && q < limit && loud(k); ++k) {
                q = static_cast<double>(k + 1) * 0.01;
            }
            // Never shortens a word: when the next one starts before e, limit lies below e and e
            // stays.
            word.end = std::max(e, std::min(q, limit));
            ++index;
        }
        if (!segment.words.empty()) {
            segment.start = segment.words.front().start;
            segment.end = segment.words.back().end;
        }
    }
}

std::expected<Transcription, ModelError> WhisperRecognizer::transcribe_samples(
    std::span<const float> samples, const std::optional<std::string>& language, ProgressSink& progress) const {
    // All refusals come before init_state, so bad input costs no library state.
    if (samples.empty()) {
        return fail(Kind::Input, "no audio");
    }
    if (samples.size() > kMaxSamples) {
        return fail(Kind::Input, "the recording is longer than six hours");
    }
    if (!std::ranges::all_of(samples, [](float x) { return std::isfinite(x); })) {
        return fail(Kind::Input, "the audio holds samples that are not numbers");
    }
    if (language && !valid_language(*language)) {
        return fail(Kind::Input, fmt::format("unknown language {}", *language));
    }
    whisper_state* state = api_.init_state(context_.get());
    if (!state) {
        return fail(Kind::Model, "whisper state: Failed to create a new whisper context.");
    }
    StateGuard guard{api_, state};
    const whisper_token first_special = api_.token_eot(context_.get());
    const int threads = thread_count(processor_count());
    const float total = static_cast<float>(samples.size());

    Transcription result;
    // Starts as the caller's language. Without one, the first language detected is kept for the
    // chunks that follow.
    std::optional<std::string> known = language;
    for (const Chunk& chunk : plan_chunks(samples)) {
        // Looked at between chunks only; a chunk in work runs to its end first.
        if (progress.is_cancelled()) {
            return std::unexpected(ModelError::cancelled());
        }
        std::atomic<int32_t> cell{0};
        whisper_full_params params = api_.full_default_params(WHISPER_SAMPLING_BEAM_SEARCH);
        params.beam_search.beam_size = 5;
        params.beam_search.patience = -1.0f;
        params.n_threads = threads;
        params.print_special = false;
        params.print_progress = false;
        params.print_realtime = false;
        params.print_timestamps = false;
        // Makes the library fill each token's t0 and t1, which gather_segments falls back on.
        params.token_timestamps = true;
        params.suppress_blank = true;
        // Points into known, which must not change until the worker has been joined.
        params.language = known ? known->c_str() : "auto";
        params.progress_callback = store_progress;
        params.progress_callback_user_data = &cell;

        // Stays empty when the library throws, which sets that case apart from a non-zero result
        // code.
        std::optional<int> code;
        std::atomic<bool> ended{false};
        // The library call blocks, so it gets its own thread and the sink is called from the
        // calling thread alone. An exception leaving the thread function would end the program,
        // hence both catch clauses.
        std::thread worker([&] {
            try {
                code = api_.full_with_state(context_.get(), state, params, samples.data() + chunk.start,
                                            static_cast<int>(chunk.end - chunk.start));
            } catch (const std::exception& failure) {
                // Counts as a worker that left no result.
                logging::log(logging::Level::Error, "ml::speech", "whisper failed: {}", failure.what());
            } catch (...) {
            }
            ended.store(true, std::memory_order_release);
        });
        while (!ended.load(std::memory_order_acquire)) {
            float p = static_cast<float>(cell.load(std::memory_order_relaxed));
            // Weighs the chunk's percentage by its length: 50 % of the chunk {1,280,800,
            // 1,600,001} is about 0.90 of a recording of 1,600,001 samples.
            progress.set_progress((static_cast<float>(chunk.start) +
                                   p / 100.0f * static_cast<float>(chunk.end - chunk.start)) /
                                  total);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Must come before any return below: the worker uses the state, cell and code by
        // reference.
        worker.join();
        if (!code) {
            return fail(Kind::Model, "whisper stopped unexpectedly");
        }
        if (*code != 0) {
            return fail(Kind::Model, fmt::format("whisper: {}", whisper_error_text(*code)));
        }
        if (!known) {
            const char* detected = api_.lang_str(api_.full_lang_id_from_state(state));
            // With no name found, known stays empty and the next chunk asks for detection again.
            if (detected && *detected) {
                known = detected;
            }
        }
        auto segments = gather_segments(api_, context_.get(), state, first_special,
                                        static_cast<double>(chunk.start) / 16'000.0);
        std::ranges::move(segments, std::back_inserter(result.segments));
    }
    result.language = known.value_or("");
    refine_word_times(samples, result.segments);
    // Sent on success only, so a failed or stopped run does not report completion here.
    progress.set_progress(1.0f);
    return result;
}

}  // namespace shell::ml::speech
