#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ml/app/model_states.h"
#include "shell/ml/catalogue.h"
#include "shell/settings/models_page.h"

namespace shell::run {

// The settings window's Models page over the application's record of models and the catalogue.
class ModelStatesSource final : public settings::ModelsSource {
  public:
    using States = std::function<ml::app::ModelStates&()>;
    using ModelsDir = std::function<std::optional<std::filesystem::path>()>;
    // The record is reached on each call: the window is set up before the record's services.
    ModelStatesSource(States states, const ml::ModelManifest& catalogue, ModelsDir models_dir);

    bool listed() const override;
    std::vector<settings::ModelRow> rows() const override;
    std::vector<settings::ModelRow> credited() const override;
    void download(const std::string& id) override;
    void cancel(const std::string& id) override;
    void remove(const std::string& id) override;

  private:
    States states_;
    const ml::ModelManifest& catalogue_;
    ModelsDir models_dir_;
};

// What the speech panel shows of a model's download: how far a running one is (none when none
// runs, or it failed) and the stop its Cancel asks for.
struct SpeechModelDownloads {
    std::function<std::optional<float>(std::string_view model)> progress;
    std::function<void(std::string_view model)> stop;
};
SpeechModelDownloads speech_model_downloads(ModelStatesSource::States states);

// Over the application's record, the built-in catalogue and the program's models folder.
std::shared_ptr<settings::ModelsSource> program_models_source();

}  // namespace shell::run
