/*
 * Turns an application identifier and a few root folders into the set of meeting paths by
 * computing text and looking at the disk. The home folder is normalised first, because the socket
 * name contains a digest of the ai folder's text. The socket then goes to the first of three
 * places that passes its test, and the result has either `socket` or `socket_record` set, not
 * both.
 */
#include "shell/ai/paths.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fmt/format.h>

#include "platform/folders/folders.h"
#include "platform/local_socket/local_socket.h"

namespace shell::ai {

// Different identifiers can come out alike: "a_b" and "a-b" both give "a-b". The socket names
// still differ, because the digest covers the ai folder, which holds the identifier as it was
// given. "é" is the bytes C3 A9: C3 writes the "-" and the inner loop skips A9.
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
    // The zero byte marks where the uid ends; neither a decimal number nor a path can contain one.
    input += '\0';
    input += ai_folder.native();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    std::string hex;
    for (int i = 0; i < 8; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

bool is_private_folder(const std::filesystem::path& folder) {
    struct stat st {};
    // The mask leaves out the set-id and sticky bits, so those do not matter. A folder that does
    // not exist makes lstat fail and gives false.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

AiConnectPaths locate_ai_connect_in(std::string_view app_id, const MeetingPlaces& places) {
    AiConnectPaths p;
    // The digest below is of the path's text: "/home/u", "/home//u" and a link to it must agree.
    std::error_code error;
    // Unlike canonical, this accepts a path whose last parts do not exist yet.
    std::filesystem::path home = std::filesystem::weakly_canonical(places.home, error);
    if (error || home.empty())
        home = places.home.lexically_normal();
    p.ai_folder = home / ".local" / "share" / app_id / "ai";
    p.secret_file = p.ai_folder / "secret";
    p.lock_file = p.ai_folder / "endpoint.lock";
    const std::string name = fmt::format("{}-ai-{}.sock", cleaned_app_id(app_id), user_folder_digest(p.ai_folder));
    const std::string uid = std::to_string(::geteuid());
    const std::filesystem::path runtime = places.runtime_root / uid;
    p.socket_name = name;
    if (is_private_folder(runtime)) {
        p.socket = runtime / name;
    } else if ((p.ai_folder / name).native().size() <= platform::local_socket::kMaxPathBytes) {
        p.socket = p.ai_folder / name;
    } else {
        // A fixed name in the shared folder could be taken first by another user.
        p.socket_record = p.ai_folder / kSocketRecord;
        p.socket_folder_prefix = places.temporary_root / fmt::format("{}-{}-", cleaned_app_id(app_id), uid);
    }
    return p;
}

std::optional<AiConnectPaths> locate_ai_connect(std::string_view app_id) {
    const auto home = platform::folders::home();
    if (!home)
        return std::nullopt;
    return locate_ai_connect_in(app_id, MeetingPlaces{*home});
}

}  // namespace shell::ai
