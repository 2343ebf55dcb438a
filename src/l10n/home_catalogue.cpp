#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kHomeTextCount>;

constexpr Table kEnglish = {
    "Home",  // NavHome
    "Templates",  // NavTemplates
    "Samples",  // NavSamples
    "Learn",  // NavLearn
    "Settings",  // NavSettings
    "Version {version}",  // VersionLine
    "What would you like to do?",  // HomeTitle
    "Pick a task and {app} guides you through it, or start from scratch.",  // HomeLine
    "Search tasks, templates and files",  // SearchTasksTemplatesFiles
    "Search tasks and files",  // SearchTasksFiles
    "Start from a template",  // TemplatesTitle
    "Ready-made starting points. Each one opens as a new file.",  // TemplatesLine
    "Try a sample",  // SamplesTitle
    "Small files to try things on. They open as copies, so you cannot break them.",  // SamplesLine
    "Learn {app}",  // LearnTitle
    "Short guides with steps you can follow in the app. New here? Start at the top.",  // LearnLine
    "Search the guides",  // SearchGuides
    "Start with a task",  // StartWithTask
    "New",  // NewHeading
    "Recent",  // RecentHeading
    "Your files",  // YourFiles
    "Templates",  // TemplatesHeading
    "See all",  // SeeAll
    "Show fewer",  // ShowFewer
    "Open...",  // OpenEllipsis
    "Open",  // OpenPrompt
    "No recent files yet",  // NoRecentTitle
    "Files you open appear here. Drag a file here or press {keys}.",  // NoRecentBody
    "Open",  // MenuOpen
    "Show in folder",  // ShowInFolder
    "Remove from list",  // RemoveFromList
    "Nothing found",  // NothingFound
    "Try another word, or look through the templates.",  // NothingFoundBody
    "No templates yet. Start from a size in the New row on Home.",  // TemplatesEmptyBody
    "Opens a short guide.",  // OpensGuide
    "Custom",  // CustomSize
    "Any size",  // AnySize
    "Your own frame size and rate",  // CustomSizeDetail
    "video editing",  // Craft
    "This app cannot open that kind of file.",  // CannotOpenKind
    "Clear",  // Clear
    "Today, {time}",  // Today
    "Yesterday, {time}",  // Yesterday
    "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec",  // Months
    "{day} {month}",  // DayMonth
    "{day} {month} {year}",  // DayMonthYear
    "Welcome to {app}",  // WelcomeTitle
    "Two quick questions and you are ready.",  // WelcomeLine
    "Skip",  // Skip
    "How do you want to start?",  // HowToStart
    "I am new to {craft}",  // NewModeTitle
    "Simple mode with labelled tools, a short tour and step-by-step guides. Switch any time.",  // NewModeBody
    "I have used apps like this before",  // ProModeTitle
    "Advanced mode with every tool and panel. Switch any time in the title bar.",  // ProModeBody
    "Language",  // Language
    "Same as system ({language})",  // SameAsSystem
    "Start",  // StartButton
    "Start with a task",  // Tour1Title
    "Each card opens a short guide that walks you through it. You can close it any time.",  // Tour1Body
    "Or start from scratch",  // Tour2Title
    "Common sizes, ready to go. Custom lets you pick any size.",  // Tour2Body
    "Your recent files",  // Tour3Title
    "Drop a file anywhere on this screen to open it.",  // Tour3Body
    "Find anything",  // Tour4Title
    "Type what you want to do. Tasks, templates and your files all show up here.",  // Tour4Body
    "Make a short for social media",  // TaskShortTitle
    "A vertical video with a title and captions, ready for Reels, Shorts or TikTok.",  // TaskShortLine
    "Trim a long recording",  // TaskTrimTitle
    "Cut out the parts you do not need and keep the rest.",  // TaskTrimLine
    "Cut together holiday clips",  // TaskHolidayTitle
    "Put your clips in order with smooth crossfades and music.",  // TaskHolidayLine
    "Add subtitles",  // TaskSubtitlesTitle
    "Have the speech written out, import an SRT file or type them in.",  // TaskSubtitlesLine
    "Add music and titles",  // TaskMusicTitle
    "Music that steps back when someone talks, and titles that fade in.",  // TaskMusicLine
    "Export for YouTube",  // TaskYoutubeTitle
    "A widescreen video with a colour touch-up, in YouTube’s best format.",  // TaskYoutubeLine
    "Make a slideshow from photos",  // TaskSlideshowTitle
    "Photos with gentle zooms, crossfades and music.",  // TaskSlideshowLine
    "Open ({keys})",  // OpenShortcutLine
    "Short interview",  // SampleTalkTitle
    "A park superintendent speaking two sentences, for captions.",  // SampleTalkSummary
    "Video with speech, 0:08",  // SampleTalkDetail
    "Waves on a rocky coast",  // SampleCoastTitle
    "Surf with its own sound, for trimming and fades.",  // SampleCoastSummary
    "Video, 0:06",  // SampleCoastDetail
    "Waterfall in a forest",  // SampleWaterfallTitle
    "Rushing water in summer light, good for colour and speed.",  // SampleWaterfallSummary
    "Video, 0:06",  // SampleWaterfallDetail
    "Earth from orbit",  // SampleEarthTitle
    "Clouds passing below the space station, for slow motion and looks.",  // SampleEarthSummary
    "Video, 0:10",  // SampleEarthDetail
    "The sample could not be copied: {error}",  // SampleFailed
    "A day outdoors",  // SampleTripTitle
    "A short edit of five clips with a title, crossfades and music.",  // SampleTripSummary
    "Project, 0:25",  // SampleTripDetail
    "Vertical short",  // SampleShortTitle
    "A 9:16 video with a waterfall, a wide shot to reframe and a title.",  // SampleShortSummary
    "Project, 9:16, 0:13",  // SampleShortDetail
    "Start here",  // LearnStartHere
    "{done} of {all} read",  // LearnProgress
    "No guide matches that word.",  // LearnNoMatch
    "Try another word, or clear the search to see every guide.",  // LearnNoMatchBody
    "All guides",  // LearnAllGuides
    "Guide {n} of {all}",  // LearnGuideOf
    "Show me",  // LearnShowMe
    "Opens a file to practise on and shows where to begin.",  // LearnShowMeLine
    "Previous",  // LearnPrevious
    "Next",  // LearnNext
    "Good to know",  // LearnGoodToKnow
    "Read",  // LearnRead
    "{n} min read",  // LearnMinReadOne
    "{n} min read",  // LearnMinReadFew
    "{n} min read",  // LearnMinReadOther
    "{n} step",  // LearnStepOne
    "{n} steps",  // LearnStepFew
    "{n} steps",  // LearnStepOther
};

