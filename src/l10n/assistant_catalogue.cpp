/*
 * Holds the assistant's user-visible texts in seven languages and turns them into one record per
 * language, all at compile time. Each language is a table of string views addressed by position
 * alone, so row i must mean the same text in every table. The tables are gathered by pointer in
 * kTables, passed through a compile-time check, and then used to build kAssistantRecords, the one
 * object here outside the unnamed namespace. A new text therefore needs a row at the same place in
 * each table, and a new language needs a table plus an entry in both lists. The views point at
 * string literals, which live as long as the program, so nothing has to own or free them.
 */
#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kAssistantTextCount>;

// The id comments are for the reader only; the array initialiser sees nothing but the order. A
// surplus row does not compile, but a left-out row merely moves the later ones up and leaves an
// empty view at the end. A lost comma does the same, because two adjacent literals join into one.
// Names in braces are placeholders, and each translation carries the same ones as its English row.
// English needs two plural forms, so the Few and Other rows repeat each other: 1 gives "Delete 1
// clip", 3 and 7 give "Delete 3 clips" and "Delete 7 clips". The repeated rows must stay, since
// each fills a position.
constexpr Table kEnglish = {
    "VO Duzuduv",  // Title
    "Turn On for This Session",  // TurnOnForSession
    "Turn Off VO Duzuduv",  // TurnOff
    "VO Duzuduv Settings…",  // SettingsEllipsis
    "{client} wants to do this",  // ApprovalHeading
    "Document: {name}",  // ApprovalDocument
    "You can undo this afterwards with Undo.",  // ApprovalUndoNote
    "and {count} more",  // ApprovalMore
    "Allow Once",  // AllowOnce
    "Allow for This Session",  // AllowForSession
    "Don’t Allow",  // DontAllow
    "Add the marker “{name}” at {at}",  // HeadlineAddMarker
    "Split at {at}",  // HeadlineSplit
    "Trim “{name}” to {start} to {end}",  // HeadlineTrim
    "Move “{name}” to {at}",  // HeadlineMove
    "Delete {n} clip",  // HeadlineDeleteOne
    "Delete {n} clips",  // HeadlineDeleteFew
    "Delete {n} clips",  // HeadlineDeleteOther
    "Delete {n} clip and close the gap",  // HeadlineDeleteCloseOne
    "Delete {n} clips and close the gaps",  // HeadlineDeleteCloseFew
    "Delete {n} clips and close the gaps",  // HeadlineDeleteCloseOther
    "Add “{name}” at the cut at {at}",  // HeadlineTransition
    "Set the volume of “{name}” to {db} dB",  // HeadlineVolume
    "Add the title “{text}” at {at}",  // HeadlineTitle
    "Add {n} caption",  // HeadlineCaptionsOne
    "Add {n} captions",  // HeadlineCaptionsFew
    "Add {n} captions",  // HeadlineCaptionsOther
    "Export as {format}",  // HeadlineExport
    "{step} (AI)",  // AiStep
    "Marker",  // StepMarker
    "Clip setting",  // StepClipSetting
    "Import captions",  // StepImportCaptions
    "Cross dissolve",  // CrossDissolve
    "Dip to black",  // DipToBlack
    "Dip to white",  // DipToWhite
    "Wipe",  // Wipe
    "Slide",  // Slide
    "Push",  // Push
    "Iris",  // Iris
    "Zoom",  // Zoom
    "Crossfade",  // Crossfade
    "VO Duzuduv on",  // IndicatorOn
    "{client} is working",  // IndicatorWorking
    "{client} connected",  // IndicatorConnected
    "VO Duzuduv is on for this session. Click to see who is connected or to turn it off.",  // IndicatorHelp
    "Let an AI assistant on this computer, such as Claude or Codex, work with {app}. It can read the documents you have open and make the changes you approve. Every change can be undone.",  // PageIntro
    "On for this session",  // OnForSession
    "Stays on until you turn it off or quit {app}. Turning it off disconnects at once.",  // OnForSessionHelp
    "Off",  // StatusOff
    "Waiting for an assistant",  // StatusWaiting
    "Connected: {clients}",  // StatusConnected
    "VO Duzuduv could not start. Try again, or restart {app}.",  // StatusFailed
    "Changes are allowed without asking until the end of this session.",  // AllowedForSession
    "Ask Every Time",  // AskEveryTime
    "Assistants on this computer",  // AssistantsHeading
    "Set Up adds {app} to the assistant. Restart the assistant afterwards.",  // AssistantsHelp
    "Not found on this computer",  // StateNotFound
    "Not set up yet",  // StateNotSetUp
    "Set up",  // StateSetUp
    "Set up for {app} in another folder",  // StateElsewhere
    "Its settings file could not be read",  // StateUnreadable
    "{app} is running from a temporary place, such as its disk image or a download folder. Move it to Applications (on Windows, install it) and open it from there, then set up assistants.",  // TemporaryPlace
    "Set Up",  // SetUpButton
    "Update",  // UpdateButton
    "Remove",  // RemoveButton
    "Done. Restart {assistant} to finish.",  // SetupDone
    "Removed. Restart {assistant} to finish.",  // SetupRemoved
    "The settings of {assistant} could not be changed. They were left as they were.",  // SetupFailed
    "Claude Desktop",  // ClaudeDesktop
    "Codex",  // Codex
    "Other assistants",  // OtherAssistants
    "Copy the settings and paste them into any app that works with MCP servers.",  // OtherAssistantsHelp
    "Copy Settings",  // CopySettings
    "Copied",  // Copied
    "Another copy of {app} already has VO Duzuduv on. Turn it off there or quit that copy, then try again.",  // AnotherCopyOn
};

