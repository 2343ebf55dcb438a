#pragma once

#include <optional>
#include <string>

#include "common/io_error.h"

namespace zip {

// What went wrong, so that a caller can tell a file that is no archive from a damaged one, an
// archive over a limit, or a failing disk.
enum class ErrorKind : unsigned char {
    Io,            // the file or stream could not be read or written (`io` holds the system's error)
    NotAnArchive,  // no end record, or a central directory that cannot be read
    Damaged,       // an entry whose headers, names or data do not hold together
    Unsupported,   // an encrypted entry or an unknown compression method
    Limit,         // over one of the reader's limits, or memory that cannot be had
    Invalid,       // a writer asked for something it cannot write (bad name, name twice, finished)
};

struct Error {
    ErrorKind kind = ErrorKind::Damaged;
    // The whole message; names of entries in it are quoted ("\"a.json\" twice").
    std::string text;
    std::optional<common::IoError> io;

    static Error io_error(common::IoError error, std::string text);
    static Error not_an_archive(std::string text) { return {ErrorKind::NotAnArchive, std::move(text), {}}; }
    static Error damaged(std::string text) { return {ErrorKind::Damaged, std::move(text), {}}; }
    static Error unsupported(std::string text) { return {ErrorKind::Unsupported, std::move(text), {}}; }
    static Error limit(std::string text) { return {ErrorKind::Limit, std::move(text), {}}; }
    static Error invalid(std::string text) { return {ErrorKind::Invalid, std::move(text), {}}; }

    bool operator==(const Error&) const = default;
};

// The message itself.
std::string to_string(const Error& error);
// "Damaged", "Limit", ...
std::string_view kind_name(ErrorKind kind);

}  // namespace zip
