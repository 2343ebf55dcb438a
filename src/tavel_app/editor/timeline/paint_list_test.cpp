/*
 * Checks the built paint lists by value, without a window. The fixture fixes the text width, area
 * and zoom, so each expected pixel can be worked out by hand: with the view at its start, a time t
 * lies at 216 + 50 * t. Tests alter the sequence or the input, call build(), and look shapes up by
 * their corner and texts by kind and wording. The last test compares lists from successive builds
 * to check the repaint areas.
 */
#include "tavel_app/editor/timeline/paint_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tavel_app/editor/timeline/test_fixture.h"

namespace tavel_app::editor::timeline {
namespace {

using namespace testing;
using ui::palette::BrandPalette;

// The fixture stores this object's address, so it has to be one that outlives the test.
const BrandPalette& palette() {
    return ui::palette::brand_palette_light();
}

// 7 pixels a character in either font.
TextMeasure fixed_measure() {
    auto width = [](std::string_view s) { return 7.0f * static_cast<float>(s.size()); };
    return {width, width};
}

// The input holds pointers to the selection and missing members, so a test can change those
// directly and the next build() sees it.
class PaintListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Labels are compared with English words such as "backwards", so the language is fixed
        // before each test.
        l10n::set_language(l10n::Language::English);
        sequence = four_tracks();
        input.palette = &palette();
        input.measure = fixed_measure();
        input.selection = &selection;
        input.missing_media = &missing;
        input.width = 900;
        input.height = 300;
        // One second is 50 pixels wide and the lanes begin at 216, which puts 2 s at 316 and 4 s
        // at 416.
        input.view.zoom = 50;
        input.view.width = viewport_width(900);
        input.playhead = r(1000);  // out of view unless a test moves it
    }

    // Hands back the fixture's single list, which the next call overwrites. A test that needs the
    // earlier result has to copy it.
    const PaintList& build() {
        input.sequence = &sequence;
        build_paint_list(input, list);
        return list;
    }
    // Floats are compared exactly, so callers use positions that come out exact. Matches keep
    // painting order: for a clip, the body comes first and the stripe second.
    std::vector<FillShape> fills_at(float x, float y) const {
        std::vector<FillShape> out;
        for (const TimelineShape& s : list.shapes)
            if (const auto* f = std::get_if<FillShape>(&s); f && f->rect.x == x && f->rect.y == y)
                out.push_back(*f);
        return out;
    }
    // The pointers lead into list.texts and go stale with the next build().
    std::vector<const TextEntry*> texts(TextKind kind) const {
        std::vector<const TextEntry*> out;
        for (const TextEntry& t : list.texts)
            if (t.kind == kind)
                out.push_back(&t);
        return out;
    }
    // Null when no such text exists, which lets tests assert that a label was dropped.
    const TextEntry* text(TextKind kind, std::string_view s) const {
        for (const TextEntry* t : texts(kind))
            if (t->text == s)
                return t;
        return nullptr;
    }

    Sequence sequence;
    history::Selection selection;
    std::unordered_set<uint64_t> missing;
    PaintInput input;
    PaintList list;
};

TEST(PaintPrepare, ViewportWidthFitAndClamp) {
    Sequence s = four_tracks();
    tab::TimelineView view;
    // Far beyond the content: the lanes fit into the assumed height, so the clamp has to bring it
    // back to 0.
    view.vertical_scroll = 500;
    prepare_view(view, s, false, std::nullopt);
    EXPECT_EQ(view.width, 984.0f);  // 1200 assumed
    EXPECT_FALSE(view.fitted);      // never before the area is measured
    EXPECT_EQ(view.vertical_scroll, 0.0f);
    prepare_view(view, s, false, Rect{0, 0, 900, 300});
    EXPECT_EQ(view.width, 684.0f);
    EXPECT_TRUE(view.fitted);
    EXPECT_NEAR(view.zoom, 684 / 31.5, 1e-9);
    view.zoom = 3;
    prepare_view(view, s, false, Rect{0, 0, 250, 300});
    // Beside the 216-pixel header only 34 pixels remain, and the viewport width is held at 50.
    EXPECT_EQ(view.width, 50.0f);
    EXPECT_EQ(view.zoom, 3.0);  // once per tab
}

