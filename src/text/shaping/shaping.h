#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/fonts/font_context.h"
#include "text/fonts/font_instance.h"
#include "text/model/text_model.h"

namespace text::shaping {

using fonts::FaceRef;
using fonts::FontRef;

inline constexpr uint32_t kPlaceholderGlyph = 0xFFFFFFFF;

struct FontFeature {
    uint32_t tag = 0;  // first letter in the lowest byte
    uint32_t value = 0;
    uint32_t start = 0;
    uint32_t end = 0xFFFFFFFF;
    bool operator==(const FontFeature&) const = default;
};

struct ShapingParams {
    std::vector<FontFeature> features;
    std::optional<std::string> locale;
    uint32_t script = 0;  // ISO 15924, first letter in the lowest byte
    float scale = 1;      // pixels per font unit
    float horizontal_scale = 1;
    float tracking = 0;  // pixels after every cluster with a positive advance
    uint8_t upper_case = 0;
};

struct ShapedGlyph {
    uint64_t cluster = 0;
    uint32_t glyph = 0;
    float advance = 0;
    float x_offset = 0;
    float y_offset = 0;  // positive downwards
    uint8_t unsafe_to_break = 0;
};

// Shapes text[start, end) with one face; the text around the range serves as context. Clusters
// point into `text`.
std::vector<ShapedGlyph> shape_glyphs(std::string_view text, uint64_t start, uint64_t end,
                                      const FaceRef& face, const ShapingParams& params, uint8_t level,
                                      float size);

struct ItemizedRun {
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t span = 0;
    FontRef font;
    uint32_t script = 0;
    uint8_t level = 0;
    uint8_t synthetic_small_caps = 0;
};

struct ProbeKey {
    uint64_t font_data_id = 0;
    uint32_t face_index = 0;
    bool operator==(const ProbeKey&) const = default;
};
struct ProbeHash {
    size_t operator()(const ProbeKey& k) const {
        return std::hash<uint64_t>{}(k.font_data_id * 31 + k.face_index);
    }
};
// Whether a face has real small capitals, filled per paragraph.
using SmallCapsProbe = std::unordered_map<ProbeKey, uint8_t, ProbeHash>;

struct ShapedRun {
    FaceRef face;
    std::vector<ShapedGlyph> glyphs;  // engine order: visual for right-to-left runs
    ShapingParams params;
    FontRef font;
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t span = 0;
    float size = 0;
    float vertical_offset = 0;  // positive downwards
    float horizontal_scale = 1;
    uint8_t level = 0;
};

// Shapes one run at its effective size with its features, variations, scale and tracking.
ShapedRun shape_run(std::string_view text, const ItemizedRun& run, const model::TextStyle& style,
                    const SmallCapsProbe& probe);

// The font for one grapheme cluster: the span's own when it can draw the first character, else a
// cached fallback (emoji family, script and locale, last-resort list), else the span's font.
FontRef choose_cluster_font(fonts::FontContext& context, const model::TextStyle& style,
                            const FontRef& span_font, char32_t c, bool emoji);

struct ShapedParagraph {
    std::string text;
    std::vector<model::TextSpan> spans;
    std::vector<ShapedRun> runs;  // logical order; runs without a font are absent
    std::vector<float> advances;  // pen x at every byte, text length + 1 entries
    uint32_t base_level = 0;
};

// The spans made safe for the text: ends limited, moved to character boundaries, empty spans
// dropped, the last one ending at the text's end; one default span when none remains.
std::vector<model::TextSpan> normalize_spans(const model::TextRun& run);
model::TextStyle default_span_style();

// Cuts a paragraph into runs of one font, script, level, span and small-caps treatment and
// shapes them.
ShapedParagraph shape_paragraph(const model::TextRun& run, fonts::FontContext& context);

// Whether a cluster counts as an emoji, from its first character and its other characters.
bool is_emoji_cluster(std::string_view cluster);

}  // namespace text::shaping
