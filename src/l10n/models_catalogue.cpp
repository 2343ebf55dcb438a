/*
 * Supplies the texts about downloadable models in seven languages, ready at compile time. Each
 * language has one table, and a text is found by its position, so the same position must hold the
 * same message in all seven. The tables are listed by pointer in kTables for a compile-time check,
 * and they then initialise kModelsRecords, one record per language in the same order. Fill-ins
 * such as {size} are still raw in these texts. Adding, removing or moving a message means the same
 * edit in every table.
 */
#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment.
// clang-format off
using Table = std::array<std::string_view, kModelsTextCount>;

// Only the position counts; the compiler does not compare the id comments with anything. Too many
// texts fail to compile, but too few leave empty views at the end. A lost comma joins two
// neighbouring literals: without the one after "Quick speech model", position 0 would hold title
// and description together, position 1 would hold the question, and every later text would move up
// by one. Reason texts start in lower case and bring their own full stop because they fit after
// the colon of a text ending in {reason}, as in "The download did not finish: the download was cut
// off. Try again."
constexpr Table kEnglish = {
    "Quick speech model",  // SpeechBaseTitle
    "Writes down what is said, quickly. Best for clear English.",  // SpeechBaseDescription
    "Download the quick speech model?",  // SpeechBaseQuestion
    "Better speech model",  // SpeechSmallTitle
    "More accurate, also for Hungarian, German and other languages.",  // SpeechSmallDescription
    "Download the better speech model?",  // SpeechSmallQuestion
    "Best speech model",  // SpeechBestTitle
    "The most accurate in every language. Takes longer.",  // SpeechBestDescription
    "Download the best speech model?",  // SpeechBestQuestion
    "Subject finder",  // SubjectTitle
    "Finds the main subject of a picture to cut it out.",  // SubjectDescription
    "Download the subject finder?",  // SubjectQuestion
    "People finder",  // PeopleTitle
    "Finds people in each frame, quickly enough for whole clips.",  // PeopleDescription
    "Download the people finder?",  // PeopleQuestion
    "Document assistant",  // AssistantTitle
    "Summarises documents and answers questions about them, in many languages.",  // AssistantDescription
    "Download the document assistant?",  // AssistantQuestion
    "Translation {from} → {to}",  // TranslationTitle
    "Translates documents on this computer.",  // TranslationDescription
    "Download the {from} → {to} translation model?",  // TranslationQuestion
    "Picture model runtime",  // RuntimeTitle
    "Runs the picture models. Downloaded with the first one.",  // RuntimeDescription
    "Download the picture model runtime?",  // RuntimeQuestion
    "Hungarian",  // LanguageHungarian
    "Romanian",  // LanguageRomanian
    "German",  // LanguageGerman
    "French",  // LanguageFrench
    "Spanish",  // LanguageSpanish
    "English",  // LanguageEnglish
    "{n} MB",  // SizeMegabytes
    "{n} GB",  // SizeGigabytes
    "On-device models",  // PageTitle
    "Downloading {n}%",  // StatusDownloading
    "Not available on this computer",  // StatusNotHere
    "Not available in this build",  // StatusNotInBuild
    "Not downloaded, {size}",  // StatusNotDownloaded
    "Downloaded, {size}",  // StatusDownloaded
    "Download",  // Download
    "Cancel",  // CancelDownload
    "Delete",  // Delete
    "Download",  // OfferDownload
    "Cancel",  // OfferCancel
    "{size}, once. It then works offline on this computer, and nothing you open leaves it.",  // OfferDetail
    "{name} is ready.",  // ModelReady
    "The download did not finish: {reason}",  // DownloadDidNotFinish
    "The file arrived damaged and was thrown away. Try again.",  // DownloadDamaged
    "A downloaded model was damaged on this computer and was removed. Download it again to use it.",  // ModelRemovedAsDamaged
    "{name} could not be downloaded: {reason}",  // DownloadFailedNamed
    "there is no connection to the server. Check your internet connection and try again.",  // ReasonNoConnection
    "the server refused the download. Try again later.",  // ReasonRefused
    "the download was cut off. Try again.",  // ReasonCut
    "no secure connection to the server could be made. Try again later; if this keeps happening, your network may be intercepting the connection.",  // ReasonInsecure
    "the file did not match and was thrown away. Try again.",  // ReasonMismatch
    "the file could not be saved on this computer. Check that there is enough free space.",  // ReasonNotSaved
    "something went wrong. Try again.",  // ReasonOther
};

