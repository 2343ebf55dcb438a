/*
 * Finds the program's own folders, tells whether the program runs from a temporary place, and
 * prepares folders for private files. The data folder joins the platform's data home with the
 * identifier from the installed record, so set_app must run before it or the logs folder is asked
 * for. Finding a path creates nothing; ensure_private_folder does the making and checking as a
 * separate step.
 */
#include "shell/app/folders.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/unistr.h>

#include "platform/folders/folders.h"
#include "shell/app/app_info.h"

namespace shell {
namespace {

// Full Unicode lower-casing of a path's text, component by component.
std::vector<std::string> lowered_components(const std::filesystem::path& path) {
    std::vector<std::string> parts;
    for (const auto& part : path.lexically_normal()) {
        std::string text = part.string();
        // A trailing slash gives an empty last component; keeping it would stop "/tmp/" from being
        // a prefix of "/tmp/x".
        if (text.empty() || text == ".")
            continue;
        std::string lowered;
        icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(lowered);
        parts.push_back(std::move(lowered));
    }
    return parts;
}

// Compares whole components, so /tmpfiles is not inside /tmp, while a folder is inside itself.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto p = lowered_components(path);
    const auto f = lowered_components(folder);
    // Needed before std::equal, which would otherwise read past the end of the shorter program
    // path.
    if (f.size() > p.size())
        return false;
    return std::equal(f.begin(), f.end(), p.begin());
}

// A path that cannot be resolved, such as one that does not exist, is used as given.
std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical;
}

}  // namespace

std::optional<std::filesystem::path> app_data_dir() {
    const std::string_view id = app().app_id;
    auto home = platform::folders::data_home();
    if (!home)
        return std::nullopt;
    return *home / std::string(id);
}

std::optional<std::filesystem::path> logs_dir() {
    auto data = app_data_dir();
    if (!data)
        return std::nullopt;
    return *data / "logs";
}

std::optional<std::filesystem::path> documents_folder() { return platform::folders::documents(); }

bool is_temporary_place(const std::filesystem::path& program, const std::filesystem::path& temporary) {
    if (program.string().find("/AppTranslocation/") != std::string::npos)
        return true;
    if (inside(program, temporary))
        return true;
    // Resolving both sides catches a temporary folder reached through a link, where the two
    // spellings differ.
    return inside(canonical_or_given(program), canonical_or_given(temporary));
}

bool runs_from_temporary_place() {
    auto program = platform::folders::program_path();
    if (!program)
        return false;
    return is_temporary_place(*program, platform::folders::temporary());
}

std::expected<void, common::IoError> ensure_private_folder(const std::filesystem::path& folder, FollowLink follow) {
    std::error_code error;
    // The error is not looked at here: if the parent is still missing, the mkdir below fails and
    // reports it.
    std::filesystem::create_directories(folder.parent_path(), error);
    // An existing name is no failure yet; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(common::IoError::from_errno(errno));
    struct stat info {};
    // lstat describes a link itself, where stat would already describe its target.
    if (::lstat(folder.c_str(), &info) != 0)
        return std::unexpected(common::IoError::from_errno(errno));
    if (S_ISLNK(info.st_mode) && follow == FollowLink::No)
        return std::unexpected(common::IoError::other("the folder is a link: " + folder.string()));
    if (S_ISLNK(info.st_mode)) {
        // A link the user made to a folder of their own is followed, as a linked settings file
        // is. One someone else could have planted or could change under us is not: a link of
        // another user, a folder of another user, a folder anyone may write to.
        if (info.st_uid != ::getuid())
            return std::unexpected(common::IoError::other("the folder is a link of another user: " + folder.string()));
        // From here info describes the target, so the checks after this block judge the folder
        // behind the link. A link to something other than a directory passes the next two tests
        // and ends as ENOTDIR.
        if (::stat(folder.c_str(), &info) != 0)
            return std::unexpected(common::IoError::from_errno(errno));
        if (S_ISDIR(info.st_mode) && info.st_uid != ::getuid())
            return std::unexpected(
                common::IoError::other("the folder is a link to a folder of another user: " + folder.string()));
        if (S_ISDIR(info.st_mode) && (info.st_mode & S_IWOTH) != 0)
            return std::unexpected(
                common::IoError::other("the folder is a link to a folder anyone may write to: " + folder.string()));
    }
    if (!S_ISDIR(info.st_mode))
        return std::unexpected(common::IoError::from_errno(ENOTDIR));
    if (info.st_uid != ::getuid())
        return std::unexpected(common::IoError::other("the folder belongs to another user: " + folder.string()));
    // The user's own choice of a read-only folder stands: it is refused, never made writable.
    if ((info.st_mode & S_IWUSR) == 0)
        return std::unexpected(common::IoError{EACCES, std::string(kFolderReadOnly) + folder.string()});
    // Only the owner's bits are kept and none are added: 0755 becomes 0700. A folder without group
    // or other bits needs no chmod.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), info.st_mode & 0700) != 0)
        return std::unexpected(common::IoError::from_errno(errno));
    return {};
}

}  // namespace shell
