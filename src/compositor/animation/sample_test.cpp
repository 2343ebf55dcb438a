#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <thread>

#include "compositor/animation/animation.h"

namespace compositor::animation {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

AnimationKey key(double time, KeyValue value) {
    AnimationKey k;
    k.time = time;
    k.value = std::move(value);
    return k;
}

Animation built(std::vector<AnimationKey> keys) {
    auto animation = Animation::create(std::move(keys));
    EXPECT_TRUE(animation.has_value());
    return std::move(*animation);
}

double at(const Animation& a, double t) {
    return a.value_at(t)[0];
}

// 0 at 0 s to 10 at 1 s, with the given shape on both sides of the segment.
Animation zero_to_ten(KeyInterpolation out, double out_speed, KeyInterpolation in, double in_speed) {
    std::vector<AnimationKey> keys{key(0, 0.0), key(1, 10.0)};
    keys[0].out_interpolation = out;
    keys[0].out_speed = out_speed;
    keys[1].in_interpolation = in;
    keys[1].in_speed = in_speed;
    return built(std::move(keys));
}

TEST(Sampling, Segments) {
    const Animation linear = zero_to_ten(KeyInterpolation::Linear, 0, KeyInterpolation::Linear, 0);
    EXPECT_EQ(at(linear, 0.25), 2.5);
    EXPECT_EQ(at(linear, 0), 0);
    EXPECT_EQ(at(linear, 1), 10);
    EXPECT_EQ(at(linear, -3), 0);
    EXPECT_EQ(at(linear, 7), 10);
    EXPECT_EQ(at(linear, kNaN), 0);
    EXPECT_EQ(at(linear, std::numeric_limits<double>::infinity()), 0);

    // Handles along the average speed give a straight line too.
    const Animation straight = zero_to_ten(KeyInterpolation::Bezier, 10, KeyInterpolation::Bezier, 10);
    EXPECT_NEAR(at(straight, 0.25), 2.5, 1e-9);

    // Speeds 0 ease in and out, symmetrically.
    const Animation eased = zero_to_ten(KeyInterpolation::Bezier, 0, KeyInterpolation::Bezier, 0);
    EXPECT_NEAR(at(eased, 0.5), 5, 1e-9);
    EXPECT_LT(at(eased, 0.25), 2.5);
    EXPECT_GT(at(eased, 0.25), 0);
    EXPECT_NEAR(at(eased, 0.25) + at(eased, 0.75), 10, 1e-9);

    // An in side that is hold gives the bezier handle, not a hold.
    const Animation hold_in = zero_to_ten(KeyInterpolation::Linear, 0, KeyInterpolation::Hold, 0);
    EXPECT_GT(at(hold_in, 0.9), 9.0);

    const Animation hold = zero_to_ten(KeyInterpolation::Hold, 0, KeyInterpolation::Linear, 0);
    EXPECT_EQ(at(hold, 0.999), 0);
    EXPECT_EQ(at(hold, 1), 10);

    // Strong speeds overshoot; nothing caps a one-part value.
    const Animation overshoot = zero_to_ten(KeyInterpolation::Bezier, 80, KeyInterpolation::Linear, 0);
    double highest = 0;
    for (int i = 1; i < 100; ++i) {
        highest = std::max(highest, at(overshoot, i / 100.0));
    }
    EXPECT_GT(highest, 10);
}

TEST(Sampling, ExactlyOnAKey) {
    const Animation a = built({key(0, 0.0), key(1, 10.0), key(3, -4.0)});
    EXPECT_EQ(at(a, 1), 10);
    EXPECT_EQ(at(a, 3), -4);
    EXPECT_EQ(at(a, 2), 3);
}

TEST(Sampling, PointsAndColoursBlendByDistance) {
    std::vector<AnimationKey> keys{key(0, Vec2{0, 0}), key(2, Vec2{30, 40})};
    keys[0].out_interpolation = KeyInterpolation::Bezier;  // speed 0 over the whole distance: eases in
    keys[0].out_influence = 1;
    const Animation point = built(std::move(keys));
    const std::vector<double> p = point.value_at(1.0);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[1] / p[0], 4.0 / 3.0, 1e-12);  // stays on the line
    EXPECT_LT(p[0], 15);

