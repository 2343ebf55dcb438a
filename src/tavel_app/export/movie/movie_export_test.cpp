#include "tavel_app/export/movie/movie_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <thread>

#include "jobs/job_board.h"
#include "platform/test_tools/tool_run.h"
#include "platform/test_tools/arena_priority.h"
#include "tavel_app/export/pipeline/testing/pattern_source.h"

namespace tavel_app::export_::movie {
namespace {

namespace fs = std::filesystem;
using document::Clip;
using document::ClipSource;
using document::Document;
using document::Sequence;
using document::Track;
using pipeline::testing::PatternSource;
using platform::test_tools::run_tool;

// The "same" choice exports at the sequence's own size, so the tests work out decoded sizes from
// these: a BGRA frame is 128 * 72 * 4 = 36,864 bytes.
constexpr uint32_t kW = 128, kH = 72;

std::shared_ptr<const Document> one_second_sequence() {
    Sequence sequence = Sequence::make(3, "Main", {kW, kH, {30, 1}});
    Track track;
    track.id = 1;
    track.clips = document::make_shared_list(std::vector<Clip>{
        Clip::make(2, ClipSource::color({0, 0, 1, 1}), Rational::integer(0), Rational::integer(1))});
    sequence.video_tracks = document::make_shared_list(std::vector<Track>{track});
    auto doc = std::make_shared<Document>();
    doc->timeline.sequences = document::make_shared_list(std::vector<Sequence>{sequence});
    // Has to be the id given to the sequence above, as the export takes the active sequence.
    doc->active = 3;
    return doc;
}

// Cancels at an exact point of the export by counting reports instead of by timing, so a cancelled
// run ends at the same place on a fast or a slow machine.
class Recorder : public ExportProgress {
  public:
    void progress(float fraction) override {
        reports.push_back(fraction);
        // The flag is raised inside the report itself, so the next cancelled() already sees it.
        // With cancel_after = 1 the mix's first report is stored and the mix is told to stop by
        // the answer to that same report.
        if (cancel_after && reports.size() >= *cancel_after)
            cancel = true;
    }
    bool cancelled() override { return cancel; }

    std::vector<float> reports;
    // Empty means that the count never cancels; the flag below can still be set from outside, as
    // the streamed sound test does.
    std::optional<size_t> cancel_after;
    bool cancel = false;
};

// Stand-ins for the sequence's frames (pattern frames, drawn out of order) and its mix (a sine).
struct StandIns {
    // Shared with the export, so a test can read composed() afterwards. A test that wants another
    // source has to put it here before it calls sources(), which sets the lag on the source held
    // at that moment.
    std::shared_ptr<PatternSource> source = std::make_shared<PatternSource>(kW, kH);
    bool mix_stops = false;