constexpr Table kDeutsch = {
    "Start",  // NavHome
    "Vorlagen",  // NavTemplates
    "Beispiele",  // NavSamples
    "Lernen",  // NavLearn
    "Einstellungen",  // NavSettings
    "Version {version}",  // VersionLine
    "Was möchtest du tun?",  // HomeTitle
    "Wähle eine Aufgabe, und {app} führt dich hindurch, oder fang ganz neu an.",  // HomeLine
    "Aufgaben, Vorlagen, Dateien suchen",  // SearchTasksTemplatesFiles
    "Aufgaben und Dateien suchen",  // SearchTasksFiles
    "Mit einer Vorlage beginnen",  // TemplatesTitle
    "Fertige Ausgangspunkte. Jede öffnet sich als neue Datei.",  // TemplatesLine
    "Ein Beispiel ausprobieren",  // SamplesTitle
    "Kleine Dateien zum Ausprobieren. Sie öffnen sich als Kopien, du kannst also nichts kaputt machen.",  // SamplesLine
    "{app} lernen",  // LearnTitle
    "Kurze Anleitungen mit Schritten, denen du in der App folgen kannst. Neu hier? Fang oben an.",  // LearnLine
    "Anleitungen durchsuchen",  // SearchGuides
    "Mit einer Aufgabe beginnen",  // StartWithTask
    "Neu",  // NewHeading
    "Zuletzt verwendet",  // RecentHeading
    "Deine Dateien",  // YourFiles
    "Vorlagen",  // TemplatesHeading
    "Alle anzeigen",  // SeeAll
    "Weniger anzeigen",  // ShowFewer
    "Öffnen...",  // OpenEllipsis
    "Öffnen",  // OpenPrompt
    "Noch keine zuletzt verwendeten Dateien",  // NoRecentTitle
    "Geöffnete Dateien erscheinen hier. Zieh eine Datei hierher oder drücke {keys}.",  // NoRecentBody
    "Öffnen",  // MenuOpen
    "Im Ordner zeigen",  // ShowInFolder
    "Aus der Liste entfernen",  // RemoveFromList
    "Nichts gefunden",  // NothingFound
    "Versuch ein anderes Wort, oder sieh dir die Vorlagen an.",  // NothingFoundBody
    "Noch keine Vorlagen. Beginne mit einer Größe in der Zeile „Neu“ auf der Startseite.",  // TemplatesEmptyBody
    "Öffnet eine kurze Anleitung.",  // OpensGuide
    "Eigene",  // CustomSize
    "Beliebige Größe",  // AnySize
    "Eigene Bildgröße und Bildrate",  // CustomSizeDetail
    "Videoschnitt",  // Craft
    "Diese App kann diese Art von Datei nicht öffnen.",  // CannotOpenKind
    "Leeren",  // Clear
    "Heute, {time}",  // Today
    "Gestern, {time}",  // Yesterday
    "Jan.,Feb.,März,Apr.,Mai,Juni,Juli,Aug.,Sept.,Okt.,Nov.,Dez.",  // Months
    "{day}. {month}",  // DayMonth
    "{day}. {month} {year}",  // DayMonthYear
    "Willkommen bei {app}",  // WelcomeTitle
    "Zwei kurze Fragen, und es kann losgehen.",  // WelcomeLine
    "Überspringen",  // Skip
    "Wie möchtest du beginnen?",  // HowToStart
    "Ich bin neu beim {craft}",  // NewModeTitle
    "Einfacher Modus mit beschrifteten Werkzeugen, einer kurzen Tour und Schritt-für-Schritt-Anleitungen. Jederzeit umschaltbar.",  // NewModeBody
    "Ich habe solche Apps schon benutzt",  // ProModeTitle
    "Erweiterter Modus mit allen Werkzeugen und Bereichen. Jederzeit in der Titelleiste umschaltbar.",  // ProModeBody
    "Sprache",  // Language
    "Wie das System ({language})",  // SameAsSystem
    "Los geht’s",  // StartButton
    "Mit einer Aufgabe beginnen",  // Tour1Title
    "Jede Karte öffnet eine kurze Anleitung, die dich hindurchführt. Du kannst sie jederzeit schließen.",  // Tour1Body
    "Oder ganz neu anfangen",  // Tour2Title
    "Gängige Größen, sofort bereit. Mit „Eigene“ wählst du jede Größe.",  // Tour2Body
    "Deine zuletzt verwendeten Dateien",  // Tour3Title
    "Leg eine Datei irgendwo auf diesem Bildschirm ab, um sie zu öffnen.",  // Tour3Body
    "Alles finden",  // Tour4Title
    "Tipp ein, was du tun möchtest. Aufgaben, Vorlagen und deine Dateien erscheinen hier.",  // Tour4Body
    "Ein Kurzvideo für soziale Medien",  // TaskShortTitle
    "Ein Hochkantvideo mit Titel und Untertiteln, bereit für Reels, Shorts oder TikTok.",  // TaskShortLine
    "Eine lange Aufnahme kürzen",  // TaskTrimTitle
    "Schneide heraus, was du nicht brauchst, und behalte den Rest.",  // TaskTrimLine
    "Urlaubsclips zusammenschneiden",  // TaskHolidayTitle
    "Bring deine Clips in Reihenfolge, mit weichen Überblendungen und Musik.",  // TaskHolidayLine
    "Untertitel hinzufügen",  // TaskSubtitlesTitle
    "Lass die Sprache aufschreiben, importiere eine SRT-Datei oder tippe sie ein.",  // TaskSubtitlesLine
    "Musik und Titel hinzufügen",  // TaskMusicTitle
    "Musik, die leiser wird, wenn jemand spricht, und Titel, die einblenden.",  // TaskMusicLine
    "Für YouTube exportieren",  // TaskYoutubeTitle
    "Ein Breitbildvideo mit Farbkorrektur, im besten Format für YouTube.",  // TaskYoutubeLine
    "Eine Diashow aus Fotos",  // TaskSlideshowTitle
    "Fotos mit sanften Zooms, Überblendungen und Musik.",  // TaskSlideshowLine
    "Öffnen ({keys})",  // OpenShortcutLine
    "Kurzes Interview",  // SampleTalkTitle
    "Ein Parkleiter spricht zwei Sätze, für Untertitel.",  // SampleTalkSummary
    "Video mit Sprache, 0:08",  // SampleTalkDetail
    "Wellen an einer Felsküste",  // SampleCoastTitle
    "Brandung mit eigenem Ton, zum Kürzen und Blenden.",  // SampleCoastSummary
    "Video, 0:06",  // SampleCoastDetail
    "Wasserfall im Wald",  // SampleWaterfallTitle
    "Rauschendes Wasser im Sommerlicht, gut für Farbe und Tempo.",  // SampleWaterfallSummary
    "Video, 0:06",  // SampleWaterfallDetail
    "Die Erde aus dem Orbit",  // SampleEarthTitle
    "Wolken unter der Raumstation, für Zeitlupe und Looks.",  // SampleEarthSummary
    "Video, 0:10",  // SampleEarthDetail
    "Das Beispiel konnte nicht kopiert werden: {error}",  // SampleFailed
    "Ein Tag im Freien",  // SampleTripTitle
    "Ein kurzer Schnitt aus fünf Clips mit Titel, Überblendungen und Musik.",  // SampleTripSummary
    "Projekt, 0:25",  // SampleTripDetail
    "Hochkant-Kurzvideo",  // SampleShortTitle
    "Ein 9:16-Video mit Wasserfall, einer Totalen zum Neuausrichten und einem Titel.",  // SampleShortSummary
    "Projekt, 9:16, 0:13",  // SampleShortDetail
    "Hier beginnen",  // LearnStartHere
    "{done} von {all} gelesen",  // LearnProgress
    "Keine Anleitung passt zu diesem Wort.",  // LearnNoMatch
    "Versuch ein anderes Wort, oder leere die Suche, um alle Anleitungen zu sehen.",  // LearnNoMatchBody
    "Alle Anleitungen",  // LearnAllGuides
    "Anleitung {n} von {all}",  // LearnGuideOf
    "Zeig es mir",  // LearnShowMe
    "Öffnet eine Datei zum Üben und zeigt, wo du beginnst.",  // LearnShowMeLine
    "Zurück",  // LearnPrevious
    "Weiter",  // LearnNext
    "Gut zu wissen",  // LearnGoodToKnow
    "Gelesen",  // LearnRead
    "{n} Min. Lesezeit",  // LearnMinReadOne
    "{n} Min. Lesezeit",  // LearnMinReadFew
    "{n} Min. Lesezeit",  // LearnMinReadOther
    "{n} Schritt",  // LearnStepOne
    "{n} Schritte",  // LearnStepFew
    "{n} Schritte",  // LearnStepOther
};

