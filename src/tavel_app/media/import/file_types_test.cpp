/*
 * Pins the extension tables and the path tests built on them, including the points where the media
 * test and the openable test disagree. Paths are only taken apart as text, so none of the named
 * files has to exist.
 */
#include "tavel_app/media/import/file_types.h"

#include <gtest/gtest.h>

namespace tavel_app::media::import {
namespace {

TEST(FileTypes, TablesInOrder) {
    // The groups are cut from one array by fixed start indexes (5, 15, 26), so an extension added
    // to one group must move the starts of the later ones. The first and last entries checked here
    // show a start that was not moved; 39 less the 5 project and timeline entries leaves 34.
    ASSERT_EQ(openable_extensions().size(), 39u);
    EXPECT_EQ(openable_extensions().front(), "ztav");
    EXPECT_EQ(openable_extensions().back(), "hdr");
    ASSERT_EQ(media_extensions().size(), 34u);
    EXPECT_EQ(media_extensions().front(), "mov");
    EXPECT_EQ(video_extensions().back(), "webm");
    EXPECT_EQ(sound_extensions().front(), "wav");
    EXPECT_EQ(sound_extensions().back(), "opus");
    EXPECT_EQ(still_extensions().front(), "png");
}

TEST(FileTypes, ExtensionOfAPath) {
    struct Case {
        const char* path;
        std::optional<std::string> extension;
    };
    for (const Case& c : {
             // An empty extension is not the same as none: "name." has its dot at index 4 and
             // gives the empty text after it, while "noext" gives nothing.
             Case{"clip.mp4", "mp4"},
             Case{"/media/archive.tar.gz", "gz"},
             Case{".mp4", std::nullopt},  // the only dot comes first
             Case{"..mp4", "mp4"},
             Case{"name.", ""},
             Case{"noext", std::nullopt},
             Case{"folder.d/", "d"},  // trailing separators and "." components do not count
             Case{"folder.d/.", "d"},
             Case{"clip.mov/..", std::nullopt},
             Case{"..", std::nullopt},
             Case{".", std::nullopt},
             Case{"/", std::nullopt},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(extension_bytes(c.path), c.extension) << c.path;
    }
    // The capitals stay: only lower_extension changes case.
    EXPECT_EQ(file_name_bytes("/a/b/clip.MOV"), "clip.MOV");
    EXPECT_EQ(file_name_bytes("/"), std::nullopt);
}

TEST(FileTypes, MediaAndOpenablePaths) {
    struct Case {
        const char* path;
        bool media;
        bool openable;
    };
    for (const Case& c : {
             // Neither test implies the other: a project is openable but not media, and the KELVIN
             // SIGN name is media but not openable.
             Case{"a/clip.MP4", true, true},
             Case{"a/clip.mp4", true, true},
             Case{"a/.mp4", false, false},
             Case{"capture.TS", true, true},
             Case{"a/.ts", false, false},
             Case{"song.Flac", true, true},
             Case{"still.JPEG", true, true},
             Case{"project.ZTAV", false, true},
             Case{"cut.otio", false, true},
             Case{"notes.txt", false, false},
             Case{"movie.dat", false, false},
             // KELVIN SIGN lower-cases to "k" in full Unicode lower-casing, but is no ASCII letter.
             Case{"clip.m\xE2\x84\xAAv", true, false},
             // Invalid text: replaced for the media test, refused for the openable test.
             Case{"clip.mp4\xFF", false, false},
             Case{"clip.\xFF", false, false},
         }) {
        EXPECT_EQ(is_media_path(c.path), c.media) << c.path;
        EXPECT_EQ(is_openable_path(c.path), c.openable) << c.path;
    }
}

TEST(FileTypes, LossyText) {
    EXPECT_EQ(utf8_lossy("plain"), "plain");
    EXPECT_EQ(utf8_lossy("caf\xC3\xA9"), "caf\xC3\xA9");
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(utf8_lossy("a\xFF"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    // A cut-short sequence is one replacement; a surrogate's bytes are three.
    EXPECT_EQ(utf8_lossy("\xE2\x84"), "\xEF\xBF\xBD");
    // 0xA0 cannot follow 0xED in UTF-8, so no byte here joins another and each is replaced alone.
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x8E\xAC"));
    // A lead byte of 0xF5 would stand for a code point above U+10FFFF.
    EXPECT_FALSE(is_valid_utf8("\xF5\x80\x80\x80"));
}

}  // namespace
}  // namespace tavel_app::media::import