// Each model has its own written-out question, because a title cannot simply be dropped into a
// shared sentence: "Dokumentassistent" becomes "Den Dokumentassistenten" there, and the article
// changes with the noun, as in "Das schnelle Sprachmodell" and "Die Laufzeit". When a title
// changes, its question has to change with it. The reader is addressed informally, with "du" and
// "dein", so new German texts should keep that form. size() on these views counts bytes, not
// letters: in UTF-8 "Löschen" has 7 letters but 8 bytes, which matters to code that cuts or pads a
// text.
constexpr Table kDeutsch = {
    "Schnelles Sprachmodell",  // SpeechBaseTitle
    "Schreibt schnell auf, was gesagt wird. Am besten für klares Englisch.",  // SpeechBaseDescription
    "Das schnelle Sprachmodell herunterladen?",  // SpeechBaseQuestion
    "Besseres Sprachmodell",  // SpeechSmallTitle
    "Genauer, auch für Ungarisch, Deutsch und andere Sprachen.",  // SpeechSmallDescription
    "Das bessere Sprachmodell herunterladen?",  // SpeechSmallQuestion
    "Bestes Sprachmodell",  // SpeechBestTitle
    "Das genaueste in jeder Sprache. Dauert länger.",  // SpeechBestDescription
    "Das beste Sprachmodell herunterladen?",  // SpeechBestQuestion
    "Motivfinder",  // SubjectTitle
    "Findet das Hauptmotiv eines Bildes, um es freizustellen.",  // SubjectDescription
    "Den Motivfinder herunterladen?",  // SubjectQuestion
    "Personenfinder",  // PeopleTitle
    "Findet Personen in jedem Bild, schnell genug für ganze Clips.",  // PeopleDescription
    "Den Personenfinder herunterladen?",  // PeopleQuestion
    "Dokumentassistent",  // AssistantTitle
    "Fasst Dokumente zusammen und beantwortet Fragen dazu, in vielen Sprachen.",  // AssistantDescription
    "Den Dokumentassistenten herunterladen?",  // AssistantQuestion
    "Übersetzung {from} → {to}",  // TranslationTitle
    "Übersetzt Dokumente auf diesem Computer.",  // TranslationDescription
    "Das Übersetzungsmodell {from} → {to} herunterladen?",  // TranslationQuestion
    "Laufzeit für Bildmodelle",  // RuntimeTitle
    "Führt die Bildmodelle aus. Wird mit dem ersten geladen.",  // RuntimeDescription
    "Die Laufzeit für Bildmodelle herunterladen?",  // RuntimeQuestion
    "Ungarisch",  // LanguageHungarian
    "Rumänisch",  // LanguageRomanian
    "Deutsch",  // LanguageGerman
    "Französisch",  // LanguageFrench
    "Spanisch",  // LanguageSpanish
    "Englisch",  // LanguageEnglish
    "{n} MB",  // SizeMegabytes
    "{n} GB",  // SizeGigabytes
    "Lokale Modelle",  // PageTitle
    "Wird heruntergeladen: {n} %",  // StatusDownloading
    "Auf diesem Computer nicht verfügbar",  // StatusNotHere
    "In dieser Ausgabe nicht verfügbar",  // StatusNotInBuild
    "Nicht heruntergeladen, {size}",  // StatusNotDownloaded
    "Heruntergeladen, {size}",  // StatusDownloaded
    "Herunterladen",  // Download
    "Abbrechen",  // CancelDownload
    "Löschen",  // Delete
    "Herunterladen",  // OfferDownload
    "Abbrechen",  // OfferCancel
    "{size}, einmalig. Danach arbeitet es offline auf diesem Computer, und nichts, was du öffnest, verlässt ihn.",  // OfferDetail
    "{name} ist bereit.",  // ModelReady
    "Der Download wurde nicht abgeschlossen: {reason}",  // DownloadDidNotFinish
    "Die Datei kam beschädigt an und wurde verworfen. Versuch es erneut.",  // DownloadDamaged
    "Ein heruntergeladenes Modell war auf diesem Computer beschädigt und wurde entfernt. Lade es erneut herunter, um es zu verwenden.",  // ModelRemovedAsDamaged
    "{name} konnte nicht heruntergeladen werden: {reason}",  // DownloadFailedNamed
    "keine Verbindung zum Server. Prüfe deine Internetverbindung und versuch es erneut.",  // ReasonNoConnection
    "der Server hat den Download abgelehnt. Versuch es später erneut.",  // ReasonRefused
    "der Download wurde unterbrochen. Versuch es erneut.",  // ReasonCut
    "es konnte keine sichere Verbindung zum Server hergestellt werden. Versuch es später erneut; wenn das wiederholt geschieht, greift dein Netzwerk möglicherweise in die Verbindung ein.",  // ReasonInsecure
    "die Datei stimmte nicht und wurde verworfen. Versuch es erneut.",  // ReasonMismatch
    "die Datei konnte auf diesem Computer nicht gespeichert werden. Prüfe, ob genug Speicherplatz frei ist.",  // ReasonNotSaved
    "etwas ist schiefgegangen. Versuch es erneut.",  // ReasonOther
};

