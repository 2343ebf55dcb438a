#include "tavel_app/editor/core/scene_changes.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/media/testing/test_media.h"

namespace tavel_app::editor::core {
namespace {

using document::time::Rational;
namespace fs = std::filesystem;

// Solid colours at 25 frames a second, changing at 2.08 s and 0.4 s later, then at 4.08 s and
// 0.6 s later; six seconds in all. No change falls on a sample time (multiples of 1/6 s).
const fs::path& cuts_clip() {
    static const fs::path path = [] {
        static platform::media::testing::TestMedia media(fs::path(ZVP_TEST_OUTPUT) / "media");
        return media.make("scene-cuts.mp4",
                          {"-filter_complex",
                           "color=c=red:s=128x72:r=25:d=2.08[a];color=c=blue:s=128x72:r=25:d=0.4[b];"
                           "color=c=lime:s=128x72:r=25:d=1.6[c];color=c=yellow:s=128x72:r=25:d=0.6[d];"
                           "color=c=white:s=128x72:r=25:d=1.32[e];[a][b][c][d][e]concat=n=5:v=1:a=0",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25"});
    }();
    return path;
}

struct Case {
    const char* what;
    Rational start, duration, in_point;
    double speed;
    std::vector<Rational> cuts;
};

TEST(SceneChanges, FindsTheCutsOfAGeneratedClip) {
    auto cache = media::cache::MediaCache::create(64 << 20);
    cache->set_paths({{7, cuts_clip()}});
    document::MediaItem item;
    item.id = 7;
    item.rate = document::time::FrameRate{25, 1};
    const Case cases[] = {
        // 0.4 s apart gives only the first; 0.6 s apart gives both.
        {"whole clip", Rational::integer(0), Rational::integer(6), Rational::integer(0), 1.0,
         {Rational::make(2167, 1000), Rational::make(4167, 1000), Rational::make(4833, 1000)}},
        // Source times halve and move to the clip's start; the second pair now lies too close.
        {"speed 2 at 10 s", Rational::integer(10), Rational::integer(3), Rational::integer(0), 2.0,
         {Rational::make(11083, 1000), Rational::make(12083, 1000)}},
        // The first sample is already blue: a change there has nothing before it.
        {"starts on the cut", Rational::integer(1), Rational::make(1, 2), Rational::make(21, 10), 1.0, {}},
        {"under a sixth of a second", Rational::integer(0), Rational::make(1, 10), Rational::integer(2), 1.0, {}},
        // At speed 500 a sample is 1/3000 s of timeline: the first change rounds to the clip's start,
        // the next one (0.5 s of source later) is the first cut.
        {"rounds to the start", Rational::integer(5), Rational::make(6, 1000), Rational::make(201, 100), 500.0,
         {Rational::make(5001, 1000)}},
        // The change at 4.633 ms rounds to 5 ms: the clip's end, or just inside a longer clip.
        {"rounds to the end", Rational::make(3, 10000), Rational::make(47, 10000), Rational::integer(0), 500.0, {}},
        {"just before the end", Rational::make(3, 10000), Rational::make(49, 10000), Rational::integer(0), 500.0,
         {Rational::make(5, 1000)}},
    };
    for (const Case& c : cases) {
        document::Clip clip = document::Clip::make(1, document::ClipSource{}, c.start, c.duration);
        clip.source_in = c.in_point;
        clip.speed.ratio = c.speed;
        EXPECT_EQ(analyse_scene_changes(clip, item, *cache), c.cuts) << c.what;
    }
}

TEST(SceneChanges, ALongClipReadInStretchesFindsTheCutsOnTheirBoundaries) {
    // 366 samples, read in four stretches starting at samples 91, 183 and 274: the first change is
    // seen at sample 91, the first of a stretch, against the last sample of the one before.
    static platform::media::testing::TestMedia media(fs::path(ZVP_TEST_OUTPUT) / "media");
    const fs::path path = media.make(
        "scene-long.mp4", {"-filter_complex",
                           "color=c=red:s=64x36:r=25:d=15.08[a];color=c=blue:s=64x36:r=25:d=15[b];"
                           "color=c=lime:s=64x36:r=25:d=15[c];color=c=yellow:s=64x36:r=25:d=16[d];"
                           "[a][b][c][d]concat=n=4:v=1:a=0",
                           "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "50"});
    auto cache = media::cache::MediaCache::create(64 << 20);
    cache->set_paths({{7, path}});
    document::MediaItem item;
    item.id = 7;
    item.rate = document::time::FrameRate{25, 1};
    const document::Clip clip =
        document::Clip::make(1, document::ClipSource{}, Rational::integer(0), Rational::make(6104, 100));
    EXPECT_EQ(analyse_scene_changes(clip, item, *cache),
              (std::vector<Rational>{Rational::make(15167, 1000), Rational::make(30167, 1000), Rational::make(45167, 1000)}));
}

TEST(SceneChanges, ReportsProgressStopsWhenCancelledAndSkipsMissingPictures) {
    auto cache = media::cache::MediaCache::create(64 << 20);
    cache->set_paths({{7, cuts_clip()}});
    document::MediaItem item;
    item.id = 7;
    document::Clip clip = document::Clip::make(1, document::ClipSource{}, Rational::integer(0), Rational::integer(6));

    std::vector<float> seen;
    std::atomic<bool> cancel{false};
    AnalysisProgress report{[&](float p) {
                                seen.push_back(p);
                                if (seen.size() == 5) cancel = true;
                            },
                            &cancel};
    EXPECT_TRUE(analyse_scene_changes(clip, item, *cache, report).empty());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.size(), 6u) << "the run stops at the next sample after the cancel";
    EXPECT_EQ(seen.back(), 1.0f);

    document::MediaItem unknown;
    unknown.id = 99;
    EXPECT_TRUE(analyse_scene_changes(clip, unknown, *cache).empty());
}

TEST(SceneChanges, HistogramBinsStraightColoursAndCountsClearPixelsAsBlack) {
    raster_core::frame::LinearFrame frame = raster_core::frame::LinearFrame::zeroed(4, 1, 4);
    const float pixels[] = {0, 0, 0, 0,           // clear: black
                            0.5f, 0.5f, 0.5f, 0.5f,  // half-covered white: the top bin of each channel
                            0.3f, 0, 0, 1,        // red 0.3: bin 1
                            0, 0, 1, 1};          // blue 1 stays in bin 3
    std::copy(std::begin(pixels), std::end(pixels), frame.pixels.begin());
    const std::vector<float> bins = colour_histogram(frame);
    std::vector<float> expected(64, 0.0f);
    expected[0] = 0.25f;
    expected[63] = 0.25f;
    expected[16] = 0.25f;
    expected[3] = 0.25f;
    EXPECT_EQ(bins, expected);
}

}  // namespace
}  // namespace tavel_app::editor::core
