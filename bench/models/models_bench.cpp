// Checking and fetching a 1 GiB model file: verify_model beside sha256sum on the same file, and a
// loopback HTTPS download into the models folder beside curl writing the file and sha256sum
// reading it back.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <sodium.h>

#include "platform/http/http_client.h"
#include "shell/ml/download.h"
#include "shell/ml/model_files.h"
#include "shell/update/web.h"

// Two fixtures, each built once on first use, feed the four benchmarks: big_model() writes the
// file below "served" and records its size and digest, and server() offers that folder over TLS.
// The verify and sha256sum runs read the served file in place, while the two download runs fetch
// it through the server to targets of their own. Each benchmark calls big_model() itself, so any
// of them can be run alone with a filter.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace shell::ml;

constexpr uint64_t kSize = 1ull << 30;

// The folder name is fixed, so a later run meets the files of an earlier one; the weights are
// truncated and the port file is removed for that reason.
fs::path work() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / "zvp-models-bench";
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// One 1 GiB file of random bytes and its model record.
const Model& big_model() {
    static const Model model = [] {
        Model m;
        // Made whole and moved in: GCC 12 takes assigning a literal here for an overlapping copy.
        m.id = std::string("bench-model");
        m.name = m.id;
        m.version = std::string("1");
        fs::path file = work() / "served" / m.name / m.version / "weights.bin";
        fs::create_directories(file.parent_path());
        std::vector<unsigned char> block(1 << 20);
        // The fixed seed gives the same bytes, and so the same digest, on every run.
        std::mt19937_64 random(7);
        crypto_hash_sha256_state hash;
        crypto_hash_sha256_init(&hash);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // 1 GiB is a whole number of 1 MiB blocks, so 1,024 passes end exactly at kSize, the size
        // recorded below.
        for (uint64_t done = 0; done < kSize; done += block.size()) {
            for (auto& b : block) {
                b = static_cast<unsigned char>(random());
            }
            // Hashing each block as it is written gives the digest without reading the file back.
            crypto_hash_sha256_update(&hash, block.data(), block.size());
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        }
        std::array<uint8_t, 32> digest{};
        crypto_hash_sha256_final(&hash, digest.data());
        ModelFile entry;
        entry.name = "weights.bin";
        entry.size = kSize;
        entry.sha256 = shell::update::hex_lower_32(digest);
        m.file.push_back(std::move(entry));
        // The stream is a local of this lambda, so it is flushed and closed before any caller gets
        // the model.
        return m;
    }();
    return model;
}

class NoProgress final : public jobs::ProgressSink {
  public:
    void set_progress(float) override {}
    bool is_cancelled() const override { return false; }
};

void BM_VerifyModel(benchmark::State& state) {
    const Model& model = big_model();
    for (auto _ : state) {
        // Runs inside the timed loop, so its cost is part of each verify figure.
        verified_files::remove_under(work() / "served");
        if (!verify_model(work() / "served", model)) {
            state.SkipWithError("verify_model failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_Sha256sum(benchmark::State& state) {
    fs::path file = work() / "served" / big_model().name / "1" / "weights.bin";
    for (auto _ : state) {
        if (std::system(fmt::format("sha256sum '{}' > /dev/null", file.string()).c_str()) != 0) {
            state.SkipWithError("sha256sum failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// The loopback HTTPS server of the download tests, with a CA made here.
struct Server {
    // Each early return leaves port at 0, which the download benchmarks test before they use the
    // server.
    Server() {
        fs::path f = work();
        std::string at = f.string();
        // The temporary stream closes at the end of the statement, so openssl finds the file
        // complete. Clients connect by IP address, which is matched against this subjectAltName
        // entry.
        std::ofstream(f / "ext.cnf") << "subjectAltName=IP:127.0.0.1\n";
        // Makes a self-signed CA, then a server key and request, then a certificate signed by that
        // CA; && stops at the first failure. -nodes leaves the keys without a passphrase, so the
        // server can load them unattended.
        std::string make = fmt::format(
            "cd '{0}' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1 "
            "-subj /CN=bench >/dev/null 2>&1 && openssl req -newkey rsa:2048 -nodes -keyout server.key "
            "-out server.csr -subj /CN=127.0.0.1 >/dev/null 2>&1 && openssl x509 -req -in server.csr -CA ca.pem "
            "-CAkey ca.key -CAcreateserial -out server.pem -days 1 -extfile ext.cnf >/dev/null 2>&1",
            at);
        if (std::system(make.c_str()) != 0) {
            return;
        }
        // A port file left by an earlier run would end the wait below at once and give an old
        // port.
        fs::remove(f / "port");
        std::vector<std::string> args = {"/usr/bin/python3", ZVP_HTTPS_SERVER, (f / "served").string(),
                                         (f / "server.pem").string(), (f / "server.key").string(),
                                         (f / "port").string(), "/dev/null"};
        // posix_spawn wants a null-terminated array of mutable pointers. They point into args,
        // which must stay unchanged until the call is done.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            // A failed spawn leaves pid unspecified, so it is put back to the value the destructor
            // ignores.
            pid = -1;
            return;
        }
        // Waits at most 200 × 25 ms = 5 s; if no file has appeared by then, the read below leaves
        // port at 0.
        for (int i = 0; i < 200 && !fs::exists(f / "port"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::ifstream(f / "port") >> port;
        platform::http::set_test_ca_file(f / "ca.pem");
    }
    ~Server() {
        // The guard matters: kill with a pid of -1 would signal every process this user may
        // signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid = -1;
    int port = 0;
};

Server& server() {
    static Server s;
    return s;
}

void BM_DownloadModel(benchmark::State& state) {
    const Model& model = big_model();
    if (server().port == 0) {
        state.SkipWithError("the HTTPS server did not start");
        return;
    }
    auto agent = shell::update::make_web_agent("bench", false);
    fs::path models = work() / "installed";
    for (auto _ : state) {
        // Each pass starts with no installed model; the removal is counted in the time.
        fs::remove_all(models);
        NoProgress progress;
        if (!download_model_file(models, fmt::format("https://127.0.0.1:{}/ok", server().port), model, {model},
                                 agent, progress)) {
            state.SkipWithError("download failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_CurlAndSha256sum(benchmark::State& state) {
    const Model& model = big_model();
    if (server().port == 0) {
        state.SkipWithError("the HTTPS server did not start");
        return;
    }
    fs::path out = work() / "curl.bin";
    // && runs sha256sum only after curl succeeds, so either failure reaches the exit status. The
    // path after /ok/ is bench-model/1/weights.bin, the layout big_model() wrote.
    std::string command = fmt::format(
        "curl -s --cacert '{0}/ca.pem' -o '{1}' https://127.0.0.1:{2}/ok/{3}/1/weights.bin && sha256sum '{1}' > /dev/null",
        work().string(), out.string(), server().port, model.name);
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

// Wall time is used here because the baselines work in child processes, whose CPU time is not
// charged to this one.
BENCHMARK(BM_VerifyModel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DownloadModel)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CurlAndSha256sum)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
