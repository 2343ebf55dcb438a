#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "document/caption_style.h"
#include "document/transcript.h"
#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;
using transcribe::RecognitionError;
using transcribe::Transcription;

// Words at 10.0 to 10.5 and 11.0 to 11.4 s of the sequence.
Transcription two_words() { return {"en", {{"Hi there.", {{"Hi", 10.0, 10.5, 0.9f}, {"there.", 11.0, 11.4, 0.8f}}, 10.0, 11.4}}}; }

// Ignores the samples and returns answer, which tests set before the job starts.
class Recognizer final : public transcribe::Recognizer {
  public:
    std::expected<Transcription, RecognitionError> transcribe_samples(std::span<const float>,
                                                                      const std::optional<std::string>& language,
                                                                      jobs::ProgressSink&) const override {
        heard_language = language;
        return answer;
    }
    std::expected<Transcription, RecognitionError> answer = two_words();
    // Mutable because transcribe_samples is const. It is written on the job's thread, so the test
    // reads it after finish().
    mutable std::optional<std::string> heard_language;
};

// Each service either records what it was asked or answers from a field, so a test steers a run by
// setting fields before it starts the job.
struct Transcribing : CommandTest {
    using CommandTest::core;
    using CommandTest::open;
    Transcribing() {
        services.executor = &posted;
        services.speech.board = &board;
        services.speech.model_installed = [this](std::string_view id) {
            asked_installed.emplace_back(id);
            return installed;
        };
        services.speech.offer_model = [this](std::string_view id, std::function<void(bool)> ready) {
            offers.emplace_back(id);
            // The answers are kept and not called, so a test decides when each offer is accepted
            // or declined.
            waiting.push_back(std::move(ready));
        };
        services.speech.report_removed_model = [this](std::string_view id) {
            reported.emplace_back(id);
            return removed;
        };
        // The editor allows the GPU when this service is unset, so answering false shows that the
        // service was really asked; obtain checks that the false arrives.
        services.speech.gpu_allowed = [] { return false; };
        services.speech.job.obtain = [this](std::string_view, bool gpu)
            -> std::expected<std::shared_ptr<const transcribe::Recognizer>, std::string> {
            if (!model_reason.empty()) return std::unexpected(model_reason);
            EXPECT_FALSE(gpu);
            return recognizer;
        };
        services.speech.job.mix = [this](const document::Project&, audio::mixdown::TrackList,
                                         audio::mixdown::TrackList, media::cache::MediaCache&, uint32_t rate,
                                         const audio::mixdown::Progress& progress)
            -> std::expected<AudioBuffer, AudioError> {
            // Blocks the job's thread, not the test's, until go_ahead().
            gate.wait();
            // Asked after the gate opens, so a job cancelled while it was held ends as cancelled
            // and not with sound.
            if (!progress(1.0f)) return std::unexpected(AudioError::cancelled());
            if (mix_fails) return std::unexpected(AudioError::damaged("x"));
            return AudioBuffer::make({std::vector<float>(160, 0.3f)}, rate);
        };
        // Opens the gate at once; a job is held back only in tests that call hold().
        go_ahead();
    }
    ~Transcribing() override {
        // The gate must open before the join, or a thread still waiting in the mix would block it
        // for good. Joining here, in the destructor's body, also ends the threads while the fields
        // they use still exist.
        go_ahead();
        board_threads_join();
    }
    // The job's mix waits until this is called.
    void hold() {
        released = false;
        // A promise can be fulfilled only once, so each hold needs a new one. Call this before
        // transcribe(), because the job's thread waits on gate.
        release = std::promise<void>();
        gate = release.get_future().share();
    }
    void go_ahead() {
        // A second set_value would throw, and the destructor calls this again after tests that
        // have already opened the gate.
        if (!released) release.set_value();
        released = true;
    }
    void board_threads_join() {
        for (auto& t : threads) t.join();
        threads.clear();
    }
    // The job's end handed to the editor on the UI thread.
    void finish() { ASSERT_TRUE(posted.run_one_or_wait()) << "the transcription did not end"; }

