/*
 * Checks the feed's text readers and judge_answer against manifests signed during the run. A
 * Signer makes the key pair, signs prefix plus manifest and wraps the result in an envelope, while
 * asset() and manifest() build JSON that is valid by default, so that a case can spoil one part
 * and leave the rest. The tests climb from versions, base64 and key lists to whole answers, which
 * end as an error, as nothing to offer or as an offer. A Signer must exist before anything is
 * signed, since its constructor sets up libsodium.
 */
#include "shell/update/feed.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fmt/format.h>

#include "shell/update/update_error.h"

namespace shell::update {
namespace {

using K = UpdateError::Kind;

std::string base64(std::span<const std::uint8_t> bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    // The length macro counts the closing NUL, which must go: two bytes give 5 characters here and
    // "aGk=" after the cut. Empty input gives length 1, so pop_back never meets an empty string.
    out.pop_back();
    return out;
}

std::string base64(std::string_view text) {
    return base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A key pair made for the run, the prefix the feed signs with and helpers that sign manifests.
struct Signer {
    Signer() {
        // sodium_init answers 1 when an earlier test has set the library up, so just a negative
        // result is a failure.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(public_key.data(), secret_key.data());
        for (std::size_t i = 0; i < prefix.size(); ++i)
            prefix[i] = static_cast<std::uint8_t>('A' + i);
        KnownKey known;
        known.name = "release-1";
        known.key = public_key;
        keys.push_back(known);
    }

    // Signs the prefix followed by the manifest's raw bytes, not their base64. judge() passes the
    // same prefix, so the signature holds only if the judging side joins the two in this order
    // after decoding.
    std::vector<std::uint8_t> signature(std::string_view manifest) const {
        std::vector<std::uint8_t> message(prefix.begin(), prefix.end());
        message.insert(message.end(), manifest.begin(), manifest.end());
        std::vector<std::uint8_t> sig(crypto_sign_BYTES);
        crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), secret_key.data());
        return sig;
    }

    // The signature does not cover `key`, so another name gives an envelope whose signature is
    // right but whose key is unknown. Base64 also spares the manifest's quotes any escaping.
    std::string envelope(std::string_view manifest, std::string_view key = "release-1") const {
        return fmt::format(R"({{"manifest": "{}", "key": "{}", "signature": "{}"}})", base64(manifest), key,
                           base64(signature(manifest)));
    }

    // The outer result tells error from success, the inner optional tells an offer from nothing to
    // offer. Running version and platform are not passed in; the tests count on 1.2.1 and
    // linux-x64.
    std::expected<std::optional<UpdateOffer>, UpdateError> judge(std::string_view body, bool loopback = false) const {
        return judge_answer(body, {keys, prefix, "zorvik-tavel", loopback});
    }

