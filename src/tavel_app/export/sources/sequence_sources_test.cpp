#include "tavel_app/export/sources/sequence_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "platform/test_tools/tool_run.h"

namespace tavel_app::export_::sources {
namespace {

namespace fs = std::filesystem;
using document::Clip;
using document::ClipSource;
using document::Track;

class NoProgress : public movie::ExportProgress {
  public:
    void progress(float f) override { last = f; }
    bool cancelled() override { return false; }
    float last = 0;
};

// A sequence with one sound on A1 (a 1 kHz sine at 0.25, read through the media cache) exported
// as sound only: the M4A carries the sine at its level.
TEST(SequenceMix, SoundOnlyExportOfASequence) {
    std::vector<float> wave(96'000);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 48'000.0));

    auto doc = std::make_shared<document::Document>();
    document::MediaItem item;
    item.id = 9;
    item.kind = document::MediaKind::audio;
    item.path = "/m/9.wav";
    doc->timeline.media.make_writable().emplace_back(item);
    document::Sequence sequence = document::Sequence::make(3, "S", {64, 64, {25, 1}});
    Track track;
    track.id = 4;
    track.kind = document::TrackKind::audio;
    track.clips = document::make_shared_list(std::vector<Clip>{
        Clip::make(5, ClipSource::media(9), settings::Rational::integer(0), settings::Rational::integer(1))});
    sequence.audio_tracks = document::make_shared_list(std::vector<Track>{track});
    doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc->active = 3;

    media::cache::MediaReaders readers;
    readers.decode_sound = [&](const fs::path&) { return audio::core::AudioBuffer::make({wave, wave}, 48'000); };
    auto cache = media::cache::MediaCache::create(1 << 20, readers);
    cache->set_paths({{9, "/m/9.wav"}});

    movie::ExportSources sources;
    sources.sound = sequence_mix(cache);
    fs::create_directories(ZVP_TEST_OUTPUT);
    fs::path target = fs::path(ZVP_TEST_OUTPUT) / "mix.m4a";
    NoProgress progress;
    auto done = movie::export_movie(doc, {{}, target.string(), presets::export_choice_by_id("audio"), false}, progress,
                                    sources);
    ASSERT_TRUE(done) << done.error().reason;
    EXPECT_EQ(progress.last, 1.0f);

    auto run = platform::test_tools::run_tool(
        {"ffmpeg", "-v", "error", "-i", target.string(), "-af", "pan=mono|c0=c0", "-f", "f32le", "-"});
    ASSERT_TRUE(run.ok()) << run;
    std::vector<float> decoded(run.output.size() / 4);
    std::memcpy(decoded.data(), run.output.data(), decoded.size() * 4);
    ASSERT_GT(decoded.size(), 40'000u);
    double sum = 0;
    for (size_t i = 4'800; i < 40'000; ++i)
        sum += double(decoded[i]) * decoded[i];
    EXPECT_NEAR(std::sqrt(sum / (40'000 - 4'800)), 0.25 / std::sqrt(2.0), 0.02);
}

// A 1920 × 1080 red sequence exported at 1080 × 1920: drawn at 0.5625, 1080 × 608 in the middle,
// black bars above and below.
TEST(SequenceFrames, WideSequenceInATallExportHasBars) {
    auto doc = std::make_shared<document::Document>();
    document::Sequence sequence = document::Sequence::make(3, "S", {1920, 1080, {30, 1}});
    Track track;
    track.id = 4;
    track.clips = document::make_shared_list(std::vector<Clip>{Clip::make(
        5, ClipSource::color({1, 0, 0, 1}), settings::Rational::integer(0), settings::Rational::integer(1))});
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{track});
    doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc->active = 3;
    auto cache = media::cache::MediaCache::create(1 << 20, {});

    movie::ExportSources sources;
    sources.frames = sequence_frames(cache);
    sources.sound = [](auto&, auto&, uint32_t rate, auto, auto, auto&)
        -> std::expected<audio::core::AudioBuffer, audio::core::AudioError> {
        return audio::core::AudioBuffer::make({std::vector<float>(rate / 10), std::vector<float>(rate / 10)}, rate);
    };
    fs::create_directories(ZVP_TEST_OUTPUT);
    fs::path target = fs::path(ZVP_TEST_OUTPUT) / "bars.mp4";
    NoProgress progress;
    settings::ExportRequest request{{{settings::Rational::integer(0), settings::Rational::make(1, 10)}},
                                    target.string(), presets::export_choice_by_id("vertical"), false};
    auto done = movie::export_movie(doc, request, progress, sources);
    ASSERT_TRUE(done) << done.error().reason;

    auto run = platform::test_tools::run_tool({"ffmpeg", "-v", "error", "-i", target.string(), "-frames:v", "1", "-f",
                                               "rawvideo", "-pix_fmt", "bgra", "-vf",
                                               "scale=in_color_matrix=bt709:in_range=tv", "-"});
    ASSERT_TRUE(run.ok()) << run;
    ASSERT_EQ(run.output.size(), size_t{1080} * 1920 * 4);
    auto pixel = [&](uint32_t x, uint32_t y) {
        const char* p = run.output.data() + (size_t{y} * 1080 + x) * 4;
        return std::array<int, 3>{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])};
    };
    for (uint32_t y : {100u, 640u, 1280u, 1800u}) {
        auto bar = pixel(540, y);
        EXPECT_LT(bar[2], 20) << "row " << y;
    }
    for (uint32_t y : {670u, 960u, 1250u}) {
        auto picture = pixel(540, y);
        EXPECT_GT(picture[2], 230) << "row " << y;
        EXPECT_LT(picture[1], 30) << "row " << y;
    }
}

TEST(SequenceStill, SavesTheSequenceFrameAsPng) {
    document::Document doc;
    document::Sequence sequence = document::Sequence::make(3, "S", {64, 48, {25, 1}});
    Track track;
    track.id = 4;
    track.clips = document::make_shared_list(std::vector<Clip>{Clip::make(
        5, ClipSource::color({0, 1, 0, 1}), settings::Rational::integer(0), settings::Rational::integer(1))});
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{track});
    doc.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc.active = 3;
    fs::create_directories(ZVP_TEST_OUTPUT);
    fs::path target = fs::path(ZVP_TEST_OUTPUT) / "still.png";
    auto done = still::export_still_frame(doc, 1, 2, target, sequence_still(media::cache::MediaCache::create(1 << 20, {})));
    ASSERT_TRUE(done) << done.error();
    auto run = platform::test_tools::run_tool(
        {"ffmpeg", "-v", "error", "-i", target.string(), "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    ASSERT_TRUE(run.ok()) << run;
    ASSERT_EQ(run.output.size(), size_t{64} * 48 * 4);
    EXPECT_EQ(std::string(run.output.data(), 4), (std::string{'\0', '\xff', '\0', '\xff'}));
}

}  // namespace
}  // namespace tavel_app::export_::sources
