/*
 * Turns the OS/2, hhea and post tables of an open face into the numbers layout reads, and hands
 * them out with the face as one shared constant instance. Each table is checked for length once
 * and emptied when too short, so later code only asks whether it is present. Every stored field
 * gets the face's variation delta for its metric tag added before any choice or floor is applied.
 * Results stay in font units, except the superscript and subscript values, which are fractions of
 * the em.
 */
#include <cmath>

#include "text/fonts/font_instance.h"

namespace text::fonts {
namespace {

// Big-endian fields of a table, or nothing when the table is too short for them.
struct Table {
    std::span<const uint8_t> bytes;

    bool present() const { return !bytes.empty(); }
    bool holds(size_t end) const { return bytes.size() >= end; }
    // Reads without a bounds check, so holds() must have passed for at + 2. Going through uint16_t
    // keeps the sign: bytes FF 38 make 65336, which becomes -200.
    int16_t s16(size_t at) const { return int16_t(uint16_t(bytes[at] << 8 | bytes[at + 1])); }
    uint16_t u16(size_t at) const { return uint16_t(bytes[at] << 8 | bytes[at + 1]); }
};

}  // namespace

FontRef build_font_metrics(FaceRef face, uint64_t font_data_id, uint32_t face_index, std::string family_name,
                           bool embolden, std::optional<float> skew) {
    auto out = std::make_shared<FontInstance>();
    const Face& f = *face;
    // Only tables long enough for the fields read count as present: a truncated table gives the
    // defaults rather than bytes from beyond it.
    Table os2{f.table("OS/2")};
    // 78 is the end of the u16 at 76, the last field read on this check alone; the fields at 86
    // and 88 need a check of their own.
    if (!os2.holds(78))
        os2.bytes = {};
    Table hhea{f.table("hhea")};
    if (!hhea.holds(10))
        hhea.bytes = {};
    Table post{f.table("post")};
    if (!post.holds(12))
        post.bytes = {};

    // The floor also keeps the divisions by upem below away from zero.
    float upem = std::max(float(f.units_per_em()), 16.f);
    out->units_per_em = upem;

    float typo_asc = 0, typo_desc = 0, typo_gap = 0, win_asc = 0, win_desc = 0;
    if (os2.present()) {
        typo_asc = os2.s16(68) + f.metrics_delta("hasc");
        typo_desc = os2.s16(70) + f.metrics_delta("hdsc");
        typo_gap = os2.s16(72) + f.metrics_delta("hlgp");
        win_asc = os2.u16(74) + f.metrics_delta("hcla");
        win_desc = os2.u16(76) + f.metrics_delta("hcld");
    }
    float hhea_asc = 0, hhea_desc = 0, hhea_gap = 0;
    if (hhea.present()) {
        hhea_asc = hhea.s16(4) + f.metrics_delta("hasc");
        hhea_desc = hhea.s16(6) + f.metrics_delta("hdsc");
        hhea_gap = hhea.s16(8) + f.metrics_delta("hlgp");
    }
    float ascent, descent, gap;
    // Bit 7 of the selection flags asks for the typographic values, and they are then taken even
    // when all are zero. Without it, zero ascent and descent count as unset and the next source is
    // tried.
    bool use_typo = os2.present() && (os2.u16(62) & 0x80) != 0;
    if (use_typo) {
        ascent = typo_asc, descent = typo_desc, gap = typo_gap;
    } else if (hhea.present() && (hhea_asc != 0 || hhea_desc != 0)) {
        ascent = hhea_asc, descent = hhea_desc, gap = hhea_gap;
    } else if (os2.present() && (typo_asc != 0 || typo_desc != 0)) {
        ascent = typo_asc, descent = typo_desc, gap = typo_gap;
    } else if (os2.present()) {
        ascent = win_asc, descent = win_desc, gap = 0;
    } else if (hhea.present()) {
        // Reached only when both hhea values are zero and OS/2 is absent, so just the gap can
        // differ from zero.
        ascent = hhea_asc, descent = hhea_desc, gap = hhea_gap;
    } else {
        ascent = 0.8f * upem, descent = 0.2f * upem, gap = 0;
    }
    // Descent is usually stored as negative in hhea and the typographic fields but positive in the
    // win fields; layout gets a distance either way, so -200 becomes 200.
    out->ascent = std::fabs(ascent);
    out->descent = std::fabs(descent);
    out->line_gap = gap < 0 ? 0 : gap;

    // The x-height and cap height fields exist from table version 2 on. The substitutes scale the
    // ascent chosen above, so this must follow it: 1638.4 gives 1474.56 and 983.04.
    bool os2_v2 = os2.present() && os2.u16(0) >= 2 && os2.holds(90);
    out->cap_height = os2_v2 ? os2.s16(88) + f.metrics_delta("cpht") : 0.9f * out->ascent;
    out->x_height = os2_v2 ? os2.s16(86) + f.metrics_delta("xhgt") : 0.6f * out->ascent;

    if (post.present()) {
        out->underline_position = post.s16(8) + f.metrics_delta("undo");
        out->underline_thickness = post.s16(10) + f.metrics_delta("unds");
    } else {
        out->underline_position = -0.1f * upem;
        out->underline_thickness = 0.05f * upem;
    }
    out->underline_thickness = std::max(out->underline_thickness, 1.f);

    if (os2.present()) {
        out->strikeout_position = os2.s16(28) + f.metrics_delta("stro");
        out->strikeout_thickness = os2.s16(26) + f.metrics_delta("strs");
    } else {
        out->strikeout_position = 0.3f * upem;
        out->strikeout_thickness = 0.05f * upem;
    }
    out->strikeout_thickness = std::max(out->strikeout_thickness, 1.f);

    // A size of zero or less leaves both the size and the offset at the defaults of FontInstance.
    float sup_size = os2.present() ? os2.s16(20) + f.metrics_delta("spys") : 0;
    if (sup_size > 0) {
        out->superscript_size = sup_size / upem;
        out->superscript_offset = (os2.s16(24) + f.metrics_delta("spyo")) / upem;
    }
    float sub_size = os2.present() ? os2.s16(12) + f.metrics_delta("sbys") : 0;
    if (sub_size > 0) {
        out->subscript_size = sub_size / upem;
        out->subscript_offset = std::fabs(os2.s16(16) + f.metrics_delta("sbyo")) / upem;
    }

    out->face = std::move(face);
    out->font_data_id = font_data_id;
    out->face_index = face_index;
    out->family_name = std::move(family_name);
    out->embolden = embolden;
    out->skew = skew;
    return out;
}

}  // namespace text::fonts
