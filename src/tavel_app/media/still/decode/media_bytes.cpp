#include "platform/media/regular_file.h"
#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::still::decode {

std::expected<std::vector<uint8_t>, std::string> read_media_bytes(const std::filesystem::path& path) {
    auto file = platform::media::RegularFile::open(path);
    if (!file) {
        return std::unexpected(common::to_string(file.error()));
    }
    auto size = file->size();
    if (!size) {
        return std::unexpected(common::to_string(size.error()));
    }
    if (*size > kMaxStillFileBytes) {
        return std::unexpected(std::string("the file is too large"));
    }
    // The size is the one just checked; a file that grows meanwhile is read only that far, and one
    // that shrinks gives what it still holds.
    std::vector<uint8_t> bytes(static_cast<size_t>(*size));
    auto read = file->read_at(0, bytes.data(), bytes.size());
    if (!read) {
        return std::unexpected(common::to_string(read.error()));
    }
    bytes.resize(*read);
    return bytes;
}

}  // namespace tavel_app::media::still::decode
