/*
 * Tests the transcription chain without a real model or media. The fixture's services are lambdas
 * that note what they were asked and answer from its fields, so a test sets those fields, calls
 * run and reads back both the outcome and the notes. Run counters show which steps were skipped,
 * and a record sink shows what was logged. The last test sends the same fakes through a real job
 * board.
 */
#include "tavel_app/transcribe/transcribe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "logging/log.h"

namespace tavel_app::transcribe {
namespace {

using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;
using document::time::Rational;
using document::Track;
using document::TrackRole;
using Kind = TranscribeOutcome::Kind;

// Keeps only this module's records, so lines logged elsewhere cannot upset the counts. The lock is
// there because a job may log from another thread.
class Records final : public logging::RecordSink {
  public:
    void write(logging::Level, std::string_view target, std::string_view line) override {
        std::lock_guard guard(lock);
        if (target == kLogTarget) lines.emplace_back(line);
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

// Progress as the job keeps it, with a stop asked for after a number of reports.
class Progress final : public jobs::ProgressSink {
  public:
    // The report that reaches the count sets the stop itself, so code that asks is_cancelled()
    // straight afterwards already sees it. A stop_after of 0 never stops.
    void set_progress(float fraction) override {
        values.push_back(fraction);
        if (stop_after > 0 && values.size() >= stop_after) cancelled = true;
    }
    bool is_cancelled() const override { return cancelled; }
    std::vector<float> values;
    size_t stop_after = 0;
    bool cancelled = false;
};

// Notes its input and gives a fixed answer. The notes are mutable because transcribe_samples is
// const in the interface.
class FakeRecognizer final : public Recognizer {
  public:
    std::expected<Transcription, RecognitionError> transcribe_samples(std::span<const float> samples,
                                                                      const std::optional<std::string>& language,
                                                                      jobs::ProgressSink& progress) const override {
        ++runs;
        heard_samples = samples.size();
        heard_language = language;
        progress.set_progress(0.5f);
        return answer;
    }
    // Holds one timed word, the least that counts as Transcribed.
    std::expected<Transcription, RecognitionError> answer =
        Transcription{"en", {{"Hello.", {{"Hello.", 0.5, 0.9, 0.8f}}, 0.5, 0.9}}};
    mutable int runs = 0;
    mutable size_t heard_samples = 0;
    mutable std::optional<std::string> heard_language;
};

// Clips are 2 s long and follow each other without a gap: the third starts at 4 s. Clip ids are
// ten times the track id plus the index, unique while a track has at most ten clips.
Track audio_track(uint64_t id, TrackRole role, int clips, bool muted = false) {
    Track track;
    track.id = id;
    track.kind = document::TrackKind::audio;
    track.role = role;
    track.muted = muted;
    std::vector<document::Clip> list;
    for (int i = 0; i < clips; ++i) {
        list.push_back(document::Clip::make(id * 10 + i, document::ClipSource::media(1), Rational::integer(i * 2),
                                            Rational::integer(2)));
    }
    track.clips = document::make_shared_list(std::move(list));
    return track;
}

struct Fixture : ::testing::Test {
    Fixture() {
        records = std::make_shared<Records>();
        // The record sink is global to the program, so the earlier one is kept and put back by the
        // destructor.
        previous = logging::set_record_sink(records);
        logging::set_max_level(logging::Level::Info);
        // Both lambdas capture this, so services, and copies of it given to a job, must not be
        // used after the fixture is gone.
        services.obtain = [this](std::string_view id, bool gpu)
            -> std::expected<std::shared_ptr<const Recognizer>, std::string> {
            asked_model = std::string(id);
            asked_gpu = gpu;
            if (!model_reason.empty()) return std::unexpected(model_reason);
            return recognizer;
        };
        services.mix = [this](const document::Project&, audio::mixdown::TrackList, audio::mixdown::TrackList sound,
                              media::cache::MediaCache&, uint32_t rate,
                              const audio::mixdown::Progress& progress) -> std::expected<AudioBuffer, AudioError> {
            ++mixes;
            EXPECT_EQ(rate, kSpeechRate);
            // Holds the flags of the latest mix only, whereas mixes counts all of them.
            mixed_muted.clear();
            for (const auto& track : sound) mixed_muted.push_back(track->muted);
            // Ten reports, from 0.1 to 1.0, stand for the mixer's blocks. A stop wins over
            // mix_error, which is looked at only after the last block.
            for (int block = 1; block <= 10; ++block) {
                if (!progress(block / 10.0f)) return std::unexpected(AudioError::cancelled());
            }
            if (mix_error) return std::unexpected(*mix_error);
            // The sound is always left and right as set, whatever the sequence's length, so even a
            // six-hour sequence costs only 1600 samples per channel.
            return AudioBuffer::make({left, right}, rate);
        };
    }
    ~Fixture() override { logging::set_record_sink(previous); }

    // The language and the GPU flag differ from the defaults in TranscriptionRequest, so a value
    // that was not passed on would show.
    TranscriptionRequest request(std::vector<Track> audio) {
        TranscriptionRequest r;
        r.sequence = document::Sequence::make(5, "S", document::VideoFormat{64, 36, {30, 1}});
        r.sequence.audio_tracks = document::make_shared_list(std::move(audio));
        r.document = std::make_shared<document::Document>();
        r.media_cache = media::cache::MediaCache::create(1 << 20);
        r.model_id = "speech-base";
        r.language = "de";
        r.gpu = false;
        return r;
    }
    // The progress sink is shared by the runs of one test, so its values add up and a stop stays
    // set.
    std::optional<TranscribeOutcome> run(TranscriptionRequest r) {
        return transcribe_sequence(std::move(r), services, progress);
    }

    std::shared_ptr<Records> records;
    std::shared_ptr<logging::RecordSink> previous;
    TranscribeServices services;
    std::shared_ptr<FakeRecognizer> recognizer = std::make_shared<FakeRecognizer>();
    Progress progress;
    // While empty, the model opens; otherwise this text is the refusal.
    std::string model_reason;
    std::optional<AudioError> mix_error;
    // Averages to 0.15 with the right channel, well above the silence limit.
    std::vector<float> left = std::vector<float>(1600, 0.2f);
    std::vector<float> right = std::vector<float>(1600, 0.1f);
    std::optional<std::string> asked_model;
    // Starts as the opposite of what request() asks for, so false afterwards shows that obtain was
    // called with the flag.
    bool asked_gpu = true;
    int mixes = 0;
    std::vector<bool> mixed_muted;
};

// Tries both edges of the language list: 1 and 12 are its ends, 0 and 13 lie just outside.
TEST(Preferences, LanguageAndQualityChooseCodeAndModel) {
    EXPECT_EQ(speech_language_code(0), std::nullopt);
    EXPECT_EQ(speech_language_code(13), std::nullopt);
    EXPECT_EQ(speech_language_code(200), std::nullopt);
    EXPECT_EQ(speech_language_code(9), "sk");
    EXPECT_EQ(speech_language_code(1), "en");
    EXPECT_EQ(speech_language_code(12), "pt");
    EXPECT_EQ(speech_model_id(0), "speech-base");
    EXPECT_EQ(speech_model_id(1), "speech-small");
    EXPECT_EQ(speech_model_id(2), "speech-best");
    EXPECT_EQ(speech_model_id(7), "speech-best");
}

TEST_F(Fixture, OnlyDialogueIsHeardWhenATrackIsDialogue) {
    auto r = request({audio_track(1, TrackRole::dialogue, 1), audio_track(2, TrackRole::none, 1),
                      audio_track(3, TrackRole::music, 1)});
    // Copied before the run and sharing its tracks with the request, so a mute written in place
    // would show up here.
    const document::Sequence original = r.sequence;
    auto outcome = run(std::move(r));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::Transcribed);
    EXPECT_EQ(mixed_muted, (std::vector<bool>{false, true, true}));
    // The muting is the copy's own: the sequence it was copied from keeps its tracks.
    EXPECT_FALSE((*original.audio_tracks)[1]->muted);
    EXPECT_EQ(asked_model, "speech-base");
    EXPECT_FALSE(asked_gpu);
    EXPECT_EQ(recognizer->heard_language, "de");
    // 1600 and not 3200: the two channels arrive folded into one.
    EXPECT_EQ(recognizer->heard_samples, 1600u);
}

// The second track must be audible, or the run would end before the mix and leave no flags to
// compare.
TEST_F(Fixture, WithoutDialogueEveryTrackKeepsItsOwnMute) {
    run(request({audio_track(1, TrackRole::none, 1, true), audio_track(2, TrackRole::music, 1)}));
    EXPECT_EQ(mixed_muted, (std::vector<bool>{true, false}));
}

TEST_F(Fixture, NothingToListenToIsNoSoundClipsWithoutMixing) {
    const std::vector<std::vector<Track>> cases = {
        // Music has the sound, but the dialogue track (which mutes it) has none.
        {audio_track(1, TrackRole::music, 2), audio_track(2, TrackRole::dialogue, 0)},
        // A muted track's clips are not heard.
        {audio_track(1, TrackRole::none, 3, true)},
        // No audio tracks at all.
        {},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto outcome = run(request(cases[i]));
        ASSERT_TRUE(outcome) << i;
        EXPECT_EQ(outcome->kind, Kind::NoSoundClips) << i;
    }
    // The counters run on across the loop, so zero covers all the cases.
    EXPECT_EQ(mixes, 0);
    EXPECT_EQ(recognizer->runs, 0);
}

// The request has no tracks, which alone would give NoSoundClips. Getting Failed shows that the
// model is asked first.
TEST_F(Fixture, AModelThatCannotOpenIsTheAnswerBeforeTheSequenceIsLookedAt) {
    model_reason = "the model speech-base is not downloaded";
    auto outcome = run(request({}));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::Failed);
    EXPECT_EQ(outcome->reason, "the model speech-base is not downloaded");
}

TEST_F(Fixture, ASequenceLongerThanSixHoursIsRefusedUnmixed) {
    auto r = request({audio_track(1, TrackRole::none, 1)});
    // Each shared level on the way down to the clip has to be made writable in turn. Seven hours
    // come to 403,200,000 samples, over the 345,600,000 allowed.
    auto& clip = r.sequence.audio_tracks.make_writable()[0].make_writable().clips.make_writable()[0].make_writable();
    clip.duration = Rational::integer(7 * 3600);
    auto outcome = run(std::move(r));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::Failed);
    EXPECT_EQ(outcome->reason, "the input is not usable: the recording is longer than six hours");
    EXPECT_EQ(mixes, 0);

