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
    "Aurora Trip",  // DemoProjectName
    "Over the fjord",  // DemoShot1
    "The green curtain",  // DemoShot2
    "Light on the lake",  // DemoShot3
    "Dawn",  // DemoShot4
    "Narrator",  // DemoNarrator
    "Music",  // DemoMusic
    "We drove north until the roads ran out.",  // DemoCaption1
    "Then the sky began to move.",  // DemoCaption2
    "Green light, folding like a curtain over the water.",  // DemoCaption3
    "By dawn, it was gone. We are going back.",  // DemoCaption4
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
    "Polarlichtreise",  // DemoProjectName
    "Über dem Fjord",  // DemoShot1
    "Der grüne Vorhang",  // DemoShot2
    "Licht auf dem See",  // DemoShot3
    "Morgendämmerung",  // DemoShot4
    "Erzähler",  // DemoNarrator
    "Musik",  // DemoMusic
    "Wir fuhren nach Norden, bis die Straßen endeten.",  // DemoCaption1
    "Dann begann der Himmel sich zu bewegen.",  // DemoCaption2
    "Grünes Licht, das sich wie ein Vorhang über das Wasser legte.",  // DemoCaption3
    "Bei Tagesanbruch war es verschwunden. Wir kommen wieder.",  // DemoCaption4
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
    "Voyage sous l'aurore",  // DemoProjectName
    "Au-dessus du fjord",  // DemoShot1
    "Le rideau vert",  // DemoShot2
    "Lumière sur le lac",  // DemoShot3
    "L'aube",  // DemoShot4
    "Narrateur",  // DemoNarrator
    "Musique",  // DemoMusic
    "Nous avons roulé vers le nord jusqu'au bout des routes.",  // DemoCaption1
    "Puis le ciel s'est mis à bouger.",  // DemoCaption2
    "Une lumière verte, pliée comme un rideau au-dessus de l'eau.",  // DemoCaption3
    "À l'aube, tout avait disparu. Nous y retournerons.",  // DemoCaption4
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
    "Viaje a la aurora",  // DemoProjectName
    "Sobre el fiordo",  // DemoShot1
    "La cortina verde",  // DemoShot2
    "Luz sobre el lago",  // DemoShot3
    "Amanecer",  // DemoShot4
    "Narrador",  // DemoNarrator
    "Música",  // DemoMusic
    "Condujimos hacia el norte hasta que se acabaron las carreteras.",  // DemoCaption1
    "Entonces el cielo empezó a moverse.",  // DemoCaption2
    "Luz verde, plegándose como una cortina sobre el agua.",  // DemoCaption3
    "Al amanecer se había ido. Volveremos.",  // DemoCaption4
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
    "Sarkifény-túra",  // DemoProjectName
    "A fjord felett",  // DemoShot1
    "A zöld függöny",  // DemoShot2
    "Fény a tavon",  // DemoShot3
    "Hajnal",  // DemoShot4
    "Narrátor",  // DemoNarrator
    "Zene",  // DemoMusic
    "Észak felé autóztunk, amíg el nem fogytak az utak.",  // DemoCaption1
    "Aztán megmozdult az ég.",  // DemoCaption2
    "Zöld fény, amely függönyként hullámzott a víz felett.",  // DemoCaption3
    "Hajnalra eltűnt. Visszamegyünk.",  // DemoCaption4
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
    "Výlet za polárnou žiarou",  // DemoProjectName
    "Nad fjordom",  // DemoShot1
    "Zelená opona",  // DemoShot2
    "Svetlo na jazere",  // DemoShot3
    "Úsvit",  // DemoShot4
    "Rozprávač",  // DemoNarrator
    "Hudba",  // DemoMusic
    "Šli sme na sever, kým sa neskončili cesty.",  // DemoCaption1
    "Potom sa obloha začala hýbať.",  // DemoCaption2
    "Zelené svetlo sa vlnilo ako opona nad vodou.",  // DemoCaption3
    "Na úsvite bolo preč. Vrátime sa.",  // DemoCaption4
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
    "Călătorie spre aurora",  // DemoProjectName
    "Deasupra fiordului",  // DemoShot1
    "Cortina verde",  // DemoShot2
    "Lumină pe lac",  // DemoShot3
    "Zori",  // DemoShot4
    "Narator",  // DemoNarrator
    "Muzică",  // DemoMusic
    "Am condus spre nord până s-au terminat drumurile.",  // DemoCaption1
    "Apoi cerul a început să se miște.",  // DemoCaption2
    "Lumină verde, pliindu-se ca o cortină deasupra apei.",  // DemoCaption3
    "În zori dispăruse. Ne vom întoarce.",  // DemoCaption4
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
