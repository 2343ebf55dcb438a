/*
 * Supplies the texts of the program's menus, settings, update check and start-up notices in seven
 * languages, all fixed at compile time. Each language is one Table, an array in which position
 * alone ties a text to its id, so the seven tables must keep one order. kTables gathers their
 * addresses for a check that the compiler runs, and kShellRecords then joins each table to the
 * components record with the same index, so that one record leads to both. Marks such as {app}
 * stay in the texts as written; they have the form that fill_placeholders replaces.
 */
#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kShellTextCount>;

// The id comments are not compiled, so a new text must go in at the same place in all seven
// tables. One row too many does not compile. One too few is still a valid initialiser: the last
// element becomes an empty view and each text after the gap moves up, so without "Close" its place
// would hold "Settings…". The SettingsReason rows have a small first letter and no full stop
// because they read on after a colon: with "the disk is full" for {reason}, SettingsNotSaved
// begins "Your settings could not be saved: the disk is full."
constexpr Table kEnglish = {
    "About {app}",  // AboutApp
    "Hide {app}",   // HideApp
    "Hide Others",  // HideOthers
    "Show All",     // ShowAll
    "Quit {app}",   // QuitApp
    "File",  // MenuFile
    "View",  // MenuView
    "Help",  // MenuHelp
    "Close",  // Close
    "Settings…",  // SettingsEllipsis
    "Appearance",  // Appearance
    "System",  // AppearanceSystem
    "Light",  // AppearanceLight
    "Dark",  // AppearanceDark
    "Check for Updates…",  // CheckForUpdates
    "Contact Support…",  // ContactSupport
    "Version {version}",  // VersionNumber
    "{app} is up to date",  // UpToDateTitle
    "Version {version} is the newest one.",  // UpToDateDetail
    "Couldn’t check for updates",  // CheckFailedTitle
    "Check your internet connection and try again.",  // CheckFailedDetail
    "This version doesn’t check for updates.",  // NoUpdateChecks
    "Settings",  // Settings
    "General",  // SettingsGeneral
    "About",  // SettingsAbout
    "Language",  // SettingsLanguage
    "Changes apply at once.",  // ChangesApplyAtOnce
    "Same as system ({language})",  // SameAsSystem
    "When the app starts",  // WhenAppStarts
    "Show the start screen",  // ShowStartScreen
    "Open the last document",  // OpenLastDocument
    "Recent documents",  // RecentDocuments
    "How many to list on the start screen and in the File menu.",  // RecentDocumentsHelp
    "Don’t keep",  // DontKeep
    "Clear",  // ClearList
    "Start in",  // StartIn
    "You can switch in the title bar at any time.",  // StartInHelp
    "Simple",  // ModeSimple
    "Advanced",  // ModeAdvanced
    "Show the guide when a task starts",  // ShowGuides
    "Replay the welcome and tour",  // ReplayTour
    "The short introduction to this app.",  // ReplayTourHelp
    "Show tour",  // ShowTour
    "Colour scheme",  // ColourScheme
    "Reduce motion",  // ReduceMotion
    "Follows your system setting unless you turn it on here.",  // ReduceMotionHelp
    "Support",  // Support
    "Write to us",  // WriteToUs
    "Check for updates automatically",  // CheckUpdatesAutomatically
    "Once a day. A note appears when a new version is out; nothing installs without you.",  // CheckUpdatesHelp
    "Check Now",  // CheckNow
    "Checking…",  // Checking
    "Log files",  // LogFiles
    "Support may ask for these. They hold no document content.",  // LogFilesHelp
    "Open folder",  // OpenFolder
    "Acknowledgements",  // Acknowledgements
    "{project}, {licence} licence",  // AcknowledgementTitle
    "Translation models",  // TranslationModels
    "Your settings could not be read and were reset; the old file is kept as {path}.",  // SettingsReset
    "Your settings could not be saved: {reason}. Saving is tried again at your next change.",  // SettingsNotSaved
    "The data folder cannot be used: {reason}. Until this is fixed, settings are not saved and unsaved work is not kept.",  // DataFolderRefused
    "{app} closed unexpectedly the last time it ran. A note about it is kept for support in {path}.",  // CrashNoteKept
    "Your settings could not be read and were reset. {link} led to {target}, which is left as it was; a copy of it is kept as {path}, and your settings now get a file of their own.",  // SettingsLinkReset
    "Your settings file could not be read when the program started. Your changes apply until you quit but are not saved, so that the file is not lost.",  // SettingsNotReadAtStart
    "the file is read-only",  // SettingsReasonReadOnly
    "the disk is full",  // SettingsReasonDiskFull
    "you have no permission to write there",  // SettingsReasonNoPermission
    "something other than a file stands in its place",  // SettingsReasonNotAFile
    "the data folder could be changed by others",  // SettingsReasonUnsafeFolder
    "the file could not be written",  // SettingsReasonWriteFailed
};

