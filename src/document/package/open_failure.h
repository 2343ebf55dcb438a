#pragma once

#include <string>

#include "document/open_error.h"

namespace document::package {

// What the user is told when a project cannot be opened; the details stay in the OpenError and the
// log. Variants in this order.
struct OpenFailure {
    enum class Kind : unsigned char { Damaged, Newer, OtherApp, TooLarge, Unreadable };

    Kind kind = Kind::Damaged;
    // Unreadable only: the operating system's text for the I/O error.
    std::string text;

    static OpenFailure damaged() { return {Kind::Damaged, {}}; }
    static OpenFailure newer() { return {Kind::Newer, {}}; }
    static OpenFailure other_app() { return {Kind::OtherApp, {}}; }
    static OpenFailure too_large() { return {Kind::TooLarge, {}}; }
    static OpenFailure unreadable(std::string text) { return {Kind::Unreadable, std::move(text)}; }

    // Io -> Unreadable, WrongFormat -> OtherApp, TooNew -> Newer, Limit -> TooLarge; NotAContainer,
    // Damaged and Migration -> Damaged, after the info record "a project was refused: {}" under
    // document.
    static OpenFailure from_open_error(const OpenError& error);

    bool operator==(const OpenFailure&) const = default;
};

// "Damaged", ..., "Unreadable(\"{text}\")".
std::string debug_string(const OpenFailure& failure);

// "Io(Os { code: 2, message: \"...\" })", "NotAContainer", "WrongFormat { found: \"x\", expected:
// \"tavel\" }", "TooNew { needs: 3 }", "Damaged(\"...\")", "Limit(\"...\")", "Migration { from: 1,
// message: \"...\" }".
std::string debug_string(const OpenError& error);

// The message shown to the user, in the interface language; Unreadable adds the system's text
// (untranslated) in parentheses.
std::string project_open_error_text(const OpenFailure& failure);

}  // namespace document::package
