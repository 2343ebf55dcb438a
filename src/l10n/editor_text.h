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

    kCount
};

inline constexpr size_t kEditorTextCount = static_cast<size_t>(EditorText::kCount);

}  // namespace l10n