    // The frame and sound functions keep a pointer to this object, so the result must not be used
    // after the StandIns is gone.
    ExportSources sources() {
        ExportSources s;
        s.frames = [this](const FrameSourceRequest& wanted) {
            EXPECT_EQ(wanted.rate, (settings::FrameRate{30, 1}));
            return source;
        };
        s.sound = [this](const Document&, const Sequence&, uint32_t rate, Rational start, Rational end,
                         const std::function<bool(float)>& progress)
            -> std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> {
            // The mix has the first tenth of the whole progress, so 0.5 here is recorded as 0.05.
            // A false answer means the export was cancelled, and the mix then ends with a
            // cancelled error, which export_movie turns into a cancelled outcome.
            if (!progress(0.5f) || mix_stops)
                return std::unexpected(common::audio_core::AudioError::cancelled());
            progress(1.0f);
            // The length follows the range asked for: (1 - 0) s * 48,000 Hz gives 48,000 samples
            // for each channel.
            auto frames = static_cast<size_t>((end - start).to_seconds() * rate);
            std::vector<float> wave(frames);
            for (size_t i = 0; i < frames; ++i)
                wave[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / rate));
            return *common::audio_core::AudioBuffer::make({wave, wave}, rate);
        };
        // Takes the place of the thread count planned from processors and memory, so that the
        // frames are drawn by the same number of threads on every machine.
        s.draw_threads = 3;
        source->lag = 2;
        return s;
    }
};

class MovieExport : public ::testing::Test {
  protected:
    // Each test has a folder under its own name, emptied first because expect_only would otherwise
    // count files of an earlier run. Nothing removes it afterwards, so the exported files can be
    // looked at once the test has ended.
    void SetUp() override {
        folder_ = fs::path(ZVP_TEST_OUTPUT) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    // Exports without a range, which takes the whole sequence, and asks for fresh sources on each
    // call, so a source changed between two runs is picked up.
    std::expected<ExportOutcome, ExportFailure> run(const std::string& choice, const fs::path& target,
                                                    Recorder& progress) {
        ExportRequest request{{}, target.string(), presets::export_choice_by_id(choice), false};
        return export_movie(one_second_sequence(), request, progress, stand_ins_.sources());
    }
    // Nothing but the named files is left in the folder.
    void expect_only(std::set<std::string> names) {
        // Comparing whole sets catches both a missing file and an extra one, such as the encoder's
        // ".mf.tmp" file beside the target. Folders and links count by their names too, and the
        // inside of folders is not searched.
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_))
            found.insert(entry.path().filename().string());
        EXPECT_EQ(found, names);
    }
    std::string probe(const fs::path& path, const std::string& what) {
        // -count_frames makes ffprobe decode the streams, without which nb_read_frames has no
        // count. nw=1 leaves out the section wrappers, so the output is plain key=value lines that
        // the tests can match across a line break.
        auto r = run_tool({"ffprobe", "-v", "error", "-count_frames", "-show_entries", what, "-of", "default=nw=1",
                           path.string()});
        EXPECT_TRUE(r.ok()) << r;
        return r.output;
    }

    fs::path folder_;
    StandIns stand_ins_;
};

// A file that cannot be opened reads as empty, so comparing with the expected bytes also notices a
// target that has vanished.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(MovieExport, MovieWithSoundInOrderWithFastStart) {
    Recorder progress;
    fs::path target = folder_ / "movie.mp4";
    auto done = run("same", target, progress);
    ASSERT_TRUE(done) << done.error().reason;
    EXPECT_EQ(done->target, target.string());
    EXPECT_EQ(done->bytes, fs::file_size(target));
    expect_only({"movie.mp4"});

    // 0.05 and 0.1 from the mix, one report a frame up to 0.982, then 1.0.
    ASSERT_EQ(progress.reports.size(), 2u + 30u + 1u);
    EXPECT_FLOAT_EQ(progress.reports[1], 0.1f);
    // Frame i reports 0.1 + (i + 1) / 30 * 0.98 * 0.9 and lands at index i + 2, behind the two
    // reports of the mix. The last frame, i = 29, gives 0.1 + 0.882 = 0.982 at index 31; the 1.0
    // comes only after the sink has finished.
    EXPECT_FLOAT_EQ(progress.reports[31], 0.982f);
    EXPECT_FLOAT_EQ(progress.reports[32], 1.0f);

    std::string streams = probe(target, "stream=codec_type,nb_read_frames");
    EXPECT_NE(streams.find("codec_type=video\nnb_read_frames=30"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_type=audio"), std::string::npos) << streams;
    std::string bytes = contents(target);
    // Fast start puts the index (moov) ahead of the media data (mdat), so playback can begin
    // before the whole file has arrived. A file without moov gives npos, the largest value, and
    // fails here as well.
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));

    // Raw BGRA has no headers or padding, so frame i starts at i * 36,864 bytes. The filter names
    // the matrix and range of the input so that the way back to BGRA does not depend on what
    // ffmpeg would assume.
    auto decoded = run_tool({"ffmpeg", "-v", "error", "-i", target.string(), "-f", "rawvideo", "-pix_fmt", "bgra",
                             "-vf", "scale=in_color_matrix=bt709:in_range=tv", "-"});
    ASSERT_TRUE(decoded.ok()) << decoded;
    ASSERT_EQ(decoded.output.size(), size_t{30} * kW * kH * 4);
    for (int i = 0; i < 30; ++i) {
        auto* frame = reinterpret_cast<const uint8_t*>(decoded.output.data()) + size_t(i) * kW * kH * 4;
        // The index is read back from the picture itself, so this shows that frames drawn out of
        // order were still encoded in order, with none lost or doubled.
        EXPECT_EQ(pipeline::testing::pattern_index(frame, kW), i);
    }
}

