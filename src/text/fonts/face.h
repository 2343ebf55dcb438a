#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/path.h"
#include "text/model/text_model.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace text::fonts {

// The bytes of one font file, shared by every face made from it.
class FontData {
  public:
    // The file's bytes, or none when it cannot be read.
    static std::shared_ptr<const FontData> read_file(const std::string& path);
    static std::shared_ptr<const FontData> from_bytes(std::vector<char> bytes);
    ~FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    hb_blob_t* blob() const { return blob_; }

  private:
    explicit FontData(hb_blob_t* blob) : blob_(blob) {}
    hb_blob_t* blob_;
};

struct VariationAxis {
    uint32_t tag = 0;  // text_model tag order: first letter in the lowest byte
    float minimum = 0;
    float default_value = 0;
    float maximum = 0;
};

struct InkExtents {
    float x_bearing = 0;
    float y_bearing = 0;
    float width = 0;
    float height = 0;
};

// The sink a face draws one glyph outline into: path elements with every point mapped by
// `transform`.
class OutlinePen {
  public:
    geometry::Affine transform;
    geometry::Path elements;

    void move_to(float x, float y);
    void line_to(float x, float y);
    void quad_to(float cx, float cy, float x, float y);
    void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void close();

  private:
    geometry::Point map(float x, float y) const { return transform.apply({double(x), double(y)}); }
};

// A face of one font, possibly an instance at variation coordinates. Immutable once made: its
// outline, advance and table readers may run on any thread.
class Face {
  public:
    // The face at `index` of the data, or none when the data holds no readable font there.
    static std::shared_ptr<const Face> open(std::shared_ptr<const FontData> data, uint32_t index);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // The same face at normalised coordinates (F2Dot14); all-zero coordinates give a plain face.
    std::shared_ptr<const Face> at_coordinates(std::vector<int> coordinates) const;

    std::vector<VariationAxis> axes() const;
    // One normalised coordinate per axis: each setting limited to its axis, mapped around the
    // default and through the avar maps. Settings naming no axis are ignored; a tag naming several
    // axes sets them all.
    std::vector<int> normalized_coordinates(std::span<const model::VariationSetting> settings) const;

    bool instanced() const { return !coordinates_.empty(); }
    std::span<const int> coordinates() const { return coordinates_; }
    uint32_t units_per_em() const;
    uint32_t glyph_count() const;
    uint32_t glyph_for(char32_t code_point) const;     // 0 when unmapped
    int32_t horizontal_advance(uint32_t glyph) const;  // font units
    std::optional<InkExtents> ink_extents(uint32_t glyph) const;
    void draw_outline(uint32_t glyph, OutlinePen& pen) const;

    // A table's bytes, empty when the face has none.
    std::span<const uint8_t> table(std::string_view tag) const;
    bool has_table(std::string_view tag) const;
    // The metrics variations delta for an MVAR tag at this face's coordinates, in font units.
    float metrics_delta(std::string_view tag) const;
    // True when the face carries colour glyphs: a COLR table, or the first of sbix, CBLC, EBLC
    // that it has lists at least one strike and is long enough for its strike list.
    bool has_colour_glyphs() const;

    hb_face_t* hb_face() const { return face_; }
    hb_font_t* hb_font() const { return font_; }

  private:
    Face(std::shared_ptr<const FontData> data, hb_face_t* face, std::vector<int> coordinates);

    std::shared_ptr<const FontData> data_;
    hb_face_t* face_;
    hb_font_t* font_;
    std::vector<int> coordinates_;
};

using FaceRef = std::shared_ptr<const Face>;

// Tag conversion between the stored order and HarfBuzz's (first letter in the highest byte).
uint32_t to_hb_tag(uint32_t tag);
uint32_t from_hb_tag(uint32_t hb_tag);

}  // namespace text::fonts
