#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kPanelTextCount>;

constexpr Table kEnglish = {
    "Media",  // TabMedia
    "Your videos, photos and music.",  // TabMediaHelp
    "Titles",  // TabTitles
    "Ready-made text: big titles, name captions, credits.",  // TabTitlesHelp
    "Effects",  // TabEffects
    "Click an effect to add it to the selected clips.",  // TabEffectsHelp
    "Transitions",  // TabTransitions
    "Click one to put it on the cut nearest the playhead.",  // TabTransitionsHelp
    "History",  // TabHistory
    "Every change; click one to go back to it.",  // TabHistoryHelp
    "Big title",  // BigTitle
    "Large text in the middle that rises in.",  // BigTitleHelp
    "Name and role",  // NameAndRole
    "Who is speaking, on a box at the bottom left. Also called a lower third.",  // NameAndRoleHelp
    "Credits",  // Credits
    "Names rolling up at the end.",  // CreditsHelp
    "Subscribe",  // Subscribe
    "A red button that pops in, for videos online.",  // SubscribeHelp
    "Name",  // TitleName
    "Role",  // TitleRole
    "Made by",  // CreditsMadeBy
    "Your name",  // CreditsYourName
    "Music",  // CreditsMusic
    "Artist",  // CreditsArtist
    "Colour clip",  // ColourClip
    "A plain colour, for a background or a fade.",  // ColourClipHelp
    "Effect clip",  // EffectClip
    "Its effects and colour apply to every track below it.",  // EffectClipHelp
    "Crossfade",  // Crossfade
    "One picture fades into the next.",  // CrossfadeHelp
    "Fade through black",  // FadeBlack
    "Fades out to black, then in again.",  // FadeBlackHelp
    "Fade through white",  // FadeWhite
    "Fades out to white, then in again.",  // FadeWhiteHelp
    "Wipe",  // Wipe
    "An edge sweeps across and shows the next clip.",  // WipeHelp
    "Slide in",  // SlideIn
    "The next clip slides in over this one.",  // SlideInHelp
    "Push",  // Push
    "The next clip pushes this one out of the frame.",  // PushHelp
    "Circle",  // Circle
    "A growing circle shows the next clip.",  // CircleHelp
    "Zoom",  // Zoom
    "The picture grows towards you as the next one fades in.",  // ZoomHelp
    "Sound crossfade",  // SoundCrossfade
    "One sound fades into the next without a dip.",  // SoundCrossfadeHelp
    "default",  // DefaultMark
    "Import",  // Import
    "Add videos, photos and music. You can also drag them in from your folders.",  // ImportHelp
    "All",  // KindAll
    "Videos",  // KindVideos
    "Sound",  // KindSound
    "Pictures",  // KindPictures
    "Show only one kind of media.",  // KindHelp
    "New folder",  // NewFolder
    "A folder to sort your media in. Also called a bin.",  // NewFolderHelp
    "Folder {n}",  // FolderN
    "{n} file is missing",  // FilesMissingOne
    "{n} files are missing",  // FilesMissingFew
    "{n} files are missing",  // FilesMissingOther
    "Find missing files",  // FindMissing
    "Pick a folder; moved files are found by name and size, then by content.",  // FindMissingHelp
    "Used in the timeline. Double-click to look at it.",  // UsedTip
    "Double-click to look at it; drag it into the timeline.",  // UnusedTip
    "Nothing found",  // NothingFound
    "Try another name, or import more files.",  // NothingFoundHelp
    "No media yet",  // NoMediaYet
    "Import videos, photos and music to start, or drag them here.",  // NoMediaYetHelp
    "Clip",  // InspectorClip
    "Text",  // InspectorText
    "Effects",  // InspectorEffects
    "Markers",  // InspectorMarkers
    "No markers yet",  // NoMarkersYet
    "Press M at the playhead to mark a moment.",  // NoMarkersYetHelp
    "Delete marker",  // DeleteMarker
    "Animate",  // Animate
    "Adds a keyframe at the playhead. Move the playhead and change the value to animate it.",  // AnimateHelp
    "None",  // LookNone
    "Warm",  // LookWarm
    "Cool",  // LookCool
    "Film",  // LookFilm
    "Blockbuster",  // LookBlockbuster
    "Faded",  // LookFaded
    "Noir",  // LookNoir
    "Vivid",  // LookVivid
    "Vintage",  // LookVintage
    "Select a video clip",  // SelectVideoClip
    "Click a clip in the timeline to fix and style its colours.",  // SelectVideoClipHelp
    "No clip selected",  // NoClipSelected
    "Select a clip to see and change its effects, or a transition to change it.",  // NoClipSelectedHelp
    "No effects on this clip",  // NoEffects
    "Pick one from the Effects list on the left.",  // NoEffectsHelp
    "Show effects",  // ShowEffects
    "Move up",  // MoveUp
    "Transition: {name}",  // TransitionHeading
    "Length",  // TransitionLength
    "Direction",  // TransitionDirection
    "Left",  // DirectionLeft
    "Right",  // DirectionRight
    "Up",  // DirectionUp
    "Down",  // DirectionDown
    "Light",  // GroupLight
    "Colour",  // GroupColour
    "Finish",  // GroupFinish
    "Dark tones",  // DarkTones
    "Middle tones",  // MiddleTones
    "Bright tones",  // BrightTones
    "Remove the colour file",  // RemoveColourFile
    "The first selected clip's colour goes to the others.",  // CopyColourHelp
    "Click a clip in the timeline to change its size, look, speed and sound.",  // ClipInspectorEmptyHelp
    "{start} to {end} on {track}",  // ClipSpan
    "Size and position",  // SizeAndPosition
    "How big the picture is and where it sits in the frame. Drag in the picture to move it.",  // SizeAndPositionHelp
    "Fit",  // FitWhole
    "The whole picture shows, with bars where the shapes differ.",  // FitWholeHelp
    "Fill frame",  // FitFill
    "Zooms the picture so it fills the frame, trimming the edges.",  // FitFillHelp
    "Custom",  // FitCustom
    "Your own size and position.",  // FitCustomHelp
    "Add a slow zoom",  // AddSlowZoom
    "A gentle zoom across the whole clip, nice for photos.",  // AddSlowZoomHelp
    "Left and right",  // LeftAndRight
    "Up and down",  // UpAndDown
    "Turn",  // Turn
    "Opacity",  // Opacity
    "Mirror left to right",  // MirrorLeftRight
    "Shows the picture as in a mirror.",  // MirrorLeftRightHelp
    "Flip upside down",  // FlipUpsideDown
    "Turns the picture upside down.",  // FlipUpsideDownHelp
    "Blend",  // Blend
    "How the clip mixes with the tracks below it.",  // BlendHelp
    "Normal",  // BlendNormal
    "Darker (multiply)",  // BlendMultiply
    "Lighter (screen)",  // BlendScreen
    "Contrast (overlay)",  // BlendOverlay
    "Add light",  // BlendAdd
    "Lighten",  // BlendLighten
    "Darken",  // BlendDarken
    "Cut off left",  // CutOffLeft
    "Cut off top",  // CutOffTop
    "Cut off right",  // CutOffRight
    "Cut off bottom",  // CutOffBottom
    "Hides a share of the picture at this edge.",  // CutOffHelp
    "Speed and sound",  // SpeedAndSound
    "Speed and volume",  // SpeedAndVolume
    "Speed",  // Speed
    "Speed…",  // SpeedMore
    "Clip volume",  // ClipVolume
    "Fade in",  // FadeIn
    "Fade out",  // FadeOut
    "Mute this clip",  // MuteThisClip
    "No title selected",  // NoTitleSelected
    "Pick a title in the timeline, or add one.",  // NoTitleSelectedHelp
    "New Title",  // NewTitle
    "Font",  // Font
    "The typeface of the title.",  // FontHelp
    "Bold",  // Bold
    "Italic",  // Italic
    "Size",  // TextSize
    "Left",  // AlignLeft
    "Centre",  // AlignCentre
    "Right",  // AlignRight
    "Text colour",  // TextColour
    "Soft shadow",  // SoftShadow
    "Box behind the text",  // BoxBehindText
    "Box colour",  // BoxColour
    "Box opacity",  // BoxOpacity
    "How it comes in",  // HowItComesIn
    "How it goes out",  // HowItGoesOut
    "Cut",  // MotionCut
    "Fade",  // MotionFade
    "Rise",  // MotionRise
    "From left",  // MotionFromLeft
    "Typing",  // MotionTyping
    "Animation length",  // AnimationLength
    "Letter spacing",  // LetterSpacing
    "Moves the letters closer together or further apart.",  // LetterSpacingHelp
    "Outline",  // Outline
    "A line around each letter so text stands out on busy pictures.",  // OutlineHelp
    "Outline colour",  // OutlineColour
    "On screen for",  // OnScreenFor
    "Loudness now",  // LoudnessNow
    "How loud the last few seconds sounded. Online videos aim for about -14 LUFS.",  // LoudnessNowHelp
    "This track holds",  // ThisTrackHolds
    "Other",  // RoleOther
    "Music gets quieter when someone talks",  // MusicQuieterWhenTalk
    "How much quieter",  // HowMuchQuieter
    "How far the music goes down while a speech track plays.",  // HowMuchQuieterHelp
    "Clear voice",  // PresetClearVoice
    "Removes rumble and lifts the words. Also called EQ.",  // PresetClearVoiceHelp
    "Even volume",  // PresetEvenVolume
    "Quiet and loud parts come closer together. Also called a compressor.",  // PresetEvenVolumeHelp
    "Softer S sounds",  // PresetSofterS
    "Tames sharp S and SH sounds. Also called a de-esser.",  // PresetSofterSHelp
    "Remove hum",  // PresetRemoveHum
    "Takes out the buzz of mains power.",  // PresetRemoveHumHelp
    "Room sound",  // PresetRoomSound
    "Adds a soft room around the sound. Also called reverb.",  // PresetRoomSoundHelp
    "Measures each sound clip and turns them to the same loudness.",  // MatchLoudnessHelp
    "Raises each clip until its loudest moment reaches -1 dB.",  // NormalizeHelp
    "Speech to text",  // SpeechToText
    "Writes down what is said in the sequence and adds it as captions. It runs on this computer; nothing is sent anywhere.",  // SpeechToTextHelp
    "Language",  // SpeechLanguage
    "Accuracy",  // Accuracy
    "Quick",  // AccuracyQuick
    "Better",  // AccuracyBetter
    "Best",  // AccuracyBest
    "Listening {n}%",  // ListeningN
    "Getting the speech model {n}%",  // GettingSpeechModelN
    "Listens to the dialogue tracks (or every track when none is marked as dialogue) and writes captions.",  // TranscribeHelp
    "Caption look",  // CaptionLook
    "A dark box makes captions readable on any picture.",  // BoxBehindTextHelp
    "Adds captions from an SRT or VTT file.",  // ImportCaptionsHelp
    "Show captions in the picture",  // ShowCaptionsInPicture
    "No captions yet",  // NoCaptionsYet
    "Import an SRT or VTT file, or add a caption at the playhead.",  // NoCaptionsYetHelp
    "Delete caption",  // DeleteCaption
    "Words",  // Words
    "Click a word to jump to it; shift-click to select several. Cutting words out removes that part of the video and closes the gap.",  // WordsHelp
    "Cut out {n} word",  // CutOutWordsOne
    "Cut out {n} words",  // CutOutWordsFew
    "Cut out {n} words",  // CutOutWordsOther
    "Cut these words out",  // CutTheseWordsOut
    "Make captions again",  // MakeCaptionsAgain
    "Replaces the captions with fresh ones made from the words.",  // MakeCaptionsAgainHelp
};

