#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kAssistantTextCount>;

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
};

constexpr Table kDeutsch = {
    "VO Duzuduv",  // Title
    "Für diese Sitzung einschalten",  // TurnOnForSession
    "VO Duzuduv ausschalten",  // TurnOff
    "VO Duzuduv-Einstellungen…",  // SettingsEllipsis
    "{client} möchte Folgendes tun",  // ApprovalHeading
    "Dokument: {name}",  // ApprovalDocument
    "Sie können das danach mit „Rückgängig“ zurücknehmen.",  // ApprovalUndoNote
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
};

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
};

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
};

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
};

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
};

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
};
// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

constexpr std::array<AssistantMessages, kLanguageCount> kAssistantRecords = {{
    {kEnglish}, {kDeutsch}, {kFrancais}, {kEspanol}, {kMagyar}, {kSlovencina}, {kRomana},
}};

}  // namespace l10n
