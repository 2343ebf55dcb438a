/*
 * Scans the whole text and records failure in one flag, so an empty, overlong or wrongly spelt
 * identifier gives the same error, quoting the full text.
 */
#include "document/short_id.h"

#include <fmt/format.h>

#include "common/quote.h"

namespace document {

std::expected<std::string, OpenError> check_short_id(std::string_view text) {
    bool ok = !text.empty() && text.size() <= 16;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            ok = false;
    }
    if (!ok)
        return std::unexpected(
            OpenError::damaged(fmt::format("bad chunk kind {}", common::quote_debug(text))));
    return std::string(text);
}

}  // namespace document
