#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell::learn {

struct GuideMark {
    enum class Kind { label = 0, key = 1 };
    std::size_t start = 0;  // byte offsets into the display text
    std::size_t end = 0;
    Kind kind = Kind::label;
    bool operator==(const GuideMark&) const = default;
};

struct GuideText {
    std::string text;
    std::vector<GuideMark> marks;
};

// "[Name]" becomes a label, "{key:secondary-i}" a key cap between narrow no-break spaces, "{app}"
// the product name; anything unclosed stays as written.
GuideText expand_guide_text(std::string_view source, std::string_view product_name);

}  // namespace shell::learn
