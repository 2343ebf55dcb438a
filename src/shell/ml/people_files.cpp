/*
 * Gives the people cut-out its model files by registering a source object with it. The source
 * either keeps the catalogue and folder it was made with or, when made without them, asks the
 * lookups that take only an id on each call. locate turns the lookup's answer into file paths, an
 * empty result or an error text.
 */
#include "shell/ml/people_files.h"

#include <sys/stat.h>

#include "shell/ml/model_files.h"
#include "shell/ml/models_folder.h"
#include "tavel_app/cutout/cutout.h"

namespace shell::ml {
namespace {

class CataloguePeopleFiles final : public tavel_app::cutout::PeopleFilesSource {
  public:
    // No catalogue given: the built-in one and the models folder of the moment.
    CataloguePeopleFiles() = default;
    CataloguePeopleFiles(std::vector<Model> models, std::optional<std::filesystem::path> dir)
        : fixed_(true), models_(std::move(models)), dir_(std::move(dir)) {}

    bool installed() override {
        return fixed_ ? model_installed(models_, dir_, "people") : model_installed("people");
    }

    std::expected<std::optional<tavel_app::cutout::PeopleFiles>, std::string> locate() override {
        auto located = fixed_ ? locate_model(models_, dir_, "people") : locate_model("people");
        if (!located) {
            return std::unexpected(to_string(located.error()));
        }
        // A lookup that succeeds without files is passed on as empty, apart from a real error.
        if (located->files.empty()) {
            return std::nullopt;
        }
        tavel_app::cutout::PeopleFiles files{located->files.front(), std::nullopt};
        if (located->needed) {
            files.runtime = tavel_app::cutout::RuntimeFile{*located->needed, verified_files::identity(*located->needed)};
        }
        return files;
    }

  private:
    // A flag of its own is needed because an empty catalogue and an absent folder are valid fixed
    // values and must not select the built-in ones.
    bool fixed_ = false;
    std::vector<Model> models_;
    std::optional<std::filesystem::path> dir_;
};

}  // namespace

void use_catalogue_for_people(const std::vector<Model>& models, std::optional<std::filesystem::path> models_dir) {
    // The source gets its own copy of the models, so the caller's vector may go away.
    tavel_app::cutout::set_people_files_source(std::make_shared<CataloguePeopleFiles>(models, std::move(models_dir)));
}

void use_catalogue_for_people() {
    tavel_app::cutout::set_people_files_source(std::make_shared<CataloguePeopleFiles>());
}

}  // namespace shell::ml
