/*
 * Runs a Python HTTPS server as a child process for the length of a test program. The constructor
 * empties the folder, has openssl make an authority and a server certificate signed by it, starts
 * the script, and waits for the file that carries its port. A failed step leaves its reason in
 * problem_ and ends the construction early, with port_ still 0. The server's request log is a file
 * in the same folder, which is how the tests see what was asked.
 */
#include "platform/test_tools/https_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/test_tools/tool_run.h"

extern char** environ;

namespace platform::test_tools {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

HttpsServer& HttpsServer::get(const fs::path& folder) {
    // Made once, from the first caller's folder; a later call with another folder gets the same
    // server. Its destructor runs at normal program exit and stops the child.
    static HttpsServer server(folder);
    return server;
}

HttpsServer::HttpsServer(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ignored;
    // A port file left by an earlier run would end the wait below before the new server is ready.
    fs::remove_all(folder_, ignored);
    fs::create_directories(root());
    auto at = [&](std::string_view name) { return (folder_ / name).string(); };
    std::ofstream(at("ext.cnf")) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", at("ca.key"), "-out", at("ca.pem"),
         "-days", "2", "-subj", "/CN=Zorvik test authority"},
        {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", at("server.key"), "-out", at("server.csr"),
         "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"),
         "-CAcreateserial", "-out", at("server.pem"), "-days", "2", "-extfile", at("ext.cnf")},
    };
    // The order matters: the last step signs server.csr with the ca.key and ca.pem of the steps
    // before it.
    for (const auto& step : steps) {
        auto run = run_tool(step);
        if (!run.ok()) {
            std::ostringstream text;
            text << run;
            problem_ = "could not make the test certificates: " + text.str();
            return;
        }
    }
    std::vector<std::string> args = {"/usr/bin/python3", ZVP_HTTPS_SERVER_SCRIPT, root().string(), at("server.pem"),
                                     at("server.key"), at("port"), at("requests.log")};
    // These pointers look into the strings of args, which must not change until the spawn is done.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        problem_ = "could not start python3 for the HTTPS test server";
        return;
    }
    // 200 waits of 25 ms give the server about five seconds.
    for (int i = 0; i < 200 && !fs::exists(folder_ / "port"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!fs::exists(folder_ / "port")) {
        problem_ = "the HTTPS test server did not start";
        return;
    }
    port_ = std::stoi(read_text(folder_ / "port"));
}

HttpsServer::~HttpsServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string HttpsServer::base(std::string_view mode) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(mode);
}

std::vector<std::string> HttpsServer::requests() const {
    std::vector<std::string> lines;
    // With no log yet, read_text gives an empty string, and so the list is empty.
    std::istringstream in(read_text(folder_ / "requests.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void HttpsServer::clear_requests() const {
    std::error_code ignored;
    fs::remove(folder_ / "requests.log", ignored);
}

}  // namespace platform::test_tools
