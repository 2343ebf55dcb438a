/*
 * Decides which addresses the updater may fetch, builds the agent that fetches them, and turns
 * update errors and digests into text. check_url takes HTTPS by its prefix alone; a plain HTTP
 * address must pass first a comparison of its leading bytes and then libcurl's URL parser. The
 * loopback flag is given both to the agent's settings and to the WebAgent, so the two agree.
 */
#include "shell/update/web.h"

#include <curl/curl.h>

#include <fmt/format.h>

#include "shell/update/update_error.h"

namespace shell::update {
namespace {

bool starts_with_at(std::string_view text, std::string_view prefix, char next) {
    return text.size() > prefix.size() && text.starts_with(prefix) && text[prefix.size()] == next;
}

// The byte rule lets "http://127.0.0.1:1@elsewhere/" through; a parser sees where it really goes.
bool really_loopback(std::string_view url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed) {
        return false;
    }
    // libcurl reads a null-terminated string, which a string_view does not promise, hence the
    // copy.
    std::string text(url);
    if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    char* part = nullptr;
    // A user part is refused whatever the host is. On success libcurl hands over an allocated
    // string, so it is freed before returning.
    if (curl_url_get(parsed.get(), CURLUPART_USER, &part, 0) == CURLUE_OK) {
        curl_free(part);
        return false;
    }
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK) {
        return false;
    }
    // Copied before curl_free releases the buffer.
    std::string host = part;
    curl_free(part);
    return host == "127.0.0.1" || host == "localhost";
}

}  // namespace

std::string to_string(const UpdateError& error) {
    using K = UpdateError::Kind;
    switch (error.kind) {
        case K::NotReadable:
            return fmt::format("the update information is not readable: {}", error.text);
        case K::UnknownKey:
            return "the update information is signed with a key this app does not know";
        case K::BadSignature:
            return "the update information's signature does not match";
        case K::OtherProduct:
            return "the update information is for another product";
        case K::NotSecure:
            return "an update file is not offered over HTTPS";
        case K::SizeMismatch:
            return "the download's size does not match the signed size";
        case K::ChecksumMismatch:
            return "the download's checksum does not match the signed checksum";
        case K::ServerStatus:
            return fmt::format("the server answered {}", error.status);
        case K::Network:
            return fmt::format("network: {}", error.text);
        case K::FileError:
            return fmt::format("file: {}", error.text);
        case K::Cancelled:
            return "cancelled";
    }
    return {};
}

bool check_url(bool allow_plain_loopback, std::string_view url) {
    constexpr std::string_view kHttps = "https://";
    if (url.size() >= kHttps.size() && url.starts_with(kHttps)) {
        return url.size() > kHttps.size();
    }
    // Both loopback prefixes are 16 bytes long, so an address that passes has at least one byte
    // after the host.
    if (!allow_plain_loopback || url.size() <= 16) {
        return false;
    }
    bool byte_rule = starts_with_at(url, "http://127.0.0.1", ':') ||
                     starts_with_at(url, "http://127.0.0.1", '/') ||
                     starts_with_at(url, "http://localhost", ':');
    return byte_rule && really_loopback(url);
}

WebAgent make_web_agent(std::string user_agent, bool allow_plain_loopback) {
    platform::http::AgentSettings settings{std::move(user_agent), allow_plain_loopback};
    return {std::make_shared<const platform::http::Agent>(std::move(settings)), allow_plain_loopback};
}

std::string hex_lower_32(const std::array<uint8_t, 32>& digest) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text(64, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        // 0xAB gives 'a' at the even place and 'b' at the odd one.
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    return text;
}

}  // namespace shell::update
