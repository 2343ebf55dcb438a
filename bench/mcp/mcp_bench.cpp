// One call round trip through the bridge's frame and message layer (a call out, a reply of the
// given size back) beside the same bytes echoed raw over a socket pair, the floor it can reach.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <thread>

#include "shell/ai/wire.h"

using namespace shell::ai;

namespace {

struct Pair {
    std::shared_ptr<Stream> a, b;
    Pair() {
        int fds[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        a = std::make_shared<Stream>(fds[0]);
        b = std::make_shared<Stream>(fds[1]);
    }
};

void BM_BridgeRoundTrip(benchmark::State& state) {
    const std::size_t reply_bytes = static_cast<std::size_t>(state.range(0));
    Pair p;
    std::thread editor([&] {
        const std::string text(reply_bytes, 'x');
        while (auto m = read_client_message(*p.b)) {
            const auto& call = std::get<Call>(*m);
            if (!write_server_message(*p.b, Reply{call.id, tavel_app::ai::ToolOutput{text, {}, {}}}))
                return;
        }
    });
    json::Object args;
    args.insert("name", "Intro");
    args.insert("at", 5);
    std::uint64_t id = 0;
    for (auto _ : state) {
        (void)write_client_message(*p.a, Call{++id, "add_marker", args});
        auto reply = read_server_message(*p.a);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply_bytes));
    p.a->cancel(true);
    editor.join();
}

void BM_RawEcho(benchmark::State& state) {
    const std::size_t reply_bytes = static_cast<std::size_t>(state.range(0));
    Pair p;
    std::thread echo([&] {
        std::string reply(reply_bytes + 64, 'x');
        char buf[80];
        while (true) {
            std::size_t got = 0;
            while (got < sizeof buf) {
                auto n = p.b->read_some(std::span<char>(buf + got, sizeof buf - got), std::nullopt);
                if (!n || *n == 0)
                    return;
                got += *n;
            }
            if (!p.b->write_all(reply, std::nullopt))
                return;
        }
    });
    const std::string request(80, 'c');
    std::string in(reply_bytes + 64, '\0');
    for (auto _ : state) {
        (void)p.a->write_all(request, std::nullopt);
        std::size_t got = 0;
        while (got < in.size()) {
            auto n = p.a->read_some(std::span<char>(in.data() + got, in.size() - got), std::nullopt);
            if (!n || *n == 0)
                break;
            got += *n;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply_bytes));
    p.a->cancel(true);
    echo.join();
}

}  // namespace

BENCHMARK(BM_BridgeRoundTrip)->Arg(64)->Arg(1 << 20)->Arg(8 * 1024 * 1024 - 64);
BENCHMARK(BM_RawEcho)->Arg(64)->Arg(1 << 20)->Arg(8 * 1024 * 1024 - 64);
BENCHMARK_MAIN();
