/*
 * Turns messages into length-prefixed JSON frames on a stream and back. Writing runs from encode
 * through a size check to write_frame; reading runs from read_frame through a parse that yields
 * the object and its type tag to the decoder for that direction. The decoders report problems as
 * plain text, which the message readers wrap as Malformed, while stream trouble surfaces as Io or
 * Closed. Nothing is kept between calls, so reading depends on the stream standing at the start of
 * a frame.
 */
#include "shell/ai/wire.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>

#include "json/parse.h"
#include "json/write.h"

namespace shell::ai {
namespace {

using tavel_app::ai::Image;
using tavel_app::ai::ToolError;
using tavel_app::ai::ToolOutput;
using tavel_app::ai::ToolResult;

using Fail = std::unexpected<std::string>;

std::expected<json::Object, std::string> parse_object(std::string_view body) {
    json::ParseOptions options;
    // Both directions parse through here, so a body with two `id` members is refused whichever end
    // sent it, and no decoder has to settle which one counts.
    options.duplicate_keys = json::DuplicateKeys::Refuse;
    auto v = json::parse(body, options);
    if (!v)
        return Fail(json::to_string(v.error()));
    if (!v->is_object())
        return Fail(fmt::format("invalid type: {}, expected a message object", json::kind_name(v->kind())));
    return std::move(v->as_object());
}

std::expected<std::string, std::string> text_member(const json::Object& o, std::string_view key) {
    const json::Value* v = o.find(key);
    if (!v)
        return Fail(fmt::format("missing field `{}`", key));
    if (!v->is_string())
        return Fail(fmt::format("invalid type for `{}`, expected a string", key));
    return std::string(v->as_string());
}

// A message object and its "type" tag.
std::expected<std::pair<json::Object, std::string>, std::string> parse_tagged(std::string_view body) {
    auto o = parse_object(body);
    if (!o)
        return Fail(o.error());
    auto type = text_member(*o, "type");
    if (!type)
        return Fail(type.error());
    return std::pair{std::move(*o), std::move(*type)};
}

// `max` is inclusive. A number above it gets the same message as a value that is no unsigned
// integer; only an absent member is reported as missing.
std::expected<std::uint64_t, std::string> u64_member(const json::Object& o, std::string_view key,
                                                     std::uint64_t max = UINT64_MAX) {
    const json::Value* v = o.find(key);
    if (!v)
        return Fail(fmt::format("missing field `{}`", key));
    auto n = v->to_u64();
    if (!n || *n > max)
        return Fail(fmt::format("invalid value for `{}`, expected an unsigned integer", key));
    return *n;
}

// The reverse of result_to_json. The single member's key picks the variant: {"Ok":{"text":"hi"}}
// becomes a ToolOutput with that text and neither data nor image. Two members, or none, are
// refused because the variant would be unclear. Unknown members inside the body are ignored.
std::expected<ToolResult, std::string> read_result(const json::Value& v) {
    const json::Object* o = v.if_object();
    if (!o || o->size() != 1)
        return Fail("invalid result, expected an object with Ok or Err");
    const auto& m = o->member(0);
    const json::Object* body = m.value.if_object();
    if (!body)
        return Fail("invalid result body, expected an object");
    if (m.key == "Ok") {
        ToolOutput out;
        auto text = text_member(*body, "text");
        if (!text)
            return Fail(text.error());
        out.text = std::move(*text);
        // Taken as it is, whatever its JSON kind; only `text` and `image` have their shape
        // checked.
        if (const json::Value* d = body->find("data"))
            out.data = *d;
        if (const json::Value* img = body->find("image")) {
            const json::Object* io = img->if_object();
            if (!io)
                return Fail("invalid type for `image`, expected an object");
            auto mime = text_member(*io, "mime");
            auto data = text_member(*io, "data");
            if (!mime || !data)
                return Fail(!mime ? mime.error() : data.error());
            out.image = Image{std::move(*mime), std::move(*data)};
        }
        return out;
    }
    if (m.key == "Err") {
        auto code = text_member(*body, "code");
        auto message = text_member(*body, "message");
        if (!code || !message)
            return Fail(!code ? code.error() : message.error());
        // A code this end doesn't know fails the whole message instead of becoming a general
        // error, so both ends have to share the names that code_text writes.
        auto known = tavel_app::ai::code_from_text(*code);
        if (!known)
            return Fail(fmt::format("unknown variant `{}`", *code));
        return ToolError{*known, std::move(*message)};
    }
    return Fail(fmt::format("unknown variant `{}`, expected `Ok` or `Err`", m.key));
}

// Reports the first stray member in the object's order. The client decoder calls it before reading
// fields, so a message with both a stray and a missing member is reported for the stray one.
std::expected<void, std::string> only_members(const json::Object& o, std::initializer_list<std::string_view> keys) {
    for (const auto& m : o)
        if (std::find(keys.begin(), keys.end(), m.key) == keys.end())
            return Fail(fmt::format("unknown field `{}`", m.key));
    return {};
}

FrameError io_error(const common::IoError& e) { return FrameError::from_io(e); }

// Reads exactly out.size() bytes. The flag tells whether the stream ended before the first one.
// Once the first byte came, `rest_within`, when given, moves the deadline to that much later.
std::expected<void, FrameError> read_exact(Stream& s, std::span<char> out, bool& ended_at_start,
                                           std::optional<Clock::time_point>& deadline,
                                           std::optional<Clock::duration> rest_within = std::nullopt) {
    std::size_t got = 0;
    ended_at_start = false;
    while (got < out.size()) {
        auto n = s.read_some(out.subspan(got), deadline);
        // Runs once, on the first bytes, as `got` is still 0 only then. With a limit of 5 s, a
        // first byte at 10 s and a deadline at 30 s, the deadline becomes 15 s; a first byte at 28
        // s leaves it at 30 s, since the earlier time wins. `deadline` is a reference, so the
        // caller's later reads are held to the new time too.
        if (n && *n > 0 && got == 0 && rest_within) {
            const auto rest = Clock::now() + *rest_within;
            deadline = deadline ? std::min(*deadline, rest) : rest;
        }
        if (!n)
            return std::unexpected(io_error(n.error()));
        // Zero bytes mean the stream has ended. The flag separates an end between frames, which
        // read_frame reports as Closed, from one after, say, 2 of 4 header bytes, which stays an
        // Io error.
        if (*n == 0) {
            ended_at_start = got == 0;
            return std::unexpected(io_error(common::IoError::other("unexpected end of file")));
        }
        got += *n;
    }
    return {};
}

}  // namespace

std::string to_string(const FrameError& error) {
    switch (error.kind) {
        case FrameError::Kind::Closed:
            return "connection closed";
        case FrameError::Kind::TooLarge:
            return fmt::format("frame of {} bytes is over the limit", error.length);
        case FrameError::Kind::Malformed:
            return "malformed frame: " + error.detail;
        case FrameError::Kind::Io:
            return common::to_string(error.io);
    }
    // The switch covers all four kinds, so this is reached only if `kind` holds a value outside
    // the enumeration.
    return {};
}

json::Value result_to_json(const ToolResult& result) {
    json::Object outer;
    if (const auto* out = std::get_if<ToolOutput>(&result)) {
        json::Object o;
        o.insert("text", out->text);
        // Absent parts are left out rather than written as null; read_result would refuse a null
        // `image`, because it expects an object there.
        if (out->data)
            o.insert("data", *out->data);
        if (out->image) {
            json::Object img;
            img.insert("mime", out->image->mime);
            img.insert("data", out->image->data);
            o.insert("image", std::move(img));
        }
        outer.insert("Ok", std::move(o));
    } else {
        const auto& err = std::get<ToolError>(result);
        json::Object o;
        o.insert("code", tavel_app::ai::code_text(err.code));
        o.insert("message", err.message);
        outer.insert("Err", std::move(o));
    }
    return outer;
}

std::string encode(const ClientMessage& message) {
    json::Object o;
    if (const auto* h = std::get_if<Hello>(&message)) {
        o.insert("type", "hello");
        o.insert("version", h->version);
        o.insert("secret", h->secret);
        o.insert("client", h->client);
    } else {
        // Relies on the variant having just two alternatives: with a third one, std::get would
        // throw here until it got its own branch. The server overload ends the same way with
        // Reply.
        const auto& c = std::get<Call>(message);
        o.insert("type", "call");
        o.insert("id", c.id);
        o.insert("tool", c.tool);
        o.insert("args", c.args);
        if (c.answer_within_ms)
            o.insert("answer_within_ms", *c.answer_within_ms);
    }
    return json::to_text(o);
}

std::string encode(const ServerMessage& message) {
    json::Object o;
    if (const auto* w = std::get_if<Welcome>(&message)) {
        o.insert("type", "welcome");
        o.insert("app", w->app);
        o.insert("version", w->version);
    } else if (const auto* r = std::get_if<Refused>(&message)) {
        o.insert("type", "refused");
        o.insert("message", r->message);
    } else {
        const auto& reply = std::get<Reply>(message);
        o.insert("type", "reply");
        o.insert("id", reply.id);
        o.insert("result", result_to_json(reply.result));
    }
    return json::to_text(o);
}

namespace {

// Takes the object by mutable reference because `args` is moved out of it; the caller's copy is a
// local that is dropped afterwards.
std::expected<ClientMessage, std::string> decode_client(json::Object& o, const std::string& type) {
    if (type == "hello") {
        // `type` has to be listed as well, since parse_tagged reads the tag but leaves it in the
        // object.
        if (auto ok = only_members(o, {"type", "version", "secret", "client"}); !ok)
            return Fail(ok.error());
        // Capping at UINT32_MAX means the cast below loses nothing: 4294967296 is refused here
        // instead of wrapping to 0. Any version that fits is accepted; it isn't compared with
        // kProtocolVersion at this level.
        auto version = u64_member(o, "version", UINT32_MAX);
        auto secret = text_member(o, "secret");
        auto client = text_member(o, "client");
        if (!version)
            return Fail(version.error());
        if (!secret || !client)
            return Fail(!secret ? secret.error() : client.error());
        return Hello{static_cast<std::uint32_t>(*version), std::move(*secret), std::move(*client)};
    }
    if (type == "call") {
        if (auto ok = only_members(o, {"type", "id", "tool", "args", "answer_within_ms"}); !ok)
            return Fail(ok.error());
        auto id = u64_member(o, "id");
        auto tool = text_member(o, "tool");
        if (!id)
            return Fail(id.error());
        if (!tool)
            return Fail(tool.error());
        // A call without `args` is valid and keeps the default-constructed value. No kind is
        // enforced, so a caller that needs an object has to check for it.
        json::Value args;
        if (json::Value* a = o.find("args"))
            args = std::move(*a);
        std::optional<std::uint64_t> within;
        // Absent means no limit was given, but a member that is present with a bad value fails the
        // call rather than being treated as absent.
        if (o.find("answer_within_ms")) {
            auto ms = u64_member(o, "answer_within_ms");
            if (!ms)
                return Fail(ms.error());
            within = *ms;
        }
        return Call{*id, std::move(*tool), std::move(args), within};
    }
    return Fail(fmt::format("unknown variant `{}`, expected `hello` or `call`", type));
}

}  // namespace

std::expected<ClientMessage, std::string> decode_client_message(std::string_view body) {
    auto tagged = parse_tagged(body);
    if (!tagged)
        return Fail(tagged.error());
    return decode_client(tagged->first, tagged->second);
}

namespace {

// Only reads from the object, with no check for stray members. An unknown `type` still fails, so a
// new kind of server message needs a branch here before a client can read it.
std::expected<ServerMessage, std::string> decode_server(json::Object& o, const std::string& type) {
    if (type == "welcome") {
        auto app = text_member(o, "app");
        auto version = text_member(o, "version");
        if (!app || !version)
            return Fail(!app ? app.error() : version.error());
        return Welcome{std::move(*app), std::move(*version)};
    }
    if (type == "refused") {
        auto message = text_member(o, "message");
        if (!message)
            return Fail(message.error());
        return Refused{std::move(*message)};
    }
    if (type == "reply") {
        auto id = u64_member(o, "id");
        if (!id)
            return Fail(id.error());
        const json::Value* result = o.find("result");
        if (!result)
            return Fail("missing field `result`");
        auto r = read_result(*result);
        if (!r)
            return Fail(r.error());
        // The id is handed on as read; matching it to a pending call is up to the caller.
        return Reply{*id, std::move(*r)};
    }
    return Fail(fmt::format("unknown variant `{}`, expected `welcome`, `refused` or `reply`", type));
}

}  // namespace

std::expected<ServerMessage, std::string> decode_server_message(std::string_view body) {
    auto tagged = parse_tagged(body);
    if (!tagged)
        return Fail(tagged.error());
    return decode_server(tagged->first, tagged->second);
}

std::expected<void, common::IoError> write_frame(Stream& stream, std::string_view body,
                                                 std::optional<Clock::time_point> deadline) {
    std::string buf;
    buf.reserve(body.size() + 4);
    // The header has 32 bits for the length, so the body must be shorter than 4 GiB; write_message
    // ensures this through its limit. Each cast below keeps the low 8 bits of the shifted value:
    // 300 bytes, 0x12C, go out as 00 00 01 2C.
    const auto n = static_cast<std::uint32_t>(body.size());
    buf += static_cast<char>(n >> 24);
    buf += static_cast<char>(n >> 16);
    buf += static_cast<char>(n >> 8);
    buf += static_cast<char>(n);
    buf += body;
    // Header and body go out in a single write_all call, which is why they were joined in one
    // buffer.
    return stream.write_all(buf, deadline);
}

std::expected<std::string, FrameError> read_frame(Stream& stream, std::size_t limit,
                                                  std::optional<Clock::time_point> deadline,
                                                  std::optional<Clock::duration> rest_within) {
    char header[4];
    bool ended_at_start = false;
    // May move `deadline` earlier, and the body loop below then uses that same moved deadline. An
    // end of stream before the first header byte is the normal way for a connection to finish,
    // hence Closed.
    if (auto ok = read_exact(stream, header, ended_at_start, deadline, rest_within); !ok)
        return std::unexpected(ended_at_start ? FrameError::closed() : ok.error());
    std::uint64_t n = 0;
    // The cast to unsigned char matters where char is signed: a byte of 0xFF would otherwise widen
    // to all ones and spoil the higher bits. For 00 01 00 00, n runs 0, 1, 256, 65536.
    for (char c : header)
        n = (n << 8) | static_cast<unsigned char>(c);
    // A length equal to the limit passes. On refusal the body is still unread in the stream, so a
    // further read_frame would take body bytes for a header; the caller can't carry on with this
    // stream.
    if (n > limit)
        return std::unexpected(FrameError::too_large(n));
    // The buffer grows with what arrives, so an announced length alone reserves little.
    std::string body;
    body.reserve(std::min<std::uint64_t>(n, 65'536));
    char chunk[65'536];
    // Never asks for more than what is left of this frame, so the next frame's bytes stay in the
    // stream. A body of 150,000 bytes takes reads of up to 65,536, 65,536 and 18,928 if each is
    // filled, and more if they come back short. A length of 0 skips the loop and returns an empty
    // body.
    while (body.size() < n) {
        const std::size_t want = std::min<std::size_t>(sizeof chunk, n - body.size());
        auto got = stream.read_some(std::span<char>(chunk, want), deadline);
        if (!got)
            return std::unexpected(io_error(got.error()));
        // The header promised more bytes, so an end here is an Io error and not Closed.
        if (*got == 0)
            return std::unexpected(io_error(common::IoError::other("unexpected end of file")));
        body.append(chunk, *got);
    }
    return body;
}

namespace {

template <class M>
std::expected<void, FrameError> write_message(Stream& stream, const M& message, std::size_t limit) {
    const std::string body = encode(message);
    // Checked before anything is written, so an oversized message leaves the stream untouched and
    // still usable. The comparison matches the one in read_frame: what passes here also passes a
    // reader using the same limit.
    if (body.size() > limit)
        return std::unexpected(FrameError::too_large(body.size()));
    // No deadline is passed, so how long this may wait is up to the stream.
    if (auto ok = write_frame(stream, body); !ok)
        return std::unexpected(io_error(ok.error()));
    return {};
}

}  // namespace

std::expected<void, FrameError> write_client_message(Stream& stream, const ClientMessage& message) {
    return write_message(stream, message, kClientFrameLimit);
}

// Replies may be far larger than calls, 8,388,608 bytes against 262,144. read_server_message uses
// the same constant, so writer and reader change together.
std::expected<void, FrameError> write_server_message(Stream& stream, const ServerMessage& message) {
    return write_message(stream, message, kServerFrameLimit);
}

std::expected<ClientMessage, FrameError> read_client_message(Stream& stream, std::optional<Clock::time_point> deadline,
                                                             std::optional<Clock::duration> rest_within) {
    auto body = read_frame(stream, kClientFrameLimit, deadline, rest_within);
    if (!body)
        return std::unexpected(body.error());
    auto m = decode_client_message(*body);
    // The whole frame has been consumed by now, so after Malformed the stream stands at the next
    // header, unlike after TooLarge or an Io error partway through a frame.
    if (!m)
        return std::unexpected(FrameError::malformed(m.error()));
    return std::move(*m);
}

// Has no `rest_within`, so a reply that has begun to arrive is bounded only by `deadline`, and
// without one by nothing in this function.
std::expected<ServerMessage, FrameError> read_server_message(Stream& stream, std::optional<Clock::time_point> deadline) {
    auto body = read_frame(stream, kServerFrameLimit, deadline);
    if (!body)
        return std::unexpected(body.error());
    auto m = decode_server_message(*body);
    if (!m)
        return std::unexpected(FrameError::malformed(m.error()));
    return std::move(*m);
}

}  // namespace shell::ai
