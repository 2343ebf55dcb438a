/*
 * Holds the guide texts in seven languages and turns them into one record per language, with the
 * work done during compilation. Each language has one array of string views in which a text is
 * known only by its position, so all seven arrays must keep the same order of ids. The arrays are
 * first gathered by address and put through a compile-time check, then listed again, in the same
 * language order, to build the records that other code can read. Adding, moving or removing a text
 * therefore means the same edit at the same place in every table, and a new language has to be
 * entered in both lists.
 */
#include "l10n/catalogue.h"
#include "l10n/catalogue_check.h"

namespace l10n {
namespace {

// One text per line, the id in its comment. Guide texts carry their own markup: [a control],
// {key:a key stroke} and {app}.
// clang-format off
using Table = std::array<std::string_view, kGuidesTextCount>;

// The position in the list is the id; the trailing name is for the reader and the compiler ignores
// it. Counting from 0, StartTitle is 3, CutStep2 is 25 and CutStep2Simple is 117. A forgotten
// comma joins two neighbouring literals into one text, moves every later text up by one and leaves
// an empty view at the end. The two Simple texts stand last, away from their guide, and describe
// other behaviour: in CutStep2 {key:c} picks a tool, in CutStep2Simple it splits at the playhead;
// in CutStep3 {key:delete} leaves a gap, in CutStep3Simple it closes it.
constexpr Table kEnglish = {
    "Titles and captions",  // GroupTitlesCaptions
    "Picture and colour",  // GroupPictureColour
    "Sound",  // GroupSound
    "Start a video",  // StartTitle
    "Import clips, put them in the timeline and play them.",  // StartSummary
    "{app} works in projects. Your clips wait in the [Media] panel on the left, and the timeline at the bottom says what plays when. Your video files themselves are never changed.",  // StartBody
    "On the start screen, pick a size such as [Widescreen HD], or go to [Samples] and open [A day outdoors] to look at a finished edit.",  // StartStep1
    "Click [Import] in the [Media] panel or press {key:secondary-i} to add videos, photos and music. You can also drag them in from your folders.",  // StartStep2
    "Drag a clip from the [Media] panel into the timeline. Clips play from left to right.",  // StartStep3
    "Press {key:space} to play and pause. The playhead shows where you are.",  // StartStep4
    "Save the project with {key:secondary-s}.",  // StartStep5
    "Double-click a clip in the [Media] panel to look at it in the viewer before you use it. Keep your media files where they are; the project finds them by name and folder.",  // StartTip
    "Play and find your way",  // PlayTitle
    "Play, step frame by frame and jump from cut to cut.",  // PlaySummary
    "The viewer shows the frame under the playhead, the line across the timeline. Most edits happen where the playhead stands, so it pays to move it quickly.",  // PlayBody
    "Press {key:space} to play and pause, or click [Play] under the viewer.",  // PlayStep1
    "Press {key:l} to play forwards and {key:j} to play backwards; press again to go faster. {key:k} stops.",  // PlayStep2
    "Press {key:left} or {key:right} to step one frame back or forward.",  // PlayStep3
    "Press {key:up} or {key:down} to jump to the previous or the next cut, and {key:home} or {key:end} to go to the start or the end.",  // PlayStep4
    "Click the time under the viewer, type a time and press {key:enter} to go straight there.",  // PlayStep5
    "Press {key:secondary-l} to play in a loop, handy while you fine-tune one part again and again. You can also drag in the ruler above the tracks to move the playhead.",  // PlayTip
    "Cut and trim clips",  // CutTitle
    "Split clips, take out what you do not need and fine-tune the cuts.",  // CutSummary
    "Cutting never touches your files: a clip only says which part of a file plays. Split a clip in two, take out the part you do not need and move the cuts until they feel right.",  // CutBody
    "Put the playhead where the cut should be and press {key:secondary-k}, or click [Split at Playhead]. {key:secondary-shift-k} cuts every track at once.",  // CutStep1
    "Or press {key:c} for the [Split] tool and click a clip where it should be cut. {key:v} brings back the [Select] tool.",  // CutStep2
    "Click the part you do not need and press {key:delete}. To close the gap it leaves as well, press {key:shift-delete} instead.",  // CutStep3
    "Drag the start or the end of a clip to trim it. {key:q} and {key:w} trim the clip under the playhead to the playhead and close the gap.",  // CutStep4
    "In [Advanced] mode, the tools [Trim and close the gap] {key:b}, [Move a cut] {key:n}, [Change which part plays] {key:y} and [Slide between neighbours] {key:u} fine-tune a cut without leaving gaps.",  // CutStep5
    "Made a mistake? {key:secondary-z} undoes it and {key:secondary-shift-z} does it again. The [History] tab lists every change.",  // CutTip
    "Export your video",  // ExportTitle
    "Pick where the video is going and save a file made for it.",  // ExportSummary
    "Exporting makes a new video file from your sequence. Say where the video is going and {app} picks the size, the quality and the format for it.",  // ExportBody
    "Click [Export] at the top of the window, or press {key:secondary-shift-e}.",  // ExportStep1
    "Under [Made for], pick a choice such as [YouTube], [Reels and Shorts] or [Smaller file].",  // ExportStep2
    "Under [Which part], keep [All of it], or pick [In to Out] to save only the part between In and Out.",  // ExportStep3
    "Click [Export…] and choose a name and a folder. To go on editing meanwhile, click [Add to queue] instead.",  // ExportStep4
    "[Export Queue] in the [File] menu shows what is waiting and what is done. {key:secondary-alt-e} saves the frame under the playhead as a picture.",  // ExportTip
    "Add a title",  // TitlesTitle
    "Put words on the picture and choose how they come in.",  // TitlesSummary
    "A title is a clip of its own on a track above the video, so you can move it, trim it and change its words at any time.",  // TitlesBody
    "Open the [Titles] tab in the panel on the left.",  // TitlesStep1
    "Drag a ready-made title such as [Big title], [Name and role] or [Credits] into the timeline above your clip, or press {key:secondary-t} for a new title at the playhead.",  // TitlesStep2
    "Select the title and type your words in the [Text] tab on the right.",  // TitlesStep3
    "Pick the [Font], the [Size] and the [Text colour]. A [Box behind the text] keeps the words readable on busy pictures.",  // TitlesStep4
    "Under [How it comes in] and [How it goes out], choose [Fade], [Rise] or [Typing].",  // TitlesStep5
    "With the [Text] tool, {key:t}, you click in the viewer where a title should start. Drag the ends of a title in the timeline to set how long it stays on screen.",  // TitlesTip
    "Add captions",  // CaptionsTitle
    "Have the speech written out as captions, import a file or type them.",  // CaptionsSummary
    "Captions help everyone who watches without sound. {app} can listen to the speech and write them for you; it runs on this computer and nothing is sent anywhere.",  // CaptionsBody
    "Open the sample [Short interview], or your own video with speech.",  // CaptionsStep1
    "Switch to [Captions] at the top, or press {key:secondary-4}.",  // CaptionsStep2
    "Click [Transcribe]. The captions appear on the picture as soon as it is done.",  // CaptionsStep3
    "Click a caption in the list to correct a word, or [Add Caption] to type one at the playhead.",  // CaptionsStep4
    "When you export, turn on [Burn the captions into the picture], or save them as an SRT file with [Export Captions].",  // CaptionsStep5
    "[Import Captions] reads SRT and VTT files. [Caption look] sets the size and a box behind the text, so captions stay readable on bright pictures.",  // CaptionsTip
    "Edit a talk by its words",  // WordsTitle
    "Cut words out of the transcript and the video follows.",  // WordsSummary
    "Once the speech of a video is written out, you can edit the video like a text: take words out of the transcript and {app} cuts them out of the picture and the sound.",  // WordsBody
    "Open the sample [Short interview], or your own video with speech.",  // WordsStep1
    "Switch to [Captions] at the top, or press {key:secondary-4}, and click [Transcribe].",  // WordsStep2
    "Under [Words], click a word to jump to it. Shift-click another word to select everything in between.",  // WordsStep3
    "Click [Cut these words out]. That part of the video is removed and the gap closes.",  // WordsStep4
    "Play the new cut with {key:space}. If it sounds wrong, {key:secondary-z} brings the words back.",  // WordsStep5
    "Take out ums and long pauses the same way. After bigger changes, [Make captions again] writes fresh captions from the words that are left.",  // WordsTip
    "Fix the colour of a clip",  // ColourTitle
    "Make a clip lighter, warmer or more colourful, or give it a look.",  // ColourSummary
    "Colour is set on the clip, not in the file, so you can change it back at any time. Start with the light, then the colour, then a look if you like.",  // ColourBody
    "Click a clip in the timeline.",  // ColourStep1
    "Switch to [Colour] at the top, or press {key:secondary-2}.",  // ColourStep2
    "Under [Light and colour], move [Exposure] to make the clip lighter or darker and [Warmth] to make it warmer or cooler.",  // ColourStep3
    "Raise [Colour strength] for richer colours, or lower it for a calmer picture.",  // ColourStep4
    "Pick a [Look] such as [Warm], [Film] or [Vintage] for a finished style.",  // ColourStep5
    "Select several clips and choose [Copy colour to the other selected clips] in the [Clip] menu, so a scene looks the same throughout. [Reset colour] takes it all back.",  // ColourTip
    "Make a vertical video",  // VerticalTitle
    "A 9:16 video for Reels, Shorts and TikTok from any footage.",  // VerticalSummary
    "A vertical video is 1080 pixels wide and 1920 high. A wide clip either fits inside it with bars or fills it and loses its sides, and you choose which part stays in view.",  // VerticalBody
    "On the start screen, pick [Vertical (Reels, Shorts, TikTok)], or change the open sequence with [Sequence Settings…] in the [Sequence] menu.",  // VerticalStep1
    "Drag your clips into the timeline as usual.",  // VerticalStep2
    "Select a wide clip and, under [Size and position] on the right, pick [Fill frame].",  // VerticalStep3
    "Drag in the picture to move it, so that what matters stays in view.",  // VerticalStep4
    "Export with [Reels and Shorts] or [TikTok] under [Made for].",  // VerticalStep5
    "Turn on [Safe areas] in the [View] menu to see where the buttons and texts of the apps will cover the picture, and keep titles inside.",  // VerticalTip
    "Add effects and transitions",  // EffectsTitle
    "Change how a clip looks and blend one clip into the next.",  // EffectsSummary
    "Effects change how a clip looks, from a soft blur to an old photo. Transitions blend the end of one clip into the start of the next.",  // EffectsBody
    "Select a clip in the timeline and open the [Effects] tab on the left.",  // EffectsStep1
    "Click an effect such as [Blur] or [Black and white] to add it to the selected clips. Its settings appear on the right.",  // EffectsStep2
    "Open the [Transitions] tab and click one such as [Crossfade] or [Wipe]. It goes on the cut nearest the playhead.",  // EffectsStep3
    "Select the transition in the timeline to change its [Length], or press {key:delete} to remove it.",  // EffectsStep4
    "{key:secondary-d} puts the default transition on the nearest cut and {key:secondary-shift-d} a sound crossfade. Choose the default in the settings under [Editing].",  // EffectsTip
    "Speed up, slow down or freeze",  // SpeedTitle
    "Change a clip’s speed, play it backwards or hold one frame.",  // SpeedSummary
    "A clip can play faster, slower or backwards, or stand still on one frame. The sound follows the picture, and voices can keep their natural pitch.",  // SpeedBody
    "Select a clip and set its [Speed] in the [Clip] tab on the right.",  // SpeedStep1
    "For more choices press {key:secondary-r} or choose [Speed…] in the [Clip] menu: [Play backwards], [Keep voices natural] and [Move later clips along].",  // SpeedStep2
    "To hold one frame, put the playhead on it and press {key:shift-f} for a [Freeze Frame].",  // SpeedStep3
    "In [Advanced] mode, the tool [Speed by dragging], {key:r}, changes the speed as you drag the end of a clip.",  // SpeedStep4
    "Slow motion looks smoothest on footage filmed at a high frame rate. The sample [Earth from orbit] is a good clip to try it on.",  // SpeedTip
    "Add music under speech",  // MusicTitle
    "Music that gets quieter by itself whenever someone talks.",  // MusicSummary
    "Music and speech should not fight. {app} can turn the music down by itself whenever someone talks and bring it back up in the pauses.",  // MusicBody
    "Drag a music file from the [Media] panel onto a free sound track below the speech.",  // MusicStep1
    "Switch to [Sound] at the top, or press {key:secondary-3}.",  // MusicStep2
    "Under [This track holds], pick [Speech] for the speech track and [Music] for the music track.",  // MusicStep3
    "Turn on [Music gets quieter when someone talks] for the music track.",  // MusicStep4
    "Set [How much quieter], then play with {key:space} and listen.",  // MusicStep5
    "Give the music a [Fade in] and a [Fade out] in the [Clip] tab, so it does not start or stop all of a sudden.",  // MusicTip
    "Set the volume and fades",  // VolumeTitle
    "Balance clip volumes, fade sound in and out and clean up a voice.",  // VolumeSummary
    "Good sound makes a video easy to watch. Set how loud each clip is, soften its start and end, and bring the whole mix to the loudness of other videos online.",  // VolumeBody
    "Select a clip and set its [Clip volume] in the [Clip] tab on the right, or turn on [Mute this clip].",  // VolumeStep1
    "Use [Fade in] and [Fade out] to let the sound start and end softly.",  // VolumeStep2
    "Switch to [Sound] with {key:secondary-3} and set the [Track volume] of each track.",  // VolumeStep3
    "Select several clips and choose [Make the selected clips equally loud] in the [Clip] menu.",  // VolumeStep4
    "For a voice, try [Clear voice], [Even volume] or [Remove hum] on its track.",  // VolumeStep5
    "[Loudness now] shows how loud the last few seconds were. Online videos aim for about -14 LUFS.",  // VolumeTip
    "Or press {key:c}, which does the same as {key:secondary-k}: it splits the selected clips at the playhead, or every track when nothing is selected.",  // CutStep2Simple
    "Click the part you do not need and press {key:delete}. The gap it leaves closes on every track, so picture and sound stay together; where another track still has something in the gap, the gap stays, and [Close the gap (cuts the music too)] in the message closes it there as well.",  // CutStep3Simple
};

// Marks may change places to suit the sentence, so compare them with the English ones as a set and
// not by order: VolumeStep3 has {key:secondary-3} before [Ton], where English names [Sound] first,
// and ColourTip names the menu [Clip] before its command. Bracketed labels can't be carried over
// word for word either. English says [Speed] and [Speed…], while German has [Tempo] in SpeedStep1
// and [Geschwindigkeit…] in SpeedStep2. The ellipsis belongs to the label and tells [Exportieren]
// in ExportStep1 from [Exportieren…] in ExportStep4. Readers are addressed as du throughout, so
// new texts need the same form.
constexpr Table kDeutsch = {
    "Titel und Untertitel",  // GroupTitlesCaptions
    "Bild und Farbe",  // GroupPictureColour
    "Ton",  // GroupSound
    "Ein Video beginnen",  // StartTitle
    "Clips importieren, in die Zeitleiste legen und abspielen.",  // StartSummary
    "{app} arbeitet mit Projekten. Deine Clips warten links im Bereich [Medien], und die Zeitleiste unten bestimmt, was wann läuft. Deine Videodateien selbst werden nie verändert.",  // StartBody
    "Wähle auf dem Startbildschirm eine Größe wie [Breitbild HD], oder öffne unter [Beispiele] das Projekt [Ein Tag im Freien], um dir einen fertigen Schnitt anzusehen.",  // StartStep1
    "Klicke im Bereich [Medien] auf [Importieren] oder drücke {key:secondary-i}, um Videos, Fotos und Musik hinzuzufügen. Du kannst sie auch aus deinen Ordnern hineinziehen.",  // StartStep2
    "Zieh einen Clip aus dem Bereich [Medien] in die Zeitleiste. Clips laufen von links nach rechts.",  // StartStep3
    "Drücke {key:space} zum Abspielen und Anhalten. Der Abspielkopf zeigt, wo du gerade bist.",  // StartStep4
    "Speichere das Projekt mit {key:secondary-s}.",  // StartStep5
    "Doppelklicke auf einen Clip im Bereich [Medien], um ihn dir im Viewer anzusehen, bevor du ihn verwendest. Lass deine Mediendateien, wo sie sind; das Projekt findet sie über Name und Ordner.",  // StartTip
    "Abspielen und zurechtfinden",  // PlayTitle
    "Abspielen, Bild für Bild gehen und von Schnitt zu Schnitt springen.",  // PlaySummary
    "Der Viewer zeigt das Bild unter dem Abspielkopf, der Linie quer durch die Zeitleiste. Die meisten Änderungen geschehen dort, wo der Abspielkopf steht, daher lohnt es sich, ihn schnell zu bewegen.",  // PlayBody
    "Drücke {key:space} zum Abspielen und Anhalten, oder klicke unter dem Viewer auf [Wiedergeben].",  // PlayStep1
    "Drücke {key:l} zum Vorwärts- und {key:j} zum Rückwärtsspielen; noch einmal drücken macht schneller. {key:k} hält an.",  // PlayStep2
    "Drücke {key:left} oder {key:right}, um ein Bild zurück oder vor zu gehen.",  // PlayStep3
    "Drücke {key:up} oder {key:down}, um zum vorigen oder nächsten Schnitt zu springen, und {key:home} oder {key:end} für den Anfang oder das Ende.",  // PlayStep4
    "Klicke auf die Zeit unter dem Viewer, gib eine Zeit ein und drücke {key:enter}, um direkt dorthin zu springen.",  // PlayStep5
    "Mit {key:secondary-l} spielst du in einer Schleife, praktisch, wenn du eine Stelle immer wieder feinschneidest. Du kannst auch im Lineal über den Spuren ziehen, um den Abspielkopf zu bewegen.",  // PlayTip
    "Clips schneiden und kürzen",  // CutTitle
    "Clips teilen, Unnötiges herausnehmen und die Schnitte fein einstellen.",  // CutSummary
    "Schneiden verändert nie deine Dateien: Ein Clip sagt nur, welcher Teil einer Datei läuft. Teile einen Clip in zwei, nimm heraus, was du nicht brauchst, und verschiebe die Schnitte, bis sie passen.",  // CutBody
    "Stell den Abspielkopf an die Schnittstelle und drücke {key:secondary-k}, oder klicke auf [Am Abspielkopf teilen]. {key:secondary-shift-k} schneidet alle Spuren auf einmal.",  // CutStep1
    "Oder drücke {key:c} für das Werkzeug [Teilen] und klicke auf einen Clip, wo er geteilt werden soll. {key:v} holt das Werkzeug [Auswählen] zurück.",  // CutStep2
    "Klicke auf den Teil, den du nicht brauchst, und drücke {key:delete}. Soll auch die Lücke verschwinden, drücke stattdessen {key:shift-delete}.",  // CutStep3
    "Zieh den Anfang oder das Ende eines Clips, um ihn zu kürzen. {key:q} und {key:w} kürzen den Clip unter dem Abspielkopf bis zum Abspielkopf und schließen die Lücke.",  // CutStep4
    "Im Modus [Erweitert] stellen die Werkzeuge [Kürzen und Lücke schließen] {key:b}, [Schnitt verschieben] {key:n}, [Gezeigten Teil ändern] {key:y} und [Zwischen Nachbarn schieben] {key:u} einen Schnitt fein ein, ohne Lücken zu lassen.",  // CutStep5
    "Vertan? {key:secondary-z} macht es rückgängig, {key:secondary-shift-z} stellt es wieder her. Der Tab [Verlauf] listet jede Änderung.",  // CutTip
    "Dein Video exportieren",  // ExportTitle
    "Wähle, wohin das Video geht, und speichere eine passende Datei.",  // ExportSummary
    "Beim Exportieren entsteht aus deiner Sequenz eine neue Videodatei. Sag, wohin das Video geht, und {app} wählt Größe, Qualität und Format dafür.",  // ExportBody
    "Klicke oben im Fenster auf [Exportieren], oder drücke {key:secondary-shift-e}.",  // ExportStep1
    "Wähle unter [Gemacht für] etwa [YouTube], [Reels und Shorts] oder [Kleinere Datei].",  // ExportStep2
    "Lass unter [Welcher Teil] die Wahl [Alles], oder wähle [In bis Out], um nur den Teil zwischen In und Out zu speichern.",  // ExportStep3
    "Klicke auf [Exportieren…] und wähle Name und Ordner. Willst du währenddessen weiterschneiden, klicke stattdessen auf [Zur Warteschlange].",  // ExportStep4
    "[Exportwarteschlange] im Menü [Datei] zeigt, was wartet und was fertig ist. {key:secondary-alt-e} speichert das Bild unter dem Abspielkopf als Foto.",  // ExportTip
    "Einen Titel hinzufügen",  // TitlesTitle
    "Schreib Worte ins Bild und wähle, wie sie erscheinen.",  // TitlesSummary
    "Ein Titel ist ein eigener Clip auf einer Spur über dem Video. Du kannst ihn jederzeit verschieben, kürzen und seinen Text ändern.",  // TitlesBody
    "Öffne links den Tab [Titel].",  // TitlesStep1
    "Zieh einen fertigen Titel wie [Großer Titel], [Name und Funktion] oder [Abspann] in die Zeitleiste über deinen Clip, oder drücke {key:secondary-t} für einen neuen Titel am Abspielkopf.",  // TitlesStep2
    "Wähle den Titel aus und tippe deinen Text rechts im Tab [Text].",  // TitlesStep3
    "Wähle [Schrift], [Größe] und [Textfarbe]. Ein [Kasten hinter dem Text] hält die Worte auch auf unruhigen Bildern lesbar.",  // TitlesStep4
    "Wähle unter [Wie er erscheint] und [Wie er verschwindet] etwa [Blende], [Aufsteigen] oder [Tippen].",  // TitlesStep5
    "Mit dem Werkzeug [Text], {key:t}, klickst du im Viewer dorthin, wo ein Titel beginnen soll. Zieh die Enden eines Titels in der Zeitleiste, um festzulegen, wie lange er zu sehen ist.",  // TitlesTip
    "Untertitel hinzufügen",  // CaptionsTitle
    "Lass die Sprache als Untertitel aufschreiben, importiere eine Datei oder tippe sie ein.",  // CaptionsSummary
    "Untertitel helfen allen, die ohne Ton zusehen. {app} kann der Sprache zuhören und sie für dich aufschreiben; das läuft auf diesem Computer, und nichts wird irgendwohin gesendet.",  // CaptionsBody
    "Öffne das Beispiel [Kurzes Interview] oder ein eigenes Video mit Sprache.",  // CaptionsStep1
    "Wechsle oben zu [Untertitel], oder drücke {key:secondary-4}.",  // CaptionsStep2
    "Klicke auf [Transkribieren]. Die Untertitel erscheinen im Bild, sobald es fertig ist.",  // CaptionsStep3
    "Klicke in der Liste auf einen Untertitel, um ein Wort zu verbessern, oder auf [Untertitel hinzufügen], um einen am Abspielkopf einzutippen.",  // CaptionsStep4
    "Schalte beim Exportieren [Untertitel ins Bild einbrennen] ein, oder speichere sie mit [Untertitel exportieren] als SRT-Datei.",  // CaptionsStep5
    "[Untertitel importieren] liest SRT- und VTT-Dateien. [Aussehen der Untertitel] legt die Größe und einen Kasten hinter dem Text fest, damit Untertitel auch auf hellen Bildern lesbar bleiben.",  // CaptionsTip
    "Ein Gespräch über seine Wörter schneiden",  // WordsTitle
    "Schneide Wörter aus dem Transkript, und das Video folgt.",  // WordsSummary
    "Ist die Sprache eines Videos erst aufgeschrieben, schneidest du das Video wie einen Text: Nimm Wörter aus dem Transkript, und {app} schneidet sie aus Bild und Ton.",  // WordsBody
    "Öffne das Beispiel [Kurzes Interview] oder ein eigenes Video mit Sprache.",  // WordsStep1
    "Wechsle oben zu [Untertitel] oder drücke {key:secondary-4}, und klicke auf [Transkribieren].",  // WordsStep2
    "Klicke unter [Wörter] auf ein Wort, um dorthin zu springen. Mit Umschalt-Klick auf ein anderes Wort wählst du alles dazwischen aus.",  // WordsStep3
    "Klicke auf [Diese Wörter herausschneiden]. Der Teil des Videos wird entfernt und die Lücke geschlossen.",  // WordsStep4
    "Spiel den neuen Schnitt mit {key:space} ab. Klingt er falsch, holt {key:secondary-z} die Wörter zurück.",  // WordsStep5
    "Nimm Ähs und lange Pausen genauso heraus. Nach größeren Änderungen schreibt [Untertitel neu machen] frische Untertitel aus den übrigen Wörtern.",  // WordsTip
    "Die Farbe eines Clips korrigieren",  // ColourTitle
    "Mach einen Clip heller, wärmer oder farbiger, oder gib ihm einen Look.",  // ColourSummary
    "Die Farbe wird am Clip eingestellt, nicht in der Datei, daher kannst du sie jederzeit zurücknehmen. Fang mit dem Licht an, dann die Farbe, dann nach Lust einen Look.",  // ColourBody
    "Klicke auf einen Clip in der Zeitleiste.",  // ColourStep1
    "Wechsle oben zu [Farbe], oder drücke {key:secondary-2}.",  // ColourStep2
    "Bewege unter [Licht und Farbe] den Regler [Belichtung], um den Clip heller oder dunkler zu machen, und [Wärme], um ihn wärmer oder kühler zu machen.",  // ColourStep3
    "Erhöhe [Farbstärke] für kräftigere Farben, oder senke sie für ein ruhigeres Bild.",  // ColourStep4
    "Wähle einen [Look] wie [Warm], [Film] oder [Vintage] für einen fertigen Stil.",  // ColourStep5
    "Wähle mehrere Clips aus und nimm im Menü [Clip] den Befehl [Farbe auf die anderen ausgewählten Clips übertragen], damit eine Szene durchgehend gleich aussieht. [Farbe zurücksetzen] nimmt alles zurück.",  // ColourTip
    "Ein Hochkant-Video machen",  // VerticalTitle
    "Ein 9:16-Video für Reels, Shorts und TikTok aus beliebigem Material.",  // VerticalSummary
    "Ein Hochkant-Video ist 1080 Pixel breit und 1920 hoch. Ein breiter Clip passt entweder mit Balken hinein oder füllt es und verliert seine Seiten, und du wählst, welcher Teil zu sehen bleibt.",  // VerticalBody
    "Wähle auf dem Startbildschirm [Hochformat (Reels, Shorts, TikTok)], oder ändere die offene Sequenz mit [Sequenzeinstellungen…] im Menü [Sequenz].",  // VerticalStep1
    "Zieh deine Clips wie gewohnt in die Zeitleiste.",  // VerticalStep2
    "Wähle einen breiten Clip aus und nimm rechts unter [Größe und Position] die Wahl [Bild füllen].",  // VerticalStep3
    "Zieh im Bild, um es zu verschieben, damit das Wichtige zu sehen bleibt.",  // VerticalStep4
    "Exportiere mit [Reels und Shorts] oder [TikTok] unter [Gemacht für].",  // VerticalStep5
    "Schalte im Menü [Ansicht] den Punkt [Sichere Bereiche] ein, um zu sehen, wo Knöpfe und Texte der Apps das Bild verdecken, und halte Titel innerhalb.",  // VerticalTip
    "Effekte und Übergänge hinzufügen",  // EffectsTitle
    "Ändere, wie ein Clip aussieht, und blende einen Clip in den nächsten über.",  // EffectsSummary
    "Effekte ändern, wie ein Clip aussieht, vom weichen Unschärfeschleier bis zum alten Foto. Übergänge verbinden das Ende eines Clips mit dem Anfang des nächsten.",  // EffectsBody
    "Wähle einen Clip in der Zeitleiste aus und öffne links den Tab [Effekte].",  // EffectsStep1
    "Klicke auf einen Effekt wie [Weichzeichnen] oder [Schwarzweiß], um ihn den ausgewählten Clips hinzuzufügen. Seine Einstellungen erscheinen rechts.",  // EffectsStep2
    "Öffne den Tab [Übergänge] und klicke auf einen wie [Überblendung] oder [Wischen]. Er kommt auf den Schnitt, der dem Abspielkopf am nächsten liegt.",  // EffectsStep3
    "Wähle den Übergang in der Zeitleiste aus, um seine [Länge] zu ändern, oder drücke {key:delete}, um ihn zu entfernen.",  // EffectsStep4
    "{key:secondary-d} setzt den Standardübergang auf den nächsten Schnitt, {key:secondary-shift-d} eine Tonüberblendung. Den Standard wählst du in den Einstellungen unter [Bearbeiten].",  // EffectsTip
    "Schneller, langsamer oder Standbild",  // SpeedTitle
    "Ändere das Tempo eines Clips, spiel ihn rückwärts oder halte ein Bild an.",  // SpeedSummary
    "Ein Clip kann schneller, langsamer oder rückwärts laufen oder auf einem Bild stehen bleiben. Der Ton folgt dem Bild, und Stimmen können ihre natürliche Tonhöhe behalten.",  // SpeedBody
    "Wähle einen Clip aus und stell rechts im Tab [Clip] sein [Tempo] ein.",  // SpeedStep1
    "Für mehr Möglichkeiten drücke {key:secondary-r} oder wähle [Geschwindigkeit…] im Menü [Clip]: [Rückwärts abspielen], [Stimmen natürlich halten] und [Spätere Clips mitziehen].",  // SpeedStep2
    "Um ein Bild anzuhalten, stell den Abspielkopf darauf und drücke {key:shift-f} für ein [Standbild].",  // SpeedStep3
    "Im Modus [Erweitert] ändert das Werkzeug [Tempo durch Ziehen], {key:r}, das Tempo, während du das Ende eines Clips ziehst.",  // SpeedStep4
    "Zeitlupe wirkt am flüssigsten bei Material, das mit hoher Bildrate gefilmt wurde. Das Beispiel [Die Erde aus dem Orbit] eignet sich gut zum Ausprobieren.",  // SpeedTip
    "Musik unter Sprache legen",  // MusicTitle
    "Musik, die von selbst leiser wird, sobald jemand spricht.",  // MusicSummary
    "Musik und Sprache sollen sich nicht streiten. {app} kann die Musik von selbst leiser machen, sobald jemand spricht, und in den Pausen wieder lauter.",  // MusicBody
    "Zieh eine Musikdatei aus dem Bereich [Medien] auf eine freie Tonspur unter der Sprache.",  // MusicStep1
    "Wechsle oben zu [Ton], oder drücke {key:secondary-3}.",  // MusicStep2
    "Wähle unter [Diese Spur enthält] für die Sprachspur [Sprache] und für die Musikspur [Musik].",  // MusicStep3
    "Schalte für die Musikspur [Musik wird leiser, wenn jemand spricht] ein.",  // MusicStep4
    "Stell [Wie viel leiser] ein, spiel dann mit {key:space} ab und hör zu.",  // MusicStep5
    "Gib der Musik im Tab [Clip] ein [Einblenden] und ein [Ausblenden], damit sie nicht plötzlich beginnt oder endet.",  // MusicTip
    "Lautstärke und Blenden einstellen",  // VolumeTitle
    "Gleiche Clip-Lautstärken an, blende Ton ein und aus und mach eine Stimme klarer.",  // VolumeSummary
    "Guter Ton macht ein Video angenehm. Stell ein, wie laut jeder Clip ist, mach Anfang und Ende weich und bring die ganze Mischung auf die Lautheit anderer Videos im Netz.",  // VolumeBody
    "Wähle einen Clip aus und stell rechts im Tab [Clip] die [Clip-Lautstärke] ein, oder schalte [Diesen Clip stummschalten] ein.",  // VolumeStep1
    "Mit [Einblenden] und [Ausblenden] beginnt und endet der Ton sanft.",  // VolumeStep2
    "Wechsle mit {key:secondary-3} zu [Ton] und stell die [Spurlautstärke] jeder Spur ein.",  // VolumeStep3
    "Wähle mehrere Clips aus und nimm im Menü [Clip] den Befehl [Ausgewählte Clips gleich laut machen].",  // VolumeStep4
    "Probier für eine Stimme [Klare Stimme], [Gleichmäßige Lautstärke] oder [Brummen entfernen] auf ihrer Spur.",  // VolumeStep5
    "[Lautheit jetzt] zeigt, wie laut die letzten Sekunden waren. Videos im Netz zielen auf etwa -14 LUFS.",  // VolumeTip
    "Oder drücke {key:c}, das wirkt wie {key:secondary-k}: Es teilt die ausgewählten Clips am Abspielkopf, oder alle Spuren, wenn nichts ausgewählt ist.",  // CutStep2Simple
    "Klicke auf den Teil, den du nicht brauchst, und drücke {key:delete}. Die Lücke schließt sich auf allen Spuren, damit Bild und Ton zusammenbleiben; liegt auf einer anderen Spur dort noch etwas, bleibt die Lücke, und [Lücke schließen (schneidet auch die Musik)] in der Meldung schließt sie auch dort.",  // CutStep3Simple
};

// One French verb serves several labels, so a blanket replacement would hit the wrong ones:
// [Couper] is the split tool in CutStep2, [Couper ces mots] removes words in WordsStep4 and
// [Couper le son de ce clip] mutes in VolumeStep1, while the split command in CutStep1 is [Scinder
// à la tête de lecture]. The text addresses the reader as vous. Accented letters and the curly
// apostrophe take more than one byte each in UTF-8, and a string view counts bytes, so its size is
// larger than the number of characters shown and cutting at a byte offset can split a letter.
constexpr Table kFrancais = {
    "Titres et sous-titres",  // GroupTitlesCaptions
    "Image et couleur",  // GroupPictureColour
    "Son",  // GroupSound
    "Commencer une vidéo",  // StartTitle
    "Importez des clips, placez-les dans la timeline et lisez-les.",  // StartSummary
    "{app} travaille avec des projets. Vos clips attendent à gauche dans le panneau [Médias], et la timeline en bas indique ce qui est lu et quand. Vos fichiers vidéo eux-mêmes ne sont jamais modifiés.",  // StartBody
    "Sur l’écran d’accueil, choisissez une taille comme [Grand écran HD], ou allez dans [Exemples] et ouvrez [Une journée dehors] pour voir un montage terminé.",  // StartStep1
    "Cliquez sur [Importer] dans le panneau [Médias] ou appuyez sur {key:secondary-i} pour ajouter des vidéos, des photos et de la musique. Vous pouvez aussi les faire glisser depuis vos dossiers.",  // StartStep2
    "Faites glisser un clip du panneau [Médias] dans la timeline. Les clips sont lus de gauche à droite.",  // StartStep3
    "Appuyez sur {key:space} pour lire et mettre en pause. La tête de lecture montre où vous êtes.",  // StartStep4
    "Enregistrez le projet avec {key:secondary-s}.",  // StartStep5
    "Double-cliquez sur un clip du panneau [Médias] pour le regarder dans la visionneuse avant de l’utiliser. Laissez vos fichiers médias où ils sont ; le projet les retrouve par leur nom et leur dossier.",  // StartTip
    "Lire et s’y retrouver",  // PlayTitle
    "Lisez, avancez image par image et sautez d’une coupe à l’autre.",  // PlaySummary
    "La visionneuse montre l’image sous la tête de lecture, la ligne qui traverse la timeline. La plupart des modifications se font là où elle se trouve, alors il vaut la peine de la déplacer vite.",  // PlayBody
    "Appuyez sur {key:space} pour lire et mettre en pause, ou cliquez sur [Lire] sous la visionneuse.",  // PlayStep1
    "Appuyez sur {key:l} pour lire en avant et sur {key:j} pour lire en arrière ; appuyez encore pour aller plus vite. {key:k} arrête.",  // PlayStep2
    "Appuyez sur {key:left} ou {key:right} pour reculer ou avancer d’une image.",  // PlayStep3
    "Appuyez sur {key:up} ou {key:down} pour sauter à la coupe précédente ou suivante, et sur {key:home} ou {key:end} pour aller au début ou à la fin.",  // PlayStep4
    "Cliquez sur le temps sous la visionneuse, tapez un temps et appuyez sur {key:enter} pour y aller directement.",  // PlayStep5
    "{key:secondary-l} lit en boucle, pratique pour peaufiner un passage encore et encore. Vous pouvez aussi faire glisser dans la règle au-dessus des pistes pour déplacer la tête de lecture.",  // PlayTip
    "Couper et raccourcir des clips",  // CutTitle
    "Scindez des clips, enlevez ce qui ne sert pas et ajustez les coupes.",  // CutSummary
    "Couper ne touche jamais vos fichiers : un clip dit seulement quelle partie d’un fichier est lue. Scindez un clip en deux, enlevez ce qui ne sert pas et déplacez les coupes jusqu’à ce qu’elles tombent juste.",  // CutBody
    "Placez la tête de lecture à l’endroit de la coupe et appuyez sur {key:secondary-k}, ou cliquez sur [Scinder à la tête de lecture]. {key:secondary-shift-k} coupe toutes les pistes à la fois.",  // CutStep1
    "Ou appuyez sur {key:c} pour l’outil [Couper] et cliquez sur un clip là où il doit être coupé. {key:v} ramène l’outil [Sélection].",  // CutStep2
    "Cliquez sur la partie inutile et appuyez sur {key:delete}. Pour combler aussi le vide, appuyez plutôt sur {key:shift-delete}.",  // CutStep3
    "Faites glisser le début ou la fin d’un clip pour le raccourcir. {key:q} et {key:w} raccourcissent le clip sous la tête de lecture jusqu’à elle et comblent le vide.",  // CutStep4
    "En mode [Avancé], les outils [Raccourcir et combler le vide] {key:b}, [Déplacer une coupe] {key:n}, [Changer la partie jouée] {key:y} et [Glisser entre voisins] {key:u} ajustent une coupe sans laisser de vide.",  // CutStep5
    "Une erreur ? {key:secondary-z} l’annule et {key:secondary-shift-z} la rétablit. L’onglet [Historique] liste chaque modification.",  // CutTip
    "Exporter votre vidéo",  // ExportTitle
    "Choisissez où va la vidéo et enregistrez un fichier fait pour cela.",  // ExportSummary
    "L’export crée un nouveau fichier vidéo à partir de votre séquence. Dites où va la vidéo et {app} choisit pour elle la taille, la qualité et le format.",  // ExportBody
    "Cliquez sur [Exporter] en haut de la fenêtre, ou appuyez sur {key:secondary-shift-e}.",  // ExportStep1
    "Sous [Conçu pour], choisissez par exemple [YouTube], [Reels et Shorts] ou [Fichier plus petit].",  // ExportStep2
    "Sous [Quelle partie], gardez [Tout], ou choisissez [De In à Out] pour n’enregistrer que la partie entre In et Out.",  // ExportStep3
    "Cliquez sur [Exporter…] et choisissez un nom et un dossier. Pour continuer le montage pendant ce temps, cliquez plutôt sur [Ajouter à la file].",  // ExportStep4
    "[File d’exportation] dans le menu [Fichier] montre ce qui attend et ce qui est fini. {key:secondary-alt-e} enregistre l’image sous la tête de lecture comme photo.",  // ExportTip
    "Ajouter un titre",  // TitlesTitle
    "Posez des mots sur l’image et choisissez comment ils arrivent.",  // TitlesSummary
    "Un titre est un clip à part sur une piste au-dessus de la vidéo : vous pouvez le déplacer, le raccourcir et changer son texte à tout moment.",  // TitlesBody
    "Ouvrez l’onglet [Titres] dans le panneau de gauche.",  // TitlesStep1
    "Faites glisser un titre tout prêt comme [Grand titre], [Nom et rôle] ou [Générique] dans la timeline au-dessus de votre clip, ou appuyez sur {key:secondary-t} pour un nouveau titre à la tête de lecture.",  // TitlesStep2
    "Sélectionnez le titre et tapez votre texte dans l’onglet [Texte] à droite.",  // TitlesStep3
    "Choisissez la [Police], la [Taille] et la [Couleur du texte]. Un [Cadre derrière le texte] garde les mots lisibles sur les images chargées.",  // TitlesStep4
    "Sous [Comment il arrive] et [Comment il part], choisissez [Fondu], [Montée] ou [Frappe].",  // TitlesStep5
    "Avec l’outil [Texte], {key:t}, vous cliquez dans la visionneuse là où un titre doit commencer. Faites glisser les bords d’un titre dans la timeline pour régler combien de temps il reste à l’écran.",  // TitlesTip
    "Ajouter des sous-titres",  // CaptionsTitle
    "Faites écrire la parole en sous-titres, importez un fichier ou tapez-les.",  // CaptionsSummary
    "Les sous-titres aident tous ceux qui regardent sans le son. {app} peut écouter la parole et les écrire pour vous ; tout se passe sur cet ordinateur et rien n’est envoyé nulle part.",  // CaptionsBody
    "Ouvrez l’exemple [Courte interview], ou votre propre vidéo avec de la parole.",  // CaptionsStep1
    "Passez à [Sous-titres] en haut, ou appuyez sur {key:secondary-4}.",  // CaptionsStep2
    "Cliquez sur [Transcrire]. Les sous-titres apparaissent sur l’image dès que c’est fini.",  // CaptionsStep3
    "Cliquez sur un sous-titre de la liste pour corriger un mot, ou sur [Ajouter un sous-titre] pour en taper un à la tête de lecture.",  // CaptionsStep4
    "À l’export, activez [Incruster les sous-titres dans l’image], ou enregistrez-les en fichier SRT avec [Exporter les sous-titres].",  // CaptionsStep5
    "[Importer des sous-titres] lit les fichiers SRT et VTT. [Aspect des sous-titres] règle la taille et un cadre derrière le texte, pour que les sous-titres restent lisibles sur les images claires.",  // CaptionsTip
    "Monter une interview par ses mots",  // WordsTitle
    "Coupez des mots dans la transcription et la vidéo suit.",  // WordsSummary
    "Une fois la parole d’une vidéo écrite, vous montez la vidéo comme un texte : retirez des mots de la transcription et {app} les coupe dans l’image et le son.",  // WordsBody
    "Ouvrez l’exemple [Courte interview], ou votre propre vidéo avec de la parole.",  // WordsStep1
    "Passez à [Sous-titres] en haut, ou appuyez sur {key:secondary-4}, et cliquez sur [Transcrire].",  // WordsStep2
    "Sous [Mots], cliquez sur un mot pour y sauter. Maj-clic sur un autre mot sélectionne tout ce qui se trouve entre les deux.",  // WordsStep3
    "Cliquez sur [Couper ces mots]. Ce passage de la vidéo est retiré et le vide se referme.",  // WordsStep4
    "Écoutez le nouveau montage avec {key:space}. Si cela sonne faux, {key:secondary-z} rend les mots.",  // WordsStep5
    "Retirez de la même façon les euh et les longues pauses. Après de gros changements, [Refaire les sous-titres] écrit de nouveaux sous-titres à partir des mots restants.",  // WordsTip
    "Corriger la couleur d’un clip",  // ColourTitle
    "Rendez un clip plus clair, plus chaud ou plus coloré, ou donnez-lui un style.",  // ColourSummary
    "La couleur se règle sur le clip, pas dans le fichier, vous pouvez donc revenir en arrière à tout moment. Commencez par la lumière, puis la couleur, puis un style si vous le souhaitez.",  // ColourBody
    "Cliquez sur un clip dans la timeline.",  // ColourStep1
    "Passez à [Couleur] en haut, ou appuyez sur {key:secondary-2}.",  // ColourStep2
    "Sous [Lumière et couleur], réglez [Exposition] pour éclaircir ou assombrir le clip et [Chaleur] pour le rendre plus chaud ou plus froid.",  // ColourStep3
    "Augmentez [Intensité des couleurs] pour des couleurs plus riches, ou baissez-la pour une image plus calme.",  // ColourStep4
    "Choisissez un [Style] comme [Chaud], [Film] ou [Rétro] pour un rendu fini.",  // ColourStep5
    "Sélectionnez plusieurs clips et choisissez [Copier la couleur vers les autres clips sélectionnés] dans le menu [Clip], pour qu’une scène garde le même aspect. [Réinitialiser la couleur] annule tout.",  // ColourTip
    "Faire une vidéo verticale",  // VerticalTitle
    "Une vidéo 9:16 pour Reels, Shorts et TikTok à partir de n’importe quelles images.",  // VerticalSummary
    "Une vidéo verticale fait 1080 pixels de large et 1920 de haut. Un clip large y tient avec des bandes ou la remplit en perdant ses côtés, et vous choisissez la partie qui reste visible.",  // VerticalBody
    "Sur l’écran d’accueil, choisissez [Vertical (Reels, Shorts, TikTok)], ou changez la séquence ouverte avec [Réglages de la séquence…] dans le menu [Séquence].",  // VerticalStep1
    "Faites glisser vos clips dans la timeline comme d’habitude.",  // VerticalStep2
    "Sélectionnez un clip large et, sous [Taille et position] à droite, choisissez [Remplir le cadre].",  // VerticalStep3
    "Faites glisser dans l’image pour la déplacer, afin que l’essentiel reste visible.",  // VerticalStep4
    "Exportez avec [Reels et Shorts] ou [TikTok] sous [Conçu pour].",  // VerticalStep5
    "Activez [Zones de sécurité] dans le menu [Affichage] pour voir où les boutons et les textes des applis couvriront l’image, et gardez les titres à l’intérieur.",  // VerticalTip
    "Ajouter des effets et des transitions",  // EffectsTitle
    "Changez l’aspect d’un clip et fondez un clip dans le suivant.",  // EffectsSummary
    "Les effets changent l’aspect d’un clip, d’un léger flou à une vieille photo. Les transitions fondent la fin d’un clip dans le début du suivant.",  // EffectsBody
    "Sélectionnez un clip dans la timeline et ouvrez l’onglet [Effets] à gauche.",  // EffectsStep1
    "Cliquez sur un effet comme [Flou] ou [Noir et blanc] pour l’ajouter aux clips sélectionnés. Ses réglages apparaissent à droite.",  // EffectsStep2
    "Ouvrez l’onglet [Transitions] et cliquez sur l’une d’elles, comme [Fondu enchaîné] ou [Volet]. Elle se place sur la coupe la plus proche de la tête de lecture.",  // EffectsStep3
    "Sélectionnez la transition dans la timeline pour changer sa [Durée], ou appuyez sur {key:delete} pour la retirer.",  // EffectsStep4
    "{key:secondary-d} pose la transition par défaut sur la coupe la plus proche et {key:secondary-shift-d} un fondu sonore. Choisissez la transition par défaut dans les réglages, sous [Montage].",  // EffectsTip
    "Accélérer, ralentir ou figer",  // SpeedTitle
    "Changez la vitesse d’un clip, lisez-le à l’envers ou figez une image.",  // SpeedSummary
    "Un clip peut être lu plus vite, plus lentement ou à l’envers, ou rester sur une seule image. Le son suit l’image, et les voix peuvent garder leur hauteur naturelle.",  // SpeedBody
    "Sélectionnez un clip et réglez sa [Vitesse] dans l’onglet [Clip] à droite.",  // SpeedStep1
    "Pour plus de choix, appuyez sur {key:secondary-r} ou choisissez [Vitesse…] dans le menu [Clip] : [Lire à l’envers], [Garder les voix naturelles] et [Déplacer les clips suivants].",  // SpeedStep2
    "Pour figer une image, placez la tête de lecture dessus et appuyez sur {key:shift-f} pour un [Arrêt sur image].",  // SpeedStep3
    "En mode [Avancé], l’outil [Vitesse par glissement], {key:r}, change la vitesse quand vous faites glisser la fin d’un clip.",  // SpeedStep4
    "Le ralenti est le plus fluide sur des images filmées à une cadence élevée. L’exemple [La Terre vue de l’orbite] est un bon clip pour essayer.",  // SpeedTip
    "Mettre de la musique sous la parole",  // MusicTitle
    "Une musique qui baisse d’elle-même dès que quelqu’un parle.",  // MusicSummary
    "La musique et la parole ne doivent pas se battre. {app} peut baisser la musique tout seul dès que quelqu’un parle et la remonter pendant les pauses.",  // MusicBody
    "Faites glisser un fichier de musique du panneau [Médias] sur une piste son libre sous la parole.",  // MusicStep1
    "Passez à [Son] en haut, ou appuyez sur {key:secondary-3}.",  // MusicStep2
    "Sous [Cette piste contient], choisissez [Parole] pour la piste de parole et [Musique] pour la piste de musique.",  // MusicStep3
    "Activez [La musique baisse quand quelqu'un parle] pour la piste de musique.",  // MusicStep4
    "Réglez [De combien plus bas], puis lisez avec {key:space} et écoutez.",  // MusicStep5
    "Donnez à la musique un [Fondu d’entrée] et un [Fondu de sortie] dans l’onglet [Clip], pour qu’elle ne commence ni ne s’arrête brusquement.",  // MusicTip
    "Régler le volume et les fondus",  // VolumeTitle
    "Équilibrez le volume des clips, faites entrer et sortir le son en fondu et nettoyez une voix.",  // VolumeSummary
    "Un bon son rend une vidéo agréable. Réglez le volume de chaque clip, adoucissez son début et sa fin, et amenez tout le mixage au niveau des autres vidéos en ligne.",  // VolumeBody
    "Sélectionnez un clip et réglez son [Volume du clip] dans l’onglet [Clip] à droite, ou activez [Couper le son de ce clip].",  // VolumeStep1
    "Avec [Fondu d’entrée] et [Fondu de sortie], le son commence et finit en douceur.",  // VolumeStep2
    "Passez à [Son] avec {key:secondary-3} et réglez le [Volume de la piste] de chaque piste.",  // VolumeStep3
    "Sélectionnez plusieurs clips et choisissez [Rendre les clips sélectionnés aussi forts les uns que les autres] dans le menu [Clip].",  // VolumeStep4
    "Pour une voix, essayez [Voix claire], [Volume régulier] ou [Enlever le bourdonnement] sur sa piste.",  // VolumeStep5
    "[Volume actuel] montre le niveau des dernières secondes. Les vidéos en ligne visent environ -14 LUFS.",  // VolumeTip
    "Ou appuyez sur {key:c}, qui agit comme {key:secondary-k} : il coupe les clips sélectionnés à la tête de lecture, ou toutes les pistes si rien n’est sélectionné.",  // CutStep2Simple
    "Cliquez sur la partie inutile et appuyez sur {key:delete}. Le vide se comble sur toutes les pistes, pour que l’image et le son restent ensemble ; si une autre piste contient encore quelque chose à cet endroit, le vide reste, et [Combler le vide (coupe aussi la musique)] dans le message le comble là aussi.",  // CutStep3Simple
};

// Shortcuts and figures are written into the sentences, so a change to one has to be made by hand
// in each table and in every text that names it: {key:secondary-k} stands in CutStep1 and
// CutStep2Simple, {key:secondary-4} in CaptionsStep2 and WordsStep2, {key:secondary-3} in
// MusicStep2 and VolumeStep3. VerticalSummary and VerticalBody depend on each other too: 1080 / 9
// and 1920 / 16 both give 120, which is why that size is a 9:16 picture. Four labels here begin
// with Fundido, namely the title fade, the crossfade, the fade in and the fade out, so search for
// the whole label.
constexpr Table kEspanol = {
    "Títulos y subtítulos",  // GroupTitlesCaptions
    "Imagen y color",  // GroupPictureColour
    "Sonido",  // GroupSound
    "Empezar un vídeo",  // StartTitle
    "Importa clips, ponlos en la línea de tiempo y reprodúcelos.",  // StartSummary
    "{app} trabaja con proyectos. Tus clips esperan en el panel [Medios] de la izquierda, y la línea de tiempo de abajo dice qué se reproduce y cuándo. Tus archivos de vídeo nunca se modifican.",  // StartBody
    "En la pantalla de inicio, elige un tamaño como [Panorámico HD], o ve a [Ejemplos] y abre [Un día al aire libre] para ver un montaje terminado.",  // StartStep1
    "Haz clic en [Importar] en el panel [Medios] o pulsa {key:secondary-i} para añadir vídeos, fotos y música. También puedes arrastrarlos desde tus carpetas.",  // StartStep2
    "Arrastra un clip del panel [Medios] a la línea de tiempo. Los clips se reproducen de izquierda a derecha.",  // StartStep3
    "Pulsa {key:space} para reproducir y pausar. El cabezal muestra dónde estás.",  // StartStep4
    "Guarda el proyecto con {key:secondary-s}.",  // StartStep5
    "Haz doble clic en un clip del panel [Medios] para verlo en el visor antes de usarlo. Deja tus archivos donde están; el proyecto los encuentra por su nombre y su carpeta.",  // StartTip
    "Reproducir y orientarte",  // PlayTitle
    "Reproduce, avanza fotograma a fotograma y salta de corte en corte.",  // PlaySummary
    "El visor muestra el fotograma bajo el cabezal, la línea que cruza la línea de tiempo. Casi todos los cambios se hacen donde está el cabezal, así que conviene moverlo rápido.",  // PlayBody
    "Pulsa {key:space} para reproducir y pausar, o haz clic en [Reproducir] bajo el visor.",  // PlayStep1
    "Pulsa {key:l} para reproducir hacia delante y {key:j} hacia atrás; pulsa otra vez para ir más rápido. {key:k} para.",  // PlayStep2
    "Pulsa {key:left} o {key:right} para retroceder o avanzar un fotograma.",  // PlayStep3
    "Pulsa {key:up} o {key:down} para saltar al corte anterior o al siguiente, y {key:home} o {key:end} para ir al principio o al final.",  // PlayStep4
    "Haz clic en el tiempo bajo el visor, escribe un tiempo y pulsa {key:enter} para ir directamente allí.",  // PlayStep5
    "{key:secondary-l} reproduce en bucle, útil para pulir una parte una y otra vez. También puedes arrastrar en la regla sobre las pistas para mover el cabezal.",  // PlayTip
    "Cortar y recortar clips",  // CutTitle
    "Divide clips, quita lo que sobra y ajusta los cortes.",  // CutSummary
    "Cortar nunca toca tus archivos: un clip solo dice qué parte de un archivo se reproduce. Divide un clip en dos, quita lo que sobra y mueve los cortes hasta que encajen.",  // CutBody
    "Pon el cabezal donde debe ir el corte y pulsa {key:secondary-k}, o haz clic en [Dividir en el cabezal]. {key:secondary-shift-k} corta todas las pistas a la vez.",  // CutStep1
    "O pulsa {key:c} para la herramienta [Dividir] y haz clic en un clip donde deba cortarse. {key:v} vuelve a la herramienta [Seleccionar].",  // CutStep2
    "Haz clic en la parte que sobra y pulsa {key:delete}. Para cerrar también el hueco, pulsa {key:shift-delete}.",  // CutStep3
    "Arrastra el principio o el final de un clip para recortarlo. {key:q} y {key:w} recortan el clip bajo el cabezal hasta el cabezal y cierran el hueco.",  // CutStep4
    "En el modo [Avanzado], las herramientas [Recortar y cerrar el hueco] {key:b}, [Mover un corte] {key:n}, [Cambiar la parte que se reproduce] {key:y} y [Deslizar entre vecinos] {key:u} ajustan un corte sin dejar huecos.",  // CutStep5
    "¿Te has equivocado? {key:secondary-z} lo deshace y {key:secondary-shift-z} lo rehace. La pestaña [Historial] muestra cada cambio.",  // CutTip
    "Exportar tu vídeo",  // ExportTitle
    "Elige adónde va el vídeo y guarda un archivo hecho para ello.",  // ExportSummary
    "Exportar crea un archivo de vídeo nuevo a partir de tu secuencia. Di adónde va el vídeo y {app} elige el tamaño, la calidad y el formato.",  // ExportBody
    "Haz clic en [Exportar] en la parte superior de la ventana, o pulsa {key:secondary-shift-e}.",  // ExportStep1
    "En [Pensado para], elige por ejemplo [YouTube], [Reels y Shorts] o [Archivo más pequeño].",  // ExportStep2
    "En [Qué parte], deja [Todo], o elige [De In a Out] para guardar solo la parte entre In y Out.",  // ExportStep3
    "Haz clic en [Exportar…] y elige un nombre y una carpeta. Para seguir editando mientras tanto, haz clic en [Añadir a la cola].",  // ExportStep4
    "[Cola de exportación] en el menú [Archivo] muestra lo que espera y lo que está hecho. {key:secondary-alt-e} guarda el fotograma bajo el cabezal como imagen.",  // ExportTip
    "Añadir un título",  // TitlesTitle
    "Pon palabras sobre la imagen y elige cómo entran.",  // TitlesSummary
    "Un título es un clip propio en una pista sobre el vídeo, así que puedes moverlo, recortarlo y cambiar su texto cuando quieras.",  // TitlesBody
    "Abre la pestaña [Títulos] en el panel de la izquierda.",  // TitlesStep1
    "Arrastra un título listo como [Título grande], [Nombre y cargo] o [Créditos] a la línea de tiempo sobre tu clip, o pulsa {key:secondary-t} para un título nuevo en el cabezal.",  // TitlesStep2
    "Selecciona el título y escribe tu texto en la pestaña [Texto] de la derecha.",  // TitlesStep3
    "Elige la [Fuente], el [Tamaño] y el [Color del texto]. Una [Caja detrás del texto] mantiene las palabras legibles sobre imágenes recargadas.",  // TitlesStep4
    "En [Cómo entra] y [Cómo sale], elige [Fundido], [Subir] o [Tecleo].",  // TitlesStep5
    "Con la herramienta [Texto], {key:t}, haces clic en el visor donde debe empezar un título. Arrastra los extremos de un título en la línea de tiempo para decidir cuánto tiempo se ve.",  // TitlesTip
    "Añadir subtítulos",  // CaptionsTitle
    "Haz que el habla se escriba como subtítulos, importa un archivo o escríbelos.",  // CaptionsSummary
    "Los subtítulos ayudan a todos los que ven sin sonido. {app} puede escuchar el habla y escribirlos por ti; funciona en este ordenador y no se envía nada a ningún sitio.",  // CaptionsBody
    "Abre el ejemplo [Entrevista breve], o tu propio vídeo con voz.",  // CaptionsStep1
    "Cambia a [Subtítulos] arriba, o pulsa {key:secondary-4}.",  // CaptionsStep2
    "Haz clic en [Transcribir]. Los subtítulos aparecen en la imagen en cuanto termina.",  // CaptionsStep3
    "Haz clic en un subtítulo de la lista para corregir una palabra, o en [Añadir subtítulo] para escribir uno en el cabezal.",  // CaptionsStep4
    "Al exportar, activa [Grabar los subtítulos en la imagen], o guárdalos como archivo SRT con [Exportar subtítulos].",  // CaptionsStep5
    "[Importar subtítulos] lee archivos SRT y VTT. [Aspecto de los subtítulos] ajusta el tamaño y una caja detrás del texto, para que se lean bien sobre imágenes claras.",  // CaptionsTip
    "Editar una charla por sus palabras",  // WordsTitle
    "Corta palabras de la transcripción y el vídeo las sigue.",  // WordsSummary
    "Cuando el habla de un vídeo está escrita, editas el vídeo como un texto: quita palabras de la transcripción y {app} las corta de la imagen y del sonido.",  // WordsBody
    "Abre el ejemplo [Entrevista breve], o tu propio vídeo con voz.",  // WordsStep1
    "Cambia a [Subtítulos] arriba, o pulsa {key:secondary-4}, y haz clic en [Transcribir].",  // WordsStep2
    "En [Palabras], haz clic en una palabra para saltar a ella. Mayús-clic en otra palabra selecciona todo lo que hay entre ambas.",  // WordsStep3
    "Haz clic en [Cortar estas palabras]. Esa parte del vídeo se quita y el hueco se cierra.",  // WordsStep4
    "Reproduce el nuevo corte con {key:space}. Si suena mal, {key:secondary-z} devuelve las palabras.",  // WordsStep5
    "Quita de la misma forma los eh y las pausas largas. Tras cambios grandes, [Volver a hacer los subtítulos] escribe subtítulos nuevos con las palabras que quedan.",  // WordsTip
    "Corregir el color de un clip",  // ColourTitle
    "Haz un clip más claro, más cálido o más colorido, o dale un estilo.",  // ColourSummary
    "El color se ajusta en el clip, no en el archivo, así que puedes deshacerlo cuando quieras. Empieza por la luz, luego el color y, si te gusta, un estilo.",  // ColourBody
    "Haz clic en un clip de la línea de tiempo.",  // ColourStep1
    "Cambia a [Color] arriba, o pulsa {key:secondary-2}.",  // ColourStep2
    "En [Luz y color], mueve [Exposición] para aclarar u oscurecer el clip y [Calidez] para hacerlo más cálido o más frío.",  // ColourStep3
    "Sube [Intensidad del color] para colores más ricos, o bájala para una imagen más tranquila.",  // ColourStep4
    "Elige un [Estilo] como [Cálido], [Película] o [Antiguo] para un acabado completo.",  // ColourStep5
    "Selecciona varios clips y elige [Copiar el color a los demás clips seleccionados] en el menú [Clip], para que una escena se vea igual de principio a fin. [Restablecer el color] lo deshace todo.",  // ColourTip
    "Hacer un vídeo vertical",  // VerticalTitle
    "Un vídeo 9:16 para Reels, Shorts y TikTok con cualquier material.",  // VerticalSummary
    "Un vídeo vertical mide 1080 píxeles de ancho y 1920 de alto. Un clip ancho cabe dentro con franjas o lo llena y pierde los lados, y tú eliges qué parte queda a la vista.",  // VerticalBody
    "En la pantalla de inicio, elige [Vertical (Reels, Shorts, TikTok)], o cambia la secuencia abierta con [Ajustes de la secuencia…] en el menú [Secuencia].",  // VerticalStep1
    "Arrastra tus clips a la línea de tiempo como siempre.",  // VerticalStep2
    "Selecciona un clip ancho y, en [Tamaño y posición] a la derecha, elige [Llenar el encuadre].",  // VerticalStep3
    "Arrastra en la imagen para moverla, de modo que lo importante siga a la vista.",  // VerticalStep4
    "Exporta con [Reels y Shorts] o [TikTok] en [Pensado para].",  // VerticalStep5
    "Activa [Áreas seguras] en el menú [Ver] para ver dónde taparán la imagen los botones y textos de las apps, y deja los títulos dentro.",  // VerticalTip
    "Añadir efectos y transiciones",  // EffectsTitle
    "Cambia el aspecto de un clip y funde un clip con el siguiente.",  // EffectsSummary
    "Los efectos cambian el aspecto de un clip, desde un desenfoque suave hasta una foto antigua. Las transiciones funden el final de un clip con el principio del siguiente.",  // EffectsBody
    "Selecciona un clip en la línea de tiempo y abre la pestaña [Efectos] a la izquierda.",  // EffectsStep1
    "Haz clic en un efecto como [Desenfoque] o [Blanco y negro] para añadirlo a los clips seleccionados. Sus ajustes aparecen a la derecha.",  // EffectsStep2
    "Abre la pestaña [Transiciones] y haz clic en una como [Fundido cruzado] o [Barrido]. Se coloca en el corte más cercano al cabezal.",  // EffectsStep3
    "Selecciona la transición en la línea de tiempo para cambiar su [Duración], o pulsa {key:delete} para quitarla.",  // EffectsStep4
    "{key:secondary-d} pone la transición predeterminada en el corte más cercano y {key:secondary-shift-d} un fundido de sonido. Elige la predeterminada en los ajustes, en [Edición].",  // EffectsTip
    "Acelerar, ralentizar o congelar",  // SpeedTitle
    "Cambia la velocidad de un clip, reprodúcelo al revés o congela un fotograma.",  // SpeedSummary
    "Un clip puede ir más rápido, más lento o al revés, o quedarse en un solo fotograma. El sonido sigue a la imagen, y las voces pueden conservar su tono natural.",  // SpeedBody
    "Selecciona un clip y ajusta su [Velocidad] en la pestaña [Clip] de la derecha.",  // SpeedStep1
    "Para más opciones pulsa {key:secondary-r} o elige [Velocidad…] en el menú [Clip]: [Reproducir al revés], [Mantener las voces naturales] y [Mover los clips posteriores].",  // SpeedStep2
    "Para congelar un fotograma, pon el cabezal sobre él y pulsa {key:shift-f} para [Congelar fotograma].",  // SpeedStep3
    "En el modo [Avanzado], la herramienta [Velocidad arrastrando], {key:r}, cambia la velocidad mientras arrastras el final de un clip.",  // SpeedStep4
    "La cámara lenta queda más fluida con material grabado a muchos fotogramas por segundo. El ejemplo [La Tierra desde la órbita] es un buen clip para probarla.",  // SpeedTip
    "Poner música bajo la voz",  // MusicTitle
    "Música que baja sola cada vez que alguien habla.",  // MusicSummary
    "La música y la voz no deben pelearse. {app} puede bajar la música sola cada vez que alguien habla y subirla de nuevo en las pausas.",  // MusicBody
    "Arrastra un archivo de música del panel [Medios] a una pista de sonido libre bajo la voz.",  // MusicStep1
    "Cambia a [Sonido] arriba, o pulsa {key:secondary-3}.",  // MusicStep2
    "En [Esta pista contiene], elige [Voz] para la pista de voz y [Música] para la pista de música.",  // MusicStep3
    "Activa [La música baja cuando alguien habla] en la pista de música.",  // MusicStep4
    "Ajusta [Cuánto más bajo], luego reproduce con {key:space} y escucha.",  // MusicStep5
    "Dale a la música un [Fundido de entrada] y un [Fundido de salida] en la pestaña [Clip], para que no empiece ni termine de golpe.",  // MusicTip
    "Ajustar el volumen y los fundidos",  // VolumeTitle
    "Equilibra el volumen de los clips, funde el sonido al entrar y salir y limpia una voz.",  // VolumeSummary
    "Un buen sonido hace que un vídeo se vea a gusto. Ajusta el volumen de cada clip, suaviza su principio y su final y lleva toda la mezcla al volumen de otros vídeos en internet.",  // VolumeBody
    "Selecciona un clip y ajusta su [Volumen del clip] en la pestaña [Clip] de la derecha, o activa [Silenciar este clip].",  // VolumeStep1
    "Con [Fundido de entrada] y [Fundido de salida], el sonido empieza y termina con suavidad.",  // VolumeStep2
    "Cambia a [Sonido] con {key:secondary-3} y ajusta el [Volumen de la pista] de cada pista.",  // VolumeStep3
    "Selecciona varios clips y elige [Igualar el volumen de los clips seleccionados] en el menú [Clip].",  // VolumeStep4
    "Para una voz, prueba [Voz clara], [Volumen uniforme] o [Quitar zumbido] en su pista.",  // VolumeStep5
    "[Volumen ahora] muestra lo fuerte que sonaron los últimos segundos. Los vídeos en internet buscan unos -14 LUFS.",  // VolumeTip
    "O pulsa {key:c}, que hace lo mismo que {key:secondary-k}: divide los clips seleccionados en el cabezal, o todas las pistas si no hay nada seleccionado.",  // CutStep2Simple
    "Haz clic en la parte que sobra y pulsa {key:delete}. El hueco se cierra en todas las pistas, para que imagen y sonido sigan juntos; si otra pista aún tiene algo en el hueco, el hueco se queda, y [Cerrar el hueco (corta también la música)] en el mensaje lo cierra también ahí.",  // CutStep3Simple
};

// Hungarian puts case endings on nouns, and the sentences mostly keep them off the marks by adding
// a plain noun that takes the ending, as in {key:secondary-s} billentyűvel or [Importálás] gombra.
// The article before a mark follows the sound of what is shown: a {key:home} but az {key:end} and
// az {key:enter}, so exchanging a key can mean changing the word before it. Some labels match two
// English ones: [Feliratok] is the tab in TitlesStep1 and the view in CaptionsStep2, and [Áttűnés]
// is a title animation in TitlesStep5 and a transition in EffectsStep3. The reader is addressed
// formally.
constexpr Table kMagyar = {
    "Címek és feliratok",  // GroupTitlesCaptions
    "Kép és szín",  // GroupPictureColour
    "Hang",  // GroupSound
    "Videó indítása",  // StartTitle
    "Importáljon klipeket, tegye őket az idővonalra, és játssza le őket.",  // StartSummary
    "{app} projektekkel dolgozik. A klipek bal oldalt, a [Média] panelen várnak, az alul lévő idővonal pedig megmondja, mi mikor szól. Magukat a videofájlokat soha nem módosítja.",  // StartBody
    "A kezdőképernyőn válasszon egy méretet, például [Szélesvásznú HD], vagy a [Minták] között nyissa meg az [Egy nap a szabadban] projektet, hogy megnézzen egy kész vágást.",  // StartStep1
    "Kattintson az [Importálás] gombra a [Média] panelen, vagy nyomja meg a {key:secondary-i} billentyűt videók, fotók és zene hozzáadásához. A mappáiból be is húzhatja őket.",  // StartStep2
    "Húzzon egy klipet a [Média] panelről az idővonalra. A klipek balról jobbra játszódnak le.",  // StartStep3
    "A {key:space} lejátssza és megállítja a videót. A lejátszófej mutatja, hol tart.",  // StartStep4
    "Mentse a projektet a {key:secondary-s} billentyűvel.",  // StartStep5
    "Kattintson duplán egy klipre a [Média] panelen, hogy használat előtt megnézze a nézőben. Hagyja a médiafájlokat a helyükön; a projekt név és mappa alapján találja meg őket.",  // StartTip
    "Lejátszás és tájékozódás",  // PlayTitle
    "Lejátszás, léptetés képkockánként és ugrás vágásról vágásra.",  // PlaySummary
    "A néző a lejátszófej alatti képkockát mutatja; a lejátszófej az idővonalat keresztező vonal. A legtöbb módosítás ott történik, ahol a lejátszófej áll, ezért érdemes gyorsan mozgatni.",  // PlayBody
    "A {key:space} lejátssza és megállítja a videót, vagy kattintson a néző alatti [Lejátszás] gombra.",  // PlayStep1
    "A {key:l} előre, a {key:j} visszafelé játszik; újabb lenyomásra gyorsabban. A {key:k} megáll.",  // PlayStep2
    "A {key:left} és a {key:right} egy képkockát lép vissza vagy előre.",  // PlayStep3
    "A {key:up} és a {key:down} az előző vagy a következő vágáshoz ugrik, a {key:home} és az {key:end} az elejére vagy a végére.",  // PlayStep4
    "Kattintson a néző alatti időre, írjon be egy időpontot, és nyomja meg az {key:enter} billentyűt, hogy egyenesen oda ugorjon.",  // PlayStep5
    "A {key:secondary-l} ismétlésben játszik, ami hasznos, ha egy részt újra és újra finomít. A sávok feletti vonalzón húzva is mozgathatja a lejátszófejet.",  // PlayTip
    "Klipek vágása és rövidítése",  // CutTitle
    "Ossza ketté a klipeket, vegye ki, ami nem kell, és finomítsa a vágásokat.",  // CutSummary
    "A vágás sosem nyúl a fájljaihoz: egy klip csak azt mondja meg, a fájl melyik része szól. Ossza ketté a klipet, vegye ki, ami nem kell, és mozgassa a vágásokat, amíg jók nem lesznek.",  // CutBody
    "Állítsa a lejátszófejet a vágás helyére, és nyomja meg a {key:secondary-k} billentyűt, vagy kattintson a [Vágás a lejátszófejnél] gombra. A {key:secondary-shift-k} egyszerre minden sávot elvág.",  // CutStep1
    "Vagy nyomja meg a {key:c} billentyűt a [Vágás] eszközhöz, és kattintson a klipre ott, ahol el kell vágni. A {key:v} visszahozza a [Kijelölés] eszközt.",  // CutStep2
    "Kattintson a felesleges részre, és nyomja meg a {key:delete} billentyűt. Ha a maradó rést is be akarja zárni, nyomja meg helyette a {key:shift-delete} billentyűt.",  // CutStep3
    "Húzza a klip elejét vagy végét a rövidítéshez. A {key:q} és a {key:w} a lejátszófej alatti klipet a lejátszófejig rövidíti, és bezárja a rést.",  // CutStep4
    "[Haladó] módban a [Vágás és a rés bezárása] {key:b}, a [Vágás mozgatása] {key:n}, [A lejátszott rész módosítása] {key:y} és a [Csúsztatás a szomszédok között] {key:u} eszköz rés nélkül finomítja a vágást.",  // CutStep5
    "Hibázott? A {key:secondary-z} visszavonja, a {key:secondary-shift-z} újra elvégzi. Az [Előzmények] lap minden módosítást felsorol.",  // CutTip
    "A videó exportálása",  // ExportTitle
    "Válassza ki, hová kerül a videó, és mentsen hozzá illő fájlt.",  // ExportSummary
    "Az exportálás új videofájlt készít a szekvenciából. Mondja meg, hová kerül a videó, és {app} kiválasztja hozzá a méretet, a minőséget és a formátumot.",  // ExportBody
    "Kattintson az ablak tetején az [Exportálás] gombra, vagy nyomja meg a {key:secondary-shift-e} billentyűt.",  // ExportStep1
    "Az [Erre készül] alatt válasszon például [YouTube], [Reels és Shorts] vagy [Kisebb fájl] lehetőséget.",  // ExportStep2
    "A [Melyik rész] alatt hagyja [Az egész] beállítást, vagy válassza az [In-től Out-ig] lehetőséget, hogy csak az In és Out közti részt mentse.",  // ExportStep3
    "Kattintson az [Exportálás…] gombra, és adjon meg nevet és mappát. Ha közben tovább vágna, kattintson inkább a [Hozzáadás a sorhoz] gombra.",  // ExportStep4
    "A [Fájl] menü [Exportálási sor] pontja mutatja, mi vár még, és mi készült el. A {key:secondary-alt-e} képként menti a lejátszófej alatti képkockát.",  // ExportTip
    "Cím hozzáadása",  // TitlesTitle
    "Írjon szavakat a képre, és válassza ki, hogyan jelennek meg.",  // TitlesSummary
    "A cím önálló klip egy sávon a videó fölött, így bármikor mozgathatja, rövidítheti és átírhatja.",  // TitlesBody
    "Nyissa meg a bal oldali panelen a [Feliratok] lapot.",  // TitlesStep1
    "Húzzon egy kész címet, például [Nagy cím], [Név és szerep] vagy [Stáblista], az idővonalra a klipje fölé, vagy nyomja meg a {key:secondary-t} billentyűt egy új címhez a lejátszófejnél.",  // TitlesStep2
    "Jelölje ki a címet, és írja be a szöveget a jobb oldali [Szöveg] lapon.",  // TitlesStep3
    "Válassza ki a [Betűtípus], a [Méret] és a [Szövegszín] értékét. A [Doboz a szöveg mögött] zsúfolt képen is olvashatóvá teszi a szavakat.",  // TitlesStep4
    "A [Hogyan jelenik meg] és a [Hogyan tűnik el] alatt válasszon [Áttűnés], [Emelkedés] vagy [Gépelés] közül.",  // TitlesStep5
    "A [Szöveg] eszközzel ({key:t}) a nézőben oda kattint, ahol a címnek kezdődnie kell. Húzza a cím végeit az idővonalon, hogy beállítsa, meddig látszik.",  // TitlesTip
    "Feliratok hozzáadása",  // CaptionsTitle
    "Írassa le a beszédet feliratként, importáljon fájlt, vagy gépelje be.",  // CaptionsSummary
    "A feliratok mindenkinek segítenek, aki hang nélkül néz. {app} meghallgatja a beszédet, és megírja a feliratokat; mindez ezen a számítógépen fut, és semmit nem küld el sehová.",  // CaptionsBody
    "Nyissa meg a [Rövid interjú] mintát vagy egy saját, beszédet tartalmazó videót.",  // CaptionsStep1
    "Váltson felül a [Feliratok] nézetre, vagy nyomja meg a {key:secondary-4} billentyűt.",  // CaptionsStep2
    "Kattintson a [Leirat készítése] gombra. A feliratok megjelennek a képen, amint elkészült.",  // CaptionsStep3
    "Kattintson egy feliratra a listában egy szó javításához, vagy a [Felirat hozzáadása] gombra, hogy a lejátszófejnél begépeljen egyet.",  // CaptionsStep4
    "Exportáláskor kapcsolja be a [Feliratok beégetése a képbe] lehetőséget, vagy mentse SRT-fájlba a [Feliratok exportálása] paranccsal.",  // CaptionsStep5
    "A [Feliratok importálása] SRT- és VTT-fájlokat olvas be. A [Felirat megjelenése] beállítja a méretet és egy dobozt a szöveg mögött, hogy a felirat világos képen is olvasható maradjon.",  // CaptionsTip
    "Beszélgetés vágása a szavai alapján",  // WordsTitle
    "Vágjon ki szavakat a leiratból, és a videó követi.",  // WordsSummary
    "Ha egy videó beszéde le van írva, a videót szövegként szerkesztheti: vegyen ki szavakat a leiratból, és {app} kivágja őket a képből és a hangból.",  // WordsBody
    "Nyissa meg a [Rövid interjú] mintát vagy egy saját, beszédet tartalmazó videót.",  // WordsStep1
    "Váltson felül a [Feliratok] nézetre, vagy nyomja meg a {key:secondary-4} billentyűt, majd kattintson a [Leirat készítése] gombra.",  // WordsStep2
    "A [Szavak] alatt kattintson egy szóra, hogy odaugorjon. Shift-kattintás egy másik szóra mindent kijelöl a kettő között.",  // WordsStep3
    "Kattintson az [Ezeknek a szavaknak a kivágása] gombra. A videó adott része kikerül, a rés bezárul.",  // WordsStep4
    "Játssza le az új vágást a {key:space} billentyűvel. Ha rosszul szól, a {key:secondary-z} visszahozza a szavakat.",  // WordsStep5
    "Ugyanígy vegye ki az öö-ket és a hosszú szüneteket. Nagyobb változtatások után a [Feliratok újrakészítése] friss feliratokat ír a megmaradt szavakból.",  // WordsTip
    "Egy klip színének javítása",  // ColourTitle
    "Tegye a klipet világosabbá, melegebbé vagy színesebbé, vagy adjon neki hangulatot.",  // ColourSummary
    "A színt a klipen állítja be, nem a fájlban, így bármikor visszavonhatja. Kezdje a fénnyel, aztán jöhet a szín, végül kedve szerint egy hangulat.",  // ColourBody
    "Kattintson egy klipre az idővonalon.",  // ColourStep1
    "Váltson felül a [Szín] nézetre, vagy nyomja meg a {key:secondary-2} billentyűt.",  // ColourStep2
    "A [Fény és szín] alatt az [Expozíció] világosítja vagy sötétíti a klipet, a [Melegség] melegebbé vagy hidegebbé teszi.",  // ColourStep3
    "Növelje a [Színerősség] értékét a gazdagabb színekért, vagy csökkentse a nyugodtabb képért.",  // ColourStep4
    "Válasszon egy [Hangulat] beállítást, például [Meleg], [Film] vagy [Régies], egy kész stílusért.",  // ColourStep5
    "Jelöljön ki több klipet, és válassza a [Klip] menüben a [Szín másolása a többi kijelölt klipre] parancsot, hogy egy jelenet végig egyformán nézzen ki. A [Szín visszaállítása] mindent visszavon.",  // ColourTip
    "Álló videó készítése",  // VerticalTitle
    "9:16-os videó Reelshez, Shortshoz és TikTokhoz bármilyen felvételből.",  // VerticalSummary
    "Az álló videó 1080 képpont széles és 1920 magas. Egy széles klip vagy sávokkal fér bele, vagy kitölti, és elveszíti a széleit; Ön választja ki, melyik rész marad látható.",  // VerticalBody
    "A kezdőképernyőn válassza az [Álló (Reels, Shorts, TikTok)] méretet, vagy módosítsa a nyitott szekvenciát a [Szekvencia] menü [Szekvencia beállításai…] pontjával.",  // VerticalStep1
    "Húzza a klipjeit az idővonalra a szokott módon.",  // VerticalStep2
    "Jelöljön ki egy széles klipet, és jobb oldalt a [Méret és helyzet] alatt válassza a [Kitöltés] lehetőséget.",  // VerticalStep3
    "Húzza a képet, hogy a lényeg látható maradjon.",  // VerticalStep4
    "Exportáljon a [Reels és Shorts] vagy a [TikTok] lehetőséggel az [Erre készül] alatt.",  // VerticalStep5
    "Kapcsolja be a [Nézet] menüben a [Biztonsági területek] pontot, hogy lássa, hol takarják el a képet az alkalmazások gombjai és szövegei, és tartsa a címeket ezeken belül.",  // VerticalTip
    "Effektek és áttűnések hozzáadása",  // EffectsTitle
    "Változtassa meg egy klip kinézetét, és vezesse át a klipet a következőbe.",  // EffectsSummary
    "Az effektek megváltoztatják a klip kinézetét, a lágy elmosástól a régi fotóig. Az áttűnések az egyik klip végét a következő elejébe vezetik át.",  // EffectsBody
    "Jelöljön ki egy klipet az idővonalon, és nyissa meg bal oldalt az [Effektek] lapot.",  // EffectsStep1
    "Kattintson egy effektre, például [Elmosás] vagy [Fekete-fehér], hogy a kijelölt klipekhez adja. A beállításai jobb oldalt jelennek meg.",  // EffectsStep2
    "Nyissa meg az [Áttűnések] lapot, és kattintson egyre, például [Áttűnés] vagy [Törlés]. A lejátszófejhez legközelebbi vágásra kerül.",  // EffectsStep3
    "Jelölje ki az áttűnést az idővonalon, hogy módosítsa a [Hossz] értékét, vagy nyomja meg a {key:delete} billentyűt az eltávolításhoz.",  // EffectsStep4
    "A {key:secondary-d} az alapértelmezett áttűnést teszi a legközelebbi vágásra, a {key:secondary-shift-d} egy hangáttűnést. Az alapértelmezettet a beállításokban, a [Szerkesztés] alatt választhatja ki.",  // EffectsTip
    "Gyorsítás, lassítás vagy kimerevítés",  // SpeedTitle
    "Módosítsa egy klip sebességét, játssza le visszafelé, vagy merevítsen ki egy képkockát.",  // SpeedSummary
    "Egy klip szólhat gyorsabban, lassabban vagy visszafelé, vagy megállhat egy képkockán. A hang követi a képet, a hangok pedig megtarthatják természetes hangmagasságukat.",  // SpeedBody
    "Jelöljön ki egy klipet, és állítsa be a [Sebesség] értékét a jobb oldali [Klip] lapon.",  // SpeedStep1
    "További lehetőségekért nyomja meg a {key:secondary-r} billentyűt, vagy válassza a [Klip] menü [Sebesség…] pontját: [Lejátszás visszafelé], [A hangok maradjanak természetesek] és [A későbbi klipek is mozduljanak].",  // SpeedStep2
    "Egy képkocka kimerevítéséhez állítsa rá a lejátszófejet, és nyomja meg a {key:shift-f} billentyűt a [Kimerevített kép] számára.",  // SpeedStep3
    "[Haladó] módban a [Sebesség húzással] eszköz ({key:r}) a klip végének húzásakor változtatja a sebességet.",  // SpeedStep4
    "A lassítás a nagy képkockasebességgel felvett anyagon a legsimább. [A Föld a világűrből] minta jó klip a kipróbálásához.",  // SpeedTip
    "Zene a beszéd alá",  // MusicTitle
    "Zene, amely magától halkabb lesz, amikor valaki beszél.",  // MusicSummary
    "A zene és a beszéd ne versengjen. {app} magától lehalkítja a zenét, amikor valaki beszél, és a szünetekben újra felhangosítja.",  // MusicBody
    "Húzzon egy zenefájlt a [Média] panelről egy szabad hangsávra a beszéd alatt.",  // MusicStep1
    "Váltson felül a [Hang] nézetre, vagy nyomja meg a {key:secondary-3} billentyűt.",  // MusicStep2
    "Az [Ezen a sávon van] alatt válassza a beszédsávnál a [Beszéd], a zenesávnál a [Zene] lehetőséget.",  // MusicStep3
    "Kapcsolja be a zenesávnál [A zene halkabb lesz, ha valaki beszél] beállítást.",  // MusicStep4
    "Állítsa be a [Mennyivel halkabb] értékét, majd játssza le a {key:space} billentyűvel, és hallgassa meg.",  // MusicStep5
    "Adjon a zenének [Beúsztatás] és [Kiúsztatás] effektust a [Klip] lapon, hogy ne kezdődjön és ne érjen véget hirtelen.",  // MusicTip
    "Hangerő és úsztatások beállítása",  // VolumeTitle
    "Hangolja össze a klipek hangerejét, úsztassa be és ki a hangot, és tisztítsa meg a beszédet.",  // VolumeSummary
    "A jó hang élvezetessé teszi a videót. Állítsa be minden klip hangerejét, lágyítsa az elejét és a végét, és hozza az egész keveréket az online videók hangosságára.",  // VolumeBody
    "Jelöljön ki egy klipet, és állítsa be a [Klip hangereje] értékét a jobb oldali [Klip] lapon, vagy kapcsolja be [A klip némítása] lehetőséget.",  // VolumeStep1
    "A [Beúsztatás] és a [Kiúsztatás] lágyan indítja és zárja a hangot.",  // VolumeStep2
    "Váltson a {key:secondary-3} billentyűvel a [Hang] nézetre, és állítsa be minden sáv [Sáv hangereje] értékét.",  // VolumeStep3
    "Jelöljön ki több klipet, és válassza a [Klip] menü [A kijelölt klipek legyenek egyformán hangosak] pontját.",  // VolumeStep4
    "Beszédhez próbálja ki a sávján a [Tiszta hang], az [Egyenletes hangerő] vagy a [Búgás eltávolítása] beállítást.",  // VolumeStep5
    "A [Hangerő most] mutatja, milyen hangos volt az utolsó néhány másodperc. Az online videók célja nagyjából -14 LUFS.",  // VolumeTip
    "Vagy nyomja meg a {key:c} billentyűt, amely ugyanazt teszi, mint a {key:secondary-k}: a kijelölt klipeket vágja el a lejátszófejnél, vagy minden sávot, ha nincs kijelölés.",  // CutStep2Simple
    "Kattintson a felesleges részre, és nyomja meg a {key:delete} billentyűt. A rés minden sávon bezárul, így a kép és a hang együtt marad; ha egy másik sávon még van ott valami, a rés megmarad, és az üzenet [Rés bezárása (a zenét is vágja)] gombja ott is bezárja.",  // CutStep3Simple
};

// The running text calls a title nadpis and captions popisky, but the labels in brackets have
// wording of their own: the tab in TitlesStep1 is [Titulky], and [Vzhľad titulkov] and [Urobiť
// titulky znova] are about captions. Treat a label as a fixed name and don't adapt it to the prose
// around it. For the same reason labels stay in their basic form where the grammar would ask for
// another case, as with [Farba textu] in TitlesStep4, or a noun in front carries the case, as in
// hodnotu [Dĺžka]. CutStep5 moves the verb forward, yet each key still follows its own tool.
constexpr Table kSlovencina = {
    "Titulky a popisky",  // GroupTitlesCaptions
    "Obraz a farba",  // GroupPictureColour
    "Zvuk",  // GroupSound
    "Začni video",  // StartTitle
    "Importuj klipy, vlož ich na časovú os a prehraj ich.",  // StartSummary
    "{app} pracuje s projektmi. Tvoje klipy čakajú vľavo na paneli [Médiá] a časová os dole určuje, čo kedy hrá. Samotné videosúbory sa nikdy nemenia.",  // StartBody
    "Na úvodnej obrazovke vyber veľkosť, napríklad [Širokouhlé HD], alebo otvor v [Ukážky] projekt [Deň v prírode] a pozri si hotový strih.",  // StartStep1
    "Klikni na [Importovať] na paneli [Médiá] alebo stlač {key:secondary-i} a pridaj videá, fotky a hudbu. Môžeš ich aj pretiahnuť zo svojich priečinkov.",  // StartStep2
    "Pretiahni klip z panela [Médiá] na časovú os. Klipy hrajú zľava doprava.",  // StartStep3
    "Stlač {key:space} na prehratie a pozastavenie. Prehrávacia hlava ukazuje, kde práve si.",  // StartStep4
    "Ulož projekt pomocou {key:secondary-s}.",  // StartStep5
    "Dvakrát klikni na klip na paneli [Médiá] a pozri si ho v náhľade skôr, než ho použiješ. Nechaj mediálne súbory tam, kde sú; projekt ich nájde podľa mena a priečinka.",  // StartTip
    "Prehrávanie a orientácia",  // PlayTitle
    "Prehrávaj, posúvaj sa po snímkach a skáč zo strihu na strih.",  // PlaySummary
    "Náhľad ukazuje snímku pod prehrávacou hlavou, čiarou naprieč časovou osou. Väčšina úprav sa deje tam, kde stojí, preto sa oplatí hýbať ňou rýchlo.",  // PlayBody
    "Stlač {key:space} na prehratie a pozastavenie, alebo klikni na [Prehrať] pod náhľadom.",  // PlayStep1
    "Stlač {key:l} na prehrávanie dopredu a {key:j} dozadu; ďalšie stlačenie zrýchli. {key:k} zastaví.",  // PlayStep2
    "Stlač {key:left} alebo {key:right} a posuň sa o jednu snímku späť alebo dopredu.",  // PlayStep3
    "Stlač {key:up} alebo {key:down} a skoč na predchádzajúci alebo ďalší strih, {key:home} alebo {key:end} na začiatok alebo koniec.",  // PlayStep4
    "Klikni na čas pod náhľadom, zadaj čas a stlač {key:enter}, aby si skočil priamo tam.",  // PlayStep5
    "{key:secondary-l} prehráva v slučke, čo sa hodí, keď dolaďuješ jednu časť znova a znova. Prehrávaciu hlavu môžeš posúvať aj ťahaním v pravítku nad stopami.",  // PlayTip
    "Strihanie a skracovanie klipov",  // CutTitle
    "Rozdeľ klipy, vyhoď, čo netreba, a dolaď strihy.",  // CutSummary
    "Strihanie nikdy nemení tvoje súbory: klip len hovorí, ktorá časť súboru hrá. Rozdeľ klip na dva, vyhoď, čo netreba, a posúvaj strihy, kým nesedia.",  // CutBody
    "Daj prehrávaciu hlavu na miesto strihu a stlač {key:secondary-k}, alebo klikni na [Rozdeliť pri prehrávacej hlave]. {key:secondary-shift-k} strihne všetky stopy naraz.",  // CutStep1
    "Alebo stlač {key:c} pre nástroj [Rozdeliť] a klikni na klip tam, kde ho chceš strihnúť. {key:v} vráti nástroj [Výber].",  // CutStep2
    "Klikni na časť, ktorú nepotrebuješ, a stlač {key:delete}. Ak chceš zavrieť aj medzeru, stlač radšej {key:shift-delete}.",  // CutStep3
    "Ťahaj začiatok alebo koniec klipu a skráť ho. {key:q} a {key:w} skrátia klip pod prehrávacou hlavou po prehrávaciu hlavu a zavrú medzeru.",  // CutStep4
    "V režime [Pokročilý] dolaďujú strih bez medzier nástroje [Skrátiť a zavrieť medzeru] {key:b}, [Posunúť strih] {key:n}, [Zmeniť, ktorá časť hrá] {key:y} a [Posúvať medzi susedmi] {key:u}.",  // CutStep5
    "Pomýlil si sa? {key:secondary-z} to vráti a {key:secondary-shift-z} zopakuje. Karta [História] ukazuje každú zmenu.",  // CutTip
    "Export videa",  // ExportTitle
    "Vyber, kam video pôjde, a ulož súbor urobený presne preň.",  // ExportSummary
    "Export vytvorí zo sekvencie nový videosúbor. Povedz, kam video pôjde, a {app} preň vyberie veľkosť, kvalitu a formát.",  // ExportBody
    "Klikni hore v okne na [Exportovať], alebo stlač {key:secondary-shift-e}.",  // ExportStep1
    "V časti [Určené pre] vyber napríklad [YouTube], [Reels a Shorts] alebo [Menší súbor].",  // ExportStep2
    "V časti [Ktorá časť] nechaj [Celé], alebo vyber [Od In po Out] a ulož len časť medzi In a Out.",  // ExportStep3
    "Klikni na [Exportovať…] a vyber názov a priečinok. Ak chceš medzitým strihať ďalej, klikni radšej na [Pridať do frontu].",  // ExportStep4
    "[Fronta exportu] v ponuke [Súbor] ukazuje, čo čaká a čo je hotové. {key:secondary-alt-e} uloží snímku pod prehrávacou hlavou ako obrázok.",  // ExportTip
    "Pridanie nadpisu",  // TitlesTitle
    "Daj do obrazu slová a vyber, ako sa objavia.",  // TitlesSummary
    "Nadpis je samostatný klip na stope nad videom, takže ho môžeš kedykoľvek posunúť, skrátiť a zmeniť jeho text.",  // TitlesBody
    "Otvor vľavo kartu [Titulky].",  // TitlesStep1
    "Pretiahni hotový nadpis, napríklad [Veľký nadpis], [Meno a funkcia] alebo [Titulky na záver], na časovú os nad svoj klip, alebo stlač {key:secondary-t} pre nový nadpis pri prehrávacej hlave.",  // TitlesStep2
    "Vyber nadpis a napíš svoj text na karte [Text] vpravo.",  // TitlesStep3
    "Nastav [Písmo], [Veľkosť] a [Farba textu]. [Rámik za textom] udrží slová čitateľné aj na rušnom obraze.",  // TitlesStep4
    "V častiach [Ako sa objaví] a [Ako zmizne] vyber [Prechod], [Vystúpenie] alebo [Písanie].",  // TitlesStep5
    "Nástrojom [Text], {key:t}, klikneš v náhľade tam, kde má nadpis začínať. Ťahaním koncov nadpisu na časovej osi nastavíš, ako dlho bude vidieť.",  // TitlesTip
    "Pridanie popiskov",  // CaptionsTitle
    "Nechaj reč prepísať do popiskov, importuj súbor alebo ich napíš.",  // CaptionsSummary
    "Popisky pomáhajú každému, kto pozerá bez zvuku. {app} si vypočuje reč a napíše ich za teba; beží to na tomto počítači a nič sa nikam neposiela.",  // CaptionsBody
    "Otvor ukážku [Krátky rozhovor] alebo vlastné video s rečou.",  // CaptionsStep1
    "Prepni hore na [Popisky], alebo stlač {key:secondary-4}.",  // CaptionsStep2
    "Klikni na [Prepis reči]. Popisky sa objavia v obraze hneď, ako je hotový.",  // CaptionsStep3
    "Klikni na popisok v zozname a oprav slovo, alebo klikni na [Pridať popisok] a napíš nový pri prehrávacej hlave.",  // CaptionsStep4
    "Pri exporte zapni [Vpáliť titulky do obrazu], alebo ich ulož ako súbor SRT cez [Exportovať popisky].",  // CaptionsStep5
    "[Importovať popisky] načíta súbory SRT a VTT. [Vzhľad titulkov] nastaví veľkosť a rámik za textom, aby popisky zostali čitateľné aj na svetlom obraze.",  // CaptionsTip
    "Strih rozhovoru podľa slov",  // WordsTitle
    "Vystrihni slová z prepisu a video ich nasleduje.",  // WordsSummary
    "Keď je reč videa prepísaná, strihaš video ako text: vyhoď slová z prepisu a {app} ich vystrihne z obrazu aj zvuku.",  // WordsBody
    "Otvor ukážku [Krátky rozhovor] alebo vlastné video s rečou.",  // WordsStep1
    "Prepni hore na [Popisky] alebo stlač {key:secondary-4} a klikni na [Prepis reči].",  // WordsStep2
    "V časti [Slová] klikni na slovo a skočíš naň. Shift-klik na iné slovo vyberie všetko medzi nimi.",  // WordsStep3
    "Klikni na [Vystrihnúť tieto slová]. Tá časť videa zmizne a medzera sa zavrie.",  // WordsStep4
    "Prehraj nový strih pomocou {key:space}. Ak neznie dobre, {key:secondary-z} slová vráti.",  // WordsStep5
    "Rovnako vyhoď aj ehm a dlhé pauzy. Po väčších zmenách napíše [Urobiť titulky znova] nové popisky zo slov, ktoré zostali.",  // WordsTip
    "Úprava farby klipu",  // ColourTitle
    "Urob klip svetlejší, teplejší alebo farebnejší, alebo mu daj vzhľad.",  // ColourSummary
    "Farba sa nastavuje na klipe, nie v súbore, takže ju môžeš kedykoľvek vrátiť. Začni svetlom, potom farbou a nakoniec, ak chceš, vzhľadom.",  // ColourBody
    "Klikni na klip na časovej osi.",  // ColourStep1
    "Prepni hore na [Farba], alebo stlač {key:secondary-2}.",  // ColourStep2
    "V časti [Svetlo a farba] posuň jazdec [Expozícia], aby bol klip svetlejší alebo tmavší, a jazdec [Teplota], aby bol teplejší alebo chladnejší.",  // ColourStep3
    "Zvýš [Sýtosť farieb] pre bohatšie farby, alebo ju zníž pre pokojnejší obraz.",  // ColourStep4
    "Vyber [Vzhľad], napríklad [Teplý], [Film] alebo [Retro], pre hotový štýl.",  // ColourStep5
    "Vyber niekoľko klipov a zvoľ v ponuke [Klip] príkaz [Skopírovať farbu do ostatných vybraných klipov], aby scéna vyzerala celá rovnako. [Obnoviť farbu] všetko vráti.",  // ColourTip
    "Video na výšku",  // VerticalTitle
    "Video 9:16 pre Reels, Shorts a TikTok z akéhokoľvek záznamu.",  // VerticalSummary
    "Video na výšku má 1080 pixelov na šírku a 1920 na výšku. Široký klip sa doň zmestí s pruhmi alebo ho vyplní a stratí boky; ty vyberieš, ktorá časť zostane vidieť.",  // VerticalBody
    "Na úvodnej obrazovke vyber [Na výšku (Reels, Shorts, TikTok)], alebo zmeň otvorenú sekvenciu cez [Nastavenia sekvencie…] v ponuke [Sekvencia].",  // VerticalStep1
    "Pretiahni klipy na časovú os ako zvyčajne.",  // VerticalStep2
    "Vyber široký klip a vpravo v časti [Veľkosť a poloha] zvoľ [Vyplniť záber].",  // VerticalStep3
    "Ťahaj v obraze a posuň ho tak, aby podstatné zostalo vidieť.",  // VerticalStep4
    "Exportuj s voľbou [Reels a Shorts] alebo [TikTok] v časti [Určené pre].",  // VerticalStep5
    "Zapni [Bezpečné oblasti] v ponuke [Zobraziť] a uvidíš, kde tlačidlá a texty aplikácií zakryjú obraz; nadpisy drž vo vnútri.",  // VerticalTip
    "Efekty a prechody",  // EffectsTitle
    "Zmeň vzhľad klipu a prelínaj jeden klip do ďalšieho.",  // EffectsSummary
    "Efekty menia vzhľad klipu, od jemného rozmazania po starú fotku. Prechody prelínajú koniec jedného klipu do začiatku ďalšieho.",  // EffectsBody
    "Vyber klip na časovej osi a otvor vľavo kartu [Efekty].",  // EffectsStep1
    "Klikni na efekt, napríklad [Rozmazanie] alebo [Čiernobiele], a pridáš ho k vybraným klipom. Jeho nastavenia sa objavia vpravo.",  // EffectsStep2
    "Otvor kartu [Prechody] a klikni na jeden, napríklad [Prelínanie] alebo [Stieranie]. Dostane sa na strih najbližšie k prehrávacej hlave.",  // EffectsStep3
    "Vyber prechod na časovej osi a zmeň hodnotu [Dĺžka], alebo ho odstráň pomocou {key:delete}.",  // EffectsStep4
    "{key:secondary-d} dá na najbližší strih predvolený prechod a {key:secondary-shift-d} prelínanie zvuku. Predvolený prechod vyberieš v nastaveniach v časti [Úpravy].",  // EffectsTip
    "Zrýchlenie, spomalenie a zmrazenie",  // SpeedTitle
    "Zmeň rýchlosť klipu, prehraj ho dozadu alebo podrž jednu snímku.",  // SpeedSummary
    "Klip môže hrať rýchlejšie, pomalšie alebo dozadu, prípadne zostať stáť na jednej snímke. Zvuk ide s obrazom a hlasy si môžu zachovať prirodzenú výšku.",  // SpeedBody
    "Vyber klip a nastav [Rýchlosť] na karte [Klip] vpravo.",  // SpeedStep1
    "Pre viac možností stlač {key:secondary-r} alebo vyber [Rýchlosť…] v ponuke [Klip]: [Prehrať dozadu], [Zachovať prirodzené hlasy] a [Posunúť neskoršie klipy].",  // SpeedStep2
    "Ak chceš podržať jednu snímku, daj na ňu prehrávaciu hlavu a stlač {key:shift-f} ([Zmrazená snímka]).",  // SpeedStep3
    "V režime [Pokročilý] mení nástroj [Rýchlosť ťahaním], {key:r}, rýchlosť, keď ťaháš koniec klipu.",  // SpeedStep4
    "Spomalený záber je najplynulejší pri zázname s vysokou snímkovou frekvenciou. Ukážka [Zem z obežnej dráhy] je dobrý klip na vyskúšanie.",  // SpeedTip
    "Hudba pod rečou",  // MusicTitle
    "Hudba, ktorá sama stíchne, keď niekto hovorí.",  // MusicSummary
    "Hudba a reč by sa nemali biť. {app} vie hudbu sám stíšiť, keď niekto hovorí, a v pauzách ju zas zosilniť.",  // MusicBody
    "Pretiahni hudobný súbor z panela [Médiá] na voľnú zvukovú stopu pod rečou.",  // MusicStep1
    "Prepni hore na [Zvuk], alebo stlač {key:secondary-3}.",  // MusicStep2
    "V časti [Táto stopa obsahuje] vyber pre stopu reči [Reč] a pre stopu hudby [Hudba].",  // MusicStep3
    "Pre stopu hudby zapni [Hudba stíchne, keď niekto hovorí].",  // MusicStep4
    "Nastav [O koľko tichšie], potom prehraj pomocou {key:space} a počúvaj.",  // MusicStep5
    "Zapni hudbe na karte [Klip] voľby [Postupné zosilnenie] a [Postupné stlmenie], aby nezačala ani neskončila náhle.",  // MusicTip
    "Hlasitosť a prechody zvuku",  // VolumeTitle
    "Vyrovnaj hlasitosť klipov, postupne zosilni a stlm zvuk a vyčisti hlas.",  // VolumeSummary
    "Dobrý zvuk robí video príjemným. Nastav, ako nahlas hrá každý klip, zjemni jeho začiatok a koniec a dostaň celý mix na hlasitosť iných videí na internete.",  // VolumeBody
    "Vyber klip a nastav [Hlasitosť klipu] na karte [Klip] vpravo, alebo zapni [Stlmiť tento klip].",  // VolumeStep1
    "Voľbami [Postupné zosilnenie] a [Postupné stlmenie] zvuk jemne začne aj skončí.",  // VolumeStep2
    "Prepni pomocou {key:secondary-3} na [Zvuk] a nastav [Hlasitosť stopy] pre každú stopu.",  // VolumeStep3
    "Vyber niekoľko klipov a zvoľ v ponuke [Klip] príkaz [Vyrovnať hlasitosť vybraných klipov].",  // VolumeStep4
    "Pre hlas vyskúšaj na jeho stope [Čistý hlas], [Vyrovnaná hlasitosť] alebo [Odstrániť brum].",  // VolumeStep5
    "[Hlasitosť teraz] ukazuje, ako nahlas znelo posledných pár sekúnd. Videá na internete mieria zhruba na -14 LUFS.",  // VolumeTip
    "Alebo stlač {key:c}, ktoré robí to isté ako {key:secondary-k}: rozdelí vybrané klipy na prehrávacej hlave, alebo všetky stopy, keď nie je nič vybrané.",  // CutStep2Simple
    "Klikni na časť, ktorú nepotrebuješ, a stlač {key:delete}. Medzera sa zavrie na všetkých stopách, aby obraz a zvuk zostali spolu; ak je na inej stope v medzere ešte niečo, medzera zostane a [Zavrieť medzeru (strihá aj hudbu)] v správe ju zavrie aj tam.",  // CutStep3Simple
};

// [Estompare] stands for two English labels, the title animation [Fade] in TitlesStep5 and the
// effect [Blur] in EffectsStep2, so a rename of one must not touch the other. [Tranziții] is the
// tab and [Tranziție] a single transition in it, one letter apart in EffectsStep3. The reader is
// addressed formally, with plural verbs and dumneavoastră. The letters ș and ț are written with a
// comma below; the look-alikes with a cedilla are different characters, so a text typed with them
// won't be found by a search for the usual spelling.
constexpr Table kRomana = {
    "Titluri și subtitrări",  // GroupTitlesCaptions
    "Imagine și culoare",  // GroupPictureColour
    "Sunet",  // GroupSound
    "Începeți un video",  // StartTitle
    "Importați clipuri, puneți-le pe cronologie și redați-le.",  // StartSummary
    "{app} lucrează cu proiecte. Clipurile așteaptă în panoul [Media] din stânga, iar cronologia de jos arată ce se redă și când. Fișierele video în sine nu sunt modificate niciodată.",  // StartBody
    "Pe ecranul de start, alegeți o dimensiune precum [Ecran lat HD], sau mergeți la [Exemple] și deschideți [O zi în aer liber] ca să vedeți un montaj terminat.",  // StartStep1
    "Faceți clic pe [Importă] în panoul [Media] sau apăsați {key:secondary-i} ca să adăugați videoclipuri, fotografii și muzică. Le puteți și trage din dosarele dumneavoastră.",  // StartStep2
    "Trageți un clip din panoul [Media] pe cronologie. Clipurile se redau de la stânga la dreapta.",  // StartStep3
    "Apăsați {key:space} ca să redați și să opriți. Cursorul de redare arată unde vă aflați.",  // StartStep4
    "Salvați proiectul cu {key:secondary-s}.",  // StartStep5
    "Faceți dublu clic pe un clip din panoul [Media] ca să-l vedeți în vizualizator înainte să-l folosiți. Lăsați fișierele media unde sunt; proiectul le găsește după nume și dosar.",  // StartTip
    "Redare și orientare",  // PlayTitle
    "Redați, avansați cadru cu cadru și săriți de la o tăietură la alta.",  // PlaySummary
    "Vizualizatorul arată cadrul de sub cursorul de redare, linia care traversează cronologia. Cele mai multe modificări se fac acolo unde stă cursorul, așa că merită să-l mutați repede.",  // PlayBody
    "Apăsați {key:space} ca să redați și să opriți, sau faceți clic pe [Redă] sub vizualizator.",  // PlayStep1
    "Apăsați {key:l} pentru redare înainte și {key:j} pentru redare înapoi; apăsați din nou ca să mergeți mai repede. {key:k} oprește.",  // PlayStep2
    "Apăsați {key:left} sau {key:right} ca să mergeți un cadru înapoi sau înainte.",  // PlayStep3
    "Apăsați {key:up} sau {key:down} ca să săriți la tăietura anterioară sau următoare, și {key:home} sau {key:end} ca să mergeți la început sau la sfârșit.",  // PlayStep4
    "Faceți clic pe timpul de sub vizualizator, scrieți un timp și apăsați {key:enter} ca să ajungeți direct acolo.",  // PlayStep5
    "{key:secondary-l} redă în buclă, util când finisați o parte iar și iar. Puteți muta cursorul de redare și trăgând în rigla de deasupra pistelor.",  // PlayTip
    "Tăierea și scurtarea clipurilor",  // CutTitle
    "Împărțiți clipuri, scoateți ce nu trebuie și ajustați tăieturile.",  // CutSummary
    "Tăierea nu atinge niciodată fișierele: un clip spune doar ce parte dintr-un fișier se redă. Împărțiți un clip în două, scoateți ce nu trebuie și mutați tăieturile până cad bine.",  // CutBody
    "Puneți cursorul de redare unde trebuie tăietura și apăsați {key:secondary-k}, sau faceți clic pe [Împarte la cursor]. {key:secondary-shift-k} taie toate pistele deodată.",  // CutStep1
    "Sau apăsați {key:c} pentru unealta [Împarte] și faceți clic pe clip acolo unde trebuie tăiat. {key:v} aduce înapoi unealta [Selectare].",  // CutStep2
    "Faceți clic pe partea de care nu aveți nevoie și apăsați {key:delete}. Ca să închideți și golul rămas, apăsați în schimb {key:shift-delete}.",  // CutStep3
    "Trageți începutul sau sfârșitul unui clip ca să-l scurtați. {key:q} și {key:w} scurtează clipul de sub cursor până la cursor și închid golul.",  // CutStep4
    "În modul [Avansat], uneltele [Taie și închide golul] {key:b}, [Mută o tăietură] {key:n}, [Schimbă partea redată] {key:y} și [Glisează între vecini] {key:u} ajustează o tăietură fără să lase goluri.",  // CutStep5
    "Ați greșit? {key:secondary-z} anulează, iar {key:secondary-shift-z} reface. Fila [Istoric] arată fiecare modificare.",  // CutTip
    "Exportați videoclipul",  // ExportTitle
    "Alegeți unde merge videoclipul și salvați un fișier potrivit pentru asta.",  // ExportSummary
    "Exportul face un fișier video nou din secvența dumneavoastră. Spuneți unde merge videoclipul, iar {app} alege pentru el dimensiunea, calitatea și formatul.",  // ExportBody
    "Faceți clic pe [Exportă] în partea de sus a ferestrei, sau apăsați {key:secondary-shift-e}.",  // ExportStep1
    "La [Făcut pentru], alegeți de exemplu [YouTube], [Reels și Shorts] sau [Fișier mai mic].",  // ExportStep2
    "La [Ce parte], lăsați [Tot], sau alegeți [De la In la Out] ca să salvați doar partea dintre In și Out.",  // ExportStep3
    "Faceți clic pe [Exportă…] și alegeți un nume și un dosar. Ca să montați mai departe între timp, faceți clic în schimb pe [Adaugă în coadă].",  // ExportStep4
    "[Coadă de export] din meniul [Fișier] arată ce așteaptă și ce e gata. {key:secondary-alt-e} salvează cadrul de sub cursor ca imagine.",  // ExportTip
    "Adăugați un titlu",  // TitlesTitle
    "Puneți cuvinte pe imagine și alegeți cum apar.",  // TitlesSummary
    "Un titlu este un clip separat, pe o pistă deasupra videoclipului, așa că îl puteți muta, scurta și rescrie oricând.",  // TitlesBody
    "Deschideți fila [Titluri] din panoul din stânga.",  // TitlesStep1
    "Trageți un titlu gata făcut, precum [Titlu mare], [Nume și rol] sau [Generic], pe cronologie deasupra clipului, sau apăsați {key:secondary-t} pentru un titlu nou la cursor.",  // TitlesStep2
    "Selectați titlul și scrieți textul în fila [Text] din dreapta.",  // TitlesStep3
    "Alegeți [Font], [Dimensiune] și [Culoarea textului]. O [Casetă în spatele textului] păstrează cuvintele lizibile pe imagini încărcate.",  // TitlesStep4
    "La [Cum apare] și [Cum dispare], alegeți [Estompare], [Ridicare] sau [Tastare].",  // TitlesStep5
    "Cu unealta [Text], {key:t}, faceți clic în vizualizator acolo unde trebuie să înceapă un titlu. Trageți capetele unui titlu pe cronologie ca să stabiliți cât timp rămâne pe ecran.",  // TitlesTip
    "Adăugați subtitrări",  // CaptionsTitle
    "Lăsați vorbirea să fie scrisă ca subtitrări, importați un fișier sau tastați-le.",  // CaptionsSummary
    "Subtitrările îi ajută pe toți cei care se uită fără sunet. {app} poate asculta vorbirea și le poate scrie pentru dumneavoastră; totul rulează pe acest calculator și nu se trimite nimic nicăieri.",  // CaptionsBody
    "Deschideți exemplul [Interviu scurt] sau propriul videoclip cu vorbire.",  // CaptionsStep1
    "Treceți sus la [Subtitrări], sau apăsați {key:secondary-4}.",  // CaptionsStep2
    "Faceți clic pe [Transcriere]. Subtitrările apar pe imagine imediat ce e gata.",  // CaptionsStep3
    "Faceți clic pe o subtitrare din listă ca să corectați un cuvânt, sau pe [Adaugă o subtitrare] ca să scrieți una la cursor.",  // CaptionsStep4
    "La export, activați [Arde subtitrările în imagine], sau salvați-le ca fișier SRT cu [Exportă subtitrările].",  // CaptionsStep5
    "[Importă subtitrări] citește fișiere SRT și VTT. [Aspectul subtitrărilor] setează dimensiunea și o casetă în spatele textului, ca subtitrările să rămână lizibile pe imagini luminoase.",  // CaptionsTip
    "Montați o discuție după cuvinte",  // WordsTitle
    "Tăiați cuvinte din transcriere și videoclipul urmează.",  // WordsSummary
    "Odată ce vorbirea unui videoclip e scrisă, montați videoclipul ca pe un text: scoateți cuvinte din transcriere, iar {app} le taie din imagine și din sunet.",  // WordsBody
    "Deschideți exemplul [Interviu scurt] sau propriul videoclip cu vorbire.",  // WordsStep1
    "Treceți sus la [Subtitrări], sau apăsați {key:secondary-4}, și faceți clic pe [Transcriere].",  // WordsStep2
    "La [Cuvinte], faceți clic pe un cuvânt ca să săriți la el. Shift-clic pe alt cuvânt selectează tot ce e între ele.",  // WordsStep3
    "Faceți clic pe [Taie aceste cuvinte]. Partea aceea din videoclip dispare, iar golul se închide.",  // WordsStep4
    "Redați noua tăietură cu {key:space}. Dacă sună greșit, {key:secondary-z} aduce cuvintele înapoi.",  // WordsStep5
    "Scoateți la fel și ezitările și pauzele lungi. După schimbări mai mari, [Refă subtitrările] scrie subtitrări noi din cuvintele rămase.",  // WordsTip
    "Corectați culoarea unui clip",  // ColourTitle
    "Faceți un clip mai luminos, mai cald sau mai colorat, sau dați-i un aspect.",  // ColourSummary
    "Culoarea se setează pe clip, nu în fișier, așa că o puteți anula oricând. Începeți cu lumina, apoi culoarea, apoi, dacă doriți, un aspect.",  // ColourBody
    "Faceți clic pe un clip de pe cronologie.",  // ColourStep1
    "Treceți sus la [Culoare], sau apăsați {key:secondary-2}.",  // ColourStep2
    "La [Lumină și culoare], mutați [Expunere] ca să faceți clipul mai luminos sau mai întunecat și [Căldură] ca să-l faceți mai cald sau mai rece.",  // ColourStep3
    "Măriți [Intensitatea culorii] pentru culori mai bogate, sau micșorați-o pentru o imagine mai calmă.",  // ColourStep4
    "Alegeți un [Aspect] precum [Cald], [Film] sau [Retro] pentru un stil gata făcut.",  // ColourStep5
    "Selectați mai multe clipuri și alegeți [Copiază culoarea pe celelalte clipuri selectate] din meniul [Clip], ca o scenă să arate la fel de la un capăt la altul. [Resetează culoarea] anulează tot.",  // ColourTip
    "Faceți un video vertical",  // VerticalTitle
    "Un video 9:16 pentru Reels, Shorts și TikTok din orice filmare.",  // VerticalSummary
    "Un video vertical are 1080 de pixeli lățime și 1920 înălțime. Un clip lat fie încape cu benzi, fie îl umple și își pierde marginile, iar dumneavoastră alegeți ce parte rămâne vizibilă.",  // VerticalBody
    "Pe ecranul de start, alegeți [Vertical (Reels, Shorts, TikTok)], sau schimbați secvența deschisă cu [Setările secvenței…] din meniul [Secvență].",  // VerticalStep1
    "Trageți clipurile pe cronologie ca de obicei.",  // VerticalStep2
    "Selectați un clip lat și, la [Dimensiune și poziție] în dreapta, alegeți [Umple cadrul].",  // VerticalStep3
    "Trageți în imagine ca s-o mutați, astfel încât ce contează să rămână vizibil.",  // VerticalStep4
    "Exportați cu [Reels și Shorts] sau [TikTok] la [Făcut pentru].",  // VerticalStep5
    "Activați [Zone sigure] din meniul [Vizualizare] ca să vedeți unde vor acoperi imaginea butoanele și textele aplicațiilor, și țineți titlurile înăuntru.",  // VerticalTip
    "Adăugați efecte și tranziții",  // EffectsTitle
    "Schimbați cum arată un clip și treceți lin dintr-un clip în următorul.",  // EffectsSummary
    "Efectele schimbă cum arată un clip, de la o estompare fină la o fotografie veche. Tranzițiile leagă sfârșitul unui clip de începutul următorului.",  // EffectsBody
    "Selectați un clip de pe cronologie și deschideți fila [Efecte] din stânga.",  // EffectsStep1
    "Faceți clic pe un efect precum [Estompare] sau [Alb-negru] ca să-l adăugați clipurilor selectate. Setările lui apar în dreapta.",  // EffectsStep2
    "Deschideți fila [Tranziții] și faceți clic pe una, precum [Tranziție] sau [Ștergere]. Ea se pune pe tăietura cea mai apropiată de cursor.",  // EffectsStep3
    "Selectați tranziția pe cronologie ca să-i schimbați [Durată], sau apăsați {key:delete} ca s-o eliminați.",  // EffectsStep4
    "{key:secondary-d} pune tranziția implicită pe cea mai apropiată tăietură, iar {key:secondary-shift-d} o tranziție de sunet. Tranziția implicită se alege în setări, la [Editare].",  // EffectsTip
    "Accelerați, încetiniți sau înghețați",  // SpeedTitle
    "Schimbați viteza unui clip, redați-l invers sau țineți un cadru.",  // SpeedSummary
    "Un clip poate rula mai repede, mai încet sau invers, ori poate rămâne pe un singur cadru. Sunetul urmează imaginea, iar vocile își pot păstra tonul natural.",  // SpeedBody
    "Selectați un clip și setați [Viteză] în fila [Clip] din dreapta.",  // SpeedStep1
    "Pentru mai multe opțiuni apăsați {key:secondary-r} sau alegeți [Viteză…] din meniul [Clip]: [Redă invers], [Păstrează vocile naturale] și [Mută și clipurile de după].",  // SpeedStep2
    "Ca să țineți un cadru, puneți cursorul pe el și apăsați {key:shift-f} pentru un [Cadru înghețat].",  // SpeedStep3
    "În modul [Avansat], unealta [Viteză prin tragere], {key:r}, schimbă viteza în timp ce trageți capătul unui clip.",  // SpeedStep4
    "Încetinirea arată cel mai fluid pe filmări făcute la o frecvență mare de cadre. Exemplul [Pământul văzut de pe orbită] e un clip bun pentru încercat.",  // SpeedTip
    "Puneți muzică sub vorbire",  // MusicTitle
    "Muzică ce se aude singură mai încet când vorbește cineva.",  // MusicSummary
    "Muzica și vorbirea nu trebuie să se certe. {app} poate da muzica mai încet singur ori de câte ori vorbește cineva și o poate ridica la loc în pauze.",  // MusicBody
    "Trageți un fișier de muzică din panoul [Media] pe o pistă de sunet liberă sub vorbire.",  // MusicStep1
    "Treceți sus la [Sunet], sau apăsați {key:secondary-3}.",  // MusicStep2
    "La [Această pistă conține], alegeți [Voce] pentru pista de vorbire și [Muzică] pentru pista de muzică.",  // MusicStep3
    "Activați [Muzica se aude mai încet când vorbește cineva] pentru pista de muzică.",  // MusicStep4
    "Setați [Cu cât mai încet], apoi redați cu {key:space} și ascultați.",  // MusicStep5
    "Dați muzicii o [Intrare treptată] și o [Ieșire treptată] în fila [Clip], ca să nu înceapă și să nu se oprească brusc.",  // MusicTip
    "Setați volumul și tranzițiile de sunet",  // VolumeTitle
    "Echilibrați volumul clipurilor, introduceți și scoateți treptat sunetul și curățați o voce.",  // VolumeSummary
    "Un sunet bun face un video plăcut. Setați cât de tare e fiecare clip, îndulciți-i începutul și sfârșitul și aduceți tot mixajul la volumul altor videoclipuri online.",  // VolumeBody
    "Selectați un clip și setați [Volumul clipului] în fila [Clip] din dreapta, sau activați [Oprește sunetul clipului].",  // VolumeStep1
    "Cu [Intrare treptată] și [Ieșire treptată], sunetul începe și se termină lin.",  // VolumeStep2
    "Treceți la [Sunet] cu {key:secondary-3} și setați [Volumul pistei] pentru fiecare pistă.",  // VolumeStep3
    "Selectați mai multe clipuri și alegeți [Fă clipurile selectate la fel de tari] din meniul [Clip].",  // VolumeStep4
    "Pentru o voce, încercați pe pista ei [Voce clară], [Volum uniform] sau [Elimină bâzâitul].",  // VolumeStep5
    "[Volumul acum] arată cât de tare au fost ultimele câteva secunde. Videoclipurile online țintesc în jur de -14 LUFS.",  // VolumeTip
    "Sau apăsați {key:c}, care face același lucru ca {key:secondary-k}: taie clipurile selectate la cursorul de redare, sau toate pistele când nu e nimic selectat.",  // CutStep2Simple
    "Faceți clic pe partea de care nu aveți nevoie și apăsați {key:delete}. Golul se închide pe toate pistele, ca imaginea și sunetul să rămână împreună; dacă o altă pistă mai are ceva în gol, golul rămâne, iar [Închide golul (taie și muzica)] din mesaj îl închide și acolo.",  // CutStep3Simple
};

// clang-format on

constexpr std::array<const Table*, kLanguageCount> kTables = {&kEnglish, &kDeutsch,    &kFrancais, &kEspanol,
                                                              &kMagyar,  &kSlovencina, &kRomana};

// The check runs while compiling, so a rejected entry stops the build and costs nothing at run
// time. It can read the tables through pointers because they are constexpr objects at namespace
// scope, whose addresses are constant expressions. The result of first_bad_entry is handed on as a
// template argument, which makes it part of the type's name, and compilers usually print that name
// when the assertion fails. Only what kTables lists gets checked: a table missing there would go
// unexamined even if a record used it, and a list shorter than kLanguageCount would leave null
// pointers in the remaining slots.
static_assert(check::NoBadEntry<check::first_bad_entry(kTables)>::value);

}  // namespace

// The order repeats that of kTables, from English at 0 and German at 1 to Romanian at 6, so one
// index means the same language in both; nothing here compares the two lists, so edit them
// together. The outer braces belong to std::array and the second pair to the plain array inside
// it; with one pair, {kEnglish} would be taken as the whole inner array and the rest rejected as
// too many initializers. A constexpr variable at namespace scope is private to its source file
// unless an earlier declaration makes it extern, so such a declaration must come before this line.
// The texts are string literals and live as long as the program, so nobody has to free them.
constexpr std::array<GuidesMessages, kLanguageCount> kGuidesRecords = {{
    {kEnglish}, {kDeutsch}, {kFrancais}, {kEspanol}, {kMagyar}, {kSlovencina}, {kRomana},
}};

}  // namespace l10n
