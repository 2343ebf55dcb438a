#include "muxling/sandbox.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <fcntl.h>
#include <linux/landlock.h>
#include <netinet/in.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/io_error.h"

namespace muxling {
namespace {

pid_t g_parent = 0;

std::string system_text(int code) { return common::to_string(common::IoError::from_errno(code)); }

// Every file access the kernel's Landlock knows is handled and no path is granted, so nothing can
// be opened by name any more; descriptors already open stay usable. False when the kernel has no
// Landlock (too old, or left out at boot).
std::expected<bool, std::string> confine_paths() {
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 0) {
        if (errno == ENOSYS || errno == EOPNOTSUPP)
            return false;
        return std::unexpected(system_text(errno));
    }
    // Version 1 knows execute up to making symbolic links; later versions add linking across
    // folders (2), truncating (3) and device controls (5).
    std::uint64_t handled = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (abi >= 2)
        handled |= 1ull << 13;
    if (abi >= 3)
        handled |= 1ull << 14;
    if (abi >= 5)
        handled |= 1ull << 15;
    const struct {
        std::uint64_t handled_access_fs;
    } ruleset_attr{handled};
    const int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &ruleset_attr, sizeof ruleset_attr, 0));
    if (ruleset < 0)
        return std::unexpected(system_text(errno));
    const bool restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    const int error = errno;
    ::close(ruleset);
    if (!restricted)
        return std::unexpected(system_text(error));
    return true;
}

// The one process limit and more: nothing can be started, connected, traced or written. Opening
// for reading stays only when Landlock already refuses every path; without it no file opens.
std::expected<void, std::string> install_filter(bool paths_confined) {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!ctx)
        return std::unexpected(system_text(ENOMEM));
    auto fail = [&](int rc) {
        seccomp_release(ctx);
        return std::unexpected(system_text(-rc));
    };
    // Calls of another architecture (i386, x32) are refused like any unlisted call.
    if (int rc = seccomp_attr_set(ctx, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_ERRNO(EPERM)); rc < 0)
        return fail(rc);
    static constexpr int kAllowed[] = {
        SCMP_SYS(read),          SCMP_SYS(write),         SCMP_SYS(readv),         SCMP_SYS(writev),
        SCMP_SYS(close),         SCMP_SYS(fstat),         SCMP_SYS(newfstatat),    SCMP_SYS(lseek),
        SCMP_SYS(mmap),          SCMP_SYS(munmap),        SCMP_SYS(mremap),        SCMP_SYS(mprotect),
        SCMP_SYS(brk),           SCMP_SYS(madvise),       SCMP_SYS(futex),         SCMP_SYS(rt_sigreturn),
        SCMP_SYS(rt_sigprocmask), SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday),
        SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),   SCMP_SYS(getrandom),     SCMP_SYS(exit),
        SCMP_SYS(exit_group),    SCMP_SYS(getpid),        SCMP_SYS(gettid),
    };
    for (int call : kAllowed)
        if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0); rc < 0)
            return fail(rc);
    // Opening only for reading: no write access, no creating, truncating or unnamed files.
    constexpr unsigned long kWriteFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | __O_TMPFILE;
    if (paths_confined) {
        if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1,
                                      SCMP_A2(SCMP_CMP_MASKED_EQ, kWriteFlags, 0));
            rc < 0)
            return fail(rc);
    }
    // The C library tries clone3 first and falls back to clone on ENOSYS; the fallback is refused.
    if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0); rc < 0)
        return fail(rc);
    if (int rc = seccomp_load(ctx); rc < 0)
        return fail(rc);
    seccomp_release(ctx);
    return {};
}

int open_for_reading(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }

// Reads the descriptor to its end and closes it; false when it is not open or a read fails.
bool read_to_end(int fd) {
    if (fd < 0)
        return false;
    char buffer[8192];
    bool ok = true;
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
    }
    ::close(fd);
    return ok;
}

bool connect_discard_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(9);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

void remember_parent() { g_parent = ::getppid(); }

std::expected<int, std::string> apply_job_sandbox_reading(const char* readable) {
    // Whatever the parent left open (files, sockets, pipes) would outlive every rule below.
    if (::close_range(3, ~0U, 0) != 0)
        return std::unexpected(system_text(errno));
    // A peer that closes its end gives EPIPE, which ends the loop quietly, not death by signal.
    if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR)
        return std::unexpected(system_text(errno));
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return std::unexpected(system_text(errno));
    // The parent may have gone before the signal was armed; then nobody is listening.
    if (g_parent != 0 && ::getppid() != g_parent)
        ::raise(SIGKILL);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::unexpected(system_text(errno));
    const rlimit memory{4ull << 30, 4ull << 30};
    if (::setrlimit(RLIMIT_AS, &memory) != 0)
        return std::unexpected(system_text(errno));
    const rlimit no_core{0, 0};
    if (::setrlimit(RLIMIT_CORE, &no_core) != 0)
        return std::unexpected(system_text(errno));
    // The one file left to read is opened before anything can be opened no more.
    const int fd = readable ? open_for_reading(readable) : -1;
    auto fail = [fd](std::string text) {
        if (fd >= 0)
            ::close(fd);
        return std::unexpected(std::move(text));
    };
    auto confined = confine_paths();
    if (!confined)
        return fail(confined.error());
    if (auto ok = install_filter(*confined); !ok)
        return fail(ok.error());
    return fd;
}

std::expected<void, std::string> apply_job_sandbox() {
    auto applied = apply_job_sandbox_reading(nullptr);
    if (!applied)
        return std::unexpected(applied.error());
    return {};
}

int sandbox_self_test(const char* must_read, const char* must_not_read) {
    auto first = apply_job_sandbox_reading(must_read);
    if (!first)
        return 3;
    const bool first_read = read_to_end(*first);
    const bool second_read = read_to_end(open_for_reading(must_not_read));
    const bool connected = connect_discard_port();
    return (!first_read || second_read || connected) ? 1 : 0;
}

}  // namespace muxling
