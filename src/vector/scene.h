#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "geometry/path.h"
#include "json/value.h"

namespace vector {

using geometry::Affine;
using geometry::Path;
using geometry::PathElement;
using geometry::Point;

enum class FillRule : uint8_t { NonZero = 0, EvenOdd = 1 };

// How a node's layer or a paint operation mixes with what lies below; every mode composes
// source-over. The numbering is the scene's own, not the rasteriser's.
enum class SceneBlend : uint8_t {
    Normal,
    Darken,
    Multiply,
    ColorBurn,
    Lighten,
    Screen,
    ColorDodge,
    Overlay,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
};

// Red, green, blue in sRGB encoding and straight alpha, 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

struct GradientStop {
    float r = 0, g = 0, b = 0, a = 1;
    float offset = 0;
    // The fraction of the way to the next stop where the two colours mix half and half.
    float midpoint = 0.5f;
};

struct FreeformPoint {
    double x = 0, y = 0;
    float r = 0, g = 0, b = 0, a = 1;
    double spread = 0;
};

struct ScenePaint {
    struct Solid {
        Color color;
    };
    struct Gradient {
        bool focal = false;
        Point focal_point;
        std::vector<GradientStop> stops;
        Point start;  // linear: the start point; radial: the centre
        Point end;    // linear: the end point; radial: a point on the edge
        Affine transform;
        bool radial = false;
        uint8_t extend = 0;  // 0 pad, 1 repeat, 2 reflect
    };
    struct Freeform {
        std::vector<FreeformPoint> points;
    };
    struct Pattern {
        Affine transform;
        uint64_t pattern_id = 0;
    };
    std::variant<Solid, Gradient, Freeform, Pattern> value;
};

enum class StrokeCap : uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class StrokeJoin : uint8_t { Miter = 0, Round = 1, Bevel = 2 };
enum class StrokeAlign : uint8_t { Centre = 0, Inside = 1, Outside = 2 };

enum class MarkerKind : uint8_t {
    TriangleArrow = 0,
    OpenArrow = 1,
    Circle = 2,
    Square = 3,
    Bar = 4,
    Diamond = 5,
    None = 0xFF,
};

struct Marker {
    MarkerKind kind = MarkerKind::None;
    double size = 1;
    bool present() const { return kind != MarkerKind::None; }
};

struct WidthPoint {
    double position = 0;
    double factor = 1;
};

struct FillOp {
    ScenePaint paint;
    float opacity = 1;
    bool enabled = true;
    SceneBlend blend = SceneBlend::Normal;
};

struct StrokeOp {
    ScenePaint paint;
    std::vector<double> dashes;  // dash and gap lengths alternating
    std::optional<std::vector<WidthPoint>> width_profile;
    Marker start_marker;
    Marker end_marker;
    double width = 1;
    double miter_limit = 4;
    double dash_offset = 0;
    float opacity = 1;
    bool enabled = true;
    StrokeCap cap = StrokeCap::Butt;
    StrokeJoin join = StrokeJoin::Miter;
    StrokeAlign align = StrokeAlign::Centre;
    SceneBlend blend = SceneBlend::Normal;
};

// One paint operation of a path, shape or text node; a node's operations apply in list order.
struct PaintOp {
    using Fill = FillOp;
    using Stroke = StrokeOp;
    std::variant<Fill, Stroke> value;
};

enum class CornerStyle : uint8_t { Round = 0, InvertedRound = 1, Chamfer = 2 };

struct Corner {
    double radius = 0;
    CornerStyle style = CornerStyle::Round;
};

struct RectangleShape {
    std::array<Corner, 4> corners;  // top-left, top-right, bottom-right, bottom-left
    Point p0, p1;                   // opposite corners, in either order
};

struct EllipseArc {
    double start = 0, end = 0;
};

struct EllipseShape {
    std::optional<EllipseArc> arc;  // a pie when present
    Point p0, p1;                   // opposite corners of the bounding box, in either order
};

struct PolygonShape {
    Point centre;
    double radius = 0, rotation = 0, corner_radius = 0;
    uint32_t sides = 3;
};

struct StarShape {
    Point centre;
    double outer_radius = 0, inner_radius = 0, rotation = 0;
    uint32_t points = 5;
};

struct LineShape {
    Point start, end;
};

struct QuarterArcShape {
    Point start, end;
    uint8_t corner = 0;
    bool closed = false;
};

struct SpiralShape {
    Point centre;
    double start_radius = 0;
    double decay = 0.8;  // the radius after each quarter turn over the radius before it
    uint32_t quarter_turns = 4;
    bool clockwise = false;
};

using ShapeGeometry =
    std::variant<RectangleShape, EllipseShape, PolygonShape, StarShape, LineShape, QuarterArcShape, SpiralShape>;

struct SceneNode;
using NodeRef = std::shared_ptr<const SceneNode>;

struct SceneMask {
    NodeRef source;
    bool invert = false;
    bool clip = false;  // starts transparent, so only what the source draws lets the node through
};

// The values follow the payload's position in SceneNode::payload.
enum class SceneNodeKind : uint8_t { Folder, Group, Path, Shape, Text, Picture, ClipGroup, SymbolUse };

struct FolderNode {
    std::vector<NodeRef> children;
    bool dimmed = false;  // drawn at half opacity
};

struct GroupNode {
    std::vector<NodeRef> children;
    // Either one puts the group into a layer of its own.
    bool isolated = false;
    bool knockout = false;
};

struct PathNode {
    Path elements;
    std::vector<PaintOp> ops;
    FillRule fill_rule = FillRule::NonZero;
};

struct ShapeNode {
    std::vector<PaintOp> ops;
    ShapeGeometry geometry;
};

// Title text carried by a scene; this canvas draws no text.
struct TextNode {
    std::vector<std::string> lines;
    std::vector<PaintOp> ops;
    std::optional<geometry::Point> box_size;
};

// A key into the scene's assets, or a name with an optional key.
struct PictureSource {
    std::optional<std::string> name;
    std::optional<std::string> key;
};

struct PictureNode {
    PictureSource source;
    // Where the picture's top-left and bottom-right pixel corners go.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct ClipGroupNode {
    std::vector<NodeRef> children;
    NodeRef clip;  // only its outline and transform count
};

struct SymbolUseNode {
    uint64_t symbol_id = 0;
};

struct SceneNode {
    std::string name;
    std::string label;
    std::variant<FolderNode, GroupNode, PathNode, ShapeNode, TextNode, PictureNode, ClipGroupNode, SymbolUseNode>
        payload;
    std::optional<SceneMask> mask;
    Affine transform;  // node space to parent space
    std::map<std::string, json::Value> metadata;
    float opacity = 1;
    bool visible = true;
    SceneBlend blend = SceneBlend::Normal;

    SceneNodeKind kind() const { return static_cast<SceneNodeKind>(payload.index()); }
};

struct SceneSymbol {
    std::string name;
    std::vector<NodeRef> children;
    uint64_t id = 0;
};

struct ScenePattern {
    std::string name;
    std::vector<NodeRef> children;
    uint64_t id = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the tile; either corner may come first
};

struct SceneAsset {
    std::string text;
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // an encoded still picture
};

// A shapes layer's drawing, shared and read-only while it is drawn.
struct VectorScene {
    std::vector<NodeRef> roots;
    std::vector<std::shared_ptr<const SceneSymbol>> symbols;
    std::vector<std::shared_ptr<const ScenePattern>> patterns;
    std::map<std::string, std::shared_ptr<const SceneAsset>> assets;
    std::vector<json::Value> extra;  // kept with the scene, never drawn
};

}  // namespace vector
