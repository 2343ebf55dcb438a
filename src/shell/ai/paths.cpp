#include "shell/ai/paths.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fmt/format.h>

#include "platform/folders/folders.h"

namespace shell::ai {

std::string cleaned_app_id(std::string_view app_id) {
    std::string out;
    for (std::size_t i = 0; i < app_id.size(); ++i) {
        const auto c = static_cast<unsigned char>(app_id[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '-';
            if (c >= 0xC0)  // one "-" for a whole UTF-8 sequence
                while (i + 1 < app_id.size() && (static_cast<unsigned char>(app_id[i + 1]) & 0xC0) == 0x80)
                    ++i;
        }
    }
    return out;
}

std::string user_folder_digest(const std::filesystem::path& ai_folder) {
    std::string input = std::to_string(::geteuid());
    input += '\0';
    input += ai_folder.native();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    std::string hex;
    for (int i = 0; i < 8; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

namespace {

std::optional<std::filesystem::path> private_runtime_dir() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || dir[0] != '/')
        return std::nullopt;
    struct stat st {};
    if (::lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700)
        return std::nullopt;
    return std::filesystem::path(dir);
}

}  // namespace

std::optional<AiConnectPaths> locate_ai_connect(std::string_view app_id) {
    const auto data = platform::folders::data_home();
    if (!data)
        return std::nullopt;
    AiConnectPaths p;
    p.ai_folder = *data / app_id / "ai";
    p.secret_file = p.ai_folder / "secret";
    p.lock_file = p.ai_folder / "endpoint.lock";
    const std::string name = fmt::format("{}-ai-{}.sock", cleaned_app_id(app_id), user_folder_digest(p.ai_folder));
    p.socket = private_runtime_dir().value_or(p.ai_folder) / name;
    return p;
}

}  // namespace shell::ai