// Placeholder keys are not translated, since fill_placeholders compares them byte by byte:
// {licence} stays {licence}, and a key spelt the German way would be left standing in the text.
// Only their place in the sentence changes, so "Quit {app}" becomes "{app} beenden", and "Demo"
// gives "Demo beenden". The user is addressed as "du", with a small letter inside a sentence.
// RecentDocumentsHelp quotes the menu's name, so it has to change together with MenuFile. Its
// quotation marks are the typographic ones; a straight one would end the string literal. "System",
// "Support" and "Version {version}" are translations that happen to equal the English.
constexpr Table kDeutsch = {
    "Über {app}",         // AboutApp
    "{app} ausblenden",   // HideApp
    "Andere ausblenden",  // HideOthers
    "Alle einblenden",    // ShowAll
    "{app} beenden",      // QuitApp
    "Datei",  // MenuFile
    "Ansicht",  // MenuView
    "Hilfe",  // MenuHelp
    "Schließen",  // Close
    "Einstellungen…",  // SettingsEllipsis
    "Darstellung",  // Appearance
    "System",  // AppearanceSystem
    "Hell",  // AppearanceLight
    "Dunkel",  // AppearanceDark
    "Nach Updates suchen…",  // CheckForUpdates
    "Support kontaktieren…",  // ContactSupport
    "Version {version}",  // VersionNumber
    "{app} ist auf dem neuesten Stand",  // UpToDateTitle
    "Version {version} ist die neueste.",  // UpToDateDetail
    "Die Suche nach Updates ist fehlgeschlagen",  // CheckFailedTitle
    "Prüfe deine Internetverbindung und versuch es erneut.",  // CheckFailedDetail
    "Diese Version sucht nicht nach Updates.",  // NoUpdateChecks
    "Einstellungen",  // Settings
    "Allgemein",  // SettingsGeneral
    "Über",  // SettingsAbout
    "Sprache",  // SettingsLanguage
    "Änderungen gelten sofort.",  // ChangesApplyAtOnce
    "Wie im System ({language})",  // SameAsSystem
    "Beim Start der App",  // WhenAppStarts
    "Startbildschirm zeigen",  // ShowStartScreen
    "Letztes Dokument öffnen",  // OpenLastDocument
    "Zuletzt verwendete Dokumente",  // RecentDocuments
    "Wie viele der Startbildschirm und das Menü „Datei“ zeigen.",  // RecentDocumentsHelp
    "Nicht merken",  // DontKeep
    "Leeren",  // ClearList
    "Starten in",  // StartIn
    "Du kannst jederzeit in der Titelleiste wechseln.",  // StartInHelp
    "Einfach",  // ModeSimple
    "Erweitert",  // ModeAdvanced
    "Anleitung zeigen, wenn eine Aufgabe beginnt",  // ShowGuides
    "Begrüßung und Rundgang erneut zeigen",  // ReplayTour
    "Die kurze Einführung in diese App.",  // ReplayTourHelp
    "Rundgang zeigen",  // ShowTour
    "Farbschema",  // ColourScheme
    "Bewegung reduzieren",  // ReduceMotion
    "Folgt der Systemeinstellung, außer du schaltest es hier ein.",  // ReduceMotionHelp
    "Support",  // Support
    "Schreib uns",  // WriteToUs
    "Automatisch nach Updates suchen",  // CheckUpdatesAutomatically
    "Einmal am Tag. Ein Hinweis erscheint, wenn eine neue Version da ist; nichts wird ohne dich installiert.",  // CheckUpdatesHelp
    "Jetzt prüfen",  // CheckNow
    "Wird geprüft…",  // Checking
    "Protokolldateien",  // LogFiles
    "Der Support fragt vielleicht danach. Sie enthalten keine Dokumentinhalte.",  // LogFilesHelp
    "Ordner öffnen",  // OpenFolder
    "Danksagungen",  // Acknowledgements
    "{project}, Lizenz {licence}",  // AcknowledgementTitle
    "Übersetzungsmodelle",  // TranslationModels
    "Deine Einstellungen konnten nicht gelesen werden und wurden zurückgesetzt; die alte Datei liegt unter {path}.",  // SettingsReset
    "Deine Einstellungen konnten nicht gespeichert werden: {reason}. Bei deiner nächsten Änderung wird es erneut versucht.",  // SettingsNotSaved
    "Der Datenordner kann nicht verwendet werden: {reason}. Bis das behoben ist, werden Einstellungen nicht gespeichert und ungesicherte Arbeit nicht aufbewahrt.",  // DataFolderRefused
    "{app} wurde beim letzten Mal unerwartet beendet. Eine Notiz dazu liegt für den Support unter {path}.",  // CrashNoteKept
    "Deine Einstellungen konnten nicht gelesen werden und wurden zurückgesetzt. {link} verwies auf {target}; diese Datei bleibt unverändert, eine Kopie liegt unter {path}, und deine Einstellungen erhalten eine eigene Datei.",  // SettingsLinkReset
    "Deine Einstellungsdatei konnte beim Programmstart nicht gelesen werden. Deine Änderungen gelten bis zum Beenden, werden aber nicht gespeichert, damit die Datei nicht verloren geht.",  // SettingsNotReadAtStart
    "die Datei ist schreibgeschützt",  // SettingsReasonReadOnly
    "der Datenträger ist voll",  // SettingsReasonDiskFull
    "du hast dort keine Schreibberechtigung",  // SettingsReasonNoPermission
    "an ihrer Stelle steht etwas anderes als eine Datei",  // SettingsReasonNotAFile
    "der Datenordner könnte von anderen verändert werden",  // SettingsReasonUnsafeFolder
    "die Datei konnte nicht geschrieben werden",  // SettingsReasonWriteFailed
};

