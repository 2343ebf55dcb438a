#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "document/document.h"
#include "document/package/package_content.h"
#include "tavel_app/export/still/still_export.h"

// Writing a document to a project file, as every save of the editor does it.
namespace tavel_app::editor::core {

// The media of the document as a file at `target` records them: each item whose file still reads
// with its recorded size and content (or that has no fingerprint yet) gets its path relative to
// the target's folder and the file's fingerprint; the others keep what they had, as do all of them
// for a target without a folder.
document::Document prepared_for_save(document::Document doc, const std::filesystem::path& target);

// The prepared document written to the package at `target` (replaced only once complete), with
// the poster the start screen shows for it: the first frame as `draw_poster` draws it, when it
// can. The error's text otherwise.
std::expected<void, std::string> write_project(document::Document doc, const document::package::CarriedManifest& carried,
                                               const std::filesystem::path& target, bool backup,
                                               const export_::still::StillFrameDrawer& draw_poster = {});

}  // namespace tavel_app::editor::core
