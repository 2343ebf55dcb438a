#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kEditorTextCount>;

constexpr Table kEnglish = {
    "Opened",  // Opened
    "Untitled",  // Untitled
    "{name} (recovered)",  // Recovered
    "The project cannot be opened.",  // ProjectCannotBeOpened
    "This project was saved by a newer version. Update the app to open it.",  // ProjectIsNewer
    "This file belongs to another app.",  // ProjectOfOtherApp
    "The project is larger than this app can open safely.",  // ProjectTooLarge
    "That change would make the project too large to save.",  // EditTooLargeToSave
    "That change would damage the project, so it was not made.",  // EditWouldDamageProject
    "Undo",  // Undo
    "Redo",  // Redo
    "Undo {step}",  // UndoStep
    "Redo {step}",  // RedoStep
    "There is no clip at the playhead.",  // NoClipAtPlayhead
    "There is no cut near the playhead.",  // NoCutNearPlayhead
    "That track is locked. Unlock it first.",  // TrackLocked
    "There is no room for that there.",  // NoRoom
    "The playhead is not inside the clip.",  // PlayheadNotInsideClip
    "Select a video clip first.",  // SelectVideoClip
    "First set In and Out (I and O).",  // SetInAndOut
    "First open a file from the media panel.",  // OpenSourceFile
    "There is nothing to change.",  // NothingToChange
    "The media file of this clip is missing.",  // ClipMediaMissing
    "Insert",  // Insert
    "Overwrite",  // Overwrite
    "Remove range",  // RemoveRange
    "Remove range and close gap",  // RemoveRangeCloseGap
    "Colour or effect clip",  // ColourOrEffectClip
    "Title",  // Title
    "Transition",  // Transition
    "Split",  // Split
    "Remove transition",  // RemoveTransition
    "Delete marker",  // DeleteMarker
    "Delete",  // Delete
    "Delete and close gap",  // DeleteAndCloseGap
    "Mark In",  // MarkIn
    "Mark Out",  // MarkOut
    "Add track",  // AddTrack
    "Import timeline",  // ImportTimeline
    "Transcribe",  // Transcribe
    "Trim",  // Trim
    "Move clips",  // MoveClips
    "Move cut",  // MoveCut
    "Change shown part",  // ChangeShownPart
    "Slide clip",  // SlideClip
    "Add clip",  // AddClip
    "Track sound effects",  // TrackSoundEffects
    "Colour clip",  // ColourClip
    "Effect clip",  // EffectClip
    "Sequence 1",  // FirstSequence
    "Your title",  // YourTitle
    "Deleted.",  // Deleted
    "Copied.",  // Copied
    "Select a sound clip first.",  // SelectSoundClip
    "That timeline file cannot be read.",  // TimelineUnreadable
    "Timeline imported.",  // TimelineImported
    "Timeline imported; {n} thing could not be carried over.",  // TimelineImportedNotesOne
    "Timeline imported; {n} things could not be carried over.",  // TimelineImportedNotesFew
    "Timeline imported; {n} things could not be carried over.",  // TimelineImportedNotesOther
    "Edit",  // MenuEdit
    "Clip",  // MenuClip
    "Sequence",  // MenuSequence
    "Titles and Captions",  // MenuTitlesCaptions
    "Playback",  // MenuPlayback
    "New Project…",  // NewProjectEllipsis
    "New Sequence…",  // NewSequenceEllipsis
    "Start Screen",  // StartScreen
    "Open…",  // OpenEllipsis
    "Open the demo project",  // OpenDemoProject
    "Import Media…",  // ImportMediaEllipsis
    "Projects",  // FilterProjects
    "Media files",  // FilterMedia
    "All files",  // FilterAllFiles
    "Import Timeline from Another Editor…",  // ImportTimelineEllipsis
    "Find missing files",  // FindMissingFiles
    "Save",  // Save
    "Save As…",  // SaveAsEllipsis
    "Export",  // Export
    "Save Frame as Picture…",  // SaveFrameAsPicture
    "Export Timeline for Another Editor…",  // ExportTimelineOther
    "Export Timeline for Premiere Pro…",  // ExportTimelinePremiere
    "Export Queue",  // ExportQueue
    "Cut",  // Cut
    "Copy",  // Copy
    "Paste",  // Paste
    "Paste Settings",  // PasteSettings
    "Duplicate",  // Duplicate
    "Delete and Close Gap",  // DeleteAndCloseGapMenu
    "Select All",  // SelectAll
    "Select None",  // SelectNone
    "Split at Playhead",  // SplitAtPlayhead
    "Split All Tracks at Playhead",  // SplitAllTracks
    "Speed…",  // SpeedEllipsis
    "Freeze Frame",  // FreezeFrame
    "Link or Unlink Picture and Sound",  // LinkOrUnlink
    "Switch Clip On or Off",  // SwitchClipOnOff
    "Combine into One Clip",  // CombineIntoOneClip
    "Cut at Scene Changes",  // CutAtSceneChanges
    "Make the selected clips as loud as possible",  // MakeAsLoud
    "Make the selected clips equally loud",  // MakeEquallyLoud
    "Copy colour to the other selected clips",  // CopyColourToOthers
    "Reset colour",  // ResetColour
    "Use a Colour File…",  // UseColourFile
    "Sequence Settings…",  // SequenceSettingsEllipsis
    "Remove In to Out, leave the gap",  // RemoveInOutLeaveGap
    "Remove In to Out, close the gap",  // RemoveInOutCloseGap
    "Trim Start to Playhead",  // TrimStartToPlayhead
    "Trim End to Playhead",  // TrimEndToPlayhead
    "Move Nearest Cut to Playhead",  // MoveNearestCut
    "Mark the Clip Under the Playhead",  // MarkClipUnderPlayhead
    "Clear In and Out",  // ClearInAndOut
    "Add Marker",  // AddMarker
    "Add the Default Transition",  // AddDefaultTransition
    "Add a Sound Crossfade",  // AddSoundCrossfade
    "Add Video Track",  // AddVideoTrack
    "Add Sound Track",  // AddSoundTrack
    "Snap",  // Snap
    "Picture and sound together",  // PictureAndSoundTogether
    "New Title",  // NewTitle
    "Add Caption",  // AddCaption
    "Import Captions…",  // ImportCaptionsEllipsis
    "Export Captions…",  // ExportCaptionsEllipsis
    "Delete All Captions",  // DeleteAllCaptions
    "Play",  // Play
    "Play Backwards",  // PlayBackwards
    "Stop",  // Stop
    "Play Forwards",  // PlayForwards
    "Previous frame",  // PreviousFrame
    "Next frame",  // NextFrame
    "Previous Cut",  // PreviousCut
    "Next Cut",  // NextCut
    "Go to Start",  // GoToStart
    "Go to End",  // GoToEnd
    "Go to In",  // GoToIn
    "Go to Out",  // GoToOut
    "Play in a loop",  // PlayInALoop
    "Edit",  // WorkspaceEdit
    "Colour",  // WorkspaceColour
    "Sound",  // WorkspaceSound
    "Captions",  // WorkspaceCaptions
    "Zoom in",  // ZoomIn
    "Zoom out",  // ZoomOut
    "Show everything",  // ShowEverything
    "Safe areas",  // SafeAreas
    "Full Screen",  // FullScreen
    "Blur",  // EffectBlur
    "Motion streaks",  // EffectMotionStreaks
    "Hide an area",  // EffectHideArea
    "Sharpen",  // EffectSharpen
    "Black and white",  // EffectBlackWhite
    "Old photo",  // EffectOldPhoto
    "Tint",  // EffectTint
    "Brightness and contrast",  // EffectBrightnessContrast
    "Negative",  // EffectNegative
    "Fewer tones",  // EffectFewerTones
    "Mosaic",  // EffectMosaic
    "Glow",  // EffectGlow
    "Pencil sketch",  // EffectPencilSketch
    "Film grain",  // EffectFilmGrain
    "Shadow",  // EffectShadow
    "Swirl",  // EffectSwirl
    "Bulge",  // EffectBulge
    "Mirror",  // EffectMirror
    "Remove green screen",  // EffectRemoveGreenScreen
    "Remove background",  // EffectRemoveBackground
    "Remove dark parts",  // EffectRemoveDarkParts
    "Oval cut-out",  // EffectOvalCutout
    "Dark corners",  // EffectDarkCorners
    "Cinema bars",  // EffectCinemaBars
    "Spin blur",  // EffectSpinBlur
    "Zoom blur",  // EffectZoomBlur
    "Remove grain",  // EffectRemoveGrain
    "Warm or cool filter",  // EffectWarmCoolFilter
    "Two colours",  // EffectTwoColours
    "Waves",  // EffectWaves
    "Wobble",  // EffectWobble
    "Repeat",  // EffectRepeat
    "Slide and wrap",  // EffectSlideWrap
    "Lens flare",  // EffectLensFlare
    "Sparkles",  // EffectSparkles
    "Shrink or grow edge",  // EffectShrinkGrowEdge
    "Hide from one side",  // EffectHideFromSide
    "Hide like a clock",  // EffectHideLikeClock
    "Hide in blocks",  // EffectHideInBlocks
    "Light and colour",  // EffectLightColour
    "Look",  // EffectLook
    "Curves",  // EffectCurves
    "Colour file",  // EffectColourFile
    "Softens the whole picture.",  // EffectBlurAbout
    "Streaks the picture in one direction, as if it moved fast.",  // EffectMotionStreaksAbout
    "Turns a box into large pixels, for faces and number plates.",  // EffectHideAreaAbout
    "Makes edges crisper.",  // EffectSharpenAbout
    "Takes the colour out.",  // EffectBlackWhiteAbout
    "Warm brown tones like an old print.",  // EffectOldPhotoAbout
    "Washes the picture in one colour.",  // EffectTintAbout
    "Lighter or darker, flatter or punchier.",  // EffectBrightnessContrastAbout
    "Turns every colour into its opposite.",  // EffectNegativeAbout
    "Fewer, flatter colours like a printed poster.",  // EffectFewerTonesAbout
    "Breaks the whole picture into large squares.",  // EffectMosaicAbout
    "Bright parts shine softly.",  // EffectGlowAbout
    "Draws only the outlines.",  // EffectPencilSketchAbout
    "Adds fine grain like film.",  // EffectFilmGrainAbout
    "A soft shadow behind the clip, for picture in picture.",  // EffectShadowAbout
    "Spins the middle of the picture.",  // EffectSwirlAbout
    "Pushes the middle out or pulls it in.",  // EffectBulgeAbout
    "Flips the picture left to right.",  // EffectMirrorAbout
    "Makes one colour see-through, so the track below shows.",  // EffectRemoveGreenScreenAbout
    "Keeps the people in the clip and makes everything else see-through. Runs on this computer.",  // EffectRemoveBackgroundAbout
    "Makes dark parts see-through, for fire, smoke and light effects.",  // EffectRemoveDarkPartsAbout
    "Shows only an oval of the clip.",  // EffectOvalCutoutAbout
    "Darkens the edges to draw the eye in.",  // EffectDarkCornersAbout
    "Black bars at the top and bottom for a wide look.",  // EffectCinemaBarsAbout
    "Blurs the picture round a point as if it were spinning.",  // EffectSpinBlurAbout
    "Streaks the picture out from a point, like rushing forward.",  // EffectZoomBlurAbout
    "Calms grainy video from dark rooms and keeps the edges sharp.",  // EffectRemoveGrainAbout
    "Lays a coloured glass over the picture: orange warms it, blue cools it.",  // EffectWarmCoolFilterAbout
    "Paints the dark parts in one colour and the light parts in another.",  // EffectTwoColoursAbout
    "Moves the picture in waves, like seen through water.",  // EffectWavesAbout
    "Wobbles the picture unevenly, like hot air over a road.",  // EffectWobbleAbout
    "Shrinks the picture and repeats it side by side.",  // EffectRepeatAbout
    "Slides the picture; what leaves one side comes back on the other.",  // EffectSlideWrapAbout
    "Adds a bright light with a ring and reflections, as when filming into the sun.",  // EffectLensFlareAbout
    "Shoots little glowing dots out of a point.",  // EffectSparklesAbout
    "After a background is cut out, trims a thin fringe off the edges, or grows them back.",  // EffectShrinkGrowEdgeAbout
    "Hides the picture behind an edge moving across it. Add keyframes to How far to wipe it in or out.",  // EffectHideFromSideAbout
    "Hides the picture like a clock hand sweeping round.",  // EffectHideLikeClockAbout
    "Hides the picture block by block in a random order.",  // EffectHideInBlocksAbout
    "Fix how bright, warm and colourful the clip looks. Also called Lumetri, basic correction.",  // EffectLightColourAbout
    "A ready-made colour style. Also called creative look or LUT.",  // EffectLookAbout
    "Drag points to shape dark, middle and bright tones.",  // EffectCurvesAbout
    "Applies a .cube colour file from a camera maker or colourist.",  // EffectColourFileAbout
    "Strength",  // EffectLabelStrength
    "Angle",  // EffectLabelAngle
    "Left to right",  // EffectLabelLeftToRight
    "Top to bottom",  // EffectLabelTopToBottom
    "Width",  // EffectLabelWidth
    "Height",  // EffectLabelHeight
    "Pixel size",  // EffectLabelPixelSize
    "Colour",  // EffectLabelColour
    "Brightness",  // EffectLabelBrightness
    "Contrast",  // EffectLabelContrast
    "Colours",  // EffectLabelColours
    "Size",  // EffectLabelSize
    "Reach",  // EffectLabelReach
    "Distance",  // EffectLabelDistance
    "Soft edge",  // EffectLabelSoftEdge
    "Opacity",  // EffectLabelOpacity
    "Background colour",  // EffectLabelBackgroundColour
    "Range",  // EffectLabelRange
    "Darkness",  // EffectLabelDarkness
    "Outside instead",  // EffectLabelOutsideInstead
    "Bar height",  // EffectLabelBarHeight
    "Colour of the dark parts",  // EffectLabelDarkPartsColour
    "Colour of the light parts",  // EffectLabelLightPartsColour
    "Speed",  // EffectLabelSpeed
    "Copies across",  // EffectLabelCopiesAcross
    "How many",  // EffectLabelHowMany
    "Trim",  // EffectLabelTrim
    "How far",  // EffectLabelHowFar
    "Exposure",  // EffectLabelExposure
    "Bright areas",  // EffectLabelBrightAreas
    "Dark areas",  // EffectLabelDarkAreas
    "Whites",  // EffectLabelWhites
    "Blacks",  // EffectLabelBlacks
    "Warmth",  // EffectLabelWarmth
    "Green to pink",  // EffectLabelGreenToPink
    "Colour strength",  // EffectLabelColourStrength
    "Gentle colour",  // EffectLabelGentleColour
    "Faded",  // EffectLabelFaded
    "Sharpness",  // EffectLabelSharpness
    "Dark corners",  // EffectLabelDarkCorners
    "Look",  // EffectLabelLook
    "Blur and sharpen",  // EffectCategoryBlurSharpen
    "Colour",  // EffectCategoryColour
    "Style",  // EffectCategoryStyle
    "Bend and twist",  // EffectCategoryBendTwist
    "Light and shadow",  // EffectCategoryLightShadow
    "Cut out a background",  // EffectCategoryCutOut
    "Frame",  // EffectCategoryFrame
    "Reveal and hide",  // EffectCategoryRevealHide
    "Same as the sequence",  // ExportChoiceSame
    "Smaller file",  // ExportChoiceSmall
    "TikTok",  // ExportChoiceTikTok
    "For further editing",  // ExportChoiceProRes
    "Reels and Shorts",  // ExportChoiceVertical
    "Web, small",  // ExportChoiceWebSmall
    "4K master",  // ExportChoiceMaster4k
    "YouTube 4K",  // ExportChoiceYouTube4k
    "With transparency",  // ExportChoiceTransparent
    "YouTube",  // ExportChoiceYouTube
    "Instagram feed",  // ExportChoiceInstagramFeed
    "Sound only",  // ExportChoiceSoundOnly
    "Widescreen 4K",  // SequenceFormatWidescreen4k
    "Widescreen 720p",  // SequenceFormatWidescreen720p
    "Square",  // SequenceFormatSquare
    "Vertical (Reels, Shorts, TikTok)",  // SequenceFormatVertical
    "Portrait 4:5 (Instagram feed)",  // SequenceFormatPortrait
    "Widescreen HD",  // SequenceFormatWidescreenHd
    "{w} × {h}, {fps} frames a second",  // SequenceSizeRate
    "There is nothing in the timeline to export yet.",  // NothingToExport
    "Aurora Trip",  // DemoProjectName
    "Over the fjord",  // DemoShot1
    "The green curtain",  // DemoShot2
    "Light on the lake",  // DemoShot3
    "Dawn",  // DemoShot4
    "Narrator",  // DemoNarrator
    "Music",  // DemoMusic
    "We drove north until the roads ran out.",  // DemoCaption1
    "Then the sky began to move.",  // DemoCaption2
    "Green light, folding like a curtain over the water.",  // DemoCaption3
    "By dawn, it was gone. We are going back.",  // DemoCaption4
    "This kind of file cannot be opened here.",  // CannotOpenKind
    "Saved as {name}",  // SavedAs
    "The project could not be saved: {reason}",  // CouldNotSave
    "Save the changes to “{name}”?",  // SaveChangesTo
    "Don’t Save",  // DontSave
    "Replace “{name}”?",  // ReplaceFile
    "Replace",  // Replace
    "Importing…",  // SaveStateImporting
    "Not saved yet",  // SaveStateNotSavedYet
    "Saved",  // SaveStateSaved
    "Edited",  // SaveStateEdited
    "Edited, kept safe",  // SaveStateEditedKeptSafe
    "Home",  // Home
    "Back to the start screen. Your open projects stay open.",  // HomeHelp
    "Help",  // Help
    "The tour, shortcuts and the user guide.",  // HelpHelp
    "Save a copy of the video for sharing, the web or further editing.",  // ExportHelp
    "Simple",  // ModeSimple
    "Advanced",  // ModeAdvanced
    "Simple shows the tools most people need. Advanced shows every tool and panel.",  // ModeHelp
    "Exporting {n}%",  // ExportingPercent
    "Cut clips together, add titles and effects.",  // WorkspaceEditHelp
    "Fix and style the colours of the selected clip.",  // WorkspaceColourHelp
    "Volume of each track, music under speech, loudness.",  // WorkspaceSoundHelp
    "Write, import and export captions.",  // WorkspaceCaptionsHelp
    "No project is open.",  // NoProjectOpen
    "Select",  // ToolSelect
    "Click to select clips, drag to move them, drag an edge to trim.",  // ToolSelectHelp
    "Split",  // ToolRazor
    "Click a clip to cut it in two there.",  // ToolRazorHelp
    "Clips snap to cuts, markers and the playhead while you drag.",  // SnapHelp
    "Cuts the selected clips, or every track, where the playhead is.",  // SplitHelp
    "Source",  // MonitorSource
    "Timeline",  // MonitorTimeline
    "Select everything after",  // ToolForward
    "Click a track to select every clip from there on; with Shift, on every track.",  // ToolForwardHelp
    "Trim and close the gap",  // ToolRipple
    "Drag a clip edge; everything after it moves along.",  // ToolRippleHelp
    "Move a cut",  // ToolRoll
    "Drag the cut between two clips: one gets longer, the other shorter.",  // ToolRollHelp
    "Speed by dragging",  // ToolStretch
    "Drag a clip edge to make it play faster or slower so it fits.",  // ToolStretchHelp
    "Change which part plays",  // ToolSlip
    "Drag inside a clip to show an earlier or later part of it, same place and length.",  // ToolSlipHelp
    "Slide between neighbours",  // ToolSlide
    "Drag a clip along; the clips beside it get longer or shorter to make room.",  // ToolSlideHelp
    "Scroll",  // ToolHand
    "Drag to scroll the timeline.",  // ToolHandHelp
    "Text",  // ToolText
    "Click in the timeline to add a title there.",  // ToolTextHelp
    "Added to the export queue.",  // AddedToExportQueue
    "Export finished: {name}",  // ExportFinished
    "Export finished: {name}, but without fast start: it plays only once it has fully loaded.",  // ExportFinishedSlowStart
    "The export failed: {reason}",  // ExportFailed
    "Export cancelled.",  // ExportCancelled
    "Unsaved work was found",  // UnsavedWorkFound
    "{app} closed before {name} was saved. Open what was kept?",  // ClosedBeforeSaved
    "Open",  // OpenKept
    "Throw away",  // ThrowAway
    "Decide later",  // DecideLater
    "backwards",  // ClipBackwards
    "still",  // ClipStill
    "missing",  // ClipMissing
    "Drag clips here from the media panel, or drop files from your folders.",  // TimelineEmptyHint
    "Captions",  // TrackCaptions
    "Hide captions",  // HideCaptions
    "Show captions",  // ShowCaptions
    "Where new clips go",  // WhereNewClipsGo
    "Click to make this the track that inserting, overwriting and pasting use.",  // WhereNewClipsGoHelp
    "Video",  // TrackVideo
    "Above the video",  // TrackAboveVideo
    "Sound",  // TrackSound
    "Speech",  // TrackSpeech
    "Music",  // TrackMusic
    "Sound effects",  // RoleSoundEffects
    "Background sound",  // TrackBackgroundSound
    "Hide this track",  // HideThisTrack
    "Show this track",  // ShowThisTrack
    "Mute",  // MuteTrack
    "Turn the sound on",  // UnmuteTrack
    "Solo",  // SoloTrack
    "Hear only this track (and other solo tracks).",  // SoloTrackHelp
    "Unlock this track",  // UnlockThisTrack
    "Lock this track",  // LockThisTrack
    "A locked track cannot change; edits on other tracks leave it alone.",  // LockTrackHelp
    "Delete track",  // DeleteTrack
    "Show or hide track",  // ShowOrHideTrack
    "Lock or unlock track",  // LockOrUnlockTrack
    "Track volume",  // TrackVolumeStep
    "Music under speech",  // MusicUnderSpeech
    "Track kind",  // TrackKindStep
    "Make loud",  // MakeLoud
    "Equal loudness",  // EqualLoudness
    "The loudness could not be measured.",  // LoudnessNotMeasured
    "{n} file imported",  // FilesImportedOne
    "{n} files imported",  // FilesImportedFew
    "{n} files imported",  // FilesImportedOther
    "These files cannot be read: {names}",  // FilesCannotBeRead
    "No media file is missing.",  // NoMediaMissing
    "No missing file was found there.",  // NoMissingFileFound
    "{n} file found again",  // FilesFoundAgainOne
    "{n} files found again",  // FilesFoundAgainFew
    "{n} files found again",  // FilesFoundAgainOther
    "Look in this folder",  // LookInThisFolder
    "The demo project could not be made: {error}",  // DemoCouldNotBeMade
    "Import",  // ImportStep
    "Find files",  // FindFilesStep
    "Some media files are missing. Use Find missing files to point the project at them.",  // MediaFilesMissing
    "Look at it",  // MediaLookAtIt
    "Add to the end",  // MediaAddToEnd
    "Put at the playhead",  // MediaPutAtPlayhead
    "Show in folder",  // ShowInFolder
    "Remove from project",  // RemoveFromProject
    "This file is used in the timeline. Delete its clips first.",  // MediaInUse
    "Blend",  // BlendStep
    "Find out by itself",  // FindOutByItself
    "Title look",  // TitleLook
    "Sequences",  // Sequences
    "The timelines of this project; combined clips are sequences too.",  // SequencesHelp
    "Position",  // Position
    "Frames per second the program monitor shows while playing.",  // FpsHelp
    "The file you opened from the media panel. Mark the part you want, then insert it.",  // MonitorSourceHelp
    "What the timeline plays at the playhead. Also called the program monitor.",  // MonitorTimelineHelp
    "Start of the part you want",  // StartOfPartYouWant
    "End of the part you want",  // EndOfPartYouWant
    "Puts the marked part at the playhead and pushes later clips along.",  // InsertHelp
    "Puts the marked part at the playhead over what is there.",  // OverwriteHelp
    "Takes the marked range out of every unlocked track and leaves a gap.",  // LiftHelp
    "Takes the marked range out and pulls later clips in.",  // ExtractHelp
    "Saves the picture at the playhead as a PNG file.",  // ExportFrameHelp
    "Shows where text stays clear of the edges, phone buttons and captions.",  // SafeAreasHelp
    "Sound level",  // SoundLevel
    "Left and right while it plays. Red means too loud.",  // SoundLevelHelp
    "Go to a time",  // GoToATime
    "Click, type a time like 1:20 or 00:01:20:05 and press Return.",  // GoToATimeHelp
    "of {total}",  // OfTotal
    "That is not a time this sequence can show.",  // NotATimeOfSequence
    "Pause",  // Pause
    "Space plays and pauses. J, K and L shuttle back, stop and forward; press again to go faster.",  // PlayHelp
    "Plays the In to Out range, or everything, over and over.",  // LoopHelp
    "Marks a moment at the playhead to find it again.",  // AddMarkerHelp
    "Clicking a video clip selects its sound too, so they move together.",  // LinkedHelp
    "A new track on top, for titles, logos or picture in picture.",  // AddVideoTrackHelp
    "Captions from a file or typed in, shown in the picture or exported.",  // CaptionsHelp
    "Zooms so the whole sequence fits.",  // ZoomFitHelp
    "Press {keys} to split at the playhead. Drag an edge to trim.",  // HintSelect
    "Click a track. Shift picks every track.",  // HintForward
    "Drag the start or end of a clip.",  // HintEdgeDrag
    "Drag where two clips meet.",  // HintRoll
    "Drag inside a clip left or right.",  // HintInsideDrag
    "Click a clip where it should be cut. Alt cuts only that clip.",  // HintRazor
    "Drag left or right to scroll.",  // HintHand
    "Click where the title should start.",  // HintText
    "Editing",  // SettingsEditing
    "Start in Advanced mode",  // StartInAdvancedMode
    "Every tool, the trim tools and keyframes. Simple shows the essentials.",  // StartInAdvancedModeHelp
    "Size of new projects",  // SizeOfNewProjects
    "Used when you drop files on the start screen.",  // SizeOfNewProjectsHelp
    "Default transition",  // DefaultTransition
    "What the default transition command puts on a cut.",  // DefaultTransitionHelp
    "Transition length",  // TransitionLength
    "Snap while dragging",  // SnapWhileDragging
    "Clips snap to cuts, markers and the playhead.",  // SnapWhileDraggingHelp
    "Select picture and sound together",  // SelectPictureAndSound
    "Clicking a video clip also selects its sound.",  // SelectPictureAndSoundHelp
    "Keep a backup when saving",  // KeepBackupWhenSaving
    "The previous project file stays beside it as a .bak copy.",  // KeepBackupWhenSavingHelp
    "Crossfade",  // TransitionCrossfade
    "Fade through black",  // TransitionFadeBlack
    "Fade through white",  // TransitionFadeWhite
    "Wipe",  // TransitionWipe
    "Push",  // TransitionPush
    "Nothing has been copied yet.",  // NothingCopiedYet
    "Timeline saved; {n} thing the format cannot hold was left out.",  // TimelineSavedNotesOne
    "Timeline saved; {n} things the format cannot hold were left out.",  // TimelineSavedNotesFew
    "Timeline saved; {n} things the format cannot hold were left out.",  // TimelineSavedNotesOther
    "The timeline could not be saved: {reason}",  // TimelineNotSaved
    "Frame",  // FrameFileStem
    "Frame saved.",  // FrameSaved
    "The frame could not be saved: {reason}",  // FrameNotSaved
    "Looking for scene changes…",  // LookingForSceneChanges
    "No scene changes were found.",  // NoSceneChanges
    "Cut at scene changes",  // CutAtSceneChangesStep
    "Cut at {n} scene change",  // CutAtSceneChangesOne
    "Cut at {n} scene changes",  // CutAtSceneChangesFew
    "Cut at {n} scene changes",  // CutAtSceneChangesOther
    "New caption",  // NewCaption
    "Caption",  // CaptionStep
    "Delete all captions",  // DeleteAllCaptionsStep
    "Import captions",  // ImportCaptionsStep
    "{n} caption added",  // CaptionsAddedOne
    "{n} captions added",  // CaptionsAddedFew
    "{n} captions added",  // CaptionsAddedOther
    "There are no captions yet.",  // NoCaptionsYet
    "The captions could not be saved: {reason}",  // CaptionsNotSaved
    "Export the video",  // ExportSheetTitle
    "The video is {duration} long.",  // VideoLength
    "Made for",  // MadeFor
    "Not available on this computer",  // NotAvailableHere
    "Which part",  // WhichPart
    "All of it",  // AllOfIt
    "In to Out",  // InToOutRange
    "Burn the captions into the picture",  // BurnCaptions
    "Add to queue",  // AddToQueue
    "Exports one after another while you keep editing.",  // AddToQueueHelp
    "Render Queue",  // RenderQueueName
    "Export…",  // ExportEllipsis
    "1080p, H.264, the safest choice for uploads",  // DescYouTube
    "3840 × 2160, HEVC, sharp on big screens",  // DescYouTube4k
    "Portrait 4:5, 1080 × 1350",  // DescInstagramFeed
    "Vertical 9:16, 1080 × 1920",  // DescVertical
    "Vertical 9:16, up to 60 frames a second",  // DescTikTok
    "H.264 at the sequence size",  // DescSame
    "HEVC at the sequence size, about half the bytes",  // DescSmall
    "720p H.264 for e-mail and websites",  // DescWebSmall
    "3840 × 2160 at the highest quality, to keep or edit further",  // DescMaster4k
    "ProRes 422 in MOV at the sequence size",  // DescProRes
    "ProRes 4444, keeps see-through parts for other apps",  // DescTransparent
    "AAC in M4A, for a podcast or a voice-over",  // DescSoundOnly
    "Pick where the video is going; the size and frame rate follow.",  // SequenceSheetHelp
    "Name",  // SheetName
    "Frames per second",  // FramesPerSecond
    "Create",  // SheetCreate
    "Apply",  // SheetApply
    "Sequence settings",  // UndoSequenceSettings
    "New sequence",  // UndoNewSequence
    "Select a clip first.",  // SelectClipFirst
    "Faster or slower, backwards, with the voice kept natural or not.",  // SpeedSheetHelp
    "Play backwards",  // SpeedPlayBackwards
    "Keep voices natural",  // KeepVoicesNatural
    "Move later clips along",  // MoveLaterClipsAlong
    "Nothing is waiting to export.",  // QueueEmpty
    "Waiting",  // QueueWaiting
    "Done",  // QueueDone
    "Cancelled",  // QueueCancelled
    "Cancel this export",  // CancelThisExport
    "There are no sound clips to listen to.",  // NoSoundClipsToListenTo
    "The sound could not be read.",  // SoundCouldNotBeRead
    "No speech was heard.",  // NoSpeechHeard
    "Speech to text stopped.",  // SpeechToTextStopped
    "Speech to text did not work: {reason}",  // SpeechToTextFailed
    "The video changed while listening, so the captions were not added. Transcribe again to match the new cut.",  // VideoChangedWhileListening
    "{n} caption written",  // CaptionsWrittenOne
    "{n} captions written",  // CaptionsWrittenFew
    "{n} captions written",  // CaptionsWrittenOther
    "Cut out words",  // CutOutWordsStep
    "Caption look",  // CaptionLookStep
    "Colour",  // ColourStep
    "Copy colour",  // CopyColourStep
    "Effect",  // EffectStep
    "Remove effect",  // RemoveEffectStep
    "Keyframe",  // KeyframeStep
    "Select more clips to copy the colour to.",  // SelectMoreClipsForColour
    "The colour file could not be used: {reason}",  // ColourFileNotUsed
    "The colour file is too large.",  // ColourFileTooLarge
    "Clip setting",  // StepClipSetting
    "Keyframe",  // StepKeyframe
    "Fade",  // StepFade
    "Size",  // StepSize
    "Slow zoom",  // StepSlowZoom
    "Cut off edges",  // StepCutOffEdges
    "Title text",  // StepTitleText
    "Mirror",  // StepMirror
    "The file of this item cannot be found.",  // MediaFileNotFound
    "Paste settings",  // PasteSettingsStep
    "Combine clips",  // CombineClips
    "Combined {n}",  // CombinedName
    "{n} combined clip could not be pasted into another project.",  // NestedNotPastedOne
    "{n} combined clips could not be pasted into another project.",  // NestedNotPastedFew
    "{n} combined clips could not be pasted into another project.",  // NestedNotPastedOther
    "Marker",  // MarkerStep
    "Marker {n}",  // MarkerN
    "Link picture and sound",  // LinkPictureAndSound
    "Unlink picture and sound",  // UnlinkPictureAndSound
    "Switch clip on or off",  // SwitchClipStep
    "Trim and close gap",  // TrimAndCloseGap
    "Freeze frame",  // FreezeFrameStep
    "Import your clips",  // GuideStepImport
    "Put them in the timeline",  // GuideStepPlace
    "Split where you want to cut",  // GuideStepSplit
    "Delete the parts you do not need",  // GuideStepDelete
    "Play it to check",  // GuideStepPlay
    "Add a title",  // GuideStepTitle
    "Add captions",  // GuideStepAddCaptions
    "Import or type the captions",  // GuideStepCaptionsImport
    "Drag clips into order",  // GuideStepArrange
    "Add transitions between clips",  // GuideStepTransition
    "Add music and let it step back for speech",  // GuideStepMusic
    "Touch up the colour",  // GuideStepColour
    "Export",  // GuideStepExport
    "Snapping on",  // SnappingOn
    "Snapping off",  // SnappingOff
    "Some clips cannot reach the target: their volume is at its limit.",  // LoudnessOutOfReach
    "The gap stays: another track has something there.",  // GapLeftOpen
    "Silent clips are left as they are: there is no sound to make louder.",  // SilentClipsLeft
    "Close the gap (cuts the music too)",  // CloseGapCutsMusic
    "“{name}” cannot be opened: {reason}.",  // NamedCannotBeOpened
    "the file is damaged",  // ReasonDamaged
    "the file is not there",  // ReasonNotThere
    "you are not allowed to read it",  // ReasonNoPermission
    "the file cannot be read",  // ReasonCannotRead
    "it was saved by a newer version of the app",  // ReasonNewer
    "it belongs to another app",  // ReasonOtherApp
    "it is larger than this app can open safely",  // ReasonTooLarge
    "it is not a video, sound or picture this app can read",  // ReasonNotMedia
    "Drop it on a video clip in the timeline.",  // DropOnVideoClip
};