// The user is addressed as "vous". French sets a space before a colon and a semicolon, so the text
// around {reason} differs from the English: "le disque est plein" gives "Vos réglages n’ont pas pu
// être enregistrés : le disque est plein." The reasons bring neither that space nor a full stop,
// as the sentence around them has both. Apostrophes are the curly ’ throughout, which a new text
// should keep. RecentDocumentsHelp names the menu, so "Fichier" there must stay equal to MenuFile.
// "Simple" and "Version {version}" are the same as in English and are not gaps in the translation.
constexpr Table kFrancais = {
    "À propos de {app}",   // AboutApp
    "Masquer {app}",       // HideApp
    "Masquer les autres",  // HideOthers
    "Tout afficher",       // ShowAll
    "Quitter {app}",       // QuitApp
    "Fichier",  // MenuFile
    "Affichage",  // MenuView
    "Aide",  // MenuHelp
    "Fermer",  // Close
    "Réglages…",  // SettingsEllipsis
    "Apparence",  // Appearance
    "Système",  // AppearanceSystem
    "Clair",  // AppearanceLight
    "Sombre",  // AppearanceDark
    "Rechercher des mises à jour…",  // CheckForUpdates
    "Contacter l’assistance…",  // ContactSupport
    "Version {version}",  // VersionNumber
    "{app} est à jour",  // UpToDateTitle
    "La version {version} est la plus récente.",  // UpToDateDetail
    "Impossible de rechercher des mises à jour",  // CheckFailedTitle
    "Vérifiez votre connexion Internet et réessayez.",  // CheckFailedDetail
    "Cette version ne recherche pas de mises à jour.",  // NoUpdateChecks
    "Réglages",  // Settings
    "Général",  // SettingsGeneral
    "À propos",  // SettingsAbout
    "Langue",  // SettingsLanguage
    "Les modifications s’appliquent immédiatement.",  // ChangesApplyAtOnce
    "Comme le système ({language})",  // SameAsSystem
    "Au démarrage de l’app",  // WhenAppStarts
    "Afficher l’écran d’accueil",  // ShowStartScreen
    "Ouvrir le dernier document",  // OpenLastDocument
    "Documents récents",  // RecentDocuments
    "Combien en lister sur l’écran d’accueil et dans le menu Fichier.",  // RecentDocumentsHelp
    "Ne pas garder",  // DontKeep
    "Effacer",  // ClearList
    "Démarrer en",  // StartIn
    "Vous pouvez changer à tout moment dans la barre de titre.",  // StartInHelp
    "Simple",  // ModeSimple
    "Avancé",  // ModeAdvanced
    "Afficher le guide au début d’une tâche",  // ShowGuides
    "Revoir l’accueil et la visite",  // ReplayTour
    "La courte présentation de cette app.",  // ReplayTourHelp
    "Voir la visite",  // ShowTour
    "Jeu de couleurs",  // ColourScheme
    "Réduire les animations",  // ReduceMotion
    "Suit le réglage du système, sauf si vous l’activez ici.",  // ReduceMotionHelp
    "Assistance",  // Support
    "Nous écrire",  // WriteToUs
    "Rechercher les mises à jour automatiquement",  // CheckUpdatesAutomatically
    "Une fois par jour. Une note apparaît quand une nouvelle version sort ; rien ne s’installe sans vous.",  // CheckUpdatesHelp
    "Vérifier",  // CheckNow
    "Vérification…",  // Checking
    "Fichiers journaux",  // LogFiles
    "L’assistance peut vous les demander. Ils ne contiennent rien de vos documents.",  // LogFilesHelp
    "Ouvrir le dossier",  // OpenFolder
    "Remerciements",  // Acknowledgements
    "{project}, licence {licence}",  // AcknowledgementTitle
    "Modèles de traduction",  // TranslationModels
    "Vos réglages n’ont pas pu être lus et ont été réinitialisés ; l’ancien fichier est conservé sous {path}.",  // SettingsReset
    "Vos réglages n’ont pas pu être enregistrés : {reason}. Un nouvel essai aura lieu à votre prochaine modification.",  // SettingsNotSaved
    "Le dossier de données ne peut pas être utilisé : {reason}. Tant que ce n’est pas corrigé, les réglages ne sont pas enregistrés et le travail non enregistré n’est pas conservé.",  // DataFolderRefused
    "{app} s’est fermé de façon inattendue la dernière fois. Une note à ce sujet est conservée pour l’assistance dans {path}.",  // CrashNoteKept
    "Vos réglages n’ont pas pu être lus et ont été réinitialisés. {link} menait à {target}, qui reste tel quel ; une copie est conservée sous {path}, et vos réglages ont désormais leur propre fichier.",  // SettingsLinkReset
    "Votre fichier de réglages n’a pas pu être lu au démarrage. Vos modifications s’appliquent jusqu’à la fermeture mais ne sont pas enregistrées, afin que le fichier ne soit pas perdu.",  // SettingsNotReadAtStart
    "le fichier est en lecture seule",  // SettingsReasonReadOnly
    "le disque est plein",  // SettingsReasonDiskFull
    "vous n’avez pas le droit d’y écrire",  // SettingsReasonNoPermission
    "autre chose qu’un fichier se trouve à sa place",  // SettingsReasonNotAFile
    "le dossier de données pourrait être modifié par d’autres",  // SettingsReasonUnsafeFolder
    "le fichier n’a pas pu être écrit",  // SettingsReasonWriteFailed
};

