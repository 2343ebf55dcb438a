/*
 * Drives clip, title and monitor-drag edits through core() and reads the result back from the
 * stored document, the undo step count, the step label, the toasts and the refusals. The fixtures
 * open small documents whose clips the tests address by id, with a locked second video track for
 * the refusal paths. Where a test needs a state such as existing keyframes, it edits a copy of the
 * document and records that as a "setup" step before calling the core. Time matters: later() moves
 * the clock, slider edits 100 apart fold into one step, and gaps of 1000 keep unrelated steps
 * apart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/command_fixture.h"
#include "tavel_app/editor/tab/recording.h"

namespace tavel_app::editor::core::testing {
namespace {

using document::Param;
using document::ParamValue;
using ops::ClipSetting;

class ClipSettings : public CommandTest {
  protected:
    // Clip 10 on V1 at 2 s for 4 s, clip 11 on the locked V2, sound clip 20 on A1 for 30 s.
    void open_clips() {
        // Clip 10 covers 2 s to 6 s of the sequence, while the times passed to the setting calls
        // are offsets from the clip's start, so offset 4 is its end.
        open(document_with({track(1, {media_clip(10, r(2), r(4))}), track(2, {media_clip(11, r(0), r(4))}, TrackKind::video, true)},
                           {audio_track(3, {media_clip(20, r(0), r(30), 102)})}));
    }
    // Looks the clip up anew on each call, so a check after an edit sees the current document. The
    // id must exist, since the result is dereferenced directly.
    const document::Clip& clip(uint64_t id) { return *commands::find_clip(active_of(doc()), id); }
    // Gives the latest toast, or an empty string when there was none. Reading it does not remove
    // it from the list.
    const std::string toast() { return dialogs.toasts.empty() ? std::string() : dialogs.toasts.back(); }
};

// Builds a parameter with linear keys laid over a fixed value. It serves both as setup and as the
// expected value, so comparing against it checks the keys, their easing and the fixed value under
// them together.
Param animated(std::vector<std::pair<Rational, double>> keys, double fixed = 100) {
    Param p = Param::constant(ParamValue::number(fixed));
    for (auto& [t, v] : keys) p.set_key(commands::linear_keyframe(t, ParamValue::number(v)));
    return p;
}

// No document is opened first, so there is no active tab. The six edits before the toast check
// return silently, and comparing the whole toast list at the end proves that the keyframe toggle
// adds exactly one message.
TEST_F(ClipSettings, WithoutATabOnlyTheSettingKeyframeSpeaks) {
    core().set_clip_setting_at(10, ClipSetting::Zoom, 150, r(0));
    core().set_clip_fade(10, false, 1);
    core().set_clip_size(10, 100);
    core().add_slow_zoom(10);
    core().toggle_position_keyframe(10, r(0));
    core().set_clip_crop_edge(10, 0, 5);
    EXPECT_TRUE(dialogs.toasts.empty());
    core().toggle_setting_keyframe(10, ClipSetting::Zoom, r(0));
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"The playhead is not inside the clip."});
}

// A parameter without keys has its fixed value replaced, while one with keys gets a key at the
// given offset and keeps its fixed value.
TEST_F(ClipSettings, ADragOfASettingIsOneMergedStepAndKeysWhereAnimated) {
    open_clips();
    const size_t before = steps();
    for (double v : {110.0, 130.0, 150.0}) {
        core().set_clip_setting_at(10, ClipSetting::Zoom, v, r(1));
        later(100);
    }
    // Three values sent 100 apart leave one step, so a single undo takes back the whole drag.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(label(), "Clip setting");
    EXPECT_EQ(clip(10).transform->scale, Param::constant(ParamValue::number(150)));

    // On a key it is replaced, between keys one goes in; the fixed value stays.
    struct Case {
        const char* name;
        Rational at;
        std::vector<std::pair<Rational, double>> keys;
    };
    // Setting 40 at offset 2 hits the existing key and replaces its 100. At offset 1 there is no
    // key, so a fourth one goes in between 0 and 2 and the others stay as they were.
    const Case cases[] = {{"on a key", r(2), {{r(0), 100}, {r(2), 40}, {r(4), 120}}},
                          {"between keys", r(1), {{r(0), 100}, {r(1), 40}, {r(2), 100}, {r(4), 120}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The gap keeps this case's setup from following closely on the previous edit, as close
        // edits can merge.
        later(1000);
        Document d = doc();
        // The fixed value 77 differs from every key and from the new 40, so the comparison would
        // show if the edit touched it.
        commands::clip_for_edit(*commands::active_sequence_for_edit(d), 10)->transform.make_writable().opacity =
            animated({{r(0), 100}, {r(2), 100}, {r(4), 120}}, 77);
        ASSERT_TRUE(tab::history_record_step(active(), "setup", d, active().selection, now));
        later(1000);
        core().set_clip_setting_at(10, ClipSetting::Opacity, 40, c.at);
        EXPECT_EQ(clip(10).transform->opacity, animated(c.keys, 77));
    }
}

TEST_F(ClipSettings, KeyframeTogglesByPlayheadAndOffset) {
    open_clips();
    // The slider row's toggle: the last frame of the clip works, its end does not.
    editor.active_tab()->playhead = r(6) - r(1, 25);
    // The playhead is at 5.96 s, one twenty-fifth of a second before the clip's end, which is
    // offset 3.96 in a clip starting at 2 s.
    core().toggle_setting_keyframe(10, ClipSetting::Zoom, r(4) - r(1, 25));
    EXPECT_EQ(label(), "Keyframe");
    ASSERT_EQ(clip(10).transform->scale.keys.size(), 1u);
    const size_t before = steps();
    // The clip's range is half open: 2 + 4 = 6 s already lies outside. The toggle answers with a
    // toast alone, adding neither a step nor a refusal.
    editor.active_tab()->playhead = r(6);
    core().toggle_setting_keyframe(10, ClipSetting::Zoom, r(4));
    EXPECT_EQ(toast(), "The playhead is not inside the clip.");
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(refusals().empty());

    // The position buttons key at the clamped offset wherever the playhead is.
    editor.active_tab()->playhead = r(0);
    // The playhead at 0 is before the clip and 20 is after it, yet these edits go through, because
    // they rely on the offset passed in and not on the playhead.
    core().toggle_position_keyframe(10, r(0));
    editor.active_tab()->playhead = r(20);
    core().set_clip_position(10, 0, 300, r(0));
    later(1000);
    // Axis 1 changes y alone. No key exists at offset 4, so one is added with x taken from the
    // curve there, 300, giving (300, 50).
    core().set_clip_position(10, 1, 50, r(4));
    const Param& position = clip(10).transform->position;
    ASSERT_EQ(position.keys.size(), 2u);
    EXPECT_EQ(position.keys[0].time, r(0));
    EXPECT_EQ(position.keys[0].value, ParamValue::point(300, 0));
    EXPECT_EQ(position.keys[1].time, r(4));
    EXPECT_EQ(position.keys[1].value, ParamValue::point(300, 50));
    EXPECT_EQ(position.keys[1].ease_in, (document::Ease{0.3333333333333333, 1}));

    // Off keeps the value at the time as the fixed value and drops every key.
    core().toggle_position_keyframe(10, r(2));
    // Offset 2 is halfway between (300, 0) and (300, 50), so the fixed value becomes (300, 25).
    EXPECT_EQ(clip(10).transform->position, Param::constant(ParamValue::point(300, 25)));
}

// A position holding a plain number has no axes to keep, so the edit starts from (0, 0): setting x
// to 12 gives (12, 0) and the 7 disappears.
TEST_F(ClipSettings, PositionAxisOnAnythingButAPointStartsFromTheCentre) {
    open_clips();
    Document d = doc();
    commands::clip_for_edit(*commands::active_sequence_for_edit(d), 10)->transform.make_writable().position =
        Param::constant(ParamValue::number(7));
    ASSERT_TRUE(tab::history_record_step(active(), "setup", d, active().selection, now));
    later(1000);
    core().set_clip_position(10, 0, 12, r(0));
    EXPECT_EQ(clip(10).transform->position.value, ParamValue::point(12, 0));
    EXPECT_EQ(label(), "Position");
}

TEST_F(ClipSettings, FadesCropSizeAndSlowZoom) {
    open_clips();
    // Fade lengths are stored as exact fractions rounded to a thousandth of a second, so 0.12345
    // becomes 123/1000. Negative and NaN input both end as zero.
    const std::pair<double, Rational> fades[] = {{-2, r(0)}, {0.12345, r(123, 1000)}, {NAN, r(0)}};
    for (const auto& [seconds, stored] : fades) {
        core().set_clip_fade(20, false, seconds);
        EXPECT_EQ(clip(20).audio->fade_in, stored) << seconds;
    }
    // A fade of 40 s is stored unchanged although the clip lasts 30 s, so the setter does not cap
    // it at the clip's length.
    core().set_clip_fade(20, true, 40);
    EXPECT_EQ(clip(20).audio->fade_out, r(40));
    EXPECT_EQ(label(), "Fade");

    later(1000);
    const size_t before = steps();
    for (double v : {5.0, 10.0, 15.0}) {
        core().set_clip_crop_edge(10, 2, v);
        later(100);
    }
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(label(), "Cut off edges");
    // Only the edge at index 2 changes; the other three keep their zeros.
    EXPECT_EQ(clip(10).transform->crop, (std::array<double, 4>{0, 0, 15, 0}));

    // Fit on an animated clip leaves both fixed.
    Document d = doc();
    document::Clip& c = *commands::clip_for_edit(*commands::active_sequence_for_edit(d), 10);
    c.transform.make_writable().scale = animated({{r(0), 100}, {r(2), 140}});
    c.transform.make_writable().position.set_key(commands::linear_keyframe(r(1), ParamValue::point(5, 5)));
    ASSERT_TRUE(tab::history_record_step(active(), "setup", d, active().selection, now));
    // Choice 0 needs no fill scale and gives 100, so the optional can be dereferenced even with
    // std::nullopt passed in. The size edit then drops the keys of both scale and position and
    // puts the position back at (0, 0).
    core().set_clip_size(10, *ops::fit_choice_scale(0, std::nullopt));
    EXPECT_EQ(label(), "Size");
    EXPECT_EQ(clip(10).transform->scale, Param::constant(ParamValue::number(100)));
    EXPECT_EQ(clip(10).transform->position, Param::constant(ParamValue::point(0, 0)));

    // The slow zoom replaces every earlier key.
    core().add_slow_zoom(10);
    EXPECT_EQ(label(), "Slow zoom");
    // The zoom runs from 100 at the clip's start to 115 at its end, offset 4, over a fixed value
    // of 100.
    EXPECT_EQ(clip(10).transform->scale, animated({{r(0), 100}, {r(4), 115}}));
}

// Choice 0 gives 100 whatever the fill scale is, and choice 1 passes the fill scale through, so it
// has no answer without one. Index 2 and the out-of-range 9 give no scale.
TEST(FitChoice, FitFillAndTheRest) {
    EXPECT_EQ(ops::fit_choice_scale(0, 133.33), 100.0);
    EXPECT_EQ(ops::fit_choice_scale(1, 133.33), 133.33);
    EXPECT_EQ(ops::fit_choice_scale(1, std::nullopt), std::nullopt);
    EXPECT_EQ(ops::fit_choice_scale(2, 133.33), std::nullopt);
    EXPECT_EQ(ops::fit_choice_scale(9, 133.33), std::nullopt);
}

TEST_F(ClipSettings, MirrorMuteReverseSpeedAndBlend) {
    open_clips();
    // The flag picks the axis, false for horizontal and true for vertical, and flipping one leaves
    // the other as it was.
    core().toggle_clip_flip(10, false);
    core().toggle_clip_flip(10, true);
    EXPECT_TRUE(clip(10).transform->flip_h);
    EXPECT_TRUE(clip(10).transform->flip_v);
    EXPECT_EQ(label(), "Mirror");
    core().set_clip_mute(20, true);
    EXPECT_TRUE(clip(20).audio->mute);
    EXPECT_EQ(label(), "Clip setting");
    core().set_speed_preset(10, 2);
    EXPECT_EQ(clip(10).speed.ratio, 2);
    // Double speed plays the same 4 s of material in 2 s.
    EXPECT_EQ(clip(10).duration, r(2));
    EXPECT_EQ(label(), "Speed");
    core().set_clip_reverse(10, true);
    EXPECT_TRUE(clip(10).speed.reverse);
    // Reversing keeps the ratio of 2 set just before.
    EXPECT_EQ(clip(10).speed.ratio, 2);
    core().set_blend_mode(10, 3);
    EXPECT_EQ(clip(10).blend, document::ClipBlend::overlay);
    EXPECT_EQ(label(), "Blend");
}

TEST_F(ClipSettings, QuickSpeedChoicesReadTheRipplePreferenceAndLeaveTheGuideAlone) {
    // Clip 10 at 2 s for 4 s with clip 12 right behind it, clip 11 on the locked V2.
    auto opened = [&] {
        open(document_with({track(1, {media_clip(10, r(2), r(4)), media_clip(12, r(6), r(2))}),
                            track(2, {media_clip(11, r(0), r(4))}, TrackKind::video, true)},
                           {}));
    };
    struct Case {
        bool ripple;
        Rational length;
        Rational neighbour;
    };
    // Half speed needs 4 / 0.5 = 8 s. With ripple, clip 10 takes them and pushes clip 12 from 6 s
    // to 10 s. Without it, clip 12 stays at 6 s and clip 10 keeps its 4 s.
    for (const Case& c : {Case{true, r(8), r(10)}, Case{false, r(4), r(6)}}) {
        settings.ripple_speed = c.ripple;
        opened();
        // Reversing first gives the later check meaning: the preset has to turn reverse off again,
        // not just leave it off.
        core().set_clip_reverse(10, true);
        tour.clear();
        core().set_speed_preset(10, 0);
        EXPECT_EQ(clip(10).speed.ratio, 0.5) << c.ripple;
        EXPECT_EQ(clip(10).duration, c.length) << c.ripple;
        EXPECT_EQ(clip(12).start, c.neighbour) << c.ripple;
        // The quick choices play forwards with voices kept natural.
        EXPECT_FALSE(clip(10).speed.reverse);
        EXPECT_TRUE(clip(10).speed.keep_pitch);
        EXPECT_EQ(label(), "Speed");
        EXPECT_TRUE(tour.empty()) << "only the sheet reports the guide's speed step";
    }
    const size_t before = steps();
    // A speed change on the locked track counts as a refusal as well as showing the toast, but
    // adds no step.
    core().set_speed_preset(11, 2);
    EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
    EXPECT_EQ(refusals().size(), 1u);
    EXPECT_EQ(steps(), before);
    // Custom is the sheet, which needs a selected clip.
    core().set_speed_preset(10, 3);
    EXPECT_EQ(toast(), "Select a clip first.");
}

// Both groups show the same toast on a locked track and differ in the refusal list: the merged
// slider edits leave it empty, while the one-shot edits add one entry each.
TEST_F(ClipSettings, ALockedTrackOrAGoneClipChangesNothing) {
    open_clips();
    const size_t before = steps();
    const std::vector<std::function<void()>> merged = {
        [&] { core().set_clip_setting_at(11, ClipSetting::Zoom, 150, r(0)); },
        [&] { core().set_clip_fade(11, true, 1); },
        [&] { core().set_clip_crop_edge(11, 1, 10); },
        [&] { core().set_clip_position(11, 0, 10, r(0)); },
    };
    const std::vector<std::function<void()>> recorded = {
        [&] { core().set_clip_size(11, 100); },
        [&] { core().add_slow_zoom(11); },
        [&] { core().toggle_position_keyframe(11, r(0)); },
        [&] { core().toggle_clip_flip(11, false); },
        [&] { core().set_clip_mute(11, true); },
    };
    for (const auto& step : merged) {
        step();
        EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
    }
    EXPECT_TRUE(refusals().empty());
    for (const auto& step : recorded) {
        step();
        EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
    }
    EXPECT_EQ(refusals().size(), recorded.size());
    EXPECT_EQ(steps(), before);
    // No clip has id 99, and a missing clip gets a different message from a locked one.
    core().set_clip_setting_at(99, ClipSetting::Zoom, 150, r(0));
    EXPECT_EQ(toast(), "There is nothing to change.");
    // Clip 11 covers 0 s to 4 s, so the playhead is inside it and the answer must come from the
    // lock, not from the playhead check.
    editor.active_tab()->playhead = r(1);
    core().toggle_setting_keyframe(11, ClipSetting::Zoom, r(1));
    EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
    EXPECT_EQ(steps(), before);
}

// --- titles

class Titles : public ClipSettings {
  protected:
    // Title 40 on V1 from 10 s for 4 s; a media clip 41 after it; the locked V2 holds title 42.
    void open_titles(document::TitleSpec spec = document::default_title_spec()) {
        // The Windows line ending checks that a name taken from the first line ends before the
        // carriage return.
        spec.text = "Hello there\r\nsecond line";
        Clip title = Clip::make(40, ClipSource::title(spec.to_json()), r(10), r(4));
        // A name unlike the text lets the tests tell whether an edit renamed the clip.
        title.name = "Old name";
        Clip locked = Clip::make(42, ClipSource::title(spec.to_json()), r(0), r(4));
        open(document_with({track(1, {title, media_clip(41, r(20), r(4))}), track(2, {locked}, TrackKind::video, true)},
                           {}));
    }
    // Parses the title's stored fields again on each call. The id must belong to a title clip, as
    // the result of as_title() is dereferenced.
    document::TitleSpec spec(uint64_t id = 40) { return document::TitleSpec::from_json(clip(id).source.as_title()->fields); }
};

TEST_F(Titles, ASizeDragIsOneStepAndRenamesTheClip) {
    open_titles();
    const size_t before = steps();
    for (double v : {100.0, 120.0, 140.0}) {
        core().set_title_number(40, ops::TitleNumber::Size, v);
        later(100);
    }
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(label(), "Title look");
    EXPECT_EQ(spec().size, 140);
    // A size edit does not touch the text, yet the clip takes the name of its first line.
    EXPECT_EQ(clip(40).name, "Hello there");
}

TEST_F(Titles, AnEmptyFirstLineKeepsTheName) {
    open_titles();
    core().set_title_text(40, "\nbelow");
    EXPECT_EQ(label(), "Title text");
    EXPECT_EQ(clip(40).name, "Old name");
    EXPECT_EQ(spec().text, "\nbelow");
    later(1000);
    // A colour edit goes by the same naming rule, so the empty first line still leaves the old
    // name.
    core().set_title_colour(40, ops::TitleColourRow::Text, {0.88f, 0.2f, 0.17f, 1});
    EXPECT_EQ(clip(40).name, "Old name");
}

TEST_F(Titles, FieldsTakeTheControlsValues) {
    document::TitleSpec start = document::default_title_spec();
    start.box_color = {0, 0, 0, 0.5f};
    open_titles(start);
    // The colour row sets red, green and blue but not opacity: the alpha of 1 passed in is dropped
    // and the box keeps its 0.5.
    core().set_title_colour(40, ops::TitleColourRow::Box, {0.88f, 0.2f, 0.17f, 1});
    EXPECT_EQ(spec().box_color, (document::TitleSpec::Color{0.88f, 0.2f, 0.17f, 0.5f}));
    // Opacity arrives in percent and is limited to 100, so 250 is stored as 1 and 30 as 0.3. The
    // position fields use percent too: 25 becomes 0.25.
    core().set_title_number(40, ops::TitleNumber::BoxOpacity, 250);
    EXPECT_EQ(spec().box_color, (document::TitleSpec::Color{0.88f, 0.2f, 0.17f, 1}));
    core().set_title_number(40, ops::TitleNumber::BoxOpacity, 30);
    EXPECT_FLOAT_EQ(spec().box_color[3], 0.3f);
    EXPECT_FLOAT_EQ(spec().box_color[0], 0.88f);
    core().set_title_number(40, ops::TitleNumber::X, 100);
    EXPECT_EQ(spec().x, 1.0);
    core().set_title_number(40, ops::TitleNumber::Y, 25);
    EXPECT_EQ(spec().y, 0.25);
    core().set_title_choice(40, ops::TitleChoice::Align, 2);
    EXPECT_EQ(spec().align, document::TitleAlign::right);
    core().set_title_choice(40, ops::TitleChoice::Exit, 5);
    EXPECT_EQ(spec().exit, document::TitleMotion::typewriter);
    const bool bold = spec().bold;
    core().set_title_flag(40, ops::TitleFlag::Bold, false);
    EXPECT_EQ(spec().bold, !bold);
    core().set_title_flag(40, ops::TitleFlag::Boxed, true);
    EXPECT_TRUE(spec().boxed);
    core().set_title_font(40, "Courier");
    EXPECT_EQ(spec().font, "Courier");
    // The clock never moves during these ten edits, so changes to different fields do not each
    // become a step of their own.
    EXPECT_EQ(steps(), 2u);

    // Not a title, or gone: nothing happens; the text box alone tells.
    core().set_title_number(41, ops::TitleNumber::Size, 50);
    core().set_title_number(99, ops::TitleNumber::Size, 50);
    EXPECT_TRUE(dialogs.toasts.empty());
    core().set_title_text(99, "x");
    EXPECT_EQ(toast(), "There is nothing to change.");
    core().set_title_number(42, ops::TitleNumber::Size, 50);
    EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
    EXPECT_TRUE(refusals().empty());
}

TEST_F(Titles, OnScreenForTrimsTheEnd) {
    open_titles();
    core().set_title_length(40, 2.5);
    EXPECT_EQ(label(), "Trim");
    // The title starts at 10 s, so a length of 2.5 s puts its end at 12.5 s, or 25/2.
    EXPECT_EQ(clip(40).start + clip(40).duration, r(25, 2));
    core().set_title_length(40, 1.2345);
    // 1.2345 s is rounded to the thousandth, 1.235 s, which is 247/200.
    EXPECT_EQ(clip(40).duration, r(247, 200));
    core().set_title_length(99, 3);
    EXPECT_EQ(toast(), "There is nothing to change.");
    core().set_title_length(42, 3);
    EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
}

TEST_F(Titles, TheMonitorDragMovesByTheShownScale) {
    open_titles();
    // The drag holds the clip's id and the pointer position it started from. At a fit of 0.5 the
    // frame shows at 960 × 540, which is 24 pixels less than the view each way.
    editor.drag = tab::DragState{tab::DragState::MonitorDrag{40, 100, 100}};
    // 1920 × 1080 in 984 × 564: fit 0.5, so 10 pixels are 20 frame pixels.
    core().monitor_drag_move(110, 100, 984, 564);
    EXPECT_DOUBLE_EQ(spec().x, 0.5 + 20.0 / 1920);
    EXPECT_EQ(spec().y, 0.5);
    EXPECT_EQ(clip(40).name, "Old name");
    EXPECT_EQ(label(), "Position");
    const size_t after_first = steps();
    // Each move applies only what it adds; the frame's reach stops it at 2 and −1.
    later(100);
    // The pointer has not moved since the last call, so x stays put; adding the full distance from
    // the drag's start again would double it.
    core().monitor_drag_move(110, 100, 984, 564);
    EXPECT_DOUBLE_EQ(spec().x, 0.5 + 20.0 / 1920);
    later(100);
    // The pointer is 4900 pixels from the start, or 9800 frame pixels, more than five frame
    // widths, so x stops at the limit of 2.
    core().monitor_drag_move(5000, 100, 984, 564);
    EXPECT_EQ(spec().x, 2.0);
    later(100);
    core().monitor_drag_move(-9000, 100, 984, 564);
    EXPECT_EQ(spec().x, -1.0);
    EXPECT_EQ(steps(), after_first);

    // Without the view's size, or another drag, nothing moves.
    core().monitor_drag_move(0, 100, 0, 0);
    EXPECT_EQ(spec().x, -1.0);
    editor.drag = tab::DragState{tab::DragState::Scrub{}};
    core().monitor_drag_move(500, 100, 984, 564);
    EXPECT_EQ(spec().x, -1.0);

    editor.drag = tab::DragState{tab::DragState::MonitorDrag{42, 0, 0}};
    core().monitor_drag_move(10, 10, 984, 564);
    EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
    editor.drag = tab::DragState{tab::DragState::MonitorDrag{99, 0, 0}};
    core().monitor_drag_move(10, 10, 984, 564);
    EXPECT_EQ(toast(), "There is nothing to change.");
}

// Clip 41 starts at 20 s, so the playhead at 21 s means offset 1. The curve gives (50, 0) there,
// and the drag of (10, 5) pixels at a fit of 0.5 adds (20, 10), so a new key (70, 10) goes in
// while the fixed value stays.
TEST_F(Titles, TheMonitorDragKeysAnAnimatedClipAtThePlayhead) {
    open_titles();
    Document d = doc();
    document::Clip& c = *commands::clip_for_edit(*commands::active_sequence_for_edit(d), 41);
    c.transform.make_writable().position = Param::constant(ParamValue::point(0, 0));
    c.transform.make_writable().position.set_key(commands::linear_keyframe(r(0), ParamValue::point(0, 0)));
    c.transform.make_writable().position.set_key(commands::linear_keyframe(r(2), ParamValue::point(100, 0)));
    ASSERT_TRUE(tab::history_record_step(active(), "setup", d, active().selection, now));
    editor.active_tab()->playhead = r(21);
    editor.drag = tab::DragState{tab::DragState::MonitorDrag{41, 0, 0}};
    core().monitor_drag_move(10, 5, 984, 564);
    const Param& position = clip(41).transform->position;
    ASSERT_EQ(position.keys.size(), 3u);
    EXPECT_EQ(position.keys[1].time, r(1));
    EXPECT_EQ(position.keys[1].value, ParamValue::point(70, 10));
    EXPECT_EQ(position.value, ParamValue::point(0, 0));
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
