/*
 * Finds the user's folders and the running program's path from the environment, the password
 * database and /proc. A variable counts only when it holds an absolute path; data, documents and
 * pictures otherwise fall back to a folder below home(). Where nothing usable is found the result
 * is empty, except for temporary(), which ends at /tmp.
 */
#include "platform/folders/folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace platform::folders {
namespace {

// An empty value is turned down as well, since its first character is the terminator and not a
// slash.
std::optional<std::filesystem::path> absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

// The variable's folder when it is an absolute path, else the folder below the home folder.
std::optional<std::filesystem::path> variable_or_home(const char* name, const std::filesystem::path& below_home) {
    if (auto from_env = absolute_variable(name))
        return from_env;
    auto base = home();
    if (!base)
        return std::nullopt;
    return *base / below_home;
}

}  // namespace

std::optional<std::filesystem::path> home() {
    if (auto from_env = absolute_variable("HOME"))
        return from_env;
    // getpwuid_r puts the strings in this buffer and pw_dir points into it, so it must live until
    // the path is made.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null `found`, so both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

std::optional<std::filesystem::path> data_home() {
    return variable_or_home("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> documents() {
    return variable_or_home("XDG_DOCUMENTS_DIR", "Documents");
}

std::optional<std::filesystem::path> pictures() {
    return variable_or_home("XDG_PICTURES_DIR", "Pictures");
}

std::filesystem::path temporary() {
    if (auto from_env = absolute_variable("TMPDIR"))
        return *from_env;
    return "/tmp";
}

std::optional<std::filesystem::path> program_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty())
        return std::nullopt;
    return path;
}

}  // namespace platform::folders
