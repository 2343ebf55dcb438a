// Kernels whose maths is that of an ffmpeg filter, against ffmpeg on raw planar frames made here.
//
// Frames travel as gbrapf32le (planes G, B, R, A of 32-bit floats) where the filter works on
// floats. pixelize and xfade have no float form in the ffmpeg we run: given float frames, ffmpeg
// quietly converts them to 16 bits and back through swscale, whose float path is off by up to
// about 30 steps of 1/65535 (5e-4) — that conversion, not the filter, is what a float comparison
// would measure. Those rows send 16-bit frames (gbrap16le) on the 16-bit grid instead, so the
// filter reads exactly our values, and their tolerance is the filter's own integer arithmetic.
// Every run is refused when ffmpeg still reports a conversion it inserted.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "compositor/frame/shared_frame.h"
#include "compositor/kernels/core/kernel_testing.h"
#include "compositor/processor/processor_parts.h"
#include "platform/test_tools/tool_run.h"

namespace compositor::processor {
namespace {

namespace fs = std::filesystem;
using cpu::EffectContext;
using kernels::testing::varied_picture;
using platform::test_tools::expect_made;
using platform::test_tools::run_tool;
using platform::test_tools::ToolRun;
using raster_core::frame::LinearFrame;

constexpr std::uint64_t kW = 64, kH = 48;
constexpr float kStep16 = 1.0f / 65535.0f;
// ffmpeg's planar order: green, blue, red, alpha.
constexpr int kPlaneChannel[4] = {1, 2, 0, 3};

enum class Planes { Float, Sixteen };

const char* pix_fmt(Planes p) { return p == Planes::Float ? "gbrapf32le" : "gbrap16le"; }

void append_planes(std::ofstream& out, const LinearFrame& f, Planes planes) {
    const std::uint64_t n = f.width * f.height;
    for (const int c : kPlaneChannel) {
        for (std::uint64_t i = 0; i < n; ++i) {
            const float v = f.pixels[i * 4 + static_cast<std::uint64_t>(c)];
            if (planes == Planes::Float) {
                out.write(reinterpret_cast<const char*>(&v), sizeof v);
            } else {
                const auto k = static_cast<std::uint16_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 65535.0f));
                out.write(reinterpret_cast<const char*>(&k), sizeof k);
            }
        }
    }
}

