// Writes the two built-in sample projects at build time: make_project trip|short TARGET.ztav
// Their media lie beside them and are named by bare file name.
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "document/document_json.h"
#include "document/package/save.h"
#include "json/parse.h"

namespace {

// One media file of a project; the length is in whole seconds.
struct Item {
    const char* file;
    const char* kind;
    int seconds;
};

// Numbers the media from 1 in list order, and the clips refer to them by that number, so
// reordering a list means changing the clips too. The texts go into the JSON unescaped and must
// hold no quotes or backslashes.
std::string media_json(std::initializer_list<Item> items) {
    std::string out;
    int id = 1;
    for (const Item& item : items) {
        if (!out.empty()) out += ",";
        out += fmt::format(R"({{"id":{},"name":"{}","path":"{}","relative":"{}","kind":"{}","duration":"{}"}})", id++,
                           item.file, item.file, item.file, item.kind, item.seconds);
    }
    return "[" + out + "]";
}

// Places a stretch of a medium on a track: source_in is where in the medium it begins, start is
// where it lies in the sequence.
std::string media_clip(int id, int media, int start, int length, int source_in = 0) {
    return fmt::format(R"({{"id":{},"source":{{"kind":"media","media":{}}},"start":"{}","duration":"{}","source_in":"{}"}})",
                       id, media, start, length, source_in);
}

std::string title_clip(int id, std::string_view text, int start, int length) {
    return fmt::format(R"({{"id":{},"source":{{"kind":"title","fields":{{"text":"{}","size":84}}}},"start":"{}","duration":"{}"}})",
                       id, text, start, length);
}

// One dissolve a second long for each cut, with ids counting up from first_id; the cuts should be
// the times where two clips meet.
std::string crossfades(int first_id, std::initializer_list<int> cuts) {
    std::string out;
    int id = first_id;
    for (int at : cuts) {
        if (!out.empty()) out += ",";
        out += fmt::format(R"({{"id":{},"kind":"cross_dissolve","at":"{}","duration":"1"}})", id++, at);
    }
    return "[" + out + "]";
}

std::string trip() {
    const std::string media = media_json({{"Coast.mp4", "video", 6}, {"Waterfall.mp4", "video", 6},
                                          {"Wildlife.mp4", "video", 5}, {"Valley.mp4", "video", 5},
                                          {"Earth.mp4", "video", 10}, {"Music.mp3", "audio", 30}});
    std::string clips;
    // Five clips of 5 seconds end to end: ids 100 to 104, media 1 to 5, starting at 0, 5, 10, 15
    // and 20.
    for (int i = 0; i < 5; ++i) {
        if (i) clips += ",";
        clips += media_clip(100 + i, 1 + i, i * 5, 5);
    }
    // Doubled braces come out as single ones. The ids of tracks, clips and transitions must not
    // collide: 10 to 13, 100 to 104, 110, 120 and 200 to 203 here, with next_id above them. The
    // dissolves sit on the four inner cuts, and the music, medium 6, is cut to the 25 seconds of
    // picture.
    return fmt::format(
        R"({{"timeline":{{"media":{},"sequences":[{{"id":10,"name":"A day outdoors","video":[1280,720,"30"],)"
        R"("video_tracks":[{{"id":11,"kind":"video","clips":[{}],"transitions":{}}},)"
        R"({{"id":12,"kind":"video","clips":[{}]}}],)"
        R"("audio_tracks":[{{"id":13,"kind":"audio","clips":[{}]}}]}}],"next_id":300}},"active":10}})",
        media, clips, crossfades(200, {5, 10, 15, 20}), title_clip(110, "A day outdoors", 0, 4), media_clip(120, 6, 0, 25));
}

std::string vertical_short() {
    const std::string media =
        media_json({{"Vertical.mp4", "video", 6}, {"Coast.mp4", "video", 6}, {"Music.mp3", "audio", 30}});
    // The third clip returns to medium 1 for its last second, from 5 to 6, so the picture ends at
    // 13, where the music ends too. Just the cut at 6 gets a dissolve; the one at 12 stays hard.
    const std::string clips = media_clip(100, 1, 0, 6) + "," + media_clip(101, 2, 6, 6) + "," + media_clip(102, 1, 12, 1, 5);
    return fmt::format(
        R"({{"timeline":{{"media":{},"sequences":[{{"id":10,"name":"Vertical short","video":[1080,1920,"30"],)"
        R"("video_tracks":[{{"id":11,"kind":"video","clips":[{}],"transitions":{}}},)"
        R"({{"id":12,"kind":"video","clips":[{}]}}],)"
        R"("audio_tracks":[{{"id":13,"kind":"audio","clips":[{}]}}]}}],"next_id":300}},"active":10}})",
        media, clips, crossfades(200, {6}), title_clip(110, "Into the falls", 0, 3), media_clip(120, 3, 0, 13));
}

}  // namespace

// Exits with 2 for a wrong call, 1 when a step fails and 0 once the project is saved, so a build
// can stop on a bad sample.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_project trip|short TARGET\n");
        return 2;
    }
    const std::string_view which = argv[1];
    const std::string text = which == "trip" ? trip() : vertical_short();
    // The text is not saved as it stands: it is parsed, read into a document and written again, so
    // a mistake in the templates above shows up here and the file has the form the document code
    // writes.
    auto value = json::parse(text);
    if (!value) {
        std::fprintf(stderr, "the sample's JSON does not parse\n");
        return 1;
    }
    auto document = document::read_document_json(std::move(*value));
    if (!document) {
        std::fprintf(stderr, "the sample does not read: %s\n", document::to_string(document.error()).c_str());
        return 1;
    }
    auto content = document::package::write_document_json(*document, {});
    if (!content) {
        std::fprintf(stderr, "the sample does not write: %s\n", document::to_string(content.error()).c_str());
        return 1;
    }
    auto saved = document::package::save_project_file(argv[2], *content, false);
    if (!saved) {
        std::fprintf(stderr, "the sample is not saved: %s\n", document::to_string(saved.error()).c_str());
        return 1;
    }
    return 0;
}