constexpr Table kFrancais = {
    "Accueil",  // NavHome
    "Modèles",  // NavTemplates
    "Exemples",  // NavSamples
    "Apprendre",  // NavLearn
    "Réglages",  // NavSettings
    "Version {version}",  // VersionLine
    "Que voulez-vous faire ?",  // HomeTitle
    "Choisissez une tâche et {app} vous guide, ou partez de zéro.",  // HomeLine
    "Chercher tâches, modèles, fichiers",  // SearchTasksTemplatesFiles
    "Chercher tâches et fichiers",  // SearchTasksFiles
    "Partir d’un modèle",  // TemplatesTitle
    "Des points de départ prêts à l’emploi. Chacun s’ouvre comme un nouveau fichier.",  // TemplatesLine
    "Essayer un exemple",  // SamplesTitle
    "De petits fichiers pour s’exercer. Ils s’ouvrent en copie : impossible de les abîmer.",  // SamplesLine
    "Apprendre {app}",  // LearnTitle
    "De courts guides à suivre pas à pas dans l’app. Nouveau ? Commencez en haut.",  // LearnLine
    "Rechercher dans les guides",  // SearchGuides
    "Commencer par une tâche",  // StartWithTask
    "Nouveau",  // NewHeading
    "Récents",  // RecentHeading
    "Vos fichiers",  // YourFiles
    "Modèles",  // TemplatesHeading
    "Tout afficher",  // SeeAll
    "Afficher moins",  // ShowFewer
    "Ouvrir...",  // OpenEllipsis
    "Ouvrir",  // OpenPrompt
    "Aucun fichier récent",  // NoRecentTitle
    "Les fichiers ouverts apparaissent ici. Glissez un fichier ici ou appuyez sur {keys}.",  // NoRecentBody
    "Ouvrir",  // MenuOpen
    "Afficher dans le dossier",  // ShowInFolder
    "Retirer de la liste",  // RemoveFromList
    "Aucun résultat",  // NothingFound
    "Essayez un autre mot, ou parcourez les modèles.",  // NothingFoundBody
    "Aucun modèle pour l’instant. Partez d’une taille de la ligne Nouveau de l’accueil.",  // TemplatesEmptyBody
    "Ouvre un court guide.",  // OpensGuide
    "Personnalisé",  // CustomSize
    "Toute taille",  // AnySize
    "Votre taille et cadence d’image",  // CustomSizeDetail
    "montage vidéo",  // Craft
    "Cette app ne peut pas ouvrir ce type de fichier.",  // CannotOpenKind
    "Effacer",  // Clear
    "Aujourd’hui, {time}",  // Today
    "Hier, {time}",  // Yesterday
    "janv.,févr.,mars,avr.,mai,juin,juil.,août,sept.,oct.,nov.,déc.",  // Months
    "{day} {month}",  // DayMonth
    "{day} {month} {year}",  // DayMonthYear
    "Bienvenue dans {app}",  // WelcomeTitle
    "Deux petites questions et c’est parti.",  // WelcomeLine
    "Passer",  // Skip
    "Comment voulez-vous commencer ?",  // HowToStart
    "Je débute en {craft}",  // NewModeTitle
    "Mode simple avec outils légendés, une courte visite et des guides pas à pas. Modifiable à tout moment.",  // NewModeBody
    "J’ai déjà utilisé ce genre d’app",  // ProModeTitle
    "Mode avancé avec tous les outils et panneaux. Modifiable à tout moment dans la barre de titre.",  // ProModeBody
    "Langue",  // Language
    "Comme le système ({language})",  // SameAsSystem
    "Commencer",  // StartButton
    "Commencer par une tâche",  // Tour1Title
    "Chaque carte ouvre un court guide qui vous accompagne. Vous pouvez le fermer à tout moment.",  // Tour1Body
    "Ou partez de zéro",  // Tour2Title
    "Des tailles courantes, prêtes à l’emploi. Personnalisé permet de choisir n’importe quelle taille.",  // Tour2Body
    "Vos fichiers récents",  // Tour3Title
    "Déposez un fichier n’importe où sur cet écran pour l’ouvrir.",  // Tour3Body
    "Tout trouver",  // Tour4Title
    "Tapez ce que vous voulez faire. Tâches, modèles et fichiers apparaissent ici.",  // Tour4Body
    "Créer une vidéo courte pour les réseaux",  // TaskShortTitle
    "Une vidéo verticale avec titre et sous-titres, prête pour Reels, Shorts ou TikTok.",  // TaskShortLine
    "Raccourcir un long enregistrement",  // TaskTrimTitle
    "Coupez ce dont vous n’avez pas besoin et gardez le reste.",  // TaskTrimLine
    "Monter des clips de vacances",  // TaskHolidayTitle
    "Mettez vos clips en ordre avec des fondus enchaînés et de la musique.",  // TaskHolidayLine
    "Ajouter des sous-titres",  // TaskSubtitlesTitle
    "Faites transcrire la parole, importez un fichier SRT ou tapez-les.",  // TaskSubtitlesLine
    "Ajouter musique et titres",  // TaskMusicTitle
    "Une musique qui s’efface quand quelqu’un parle, et des titres en fondu.",  // TaskMusicLine
    "Exporter pour YouTube",  // TaskYoutubeTitle
    "Une vidéo grand écran retouchée en couleur, au meilleur format pour YouTube.",  // TaskYoutubeLine
    "Créer un diaporama de photos",  // TaskSlideshowTitle
    "Des photos avec des zooms doux, des fondus et de la musique.",  // TaskSlideshowLine
    "Ouvrir ({keys})",  // OpenShortcutLine
    "Courte interview",  // SampleTalkTitle
    "Un responsable de parc prononce deux phrases, pour les sous-titres.",  // SampleTalkSummary
    "Vidéo avec parole, 0:08",  // SampleTalkDetail
    "Vagues sur une côte rocheuse",  // SampleCoastTitle
    "Des vagues avec leur son, pour couper et faire des fondus.",  // SampleCoastSummary
    "Vidéo, 0:06",  // SampleCoastDetail
    "Cascade en forêt",  // SampleWaterfallTitle
    "De l’eau vive en lumière d’été, idéale pour la couleur et la vitesse.",  // SampleWaterfallSummary
    "Vidéo, 0:06",  // SampleWaterfallDetail
    "La Terre vue de l’orbite",  // SampleEarthTitle
    "Des nuages sous la station spatiale, pour le ralenti et les looks.",  // SampleEarthSummary
    "Vidéo, 0:10",  // SampleEarthDetail
    "Impossible de copier l’exemple : {error}",  // SampleFailed
    "Une journée dehors",  // SampleTripTitle
    "Un court montage de cinq clips avec titre, fondus et musique.",  // SampleTripSummary
    "Projet, 0:25",  // SampleTripDetail
    "Vidéo courte verticale",  // SampleShortTitle
    "Une vidéo 9:16 avec une cascade, un plan large à recadrer et un titre.",  // SampleShortSummary
    "Projet, 9:16, 0:13",  // SampleShortDetail
    "Pour commencer",  // LearnStartHere
    "{done} sur {all} lus",  // LearnProgress
    "Aucun guide ne correspond à ce mot.",  // LearnNoMatch
    "Essayez un autre mot, ou effacez la recherche pour voir tous les guides.",  // LearnNoMatchBody
    "Tous les guides",  // LearnAllGuides
    "Guide {n} sur {all}",  // LearnGuideOf
    "Montrez-moi",  // LearnShowMe
    "Ouvre un fichier pour s’exercer et montre par où commencer.",  // LearnShowMeLine
    "Précédent",  // LearnPrevious
    "Suivant",  // LearnNext
    "Bon à savoir",  // LearnGoodToKnow
    "Lu",  // LearnRead
    "{n} min de lecture",  // LearnMinReadOne
    "{n} min de lecture",  // LearnMinReadFew
    "{n} min de lecture",  // LearnMinReadOther
    "{n} étape",  // LearnStepOne
    "{n} étapes",  // LearnStepFew
    "{n} étapes",  // LearnStepOther
};

