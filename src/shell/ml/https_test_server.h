#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace shell::ml::testing {

// The test's own authority and a loopback HTTPS server (testdata/https_server.py) that trusts
// nothing else, started once per test program with certificates made by openssl.
class HttpsTestServer {
  public:
    static HttpsTestServer& get();

    std::string base(std::string_view mode) const;
    std::filesystem::path root() const { return folder / "root"; }
    std::vector<std::string> requests() const;
    void clear_requests() const;
    std::filesystem::path ca() const { return folder / "ca.pem"; }

    // Why the server is not there; empty when it runs.
    std::string problem;
    std::filesystem::path folder;
    pid_t pid = -1;
    int port = 0;

  private:
    HttpsTestServer();
    ~HttpsTestServer();
};

}  // namespace shell::ml::testing
