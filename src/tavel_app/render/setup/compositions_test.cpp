/*
 * Checks the composition builder on small projects made in memory, either by comparing the text
 * from composition_text or by looking into the layers' sources. Most tests go through frame_of,
 * which draws the first sequence of a project at a quarter of its size. The title tests call
 * build_clip_layer directly through `title`, which also returns the next id and the log records.
 * No media cache is given anywhere, so the clips are colours, nested sequences, adjustments and
 * titles.
 */
#include "tavel_app/render/setup/compositions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "logging/log.h"
#include "raster-core/convert/content_hash.h"
#include "raster-core/convert/srgb.h"
#include "document/caption_style.h"
#include "document/title_spec.h"
#include "tavel_app/render/setup/clip_layer.h"
#include "tavel_app/render/setup/composition_text.h"

namespace tavel_app::render::setup {
namespace {

using compositor::model::CompSource;
using compositor::model::PixelsSource;
using compositor::model::SolidSource;
using compositor::model::TextSource;
using compositor::model::TransitionSource;
using document::Clip;
using document::ClipSource;
using document::Param;
using document::ParamValue;
using document::Project;
using document::Sequence;
using document::Shared;
using document::Track;
using document::Transition;
using testing::HasSubstr;

// Seconds as an exact fraction: sec(7, 4) is 1.75 s.
Rational sec(int64_t n, int64_t d = 1) {
    return Rational::make(n, d);
}

// At the default size and the quarter scale of frame_of, the output is 480 x 270.
Sequence sequence(uint64_t id, uint32_t w = 1920, uint32_t h = 1080) {
    return Sequence::make(id, "Sequence", document::VideoFormat{w, h, {30, 1}});
}

// The id is part of the name, so a test can tell which clip a layer came from. The default colour
// is half transparent, which makes the multiplication by alpha visible in the results.
Clip colour_clip(uint64_t id, Rational start, Rational duration, std::array<float, 4> c = {1, 0.5f, 0, 0.5f}) {
    Clip clip = Clip::make(id, ClipSource::color(c), start, duration);
    clip.name = "colour " + std::to_string(id);
    return clip;
}

Track track(std::vector<Clip> clips, std::vector<Transition> transitions = {}) {
    Track t;
    t.clips = document::make_shared_list(std::move(clips));
    t.transitions = document::make_shared_list(std::move(transitions));
    return t;
}

// The first track in the list is the bottom one.
void set_tracks(Sequence& s, std::vector<Track> tracks) {
    s.video_tracks = document::make_shared_list(std::move(tracks));
}

// The first sequence is the one frame_of draws; the others are reached by id from nested clips.
std::shared_ptr<const Project> project_of(std::vector<Sequence> sequences) {
    auto project = std::make_shared<Project>();
    project->sequences = document::make_shared_list(std::move(sequences));
    return project;
}

// The project must hold at least one sequence. The null cache is enough because no clip in these
// tests refers to media.
Composition frame_of(const std::shared_ptr<const Project>& project, Rational t, double scale = 0.25,
                     bool captions = false) {
    return build_frame_composition(project, *project->sequences->front(), t, nullptr, scale, captions);
}

// Records of the render target, for the refusals that must be logged.
struct Records : logging::RecordSink {
    // Records of other targets are dropped, so the tests can expect an exact number of lines. The
    // lock guards the list if records arrive from more than one thread.
    void write(logging::Level, std::string_view target, std::string_view line) override {
        if (target == kLogTarget) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        }
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Collects the render records for as long as it lives, then puts the previous sink back. It has to
// exist before the call whose records a test wants.
class Capture {
  public:
    Capture() : records_(std::make_shared<Records>()) {
        // Refused titles are logged at INFO, so a stricter level would leave nothing to check.
        logging::set_max_level(logging::Level::Info);
        previous_ = logging::set_record_sink(records_);
    }
    ~Capture() { logging::set_record_sink(previous_); }
    std::vector<std::string> lines() const { return records_->lines; }

