#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <whisper.h>

#include "shell/ml/speech/recognizer.h"
#include "shell/ml/models_folder.h"
#include "tavel_app/transcribe/transcribe.h"

namespace shell::ml::speech {

// The word-alignment heads that a model file's name stands for; none turns alignment off.
whisper_alignment_heads_preset alignment_preset(const std::filesystem::path& model_file);

// Opens a whisper.cpp model file on the processor.
std::expected<std::shared_ptr<SpeechRecognizer>, ModelError> open_recognizer(const std::filesystem::path& model_file);

// Finds where the model's files are; the process-wide form asks the shell.
using ModelLocator = std::function<std::expected<shell::ml::LocatedModel, ModelError>(std::string_view id)>;

// The opened model of an id and GPU flag, opened once per process; a reason text when the model
// cannot be used.
std::expected<std::shared_ptr<SpeechRecognizer>, std::string> obtain_recognizer(std::string_view id, bool gpu);
std::expected<std::shared_ptr<SpeechRecognizer>, std::string> obtain_recognizer(std::string_view id, bool gpu,
                                                                                const ModelLocator& locate);

// obtain_recognizer as the transcription job reaches it: the recogniser's errors become its
// display texts, a stop stays a stop.
tavel_app::transcribe::ObtainRecognizer transcription_recognizers(ModelLocator locate = {});

// Routes whisper.cpp's and ggml's log lines into the program's log; once per process.
void install_log_hooks();
void whisper_log_callback(ggml_log_level level, const char* text, void* user_data);

}  // namespace shell::ml::speech
