/*
 * Drives the timeline's clip drawing against a real editor tab: a render collects what its caches
 * lack, a job fills them, and a later render shows the result. The fixture's render() passes the
 * requests to start_picture_job, while HeldRunner keeps both the background work and its answer
 * until run_all() is called. That lets a test look at the tab before, during and after a job
 * without a second thread. Time is the fixture's `now`, moved by hand, so the retry delay needs no
 * waiting. The remaining cases cover pipes, a blocked decoder, stills, waveforms and media without
 * a path.
 */
#include "tavel_app/editor/timeline/clip_pictures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <future>
#include <thread>

#include "logging/log.h"
#include "platform/media/testing/test_media.h"
#include "tavel_app/editor/timeline/picture_reader.h"
#include "tavel_app/editor/timeline/test_fixture.h"

namespace tavel_app::editor::timeline {
namespace {

using namespace testing;
using std::chrono::milliseconds;
using std::chrono::seconds;

const platform::media::testing::TestMedia& test_media() {
    // Built on the first call and then shared by the tests of this process.
    static const platform::media::testing::TestMedia media(ZVP_TEST_OUTPUT "/media");
    return media;
}

// The frame index coded across the top of a fixture picture (eight blocks, bit k white), read in
// a picture shrunk to the timeline's box.
int coded_frame(const Picture& p) {
    // Samples the middle of each block, scaled from the 128 x 72 original: at height 56 the row is
    // 16 * 56 / 72 = 12. Byte 1 of a BGRA pixel is green, enough to tell white from black. Frame
    // 60 has blocks 2 to 5 white: 4 + 8 + 16 + 32 = 60.
    int code = 0;
    const int y = 16 * p.height / 72;
    for (int k = 0; k < 8; ++k) {
        const int x = (k * 16 + 8) * p.width / 128;
        if (p.bgra[(static_cast<size_t>(y) * p.width + x) * 4 + 1] > 128)
            code |= 1 << k;
    }
    return code;
}

// A runner that keeps the job until the test runs it on its own thread.
struct HeldRunner {
    std::vector<std::function<void()>> background;
    std::vector<std::function<void()>> ui;
    PictureJobRunner runner(OpenPictureReader open) {
        // The callbacks hold `this`, so the HeldRunner has to outlive the job started with them.
        return {[this](std::function<void()> w) { background.push_back(std::move(w)); },
                [this](std::function<void()> c) { ui.push_back(std::move(c)); }, std::move(open)};
    }
    void run_all() {
        // Each list is emptied before its functions run, so one that queues more work does not
        // change the vector being walked. The UI list is taken only after the background loop, so
        // answers posted by that work still run in this same call.
        for (auto& w : std::exchange(background, {})) w();
        for (auto& c : std::exchange(ui, {})) c();
    }
};

class ClipPictures : public ::testing::Test {
  protected:
    // A 5 s clip on V1 of media 90 (128 x 72, 4 s long), and a 4 s one on A1.
    void open_with(document::MediaKind kind, const std::filesystem::path& path, uint32_t w = 128, uint32_t h = 72) {
        // The clip is 1 s longer than its media, so a render also asks for a picture at the very
        // end of the file.
        Sequence s = four_tracks();
        video_track(s, 0).clips = make_shared_list(std::vector<Clip>{clip(1, r(0), r(5))});
        audio_track(s, 0).clips = make_shared_list(std::vector<Clip>{clip(2, r(0), r(4))});
        Document d = document_of(std::move(s));
        document::MediaItem item;
        item.id = kMedia;
        item.kind = kind;
        item.path = path;
        item.width = w;
        item.height = h;
        item.duration = r(4);
        d.timeline.media = make_shared_list(std::vector<document::MediaItem>{item});
        l10n::set_language(l10n::Language::English);
        tab = &editor.open_project_tab(std::move(d), "Test", tab::kNoGuideTemplate);
        tab->media_cache = media::cache::MediaCache::create(1 << 20);
        // Pictures are looked up by path through this table; the last test empties it to get a
        // media item without one.
        tab->media_cache->set_paths({{kMedia, path}});
    }
    const Clip& video_clip() { return **(*(*tab->current_project().timeline.sequences)[0]->video_tracks)[0]->clips->begin(); }
    const Clip& audio_clip() { return **(*(*tab->current_project().timeline.sequences)[0]->audio_tracks)[0]->clips->begin(); }

