#include <algorithm>
#include <utility>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "l10n/plural.h"
#include "tavel_app/editor/commands/captions_from_words.h"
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

void EditorCore::transcribe() {
    if (transcription_job_) return;
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || commands::find_active_sequence(tab->current_project()) == nullptr) return;
    const std::string model(transcribe::speech_model_id(services_.settings().speech_quality));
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
    speech.offer_model(model, [this, alive](bool ready) {
        if (ready && alive.lock() && !transcription_job_) start_transcription_job();
    });
    notify();
}

void EditorCore::start_transcription_job() {
    tab::DocumentTab* tab = editor_.active_tab();
    if (tab == nullptr || services_.speech.board == nullptr) return;
    const document::Document& project = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(project);
    if (sequence == nullptr) return;
    if (!tab->media_cache) tab->media_cache = media::cache::MediaCache::create(tab::kMediaCacheBudget);
    const EditorSettings settings = services_.settings();
    transcribe::TranscriptionRequest request;
    request.sequence = *sequence;
    request.document = std::make_shared<const document::Document>(project);
    request.media_cache = tab->media_cache;
    request.model_id = std::string(transcribe::speech_model_id(settings.speech_quality));
    request.language = transcribe::speech_language_code(settings.speech_language);
    request.gpu = services_.speech.gpu_allowed ? services_.speech.gpu_allowed() : true;
    TranscriptionRun run{0, request.model_id, tab->session_id, tab->revision, sequence->id};
    auto started = transcribe::start_transcription(*services_.speech.board, l10n::text(EditorText::Transcribe),
                                                   std::move(request), services_.speech.job);
    run.job_id = started.job->id;
    transcription_job_ = std::move(run);
    notify();
    std::weak_ptr<bool> alive = alive_;
    await_transcription_job<TranscriptionJobResult>(
        started.job, std::move(started.result), transcription_job_->session_id,
        [this, alive](std::optional<TranscriptionJobResult> result, uint32_t session_id) {
            if (alive.lock()) finish_transcription_job(std::move(result), session_id);
        });
}

void EditorCore::stop_transcription() {
    if (transcription_job_ && services_.speech.board) services_.speech.board->cancel(transcription_job_->job_id);
    notify();
}

void EditorCore::finish_transcription_job(std::optional<TranscriptionJobResult> result, uint32_t session_id) {
    if (!transcription_job_) return;
    const TranscriptionRun run = *std::exchange(transcription_job_, std::nullopt);
    if (!result) result = TranscriptionJobResult::ended();
    const bool transcribed = result->kind == TranscriptionJobResult::Kind::Outcome &&
                             result->outcome.kind == TranscribeOutcome::Kind::Transcribed;
    if (!transcribed) {
        const SpeechServices& speech = services_.speech;
        if (!(speech.report_removed_model && speech.report_removed_model(run.model_id))) toast(failure_text(*result));
        notify();
        return;
    }
    auto index = index_of(session_id);
    if (!index) {
        notify();
        return;
    }
    const tab::DocumentTab& started_in = editor_.tabs()[*index];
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
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    const transcribe::Transcription& heard = result->outcome.transcription;
    std::vector<document::Caption> captions = commands::captions_from_words(heard.segments, sequence->video.rate);
    const size_t count = captions.size();
    document::Transcript transcript;
    transcript.language = heard.language;
    for (const auto& segment : heard.segments)
        for (const auto& word : segment.words) transcript.words.push_back({word.start, word.end, word.text});
    auto merged = commands::merge_captions(tab->current_project(), std::move(captions), std::move(transcript));
    if (!merged) {
        report_refusal(commands::edit_error_text(merged.error()));
        return;
    }
    if (commit_command(l10n::text(EditorText::Transcribe), std::move(*merged), tab->selection)) {
        monitor_.captions = true;
        set_workspace(ops::Workspace::Captions);
        toast(l10n::plural_text(EditorText::CaptionsWrittenOne, count));
    }
    notify();
}

}  // namespace tavel_app::editor::core
