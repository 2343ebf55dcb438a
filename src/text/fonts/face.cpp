/*
 * Wraps HarfBuzz blobs, faces and fonts in shared, immutable C++ objects. FontData owns a file's
 * bytes, Face::open picks one face out of them, and at_coordinates makes a sibling Face that
 * shares the bytes and the hb_face_t but has its own hb_font_t at variation coordinates. Callers
 * turn settings into coordinates with normalized_coordinates, then ask the instance for advances,
 * extents or outlines. Outlines travel from HarfBuzz through the pen callbacks into an OutlinePen,
 * which maps and stores them.
 */
#include "text/fonts/face.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cstring>

namespace text::fonts {
namespace {

// Font tables are big-endian. Nothing is checked here, so the caller must know that four bytes
// exist from `at` on.
uint32_t read_u32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

hb_tag_t hb_tag_of(std::string_view four) {
    return hb_tag_from_string(four.data(), int(four.size()));
}

// `pen` is the pointer draw_outline hands to HarfBuzz, so the cast here and in the other pen
// callbacks holds as long as that call passes an OutlinePen.
void pen_move(hb_draw_funcs_t*, void* pen, hb_draw_state_t*, float x, float y, void*) {
    static_cast<OutlinePen*>(pen)->move_to(x, y);
}
void pen_line(hb_draw_funcs_t*, void* pen, hb_draw_state_t*, float x, float y, void*) {
    static_cast<OutlinePen*>(pen)->line_to(x, y);
}
void pen_quad(hb_draw_funcs_t*, void* pen, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
    static_cast<OutlinePen*>(pen)->quad_to(cx, cy, x, y);
}
void pen_cubic(hb_draw_funcs_t*, void* pen, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y,
               float x, float y, void*) {
    static_cast<OutlinePen*>(pen)->curve_to(c1x, c1y, c2x, c2y, x, y);
}
void pen_close(hb_draw_funcs_t*, void* pen, hb_draw_state_t*, void*) {
    static_cast<OutlinePen*>(pen)->close();
}

// Built on first use and kept for the life of the process. The static initialiser makes the first
// call thread-safe, and the table is frozen before it is returned, so faces on several threads can
// share it.
hb_draw_funcs_t* draw_funcs() {
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, pen_move, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, pen_line, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, pen_quad, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, pen_cubic, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, pen_close, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

// Reverses the four bytes: "wght" is stored as 0x74686777 and becomes 0x77676874. Reversing twice
// restores the value, so from_hb_tag can reuse it.
uint32_t to_hb_tag(uint32_t tag) {
    return (tag & 0xFF) << 24 | (tag >> 8 & 0xFF) << 16 | (tag >> 16 & 0xFF) << 8 | (tag >> 24);
}
uint32_t from_hb_tag(uint32_t hb_tag) {
    return to_hb_tag(hb_tag);
}

std::shared_ptr<const FontData> FontData::read_file(const std::string& path) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob)
        return nullptr;
    return std::shared_ptr<const FontData>(new FontData(blob));
}

std::shared_ptr<const FontData> FontData::from_bytes(std::vector<char> bytes) {
    // The vector moves to the heap so that its bytes stay put while the blob points at them. The
    // destroy callback frees it, and HarfBuzz also calls that when creation fails.
    auto* owned = new std::vector<char>(std::move(bytes));
    hb_blob_t* blob =
        hb_blob_create_or_fail(owned->data(), unsigned(owned->size()), HB_MEMORY_MODE_READONLY, owned,
                               [](void* p) { delete static_cast<std::vector<char>*>(p); });
    if (!blob)
        return nullptr;
    return std::shared_ptr<const FontData>(new FontData(blob));
}

FontData::~FontData() {
    hb_blob_destroy(blob_);
}

void OutlinePen::move_to(float x, float y) {
    elements.push_back(geometry::PathElement::move_to(map(x, y)));
}
void OutlinePen::line_to(float x, float y) {
    elements.push_back(geometry::PathElement::line_to(map(x, y)));
}
// An affine map carries a Bézier curve to the curve of its mapped points, so mapping the control
// points is enough.
void OutlinePen::quad_to(float cx, float cy, float x, float y) {
    elements.push_back(geometry::PathElement::quad_to(map(cx, cy), map(x, y)));
}
void OutlinePen::curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    elements.push_back(geometry::PathElement::cubic_to(map(c1x, c1y), map(c2x, c2y), map(x, y)));
}
void OutlinePen::close() {
    elements.push_back(geometry::PathElement::close());
}

Face::Face(std::shared_ptr<const FontData> data, hb_face_t* face, std::vector<int> coordinates)
    : data_(std::move(data)), face_(face), coordinates_(std::move(coordinates)) {
    // The Face takes over the caller's reference to `face`. Coordinates must be set before the
    // font is made immutable, because HarfBuzz ignores changes afterwards.
    font_ = hb_font_create(face_);
    hb_ot_font_set_funcs(font_);
    if (!coordinates_.empty())
        hb_font_set_var_coords_normalized(font_, coordinates_.data(), unsigned(coordinates_.size()));
    hb_font_make_immutable(font_);
}

Face::~Face() {
    hb_font_destroy(font_);
    hb_face_destroy(face_);
}

std::shared_ptr<const Face> Face::open(std::shared_ptr<const FontData> data, uint32_t index) {
    if (!data || index >= hb_face_count(data->blob()))
        return nullptr;
    hb_face_t* face = hb_face_create(data->blob(), index);
    // hb_face_create does not return null for bad data; a face without tables is how an unreadable
    // font shows up.
    if (hb_face_get_table_tags(face, 0, nullptr, nullptr) == 0) {
        hb_face_destroy(face);
        return nullptr;
    }
    hb_face_make_immutable(face);
    return std::shared_ptr<const Face>(new Face(std::move(data), face, {}));
}