constexpr Table kEspanol = {
    "Inicio",  // NavHome
    "Plantillas",  // NavTemplates
    "Ejemplos",  // NavSamples
    "Aprender",  // NavLearn
    "Ajustes",  // NavSettings
    "Versión {version}",  // VersionLine
    "¿Qué quiere hacer?",  // HomeTitle
    "Elija una tarea y {app} le guía paso a paso, o empiece desde cero.",  // HomeLine
    "Buscar tareas, plantillas y archivos",  // SearchTasksTemplatesFiles
    "Buscar tareas y archivos",  // SearchTasksFiles
    "Empezar con una plantilla",  // TemplatesTitle
    "Puntos de partida listos. Cada uno se abre como un archivo nuevo.",  // TemplatesLine
    "Probar un ejemplo",  // SamplesTitle
    "Archivos pequeños para practicar. Se abren como copias, así que no puede estropearlos.",  // SamplesLine
    "Aprender {app}",  // LearnTitle
    "Guías breves con pasos que puede seguir en la app. ¿Es nuevo? Empiece por arriba.",  // LearnLine
    "Buscar en las guías",  // SearchGuides
    "Empezar con una tarea",  // StartWithTask
    "Nuevo",  // NewHeading
    "Recientes",  // RecentHeading
    "Sus archivos",  // YourFiles
    "Plantillas",  // TemplatesHeading
    "Ver la lista completa",  // SeeAll
    "Mostrar menos",  // ShowFewer
    "Abrir...",  // OpenEllipsis
    "Abrir",  // OpenPrompt
    "Aún no hay archivos recientes",  // NoRecentTitle
    "Los archivos que abra aparecen aquí. Arrastre un archivo aquí o pulse {keys}.",  // NoRecentBody
    "Abrir",  // MenuOpen
    "Mostrar en la carpeta",  // ShowInFolder
    "Quitar de la lista",  // RemoveFromList
    "No se encontró nada",  // NothingFound
    "Pruebe otra palabra o mire las plantillas.",  // NothingFoundBody
    "Aún no hay plantillas. Empiece con un tamaño de la fila Nuevo de Inicio.",  // TemplatesEmptyBody
    "Abre una guía breve.",  // OpensGuide
    "Personalizado",  // CustomSize
    "Cualquier tamaño",  // AnySize
    "Su propio tamaño y velocidad de fotogramas",  // CustomSizeDetail
    "edición de vídeo",  // Craft
    "Esta app no puede abrir ese tipo de archivo.",  // CannotOpenKind
    "Borrar",  // Clear
    "Hoy, {time}",  // Today
    "Ayer, {time}",  // Yesterday
    "ene,feb,mar,abr,may,jun,jul,ago,sept,oct,nov,dic",  // Months
    "{day} {month}",  // DayMonth
    "{day} {month} {year}",  // DayMonthYear
    "Bienvenido a {app}",  // WelcomeTitle
    "Dos preguntas rápidas y listo.",  // WelcomeLine
    "Omitir",  // Skip
    "¿Cómo quiere empezar?",  // HowToStart
    "Soy nuevo en {craft}",  // NewModeTitle
    "Modo sencillo con herramientas rotuladas, un breve recorrido y guías paso a paso. Cámbielo cuando quiera.",  // NewModeBody
    "Ya he usado apps como esta",  // ProModeTitle
    "Modo avanzado con todas las herramientas y paneles. Cámbielo cuando quiera en la barra de título.",  // ProModeBody
    "Idioma",  // Language
    "Igual que el sistema ({language})",  // SameAsSystem
    "Empezar",  // StartButton
    "Empezar con una tarea",  // Tour1Title
    "Cada tarjeta abre una guía breve que le acompaña. Puede cerrarla cuando quiera.",  // Tour1Body
    "O empiece desde cero",  // Tour2Title
    "Tamaños habituales, listos para usar. Personalizado le deja elegir cualquier tamaño.",  // Tour2Body
    "Sus archivos recientes",  // Tour3Title
    "Suelte un archivo en cualquier parte de esta pantalla para abrirlo.",  // Tour3Body
    "Encuentra lo que buscas",  // Tour4Title
    "Escriba lo que quiere hacer. Aquí aparecen tareas, plantillas y sus archivos.",  // Tour4Body
    "Hacer un vídeo corto para redes sociales",  // TaskShortTitle
    "Un vídeo vertical con título y subtítulos, listo para Reels, Shorts o TikTok.",  // TaskShortLine
    "Recortar una grabación larga",  // TaskTrimTitle
    "Quite las partes que no necesita y conserve el resto.",  // TaskTrimLine
    "Montar clips de vacaciones",  // TaskHolidayTitle
    "Ordene sus clips con fundidos suaves y música.",  // TaskHolidayLine
    "Añadir subtítulos",  // TaskSubtitlesTitle
    "Haga transcribir el habla, importe un archivo SRT o escríbalos.",  // TaskSubtitlesLine
    "Añadir música y títulos",  // TaskMusicTitle
    "Música que baja cuando alguien habla y títulos que aparecen suavemente.",  // TaskMusicLine
    "Exportar para YouTube",  // TaskYoutubeTitle
    "Un vídeo panorámico con retoque de color, en el mejor formato de YouTube.",  // TaskYoutubeLine
    "Hacer una presentación con fotos",  // TaskSlideshowTitle
    "Fotos con zooms suaves, fundidos y música.",  // TaskSlideshowLine
    "Abrir ({keys})",  // OpenShortcutLine
    "Entrevista breve",  // SampleTalkTitle
    "Un guarda del parque dice dos frases, para subtítulos.",  // SampleTalkSummary
    "Vídeo con voz, 0:08",  // SampleTalkDetail
    "Olas en una costa rocosa",  // SampleCoastTitle
    "Oleaje con su propio sonido, para recortar y fundir.",  // SampleCoastSummary
    "Vídeo, 0:06",  // SampleCoastDetail
    "Cascada en un bosque",  // SampleWaterfallTitle
    "Agua que corre con luz de verano, buena para color y velocidad.",  // SampleWaterfallSummary
    "Vídeo, 0:06",  // SampleWaterfallDetail
    "La Tierra desde la órbita",  // SampleEarthTitle
    "Nubes pasando bajo la estación espacial, para cámara lenta y estilos.",  // SampleEarthSummary
    "Vídeo, 0:10",  // SampleEarthDetail
    "No se pudo copiar el ejemplo: {error}",  // SampleFailed
    "Un día al aire libre",  // SampleTripTitle
    "Un montaje breve de cinco clips con título, fundidos y música.",  // SampleTripSummary
    "Proyecto, 0:25",  // SampleTripDetail
    "Vídeo corto vertical",  // SampleShortTitle
    "Un vídeo 9:16 con una cascada, un plano amplio para reencuadrar y un título.",  // SampleShortSummary
    "Proyecto, 9:16, 0:13",  // SampleShortDetail
    "Empieza aquí",  // LearnStartHere
    "{done} de {all} leídas",  // LearnProgress
    "Ninguna guía coincide con esa palabra.",  // LearnNoMatch
    "Pruebe otra palabra o borre la búsqueda para ver todas las guías.",  // LearnNoMatchBody
    "Todas las guías",  // LearnAllGuides
    "Guía {n} de {all}",  // LearnGuideOf
    "Muéstramelo",  // LearnShowMe
    "Abre un archivo para practicar y muestra por dónde empezar.",  // LearnShowMeLine
    "Anterior",  // LearnPrevious
    "Siguiente",  // LearnNext
    "Conviene saber",  // LearnGoodToKnow
    "Leída",  // LearnRead
    "{n} min de lectura",  // LearnMinReadOne
    "{n} min de lectura",  // LearnMinReadFew
    "{n} min de lectura",  // LearnMinReadOther
    "{n} paso",  // LearnStepOne
    "{n} pasos",  // LearnStepFew
    "{n} pasos",  // LearnStepOther
};

