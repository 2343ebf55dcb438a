#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

#include "common/io_error.h"

namespace muxling {

// Standard input through a fixed read-ahead buffer, with read(2) only: no stdio, so nothing else
// in the process can consume or buffer the peer's bytes.
class InputStream {
public:
    InputStream(int fd, std::size_t capacity);
    // Fills the whole span, or fails: end of input before it is full is an "unexpected end" error.
    std::expected<void, common::IoError> read_exact(unsigned char* out, std::size_t n);

private:
    int fd_;
    std::vector<unsigned char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// Standard output through a fixed buffer, written with write(2).
class OutputStream {
public:
    OutputStream(int fd, std::size_t capacity);
    std::expected<void, common::IoError> write(std::string_view bytes);
    std::expected<void, common::IoError> flush();

private:
    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace muxling
