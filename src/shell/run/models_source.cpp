/*
 * Joins the application's record of models with the catalogue into the rows the Models page shows,
 * and passes the page's requests back to the record. Nothing is cached: rows() reads the record
 * and the models folder anew on each call, so a download or removal shows at the next one.
 * credited() starts from rows() and adds the models those rows depend on. The catalogue is held by
 * reference and must outlive the source.
 */
#include "shell/run/models_source.h"

#include <algorithm>
#include <utility>

#include "shell/ml/model_files.h"
#include "shell/ml/models_folder.h"
#include "shell/ml/names.h"

namespace shell::run {

namespace {

using Shown = settings::ModelState;
using Recorded = ml::app::ModelRow::State;

// A failed download has no shown state of its own: with a folder it becomes NotDownloaded, and
// rows() adds the reason. The switch has no default, so a compiler that checks switches can point
// out a state added later.
Shown shown_state(Recorded state, bool has_folder) {
    switch (state) {
        case Recorded::Downloading: return Shown::Downloading;
        case Recorded::Installed: return Shown::Downloaded;
        case Recorded::NotForThisComputer: return Shown::NotHere;
        case Recorded::NotInBuild: return Shown::NotInBuild;
        case Recorded::NotInstalled:
        case Recorded::Failed: break;
    }
    // Without a models folder nothing can be downloaded: the page offers no button then.
    return has_folder ? Shown::NotDownloaded : Shown::NotHere;
}

// Counts only the files meant for this platform, and leaves out the model it needs.
uint64_t own_size(const ml::Model& model) {
    uint64_t bytes = 0;
    for (const ml::ModelFile* file : ml::platform_files(model)) bytes += file->size;
    return bytes;
}

// What a download would fetch now: the files of the model and of the model it needs that are not
// there yet, so that a size shown is the size that comes.
uint64_t size_to_fetch(const ml::Model& model, const std::vector<ml::Model>& models,
                       const std::optional<std::filesystem::path>& dir) {
    uint64_t bytes = 0;
    // Works file by file, so a half-installed model counts only what is not there. Without a
    // folder every platform file counts.
    auto add = [&](const ml::Model& m) {
        for (const ml::ModelFile* file : ml::platform_files(m))
            if (!dir || !ml::is_installed(*dir, m, *file)) bytes += file->size;
    };
    // Goes one level deep: what the needed model itself needs is not added. With a needed model of
    // 30 bytes and an own file of 10 the result is 40, and 10 once the needed one is installed.
    if (model.needs)
        if (const ml::Model* needed = ml::find_model_entry(models, *model.needs)) add(*needed);
    add(model);
    return bytes;
}

}  // namespace

ModelStatesSource::ModelStatesSource(States states, const ml::ModelManifest& catalogue,
                                     ModelsDir models_dir)
    : states_(std::move(states)), catalogue_(catalogue), models_dir_(std::move(models_dir)) {}

bool ModelStatesSource::listed() const { return !states_().offered_ids().empty(); }

std::vector<settings::ModelRow> ModelStatesSource::rows() const {
    const auto& models = catalogue_.model;
    // Asked once per call, so all rows agree on whether there is a folder. The function itself may
    // be empty, which counts as no folder.
    const auto dir = models_dir_ ? models_dir_() : std::nullopt;
    std::vector<settings::ModelRow> rows;
    for (const ml::app::ModelRow& recorded : states_().rows()) {
        settings::ModelRow row;
        row.id = recorded.id;
        const ml::ModelTitle title = ml::model_title(recorded.id);
        row.name = std::string(title.title);
        row.description = std::string(title.description);
        row.state = shown_state(recorded.state, dir.has_value());
        if (row.state == Shown::Downloading) row.progress = recorded.progress;
        // Both tests are needed: a failure without a models folder shows as NotHere, and a reason
        // would make no sense there.
        if (recorded.state == Recorded::Failed && row.state == Shown::NotDownloaded) row.failure = recorded.reason;
        // An id the catalogue does not know still gets a row, with the defaults for size, licence
        // and deletion.
        if (const ml::Model* model = ml::find_model_entry(models, recorded.id)) {
            row.bytes = row.state == Shown::Downloaded ? own_size(*model) : size_to_fetch(*model, models, dir);
            row.project = model->project;
            row.weights_licence = model->weights_licence;
            row.translation = model->kind == ml::ModelKind::Translate;
            // A model can be deleted unless an installed model that runs here needs it. A model
            // that needs nothing has an empty optional, which never equals an id.
            row.can_delete = std::ranges::none_of(models, [&](const ml::Model& other) {
                return other.needs == recorded.id && ml::runs_here(other, models) &&
                       ml::model_installed(models, dir, other.id);
            });
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<settings::ModelRow> ModelStatesSource::credited() const {
    std::vector<settings::ModelRow> rows = this->rows();
    // Captures the rows by reference, so it also sees those added in the loop: a model needed by
    // two others is added once.
    const auto listed = [&](const std::string& id) { return std::ranges::any_of(rows, [&](const auto& r) { return r.id == id; }); };
    // Goes by index because push_back may move the rows. The size is read again each turn, so
    // added rows are examined too and a chain of needs is followed to its end; the check for
    // listed ids stops a circle.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ml::Model* model = ml::find_model_entry(catalogue_.model, rows[i].id);
        if (!model || !model->needs || listed(*model->needs))
            continue;
        const ml::Model* needed = ml::find_model_entry(catalogue_.model, *model->needs);
        if (!needed)
            continue;
        // Only the fields for giving credit are filled; state and size keep their defaults, so
        // such a row says nothing about what is installed.
        settings::ModelRow row;
        row.id = needed->id;
        row.name = std::string(ml::model_title(needed->id).title);
        row.project = needed->project;
        row.weights_licence = needed->weights_licence;
        row.translation = needed->kind == ml::ModelKind::Translate;
        rows.push_back(std::move(row));
    }
    return rows;
}

void ModelStatesSource::download(const std::string& id) { states_().start_model_download(id); }
void ModelStatesSource::cancel(const std::string& id) { states_().stop_model_download(id); }
void ModelStatesSource::remove(const std::string& id) { states_().delete_model(id); }

// Each closure keeps its own copy of the accessor and calls it per use, so the result depends on
// no ModelStatesSource.
SpeechModelDownloads speech_model_downloads(ModelStatesSource::States states) {
    return {.progress = [states](std::string_view model) -> std::optional<float> {
                const auto state = states().download_state(model);
                if (!state || state->kind != ml::app::ModelDownloadState::Kind::Downloading) return std::nullopt;
                return state->progress;
            },
            .stop = [states](std::string_view model) { states().stop_model_download(model); }};
}

std::shared_ptr<settings::ModelsSource> program_models_source() {
    // The record and the folder are wrapped in lambdas, so making the source touches neither; the
    // first call on it does.
    return std::make_shared<ModelStatesSource>([]() -> ml::app::ModelStates& { return ml::app::model_states(); },
                                               ml::model_catalogue(),
                                               [] { return ml::models_dir(); });
}

}  // namespace shell::run