constexpr Table kDeutsch = {
    "Medien",  // TabMedia
    "Deine Videos, Fotos und Musik.",  // TabMediaHelp
    "Titel",  // TabTitles
    "Fertige Texte: große Titel, Namenseinblendungen, Abspann.",  // TabTitlesHelp
    "Effekte",  // TabEffects
    "Klicke auf einen Effekt, um ihn den gewählten Clips hinzuzufügen.",  // TabEffectsHelp
    "Übergänge",  // TabTransitions
    "Klicke auf einen, um ihn auf den Schnitt am Abspielkopf zu legen.",  // TabTransitionsHelp
    "Verlauf",  // TabHistory
    "Jede Änderung; klicke auf eine, um dorthin zurückzugehen.",  // TabHistoryHelp
    "Großer Titel",  // BigTitle
    "Großer Text in der Mitte, der von unten erscheint.",  // BigTitleHelp
    "Name und Funktion",  // NameAndRole
    "Wer spricht, auf einem Kasten unten links. Auch Bauchbinde genannt.",  // NameAndRoleHelp
    "Abspann",  // Credits
    "Namen, die am Ende nach oben laufen.",  // CreditsHelp
    "Abonnieren",  // Subscribe
    "Ein roter Knopf, der aufploppt, für Videos im Netz.",  // SubscribeHelp
    "Name",  // TitleName
    "Funktion",  // TitleRole
    "Gemacht von",  // CreditsMadeBy
    "Dein Name",  // CreditsYourName
    "Musik",  // CreditsMusic
    "Künstler",  // CreditsArtist
    "Farbclip",  // ColourClip
    "Eine einfarbige Fläche, als Hintergrund oder für eine Blende.",  // ColourClipHelp
    "Effektclip",  // EffectClip
    "Seine Effekte und Farben wirken auf jede Spur darunter.",  // EffectClipHelp
    "Überblendung",  // Crossfade
    "Ein Bild geht sanft ins nächste über.",  // CrossfadeHelp
    "Über Schwarz blenden",  // FadeBlack
    "Blendet zu Schwarz aus und wieder ein.",  // FadeBlackHelp
    "Über Weiß blenden",  // FadeWhite
    "Blendet zu Weiß aus und wieder ein.",  // FadeWhiteHelp
    "Wischen",  // Wipe
    "Eine Kante fährt durchs Bild und zeigt den nächsten Clip.",  // WipeHelp
    "Hineinschieben",  // SlideIn
    "Der nächste Clip schiebt sich über diesen.",  // SlideInHelp
    "Schieben",  // Push
    "Der nächste Clip schiebt diesen aus dem Bild.",  // PushHelp
    "Kreis",  // Circle
    "Ein wachsender Kreis zeigt den nächsten Clip.",  // CircleHelp
    "Zoom",  // Zoom
    "Das Bild wächst auf dich zu, während das nächste einblendet.",  // ZoomHelp
    "Tonüberblendung",  // SoundCrossfade
    "Ein Ton geht ohne Einbruch in den nächsten über.",  // SoundCrossfadeHelp
    "Standard",  // DefaultMark
    "Importieren",  // Import
    "Füge Videos, Fotos und Musik hinzu. Du kannst sie auch aus deinen Ordnern hineinziehen.",  // ImportHelp
    "Alle",  // KindAll
    "Videos",  // KindVideos
    "Ton",  // KindSound
    "Bilder",  // KindPictures
    "Nur eine Art von Medien zeigen.",  // KindHelp
    "Neuer Ordner",  // NewFolder
    "Ein Ordner, um deine Medien zu sortieren. Auch Ablage genannt.",  // NewFolderHelp
    "Ordner {n}",  // FolderN
    "{n} Datei fehlt",  // FilesMissingOne
    "{n} Dateien fehlen",  // FilesMissingFew
    "{n} Dateien fehlen",  // FilesMissingOther
    "Fehlende Dateien suchen",  // FindMissing
    "Wähle einen Ordner; verschobene Dateien werden nach Name und Größe, dann nach Inhalt gefunden.",  // FindMissingHelp
    "In der Zeitleiste verwendet. Doppelklicke, um es anzusehen.",  // UsedTip
    "Doppelklicke, um es anzusehen; ziehe es in die Zeitleiste.",  // UnusedTip
    "Nichts gefunden",  // NothingFound
    "Versuche einen anderen Namen oder importiere weitere Dateien.",  // NothingFoundHelp
    "Noch keine Medien",  // NoMediaYet
    "Importiere Videos, Fotos und Musik, um anzufangen, oder ziehe sie hierher.",  // NoMediaYetHelp
    "Clip",  // InspectorClip
    "Text",  // InspectorText
    "Effekte",  // InspectorEffects
    "Marker",  // InspectorMarkers
    "Noch keine Marker",  // NoMarkersYet
    "Drücke M am Abspielkopf, um einen Moment zu markieren.",  // NoMarkersYetHelp
    "Marker löschen",  // DeleteMarker
    "Animieren",  // Animate
    "Setzt einen Keyframe am Abspielkopf. Bewege den Abspielkopf und ändere den Wert, um ihn zu animieren.",  // AnimateHelp
    "Keiner",  // LookNone
    "Warm",  // LookWarm
    "Kühl",  // LookCool
    "Film",  // LookFilm
    "Blockbuster",  // LookBlockbuster
    "Verblasst",  // LookFaded
    "Noir",  // LookNoir
    "Lebhaft",  // LookVivid
    "Vintage",  // LookVintage
    "Wähle einen Videoclip",  // SelectVideoClip
    "Klicke auf einen Clip in der Zeitleiste, um seine Farben zu korrigieren und zu gestalten.",  // SelectVideoClipHelp
    "Kein Clip ausgewählt",  // NoClipSelected
    "Wähle einen Clip aus, um seine Effekte zu sehen und zu ändern, oder einen Übergang, um ihn zu ändern.",  // NoClipSelectedHelp
    "Keine Effekte auf diesem Clip",  // NoEffects
    "Wähle einen aus der Effektliste links.",  // NoEffectsHelp
    "Effekte zeigen",  // ShowEffects
    "Nach oben",  // MoveUp
    "Übergang: {name}",  // TransitionHeading
    "Länge",  // TransitionLength
    "Richtung",  // TransitionDirection
    "Links",  // DirectionLeft
    "Rechts",  // DirectionRight
    "Oben",  // DirectionUp
    "Unten",  // DirectionDown
    "Licht",  // GroupLight
    "Farbe",  // GroupColour
    "Feinschliff",  // GroupFinish
    "Dunkle Töne",  // DarkTones
    "Mitteltöne",  // MiddleTones
    "Helle Töne",  // BrightTones
    "Farbdatei entfernen",  // RemoveColourFile
    "Die Farbe des zuerst ausgewählten Clips geht auf die anderen über.",  // CopyColourHelp
    "Klicke auf einen Clip in der Zeitleiste, um Größe, Aussehen, Tempo und Ton zu ändern.",  // ClipInspectorEmptyHelp
    "{start} bis {end} auf {track}",  // ClipSpan
    "Größe und Position",  // SizeAndPosition
    "Wie groß das Bild ist und wo es im Bildausschnitt sitzt. Zieh im Bild, um es zu verschieben.",  // SizeAndPositionHelp
    "Einpassen",  // FitWhole
    "Das ganze Bild ist zu sehen, mit Balken, wo die Formate abweichen.",  // FitWholeHelp
    "Bild füllen",  // FitFill
    "Vergrößert das Bild, bis es den Ausschnitt füllt, und schneidet die Ränder ab.",  // FitFillHelp
    "Eigene",  // FitCustom
    "Deine eigene Größe und Position.",  // FitCustomHelp
    "Langsamen Zoom hinzufügen",  // AddSlowZoom
    "Ein sanfter Zoom über den ganzen Clip, schön für Fotos.",  // AddSlowZoomHelp
    "Links und rechts",  // LeftAndRight
    "Oben und unten",  // UpAndDown
    "Drehen",  // Turn
    "Deckkraft",  // Opacity
    "Links und rechts spiegeln",  // MirrorLeftRight
    "Zeigt das Bild wie in einem Spiegel.",  // MirrorLeftRightHelp
    "Auf den Kopf stellen",  // FlipUpsideDown
    "Stellt das Bild auf den Kopf.",  // FlipUpsideDownHelp
    "Mischen",  // Blend
    "Wie sich der Clip mit den Spuren darunter mischt.",  // BlendHelp
    "Normal",  // BlendNormal
    "Dunkler (Multiplizieren)",  // BlendMultiply
    "Heller (Negativ multiplizieren)",  // BlendScreen
    "Kontrast (Ineinanderkopieren)",  // BlendOverlay
    "Licht hinzufügen",  // BlendAdd
    "Aufhellen",  // BlendLighten
    "Abdunkeln",  // BlendDarken
    "Links abschneiden",  // CutOffLeft
    "Oben abschneiden",  // CutOffTop
    "Rechts abschneiden",  // CutOffRight
    "Unten abschneiden",  // CutOffBottom
    "Blendet an diesem Rand einen Teil des Bildes aus.",  // CutOffHelp
    "Tempo und Ton",  // SpeedAndSound
    "Tempo und Lautstärke",  // SpeedAndVolume
    "Tempo",  // Speed
    "Tempo…",  // SpeedMore
    "Clip-Lautstärke",  // ClipVolume
    "Einblenden",  // FadeIn
    "Ausblenden",  // FadeOut
    "Diesen Clip stummschalten",  // MuteThisClip
    "Kein Titel ausgewählt",  // NoTitleSelected
    "Wähle einen Titel in der Zeitleiste oder füge einen hinzu.",  // NoTitleSelectedHelp
    "Neuer Titel",  // NewTitle
    "Schrift",  // Font
    "Die Schriftart des Titels.",  // FontHelp
    "Fett",  // Bold
    "Kursiv",  // Italic
    "Größe",  // TextSize
    "Links",  // AlignLeft
    "Mitte",  // AlignCentre
    "Rechts",  // AlignRight
    "Textfarbe",  // TextColour
    "Weicher Schatten",  // SoftShadow
    "Kasten hinter dem Text",  // BoxBehindText
    "Kastenfarbe",  // BoxColour
    "Kastendeckkraft",  // BoxOpacity
    "Wie er erscheint",  // HowItComesIn
    "Wie er verschwindet",  // HowItGoesOut
    "Schnitt",  // MotionCut
    "Blende",  // MotionFade
    "Aufsteigen",  // MotionRise
    "Von links",  // MotionFromLeft
    "Tippen",  // MotionTyping
    "Animationsdauer",  // AnimationLength
    "Zeichenabstand",  // LetterSpacing
    "Rückt die Buchstaben enger zusammen oder weiter auseinander.",  // LetterSpacingHelp
    "Kontur",  // Outline
    "Eine Linie um jeden Buchstaben, damit Text auf unruhigen Bildern hervorsticht.",  // OutlineHelp
    "Konturfarbe",  // OutlineColour
    "Sichtbar für",  // OnScreenFor
    "Lautheit jetzt",  // LoudnessNow
    "Wie laut die letzten Sekunden klangen. Online-Videos zielen auf etwa -14 LUFS.",  // LoudnessNowHelp
    "Diese Spur enthält",  // ThisTrackHolds
    "Anderes",  // RoleOther
    "Musik wird leiser, wenn jemand spricht",  // MusicQuieterWhenTalk
    "Wie viel leiser",  // HowMuchQuieter
    "Wie weit die Musik leiser wird, während eine Sprachspur läuft.",  // HowMuchQuieterHelp
    "Klare Stimme",  // PresetClearVoice
    "Entfernt Brummen und hebt die Worte hervor. Auch EQ genannt.",  // PresetClearVoiceHelp
    "Gleichmäßige Lautstärke",  // PresetEvenVolume
    "Leise und laute Stellen rücken näher zusammen. Auch Kompressor genannt.",  // PresetEvenVolumeHelp
    "Weichere S-Laute",  // PresetSofterS
    "Zähmt scharfe S- und Sch-Laute. Auch De-Esser genannt.",  // PresetSofterSHelp
    "Brummen entfernen",  // PresetRemoveHum
    "Entfernt das Brummen des Stromnetzes.",  // PresetRemoveHumHelp
    "Raumklang",  // PresetRoomSound
    "Legt einen sanften Raum um den Klang. Auch Hall genannt.",  // PresetRoomSoundHelp
    "Misst jeden Tonclip und bringt alle auf dieselbe Lautheit.",  // MatchLoudnessHelp
    "Hebt jeden Clip an, bis seine lauteste Stelle -1 dB erreicht.",  // NormalizeHelp
    "Sprache zu Text",  // SpeechToText
    "Schreibt auf, was in der Sequenz gesagt wird, und fügt es als Untertitel ein. Läuft auf diesem Computer; nichts wird verschickt.",  // SpeechToTextHelp
    "Sprache",  // SpeechLanguage
    "Genauigkeit",  // Accuracy
    "Schnell",  // AccuracyQuick
    "Besser",  // AccuracyBetter
    "Am besten",  // AccuracyBest
    "Hört zu {n} %",  // ListeningN
    "Sprachmodell wird geholt {n} %",  // GettingSpeechModelN
    "Hört die Sprachspuren ab (oder alle Spuren, wenn keine als Sprache markiert ist) und schreibt Untertitel.",  // TranscribeHelp
    "Aussehen der Untertitel",  // CaptionLook
    "Ein dunkler Kasten macht Untertitel auf jedem Bild lesbar.",  // BoxBehindTextHelp
    "Fügt Untertitel aus einer SRT- oder VTT-Datei ein.",  // ImportCaptionsHelp
    "Untertitel im Bild zeigen",  // ShowCaptionsInPicture
    "Noch keine Untertitel",  // NoCaptionsYet
    "Importiere eine SRT- oder VTT-Datei oder füge am Abspielkopf einen Untertitel ein.",  // NoCaptionsYetHelp
    "Untertitel löschen",  // DeleteCaption
    "Wörter",  // Words
    "Klicke auf ein Wort, um dorthin zu springen; mit Umschalt-Klick wählst du mehrere. Herausgeschnittene Wörter entfernen diesen Teil des Videos und schließen die Lücke.",  // WordsHelp
    "{n} Wort herausschneiden",  // CutOutWordsOne
    "{n} Wörter herausschneiden",  // CutOutWordsFew
    "{n} Wörter herausschneiden",  // CutOutWordsOther
    "Diese Wörter herausschneiden",  // CutTheseWordsOut
    "Untertitel neu machen",  // MakeCaptionsAgain
    "Ersetzt die Untertitel durch neue aus den Wörtern.",  // MakeCaptionsAgainHelp
};

