/*
 * Checks the colour look-up table by building cube files as text, parsing them and comparing
 * results. The single-colour read is held against hand-worked values, a separate reference blend
 * and ffmpeg's lut3d filter; the batch read is then held bit for bit against the single-colour
 * read. Further tests pin the layout of the GPU float list and the sharing between copies. The
 * ffmpeg test exchanges raw float frames through files in an output directory and needs ffmpeg on
 * the search path.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "color-core/lut/cube_lut.h"

// Handed to posix_spawnp so that the child process gets this process's environment.
extern char** environ;

namespace color_core::lut {
namespace {

// Stops the whole test program on a parse error: CubeLut has no public way to make an empty one,
// so there is nothing to return. The failure is recorded first so that the message is seen.
CubeLut parse_ok(const std::string& text) {
    auto lut = parse_cube_lut(text);
    if (!lut) {
        ADD_FAILURE() << lut.error().message();
        std::abort();
    }
    return *lut;
}

// A cube of N points a side sampled from f, red index fastest.
template <typename F>
std::string cube_text(int n, F f, const std::string& head = "") {
    // The extra header lines go before the size line. n must be at least 2, as the coordinates
    // divide by n − 1.
    std::string text = head + fmt::format("LUT_3D_SIZE {}\n", n);
    for (int b = 0; b < n; ++b) {
        for (int g = 0; g < n; ++g) {
            for (int r = 0; r < n; ++r) {
                const Rgb c = f(Rgb{r / float(n - 1), g / float(n - 1), b / float(n - 1)});
                // Six decimals round the samples, so the parsed table differs slightly from f.
                // Exact checks therefore compare with the parsed points, not with f.
                text += fmt::format("{:.6f} {:.6f} {:.6f}\n", c[0], c[1], c[2]);
            }
        }
    }
    return text;
}

// Bends the channels and mixes them, so that swapped axes or a wrong tetrahedron change the
// result. The power needs red at 0 or above, which holds for cube_text's coordinates.
Rgb curved(const Rgb& c) {
    return {std::pow(c[0], 0.7f) * 0.9f + 0.1f * c[1] * c[2], 0.5f + 0.4f * std::sin(3.0f * c[1] + c[0]),
            c[2] * c[2] * 0.7f + 0.2f * c[0]};
}

// The tetrahedral blend by its definition: from the cell's origin, step along the axes in the
// order of decreasing fraction.
Rgb tetrahedral_reference(const CubeLutData& d, const Rgb& u) {
    // Takes u as already normalised to 0..1 and looks at neither domain nor shaper, so it suits
    // only plain cubes with the default domain.
    const std::size_t n = d.cube_size;
    std::array<std::size_t, 3> i{};
    std::array<float, 3> f{};
    for (int c = 0; c < 3; ++c) {
        const float p = u[c] * static_cast<float>(n - 1);
        i[c] = std::min(static_cast<std::size_t>(p), n - 2);
        f[c] = p - static_cast<float>(i[c]);
    }
    std::array<int, 3> axes = {0, 1, 2};
    // A stable sort keeps red, green, blue order among equal fractions.
    std::stable_sort(axes.begin(), axes.end(), [&](int a, int b) { return f[a] > f[b]; });
    std::array<std::size_t, 3> at = i;
    const auto point = [&] { return (*d.cube)[(at[2] * n + at[1]) * n + at[0]]; };
    double out[3] = {};
    // Each corner on the walk weighs the previous fraction minus the next, starting from 1 and
    // ending at 0. For fractions (0.2, 0.6, 0.4) the walk goes green, blue, red with weights 0.4,
    // 0.2, 0.2 and 0.2. Doubles keep the reference's own rounding small.
    double previous = 1.0;
    Rgb p = point();
    for (int k = 0; k <= 3; ++k) {
        const double frac = k < 3 ? f[axes[k]] : 0.0;
        for (int c = 0; c < 3; ++c) {
            out[c] += (previous - frac) * p[c];
        }
        // Three steps lead from the origin to the opposite corner; a fourth would leave the cell.
        if (k < 3) {
            ++at[axes[k]];
            p = point();
            previous = frac;
        }
    }
    return {float(out[0]), float(out[1]), float(out[2])};
}

TEST(CubeLutApply, IdentityCubeGivesTheClampedNormalisedInput) {
    std::string rows;
    // Each corner stores its own coordinates, red fastest, so the blend must return the normalised
    // input.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                rows += fmt::format("{} {} {}\n", r, g, b);
    const CubeLut unit = parse_ok("LUT_3D_SIZE 2\n" + rows);
    const Rgb samples[] = {{0.3f, 0.7f, 0.1f}, {0.9f, 0.2f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.25f}};
    for (const Rgb& c : samples) {
        const Rgb out = unit.apply(c);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(out[i], c[i], 1e-6f);
        }
    }
    // Exact equality works here: after clamping, the fractions 0, 1 and 0.5 give weights and sums
    // that floats hold exactly.
    EXPECT_EQ(unit.apply({-2.0f, 5.0f, 0.5f}), (Rgb{0.0f, 1.0f, 0.5f}));
    const float nan = std::nanf("");
    // Two not-a-number results would not compare equal, so this also shows that none reaches the
    // output.
    EXPECT_EQ(unit.apply({nan, 0.4f, nan}), unit.apply({0.0f, 0.4f, 0.0f}));
    EXPECT_EQ(unit.apply({INFINITY, -INFINITY, 0.5f}), (Rgb{1.0f, 0.0f, 0.5f}));

    // Each channel has its own domain: 1 in −1..3 gives 0.5, 1.5 in 0..2 gives 0.75, and 0.25 in
    // 0..1 stays.
    const CubeLut wide = parse_ok("DOMAIN_MIN -1 0 0\nDOMAIN_MAX 3 2 1\nLUT_3D_SIZE 2\n" + rows);
    const Rgb out = wide.apply({1.0f, 1.5f, 0.25f});
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);
    EXPECT_NEAR(out[1], 0.75f, 1e-6f);
    EXPECT_NEAR(out[2], 0.25f, 1e-6f);
}

TEST(CubeLutApply, TetrahedralInEveryCellAndOrder) {
    // Five points a side make 64 cells of six tetrahedra, 384 in all, so 5000 random colours give
    // about 13 for each. The fixed seed repeats the same colours on each run.
    const CubeLut lut = parse_ok(cube_text(5, curved));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 5000; ++n) {
        const Rgb c = {unit(rng), unit(rng), unit(rng)};
        const Rgb got = lut.apply(c);
        // The reference reads the parsed table, so rounding in the text does not count against the
        // tolerance.
        const Rgb want = tetrahedral_reference(*lut.data(), c);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NEAR(got[i], want[i], 2e-6f) << c[0] << " " << c[1] << " " << c[2];
        }
    }
    // Points on the grid give the table's own values; ties of fractions pick any tetrahedron alike.
    const CubeLutData& d = *lut.data();
    // 0.25, 0.5 and 0.75 times 4 are exactly 1, 2 and 3; the fractions are 0 and the origin has
    // the full weight.
    EXPECT_EQ(lut.apply({0.25f, 0.5f, 0.75f}), (*d.cube)[(3 * 5 + 2) * 5 + 1]);
    // The other extreme: the lower index is held at 3 and the fractions are 1, so the far corner
    // has the full weight.
    EXPECT_EQ(lut.apply({1.0f, 1.0f, 1.0f}), d.cube->back());
    // An affine table is reproduced exactly between its points.
    const auto affine = [](const Rgb& c) {
        return Rgb{0.5f * c[0] + 0.25f * c[1] + 0.1f, 0.3f * c[2] + 0.2f, 0.9f * c[1] - 0.2f * c[0] + 0.05f};
    };
    // Blending four corners of a tetrahedron reproduces an affine function, whichever tetrahedron
    // is picked. The tolerance here must also cover the six-decimal text, since the comparison is
    // with the formula.
    const CubeLut flat = parse_ok(cube_text(9, affine));
    for (int n = 0; n < 200; ++n) {
        const Rgb c = {unit(rng), unit(rng), unit(rng)};
        const Rgb got = flat.apply(c);
        const Rgb want = affine(c);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NEAR(got[i], want[i], 2e-6f);
        }
    }
}

TEST(CubeLutApply, ShaperAloneAndBeforeTheCube) {
    const CubeLut shaper = parse_ok("LUT_1D_SIZE 3\n0 0 1\n0.25 0.5 0.5\n1 1 0\n");
    // With three points the positions are 0.5, 1.5 and 2: halfway from 0 to 0.25, halfway from 0.5
    // to 1, and the last point itself.
    const Rgb s = shaper.apply({0.25f, 0.75f, 1.0f});
    EXPECT_NEAR(s[0], 0.125f, 1e-6f);
    EXPECT_NEAR(s[1], 0.75f, 1e-6f);
    EXPECT_NEAR(s[2], 0.0f, 1e-6f);
    // Input beyond the domain gives the end rows; blue falls from 1 to 0, so its order is tested
    // too.
    EXPECT_EQ(shaper.apply({-1, -1, -1}), (Rgb{0, 0, 1}));
    EXPECT_EQ(shaper.apply({7, 7, 7}), (Rgb{1, 1, 0}));

    // The shaper's output in 0..2 is mapped onto the cube by the 3D input range.
    std::string rows;
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                rows += fmt::format("{} {} {}\n", r, g, b);
    // The shaper doubles the colour and the input range 0..2 halves it again, so the identity cube
    // gives back the input. Without the range mapping, 0.6 and 0.9 would double past 1 and clamp.
    const CubeLut both =
        parse_ok("LUT_1D_SIZE 2\nLUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 2\n0 0 0\n2 2 2\n" + rows);
    const Rgb out = both.apply({0.3f, 0.6f, 0.9f});
    EXPECT_NEAR(out[0], 0.3f, 1e-6f);
    EXPECT_NEAR(out[1], 0.6f, 1e-6f);
    EXPECT_NEAR(out[2], 0.9f, 1e-6f);
    // The result is not clamped.
    const CubeLut hot = parse_ok("LUT_1D_SIZE 2\n0 0 0\n4 -3 1\n");
    EXPECT_EQ(hot.apply({1, 1, 1}), (Rgb{4, -3, 1}));
}

// The batch read gives apply's bits for every table kind, every lane of a step and the tail,
// in place or not: odd and special inputs, grid points and ties between the fractions included.
TEST(CubeLutApply, BatchGivesApplysBits) {
    // The channels differ in shape: red rises steeply at first, green runs from −0.1 to 1.4, and
    // blue falls. Mixed-up channels in the batch read would show.
    const auto shaper_rows = [](int n) {
        std::string text = fmt::format("LUT_1D_SIZE {}\n", n);
        for (int k = 0; k < n; ++k) {
            const float x = k / float(n - 1);
            text += fmt::format("{:.6f} {:.6f} {:.6f}\n", std::sqrt(x), x * x * 1.5f - 0.1f, 1.0f - x);
        }
        return text;
    };
    // Splits the cube text after its size line and puts the shaper's size and rows in between, so
    // the shaper rows come before the cube rows. The range −0.2 to 1.4 contains the shaper's
    // outputs.
    const std::string shaper_and_cube = [&] {
        const std::string cube = cube_text(17, curved);
        return "LUT_3D_INPUT_RANGE -0.2 1.4\n" + cube.substr(0, cube.find('\n') + 1) + shaper_rows(9) +
               cube.substr(cube.find('\n') + 1);
    }();
    // Negative zeros but one corner: a corner of weight 0 then shows in the sign of a zero, so ties
    // must pick apply's tetrahedron.
    const auto one_corner = [](int corner) {
        // Row k is corner r + 2g + 4b. A weight of 0 times 1 gives +0, which turns a sum of
        // negative zeros positive. Corners 0 and 7 are left out of the table list, since they
        // belong to every tetrahedron and cannot tell them apart.
        std::string text = "LUT_3D_SIZE 2\n";
        for (int k = 0; k < 8; ++k) text += k == corner ? "1 1 1\n" : "-0 -0 -0\n";
        return text;
    };
    const struct {
        std::string name;
        std::string text;
    } tables[] = {
        {"corner 1", one_corner(1)},
        {"corner 2", one_corner(2)},
        {"corner 3", one_corner(3)},
        {"corner 4", one_corner(4)},
        {"corner 5", one_corner(5)},
        {"corner 6", one_corner(6)},
        {"cube 2", cube_text(2, curved)},
        {"cube 3", cube_text(3, curved)},
        {"cube 17", cube_text(17, curved)},
        {"cube 33", cube_text(33, curved)},
        {"cube 5, odd domain", cube_text(5, curved, "DOMAIN_MIN -0.5 0.1 0.25\nDOMAIN_MAX 2 0.9 4\n")},
        {"shaper 2", shaper_rows(2)},
        {"shaper 1000, odd domain", "DOMAIN_MIN -1 -1 0\nDOMAIN_MAX 1 3 0.5\n" + shaper_rows(1000)},
        {"shaper 9 and cube 17", shaper_and_cube},
    };

    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // Every triple of these: grid points of the sizes above, equal fractions in any two or all
    // three channels (each order of the rest), the ends, beyond them, and not numbers.
    const float special[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.25f, 1.0f / 3.0f, 0.3f, 0.7f, 1.0f / 16.0f,
                             31.0f / 32.0f, 0.999999f, 1e-30f, -0.3f, 1.2f, nan, inf, -inf, 3.0f};
    // The 18 special values give 5832 triples, and the random part adds 2000 colours, 7832 in all.
    std::vector<float> colours;
    for (float r : special)
        for (float g : special)
            for (float b : special) colours.insert(colours.end(), {r, g, b});
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> wide(-0.6f, 1.6f);
    for (int k = 0; k < 3 * 2000; ++k) colours.push_back(wide(rng));

    // Comparing bit patterns tells −0 from +0, which a float compare would treat as equal.
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (const auto& t : tables) {
        const CubeLut lut = parse_ok(t.text);
        // Each shift puts every colour in another lane of the eight; the counts end off a step.
        for (std::size_t shift = 0; shift < 8; ++shift) {
            // Drops shift colours at the front and shift % 3 at the back. Shift 0 keeps 7832
            // colours, a multiple of eight; shift 1 keeps 7830 and leaves a tail of six for the
            // single-colour path.
            const std::span<const float> in(colours.data() + 3 * shift, colours.size() - 3 * shift - 3 * (shift % 3));
            const std::size_t n = in.size() / 3;
            // The fill value makes a colour that was not written show up in the comparison.
            std::vector<float> out(in.size(), -7.0f);
            lut.apply_n(in.data(), out.data(), n);
            // A fresh copy for the in-place call, because the input must stay intact to compute
            // the expected values.
            std::vector<float> same(in.begin(), in.end());
            lut.apply_n(same.data(), same.data(), n);
            for (std::size_t k = 0; k < n; ++k) {
                const Rgb want = lut.apply({in[3 * k], in[3 * k + 1], in[3 * k + 2]});
                for (std::size_t c = 0; c < 3; ++c) {
                    ASSERT_EQ(bits(out[3 * k + c]), bits(want[c]))
                        << t.name << ", colour " << k << " (" << in[3 * k] << ", " << in[3 * k + 1] << ", "
                        << in[3 * k + 2] << ") channel " << c << ", shift " << shift;
                    ASSERT_EQ(bits(same[3 * k + c]), bits(want[c])) << t.name << " in place, colour " << k;
                }
            }
        }
    }
}

TEST(CubeLutGpuTable, HeaderThenShaperThenCube) {
    // Domain, range and sizes all differ from their defaults, so a header entry in the wrong place
    // is noticed. Cutting 14 characters removes the line "LUT_3D_SIZE 2" with its line break, as
    // the size is already given above the shaper rows.
    const CubeLut lut = parse_ok(
        "DOMAIN_MIN -1 -2 -3\nDOMAIN_MAX 4 5 6\nLUT_1D_SIZE 2\nLUT_3D_SIZE 2\n"
        "LUT_3D_INPUT_RANGE 0.5 1.5\n0 0 0\n1 1 1\n" +
        cube_text(2, [](const Rgb& c) { return c; }).substr(14));
    const std::vector<float> t = lut.to_gpu_table();
    // 16 header floats and three for each of the 2 shaper and 8 cube points: 46.
    ASSERT_EQ(t.size(), 16u + 3 * (2 + 8));
    const std::vector<float> header = {2, 2, 0.5f, 1.5f, -1, -2, -3, 0, 4, 5, 6, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<float>(t.begin(), t.begin() + 16), header);
    // Offsets are 16 for the header, 6 for the two shaper points, then three floats a point. Each
    // check reads the one channel that is 1 at that corner.
    EXPECT_EQ(t[16 + 3], 1.0f);              // second shaper point
    EXPECT_EQ(t[16 + 6 + 3], 1.0f);          // cube point (1, 0, 0): red runs fastest
    EXPECT_EQ(t[16 + 6 + 3 * 2 + 1], 1.0f);  // cube point (0, 1, 0)
    EXPECT_EQ(t[16 + 6 + 3 * 4 + 2], 1.0f);  // cube point (0, 0, 1)

    // Without a shaper the first entry is 0 and the input range keeps its default 0..1.
    const CubeLut cube_only = parse_ok(cube_text(3, curved, "DOMAIN_MIN -1 -2 -3\nDOMAIN_MAX 4 5 6\n"));
    const std::vector<float> c = cube_only.to_gpu_table();
    EXPECT_EQ(std::vector<float>(c.begin(), c.begin() + 16),
              (std::vector<float>{0, 3, 0, 1, -1, -2, -3, 0, 4, 5, 6, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.size(), 16u + 27 * 3);
}

TEST(CubeLut, CopiesShareTheTableAndTheBytes) {
    const CubeLut a = parse_ok(cube_text(2, curved));
    const CubeLut b = a;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(a.data().get(), b.data().get());
    EXPECT_EQ(a.source_bytes().get(), b.source_bytes().get());
    // data() returns a reference, so asking does not add an owner: the two are a and b.
    EXPECT_EQ(a.data().use_count(), 2);
    EXPECT_EQ(a.content_id(), hash::blake3(cube_text(2, curved)));
}

// --- Agreement with ffmpeg's lut3d filter (tetrahedral), run on a ramp made here. ---

std::filesystem::path output_dir() {
    // An existing directory is no error, so the function can be called on each run.
    const std::filesystem::path dir = std::filesystem::path(ZVP_TEST_OUTPUT) / "color_core_lut";
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs ffmpeg with the arguments in dir, without a shell; the exit status.
int run_ffmpeg(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    // The option -y overwrites results left by an earlier run, and -nostdin keeps ffmpeg from
    // reading the test's input.
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers refer into the strings of all, so they are taken only once that list is
    // complete; a later insertion could move the strings. The list ends with a null pointer, as
    // the spawn call requires.
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the directory in the child only. The arguments can then be bare file names, which
    // need no escaping inside the filter text.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    // The call returns an error number instead of setting errno; any value but 0 means there is no
    // child to wait for.
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // An end by signal has no exit status and is reported as −1 too, so 0 means a normal,
    // successful exit.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Pixels lie row by row, width × height of them.
struct Ramp {
    int width = 256;
    int height = 64;
    std::vector<Rgb> pixels;
};

// Red sweeps across from below 0 to above 1, green down, blue in bands; every cube cell is met.
Ramp make_ramp() {
    // Red runs from −0.1 at x = 0 to 1.1 at x = 255, so clamping at both ends is compared too. The
    // remainder by 97 keeps blue in 0..1.
    Ramp ramp;
    for (int y = 0; y < ramp.height; ++y) {
        for (int x = 0; x < ramp.width; ++x) {
            ramp.pixels.push_back({-0.1f + 1.2f * static_cast<float>(x) / 255.0f,
                                   static_cast<float>(y) / 63.0f,
                                   static_cast<float>((x * 7 + y * 13) % 97) / 96.0f});
        }
    }
    return ramp;
}

// Planar float frames in ffmpeg's gbrpf32le order: green, blue, red.
void write_planar(const std::filesystem::path& path, const Ramp& ramp) {
    // Writes the floats as they lie in memory, so the host must be little-endian to match the
    // format. The stream closes on return, before ffmpeg opens the file.
    std::ofstream out(path, std::ios::binary);
    for (const int plane : {1, 2, 0}) {
        for (const Rgb& p : ramp.pixels) {
            out.write(reinterpret_cast<const char*>(&p[plane]), sizeof(float));
        }
    }
}

std::vector<Rgb> read_planar(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> planes(count * 3);
    in.read(reinterpret_cast<char*>(planes.data()),
            static_cast<std::streamsize>(planes.size() * sizeof(float)));
    // A short file gives an empty list, which the caller's size check turns into a test failure.
    if (static_cast<std::size_t>(in.gcount()) != planes.size() * sizeof(float)) {
        return {};
    }
    std::vector<Rgb> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Undoes the plane order: green starts at 0, blue at count and red at 2 × count.
        out[i] = {planes[2 * count + i], planes[i], planes[count + i]};
    }
    return out;
}

TEST(CubeLutFfmpeg, AgreesWithLut3dTetrahedralOnARamp) {
    const std::filesystem::path dir = output_dir();
    const Ramp ramp = make_ramp();
    write_planar(dir / "ramp.gbrpf32", ramp);
    struct Table {
        std::string name;
        std::string text;
    };
    // Fine and coarse cubes, without a shaper and with the domain 0..1, one of them stating that
    // domain explicitly.
    const Table tables[] = {
        {"curved33.cube", cube_text(33, curved, "TITLE \"curved\"\n")},
        {"curved17.cube", cube_text(17, curved)},
        {"coarse.cube", cube_text(3, curved, "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n")},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        // The temporary stream closes at the end of this statement, so the table is complete on
        // disk before ffmpeg reads it.
        std::ofstream(dir / table.name, std::ios::binary) << table.text;
        const std::string result = table.name + ".gbrpf32";
        // Raw video has no header, so the frame size and pixel format must be given for the input.
        // The output keeps the same float format, so no precision is lost to a conversion before
        // the comparison.
        const int status =
            run_ffmpeg(dir, {"-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-s",
                             fmt::format("{}x{}", ramp.width, ramp.height), "-i", "ramp.gbrpf32", "-vf",
                             "lut3d=file=" + table.name + ":interp=tetrahedral", "-f", "rawvideo", "-pix_fmt",
                             "gbrpf32le", result});
        ASSERT_EQ(status, 0) << "ffmpeg could not run (it is in scripts/packages.txt)";
        const std::vector<Rgb> theirs = read_planar(dir / result, ramp.pixels.size());
        // Must hold before the loop below, which indexes theirs by the ramp's pixel count.
        ASSERT_EQ(theirs.size(), ramp.pixels.size());
        const CubeLut lut = parse_ok(table.text);
        float worst = 0.0f;
        for (std::size_t i = 0; i < ramp.pixels.size(); ++i) {
            const Rgb ours = lut.apply(ramp.pixels[i]);
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::fabs(ours[c] - theirs[i][c]));
            }
        }
        // One bound on the largest channel difference over the whole ramp, checked once per table.
        EXPECT_LT(worst, 1e-6f);
    }
}

}  // namespace
}  // namespace color_core::lut