std::shared_ptr<const Face> Face::at_coordinates(std::vector<int> coordinates) const {
    // Zero is the default position of an axis, so such an instance equals the plain face. Clearing
    // the list makes instanced() false and lets metrics_delta return early.
    if (std::all_of(coordinates.begin(), coordinates.end(), [](int c) { return c == 0; }))
        coordinates.clear();
    return std::shared_ptr<const Face>(new Face(data_, hb_face_reference(face_), std::move(coordinates)));
}

std::vector<VariationAxis> Face::axes() const {
    unsigned count = hb_ot_var_get_axis_count(face_);
    std::vector<hb_ot_var_axis_info_t> infos(count);
    hb_ot_var_get_axis_infos(face_, 0, &count, infos.data());
    std::vector<VariationAxis> out;
    for (unsigned i = 0; i < count; ++i)
        out.push_back(
            {from_hb_tag(infos[i].tag), infos[i].min_value, infos[i].default_value, infos[i].max_value});
    return out;
}

std::vector<int> Face::normalized_coordinates(std::span<const model::VariationSetting> settings) const {
    unsigned count = hb_ot_var_get_axis_count(face_);
    std::vector<hb_ot_var_axis_info_t> infos(count);
    hb_ot_var_get_axis_infos(face_, 0, &count, infos.data());
    std::vector<float> design(count);
    for (unsigned i = 0; i < count; ++i)
        design[i] = infos[i].default_value;
    // Later settings for a tag overwrite earlier ones. On an axis of 100 to 900 with default 400,
    // a request for 1000 becomes 900 and normalises to 16384, which is 1.0.
    for (const auto& setting : settings)
        for (unsigned i = 0; i < count; ++i)
            if (infos[i].tag == to_hb_tag(setting.tag))
                design[i] = std::clamp(setting.value, infos[i].min_value, infos[i].max_value);
    std::vector<int> normalized(count);
    if (count)
        hb_ot_var_normalize_coords(face_, count, design.data(), normalized.data());
    return normalized;
}

uint32_t Face::units_per_em() const {
    // The stored value: HarfBuzz replaces values outside 16..16384 by 1000, while our metric rules
    // raise small values to 16 themselves.
    auto head = table("head");
    // The value sits at bytes 18 and 19, high byte first: 0x03 0xE8 gives 1000.
    if (head.size() < 20)
        return hb_face_get_upem(face_);
    return uint32_t(head[18]) << 8 | head[19];
}
uint32_t Face::glyph_count() const {
    return hb_face_get_glyph_count(face_);
}

uint32_t Face::glyph_for(char32_t code_point) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(font_, code_point, &glyph) ? glyph : 0;
}

int32_t Face::horizontal_advance(uint32_t glyph) const {
    return hb_font_get_glyph_h_advance(font_, glyph);
}

std::optional<InkExtents> Face::ink_extents(uint32_t glyph) const {
    hb_glyph_extents_t e;
    if (!hb_font_get_glyph_extents(font_, glyph, &e))
        return std::nullopt;
    return InkExtents{float(e.x_bearing), float(e.y_bearing), float(e.width), float(e.height)};
}

void Face::draw_outline(uint32_t glyph, OutlinePen& pen) const {
    // Elements are appended to what the pen already holds, so one pen can gather several glyphs.
    hb_font_get_glyph_shape(font_, glyph, draw_funcs(), &pen);
}

std::span<const uint8_t> Face::table(std::string_view tag) const {
    // A table of a face made from a blob is a view into that blob, which the face keeps alive.
    hb_blob_t* blob = hb_face_reference_table(face_, hb_tag_of(tag));
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(blob, &length);
    // Drops just the reference taken above. The span must not be used after this Face is gone.
    hb_blob_destroy(blob);
    return {reinterpret_cast<const uint8_t*>(bytes), length};
}

bool Face::has_table(std::string_view tag) const {
    hb_tag_t want = hb_tag_of(tag);
    hb_tag_t tags[64];
    unsigned offset = 0;
    for (;;) {
        // `count` goes in as the room in `tags` and comes back as the number written. With 70
        // tables the turns read 64 and 6, and offset 70 ends the loop.
        unsigned count = 64;
        unsigned total = hb_face_get_table_tags(face_, offset, &count, tags);
        for (unsigned i = 0; i < count; ++i)
            if (tags[i] == want)
                return true;
        offset += count;
        if (count == 0 || offset >= total)
            return false;
    }
}

float Face::metrics_delta(std::string_view tag) const {
    if (coordinates_.empty())
        return 0;
    return hb_ot_metrics_get_variation(font_, hb_ot_metrics_tag_t(hb_tag_of(tag)));
}

bool Face::has_colour_glyphs() const {
    if (has_table("COLR"))
        return true;
    for (auto [tag, per_strike] :
         {std::pair<std::string_view, size_t>{"sbix", 4}, {"CBLC", 48}, {"EBLC", 48}}) {
        if (!has_table(tag))
            continue;
        auto bytes = table(tag);
        if (bytes.size() < 8)
            return false;
        // Held in 64 bits so that a huge strike count cannot wrap the product below. A CBLC table
        // with 2 strikes needs 8 + 2 * 48 = 104 bytes.
        uint64_t strikes = read_u32(bytes, 4);
        return strikes > 0 && bytes.size() >= 8 + strikes * per_strike;
    }
    return false;
}

}  // namespace text::fonts