// French puts a space before "?", ":", ";" and "%", so the spacing here differs from the English
// table on purpose. Sizes use "Mo" and "Go", which is why the units are translated texts and not
// fixed suffixes. "Meilleur" can mean both better and best, so the third speech model is called
// "optimal" to keep it apart from the second. DownloadFailedNamed has {name} in the middle of the
// sentence, while English starts with it, so the fill-ins have to be found by name and not by
// where they stand. The reader is addressed as "vous".
constexpr Table kFrancais = {
    "Modèle vocal rapide",  // SpeechBaseTitle
    "Transcrit rapidement ce qui est dit. Idéal pour un anglais clair.",  // SpeechBaseDescription
    "Télécharger le modèle vocal rapide ?",  // SpeechBaseQuestion
    "Meilleur modèle vocal",  // SpeechSmallTitle
    "Plus précis, aussi pour le hongrois, l’allemand et d’autres langues.",  // SpeechSmallDescription
    "Télécharger le meilleur modèle vocal ?",  // SpeechSmallQuestion
    "Modèle vocal optimal",  // SpeechBestTitle
    "Le plus précis dans toutes les langues. Plus lent.",  // SpeechBestDescription
    "Télécharger le modèle vocal optimal ?",  // SpeechBestQuestion
    "Détecteur de sujet",  // SubjectTitle
    "Trouve le sujet principal d’une image pour le détourer.",  // SubjectDescription
    "Télécharger le détecteur de sujet ?",  // SubjectQuestion
    "Détecteur de personnes",  // PeopleTitle
    "Trouve les personnes dans chaque image, assez vite pour des plans entiers.",  // PeopleDescription
    "Télécharger le détecteur de personnes ?",  // PeopleQuestion
    "Assistant de documents",  // AssistantTitle
    "Résume les documents et répond aux questions à leur sujet, en plusieurs langues.",  // AssistantDescription
    "Télécharger l’assistant de documents ?",  // AssistantQuestion
    "Traduction {from} → {to}",  // TranslationTitle
    "Traduit les documents sur cet ordinateur.",  // TranslationDescription
    "Télécharger le modèle de traduction {from} → {to} ?",  // TranslationQuestion
    "Moteur des modèles d’image",  // RuntimeTitle
    "Exécute les modèles d’image. Téléchargé avec le premier.",  // RuntimeDescription
    "Télécharger le moteur des modèles d’image ?",  // RuntimeQuestion
    "hongrois",  // LanguageHungarian
    "roumain",  // LanguageRomanian
    "allemand",  // LanguageGerman
    "français",  // LanguageFrench
    "espagnol",  // LanguageSpanish
    "anglais",  // LanguageEnglish
    "{n} Mo",  // SizeMegabytes
    "{n} Go",  // SizeGigabytes
    "Modèles sur l’appareil",  // PageTitle
    "Téléchargement : {n} %",  // StatusDownloading
    "Non disponible sur cet ordinateur",  // StatusNotHere
    "Non disponible dans cette version",  // StatusNotInBuild
    "Non téléchargé, {size}",  // StatusNotDownloaded
    "Téléchargé, {size}",  // StatusDownloaded
    "Télécharger",  // Download
    "Annuler",  // CancelDownload
    "Supprimer",  // Delete
    "Télécharger",  // OfferDownload
    "Annuler",  // OfferCancel
    "{size}, une seule fois. Il fonctionne ensuite hors ligne sur cet ordinateur, et rien de ce que vous ouvrez ne le quitte.",  // OfferDetail
    "{name} est prêt.",  // ModelReady
    "Le téléchargement n’a pas abouti : {reason}",  // DownloadDidNotFinish
    "Le fichier est arrivé endommagé et a été supprimé. Réessayez.",  // DownloadDamaged
    "Un modèle téléchargé était endommagé sur cet ordinateur et a été supprimé. Téléchargez-le à nouveau pour l’utiliser.",  // ModelRemovedAsDamaged
    "Impossible de télécharger {name} : {reason}",  // DownloadFailedNamed
    "aucune connexion au serveur. Vérifiez votre connexion Internet et réessayez.",  // ReasonNoConnection
    "le serveur a refusé le téléchargement. Réessayez plus tard.",  // ReasonRefused
    "le téléchargement a été interrompu. Réessayez.",  // ReasonCut
    "aucune connexion sécurisée au serveur n’a pu être établie. Réessayez plus tard ; si cela se reproduit, votre réseau intercepte peut-être la connexion.",  // ReasonInsecure
    "le fichier ne correspondait pas et a été supprimé. Réessayez.",  // ReasonMismatch
    "le fichier n’a pas pu être enregistré sur cet ordinateur. Vérifiez qu’il reste assez d’espace libre.",  // ReasonNotSaved
    "une erreur s’est produite. Réessayez.",  // ReasonOther
};

