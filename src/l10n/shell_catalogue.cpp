#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kShellTextCount>;

constexpr Table kEnglish = {
    "About {app}",  // AboutApp
    "Hide {app}",   // HideApp
    "Hide Others",  // HideOthers
    "Show All",     // ShowAll
    "Quit {app}",   // QuitApp
};

constexpr Table kDeutsch = {
    "Über {app}",         // AboutApp
    "{app} ausblenden",   // HideApp
    "Andere ausblenden",  // HideOthers
    "Alle einblenden",    // ShowAll
    "{app} beenden",      // QuitApp
};

constexpr Table kFrancais = {
    "À propos de {app}",   // AboutApp
    "Masquer {app}",       // HideApp
    "Masquer les autres",  // HideOthers
    "Tout afficher",       // ShowAll
    "Quitter {app}",       // QuitApp
};

constexpr Table kEspanol = {
    "Acerca de {app}",  // AboutApp
    "Ocultar {app}",    // HideApp
    "Ocultar otros",    // HideOthers
    "Mostrar todo",     // ShowAll
    "Salir de {app}",   // QuitApp
};

constexpr Table kMagyar = {
    "Névjegy: {app}",         // AboutApp
    "Elrejtés: {app}",        // HideApp
    "Többi elrejtése",        // HideOthers
    "Összes megjelenítése",   // ShowAll
    "Kilépés: {app}",         // QuitApp
};

constexpr Table kSlovencina = {
    "O aplikácii {app}",  // AboutApp
    "Skryť {app}",        // HideApp
    "Skryť ostatné",      // HideOthers
    "Zobraziť všetko",    // ShowAll
    "Ukončiť {app}",      // QuitApp
};

constexpr Table kRomana = {
    "Despre {app}",        // AboutApp
    "Ascunde {app}",       // HideApp
    "Ascunde celelalte",   // HideOthers
    "Afișează tot",        // ShowAll
    "Ieși din {app}",      // QuitApp
};
// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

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
