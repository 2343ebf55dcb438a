// Bodies as a hostile peer may send them, read as both directions' messages.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/ai/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (auto m = shell::ai::decode_client_message(body))
        (void)shell::ai::encode(*m);
    if (auto m = shell::ai::decode_server_message(body))
        (void)shell::ai::encode(*m);
    return 0;
}