// Users are addressed with "du". Quotation marks open low and close high („…“); the closing mark
// is the character that opens a quotation in English, so copying marks between the tables goes
// wrong easily. "Untertitel" is the same in singular and plural, which makes all three caption
// rows equal, while "Clip" and "Clips" differ: 1 gives "1 Clip löschen", 2 gives "2 Clips
// löschen". The gap follows the clip count too, "die Lücke" for one and "die Lücken" for more.
// AssistantsHelp quotes the label of SetUpButton, "Einrichten", so these two rows have to change
// together.
constexpr Table kDeutsch = {
    "VO Duzuduv",  // Title
    "Für diese Sitzung einschalten",  // TurnOnForSession
    "VO Duzuduv ausschalten",  // TurnOff
    "VO Duzuduv-Einstellungen…",  // SettingsEllipsis
    "{client} möchte Folgendes tun",  // ApprovalHeading
    "Dokument: {name}",  // ApprovalDocument
    "Du kannst das danach mit „Rückgängig“ zurücknehmen.",  // ApprovalUndoNote
    "und {count} weitere",  // ApprovalMore
    "Einmal erlauben",  // AllowOnce
    "Für diese Sitzung erlauben",  // AllowForSession
    "Nicht erlauben",  // DontAllow
    "Die Marke „{name}“ bei {at} hinzufügen",  // HeadlineAddMarker
    "Bei {at} teilen",  // HeadlineSplit
    "„{name}“ auf {start} bis {end} trimmen",  // HeadlineTrim
    "„{name}“ nach {at} verschieben",  // HeadlineMove
    "{n} Clip löschen",  // HeadlineDeleteOne
    "{n} Clips löschen",  // HeadlineDeleteFew
    "{n} Clips löschen",  // HeadlineDeleteOther
    "{n} Clip löschen und die Lücke schließen",  // HeadlineDeleteCloseOne
    "{n} Clips löschen und die Lücken schließen",  // HeadlineDeleteCloseFew
    "{n} Clips löschen und die Lücken schließen",  // HeadlineDeleteCloseOther
    "„{name}“ am Schnitt bei {at} hinzufügen",  // HeadlineTransition
    "Die Lautstärke von „{name}“ auf {db} dB setzen",  // HeadlineVolume
    "Den Titel „{text}“ bei {at} hinzufügen",  // HeadlineTitle
    "{n} Untertitel hinzufügen",  // HeadlineCaptionsOne
    "{n} Untertitel hinzufügen",  // HeadlineCaptionsFew
    "{n} Untertitel hinzufügen",  // HeadlineCaptionsOther
    "Als {format} exportieren",  // HeadlineExport
    "{step} (KI)",  // AiStep
    "Marke",  // StepMarker
    "Clip-Einstellung",  // StepClipSetting
    "Untertitel importieren",  // StepImportCaptions
    "Überblendung",  // CrossDissolve
    "Abblende zu Schwarz",  // DipToBlack
    "Abblende zu Weiß",  // DipToWhite
    "Wischen",  // Wipe
    "Schieben",  // Slide
    "Verdrängen",  // Push
    "Iris",  // Iris
    "Zoom",  // Zoom
    "Tonüberblendung",  // Crossfade
    "VO Duzuduv an",  // IndicatorOn
    "{client} arbeitet",  // IndicatorWorking
    "{client} verbunden",  // IndicatorConnected
    "VO Duzuduv ist für diese Sitzung an. Klicke, um zu sehen, wer verbunden ist, oder um es auszuschalten.",  // IndicatorHelp
    "Lass einen KI-Assistenten auf diesem Computer, etwa Claude oder Codex, mit {app} arbeiten. Er kann deine geöffneten Dokumente lesen und die Änderungen vornehmen, die du erlaubst. Jede Änderung lässt sich widerrufen.",  // PageIntro
    "Für diese Sitzung an",  // OnForSession
    "Bleibt an, bis du es ausschaltest oder {app} beendest. Ausschalten trennt sofort.",  // OnForSessionHelp
    "Aus",  // StatusOff
    "Wartet auf einen Assistenten",  // StatusWaiting
    "Verbunden: {clients}",  // StatusConnected
    "VO Duzuduv konnte nicht starten. Versuch es erneut oder starte {app} neu.",  // StatusFailed
    "Änderungen sind bis zum Ende dieser Sitzung ohne Nachfrage erlaubt.",  // AllowedForSession
    "Jedes Mal fragen",  // AskEveryTime
    "Assistenten auf diesem Computer",  // AssistantsHeading
    "„Einrichten“ fügt {app} dem Assistenten hinzu. Starte den Assistenten danach neu.",  // AssistantsHelp
    "Auf diesem Computer nicht gefunden",  // StateNotFound
    "Noch nicht eingerichtet",  // StateNotSetUp
    "Eingerichtet",  // StateSetUp
    "Für {app} in einem anderen Ordner eingerichtet",  // StateElsewhere
    "Seine Einstellungsdatei ließ sich nicht lesen",  // StateUnreadable
    "{app} läuft von einem vorübergehenden Ort, etwa seinem Disk-Image oder einem Download-Ordner. Verschieb es in „Programme“ (unter Windows: installiere es), öffne es von dort und richte dann Assistenten ein.",  // TemporaryPlace
    "Einrichten",  // SetUpButton
    "Aktualisieren",  // UpdateButton
    "Entfernen",  // RemoveButton
    "Fertig. Starte {assistant} neu, um abzuschließen.",  // SetupDone
    "Entfernt. Starte {assistant} neu, um abzuschließen.",  // SetupRemoved
    "Die Einstellungen von {assistant} ließen sich nicht ändern. Sie blieben, wie sie waren.",  // SetupFailed
    "Claude Desktop",  // ClaudeDesktop
    "Codex",  // Codex
    "Andere Assistenten",  // OtherAssistants
    "Kopiere die Einstellungen und füge sie in jede App ein, die mit MCP-Servern arbeitet.",  // OtherAssistantsHelp
    "Einstellungen kopieren",  // CopySettings
    "Kopiert",  // Copied
    "Eine andere Kopie von {app} hat VO Duzuduv bereits eingeschaltet. Schalte es dort aus oder beende diese Kopie und versuch es dann erneut.",  // AnotherCopyOn
};

