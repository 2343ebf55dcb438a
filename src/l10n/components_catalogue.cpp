#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kComponentsTextCount>;

constexpr Table kEnglish = {
    "OK",      // Ok
    "Cancel",  // Cancel
    "Close",   // Close
    "Menu",    // Menu
};

constexpr Table kDeutsch = {
    "OK",         // Ok
    "Abbrechen",  // Cancel
    "Schließen",  // Close
    "Menü",       // Menu
};

constexpr Table kFrancais = {
    "OK",       // Ok
    "Annuler",  // Cancel
    "Fermer",   // Close
    "Menu",     // Menu
};

constexpr Table kEspanol = {
    "Aceptar",   // Ok
    "Cancelar",  // Cancel
    "Cerrar",    // Close
    "Menú",      // Menu
};

constexpr Table kMagyar = {
    "OK",        // Ok
    "Mégse",     // Cancel
    "Bezárás",   // Close
    "Menü",      // Menu
};

constexpr Table kSlovencina = {
    "OK",       // Ok
    "Zrušiť",   // Cancel
    "Zavrieť",  // Close
    "Ponuka",   // Menu
};

constexpr Table kRomana = {
    "OK",         // Ok
    "Anulare",    // Cancel
    "Închidere",  // Close
    "Meniu",      // Menu
};
// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

constexpr std::array<ComponentsMessages, kLanguageCount> kComponentsRecords = {{
    {kEnglish},
    {kDeutsch},
    {kFrancais},
    {kEspanol},
    {kMagyar},
    {kSlovencina},
    {kRomana},
}};

}  // namespace l10n
