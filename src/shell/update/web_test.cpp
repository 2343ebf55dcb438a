#include "shell/update/web.h"

#include <gtest/gtest.h>

#include "shell/update/update_error.h"

namespace shell::update {
namespace {

TEST(CheckUrl, Table) {
    struct Case {
        bool loopback;
        std::string_view url;
        bool allowed;
    };
    const Case cases[] = {
        {false, "https://models.example/a", true},
        {false, "https://x", true},
        {false, "https://", false},
        {false, "HTTPS://models.example/a", false},
        {false, "http://127.0.0.1:8080/a", false},
        {true, "http://127.0.0.1:8080/a", true},
        {true, "http://127.0.0.1/a", true},
        {true, "http://localhost:8080/a", true},
        {true, "http://localhost/a", false},
        {true, "http://127.0.0.1", false},  // exactly 16 bytes
        {true, "http://elsewhere.example/", false},
        {true, "http://127.0.0.1.evil.example/", false},
        {true, "http://127.0.0.1:1@elsewhere.example/", false},
        {true, "http://localhost:1@elsewhere.example/", false},
        {true, "http://127.0.0.1:80@127.0.0.1/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_url(c.loopback, c.url), c.allowed) << c.url << " loopback " << c.loopback;
    }
}

TEST(UpdateError, Texts) {
    using K = UpdateError::Kind;
    EXPECT_EQ(to_string(UpdateError::of(K::NotSecure)), "an update file is not offered over HTTPS");
    EXPECT_EQ(to_string(UpdateError::server_status(404)), "the server answered 404");
    EXPECT_EQ(to_string(UpdateError::with_text(K::Network, "timed out")), "network: timed out");
    EXPECT_EQ(to_string(UpdateError::with_text(K::FileError, "disk full")), "file: disk full");
    EXPECT_EQ(to_string(UpdateError::of(K::Cancelled)), "cancelled");
}

TEST(HexLower32, DigitsInByteOrder) {
    std::array<uint8_t, 32> digest{};
    EXPECT_EQ(hex_lower_32(digest), std::string(64, '0'));
    digest[0] = 0xAB;
    digest[31] = 0x0F;
    std::string text = hex_lower_32(digest);
    EXPECT_TRUE(text.starts_with("ab00"));
    EXPECT_TRUE(text.ends_with("0f"));
}

}  // namespace
}  // namespace shell::update