// Users are addressed with "vous", and action labels are infinitives. Guillemets have a space on
// their inner sides, and a colon has one before it, as in "Document : {name}"; both belong to
// French typography and are not stray blanks. Few and Other are equal, as in English: "Supprimer 1
// clip", then "Supprimer 4 clips", with "le vide" turning into "les vides" alongside. Deleting
// clips is "Supprimer" but undoing an assistant's setup is "Retirer", so the two actions do not
// read alike. AssistantsHelp quotes the SetUpButton label "Configurer" and must follow it if that
// label changes.
constexpr Table kFrancais = {
    "VO Duzuduv",  // Title
    "Activer pour cette session",  // TurnOnForSession
    "Désactiver VO Duzuduv",  // TurnOff
    "Réglages de VO Duzuduv…",  // SettingsEllipsis
    "{client} veut effectuer ceci",  // ApprovalHeading
    "Document : {name}",  // ApprovalDocument
    "Vous pourrez ensuite l’annuler avec Annuler.",  // ApprovalUndoNote
    "et {count} de plus",  // ApprovalMore
    "Autoriser une fois",  // AllowOnce
    "Autoriser pour cette session",  // AllowForSession
    "Ne pas autoriser",  // DontAllow
    "Ajouter le marqueur « {name} » à {at}",  // HeadlineAddMarker
    "Couper à {at}",  // HeadlineSplit
    "Raccourcir « {name} » de {start} à {end}",  // HeadlineTrim
    "Déplacer « {name} » à {at}",  // HeadlineMove
    "Supprimer {n} clip",  // HeadlineDeleteOne
    "Supprimer {n} clips",  // HeadlineDeleteFew
    "Supprimer {n} clips",  // HeadlineDeleteOther
    "Supprimer {n} clip et combler le vide",  // HeadlineDeleteCloseOne
    "Supprimer {n} clips et combler les vides",  // HeadlineDeleteCloseFew
    "Supprimer {n} clips et combler les vides",  // HeadlineDeleteCloseOther
    "Ajouter « {name} » à la coupe à {at}",  // HeadlineTransition
    "Régler le volume de « {name} » à {db} dB",  // HeadlineVolume
    "Ajouter le titre « {text} » à {at}",  // HeadlineTitle
    "Ajouter {n} sous-titre",  // HeadlineCaptionsOne
    "Ajouter {n} sous-titres",  // HeadlineCaptionsFew
    "Ajouter {n} sous-titres",  // HeadlineCaptionsOther
    "Exporter en {format}",  // HeadlineExport
    "{step} (IA)",  // AiStep
    "Marqueur",  // StepMarker
    "Réglage du clip",  // StepClipSetting
    "Importer des sous-titres",  // StepImportCaptions
    "Fondu enchaîné",  // CrossDissolve
    "Fondu au noir",  // DipToBlack
    "Fondu au blanc",  // DipToWhite
    "Volet",  // Wipe
    "Glissement",  // Slide
    "Poussée",  // Push
    "Iris",  // Iris
    "Zoom",  // Zoom
    "Fondu sonore",  // Crossfade
    "VO Duzuduv activé",  // IndicatorOn
    "{client} travaille",  // IndicatorWorking
    "{client} connecté",  // IndicatorConnected
    "VO Duzuduv est activé pour cette session. Cliquez pour voir qui est connecté ou pour le désactiver.",  // IndicatorHelp
    "Laissez un assistant IA de cet ordinateur, comme Claude ou Codex, travailler avec {app}. Il peut lire les documents ouverts et faire les modifications que vous approuvez. Chaque modification peut être annulée.",  // PageIntro
    "Activé pour cette session",  // OnForSession
    "Reste activé jusqu’à ce que vous le désactiviez ou quittiez {app}. Le désactiver déconnecte aussitôt.",  // OnForSessionHelp
    "Désactivé",  // StatusOff
    "En attente d’un assistant",  // StatusWaiting
    "Connecté : {clients}",  // StatusConnected
    "VO Duzuduv n’a pas pu démarrer. Réessayez ou redémarrez {app}.",  // StatusFailed
    "Les modifications sont permises sans demander jusqu’à la fin de cette session.",  // AllowedForSession
    "Toujours demander",  // AskEveryTime
    "Assistants sur cet ordinateur",  // AssistantsHeading
    "« Configurer » ajoute {app} à l’assistant. Redémarrez ensuite l’assistant.",  // AssistantsHelp
    "Introuvable sur cet ordinateur",  // StateNotFound
    "Pas encore configuré",  // StateNotSetUp
    "Configuré",  // StateSetUp
    "Configuré pour {app} dans un autre dossier",  // StateElsewhere
    "Son fichier de réglages n’a pas pu être lu",  // StateUnreadable
    "{app} s’exécute depuis un emplacement temporaire, comme son image disque ou un dossier de téléchargement. Placez-le dans Applications (sous Windows, installez-le), ouvrez-le de là, puis configurez les assistants.",  // TemporaryPlace
    "Configurer",  // SetUpButton
    "Mettre à jour",  // UpdateButton
    "Retirer",  // RemoveButton
    "Terminé. Redémarrez {assistant} pour finir.",  // SetupDone
    "Retiré. Redémarrez {assistant} pour finir.",  // SetupRemoved
    "Les réglages de {assistant} n’ont pas pu être modifiés. Ils sont restés tels quels.",  // SetupFailed
    "Claude Desktop",  // ClaudeDesktop
    "Codex",  // Codex
    "Autres assistants",  // OtherAssistants
    "Copiez les réglages et collez-les dans toute app qui fonctionne avec des serveurs MCP.",  // OtherAssistantsHelp
    "Copier les réglages",  // CopySettings
    "Copié",  // Copied
    "Une autre copie de {app} a déjà activé VO Duzuduv. Désactivez-le dans cette copie ou quittez-la, puis réessayez.",  // AnotherCopyOn
};

