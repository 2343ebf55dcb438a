/*
 * Feeds arbitrary bytes to decode_request as one body, ignoring whether it decodes.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "muxling/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)muxling::decode_request(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