// youtube_1080p's own size and bitrate: pattern frames come back in order and close to what was
// drawn (a third of a second keeps it quick).
TEST_F(MovieExport, PatternFramesKeepTheirQualityAtTheYouTubeBitrate) {
    constexpr uint32_t kFullW = 1920, kFullH = 1080, kFrames = 10;
    // Replaced before sources() is called below, because the pattern has to be drawn at the size
    // of this choice and not at the sequence's 128 x 72.
    stand_ins_.source = std::make_shared<PatternSource>(kFullW, kFullH);
    Recorder progress;
    fs::path target = folder_ / "youtube.mp4";
    // The end is an exact fraction: 10/30 s at 30 frames a second is exactly 10 frames. The frame
    // count is rounded up, so an end even slightly later would add an eleventh.
    ExportRequest request{{{Rational::integer(0), Rational::make(kFrames, 30)}}, target.string(),
                          presets::export_choice_by_id("youtube_1080p"), false};
    auto done = export_movie(one_second_sequence(), request, progress, stand_ins_.sources());
    ASSERT_TRUE(done) << done.error().reason;

    auto decoded = run_tool({"ffmpeg", "-v", "error", "-i", target.string(), "-f", "rawvideo", "-pix_fmt", "bgra",
                             "-vf", "scale=in_color_matrix=bt709:in_range=tv", "-"});
    ASSERT_TRUE(decoded.ok()) << decoded;
    const size_t frame_bytes = size_t{kFullW} * kFullH * 4;
    ASSERT_EQ(decoded.output.size(), kFrames * frame_bytes);
    for (uint32_t i = 0; i < kFrames; ++i) {
        std::span<const uint8_t> frame(reinterpret_cast<const uint8_t*>(decoded.output.data()) + i * frame_bytes,
                                       frame_bytes);
        EXPECT_EQ(pipeline::testing::pattern_index(frame.data(), kFullW), static_cast<int>(i));
        // By the usual 8-bit definition, 35 dB allows a root mean square error of about 4.5 levels
        // out of 255, which leaves room for the loss of encoding but not for a wrong colour matrix
        // or a neighbouring frame.
        EXPECT_GE(pipeline::testing::bgr_psnr(frame, pipeline::testing::pattern_frame(kFullW, kFullH, i)), 35.0)
            << "frame " << i;
    }
}

TEST_F(MovieExport, SoundOnlyIsAnM4aWithoutFrames) {
    Recorder progress;
    fs::path target = folder_ / "sound.m4a";
    auto done = run("audio", target, progress);
    ASSERT_TRUE(done) << done.error().reason;
    // Without a picture there are no frame reports between the mix's 0.1 and the final 1.0. The
    // exact comparison holds because halving 0.1f gives precisely 0.05f.
    EXPECT_EQ(progress.reports, (std::vector<float>{0.05f, 0.1f, 1.0f}));
    EXPECT_EQ(stand_ins_.source->composed(), 0u);
    std::string streams = probe(target, "stream=codec_type,sample_rate,channels");
    EXPECT_EQ(streams, "codec_type=audio\nsample_rate=48000\nchannels=2\n");
}

