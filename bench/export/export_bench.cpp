// The movie export beside ffmpeg doing the same work with the same settings, and parts of it:
// - encode only: 10 s of 1080p at 25 frames a second from the test source with youtube_1080p
//   (H.264 High without B-frames at 12 Mbit/s, AAC, fast start), beside ffmpeg encoding the same
//   BGRA frames and sound (dumped from our pipeline); goal at most 1.05;
// - end to end: a sequence of one imported clip with its sound, exported through the media
//   cache, the compositor and the mix, beside `ffmpeg -i clip.mp4` transcoding it with the
//   export's settings (encoder, preset, profile, no B-frames, bitrate, size, AAC bitrate, fast
//   start), in turns (ZVP_BENCH_PAIRS pairs, 5 unless told); goals at most 1.2 in time, 1.5 in
//   peak memory, 1.2 in processor time and 1.5 in system time (whole process, both). Cases: 10 s of 1080p25 with
//   youtube_1080p; the same with a second clip on a track above at half size in the lower right
//   quarter (two tracks; ffmpeg scales and overlays it); 60 s of 1080p30 with "same"; 30 s of
//   4K30 on a 1080p sequence with "same" (with psnr_dB and ssim of both exports against the
//   source scaled by ffmpeg, ffmpeg_ the baseline's); 5 s of 4K30 HEVC with youtube_4k (HEVC),
//   skipped with a message when ffmpeg cannot encode the source;
// - from the editor: the 1080p25 export started while the editor's caches are held as a program
//   monitor leaves them (the tab's media cache of the editor's budget and the monitor's
//   compositor, filled by drawing 60 frames spread over the sequence), beside the same export
//   alone in the same turn; goals: the peak during it no more than the editor's size before plus
//   the export's own growth (peak_over_before_plus_own_MiB at most 0), and 10 s after it the size
//   within 200 MiB of the size before (after_10s_over_before_MiB, back_within_200MiB_s);
// - the composition thread's work on each decoded picture (to linear light, hashed), per frame,
//   beside a plain copy of a frame of floats;
// - a draw thread's steps on such a picture (placing, compositing, converting to bytes), per frame;
// - the monitor playing while an export runs: how far its pictures trail the playhead, and how
//   fast the export goes on meanwhile (see BM_PlayDuringExport).
// "x ffmpeg" is our time divided by ffmpeg's (end to end: the medians'); x_time, x_memory, x_cpu
// and x_sys are the median of the pairs' own ratios of time, peak memory, processor time and
// system time, with _p95 their 95th percentile (with few pairs, the largest), _least and _most
// their range and _goal the goal; every figure of the editor case likewise. peak_MiB is our
// process's largest resident size during our run, ffmpeg_peak_MiB ffmpeg's own; ours_cpu_s and
// ffmpeg_cpu_s the processor time each spent on all its threads (the encoder slows down by as
// much as the rest takes from it), ours_sys_s and ffmpeg_sys_s the system's share of it;
// heap_in_use_MiB and heap_free_held_MiB what the heap had handed out and what it held freed when
// our process was largest (sampled), telling live frames from memory the allocator keeps,
// kept_MiB the spare frame storage kept for reuse at that moment, and fresh_frames how many
// large frames' storage came fresh from the system during the export.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "compositor/cpu/cpu_compositor.h"
#include "document/audio_effect_json.h"
#include "compositor/frame/compose.h"
#include "compositor/frame/placement.h"
#include "compositor/processor/processor_parts.h"
#include "jobs/job_board.h"
#include "platform/test_tools/tool_run.h"
#include "raster-core/convert/srgb.h"
#include "raster-core/convert/frame_recycling.h"
#include "tavel_app/editor/core/processor_pictures.h"
#include "tavel_app/editor/tab/document_tab.h"
#include "tavel_app/export/movie/movie_export.h"
#include "tavel_app/export/presets/presets.h"
#include "tavel_app/export/settings/settings.h"
#include "tavel_app/export/sink/sink_writer.h"
#include "tavel_app/export/pipeline/testing/pattern_source.h"
#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/media/cache/picture_frames.h"
#include "tavel_app/media/cache/picture_frames_rows.h"
#include "tavel_app/media/import/import.h"
#include "tavel_app/media/picture/picture.h"
#include "tavel_app/render/setup/compositions.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel_app;
using Clock = std::chrono::steady_clock;
using document::time::Rational;

constexpr uint32_t kW = 1920, kH = 1080, kFrames = 250, kRate = 48'000;
// The inputs and outputs: ZVP_BENCH_OUT when set (a shared disk may be full), else the build folder.
const fs::path kFolder = std::getenv("ZVP_BENCH_OUT") ? fs::path(std::getenv("ZVP_BENCH_OUT")) : fs::path(ZVP_BENCH_EXPORT);

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_export: %s\n", why.c_str());
    std::exit(1);
}

// The largest resident size since the last reset, from the kernel's high-water mark. Memory an
// earlier export freed goes back to the system first, so that it does not count as this one's.
void reset_peak_memory() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}
// A size the kernel reports for this process ("VmHWM:", "VmRSS:"), in MiB.
double status_mib(const std::string& wanted) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
    }
    return 0;
}
double peak_memory_mib() { return status_mib("VmHWM:"); }