// Questions need the opening "¿" as well as the closing mark, and the one for translation keeps
// both around its {from} and {to}. As in French, better and best are told apart by the word:
// "mejor" for the second speech model, "óptimo" for the third. Language names are in lower case
// because they are used inside a phrase: Hungarian to English reads "Traducción húngaro → inglés".
// The reader is addressed formally, as in "Inténtelo" and "su conexión", unlike in the German
// table.
constexpr Table kEspanol = {
    "Modelo de voz rápido",  // SpeechBaseTitle
    "Escribe lo que se dice, rápidamente. Ideal para inglés claro.",  // SpeechBaseDescription
    "¿Descargar el modelo de voz rápido?",  // SpeechBaseQuestion
    "Modelo de voz mejor",  // SpeechSmallTitle
    "Más preciso, también para húngaro, alemán y otros idiomas.",  // SpeechSmallDescription
    "¿Descargar el modelo de voz mejor?",  // SpeechSmallQuestion
    "Modelo de voz óptimo",  // SpeechBestTitle
    "El más preciso en todos los idiomas. Tarda más.",  // SpeechBestDescription
    "¿Descargar el modelo de voz óptimo?",  // SpeechBestQuestion
    "Buscador de sujetos",  // SubjectTitle
    "Encuentra el sujeto principal de una imagen para recortarlo.",  // SubjectDescription
    "¿Descargar el buscador de sujetos?",  // SubjectQuestion
    "Buscador de personas",  // PeopleTitle
    "Encuentra personas en cada fotograma, con rapidez para clips enteros.",  // PeopleDescription
    "¿Descargar el buscador de personas?",  // PeopleQuestion
    "Asistente de documentos",  // AssistantTitle
    "Resume documentos y responde preguntas sobre ellos, en muchos idiomas.",  // AssistantDescription
    "¿Descargar el asistente de documentos?",  // AssistantQuestion
    "Traducción {from} → {to}",  // TranslationTitle
    "Traduce documentos en este ordenador.",  // TranslationDescription
    "¿Descargar el modelo de traducción {from} → {to}?",  // TranslationQuestion
    "Motor de modelos de imagen",  // RuntimeTitle
    "Ejecuta los modelos de imagen. Se descarga con el primero.",  // RuntimeDescription
    "¿Descargar el motor de modelos de imagen?",  // RuntimeQuestion
    "húngaro",  // LanguageHungarian
    "rumano",  // LanguageRomanian
    "alemán",  // LanguageGerman
    "francés",  // LanguageFrench
    "español",  // LanguageSpanish
    "inglés",  // LanguageEnglish
    "{n} MB",  // SizeMegabytes
    "{n} GB",  // SizeGigabytes
    "Modelos en el equipo",  // PageTitle
    "Descargando {n} %",  // StatusDownloading
    "No disponible en este equipo",  // StatusNotHere
    "No disponible en esta versión",  // StatusNotInBuild
    "Sin descargar, {size}",  // StatusNotDownloaded
    "Descargado, {size}",  // StatusDownloaded
    "Descargar",  // Download
    "Cancelar",  // CancelDownload
    "Eliminar",  // Delete
    "Descargar",  // OfferDownload
    "Cancelar",  // OfferCancel
    "{size}, una sola vez. Después funciona sin conexión en este ordenador y nada de lo que abra sale de él.",  // OfferDetail
    "{name} está listo.",  // ModelReady
    "La descarga no terminó: {reason}",  // DownloadDidNotFinish
    "El archivo llegó dañado y se descartó. Inténtelo de nuevo.",  // DownloadDamaged
    "Un modelo descargado estaba dañado en este ordenador y se eliminó. Descárguelo de nuevo para usarlo.",  // ModelRemovedAsDamaged
    "No se pudo descargar {name}: {reason}",  // DownloadFailedNamed
    "no hay conexión con el servidor. Compruebe su conexión a internet e inténtelo de nuevo.",  // ReasonNoConnection
    "el servidor rechazó la descarga. Inténtelo más tarde.",  // ReasonRefused
    "la descarga se interrumpió. Inténtelo de nuevo.",  // ReasonCut
    "no se pudo establecer una conexión segura con el servidor. Inténtelo más tarde; si vuelve a ocurrir, es posible que su red esté interceptando la conexión.",  // ReasonInsecure
    "el archivo no coincidía y se descartó. Inténtelo de nuevo.",  // ReasonMismatch
    "el archivo no se pudo guardar en este ordenador. Compruebe que hay suficiente espacio libre.",  // ReasonNotSaved
    "algo salió mal. Inténtelo de nuevo.",  // ReasonOther
};