// A sound made as the encoder reads it: asked for in blocks, never ahead of what is encoded and
// never all at once; in a sound-only export a cancel while it is made is heard.
TEST_F(MovieExport, SoundMadeAsItIsEncoded) {
    // What the sound callback was asked for. The running total is also the position of the next
    // sample, which keeps the sine unbroken from one block to the next.
    struct Made {
        uint64_t frames = 0;
        uint64_t largest = 0;
        size_t calls = 0;
        bool* cancel = nullptr;  // set on the first call
    };
    // Shared because the callback moves into the export's sound while the test goes on reading the
    // counts, for both of the exports below.
    auto made = std::make_shared<Made>();
    auto streamed = [made](const Document&, const Sequence&, uint32_t rate, Rational start, Rational end,
                           const std::function<bool(float)>&)
        -> std::expected<sound::ExportSound, common::audio_core::AudioError> {
        const auto frames = static_cast<uint64_t>((end - start).to_seconds() * rate);
        return sound::ExportSound(rate, 2, frames, [made, rate](uint64_t n, std::span<float* const> channels) {
            for (uint64_t k = 0; k < n; ++k) {
                const double t = static_cast<double>(made->frames + k) / rate;
                channels[0][k] = channels[1][k] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * t));
            }
            made->frames += n;
            made->largest = std::max(made->largest, n);
            ++made->calls;
            if (made->cancel)
                *made->cancel = true;
        });
    };
    ExportSources sources = stand_ins_.sources();
    sources.sound = streamed;
    Recorder progress;
    const fs::path target = folder_ / "movie.mp4";
    ExportRequest request{{}, target.string(), presets::export_choice_by_id("same"), false};
    auto done = export_movie(one_second_sequence(), request, progress, sources);
    ASSERT_TRUE(done) << done.error().reason;
    EXPECT_EQ(made->frames, 48'000u);
    // With at most 4,096 samples a call, the 48,000 samples need at least 12 calls, so the sound
    // cannot have been made in one piece.
    EXPECT_LE(made->largest, 4'096u);
    std::string streams = probe(target, "stream=codec_type,duration");
    EXPECT_NE(streams.find("codec_type=audio\nduration=1.0"), std::string::npos) << streams;

    Recorder cancelling;
    *made = {};
    // Set after the reset, which clears this pointer too. The first block raises the recorder's
    // flag; encode_into looks at it after each step of at most one second of sound and before
    // finish(), so the export ends as cancelled.
    made->cancel = &cancelling.cancel;
    const fs::path m4a = folder_ / "sound.m4a";
    request = {{}, m4a.string(), presets::export_choice_by_id("audio"), false};
    auto stopped = export_movie(one_second_sequence(), request, cancelling, sources);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(stopped.error().cancelled);
    // Shows that the cancel came while sound was being made and not before the encoder had asked
    // for any.
    EXPECT_GT(made->calls, 0u);
    expect_only({"movie.mp4"});
}

TEST_F(MovieExport, CancelledAnywhereLeavesNothing) {
    fs::path target = folder_ / "kept.mp4";
    std::ofstream(target) << "old";
    {
        Recorder during_mix;
        // Stops at the mix's first report, before any file is reserved beside the target.
        during_mix.cancel_after = 1;
        auto done = run("same", target, during_mix);
        ASSERT_FALSE(done);
        EXPECT_TRUE(done.error().cancelled);
    }
    {
        Recorder between_frames;
        // Two reports come from the mix and ten from frames 0 to 9, so the check ahead of frame 10
        // ends the export. The encoder's file exists by then, and its destructor has to remove it.
        between_frames.cancel_after = 12;
        auto done = run("same", target, between_frames);
        ASSERT_FALSE(done);
        EXPECT_TRUE(done.error().cancelled);
        EXPECT_EQ(between_frames.reports.size(), 12u);
    }
    EXPECT_EQ(contents(target), "old");
    expect_only({"kept.mp4"});
}

TEST_F(MovieExport, Refusals) {
    fs::path folder_target = folder_ / "a folder";
    fs::create_directory(folder_target);
    fs::path read_only = folder_ / "read-only.mp4";
    std::ofstream(read_only) << "old";
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read);
    fs::path plain = folder_ / "plain.mp4";
    std::ofstream(plain) << "old";
    struct Case {
        std::string choice;
        fs::path target;
        std::string reason;
    };
    // The first two are refused by the target check before any work. The MOV choices pass it and
    // are turned away in encode_into, after the mix but before the encoder's file is created, so
    // plain.mp4 must keep its bytes.
    const Case cases[] = {
        {"same", folder_target, "file error: the target is a folder"},
        {"same", read_only, "file error: the file is read-only"},
        {"master_4k", plain, "the operating system has no codec for this: MOV export needs macOS; choose MP4"},
        {"prores", plain, "the operating system has no codec for this: MOV export needs macOS; choose MP4"},
    };
    for (const auto& c : cases) {
        Recorder progress;
        auto done = run(c.choice, c.target, progress);
        ASSERT_FALSE(done) << c.choice;
        EXPECT_FALSE(done.error().cancelled);
        EXPECT_EQ(done.error().reason, c.reason);
    }
    EXPECT_EQ(contents(read_only), "old");
    EXPECT_EQ(contents(plain), "old");
    expect_only({"a folder", "read-only.mp4", "plain.mp4"});
}