constexpr Table kDeutsch = {
    "Geöffnet",  // Opened
    "Unbenannt",  // Untitled
    "{name} (wiederhergestellt)",  // Recovered
    "Das Projekt kann nicht geöffnet werden.",  // ProjectCannotBeOpened
    "Dieses Projekt wurde mit einer neueren Version gespeichert. Aktualisiere die App, um es zu öffnen.",  // ProjectIsNewer
    "Diese Datei gehört zu einer anderen App.",  // ProjectOfOtherApp
    "Das Projekt ist zu groß, um es in dieser App sicher zu öffnen.",  // ProjectTooLarge
    "Durch diese Änderung würde das Projekt zu groß zum Speichern.",  // EditTooLargeToSave
    "Diese Änderung würde das Projekt beschädigen und wurde daher nicht ausgeführt.",  // EditWouldDamageProject
    "Rückgängig",  // Undo
    "Wiederholen",  // Redo
    "Rückgängig: {step}",  // UndoStep
    "Wiederholen: {step}",  // RedoStep
    "An der Abspielposition liegt kein Clip.",  // NoClipAtPlayhead
    "In der Nähe der Abspielposition gibt es keinen Schnitt.",  // NoCutNearPlayhead
    "Diese Spur ist gesperrt. Entsperre sie zuerst.",  // TrackLocked
    "Dafür ist dort kein Platz.",  // NoRoom
    "Die Abspielposition liegt nicht im Clip.",  // PlayheadNotInsideClip
    "Wähle zuerst einen Videoclip aus.",  // SelectVideoClip
    "Setze zuerst In- und Out-Punkt (I und O).",  // SetInAndOut
    "Öffne zuerst eine Datei aus dem Medienbereich.",  // OpenSourceFile
    "Es gibt nichts zu ändern.",  // NothingToChange
    "Die Mediendatei dieses Clips fehlt.",  // ClipMediaMissing
    "Einfügen",  // Insert
    "Überschreiben",  // Overwrite
    "Bereich entfernen",  // RemoveRange
    "Bereich entfernen und Lücke schließen",  // RemoveRangeCloseGap
    "Farb- oder Effektclip",  // ColourOrEffectClip
    "Titel",  // Title
    "Übergang",  // Transition
    "Teilen",  // Split
    "Übergang entfernen",  // RemoveTransition
    "Marke löschen",  // DeleteMarker
    "Löschen",  // Delete
    "Löschen und Lücke schließen",  // DeleteAndCloseGap
    "In-Punkt setzen",  // MarkIn
    "Out-Punkt setzen",  // MarkOut
    "Spur hinzufügen",  // AddTrack
    "Zeitleiste importieren",  // ImportTimeline
    "Transkribieren",  // Transcribe
    "Trimmen",  // Trim
    "Clips verschieben",  // MoveClips
    "Schnitt verschieben",  // MoveCut
    "Gezeigten Ausschnitt ändern",  // ChangeShownPart
    "Clip schieben",  // SlideClip
    "Clip hinzufügen",  // AddClip
    "Toneffekte der Spur",  // TrackSoundEffects
    "Farbclip",  // ColourClip
    "Effektclip",  // EffectClip
    "Sequenz 1",  // FirstSequence
    "Dein Titel",  // YourTitle
    "Gelöscht.",  // Deleted
    "Kopiert.",  // Copied
    "Wähle zuerst einen Tonclip aus.",  // SelectSoundClip
    "Diese Zeitleistendatei kann nicht gelesen werden.",  // TimelineUnreadable
    "Zeitleiste importiert.",  // TimelineImported
    "Zeitleiste importiert; {n} Element konnte nicht übernommen werden.",  // TimelineImportedNotesOne
    "Zeitleiste importiert; {n} Elemente konnten nicht übernommen werden.",  // TimelineImportedNotesFew
    "Zeitleiste importiert; {n} Elemente konnten nicht übernommen werden.",  // TimelineImportedNotesOther
    "Bearbeiten",  // MenuEdit
    "Clip",  // MenuClip
    "Sequenz",  // MenuSequence
    "Titel und Untertitel",  // MenuTitlesCaptions
    "Wiedergabe",  // MenuPlayback
    "Neues Projekt…",  // NewProjectEllipsis
    "Neue Sequenz…",  // NewSequenceEllipsis
    "Startbildschirm",  // StartScreen
    "Öffnen…",  // OpenEllipsis
    "Das Demoprojekt öffnen",  // OpenDemoProject
    "Medien importieren…",  // ImportMediaEllipsis
    "Projekte",  // FilterProjects
    "Mediendateien",  // FilterMedia
    "Alle Dateien",  // FilterAllFiles
    "Zeitleiste aus einem anderen Programm importieren…",  // ImportTimelineEllipsis
    "Fehlende Dateien suchen",  // FindMissingFiles
    "Speichern",  // Save
    "Speichern unter…",  // SaveAsEllipsis
    "Exportieren",  // Export
    "Bild als Foto speichern…",  // SaveFrameAsPicture
    "Zeitleiste für ein anderes Programm exportieren…",  // ExportTimelineOther
    "Zeitleiste für Premiere Pro exportieren…",  // ExportTimelinePremiere
    "Exportwarteschlange",  // ExportQueue
    "Ausschneiden",  // Cut
    "Kopieren",  // Copy
    "Einfügen",  // Paste
    "Einstellungen einfügen",  // PasteSettings
    "Duplizieren",  // Duplicate
    "Löschen und Lücke schließen",  // DeleteAndCloseGapMenu
    "Alles auswählen",  // SelectAll
    "Nichts auswählen",  // SelectNone
    "Am Abspielkopf teilen",  // SplitAtPlayhead
    "Alle Spuren am Abspielkopf teilen",  // SplitAllTracks
    "Geschwindigkeit…",  // SpeedEllipsis
    "Standbild",  // FreezeFrame
    "Bild und Ton verbinden oder trennen",  // LinkOrUnlink
    "Clip ein- oder ausschalten",  // SwitchClipOnOff
    "Zu einem Clip zusammenfassen",  // CombineIntoOneClip
    "An Szenenwechseln schneiden",  // CutAtSceneChanges
    "Ausgewählte Clips so laut wie möglich machen",  // MakeAsLoud
    "Ausgewählte Clips gleich laut machen",  // MakeEquallyLoud
    "Farbe auf die anderen ausgewählten Clips übertragen",  // CopyColourToOthers
    "Farbe zurücksetzen",  // ResetColour
    "Farbdatei verwenden…",  // UseColourFile
    "Sequenzeinstellungen…",  // SequenceSettingsEllipsis
    "Von In bis Out entfernen, Lücke lassen",  // RemoveInOutLeaveGap
    "Von In bis Out entfernen, Lücke schließen",  // RemoveInOutCloseGap
    "Anfang bis zum Abspielkopf kürzen",  // TrimStartToPlayhead
    "Ende bis zum Abspielkopf kürzen",  // TrimEndToPlayhead
    "Nächsten Schnitt zum Abspielkopf verschieben",  // MoveNearestCut
    "Clip unter dem Abspielkopf markieren",  // MarkClipUnderPlayhead
    "In und Out löschen",  // ClearInAndOut
    "Marker hinzufügen",  // AddMarker
    "Standardübergang hinzufügen",  // AddDefaultTransition
    "Tonüberblendung hinzufügen",  // AddSoundCrossfade
    "Videospur hinzufügen",  // AddVideoTrack
    "Tonspur hinzufügen",  // AddSoundTrack
    "Einrasten",  // Snap
    "Bild und Ton zusammen",  // PictureAndSoundTogether
    "Neuer Titel",  // NewTitle
    "Untertitel hinzufügen",  // AddCaption
    "Untertitel importieren…",  // ImportCaptionsEllipsis
    "Untertitel exportieren…",  // ExportCaptionsEllipsis
    "Alle Untertitel löschen",  // DeleteAllCaptions
    "Wiedergeben",  // Play
    "Rückwärts abspielen",  // PlayBackwards
    "Stopp",  // Stop
    "Vorwärts abspielen",  // PlayForwards
    "Vorheriges Bild",  // PreviousFrame
    "Nächstes Bild",  // NextFrame
    "Vorheriger Schnitt",  // PreviousCut
    "Nächster Schnitt",  // NextCut
    "Zum Anfang",  // GoToStart
    "Zum Ende",  // GoToEnd
    "Zu In",  // GoToIn
    "Zu Out",  // GoToOut
    "In Schleife abspielen",  // PlayInALoop
    "Schnitt",  // WorkspaceEdit
    "Farbe",  // WorkspaceColour
    "Ton",  // WorkspaceSound
    "Untertitel",  // WorkspaceCaptions
    "Vergrößern",  // ZoomIn
    "Verkleinern",  // ZoomOut
    "Alles zeigen",  // ShowEverything
    "Sichere Bereiche",  // SafeAreas
    "Vollbild",  // FullScreen
    "Weichzeichnen",  // EffectBlur
    "Bewegungsstreifen",  // EffectMotionStreaks
    "Bereich verbergen",  // EffectHideArea
    "Schärfen",  // EffectSharpen
    "Schwarzweiß",  // EffectBlackWhite
    "Altes Foto",  // EffectOldPhoto
    "Einfärben",  // EffectTint
    "Helligkeit und Kontrast",  // EffectBrightnessContrast
    "Negativ",  // EffectNegative
    "Weniger Töne",  // EffectFewerTones
    "Mosaik",  // EffectMosaic
    "Leuchten",  // EffectGlow
    "Bleistiftskizze",  // EffectPencilSketch
    "Filmkorn",  // EffectFilmGrain
    "Schatten",  // EffectShadow
    "Wirbel",  // EffectSwirl
    "Wölbung",  // EffectBulge
    "Spiegeln",  // EffectMirror
    "Greenscreen entfernen",  // EffectRemoveGreenScreen
    "Hintergrund entfernen",  // EffectRemoveBackground
    "Dunkle Teile entfernen",  // EffectRemoveDarkParts
    "Ovaler Ausschnitt",  // EffectOvalCutout
    "Dunkle Ecken",  // EffectDarkCorners
    "Kinobalken",  // EffectCinemaBars
    "Drehunschärfe",  // EffectSpinBlur
    "Zoomunschärfe",  // EffectZoomBlur
    "Rauschen entfernen",  // EffectRemoveGrain
    "Warm- oder Kaltfilter",  // EffectWarmCoolFilter
    "Zwei Farben",  // EffectTwoColours
    "Wellen",  // EffectWaves
    "Flimmern",  // EffectWobble
    "Wiederholen",  // EffectRepeat
    "Verschieben und umbrechen",  // EffectSlideWrap
    "Blendenfleck",  // EffectLensFlare
    "Funkeln",  // EffectSparkles
    "Kante verkleinern oder vergrößern",  // EffectShrinkGrowEdge
    "Von einer Seite verbergen",  // EffectHideFromSide
    "Wie eine Uhr verbergen",  // EffectHideLikeClock
    "In Blöcken verbergen",  // EffectHideInBlocks
    "Licht und Farbe",  // EffectLightColour
    "Look",  // EffectLook
    "Kurven",  // EffectCurves
    "Farbdatei",  // EffectColourFile
    "Macht das ganze Bild weicher.",  // EffectBlurAbout
    "Zieht das Bild in eine Richtung, als bewegte es sich schnell.",  // EffectMotionStreaksAbout
    "Macht aus einem Rechteck große Pixel, für Gesichter und Kennzeichen.",  // EffectHideAreaAbout
    "Macht Kanten schärfer.",  // EffectSharpenAbout
    "Nimmt die Farbe heraus.",  // EffectBlackWhiteAbout
    "Warme Brauntöne wie ein alter Abzug.",  // EffectOldPhotoAbout
    "Taucht das Bild in eine Farbe.",  // EffectTintAbout
    "Heller oder dunkler, flacher oder kräftiger.",  // EffectBrightnessContrastAbout
    "Macht aus jeder Farbe ihr Gegenteil.",  // EffectNegativeAbout
    "Weniger, flächigere Farben wie ein gedrucktes Plakat.",  // EffectFewerTonesAbout
    "Zerlegt das ganze Bild in große Quadrate.",  // EffectMosaicAbout
    "Helle Teile leuchten sanft.",  // EffectGlowAbout
    "Zeichnet nur die Umrisse.",  // EffectPencilSketchAbout
    "Fügt feines Korn wie bei Film hinzu.",  // EffectFilmGrainAbout
    "Ein weicher Schatten hinter dem Clip, für Bild im Bild.",  // EffectShadowAbout
    "Verdreht die Bildmitte.",  // EffectSwirlAbout
    "Wölbt die Mitte nach außen oder zieht sie hinein.",  // EffectBulgeAbout
    "Spiegelt das Bild von links nach rechts.",  // EffectMirrorAbout
    "Macht eine Farbe durchsichtig, sodass die Spur darunter sichtbar wird.",  // EffectRemoveGreenScreenAbout
    "Behält die Personen im Clip und macht alles andere durchsichtig. Läuft auf diesem Computer.",  // EffectRemoveBackgroundAbout
    "Macht dunkle Teile durchsichtig, für Feuer, Rauch und Lichteffekte.",  // EffectRemoveDarkPartsAbout
    "Zeigt nur ein Oval des Clips.",  // EffectOvalCutoutAbout
    "Dunkelt die Ränder ab, um den Blick zu lenken.",  // EffectDarkCornersAbout
    "Schwarze Balken oben und unten für einen breiten Look.",  // EffectCinemaBarsAbout
    "Verwischt das Bild um einen Punkt, als drehte es sich.",  // EffectSpinBlurAbout
    "Zieht das Bild von einem Punkt aus auseinander, wie beim schnellen Vorwärtsfahren.",  // EffectZoomBlurAbout
    "Beruhigt körniges Video aus dunklen Räumen und hält die Kanten scharf.",  // EffectRemoveGrainAbout
    "Legt ein farbiges Glas über das Bild: Orange wärmt, Blau kühlt.",  // EffectWarmCoolFilterAbout
    "Malt die dunklen Teile in einer Farbe und die hellen in einer anderen.",  // EffectTwoColoursAbout
    "Bewegt das Bild in Wellen, wie durch Wasser gesehen.",  // EffectWavesAbout
    "Lässt das Bild ungleichmäßig flimmern, wie heiße Luft über einer Straße.",  // EffectWobbleAbout
    "Verkleinert das Bild und wiederholt es nebeneinander.",  // EffectRepeatAbout
    "Verschiebt das Bild; was eine Seite verlässt, kommt auf der anderen zurück.",  // EffectSlideWrapAbout
    "Fügt ein helles Licht mit Ring und Reflexen hinzu, wie beim Filmen gegen die Sonne.",  // EffectLensFlareAbout
    "Schießt kleine leuchtende Punkte aus einem Punkt.",  // EffectSparklesAbout
    "Schneidet nach dem Freistellen einen dünnen Saum von den Kanten ab oder lässt sie wieder wachsen.",  // EffectShrinkGrowEdgeAbout
    "Verbirgt das Bild hinter einer wandernden Kante. Setze Keyframes auf Wie weit, um es ein- oder auszublenden.",  // EffectHideFromSideAbout
    "Verbirgt das Bild wie ein kreisender Uhrzeiger.",  // EffectHideLikeClockAbout
    "Verbirgt das Bild Block für Block in zufälliger Reihenfolge.",  // EffectHideInBlocksAbout
    "Korrigiert, wie hell, warm und farbig der Clip wirkt. Auch Lumetri oder Grundkorrektur genannt.",  // EffectLightColourAbout
    "Ein fertiger Farbstil. Auch kreativer Look oder LUT genannt.",  // EffectLookAbout
    "Zieh Punkte, um dunkle, mittlere und helle Töne zu formen.",  // EffectCurvesAbout
    "Wendet eine .cube-Farbdatei eines Kameraherstellers oder Coloristen an.",  // EffectColourFileAbout
    "Stärke",  // EffectLabelStrength
    "Winkel",  // EffectLabelAngle
    "Links nach rechts",  // EffectLabelLeftToRight
    "Oben nach unten",  // EffectLabelTopToBottom
    "Breite",  // EffectLabelWidth
    "Höhe",  // EffectLabelHeight
    "Pixelgröße",  // EffectLabelPixelSize
    "Farbe",  // EffectLabelColour
    "Helligkeit",  // EffectLabelBrightness
    "Kontrast",  // EffectLabelContrast
    "Farben",  // EffectLabelColours
    "Größe",  // EffectLabelSize
    "Reichweite",  // EffectLabelReach
    "Abstand",  // EffectLabelDistance
    "Weiche Kante",  // EffectLabelSoftEdge
    "Deckkraft",  // EffectLabelOpacity
    "Hintergrundfarbe",  // EffectLabelBackgroundColour
    "Bereich",  // EffectLabelRange
    "Dunkelheit",  // EffectLabelDarkness
    "Stattdessen außen",  // EffectLabelOutsideInstead
    "Balkenhöhe",  // EffectLabelBarHeight
    "Farbe der dunklen Teile",  // EffectLabelDarkPartsColour
    "Farbe der hellen Teile",  // EffectLabelLightPartsColour
    "Geschwindigkeit",  // EffectLabelSpeed
    "Kopien nebeneinander",  // EffectLabelCopiesAcross
    "Wie viele",  // EffectLabelHowMany
    "Beschneiden",  // EffectLabelTrim
    "Wie weit",  // EffectLabelHowFar
    "Belichtung",  // EffectLabelExposure
    "Helle Bereiche",  // EffectLabelBrightAreas
    "Dunkle Bereiche",  // EffectLabelDarkAreas
    "Weiß",  // EffectLabelWhites
    "Schwarz",  // EffectLabelBlacks
    "Wärme",  // EffectLabelWarmth
    "Grün bis Rosa",  // EffectLabelGreenToPink
    "Farbstärke",  // EffectLabelColourStrength
    "Sanfte Farbe",  // EffectLabelGentleColour
    "Verblasst",  // EffectLabelFaded
    "Schärfe",  // EffectLabelSharpness
    "Dunkle Ecken",  // EffectLabelDarkCorners
    "Look",  // EffectLabelLook
    "Weichzeichnen und schärfen",  // EffectCategoryBlurSharpen
    "Farbe",  // EffectCategoryColour
    "Stil",  // EffectCategoryStyle
    "Biegen und verdrehen",  // EffectCategoryBendTwist
    "Licht und Schatten",  // EffectCategoryLightShadow
    "Hintergrund freistellen",  // EffectCategoryCutOut
    "Rahmen",  // EffectCategoryFrame
    "Zeigen und verbergen",  // EffectCategoryRevealHide
    "Wie die Sequenz",  // ExportChoiceSame
    "Kleinere Datei",  // ExportChoiceSmall
    "TikTok",  // ExportChoiceTikTok
    "Zur Weiterbearbeitung",  // ExportChoiceProRes
    "Reels und Shorts",  // ExportChoiceVertical
    "Web, klein",  // ExportChoiceWebSmall
    "4K-Master",  // ExportChoiceMaster4k
    "YouTube 4K",  // ExportChoiceYouTube4k
    "Mit Transparenz",  // ExportChoiceTransparent
    "YouTube",  // ExportChoiceYouTube
    "Instagram-Feed",  // ExportChoiceInstagramFeed
    "Nur Ton",  // ExportChoiceSoundOnly
    "Breitbild 4K",  // SequenceFormatWidescreen4k
    "Breitbild 720p",  // SequenceFormatWidescreen720p
    "Quadratisch",  // SequenceFormatSquare
    "Hochformat (Reels, Shorts, TikTok)",  // SequenceFormatVertical
    "Hochformat 4:5 (Instagram-Feed)",  // SequenceFormatPortrait
    "Breitbild HD",  // SequenceFormatWidescreenHd
    "{w} × {h}, {fps} Bilder pro Sekunde",  // SequenceSizeRate
    "In der Zeitleiste gibt es noch nichts zu exportieren.",  // NothingToExport
    "Polarlichtreise",  // DemoProjectName
    "Über dem Fjord",  // DemoShot1
    "Der grüne Vorhang",  // DemoShot2
    "Licht auf dem See",  // DemoShot3
    "Morgendämmerung",  // DemoShot4
    "Erzähler",  // DemoNarrator
    "Musik",  // DemoMusic
    "Wir fuhren nach Norden, bis die Straßen endeten.",  // DemoCaption1
    "Dann begann der Himmel sich zu bewegen.",  // DemoCaption2
    "Grünes Licht, das sich wie ein Vorhang über das Wasser legte.",  // DemoCaption3
    "Bei Tagesanbruch war es verschwunden. Wir kommen wieder.",  // DemoCaption4
    "Diese Art von Datei kann hier nicht geöffnet werden.",  // CannotOpenKind
    "Gespeichert als {name}",  // SavedAs
    "Das Projekt konnte nicht gespeichert werden: {reason}",  // CouldNotSave
    "Änderungen an „{name}“ speichern?",  // SaveChangesTo
    "Nicht speichern",  // DontSave
    "„{name}“ ersetzen?",  // ReplaceFile
    "Ersetzen",  // Replace
    "Wird importiert…",  // SaveStateImporting
    "Noch nicht gespeichert",  // SaveStateNotSavedYet
    "Gespeichert",  // SaveStateSaved
    "Bearbeitet",  // SaveStateEdited
    "Bearbeitet, gesichert",  // SaveStateEditedKeptSafe
    "Start",  // Home
    "Zurück zum Startbildschirm. Deine offenen Projekte bleiben offen.",  // HomeHelp
    "Hilfe",  // Help
    "Die Tour, Tastenkürzel und das Handbuch.",  // HelpHelp
    "Eine Kopie des Videos zum Teilen, fürs Web oder zur Weiterbearbeitung speichern.",  // ExportHelp
    "Einfach",  // ModeSimple
    "Erweitert",  // ModeAdvanced
    "Einfach zeigt die Werkzeuge, die die meisten brauchen. Erweitert zeigt jedes Werkzeug und jede Leiste.",  // ModeHelp
    "Export {n} %",  // ExportingPercent
    "Clips zusammenschneiden, Titel und Effekte hinzufügen.",  // WorkspaceEditHelp
    "Die Farben des gewählten Clips korrigieren und gestalten.",  // WorkspaceColourHelp
    "Lautstärke jeder Spur, Musik unter Sprache, Lautheit.",  // WorkspaceSoundHelp
    "Untertitel schreiben, importieren und exportieren.",  // WorkspaceCaptionsHelp
    "Kein Projekt ist geöffnet.",  // NoProjectOpen
    "Auswählen",  // ToolSelect
    "Klicken wählt Clips, Ziehen verschiebt sie, Ziehen an einer Kante kürzt.",  // ToolSelectHelp
    "Teilen",  // ToolRazor
    "Klicke auf einen Clip, um ihn dort zu teilen.",  // ToolRazorHelp
    "Clips rasten beim Ziehen an Schnitten, Markern und am Abspielkopf ein.",  // SnapHelp
    "Teilt die gewählten Clips oder jede Spur am Abspielkopf.",  // SplitHelp
    "Quelle",  // MonitorSource
    "Zeitleiste",  // MonitorTimeline
    "Alles danach auswählen",  // ToolForward
    "Klicke auf eine Spur, um jeden Clip ab dort zu wählen; mit Umschalt auf jeder Spur.",  // ToolForwardHelp
    "Kürzen und Lücke schließen",  // ToolRipple
    "Ziehe eine Clipkante; alles danach rückt mit.",  // ToolRippleHelp
    "Schnitt verschieben",  // ToolRoll
    "Ziehe den Schnitt zwischen zwei Clips: einer wird länger, der andere kürzer.",  // ToolRollHelp
    "Tempo durch Ziehen",  // ToolStretch
    "Ziehe eine Clipkante, damit er schneller oder langsamer läuft und passt.",  // ToolStretchHelp
    "Gezeigten Teil ändern",  // ToolSlip
    "Ziehe in einem Clip, um einen früheren oder späteren Teil zu zeigen, an gleicher Stelle und Länge.",  // ToolSlipHelp
    "Zwischen Nachbarn schieben",  // ToolSlide
    "Ziehe einen Clip; die Clips daneben werden länger oder kürzer, um Platz zu machen.",  // ToolSlideHelp
    "Blättern",  // ToolHand
    "Ziehen, um die Zeitleiste zu blättern.",  // ToolHandHelp
    "Text",  // ToolText
    "Klicke in die Zeitleiste, um dort einen Titel hinzuzufügen.",  // ToolTextHelp
    "Zur Exportliste hinzugefügt.",  // AddedToExportQueue
    "Export fertig: {name}",  // ExportFinished
    "Export fertig: {name}, aber ohne Schnellstart: Der Film spielt erst, wenn er ganz geladen ist.",  // ExportFinishedSlowStart
    "Der Export ist fehlgeschlagen: {reason}",  // ExportFailed
    "Export abgebrochen.",  // ExportCancelled
    "Nicht gespeicherte Arbeit gefunden",  // UnsavedWorkFound
    "{app} wurde beendet, bevor {name} gespeichert war. Das Aufbewahrte öffnen?",  // ClosedBeforeSaved
    "Öffnen",  // OpenKept
    "Verwerfen",  // ThrowAway
    "Später entscheiden",  // DecideLater
    "rückwärts",  // ClipBackwards
    "Standbild",  // ClipStill
    "fehlt",  // ClipMissing
    "Zieh Clips aus dem Medienbereich hierher oder leg Dateien aus deinen Ordnern ab.",  // TimelineEmptyHint
    "Untertitel",  // TrackCaptions
    "Untertitel ausblenden",  // HideCaptions
    "Untertitel einblenden",  // ShowCaptions
    "Wohin neue Clips kommen",  // WhereNewClipsGo
    "Klicke, damit Einfügen, Überschreiben und Einsetzen diese Spur verwenden.",  // WhereNewClipsGoHelp
    "Video",  // TrackVideo
    "Über dem Video",  // TrackAboveVideo
    "Ton",  // TrackSound
    "Sprache",  // TrackSpeech
    "Musik",  // TrackMusic
    "Soundeffekte",  // RoleSoundEffects
    "Hintergrundton",  // TrackBackgroundSound
    "Diese Spur ausblenden",  // HideThisTrack
    "Diese Spur einblenden",  // ShowThisTrack
    "Stumm",  // MuteTrack
    "Ton einschalten",  // UnmuteTrack
    "Solo",  // SoloTrack
    "Nur diese Spur hören (und andere Solospuren).",  // SoloTrackHelp
    "Diese Spur entsperren",  // UnlockThisTrack
    "Diese Spur sperren",  // LockThisTrack
    "Eine gesperrte Spur ändert sich nicht; Bearbeitungen anderer Spuren lassen sie in Ruhe.",  // LockTrackHelp
    "Spur löschen",  // DeleteTrack
    "Spur ein- oder ausblenden",  // ShowOrHideTrack
    "Spur sperren oder entsperren",  // LockOrUnlockTrack
    "Spurlautstärke",  // TrackVolumeStep
    "Musik unter Sprache",  // MusicUnderSpeech
    "Spurart",  // TrackKindStep
    "Laut machen",  // MakeLoud
    "Gleiche Lautheit",  // EqualLoudness
    "Die Lautheit konnte nicht gemessen werden.",  // LoudnessNotMeasured
    "{n} Datei importiert",  // FilesImportedOne
    "{n} Dateien importiert",  // FilesImportedFew
    "{n} Dateien importiert",  // FilesImportedOther
    "Diese Dateien können nicht gelesen werden: {names}",  // FilesCannotBeRead
    "Es fehlt keine Mediendatei.",  // NoMediaMissing
    "Dort wurde keine fehlende Datei gefunden.",  // NoMissingFileFound
    "{n} Datei wiedergefunden",  // FilesFoundAgainOne
    "{n} Dateien wiedergefunden",  // FilesFoundAgainFew
    "{n} Dateien wiedergefunden",  // FilesFoundAgainOther
    "In diesem Ordner suchen",  // LookInThisFolder
    "Das Demoprojekt konnte nicht erstellt werden: {error}",  // DemoCouldNotBeMade
    "Importieren",  // ImportStep
    "Dateien finden",  // FindFilesStep
    "Einige Mediendateien fehlen. Mit „Fehlende Dateien suchen“ verweist du das Projekt auf sie.",  // MediaFilesMissing
    "Ansehen",  // MediaLookAtIt
    "Ans Ende anfügen",  // MediaAddToEnd
    "An den Abspielkopf setzen",  // MediaPutAtPlayhead
    "Im Ordner zeigen",  // ShowInFolder
    "Aus dem Projekt entfernen",  // RemoveFromProject
    "Diese Datei wird in der Zeitleiste verwendet. Lösche zuerst ihre Clips.",  // MediaInUse
    "Überblenden",  // BlendStep
    "Selbst erkennen",  // FindOutByItself
    "Titelaussehen",  // TitleLook
    "Sequenzen",  // Sequences
    "Die Zeitleisten dieses Projekts; kombinierte Clips sind auch Sequenzen.",  // SequencesHelp
    "Position",  // Position
    "Bilder pro Sekunde, die der Programmmonitor beim Abspielen zeigt.",  // FpsHelp
    "Die Datei, die du im Medienbereich geöffnet hast. Markiere den gewünschten Teil und füge ihn dann ein.",  // MonitorSourceHelp
    "Was die Zeitleiste am Abspielkopf abspielt. Auch Programmmonitor genannt.",  // MonitorTimelineHelp
    "Anfang des gewünschten Teils",  // StartOfPartYouWant
    "Ende des gewünschten Teils",  // EndOfPartYouWant
    "Setzt den markierten Teil an den Abspielkopf und schiebt spätere Clips weiter.",  // InsertHelp
    "Setzt den markierten Teil an den Abspielkopf über das, was dort liegt.",  // OverwriteHelp
    "Nimmt den markierten Bereich aus jeder nicht gesperrten Spur und lässt eine Lücke.",  // LiftHelp
    "Nimmt den markierten Bereich heraus und zieht spätere Clips nach.",  // ExtractHelp
    "Speichert das Bild am Abspielkopf als PNG-Datei.",  // ExportFrameHelp
    "Zeigt, wo Text frei von Rändern, Telefontasten und Untertiteln bleibt.",  // SafeAreasHelp
    "Tonpegel",  // SoundLevel
    "Links und rechts beim Abspielen. Rot heißt zu laut.",  // SoundLevelHelp
    "Zu einer Zeit springen",  // GoToATime
    "Klicken, eine Zeit wie 1:20 oder 00:01:20:05 eingeben und Eingabe drücken.",  // GoToATimeHelp
    "von {total}",  // OfTotal
    "Diese Zeit kann diese Sequenz nicht zeigen.",  // NotATimeOfSequence
    "Pause",  // Pause
    "Leertaste spielt ab und hält an. J, K und L spulen zurück, halten an und spulen vor; erneut drücken geht schneller.",  // PlayHelp
    "Spielt den Bereich von In bis Out, oder alles, immer wieder ab.",  // LoopHelp
    "Markiert einen Moment am Abspielkopf, um ihn wiederzufinden.",  // AddMarkerHelp
    "Ein Klick auf einen Videoclip wählt auch seinen Ton, damit sie sich zusammen bewegen.",  // LinkedHelp
    "Eine neue Spur oben, für Titel, Logos oder Bild im Bild.",  // AddVideoTrackHelp
    "Untertitel aus einer Datei oder eingetippt, im Bild gezeigt oder exportiert.",  // CaptionsHelp
    "Zoomt so, dass die ganze Sequenz passt.",  // ZoomFitHelp
    "{keys} teilt am Abspielkopf. Zieh eine Kante zum Trimmen.",  // HintSelect
    "Klicke auf eine Spur. Umschalt wählt jede Spur.",  // HintForward
    "Zieh Anfang oder Ende eines Clips.",  // HintEdgeDrag
    "Zieh dort, wo zwei Clips sich treffen.",  // HintRoll
    "Zieh innerhalb eines Clips nach links oder rechts.",  // HintInsideDrag
    "Klicke auf einen Clip, wo er geschnitten werden soll. Alt schneidet nur diesen Clip.",  // HintRazor
    "Nach links oder rechts ziehen zum Blättern.",  // HintHand
    "Klicke dort, wo der Titel beginnen soll.",  // HintText
    "Bearbeiten",  // SettingsEditing
    "Im Modus Erweitert starten",  // StartInAdvancedMode
    "Alle Werkzeuge, die Trimmwerkzeuge und Keyframes. Einfach zeigt das Wesentliche.",  // StartInAdvancedModeHelp
    "Größe neuer Projekte",  // SizeOfNewProjects
    "Gilt, wenn du Dateien auf den Startbildschirm ziehst.",  // SizeOfNewProjectsHelp
    "Standardübergang",  // DefaultTransition
    "Was der Befehl für den Standardübergang auf einen Schnitt setzt.",  // DefaultTransitionHelp
    "Übergangsdauer",  // TransitionLength
    "Beim Ziehen einrasten",  // SnapWhileDragging
    "Clips rasten an Schnitten, Markern und dem Abspielkopf ein.",  // SnapWhileDraggingHelp
    "Bild und Ton zusammen auswählen",  // SelectPictureAndSound
    "Ein Klick auf einen Videoclip wählt auch seinen Ton aus.",  // SelectPictureAndSoundHelp
    "Beim Speichern eine Sicherung behalten",  // KeepBackupWhenSaving
    "Die vorherige Projektdatei bleibt als .bak-Kopie daneben.",  // KeepBackupWhenSavingHelp
    "Überblendung",  // TransitionCrossfade
    "Über Schwarz blenden",  // TransitionFadeBlack
    "Über Weiß blenden",  // TransitionFadeWhite
    "Wischen",  // TransitionWipe
    "Schieben",  // TransitionPush
    "Es wurde noch nichts kopiert.",  // NothingCopiedYet
    "Zeitleiste gespeichert; {n} Element, das das Format nicht fassen kann, wurde weggelassen.",  // TimelineSavedNotesOne
    "Zeitleiste gespeichert; {n} Elemente, die das Format nicht fassen kann, wurden weggelassen.",  // TimelineSavedNotesFew
    "Zeitleiste gespeichert; {n} Elemente, die das Format nicht fassen kann, wurden weggelassen.",  // TimelineSavedNotesOther
    "Die Zeitleiste konnte nicht gespeichert werden: {reason}",  // TimelineNotSaved
    "Bild",  // FrameFileStem
    "Bild gespeichert.",  // FrameSaved
    "Das Bild konnte nicht gespeichert werden: {reason}",  // FrameNotSaved
    "Szenenwechsel werden gesucht…",  // LookingForSceneChanges
    "Es wurden keine Szenenwechsel gefunden.",  // NoSceneChanges
    "An Szenenwechseln schneiden",  // CutAtSceneChangesStep
    "An {n} Szenenwechsel geschnitten",  // CutAtSceneChangesOne
    "An {n} Szenenwechseln geschnitten",  // CutAtSceneChangesFew
    "An {n} Szenenwechseln geschnitten",  // CutAtSceneChangesOther
    "Neuer Untertitel",  // NewCaption
    "Untertitel",  // CaptionStep
    "Alle Untertitel löschen",  // DeleteAllCaptionsStep
    "Untertitel importieren",  // ImportCaptionsStep
    "{n} Untertitel hinzugefügt",  // CaptionsAddedOne
    "{n} Untertitel hinzugefügt",  // CaptionsAddedFew
    "{n} Untertitel hinzugefügt",  // CaptionsAddedOther
    "Es gibt noch keine Untertitel.",  // NoCaptionsYet
    "Die Untertitel konnten nicht gespeichert werden: {reason}",  // CaptionsNotSaved
    "Das Video exportieren",  // ExportSheetTitle
    "Das Video ist {duration} lang.",  // VideoLength
    "Gemacht für",  // MadeFor
    "Auf diesem Computer nicht verfügbar",  // NotAvailableHere
    "Welcher Teil",  // WhichPart
    "Alles",  // AllOfIt
    "In bis Out",  // InToOutRange
    "Untertitel ins Bild einbrennen",  // BurnCaptions
    "Zur Warteschlange",  // AddToQueue
    "Exportiert nacheinander, während du weiter schneidest.",  // AddToQueueHelp
    "Render Queue",  // RenderQueueName
    "Exportieren…",  // ExportEllipsis
    "1080p, H.264, die sicherste Wahl zum Hochladen",  // DescYouTube
    "3840 × 2160, HEVC, scharf auf großen Bildschirmen",  // DescYouTube4k
    "Hochformat 4:5, 1080 × 1350",  // DescInstagramFeed
    "Hochkant 9:16, 1080 × 1920",  // DescVertical
    "Hochkant 9:16, bis zu 60 Bilder pro Sekunde",  // DescTikTok
    "H.264 in der Größe der Sequenz",  // DescSame
    "HEVC in der Größe der Sequenz, etwa halb so viele Bytes",  // DescSmall
    "720p H.264 für E-Mail und Websites",  // DescWebSmall
    "3840 × 2160 in höchster Qualität, zum Aufbewahren oder Weiterbearbeiten",  // DescMaster4k
    "ProRes 422 in MOV in der Größe der Sequenz",  // DescProRes
    "ProRes 4444, behält durchsichtige Stellen für andere Programme",  // DescTransparent
    "AAC in M4A, für einen Podcast oder einen Sprechertext",  // DescSoundOnly
    "Wähle, wohin das Video geht; Größe und Bildrate folgen daraus.",  // SequenceSheetHelp
    "Name",  // SheetName
    "Bilder pro Sekunde",  // FramesPerSecond
    "Erstellen",  // SheetCreate
    "Anwenden",  // SheetApply
    "Sequenzeinstellungen",  // UndoSequenceSettings
    "Neue Sequenz",  // UndoNewSequence
    "Wähle zuerst einen Clip aus.",  // SelectClipFirst
    "Schneller oder langsamer, rückwärts, mit natürlicher Stimme oder nicht.",  // SpeedSheetHelp
    "Rückwärts abspielen",  // SpeedPlayBackwards
    "Stimmen natürlich halten",  // KeepVoicesNatural
    "Spätere Clips mitziehen",  // MoveLaterClipsAlong
    "Nichts wartet auf den Export.",  // QueueEmpty
    "Wartet",  // QueueWaiting
    "Fertig",  // QueueDone
    "Abgebrochen",  // QueueCancelled
    "Diesen Export abbrechen",  // CancelThisExport
    "Es gibt keine Tonclips zum Anhören.",  // NoSoundClipsToListenTo
    "Der Ton konnte nicht gelesen werden.",  // SoundCouldNotBeRead
    "Es wurde keine Sprache gehört.",  // NoSpeechHeard
    "Sprache zu Text wurde gestoppt.",  // SpeechToTextStopped
    "Sprache zu Text hat nicht funktioniert: {reason}",  // SpeechToTextFailed
    "Das Video hat sich beim Zuhören geändert, daher wurden die Untertitel nicht hinzugefügt. Transkribiere erneut, passend zum neuen Schnitt.",  // VideoChangedWhileListening
    "{n} Untertitel geschrieben",  // CaptionsWrittenOne
    "{n} Untertitel geschrieben",  // CaptionsWrittenFew
    "{n} Untertitel geschrieben",  // CaptionsWrittenOther
    "Wörter herausschneiden",  // CutOutWordsStep
    "Untertitel-Aussehen",  // CaptionLookStep
    "Farbe",  // ColourStep
    "Farbe kopieren",  // CopyColourStep
    "Effekt",  // EffectStep
    "Effekt entfernen",  // RemoveEffectStep
    "Keyframe",  // KeyframeStep
    "Wähle weitere Clips aus, auf die die Farbe übertragen werden soll.",  // SelectMoreClipsForColour
    "Die Farbdatei konnte nicht verwendet werden: {reason}",  // ColourFileNotUsed
    "Die Farbdatei ist zu groß.",  // ColourFileTooLarge
    "Clip-Einstellung",  // StepClipSetting
    "Keyframe",  // StepKeyframe
    "Blende",  // StepFade
    "Größe",  // StepSize
    "Langsamer Zoom",  // StepSlowZoom
    "Ränder abschneiden",  // StepCutOffEdges
    "Titeltext",  // StepTitleText
    "Spiegeln",  // StepMirror
    "Die Datei dieses Elements ist nicht zu finden.",  // MediaFileNotFound
    "Einstellungen einfügen",  // PasteSettingsStep
    "Clips zusammenfassen",  // CombineClips
    "Zusammengefasst {n}",  // CombinedName
    "{n} zusammengefasster Clip konnte nicht in ein anderes Projekt eingefügt werden.",  // NestedNotPastedOne
    "{n} zusammengefasste Clips konnten nicht in ein anderes Projekt eingefügt werden.",  // NestedNotPastedFew
    "{n} zusammengefasste Clips konnten nicht in ein anderes Projekt eingefügt werden.",  // NestedNotPastedOther
    "Marker",  // MarkerStep
    "Marker {n}",  // MarkerN
    "Bild und Ton verbinden",  // LinkPictureAndSound
    "Bild und Ton trennen",  // UnlinkPictureAndSound
    "Clip ein- oder ausschalten",  // SwitchClipStep
    "Kürzen und Lücke schließen",  // TrimAndCloseGap
    "Standbild",  // FreezeFrameStep
    "Clips importieren",  // GuideStepImport
    "In die Zeitleiste legen",  // GuideStepPlace
    "Dort teilen, wo geschnitten werden soll",  // GuideStepSplit
    "Nicht benötigte Teile löschen",  // GuideStepDelete
    "Zur Kontrolle abspielen",  // GuideStepPlay
    "Einen Titel hinzufügen",  // GuideStepTitle
    "Untertitel hinzufügen",  // GuideStepAddCaptions
    "Untertitel importieren oder eintippen",  // GuideStepCaptionsImport
    "Clips in die richtige Reihenfolge ziehen",  // GuideStepArrange
    "Übergänge zwischen Clips einfügen",  // GuideStepTransition
    "Musik hinzufügen, die bei Sprache leiser wird",  // GuideStepMusic
    "Die Farben verbessern",  // GuideStepColour
    "Exportieren",  // GuideStepExport
    "Einrasten an",  // SnappingOn
    "Einrasten aus",  // SnappingOff
    "Einige Clips erreichen das Ziel nicht: ihre Lautstärke ist am Anschlag.",  // LoudnessOutOfReach
    "Die Lücke bleibt: Auf einer anderen Spur liegt dort etwas.",  // GapLeftOpen
    "Stille Clips bleiben, wie sie sind: Es gibt keinen Ton, der lauter werden könnte.",  // SilentClipsLeft
    "Lücke schließen (schneidet auch die Musik)",  // CloseGapCutsMusic
    "„{name}“ kann nicht geöffnet werden: {reason}.",  // NamedCannotBeOpened
    "die Datei ist beschädigt",  // ReasonDamaged
    "die Datei ist nicht da",  // ReasonNotThere
    "du darfst sie nicht lesen",  // ReasonNoPermission
    "die Datei kann nicht gelesen werden",  // ReasonCannotRead
    "sie wurde mit einer neueren Version der App gespeichert",  // ReasonNewer
    "sie gehört zu einer anderen App",  // ReasonOtherApp
    "sie ist größer, als diese App sicher öffnen kann",  // ReasonTooLarge
    "sie ist kein Video, Ton oder Bild, das diese App lesen kann",  // ReasonNotMedia
    "Lass es auf einem Videoclip in der Zeitleiste los.",  // DropOnVideoClip
};

