#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/http_client.h"

namespace shell::update {

// Whether an address may be fetched: HTTPS, or plain HTTP to this computer's loopback host when
// allowed (and then with no user part that could send the request elsewhere).
bool check_url(bool allow_plain_loopback, std::string_view url);

// The HTTPS client of update checks and model downloads, with the flag it was made with.
struct WebAgent {
    std::shared_ptr<const platform::http::Agent> agent;
    bool allow_plain_loopback = false;
};

WebAgent make_web_agent(std::string user_agent, bool allow_plain_loopback);

// 64 lower-case hexadecimal digits, high half of each byte first.
std::string hex_lower_32(const std::array<uint8_t, 32>& digest);

}  // namespace shell::update
