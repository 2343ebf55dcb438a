/*
 * Checks copying samples on a real file system, first with tiny made-up samples and then with the
 * carried ones. The early tests cover numbering, clean-up after failures and error texts; the
 * later ones decode the posters, probe the copied media with ffprobe and open the trip project.
 * Each test works in its own folder under the test output, emptied by fresh at the start, and
 * counts directory entries to catch leftovers.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/package/open.h"
#include "document/validate.h"
#include "shell/home/picture.h"
#include "shell/home/samples.h"

namespace shell::home {
namespace {

namespace fs = std::filesystem;

// Removes what an earlier run left but does not make the folder, so the copy has to create it.
fs::path fresh(const std::string& name) {
    const fs::path dir = fs::path(ZVP_TEST_OUTPUT) / name;
    fs::remove_all(dir);
    return dir;
}

const std::uint8_t kBytes[] = {1, 2, 3, 4};
const std::uint8_t kMedia[] = {9, 9};

Sample single() { return Sample::make("coast", "Waves", "Surf", "Video, 0:06", "Coast.mp4", kBytes, {}); }

// Six companions and the project file make the 7 entries the tests count.
Sample project() {
    Sample s = Sample::make("trip", "A day outdoors", "", "", "A day outdoors.ztav", kBytes, {});
    for (const char* name : {"Coast.mp4", "Waterfall.mp4", "Wildlife.mp4", "Valley.mp4", "Earth.mp4", "Music.mp3"})
        s.companions.push_back({name, kMedia});
    return s;
}

// Counts one level and any kind of entry, so a forgotten temporary file shows up too.
size_t entries(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(Samples, SingleFilesTakeTheFirstFreeName) {
    // Two levels that do not exist yet, so the first copy must make the parents as well.
    const fs::path dir = fresh("samples-single") / "data" / "samples";
    EXPECT_EQ(copy_out_sample(single(), dir).value(), dir / "Coast.mp4");
    EXPECT_EQ(copy_out_sample(single(), dir).value(), dir / "Coast 2.mp4");
    // A file the copies did not write holds number 3: the next copy must step over it and leave
    // its text alone.
    std::ofstream(dir / "Coast 3.mp4") << "the user's own";
    EXPECT_EQ(copy_out_sample(single(), dir).value(), dir / "Coast 4.mp4");
    std::ifstream mine(dir / "Coast 3.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "the user's own");
    std::ifstream copy(dir / "Coast 4.mp4", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), std::string("\1\2\3\4"));
    // With the plain name and 2 to 4 already there, this takes the last of the 999 names.
    for (int n = 5; n <= 999; ++n) std::ofstream(dir / ("Coast " + std::to_string(n) + ".mp4")) << "";
    const size_t before = entries(dir);
    auto full = copy_out_sample(single(), dir);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), "no free name for the sample");
    EXPECT_EQ(entries(dir), before);  // no temporary file left behind

    // A folder removed between copies is made again, and the plain name is free again.
    fs::remove_all(dir);
    EXPECT_EQ(copy_out_sample(single(), dir).value(), dir / "Coast.mp4");
    Sample unnamed = single();
    unnamed.file_name = "";
    EXPECT_EQ(copy_out_sample(unnamed, dir).error(), "a sample needs a file name");
}

TEST(Samples, ProjectsGetAFolderOfTheirOwnAndAFailedCopyLeavesNothing) {
    const fs::path dir = fresh("samples-project");
    EXPECT_EQ(copy_out_sample(project(), dir).value(), dir / "A day outdoors" / "A day outdoors.ztav");
    EXPECT_EQ(copy_out_sample(project(), dir).value(), dir / "A day outdoors 2" / "A day outdoors.ztav");
    EXPECT_EQ(entries(dir / "A day outdoors"), 7u);
    EXPECT_EQ(entries(dir / "A day outdoors 2"), 7u);

    // The fourth file fails: the new folder goes with what it held.
    auto failed = copy_out_sample(project(), dir, [](size_t n) { return n == 3; });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "failed to write whole buffer");
    EXPECT_FALSE(fs::exists(dir / "A day outdoors 3"));
    EXPECT_EQ(entries(dir), 2u);
    Sample broken = project();
    // The first companion is written before the empty name is met, so this also checks that a
    // half-filled folder is removed.
    broken.companions[1].file_name = "";
    EXPECT_EQ(copy_out_sample(broken, dir).error(), "a companion needs a file name");
    EXPECT_EQ(entries(dir), 2u);

    // A folder that cannot be written: nothing is left under the sample's name.
    if (::geteuid() != 0) {
        const fs::path locked = fresh("samples-locked");
        fs::create_directories(locked);
        // Without write permission no file can be made, but read and execute still let entries
        // list the folder.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(copy_out_sample(single(), locked));
        EXPECT_EQ(entries(locked), 0u);
        // Given back so that a later run can delete the folder.
        fs::permissions(locked, fs::perms::owner_all);
    }
    auto faulty = copy_out_sample(single(), dir, [](size_t) { return true; });
    ASSERT_FALSE(faulty);
    EXPECT_FALSE(fs::exists(dir / "Coast.mp4"));
    EXPECT_EQ(entries(dir), 2u);
}

TEST(Samples, TheCarriedMediaProbeAndThePostersDecode) {
    const auto catalogue = sample_catalogue();
    ASSERT_EQ(catalogue.size(), 6u);
    // The order is part of what is tested; the indexes below and in the next test rely on it.
    const char* keys[] = {"trip", "short", "talk", "coast", "waterfall", "earth"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(catalogue[i].key, keys[i]);
    // Titles follow the current language, so this holds while English is the one in use.
    EXPECT_EQ(catalogue[3].title, "Waves on a rocky coast");
    EXPECT_TRUE(catalogue[1].portrait);
    const fs::path dir = fresh("samples-probe");
    // Answers the stream kinds ffprobe finds, one to a line; ffprobe must be on the path. The
    // quotes are needed for names with spaces. The output goes into dir, which exists because
    // copy_out_sample runs before the first probe.
    auto probe = [&](const fs::path& path) {
        const std::string command = "ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + path.string() +
                                    "' > '" + (dir / "probe.txt").string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << path;
        std::ifstream in(dir / "probe.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const Sample& s : catalogue) {
        SCOPED_TRACE(s.key);
        const auto poster = decode_picture(s.poster);
        ASSERT_TRUE(poster);
        // Sizes after scaling into 480 × 480: the longer side is 480, and portrait posters are the
        // tall ones.
        EXPECT_EQ(poster->width, s.portrait ? 270u : 480u);
        EXPECT_EQ(poster->height, s.portrait ? 480u : 300u);
        const auto path = copy_out_sample(s, dir);
        ASSERT_TRUE(path);
        if (!s.companions.empty()) {
            for (const Companion& c : s.companions) {
                // For a project the media are probed, not the .ztav itself; each must carry sound.
                const std::string kinds = probe(path->parent_path() / c.file_name);
                EXPECT_NE(kinds.find("audio"), std::string::npos) << c.file_name;
            }
            continue;
        }
        const std::string kinds = probe(*path);
        EXPECT_NE(kinds.find("video"), std::string::npos);
        EXPECT_NE(kinds.find("audio"), std::string::npos);
    }
}

TEST(Samples, TheTripCopiesTwiceIntoProjectsThatOpen) {
    const fs::path dir = fresh("samples-trip");
    const Sample trip = sample_catalogue()[0];
    // The second round must give a numbered folder with the same project name inside, and it must
    // open just like the first.
    for (const char* folder : {"A day outdoors", "A day outdoors 2"}) {
        const auto path = copy_out_sample(trip, dir);
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, dir / folder / "A day outdoors.ztav");
        EXPECT_EQ(entries(dir / folder), 7u);
        auto opened = document::package::open_project_file(*path);
        ASSERT_TRUE(opened) << folder;
        EXPECT_TRUE(document::validate_document(opened->document));
        const auto& media = *opened->document.timeline.media;
        ASSERT_EQ(media.size(), 6u);
        // Looks for each medium by its bare name in this copy's own folder, so the second project
        // does not lean on the first one's files.
        for (const auto& item : media) EXPECT_TRUE(fs::exists(dir / folder / item->path.filename())) << item->name;
    }
}

}  // namespace
}  // namespace shell::home
