/*
 * Exercises the framed messages that a client and a server exchange, together with the path
 * helpers. The frame tests write raw bytes into one end of a real socket pair and read them back
 * through the frame and message readers at the other end, so length checks, early ends and time
 * limits run against a live descriptor. The message tests mostly skip the socket and call the
 * decode and encode functions on JSON text, comparing exact error texts. The last test covers the
 * cleaning of application identifiers and the folder digest.
 */
#include "shell/ai/wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "shell/ai/paths.h"

namespace shell::ai {
namespace {

using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolOutput;

// Two connected Stream ends: the tests write into a and read from b.
struct Pair {
    std::shared_ptr<Stream> a, b;
    Pair() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        a = std::make_shared<Stream>(fds[0]);
        b = std::make_shared<Stream>(fds[1]);
    }
    // ASSERT_TRUE returns from the function it stands in, so a failed write ends raw but not the
    // test that called it.
    void raw(std::string_view bytes) { ASSERT_TRUE(a->write_all(bytes, std::nullopt)); }
    // Shuts only the sending direction: the reader still gets the bytes already sent and then end
    // of file, while the descriptor stays open for its Stream.
    void close_a() { ::shutdown(a->fd(), SHUT_WR); }
};

// Four length bytes, the highest first: 262145 is 0x00040001 and gives 00 04 00 01.
std::string header(std::uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

TEST(Frames, Limits) {
    {
        Pair p;
        // The write runs on its own thread because 262,148 bytes may not fit the socket buffer; it
        // could then block until the read below drains it.
        std::thread writer([&] { p.raw(header(262'144) + std::string(262'144, ' ')); });
        auto body = read_frame(*p.b, kClientFrameLimit);
        writer.join();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->size(), 262'144u);
    }
    Pair p;
    // Only the header is sent, so the refusal must come from the length alone. A reader that
    // wanted the body first would wait here, as the writing end stays open.
    p.raw(header(262'145));
    auto over = read_frame(*p.b, kClientFrameLimit);
    ASSERT_FALSE(over);
    EXPECT_EQ(to_string(over.error()), "frame of 262145 bytes is over the limit");
}

TEST(Frames, EndsAndDamage) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    // An end before the first byte is a closed connection; an end inside the header or the body is
    // an unexpected one. The explicit length 2 is needed because a plain literal would stop at its
    // first zero byte.
    const Case cases[] = {
        {"", "connection closed"},
        {std::string("\0\0", 2), "unexpected end of file"},
        {header(5) + "{}", "unexpected end of file"},
        {header(0), "malformed frame: unexpected end of the text at line 1 column 1"},
        {header(4) + "{} x", "malformed frame: trailing characters after the value at line 1 column 4"},
        {header(2) + "[]", "malformed frame: invalid type: array, expected a message object"},
    };
    for (const Case& c : cases) {
        Pair p;
        p.raw(c.bytes);
        // Without the end of file the cut-off cases would wait for more bytes instead of failing.
        p.close_a();
        auto m = read_client_message(*p.b);
        ASSERT_FALSE(m);
        EXPECT_EQ(to_string(m.error()), c.error) << c.bytes.size();
    }
}

TEST(Messages, ClientShapes) {
    struct Case {
        std::string body;
        std::string error;  // "" = reads
    };
    // 4294967296 is 2^32, one more than 32 bits hold. In the duplicate key case, column 34 is the
    // opening quote of the second "tool".
    const Case cases[] = {
        {R"({"type":"hello","version":1,"secret":"s","client":"c"})", ""},
        {R"({"client":"c","secret":"s","version":1,"type":"hello"})", ""},
        {R"({"type":"hello","version":1,"secret":"s","client":"c","x":1})", "unknown field `x`"},
        {R"({"type":"hello","version":4294967296,"secret":"s","client":"c"})",
         "invalid value for `version`, expected an unsigned integer"},
        {R"({"type":"hello","version":1,"secret":"s"})", "missing field `client`"},
        {R"({"type":"call","id":1,"tool":"t","tool":"u"})", R"(duplicate key "tool" at line 1 column 34)"},
        {R"({"type":"call","id":-1,"tool":"t"})", "invalid value for `id`, expected an unsigned integer"},
        {R"({"type":"call","id":1.5,"tool":"t"})", "invalid value for `id`, expected an unsigned integer"},
        {R"({"type":"bye"})", "unknown variant `bye`, expected `hello` or `call`"},
        {R"({"type":"call","id":1,"tool":"t","answer_within_ms":50000})", ""},
        {R"({"type":"call","id":1,"tool":"t","answer_within_ms":-1})",
         "invalid value for `answer_within_ms`, expected an unsigned integer"},
    };
    for (const Case& c : cases) {
        auto m = decode_client_message(c.body);
        EXPECT_EQ(m ? "" : m.error(), c.error) << c.body;
    }
    // The largest 64-bit number must survive exactly; a reader going through double would round it
    // up to 2^64.
    auto call = decode_client_message(R"({"type":"call","id":18446744073709551615,"tool":"t"})");
    ASSERT_TRUE(call);
    EXPECT_EQ(std::get<Call>(*call).id, UINT64_MAX);
    EXPECT_TRUE(std::get<Call>(*call).args.is_null());
    EXPECT_FALSE(std::get<Call>(*call).answer_within_ms);
    // The time for the user's answer is written only when there is one, and read back.
    EXPECT_EQ(encode(ClientMessage(Call{2, "t", json::Value(), std::nullopt})), R"({"type":"call","id":2,"tool":"t","args":null})");
    auto timed = decode_client_message(encode(ClientMessage(Call{2, "t", json::Value(), 50'000})));
    ASSERT_TRUE(timed);
    EXPECT_EQ(std::get<Call>(*timed).answer_within_ms, 50'000u);
}

// A frame whose first bytes came must come whole within its time, however long the wait for it.
TEST(Frames, TheRestOfAFrameHasADeadline) {
    Pair p;
    p.raw(std::string("\0\0", 2));
    // The other end stays open after two of the four header bytes, so the 50 ms limit is what must
    // end this read, and it counts as an Io error.
    auto m = read_client_message(*p.b, std::nullopt, std::chrono::milliseconds(50));
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().kind, FrameError::Kind::Io);
}

TEST(Messages, ServerShapesAndWriting) {
    EXPECT_EQ(encode(ServerMessage(Reply{7, ToolOutput{"hi", {}, {}}})),
              R"({"type":"reply","id":7,"result":{"Ok":{"text":"hi"}}})");
    EXPECT_EQ(encode(ServerMessage(Reply{1, ToolError{ToolErrorCode::NoDocument, "m"}})),
              R"({"type":"reply","id":1,"result":{"Err":{"code":"no_document","message":"m"}}})");
    const ToolOutput full{"t", json::Value(json::Array{1, "x"}), tavel_app::ai::Image{"image/png", "AAAA"}};
    auto back = decode_server_message(encode(ServerMessage(Reply{UINT64_MAX, full})));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<ToolOutput>(std::get<Reply>(*back).result), full);
    // A server message may carry a field the reader does not know, whereas a client message with
    // one is refused above.
    EXPECT_TRUE(decode_server_message(R"({"type":"welcome","app":"A","version":"1","extra":true})"));
    EXPECT_EQ(decode_server_message(R"({"type":"reply","id":1,"result":{"Err":{"code":"nope","message":"m"}}})")
                  .error(),
              "unknown variant `nope`");
    // An over-large reply is refused before anything reaches the socket, which stays usable.
    Pair p;
    // The text alone is as long as the limit, so the JSON around it takes the frame over.
    const std::string huge(kServerFrameLimit, 'a');
    auto refused = write_server_message(*p.a, Reply{1, ToolOutput{huge, {}, {}}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, FrameError::Kind::TooLarge);
    ASSERT_TRUE(write_server_message(*p.a, Refused{"no"}));
    // The small message must be the first frame to arrive; bytes left over from the refused one
    // would be read in its place.
    auto got = read_server_message(*p.b);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::get<Refused>(*got).message, "no");
}

TEST(Paths, NamesAndDigest) {
    EXPECT_EQ(cleaned_app_id("com.zorvik.tavel"), "com.zorvik.tavel");
    // Underscore, space and the two-byte letter each become one dash. The literal is split because
    // the hex escape would otherwise take in the "e" that follows.
    EXPECT_EQ(cleaned_app_id("a_b c-d\xc3\xa9" "e"), "a-b-c-d-e");
    const auto d = user_folder_digest("/x/ai");
    EXPECT_EQ(d.size(), 16u);
    EXPECT_EQ(d.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(d, user_folder_digest("/y/ai"));
}

}  // namespace
}  // namespace shell::ai
