#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/job_board.h"
#include "jobs/progress_sink.h"
#include "shell/ml/catalogue.h"
#include "shell/ml/model_error.h"
#include "shell/update/web.h"

namespace shell::ml {

// Fetches every file of the model (and of the model it needs) for this computer that is not yet
// installed, each into ".partial" first and moved into place only after its size and SHA-256
// check out. Blocking; reports to `progress` and stops when it is cancelled.
std::expected<void, ModelError> download_model_file(const std::filesystem::path& models_dir,
                                                    const std::string& base_url, const Model& model,
                                                    const std::vector<Model>& models,
                                                    const update::WebAgent& client,
                                                    jobs::ProgressSink& progress);

// The outcome a download job hands to the UI.
struct DownloadOutcome {
    enum class Kind : uint8_t { Finished, Cancelled, Failed };
    Kind kind = Kind::Failed;
    std::string text;  // Failed: the error's English text, for the log
    ModelError::Cause cause = ModelError::Cause::Other;  // Failed: what the user is told
};

struct DownloadRequest {
    std::string user_agent;  // "{product}/1.2.1 models"
    std::filesystem::path models_dir;
    std::string base_url;
    std::vector<Model> models;
    Model model;
};

// The download job's body: ends cancelled when stopped before it began, else runs the download
// over an HTTPS-only client and ends finished, cancelled or failed with the error's text.
jobs::BodyResult<DownloadOutcome> run_download_job(DownloadRequest request, jobs::JobHandle& handle);

// Starts the job "download {id}" on the board.
jobs::StartedJob<DownloadOutcome> start_download_job(jobs::JobBoard& board, DownloadRequest request);

}  // namespace shell::ml