// What the heap held when the process was largest, sampled every 10 ms while it lives: the
// bytes in use from the heap and in blocks of their own, and the bytes freed but still held.
class HeapAtPeak {
  public:
    HeapAtPeak()
        : sampler_([this](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  const double rss = status_mib("VmRSS:");
                  if (rss > peak_) {
                      const struct mallinfo2 info = ::mallinfo2();
                      peak_ = rss;
                      in_use_ = static_cast<double>(info.uordblks + info.hblkhd) / (1 << 20);
                      free_held_ = static_cast<double>(info.fordblks) / (1 << 20);
                      kept_ = static_cast<double>(raster_core::convert::kept_storage_bytes()) / (1 << 20);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    void stop() {
        sampler_.request_stop();
        sampler_.join();
    }
    double in_use() const { return in_use_; }
    double free_held() const { return free_held_; }
    double kept() const { return kept_; }

  private:
    double peak_ = 0, in_use_ = 0, free_held_ = 0, kept_ = 0;
    std::jthread sampler_;
};

std::vector<float> sine(size_t frames) {
    std::vector<float> wave(frames);
    for (size_t i = 0; i < frames; ++i)
        wave[i] = 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / kRate));
    return wave;
}

std::shared_ptr<document::Document> sequence_of(document::ClipSource video, std::optional<uint64_t> sound) {
    auto sequence = document::Sequence::make(1, "Bench", {kW, kH, {25, 1}, false, {}});
    document::Track v1;
    v1.id = 2;
    v1.clips = document::make_shared_list(
        std::vector<document::Clip>{document::Clip::make(3, video, Rational::integer(0), Rational::integer(10))});
    sequence.video_tracks = document::make_shared_list(std::vector<document::Track>{v1});
    if (sound) {
        document::Track a1;
        a1.id = 4;
        a1.kind = document::TrackKind::audio;
        a1.clips = document::make_shared_list(std::vector<document::Clip>{document::Clip::make(
            5, document::ClipSource::media(*sound), Rational::integer(0), Rational::integer(10))});
        sequence.audio_tracks = document::make_shared_list(std::vector<document::Track>{a1});
    }
    auto doc = std::make_shared<document::Document>();
    doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc->active = 1;
    return doc;
}

class Quiet : public export_::movie::ExportProgress {
    void progress(float) override {}
    bool cancelled() override { return false; }
};

struct Timing {
    double seconds = 0;
    double cpu_s = 0;  // of this process on every thread, user + system
    double sys_s = 0;  // the system's share of it
};

// This process's processor time on all its threads: user + system, and system alone.
std::pair<double, double> process_cpu_seconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(use.ru_utime) + seconds(use.ru_stime), seconds(use.ru_stime)};
}

Timing export_timing(std::shared_ptr<const document::Document> doc, const export_::movie::ExportSources& sources,
                     const fs::path& target, const char* choice = "youtube_1080p") {
    Quiet quiet;
    const auto [cpu_start, sys_start] = process_cpu_seconds();
    auto start = Clock::now();
    auto done = export_::movie::export_movie(
        std::move(doc), {{}, target.string(), export_::presets::export_choice_by_id(choice), false}, quiet,
        sources);
    const auto [cpu_end, sys_end] = process_cpu_seconds();
    Timing timing{std::chrono::duration<double>(Clock::now() - start).count(), cpu_end - cpu_start,
                  sys_end - sys_start};
    if (!done)
        fail("the export failed: " + done.error().reason);
    return timing;
}

// The same frames for ffmpeg through a named pipe (2 GB as a file), written by a thread while
// ffmpeg reads them, as our draw threads make them while we encode.
std::jthread feed_frames(const fs::path& pipe) {
    fs::remove(pipe);
    if (::mkfifo(pipe.c_str(), 0600) != 0)
        fail("no named pipe for the frames");
    return std::jthread([pipe] {
        // Frames differ only in their index rows on top: the bars below are made once, so that
        // the feeding does not slow ffmpeg down.
        const auto bars = export_::pipeline::testing::pattern_frame(kW, kH, 0);
        const size_t top = size_t{kW} * 32 * 4;
        int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
        auto write_all = [fd](const uint8_t* p, size_t n) {
            while (n > 0) {
                ssize_t done = ::write(fd, p, n);
                if (done <= 0)
                    return false;
                p += done;
                n -= static_cast<size_t>(done);
            }
            return true;
        };
        for (uint32_t i = 0; i < kFrames; ++i) {
            auto index_rows = export_::pipeline::testing::pattern_frame(kW, 32, i);
            if (!write_all(index_rows.data(), top) || !write_all(bars.data() + top, bars.size() - top))
                break;
        }
        ::close(fd);
    });
}

// The same sound as a file.
void dump_sound() {
    fs::create_directories(kFolder);
    auto wave = sine(size_t{10} * kRate);
    std::ofstream sound(kFolder / "sound.f32", std::ios::binary);
    for (float s : wave) {
        sound.write(reinterpret_cast<const char*>(&s), 4);
        sound.write(reinterpret_cast<const char*>(&s), 4);
    }
}

struct FfmpegRun {
    double seconds = 0;
    double peak_mib = 0;
    double cpu_s = 0;  // user + system, as ffmpeg's -benchmark reports them
    double sys_s = 0;  // system alone
};

