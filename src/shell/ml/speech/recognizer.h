#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <whisper.h>

#include "jobs/progress_sink.h"
#include "shell/ml/model_error.h"
#include "tavel_app/transcribe/words.h"

namespace shell::ml::speech {

using shell::ml::ModelError;
using jobs::ProgressSink;

inline constexpr int kSampleRate = 16'000;
inline constexpr size_t kMaxSamples = 345'600'000;  // six hours

using tavel_app::transcribe::TranscribedSegment;
using tavel_app::transcribe::TranscribedWord;
using tavel_app::transcribe::Transcription;

// An opened speech model; it keeps nothing between calls.
class SpeechRecognizer {
  public:
    virtual ~SpeechRecognizer() = default;
    // 16 kHz mono samples to timed words; the language is detected when none is given.
    virtual std::expected<Transcription, ModelError> transcribe_samples(std::span<const float> samples,
                                                                        const std::optional<std::string>& language,
                                                                        ProgressSink& progress) const = 0;
};

// The whisper.cpp functions the recogniser calls, so that its own logic can run on scripted
// results.
struct WhisperApi {
    whisper_state* (*init_state)(whisper_context*);
    whisper_token (*token_eot)(whisper_context*);
    whisper_full_params (*full_default_params)(whisper_sampling_strategy);
    int (*full_with_state)(whisper_context*, whisper_state*, whisper_full_params, const float*, int);
    int (*full_lang_id_from_state)(whisper_state*);
    const char* (*lang_str)(int);
    int (*full_n_segments_from_state)(whisper_state*);
    float (*full_get_segment_no_speech_prob_from_state)(whisper_state*, int);
    int (*full_n_tokens_from_state)(whisper_state*, int);
    whisper_token (*full_get_token_id_from_state)(whisper_state*, int, int);
    whisper_token_data (*full_get_token_data_from_state)(whisper_state*, int, int);
    const char* (*full_get_token_text_from_state)(whisper_context*, whisper_state*, int, int);
    int64_t (*full_get_segment_t0_from_state)(whisper_state*, int);
    int64_t (*full_get_segment_t1_from_state)(whisper_state*, int);
    const char* (*full_get_segment_text_from_state)(whisper_state*, int);
    void (*free_state)(whisper_state*);
};

// The library's own functions.
const WhisperApi& whisper_library();

// The recogniser over one shared whisper.cpp context.
class WhisperRecognizer final : public SpeechRecognizer {
  public:
    WhisperRecognizer(std::shared_ptr<whisper_context> context, const WhisperApi& api = whisper_library())
        : context_(std::move(context)), api_(api) {}

    std::expected<Transcription, ModelError> transcribe_samples(std::span<const float> samples,
                                                                const std::optional<std::string>& language,
                                                                ProgressSink& progress) const override;

  private:
    std::shared_ptr<whisper_context> context_;
    const WhisperApi& api_;
};

struct Chunk {
    size_t start = 0;
    size_t end = 0;

    bool operator==(const Chunk&) const = default;
};

// Cuts recordings longer than 100 s at the quietest 100 ms between 80 and 90 s into each chunk.
std::vector<Chunk> plan_chunks(std::span<const float> samples);

// whisper.cpp's threads for a processor count.
int thread_count(unsigned processors);
// The processors this process may run on.
unsigned processor_count();

// Tightens word starts and ends against the loudness of the sound.
void refine_word_times(std::span<const float> samples, std::vector<TranscribedSegment>& segments);

// The text of a whisper.cpp result code.
std::string whisper_error_text(int code);

}  // namespace shell::ml::speech
