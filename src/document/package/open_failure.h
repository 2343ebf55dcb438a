#pragma once

#include <string>
#include <string_view>

#include "document/open_error.h"

namespace document::package {

// What the user is told when a project cannot be opened; the details stay in the OpenError and the
// log. Variants in this order.
struct OpenFailure {
    enum class Kind : unsigned char { Damaged, Newer, OtherApp, TooLarge, Unreadable };

    Kind kind = Kind::Damaged;
    // Unreadable only: the operating system's text for the I/O error, and its errno value (0 when
    // it carries only a text).
    std::string text;
    int code = 0;

    static OpenFailure damaged() { return {Kind::Damaged, {}, 0}; }
    static OpenFailure newer() { return {Kind::Newer, {}, 0}; }
    static OpenFailure other_app() { return {Kind::OtherApp, {}, 0}; }
    static OpenFailure too_large() { return {Kind::TooLarge, {}, 0}; }
    static OpenFailure unreadable(std::string text, int code = 0) { return {Kind::Unreadable, std::move(text), code}; }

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

// The same for the file the user named: "“Trip.ztav” cannot be opened: the file is damaged.", the
// reason in plain words of the interface language.
std::string project_open_error_text(const OpenFailure& failure, std::string_view file_name);

// Why the user cannot read a file, from its errno value: not there, not allowed, or unreadable.
std::string_view file_unreadable_reason(int code);

}  // namespace document::package
