/*
 * Checks how key lists are built into animations and what sampling tables and plain samples come
 * out of them. Failures are compared by their exact display text, so rewording a message in create
 * or to_string breaks cases here. The build tests probe limits from both sides, while the table
 * tests take keys through create and tables and compare speeds, times, lengths and tangents with
 * numbers worked out by hand.
 */
#include "compositor/animation/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "compositor/animation/animated.h"

namespace compositor::animation {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Leaves the other fields at their defaults: linear on both sides, zero speeds, influences of 1/3
// and no flags, so a test sets just what it is about.
AnimationKey key(double time, KeyValue value) {
    AnimationKey k;
    k.time = time;
    k.value = std::move(value);
    return k;
}

// The display text of the build failure, or "" when the keys build.
std::string build_failure(std::vector<AnimationKey> keys) {
    auto built = Animation::create(std::move(keys));
    return built ? std::string() : to_string(built.error());
}

Animation built(std::vector<AnimationKey> keys) {
    auto animation = Animation::create(std::move(keys));
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. A failed build
    // has no animation to return, so pass only keys that create accepts.
    EXPECT_TRUE(animation.has_value());
    return std::move(*animation);
}

TEST(AnimationBuild, EmptyKeyLists) {
    auto scalar = Animation::scalar_from_keys({});
    ASSERT_TRUE(scalar);
    ASSERT_TRUE(std::holds_alternative<double>(scalar->form()));
    EXPECT_EQ(std::get<double>(scalar->form()), 1.0);

    auto point = Animation::vector_from_keys({}, 3, -4);
    ASSERT_TRUE(point);
    ASSERT_TRUE(std::holds_alternative<Vec2>(point->form()));
    EXPECT_EQ(std::get<Vec2>(point->form()), (Vec2{3, -4}));

    EXPECT_EQ(build_failure({}), "the animation is invalid: an animation needs at least one key");
}

TEST(AnimationBuild, KeyCountLimit) {
    std::vector<AnimationKey> keys;
    for (int i = 0; i < 100'000; ++i) {
        // The times are distinct, so no keys merge and the count of 100,000 survives the build.
        keys.push_back(key(i * 0.01, 1.0));
    }
    auto ok = Animation::scalar_from_keys(keys);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::get<KeyedAnimation>(ok->form())->keys().size(), 100'000u);
    keys.push_back(key(-1, 1.0));
    EXPECT_EQ(build_failure(keys), "the animation is invalid: an animation has too many keys");
}

TEST(AnimationBuild, KeyChecks) {
    // Puts a valid key at -1 s in front of the changed one, so that a fault is found behind a good
    // key and a value of another size has a first key to differ from.
    const auto with = [](auto change) {
        AnimationKey k = key(0, 1.0);
        change(k);
        return std::vector<AnimationKey>{key(-1, 1.0), k};
    };
    const std::string time = "the animation is invalid: a key time is out of range";
    const std::string ease = "the animation is invalid: a key's ease is out of range";
    const std::string number = "the animation is invalid: a value is not a finite number in range";
    const std::string parts = "the animation is invalid: a value has too many parts";
    // An empty failure means that the keys must build. nextafter gives the smallest double above
    // 1e7, and 24,577 tangent parts are one over the limit.
    const struct {
        const char* name;
        std::vector<AnimationKey> keys;
        std::string failure;
    } cases[] = {
        {"time 1e7", with([](AnimationKey& k) { k.time = 1e7; }), ""},
        {"time -1e7", with([](AnimationKey& k) { k.time = -1e7; }), ""},
        {"time above 1e7", with([](AnimationKey& k) { k.time = std::nextafter(1e7, kInf); }), time},
        {"time NaN", with([](AnimationKey& k) { k.time = kNaN; }), time},
        {"time infinite", with([](AnimationKey& k) { k.time = -kInf; }), time},
        {"influences 0 and 1", with([](AnimationKey& k) { k.in_influence = 0, k.out_influence = 1; }), ""},
        {"influence above 1", with([](AnimationKey& k) { k.out_influence = 1.0000001; }), ease},
        {"influence NaN", with([](AnimationKey& k) { k.in_influence = kNaN; }), ease},
        {"influence negative", with([](AnimationKey& k) { k.in_influence = -0.01; }), ease},
        {"speed 1e12", with([](AnimationKey& k) { k.in_speed = -1e12; }), ""},
        {"speed above 1e12", with([](AnimationKey& k) { k.out_speed = 1.000001e12; }), ease},
        {"speed NaN", with([](AnimationKey& k) { k.out_speed = kNaN; }), ease},
        {"value 1e9", with([](AnimationKey& k) { k.value = -1e9; }), ""},
        {"value above 1e9", with([](AnimationKey& k) { k.value = 1.0000001e9; }), number},
        {"value NaN", with([](AnimationKey& k) { k.value = kNaN; }), number},
        {"tangent NaN", with([](AnimationKey& k) { k.out_tangent = std::vector<double>{kNaN}; }), number},
        {"tangent too long", with([](AnimationKey& k) { k.in_tangent = std::vector<double>(24'577, 0.0); }),
         parts},
        {"value of another count", with([](AnimationKey& k) {
             k.value = Vec2{1, 2};
         }),
         "the animation is invalid: a key's value has the wrong number of parts"},
        // The first fault of the first faulty key wins: time before ease.
        {"time before ease", with([](AnimationKey& k) { k.time = kNaN, k.in_speed = kNaN; }), time},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build_failure(c.keys), c.failure) << c.name;
    }
    // Keys are checked in the order given, before sorting.
    std::vector<AnimationKey> two{key(5, 1.0), key(1, kNaN)};
    // In time order the NaN at 1 s would come first and give the number error; in the order given,
    // the influence of 2 at 5 s wins.
    two[0].in_influence = 2;
    EXPECT_EQ(build_failure(std::move(two)), ease);
}

TEST(AnimationBuild, ValueSizeLimits) {
    // 24,576 numbers are the most one value may hold; 12,289 points hold 24,578.
    EXPECT_EQ(build_failure({key(0, std::vector<Vec2>(12'288))}), "");
    EXPECT_EQ(build_failure({key(0, std::vector<Vec2>(12'289))}),
              "the animation is invalid: a value has too many parts");
    // 163 keys of 24,576 numbers pass one by one but hold over 4,000,000 together.
    std::vector<AnimationKey> keys;
    for (int i = 0; i < 163; ++i) {
        keys.push_back(key(i, std::vector<Vec2>(12'288)));
    }
    // Passes a copy, so that one key can be taken away afterwards: 163 x 24,576 = 4,005,888 is
    // over the limit, 162 x 24,576 = 3,981,312 is under it.
    EXPECT_EQ(build_failure(keys), "the animation is invalid: an animation holds too many numbers");
    keys.pop_back();
    EXPECT_EQ(build_failure(std::move(keys)), "");
}

TEST(AnimationBuild, SortsAndKeepsTheLastKeyOfOneTime) {
    // Sorted, the times are 0, 1, 1, 1, 2. The values at 1 s keep their order 10, 11, 12, so 12 is
    // the one that stays.
    const Animation a = built({key(2, 20.0), key(1, 10.0), key(1, 11.0), key(0, 0.0), key(1, 12.0)});
    ASSERT_EQ(a.keys().size(), 3u);
    EXPECT_EQ(a.keys()[0].time, 0);
    EXPECT_EQ(a.keys()[1].time, 1);
    EXPECT_EQ(std::get<double>(a.keys()[1].value), 12.0);
    EXPECT_EQ(a.keys()[2].time, 2);
    EXPECT_EQ(a.loop_in_mode(), LoopMode::None);
    EXPECT_EQ(a.loop_out_mode(), LoopMode::None);
    EXPECT_FALSE(a.wiggle());
    EXPECT_FALSE(a.spatial());
}

TEST(AnimationBuild, ContinuousKeyTakesItsInSpeed) {
    AnimationKey k = key(0, 1.0);
    k.continuous = true;
    k.in_speed = 2;
    k.out_speed = 5;
    const Animation a = built({k});
    // create itself overwrites the 5, so the keys already show 2 before any tables are built.
    EXPECT_EQ(a.keys()[0].out_speed, 2);
    EXPECT_EQ(a.tables().out_speed[0], 2);
}

TEST(AnimationTables, AutomaticSpeeds) {
    // Gives the speed at the middle of three keys one second apart. The influence of 0.9 is there
    // to show that an automatic key gets 1/3 instead.
    const auto middle_speed = [](double a, double b, double c) {
        std::vector<AnimationKey> keys{key(0, a), key(1, b), key(2, c)};
        keys[1].automatic = true;
        keys[1].in_influence = keys[1].out_influence = 0.9;
        const Animation anim = built(std::move(keys));
        const SamplingTables& tb = anim.tables();
        EXPECT_EQ(tb.in_speed[1], tb.out_speed[1]);
        EXPECT_DOUBLE_EQ(tb.in_influence[1], 1.0 / 3.0);
        return tb.out_speed[1];
    };
    EXPECT_EQ(middle_speed(0, 10, 0), 0);  // a turning point
    EXPECT_EQ(middle_speed(0, 10, 20), 10);
    EXPECT_EQ(middle_speed(0, 10, 10), 0);  // flat on one side

    // Ends: the first key takes its segment's speed, the last its own; a lone key 0.
    std::vector<AnimationKey> keys{key(0, 0.0), key(2, 10.0), key(3, 40.0)};
    // The segment slopes are 10 over 2 s, so 5 for the first key, and 30 over 1 s, so 30 for the
    // last.
    keys[0].automatic = keys[2].automatic = true;
    const Animation ends = built(std::move(keys));
    EXPECT_EQ(ends.tables().out_speed[0], 5);
    EXPECT_EQ(ends.tables().in_speed[2], 30);
    AnimationKey lone = key(1, 3.0);
    lone.automatic = true;
    // Without a neighbour there is no slope to take, and the given 7 must not survive.
    lone.in_speed = 7;
    EXPECT_EQ(built({lone}).tables().in_speed[0], 0);

    // Points use distances: (0,0) -> (3,4) -> (3,4) over 2 s.
    std::vector<AnimationKey> points{key(0, Vec2{0, 0}), key(1, Vec2{3, 4}), key(2, Vec2{3, 4})};
    points[1].automatic = true;
    // Total distance over total time: (5 + 0) / 2 = 2.5. A flat second half gives 0 for the
    // one-part values above, so the two kinds follow different rules.
    EXPECT_DOUBLE_EQ(built(std::move(points)).tables().out_speed[1], 2.5);
}

TEST(AnimationTables, RovingKeysAreRetimedByDistance) {
    // Segments of lengths 3 and 1 between anchors at 0 s and 4 s.
    std::vector<AnimationKey> keys{key(0, 0.0), key(1, 3.0), key(4, 4.0)};
    keys[1].roving = true;
    const Animation a = built(std::move(keys));
    const SamplingTables& tb = a.tables();
    EXPECT_DOUBLE_EQ(tb.times[1], 2.98);
    EXPECT_EQ(tb.in_interpolation[1], KeyInterpolation::Bezier);
    EXPECT_EQ(tb.out_interpolation[1], KeyInterpolation::Bezier);
    // Speed (3 + 1) / 4 even though it would not be a turning point either way.
    EXPECT_DOUBLE_EQ(tb.out_speed[1], 1.0);
    // Sampling goes by the re-timed key, not by the 1 s it was given, and returns the key's exact
    // value there.
    EXPECT_EQ(a.sample(tb.times[1])[0], 3.0);

    // Two roving keys over a flat stretch share the time evenly; hold stays hold.
    std::vector<AnimationKey> flat{key(0, 5.0), key(0.1, 5.0), key(0.2, 5.0), key(3, 5.0)};
    flat[1].roving = flat[2].roving = true;
    flat[2].out_interpolation = KeyInterpolation::Hold;
    const Animation f = built(std::move(flat));
    // The whole stretch has length 0, so distance gives no share to go by: 3 s over three segments
    // makes steps of 1 s, in place of the given 0.1 and 0.2.
    EXPECT_DOUBLE_EQ(f.tables().times[1], 1.0);
    EXPECT_DOUBLE_EQ(f.tables().times[2], 2.0);
    EXPECT_EQ(f.tables().out_interpolation[2], KeyInterpolation::Hold);

    // The last key is an anchor even when it roves.
    std::vector<AnimationKey> end{key(0, 0.0), key(1, 1.0)};
    end[1].roving = true;
    EXPECT_EQ(built(std::move(end)).tables().times[1], 1.0);
}

TEST(AnimationTables, SegmentsThatCannotBlendHoldTheirStart) {
    const MaskVertex v{{1, 2}, {0, 0}, {0, 0}};
    const MaskVertex w{{5, 6}, {0, 0}, {0, 0}};
    // The flag of the paths differs between the first two keys and agrees between the last two, so
    // only the second segment can blend.
    const Animation paths =
        built({key(0, MaskPath{{v}, false}), key(1, MaskPath{{w}, true}), key(2, MaskPath{{v}, true})});
    EXPECT_FALSE(paths.tables().segments[0].usable);
    EXPECT_TRUE(paths.tables().segments[1].usable);
    // Still the first key's value shortly before the next key. One vertex makes six parts: the
    // point, then its two tangents.
    EXPECT_EQ(paths.sample(0.9), (std::vector<double>{1, 2, 0, 0, 0, 0}));
    // Halfway from (5, 6) to (1, 2) is (3, 4).
    EXPECT_EQ(paths.sample(1.5), (std::vector<double>{3, 4, 0, 0, 0, 0}));

    // A point and a one-point list have the same count but are different shapes.
    const Animation mixed = built({key(0, Vec2{0, 0}), key(1, std::vector<Vec2>{{10, 10}})});
    // create accepts these keys because it compares part counts alone, two and two; the difference
    // in shape shows only in the segment.
    EXPECT_FALSE(mixed.tables().segments[0].usable);
    EXPECT_EQ(mixed.sample(0.5), (std::vector<double>{0, 0}));
}

TEST(AnimationTables, SpatialTangentsAndArcLengths) {
    Animation a = built({key(0, Vec2{0, 0}), key(1, Vec2{10, 0}), key(2, Vec2{10, 10})});
    a.set_spatial(true);
    const SamplingTables& tb = a.tables();
    // Interior key: d = (10, 10), W = V = 10.
    EXPECT_EQ(tb.in_tangent[1], (std::vector<double>{-10.0 / 6, -10.0 / 6}));
    // With equal lengths on both sides the handles are minus and plus d / 6, while the first key
    // has no neighbour before it and gets a zero handle.
    EXPECT_EQ(tb.out_tangent[1], (std::vector<double>{10.0 / 6, 10.0 / 6}));
    EXPECT_EQ(tb.out_tangent[0], (std::vector<double>{0, 0}));
    ASSERT_TRUE(tb.segments[0].arc_table);
    EXPECT_EQ(tb.segments[0].arc_table->size(), 33u);
    EXPECT_EQ(tb.segments[0].arc_table->front(), 0);
    // The handle arriving at the second key is about (-1.67, -1.67), which pulls the curve below
    // the straight line of length 10.
    EXPECT_GT(tb.segments[0].length, 10);  // the curve bows out
    EXPECT_LT(tb.segments[0].length, 11);

    // A tangent given in a key replaces the computed one; parts it lacks are 0.
    std::vector<AnimationKey> keys{key(0, Vec2{0, 0}), key(1, Vec2{10, 0})};
    // Three parts for a two-part value: the 99 is dropped. The one-part tangent of the next key is
    // filled up with a 0.
    keys[0].out_tangent = std::vector<double>{0, 5, 99};
    keys[1].in_tangent = std::vector<double>{0};
    Animation given = built(std::move(keys));
    given.set_spatial(true);
    EXPECT_EQ(given.tables().out_tangent[0], (std::vector<double>{0, 5}));
    EXPECT_EQ(given.tables().in_tangent[1], (std::vector<double>{0, 0}));

    // Not spatial, or not a point or colour: no tangents, no arc table.
    Animation scalar = built({key(0, 0.0), key(1, 1.0)});
    scalar.set_spatial(true);
    EXPECT_TRUE(scalar.tables().in_tangent[0].empty());
    EXPECT_FALSE(scalar.tables().segments[0].arc_table);
    EXPECT_TRUE(scalar.tables().one_part);
    EXPECT_FALSE(built({key(0, Vec2{0, 0}), key(1, Vec2{3, 4})}).tables().segments[0].arc_table);
    // Without a curve the length is the straight distance, sqrt(9 + 16) = 5. The temporary
    // animation lives to the end of the statement, which keeps the reference from tables valid
    // that long.
    EXPECT_EQ(built({key(0, Vec2{0, 0}), key(1, Vec2{3, 4})}).tables().segments[0].length, 5);
}

}  // namespace
}  // namespace compositor::animation
