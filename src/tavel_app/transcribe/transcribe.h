#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/audio_core/audio_buffer.h"
#include "document/document.h"
#include "document/sequence.h"
#include "jobs/job_board.h"
#include "jobs/progress_sink.h"
#include "tavel_app/audio/mixdown/mixdown.h"
#include "tavel_app/media/cache/media_cache.h"
#include "tavel_app/transcribe/words.h"

// The speech transcription of a sequence as a background job: the sequence's sound mixed at
// 16 kHz, folded to mono and handed to a speech recogniser, which the program gives.
namespace tavel_app::transcribe {

inline constexpr uint32_t kSpeechRate = 16'000;
// What the recogniser takes: six hours at 16 kHz.
inline constexpr uint64_t kMaxSpeechSamples = 345'600'000;
inline constexpr std::string_view kTooLongText = "the input is not usable: the recording is longer than six hours";
inline constexpr std::string_view kLogTarget = "tavel_app::transcribe";

// Why a recogniser gave no words: it was stopped, or it failed with a display text.
struct RecognitionError {
    bool cancelled = false;
    std::string text;
};

// An opened speech model.
class Recognizer {
  public:
    virtual ~Recognizer() = default;
    // 16 kHz mono samples to timed words; the language is detected when none is given.
    virtual std::expected<Transcription, RecognitionError> transcribe_samples(
        std::span<const float> samples, const std::optional<std::string>& language,
        jobs::ProgressSink& progress) const = 0;
};

// The opened model of an id and GPU flag, or why it cannot be used.
using ObtainRecognizer =
    std::function<std::expected<std::shared_ptr<const Recognizer>, std::string>(std::string_view id, bool gpu)>;

// The sequence's whole mix at the rate; mix_sequence_to_memory unless a test gives its own.
using MixSound = std::function<std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError>(
    const document::Project& project, audio::mixdown::TrackList video_tracks, audio::mixdown::TrackList audio_tracks,
    media::cache::MediaCache& cache, uint32_t rate, const audio::mixdown::Progress& progress)>;
MixSound whole_sequence_mix();

struct TranscriptionRequest {
    // Copies taken when the job starts: later edits do not reach them.
    document::Sequence sequence;
    std::shared_ptr<const document::Document> document;
    std::shared_ptr<media::cache::MediaCache> media_cache;
    std::string model_id;
    std::optional<std::string> language;
    bool gpu = true;
};

struct TranscribeServices {
    ObtainRecognizer obtain;
    MixSound mix = whole_sequence_mix();
};

// What a job that was not stopped hands back.
struct TranscribeOutcome {
    enum class Kind : uint8_t { NoSoundClips, MixFailed, NoSpeech, Failed, Transcribed };
    Kind kind = Kind::NoSpeech;
    std::string reason;  // Failed
    Transcription transcription;  // Transcribed
};

// What reaches the editor's end handler.
struct TranscriptionJobResult {
    enum class Kind : uint8_t { Outcome, Cancelled, Ended };
    Kind kind = Kind::Ended;
    TranscribeOutcome outcome;  // Outcome
    std::string reason;  // Ended

    // The job ended or never started without handing back a result.
    static TranscriptionJobResult ended() { return {Kind::Ended, {}, std::string(jobs::kNoResultText)}; }
};

// The body of the job: none when it was stopped. Progress goes from 0 to 0.1 while the sound is
// mixed and on to 1 while speech is recognised.
std::optional<TranscribeOutcome> transcribe_sequence(TranscriptionRequest request, const TranscribeServices& services,
                                                     jobs::ProgressSink& progress);

// Starts transcribe_sequence as a job with the name on the board.
jobs::StartedJob<TranscriptionJobResult> start_transcription(jobs::JobBoard& board, std::string_view name,
                                                             TranscriptionRequest request,
                                                             TranscribeServices services);

// The language code of the speech_language preference: none (detect) for 0 and above 12.
std::optional<std::string> speech_language_code(uint64_t value);
// The speech model of the speech_quality preference.
std::string_view speech_model_id(uint64_t quality);

// The channels averaged into one, in channel order; a shorter channel adds only what it has.
std::vector<float> fold_to_mono(const std::vector<std::vector<float>>& channels);

}  // namespace tavel_app::transcribe
