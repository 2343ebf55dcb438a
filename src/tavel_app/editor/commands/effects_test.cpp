/*
 * Tests adding effects to clips and switching a setting's animation on and off. The effect tests
 * start from one small document and compare it with the result, to show that the input stays as it
 * was and that untouched tracks remain shared.
 */
#include "tavel_app/editor/commands/effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::Effect;
using document::Interpolation;
using document::Keyframe;
using document::Param;
using document::ParamMap;
using document::ParamValue;

// Clips 1 and 3 lie on unlocked tracks, one video and one audio. Clip 2 lies on track 11, which is
// locked, as the refusal test needs.
Document sample() {
    return document_with({track(10, {media_clip(1, r(0), r(10))}),
                          track(11, {media_clip(2, r(0), r(5))}, TrackKind::video, true)},
                         {audio_track(20, {media_clip(3, r(0), r(10), 102)})});
}

const Clip& clip_in(const Document& d, uint64_t id) {
    return *find_clip(active_of(d), id);
}

TEST(AddEffect, AppendsEffectsWithConsecutiveIds) {
    const Document d = sample();
    ParamMap params;
    params["radius"] = Param::constant(ParamValue::number(8.0));
    auto first = add_effect(d, 1, "blur.gaussian", params);
    ASSERT_TRUE(first);
    auto second = add_effect(first->document, 1, "color.lut", {});
    ASSERT_TRUE(second);
    // The counter in the sample stands at 1000, and fresh() counts up before it answers, so the
    // first id is 1001.
    EXPECT_EQ(first->value, 1001u);
    EXPECT_EQ(second->value, 1002u);
    // next_id holds the highest id given so far, not the next free one.
    EXPECT_EQ(second->document.timeline.next_id, 1002u);

    const auto& effects = *clip_in(second->document, 1).effects;
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->kind, "blur.gaussian");
    EXPECT_EQ(effects[0]->id, 1001u);
    EXPECT_EQ(effects[0]->params, params);
    EXPECT_TRUE(effects[0]->enabled);
    EXPECT_EQ(effects[1]->kind, "color.lut");
    EXPECT_TRUE(clip_in(d, 1).effects->empty());
    expect_sound(second->document);
    // Only the first video track was edited, so the second video track and the audio track must
    // still be shared with d.
    expect_shared_tracks(d, second->document, {1}, {0});
}

TEST(AddEffect, AClipOnAnAudioTrackTakesItToo) {
    auto added = add_effect(sample(), 3, "anything at all", {});
    ASSERT_TRUE(added);
    EXPECT_EQ(clip_in(added->document, 3).effects->size(), 1u);
}

TEST(AddEffect, Refusals) {
    const Document d = sample();
    Document no_active = d;
    // No sequence has this id, so the edit stops before it looks for the clip.
    no_active.active = 4;
    EXPECT_EQ(add_effect(d, 77, "blur.gaussian", {}).error(), EditError::nothing_to_change);
    EXPECT_EQ(add_effect(d, 2, "blur.gaussian", {}).error(), EditError::track_locked);
    EXPECT_EQ(add_effect(no_active, 1, "blur.gaussian", {}).error(), EditError::nothing_to_change);
    EXPECT_EQ(d, sample());
}

TEST(ToggleAnimation, SwitchesKeyframesOnAndOff) {
    Param p = Param::constant(ParamValue::number(40.0));
    toggle_animation(p, r(2));
    ASSERT_EQ(p.keys.size(), 1u);
    const Keyframe& k = p.keys[0];
    EXPECT_EQ(k.time, r(2));
    EXPECT_EQ(k.value, ParamValue::number(40.0));
    EXPECT_EQ(k.interpolation, Interpolation::linear);
    EXPECT_EQ(k.ease_in.influence, 1.0 / 3.0);
    EXPECT_EQ(k.ease_in.speed, 1.0);
    EXPECT_EQ(k.ease_out, k.ease_in);
    // Adding the key leaves the fixed value in place.
    EXPECT_EQ(p.value, ParamValue::number(40.0));

    // A second key to make the value change over time, then off at 5 s keeps the value there.
    Keyframe later = k;
    later.time = r(6);
    later.value = ParamValue::number(80.0);
    // k refers into p.keys, so it must not be read once set_key has added to them.
    p.set_key(later);
    const ParamValue at_five = p.value_at(r(5));
    toggle_animation(p, r(5));
    EXPECT_TRUE(p.keys.empty());
    EXPECT_EQ(p.value, at_five);
    // From 40 at 2 s to 80 at 6 s, 5 s is three quarters of the way: 40 + 0.75 * 40 = 70.
    EXPECT_EQ(p.value, ParamValue::number(70.0));
}

TEST(ToggleAnimation, KeepsTheKindOfTheValue) {
    Param p = Param::constant(ParamValue::point(3.0, 4.0));
    toggle_animation(p, r(0));
    ASSERT_EQ(p.keys.size(), 1u);
    EXPECT_EQ(p.keys[0].value, ParamValue::point(3.0, 4.0));
    toggle_animation(p, r(9));
    EXPECT_EQ(p, Param::constant(ParamValue::point(3.0, 4.0)));
}

}  // namespace
}  // namespace tavel_app::editor::commands
