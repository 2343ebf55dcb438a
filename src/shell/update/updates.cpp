/*
 * Runs the update check and keeps its state. A manual request or an hourly pass reaches
 * start_check, which marks the state as Checking and hands the exchange with the feed to the
 * host's background worker; the outcome comes back to finish_check, which writes the stamp, sets
 * the new state and calls the observers. Later passes read that stamp to see whether a day has
 * gone by. Timers and outcomes hold the entity weakly, so neither keeps it alive.
 */
#include "shell/update/updates.h"

#include <unistd.h>

#include <thread>

#include "logging/log.h"
#include "platform/folders/folders.h"
#include "shell/app/app_info.h"
#include "shell/update/stale_folders.h"
#include "shell/update/stamp.h"

namespace shell::update {
namespace {

constexpr std::string_view kTarget = "shell::update";
constexpr std::uint32_t kFirstPassSeconds = 8;
constexpr std::uint32_t kPassEverySeconds = 3600;

std::weak_ptr<Updates> g_updates;

}  // namespace

std::shared_ptr<Updates> Updates::create(UpdateHost& host, FeedFn feed, CheckFn check) {
    // make_shared cannot reach the private constructor; a shared_ptr is needed because start_check
    // and start_schedule call weak_from_this.
    return std::shared_ptr<Updates>(new Updates(host, std::move(feed), std::move(check)));
}

Updates::Subscription Updates::observe(Observer observer) {
    auto held = std::make_shared<Observer>(std::move(observer));
    observers_.push_back(held);
    return Subscription(std::move(held));
}

void Updates::notify() {
    std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
    // The round runs over a copy, as an observer may call observe() and so move the vector's
    // storage. One added meanwhile is first called in the next round, and lock() keeps an observer
    // alive while it runs.
    const auto observers = observers_;
    for (const auto& weak : observers)
        if (auto observer = weak.lock())
            (*observer)();
}

void Updates::check_for_updates() {
    if (!feed_()) {
        host_.report(CheckReport::NoFeed);
        return;
    }
    if (state_.kind == UpdateStateKind::Checking) {
        notify();
        return;
    }
    start_check(true);
}

void Updates::start_check(bool manual) {
    auto feed = feed_();
    if (!feed)
        return;
    state_.kind = UpdateStateKind::Checking;
    notify();
    // A manual check takes 1, a pass that overtakes it takes 2; when the outcome of 1 arrives, the
    // numbers differ and it is dropped.
    const std::uint64_t generation = ++check_generation_;
    std::weak_ptr<Updates> weak = weak_from_this();
    host_.in_background([check = check_, feed = std::move(*feed)] { return check(feed); },
                        [weak, generation, manual](CheckOutcome outcome) {
                            auto self = weak.lock();
                            if (!self || self->check_generation_ != generation)
                                return;  // replaced by a newer check, or the entity is gone
                            self->finish_check(std::move(outcome), manual);
                        });
}

std::optional<std::filesystem::path> Updates::stamp_path() {
    auto folder = host_.data_folder();
    if (!folder)
        return std::nullopt;
    return *folder / kStampFileName;
}

void Updates::finish_check(CheckOutcome outcome, bool manual) {
    // A failed check leaves the old stamp, so the next hourly pass tries again instead of waiting
    // a day.
    if (outcome.kind != CheckOutcome::Kind::Failed)
        if (auto path = stamp_path())
            host_.write_file(*path, write_stamp(host_.now().value_or(0)));
    if (outcome.kind == CheckOutcome::Kind::Failed)
        logging::log(logging::Level::Warn, kTarget, "update check failed: {}", to_string(*outcome.error));
    // The state is replaced whole: an offer kept while Checking is gone after a failed or
    // up-to-date check.
    state_ = outcome.kind == CheckOutcome::Kind::Newer
                 ? UpdateState{UpdateStateKind::Available, std::move(outcome.offer)}
                 : UpdateState{};
    notify();
    if (manual && outcome.kind != CheckOutcome::Kind::Newer)
        host_.report(outcome.kind == CheckOutcome::Kind::Failed ? CheckReport::Failed : CheckReport::UpToDate);
}

void Updates::start_schedule() {
    if (scheduled_)
        return;
    scheduled_ = true;
    host_.after(kFirstPassSeconds, [weak = weak_from_this()] { schedule_pass(weak); });
}

void Updates::schedule_pass(const std::weak_ptr<Updates>& weak) {
    auto self = weak.lock();
    if (!self)
        return;
    UpdateHost& host = self->host_;
    if (host.check_updates_allowed().value_or(true)) {
        // Without a readable stamp the last check counts as time 0, which makes a check due on any
        // present-day clock.
        std::uint64_t last = 0;
        if (auto path = self->stamp_path())
            if (auto text = host.read_file(*path))
                last = read_stamp(*text);
        if (check_due(host.now(), last))
            self->start_check(false);
    }
    host.after(kPassEverySeconds, [weak] { schedule_pass(weak); });
}

std::shared_ptr<Updates> start_updates(UpdateHost& host) {
    const bool with_feed = update_feed_available();
    // The thread gets copies of the product id, time and user id, so it can outlast `host`.
    if (with_feed)
        std::thread([product = std::string(app().update_product_id), now = host.now(), owner = ::getuid()] {
            if (now)
                clean_stale_update_folders(platform::folders::temporary(), product, static_cast<std::int64_t>(*now), owner);
        }).detach();
    auto updates = Updates::create(host);
    if (with_feed)
        updates->start_schedule();
    g_updates = updates;
    return updates;
}

std::shared_ptr<Updates> updates_handle() { return g_updates.lock(); }

}  // namespace shell::update
