/*
 * Pins down the wire format from both sides: which bodies decode_request takes or refuses, the
 * exact bytes encode_reply and frame_header produce, and which headers check_header lets through.
 * Most cases sit in tables run by a loop. The accepted and refused tables meet at the limits, so a
 * bound that moves by one fails on one side or the other.
 */
#include "muxling/protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace muxling {
namespace {

// The outer object counts as one level, so depth 3 wraps twice and gives
// {"type":"probe","x":[[0]]}. 127 levels must decode and 128 must not.
std::string nested(int depth) {
    std::string inner = "0";
    for (int i = 1; i < depth; ++i)
        inner = "[" + inner + "]";
    return R"({"type":"probe","x":)" + inner + "}";
}

// An object may carry its type in any position; an array has the type first and the fields after
// it by position. Fields unknown to the type are skipped, even when repeated, which is why a probe
// with two odd versions passes.
TEST(DecodeRequest, AcceptsEveryKindInBothForms) {
    struct Case {
        std::string body;
        std::size_t kind;
    } cases[] = {
        {R"({"type":"hello","version":7})", 0},
        {R"({"version":1,"type":"hello"})", 0},
        {R"({"type":"hello","version":1,"extra":true})", 0},
        {R"({"type":"hello","version":4294967295})", 0},
        {R"({"type":"probe","path":"x"})", 1},
        {R"({"type":"probe","version":"not mine","version":-1})", 1},
        {R"({"type":"frame","at":"1001/30000"})", 2},
        {" \t\r\n{\"type\":\"shutdown\"}\n", 3},
        {R"(["hello",1])", 0},
        {R"(["probe"])", 1},
        {R"(["frame","2.5s"])", 2},
        {R"(["shutdown"])", 3},
        {nested(127), 1},
    };
    for (const auto& c : cases) {
        auto request = decode_request(c.body);
        ASSERT_TRUE(request) << c.body << ": " << request.error();
        // The kind is the alternative's position in Request, so reordering that variant breaks
        // these numbers.
        EXPECT_EQ(request->index(), c.kind) << c.body;
    }
    EXPECT_EQ(std::get<Hello>(*decode_request(R"({"type":"hello","version":7})")).version, 7u);
    // Blanks around the time are dropped and the fraction is reduced, so 3/6 arrives as 1/2.
    auto frame = std::get<Frame>(*decode_request(R"(["frame"," 3/6 "])"));
    EXPECT_EQ(frame.at.numerator, 1);
    EXPECT_EQ(frame.at.denominator, 2);
}

// The version must be a whole number that fits 32 bits: 4294967295 passes above, while 4294967296,
// 1.0 and 1e0 fail here.
TEST(DecodeRequest, RefusesEveryMalformedBody) {
    const std::string refused[] = {
        "",
        "   ",
        R"({"type":"hello","version":1} x)",
        R"("hello")",
        "1",
        "null",
        R"({"type":"Hello","version":1})",
        R"({"type":"stop"})",
        R"({"type":1})",
        R"({"type":"probe","type":"probe"})",
        R"({"version":1})",
        R"({"type":"hello"})",
        R"({"type":"hello","version":1,"version":1})",
        R"({"type":"frame","at":"1","at":"2"})",
        R"({"type":"frame"})",
        R"({"type":"hello","version":-1})",
        R"({"type":"hello","version":4294967296})",
        R"({"type":"hello","version":1.0})",
        R"({"type":"hello","version":1e0})",
        R"({"type":"hello","version":"1"})",
        R"({"type":"frame","at":"abc"})",
        R"({"type":"frame","at":5})",
        R"(["hello"])",
        R"(["hello",1,2])",
        R"(["probe",null])",
        R"(["frame"])",
        R"([])",
        R"({"type":"probe","x":[1,}})",
        nested(128),
    };
    for (const auto& body : refused)
        EXPECT_FALSE(decode_request(body)) << body;
}

TEST(DecodeRequest, NamesTheFaultInTheReadersWords) {
    auto unknown = decode_request(R"({"type":"Hello","version":1})");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().find("\"Hello\""), std::string::npos) << unknown.error();
    EXPECT_NE(unknown.error().find("hello, probe, frame, shutdown"), std::string::npos) << unknown.error();
    auto bad_time = decode_request(R"({"type":"frame","at":"abc"})");
    ASSERT_FALSE(bad_time);
    EXPECT_NE(bad_time.error().find("could not parse: \"abc\" is not a time"), std::string::npos) << bad_time.error();
}

TEST(Framing, RepliesAndHeadersAreByteExact) {
    const std::string hello = encode_reply(HelloReply{});
    const std::string unsupported = encode_reply(UnsupportedReply{});
    EXPECT_EQ(hello, R"({"type":"hello","version":1,"backend":null})");
    EXPECT_EQ(hello.size(), 43u);
    EXPECT_EQ(unsupported.size(), 67u);
    // 43 is 0x2B, in the lowest length byte. The explicit 16 is needed because a string built from
    // the bare literal would stop at its first zero byte.
    EXPECT_EQ(frame_header(43), std::string("CDX1\x2B\0\0\0\0\0\0\0\0\0\0\0", 16));

    // The fifth header has an acceptable length of 1 but a nonzero trailing length, which gives
    // the same error as an oversized body.
    struct Case {
        std::string header;
        bool ok;
        std::string error;
    } cases[] = {
        {frame_header(262'144), true, ""},
        {frame_header(0), true, ""},
        {std::string("CDX2", 4) + frame_header(0).substr(4), false, "codec helper: the helper spoke an unknown protocol"},
        {frame_header(262'145), false, "codec helper: a helper message is too large"},
        {frame_header(1).substr(0, 8) + std::string("\1\0\0\0\0\0\0\0", 8), false,
         "codec helper: a helper message is too large"},
    };
    for (const auto& c : cases) {
        unsigned char raw[kHeaderBytes];
        std::memcpy(raw, c.header.data(), kHeaderBytes);
        auto length = check_header(raw);
        EXPECT_EQ(length.has_value(), c.ok);
        if (!length) {
            EXPECT_EQ(common::media_error::to_string(length.error()), c.error);
        }
    }
}

}  // namespace
}  // namespace muxling
