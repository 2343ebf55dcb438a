/*
 * Runs the sequence sources through the real movie and still exports, then reads the written files
 * back with ffmpeg and ffprobe and checks sizes, frame counts, pixels and sound levels. The tests
 * build their document in memory: a sequence with its tracks and clips, made the active one, and
 * media items where a clip needs them. Ids tie the parts together, so a clip's media id has to
 * match both the item in the document and the path given to the cache before the export starts.
 * Results go under ZVP_TEST_OUTPUT, each movie or picture under its own name.
 */
#include "tavel_app/export/sources/sequence_sources.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <map>
#include <mutex>
#include <span>
#include <thread>

#include "document/package/open.h"
#include "document/package/save.h"
#include "platform/test_tools/tool_run.h"
#include "tavel_app/export/pipeline/testing/pattern_source.h"
#include "tavel_app/media/import/import.h"

namespace tavel_app::export_::sources {
namespace {

namespace fs = std::filesystem;
using document::Clip;
using document::ClipSource;
using document::Track;

// Lets an export run to its end, since it never asks for cancelling, and keeps the latest fraction
// reported so that a test can check it after the export returns.
class NoProgress : public movie::ExportProgress {
  public:
    void progress(float f) override { last = f; }
    bool cancelled() override { return false; }
    float last = 0;
};

// A project in a folder whose name holds a space and a letter outside ASCII: its media imported
// from there, saved there as a package, opened again and exported there.
TEST(SequenceExport, AProjectInAFolderWithASpaceAndAnAccentSavesOpensAndExports) {
    using platform::test_tools::run_tool;
    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "My Pr\u00f8jects" / "a trip";
    // Removing the parent clears the whole tree of an earlier run, so an old package or movie
    // cannot pass for one made now.
    fs::remove_all(folder.parent_path());
    fs::create_directories(folder);
    const fs::path clip = folder / "clip \u00e9t\u00e9.mp4", project = folder / "Trip \u00f8.ztav",
                   target = folder / "Trip \u00f8 out.mp4";
    // One second at 25 frames a second gives the 25 pictures counted at the end. The file carries
    // a sine as well, so the import meets a clip with both picture and sound.
    auto made = platform::test_tools::expect_made(
        run_tool({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=1",
                  "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=1", "-c:v", "libx264", "-preset",
                  "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip.string()}),
        clip);
    ASSERT_TRUE(made.ok()) << made;

    document::Document doc;
    auto item = media::import::import_media_file(clip, 1);
    ASSERT_TRUE(item) << item.error();
    doc.timeline.media.make_writable().emplace_back(*item);
    // The same size and rate as the clip. The id 3 is what doc.active must name further down.
    document::Sequence sequence = document::Sequence::make(3, "S", {320, 180, {25, 1}, false, {}});
    Track v1;
    v1.id = 4;
    // ClipSource::media(1) refers to the item imported above with id 1; the clip covers the first
    // second of the sequence.
    v1.clips = document::make_shared_list(std::vector<Clip>{
        Clip::make(5, ClipSource::media(1), settings::Rational::integer(0), settings::Rational::integer(1))});
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{v1});
    doc.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc.active = 3;
    auto content = document::package::write_document_json(doc, {});
    ASSERT_TRUE(content) << document::to_string(content.error());
    auto saved = document::package::save_project_file(project, *content, false);
    ASSERT_TRUE(saved) << document::to_string(saved.error());

    auto opened = document::package::open_project_file(project);
    ASSERT_TRUE(opened) << opened.error().text;
    const auto& media = *opened->document.timeline.media;
    ASSERT_EQ(media.size(), 1u);
    // Compares the files the paths lead to and not their spelling, so a path written another way
    // after the reopening still passes as long as it reaches the same clip.
    EXPECT_TRUE(fs::equivalent(media[0]->path, clip)) << media[0]->path;
    auto cache = media::cache::MediaCache::create(64 << 20);
    // The path comes from the reopened document and not from the variable clip, so the export
    // depends on what survived saving and opening.
    cache->set_paths({{1, media[0]->path}});
    NoProgress progress;
    auto done = movie::export_movie(std::make_shared<document::Document>(opened->document),
                                    {{}, target.string(), presets::export_choice_by_id("same"), false}, progress,
                                    sequence_sources(cache));
    ASSERT_TRUE(done) << done.error().reason;
    // With -count_frames ffprobe decodes the stream to count its pictures and does not rely on the
    // container's number. Only the start of the output is compared, so whatever follows the video
    // stream's four lines is left open.
    auto probed = run_tool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_type,width,height,nb_read_frames", "-of", "default=nw=1", target.string()});
    ASSERT_TRUE(probed.ok()) << probed;
    EXPECT_TRUE(probed.output.starts_with("codec_type=video\nwidth=320\nheight=180\nnb_read_frames=25\n"))
        << probed.output;
}

// A sequence with one sound on A1 (a 1 kHz sine at 0.25, read through the media cache) exported
// as sound only: the M4A carries the sine at its level.
TEST(SequenceMix, SoundOnlyExportOfASequence) {
    // Two seconds at 48,000 samples a second, twice the clip's length, so the mix does not run out
    // of sound inside the clip. One period of the 1 kHz sine is 48 samples.
    std::vector<float> wave(96'000);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 48'000.0));

    auto doc = std::make_shared<document::Document>();
    document::MediaItem item;
    item.id = 9;
    item.kind = document::MediaKind::audio;
    // No such file has to exist: the decode_sound reader below ignores the path it is given and
    // returns the wave.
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
    // Both channels get the same wave, so the check may read either one. The wave is captured by
    // reference and must outlive the cache's use of this reader.
    readers.decode_sound = [&](const fs::path&) { return common::audio_core::AudioBuffer::make({wave, wave}, 48'000); };
    auto cache = media::cache::MediaCache::create(1 << 20, readers);
    cache->set_paths({{9, "/m/9.wav"}});

    // Only the sound is set. The frames member stays as constructed, as this export writes no
    // picture.
    movie::ExportSources sources;
    sources.sound = sequence_mix(cache);
    fs::create_directories(ZVP_TEST_OUTPUT);
    fs::path target = fs::path(ZVP_TEST_OUTPUT) / "mix.m4a";
    NoProgress progress;
    auto done = movie::export_movie(doc, {{}, target.string(), presets::export_choice_by_id("audio"), false}, progress,
                                    sources);
    ASSERT_TRUE(done) << done.error().reason;
    EXPECT_EQ(progress.last, 1.0f);

    // The pan filter keeps the first channel alone, and f32le gives raw four-byte floats that can
    // be copied straight into a vector.
    auto run = platform::test_tools::run_tool(
        {"ffmpeg", "-v", "error", "-i", target.string(), "-af", "pan=mono|c0=c0", "-f", "f32le", "-"});
    ASSERT_TRUE(run.ok()) << run;
    std::vector<float> decoded(run.output.size() / 4);
    std::memcpy(decoded.data(), run.output.data(), decoded.size() * 4);
    // Guards the loop below, which reads up to sample 40,000 without checking the size.
    ASSERT_GT(decoded.size(), 40'000u);
    double sum = 0;
    // Measures from 0.1 s to about 0.83 s, away from both ends, where the AAC coder's delay and
    // padding could disturb the level.
    for (size_t i = 4'800; i < 40'000; ++i)
        sum += double(decoded[i]) * decoded[i];
    // The root mean square of a sine is its peak divided by the square root of two: 0.25 gives
    // about 0.177. A gain error or a lost half of the sound would fall outside the 0.02 allowed.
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
    // A tenth of a second of stereo silence, as long as the requested range, in place of the
    // sequence's mix, so that this test depends on the frames alone.
    sources.sound = [](auto&, auto&, uint32_t rate, auto, auto, auto&)
        -> std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> {
        return common::audio_core::AudioBuffer::make({std::vector<float>(rate / 10), std::vector<float>(rate / 10)}, rate);
    };
    fs::create_directories(ZVP_TEST_OUTPUT);
    fs::path target = fs::path(ZVP_TEST_OUTPUT) / "bars.mp4";
    NoProgress progress;
    // A range of a tenth of a second keeps the export short: three pictures at the sequence's 30 a
    // second.
    settings::ExportRequest request{{{settings::Rational::integer(0), settings::Rational::make(1, 10)}},
                                    target.string(), presets::export_choice_by_id("vertical"), false};
    auto done = movie::export_movie(doc, request, progress, sources);
    ASSERT_TRUE(done) << done.error().reason;

    // Takes the first picture only. The scale options state that the video is limited-range
    // BT.709, so the conversion to BGRA does not hang on ffmpeg's defaults.
    auto run = platform::test_tools::run_tool({"ffmpeg", "-v", "error", "-i", target.string(), "-frames:v", "1", "-f",
                                               "rawvideo", "-pix_fmt", "bgra", "-vf",
                                               "scale=in_color_matrix=bt709:in_range=tv", "-"});
    ASSERT_TRUE(run.ok()) << run;
    // Has to stop the test on a mismatch, because pixel() indexes the buffer without a bounds
    // check.
    ASSERT_EQ(run.output.size(), size_t{1080} * 1920 * 4);
    // Bytes lie in the order blue, green, red, so index 2 is red and 1 is green. The cast to
    // uint8_t matters where char is signed: 0xFF would otherwise read as -1.
    auto pixel = [&](uint32_t x, uint32_t y) {
        const char* p = run.output.data() + (size_t{y} * 1080 + x) * 4;
        return std::array<int, 3>{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])};
    };
    // The picture is 608 rows high, so each bar takes (1920 - 608) / 2 = 656 rows and the picture
    // spans rows 656 to 1263. Rows 640 and 1280 lie just outside it, 670 and 1250 just inside, far
    // enough from the edges for the coder's blur.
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

// The sequence's frames, keeping a copy of each frame its draw threads hand to the export.
class KeepingSource : public pipeline::ExportFrameSource, public std::enable_shared_from_this<KeepingSource> {
  public:
    explicit KeepingSource(std::shared_ptr<pipeline::ExportFrameSource> inner) : inner_(std::move(inner)) {}

    std::optional<pipeline::DrawRequest> compose(uint64_t index) override { return inner_->compose(index); }

    // Puts a channel of its own between the inner source's draw thread and the export: the inner
    // source sends its replies there, and a forwarding thread copies the pictures and passes each
    // reply on.
    bool start_draw_thread(uint32_t n, pipeline::WorkerStart start) override {
        auto [replies, drawn] = compositor::export_worker::ReplyChannel::make(2);
        // The export's own reply end stays in start until the inner source has accepted; on a
        // refusal no forwarding thread has been started.
        if (!inner_->start_draw_thread(n, {std::move(replies), start.requests, start.use_gpu, start.parts}))
            return false;
        // The thread is detached, so it holds a shared pointer to keep the map and mutex alive.
        // This needs the object to be owned by a shared_ptr, as make_shared does in the test
        // below.
        std::thread([self = shared_from_this(), drawn = std::move(drawn), out = std::move(start.replies)]() mutable {
            while (auto reply = drawn.receive()) {
                // Only results holding picture bytes are kept; others are forwarded untouched.
                if (auto* bytes = std::get_if<std::vector<uint8_t>>(&reply->result)) {
                    std::lock_guard lock(self->mutex_);
                    // Copied before the reply is moved on, so a picture the export has received is
                    // already in the map. Several draw threads may fill the map, hence the lock.
                    self->kept_[reply->index] = *bytes;
                }
                if (!out.send(std::move(*reply)))
                    return;
            }
        }).detach();
        return true;
    }

    // Returns a copy made under the lock, as a detached forwarder may still be adding pictures
    // when the test asks.
    std::map<uint64_t, std::vector<uint8_t>> kept() {
        std::lock_guard lock(mutex_);
        return kept_;
    }

  private:
    std::shared_ptr<pipeline::ExportFrameSource> inner_;
    std::mutex mutex_;
    std::map<uint64_t, std::vector<uint8_t>> kept_;
};

// A 1080p H.264 clip on V1 and a WAV on A1, both made by ffmpeg and imported as the editor
// imports them, exported with youtube_1080p through the real pipeline, decoder, compositor and
// mix. Every frame of the movie must decode close to what our decoding and drawing gave for it,
// those frames must be what drawing the sequence alone gives at their times, and the sound's
// onset half a second in must stay there.
TEST(SequenceExport, ImportedClipAndSoundExportEndToEnd) {
    using platform::test_tools::expect_made;
    using platform::test_tools::run_tool;
    using settings::Rational;
    constexpr uint32_t kW = 1920, kH = 1080, kFrames = 25;
    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "end-to-end";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path clip = folder / "clip.mp4", wav = folder / "sound.wav", target = folder / "out.mp4";
    // The pixels are converted to limited-range BT.709 and the stream is tagged the same way, so
    // decoders have no matrix to guess and colours can be compared later.
    auto made_clip = expect_made(
        run_tool({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=1",
                  "-vf", "scale=out_color_matrix=bt709:out_range=tv", "-c:v", "libx264", "-preset", "veryfast",
                  "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                  clip.string()}),
        clip);
    ASSERT_TRUE(made_clip.ok()) << made_clip;
    // Silence, then a 1 kHz tone from 0.5 s on.
    auto made_wav = expect_made(
        run_tool({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                  "aevalsrc=if(gte(t\\,0.5)\\,0.25*sin(2*PI*1000*t)\\,0):s=48000:d=1", "-ac", "2", "-c:a", "pcm_s16le",
                  wav.string()}),
        wav);
    ASSERT_TRUE(made_wav.ok()) << made_wav;

    auto doc = std::make_shared<document::Document>();
    auto video_item = media::import::import_media_file(clip, 1);
    ASSERT_TRUE(video_item) << video_item.error();
    auto sound_item = media::import::import_media_file(wav, 2);
    ASSERT_TRUE(sound_item) << sound_item.error();
    doc->timeline.media.make_writable().emplace_back(*video_item);
    doc->timeline.media.make_writable().emplace_back(*sound_item);
    // Same size as the movie, so fit_to_export hands the composition back unchanged and the
    // pictures can be compared byte for byte with stills.
    document::Sequence sequence = document::Sequence::make(3, "S", {kW, kH, {25, 1}, false, {}});
    Track v1;
    v1.id = 4;
    v1.clips = document::make_shared_list(
        std::vector<Clip>{Clip::make(5, ClipSource::media(1), Rational::integer(0), Rational::integer(1))});
    Track a1;
    a1.id = 6;
    a1.kind = document::TrackKind::audio;
    a1.clips = document::make_shared_list(
        std::vector<Clip>{Clip::make(7, ClipSource::media(2), Rational::integer(0), Rational::integer(1))});
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{v1});
    sequence.audio_tracks = document::make_shared_list(std::vector<Track>{a1});
    doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc->active = 3;
    auto cache = media::cache::MediaCache::create(256 << 20);
    cache->set_paths({{1, video_item->path}, {2, sound_item->path}});

    movie::ExportSources sources = sequence_sources(cache);
    std::shared_ptr<KeepingSource> keeping;
    // The capture copies the original factory before the assignment replaces it; calling
    // sources.frames from inside would call this lambda again. The keeping variable is captured by
    // reference so the test can read the pictures after the export.
    sources.frames = [&, frames = sources.frames](const movie::FrameSourceRequest& wanted) {
        keeping = std::make_shared<KeepingSource>(frames(wanted));
        return keeping;
    };
    NoProgress progress;
    auto done = movie::export_movie(doc, {{}, target.string(), presets::export_choice_by_id("youtube_1080p"), false},
                                    progress, sources);
    ASSERT_TRUE(done) << done.error().reason;

    auto probed = run_tool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_name,profile,width,height,nb_read_frames,sample_rate,channels", "-of",
                            "default=nw=1", target.string()});
    ASSERT_TRUE(probed.ok()) << probed;
    EXPECT_TRUE(probed.output.starts_with("codec_name=h264\nprofile=High\nwidth=1920\nheight=1080\nnb_read_frames=25\n"
                                          "codec_name=aac\nprofile=LC\nsample_rate=48000\nchannels=2\n"))
        << probed.output;

    auto decoded = run_tool({"ffmpeg", "-v", "error", "-i", target.string(), "-f", "rawvideo", "-pix_fmt", "bgra",
                             "-vf", "scale=in_color_matrix=bt709:in_range=tv", "-"});
    ASSERT_TRUE(decoded.ok()) << decoded;
    const size_t frame_bytes = size_t{kW} * kH * 4;
    ASSERT_EQ(decoded.output.size(), kFrames * frame_bytes);
    // The pipeline may draw a few frames past the end before it stops.
    auto drawn = keeping->kept();
    for (uint32_t i = 0; i < kFrames; ++i) {
        // Indexing the map with a missing frame adds an empty vector, so a frame that was never
        // drawn fails here on its size.
        ASSERT_EQ(drawn[i].size(), frame_bytes) << "frame " << i;
        std::span<const uint8_t> got(reinterpret_cast<const uint8_t*>(decoded.output.data()) + i * frame_bytes,
                                     frame_bytes);
        // H.264 is lossy, so closeness is asked for and not equality: 35 dB at a peak of 255 is a
        // root mean square error of about 4.5 levels.
        EXPECT_GE(pipeline::testing::bgr_psnr(got, drawn[i]), 35.0) << "frame " << i;
    }
    // Drawing a frame alone takes long here; the first, a middle and the last one stand for all.
    auto draw = sequence_still(cache);
    for (uint32_t i : {0u, 13u, kFrames - 1}) {
        // Frame i is shown at i / 25 s, the time compose() works out for a range starting at zero;
        // frame 13 is at 0.52 s.
        auto alone = draw(*doc, sequence, Rational::make(i, 25));
        ASSERT_TRUE(alone) << "frame " << i;
        // Both sides are taken before encoding and compose the sequence at scale 1, so they must
        // match exactly.
        EXPECT_TRUE(alone->bgra == drawn[i]) << "frame " << i;
    }

    auto sound = run_tool({"ffmpeg", "-v", "error", "-i", target.string(), "-af", "pan=mono|c0=c0", "-f", "f32le",
                           "-"});
    ASSERT_TRUE(sound.ok()) << sound;
    std::vector<float> samples(sound.output.size() / 4);
    std::memcpy(samples.data(), sound.output.data(), samples.size() * 4);
    // The allowance of 1,024 samples is the length of one AAC frame, about 21 ms at this rate.
    EXPECT_NEAR(double(samples.size()), 48'000, 1024);
    size_t onset = 0;
    // The threshold is a fifth of the tone's peak of 0.25, above faint coding noise in the
    // silence. If no sample reaches it, onset ends at the sample count, near 48,000, and the check
    // against 24,000 fails.
    while (onset < samples.size() && std::abs(samples[onset]) < 0.05f)
        ++onset;
    EXPECT_NEAR(double(onset), 24'000, 1024);
}

// Uses a colour clip, so the cache needs neither paths nor readers. PNG is lossless, which lets
// the first pixel be compared exactly.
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
    // The expected bytes are listed one by one because a string built from a plain literal would
    // end at the first zero byte.
    EXPECT_EQ(std::string(run.output.data(), 4), (std::string{'\0', '\xff', '\0', '\xff'}));
}

}  // namespace
}  // namespace tavel_app::export_::sources