// The "a(z)" in TranslationQuestion is deliberate. The Hungarian article is "a" before a consonant
// and "az" before a vowel, and the word after it is only known once {from} is filled in: "magyar"
// needs "a", "angol" needs "az". The other questions name their model directly, so they can use
// the plain article. Objects also take an ending, as in "Témakereső" and "témakeresőt", so a title
// cannot be reused unchanged in a question. DownloadFailedNamed puts the ending on "letöltése"
// instead, which lets {name} stand there without one.
constexpr Table kMagyar = {
    "Gyors beszédmodell",  // SpeechBaseTitle
    "Gyorsan leírja, ami elhangzik. Tiszta angol beszédhez a legjobb.",  // SpeechBaseDescription
    "Letölti a gyors beszédmodellt?",  // SpeechBaseQuestion
    "Jobb beszédmodell",  // SpeechSmallTitle
    "Pontosabb, magyarul, németül és más nyelveken is.",  // SpeechSmallDescription
    "Letölti a jobb beszédmodellt?",  // SpeechSmallQuestion
    "Legjobb beszédmodell",  // SpeechBestTitle
    "Minden nyelven a legpontosabb. Tovább tart.",  // SpeechBestDescription
    "Letölti a legjobb beszédmodellt?",  // SpeechBestQuestion
    "Témakereső",  // SubjectTitle
    "Megtalálja a kép fő témáját a kivágáshoz.",  // SubjectDescription
    "Letölti a témakeresőt?",  // SubjectQuestion
    "Személykereső",  // PeopleTitle
    "Minden képkockán megtalálja az embereket, egész klipekhez is elég gyorsan.",  // PeopleDescription
    "Letölti a személykeresőt?",  // PeopleQuestion
    "Dokumentumasszisztens",  // AssistantTitle
    "Összefoglalja a dokumentumokat és válaszol a kérdésekre, sok nyelven.",  // AssistantDescription
    "Letölti a dokumentumasszisztenst?",  // AssistantQuestion
    "Fordítás {from} → {to}",  // TranslationTitle
    "Dokumentumokat fordít ezen a számítógépen.",  // TranslationDescription
    "Letölti a(z) {from} → {to} fordítási modellt?",  // TranslationQuestion
    "Képmodell-futtató",  // RuntimeTitle
    "Futtatja a képmodelleket. Az elsővel együtt töltődik le.",  // RuntimeDescription
    "Letölti a képmodell-futtatót?",  // RuntimeQuestion
    "magyar",  // LanguageHungarian
    "román",  // LanguageRomanian
    "német",  // LanguageGerman
    "francia",  // LanguageFrench
    "spanyol",  // LanguageSpanish
    "angol",  // LanguageEnglish
    "{n} MB",  // SizeMegabytes
    "{n} GB",  // SizeGigabytes
    "Helyi modellek",  // PageTitle
    "Letöltés: {n}%",  // StatusDownloading
    "Ezen a számítógépen nem érhető el",  // StatusNotHere
    "Ebben a kiadásban nem érhető el",  // StatusNotInBuild
    "Nincs letöltve, {size}",  // StatusNotDownloaded
    "Letöltve, {size}",  // StatusDownloaded
    "Letöltés",  // Download
    "Mégse",  // CancelDownload
    "Törlés",  // Delete
    "Letöltés",  // OfferDownload
    "Mégse",  // OfferCancel
    "{size}, egyszer. Utána internet nélkül működik ezen a számítógépen, és semmi, amit megnyit, nem hagyja el.",  // OfferDetail
    "{name} használatra kész.",  // ModelReady
    "A letöltés nem fejeződött be: {reason}",  // DownloadDidNotFinish
    "A fájl sérülten érkezett, ezért törölve lett. Próbálja újra.",  // DownloadDamaged
    "Egy letöltött modell megsérült ezen a számítógépen, ezért el lett távolítva. Töltse le újra a használatához.",  // ModelRemovedAsDamaged
    "{name} letöltése nem sikerült: {reason}",  // DownloadFailedNamed
    "nincs kapcsolat a kiszolgálóval. Ellenőrizze az internetkapcsolatot, és próbálja újra.",  // ReasonNoConnection
    "a kiszolgáló elutasította a letöltést. Próbálja újra később.",  // ReasonRefused
    "a letöltés megszakadt. Próbálja újra.",  // ReasonCut
    "nem sikerült biztonságos kapcsolatot létesíteni a kiszolgálóval. Próbálja újra később; ha ez ismétlődik, lehet, hogy a hálózata beavatkozik a kapcsolatba.",  // ReasonInsecure
    "a fájl nem egyezett, ezért törölve lett. Próbálja újra.",  // ReasonMismatch
    "a fájlt nem sikerült menteni ezen a számítógépen. Ellenőrizze, hogy van-e elég szabad hely.",  // ReasonNotSaved
    "hiba történt. Próbálja újra.",  // ReasonOther
};

