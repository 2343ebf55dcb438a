/*
 * Pins down the address rule, the wording of each error and the digest format. The first two tests
 * run through tables, so a new case is a new row; the last one changes single bytes of a zeroed
 * digest.
 */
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
        // The address and flag are printed because the loop gives each row the same source line.
        EXPECT_EQ(check_url(c.loopback, c.url), c.allowed) << c.url << " loopback " << c.loopback;
    }
}

TEST(UpdateError, Texts) {
    using K = UpdateError::Kind;
    const std::pair<UpdateError, std::string_view> cases[] = {
        {UpdateError::with_text(K::NotReadable, "size"), "the update information is not readable: size"},
        {UpdateError::of(K::UnknownKey), "the update information is signed with a key this app does not know"},
        {UpdateError::of(K::BadSignature), "the update information's signature does not match"},
        {UpdateError::of(K::OtherProduct), "the update information is for another product"},
        {UpdateError::of(K::NotSecure), "an update file is not offered over HTTPS"},
        {UpdateError::of(K::SizeMismatch), "the download's size does not match the signed size"},
        {UpdateError::of(K::ChecksumMismatch), "the download's checksum does not match the signed checksum"},
        {UpdateError::server_status(404), "the server answered 404"},
        {UpdateError::with_text(K::Network, "timed out"), "network: timed out"},
        {UpdateError::with_text(K::FileError, "disk full"), "file: disk full"},
        {UpdateError::of(K::Cancelled), "cancelled"},
    };
    // These texts are compared whole, so a change of wording in to_string has to be made here too.
    for (const auto& [error, text] : cases)
        EXPECT_EQ(to_string(error), text);
}

TEST(HexLower32, DigitsInByteOrder) {
    // The braces zero the array; 64 zeros then show that no leading zero is dropped.
    std::array<uint8_t, 32> digest{};
    EXPECT_EQ(hex_lower_32(digest), std::string(64, '0'));
    // The first and last bytes differ, so a reversed byte order or swapped halves would fail: 0xAB
    // must open the text as "ab", and 0x0F must close it as "0f".
    digest[0] = 0xAB;
    digest[31] = 0x0F;
    std::string text = hex_lower_32(digest);
    EXPECT_TRUE(text.starts_with("ab00"));
    EXPECT_TRUE(text.ends_with("0f"));
}

}  // namespace
}  // namespace shell::update
