// Opaque layers in six blend modes against ffmpeg's blend filter on the same float frames.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "compositor/cpu/cpu_compositor.h"

namespace compositor::cpu {
namespace {

constexpr int kW = 16, kH = 8;

// Repeatable noise: the generator wraps at 32 bits, and dropping its low 8 bits leaves a 24-bit
// number, which a float holds exactly, so colours lie in 0 up to but not including 1. Alpha is 1,
// which makes premultiplied and plain colours the same.
frame::SharedFrame opaque_noise(std::uint32_t seed) {
    LinearFrame f = LinearFrame::zeroed(kW, kH, 4);
    std::uint32_t s = seed;
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        f.pixels[i] = i % 4 == 3 ? 1.0f : static_cast<float>(s >> 8) / 16777216.0f;
    }
    return frame::share(std::move(f));
}

// ffmpeg's planar float RGB: green, blue, red planes.
void write_gbrp(const std::string& path, const LinearFrame& f) {
    // The floats go out in the machine's own byte order, while ffmpeg is told to read them as
    // little-endian.
    std::ofstream out(path, std::ios::binary);
    for (int plane : {1, 2, 0}) {
        for (int i = 0; i < kW * kH; ++i) {
            out.write(reinterpret_cast<const char*>(&f.pixels[i * 4 + plane]), 4);
        }
    }
}

// For a pipeline the shell gives the status of its last command, so a check that ends in grep
// succeeds when the text was found.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(BlendReference, OpaqueModesMatchFfmpegBlend) {
    ASSERT_TRUE(run("command -v ffmpeg")) << "ffmpeg is needed for this check (Debian package ffmpeg)";
    // Without this format in the local ffmpeg, the expected values come from the formulas in the
    // table below instead.
    const bool float_planes = run("ffmpeg -hide_banner -pix_fmts | grep -q gbrpf32le");
    const frame::SharedFrame base = opaque_noise(11);
    const frame::SharedFrame layer = opaque_noise(29);
    const std::string dir = ZVP_TEST_OUTPUT;
    ASSERT_TRUE(run("mkdir -p '" + dir + "'"));
    write_gbrp(dir + "/top.raw", *layer);
    write_gbrp(dir + "/bottom.raw", *base);

    // Ties the compositor's blend number to ffmpeg's name for the mode and to its formula on
    // backdrop b and source s.
    struct Mode {
        std::uint8_t number;
        const char* ffmpeg;
        double (*w3c)(double b, double s);
    };
    // These formulas give the same result with b and s swapped, so the test does not tell which
    // picture is on top.
    const Mode modes[] = {
        {4, "multiply", [](double b, double s) { return b * s; }},
        {9, "screen", [](double b, double s) { return b + s - b * s; }},
        {20, "difference", [](double b, double s) { return std::fabs(b - s); }},
        {3, "darken", [](double b, double s) { return std::min(b, s); }},
        {8, "lighten", [](double b, double s) { return std::max(b, s); }},
        {21, "exclusion", [](double b, double s) { return b + s - 2 * b * s; }},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.ffmpeg);
        model::FramePlan p;
        p.width = kW;
        p.height = kH;
        // The blend number doubles as the picture's id. The base has 1 and the layer 4, 9 or
        // another, so the two get different cache keys within one render.
        for (const auto& [pic, blend] : {std::pair{base, std::uint8_t{1}}, std::pair{layer, m.number}}) {
            model::PlanSample s;
            s.source = model::plan::Pixels{{blend}, kW, kH, pic};
            model::PlanLayer l;
            l.samples.push_back(std::move(s));
            l.blend = blend;
            p.layers.push_back(std::move(l));
        }
        const frame::SharedFrame ours = CpuCompositor().render(p);

        // Laid out as ffmpeg writes it: 128 greens, then 128 blues, then 128 reds.
        std::vector<float> expected(kW * kH * 3);
        if (float_planes) {
            const std::string out = dir + "/" + m.ffmpeg + ".raw";
            const std::string in = " -f rawvideo -pix_fmt gbrpf32le -s " + std::to_string(kW) + "x" +
                                   std::to_string(kH) + " -i ";
            ASSERT_TRUE(run("ffmpeg -y -hide_banner" + in + "'" + dir + "/top.raw'" + in + "'" + dir +
                            "/bottom.raw' -filter_complex '[0][1]blend=all_mode=" + m.ffmpeg +
                            "' -frames:v 1 -f rawvideo -pix_fmt gbrpf32le '" + out + "'"))
                << "ffmpeg could not blend the frames";
            std::ifstream f(out, std::ios::binary);
            f.read(reinterpret_cast<char*>(expected.data()), static_cast<std::streamsize>(expected.size() * 4));
            // A short read would leave zeros at the end of the buffer, and they would be compared
            // as if they were ffmpeg's pixels.
            ASSERT_EQ(f.gcount(), static_cast<std::streamsize>(expected.size() * 4)) << "ffmpeg wrote a short frame";
        } else {
            for (int i = 0; i < kW * kH; ++i) {
                int k = 0;
                for (int plane : {1, 2, 0}) {
                    // Here k counts planes in file order while plane picks the channel in the
                    // interleaved frame: blue is plane 2 but k is 1, so its values start at 128.
                    expected[k++ * kW * kH + i] =
                        float(m.w3c(base->pixels[i * 4 + plane], layer->pixels[i * 4 + plane]));
                }
            }
        }
        double worst = 0;
        for (int i = 0; i < kW * kH; ++i) {
            int k = 0;
            for (int plane : {1, 2, 0}) {
                worst = std::max(worst, double(std::fabs(ours->pixels[i * 4 + plane] - expected[k++ * kW * kH + i])));
            }
            EXPECT_EQ(ours->pixels[i * 4 + 3], 1.0f);
        }
        // Floats just below 1 lie about 6e-8 apart, so this allows for different rounding but not
        // for a detour through 8-bit values, whose steps are about 0.004.
        EXPECT_LT(worst, 1e-6);
    }
}

}  // namespace
}  // namespace compositor::cpu
