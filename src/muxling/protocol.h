#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "document/time/rational.h"
#include "common/media_error/media_error.h"

namespace muxling {

using common::media_error::MediaError;

// Every message, in both directions: "CDX1", the body length (u32 LE), a trailing length (u64 LE,
// always 0), then the JSON body.
inline constexpr std::size_t kHeaderBytes = 16;
inline constexpr std::uint32_t kMagic = 0x31584443;  // "CDX1" read little-endian
inline constexpr std::size_t kMaxBodyBytes = 262'144;
inline constexpr std::size_t kStreamBufferBytes = 8'192;

struct Hello {
    std::uint32_t version = 0;
};
struct Probe {};
struct Frame {
    document::time::Rational at;
};
struct Shutdown {};
using Request = std::variant<Hello, Probe, Frame, Shutdown>;

enum class RequestType : std::uint8_t { Hello, Probe, Frame, Shutdown };

struct HelloReply {};
struct UnsupportedReply {};
using HostReply = std::variant<HelloReply, UnsupportedReply>;

// Decodes one request body. The error is the JSON reader's description of the fault.
std::expected<Request, std::string> decode_request(std::string_view body);

// The compact JSON body of a reply.
std::string encode_reply(const HostReply& reply);

// The 16-byte header for a body of the given length.
std::string frame_header(std::uint32_t body_length);

// What a header announces, or the Helper error that refuses it.
std::expected<std::uint32_t, MediaError> check_header(const unsigned char (&header)[kHeaderBytes]);

}  // namespace muxling
