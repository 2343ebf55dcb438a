#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::http {

// How an agent talks to servers. Certificates are checked against the system's store; statuses
// are never turned into errors; at most 5 redirects, all over HTTPS.
struct AgentSettings {
    std::string user_agent;            // no User-Agent header when empty
    bool allow_plain_http = false;     // the client accepts http:// addresses (loopback use only)
};

// What a transfer does with the response, block by block.
class ResponseSink {
  public:
    virtual ~ResponseSink() = default;
    // Called once before any body block, also for an empty body. False stops the transfer.
    virtual bool on_status(uint16_t status) = 0;
    // At most kBlockBytes at a time. False stops the transfer.
    virtual bool on_block(std::span<const std::byte> block) = 0;
    // Asked all along the transfer, also while it waits for a connection or for bytes that do not
    // come (then about once a second): false stops it there, as a false of on_block does.
    virtual bool keep_going() { return true; }
};

inline constexpr std::size_t kBlockBytes = 64 * 1024;

enum class TransferEnd : uint8_t {
    Complete,      // the body ended
    StoppedBySink  // on_status or on_block answered false
};

// A failure of the request or of the body, with the client's description (English, for the log).
struct NetworkError {
    // Where it failed, for what the user is told: no server could be reached (no network, a name
    // not found, a connection refused or timed out); the server's answer was refused (a redirect to
    // plain HTTP, too many redirects); the response broke off midway; a server was reached but no
    // secure connection could be made with it (a certificate not trusted, a failed handshake).
    enum class Kind : uint8_t { NoConnection, Refused, Cut, Insecure };
    std::string text;
    Kind kind = Kind::NoConnection;
};

// A shareable HTTPS client; each get is one blocking transfer on the calling thread.
class Agent {
  public:
    explicit Agent(AgentSettings settings);

    const AgentSettings& settings() const { return settings_; }

    // Extra request headers are "Name: value" lines.
    std::expected<TransferEnd, NetworkError> get(const std::string& url, ResponseSink& sink,
                                                 std::span<const std::string> headers = {}) const;

  private:
    AgentSettings settings_;
};

// Test and benchmark builds only (defined there alone): trust this CA file instead of the
// system's store.
void set_test_ca_file(std::optional<std::filesystem::path> file);

}  // namespace platform::http