  private:
    std::shared_ptr<Records> records_;
    std::shared_ptr<logging::RecordSink> previous_;
};

// The cases cover each step of the rule: results below 17 become 16, odd ones go down to the even
// number below (17 to 16, 19 to 18), and rounding comes first, so 3839 x 0.5 = 1919.5 ends at 1920
// and not at 1918.
TEST(Compositions, OutputSideRule) {
    const struct {
        uint32_t side;
        double scale;
        uint32_t expected;
    } cases[] = {{1920, 0, 16}, {0, 1, 16}, {17, 1, 16}, {18, 1, 18}, {19, 1, 18}, {3839, 0.5, 1920},
                 {1921, 1, 1920}, {100'000, 1, 100'000}};
    for (const auto& c : cases) {
        EXPECT_EQ(output_side(c.side, c.scale), c.expected) << c.side << " x " << c.scale;
    }
}

// The clip runs from 1 s to 3 s and is drawn at 1.5 s. Its offset is its start, the anchor and
// position are the middle of 480 x 270, and red is 1 x 0.5 = 0.5 after the multiplication by
// alpha.
TEST(Compositions, ColourClipLayer) {
    Sequence s = sequence(1);
    Clip clip = colour_clip(7, sec(1), sec(2));
    clip.blend = document::ClipBlend::add;
    set_tracks(s, {track({clip})});
    const Composition comp = frame_of(project_of({s}), sec(3, 2));
    const auto& solid = std::get<SolidSource>(comp.layers[0].source);
    ASSERT_TRUE(solid.linear);
    // Green has too many digits to spell out, so the layer's own value is put into the expected
    // text and checked by itself below.
    EXPECT_EQ(composition_text(comp),
              fmt::format("480x270 rate 30 background (0, 0, 0, 1)\n"
                          "layer 1 \"colour 7\" [1, 3) offset 1 blend 11\n"
                          "  solid 480x270 linear (0.5, {}, 0, 0.5)\n"
                          "  anchor (240, 135) position (240, 135) scale (1, 1) rotation 0 opacity 1\n",
                          (*solid.linear)[1]));
    // An sRGB value of 0.5 is about 0.214 in linear light, and the alpha of 0.5 halves it.
    EXPECT_NEAR((*solid.linear)[1], 0.107, 0.0005);
}

// A matte is drawn as a solid; the pixels are those of a hashed picture of its colour, made as
// mattes once were, for colours out of range and alphas that are not numbers too.
TEST(Compositions, ColourMattesDrawAsTheirHashedPicture) {
    const float nan = std::nanf("");
    const std::array<float, 4> colours[] = {
        {1, 0.5f, 0, 0.5f}, {0.02f, 0.3f, 0.9f, 1}, {2, -0.5f, 1, 1}, {0.4f, 0.4f, 0.4f, nan}, {0.7f, 0.1f, 0.2f, 3},
        {nan, 0.2f, 0.2f, 1}};
    for (const auto& c : colours) {
        Sequence s = sequence(1, 40, 24);
        Clip matte = colour_clip(1, sec(0), sec(5), c);
        matte.transform.make_writable().scale = Param::constant(ParamValue::number(70));
        set_tracks(s, {track({matte})});
        const Composition comp = frame_of(project_of({s}), sec(1), 1);
        ASSERT_EQ(comp.layers.size(), 1u);
        const auto& solid = std::get<SolidSource>(comp.layers[0].source);

        // The expected picture treats an alpha that is not a number as 0 and clamps the rest to
        // 0..1. The colour parts go into the conversion unclamped.
        const float alpha = std::isnan(c[3]) ? 0.0f : std::clamp(c[3], 0.0f, 1.0f);
        raster_core::frame::LinearFrame picture = raster_core::frame::LinearFrame::zeroed(solid.width, solid.height, 4);
        for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
            for (int k = 0; k < 3; ++k) {
                // Pixels hold the colour already multiplied by alpha, so a matte with alpha 0 must
                // come out without colour.
                picture.pixels[i + k] = raster_core::convert::srgb_to_linear(c[k]) * alpha;
            }
            picture.pixels[i + 3] = alpha;
        }
        auto hashed = raster_core::convert::content_hash(std::move(picture));
        ASSERT_TRUE(hashed);
        // Just the source is exchanged. Transform, timing and background stay the same, so a
        // difference in the pixels can come from the source alone.
        Composition before = comp;
        before.layers[0].source = PixelsSource{hashed->pixels, hashed->content_hash};

        // Uses EXPECT because the ASSERT macros cannot stand in a function that returns a value.
        // Each call has its own compositor, so nothing held from one render can serve the other.
        const auto render = [](const Composition& composition) {
            std::uint64_t evaluations = 0;
            const auto plan = Composition::resolve_at(composition, 1, 0, evaluations);
            EXPECT_TRUE(plan);
            compositor::cpu::CpuCompositor compositor;
            return raster_core::frame::LinearFrame(*compositor.render(*plan, 0));
        };
        const raster_core::frame::LinearFrame drawn = render(comp);
        const raster_core::frame::LinearFrame expected = render(before);
        ASSERT_EQ(drawn.pixels.size(), expected.pixels.size());
        // Compares the bytes, which is stricter than comparing floats: 0 and -0 count as
        // different, while NaNs with the same bits count as equal.
        EXPECT_EQ(std::memcmp(drawn.pixels.data(), expected.pixels.data(), drawn.pixels.size() * sizeof(float)), 0)
            << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
}

// Both reasons to skip are met at 1 s: the lower track holds a disabled clip, and the upper one is
// muted although it has a transition at that very time. A muted track must give up before its
// transitions are looked at.
TEST(Compositions, MutedTracksAndDisabledClipsGiveNothing) {
    Sequence s = sequence(1);
    Clip disabled = colour_clip(2, sec(0), sec(5));
    disabled.enabled = false;
    Transition active;
    active.at = sec(1);
    active.duration = sec(2);
    Track muted = track({colour_clip(3, sec(0), sec(1)), colour_clip(4, sec(1), sec(5))}, {active});
    muted.muted = true;
    set_tracks(s, {track({disabled}), muted});
    EXPECT_TRUE(frame_of(project_of({s}), sec(1)).layers.empty());
}

// Every case uses one track with two clips that meet at 2 s, and changes the transition's kind,
// direction, place or length.
TEST(Compositions, TransitionLayers) {
    const auto transition = [](document::TransitionKind::Code kind, std::optional<ParamValue> direction,
                               Rational at = sec(2), Rational duration = sec(1)) {
        Transition t;
        t.kind = document::TransitionKind::of(kind);
        t.at = at;
        t.duration = duration;
        if (direction) {
            t.params.emplace("direction", Param::constant(*direction));
        }
        return t;
    };
    using Code = document::TransitionKind::Code;
    // The clips cover 0 to 2 s and 2 to 4 s, so the cut belongs to the second one.
    const auto build = [&](std::vector<Transition> transitions, Rational at_time) {
        Sequence s = sequence(1);
        set_tracks(s, {track({colour_clip(1, sec(0), sec(2)), colour_clip(2, sec(2), sec(2))}, transitions)});
        return frame_of(project_of({s}), at_time);
    };

    // The direction 1.4 rounds to 1, which is right, so the wipe angle is 0. The transition lasts
    // 1 s around the cut and starts at 1.5 s; at 1.75 s a quarter of it has passed.
    const Composition wipe = build({transition(Code::wipe, ParamValue::number(1.4))}, sec(7, 4));
    ASSERT_EQ(wipe.layers.size(), 1u);
    // The two sides are built first and took the ids 1 and 2.
    EXPECT_EQ(wipe.layers[0].id, 3u);
    const auto& source = std::get<TransitionSource>(wipe.layers[0].source);
    EXPECT_EQ(source.transition.kind, compositor::model::TransitionKind::Wipe);
    EXPECT_EQ(source.transition.values, (std::array<double, 4>{0, 8, 0, 0}));
    EXPECT_EQ(std::get<double>(source.progress.form()), 0.25);
    ASSERT_EQ(source.from->layers.size(), 1u);
    EXPECT_EQ(source.from->layers[0].name, "colour 1");
    // The clip starts at 0 s, but as a side of a transition its layer has no bounds.
    EXPECT_EQ(source.from->layers[0].start, -INFINITY);
    EXPECT_EQ(source.to->layers[0].name, "colour 2");
    EXPECT_EQ(source.to->layers[0].id, 2u);
    // The offset is still the clip's own start, so its animations run on the clip's time even
    // before the cut.
    EXPECT_EQ(source.to->layers[0].offset, 2);

    // The directions cover each way a setting is read: 2.5 rounds to 3, down; true counts as 1,
    // right; a text, NaN and a missing entry give left, and so does 1e300, which is clamped to a
    // number that matches no case.
    const struct {
        Code kind;
        std::optional<ParamValue> direction;
        compositor::model::TransitionKind expected;
        compositor::model::TransitionDirection direction_expected;
        std::array<double, 4> values;
    } kinds[] = {
        {Code::cross_dissolve, std::nullopt, compositor::model::TransitionKind::CrossDissolve,
         compositor::model::TransitionDirection::Left, {}},
        {Code::dip_to_black, std::nullopt, compositor::model::TransitionKind::DipToColor,
         compositor::model::TransitionDirection::Left, {0, 0, 0, 1}},
        {Code::dip_to_white, std::nullopt, compositor::model::TransitionKind::DipToColor,
         compositor::model::TransitionDirection::Left, {1, 1, 1, 1}},
        {Code::wipe, ParamValue::number(2.5), compositor::model::TransitionKind::Wipe,
         compositor::model::TransitionDirection::Down, {90, 8, 0, 0}},
        {Code::wipe, ParamValue::text("up"), compositor::model::TransitionKind::Wipe,
         compositor::model::TransitionDirection::Left, {180, 8, 0, 0}},
        {Code::slide, ParamValue::boolean(true), compositor::model::TransitionKind::Slide,
         compositor::model::TransitionDirection::Right, {}},
        {Code::push, ParamValue::number(2), compositor::model::TransitionKind::Push,
         compositor::model::TransitionDirection::Up, {}},
        {Code::iris, std::nullopt, compositor::model::TransitionKind::Iris,
         compositor::model::TransitionDirection::Left, {12, 0, 0, 0}},
        {Code::zoom, ParamValue::number(NAN), compositor::model::TransitionKind::Zoom,
         compositor::model::TransitionDirection::Left, {}},
        {Code::cross_fade, ParamValue::number(1e300), compositor::model::TransitionKind::CrossDissolve,
         compositor::model::TransitionDirection::Left, {}},
    };
    // At the cut itself every one of these transitions is active.
    for (const auto& k : kinds) {
        const Composition comp = build({transition(k.kind, k.direction)}, sec(2));
        ASSERT_EQ(comp.layers.size(), 1u);
        const auto& t = std::get<TransitionSource>(comp.layers[0].source).transition;
        EXPECT_EQ(t.kind, k.expected) << static_cast<int>(k.kind);
        EXPECT_EQ(t.direction, k.direction_expected) << static_cast<int>(k.kind);
        EXPECT_EQ(t.values, k.values) << static_cast<int>(k.kind);
    }

    // Zero length is never active; of two active ones the first counts; an empty "from" still makes the layer.
    const Composition zero = build({transition(Code::wipe, std::nullopt, sec(2), sec(0))}, sec(2));
    // With no active transition the track falls back to its clip at 2 s, the second one, because
    // the first ends just before.
    EXPECT_EQ(zero.layers[0].name, "colour 2");
    const Composition two = build({transition(Code::iris, std::nullopt), transition(Code::zoom, std::nullopt)}, sec(2));
    EXPECT_EQ(std::get<TransitionSource>(two.layers[0].source).transition.kind, compositor::model::TransitionKind::Iris);
    // No clip starts or ends at 1 s, so both sides are empty. The transition still takes the place
    // of the first clip, which covers that time.
    const Composition no_from = build({transition(Code::zoom, std::nullopt, sec(1))}, sec(1));
    ASSERT_EQ(no_from.layers.size(), 1u);
    EXPECT_TRUE(std::get<TransitionSource>(no_from.layers[0].source).from->layers.empty());
    // An empty side keeps the size of the frame: 1920 x 0.25 = 480.
    EXPECT_EQ(std::get<TransitionSource>(no_from.layers[0].source).to->width, 480u);
}

// Two captions overlap between 1 s and 2 s, above a clip that is there all the time.
TEST(Compositions, CaptionsOnTopWhenAsked) {
    Sequence s = sequence(1);
    set_tracks(s, {track({colour_clip(1, sec(0), sec(10))})});
    s.captions = document::make_shared_list(std::vector<document::Caption>{
        {sec(0), sec(2), "Hello\nworld\n", std::nullopt}, {sec(1), sec(3), "ended", std::nullopt}});
    document::CaptionStyle style;
    style.size = 5;
    style.boxed = false;
    // The style is stored in the sequence, and the build reads it back from there.
    style.store(s);
    const auto project = project_of({s});

    // The end of a caption is exclusive: the second one ends at 3 s and no longer shows then.
    const Composition comp = frame_of(project, sec(3), 1, true);
    ASSERT_EQ(comp.layers.size(), 1u);  // both captions have ended by 3 s
    const Composition shown = frame_of(project, sec(1), 1, true);
    // The clip comes first, then the captions in list order.
    ASSERT_EQ(shown.layers.size(), 3u);
    // The caption stands alone in an empty composition, hence the `0x0 rate 0`. Its size is 5 % of
    // 1,080 = 54, its outline 0.06 x 54 = 3.24, and its height 972 - 64.8 = 907.2, since the final
    // line feed starts no third line.
    EXPECT_EQ(composition_text(Composition{.layers = {shown.layers[1]}}),
              "0x0 rate 0\n"
              "layer 2 \"caption\" [-inf, inf) offset 0 blend 1\n"
              "  text \"Hello\nworld\n\" Helvetica Neue size 54 tracking 0 weight 600 italic 0 align 1 fill (1, 1, 1, "
              "1) outline (0, 0, 0, 0.85) 3.2399999999999998 visible 1\n"
              "  anchor (0, 0) position (960, 907.2) scale (1, 1) rotation 0 opacity 1\n");
    EXPECT_EQ(frame_of(project, sec(1), 1, false).layers.size(), 1u);
}

TEST(Compositions, NestedSequencesStopAtEightLevels) {
    // Sequence i (1..9) holds a clip of sequence i + 1 starting at 1 s; sequence 10 holds a colour.
    const auto chain = [](int levels) {
        // Gives `levels` sequences that each nest the next, and one more at the end with the
        // colour. Every nested clip maps time t to 2 + (t - 1) = t + 1, so the deepest sequence is
        // asked for a later time; the colour clip is long enough for that.
        std::vector<Sequence> list;
        for (int i = 1; i <= levels; ++i) {
            Sequence s = sequence(static_cast<uint64_t>(i));
            Clip nested = Clip::make(100 + i, ClipSource::sequence(static_cast<uint64_t>(i + 1)), sec(1), sec(100));
            nested.source_in = sec(2);
            set_tracks(s, {track({nested})});
            list.push_back(s);
        }
        Sequence last = sequence(static_cast<uint64_t>(levels + 1));
        set_tracks(last, {track({colour_clip(1, sec(0), sec(1000))})});
        list.push_back(last);
        return project_of(std::move(list));
    };
    // Follows the first layer of each composition and counts the levels that have one. An empty
    // composition ends the count without adding to it.
    const auto depth_of = [](const Composition& comp) {
        int depth = 0;
        const Composition* c = &comp;
        while (!c->layers.empty()) {
            const auto* nested = std::get_if<CompSource>(&c->layers[0].source);
            if (!nested) {
                return depth + 1;
            }
            c = nested->comp.get();
            ++depth;
        }
        return depth;
    };
    // Eight nested clips at depths 0 to 7, then the colour: nine levels.
    EXPECT_EQ(depth_of(frame_of(chain(8), sec(5))), 9);  // the deepest nested clip sits 7 levels down
    // The ninth nested clip would sit at depth 8 and gives nothing, so its sequence is empty and
    // eight levels remain.
    EXPECT_EQ(depth_of(frame_of(chain(9), sec(5))), 8);  // one 8 levels down gives no layer

    const Composition two = frame_of(chain(1), sec(5));
    const Layer& outer = two.layers[0];
    // The layer's time is the frame's time minus the offset: 5 - (-1) = 6, the time inside the
    // nested sequence.
    EXPECT_EQ(outer.offset, 5.0 - 6.0);  // nested time 2 + (5 - 1)
    EXPECT_EQ(outer.id, 2u);             // the nested layers take their ids first
    EXPECT_EQ(std::get<CompSource>(outer.source).comp->layers[0].id, 1u);
}

// The layers of a tree, those of nested compositions and transition sides included.
size_t layers_in(const Composition& comp) {
    size_t count = comp.layers.size();
    for (const Layer& layer : comp.layers) {
        // A nested source may have no composition, and then it counts just as its own layer.
        if (const auto* nested = std::get_if<CompSource>(&layer.source); nested && nested->comp) {
            count += layers_in(*nested->comp);
        } else if (const auto* t = std::get_if<TransitionSource>(&layer.source)) {
            count += (t->from ? layers_in(*t->from) : 0) + (t->to ? layers_in(*t->to) : 0);
        }
    }
    return count;
}

TEST(Compositions, TracksThatAllNestOneSequenceStopPastTheDrawableCount) {
    // Each of the sequence's tracks holds a clip of the sequence itself: n + n^2 + ... + n^8 layers.
    const auto self_nesting = [](int tracks) {
        Sequence s = sequence(1, 64, 36);
        std::vector<Track> list;
        for (int i = 0; i < tracks; ++i) {
            list.push_back(track({Clip::make(10 + i, ClipSource::sequence(1), sec(0), sec(100))}));
        }
        set_tracks(s, std::move(list));
        return project_of({s});
    };
    // 3 + 9 + 27 and so on up to 3^8 = 6,561 adds up to 9,840, so this build stays under the limit
    // and is complete.
    EXPECT_EQ(layers_in(frame_of(self_nesting(3), sec(1))), 9'840u);

    // Six tracks would make 2,015,538 layers; the build stops once one more than the compositor
    // evaluates is made, finishing only the nested layers it is inside of.
    const Composition capped = frame_of(self_nesting(6), sec(1));
    const size_t made = layers_in(capped);
    EXPECT_GT(made, compositor::model::kMaxEvaluations);
    // The room of nine covers the layer past the limit and the nested layers above it, which are
    // still completed, one a level.
    EXPECT_LE(made, compositor::model::kMaxEvaluations + 9);

    compositor::cpu::CpuCompositor compositor;
    // Starts after the build, so the single record expected below is the one from draw_frame.
    Capture capture;
    EXPECT_EQ(draw_frame(compositor, capped, 1), std::nullopt);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_THAT(capture.lines()[0], HasSubstr("a frame could not be drawn: the composition is invalid: the composition is too complex"));
}

// An adjustment clip's opacity is a percentage that becomes a factor from 0 to 1. The cases show
// what happens to values outside the range or of another type.
TEST(Compositions, AdjustmentOpacity) {
    const auto opacity_of = [](Param opacity) {
        Sequence s = sequence(1);
        Clip clip = Clip::make(1, ClipSource::adjustment(), sec(0), sec(4));
        clip.transform.make_writable().opacity = std::move(opacity);
        set_tracks(s, {track({clip})});
        const Composition comp = frame_of(project_of({s}), sec(1));
        EXPECT_EQ(comp.layers.size(), 1u);
        // The layer must exist and carry the adjustment flag, whatever its opacity setting is.
        EXPECT_TRUE(comp.layers[0].adjustment);
        return comp.layers[0].opacity;
    };
    // 150 % is held at 1.
    EXPECT_EQ(std::get<double>(opacity_of(Param::constant(ParamValue::number(150))).form()), 1.0);
    // True counts as the number 1, which is 1 %, not as full opacity.
    EXPECT_EQ(std::get<double>(opacity_of(Param::constant(ParamValue::boolean(true))).form()), 0.01);
    // A text is no opacity, so the layer is fully opaque.
    EXPECT_EQ(std::get<double>(opacity_of(Param::constant(ParamValue::text("x"))).form()), 1.0);
    // One text among the keys is enough to drop the whole animation: the result is the constant 1,
    // not a ramp to 50 %.
    Param text_keys;
    text_keys.keys = {{sec(0), ParamValue::text("a")}, {sec(1), ParamValue::number(50)}};
    EXPECT_EQ(std::get<double>(opacity_of(text_keys).form()), 1.0);
    Param keys;
    keys.keys = {{sec(0), ParamValue::number(0)}, {sec(2), ParamValue::number(100)}};
    // The keys stay an animation in the clip's time: halfway between 0 at 0 s and 100 at 2 s is
    // 0.5.
    EXPECT_DOUBLE_EQ(opacity_of(keys).value_at(1), 0.5);
}

// A width of 0 counts as 1, so the scale alone gives the result: 17 stays 17, which also shows
// that odd widths are allowed here. Beyond that the cases check the upper bound of 8,192, plain
// scaling, and the lower bound for a scale that is not a number.
TEST(Compositions, MediaDecodeWidth) {
    EXPECT_EQ(media_decode_width(0, 16), 16u);
    EXPECT_EQ(media_decode_width(0, 17), 17u);
    EXPECT_EQ(media_decode_width(10'000, 1), 8192u);
    EXPECT_EQ(media_decode_width(1920, 0.5), 960u);
    EXPECT_EQ(media_decode_width(1920, NAN), 16u);
}

// The clip starts at 10 s with source time 1 s and runs at double speed. At 11 s that is 1 + 1 x 2
// = 3; one second past its end, at 15 s, 1 + 5 x 2 = 11; one second before its start, 1 - 2 = -1.
// Nothing is held at the ends.
TEST(Compositions, ClipSourceSecondsBeyondTheClip) {
    Clip clip = colour_clip(1, sec(10), sec(4));
    clip.source_in = sec(1);
    clip.speed.ratio = 2;
    EXPECT_EQ(clip_source_time(clip, sec(11)).to_seconds(), 3);
    EXPECT_EQ(clip_source_time(clip, sec(15)).to_seconds(), 11);
    EXPECT_EQ(clip_source_time(clip, sec(9)).to_seconds(), -1);
    clip.speed.reverse = true;
    // In reverse the clip begins at the end of its source range, 1 + 4 x 2 = 9, and counts down
    // from there: at 15 s it is at 9 - 10 = -1.
    EXPECT_EQ(clip_source_time(clip, sec(10)).to_seconds(), 9);
    EXPECT_EQ(clip_source_time(clip, sec(15)).to_seconds(), -1);  // continues backwards past its end
}

TEST(Compositions, DrawFrameRefusesOversizedPlans) {
    Composition comp;
    // One side over the limit is enough, since the width and the height are tested separately.
    comp.width = 16'385;
    comp.height = 16;
    compositor::cpu::CpuCompositor compositor;
    Capture capture;
    EXPECT_EQ(draw_frame(compositor, comp, 0), std::nullopt);
    ASSERT_EQ(capture.lines().size(), 1u);
    // The text checked here includes the level and the target, so moving the record to another
    // level or target fails the test.
    EXPECT_THAT(capture.lines()[0], HasSubstr("WARN tavel_app::render] a frame could not be drawn: "));
}

// Draws the same frame with two separate compositors and expects the same bytes, so a frame must
// not depend on what was drawn before.
TEST(Compositions, DrawsAColourFrameTheSameTwice) {
    Sequence s = sequence(1, 64, 36);
    set_tracks(s, {track({colour_clip(1, sec(0), sec(5), {1, 0, 0, 1})})});
    const auto project = project_of({s});
    std::optional<std::vector<uint8_t>> first;
    for (int i = 0; i < 2; ++i) {
        compositor::cpu::CpuCompositor compositor;
        auto bytes = draw_frame(compositor, build_frame_composition(project, *project->sequences->front(), sec(1),
                                                                    nullptr, 1, false),
                                1.0);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), 64u * 36 * 4);
        // The bytes are in blue, green, red, alpha order, so opaque red reads 0, 0, 255, 255.
        EXPECT_EQ((std::vector<uint8_t>(bytes->begin(), bytes->begin() + 4)), (std::vector<uint8_t>{0, 0, 255, 255}));
        if (first) {
            EXPECT_EQ(*bytes, *first);
        }
        first = std::move(bytes);
    }
}


// What one title build leaves behind: the layer if there is one, the id counter, which tells
// whether an id was taken, and the render records.
struct TitleCase {
    std::optional<Layer> layer;
    uint64_t next_id = 0;
    std::vector<std::string> log;
};

// Builds a title clip that starts at 10 s, asked for at 11 s, one second into its own time. The
// canvas stays 1920 x 1080 whatever the scale, so the scale shows in the lengths of the text but
// not in its position.
TitleCase title(const document::TitleSpec& spec, Rational duration = sec(4), double scale = 1,
                Param opacity = Param::constant(ParamValue::number(100))) {
    Clip clip = Clip::make(1, ClipSource::title(spec.to_json()), sec(10), duration);
    clip.transform.make_writable().opacity = std::move(opacity);
    // A title needs neither project nor cache, so both may be null here.
    RenderContext context{nullptr, nullptr, scale, 0};
    Capture capture;
    TitleCase result;
    result.layer = build_clip_layer(context, 1920, 1080, clip, sec(11), 1920, 1080, 0);
    result.next_id = context.next_id;
    result.log = capture.lines();
    return result;
}

// Turns off motions and shadow, so that each test switches on just what it checks and the expected
// texts stay short.
document::TitleSpec still_title(std::string text) {
    document::TitleSpec spec;
    spec.text = std::move(text);
    spec.enter = document::TitleMotion::none;
    spec.exit = document::TitleMotion::none;
    spec.shadow = false;
    return spec;
}

// Gives the whole text of the layer, not just its keys. The composition around it is empty, so
// every text begins with `0x0 rate 0`.
std::string keys_of(const Layer& layer) {
    return composition_text(Composition{.layers = {layer}});
}

// At scale 0.5 the size 96 becomes 48 and the outline 2 becomes 1; the box gets 0.3 x 48 = 14.4.
// The layer is named after the first line without its line end, while the text itself keeps the
// carriage return.
TEST(TitleLayers, BuildTheTextLayer) {
    document::TitleSpec spec = still_title("Hello\r\nthere");
    spec.size = 96;
    spec.outline = 2;
    spec.boxed = true;
    spec.shadow = true;
    const TitleCase t = title(spec, sec(4), 0.5);
    ASSERT_TRUE(t.layer);
    EXPECT_EQ(keys_of(*t.layer),
              "0x0 rate 0\n"
              "layer 1 \"Hello\" [10, 14) offset 10 blend 1\n"
              "  text \"Hello\r\nthere\" Helvetica Neue size 48 tracking 0 weight 700 italic 0 align 1 fill (1, 1, 1, 1) "
              "outline (0, 0, 0, 1) 1 box (0, 0, 0, 0.6000000238418579) 14.399999999999999 visible 1\n"
              "  anchor (0, 12) position (960, 540) scale (1, 1) rotation 0 opacity 1\n"
              "  effect {\"kind\":\"drop-shadow\",\"color\":[0.0,0.0,0.0,0.55],\"opacity\":1.0,\"direction\":135.0,"
              "\"distance\":2.0,\"softness\":4.0}\n");
}

TEST(TitleLayers, RefusalsAndEmptyTexts) {
    // A text of spaces is nothing to draw rather than an error: no layer, no id taken and no
    // record.
    const TitleCase blank = title(still_title("   "));
    EXPECT_FALSE(blank.layer);
    EXPECT_EQ(blank.next_id, 0u);
    EXPECT_TRUE(blank.log.empty());

    document::TitleSpec big = still_title("A");
    big.size = 96;
    document::TitleSpec shadowed = still_title("A");
    shadowed.size = 4;
    shadowed.shadow = true;
    // Each case leaves the allowed range in its own way: a text of 96 x 50 = 4,800, a clip one
    // second longer than 1,000,000 s, and a shadowed text at scale 200.
    const struct {
        document::TitleSpec spec;
        Rational duration;
        double scale;
    } refused[] = {{big, sec(4), 50}, {still_title("A"), sec(1'000'001), 1}, {shadowed, sec(4), 200}};
    for (const auto& r : refused) {
        const TitleCase t = title(r.spec, r.duration, r.scale);
        EXPECT_FALSE(t.layer);
        EXPECT_EQ(t.next_id, 1u);  // the id stays taken
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_THAT(t.log[0], HasSubstr("INFO tavel_app::render] a title could not be laid out: the title settings "
                                        "are out of range"));
    }
}

// The enter and exit motions turn into keys in the clip's own time, which begins at 0 although the
// layer begins at 10 s.
TEST(TitleLayers, MotionsBecomeKeys) {
    document::TitleSpec spec = still_title("A");
    spec.enter = document::TitleMotion::fade;
    spec.exit = document::TitleMotion::typewriter;
    spec.motion_seconds = 0.5;
    // The fade drives the opacity over the first 0.5 s and the typewriter the visible part of the
    // text over the last 0.5 s, from 3.5 s to 4 s. They use different properties, so each has its
    // own two keys.
    const TitleCase fade = title(spec);
    ASSERT_TRUE(fade.layer);
    EXPECT_EQ(keys_of(*fade.layer),
              "0x0 rate 0\n"
              "layer 1 \"A\" [10, 14) offset 10 blend 1\n"
              "  text \"A\" Helvetica Neue size 96 tracking 0 weight 700 italic 0 align 1 fill (1, 1, 1, 1) visible "
              "keys[3.5:1 4:0]\n"
              "  anchor (0, -33.599999999999994) position (960, 540) scale (1, 1) rotation 0 opacity keys[0:0 0.5:1]\n");

    spec.enter = document::TitleMotion::zoom;
    spec.exit = document::TitleMotion::rise;
    // Two motions of 2 s do not fit into a clip of 3 s, so each gets half of it and they meet at
    // 1.5 s. Zoom uses the scale, rise the position, and both the opacity, which therefore has
    // three keys. The `/11` marks keys that are not linear.
    spec.motion_seconds = 2;
    const TitleCase moving = title(spec, sec(3));
    ASSERT_TRUE(moving.layer);
    EXPECT_THAT(keys_of(*moving.layer), HasSubstr("position keys[1.5:960,540/11 3:960,626.4/11] scale "
                                                  "keys[0:0.6,0.6/11 1.5:1,1/11] rotation 0 opacity keys[0:0 1.5:1 "
                                                  "3:0]"));
    // Without any motion time the same two motions leave plain constants and no keys.
    spec.motion_seconds = 0;
    EXPECT_THAT(keys_of(*title(spec, sec(3)).layer), HasSubstr("position (960, 540) scale (1, 1) rotation 0 opacity 1"));
}

TEST(TitleLayers, AnchorRollAndClipOpacity) {
    document::TitleSpec two = still_title("A\nB");
    two.size = 100;
    EXPECT_THAT(keys_of(*title(two).layer), HasSubstr("anchor (0, 25)"));
    // A final line feed does start a line in a title, unlike in a caption: the anchor equals that
    // of "A\nB".
    two.text = "A\n";
    EXPECT_THAT(keys_of(*title(two).layer), HasSubstr("anchor (0, 25)"));

    // A rolling title moves over the whole length of the clip, from below the bottom edge at 1,080
    // to above the top edge, where its position is negative.
    document::TitleSpec roll = still_title("1\n2\n3\n");
    roll.size = 60;
    roll.roll = true;
    EXPECT_THAT(keys_of(*title(roll).layer), HasSubstr("position keys[0:960,1102.5 4:960,-225]"));

    const document::TitleSpec plain = still_title("A");
    // Without motions the clip's opacity of 50 % becomes the layer's constant 0.5.
    EXPECT_THAT(keys_of(*title(plain, sec(4), 1, Param::constant(ParamValue::number(50))).layer),
                HasSubstr("opacity 0.5\n"));
    document::TitleSpec fading = plain;
    fading.enter = document::TitleMotion::fade;
    // With an enter fade the keys run from 0 to 1, and the clip's 50 % does not appear in them.
    EXPECT_THAT(keys_of(*title(fading, sec(4), 1, Param::constant(ParamValue::number(50))).layer),
                HasSubstr("opacity keys[0:0 0.5:1]\n"));
}

}  // namespace
}  // namespace tavel_app::render::setup