// ffmpeg with these arguments writing `out`; its own peak from -benchmark. It is started by a
// shell that stays: a process exec'd straight from ours would count our peak as its.
FfmpegRun ffmpeg_run(const std::vector<std::string>& args, const fs::path& out) {
    std::vector<std::string> argv{"sh",      "-c",           "\"$@\"; exit $?", "sh", "ffmpeg", "-nostdin",
                                  "-hide_banner", "-nostats", "-benchmark",    "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(out.string());
    auto start = Clock::now();
    auto run = platform::test_tools::run_tool(argv);
    FfmpegRun result{std::chrono::duration<double>(Clock::now() - start).count(), 0};
    if (!run.ok())
        fail(run.output);
    if (size_t at = run.output.find("maxrss="); at != std::string::npos)
        result.peak_mib = std::stod(run.output.substr(at + 7)) / 1024.0;
    for (const char* key : {"utime=", "stime="}) {
        if (size_t at = run.output.find(key); at != std::string::npos) {
            const double s = std::stod(run.output.substr(at + 6));
            result.cpu_s += s;
            if (key[0] == 's')
                result.sys_s = s;
        }
    }
    return result;
}

// ffmpeg with youtube_1080p's settings after the given inputs.
FfmpegRun ffmpeg_encode(std::vector<std::string> inputs, const fs::path& out) {
    for (const char* a : {"-c:v", "libx264", "-preset", "medium", "-profile:v", "high", "-bf", "0", "-b:v", "12M",
                          "-pix_fmt", "yuv420p", "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-colorspace",
                          "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-c:a", "aac", "-b:a", "192k",
                          "-movflags", "+faststart"})
        inputs.emplace_back(a);
    return ffmpeg_run(inputs, out);
}

void report(benchmark::State& state, const Timing& ours, double peak, const FfmpegRun& baseline) {
    state.counters["ffmpeg_s"] = baseline.seconds;
    state.counters["ours_s"] = ours.seconds;
    state.counters["x ffmpeg"] = ours.seconds / baseline.seconds;
    state.counters["ffmpeg_cpu_s"] = baseline.cpu_s;
    state.counters["ours_cpu_s"] = ours.cpu_s;
    state.counters["ffmpeg_sys_s"] = baseline.sys_s;
    state.counters["ours_sys_s"] = ours.sys_s;
    state.counters["peak_MiB"] = peak;
    state.counters["ffmpeg_peak_MiB"] = baseline.peak_mib;
}

void BM_EncodeOnly(benchmark::State& state) {
    dump_sound();
    std::jthread feeder = feed_frames(kFolder / "frames.bgra");
    FfmpegRun baseline = ffmpeg_encode({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080", "-r", "25", "-i",
                                        (kFolder / "frames.bgra").string(), "-f", "f32le", "-ar", "48000", "-ac", "2",
                                        "-i", (kFolder / "sound.f32").string()},
                                       kFolder / "ffmpeg.mp4");
    export_::movie::ExportSources sources;
    sources.frames = [](const export_::movie::FrameSourceRequest&) {
        return std::make_shared<export_::pipeline::testing::PatternSource>(kW, kH);
    };
    sources.sound = [](auto&, auto&, uint32_t rate, auto, auto, auto&)
        -> std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> {
        auto wave = sine(size_t{10} * rate);
        return common::audio_core::AudioBuffer::make({wave, wave}, rate);
    };
    auto doc = sequence_of(document::ClipSource::color({1, 1, 1, 1}), std::nullopt);
    Timing ours;
    double peak = 0;
    for (auto _ : state) {
        reset_peak_memory();
        ours = export_timing(doc, sources, kFolder / "ours.mp4");
        peak = peak_memory_mib();
        state.SetIterationTime(ours.seconds);
    }
    report(state, ours, peak, baseline);
}
BENCHMARK(BM_EncodeOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// On a shared machine one run of each varies by a sixth either way, so the two take turns and
// the medians of the pairs are compared; the range of the pairs' own ratios is reported beside it.
// ZVP_BENCH_PAIRS sets how many pairs (5 unless told).
int pairs_wanted() {
    const char* told = std::getenv("ZVP_BENCH_PAIRS");
    const int n = told ? std::atoi(told) : 5;
    return std::clamp(n, 1, 50);
}

template <class T>
T median_of(std::vector<T> values, auto key) {
    std::sort(values.begin(), values.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    return values[values.size() / 2];
}

// One figure over the pairs as counters named after it: its median, its 95th percentile (nearest
// rank: with few pairs, the largest), its range, and the goal it is held to beside them.
void report_ratios(benchmark::State& state, const std::string& name, std::vector<double> values,
                   std::optional<double> goal = std::nullopt) {
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(values.size())));
    state.counters[name] = values[values.size() / 2];
    state.counters[name + "_p95"] = values[std::clamp<size_t>(rank, 1, values.size()) - 1];
    state.counters[name + "_least"] = values.front();
    state.counters[name + "_most"] = values.back();
    if (goal)
        state.counters[name + "_goal"] = *goal;
}

// A clip made by ffmpeg once per build folder (the 4K clips take a while): a test pattern with a
// 440 Hz tone, at the size, rate and length given, through the encoder given.
struct ClipFile {
    const char* name;  // file name in the bench folder
    uint32_t w, h;
    uint32_t rate;  // frames a second
    uint32_t seconds;
    const char* codec;
    const char* pattern = "testsrc2";
};

fs::path made_clip(const ClipFile& c) {
    const fs::path clip = kFolder / c.name;
    if (fs::exists(clip))
        return clip;
    const std::string size = fmt::format("{}x{}", c.w, c.h);
    auto made = platform::test_tools::expect_made(
        platform::test_tools::run_tool(
            {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
             fmt::format("{}=size={}:rate={}:duration={}", c.pattern, size, c.rate, c.seconds), "-f", "lavfi", "-i",
             fmt::format("sine=frequency=440:sample_rate=48000:duration={}", c.seconds), "-vf",
             "scale=out_color_matrix=bt709:out_range=tv", "-c:v", c.codec, "-preset", "veryfast", "-b:v",
             c.w > 1920 ? "40M" : "12M", "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709",
             "-color_trc", "bt709", "-c:a", "aac", "-ac", "2", (clip.string() + ".part.mp4")}),
        clip.string() + ".part.mp4");
    if (!made.ok())
        fail(made.output + made.problem);
    fs::rename(clip.string() + ".part.mp4", clip);
    return clip;
}

// One imported clip made by ffmpeg, exported through the media cache, the compositor and the mix
// with an export choice, beside ffmpeg transcoding the clip with that export's settings.
struct EndToEnd {
    ClipFile clip;
    uint32_t sequence_w, sequence_h;
    const char* choice;
    // A second clip of the same kind (another pattern) on a track above the first, at half size
    // in the lower right quarter of the picture; ffmpeg scales and overlays it the same way.
    bool overlay = false;
    // With semitones, the sound's track has a pitch shift of that many in its rack.
    std::optional<float> pitch_shift = std::nullopt;
};

ClipFile overlay_clip(const ClipFile& c) {
    ClipFile o = c;
    o.name = "overlay.mp4";
    o.pattern = "testsrc";
    return o;
}

std::shared_ptr<document::Document> clip_sequence(const EndToEnd& c, const document::MediaItem& item,
                                                  const document::MediaItem* overlay = nullptr) {
    auto sequence =
        document::Sequence::make(1, "Bench", {c.sequence_w, c.sequence_h, {c.clip.rate, 1}, false, {}});
    const Rational length = Rational::integer(c.clip.seconds);
    document::Track v1;
    v1.id = 2;
    v1.clips = document::make_shared_list(std::vector<document::Clip>{
        document::Clip::make(3, document::ClipSource::media(item.id), Rational::integer(0), length)});
    document::Track a1;
    a1.id = 4;
    a1.kind = document::TrackKind::audio;
    a1.clips = document::make_shared_list(std::vector<document::Clip>{
        document::Clip::make(5, document::ClipSource::media(item.id), Rational::integer(0), length)});
    if (c.pitch_shift) {
        auto edited = document::edit_audio_effect_rack(a1.extra, [&](std::vector<document::AudioEffect>& rack) {
            rack.push_back(document::PitchShift{*c.pitch_shift, 0.0f});
        });
        if (!edited)
            fail("the pitch shift could not be put on the track");
    }
    std::vector<document::Track> video{v1};
    if (overlay) {
        document::Clip corner = document::Clip::make(7, document::ClipSource::media(overlay->id), Rational::integer(0), length);
        corner.transform.make_writable().scale = document::Param::constant(document::ParamValue::number(50.0));
        corner.transform.make_writable().position =
            document::Param::constant(document::ParamValue::point(c.sequence_w / 4.0, c.sequence_h / 4.0));
        document::Track v2;
        v2.id = 6;
        v2.clips = document::make_shared_list(std::vector<document::Clip>{corner});
        video.push_back(v2);
    }
    sequence.video_tracks = document::make_shared_list(std::move(video));
    sequence.audio_tracks = document::make_shared_list(std::vector<document::Track>{a1});
    auto doc = std::make_shared<document::Document>();
    doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc->timeline.media.make_writable().emplace_back(item);
    if (overlay)
        doc->timeline.media.make_writable().emplace_back(*overlay);
    doc->active = 1;
    return doc;
}

// ffmpeg's arguments for the settings our export takes for this case: the same encoder, preset,
// profile, bitrate, size, colour tags, sound bitrate and fast start; with an overlay, its second
// input scaled to half and laid over the lower right quarter before the final scale.
std::vector<std::string> ffmpeg_settings(const export_::settings::ExportSettings& s, bool overlay) {
    using export_::presets::VideoCodec;
    const std::string bits = std::to_string(export_::settings::video_bits_per_second(s));
    std::vector<std::string> a;
    if (s.video_codec == VideoCodec::Hevc)
        a = {"-c:v", "libx265", "-preset", "medium", "-x265-params", "bframes=0:log-level=error", "-tag:v", "hvc1"};
    else
        a = {"-c:v", "libx264", "-preset", "medium", "-profile:v", "high", "-bf", "0"};
    const std::string scale = fmt::format("scale={}:{}:out_color_matrix=bt709:out_range=tv", s.width, s.height);
    for (std::string arg : {std::string("-b:v"), bits, std::string("-pix_fmt"), std::string("yuv420p")})
        a.push_back(arg);
    if (overlay) {
        for (std::string arg :
             {std::string("-filter_complex"),
              fmt::format("[1:v]scale={}:{}[corner];[0:v][corner]overlay={}:{},{}[v]", s.width / 2, s.height / 2,
                          s.width / 2, s.height / 2, scale),
              std::string("-map"), std::string("[v]"), std::string("-map"), std::string("0:a")})
            a.push_back(arg);
    } else {
        a.push_back("-vf");
        a.push_back(scale);
    }
    const uint32_t sound_kbps = export_::sink::aac_byte_rate(s.sound.value) * 8 / 1000;
    for (std::string arg : {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-c:a", "aac",
                            "-ar", "48000", "-ac", "2", "-movflags", "+faststart"})
        a.push_back(arg);
    a.push_back("-b:a");
    a.push_back(std::to_string(sound_kbps) + "k");
    return a;
}

// Whether this ffmpeg has the encoder.
bool ffmpeg_encodes_with(const std::string& encoder) {
    auto run = platform::test_tools::run_tool({"ffmpeg", "-hide_banner", "-encoders"});
    return run.ok() && run.output.find(" " + encoder + " ") != std::string::npos;
}

// A number ffmpeg printed after `key`, or NaN.
double number_after(const std::string& text, const std::string& key) {
    const size_t at = text.rfind(key);
    return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + key.size());
}