constexpr Table kFrancais = {
    "Médias",  // TabMedia
    "Vos vidéos, photos et musiques.",  // TabMediaHelp
    "Titres",  // TabTitles
    "Textes prêts à l'emploi : grands titres, noms, générique.",  // TabTitlesHelp
    "Effets",  // TabEffects
    "Cliquez sur un effet pour l'ajouter aux clips choisis.",  // TabEffectsHelp
    "Transitions",  // TabTransitions
    "Cliquez-en un pour le poser sur la coupe la plus proche de la tête de lecture.",  // TabTransitionsHelp
    "Historique",  // TabHistory
    "Chaque modification ; cliquez-en une pour y revenir.",  // TabHistoryHelp
    "Grand titre",  // BigTitle
    "Un grand texte au centre qui monte.",  // BigTitleHelp
    "Nom et rôle",  // NameAndRole
    "Qui parle, sur un cadre en bas à gauche. Aussi appelé synthé.",  // NameAndRoleHelp
    "Générique",  // Credits
    "Des noms qui défilent à la fin.",  // CreditsHelp
    "S'abonner",  // Subscribe
    "Un bouton rouge qui surgit, pour les vidéos en ligne.",  // SubscribeHelp
    "Nom",  // TitleName
    "Rôle",  // TitleRole
    "Réalisé par",  // CreditsMadeBy
    "Votre nom",  // CreditsYourName
    "Musique",  // CreditsMusic
    "Artiste",  // CreditsArtist
    "Clip de couleur",  // ColourClip
    "Une couleur unie, pour un fond ou un fondu.",  // ColourClipHelp
    "Clip d'effet",  // EffectClip
    "Ses effets et sa couleur s'appliquent à chaque piste en dessous.",  // EffectClipHelp
    "Fondu enchaîné",  // Crossfade
    "Une image se fond dans la suivante.",  // CrossfadeHelp
    "Fondu au noir",  // FadeBlack
    "S'efface au noir, puis réapparaît.",  // FadeBlackHelp
    "Fondu au blanc",  // FadeWhite
    "S'efface au blanc, puis réapparaît.",  // FadeWhiteHelp
    "Volet",  // Wipe
    "Un bord balaie l'image et montre le clip suivant.",  // WipeHelp
    "Glisser",  // SlideIn
    "Le clip suivant glisse par-dessus celui-ci.",  // SlideInHelp
    "Pousser",  // Push
    "Le clip suivant pousse celui-ci hors du cadre.",  // PushHelp
    "Cercle",  // Circle
    "Un cercle qui grandit montre le clip suivant.",  // CircleHelp
    "Zoom",  // Zoom
    "L'image grandit vers vous pendant que la suivante apparaît.",  // ZoomHelp
    "Fondu sonore",  // SoundCrossfade
    "Un son se fond dans le suivant sans creux.",  // SoundCrossfadeHelp
    "par défaut",  // DefaultMark
    "Importer",  // Import
    "Ajoutez des vidéos, photos et musiques. Vous pouvez aussi les glisser depuis vos dossiers.",  // ImportHelp
    "Tout",  // KindAll
    "Vidéos",  // KindVideos
    "Son",  // KindSound
    "Images",  // KindPictures
    "N'afficher qu'un type de média.",  // KindHelp
    "Nouveau dossier",  // NewFolder
    "Un dossier pour trier vos médias. Aussi appelé chutier.",  // NewFolderHelp
    "Dossier {n}",  // FolderN
    "{n} fichier est introuvable",  // FilesMissingOne
    "{n} fichiers sont introuvables",  // FilesMissingFew
    "{n} fichiers sont introuvables",  // FilesMissingOther
    "Retrouver les fichiers",  // FindMissing
    "Choisissez un dossier ; les fichiers déplacés sont retrouvés par nom et taille, puis par contenu.",  // FindMissingHelp
    "Utilisé dans la timeline. Double-cliquez pour le regarder.",  // UsedTip
    "Double-cliquez pour le regarder ; glissez-le dans la timeline.",  // UnusedTip
    "Rien trouvé",  // NothingFound
    "Essayez un autre nom, ou importez d'autres fichiers.",  // NothingFoundHelp
    "Pas encore de médias",  // NoMediaYet
    "Importez des vidéos, photos et musiques pour commencer, ou glissez-les ici.",  // NoMediaYetHelp
    "Clip",  // InspectorClip
    "Texte",  // InspectorText
    "Effets",  // InspectorEffects
    "Marqueurs",  // InspectorMarkers
    "Pas encore de marqueurs",  // NoMarkersYet
    "Appuyez sur M à la tête de lecture pour marquer un moment.",  // NoMarkersYetHelp
    "Supprimer le marqueur",  // DeleteMarker
    "Animer",  // Animate
    "Ajoute une image clé à la tête de lecture. Déplacez la tête de lecture et changez la valeur pour l'animer.",  // AnimateHelp
    "Aucun",  // LookNone
    "Chaud",  // LookWarm
    "Froid",  // LookCool
    "Film",  // LookFilm
    "Blockbuster",  // LookBlockbuster
    "Délavé",  // LookFaded
    "Noir",  // LookNoir
    "Éclatant",  // LookVivid
    "Rétro",  // LookVintage
    "Choisissez un clip vidéo",  // SelectVideoClip
    "Cliquez sur un clip de la timeline pour corriger et styliser ses couleurs.",  // SelectVideoClipHelp
    "Aucun clip sélectionné",  // NoClipSelected
    "Sélectionnez un clip pour voir et modifier ses effets, ou une transition pour la modifier.",  // NoClipSelectedHelp
    "Aucun effet sur ce clip",  // NoEffects
    "Choisissez-en un dans la liste Effets à gauche.",  // NoEffectsHelp
    "Afficher les effets",  // ShowEffects
    "Monter",  // MoveUp
    "Transition : {name}",  // TransitionHeading
    "Durée",  // TransitionLength
    "Direction",  // TransitionDirection
    "Gauche",  // DirectionLeft
    "Droite",  // DirectionRight
    "Haut",  // DirectionUp
    "Bas",  // DirectionDown
    "Lumière",  // GroupLight
    "Couleur",  // GroupColour
    "Finition",  // GroupFinish
    "Tons sombres",  // DarkTones
    "Tons moyens",  // MiddleTones
    "Tons clairs",  // BrightTones
    "Retirer le fichier de couleurs",  // RemoveColourFile
    "La couleur du premier clip sélectionné passe aux autres.",  // CopyColourHelp
    "Cliquez sur un clip de la timeline pour changer sa taille, son aspect, sa vitesse et son son.",  // ClipInspectorEmptyHelp
    "De {start} à {end} sur {track}",  // ClipSpan
    "Taille et position",  // SizeAndPosition
    "La taille de l’image et sa place dans le cadre. Faites glisser dans l’image pour la déplacer.",  // SizeAndPositionHelp
    "Ajuster",  // FitWhole
    "Toute l’image est visible, avec des bandes là où les formats diffèrent.",  // FitWholeHelp
    "Remplir le cadre",  // FitFill
    "Agrandit l’image pour qu’elle remplisse le cadre, en rognant les bords.",  // FitFillHelp
    "Personnalisé",  // FitCustom
    "Votre propre taille et position.",  // FitCustomHelp
    "Ajouter un zoom lent",  // AddSlowZoom
    "Un zoom doux sur tout le clip, idéal pour les photos.",  // AddSlowZoomHelp
    "Gauche et droite",  // LeftAndRight
    "Haut et bas",  // UpAndDown
    "Rotation",  // Turn
    "Opacité",  // Opacity
    "Miroir gauche-droite",  // MirrorLeftRight
    "Montre l’image comme dans un miroir.",  // MirrorLeftRightHelp
    "Retourner à l’envers",  // FlipUpsideDown
    "Met l’image à l’envers.",  // FlipUpsideDownHelp
    "Fusion",  // Blend
    "La façon dont le clip se mêle aux pistes du dessous.",  // BlendHelp
    "Normal",  // BlendNormal
    "Plus sombre (produit)",  // BlendMultiply
    "Plus clair (superposition claire)",  // BlendScreen
    "Contraste (incrustation)",  // BlendOverlay
    "Ajouter de la lumière",  // BlendAdd
    "Éclaircir",  // BlendLighten
    "Assombrir",  // BlendDarken
    "Rogner à gauche",  // CutOffLeft
    "Rogner en haut",  // CutOffTop
    "Rogner à droite",  // CutOffRight
    "Rogner en bas",  // CutOffBottom
    "Masque une part de l’image sur ce bord.",  // CutOffHelp
    "Vitesse et son",  // SpeedAndSound
    "Vitesse et volume",  // SpeedAndVolume
    "Vitesse",  // Speed
    "Vitesse…",  // SpeedMore
    "Volume du clip",  // ClipVolume
    "Fondu d’entrée",  // FadeIn
    "Fondu de sortie",  // FadeOut
    "Couper le son de ce clip",  // MuteThisClip
    "Aucun titre sélectionné",  // NoTitleSelected
    "Choisissez un titre dans la timeline, ou ajoutez-en un.",  // NoTitleSelectedHelp
    "Nouveau titre",  // NewTitle
    "Police",  // Font
    "La police du titre.",  // FontHelp
    "Gras",  // Bold
    "Italique",  // Italic
    "Taille",  // TextSize
    "Gauche",  // AlignLeft
    "Centre",  // AlignCentre
    "Droite",  // AlignRight
    "Couleur du texte",  // TextColour
    "Ombre douce",  // SoftShadow
    "Cadre derrière le texte",  // BoxBehindText
    "Couleur du cadre",  // BoxColour
    "Opacité du cadre",  // BoxOpacity
    "Comment il arrive",  // HowItComesIn
    "Comment il part",  // HowItGoesOut
    "Coupe",  // MotionCut
    "Fondu",  // MotionFade
    "Montée",  // MotionRise
    "Depuis la gauche",  // MotionFromLeft
    "Frappe",  // MotionTyping
    "Durée de l’animation",  // AnimationLength
    "Espacement des lettres",  // LetterSpacing
    "Rapproche ou écarte les lettres.",  // LetterSpacingHelp
    "Contour",  // Outline
    "Une ligne autour de chaque lettre pour que le texte ressorte sur les images chargées.",  // OutlineHelp
    "Couleur du contour",  // OutlineColour
    "À l’écran pendant",  // OnScreenFor
    "Volume actuel",  // LoudnessNow
    "Le volume des dernières secondes. Les vidéos en ligne visent environ -14 LUFS.",  // LoudnessNowHelp
    "Cette piste contient",  // ThisTrackHolds
    "Autre",  // RoleOther
    "La musique baisse quand quelqu'un parle",  // MusicQuieterWhenTalk
    "De combien plus bas",  // HowMuchQuieter
    "De combien la musique baisse pendant qu'une piste de parole joue.",  // HowMuchQuieterHelp
    "Voix claire",  // PresetClearVoice
    "Enlève le grondement et fait ressortir les mots. Aussi appelé EQ.",  // PresetClearVoiceHelp
    "Volume régulier",  // PresetEvenVolume
    "Les passages calmes et forts se rapprochent. Aussi appelé compresseur.",  // PresetEvenVolumeHelp
    "Sons S plus doux",  // PresetSofterS
    "Adoucit les S et CH aigus. Aussi appelé de-esser.",  // PresetSofterSHelp
    "Enlever le bourdonnement",  // PresetRemoveHum
    "Supprime le bourdonnement du secteur.",  // PresetRemoveHumHelp
    "Son de pièce",  // PresetRoomSound
    "Ajoute une pièce douce autour du son. Aussi appelé réverbération.",  // PresetRoomSoundHelp
    "Mesure chaque clip son et les met tous au même volume.",  // MatchLoudnessHelp
    "Monte chaque clip jusqu'à ce que son moment le plus fort atteigne -1 dB.",  // NormalizeHelp
    "Parole en texte",  // SpeechToText
    "Écrit ce qui est dit dans la séquence et l'ajoute en sous-titres. Tout se fait sur cet ordinateur ; rien n'est envoyé.",  // SpeechToTextHelp
    "Langue",  // SpeechLanguage
    "Précision",  // Accuracy
    "Rapide",  // AccuracyQuick
    "Meilleure",  // AccuracyBetter
    "La meilleure",  // AccuracyBest
    "Écoute {n} %",  // ListeningN
    "Téléchargement du modèle vocal {n} %",  // GettingSpeechModelN
    "Écoute les pistes de dialogue (ou toutes les pistes si aucune n'est marquée comme dialogue) et écrit des sous-titres.",  // TranscribeHelp
    "Aspect des sous-titres",  // CaptionLook
    "Un cadre sombre rend les sous-titres lisibles sur toute image.",  // BoxBehindTextHelp
    "Ajoute des sous-titres depuis un fichier SRT ou VTT.",  // ImportCaptionsHelp
    "Afficher les sous-titres dans l'image",  // ShowCaptionsInPicture
    "Pas encore de sous-titres",  // NoCaptionsYet
    "Importez un fichier SRT ou VTT, ou ajoutez un sous-titre à la tête de lecture.",  // NoCaptionsYetHelp
    "Supprimer le sous-titre",  // DeleteCaption
    "Mots",  // Words
    "Cliquez sur un mot pour y aller ; Maj-clic pour en choisir plusieurs. Couper des mots retire ce passage de la vidéo et referme le vide.",  // WordsHelp
    "Couper {n} mot",  // CutOutWordsOne
    "Couper {n} mots",  // CutOutWordsFew
    "Couper {n} mots",  // CutOutWordsOther
    "Couper ces mots",  // CutTheseWordsOut
    "Refaire les sous-titres",  // MakeCaptionsAgain
    "Remplace les sous-titres par de nouveaux, faits à partir des mots.",  // MakeCaptionsAgainHelp
};

