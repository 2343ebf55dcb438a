/*
 * Composes affine maps and applies one to a whole path, returning a new path.
 */
#include "geometry/path.h"

namespace geometry {

Affine operator*(const Affine& A, const Affine& B) {
    return {A.a * B.a + A.c * B.b,       A.b * B.a + A.d * B.b,       A.a * B.c + A.c * B.d,
            A.b * B.c + A.d * B.d,       A.a * B.e + A.c * B.f + A.e, A.b * B.e + A.d * B.f + A.f};
}

Path transformed(std::span<const PathElement> path, const Affine& affine) {
    Path out(path.begin(), path.end());
    // used_points() limits the mapping to the slots the kind uses, so a close stays untouched.
    for (auto& element : out)
        for (auto& p : element.used_points())
            p = affine.apply(p);
    return out;
}

}  // namespace geometry
