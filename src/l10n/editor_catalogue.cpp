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
