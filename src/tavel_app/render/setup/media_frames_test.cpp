// Frames drawn from coded media: a clip whose frame n is a flat grey of level 8n, coded losslessly.
#include <cstdlib>
#include <stop_token>
#include <unordered_map>

#include <gtest/gtest.h>

#include "platform/media/testing/test_media.h"
#include "document/project.h"
#include "tavel_app/render/setup/clip_layer.h"
#include "tavel_app/render/setup/compositions.h"

namespace tavel_app::render::setup {
namespace {

using document::Clip;
using document::ClipSource;
using document::Sequence;
using document::Track;

// Ties three things together: the id a clip names, the id of the project's media item and the key
// of the file path in the cache. A clip finds its picture only while all three agree.
constexpr uint64_t kMedia = 5;

// One second at 30 frames gives n from 0 to 29, so the brightest level is 8 * 29 = 232 and no
// frame clips at 255. Both the filter and the pixel format stay in RGB, so no colour conversion
// shifts the levels the tests read back.
std::filesystem::path grey_ramp() {
    static const platform::media::testing::TestMedia media(ZVP_TEST_OUTPUT "/media");
    return media.make("grey_ramp.mkv", {"-f", "lavfi", "-i", "color=black:s=64x36:r=30:d=1", "-vf",
                                        "format=rgb24,geq=r='8*N':g='8*N':b='8*N'", "-c:v", "ffv1", "-pix_fmt",
                                        "bgr0"});
}

// The midpoint of frame n at 30 frames a second: frame 10 runs from 20/60 to 22/60 and this gives
// 21/60. Being half a frame from either edge, the time does not depend on how a boundary is
// rounded.
Rational frame_mid(int64_t n) {
    return Rational::make(2 * n + 1, 60);
}

Track video_track(std::vector<Clip> clips, std::vector<document::Transition> transitions = {}) {
    Track t;
    t.clips = document::make_shared_list(std::move(clips));
    t.transitions = document::make_shared_list(std::move(transitions));
    return t;
}

// The id is 1 for every clip made here, so a test that puts two on a track has to change one of
// them.
Clip ramp_clip(Rational start, Rational duration, Rational source_in) {
    Clip clip = Clip::make(1, ClipSource::media(kMedia), start, duration);
    clip.source_in = source_in;
    return clip;
}

// Each test gets its own fixture and so its own cache; the coded clip is asked for again by each
// SetUp, through the one static TestMedia in grey_ramp().
class MediaFrames : public testing::Test {
  protected:
    void SetUp() override {
        cache_ = media::cache::MediaCache::create(256 << 20);
        // The cache learns where the file is and the project learns what it is, through media_
        // below; the two are filled separately and must describe the same clip.
        cache_->set_paths({{kMedia, grey_ramp()}});
        document::MediaItem item;
        item.id = kMedia;
        item.kind = document::MediaKind::video;
        item.width = 64;
        item.height = 36;
        item.rate = document::time::FrameRate{30, 1};
        item.duration = Rational::integer(1);
        media_ = item;
    }

    // The grey level at the middle of the frame of sequence 1 at `time`.
    int level_at(std::vector<Sequence> sequences, Rational time) {
        // Builds a project of the one media item, composes its first sequence at `time` and draws
        // that on the CPU. Further sequences in the list show only if a clip of the first one
        // nests them.
        auto project = std::make_shared<document::Project>();
        project->media = document::make_shared_list(std::vector<document::MediaItem>{media_});
        project->sequences = document::make_shared_list(std::move(sequences));
        compositor::cpu::CpuCompositor compositor;
        const Composition comp =
            build_frame_composition(project, *project->sequences->front(), time, cache_, 1, false);
        const auto bytes = draw_frame(compositor, comp, time.to_seconds());
        if (!bytes) {
            ADD_FAILURE() << "no frame";
            // No grey level is negative, so the caller's own check fails as well instead of
            // comparing a leftover value.
            return -1;
        }
        // Row 18, column 32 of a picture 64 wide with 4 bytes a pixel: byte 4736. The offset holds
        // only for the 64x36 format that sequence() sets. The next byte is the second channel,
        // green whether the order is RGB or BGR.
        const std::size_t middle = (18 * 64 + 32) * 4;
        return (*bytes)[middle + 1];
    }

