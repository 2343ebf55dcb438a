#include "common/io_error.h"

#include <fmt/format.h>

#include <cstring>

namespace common {

IoError IoError::from_errno(int code) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in our buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return IoError{code, fmt::format("{} (os error {})", text, code)};
}

IoError IoError::other(std::string text) { return IoError{0, std::move(text)}; }

std::string to_string(const IoError& error) { return error.text; }

}  // namespace common
