/*
 * Turns key lists into animations and hands out their compiled sampling tables. Every non-empty
 * list goes through create, which checks each key, sorts the list and merges equal times, so a
 * built Animation holds at least one key, in increasing time, with equal part counts. Loops,
 * wiggle and the spatial flag are set afterwards, before threads share the object. The first call
 * of tables compiles the keys once, and later calls return the same result.
 */
#include "compositor/animation/animation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>

#include "common/fatal.h"
#include "compositor/animation/animated.h"
#include "compositor/animation/sampling_tables.h"

namespace compositor::animation {

namespace {

constexpr std::size_t kMaxKeys = 100'000;
constexpr double kMaxTime = 1e7;
constexpr std::size_t kMaxValueParts = 24'576;
constexpr double kMaxNumber = 1e9;
constexpr double kMaxSpeed = 1e12;
// Summed over the whole list: 162 values of 24,576 parts make 3,981,312 and pass, while 163 make
// 4,005,888 and fail.
constexpr std::size_t kMaxTotalNumbers = 4'000'000;

// Numbers of a value without building the list of parts.
template <class F>
bool all_numbers(const KeyValue& value, F ok) {
    // One overload per shape a key value can take. all_of stops at the first number refused and
    // accepts an empty list.
    struct Visit {
        F& ok;
        bool operator()(double v) const { return ok(v); }
        bool operator()(const Vec2& p) const { return ok(p.x) && ok(p.y); }
        bool operator()(const Rgba& c) const { return std::all_of(c.begin(), c.end(), ok); }
        bool operator()(const std::vector<Vec2>& points) const {
            return std::all_of(points.begin(), points.end(),
                               [&](const Vec2& p) { return ok(p.x) && ok(p.y); });
        }
        bool operator()(const MaskPath& path) const {
            return std::all_of(path.vertices.begin(), path.vertices.end(), [&](const MaskVertex& v) {
                return ok(v.point.x) && ok(v.point.y) && ok(v.in_tangent.x) && ok(v.in_tangent.y) &&
                       ok(v.out_tangent.x) && ok(v.out_tangent.y);
            });
        }
    };
    return std::visit(Visit{ok}, value);
}

bool number_in_range(double v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxNumber;
}

// IEEE total order: -0 before +0, so equal keys compare by bit pattern after the sign fold.
int64_t total_order_key(double v) {
    const auto bits = std::bit_cast<int64_t>(v);
    // Among negative doubles the bit pattern grows as the number falls, so the lower 63 bits are
    // flipped: -2.0 then sorts below -1.0. -0.0, the sign bit alone, becomes -1, one below the 0
    // of +0.0.
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

// The part count is bounded but not compared with the value's, so a shorter or longer tangent
// passes. No tangent at all passes too.
std::optional<CompositorError> check_tangent(const std::optional<std::vector<double>>& tangent) {
    if (!tangent) {
        return std::nullopt;
    }
    if (tangent->size() > kMaxValueParts) {
        return CompositorError::animation_invalid("a value has too many parts");
    }
    if (!std::all_of(tangent->begin(), tangent->end(), number_in_range)) {
        return CompositorError::animation_invalid("a value is not a finite number in range");
    }
    return std::nullopt;
}

}  // namespace

// Kept on the heap because a once_flag cannot be moved, while an Animation can. A move hands over
// the slot with its built tables and leaves a null pointer behind.
struct Animation::TableSlot {
    std::once_flag once;
    std::optional<SamplingTables> tables;
};

Animation::Animation(std::vector<AnimationKey> keys)
    : keys_(std::move(keys)), tables_(std::make_unique<TableSlot>()) {}

// Defaulted here, where TableSlot is complete, since unique_ptr needs the full type to delete it.
Animation::Animation(Animation&&) noexcept = default;
Animation& Animation::operator=(Animation&&) noexcept = default;
Animation::~Animation() = default;

std::expected<Animation, CompositorError> Animation::create(std::vector<AnimationKey> keys) {
    if (keys.empty()) {
        return std::unexpected(CompositorError::animation_invalid("an animation needs at least one key"));
    }
    if (keys.size() > kMaxKeys) {
        return std::unexpected(CompositorError::animation_invalid("an animation has too many keys"));
    }
    const std::size_t first_parts = animation::part_count(keys.front().value);
    std::size_t total_numbers = 0;
    for (AnimationKey& key : keys) {
        if (!(std::isfinite(key.time) && std::fabs(key.time) <= kMaxTime)) {
            return std::unexpected(CompositorError::animation_invalid("a key time is out of range"));
        }
        const std::size_t parts = animation::part_count(key.value);
        if (parts > kMaxValueParts) {
            return std::unexpected(CompositorError::animation_invalid("a value has too many parts"));
        }
        if (!all_numbers(key.value, number_in_range)) {
            return std::unexpected(
                CompositorError::animation_invalid("a value is not a finite number in range"));
        }
        // These must stay tests for being inside the range: a NaN fails each comparison and is
        // refused, whereas a test for being outside would let it through.
        const auto speed_ok = [](double s) { return std::fabs(s) <= kMaxSpeed; };
        const auto influence_ok = [](double i) { return i >= 0.0 && i <= 1.0; };
        if (!(speed_ok(key.in_speed) && speed_ok(key.out_speed) && influence_ok(key.in_influence) &&
              influence_ok(key.out_influence))) {
            return std::unexpected(CompositorError::animation_invalid("a key's ease is out of range"));
        }
        if (auto error = check_tangent(key.in_tangent)) {
            return std::unexpected(std::move(*error));
        }
        if (auto error = check_tangent(key.out_tangent)) {
            return std::unexpected(std::move(*error));
        }
        if (parts != first_parts) {
            return std::unexpected(
                CompositorError::animation_invalid("a key's value has the wrong number of parts"));
        }
        // Runs after the ease check, so an out speed beyond the limit fails even though it would
        // be replaced here.
        if (key.continuous) {
            key.out_speed = key.in_speed;
        }
        // Counted before equal times are merged, so keys that are dropped later use up the total
        // as well.
        total_numbers += parts;
    }
    if (total_numbers > kMaxTotalNumbers) {
        return std::unexpected(CompositorError::animation_invalid("an animation holds too many numbers"));
    }

    // The sort must be stable: keys of one time stay in the order given, which is how the merge
    // below finds the last of them.
    std::stable_sort(keys.begin(), keys.end(), [](const AnimationKey& a, const AnimationKey& b) {
        return total_order_key(a.time) < total_order_key(b.time);
    });
    std::size_t kept = 0;
    // Compacts in place, with keys[kept] as the last key kept so far. For times 0, 1, 1, 1, 2 the
    // second and third 1 overwrite index 1, then the 2 moves from index 4 to index 2 and the list
    // shrinks to 3.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].time == keys[kept].time) {
            keys[kept] = std::move(keys[i]);
        } else {
            ++kept;
            if (kept != i) {
                keys[kept] = std::move(keys[i]);
            }
        }
    }
    keys.resize(kept + 1);
    return Animation(std::move(keys));
}