constexpr Table kFrancais = {
    "Ouvert",  // Opened
    "Sans titre",  // Untitled
    "{name} (récupéré)",  // Recovered
    "Impossible d’ouvrir le projet.",  // ProjectCannotBeOpened
    "Ce projet a été enregistré avec une version plus récente. Mettez l’application à jour pour l’ouvrir.",  // ProjectIsNewer
    "Ce fichier appartient à une autre application.",  // ProjectOfOtherApp
    "Le projet est trop volumineux pour que cette application l’ouvre en toute sécurité.",  // ProjectTooLarge
    "Cette modification rendrait le projet trop volumineux pour être enregistré.",  // EditTooLargeToSave
    "Cette modification endommagerait le projet, elle n’a donc pas été appliquée.",  // EditWouldDamageProject
    "Annuler",  // Undo
    "Rétablir",  // Redo
    "Annuler : {step}",  // UndoStep
    "Rétablir : {step}",  // RedoStep
    "Aucun clip sous la tête de lecture.",  // NoClipAtPlayhead
    "Aucune coupe près de la tête de lecture.",  // NoCutNearPlayhead
    "Cette piste est verrouillée. Déverrouillez-la d’abord.",  // TrackLocked
    "Il n’y a pas assez de place à cet endroit.",  // NoRoom
    "La tête de lecture n’est pas dans le clip.",  // PlayheadNotInsideClip
    "Sélectionnez d’abord un clip vidéo.",  // SelectVideoClip
    "Définissez d’abord l’entrée et la sortie (I et O).",  // SetInAndOut
    "Ouvrez d’abord un fichier depuis le panneau Médias.",  // OpenSourceFile
    "Il n’y a rien à modifier.",  // NothingToChange
    "Le fichier média de ce clip est introuvable.",  // ClipMediaMissing
    "Insérer",  // Insert
    "Écraser",  // Overwrite
    "Supprimer la plage",  // RemoveRange
    "Supprimer la plage et combler le vide",  // RemoveRangeCloseGap
    "Clip de couleur ou d’effet",  // ColourOrEffectClip
    "Titre",  // Title
    "Transition",  // Transition
    "Couper",  // Split
    "Supprimer la transition",  // RemoveTransition
    "Supprimer le marqueur",  // DeleteMarker
    "Supprimer",  // Delete
    "Supprimer et combler le vide",  // DeleteAndCloseGap
    "Marquer l’entrée",  // MarkIn
    "Marquer la sortie",  // MarkOut
    "Ajouter une piste",  // AddTrack
    "Importer une timeline",  // ImportTimeline
    "Transcrire",  // Transcribe
    "Raccourcir",  // Trim
    "Déplacer les clips",  // MoveClips
    "Déplacer la coupe",  // MoveCut
    "Changer la partie montrée",  // ChangeShownPart
    "Faire glisser le clip",  // SlideClip
    "Ajouter un clip",  // AddClip
    "Effets sonores de la piste",  // TrackSoundEffects
    "Clip de couleur",  // ColourClip
    "Clip d’effet",  // EffectClip
    "Séquence 1",  // FirstSequence
    "Votre titre",  // YourTitle
    "Supprimé.",  // Deleted
    "Copié.",  // Copied
    "Sélectionnez d’abord un clip audio.",  // SelectSoundClip
    "Impossible de lire ce fichier de timeline.",  // TimelineUnreadable
    "Timeline importée.",  // TimelineImported
    "Timeline importée ; {n} élément n’a pas pu être repris.",  // TimelineImportedNotesOne
    "Timeline importée ; {n} éléments n’ont pas pu être repris.",  // TimelineImportedNotesFew
    "Timeline importée ; {n} éléments n’ont pas pu être repris.",  // TimelineImportedNotesOther
    "Édition",  // MenuEdit
    "Clip",  // MenuClip
    "Séquence",  // MenuSequence
    "Titres et sous-titres",  // MenuTitlesCaptions
    "Lecture",  // MenuPlayback
    "Nouveau projet…",  // NewProjectEllipsis
    "Nouvelle séquence…",  // NewSequenceEllipsis
    "Écran d’accueil",  // StartScreen
    "Ouvrir…",  // OpenEllipsis
    "Ouvrir le projet de démonstration",  // OpenDemoProject
    "Importer des médias…",  // ImportMediaEllipsis
    "Projets",  // FilterProjects
    "Fichiers multimédias",  // FilterMedia
    "Tous les fichiers",  // FilterAllFiles
    "Importer une timeline d’un autre logiciel…",  // ImportTimelineEllipsis
    "Retrouver les fichiers manquants",  // FindMissingFiles
    "Enregistrer",  // Save
    "Enregistrer sous…",  // SaveAsEllipsis
    "Exporter",  // Export
    "Enregistrer l’image comme photo…",  // SaveFrameAsPicture
    "Exporter la timeline pour un autre logiciel…",  // ExportTimelineOther
    "Exporter la timeline pour Premiere Pro…",  // ExportTimelinePremiere
    "File d’exportation",  // ExportQueue
    "Couper",  // Cut
    "Copier",  // Copy
    "Coller",  // Paste
    "Coller les réglages",  // PasteSettings
    "Dupliquer",  // Duplicate
    "Supprimer et combler le vide",  // DeleteAndCloseGapMenu
    "Tout sélectionner",  // SelectAll
    "Ne rien sélectionner",  // SelectNone
    "Scinder à la tête de lecture",  // SplitAtPlayhead
    "Scinder toutes les pistes à la tête de lecture",  // SplitAllTracks
    "Vitesse…",  // SpeedEllipsis
    "Arrêt sur image",  // FreezeFrame
    "Lier ou délier l’image et le son",  // LinkOrUnlink
    "Activer ou désactiver le clip",  // SwitchClipOnOff
    "Combiner en un seul clip",  // CombineIntoOneClip
    "Couper aux changements de scène",  // CutAtSceneChanges
    "Rendre les clips sélectionnés aussi forts que possible",  // MakeAsLoud
    "Rendre les clips sélectionnés aussi forts les uns que les autres",  // MakeEquallyLoud
    "Copier la couleur vers les autres clips sélectionnés",  // CopyColourToOthers
    "Réinitialiser la couleur",  // ResetColour
    "Utiliser un fichier de couleur…",  // UseColourFile
    "Réglages de la séquence…",  // SequenceSettingsEllipsis
    "Retirer de l’entrée à la sortie, laisser le vide",  // RemoveInOutLeaveGap
    "Retirer de l’entrée à la sortie, combler le vide",  // RemoveInOutCloseGap
    "Raccourcir le début jusqu’à la tête de lecture",  // TrimStartToPlayhead
    "Raccourcir la fin jusqu’à la tête de lecture",  // TrimEndToPlayhead
    "Amener la coupe la plus proche à la tête de lecture",  // MoveNearestCut
    "Marquer le clip sous la tête de lecture",  // MarkClipUnderPlayhead
    "Effacer l’entrée et la sortie",  // ClearInAndOut
    "Ajouter un marqueur",  // AddMarker
    "Ajouter la transition par défaut",  // AddDefaultTransition
    "Ajouter un fondu enchaîné sonore",  // AddSoundCrossfade
    "Ajouter une piste vidéo",  // AddVideoTrack
    "Ajouter une piste son",  // AddSoundTrack
    "Magnétisme",  // Snap
    "Image et son ensemble",  // PictureAndSoundTogether
    "Nouveau titre",  // NewTitle
    "Ajouter un sous-titre",  // AddCaption
    "Importer des sous-titres…",  // ImportCaptionsEllipsis
    "Exporter les sous-titres…",  // ExportCaptionsEllipsis
    "Supprimer tous les sous-titres",  // DeleteAllCaptions
    "Lire",  // Play
    "Lire à l’envers",  // PlayBackwards
    "Arrêter",  // Stop
    "Lire en avant",  // PlayForwards
    "Image précédente",  // PreviousFrame
    "Image suivante",  // NextFrame
    "Coupe précédente",  // PreviousCut
    "Coupe suivante",  // NextCut
    "Aller au début",  // GoToStart
    "Aller à la fin",  // GoToEnd
    "Aller à l’entrée",  // GoToIn
    "Aller à la sortie",  // GoToOut
    "Lire en boucle",  // PlayInALoop
    "Montage",  // WorkspaceEdit
    "Couleur",  // WorkspaceColour
    "Son",  // WorkspaceSound
    "Sous-titres",  // WorkspaceCaptions
    "Zoom avant",  // ZoomIn
    "Zoom arrière",  // ZoomOut
    "Tout afficher",  // ShowEverything
    "Zones de sécurité",  // SafeAreas
    "Plein écran",  // FullScreen
    "Flou",  // EffectBlur
    "Traînées de mouvement",  // EffectMotionStreaks
    "Masquer une zone",  // EffectHideArea
    "Netteté",  // EffectSharpen
    "Noir et blanc",  // EffectBlackWhite
    "Vieille photo",  // EffectOldPhoto
    "Teinte",  // EffectTint
    "Luminosité et contraste",  // EffectBrightnessContrast
    "Négatif",  // EffectNegative
    "Moins de tons",  // EffectFewerTones
    "Mosaïque",  // EffectMosaic
    "Lueur",  // EffectGlow
    "Croquis au crayon",  // EffectPencilSketch
    "Grain de film",  // EffectFilmGrain
    "Ombre",  // EffectShadow
    "Tourbillon",  // EffectSwirl
    "Renflement",  // EffectBulge
    "Miroir",  // EffectMirror
    "Retirer le fond vert",  // EffectRemoveGreenScreen
    "Retirer l’arrière-plan",  // EffectRemoveBackground
    "Retirer les parties sombres",  // EffectRemoveDarkParts
    "Découpe ovale",  // EffectOvalCutout
    "Coins sombres",  // EffectDarkCorners
    "Bandes cinéma",  // EffectCinemaBars
    "Flou de rotation",  // EffectSpinBlur
    "Flou de zoom",  // EffectZoomBlur
    "Retirer le grain",  // EffectRemoveGrain
    "Filtre chaud ou froid",  // EffectWarmCoolFilter
    "Deux couleurs",  // EffectTwoColours
    "Vagues",  // EffectWaves
    "Ondulation",  // EffectWobble
    "Répéter",  // EffectRepeat
    "Glisser et boucler",  // EffectSlideWrap
    "Reflet d’objectif",  // EffectLensFlare
    "Étincelles",  // EffectSparkles
    "Réduire ou étendre le bord",  // EffectShrinkGrowEdge
    "Masquer depuis un côté",  // EffectHideFromSide
    "Masquer comme une horloge",  // EffectHideLikeClock
    "Masquer par blocs",  // EffectHideInBlocks
    "Lumière et couleur",  // EffectLightColour
    "Style",  // EffectLook
    "Courbes",  // EffectCurves
    "Fichier de couleur",  // EffectColourFile
    "Adoucit toute l’image.",  // EffectBlurAbout
    "Étire l’image dans une direction, comme si elle bougeait vite.",  // EffectMotionStreaksAbout
    "Transforme un cadre en gros pixels, pour les visages et les plaques.",  // EffectHideAreaAbout
    "Rend les contours plus nets.",  // EffectSharpenAbout
    "Retire la couleur.",  // EffectBlackWhiteAbout
    "Des tons bruns chauds comme un vieux tirage.",  // EffectOldPhotoAbout
    "Baigne l’image dans une seule couleur.",  // EffectTintAbout
    "Plus clair ou plus sombre, plus doux ou plus vif.",  // EffectBrightnessContrastAbout
    "Change chaque couleur en son opposée.",  // EffectNegativeAbout
    "Des couleurs moins nombreuses et plus plates, comme une affiche.",  // EffectFewerTonesAbout
    "Découpe toute l’image en grands carrés.",  // EffectMosaicAbout
    "Les parties claires brillent doucement.",  // EffectGlowAbout
    "Ne dessine que les contours.",  // EffectPencilSketchAbout
    "Ajoute un grain fin comme sur la pellicule.",  // EffectFilmGrainAbout
    "Une ombre douce derrière le clip, pour l’incrustation d’image.",  // EffectShadowAbout
    "Fait tourner le centre de l’image.",  // EffectSwirlAbout
    "Pousse le centre vers l’extérieur ou le rentre.",  // EffectBulgeAbout
    "Retourne l’image de gauche à droite.",  // EffectMirrorAbout
    "Rend une couleur transparente pour laisser voir la piste en dessous.",  // EffectRemoveGreenScreenAbout
    "Garde les personnes du clip et rend tout le reste transparent. Fonctionne sur cet ordinateur.",  // EffectRemoveBackgroundAbout
    "Rend les parties sombres transparentes, pour le feu, la fumée et les effets de lumière.",  // EffectRemoveDarkPartsAbout
    "N’affiche qu’un ovale du clip.",  // EffectOvalCutoutAbout
    "Assombrit les bords pour attirer le regard.",  // EffectDarkCornersAbout
    "Des bandes noires en haut et en bas pour un format large.",  // EffectCinemaBarsAbout
    "Floute l’image autour d’un point, comme si elle tournait.",  // EffectSpinBlurAbout
    "Étire l’image depuis un point, comme en fonçant vers l’avant.",  // EffectZoomBlurAbout
    "Calme la vidéo granuleuse des pièces sombres en gardant les contours nets.",  // EffectRemoveGrainAbout
    "Pose un verre coloré sur l’image : l’orange la réchauffe, le bleu la refroidit.",  // EffectWarmCoolFilterAbout
    "Peint les parties sombres d’une couleur et les parties claires d’une autre.",  // EffectTwoColoursAbout
    "Fait onduler l’image, comme vue à travers l’eau.",  // EffectWavesAbout
    "Fait trembler l’image de façon irrégulière, comme l’air chaud sur une route.",  // EffectWobbleAbout
    "Réduit l’image et la répète côte à côte.",  // EffectRepeatAbout
    "Fait glisser l’image ; ce qui sort d’un côté revient de l’autre.",  // EffectSlideWrapAbout
    "Ajoute une lumière vive avec un anneau et des reflets, comme en filmant face au soleil.",  // EffectLensFlareAbout
    "Projette de petits points lumineux depuis un point.",  // EffectSparklesAbout
    "Après le détourage d’un fond, rogne une fine frange sur les bords, ou les fait regagner.",  // EffectShrinkGrowEdgeAbout
    "Masque l’image derrière un bord qui la traverse. Ajoutez des images clés à Jusqu’où pour la faire apparaître ou disparaître.",  // EffectHideFromSideAbout
    "Masque l’image comme une aiguille d’horloge qui tourne.",  // EffectHideLikeClockAbout
    "Masque l’image bloc par bloc dans un ordre aléatoire.",  // EffectHideInBlocksAbout
    "Corrige la luminosité, la chaleur et les couleurs du clip. Aussi appelé Lumetri, correction de base.",  // EffectLightColourAbout
    "Un style de couleur prêt à l’emploi. Aussi appelé look créatif ou LUT.",  // EffectLookAbout
    "Faites glisser des points pour modeler les tons sombres, moyens et clairs.",  // EffectCurvesAbout
    "Applique un fichier de couleur .cube d’un fabricant de caméras ou d’un étalonneur.",  // EffectColourFileAbout
    "Intensité",  // EffectLabelStrength
    "Angle",  // EffectLabelAngle
    "De gauche à droite",  // EffectLabelLeftToRight
    "De haut en bas",  // EffectLabelTopToBottom
    "Largeur",  // EffectLabelWidth
    "Hauteur",  // EffectLabelHeight
    "Taille des pixels",  // EffectLabelPixelSize
    "Couleur",  // EffectLabelColour
    "Luminosité",  // EffectLabelBrightness
    "Contraste",  // EffectLabelContrast
    "Couleurs",  // EffectLabelColours
    "Taille",  // EffectLabelSize
    "Portée",  // EffectLabelReach
    "Distance",  // EffectLabelDistance
    "Bord doux",  // EffectLabelSoftEdge
    "Opacité",  // EffectLabelOpacity
    "Couleur du fond",  // EffectLabelBackgroundColour
    "Plage",  // EffectLabelRange
    "Obscurité",  // EffectLabelDarkness
    "L’extérieur plutôt",  // EffectLabelOutsideInstead
    "Hauteur des bandes",  // EffectLabelBarHeight
    "Couleur des parties sombres",  // EffectLabelDarkPartsColour
    "Couleur des parties claires",  // EffectLabelLightPartsColour
    "Vitesse",  // EffectLabelSpeed
    "Copies en largeur",  // EffectLabelCopiesAcross
    "Combien",  // EffectLabelHowMany
    "Rognage",  // EffectLabelTrim
    "Jusqu’où",  // EffectLabelHowFar
    "Exposition",  // EffectLabelExposure
    "Zones claires",  // EffectLabelBrightAreas
    "Zones sombres",  // EffectLabelDarkAreas
    "Blancs",  // EffectLabelWhites
    "Noirs",  // EffectLabelBlacks
    "Chaleur",  // EffectLabelWarmth
    "Du vert au rose",  // EffectLabelGreenToPink
    "Intensité des couleurs",  // EffectLabelColourStrength
    "Couleur douce",  // EffectLabelGentleColour
    "Délavé",  // EffectLabelFaded
    "Netteté",  // EffectLabelSharpness
    "Coins sombres",  // EffectLabelDarkCorners
    "Style",  // EffectLabelLook
    "Flou et netteté",  // EffectCategoryBlurSharpen
    "Couleur",  // EffectCategoryColour
    "Style",  // EffectCategoryStyle
    "Courber et tordre",  // EffectCategoryBendTwist
    "Lumière et ombre",  // EffectCategoryLightShadow
    "Détourer un arrière-plan",  // EffectCategoryCutOut
    "Cadre",  // EffectCategoryFrame
    "Révéler et masquer",  // EffectCategoryRevealHide
    "Comme la séquence",  // ExportChoiceSame
    "Fichier plus petit",  // ExportChoiceSmall
    "TikTok",  // ExportChoiceTikTok
    "Pour un autre montage",  // ExportChoiceProRes
    "Reels et Shorts",  // ExportChoiceVertical
    "Web, petit",  // ExportChoiceWebSmall
    "Master 4K",  // ExportChoiceMaster4k
    "YouTube 4K",  // ExportChoiceYouTube4k
    "Avec transparence",  // ExportChoiceTransparent
    "YouTube",  // ExportChoiceYouTube
    "Fil Instagram",  // ExportChoiceInstagramFeed
    "Son seul",  // ExportChoiceSoundOnly
    "Grand écran 4K",  // SequenceFormatWidescreen4k
    "Grand écran 720p",  // SequenceFormatWidescreen720p
    "Carré",  // SequenceFormatSquare
    "Vertical (Reels, Shorts, TikTok)",  // SequenceFormatVertical
    "Portrait 4:5 (fil Instagram)",  // SequenceFormatPortrait
    "Grand écran HD",  // SequenceFormatWidescreenHd
    "{w} × {h}, {fps} images par seconde",  // SequenceSizeRate
    "Il n’y a encore rien à exporter dans la timeline.",  // NothingToExport
    "Voyage sous l'aurore",  // DemoProjectName
    "Au-dessus du fjord",  // DemoShot1
    "Le rideau vert",  // DemoShot2
    "Lumière sur le lac",  // DemoShot3
    "L'aube",  // DemoShot4
    "Narrateur",  // DemoNarrator
    "Musique",  // DemoMusic
    "Nous avons roulé vers le nord jusqu'au bout des routes.",  // DemoCaption1
    "Puis le ciel s'est mis à bouger.",  // DemoCaption2
    "Une lumière verte, pliée comme un rideau au-dessus de l'eau.",  // DemoCaption3
    "À l'aube, tout avait disparu. Nous y retournerons.",  // DemoCaption4
    "Ce type de fichier ne peut pas être ouvert ici.",  // CannotOpenKind
    "Enregistré sous {name}",  // SavedAs
    "Le projet n’a pas pu être enregistré : {reason}",  // CouldNotSave
    "Enregistrer les modifications de « {name} » ?",  // SaveChangesTo
    "Ne pas enregistrer",  // DontSave
    "Remplacer « {name} » ?",  // ReplaceFile
    "Remplacer",  // Replace
    "Importation…",  // SaveStateImporting
    "Pas encore enregistré",  // SaveStateNotSavedYet
    "Enregistré",  // SaveStateSaved
    "Modifié",  // SaveStateEdited
    "Modifié, en sécurité",  // SaveStateEditedKeptSafe
    "Accueil",  // Home
    "Retour à l’écran d’accueil. Vos projets ouverts restent ouverts.",  // HomeHelp
    "Aide",  // Help
    "La visite, les raccourcis et le guide d’utilisation.",  // HelpHelp
    "Enregistrer une copie de la vidéo pour la partager, le web ou un autre montage.",  // ExportHelp
    "Simple",  // ModeSimple
    "Avancé",  // ModeAdvanced
    "Simple montre les outils dont la plupart des gens ont besoin. Avancé montre tous les outils et panneaux.",  // ModeHelp
    "Exportation {n} %",  // ExportingPercent
    "Assembler des clips, ajouter des titres et des effets.",  // WorkspaceEditHelp
    "Corriger et styliser les couleurs du clip sélectionné.",  // WorkspaceColourHelp
    "Volume de chaque piste, musique sous la voix, sonie.",  // WorkspaceSoundHelp
    "Écrire, importer et exporter des sous-titres.",  // WorkspaceCaptionsHelp
    "Aucun projet n’est ouvert.",  // NoProjectOpen
    "Sélection",  // ToolSelect
    "Cliquez pour sélectionner, faites glisser pour déplacer, tirez un bord pour raccourcir.",  // ToolSelectHelp
    "Couper",  // ToolRazor
    "Cliquez sur un clip pour le couper en deux à cet endroit.",  // ToolRazorHelp
    "Les clips s’aimantent aux coupes, marqueurs et à la tête de lecture.",  // SnapHelp
    "Coupe les clips sélectionnés, ou chaque piste, à la tête de lecture.",  // SplitHelp
    "Source",  // MonitorSource
    "Timeline",  // MonitorTimeline
    "Tout sélectionner après",  // ToolForward
    "Cliquez sur une piste pour sélectionner chaque clip à partir de là ; avec Maj, sur toutes les pistes.",  // ToolForwardHelp
    "Raccourcir et combler le vide",  // ToolRipple
    "Faites glisser un bord de clip ; tout ce qui suit se déplace avec.",  // ToolRippleHelp
    "Déplacer une coupe",  // ToolRoll
    "Faites glisser la coupe entre deux clips : l’un s’allonge, l’autre raccourcit.",  // ToolRollHelp
    "Vitesse par glissement",  // ToolStretch
    "Faites glisser un bord pour que le clip joue plus vite ou plus lentement et tienne.",  // ToolStretchHelp
    "Changer la partie jouée",  // ToolSlip
    "Faites glisser dans un clip pour montrer une partie plus tôt ou plus tard, même place et durée.",  // ToolSlipHelp
    "Glisser entre voisins",  // ToolSlide
    "Faites glisser un clip ; ses voisins s’allongent ou raccourcissent pour lui faire place.",  // ToolSlideHelp
    "Défiler",  // ToolHand
    "Faites glisser pour faire défiler la timeline.",  // ToolHandHelp
    "Texte",  // ToolText
    "Cliquez dans la timeline pour y ajouter un titre.",  // ToolTextHelp
    "Ajouté à la file d’exportation.",  // AddedToExportQueue
    "Exportation terminée : {name}",  // ExportFinished
    "Exportation terminée : {name}, mais sans démarrage rapide : la vidéo ne démarre qu’une fois entièrement chargée.",  // ExportFinishedSlowStart
    "L’exportation a échoué : {reason}",  // ExportFailed
    "Exportation annulée.",  // ExportCancelled
    "Du travail non enregistré a été trouvé",  // UnsavedWorkFound
    "{app} s’est fermé avant l’enregistrement de {name}. Ouvrir ce qui a été conservé ?",  // ClosedBeforeSaved
    "Ouvrir",  // OpenKept
    "Jeter",  // ThrowAway
    "Décider plus tard",  // DecideLater
    "à l’envers",  // ClipBackwards
    "image fixe",  // ClipStill
    "manquant",  // ClipMissing
    "Faites glisser des clips depuis le panneau des médias, ou déposez des fichiers de vos dossiers.",  // TimelineEmptyHint
    "Sous-titres",  // TrackCaptions
    "Masquer les sous-titres",  // HideCaptions
    "Afficher les sous-titres",  // ShowCaptions
    "Où vont les nouveaux clips",  // WhereNewClipsGo
    "Cliquez pour que l’insertion, le remplacement et le collage utilisent cette piste.",  // WhereNewClipsGoHelp
    "Vidéo",  // TrackVideo
    "Au-dessus de la vidéo",  // TrackAboveVideo
    "Son",  // TrackSound
    "Parole",  // TrackSpeech
    "Musique",  // TrackMusic
    "Effets sonores",  // RoleSoundEffects
    "Son d’ambiance",  // TrackBackgroundSound
    "Masquer cette piste",  // HideThisTrack
    "Afficher cette piste",  // ShowThisTrack
    "Couper le son",  // MuteTrack
    "Remettre le son",  // UnmuteTrack
    "Solo",  // SoloTrack
    "N’écouter que cette piste (et les autres pistes solo).",  // SoloTrackHelp
    "Déverrouiller cette piste",  // UnlockThisTrack
    "Verrouiller cette piste",  // LockThisTrack
    "Une piste verrouillée ne change pas ; les modifications des autres pistes ne la touchent pas.",  // LockTrackHelp
    "Supprimer la piste",  // DeleteTrack
    "Afficher ou masquer la piste",  // ShowOrHideTrack
    "Verrouiller ou déverrouiller la piste",  // LockOrUnlockTrack
    "Volume de la piste",  // TrackVolumeStep
    "Musique sous la parole",  // MusicUnderSpeech
    "Type de piste",  // TrackKindStep
    "Rendre fort",  // MakeLoud
    "Même sonie",  // EqualLoudness
    "La sonie n’a pas pu être mesurée.",  // LoudnessNotMeasured
    "{n} fichier importé",  // FilesImportedOne
    "{n} fichiers importés",  // FilesImportedFew
    "{n} fichiers importés",  // FilesImportedOther
    "Ces fichiers ne peuvent pas être lus : {names}",  // FilesCannotBeRead
    "Aucun fichier média ne manque.",  // NoMediaMissing
    "Aucun fichier manquant n’a été trouvé ici.",  // NoMissingFileFound
    "{n} fichier retrouvé",  // FilesFoundAgainOne
    "{n} fichiers retrouvés",  // FilesFoundAgainFew
    "{n} fichiers retrouvés",  // FilesFoundAgainOther
    "Chercher dans ce dossier",  // LookInThisFolder
    "Le projet de démonstration n’a pas pu être créé : {error}",  // DemoCouldNotBeMade
    "Importer",  // ImportStep
    "Retrouver les fichiers",  // FindFilesStep
    "Certains fichiers multimédias sont introuvables. Utilisez « Retrouver les fichiers manquants » pour indiquer au projet où ils se trouvent.",  // MediaFilesMissing
    "Regarder",  // MediaLookAtIt
    "Ajouter à la fin",  // MediaAddToEnd
    "Placer à la tête de lecture",  // MediaPutAtPlayhead
    "Afficher dans le dossier",  // ShowInFolder
    "Retirer du projet",  // RemoveFromProject
    "Ce fichier est utilisé dans la timeline. Supprimez d’abord ses clips.",  // MediaInUse
    "Fusion",  // BlendStep
    "Détecter tout seul",  // FindOutByItself
    "Aspect du titre",  // TitleLook
    "Séquences",  // Sequences
    "Les timelines de ce projet ; les clips combinés sont aussi des séquences.",  // SequencesHelp
    "Position",  // Position
    "Images par seconde que le moniteur programme affiche pendant la lecture.",  // FpsHelp
    "Le fichier ouvert depuis le panneau des médias. Marquez la partie voulue, puis insérez-la.",  // MonitorSourceHelp
    "Ce que la timeline joue à la tête de lecture. Aussi appelé moniteur programme.",  // MonitorTimelineHelp
    "Début de la partie voulue",  // StartOfPartYouWant
    "Fin de la partie voulue",  // EndOfPartYouWant
    "Place la partie marquée à la tête de lecture et décale les clips suivants.",  // InsertHelp
    "Place la partie marquée à la tête de lecture par-dessus ce qui s’y trouve.",  // OverwriteHelp
    "Retire la plage marquée de chaque piste non verrouillée et laisse un vide.",  // LiftHelp
    "Retire la plage marquée et rapproche les clips suivants.",  // ExtractHelp
    "Enregistre l’image à la tête de lecture en fichier PNG.",  // ExportFrameHelp
    "Montre où le texte reste à l’écart des bords, des boutons du téléphone et des sous-titres.",  // SafeAreasHelp
    "Niveau sonore",  // SoundLevel
    "Gauche et droite pendant la lecture. Rouge signifie trop fort.",  // SoundLevelHelp
    "Aller à un temps",  // GoToATime
    "Cliquez, tapez un temps comme 1:20 ou 00:01:20:05 et appuyez sur Entrée.",  // GoToATimeHelp
    "sur {total}",  // OfTotal
    "Cette séquence ne peut pas afficher ce temps.",  // NotATimeOfSequence
    "Pause",  // Pause
    "Espace lit et met en pause. J, K et L reculent, arrêtent et avancent ; appuyez encore pour aller plus vite.",  // PlayHelp
    "Lit la plage d’In à Out, ou tout, en boucle.",  // LoopHelp
    "Marque un moment à la tête de lecture pour le retrouver.",  // AddMarkerHelp
    "Cliquer sur un clip vidéo sélectionne aussi son son, pour qu’ils bougent ensemble.",  // LinkedHelp
    "Une nouvelle piste au-dessus, pour titres, logos ou incrustation.",  // AddVideoTrackHelp
    "Sous-titres d’un fichier ou tapés, affichés dans l’image ou exportés.",  // CaptionsHelp
    "Zoome pour que toute la séquence tienne.",  // ZoomFitHelp
    "{keys} coupe à la tête de lecture. Faites glisser un bord pour raccourcir.",  // HintSelect
    "Cliquez sur une piste. Maj prend toutes les pistes.",  // HintForward
    "Faites glisser le début ou la fin d’un clip.",  // HintEdgeDrag
    "Faites glisser là où deux clips se rejoignent.",  // HintRoll
    "Faites glisser à l’intérieur d’un clip vers la gauche ou la droite.",  // HintInsideDrag
    "Cliquez sur un clip à l’endroit de la coupe. Alt ne coupe que ce clip.",  // HintRazor
    "Faites glisser à gauche ou à droite pour défiler.",  // HintHand
    "Cliquez là où le titre doit commencer.",  // HintText
    "Montage",  // SettingsEditing
    "Démarrer en mode Avancé",  // StartInAdvancedMode
    "Tous les outils, les outils d’ajustement et les images clés. Simple montre l’essentiel.",  // StartInAdvancedModeHelp
    "Taille des nouveaux projets",  // SizeOfNewProjects
    "Utilisée quand vous déposez des fichiers sur l’écran d’accueil.",  // SizeOfNewProjectsHelp
    "Transition par défaut",  // DefaultTransition
    "Ce que la commande de transition par défaut place sur une coupe.",  // DefaultTransitionHelp
    "Durée de la transition",  // TransitionLength
    "Aimanter pendant le glissement",  // SnapWhileDragging
    "Les clips s’aimantent aux coupes, aux marqueurs et à la tête de lecture.",  // SnapWhileDraggingHelp
    "Sélectionner l’image et le son ensemble",  // SelectPictureAndSound
    "Cliquer sur un clip vidéo sélectionne aussi son son.",  // SelectPictureAndSoundHelp
    "Garder une sauvegarde à l’enregistrement",  // KeepBackupWhenSaving
    "Le fichier de projet précédent reste à côté, en copie .bak.",  // KeepBackupWhenSavingHelp
    "Fondu enchaîné",  // TransitionCrossfade
    "Fondu au noir",  // TransitionFadeBlack
    "Fondu au blanc",  // TransitionFadeWhite
    "Volet",  // TransitionWipe
    "Poussée",  // TransitionPush
    "Rien n’a encore été copié.",  // NothingCopiedYet
    "Timeline enregistrée ; {n} élément que le format ne peut pas contenir a été omis.",  // TimelineSavedNotesOne
    "Timeline enregistrée ; {n} éléments que le format ne peut pas contenir ont été omis.",  // TimelineSavedNotesFew
    "Timeline enregistrée ; {n} éléments que le format ne peut pas contenir ont été omis.",  // TimelineSavedNotesOther
    "La timeline n’a pas pu être enregistrée : {reason}",  // TimelineNotSaved
    "Image",  // FrameFileStem
    "Image enregistrée.",  // FrameSaved
    "L’image n’a pas pu être enregistrée : {reason}",  // FrameNotSaved
    "Recherche des changements de scène…",  // LookingForSceneChanges
    "Aucun changement de scène n’a été trouvé.",  // NoSceneChanges
    "Couper aux changements de scène",  // CutAtSceneChangesStep
    "Coupé à {n} changement de scène",  // CutAtSceneChangesOne
    "Coupé à {n} changements de scène",  // CutAtSceneChangesFew
    "Coupé à {n} changements de scène",  // CutAtSceneChangesOther
    "Nouveau sous-titre",  // NewCaption
    "Sous-titre",  // CaptionStep
    "Supprimer tous les sous-titres",  // DeleteAllCaptionsStep
    "Importer des sous-titres",  // ImportCaptionsStep
    "{n} sous-titre ajouté",  // CaptionsAddedOne
    "{n} sous-titres ajoutés",  // CaptionsAddedFew
    "{n} sous-titres ajoutés",  // CaptionsAddedOther
    "Il n’y a pas encore de sous-titres.",  // NoCaptionsYet
    "Les sous-titres n’ont pas pu être enregistrés : {reason}",  // CaptionsNotSaved
    "Exporter la vidéo",  // ExportSheetTitle
    "La vidéo dure {duration}.",  // VideoLength
    "Conçu pour",  // MadeFor
    "Non disponible sur cet ordinateur",  // NotAvailableHere
    "Quelle partie",  // WhichPart
    "Tout",  // AllOfIt
    "De In à Out",  // InToOutRange
    "Incruster les sous-titres dans l’image",  // BurnCaptions
    "Ajouter à la file",  // AddToQueue
    "Exporte l’un après l’autre pendant que vous continuez le montage.",  // AddToQueueHelp
    "Render Queue",  // RenderQueueName
    "Exporter…",  // ExportEllipsis
    "1080p, H.264, le choix le plus sûr pour la mise en ligne",  // DescYouTube
    "3840 × 2160, HEVC, net sur les grands écrans",  // DescYouTube4k
    "Portrait 4:5, 1080 × 1350",  // DescInstagramFeed
    "Vertical 9:16, 1080 × 1920",  // DescVertical
    "Vertical 9:16, jusqu’à 60 images par seconde",  // DescTikTok
    "H.264 à la taille de la séquence",  // DescSame
    "HEVC à la taille de la séquence, environ moitié moins d’octets",  // DescSmall
    "720p H.264 pour l’e-mail et les sites web",  // DescWebSmall
    "3840 × 2160 en qualité maximale, à garder ou à retravailler",  // DescMaster4k
    "ProRes 422 en MOV à la taille de la séquence",  // DescProRes
    "ProRes 4444, garde les parties transparentes pour d’autres apps",  // DescTransparent
    "AAC en M4A, pour un podcast ou une voix off",  // DescSoundOnly
    "Choisissez où ira la vidéo ; la taille et la fréquence d’images suivent.",  // SequenceSheetHelp
    "Nom",  // SheetName
    "Images par seconde",  // FramesPerSecond
    "Créer",  // SheetCreate
    "Appliquer",  // SheetApply
    "Réglages de la séquence",  // UndoSequenceSettings
    "Nouvelle séquence",  // UndoNewSequence
    "Sélectionnez d’abord un clip.",  // SelectClipFirst
    "Plus vite ou plus lent, à l’envers, avec la voix gardée naturelle ou non.",  // SpeedSheetHelp
    "Lire à l’envers",  // SpeedPlayBackwards
    "Garder les voix naturelles",  // KeepVoicesNatural
    "Déplacer les clips suivants",  // MoveLaterClipsAlong
    "Rien n’attend d’être exporté.",  // QueueEmpty
    "En attente",  // QueueWaiting
    "Terminé",  // QueueDone
    "Annulé",  // QueueCancelled
    "Annuler cette exportation",  // CancelThisExport
    "Il n’y a aucun clip audio à écouter.",  // NoSoundClipsToListenTo
    "Le son n’a pas pu être lu.",  // SoundCouldNotBeRead
    "Aucune parole n’a été entendue.",  // NoSpeechHeard
    "La transcription a été arrêtée.",  // SpeechToTextStopped
    "La transcription n’a pas fonctionné : {reason}",  // SpeechToTextFailed
    "La vidéo a changé pendant l’écoute, les sous-titres n’ont donc pas été ajoutés. Transcrivez à nouveau pour suivre le nouveau montage.",  // VideoChangedWhileListening
    "{n} sous-titre écrit",  // CaptionsWrittenOne
    "{n} sous-titres écrits",  // CaptionsWrittenFew
    "{n} sous-titres écrits",  // CaptionsWrittenOther
    "Couper des mots",  // CutOutWordsStep
    "Aspect des sous-titres",  // CaptionLookStep
    "Couleur",  // ColourStep
    "Copier la couleur",  // CopyColourStep
    "Effet",  // EffectStep
    "Supprimer l’effet",  // RemoveEffectStep
    "Image clé",  // KeyframeStep
    "Sélectionnez d’autres clips vers lesquels copier la couleur.",  // SelectMoreClipsForColour
    "Le fichier de couleurs n’a pas pu être utilisé : {reason}",  // ColourFileNotUsed
    "Le fichier de couleurs est trop volumineux.",  // ColourFileTooLarge
    "Réglage du clip",  // StepClipSetting
    "Image clé",  // StepKeyframe
    "Fondu",  // StepFade
    "Taille",  // StepSize
    "Zoom lent",  // StepSlowZoom
    "Rogner les bords",  // StepCutOffEdges
    "Texte du titre",  // StepTitleText
    "Miroir",  // StepMirror
    "Le fichier de cet élément est introuvable.",  // MediaFileNotFound
    "Coller les réglages",  // PasteSettingsStep
    "Combiner les clips",  // CombineClips
    "Combiné {n}",  // CombinedName
    "{n} clip combiné n’a pas pu être collé dans un autre projet.",  // NestedNotPastedOne
    "{n} clips combinés n’ont pas pu être collés dans un autre projet.",  // NestedNotPastedFew
    "{n} clips combinés n’ont pas pu être collés dans un autre projet.",  // NestedNotPastedOther
    "Marqueur",  // MarkerStep
    "Marqueur {n}",  // MarkerN
    "Lier l’image et le son",  // LinkPictureAndSound
    "Délier l’image et le son",  // UnlinkPictureAndSound
    "Activer ou désactiver le clip",  // SwitchClipStep
    "Raccourcir et combler le vide",  // TrimAndCloseGap
    "Arrêt sur image",  // FreezeFrameStep
    "Importer vos clips",  // GuideStepImport
    "Les placer dans la timeline",  // GuideStepPlace
    "Couper là où vous voulez",  // GuideStepSplit
    "Supprimer les parties inutiles",  // GuideStepDelete
    "Lire pour vérifier",  // GuideStepPlay
    "Ajouter un titre",  // GuideStepTitle
    "Ajouter des sous-titres",  // GuideStepAddCaptions
    "Importer ou saisir les sous-titres",  // GuideStepCaptionsImport
    "Glisser les clips dans l’ordre",  // GuideStepArrange
    "Ajouter des transitions entre les clips",  // GuideStepTransition
    "Ajouter une musique qui s’efface devant la voix",  // GuideStepMusic
    "Retoucher les couleurs",  // GuideStepColour
    "Exporter",  // GuideStepExport
    "Magnétisme activé",  // SnappingOn
    "Magnétisme désactivé",  // SnappingOff
    "Certains clips ne peuvent pas atteindre la cible : leur volume est à sa limite.",  // LoudnessOutOfReach
    "Le vide reste : une autre piste contient quelque chose à cet endroit.",  // GapLeftOpen
    "Les clips silencieux restent tels quels : il n’y a aucun son à rendre plus fort.",  // SilentClipsLeft
    "Combler le vide (coupe aussi la musique)",  // CloseGapCutsMusic
    "« {name} » ne peut pas être ouvert : {reason}.",  // NamedCannotBeOpened
    "le fichier est endommagé",  // ReasonDamaged
    "le fichier n’est pas là",  // ReasonNotThere
    "vous n’avez pas le droit de le lire",  // ReasonNoPermission
    "le fichier ne peut pas être lu",  // ReasonCannotRead
    "il a été enregistré par une version plus récente de l’app",  // ReasonNewer
    "il appartient à une autre app",  // ReasonOtherApp
    "il est plus grand que ce que cette app peut ouvrir sans risque",  // ReasonTooLarge
    "ce n’est pas une vidéo, un son ou une image que cette app sait lire",  // ReasonNotMedia
    "Déposez-le sur un clip vidéo de la timeline.",  // DropOnVideoClip
};

