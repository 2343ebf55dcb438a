// Applies the sandbox, then tries what it must forbid and what it must leave, one line each:
// the call's name and the errno it failed with (0 when it worked). The parent may leave a
// descriptor open for writing as number 7, which the sandbox must have closed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "muxling/sandbox.h"

namespace {

void report(const char* name, int error) {
    std::string line = std::string(name) + " " + std::to_string(error) + "\n";
    (void)!::write(1, line.data(), line.size());
}

int failed(long rc) { return rc < 0 ? errno : 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    if (auto ok = muxling::apply_job_sandbox(); !ok) {
        report(("sandbox " + ok.error()).c_str(), -1);
        return 3;
    }
    char* const no_args[] = {const_cast<char*>("/bin/true"), nullptr};
    report("execve", failed(::execve("/bin/true", no_args, nullptr)));
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    report("fork", failed(child));
    report("clone3", failed(::syscall(SYS_clone3, nullptr, 0)));
    report("socket", failed(::socket(AF_INET, SOCK_STREAM, 0)));
    report("open-write", failed(::open(argv[1], O_WRONLY)));
    report("open-create", failed(::open("/tmp/muxling-probe-created", O_RDONLY | O_CREAT, 0600)));
    report("ptrace", failed(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr)));
    report("kill", failed(::kill(1, 0)));
    // getpid through the x32 call numbers: another architecture's entry into the kernel.
    report("x32-getpid", failed(::syscall(0x40000000 | SYS_getpid)));
    int fd = ::open(argv[1], O_RDONLY);
    char byte;
    report("open-read", fd < 0 ? errno : failed(::read(fd, &byte, 1)));
    report("inherited-write", failed(::write(7, "x", 1)));
    void* big = ::mmap(nullptr, 5ull << 30, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    report("mmap-5g", big == MAP_FAILED ? errno : 0);
    std::string small(1 << 20, 'x');
    report("malloc-1m", small.size() == (1u << 20) ? 0 : 1);
    return 0;
}
