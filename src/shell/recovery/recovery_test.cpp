/*
 * Checks the record format, the folder scan and the life of a session against real files under the
 * test output folder. The helpers build folders and hand-written records, so reading is tested
 * apart from write_info. The session test depends on its order: the process holds a single session
 * that cannot be unset, so the "off" checks have to come before the start, and the dead folders
 * are laid out before they are collected.
 */
#include "shell/recovery/recovery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/file_lock/file_lock.h"

namespace shell::recovery {
namespace {

namespace fs = std::filesystem;

// Emptied first, so files left by an earlier run cannot change what a scan finds.
fs::path fresh_folder(const std::string& name) {
    auto dir = fs::path(ZVP_TEST_OUTPUT) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void put(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// Both values are pasted in as they are: the name must need no JSON escaping, and saved_at is text
// so that it can be any number form. "original" is left out, which the reader accepts.
std::string record(std::string_view name, std::string_view saved_at) {
    return "{\"name\": \"" + std::string(name) + "\", \"saved_at\": " + std::string(saved_at) + "}";
}

std::vector<std::string> names(const std::vector<RecoveryJournal>& found) {
    std::vector<std::string> out;
    for (const auto& j : found)
        out.push_back(j.name);
    return out;
}

TEST(RecoveryRecord, WritesInOrderAndReadsLeniently) {
    EXPECT_EQ(*write_info({"Untitled", std::nullopt, 12}), "{\n  \"name\": \"Untitled\",\n  \"original\": null,\n  \"saved_at\": 12\n}");
    EXPECT_EQ(read_info(R"({"saved_at": 5, "name": "a", "other": [1]})"), (Info{"a", std::nullopt, 5}));
    EXPECT_EQ(read_info(R"( {"name": "a", "original": "/p/a.ztav", "saved_at": -3} )"), (Info{"a", "/p/a.ztav", -3}));
    // In turn: a fraction, a number above the signed 64-bit range, no time, no name, a repeated
    // key, and an "original" that is neither text nor null.
    for (const char* bad : {R"({"name": "a", "saved_at": 12.5})", R"({"name": "a", "saved_at": 18446744073709551615})",
                            R"({"name": "a"})", R"({"saved_at": 1})", R"({"name": "a", "name": "b", "saved_at": 1})",
                            R"({"name": "a", "original": 3, "saved_at": 1})"})
        EXPECT_FALSE(read_info(bad)) << bad;
    // The byte FF occurs nowhere in valid UTF-8, so the record is refused rather than written
    // damaged.
    EXPECT_FALSE(write_info({"a", std::string("\xFF"), 1}));
}

TEST(RecoveryFiles, TheScannerFindsRecordsWithTheirDocuments) {
    const auto dir = fresh_folder("scan");
    put(dir / "info.json", record("fixed", "1"));
    put(dir / "document.pdf", "%PDF");
    put(dir / "00012.json", record("journal", "2"));
    fs::create_directory(dir / "00012.journal");
    // Neither "12.journal" nor "12.pdf" exists; "00012.journal" does not serve, although both
    // stems mean 12.
    put(dir / "12.json", record("nothing beside", "3"));
    put(dir / "13.json", record("pdf", "4"));
    put(dir / "13.pdf", "%PDF");
    put(dir / "+7.json", record("plus", "5"));
    fs::create_directory(dir / "+7.journal");
    // Each name breaks one rule: extension in capitals, a minus sign, a second dot in the stem, no
    // stem, a number one past the 32-bit maximum, and a plus with no digits. The journal folders
    // made beside them show that the name is what rules them out.
    for (const char* never : {"12.JSON", "-12.json", "12.backup.json", ".json", "4294967296.json", "+.json"}) {
        put(dir / never, record("never", "6"));
        if (std::string_view(never) != "12.JSON")  // 12.journal would belong to 12.json
            fs::create_directory(fs::path(dir / never).replace_extension("journal"));
    }
    // Name and folder are right here, so only the unreadable record keeps it off the list.
    put(dir / "14.json", "{damaged");
    fs::create_directory(dir / "14.journal");
    auto found = list_recovery_files(dir);
    ASSERT_FALSE(found.empty());
    // The fixed pair is put in before the folder is scanned, so its place is certain. The others
    // come in directory order, which is unspecified, hence the sort from the second name on.
    EXPECT_EQ(found.front().name, "fixed");
    auto all = names(found);
    std::sort(all.begin() + 1, all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"fixed", "journal", "pdf", "plus"}));
    // The PDF forms are listed but not offered.
    for (const auto& j : found)
        EXPECT_EQ(j.offerable(), j.name == "journal" || j.name == "plus") << j.name;
    EXPECT_EQ(list_recovery_files(dir / "missing").size(), 0u);
}

TEST(RecoverySessions, OffUntilStartedThenOneSessionForTheRun) {
    const auto data = fresh_folder("data");
    write_recovery_info(1, {"a", std::nullopt, 1});
    remove_recovery_files(1);
    EXPECT_FALSE(fs::exists(data / "recovery"));
    EXPECT_FALSE(recovery_session_folder());

    // Dead sessions: one held by a running editor, one empty, two with records.
    const auto recovery = data / "recovery";
    fs::create_directories(recovery / "live");
    put(recovery / "live" / "1.json", record("live", "9"));
    fs::create_directory(recovery / "live" / "1.journal");
    // Held to the end of the test, standing in for an editor that is still running.
    auto live_lock = platform::file_lock::try_lock_file(recovery / "live" / "session.lock");
    ASSERT_TRUE(live_lock);
    fs::create_directories(recovery / "empty");
    fs::create_directories(recovery / "old");
    put(recovery / "old" / "1.json", record("older", "100"));
    fs::create_directory(recovery / "old" / "1.journal");
    fs::create_directories(recovery / "new");
    put(recovery / "new" / "3.json", record("newer", "200"));
    fs::create_directory(recovery / "new" / "3.journal");
    put(recovery / "new" / "4.json", record("newest", "300"));
    fs::create_directory(recovery / "new" / "4.journal");
    // If this link were followed, the record in "old" could turn up a second time.
    fs::create_directory_symlink(recovery / "old", recovery / "linked");

    ASSERT_TRUE(start_recovery_session(data));
    const auto own = *recovery_session_folder();
    EXPECT_EQ(own.filename().string().size(), 16u);
    EXPECT_EQ(own.filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);

    auto dead = collect_dead_sessions(data);
    // Ordered by saved_at across folders: 300 and 200 from "new", then 100 from "old".
    EXPECT_EQ(names(dead), (std::vector<std::string>{"newest", "newer", "older"}));
    EXPECT_FALSE(fs::exists(recovery / "empty"));
    EXPECT_TRUE(fs::exists(recovery / "live" / "1.json"));
    EXPECT_TRUE(fs::exists(own));

    // Discarding one of two keeps the folder; the last one takes it, lock and all.
    dead[0].discard();
    EXPECT_TRUE(fs::exists(recovery / "new" / "3.json"));
    EXPECT_FALSE(fs::exists(recovery / "new" / "4.journal"));
    dead[1].discard();
    EXPECT_FALSE(fs::exists(recovery / "new"));

    write_recovery_info(7, {"mine", "/p/x.ztav", 42});
    // The record alone would not be listed; the folder of the same number completes the pair.
    fs::create_directory(own / "7.journal");
    auto mine = list_recovery_files(own);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].original, fs::path("/p/x.ztav"));
    remove_recovery_files(7);
    EXPECT_TRUE(list_recovery_files(own).empty());
    EXPECT_FALSE(fs::exists(own / "7.journal"));

    // Still answers true, though the folder made by this second call is not taken up.
    EXPECT_TRUE(start_recovery_session(data));
    EXPECT_EQ(recovery_session_folder(), own) << "the first session of the run stays";
    delete_this_session();
    EXPECT_FALSE(fs::exists(own));
}

}  // namespace
}  // namespace shell::recovery
