#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::test_tools {

// A loopback HTTPS server for tests, with an authority of its own made by openssl at start; the
// client must be told to trust ca() alone. Paths (see https_server.py): /ok/<file> serves
// root()/<file>, /slow/, /cut/, /stall/ (64 KiB, then a minute of nothing), /status/<code>/<file>, /redirect/<file> to plain HTTP. One per
// test program, made on first use under `folder`; problem() says why it could not start.
class HttpsServer {
public:
    static HttpsServer& get(const std::filesystem::path& folder);
    ~HttpsServer();

    const std::string& problem() const { return problem_; }
    int port() const { return port_; }
    std::string base(std::string_view mode) const;
    std::filesystem::path root() const { return folder_ / "root"; }
    std::filesystem::path ca() const { return folder_ / "ca.pem"; }
    // The request paths so far, one a line, and forgetting them.
    std::vector<std::string> requests() const;
    void clear_requests() const;

private:
    explicit HttpsServer(std::filesystem::path folder);

    std::filesystem::path folder_;
    std::string problem_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace platform::test_tools
