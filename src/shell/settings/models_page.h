#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// The on-device models page, over what the models part of the program tells it.
namespace shell::settings {

enum class ModelState : std::uint8_t {
    Downloading,
    // No models folder, or the model has no files for this computer.
    NotHere,
    // The catalogue entry holds no real sizes and checksums: never offered or downloaded.
    NotInBuild,
    NotDownloaded,
    Downloaded,
};

// One offered model as the page shows it.
struct ModelRow {
    std::string id;
    std::string name;
    std::string description;
    std::uint64_t bytes = 0;  // the files for this computer
    ModelState state = ModelState::NotDownloaded;
    double progress = 0;  // 0 to 1 while downloading
    // Why the last download failed, in the interface language; shown until the next attempt.
    std::string failure;
    // False while an installed model that runs here needs this one.
    bool can_delete = true;
    // For the About page's acknowledgements.
    std::string project;
    std::string weights_licence;
    bool translation = false;
};

class ModelsSource {
public:
    virtual ~ModelsSource() = default;
    // Whether any model id is registered: the sidebar lists the page only then.
    virtual bool listed() const = 0;
    // The offered models, in order.
    virtual std::vector<ModelRow> rows() const = 0;
    // The models the acknowledgements thank: the offered ones and whatever they need to run, also
    // before it is downloaded.
    virtual std::vector<ModelRow> credited() const { return rows(); }
    virtual void download(const std::string& id) = 0;
    virtual void cancel(const std::string& id) = 0;
    virtual void remove(const std::string& id) = 0;
};

// The status text of a row: "Downloading 42%", "Downloaded, 75 MB", ...
std::string model_status(const ModelRow& row);

// The row's description and status as one text.
std::string model_row_description(const ModelRow& row);

QWidget* models_page(ModelsSource& source, std::function<void()> redraw);

// The acknowledgement rows: one per project in the order of its first model, the licences of its
// models each once.
struct Credit {
    std::string title;        // "{project}, {licence} licence"
    std::string description;  // the first model's name, or "Translation models"
    std::string url;          // the full project address
    std::string id;           // the first model's id
};
std::vector<Credit> model_credits(const std::vector<ModelRow>& rows);
// The project address without the code host's or the model host's base address.
std::string short_project(const std::string& url);

}  // namespace shell::settings
