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
};

constexpr Table kDeutsch = {
    "VO Duzuduv",  // Title
    "Für diese Sitzung einschalten",  // TurnOnForSession
    "VO Duzuduv ausschalten",  // TurnOff
    "VO Duzuduv-Einstellungen…",  // SettingsEllipsis
};

constexpr Table kFrancais = {
    "VO Duzuduv",  // Title
    "Activer pour cette session",  // TurnOnForSession
    "Désactiver VO Duzuduv",  // TurnOff
    "Réglages de VO Duzuduv…",  // SettingsEllipsis
};

constexpr Table kEspanol = {
    "VO Duzuduv",  // Title
    "Activar para esta sesión",  // TurnOnForSession
    "Desactivar VO Duzuduv",  // TurnOff
    "Ajustes de VO Duzuduv…",  // SettingsEllipsis
};

constexpr Table kMagyar = {
    "VO Duzuduv",  // Title
    "Bekapcsolás erre a munkamenetre",  // TurnOnForSession
    "VO Duzuduv kikapcsolása",  // TurnOff
    "VO Duzuduv beállításai…",  // SettingsEllipsis
};

constexpr Table kSlovencina = {
    "VO Duzuduv",  // Title
    "Zapnúť pre túto reláciu",  // TurnOnForSession
    "Vypnúť VO Duzuduv",  // TurnOff
    "Nastavenia VO Duzuduv…",  // SettingsEllipsis
};

constexpr Table kRomana = {
    "VO Duzuduv",  // Title
    "Activează pentru această sesiune",  // TurnOnForSession
    "Dezactivează VO Duzuduv",  // TurnOff
    "Setări VO Duzuduv…",  // SettingsEllipsis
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