    const Animation colour = built({key(0, Rgba{0, 0, 0, 1}), key(1, Rgba{1, 0.5, 0, 0})});
    EXPECT_EQ(colour.value_at(0.5), (std::vector<double>{0.5, 0.25, 0, 0.5}));
    // A segment of no length holds its start.
    const Animation still = built({key(0, Vec2{1, 1}), key(1, Vec2{1, 1})});
    EXPECT_EQ(still.value_at(0.5), (std::vector<double>{1, 1}));
}

TEST(Sampling, SpatialCurve) {
    Animation a = built({key(0, Vec2{0, 0}), key(1, Vec2{10, 0}), key(2, Vec2{10, 10})});
    a.set_spatial(true);
    EXPECT_EQ(a.value_at(1), (std::vector<double>{10, 0}));
    // The curve bows below the straight path into the corner.
    const std::vector<double> mid = a.value_at(0.8);
    EXPECT_LT(mid[1], 0);
    EXPECT_GT(mid[0], 7);
    EXPECT_LT(mid[0], 10);

    // Two keys with zero tangents: a straight line, evenly by arc length.
    Animation line = built({key(0, Vec2{0, 0}), key(1, Vec2{8, 6})});
    line.set_spatial(true);
    const std::vector<double> half = line.value_at(0.5);
    EXPECT_NEAR(half[0], 4, 0.05);
    EXPECT_NEAR(half[1], 3, 0.05);
}

TEST(Sampling, ArcFractionToParameter) {
    std::vector<double> even(33);
    for (int k = 0; k <= 32; ++k) {
        even[k] = k * 2.0;
    }
    EXPECT_DOUBLE_EQ(arc_fraction_to_parameter(even, 0.3), 0.3);
    EXPECT_EQ(arc_fraction_to_parameter(even, 0), 0);
    EXPECT_EQ(arc_fraction_to_parameter(even, 1), 1);
    EXPECT_EQ(arc_fraction_to_parameter(even, 1.5), 1.5);
    EXPECT_EQ(arc_fraction_to_parameter(even, -0.5), -0.5);
    // Half the length lies in the first step: the parameter is within it.
    std::vector<double> front(33, 10.0);
    front[0] = 0;
    front[1] = 6;
    EXPECT_DOUBLE_EQ(arc_fraction_to_parameter(front, 0.3), (0 + 0.5) / 32);
    EXPECT_EQ(arc_fraction_to_parameter(std::vector<double>(33, 0.0), 0.4), 0.4);

    EXPECT_EQ(bezier_parts(std::vector<double>{0, 1}, std::vector<double>{0, 1}, std::vector<double>{9, 1},
                           std::vector<double>{9, 1}, 0.5),
              (std::vector<double>{4.5, 1}));
}

struct LoopCase {
    const char* name;
    LoopMode mode;
    bool out;  // loop-out (after the keys), else loop-in
    double t;
    double expected;
};