    // Exactly six hours is still taken.
    auto six = request({audio_track(1, TrackRole::none, 1)});
    six.sequence.audio_tracks.make_writable()[0].make_writable().clips.make_writable()[0].make_writable().duration =
        Rational::integer(6 * 3600);
    EXPECT_EQ(run(std::move(six))->kind, Kind::Transcribed);
    // One mix in total: the refused run above added none.
    EXPECT_EQ(mixes, 1);
}

// The third block's report sets the stop and its callback returns false. The mixer then answers
// with an error, which must become an empty outcome and not MixFailed.
TEST_F(Fixture, AStopDuringTheMixEndsStoppedWithoutALogRecord) {
    progress.stop_after = 3;
    auto outcome = run(request({audio_track(1, TrackRole::none, 1)}));
    EXPECT_FALSE(outcome);
    EXPECT_EQ(progress.values.size(), 3u);  // the mix stopped at the block after the stop
    EXPECT_EQ(recognizer->runs, 0);
    EXPECT_TRUE(records->lines.empty());
}

TEST_F(Fixture, AFailedMixIsLoggedAndTold) {
    // No stop is set, so this error takes the logged path.
    mix_error = AudioError::limit("too much audio to hold in memory");
    auto outcome = run(request({audio_track(1, TrackRole::none, 1)}));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::MixFailed);
    ASSERT_EQ(records->lines.size(), 1u);
    // Looks for a part of the line only, which leaves the rest of the error's wording free.
    EXPECT_NE(records->lines[0].find("the sequence sound could not be mixed for speech: over a limit"), std::string::npos);
}

