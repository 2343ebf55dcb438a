/*
 * Names the demo project's folder and file in the interface language and builds the project on
 * demand, reusing a file that still opens.
 */
#include "tavel_app/editor/core/demo.h"

#include "document/package/open.h"
#include "l10n/catalogue.h"
#include "tavel_app/editor/core/saving.h"

namespace tavel_app::editor::core {

namespace fs = std::filesystem;

fs::path demo_folder(const fs::path& base) {
    return base / "Demo" / std::string(l10n::text(l10n::EditorText::DemoProjectName));
}

fs::path demo_file(const fs::path& folder) {
    return folder / (std::string(l10n::text(l10n::EditorText::DemoProjectName)) + ".ztav");
}

std::expected<fs::path, std::string> build_demo_job(const fs::path& file, const DemoFixture& fixture) {
    std::error_code error;
    // The error_code overload keeps a failed lookup from throwing; a file that is absent or does
    // not open is built anew.
    if (fs::is_regular_file(file, error) && document::package::open_project_file(file)) return file;
    auto project = fixture(file.parent_path());
    if (!project) return std::unexpected(project.error());
    // The bins are emptied before writing, so the saved demo has none.
    project->bins.clear();
    if (auto written = write_project(std::move(*project), {}, file, false); !written)
        return std::unexpected(written.error());
    return file;
}

}  // namespace tavel_app::editor::core