constexpr Table kEspanol = {
    "Medios",  // TabMedia
    "Tus vídeos, fotos y música.",  // TabMediaHelp
    "Títulos",  // TabTitles
    "Textos listos: títulos grandes, rótulos de nombre, créditos.",  // TabTitlesHelp
    "Efectos",  // TabEffects
    "Haz clic en un efecto para añadirlo a los clips elegidos.",  // TabEffectsHelp
    "Transiciones",  // TabTransitions
    "Haz clic en una para ponerla en el corte más cercano al cursor.",  // TabTransitionsHelp
    "Historial",  // TabHistory
    "Cada cambio; haz clic en uno para volver a él.",  // TabHistoryHelp
    "Título grande",  // BigTitle
    "Texto grande en el centro que sube.",  // BigTitleHelp
    "Nombre y cargo",  // NameAndRole
    "Quién habla, en un recuadro abajo a la izquierda. También llamado rótulo.",  // NameAndRoleHelp
    "Créditos",  // Credits
    "Nombres que suben al final.",  // CreditsHelp
    "Suscribirse",  // Subscribe
    "Un botón rojo que aparece, para vídeos en línea.",  // SubscribeHelp
    "Nombre",  // TitleName
    "Cargo",  // TitleRole
    "Hecho por",  // CreditsMadeBy
    "Tu nombre",  // CreditsYourName
    "Música",  // CreditsMusic
    "Artista",  // CreditsArtist
    "Clip de color",  // ColourClip
    "Un color liso, para un fondo o un fundido.",  // ColourClipHelp
    "Clip de efecto",  // EffectClip
    "Sus efectos y su color se aplican a cada pista de debajo.",  // EffectClipHelp
    "Fundido cruzado",  // Crossfade
    "Una imagen se funde con la siguiente.",  // CrossfadeHelp
    "Fundido a negro",  // FadeBlack
    "Se funde a negro y vuelve a aparecer.",  // FadeBlackHelp
    "Fundido a blanco",  // FadeWhite
    "Se funde a blanco y vuelve a aparecer.",  // FadeWhiteHelp
    "Barrido",  // Wipe
    "Un borde barre la imagen y muestra el clip siguiente.",  // WipeHelp
    "Deslizar",  // SlideIn
    "El clip siguiente se desliza sobre este.",  // SlideInHelp
    "Empujar",  // Push
    "El clip siguiente empuja este fuera del encuadre.",  // PushHelp
    "Círculo",  // Circle
    "Un círculo que crece muestra el clip siguiente.",  // CircleHelp
    "Zoom",  // Zoom
    "La imagen crece hacia ti mientras aparece la siguiente.",  // ZoomHelp
    "Fundido de sonido",  // SoundCrossfade
    "Un sonido se funde con el siguiente sin bajón.",  // SoundCrossfadeHelp
    "predeterminada",  // DefaultMark
    "Importar",  // Import
    "Añade vídeos, fotos y música. También puedes arrastrarlos desde tus carpetas.",  // ImportHelp
    "Cualquier tipo",  // KindAll
    "Vídeos",  // KindVideos
    "Sonido",  // KindSound
    "Imágenes",  // KindPictures
    "Mostrar solo un tipo de medio.",  // KindHelp
    "Nueva carpeta",  // NewFolder
    "Una carpeta para ordenar tus medios. También llamada bandeja.",  // NewFolderHelp
    "Carpeta {n}",  // FolderN
    "Falta {n} archivo",  // FilesMissingOne
    "Faltan {n} archivos",  // FilesMissingFew
    "Faltan {n} archivos",  // FilesMissingOther
    "Buscar archivos que faltan",  // FindMissing
    "Elige una carpeta; los archivos movidos se encuentran por nombre y tamaño, y luego por contenido.",  // FindMissingHelp
    "Usado en la línea de tiempo. Haz doble clic para verlo.",  // UsedTip
    "Haz doble clic para verlo; arrástralo a la línea de tiempo.",  // UnusedTip
    "No se encontró nada",  // NothingFound
    "Prueba otro nombre o importa más archivos.",  // NothingFoundHelp
    "Todavía no hay medios",  // NoMediaYet
    "Importa vídeos, fotos y música para empezar, o arrástralos aquí.",  // NoMediaYetHelp
    "Clip",  // InspectorClip
    "Texto",  // InspectorText
    "Efectos",  // InspectorEffects
    "Marcadores",  // InspectorMarkers
    "Todavía no hay marcadores",  // NoMarkersYet
    "Pulsa M en el cursor para marcar un momento.",  // NoMarkersYetHelp
    "Eliminar marcador",  // DeleteMarker
    "Animar",  // Animate
    "Añade un fotograma clave en el cursor. Mueve el cursor y cambia el valor para animarlo.",  // AnimateHelp
    "Ninguno",  // LookNone
    "Cálido",  // LookWarm
    "Frío",  // LookCool
    "Película",  // LookFilm
    "Taquillero",  // LookBlockbuster
    "Desvaído",  // LookFaded
    "Negro",  // LookNoir
    "Intenso",  // LookVivid
    "Antiguo",  // LookVintage
    "Elige un clip de vídeo",  // SelectVideoClip
    "Haz clic en un clip de la línea de tiempo para corregir y dar estilo a sus colores.",  // SelectVideoClipHelp
    "Ningún clip seleccionado",  // NoClipSelected
    "Selecciona un clip para ver y cambiar sus efectos, o una transición para cambiarla.",  // NoClipSelectedHelp
    "Este clip no tiene efectos",  // NoEffects
    "Elige uno de la lista Efectos de la izquierda.",  // NoEffectsHelp
    "Mostrar efectos",  // ShowEffects
    "Subir",  // MoveUp
    "Transición: {name}",  // TransitionHeading
    "Duración",  // TransitionLength
    "Dirección",  // TransitionDirection
    "Izquierda",  // DirectionLeft
    "Derecha",  // DirectionRight
    "Arriba",  // DirectionUp
    "Abajo",  // DirectionDown
    "Luz",  // GroupLight
    "Color",  // GroupColour
    "Acabado",  // GroupFinish
    "Tonos oscuros",  // DarkTones
    "Tonos medios",  // MiddleTones
    "Tonos claros",  // BrightTones
    "Quitar el archivo de color",  // RemoveColourFile
    "El color del primer clip seleccionado pasa a los demás.",  // CopyColourHelp
    "Haz clic en un clip de la línea de tiempo para cambiar su tamaño, aspecto, velocidad y sonido.",  // ClipInspectorEmptyHelp
    "De {start} a {end} en {track}",  // ClipSpan
    "Tamaño y posición",  // SizeAndPosition
    "El tamaño de la imagen y su lugar en el encuadre. Arrastra en la imagen para moverla.",  // SizeAndPositionHelp
    "Encajar",  // FitWhole
    "Se ve toda la imagen, con franjas donde los formatos difieren.",  // FitWholeHelp
    "Llenar el encuadre",  // FitFill
    "Amplía la imagen para que llene el encuadre, recortando los bordes.",  // FitFillHelp
    "Personalizado",  // FitCustom
    "Tu propio tamaño y posición.",  // FitCustomHelp
    "Añadir un zoom lento",  // AddSlowZoom
    "Un zoom suave a lo largo del clip entero, ideal para fotos.",  // AddSlowZoomHelp
    "Izquierda y derecha",  // LeftAndRight
    "Arriba y abajo",  // UpAndDown
    "Girar",  // Turn
    "Opacidad",  // Opacity
    "Reflejar de izquierda a derecha",  // MirrorLeftRight
    "Muestra la imagen como en un espejo.",  // MirrorLeftRightHelp
    "Poner del revés",  // FlipUpsideDown
    "Pone la imagen del revés.",  // FlipUpsideDownHelp
    "Fusión",  // Blend
    "Cómo se mezcla el clip con las pistas de debajo.",  // BlendHelp
    "Normal",  // BlendNormal
    "Más oscuro (multiplicar)",  // BlendMultiply
    "Más claro (trama)",  // BlendScreen
    "Contraste (superponer)",  // BlendOverlay
    "Añadir luz",  // BlendAdd
    "Aclarar",  // BlendLighten
    "Oscurecer",  // BlendDarken
    "Recortar a la izquierda",  // CutOffLeft
    "Recortar arriba",  // CutOffTop
    "Recortar a la derecha",  // CutOffRight
    "Recortar abajo",  // CutOffBottom
    "Oculta una parte de la imagen en este borde.",  // CutOffHelp
    "Velocidad y sonido",  // SpeedAndSound
    "Velocidad y volumen",  // SpeedAndVolume
    "Velocidad",  // Speed
    "Velocidad…",  // SpeedMore
    "Volumen del clip",  // ClipVolume
    "Fundido de entrada",  // FadeIn
    "Fundido de salida",  // FadeOut
    "Silenciar este clip",  // MuteThisClip
    "Ningún título seleccionado",  // NoTitleSelected
    "Elige un título en la línea de tiempo o añade uno.",  // NoTitleSelectedHelp
    "Nuevo título",  // NewTitle
    "Fuente",  // Font
    "La tipografía del título.",  // FontHelp
    "Negrita",  // Bold
    "Cursiva",  // Italic
    "Tamaño",  // TextSize
    "Izquierda",  // AlignLeft
    "Centro",  // AlignCentre
    "Derecha",  // AlignRight
    "Color del texto",  // TextColour
    "Sombra suave",  // SoftShadow
    "Caja detrás del texto",  // BoxBehindText
    "Color de la caja",  // BoxColour
    "Opacidad de la caja",  // BoxOpacity
    "Cómo entra",  // HowItComesIn
    "Cómo sale",  // HowItGoesOut
    "Corte",  // MotionCut
    "Fundido",  // MotionFade
    "Subir",  // MotionRise
    "Desde la izquierda",  // MotionFromLeft
    "Tecleo",  // MotionTyping
    "Duración de la animación",  // AnimationLength
    "Espaciado entre letras",  // LetterSpacing
    "Acerca o separa las letras.",  // LetterSpacingHelp
    "Contorno",  // Outline
    "Una línea alrededor de cada letra para que el texto destaque sobre imágenes recargadas.",  // OutlineHelp
    "Color del contorno",  // OutlineColour
    "En pantalla durante",  // OnScreenFor
    "Volumen ahora",  // LoudnessNow
    "Lo alto que sonaron los últimos segundos. Los vídeos en línea buscan unos -14 LUFS.",  // LoudnessNowHelp
    "Esta pista contiene",  // ThisTrackHolds
    "Otro",  // RoleOther
    "La música baja cuando alguien habla",  // MusicQuieterWhenTalk
    "Cuánto más bajo",  // HowMuchQuieter
    "Cuánto baja la música mientras suena una pista de voz.",  // HowMuchQuieterHelp
    "Voz clara",  // PresetClearVoice
    "Quita el retumbe y realza las palabras. También llamado EQ.",  // PresetClearVoiceHelp
    "Volumen uniforme",  // PresetEvenVolume
    "Las partes bajas y altas se acercan. También llamado compresor.",  // PresetEvenVolumeHelp
    "Eses más suaves",  // PresetSofterS
    "Suaviza las S y SH agudas. También llamado de-esser.",  // PresetSofterSHelp
    "Quitar zumbido",  // PresetRemoveHum
    "Quita el zumbido de la red eléctrica.",  // PresetRemoveHumHelp
    "Sonido de sala",  // PresetRoomSound
    "Añade una sala suave alrededor del sonido. También llamado reverberación.",  // PresetRoomSoundHelp
    "Mide cada clip de sonido y los deja con el mismo volumen.",  // MatchLoudnessHelp
    "Sube cada clip hasta que su momento más alto llegue a -1 dB.",  // NormalizeHelp
    "Voz a texto",  // SpeechToText
    "Escribe lo que se dice en la secuencia y lo añade como subtítulos. Se hace en este ordenador; no se envía nada.",  // SpeechToTextHelp
    "Idioma",  // SpeechLanguage
    "Precisión",  // Accuracy
    "Rápida",  // AccuracyQuick
    "Mejor",  // AccuracyBetter
    "La mejor",  // AccuracyBest
    "Escuchando {n} %",  // ListeningN
    "Obteniendo el modelo de voz {n} %",  // GettingSpeechModelN
    "Escucha las pistas de diálogo (o todas si ninguna está marcada como diálogo) y escribe subtítulos.",  // TranscribeHelp
    "Aspecto de los subtítulos",  // CaptionLook
    "Un recuadro oscuro hace legibles los subtítulos sobre cualquier imagen.",  // BoxBehindTextHelp
    "Añade subtítulos desde un archivo SRT o VTT.",  // ImportCaptionsHelp
    "Mostrar subtítulos en la imagen",  // ShowCaptionsInPicture
    "Aún no hay subtítulos",  // NoCaptionsYet
    "Importa un archivo SRT o VTT, o añade un subtítulo en el cabezal.",  // NoCaptionsYetHelp
    "Borrar subtítulo",  // DeleteCaption
    "Palabras",  // Words
    "Haz clic en una palabra para ir a ella; Mayús-clic para elegir varias. Cortar palabras quita esa parte del vídeo y cierra el hueco.",  // WordsHelp
    "Cortar {n} palabra",  // CutOutWordsOne
    "Cortar {n} palabras",  // CutOutWordsFew
    "Cortar {n} palabras",  // CutOutWordsOther
    "Cortar estas palabras",  // CutTheseWordsOut
    "Volver a hacer los subtítulos",  // MakeCaptionsAgain
    "Sustituye los subtítulos por otros nuevos hechos con las palabras.",  // MakeCaptionsAgainHelp
};

