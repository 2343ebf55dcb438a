/*
 * Turns the rows a ModelsSource reports into the models page, and a list of such rows into the
 * acknowledgements. Nothing is kept here between calls: the source holds all state, and a page
 * shows it as it was when built. A button passes its model's id to the source and then calls
 * redraw, which is how a change becomes visible. The source must therefore outlive the page's
 * buttons.
 */
#include "shell/settings/models_page.h"

#include <QVBoxLayout>

#include <cmath>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "shell/controls/rows.h"
#include "shell/ml/names.h"
#include "ui/components/button/button.h"

namespace shell::settings {
namespace {

using l10n::ModelsText;
namespace button = ui::components::button;

// The hosts the project addresses usually live on, left out of the shown text.
constexpr std::string_view kCodeHost = "https://github.com/";
constexpr std::string_view kModelHost = "https://huggingface.co/";

std::string tr(ModelsText id) { return std::string(l10n::text(id)); }

}  // namespace

std::string model_status(const ModelRow& row) {
    const std::string size = ml::format_model_size(row.bytes);
    switch (row.state) {
        case ModelState::Downloading: {
            // Progress outside 0 to 1 is held to that range, so 1.2 shows as 100. Rounding is to
            // the nearest whole number, so 0.996 shows 100 before the download has ended.
            const double percent = std::clamp(row.progress, 0.0, 1.0) * 100.0;
            return l10n::fill_placeholders(tr(ModelsText::StatusDownloading),
                                           {{"n", std::to_string(static_cast<int>(std::lround(percent)))}});
        }
        case ModelState::NotHere: return tr(ModelsText::StatusNotHere);
        case ModelState::NotInBuild: return tr(ModelsText::StatusNotInBuild);
        case ModelState::NotDownloaded:
            // A failure takes the place of the size text in this state only; the other states
            // ignore it.
            if (!row.failure.empty()) return row.failure;
            return l10n::fill_placeholders(tr(ModelsText::StatusNotDownloaded), {{"size", size}});
        case ModelState::Downloaded: return l10n::fill_placeholders(tr(ModelsText::StatusDownloaded), {{"size", size}});
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new state lacks a case.
    return {};
}

std::string model_row_description(const ModelRow& row) { return row.description + " " + model_status(row); }

// The page is returned without a parent, so the caller takes ownership. An empty redraw is
// allowed.
QWidget* models_page(ModelsSource& source, std::function<void()> redraw) {
    std::vector<QWidget*> rows;
    for (const ModelRow& row : source.rows()) {
        QWidget* control = nullptr;
        // Captures by reference, which is fine because it is called within the same pass of the
        // loop.
        auto make = [&](std::string prefix, ModelsText label, bool enabled, auto act) {
            auto* b = new button::Button;
            const std::string id = prefix + row.id;
            b->setObjectName(QString::fromStdString(id));
            // The click comes long after the loop, when the rows are gone, so the handler holds
            // its own copies of the id, the action and redraw; only the source is held by
            // reference.
            b->set({.id = id, .label = tr(label), .on_click = [&source, redraw, act, model = row.id] {
                        act(source, model);
                        if (redraw)
                            redraw();
                    },
                    .disabled = !enabled});
            control = b;
        };
        switch (row.state) {
            case ModelState::Downloading:
                make("model-cancel-", ModelsText::CancelDownload, true, [](ModelsSource& s, const std::string& id) { s.cancel(id); });
                break;
            case ModelState::NotDownloaded:
                make("model-download-", ModelsText::Download, true, [](ModelsSource& s, const std::string& id) { s.download(id); });
                break;
            case ModelState::Downloaded:
                // A model that others need keeps its Delete button, but disabled.
                make("model-delete-", ModelsText::Delete, row.can_delete, [](ModelsSource& s, const std::string& id) { s.remove(id); });
                break;
            case ModelState::NotHere:
            // The control stays null, so these rows have text and no button.
            case ModelState::NotInBuild: break;
        }
        QWidget* r = controls::settings_row(row.name, model_row_description(row), control);
        r->setObjectName(QString::fromStdString("model-" + row.id));
        rows.push_back(r);
    }
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(controls::settings_section(std::move(rows)));
    return page;
}

std::string short_project(const std::string& url) {
    std::string_view rest = url;
    if (rest.starts_with(kCodeHost))
        rest.remove_prefix(kCodeHost.size());
    if (rest.starts_with(kModelHost))
        rest.remove_prefix(kModelHost.size());
    return std::string(rest);
}

// Rows of A/MIT, B/Apache, A/MIT, A/BSD give two credits: A with "MIT, BSD", then B with "Apache".
std::vector<Credit> model_credits(const std::vector<ModelRow>& rows) {
    std::vector<Credit> credits;
    std::vector<std::string> projects;
    for (const ModelRow& first : rows) {
        // A row without a project gets no credit, and a project already seen was fully handled at
        // its first row.
        if (first.project.empty() || std::find(projects.begin(), projects.end(), first.project) != projects.end())
            continue;
        projects.push_back(first.project);
        std::vector<std::string> licences;
        // Scans all rows again, since models of one project need not stand together.
        for (const ModelRow& other : rows)
            if (other.project == first.project &&
                std::find(licences.begin(), licences.end(), other.weights_licence) == licences.end())
                licences.push_back(other.weights_licence);
        std::string joined;
        for (const auto& l : licences)
            joined += (joined.empty() ? "" : ", ") + l;
        // Name, id and the translation choice come from the project's first row, so the order of
        // the rows decides them.
        credits.push_back({l10n::fill_placeholders(l10n::text(l10n::ShellText::AcknowledgementTitle),
                                                   {{"project", short_project(first.project)}, {"licence", joined}}),
                           first.translation ? std::string(l10n::text(l10n::ShellText::TranslationModels)) : first.name,
                           first.project, first.id});
    }
    return credits;
}

}  // namespace shell::settings
