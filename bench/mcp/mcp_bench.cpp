// One call round trip through the bridge's frame and message layer (a call out, a reply of the
// given size back) beside the same bytes echoed raw over a socket pair, the floor it can reach;
// and 100 tools/call lines through the whole --mcp server (line reading, the relay's queue and
// worker, the answers written) to an editor end in this process, beside the same 100 exchanges
// on the bridge alone.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <unistd.h>

#include <fmt/format.h>
#include <string>
#include <thread>

#include "shell/ai/mcp/server.h"

#include "shell/ai/wire.h"

using namespace shell::ai;

namespace {

// Times the same kind of exchange at three depths: raw bytes on a Stream, framed messages, and
// JSON lines through serve_mcp. A pair of connected Streams joins the benchmark to a thread
// playing the editor, which answers until a read or write fails. Each benchmark therefore cancels
// its own end before joining that thread; the other way round, the join would wait for a thread
// still blocked in a read.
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
            // std::get throws for any other message kind, so the benchmark may send nothing but
            // calls.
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
    // Counts only the reply's payload, as BM_RawEcho does, so the two throughputs can be compared
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply_bytes));
    p.a->cancel(true);
    editor.join();
}

// An editor end on a socket pair that answers every call at once.
std::shared_ptr<Stream> editor_end(std::vector<std::thread>& threads) {
    Pair p;
    // The thread holds its own shared_ptr, so its end outlives the local Pair. The caller must
    // cancel the returned stream and then join the thread.
    threads.emplace_back([end = p.b] {
        while (auto m = read_client_message(*end)) {
            const auto& call = std::get<Call>(*m);
            if (!write_server_message(*end, Reply{call.id, tavel_app::ai::ToolOutput{"ok", {}, {}}}))
                return;
        }
    });
    return p.a;
}

// Shared by both hundred-call benchmarks, so their times per iteration stay comparable.
constexpr int kCalls = 100;

void BM_BridgeRoundTrips100(benchmark::State& state) {
    std::vector<std::thread> threads;
    auto stream = editor_end(threads);
    json::Object args;
    args.insert("name", "Intro");
    args.insert("at", 5);
    std::uint64_t id = 0;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            (void)write_client_message(*stream, Call{++id, "add_marker", args});
            auto reply = read_server_message(*stream);
            benchmark::DoNotOptimize(reply);
        }
    stream->cancel(true);
    for (auto& t : threads)
        t.join();
}

void BM_ServeMcp100Calls(benchmark::State& state) {
    // Built once, outside the timing. Ids run from 1 to 100, leaving 0 for initialize; the doubled
    // braces are fmt's escape for single ones.
    std::string lines;
    for (int i = 0; i < kCalls; ++i)
        lines += fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"add_marker",)"
                             R"("arguments":{{"name":"Intro","at":5}}}}}})"
                             "\n",
                             i + 1);
    for (auto _ : state) {
        // Closing the input ends a server's session, so each iteration needs new pipes, state and
        // threads, all set up with the clock stopped.
        state.PauseTiming();
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            state.SkipWithError("no pipe");
        std::vector<std::thread> editors;
        std::vector<std::shared_ptr<Stream>> ends;
        auto bridge = std::make_shared<shell::ai::mcp::BridgeState>();
        bridge->identity = {"zorvik-tavel", "Zorvik Video Pro", "com.zorvik.tavel", "1.2.1"};
        bridge->tools = tavel_app::ai::tool_table();
        // Any wait taken through this hook returns at once and adds nothing to the measured time.
        bridge->env.sleep = [](std::chrono::milliseconds) {};
        // Runs while the server is working and records each thread and stream in the vectors
        // above, so those must outlive the server thread.
        bridge->env.connect = [&](const AiConnectPaths&, std::string_view, const AllowedPeer&)
            -> std::expected<std::shared_ptr<Stream>, ConnectError> {
            auto s = editor_end(editors);
            ends.push_back(s);
            return s;
        };
        std::thread server([&] { shell::ai::mcp::serve_mcp(in[0], out[1], bridge); });
        const std::string init =
            R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})"
            "\n";
        (void)!::write(in[1], init.data(), init.size());
        // Counts newlines rather than reads, since one read may hold several answers or part of
        // one: two and a half lines add 2, and the rest is counted later. It also returns early on
        // end of file or error.
        auto read_lines = [&](int n) {
            std::string buf(65536, '\0');
            for (int seen = 0; seen < n;) {
                const ssize_t got = ::read(out[0], buf.data(), buf.size());
                if (got <= 0)
                    return;
                for (ssize_t k = 0; k < got; ++k)
                    seen += buf[static_cast<std::size_t>(k)] == '\n';
            }
        };
        // Waiting for the initialize answer keeps the handshake out of the timed part.
        read_lines(1);
        state.ResumeTiming();
        // Writing from a second thread lets answers be drained meanwhile, so a full pipe in one
        // direction cannot block both sides.
        std::thread writer([&] { (void)!::write(in[1], lines.data(), lines.size()); });
        read_lines(kCalls);
        writer.join();
        state.PauseTiming();
        ::close(in[1]);
        // Joined before the vectors are walked, because connect may add to them while the server
        // runs.
        server.join();
        for (auto& e : ends)
            e->cancel(true);
        for (auto& t : editors)
            t.join();
        ::close(in[0]);
        ::close(out[0]);
        ::close(out[1]);
        state.ResumeTiming();
    }
}

void BM_RawEcho(benchmark::State& state) {
    const std::size_t reply_bytes = static_cast<std::size_t>(state.range(0));
    Pair p;
    std::thread echo([&] {
        // Each reply is 64 bytes longer than the payload, so an argument of 64 sends 128 bytes.
        std::string reply(reply_bytes + 64, 'x');
        char buf[80];
        while (true) {
            std::size_t got = 0;
            // A read may return only part of the request, say 30 bytes and then 50. The reply
            // waits for all 80, so buf and the request string must keep the same size.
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

// With the raw echo's extra 64 bytes, the largest size comes to exactly 8 MiB. Both lists must
// match for the comparison to hold.
BENCHMARK(BM_BridgeRoundTrip)->Arg(64)->Arg(1 << 20)->Arg(8 * 1024 * 1024 - 64);
BENCHMARK(BM_RawEcho)->Arg(64)->Arg(1 << 20)->Arg(8 * 1024 * 1024 - 64);
BENCHMARK(BM_BridgeRoundTrips100)->Unit(benchmark::kMillisecond);
// Most of the work happens on other threads, which this thread's CPU time would miss, so
// wall-clock time is used.
BENCHMARK(BM_ServeMcp100Calls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
