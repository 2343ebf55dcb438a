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
    "Reset",  // Reset
    "Type a number, or a sum such as 12+4 or 50%.",  // EntryHint
    "Also called: {name}",  // AlsoCalled
    "Close tab",  // CloseTab
    "Not saved",  // NotSaved
    "More",  // More
    "Dismiss",  // Dismiss
    "Step {current} of {total}",  // StepOf
    "Next",  // Next
    "Back",  // Back
    "Done",  // Done
    "Skip tour",  // SkipTour
    "Close the guide",  // CloseGuide
};

constexpr Table kDeutsch = {
    "OK",         // Ok
    "Abbrechen",  // Cancel
    "Schließen",  // Close
    "Menü",       // Menu
    "Zurücksetzen",  // Reset
    "Gib eine Zahl ein oder eine Rechnung wie 12+4 oder 50%.",  // EntryHint
    "Auch genannt: {name}",  // AlsoCalled
    "Tab schließen",  // CloseTab
    "Nicht gespeichert",  // NotSaved
    "Mehr",  // More
    "Schließen",  // Dismiss
    "Schritt {current} von {total}",  // StepOf
    "Weiter",  // Next
    "Zurück",  // Back
    "Fertig",  // Done
    "Tour überspringen",  // SkipTour
    "Anleitung schließen",  // CloseGuide
};

constexpr Table kFrancais = {
    "OK",       // Ok
    "Annuler",  // Cancel
    "Fermer",   // Close
    "Menu",     // Menu
    "Réinitialiser",  // Reset
    "Saisissez un nombre, ou un calcul comme 12+4 ou 50%.",  // EntryHint
    "Aussi appelé : {name}",  // AlsoCalled
    "Fermer l’onglet",  // CloseTab
    "Non enregistré",  // NotSaved
    "Plus",  // More
    "Ignorer",  // Dismiss
    "Étape {current} sur {total}",  // StepOf
    "Suivant",  // Next
    "Retour",  // Back
    "Terminé",  // Done
    "Passer la visite",  // SkipTour
    "Fermer le guide",  // CloseGuide
};

constexpr Table kEspanol = {
    "Aceptar",   // Ok
    "Cancelar",  // Cancel
    "Cerrar",    // Close
    "Menú",      // Menu
    "Restablecer",  // Reset
    "Escriba un número, o una suma como 12+4 o 50%.",  // EntryHint
    "También llamado: {name}",  // AlsoCalled
    "Cerrar pestaña",  // CloseTab
    "Sin guardar",  // NotSaved
    "Más",  // More
    "Descartar",  // Dismiss
    "Paso {current} de {total}",  // StepOf
    "Siguiente",  // Next
    "Atrás",  // Back
    "Listo",  // Done
    "Omitir recorrido",  // SkipTour
    "Cerrar la guía",  // CloseGuide
};

constexpr Table kMagyar = {
    "OK",        // Ok
    "Mégse",     // Cancel
    "Bezárás",   // Close
    "Menü",      // Menu
    "Visszaállítás",  // Reset
    "Írjon be egy számot vagy egy műveletet, például 12+4 vagy 50%.",  // EntryHint
    "Más néven: {name}",  // AlsoCalled
    "Lap bezárása",  // CloseTab
    "Nincs mentve",  // NotSaved
    "Továbbiak",  // More
    "Elvetés",  // Dismiss
    "{current}. lépés / {total}",  // StepOf
    "Tovább",  // Next
    "Vissza",  // Back
    "Kész",  // Done
    "Bemutató kihagyása",  // SkipTour
    "Útmutató bezárása",  // CloseGuide
};

constexpr Table kSlovencina = {
    "OK",       // Ok
    "Zrušiť",   // Cancel
    "Zavrieť",  // Close
    "Ponuka",   // Menu
    "Obnoviť",  // Reset
    "Zadajte číslo alebo výpočet, napríklad 12+4 alebo 50%.",  // EntryHint
    "Nazýva sa aj: {name}",  // AlsoCalled
    "Zavrieť kartu",  // CloseTab
    "Neuložené",  // NotSaved
    "Viac",  // More
    "Zavrieť",  // Dismiss
    "Krok {current} z {total}",  // StepOf
    "Ďalej",  // Next
    "Späť",  // Back
    "Hotovo",  // Done
    "Preskočiť prehliadku",  // SkipTour
    "Zavrieť sprievodcu",  // CloseGuide
};

constexpr Table kRomana = {
    "OK",         // Ok
    "Anulare",    // Cancel
    "Închidere",  // Close
    "Meniu",      // Menu
    "Resetează",  // Reset
    "Scrieți un număr sau un calcul precum 12+4 sau 50%.",  // EntryHint
    "Numit și: {name}",  // AlsoCalled
    "Închide fila",  // CloseTab
    "Nesalvat",  // NotSaved
    "Mai multe",  // More
    "Închide",  // Dismiss
    "Pasul {current} din {total}",  // StepOf
    "Înainte",  // Next
    "Înapoi",  // Back
    "Gata",  // Done
    "Omite turul",  // SkipTour
    "Închide ghidul",  // CloseGuide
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
