#pragma once

#include <cstddef>
#include <cstdint>

namespace l10n {

// The texts of the editor's side panels, in the order of every language's table in
// panels_catalogue.cpp; the English text of each is in its comment. New texts go at the end, just
// before kCount. Plural messages are three ids in a row, ...One, ...Few, ...Other.
enum class PanelText : uint16_t {
    TabMedia,  // "Media"
    TabMediaHelp,  // "Your videos, photos and music."
    TabTitles,  // "Titles"
    TabTitlesHelp,  // "Ready-made text: big titles, name captions, credits."
    TabEffects,  // "Effects"
    TabEffectsHelp,  // "Click an effect to add it to the selected clips."
    TabTransitions,  // "Transitions"
    TabTransitionsHelp,  // "Click one to put it on the cut nearest the playhead."
    TabHistory,  // "History"
    TabHistoryHelp,  // "Every change; click one to go back to it."
    BigTitle,  // "Big title"
    BigTitleHelp,  // "Large text in the middle that rises in."
    NameAndRole,  // "Name and role"
    NameAndRoleHelp,  // "Who is speaking, on a box at the bottom left. Also called a lower third."
    Credits,  // "Credits"
    CreditsHelp,  // "Names rolling up at the end."
    Subscribe,  // "Subscribe"
    SubscribeHelp,  // "A red button that pops in, for videos online."
    TitleName,  // "Name"
    TitleRole,  // "Role"
    CreditsMadeBy,  // "Made by"
    CreditsYourName,  // "Your name"
    CreditsMusic,  // "Music"
    CreditsArtist,  // "Artist"
    ColourClip,  // "Colour clip"
    ColourClipHelp,  // "A plain colour, for a background or a fade."
    EffectClip,  // "Effect clip"
    EffectClipHelp,  // "Its effects and colour apply to every track below it."
    Crossfade,  // "Crossfade"
    CrossfadeHelp,  // "One picture fades into the next."
    FadeBlack,  // "Fade through black"
    FadeBlackHelp,  // "Fades out to black, then in again."
    FadeWhite,  // "Fade through white"
    FadeWhiteHelp,  // "Fades out to white, then in again."
    Wipe,  // "Wipe"
    WipeHelp,  // "An edge sweeps across and shows the next clip."
    SlideIn,  // "Slide in"
    SlideInHelp,  // "The next clip slides in over this one."
    Push,  // "Push"
    PushHelp,  // "The next clip pushes this one out of the frame."
    Circle,  // "Circle"
    CircleHelp,  // "A growing circle shows the next clip."
    Zoom,  // "Zoom"
    ZoomHelp,  // "The picture grows towards you as the next one fades in."
    SoundCrossfade,  // "Sound crossfade"
    SoundCrossfadeHelp,  // "One sound fades into the next without a dip."
    DefaultMark,  // "default"
    Import,  // "Import"
    ImportHelp,  // "Add videos, photos and music. You can also drag them in from your folders."
    KindAll,  // "All"
    KindVideos,  // "Videos"
    KindSound,  // "Sound"
    KindPictures,  // "Pictures"
    KindHelp,  // "Show only one kind of media."
    NewFolder,  // "New folder"
    NewFolderHelp,  // "A folder to sort your media in. Also called a bin."
    FolderN,  // "Folder {n}"
    FilesMissingOne,  // "{n} file is missing"
    FilesMissingFew,  // "{n} files are missing"
    FilesMissingOther,  // "{n} files are missing"
    FindMissing,  // "Find missing files"
    FindMissingHelp,  // "Pick a folder; moved files are found by name and size, then by content."
    UsedTip,  // "Used in the timeline. Double-click to look at it."
    UnusedTip,  // "Double-click to look at it; drag it into the timeline."
    NothingFound,  // "Nothing found"
    NothingFoundHelp,  // "Try another name, or import more files."
    NoMediaYet,  // "No media yet"
    NoMediaYetHelp,  // "Import videos, photos and music to start, or drag them here."
    kCount
};

inline constexpr size_t kPanelTextCount = static_cast<size_t>(PanelText::kCount);

}  // namespace l10n