TEST(PaintRuler, StepsAndLabels) {
    // The four cases cover the table's middle, both ends and the fallback: 5 s is 100 pixels at
    // zoom 20, 0.04 s is exactly 80 at 2000 and still accepted, 300 s is 150 at 0.5, and at 0.02
    // even 1800 s is only 36.
    EXPECT_EQ(tick_step(20), 5.0);
    EXPECT_EQ(tick_step(2000), 0.04);
    EXPECT_EQ(tick_step(0.5), 300.0);
    EXPECT_EQ(tick_step(0.02), 3600.0);
    struct Case {
        double seconds, step;
        const char* label;
    };
    // 3723 is one hour, two minutes and three seconds. The last two cases check rounding to a
    // tenth: 0.04 s is 0.4 tenths and falls to 0, while 0.08 s is 0.8 tenths and rises to 1.
    for (Case c : {Case{0, 1, "0:00"}, Case{65, 5, "1:05"}, Case{3723, 60, "1:02:03"}, Case{1.5, 0.5, "0:01.5"},
                   Case{0.04, 0.04, "0:00.0"}, Case{0.08, 0.04, "0:00.1"}})
        EXPECT_EQ(tick_label(c.seconds, c.step), c.label) << c.seconds;
}

TEST_F(PaintListTest, TickLabelsAvoidThePlayheadPill) {
    build();
    const TextEntry* zero = text(TextKind::TickLabel, "0:00");
    ASSERT_TRUE(zero);
    // The label stands 4 pixels right of its tick at 216.
    EXPECT_EQ(zero->left, 220);
    EXPECT_EQ(fills_at(216, 24).size(), 1u);
    // Ticks every 2 s at zoom 50 (100 px); the playhead at 4.2 s has a pill over the 4 s label.
    input.playhead = r(21, 5);
    build();
    // The playhead is at 426 and the pill's reach is 377.5 to 474.5. The 4 s label would start at
    // 420, inside it, while the 2 s label ends at 348 and stays.
    EXPECT_FALSE(text(TextKind::TickLabel, "0:04"));
    EXPECT_TRUE(text(TextKind::TickLabel, "0:02"));
    EXPECT_EQ(fills_at(416, 24).size(), 1u);  // the tick itself stays
    const auto pill = texts(TextKind::PlayheadTime);
    ASSERT_EQ(pill.size(), 1u);
    EXPECT_EQ(pill[0]->text, "00:00:04:05");
    EXPECT_TRUE(pill[0]->mono);
}

TEST_F(PaintListTest, PlayheadPillStaysWholeBesideTheHeadersAndTheEdge) {
    // "00:00:00:00" is 77 px wide here, so its pill is 89 px: 44.5 px each side of its centre.
    struct Case {
        document::time::Rational time;
        float line, centre;
    };
    // The cases are the left edge, open space and the last visible column. Only the first and last
    // pills are pushed inward, to 260.5 and 855.5.
    for (Case c : {Case{r(0), 216, 216 + 44.5f}, Case{r(10), 716, 716}, Case{r(1366, 100), 899, 900 - 44.5f}}) {
        input.playhead = c.time;
        build();
        const auto pill = texts(TextKind::PlayheadTime);
        ASSERT_EQ(pill.size(), 1u) << c.line;
        // Adding 60 gets from the left of the 120-pixel text box back to its centre.
        EXPECT_FLOAT_EQ(pill[0]->left + 60, c.centre) << c.line;
        // The line is 2 pixels wide around the playhead, so its corner is one pixel to the left.
        EXPECT_EQ(fills_at(c.line - 1, 24).size(), 1u) << "the line stays at the playhead " << c.line;
    }
}

