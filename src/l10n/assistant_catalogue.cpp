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
