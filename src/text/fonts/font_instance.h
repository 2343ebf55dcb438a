#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "text/fonts/face.h"

namespace text::fonts {

// The one handle through which layout uses a font: its face and the metrics layout reads, made
// once and never changed. Shared with atomic counts; release is dropping the handle.
struct FontInstance {
    FaceRef face;
    std::string family_name;
    std::optional<float> skew;  // degrees of artificial slant
    uint64_t font_data_id = 0;
    uint32_t face_index = 0;
    float units_per_em = 1000;
    float ascent = 0;
    float descent = 0;
    float line_gap = 0;
    float cap_height = 0;
    float x_height = 0;
    float underline_position = 0;
    float underline_thickness = 1;
    float strikeout_position = 0;
    float strikeout_thickness = 1;
    float superscript_size = 0.65f;
    float superscript_offset = 0.35f;
    float subscript_size = 0.65f;
    float subscript_offset = 0.14f;
    bool embolden = false;

    bool has_glyph(char32_t code_point) const { return face->glyph_for(code_point) != 0; }
    // Same font data, face, emboldening and skew: glyphs drawn from either look the same.
    bool same_drawn_font(const FontInstance& other) const {
        return font_data_id == other.font_data_id && face_index == other.face_index &&
               embolden == other.embolden && skew == other.skew;
    }
};

using FontRef = std::shared_ptr<const FontInstance>;

// Reads the metric fields of a face with the fixed defaults for fonts that lack the tables.
FontRef build_font_metrics(FaceRef face, uint64_t font_data_id, uint32_t face_index, std::string family_name,
                           bool embolden, std::optional<float> skew);

}  // namespace text::fonts
