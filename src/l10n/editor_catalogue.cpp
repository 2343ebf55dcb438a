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
};

constexpr Table kDeutsch = {
    "Geöffnet",  // Opened
    "Unbenannt",  // Untitled
    "{name} (wiederhergestellt)",  // Recovered
    "Das Projekt kann nicht geöffnet werden.",  // ProjectCannotBeOpened
    "Dieses Projekt wurde mit einer neueren Version gespeichert. Aktualisieren Sie die App, um es zu öffnen.",  // ProjectIsNewer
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
    "Diese Spur ist gesperrt. Entsperren Sie sie zuerst.",  // TrackLocked
    "Dafür ist dort kein Platz.",  // NoRoom
    "Die Abspielposition liegt nicht im Clip.",  // PlayheadNotInsideClip
    "Wählen Sie zuerst einen Videoclip aus.",  // SelectVideoClip
    "Setzen Sie zuerst In- und Out-Punkt (I und O).",  // SetInAndOut
    "Öffnen Sie zuerst eine Datei aus dem Medienbereich.",  // OpenSourceFile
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
    "Ihr Titel",  // YourTitle
    "Gelöscht.",  // Deleted
    "Kopiert.",  // Copied
    "Wählen Sie zuerst einen Tonclip aus.",  // SelectSoundClip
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
    "Eliminar todos los subtítulos",  // DeleteAllCaptions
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
