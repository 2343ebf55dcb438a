/*
 * Flattens a key's value, whatever its shape, into a plain list of doubles, and counts those
 * doubles without building the list. Both functions visit the variant with one overload per shape,
 * and for every shape the count equals the size of the list, so a change to one must be made in
 * the other.
 */
#include "compositor/animation/value.h"

namespace compositor::animation {

std::size_t part_count(const KeyValue& value) {
    struct Count {
        std::size_t operator()(double) const { return 1; }
        std::size_t operator()(const Vec2&) const { return 2; }
        std::size_t operator()(const Rgba&) const { return 4; }
        std::size_t operator()(const std::vector<Vec2>& points) const { return points.size() * 2; }
        // Three coordinate pairs a vertex, so a path of 3 vertices has 18 parts.
        std::size_t operator()(const MaskPath& path) const { return path.vertices.size() * 6; }
    };
    return std::visit(Count{}, value);
}

std::vector<double> value_parts(const KeyValue& value) {
    struct Parts {
        // The braces make a list holding v, not v zeros.
        std::vector<double> operator()(double v) const { return {v}; }
        std::vector<double> operator()(const Vec2& p) const { return {p.x, p.y}; }
        std::vector<double> operator()(const Rgba& c) const { return {c.begin(), c.end()}; }
        std::vector<double> operator()(const std::vector<Vec2>& points) const {
            std::vector<double> out;
            out.reserve(points.size() * 2);
            for (const Vec2& p : points) {
                out.push_back(p.x);
                out.push_back(p.y);
            }
            return out;
        }
        std::vector<double> operator()(const MaskPath& path) const {
            std::vector<double> out;
            out.reserve(path.vertices.size() * 6);
            for (const MaskVertex& v : path.vertices) {
                // Tangents are copied as stored, relative to their point.
                out.insert(out.end(), {v.point.x, v.point.y, v.in_tangent.x, v.in_tangent.y, v.out_tangent.x,
                                       v.out_tangent.y});
            }
            return out;
        }
    };
    return std::visit(Parts{}, value);
}

}  // namespace compositor::animation
