#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/update/update_error.h"

namespace shell::update {

// The version this program is, and the key of its own platform in a manifest's "files".
inline constexpr std::string_view kRunningVersion = "1.2.1";
inline constexpr std::string_view kPlatformKey = "linux-x64";
// The feed's answer is read into memory whole; anything larger is not a feed.
inline constexpr std::size_t kMaxAnswerBytes = 65536;
inline constexpr std::size_t kContextPrefixBytes = 30;

struct VersionTriple {
    std::uint32_t major = 0, minor = 0, patch = 0;
    auto operator<=>(const VersionTriple&) const = default;
};

// Three dot-separated numbers of 1 to 9 ASCII digits, no leading zero; nothing else.
std::optional<VersionTriple> parse_version(std::string_view text);

// One downloadable file of a manifest.
struct Asset {
    std::string url;
    std::string sha256;
    std::uint64_t size = 0;
    bool operator==(const Asset&) const = default;
};

struct Manifest {
    std::uint32_t format = 0;
    std::string product;
    std::string version;
    std::optional<std::string> notes;
    // In byte order of the platform key; a key met twice keeps its later entry.
    std::vector<std::pair<std::string, Asset>> files;
};

// The whole answer of the feed: the manifest and its signature, both in standard base64.
struct Envelope {
    std::string manifest;
    std::string key;
    std::string signature;
};

// The record readers: every listed key once, nothing unknown, or the reader's message (which
// names the key, the line and the column). A record may also be written as an array of its
// values in field order.
std::expected<Envelope, std::string> read_envelope(std::string_view bytes);
std::expected<Manifest, std::string> read_manifest(std::string_view bytes);

// Standard base64 with its padding; unused bits must be zero. None for anything else.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// A signing key the program trusts.
struct KnownKey {
    std::string name;
    std::array<std::uint8_t, 32> key{};
};

// The known-key text: "name: base64" lines, LF or CR LF, blank and "#" lines skipped. None when a
// line breaks the form or its key is not a usable Ed25519 public key (small order included);
// text that is not UTF-8 reads as empty.
std::optional<std::vector<KnownKey>> read_known_keys(std::string_view text);

struct UpdateOffer {
    VersionTriple version;
    std::optional<std::string> notes;
    Asset asset;
    bool operator==(const UpdateOffer&) const = default;
};

// What judging needs besides the answer.
struct Judge {
    std::span<const KnownKey> keys;
    std::span<const std::uint8_t> context_prefix;  // kContextPrefixBytes
    std::string_view product_id;
    bool allow_plain_loopback = false;
};

// Judges the feed's answer step by step; the first failing step decides the error. An answer that
// offers nothing newer for this platform gives none.
std::expected<std::optional<UpdateOffer>, UpdateError> judge_answer(std::string_view body, const Judge& judge);

}  // namespace shell::update