TEST_F(PaintListTest, ClipBodiesStripesDimmingAndSelection) {
    // Its 1 pixel less the 2-pixel gap would be negative, which is what the minimum width is for.
    Clip narrow = clip(31, r(2), r(1, 50));  // 1 px at zoom 50
    Clip off = clip(32, r(4), r(2));
    off.enabled = false;
    video_track(sequence, 0).clips = make_shared_list(std::vector<Clip>{narrow, off});
    Clip on_muted = clip(41, r(0), r(2));
    audio_track(sequence, 0).muted = true;
    audio_track(sequence, 0).clips = make_shared_list(std::vector<Clip>{on_muted});
    selection.clips = {32};
    build();
    // The ruler's 30, the first lane's 60, and the 5-pixel inset of a clip body.
    const float v1_top = 30 + 60 + 5;  // V1 is the second lane
    const auto narrow_fills = fills_at(316, v1_top);
    // Body and stripe share a corner, so both are found here; the stripe is told apart by its
    // height of 3.
    ASSERT_EQ(narrow_fills.size(), 2u);
    for (const FillShape& f : narrow_fills)
        EXPECT_EQ(f.rect.width, 2.0f);
    EXPECT_EQ(narrow_fills[1].rect.height, 3.0f);

    // Holds the label colour's alpha, not a hue, because dimming multiplies whatever alpha the
    // palette gives.
    const float blue = ui::palette::label_color(0).a;
    const auto off_fills = fills_at(416, v1_top);
    ASSERT_EQ(off_fills.size(), 2u);
    // The body is 0.24 * 0.45 = 0.108 of that alpha, the stripe 0.45 of it.
    EXPECT_NEAR(off_fills[0].color.a, blue * 0.108f, 1e-6);
    EXPECT_NEAR(off_fills[1].color.a, blue * 0.45f, 1e-6);
    const auto muted_fills = fills_at(216, 30 + 120 + 5);
    ASSERT_EQ(muted_fills.size(), 2u);
    EXPECT_NEAR(muted_fills[0].color.a, 0.108f, 1e-6);

    bool outlined = false;
    for (const TimelineShape& s : list.shapes)
        if (const auto* o = std::get_if<OutlineShape>(&s)) {
            // The selected clip starts at 416 and its body is 98 wide and 50 high. The outline
            // stands one pixel outside on each side, giving 415, 100 and 52.
            EXPECT_EQ(o->rect, (Rect{415, v1_top - 1, 100, 52}));
            EXPECT_EQ(o->color, colour(palette(), Colour::selection));
            outlined = true;
        }
    EXPECT_TRUE(outlined);
}

TEST_F(PaintListTest, ClipLabels) {
    Clip fast = clip(31, r(0), r(4));
    fast.name = "Run";
    fast.speed.ratio = 2;
    Clip back = clip(32, r(4), r(4));
    back.name = "Back";
    back.speed.reverse = true;
    back.source = ClipSource::media(99);
    video_track(sequence, 0).clips = make_shared_list(std::vector<Clip>{fast});
    audio_track(sequence, 0).clips = make_shared_list(std::vector<Clip>{back});
    // Matches the media id given to the sound clip above, so its name gains "(missing)" and its
    // colours change.
    missing = {99};
    build();
    const TextEntry* run = text(TextKind::ClipLabel, "Run  200%");
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->bold);
    EXPECT_EQ(run->pill, (Hsla{0, 0, 0, 0.5f}));
    // Four seconds are 200 pixels, less 6 at either end.
    EXPECT_EQ(run->max_width, 200 - 12.0f);
    const TextEntry* gone = text(TextKind::ClipLabel, "Back  backwards  (missing)");
    ASSERT_TRUE(gone);
    // Missing media on a sound lane takes the warning colour and no pill, unlike a name on a video
    // lane.
    EXPECT_FALSE(gone->pill);
    EXPECT_EQ(gone->color, colour(palette(), Colour::warning));
    // The faint colour replaces the track's label colour, at the full 0.24 because the clip is
    // enabled and its track is not muted.
    EXPECT_EQ(fills_at(416, 30 + 120 + 5)[0].color, with_alpha(colour(palette(), Colour::faint_text), 0.24f));
}

TEST(PaintMarkers, ColourText) {
    struct Case {
        const char* text;
        std::optional<uint32_t> rgb;
    };
    // "80e0a800" loses its top byte, "1ffffffff" exceeds 32 bits and "ff " fails on its trailing
    // space. The empty text, "#" and "+" have no digits left once the prefix is gone.
    for (Case c : {Case{"#e0a800", 0xe0a800}, Case{"##+ff", 0xff}, Case{"80e0a800", 0xe0a800}, Case{"sunset", {}},
                   Case{"", {}}, Case{"#", {}}, Case{"+", {}}, Case{"1ffffffff", {}}, Case{"ff ", {}}})
        EXPECT_EQ(marker_rgb(c.text), c.rgb) << c.text;
}