constexpr Table kMagyar = {
    "Kezdőlap",  // NavHome
    "Sablonok",  // NavTemplates
    "Minták",  // NavSamples
    "Tanulás",  // NavLearn
    "Beállítások",  // NavSettings
    "Verzió: {version}",  // VersionLine
    "Mit szeretne csinálni?",  // HomeTitle
    "Válasszon egy feladatot, és a(z) {app} végigvezeti rajta, vagy kezdjen elölről.",  // HomeLine
    "Feladatok, sablonok és fájlok keresése",  // SearchTasksTemplatesFiles
    "Feladatok és fájlok keresése",  // SearchTasksFiles
    "Kezdés sablonból",  // TemplatesTitle
    "Kész kiindulópontok. Mindegyik új fájlként nyílik meg.",  // TemplatesLine
    "Próbáljon ki egy mintát",  // SamplesTitle
    "Kis fájlok a kipróbáláshoz. Másolatként nyílnak meg, így nem ronthatja el őket.",  // SamplesLine
    "A(z) {app} megismerése",  // LearnTitle
    "Rövid útmutatók lépésekkel, amelyeket az alkalmazásban követhet. Új itt? Kezdje felül.",  // LearnLine
    "Keresés az útmutatókban",  // SearchGuides
    "Kezdés egy feladattal",  // StartWithTask
    "Új",  // NewHeading
    "Legutóbbiak",  // RecentHeading
    "Az Ön fájljai",  // YourFiles
    "Sablonok",  // TemplatesHeading
    "Összes",  // SeeAll
    "Kevesebb",  // ShowFewer
    "Megnyitás...",  // OpenEllipsis
    "Megnyitás",  // OpenPrompt
    "Még nincsenek legutóbbi fájlok",  // NoRecentTitle
    "A megnyitott fájlok itt jelennek meg. Húzzon ide egy fájlt, vagy nyomja meg: {keys}.",  // NoRecentBody
    "Megnyitás",  // MenuOpen
    "Megjelenítés a mappában",  // ShowInFolder
    "Eltávolítás a listáról",  // RemoveFromList
    "Nincs találat",  // NothingFound
    "Próbáljon másik szót, vagy nézze át a sablonokat.",  // NothingFoundBody
    "Még nincsenek sablonok. Kezdjen egy mérettel a Kezdőlap Új sorából.",  // TemplatesEmptyBody
    "Rövid útmutatót nyit meg.",  // OpensGuide
    "Egyéni",  // CustomSize
    "Bármilyen méret",  // AnySize
    "Saját képméret és képkockasebesség",  // CustomSizeDetail
    "videovágás",  // Craft
    "Ez az alkalmazás nem tudja megnyitni ezt a fájltípust.",  // CannotOpenKind
    "Törlés",  // Clear
    "Ma, {time}",  // Today
    "Tegnap, {time}",  // Yesterday
    "jan.,febr.,márc.,ápr.,máj.,jún.,júl.,aug.,szept.,okt.,nov.,dec.",  // Months
    "{month} {day}.",  // DayMonth
    "{year}. {month} {day}.",  // DayMonthYear
    "Üdvözli a(z) {app}",  // WelcomeTitle
    "Két gyors kérdés, és kezdhet is.",  // WelcomeLine
    "Kihagyás",  // Skip
    "Hogyan szeretne kezdeni?",  // HowToStart
    "Új vagyok a(z) {craft} terén",  // NewModeTitle
    "Egyszerű mód feliratos eszközökkel, rövid bemutatóval és lépésenkénti útmutatókkal. Bármikor válthat.",  // NewModeBody
    "Használtam már ilyen alkalmazást",  // ProModeTitle
    "Haladó mód minden eszközzel és panellel. A címsorban bármikor válthat.",  // ProModeBody
    "Nyelv",  // Language
    "A rendszerrel azonos ({language})",  // SameAsSystem
    "Kezdés",  // StartButton
    "Kezdés egy feladattal",  // Tour1Title
    "Minden kártya rövid útmutatót nyit, amely végigvezeti. Bármikor bezárhatja.",  // Tour1Body
    "Vagy kezdjen elölről",  // Tour2Title
    "Gyakori méretek, azonnal. Az Egyéni bármilyen méretet enged.",  // Tour2Body
    "Legutóbbi fájljai",  // Tour3Title
    "Ejtsen egy fájlt bárhová ezen a képernyőn a megnyitásához.",  // Tour3Body
    "Bármit megtalál",  // Tour4Title
    "Írja be, mit szeretne csinálni. Feladatok, sablonok és fájljai mind itt jelennek meg.",  // Tour4Body
    "Rövid videó a közösségi médiába",  // TaskShortTitle
    "Álló videó címmel és felirattal, Reelshez, Shortshoz vagy TikTokhoz.",  // TaskShortLine
    "Hosszú felvétel vágása",  // TaskTrimTitle
    "Vágja ki a felesleges részeket, a többit tartsa meg.",  // TaskTrimLine
    "Nyaralási klipek összevágása",  // TaskHolidayTitle
    "Rendezze sorba klipjeit finom áttűnésekkel és zenével.",  // TaskHolidayLine
    "Feliratok hozzáadása",  // TaskSubtitlesTitle
    "Íratja le a beszédet, importáljon SRT-fájlt, vagy gépelje be.",  // TaskSubtitlesLine
    "Zene és feliratok hozzáadása",  // TaskMusicTitle
    "Zene, amely halkul, ha valaki beszél, és beúszó feliratok.",  // TaskMusicLine
    "Exportálás YouTube-ra",  // TaskYoutubeTitle
    "Szélesvásznú videó színjavítással, a YouTube legjobb formátumában.",  // TaskYoutubeLine
    "Diavetítés fotókból",  // TaskSlideshowTitle
    "Fotók finom zoomokkal, áttűnésekkel és zenével.",  // TaskSlideshowLine
    "Megnyitás ({keys})",  // OpenShortcutLine
    "Rövid interjú",  // SampleTalkTitle
    "Egy parkigazgató két mondata, feliratozáshoz.",  // SampleTalkSummary
    "Videó beszéddel, 0:08",  // SampleTalkDetail
    "Hullámok a sziklás parton",  // SampleCoastTitle
    "Hullámverés saját hanggal, vágáshoz és áttűnésekhez.",  // SampleCoastSummary
    "Videó, 0:06",  // SampleCoastDetail
    "Vízesés az erdőben",  // SampleWaterfallTitle
    "Zúgó víz nyári fényben, színhez és sebességhez.",  // SampleWaterfallSummary
    "Videó, 0:06",  // SampleWaterfallDetail
    "A Föld a világűrből",  // SampleEarthTitle
    "Felhők az űrállomás alatt, lassításhoz és stílusokhoz.",  // SampleEarthSummary
    "Videó, 0:10",  // SampleEarthDetail
    "A mintát nem sikerült átmásolni: {error}",  // SampleFailed
    "Egy nap a szabadban",  // SampleTripTitle
    "Öt klipből álló rövid vágás címmel, áttűnésekkel és zenével.",  // SampleTripSummary
    "Projekt, 0:25",  // SampleTripDetail
    "Álló rövid videó",  // SampleShortTitle
    "9:16-os videó vízeséssel, újrakeretezendő nagytotállal és címmel.",  // SampleShortSummary
    "Projekt, 9:16, 0:13",  // SampleShortDetail
    "Kezdje itt",  // LearnStartHere
    "{done}/{all} elolvasva",  // LearnProgress
    "Egyik útmutató sem illik erre a szóra.",  // LearnNoMatch
    "Próbáljon másik szót, vagy törölje a keresést, hogy minden útmutatót lásson.",  // LearnNoMatchBody
    "Összes útmutató",  // LearnAllGuides
    "Útmutató: {n}/{all}",  // LearnGuideOf
    "Mutassa meg",  // LearnShowMe
    "Megnyit egy gyakorló fájlt, és megmutatja, hol kezdjen.",  // LearnShowMeLine
    "Előző",  // LearnPrevious
    "Következő",  // LearnNext
    "Jó tudni",  // LearnGoodToKnow
    "Elolvasva",  // LearnRead
    "{n} perc olvasás",  // LearnMinReadOne
    "{n} perc olvasás",  // LearnMinReadFew
    "{n} perc olvasás",  // LearnMinReadOther
    "{n} lépés",  // LearnStepOne
    "{n} lépés",  // LearnStepFew
    "{n} lépés",  // LearnStepOther
};

