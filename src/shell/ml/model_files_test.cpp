/*
 * Exercises the model file functions with small catalogue entries and files in fresh folders.
 * Platform selection and sizes come first, then the installed check that looks at size alone, then
 * verification with its order of errors and its memory of files already hashed. The install helper
 * puts bytes where installed_place says, so a test can make a file right, wrong in size or wrong
 * in content.
 */
#include "shell/ml/model_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/ml/test_support.h"

namespace shell::ml {
namespace {

using namespace testing;
using Kind = ModelError::Kind;

// The bytes need not be the ones the entry lists; index must lie within model.file.
void install(const std::filesystem::path& dir, const Model& model, size_t index, std::string_view content) {
    write_bytes(installed_place(dir, model, model.file[index]), content);
}

TEST(ModelFiles, PlatformsNeedsAndSizes) {
    Model plain = model_of("plain", {"abc"});
    Model windows = model_of("windows", {"abcd"});
    windows.file[0].platform = "windows-x86_64";
    Model mixed = model_of("mixed", {"12", "345"});
    // Two entries with one name still count separately: 2 + 3 bytes give the 5 expected below.
    mixed.file[1].name = mixed.file[0].name;
    mixed.file[1].platform = "linux-x86_64";
    Model needs_windows = model_of("needs-windows", {"x"});
    needs_windows.needs = "windows";
    Model needs_missing = model_of("needs-missing", {"xy"});
    needs_missing.needs = "gone";
    Model needs_plain = model_of("needs-plain", {"xyz"});
    needs_plain.needs = "plain";
    const std::vector<Model> models = {plain, windows, mixed, needs_windows, needs_missing, needs_plain};

    EXPECT_EQ(platform_files(mixed).size(), 2u);
    // Platforms are compared with case, so a capital letter leaves no file for this computer.
    Model cased = plain;
    cased.file[0].platform = "Linux-x86_64";
    EXPECT_TRUE(platform_files(cased).empty());
    struct Case {
        const Model& model;
        bool runs;
        uint64_t size;
    };
    // A needed model that is missing or made for another platform adds 0 bytes: needs_windows is 1
    // + 0, needs_plain 3 + 3. The size can therefore be above zero where runs is false.
    const Case cases[] = {
        {plain, true, 3}, {windows, false, 0}, {mixed, true, 5}, {needs_windows, false, 1},
        {needs_missing, false, 2}, {needs_plain, true, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runs_here(c.model, models), c.runs) << c.model.id;
        EXPECT_EQ(download_size(c.model, models), c.size) << c.model.id;
    }
    // Its own file fits, but "plain" cannot be found in an empty list.
    EXPECT_FALSE(runs_here(needs_plain, {}));
}

TEST(ModelFiles, InstalledMeansExactSizeOfARealFile) {
    auto dir = fresh_folder("models");
    Model model = model_of("m", {"hello"});
    EXPECT_FALSE(is_installed(dir, model, model.file[0]));
    // The listed size is 5, so 4 and 6 bytes are both refused.
    install(dir, model, 0, "hell");
    EXPECT_FALSE(is_installed(dir, model, model.file[0]));
    install(dir, model, 0, "hello!");
    EXPECT_FALSE(is_installed(dir, model, model.file[0]));
    install(dir, model, 0, "HELLO");
    EXPECT_TRUE(is_installed(dir, model, model.file[0]));  // content is not read
    std::filesystem::remove(installed_place(dir, model, model.file[0]));
    std::filesystem::create_directories(installed_place(dir, model, model.file[0]));
    EXPECT_FALSE(is_installed(dir, model, model.file[0]));
}

TEST(ModelFiles, VerifyChecksEveryFileInOrder) {
    auto dir = fresh_folder("models");
    Model model = model_of("m", {"one", "two", "three"});
    Model windows = model_of("w", {"x"});
    windows.file[0].platform = "windows-x86_64";
    EXPECT_EQ(verify_model(dir, windows).error(), ModelError::of(Kind::NotForThisComputer, "w"));

    install(dir, model, 0, "one");
    install(dir, model, 2, "three");
    // With f1 absent the error carries the model's id; a failed checksum carries the file's name
    // instead.
    EXPECT_EQ(verify_model(dir, model).error(), ModelError::of(Kind::NotInstalled, "m"));
    // "TWO" is as long as "two", so it passes the size check and fails at the hash.
    install(dir, model, 1, "TWO");
    EXPECT_EQ(verify_model(dir, model).error(), ModelError::of(Kind::Damaged, "f1"));
    install(dir, model, 1, "two");
    auto paths = verify_model(dir, model);
    ASSERT_TRUE(paths.has_value()) << to_string(paths.error());
    EXPECT_EQ(*paths, (std::vector{installed_place(dir, model, model.file[0]), installed_place(dir, model, model.file[1]),
                                   installed_place(dir, model, model.file[2])}));
}

TEST(ModelFiles, OnePlaceCheckedAgainstEachEntry) {
    auto dir = fresh_folder("models");
    Model model = model_of("m", {"same", "SAME"});
    model.file[1].name = "f0";
    model.file[1].platform = "linux-x86_64";
    // Both entries lead to this one path. The bytes satisfy the first checksum, and the second
    // entry, equal in size, must still fail.
    install(dir, model, 0, "same");
    EXPECT_EQ(verify_model(dir, model).error(), ModelError::of(Kind::Damaged, "f0"));
}

TEST(ModelFiles, AFileSwappedInIsHashedAgain) {
    auto dir = fresh_folder("models");
    Model model = model_of("m", {"good"});
    install(dir, model, 0, "good");
    ASSERT_TRUE(verify_model(dir, model).has_value());
    // Same size, same path, other content: the set of checked files must not vouch for it.
    auto place = installed_place(dir, model, model.file[0]);
    write_bytes(dir / "swap", "evil");
    // The rename brings another inode to the path, which gives the swap away even if the times
    // were equal.
    std::filesystem::rename(dir / "swap", place);
    EXPECT_EQ(verify_model(dir, model).error(), ModelError::of(Kind::Damaged, "f0"));
}

}  // namespace
}  // namespace shell::ml
