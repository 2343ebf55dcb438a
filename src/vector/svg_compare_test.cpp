// Scenes drawn by the canvas next to the same drawing written as SVG and rendered by rsvg-convert:
// this checks how gradients, strokes and clips are handed to the rasteriser.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "vector/test_support.h"

namespace vector {
namespace {

// The SVG bodies spell out 64 in their rectangles, and coordinates on both sides are chosen for
// this size, so a change here has to be carried into them.
constexpr int kSize = 64;

// One drawing described twice: `roots` for the canvas and `svg_body` for the content of an SVG of
// the same size. The name becomes part of a file name inside a single-quoted shell argument, so it
// must not contain a quote or a slash.
struct Comparison {
    const char* name;
    std::vector<NodeRef> roots;
    std::string svg_body;
};

// The index keeps file names apart, because several cases share a name, such as the three called
// "linear". Without it, later cases would overwrite the files of earlier ones.
void expect_same_as_svg(const Comparison& c, size_t index) {
    std::string svg = fmt::format(
        "<svg xmlns='http://www.w3.org/2000/svg' width='{0}' height='{0}' viewBox='0 0 {0} {0}'>{1}</svg>", kSize,
        c.svg_body);
    std::string why;
    auto expected = test::render_svg(fmt::format("{}-{}", c.name, index), svg, kSize, kSize, why);
    // Stops before the missing picture is dereferenced. The return leaves only this helper, so the
    // remaining cases still run.
    ASSERT_TRUE(expected) << why;
    PixelPicture ours = test::render(test::scene_of(c.roots), kSize, kSize);
    size_t differing = test::differing_pixels(ours, *expected, 6);
    // Allows 64 × 64 / 200 = 20 pixels to differ, where a pixel differs once a channel is off by
    // more than 6. This absorbs small differences in antialiasing and rounding.
    EXPECT_LE(differing, size_t(kSize * kSize / 200)) << c.name << ": " << differing << " pixels differ";
}

// The square covers the whole picture, so the area beyond the gradient's ends is compared too.
// That is where the spread modes differ.
NodeRef gradient_square(ScenePaint::Gradient g) {
    PaintOp::Fill fill;
    fill.paint.value = std::move(g);
    return test::path_node(test::rect_path(0, 0, kSize, kSize), {PaintOp{fill}});
}

// Leaves the geometry at its defaults; callers must set start and end before using the result.
ScenePaint::Gradient gradient(bool radial, uint8_t extend, std::vector<GradientStop> stops) {
    ScenePaint::Gradient g;
    g.radial = radial;
    g.extend = extend;
    g.stops = std::move(stops);
    return g;
}

// A stop is listed as red, green, blue, alpha, offset. The SVG text below has to describe the same
// two stops, including the half-transparent blue.
const std::vector<GradientStop> kRedToBlue = {{1, 0, 0, 1, 0}, {0, 0, 1, 0.5f, 1}};
const char* kRedToBlueSvg = "<stop offset='0' stop-color='#ff0000'/>"
                            "<stop offset='1' stop-color='#0000ff' stop-opacity='0.5'/>";

TEST(SvgComparison, Gradients) {
    std::vector<Comparison> cases;
    const char* spreads[] = {"pad", "repeat", "reflect"};
    // The number doubles as the canvas's extend value and the index of the SVG keyword, so 0, 1
    // and 2 must mean pad, repeat and reflect.
    for (uint8_t extend = 0; extend < 3; ++extend) {
        auto linear = gradient(false, extend, kRedToBlue);
        linear.start = {16, 10};
        linear.end = {40, 30};
        cases.push_back({"linear", {gradient_square(linear)},
                         fmt::format("<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='16' y1='10' x2='40' "
                                     "y2='30' spreadMethod='{}'>{}</linearGradient>"
                                     "<rect width='64' height='64' fill='url(#g)'/>",
                                     spreads[extend], kRedToBlueSvg)});
        auto radial = gradient(true, extend, kRedToBlue);
        radial.start = {32, 32};
        // The end point gives the radius by its distance from the centre: (32, 32) to (32, 52) is
        // 20, the r in the SVG.
        radial.end = {32, 52};
        cases.push_back({"radial", {gradient_square(radial)},
                         fmt::format("<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='32' cy='32' r='20' "
                                     "spreadMethod='{}'>{}</radialGradient>"
                                     "<rect width='64' height='64' fill='url(#g)'/>",
                                     spreads[extend], kRedToBlueSvg)});
    }
    auto focal = gradient(true, 0, kRedToBlue);
    focal.start = {32, 32};
    focal.end = {56, 32};
    focal.focal = true;
    // The focal point lies about 9 from the centre, well inside the radius of 24. The transform
    // lists its six numbers in the order of SVG's matrix().
    focal.focal_point = {24, 28};
    focal.transform = {1, 0.2, 0, 0.8, 2, 3};
    cases.push_back({"focal", {gradient_square(focal)},
                     fmt::format("<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='32' cy='32' r='24' fx='24' "
                                 "fy='28' gradientTransform='matrix(1 0.2 0 0.8 2 3)'>{}</radialGradient>"
                                 "<rect width='64' height='64' fill='url(#g)'/>",
                                 kRedToBlueSvg)});
    // A midpoint at a quarter moves the half-and-half colour to a quarter of the way.
    auto midpoint = gradient(false, 0, {{1, 0, 0, 1, 0.1f, 0.25f}, {0, 1, 0, 1, 0.9f}});
    midpoint.start = {0, 0};
    midpoint.end = {64, 0};
    cases.push_back({"midpoint", {gradient_square(midpoint)},
                     "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='64' y2='0'>"
                     "<stop offset='0.1' stop-color='#ff0000'/><stop offset='0.3' stop-color='#808000'/>"
                     "<stop offset='0.9' stop-color='#00ff00'/></linearGradient>"
                     "<rect width='64' height='64' fill='url(#g)'/>"});
    for (size_t i = 0; i < cases.size(); ++i)
        expect_same_as_svg(cases[i], i);
}

TEST(SvgComparison, StrokesAndClips) {
    // The path data in `zigzag_svg` repeats these coordinates and must change with them.
    Path zigzag{PathElement::move_to({8, 50}), PathElement::line_to({20, 12}), PathElement::line_to({34, 50}),
                PathElement::cubic_to({44, 10}, {60, 20}, {56, 56})};
    const char* zigzag_svg = "M8 50 L20 12 L34 50 C44 10 60 20 56 56";
    std::vector<Comparison> cases;
    const char* caps[] = {"butt", "round", "square"};
    const char* joins[] = {"miter", "round", "bevel"};
    // One number selects both cap and join, so three cases cover the three values of each. The
    // casts rely on the enums having the order of the keyword arrays.
    for (int i = 0; i < 3; ++i) {
        PaintOp::Stroke s = test::solid_stroke(6, 0, 0.5f, 1);
        s.cap = static_cast<StrokeCap>(i);
        s.join = static_cast<StrokeJoin>(i);
        s.miter_limit = 10;
        cases.push_back({"stroke", {test::path_node(zigzag, {PaintOp{s}})},
                         fmt::format("<path d='{}' fill='none' stroke='#0080ff' stroke-width='6' stroke-linecap='{}' "
                                     "stroke-linejoin='{}' stroke-miterlimit='10'/>",
                                     zigzag_svg, caps[i], joins[i])});
    }
    PaintOp::Stroke low_miter = test::solid_stroke(6);
    // The corner at (20, 12) has an angle of about 38 degrees, and so a miter ratio of about 3.1.
    // It is cut to a bevel at this limit but keeps its point at the limit of 10 used above.
    low_miter.miter_limit = 1.5;
    cases.push_back({"miter-limit", {test::path_node(zigzag, {PaintOp{low_miter}})},
                     fmt::format("<path d='{}' fill='none' stroke='#000' stroke-width='6' stroke-miterlimit='1.5'/>",
                                 zigzag_svg)});
    PaintOp::Stroke dashed = test::solid_stroke(3, 1, 0, 0);
    // The odd list runs as 9 4 2 9 4 2, so dashes and gaps swap lengths on the second pass. The
    // offset of 5 leaves 4 of the first dash at the start of the path.
    dashed.dashes = {9, 4, 2};
    dashed.dash_offset = 5;
    dashed.cap = StrokeCap::Round;
    cases.push_back({"dashes", {test::path_node(zigzag, {PaintOp{dashed}})},
                     fmt::format("<path d='{}' fill='none' stroke='#f00' stroke-width='3' stroke-linecap='round' "
                                 "stroke-dasharray='9 4 2' stroke-dashoffset='5'/>",
                                 zigzag_svg)});
    // A clip group with an even-odd clip path under its own transform.
    Path ring = test::rect_path(0, 0, 40, 40);
    Path hole = test::rect_path(10, 10, 30, 30);
    // Both rectangles wind the same way, so only the even-odd rule leaves the hole open; under
    // non-zero the clip would be a full square.
    ring.insert(ring.end(), hole.begin(), hole.end());
    // The node needs no paint, since only its shape clips. Its transform slants the ring: the
    // corner (40, 0) goes to (40 + 8, 0.3 × 40 + 4) = (48, 16).
    auto clip_node = test::with(test::path_node(ring, {}, FillRule::EvenOdd),
                                [](SceneNode& n) { n.transform = Affine{1, 0.3, 0, 1, 8, 4}; });
    auto clip = std::make_shared<SceneNode>();
    clip->payload = ClipGroupNode{{test::rect_node(0, 0, 64, 64, 0, 0.6f, 0.2f)}, clip_node};
    cases.push_back({"clip-group", {clip},
                     "<clipPath id='c'><path transform='matrix(1 0.3 0 1 8 4)' clip-rule='evenodd' "
                     "d='M0 0 H40 V40 H0 Z M10 10 H30 V30 H10 Z'/></clipPath>"
                     "<rect width='64' height='64' fill='#009933' clip-path='url(#c)'/>"});
    for (size_t i = 0; i < cases.size(); ++i)
        expect_same_as_svg(cases[i], i);
}

}  // namespace
}  // namespace vector
