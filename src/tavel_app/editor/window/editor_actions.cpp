/*
 * Maps the name of each editor command to a plain function that acts on the window, nearly always
 * through its editor core. register_editor_actions walks the table and puts one listener per row
 * on the window, so a key, a menu entry or a button that dispatches the name ends in that row's
 * function. The rows hold lambdas without captures, or functions, because the table is constant
 * data made of plain function pointers. No state is kept here; a new command needs a row and a new
 * number in the size check.
 */
#include "tavel_app/editor/window/editor_actions.h"

#include "tavel_app/editor/commands/ready_made.h"
#include "tavel_app/editor/window/editor_window.h"

#include <QPointer>

#include "ui/kit/action.h"

namespace tavel_app::editor::window {
namespace {

using W = EditorWindow;
using ops::ClipAction;
using ops::EditTool;
using Code = document::TransitionKind::Code;

core::EditorCore& ops_of(W& w) { return w.ops(); }

// The editor may sit inside another window and the full screen state belongs to the top level, so
// window() is asked for it. Flipping the one bit leaves the others as they are: a maximised window
// is still marked maximised when full screen ends.
void toggle_full_screen(W& w) {
    QWidget* top = w.window();
    top->setWindowState(top->windowState() ^ Qt::WindowFullScreen);
}

// The action is a template argument, not a captured value: each instance is then a function of its
// own, whose address fits the table's plain pointer. A lambda that captured the action would not
// convert to one.
template <ClipAction A>
void clip(W& w) {
    ops_of(w).clip_action(A);
}

// One function per tool, for the same reason as clip above: the row for the razor needs no more
// than its name and tool<EditTool::Razor>.
template <EditTool T>
void tool(W& w) {
    ops_of(w).tool_key(T);
}

// The names are matched as text, so whoever dispatches one must spell it exactly as it stands
// here. Rows that share a method differ in its argument: open_sequence_sheet gets 0, 1 or 2, and a
// bool separates pairs such as Save and SaveAs or MarkIn and MarkOut. Two names may also do the
// same thing, as WorkspaceCaptions and ShowCaptions do.
constexpr EditorActionRow kTable[] = {
    // File and project
    {"tavel::NewProject", [](W& w) { ops_of(w).open_sequence_sheet(0); }},
    {"tavel::NewSequence", [](W& w) { ops_of(w).open_sequence_sheet(1); }},
    {"tavel::SequenceSettings", [](W& w) { ops_of(w).open_sequence_sheet(2); }},
    {"tavel::ShowStart", [](W& w) { ops_of(w).show_start_screen(); }},
    {"tavel::OpenDemo", [](W& w) { ops_of(w).open_demo(); }},
    {"tavel::Open", [](W& w) { ops_of(w).prompt_open(); }},
    {"tavel::Save", [](W& w) { ops_of(w).save(false); }},
    {"tavel::SaveAs", [](W& w) { ops_of(w).save(true); }},
    {"tavel::Import", [](W& w) { ops_of(w).prompt_import_media(); }},
    {"tavel::ImportTimeline", [](W& w) { ops_of(w).start_timeline_import(); }},
    {"tavel::ExportTimeline", [](W& w) { ops_of(w).export_timeline("fcpxml"); }},
    {"tavel::ExportPremiereXml", [](W& w) { ops_of(w).export_timeline("xml"); }},
    {"tavel::Export", [](W& w) { ops_of(w).export_active(); }},
    {"tavel::ExportFrame", [](W& w) { ops_of(w).export_frame(); }},
    {"tavel::ShowQueue", [](W& w) { ops_of(w).show_queue(); }},
    {"tavel::Relink", [](W& w) { ops_of(w).find_missing_files(); }},
    {"tavel::NewBin", [](W& w) { ops_of(w).add_bin(); }},
    // Edit
    {"tavel::Undo", [](W& w) { ops_of(w).undo(); }},
    {"tavel::Redo", [](W& w) { ops_of(w).redo(); }},
    {"tavel::Cut",
     [](W& w) {
         // The copy comes first, because the delete takes away the very selection it reads. Cut
         // passes false as plain Delete does, where RippleDelete passes true.
         ops_of(w).copy_selection();
         ops_of(w).delete_selection(false);
     }},
    {"tavel::Copy", [](W& w) { ops_of(w).copy_selection(); }},
    {"tavel::Paste", [](W& w) { ops_of(w).paste(); }},
    {"tavel::PasteAttributes", [](W& w) { ops_of(w).paste_settings(); }},
    {"tavel::Duplicate", [](W& w) { ops_of(w).duplicate_selection(); }},
    {"tavel::Delete", [](W& w) { ops_of(w).delete_selection(false); }},
    {"tavel::RippleDelete", [](W& w) { ops_of(w).delete_selection(true); }},
    {"tavel::SelectAll", [](W& w) { ops_of(w).select_all(); }},
    {"tavel::Deselect", [](W& w) { ops_of(w).deselect(); }},
    // Clip
    {"tavel::SplitAtPlayhead", [](W& w) { ops_of(w).split(false); }},
    {"tavel::SplitAllTracks", [](W& w) { ops_of(w).split(true); }},
    {"tavel::SpeedDialog", [](W& w) { ops_of(w).open_speed_sheet(); }},
    {"tavel::FreezeFrame", clip<ClipAction::FreezeFrame>},
    {"tavel::ToggleLink", clip<ClipAction::ToggleLink>},
    {"tavel::ToggleEnabled", clip<ClipAction::ToggleEnabled>},
    {"tavel::Nest", [](W& w) { ops_of(w).nest_selection(); }},
    {"tavel::DetectScenes", [](W& w) { ops_of(w).detect_scenes(); }},
    {"tavel::Normalize", [](W& w) { ops_of(w).adjust_loudness(true); }},
    {"tavel::MatchLoudness", [](W& w) { ops_of(w).adjust_loudness(false); }},
    {"tavel::CopyColour", [](W& w) { ops_of(w).copy_colour(); }},
    {"tavel::ResetColour", [](W& w) { ops_of(w).reset_colour(); }},
    {"tavel::LoadLut", [](W& w) { ops_of(w).load_lut(); }},
    // Sequence editing
    {"tavel::InsertEdit", [](W& w) { ops_of(w).insert_or_overwrite(false); }},
    {"tavel::OverwriteEdit", [](W& w) { ops_of(w).insert_or_overwrite(true); }},
    {"tavel::Lift", [](W& w) { ops_of(w).lift_or_extract(false); }},
    {"tavel::Extract", [](W& w) { ops_of(w).lift_or_extract(true); }},
    {"tavel::RippleStart", clip<ClipAction::RippleStart>},
    {"tavel::RippleEnd", clip<ClipAction::RippleEnd>},
    {"tavel::ExtendEdit", clip<ClipAction::ExtendEdit>},
    {"tavel::DefaultTransition", [](W& w) { ops_of(w).add_default_transition(); }},
    {"tavel::DefaultAudioTransition",
     [](W& w) { ops_of(w).add_transition(document::TransitionKind::of(Code::cross_fade)); }},
    {"tavel::AddVideoTrack", [](W& w) { ops_of(w).add_new_track(false); }},
    {"tavel::AddAudioTrack", [](W& w) { ops_of(w).add_new_track(true); }},
    {"tavel::ToggleSnap", [](W& w) { ops_of(w).toggle_snap(); }},
    {"tavel::ToggleLinked", [](W& w) { ops_of(w).toggle_linked(); }},
    // In, Out and markers
    {"tavel::MarkIn", [](W& w) { ops_of(w).mark_in_out(false); }},
    {"tavel::MarkOut", [](W& w) { ops_of(w).mark_in_out(true); }},
    {"tavel::MarkClip", clip<ClipAction::MarkClip>},
    {"tavel::ClearInOut", clip<ClipAction::ClearInOut>},
    {"tavel::AddMarker", clip<ClipAction::AddMarker>},
    // Titles and captions
    {"tavel::NewTitle", [](W& w) { ops_of(w).add_title(commands::title_preset("headline")); }},
    {"tavel::NewMatte", [](W& w) { ops_of(w).add_generated_clip("matte"); }},
    {"tavel::NewAdjustment", [](W& w) { ops_of(w).add_generated_clip("adjustment"); }},
    {"tavel::AddCaption", [](W& w) { ops_of(w).add_caption(); }},
    {"tavel::Transcribe", [](W& w) { ops_of(w).transcribe(); }},
    {"tavel::ImportCaptions", [](W& w) { ops_of(w).start_caption_import(); }},
    {"tavel::ExportCaptions", [](W& w) { ops_of(w).start_caption_export(); }},
    {"tavel::ClearCaptions", [](W& w) { ops_of(w).clear_captions(); }},
    // Playback and navigation
    {"tavel::PlayPause", [](W& w) { ops_of(w).play_pause(); }},
    {"tavel::ShuttleBack", [](W& w) { ops_of(w).shuttle(false); }},
    {"tavel::ShuttleStop", [](W& w) { ops_of(w).stop_playback(); }},
    {"tavel::ShuttleForward", [](W& w) { ops_of(w).shuttle(true); }},
    {"tavel::StepBack", [](W& w) { ops_of(w).step_frames(-1); }},
    {"tavel::StepForward", [](W& w) { ops_of(w).step_frames(1); }},
    {"tavel::PrevEdit", [](W& w) { ops_of(w).go_to_cut(false); }},
    {"tavel::NextEdit", [](W& w) { ops_of(w).go_to_cut(true); }},
    {"tavel::GoStart", [](W& w) { ops_of(w).go_to_start(); }},
    {"tavel::GoEnd", [](W& w) { ops_of(w).go_to_end(); }},
    {"tavel::GoIn", [](W& w) { ops_of(w).go_to_mark(false); }},
    {"tavel::GoOut", [](W& w) { ops_of(w).go_to_mark(true); }},
    {"tavel::ToggleLoop", [](W& w) { ops_of(w).toggle_loop(); }},
    // View and workspaces
    {"tavel::WorkspaceEdit", [](W& w) { ops_of(w).set_workspace(ops::Workspace::Edit); }},
    {"tavel::WorkspaceColour", [](W& w) { ops_of(w).set_workspace(ops::Workspace::Colour); }},
    {"tavel::WorkspaceAudio", [](W& w) { ops_of(w).set_workspace(ops::Workspace::Sound); }},
    {"tavel::WorkspaceCaptions", [](W& w) { ops_of(w).set_workspace(ops::Workspace::Captions); }},
    {"tavel::ShowCaptions", [](W& w) { ops_of(w).set_workspace(ops::Workspace::Captions); }},
    {"tavel::ShowEffects", [](W& w) { ops_of(w).set_left_tab(2); }},
    {"tavel::ZoomIn", [](W& w) { ops_of(w).zoom_timeline(ops::TimelineZoom::In); }},
    {"tavel::ZoomOut", [](W& w) { ops_of(w).zoom_timeline(ops::TimelineZoom::Out); }},
    {"tavel::ZoomFit", [](W& w) { ops_of(w).zoom_timeline(ops::TimelineZoom::Fit); }},
    {"tavel::ToggleSafeAreas", [](W& w) { ops_of(w).toggle_safe_areas(); }},
    {"tavel::FullScreen", toggle_full_screen},
    // Timeline tools
    {"tavel::ToolSelect", tool<EditTool::Select>},
    {"tavel::ToolForward", tool<EditTool::Forward>},
    {"tavel::ToolRipple", tool<EditTool::Ripple>},
    {"tavel::ToolRoll", tool<EditTool::Roll>},
    {"tavel::ToolSlip", tool<EditTool::Slip>},
    {"tavel::ToolSlide", tool<EditTool::Slide>},
    {"tavel::ToolRazor", tool<EditTool::Razor>},
    {"tavel::ToolStretch", tool<EditTool::Stretch>},
    {"tavel::ToolHand", tool<EditTool::Hand>},
    {"tavel::ToolText", tool<EditTool::Text>},
    // Interface state
    {"tavel::CloseMenu", [](W& w) { ops_of(w).close_clip_menu(); }},
    {"tavel::Cancel", [](W& w) { ops_of(w).cancel(); }},
};

// Stops the build when a row is added or lost and the number is not changed with it. It counts
// rows and does not compare names, so a name written twice would not be noticed here.
static_assert(std::size(kTable) == 103);

}  // namespace

// The span points at constant data that lives as long as the program, so a caller may keep it, and
// the names in its rows, for any length of time.
std::span<const EditorActionRow> editor_action_table() { return kTable; }

// The window's constructor comes here through listen_to_actions. Each listener holds its own copy
// of the row's function pointer and of the weak window pointer, and no reference to the loop
// variable, since it is called long after the loop has ended.
void register_editor_actions(EditorWindow& window) {
    const QPointer<EditorWindow> weak(&window);
    for (const EditorActionRow& row : kTable)
        ui::kit::listen(&window, row.name, [weak, run = row.run](const ui::kit::Action&) {
            if (weak) run(*weak);
        });
}

}  // namespace tavel_app::editor::window
