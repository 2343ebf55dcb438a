#pragma once

#include <string>

namespace common {

// An operating-system I/O error: the errno value (0 for an error that carries only a text, the
// "other" kind) and its own display text.
struct IoError {
    int code = 0;
    std::string text;

    static IoError from_errno(int code);
    // An error of kind "other" whose text is given, e.g. a media error passed through an
    // interface that only carries I/O errors.
    static IoError other(std::string text);

    bool operator==(const IoError&) const = default;
};

// "No such file or directory (os error 2)"; an "other" error shows its text alone.
std::string to_string(const IoError& error);

}  // namespace common