    // One audio clip of 20 s on A1, with hand-made captions at 2 s and 30 s.
    Document spoken() {
        Document d = document_with({}, {audio_track(2, {media_clip(20, r(0), r(20), 102)})});
        auto& sequence = d.timeline.sequences.make_writable()[0].make_writable();
        // The third caption, at 10 to 11 s, lies under the words at 10.0 to 11.4 s, so it is the
        // one a merge must replace. It stands last here although it is not the latest in time.
        sequence.captions = document::make_shared_list(std::vector<document::Caption>{
            {r(2), r(3), "early", {}}, {r(30), r(31), "late", {}}, {r(10), r(11), "replaced", {}}});
        return d;
    }
    std::vector<std::string> captions() {
        std::vector<std::string> texts;
        for (const auto& c : *active_of(doc()).captions) texts.push_back(c->text);
        return texts;
    }

    PostedExecutor posted;
    std::vector<std::thread> threads;
    // Runs each job on its own thread, kept for the join. 0 reports that the thread was started.
    jobs::JobBoard board{[this](std::string_view, std::function<void()> work) {
        threads.emplace_back(std::move(work));
        return 0;
    }};
    std::shared_ptr<Recognizer> recognizer = std::make_shared<Recognizer>();
    bool installed = true;
    bool removed = false;
    bool mix_fails = false;
    std::string model_reason;
    std::vector<std::string> asked_installed;
    std::vector<std::string> offers;
    std::vector<std::function<void(bool)>> waiting;
    std::vector<std::string> reported;
    std::promise<void> release;
    bool released = false;
    // Declared after release, because members are initialised in the order of declaration and this
    // one takes its future from it.
    std::shared_future<void> gate = release.get_future().share();
};

TEST_F(Transcribing, WordsBecomeCaptionsAndTheTranscriptInOneStep) {
    settings.speech_quality = 7;
    settings.speech_language = 9;
    open(spoken());
    const size_t before = steps();
    core().transcribe();
    ASSERT_TRUE(core().transcription_job());
    EXPECT_EQ(core().transcription_job()->model_id, "speech-best");
    EXPECT_EQ(asked_installed, (std::vector<std::string>{"speech-best"}));
    EXPECT_EQ(board.snapshot()[0].name, "Transcribe");
    core().transcribe();  // one at a time
    EXPECT_EQ(board.snapshot().size(), 1u);
    EXPECT_TRUE(core().transcription_progress());
    finish();
    EXPECT_FALSE(core().transcription_job());
    EXPECT_FALSE(core().transcription_progress());
    EXPECT_EQ(recognizer->heard_language, "sk");
    // Captions and transcript arrive in a single commit, so one undo removes both.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(label(), "Transcribe");
    // Only the caption that overlaps the words' span is replaced.
    EXPECT_EQ(captions(), (std::vector<std::string>{"early", "Hi there.", "late"}));
    EXPECT_EQ(document::Transcript::from_json(active_of(doc())).words.size(), 2u);
    EXPECT_EQ(dialogs.toasts, (std::vector<std::string>{"1 caption written"}));
    EXPECT_EQ(core().view.workspace, ops::Workspace::Captions);
    EXPECT_TRUE(monitor.captions);
}

TEST_F(Transcribing, AMissingModelIsOfferedAndEachWaitingRequestStartsAtMostOneJob) {
    installed = false;
    settings.speech_quality = 1;
    open(spoken());
    core().transcribe();
    // A pending offer is not a run, so the second call is not held back and makes an offer of its
    // own.
    core().transcribe();
    EXPECT_EQ(offers, (std::vector<std::string>{"speech-small", "speech-small"}));
    EXPECT_TRUE(board.snapshot().empty());
    // Cancel: nothing starts and nothing is shown.
    waiting[0](false);
    EXPECT_TRUE(board.snapshot().empty());
    EXPECT_TRUE(dialogs.toasts.empty());
    // The download finished: the first waiting request starts the job; the second finds it running.
    installed = true;
    waiting[1](true);
    ASSERT_TRUE(core().transcription_job());
    core().transcribe();  // a third request while the job runs: nothing
    EXPECT_EQ(board.snapshot().size(), 1u);
    finish();
    EXPECT_EQ(label(), "Transcribe");
}