// The target is checked before a frame is composed or any sound is mixed; a file the project
// uses, under its name, through a link or a second hard link, is refused and keeps its bytes.
TEST_F(MovieExport, TargetsAreCheckedBeforeTheFramesAndTheMix) {
    fs::path own = folder_ / "own.mp4";
    std::ofstream(own) << "the project's own movie";
    fs::path link = folder_ / "link.mp4";
    fs::create_symlink(own, link);
    fs::path hard = folder_ / "hard.mp4";
    // A hard link has a name of its own and nothing to follow, so comparing paths, even resolved
    // ones, would not tell that it is the project's file.
    fs::create_hard_link(own, hard);
    fs::path folder_target = folder_ / "a folder";
    fs::create_directory(folder_target);
    fs::path read_only = folder_ / "read-only.mp4";
    std::ofstream(read_only) << "old";
    fs::permissions(read_only, fs::perms::owner_read);

    auto doc = std::make_shared<Document>(*one_second_sequence());
    document::MediaItem item;
    item.id = 8;
    item.path = own;
    doc->timeline.media.make_writable().emplace_back(item);
    // Sources that fail the test as soon as they are called. ADD_FAILURE records the failure and
    // carries on, so each function still has to return something: no frames, or an error.
    ExportSources untouchable;
    untouchable.frames = [](const FrameSourceRequest&) -> std::shared_ptr<pipeline::ExportFrameSource> {
        ADD_FAILURE() << "frames made for a refused target";
        return nullptr;
    };
    untouchable.sound = [](auto&, auto&, uint32_t, auto, auto, auto&)
        -> std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> {
        ADD_FAILURE() << "sound mixed for a refused target";
        return std::unexpected(common::audio_core::AudioError::invalid("no"));
    };
    const std::pair<fs::path, std::string> cases[] = {
        {own, "file error: the target is a file this project uses"},
        {link, "file error: the target is a file this project uses"},
        {hard, "file error: the target is a file this project uses"},
        {folder_target, "file error: the target is a folder"},
        {read_only, "file error: the file is read-only"},
    };
    for (const auto& [target, reason] : cases) {
        Recorder progress;
        auto done = export_movie(doc, {{}, target.string(), presets::export_choice_by_id("same"), false}, progress,
                                 untouchable);
        ASSERT_FALSE(done) << target;
        EXPECT_EQ(done.error().reason, reason) << target;
    }
    EXPECT_EQ(contents(own), "the project's own movie");
    EXPECT_TRUE(fs::is_symlink(link));
    expect_only({"own.mp4", "link.mp4", "hard.mp4", "a folder", "read-only.mp4"});
}

// A movie that stays without fast start is still exported, and the outcome says so.
TEST_F(MovieExport, AFailedFastStartIsInTheOutcome) {
    ExportSources sources = stand_ins_.sources();
    // Takes the place of the real pass. encode_into turns the error into the warning and still
    // moves the movie to the target.
    sources.fast_start = [](const fs::path&) -> std::expected<void, common::media_error::MediaError> {
        return std::unexpected(common::media_error::MediaError::io(common::IoError::other("the disk is full")));
    };
    Recorder progress;
    fs::path target = folder_ / "movie.mp4";
    auto done = export_movie(one_second_sequence(), {{}, target.string(), presets::export_choice_by_id("same"), false},
                             progress, sources);
    ASSERT_TRUE(done) << done.error().reason;
    ASSERT_TRUE(done->warning);
    EXPECT_EQ(*done->warning, "the export stays without fast start: file error: the disk is full");
    EXPECT_TRUE(fs::exists(target));

    // This run has no fast_start function, so the real pass is used, and a pass that succeeds must
    // leave the warning empty.
    auto plain = run("same", folder_ / "plain.mp4", progress);
    ASSERT_TRUE(plain) << plain.error().reason;
    EXPECT_FALSE(plain->warning);
}

