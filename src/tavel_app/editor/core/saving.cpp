/*
 * Saves a document in a fixed order: media records are refreshed for the target folder, a poster
 * is drawn from the refreshed document, the document is turned into package content, and the
 * package is written. Failures while building the content or writing the package end the save with
 * their text, whereas a poster that cannot be made is simply left out.
 */
#include "tavel_app/editor/core/saving.h"

#include "document/fingerprint_file.h"
#include "document/package/paths.h"
#include "document/package/save.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::core {

namespace fs = std::filesystem;

document::Document prepared_for_save(document::Document doc, const fs::path& target) {
    const fs::path folder = target.parent_path();
    if (folder.empty()) return doc;
    std::vector<document::MediaItem> items;
    for (const auto& shared : *doc.timeline.media) {
        // The edits go to a copy, because the shared item may still be in use by other holders of
        // the media list.
        document::MediaItem item = *shared;
        if (auto print = document::fingerprint_file(item.path)) {
            const bool unrecorded = item.fingerprint == document::Fingerprint{};
            // A file whose content has changed keeps its old fingerprint and relative path; taking
            // the new print would make the changed file pass as the recorded one.
            if (unrecorded || (print->size == item.fingerprint.size && print->hash == item.fingerprint.hash)) {
                item.relative = document::package::relative_path(item.path, folder);
                item.fingerprint = *print;
            }
        }
        // Items are added whether or not they were refreshed, so the list keeps its length and
        // order.
        items.push_back(std::move(item));
    }
    doc.timeline.media = document::make_shared_list(std::move(items));
    return doc;
}

namespace {

// Wide enough for a start screen card on a screen of twice the pixels.
constexpr uint32_t kPosterWidth = 480;

// Empty for a missing drawer, no active sequence, a failed drawing or a failed PNG encoding; the
// caller does not tell these apart.
std::optional<document::package::SharedBytes> poster(const document::Document& doc,
                                                     const export_::still::StillFrameDrawer& draw) {
    if (!draw) return std::nullopt;
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    if (sequence == nullptr) return std::nullopt;
    auto drawn = draw(doc, *sequence, document::time::Rational{});
    if (!drawn) return std::nullopt;
    auto png = export_::still::drawn_png(std::move(*drawn), kPosterWidth);
    if (!png) return std::nullopt;
    return document::package::SharedBytes(std::move(*png));
}

}  // namespace

std::expected<void, std::string> write_project(document::Document doc, const document::package::CarriedManifest& carried,
                                               const fs::path& target, bool backup,
                                               const export_::still::StillFrameDrawer& draw_poster) {
    document::Document prepared = prepared_for_save(std::move(doc), target);
    // The poster has to be drawn before the next step, which moves the prepared document away.
    std::optional<document::package::SharedBytes> picture = poster(prepared, draw_poster);
    auto content = document::package::write_document_json(std::move(prepared), carried);
    if (!content) return std::unexpected(document::to_string(content.error()));
    content->thumbnail = std::move(picture);
    if (auto saved = document::package::save_project_file(target, *content, backup); !saved)
        return std::unexpected(document::to_string(saved.error()));
    return {};
}

}  // namespace tavel_app::editor::core