constexpr Table kMagyar = {
    "Média",  // TabMedia
    "A videóid, fotóid és zenéid.",  // TabMediaHelp
    "Feliratok",  // TabTitles
    "Kész szövegek: nagy címek, névfeliratok, stáblista.",  // TabTitlesHelp
    "Effektek",  // TabEffects
    "Kattints egy effektre, hogy a kijelölt klipekhez add.",  // TabEffectsHelp
    "Áttűnések",  // TabTransitions
    "Kattints egyre, hogy a lejátszófejhez legközelebbi vágásra kerüljön.",  // TabTransitionsHelp
    "Előzmények",  // TabHistory
    "Minden változtatás; kattints egyre, hogy visszatérj hozzá.",  // TabHistoryHelp
    "Nagy cím",  // BigTitle
    "Nagy szöveg középen, amely felfelé úszik be.",  // BigTitleHelp
    "Név és szerep",  // NameAndRole
    "Ki beszél, egy dobozon bal lent. Más néven alsó harmad.",  // NameAndRoleHelp
    "Stáblista",  // Credits
    "A végén felfelé gördülő nevek.",  // CreditsHelp
    "Feliratkozás",  // Subscribe
    "Felbukkanó piros gomb online videókhoz.",  // SubscribeHelp
    "Név",  // TitleName
    "Szerep",  // TitleRole
    "Készítette",  // CreditsMadeBy
    "A neved",  // CreditsYourName
    "Zene",  // CreditsMusic
    "Előadó",  // CreditsArtist
    "Színklip",  // ColourClip
    "Egyszínű kép háttérnek vagy áttűnéshez.",  // ColourClipHelp
    "Effektklip",  // EffectClip
    "Effektjei és színei minden alatta lévő sávra hatnak.",  // EffectClipHelp
    "Áttűnés",  // Crossfade
    "Az egyik kép átúszik a következőbe.",  // CrossfadeHelp
    "Áttűnés feketén át",  // FadeBlack
    "Feketébe úszik, majd vissza.",  // FadeBlackHelp
    "Áttűnés fehéren át",  // FadeWhite
    "Fehérbe úszik, majd vissza.",  // FadeWhiteHelp
    "Törlés",  // Wipe
    "Egy él végigsöpör a képen, és megmutatja a következő klipet.",  // WipeHelp
    "Becsúszás",  // SlideIn
    "A következő klip becsúszik erre.",  // SlideInHelp
    "Kitolás",  // Push
    "A következő klip kitolja ezt a képből.",  // PushHelp
    "Kör",  // Circle
    "Egy növekvő kör mutatja a következő klipet.",  // CircleHelp
    "Zoom",  // Zoom
    "A kép feléd nő, miközben a következő beúszik.",  // ZoomHelp
    "Hangáttűnés",  // SoundCrossfade
    "Az egyik hang letörés nélkül úszik át a következőbe.",  // SoundCrossfadeHelp
    "alapértelmezett",  // DefaultMark
    "Importálás",  // Import
    "Adj hozzá videókat, fotókat és zenét. A mappáidból be is húzhatod őket.",  // ImportHelp
    "Mind",  // KindAll
    "Videók",  // KindVideos
    "Hang",  // KindSound
    "Képek",  // KindPictures
    "Csak egyféle média mutatása.",  // KindHelp
    "Új mappa",  // NewFolder
    "Egy mappa a médiáid rendezéséhez. Más néven gyűjtő.",  // NewFolderHelp
    "{n}. mappa",  // FolderN
    "{n} fájl hiányzik",  // FilesMissingOne
    "{n} fájl hiányzik",  // FilesMissingFew
    "{n} fájl hiányzik",  // FilesMissingOther
    "Hiányzó fájlok keresése",  // FindMissing
    "Válassz mappát; az áthelyezett fájlokat név és méret, majd tartalom alapján találjuk meg.",  // FindMissingHelp
    "Az idővonalon használva. Dupla kattintással megnézheted.",  // UsedTip
    "Dupla kattintással megnézheted; húzd az idővonalra.",  // UnusedTip
    "Nincs találat",  // NothingFound
    "Próbálj más nevet, vagy importálj több fájlt.",  // NothingFoundHelp
    "Még nincs média",  // NoMediaYet
    "Kezdésként importálj videókat, fotókat és zenét, vagy húzd ide őket.",  // NoMediaYetHelp
    "Klip",  // InspectorClip
    "Szöveg",  // InspectorText
    "Effektek",  // InspectorEffects
    "Jelölők",  // InspectorMarkers
    "Még nincsenek jelölők",  // NoMarkersYet
    "Nyomd meg az M-et a lejátszófejnél, hogy megjelölj egy pillanatot.",  // NoMarkersYetHelp
    "Jelölő törlése",  // DeleteMarker
    "Animálás",  // Animate
    "Kulcskockát tesz a lejátszófejhez. Mozgasd a lejátszófejet és változtasd az értéket az animáláshoz.",  // AnimateHelp
    "Nincs",  // LookNone
    "Meleg",  // LookWarm
    "Hideg",  // LookCool
    "Film",  // LookFilm
    "Kasszasiker",  // LookBlockbuster
    "Fakó",  // LookFaded
    "Noir",  // LookNoir
    "Élénk",  // LookVivid
    "Régies",  // LookVintage
    "Válassz ki egy videoklipet",  // SelectVideoClip
    "Kattints egy klipre az idővonalon, hogy javítsd és alakítsd a színeit.",  // SelectVideoClipHelp
    "Nincs kijelölt klip",  // NoClipSelected
    "Jelölj ki egy klipet az effektjei megtekintéséhez és módosításához, vagy egy áttűnést a módosításához.",  // NoClipSelectedHelp
    "Ezen a klipen nincs effekt",  // NoEffects
    "Válassz egyet a bal oldali Effektek listából.",  // NoEffectsHelp
    "Effektek megjelenítése",  // ShowEffects
    "Feljebb",  // MoveUp
    "Áttűnés: {name}",  // TransitionHeading
    "Hossz",  // TransitionLength
    "Irány",  // TransitionDirection
    "Balra",  // DirectionLeft
    "Jobbra",  // DirectionRight
    "Fel",  // DirectionUp
    "Le",  // DirectionDown
    "Fény",  // GroupLight
    "Szín",  // GroupColour
    "Simítás",  // GroupFinish
    "Sötét tónusok",  // DarkTones
    "Középtónusok",  // MiddleTones
    "Világos tónusok",  // BrightTones
    "A színfájl eltávolítása",  // RemoveColourFile
    "Az elsőként kijelölt klip színe átkerül a többire.",  // CopyColourHelp
    "Kattintson egy klipre az idővonalon a méret, a megjelenés, a sebesség és a hang módosításához.",  // ClipInspectorEmptyHelp
    "{start} – {end}, {track}",  // ClipSpan
    "Méret és helyzet",  // SizeAndPosition
    "Mekkora a kép, és hol van a képkockában. Húzza a képen az áthelyezéshez.",  // SizeAndPositionHelp
    "Illesztés",  // FitWhole
    "Az egész kép látszik, sávokkal, ahol a formátumok eltérnek.",  // FitWholeHelp
    "Kitöltés",  // FitFill
    "Úgy nagyítja a képet, hogy kitöltse a képkockát, a széleket levágva.",  // FitFillHelp
    "Egyéni",  // FitCustom
    "Saját méret és helyzet.",  // FitCustomHelp
    "Lassú nagyítás hozzáadása",  // AddSlowZoom
    "Finom nagyítás az egész klipen, fotókhoz ideális.",  // AddSlowZoomHelp
    "Balra és jobbra",  // LeftAndRight
    "Fel és le",  // UpAndDown
    "Forgatás",  // Turn
    "Átlátszatlanság",  // Opacity
    "Tükrözés balról jobbra",  // MirrorLeftRight
    "Úgy mutatja a képet, mint egy tükörben.",  // MirrorLeftRightHelp
    "Fejjel lefelé fordítás",  // FlipUpsideDown
    "Fejjel lefelé fordítja a képet.",  // FlipUpsideDownHelp
    "Keverés",  // Blend
    "Hogyan keveredik a klip az alatta lévő sávokkal.",  // BlendHelp
    "Normál",  // BlendNormal
    "Sötétebb (szorzás)",  // BlendMultiply
    "Világosabb (szita)",  // BlendScreen
    "Kontraszt (átfedés)",  // BlendOverlay
    "Fény hozzáadása",  // BlendAdd
    "Világosítás",  // BlendLighten
    "Sötétítés",  // BlendDarken
    "Levágás balról",  // CutOffLeft
    "Levágás felül",  // CutOffTop
    "Levágás jobbról",  // CutOffRight
    "Levágás alul",  // CutOffBottom
    "Elrejti a kép egy részét ezen a szélen.",  // CutOffHelp
    "Sebesség és hang",  // SpeedAndSound
    "Sebesség és hangerő",  // SpeedAndVolume
    "Sebesség",  // Speed
    "Sebesség…",  // SpeedMore
    "Klip hangereje",  // ClipVolume
    "Beúsztatás",  // FadeIn
    "Kiúsztatás",  // FadeOut
    "A klip némítása",  // MuteThisClip
    "Nincs kijelölt cím",  // NoTitleSelected
    "Válasszon egy címet az idővonalon, vagy adjon hozzá egyet.",  // NoTitleSelectedHelp
    "Új cím",  // NewTitle
    "Betűtípus",  // Font
    "A cím betűtípusa.",  // FontHelp
    "Félkövér",  // Bold
    "Dőlt",  // Italic
    "Méret",  // TextSize
    "Balra",  // AlignLeft
    "Középre",  // AlignCentre
    "Jobbra",  // AlignRight
    "Szövegszín",  // TextColour
    "Lágy árnyék",  // SoftShadow
    "Doboz a szöveg mögött",  // BoxBehindText
    "Doboz színe",  // BoxColour
    "Doboz átlátszatlansága",  // BoxOpacity
    "Hogyan jelenik meg",  // HowItComesIn
    "Hogyan tűnik el",  // HowItGoesOut
    "Vágás",  // MotionCut
    "Áttűnés",  // MotionFade
    "Emelkedés",  // MotionRise
    "Balról",  // MotionFromLeft
    "Gépelés",  // MotionTyping
    "Animáció hossza",  // AnimationLength
    "Betűköz",  // LetterSpacing
    "Közelebb hozza vagy távolabb viszi a betűket.",  // LetterSpacingHelp
    "Körvonal",  // Outline
    "Vonal minden betű körül, hogy a szöveg kiemelkedjen a zsúfolt képeken.",  // OutlineHelp
    "Körvonal színe",  // OutlineColour
    "Képernyőn ennyi ideig",  // OnScreenFor
    "Hangerő most",  // LoudnessNow
    "Milyen hangos volt az utolsó néhány másodperc. Az online videók kb. -14 LUFS-ra törekszenek.",  // LoudnessNowHelp
    "Ezen a sávon van",  // ThisTrackHolds
    "Egyéb",  // RoleOther
    "A zene halkabb lesz, ha valaki beszél",  // MusicQuieterWhenTalk
    "Mennyivel halkabb",  // HowMuchQuieter
    "Mennyire halkul a zene, amíg egy beszédsáv szól.",  // HowMuchQuieterHelp
    "Tiszta hang",  // PresetClearVoice
    "Eltávolítja a dübörgést és kiemeli a szavakat. Más néven EQ.",  // PresetClearVoiceHelp
    "Egyenletes hangerő",  // PresetEvenVolume
    "A halk és hangos részek közelebb kerülnek egymáshoz. Más néven kompresszor.",  // PresetEvenVolumeHelp
    "Lágyabb sz-hangok",  // PresetSofterS
    "Megszelídíti az éles sz- és s-hangokat. Más néven de-esser.",  // PresetSofterSHelp
    "Búgás eltávolítása",  // PresetRemoveHum
    "Eltávolítja a hálózati áram zümmögését.",  // PresetRemoveHumHelp
    "Teremhang",  // PresetRoomSound
    "Lágy teret ad a hang köré. Más néven zengető.",  // PresetRoomSoundHelp
    "Megméri az összes hangklipet, és azonos hangosságra állítja őket.",  // MatchLoudnessHelp
    "Minden klipet felhangosít, amíg a leghangosabb pontja eléri a -1 dB-t.",  // NormalizeHelp
    "Beszédből szöveg",  // SpeechToText
    "Leírja, ami a szekvenciában elhangzik, és feliratként hozzáadja. Ezen a gépen fut; semmi nem megy el sehova.",  // SpeechToTextHelp
    "Nyelv",  // SpeechLanguage
    "Pontosság",  // Accuracy
    "Gyors",  // AccuracyQuick
    "Jobb",  // AccuracyBetter
    "Legjobb",  // AccuracyBest
    "Hallgatás {n}%",  // ListeningN
    "Beszédmodell letöltése {n}%",  // GettingSpeechModelN
    "Meghallgatja a beszédsávokat (vagy minden sávot, ha egyik sincs beszédként jelölve), és feliratot ír.",  // TranscribeHelp
    "Felirat megjelenése",  // CaptionLook
    "Egy sötét doboz bármilyen képen olvashatóvá teszi a feliratot.",  // BoxBehindTextHelp
    "Feliratot ad hozzá SRT- vagy VTT-fájlból.",  // ImportCaptionsHelp
    "Feliratok megjelenítése a képen",  // ShowCaptionsInPicture
    "Még nincs felirat",  // NoCaptionsYet
    "Importálj egy SRT- vagy VTT-fájlt, vagy adj hozzá feliratot a lejátszófejnél.",  // NoCaptionsYetHelp
    "Felirat törlése",  // DeleteCaption
    "Szavak",  // Words
    "Kattints egy szóra, hogy odaugorj; Shift-kattintással többet jelölhetsz ki. A kivágott szavak a videó azon részét eltávolítják, és a rés bezárul.",  // WordsHelp
    "{n} szó kivágása",  // CutOutWordsOne
    "{n} szó kivágása",  // CutOutWordsFew
    "{n} szó kivágása",  // CutOutWordsOther
    "Ezeknek a szavaknak a kivágása",  // CutTheseWordsOut
    "Feliratok újrakészítése",  // MakeCaptionsAgain
    "A feliratokat a szavakból készült újakra cseréli.",  // MakeCaptionsAgainHelp
};

