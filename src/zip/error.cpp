/*
 * Builds the I/O error that carries the system's error along with its message, and gives errors
 * and their kinds as text.
 */
#include "zip/error.h"

namespace zip {

Error Error::io_error(common::IoError error, std::string text) {
    return Error{ErrorKind::Io, std::move(text), std::move(error)};
}

std::string to_string(const Error& error) {
    return error.text;
}

std::string_view kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Io:
            return "Io";
        case ErrorKind::NotAnArchive:
            return "NotAnArchive";
        case ErrorKind::Damaged:
            return "Damaged";
        case ErrorKind::Unsupported:
            return "Unsupported";
        case ErrorKind::Limit:
            return "Limit";
        case ErrorKind::Invalid:
            return "Invalid";
    }
    // Reached only by a value outside the enum. Without a default branch, compilers can warn when
    // a new kind is not handled.
    return "Damaged";
}

}  // namespace zip
