/*
 * Runs adjust_clip_volumes on small documents whose first clip carries the volume under test, then
 * reads the result back through volume_of. Besides the new values, the tests check that the given
 * document keeps its old volume and that untouched tracks are still shared with it. Refusals and
 * the empty list are covered last.
 */
#include "tavel_app/editor/commands/clip_volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::Keyframe;
using document::Param;
using document::ParamValue;

// Takes a ParamValue where the fixture's key takes a double, so a keyframe can hold a boolean.
Keyframe key(Rational t, ParamValue v) {
    Keyframe k;
    k.time = t;
    k.value = std::move(v);
    return k;
}

// Clip 1 has the given volume on an open video track, clip 2 lies on a locked one, and clip 3 is
// on an audio track.
Document with_volume(Param volume) {
    Clip c = media_clip(1, r(0), r(10));
    c.audio.make_writable().volume_db = std::move(volume);
    return document_with({track(10, {c}), track(11, {media_clip(2, r(0), r(5))}, TrackKind::video, true)},
                         {audio_track(20, {media_clip(3, r(0), r(10), 102)})});
}

// The id must belong to a clip of the active sequence, as the lookup result is not checked. The
// reference points into the document, which must outlive it.
const Param& volume_of(const Document& d, uint64_t id = 1) {
    return find_clip(active_of(d), id)->audio->volume_db;
}

TEST(AdjustClipVolumes, AddsTheGainWithinTheLimits) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        ParamValue value;
        double gain;
        double expected;
    } cases[] = {
        {ParamValue::number(-10.0), -55.0, -60.0}, {ParamValue::number(20.0), 10.0, 24.0},
        {ParamValue::number(-6.0), 3.0, -3.0},     {ParamValue::number(-100.0), 0.0, -60.0},
        {ParamValue::number(0.0), inf, 24.0},      {ParamValue::number(0.0), -inf, -60.0},
        {ParamValue::boolean(true), 2.0, 3.0},     {ParamValue::boolean(false), 2.0, 2.0},
        {ParamValue::text("loud"), -4.0, -4.0},
    };
    for (const auto& c : cases) {
        const Document d = with_volume(Param::constant(c.value));
        const std::vector<ClipGain> gains{{1, c.gain}};
        auto adjusted = adjust_clip_volumes(d, gains);
        ASSERT_TRUE(adjusted);
        // Compares the whole Param, so a switch or a text must have turned into a number.
        EXPECT_EQ(volume_of(*adjusted), Param::constant(ParamValue::number(c.expected))) << c.gain;
        EXPECT_EQ(volume_of(d), Param::constant(c.value));
        // Only the track of clip 1 may be copied; the locked video track and the audio track stay
        // shared.
        expect_shared_tracks(d, *adjusted, {1}, {0});
        expect_sound(*adjusted);
    }
}

TEST(AdjustClipVolumes, ShiftsNumberKeyframesAndLeavesTheFixedValue) {
    Param volume = Param::constant(ParamValue::number(5.0));
    volume.keys = {key(r(0), ParamValue::number(0.0)), key(r(1), ParamValue::number(-6.0)),
                   key(r(2), ParamValue::boolean(true)), key(r(3), ParamValue::number(-58.0))};
    // The keys become 0 - 3 = -3 and -6 - 3 = -9, while -58 - 3 = -61 stops at -60. The boolean
    // key and the fixed 5.0 stay.
    const std::vector<ClipGain> gains{{1, -3.0}};
    auto adjusted = adjust_clip_volumes(with_volume(volume), gains);
    ASSERT_TRUE(adjusted);
    const Param& v = volume_of(*adjusted);
    EXPECT_EQ(v.value, ParamValue::number(5.0));
    ASSERT_EQ(v.keys.size(), 4u);
    EXPECT_EQ(v.keys[0].value, ParamValue::number(-3.0));
    EXPECT_EQ(v.keys[1].value, ParamValue::number(-9.0));
    EXPECT_EQ(v.keys[2].value, ParamValue::boolean(true));
    EXPECT_EQ(v.keys[3].value, ParamValue::number(-60.0));
    EXPECT_EQ(v.keys[3].time, r(3));
}

TEST(AdjustClipVolumes, AppliesEveryPairInOrderEachClamped) {
    // Clip 1 goes 0 + 30, clamped to 24, then 24 - 10 = 14. Summing its gains first would give 20.
    const std::vector<ClipGain> gains{{1, 30.0}, {3, -1.5}, {1, -10.0}};
    auto adjusted = adjust_clip_volumes(with_volume(Param::constant(ParamValue::number(0.0))), gains);
    ASSERT_TRUE(adjusted);
    EXPECT_EQ(volume_of(*adjusted, 1).value, ParamValue::number(14.0));
    EXPECT_EQ(volume_of(*adjusted, 3).value, ParamValue::number(-1.5));
    expect_sound(*adjusted);
}

TEST(AdjustClipVolumes, Refusals) {
    const Document d = with_volume(Param::constant(ParamValue::number(0.0)));
    Document no_active = d;
    // The only sequence has id 1, so no sequence is active.
    no_active.active = 3;
    // In the first two cases clip 1 is accepted before the second pair is refused, which is the
    // part-way refusal checked at the end.
    const struct {
        const Document* document;
        std::vector<ClipGain> gains;
        EditError expected;
    } cases[] = {
        {&d, {{1, 3.0}, {2, 3.0}}, EditError::track_locked},
        {&d, {{1, 3.0}, {99, 3.0}}, EditError::nothing_to_change},
        {&d, {{1, std::nan("")}}, EditError::nothing_to_change},
        {&no_active, {{1, 3.0}}, EditError::nothing_to_change},
    };
    for (const auto& c : cases) {
        auto adjusted = adjust_clip_volumes(*c.document, c.gains);
        ASSERT_FALSE(adjusted);
        EXPECT_EQ(adjusted.error(), c.expected);
    }
    // A refusal part-way leaves the given document as it was.
    EXPECT_EQ(volume_of(d).value, ParamValue::number(0.0));
}

TEST(AdjustClipVolumes, AnEmptyListChangesNothing) {
    Document no_active = with_volume(Param::constant(ParamValue::number(0.0)));
    // With a gain in the list this document would be refused.
    no_active.active = 3;
    auto same = adjust_clip_volumes(no_active, {});
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, no_active);
    // Equality would also hold for a copy; this shows that the very same list came back.
    EXPECT_TRUE(same->timeline.sequences.shares_with(no_active.timeline.sequences));
}

}  // namespace
}  // namespace tavel_app::editor::commands
