#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace l10n {

// One placeholder of a catalogue text: "{key}" is replaced by value.
struct Placeholder {
    std::string_view key;
    std::string_view value;
};

// A copy of the text in which, pair after pair, every "{key}" is replaced by its value; a later
// pair works on the result of the earlier ones. A placeholder without a pair stays as it is. The
// text that a value brings in is not searched again for the same key.
std::string fill_placeholders(std::string_view text, std::span<const Placeholder> pairs);
std::string fill_placeholders(std::string_view text, std::initializer_list<Placeholder> pairs);

}  // namespace l10n
