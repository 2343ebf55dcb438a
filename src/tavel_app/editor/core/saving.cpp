#include "tavel_app/editor/core/saving.h"

#include "document/fingerprint_file.h"
#include "document/package/paths.h"
#include "document/package/save.h"

namespace tavel_app::editor::core {

namespace fs = std::filesystem;

document::Document prepared_for_save(document::Document doc, const fs::path& target) {
    const fs::path folder = target.parent_path();
    if (folder.empty()) return doc;
    std::vector<document::MediaItem> items;
    for (const auto& shared : *doc.timeline.media) {
        document::MediaItem item = *shared;
        if (auto print = document::fingerprint_file(item.path)) {
            const bool unrecorded = item.fingerprint == document::Fingerprint{};
            if (unrecorded || (print->size == item.fingerprint.size && print->hash == item.fingerprint.hash)) {
                item.relative = document::package::relative_path(item.path, folder);
                item.fingerprint = *print;
            }
        }
        items.push_back(std::move(item));
    }
    doc.timeline.media = document::make_shared_list(std::move(items));
    return doc;
}

std::expected<void, std::string> write_project(document::Document doc, const document::package::CarriedManifest& carried,
                                               const fs::path& target, bool backup) {
    auto content = document::package::write_document_json(prepared_for_save(std::move(doc), target), carried);
    if (!content) return std::unexpected(document::to_string(content.error()));
    if (auto saved = document::package::save_project_file(target, *content, backup); !saved)
        return std::unexpected(document::to_string(saved.error()));
    return {};
}

}  // namespace tavel_app::editor::core
