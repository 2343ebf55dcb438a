#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/subscription.h"
#include "shell/update/check.h"

namespace shell::update {

enum class UpdateStateKind : std::uint8_t { Idle, Checking, Available };

struct UpdateState {
    UpdateStateKind kind = UpdateStateKind::Idle;
    std::optional<UpdateOffer> offer;  // Available
};

// What a finished manual check tells the user.
enum class CheckReport : std::uint8_t { UpToDate, Failed, NoFeed };

// What the update check needs of the program: a wall clock, timers and a background worker of
// the UI loop, the preference, the data folder, the settings writer and the prompt. The UI side
// fills it; tests give a fake clock.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    // Whole seconds since 1970-01-01 UTC; none while the clock is before 1970.
    virtual std::optional<std::uint64_t> now() = 0;
    // Runs `then` on the UI thread after the wait.
    virtual void after(std::uint32_t seconds, std::function<void()> then) = 0;
    // Runs `work` off the UI thread and hands its outcome to `done` on the UI thread.
    virtual void in_background(std::function<CheckOutcome()> work, std::function<void(CheckOutcome)> done) = 0;
    // The check_updates preference; none when no preferences are there.
    virtual std::optional<bool> check_updates_allowed() = 0;
    virtual std::optional<std::filesystem::path> data_folder() = 0;
    // Reads a settings file of the data folder; none when it is missing or unreadable.
    virtual std::optional<std::string> read_file(const std::filesystem::path& path) = 0;
    // Hands a settings file to the one serial writer.
    virtual void write_file(const std::filesystem::path& path, std::string text) = 0;
    // The message after a manual check, after the current round of UI updates, in the main
    // window; nothing when there is none.
    virtual void report(CheckReport report) = 0;
};

// The update check of the process: its state, the manual and the daily check. Lives on the UI
// thread; only the exchange with the feed runs elsewhere.
class Updates : public std::enable_shared_from_this<Updates> {
public:
    using Observer = std::function<void()>;
    using FeedFn = std::function<std::optional<UpdateFeed>()>;
    using CheckFn = std::function<CheckOutcome(const UpdateFeed&)>;

    using Subscription = common::Subscription;

    static std::shared_ptr<Updates> create(UpdateHost& host, FeedFn feed = update_feed, CheckFn check = check_now);

    const UpdateState& state() const { return state_; }
    [[nodiscard]] Subscription observe(Observer observer);

    // The manual check (shell::CheckForUpdates, "Check Now"): without a feed the user reads that
    // this version does not check; during a running check no second request goes out.
    void check_for_updates();
    // Starts one check, replacing a running one, whose outcome is then never applied.
    void start_check(bool manual);
    // The daily check: first pass after 8 s, then every hour; ends when the entity is gone.
    void start_schedule();
    bool scheduled() const { return scheduled_; }

private:
    Updates(UpdateHost& host, FeedFn feed, CheckFn check) : host_(host), feed_(std::move(feed)), check_(std::move(check)) {}
    void finish_check(CheckOutcome outcome, bool manual);
    void notify();
    static void schedule_pass(const std::weak_ptr<Updates>& weak);
    std::optional<std::filesystem::path> stamp_path();

    UpdateHost& host_;
    FeedFn feed_;
    CheckFn check_;
    UpdateState state_;
    std::uint64_t check_generation_ = 0;
    bool scheduled_ = false;
    std::vector<std::weak_ptr<Observer>> observers_;
};

// Start-up: the entity, and with a feed the clean-up of stale update folders on a thread of its
// own and the daily schedule.
std::shared_ptr<Updates> start_updates(UpdateHost& host);

// The entity of the process, set by start_updates; none before or once it is gone.
std::shared_ptr<Updates> updates_handle();

}  // namespace shell::update