// "Archivo" is both the File menu and the ordinary word for a file. The capital in
// RecentDocumentsHelp marks the menu, which must match MenuFile, while "el archivo" in the reasons
// means a file. SettingsLinkReset takes three values, {link}, {target} and {path}.
// fill_placeholders works pair after pair, so if {link} is filled first and its value itself
// contains "{path}", the later pair for {path} replaces that as well. In AcknowledgementTitle the
// noun comes before the name: "Demo" and "MIT" give "Demo, licencia MIT", where English has "Demo,
// MIT licence". "General" is the same word in both languages.
constexpr Table kEspanol = {
    "Acerca de {app}",  // AboutApp
    "Ocultar {app}",    // HideApp
    "Ocultar otros",    // HideOthers
    "Mostrar todo",     // ShowAll
    "Salir de {app}",   // QuitApp
    "Archivo",  // MenuFile
    "Ver",  // MenuView
    "Ayuda",  // MenuHelp
    "Cerrar",  // Close
    "Ajustes…",  // SettingsEllipsis
    "Apariencia",  // Appearance
    "Sistema",  // AppearanceSystem
    "Claro",  // AppearanceLight
    "Oscuro",  // AppearanceDark
    "Buscar actualizaciones…",  // CheckForUpdates
    "Contactar con soporte…",  // ContactSupport
    "Versión {version}",  // VersionNumber
    "{app} está actualizado",  // UpToDateTitle
    "La versión {version} es la más reciente.",  // UpToDateDetail
    "No se pudieron buscar actualizaciones",  // CheckFailedTitle
    "Compruebe su conexión a Internet e inténtelo de nuevo.",  // CheckFailedDetail
    "Esta versión no busca actualizaciones.",  // NoUpdateChecks
    "Ajustes",  // Settings
    "General",  // SettingsGeneral
    "Acerca de",  // SettingsAbout
    "Idioma",  // SettingsLanguage
    "Los cambios se aplican al momento.",  // ChangesApplyAtOnce
    "Igual que el sistema ({language})",  // SameAsSystem
    "Al iniciar la app",  // WhenAppStarts
    "Mostrar la pantalla de inicio",  // ShowStartScreen
    "Abrir el último documento",  // OpenLastDocument
    "Documentos recientes",  // RecentDocuments
    "Cuántos mostrar en la pantalla de inicio y en el menú Archivo.",  // RecentDocumentsHelp
    "No guardar",  // DontKeep
    "Borrar",  // ClearList
    "Empezar en",  // StartIn
    "Puedes cambiarlo en cualquier momento en la barra de título.",  // StartInHelp
    "Sencillo",  // ModeSimple
    "Avanzado",  // ModeAdvanced
    "Mostrar la guía al empezar una tarea",  // ShowGuides
    "Volver a ver la bienvenida y el recorrido",  // ReplayTour
    "La breve introducción a esta app.",  // ReplayTourHelp
    "Ver el recorrido",  // ShowTour
    "Esquema de colores",  // ColourScheme
    "Reducir el movimiento",  // ReduceMotion
    "Sigue el ajuste del sistema, salvo que lo actives aquí.",  // ReduceMotionHelp
    "Soporte",  // Support
    "Escríbenos",  // WriteToUs
    "Buscar actualizaciones automáticamente",  // CheckUpdatesAutomatically
    "Una vez al día. Aparece un aviso cuando sale una versión nueva; nada se instala sin ti.",  // CheckUpdatesHelp
    "Comprobar ahora",  // CheckNow
    "Comprobando…",  // Checking
    "Archivos de registro",  // LogFiles
    "El soporte puede pedírtelos. No contienen nada de tus documentos.",  // LogFilesHelp
    "Abrir carpeta",  // OpenFolder
    "Agradecimientos",  // Acknowledgements
    "{project}, licencia {licence}",  // AcknowledgementTitle
    "Modelos de traducción",  // TranslationModels
    "No se pudieron leer sus ajustes y se restablecieron; el archivo anterior se conserva como {path}.",  // SettingsReset
    "No se pudieron guardar sus ajustes: {reason}. Se volverá a intentar con su próximo cambio.",  // SettingsNotSaved
    "No se puede usar la carpeta de datos: {reason}. Hasta que se corrija, los ajustes no se guardan y el trabajo sin guardar no se conserva.",  // DataFolderRefused
    "{app} se cerró inesperadamente la última vez. Se conserva una nota para el soporte en {path}.",  // CrashNoteKept
    "No se pudieron leer sus ajustes y se restablecieron. {link} llevaba a {target}, que queda como estaba; se guarda una copia como {path} y sus ajustes tienen ahora un archivo propio.",  // SettingsLinkReset
    "No se pudo leer su archivo de ajustes al iniciar el programa. Sus cambios se aplican hasta que salga, pero no se guardan, para que el archivo no se pierda.",  // SettingsNotReadAtStart
    "el archivo es de solo lectura",  // SettingsReasonReadOnly
    "el disco está lleno",  // SettingsReasonDiskFull
    "no tiene permiso para escribir ahí",  // SettingsReasonNoPermission
    "en su lugar hay algo que no es un archivo",  // SettingsReasonNotAFile
    "otros podrían modificar la carpeta de datos",  // SettingsReasonUnsafeFolder
    "no se pudo escribir el archivo",  // SettingsReasonWriteFailed
};