constexpr Table kSlovencina = {
    "Domov",  // NavHome
    "Šablóny",  // NavTemplates
    "Ukážky",  // NavSamples
    "Učenie",  // NavLearn
    "Nastavenia",  // NavSettings
    "Verzia {version}",  // VersionLine
    "Čo chcete urobiť?",  // HomeTitle
    "Vyberte si úlohu a {app} vás ňou prevedie, alebo začnite od nuly.",  // HomeLine
    "Hľadať úlohy, šablóny a súbory",  // SearchTasksTemplatesFiles
    "Hľadať úlohy a súbory",  // SearchTasksFiles
    "Začať zo šablóny",  // TemplatesTitle
    "Hotové východiská. Každé sa otvorí ako nový súbor.",  // TemplatesLine
    "Vyskúšajte ukážku",  // SamplesTitle
    "Malé súbory na skúšanie. Otvárajú sa ako kópie, takže ich nemôžete pokaziť.",  // SamplesLine
    "Naučte sa {app}",  // LearnTitle
    "Krátke návody s krokmi, ktoré môžete sledovať v aplikácii. Ste tu nový? Začnite hore.",  // LearnLine
    "Hľadať v návodoch",  // SearchGuides
    "Začnite úlohou",  // StartWithTask
    "Nový",  // NewHeading
    "Nedávne",  // RecentHeading
    "Vaše súbory",  // YourFiles
    "Šablóny",  // TemplatesHeading
    "Zobraziť všetko",  // SeeAll
    "Zobraziť menej",  // ShowFewer
    "Otvoriť...",  // OpenEllipsis
    "Otvoriť",  // OpenPrompt
    "Zatiaľ žiadne nedávne súbory",  // NoRecentTitle
    "Otvorené súbory sa zobrazia tu. Presuňte sem súbor alebo stlačte {keys}.",  // NoRecentBody
    "Otvoriť",  // MenuOpen
    "Zobraziť v priečinku",  // ShowInFolder
    "Odstrániť zo zoznamu",  // RemoveFromList
    "Nič sa nenašlo",  // NothingFound
    "Skúste iné slovo alebo si prezrite šablóny.",  // NothingFoundBody
    "Zatiaľ žiadne šablóny. Začnite veľkosťou v riadku Nový na stránke Domov.",  // TemplatesEmptyBody
    "Otvorí krátky návod.",  // OpensGuide
    "Vlastné",  // CustomSize
    "Ľubovoľná veľkosť",  // AnySize
    "Vlastná veľkosť a snímková frekvencia",  // CustomSizeDetail
    "strih videa",  // Craft
    "Táto aplikácia nevie otvoriť tento druh súboru.",  // CannotOpenKind
    "Vymazať",  // Clear
    "Dnes, {time}",  // Today
    "Včera, {time}",  // Yesterday
    "jan,feb,mar,apr,máj,jún,júl,aug,sep,okt,nov,dec",  // Months
    "{day}. {month}",  // DayMonth
    "{day}. {month} {year}",  // DayMonthYear
    "Vitajte v {app}",  // WelcomeTitle
    "Dve rýchle otázky a môžete začať.",  // WelcomeLine
    "Preskočiť",  // Skip
    "Ako chcete začať?",  // HowToStart
    "S {craft} začínam",  // NewModeTitle
    "Jednoduchý režim s popísanými nástrojmi, krátkou prehliadkou a návodmi krok za krokom. Prepnúť môžete kedykoľvek.",  // NewModeBody
    "Podobné aplikácie som už používal",  // ProModeTitle
    "Rozšírený režim so všetkými nástrojmi a panelmi. Prepnúť môžete kedykoľvek v záhlaví.",  // ProModeBody
    "Jazyk",  // Language
    "Podľa systému ({language})",  // SameAsSystem
    "Začať",  // StartButton
    "Začnite úlohou",  // Tour1Title
    "Každá karta otvorí krátky návod, ktorý vás prevedie. Môžete ho kedykoľvek zavrieť.",  // Tour1Body
    "Alebo začnite od nuly",  // Tour2Title
    "Bežné veľkosti pripravené na prácu. Vlastné vám dovolí vybrať akúkoľvek veľkosť.",  // Tour2Body
    "Vaše nedávne súbory",  // Tour3Title
    "Pustite súbor kdekoľvek na tejto obrazovke a otvorí sa.",  // Tour3Body
    "Nájdite čokoľvek",  // Tour4Title
    "Napíšte, čo chcete urobiť. Úlohy, šablóny aj vaše súbory sa zobrazia tu.",  // Tour4Body
    "Krátke video pre sociálne siete",  // TaskShortTitle
    "Vertikálne video s titulkom a titulkami, pripravené pre Reels, Shorts alebo TikTok.",  // TaskShortLine
    "Skrátiť dlhý záznam",  // TaskTrimTitle
    "Vystrihnite, čo nepotrebujete, a zvyšok si nechajte.",  // TaskTrimLine
    "Zostrihať klipy z dovolenky",  // TaskHolidayTitle
    "Zoraďte klipy s jemnými prelínačkami a hudbou.",  // TaskHolidayLine
    "Pridať titulky",  // TaskSubtitlesTitle
    "Nechajte reč prepísať, importujte súbor SRT alebo ich napíšte.",  // TaskSubtitlesLine
    "Pridať hudbu a titulky",  // TaskMusicTitle
    "Hudba, ktorá stíchne, keď niekto hovorí, a titulky, ktoré sa prelínajú.",  // TaskMusicLine
    "Exportovať pre YouTube",  // TaskYoutubeTitle
    "Širokouhlé video s úpravou farieb v najlepšom formáte pre YouTube.",  // TaskYoutubeLine
    "Prezentácia z fotiek",  // TaskSlideshowTitle
    "Fotky s jemným priblížením, prelínačkami a hudbou.",  // TaskSlideshowLine
    "Otvoriť ({keys})",  // OpenShortcutLine
    "Krátky rozhovor",  // SampleTalkTitle
    "Správca parku hovorí dve vety, na titulky.",  // SampleTalkSummary
    "Video s rečou, 0:08",  // SampleTalkDetail
    "Vlny na skalnatom pobreží",  // SampleCoastTitle
    "Príboj s vlastným zvukom, na strihanie a prelínačky.",  // SampleCoastSummary
    "Video, 0:06",  // SampleCoastDetail
    "Vodopád v lese",  // SampleWaterfallTitle
    "Hučiaca voda v letnom svetle, dobrá na farby a rýchlosť.",  // SampleWaterfallSummary
    "Video, 0:06",  // SampleWaterfallDetail
    "Zem z obežnej dráhy",  // SampleEarthTitle
    "Oblaky pod vesmírnou stanicou, na spomalenie a vzhľady.",  // SampleEarthSummary
    "Video, 0:10",  // SampleEarthDetail
    "Ukážku sa nepodarilo skopírovať: {error}",  // SampleFailed
    "Deň v prírode",  // SampleTripTitle
    "Krátky strih piatich klipov s titulkom, prelínačkami a hudbou.",  // SampleTripSummary
    "Projekt, 0:25",  // SampleTripDetail
    "Vertikálne krátke video",  // SampleShortTitle
    "Video 9:16 s vodopádom, širokým záberom na prerámovanie a titulkom.",  // SampleShortSummary
    "Projekt, 9:16, 0:13",  // SampleShortDetail
    "Začni tu",  // LearnStartHere
    "Prečítané: {done} z {all}",  // LearnProgress
    "Tomuto slovu nezodpovedá žiadny návod.",  // LearnNoMatch
    "Skúste iné slovo alebo vymažte hľadanie, aby ste videli všetky návody.",  // LearnNoMatchBody
    "Všetky návody",  // LearnAllGuides
    "Návod {n} z {all}",  // LearnGuideOf
    "Ukáž mi to",  // LearnShowMe
    "Otvorí súbor na cvičenie a ukáže, kde začať.",  // LearnShowMeLine
    "Predchádzajúci",  // LearnPrevious
    "Ďalší",  // LearnNext
    "Dobré vedieť",  // LearnGoodToKnow
    "Prečítané",  // LearnRead
    "{n} min čítania",  // LearnMinReadOne
    "{n} min čítania",  // LearnMinReadFew
    "{n} min čítania",  // LearnMinReadOther
    "{n} krok",  // LearnStepOne
    "{n} kroky",  // LearnStepFew
    "{n} krokov",  // LearnStepOther
};