// Guillemets stand directly against the quoted text, without the inner spaces of the French table.
// Few and Other are equal here as well: 1 gives "Añadir 1 subtítulo", 2 and 9 give "Añadir 2
// subtítulos" and "Añadir 9 subtítulos". In the rows that also close gaps the noun changes with
// the count, "el hueco" for one and "los huecos" for more. Clips are removed with "Eliminar" and
// an assistant's setup with "Quitar", two words as in English. AssistantsHelp quotes "Configurar",
// the text of SetUpButton, so a new label there means a new help text too.
constexpr Table kEspanol = {
    "VO Duzuduv",  // Title
    "Activar para esta sesión",  // TurnOnForSession
    "Desactivar VO Duzuduv",  // TurnOff
    "Ajustes de VO Duzuduv…",  // SettingsEllipsis
    "{client} quiere hacer esto",  // ApprovalHeading
    "Documento: {name}",  // ApprovalDocument
    "Después puede deshacerlo con Deshacer.",  // ApprovalUndoNote
    "y {count} más",  // ApprovalMore
    "Permitir una vez",  // AllowOnce
    "Permitir en esta sesión",  // AllowForSession
    "No permitir",  // DontAllow
    "Añadir el marcador «{name}» en {at}",  // HeadlineAddMarker
    "Dividir en {at}",  // HeadlineSplit
    "Recortar «{name}» de {start} a {end}",  // HeadlineTrim
    "Mover «{name}» a {at}",  // HeadlineMove
    "Eliminar {n} clip",  // HeadlineDeleteOne
    "Eliminar {n} clips",  // HeadlineDeleteFew
    "Eliminar {n} clips",  // HeadlineDeleteOther
    "Eliminar {n} clip y cerrar el hueco",  // HeadlineDeleteCloseOne
    "Eliminar {n} clips y cerrar los huecos",  // HeadlineDeleteCloseFew
    "Eliminar {n} clips y cerrar los huecos",  // HeadlineDeleteCloseOther
    "Añadir «{name}» en el corte de {at}",  // HeadlineTransition
    "Poner el volumen de «{name}» en {db} dB",  // HeadlineVolume
    "Añadir el título «{text}» en {at}",  // HeadlineTitle
    "Añadir {n} subtítulo",  // HeadlineCaptionsOne
    "Añadir {n} subtítulos",  // HeadlineCaptionsFew
    "Añadir {n} subtítulos",  // HeadlineCaptionsOther
    "Exportar como {format}",  // HeadlineExport
    "{step} (IA)",  // AiStep
    "Marcador",  // StepMarker
    "Ajuste del clip",  // StepClipSetting
    "Importar subtítulos",  // StepImportCaptions
    "Fundido encadenado",  // CrossDissolve
    "Fundido a negro",  // DipToBlack
    "Fundido a blanco",  // DipToWhite
    "Barrido",  // Wipe
    "Deslizamiento",  // Slide
    "Empuje",  // Push
    "Iris",  // Iris
    "Zoom",  // Zoom
    "Fundido de sonido",  // Crossfade
    "VO Duzuduv activado",  // IndicatorOn
    "{client} está trabajando",  // IndicatorWorking
    "{client} conectado",  // IndicatorConnected
    "VO Duzuduv está activado en esta sesión. Haz clic para ver quién está conectado o para desactivarlo.",  // IndicatorHelp
    "Deja que un asistente de IA de este equipo, como Claude o Codex, trabaje con {app}. Puede leer los documentos abiertos y hacer los cambios que apruebes. Cada cambio se puede deshacer.",  // PageIntro
    "Activado en esta sesión",  // OnForSession
    "Sigue activado hasta que lo desactives o salgas de {app}. Al desactivarlo se desconecta al momento.",  // OnForSessionHelp
    "Desactivado",  // StatusOff
    "Esperando a un asistente",  // StatusWaiting
    "Conectado: {clients}",  // StatusConnected
    "VO Duzuduv no pudo iniciarse. Vuelve a intentarlo o reinicia {app}.",  // StatusFailed
    "Los cambios se permiten sin preguntar hasta el final de esta sesión.",  // AllowedForSession
    "Preguntar siempre",  // AskEveryTime
    "Asistentes en este equipo",  // AssistantsHeading
    "«Configurar» añade {app} al asistente. Después reinicia el asistente.",  // AssistantsHelp
    "No se encuentra en este equipo",  // StateNotFound
    "Aún sin configurar",  // StateNotSetUp
    "Configurado",  // StateSetUp
    "Configurado para {app} en otra carpeta",  // StateElsewhere
    "No se pudo leer su archivo de ajustes",  // StateUnreadable
    "{app} se está ejecutando desde un lugar temporal, como su imagen de disco o una carpeta de descargas. Muévelo a Aplicaciones (en Windows, instálalo), ábrelo desde allí y luego configura los asistentes.",  // TemporaryPlace
    "Configurar",  // SetUpButton
    "Actualizar",  // UpdateButton
    "Quitar",  // RemoveButton
    "Listo. Reinicia {assistant} para terminar.",  // SetupDone
    "Quitado. Reinicia {assistant} para terminar.",  // SetupRemoved
    "No se pudieron cambiar los ajustes de {assistant}. Se dejaron como estaban.",  // SetupFailed
    "Claude Desktop",  // ClaudeDesktop
    "Codex",  // Codex
    "Otros asistentes",  // OtherAssistants
    "Copia los ajustes y pégalos en cualquier app que funcione con servidores MCP.",  // OtherAssistantsHelp
    "Copiar ajustes",  // CopySettings
    "Copiado",  // Copied
    "Otra copia de {app} ya tiene VO Duzuduv activado. Desactívalo allí o cierra esa copia y vuelve a intentarlo.",  // AnotherCopyOn
};

