/*
 * Replaces a file by building the new content in a temporary file beside it and handing that file
 * to replace_file. write_file_atomically drives the steps: resolve the target, create the
 * temporary file, let the producer fill its descriptor, flush, copy the old mode, optionally write
 * a backup, close, replace. TemporaryFile owns both the descriptor and the name, so an early
 * return cleans up through its destructor until close_and_keep succeeds; after that the caller
 * must call remove on failure. The only state shared between calls is the stage hook, which is
 * called between the steps.
 */
#include "tavel_app/document/package/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>

#include "tavel_app/document/project_files.h"

namespace tavel_app::document::package {
namespace {

namespace fs = std::filesystem;

constexpr int kTemporaryNameTries = 65'536;
constexpr std::string_view kNameAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Atomic because the hook may be set on one thread while another is writing; null means no hook.
std::atomic<WriteStageHook> g_stage_hook{nullptr};

// Reads errno at once, so it has to be called directly after the failed system call, before
// anything else can overwrite the value.
std::unexpected<common::IoError> errno_error() {
    return std::unexpected(common::IoError::from_errno(errno));
}

std::unexpected<common::IoError> error_of(const std::error_code& code) {
    return std::unexpected(common::IoError::from_errno(code.value()));
}

// Six letters or digits from the system's random source, without modulo bias.
std::expected<std::string, common::IoError> random_name() {
    std::string name;
    while (name.size() < 6) {
        std::array<uint8_t, 16> bytes{};
        // May deliver fewer bytes than asked for, so only the first n are used and the outer loop
        // draws again until six characters are found. Byte 65 gives 65 % 62 = 3, the letter D;
        // byte 250 is skipped.
        ssize_t n = ::getrandom(bytes.data(), bytes.size(), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno_error();
        }
        for (ssize_t i = 0; i < n && name.size() < 6; ++i) {
            // 248 = 4 x 62: larger bytes would favour the first letters.
            if (bytes[i] < 248)
                name.push_back(kNameAlphabet[bytes[i] % kNameAlphabet.size()]);
        }
    }
    return name;
}

// A bare file name such as "a.txt" has an empty parent path; "." then stands for the current
// folder.
fs::path folder_of(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The target a save replaces: a symbolic link is resolved to the file it points to.
std::expected<fs::path, common::IoError> resolve_target(const fs::path& target) {
    struct stat info {};
    // A target that cannot be examined, such as one that does not exist yet, is passed on
    // unchanged so that a new file can be created. A link that leads nowhere fails in canonical
    // below instead.
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return target;
    std::error_code code;
    fs::path resolved = fs::canonical(target, code);
    if (code)
        return error_of(code);
    return resolved;
}

// The old file's content as a new file beside it, then renamed onto the backup name. Renaming
// replaces whatever stands under that name (a planted link included) instead of writing through it.
std::expected<void, common::IoError> write_backup(const fs::path& old_file, const fs::path& folder) {
    int in = ::open(old_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0)
        return errno_error();
    // Closes the source on every return below. The error value is built before this destructor
    // runs, so closing cannot change the errno it reports.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    // Taken from the open descriptor, so the mode belongs to the same file whose bytes are copied.
    struct stat info {};
    if (::fstat(in, &info) != 0)
        return errno_error();

    auto temp = TemporaryFile::create(folder);
    if (!temp)
        return std::unexpected(std::move(temp.error()));
    std::array<uint8_t, 1 << 16> buffer{};
    while (true) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno_error();
        }
        if (n == 0)
            break;
        // Returning here leaves the temporary file unkept, so its destructor deletes the partial
        // copy.
        if (auto ok = write_all(temp->fd(), std::span(buffer.data(), static_cast<size_t>(n))); !ok)
            return ok;
    }
    (void)::fchmod(temp->fd(), info.st_mode & 07777);
    if (auto ok = temp->flush(); !ok)
        return ok;
    if (auto ok = temp->close_and_keep(); !ok) {
        temp->remove();
        return ok;
    }
    const fs::path backup = backup_path(old_file);
    struct stat backup_info {};
    // lstat looks at the name itself, so a link under the backup name counts as existing even when
    // it leads nowhere.
    const bool backup_existed = ::lstat(backup.c_str(), &backup_info) == 0;
    if (auto ok = replace_file(temp->path(), backup, backup_existed); !ok) {
        temp->remove();
        return ok;
    }
    return {};
}

}  // namespace

