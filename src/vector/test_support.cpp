/*
 * Builds small scenes for the vector tests, renders them to pixels and obtains reference pictures
 * to compare with. The builders nest: paths and paint operations go into nodes, nodes into groups
 * or a scene, and the scene into the renderer. A reference is made by writing an SVG file, running
 * rsvg-convert on it and reading back the PNG, with failures reported through an empty optional.
 * Both routes end in pictures of four bytes per pixel, which the difference count compares channel
 * by channel.
 */
#include "vector/test_support.h"

#include <cstdlib>
#include <fstream>

#include <cairo.h>

namespace vector::test {

// Gives five elements, with the corners running from (x0, y0) along x first. Tests depend on this
// order, both for the winding and when they insert a point at a fixed position.
Path rect_path(double x0, double y0, double x1, double y1) {
    return {PathElement::move_to({x0, y0}), PathElement::line_to({x1, y0}), PathElement::line_to({x1, y1}),
            PathElement::line_to({x0, y1}), PathElement::close()};
}

PaintOp solid_fill(float r, float g, float b, float a, SceneBlend blend) {
    PaintOp::Fill fill;
    fill.paint.value = ScenePaint::Solid{{r, g, b, a}};
    fill.blend = blend;
    return {fill};
}

// Returns the bare stroke rather than a PaintOp, so that a test can still set caps, dashes or
// alignment before wrapping it.
PaintOp::Stroke solid_stroke(double width, float r, float g, float b) {
    PaintOp::Stroke stroke;
    stroke.paint.value = ScenePaint::Solid{{r, g, b, 1}};
    stroke.width = width;
    return stroke;
}

NodeRef path_node(Path elements, std::vector<PaintOp> ops, FillRule rule) {
    auto node = std::make_shared<SceneNode>();
    node->payload = PathNode{std::move(elements), std::move(ops), rule};
    return node;
}

NodeRef rect_node(double x0, double y0, double x1, double y1, float r, float g, float b, float a) {
    return path_node(rect_path(x0, y0, x1, y1), {solid_fill(r, g, b, a)});
}

// The change is made to a copy, so the node passed in can be used again unaltered. The copy is
// shallow: child nodes held by reference are shared with the original.
NodeRef with(NodeRef node, const std::function<void(SceneNode&)>& change) {
    auto copy = std::make_shared<SceneNode>(*node);
    change(*copy);
    return copy;
}

NodeRef group(std::vector<NodeRef> children) {
    auto node = std::make_shared<SceneNode>();
    node->payload = GroupNode{std::move(children)};
    return node;
}

std::shared_ptr<VectorScene> scene_of(std::vector<NodeRef> roots) {
    auto scene = std::make_shared<VectorScene>();
    scene->roots = std::move(roots);
    return scene;
}

PixelPicture render(const std::shared_ptr<const VectorScene>& scene, uint16_t width, uint16_t height,
                    const PictureDecoder* decoder) {
    VectorCanvas canvas(scene, width, height, decoder);
    // Roots are drawn in list order, so later ones land on top of earlier ones.
    for (const auto& root : scene->roots)
        canvas.draw_node(*root, Affine::identity(), 0);
    // The canvas is given up here, so this has to follow the last drawing call.
    return std::move(canvas).render_to_pixels();
}

// The coordinates must lie inside the picture. The row offset is computed as size_t, so it does
// not overflow int.
std::array<uint8_t, 4> pixel(const PixelPicture& picture, int x, int y) {
    const uint8_t* p = picture.pixels.data() + (static_cast<size_t>(y) * picture.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::optional<PixelPicture> read_png(const std::filesystem::path& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through the status of a surface object, not a null pointer, and
    // that object has to be destroyed as well.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    cairo_surface_t* argb = s;
    // A PNG without alpha can load as RGB24, whose top byte is undefined. Painting it onto an
    // ARGB32 surface gives a real alpha of 255.
    if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    cairo_surface_flush(argb);
    PixelPicture out;
    out.width = static_cast<uint16_t>(cairo_image_surface_get_width(argb));
    out.height = static_cast<uint16_t>(cairo_image_surface_get_height(argb));
    int stride = cairo_image_surface_get_stride(argb);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        // ARGB32 pixels are 32-bit words in native byte order, so shifting finds the channels on
        // any machine. Colours stay premultiplied: the word 0x80800000, half-transparent red,
        // becomes 128, 0, 0, 128.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < out.width; ++x) {
            uint8_t* o = out.pixels.data() + (static_cast<size_t>(y) * out.width + x) * 4;
            o[0] = static_cast<uint8_t>(row[x] >> 16);
            o[1] = static_cast<uint8_t>(row[x] >> 8);
            o[2] = static_cast<uint8_t>(row[x]);
            o[3] = static_cast<uint8_t>(row[x] >> 24);
        }
    }
    cairo_surface_destroy(argb);
    return out;
}

std::optional<PixelPicture> render_svg(const std::string& name, const std::string& svg, int width, int height,
                                       std::string& why) {
    std::filesystem::path dir = ZVP_TEST_OUTPUT;
    std::filesystem::create_directories(dir);
    auto svg_path = dir / (name + ".svg"), png_path = dir / (name + ".png");
    // Removes the result of an earlier run, which could otherwise be read as if this run had made
    // it.
    std::filesystem::remove(png_path);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // command reads it.
    std::ofstream(svg_path) << svg;
    std::string command = "rsvg-convert -w " + std::to_string(width) + " -h " + std::to_string(height) + " -o '" +
                          png_path.string() + "' '" + svg_path.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        why = "rsvg-convert failed on " + svg_path.string() + " (is librsvg2-bin installed?)";
        return std::nullopt;
    }
    auto png = read_png(png_path);
    if (!png)
        why = "rsvg-convert wrote no readable PNG at " + png_path.string();
    return png;
}

size_t differing_pixels(const PixelPicture& a, const PixelPicture& b, int threshold) {
    size_t count = 0;
    // Pixels are matched by index, so the pictures should have the same dimensions; past the end
    // of the shorter one nothing is counted.
    size_t n = std::min(a.pixels.size(), b.pixels.size()) / 4;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(a.pixels[4 * i + c]) - int(b.pixels[4 * i + c])) > threshold) {
                // Leaving the channel loop counts a pixel once, however many of its channels
                // differ.
                ++count;
                break;
            }
    return count;
}

}  // namespace vector::test
