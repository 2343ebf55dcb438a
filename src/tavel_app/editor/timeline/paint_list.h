#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "document/sequence.h"
#include "document/time/rational.h"
#include "tavel_app/editor/history/selection.h"
#include "tavel_app/editor/tab/document_tab.h"
#include "tavel_app/editor/tab/drag_state.h"
#include "tavel_app/editor/tab/view_caches.h"
#include "tavel_app/editor/timeline/lanes.h"
#include "ui/palette/palette.h"

// What the timeline area paints, as plain values: shapes in painting order and the texts laid
// over them. Building it needs no window; the area's widget only runs the list.
namespace tavel_app::editor::timeline {

using ui::palette::Hsla;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

using tab::Picture;

struct FillShape {
    float radius = 0;
    Rect rect;
    Hsla color;
    bool operator==(const FillShape&) const = default;
};
// A 2-pixel border, transparent inside.
struct OutlineShape {
    float radius = 0;
    Rect rect;
    Hsla color;
    bool operator==(const OutlineShape&) const = default;
};
// Stretched to its rectangle and clipped to `clip`.
struct ImageShape {
    Rect rect;
    Rect clip;
    std::shared_ptr<const Picture> picture;
    // Pictures are never changed once made: the same picture is the same pointer.
    bool operator==(const ImageShape&) const = default;
};
struct PolygonShape {
    Hsla color;
    std::vector<Point> points;
    bool operator==(const PolygonShape&) const = default;
};
using TimelineShape = std::variant<FillShape, OutlineShape, ImageShape, PolygonShape>;

enum class TextKind : uint8_t { ClipLabel, CaptionText, TickLabel, MarkerName, PlayheadTime, EmptyHint, Icon };

// One text (or icon) over the shapes, in area coordinates, cut at `max_width` when it is set.
struct TextEntry {
    TextKind kind = TextKind::ClipLabel;
    std::string text;  // the icon's asset path for icons
    float left = 0;
    float top = 0;
    std::optional<float> max_width;
    Hsla color;
    bool bold = false;
    // Drawn on a rounded pill of this colour (6 px padding on each side, radius 4).
    std::optional<Hsla> pill;
    bool mono = false;
    bool operator==(const TextEntry&) const = default;
};

// Text widths at 12 px in the interface font and in the monospace font.
struct TextMeasure {
    std::function<float(std::string_view)> ui;
    std::function<float(std::string_view)> mono;
};

// The palette slots the timeline paints with.
enum class Colour : uint8_t {
    accent = 0, accent_text = 3, accent_tint = 5, selection = 7, background = 8, panel = 9, chip = 11, card = 12,
    shade = 13, highlight = 14, transition = 15, border = 16, strong_border = 17, text = 18, muted_text = 19,
    faint_text = 20, success = 22, warning = 23, danger = 24,
};
Hsla colour(const ui::palette::BrandPalette& palette, Colour role);
Hsla with_alpha(Hsla c, float factor);

// One clip's pictures: drawn by the picture layer into the list, with the visible part given.
struct ClipBox {
    const document::Clip* clip = nullptr;
    bool audio = false;
    float left = 0;   // box left
    float right = 0;  // box right
    float top = 0;    // clip top
    float height = 0;
    float visible_left = 0;
    float visible_right = 0;
    Hsla color;
};

struct PaintInput {
    const document::Sequence* sequence = nullptr;
    tab::TimelineView view;
    float width = kAssumedWidth;
    float height = kAssumedHeight;
    bool captions_workspace = false;
    std::optional<tab::DragState::Marquee> marquee;
    std::optional<document::time::Rational> snap;
    // A media item being dragged over the lanes: its receiving lanes and a ghost of its clips.
    std::optional<tab::DropPreview> drop;
    document::time::Rational playhead;
    const history::Selection* selection = nullptr;
    const std::unordered_set<uint64_t>* missing_media = nullptr;
    const ui::palette::BrandPalette* palette = nullptr;
    TextMeasure measure;
    // Draws a media clip's pictures, still or waveform; none leaves them out.
    std::function<void(const ClipBox&, std::vector<TimelineShape>&)> contents;
};

struct PaintList {
    std::vector<TimelineShape> shapes;
    std::vector<TextEntry> texts;
    std::vector<LaneRow> lanes;
    void clear() {
        shapes.clear();
        texts.clear();
        lanes.clear();
    }
};

// Before building: the view's width from the area, the first-show fit once measured, and the
// vertical clamp. Returns the view as the list is built with it.
void prepare_view(tab::TimelineView& view, const document::Sequence& sequence, bool captions_workspace,
                  std::optional<Rect> measured);

// Rebuilds `out` (its vectors are reused).
void build_paint_list(const PaintInput& input, PaintList& out);

// Where a shape or a text can leave paint in an area `width` wide: its box with room for
// antialiased edges and the outline's pen; a text without a width runs to the area's right edge,
// and the playhead's time pill, centred on its box whatever its text's width, takes its row.
Rect paint_bounds(const TimelineShape& shape);
Rect paint_bounds(const TextEntry& text, float width);

// What to paint again when the area painted `before` is to show `after`: the bounds of every
// shape and text that differs, old and new. A pixel outside them is covered by the same shapes in
// the same order and keeps its colour. None when the lists differ in length: then all of it.
std::optional<std::vector<Rect>> changed_areas(const PaintList& before, const PaintList& after, float width);

// The ruler's step: the first of the fixed steps at least 80 pixels wide, else an hour.
double tick_step(double zoom);
// "1:05", "1:02:03", with a tenth ("0:01.5") when the step is under a second.
std::string tick_label(double seconds, double step);
// The marker's colour text as 0xRRGGBB (leading '#' removed, one optional '+'); none for anything
// else, which draws in green.
std::optional<uint32_t> marker_rgb(std::string_view text);
// "name", "name  200%", "backwards", "still", "(missing)".
std::string clip_label(const document::Clip& clip, bool missing);

}  // namespace tavel_app::editor::timeline