// Hungarian adds endings to nouns and chooses the article by the next sound, "a" before a
// consonant and "az" before a vowel, but a filled-in value is pasted unchanged. The texts are
// therefore built around the value. "A(z) {app}" covers both articles, and "Kilépés: {app}", "itt
// található: {path}" and "ide mutatott: {target}" put the value after a colon, where it needs no
// ending. With "Demo", QuitApp reads "Kilépés: Demo". A new text with a placeholder needs the same
// care. VersionNumber puts the number first, so "2.0" gives "2.0 verzió". The user is addressed
// formally, as in "ön nélkül".
constexpr Table kMagyar = {
    "Névjegy: {app}",         // AboutApp
    "Elrejtés: {app}",        // HideApp
    "Többi elrejtése",        // HideOthers
    "Összes megjelenítése",   // ShowAll
    "Kilépés: {app}",         // QuitApp
    "Fájl",  // MenuFile
    "Nézet",  // MenuView
    "Súgó",  // MenuHelp
    "Bezárás",  // Close
    "Beállítások…",  // SettingsEllipsis
    "Megjelenés",  // Appearance
    "Rendszer",  // AppearanceSystem
    "Világos",  // AppearanceLight
    "Sötét",  // AppearanceDark
    "Frissítések keresése…",  // CheckForUpdates
    "Kapcsolat az ügyfélszolgálattal…",  // ContactSupport
    "{version} verzió",  // VersionNumber
    "A(z) {app} naprakész",  // UpToDateTitle
    "A(z) {version} a legújabb verzió.",  // UpToDateDetail
    "Nem sikerült frissítéseket keresni",  // CheckFailedTitle
    "Ellenőrizze az internetkapcsolatot, és próbálja újra.",  // CheckFailedDetail
    "Ez a verzió nem keres frissítéseket.",  // NoUpdateChecks
    "Beállítások",  // Settings
    "Általános",  // SettingsGeneral
    "Névjegy",  // SettingsAbout
    "Nyelv",  // SettingsLanguage
    "A változások azonnal érvényesek.",  // ChangesApplyAtOnce
    "A rendszer szerint ({language})",  // SameAsSystem
    "Az alkalmazás indításakor",  // WhenAppStarts
    "A kezdőképernyő megjelenítése",  // ShowStartScreen
    "Az utolsó dokumentum megnyitása",  // OpenLastDocument
    "Legutóbbi dokumentumok",  // RecentDocuments
    "Hányat mutasson a kezdőképernyő és a Fájl menü.",  // RecentDocumentsHelp
    "Ne őrizze meg",  // DontKeep
    "Törlés",  // ClearList
    "Indítás ebben",  // StartIn
    "A címsorban bármikor válthat.",  // StartInHelp
    "Egyszerű",  // ModeSimple
    "Haladó",  // ModeAdvanced
    "Útmutató megjelenítése egy feladat kezdetekor",  // ShowGuides
    "Az üdvözlés és a bemutató újra",  // ReplayTour
    "Rövid bevezetés az alkalmazásba.",  // ReplayTourHelp
    "Bemutató",  // ShowTour
    "Színséma",  // ColourScheme
    "Kevesebb mozgás",  // ReduceMotion
    "A rendszerbeállítást követi, hacsak itt be nem kapcsolja.",  // ReduceMotionHelp
    "Támogatás",  // Support
    "Írjon nekünk",  // WriteToUs
    "Frissítések automatikus keresése",  // CheckUpdatesAutomatically
    "Naponta egyszer. Új verziónál értesítés jelenik meg; ön nélkül semmi sem települ.",  // CheckUpdatesHelp
    "Keresés most",  // CheckNow
    "Keresés…",  // Checking
    "Naplófájlok",  // LogFiles
    "A támogatás kérheti őket. Dokumentumtartalmat nem tartalmaznak.",  // LogFilesHelp
    "Mappa megnyitása",  // OpenFolder
    "Köszönetnyilvánítás",  // Acknowledgements
    "{project}, {licence} licenc",  // AcknowledgementTitle
    "Fordítási modellek",  // TranslationModels
    "A beállításokat nem sikerült beolvasni, ezért visszaálltak; a régi fájl megmaradt itt: {path}.",  // SettingsReset
    "A beállításokat nem sikerült menteni: {reason}. A következő módosításnál újra megpróbáljuk.",  // SettingsNotSaved
    "Az adatmappa nem használható: {reason}. Amíg ez nincs javítva, a beállítások nem mentődnek, és a nem mentett munka nem marad meg.",  // DataFolderRefused
    "A(z) {app} legutóbb váratlanul bezárult. Az ügyfélszolgálatnak szóló feljegyzés itt található: {path}.",  // CrashNoteKept
    "A beállításokat nem sikerült beolvasni, ezért visszaálltak. A(z) {link} ide mutatott: {target}; ez a fájl változatlan marad, másolata itt található: {path}, a beállítások pedig saját fájlt kapnak.",  // SettingsLinkReset
    "A beállításfájlt nem sikerült beolvasni a program indításakor. A módosítások a kilépésig érvényesek, de nem kerülnek mentésre, hogy a fájl ne vesszen el.",  // SettingsNotReadAtStart
    "a fájl írásvédett",  // SettingsReasonReadOnly
    "a lemez megtelt",  // SettingsReasonDiskFull
    "nincs írási jogosultsága oda",  // SettingsReasonNoPermission
    "a helyén nem fájl található",  // SettingsReasonNotAFile
    "az adatmappát mások is módosíthatnák",  // SettingsReasonUnsafeFolder
    "a fájlt nem sikerült megírni",  // SettingsReasonWriteFailed
};