constexpr Table kEspanol = {
    "Abierto",  // Opened
    "Sin título",  // Untitled
    "{name} (recuperado)",  // Recovered
    "No se puede abrir el proyecto.",  // ProjectCannotBeOpened
    "Este proyecto se guardó con una versión más reciente. Actualiza la aplicación para abrirlo.",  // ProjectIsNewer
    "Este archivo pertenece a otra aplicación.",  // ProjectOfOtherApp
    "El proyecto es demasiado grande para que esta aplicación lo abra con seguridad.",  // ProjectTooLarge
    "Ese cambio haría que el proyecto fuera demasiado grande para guardarlo.",  // EditTooLargeToSave
    "Ese cambio dañaría el proyecto, así que no se ha aplicado.",  // EditWouldDamageProject
    "Deshacer",  // Undo
    "Rehacer",  // Redo
    "Deshacer {step}",  // UndoStep
    "Rehacer {step}",  // RedoStep
    "No hay ningún clip en el cabezal de reproducción.",  // NoClipAtPlayhead
    "No hay ningún corte cerca del cabezal de reproducción.",  // NoCutNearPlayhead
    "Esa pista está bloqueada. Desbloquéala primero.",  // TrackLocked
    "Ahí no hay espacio para eso.",  // NoRoom
    "El cabezal de reproducción no está dentro del clip.",  // PlayheadNotInsideClip
    "Selecciona primero un clip de vídeo.",  // SelectVideoClip
    "Primero marca la entrada y la salida (I y O).",  // SetInAndOut
    "Primero abre un archivo desde el panel de medios.",  // OpenSourceFile
    "No hay nada que cambiar.",  // NothingToChange
    "Falta el archivo multimedia de este clip.",  // ClipMediaMissing
    "Insertar",  // Insert
    "Sobrescribir",  // Overwrite
    "Quitar intervalo",  // RemoveRange
    "Quitar intervalo y cerrar hueco",  // RemoveRangeCloseGap
    "Clip de color o de efecto",  // ColourOrEffectClip
    "Título",  // Title
    "Transición",  // Transition
    "Dividir",  // Split
    "Quitar transición",  // RemoveTransition
    "Eliminar marcador",  // DeleteMarker
    "Eliminar",  // Delete
    "Eliminar y cerrar hueco",  // DeleteAndCloseGap
    "Marcar entrada",  // MarkIn
    "Marcar salida",  // MarkOut
    "Añadir pista",  // AddTrack
    "Importar línea de tiempo",  // ImportTimeline
    "Transcribir",  // Transcribe
    "Recortar",  // Trim
    "Mover clips",  // MoveClips
    "Mover corte",  // MoveCut
    "Cambiar la parte mostrada",  // ChangeShownPart
    "Deslizar clip",  // SlideClip
    "Añadir clip",  // AddClip
    "Efectos de sonido de la pista",  // TrackSoundEffects
    "Clip de color",  // ColourClip
    "Clip de efecto",  // EffectClip
    "Secuencia 1",  // FirstSequence
    "Tu título",  // YourTitle
    "Eliminado.",  // Deleted
    "Copiado.",  // Copied
    "Selecciona primero un clip de sonido.",  // SelectSoundClip
    "No se puede leer ese archivo de línea de tiempo.",  // TimelineUnreadable
    "Línea de tiempo importada.",  // TimelineImported
    "Línea de tiempo importada; {n} elemento no se pudo conservar.",  // TimelineImportedNotesOne
    "Línea de tiempo importada; {n} elementos no se pudieron conservar.",  // TimelineImportedNotesFew
    "Línea de tiempo importada; {n} elementos no se pudieron conservar.",  // TimelineImportedNotesOther
    "Edición",  // MenuEdit
    "Clip",  // MenuClip
    "Secuencia",  // MenuSequence
    "Títulos y subtítulos",  // MenuTitlesCaptions
    "Reproducción",  // MenuPlayback
    "Nuevo proyecto…",  // NewProjectEllipsis
    "Nueva secuencia…",  // NewSequenceEllipsis
    "Pantalla de inicio",  // StartScreen
    "Abrir…",  // OpenEllipsis
    "Abrir el proyecto de demostración",  // OpenDemoProject
    "Importar medios…",  // ImportMediaEllipsis
    "Proyectos",  // FilterProjects
    "Archivos multimedia",  // FilterMedia
    "Todos los archivos",  // FilterAllFiles
    "Importar línea de tiempo de otro editor…",  // ImportTimelineEllipsis
    "Buscar archivos que faltan",  // FindMissingFiles
    "Guardar",  // Save
    "Guardar como…",  // SaveAsEllipsis
    "Exportar",  // Export
    "Guardar fotograma como imagen…",  // SaveFrameAsPicture
    "Exportar línea de tiempo para otro editor…",  // ExportTimelineOther
    "Exportar línea de tiempo para Premiere Pro…",  // ExportTimelinePremiere
    "Cola de exportación",  // ExportQueue
    "Cortar",  // Cut
    "Copiar",  // Copy
    "Pegar",  // Paste
    "Pegar ajustes",  // PasteSettings
    "Duplicar",  // Duplicate
    "Eliminar y cerrar el hueco",  // DeleteAndCloseGapMenu
    "Seleccionar todo",  // SelectAll
    "No seleccionar nada",  // SelectNone
    "Dividir en el cabezal",  // SplitAtPlayhead
    "Dividir todas las pistas en el cabezal",  // SplitAllTracks
    "Velocidad…",  // SpeedEllipsis
    "Congelar fotograma",  // FreezeFrame
    "Vincular o desvincular imagen y sonido",  // LinkOrUnlink
    "Activar o desactivar el clip",  // SwitchClipOnOff
    "Combinar en un solo clip",  // CombineIntoOneClip
    "Cortar en los cambios de escena",  // CutAtSceneChanges
    "Subir los clips seleccionados al máximo volumen",  // MakeAsLoud
    "Igualar el volumen de los clips seleccionados",  // MakeEquallyLoud
    "Copiar el color a los demás clips seleccionados",  // CopyColourToOthers
    "Restablecer el color",  // ResetColour
    "Usar un archivo de color…",  // UseColourFile
    "Ajustes de la secuencia…",  // SequenceSettingsEllipsis
    "Quitar de entrada a salida, dejar el hueco",  // RemoveInOutLeaveGap
    "Quitar de entrada a salida, cerrar el hueco",  // RemoveInOutCloseGap
    "Recortar el inicio hasta el cabezal",  // TrimStartToPlayhead
    "Recortar el final hasta el cabezal",  // TrimEndToPlayhead
    "Mover el corte más cercano al cabezal",  // MoveNearestCut
    "Marcar el clip bajo el cabezal",  // MarkClipUnderPlayhead
    "Borrar entrada y salida",  // ClearInAndOut
    "Añadir marcador",  // AddMarker
    "Añadir la transición predeterminada",  // AddDefaultTransition
    "Añadir un fundido cruzado de sonido",  // AddSoundCrossfade
    "Añadir pista de vídeo",  // AddVideoTrack
    "Añadir pista de sonido",  // AddSoundTrack
    "Ajustar",  // Snap
    "Imagen y sonido juntos",  // PictureAndSoundTogether
    "Nuevo título",  // NewTitle
    "Añadir subtítulo",  // AddCaption
    "Importar subtítulos…",  // ImportCaptionsEllipsis
    "Exportar subtítulos…",  // ExportCaptionsEllipsis
    "Eliminar los subtítulos",  // DeleteAllCaptions
    "Reproducir",  // Play
    "Reproducir hacia atrás",  // PlayBackwards
    "Detener",  // Stop
    "Reproducir hacia delante",  // PlayForwards
    "Fotograma anterior",  // PreviousFrame
    "Fotograma siguiente",  // NextFrame
    "Corte anterior",  // PreviousCut
    "Corte siguiente",  // NextCut
    "Ir al inicio",  // GoToStart
    "Ir al final",  // GoToEnd
    "Ir a la entrada",  // GoToIn
    "Ir a la salida",  // GoToOut
    "Reproducir en bucle",  // PlayInALoop
    "Edición",  // WorkspaceEdit
    "Color",  // WorkspaceColour
    "Sonido",  // WorkspaceSound
    "Subtítulos",  // WorkspaceCaptions
    "Acercar",  // ZoomIn
    "Alejar",  // ZoomOut
    "Mostrar todo",  // ShowEverything
    "Áreas seguras",  // SafeAreas
    "Pantalla completa",  // FullScreen
    "Desenfoque",  // EffectBlur
    "Estelas de movimiento",  // EffectMotionStreaks
    "Ocultar una zona",  // EffectHideArea
    "Enfocar",  // EffectSharpen
    "Blanco y negro",  // EffectBlackWhite
    "Foto antigua",  // EffectOldPhoto
    "Tinte",  // EffectTint
    "Brillo y contraste",  // EffectBrightnessContrast
    "Negativo",  // EffectNegative
    "Menos tonos",  // EffectFewerTones
    "Mosaico",  // EffectMosaic
    "Resplandor",  // EffectGlow
    "Boceto a lápiz",  // EffectPencilSketch
    "Grano de película",  // EffectFilmGrain
    "Sombra",  // EffectShadow
    "Remolino",  // EffectSwirl
    "Abultamiento",  // EffectBulge
    "Espejo",  // EffectMirror
    "Quitar pantalla verde",  // EffectRemoveGreenScreen
    "Quitar el fondo",  // EffectRemoveBackground
    "Quitar las partes oscuras",  // EffectRemoveDarkParts
    "Recorte ovalado",  // EffectOvalCutout
    "Esquinas oscuras",  // EffectDarkCorners
    "Franjas de cine",  // EffectCinemaBars
    "Desenfoque giratorio",  // EffectSpinBlur
    "Desenfoque de zoom",  // EffectZoomBlur
    "Quitar el grano",  // EffectRemoveGrain
    "Filtro cálido o frío",  // EffectWarmCoolFilter
    "Dos colores",  // EffectTwoColours
    "Ondas",  // EffectWaves
    "Temblor",  // EffectWobble
    "Repetir",  // EffectRepeat
    "Desplazar y envolver",  // EffectSlideWrap
    "Destello de lente",  // EffectLensFlare
    "Destellos",  // EffectSparkles
    "Reducir o ampliar el borde",  // EffectShrinkGrowEdge
    "Ocultar desde un lado",  // EffectHideFromSide
    "Ocultar como un reloj",  // EffectHideLikeClock
    "Ocultar en bloques",  // EffectHideInBlocks
    "Luz y color",  // EffectLightColour
    "Estilo",  // EffectLook
    "Curvas",  // EffectCurves
    "Archivo de color",  // EffectColourFile
    "Suaviza toda la imagen.",  // EffectBlurAbout
    "Estira la imagen en una dirección, como si se moviera rápido.",  // EffectMotionStreaksAbout
    "Convierte un recuadro en píxeles grandes, para caras y matrículas.",  // EffectHideAreaAbout
    "Hace los bordes más nítidos.",  // EffectSharpenAbout
    "Quita el color.",  // EffectBlackWhiteAbout
    "Tonos marrones cálidos como una copia antigua.",  // EffectOldPhotoAbout
    "Baña la imagen en un solo color.",  // EffectTintAbout
    "Más claro u oscuro, más plano o más intenso.",  // EffectBrightnessContrastAbout
    "Convierte cada color en su opuesto.",  // EffectNegativeAbout
    "Menos colores y más planos, como un cartel impreso.",  // EffectFewerTonesAbout
    "Divide toda la imagen en cuadrados grandes.",  // EffectMosaicAbout
    "Las partes claras brillan suavemente.",  // EffectGlowAbout
    "Dibuja solo los contornos.",  // EffectPencilSketchAbout
    "Añade un grano fino como el de la película.",  // EffectFilmGrainAbout
    "Una sombra suave detrás del clip, para imagen en imagen.",  // EffectShadowAbout
    "Hace girar el centro de la imagen.",  // EffectSwirlAbout
    "Empuja el centro hacia fuera o hacia dentro.",  // EffectBulgeAbout
    "Voltea la imagen de izquierda a derecha.",  // EffectMirrorAbout
    "Hace transparente un color para que se vea la pista de abajo.",  // EffectRemoveGreenScreenAbout
    "Conserva a las personas del clip y hace transparente todo lo demás. Funciona en este equipo.",  // EffectRemoveBackgroundAbout
    "Hace transparentes las partes oscuras, para fuego, humo y efectos de luz.",  // EffectRemoveDarkPartsAbout
    "Muestra solo un óvalo del clip.",  // EffectOvalCutoutAbout
    "Oscurece los bordes para atraer la mirada.",  // EffectDarkCornersAbout
    "Franjas negras arriba y abajo para un aspecto panorámico.",  // EffectCinemaBarsAbout
    "Desenfoca la imagen alrededor de un punto como si girara.",  // EffectSpinBlurAbout
    "Estira la imagen desde un punto, como al lanzarse hacia delante.",  // EffectZoomBlurAbout
    "Calma el vídeo granulado de lugares oscuros y mantiene los bordes nítidos.",  // EffectRemoveGrainAbout
    "Pone un cristal de color sobre la imagen: el naranja la calienta y el azul la enfría.",  // EffectWarmCoolFilterAbout
    "Pinta las partes oscuras de un color y las claras de otro.",  // EffectTwoColoursAbout
    "Mueve la imagen en ondas, como vista a través del agua.",  // EffectWavesAbout
    "Hace temblar la imagen de forma irregular, como el aire caliente sobre una carretera.",  // EffectWobbleAbout
    "Reduce la imagen y la repite una junto a otra.",  // EffectRepeatAbout
    "Desplaza la imagen; lo que sale por un lado vuelve por el otro.",  // EffectSlideWrapAbout
    "Añade una luz brillante con un anillo y reflejos, como al grabar contra el sol.",  // EffectLensFlareAbout
    "Lanza pequeños puntos brillantes desde un punto.",  // EffectSparklesAbout
    "Tras recortar un fondo, quita un borde fino de los contornos o los vuelve a ampliar.",  // EffectShrinkGrowEdgeAbout
    "Oculta la imagen tras un borde que la recorre. Añade fotogramas clave a Hasta dónde para mostrarla u ocultarla.",  // EffectHideFromSideAbout
    "Oculta la imagen como la aguja de un reloj que gira.",  // EffectHideLikeClockAbout
    "Oculta la imagen bloque a bloque en orden aleatorio.",  // EffectHideInBlocksAbout
    "Corrige lo claro, cálido y colorido que se ve el clip. También llamado Lumetri, corrección básica.",  // EffectLightColourAbout
    "Un estilo de color ya hecho. También llamado look creativo o LUT.",  // EffectLookAbout
    "Arrastra puntos para dar forma a los tonos oscuros, medios y claros.",  // EffectCurvesAbout
    "Aplica un archivo de color .cube de un fabricante de cámaras o de un colorista.",  // EffectColourFileAbout
    "Intensidad",  // EffectLabelStrength
    "Ángulo",  // EffectLabelAngle
    "De izquierda a derecha",  // EffectLabelLeftToRight
    "De arriba abajo",  // EffectLabelTopToBottom
    "Ancho",  // EffectLabelWidth
    "Alto",  // EffectLabelHeight
    "Tamaño de píxel",  // EffectLabelPixelSize
    "Color",  // EffectLabelColour
    "Brillo",  // EffectLabelBrightness
    "Contraste",  // EffectLabelContrast
    "Colores",  // EffectLabelColours
    "Tamaño",  // EffectLabelSize
    "Alcance",  // EffectLabelReach
    "Distancia",  // EffectLabelDistance
    "Borde suave",  // EffectLabelSoftEdge
    "Opacidad",  // EffectLabelOpacity
    "Color del fondo",  // EffectLabelBackgroundColour
    "Rango",  // EffectLabelRange
    "Oscuridad",  // EffectLabelDarkness
    "Por fuera",  // EffectLabelOutsideInstead
    "Alto de las franjas",  // EffectLabelBarHeight
    "Color de las partes oscuras",  // EffectLabelDarkPartsColour
    "Color de las partes claras",  // EffectLabelLightPartsColour
    "Velocidad",  // EffectLabelSpeed
    "Copias a lo ancho",  // EffectLabelCopiesAcross
    "Cuántos",  // EffectLabelHowMany
    "Recorte",  // EffectLabelTrim
    "Hasta dónde",  // EffectLabelHowFar
    "Exposición",  // EffectLabelExposure
    "Zonas claras",  // EffectLabelBrightAreas
    "Zonas oscuras",  // EffectLabelDarkAreas
    "Blancos",  // EffectLabelWhites
    "Negros",  // EffectLabelBlacks
    "Calidez",  // EffectLabelWarmth
    "De verde a rosa",  // EffectLabelGreenToPink
    "Intensidad del color",  // EffectLabelColourStrength
    "Color suave",  // EffectLabelGentleColour
    "Desvaído",  // EffectLabelFaded
    "Nitidez",  // EffectLabelSharpness
    "Esquinas oscuras",  // EffectLabelDarkCorners
    "Estilo",  // EffectLabelLook
    "Desenfocar y enfocar",  // EffectCategoryBlurSharpen
    "Color",  // EffectCategoryColour
    "Estilo",  // EffectCategoryStyle
    "Doblar y torcer",  // EffectCategoryBendTwist
    "Luz y sombra",  // EffectCategoryLightShadow
    "Recortar un fondo",  // EffectCategoryCutOut
    "Marco",  // EffectCategoryFrame
    "Mostrar y ocultar",  // EffectCategoryRevealHide
    "Igual que la secuencia",  // ExportChoiceSame
    "Archivo más pequeño",  // ExportChoiceSmall
    "TikTok",  // ExportChoiceTikTok
    "Para seguir editando",  // ExportChoiceProRes
    "Reels y Shorts",  // ExportChoiceVertical
    "Web, pequeño",  // ExportChoiceWebSmall
    "Máster 4K",  // ExportChoiceMaster4k
    "YouTube 4K",  // ExportChoiceYouTube4k
    "Con transparencia",  // ExportChoiceTransparent
    "YouTube",  // ExportChoiceYouTube
    "Feed de Instagram",  // ExportChoiceInstagramFeed
    "Solo sonido",  // ExportChoiceSoundOnly
    "Panorámico 4K",  // SequenceFormatWidescreen4k
    "Panorámico 720p",  // SequenceFormatWidescreen720p
    "Cuadrado",  // SequenceFormatSquare
    "Vertical (Reels, Shorts, TikTok)",  // SequenceFormatVertical
    "Retrato 4:5 (feed de Instagram)",  // SequenceFormatPortrait
    "Panorámico HD",  // SequenceFormatWidescreenHd
    "{w} × {h}, {fps} fotogramas por segundo",  // SequenceSizeRate
    "Todavía no hay nada que exportar en la línea de tiempo.",  // NothingToExport
    "Viaje a la aurora",  // DemoProjectName
    "Sobre el fiordo",  // DemoShot1
    "La cortina verde",  // DemoShot2
    "Luz sobre el lago",  // DemoShot3
    "Amanecer",  // DemoShot4
    "Narrador",  // DemoNarrator
    "Música",  // DemoMusic
    "Condujimos hacia el norte hasta que se acabaron las carreteras.",  // DemoCaption1
    "Entonces el cielo empezó a moverse.",  // DemoCaption2
    "Luz verde, plegándose como una cortina sobre el agua.",  // DemoCaption3
    "Al amanecer se había ido. Volveremos.",  // DemoCaption4
    "Este tipo de archivo no se puede abrir aquí.",  // CannotOpenKind
    "Guardado como {name}",  // SavedAs
    "No se pudo guardar el proyecto: {reason}",  // CouldNotSave
    "¿Guardar los cambios en «{name}»?",  // SaveChangesTo
    "No guardar",  // DontSave
    "¿Reemplazar «{name}»?",  // ReplaceFile
    "Reemplazar",  // Replace
    "Importando…",  // SaveStateImporting
    "Aún sin guardar",  // SaveStateNotSavedYet
    "Guardado",  // SaveStateSaved
    "Editado",  // SaveStateEdited
    "Editado, a salvo",  // SaveStateEditedKeptSafe
    "Inicio",  // Home
    "Volver a la pantalla de inicio. Tus proyectos abiertos siguen abiertos.",  // HomeHelp
    "Ayuda",  // Help
    "El recorrido, los atajos y la guía del usuario.",  // HelpHelp
    "Guarda una copia del vídeo para compartir, la web o seguir editando.",  // ExportHelp
    "Sencillo",  // ModeSimple
    "Avanzado",  // ModeAdvanced
    "Sencillo muestra las herramientas que la mayoría necesita. Avanzado muestra todas las herramientas y paneles.",  // ModeHelp
    "Exportando {n} %",  // ExportingPercent
    "Montar clips, añadir títulos y efectos.",  // WorkspaceEditHelp
    "Corrige y da estilo a los colores del clip seleccionado.",  // WorkspaceColourHelp
    "Volumen de cada pista, música bajo la voz, sonoridad.",  // WorkspaceSoundHelp
    "Escribir, importar y exportar subtítulos.",  // WorkspaceCaptionsHelp
    "No hay ningún proyecto abierto.",  // NoProjectOpen
    "Seleccionar",  // ToolSelect
    "Haz clic para seleccionar clips, arrastra para moverlos, arrastra un borde para recortar.",  // ToolSelectHelp
    "Dividir",  // ToolRazor
    "Haz clic en un clip para cortarlo en dos ahí.",  // ToolRazorHelp
    "Los clips se ajustan a cortes, marcadores y al cabezal al arrastrar.",  // SnapHelp
    "Corta los clips seleccionados, o cada pista, donde está el cabezal.",  // SplitHelp
    "Origen",  // MonitorSource
    "Línea de tiempo",  // MonitorTimeline
    "Seleccionar todo lo posterior",  // ToolForward
    "Haz clic en una pista para seleccionar todos los clips desde ahí; con Mayús, en todas las pistas.",  // ToolForwardHelp
    "Recortar y cerrar el hueco",  // ToolRipple
    "Arrastra un borde de clip; todo lo posterior se mueve con él.",  // ToolRippleHelp
    "Mover un corte",  // ToolRoll
    "Arrastra el corte entre dos clips: uno se alarga y el otro se acorta.",  // ToolRollHelp
    "Velocidad arrastrando",  // ToolStretch
    "Arrastra un borde para que el clip vaya más rápido o más lento y encaje.",  // ToolStretchHelp
    "Cambiar la parte que se reproduce",  // ToolSlip
    "Arrastra dentro de un clip para mostrar una parte anterior o posterior, mismo lugar y duración.",  // ToolSlipHelp
    "Deslizar entre vecinos",  // ToolSlide
    "Arrastra un clip; los clips de al lado se alargan o acortan para hacer sitio.",  // ToolSlideHelp
    "Desplazar",  // ToolHand
    "Arrastra para desplazar la línea de tiempo.",  // ToolHandHelp
    "Texto",  // ToolText
    "Haz clic en la línea de tiempo para añadir un título ahí.",  // ToolTextHelp
    "Añadido a la cola de exportación.",  // AddedToExportQueue
    "Exportación terminada: {name}",  // ExportFinished
    "Exportación terminada: {name}, pero sin inicio rápido: el vídeo solo se reproduce cuando se ha cargado por completo.",  // ExportFinishedSlowStart
    "La exportación falló: {reason}",  // ExportFailed
    "Exportación cancelada.",  // ExportCancelled
    "Se encontró trabajo sin guardar",  // UnsavedWorkFound
    "{app} se cerró antes de guardar {name}. ¿Abrir lo que se conservó?",  // ClosedBeforeSaved
    "Abrir",  // OpenKept
    "Descartar",  // ThrowAway
    "Decidir más tarde",  // DecideLater
    "al revés",  // ClipBackwards
    "imagen fija",  // ClipStill
    "falta",  // ClipMissing
    "Arrastra clips aquí desde el panel de medios o suelta archivos de tus carpetas.",  // TimelineEmptyHint
    "Subtítulos",  // TrackCaptions
    "Ocultar subtítulos",  // HideCaptions
    "Mostrar subtítulos",  // ShowCaptions
    "Dónde van los clips nuevos",  // WhereNewClipsGo
    "Haz clic para que insertar, sobrescribir y pegar usen esta pista.",  // WhereNewClipsGoHelp
    "Vídeo",  // TrackVideo
    "Sobre el vídeo",  // TrackAboveVideo
    "Sonido",  // TrackSound
    "Voz",  // TrackSpeech
    "Música",  // TrackMusic
    "Efectos de sonido",  // RoleSoundEffects
    "Sonido de fondo",  // TrackBackgroundSound
    "Ocultar esta pista",  // HideThisTrack
    "Mostrar esta pista",  // ShowThisTrack
    "Silenciar",  // MuteTrack
    "Activar el sonido",  // UnmuteTrack
    "Solo",  // SoloTrack
    "Escuchar solo esta pista (y otras pistas en solo).",  // SoloTrackHelp
    "Desbloquear esta pista",  // UnlockThisTrack
    "Bloquear esta pista",  // LockThisTrack
    "Una pista bloqueada no cambia; las ediciones en otras pistas no la tocan.",  // LockTrackHelp
    "Eliminar pista",  // DeleteTrack
    "Mostrar u ocultar pista",  // ShowOrHideTrack
    "Bloquear o desbloquear pista",  // LockOrUnlockTrack
    "Volumen de la pista",  // TrackVolumeStep
    "Música bajo la voz",  // MusicUnderSpeech
    "Tipo de pista",  // TrackKindStep
    "Subir al máximo",  // MakeLoud
    "Sonoridad igual",  // EqualLoudness
    "No se pudo medir la sonoridad.",  // LoudnessNotMeasured
    "{n} archivo importado",  // FilesImportedOne
    "{n} archivos importados",  // FilesImportedFew
    "{n} archivos importados",  // FilesImportedOther
    "No se pueden leer estos archivos: {names}",  // FilesCannotBeRead
    "No falta ningún archivo multimedia.",  // NoMediaMissing
    "No se encontró allí ningún archivo que falte.",  // NoMissingFileFound
    "{n} archivo encontrado de nuevo",  // FilesFoundAgainOne
    "{n} archivos encontrados de nuevo",  // FilesFoundAgainFew
    "{n} archivos encontrados de nuevo",  // FilesFoundAgainOther
    "Buscar en esta carpeta",  // LookInThisFolder
    "No se pudo crear el proyecto de demostración: {error}",  // DemoCouldNotBeMade
    "Importar",  // ImportStep
    "Buscar archivos",  // FindFilesStep
    "Faltan algunos archivos multimedia. Usa «Buscar archivos que faltan» para indicar al proyecto dónde están.",  // MediaFilesMissing
    "Verlo",  // MediaLookAtIt
    "Añadir al final",  // MediaAddToEnd
    "Poner en el cabezal",  // MediaPutAtPlayhead
    "Mostrar en la carpeta",  // ShowInFolder
    "Quitar del proyecto",  // RemoveFromProject
    "Este archivo se usa en la línea de tiempo. Elimine primero sus clips.",  // MediaInUse
    "Fusión",  // BlendStep
    "Detectarlo solo",  // FindOutByItself
    "Aspecto del título",  // TitleLook
    "Secuencias",  // Sequences
    "Las líneas de tiempo de este proyecto; los clips combinados también son secuencias.",  // SequencesHelp
    "Posición",  // Position
    "Fotogramas por segundo que muestra el monitor de programa al reproducir.",  // FpsHelp
    "El archivo que abrió desde el panel de medios. Marque la parte que quiere y luego insértela.",  // MonitorSourceHelp
    "Lo que reproduce la línea de tiempo en el cabezal. También llamado monitor de programa.",  // MonitorTimelineHelp
    "Inicio de la parte que quiere",  // StartOfPartYouWant
    "Final de la parte que quiere",  // EndOfPartYouWant
    "Pone la parte marcada en el cabezal y desplaza los clips posteriores.",  // InsertHelp
    "Pone la parte marcada en el cabezal sobre lo que haya allí.",  // OverwriteHelp
    "Quita el rango marcado de cada pista no bloqueada y deja un hueco.",  // LiftHelp
    "Quita el rango marcado y acerca los clips posteriores.",  // ExtractHelp
    "Guarda la imagen del cabezal como archivo PNG.",  // ExportFrameHelp
    "Muestra dónde el texto queda libre de bordes, botones del teléfono y subtítulos.",  // SafeAreasHelp
    "Nivel de sonido",  // SoundLevel
    "Izquierda y derecha al reproducir. Rojo significa demasiado alto.",  // SoundLevelHelp
    "Ir a un tiempo",  // GoToATime
    "Haga clic, escriba un tiempo como 1:20 o 00:01:20:05 y pulse Intro.",  // GoToATimeHelp
    "de {total}",  // OfTotal
    "Esta secuencia no puede mostrar ese tiempo.",  // NotATimeOfSequence
    "Pausa",  // Pause
    "Espacio reproduce y pausa. J, K y L retroceden, paran y avanzan; pulse de nuevo para ir más rápido.",  // PlayHelp
    "Reproduce el rango de In a Out, o todo, una y otra vez.",  // LoopHelp
    "Marca un momento en el cabezal para encontrarlo de nuevo.",  // AddMarkerHelp
    "Al hacer clic en un clip de vídeo también se selecciona su sonido, para que se muevan juntos.",  // LinkedHelp
    "Una pista nueva arriba, para títulos, logotipos o imagen en imagen.",  // AddVideoTrackHelp
    "Subtítulos de un archivo o escritos, mostrados en la imagen o exportados.",  // CaptionsHelp
    "Ajusta el zoom para que quepa toda la secuencia.",  // ZoomFitHelp
    "{keys} divide en el cabezal. Arrastre un borde para recortar.",  // HintSelect
    "Haga clic en una pista. Mayús elige todas las pistas.",  // HintForward
    "Arrastre el inicio o el final de un clip.",  // HintEdgeDrag
    "Arrastre donde se juntan dos clips.",  // HintRoll
    "Arrastre dentro de un clip a izquierda o derecha.",  // HintInsideDrag
    "Haga clic en un clip donde deba cortarse. Alt corta solo ese clip.",  // HintRazor
    "Arrastre a izquierda o derecha para desplazarse.",  // HintHand
    "Haga clic donde deba empezar el título.",  // HintText
    "Edición",  // SettingsEditing
    "Empezar en modo Avanzado",  // StartInAdvancedMode
    "Todas las herramientas, las de recorte y los fotogramas clave. Sencillo muestra lo esencial.",  // StartInAdvancedModeHelp
    "Tamaño de los proyectos nuevos",  // SizeOfNewProjects
    "Se usa cuando sueltas archivos en la pantalla de inicio.",  // SizeOfNewProjectsHelp
    "Transición predeterminada",  // DefaultTransition
    "Lo que el comando de transición predeterminada pone en un corte.",  // DefaultTransitionHelp
    "Duración de la transición",  // TransitionLength
    "Ajustar al arrastrar",  // SnapWhileDragging
    "Los clips se ajustan a los cortes, los marcadores y el cabezal.",  // SnapWhileDraggingHelp
    "Seleccionar imagen y sonido juntos",  // SelectPictureAndSound
    "Al hacer clic en un clip de vídeo también se selecciona su sonido.",  // SelectPictureAndSoundHelp
    "Guardar una copia de seguridad al guardar",  // KeepBackupWhenSaving
    "El archivo de proyecto anterior queda al lado como copia .bak.",  // KeepBackupWhenSavingHelp
    "Fundido cruzado",  // TransitionCrossfade
    "Fundido a negro",  // TransitionFadeBlack
    "Fundido a blanco",  // TransitionFadeWhite
    "Barrido",  // TransitionWipe
    "Empuje",  // TransitionPush
    "Todavía no se ha copiado nada.",  // NothingCopiedYet
    "Línea de tiempo guardada; se omitió {n} elemento que el formato no admite.",  // TimelineSavedNotesOne
    "Línea de tiempo guardada; se omitieron {n} elementos que el formato no admite.",  // TimelineSavedNotesFew
    "Línea de tiempo guardada; se omitieron {n} elementos que el formato no admite.",  // TimelineSavedNotesOther
    "No se pudo guardar la línea de tiempo: {reason}",  // TimelineNotSaved
    "Fotograma",  // FrameFileStem
    "Fotograma guardado.",  // FrameSaved
    "No se pudo guardar el fotograma: {reason}",  // FrameNotSaved
    "Buscando cambios de escena…",  // LookingForSceneChanges
    "No se encontraron cambios de escena.",  // NoSceneChanges
    "Cortar en cambios de escena",  // CutAtSceneChangesStep
    "Cortado en {n} cambio de escena",  // CutAtSceneChangesOne
    "Cortado en {n} cambios de escena",  // CutAtSceneChangesFew
    "Cortado en {n} cambios de escena",  // CutAtSceneChangesOther
    "Subtítulo nuevo",  // NewCaption
    "Subtítulo",  // CaptionStep
    "Eliminar los subtítulos",  // DeleteAllCaptionsStep
    "Importar subtítulos",  // ImportCaptionsStep
    "{n} subtítulo añadido",  // CaptionsAddedOne
    "{n} subtítulos añadidos",  // CaptionsAddedFew
    "{n} subtítulos añadidos",  // CaptionsAddedOther
    "Todavía no hay subtítulos.",  // NoCaptionsYet
    "No se pudieron guardar los subtítulos: {reason}",  // CaptionsNotSaved
    "Exportar el vídeo",  // ExportSheetTitle
    "El vídeo dura {duration}.",  // VideoLength
    "Pensado para",  // MadeFor
    "No disponible en este ordenador",  // NotAvailableHere
    "Qué parte",  // WhichPart
    "Todo",  // AllOfIt
    "De In a Out",  // InToOutRange
    "Grabar los subtítulos en la imagen",  // BurnCaptions
    "Añadir a la cola",  // AddToQueue
    "Exporta uno tras otro mientras sigues editando.",  // AddToQueueHelp
    "Render Queue",  // RenderQueueName
    "Exportar…",  // ExportEllipsis
    "1080p, H.264, la opción más segura para subir",  // DescYouTube
    "3840 × 2160, HEVC, nítido en pantallas grandes",  // DescYouTube4k
    "Vertical 4:5, 1080 × 1350",  // DescInstagramFeed
    "Vertical 9:16, 1080 × 1920",  // DescVertical
    "Vertical 9:16, hasta 60 fotogramas por segundo",  // DescTikTok
    "H.264 al tamaño de la secuencia",  // DescSame
    "HEVC al tamaño de la secuencia, más o menos la mitad de bytes",  // DescSmall
    "720p H.264 para correo electrónico y sitios web",  // DescWebSmall
    "3840 × 2160 con la máxima calidad, para guardar o seguir editando",  // DescMaster4k
    "ProRes 422 en MOV al tamaño de la secuencia",  // DescProRes
    "ProRes 4444, conserva las partes transparentes para otras apps",  // DescTransparent
    "AAC en M4A, para un pódcast o una voz en off",  // DescSoundOnly
    "Elige adónde va el vídeo; el tamaño y la velocidad de fotogramas se ajustan.",  // SequenceSheetHelp
    "Nombre",  // SheetName
    "Fotogramas por segundo",  // FramesPerSecond
    "Crear",  // SheetCreate
    "Aplicar",  // SheetApply
    "Ajustes de la secuencia",  // UndoSequenceSettings
    "Nueva secuencia",  // UndoNewSequence
    "Selecciona primero un clip.",  // SelectClipFirst
    "Más rápido o más lento, al revés, con la voz natural o no.",  // SpeedSheetHelp
    "Reproducir al revés",  // SpeedPlayBackwards
    "Mantener las voces naturales",  // KeepVoicesNatural
    "Mover los clips posteriores",  // MoveLaterClipsAlong
    "No hay nada esperando para exportar.",  // QueueEmpty
    "En espera",  // QueueWaiting
    "Listo",  // QueueDone
    "Cancelado",  // QueueCancelled
    "Cancelar esta exportación",  // CancelThisExport
    "No hay clips de sonido que escuchar.",  // NoSoundClipsToListenTo
    "No se pudo leer el sonido.",  // SoundCouldNotBeRead
    "No se oyó ninguna voz.",  // NoSpeechHeard
    "La transcripción se detuvo.",  // SpeechToTextStopped
    "La transcripción no funcionó: {reason}",  // SpeechToTextFailed
    "El vídeo cambió mientras se escuchaba, así que no se añadieron los subtítulos. Vuelva a transcribir para ajustarse al nuevo montaje.",  // VideoChangedWhileListening
    "{n} subtítulo escrito",  // CaptionsWrittenOne
    "{n} subtítulos escritos",  // CaptionsWrittenFew
    "{n} subtítulos escritos",  // CaptionsWrittenOther
    "Cortar palabras",  // CutOutWordsStep
    "Aspecto de los subtítulos",  // CaptionLookStep
    "Color",  // ColourStep
    "Copiar el color",  // CopyColourStep
    "Efecto",  // EffectStep
    "Quitar el efecto",  // RemoveEffectStep
    "Fotograma clave",  // KeyframeStep
    "Selecciona más clips a los que copiar el color.",  // SelectMoreClipsForColour
    "No se pudo usar el archivo de color: {reason}",  // ColourFileNotUsed
    "El archivo de color es demasiado grande.",  // ColourFileTooLarge
    "Ajuste del clip",  // StepClipSetting
    "Fotograma clave",  // StepKeyframe
    "Fundido",  // StepFade
    "Tamaño",  // StepSize
    "Zoom lento",  // StepSlowZoom
    "Recortar bordes",  // StepCutOffEdges
    "Texto del título",  // StepTitleText
    "Reflejar",  // StepMirror
    "No se encuentra el archivo de este elemento.",  // MediaFileNotFound
    "Pegar ajustes",  // PasteSettingsStep
    "Combinar clips",  // CombineClips
    "Combinado {n}",  // CombinedName
    "No se pudo pegar {n} clip combinado en otro proyecto.",  // NestedNotPastedOne
    "No se pudieron pegar {n} clips combinados en otro proyecto.",  // NestedNotPastedFew
    "No se pudieron pegar {n} clips combinados en otro proyecto.",  // NestedNotPastedOther
    "Marcador",  // MarkerStep
    "Marcador {n}",  // MarkerN
    "Vincular imagen y sonido",  // LinkPictureAndSound
    "Desvincular imagen y sonido",  // UnlinkPictureAndSound
    "Activar o desactivar el clip",  // SwitchClipStep
    "Recortar y cerrar el hueco",  // TrimAndCloseGap
    "Congelar imagen",  // FreezeFrameStep
    "Importa tus clips",  // GuideStepImport
    "Ponlos en la línea de tiempo",  // GuideStepPlace
    "Divide donde quieras cortar",  // GuideStepSplit
    "Borra las partes que no necesitas",  // GuideStepDelete
    "Reprodúcelo para comprobarlo",  // GuideStepPlay
    "Añade un título",  // GuideStepTitle
    "Añade subtítulos",  // GuideStepAddCaptions
    "Importa o escribe los subtítulos",  // GuideStepCaptionsImport
    "Arrastra los clips para ordenarlos",  // GuideStepArrange
    "Añade transiciones entre los clips",  // GuideStepTransition
    "Añade música que baje cuando alguien habla",  // GuideStepMusic
    "Retoca el color",  // GuideStepColour
    "Exporta",  // GuideStepExport
    "Ajuste activado",  // SnappingOn
    "Ajuste desactivado",  // SnappingOff
    "Algunos clips no pueden alcanzar el objetivo: su volumen está en el límite.",  // LoudnessOutOfReach
    "El hueco se queda: otra pista tiene algo ahí.",  // GapLeftOpen
    "Los clips en silencio se quedan como están: no hay sonido que subir.",  // SilentClipsLeft
    "Cerrar el hueco (corta también la música)",  // CloseGapCutsMusic
    "«{name}» no se puede abrir: {reason}.",  // NamedCannotBeOpened
    "el archivo está dañado",  // ReasonDamaged
    "el archivo no está",  // ReasonNotThere
    "no tienes permiso para leerlo",  // ReasonNoPermission
    "el archivo no se puede leer",  // ReasonCannotRead
    "se guardó con una versión más nueva de la app",  // ReasonNewer
    "pertenece a otra app",  // ReasonOtherApp
    "es más grande de lo que esta app puede abrir con seguridad",  // ReasonTooLarge
    "no es un vídeo, sonido o imagen que esta app sepa leer",  // ReasonNotMedia
    "Suéltalo sobre un clip de vídeo de la línea de tiempo.",  // DropOnVideoClip
};