// ModelReady ends in "pripravený", the masculine form. It agrees with the model titles in this
// table, since "model", "Vyhľadávač", "Asistent", "Preklad" and "Modul" are all masculine. A new
// title of another gender would need that sentence reworded, for example into one without an
// adjective. Questions use the object case, so "Asistent dokumentov" turns into "asistenta
// dokumentov", while the "model" titles look the same in both places.
constexpr Table kSlovencina = {
    "Rýchly rečový model",  // SpeechBaseTitle
    "Rýchlo zapíše, čo odznie. Najlepší pre zreteľnú angličtinu.",  // SpeechBaseDescription
    "Stiahnuť rýchly rečový model?",  // SpeechBaseQuestion
    "Lepší rečový model",  // SpeechSmallTitle
    "Presnejší, aj pre maďarčinu, nemčinu a ďalšie jazyky.",  // SpeechSmallDescription
    "Stiahnuť lepší rečový model?",  // SpeechSmallQuestion
    "Najlepší rečový model",  // SpeechBestTitle
    "Najpresnejší v každom jazyku. Trvá dlhšie.",  // SpeechBestDescription
    "Stiahnuť najlepší rečový model?",  // SpeechBestQuestion
    "Vyhľadávač objektu",  // SubjectTitle
    "Nájde hlavný objekt obrázka na vystrihnutie.",  // SubjectDescription
    "Stiahnuť vyhľadávač objektu?",  // SubjectQuestion
    "Vyhľadávač ľudí",  // PeopleTitle
    "Nájde ľudí v každej snímke, dosť rýchlo pre celé klipy.",  // PeopleDescription
    "Stiahnuť vyhľadávač ľudí?",  // PeopleQuestion
    "Asistent dokumentov",  // AssistantTitle
    "Zhrnie dokumenty a odpovedá na otázky o nich, v mnohých jazykoch.",  // AssistantDescription
    "Stiahnuť asistenta dokumentov?",  // AssistantQuestion
    "Preklad {from} → {to}",  // TranslationTitle
    "Prekladá dokumenty v tomto počítači.",  // TranslationDescription
    "Stiahnuť prekladový model {from} → {to}?",  // TranslationQuestion
    "Modul obrazových modelov",  // RuntimeTitle
    "Spúšťa obrazové modely. Stiahne sa s prvým z nich.",  // RuntimeDescription
    "Stiahnuť modul obrazových modelov?",  // RuntimeQuestion
    "maďarčina",  // LanguageHungarian
    "rumunčina",  // LanguageRomanian
    "nemčina",  // LanguageGerman
    "francúzština",  // LanguageFrench
    "španielčina",  // LanguageSpanish
    "angličtina",  // LanguageEnglish
    "{n} MB",  // SizeMegabytes
    "{n} GB",  // SizeGigabytes
    "Lokálne modely",  // PageTitle
    "Sťahuje sa {n} %",  // StatusDownloading
    "Na tomto počítači nie je k dispozícii",  // StatusNotHere
    "V tejto verzii nie je k dispozícii",  // StatusNotInBuild
    "Nestiahnuté, {size}",  // StatusNotDownloaded
    "Stiahnuté, {size}",  // StatusDownloaded
    "Stiahnuť",  // Download
    "Zrušiť",  // CancelDownload
    "Odstrániť",  // Delete
    "Stiahnuť",  // OfferDownload
    "Zrušiť",  // OfferCancel
    "{size}, raz. Potom funguje offline na tomto počítači a nič, čo otvoríte, ho neopustí.",  // OfferDetail
    "{name} je pripravený.",  // ModelReady
    "Sťahovanie sa nedokončilo: {reason}",  // DownloadDidNotFinish
    "Súbor prišiel poškodený a bol zahodený. Skúste to znova.",  // DownloadDamaged
    "Stiahnutý model bol na tomto počítači poškodený a bol odstránený. Ak ho chcete používať, stiahnite ho znova.",  // ModelRemovedAsDamaged
    "{name} sa nepodarilo stiahnuť: {reason}",  // DownloadFailedNamed
    "nie je spojenie so serverom. Skontrolujte pripojenie na internet a skúste to znova.",  // ReasonNoConnection
    "server sťahovanie odmietol. Skúste to neskôr.",  // ReasonRefused
    "sťahovanie sa prerušilo. Skúste to znova.",  // ReasonCut
    "so serverom sa nepodarilo nadviazať zabezpečené spojenie. Skúste to neskôr; ak sa to opakuje, vaša sieť možno zasahuje do spojenia.",  // ReasonInsecure
    "súbor nesedel, a preto bol zahodený. Skúste to znova.",  // ReasonMismatch
    "súbor sa nepodarilo uložiť na tento počítač. Skontrolujte, či je dosť voľného miesta.",  // ReasonNotSaved
    "niečo sa pokazilo. Skúste to znova.",  // ReasonOther
};

