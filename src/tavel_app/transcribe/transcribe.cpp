/*
 * Takes a sequence through a chain of checks and steps, cheapest refusals first: open the model,
 * mute what is not dialogue, look for clips and a usable length, mix, fold to mono, skip silence,
 * recognise. Each step can end the run with its own outcome, while an empty optional means only
 * that the job was stopped. The mixer and the recogniser come in as functions, so the chain itself
 * knows neither. start_transcription runs the same chain on a job board and turns its answer into
 * a job result.
 */
#include "tavel_app/transcribe/transcribe.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "logging/log.h"

namespace tavel_app::transcribe {
namespace {

using document::Shared;
using document::Track;
using document::TrackRole;
using Kind = TranscribeOutcome::Kind;

// Scales a share of the work into the job's own range.
class ScaledProgress final : public jobs::ProgressSink {
  public:
    // Keeps a reference, so the job's sink must outlive it. With from 0.1 and span 0.9, a fraction
    // of 0.5 is reported as 0.55.
    ScaledProgress(jobs::ProgressSink& job, float from, float span) : job_(job), from_(from), span_(span) {}
    void set_progress(float fraction) override { job_.set_progress(from_ + span_ * fraction); }
    bool is_cancelled() const override { return job_.is_cancelled(); }

  private:
    jobs::ProgressSink& job_;
    float from_;
    float span_;
};

// With a dialogue track, every other audio track is muted in the copy.
void keep_only_dialogue(document::Sequence& sequence) {
    const auto& tracks = *sequence.audio_tracks;
    bool dialogue = std::ranges::any_of(tracks, [](const Shared<Track>& t) { return t->role == TrackRole::dialogue; });
    if (!dialogue) return;
    // Written through make_writable() at both levels, so tracks shared with the editor's sequence
    // stay unchanged. Tracks already muted are skipped and need no copy. A dialogue track that is
    // itself muted stays so.
    auto& list = sequence.audio_tracks.make_writable();
    for (Shared<Track>& track : list) {
        if (track->role != TrackRole::dialogue && !track->muted) track.make_writable().muted = true;
    }
}

// Must run after keep_only_dialogue, whose mutes it reads. One enabled clip on one unmuted audio
// track is enough.
bool has_listened_clip(const document::Sequence& sequence) {
    return std::ranges::any_of(*sequence.audio_tracks, [](const Shared<Track>& track) {
        return !track->muted &&
               std::ranges::any_of(*track->clips, [](const auto& clip) { return clip->enabled; });
    });
}

// duration × 16,000 > 345,600,000, worked out exactly.
bool longer_than_recogniser_takes(document::time::Rational duration) {
    // Multiplying both sides avoids a rounding division, and 128 bits leave room for the products.
    // 21,600 s gives exactly 345,600,000 and passes; 21,601 s gives 345,616,000 and does not.
    __int128 samples = static_cast<__int128>(duration.numerator) * kSpeechRate;
    return samples > static_cast<__int128>(kMaxSpeechSamples) * duration.denominator;
}

}  // namespace

MixSound whole_sequence_mix() {
    return [](const document::Project& project, audio::mixdown::TrackList video, audio::mixdown::TrackList sound,
              media::cache::MediaCache& cache, uint32_t rate, const audio::mixdown::Progress& progress) {
        return audio::mixdown::mix_sequence_to_memory(project, video, sound, cache, rate, std::nullopt, progress);
    };
}

// The first channel sets the length, so a longer later one is cut. The divisor is the full channel
// count even past the end of a short channel. No channels give an empty result.
std::vector<float> fold_to_mono(const std::vector<std::vector<float>>& channels) {
    const size_t length = channels.empty() ? 0 : channels.front().size();
    const float n = static_cast<float>(std::max<size_t>(channels.size(), 1));
    std::vector<float> mono(length, 0.0f);
    for (const auto& channel : channels) {
        const size_t count = std::min(length, channel.size());
        for (size_t i = 0; i < count; ++i) mono[i] += channel[i] / n;
    }
    return mono;
}

std::optional<TranscribeOutcome> transcribe_sequence(TranscriptionRequest request, const TranscribeServices& services,
                                                     jobs::ProgressSink& progress) {
    if (progress.is_cancelled()) return std::nullopt;
    // The model first: one that cannot be opened is the answer whatever the sequence holds.
    auto recognizer = services.obtain ? services.obtain(request.model_id, request.gpu)
                                      : std::unexpected(std::string("the speech recogniser is missing from this installation"));
    // A missing obtain function ends here too, with its own text as the reason.
    if (!recognizer) return TranscribeOutcome{Kind::Failed, std::move(recognizer.error()), {}};

    document::Sequence& sequence = request.sequence;
    keep_only_dialogue(sequence);
    if (!has_listened_clip(sequence)) return TranscribeOutcome{Kind::NoSoundClips, {}, {}};
    const auto duration = sequence.duration();
    // Enabled clips can still add up to no length, which leaves nothing to mix.
    if (duration.numerator <= 0) return TranscribeOutcome{Kind::NoSoundClips, {}, {}};
    // Refused before mixing: a mix this long would take gigabytes only to be turned away.
    if (longer_than_recogniser_takes(duration)) return TranscribeOutcome{Kind::Failed, std::string(kTooLongText), {}};

    // Returning false is how a stop reaches the mixer between its reports.
    auto mixed = services.mix(
        request.document->timeline, *sequence.video_tracks, *sequence.audio_tracks, *request.media_cache, kSpeechRate,
        [&progress](float done) {
            progress.set_progress(0.1f * done);
            return !progress.is_cancelled();
        });
    if (!mixed) {
        // The sink is asked before the error is read, so a stop is neither logged nor told as a
        // failed mix.
        if (progress.is_cancelled()) return std::nullopt;
        logging::log(logging::Level::Info, kLogTarget, "the sequence sound could not be mixed for speech: {}",
                     to_string(mixed.error()));
        return TranscribeOutcome{Kind::MixFailed, {}, {}};
    }
    std::vector<float> mono = fold_to_mono(mixed->channels());
    mixed = std::unexpected(common::audio_core::AudioError::cancelled());  // the stereo mix goes now
    // Below 0.0001 of full scale, about -80 dB, counts as silence. An empty mix does too, since
    // all_of holds for no samples. The recogniser is then not run.
    if (std::ranges::all_of(mono, [](float s) { return std::fabs(s) < 0.0001f; })) {
        return TranscribeOutcome{Kind::NoSpeech, {}, {}};
    }

    ScaledProgress recognising(progress, 0.1f, 0.9f);
    auto heard = (*recognizer)->transcribe_samples(mono, request.language, recognising);
    if (!heard) {
        if (heard.error().cancelled) return std::nullopt;
        return TranscribeOutcome{Kind::Failed, std::move(heard.error().text), {}};
    }
    // Segments alone are not enough: text without a single timed word would count as no speech.
    bool words = std::ranges::any_of(heard->segments, [](const auto& s) { return !s.words.empty(); });
    if (!words) return TranscribeOutcome{Kind::NoSpeech, {}, {}};
    return TranscribeOutcome{Kind::Transcribed, {}, std::move(*heard)};
}

jobs::StartedJob<TranscriptionJobResult> start_transcription(jobs::JobBoard& board, std::string_view name,
                                                             TranscriptionRequest request,
                                                             TranscribeServices services) {
    // The job takes one input value. Moving everything into it lets the body capture nothing, so
    // it does not depend on the caller's variables.
    struct Input {
        TranscriptionRequest request;
        TranscribeServices services;
    };
    return board.start_job<TranscriptionJobResult>(
        name, Input{std::move(request), std::move(services)},
        [](Input&& input, jobs::JobHandle& handle) -> jobs::BodyResult<TranscriptionJobResult> {
            auto outcome = transcribe_sequence(std::move(input.request), input.services, handle);
            // Only a stop ends the job as Cancelled. A Failed or MixFailed outcome still ends it
            // as Finished, and the reader has to look at the outcome's kind.
            if (!outcome) return {jobs::BodyEnd::Cancelled, {}, {TranscriptionJobResult::Kind::Cancelled, {}, {}}};
            return {jobs::BodyEnd::Finished, {}, {TranscriptionJobResult::Kind::Outcome, std::move(*outcome), {}}};
        });
}

std::optional<std::string> speech_language_code(uint64_t value) {
    // The position is the stored preference number minus one, so reordering would change the
    // language of saved settings: 9 is "sk", at index 8.
    static constexpr std::string_view kCodes[] = {"en", "de", "fr", "es", "it", "nl",
                                                  "pl", "cs", "sk", "hu", "ro", "pt"};
    if (value == 0 || value > std::size(kCodes)) return std::nullopt;
    return std::string(kCodes[value - 1]);
}

// Any number from 2 up gives the best model, so an unknown value still names one.
std::string_view speech_model_id(uint64_t quality) {
    switch (quality) {
        case 0: return "speech-base";
        case 1: return "speech-small";
        default: return "speech-best";
    }
}

}  // namespace tavel_app::transcribe