    ClipBox box(const Clip& c, double zoom, bool audio = false) {
        ClipBox b;
        b.clip = &c;
        b.audio = audio;
        b.left = 216;
        // At zoom 40 the 5 s clip is 200 px wide and ends at 416; its visible part stops 2 px
        // earlier, at 414.
        b.right = static_cast<float>(216 + c.duration.to_seconds() * zoom);
        b.top = 35;
        b.height = audio ? 42 : 50;
        b.visible_left = 216;
        b.visible_right = b.right - 2;
        return b;
    }
    // One render of the clip: its images, and the job started for what was missing.
    std::vector<ImageShape> render(double zoom, bool start = true) {
        ClipContents contents(*tab, tab->current_project(), zoom);
        std::vector<TimelineShape> shapes;
        contents(box(video_clip(), zoom), shapes);
        // With `start` false the requests are dropped and `started` keeps the value of the
        // previous render.
        if (start)
            started = start_picture_job(*tab, std::move(contents.requests()), now, held.runner(open), finish());
        std::vector<ImageShape> images;
        for (auto& s : shapes)
            if (auto* i = std::get_if<ImageShape>(&s)) images.push_back(*i);
        return images;
    }
    std::function<void(uint32_t, PictureFailures)> finish() {
        // Reads `now` when the job ends, not when it was started, so the failures carry the time
        // at which run_all() was called. The tab is found by session id, which is why it may be
        // closed in between.
        return [this](uint32_t session, PictureFailures f) { finish_picture_job(editor, session, f, now); };
    }

    tab::Editor editor;
    tab::DocumentTab* tab = nullptr;
    HeldRunner held;
    history::Instant now{};
    bool started = false;
    int reads = 0;
    // Wraps the system reader to count decodes. A file that cannot be opened passes its error
    // through and adds nothing to `reads`.
    OpenPictureReader open = [this](const std::filesystem::path& p) {
        auto reader = system_picture_reader()(p);
        if (!reader) return reader;
        struct Counting : PictureReader {
            std::unique_ptr<PictureReader> inner;
            int* reads;
            double duration() const override { return inner->duration(); }
            std::expected<std::optional<Picture>, std::string> picture_at(double t) override {
                // Counted before the call, so a read that fails counts too.
                ++*reads;
                return inner->picture_at(t);
            }
        };
        auto counting = std::make_unique<Counting>();
        counting->inner = std::move(*reader);
        counting->reads = &reads;
        return std::expected<std::unique_ptr<PictureReader>, std::string>(std::move(counting));
    };
};

TEST_F(ClipPictures, AVideoClipFillsInTheBackgroundAndShowsTheRightFrames) {
    open_with(document::MediaKind::video, test_media().get("h264.mp4"));
    // Nothing cached: no pictures yet, one job for level 1's indices 0 to 2.
    EXPECT_TRUE(render(40).empty());
    ASSERT_TRUE(started);
    EXPECT_TRUE(tab->caches.picture_job);
    // While it runs no second job starts.
    EXPECT_TRUE(render(40).empty());
    EXPECT_FALSE(started);
    // Runs the decoding and then the UI answer, which marks the tab idle again.
    held.run_all();
    EXPECT_FALSE(tab->caches.picture_job);
    EXPECT_EQ(reads, 3);

    const std::vector<ImageShape> shown = render(40);
    EXPECT_FALSE(started);  // nothing missing
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 0; i < shown.size(); ++i) {
        // Pictures stand 80 px apart, which is 2 s at zoom 40. The width keeps the media's shape:
        // 47 * 128 / 72 = 83.56.
        EXPECT_FLOAT_EQ(shown[i].rect.x, 216 + 80 * i);
        EXPECT_FLOAT_EQ(shown[i].rect.height, 47);
        EXPECT_NEAR(shown[i].rect.width, 83.56, 0.01);
        EXPECT_EQ(shown[i].clip.x, 216);
        EXPECT_LE(shown[i].picture->width, 224);
        EXPECT_EQ(shown[i].picture->height, 56);
    }
    // 0 s, 2 s and, for the index at the duration, the frame 1 ms before the end (30 fps).
    EXPECT_EQ(coded_frame(*shown[0].picture), 0);
    EXPECT_EQ(coded_frame(*shown[1].picture), 60);
    EXPECT_EQ(coded_frame(*shown[2].picture), 119);
    EXPECT_EQ(tab->caches.images.size(), 3u);