// This table shows why Download and OfferDownload, and CancelDownload and OfferCancel, are
// separate messages. The other six tables repeat the same word in each pair, but here the first of
// each is a verb, "Descarcă" and "Anulează", and the offer uses a noun, "Descărcare" and
// "Anulare". Merging the pairs would lose that difference. "gata" in ModelReady has a single form
// for every gender, so it fits any title. In questions the noun takes its article as an ending,
// "Detector" becoming "detectorul".
constexpr Table kRomana = {
    "Model de vorbire rapid",  // SpeechBaseTitle
    "Scrie rapid ce se spune. Cel mai bun pentru engleză clară.",  // SpeechBaseDescription
    "Descărcați modelul de vorbire rapid?",  // SpeechBaseQuestion
    "Model de vorbire mai bun",  // SpeechSmallTitle
    "Mai precis, și pentru maghiară, germană și alte limbi.",  // SpeechSmallDescription
    "Descărcați modelul de vorbire mai bun?",  // SpeechSmallQuestion
    "Cel mai bun model de vorbire",  // SpeechBestTitle
    "Cel mai precis în orice limbă. Durează mai mult.",  // SpeechBestDescription
    "Descărcați cel mai bun model de vorbire?",  // SpeechBestQuestion
    "Detector de subiect",  // SubjectTitle
    "Găsește subiectul principal al unei imagini pentru a-l decupa.",  // SubjectDescription
    "Descărcați detectorul de subiect?",  // SubjectQuestion
    "Detector de persoane",  // PeopleTitle
    "Găsește persoanele din fiecare cadru, destul de repede pentru clipuri întregi.",  // PeopleDescription
    "Descărcați detectorul de persoane?",  // PeopleQuestion
    "Asistent pentru documente",  // AssistantTitle
    "Rezumă documente și răspunde la întrebări despre ele, în multe limbi.",  // AssistantDescription
    "Descărcați asistentul pentru documente?",  // AssistantQuestion
    "Traducere {from} → {to}",  // TranslationTitle
    "Traduce documente pe acest computer.",  // TranslationDescription
    "Descărcați modelul de traducere {from} → {to}?",  // TranslationQuestion
    "Motor pentru modele de imagine",  // RuntimeTitle
    "Rulează modelele de imagine. Se descarcă odată cu primul.",  // RuntimeDescription
    "Descărcați motorul pentru modele de imagine?",  // RuntimeQuestion
    "maghiară",  // LanguageHungarian
    "română",  // LanguageRomanian
    "germană",  // LanguageGerman
    "franceză",  // LanguageFrench
    "spaniolă",  // LanguageSpanish
    "engleză",  // LanguageEnglish
    "{n} MB",  // SizeMegabytes
    "{n} GB",  // SizeGigabytes
    "Modele locale",  // PageTitle
    "Se descarcă {n}%",  // StatusDownloading
    "Indisponibil pe acest computer",  // StatusNotHere
    "Indisponibil în această versiune",  // StatusNotInBuild
    "Nedescărcat, {size}",  // StatusNotDownloaded
    "Descărcat, {size}",  // StatusDownloaded
    "Descarcă",  // Download
    "Anulează",  // CancelDownload
    "Șterge",  // Delete
    "Descărcare",  // OfferDownload
    "Anulare",  // OfferCancel
    "{size}, o singură dată. Apoi funcționează offline pe acest computer și nimic din ce deschideți nu îl părăsește.",  // OfferDetail
    "{name} este gata.",  // ModelReady
    "Descărcarea nu s-a încheiat: {reason}",  // DownloadDidNotFinish
    "Fișierul a sosit deteriorat și a fost aruncat. Încercați din nou.",  // DownloadDamaged
    "Un model descărcat era deteriorat pe acest computer și a fost eliminat. Descărcați-l din nou pentru a-l folosi.",  // ModelRemovedAsDamaged
    "{name} nu a putut fi descărcat: {reason}",  // DownloadFailedNamed
    "nu există conexiune cu serverul. Verificați conexiunea la internet și încercați din nou.",  // ReasonNoConnection
    "serverul a refuzat descărcarea. Încercați mai târziu.",  // ReasonRefused
    "descărcarea a fost întreruptă. Încercați din nou.",  // ReasonCut
    "nu s-a putut stabili o conexiune securizată cu serverul. Încercați mai târziu; dacă se repetă, rețeaua dvs. poate intercepta conexiunea.",  // ReasonInsecure
    "fișierul nu corespundea și a fost aruncat. Încercați din nou.",  // ReasonMismatch
    "fișierul nu a putut fi salvat pe acest computer. Verificați dacă există suficient spațiu liber.",  // ReasonNotSaved
    "ceva nu a mers. Încercați din nou.",  // ReasonOther
};

// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

// Runs over all seven tables while compiling, so an entry that check::first_bad_entry reports
// stops the build instead of reaching a user. Its result is a template argument, which forces it
// to be a constant expression and makes it part of the type named in the failed assertion. kTables
// has to list the tables in Language order, from English at 0 to Romana at 6. It holds pointers,
// so the tables are not copied for the check, and a shortened list would leave null pointers at
// its end.
static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

// The column of a language picks its record: 0 is English, 4 is Magyar, 6 is Romana. This order is
// written out a second time, separately from kTables, and the assertion above looks only at
// kTables. Two records swapped here would still compile and would show one language's texts under
// another, so both lists must change together. Copying a table into a record copies views, not
// characters, and the literals they point to live as long as the program. Being constexpr, the
// records need no start-up code and can be used even by initialisers that run before main.
constexpr std::array<ModelsMessages, kLanguageCount> kModelsRecords = {{
    {kEnglish}, {kDeutsch}, {kFrancais}, {kEspanol}, {kMagyar}, {kSlovencina}, {kRomana},
}};

}  // namespace l10n