TEST_F(Transcribing, AnEditDuringTheJobDiscardsItsWordsButASelectionAloneDoesNot) {
    open(spoken());
    hold();
    core().transcribe();
    // Made while the job is held. Selecting does not count as a change of the video, so the words
    // are still accepted.
    editor.set_selection(Selection{{}, {}, {20}});
    go_ahead();
    finish();
    EXPECT_EQ(label(), "Transcribe");

    // The rounds add a caption, undo it, and then undo and redo the transcription. The last one
    // restores the same content and must be refused all the same.
    for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(change);
        dialogs.toasts.clear();
        hold();
        core().transcribe();
        if (change == 0) core().add_caption();
        if (change == 1) core().undo();
        if (change == 2) {
            core().undo();
            core().redo();
        }
        // Taken after the round's own edit, so the comparison below shows only what the job's end
        // did.
        const size_t steps_now = steps();
        go_ahead();
        finish();
        EXPECT_EQ(steps(), steps_now);
        ASSERT_EQ(dialogs.toasts.size(), 1u);
        EXPECT_EQ(dialogs.toasts[0],
                  "The video changed while listening, so the captions were not added. Transcribe again to match "
                  "the new cut. [Transcribe]");
    }
    // The toast's button transcribes again.
    dialogs.offered();
    ASSERT_TRUE(core().transcription_job());
    finish();
}

TEST_F(Transcribing, TheResultGoesToItsOwnTabOrNowhere) {
    open(spoken(), "First");
    core().transcribe();
    open(spoken(), "Second");
    ASSERT_EQ(editor.active_index(), 1u);
    // The second tab is active when the job ends; the editor has to switch back to the first one
    // to commit there.
    finish();
    EXPECT_EQ(editor.active_index(), 0u);
    EXPECT_EQ(label(), "Transcribe");

    hold();
    core().transcribe();
    // Closes the tab that the job belongs to while the job is held. The other tab must not receive
    // its words.
    editor.close_tab(0);
    go_ahead();
    finish();
    EXPECT_EQ(editor.tabs().size(), 1u);
    EXPECT_EQ(active().name, "Second");
    EXPECT_EQ(label(), "Opened");
    EXPECT_FALSE(core().transcription_job());
}

TEST_F(Transcribing, EachFailureHasItsText) {
    struct Case {
        std::function<void(Transcribing&)> set_up;
        std::string toast;
    };
    const Case cases[] = {
        {[](Transcribing& t) { t.open(document_with({}, {})); }, "There are no sound clips to listen to."},
        {[](Transcribing& t) { t.mix_fails = true; }, "The sound could not be read."},
        {[](Transcribing& t) { t.recognizer->answer = Transcription{"en", {}}; }, "No speech was heard."},
        {[](Transcribing& t) { t.model_reason = "the model speech-base is not downloaded"; },
         "Speech to text did not work: the model speech-base is not downloaded"},
        {[](Transcribing& t) {
             t.hold();
             t.core().transcribe();
             t.core().stop_transcription();
             t.go_ahead();
         },
         "Speech to text stopped."},
    };
    // Each round restores a working setup before applying one fault, so the faults do not add up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        open(spoken());
        mix_fails = false;
        model_reason.clear();
        recognizer->answer = two_words();
        c.set_up(*this);
        // The case that stops the job has already started and cancelled it in set_up, so it has a
        // run and must not get a second one.
        if (!core().transcription_job()) core().transcribe();
        dialogs.toasts.clear();
        finish();
        EXPECT_EQ(dialogs.toasts, (std::vector<std::string>{c.toast}));
        // The model is reported after every kind of failure, even the stopped job, and before the
        // toast is chosen.
        EXPECT_EQ(reported.back(), "speech-base");
    }

    // A result with no run behind it is dropped.
    dialogs.toasts.clear();
    core().finish_transcription_job(std::nullopt, active().session_id);
    EXPECT_TRUE(dialogs.toasts.empty());

    // The model was found damaged: its own notice is shown instead.
    removed = true;
    model_reason = "the model file ggml-base.bin does not match its checksum";
    dialogs.toasts.clear();
    core().transcribe();
    finish();
    EXPECT_TRUE(dialogs.toasts.empty());
}

TEST_F(Transcribing, AJobThatNeverStartedEndsWithoutAResult) {
    // This board's launcher returns 11 and does not run the work, so no result can ever be
    // delivered. The run must still end and tell the user.
    jobs::JobBoard broken([](std::string_view, std::function<void()>) { return 11; });
    services.speech.board = &broken;
    open(spoken());
    core().transcribe();
    finish();
    EXPECT_EQ(dialogs.toasts, (std::vector<std::string>{"Speech to text did not work: the job ended without a result"}));
}

}  // namespace
}  // namespace tavel_app::editor::core::testing