    // crypto_sign_keypair writes 32 and 64 bytes through bare pointers, so these sizes must not
    // shrink.
    std::array<std::uint8_t, 32> public_key{};
    std::array<std::uint8_t, 64> secret_key{};
    std::array<std::uint8_t, kContextPrefixBytes> prefix{};
    std::vector<KnownKey> keys;
};

const std::string kSha = std::string(64, 'a');

// `size` is text set without quotes, so that a case can write "-1" or a number beyond the limit.
std::string asset(std::string_view url = "https://dl.example/z.tar", std::string_view sha = kSha,
                  std::string_view size = "1000") {
    return fmt::format(R"({{"url": "{}", "sha256": "{}", "size": {}}})", url, sha, size);
}

// `files` left empty means one good linux-x64 entry; a manifest without files needs "{}". `extra`
// lands between version and files and brings its own trailing comma.
std::string manifest(std::string_view version = "1.2.2", std::string files = "",
                     std::string_view extra = R"("notes": "Faster.", )") {
    if (files.empty())
        files = fmt::format(R"({{"linux-x64": {}}})", asset());
    return fmt::format(R"({{"format": 1, "product": "zorvik-tavel", "version": "{}", {}"files": {}}})", version, extra,
                       files);
}

TEST(ParseVersion, Table) {
    struct Case {
        std::string_view text;
        std::optional<VersionTriple> version;
    };
    // A part has at most nine digits and no leading zero: 999999999 and 10 pass, 1234567890 and 02
    // do not.
    const Case cases[] = {
        {"1.2.1", VersionTriple{1, 2, 1}},
        {"0.0.0", VersionTriple{0, 0, 0}},
        {"999999999.0.10", VersionTriple{999999999, 0, 10}},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1.2.3.", std::nullopt},
        {"v1.2.3", std::nullopt},
        {" 1.2.3", std::nullopt},
        {"1.02.3", std::nullopt},
        {"1..3", std::nullopt},
        {"+1.2.3", std::nullopt},
        {"1.2.1234567890", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_version(c.text), c.version) << c.text;
    // Parts compare as numbers; as text "1.10.0" would come before "1.9.9".
    EXPECT_LT(*parse_version("1.9.9"), *parse_version("1.10.0"));
}

TEST(Base64, OnlyStandardPaddedText) {
    EXPECT_EQ(decode_base64("aGk="), (std::vector<std::uint8_t>{'h', 'i'}));
    EXPECT_EQ(decode_base64(""), std::vector<std::uint8_t>{});
    // The value of 'l' is 37, binary 100101, and its last two bits have no byte to go to; they
    // must be zero as in 'k', 36. Otherwise "aGl=" and "aGk=" would both mean "hi". '-' and '_'
    // belong to the URL alphabet.
    for (std::string_view bad : {"aGk", "aGk==", "aGl=", "aG-=", "aG_=", "aGk=\n", " aGk="})
        EXPECT_FALSE(decode_base64(bad)) << bad;
}

TEST(KnownKeys, TheTextsForm) {
    Signer s;
    const std::string key = base64(s.public_key);
    auto keys = read_known_keys(fmt::format("# release keys\r\n\r\n  release-1 :  {}  \r\nother:{}", key, key));
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ((*keys)[0].name, "release-1");
    EXPECT_EQ((*keys)[0].key, s.public_key);
    EXPECT_EQ((*keys)[1].name, "other");

    // No key line at all is a success with an empty list, whereas one malformed line below fails
    // the whole text, even after a good line.
    EXPECT_EQ(read_known_keys("# only a comment")->size(), 0u);
    EXPECT_EQ(read_known_keys("\xff\xfe")->size(), 0u);  // not text: empty
    std::array<std::uint8_t, 32> small_order{};         // the neutral point, of order one
    small_order[0] = 1;
    std::array<std::uint8_t, 32> zeros{};
    for (const std::string& bad : {fmt::format("release-1 {}", key), fmt::format("a:{}\nno colon here", key),
                                   "a:" + base64(std::string(31, 'x')), "a:" + base64(small_order),
                                   "a:" + base64(zeros), "a:" + key.substr(0, key.size() - 1)})
        EXPECT_FALSE(read_known_keys(bad)) << bad;
}

TEST(Judging, AnOfferOnlyForANewerVersionWithThisPlatformsFile) {
    Signer s;
    auto offer = s.judge(s.envelope(manifest()));
    ASSERT_TRUE(offer) << to_string(offer.error());
    ASSERT_TRUE(*offer);
    EXPECT_EQ((*offer)->version, (VersionTriple{1, 2, 2}));
    EXPECT_EQ((*offer)->notes, "Faster.");
    EXPECT_EQ((*offer)->asset, (Asset{"https://dl.example/z.tar", kSha, 1000}));

    struct Case {
        std::string name;
        std::string manifest;
    };
    // Judged without error, yet nothing to offer. 1.1.99 is older than 1.2.1 because the second
    // part decides before the 99 is looked at; 9.0.0 is newer but has no file for this platform.
    const Case nothing[] = {
        {"same version", manifest("1.2.1")},
        {"older", manifest("1.1.99")},
        {"empty files", manifest("9.0.0", "{}")},
        {"other platforms only", manifest("1.2.2", fmt::format(R"({{"windows-x64": {}}})", asset()))},
    };
    for (const Case& c : nothing) {
        auto judged = s.judge(s.envelope(c.manifest));
        ASSERT_TRUE(judged) << c.name << ": " << to_string(judged.error());
        EXPECT_FALSE(*judged) << c.name;
    }
    // Notes absent or null; a platform key met twice keeps the later entry; the array form.
    for (std::string_view extra : {"", R"("notes": null, )"}) {
        auto judged = s.judge(s.envelope(manifest("1.2.2", "", extra)));
        ASSERT_TRUE(judged && *judged);
        EXPECT_FALSE((*judged)->notes);
    }
    auto twice = s.judge(s.envelope(manifest(
        "1.2.2", fmt::format(R"({{"linux-x64": {}, "linux-x64": {}}})", asset(), asset("https://dl.example/b", kSha, "7")))));
    ASSERT_TRUE(twice && *twice);
    EXPECT_EQ((*twice)->asset.size, 7u);
    // The array form goes by position: format, product, version, notes, files. The null keeps the
    // place of the notes.
    const std::string as_array = fmt::format(R"([1, "zorvik-tavel", "1.3.0", null, {{"linux-x64": {}}}])", asset());
    auto array = s.judge(s.envelope(as_array));
    ASSERT_TRUE(array && *array);
    EXPECT_EQ((*array)->version, (VersionTriple{1, 3, 0}));
}

// Every step's error in the order of the steps: each case breaks one step and keeps the later
// ones broken too where it can, so that the first failing step is the one reported.
TEST(Judging, TheFirstFailingStepDecides) {
    Signer s;
    const std::string good = manifest();
    const std::string sig = base64(s.signature(good));
    auto with = [&](std::string_view m, std::string_view key, std::string_view signature) {
        return fmt::format(R"({{"manifest": "{}", "key": "{}", "signature": "{}"}})", m, key, signature);
    };
    std::string m64 = base64(good);
    std::string unpadded = m64;
    while (unpadded.back() == '=')
        unpadded.pop_back();
    // A manifest whose length divides by 3 has no '=' to lose, and the case would then test
    // nothing.
    ASSERT_NE(unpadded, m64) << "the manifest's base64 needs padding for this case";

    struct Case {
        std::string name;
        std::string body;
        // With an empty text just the kind is compared.
        UpdateError error;
        bool loopback = false;
    };
    auto not_readable = [](std::string text) { return UpdateError::with_text(K::NotReadable, std::move(text)); };
    auto judged_error = [&](const std::string& body, bool loopback) {
        auto judged = s.judge(body, loopback);
        return judged ? std::optional<UpdateError>{} : std::optional<UpdateError>{judged.error()};
    };
    const std::string big = "2147483648", too_big = "2147483649";
    // The doubled faults show the order. "!" is no base64, yet a signature of 63 bytes is
    // reported, so the signature's length is checked before the manifest is decoded. Format 2 wins
    // over the other product, the product over version "x", the version over an http address, the
    // address over a bad sha256, and that over size 0. Files of other platforms are checked as
    // well: "mac" fails the answer although linux-x64 is fine. A manifest with one added space is
    // the same JSON but not the bytes signed.
    const Case cases[] = {
        {"second value after the envelope", s.envelope(good) + " {}", not_readable("")},
        {"unknown envelope key", R"({"manifest": "", "key": "k", "signature": "", "extra": 1})", not_readable("")},
        {"key differs in case", s.envelope(good, "Release-1"), UpdateError::of(K::UnknownKey)},
        {"signature not base64", with(m64, "release-1", "!!!!"), UpdateError::of(K::BadSignature)},
        {"signature of 63 bytes", with("!", "release-1", base64(std::string(63, 'x'))), UpdateError::of(K::BadSignature)},
        {"signature of 65 bytes", with("!", "release-1", base64(std::string(65, 'x'))), UpdateError::of(K::BadSignature)},
        {"manifest without padding", with(unpadded, "release-1", sig), not_readable("manifest is not base64")},
        {"signature of other bytes", with(base64(good + " "), "release-1", sig), UpdateError::of(K::BadSignature)},
        {"manifest with an extra key", s.envelope(manifest("1.2.2", "", R"("extra": true, )")), not_readable("")},
        {"format 2", s.envelope(R"({"format": 2, "product": "other", "version": "x", "files": {}})"),
         not_readable("format 2")},
        {"other product", s.envelope(R"({"format": 1, "product": "Zorvik-tavel", "version": "x", "files": {}})"),
         UpdateError::of(K::OtherProduct)},
        {"bad version", s.envelope(manifest("1.02.3", fmt::format(R"({{"a": {}}})", asset("http://x", "x", "0")))), not_readable("version 1.02.3")},
        {"plain HTTP under another platform",
         s.envelope(manifest("1.2.2", fmt::format(R"({{"linux-x64": {}, "mac": {}}})", asset(),
                                                 asset("http://dl.example/z", "x")))),
         UpdateError::of(K::NotSecure)},
        {"plain loopback HTTP with the flag",
         s.envelope(manifest("1.2.2", fmt::format(R"({{"a": {}}})", asset("http://127.0.0.1:1/z", "x")))),
         not_readable("sha256"), true},
        {"upper-case sha256", s.envelope(manifest("1.2.2", fmt::format(R"({{"a": {}}})", asset("https://x", std::string(64, 'A'), "0")))),
         not_readable("sha256")},
        {"sha256 of 63", s.envelope(manifest("1.2.2", fmt::format(R"({{"a": {}}})", asset("https://x", std::string(63, 'a'))))),
         not_readable("sha256")},
        {"sha256 of 65", s.envelope(manifest("1.2.2", fmt::format(R"({{"a": {}}})", asset("https://x", std::string(65, 'a'))))),
         not_readable("sha256")},
        {"size 0", s.envelope(manifest("1.2.2", fmt::format(R"({{"a": {}}})", asset("https://x", kSha, "0")))),
         not_readable("size")},
        {"size 2^31 + 1", s.envelope(manifest("1.2.2", fmt::format(R"({{"a": {}}})", asset("https://x", kSha, too_big)))),
         not_readable("size")},
        {"negative size", s.envelope(manifest("1.2.2", fmt::format(R"({{"a": {}}})", asset("https://x", kSha, "-1")))),
         not_readable("")},
    };
    for (const Case& c : cases) {
        auto error = judged_error(c.body, c.loopback);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->kind, c.error.kind) << c.name << ": " << to_string(*error);
        if (!c.error.text.empty()) {
            EXPECT_EQ(error->text, c.error.text) << c.name;
        }
    }
    // 2^31 = 2147483648 is the last size taken; the table refuses the next one.
    auto largest = s.judge(s.envelope(manifest("1.2.2", fmt::format(R"({{"linux-x64": {}}})", asset("https://x", kSha, big)))));
    ASSERT_TRUE(largest && *largest);
    EXPECT_EQ((*largest)->asset.size, std::uint64_t{1} << 31);
}

TEST(RecordReaders, MessagesNameTheKeyAndWhere) {
    auto unknown = read_manifest("{\n  \"format\": 1,\n  \"colour\": 2}");
    ASSERT_FALSE(unknown);
    // Lines and columns count from 1: the quote of "colour" follows two spaces on the third line.
    EXPECT_EQ(unknown.error(), "unknown field \"colour\" at line 3 column 3");
    auto missing = read_envelope(R"({"manifest": "", "key": ""})");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("missing field \"signature\"")) << missing.error();
    // Manifest and signature are missing too, but the duplicate is what gets reported.
    auto twice = read_envelope(R"({"key": "", "key": ""})");
    ASSERT_FALSE(twice);
    EXPECT_TRUE(twice.error().starts_with("duplicate field \"key\"")) << twice.error();
    auto typed = read_manifest(R"({"format": 1.5})");
    ASSERT_FALSE(typed);
    EXPECT_TRUE(typed.error().starts_with("invalid type: float, expected an unsigned integer for \"format\""))
        << typed.error();
    // 4294967296 is 2^32, one more than 32 bits hold; the other fields are present, so the range
    // alone fails it.
    EXPECT_FALSE(read_manifest(R"({"format": 4294967296, "product": "", "version": "", "files": {}})"));
    EXPECT_TRUE(read_envelope(" \t\r\n{\"manifest\": \"\", \"key\": \"\", \"signature\": \"\"} \r\n\t"));
    // The array form needs exactly three items; two or four are refused.
    EXPECT_TRUE(read_envelope(R"(["", "", ""])"));
    EXPECT_FALSE(read_envelope(R"(["", ""])"));
    EXPECT_FALSE(read_envelope(R"(["", "", "", ""])"));
}

}  // namespace
}  // namespace shell::update