// How close an export is to the source scaled by ffmpeg's own scaler (its default, bicubic) to
// the export's size: PSNR over all planes (dB) and SSIM.
std::pair<double, double> closeness_to_scaled(const fs::path& exported, const fs::path& source, uint32_t w, uint32_t h) {
    auto run = platform::test_tools::run_tool(
        {"ffmpeg", "-nostdin", "-hide_banner", "-i", exported.string(), "-i", source.string(), "-lavfi",
         fmt::format("[1:v]scale={}:{},split[r1][r2];[0:v]split[a][b];[a][r1]psnr;[b][r2]ssim", w, h), "-f",
         "null", "-"});
    if (!run.ok())
        fail(run.output);
    return {number_after(run.output, "average:"), number_after(run.output, "All:")};
}

document::MediaItem imported(const fs::path& clip, uint64_t id) {
    auto item = media::import::import_media_file(clip, id);
    if (!item)
        fail("the clip could not be imported: " + item.error());
    return *item;
}

struct Imported {
    fs::path clip;
    document::MediaItem item;
    std::optional<fs::path> overlay_clip;
    std::optional<document::MediaItem> overlay;

    std::shared_ptr<document::Document> document(const EndToEnd& c) const {
        return clip_sequence(c, item, overlay ? &*overlay : nullptr);
    }
    // A cache of the given budget that knows the clips' paths; nothing decoded yet.
    std::shared_ptr<media::cache::MediaCache> cache(uint64_t budget) const {
        auto made = media::cache::MediaCache::create(budget);
        std::unordered_map<uint64_t, fs::path> paths{{item.id, item.path}};
        if (overlay)
            paths.emplace(overlay->id, overlay->path);
        made->set_paths(std::move(paths));
        return made;
    }
};

// The clips of a case made and imported, or nothing (the bench skipped) when ffmpeg cannot make them.
std::optional<Imported> import_case(benchmark::State& state, const EndToEnd& c) {
    fs::create_directories(kFolder);
    if (!ffmpeg_encodes_with(c.clip.codec)) {
        state.SkipWithError(fmt::format("the source cannot be made: this ffmpeg has no {} encoder", c.clip.codec).c_str());
        return std::nullopt;
    }
    const fs::path clip = made_clip(c.clip);
    Imported in{clip, imported(clip, 9), std::nullopt, std::nullopt};
    if (c.overlay) {
        in.overlay_clip = made_clip(overlay_clip(c.clip));
        in.overlay = imported(*in.overlay_clip, 10);
    }
    return in;
}

// The figures of one export as the pairs' medians beside ffmpeg's, and the pairs' own ratios of
// time, peak memory, processor time and system time, each beside its goal.
struct Pair {
    FfmpegRun baseline;
    Timing ours;
    double peak = 0;
    double heap_in_use = 0, heap_free_held = 0, kept = 0;  // at our largest
    double fresh_frames = 0;  // large frames' storage that came fresh from the system
};

