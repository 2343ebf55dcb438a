#pragma once

// Helpers for the JSON tests of the record readers and writers.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.h"

namespace document::testing {

// JSON text with single quotes standing for double quotes, as the examples are easiest to write.
inline json::Value js(std::string_view text) {
    std::string t(text);
    for (char& c : t) {
        if (c == '\'')
            c = '"';
    }
    auto v = json::parse(t);
    if (!v) {
        ADD_FAILURE() << "bad test JSON: " << json::to_string(v.error()) << ": " << t;
        return {};
    }
    return std::move(*v);
}

// Compact text with double quotes turned into single ones, to compare with js-style literals.
inline std::string text(const json::Value& v) {
    std::string t = json::to_text(v);
    for (char& c : t) {
        if (c == '"')
            c = '\'';
    }
    return t;
}

}  // namespace document::testing
