/*
 * Runs the models folder functions on real files in fresh folders, from building names through the
 * installed check, verified lookup and removal to the sweep and the GPU setting. Writing bytes
 * other than those given to model_of makes a model damaged, and leaving a file out makes it
 * incomplete. The set behind removed_models outlives a single test, so the tests that look at it
 * use ids of their own. The sweep test passes a fixed now and sets file times against it.
 */
#include "shell/ml/models_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <mutex>

#include "logging/log.h"
#include "shell/ml/model_files.h"
#include "shell/ml/test_support.h"

namespace shell::ml {
namespace {

using namespace testing;
using Kind = ModelError::Kind;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Keeps the warnings and drops records of other levels. Lines arrive with level and target already
// in front, as the text expected in the damaged model test shows.
class Lines final : public logging::RecordSink {
  public:
    void write(logging::Level level, std::string_view, std::string_view line) override {
        std::lock_guard guard(lock);
        if (level == logging::Level::Warn) {
            warnings.emplace_back(line);
        }
    }
    std::mutex lock;
    std::vector<std::string> warnings;
};

// Contents pair with model.file by position, so there must not be more of them than files.
void install_all(const fs::path& dir, const Model& model, std::initializer_list<std::string_view> contents) {
    size_t i = 0;
    for (std::string_view content : contents) {
        write_bytes(installed_place(dir, model, model.file[i++]), content);
    }
}

// Sets the modification time `age` seconds before `now`.
void age_by(const fs::path& path, Clock::time_point now, int64_t age) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() - age;
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // Sets the time of a link itself, matching the lstat the sweep uses. Call it after the last
    // write to the file, which would set the time anew.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A "now" on a whole second, so that ages land exactly on the limits.
Clock::time_point whole_second_now() {
    // Truncating alone could put now before a file written in the same second, and such a file
    // would have no age.
    return std::chrono::time_point_cast<std::chrono::seconds>(Clock::now()) + std::chrono::seconds(5);
}

TEST(ModelsFolder, FolderNameDropsTheIdentifiersLastPart) {
    EXPECT_EQ(models_dir_in("/home/u/.local/share", "a.b.c"), fs::path("/home/u/.local/share/a.b.models"));
    EXPECT_EQ(models_dir_in("/d", "abc"), fs::path("/d/abc.models"));
    // The space and the slash each become one '_', while dots stay.
    EXPECT_EQ(catalogue_file_name("com.zorvik video/pro"), "com.zorvik_video_pro");
    // 95 letters and the two-byte "é" make 96 characters: "é" becomes one '_' and the four b's
    // fall beyond the limit.
    std::string hundred = std::string(95, 'a') + "é" + std::string(4, 'b');
    EXPECT_EQ(catalogue_file_name(hundred), std::string(95, 'a') + "_");
}

// A file whose size and checksum only stand in is never fetched, and a genuine copy the user put
// in place is neither taken as installed nor hashed and removed as damaged.
TEST(ModelsFolder, APlaceholderEntryIsLeftAloneEverywhere) {
    fs::path dir = fresh_folder("models");
    Model model = model_of("speech-stand-in", {"genuine bytes"});
    // Hashing the genuine bytes against this checksum would report damage and delete them.
    model.file[0].sha256 = std::string(63, '0') + "1";
    model.file[0].placeholder = true;
    // An ordinary entry of its own, but refused because of the model it needs.
    Model user = model_of("user", {"u"});
    user.needs = "speech-stand-in";
    std::vector<Model> models{model, user};
    install_all(dir, model, {"genuine bytes"});
    fs::path place = installed_place(dir, model, model.file[0]);

    EXPECT_FALSE(available_in_build(model, models));
    EXPECT_FALSE(available_in_build(user, models));
    EXPECT_FALSE(model_installed(models, dir, "speech-stand-in"));
    // Nothing was written for "user", yet the error is Unavailable and not NotInstalled:
    // availability is asked before the disk is looked at.
    for (std::string_view id : {"speech-stand-in", "user"}) {
        auto located = locate_model(models, dir, id);
        ASSERT_FALSE(located);
        EXPECT_EQ(located.error(), ModelError::of(Kind::Unavailable, "the model is not available in this build"));
        EXPECT_FALSE(removed_models::contains(id));
    }
    EXPECT_TRUE(fs::exists(place));

    // The manifest key may be left out, which means false, and it must be a boolean: the string
    // "yes" fails the parse.
    auto read = parse_model_manifest(catalogue_text({}, "placeholder = true\n"));
    ASSERT_TRUE(read) << debug_string(read.error());
    EXPECT_TRUE(read->model[0].file[0].placeholder);
    EXPECT_FALSE(parse_model_manifest(catalogue_text())->model[0].file[0].placeholder);
    EXPECT_FALSE(parse_model_manifest(catalogue_text({}, "placeholder = \"yes\"\n")));
}

TEST(ModelsFolder, InstalledFollowsOneLevelOfNeeds) {
    auto dir = fresh_folder("models");
    Model runtime = model_of("runtime", {"rt", "rt2"});
    Model people = model_of("people", {"pp"});
    people.needs = "runtime";
    Model orphan = model_of("orphan", {"oo"});
    orphan.needs = "gone";
    std::vector<Model> models = {runtime, people, orphan};
    install_all(dir, people, {"pp"});
    install_all(dir, orphan, {"oo"});
    // One of the runtime's two files is in place so far.
    write_bytes(installed_place(dir, runtime, runtime.file[0]), "rt");
    EXPECT_FALSE(model_installed(models, dir, "people"));  // the runtime lacks a file
    write_bytes(installed_place(dir, runtime, runtime.file[1]), "rt2");
    EXPECT_TRUE(model_installed(models, dir, "people"));
    EXPECT_FALSE(model_installed(models, std::nullopt, "people"));
    // Ids are compared with case.
    EXPECT_FALSE(model_installed(models, dir, "People"));
    // The files of "orphan" are on disk, but without a catalogue entry the id is unknown.
    EXPECT_FALSE(model_installed({runtime, people}, dir, "orphan"));
    // Needing a model the list lacks: the model does not run here.
    EXPECT_FALSE(model_installed(models, dir, "orphan"));
}

TEST(ModelsFolder, LocateGivesVerifiedPathsAndTheNeededFile) {
    auto dir = fresh_folder("models");
    Model runtime = model_of("runtime", {"rt", "rt2"});
    Model people = model_of("people", {"pp"});
    people.needs = "runtime";
    std::vector<Model> models = {runtime, people};
    install_all(dir, runtime, {"rt", "rt2"});
    install_all(dir, people, {"pp"});
    auto located = locate_model(models, dir, "people");
    ASSERT_TRUE(located.has_value()) << to_string(located.error());
    EXPECT_EQ(located->files, std::vector{installed_place(dir, people, people.file[0])});
    // needed holds the first of the runtime's two files, though both are verified.
    EXPECT_EQ(located->needed, installed_place(dir, runtime, runtime.file[0]));

    // The missing folder is reported before the id is looked up.
    EXPECT_EQ(locate_model(models, std::nullopt, "people").error(), ModelError::of(Kind::Unavailable, "no data folder"));
    EXPECT_EQ(locate_model(models, dir, "nobody").error(), ModelError::of(Kind::NotInstalled, "nobody"));
}

TEST(ModelsFolder, ADamagedModelIsRemovedAndTheAskedForIdRemembered) {
    auto sink = std::make_shared<Lines>();
    // Returns the sink in use, which is put back before the warnings are read.
    auto previous = logging::set_record_sink(sink);
    auto dir = fresh_folder("models");
    Model runtime = model_of("runtime-d", {"rt"});
    Model people = model_of("people-d", {"pp"});
    people.needs = "runtime-d";
    std::vector<Model> models = {runtime, people};
    install_all(dir, people, {"pp"});
    // "RT" has the listed size of "rt", so model_installed still says true below and the checksum
    // alone shows the damage.
    install_all(dir, runtime, {"RT"});
    // A version the catalogue does not name, planted to show that removal takes the whole folder
    // of the model.
    write_bytes(dir / runtime.name / "0.9" / "old", "x");
    EXPECT_TRUE(model_installed(models, dir, "people-d"));

    EXPECT_EQ(locate_model(models, dir, "people-d").error(), ModelError::of(Kind::Damaged, "f0"));
    EXPECT_FALSE(fs::exists(dir / runtime.name));  // every version
    EXPECT_TRUE(fs::exists(dir / people.name));
    // The id asked for is remembered, not that of the damaged model, and take gives it out once.
    EXPECT_TRUE(removed_models::contains("people-d"));
    EXPECT_FALSE(removed_models::contains("runtime-d"));
    EXPECT_TRUE(removed_models::take("people-d"));
    EXPECT_FALSE(removed_models::take("people-d"));
    logging::set_record_sink(previous);
    // One damaged model logs one warning; people-d itself verified and adds none.
    ASSERT_EQ(sink->warnings.size(), 1u);
    EXPECT_EQ(sink->warnings[0],
              "[WARN shell::ml] runtime-d: the model file f0 does not match its checksum; removed");
}

TEST(ModelsFolder, RemovingTakesTheFolderButNeverFollowsALink) {
    auto dir = fresh_folder("models");
    EXPECT_TRUE(remove_model_folder(dir, "missing").has_value());
    auto outside = fresh_folder("outside");
    write_bytes(outside / "keep", "k");
    fs::create_directory_symlink(outside, dir / "linked");
    EXPECT_TRUE(remove_model_folder(dir, "linked").has_value());
    // symlink_status looks at the link itself; a plain exists would follow it to the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "linked")));
    EXPECT_TRUE(fs::exists(outside / "keep"));
}

TEST(ModelsFolder, SweepKeepsWhatRecentListingsName) {
    auto dir = fresh_folder("models");
    auto now = whole_second_now();
    Model a = model_of("a", {"a"});
    Model b = model_of("b", {"b"});
    std::vector<Model> models = {a, b};
    // The catalogue lists version 1, so 2, 3 and 4 depend on the listings written below.
    for (std::string_view version : {"1", "2", "3", "4"}) {
        fs::create_directories(dir / a.name / version);
    }
    // Neither this file nor the unlisted model's folder may go: the sweep deletes version folders
    // of catalogue models only.
    write_bytes(dir / a.name / "plain-file", "not a folder");
    fs::create_directories(dir / "not-listed-model" / "9");
    // Listings of other programs: one young (keeps a/2), one exactly 120 days old (keeps a/3),
    // one a second older (forgotten, so a/4 goes), one too large to read, and one in Windows form.
    auto catalogues = dir / ".catalogues";
    // No line end, so the last line must count without one.
    write_bytes(catalogues / "young.txt", a.name + "/2");
    write_bytes(catalogues / "limit.txt", a.name + "/3\r\n");
    write_bytes(catalogues / "old.txt", a.name + "/4\n");
    // Names a/4 as well, but lies over the 65'536 byte limit, so it must not save that version.
    write_bytes(catalogues / "huge.txt", a.name + "/4\n" + std::string(65'537, 'x'));
    age_by(catalogues / "young.txt", now, 10);
    age_by(catalogues / "limit.txt", now, 10'368'000);
    age_by(catalogues / "old.txt", now, 10'368'001);
    age_by(catalogues / "huge.txt", now, 10);
    write_bytes(dir / ".partial" / "stale.part", "s");
    write_bytes(dir / ".partial" / "fresh.part", "f");
    // Left by a download whose process was killed: no one finishes it.
    write_bytes(dir / ".partial" / "a-1-f0.2147483646.part", "killed");
    // Process 1 exists on a running Linux system, so the download counts as still under way even
    // if kill may not signal it.
    write_bytes(dir / ".partial" / "a-1-f0.1.part", "running");
    // "stale.part" has no process id in its name, so age alone decides: 86'401 seconds is over the
    // limit, 86'400 is not.
    age_by(dir / ".partial" / "stale.part", now, 86'401);
    age_by(dir / ".partial" / "fresh.part", now, 86'400);

    sweep_models_dir(models, dir, "com.example.app", now);

    EXPECT_TRUE(fs::exists(dir / a.name / "1"));  // this program's own listing
    EXPECT_TRUE(fs::exists(dir / a.name / "2"));
    EXPECT_TRUE(fs::exists(dir / a.name / "3"));
    EXPECT_FALSE(fs::exists(dir / a.name / "4"));
    EXPECT_TRUE(fs::exists(dir / a.name / "plain-file"));
    EXPECT_TRUE(fs::exists(dir / "not-listed-model" / "9"));
    EXPECT_FALSE(fs::exists(catalogues / "old.txt"));
    EXPECT_TRUE(fs::exists(catalogues / "limit.txt"));
    // Too large to read but young, so it stays on disk.
    EXPECT_TRUE(fs::exists(catalogues / "huge.txt"));
    EXPECT_FALSE(fs::exists(dir / ".partial" / "stale.part"));
    EXPECT_TRUE(fs::exists(dir / ".partial" / "fresh.part"));
    // Written moments ago, so its age would have kept it; it goes because no process has that id.
    EXPECT_FALSE(fs::exists(dir / ".partial" / "a-1-f0.2147483646.part"));
    EXPECT_TRUE(fs::exists(dir / ".partial" / "a-1-f0.1.part"));
    auto own = catalogues / "com.example.app.txt";
    ASSERT_TRUE(fs::exists(own));
    EXPECT_EQ(fs::file_size(own), catalogue_listing(models).size());
    EXPECT_EQ(catalogue_listing(models), a.name + "/1\n" + b.name + "/1\n");
}

TEST(ModelsFolder, SweepWithAnEmptyCatalogueWritesAnEmptyListing) {
    auto dir = fresh_folder("models");
    fs::create_directories(dir / "x" / "1");
    // An id without dots gives "p.txt". With no models to visit, the sweep leaves x/1 although no
    // listing names it.
    sweep_models_dir({}, dir, "p", whole_second_now());
    EXPECT_EQ(fs::file_size(dir / ".catalogues" / "p.txt"), 0u);
    EXPECT_TRUE(fs::exists(dir / "x" / "1"));
}

TEST(ModelsFolder, GpuSettingIsTrueUnlessSaidOtherwise) {
    auto dir = fresh_folder("models");
    struct Case {
        std::string_view content;
        bool gpu;
    };
    // The number 0 is not a boolean, the array is not an object, and the last two do not parse;
    // each leaves the GPU allowed.
    const Case cases[] = {
        {"{\"gpu\": false}", false}, {"{\"gpu\": true}", true}, {"{\"gpu\": 0}", true},
        {"[false]", true},          {"not json", true},       {"\xff", true},
    };
    // There is no settings.json yet, which also means allowed.
    EXPECT_TRUE(gpu_allowed(dir));
    EXPECT_TRUE(gpu_allowed(std::nullopt));
    for (const Case& c : cases) {
        write_bytes(dir / "settings.json", c.content);
        EXPECT_EQ(gpu_allowed(dir), c.gpu) << c.content;
    }
}

}  // namespace
}  // namespace shell::ml
