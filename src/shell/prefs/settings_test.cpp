/*
 * Exercises the settings loader, the background writer and the guarded save between them, largely
 * on real files in folders made fresh for a test. A typical path is put to lay down bytes,
 * load_settings to judge them, a GuardedSettingsFile to save by that standing, and slurp to see
 * what the disk holds. Saves run on the writer's own thread, so a test calls wait_idle before it
 * looks at files or at what a callback recorded. Log text is checked by swapping in a record sink;
 * the earlier sink has to be put back afterwards.
 */
#include "shell/prefs/settings.h"

#include <gtest/gtest.h>

#include "logging/log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <utility>

#include "shell/prefs/settings_writer.h"

namespace shell::prefs {
namespace {

// Deletes what an earlier run left, so a test starts from an empty folder. Names must differ
// between tests, or one would wipe the other's files.
std::filesystem::path fresh_folder(const std::string& name) {
    auto dir = std::filesystem::path(ZVP_TEST_OUTPUT) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Replaces any old content. The stream is a temporary, closed at the end of the statement, so the
// bytes can be read back on the next line.
void put(const std::filesystem::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened gives an empty string, so comparing with non-empty text also proves
// that the file is there.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RecentFiles, AddMovesToTheFrontAndKeepsTheLimit) {
    RecentFiles recent{{"/x/a", "/x/b", "/x/c"}};
    recent.add("/x/c", 10);
    EXPECT_EQ(recent.paths, (std::vector<std::string>{"/x/c", "/x/a", "/x/b"}));
    recent.add("/x//./a", 10);  // separators and "." do not count
    EXPECT_EQ(recent.paths.size(), 3u);
    // /x/A and /x/a are two entries, so the list grows from 3 to 4.
    recent.add("/x/A", 10);  // letter case does
    EXPECT_EQ(recent.paths.size(), 4u);
    // The limit of 50 is cut to 20. Thirty adds leave /y/29 down to /y/10 and push out all the
    // earlier paths.
    for (int i = 0; i < 30; ++i)
        recent.add("/y/" + std::to_string(i), 50);
    EXPECT_EQ(recent.paths.size(), 20u);
    EXPECT_EQ(recent.paths.front(), "/y/29");
    // A limit of 0 keeps min(0, 20) = 0 entries, so even the path just added is dropped.
    recent.add("/z", 0);
    EXPECT_TRUE(recent.paths.empty());
    EXPECT_EQ(RecentFiles{}.to_json(), "{\n  \"paths\": []\n}");
}

// What the program does with the recent list: its checked text through the settings writer's routine.
std::expected<void, common::IoError> save_recent(const RecentFiles& recent, const std::filesystem::path& folder) {
    // The text is checked before the writer's routine is called, so a refused list leaves the file
    // on disk as it was.
    auto text = recent.checked_json();
    if (!text)
        return std::unexpected(text.error());
    return write_settings_file(folder / "recent.json", *text);
}

TEST(RecentFiles, SaveWritesWhatTheLoaderReadsBackAndRefusesWhatIsNotText) {
    // Two levels are missing here; the save itself has to create them.
    const auto dir = fresh_folder("recent-save") / "data" / "zorvik";  // not there yet
    const RecentFiles recent{{"/home/me/Fête \\ \"quoted\".ztav", "/home/me/b.ztav"}};
    ASSERT_TRUE(save_recent(recent, dir));
    const std::string text = slurp(dir / "recent.json");
    // Quotes and backslashes are escaped, while the non-ASCII letter is written as plain UTF-8.
    EXPECT_EQ(text, "{\n  \"paths\": [\n    \"/home/me/Fête \\\\ \\\"quoted\\\".ztav\",\n    \"/home/me/b.ztav\"\n  ]\n}");
    EXPECT_EQ(read_recent_paths(text), recent.paths);
    // The second text is shorter than the first, so an exact match also shows that no tail of the
    // longer one remains.
    ASSERT_TRUE(save_recent(RecentFiles{}, dir));
    EXPECT_EQ(slurp(dir / "recent.json"), "{\n  \"paths\": []\n}");
    // Nothing but recent.json is left in the folder.
    size_t files = 0;
    // A temporary file left over from the atomic write would be counted here.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1u);

    // The byte 0xFF cannot occur anywhere in UTF-8.
    const RecentFiles bad{{"/home/me/\xff.ztav"}};
    auto refused = save_recent(bad, dir);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "path contains invalid UTF-8 characters");
    EXPECT_EQ(slurp(dir / "recent.json"), "{\n  \"paths\": []\n}");
    const auto blocked = fresh_folder("recent-blocked");
    // A regular file stands where the folder should be, so no folder can be created at that path.
    put(blocked / "file", "x");
    EXPECT_FALSE(save_recent(recent, blocked / "file"));  // the folder cannot be made
}

TEST(SettingsLoader, EachFileIsJudgedByItself) {
    EXPECT_EQ(load_settings(std::nullopt).recent.paths.size(), 0u);

    const auto dir = fresh_folder("loader");
    const auto a = dir / "a.ztav";
    const auto b = dir / "b.ztav";
    put(a, "a");
    put(b, "b");
    std::filesystem::create_symlink(a, dir / "link-to-a.ztav");
    std::filesystem::create_symlink(dir / "missing", dir / "link-to-missing");
    // Five stored names shrink to four: the link to a resolves to the same file as the first
    // entry. Neither link-to-missing nor ./missing can be resolved, so the two are not recognised
    // as one file.
    RecentFiles stored{{a.string(), b.string(), (dir / "link-to-a.ztav").string(), (dir / "link-to-missing").string(),
                        (dir / "./missing").string()}};
    put(dir / "recent.json", stored.to_json());
    // A negative x is accepted, as on a screen left of the main one, and 600 by 440 is the
    // smallest size allowed.
    put(dir / "window.json", R"({"x": -3000, "y": 0, "width": 600, "height": 440, "maximized": true})");
    put(dir / "preferences.json", R"({"snap": false})");
    LoadedSettings loaded = load_settings(dir);
    // The link resolves to a and merges with it; two names of a missing file stay as given.
    EXPECT_EQ(loaded.recent.paths, (std::vector<std::string>{std::filesystem::canonical(a).string(),
                                                             std::filesystem::canonical(b).string(),
                                                             (dir / "link-to-missing").string(),
                                                             (dir / "./missing").string()}));
    ASSERT_TRUE(loaded.window);
    EXPECT_EQ(loaded.window->x, -3000.0f);
    EXPECT_FALSE(loaded.preferences.snap);

    // One entry that is not a string spoils the whole list; "/a" is not rescued from it.
    put(dir / "recent.json", R"({"paths": ["/a", 3]})");
    // The "maximized" member is left out, which makes the placement damaged rather than giving it
    // a default.
    put(dir / "window.json", R"({"x": 0, "y": 0, "width": 600, "height": 440})");
    loaded = load_settings(dir);
    EXPECT_TRUE(loaded.recent.paths.empty());
    EXPECT_FALSE(loaded.window);
    // preferences.json was not touched since the first load, and damage in its two neighbours must
    // not reset it.
    EXPECT_FALSE(loaded.preferences.snap);
    EXPECT_EQ(loaded.recent_file, FileStanding::Damaged);
    EXPECT_EQ(loaded.window_file, FileStanding::Damaged);
    EXPECT_EQ(loaded.preferences_file, FileStanding::Read);

    RecentFiles many;
    // Inserting at the front while counting down gives /nowhere/1 to /nowhere/25 in that order.
    // The loader keeps the first 20, so /nowhere/20 is last.
    for (int i = 25; i >= 1; --i)
        many.paths.insert(many.paths.begin(), "/nowhere/" + std::to_string(i));
    // Blanks and a line break around the JSON do not count as damage.
    put(dir / "recent.json", "  " + many.to_json() + "\n");
    loaded = load_settings(dir);
    ASSERT_EQ(loaded.recent.paths.size(), 20u);
    EXPECT_EQ(loaded.recent.paths.front(), "/nowhere/1");
    EXPECT_EQ(loaded.recent.paths.back(), "/nowhere/20");

}

// Every standing a settings file can have, through the loader, and what a save then does to it.
TEST(SettingsFiles, WhatWasNotReadIsNeverSavedOverAndDamageIsKeptAside) {
    const auto dir = fresh_folder("standing");
    const auto prefs = dir / "preferences.json";
    SettingsWriter writer;
    // Makes a new guarded file for each call, so nothing carries over from one save to the next
    // except the standing passed in. It returns once the writer is idle, and the disk can then be
    // checked.
    auto save = [&](FileStanding standing, std::string text) {
        GuardedSettingsFile guarded(prefs, standing);
        guarded.save(writer, std::move(text));
        writer.wait_idle();
    };

    // A link is read through and written through, and stays a link.
    const std::string real_text = R"({"appearance":"dark","snap":false})";
    put(dir / "real.json", real_text);
    // The link is relative, so it leads to real.json in the same folder.
    std::filesystem::create_symlink("real.json", prefs);
    LoadedSettings loaded = load_settings(dir);
    EXPECT_EQ(loaded.preferences_file, FileStanding::Read);
    EXPECT_EQ(loaded.preferences.appearance, Appearance::Dark);
    EXPECT_FALSE(loaded.preferences.snap);
    // Changing one value tells the new text from the old, while snap must come through load and
    // save unchanged.
    loaded.preferences.appearance = Appearance::Light;
    save(loaded.preferences_file, write_preferences(loaded.preferences));
    EXPECT_TRUE(std::filesystem::is_symlink(prefs));
    EXPECT_EQ(read_preferences(slurp(dir / "real.json")).appearance, Appearance::Light);
    EXPECT_FALSE(read_preferences(slurp(dir / "real.json")).snap);
    // Removes the link itself; real.json stays.
    std::filesystem::remove(prefs);

    // A link to something that is not settings is never written through: the link is replaced by
    // a file of its own, whether the damage was kept aside at start or only at the first save.
    const std::string notes = "my own notes, not settings\n";
    // The first pass copies the notes at start and saves as Kept; the second saves as Damaged, so
    // the copy is made by the writer during that save. Both must end in the same state on disk.
    for (bool kept_at_start : {true, false}) {
        put(dir / "notes.txt", notes);
        std::filesystem::create_symlink("notes.txt", prefs);
        loaded = load_settings(dir);
        ASSERT_EQ(loaded.preferences_file, FileStanding::Damaged);
        if (kept_at_start) {
            keep_damaged_preferences(dir, loaded);
            EXPECT_EQ(loaded.preferences_file, FileStanding::Kept);
            EXPECT_EQ(loaded.preferences_link_led_to, std::filesystem::canonical(dir / "notes.txt"));
        }
        save(loaded.preferences_file, write_preferences(loaded.preferences));
        // The save before this one must have put a regular file at the name. Were the link still
        // there, a Read save would go through it and overwrite notes.txt.
        save(FileStanding::Read, R"({"snap":false})");  // the guarded file's later saves, as Read ones
        EXPECT_FALSE(std::filesystem::is_symlink(prefs)) << kept_at_start;
        EXPECT_EQ(slurp(dir / "notes.txt"), notes) << kept_at_start;
        EXPECT_EQ(slurp(dir / "preferences.json.damaged"), notes) << kept_at_start;
        // Both names must be free for the next pass: creating the link fails on an existing name,
        // and a leftover copy would satisfy the check without a new one being made.
        std::filesystem::remove(prefs);
        std::filesystem::remove(dir / "preferences.json.damaged");
    }

    // Unread: never saved over, whatever changes.
    std::filesystem::create_symlink("nothing.json", prefs);
    EXPECT_EQ(load_settings(dir).preferences_file, FileStanding::Unread);
    save(FileStanding::Unread, "{}");
    // A save through the dangling link would have created this file.
    EXPECT_FALSE(std::filesystem::exists(dir / "nothing.json"));
    std::filesystem::remove(prefs);

    // Opening a FIFO for reading normally waits for a writer, and none exists here, so a loader
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(prefs.c_str(), 0600), 0);
    EXPECT_EQ(load_settings(dir).preferences_file, FileStanding::Unread);
    save(FileStanding::Unread, "{}");
    EXPECT_TRUE(std::filesystem::is_fifo(prefs));
    std::filesystem::remove(prefs);

