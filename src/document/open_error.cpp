/*
 * Gives each kind of OpenError its display text by visiting the variant with one overload per
 * alternative.
 */
#include "document/open_error.h"

#include <fmt/format.h>

#include "common/quote.h"

namespace document {
namespace {

struct Display {
    std::string operator()(const OpenError::Io& e) const { return common::to_string(e.error); }
    std::string operator()(const OpenError::NotAContainer&) const { return "not a project file"; }
    std::string operator()(const OpenError::WrongFormat& e) const {
        // Both names are quoted, so an empty name or one with spaces stays visible in the
        // sentence.
        return fmt::format("a project file of {}, not {}", common::quote_debug(e.found),
                           common::quote_debug(e.expected));
    }
    std::string operator()(const OpenError::TooNew& e) const {
        return fmt::format("needs a newer version (format {})", e.needs);
    }
    std::string operator()(const OpenError::Damaged& e) const { return fmt::format("damaged: {}", e.text); }
    std::string operator()(const OpenError::Limit& e) const {
        return fmt::format("over a limit: {}", e.text);
    }
    std::string operator()(const OpenError::Migration& e) const {
        return fmt::format("could not upgrade from format {}: {}", e.from, e.message);
    }
};

}  // namespace

std::string to_string(const OpenError& error) {
    // std::visit needs an overload for each alternative, so a variant member added without a text
    // in Display does not compile.
    return std::visit(Display{}, error.value);
}

}  // namespace document
