/*
 * Draws a particle emitter that keeps no state between frames: particle_list derives each living
 * particle's position, radius and colour from its number, the seed and the time, so any moment can
 * be drawn without those before it. apply_particles builds that list once, then every row reads it
 * and lays the discs over its own pixels, oldest first, so newer particles end up on top.
 * particles_margin depends on the size and scale alone, not on the list.
 */
#include <algorithm>
#include <cmath>

#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {

// Particle i is born at i / rate seconds, so the living ones form a run of numbers. With rate 10,
// life 2 and time 3 the run is 10 to 30.
std::vector<Particle> particle_list(const effects::ParticlesSettings& s, const EffectContext& ctx) {
    std::vector<Particle> out;
    const double time = s.time;
    if (!std::isfinite(time) || time < 0) return out;
    const float rate = core::clampf(s.rate, 0, 1000);
    if (!(rate > 0)) return out;
    const float life = core::clampf(s.life, 0.01f, 30);
    const std::int64_t newest = core::to_i64(std::floor(time * rate));
    std::int64_t oldest = core::to_i64(std::ceil((time - life) * rate));
    // Over the limit it is the older particles that are dropped. newest is not negative here, so
    // the subtraction cannot overflow.
    oldest = std::max(oldest, newest - 1999);
    if (oldest < 1) oldest = 0;
    // A short life can fall between two births: at rate 1, life 0.1 and time 1.5, newest is 1 and
    // oldest is 2. Returning here also keeps the count below from wrapping.
    if (oldest > newest) return out;
    // Counted rather than compared after an increment: newest may be the largest 64-bit value.
    const auto steps = static_cast<std::uint64_t>(newest - oldest) + 1;
    out.reserve(steps);
    for (std::uint64_t n = 0; n < steps; ++n) {
        const std::int64_t i = oldest + static_cast<std::int64_t>(n);
        const double age = time - static_cast<double>(i) / rate;
        const auto t = static_cast<float>(age);
        // The run can include a particle exactly at the end of its life, such as number 10 in the
        // example above, aged 2 of 2. This test drops it and keeps f below 1.
        if (!(t >= 0 && t < life)) continue;
        const float f = t / life;
        // Keeps the low 32 bits of the number, so the random values repeat after 2^32 particles.
        const auto xi = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(i)));
        const float r1 = core::hash01(xi, 0, s.seed), r2 = core::hash01(xi, 1, s.seed), r3 = core::hash01(xi, 2, s.seed);
        // Spread is the full angle in degrees, centred on direction: 90 reaches 45 to either side.
        // The last factor turns degrees into radians.
        const float theta = ((r1 - 0.5f) * s.spread + s.direction) * 0.017453292f;
        const float v = (r2 * 0.5f + 0.75f) * s.velocity;
        const float z = r3 * 0.8f + 0.6f;
        const float lx = std::sin(theta) * v * t + s.producer[0];
        // y grows downwards, so subtracting the cosine makes direction 0 point up, and positive
        // gravity pulls down.
        const float ly = s.gravity * 0.5f * t * t + (s.producer[1] - v * std::cos(theta) * t);
        Particle p{};
        p[0] = static_cast<float>((static_cast<double>(lx) - ctx.frame_x) * ctx.scale);
        p[1] = static_cast<float>((static_cast<double>(ly) - ctx.frame_y) * ctx.scale);
        // Half the size is the radius. The half-pixel floor keeps the smallest particles from
        // slipping between pixel centres entirely.
        p[2] = std::fmax(static_cast<float>(static_cast<double>(z * s.size * 0.5f) * ctx.scale), 0.5f);
        // Fades all four components together while mixing towards the end colour. Halfway from
        // opaque red to opaque blue this gives 0.25, 0, 0.25 with alpha 0.5.
        for (int c = 0; c < 4; ++c) p[4 + c] = (1.0f - f) * (f * (s.end_color[c] - s.color[c]) + s.color[c]);
        out.push_back(p);
    }
    return out;
}

std::uint64_t particles_margin(const effects::ParticlesSettings& s, const EffectContext& ctx) {
    return core::to_count(std::ceil(std::fmax(static_cast<double>(s.size), 0.0) * ctx.scale));
}

void apply_particles(const effects::ParticlesSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (core::is_empty(picture)) return;
    const std::vector<Particle> list = particle_list(s, ctx);
    if (list.empty()) return;
    const std::uint64_t w = picture.width;
    // Each particle is laid over the pixels of its own box, one row at a time, the rows in
    // parallel; a pixel still takes the particles that cover it in their order. A particle whose
    // position is not a finite number covers nothing.
    core::each_row(picture, [&](std::uint64_t uy, float* row) {
        const float y = static_cast<float>(uy) + 0.5f;
        for (const Particle& p : list) {
            // The negated comparison also skips a y or radius that is not a number.
            if (!(std::fabs(y - p[1]) <= p[2] + 1.0f) || !std::isfinite(p[0]))
                continue;
            // Pixel centres within p[2] + 1 of the particle's x, with a pixel to spare each side.
            const double reach = static_cast<double>(p[2]) + 2.0;
            const double lo = std::floor(static_cast<double>(p[0]) - reach),
                         hi = std::ceil(static_cast<double>(p[0]) + reach);
            // Leaving here first keeps the conversions below in range; converting a negative or
            // oversized double to an unsigned integer is undefined.
            if (hi < 0.0 || lo >= static_cast<double>(w))
                continue;
            const std::uint64_t first = lo <= 0.0 ? 0 : static_cast<std::uint64_t>(lo);
            const std::uint64_t last =
                hi >= static_cast<double>(w - 1) ? w - 1 : static_cast<std::uint64_t>(hi);
            for (std::uint64_t ux = first; ux <= last; ++ux) {
                const float x = static_cast<float>(ux) + 0.5f;
                // Drops the spare pixels again with the exact float test, so the box only saves
                // work and does not change which pixels are drawn.
                if (std::fabs(x - p[0]) > p[2] + 1.0f)
                    continue;
                // Coverage with a soft edge one pixel wide: for radius 2, distance 1.5 gives 1,
                // distance 2 gives 0.5 and distance 2.5 gives 0.
                const float k = core::clampf(p[2] - std::sqrt((y - p[1]) * (y - p[1]) + (x - p[0]) * (x - p[0])) + 0.5f, 0, 1);
                if (!(k > 0)) continue;
                float* px = row + ux * 4;
                const float keep = 1.0f - p[7] * k;
                for (int c = 0; c < 4; ++c) px[c] = p[4 + c] * k + px[c] * keep;
            }
        }
    });
}

}  // namespace compositor::kernels::generate
