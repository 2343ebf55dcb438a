/*
 * Draws one scene node and, through draw_children, whatever lies beneath it. draw_node culls leaf
 * nodes by their padded box, then makes the mask, pushes a layer if one is needed, draws the
 * payload and pops the layer. make_node_mask comes back to draw_node on a sub-canvas to render the
 * mask's source and reduces the result to luminance bytes. Recursion is bounded by the depth
 * argument and by counters shared between a canvas and its sub-canvases. The order matters: culled
 * nodes cost no mask budget, and a mask that cannot be made drops its node before a layer is open.
 */
#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <tbb/parallel_for.h>

#include "geometry/bounds.h"
#include "vector/drawing.h"
#include "vector/shape_outline.h"

namespace vector {

namespace {

// How far a node's strokes may reach beyond its outline, generously.
double stroke_padding(std::span<const PaintOp> ops) {
    // Takes the widest reach among the enabled strokes, in the node's own units. A centred stroke
    // of 10 reaches 5 and gives 20; with a marker it counts as 40 and gives 160.
    double largest = 0;
    for (const auto& op : ops) {
        const auto* stroke = std::get_if<PaintOp::Stroke>(&op.value);
        if (!stroke || !stroke->enabled)
            continue;
        // A negative or NaN width fails the comparison and counts as 0.
        double w = stroke->width > 0 ? stroke->width : 0;
        if (stroke->width_profile && !stroke->width_profile->empty()) {
            // Starting at 1 means a profile can widen the box but not shrink it. A NaN factor is
            // passed over, since std::max keeps its first argument when the comparison fails.
            double factor = 1;
            for (const auto& p : *stroke->width_profile)
                factor = std::max(factor, p.factor);
            w *= factor;
        }
        double side = stroke->align == StrokeAlign::Centre ? w / 2 : stroke->align == StrokeAlign::Inside ? 0 : w;
        double marker = stroke->start_marker.present() || stroke->end_marker.present() ? 4 * w : 0;
        largest = std::max({largest, side, marker});
    }
    return 4 * largest;
}

// Whether the node's padded box misses the canvas, or is too large or unusable to draw.
bool culled(const geometry::Rect& local, double padding, const Affine& transform, double width, double height) {
    // The padding is added before mapping, so it scales and turns with the node.
    geometry::Rect device = geometry::mapped_box(
        {local.x0 - padding, local.y0 - padding, local.x1 + padding, local.y1 + padding}, transform);
    // The extra device pixel on each side also gives flat shapes an area: a horizontal line at y =
    // 5 gets the range 4 to 6 and is not taken for an empty box.
    double x0 = device.x0 - 1, y0 = device.y0 - 1, x1 = device.x1 + 1, y1 = device.y1 + 1;
    double w = x1 - x0, h = y1 - y0;
    if (std::isnan(w) && std::isnan(h))
        return true;
    if (std::max(w, h) > 100'000'000 || std::isinf(w) || std::isinf(h))
        return true;
    double ix = std::min(x1, width) - std::max(x0, 0.0);
    double iy = std::min(y1, height) - std::max(y0, 0.0);
    // Written as negations so that a NaN left in one axis counts as a miss. A box that merely
    // touches the canvas edge is culled too.
    return !(ix > 0) || !(iy > 0);
}

// Raises the depth by one per level, which is what lets draw_node stop endless nesting. Null
// children are skipped.
void draw_children(VectorCanvas& canvas, const std::vector<NodeRef>& children, const Affine& transform,
                   uint32_t depth) {
    for (const auto& child : children)
        if (child)
            canvas.draw_node(*child, transform, depth + 1);
}

}  // namespace

// The length of `out` sets the count, so `argb` must be at least as long. Alpha is ignored because
// premultiplied colour already contains it: half-transparent white reads as mid grey.
void luma_row(std::span<const uint32_t> argb, std::span<uint8_t> out, bool invert) {
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t v = argb[i];
        double luma = ((v >> 16) & 255) * 0.2126 + ((v >> 8) & 255) * 0.7152 + (v & 255) * 0.0722;
        auto byte = static_cast<uint8_t>(std::min(std::round(luma), 255.0));
        out[i] = invert ? static_cast<uint8_t>(255 - byte) : byte;
    }
}

std::shared_ptr<const LayerMask> make_node_mask(VectorCanvas& canvas, const SceneMask& mask, const Affine& transform,
                                                uint32_t depth) {
    CanvasShared& shared = canvas.shared_mut();
    // The widening cast comes before the multiplication so that large canvases do not overflow 32
    // bits. The minimum makes masks on tiny canvases use up the budget too.
    uint64_t cost = std::max<uint64_t>(static_cast<uint64_t>(canvas.width()) * canvas.height(), kMinMaskCost);
    // Charged before the test and with saturation, so a refused mask still counts and the total
    // cannot wrap round to a small number.
    shared.mask_pixels = saturating_add(shared.mask_pixels, cost);
    if (shared.mask_pixels > kMaxMaskPixels)
        return nullptr;
    auto sub = canvas.child_canvas(canvas.width(), canvas.height());
    if (!sub)
        return nullptr;
    // An unclipped mask starts out white, so the node stays visible where the source draws
    // nothing. A clipped one starts out transparent, which has luminance 0 and hides it there.
    if (!mask.clip) {
        Raster& raster = sub->raster();
        raster.set_transform(Affine::identity());
        raster.set_blend(SceneBlend::Normal);
        raster.set_fill_rule(FillRule::NonZero);
        raster.set_solid(1, 1, 1, 1);
        raster.fill_rect(0, 0, sub->width(), sub->height());
    }
    // The source is placed with the masked node's full transform and one level deeper, so masks
    // within masks also run into the depth limit.
    if (mask.source)
        sub->draw_node(*mask.source, transform, depth + 1);
    auto picture = std::move(*sub).render_to_picture();
    auto out = std::make_shared<LayerMask>();
    out->width = canvas.width();
    out->height = canvas.height();
    out->values.resize(static_cast<size_t>(out->width) * out->height);
    cairo_surface_t* surface = picture->surface();
    // The values are still zero here, so an unusable surface yields a mask that hides the node,
    // unlike the null result, which makes draw_node skip it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || out->values.empty())
        return out;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    // Rows are found by the stride in bytes, which may exceed four times the width. Each row
    // writes its own part of the output, so they can run in parallel.
    tbb::parallel_for(size_t{0}, size_t{out->height}, [&](size_t y) {
        luma_row({reinterpret_cast<const uint32_t*>(data + y * stride), out->width},
                 {out->values.data() + y * out->width, out->width}, mask.invert);
    });
    return out;
}

