#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/path.h"

namespace text::model {

// An OpenType tag as four ASCII bytes with the first letter in the lowest byte ("wght" is
// 'w' | 'g' << 8 | 'h' << 16 | 't' << 24), the order a title's stored settings use.
constexpr uint32_t make_tag(std::string_view four) {
    uint32_t tag = 0;
    for (size_t i = 0; i < 4; ++i)
        tag |= static_cast<uint32_t>(static_cast<unsigned char>(i < four.size() ? four[i] : ' ')) << (8 * i);
    return tag;
}

struct FeatureSetting {
    uint32_t tag = 0;
    uint32_t value = 0;
    bool operator==(const FeatureSetting&) const = default;
};

struct VariationSetting {
    uint32_t tag = 0;
    float value = 0;
    bool operator==(const VariationSetting&) const = default;
};

// The character style of a span. Float fields compare with ordinary equality, so a NaN makes two
// styles unequal.
struct TextStyle {
    std::string family{};
    uint16_t weight = 400;
    uint16_t width = 100;
    uint8_t slant = 0;
    std::vector<FeatureSetting> features{};
    std::vector<VariationSetting> variations{};
    std::optional<std::string> locale{};
    uint32_t placeholder = 0;
    float placeholder_advance = 0;
    float placeholder_ascent = 0;
    float size = 12;
    float tracking = 0;
    float baseline_shift = 0;
    float horizontal_scale = 1;
    float vertical_scale = 1;
    uint32_t decoration_colour = 0;
    uint8_t ligatures = 1;
    uint8_t underline = 0;
    uint8_t strikethrough = 0;
    uint8_t no_break = 0;
    uint8_t kerning_off = 0;
    uint8_t vertical_position = 0;  // 0 normal, 1 superscript, 2 subscript
    uint8_t caps = 0;               // 0 as typed, 1 all capitals, 2 small capitals, 3 all small capitals

    // A deep copy whose buffers are sized exactly to their content.
    TextStyle clone() const;
    bool operator==(const TextStyle&) const = default;
};

struct TextSpan {
    TextStyle style;
    uint64_t end = 0;
};

// Tab alignment: a scalar value aligns on that character; the three values above the Unicode range
// are the plain alignments.
inline constexpr uint32_t kTabLeft = 0x110000;
inline constexpr uint32_t kTabCentre = 0x110001;
inline constexpr uint32_t kTabRight = 0x110002;
inline constexpr uint32_t kNoLeader = 0xFFFFFFFF;

struct TabStop {
    uint32_t leader = kNoLeader;
    uint32_t align = kTabLeft;
    float position = 0;
};

enum TextAlign : uint8_t {
    kJustifyLastLeft = 0,
    kJustifyLastCentre = 1,
    kJustifyLastRight = 2,
    kJustifyAll = 3,
    kAlignLeft = 4,
    kAlignCentre = 5,
    kAlignRight = 6,
};

struct ParagraphStyle {
    std::vector<TabStop> tabs;
    uint32_t line_height_mode = 0;
    float line_height = 1.2f;
    uint8_t keep_together = 0;
    uint8_t keep_with_next = 0;
    uint8_t widow_lines = 1;
    uint8_t orphan_lines = 1;
    float hyphen_penalty = 50;
    uint8_t min_word_length = 5;
    uint8_t min_before = 2;
    uint8_t min_after = 2;
    uint8_t max_hyphenated_lines = 3;
    uint8_t auto_hyphenate = 0;
    uint8_t hyphenate_capitalized = 0;
    float left_indent = 0;
    float right_indent = 0;
    float first_line_indent = 0;
    float space_before = 0;
    float space_after = 0;
    float tab_interval = 36;
    float word_spacing_min = 0.8f;
    float word_spacing = 1.0f;
    float word_spacing_max = 1.33f;
    float letter_spacing_min = 0;
    float letter_spacing_max = 0;
    uint8_t drop_cap = 0;
    uint8_t drop_cap_lines = 0;
    uint8_t drop_cap_chars = 0;
    uint8_t first_fit = 0;
    uint8_t baseline_grid = 0;
    uint8_t base_direction = 0;  // 0 from the first strong character, 1 left-to-right, 2 right-to-left
    uint8_t align = kAlignLeft;
};

// One paragraph of title text. A line feed inside the text forces a line break.
struct TextRun {
    std::string text;
    ParagraphStyle style{};
    std::vector<TextSpan> spans{};

    // Appends styled text, extending the last span when its style equals `style`.
    void push_text(std::string_view bytes, TextStyle style);
};

struct BaselineGrid {
    uint32_t enabled = 0;
    float origin = 0;
    float increment = 0;
};

struct FrameRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

enum VerticalAlign : uint8_t { kTop = 0, kCentre = 1, kBottom = 2, kJustify = 3 };

struct TextFrame {
    std::variant<FrameRect, geometry::Path> shape;
    std::vector<geometry::Path> exclusions{};
    BaselineGrid grid{};
    float column_gap = 12;
    float inset = 0;
    uint16_t columns = 1;
    uint8_t grow = 0;
    uint8_t vertical_align = kTop;
};

struct LayoutCursor {
    uint32_t has_y = 0;
    float y = 0;
    uint64_t column = 0;
};

struct ParagraphStart {
    LayoutCursor cursor;
    float pending_space = 0;
};

// Exception table and default language of hyphenation; shared and only read during layout.
struct HyphenationContext {
    std::map<std::pair<std::string, std::string>, std::vector<uint32_t>> exceptions;
    std::string default_language = "en";
};

// The process-wide exception table the compositor hands every layout: empty, language "en".
const HyphenationContext& default_hyphenation_context();

// The text before the first "-" or "_", ASCII letters in lower case.
std::string language_subtag(std::string_view locale);

}  // namespace text::model
