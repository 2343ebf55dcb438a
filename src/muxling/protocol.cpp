/*
 * Translates between message bytes and typed requests and replies. A message is a 16-byte header,
 * made and checked by frame_header and check_header, followed by a JSON body. decode_request looks
 * at the body's first value and hands the same reader to the object or the array form; both use
 * the small readers for the kind, the version and the time. Errors travel as ParseError with their
 * position and become text only at decode_request. No state is kept between calls.
 */
#include "muxling/protocol.h"

#include <cstring>
#include <optional>

#include "json/parse.h"
#include "json/write.h"

namespace muxling {
namespace {

using json::ParseError;
using json::Reader;

// The index of a name is cast to RequestType, so this order must match the enumerators: "frame" at
// index 2 has to be the value 2.
constexpr std::string_view kTypeNames[] = {"hello", "probe", "frame", "shutdown"};

// Reads a JSON string at the reader and matches it against the four kind names.
std::expected<RequestType, ParseError> read_request_type(Reader& reader) {
    // Taken before the value is read, so that an error points at its start and not behind it.
    const std::size_t at = reader.offset();
    auto value = reader.read_value();
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_string())
        return std::unexpected(reader.error_at(at, "\"type\" must be a string"));
    const std::string_view name = value->as_string();
    // Exact comparison: "Hello" is refused as an unknown variant.
    for (std::size_t i = 0; i < std::size(kTypeNames); ++i)
        if (name == kTypeNames[i])
            return static_cast<RequestType>(i);
    return std::unexpected(reader.error_at(
        at, "unknown variant \"" + std::string(name) + "\", expected one of hello, probe, frame, shutdown"));
}

std::expected<std::uint32_t, ParseError> read_version(Reader& reader) {
    const std::size_t at = reader.offset();
    auto value = reader.read_value();
    if (!value)
        return std::unexpected(value.error());
    // 4294967295 is the largest accepted value; 4294967296 and -1 are refused here, so the cast
    // below cannot lose bits.
    if (!value->is_unsigned() || value->as_unsigned() > 0xFFFF'FFFFu)
        return std::unexpected(reader.error_at(at, "\"version\" must be an integer from 0 to 4294967295"));
    return static_cast<std::uint32_t>(value->as_unsigned());
}

// The time is a string such as "1001/30000" or "2.5", kept as a fraction; a bare JSON number is
// refused. A parser failure is reworded as a ParseError at the string's offset.
std::expected<document::time::Rational, ParseError> read_at(Reader& reader) {
    const std::size_t at = reader.offset();
    auto value = reader.read_value();
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_string())
        return std::unexpected(reader.error_at(at, "\"at\" must be a string"));
    auto time = document::time::parse_rational_seconds(value->as_string());
    if (!time)
        return std::unexpected(reader.error_at(at, common::media_error::to_string(time.error())));
    return *time;
}

// The object form: "type" anywhere, the kind's own members once each, others ignored.
std::expected<Request, ParseError> read_object(Reader& reader) {
    if (auto ok = reader.begin_object(); !ok)
        return std::unexpected(ok.error());
    std::optional<RequestType> type;
    // A member's meaning depends on the type, which may come last: read both candidates, judge
    // them once the type is known (a repeated member counts only when it is the kind's own).
    std::optional<std::expected<std::uint32_t, ParseError>> version;
    // The outer optional tells whether the member appeared, the inner expected whether its value
    // was usable.
    std::optional<std::expected<document::time::Rational, ParseError>> at;
    int versions = 0;
    int ats = 0;
    std::optional<ParseError> repeated_version;
    std::optional<ParseError> repeated_at;
    while (true) {
        auto key = reader.next_key();
        if (!key)
            return std::unexpected(key.error());
        if (!*key)
            break;
        const std::string& name = **key;
        if (name == "type") {
            // A second "type" is refused at once for each kind, while repeats of the other two
            // members wait until the kind is known.
            if (type)
                return std::unexpected(reader.error("duplicate field \"type\""));
            auto t = read_request_type(reader);
            if (!t)
                return std::unexpected(t.error());
            type = *t;
        } else if (name == "version") {
            // Testing for exactly 2 keeps the position of the first repeat; a third "version" does
            // not replace it.
            if (++versions == 2)
                repeated_version = reader.error("duplicate field \"version\"");
            auto v = read_version(reader);
            // Only an error of kind Record is held back, so a probe carrying such a version still
            // decodes. Other kinds end the read immediately.
            if (!v && v.error().kind != ParseError::Kind::Record)
                return std::unexpected(v.error());
            version = std::move(v);
        } else if (name == "at") {
            if (++ats == 2)
                repeated_at = reader.error("duplicate field \"at\"");
            auto a = read_at(reader);
            if (!a && a.error().kind != ParseError::Kind::Record)
                return std::unexpected(a.error());
            at = std::move(a);
        } else if (auto ok = reader.skip_value(); !ok) {
            // An unknown member's value still has to be consumed, or next_key would start in the
            // middle of it.
            return std::unexpected(ok.error());
        }
    }
    if (!type)
        return std::unexpected(reader.error("missing field \"type\""));
    switch (*type) {
    case RequestType::Hello:
        // For hello and frame the order of the checks decides which error is reported: a repeat
        // first, then a missing member, then an unusable value.
        if (repeated_version)
            return std::unexpected(*repeated_version);
        if (!version)
            return std::unexpected(reader.error("missing field \"version\""));
        if (!*version)
            return std::unexpected(version->error());
        return Hello{**version};
    case RequestType::Frame:
        if (repeated_at)
            return std::unexpected(*repeated_at);
        if (!at)
            return std::unexpected(reader.error("missing field \"at\""));
        if (!*at)
            return std::unexpected(at->error());
        return Frame{**at};
    // A held version or time error is dropped here, as a probe has neither member.
    case RequestType::Probe:
        return Probe{};
    case RequestType::Shutdown:
        return Shutdown{};
    }
    return std::unexpected(reader.error("unknown request"));
}

// The array form: the kind's name, then its members in order, nothing more.
std::expected<Request, ParseError> read_array(Reader& reader) {
    if (auto ok = reader.begin_array(); !ok)
        return std::unexpected(ok.error());
    // Demands one more element and turns the end of the array into an error, so ["hello"] fails
    // before a version is read. It must run before each value, because it moves the reader on to
    // the element.
    auto element = [&]() -> std::expected<void, ParseError> {
        auto more = reader.next_element();
        if (!more)
            return std::unexpected(more.error());
        if (!*more)
            return std::unexpected(reader.error("invalid length, expected more elements"));
        return {};
    };
    if (auto ok = element(); !ok)
        return std::unexpected(ok.error());
    auto type = read_request_type(reader);
    if (!type)
        return std::unexpected(type.error());
    Request request;
    // Members are read in a fixed position right after the name, so unlike the object form nothing
    // has to be held back.
    switch (*type) {
    case RequestType::Hello: {
        if (auto ok = element(); !ok)
            return std::unexpected(ok.error());
        auto v = read_version(reader);
        if (!v)
            return std::unexpected(v.error());
        request = Hello{*v};
        break;
    }
    case RequestType::Frame: {
        if (auto ok = element(); !ok)
            return std::unexpected(ok.error());
        auto a = read_at(reader);
        if (!a)
            return std::unexpected(a.error());
        request = Frame{*a};
        break;
    }
    case RequestType::Probe:
        request = Probe{};
        break;
    case RequestType::Shutdown:
        request = Shutdown{};
        break;
    }
    // The array must end here: ["probe",1] still has an element and is refused, whereas the object
    // form ignores extras.
    auto more = reader.next_element();
    if (!more)
        return std::unexpected(more.error());
    if (*more)
        return std::unexpected(reader.error("trailing elements in the array form"));
    return request;
}

}  // namespace

