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
};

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
};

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
};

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
};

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
};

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
};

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