void VectorCanvas::draw_node(const SceneNode& node, const Affine& transform, uint32_t depth) {
    if (depth > kMaxNodeDepth || !node.visible)
        return;
    Affine total = transform * node.transform;
    SceneNodeKind kind = node.kind();
    Path shape_path;  // a shape's outline, made once for its box and its drawing
    if (const auto* shape = std::get_if<ShapeNode>(&node.payload))
        shape_path = shape_to_path(shape->geometry);

    // Groups, folders, clip groups and symbol uses have no box of their own here; their children
    // are culled one by one when they are drawn.
    if (kind == SceneNodeKind::Path || kind == SceneNodeKind::Shape || kind == SceneNodeKind::Picture) {
        geometry::Rect local;
        double padding = 0;
        if (const auto* path = std::get_if<PathNode>(&node.payload)) {
            local = geometry::control_box(path->elements);
            padding = stroke_padding(path->ops);
        } else if (const auto* shape = std::get_if<ShapeNode>(&node.payload)) {
            local = geometry::control_box(shape_path);
            padding = stroke_padding(shape->ops);
        } else {
            const auto& picture = std::get<PictureNode>(node.payload);
            local = {picture.x0, picture.y0, picture.x1, picture.y1};
            // A picture's corners may come in either order, but the culling box expects the
            // smaller one first.
            if (local.x0 > local.x1)
                std::swap(local.x0, local.x1);
            if (local.y0 > local.y1)
                std::swap(local.y0, local.y1);
        }
        if (culled(local, padding, total, width_, height_))
            return;
    }

    double opacity = node.opacity;
    if (const auto* folder = std::get_if<FolderNode>(&node.payload); folder && folder->dimmed)
        opacity *= 0.5;

    std::shared_ptr<const LayerMask> mask;
    if (node.mask) {
        // A null mask leaves out the whole node, since drawing it unmasked would show parts meant
        // to be hidden.
        mask = make_node_mask(*this, *node.mask, total, depth);
        if (!mask)
            return;
    }

    const auto* group = std::get_if<GroupNode>(&node.payload);
    // A node with full opacity, normal blending and no mask draws straight onto what is below,
    // except for isolated or knockout groups, which need a layer regardless.
    bool layer = !(opacity >= 1) || node.blend != SceneBlend::Normal || mask ||
                 (group && (group->isolated || group->knockout));
    if (layer)
        raster_->push_layer(node.blend, std::clamp(static_cast<double>(opacity), 0.0, 1.0), mask);

    // The returns inside this lambda leave only the lambda, so the layer pushed above is still
    // popped afterwards.
    std::visit(
        [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, FolderNode> || std::is_same_v<T, GroupNode>) {
                draw_children(*this, payload.children, total, depth);
            } else if constexpr (std::is_same_v<T, PathNode>) {
                draw_path(*this, payload.elements, payload.fill_rule, payload.ops, total);
            } else if constexpr (std::is_same_v<T, ShapeNode>) {
                draw_path(*this, shape_path, FillRule::NonZero, payload.ops, total);
            } else if constexpr (std::is_same_v<T, PictureNode>) {
                draw_picture(*this, payload, total);
            } else if constexpr (std::is_same_v<T, ClipGroupNode>) {
                auto outline = payload.clip ? node_outline(*payload.clip) : std::nullopt;
                if (!outline) {
                    draw_children(*this, payload.children, total, depth);
                    return;
                }
                // The outline is in the clip node's own coordinates, so its transform and fill
                // rule must be set before push_clip. The children are then drawn with the group's
                // transform, without the clip's.
                raster_->set_transform(total * payload.clip->transform);
                raster_->set_fill_rule(outline->second);
                raster_->push_clip(outline->first);
                draw_children(*this, payload.children, total, depth);
                raster_->pop_clip();
            } else if constexpr (std::is_same_v<T, SymbolUseNode>) {
                const auto& symbols = scene_->symbols;
                auto it = std::find_if(symbols.begin(), symbols.end(),
                                       [&](const auto& s) { return s && s->id == payload.symbol_id; });
                if (it == symbols.end())
                    return;
                // Charges the direct children before drawing them; nested uses charge their own
                // when reached. On refusal none of this use's children is drawn.
                if (!charge_expansion((*it)->children.size()))
                    return;
                draw_children(*this, (*it)->children, total, depth);
            }
            // Text is carried by the scene but drawn elsewhere.
        },
        node.payload);

    if (layer)
        raster_->pop_layer();
}

}  // namespace vector