std::expected<Request, std::string> decode_request(std::string_view body) {
    Reader reader(body);
    // Peeking leaves the value in place, so the chosen form reads it from its beginning.
    auto kind = reader.peek();
    if (!kind)
        return std::unexpected(json::to_string(kind.error()));
    std::expected<Request, ParseError> request =
        *kind == json::Kind::Object  ? read_object(reader)
        : *kind == json::Kind::Array ? read_array(reader)
                                     : std::unexpected(reader.error("expected an object or an array"));
    if (!request)
        return std::unexpected(json::to_string(request.error()));
    // Refuses text after the value: {"type":"probe"} x decodes as a probe first and fails only at
    // this step.
    if (auto ok = reader.finish(); !ok)
        return std::unexpected(json::to_string(ok.error()));
    return *request;
}

// Returns the body alone; its size still has to go into frame_header. Both texts are fixed, so
// nothing needs escaping, and at 43 and 67 bytes they fit the reserved 128.
std::string encode_reply(const HostReply& reply) {
    std::string body;
    body.reserve(128);
    if (std::holds_alternative<HelloReply>(reply))
        body += R"({"type":"hello","version":1,"backend":null})";
    else
        body += R"({"type":"unsupported","message":"no fallback decoder is installed"})";
    return body;
}

// Writes magic and length low byte first by shifting, so the result does not depend on the
// machine's byte order. A length of 43 becomes 2B 00 00 00. The last eight bytes keep the zeros
// they were created with, which check_header insists on.
std::string frame_header(std::uint32_t body_length) {
    std::string header(kHeaderBytes, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<char>((kMagic >> (8 * i)) & 0xFF);
        header[4 + i] = static_cast<char>((body_length >> (8 * i)) & 0xFF);
    }
    return header;
}

// Judges the header alone, so an oversized message is refused before a byte of its body is read.
// The array reference fixes the size at compile time; a shorter buffer does not compile.
std::expected<std::uint32_t, MediaError> check_header(const unsigned char (&header)[kHeaderBytes]) {
    // Starts at the highest byte and shifts it up as lower ones join: 2B 01 00 00 gives 0x12B, or
    // 299.
    auto le = [&](std::size_t at, int bytes) {
        std::uint64_t n = 0;
        for (int i = bytes - 1; i >= 0; --i)
            n = (n << 8) | header[at + i];
        return n;
    };
    if (le(0, 4) != kMagic)
        return std::unexpected(MediaError::helper("the helper spoke an unknown protocol"));
    const std::uint64_t length = le(4, 4);
    // The last eight bytes must be zero; any other value is refused with the same message as an
    // excessive length.
    if (length > kMaxBodyBytes || le(8, 8) != 0)
        return std::unexpected(MediaError::helper("a helper message is too large"));
    return static_cast<std::uint32_t>(length);
}

}  // namespace muxling
