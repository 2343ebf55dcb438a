#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace geometry {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
inline Point operator*(double s, Point a) { return {a.x * s, a.y * s}; }
inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

enum class ElementKind : uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };

// How many points an element of this kind carries; the last one is its end point.
constexpr int point_count(ElementKind kind) {
    switch (kind) {
    case ElementKind::MoveTo:
    case ElementKind::LineTo: return 1;
    case ElementKind::QuadTo: return 2;
    case ElementKind::CubicTo: return 3;
    case ElementKind::Close: return 0;
    }
    return 0;
}

// One element of a path. A drawing element that comes with no current point (at the very start of
// a path) starts its own subpath at its first point; after a close the current point is the
// closed subpath's start.
struct PathElement {
    ElementKind kind = ElementKind::Close;
    std::array<Point, 3> points{};

    static PathElement move_to(Point p) { return {ElementKind::MoveTo, {p}}; }
    static PathElement line_to(Point p) { return {ElementKind::LineTo, {p}}; }
    static PathElement quad_to(Point control, Point end) { return {ElementKind::QuadTo, {control, end}}; }
    static PathElement cubic_to(Point c1, Point c2, Point end) { return {ElementKind::CubicTo, {c1, c2, end}}; }
    static PathElement close() { return {ElementKind::Close, {}}; }

    std::span<const Point> used_points() const { return {points.data(), static_cast<size_t>(point_count(kind))}; }
    std::span<Point> used_points() { return {points.data(), static_cast<size_t>(point_count(kind))}; }
    bool operator==(const PathElement&) const = default;
};

using Path = std::vector<PathElement>;

// Affine map of six coefficients: (x, y) -> (a·x + c·y + e, b·x + d·y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine identity() { return {}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    double determinant() const { return a * d - b * c; }
    bool operator==(const Affine&) const = default;
};

// The product A × B: B is applied first.
Affine operator*(const Affine& A, const Affine& B);

// Every point of every element mapped by the affine.
Path transformed(std::span<const PathElement> path, const Affine& affine);

}  // namespace geometry
