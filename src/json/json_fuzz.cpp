// libFuzzer target: JSON text read by parse() in both duplicate-key modes and by the pull Reader.
// Besides not crashing, the readers must agree with each other, and what parse() reads must read
// back unchanged from both written styles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <string>
#include <string_view>

#include "json/json.h"

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// Reads one value with the Reader's object and array steps, taking whole values where the next
// byte of `choices` says so, and builds the value parse() would give.
std::expected<json::Value, json::ParseError> walk(json::Reader& reader, std::string_view choices,
                                                  std::size_t& turn) {
    bool whole = !choices.empty() && (static_cast<unsigned char>(choices[turn++ % choices.size()]) & 1) != 0;
    auto kind = reader.peek();
    if (!kind)
        return std::unexpected(kind.error());
    if (whole || (*kind != json::Kind::Object && *kind != json::Kind::Array))
        return reader.read_value();
    if (*kind == json::Kind::Object) {
        if (auto ok = reader.begin_object(); !ok)
            return std::unexpected(ok.error());
        json::Object object;
        for (;;) {
            auto key = reader.next_key();
            if (!key)
                return std::unexpected(key.error());
            if (!*key)
                break;
            auto value = walk(reader, choices, turn);
            if (!value)
                return value;
            object.insert(std::move(**key), std::move(*value));
        }
        return json::Value(std::move(object));
    }
    if (auto ok = reader.begin_array(); !ok)
        return std::unexpected(ok.error());
    json::Array array;
    for (;;) {
        auto more = reader.next_element();
        if (!more)
            return std::unexpected(more.error());
        if (!*more)
            break;
        auto value = walk(reader, choices, turn);
        if (!value)
            return value;
        array.push_back(std::move(*value));
    }
    return json::Value(std::move(array));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto later_wins = json::parse(text);
    auto refuse = json::parse(text, {json::DuplicateKeys::Refuse});
    if (refuse) {
        check(later_wins && *later_wins == *refuse);
    } else if (refuse.error().kind != json::ParseError::Kind::DuplicateKey) {
        check(!later_wins && later_wins.error() == refuse.error());
    }

    json::Reader whole(text);
    auto read = whole.read_value();
    std::expected<void, json::ParseError> finished = {};
    if (read)
        finished = whole.finish();
    check((read && finished) == later_wins.has_value());
    if (later_wins)
        check(*read == *later_wins);
    else
        check((read ? finished.error() : read.error()) == later_wins.error());

    // The walk takes its choices from the text itself, so every input walks one fixed way.
    json::Reader stepwise(text);
    std::size_t turn = 0;
    auto walked = walk(stepwise, text, turn);
    if (walked) {
        if (auto ok = stepwise.finish(); !ok)
            walked = std::unexpected(ok.error());
    }
    check(walked.has_value() == later_wins.has_value());
    if (later_wins) {
        check(*walked == *later_wins);
        for (auto style : {json::Style::Compact, json::Style::Pretty}) {
            auto again = json::parse(json::to_text(*later_wins, style));
            check(again && *again == *later_wins);
        }
    }
    return 0;
}