    // A directory at the name is something that stands there, so it is Unread and not Missing.
    std::filesystem::create_directory(prefs);
    EXPECT_EQ(load_settings(dir).preferences_file, FileStanding::Unread);
    std::filesystem::remove(prefs);

    put(prefs, "");
    // One byte over the cap, 67108864 + 1, and made by setting the size rather than by writing
    // that much data.
    std::filesystem::resize_file(prefs, kSettingsFileCap + 1);
    {
        // A file too large to read is named at once, not only at the first save.
        struct Lines final : logging::RecordSink {
            void write(logging::Level, std::string_view, std::string_view line) override { lines.emplace_back(line); }
            std::vector<std::string> lines;
        };
        auto lines = std::make_shared<Lines>();
        auto earlier = logging::set_record_sink(lines);
        EXPECT_EQ(load_settings(dir).preferences_file, FileStanding::Unread);
        // Put back before the check, so later log lines do not land in this list.
        logging::set_record_sink(earlier);
        // Comparing the whole list also shows that the missing recent.json and window.json cause
        // no warning.
        EXPECT_EQ(lines->lines, std::vector<std::string>{"[WARN shell::prefs] " + prefs.string() +
                                                         " could not be read: too large"});
    }
    save(FileStanding::Unread, "{}");
    // The size is unchanged, so the two-byte text "{}" was not written.
    EXPECT_EQ(std::filesystem::file_size(prefs), kSettingsFileCap + 1);

