/*
 * Checks the path functions against real folders and links on disk and against made-up paths. The
 * relative path tests make their fresh root canonical first, so that expected results do not
 * depend on links above it. The name and folder tests use plain strings, since those functions
 * never ask the file system.
 */
#include "document/package/paths.h"

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "document/package/test_support.h"

namespace document::package {
namespace {

namespace fs = std::filesystem;
using testing::fresh_folder;

TEST(RelativePath, ToTheProjectFolder) {
    const fs::path root = fs::canonical(fresh_folder());
    const fs::path trip = root / "Films" / "Trip";
    fs::create_directories(trip / "Project");
    fs::create_directories(root / "Films" / "A" / "B" / "C" / "D");
    testing::write_bytes(trip / "clip.mp4", testing::bytes_of("x"));

    const fs::path clip = trip / "clip.mp4";
    EXPECT_EQ(relative_path(clip, trip), fs::path("clip.mp4"));
    EXPECT_EQ(relative_path(clip, trip / "Project"), fs::path("../clip.mp4"));
    EXPECT_EQ(relative_path(clip, root / "Films" / "A" / "B"), fs::path("../../Trip/clip.mp4"));
    // Three folders up is the most that is allowed; the next line, from one folder deeper, needs
    // four and gets nothing.
    EXPECT_EQ(relative_path(clip, root / "Films" / "A" / "B" / "C"), fs::path("../../../Trip/clip.mp4"));
    EXPECT_EQ(relative_path(clip, root / "Films" / "A" / "B" / "C" / "D"), std::nullopt);
    EXPECT_EQ(relative_path(trip, trip), fs::path());
    // The target is a parent of the base, so the result is made of ".." alone, with no name after
    // it.
    EXPECT_EQ(relative_path(root / "Films", trip / "Project"), fs::path("../.."));
    // Repeated and trailing separators and "." do not count.
    EXPECT_EQ(relative_path(trip / "./clip.mp4", fs::path(trip.string() + "//")), fs::path("clip.mp4"));
    // A relative path shares no first component with an absolute one.
    EXPECT_EQ(relative_path("clip.mp4", trip), std::nullopt);
    // Letter case matters.
    EXPECT_EQ(relative_path("/films-not-here/Trip/x.mp4", "/FILMS-not-here/Trip"),
              fs::path("../../films-not-here/Trip/x.mp4"));
}

// Without resolving, link and real would differ at their first name below the root and the result
// would be "../link/media/a.wav".
TEST(RelativePath, LinksAreResolvedFirst) {
    const fs::path root = fs::canonical(fresh_folder());
    fs::create_directories(root / "real" / "media");
    testing::write_bytes(root / "real" / "media" / "a.wav", testing::bytes_of("x"));
    fs::create_directory_symlink(root / "real", root / "link");
    EXPECT_EQ(relative_path(root / "link" / "media" / "a.wav", root / "real"), fs::path("media/a.wav"));
}

// The language is global to the process, so it is set for the expected texts and put back at the
// end for the tests that follow.
TEST(DocumentDisplayName, TheFileNameOrUntitled) {
    const l10n::Language before = l10n::current_language();
    l10n::set_language(l10n::Language::English);
    EXPECT_EQ(document_display_name("/films/My film.ztav"), "My film.ztav");
    EXPECT_EQ(document_display_name("/films/"), "films");
    EXPECT_EQ(document_display_name("/"), "Untitled");
    EXPECT_EQ(document_display_name(""), "Untitled");
    EXPECT_EQ(document_display_name("/films/.."), "Untitled");
    // The single invalid byte comes back as the three bytes of U+FFFD, and the rest of the name is
    // kept.
    EXPECT_EQ(document_display_name("/films/a\xff.ztav"), "a\xEF\xBF\xBD.ztav");
    l10n::set_language(l10n::Language::Deutsch);
    EXPECT_EQ(document_display_name("/"), "Unbenannt");
    l10n::set_language(before);
}

TEST(DocumentFolder, TheFolderOfTheProjectFile) {
    EXPECT_EQ(document_folder(std::nullopt), std::nullopt);
    EXPECT_EQ(document_folder(fs::path("/films/My film.ztav")), fs::path("/films"));
    // The trailing separator adds no name, so "sub" is the last component and is the one left off.
    EXPECT_EQ(document_folder(fs::path("/films/sub/")), fs::path("/films"));
    EXPECT_EQ(document_folder(fs::path("/a.ztav")), fs::path("/"));
    EXPECT_EQ(document_folder(fs::path("/")), std::nullopt);
}

}  // namespace
}  // namespace document::package
