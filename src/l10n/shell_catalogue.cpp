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
    "{app} is up to date",  // UpToDateTitle
    "Version {version} is the newest one.",  // UpToDateDetail
    "Couldn’t check for updates",  // CheckFailedTitle
    "Check your internet connection and try again.",  // CheckFailedDetail
    "This version doesn’t check for updates.",  // NoUpdateChecks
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
    "{app} ist auf dem neuesten Stand",  // UpToDateTitle
    "Version {version} ist die neueste.",  // UpToDateDetail
    "Die Suche nach Updates ist fehlgeschlagen",  // CheckFailedTitle
    "Prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.",  // CheckFailedDetail
    "Diese Version sucht nicht nach Updates.",  // NoUpdateChecks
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
    "{app} est à jour",  // UpToDateTitle
    "La version {version} est la plus récente.",  // UpToDateDetail
    "Impossible de rechercher des mises à jour",  // CheckFailedTitle
    "Vérifiez votre connexion Internet et réessayez.",  // CheckFailedDetail
    "Cette version ne recherche pas de mises à jour.",  // NoUpdateChecks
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
    "{app} está actualizado",  // UpToDateTitle
    "La versión {version} es la más reciente.",  // UpToDateDetail
    "No se pudieron buscar actualizaciones",  // CheckFailedTitle
    "Compruebe su conexión a Internet e inténtelo de nuevo.",  // CheckFailedDetail
    "Esta versión no busca actualizaciones.",  // NoUpdateChecks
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
    "A(z) {app} naprakész",  // UpToDateTitle
    "A(z) {version} a legújabb verzió.",  // UpToDateDetail
    "Nem sikerült frissítéseket keresni",  // CheckFailedTitle
    "Ellenőrizze az internetkapcsolatot, és próbálja újra.",  // CheckFailedDetail
    "Ez a verzió nem keres frissítéseket.",  // NoUpdateChecks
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
    "{app} je aktuálna",  // UpToDateTitle
    "Verzia {version} je najnovšia.",  // UpToDateDetail
    "Aktualizácie sa nepodarilo vyhľadať",  // CheckFailedTitle
    "Skontrolujte pripojenie na internet a skúste to znova.",  // CheckFailedDetail
    "Táto verzia nevyhľadáva aktualizácie.",  // NoUpdateChecks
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
    "{app} este actualizat",  // UpToDateTitle
    "Versiunea {version} este cea mai nouă.",  // UpToDateDetail
    "Nu s-a putut căuta o actualizare",  // CheckFailedTitle
    "Verificați conexiunea la internet și încercați din nou.",  // CheckFailedDetail
    "Această versiune nu caută actualizări.",  // NoUpdateChecks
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
