/*
 * Holds the fixed list of tools the assistant may call and looks a tool up in it by name. Each row
 * joins a tool's texts to the function that builds its argument schema, its kind and the size
 * limit of its arguments. tool_table hands out a view of the array, find_tool scans such a view
 * and returns a pointer into it, and unknown_tool_error supplies the refusal when the scan finds
 * nothing.
 */
#include "tavel_app/ai/tool_table.h"

#include <array>

#include "tavel_app/ai/tool_args.h"

namespace tavel_app::ai {
namespace {

constexpr auto R = ToolKind::ReadOnly;
constexpr auto E = ToolKind::Edit;

// tool_dispatch compares these same names, so a row added here without a branch there is answered
// as an unknown tool. The size is written out: one row too many does not compile, but one too few
// compiles and leaves an empty last row with a null schema function.
const std::array<ToolSpec, 14> kTable = {{
    {"app_status", "App status",
     "The open projects and the sequence in view: name, size, frame rate, length in seconds, tracks, clips, "
     "markers, captions, the playhead and missing media.",
     &NoArgs::json_schema, R, kArgsLimit},
    {"list_tracks", "List tracks",
     "The sequence's tracks top to bottom: id, kind (video or audio), name, locked, hidden or muted, solo, volume "
     "dB and what an audio track carries.",
     &NoArgs::json_schema, R, kArgsLimit},
    {"list_clips", "List clips",
     "Every clip of the sequence: id, track, kind (media, title, colour, adjustment, nested), name, start, end and "
     "source in point in seconds, speed, volume dB, linked clip ids and whether it is switched off.",
     &NoArgs::json_schema, R, kArgsLimit},
    {"list_markers", "List markers", "The sequence's markers: name and time in seconds.", &NoArgs::json_schema, R,
     kArgsLimit},
    {"add_marker", "Add a marker", "Adds a named marker to the sequence. One undo step.", &MarkerArgs::json_schema,
     E, kArgsLimit},
    {"split_clip", "Split a clip", "Cuts a clip (or every unlocked track) in two at a time. One undo step.",
     &SplitArgs::json_schema, E, kArgsLimit},
    {"trim_clip", "Trim a clip",
     "Moves a clip's start or end, within its media and its neighbours, optionally moving later clips along. One "
     "undo step.",
     &TrimArgs::json_schema, E, kArgsLimit},
    {"move_clip", "Move a clip",
     "Moves a clip (with its linked clips) to a new time and optionally to another track, over whatever is there. "
     "One undo step.",
     &MoveArgs::json_schema, E, kArgsLimit},
    {"delete_clips", "Delete clips",
     "Deletes clips (with their linked clips), closing the gap by default. One undo step.", &DeleteArgs::json_schema,
     E, kArgsLimit},
    {"add_transition", "Add a transition",
     "Puts a transition on the cut nearest a time: a dissolve, dip, wipe, slide, push, iris or zoom for pictures, a "
     "crossfade for sound. One undo step.",
     &TransitionArgs::json_schema, E, kArgsLimit},
    {"set_clip_volume", "Set clip volume", "Sets a sound clip's volume in dB. One undo step.",
     &VolumeArgs::json_schema, E, kArgsLimit},
    {"add_title", "Add a title",
     "Adds a title on a free video track above the picture, in a ready-made style. One undo step.",
     &TitleArgs::json_schema, E, kArgsLimit},
    {"add_captions_from_srt", "Add captions from SRT", "Adds the captions of SubRip text to the sequence. One undo step.",
     &CaptionsArgs::json_schema, E, kCaptionsArgsLimit},
    {"export_video", "Export the video",
     "Exports the sequence with a preset (and captions burned in when asked). The user chooses where to save it.",
     &ExportArgs::json_schema, ToolKind::Export, kArgsLimit},
}};

}  // namespace

std::span<const ToolSpec> tool_table() { return kTable; }

// The result points into the table behind the span, not into the span, so it stays good as long as
// that table does. If two rows shared a name, the first would win.
const ToolSpec* find_tool(std::span<const ToolSpec> table, std::string_view name) {
    for (const ToolSpec& row : table)
        if (row.name == name)
            return &row;
    // An empty name ends here too, since no row of the built-in table has one.
    return nullptr;
}

ToolError unknown_tool_error() {
    return ToolError{ToolErrorCode::UnknownTool, "There is no tool of that name."};
}

}  // namespace tavel_app::ai