TEST_F(PaintListTest, MarkersFlagsAndNamesBesideThePlayhead) {
    document::Marker amber{1, r(2), r(0), "Amber", "", "#e0a800"};
    document::Marker plain{2, r(6), r(0), "Plain", "", std::nullopt};
    sequence.markers = make_shared_list(std::vector<document::Marker>{amber, plain});
    build();
    int flags = 0;
    for (const TimelineShape& s : list.shapes)
        if (const auto* p = std::get_if<PolygonShape>(&s); p && p->points.size() == 5) {
            const Hsla want = flags == 0 ? ui::palette::label_color(4) : ui::palette::label_color(5);
            // Compared with a tolerance because the amber colour goes from RGB to HSL and does not
            // come back bit for bit.
            EXPECT_NEAR(p->color.h, want.h, 1e-3);
            EXPECT_NEAR(p->color.l, want.l, 1e-3);
            ++flags;
        }
    EXPECT_EQ(flags, 2);
    // The playhead is out of view here, so nothing shortens the name.
    EXPECT_EQ(text(TextKind::MarkerName, "Amber")->max_width, 140.0f);

    // The pill is 11 characters of 7 px plus 20 wide around the playhead: PL = px - 48.5.
    // Marker at x 316, name from 324: a playhead at 4 s (x 416) leaves 416 - 48.5 - 4 - 324 = 39.5.
    input.playhead = r(4);
    build();
    EXPECT_FLOAT_EQ(*text(TextKind::MarkerName, "Amber")->max_width, 39.5f);
    // At 3.7 s (x 401) only 24.5 would remain; at 3.68 s (x 400) 23.5: hidden.
    input.playhead = r(368, 100);
    build();
    EXPECT_FALSE(text(TextKind::MarkerName, "Amber"));
}

TEST_F(PaintListTest, InOutShading) {
    input.view.start = 10;
    sequence.in_out = document::time::TimeRange{r(2), r(5)};  // ends at 7 s, left of the lanes
    build();
    // With the view starting at 10 s, the end at 7 s falls at 66, left of the lanes' edge at 216,
    // so no band is drawn.
    EXPECT_TRUE(fills_at(216, 22).empty());
    // Reaches past both sides of the view, so the band must be cut to the lanes, from 216 to 900.
    sequence.in_out = document::time::TimeRange{r(0), r(1000)};
    build();
    const auto band = fills_at(216, 22);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].rect.width, 900 - 216.0f);
    const auto shade = fills_at(216, 30);
    // The shading over the lanes starts right below the ruler at the same x as the band.
    ASSERT_EQ(shade.size(), 1u);
    EXPECT_EQ(shade[0].color, colour(palette(), Colour::highlight));
}

TEST_F(PaintListTest, EmptyHintAndCaptionsRow) {
    build();
    ASSERT_EQ(texts(TextKind::EmptyHint).size(), 1u);
    EXPECT_EQ(texts(TextKind::Icon)[0]->text, "icons/upload.svg");
    EXPECT_EQ(list.lanes.size(), 4u);

    // One clip on any track is enough to remove the hint, here the second video track.
    video_track(sequence, 1).clips = make_shared_list(std::vector<Clip>{clip(31, r(0), r(1))});
    sequence.captions = make_shared_list(std::vector<document::Caption>{{r(1), r(3), "Two\nlines", std::nullopt}});
    build();
    EXPECT_TRUE(texts(TextKind::EmptyHint).empty());
    // The captions add a row of their own above the four tracks, even outside the captions
    // workspace.
    ASSERT_EQ(list.lanes.size(), 5u);
    EXPECT_EQ(list.lanes[0].kind, LaneKind::Captions);
    const TextEntry* caption = text(TextKind::CaptionText, "Two lines");
    ASSERT_TRUE(caption);
    // The caption starts at 1 s, so at 266, plus 6 of margin.
    EXPECT_EQ(caption->left, 272);
    EXPECT_EQ(caption->max_width, 100 - 12.0f);
}

