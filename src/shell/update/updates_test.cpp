/*
 * Tests the stamp file, the stale folder clean-up, the check schedule and the way from a feed
 * address to an outcome. Schedule and manual checks run on a Rig, an Updates entity over a
 * FakeHost: advance() moves the clock and fires timers, and finish_oldest() ends a waiting
 * background check, so the test itself decides the order in which things happen. The folder test
 * uses real directories below ZVP_TEST_OUTPUT. The Loopback test leaves the fake aside and calls
 * check_now against a local HTTPS server, with a test authority and feed source that TearDown
 * clears again.
 */
#include "shell/update/updates.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "logging/log.h"
#include "platform/http/http_client.h"
#include "platform/test_tools/https_server.h"
#include "shell/app/app_info.h"
#include "shell/update/stale_folders.h"
#include "shell/update/stamp.h"

namespace shell::update {
namespace {

namespace fs = std::filesystem;
using K = UpdateError::Kind;

// Wipes what an earlier run left, since stray folders would change the counts. Two uses under the
// same name would delete each other's files.
fs::path fresh_folder(std::string_view name) {
    const fs::path dir = fs::path(ZVP_TEST_OUTPUT) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The temporary stream closes at the end of the statement, so the file is complete when put
// returns. Binary mode keeps the bytes as given.
void put(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, so comparing with known content also
// shows that the file is still there.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Stamp, ReadLenientlyAndWrittenPretty) {
    struct Case {
        std::string_view text;
        std::uint64_t last;
    };
    // Whatever is no stamp reads as 0, which leads to a check and not to an error.
    // 18446744073709551615 is 2^64 - 1, the largest value held; one more no longer counts as
    // unsigned and gives 0.
    const Case cases[] = {
        {R"({"last_check": 1700000000})", 1700000000},
        {R"({"other": [1, 2], "last_check": 5})", 5},
        {"[42]", 42},
        {"[]", 0},
        {"[1, 2]", 0},
        {R"({"last_check": -1})", 0},
        {R"({"last_check": 1.5})", 0},
        {R"({"last_check": 1, "last_check": 2})", 0},
        {R"({"last_check": 18446744073709551615})", 18446744073709551615u},
        {R"({"last_check": 18446744073709551616})", 0},
        {"", 0},
        {"{", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_stamp(c.text), c.last) << c.text;
    EXPECT_EQ(write_stamp(1234), "{\n  \"last_check\": 1234\n}");
    EXPECT_EQ(read_stamp(write_stamp(1234)), 1234u);
}

TEST(Stamp, ADayAfterTheLastCheckIsDue) {
    // The limit is inclusive: 86 400 s since the last check is due, 86 399 s is not.
    EXPECT_TRUE(check_due(86'400, 0));
    EXPECT_FALSE(check_due(86'399, 0));
    EXPECT_TRUE(check_due(1'000'000, 1'000'000 - 86'400));
    EXPECT_FALSE(check_due(1'000'000, 1'000'000 - 86'399));
    EXPECT_FALSE(check_due(1'000'000, 2'000'000));  // a stamp in the future
    EXPECT_FALSE(check_due(std::nullopt, 0));       // a clock before 1970
}

TEST(StaleFolders, OnlyOldDirectoriesOfOursByTheirExactName) {
    const fs::path temp = fresh_folder("temp");
    // Real time, read once: the ages below are taken from the same value that is handed to the
    // clean-up, so an age of 600 is exactly 600 there, however slowly the test runs.
    const std::int64_t now = ::time(nullptr);
    auto aged = [&](const fs::path& path, std::int64_t seconds) {
        // Sets access and change time together. AT_SYMLINK_NOFOLLOW gives a link its own time
        // instead of changing the folder it leads to.
        const timespec times[2] = {{now - seconds, 0}, {now - seconds, 0}};
        // A failed ASSERT leaves just the lambda, not the test, and is possible here because the
        // lambda returns nothing.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    auto folder = [&](std::string name, std::int64_t age) {
        fs::create_directory(temp / name);
        put(temp / name / "part", "x");
        fs::create_directory(temp / name / "inner");
        // Has to come last: creating "part" and "inner" sets the folder's change time to the
        // present and would make it too young.
        aged(temp / name, age);
        return temp / name;
    };
    // Exactly 600 s old, the youngest age that is taken.
    const fs::path old_one = folder("zorvik-tavel-update-0123456789abcdef", 600);
    const fs::path upper = folder("zorvik-tavel-update-00FF12AB34CD56EF", 3600);
    // A link inside is removed as a link; what it leads to stays.
    const fs::path outside = fresh_folder("outside");
    put(outside / "keep", "k");
    fs::create_directory_symlink(outside, old_one / "inner" / "to-outside");
    aged(old_one, 600);

    // From here on come folders that must stay, with one condition broken in each: 540 s is too
    // young, the next name has 15 digits instead of 16, then follow another product's prefix and a
    // change time an hour ahead.
    const fs::path young = folder("zorvik-tavel-update-1111111111111111", 540);
    const fs::path short_name = folder("zorvik-tavel-update-0123456789abcde", 3600);
    const fs::path other_product = folder("other-update-0123456789abcdef", 3600);
    const fs::path future = folder("zorvik-tavel-update-2222222222222222", -3600);
    // Right name and right age, but a regular file, so only the check for a directory keeps it.
    put(temp / "zorvik-tavel-update-3333333333333333", "a file");
    aged(temp / "zorvik-tavel-update-3333333333333333", 3600);
    const fs::path target = folder("elsewhere", 3600);
    // The link bears a fitting name and leads to an old folder. Its own time is aged as well, so
    // that its being a link is the one reason left to keep it.
    fs::create_directory_symlink(target, temp / "zorvik-tavel-update-4444444444444444");
    aged(temp / "zorvik-tavel-update-4444444444444444", 3600);

    // Another user's folder: the same folder seen by a user who does not own it.
    EXPECT_EQ(clean_stale_update_folders(temp, "zorvik-tavel", now, ::getuid() + 1), 0u);
    // The refused run must come before the real one, which deletes old_one; otherwise its 0 would
    // prove nothing.
    EXPECT_TRUE(fs::exists(old_one));

    // The two are old_one and upper, whose capital hexadecimal digits count as well.
    EXPECT_EQ(clean_stale_update_folders(temp, "zorvik-tavel", now, ::getuid()), 2u);
    // symlink_status looks at the name itself and does not follow a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(old_one)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(upper)));
    EXPECT_EQ(slurp(outside / "keep"), "k");
    for (const fs::path& kept : {young, short_name, other_product, future, target / "part"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_regular_file(temp / "zorvik-tavel-update-3333333333333333"));
    EXPECT_TRUE(fs::is_symlink(temp / "zorvik-tavel-update-4444444444444444"));
}


// A UI loop on a fake clock: timers run when the test moves the clock; background work waits
// until the test lets it finish.
class FakeHost final : public UpdateHost {
public:
    std::optional<std::uint64_t> now() override {
        // A negative clock plays the time before 1970, which a host must answer with none.
        return clock < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(clock));
    }
    void after(std::uint32_t seconds, std::function<void()> then) override {
        // The key is the moment the timer falls due. A multimap keeps timers due at the same
        // second in the order they were added.
        timers.emplace(clock + seconds, std::move(then));
    }
    void in_background(std::function<CheckOutcome()> work, std::function<void(CheckOutcome)> done) override {
        // The work is stored and not called, so the state stays at Checking until finish_oldest.
        // `requests` counts what was ever asked for, also checks already finished.
        running.push_back({std::move(work), std::move(done)});
        ++requests;
    }
    std::optional<bool> check_updates_allowed() override { return allowed; }
    std::optional<fs::path> data_folder() override { return folder; }
    std::optional<std::string> read_file(const fs::path& path) override {
        auto it = files.find(path);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void write_file(const fs::path& path, std::string text) override { files[path] = std::move(text); }
    void report(CheckReport r) override { reports.push_back(r); }

    // Moves the clock on, running the timers that fall due in order.
    void advance(std::int64_t seconds) {
        // A timer runs with the clock at its own due time and may add further timers that still
        // fall within `end`. From a fresh schedule, advance(3608) runs the pass at 8 and the one
        // it sets for 3608.
        const std::int64_t end = clock + seconds;
        while (!timers.empty() && timers.begin()->first <= end) {
            // Taken out of the map before it is called, because the callback adds timers to the
            // same map and must not be found there again.
            auto node = timers.extract(timers.begin());
            clock = node.key();
            node.mapped()();
        }
        clock = end;
    }
    // Lets the oldest background check end and hands its outcome back.
    void finish_oldest() {
        // Calling this with nothing waiting is a mistake in the test and is reported instead of
        // reading an empty deque.
        ASSERT_FALSE(running.empty());
        auto job = std::move(running.front());
        // Removed before it runs, so that an outcome which starts another check finds the queue in
        // order.
        running.pop_front();
        job.second(job.first());
    }
    // None means that no file was written, which differs from a file that reads as 0. `folder`
    // must be set.
    std::optional<std::uint64_t> stamp() {
        auto text = read_file(*folder / "update-check.json");
        return text ? std::optional<std::uint64_t>(read_stamp(*text)) : std::nullopt;
    }

    // Far above 86 400, so that a missing stamp, read as 0, is due at once.
    std::int64_t clock = 1'800'000'000;
    std::multimap<std::int64_t, std::function<void()>> timers;
    std::deque<std::pair<std::function<CheckOutcome()>, std::function<void(CheckOutcome)>>> running;
    int requests = 0;
    std::optional<bool> allowed = true;
    std::optional<fs::path> folder = fs::path("/data");
    std::map<fs::path, std::string> files;
    std::vector<CheckReport> reports;
};

// Keeps the finished log line, with level and target in front, so a test can compare the whole
// text.
struct Lines final : logging::RecordSink {
    void write(logging::Level, std::string_view, std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// The address is never contacted: Rig's check ignores the feed it is given.
UpdateFeed a_feed() {
    UpdateFeed feed;
    feed.address = "https://feed.example/";
    feed.keys.push_back({"k", {}});
    return feed;
}

UpdateOffer an_offer() { return {{1, 3, 0}, "notes", {"https://x/", std::string(64, 'a'), 5}}; }

// The entity with a fixed feed and a check whose outcome the test chooses.
struct Rig {
    // Both functions read the Rig's members when they are called, so a test may change `outcome`
    // after the request and before finish_oldest. They hold `this`, so a Rig must stay where it
    // was built. `this->` is needed because the parameters of the same name hide the members and
    // are not captured.
    explicit Rig(CheckOutcome outcome = CheckOutcome::up_to_date(), bool with_feed = true)
        : outcome(std::move(outcome)), with_feed(with_feed) {
        updates = Updates::create(
            host, [this]() -> std::optional<UpdateFeed> { return this->with_feed ? std::optional(a_feed()) : std::nullopt; },
            [this](const UpdateFeed&) { return this->outcome; });
        subscription = updates->observe([this] { ++notified; });
    }
    // Declared before `updates`, and so destroyed after it: the entity keeps a reference to the
    // host.
    FakeHost host;
    CheckOutcome outcome;
    bool with_feed;
    std::shared_ptr<Updates> updates;
    Updates::Subscription subscription;
    int notified = 0;
};

TEST(Schedule, FirstPassAfterEightSecondsThenDailyAndHourlyAfterFailures) {
    // Begins with failures, as they write no stamp and leave the hourly retry visible.
    Rig rig(CheckOutcome::failed(UpdateError::of(K::BadSignature)));
    FakeHost& host = rig.host;
    const std::int64_t start = host.clock;
    rig.updates->start_schedule();
    // The waits are split just before the limit, 7 + 1 and 3599 + 1, to pin the exact second of a
    // pass.
    host.advance(7);
    EXPECT_EQ(host.requests, 0);
    host.advance(1);
    ASSERT_EQ(host.requests, 1);  // no stamp: due at once
    EXPECT_EQ(rig.updates->state().kind, UpdateStateKind::Checking);
    host.finish_oldest();
    EXPECT_EQ(rig.updates->state().kind, UpdateStateKind::Idle);
    EXPECT_FALSE(host.stamp());  // a failed check writes none, so the next hour tries again
    EXPECT_TRUE(host.reports.empty());
    host.advance(3599);
    EXPECT_EQ(host.requests, 1);
    host.advance(1);
    ASSERT_EQ(host.requests, 2);
    // Changed while the second check is waiting; the check reads it when finish_oldest runs it.
    rig.outcome = CheckOutcome::up_to_date();
    host.finish_oldest();
    // The stamp holds the time at which the outcome came in, here the clock of the second pass, 8
    // + 3600 s after the start.
    EXPECT_EQ(host.stamp(), static_cast<std::uint64_t>(start + 8 + 3600));
    EXPECT_TRUE(host.reports.empty());
    // Daily now: 23 more hourly passes find nothing due, the 24th checks.
    host.advance(23 * 3600);
    EXPECT_EQ(host.requests, 2);
    // The stamp is from start + 3608 and this pass runs 24 * 3600 = 86 400 s later, exactly the
    // day that check_due asks for. The pass before it saw 82 800 s.
    host.advance(3600);
    EXPECT_EQ(host.requests, 3);
}

TEST(Schedule, WhatTheStampAndThePreferenceSay) {
    struct Case {
        std::string name;
        std::optional<std::string> stamp;  // none: no file; "{age}" filled with now - age
        std::int64_t age;
        std::optional<bool> allowed;
        bool due;
    };
    // Unreadable stamps count as time 0 and are due. A stamp 100 s ahead gives 0 s since the last
    // check and is not. Missing preferences allow the check, and just an explicit false holds it
    // back.
    const Case cases[] = {
        {"missing", std::nullopt, 0, true, true},
        {"empty array", "[]", 0, true, true},
        {"negative", R"({"last_check": -5})", 0, true, true},
        {"a day old", "", 86'400, true, true},
        {"a second short of a day", "", 86'399, true, false},
        {"in the future", "", -100, true, false},
        {"not allowed", std::nullopt, 0, false, false},
        {"no preferences", std::nullopt, 0, std::nullopt, true},
    };
    for (const Case& c : cases) {
        // A new Rig for each case, so that no timer, stamp or request count carries over.
        Rig rig;
        FakeHost& host = rig.host;
        host.allowed = c.allowed;
        // The pass runs 8 s after the start, so the age is counted back from that moment: with 86
        // 399 the pass sees one second less than a day.
        if (c.stamp)
            host.files["/data/update-check.json"] =
                c.stamp->empty() ? write_stamp(static_cast<std::uint64_t>(host.clock + 8 - c.age)) : *c.stamp;
        rig.updates->start_schedule();
        host.advance(8);
        EXPECT_EQ(host.requests, c.due ? 1 : 0) << c.name;
    }
    // A clock before 1970 is never due.
    Rig rig;
    // The pass runs at -100 + 8 = -92, still before 1970, so now() answers none and no check
    // starts although there is no stamp.
    rig.host.clock = -100;
    rig.updates->start_schedule();
    rig.host.advance(8);
    EXPECT_EQ(rig.host.requests, 0);
}

TEST(Schedule, EndsWithTheEntity) {
    Rig rig;
    rig.updates->start_schedule();
    // The Rig's pointer is the only strong one. That it expires shows that neither the waiting
    // timer nor the subscription keeps the entity alive.
    std::weak_ptr<Updates> weak = rig.updates;
    rig.updates.reset();
    EXPECT_TRUE(weak.expired());
    // The timer itself still fires. It finds the entity gone and returns before setting the next
    // one, which is why no timer is left.
    rig.host.advance(8);
    EXPECT_EQ(rig.host.requests, 0);
    EXPECT_TRUE(rig.host.timers.empty());
}

TEST(ManualCheck, OneRequestAtATimeAndTheMessages) {
    Rig rig;
    FakeHost& host = rig.host;
    rig.host.allowed = false;  // the preference holds back only the automatic check
    rig.updates->check_for_updates();
    ASSERT_EQ(host.requests, 1);
    // The second call during a running check sends nothing, but it still calls the observers once.
    const int before = rig.notified;
    rig.updates->check_for_updates();
    EXPECT_EQ(host.requests, 1);
    EXPECT_EQ(rig.notified, before + 1);
    host.finish_oldest();
    EXPECT_EQ(host.reports, std::vector{CheckReport::UpToDate});
    // The fake clock has not moved since the request, so the stamp equals the present clock.
    EXPECT_EQ(host.stamp(), static_cast<std::uint64_t>(host.clock));

    rig.outcome = CheckOutcome::failed(UpdateError::of(K::NotSecure));
    auto lines = std::make_shared<Lines>();
    auto earlier = logging::set_record_sink(lines);
    rig.updates->check_for_updates();
    host.finish_oldest();
    // The earlier sink goes back before the lines are compared, so that `lines` holds the output
    // of this one check and later tests log as before.
    logging::set_record_sink(earlier);
    EXPECT_EQ(host.reports.back(), CheckReport::Failed);
    EXPECT_EQ(lines->lines, std::vector<std::string>{
                                "[WARN shell::update] update check failed: an update file is not offered over HTTPS"});

    // A newer version is kept without a message, also after a manual check.
    rig.outcome = CheckOutcome::newer(an_offer());
    // Moves the clock so that the stamp checked below cannot be the one from the first check; the
    // failed check wrote none.
    host.clock += 50;
    rig.updates->check_for_updates();
    host.finish_oldest();
    // Still the two messages from before, UpToDate and Failed.
    EXPECT_EQ(host.reports.size(), 2u);
    EXPECT_EQ(rig.updates->state().kind, UpdateStateKind::Available);
    EXPECT_EQ(rig.updates->state().offer, an_offer());
    EXPECT_EQ(host.stamp(), static_cast<std::uint64_t>(host.clock));
    // From Available a manual check runs again.
    rig.updates->check_for_updates();
    // One request each for the up-to-date, the failed and the newer check, and this one. The call
    // during the running check added none.
    EXPECT_EQ(host.requests, 4);
}

TEST(ManualCheck, AnAutomaticPassReplacesItAndItsOutcomeIsNeverApplied) {
    Rig rig;
    FakeHost& host = rig.host;
    rig.updates->start_schedule();
    // The manual check is still waiting when the pass comes after 8 s. No stamp exists yet, so the
    // pass finds a check due and starts the second request, which makes the first one outdated.
    rig.updates->check_for_updates();
    host.advance(8);
    ASSERT_EQ(host.requests, 2);
    // Both checks now answer with an offer. If the first were applied, the state would be
    // Available and a stamp would exist; Checking and no stamp show that it was dropped.
    rig.outcome = CheckOutcome::newer(an_offer());
    host.finish_oldest();  // the manual one: dropped
    EXPECT_EQ(rig.updates->state().kind, UpdateStateKind::Checking);
    EXPECT_FALSE(host.stamp());
    host.finish_oldest();
    EXPECT_EQ(rig.updates->state().kind, UpdateStateKind::Available);
    EXPECT_TRUE(host.reports.empty());
}

TEST(ManualCheck, WithoutAFeedTheUserReadsThatThisVersionDoesNotCheck) {
    Rig rig(CheckOutcome::up_to_date(), false);
    rig.updates->check_for_updates();
    // start_check returns before it touches the state when there is no feed, and it gives no
    // message: the one NoFeed report below comes from check_for_updates.
    rig.updates->start_check(false);
    EXPECT_EQ(rig.host.requests, 0);
    EXPECT_EQ(rig.host.reports, std::vector{CheckReport::NoFeed});
    EXPECT_EQ(rig.updates->state().kind, UpdateStateKind::Idle);

    // This build has no feed: start-up makes the entity and its handle, and no schedule.
    set_app(zorvik_app_info());
    FakeHost host;
    auto updates = start_updates(host);
    EXPECT_FALSE(update_feed_available());
    EXPECT_FALSE(updates->scheduled());
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(updates_handle(), updates);
    // The handle is weak, so dropping the last owner is enough to make it answer none.
    updates.reset();
    EXPECT_FALSE(updates_handle());
}

TEST(Observers, NoneAfterTheSubscriptionIsDropped) {
    Rig rig;
    rig.updates->check_for_updates();
    // The one call comes from the change to Checking.
    EXPECT_EQ(rig.notified, 1);
    // The subscription owns the observer and the entity holds it weakly, so the outcome that
    // follows finds nobody to call.
    rig.subscription = {};
    rig.host.finish_oldest();
    EXPECT_EQ(rig.notified, 1);
}

// The whole path over the network: a loopback HTTPS feed with the test's own authority, keys
// and prefix handed in as the test build's feed.
class Loopback : public ::testing::Test {
protected:
    static platform::test_tools::HttpsServer& server() {
        return platform::test_tools::HttpsServer::get(fs::path(ZVP_TEST_OUTPUT) / "https-server");
    }
    void SetUp() override {
        ASSERT_TRUE(server().problem().empty()) << server().problem();
        ASSERT_GE(sodium_init(), 0);
        set_app(zorvik_app_info());
        // The authority and the feed source are settings of the whole process. Without TearDown
        // they would reach tests that run later.
        platform::http::set_test_ca_file(server().ca());
        crypto_sign_keypair(public_key.data(), secret_key.data());
        // Must be filled before publish() and use_feed(), as one signs with it and the other hands
        // it to the feed. The two have to agree, or no signature holds.
        for (std::size_t i = 0; i < prefix.size(); ++i)
            prefix[i] = static_cast<std::uint8_t>(i * 7);
    }
    void TearDown() override {
        platform::http::set_test_ca_file(std::nullopt);
        set_test_feed_source(std::nullopt);
    }

    // Takes keys and signatures as well as text, all viewed as characters. The computed length
    // includes the closing NUL, which pop_back removes.
    static std::string base64(std::string_view bytes) {
        std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        out.pop_back();
        return out;
    }

    // Publishes a signed manifest as the file `name` and hands in the feed at `address`.
    void publish(std::string_view name, std::string_view manifest) {
        // Signs prefix and manifest in the order that judging expects. The envelope names the key
        // "test", which must match the name in use_feed's key text.
        std::string message(prefix.begin(), prefix.end());
        message += manifest;
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             secret_key.data());
        put(server().root() / name,
            fmt::format(R"({{"manifest": "{}", "key": "test", "signature": "{}"}})", base64(manifest),
                        base64(std::string_view(reinterpret_cast<const char*>(signature), sizeof signature))));
    }
    // Without `keys` the text lists the key that publish() signs with; a test hands in its own
    // text to try one that gives no feed. A later call replaces the source.
    void use_feed(std::string address, std::string keys = "") {
        if (keys.empty())
            keys = "# test key\r\ntest: " +
                   base64(std::string_view(reinterpret_cast<const char*>(public_key.data()), public_key.size())) + "\r\n";
        set_test_feed_source(FeedSource{std::move(address), std::move(keys), prefix});
    }
    // Asks for the feed anew, so the latest use_feed() counts. A missing feed is recorded as a
    // failure and a harmless outcome returned, since ASSERT cannot leave a function that returns a
    // value.
    CheckOutcome check() {
        auto feed = update_feed();
        if (!feed) {
            ADD_FAILURE() << "no feed";
            return CheckOutcome::up_to_date();
        }
        return check_now(*feed);
    }

    std::array<std::uint8_t, 32> public_key{};
    std::array<std::uint8_t, 64> secret_key{};
    std::array<std::uint8_t, kContextPrefixBytes> prefix{};
};

TEST_F(Loopback, AnswersStatusesSizesAndRedirects) {
    const std::string manifest = fmt::format(
        R"({{"format": 1, "product": "zorvik-tavel", "version": "1.2.2", "files": {{"linux-x64": {{"url": "https://dl.example/a", "sha256": "{}", "size": 9}}}}}})",
        std::string(64, '0'));
    publish("feed.json", manifest);
    use_feed(server().base("ok/feed.json"));
    ASSERT_TRUE(update_feed_available());
    CheckOutcome newer = check();
    ASSERT_EQ(newer.kind, CheckOutcome::Kind::Newer) << (newer.error ? to_string(*newer.error) : "");
    EXPECT_EQ(newer.offer->version, (VersionTriple{1, 2, 2}));
    EXPECT_EQ(newer.offer->asset.size, 9u);

    // One GET that asks for JSON and no cached copy, under the update user agent.
    server().clear_requests();
    use_feed(server().base("headers/feed.json"));
    EXPECT_EQ(check().kind, CheckOutcome::Kind::Newer);
    // The whole list is compared, so a second request or a changed header would fail here. It was
    // cleared above to leave out the first check.
    EXPECT_EQ(server().requests(), (std::vector<std::string>{"/headers/feed.json", "Accept: application/json",
                                                             "Cache-Control: no-cache",
                                                             "User-Agent: zorvik-tavel/1.2.1 (linux-x64)"}));

    use_feed(server().base("status/404/feed.json"));
    CheckOutcome missing = check();
    ASSERT_EQ(missing.kind, CheckOutcome::Kind::Failed);
    EXPECT_EQ(to_string(*missing.error), "the server answered 404");

    // One byte over the cap ends as a Network error, so the answer is refused before it is judged.
    put(server().root() / "big.json", std::string(kMaxAnswerBytes + 1, ' '));
    use_feed(server().base("ok/big.json"));
    CheckOutcome big = check();
    ASSERT_EQ(big.kind, CheckOutcome::Kind::Failed);
    EXPECT_EQ(big.error->kind, K::Network);
    // At the cap the body is read and judged.
    put(server().root() / "full.json", std::string(kMaxAnswerBytes, ' '));
    use_feed(server().base("ok/full.json"));
    // Blanks alone are no JSON, so NotReadable shows that a body of exactly the cap did reach the
    // judging step.
    EXPECT_EQ(check().error->kind, K::NotReadable);

    use_feed(server().base("redirect/feed.json"));
    CheckOutcome redirected = check();
    ASSERT_EQ(redirected.kind, CheckOutcome::Kind::Failed);
    // The redirect is not followed: following it to a good feed would not give a failure.
    EXPECT_EQ(redirected.error->kind, K::Network);

    // A feed that is not HTTPS is refused before anything is sent.
    server().clear_requests();
    use_feed(fmt::format("http://127.0.0.1:{}/ok/feed.json", server().port()));
    // Plain HTTP is refused here even for a loopback address.
    EXPECT_EQ(check().error->kind, K::NotSecure);
    EXPECT_TRUE(server().requests().empty());

    // A key text with a bad line, or with a comment only, gives no feed at all.
    use_feed(server().base("ok/feed.json"), "test: AAAA\n");
    // "AAAA" is proper base64 but holds three bytes, where a key needs 32.
    EXPECT_FALSE(update_feed_available());
    use_feed(server().base("ok/feed.json"), "# nothing yet\n");
    EXPECT_FALSE(update_feed_available());
}

}  // namespace
}  // namespace shell::update
