#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell::learn {

struct Paragraph {
    std::string text;
};
struct Steps {
    std::vector<std::string> texts;
};
struct Tip {
    std::string text;
};
using GuideBlock = std::variant<Paragraph, Steps, Tip>;

struct ShowMe {
    std::string sample;
    std::string prepare;
    std::string callout_title;
    std::string callout_text;
    std::string anchor;
};

struct Guide {
    std::vector<GuideBlock> blocks;
    std::string key;
    std::string title;
    std::string summary;
    std::string keywords;  // fixed English search words, the same in every language
    std::optional<std::string> group;
    std::vector<std::uint8_t> picture;
    std::shared_ptr<const ShowMe> show_me;
};

// The guides without a group first, then each group in the order it first occurs, each in
// table order.
std::vector<Guide> order_guides_by_group(std::vector<Guide> guides);

}  // namespace shell::learn
