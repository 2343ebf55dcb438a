#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "document/document.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/trim_mode.h"

namespace tavel_app::editor::tab {

// Where a media item dragged from the panels would land if let go now: the lanes that receive it
// and the time its clips start, for the timeline to highlight and draw a ghost of the clip. For an
// effect or a look, the clip it would apply to, where that clip lies.
struct DropPreview {
    document::time::Rational at;
    document::time::Rational length;
    commands::DropLanes lanes;
    std::optional<uint64_t> onto_clip;
    bool operator==(const DropPreview&) const = default;
};

// A pointer drag in progress on the timeline; the editor holds one while the button is down.
struct DragState {
    struct Move {
        std::vector<uint64_t> clip_ids;
        bool grabbed_on_audio = false;
        // The grabbed clip's track, counted within the tracks of its kind.
        uint64_t track_index = 0;
        // Seconds from the grabbed clip's start to the pointer time at the press.
        double grab_offset = 0.0;
        bool moved = false;
    };
    struct Edge {
        uint64_t clip_id = 0;
        commands::TrimMode mode = commands::TrimMode::Trim;
        // 0 the start, 1 the end.
        uint8_t edge = 0;
        // Linked clips whose same edge sat at the same time at the press: they trim with it.
        std::vector<uint64_t> linked;
    };
    // In the timeline element's coordinates, header and ruler included.
    struct Marquee {
        float origin_x = 0;
        float origin_y = 0;
        float current_x = 0;
        float current_y = 0;
    };
    // The roll, slip and slide carry the grabbed clip's linked clips whose same edit point sat at
    // the same time at the press: they move with it.
    struct Roll {
        // The clip that ends at the cut.
        uint64_t clip_id = 0;
        std::vector<uint64_t> linked;
    };
    struct Slip {
        uint64_t clip_id = 0;
        // The pointer x at the press, in lane space.
        double press_x = 0.0;
        std::vector<uint64_t> linked;
    };
    struct Slide {
        uint64_t clip_id = 0;
        double press_x = 0.0;
        std::vector<uint64_t> linked;
    };
    // The playhead follows the pointer over the ruler.
    struct Scrub {};
    // The view pans with the pointer.
    struct Hand {
        double press_scroll = 0.0;
        float press_x = 0;
    };
    // A drag on the program monitor's picture: the dragged clip and the last pointer position, in
    // window pixels, so that each move applies only the movement since the one before.
    struct MonitorDrag {
        uint64_t clip_id = 0;
        float last_x = 0;
        float last_y = 0;
    };

    std::variant<Move, Edge, Marquee, Roll, Slip, Slide, Scrub, Hand, MonitorDrag> kind;
    // The project as it was at the press. Every move applies the whole way from the press to it, so
    // what a dragged clip passes over stays whole and a move back to the press restores it; taken
    // at the first move when the press left it unset.
    std::optional<document::Document> press_project{};
    // The edit points of the press project the drag snaps to (without the dragged clips), found at
    // the first move that snaps.
    std::optional<std::vector<document::time::Rational>> press_snap_points{};
    // The tab's revision once the drag last recorded; a change by anything else ends the drag, which
    // would otherwise apply its way from the press over that change.
    std::optional<uint64_t> revision{};
    // Whether the user has been told that the limits hold the drag back.
    bool held_told = false;
};

}  // namespace tavel_app::editor::tab