constexpr Table kMagyar = {
    "Megnyitva",  // Opened
    "Névtelen",  // Untitled
    "{name} (helyreállítva)",  // Recovered
    "A projekt nem nyitható meg.",  // ProjectCannotBeOpened
    "Ezt a projektet egy újabb verzió mentette. A megnyitásához frissítse az alkalmazást.",  // ProjectIsNewer
    "Ez a fájl egy másik alkalmazáshoz tartozik.",  // ProjectOfOtherApp
    "A projekt túl nagy ahhoz, hogy ez az alkalmazás biztonságosan megnyissa.",  // ProjectTooLarge
    "Ettől a módosítástól a projekt túl nagy lenne a mentéshez.",  // EditTooLargeToSave
    "Ez a módosítás károsítaná a projektet, ezért nem történt meg.",  // EditWouldDamageProject
    "Visszavonás",  // Undo
    "Újra",  // Redo
    "Visszavonás: {step}",  // UndoStep
    "Újra: {step}",  // RedoStep
    "A lejátszófejnél nincs klip.",  // NoClipAtPlayhead
    "A lejátszófej közelében nincs vágás.",  // NoCutNearPlayhead
    "Ez a sáv zárolva van. Előbb oldja fel.",  // TrackLocked
    "Ott nincs ehhez elég hely.",  // NoRoom
    "A lejátszófej nem a klipen belül van.",  // PlayheadNotInsideClip
    "Előbb jelöljön ki egy videoklipet.",  // SelectVideoClip
    "Előbb állítsa be a kezdő- és a végpontot (I és O).",  // SetInAndOut
    "Előbb nyisson meg egy fájlt a médiapanelről.",  // OpenSourceFile
    "Nincs mit módosítani.",  // NothingToChange
    "A klip médiafájlja hiányzik.",  // ClipMediaMissing
    "Beszúrás",  // Insert
    "Felülírás",  // Overwrite
    "Tartomány eltávolítása",  // RemoveRange
    "Tartomány eltávolítása és a rés bezárása",  // RemoveRangeCloseGap
    "Szín- vagy effektklip",  // ColourOrEffectClip
    "Cím",  // Title
    "Áttűnés",  // Transition
    "Felosztás",  // Split
    "Áttűnés eltávolítása",  // RemoveTransition
    "Jelölő törlése",  // DeleteMarker
    "Törlés",  // Delete
    "Törlés és a rés bezárása",  // DeleteAndCloseGap
    "Kezdőpont megjelölése",  // MarkIn
    "Végpont megjelölése",  // MarkOut
    "Sáv hozzáadása",  // AddTrack
    "Idővonal importálása",  // ImportTimeline
    "Leirat készítése",  // Transcribe
    "Szél igazítása",  // Trim
    "Klipek mozgatása",  // MoveClips
    "Vágás mozgatása",  // MoveCut
    "Látható rész módosítása",  // ChangeShownPart
    "Klip csúsztatása",  // SlideClip
    "Klip hozzáadása",  // AddClip
    "A sáv hangeffektjei",  // TrackSoundEffects
    "Színklip",  // ColourClip
    "Effektklip",  // EffectClip
    "1. szekvencia",  // FirstSequence
    "Az Ön címe",  // YourTitle
    "Törölve.",  // Deleted
    "Másolva.",  // Copied
    "Előbb jelöljön ki egy hangklipet.",  // SelectSoundClip
    "Ez az idővonalfájl nem olvasható.",  // TimelineUnreadable
    "Az idővonal importálva.",  // TimelineImported
    "Az idővonal importálva; {n} elemet nem sikerült átvenni.",  // TimelineImportedNotesOne
    "Az idővonal importálva; {n} elemet nem sikerült átvenni.",  // TimelineImportedNotesFew
    "Az idővonal importálva; {n} elemet nem sikerült átvenni.",  // TimelineImportedNotesOther
    "Szerkesztés",  // MenuEdit
    "Klip",  // MenuClip
    "Szekvencia",  // MenuSequence
    "Feliratok és címek",  // MenuTitlesCaptions
    "Lejátszás",  // MenuPlayback
    "Új projekt…",  // NewProjectEllipsis
    "Új szekvencia…",  // NewSequenceEllipsis
    "Kezdőképernyő",  // StartScreen
    "Megnyitás…",  // OpenEllipsis
    "A bemutatóprojekt megnyitása",  // OpenDemoProject
    "Média importálása…",  // ImportMediaEllipsis
    "Projektek",  // FilterProjects
    "Médiafájlok",  // FilterMedia
    "Minden fájl",  // FilterAllFiles
    "Idővonal importálása másik szerkesztőből…",  // ImportTimelineEllipsis
    "Hiányzó fájlok keresése",  // FindMissingFiles
    "Mentés",  // Save
    "Mentés másként…",  // SaveAsEllipsis
    "Exportálás",  // Export
    "Képkocka mentése képként…",  // SaveFrameAsPicture
    "Idővonal exportálása másik szerkesztőnek…",  // ExportTimelineOther
    "Idővonal exportálása Premiere Próhoz…",  // ExportTimelinePremiere
    "Exportálási sor",  // ExportQueue
    "Kivágás",  // Cut
    "Másolás",  // Copy
    "Beillesztés",  // Paste
    "Beállítások beillesztése",  // PasteSettings
    "Kettőzés",  // Duplicate
    "Törlés és a rés bezárása",  // DeleteAndCloseGapMenu
    "Összes kijelölése",  // SelectAll
    "Kijelölés megszüntetése",  // SelectNone
    "Vágás a lejátszófejnél",  // SplitAtPlayhead
    "Minden sáv vágása a lejátszófejnél",  // SplitAllTracks
    "Sebesség…",  // SpeedEllipsis
    "Kimerevített kép",  // FreezeFrame
    "Kép és hang összekapcsolása vagy szétválasztása",  // LinkOrUnlink
    "Klip be- vagy kikapcsolása",  // SwitchClipOnOff
    "Egyesítés egy klippé",  // CombineIntoOneClip
    "Vágás a jelenetváltásoknál",  // CutAtSceneChanges
    "A kijelölt klipek legyenek a lehető leghangosabbak",  // MakeAsLoud
    "A kijelölt klipek legyenek egyformán hangosak",  // MakeEquallyLoud
    "Szín másolása a többi kijelölt klipre",  // CopyColourToOthers
    "Szín visszaállítása",  // ResetColour
    "Színfájl használata…",  // UseColourFile
    "Szekvencia beállításai…",  // SequenceSettingsEllipsis
    "Törlés a kezdőponttól a végpontig, a rés marad",  // RemoveInOutLeaveGap
    "Törlés a kezdőponttól a végpontig, a rés bezárul",  // RemoveInOutCloseGap
    "Eleje levágása a lejátszófejig",  // TrimStartToPlayhead
    "Vége levágása a lejátszófejig",  // TrimEndToPlayhead
    "A legközelebbi vágás a lejátszófejhez",  // MoveNearestCut
    "A lejátszófej alatti klip megjelölése",  // MarkClipUnderPlayhead
    "Kezdő- és végpont törlése",  // ClearInAndOut
    "Jelölő hozzáadása",  // AddMarker
    "Alapértelmezett áttűnés hozzáadása",  // AddDefaultTransition
    "Hangáttűnés hozzáadása",  // AddSoundCrossfade
    "Videósáv hozzáadása",  // AddVideoTrack
    "Hangsáv hozzáadása",  // AddSoundTrack
    "Illesztés",  // Snap
    "Kép és hang együtt",  // PictureAndSoundTogether
    "Új felirat",  // NewTitle
    "Felirat hozzáadása",  // AddCaption
    "Feliratok importálása…",  // ImportCaptionsEllipsis
    "Feliratok exportálása…",  // ExportCaptionsEllipsis
    "Minden felirat törlése",  // DeleteAllCaptions
    "Lejátszás",  // Play
    "Lejátszás visszafelé",  // PlayBackwards
    "Leállítás",  // Stop
    "Lejátszás előre",  // PlayForwards
    "Előző képkocka",  // PreviousFrame
    "Következő képkocka",  // NextFrame
    "Előző vágás",  // PreviousCut
    "Következő vágás",  // NextCut
    "Ugrás az elejére",  // GoToStart
    "Ugrás a végére",  // GoToEnd
    "Ugrás a kezdőpontra",  // GoToIn
    "Ugrás a végpontra",  // GoToOut
    "Lejátszás ismétlésben",  // PlayInALoop
    "Vágás",  // WorkspaceEdit
    "Szín",  // WorkspaceColour
    "Hang",  // WorkspaceSound
    "Feliratok",  // WorkspaceCaptions
    "Nagyítás",  // ZoomIn
    "Kicsinyítés",  // ZoomOut
    "Minden megjelenítése",  // ShowEverything
    "Biztonsági területek",  // SafeAreas
    "Teljes képernyő",  // FullScreen
    "Elmosás",  // EffectBlur
    "Mozgáscsíkok",  // EffectMotionStreaks
    "Terület elrejtése",  // EffectHideArea
    "Élesítés",  // EffectSharpen
    "Fekete-fehér",  // EffectBlackWhite
    "Régi fénykép",  // EffectOldPhoto
    "Színezés",  // EffectTint
    "Fényerő és kontraszt",  // EffectBrightnessContrast
    "Negatív",  // EffectNegative
    "Kevesebb árnyalat",  // EffectFewerTones
    "Mozaik",  // EffectMosaic
    "Ragyogás",  // EffectGlow
    "Ceruzavázlat",  // EffectPencilSketch
    "Filmszemcse",  // EffectFilmGrain
    "Árnyék",  // EffectShadow
    "Örvény",  // EffectSwirl
    "Domborítás",  // EffectBulge
    "Tükrözés",  // EffectMirror
    "Zöld háttér eltávolítása",  // EffectRemoveGreenScreen
    "Háttér eltávolítása",  // EffectRemoveBackground
    "Sötét részek eltávolítása",  // EffectRemoveDarkParts
    "Ovális kivágás",  // EffectOvalCutout
    "Sötét sarkok",  // EffectDarkCorners
    "Mozis csíkok",  // EffectCinemaBars
    "Forgó elmosás",  // EffectSpinBlur
    "Nagyító elmosás",  // EffectZoomBlur
    "Zaj eltávolítása",  // EffectRemoveGrain
    "Meleg vagy hideg szűrő",  // EffectWarmCoolFilter
    "Két szín",  // EffectTwoColours
    "Hullámok",  // EffectWaves
    "Remegés",  // EffectWobble
    "Ismétlés",  // EffectRepeat
    "Eltolás körbe",  // EffectSlideWrap
    "Lencsecsillanás",  // EffectLensFlare
    "Szikrák",  // EffectSparkles
    "Szél szűkítése vagy bővítése",  // EffectShrinkGrowEdge
    "Elrejtés egy oldalról",  // EffectHideFromSide
    "Elrejtés óramutatóként",  // EffectHideLikeClock
    "Elrejtés blokkokban",  // EffectHideInBlocks
    "Fény és szín",  // EffectLightColour
    "Hangulat",  // EffectLook
    "Görbék",  // EffectCurves
    "Színfájl",  // EffectColourFile
    "Az egész képet lágyítja.",  // EffectBlurAbout
    "Egy irányba húzza el a képet, mintha gyorsan mozogna.",  // EffectMotionStreaksAbout
    "Egy téglalapot nagy képpontokká alakít, arcokhoz és rendszámokhoz.",  // EffectHideAreaAbout
    "Élesebbé teszi a széleket.",  // EffectSharpenAbout
    "Kiveszi a színeket.",  // EffectBlackWhiteAbout
    "Meleg barna tónusok, mint egy régi nagyításon.",  // EffectOldPhotoAbout
    "Egyetlen színnel vonja be a képet.",  // EffectTintAbout
    "Világosabb vagy sötétebb, laposabb vagy erőteljesebb.",  // EffectBrightnessContrastAbout
    "Minden színt az ellentétére fordít.",  // EffectNegativeAbout
    "Kevesebb, laposabb szín, mint egy nyomtatott plakáton.",  // EffectFewerTonesAbout
    "Az egész képet nagy négyzetekre bontja.",  // EffectMosaicAbout
    "A világos részek lágyan ragyognak.",  // EffectGlowAbout
    "Csak a körvonalakat rajzolja meg.",  // EffectPencilSketchAbout
    "Finom szemcsét ad hozzá, mint a filmen.",  // EffectFilmGrainAbout
    "Lágy árnyék a klip mögött, kép a képben megoldáshoz.",  // EffectShadowAbout
    "Megcsavarja a kép közepét.",  // EffectSwirlAbout
    "Kidomborítja vagy behúzza a közepét.",  // EffectBulgeAbout
    "Vízszintesen tükrözi a képet.",  // EffectMirrorAbout
    "Egy színt átlátszóvá tesz, így látszik az alatta lévő sáv.",  // EffectRemoveGreenScreenAbout
    "Megtartja a klipen lévő embereket, minden mást átlátszóvá tesz. Ezen a számítógépen fut.",  // EffectRemoveBackgroundAbout
    "A sötét részeket átlátszóvá teszi tűzhöz, füsthöz és fényeffektusokhoz.",  // EffectRemoveDarkPartsAbout
    "Csak egy oválist mutat a klipből.",  // EffectOvalCutoutAbout
    "Elsötétíti a széleket, hogy a középre vonzza a tekintetet.",  // EffectDarkCornersAbout
    "Fekete csíkok alul és felül a szélesvásznú hatásért.",  // EffectCinemaBarsAbout
    "Egy pont körül elmossa a képet, mintha forogna.",  // EffectSpinBlurAbout
    "Egy pontból kifelé húzza el a képet, mint egy gyors előrerohanásnál.",  // EffectZoomBlurAbout
    "Lecsillapítja a sötét helyiségekben készült szemcsés videót, a széleket élesen tartja.",  // EffectRemoveGrainAbout
    "Színes üveget tesz a képre: a narancs melegíti, a kék hűti.",  // EffectWarmCoolFilterAbout
    "A sötét részeket egy, a világosakat egy másik színre festi.",  // EffectTwoColoursAbout
    "Hullámzóvá teszi a képet, mintha víz alatt látnánk.",  // EffectWavesAbout
    "Egyenetlenül remegteti a képet, mint a forró levegő az út felett.",  // EffectWobbleAbout
    "Összezsugorítja a képet, és egymás mellett ismétli.",  // EffectRepeatAbout
    "Eltolja a képet; ami az egyik oldalon kilép, a másikon visszajön.",  // EffectSlideWrapAbout
    "Erős fényt ad gyűrűvel és tükröződésekkel, mint amikor a nap felé filmezünk.",  // EffectLensFlareAbout
    "Apró izzó pontokat lő ki egy pontból.",  // EffectSparklesAbout
    "A háttér kivágása után levág egy vékony szegélyt a szélekről, vagy visszanöveli őket.",  // EffectShrinkGrowEdgeAbout
    "Egy rajta áthaladó él mögé rejti a képet. Tegyen kulcskockákat a Meddig beállításra a be- vagy kiúsztatáshoz.",  // EffectHideFromSideAbout
    "Körbeforgó óramutatóként rejti el a képet.",  // EffectHideLikeClockAbout
    "Blokkonként, véletlen sorrendben rejti el a képet.",  // EffectHideInBlocksAbout
    "Beállítja, milyen világos, meleg és színes a klip. Más néven Lumetri, alapkorrekció.",  // EffectLightColourAbout
    "Kész színstílus. Más néven kreatív hangulat vagy LUT.",  // EffectLookAbout
    "Húzza a pontokat a sötét, közép- és világos tónusok alakításához.",  // EffectCurvesAbout
    "Egy kameragyártótól vagy színezőtől származó .cube színfájlt alkalmaz.",  // EffectColourFileAbout
    "Erősség",  // EffectLabelStrength
    "Szög",  // EffectLabelAngle
    "Balról jobbra",  // EffectLabelLeftToRight
    "Fentről lefelé",  // EffectLabelTopToBottom
    "Szélesség",  // EffectLabelWidth
    "Magasság",  // EffectLabelHeight
    "Képpontméret",  // EffectLabelPixelSize
    "Szín",  // EffectLabelColour
    "Fényerő",  // EffectLabelBrightness
    "Kontraszt",  // EffectLabelContrast
    "Színek",  // EffectLabelColours
    "Méret",  // EffectLabelSize
    "Kiterjedés",  // EffectLabelReach
    "Távolság",  // EffectLabelDistance
    "Lágy szél",  // EffectLabelSoftEdge
    "Átlátszatlanság",  // EffectLabelOpacity
    "Háttérszín",  // EffectLabelBackgroundColour
    "Tartomány",  // EffectLabelRange
    "Sötétség",  // EffectLabelDarkness
    "Inkább kívül",  // EffectLabelOutsideInstead
    "Csíkmagasság",  // EffectLabelBarHeight
    "A sötét részek színe",  // EffectLabelDarkPartsColour
    "A világos részek színe",  // EffectLabelLightPartsColour
    "Sebesség",  // EffectLabelSpeed
    "Másolatok egymás mellett",  // EffectLabelCopiesAcross
    "Mennyi",  // EffectLabelHowMany
    "Vágás",  // EffectLabelTrim
    "Meddig",  // EffectLabelHowFar
    "Expozíció",  // EffectLabelExposure
    "Világos területek",  // EffectLabelBrightAreas
    "Sötét területek",  // EffectLabelDarkAreas
    "Fehérek",  // EffectLabelWhites
    "Feketék",  // EffectLabelBlacks
    "Melegség",  // EffectLabelWarmth
    "Zöldtől rózsaszínig",  // EffectLabelGreenToPink
    "Színerősség",  // EffectLabelColourStrength
    "Finom szín",  // EffectLabelGentleColour
    "Fakó",  // EffectLabelFaded
    "Élesség",  // EffectLabelSharpness
    "Sötét sarkok",  // EffectLabelDarkCorners
    "Hangulat",  // EffectLabelLook
    "Elmosás és élesítés",  // EffectCategoryBlurSharpen
    "Szín",  // EffectCategoryColour
    "Stílus",  // EffectCategoryStyle
    "Hajlítás és csavarás",  // EffectCategoryBendTwist
    "Fény és árnyék",  // EffectCategoryLightShadow
    "Háttér kivágása",  // EffectCategoryCutOut
    "Keret",  // EffectCategoryFrame
    "Felfedés és elrejtés",  // EffectCategoryRevealHide
    "Mint a szekvencia",  // ExportChoiceSame
    "Kisebb fájl",  // ExportChoiceSmall
    "TikTok",  // ExportChoiceTikTok
    "További vágáshoz",  // ExportChoiceProRes
    "Reels és Shorts",  // ExportChoiceVertical
    "Web, kicsi",  // ExportChoiceWebSmall
    "4K mester",  // ExportChoiceMaster4k
    "YouTube 4K",  // ExportChoiceYouTube4k
    "Átlátszósággal",  // ExportChoiceTransparent
    "YouTube",  // ExportChoiceYouTube
    "Instagram-hírfolyam",  // ExportChoiceInstagramFeed
    "Csak hang",  // ExportChoiceSoundOnly
    "Szélesvásznú 4K",  // SequenceFormatWidescreen4k
    "Szélesvásznú 720p",  // SequenceFormatWidescreen720p
    "Négyzetes",  // SequenceFormatSquare
    "Álló (Reels, Shorts, TikTok)",  // SequenceFormatVertical
    "Álló 4:5 (Instagram-hírfolyam)",  // SequenceFormatPortrait
    "Szélesvásznú HD",  // SequenceFormatWidescreenHd
    "{w} × {h}, másodpercenként {fps} kép",  // SequenceSizeRate
    "Az idővonalon még nincs mit exportálni.",  // NothingToExport
    "Sarkifény-túra",  // DemoProjectName
    "A fjord felett",  // DemoShot1
    "A zöld függöny",  // DemoShot2
    "Fény a tavon",  // DemoShot3
    "Hajnal",  // DemoShot4
    "Narrátor",  // DemoNarrator
    "Zene",  // DemoMusic
    "Észak felé autóztunk, amíg el nem fogytak az utak.",  // DemoCaption1
    "Aztán megmozdult az ég.",  // DemoCaption2
    "Zöld fény, amely függönyként hullámzott a víz felett.",  // DemoCaption3
    "Hajnalra eltűnt. Visszamegyünk.",  // DemoCaption4
    "Ilyen fájlt itt nem lehet megnyitni.",  // CannotOpenKind
    "Mentve ezen a néven: {name}",  // SavedAs
    "A projektet nem sikerült menteni: {reason}",  // CouldNotSave
    "Menti a(z) „{name}” módosításait?",  // SaveChangesTo
    "Nem mentem",  // DontSave
    "Lecseréli ezt: „{name}”?",  // ReplaceFile
    "Csere",  // Replace
    "Importálás…",  // SaveStateImporting
    "Még nincs mentve",  // SaveStateNotSavedYet
    "Mentve",  // SaveStateSaved
    "Módosítva",  // SaveStateEdited
    "Módosítva, biztonságban",  // SaveStateEditedKeptSafe
    "Kezdőlap",  // Home
    "Vissza a kezdőképernyőre. A megnyitott projektek nyitva maradnak.",  // HomeHelp
    "Súgó",  // Help
    "A bemutató, a billentyűparancsok és a kézikönyv.",  // HelpHelp
    "Mentsen másolatot a videóról megosztáshoz, a webre vagy további vágáshoz.",  // ExportHelp
    "Egyszerű",  // ModeSimple
    "Haladó",  // ModeAdvanced
    "Az Egyszerű a legtöbbeknek szükséges eszközöket mutatja. A Haladó minden eszközt és panelt.",  // ModeHelp
    "Exportálás: {n}%",  // ExportingPercent
    "Klipek összevágása, feliratok és effektek hozzáadása.",  // WorkspaceEditHelp
    "A kijelölt klip színeinek javítása és stílusa.",  // WorkspaceColourHelp
    "Sávonkénti hangerő, zene a beszéd alatt, hangosság.",  // WorkspaceSoundHelp
    "Feliratok írása, importálása és exportálása.",  // WorkspaceCaptionsHelp
    "Nincs megnyitott projekt.",  // NoProjectOpen
    "Kijelölés",  // ToolSelect
    "Kattintással kijelöl, húzással mozgat, a szél húzásával vág.",  // ToolSelectHelp
    "Vágás",  // ToolRazor
    "Kattintson egy klipre, hogy ott kettévágja.",  // ToolRazorHelp
    "Húzáskor a klipek a vágásokhoz, jelölőkhöz és a lejátszófejhez illeszkednek.",  // SnapHelp
    "A kijelölt klipeket vagy minden sávot a lejátszófejnél vágja.",  // SplitHelp
    "Forrás",  // MonitorSource
    "Idővonal",  // MonitorTimeline
    "Minden kijelölése utána",  // ToolForward
    "Kattintson egy sávra, hogy onnantól minden klipet kijelöljön; Shifttel minden sávon.",  // ToolForwardHelp
    "Vágás és a rés bezárása",  // ToolRipple
    "Húzza a klip szélét; minden utána lévő vele mozog.",  // ToolRippleHelp
    "Vágás mozgatása",  // ToolRoll
    "Húzza a két klip közötti vágást: az egyik hosszabb, a másik rövidebb lesz.",  // ToolRollHelp
    "Sebesség húzással",  // ToolStretch
    "Húzza a klip szélét, hogy gyorsabban vagy lassabban játssza le, és beférjen.",  // ToolStretchHelp
    "A lejátszott rész módosítása",  // ToolSlip
    "Húzzon a klipen belül, hogy korábbi vagy későbbi részét mutassa, ugyanott és ugyanolyan hosszan.",  // ToolSlipHelp
    "Csúsztatás a szomszédok között",  // ToolSlide
    "Húzza a klipet; a mellette lévők hosszabbak vagy rövidebbek lesznek, hogy helyet adjanak.",  // ToolSlideHelp
    "Görgetés",  // ToolHand
    "Húzással görgetheti az idővonalat.",  // ToolHandHelp
    "Szöveg",  // ToolText
    "Kattintson az idővonalra, hogy ott feliratot adjon hozzá.",  // ToolTextHelp
    "Hozzáadva az exportálási sorhoz.",  // AddedToExportQueue
    "Az exportálás kész: {name}",  // ExportFinished
    "Az exportálás kész: {name}, de gyorsindítás nélkül: a film csak teljes betöltés után indul el.",  // ExportFinishedSlowStart
    "Az exportálás nem sikerült: {reason}",  // ExportFailed
    "Exportálás megszakítva.",  // ExportCancelled
    "Mentetlen munkát találtunk",  // UnsavedWorkFound
    "A(z) {app} bezárult, mielőtt a(z) {name} mentésre került. Megnyitja, ami megmaradt?",  // ClosedBeforeSaved
    "Megnyitás",  // OpenKept
    "Eldobás",  // ThrowAway
    "Később döntök",  // DecideLater
    "visszafelé",  // ClipBackwards
    "állókép",  // ClipStill
    "hiányzik",  // ClipMissing
    "Húzzon ide klipeket a médiapanelről, vagy ejtsen ide fájlokat a mappáiból.",  // TimelineEmptyHint
    "Feliratok",  // TrackCaptions
    "Feliratok elrejtése",  // HideCaptions
    "Feliratok megjelenítése",  // ShowCaptions
    "Ide kerülnek az új klipek",  // WhereNewClipsGo
    "Kattintson, hogy a beszúrás, a felülírás és a beillesztés ezt a sávot használja.",  // WhereNewClipsGoHelp
    "Videó",  // TrackVideo
    "A videó felett",  // TrackAboveVideo
    "Hang",  // TrackSound
    "Beszéd",  // TrackSpeech
    "Zene",  // TrackMusic
    "Hangeffektusok",  // RoleSoundEffects
    "Háttérhang",  // TrackBackgroundSound
    "Sáv elrejtése",  // HideThisTrack
    "Sáv megjelenítése",  // ShowThisTrack
    "Némítás",  // MuteTrack
    "Hang bekapcsolása",  // UnmuteTrack
    "Szóló",  // SoloTrack
    "Csak ez a sáv szól (és a többi szóló sáv).",  // SoloTrackHelp
    "Sáv feloldása",  // UnlockThisTrack
    "Sáv zárolása",  // LockThisTrack
    "A zárolt sáv nem változik; a többi sáv szerkesztése nem érinti.",  // LockTrackHelp
    "Sáv törlése",  // DeleteTrack
    "Sáv megjelenítése vagy elrejtése",  // ShowOrHideTrack
    "Sáv zárolása vagy feloldása",  // LockOrUnlockTrack
    "Sáv hangereje",  // TrackVolumeStep
    "Zene a beszéd alatt",  // MusicUnderSpeech
    "Sáv fajtája",  // TrackKindStep
    "Hangosítás",  // MakeLoud
    "Egyforma hangosság",  // EqualLoudness
    "A hangosságot nem sikerült megmérni.",  // LoudnessNotMeasured
    "{n} fájl importálva",  // FilesImportedOne
    "{n} fájl importálva",  // FilesImportedFew
    "{n} fájl importálva",  // FilesImportedOther
    "Ezek a fájlok nem olvashatók: {names}",  // FilesCannotBeRead
    "Egy médiafájl sem hiányzik.",  // NoMediaMissing
    "Ott nem található hiányzó fájl.",  // NoMissingFileFound
    "{n} fájl újra megtalálva",  // FilesFoundAgainOne
    "{n} fájl újra megtalálva",  // FilesFoundAgainFew
    "{n} fájl újra megtalálva",  // FilesFoundAgainOther
    "Keresés ebben a mappában",  // LookInThisFolder
    "A bemutató projektet nem sikerült létrehozni: {error}",  // DemoCouldNotBeMade
    "Importálás",  // ImportStep
    "Fájlok keresése",  // FindFilesStep
    "Néhány médiafájl hiányzik. A „Hiányzó fájlok keresése” paranccsal mutassa meg a projektnek, hol vannak.",  // MediaFilesMissing
    "Megnézem",  // MediaLookAtIt
    "Hozzáadás a végére",  // MediaAddToEnd
    "A lejátszófejhez",  // MediaPutAtPlayhead
    "Megjelenítés a mappában",  // ShowInFolder
    "Eltávolítás a projektből",  // RemoveFromProject
    "Ez a fájl szerepel az idővonalon. Előbb törölje a klipjeit.",  // MediaInUse
    "Keverés",  // BlendStep
    "Felismeri magától",  // FindOutByItself
    "A cím megjelenése",  // TitleLook
    "Szekvenciák",  // Sequences
    "A projekt idővonalai; az összevont klipek is szekvenciák.",  // SequencesHelp
    "Pozíció",  // Position
    "Másodpercenkénti képkockák, amelyeket a programmonitor lejátszás közben mutat.",  // FpsHelp
    "A médiapanelről megnyitott fájl. Jelölje ki a kívánt részt, majd szúrja be.",  // MonitorSourceHelp
    "Amit az idővonal a lejátszófejnél lejátszik. Programmonitornak is hívják.",  // MonitorTimelineHelp
    "A kívánt rész eleje",  // StartOfPartYouWant
    "A kívánt rész vége",  // EndOfPartYouWant
    "A kijelölt részt a lejátszófejhez teszi, és a későbbi klipeket eltolja.",  // InsertHelp
    "A kijelölt részt a lejátszófejhez teszi az ott lévő anyag fölé.",  // OverwriteHelp
    "A kijelölt tartományt kiveszi minden nem zárolt sávból, és rést hagy.",  // LiftHelp
    "A kijelölt tartományt kiveszi, és a későbbi klipeket behúzza.",  // ExtractHelp
    "A lejátszófejnél lévő képet PNG-fájlként menti.",  // ExportFrameHelp
    "Megmutatja, hol marad a szöveg távol a szélektől, a telefon gombjaitól és a feliratoktól.",  // SafeAreasHelp
    "Hangszint",  // SoundLevel
    "Bal és jobb lejátszás közben. A piros túl hangosat jelent.",  // SoundLevelHelp
    "Ugrás egy időpontra",  // GoToATime
    "Kattintson, írjon be egy időt, például 1:20 vagy 00:01:20:05, és nyomja meg az Entert.",  // GoToATimeHelp
    "/ {total}",  // OfTotal
    "Ezt az időpontot ez a szekvencia nem tudja megjeleníteni.",  // NotATimeOfSequence
    "Szünet",  // Pause
    "A szóköz lejátszik és megállít. J, K és L visszafelé, megállás és előre; újra megnyomva gyorsabb.",  // PlayHelp
    "Az In és Out közötti részt, vagy mindent, újra és újra lejátssza.",  // LoopHelp
    "Megjelöl egy pillanatot a lejátszófejnél, hogy újra megtalálja.",  // AddMarkerHelp
    "Egy videóklipre kattintva a hangja is kijelölődik, így együtt mozognak.",  // LinkedHelp
    "Új sáv felül címekhez, logókhoz vagy kép a képben hatáshoz.",  // AddVideoTrackHelp
    "Feliratok fájlból vagy begépelve, a képen megjelenítve vagy exportálva.",  // CaptionsHelp
    "Úgy nagyít, hogy az egész szekvencia elférjen.",  // ZoomFitHelp
    "A {keys} a lejátszófejnél vág. Húzzon egy szélt a vágáshoz.",  // HintSelect
    "Kattintson egy sávra. A Shift minden sávot kijelöl.",  // HintForward
    "Húzza egy klip elejét vagy végét.",  // HintEdgeDrag
    "Húzza ott, ahol két klip találkozik.",  // HintRoll
    "Húzzon egy klipen belül balra vagy jobbra.",  // HintInsideDrag
    "Kattintson a klipre ott, ahol vágni kell. Az Alt csak azt a klipet vágja.",  // HintRazor
    "Húzza balra vagy jobbra a görgetéshez.",  // HintHand
    "Kattintson oda, ahol a címnek kezdődnie kell.",  // HintText
    "Szerkesztés",  // SettingsEditing
    "Indítás Haladó módban",  // StartInAdvancedMode
    "Minden eszköz, a vágóeszközök és a kulcskockák. Az Egyszerű a lényeget mutatja.",  // StartInAdvancedModeHelp
    "Új projektek mérete",  // SizeOfNewProjects
    "Ez érvényes, ha fájlokat húz a kezdőképernyőre.",  // SizeOfNewProjectsHelp
    "Alapértelmezett áttűnés",  // DefaultTransition
    "Amit az alapértelmezett áttűnés parancsa egy vágásra tesz.",  // DefaultTransitionHelp
    "Áttűnés hossza",  // TransitionLength
    "Illesztés húzás közben",  // SnapWhileDragging
    "A klipek a vágásokhoz, a jelölőkhöz és a lejátszófejhez illeszkednek.",  // SnapWhileDraggingHelp
    "Kép és hang együttes kijelölése",  // SelectPictureAndSound
    "Egy videóklipre kattintva a hangja is kijelölődik.",  // SelectPictureAndSoundHelp
    "Biztonsági másolat mentéskor",  // KeepBackupWhenSaving
    "Az előző projektfájl .bak másolatként mellette marad.",  // KeepBackupWhenSavingHelp
    "Áttűnés",  // TransitionCrossfade
    "Áttűnés feketén át",  // TransitionFadeBlack
    "Áttűnés fehéren át",  // TransitionFadeWhite
    "Törlés",  // TransitionWipe
    "Tolás",  // TransitionPush
    "Még semmi nincs kimásolva.",  // NothingCopiedYet
    "Az idővonal mentve; {n} elem, amelyet a formátum nem tud tárolni, kimaradt.",  // TimelineSavedNotesOne
    "Az idővonal mentve; {n} elem, amelyet a formátum nem tud tárolni, kimaradt.",  // TimelineSavedNotesFew
    "Az idővonal mentve; {n} elem, amelyet a formátum nem tud tárolni, kimaradt.",  // TimelineSavedNotesOther
    "Az idővonalat nem sikerült menteni: {reason}",  // TimelineNotSaved
    "Képkocka",  // FrameFileStem
    "A képkocka mentve.",  // FrameSaved
    "A képkockát nem sikerült menteni: {reason}",  // FrameNotSaved
    "Jelenetváltások keresése…",  // LookingForSceneChanges
    "Nem található jelenetváltás.",  // NoSceneChanges
    "Vágás jelenetváltásoknál",  // CutAtSceneChangesStep
    "Vágás {n} jelenetváltásnál",  // CutAtSceneChangesOne
    "Vágás {n} jelenetváltásnál",  // CutAtSceneChangesFew
    "Vágás {n} jelenetváltásnál",  // CutAtSceneChangesOther
    "Új felirat",  // NewCaption
    "Felirat",  // CaptionStep
    "Az összes felirat törlése",  // DeleteAllCaptionsStep
    "Feliratok importálása",  // ImportCaptionsStep
    "{n} felirat hozzáadva",  // CaptionsAddedOne
    "{n} felirat hozzáadva",  // CaptionsAddedFew
    "{n} felirat hozzáadva",  // CaptionsAddedOther
    "Még nincsenek feliratok.",  // NoCaptionsYet
    "A feliratokat nem sikerült menteni: {reason}",  // CaptionsNotSaved
    "A videó exportálása",  // ExportSheetTitle
    "A videó hossza {duration}.",  // VideoLength
    "Erre készül",  // MadeFor
    "Ezen a számítógépen nem érhető el",  // NotAvailableHere
    "Melyik rész",  // WhichPart
    "Az egész",  // AllOfIt
    "In-től Out-ig",  // InToOutRange
    "Feliratok beégetése a képbe",  // BurnCaptions
    "Hozzáadás a sorhoz",  // AddToQueue
    "Egymás után exportál, miközben tovább szerkeszt.",  // AddToQueueHelp
    "Render Queue",  // RenderQueueName
    "Exportálás…",  // ExportEllipsis
    "1080p, H.264, a legbiztosabb választás feltöltéshez",  // DescYouTube
    "3840 × 2160, HEVC, éles a nagy képernyőkön",  // DescYouTube4k
    "Álló 4:5, 1080 × 1350",  // DescInstagramFeed
    "Függőleges 9:16, 1080 × 1920",  // DescVertical
    "Függőleges 9:16, legfeljebb 60 képkocka másodpercenként",  // DescTikTok
    "H.264 a szekvencia méretében",  // DescSame
    "HEVC a szekvencia méretében, nagyjából fele annyi bájt",  // DescSmall
    "720p H.264 e-mailhez és weboldalakhoz",  // DescWebSmall
    "3840 × 2160 a legjobb minőségben, megőrzéshez vagy további szerkesztéshez",  // DescMaster4k
    "ProRes 422 MOV-ban a szekvencia méretében",  // DescProRes
    "ProRes 4444, megőrzi az átlátszó részeket más alkalmazásoknak",  // DescTransparent
    "AAC M4A-ban, podcasthoz vagy narrációhoz",  // DescSoundOnly
    "Válassza ki, hová készül a videó; a méret és a képkockasebesség ehhez igazodik.",  // SequenceSheetHelp
    "Név",  // SheetName
    "Képkocka másodpercenként",  // FramesPerSecond
    "Létrehozás",  // SheetCreate
    "Alkalmaz",  // SheetApply
    "Szekvencia beállításai",  // UndoSequenceSettings
    "Új szekvencia",  // UndoNewSequence
    "Először jelöljön ki egy klipet.",  // SelectClipFirst
    "Gyorsabban vagy lassabban, visszafelé, természetes hanggal vagy anélkül.",  // SpeedSheetHelp
    "Lejátszás visszafelé",  // SpeedPlayBackwards
    "A hangok maradjanak természetesek",  // KeepVoicesNatural
    "A későbbi klipek is mozduljanak",  // MoveLaterClipsAlong
    "Nincs exportálásra váró elem.",  // QueueEmpty
    "Várakozik",  // QueueWaiting
    "Kész",  // QueueDone
    "Megszakítva",  // QueueCancelled
    "Exportálás megszakítása",  // CancelThisExport
    "Nincs meghallgatható hangklip.",  // NoSoundClipsToListenTo
    "A hangot nem sikerült beolvasni.",  // SoundCouldNotBeRead
    "Nem hallatszott beszéd.",  // NoSpeechHeard
    "A leirat készítése leállt.",  // SpeechToTextStopped
    "A leirat készítése nem sikerült: {reason}",  // SpeechToTextFailed
    "A videó megváltozott a hallgatás közben, ezért a feliratok nem kerültek be. Készítsen új leiratot az új vágáshoz.",  // VideoChangedWhileListening
    "{n} felirat elkészült",  // CaptionsWrittenOne
    "{n} felirat elkészült",  // CaptionsWrittenFew
    "{n} felirat elkészült",  // CaptionsWrittenOther
    "Szavak kivágása",  // CutOutWordsStep
    "Felirat megjelenése",  // CaptionLookStep
    "Szín",  // ColourStep
    "Szín másolása",  // CopyColourStep
    "Effekt",  // EffectStep
    "Effekt eltávolítása",  // RemoveEffectStep
    "Kulcskocka",  // KeyframeStep
    "Jelölj ki további klipeket, amelyekre a színt másolni szeretnéd.",  // SelectMoreClipsForColour
    "A színfájl nem használható: {reason}",  // ColourFileNotUsed
    "A színfájl túl nagy.",  // ColourFileTooLarge
    "Klipbeállítás",  // StepClipSetting
    "Kulcskocka",  // StepKeyframe
    "Áttűnés",  // StepFade
    "Méret",  // StepSize
    "Lassú nagyítás",  // StepSlowZoom
    "Szélek levágása",  // StepCutOffEdges
    "A cím szövege",  // StepTitleText
    "Tükrözés",  // StepMirror
    "Ennek az elemnek a fájlja nem található.",  // MediaFileNotFound
    "Beállítások beillesztése",  // PasteSettingsStep
    "Klipek összevonása",  // CombineClips
    "Összevont {n}",  // CombinedName
    "{n} összevont klipet nem lehetett másik projektbe beilleszteni.",  // NestedNotPastedOne
    "{n} összevont klipet nem lehetett másik projektbe beilleszteni.",  // NestedNotPastedFew
    "{n} összevont klipet nem lehetett másik projektbe beilleszteni.",  // NestedNotPastedOther
    "Jelölő",  // MarkerStep
    "Jelölő {n}",  // MarkerN
    "Kép és hang összekapcsolása",  // LinkPictureAndSound
    "Kép és hang szétválasztása",  // UnlinkPictureAndSound
    "Klip be- vagy kikapcsolása",  // SwitchClipStep
    "Vágás és a rés bezárása",  // TrimAndCloseGap
    "Kimerevített kép",  // FreezeFrameStep
    "Importáld a klipjeidet",  // GuideStepImport
    "Tedd őket az idővonalra",  // GuideStepPlace
    "Vágd ketté, ahol vágni szeretnél",  // GuideStepSplit
    "Töröld a felesleges részeket",  // GuideStepDelete
    "Játszd le ellenőrzésként",  // GuideStepPlay
    "Adj hozzá címet",  // GuideStepTitle
    "Adj hozzá feliratot",  // GuideStepAddCaptions
    "Importáld vagy írd be a feliratokat",  // GuideStepCaptionsImport
    "Húzd sorrendbe a klipeket",  // GuideStepArrange
    "Tegyél áttűnéseket a klipek közé",  // GuideStepTransition
    "Adj hozzá zenét, amely beszédnél halkabb lesz",  // GuideStepMusic
    "Javíts a színeken",  // GuideStepColour
    "Exportálás",  // GuideStepExport
    "Illesztés be",  // SnappingOn
    "Illesztés ki",  // SnappingOff
    "Néhány klip nem éri el a célt: a hangerejük a határon van.",  // LoudnessOutOfReach
    "A rés megmarad: egy másik sávon ott van valami.",  // GapLeftOpen
    "A néma klipek változatlanok maradnak: nincs bennük hang, amit fel lehetne erősíteni.",  // SilentClipsLeft
    "Rés bezárása (a zenét is vágja)",  // CloseGapCutsMusic
    "„{name}” nem nyitható meg: {reason}.",  // NamedCannotBeOpened
    "a fájl sérült",  // ReasonDamaged
    "a fájl nincs meg",  // ReasonNotThere
    "nincs joga olvasni",  // ReasonNoPermission
    "a fájl nem olvasható",  // ReasonCannotRead
    "az alkalmazás újabb verziójával mentették",  // ReasonNewer
    "egy másik alkalmazásé",  // ReasonOtherApp
    "nagyobb annál, amit ez az alkalmazás biztonságosan meg tud nyitni",  // ReasonTooLarge
    "nem olyan videó, hang vagy kép, amelyet ez az alkalmazás olvasni tud",  // ReasonNotMedia
    "Engedje el egy videoklipen az idővonalon.",  // DropOnVideoClip
};