TEST_F(MovieExport, FrameFailuresEndTheExport) {
    struct Case {
        std::optional<uint64_t> fail_at, stop_at;
        std::string reason;
    };
    const Case cases[] = {
        {7, {}, "invalid request: a frame could not be drawn"},
        {{}, 7, "invalid request: the frames stopped coming"},
    };
    for (const auto& c : cases) {
        // A new source for each case, so that nothing the former run left in it carries over.
        stand_ins_.source = std::make_shared<PatternSource>(kW, kH);
        stand_ins_.source->fail_at = c.fail_at;
        stand_ins_.source->stop_at = c.stop_at;
        Recorder progress;
        auto done = run("same", folder_ / "x.mp4", progress);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().reason, c.reason);
    }
    // The encoder's file is created before the first frame is taken, so both failures have one to
    // clean up, and no half-written x.mp4 may appear.
    expect_only({});
}

TEST_F(MovieExport, ReplacesTheLinkedFileAndKeepsItsMode) {
    fs::path real = folder_ / "real.mp4";
    std::ofstream(real) << "old";
    // Mode 0640 differs from the 0600 that the encoder's file is created with, so the check below
    // fails unless the mode is carried over before the rename.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::path link = folder_ / "link.mp4";
    fs::create_symlink(real, link);
    Recorder progress;
    auto done = run("same", link, progress);
    ASSERT_TRUE(done) << done.error().reason;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(contents(real), "old");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    expect_only({"real.mp4", "link.mp4"});
}

// An export job on a job board whose thread is run here, once the test has had its say about
// cancelling: what the board then shows of the job, what it announced and what the job sent.
struct BoardRun {
    jobs::JobSnapshot job;
    std::optional<uint64_t> notified;
    std::optional<ExportJobOutcome> outcome;
};

BoardRun run_on_board(ExportJob job, bool cancel_first) {
    std::function<void()> held;
    // The board is given a function that stores the thread's work instead of starting it, so the
    // caller decides whether the cancel comes before the job's first step.
    jobs::JobBoard board([&](std::string_view, std::function<void()> work) {
        held = std::move(work);
        return 0;
    });
    auto notices = board.listen();
    auto started = board.start_job<ExportJobOutcome>("export", std::move(job), run_export_job);
    if (cancel_first)
        board.cancel(started.job->id);
    // On a thread of its own, as the board's are: the job lowers its thread for good.
    std::thread(held).join();
    // The job's thread has been joined, so the outcome, the snapshot and the notice are read after
    // the job has ended.
    BoardRun run;
    run.outcome = jobs::wait_for_result(started.result);
    run.job = board.snapshot().at(0);
    run.notified = notices.try_receive();
    return run;
}

