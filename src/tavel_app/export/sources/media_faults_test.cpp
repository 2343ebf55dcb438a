// Exports of clips made at test time: every frame shows the source frame it should, and media
// that cannot be had fails the export, naming the clip and its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/test_tools/tool_run.h"
#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/render/setup/compositions.h"
#include "tavel_app/media/import/import.h"

namespace tavel_app::export_::sources {
namespace {

namespace fs = std::filesystem;
using document::Clip;
using document::ClipSource;
using document::Track;
using platform::test_tools::expect_made;
using platform::test_tools::run_tool;
using settings::Rational;

// A width of 320 splits into eight blocks of 40 pixels. Eight bits tell frames 0 to 255 apart, and
// the longest clip made here has 180.
constexpr uint32_t kW = 320, kH = 180;

// Never cancels, so an export run with it ends by finishing or by failing.
class NoProgress : public movie::ExportProgress {
  public:
    void progress(float) override {}
    bool cancelled() override { return false; }
};

// The folder is emptied first, so a file left by an earlier run cannot satisfy or upset a check on
// what exists. Tests need different names, or they would delete each other's files.
fs::path folder_of(const std::string& name) {
    fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "media-faults" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A lossless clip whose frame n carries n in 8 blocks across the picture (block k white when bit
// k is set), at a rate, optionally thinned by a frame selection into a variable-rate file.
fs::path coded_clip(const fs::path& path, const std::string& rate, const std::string& seconds,
                    const std::string& select = {}) {
    // `floor(X*8/W)` is the block index k, and the block gets luma 235 when bit k of frame number
    // N is set, otherwise 16. Frame 5 is binary 101, so blocks 0 and 2 are white and the rest
    // black. The commas inside the expression are escaped to keep the filter parser from splitting
    // there.
    std::vector<std::string> args = {
        "ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
        fmt::format("color=gray:s={}x{}:r={}:d={},format=yuv444p,"
                    "geq=lum='if(bitand(N\\,pow(2\\,floor(X*8/W)))\\,235\\,16)':cb=128:cr=128",
                    kW, kH, rate, seconds)};
    // `-fps_mode vfr` leaves the selected frames at their own times, so the gaps stay as longer
    // frames instead of being filled with repeats.
    if (!select.empty()) {
        args.insert(args.end(), {"-vf", select, "-fps_mode", "vfr"});
    }
    args.insert(args.end(), {"-c:v", "libx264", "-qp", "0", path.string()});
    auto made = expect_made(run_tool(args), path);
    // The failure is recorded but does not end the test, so the empty path tells the caller to
    // stop.
    if (!made.ok()) {
        ADD_FAILURE() << "ffmpeg could not make " << path << ": " << made;
        return {};
    }
    return path;
}

// The codes of gray pictures, kW × kH each, read at the blocks' centres.
std::vector<int> codes_of(const std::string& gray) {
    std::vector<int> codes;
    const size_t size = size_t{kW} * kH;
    // A trailing part of a picture is ignored, so cut output shows up as a lower count of codes.
    for (size_t at = 0; at + size <= gray.size(); at += size) {
        int code = 0;
        for (int k = 0; k < 8; ++k) {
            // Samples row 90 at columns 20, 60, up to 300, well away from the block edges. The
            // cast matters where char is signed: 235 would read as -21 and count as black.
            const auto luma = static_cast<uint8_t>(gray[at + size_t{kH / 2} * kW + k * kW / 8 + kW / 16]);
            // The threshold is near the middle, so it holds whether black and white arrive as 16
            // and 235 or as 0 and 255.
            if (luma > 128)
                code |= 1 << k;
        }
        codes.push_back(code);
    }
    return codes;
}

// Gives one code for each picture ffmpeg decodes from `input`, which may also be a numbered image
// pattern. `before` goes ahead of `-i`, where ffmpeg applies options to the input. The raw
// pictures come back through standard output.
std::vector<int> decoded_codes(const std::string& input, const std::vector<std::string>& before = {}) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error"};
    args.insert(args.end(), before.begin(), before.end());
    args.insert(args.end(), {"-i", input, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    auto run = run_tool(args);
    EXPECT_TRUE(run.ok()) << run;
    return codes_of(run.output);
}

// Copies of a Project share one document and one cache, so a change made through one shows in the
// other.
struct Project {
    std::shared_ptr<document::Document> doc = std::make_shared<document::Document>();
    std::shared_ptr<media::cache::MediaCache> cache = media::cache::MediaCache::create(256 << 20);
};

// One clip of the imported file on V1 from 0 for `length`, on a kW × kH sequence at `rate`.
Project project_of(const fs::path& file, document::time::FrameRate rate, Rational length) {
    Project p;
    auto item = media::import::import_media_file(file, 1);
    // The test carries on after this failure with a project that has no sequence, so the cause is
    // the import error logged here.
    if (!item) {
        ADD_FAILURE() << item.error();
        return p;
    }
    // Media id 1 has to agree in three places: the imported item, the clip's source and the path
    // given to the cache. Sequence id 3 has to match `active` in the same way.
    p.doc->timeline.media.make_writable().emplace_back(*item);
    document::Sequence sequence = document::Sequence::make(3, "S", {kW, kH, rate, false, {}});
    Track v1;
    v1.id = 4;
    Clip clip = Clip::make(5, ClipSource::media(1), Rational::integer(0), length);
    // The missing-media test looks for this name in the error texts.
    clip.name = "coded";
    v1.clips = document::make_shared_list(std::vector<Clip>{clip});
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{v1});
    p.doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    p.doc->active = 3;
    p.cache->set_paths({{1, item->path}});
    return p;
}

// Exports with the "same" preset, reading media through the project's cache. The failure is handed
// back rather than checked here, because some tests expect one.
std::expected<movie::ExportOutcome, movie::ExportFailure> export_same(const Project& p, const fs::path& target) {
    NoProgress progress;
    return movie::export_movie(p.doc, {{}, target.string(), presets::export_choice_by_id("same"), false}, progress,
                               sequence_sources(p.cache));
}

// Frames coded losslessly at each rate, exported on a sequence of their own rate (the variable
// one on 30): every exported frame, and the still of every frame time, shows the last source
// frame that starts at or before its time.
TEST(FrameAccuracy, EveryFrameShowsItsSourceFrame) {
    struct Case {
        std::string name, rate;
        document::time::FrameRate sequence;
        std::string seconds, select;
    };
    // `seconds` must be a whole number, since std::stoi turns it into the clip length below. Rates
    // are kept as fractions so that 24000/1001 is exact.
    const Case cases[] = {
        {"23.976", "24000/1001", {24000, 1001}, "2", ""},
        {"30", "30", {30, 1}, "2", ""},
        {"29.97", "30000/1001", {30000, 1001}, "2", ""},
        {"60", "60", {60, 1}, "2", ""},
        // 60 a second for 1.5 s, then every third frame.
        {"vfr", "60", {30, 1}, "3", "select='lt(t\\,1.5)+not(mod(n\\,3))'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = folder_of("accuracy-" + c.name);
        const fs::path clip = coded_clip(folder / "clip.mp4", c.rate, c.seconds, c.select);
        ASSERT_FALSE(clip.empty());
        const Rational length = Rational::integer(std::stoi(c.seconds));
        Project p = project_of(clip, c.sequence, length);
        // Rounded up because a frame that is only partly covered still counts: 2 s at 24000/1001
        // is 47.95 frames, which gives 48.
        const auto frames = static_cast<int>(document::time::ceil_duration_frames(
            document::time::FramedDuration{c.sequence, length}));
        // The source frame (in 1/60 s for the variable-rate clip) showing at sequence frame i.
        const auto expected = [&](int i) {
            if (c.select.empty())
                return i;
            // The codes were painted before the selection, so they still count in 60ths of a
            // second, two for each sequence frame. Up to 90 every source frame exists; after that
            // only multiples of 3 do. Sequence frame 46 falls on 92 and shows 90, and frame 47
            // falls on 94 and shows 93.
            const int n = 2 * i;
            return n < 90 ? n : n / 3 * 3;
        };

        const fs::path target = folder / "out.mp4";
        auto done = export_same(p, target);
        ASSERT_TRUE(done) << done.error().reason;
        const std::vector<int> shown = decoded_codes(target.string());
        // The count is asserted before the loop, which would otherwise index past the end of a
        // short export.
        ASSERT_EQ(shown.size(), static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            EXPECT_EQ(shown[i], expected(i)) << "exported frame " << i;

        for (int i = 0; i < frames; ++i) {
            const fs::path still = folder / fmt::format("still-{:04}.png", i);
            // The time is passed as an exact fraction of a second, frame 1 at 29.97 being
            // 1001/30000. A rounded time could fall just before the frame's start and show the one
            // before it.
            auto saved = still::export_still_frame(*p.doc, int64_t{i} * c.sequence.denominator,
                                                   c.sequence.numerator, still, sequence_still(p.cache));
            ASSERT_TRUE(saved) << saved.error();
        }
        // The pattern matches the four-digit names written above, so ffmpeg reads the stills back
        // in frame order.
        const std::vector<int> stills = decoded_codes((folder / "still-%04d.png").string());
        ASSERT_EQ(stills.size(), static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            EXPECT_EQ(stills[i], expected(i)) << "still at frame " << i;
    }
}

// A clip whose file is gone, or was cut short after import, fails the export and the still
// rather than giving black frames; the monitor's composition still shows without the layer.
TEST(MissingMedia, FailsTheExportNamingTheClipAndItsFile) {
    const fs::path folder = folder_of("missing");
    const fs::path gone = coded_clip(folder / "gone.mp4", "30", "2");
    ASSERT_FALSE(gone.empty());
    Project missing = project_of(gone, {30, 1}, Rational::integer(2));
    // Removed only after the import, so the document describes a file that is no longer there.
    fs::remove(gone);

    // Fast start puts the header first, so the first half still plays.
    const fs::path whole = folder / "whole.mp4", cut = folder / "cut.mp4";
    ASSERT_FALSE(coded_clip(whole, "30", "2").empty());
    // `-c copy` moves the coded frames over unchanged; only the layout of the file differs.
    auto remuxed = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-i", whole.string(), "-c", "copy", "-movflags",
                             "+faststart", cut.string()});
    ASSERT_TRUE(remuxed.ok()) << remuxed;
    Project truncated = project_of(cut, {30, 1}, Rational::integer(2));
    // Cut after the import, so the project still expects the full two seconds.
    fs::resize_file(cut, fs::file_size(cut) / 2);

    for (Project* p : {&missing, &truncated}) {
        const std::string file = (p == &missing ? gone : cut).string();
        SCOPED_TRACE(file);
        // Both rounds use the same output names, so a file left by the first would fail the second
        // as well.
        const fs::path target = folder / "out.mp4";
        auto done = export_same(*p, target);
        ASSERT_FALSE(done);
        // Only the start is compared, since what follows the last colon is the underlying reason
        // and may differ between a lost file and a cut one.
        EXPECT_TRUE(done.error().reason.starts_with(
            fmt::format("invalid request: the clip \"coded\" cannot be shown from {}: ", file)))
            << done.error().reason;
        EXPECT_FALSE(fs::exists(target));

        // 3/2 is 1.5 s, frame 45 of 60, in the later part that the cut file has lost.
        auto still = still::export_still_frame(*p->doc, 3, 2, folder / "still.png", sequence_still(p->cache));
        ASSERT_FALSE(still);
        // The still reports a plain string, without the "invalid request: " that the movie export
        // puts in front.
        EXPECT_TRUE(still.error().starts_with(fmt::format("the clip \"coded\" cannot be shown from {}: ", file)))
            << still.error();
        EXPECT_FALSE(fs::exists(folder / "still.png"));

        const auto& sequence = *p->doc->timeline.sequences->front();
        // Points at the timeline but shares ownership of the whole document, so the document lives
        // as long as this pointer does.
        std::shared_ptr<const document::Project> project(p->doc, &p->doc->timeline);
        auto monitor = render::setup::build_frame_composition(project, sequence, Rational::make(3, 2), p->cache, 1, false);
        // The same time that fails the still gives the monitor a composition without layers, not
        // an error.
        EXPECT_TRUE(monitor.layers.empty());
    }
    // The failed exports leave the document's path to the lost file in place.
    EXPECT_TRUE(missing.doc->timeline.media->front()->path == gone);
}

// A sound clip whose file is gone fails the mix the same way.
TEST(MissingMedia, SoundThatCannotBeDecodedFailsTheExport) {
    const fs::path folder = folder_of("missing-sound");
    const fs::path wav = folder / "tone.wav";
    auto made = expect_made(run_tool({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=48000:duration=2", wav.string()}),
                            wav);
    ASSERT_TRUE(made.ok()) << made;
    auto item = media::import::import_media_file(wav, 2);
    ASSERT_TRUE(item) << item.error();
    Project p;
    p.doc->timeline.media.make_writable().emplace_back(*item);
    document::Sequence sequence = document::Sequence::make(3, "S", {kW, kH, {30, 1}, false, {}});
    Track a1;
    a1.id = 6;
    // Set by hand, as the video tracks in these tests leave `kind` at its default.
    a1.kind = document::TrackKind::audio;
    Clip tone = Clip::make(7, ClipSource::media(2), Rational::integer(0), Rational::integer(2));
    tone.name = "tone";
    a1.clips = document::make_shared_list(std::vector<Clip>{tone});
    sequence.audio_tracks = document::make_shared_list(std::vector<Track>{a1});
    p.doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    p.doc->active = 3;
    p.cache->set_paths({{2, item->path}});
    // The import needed the file; from here on only its recorded path is left for the mix to try.
    fs::remove(wav);

    NoProgress progress;
    auto done = movie::export_movie(p.doc, {{}, (folder / "out.m4a").string(), presets::export_choice_by_id("audio"),
                                            false},
                                    progress, sequence_sources(p.cache));
    ASSERT_FALSE(done);
    // The wording differs from a picture's failure: "heard" instead of "shown", followed by the
    // sound reader's own prefix before the detail.
    EXPECT_TRUE(done.error().reason.starts_with(
        fmt::format("invalid request: the clip \"tone\" cannot be heard from {}: no sound from a media file: ",
                    wav.string())))
        << done.error().reason;
}

// A camera file whose sound ends before its picture exports with silence past the sound's end,
// whether a few frames or seconds are missing.
TEST(MissingMedia, SoundEndingBeforeThePictureIsSilentPastItsEnd) {
    // Against a 10 s picture, 9.9 leaves 0.1 s without sound, three frames at 30 a second, and 6.0
    // leaves four seconds.
    for (double sound : {9.9, 6.0}) {
        SCOPED_TRACE(sound);
        const fs::path folder = folder_of(fmt::format("short-sound-{}", sound));
        const fs::path file = folder / "short.mp4";
        auto made = expect_made(
            run_tool({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                      "testsrc=size=320x180:rate=30:duration=10", "-f", "lavfi", "-i",
                      fmt::format("sine=frequency=440:sample_rate=48000:duration={}", sound), "-c:v", "libx264",
                      "-preset", "ultrafast", "-c:a", "aac", file.string()}),
            file);
        ASSERT_TRUE(made.ok()) << "ffmpeg could not make " << file << ": " << made;
        Project p = project_of(file, {30, 1}, Rational::integer(10));
        ASSERT_EQ(p.doc->timeline.media->size(), 1u);
        const document::MediaItem& item = *p.doc->timeline.media->front();
        // These guard the setup: the item must have sound, and its length must follow the picture.
        // Were it as short as the sound, there would be no silent end to test.
        ASSERT_GT(item.audio_channels, 0u);
        ASSERT_GT(item.duration.to_seconds(), sound + 0.05);
        // project_of lays only the picture on a track. The sound clip added here uses the same
        // media for the full 10 s, so it runs past the end of the file's sound.
        auto& sequence = p.doc->timeline.sequences.make_writable().front().make_writable();
        Track a1;
        a1.id = 6;
        a1.kind = document::TrackKind::audio;
        Clip clip = Clip::make(7, ClipSource::media(1), Rational::integer(0), Rational::integer(10));
        clip.name = "short";
        a1.clips = document::make_shared_list(std::vector<Clip>{clip});
        sequence.audio_tracks = document::make_shared_list(std::vector<Track>{a1});

        // The movie and the sound-only export are both checked for the same silence.
        for (const char* preset : {"same", "audio"}) {
            SCOPED_TRACE(preset);
            const fs::path target = folder / (std::string(preset) == "audio" ? "out.m4a" : "out.mp4");
            NoProgress progress;
            auto done = movie::export_movie(p.doc, {{}, target.string(), presets::export_choice_by_id(preset), false},
                                            progress, sequence_sources(p.cache));
            ASSERT_TRUE(done) << done.error().reason;
            // Takes only the audio, folded to mono as raw 32-bit floats, so each sample is one
            // value in the output.
            auto run = run_tool({"ffmpeg", "-v", "error", "-i", target.string(), "-map", "0:a", "-ac", "1", "-f",
                                 "f32le", "-"});
            ASSERT_TRUE(run.ok()) << run;
            std::vector<float> samples(run.output.size() / sizeof(float));
            // Copied rather than cast, because the string's bytes need not be aligned for float.
            std::memcpy(samples.data(), run.output.data(), samples.size() * sizeof(float));
            const auto loudest = [&](double from, double to) {
                float peak = 0;
                // Seconds become indexes at 48,000 samples a second, so 6.05 s is index 290,400.
                // The end is held to the samples there are, and an empty range gives 0.
                for (size_t i = static_cast<size_t>(from * 48000); i < std::min(samples.size(), size_t(to * 48000)); ++i)
                    peak = std::max(peak, std::fabs(samples[i]));
                return peak;
            };
            // At least 9.9 s, or 475,200 samples, must be there. An export that stopped with the 6
            // s sound would otherwise leave the silent range empty and pass with a peak of 0.
            ASSERT_GE(samples.size(), size_t{48000} * 99 / 10);
            // The margins around the sound's end keep clear of the edge, which lossy coding can
            // smear. For the same reason the silence is held to a small limit and not to exact
            // zero.
            EXPECT_GT(loudest(0.5, sound - 0.1), 0.05f);
            EXPECT_LT(loudest(sound + 0.05, 10.0), 0.001f);
        }
    }
}

// A 1281 × 721 sequence exported with "same" is 1280 × 720 filled to its edges: a white matte
// is white in the first and last columns and rows.
TEST(OddSizes, TheSequenceIsStretchedToTheEvenSize) {
    const fs::path folder = folder_of("odd");
    Project p;
    document::Sequence sequence = document::Sequence::make(3, "S", {1281, 721, {30, 1}, false, {}});
    Track v1;
    v1.id = 4;
    // A colour clip needs no file, so no path is given to the cache. A tenth of a second is three
    // frames at 30.
    v1.clips = document::make_shared_list(std::vector<Clip>{
        Clip::make(5, ClipSource::color({1, 1, 1, 1}), Rational::integer(0), Rational::make(1, 10))});
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{v1});
    p.doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    p.doc->active = 3;
    const fs::path target = folder / "out.mp4";
    auto done = export_same(p, target);
    ASSERT_TRUE(done) << done.error().reason;
    auto run = run_tool({"ffmpeg", "-v", "error", "-i", target.string(), "-frames:v", "1", "-f", "rawvideo",
                         "-pix_fmt", "gray", "-"});
    ASSERT_TRUE(run.ok()) << run;
    // The byte count confirms the even size, 921,600 values for 1280 × 720, and keeps the lookups
    // below within the output.
    ASSERT_EQ(run.output.size(), size_t{1280} * 720);
    const auto luma = [&](uint32_t x, uint32_t y) { return static_cast<uint8_t>(run.output[size_t{y} * 1280 + x]); };
    // The ends of the first, middle and last rows. White is 235 in video range, so 225 leaves room
    // for coding loss, while a black border or an edge half mixed with black would fall well below
    // it.
    for (uint32_t y : {0u, 360u, 719u}) {
        EXPECT_GT(luma(0, y), 225) << y;
        EXPECT_GT(luma(1279, y), 225) << y;
    }
    // The same along the top and bottom rows, where a picture one row short would show.
    for (uint32_t x : {0u, 640u, 1279u}) {
        EXPECT_GT(luma(x, 0), 225) << x;
        EXPECT_GT(luma(x, 719), 225) << x;
    }
}

}  // namespace
}  // namespace tavel_app::export_::sources
