/*
 * Leaves a short note on disk when the process dies and tells later whether that note has been
 * reported. install_crash_note prepares the paths and first line, then installs the handlers for
 * fatal stops, signals and std::terminate; each of them builds a location and goes through
 * write_note, which works once per process. At a later start untold_crash_note compares the note's
 * stamp with the stored one, and mark_crash_note_told stores the present stamp.
 */
#include "shell/logs/crash_note.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <sys/stat.h>

#include "common/fatal.h"
#include "platform/files/regular_file.h"
#include "platform/files/write_file_atomically.h"
#include "shell/app/folders.h"
#include "shell/app/unscramble.h"

namespace shell::logs {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handlers need is made at set-up: they only format into fixed buffers and call
// open, write, rename and close, so a crash inside the allocator still leaves a note.
struct Prepared {
    char note[4096];
    char temporary[4096];
    char first_line[128];
    std::size_t first_line_length = 0;
    // Indexed like kSignals, so on_signal finds the earlier action by the signal's place in that
    // list.
    struct sigaction previous[std::size(kSignals)] {};
    std::terminate_handler previous_terminate = nullptr;
};
// Never freed once set, because a handler may need it at any later moment of the process.
Prepared* g_prepared = nullptr;
// Keeps the first note: when on_terminate has written one and abort then raises SIGABRT, on_signal
// comes to write_note again and must not replace the exception's text.
std::atomic<bool> g_written{false};

// Text beyond 2048 bytes is dropped silently. No terminating null is added, so readers must use
// length.
struct Buffer {
    char text[2048];
    std::size_t length = 0;
    void add(std::string_view s) {
        for (char c : s)
            if (length < sizeof text)
                text[length++] = c;
    }
    // Digits are found lowest first and added in reverse: 26 in base 16 yields a, then 1, and
    // reads 1a. The do loop runs once even for 0, which gives a single 0. The base can be at most
    // 16, the number of digits in kHex.
    void add_number(unsigned long long n, int base = 10) {
        char digits[32];
        int count = 0;
        do {
            digits[count++] = kHex[n % base];
            n /= base;
        } while (n && count < 32);
        while (count)
            add(std::string_view(&digits[--count], 1));
    }
};

// Combines each byte with the next keystream byte and writes two hex digits, high half first. The
// state starts from the seed on every call, so decode_location can undo a line without knowing
// what came before.
void scrambled_hex(std::string_view location, Buffer& out) {
    std::uint64_t state = kCrashNoteSeed;
    for (char c : location) {
        const unsigned char b = static_cast<unsigned char>(c) ^ keystream_byte(state);
        out.add(std::string_view(&kHex[b >> 4], 1));
        out.add(std::string_view(&kHex[b & 15], 1));
    }
}

// Async-signal-safe: fixed buffers, open, write, rename, close.
void write_note(std::string_view location, std::string_view message) {
    // The exchange lets a single caller through even when two threads crash together. g_prepared
    // is tested first, so a call before set-up does not use up the one chance.
    if (!g_prepared || g_written.exchange(true))
        return;
    Buffer note;
    note.add(std::string_view(g_prepared->first_line, g_prepared->first_line_length));
    scrambled_hex(location, note);
    note.add("\n");
    note.add(message.empty() ? std::string_view("non-string panic payload") : message);
    note.add("\n");
    // Writing under the temporary name means that a failed open leaves the earlier note as it was.
    // O_NOFOLLOW makes the open fail when that name is a symbolic link.
    int fd = ::open(g_prepared->temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    (void)!::write(fd, note.text, note.length);
    ::close(fd);
    (void)::rename(g_prepared->temporary, g_prepared->note);
}

void on_fatal(std::string_view invariant, const std::source_location& where) {
    Buffer location;
    location.add(where.file_name());
    location.add(":");
    location.add_number(where.line());
    location.add(":");
    location.add_number(where.column());
    write_note(std::string_view(location.text, location.length), invariant);
}

void on_terminate() {
    std::string message;
    // An exception_ptr gives no direct access to its exception, so it is thrown again to reach
    // what(). Other types leave the message empty, and write_note then puts in its fallback text.
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
        }
    }
    write_note("std::terminate", message);
    if (g_prepared && g_prepared->previous_terminate)
        g_prepared->previous_terminate();
    std::abort();
}

void on_signal(int signal, siginfo_t* info, void* context) {
    Buffer location;
    // sigabbrev_np leaves off the prefix: for SIGSEGV it returns SEGV.
    location.add(sigabbrev_np(signal) ? "SIG" : "signal ");
    if (const char* name = sigabbrev_np(signal))
        location.add(name);
    location.add(" at 0x");
    location.add_number(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16);
    write_note(std::string_view(location.text, location.length), sigdescr_np(signal) ? sigdescr_np(signal) : "");
    // The earlier handler, or the default action, takes its ordinary course.
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != signal)
            continue;
        const struct sigaction& before = g_prepared->previous[i];
        // A handler of this kind is called directly, so it gets the original info and context; a
        // signal raised anew would carry different ones.
        if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
            ::sigaction(signal, &before, nullptr);
            before.sa_sigaction(signal, info, context);
            return;
        }
        ::sigaction(signal, &before, nullptr);
        ::raise(signal);
        // The signal stays blocked while this handler runs, so the raised one arrives after the
        // return and meets the restored action.
        return;
    }
}

}  // namespace

