/*
 * Holds the reason for a failed open as a variant with one struct per reason, each carrying just
 * the details its message needs. Callers build an error through the static functions, branch on
 * kind() and show it with to_string. The enum and the variant list the same names in the same
 * order, and kind() depends on that.
 */
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "common/io_error.h"

namespace document {

// Why a project could not be opened. Variants in this order; the display texts are to_string's.
struct OpenError {
    struct Io {
        common::IoError error;
        bool operator==(const Io&) const = default;
    };
    struct NotAContainer {
        bool operator==(const NotAContainer&) const = default;
    };
    struct WrongFormat {
        std::string found;
        std::string expected;
        bool operator==(const WrongFormat&) const = default;
    };
    struct TooNew {
        uint32_t needs = 0;
        bool operator==(const TooNew&) const = default;
    };
    struct Damaged {
        std::string text;
        bool operator==(const Damaged&) const = default;
    };
    // Has the same single string as Damaged but is a type of its own, which keeps the two reasons
    // apart in the variant and in comparisons.
    struct Limit {
        std::string text;
        bool operator==(const Limit&) const = default;
    };
    struct Migration {
        uint32_t from = 0;
        std::string message;
        bool operator==(const Migration&) const = default;
    };

    // Must follow the order of the variant's alternatives, as kind() converts the index directly.
    // For example too_new(7) is held at index 3, which is Kind::TooNew; swapping two names in one
    // list alone would report the wrong reason without a compile error.
    enum class Kind : unsigned char { Io, NotAContainer, WrongFormat, TooNew, Damaged, Limit, Migration };

    std::variant<Io, NotAContainer, WrongFormat, TooNew, Damaged, Limit, Migration> value;

    static OpenError io(common::IoError error) { return {Io{std::move(error)}}; }
    static OpenError not_a_container() { return {NotAContainer{}}; }
    static OpenError wrong_format(std::string found, std::string expected) {
        return {WrongFormat{std::move(found), std::move(expected)}};
    }
    static OpenError too_new(uint32_t needs) { return {TooNew{needs}}; }
    static OpenError damaged(std::string text) { return {Damaged{std::move(text)}}; }
    static OpenError limit(std::string text) { return {Limit{std::move(text)}}; }
    static OpenError migration(uint32_t from, std::string message) {
        return {Migration{from, std::move(message)}};
    }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // Equal means the same alternative with equal details: two Damaged errors with different texts
    // differ.
    bool operator==(const OpenError&) const = default;
};

// "not a project file", "a project file of {found}, not {expected}" (both quoted), "damaged: {}",
// ...; Io shows the I/O error's own text.
std::string to_string(const OpenError& error);

}  // namespace document