constexpr Table kSlovencina = {
    "Otvorené",  // Opened
    "Bez názvu",  // Untitled
    "{name} (obnovené)",  // Recovered
    "Projekt sa nedá otvoriť.",  // ProjectCannotBeOpened
    "Tento projekt bol uložený novšou verziou. Ak ho chcete otvoriť, aktualizujte aplikáciu.",  // ProjectIsNewer
    "Tento súbor patrí inej aplikácii.",  // ProjectOfOtherApp
    "Projekt je príliš veľký na to, aby ho táto aplikácia bezpečne otvorila.",  // ProjectTooLarge
    "Po tejto zmene by bol projekt príliš veľký na uloženie.",  // EditTooLargeToSave
    "Táto zmena by poškodila projekt, preto sa nevykonala.",  // EditWouldDamageProject
    "Späť",  // Undo
    "Znova",  // Redo
    "Späť: {step}",  // UndoStep
    "Znova: {step}",  // RedoStep
    "Na pozícii prehrávania nie je žiadny klip.",  // NoClipAtPlayhead
    "V blízkosti pozície prehrávania nie je žiadny strih.",  // NoCutNearPlayhead
    "Táto stopa je zamknutá. Najprv ju odomknite.",  // TrackLocked
    "Na to tam nie je miesto.",  // NoRoom
    "Pozícia prehrávania nie je v klipe.",  // PlayheadNotInsideClip
    "Najprv vyberte videoklip.",  // SelectVideoClip
    "Najprv nastavte začiatok a koniec (I a O).",  // SetInAndOut
    "Najprv otvorte súbor z panela médií.",  // OpenSourceFile
    "Nie je čo zmeniť.",  // NothingToChange
    "Mediálny súbor tohto klipu chýba.",  // ClipMediaMissing
    "Vloženie",  // Insert
    "Prepísanie",  // Overwrite
    "Odstránenie rozsahu",  // RemoveRange
    "Odstránenie rozsahu a zatvorenie medzery",  // RemoveRangeCloseGap
    "Farebný alebo efektový klip",  // ColourOrEffectClip
    "Titulok",  // Title
    "Prechod",  // Transition
    "Rozdelenie",  // Split
    "Odstránenie prechodu",  // RemoveTransition
    "Odstránenie značky",  // DeleteMarker
    "Odstránenie",  // Delete
    "Odstránenie a zatvorenie medzery",  // DeleteAndCloseGap
    "Označenie začiatku",  // MarkIn
    "Označenie konca",  // MarkOut
    "Pridanie stopy",  // AddTrack
    "Import časovej osi",  // ImportTimeline
    "Prepis reči",  // Transcribe
    "Orezanie",  // Trim
    "Presunutie klipov",  // MoveClips
    "Presunutie strihu",  // MoveCut
    "Zmena zobrazenej časti",  // ChangeShownPart
    "Posunutie klipu",  // SlideClip
    "Pridanie klipu",  // AddClip
    "Zvukové efekty stopy",  // TrackSoundEffects
    "Farebný klip",  // ColourClip
    "Efektový klip",  // EffectClip
    "Sekvencia 1",  // FirstSequence
    "Váš titulok",  // YourTitle
    "Odstránené.",  // Deleted
    "Skopírované.",  // Copied
    "Najprv vyberte zvukový klip.",  // SelectSoundClip
    "Tento súbor časovej osi sa nedá prečítať.",  // TimelineUnreadable
    "Časová os bola importovaná.",  // TimelineImported
    "Časová os bola importovaná; {n} prvok sa nepodarilo preniesť.",  // TimelineImportedNotesOne
    "Časová os bola importovaná; {n} prvky sa nepodarilo preniesť.",  // TimelineImportedNotesFew
    "Časová os bola importovaná; {n} prvkov sa nepodarilo preniesť.",  // TimelineImportedNotesOther
    "Upraviť",  // MenuEdit
    "Klip",  // MenuClip
    "Sekvencia",  // MenuSequence
    "Titulky a popisky",  // MenuTitlesCaptions
    "Prehrávanie",  // MenuPlayback
    "Nový projekt…",  // NewProjectEllipsis
    "Nová sekvencia…",  // NewSequenceEllipsis
    "Úvodná obrazovka",  // StartScreen
    "Otvoriť…",  // OpenEllipsis
    "Otvoriť ukážkový projekt",  // OpenDemoProject
    "Importovať médiá…",  // ImportMediaEllipsis
    "Projekty",  // FilterProjects
    "Mediálne súbory",  // FilterMedia
    "Všetky súbory",  // FilterAllFiles
    "Importovať časovú os z iného editora…",  // ImportTimelineEllipsis
    "Nájsť chýbajúce súbory",  // FindMissingFiles
    "Uložiť",  // Save
    "Uložiť ako…",  // SaveAsEllipsis
    "Exportovať",  // Export
    "Uložiť snímku ako obrázok…",  // SaveFrameAsPicture
    "Exportovať časovú os pre iný editor…",  // ExportTimelineOther
    "Exportovať časovú os pre Premiere Pro…",  // ExportTimelinePremiere
    "Fronta exportu",  // ExportQueue
    "Vystrihnúť",  // Cut
    "Kopírovať",  // Copy
    "Prilepiť",  // Paste
    "Prilepiť nastavenia",  // PasteSettings
    "Duplikovať",  // Duplicate
    "Odstrániť a zavrieť medzeru",  // DeleteAndCloseGapMenu
    "Vybrať všetko",  // SelectAll
    "Zrušiť výber",  // SelectNone
    "Rozdeliť pri prehrávacej hlave",  // SplitAtPlayhead
    "Rozdeliť všetky stopy pri prehrávacej hlave",  // SplitAllTracks
    "Rýchlosť…",  // SpeedEllipsis
    "Zmrazená snímka",  // FreezeFrame
    "Prepojiť alebo oddeliť obraz a zvuk",  // LinkOrUnlink
    "Zapnúť alebo vypnúť klip",  // SwitchClipOnOff
    "Spojiť do jedného klipu",  // CombineIntoOneClip
    "Strihať pri zmenách scény",  // CutAtSceneChanges
    "Zosilniť vybrané klipy čo najviac",  // MakeAsLoud
    "Vyrovnať hlasitosť vybraných klipov",  // MakeEquallyLoud
    "Skopírovať farbu do ostatných vybraných klipov",  // CopyColourToOthers
    "Obnoviť farbu",  // ResetColour
    "Použiť farebný súbor…",  // UseColourFile
    "Nastavenia sekvencie…",  // SequenceSettingsEllipsis
    "Odstrániť od začiatku po koniec, nechať medzeru",  // RemoveInOutLeaveGap
    "Odstrániť od začiatku po koniec, zavrieť medzeru",  // RemoveInOutCloseGap
    "Orezať začiatok po prehrávaciu hlavu",  // TrimStartToPlayhead
    "Orezať koniec po prehrávaciu hlavu",  // TrimEndToPlayhead
    "Presunúť najbližší strih k prehrávacej hlave",  // MoveNearestCut
    "Označiť klip pod prehrávacou hlavou",  // MarkClipUnderPlayhead
    "Vymazať začiatok a koniec",  // ClearInAndOut
    "Pridať značku",  // AddMarker
    "Pridať predvolený prechod",  // AddDefaultTransition
    "Pridať zvukové prelínanie",  // AddSoundCrossfade
    "Pridať video stopu",  // AddVideoTrack
    "Pridať zvukovú stopu",  // AddSoundTrack
    "Prichytávanie",  // Snap
    "Obraz a zvuk spolu",  // PictureAndSoundTogether
    "Nový titulok",  // NewTitle
    "Pridať popisok",  // AddCaption
    "Importovať popisky…",  // ImportCaptionsEllipsis
    "Exportovať popisky…",  // ExportCaptionsEllipsis
    "Odstrániť všetky popisky",  // DeleteAllCaptions
    "Prehrať",  // Play
    "Prehrať dozadu",  // PlayBackwards
    "Zastaviť",  // Stop
    "Prehrať dopredu",  // PlayForwards
    "Predchádzajúca snímka",  // PreviousFrame
    "Nasledujúca snímka",  // NextFrame
    "Predchádzajúci strih",  // PreviousCut
    "Nasledujúci strih",  // NextCut
    "Prejsť na začiatok",  // GoToStart
    "Prejsť na koniec",  // GoToEnd
    "Prejsť na začiatok výberu",  // GoToIn
    "Prejsť na koniec výberu",  // GoToOut
    "Prehrávať v slučke",  // PlayInALoop
    "Strih",  // WorkspaceEdit
    "Farba",  // WorkspaceColour
    "Zvuk",  // WorkspaceSound
    "Popisky",  // WorkspaceCaptions
    "Priblížiť",  // ZoomIn
    "Oddialiť",  // ZoomOut
    "Zobraziť všetko",  // ShowEverything
    "Bezpečné oblasti",  // SafeAreas
    "Celá obrazovka",  // FullScreen
    "Rozmazanie",  // EffectBlur
    "Pohybové šmuhy",  // EffectMotionStreaks
    "Skryť oblasť",  // EffectHideArea
    "Zaostrenie",  // EffectSharpen
    "Čiernobiele",  // EffectBlackWhite
    "Stará fotka",  // EffectOldPhoto
    "Tónovanie",  // EffectTint
    "Jas a kontrast",  // EffectBrightnessContrast
    "Negatív",  // EffectNegative
    "Menej tónov",  // EffectFewerTones
    "Mozaika",  // EffectMosaic
    "Žiara",  // EffectGlow
    "Ceruzková skica",  // EffectPencilSketch
    "Filmové zrno",  // EffectFilmGrain
    "Tieň",  // EffectShadow
    "Vír",  // EffectSwirl
    "Vydutie",  // EffectBulge
    "Zrkadlo",  // EffectMirror
    "Odstrániť zelené pozadie",  // EffectRemoveGreenScreen
    "Odstrániť pozadie",  // EffectRemoveBackground
    "Odstrániť tmavé časti",  // EffectRemoveDarkParts
    "Oválny výrez",  // EffectOvalCutout
    "Tmavé rohy",  // EffectDarkCorners
    "Kino pruhy",  // EffectCinemaBars
    "Rotačné rozmazanie",  // EffectSpinBlur
    "Rozmazanie priblížením",  // EffectZoomBlur
    "Odstrániť zrno",  // EffectRemoveGrain
    "Teplý alebo studený filter",  // EffectWarmCoolFilter
    "Dve farby",  // EffectTwoColours
    "Vlny",  // EffectWaves
    "Chvenie",  // EffectWobble
    "Opakovať",  // EffectRepeat
    "Posun a zalomenie",  // EffectSlideWrap
    "Odlesk objektívu",  // EffectLensFlare
    "Iskry",  // EffectSparkles
    "Zúžiť alebo rozšíriť okraj",  // EffectShrinkGrowEdge
    "Skryť z jednej strany",  // EffectHideFromSide
    "Skryť ako hodiny",  // EffectHideLikeClock
    "Skryť po blokoch",  // EffectHideInBlocks
    "Svetlo a farba",  // EffectLightColour
    "Vzhľad",  // EffectLook
    "Krivky",  // EffectCurves
    "Farebný súbor",  // EffectColourFile
    "Zjemní celý obraz.",  // EffectBlurAbout
    "Rozmaže obraz jedným smerom, akoby sa rýchlo pohyboval.",  // EffectMotionStreaksAbout
    "Zmení obdĺžnik na veľké pixely, pre tváre a ŠPZ.",  // EffectHideAreaAbout
    "Spraví hrany ostrejšími.",  // EffectSharpenAbout
    "Odstráni farbu.",  // EffectBlackWhiteAbout
    "Teplé hnedé tóny ako stará fotografia.",  // EffectOldPhotoAbout
    "Zaleje obraz jednou farbou.",  // EffectTintAbout
    "Svetlejšie alebo tmavšie, plochšie alebo výraznejšie.",  // EffectBrightnessContrastAbout
    "Zmení každú farbu na opačnú.",  // EffectNegativeAbout
    "Menej a plochšie farby ako na tlačenom plagáte.",  // EffectFewerTonesAbout
    "Rozdelí celý obraz na veľké štvorce.",  // EffectMosaicAbout
    "Svetlé časti jemne žiaria.",  // EffectGlowAbout
    "Nakreslí iba obrysy.",  // EffectPencilSketchAbout
    "Pridá jemné zrno ako na filme.",  // EffectFilmGrainAbout
    "Jemný tieň za klipom, pre obraz v obraze.",  // EffectShadowAbout
    "Zatočí stred obrazu.",  // EffectSwirlAbout
    "Vytlačí stred von alebo ho vtiahne dnu.",  // EffectBulgeAbout
    "Prevráti obraz zľava doprava.",  // EffectMirrorAbout
    "Spraví jednu farbu priehľadnou, aby bolo vidieť stopu pod ňou.",  // EffectRemoveGreenScreenAbout
    "Ponechá ľudí v klipe a všetko ostatné spraví priehľadným. Beží na tomto počítači.",  // EffectRemoveBackgroundAbout
    "Spraví tmavé časti priehľadnými, pre oheň, dym a svetelné efekty.",  // EffectRemoveDarkPartsAbout
    "Zobrazí iba ovál klipu.",  // EffectOvalCutoutAbout
    "Stmaví okraje, aby pritiahol pohľad dovnútra.",  // EffectDarkCornersAbout
    "Čierne pruhy hore a dole pre široký vzhľad.",  // EffectCinemaBarsAbout
    "Rozmaže obraz okolo bodu, akoby sa točil.",  // EffectSpinBlurAbout
    "Rozmaže obraz smerom von z bodu, ako pri rútení sa vpred.",  // EffectZoomBlurAbout
    "Upokojí zrnité video z tmavých miestností a zachová ostré hrany.",  // EffectRemoveGrainAbout
    "Položí na obraz farebné sklo: oranžová ho zohreje, modrá ochladí.",  // EffectWarmCoolFilterAbout
    "Namaľuje tmavé časti jednou farbou a svetlé inou.",  // EffectTwoColoursAbout
    "Rozvlní obraz, akoby ste ho videli cez vodu.",  // EffectWavesAbout
    "Nerovnomerne rozochveje obraz ako horúci vzduch nad cestou.",  // EffectWobbleAbout
    "Zmenší obraz a opakuje ho vedľa seba.",  // EffectRepeatAbout
    "Posunie obraz; čo odíde z jednej strany, vráti sa z druhej.",  // EffectSlideWrapAbout
    "Pridá jasné svetlo s kruhom a odleskami ako pri natáčaní do slnka.",  // EffectLensFlareAbout
    "Vystreľuje malé žiariace bodky z jedného bodu.",  // EffectSparklesAbout
    "Po vystrihnutí pozadia oreže z okrajov tenký lem alebo ich znova rozšíri.",  // EffectShrinkGrowEdgeAbout
    "Skryje obraz za hranou, ktorá cez neho prechádza. Pridajte kľúčové snímky do Ako ďaleko na jeho odkrytie alebo skrytie.",  // EffectHideFromSideAbout
    "Skryje obraz ako otáčajúca sa ručička hodín.",  // EffectHideLikeClockAbout
    "Skryje obraz blok po bloku v náhodnom poradí.",  // EffectHideInBlocksAbout
    "Upraví, ako jasne, teplo a farebne klip pôsobí. Nazýva sa aj Lumetri, základná korekcia.",  // EffectLightColourAbout
    "Hotový farebný štýl. Nazýva sa aj kreatívny vzhľad alebo LUT.",  // EffectLookAbout
    "Ťahajte body a tvarujte tmavé, stredné a svetlé tóny.",  // EffectCurvesAbout
    "Použije farebný súbor .cube od výrobcu kamery alebo koloristu.",  // EffectColourFileAbout
    "Sila",  // EffectLabelStrength
    "Uhol",  // EffectLabelAngle
    "Zľava doprava",  // EffectLabelLeftToRight
    "Zhora nadol",  // EffectLabelTopToBottom
    "Šírka",  // EffectLabelWidth
    "Výška",  // EffectLabelHeight
    "Veľkosť pixelov",  // EffectLabelPixelSize
    "Farba",  // EffectLabelColour
    "Jas",  // EffectLabelBrightness
    "Kontrast",  // EffectLabelContrast
    "Farby",  // EffectLabelColours
    "Veľkosť",  // EffectLabelSize
    "Dosah",  // EffectLabelReach
    "Vzdialenosť",  // EffectLabelDistance
    "Mäkký okraj",  // EffectLabelSoftEdge
    "Krytie",  // EffectLabelOpacity
    "Farba pozadia",  // EffectLabelBackgroundColour
    "Rozsah",  // EffectLabelRange
    "Tmavosť",  // EffectLabelDarkness
    "Namiesto toho zvonka",  // EffectLabelOutsideInstead
    "Výška pruhov",  // EffectLabelBarHeight
    "Farba tmavých častí",  // EffectLabelDarkPartsColour
    "Farba svetlých častí",  // EffectLabelLightPartsColour
    "Rýchlosť",  // EffectLabelSpeed
    "Kópie vedľa seba",  // EffectLabelCopiesAcross
    "Koľko",  // EffectLabelHowMany
    "Orezanie",  // EffectLabelTrim
    "Ako ďaleko",  // EffectLabelHowFar
    "Expozícia",  // EffectLabelExposure
    "Svetlé oblasti",  // EffectLabelBrightAreas
    "Tmavé oblasti",  // EffectLabelDarkAreas
    "Biele",  // EffectLabelWhites
    "Čierne",  // EffectLabelBlacks
    "Teplota",  // EffectLabelWarmth
    "Zelená až ružová",  // EffectLabelGreenToPink
    "Sýtosť farieb",  // EffectLabelColourStrength
    "Jemná farba",  // EffectLabelGentleColour
    "Vyblednuté",  // EffectLabelFaded
    "Ostrosť",  // EffectLabelSharpness
    "Tmavé rohy",  // EffectLabelDarkCorners
    "Vzhľad",  // EffectLabelLook
    "Rozmazanie a zaostrenie",  // EffectCategoryBlurSharpen
    "Farba",  // EffectCategoryColour
    "Štýl",  // EffectCategoryStyle
    "Ohyb a skrútenie",  // EffectCategoryBendTwist
    "Svetlo a tieň",  // EffectCategoryLightShadow
    "Vystrihnúť pozadie",  // EffectCategoryCutOut
    "Rámec",  // EffectCategoryFrame
    "Odkrytie a skrytie",  // EffectCategoryRevealHide
    "Ako sekvencia",  // ExportChoiceSame
    "Menší súbor",  // ExportChoiceSmall
    "TikTok",  // ExportChoiceTikTok
    "Na ďalšie úpravy",  // ExportChoiceProRes
    "Reels a Shorts",  // ExportChoiceVertical
    "Web, malé",  // ExportChoiceWebSmall
    "4K master",  // ExportChoiceMaster4k
    "YouTube 4K",  // ExportChoiceYouTube4k
    "S priehľadnosťou",  // ExportChoiceTransparent
    "YouTube",  // ExportChoiceYouTube
    "Instagram feed",  // ExportChoiceInstagramFeed
    "Len zvuk",  // ExportChoiceSoundOnly
    "Širokouhlé 4K",  // SequenceFormatWidescreen4k
    "Širokouhlé 720p",  // SequenceFormatWidescreen720p
    "Štvorec",  // SequenceFormatSquare
    "Na výšku (Reels, Shorts, TikTok)",  // SequenceFormatVertical
    "Na výšku 4:5 (Instagram feed)",  // SequenceFormatPortrait
    "Širokouhlé HD",  // SequenceFormatWidescreenHd
    "{w} × {h}, {fps} snímok za sekundu",  // SequenceSizeRate
    "Na časovej osi zatiaľ nie je čo exportovať.",  // NothingToExport
    "Výlet za polárnou žiarou",  // DemoProjectName
    "Nad fjordom",  // DemoShot1
    "Zelená opona",  // DemoShot2
    "Svetlo na jazere",  // DemoShot3
    "Úsvit",  // DemoShot4
    "Rozprávač",  // DemoNarrator
    "Hudba",  // DemoMusic
    "Šli sme na sever, kým sa neskončili cesty.",  // DemoCaption1
    "Potom sa obloha začala hýbať.",  // DemoCaption2
    "Zelené svetlo sa vlnilo ako opona nad vodou.",  // DemoCaption3
    "Na úsvite bolo preč. Vrátime sa.",  // DemoCaption4
    "Tento druh súboru sa tu nedá otvoriť.",  // CannotOpenKind
    "Uložené ako {name}",  // SavedAs
    "Projekt sa nepodarilo uložiť: {reason}",  // CouldNotSave
    "Uložiť zmeny v „{name}“?",  // SaveChangesTo
    "Neukladať",  // DontSave
    "Nahradiť „{name}“?",  // ReplaceFile
    "Nahradiť",  // Replace
    "Importuje sa…",  // SaveStateImporting
    "Ešte neuložené",  // SaveStateNotSavedYet
    "Uložené",  // SaveStateSaved
    "Upravené",  // SaveStateEdited
    "Upravené, zabezpečené",  // SaveStateEditedKeptSafe
    "Domov",  // Home
    "Späť na úvodnú obrazovku. Otvorené projekty zostanú otvorené.",  // HomeHelp
    "Pomocník",  // Help
    "Prehliadka, skratky a používateľská príručka.",  // HelpHelp
    "Uložte kópiu videa na zdieľanie, web alebo ďalšie úpravy.",  // ExportHelp
    "Jednoduchý",  // ModeSimple
    "Pokročilý",  // ModeAdvanced
    "Jednoduchý ukazuje nástroje, ktoré potrebuje väčšina ľudí. Pokročilý ukazuje všetky nástroje a panely.",  // ModeHelp
    "Exportuje sa {n} %",  // ExportingPercent
    "Strihajte klipy, pridávajte titulky a efekty.",  // WorkspaceEditHelp
    "Opravte a upravte farby vybraného klipu.",  // WorkspaceColourHelp
    "Hlasitosť každej stopy, hudba pod rečou, hlasitosť.",  // WorkspaceSoundHelp
    "Píšte, importujte a exportujte titulky.",  // WorkspaceCaptionsHelp
    "Nie je otvorený žiadny projekt.",  // NoProjectOpen
    "Výber",  // ToolSelect
    "Kliknutím vyberiete klipy, ťahaním ich presuniete, ťahaním okraja skrátite.",  // ToolSelectHelp
    "Rozdeliť",  // ToolRazor
    "Kliknite na klip a rozdelíte ho tam na dva.",  // ToolRazorHelp
    "Pri ťahaní sa klipy prichytávajú k strihom, značkám a prehrávacej hlave.",  // SnapHelp
    "Rozdelí vybrané klipy alebo každú stopu na mieste prehrávacej hlavy.",  // SplitHelp
    "Zdroj",  // MonitorSource
    "Časová os",  // MonitorTimeline
    "Vybrať všetko za",  // ToolForward
    "Kliknite na stopu a vyberiete každý klip odtiaľ ďalej; so Shiftom na každej stope.",  // ToolForwardHelp
    "Skrátiť a zavrieť medzeru",  // ToolRipple
    "Potiahnite okraj klipu; všetko za ním sa posunie.",  // ToolRippleHelp
    "Posunúť strih",  // ToolRoll
    "Potiahnite strih medzi dvoma klipmi: jeden sa predĺži, druhý skráti.",  // ToolRollHelp
    "Rýchlosť ťahaním",  // ToolStretch
    "Potiahnite okraj klipu, aby hral rýchlejšie alebo pomalšie a zmestil sa.",  // ToolStretchHelp
    "Zmeniť, ktorá časť hrá",  // ToolSlip
    "Ťahajte vnútri klipu a ukážete skoršiu alebo neskoršiu časť, na tom istom mieste a s rovnakou dĺžkou.",  // ToolSlipHelp
    "Posúvať medzi susedmi",  // ToolSlide
    "Posúvajte klip; klipy vedľa neho sa predĺžia alebo skrátia, aby urobili miesto.",  // ToolSlideHelp
    "Posúvať",  // ToolHand
    "Ťahaním posúvate časovú os.",  // ToolHandHelp
    "Text",  // ToolText
    "Kliknite na časovú os a pridáte tam titulok.",  // ToolTextHelp
    "Pridané do frontu exportu.",  // AddedToExportQueue
    "Export dokončený: {name}",  // ExportFinished
    "Export dokončený: {name}, ale bez rýchleho spustenia: video sa prehrá až po úplnom načítaní.",  // ExportFinishedSlowStart
    "Export zlyhal: {reason}",  // ExportFailed
    "Export zrušený.",  // ExportCancelled
    "Našla sa neuložená práca",  // UnsavedWorkFound
    "{app} sa zavrel skôr, ako sa {name} uložil. Otvoriť, čo sa zachovalo?",  // ClosedBeforeSaved
    "Otvoriť",  // OpenKept
    "Zahodiť",  // ThrowAway
    "Rozhodnúť neskôr",  // DecideLater
    "dozadu",  // ClipBackwards
    "statický",  // ClipStill
    "chýba",  // ClipMissing
    "Presuňte sem klipy z panela médií alebo sem pustite súbory zo svojich priečinkov.",  // TimelineEmptyHint
    "Titulky",  // TrackCaptions
    "Skryť titulky",  // HideCaptions
    "Zobraziť titulky",  // ShowCaptions
    "Kam idú nové klipy",  // WhereNewClipsGo
    "Kliknutím nastavíte, že vkladanie, prepisovanie a prilepovanie použije túto stopu.",  // WhereNewClipsGoHelp
    "Video",  // TrackVideo
    "Nad videom",  // TrackAboveVideo
    "Zvuk",  // TrackSound
    "Reč",  // TrackSpeech
    "Hudba",  // TrackMusic
    "Zvukové efekty",  // RoleSoundEffects
    "Zvuk v pozadí",  // TrackBackgroundSound
    "Skryť túto stopu",  // HideThisTrack
    "Zobraziť túto stopu",  // ShowThisTrack
    "Stlmiť",  // MuteTrack
    "Zapnúť zvuk",  // UnmuteTrack
    "Sólo",  // SoloTrack
    "Počuť len túto stopu (a ostatné sólové stopy).",  // SoloTrackHelp
    "Odomknúť túto stopu",  // UnlockThisTrack
    "Zamknúť túto stopu",  // LockThisTrack
    "Zamknutá stopa sa nemení; úpravy iných stôp ju nechajú tak.",  // LockTrackHelp
    "Odstrániť stopu",  // DeleteTrack
    "Zobraziť alebo skryť stopu",  // ShowOrHideTrack
    "Zamknúť alebo odomknúť stopu",  // LockOrUnlockTrack
    "Hlasitosť stopy",  // TrackVolumeStep
    "Hudba pod rečou",  // MusicUnderSpeech
    "Druh stopy",  // TrackKindStep
    "Zosilniť",  // MakeLoud
    "Rovnaká hlasitosť",  // EqualLoudness
    "Hlasitosť sa nepodarilo zmerať.",  // LoudnessNotMeasured
    "{n} súbor importovaný",  // FilesImportedOne
    "{n} súbory importované",  // FilesImportedFew
    "{n} súborov importovaných",  // FilesImportedOther
    "Tieto súbory sa nedajú prečítať: {names}",  // FilesCannotBeRead
    "Nechýba žiadny mediálny súbor.",  // NoMediaMissing
    "Nenašiel sa tam žiadny chýbajúci súbor.",  // NoMissingFileFound
    "{n} súbor znova nájdený",  // FilesFoundAgainOne
    "{n} súbory znova nájdené",  // FilesFoundAgainFew
    "{n} súborov znova nájdených",  // FilesFoundAgainOther
    "Hľadať v tomto priečinku",  // LookInThisFolder
    "Ukážkový projekt sa nepodarilo vytvoriť: {error}",  // DemoCouldNotBeMade
    "Importovať",  // ImportStep
    "Nájsť súbory",  // FindFilesStep
    "Niektoré mediálne súbory chýbajú. Pomocou „Nájsť chýbajúce súbory“ ukážte projektu, kde sú.",  // MediaFilesMissing
    "Pozrieť",  // MediaLookAtIt
    "Pridať na koniec",  // MediaAddToEnd
    "Vložiť na prehrávaciu hlavu",  // MediaPutAtPlayhead
    "Zobraziť v priečinku",  // ShowInFolder
    "Odstrániť z projektu",  // RemoveFromProject
    "Tento súbor sa používa na časovej osi. Najprv odstráňte jeho klipy.",  // MediaInUse
    "Prelínanie",  // BlendStep
    "Zistiť samo",  // FindOutByItself
    "Vzhľad titulku",  // TitleLook
    "Sekvencie",  // Sequences
    "Časové osi tohto projektu; spojené klipy sú tiež sekvencie.",  // SequencesHelp
    "Pozícia",  // Position
    "Snímky za sekundu, ktoré programový monitor zobrazuje počas prehrávania.",  // FpsHelp
    "Súbor, ktorý ste otvorili z panela médií. Označte požadovanú časť a potom ju vložte.",  // MonitorSourceHelp
    "Čo časová os prehráva na prehrávacej hlave. Nazýva sa aj programový monitor.",  // MonitorTimelineHelp
    "Začiatok požadovanej časti",  // StartOfPartYouWant
    "Koniec požadovanej časti",  // EndOfPartYouWant
    "Vloží označenú časť na prehrávaciu hlavu a posunie neskoršie klipy.",  // InsertHelp
    "Vloží označenú časť na prehrávaciu hlavu cez to, čo tam je.",  // OverwriteHelp
    "Odstráni označený rozsah zo všetkých odomknutých stôp a nechá medzeru.",  // LiftHelp
    "Odstráni označený rozsah a pritiahne neskoršie klipy.",  // ExtractHelp
    "Uloží obraz na prehrávacej hlave ako súbor PNG.",  // ExportFrameHelp
    "Ukazuje, kde text nezasahuje do okrajov, tlačidiel telefónu a titulkov.",  // SafeAreasHelp
    "Úroveň zvuku",  // SoundLevel
    "Ľavý a pravý počas prehrávania. Červená znamená príliš hlasno.",  // SoundLevelHelp
    "Prejsť na čas",  // GoToATime
    "Kliknite, zadajte čas ako 1:20 alebo 00:01:20:05 a stlačte Enter.",  // GoToATimeHelp
    "z {total}",  // OfTotal
    "Tento čas táto sekvencia nedokáže zobraziť.",  // NotATimeOfSequence
    "Pozastaviť",  // Pause
    "Medzerník prehráva a pozastavuje. J, K a L pretáčajú dozadu, zastavia a dopredu; opakovaným stlačením rýchlejšie.",  // PlayHelp
    "Prehráva rozsah od In po Out, alebo všetko, stále dokola.",  // LoopHelp
    "Označí okamih na prehrávacej hlave, aby ste ho znova našli.",  // AddMarkerHelp
    "Kliknutím na videoklip sa vyberie aj jeho zvuk, takže sa pohybujú spolu.",  // LinkedHelp
    "Nová stopa navrchu pre titulky, logá alebo obraz v obraze.",  // AddVideoTrackHelp
    "Titulky zo súboru alebo napísané, zobrazené v obraze alebo exportované.",  // CaptionsHelp
    "Priblíži tak, aby sa zmestila celá sekvencia.",  // ZoomFitHelp
    "{keys} rozdelí na prehrávacej hlave. Potiahnutím okraja orežete.",  // HintSelect
    "Kliknite na stopu. Shift vyberie všetky stopy.",  // HintForward
    "Potiahnite začiatok alebo koniec klipu.",  // HintEdgeDrag
    "Potiahnite tam, kde sa stretávajú dva klipy.",  // HintRoll
    "Ťahajte vnútri klipu doľava alebo doprava.",  // HintInsideDrag
    "Kliknite na klip tam, kde sa má strihať. Alt strihá len tento klip.",  // HintRazor
    "Potiahnite doľava alebo doprava na posúvanie.",  // HintHand
    "Kliknite tam, kde má titulok začínať.",  // HintText
    "Úpravy",  // SettingsEditing
    "Spustiť v režime Pokročilý",  // StartInAdvancedMode
    "Všetky nástroje, nástroje na orezanie a kľúčové snímky. Jednoduchý ukazuje to podstatné.",  // StartInAdvancedModeHelp
    "Veľkosť nových projektov",  // SizeOfNewProjects
    "Použije sa, keď pretiahnete súbory na úvodnú obrazovku.",  // SizeOfNewProjectsHelp
    "Predvolený prechod",  // DefaultTransition
    "Čo príkaz predvoleného prechodu vloží na strih.",  // DefaultTransitionHelp
    "Dĺžka prechodu",  // TransitionLength
    "Prichytávať pri ťahaní",  // SnapWhileDragging
    "Klipy sa prichytávajú k strihom, značkám a prehrávacej hlave.",  // SnapWhileDraggingHelp
    "Vyberať obraz a zvuk spolu",  // SelectPictureAndSound
    "Kliknutím na videoklip sa vyberie aj jeho zvuk.",  // SelectPictureAndSoundHelp
    "Pri ukladaní ponechať zálohu",  // KeepBackupWhenSaving
    "Predchádzajúci súbor projektu zostane vedľa neho ako kópia .bak.",  // KeepBackupWhenSavingHelp
    "Prelínačka",  // TransitionCrossfade
    "Prechod cez čiernu",  // TransitionFadeBlack
    "Prechod cez bielu",  // TransitionFadeWhite
    "Stieranie",  // TransitionWipe
    "Posun",  // TransitionPush
    "Zatiaľ nebolo nič skopírované.",  // NothingCopiedYet
    "Časová os bola uložená; {n} prvok, ktorý formát nedokáže uchovať, bol vynechaný.",  // TimelineSavedNotesOne
    "Časová os bola uložená; {n} prvky, ktoré formát nedokáže uchovať, boli vynechané.",  // TimelineSavedNotesFew
    "Časová os bola uložená; {n} prvkov, ktoré formát nedokáže uchovať, bolo vynechaných.",  // TimelineSavedNotesOther
    "Časovú os sa nepodarilo uložiť: {reason}",  // TimelineNotSaved
    "Snímka",  // FrameFileStem
    "Snímka bola uložená.",  // FrameSaved
    "Snímku sa nepodarilo uložiť: {reason}",  // FrameNotSaved
    "Hľadajú sa zmeny scény…",  // LookingForSceneChanges
    "Nenašli sa žiadne zmeny scény.",  // NoSceneChanges
    "Strih pri zmenách scény",  // CutAtSceneChangesStep
    "Strih pri {n} zmene scény",  // CutAtSceneChangesOne
    "Strih pri {n} zmenách scény",  // CutAtSceneChangesFew
    "Strih pri {n} zmenách scény",  // CutAtSceneChangesOther
    "Nový titulok",  // NewCaption
    "Titulok",  // CaptionStep
    "Odstrániť všetky titulky",  // DeleteAllCaptionsStep
    "Import titulkov",  // ImportCaptionsStep
    "Pridaný {n} titulok",  // CaptionsAddedOne
    "Pridané {n} titulky",  // CaptionsAddedFew
    "Pridaných {n} titulkov",  // CaptionsAddedOther
    "Zatiaľ tu nie sú žiadne titulky.",  // NoCaptionsYet
    "Titulky sa nepodarilo uložiť: {reason}",  // CaptionsNotSaved
    "Exportovať video",  // ExportSheetTitle
    "Video je dlhé {duration}.",  // VideoLength
    "Určené pre",  // MadeFor
    "Na tomto počítači nie je k dispozícii",  // NotAvailableHere
    "Ktorá časť",  // WhichPart
    "Celé",  // AllOfIt
    "Od In po Out",  // InToOutRange
    "Vpáliť titulky do obrazu",  // BurnCaptions
    "Pridať do frontu",  // AddToQueue
    "Exportuje jedno po druhom, kým ďalej strihate.",  // AddToQueueHelp
    "Render Queue",  // RenderQueueName
    "Exportovať…",  // ExportEllipsis
    "1080p, H.264, najbezpečnejšia voľba na nahrávanie",  // DescYouTube
    "3840 × 2160, HEVC, ostré na veľkých obrazovkách",  // DescYouTube4k
    "Na výšku 4:5, 1080 × 1350",  // DescInstagramFeed
    "Vertikálne 9:16, 1080 × 1920",  // DescVertical
    "Vertikálne 9:16, až 60 snímok za sekundu",  // DescTikTok
    "H.264 vo veľkosti sekvencie",  // DescSame
    "HEVC vo veľkosti sekvencie, asi polovica bajtov",  // DescSmall
    "720p H.264 pre e-mail a webové stránky",  // DescWebSmall
    "3840 × 2160 v najvyššej kvalite, na uchovanie alebo ďalšie úpravy",  // DescMaster4k
    "ProRes 422 v MOV vo veľkosti sekvencie",  // DescProRes
    "ProRes 4444, zachová priehľadné časti pre iné aplikácie",  // DescTransparent
    "AAC v M4A, pre podcast alebo komentár",  // DescSoundOnly
    "Vyberte, kam video pôjde; veľkosť a snímková frekvencia sa prispôsobia.",  // SequenceSheetHelp
    "Názov",  // SheetName
    "Snímky za sekundu",  // FramesPerSecond
    "Vytvoriť",  // SheetCreate
    "Použiť",  // SheetApply
    "Nastavenia sekvencie",  // UndoSequenceSettings
    "Nová sekvencia",  // UndoNewSequence
    "Najprv vyberte klip.",  // SelectClipFirst
    "Rýchlejšie alebo pomalšie, dozadu, s prirodzeným hlasom alebo bez neho.",  // SpeedSheetHelp
    "Prehrať dozadu",  // SpeedPlayBackwards
    "Zachovať prirodzené hlasy",  // KeepVoicesNatural
    "Posunúť neskoršie klipy",  // MoveLaterClipsAlong
    "Na export nič nečaká.",  // QueueEmpty
    "Čaká",  // QueueWaiting
    "Hotovo",  // QueueDone
    "Zrušené",  // QueueCancelled
    "Zrušiť tento export",  // CancelThisExport
    "Nie sú tu žiadne zvukové klipy na počúvanie.",  // NoSoundClipsToListenTo
    "Zvuk sa nepodarilo prečítať.",  // SoundCouldNotBeRead
    "Nebola počuť žiadna reč.",  // NoSpeechHeard
    "Prepis reči sa zastavil.",  // SpeechToTextStopped
    "Prepis reči nefungoval: {reason}",  // SpeechToTextFailed
    "Video sa počas počúvania zmenilo, preto sa titulky nepridali. Spustite prepis znova, aby zodpovedal novému strihu.",  // VideoChangedWhileListening
    "Napísaný {n} titulok",  // CaptionsWrittenOne
    "Napísané {n} titulky",  // CaptionsWrittenFew
    "Napísaných {n} titulkov",  // CaptionsWrittenOther
    "Vystrihnutie slov",  // CutOutWordsStep
    "Vzhľad titulkov",  // CaptionLookStep
    "Farba",  // ColourStep
    "Kopírovať farbu",  // CopyColourStep
    "Efekt",  // EffectStep
    "Odstrániť efekt",  // RemoveEffectStep
    "Kľúčová snímka",  // KeyframeStep
    "Vyberte ďalšie klipy, do ktorých sa má farba skopírovať.",  // SelectMoreClipsForColour
    "Farebný súbor sa nedal použiť: {reason}",  // ColourFileNotUsed
    "Farebný súbor je príliš veľký.",  // ColourFileTooLarge
    "Nastavenie klipu",  // StepClipSetting
    "Kľúčový snímok",  // StepKeyframe
    "Prechod",  // StepFade
    "Veľkosť",  // StepSize
    "Pomalé priblíženie",  // StepSlowZoom
    "Orezať okraje",  // StepCutOffEdges
    "Text titulku",  // StepTitleText
    "Zrkadlenie",  // StepMirror
    "Súbor tejto položky sa nedá nájsť.",  // MediaFileNotFound
    "Vložiť nastavenia",  // PasteSettingsStep
    "Spojiť klipy",  // CombineClips
    "Spojené {n}",  // CombinedName
    "{n} spojený klip sa nepodarilo vložiť do iného projektu.",  // NestedNotPastedOne
    "{n} spojené klipy sa nepodarilo vložiť do iného projektu.",  // NestedNotPastedFew
    "{n} spojených klipov sa nepodarilo vložiť do iného projektu.",  // NestedNotPastedOther
    "Značka",  // MarkerStep
    "Značka {n}",  // MarkerN
    "Prepojiť obraz a zvuk",  // LinkPictureAndSound
    "Zrušiť prepojenie obrazu a zvuku",  // UnlinkPictureAndSound
    "Zapnúť alebo vypnúť klip",  // SwitchClipStep
    "Orezať a zavrieť medzeru",  // TrimAndCloseGap
    "Zmrazený záber",  // FreezeFrameStep
    "Importujte svoje klipy",  // GuideStepImport
    "Vložte ich na časovú os",  // GuideStepPlace
    "Rozdeľte tam, kde chcete strihať",  // GuideStepSplit
    "Odstráňte časti, ktoré nepotrebujete",  // GuideStepDelete
    "Prehrajte a skontrolujte",  // GuideStepPlay
    "Pridajte titulok",  // GuideStepTitle
    "Pridajte titulky",  // GuideStepAddCaptions
    "Importujte alebo napíšte titulky",  // GuideStepCaptionsImport
    "Presuňte klipy do poradia",  // GuideStepArrange
    "Pridajte prechody medzi klipy",  // GuideStepTransition
    "Pridajte hudbu, ktorá pri reči stíchne",  // GuideStepMusic
    "Upravte farby",  // GuideStepColour
    "Exportujte",  // GuideStepExport
    "Prichytávanie zapnuté",  // SnappingOn
    "Prichytávanie vypnuté",  // SnappingOff
    "Niektoré klipy nemôžu dosiahnuť cieľ: ich hlasitosť je na hranici.",  // LoudnessOutOfReach
    "Medzera zostáva: na inej stope tam niečo je.",  // GapLeftOpen
    "Tiché klipy zostávajú, ako sú: nie je v nich zvuk, ktorý by sa dal zosilniť.",  // SilentClipsLeft
    "Zavrieť medzeru (strihá aj hudbu)",  // CloseGapCutsMusic
    "„{name}“ sa nedá otvoriť: {reason}.",  // NamedCannotBeOpened
    "súbor je poškodený",  // ReasonDamaged
    "súbor tam nie je",  // ReasonNotThere
    "nemáte povolenie ho čítať",  // ReasonNoPermission
    "súbor sa nedá prečítať",  // ReasonCannotRead
    "bol uložený novšou verziou aplikácie",  // ReasonNewer
    "patrí inej aplikácii",  // ReasonOtherApp
    "je väčší, než táto aplikácia dokáže bezpečne otvoriť",  // ReasonTooLarge
    "nie je to video, zvuk ani obrázok, ktorý táto aplikácia vie prečítať",  // ReasonNotMedia
    "Pustite ho na videoklip na časovej osi.",  // DropOnVideoClip
};

