/*
 * Opens whisper speech models and shares the opened ones by model id and gpu flag. The function
 * made by transcription_recognizers asks obtain_recognizer, which looks in the cache and on a miss
 * locates the file, opens it and stores the result. The shared recognizer is then wrapped to fit
 * the transcription interface. Failures travel back as text and are not stored, so a later request
 * tries again.
 */
#include "shell/ml/speech/loading.h"

#include <map>
#include <mutex>

#include <fmt/format.h>

#include "common/utf8.h"
#include "logging/log.h"
#include "shell/ml/speech/trim.h"

namespace shell::ml::speech {
namespace {

using Kind = ModelError::Kind;

// The lock guards the map, not the opening of a model. Entries are not removed here, so an opened
// model stays in memory even when no caller holds it.
struct RecognizerCache {
    std::mutex lock;
    std::map<std::pair<std::string, bool>, std::shared_ptr<SpeechRecognizer>, std::less<>> entries;
};

RecognizerCache& cache() {
    static RecognizerCache cache;
    return cache;
}

}  // namespace

whisper_alignment_heads_preset alignment_preset(const std::filesystem::path& model_file) {
    std::string name = model_file.filename().string();
    // A name that is not valid text only means no preset here; open_recognizer rejects such a path
    // itself.
    if (name.empty() || !common::is_valid_utf8(name)) {
        return WHISPER_AHEADS_NONE;
    }
    // The first matching prefix wins, so the longer one must come first: "ggml-small.en.bin" also
    // starts with "ggml-small" and would otherwise get the wrong heads.
    constexpr std::pair<std::string_view, whisper_alignment_heads_preset> kPresets[] = {
        {"ggml-large-v3-turbo", WHISPER_AHEADS_LARGE_V3_TURBO},
        {"ggml-small.en", WHISPER_AHEADS_SMALL_EN},
        {"ggml-small", WHISPER_AHEADS_SMALL},
        {"ggml-base.en", WHISPER_AHEADS_BASE_EN},
        {"ggml-base", WHISPER_AHEADS_BASE},
    };
    for (const auto& [prefix, preset] : kPresets) {
        if (name.starts_with(prefix)) {
            return preset;
        }
    }
    return WHISPER_AHEADS_NONE;
}

void whisper_log_callback(ggml_log_level level, const char* text, void*) {
    if (!text) {
        return;
    }
    std::string line(trim_space(common::utf8_lossy(text)));
    if (line.empty()) {
        return;
    }
    using logging::Level;
    // Stays Trace for levels the chain below does not name.
    Level ours = Level::Trace;
    // Tested before the library's own level, so these messages about Metal features go to Debug
    // even when they arrive as errors.
    if (line.starts_with("ggml_metal_library_init_from_source: error compiling source") ||
        line.find("the tensor API is not supported") != std::string::npos ||
        line.find("the tensor API does not support bfloat") != std::string::npos ||
        line.find("tensor API disabled for") != std::string::npos) {
        ours = Level::Debug;
    } else if (level == GGML_LOG_LEVEL_DEBUG) {
        ours = Level::Debug;
    } else if (level == GGML_LOG_LEVEL_INFO) {
        ours = Level::Info;
    } else if (level == GGML_LOG_LEVEL_WARN) {
        ours = Level::Warn;
    } else if (level == GGML_LOG_LEVEL_ERROR) {
        ours = Level::Error;
    }
    if (logging::log_enabled(ours, "whisper")) {
        logging::log_record(ours, "whisper", line);
    }
}

void install_log_hooks() {
    // The hooks are global to both libraries, so they are set once; threads that arrive meanwhile
    // wait until both are in place. ggml and whisper keep separate callbacks, hence two calls.
    static std::once_flag once;
    std::call_once(once, [] {
        ggml_log_set(whisper_log_callback, nullptr);
        whisper_log_set(whisper_log_callback, nullptr);
    });
}

std::expected<std::shared_ptr<SpeechRecognizer>, ModelError> open_recognizer(const std::filesystem::path& model_file) {
    install_log_hooks();
    whisper_alignment_heads_preset preset = alignment_preset(model_file);
    const std::string& path = model_file.native();
    if (!common::is_valid_utf8(path)) {
        return std::unexpected(ModelError::of(Kind::Model, "the model path is not text"));
    }
    // c_str() would end at the zero and name another, shorter path. The index counts bytes from 0.
    if (size_t zero = path.find('\0'); zero != std::string::npos) {
        return std::unexpected(ModelError::of(
            Kind::Model,
            fmt::format("whisper: A null byte was detected in a user-provided string. Index: {}", zero)));
    }
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    params.flash_attn = false;
    params.gpu_device = 0;
    // Token times by DTW need the model's alignment heads, so they are on only when the file name
    // gave a preset. whisper does not combine them with flash attention, which is off above.
    params.dtw_token_timestamps = preset != WHISPER_AHEADS_NONE;
    params.dtw_aheads_preset = preset;
    params.dtw_n_top = -1;
    params.dtw_aheads = {0, nullptr};
    // 128 * 1024 * 1024 bytes.
    params.dtw_mem_size = 134'217'728;
    // Loads the model without a whisper_state, so one has to be created before samples can be
    // processed.
    whisper_context* context = whisper_init_from_file_with_params_no_state(path.c_str(), params);
    if (!context) {
        return std::unexpected(ModelError::of(Kind::Model, "whisper: Failed to create a new whisper context."));
    }
    // whisper_free runs when the last owner of the context lets go.
    return std::make_shared<WhisperRecognizer>(std::shared_ptr<whisper_context>(context, whisper_free));
}

std::expected<std::shared_ptr<SpeechRecognizer>, std::string> obtain_recognizer(std::string_view id, bool gpu,
                                                                                const ModelLocator& locate) {
    auto& opened = cache();
    std::pair<std::string, bool> key{std::string(id), gpu};
    {
        // Held for the lookup only, so a slow load does not block requests for other models. Two
        // threads may therefore both miss and open the same model; the later one replaces the
        // entry, and both results stay valid through their shared pointers.
        std::lock_guard guard(opened.lock);
        if (auto found = opened.entries.find(key); found != opened.entries.end()) {
            return found->second;
        }
    }
    auto located = locate(id);
    if (!located) {
        return std::unexpected(shell::ml::to_string(located.error()));
    }
    // The locator can succeed without files; callers here need a recognizer, so that becomes an
    // error.
    if (located->files.empty()) {
        return std::unexpected(std::string("no model file"));
    }
    auto recognizer = open_recognizer(located->files.front());
    if (!recognizer) {
        return std::unexpected(shell::ml::to_string(recognizer.error()));
    }
    std::lock_guard guard(opened.lock);
    opened.entries[key] = *recognizer;
    return *recognizer;
}

std::expected<std::shared_ptr<SpeechRecognizer>, std::string> obtain_recognizer(std::string_view id, bool gpu) {
    return obtain_recognizer(id, gpu, [](std::string_view model) { return shell::ml::locate_model(model); });
}

namespace {

// Adapts a SpeechRecognizer to the transcription interface: results pass through, and errors are
// translated.
class TranscriptionRecognizer final : public tavel_app::transcribe::Recognizer {
  public:
    explicit TranscriptionRecognizer(std::shared_ptr<SpeechRecognizer> speech) : speech_(std::move(speech)) {}
    std::expected<Transcription, tavel_app::transcribe::RecognitionError> transcribe_samples(
        std::span<const float> samples, const std::optional<std::string>& language,
        ProgressSink& progress) const override {
        auto heard = speech_->transcribe_samples(samples, language, progress);
        if (heard) return std::move(*heard);
        // Cancelling is marked by the flag and carries no text, so the caller can tell it from a
        // failure.
        if (heard.error().kind == ModelError::Kind::Cancelled) return std::unexpected(tavel_app::transcribe::RecognitionError{true, {}});
        return std::unexpected(tavel_app::transcribe::RecognitionError{false, shell::ml::to_string(heard.error())});
    }

  private:
    std::shared_ptr<SpeechRecognizer> speech_;
};

}  // namespace

tavel_app::transcribe::ObtainRecognizer transcription_recognizers(ModelLocator locate) {
    return [locate = std::move(locate)](std::string_view id, bool gpu)
               -> std::expected<std::shared_ptr<const tavel_app::transcribe::Recognizer>, std::string> {
        // An empty locator selects the program's own model lookup.
        auto speech = locate ? obtain_recognizer(id, gpu, locate) : obtain_recognizer(id, gpu);
        if (!speech) return std::unexpected(std::move(speech.error()));
        // The wrapper is new on each call, but the recognizer inside is the cached one; only this
        // call's pointer is moved, and the cache keeps its own.
        return std::make_shared<const TranscriptionRecognizer>(std::move(*speech));
    };
}

}  // namespace shell::ml::speech
