// Media reading, each beside the same work done by Debian's own tools in the same run:
//  - 300 frames of 1080p H.264 decoded in order, and 50 random seeks, beside `ffmpeg -threads 1`
//    and ffmpeg on all threads decoding to nothing;
//  - ten minutes of stereo AAC decoded to planar floats, beside `ffmpeg -f f32le`;
//  - a 24-megapixel JPEG beside djpeg, and a 12-megapixel PSD beside ImageMagick;
//  - the waveform pyramid of an hour of stereo sound, beside one plain min/max pass over it.
// Each line's "x <baseline>" counter is this program's time divided by the baseline's (below 1 is
// faster). The tools' times are wall-clock times of whole runs, best of three; the seek baseline
// runs once per seek, with the cost of opening the file and decoding its first frame (best of
// three) taken off each run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "platform/test_tools/tool_run.h"
#include "tavel_app/media/sound/sound_file.h"
#include "tavel_app/media/still/decode/still_decoding.h"
#include "tavel_app/media/video/video_decoder.h"
#include "tavel_app/media/waveform/waveform.h"

namespace {

namespace fs = std::filesystem;
using platform::test_tools::run_tool;
using tavel_app::media::video::Rational;
using Clock = std::chrono::steady_clock;

const fs::path kFolder = ZVP_BENCH_MEDIA;
constexpr int kFrames = 300;
constexpr int kSeeks = 50;

// The media, made once per build folder; the tool's last argument is the file made, after
// `prefix` (ImageMagick's format prefix).
fs::path made(const std::string& name, std::vector<std::string> argv, const std::string& prefix = "") {
    fs::create_directories(kFolder);
    fs::path path = kFolder / name;
    if (fs::exists(path) && fs::file_size(path) > 0)
        return path;
    argv.push_back(prefix + path.string());
    auto run = platform::test_tools::expect_made(run_tool(argv), path);
    if (!run.ok()) {
        std::fprintf(stderr, "bench_media: could not make %s: %s %s\n", path.c_str(), run.command.c_str(),
                     run.output.c_str());
        std::exit(1);
    }
    return path;
}

std::vector<std::string> ffmpeg(std::vector<std::string> arguments) {
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

const fs::path& movie() {
    static const fs::path path = made(
        "h264_1080p.mp4",
        ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-frames:v", std::to_string(kFrames),
                "-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-pix_fmt", "yuv420p"}));
    return path;
}

const fs::path& sound() {
    static const fs::path path = made(
        "stereo_10min.m4a", ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=600",
                                    "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=600",
                                    "-filter_complex", "amerge=inputs=2", "-c:a", "aac", "-b:a", "192k"}));
    return path;
}

const fs::path& jpeg() {
    static const fs::path path = made(
        "24mp.jpg", ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=6000x4000", "-frames:v", "1", "-q:v", "2"}));
    return path;
}

const fs::path& psd() {
    static const fs::path path = [] {
        const fs::path png =
            made("large.png", ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=4000x3000", "-frames:v", "1"}));
        return made("large.psd", {"/usr/bin/convert", png.string(), "-compress", "RLE"}, "PSD:");
    }();
    return path;
}

// Wall-clock seconds of a whole tool run, best of `runs`.
double tool_seconds(const std::vector<std::string>& argv, int runs = 3) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        auto run = run_tool(argv);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!run.ok()) {
            std::fprintf(stderr, "bench_media: the baseline failed: %s\n", run.command.c_str());
            std::exit(1);
        }
        best = std::min(best, seconds);
    }
    return best;
}

std::map<std::string, double>& baselines() {
    static std::map<std::string, double> table;
    return table;
}

std::vector<double> seek_times() {
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> within(0.0, (kFrames - 1) / 30.0);
    std::vector<double> times(kSeeks);
    for (double& t : times)
        t = within(random);
    return times;
}

void measure_baselines() {
    auto& b = baselines();
    const std::string m = movie().string();
    b["ffmpeg -threads 1 decode"] =
        tool_seconds(ffmpeg({"-threads", "1", "-i", m, "-an", "-f", "null", "-"}));
    b["ffmpeg decode"] = tool_seconds(ffmpeg({"-i", m, "-an", "-f", "null", "-"}));
    for (const char* threads : {"1", "0"}) {
        const double open =
            tool_seconds(ffmpeg({"-threads", threads, "-i", m, "-an", "-frames:v", "1", "-f", "null", "-"}));
        double total = 0;
        for (double t : seek_times()) {
            const double run = tool_seconds(ffmpeg({"-threads", threads, "-ss", std::to_string(t), "-i", m,
                                                    "-an", "-frames:v", "1", "-f", "null", "-"}),
                                            1);
            total += std::max(run - open, 0.0);
        }
        b[threads == std::string("1") ? "ffmpeg -threads 1 seeks" : "ffmpeg seeks"] = total;
    }
    b["ffmpeg -f f32le"] =
        tool_seconds(ffmpeg({"-threads", "1", "-i", sound().string(), "-f", "f32le", "/dev/null"}));
    b["djpeg"] = tool_seconds({"djpeg", "-outfile", "/dev/null", jpeg().string()});
    // ffmpeg's PSD decoder refuses ImageMagick's run-length rows, so ImageMagick reads the
    // merged picture itself.
    b["convert psd"] = tool_seconds({"/usr/bin/convert", psd().string() + "[0]", "null:"});
}