TEST(Sampling, Loops) {
    // Keys at 1 s and 3 s from 0 to 10, linear: the value at s is 5 (s - 1).
    const LoopCase cases[] = {
        {"cycle after", LoopMode::Cycle, true, 4, 5},
        {"cycle after, many turns", LoopMode::Cycle, true, 1001.5, 2.5},
        {"cycle before", LoopMode::Cycle, false, 0, 5},
        {"cycle before, at a turn", LoopMode::Cycle, false, -1, 0},
        {"ping-pong back", LoopMode::PingPong, true, 3.5, 7.5},
        {"ping-pong back later", LoopMode::PingPong, true, 4.5, 2.5},
        {"ping-pong forwards again", LoopMode::PingPong, true, 5.5, 2.5},
        {"ping-pong before", LoopMode::PingPong, false, 0.5, 2.5},
        {"ping-pong before, forwards", LoopMode::PingPong, false, -1.5, 7.5},
        {"offset after", LoopMode::Offset, true, 4, 15},
        {"offset two turns", LoopMode::Offset, true, 6, 25},
        {"offset before", LoopMode::Offset, false, 0, -5},
        {"continue after", LoopMode::Continue, true, 4, 15},
        {"continue before", LoopMode::Continue, false, -1, -10},
        {"none after", LoopMode::None, true, 4, 10},
    };
    for (const LoopCase& c : cases) {
        Animation a = built({key(1, 0.0), key(3, 10.0)});
        if (c.out) {
            a.set_loop_out(c.mode, 0);
        } else {
            a.set_loop_in(c.mode, 0);
        }
        EXPECT_NEAR(at(a, c.t), c.expected, 1e-9) << c.name;
    }
}

TEST(Sampling, LoopFigures) {
    // Ping-pong over keys at 0 s and 2 s (0 to 10).
    Animation ping = built({key(0, 0.0), key(2, 10.0)});
    ping.set_loop_out(LoopMode::PingPong, 0);
    EXPECT_DOUBLE_EQ(at(ping, 2.5), at(ping, 1.5));
    EXPECT_DOUBLE_EQ(at(ping, 3.5), at(ping, 0.5));
    EXPECT_DOUBLE_EQ(at(ping, 4.5), at(ping, 0.5));

    // Offset over 0 s (0) and 2 s (10).
    Animation offset = built({key(0, 0.0), key(2, 10.0)});
    offset.set_loop_out(LoopMode::Offset, 0);
    offset.set_loop_in(LoopMode::Offset, 0);
    EXPECT_DOUBLE_EQ(at(offset, 3), at(offset, 1) + 10);
    EXPECT_DOUBLE_EQ(at(offset, -1), at(offset, 1) - 10);

    // Continue after a last segment that ends at 5 per second, eased or not.
    std::vector<AnimationKey> keys{key(0, 0.0), key(2, 10.0)};
    keys[0].out_interpolation = KeyInterpolation::Bezier;
    keys[0].out_speed = 5;
    keys[1].in_interpolation = KeyInterpolation::Bezier;
    keys[1].in_speed = 5;
    Animation cont = built(std::move(keys));
    cont.set_loop_out(LoopMode::Continue, 0);
    EXPECT_NEAR(at(cont, 3), 15, 1e-3);
}

TEST(Sampling, LoopCountsChooseTheRange) {
    // Keys 0, 10, 30 at 0, 1, 2 s.
    Animation a = built({key(0, 0.0), key(1, 10.0), key(2, 30.0)});
    a.set_loop_out(LoopMode::Cycle, 1);  // keys 1..2
    a.set_loop_in(LoopMode::Cycle, 1);   // keys 0..1
    EXPECT_DOUBLE_EQ(at(a, 2.5), 20);
    EXPECT_DOUBLE_EQ(at(a, -0.25), 7.5);
    a.set_loop_out(LoopMode::Cycle, 5);  // more than there are: every key
    EXPECT_DOUBLE_EQ(at(a, 2.5), 5);
    a.set_loop_in(LoopMode::Cycle, 2);  // c = last: every key
    EXPECT_DOUBLE_EQ(at(a, -0.5), 20);

    // A single key never loops.
    Animation one = built({key(1, 4.0)});
    one.set_loop_out(LoopMode::Offset, 0);
    EXPECT_EQ(at(one, 9), 4);
}

