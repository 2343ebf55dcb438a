/*
 * Turns the error of a refused document into one line of text: a prefix chosen by its kind, then
 * the message.
 */
#include "document/document_error.h"

#include <fmt/format.h>

namespace document {

std::string to_string(const DocumentError& error) {
    switch (error.kind) {
        case DocumentError::Kind::Damaged:
            return fmt::format("damaged: {}", error.message);
        case DocumentError::Kind::Limit:
            return fmt::format("over a limit: {}", error.message);
    }
    // Reached only for a kind value outside the enum.
    return error.message;
}

}  // namespace document
