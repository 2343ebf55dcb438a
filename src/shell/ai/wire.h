#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "common/io_error.h"
#include "json/value.h"
#include "platform/local_socket/local_socket.h"
#include "tavel_app/ai/tool_result.h"

namespace shell::ai {

using platform::local_socket::Clock;
using platform::local_socket::Stream;

inline constexpr std::uint32_t kProtocolVersion = 1;
inline constexpr std::size_t kClientFrameLimit = 262'144;
inline constexpr std::size_t kServerFrameLimit = 8'388'608;

struct FrameError {
    enum class Kind : std::uint8_t { Closed, TooLarge, Malformed, Io } kind;
    std::uint64_t length = 0;  // TooLarge
    std::string detail{};        // Malformed: the reader's text
    common::IoError io{};        // Io

    static FrameError closed() { return {Kind::Closed}; }
    static FrameError too_large(std::uint64_t n) { return {Kind::TooLarge, n}; }
    static FrameError malformed(std::string text) { return {Kind::Malformed, 0, std::move(text)}; }
    static FrameError from_io(common::IoError e) { return {Kind::Io, 0, {}, std::move(e)}; }
};

// "connection closed", "frame of {} bytes is over the limit", "malformed frame: {}", or the I/O
// error's own text.
std::string to_string(const FrameError& error);

struct Hello {
    std::uint32_t version = kProtocolVersion;
    std::string secret;
    std::string client;
};
struct Call {
    std::uint64_t id = 0;
    std::string tool;
    json::Value args;
    // How long the assistant waits for the user's answer to a question, in milliseconds from
    // the call's sending; none: as long as the app asks.
    std::optional<std::uint64_t> answer_within_ms{};
};
using ClientMessage = std::variant<Hello, Call>;

struct Welcome {
    std::string app;
    std::string version;
};
struct Refused {
    std::string message;
};
struct Reply {
    std::uint64_t id = 0;
    tavel_app::ai::ToolResult result;
};
using ServerMessage = std::variant<Welcome, Refused, Reply>;

// The message bodies as compact JSON, and back. Client messages refuse unknown and repeated
// members; server messages ignore unknown members.
std::string encode(const ClientMessage& message);
std::string encode(const ServerMessage& message);
std::expected<ClientMessage, std::string> decode_client_message(std::string_view body);
std::expected<ServerMessage, std::string> decode_server_message(std::string_view body);

// A frame: 4-byte big-endian length, then the body. The deadline, when given, bounds the whole
// operation.
std::expected<void, common::IoError> write_frame(Stream& stream, std::string_view body,
                                                 std::optional<Clock::time_point> deadline = std::nullopt);
// Once a frame's first byte came, its rest must come within `rest_within`.
std::expected<std::string, FrameError> read_frame(Stream& stream, std::size_t limit,
                                                  std::optional<Clock::time_point> deadline = std::nullopt,
                                                  std::optional<Clock::duration> rest_within = std::nullopt);

std::expected<void, FrameError> write_client_message(Stream& stream, const ClientMessage& message);
std::expected<void, FrameError> write_server_message(Stream& stream, const ServerMessage& message);
std::expected<ClientMessage, FrameError> read_client_message(Stream& stream,
                                                             std::optional<Clock::time_point> deadline = std::nullopt,
                                                             std::optional<Clock::duration> rest_within = std::nullopt);
std::expected<ServerMessage, FrameError> read_server_message(Stream& stream,
                                                             std::optional<Clock::time_point> deadline = std::nullopt);

// The tool result records as the wire carries them.
json::Value result_to_json(const tavel_app::ai::ToolResult& result);

}  // namespace shell::ai
