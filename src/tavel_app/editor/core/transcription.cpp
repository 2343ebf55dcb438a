/*
 * Transcribes the active sequence as a job on the board, then lets the user select, cut and
 * recaption by the words it heard. A request either starts the job or waits for the model offer's
 * answer. The run remembers its tab, revision and sequence, and the job's end compares these with
 * the tab before it commits anything. At most one run exists, in transcription_job_, and it stays
 * there until the job's end is handled. The word selection holds indexes into the stored
 * transcript, so the commands here that change the words reset it once their commit succeeds.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "document/caption_style.h"
#include "document/transcript.h"

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "l10n/plural.h"
#include "tavel_app/editor/commands/caption_copies.h"
#include "tavel_app/editor/commands/captions_from_words.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/editor_core.h"

// Speech to text in the editor: the transcribe command with its model offer, the job with copies
// of the tab's sequence, and the job's end turned into captions and a transcript.
namespace tavel_app::editor::core {
namespace {

using l10n::EditorText;
using transcribe::TranscribeOutcome;
using transcribe::TranscriptionJobResult;

// The failure's text for the user.
std::string failure_text(const TranscriptionJobResult& result) {
    if (result.kind == TranscriptionJobResult::Kind::Cancelled) return std::string(l10n::text(EditorText::SpeechToTextStopped));
    // The result's own reason is the fallback; an outcome that failed replaces it with the
    // outcome's reason before the text is filled in.
    std::string_view reason = result.reason;
    if (result.kind == TranscriptionJobResult::Kind::Outcome) {
        switch (result.outcome.kind) {
            case TranscribeOutcome::Kind::NoSoundClips: return std::string(l10n::text(EditorText::NoSoundClipsToListenTo));
            case TranscribeOutcome::Kind::MixFailed: return std::string(l10n::text(EditorText::SoundCouldNotBeRead));
            case TranscribeOutcome::Kind::NoSpeech: return std::string(l10n::text(EditorText::NoSpeechHeard));
            case TranscribeOutcome::Kind::Failed:
            case TranscribeOutcome::Kind::Transcribed: reason = result.outcome.reason; break;
        }
    }
    return l10n::fill_placeholders(l10n::text(EditorText::SpeechToTextFailed), {{"reason", reason}});
}

}  // namespace

// Does nothing while a run exists or without an active sequence. An unset model_installed service
// counts as a model that is not installed and leads to the offer.
void EditorCore::transcribe() {
    if (transcription_job_) return;
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || commands::find_active_sequence(tab->current_project()) == nullptr) return;
    const EditorSettings settings = services_.settings ? services_.settings() : EditorSettings{};
    const std::string model(transcribe::speech_model_id(settings.speech_quality));
    const SpeechServices& speech = services_.speech;
    if (speech.model_installed && speech.model_installed(model)) {
        start_transcription_job();
        return;
    }
    if (!speech.offer_model) {
        notify();
        return;
    }
    // The request waits with the others for that model; it holds this editor only weakly.
    std::weak_ptr<bool> alive = alive_;
    // The answer can come much later, so everything is checked again then. alive must be tested
    // before transcription_job_, which is a member of an editor that may be gone. If two requests
    // wait, the first answer starts the job and the second finds it running.
    speech.offer_model(model, [this, alive](bool ready) {
        if (ready && alive.lock() && !transcription_job_) start_transcription_job();
    });
    notify();
}

// Also runs from the offer's answer, so it repeats the checks for a tab and a sequence and takes
// whichever tab is active at that moment.
void EditorCore::start_transcription_job() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || services_.speech.board == nullptr) return;
    const document::Document& project = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(project);
    if (sequence == nullptr) return;
    if (!tab->media_cache) tab->media_cache = media::cache::MediaCache::create(tab::kMediaCacheBudget);
    const EditorSettings settings = services_.settings ? services_.settings() : EditorSettings{};
    transcribe::TranscriptionRequest request;
    // The user can keep editing while the job runs. The request therefore owns its sequence and
    // document and must not point into the tab's project.
    request.sequence = *sequence;
    request.document = std::make_shared<const document::Document>(project);
    request.media_cache = tab->media_cache;
    request.model_id = std::string(transcribe::speech_model_id(settings.speech_quality));
    request.language = transcribe::speech_language_code(settings.speech_language);
    // Without a gpu_allowed service the GPU is allowed.
    request.gpu = services_.speech.gpu_allowed ? services_.speech.gpu_allowed() : true;
    // Filled in before the request is moved away, since it copies the model id from it. The job id
    // is 0 until the board has given one.
    TranscriptionRun run{0, request.model_id, tab->session_id, tab->revision, sequence->id};
    auto started = transcribe::start_transcription(*services_.speech.board, l10n::text(EditorText::Transcribe),
                                                   std::move(request), services_.speech.job);
    run.job_id = started.job->id;
    // Must be set before the wait below: that call reads the session id from here, and
    // finish_transcription_job drops a result when no run is stored.
    transcription_job_ = std::move(run);
    notify();
    std::weak_ptr<bool> alive = alive_;
    await_transcription_job<TranscriptionJobResult>(
        started.job, std::move(started.result), transcription_job_->session_id,
        [this, alive](std::optional<TranscriptionJobResult> result, uint32_t session_id) {
            if (alive.lock()) finish_transcription_job(std::move(result), session_id);
        });
}

// Empty means that no run exists. A run whose job is not in the board's snapshot reports 0.
std::optional<float> EditorCore::transcription_progress() const {
    if (!transcription_job_ || services_.speech.board == nullptr) return std::nullopt;
    for (const jobs::JobSnapshot& job : services_.speech.board->snapshot())
        if (job.id == transcription_job_->job_id) return job.progress;
    return 0.0f;
}

// Only asks the board to cancel. The run stays in place until the job's end arrives, so
// transcribe() does nothing until then.
void EditorCore::stop_transcription() {
    if (transcription_job_ && services_.speech.board) services_.speech.board->cancel(transcription_job_->job_id);
    notify();
}

void EditorCore::finish_transcription_job(std::optional<TranscriptionJobResult> result, uint32_t session_id) {
    if (!transcription_job_) return;
    // The slot is emptied first, so each return below leaves the editor ready for another run.
    const TranscriptionRun run = *std::exchange(transcription_job_, std::nullopt);
    // A job that ended without handing over a result is treated as a failure with its own text.
    if (!result) result = TranscriptionJobResult::ended();
    const bool transcribed = result->kind == TranscriptionJobResult::Kind::Outcome &&
                             result->outcome.kind == TranscribeOutcome::Kind::Transcribed;
    if (!transcribed) {
        const SpeechServices& speech = services_.speech;
        // Asked after every unsuccessful end, a cancelled one included. When it returns true, the
        // toast is left out.
        if (!(speech.report_removed_model && speech.report_removed_model(run.model_id))) toast(failure_text(*result));
        notify();
        return;
    }
    // Looked up by session id, since tab positions can change during the job. If the tab was
    // closed, the words are dropped without a message.
    auto index = index_of(session_id);
    if (!index) {
        notify();
        return;
    }
    const tab::DocumentTab& started_in = editor_.tabs()[*index];
    // The word times fit only the cut that was heard. The revision is compared and not the
    // content, so an undo followed by a redo also counts as a change. The toast offers to
    // transcribe again.
    if (started_in.revision != run.revision || started_in.current_project().active != run.sequence_id) {
        std::weak_ptr<bool> alive = alive_;
        if (services_.dialogs) {
            services_.dialogs->offer_toast(std::string(l10n::text(EditorText::VideoChangedWhileListening)),
                                           std::string(l10n::text(EditorText::Transcribe)), [this, alive] {
                                               if (alive.lock()) transcribe();
                                           });
        }
        notify();
        return;
    }
    switch_tab(*index);
    tab::DocumentTab* tab = editor_.active_tab();
    // Not checked for null: the tab still has the revision and active sequence that the job
    // started from.
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    const transcribe::Transcription& heard = result->outcome.transcription;
    std::vector<document::Caption> captions = commands::captions_from_words(heard.segments, sequence->video.rate);
    // Counted here because the captions are moved into the merge before the toast needs the
    // number.
    const size_t count = captions.size();
    document::Transcript transcript;
    transcript.language = heard.language;
    // The segments are flattened into one list of words that keeps start, end and text.
    for (const auto& segment : heard.segments)
        for (const auto& word : segment.words) transcript.words.push_back({word.start, word.end, word.text});
    // Merges instead of replacing, so captions outside the span of the heard words survive.
    auto merged = commands::merge_captions(tab->current_project(), std::move(captions), std::move(transcript));
    if (!merged) {
        report_refusal(commands::edit_error_text(merged.error()));
        return;
    }
    // The panel, the monitor and the toast change only if the commit went through.
    if (commit_command(l10n::text(EditorText::Transcribe), std::move(*merged), tab->selection)) {
        word_selection.reset();
        monitor_.captions = true;
        set_workspace(ops::Workspace::Captions);
        toast(l10n::plural_text(EditorText::CaptionsWrittenOne, count));
    }
    notify();
}

// Selects a word, or with shift a range, and moves the playhead to the start of the clicked word.
void EditorCore::select_word(size_t index, bool shift) {
    tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) return;
    const document::Transcript transcript = document::Transcript::from_json(*sequence);
    // The index may be out of date if the transcript changed, and a start that is not finite
    // cannot become a playhead time.
    if (index >= transcript.words.size() || !std::isfinite(transcript.words[index].s)) return;
    if (shift && word_selection) {
        // The range runs between the stored range's first word and the clicked one. Selecting 2
        // and shift-clicking 0 gives 0 to 2; a further shift-click on 4 gives 0 to 4.
        word_selection = WordSelection{std::min(word_selection->first, index), std::max(word_selection->first, index)};
    } else {
        word_selection = WordSelection{index, index};
    }
    set_playhead(Rational::from_seconds(transcript.words[index].s, 1'000'000));
}

// Removes the time of the selected words from the whole sequence. The ripple removal closes the
// gap in the tracks; captions, markers and the transcript are then shifted by the same amount in
// the same edit, which keeps them in step.
void EditorCore::cut_out_words() {
    tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (!word_selection || sequence == nullptr) return;
    document::Transcript transcript = document::Transcript::from_json(*sequence);
    const auto& words = transcript.words;
    const WordSelection chosen = *word_selection;
    if (chosen.first >= words.size() || chosen.last >= words.size()) return;
    // Up to one second of the pause after the last word goes with it.
    const double last_end = words[chosen.last].e;
    double end = last_end;
    // If the word ends at 2.5 s and the next starts at 5.5 s, the cut ends at 3.5 s; with a next
    // start of 2.8 s it ends there. A next word that overlaps this one leaves the end at 2.5 s.
    if (chosen.last + 1 < words.size()) end = std::clamp(words[chosen.last + 1].s, last_end, last_end + 1.0);
    const double begin = words[chosen.first].s;
    const auto rate = sequence->video.rate;
    const Rational s = document::time::snap_to_frame(rate, Rational::from_seconds(std::max(begin, 0.0), 1'000'000));
    // Start and length are each put on a frame, so their sum is on one too. At 25 fps, 1.5 s is
    // 37.5 frames and becomes 38, or 1.52 s.
    const Rational d = document::time::snap_to_frame(rate, Rational::from_seconds(end - begin, 1'000'000));
    // A span that rounds to no frames, or whose end lies before its start, cuts nothing.
    if (d.numerator <= 0) return;
    const Rational e = s + d;
    auto edited = commands::edit_active_sequence(
        tab->current_project(), [&](document::Sequence& seq, commands::IdCounter& ids) -> commands::EditError {
            // Comes first, so a refusal ends the edit before captions, markers or transcript are
            // touched.
            if (auto refused = commands::ripple_remove_range(seq, ids, {s, d}); commands::is_refusal(refused))
                return refused;
            std::vector<document::Caption> captions;
            for (const auto& shared : *seq.captions) {
                document::Caption c = *shared;
                // With a cut from 2 s to 3.52 s, a caption at 5.5 to 6 moves to 3.98 to 4.48. One
                // at 1 to 2.5 is shortened to 1 to 2, one at 2.5 to 5 becomes 2 to 3.48, and one
                // at 2 to 3 has no length left and is dropped. Captions that end by 2 s stay as
                // they are.
                if (c.start >= e) {
                    c.start = c.start - d;
                    c.end = c.end - d;
                } else if (c.end > s) {
                    c.start = std::min(c.start, s);
                    c.end = c.end > e ? c.end - d : s;
                    if (c.end <= c.start) continue;
                }
                captions.push_back(std::move(c));
            }
            seq.captions = document::make_shared_list(std::move(captions));
            std::vector<document::Marker> markers;
            for (const auto& shared : *seq.markers) {
                document::Marker m = *shared;
                // The span is half open: a marker exactly at its start goes, one exactly at its
                // end moves to the start.
                if (m.time >= s && m.time < e) continue;
                if (m.time >= e) m.time = m.time - d;
                markers.push_back(std::move(m));
            }
            seq.markers = document::make_shared_list(std::move(markers));
            // Changes the local transcript that words refers to, so the word times needed for the
            // cut are read before this point.
            transcript.remove_span(s.to_seconds(), e.to_seconds());
            transcript.store(seq);
            return commands::EditError::ok;
        });
    if (!edited) {
        report_refusal(commands::edit_error_text(edited.error()));
        return;
    }
    if (commit_command(l10n::text(EditorText::CutOutWordsStep), std::move(*edited), tab->selection)) {
        word_selection.reset();
        set_playhead(s);
    }
}

// Rebuilds the captions from the stored words and replaces all of them, unlike the merge after a
// transcription. With no words it leaves the existing captions alone.
void EditorCore::captions_from_transcript() {
    tab::DocumentTab* tab = editor_.active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) return;
    const document::Transcript transcript = document::Transcript::from_json(*sequence);
    if (transcript.words.empty()) return;
    transcribe::TranscribedSegment all;
    // All words go into one segment, so captions_from_words alone decides where a caption ends.
    for (const auto& word : transcript.words) all.words.push_back({word.t, word.s, word.e, 1.0f});
    std::vector<document::Caption> captions = commands::captions_from_words({&all, 1}, sequence->video.rate);
    const size_t count = captions.size();
    auto edited = commands::set_captions(tab->current_project(), std::move(captions));
    if (!edited) {
        report_refusal(commands::edit_error_text(edited.error()));
        return;
    }
    if (commit_command(l10n::text(EditorText::Transcribe), std::move(*edited), tab->selection))
        toast(l10n::plural_text(EditorText::CaptionsWrittenOne, count));
}

// Reads the stored style, changes only its size and commits with merging, so that a drag through
// many sizes becomes one undo step.
void EditorCore::set_caption_size(double size) {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr) return;
    auto edited = commands::edit_active_sequence(tab->current_project(),
                                                 [size](document::Sequence& seq, commands::IdCounter&) {
                                                     auto style = document::CaptionStyle::from_json(seq);
                                                     style.size = size;
                                                     style.store(seq);
                                                     return commands::EditError::ok;
                                                 });
    if (edited) {
        commit_merging(l10n::text(EditorText::CaptionLookStep), std::move(*edited));
    } else {
        toast(std::string(commands::edit_error_text(edited.error())));
    }
    // The monitor composes its picture again with the new look.
    monitor_.picture_key.reset();
    notify();
}

}  // namespace tavel_app::editor::core
