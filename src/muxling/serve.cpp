/*
 * Answers framed requests one at a time, in the order they arrive. Each pass of the loop takes a
 * message through read_message, picks a reply by its type and sends it through write_message. The
 * sandbox goes on before the first byte of input is read.
 */
#include "muxling/serve.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "muxling/sandbox.h"

namespace muxling {

std::expected<Request, MediaError> read_message(InputStream& in) {
    unsigned char header[kHeaderBytes];
    if (auto ok = in.read_exact(header, kHeaderBytes); !ok)
        return std::unexpected(MediaError::io(ok.error()));
    auto length = check_header(header);
    if (!length)
        return std::unexpected(length.error());
    // check_header has already bounded the length, so the peer cannot make this allocation exceed
    // 262,144 bytes. A length of zero reads nothing and then fails in decode_request, which
    // refuses an empty body.
    std::vector<unsigned char> body(*length);
    if (auto ok = in.read_exact(body.data(), body.size()); !ok)
        return std::unexpected(MediaError::io(ok.error()));
    auto request = decode_request(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (!request)
        return std::unexpected(MediaError::helper("bad helper message: " + request.error()));
    return *request;
}

std::expected<void, MediaError> write_message(OutputStream& out, const HostReply& reply) {
    const std::string body = encode_reply(reply);
    if (body.size() > kMaxBodyBytes)
        return std::unexpected(MediaError::helper("a message header is too large"));
    auto ok = out.write(frame_header(static_cast<std::uint32_t>(body.size())));
    if (ok)
        ok = out.write(body);
    // Without the flush a short reply, such as 16 + 43 bytes for hello, would stay in the
    // 8,192-byte buffer while the peer waits for it.
    if (ok)
        ok = out.flush();
    if (!ok)
        return std::unexpected(MediaError::io(ok.error()));
    return {};
}

void run_request_loop(int in_fd, int out_fd) {
    InputStream in(in_fd, kStreamBufferBytes);
    OutputStream out(out_fd, kStreamBufferBytes);
    while (true) {
        auto request = read_message(in);
        if (!request || std::holds_alternative<Shutdown>(*request))
            break;
        // Shutdown has already left the loop, so the unsupported reply goes to Probe and Frame.
        const HostReply reply =
            std::holds_alternative<Hello>(*request) ? HostReply{HelloReply{}} : HostReply{UnsupportedReply{}};
        if (!write_message(out, reply))
            break;
    }
    (void)out.flush();
}

void serve_requests() {
    if (auto ok = apply_job_sandbox(); !ok) {
        const std::string line = "the sandbox could not be applied: " + ok.error() + "\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
        std::_Exit(4);
    }
    run_request_loop(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace muxling