namespace tavel_app::editor::core::testing {
namespace {

using Words = CommandTest;

// V1 with one clip [0, 20) at 25 fps; "one" 1.0–1.5, "two" 2.0–2.5, then three seconds of pause,
// "three" 5.5–6.0 and the last word "four" 6.2–6.6; captions before, over and after "two".
Document with_transcript() {
    Document d = document_with({track(1, {media_clip(10, r(0), r(20))})}, {});
    auto& sequence = d.timeline.sequences.make_writable()[0].make_writable();
    document::Transcript transcript;
    transcript.language = "en";
    transcript.words = {{1.0, 1.5, "one"}, {2.0, 2.5, "two"}, {5.5, 6.0, "three"}, {6.2, 6.6, "four"}};
    transcript.store(sequence);
    // The times are in seconds as fractions: r(3, 2) is 1.5 and r(11, 2) is 5.5. The middle
    // caption, 2 to 3 s, lies wholly inside the span that cutting "two" removes.
    sequence.captions = document::make_shared_list(std::vector<document::Caption>{
        {r(1), r(3, 2), "one", {}}, {r(2), r(3), "two", {}}, {r(11, 2), r(6), "three", {}}});
    return d;
}

std::vector<std::string> word_texts(const Document& d) {
    std::vector<std::string> texts;
    for (const auto& w : document::Transcript::from_json(active_of(d)).words) texts.push_back(w.t);
    return texts;
}

TEST_F(Words, AWordAndTheFirstSecondOfItsPauseAreCutFromEverything) {
    open(with_transcript());
    core().select_word(1, false);
    EXPECT_EQ(active().playhead, r(2));
    core().cut_out_words();
    EXPECT_EQ(label(), "Cut out words");
    EXPECT_FALSE(core().word_selection);
    EXPECT_EQ(active().playhead, r(2));
    // From 2.0 s the word and one second of the three-second pause go: 1.5 s, 38 frames at 25 fps.
    EXPECT_EQ(video_of(doc(), 0).end(), r(20) - r(38, 25));
    EXPECT_EQ(word_texts(doc()), (std::vector<std::string>{"one", "three", "four"}));
    // The cut is 38 frames, or 1.52 s, and not the 1.5 s measured between the words, so "three"
    // now starts at 3.98 s.
    EXPECT_NEAR(document::Transcript::from_json(active_of(doc())).words[1].s, 5.5 - 1.52, 1e-9);
    const auto& captions = *active_of(doc()).captions;
    // The caption over "two" had no length left after the cut and is gone; the first ends before
    // the cut and keeps its times.
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0]->text, "one");
    EXPECT_EQ(captions[1]->start, r(11, 2) - r(38, 25));

    // The last word goes alone, its start and length on frames.
    core().select_word(2, false);
    core().cut_out_words();
    EXPECT_EQ(word_texts(doc()), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(video_of(doc(), 0).end(), r(20) - r(38, 25) - r(2, 5));
}

TEST_F(Words, ShiftSelectsFromTheClickedWordToTheFirstSelected) {
    open(with_transcript());
    core().select_word(2, false);
    // The click lands before the first selected word, so the range is put in ascending order while
    // the playhead goes to the clicked word at 1.0 s.
    core().select_word(0, true);
    EXPECT_EQ(core().word_selection, (EditorCore::WordSelection{0, 2}));
    EXPECT_EQ(active().playhead, r(1));
    core().select_word(9, false);  // no such word
    EXPECT_EQ(core().word_selection, (EditorCore::WordSelection{0, 2}));
}

TEST_F(Words, CaptionsFromTheTranscriptReplaceEveryCaption) {
    // A document without a transcript: the command must add no step.
    open(document_with({track(1, {media_clip(10, r(0), r(20))})}, {}));
    const size_t before = steps();
    core().captions_from_transcript();
    EXPECT_EQ(steps(), before);

    open(with_transcript());
    core().captions_from_transcript();
    EXPECT_EQ(label(), "Transcribe");
    std::vector<std::string> texts;
    for (const auto& c : *active_of(doc()).captions) texts.push_back(c->text);
    // The words break into two captions at the three-second pause between "two" and "three".
    EXPECT_EQ(texts, (std::vector<std::string>{"one two", "three four"}));
    EXPECT_EQ(dialogs.toasts.back(), "2 captions written");
}

TEST_F(Words, ACaptionSizeDragIsOneStep) {
    open(with_transcript());
    const size_t before = steps();
    // Three sizes set in quick succession, as a slider sends them, must merge into one step that
    // holds the last value.
    for (double size : {5.0, 6.0, 7.5}) {
        core().set_caption_size(size);
        later(100);
    }
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(label(), "Caption look");
    EXPECT_DOUBLE_EQ(document::CaptionStyle::from_json(active_of(doc())).size, 7.5);
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