// Names change their endings in Slovak, and a filled-in value cannot. AboutApp therefore puts the
// noun "aplikácii" before {app} to carry the ending, so "Demo" gives "O aplikácii Demo". StartIn
// does likewise with "v režime", which lets ModeSimple and ModeAdvanced stay in their basic form.
// None of these texts takes a count, so the few form that Slovak uses for 2 to 4 needs no rows
// here. A counted text would need three ids in a row in every table, because plural_text adds 0, 1
// or 2 to the first. "Súbor" in RecentDocumentsHelp repeats MenuFile.
constexpr Table kSlovencina = {
    "O aplikácii {app}",  // AboutApp
    "Skryť {app}",        // HideApp
    "Skryť ostatné",      // HideOthers
    "Zobraziť všetko",    // ShowAll
    "Ukončiť {app}",      // QuitApp
    "Súbor",  // MenuFile
    "Zobraziť",  // MenuView
    "Pomocník",  // MenuHelp
    "Zavrieť",  // Close
    "Nastavenia…",  // SettingsEllipsis
    "Vzhľad",  // Appearance
    "Systém",  // AppearanceSystem
    "Svetlý",  // AppearanceLight
    "Tmavý",  // AppearanceDark
    "Vyhľadať aktualizácie…",  // CheckForUpdates
    "Kontaktovať podporu…",  // ContactSupport
    "Verzia {version}",  // VersionNumber
    "{app} je aktuálna",  // UpToDateTitle
    "Verzia {version} je najnovšia.",  // UpToDateDetail
    "Aktualizácie sa nepodarilo vyhľadať",  // CheckFailedTitle
    "Skontrolujte pripojenie na internet a skúste to znova.",  // CheckFailedDetail
    "Táto verzia nevyhľadáva aktualizácie.",  // NoUpdateChecks
    "Nastavenia",  // Settings
    "Všeobecné",  // SettingsGeneral
    "O aplikácii",  // SettingsAbout
    "Jazyk",  // SettingsLanguage
    "Zmeny sa prejavia hneď.",  // ChangesApplyAtOnce
    "Podľa systému ({language})",  // SameAsSystem
    "Pri spustení aplikácie",  // WhenAppStarts
    "Zobraziť úvodnú obrazovku",  // ShowStartScreen
    "Otvoriť posledný dokument",  // OpenLastDocument
    "Nedávne dokumenty",  // RecentDocuments
    "Koľko ich zobraziť na úvodnej obrazovke a v ponuke Súbor.",  // RecentDocumentsHelp
    "Neuchovávať",  // DontKeep
    "Vymazať",  // ClearList
    "Spustiť v režime",  // StartIn
    "Prepnúť môžete kedykoľvek v záhlaví okna.",  // StartInHelp
    "Jednoduchý",  // ModeSimple
    "Pokročilý",  // ModeAdvanced
    "Zobraziť návod pri začatí úlohy",  // ShowGuides
    "Znova prehrať privítanie a prehliadku",  // ReplayTour
    "Krátky úvod do tejto aplikácie.",  // ReplayTourHelp
    "Zobraziť prehliadku",  // ShowTour
    "Farebná schéma",  // ColourScheme
    "Obmedziť pohyb",  // ReduceMotion
    "Riadi sa nastavením systému, ak ho tu nezapnete.",  // ReduceMotionHelp
    "Podpora",  // Support
    "Napíšte nám",  // WriteToUs
    "Automaticky hľadať aktualizácie",  // CheckUpdatesAutomatically
    "Raz denne. Keď vyjde nová verzia, zobrazí sa oznámenie; nič sa bez vás nenainštaluje.",  // CheckUpdatesHelp
    "Skontrolovať teraz",  // CheckNow
    "Kontroluje sa…",  // Checking
    "Súbory záznamu",  // LogFiles
    "Podpora si ich môže vyžiadať. Neobsahujú nič z dokumentov.",  // LogFilesHelp
    "Otvoriť priečinok",  // OpenFolder
    "Poďakovanie",  // Acknowledgements
    "{project}, licencia {licence}",  // AcknowledgementTitle
    "Prekladové modely",  // TranslationModels
    "Vaše nastavenia sa nepodarilo načítať a boli obnovené; pôvodný súbor je uložený ako {path}.",  // SettingsReset
    "Vaše nastavenia sa nepodarilo uložiť: {reason}. Pri ďalšej zmene sa to skúsi znova.",  // SettingsNotSaved
    "Priečinok s údajmi sa nedá použiť: {reason}. Kým sa to neopraví, nastavenia sa neukladajú a neuložená práca sa neuchováva.",  // DataFolderRefused
    "{app} sa naposledy neočakávane zavrel. Poznámka pre podporu je uložená v {path}.",  // CrashNoteKept
    "Vaše nastavenia sa nepodarilo prečítať a boli obnovené. {link} viedol na {target}, ktorý zostáva bez zmeny; jeho kópia je uložená ako {path} a vaše nastavenia majú teraz vlastný súbor.",  // SettingsLinkReset
    "Súbor nastavení sa pri spustení programu nepodarilo prečítať. Vaše zmeny platia do ukončenia, ale neukladajú sa, aby sa súbor nestratil.",  // SettingsNotReadAtStart
    "súbor je iba na čítanie",  // SettingsReasonReadOnly
    "disk je plný",  // SettingsReasonDiskFull
    "nemáte povolenie na zápis",  // SettingsReasonNoPermission
    "na jeho mieste je niečo iné ako súbor",  // SettingsReasonNotAFile
    "priečinok s údajmi by mohli zmeniť iní",  // SettingsReasonUnsafeFolder
    "súbor sa nepodarilo zapísať",  // SettingsReasonWriteFailed
};