// The frames of a raw file, each w × h; empty when the file holds fewer bytes than that.
std::vector<LinearFrame> read_planes(const fs::path& path, std::uint64_t w, std::uint64_t h, std::size_t count,
                                     Planes planes) {
    std::ifstream in(path, std::ios::binary);
    const std::size_t sample = planes == Planes::Float ? 4 : 2;
    std::vector<char> bytes(w * h * 4 * sample);
    std::vector<LinearFrame> frames;
    for (std::size_t k = 0; k < count; ++k) {
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (static_cast<std::size_t>(in.gcount()) != bytes.size()) return {};
        LinearFrame f = LinearFrame::zeroed(w, h, 4);
        for (int p = 0; p < 4; ++p) {
            for (std::uint64_t i = 0; i < w * h; ++i) {
                const char* at = bytes.data() + (static_cast<std::uint64_t>(p) * w * h + i) * sample;
                float v = 0;
                if (planes == Planes::Float) {
                    std::memcpy(&v, at, 4);
                } else {
                    std::uint16_t k16 = 0;
                    std::memcpy(&k16, at, 2);
                    v = static_cast<float>(k16) * kStep16;
                }
                f.pixels[i * 4 + static_cast<std::uint64_t>(kPlaneChannel[p])] = v;
            }
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

// A picture whose every value is a whole multiple of `steps` 16-bit steps, so that it crosses
// into 16 bits and back unchanged.
LinearFrame on_16bit_grid(LinearFrame f, int steps = 1) {
    const float unit = static_cast<float>(steps);
    const float top = std::floor(65535.0f / unit);
    for (float& v : f.pixels) v = std::fmin(std::round(v * 65535.0f / unit), top) * unit * kStep16;
    return f;
}

struct Reference {
    std::string name;
    Planes planes = Planes::Float;
    std::vector<LinearFrame> inputs;  // ffmpeg's inputs [0], [1] ...; each repeated once per output frame
    std::string graph;                // ffmpeg's filter graph
    std::vector<LinearFrame> ours;    // what we make of the inputs: one picture per frame ffmpeg writes
    float tolerance = 0;              // 0: equal bit for bit
};

const cpu::CompositorParts& parts() {
    static const cpu::CompositorParts p = processor_parts(0);
    return p;
}

LinearFrame with_effect(LinearFrame f, const effects::EffectOp& op, const EffectContext& ctx = {}) {
    cpu::effect_kernel_of(parts().kernels, op).apply(op, f, ctx);
    return f;
}

// (x, y) shows the input's ((x + sx) mod W, (y + sy) mod H), for 0 < sx < W and 0 ≤ sy < H: two
// crops side by side, then two crops stacked.
std::string wrapped_shift_graph(std::uint64_t sx, std::uint64_t sy) {
    std::string graph =
        fmt::format("[0]split[l][r];[l]crop={0}:{1}:{2}:0[a];[r]crop={2}:{1}:0:0[b];[a][b]hstack", kW - sx, kH, sx);
    if (sy > 0) {
        graph += fmt::format("[h];[h]split[t][u];[t]crop={0}:{1}:0:{2}[c];[u]crop={0}:{2}:0:0[d];[c][d]vstack", kW,
                             kH - sy, sy);
    }
    return graph;
}

std::vector<Reference> references() {
    using namespace effects;
    std::vector<Reference> rows;
    const LinearFrame picture = varied_picture(kW, kH);

    rows.push_back({"mirror at angle 0 about the centre", Planes::Float, {picture}, "[0]hflip",
                    {with_effect(picture, MirrorSettings{.center = {kW / 2.0f, kH / 2.0f}, .angle = 0})}});

    {
        // The box in the middle of a picture three boxes wide, as the walk hands it with the margin.
        LinearFrame wide = LinearFrame::zeroed(3 * kW, kH, 4);
        for (std::uint64_t y = 0; y < kH; ++y) {
            std::memcpy(&wide.pixels[wide.index(kW, y)], &picture.pixels[picture.index(0, y)], kW * 4 * sizeof(float));
        }
        const EffectContext box{.content_x = 0, .content_y = 0, .content_width = kW, .content_height = kH,
                                .frame_x = -double(kW), .frame_y = 0, .scale = 1};
        rows.push_back({"motion tile 3 × 1 with mirror", Planes::Float, {picture},
                        "[0]split=3[a][b][c];[a]hflip[l];[c]hflip[r];[l][b][r]hstack=inputs=3",
                        {with_effect(wide, MotionTileSettings{.width = 3, .height = 1, .mirror = true}, box)}});
    }

    // The shift point lies (sx, sy) whole pixels from the centre of the picture.
    const auto offset_by = [&](float sx, float sy) {
        return with_effect(picture, OffsetSettings{.shift = {kW / 2.0f + sx, kH / 2.0f + sy}});
    };
    rows.push_back({"offset 10 pixels to the right", Planes::Float, {picture}, wrapped_shift_graph(10, 0),
                    {offset_by(10, 0)}});
    rows.push_back({"offset 7 to the left and 5 down", Planes::Float, {picture}, wrapped_shift_graph(kW - 7, 5),
                    {offset_by(-7, 5)}});

    {
        // As the walk hands them: a 2 × scaled source with a 3-pixel border around its content box.
        const EffectContext bordered{.content_x = 1.5, .content_y = 2, .content_width = 29, .content_height = 21,
                                     .frame_x = 0, .frame_y = 0.5, .scale = 2};
        rows.push_back({"corner pin on the content box's corners", Planes::Float, {picture}, "[0]null",
                        {with_effect(picture, CornerPinSettings{.corners = {{{1.5, 2}, {30.5, 2}, {1.5, 23}, {30.5, 23}}}},
                                     bordered)}});
        rows.push_back({"reposition at identity", Planes::Float, {picture}, "[0]null",
                        {with_effect(picture, RepositionSettings{.anchor = {7.25, 3}, .position = {7.25, 3}, .scale = 1,
                                                                  .rotation = 0, .opacity = 1},
                                     bordered)}});
    }

    // ffmpeg sums a cell's 16-bit values exactly and truncates the mean, so its value lies within
    // one step below the exact mean; ours adds at most 256 floats of at most 1 in float.
    const LinearFrame grid = on_16bit_grid(picture);
    const float mean_tolerance = kStep16 + 256.0f * 0x1p-24f;
    for (const int cell : {16, 10, 3}) {
        rows.push_back({fmt::format("mosaic of {}-pixel cells", cell), Planes::Sixteen, {grid},
                        fmt::format("[0]pixelize=w={0}:h={0}:m=avg", cell),
                        {with_effect(grid, MosaicSettings{.size = static_cast<float>(cell)})}, mean_tolerance});
    }

    {
        // Four frames a second over a 1-second fade: its frames are at progress 0, 1/4, 1/2, 3/4.
        // Values on a grid of 4 steps make every quarter-progress mix a whole 16-bit step, so the
        // filter's truncation drops nothing and only our float rounding remains.
        const LinearFrame a = on_16bit_grid(picture, 4);
        // Another picture: a window of a wider one.
        const LinearFrame b = on_16bit_grid(varied_picture(kW + 7, kH), 4);
        LinearFrame b_cut = LinearFrame::zeroed(kW, kH, 4);
        for (std::uint64_t y = 0; y < kH; ++y) {
            std::memcpy(&b_cut.pixels[b_cut.index(0, y)], &b.pixels[b.index(7, y)], kW * 4 * sizeof(float));
        }
        Reference fade{"cross-dissolve", Planes::Sixteen, {a, b_cut}, "[0][1]xfade=transition=fade:duration=1:offset=0",
                       {}, 1e-6f};
        const frame::SharedFrame from = frame::share(a), to = frame::share(b_cut);
        for (const float p : {0.0f, 0.25f, 0.5f, 0.75f}) {
            fade.ours.push_back(*parts().rasterisers.transition({}, p, from, to));
        }
        rows.push_back(std::move(fade));
    }
    return rows;
}

ToolRun run_ffmpeg(const Reference& r, const fs::path& dir, const fs::path& out) {
    std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-v", "verbose", "-y"};
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        const fs::path in = dir / fmt::format("in{}.raw", i);
        std::ofstream file(in, std::ios::binary);
        for (std::size_t k = 0; k < r.ours.size(); ++k) append_planes(file, r.inputs[i], r.planes);
        file.close();
        const LinearFrame& f = r.inputs[i];
        argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", pix_fmt(r.planes), "-s",
                                 fmt::format("{}x{}", f.width, f.height), "-framerate", "4", "-i", in.string()});
    }
    argv.insert(argv.end(), {"-filter_complex", r.graph, "-f", "rawvideo", "-pix_fmt", pix_fmt(r.planes), out.string()});
    ToolRun run = expect_made(run_tool(argv), out);
    if (run.ok() && run.output.find("auto_scale") != std::string::npos) {
        run.problem = "ffmpeg converted the frames: the filter does not work on them as they are";
    }
    return run;
}