TEST(Sampling, Wiggle) {
    // Reference figures worked out independently of this code.
    Animation point = built({key(0, Vec2{0, 0})});
    point.set_wiggle(Wiggle{.frequency = 1.3, .amplitude = 2, .gain = 0.5, .octaves = 3, .seed = 7});
    const std::vector<double> p = point.value_at(0.77);
    EXPECT_DOUBLE_EQ(p[0], 0.0007403088098981567);
    EXPECT_DOUBLE_EQ(p[1], 0.002724201165132453);
    Animation wide = built({key(0, 0.0)});
    wide.set_wiggle(
        Wiggle{.frequency = 0.9, .amplitude = 1.5, .gain = 0.7, .octaves = 2, .seed = 4'000'000'000u});
    EXPECT_DOUBLE_EQ(at(wide, -2.4), -0.04474723215152537);

    // On lattice points every octave is 0; the value stays within the amplitude elsewhere.
    Animation a = built({key(0, 5.0), key(1, 5.0)});
    a.set_wiggle(Wiggle{.frequency = 4, .amplitude = 3, .gain = 0.5, .octaves = 4, .seed = 11});
    EXPECT_EQ(at(a, 0.25), 5);
    EXPECT_EQ(at(a, 0.75), 5);
    double spread = 0;
    for (int i = 0; i < 400; ++i) {
        const double v = at(a, i * 0.0137);
        EXPECT_LE(std::fabs(v - 5), 3);
        spread = std::max(spread, std::fabs(v - 5));
    }
    EXPECT_GT(spread, 0.1);

    // Gain 0: octaves after the first weigh nothing.
    const auto wiggled = [](Wiggle w, double t) {
        Animation x = built({key(0.3, 0.0)});
        x.set_wiggle(w);
        return at(x, t);
    };
    const Wiggle first{.frequency = 2, .amplitude = 1, .gain = 0, .octaves = 1, .seed = 3};
    Wiggle three = first;
    three.octaves = 3;
    EXPECT_EQ(wiggled(first, 0.3), wiggled(three, 0.3));
    three.octaves = 0;
    EXPECT_EQ(wiggled(first, 0.3), wiggled(three, 0.3));
    // Weights 1 and -1 sum to 0: nothing is added.
    EXPECT_EQ(wiggled(Wiggle{.frequency = 2, .amplitude = 1, .gain = -1, .octaves = 2, .seed = 3}, 0.3), 0);
    // A NaN time uses the first key's time.
    EXPECT_NE(wiggled(first, 0.3), 0);
    EXPECT_EQ(wiggled(first, kNaN), wiggled(first, 0.3));

    // The wiggle follows the real time, not the time folded by a loop.
    Animation looped = built({key(0, 0.0), key(1, 0.0)});
    looped.set_loop_out(LoopMode::Cycle, 0);
    looped.set_wiggle(first);
    EXPECT_NE(at(looped, 0.3), at(looped, 1.3));
    EXPECT_EQ(at(looped, 1.3), wiggled(first, 1.3));
}

TEST(Sampling, PrefixReads) {
    const Animation colour = built({key(0, Rgba{0, 0.2, 0.4, 1}), key(1, Rgba{1, 0.2, 0.4, 1})});
    std::array<double, 2> two{};
    colour.value_into(0.5, two);
    EXPECT_EQ(two, (std::array<double, 2>{0.5, 0.2}));
    const Animation scalar = built({key(0, 2.0)});
    std::array<double, 3> wide{9, 9, 9};
    scalar.value_into(0, wide);
    EXPECT_EQ(wide, (std::array<double, 3>{2, 0, 0}));
}

TEST(Sampling, ThreadsShareOneTableBuild) {
    std::vector<AnimationKey> keys;
    for (int i = 0; i < 2000; ++i) {
        keys.push_back(key(i, std::sin(i * 0.1)));
        keys.back().automatic = true;
    }
    const Animation a = built(std::move(keys));
    std::vector<double> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] { results[i] = at(a, 1234.56); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (double r : results) {
        EXPECT_EQ(r, results[0]);
    }
    EXPECT_EQ(&a.tables(), &a.tables());
}

}  // namespace
}  // namespace compositor::animation