TEST_F(PaintListTest, MarqueeSnapLineAndTransitions) {
    // Dragged up and to the left, so both the corner and the size must be normalised.
    tab::DragState::Marquee m{500, 200, 300, 100};
    input.marquee = m;
    input.snap = r(3);
    document::Transition t;
    t.id = 5;
    t.at = r(4);
    t.duration = r(1);
    video_track(sequence, 0).clips =
        make_shared_list(std::vector<Clip>{clip(31, r(0), r(4)), clip(32, r(4), r(4))});
    video_track(sequence, 0).transitions = make_shared_list(std::vector<document::Transition>{t});
    selection.transition = 5;
    build();
    const auto box = fills_at(300, 100);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].rect, (Rect{300, 100, 200, 100}));
    EXPECT_EQ(fills_at(366, 30).size(), 1u);  // snap line at 3 s
    // The transition of 1 s is centred on the cut at 4 s, so it begins at 216 + 175 = 391.
    const auto span = fills_at(391, 95);      // 3.5 s to 4.5 s
    ASSERT_EQ(span.size(), 1u);
    EXPECT_EQ(span[0].rect.width, 50.0f);
    EXPECT_EQ(span[0].color, colour(palette(), Colour::transition));
    // With clips present the empty hint's icon is gone, which makes the transition's badge the
    // first icon.
    EXPECT_EQ(texts(TextKind::Icon)[0]->text, "icons/blend.svg");
}

// Only what changed is painted again, and all that changed is: a moved playhead repaints its old
// and new strip (and the time pill's row), a selected clip its box, a list of another make-up all.
TEST_F(PaintListTest, ChangedAreasCoverEveryDifferenceAndNothingElse) {
    Clip first = clip(31, r(1), r(2));
    Clip second = clip(32, r(5), r(2));
    video_track(sequence, 0).clips = make_shared_list(std::vector<Clip>{first, second});
    const auto within = [](const Rect& inner, const Rect& outer) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    };
    const auto covered = [&](const Rect& shape, const std::vector<Rect>& areas) {
        return std::ranges::any_of(areas, [&](const Rect& a) { return within(shape, a); });
    };

    input.playhead = r(43, 10);
    // A copy is essential: build() returns the shared list, and holding a reference would compare
    // it with itself.
    const PaintList before = build();
    // The same input gives an empty set of areas, which is different from no value at all.
    EXPECT_EQ(changed_areas(before, build(), 900), std::vector<Rect>{});

    // The move is from 431 to 451. The pill hides the same tick label at both places, so the lists
    // keep equal lengths and can be compared entry by entry.
    input.playhead = r(47, 10);
    build();
    const auto moved = changed_areas(before, list, 900);
    ASSERT_TRUE(moved.has_value());
    ASSERT_FALSE(moved->empty());
    float strip_area = 0;
    for (const Rect& a : *moved) {
        // Skips the pill's row, 16 pixels plus 2 of margin above and below, and with it the
        // playhead's small triangular head. What remains are the long playhead lines, 6 pixels
        // wide with margins.
        if (a.height <= 20 + 4)
            continue;  // the ruler's row of the time pill
        EXPECT_LE(a.width, 20.0f) << "a playhead strip, not " << a.x << " +" << a.width;
        strip_area += a.width * a.height;
    }
    // Makes sure the loop really met a playhead strip and did not pass by skipping everything.
    EXPECT_GT(strip_area, 0.0f);
    // The other half of the promise: each shape that changed lies inside some area, in its old
    // place and in its new one.
    for (size_t i = 0; i < list.shapes.size(); ++i) {
        if (!(list.shapes[i] == before.shapes[i])) {
            EXPECT_TRUE(covered(paint_bounds(list.shapes[i]), *moved) && covered(paint_bounds(before.shapes[i]), *moved));
        }
    }

    const PaintList enabled = list;
    // Disabling alters only the alpha of the body and stripe. No entry is added or removed, so the
    // comparison still works.
    second.enabled = false;
    video_track(sequence, 0).clips = make_shared_list(std::vector<Clip>{first, second});
    build();
    const auto dimmed = changed_areas(enabled, list, 900);
    ASSERT_TRUE(dimmed.has_value());
    // The box is the clip's 100 pixels by its lane's 60, widened by the 2-pixel paint margin on
    // each side.
    const Rect second_box{466 - 2, 30 + 60 - 2, 100 + 4, 60 + 4};  // 5 s at zoom 50 beside the headers, on V1
    ASSERT_FALSE(dimmed->empty());
    for (const Rect& a : *dimmed)
        EXPECT_TRUE(within(a, second_box)) << "only the dimmed clip: " << a.x << " +" << a.width;

    // Selecting adds an outline to the shapes, so the lengths differ and no partial repaint is
    // offered.
    selection.clips = {32};
    build();
    EXPECT_FALSE(changed_areas(enabled, list, 900).has_value()) << "an outline more: everything";
}

}  // namespace
}  // namespace tavel_app::editor::timeline