// Runs `work` once per iteration and sets each named baseline's ratio counter.
template <typename Work>
void run_against(benchmark::State& state, std::initializer_list<const char*> against, Work&& work) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double each = seconds / static_cast<double>(state.iterations());
    for (const char* name : against)
        state.counters[std::string("x ") + name] = each / baselines().at(name);
}

tavel_app::media::video::VideoReader open_movie() {
    tavel_app::media::video::VideoDecoderOptions options;
    options.output = tavel_app::media::video::VideoOutput::Nv12;
    auto reader = tavel_app::media::video::open_video_decoder(movie(), options, {});
    if (!reader) {
        std::fprintf(stderr, "bench_media: %s\n", to_string(reader.error()).c_str());
        std::exit(1);
    }
    return std::move(*reader);
}

void BM_H264InOrder(benchmark::State& state) {
    run_against(state, {"ffmpeg -threads 1 decode", "ffmpeg decode"}, [] {
        auto reader = open_movie();
        for (int k = 0; k < kFrames; ++k)
            benchmark::DoNotOptimize(reader.frame_at(Rational::make(k, 30)));
    });
    state.counters["frames/s"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_H264InOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_H264RandomSeeks(benchmark::State& state) {
    const std::vector<double> times = seek_times();
    auto reader = open_movie();
    run_against(state, {"ffmpeg -threads 1 seeks", "ffmpeg seeks"}, [&] {
        for (double t : times)
            benchmark::DoNotOptimize(reader.frame_at(Rational::from_seconds(t, 1'000'000)));
    });
}
BENCHMARK(BM_H264RandomSeeks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StereoSoundToPlanarFloats(benchmark::State& state) {
    run_against(state, {"ffmpeg -f f32le"}, [] {
        auto decoded = tavel_app::media::sound::decode_audio_file(sound(), common::audio_core::kSoundLimits);
        if (!decoded)
            std::exit(1);
        benchmark::DoNotOptimize(decoded->frames());
    });
}
BENCHMARK(BM_StereoSoundToPlanarFloats)->Unit(benchmark::kMillisecond)->UseRealTime();

void decode_file(const fs::path& path) {
    namespace decode = tavel_app::media::still::decode;
    auto bytes = decode::read_media_bytes(path);
    if (!bytes)
        std::exit(1);
    auto still = decode::decode_still(*bytes, *decode::sniff_still_format(*bytes), {});
    if (!still) {
        std::fprintf(stderr, "bench_media: %s\n", to_string(still.error()).c_str());
        std::exit(1);
    }
    benchmark::DoNotOptimize(still->pixels.width);
}

void BM_Jpeg24Megapixels(benchmark::State& state) {
    run_against(state, {"djpeg"}, [] { decode_file(jpeg()); });
}
BENCHMARK(BM_Jpeg24Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargePsd(benchmark::State& state) {
    run_against(state, {"convert psd"}, [] { decode_file(psd()); });
}
BENCHMARK(BM_LargePsd)->Unit(benchmark::kMillisecond)->UseRealTime();

// One second of stereo sound, fed 3,600 times: an hour.
const std::vector<float>& second_of_sound() {
    static const std::vector<float> block = [] {
        std::vector<float> samples(2 * 48'000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.01) * 0.5);
        return samples;
    }();
    return block;
}

// The baseline: the minimum and maximum of every 256 frames of each channel, nothing more.
double plain_min_max_hour() {
    const std::vector<float>& block = second_of_sound();
    std::vector<float> peaks(2 * 2 * (48'000 / 256 + 1));
    double best = 1e30;
    for (int pass = 0; pass < 3; ++pass) {
        const auto start = Clock::now();
        for (int s = 0; s < 3600; ++s) {
            size_t out = 0;
            for (size_t frame = 0; frame < 48'000; frame += 256) {
                const size_t end = std::min<size_t>(frame + 256, 48'000);
                for (size_t c = 0; c < 2; ++c) {
                    float low = block[frame * 2 + c], high = low;
                    for (size_t f = frame; f < end; ++f) {
                        low = std::min(low, block[f * 2 + c]);
                        high = std::max(high, block[f * 2 + c]);
                    }
                    peaks[out++] = low;
                    peaks[out++] = high;
                }
            }
            benchmark::DoNotOptimize(peaks.data());
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void BM_HourLongWaveformPyramid(benchmark::State& state) {
    run_against(state, {"plain min/max pass"}, [] {
        tavel_app::media::waveform::WaveformBuilder builder(2, 48'000);
        for (int s = 0; s < 3600; ++s) {
            if (!builder.feed(second_of_sound(), 2, 48'000))
                std::exit(1);
        }
        auto pyramid = tavel_app::media::waveform::Waveform::build(std::move(builder), {});
        benchmark::DoNotOptimize(pyramid.frames);
    });
}
BENCHMARK(BM_HourLongWaveformPyramid)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    measure_baselines();
    baselines()["plain min/max pass"] = plain_min_max_hour();
    for (const auto& [name, seconds] : baselines())
        std::printf("baseline: %-26s %9.1f ms\n", name.c_str(), seconds * 1000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
