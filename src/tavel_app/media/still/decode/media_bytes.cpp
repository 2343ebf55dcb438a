/*
 * Reads a whole regular file into memory, capped at kMaxStillFileBytes, and turns each kind of
 * failure from the platform reader into a message string.
 */
#include "platform/files/regular_file.h"
#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::still::decode {

std::expected<std::vector<uint8_t>, std::string> read_media_bytes(const std::filesystem::path& path) {
    using Kind = platform::files::ReadAllError::Kind;
    auto bytes = platform::files::read_regular_file(path, kMaxStillFileBytes);
    if (bytes)
        return std::move(*bytes);
    switch (bytes.error().kind) {
        case Kind::TooLarge:
        case Kind::Grew:
            return std::unexpected(std::string("the file is too large"));
        case Kind::NoMemory:
            return std::unexpected(std::string("the file does not fit in memory"));
        // Leaves the switch, because only this kind takes its text from the I/O error itself.
        case Kind::Io:
            break;
    }
    return std::unexpected(common::to_string(bytes.error().io));
}

}  // namespace tavel_app::media::still::decode