void report_pairs(benchmark::State& state, const std::vector<Pair>& pairs) {
    const Pair ours = median_of(pairs, [](const Pair& p) { return p.ours.seconds; });
    const Pair theirs = median_of(pairs, [](const Pair& p) { return p.baseline.seconds; });
    report(state, ours.ours, ours.peak, theirs.baseline);
    state.counters["heap_in_use_MiB"] = ours.heap_in_use;
    state.counters["heap_free_held_MiB"] = ours.heap_free_held;
    state.counters["kept_MiB"] = ours.kept;
    state.counters["fresh_frames"] = ours.fresh_frames;
    std::vector<double> times, memory, cpu, sys;
    for (const Pair& p : pairs) {
        times.push_back(p.ours.seconds / p.baseline.seconds);
        memory.push_back(p.peak / p.baseline.peak_mib);
        cpu.push_back(p.ours.cpu_s / p.baseline.cpu_s);
        sys.push_back(p.ours.sys_s / std::max(p.baseline.sys_s, 0.01));
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
    report_ratios(state, "x_time", times, 1.2);
    report_ratios(state, "x_memory", memory, 1.5);
    report_ratios(state, "x_cpu", cpu, 1.2);
    report_ratios(state, "x_sys", sys, 1.5);
}

// Our export of the case from a fresh cache of the editor's budget (nothing decoded before it),
// its peak from the kernel's high-water mark and the heap sampled at it.
Pair timed_export(const EndToEnd& c, const Imported& in, const fs::path& out) {
    Pair pair;
    auto doc = in.document(c);
    auto cache = in.cache(uint64_t{512} << 20);
    reset_peak_memory();
    HeapAtPeak heap;
    const uint64_t fresh = raster_core::convert::fresh_storage_count();
    pair.ours = export_timing(doc, export_::sources::sequence_sources(cache), out, c.choice);
    pair.fresh_frames = static_cast<double>(raster_core::convert::fresh_storage_count() - fresh);
    heap.stop();
    pair.peak = peak_memory_mib();
    pair.heap_in_use = heap.in_use();
    pair.heap_free_held = heap.free_held();
    pair.kept = heap.kept();
    return pair;
}

std::vector<std::string> ffmpeg_arguments(const EndToEnd& c, const Imported& in, const fs::path& out) {
    auto settings = export_::settings::build_export_settings(
        *in.document(c), {{}, out.string(), export_::presets::export_choice_by_id(c.choice), false});
    if (!settings)
        fail("no settings: " + settings.error());
    std::vector<std::string> args{"-i", in.clip.string()};
    if (in.overlay_clip) {
        args.push_back("-i");
        args.push_back(in.overlay_clip->string());
    }
    for (auto& a : ffmpeg_settings(settings->settings, c.overlay))
        args.push_back(a);
    return args;
}

void run_end_to_end(benchmark::State& state, const EndToEnd& c) {
    auto in = import_case(state, c);
    if (!in)
        return;
    const std::string name = fs::path(c.clip.name).stem().string() + (c.overlay ? "_overlay" : "");
    const fs::path ours_out = kFolder / ("ours_" + name + ".mp4");
    const fs::path theirs_out = kFolder / ("ffmpeg_" + name + ".mp4");
    const std::vector<std::string> ffmpeg_args = ffmpeg_arguments(c, *in, theirs_out);
    std::vector<Pair> pairs;
    for (auto _ : state) {
        for (int n = 0; n < pairs_wanted(); ++n) {
            FfmpegRun baseline = ffmpeg_run(ffmpeg_args, theirs_out);
            Pair pair = timed_export(c, *in, ours_out);
            pair.baseline = baseline;
            pairs.push_back(pair);
        }
        state.SetIterationTime(median_of(pairs, [](const Pair& p) { return p.ours.seconds; }).ours.seconds);
    }
    report_pairs(state, pairs);
    // A picture fitted to another size: both exports beside the source scaled by ffmpeg.
    if (c.clip.w != c.sequence_w || c.clip.h != c.sequence_h) {
        const auto [ours_psnr, ours_ssim] = closeness_to_scaled(ours_out, in->clip, c.sequence_w, c.sequence_h);
        const auto [ffmpeg_psnr, ffmpeg_ssim] = closeness_to_scaled(theirs_out, in->clip, c.sequence_w, c.sequence_h);
        state.counters["psnr_dB"] = ours_psnr;
        state.counters["ffmpeg_psnr_dB"] = ffmpeg_psnr;
        state.counters["ssim"] = ours_ssim;
        state.counters["ffmpeg_ssim"] = ffmpeg_ssim;
    }
}

// The imported 1080p clip at its own size, youtube_1080p's settings.
void BM_EndToEnd(benchmark::State& state) {
    run_end_to_end(state, {{"clip.mp4", kW, kH, 25, 10, "libx264"}, kW, kH, "youtube_1080p"});
}
BENCHMARK(BM_EndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Two tracks: the 1080p clip with a second one at half size over its lower right quarter.
void BM_EndToEndTwoTracks(benchmark::State& state) {
    run_end_to_end(state, {{"clip.mp4", kW, kH, 25, 10, "libx264"}, kW, kH, "youtube_1080p", true});
}
BENCHMARK(BM_EndToEndTwoTracks)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// A minute of 1080p at 30 frames a second with its sound, exported with "same".
void BM_EndToEndSame1080p30(benchmark::State& state) {
    run_end_to_end(state, {{"clip_1080p30_60s.mp4", kW, kH, 30, 60, "libx264"}, kW, kH, "same"});
}
BENCHMARK(BM_EndToEndSame1080p30)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// 30 s of 4K on a 1080p sequence, exported with "same": every decoded picture is fitted to 1080p.
void BM_EndToEnd4kTo1080p(benchmark::State& state) {
    run_end_to_end(state, {{"clip_4k30_30s.mp4", 3840, 2160, 30, 30, "libx264"}, kW, kH, "same"});
}
BENCHMARK(BM_EndToEnd4kTo1080p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// 5 s of 4K HEVC at its own size, exported as HEVC (youtube_4k).
void BM_EndToEnd4kHevc(benchmark::State& state) {
    run_end_to_end(state, {{"clip_4k30_5s_hevc.mp4", 3840, 2160, 30, 5, "libx265"}, 3840, 2160, "youtube_4k"});
}
BENCHMARK(BM_EndToEnd4kHevc)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// 30 s of 1080p25 with youtube_1080p, its sound's track pitch-shifted by 3 semitones, beside the
// same export without the shift, in turns (ZVP_BENCH_PAIRS pairs, the order swapped each turn);
// x_time is the median of the turns' ratios (goal at most 1.10), x_cpu that of their processor
// times, shifted_s and plain_s the medians.
void BM_EndToEndPitchShiftedSound(benchmark::State& state) {
    const EndToEnd plain{{"clip_1080p25_30s.mp4", kW, kH, 25, 30, "libx264"}, kW, kH, "youtube_1080p"};
    EndToEnd shifted = plain;
    shifted.pitch_shift = 3.0f;
    auto in = import_case(state, plain);
    if (!in)
        return;
    const fs::path out = kFolder / "ours_pitch_shifted.mp4";
    const auto once = [&](const EndToEnd& c) {
        return export_timing(in->document(c), export_::sources::sequence_sources(in->cache(uint64_t{512} << 20)), out);
    };
    std::vector<double> plain_s, shifted_s, ratios, cpu_ratios;
    for (auto _ : state) {
        for (int n = 0; n < pairs_wanted(); ++n) {
            Timing a, b;
            if (n % 2 == 0) {
                a = once(plain);
                b = once(shifted);
            } else {
                b = once(shifted);
                a = once(plain);
            }
            plain_s.push_back(a.seconds);
            shifted_s.push_back(b.seconds);
            ratios.push_back(b.seconds / a.seconds);
            cpu_ratios.push_back(b.cpu_s / a.cpu_s);
        }
        std::vector<double> sorted = shifted_s;
        std::sort(sorted.begin(), sorted.end());
        state.SetIterationTime(sorted[sorted.size() / 2]);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["plain_s"] = median(plain_s);
    state.counters["shifted_s"] = median(shifted_s);
    state.counters["pairs"] = static_cast<double>(ratios.size());
    report_ratios(state, "x_time", ratios, 1.10);
    // Processor time on every thread: what the shift costs where the cores are shared.
    report_ratios(state, "x_cpu", cpu_ratios);
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0)
        load[0] = load[1] = load[2] = -1;
    state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_EndToEndPitchShiftedSound)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The editor's caches as a program monitor leaves them after the user went through the
// sequence: the tab's media cache of the editor's budget and the monitor's processor compositor
// with its render cache, filled by drawing frames spread over the sequence at full size.
constexpr uint64_t kEditorMediaBudget = 805'306'368;  // a tab's media cache
// The monitor compositor's render cache while an export runs (the editor's
// kMonitorCacheWhileExporting).
constexpr uint64_t kMonitorCacheWhileExporting = 134'217'728;
struct EditorCaches {
    std::shared_ptr<media::cache::MediaCache> cache;
    std::unique_ptr<compositor::cpu::CpuCompositor> monitor;
};

EditorCaches editor_after_browsing(const EndToEnd& c, const Imported& in, const document::Document& doc) {
    EditorCaches held{in.cache(kEditorMediaBudget),
                      std::make_unique<compositor::cpu::CpuCompositor>(compositor::processor::processor_parts())};
    std::shared_ptr<const document::Project> project(std::shared_ptr<const document::Project>{}, &doc.timeline);
    const document::Sequence& sequence = (*doc.timeline.sequences)[0].get();
    constexpr int kShown = 60;
    for (int i = 0; i < kShown; ++i) {
        const Rational t = Rational::make(int64_t{c.clip.seconds} * i * 1000 / kShown, 1000);
        auto composition = render::setup::build_frame_composition(project, sequence, t, held.cache, 1.0, true);
        if (!render::setup::draw_frame(*held.monitor, composition, t.to_seconds()))
            fail("the monitor could not draw a frame");
    }
    return held;
}

// An export started from the editor while its caches are held, beside the same export alone in
// the same turn: the peak during it against the editor's size before plus the export's own peak
// (its growth over the process's size before it), and the size 10 s after it against the size
// before (goal: within 200 MiB). The editor's caches are let go after each turn.
void BM_ExportFromEditor(benchmark::State& state) {
    const EndToEnd c{{"clip.mp4", kW, kH, 25, 10, "libx264"}, kW, kH, "youtube_1080p"};
    auto in = import_case(state, c);
    if (!in)
        return;
    const fs::path out = kFolder / "ours_from_editor.mp4";
    struct Turn {
        double own_growth = 0, before = 0, peak = 0, after = 0, back_s = 0;
    };
    std::vector<Turn> turns;
    for (auto _ : state) {
        for (int n = 0; n < pairs_wanted(); ++n) {
            Turn turn;
            reset_peak_memory();
            const double alone_before = status_mib("VmRSS:");
            turn.own_growth = timed_export(c, *in, out).peak - alone_before;
            {
                auto doc = in->document(c);
                EditorCaches editor = editor_after_browsing(c, *in, *doc);
                reset_peak_memory();
                turn.before = status_mib("VmRSS:");
                // As the editor's export queue makes room in its caches and tells the export what
                // they hold.
                editor.monitor->set_cache_budget(kMonitorCacheWhileExporting);
                auto sources = export_::sources::sequence_sources(editor.cache);
                sources.held_elsewhere = editor.cache->frame_bytes() + editor.monitor->cache().total();
                export_timing(doc, sources, out, c.choice);
                turn.peak = peak_memory_mib();
                const auto ended = Clock::now();
                turn.back_s = -1;
                while (Clock::now() - ended < std::chrono::seconds(10)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    turn.after = status_mib("VmRSS:");
                    if (turn.back_s < 0 && turn.after <= turn.before + 200)
                        turn.back_s = std::chrono::duration<double>(Clock::now() - ended).count();
                }
            }
            turns.push_back(turn);
        }
        state.SetIterationTime(1);
    }
    std::vector<double> before, growth, peak, over_goal, after;
    for (const Turn& t : turns) {
        before.push_back(t.before);
        growth.push_back(t.own_growth);
        peak.push_back(t.peak);
        over_goal.push_back(t.peak - (t.before + t.own_growth));
        after.push_back(t.after - t.before);
    }
    state.counters["pairs"] = static_cast<double>(turns.size());
    report_ratios(state, "editor_before_MiB", before);
    report_ratios(state, "export_own_growth_MiB", growth);
    report_ratios(state, "peak_MiB", peak);
    // Goal: the peak no more than the editor's size before plus the export's own growth.
    report_ratios(state, "peak_over_before_plus_own_MiB", over_goal, 0.0);
    report_ratios(state, "after_10s_over_before_MiB", after, 200.0);
    std::vector<double> back;
    for (const Turn& t : turns)
        back.push_back(t.back_s < 0 ? 99 : t.back_s);
    // Seconds until the size was back within 200 MiB of the size before (99: not within 10 s).
    report_ratios(state, "back_within_200MiB_s", back, 10.0);
}
BENCHMARK(BM_ExportFromEditor)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Playing in the monitor while an export runs, as the editor plays: a tick every 16 ms moves the
// playhead on the clock and, when no picture is being drawn, asks for the playhead's frame; the
// editor's own processor renderer draws it on a background thread at 960 pixels wide (the size
// while playing), and positions passed over are never drawn. Over the minute of 1080p30: 5 s of
// play alone, then the same during an export of the clip with "same" (through the same media
// cache, as the editor's queue does), from a second after its frames began.
// behind_median / behind_p95 / behind_most: frames the playhead had moved on from a shown
// picture's frame when the picture arrived, alone and during the export (_export); shown_fps:
// pictures shown a second; export_fps_alone / export_fps_playing: frames the export encoded a
// second in the 5 s before play and during the 5 s of play (to 18 frames, the progress's step).
struct Played {
    std::vector<double> behind;
    double shown_fps = 0;
};

Played play_in_monitor(editor::core::ProcessorPictures& pictures, const document::Document& doc,
                       std::shared_ptr<media::cache::MediaCache> cache, uint32_t rate, double from, double seconds) {
    struct Shown {
        std::mutex mutex;
        std::condition_variable wake;
        std::optional<editor::monitor::PictureJob> job;
        std::optional<std::pair<int64_t, Clock::time_point>> arrived;  // frame, when
        bool quit = false;
    } slot;
    // The editor's executor keeps its threads; so does this one.
    std::thread drawer([&] {
        std::unique_lock lock(slot.mutex);
        for (;;) {
            slot.wake.wait(lock, [&] { return slot.quit || slot.job; });
            if (slot.quit)
                return;
            editor::monitor::PictureJob job = std::move(*slot.job);
            slot.job.reset();
            lock.unlock();
            benchmark::DoNotOptimize(pictures.render(job));
            const auto at = Clock::now();
            lock.lock();
            slot.arrived = {static_cast<int64_t>(job.request), at};
        }
    });
    Played played;
    const auto start = Clock::now();
    const auto frame_at = [&](Clock::time_point t) {
        return static_cast<int64_t>(std::floor((from + std::chrono::duration<double>(t - start).count()) * rate));
    };
    std::optional<int64_t> asked;
    bool in_flight = false;
    int shown = 0;
    for (auto tick = start; tick < start + std::chrono::duration<double>(seconds);
         tick += std::chrono::milliseconds(16)) {
        std::this_thread::sleep_until(tick);
        std::lock_guard lock(slot.mutex);
        if (slot.arrived) {
            played.behind.push_back(static_cast<double>(frame_at(slot.arrived->second) - slot.arrived->first));
            slot.arrived.reset();
            in_flight = false;
            ++shown;
        }
        const int64_t frame = frame_at(Clock::now());
        if (in_flight || asked == frame)
            continue;
        asked = frame;
        in_flight = true;
        // The request number carries the frame, so that the arrival says which it was.
        slot.job = editor::monitor::PictureJob{editor::monitor::PictureKind::Program, 0, Rational::make(frame, rate),
                                               doc, static_cast<uint64_t>(frame), cache, 960, true};
        slot.wake.notify_one();
    }
    {
        std::lock_guard lock(slot.mutex);
        slot.quit = true;
    }
    slot.wake.notify_one();
    drawer.join();
    played.shown_fps = shown / seconds;
    return played;
}

void report_behind(benchmark::State& state, const std::string& suffix, Played played) {
    if (played.behind.empty())
        fail("no picture was shown");
    std::sort(played.behind.begin(), played.behind.end());
    const auto& b = played.behind;
    state.counters["behind_median" + suffix] = b[b.size() / 2];
    state.counters["behind_p95" + suffix] = b[std::min(b.size() - 1, b.size() * 95 / 100)];
    state.counters["behind_most" + suffix] = b.back();
    state.counters["shown_fps" + suffix] = played.shown_fps;
}

void BM_PlayDuringExport(benchmark::State& state) {
    const EndToEnd c{{"clip_1080p30_60s.mp4", kW, kH, 30, 60, "libx264"}, kW, kH, "same"};
    const auto in = import_case(state, c);
    if (!in)
        return;
    const document::MediaItem* item = &in->item;
    auto doc = in->document(c);
    constexpr double kPlay = 5.0;
    for (auto _ : state) {
        auto cache = media::cache::MediaCache::create(editor::tab::kMediaCacheBudget);
        cache->set_paths({{item->id, item->path}});
        editor::core::ProcessorPictures pictures;
        // The first pictures pay for the decoder, the threads and the memory the later ones reuse.
        play_in_monitor(pictures, *doc, cache, c.clip.rate, 30.0, 1.0);
        report_behind(state, "", play_in_monitor(pictures, *doc, cache, c.clip.rate, 10.0, kPlay));

        // On a job thread of a board, as the editor's queue runs it.
        jobs::JobBoard board;
        auto started = board.start_job<export_::movie::ExportJobOutcome>(
            "bench export",
            export_::movie::ExportJob{doc,
                                      {{}, (kFolder / "ours_play_during_export.mp4").string(),
                                       export_::presets::export_choice_by_id(c.choice), false},
                                      export_::sources::sequence_sources(cache)},
            export_::movie::run_export_job);
        // Frames encoded from the progress, which runs from 0.1 to 0.982 over the frames and is
        // kept in steps of 0.01 (18 frames).
        const double n = static_cast<double>(c.clip.rate) * c.clip.seconds;
        const auto encoded = [&] { return std::max(0.0, (started.job->progress.load() - 0.1) / 0.882 * n); };
        while (encoded() < c.clip.rate)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double before = encoded();
        std::this_thread::sleep_for(std::chrono::duration<double>(kPlay));
        const double playing_from = encoded();
        const Played during = play_in_monitor(pictures, *doc, cache, c.clip.rate, 10.0, kPlay);
        const double playing_to = encoded();
        board.cancel(started.job->id);
        benchmark::DoNotOptimize(jobs::wait_for_result(started.result));
        if (playing_to >= n)
            fail("the export ended before the play did: nothing was measured during it");
        report_behind(state, "_export", during);
        state.counters["export_fps_alone"] = (playing_from - before) / kPlay;
        state.counters["export_fps_playing"] = (playing_to - playing_from) / kPlay;
        state.SetIterationTime(kPlay);
    }
}
BENCHMARK(BM_PlayDuringExport)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// What the composition thread does with each decoded 1080p picture: to linear light and hashed
// (storage recycled as in an export), beside a plain copy of a frame of the same floats.
void BM_PictureToHashedFrame(benchmark::State& state) {
    auto bgra = export_::pipeline::testing::pattern_frame(kW, kH, 7);
    auto picture = media::picture::Picture::from_bgra8(kW, kH, std::move(bgra));
    if (!picture)
        fail("no picture to convert");
    raster_core::convert::FrameRecycling recycling;
    const std::vector<float> floats(size_t{kW} * kH * 4, 0.5f);
    double copy_s = 0;
    for (int i = 0; i < 20; ++i) {
        auto start = Clock::now();
        std::vector<float> copy = floats;
        benchmark::DoNotOptimize(copy.data());
        copy_s += std::chrono::duration<double>(Clock::now() - start).count();
    }
    copy_s /= 20;
    for (auto _ : state) {
        auto hashed = media::cache::bgra8_to_hashed(*picture);
        if (!hashed)
            fail("the picture could not be converted");
        benchmark::DoNotOptimize(hashed->content_hash);
    }
    state.counters["copy_ms"] = copy_s * 1e3;
    // The conversion alone on this thread, the row form the processor runs beside the plain one.
    std::vector<float> out(size_t{kW} * kH * 4);
    const auto convert_ms = [&](media::cache::rows::Bgra8Row convert_row) {
        const uint8_t* bytes = picture->planes[0].data->data();
        const uint64_t stride = picture->planes[0].stride;
        double best = 1e9;
        for (int i = 0; i < 10; ++i) {
            auto start = Clock::now();
            for (uint64_t y = 0; y < kH; ++y)
                convert_row(bytes + y * stride, out.data() + y * kW * 4, kW);
            benchmark::DoNotOptimize(out.data());
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return best * 1e3;
    };
    state.counters["convert_ms"] = convert_ms(media::cache::rows::bgra8_row_converter());
    state.counters["convert_plain_ms"] = convert_ms(&media::cache::rows::bgra8_row);
}
BENCHMARK(BM_PictureToHashedFrame)->Unit(benchmark::kMillisecond);

// A decoded 4K picture (NV12) fitted to 1080p as the media cache does for a 4K clip on a 1080p
// sequence, and fitted to a width that is no whole division of it (the rows converted first).
void BM_Fit4kTo1080p(benchmark::State& state) {
    const uint32_t w = 3840, h = 2160;
    std::vector<uint8_t> luma(size_t{w} * h), chroma(size_t{w} * h / 2);
    for (size_t i = 0; i < luma.size(); ++i) luma[i] = static_cast<uint8_t>(16 + (i * 7 + i / w) % 219);
    for (size_t i = 0; i < chroma.size(); ++i) chroma[i] = static_cast<uint8_t>(64 + (i * 3 + i / w) % 128);
    media::picture::Picture nv12;
    nv12.width = w;
    nv12.height = h;
    nv12.format = media::picture::PixelFormat::Nv12;
    nv12.planes.push_back({std::make_shared<const std::vector<uint8_t>>(std::move(luma)), w});
    nv12.planes.push_back({std::make_shared<const std::vector<uint8_t>>(std::move(chroma)), w});
    const uint32_t box = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        auto fitted = media::picture::nv12_to_bgra_fitted(nv12, box, box, media::picture::kDefaultColour);
        if (!fitted)
            fail("the picture could not be fitted");
        benchmark::DoNotOptimize(fitted->planes[0].data->data());
    }
}
BENCHMARK(BM_Fit4kTo1080p)->Arg(1920)->Arg(1900)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a draw thread does with a 1080p frame of one opaque picture at the export's size: place it
// in the canvas (a whole-pixel map), composite it onto the black background, convert it to bytes; each
// beside a plain copy of a frame of floats.
void BM_DrawSteps(benchmark::State& state) {
    using namespace compositor::frame;
    auto bgra = export_::pipeline::testing::pattern_frame(kW, kH, 7);
    auto picture = media::picture::Picture::from_bgra8(kW, kH, std::move(bgra));
    if (!picture)
        fail("no picture to convert");
    auto hashed = media::cache::bgra8_to_hashed(*picture);
    if (!hashed)
        fail("the picture could not be converted");
    const SharedFrame source = hashed->pixels;
    const std::vector<float> floats(size_t{kW} * kH * 4, 0.5f);
    double copy_s = 0, place_s = 0, blend_s = 0, bytes_s = 0;
    std::vector<uint8_t> out;  // a reply's storage, passed back as the export does
    const auto since = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
    for (auto _ : state) {
        auto start = Clock::now();
        std::vector<float> copy = floats;
        benchmark::DoNotOptimize(copy.data());
        copy_s += since(start);
        start = Clock::now();
        SharedFrame canvas = transform_into_canvas(source, kW, kH, kIdentity, 1.0f);
        place_s += since(start);
        start = Clock::now();
        SharedFrame result = blend_onto_filled(std::move(canvas), kW, kH, {0, 0, 0, 1}, BlendMode::Normal);
        blend_s += since(start);
        start = Clock::now();
        out = raster_core::convert::to_bgra8(*result, std::move(out));
        benchmark::DoNotOptimize(out.data());
        bytes_s += since(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["copy_ms"] = copy_s / n * 1e3;
    state.counters["place_ms"] = place_s / n * 1e3;
    state.counters["blend_ms"] = blend_s / n * 1e3;
    state.counters["to_bgra8_ms"] = bytes_s / n * 1e3;
}
BENCHMARK(BM_DrawSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
