#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

// The payload of a media item dragged from the bin to the timeline.
namespace tavel_app::editor::panels {

inline constexpr const char* kMediaDragType = "application/x-tavel-media";

struct MediaDragPayload {
    uint64_t media = 0;
    std::string name;
};

QByteArray media_drag_payload(uint64_t media, const std::string& name);
// "id\nname" with the id in decimal; none for anything else.
std::optional<MediaDragPayload> parse_media_drag(const QByteArray& bytes);

// A title card dragged to the timeline carries its template's key.
inline constexpr const char* kTitleDragType = "application/x-tavel-title";
// An effect dragged onto a clip carries its catalogue id, a look its number in decimal.
inline constexpr const char* kEffectDragType = "application/x-tavel-effect";
inline constexpr const char* kLookDragType = "application/x-tavel-look";

}  // namespace tavel_app::editor::panels