// The letters ș and ț are written with a comma below. The cedilla forms ş and ţ look nearly alike
// but are other characters, so mixing them would make equal-looking words compare as different.
// Accented letters take more than one byte in UTF-8, so the size of a string_view is not its
// number of letters: "Fișier" has 6 letters and 7 bytes. Searching for braces by byte still works,
// as no byte of a longer UTF-8 character equals "{" or "}". In CheckUpdatesHelp the stop after
// "dvs" ends both the abbreviation and the sentence. "Fișier" in RecentDocumentsHelp repeats
// MenuFile.
constexpr Table kRomana = {
    "Despre {app}",        // AboutApp
    "Ascunde {app}",       // HideApp
    "Ascunde celelalte",   // HideOthers
    "Afișează tot",        // ShowAll
    "Ieși din {app}",      // QuitApp
    "Fișier",  // MenuFile
    "Vizualizare",  // MenuView
    "Ajutor",  // MenuHelp
    "Închide",  // Close
    "Setări…",  // SettingsEllipsis
    "Aspect",  // Appearance
    "Sistem",  // AppearanceSystem
    "Luminos",  // AppearanceLight
    "Întunecat",  // AppearanceDark
    "Caută actualizări…",  // CheckForUpdates
    "Contactează asistența…",  // ContactSupport
    "Versiunea {version}",  // VersionNumber
    "{app} este actualizat",  // UpToDateTitle
    "Versiunea {version} este cea mai nouă.",  // UpToDateDetail
    "Nu s-a putut căuta o actualizare",  // CheckFailedTitle
    "Verificați conexiunea la internet și încercați din nou.",  // CheckFailedDetail
    "Această versiune nu caută actualizări.",  // NoUpdateChecks
    "Setări",  // Settings
    "General",  // SettingsGeneral
    "Despre",  // SettingsAbout
    "Limbă",  // SettingsLanguage
    "Modificările se aplică imediat.",  // ChangesApplyAtOnce
    "La fel ca sistemul ({language})",  // SameAsSystem
    "La pornirea aplicației",  // WhenAppStarts
    "Afișează ecranul de start",  // ShowStartScreen
    "Deschide ultimul document",  // OpenLastDocument
    "Documente recente",  // RecentDocuments
    "Câte să apară pe ecranul de start și în meniul Fișier.",  // RecentDocumentsHelp
    "Nu păstra",  // DontKeep
    "Golește",  // ClearList
    "Pornește în",  // StartIn
    "Puteți comuta oricând din bara de titlu.",  // StartInHelp
    "Simplu",  // ModeSimple
    "Avansat",  // ModeAdvanced
    "Arată ghidul când începe o sarcină",  // ShowGuides
    "Reia bun venit și turul",  // ReplayTour
    "Scurta prezentare a aplicației.",  // ReplayTourHelp
    "Arată turul",  // ShowTour
    "Schemă de culori",  // ColourScheme
    "Reduce mișcarea",  // ReduceMotion
    "Urmează setarea sistemului, dacă nu o activați aici.",  // ReduceMotionHelp
    "Asistență",  // Support
    "Scrieți-ne",  // WriteToUs
    "Caută actualizări automat",  // CheckUpdatesAutomatically
    "O dată pe zi. Apare o notă când iese o versiune nouă; nimic nu se instalează fără dvs.",  // CheckUpdatesHelp
    "Verifică acum",  // CheckNow
    "Se verifică…",  // Checking
    "Fișiere jurnal",  // LogFiles
    "Asistența le poate cere. Nu conțin nimic din documente.",  // LogFilesHelp
    "Deschide dosarul",  // OpenFolder
    "Mulțumiri",  // Acknowledgements
    "{project}, licența {licence}",  // AcknowledgementTitle
    "Modele de traducere",  // TranslationModels
    "Setările nu au putut fi citite și au fost resetate; fișierul vechi este păstrat ca {path}.",  // SettingsReset
    "Setările nu au putut fi salvate: {reason}. Se va încerca din nou la următoarea modificare.",  // SettingsNotSaved
    "Dosarul de date nu poate fi folosit: {reason}. Până la remediere, setările nu se salvează și lucrul nesalvat nu se păstrează.",  // DataFolderRefused
    "{app} s-a închis neașteptat data trecută. O notă pentru asistență este păstrată în {path}.",  // CrashNoteKept
    "Setările nu au putut fi citite și au fost resetate. {link} ducea la {target}, care rămâne neschimbat; o copie este păstrată ca {path}, iar setările primesc acum un fișier propriu.",  // SettingsLinkReset
    "Fișierul de setări nu a putut fi citit la pornirea programului. Modificările se aplică până la închidere, dar nu se salvează, ca fișierul să nu se piardă.",  // SettingsNotReadAtStart
    "fișierul este doar în citire",  // SettingsReasonReadOnly
    "discul este plin",  // SettingsReasonDiskFull
    "nu aveți permisiunea de a scrie acolo",  // SettingsReasonNoPermission
    "în locul lui se află altceva decât un fișier",  // SettingsReasonNotAFile
    "dosarul de date ar putea fi modificat de alții",  // SettingsReasonUnsafeFolder
    "fișierul nu a putut fi scris",  // SettingsReasonWriteFailed
};
// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

