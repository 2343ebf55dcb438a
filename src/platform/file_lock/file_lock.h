#pragma once

#include <expected>
#include <filesystem>

#include "common/io_error.h"

namespace platform::file_lock {

// An open lock file holding an exclusive lock on all of it; closing it releases the lock.
class HeldLock {
public:
    HeldLock() = default;
    explicit HeldLock(int fd) : fd_(fd) {}
    HeldLock(HeldLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    HeldLock& operator=(HeldLock&& other) noexcept;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock();

    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

// Why a lock was not taken: the file could not be opened, or someone else holds it.
struct LockFailure {
    enum class Kind { Open, Taken } kind;
    common::IoError error;
};

// Opens (creating when missing, mode 0600; never truncating, never following a link) and locks the
// whole file exclusively without waiting.
std::expected<HeldLock, LockFailure> try_lock_file(const std::filesystem::path& path);

}  // namespace platform::file_lock
