#pragma once

#include <cstddef>
#include <cstdint>

namespace l10n {

// The texts of the editor, in the order of every language's table in editor_catalogue.cpp; the
// English text of each is in its comment. New texts go at the end, just before kCount, and at the
// end of each of the seven tables, one line each with the id in a comment.
//
// A plural message is three ids in a row, ...One, ...Few, ...Other: the forms that the interface
// language's plural rule picks for a count ({n}); a language without a "few" form repeats "other".
enum class EditorText : uint16_t {
    // Project files and tabs.
    Opened,                  // "Opened": the first undo step of every tab
    Untitled,                // "Untitled": the name of a document without a file name
    Recovered,               // "{name} (recovered)": the name of a tab restored from its journal
    ProjectCannotBeOpened,   // "The project cannot be opened."
    ProjectIsNewer,          // "This project was saved by a newer version. Update the app to open it."
    ProjectOfOtherApp,       // "This file belongs to another app."
    ProjectTooLarge,         // "The project is larger than this app can open safely."
    EditTooLargeToSave,      // "That change would make the project too large to save."
    EditWouldDamageProject,  // "That change would damage the project, so it was not made."

    // Undo history.
    Undo,      // "Undo"
    Redo,      // "Redo"
    UndoStep,  // "Undo {step}"
    RedoStep,  // "Redo {step}"

    // The refusals of the editing operations, in the order of their EditError values 0 to 9.
    NoClipAtPlayhead,       // "There is no clip at the playhead."
    NoCutNearPlayhead,      // "There is no cut near the playhead."
    TrackLocked,            // "That track is locked. Unlock it first."
    NoRoom,                 // "There is no room for that there."
    PlayheadNotInsideClip,  // "The playhead is not inside the clip."
    SelectVideoClip,        // "Select a video clip first."
    SetInAndOut,            // "First set In and Out (I and O)."
    OpenSourceFile,         // "First open a file from the media panel."
    NothingToChange,        // "There is nothing to change."
    ClipMediaMissing,       // "The media file of this clip is missing."

    // Undo step labels of the editing operations.
    Insert,               // "Insert"
    Overwrite,            // "Overwrite"
    RemoveRange,          // "Remove range"
    RemoveRangeCloseGap,  // "Remove range and close gap"
    ColourOrEffectClip,   // "Colour or effect clip"
    Title,                // "Title"
    Transition,           // "Transition"
    Split,                // "Split"
    RemoveTransition,     // "Remove transition"
    DeleteMarker,         // "Delete marker"
    Delete,               // "Delete"
    DeleteAndCloseGap,    // "Delete and close gap"
    MarkIn,               // "Mark In"
    MarkOut,              // "Mark Out"
    AddTrack,             // "Add track"
    ImportTimeline,       // "Import timeline"
    Transcribe,           // "Transcribe"
    Trim,                 // "Trim"
    MoveClips,            // "Move clips"
    MoveCut,              // "Move cut"
    ChangeShownPart,      // "Change shown part"
    SlideClip,            // "Slide clip"
    AddClip,              // "Add clip"
    TrackSoundEffects,    // "Track sound effects"

    // Names and messages of the editing commands.
    ColourClip,                  // "Colour clip": the name of a new colour matte
    EffectClip,                  // "Effect clip": the name of a new adjustment layer
    FirstSequence,               // "Sequence 1": the sequence of a project made for an import
    YourTitle,                   // "Your title": the text of a title made with the text tool
    Deleted,                     // "Deleted."
    Copied,                      // "Copied."
    SelectSoundClip,             // "Select a sound clip first."
    TimelineUnreadable,          // "That timeline file cannot be read."
    TimelineImported,            // "Timeline imported."
    TimelineImportedNotesOne,    // "Timeline imported; {n} thing could not be carried over."
    TimelineImportedNotesFew,    // "Timeline imported; {n} things could not be carried over."
    TimelineImportedNotesOther,  // "Timeline imported; {n} things could not be carried over."

