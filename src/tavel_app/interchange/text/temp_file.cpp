#include "tavel_app/interchange/text/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/quote.h"
#include "platform/files/write_file_atomically.h"

namespace tavel_app::interchange::text {
namespace {

namespace fs = std::filesystem;

struct WriteFailure {
    common::IoError error;
    static WriteFailure io(common::IoError e) { return {std::move(e)}; }
};

// The folder the temporary file is made in, as the writer picks it.
fs::path temporary_folder(const fs::path& target) {
    fs::path resolved = target;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path canonical = fs::canonical(target, ec);
        if (!ec)
            resolved = canonical;
    }
    fs::path folder = resolved.parent_path();
    if (folder.empty())
        folder = ".";
    return fs::absolute(folder, ec);
}

// True when what stands at the target resolves and can be looked at, so that an early failure was
// the making of the temporary file.
bool failed_at_creation(const fs::path& target) {
    std::error_code ec;
    fs::path resolved = target;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        resolved = fs::canonical(target, ec);
        if (ec)
            return false;
    }
    struct stat info {};
    return ::stat(resolved.c_str(), &info) == 0 || errno == ENOENT;
}

}  // namespace

std::expected<void, std::string> write_through_temp_file(const fs::path& target, std::string_view bytes) {
    bool content_started = false;
    auto written = platform::files::write_file_atomically(target, [&](platform::files::OutputFile& file)
                                                                      -> std::expected<void, WriteFailure> {
        content_started = true;
        const char* data = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(file.fd(), data, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return std::unexpected(WriteFailure{common::IoError::from_errno(errno)});
            }
            if (n == 0)
                return std::unexpected(WriteFailure{common::IoError::other("failed to write whole buffer")});
            data += n;
            left -= static_cast<size_t>(n);
        }
        return {};
    });
    if (written)
        return {};
    const common::IoError& error = written.error().error;
    std::string text = common::to_string(error);
    // Before the content step the writer has only resolved the target, looked at it and made the
    // temporary file; its refusals carry their own words, and what is left is the making.
    const bool refusal = error.text == platform::files::kTargetIsAFolder ||
                         error.text == platform::files::kFileIsReadOnly ||
                         error.text == "too many temporary files exist";
    if (!content_started && !refusal && error.code != 0 && failed_at_creation(target))
        text += " at path " + common::quote_debug(temporary_folder(target).string());
    return std::unexpected(std::move(text));
}

}  // namespace tavel_app::interchange::text