constexpr Table kRomana = {
    "Acasă",  // NavHome
    "Șabloane",  // NavTemplates
    "Exemple",  // NavSamples
    "Învățare",  // NavLearn
    "Setări",  // NavSettings
    "Versiunea {version}",  // VersionLine
    "Ce doriți să faceți?",  // HomeTitle
    "Alegeți o sarcină și {app} vă ghidează, sau porniți de la zero.",  // HomeLine
    "Căutați sarcini, șabloane și fișiere",  // SearchTasksTemplatesFiles
    "Căutați sarcini și fișiere",  // SearchTasksFiles
    "Porniți de la un șablon",  // TemplatesTitle
    "Puncte de plecare gata făcute. Fiecare se deschide ca fișier nou.",  // TemplatesLine
    "Încercați un exemplu",  // SamplesTitle
    "Fișiere mici pentru exersat. Se deschid ca și copii, deci nu le puteți strica.",  // SamplesLine
    "Învățați {app}",  // LearnTitle
    "Ghiduri scurte cu pași pe care îi urmați în aplicație. Sunteți nou? Începeți de sus.",  // LearnLine
    "Căutați în ghiduri",  // SearchGuides
    "Începeți cu o sarcină",  // StartWithTask
    "Nou",  // NewHeading
    "Recente",  // RecentHeading
    "Fișierele dvs.",  // YourFiles
    "Șabloane",  // TemplatesHeading
    "Vedeți tot",  // SeeAll
    "Afișați mai puțin",  // ShowFewer
    "Deschideți...",  // OpenEllipsis
    "Deschidere",  // OpenPrompt
    "Încă nu există fișiere recente",  // NoRecentTitle
    "Fișierele deschise apar aici. Trageți un fișier aici sau apăsați {keys}.",  // NoRecentBody
    "Deschideți",  // MenuOpen
    "Afișați în dosar",  // ShowInFolder
    "Eliminați din listă",  // RemoveFromList
    "Nu s-a găsit nimic",  // NothingFound
    "Încercați alt cuvânt sau răsfoiți șabloanele.",  // NothingFoundBody
    "Încă nu există șabloane. Porniți de la o dimensiune din rândul Nou de pe Acasă.",  // TemplatesEmptyBody
    "Deschide un ghid scurt.",  // OpensGuide
    "Personalizat",  // CustomSize
    "Orice dimensiune",  // AnySize
    "Propria dimensiune și frecvență a cadrelor",  // CustomSizeDetail
    "editare video",  // Craft
    "Această aplicație nu poate deschide acest tip de fișier.",  // CannotOpenKind
    "Goliți",  // Clear
    "Astăzi, {time}",  // Today
    "Ieri, {time}",  // Yesterday
    "ian.,feb.,mar.,apr.,mai,iun.,iul.,aug.,sept.,oct.,nov.,dec.",  // Months
    "{day} {month}",  // DayMonth
    "{day} {month} {year}",  // DayMonthYear
    "Bun venit în {app}",  // WelcomeTitle
    "Două întrebări rapide și sunteți gata.",  // WelcomeLine
    "Omiteți",  // Skip
    "Cum doriți să începeți?",  // HowToStart
    "Sunt nou în {craft}",  // NewModeTitle
    "Mod simplu cu instrumente etichetate, un tur scurt și ghiduri pas cu pas. Comutați oricând.",  // NewModeBody
    "Am mai folosit aplicații ca aceasta",  // ProModeTitle
    "Mod avansat cu toate instrumentele și panourile. Comutați oricând din bara de titlu.",  // ProModeBody
    "Limbă",  // Language
    "Ca sistemul ({language})",  // SameAsSystem
    "Începeți",  // StartButton
    "Începeți cu o sarcină",  // Tour1Title
    "Fiecare card deschide un ghid scurt care vă conduce. Îl puteți închide oricând.",  // Tour1Body
    "Sau porniți de la zero",  // Tour2Title
    "Dimensiuni uzuale, gata de lucru. Personalizat vă lasă să alegeți orice dimensiune.",  // Tour2Body
    "Fișierele dvs. recente",  // Tour3Title
    "Plasați un fișier oriunde pe acest ecran pentru a-l deschide.",  // Tour3Body
    "Găsiți orice",  // Tour4Title
    "Scrieți ce doriți să faceți. Sarcinile, șabloanele și fișierele apar aici.",  // Tour4Body
    "Un clip scurt pentru rețele sociale",  // TaskShortTitle
    "Un video vertical cu titlu și subtitrări, gata pentru Reels, Shorts sau TikTok.",  // TaskShortLine
    "Tăiați o înregistrare lungă",  // TaskTrimTitle
    "Tăiați părțile de care nu aveți nevoie și păstrați restul.",  // TaskTrimLine
    "Montați clipuri din vacanță",  // TaskHolidayTitle
    "Puneți clipurile în ordine, cu tranziții line și muzică.",  // TaskHolidayLine
    "Adăugați subtitrări",  // TaskSubtitlesTitle
    "Transcrieți vorbirea, importați un fișier SRT sau scrieți-le.",  // TaskSubtitlesLine
    "Adăugați muzică și titluri",  // TaskMusicTitle
    "Muzică ce se retrage când vorbește cineva și titluri care apar treptat.",  // TaskMusicLine
    "Exportați pentru YouTube",  // TaskYoutubeTitle
    "Un video lat cu retuș de culoare, în cel mai bun format pentru YouTube.",  // TaskYoutubeLine
    "Faceți o prezentare din fotografii",  // TaskSlideshowTitle
    "Fotografii cu zoomuri line, tranziții și muzică.",  // TaskSlideshowLine
    "Deschideți ({keys})",  // OpenShortcutLine
    "Interviu scurt",  // SampleTalkTitle
    "Un administrator de parc spune două propoziții, pentru subtitrări.",  // SampleTalkSummary
    "Video cu vorbire, 0:08",  // SampleTalkDetail
    "Valuri pe o coastă stâncoasă",  // SampleCoastTitle
    "Valuri cu sunetul lor, pentru tăieri și estompări.",  // SampleCoastSummary
    "Video, 0:06",  // SampleCoastDetail
    "Cascadă într-o pădure",  // SampleWaterfallTitle
    "Apă repede în lumină de vară, bună pentru culoare și viteză.",  // SampleWaterfallSummary
    "Video, 0:06",  // SampleWaterfallDetail
    "Pământul văzut de pe orbită",  // SampleEarthTitle
    "Nori sub stația spațială, pentru încetinire și stiluri.",  // SampleEarthSummary
    "Video, 0:10",  // SampleEarthDetail
    "Exemplul nu a putut fi copiat: {error}",  // SampleFailed
    "O zi în aer liber",  // SampleTripTitle
    "Un montaj scurt din cinci clipuri, cu titlu, tranziții și muzică.",  // SampleTripSummary
    "Proiect, 0:25",  // SampleTripDetail
    "Clip scurt vertical",  // SampleShortTitle
    "Un video 9:16 cu o cascadă, un cadru larg de reîncadrat și un titlu.",  // SampleShortSummary
    "Proiect, 9:16, 0:13",  // SampleShortDetail
    "Începeți aici",  // LearnStartHere
    "{done} din {all} citite",  // LearnProgress
    "Niciun ghid nu se potrivește cu acest cuvânt.",  // LearnNoMatch
    "Încercați alt cuvânt sau ștergeți căutarea ca să vedeți toate ghidurile.",  // LearnNoMatchBody
    "Toate ghidurile",  // LearnAllGuides
    "Ghidul {n} din {all}",  // LearnGuideOf
    "Arată-mi",  // LearnShowMe
    "Deschide un fișier de exersat și arată de unde să începeți.",  // LearnShowMeLine
    "Anterior",  // LearnPrevious
    "Următorul",  // LearnNext
    "Bine de știut",  // LearnGoodToKnow
    "Citit",  // LearnRead
    "{n} min de citit",  // LearnMinReadOne
    "{n} min de citit",  // LearnMinReadFew
    "{n} min de citit",  // LearnMinReadOther
    "{n} pas",  // LearnStepOne
    "{n} pași",  // LearnStepFew
    "{n} de pași",  // LearnStepOther
};

// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

constexpr std::array<HomeMessages, kLanguageCount> kHomeRecords = {{
    {kEnglish}, {kDeutsch}, {kFrancais}, {kEspanol}, {kMagyar}, {kSlovencina}, {kRomana},
}};

}  // namespace l10n
