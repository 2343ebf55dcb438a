/*
 * Checks the particle list at chosen times and the drawn discs against loops that try every
 * particle at a pixel. The tests start from the settings of emitter() and change a few fields. The
 * expected pixels take their particles from particle_list itself, so the drawing tests cover only
 * coverage, order and blending, while the first test covers the list.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"
#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;

// With no spread, direction or gravity every particle rises straight from (20, 30), which makes
// positions easy to predict. At rate 10 and life 2, at most about twenty are alive.
effects::ParticlesSettings emitter() {
    return {.rate = 10, .life = 2, .producer = {20, 30}, .velocity = 10, .spread = 0, .direction = 0, .gravity = 0,
            .size = 4, .color = {1, 0, 0, 1}, .end_color = {0, 0, 1, 1}, .seed = 7, .time = 0};
}

TEST(Particles, ListAtChosenTimes) {
    effects::ParticlesSettings s = emitter();
    const std::vector<Particle> first = particle_list(s, {});
    // At time 0 only particle 0 exists, with age 0: still at the producer and at full colour.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0][0], 20.0f);
    EXPECT_EQ(first[0][1], 30.0f);
    EXPECT_EQ(first[0][4], 1.0f);
    EXPECT_EQ(first[0][7], 1.0f);

    // A time before the start or not finite must give an empty list rather than reach the
    // conversions to integers.
    for (double t : {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        s.time = t;
        EXPECT_TRUE(particle_list(s, {}).empty()) << t;
    }
    s = emitter();
    s.rate = 0;
    s.time = 3;
    EXPECT_TRUE(particle_list(s, {}).empty());

    s = emitter();
    s.rate = 1000;
    s.life = 30;
    s.time = 25;
    // By 25 seconds 25001 particles have been born and none has outlived 30 seconds, so only the
    // limit brings the list down, to numbers 23001 to 25000.
    EXPECT_EQ(particle_list(s, {}).size(), 2000u);
    s.time = 1e300;  // newest saturates; the loop still ends
    EXPECT_LE(particle_list(s, {}).size(), 2000u);

    // Straight up without spread and gravity; the fading colour and the radius floor.
    s = emitter();
    // Particle 0 is now 1.95 into a life of 2, so f is 0.975 and its alpha about 0.025. Size 0.1
    // gives a radius of at most 0.07, which the floor raises to 0.5.
    s.time = 1.95;
    s.size = 0.1f;
    const std::vector<Particle> list = particle_list(s, {});
    ASSERT_FALSE(list.empty());
    for (const Particle& p : list) EXPECT_FLOAT_EQ(p[0], 20.0f);
    // The list runs oldest first, so the front is particle 0.
    const Particle& oldest = list.front();
    EXPECT_LT(oldest[1], 30.0f);
    EXPECT_EQ(oldest[2], 0.5f);
    EXPECT_LT(oldest[7], 0.05f);
}

TEST(Particles, DiscCoverageFromTheFormula) {
    // Half a second at rate 10 gives six particles, numbers 0 to 5, spread over 45 degrees to
    // either side of straight up.
    effects::ParticlesSettings s = emitter();
    s.time = 0.5;
    s.spread = 90;
    LinearFrame f = LinearFrame::zeroed(40, 40, 4);
    apply_particles(s, f, {});
    const std::vector<Particle> list = particle_list(s, {});
    // The pixel at the newest particle's centre, composited over the older ones in order.
    for (auto [x, y] : {std::pair<int, int>{20, 29}, {22, 27}, {18, 25}}) {
        // Starts clear, like the picture, and blends in list order, since laying discs over one
        // another in another order gives another colour.
        float want[4] = {0, 0, 0, 0};
        for (const Particle& p : list) {
            const float px = x + 0.5f, py = y + 0.5f;
            if (std::fabs(py - p[1]) > p[2] + 1 || std::fabs(px - p[0]) > p[2] + 1) continue;
            const float k = std::clamp(p[2] - std::hypot(py - p[1], px - p[0]) + 0.5f, 0.0f, 1.0f);
            if (k <= 0) continue;
            for (int c = 0; c < 4; ++c) want[c] = p[4 + c] * k + want[c] * (1 - p[7] * k);
        }
        // A tolerance is needed here because hypot may round differently from the square root used
        // in drawing.
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(f.pixels[f.index(x, y) + c], want[c], 1e-5f) << x << "," << y;
    }
    // Size 4 at scale 2 gives 8 pixels.
    EXPECT_EQ(particles_margin(s, {.scale = 2}), 8u);
    EXPECT_TRUE(same_on_any_thread_count(LinearFrame::zeroed(40, 40, 4), [&](LinearFrame& g) { apply_particles(s, g, {}); }));
}

// Laid over their own boxes, many overlapping particles give the bytes of every particle tried
// at every pixel in order, at the picture's edges and beyond them too.
TEST(Particles, EachParticleOverItsBoxGivesEveryPixelsSum) {
    effects::ParticlesSettings s = emitter();
    // At rate 200, 501 particles are alive, since even number 0 is only 2.5 seconds into a life of
    // 3. The wide spread and large discs make many of them overlap.
    s.rate = 200, s.life = 3, s.time = 2.5, s.spread = 170, s.velocity = 25, s.gravity = 4, s.size = 9;
    // Close to the bottom left corner of the 45 by 41 picture, so discs are cut by its edges or
    // miss it altogether.
    s.producer = {3, 38};
    // The second context shifts and scales the layer, which moves the discs to other fractions of
    // a pixel.
    for (const EffectContext& ctx :
         {EffectContext{}, EffectContext{.frame_x = 2.5, .frame_y = -1.25, .scale = 1.5}}) {
        LinearFrame got = testing::varied_picture(45, 41);
        LinearFrame want = got;
        apply_particles(s, got, ctx);
        const std::vector<Particle> list = particle_list(s, ctx);
        // Guards the test itself: with few particles the comparison would say little about overlap
        // and order.
        ASSERT_GT(list.size(), 100u);
        for (std::uint64_t y = 0; y < want.height; ++y) {
            for (std::uint64_t x = 0; x < want.width; ++x) {
                float* px = want.pixels.data() + want.index(x, y);
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                for (const Particle& p : list) {
                    if (std::fabs(cy - p[1]) > p[2] + 1.0f || std::fabs(cx - p[0]) > p[2] + 1.0f)
                        continue;
                    // Written with the same float operations in the same order as apply_particles,
                    // because the result is compared bit for bit.
                    const float k = core::clampf(
                        p[2] - std::sqrt((cy - p[1]) * (cy - p[1]) + (cx - p[0]) * (cx - p[0])) + 0.5f, 0, 1);
                    if (!(k > 0))
                        continue;
                    const float keep = 1.0f - p[7] * k;
                    for (int c = 0; c < 4; ++c)
                        px[c] = p[4 + c] * k + px[c] * keep;
                }
            }
        }
        EXPECT_TRUE(same_bits(got, want)) << ctx.scale;
    }
}

}  // namespace
}  // namespace compositor::kernels::generate