TEST_F(MovieExport, JobStoresEachOutcome) {
    using Kind = jobs::JobStatus::Kind;
    auto job_for = [&](const std::string& choice, const fs::path& target) {
        return ExportJob{one_second_sequence(), {{}, target.string(), presets::export_choice_by_id(choice), false},
                         stand_ins_.sources()};
    };
    // Cancelled before it starts: the export is not even begun.
    ExportJob cancelled_job = job_for("audio", folder_ / "a.m4a");
    bool mixed = false;
    cancelled_job.sources.sound = [&mixed, sound = cancelled_job.sources.sound](auto&&... args) {
        mixed = true;
        return sound(std::forward<decltype(args)>(args)...);
    };
    BoardRun cancelled = run_on_board(std::move(cancelled_job), true);
    EXPECT_EQ(cancelled.job.status.kind, Kind::Cancelled);
    EXPECT_EQ(cancelled.job.progress, 0.0f);
    EXPECT_FALSE(mixed);
    EXPECT_EQ(cancelled.notified, cancelled.job.id);
    // The outer value says that an outcome was sent; the inner one holds the failure. A cancelled
    // job still answers the task waiting for it.
    ASSERT_TRUE(cancelled.outcome && !*cancelled.outcome);

    BoardRun failed = run_on_board(job_for("master_4k", folder_ / "b.mp4"), false);
    EXPECT_EQ(failed.job.status.kind, Kind::Failed);
    EXPECT_EQ(failed.job.status.reason, "the operating system has no codec for this: MOV export needs macOS; choose MP4");

    BoardRun done = run_on_board(job_for("audio", folder_ / "c.m4a"), false);
    EXPECT_EQ(done.job.status.kind, Kind::Finished);
    EXPECT_EQ(done.job.progress, 1.0f);
    ASSERT_TRUE(done.outcome && *done.outcome);
    EXPECT_EQ((*done.outcome)->target, (folder_ / "c.m4a").string());
    expect_only({"c.m4a"});
}

// Linux keeps a nice value for each thread and accepts a thread id here, so this reads the calling
// thread's own value and not that of the process's main thread.
int nice_of_this_thread() {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

// Where a thread stands: its nice value, and the priority of the arena its parallel work goes to.
struct Standing {
    // Both defaults lie outside what the test expects (nice values run from -20 to 19), so a
    // Standing that was never filled in cannot pass as a match.
    int nice = -100;
    tbb::task_arena::priority arena = tbb::task_arena::priority::high;
    bool operator==(const Standing&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Standing& s) {
        return out << "nice " << s.nice << ", arena priority " << static_cast<int>(s.arena);
    }
};

Standing standing_here() {
    return {nice_of_this_thread(), platform::test_tools::arena_priority_here()};
}

// Pattern frames whose composition notes where the thread it runs on stands.
class NotingSource : public PatternSource {
  public:
    NotingSource() : PatternSource(kW, kH) {}
    std::optional<pipeline::DrawRequest> compose(uint64_t index) override {
        // Noted for the first frame alone, so a single write happens however many frames follow.
        if (index == 0)
            composing = standing_here();  // read by the test after the export has ended
        return PatternSource::compose(index);
    }
    Standing composing;
};

// Playing in the editor during an export keeps its frame: the parallel work of the export's job
// thread (the encoder and the sound it runs there) and of the frame pipeline goes to the pool's
// workers only after the editor's. None of its threads is lowered beside other programs, so that
// a machine busy with something else does not stop an export.
TEST_F(MovieExport, TheJobAndTheThreadsItStartsGiveWayToTheEditorsWork) {
    // The test's own thread plays the editor. Its nice value is measured, not assumed to be 0,
    // since the tests may themselves run under a changed one.
    const Standing editor = standing_here();
    ASSERT_EQ(editor.arena, tbb::task_arena::priority::normal);
    const Standing export_work{editor.nice, tbb::task_arena::priority::low};
    ExportSources sources = stand_ins_.sources();
    auto frames = std::make_shared<NotingSource>();
    sources.frames = [frames](const FrameSourceRequest&) { return frames; };
    Standing mixing;
    // Both places need a look: the mix runs on the job's thread inside the low-priority arena,
    // while frames are composed on a thread of the pipeline, which does not enter that arena just
    // by being started from it.
    sources.sound = [&mixing, sound = sources.sound](auto&&... args) {
        mixing = standing_here();
        return sound(std::forward<decltype(args)>(args)...);
    };
    BoardRun done = run_on_board(
        {one_second_sequence(),
         {{}, (folder_ / "a.mp4").string(), presets::export_choice_by_id("same"), false},
         std::move(sources)},
        false);
    ASSERT_TRUE(done.outcome && *done.outcome) << (done.outcome ? done.outcome->error().reason : "no outcome");
    EXPECT_EQ(mixing, export_work);
    EXPECT_EQ(frames->composing, export_work);
    EXPECT_EQ(standing_here(), editor);
}

}  // namespace
}  // namespace tavel_app::export_::movie