constexpr Table kRomana = {
    "Deschis",  // Opened
    "Fără titlu",  // Untitled
    "{name} (recuperat)",  // Recovered
    "Proiectul nu poate fi deschis.",  // ProjectCannotBeOpened
    "Acest proiect a fost salvat cu o versiune mai nouă. Actualizați aplicația pentru a-l deschide.",  // ProjectIsNewer
    "Acest fișier aparține altei aplicații.",  // ProjectOfOtherApp
    "Proiectul este prea mare pentru ca această aplicație să îl deschidă în siguranță.",  // ProjectTooLarge
    "Această modificare ar face proiectul prea mare pentru a fi salvat.",  // EditTooLargeToSave
    "Această modificare ar deteriora proiectul, așa că nu a fost aplicată.",  // EditWouldDamageProject
    "Anulare",  // Undo
    "Refacere",  // Redo
    "Anulare: {step}",  // UndoStep
    "Refacere: {step}",  // RedoStep
    "Nu există niciun clip la cursorul de redare.",  // NoClipAtPlayhead
    "Nu există nicio tăietură lângă cursorul de redare.",  // NoCutNearPlayhead
    "Această pistă este blocată. Deblocați-o mai întâi.",  // TrackLocked
    "Nu este loc pentru asta acolo.",  // NoRoom
    "Cursorul de redare nu se află în interiorul clipului.",  // PlayheadNotInsideClip
    "Selectați mai întâi un clip video.",  // SelectVideoClip
    "Setați mai întâi punctele de intrare și de ieșire (I și O).",  // SetInAndOut
    "Deschideți mai întâi un fișier din panoul media.",  // OpenSourceFile
    "Nu este nimic de modificat.",  // NothingToChange
    "Fișierul media al acestui clip lipsește.",  // ClipMediaMissing
    "Inserare",  // Insert
    "Suprascriere",  // Overwrite
    "Eliminare interval",  // RemoveRange
    "Eliminare interval și închidere spațiu",  // RemoveRangeCloseGap
    "Clip de culoare sau de efect",  // ColourOrEffectClip
    "Titlu",  // Title
    "Tranziție",  // Transition
    "Divizare",  // Split
    "Eliminare tranziție",  // RemoveTransition
    "Ștergere marcaj",  // DeleteMarker
    "Ștergere",  // Delete
    "Ștergere și închidere spațiu",  // DeleteAndCloseGap
    "Marcare intrare",  // MarkIn
    "Marcare ieșire",  // MarkOut
    "Adăugare pistă",  // AddTrack
    "Importare cronologie",  // ImportTimeline
    "Transcriere",  // Transcribe
    "Ajustare",  // Trim
    "Mutare clipuri",  // MoveClips
    "Mutare tăietură",  // MoveCut
    "Schimbare parte afișată",  // ChangeShownPart
    "Glisare clip",  // SlideClip
    "Adăugare clip",  // AddClip
    "Efecte sonore ale pistei",  // TrackSoundEffects
    "Clip de culoare",  // ColourClip
    "Clip de efect",  // EffectClip
    "Secvența 1",  // FirstSequence
    "Titlul dumneavoastră",  // YourTitle
    "Șters.",  // Deleted
    "Copiat.",  // Copied
    "Selectați mai întâi un clip audio.",  // SelectSoundClip
    "Acest fișier de cronologie nu poate fi citit.",  // TimelineUnreadable
    "Cronologie importată.",  // TimelineImported
    "Cronologie importată; {n} element nu a putut fi preluat.",  // TimelineImportedNotesOne
    "Cronologie importată; {n} elemente nu au putut fi preluate.",  // TimelineImportedNotesFew
    "Cronologie importată; {n} de elemente nu au putut fi preluate.",  // TimelineImportedNotesOther
    "Editare",  // MenuEdit
    "Clip",  // MenuClip
    "Secvență",  // MenuSequence
    "Titluri și subtitrări",  // MenuTitlesCaptions
    "Redare",  // MenuPlayback
    "Proiect nou…",  // NewProjectEllipsis
    "Secvență nouă…",  // NewSequenceEllipsis
    "Ecran de pornire",  // StartScreen
    "Deschidere…",  // OpenEllipsis
    "Deschide proiectul demonstrativ",  // OpenDemoProject
    "Importă media…",  // ImportMediaEllipsis
    "Proiecte",  // FilterProjects
    "Fișiere media",  // FilterMedia
    "Toate fișierele",  // FilterAllFiles
    "Importă cronologia din alt editor…",  // ImportTimelineEllipsis
    "Caută fișierele lipsă",  // FindMissingFiles
    "Salvare",  // Save
    "Salvare ca…",  // SaveAsEllipsis
    "Exportă",  // Export
    "Salvează cadrul ca imagine…",  // SaveFrameAsPicture
    "Exportă cronologia pentru alt editor…",  // ExportTimelineOther
    "Exportă cronologia pentru Premiere Pro…",  // ExportTimelinePremiere
    "Coadă de export",  // ExportQueue
    "Decupare",  // Cut
    "Copiere",  // Copy
    "Lipire",  // Paste
    "Lipește setările",  // PasteSettings
    "Duplicare",  // Duplicate
    "Șterge și închide golul",  // DeleteAndCloseGapMenu
    "Selectează tot",  // SelectAll
    "Deselectează tot",  // SelectNone
    "Împarte la cursor",  // SplitAtPlayhead
    "Împarte toate pistele la cursor",  // SplitAllTracks
    "Viteză…",  // SpeedEllipsis
    "Cadru înghețat",  // FreezeFrame
    "Leagă sau dezleagă imaginea și sunetul",  // LinkOrUnlink
    "Activează sau dezactivează clipul",  // SwitchClipOnOff
    "Combină într-un singur clip",  // CombineIntoOneClip
    "Taie la schimbările de scenă",  // CutAtSceneChanges
    "Fă clipurile selectate cât mai tare posibil",  // MakeAsLoud
    "Fă clipurile selectate la fel de tari",  // MakeEquallyLoud
    "Copiază culoarea pe celelalte clipuri selectate",  // CopyColourToOthers
    "Resetează culoarea",  // ResetColour
    "Folosește un fișier de culoare…",  // UseColourFile
    "Setările secvenței…",  // SequenceSettingsEllipsis
    "Elimină de la început la sfârșit, lasă golul",  // RemoveInOutLeaveGap
    "Elimină de la început la sfârșit, închide golul",  // RemoveInOutCloseGap
    "Taie începutul până la cursor",  // TrimStartToPlayhead
    "Taie sfârșitul până la cursor",  // TrimEndToPlayhead
    "Mută cea mai apropiată tăietură la cursor",  // MoveNearestCut
    "Marchează clipul de sub cursor",  // MarkClipUnderPlayhead
    "Șterge începutul și sfârșitul",  // ClearInAndOut
    "Adaugă un marcaj",  // AddMarker
    "Adaugă tranziția implicită",  // AddDefaultTransition
    "Adaugă o tranziție de sunet",  // AddSoundCrossfade
    "Adaugă o pistă video",  // AddVideoTrack
    "Adaugă o pistă de sunet",  // AddSoundTrack
    "Aliniere",  // Snap
    "Imagine și sunet împreună",  // PictureAndSoundTogether
    "Titlu nou",  // NewTitle
    "Adaugă o subtitrare",  // AddCaption
    "Importă subtitrări…",  // ImportCaptionsEllipsis
    "Exportă subtitrările…",  // ExportCaptionsEllipsis
    "Șterge toate subtitrările",  // DeleteAllCaptions
    "Redă",  // Play
    "Redă înapoi",  // PlayBackwards
    "Oprește",  // Stop
    "Redă înainte",  // PlayForwards
    "Cadrul anterior",  // PreviousFrame
    "Cadrul următor",  // NextFrame
    "Tăietura anterioară",  // PreviousCut
    "Tăietura următoare",  // NextCut
    "Mergi la început",  // GoToStart
    "Mergi la sfârșit",  // GoToEnd
    "Mergi la punctul de început",  // GoToIn
    "Mergi la punctul de sfârșit",  // GoToOut
    "Redă în buclă",  // PlayInALoop
    "Montaj",  // WorkspaceEdit
    "Culoare",  // WorkspaceColour
    "Sunet",  // WorkspaceSound
    "Subtitrări",  // WorkspaceCaptions
    "Mărește",  // ZoomIn
    "Micșorează",  // ZoomOut
    "Arată tot",  // ShowEverything
    "Zone sigure",  // SafeAreas
    "Ecran complet",  // FullScreen
    "Estompare",  // EffectBlur
    "Dâre de mișcare",  // EffectMotionStreaks
    "Ascunde o zonă",  // EffectHideArea
    "Claritate",  // EffectSharpen
    "Alb-negru",  // EffectBlackWhite
    "Fotografie veche",  // EffectOldPhoto
    "Nuanță",  // EffectTint
    "Luminozitate și contrast",  // EffectBrightnessContrast
    "Negativ",  // EffectNegative
    "Mai puține tonuri",  // EffectFewerTones
    "Mozaic",  // EffectMosaic
    "Strălucire",  // EffectGlow
    "Schiță în creion",  // EffectPencilSketch
    "Granulație de film",  // EffectFilmGrain
    "Umbră",  // EffectShadow
    "Vârtej",  // EffectSwirl
    "Bombare",  // EffectBulge
    "Oglindă",  // EffectMirror
    "Elimină ecranul verde",  // EffectRemoveGreenScreen
    "Elimină fundalul",  // EffectRemoveBackground
    "Elimină părțile întunecate",  // EffectRemoveDarkParts
    "Decupaj oval",  // EffectOvalCutout
    "Colțuri întunecate",  // EffectDarkCorners
    "Benzi de cinema",  // EffectCinemaBars
    "Estompare circulară",  // EffectSpinBlur
    "Estompare de zoom",  // EffectZoomBlur
    "Elimină granulația",  // EffectRemoveGrain
    "Filtru cald sau rece",  // EffectWarmCoolFilter
    "Două culori",  // EffectTwoColours
    "Valuri",  // EffectWaves
    "Tremur",  // EffectWobble
    "Repetă",  // EffectRepeat
    "Glisare și înfășurare",  // EffectSlideWrap
    "Reflexie de obiectiv",  // EffectLensFlare
    "Scântei",  // EffectSparkles
    "Micșorează sau mărește marginea",  // EffectShrinkGrowEdge
    "Ascunde dintr-o parte",  // EffectHideFromSide
    "Ascunde ca un ceas",  // EffectHideLikeClock
    "Ascunde în blocuri",  // EffectHideInBlocks
    "Lumină și culoare",  // EffectLightColour
    "Aspect",  // EffectLook
    "Curbe",  // EffectCurves
    "Fișier de culoare",  // EffectColourFile
    "Înmoaie întreaga imagine.",  // EffectBlurAbout
    "Trage imaginea într-o direcție, ca și cum s-ar mișca repede.",  // EffectMotionStreaksAbout
    "Transformă un dreptunghi în pixeli mari, pentru fețe și numere de mașină.",  // EffectHideAreaAbout
    "Face marginile mai clare.",  // EffectSharpenAbout
    "Scoate culoarea.",  // EffectBlackWhiteAbout
    "Tonuri calde de maro, ca o fotografie veche.",  // EffectOldPhotoAbout
    "Scaldă imaginea într-o singură culoare.",  // EffectTintAbout
    "Mai luminos sau mai întunecat, mai plat sau mai puternic.",  // EffectBrightnessContrastAbout
    "Transformă fiecare culoare în opusul ei.",  // EffectNegativeAbout
    "Culori mai puține și mai plate, ca un afiș tipărit.",  // EffectFewerTonesAbout
    "Împarte întreaga imagine în pătrate mari.",  // EffectMosaicAbout
    "Părțile luminoase strălucesc blând.",  // EffectGlowAbout
    "Desenează doar contururile.",  // EffectPencilSketchAbout
    "Adaugă o granulație fină, ca pe film.",  // EffectFilmGrainAbout
    "O umbră moale în spatele clipului, pentru imagine în imagine.",  // EffectShadowAbout
    "Răsucește mijlocul imaginii.",  // EffectSwirlAbout
    "Împinge mijlocul în afară sau îl trage înăuntru.",  // EffectBulgeAbout
    "Întoarce imaginea de la stânga la dreapta.",  // EffectMirrorAbout
    "Face o culoare transparentă, ca să se vadă pista de dedesubt.",  // EffectRemoveGreenScreenAbout
    "Păstrează oamenii din clip și face restul transparent. Rulează pe acest computer.",  // EffectRemoveBackgroundAbout
    "Face părțile întunecate transparente, pentru foc, fum și efecte de lumină.",  // EffectRemoveDarkPartsAbout
    "Arată doar un oval din clip.",  // EffectOvalCutoutAbout
    "Întunecă marginile ca să atragă privirea spre centru.",  // EffectDarkCornersAbout
    "Benzi negre sus și jos pentru un aspect lat.",  // EffectCinemaBarsAbout
    "Estompează imaginea în jurul unui punct, ca și cum s-ar roti.",  // EffectSpinBlurAbout
    "Trage imaginea în afară dintr-un punct, ca într-o goană înainte.",  // EffectZoomBlurAbout
    "Liniștește video-ul granulat din camere întunecate și păstrează marginile clare.",  // EffectRemoveGrainAbout
    "Pune o sticlă colorată peste imagine: portocaliul o încălzește, albastrul o răcește.",  // EffectWarmCoolFilterAbout
    "Colorează părțile întunecate într-o culoare și pe cele luminoase în alta.",  // EffectTwoColoursAbout
    "Mișcă imaginea în valuri, ca văzută prin apă.",  // EffectWavesAbout
    "Face imaginea să tremure neregulat, ca aerul fierbinte deasupra unui drum.",  // EffectWobbleAbout
    "Micșorează imaginea și o repetă una lângă alta.",  // EffectRepeatAbout
    "Glisează imaginea; ce iese pe o parte revine pe cealaltă.",  // EffectSlideWrapAbout
    "Adaugă o lumină puternică cu un inel și reflexii, ca atunci când filmezi spre soare.",  // EffectLensFlareAbout
    "Aruncă mici puncte strălucitoare dintr-un punct.",  // EffectSparklesAbout
    "După decuparea unui fundal, taie o margine subțire de pe contururi sau le extinde la loc.",  // EffectShrinkGrowEdgeAbout
    "Ascunde imaginea în spatele unei margini care o traversează. Adaugă cadre cheie la Cât de departe ca să o faci să apară sau să dispară.",  // EffectHideFromSideAbout
    "Ascunde imaginea ca un ac de ceas care se rotește.",  // EffectHideLikeClockAbout
    "Ascunde imaginea bloc cu bloc, în ordine aleatorie.",  // EffectHideInBlocksAbout
    "Corectează cât de luminos, cald și colorat arată clipul. Numit și Lumetri, corecție de bază.",  // EffectLightColourAbout
    "Un stil de culoare gata făcut. Numit și aspect creativ sau LUT.",  // EffectLookAbout
    "Trage punctele ca să modelezi tonurile întunecate, medii și luminoase.",  // EffectCurvesAbout
    "Aplică un fișier de culoare .cube de la un producător de camere sau de la un colorist.",  // EffectColourFileAbout
    "Intensitate",  // EffectLabelStrength
    "Unghi",  // EffectLabelAngle
    "De la stânga la dreapta",  // EffectLabelLeftToRight
    "De sus în jos",  // EffectLabelTopToBottom
    "Lățime",  // EffectLabelWidth
    "Înălțime",  // EffectLabelHeight
    "Mărimea pixelilor",  // EffectLabelPixelSize
    "Culoare",  // EffectLabelColour
    "Luminozitate",  // EffectLabelBrightness
    "Contrast",  // EffectLabelContrast
    "Culori",  // EffectLabelColours
    "Mărime",  // EffectLabelSize
    "Rază",  // EffectLabelReach
    "Distanță",  // EffectLabelDistance
    "Margine moale",  // EffectLabelSoftEdge
    "Opacitate",  // EffectLabelOpacity
    "Culoarea fundalului",  // EffectLabelBackgroundColour
    "Interval",  // EffectLabelRange
    "Întuneric",  // EffectLabelDarkness
    "În exterior",  // EffectLabelOutsideInstead
    "Înălțimea benzilor",  // EffectLabelBarHeight
    "Culoarea părților întunecate",  // EffectLabelDarkPartsColour
    "Culoarea părților luminoase",  // EffectLabelLightPartsColour
    "Viteză",  // EffectLabelSpeed
    "Copii pe lățime",  // EffectLabelCopiesAcross
    "Câte",  // EffectLabelHowMany
    "Tăiere",  // EffectLabelTrim
    "Cât de departe",  // EffectLabelHowFar
    "Expunere",  // EffectLabelExposure
    "Zone luminoase",  // EffectLabelBrightAreas
    "Zone întunecate",  // EffectLabelDarkAreas
    "Albe",  // EffectLabelWhites
    "Negre",  // EffectLabelBlacks
    "Căldură",  // EffectLabelWarmth
    "De la verde la roz",  // EffectLabelGreenToPink
    "Intensitatea culorii",  // EffectLabelColourStrength
    "Culoare blândă",  // EffectLabelGentleColour
    "Decolorat",  // EffectLabelFaded
    "Claritate",  // EffectLabelSharpness
    "Colțuri întunecate",  // EffectLabelDarkCorners
    "Aspect",  // EffectLabelLook
    "Estompare și claritate",  // EffectCategoryBlurSharpen
    "Culoare",  // EffectCategoryColour
    "Stil",  // EffectCategoryStyle
    "Îndoire și răsucire",  // EffectCategoryBendTwist
    "Lumină și umbră",  // EffectCategoryLightShadow
    "Decupează un fundal",  // EffectCategoryCutOut
    "Cadru",  // EffectCategoryFrame
    "Dezvăluire și ascundere",  // EffectCategoryRevealHide
    "Ca secvența",  // ExportChoiceSame
    "Fișier mai mic",  // ExportChoiceSmall
    "TikTok",  // ExportChoiceTikTok
    "Pentru editare ulterioară",  // ExportChoiceProRes
    "Reels și Shorts",  // ExportChoiceVertical
    "Web, mic",  // ExportChoiceWebSmall
    "Master 4K",  // ExportChoiceMaster4k
    "YouTube 4K",  // ExportChoiceYouTube4k
    "Cu transparență",  // ExportChoiceTransparent
    "YouTube",  // ExportChoiceYouTube
    "Feed Instagram",  // ExportChoiceInstagramFeed
    "Doar sunet",  // ExportChoiceSoundOnly
    "Ecran lat 4K",  // SequenceFormatWidescreen4k
    "Ecran lat 720p",  // SequenceFormatWidescreen720p
    "Pătrat",  // SequenceFormatSquare
    "Vertical (Reels, Shorts, TikTok)",  // SequenceFormatVertical
    "Portret 4:5 (feed Instagram)",  // SequenceFormatPortrait
    "Ecran lat HD",  // SequenceFormatWidescreenHd
    "{w} × {h}, {fps} cadre pe secundă",  // SequenceSizeRate
    "Nu există încă nimic de exportat în cronologie.",  // NothingToExport
    "Călătorie spre aurora",  // DemoProjectName
    "Deasupra fiordului",  // DemoShot1
    "Cortina verde",  // DemoShot2
    "Lumină pe lac",  // DemoShot3
    "Zori",  // DemoShot4
    "Narator",  // DemoNarrator
    "Muzică",  // DemoMusic
    "Am condus spre nord până s-au terminat drumurile.",  // DemoCaption1
    "Apoi cerul a început să se miște.",  // DemoCaption2
    "Lumină verde, pliindu-se ca o cortină deasupra apei.",  // DemoCaption3
    "În zori dispăruse. Ne vom întoarce.",  // DemoCaption4
    "Acest tip de fișier nu poate fi deschis aici.",  // CannotOpenKind
    "Salvat ca {name}",  // SavedAs
    "Proiectul nu a putut fi salvat: {reason}",  // CouldNotSave
    "Salvați modificările din „{name}”?",  // SaveChangesTo
    "Nu salva",  // DontSave
    "Înlocuiți „{name}”?",  // ReplaceFile
    "Înlocuiește",  // Replace
    "Se importă…",  // SaveStateImporting
    "Încă nesalvat",  // SaveStateNotSavedYet
    "Salvat",  // SaveStateSaved
    "Modificat",  // SaveStateEdited
    "Modificat, păstrat în siguranță",  // SaveStateEditedKeptSafe
    "Acasă",  // Home
    "Înapoi la ecranul de start. Proiectele deschise rămân deschise.",  // HomeHelp
    "Ajutor",  // Help
    "Turul, comenzile rapide și ghidul de utilizare.",  // HelpHelp
    "Salvați o copie a videoclipului pentru distribuire, web sau editare ulterioară.",  // ExportHelp
    "Simplu",  // ModeSimple
    "Avansat",  // ModeAdvanced
    "Simplu arată instrumentele de care au nevoie cei mai mulți. Avansat arată toate instrumentele și panourile.",  // ModeHelp
    "Se exportă {n}%",  // ExportingPercent
    "Montați clipuri, adăugați titluri și efecte.",  // WorkspaceEditHelp
    "Corectați și stilizați culorile clipului selectat.",  // WorkspaceColourHelp
    "Volumul fiecărei piste, muzică sub voce, intensitate.",  // WorkspaceSoundHelp
    "Scrieți, importați și exportați subtitrări.",  // WorkspaceCaptionsHelp
    "Niciun proiect nu este deschis.",  // NoProjectOpen
    "Selectare",  // ToolSelect
    "Clic pentru a selecta clipuri, trageți pentru a le muta, trageți o margine pentru a tăia.",  // ToolSelectHelp
    "Împarte",  // ToolRazor
    "Faceți clic pe un clip pentru a-l tăia în două acolo.",  // ToolRazorHelp
    "Clipurile se aliniază la tăieturi, markere și cursor când trageți.",  // SnapHelp
    "Taie clipurile selectate, sau fiecare pistă, la cursor.",  // SplitHelp
    "Sursă",  // MonitorSource
    "Cronologie",  // MonitorTimeline
    "Selectează tot ce urmează",  // ToolForward
    "Faceți clic pe o pistă pentru a selecta fiecare clip de acolo încolo; cu Shift, pe fiecare pistă.",  // ToolForwardHelp
    "Taie și închide golul",  // ToolRipple
    "Trageți o margine de clip; tot ce urmează se mută odată cu ea.",  // ToolRippleHelp
    "Mută o tăietură",  // ToolRoll
    "Trageți tăietura dintre două clipuri: unul se lungește, celălalt se scurtează.",  // ToolRollHelp
    "Viteză prin tragere",  // ToolStretch
    "Trageți o margine ca clipul să ruleze mai repede sau mai încet și să încapă.",  // ToolStretchHelp
    "Schimbă partea redată",  // ToolSlip
    "Trageți în interiorul unui clip pentru a arăta o parte mai devreme sau mai târziu, același loc și lungime.",  // ToolSlipHelp
    "Glisează între vecini",  // ToolSlide
    "Trageți un clip; clipurile de lângă el se lungesc sau se scurtează ca să-i facă loc.",  // ToolSlideHelp
    "Derulare",  // ToolHand
    "Trageți pentru a derula cronologia.",  // ToolHandHelp
    "Text",  // ToolText
    "Faceți clic în cronologie pentru a adăuga acolo un titlu.",  // ToolTextHelp
    "Adăugat în coada de export.",  // AddedToExportQueue
    "Export încheiat: {name}",  // ExportFinished
    "Export încheiat: {name}, dar fără pornire rapidă: filmul pornește doar după ce s-a încărcat complet.",  // ExportFinishedSlowStart
    "Exportul a eșuat: {reason}",  // ExportFailed
    "Export anulat.",  // ExportCancelled
    "A fost găsită muncă nesalvată",  // UnsavedWorkFound
    "{app} s-a închis înainte ca {name} să fie salvat. Deschideți ce s-a păstrat?",  // ClosedBeforeSaved
    "Deschide",  // OpenKept
    "Aruncă",  // ThrowAway
    "Decid mai târziu",  // DecideLater
    "invers",  // ClipBackwards
    "static",  // ClipStill
    "lipsă",  // ClipMissing
    "Trageți aici clipuri din panoul media sau plasați fișiere din dosarele dvs.",  // TimelineEmptyHint
    "Subtitrări",  // TrackCaptions
    "Ascunde subtitrările",  // HideCaptions
    "Arată subtitrările",  // ShowCaptions
    "Unde ajung clipurile noi",  // WhereNewClipsGo
    "Faceți clic ca inserarea, suprascrierea și lipirea să folosească această pistă.",  // WhereNewClipsGoHelp
    "Video",  // TrackVideo
    "Peste video",  // TrackAboveVideo
    "Sunet",  // TrackSound
    "Voce",  // TrackSpeech
    "Muzică",  // TrackMusic
    "Efecte sonore",  // RoleSoundEffects
    "Sunet de fundal",  // TrackBackgroundSound
    "Ascunde această pistă",  // HideThisTrack
    "Arată această pistă",  // ShowThisTrack
    "Fără sunet",  // MuteTrack
    "Pornește sunetul",  // UnmuteTrack
    "Solo",  // SoloTrack
    "Se aude doar această pistă (și alte piste solo).",  // SoloTrackHelp
    "Deblochează această pistă",  // UnlockThisTrack
    "Blochează această pistă",  // LockThisTrack
    "O pistă blocată nu se schimbă; editările altor piste nu o ating.",  // LockTrackHelp
    "Șterge pista",  // DeleteTrack
    "Arată sau ascunde pista",  // ShowOrHideTrack
    "Blochează sau deblochează pista",  // LockOrUnlockTrack
    "Volumul pistei",  // TrackVolumeStep
    "Muzică sub vorbire",  // MusicUnderSpeech
    "Tipul pistei",  // TrackKindStep
    "Mai tare",  // MakeLoud
    "Intensitate egală",  // EqualLoudness
    "Intensitatea nu a putut fi măsurată.",  // LoudnessNotMeasured
    "{n} fișier importat",  // FilesImportedOne
    "{n} fișiere importate",  // FilesImportedFew
    "{n} de fișiere importate",  // FilesImportedOther
    "Aceste fișiere nu pot fi citite: {names}",  // FilesCannotBeRead
    "Nu lipsește niciun fișier media.",  // NoMediaMissing
    "Acolo nu a fost găsit niciun fișier lipsă.",  // NoMissingFileFound
    "{n} fișier regăsit",  // FilesFoundAgainOne
    "{n} fișiere regăsite",  // FilesFoundAgainFew
    "{n} de fișiere regăsite",  // FilesFoundAgainOther
    "Caută în acest dosar",  // LookInThisFolder
    "Proiectul demonstrativ nu a putut fi creat: {error}",  // DemoCouldNotBeMade
    "Import",  // ImportStep
    "Găsește fișierele",  // FindFilesStep
    "Unele fișiere media lipsesc. Folosiți „Caută fișierele lipsă” pentru a indica proiectului unde sunt.",  // MediaFilesMissing
    "Vezi",  // MediaLookAtIt
    "Adaugă la sfârșit",  // MediaAddToEnd
    "Pune la cursorul de redare",  // MediaPutAtPlayhead
    "Arată în dosar",  // ShowInFolder
    "Elimină din proiect",  // RemoveFromProject
    "Acest fișier este folosit în cronologie. Ștergeți mai întâi clipurile lui.",  // MediaInUse
    "Amestec",  // BlendStep
    "Detectează singur",  // FindOutByItself
    "Aspectul titlului",  // TitleLook
    "Secvențe",  // Sequences
    "Cronologiile acestui proiect; clipurile combinate sunt și ele secvențe.",  // SequencesHelp
    "Poziție",  // Position
    "Cadre pe secundă afișate de monitorul de program în timpul redării.",  // FpsHelp
    "Fișierul deschis din panoul media. Marcați partea dorită, apoi inserați-o.",  // MonitorSourceHelp
    "Ce redă cronologia la cursorul de redare. Numit și monitor de program.",  // MonitorTimelineHelp
    "Începutul părții dorite",  // StartOfPartYouWant
    "Sfârșitul părții dorite",  // EndOfPartYouWant
    "Pune partea marcată la cursorul de redare și împinge clipurile următoare.",  // InsertHelp
    "Pune partea marcată la cursorul de redare peste ce se află acolo.",  // OverwriteHelp
    "Scoate intervalul marcat din fiecare pistă deblocată și lasă un gol.",  // LiftHelp
    "Scoate intervalul marcat și trage clipurile următoare.",  // ExtractHelp
    "Salvează imaginea de la cursorul de redare ca fișier PNG.",  // ExportFrameHelp
    "Arată unde textul rămâne departe de margini, butoanele telefonului și subtitrări.",  // SafeAreasHelp
    "Nivel sunet",  // SoundLevel
    "Stânga și dreapta în timpul redării. Roșu înseamnă prea tare.",  // SoundLevelHelp
    "Mergi la un moment",  // GoToATime
    "Faceți clic, tastați un moment ca 1:20 sau 00:01:20:05 și apăsați Enter.",  // GoToATimeHelp
    "din {total}",  // OfTotal
    "Această secvență nu poate afișa acel moment.",  // NotATimeOfSequence
    "Pauză",  // Pause
    "Spațiu redă și întrerupe. J, K și L derulează înapoi, opresc și înainte; apăsați din nou pentru mai repede.",  // PlayHelp
    "Redă intervalul de la In la Out, sau totul, iar și iar.",  // LoopHelp
    "Marchează un moment la cursorul de redare ca să-l găsiți din nou.",  // AddMarkerHelp
    "Clic pe un clip video îi selectează și sunetul, ca să se miște împreună.",  // LinkedHelp
    "O pistă nouă deasupra, pentru titluri, logouri sau imagine în imagine.",  // AddVideoTrackHelp
    "Subtitrări dintr-un fișier sau tastate, afișate în imagine sau exportate.",  // CaptionsHelp
    "Face zoom astfel încât să încapă toată secvența.",  // ZoomFitHelp
    "{keys} taie la cursorul de redare. Trageți o margine pentru a tăia.",  // HintSelect
    "Faceți clic pe o pistă. Shift alege toate pistele.",  // HintForward
    "Trageți începutul sau sfârșitul unui clip.",  // HintEdgeDrag
    "Trageți acolo unde se întâlnesc două clipuri.",  // HintRoll
    "Trageți în interiorul unui clip la stânga sau la dreapta.",  // HintInsideDrag
    "Faceți clic pe un clip unde trebuie tăiat. Alt taie doar acel clip.",  // HintRazor
    "Trageți la stânga sau la dreapta pentru derulare.",  // HintHand
    "Faceți clic unde trebuie să înceapă titlul.",  // HintText
    "Editare",  // SettingsEditing
    "Pornește în modul Avansat",  // StartInAdvancedMode
    "Toate instrumentele, cele de ajustare și cadrele cheie. Simplu arată esențialul.",  // StartInAdvancedModeHelp
    "Dimensiunea proiectelor noi",  // SizeOfNewProjects
    "Se folosește când trageți fișiere pe ecranul de început.",  // SizeOfNewProjectsHelp
    "Tranziția implicită",  // DefaultTransition
    "Ce pune comanda de tranziție implicită pe o tăietură.",  // DefaultTransitionHelp
    "Durata tranziției",  // TransitionLength
    "Aliniază la tragere",  // SnapWhileDragging
    "Clipurile se aliniază la tăieturi, marcaje și cursorul de redare.",  // SnapWhileDraggingHelp
    "Selectează imaginea și sunetul împreună",  // SelectPictureAndSound
    "Un clic pe un clip video îi selectează și sunetul.",  // SelectPictureAndSoundHelp
    "Păstrează o copie de siguranță la salvare",  // KeepBackupWhenSaving
    "Fișierul de proiect anterior rămâne alături, ca o copie .bak.",  // KeepBackupWhenSavingHelp
    "Tranziție încrucișată",  // TransitionCrossfade
    "Estompare prin negru",  // TransitionFadeBlack
    "Estompare prin alb",  // TransitionFadeWhite
    "Ștergere",  // TransitionWipe
    "Împingere",  // TransitionPush
    "Nu s-a copiat încă nimic.",  // NothingCopiedYet
    "Cronologie salvată; {n} element pe care formatul nu îl poate reține a fost omis.",  // TimelineSavedNotesOne
    "Cronologie salvată; {n} elemente pe care formatul nu le poate reține au fost omise.",  // TimelineSavedNotesFew
    "Cronologie salvată; {n} de elemente pe care formatul nu le poate reține au fost omise.",  // TimelineSavedNotesOther
    "Cronologia nu a putut fi salvată: {reason}",  // TimelineNotSaved
    "Cadru",  // FrameFileStem
    "Cadru salvat.",  // FrameSaved
    "Cadrul nu a putut fi salvat: {reason}",  // FrameNotSaved
    "Se caută schimbările de scenă…",  // LookingForSceneChanges
    "Nu s-au găsit schimbări de scenă.",  // NoSceneChanges
    "Tăiere la schimbările de scenă",  // CutAtSceneChangesStep
    "Tăiat la {n} schimbare de scenă",  // CutAtSceneChangesOne
    "Tăiat la {n} schimbări de scenă",  // CutAtSceneChangesFew
    "Tăiat la {n} de schimbări de scenă",  // CutAtSceneChangesOther
    "Subtitrare nouă",  // NewCaption
    "Subtitrare",  // CaptionStep
    "Șterge toate subtitrările",  // DeleteAllCaptionsStep
    "Importă subtitrări",  // ImportCaptionsStep
    "{n} subtitrare adăugată",  // CaptionsAddedOne
    "{n} subtitrări adăugate",  // CaptionsAddedFew
    "{n} de subtitrări adăugate",  // CaptionsAddedOther
    "Nu există încă subtitrări.",  // NoCaptionsYet
    "Subtitrările nu au putut fi salvate: {reason}",  // CaptionsNotSaved
    "Exportă videoclipul",  // ExportSheetTitle
    "Videoclipul durează {duration}.",  // VideoLength
    "Făcut pentru",  // MadeFor
    "Nu este disponibil pe acest computer",  // NotAvailableHere
    "Ce parte",  // WhichPart
    "Tot",  // AllOfIt
    "De la In la Out",  // InToOutRange
    "Arde subtitrările în imagine",  // BurnCaptions
    "Adaugă în coadă",  // AddToQueue
    "Exportă unul după altul în timp ce continuați editarea.",  // AddToQueueHelp
    "Render Queue",  // RenderQueueName
    "Exportă…",  // ExportEllipsis
    "1080p, H.264, cea mai sigură alegere pentru încărcare",  // DescYouTube
    "3840 × 2160, HEVC, clar pe ecrane mari",  // DescYouTube4k
    "Portret 4:5, 1080 × 1350",  // DescInstagramFeed
    "Vertical 9:16, 1080 × 1920",  // DescVertical
    "Vertical 9:16, până la 60 de cadre pe secundă",  // DescTikTok
    "H.264 la dimensiunea secvenței",  // DescSame
    "HEVC la dimensiunea secvenței, cam jumătate din octeți",  // DescSmall
    "720p H.264 pentru e-mail și site-uri web",  // DescWebSmall
    "3840 × 2160 la cea mai înaltă calitate, de păstrat sau de editat mai departe",  // DescMaster4k
    "ProRes 422 în MOV la dimensiunea secvenței",  // DescProRes
    "ProRes 4444, păstrează părțile transparente pentru alte aplicații",  // DescTransparent
    "AAC în M4A, pentru un podcast sau o voce din off",  // DescSoundOnly
    "Alegeți unde va ajunge videoclipul; dimensiunea și cadența urmează.",  // SequenceSheetHelp
    "Nume",  // SheetName
    "Cadre pe secundă",  // FramesPerSecond
    "Creează",  // SheetCreate
    "Aplică",  // SheetApply
    "Setările secvenței",  // UndoSequenceSettings
    "Secvență nouă",  // UndoNewSequence
    "Selectați mai întâi un clip.",  // SelectClipFirst
    "Mai repede sau mai încet, invers, cu vocea păstrată naturală sau nu.",  // SpeedSheetHelp
    "Redă invers",  // SpeedPlayBackwards
    "Păstrează vocile naturale",  // KeepVoicesNatural
    "Mută și clipurile de după",  // MoveLaterClipsAlong
    "Nu așteaptă nimic să fie exportat.",  // QueueEmpty
    "În așteptare",  // QueueWaiting
    "Gata",  // QueueDone
    "Anulat",  // QueueCancelled
    "Anulează acest export",  // CancelThisExport
    "Nu există clipuri audio de ascultat.",  // NoSoundClipsToListenTo
    "Sunetul nu a putut fi citit.",  // SoundCouldNotBeRead
    "Nu s-a auzit nicio vorbire.",  // NoSpeechHeard
    "Transcrierea s-a oprit.",  // SpeechToTextStopped
    "Transcrierea nu a funcționat: {reason}",  // SpeechToTextFailed
    "Videoclipul s-a schimbat în timpul ascultării, așa că subtitrările nu au fost adăugate. Transcrieți din nou pentru noul montaj.",  // VideoChangedWhileListening
    "{n} subtitrare scrisă",  // CaptionsWrittenOne
    "{n} subtitrări scrise",  // CaptionsWrittenFew
    "{n} de subtitrări scrise",  // CaptionsWrittenOther
    "Tăiere cuvinte",  // CutOutWordsStep
    "Aspectul subtitrărilor",  // CaptionLookStep
    "Culoare",  // ColourStep
    "Copiază culoarea",  // CopyColourStep
    "Efect",  // EffectStep
    "Elimină efectul",  // RemoveEffectStep
    "Cadru cheie",  // KeyframeStep
    "Selectează mai multe clipuri pe care să copiezi culoarea.",  // SelectMoreClipsForColour
    "Fișierul de culoare nu a putut fi folosit: {reason}",  // ColourFileNotUsed
    "Fișierul de culoare este prea mare.",  // ColourFileTooLarge
    "Setare clip",  // StepClipSetting
    "Cadru cheie",  // StepKeyframe
    "Estompare",  // StepFade
    "Dimensiune",  // StepSize
    "Zoom lent",  // StepSlowZoom
    "Tăiere margini",  // StepCutOffEdges
    "Textul titlului",  // StepTitleText
    "Oglindire",  // StepMirror
    "Fișierul acestui element nu poate fi găsit.",  // MediaFileNotFound
    "Lipire setări",  // PasteSettingsStep
    "Combinare clipuri",  // CombineClips
    "Combinat {n}",  // CombinedName
    "{n} clip combinat nu a putut fi lipit în alt proiect.",  // NestedNotPastedOne
    "{n} clipuri combinate nu au putut fi lipite în alt proiect.",  // NestedNotPastedFew
    "{n} de clipuri combinate nu au putut fi lipite în alt proiect.",  // NestedNotPastedOther
    "Marcaj",  // MarkerStep
    "Marcaj {n}",  // MarkerN
    "Legare imagine și sunet",  // LinkPictureAndSound
    "Dezlegare imagine și sunet",  // UnlinkPictureAndSound
    "Activare sau dezactivare clip",  // SwitchClipStep
    "Tăiere și închidere spațiu",  // TrimAndCloseGap
    "Cadru înghețat",  // FreezeFrameStep
    "Importă clipurile",  // GuideStepImport
    "Pune-le în cronologie",  // GuideStepPlace
    "Împarte unde vrei să tai",  // GuideStepSplit
    "Șterge părțile de care nu ai nevoie",  // GuideStepDelete
    "Redă pentru verificare",  // GuideStepPlay
    "Adaugă un titlu",  // GuideStepTitle
    "Adaugă subtitrări",  // GuideStepAddCaptions
    "Importă sau scrie subtitrările",  // GuideStepCaptionsImport
    "Trage clipurile în ordine",  // GuideStepArrange
    "Adaugă tranziții între clipuri",  // GuideStepTransition
    "Adaugă muzică ce se retrage la vorbire",  // GuideStepMusic
    "Retușează culorile",  // GuideStepColour
    "Exportă",  // GuideStepExport
    "Aliniere activată",  // SnappingOn
    "Aliniere dezactivată",  // SnappingOff
    "Unele clipuri nu pot atinge ținta: volumul lor este la limită.",  // LoudnessOutOfReach
    "Golul rămâne: o altă pistă are ceva acolo.",  // GapLeftOpen
    "Clipurile tăcute rămân cum sunt: nu au sunet care să fie amplificat.",  // SilentClipsLeft
    "Închide golul (taie și muzica)",  // CloseGapCutsMusic
    "„{name}” nu poate fi deschis: {reason}.",  // NamedCannotBeOpened
    "fișierul este deteriorat",  // ReasonDamaged
    "fișierul nu există",  // ReasonNotThere
    "nu aveți permisiunea să-l citiți",  // ReasonNoPermission
    "fișierul nu poate fi citit",  // ReasonCannotRead
    "a fost salvat cu o versiune mai nouă a aplicației",  // ReasonNewer
    "aparține altei aplicații",  // ReasonOtherApp
    "este mai mare decât poate deschide în siguranță această aplicație",  // ReasonTooLarge
    "nu este un videoclip, un sunet sau o imagine pe care această aplicație le poate citi",  // ReasonNotMedia
    "Plasați-l pe un clip video din cronologie.",  // DropOnVideoClip
};
// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

constexpr std::array<EditorMessages, kLanguageCount> kEditorRecords = {{
    {&kShellRecords[0], kEnglish},
    {&kShellRecords[1], kDeutsch},
    {&kShellRecords[2], kFrancais},
    {&kShellRecords[3], kEspanol},
    {&kShellRecords[4], kMagyar},
    {&kShellRecords[5], kSlovencina},
    {&kShellRecords[6], kRomana},
}};

}  // namespace l10n
