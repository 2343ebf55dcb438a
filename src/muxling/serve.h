#pragma once

#include <expected>

#include "muxling/protocol.h"
#include "muxling/stream.h"

namespace muxling {

// Reads one whole message and decodes its body.
std::expected<Request, MediaError> read_message(InputStream& in);

// Encodes, frames, writes and flushes one reply.
std::expected<void, MediaError> write_message(OutputStream& out, const HostReply& reply);

// The request loop over the two descriptors, until shutdown, end of input or any error. Errors
// are never reported: the peer sees the output close.
void run_request_loop(int in_fd, int out_fd);

// The --file mode: the sandbox first (a failure ends the process with status 4 and one line on
// standard error), then the loop on standard input and output.
void serve_requests();

}  // namespace muxling