    if (::geteuid() != 0) {  // root reads everything
        put(prefs, real_text);
        std::filesystem::permissions(prefs, std::filesystem::perms::none);
        EXPECT_EQ(load_settings(dir).preferences_file, FileStanding::Unread);
        // The owner's rights are needed again, since put writes to this file next.
        std::filesystem::permissions(prefs, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // A valid file far larger than anyone writes by hand still reads.
    put(prefs, R"({"snap": false})" + std::string(10 << 20, ' '));
    // The 10 MiB of trailing blanks are well under the cap of 64 MiB and are still valid JSON
    // padding.
    loaded = load_settings(dir);
    EXPECT_EQ(loaded.preferences_file, FileStanding::Read);
    EXPECT_FALSE(loaded.preferences.snap);

    // Blank is no damage; a cut-off file is, and its bytes are kept once, beside an older copy.
    put(prefs, " \n");
    // Read rather than Damaged means that a later save makes no copy of an empty file.
    EXPECT_EQ(load_settings(dir).preferences_file, FileStanding::Read);
    // The text ends in the middle of a key, as a write that was broken off would leave it.
    const std::string cut = R"({"appearance":"dark","sn)";
    put(prefs, cut);
    put(dir / "preferences.json.damaged", "older");
    loaded = load_settings(dir);
    EXPECT_EQ(loaded.preferences_file, FileStanding::Damaged);
    {
        // One guarded file takes both saves: the first asks for the copy and moves the standing to
        // Kept, the second asks for none. Whether the writer merges the two or writes them in
        // turn, the cut text must be copied before the name gets new content.
        GuardedSettingsFile guarded(prefs, loaded.preferences_file);
        guarded.save(writer, "first");
        guarded.save(writer, "second");
        writer.wait_idle();
    }
    EXPECT_EQ(slurp(prefs), "second");
    EXPECT_EQ(slurp(dir / "preferences.json.damaged"), "older");
    // The first copy name holds other bytes, so the search moves on to the next number.
    EXPECT_EQ(slurp(dir / "preferences.json.damaged.2"), cut);

    // Out of bounds is a dropped placement, not damage.
    put(dir / "window.json", R"({"x":0,"y":0,"width":100,"height":100,"maximized":false})");
    // The text parses and has all its members; 100 by 100 is merely below the smallest size. The
    // standing stays Read, so a later save replaces the file without a copy.
    loaded = load_settings(dir);
    EXPECT_FALSE(loaded.window);
    EXPECT_EQ(loaded.window_file, FileStanding::Read);
}

// Collects finished log lines for comparison. Each one is copied, because the view handed in need
// not outlive the call.
struct Lines final : logging::RecordSink {
    void write(logging::Level, std::string_view, std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

TEST(SettingsFiles, ABadValueIsNamedAndAnUnreadableFileIsKeptAsideAtOnce) {
    const auto dir = fresh_folder("kept-aside");
    const auto prefs = dir / "preferences.json";
    auto lines = std::make_shared<Lines>();
    auto earlier = logging::set_record_sink(lines);
    // Here "snap" holds a string where a boolean belongs; the values on both sides of it are fine.
    put(prefs, R"({"appearance": "dark", "snap": "no", "welcomed": true})");
    LoadedSettings loaded = load_settings(dir);
    logging::set_record_sink(earlier);
    EXPECT_EQ(loaded.preferences_file, FileStanding::Read);
    EXPECT_EQ(loaded.preferences.appearance, Appearance::Dark);
    EXPECT_TRUE(loaded.preferences.welcomed) << "the welcome is not replayed for one bad value";
    EXPECT_TRUE(loaded.preferences.snap);
    EXPECT_EQ(lines->lines, std::vector<std::string>{"[WARN shell::prefs] preferences.json: the value of \"snap\" could "
                                                     "not be used; that setting is back to its default"});
    // Does nothing unless the standing is Damaged, so no copy may appear for one bad value.
    keep_damaged_preferences(dir, loaded);
    EXPECT_FALSE(loaded.preferences_kept_as);
    EXPECT_FALSE(std::filesystem::exists(dir / "preferences.json.damaged"));

    // Not JSON: the old bytes are copied beside it before anything is saved, and the file may then
    // be saved over.
    const std::string broken = "appearance = dark";
    put(prefs, broken);
    put(dir / "preferences.json.damaged", "older");
    loaded = load_settings(dir);
    ASSERT_EQ(loaded.preferences_file, FileStanding::Damaged);
    keep_damaged_preferences(dir, loaded);
    EXPECT_EQ(loaded.preferences_kept_as, dir / "preferences.json.damaged.2");
    EXPECT_EQ(loaded.preferences_file, FileStanding::Kept);
    EXPECT_EQ(slurp(dir / "preferences.json.damaged"), "older");
    EXPECT_EQ(slurp(dir / "preferences.json.damaged.2"), broken);
    // The damaged file is copied, not moved; it stays in place until the first save.
    EXPECT_EQ(slurp(prefs), broken);
    // The same damage found again is not copied twice.
    loaded = load_settings(dir);
    // Nothing was saved in between, so the file is still damaged. The search stops at .damaged.2,
    // which already holds these bytes.
    keep_damaged_preferences(dir, loaded);
    EXPECT_EQ(loaded.preferences_kept_as, dir / "preferences.json.damaged.2");
    EXPECT_FALSE(std::filesystem::exists(dir / "preferences.json.damaged.3"));

    // A copy that cannot be made leaves the file where it is, and says so.
    for (int n = 1; n <= 20; ++n) {
        // A directory is put at each of the 20 names the search tries, so none is free and none
        // matches. The count must keep step with kDamagedCopies: with a larger limit there a free
        // name would remain and the copy would succeed.
        auto name = dir / (n == 1 ? std::string("preferences.json.damaged") : "preferences.json.damaged." + std::to_string(n));
        std::filesystem::remove(name);
        std::filesystem::create_directory(name);
    }
    loaded = load_settings(dir);
    keep_damaged_preferences(dir, loaded);
    EXPECT_EQ(loaded.preferences_kept_as, prefs);
    // Still Damaged, so the first save will ask for the copy again.
    EXPECT_EQ(loaded.preferences_file, FileStanding::Damaged);
}

TEST(SettingsFiles, SettingsAreReadOnlyFromAFolderTheyCouldBeSavedTo) {
    const auto dir = fresh_folder("unsafe-folder");
    std::filesystem::create_directory(dir / "open");
    put(dir / "open" / "preferences.json", R"({"appearance":"dark"})");
    // Everyone may write to the folder now, and the loader must then fall back to defaults even
    // though the file in it is valid.
    std::filesystem::permissions(dir / "open", std::filesystem::perms::all);
    // The folder is reached through a link, so it is the rights of the folder behind the link that
    // decide.
    std::filesystem::create_directory_symlink(dir / "open", dir / "data");
    EXPECT_EQ(load_settings_at_start(dir / "data").preferences.appearance, Appearance::System);
    std::filesystem::permissions(dir / "open", std::filesystem::perms::owner_all);
    EXPECT_EQ(load_settings_at_start(dir / "data").preferences.appearance, Appearance::Dark);
}

TEST(SettingsWriter, EveryWriteIsReportedAndAFailedOneIsTriedAgainWithTheNextText) {
    const auto dir = fresh_folder("reported");
    const auto prefs = dir / "preferences.json";
    put(prefs, "{}");
    std::filesystem::permissions(prefs, std::filesystem::perms::owner_read);
    SettingsWriter writer;
    // The report runs on the writer's thread, so the list it fills is guarded.
    std::mutex lock;
    std::vector<std::string> reports;
    writer.set_report([&](const std::filesystem::path& target, const std::optional<common::IoError>& failure) {
        std::lock_guard guard(lock);
        reports.push_back(target.filename().string() + ": " + (failure ? common::to_string(*failure) : "saved"));
    });
    GuardedSettingsFile guarded(prefs, FileStanding::Read);
    // An empty answer means that the save was accepted. The write fails later, and that is told
    // through the report alone.
    EXPECT_FALSE(guarded.save(writer, "first"));
    writer.wait_idle();
    std::filesystem::permissions(prefs, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(guarded.save(writer, "second"));
    writer.wait_idle();
    // Reading without the lock is sound here, as wait_idle returns after the report of the last
    // write has finished.
    EXPECT_EQ(reports, (std::vector<std::string>{"preferences.json: the file is read-only", "preferences.json: saved"}));
    EXPECT_EQ(slurp(prefs), "second");

    // A file that was not read is never saved over; the answer says why.
    GuardedSettingsFile unread(prefs, FileStanding::Unread);
    EXPECT_EQ(unread.save(writer, "third"), "it could not be read when the program started");
    // The writer was declared before the lock and the list, so it outlives them. It must be idle
    // before the test ends, or a late report would use destroyed objects.
    writer.wait_idle();
    EXPECT_EQ(reports.size(), 2u);
}

TEST(SettingsWriter, AFailedCopyOfTheOldFileIsAskedForAgainBeforeTheNextText) {
    std::vector<std::pair<std::string, std::optional<std::filesystem::path>>> writes;
    bool fail = true;
    SettingsWriter writer([&](const std::filesystem::path&, std::string_view text,
                              const std::optional<std::filesystem::path>& keep_old_as, ThroughLink)
                              -> std::expected<void, common::IoError> {
        writes.emplace_back(std::string(text), keep_old_as);
        // True on the first call and false from then on, so exactly the first write fails.
        if (std::exchange(fail, false))
            return std::unexpected(common::IoError::other("disk full"));
        return {};
    });
    writer.submit("/d/p.json", "1", "/d/p.json.damaged");
    // Waiting between submits keeps the jobs apart; otherwise the writer could merge them into
    // one.
    writer.wait_idle();
    writer.submit("/d/p.json", "2");
    writer.wait_idle();
    writer.submit("/d/p.json", "3");
    writer.wait_idle();
    // Three submits give three writes: the failed text "1" is not tried again by itself.
    ASSERT_EQ(writes.size(), 3u);
    // The second submit named no copy; the writer added the one still owed from the failed write.
    EXPECT_EQ(writes[1].second, std::filesystem::path("/d/p.json.damaged"));
    // The second write succeeded, so nothing is owed any more.
    EXPECT_EQ(writes[2].second, std::nullopt);
}

TEST(WindowPlacement, BoundsAreInclusive) {
    // Width runs from 600 to 20000 and height from 440 to 20000, both ends included. Unknown
    // members are ignored, but a repeated one is refused, and so is a number where a boolean
    // belongs. 1e39 is refused because it exceeds the largest float, about 3.4e38.
    struct Case {
        std::string json;
        bool accepted;
    } cases[] = {
        {R"({"x":1,"y":2,"width":600,"height":440,"maximized":false})", true},
        {R"({"x":1,"y":2,"width":20000,"height":20000,"maximized":false,"other":1})", true},
        {R"({"x":1,"y":2,"width":599.5,"height":440,"maximized":false})", false},
        {R"({"x":1,"y":2,"width":600,"height":20000.5,"maximized":false})", false},
        {R"({"x":1e39,"y":2,"width":600,"height":440,"maximized":false})", false},
        {R"({"x":1,"y":2,"width":600,"height":440,"maximized":0})", false},
        {R"({"x":1,"x":1,"y":2,"width":600,"height":440,"maximized":false})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_window_state(c.json).has_value(), c.accepted) << c.json;
    // These numbers are exact in a float, so the round trip can be compared for equality.
    WindowState state{10.5f, -20, 1440, 900, true};
    EXPECT_EQ(read_window_state(write_window_state(state)), state);
}

TEST(SettingsWriter, WritesNeverOverlapAndTheLastTextWins) {
    const auto target = fresh_folder("writer") / "preferences.json";
    std::atomic<int> writing{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> writes{0};
    {
        SettingsWriter writer([&](const std::filesystem::path& path, std::string_view text,
                                  const std::optional<std::filesystem::path>&, ThroughLink) {
            // fetch_add returns the count before the addition; anything but 0 means that another
            // write is still inside.
            if (writing.fetch_add(1) != 0)
                overlapped = true;
            // Stretches the write so that an overlap would show, and lets submits pile up behind
            // it.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            auto ok = write_settings_file(path, text);
            writing.fetch_sub(1);
            ++writes;
            return ok;
        });
        for (int i = 0; i < 200; ++i)
            writer.submit(target, "text " + std::to_string(i));
        writer.wait_idle();
    }
    EXPECT_FALSE(overlapped);
    // How many of the 200 texts get merged depends on timing, so one write is all that can be
    // demanded.
    EXPECT_GE(writes.load(), 1);
    EXPECT_EQ(slurp(target), "text 199");
}

TEST(SettingsWriter, AWriterKilledMidWayLeavesTheOldFile) {
    const auto target = fresh_folder("killed") / "preferences.json";
    ASSERT_TRUE(write_settings_file(target, "old"));
    pid_t child = ::fork();
    if (child == 0) {
        platform::files::WriteOptions options;
        // The child ends once the new text is flushed under its temporary name but has not yet
        // taken the target's. _exit runs no destructors, so nothing is tidied up, much as if the
        // process had been killed.
        options.reached = [](platform::files::WriteStage stage) {
            if (stage == platform::files::WriteStage::TemporaryFlushed)
                ::_exit(9);
        };
        (void)write_settings_file(target, "new", ThroughLink::No, options);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit code 9 proves that the stage was reached; 0 would mean that the write ran to its end.
    ASSERT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(slurp(target), "old");
    EXPECT_FALSE(write_settings_file("preferences.json", "x")) << "a target without a folder";
}

}  // namespace
}  // namespace shell::prefs