std::expected<AnimatedScalar, CompositorError> Animation::scalar_from_keys(std::vector<AnimationKey> keys) {
    if (keys.empty()) {
        return AnimatedScalar(1.0);
    }
    auto animation = create(std::move(keys));
    if (!animation) {
        return std::unexpected(std::move(animation.error()));
    }
    return AnimatedScalar::keyed(std::move(*animation));
}

std::expected<AnimatedPoint, CompositorError> Animation::vector_from_keys(std::vector<AnimationKey> keys,
                                                                          double x, double y) {
    if (keys.empty()) {
        return AnimatedPoint(Vec2{x, y});
    }
    auto animation = create(std::move(keys));
    if (!animation) {
        return std::unexpected(std::move(animation.error()));
    }
    return AnimatedPoint::keyed(std::move(*animation));
}

std::expected<AnimatedScalar, CompositorError> Animation::from_keys(std::vector<AnimationKey> keys) {
    auto animation = create(std::move(keys));
    if (!animation) {
        return std::unexpected(std::move(animation.error()));
    }
    return AnimatedScalar::keyed(std::move(*animation));
}

std::expected<AnimatedPoint, CompositorError> Animation::build(std::vector<AnimationKey> keys) {
    auto animation = create(std::move(keys));
    if (!animation) {
        return std::unexpected(std::move(animation.error()));
    }
    return AnimatedPoint::keyed(std::move(*animation));
}

// Tables already built stay valid, as they are compiled from the keys and the spatial flag alone.
void Animation::set_wiggle(std::optional<Wiggle> wiggle) {
    wiggle_ = wiggle;
}

void Animation::set_loop_in(LoopMode mode, uint32_t count) {
    loop_in_mode_ = mode;
    loop_in_count_ = count;
}

void Animation::set_loop_out(LoopMode mode, uint32_t count) {
    loop_out_mode_ = mode;
    loop_out_count_ = count;
}

void Animation::set_spatial(bool spatial) {
    spatial_ = spatial;
    // A fresh slot brings an unused once_flag, so the next call of tables compiles again. The old
    // tables are destroyed, even when the flag has not changed, so references from earlier calls
    // must not be used any more.
    tables_ = std::make_unique<TableSlot>();
}

const SamplingTables& Animation::tables() const {
    if (!tables_) {
        common::fatal("an animation is not used after it was moved from");
    }
    // Concurrent first callers wait here until one of them has built the tables. If the build
    // throws, the flag stays unset and the next call tries again.
    std::call_once(tables_->once, [this] { tables_->tables = build_sampling_tables(keys_, spatial_); });
    return *tables_->tables;
}

std::size_t Animation::part_count() const {
    // Any key would do, because create lets only equal counts through; front relies on the list
    // not being empty.
    return animation::part_count(keys_.front().value);
}

}  // namespace compositor::animation
