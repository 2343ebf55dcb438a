// libFuzzer target: shape outlines and stroke outlines of random numbers. Besides not crashing or
// hanging, every stroke outline must be closed polygons of finite points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vector/shape_outline.h"
#include "vector/stroke_outline.h"

namespace {

// Aborts instead of using assert, so the rule also holds in builds with NDEBUG. libFuzzer reports
// the abort as a crash and keeps the input.
void check(bool ok) {
    if (!ok)
        std::abort();
}

// Hands out the fuzz input front to back and gives zeros once it is used up, so an input of any
// length, even none, describes a complete case. It only points at the bytes, which must outlive
// it.
class Numbers {
public:
    Numbers(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Mostly modest values; now and then the raw bits of a double (NaN, infinities, huge).
    double number() {
        uint8_t mode = byte();
        // 224 of the 256 mode values give a signed 16-bit number in sixteenths, from -2048 to
        // 2047.9375; a raw 24 becomes 1.5. The other 32 take eight raw bytes.
        if (mode < 224) {
            int16_t v = static_cast<int16_t>(byte() | byte() << 8);
            return v / 16.0;
        }
        double d = 0;
        uint8_t raw[8];
        for (auto& b : raw)
            b = byte();
        // Copying the bytes turns any bit pattern into a double without breaking the aliasing
        // rules.
        std::memcpy(&d, raw, 8);
        return d;
    }
    vector::Point point() { return {number(), number()}; }
    bool done() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Picks one of the seven shapes by the first byte modulo 7; the default branch is remainder 6.
// Counts are a byte times 40, so they run from 0 to 10200, and the remainder before a cast to an
// enum keeps it to the first few values.
vector::ShapeGeometry shape(Numbers& in) {
    switch (in.byte() % 7) {
    case 0: {
        vector::RectangleShape r;
        for (auto& c : r.corners)
            c = {in.number(), static_cast<vector::CornerStyle>(in.byte() % 3)};
        r.p0 = in.point();
        r.p1 = in.point();
        return r;
    }
    case 1: {
        vector::EllipseShape e;
        if (in.byte() & 1)
            e.arc = vector::EllipseArc{in.number(), in.number()};
        e.p0 = in.point();
        e.p1 = in.point();
        return e;
    }
    case 2: return vector::PolygonShape{in.point(), in.number(), in.number(), in.number(), in.byte() * 40u};
    case 3: return vector::StarShape{in.point(), in.number(), in.number(), in.number(), in.byte() * 40u};
    case 4: return vector::LineShape{in.point(), in.point()};
    case 5: return vector::QuarterArcShape{in.point(), in.point(), in.byte(), (in.byte() & 1) != 0};
    default: return vector::SpiralShape{in.point(), in.number(), in.number(), in.byte() * 40u, (in.byte() & 1) != 0};
    }
}

// Builds a path that follows no order: it may begin with a line or a close, or hold several moves
// in a row. At most 63 elements are added, and the loop stops with the input, since the zeros
// after it would just add moves to the origin.
vector::Path free_path(Numbers& in) {
    vector::Path path;
    int count = in.byte() % 64;
    for (int i = 0; i < count && !in.done(); ++i) {
        switch (in.byte() % 5) {
        case 0: path.push_back(vector::PathElement::move_to(in.point())); break;
        case 1: path.push_back(vector::PathElement::line_to(in.point())); break;
        case 2: path.push_back(vector::PathElement::quad_to(in.point(), in.point())); break;
        case 3: path.push_back(vector::PathElement::cubic_to(in.point(), in.point(), in.point())); break;
        default: path.push_back(vector::PathElement::close()); break;
        }
    }
    return path;
}

vector::PaintOp::Stroke stroke(Numbers& in) {
    vector::PaintOp::Stroke op;
    op.width = in.number();
    op.miter_limit = in.number();
    op.cap = static_cast<vector::StrokeCap>(in.byte() % 3);
    op.join = static_cast<vector::StrokeJoin>(in.byte() % 3);
    op.align = static_cast<vector::StrokeAlign>(in.byte() % 3);
    int dashes = in.byte() % 6;
    for (int i = 0; i < dashes; ++i)
        op.dashes.push_back(in.number());
    op.dash_offset = in.number();
    // The profile is set for an odd byte only and may then hold no entries, so both a missing and
    // an empty profile get tried.
    if (in.byte() & 1) {
        std::vector<vector::WidthPoint> profile;
        int entries = in.byte() % 5;
        for (int i = 0; i < entries; ++i)
            profile.push_back({in.number(), in.number()});
        op.width_profile = profile;
    }
    // Bits 0 and 1 choose the two markers independently; 3 sets both and 0 neither.
    uint8_t markers = in.byte();
    if (markers & 1)
        op.start_marker = {static_cast<vector::MarkerKind>(in.byte() % 7), in.number()};
    if (markers & 2)
        op.end_marker = {static_cast<vector::MarkerKind>(in.byte() % 7), in.number()};
    return op;
}

// Accepts just runs of one move, any number of lines and a close. A curve fails the kind check, so
// the first point is the only one to test. An empty outline passes.
void check_outline(const vector::Path& outline) {
    bool open = false;
    for (const auto& e : outline) {
        if (e.kind == geometry::ElementKind::Close) {
            check(open);
            open = false;
            continue;
        }
        check(e.kind == (open ? geometry::ElementKind::LineTo : geometry::ElementKind::MoveTo));
        open = true;
        check(std::isfinite(e.points[0].x) && std::isfinite(e.points[0].y));
    }
    check(!open);
}

}  // namespace

// The order of the reads fixes what an input means. An empty input, for instance, gives a
// rectangle with both points at the origin and a stroke of width 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Numbers in(data, size);
    vector::Path outline = vector::shape_to_path(shape(in));
    check(outline.size() <= 20000);
    vector::FillRule rule = in.byte() & 1 ? vector::FillRule::EvenOdd : vector::FillRule::NonZero;
    vector::PaintOp::Stroke op = stroke(in);
    check_outline(vector::stroke_outline(outline, rule, op));
    // The free path is read last and so takes the bytes that are left. It gets the same rule and
    // stroke as the shape.
    check_outline(vector::stroke_outline(free_path(in), rule, op));
    return 0;
}
