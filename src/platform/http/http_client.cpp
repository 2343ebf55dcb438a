/*
 * Runs blocking HTTPS downloads through libcurl and hands the response to a ResponseSink as it
 * arrives. Agent::get sets up a fresh curl handle for each call and passes a Transfer on its stack
 * to the callbacks, which curl runs on the calling thread inside curl_easy_perform. The callbacks
 * give the sink the status first, then the body in bounded blocks, and ask between them whether to
 * go on. A sink that says no makes curl fail, so get looks at the Transfer's flags before it reads
 * curl's result code.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <mutex>

#include "logging/log.h"

namespace platform::http {
namespace {

constexpr std::string_view kTarget = "platform::http";

#ifdef ZVP_HTTP_TEST_CA
std::mutex test_ca_lock;
std::optional<std::filesystem::path> test_ca;

// Returns a copy made under the lock, so a transfer keeps its own path while another thread sets a
// new one.
std::optional<std::filesystem::path> current_test_ca() {
    std::lock_guard guard(test_ca_lock);
    return test_ca;
}
#else
std::optional<std::filesystem::path> current_test_ca() { return std::nullopt; }
#endif

// curl's global setup has to come before the first handle; the Agent constructor calls this, so
// every get finds it done, however many agents exist.
void init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    CURL* handle = nullptr;
    ResponseSink* sink = nullptr;
    bool status_given = false;
    // Tells a stop the sink asked for from a real failure, since both end curl_easy_perform with
    // an error code.
    bool stopped = false;

    bool give_status() {
        if (status_given) {
            return true;
        }
        // Set before the sink is called, so on_status runs at most once per transfer, whether the
        // first body bytes or the end of get comes first.
        status_given = true;
        long code = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
        if (!sink->on_status(static_cast<uint16_t>(code))) {
            stopped = true;
            return false;
        }
        return true;
    }
};

size_t write_body(char* data, size_t, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (!transfer.give_status()) {
        // Any return other than count makes curl end the transfer with a write error.
        return 0;
    }
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    for (size_t done = 0; done < count;) {
        // Keeps the sink's block limit even if curl delivers more at once: 100000 bytes would
        // arrive as 65536 and then 34464.
        size_t block = std::min(kBlockBytes, count - done);
        if (!transfer.sink->on_block({bytes + done, block})) {
            transfer.stopped = true;
            return 0;
        }
        done += block;
    }
    return count;
}

// A nonzero return aborts the transfer. curl also calls this while connecting or idle, so a stop
// can come before on_status was ever called.
int check_going(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.sink->keep_going()) {
        return 0;
    }
    transfer.stopped = true;
    return 1;
}

// Certificate and protocol errors are told by their code alone. For the rest, answered decides: a
// connection lost after a 200 is Cut, while a refused connection, with no status received, is
// NoConnection.
NetworkError::Kind failure_kind(CURLcode code, bool answered) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_URL_MALFORMAT:
            return NetworkError::Kind::Refused;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return NetworkError::Kind::Insecure;
        default:
            break;
    }
    return answered ? NetworkError::Kind::Cut : NetworkError::Kind::NoConnection;
}

}  // namespace

Agent::Agent(AgentSettings settings) : settings_(std::move(settings)) { init_once(); }

std::expected<TransferEnd, NetworkError> Agent::get(const std::string& url, ResponseSink& sink,
                                                    std::span<const std::string> headers) const {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) {
        return std::unexpected(NetworkError{"the HTTPS client could not start", NetworkError::Kind::NoConnection});
    }
    CURL* h = handle.get();
    Transfer transfer{h, &sink};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, settings_.allow_plain_http ? "https,http" : "https");
    // Holds even when allow_plain_http is set: the first address may then be http, but a redirect
    // to http fails as an unsupported protocol, which becomes Refused.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
    // A read that brings nothing for 60 s ends the transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for timeouts, which would not suit transfers on several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // A 404 or 500 is a normal response here: its status and body go to the sink.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(kBlockBytes));
    if (!settings_.user_agent.empty()) {
        curl_easy_setopt(h, CURLOPT_USERAGENT, settings_.user_agent.c_str());
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(nullptr, curl_slist_free_all);
    for (const std::string& header : headers) {
        curl_slist* grown = curl_slist_append(header_list.get(), header.c_str());
        if (grown == nullptr) {
            return std::unexpected(NetworkError{"the HTTPS client could not start", NetworkError::Kind::NoConnection});
        }
        // Once the list has an entry, append returns the same head. Without the release, reset
        // would free the very list it is about to hold. A failed append leaves the old list owned
        // and freed on return.
        header_list.release();
        header_list.reset(grown);
    }
    if (header_list) {
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
    }
    std::string ca_text;
    if (auto ca = current_test_ca()) {
        ca_text = ca->string();
        curl_easy_setopt(h, CURLOPT_CAINFO, ca_text.c_str());
        // Clears the default certificate folder too, so the test file alone decides what is
        // trusted.
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, check_going);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    logging::log(logging::Level::Debug, kTarget, "GET {}", url);
    CURLcode code = curl_easy_perform(h);
    if (transfer.stopped) {
        return TransferEnd::StoppedBySink;
    }
    if (code != CURLE_OK) {
        std::string text = error[0] != '\0' ? error : curl_easy_strerror(code);
        logging::log(logging::Level::Info, kTarget, "GET {} failed: {}", url, text);
        long answered = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answered);
        return std::unexpected(NetworkError{std::move(text), failure_kind(code, transfer.status_given || answered != 0)});
    }
    // An empty body may never reach write_body, so the status is given here at the latest.
    if (!transfer.give_status()) {
        return TransferEnd::StoppedBySink;
    }
    return TransferEnd::Complete;
}

#ifdef ZVP_HTTP_TEST_CA
void set_test_ca_file(std::optional<std::filesystem::path> file) {
    std::lock_guard guard(test_ca_lock);
    test_ca = std::move(file);
}
#endif

}  // namespace platform::http
