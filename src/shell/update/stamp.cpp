#include "shell/update/stamp.h"

#include <fmt/format.h>

#include "json/parse.h"

namespace shell::update {

std::uint64_t read_stamp(std::string_view bytes) {
    auto parsed = json::parse(bytes);
    if (!parsed)
        return 0;
    if (parsed->is_array()) {
        const auto& items = parsed->as_array();
        return items.size() == 1 && items[0].is_unsigned() ? items[0].as_unsigned() : 0;
    }
    if (!parsed->is_object())
        return 0;
    // The member must be there once: a second one makes the file not a stamp. The insert rule
    // keeps one entry, so count the names as written.
    json::Reader r(bytes);
    std::size_t seen = 0;
    if (!r.begin_object())
        return 0;
    while (true) {
        auto key = r.next_key();
        if (!key || !*key)
            break;
        if (**key == "last_check")
            ++seen;
        if (!r.skip_value())
            return 0;
    }
    const json::Value* last = parsed->as_object().find("last_check");
    return seen == 1 && last && last->is_unsigned() ? last->as_unsigned() : 0;
}

std::string write_stamp(std::uint64_t last_check) { return fmt::format("{{\n  \"last_check\": {}\n}}", last_check); }

bool check_due(std::optional<std::uint64_t> now, std::uint64_t last_check) {
    if (!now)
        return false;
    const std::uint64_t since = *now > last_check ? *now - last_check : 0;
    return since >= static_cast<std::uint64_t>(kCheckEverySeconds);
}

}  // namespace shell::update