// Builds the same three lines as write_note, so a change of layout must be made in both. The
// location passes through a 2048-byte Buffer at two digits a byte, which leaves room for 1024
// bytes of it.
std::string crash_note_text(std::string_view version, long pid, std::string_view location, std::string_view message) {
    Buffer line;
    scrambled_hex(location, line);
    std::string text(version);
    text += ' ';
    text += std::to_string(pid);
    text += '\n';
    text.append(line.text, line.length);
    text += '\n';
    text += message.empty() ? std::string_view("non-string panic payload") : message;
    text += '\n';
    return text;
}

// Takes the digits in pairs and ignores a last odd one, so five digits give two bytes. strtoul
// reads a pair with no hex digit as 0 and reports no error here.
std::string decode_location(std::string_view hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::strtoul(std::string(hex.substr(i, 2)).c_str(), nullptr, 16)));
    return unscramble(bytes.data(), bytes.size(), kCrashNoteSeed);
}

namespace {

// What tells one note from another: the file's identity and last write with the note's first
// line. Every crash writes a new file and renames it over the old one, so two notes never share
// the stamp, even from the same version and process id (a sandbox starts every run as pid 2).
std::optional<std::string> note_stamp(const std::filesystem::path& note) {
    struct stat info {};
    // lstat looks at a link itself, so a link is refused here like a folder or an oversized file.
    if (::lstat(note.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 64 * 1024)
        return std::nullopt;
    std::ifstream in(note, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty() || line.size() > 256)
        return std::nullopt;
    // The nanoseconds are padded to nine digits, so 5 is written as .000000005.
    return fmt::format("{} {} {}.{:09} {} {}", info.st_dev, info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
                       info.st_size, line);
}

std::optional<std::string> told_stamp(const std::filesystem::path& told) {
    auto bytes = platform::files::read_regular_file(told, 4096);
    if (!bytes)
        return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // mark_crash_note_told ends the stamp with a newline, which has to go before the two can
    // compare equal.
    if (const auto end = text.find('\n'); end != std::string::npos)
        text.resize(end);
    return text;
}

}  // namespace

std::optional<std::filesystem::path> untold_crash_note(const std::filesystem::path& data_folder) {
    const auto note = data_folder / "last-panic.txt";
    auto stamp = note_stamp(note);
    // With no readable told file told_stamp gives nullopt, which differs from a real stamp, so the
    // note counts as untold.
    if (!stamp || stamp == told_stamp(data_folder / "last-panic.told"))
        return std::nullopt;
    return note;
}

void mark_crash_note_told(const std::filesystem::path& data_folder) {
    auto stamp = note_stamp(data_folder / "last-panic.txt");
    if (!stamp)
        return;
    *stamp += '\n';
    (void)platform::files::write_file_atomically(
        data_folder / "last-panic.told",
        [&](platform::files::OutputFile& file) {
            return file.write_all(std::span(reinterpret_cast<const std::uint8_t*>(stamp->data()), stamp->size()));
        },
        platform::files::WriteOptions::replacing_link());
}

void install_crash_note(const std::filesystem::path& data_folder, std::string_view version) {
    // A second run would save this code's own handlers as the earlier ones, and they would then
    // call themselves.
    if (g_prepared)
        return;
    (void)ensure_data_folder(data_folder);
    auto* prepared = new Prepared;
    const std::string note = (data_folder / "last-panic.txt").string();
    const std::string temporary = (data_folder / "last-panic.txt.tmp").string();
    // The comparison leaves room for the null: a path of 4095 bytes still fits, one of 4096 means
    // that nothing is installed.
    if (note.size() >= sizeof prepared->note || temporary.size() >= sizeof prepared->temporary) {
        delete prepared;
        return;
    }
    std::memcpy(prepared->note, note.c_str(), note.size() + 1);
    std::memcpy(prepared->temporary, temporary.c_str(), temporary.size() + 1);
    const std::string first = std::string(version) + " " + std::to_string(::getpid()) + "\n";
    prepared->first_line_length = std::min(first.size(), sizeof prepared->first_line);
    std::memcpy(prepared->first_line, first.data(), prepared->first_line_length);
    // Set before the handlers go in, because on_signal reads it without a null check.
    g_prepared = prepared;

    // After a stack overflow the normal stack has no room for a handler, so SA_ONSTACK moves it
    // here. The memory is static because it must last as long as the handlers do.
    static std::vector<char> alternate_stack(std::max<std::size_t>(SIGSTKSZ, 64 * 1024));
    stack_t stack{};
    stack.ss_sp = alternate_stack.data();
    stack.ss_size = alternate_stack.size();
    ::sigaltstack(&stack, nullptr);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_sigaction = on_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(kSignals[i], &action, &prepared->previous[i]);
    }
    prepared->previous_terminate = std::set_terminate(on_terminate);
    common::set_fatal_hook(on_fatal);
}

}  // namespace shell::logs