constexpr Table kSlovencina = {
    "Médiá",  // TabMedia
    "Vaše videá, fotky a hudba.",  // TabMediaHelp
    "Titulky",  // TabTitles
    "Hotové texty: veľké nadpisy, mená, titulky na záver.",  // TabTitlesHelp
    "Efekty",  // TabEffects
    "Kliknutím pridáte efekt k vybraným klipom.",  // TabEffectsHelp
    "Prechody",  // TabTransitions
    "Kliknutím ho vložíte na strih najbližšie k prehrávacej hlave.",  // TabTransitionsHelp
    "História",  // TabHistory
    "Každá zmena; kliknutím sa k nej vrátite.",  // TabHistoryHelp
    "Veľký nadpis",  // BigTitle
    "Veľký text v strede, ktorý vyjde zdola.",  // BigTitleHelp
    "Meno a funkcia",  // NameAndRole
    "Kto hovorí, na rámčeku vľavo dole. Nazýva sa aj spodná tretina.",  // NameAndRoleHelp
    "Titulky na záver",  // Credits
    "Mená, ktoré na konci plynú nahor.",  // CreditsHelp
    "Odoberať",  // Subscribe
    "Červené tlačidlo, ktoré vyskočí, pre videá online.",  // SubscribeHelp
    "Meno",  // TitleName
    "Funkcia",  // TitleRole
    "Vytvoril",  // CreditsMadeBy
    "Vaše meno",  // CreditsYourName
    "Hudba",  // CreditsMusic
    "Interpret",  // CreditsArtist
    "Farebný klip",  // ColourClip
    "Jednoliata farba na pozadie alebo prelínanie.",  // ColourClipHelp
    "Klip efektov",  // EffectClip
    "Jeho efekty a farby platia pre každú stopu pod ním.",  // EffectClipHelp
    "Prelínanie",  // Crossfade
    "Jeden obraz prejde do ďalšieho.",  // CrossfadeHelp
    "Prelínanie cez čiernu",  // FadeBlack
    "Stmavne do čiernej a znova sa objaví.",  // FadeBlackHelp
    "Prelínanie cez bielu",  // FadeWhite
    "Zosvetlí do bielej a znova sa objaví.",  // FadeWhiteHelp
    "Stieranie",  // Wipe
    "Hrana prejde cez obraz a ukáže ďalší klip.",  // WipeHelp
    "Vsunutie",  // SlideIn
    "Ďalší klip sa vsunie cez tento.",  // SlideInHelp
    "Vytlačenie",  // Push
    "Ďalší klip vytlačí tento z obrazu.",  // PushHelp
    "Kruh",  // Circle
    "Rastúci kruh ukáže ďalší klip.",  // CircleHelp
    "Priblíženie",  // Zoom
    "Obraz rastie k vám, kým sa objaví ďalší.",  // ZoomHelp
    "Prelínanie zvuku",  // SoundCrossfade
    "Jeden zvuk prejde do ďalšieho bez poklesu.",  // SoundCrossfadeHelp
    "predvolený",  // DefaultMark
    "Importovať",  // Import
    "Pridajte videá, fotky a hudbu. Môžete ich aj pretiahnuť zo svojich priečinkov.",  // ImportHelp
    "Všetko",  // KindAll
    "Videá",  // KindVideos
    "Zvuk",  // KindSound
    "Obrázky",  // KindPictures
    "Zobraziť len jeden druh médií.",  // KindHelp
    "Nový priečinok",  // NewFolder
    "Priečinok na triedenie médií. Nazýva sa aj zásobník.",  // NewFolderHelp
    "Priečinok {n}",  // FolderN
    "Chýba {n} súbor",  // FilesMissingOne
    "Chýbajú {n} súbory",  // FilesMissingFew
    "Chýba {n} súborov",  // FilesMissingOther
    "Nájsť chýbajúce súbory",  // FindMissing
    "Vyberte priečinok; presunuté súbory sa nájdu podľa mena a veľkosti, potom podľa obsahu.",  // FindMissingHelp
    "Použité na časovej osi. Dvojitým kliknutím si ho pozriete.",  // UsedTip
    "Dvojitým kliknutím si ho pozriete; pretiahnite ho na časovú os.",  // UnusedTip
    "Nič sa nenašlo",  // NothingFound
    "Skúste iné meno alebo importujte ďalšie súbory.",  // NothingFoundHelp
    "Zatiaľ žiadne médiá",  // NoMediaYet
    "Začnite importom videí, fotiek a hudby alebo ich sem pretiahnite.",  // NoMediaYetHelp
    "Klip",  // InspectorClip
    "Text",  // InspectorText
    "Efekty",  // InspectorEffects
    "Značky",  // InspectorMarkers
    "Zatiaľ žiadne značky",  // NoMarkersYet
    "Stlačením M pri prehrávacej hlave označíte okamih.",  // NoMarkersYetHelp
    "Odstrániť značku",  // DeleteMarker
    "Animovať",  // Animate
    "Pridá kľúčový snímok pri prehrávacej hlave. Posuňte hlavu a zmeňte hodnotu, aby ste ho animovali.",  // AnimateHelp
    "Žiadny",  // LookNone
    "Teplý",  // LookWarm
    "Studený",  // LookCool
    "Film",  // LookFilm
    "Trhák",  // LookBlockbuster
    "Vyblednutý",  // LookFaded
    "Noir",  // LookNoir
    "Živý",  // LookVivid
    "Retro",  // LookVintage
    "Vyberte videoklip",  // SelectVideoClip
    "Kliknite na klip na časovej osi a upravte jeho farby.",  // SelectVideoClipHelp
    "Nie je vybraný žiadny klip",  // NoClipSelected
    "Vyberte klip, ak chcete vidieť a zmeniť jeho efekty, alebo prechod, ak ho chcete zmeniť.",  // NoClipSelectedHelp
    "Tento klip nemá žiadne efekty",  // NoEffects
    "Vyberte si jeden zo zoznamu Efekty vľavo.",  // NoEffectsHelp
    "Zobraziť efekty",  // ShowEffects
    "Posunúť vyššie",  // MoveUp
    "Prechod: {name}",  // TransitionHeading
    "Dĺžka",  // TransitionLength
    "Smer",  // TransitionDirection
    "Doľava",  // DirectionLeft
    "Doprava",  // DirectionRight
    "Hore",  // DirectionUp
    "Dole",  // DirectionDown
    "Svetlo",  // GroupLight
    "Farba",  // GroupColour
    "Dokončenie",  // GroupFinish
    "Tmavé tóny",  // DarkTones
    "Stredné tóny",  // MiddleTones
    "Svetlé tóny",  // BrightTones
    "Odstrániť farebný súbor",  // RemoveColourFile
    "Farba prvého vybraného klipu prejde na ostatné.",  // CopyColourHelp
    "Kliknite na klip na časovej osi a zmeňte jeho veľkosť, vzhľad, rýchlosť a zvuk.",  // ClipInspectorEmptyHelp
    "{start} až {end} na {track}",  // ClipSpan
    "Veľkosť a poloha",  // SizeAndPosition
    "Aký veľký je obraz a kde je v zábere. Potiahnutím v obraze ho presuniete.",  // SizeAndPositionHelp
    "Prispôsobiť",  // FitWhole
    "Zobrazí sa celý obraz, s pruhmi tam, kde sa formáty líšia.",  // FitWholeHelp
    "Vyplniť záber",  // FitFill
    "Priblíži obraz, aby vyplnil záber, a oreže okraje.",  // FitFillHelp
    "Vlastné",  // FitCustom
    "Vlastná veľkosť a poloha.",  // FitCustomHelp
    "Pridať pomalé priblíženie",  // AddSlowZoom
    "Jemné priblíženie cez celý klip, pekné pre fotky.",  // AddSlowZoomHelp
    "Vľavo a vpravo",  // LeftAndRight
    "Hore a dole",  // UpAndDown
    "Otočenie",  // Turn
    "Krytie",  // Opacity
    "Zrkadliť zľava doprava",  // MirrorLeftRight
    "Zobrazí obraz ako v zrkadle.",  // MirrorLeftRightHelp
    "Prevrátiť hore nohami",  // FlipUpsideDown
    "Prevráti obraz hore nohami.",  // FlipUpsideDownHelp
    "Prelínanie",  // Blend
    "Ako sa klip mieša so stopami pod ním.",  // BlendHelp
    "Normálne",  // BlendNormal
    "Tmavšie (násobenie)",  // BlendMultiply
    "Svetlejšie (závoj)",  // BlendScreen
    "Kontrast (prekrytie)",  // BlendOverlay
    "Pridať svetlo",  // BlendAdd
    "Zosvetliť",  // BlendLighten
    "Stmaviť",  // BlendDarken
    "Orezať vľavo",  // CutOffLeft
    "Orezať hore",  // CutOffTop
    "Orezať vpravo",  // CutOffRight
    "Orezať dole",  // CutOffBottom
    "Skryje časť obrazu pri tomto okraji.",  // CutOffHelp
    "Rýchlosť a zvuk",  // SpeedAndSound
    "Rýchlosť a hlasitosť",  // SpeedAndVolume
    "Rýchlosť",  // Speed
    "Rýchlosť…",  // SpeedMore
    "Hlasitosť klipu",  // ClipVolume
    "Postupné zosilnenie",  // FadeIn
    "Postupné stlmenie",  // FadeOut
    "Stlmiť tento klip",  // MuteThisClip
    "Nie je vybraný žiadny titulok",  // NoTitleSelected
    "Vyberte titulok na časovej osi alebo pridajte nový.",  // NoTitleSelectedHelp
    "Nový titulok",  // NewTitle
    "Písmo",  // Font
    "Písmo titulku.",  // FontHelp
    "Tučné",  // Bold
    "Kurzíva",  // Italic
    "Veľkosť",  // TextSize
    "Vľavo",  // AlignLeft
    "Na stred",  // AlignCentre
    "Vpravo",  // AlignRight
    "Farba textu",  // TextColour
    "Jemný tieň",  // SoftShadow
    "Rámik za textom",  // BoxBehindText
    "Farba rámika",  // BoxColour
    "Krytie rámika",  // BoxOpacity
    "Ako sa objaví",  // HowItComesIn
    "Ako zmizne",  // HowItGoesOut
    "Strih",  // MotionCut
    "Prechod",  // MotionFade
    "Vystúpenie",  // MotionRise
    "Zľava",  // MotionFromLeft
    "Písanie",  // MotionTyping
    "Dĺžka animácie",  // AnimationLength
    "Rozostup písmen",  // LetterSpacing
    "Posunie písmená bližšie k sebe alebo ďalej od seba.",  // LetterSpacingHelp
    "Obrys",  // Outline
    "Čiara okolo každého písmena, aby text vynikol na rušných obrazoch.",  // OutlineHelp
    "Farba obrysu",  // OutlineColour
    "Na obrazovke počas",  // OnScreenFor
    "Hlasitosť teraz",  // LoudnessNow
    "Aké hlasné boli posledné sekundy. Videá na internete mieria na asi -14 LUFS.",  // LoudnessNowHelp
    "Táto stopa obsahuje",  // ThisTrackHolds
    "Iné",  // RoleOther
    "Hudba stíchne, keď niekto hovorí",  // MusicQuieterWhenTalk
    "O koľko tichšie",  // HowMuchQuieter
    "O koľko sa hudba stíši, kým hrá stopa s rečou.",  // HowMuchQuieterHelp
    "Čistý hlas",  // PresetClearVoice
    "Odstráni hukot a zvýrazní slová. Nazýva sa aj EQ.",  // PresetClearVoiceHelp
    "Vyrovnaná hlasitosť",  // PresetEvenVolume
    "Tiché a hlasné časti sa k sebe priblížia. Nazýva sa aj kompresor.",  // PresetEvenVolumeHelp
    "Jemnejšie S",  // PresetSofterS
    "Skrotí ostré S a Š. Nazýva sa aj de-esser.",  // PresetSofterSHelp
    "Odstrániť brum",  // PresetRemoveHum
    "Odstráni brum elektrickej siete.",  // PresetRemoveHumHelp
    "Zvuk miestnosti",  // PresetRoomSound
    "Pridá okolo zvuku jemnú miestnosť. Nazýva sa aj dozvuk.",  // PresetRoomSoundHelp
    "Zmeria každý zvukový klip a nastaví im rovnakú hlasitosť.",  // MatchLoudnessHelp
    "Zosilní každý klip, kým jeho najhlasnejšie miesto nedosiahne -1 dB.",  // NormalizeHelp
    "Reč na text",  // SpeechToText
    "Zapíše, čo sa v sekvencii hovorí, a pridá to ako titulky. Beží na tomto počítači; nič sa nikam neposiela.",  // SpeechToTextHelp
    "Jazyk",  // SpeechLanguage
    "Presnosť",  // Accuracy
    "Rýchla",  // AccuracyQuick
    "Lepšia",  // AccuracyBetter
    "Najlepšia",  // AccuracyBest
    "Počúvam {n} %",  // ListeningN
    "Sťahujem model reči {n} %",  // GettingSpeechModelN
    "Vypočuje si stopy s rečou (alebo všetky stopy, ak žiadna nie je označená ako reč) a napíše titulky.",  // TranscribeHelp
    "Vzhľad titulkov",  // CaptionLook
    "Tmavý rámček urobí titulky čitateľnými na každom obraze.",  // BoxBehindTextHelp
    "Pridá titulky zo súboru SRT alebo VTT.",  // ImportCaptionsHelp
    "Zobraziť titulky v obraze",  // ShowCaptionsInPicture
    "Zatiaľ žiadne titulky",  // NoCaptionsYet
    "Importujte súbor SRT alebo VTT, alebo pridajte titulok na prehrávaciu hlavu.",  // NoCaptionsYetHelp
    "Odstrániť titulok",  // DeleteCaption
    "Slová",  // Words
    "Kliknutím na slovo naň skočíte; Shift-klik vyberie viac slov. Vystrihnutie slov odstráni tú časť videa a zavrie medzeru.",  // WordsHelp
    "Vystrihnúť {n} slovo",  // CutOutWordsOne
    "Vystrihnúť {n} slová",  // CutOutWordsFew
    "Vystrihnúť {n} slov",  // CutOutWordsOther
    "Vystrihnúť tieto slová",  // CutTheseWordsOut
    "Urobiť titulky znova",  // MakeCaptionsAgain
    "Nahradí titulky novými, vytvorenými zo slov.",  // MakeCaptionsAgainHelp
};

