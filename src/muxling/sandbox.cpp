#include "muxling/sandbox.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

// The one process limit and more: nothing can be started, connected, traced or written.
std::expected<void, std::string> install_filter() {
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
    if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1,
                                  SCMP_A2(SCMP_CMP_MASKED_EQ, kWriteFlags, 0));
        rc < 0)
        return fail(rc);
    // The C library tries clone3 first and falls back to clone on ENOSYS; the fallback is refused.
    if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0); rc < 0)
        return fail(rc);
    if (int rc = seccomp_load(ctx); rc < 0)
        return fail(rc);
    seccomp_release(ctx);
    return {};
}

bool read_whole_file(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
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

std::expected<void, std::string> apply_job_sandbox() {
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
    return install_filter();
}

int sandbox_self_test(const char* must_read, const char* must_not_read) {
    if (!apply_job_sandbox())
        return 3;
    const bool first = read_whole_file(must_read);
    const bool second = read_whole_file(must_not_read);
    const bool connected = connect_discard_port();
    return (!first || second || connected) ? 1 : 0;
}

}  // namespace muxling