// Two ways to the same answer: 0.2 and -0.2 fold to 0.1 - 0.1 = 0 and stop before the recogniser,
// while the second run reaches it and gets a segment without words.
TEST_F(Fixture, SilenceAndNoWordsAreNoSpeech) {
    // Channels that cancel fold to zeros: the recogniser is not run.
    right.assign(left.size(), -0.2f);
    EXPECT_EQ(run(request({audio_track(1, TrackRole::none, 1)}))->kind, Kind::NoSpeech);
    EXPECT_EQ(recognizer->runs, 0);

    right.assign(left.size(), 0.1f);
    recognizer->answer = Transcription{"en", {{"", {}, 0.0, 1.0}}};
    EXPECT_EQ(run(request({audio_track(1, TrackRole::none, 1)}))->kind, Kind::NoSpeech);
    EXPECT_EQ(recognizer->runs, 1);
}

TEST_F(Fixture, RecognitionErrorsAndStops) {
    recognizer->answer = std::unexpected(RecognitionError{false, "the model could not run: bad"});
    auto failed = run(request({audio_track(1, TrackRole::none, 1)}));
    EXPECT_EQ(failed->kind, Kind::Failed);
    EXPECT_EQ(failed->reason, "the model could not run: bad");

    // The sink itself is not stopped here, so the error's cancelled flag alone has to end the run
    // as stopped.
    recognizer->answer = std::unexpected(RecognitionError{true, {}});
    EXPECT_FALSE(run(request({audio_track(1, TrackRole::none, 1)})));
}

