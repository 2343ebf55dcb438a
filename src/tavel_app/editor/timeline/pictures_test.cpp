#include "tavel_app/editor/timeline/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "tavel_app/editor/timeline/test_fixture.h"

namespace tavel_app::editor::timeline {
namespace {

using namespace testing;
namespace wf = media::waveform;

// A box on a 60-pixel video lane (or 52 audio) from x 216, the lane's clip top at 35.
ClipBox box_of(const Clip& c, double zoom, float lane_height = 60, float visible_right = 1200) {
    ClipBox b;
    b.clip = &c;
    b.left = 216;
    b.right = static_cast<float>(216 + c.duration.to_seconds() * zoom);
    b.top = 35;
    b.height = lane_height - 10;
    b.visible_left = 216;
    b.visible_right = std::min(b.right, visible_right) - 2;
    return b;
}

TEST(PictureGrid, LevelsSpacingAndRange) {
    Clip c = clip(1, r(0), r(20));
    const ClipBox box = box_of(c, 40);
    const PictureGrid g = picture_grid(box, 1920, 1080, 40);
    EXPECT_EQ(g.height, 47.0f);
    EXPECT_NEAR(g.width, 83.56f, 0.01f);
    EXPECT_EQ(g.level, 1);
    EXPECT_EQ(g.first, 0u);
    EXPECT_EQ(g.count, 10u);  // 0 to 19.95 s at 2 s a picture
    EXPECT_DOUBLE_EQ(g.left_of(1, box, 0, 1, 40) - g.left_of(0, box, 0, 1, 40), 80.0);
    // Zooming in by 2 lowers the level by one: its even indices are the coarser level's pictures.
    EXPECT_EQ(picture_grid(box_of(c, 80), 1920, 1080, 80).level, 0);
    // Twice the speed takes the next level.
    Clip fast = c;
    fast.speed.ratio = 2;
    EXPECT_EQ(picture_grid(box_of(fast, 40), 1920, 1080, 40).level, 2);
    // A visible part starting at source 0.5 s begins at index 0.
    Clip later = c;
    later.source_in = r(1, 2);
    EXPECT_EQ(picture_grid(box_of(later, 40), 1920, 1080, 40).first, 0u);
    // Zero sizes count as 1; levels stay in -6..12; at most 200 indices.
    EXPECT_EQ(picture_grid(box, 0, 0, 40).width, 47.0f);
    EXPECT_EQ(picture_grid(box_of(c, 2000), 1920, 1080, 2000).level, -5);
    Clip long_clip = clip(2, r(0), r(100000));
    EXPECT_EQ(picture_grid(box_of(long_clip, 0.5, 60, 1e9), 1920, 1080, 0.5).level, 7);
    EXPECT_EQ(picture_grid(box_of(clip(3, r(0), r(1000)), 2000, 60, 1e9), 1920, 1080, 2000).count, 200u);
}

TEST(PictureGrid, StillTilesEvery47Pixels) {
    Clip c = clip(1, r(0), r(4));  // 160 px at zoom 40
    const std::vector<float> tiles = still_tiles(box_of(c, 40), 1000, 1000);
    EXPECT_EQ(tiles, (std::vector<float>{216, 263, 310, 357}));
}

// One channel, every value at low -peak and high peak.
wf::Waveform tone(uint64_t seconds, int peak) {
    const uint64_t values = seconds * 48000 / 256;
    std::vector<std::vector<uint32_t>> level0{std::vector<uint32_t>(values, wf::pack(static_cast<int16_t>(-peak),
                                                                                     static_cast<int16_t>(peak)))};
    return wf::Waveform::from_peaks(std::move(level0), seconds * 48000, 48000);
}

// Heights go by decibels over 48 dB: a tone at -18 dBFS fills most of the band, not a hairline.
TEST(Waveform, BarsFollowTheVolumeAndClip) {
    struct Case {
        int peak;
        double db;
        float height;
    };
    // The band is 24 px on a 52-pixel lane; 4125 is -18 dBFS, 16384 -6 dBFS.
    for (Case c : {Case{32767, 0, 24}, Case{16384, 0, 21}, Case{4125, 0, 15}, Case{16384, -6, 18}, Case{16384, 12, 24},
                   Case{65, 0, 1}, Case{0, 0, 1}}) {
        SCOPED_TRACE(fmt::format("peak {} at {} dB", c.peak, c.db));
        const wf::Waveform w = tone(10, c.peak);
        Clip sound = clip(1, r(0), r(4));
        sound.audio.make_writable().volume_db = document::Param::constant(document::ParamValue::number(c.db));
        std::vector<TimelineShape> bars;
        waveform_bars(box_of(sound, 40, 52), w, 40, bars);
        ASSERT_EQ(bars.size(), 79u);  // every 2 px over 158 px
        const auto& first = std::get<FillShape>(bars[0]);
        EXPECT_NEAR(first.rect.height, c.height, 0.05f);
        EXPECT_EQ(first.rect.width, 1.5f);
    }
    const wf::Waveform w = tone(10, 16384);
    // Past the end of the sound no bars are drawn.
    Clip beyond = clip(1, r(0), r(4));
    beyond.source_in = r(20);
    std::vector<TimelineShape> none;
    waveform_bars(box_of(beyond, 40, 52), w, 40, none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace tavel_app::editor::timeline