std::expected<TemporaryFile, common::IoError> TemporaryFile::create(const fs::path& folder) {
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        auto name = random_name();
        if (!name)
            return std::unexpected(std::move(name.error()));
        fs::path path = folder / ("." + *name + ".tmp");
        // O_EXCL makes creation fail with EEXIST when the name is taken, even by a link. The mode
        // 0666 is narrowed by the process umask, and a new target keeps the result.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
            return TemporaryFile(std::move(path), fd);
        // Only a taken name is worth another draw; other errors, such as a missing folder, end the
        // search at once.
        if (errno != EEXIST)
            return errno_error();
    }
    return std::unexpected(common::IoError{EEXIST, "too many temporary files exist"});
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), kept_(other.kept_) {
    // The moved-from object must neither close the descriptor nor delete the file, so it is left
    // with no descriptor and marked as kept.
    other.fd_ = -1;
    other.kept_ = true;
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!kept_)
        ::unlink(path_.c_str());
}

std::expected<void, common::IoError> TemporaryFile::flush() {
    if (::fsync(fd_) != 0)
        return errno_error();
    return {};
}

std::expected<void, common::IoError> TemporaryFile::close_and_keep() {
    int rc = ::close(fd_);
    // Cleared before the result is checked: Linux releases the descriptor even when close reports
    // an error, and a second close could hit a descriptor opened meanwhile by another thread. On
    // failure kept_ stays false, so the file is still due for deletion.
    fd_ = -1;
    if (rc != 0)
        return errno_error();
    kept_ = true;
    return {};
}

void TemporaryFile::remove() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    ::unlink(path_.c_str());
    // Keeps the destructor from unlinking the name a second time, when it could already belong to
    // another file.
    kept_ = true;
}

std::expected<void, common::IoError> write_all(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno_error();
        }
        // A write may take only part of the bytes: if 4 of 10 are written, the next round starts
        // at the fifth byte with 6 left. An empty span succeeds without a write.
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return {};
}

std::expected<void, common::IoError> write_file_atomically(const fs::path& target,
                                                           const FileProducer& produce,
                                                           AtomicWriteOptions options) {
    auto resolved = resolve_target(target);
    if (!resolved)
        return std::unexpected(std::move(resolved.error()));
    // The temporary file has to share the target's folder because a rename works only within one
    // file system.
    const fs::path folder = folder_of(*resolved);

    struct stat old {};
    const bool existed = ::stat(resolved->c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return std::unexpected(common::IoError{EISDIR, "the target is a folder"});
    // Replacing by rename needs write permission on the folder, not on the file, so a read-only
    // file has to be refused explicitly. Mode 0444 is refused; 0644 passes.
    if (existed && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return std::unexpected(common::IoError{EACCES, "the file is read-only"});

    auto temp = TemporaryFile::create(folder);
    if (!temp)
        return std::unexpected(std::move(temp.error()));
    if (auto ok = produce(temp->fd()); !ok)
        return ok;
    if (auto ok = temp->flush(); !ok)
        return ok;
    reach_write_stage(WriteStage::TemporaryFlushed);
    if (existed) {
        // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
        // 0100644 becomes 0644.
        if (::fchmod(temp->fd(), old.st_mode & 07777) != 0)
            return errno_error();
        // Only the owner or a privileged process can hand the file on; anyone else keeps it.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(temp->fd(), old.st_uid, old.st_gid);
    }
    // Has to come before the replacement, while the target's name still leads to the old content.
    // A failed backup ends the save with the target untouched.
    if (existed && options.backup) {
        if (auto ok = write_backup(*resolved, folder); !ok)
            return ok;
        reach_write_stage(WriteStage::BackupWritten);
    }
    // Closed before the replacement so that an error reported by close still leaves the old file
    // in place. From here on the destructor no longer deletes the file.
    if (auto ok = temp->close_and_keep(); !ok) {
        temp->remove();
        return ok;
    }
    if (auto ok = replace_file(temp->path(), *resolved, existed); !ok) {
        // rename(2) either happened or left the target alone, so the temporary file is only a
        // leftover here, never the last copy of the project.
        temp->remove();
        return ok;
    }
    reach_write_stage(WriteStage::FilePlaced);
    return {};
}

std::expected<void, common::IoError> write_file_atomically(const fs::path& target,
                                                           std::span<const uint8_t> bytes) {
    // The span is captured without copying; that is enough because the producer runs before this
    // call returns. No backup is made, as the options keep their default.
    return write_file_atomically(target, [bytes](int fd) { return write_all(fd, bytes); });
}

void set_write_stage_hook(WriteStageHook hook) {
    g_stage_hook.store(hook);
}

void reach_write_stage(WriteStage stage) {
    // Loaded once, so the null test and the call see the same hook even if it is replaced in
    // between.
    if (WriteStageHook hook = g_stage_hook.load())
        hook(stage);
}

}  // namespace tavel_app::document::package
