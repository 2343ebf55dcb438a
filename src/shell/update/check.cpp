/*
 * Runs one update check, from settling which feed to ask to handing back a CheckOutcome.
 * update_feed() joins the address, keys and context prefix of the current source; check_now()
 * fetches that address through a sink with a size cap and passes the body to judge_answer(), which
 * does the signature and version work. Each step that fails ends the check with its own
 * UpdateError.
 */
#include "shell/update/check.h"

#include <fmt/format.h>

#include <mutex>

#include "platform/http/http_client.h"
#include "shell/app/app_info.h"
#include "shell/update/web.h"

namespace shell::update {
namespace {

// The context every signed manifest starts with, so a signature made for something else never
// passes as one.
constexpr std::array<std::uint8_t, kContextPrefixBytes> kContextPrefix = {
    'z', 'o', 'r', 'v', 'i', 'k', '-', 't', 'a', 'v', 'e', 'l', '-', 'u', 'p',
    'd', 'a', 't', 'e', '-', 'm', 'a', 'n', 'i', 'f', 'e', 's', 't', ':', '1'};

FeedSource builtin_source() {
    FeedSource source;
    // The callback may be unset; the address then stays empty, which update_feed() turns into no
    // feed.
    if (app().update_feed)
        source.address = app().update_feed();
    source.context_prefix = kContextPrefix;
    return source;
}

#ifdef ZVP_UPDATE_TEST_FEED
std::mutex test_lock;
std::optional<FeedSource> test_source;

FeedSource current_source() {
    {
        // The source is copied out under the lock, so the caller keeps its own copy while another
        // thread sets a new one.
        std::lock_guard guard(test_lock);
        if (test_source)
            return *test_source;
    }
    return builtin_source();
}
#else
FeedSource current_source() { return builtin_source(); }
#endif

// Keeps the body up to the cap and stops the transfer at any other status or a larger body.
class AnswerSink final : public platform::http::ResponseSink {
public:
    bool on_status(std::uint16_t code) override {
        // Stored before the transfer is refused, so check_now() can still report a code such as
        // 404.
        status = code;
        return code == 200;
    }
    bool on_block(std::span<const std::byte> block) override {
        // With 65000 bytes held, a block of 536 just fits the 65536 cap; one of 537 is dropped
        // whole and ends the transfer.
        if (body.size() + block.size() > kMaxAnswerBytes) {
            too_large = true;
            return false;
        }
        body.append(reinterpret_cast<const char*>(block.data()), block.size());
        return true;
    }

    std::uint16_t status = 0;
    std::string body;
    bool too_large = false;
};

}  // namespace

#ifdef ZVP_UPDATE_TEST_FEED
void set_test_feed_source(std::optional<FeedSource> source) {
    std::lock_guard guard(test_lock);
    test_source = std::move(source);
}
#endif

std::optional<UpdateFeed> update_feed() {
    FeedSource source = current_source();
    if (source.address.empty())
        return std::nullopt;
    auto keys = read_known_keys(source.known_keys);
    // Key text that breaks the form gives none and text without keys an empty list; neither leaves
    // a key to check a signature with, so both mean no feed.
    if (!keys || keys->empty())
        return std::nullopt;
    return UpdateFeed{std::move(source.address), std::move(*keys), source.context_prefix, false};
}

bool update_feed_available() { return update_feed().has_value(); }

std::string update_user_agent() { return fmt::format("{}/{} ({})", app().update_product_id, kRunningVersion, kPlatformKey); }

CheckOutcome check_now(const UpdateFeed& feed) {
    using K = UpdateError::Kind;
    // Tested before the agent is made, so a refused address causes no request.
    if (!check_url(feed.allow_plain_loopback, feed.address))
        return CheckOutcome::failed(UpdateError::of(K::NotSecure));
    const WebAgent web = make_web_agent(update_user_agent(), feed.allow_plain_loopback);
    AnswerSink sink;
    const std::string headers[] = {"Accept: application/json", "Cache-Control: no-cache"};
    auto ended = web.agent->get(feed.address, sink, headers);
    if (!ended)
        return CheckOutcome::failed(UpdateError::with_text(K::Network, ended.error().text));
    if (sink.status != 200)
        return CheckOutcome::failed(UpdateError::server_status(sink.status));
    if (sink.too_large)
        return CheckOutcome::failed(
            UpdateError::with_text(K::Network, fmt::format("the answer is larger than {} bytes", kMaxAnswerBytes)));
    // The judge only borrows the keys and prefix from feed, which outlives this call.
    auto judged = judge_answer(sink.body, {feed.keys, feed.context_prefix, app().update_product_id, feed.allow_plain_loopback});
    if (!judged)
        return CheckOutcome::failed(std::move(judged.error()));
    // Two layers: the outer one held no error, and an empty inner one means there is nothing to
    // offer.
    if (!*judged)
        return CheckOutcome::up_to_date();
    return CheckOutcome::newer(std::move(**judged));
}

}  // namespace shell::update