// Runs while compiling, so a table that first_bad_entry reports stops the build instead of
// reaching a user, and the program carries no code for it. The result is handed over as a template
// argument, not just compared, so that its value becomes part of the type's name, which compilers
// commonly print when the assertion fails. The line must stand after the tables and kTables,
// because a constant expression can only read constants already defined. If kLanguageCount grows
// without a new pointer in kTables, the last pointer is null, and reading through null is not
// allowed in a constant expression.
static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

// Each row pairs two things by hand: the address of a components record and the shell table of the
// same language. The index must follow the order of kTables, 0 for English up to 6 for Romanian.
// The compiler cannot see a mix-up, since the rows have the same types: kDeutsch beside index 2
// would compile and join German shell texts to the third components record. A new language needs a
// row here, a table and an entry in kTables. The doubled braces are for std::array and the plain
// array inside it. Being constexpr, the records are ready before any code runs.
constexpr std::array<ShellMessages, kLanguageCount> kShellRecords = {{
    {&kComponentsRecords[0], kEnglish},
    {&kComponentsRecords[1], kDeutsch},
    {&kComponentsRecords[2], kFrancais},
    {&kComponentsRecords[3], kEspanol},
    {&kComponentsRecords[4], kMagyar},
    {&kComponentsRecords[5], kSlovencina},
    {&kComponentsRecords[6], kRomana},
}};

}  // namespace l10n
