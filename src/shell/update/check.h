#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/update/feed.h"
#include "shell/update/update_error.h"

namespace shell::update {

// What one check needs; built afresh each time and never kept.
struct UpdateFeed {
    std::string address;
    std::vector<KnownKey> keys;
    std::array<std::uint8_t, kContextPrefixBytes> context_prefix{};
    bool allow_plain_loopback = false;
};

// Where a feed comes from: its address, the known-key text and the context prefix of the signed
// message. This build has no address and knows no key.
struct FeedSource {
    std::string address;
    std::string known_keys;
    std::array<std::uint8_t, kContextPrefixBytes> context_prefix{};
};

// The feed this program checks, or none: no address, a bad line in the known-key text, no key.
std::optional<UpdateFeed> update_feed();
bool update_feed_available();

#ifdef ZVP_UPDATE_TEST_FEED
// Test builds only: the source update_feed() reads in place of the built-in one (none: built-in).
void set_test_feed_source(std::optional<FeedSource> source);
#endif

// The result of one check, handed from the background to the UI thread.
struct CheckOutcome {
    enum class Kind : std::uint8_t { UpToDate, Newer, Failed };
    Kind kind = Kind::UpToDate;
    std::optional<UpdateOffer> offer;  // Newer
    std::optional<UpdateError> error;  // Failed

    static CheckOutcome up_to_date() { return {}; }
    static CheckOutcome newer(UpdateOffer offer) { return {Kind::Newer, std::move(offer), std::nullopt}; }
    static CheckOutcome failed(UpdateError error) { return {Kind::Failed, std::nullopt, std::move(error)}; }
};

// "{product id}/1.2.1 (linux-x64)".
std::string update_user_agent();

// One check on the calling thread: one GET of the feed, then the judging of its answer.
CheckOutcome check_now(const UpdateFeed& feed);

}  // namespace shell::update