constexpr Table kRomana = {
    "Media",  // TabMedia
    "Videoclipurile, fotografiile și muzica ta.",  // TabMediaHelp
    "Titluri",  // TabTitles
    "Texte gata făcute: titluri mari, nume, generic.",  // TabTitlesHelp
    "Efecte",  // TabEffects
    "Fă clic pe un efect ca să-l adaugi clipurilor alese.",  // TabEffectsHelp
    "Tranziții",  // TabTransitions
    "Fă clic pe una ca s-o pui pe tăietura cea mai apropiată de cursor.",  // TabTransitionsHelp
    "Istoric",  // TabHistory
    "Fiecare schimbare; fă clic pe una ca să revii la ea.",  // TabHistoryHelp
    "Titlu mare",  // BigTitle
    "Text mare în mijloc, care urcă.",  // BigTitleHelp
    "Nume și rol",  // NameAndRole
    "Cine vorbește, pe o casetă jos în stânga. Numit și banda de jos.",  // NameAndRoleHelp
    "Generic",  // Credits
    "Nume care urcă la final.",  // CreditsHelp
    "Abonează-te",  // Subscribe
    "Un buton roșu care apare, pentru videoclipuri online.",  // SubscribeHelp
    "Nume",  // TitleName
    "Rol",  // TitleRole
    "Realizat de",  // CreditsMadeBy
    "Numele tău",  // CreditsYourName
    "Muzică",  // CreditsMusic
    "Artist",  // CreditsArtist
    "Clip de culoare",  // ColourClip
    "O culoare simplă, pentru fundal sau o tranziție.",  // ColourClipHelp
    "Clip de efect",  // EffectClip
    "Efectele și culoarea lui se aplică fiecărei piste de dedesubt.",  // EffectClipHelp
    "Tranziție",  // Crossfade
    "O imagine se topește în următoarea.",  // CrossfadeHelp
    "Tranziție prin negru",  // FadeBlack
    "Se stinge în negru, apoi revine.",  // FadeBlackHelp
    "Tranziție prin alb",  // FadeWhite
    "Se stinge în alb, apoi revine.",  // FadeWhiteHelp
    "Ștergere",  // Wipe
    "O margine trece peste imagine și arată clipul următor.",  // WipeHelp
    "Glisare",  // SlideIn
    "Clipul următor alunecă peste acesta.",  // SlideInHelp
    "Împingere",  // Push
    "Clipul următor îl împinge pe acesta afară din cadru.",  // PushHelp
    "Cerc",  // Circle
    "Un cerc care crește arată clipul următor.",  // CircleHelp
    "Zoom",  // Zoom
    "Imaginea crește spre tine în timp ce apare următoarea.",  // ZoomHelp
    "Tranziție de sunet",  // SoundCrossfade
    "Un sunet trece în următorul fără scădere.",  // SoundCrossfadeHelp
    "implicit",  // DefaultMark
    "Importă",  // Import
    "Adaugă videoclipuri, fotografii și muzică. Le poți și trage din dosarele tale.",  // ImportHelp
    "Toate",  // KindAll
    "Videoclipuri",  // KindVideos
    "Sunet",  // KindSound
    "Imagini",  // KindPictures
    "Arată un singur tip de media.",  // KindHelp
    "Dosar nou",  // NewFolder
    "Un dosar în care să-ți sortezi media. Numit și coș.",  // NewFolderHelp
    "Dosarul {n}",  // FolderN
    "Lipsește {n} fișier",  // FilesMissingOne
    "Lipsesc {n} fișiere",  // FilesMissingFew
    "Lipsesc {n} de fișiere",  // FilesMissingOther
    "Găsește fișierele lipsă",  // FindMissing
    "Alege un dosar; fișierele mutate sunt găsite după nume și mărime, apoi după conținut.",  // FindMissingHelp
    "Folosit în cronologie. Fă dublu clic ca să-l vezi.",  // UsedTip
    "Fă dublu clic ca să-l vezi; trage-l în cronologie.",  // UnusedTip
    "Nu s-a găsit nimic",  // NothingFound
    "Încearcă alt nume sau importă mai multe fișiere.",  // NothingFoundHelp
    "Încă nu există media",  // NoMediaYet
    "Importă videoclipuri, fotografii și muzică pentru a începe sau trage-le aici.",  // NoMediaYetHelp
    "Clip",  // InspectorClip
    "Text",  // InspectorText
    "Efecte",  // InspectorEffects
    "Markere",  // InspectorMarkers
    "Încă nu există markere",  // NoMarkersYet
    "Apasă M la cursor ca să marchezi un moment.",  // NoMarkersYetHelp
    "Șterge markerul",  // DeleteMarker
    "Animează",  // Animate
    "Adaugă un cadru cheie la cursor. Mută cursorul și schimbă valoarea ca să-l animezi.",  // AnimateHelp
    "Niciunul",  // LookNone
    "Cald",  // LookWarm
    "Rece",  // LookCool
    "Film",  // LookFilm
    "Superproducție",  // LookBlockbuster
    "Decolorat",  // LookFaded
    "Noir",  // LookNoir
    "Viu",  // LookVivid
    "Retro",  // LookVintage
    "Alege un clip video",  // SelectVideoClip
    "Fă clic pe un clip din cronologie ca să-i corectezi și să-i stilizezi culorile.",  // SelectVideoClipHelp
    "Niciun clip selectat",  // NoClipSelected
    "Selectează un clip ca să-i vezi și să-i schimbi efectele sau o tranziție ca s-o schimbi.",  // NoClipSelectedHelp
    "Niciun efect pe acest clip",  // NoEffects
    "Alege unul din lista Efecte din stânga.",  // NoEffectsHelp
    "Arată efectele",  // ShowEffects
    "Mută mai sus",  // MoveUp
    "Tranziție: {name}",  // TransitionHeading
    "Durată",  // TransitionLength
    "Direcție",  // TransitionDirection
    "Stânga",  // DirectionLeft
    "Dreapta",  // DirectionRight
    "Sus",  // DirectionUp
    "Jos",  // DirectionDown
    "Lumină",  // GroupLight
    "Culoare",  // GroupColour
    "Finisaj",  // GroupFinish
    "Tonuri închise",  // DarkTones
    "Tonuri medii",  // MiddleTones
    "Tonuri deschise",  // BrightTones
    "Elimină fișierul de culoare",  // RemoveColourFile
    "Culoarea primului clip selectat trece la celelalte.",  // CopyColourHelp
    "Fă clic pe un clip din cronologie ca să-i schimbi dimensiunea, aspectul, viteza și sunetul.",  // ClipInspectorEmptyHelp
    "De la {start} la {end} pe {track}",  // ClipSpan
    "Dimensiune și poziție",  // SizeAndPosition
    "Cât de mare e imaginea și unde stă în cadru. Trage în imagine ca s-o muți.",  // SizeAndPositionHelp
    "Încadrare",  // FitWhole
    "Se vede toată imaginea, cu benzi unde formatele diferă.",  // FitWholeHelp
    "Umple cadrul",  // FitFill
    "Mărește imaginea ca să umple cadrul, tăind marginile.",  // FitFillHelp
    "Personalizat",  // FitCustom
    "Dimensiunea și poziția tale.",  // FitCustomHelp
    "Adaugă un zoom lent",  // AddSlowZoom
    "Un zoom lin pe tot clipul, potrivit pentru fotografii.",  // AddSlowZoomHelp
    "Stânga și dreapta",  // LeftAndRight
    "Sus și jos",  // UpAndDown
    "Rotire",  // Turn
    "Opacitate",  // Opacity
    "Oglindește stânga-dreapta",  // MirrorLeftRight
    "Arată imaginea ca într-o oglindă.",  // MirrorLeftRightHelp
    "Întoarce cu susul în jos",  // FlipUpsideDown
    "Întoarce imaginea cu susul în jos.",  // FlipUpsideDownHelp
    "Amestec",  // Blend
    "Cum se amestecă clipul cu pistele de dedesubt.",  // BlendHelp
    "Normal",  // BlendNormal
    "Mai întunecat (multiplicare)",  // BlendMultiply
    "Mai luminos (ecran)",  // BlendScreen
    "Contrast (suprapunere)",  // BlendOverlay
    "Adaugă lumină",  // BlendAdd
    "Luminare",  // BlendLighten
    "Întunecare",  // BlendDarken
    "Taie la stânga",  // CutOffLeft
    "Taie sus",  // CutOffTop
    "Taie la dreapta",  // CutOffRight
    "Taie jos",  // CutOffBottom
    "Ascunde o parte din imagine la această margine.",  // CutOffHelp
    "Viteză și sunet",  // SpeedAndSound
    "Viteză și volum",  // SpeedAndVolume
    "Viteză",  // Speed
    "Viteză…",  // SpeedMore
    "Volumul clipului",  // ClipVolume
    "Intrare treptată",  // FadeIn
    "Ieșire treptată",  // FadeOut
    "Oprește sunetul clipului",  // MuteThisClip
    "Niciun titlu selectat",  // NoTitleSelected
    "Alege un titlu din cronologie sau adaugă unul.",  // NoTitleSelectedHelp
    "Titlu nou",  // NewTitle
    "Font",  // Font
    "Fontul titlului.",  // FontHelp
    "Aldin",  // Bold
    "Cursiv",  // Italic
    "Dimensiune",  // TextSize
    "Stânga",  // AlignLeft
    "Centru",  // AlignCentre
    "Dreapta",  // AlignRight
    "Culoarea textului",  // TextColour
    "Umbră fină",  // SoftShadow
    "Casetă în spatele textului",  // BoxBehindText
    "Culoarea casetei",  // BoxColour
    "Opacitatea casetei",  // BoxOpacity
    "Cum apare",  // HowItComesIn
    "Cum dispare",  // HowItGoesOut
    "Tăietură",  // MotionCut
    "Estompare",  // MotionFade
    "Ridicare",  // MotionRise
    "Din stânga",  // MotionFromLeft
    "Tastare",  // MotionTyping
    "Durata animației",  // AnimationLength
    "Spațiere litere",  // LetterSpacing
    "Apropie sau depărtează literele.",  // LetterSpacingHelp
    "Contur",  // Outline
    "O linie în jurul fiecărei litere, ca textul să iasă în evidență pe imagini încărcate.",  // OutlineHelp
    "Culoarea conturului",  // OutlineColour
    "Pe ecran timp de",  // OnScreenFor
    "Volumul acum",  // LoudnessNow
    "Cât de tare au sunat ultimele secunde. Videoclipurile online țintesc în jur de -14 LUFS.",  // LoudnessNowHelp
    "Această pistă conține",  // ThisTrackHolds
    "Altceva",  // RoleOther
    "Muzica se aude mai încet când vorbește cineva",  // MusicQuieterWhenTalk
    "Cu cât mai încet",  // HowMuchQuieter
    "Cât de mult scade muzica în timp ce se aude o pistă de vorbire.",  // HowMuchQuieterHelp
    "Voce clară",  // PresetClearVoice
    "Elimină vuietul și scoate în evidență cuvintele. Numit și EQ.",  // PresetClearVoiceHelp
    "Volum uniform",  // PresetEvenVolume
    "Părțile încete și cele tari se apropie. Numit și compresor.",  // PresetEvenVolumeHelp
    "Sunete S mai blânde",  // PresetSofterS
    "Îmblânzește sunetele S și Ș ascuțite. Numit și de-esser.",  // PresetSofterSHelp
    "Elimină bâzâitul",  // PresetRemoveHum
    "Elimină bâzâitul rețelei electrice.",  // PresetRemoveHumHelp
    "Sunet de cameră",  // PresetRoomSound
    "Adaugă o cameră discretă în jurul sunetului. Numit și reverb.",  // PresetRoomSoundHelp
    "Măsoară fiecare clip de sunet și le aduce la același volum.",  // MatchLoudnessHelp
    "Ridică fiecare clip până când momentul său cel mai tare atinge -1 dB.",  // NormalizeHelp
    "Vorbire în text",  // SpeechToText
    "Scrie ce se spune în secvență și adaugă ca subtitrări. Rulează pe acest computer; nu se trimite nimic nicăieri.",  // SpeechToTextHelp
    "Limbă",  // SpeechLanguage
    "Precizie",  // Accuracy
    "Rapidă",  // AccuracyQuick
    "Mai bună",  // AccuracyBetter
    "Cea mai bună",  // AccuracyBest
    "Ascult {n}%",  // ListeningN
    "Se descarcă modelul de vorbire {n}%",  // GettingSpeechModelN
    "Ascultă pistele de dialog (sau toate pistele dacă niciuna nu e marcată ca dialog) și scrie subtitrări.",  // TranscribeHelp
    "Aspectul subtitrărilor",  // CaptionLook
    "O casetă întunecată face subtitrările lizibile pe orice imagine.",  // BoxBehindTextHelp
    "Adaugă subtitrări dintr-un fișier SRT sau VTT.",  // ImportCaptionsHelp
    "Arată subtitrările în imagine",  // ShowCaptionsInPicture
    "Încă nu există subtitrări",  // NoCaptionsYet
    "Importă un fișier SRT sau VTT, ori adaugă o subtitrare la cursorul de redare.",  // NoCaptionsYetHelp
    "Șterge subtitrarea",  // DeleteCaption
    "Cuvinte",  // Words
    "Fă clic pe un cuvânt ca să sari la el; Shift-clic pentru a alege mai multe. Tăierea cuvintelor scoate acea parte din video și închide golul.",  // WordsHelp
    "Taie {n} cuvânt",  // CutOutWordsOne
    "Taie {n} cuvinte",  // CutOutWordsFew
    "Taie {n} de cuvinte",  // CutOutWordsOther
    "Taie aceste cuvinte",  // CutTheseWordsOut
    "Refă subtitrările",  // MakeCaptionsAgain
    "Înlocuiește subtitrările cu altele noi, făcute din cuvinte.",  // MakeCaptionsAgainHelp
};

// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

constexpr std::array<PanelsMessages, kLanguageCount> kPanelsRecords = {{
    {kEnglish}, {kDeutsch}, {kFrancais}, {kEspanol}, {kMagyar}, {kSlovencina}, {kRomana},
}};

}  // namespace l10n
