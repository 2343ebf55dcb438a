// Lines as an assistant may send them, through the whole server with a bridge that finds no
// editor (and starts none).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <thread>

#include "shell/ai/mcp/server.h"

using namespace shell::ai;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int in[2];
    if (::pipe(in) != 0)
        return 0;
    const int out = ::open("/dev/null", O_WRONLY);
    auto state = std::make_shared<mcp::BridgeState>();
    state->identity = {"zorvik-tavel", "Zorvik Video Pro", "com.zorvik.tavel", "1.2.1"};
    state->tools = tavel_app::ai::tool_table();
    state->env.connect = [](const AiConnectPaths&, std::string_view, const AllowedPeer&)
        -> std::expected<std::shared_ptr<Stream>, ConnectError> {
        return std::unexpected(ConnectError{ConnectError::Kind::NotRunning, {}, {}});
    };
    auto t = std::make_shared<Clock::time_point>(Clock::now());
    state->env.now = [t] { return *t += std::chrono::seconds(5); };
    state->env.sleep = [](std::chrono::milliseconds) {};
    // The writer runs beside the server, so inputs larger than the pipe cannot stall it.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(in[1], data + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(in[1]);
    });
    (void)mcp::serve_mcp(in[0], out, state, std::chrono::milliseconds(100));
    writer.join();
    ::close(in[0]);
    ::close(out);
    return 0;
}
