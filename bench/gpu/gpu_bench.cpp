// The GPU compositor's back end on whatever Vulkan device the machine gives (in CI Mesa's
// software device, which runs the shaders on the processor, so there is no speed goal here):
// one 16 × 16 pass submitted and waited for; the first frame of a new compositor (pipelines made,
// one pass, read back); a 1080p picture uploaded and read back beside a copy of its floats; and
// the compositor benchmark's 1080p walk drawn on the card and read back beside the processor walk.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../side_by_side.h"
#include "../compositor/walk_plan.h"
#include "compositor/gpu/backend/backend.h"
#include "compositor/gpu/walk/walk.h"
#include "compositor/processor/processor_parts.h"

namespace {

using compositor::gpu::backend::GpuCompositor;
using compositor::gpu::backend::GpuFrame;
using raster_core::frame::LinearFrame;

std::shared_ptr<const gpu::device::GpuDevice> device_or_skip(benchmark::State& state) {
    const auto& result = gpu::device::GpuDevice::shared();
    if (auto* error = std::get_if<gpu::device::GpuError>(&result)) {
        state.SkipWithError(error->message().c_str());
        return nullptr;
    }
    auto device = std::get<std::shared_ptr<gpu::device::GpuDevice>>(result);
    static bool said = false;
    if (!said) {
        said = true;
        std::printf("%s\n", device->info_line().c_str());
        if (device->info().kind == gpu::device::DeviceKind::Cpu) {
            std::printf("a software device: the shaders run on the processor, so these figures set no speed goal\n");
        }
    }
    return device;
}

LinearFrame picture(uint64_t w, uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = float(i % 1000) / 1000.0f;
    return f;
}

void BM_SmallPass(benchmark::State& state) {
    auto device = device_or_skip(state);
    if (!device) return;
    GpuCompositor gpu(device);
    GpuFrame input = gpu.upload(picture(16, 16));
    const std::array<float, 4> params[] = {{0.5f, 0, 0, 0}};
    for (auto _ : state) {
        GpuFrame out = gpu.run_pass("fs_accumulate", 16, 16, std::span(&input, 1), params);
        gpu.flush();
        gpu::device::wait_device(*device);
        benchmark::DoNotOptimize(out.image.get());
    }
}
BENCHMARK(BM_SmallPass)->Unit(benchmark::kMicrosecond);

void BM_FirstFrame(benchmark::State& state) {
    auto device = device_or_skip(state);
    if (!device) return;
    LinearFrame source = picture(256, 144);
    for (auto _ : state) {
        GpuCompositor gpu(device);
        GpuFrame input = gpu.upload(source);
        const std::array<float, 4> identity[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
        LinearFrame back = compositor::gpu::backend::download_frame(
            gpu, gpu.run_pass("fs_transform", 256, 144, std::span(&input, 1), identity));
        benchmark::DoNotOptimize(back.pixels.data());
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_RoundTrip1080p(benchmark::State& state) {
    auto device = device_or_skip(state);
    if (!device) return;
    GpuCompositor gpu(device);
    LinearFrame source = picture(1920, 1080);
    std::vector<float> copy(source.pixels.size());
    bench::SideBySide timer;
    for (auto _ : state) {
        timer.time(0, [&] {
            LinearFrame back = compositor::gpu::backend::download_frame(gpu, gpu.upload(source));
            benchmark::DoNotOptimize(back.pixels.data());
        });
        timer.time(1, [&] {
            std::memcpy(copy.data(), source.pixels.data(), copy.size() * sizeof(float));
            benchmark::DoNotOptimize(copy.data());
        });
    }
    state.counters["round_trip_ms"] = timer.mean_ms(0, state);
    state.counters["memcpy_ms"] = timer.mean_ms(1, state);
}
BENCHMARK(BM_RoundTrip1080p)->Unit(benchmark::kMillisecond);

// Both walks from empty caches every time, as the compositor benchmark draws it.
void BM_Walk1080p(benchmark::State& state) {
    auto device = device_or_skip(state);
    if (!device) return;
    std::vector<compositor::frame::SharedFrame> pictures;
    for (std::uint32_t i = 0; i < 5; ++i) pictures.push_back(compositor::frame::share(bench::walk::make_frame(20 + i)));
    const compositor::model::FramePlan plan = bench::walk::walk_plan(pictures);
    compositor::gpu::walk::GpuCompositor gpu(device, compositor::processor::processor_parts());
    bench::SideBySide timer;
    for (auto _ : state) {
        timer.time(0, [&] {
            gpu.cache().clear();
            gpu.masks().clear();
            LinearFrame back = compositor::gpu::backend::download_frame(gpu, gpu.render(plan));
            benchmark::DoNotOptimize(back.pixels.data());
        });
        timer.time(1, [&] {
            compositor::cpu::CpuCompositor processor(compositor::processor::processor_parts());
            benchmark::DoNotOptimize(processor.render(plan)->pixels.data());
        });
    }
    state.counters["gpu_ms"] = timer.mean_ms(0, state);
    state.counters["processor_ms"] = timer.mean_ms(1, state);
}
BENCHMARK(BM_Walk1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
