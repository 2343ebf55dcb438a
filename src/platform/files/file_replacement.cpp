/*
 * Replaces files by renaming a finished one over the target. move_into_place tries a plain rename
 * and, when the two paths lie on different file systems, goes through copy_to_temporary_file to
 * get a copy in the target's folder that can be renamed. A TemporaryFile unlinks its path on
 * destruction until keep is called, so an early return also removes a partial copy. Errors are
 * built from errno, which has to be read before another call can change it.
 */
#include "platform/files/file_replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/files/regular_file.h"

namespace platform::files {
namespace {

namespace fs = std::filesystem;

std::unexpected<common::IoError> last_error() {
    return std::unexpected(common::IoError::from_errno(errno));
}

uint64_t system_seed() {
    uint64_t seed = 0;
    ssize_t n;
    do {
        n = ::getrandom(&seed, sizeof seed, 0);
    } while (n < 0 && errno == EINTR);
    // The fallback mixes the process ID into the upper half, so two processes that read the same
    // clock value still get different seeds.
    if (n != static_cast<ssize_t>(sizeof seed)) {
        // Names need not be secret: exclusive creation keeps a guessed name harmless.
        seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<uint64_t>(::getpid()) << 32);
    }
    return seed;
}

// splitmix64: every state, zero included, gives a well-spread output.
uint64_t next_random(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::expected<void, common::IoError> fsync_path(const fs::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return last_error();
    int rc = ::fsync(fd);
    // Saved before close, which may set errno itself.
    int code = errno;
    ::close(fd);
    if (rc != 0)
        return std::unexpected(common::IoError::from_errno(code));
    return {};
}

}  // namespace

std::expected<void, common::IoError> take_owner_and_mode(OutputFile& file, const struct stat& original) {
    // Only a privileged process can hand the file on; anyone else keeps it. The owner goes first,
    // as a change of owner may clear the permission bits.
    if (original.st_uid != ::geteuid() || original.st_gid != ::getegid())
        (void)file.set_owner(original.st_uid, original.st_gid);
    // The mask drops the file type and keeps the set-ID and sticky bits: 0100644 becomes 0644.
    return file.set_permissions(original.st_mode & 07777);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), file_(std::move(other.file_)), kept_(other.kept_) {
    // Both objects would otherwise unlink the same path; only the new one may still do so.
    other.kept_ = true;
}

TemporaryFile::~TemporaryFile() {
    if (file_.is_open())
        (void)file_.close();
    if (!kept_)
        ::unlink(path_.c_str());
}

TemporaryNames::TemporaryNames() : state_(system_seed()) {}

std::string TemporaryNames::next() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The fourth draw follows the third name that was taken.
    if (++drawn_ == 4)
        state_ = system_seed();
    uint64_t bits = next_random(state_);
    std::string name = ".";
    // Each round takes one base-62 digit, lowest first: bits of 125 give 125 % 62 = 1, a 'B', then
    // 125 / 62 = 2, a 'C'.
    for (int i = 0; i < 6; ++i) {
        name.push_back(kAlphabet[bits % 62]);
        bits /= 62;
    }
    name += ".tmp";
    return name;
}

std::expected<TemporaryFile, common::IoError> create_temporary_file(const fs::path& folder) {
    TemporaryNames names;
    return create_temporary_file(folder, [&] { return names.next(); });
}

std::expected<TemporaryFile, common::IoError> create_temporary_file(
    const fs::path& folder, const std::function<std::string()>& next_name) {
    for (uint32_t attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        fs::path path = folder / next_name();
        auto file = OutputFile::create_new(path);
        if (file)
            return TemporaryFile(std::move(path), std::move(*file));
        // Only a taken name is worth another draw; a missing folder would fail the same way for
        // the next one.
        if (file.error().code != EEXIST)
            return std::unexpected(std::move(file.error()));
    }
    return std::unexpected(common::IoError{EEXIST, kTooManyTemporaryFiles});
}

std::expected<TemporaryFile, common::IoError> copy_to_temporary_file(const fs::path& from,
                                                                     const fs::path& folder) {
    // A FIFO would never end the copy and a device could fill the disk: regular files only.
    auto in = RegularFile::open(from);
    if (!in)
        return std::unexpected(std::move(in.error()));
    auto temp = create_temporary_file(folder);
    if (!temp)
        return std::unexpected(std::move(temp.error()));
    if (auto set = take_owner_and_mode(temp->file(), in->info()); !set)
        return std::unexpected(std::move(set.error()));
    uint8_t buffer[1 << 16];
    // The loop runs until a read returns nothing, not up to the size seen at open, so bytes
    // appended meanwhile are copied too.
    for (uint64_t at = 0;;) {
        auto n = in->read_at(at, buffer, sizeof buffer);
        if (!n)
            return std::unexpected(std::move(n.error()));
        if (*n == 0)
            break;
        if (auto written = temp->file().write_all({buffer, *n}); !written)
            return std::unexpected(std::move(written.error()));
        at += *n;
    }
    if (auto flushed = temp->file().flush(); !flushed)
        return std::unexpected(std::move(flushed.error()));
    // Closed here because the destructor would drop the error.
    if (auto closed = temp->file().close(); !closed)
        return std::unexpected(std::move(closed.error()));
    // The move marks *temp as kept, so its destruction on return leaves the file for the caller.
    return std::move(*temp);
}

fs::path folder_of(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::expected<void, common::IoError> flush_file(const fs::path& path) {
    return fsync_path(path, 0);
}

void flush_folder(const fs::path& folder) {
    (void)fsync_path(folder, O_DIRECTORY);
}

std::expected<void, common::IoError> move_into_place(const fs::path& finished, const fs::path& target) {
    fs::path folder = folder_of(target);
    if (::rename(finished.c_str(), target.c_str()) == 0) {
        flush_folder(folder);
        return {};
    }
    if (errno != EXDEV)
        return last_error();

    auto copy = copy_to_temporary_file(finished, folder);
    if (!copy)
        return std::unexpected(std::move(copy.error()));
    // On failure the error is built from errno before the copy's destructor unlinks the temporary
    // file.
    if (::rename(copy->path().c_str(), target.c_str()) != 0)
        return last_error();
    // The temporary name is free again after the rename; without this the destructor would unlink
    // whatever another writer has since created under it.
    copy->keep();
    // The folder is flushed before the finished file goes, so the original is not removed ahead of
    // the attempt to make the new entry last.
    flush_folder(folder);
    ::unlink(finished.c_str());
    return {};
}

}  // namespace platform::files
