#pragma once

#include <string>

namespace document {

// Why a document was refused by the reader or the load-time checks.
struct DocumentError {
    enum class Kind : unsigned char {
        // The document does not hold together or holds impossible values.
        Damaged,
        // It is over one of the document limits.
        Limit,
    };

    Kind kind = Kind::Damaged;
    std::string message;

    static DocumentError damaged(std::string message) { return {Kind::Damaged, std::move(message)}; }
    static DocumentError limit(std::string message) { return {Kind::Limit, std::move(message)}; }

    bool operator==(const DocumentError&) const = default;
};

// "damaged: {}" or "over a limit: {}".
std::string to_string(const DocumentError& error);

}  // namespace document
