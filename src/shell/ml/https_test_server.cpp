/*
 * Makes a throwaway certificate authority and a server certificate with openssl, starts a Python
 * HTTPS server with them and waits until that server writes its port to a file. A step that fails
 * leaves its reason in problem and ends the setup, so callers check problem before they use the
 * port. The server and this class share one folder, through which the port and the request log
 * pass.
 */
#include "shell/ml/https_test_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/test_tools/tool_run.h"

extern char** environ;

namespace shell::ml::testing {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

HttpsTestServer& HttpsTestServer::get() {
    // Built on the first call and destroyed at normal program exit, which stops the server
    // process.
    static HttpsTestServer server;
    return server;
}

std::string HttpsTestServer::base(std::string_view mode) const {
    return fmt::format("https://127.0.0.1:{}/{}", port, mode);
}

std::vector<std::string> HttpsTestServer::requests() const {
    std::vector<std::string> lines;
    // With no log yet the text is empty, and so is the list.
    std::istringstream in(read_text(folder / "requests.log"));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void HttpsTestServer::clear_requests() const { fs::remove(folder / "requests.log"); }

HttpsTestServer::HttpsTestServer() {
    folder = fs::path(ZVP_TEST_OUTPUT) / "https-server";
    // A port file left by an earlier run would end the wait below at once with an old port.
    fs::remove_all(folder);
    fs::create_directories(root());
    auto at = [&](std::string_view name) { return (folder / name).string(); };
    // The temporary stream closes at the end of this statement, so openssl reads a complete file.
    // The address is listed because clients match it against subjectAltName.
    std::ofstream(at("ext.cnf")) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", at("ca.key"), "-out", at("ca.pem"),
         "-days", "2", "-subj", "/CN=Zorvik test authority"},
        {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", at("server.key"), "-out", at("server.csr"),
         "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"),
         "-CAcreateserial", "-out", at("server.pem"), "-days", "2", "-extfile", at("ext.cnf")},
    };
    for (const auto& step : steps) {
        auto run = platform::test_tools::run_tool(step);
        if (!run.ok()) {
            std::ostringstream text;
            text << run;
            problem = "could not make the test certificates: " + text.str();
            return;
        }
    }
    std::vector<std::string> args = {"/usr/bin/python3", ZVP_HTTPS_SERVER_SCRIPT, root().string(),
                                     at("server.pem"), at("server.key"), at("port"), at("requests.log")};
    // The pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        problem = "could not start python3 for the HTTPS test server";
        return;
    }
    // Waits at most 200 times 25 ms, about five seconds.
    for (int i = 0; i < 200 && !fs::exists(folder / "port"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!fs::exists(folder / "port")) {
        problem = "the HTTPS test server did not start";
        return;
    }
    port = std::stoi(read_text(folder / "port"));
}

HttpsTestServer::~HttpsTestServer() {
    // After a failed certificate step pid is still -1, and kill with -1 would signal every process
    // it may reach.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

}  // namespace shell::ml::testing
