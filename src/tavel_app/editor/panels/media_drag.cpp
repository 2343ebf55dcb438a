/*
 * Packs a media id and name into the bytes of a drag and reads them back, splitting at the first
 * newline, so the name may contain further ones.
 */
#include "tavel_app/editor/panels/media_drag.h"

#include <charconv>

namespace tavel_app::editor::panels {

QByteArray media_drag_payload(uint64_t media, const std::string& name) {
    return QByteArray::number(static_cast<qulonglong>(media)) + '\n' + QByteArray::fromStdString(name);
}

std::optional<MediaDragPayload> parse_media_drag(const QByteArray& bytes) {
    const qsizetype newline = bytes.indexOf('\n');
    // The largest uint64_t has 20 digits, so an id's newline sits at 1 to 20.
    if (newline <= 0 || newline > 20)
        return std::nullopt;
    MediaDragPayload out;
    const char* begin = bytes.constData();
    const auto [end, error] = std::from_chars(begin, begin + newline, out.media);
    // Refuses an id that overflows or is followed by other characters, as in "12x".
    if (error != std::errc() || end != begin + newline)
        return std::nullopt;
    out.name = bytes.mid(newline + 1).toStdString();
    return out;
}

}  // namespace tavel_app::editor::panels
