#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "document/document.h"

// The demo project: built once into a folder of its own, then reused while it opens.
namespace tavel_app::editor::core {

// Builds the demo's media into the folder (made when missing) and answers its project.
using DemoFixture = std::function<std::expected<document::Document, std::string>(const std::filesystem::path&)>;

// "{base}/Demo/{title}" and, in it, "{title}.ztav", with the title in the interface language.
std::filesystem::path demo_folder(const std::filesystem::path& base);
std::filesystem::path demo_file(const std::filesystem::path& folder);

// The demo file when it already opens as a project; otherwise the fixture's project written there
// anew. The failure's text otherwise.
std::expected<std::filesystem::path, std::string> build_demo_job(const std::filesystem::path& file,
                                                                 const DemoFixture& fixture);

}  // namespace tavel_app::editor::core