TEST(FilterReference, KernelsMatchFfmpegFilters) {
    const fs::path dir = fs::path(ZVP_TEST_OUTPUT) / "filter-reference";
    fs::create_directories(dir);
    for (const Reference& r : references()) {
        SCOPED_TRACE(r.name);
        const fs::path out = dir / "out.raw";
        fs::remove(out);
        const ToolRun run = run_ffmpeg(r, dir, out);
        ASSERT_TRUE(run.ok()) << run;
        const LinearFrame& first = r.ours.front();
        const std::vector<LinearFrame> theirs = read_planes(out, first.width, first.height, r.ours.size(), r.planes);
        ASSERT_EQ(theirs.size(), r.ours.size()) << "ffmpeg wrote fewer or smaller frames";
        for (std::size_t k = 0; k < theirs.size(); ++k) {
            float worst = 0;
            std::size_t worst_at = 0;
            for (std::size_t i = 0; i < theirs[k].pixels.size(); ++i) {
                const float d = std::fabs(r.ours[k].pixels[i] - theirs[k].pixels[i]);
                if (!(d <= worst)) worst = d, worst_at = i;
            }
            EXPECT_LE(worst, r.tolerance) << "frame " << k << ", pixel " << worst_at / 4 % first.width << ","
                                          << worst_at / 4 / first.width << " channel " << worst_at % 4;
        }
    }
}

}  // namespace
}  // namespace compositor::processor
