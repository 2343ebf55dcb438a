// One 1920 × 1080 frame cut out with a one-operation model, split into its steps: conversion to
// bytes, the input tensor, the model run, the mask and its application, beside picture_to_bgra8
// and a memcpy of the frame, and the whole step when the mask is cached.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "../side_by_side.h"
#include "tavel_app/cutout/cutout.h"
#include "tavel_app/media/picture/picture.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel_app::cutout;
using raster_core::frame::LinearFrame;

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

LinearFrame frame() {
    LinearFrame f = LinearFrame::zeroed(kWidth, kHeight, 4);
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        // Every fourth float is alpha and stays at 1. The others are scattered over 0 to 0.999 by
        // the multiplication, the same on every run: i = 1 gives 761 / 1000 = 0.761.
        f.pixels[i] = (i % 4 == 3) ? 1.0f : static_cast<float>((i * 2654435761u) % 1000) / 1000.0f;
    }
    return f;
}

std::shared_ptr<PeopleModel> plane_model() {
    // The static initialiser runs the maker script and opens the model once, on the first call;
    // later calls share the same pointer. Either failure ends the process, since no step could be
    // measured without a model.
    static const std::shared_ptr<PeopleModel> model = [] {
        const fs::path out = ZVP_BENCH_OUTPUT;
        const std::string command = "/usr/bin/python3 '" + std::string(ZVP_CUTOUT_MODEL_MAKER) + "' '" + out.string() + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "the bench model could not be made: %s\n", command.c_str());
            std::exit(1);
        }
        auto opened = PeopleModel::open(out / "plane.onnx", RuntimeFile{ZVP_ORT_LIBRARY, std::nullopt}, {});
        if (!opened) {
            std::fprintf(stderr, "the plane model did not open: %s\n", to_string(opened.error()).c_str());
            std::exit(1);
        }
        return *opened;
    }();
    return model;
}

// Reports the model files as installed and hands out an empty PeopleFiles. That is enough here
// because the open callback in BM_CutoutSteps ignores the files and returns the model that is
// already loaded.
struct Fixed : PeopleFilesSource {
    bool installed() override { return true; }
    std::expected<std::optional<PeopleFiles>, std::string> locate() override { return PeopleFiles{}; }
};

void BM_CutoutSteps(benchmark::State& state) {
    auto model = plane_model();
    const LinearFrame source = frame();
    const InputSize size = model_input_size(model->config(), kWidth, kHeight);
    // Carries the model's output from the run callback to the mask step, so that the two can be
    // timed apart.
    std::vector<float> answer;
    // The slot numbers are separate in each timer. In ours, 0 is the conversion, 1 the tensor, 2
    // the mask and 3 the cached step; in rest, 0 is the model run and 1 the memcpy.
    bench::SideBySide ours;
    bench::SideBySide rest;
    CutoutMaskCache cache;
    Fixed files;
    const OpenModel open = [&](const PeopleFiles&) -> std::expected<std::shared_ptr<ModelRunner>, CutoutError> {
        return model;
    };
    const std::vector<float> strengths{1.0f};
    LinearFrame warm = source;
    cut_out(&files, open, cache, 1, 0, strengths, warm);  // the mask is cached from here on
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        std::vector<float> input;
        // The steps must keep this order, as each feeds the next: bytes fill input, input gives
        // answer, and answer becomes the mask.
        ours.time(0, [&] { bytes = tavel_app::media::picture::picture_to_bgra8(source); });
        ours.time(1, [&] { input = build_input(model->config(), bytes, kWidth, kHeight, size); });
        rest.time(0, [&] {
            auto ran = model->run(input, size, [&](std::span<const float> values, std::span<const int64_t>)
                                                   -> std::expected<CutoutMask, CutoutError> {
                // The values are copied out because a span does not own them, and this copy counts
                // towards run_ms. The empty mask returned below only satisfies the callback's
                // type.
                answer.assign(values.begin(), values.end());
                return CutoutMask{};
            });
            benchmark::DoNotOptimize(ran);
        });
        ours.time(2, [&] {
            auto mask = output_to_mask(false, answer, size.width, size.height, kWidth, kHeight);
            benchmark::DoNotOptimize(mask);
        });
        // cut_out works on a modifiable frame, so each iteration starts from a new copy of the
        // source, made outside the timed call. The arguments match the warming call above so that
        // the cached mask is found.
        LinearFrame picture = source;
        ours.time(3, [&] { cut_out(&files, open, cache, 1, 0, strengths, picture); });
        LinearFrame copy = LinearFrame::zeroed(kWidth, kHeight, 4);
        rest.time(1, [&] {
            std::memcpy(copy.pixels.data(), source.pixels.data(), source.pixels.size() * sizeof(float));
            // Makes the compiler treat the copied bytes as read, so that it cannot drop the
            // memcpy.
            benchmark::ClobberMemory();
        });
    }
    const double conversion = ours.mean_ms(0, state);
    // Sums the four slots of ours and leaves out the model run and the memcpy. With 2 ms of
    // conversion and 3, 4 and 1 ms for the rest, own is 10 ms and the ratio below is 5.
    const double own = conversion + ours.mean_ms(1, state) + ours.mean_ms(2, state) + ours.mean_ms(3, state);
    state.counters["conversion_ms"] = conversion;
    state.counters["tensor_ms"] = ours.mean_ms(1, state);
    state.counters["run_ms"] = rest.mean_ms(0, state);
    state.counters["mask_ms"] = ours.mean_ms(2, state);
    state.counters["apply_cache_hit_ms"] = ours.mean_ms(3, state);
    state.counters["memcpy_ms"] = rest.mean_ms(1, state);
    state.counters["own_steps_ms"] = own;
    state.counters["own_over_picture_to_bgra8"] = own / conversion;
}
// The time reported for an iteration spans the whole loop body, frame copies and allocations
// included, so the steps are to be read from the counters.
BENCHMARK(BM_CutoutSteps)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