// A Hungarian noun stays singular after a number, so the three rows for deleting clips are equal,
// as are the three for captions: "1 klip törlése", "5 klip törlése". Only the gap differs, "a rés"
// for one and "a rések" for more. Endings and articles depend on the sound of the word they belong
// to, which is unknown for a placeholder. The texts therefore write "a(z)" for the article, put
// the ending on a fixed noun ("{app} programot"), or set the value after a colon ("itt: {at}").
// Keep to these patterns when adding a row. Quotations close with ”, not with the mark used in
// German.
constexpr Table kMagyar = {
    "VO Duzuduv",  // Title
    "Bekapcsolás erre a munkamenetre",  // TurnOnForSession
    "VO Duzuduv kikapcsolása",  // TurnOff
    "VO Duzuduv beállításai…",  // SettingsEllipsis
    "{client} ezt szeretné elvégezni",  // ApprovalHeading
    "Dokumentum: {name}",  // ApprovalDocument
    "Ezt utána a Visszavonás paranccsal visszavonhatja.",  // ApprovalUndoNote
    "és még {count}",  // ApprovalMore
    "Engedélyezés egyszer",  // AllowOnce
    "Engedélyezés erre a munkamenetre",  // AllowForSession
    "Nem engedélyezem",  // DontAllow
    "A(z) „{name}” jelölő hozzáadása itt: {at}",  // HeadlineAddMarker
    "Felosztás itt: {at}",  // HeadlineSplit
    "„{name}” vágása: {start} – {end}",  // HeadlineTrim
    "„{name}” áthelyezése ide: {at}",  // HeadlineMove
    "{n} klip törlése",  // HeadlineDeleteOne
    "{n} klip törlése",  // HeadlineDeleteFew
    "{n} klip törlése",  // HeadlineDeleteOther
    "{n} klip törlése és a rés bezárása",  // HeadlineDeleteCloseOne
    "{n} klip törlése és a rések bezárása",  // HeadlineDeleteCloseFew
    "{n} klip törlése és a rések bezárása",  // HeadlineDeleteCloseOther
    "„{name}” hozzáadása a vágásnál: {at}",  // HeadlineTransition
    "„{name}” hangerejének beállítása: {db} dB",  // HeadlineVolume
    "A(z) „{text}” felirat hozzáadása itt: {at}",  // HeadlineTitle
    "{n} felirat hozzáadása",  // HeadlineCaptionsOne
    "{n} felirat hozzáadása",  // HeadlineCaptionsFew
    "{n} felirat hozzáadása",  // HeadlineCaptionsOther
    "Exportálás mint {format}",  // HeadlineExport
    "{step} (MI)",  // AiStep
    "Jelölő",  // StepMarker
    "Klipbeállítás",  // StepClipSetting
    "Feliratok importálása",  // StepImportCaptions
    "Áttűnés",  // CrossDissolve
    "Elsötétítés",  // DipToBlack
    "Kifehérítés",  // DipToWhite
    "Törlés",  // Wipe
    "Csúsztatás",  // Slide
    "Tolás",  // Push
    "Írisz",  // Iris
    "Nagyítás",  // Zoom
    "Hangáttűnés",  // Crossfade
    "VO Duzuduv bekapcsolva",  // IndicatorOn
    "{client} dolgozik",  // IndicatorWorking
    "{client} csatlakozott",  // IndicatorConnected
    "A VO Duzuduv ebben a munkamenetben be van kapcsolva. Kattintson, hogy lássa, ki csatlakozott, vagy hogy kikapcsolja.",  // IndicatorHelp
    "Engedje, hogy egy mesterségesintelligencia-asszisztens ezen a gépen, például a Claude vagy a Codex, dolgozzon a(z) {app} programmal. Elolvashatja a megnyitott dokumentumokat, és elvégezheti a jóváhagyott módosításokat. Minden módosítás visszavonható.",  // PageIntro
    "Bekapcsolva erre a munkamenetre",  // OnForSession
    "Bekapcsolva marad, amíg ki nem kapcsolja vagy ki nem lép a(z) {app} programból. Kikapcsoláskor azonnal bont.",  // OnForSessionHelp
    "Kikapcsolva",  // StatusOff
    "Asszisztensre vár",  // StatusWaiting
    "Csatlakozva: {clients}",  // StatusConnected
    "A VO Duzuduv nem indult el. Próbálja újra, vagy indítsa újra a(z) {app} programot.",  // StatusFailed
    "A módosítások kérdés nélkül engedélyezettek a munkamenet végéig.",  // AllowedForSession
    "Kérdezzen mindig",  // AskEveryTime
    "Asszisztensek ezen a számítógépen",  // AssistantsHeading
    "A Beállítás hozzáadja a(z) {app} programot az asszisztenshez. Utána indítsa újra az asszisztenst.",  // AssistantsHelp
    "Nem található ezen a számítógépen",  // StateNotFound
    "Még nincs beállítva",  // StateNotSetUp
    "Beállítva",  // StateSetUp
    "Egy másik mappában lévő {app} programhoz beállítva",  // StateElsewhere
    "A beállításfájlja nem olvasható",  // StateUnreadable
    "A(z) {app} ideiglenes helyről fut, például a lemezképéről vagy egy letöltési mappából. Helyezze át az Alkalmazások közé (Windowson telepítse), nyissa meg onnan, majd állítsa be az asszisztenseket.",  // TemporaryPlace
    "Beállítás",  // SetUpButton
    "Frissítés",  // UpdateButton
    "Eltávolítás",  // RemoveButton
    "Kész. A befejezéshez indítsa újra: {assistant}.",  // SetupDone
    "Eltávolítva. A befejezéshez indítsa újra: {assistant}.",  // SetupRemoved
    "{assistant} beállításai nem módosíthatók. Változatlanok maradtak.",  // SetupFailed
    "Claude Desktop",  // ClaudeDesktop
    "Codex",  // Codex
    "Más asszisztensek",  // OtherAssistants
    "Másolja ki a beállításokat, és illessze be bármely alkalmazásba, amely MCP-kiszolgálókkal működik.",  // OtherAssistantsHelp
    "Beállítások másolása",  // CopySettings
    "Másolva",  // Copied
    "A(z) {app} egy másik példányában már be van kapcsolva a VO Duzuduv. Kapcsolja ki ott, vagy lépjen ki abból a példányból, majd próbálja újra.",  // AnotherCopyOn
};