TEST_F(Fixture, ProgressIsAShareOfMixingThenOfRecognition) {
    run(request({audio_track(1, TrackRole::none, 1)}));
    // Ten reports come from the mix and at least one from the recogniser. The assert guards the
    // indexing below.
    ASSERT_GE(progress.values.size(), 11u);
    EXPECT_FLOAT_EQ(progress.values[9], 0.1f);   // the mix's last block
    EXPECT_FLOAT_EQ(progress.values[10], 0.55f);  // half of recognition
}

// Where both channels have a sample the result is (1 + 0.5) / 2 = 0.75. Past the short one's end
// it is 1 / 2 = 0.5, as the divisor stays 2.
TEST(Fold, ChannelsAreAveragedAndAShortChannelAddsWhatItHas) {
    EXPECT_EQ(fold_to_mono({{1.0f, 1.0f, 1.0f}, {0.5f}}), (std::vector<float>{0.75f, 0.5f, 0.5f}));
    EXPECT_TRUE(fold_to_mono({}).empty());
}

TEST_F(Fixture, TheJobHandsBackItsOutcomeOrItsStop) {
    jobs::JobBoard board;
    auto started = start_transcription(board, "Transcribe", request({audio_track(1, TrackRole::none, 1)}), services);
    // Waiting comes before the board is read, since the job's status is final only after its body
    // has run. It also keeps the fixture alive while the job uses its lambdas.
    auto result = jobs::wait_for_result(started.result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, TranscriptionJobResult::Kind::Outcome);
    EXPECT_EQ(result->outcome.transcription.segments[0].words[0].text, "Hello.");
    EXPECT_EQ(board.snapshot()[0].status, jobs::JobStatus::finished());
    EXPECT_EQ(board.snapshot()[0].name, "Transcribe");

    // A thread that never starts leaves the channel closed: the waiting side makes Ended.
    jobs::JobBoard broken([](std::string_view, std::function<void()>) { return 11; });
    // The starter returns without calling the function it was given, so the body never runs and
    // the empty request is never looked at.
    auto never = start_transcription(broken, "Transcribe", request({}), services);
    EXPECT_FALSE(jobs::wait_for_result(never.result));
    EXPECT_EQ(TranscriptionJobResult::ended().reason, "the job ended without a result");
}

}  // namespace
}  // namespace tavel_app::transcribe