    // Zooming in by 2: level 0, whose even indices are level 1's pictures; only 1 and 3 decode.
    reads = 0;
    // The first render at the new level draws nothing, although three of its five pictures exist
    // at level 1. The job brings those over without decoding, so it reads only twice.
    EXPECT_EQ(render(80).size(), 0u);
    held.run_all();
    EXPECT_EQ(reads, 2);
    const std::vector<ImageShape> finer = render(80);
    ASSERT_EQ(finer.size(), 5u);
    EXPECT_FLOAT_EQ(finer[1].rect.x - finer[0].rect.x, 80);
    EXPECT_EQ(coded_frame(*finer[1].picture), 30);
    EXPECT_EQ(coded_frame(*finer[3].picture), 90);
    // Compares the pointers: the picture at 4 s is the same object at both levels, not a second
    // copy.
    EXPECT_EQ(finer[4].picture, shown[2].picture);
}

TEST_F(ClipPictures, ABadFileLogsOnceAndIsAskedAgainAfterTenSeconds) {
    const std::filesystem::path bad = test_media().scratch("not-a-video.mp4");
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // reader opens the file.
    std::ofstream(bad) << "this is text";
    open_with(document::MediaKind::video, bad);
    struct Count final : logging::RecordSink {
        int n = 0;
        void write(logging::Level, std::string_view target, std::string_view line) override {
            if (target == "tavel_app::editor::timeline" && line.find("] no thumbnails: ") != std::string_view::npos) ++n;
        }
    };
    auto count = std::make_shared<Count>();
    const auto previous = logging::set_record_sink(count);
    logging::set_max_level(logging::Level::Info);
    // A reference into the sink, so it follows the count as lines are written.
    const int& logged = count->n;
    render(40);
    held.run_all();
    EXPECT_EQ(logged, 1);
    // The failure is remembered per media item and level; zoom 40 uses level 1.
    EXPECT_TRUE(tab->caches.recently_failed.contains({kMedia, 1}));
    // 9.999 s after the failure is still too early; the next millisecond makes it exactly 10 s,
    // and the job may start again.
    now += seconds(9) + milliseconds(999);
    render(40);
    EXPECT_FALSE(started);
    now += milliseconds(1);
    render(40);
    EXPECT_TRUE(started);
    held.run_all();
    EXPECT_EQ(logged, 2);
    // A job whose tab was closed meanwhile changes nothing.
    now += seconds(10);
    render(40);
    editor.close_tab(0);
    EXPECT_NO_THROW(held.run_all());
    // The sink is global to the process, so the previous one is put back for the tests that
    // follow.
    logging::set_record_sink(previous);
}

TEST(PictureReaderFiles, APipeIsRefusedAtOnce) {
    const std::filesystem::path fifo = test_media().scratch("pipe.mp4");
    // mkfifo fails when the name exists, so a pipe left by an earlier run goes first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until someone opens it for writing. The open runs
    // on its own thread, so a hang shows up as a timeout instead of stopping the whole test run.
    auto opened = std::async(std::launch::async, [&] { return system_picture_reader()(fifo).has_value(); });
    const bool answered = opened.wait_for(seconds(5)) == std::future_status::ready;
    if (!answered)
        std::ofstream(fifo) << "x";  // lets a reader stuck on the pipe go
    EXPECT_TRUE(answered);
    // get() waits without limit, so it comes after the write above has released a stuck reader.
    EXPECT_FALSE(opened.get());
    std::filesystem::remove(fifo);
}

TEST_F(ClipPictures, ARenderNeverWaitsForAJobThatIsDecoding) {
    open_with(document::MediaKind::video, "slow.mp4");
    std::promise<void> reading;
    std::promise<void> release;
    // A shared future, because the reader waits on it again for each picture it is asked for.
    std::shared_future<void> released = release.get_future().share();
    struct Blocking : PictureReader {
        std::function<void()> wait;
        double duration() const override { return 10; }
        std::expected<std::optional<Picture>, std::string> picture_at(double) override {
            wait();
            return Picture{1, 1, {0, 0, 0, 255}};
        }
    };
    open = [&](const std::filesystem::path&) -> std::expected<std::unique_ptr<PictureReader>, std::string> {
        auto r = std::make_unique<Blocking>();
        r->wait = [&] {
            // Only the first read signals: a promise throws when its value is set twice, and one
            // job may read several pictures.
            static bool once = false;
            if (!once) reading.set_value();
            once = true;
            released.wait();
        };
        return r;
    };
    render(40);
    // Takes the held work out of the runner and runs it on a real thread; the emptied entry is
    // then cleared, so it cannot be called later.
    std::thread job(std::move(held.background[0]));
    held.background.clear();
    // From here the job is certainly inside picture_at, the moment when a lock held across
    // decoding would block the render below.
    reading.get_future().wait();
    auto again = std::async(std::launch::async, [&] {
        ClipContents contents(*tab, tab->current_project(), 40);
        std::vector<TimelineShape> shapes;
        contents(box(video_clip(), 40), shapes);
        return contents.requests().size();
    });
    const bool finished = again.wait_for(seconds(5)) == std::future_status::ready;
    // Released and joined before the ASSERT, which returns from the test when it fails: destroying
    // a thread that is still joinable ends the process, and the future from std::async would wait
    // for a stuck render.
    release.set_value();
    job.join();
    ASSERT_TRUE(finished);
    // Three pictures are missing, but they make one request for the clip.
    EXPECT_EQ(again.get(), 1u);
}

TEST_F(ClipPictures, StillsTileThePosterAndSoundClipsDrawTheirWaveform) {
    open_with(document::MediaKind::image, "square.png", 1000, 1000);
    std::vector<TimelineShape> shapes;
    ClipContents contents(*tab, tab->current_project(), 40);
    contents(box(video_clip(), 40), shapes);
    EXPECT_TRUE(shapes.empty());  // no poster yet
    // Both the media item and this 2 x 2 poster are square, so tiles are as wide as they are high,
    // 47 px. The 200 px clip needs five of them, the second starting at 216 + 47 = 263.
    tab->caches.posters[kMedia] = std::make_shared<const Picture>(Picture{2, 2, std::vector<uint8_t>(16, 255)});
    contents(box(video_clip(), 40), shapes);
    ASSERT_EQ(shapes.size(), 5u);  // 200 px every 47 px
    EXPECT_FLOAT_EQ(std::get<ImageShape>(shapes[1]).rect.x, 263);
    EXPECT_FLOAT_EQ(std::get<ImageShape>(shapes[1]).rect.width, 47);
    EXPECT_TRUE(contents.requests().empty());

    shapes.clear();
    contents(box(audio_clip(), 40, true), shapes);
    EXPECT_TRUE(shapes.empty());  // no waveform yet, or none readable
    // An empty optional marks a waveform known to be unreadable, unlike a missing entry, which is
    // not there yet. Neither draws anything.
    tab->caches.waveforms[kMedia] = std::nullopt;
    contents(box(audio_clip(), 40, true), shapes);
    EXPECT_TRUE(shapes.empty());
    // One peak pair for each 256 samples: 4 s at 48000 Hz gives 750 of them.
    std::vector<std::vector<uint32_t>> level0{std::vector<uint32_t>(4 * 48000 / 256, media::waveform::pack(-100, 100))};
    tab->caches.waveforms[kMedia] = std::make_shared<const media::waveform::Waveform>(
        media::waveform::Waveform::from_peaks(std::move(level0), 4 * 48000, 48000));
    contents(box(audio_clip(), 40, true), shapes);
    // The 4 s clip is 160 px wide with 158 visible, so 79 shapes come to one for every 2 px.
    EXPECT_EQ(shapes.size(), 79u);
}

TEST_F(ClipPictures, AMediaItemWithoutAPathAsksForNothing) {
    open_with(document::MediaKind::video, "gone.mp4");
    tab->media_cache->set_paths({});
    EXPECT_TRUE(render(40).empty());
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace tavel_app::editor::timeline