// Slovak uses all three count forms, so the Few rows are not copies here: 1 gives "Odstrániť 1
// klip", 3 gives "Odstrániť 3 klipy", 5 gives "Odstrániť 5 klipov". Captions go the same way with
// titulok, titulky and titulkov. In the rows that close gaps, Few and Other differ only in the
// word for the clips, as "medzery" serves both. ApprovalMore puts its number in brackets, "a
// ďalšie ({count})", so that no word has to agree with it. PageIntro says "s aplikáciou {app}",
// where the fixed noun takes the case ending and the inserted name can stay as it is.
constexpr Table kSlovencina = {
    "VO Duzuduv",  // Title
    "Zapnúť pre túto reláciu",  // TurnOnForSession
    "Vypnúť VO Duzuduv",  // TurnOff
    "Nastavenia VO Duzuduv…",  // SettingsEllipsis
    "{client} chce urobiť toto",  // ApprovalHeading
    "Dokument: {name}",  // ApprovalDocument
    "Neskôr to môžete vrátiť príkazom Späť.",  // ApprovalUndoNote
    "a ďalšie ({count})",  // ApprovalMore
    "Povoliť raz",  // AllowOnce
    "Povoliť pre túto reláciu",  // AllowForSession
    "Nepovoliť",  // DontAllow
    "Pridať značku „{name}“ v čase {at}",  // HeadlineAddMarker
    "Rozdeliť v čase {at}",  // HeadlineSplit
    "Orezať „{name}“ na {start} až {end}",  // HeadlineTrim
    "Presunúť „{name}“ na {at}",  // HeadlineMove
    "Odstrániť {n} klip",  // HeadlineDeleteOne
    "Odstrániť {n} klipy",  // HeadlineDeleteFew
    "Odstrániť {n} klipov",  // HeadlineDeleteOther
    "Odstrániť {n} klip a zavrieť medzeru",  // HeadlineDeleteCloseOne
    "Odstrániť {n} klipy a zavrieť medzery",  // HeadlineDeleteCloseFew
    "Odstrániť {n} klipov a zavrieť medzery",  // HeadlineDeleteCloseOther
    "Pridať „{name}“ na strih v čase {at}",  // HeadlineTransition
    "Nastaviť hlasitosť „{name}“ na {db} dB",  // HeadlineVolume
    "Pridať titulok „{text}“ v čase {at}",  // HeadlineTitle
    "Pridať {n} titulok",  // HeadlineCaptionsOne
    "Pridať {n} titulky",  // HeadlineCaptionsFew
    "Pridať {n} titulkov",  // HeadlineCaptionsOther
    "Exportovať ako {format}",  // HeadlineExport
    "{step} (AI)",  // AiStep
    "Značka",  // StepMarker
    "Nastavenie klipu",  // StepClipSetting
    "Import titulkov",  // StepImportCaptions
    "Prelínanie",  // CrossDissolve
    "Stmievanie do čiernej",  // DipToBlack
    "Stmievanie do bielej",  // DipToWhite
    "Stieranie",  // Wipe
    "Posun",  // Slide
    "Vytlačenie",  // Push
    "Clona",  // Iris
    "Priblíženie",  // Zoom
    "Prelínanie zvuku",  // Crossfade
    "VO Duzuduv zapnuté",  // IndicatorOn
    "{client} pracuje",  // IndicatorWorking
    "{client} pripojený",  // IndicatorConnected
    "VO Duzuduv je pre túto reláciu zapnuté. Kliknite a uvidíte, kto je pripojený, alebo ho vypnite.",  // IndicatorHelp
    "Nechajte asistenta AI na tomto počítači, napríklad Claude alebo Codex, pracovať s aplikáciou {app}. Môže čítať otvorené dokumenty a robiť zmeny, ktoré schválite. Každú zmenu možno vrátiť.",  // PageIntro
    "Zapnuté pre túto reláciu",  // OnForSession
    "Zostane zapnuté, kým ho nevypnete alebo neukončíte {app}. Vypnutie hneď odpojí.",  // OnForSessionHelp
    "Vypnuté",  // StatusOff
    "Čaká sa na asistenta",  // StatusWaiting
    "Pripojené: {clients}",  // StatusConnected
    "VO Duzuduv sa nepodarilo spustiť. Skúste to znova alebo reštartujte {app}.",  // StatusFailed
    "Zmeny sú povolené bez pýtania až do konca tejto relácie.",  // AllowedForSession
    "Pýtať sa zakaždým",  // AskEveryTime
    "Asistenti na tomto počítači",  // AssistantsHeading
    "Nastaviť pridá {app} do asistenta. Potom asistenta reštartujte.",  // AssistantsHelp
    "Na tomto počítači sa nenašiel",  // StateNotFound
    "Ešte nie je nastavený",  // StateNotSetUp
    "Nastavený",  // StateSetUp
    "Nastavený pre {app} v inom priečinku",  // StateElsewhere
    "Jeho súbor nastavení sa nedal prečítať",  // StateUnreadable
    "{app} beží z dočasného miesta, napríklad zo svojho obrazu disku alebo priečinka so stiahnutými súbormi. Presuňte ho do Aplikácií (vo Windows ho nainštalujte), otvorte ho odtiaľ a potom nastavte asistentov.",  // TemporaryPlace
    "Nastaviť",  // SetUpButton
    "Aktualizovať",  // UpdateButton
    "Odstrániť",  // RemoveButton
    "Hotovo. Na dokončenie reštartujte {assistant}.",  // SetupDone
    "Odstránené. Na dokončenie reštartujte {assistant}.",  // SetupRemoved
    "Nastavenia {assistant} sa nedali zmeniť. Zostali, ako boli.",  // SetupFailed
    "Claude Desktop",  // ClaudeDesktop
    "Codex",  // Codex
    "Ďalší asistenti",  // OtherAssistants
    "Skopírujte nastavenia a vložte ich do ľubovoľnej aplikácie, ktorá pracuje so servermi MCP.",  // OtherAssistantsHelp
    "Kopírovať nastavenia",  // CopySettings
    "Skopírované",  // Copied
    "Iná kópia {app} už má VO Duzuduv zapnutý. Vypnite ho tam alebo ukončite tú kópiu a potom to skúste znova.",  // AnotherCopyOn
};