    // Menus of the menu bar.
    MenuEdit,  // "Edit"
    MenuClip,  // "Clip"
    MenuSequence,  // "Sequence"
    MenuTitlesCaptions,  // "Titles and Captions"
    MenuPlayback,  // "Playback"
    NewProjectEllipsis,  // "New Project…"
    NewSequenceEllipsis,  // "New Sequence…"
    StartScreen,  // "Start Screen"
    OpenEllipsis,  // "Open…"
    OpenDemoProject,  // "Open the demo project"
    ImportMediaEllipsis,  // "Import Media…"
    ImportTimelineEllipsis,  // "Import Timeline from Another Editor…"
    FindMissingFiles,  // "Find missing files"
    Save,  // "Save"
    SaveAsEllipsis,  // "Save As…"
    Export,  // "Export"
    SaveFrameAsPicture,  // "Save Frame as Picture…"
    ExportTimelineOther,  // "Export Timeline for Another Editor…"
    ExportTimelinePremiere,  // "Export Timeline for Premiere Pro…"
    ExportQueue,  // "Export Queue"
    Cut,  // "Cut"
    Copy,  // "Copy"
    Paste,  // "Paste"
    PasteSettings,  // "Paste Settings"
    Duplicate,  // "Duplicate"
    DeleteAndCloseGapMenu,  // "Delete and Close Gap"
    SelectAll,  // "Select All"
    SelectNone,  // "Select None"
    SplitAtPlayhead,  // "Split at Playhead"
    SplitAllTracks,  // "Split All Tracks at Playhead"
    SpeedEllipsis,  // "Speed…"
    FreezeFrame,  // "Freeze Frame"
    LinkOrUnlink,  // "Link or Unlink Picture and Sound"
    SwitchClipOnOff,  // "Switch Clip On or Off"
    CombineIntoOneClip,  // "Combine into One Clip"
    CutAtSceneChanges,  // "Cut at Scene Changes"
    MakeAsLoud,  // "Make the selected clips as loud as possible"
    MakeEquallyLoud,  // "Make the selected clips equally loud"
    CopyColourToOthers,  // "Copy colour to the other selected clips"
    ResetColour,  // "Reset colour"
    UseColourFile,  // "Use a Colour File…"
    SequenceSettingsEllipsis,  // "Sequence Settings…"
    RemoveInOutLeaveGap,  // "Remove In to Out, leave the gap"
    RemoveInOutCloseGap,  // "Remove In to Out, close the gap"
    TrimStartToPlayhead,  // "Trim Start to Playhead"
    TrimEndToPlayhead,  // "Trim End to Playhead"
    MoveNearestCut,  // "Move Nearest Cut to Playhead"
    MarkClipUnderPlayhead,  // "Mark the Clip Under the Playhead"
    ClearInAndOut,  // "Clear In and Out"
    AddMarker,  // "Add Marker"
    AddDefaultTransition,  // "Add the Default Transition"
    AddSoundCrossfade,  // "Add a Sound Crossfade"
    AddVideoTrack,  // "Add Video Track"
    AddSoundTrack,  // "Add Sound Track"
    Snap,  // "Snap"
    PictureAndSoundTogether,  // "Picture and sound together"
    NewTitle,  // "New Title"
    AddCaption,  // "Add Caption"
    ImportCaptionsEllipsis,  // "Import Captions…"
    ExportCaptionsEllipsis,  // "Export Captions…"
    DeleteAllCaptions,  // "Delete All Captions"
    Play,  // "Play"
    PlayBackwards,  // "Play Backwards"
    Stop,  // "Stop"
    PlayForwards,  // "Play Forwards"
    PreviousFrame,  // "Previous frame"
    NextFrame,  // "Next frame"
    PreviousCut,  // "Previous Cut"
    NextCut,  // "Next Cut"
    GoToStart,  // "Go to Start"
    GoToEnd,  // "Go to End"
    GoToIn,  // "Go to In"
    GoToOut,  // "Go to Out"
    PlayInALoop,  // "Play in a loop"
    WorkspaceEdit,  // "Edit"
    WorkspaceColour,  // "Colour"
    WorkspaceSound,  // "Sound"
    WorkspaceCaptions,  // "Captions"
    ZoomIn,  // "Zoom in"
    ZoomOut,  // "Zoom out"
    ShowEverything,  // "Show everything"
    SafeAreas,  // "Safe areas"
    FullScreen,  // "Full Screen"

    kCount
};

inline constexpr size_t kEditorTextCount = static_cast<size_t>(EditorText::kCount);

}  // namespace l10n