    // The format matches the media in size and rate, so a clip at its default transform fills the
    // canvas pixel for pixel.
    static Sequence sequence(uint64_t id, std::vector<Track> tracks) {
        Sequence s = Sequence::make(id, "s", document::VideoFormat{64, 36, {30, 1}});
        s.video_tracks = document::make_shared_list(std::move(tracks));
        return s;
    }

    std::shared_ptr<media::cache::MediaCache> cache_;
    document::MediaItem media_;
};

TEST_F(MediaFrames, ShowTheFrameOfTheSourceTime) {
    EXPECT_NEAR(level_at({sequence(1, {video_track({ramp_clip(Rational{}, Rational::integer(1), Rational{})})})},
                         frame_mid(10)),
                80, 1);

    // At double speed half a second of sequence uses up the whole source. Time 11/60 becomes 22/60
    // = 11/30, exactly where frame 11 starts, so the boundary has to belong to the frame it opens:
    // 8 * 11 = 88.
    Clip fast = ramp_clip(Rational{}, Rational::make(1, 2), Rational{});
    fast.speed.ratio = 2;
    EXPECT_NEAR(level_at({sequence(1, {video_track({fast})})}, frame_mid(5)), 88, 1);  // source 11/30

    // Played backwards, time 11/60 counts from the end of the source: 1 - 11/60 = 49/60, which is
    // 24.5 frames in, so frame 24 shows.
    Clip backwards = ramp_clip(Rational{}, Rational::integer(1), Rational{});
    backwards.speed.reverse = true;
    EXPECT_NEAR(level_at({sequence(1, {video_track({backwards})})}, frame_mid(5)), 8 * 24, 1);  // source 49/60
}

TEST_F(MediaFrames, TransitionSidesAndNestedSequences) {
    // Both sides show source time = sequence time, so any mix of them shows the same grey.
    document::Transition dissolve;
    dissolve.at = Rational::make(1, 2);
    dissolve.duration = Rational::make(2, 5);
    // This clip ends at the cut, yet the sample at 37/60 lies after it. Its side of the dissolve
    // has to read on past the clip's end, which works because the source lasts until 1.
    const Clip first = ramp_clip(Rational{}, Rational::make(1, 2), Rational{});
    // Starting in the source at the same 1/2 as in the sequence keeps source time equal to
    // sequence time on this side too.
    Clip second = ramp_clip(Rational::make(1, 2), Rational::make(1, 2), Rational::make(1, 2));
    second.id = 2;
    EXPECT_NEAR(level_at({sequence(1, {video_track({first, second}, {dissolve})})}, frame_mid(18)), 144, 1);

    // The nested clip starts 12/60 into the outer sequence, so time 31/60 outside is 19/60 inside:
    // 9.5 frames, hence frame 9 and level 72.
    Clip nested = Clip::make(3, ClipSource::sequence(2), Rational::make(1, 5), Rational::integer(1));
    const Sequence inner = sequence(2, {video_track({ramp_clip(Rational{}, Rational::integer(1), Rational{})})});
    EXPECT_NEAR(level_at({sequence(1, {video_track({nested})}), inner}, frame_mid(15)), 8 * 9, 1);
}

TEST_F(MediaFrames, AStoppedBuildLeavesOutThePicturesStillToDecode) {
    auto project = std::make_shared<document::Project>();
    project->media = document::make_shared_list(std::vector<document::MediaItem>{media_});
    project->sequences = document::make_shared_list(
        std::vector<Sequence>{sequence(1, {video_track({ramp_clip(Rational{}, Rational::integer(1), Rational{})})})});
    std::stop_source stop;
    // Stopping before the build starts makes the outcome the same on every run, with no race
    // against the decoder.
    stop.request_stop();
    EXPECT_TRUE(build_frame_composition(project, *project->sequences->front(), frame_mid(10), cache_, 1, false,
                                        stop.get_token())
                    .layers.empty());
    // Has to be checked before the next build, which decodes the frame for real.
    EXPECT_EQ(cache_->frame_count(), 0u) << "nothing of a given-up picture is kept";
    // The same request on the same cache, without the stopped token, yields its layer: giving up
    // once does not mark the picture as missing.
    EXPECT_FALSE(
        build_frame_composition(project, *project->sequences->front(), frame_mid(10), cache_, 1, false).layers.empty());
}

TEST_F(MediaFrames, StillsAudioAndTheCutout) {
    static const platform::media::testing::TestMedia media(ZVP_TEST_OUTPUT "/media");
    const auto still = media.make("still.png", {"-f", "lavfi", "-i", "testsrc2=s=64x36", "-frames:v", "1"});
    // Media 7 points at a file that does hold pictures, so when it gives no layer the reason is
    // its audio kind and not a failed decode.
    cache_->set_paths({{kMedia, grey_ramp()}, {6, still}, {7, grey_ramp()}});
    document::MediaItem picture;
    picture.id = 6;
    picture.kind = document::MediaKind::image;
    picture.width = 64;
    picture.height = 36;
    document::MediaItem sound = picture;
    sound.id = 7;
    sound.kind = document::MediaKind::audio;

    const auto layers_of = [&](Clip clip) {
        auto project = std::make_shared<document::Project>();
        project->media = document::make_shared_list(std::vector<document::MediaItem>{media_, picture, sound});
        project->sequences = document::make_shared_list(std::vector<Sequence>{sequence(1, {video_track({clip})})});
        return build_frame_composition(project, *project->sequences->front(), Rational::make(1, 2), cache_, 1, false)
            .layers;
    };
    EXPECT_TRUE(layers_of(Clip::make(1, ClipSource::media(7), Rational{}, Rational::integer(1))).empty());
    // Id 99 is in neither the project nor the cache; such a clip is left out of the layers rather
    // than failing the build.
    EXPECT_TRUE(layers_of(Clip::make(1, ClipSource::media(99), Rational{}, Rational::integer(1))).empty());

    Clip plain = Clip::make(1, ClipSource::media(6), Rational{}, Rational::integer(1));
    const auto shown = layers_of(plain);
    // An ASSERT, since the next line indexes the first layer and must not run on an empty list.
    ASSERT_EQ(shown.size(), 1u);
    const auto& source = std::get<compositor::model::PixelsSource>(shown[0].source);

    document::Effect cutout;
    cutout.kind = "remove_bg";
    // At strength 0 the cut-out still runs but leaves the pixels as they were, which is why the
    // ids below can be equal.
    cutout.params.emplace("strength", document::Param::constant(document::ParamValue::number(0)));
    plain.effects = document::make_shared_list(std::vector<document::Effect>{cutout});
    const auto cut = layers_of(plain);
    ASSERT_EQ(cut.size(), 1u);
    const auto& copy = std::get<compositor::model::PixelsSource>(cut[0].source);
    // Compares which picture object is held, not its pixels. Both layer lists are still alive
    // here, so an address cannot have been reused.
    EXPECT_NE(copy.picture, source.picture);  // a copy went through the cut-out
    EXPECT_EQ(copy.id, source.id);            // and hashes to the same picture
    // The effect is already worked into the pixels; left on the layer, it would be there for the
    // compositor to apply again.
    EXPECT_TRUE(cut[0].effects.empty());
}

// A picture shown at half its size or less is decoded at the shown size (by whole blocks), so
// that an export does not make full-size frames only to shrink them; a clip scaled up needs them.
TEST_F(MediaFrames, PicturesAreDecodedAtTheSizeTheyShow) {
    // Returns the width of the picture held by the single layer of an export build, or 0, which
    // matches none of the expected widths, when there is no such picture.
    const auto decoded_width = [&](double scale_percent, uint32_t sequence_width) -> uint64_t {
        Clip clip = ramp_clip(Rational{}, Rational::integer(1), Rational{});
        clip.transform.make_writable().scale = document::Param::constant(document::ParamValue::number(scale_percent));
        Sequence s = Sequence::make(1, "s", document::VideoFormat{sequence_width, sequence_width * 9 / 16, {30, 1}});
        s.video_tracks = document::make_shared_list(std::vector<Track>{video_track({clip})});
        auto project = std::make_shared<document::Project>();
        project->media = document::make_shared_list(std::vector<document::MediaItem>{media_});
        project->sequences = document::make_shared_list(std::vector<Sequence>{s});
        auto comp = build_export_composition(project, *project->sequences->front(), frame_mid(3), cache_, 1, false);
        if (!comp || comp->layers.size() != 1) {
            ADD_FAILURE() << "no layer";
            return 0;
        }
        const auto* pixels = std::get_if<compositor::model::PixelsSource>(&comp->layers[0].source);
        return pixels && pixels->picture ? pixels->picture->width : 0;
    };
    EXPECT_EQ(decoded_width(100, 64), 64u);
    EXPECT_EQ(decoded_width(100, 32), 32u);
    // On a canvas 32 wide, 200 percent shows the 64 pixel picture at 64, so nothing can be saved.
    EXPECT_EQ(decoded_width(200, 32), 64u);
    EXPECT_EQ(decoded_width(100, 16), 16u);  // never below 16
}

// Checks the size rule by itself: the clips only carry a scale, and no media is opened.
TEST(ShownDecodeWidth, WholeBlocksOfWhatTheClipShows) {
    const auto clip_at = [](document::Param scale) {
        Clip clip = Clip::make(1, ClipSource::media(kMedia), Rational{}, Rational::integer(1));
        clip.transform.make_writable().scale = std::move(scale);
        return clip;
    };
    const Clip plain = clip_at(document::Param::constant(document::ParamValue::number(100)));
    document::Param linear;
    linear.keys = {{Rational{}, document::ParamValue::number(50)},
                   {Rational::integer(1), document::ParamValue::number(100)}};
    // Same keys and values as the linear one, so the different widths expected below come from the
    // interpolation alone.
    document::Param bezier = linear;
    bezier.keys[0].interpolation = document::Interpolation::bezier;
    // The expected width is the source width divided by the whole number of times the shown width
    // fits into it. For 4000x3000 on 1920x1080 the height limits the fit: 4000 * 1080 / 3000 =
    // 1440 shown, 4000 / 1440 is about 2.8, so blocks of 2 give 2000. For 3840 on 2560 the
    // quotient 1.5 drops to 1 and the picture stays whole. A scale that is not a number also keeps
    // full width, and an empty size gives the floor of 16.
    const struct {
        uint32_t w, h;
        double scale;
        Clip clip;
        uint32_t canvas_w, canvas_h, decoded;
    } cases[] = {
        {3840, 2160, 1, plain, 1920, 1080, 1920},   // 4K on 1080p: halves
        {3840, 2160, 1, plain, 1280, 720, 1280},    // thirds
        {3840, 2160, 1, plain, 2560, 1440, 3840},   // a block and a half: whole, the compositor filters
        {4000, 3000, 1, plain, 1920, 1080, 2000},   // shown 1440 wide: blocks of two
        {3840, 2160, 0.5, plain, 960, 540, 960},    // the monitor at half size
        {1920, 1080, 1, plain, 1920, 1080, 1920},
        {1280, 720, 1, plain, 1920, 1080, 1280},    // never enlarged
        {3840, 2160, 1, clip_at(document::Param::constant(document::ParamValue::number(200))), 1920, 1080, 3840},
        {3840, 2160, 1, clip_at(document::Param::constant(document::ParamValue::number(25))), 1920, 1080, 480},
        {3840, 2160, 1, clip_at(linear), 1920, 1080, 1920},  // the largest key counts
        {3840, 2160, 1, clip_at(bezier), 1920, 1080, 3840},  // a curve may pass its keys
        {3840, 2160, 1, clip_at(document::Param::constant(document::ParamValue::text("x"))), 1920, 1080, 3840},
        {0, 0, 1, plain, 1920, 1080, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_decode_width(c.w, c.h, c.scale, c.clip, c.canvas_w, c.canvas_h), c.decoded)
            << c.w << "x" << c.h << " in " << c.canvas_w << "x" << c.canvas_h;
    }
}

}  // namespace
}  // namespace tavel_app::render::setup