// Romanian also has three different count forms, and Other is the one with "de": 1 gives "Șterge 1
// clip", 5 gives "Șterge 5 clipuri", 20 gives "Șterge 20 de clipuri". The "de" is grammar, needed
// from 20 on, and must not be dropped to make the row match Few. Captions follow the same pattern
// with subtitrare, subtitrări and "de subtitrări". Action labels use the short imperative
// ("Permite", "Elimină"), while full sentences address the user in the polite plural ("Puteți",
// "Reporniți"). AssistantsHelp begins with the SetUpButton label "Configurează", without quotation
// marks, so the two rows depend on each other.
constexpr Table kRomana = {
    "VO Duzuduv",  // Title
    "Activează pentru această sesiune",  // TurnOnForSession
    "Dezactivează VO Duzuduv",  // TurnOff
    "Setări VO Duzuduv…",  // SettingsEllipsis
    "{client} vrea să facă următoarele",  // ApprovalHeading
    "Document: {name}",  // ApprovalDocument
    "Puteți anula ulterior cu Anulare.",  // ApprovalUndoNote
    "și încă {count}",  // ApprovalMore
    "Permite o dată",  // AllowOnce
    "Permite pentru această sesiune",  // AllowForSession
    "Nu permite",  // DontAllow
    "Adaugă marcajul „{name}” la {at}",  // HeadlineAddMarker
    "Taie la {at}",  // HeadlineSplit
    "Scurtează „{name}” la {start} – {end}",  // HeadlineTrim
    "Mută „{name}” la {at}",  // HeadlineMove
    "Șterge {n} clip",  // HeadlineDeleteOne
    "Șterge {n} clipuri",  // HeadlineDeleteFew
    "Șterge {n} de clipuri",  // HeadlineDeleteOther
    "Șterge {n} clip și închide golul",  // HeadlineDeleteCloseOne
    "Șterge {n} clipuri și închide golurile",  // HeadlineDeleteCloseFew
    "Șterge {n} de clipuri și închide golurile",  // HeadlineDeleteCloseOther
    "Adaugă „{name}” la tăietura de la {at}",  // HeadlineTransition
    "Setează volumul „{name}” la {db} dB",  // HeadlineVolume
    "Adaugă titlul „{text}” la {at}",  // HeadlineTitle
    "Adaugă {n} subtitrare",  // HeadlineCaptionsOne
    "Adaugă {n} subtitrări",  // HeadlineCaptionsFew
    "Adaugă {n} de subtitrări",  // HeadlineCaptionsOther
    "Exportă ca {format}",  // HeadlineExport
    "{step} (AI)",  // AiStep
    "Marcaj",  // StepMarker
    "Setare clip",  // StepClipSetting
    "Importă subtitrări",  // StepImportCaptions
    "Dizolvare",  // CrossDissolve
    "Estompare în negru",  // DipToBlack
    "Estompare în alb",  // DipToWhite
    "Ștergere",  // Wipe
    "Glisare",  // Slide
    "Împingere",  // Push
    "Iris",  // Iris
    "Zoom",  // Zoom
    "Tranziție de sunet",  // Crossfade
    "VO Duzuduv pornit",  // IndicatorOn
    "{client} lucrează",  // IndicatorWorking
    "{client} conectat",  // IndicatorConnected
    "VO Duzuduv este pornit pentru această sesiune. Faceți clic ca să vedeți cine este conectat sau ca să îl opriți.",  // IndicatorHelp
    "Lăsați un asistent AI de pe acest computer, precum Claude sau Codex, să lucreze cu {app}. Poate citi documentele deschise și poate face modificările pe care le aprobați. Orice modificare poate fi anulată.",  // PageIntro
    "Pornit pentru această sesiune",  // OnForSession
    "Rămâne pornit până îl opriți sau închideți {app}. Oprirea deconectează imediat.",  // OnForSessionHelp
    "Oprit",  // StatusOff
    "Se așteaptă un asistent",  // StatusWaiting
    "Conectat: {clients}",  // StatusConnected
    "VO Duzuduv nu a putut porni. Încercați din nou sau reporniți {app}.",  // StatusFailed
    "Modificările sunt permise fără întrebare până la sfârșitul sesiunii.",  // AllowedForSession
    "Întreabă de fiecare dată",  // AskEveryTime
    "Asistenți pe acest computer",  // AssistantsHeading
    "Configurează adaugă {app} la asistent. Apoi reporniți asistentul.",  // AssistantsHelp
    "Negăsit pe acest computer",  // StateNotFound
    "Încă neconfigurat",  // StateNotSetUp
    "Configurat",  // StateSetUp
    "Configurat pentru {app} din alt dosar",  // StateElsewhere
    "Fișierul său de setări nu a putut fi citit",  // StateUnreadable
    "{app} rulează dintr-un loc temporar, cum ar fi imaginea de disc sau un dosar de descărcări. Mutați-l în Aplicații (pe Windows, instalați-l), deschideți-l de acolo, apoi configurați asistenții.",  // TemporaryPlace
    "Configurează",  // SetUpButton
    "Actualizează",  // UpdateButton
    "Elimină",  // RemoveButton
    "Gata. Reporniți {assistant} pentru a termina.",  // SetupDone
    "Eliminat. Reporniți {assistant} pentru a termina.",  // SetupRemoved
    "Setările {assistant} nu au putut fi schimbate. Au rămas cum erau.",  // SetupFailed
    "Claude Desktop",  // ClaudeDesktop
    "Codex",  // Codex
    "Alți asistenți",  // OtherAssistants
    "Copiați setările și lipiți-le în orice aplicație care lucrează cu servere MCP.",  // OtherAssistantsHelp
    "Copiază setările",  // CopySettings
    "Copiat",  // Copied
    "O altă copie a {app} are deja VO Duzuduv pornit. Opriți-l acolo sau închideți acea copie, apoi încercați din nou.",  // AnotherCopyOn
};
// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

// Stops the build when first_bad_entry() finds something to object to in the tables. Its result is
// passed as a template argument, which forces it to be computed during compilation and makes it
// part of the type name, so a compiler that prints the failing type also shows which result caused
// the failure. kTables holds pointers, which can be constants because the tables have static
// storage, and it saves copying the tables for the check. A table that is not listed in kTables is
// not looked at, even if a record below uses it.
static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

// The languages stand in the same order as in kTables, so a position means the same language in
// both lists; reorder or extend them together. This list is written separately from the checked
// one, and the compiler does not compare the two. The definition is outside the unnamed namespace
// because constexpr alone gives a namespace-scope variable internal linkage; an earlier extern
// declaration is what makes it visible to other translation units. The doubled outer braces are
// for std::array and the plain array inside it, and each inner pair builds one record from one
// table.
constexpr std::array<AssistantMessages, kLanguageCount> kAssistantRecords = {{
    {kEnglish}, {kDeutsch}, {kFrancais}, {kEspanol}, {kMagyar}, {kSlovencina}, {kRomana},
}};

}  // namespace l10n
