/*
 * Checks the colour panel, the loading of colour files, and the effect and transition edits
 * against small documents with known effect ids. ColourEffects supplies the clips and lookups, and
 * LutLoading adds a scratch folder and plays the parts of the file dialog and the background
 * reader. The tests call the core, move the fixture's clock where merging of steps matters, and
 * compare effects, labels, step counts and toasts. Fixture ids lie below 1001, so ids from 1001 on
 * show that the project's counter was used.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "color-core/lut/cube_lut.h"
#include "tavel_app/editor/core/command_fixture.h"
#include "tavel_app/editor/core/lut.h"

namespace tavel_app::editor::core::testing {
namespace {

using document::Effect;
using document::Param;
using document::ParamValue;

Effect effect(uint64_t id, std::string kind, document::ParamMap params = {}, bool enabled = true) {
    return Effect{id, std::move(kind), enabled, std::move(params)};
}

Param number(double v) { return Param::constant(ParamValue::number(v)); }

// Replaces the clip's entire effect list and does not add to it.
Clip with_effects(Clip clip, std::vector<Effect> effects) {
    clip.effects = document::make_shared_list(std::move(effects));
    return clip;
}

// The kinds in list order, so that one comparison covers both what is there and where it stands.
std::vector<std::string> kinds(const Clip& clip) {
    std::vector<std::string> out;
    for (const auto& e : *clip.effects) out.push_back(e->kind);
    return out;
}

// Clip 13 sits on its own track, so the lock can be tested while the clips on V1 stay editable.
class ColourEffects : public CommandTest {
  protected:
    // V1 holds clips 10, 11 and 12 of 4 s each from 0; V2 (locked when asked) clip 13; next id 1000.
    void open_clips(std::vector<Effect> first, std::vector<Effect> second = {}, bool locked = false) {
        open(document_with({track(1, {with_effects(media_clip(10, r(0), r(4)), std::move(first)),
                                      with_effects(media_clip(11, r(4), r(4)), std::move(second)),
                                      media_clip(12, r(8), r(4))}),
                            track(2, {media_clip(13, r(0), r(4))}, TrackKind::video, locked)},
                           {}));
    }
    // The reference points into the document as it is now, so tests fetch the clip again after a
    // step that changes it. The id must exist.
    const Clip& clip(uint64_t id) { return *commands::find_clip(active_of(doc()), id); }
    const Effect& first_of(uint64_t id, std::string_view kind) {
        for (const auto& e : *clip(id).effects)
            if (e->kind == kind) return *e;
        // A function that returns a reference cannot use ASSERT, which needs a void return. The
        // failure is recorded and this static effect gives the caller something valid to read, so
        // the test goes on.
        static const Effect none;
        ADD_FAILURE() << "no " << kind;
        return none;
    }
    void select(std::vector<uint64_t> clips) { active().selection.clips = std::move(clips); }
};

// The source has a switched-off basic effect, a blur and a look. Clip 11 starts with a glow and a
// basic effect of its own, clip 12 with nothing.
TEST_F(ColourEffects, CopyColourGivesTheOthersFreshSwitchedOnCopiesAfterTheirOwnEffects) {
    open_clips({effect(500, "color.basic", {{"exposure", number(1)}}, false), effect(501, "blur.gaussian"),
                effect(502, "color.look", {{"look", number(2)}})},
               {effect(600, "glow"), effect(601, "color.basic", {{"contrast", number(9)}})});
    select({10, 11, 12});
    core().copy_colour();
    EXPECT_EQ(label(), "Copy colour");
    for (uint64_t target : {11u, 12u}) {
        SCOPED_TRACE(target);
        const auto& effects = *clip(target).effects;
        ASSERT_GE(effects.size(), 2u);
        // The copied effects are the last two in the list whatever the target had before, because
        // they are added at the end in the source's order.
        const Effect& basic = *effects[effects.size() - 2];
        const Effect& look = *effects.back();
        EXPECT_EQ(basic.kind, "color.basic");
        EXPECT_EQ(look.kind, "color.look");
        // It was switched off on the source.
        EXPECT_TRUE(basic.enabled);
        // Clip 11 had a contrast of 9. Its absence shows that the effect was replaced and its
        // settings not merged.
        EXPECT_EQ(basic.params, (document::ParamMap{{"exposure", number(1)}}));
        EXPECT_GT(basic.id, 1000u);
        EXPECT_GT(look.id, basic.id);
    }
    // The glow survives, the old basic effect is gone, and the source's blur was not carried over
    // because it is no colour effect.
    EXPECT_EQ(kinds(clip(11)), (std::vector<std::string>{"glow", "color.basic", "color.look"}));
    expect_sound(doc());

    // Two "color.basic" on the first: the later one wins.
    open_clips({effect(500, "color.basic", {{"exposure", number(1)}}), effect(501, "color.basic", {{"exposure", number(3)}})});
    select({10, 11});
    core().copy_colour();
    // Each copied effect first removes those of its kind, so the second pass took away the result
    // of the first.
    ASSERT_EQ(clip(11).effects->size(), 1u);
    EXPECT_EQ((*clip(11).effects)[0]->params.at("exposure"), number(3));
}

TEST_F(ColourEffects, CopyColourRefusals) {
    struct Case {
        const char* name;
        std::vector<uint64_t> selected;
        std::string toast;
        // Whether the refusal is also logged, besides being shown as a toast.
        bool logged;
    };
    // In the last case clip 11 is handled before clip 13 meets the lock. That clip 11 is still
    // empty afterwards shows that no half-done copy is kept.
    const Case cases[] = {
        {"one clip", {10}, "Select more clips to copy the colour to.", false},
        {"the first one gone", {99, 10}, "Select a video clip first.", false},
        {"a target on a locked track", {10, 11, 13}, "That track is locked. Unlock it first.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, so that steps, toasts and refusals of one case do not count
        // in the next.
        open_clips({effect(500, "color.basic", {{"exposure", number(1)}})}, {}, true);
        select(c.selected);
        const size_t before = steps();
        core().copy_colour();
        EXPECT_EQ(steps(), before);
        EXPECT_TRUE(clip(11).effects->empty());
        EXPECT_EQ(dialogs.toasts, std::vector<std::string>{c.toast});
        EXPECT_EQ(refusals().size(), c.logged ? 1u : 0u);
    }
}

// The prefix includes the dot, so "color" and "colorize" are not colour effects even though they
// begin with the same letters.
TEST_F(ColourEffects, ResetColourTakesOffOnlyColourKinds) {
    open_clips({effect(500, "color.basic"), effect(501, "color"), effect(502, "colorize"), effect(503, "color.lut"),
                effect(504, "color.curves")});
    select({10});
    core().reset_colour();
    EXPECT_EQ(kinds(clip(10)), (std::vector<std::string>{"color", "colorize"}));
    EXPECT_EQ(label(), "Reset colour");
}

// Follows one effect from its creation through limits, merging of steps, numbering across clips
// and animated settings.
TEST_F(ColourEffects, BasicSlidersCreateClampKeyAndMerge) {
    open_clips({effect(500, "glow")});
    core().set_basic_colour(10, "exposure", 7);
    const Effect& basic = *(*clip(10).effects)[0];
    EXPECT_EQ(basic.kind, "color.basic");
    // The counter stands at 1000 when the document opens, and the first id it gives out is 1001.
    EXPECT_EQ(basic.id, 1001u);
    EXPECT_EQ(doc().timeline.next_id, 1001u);
    EXPECT_EQ(basic.params, (document::ParamMap{{"exposure", number(4)}}));
    EXPECT_EQ(label(), "Colour");
    const size_t after_first = steps();

    // Soon enough for the next change to join the previous step, even though it moves another
    // slider. After the longer pause below, a new step begins.
    later(300);
    core().set_basic_colour(10, "saturation", -5);
    // Limited at the lower end of the range, as exposure was at the upper end.
    EXPECT_EQ(first_of(10, "color.basic").params.at("saturation"), number(0));
    EXPECT_EQ(steps(), after_first);
    later(700);
    core().set_basic_colour(10, "saturation", 150);
    EXPECT_EQ(steps(), after_first + 1);

    // Ids stay unique across clips: the second clip's new effect takes the next one.
    core().set_basic_colour(11, "exposure", 1);
    EXPECT_EQ(first_of(11, "color.basic").id, 1002u);

    // An animated setting gets a key at the playhead's offset into the clip; the fixed value stays.
    Param contrast = number(5);
    contrast.keys = {key(r(0), 0), key(r(3), 30)};
    open_clips({effect(500, "color.basic", {{"contrast", contrast}})});
    // Clip 10 starts at 0, so the offset into the clip is also 1. The new key falls between those
    // at 0 and 3 and becomes the middle one.
    active().playhead = r(1);
    core().set_basic_colour(10, "contrast", 20);
    const Param& keyed = first_of(10, "color.basic").params.at("contrast");
    EXPECT_EQ(keyed.value, ParamValue::number(5));
    ASSERT_EQ(keyed.keys.size(), 3u);
    EXPECT_EQ(keyed.keys[1].time, r(1));
    EXPECT_EQ(keyed.keys[1].value, ParamValue::number(20));
    EXPECT_EQ(keyed.keys[1].ease_in.influence, 1.0 / 3.0);
    expect_sound(doc());
}

// Unlike copying colour, a slider on a locked track or a missing clip is not logged as a refusal.
// It only shows its message.
TEST_F(ColourEffects, BasicSliderRefusalsAreToastsOnly) {
    open_clips({}, {}, true);
    core().set_basic_colour(13, "exposure", 1);
    core().set_basic_colour(99, "exposure", 1);
    EXPECT_EQ(dialogs.toasts,
              (std::vector<std::string>{"That track is locked. Unlock it first.", "There is nothing to change."}));
    EXPECT_TRUE(refusals().empty());
    // The one step is the state right after opening.
    EXPECT_EQ(steps(), 1u);
}

TEST_F(ColourEffects, LooksAreAddedChangedAndTakenAway) {
    open_clips({effect(500, "glow")});
    core().apply_look(10, 1);
    EXPECT_EQ(kinds(clip(10)), (std::vector<std::string>{"glow", "color.look"}));
    // A new look comes with the full amount.
    EXPECT_EQ(first_of(10, "color.look").params,
              (document::ParamMap{{"amount", number(100)}, {"look", number(1)}}));
    EXPECT_EQ(label(), "Look");
    EXPECT_EQ(tour, std::vector<std::string>{"colour"});
    core().set_look_amount(10, 55);
    later(1000);
    core().apply_look(10, 2);
    // Changing the look keeps the amount of 55 that was set before.
    EXPECT_EQ(first_of(10, "color.look").params, (document::ParamMap{{"amount", number(55)}, {"look", number(2)}}));
    core().apply_look(10, 0);
    EXPECT_EQ(kinds(clip(10)), std::vector<std::string>{"glow"});

    tour.clear();
    // With no look left, removing one and setting its amount must both leave the history and the
    // tour alone.
    const size_t before = steps();
    core().apply_look(10, 0);
    core().set_look_amount(10, 20);
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(tour.empty());
}

TEST_F(ColourEffects, ClearingTheColourFileTakesEveryOne) {
    // Two colour files with another effect between them, to show that the search does not stop at
    // the first and that the glow stays.
    open_clips({effect(500, "color.lut"), effect(501, "glow"), effect(502, "color.lut")});
    core().clear_lut(10);
    EXPECT_EQ(kinds(clip(10)), std::vector<std::string>{"glow"});
    EXPECT_EQ(label(), "Colour");
}

TEST_F(ColourEffects, TonePointsWriteFivePointsAndANewCurveTakesACountedId) {
    // Only clip 10 has a curve, and with three points it does not fit the five-point sliders. Clip
    // 11 has none.
    open_clips({effect(500, "color.curves", {{"master", Param::constant(ParamValue::text("0,0;0.5,0.7;1,1"))}})});
    core().set_curve_point(11, 0, 0.25, 25);
    // The first inner point goes from 0.25 to 0.25 + 25/100 = 0.5, and the others stay on the
    // straight line.
    EXPECT_EQ(first_of(11, "color.curves").params.at("master").value,
              ParamValue::text("0.0000,0.0000;0.2500,0.5000;0.5000,0.5000;0.7500,0.7500;1.0000,1.0000"));
    EXPECT_EQ(first_of(11, "color.curves").id, 1001u);
    // A three-point curve is replaced by the edited five points.
    core().set_curve_point(10, 2, 0.75, 25);
    // The middle point is back at 0.5 and not at the old 0.7, because the edit started from the
    // straight line. The third inner point reaches 0.75 + 0.25 = 1.
    EXPECT_EQ(first_of(10, "color.curves").params.at("master").value,
              ParamValue::text("0.0000,0.0000;0.2500,0.2500;0.5000,0.5000;0.7500,1.0000;1.0000,1.0000"));
}

// A cube of size 2 padded with comment lines to exactly `size` bytes.
std::string padded_cube(size_t size) {
    std::string body = "LUT_3D_SIZE 2\n";
    // The eight corners with the first channel changing fastest: 0 gives "0 0 0", 1 gives "1 0 0"
    // and 2 gives "0 1 0". Each corner maps to itself.
    for (int i = 0; i < 8; ++i) body += fmt::format("{} {} {}\n", i & 1, (i >> 1) & 1, (i >> 2) & 1);
    std::string text;
    text.reserve(size);
    // The table takes 62 bytes, so size must be 62 or at least 64: a smaller size would wrap
    // around, and a single byte of padding cannot form a line.
    for (size_t left = size - body.size(); left > 0;) {
        size_t line = std::min<size_t>(left, 100);
        // A comment line needs at least two bytes, the sign and the line end. When one byte would
        // be left over, this line gives one up: 101 is split into 99 and 2.
        if (left - line == 1) --line;
        text += "#" + std::string(line - 2, 'x') + "\n";
        left -= line;
    }
    return text + body;
}

class LutLoading : public ColourEffects {
  protected:
    // Emptied first, because files left by an earlier run would get in the way, for instance when
    // the pipe below is created under the same name.
    LutLoading() : folder(std::filesystem::path(ZVP_TEST_OUTPUT) / "lut_loading") {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto path = folder / name;
        // Binary mode keeps the byte count exact. The temporary stream is closed at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The colour file action for the selection, answered with the paths, the read run.
    void load(std::vector<std::filesystem::path> paths) {
        core().load_lut();
        // Without a pending dialog there is nothing to answer. A failure here ends only this
        // helper, not the test that called it.
        ASSERT_TRUE(dialogs.open_answer);
        // The stored answer is cleared before it is called, so a later check can tell whether a
        // new dialog was opened.
        std::exchange(dialogs.open_answer, nullptr)(std::move(paths));
        // The file is read on the executor, so nothing has changed on the clip until this has run.
        executor.run_all();
    }
    std::string cube_of(uint64_t id) {
        // The effect holds the text of the file itself and not a path to it.
        return std::get<std::string>(first_of(id, "color.lut").params.at("cube").value.value);
    }
    const std::filesystem::path folder;
};

TEST_F(LutLoading, TheSizeLimitIsExactlyTwoMebibytes) {
    open_clips({});
    select({10});
    const std::string fits = padded_cube(2'097'152);
    // Checks the helper, since the test says nothing about the limit if the file is off by one
    // byte.
    ASSERT_EQ(fits.size(), 2'097'152u);
    load({write("fits.cube", fits)});
    // Stored unchanged, padding comments included.
    EXPECT_EQ(cube_of(10), fits);
    EXPECT_EQ(first_of(10, "color.lut").params.at("amount"), number(100));
    EXPECT_EQ(label(), "Colour");
    EXPECT_TRUE(dialogs.toasts.empty());

    const size_t before = steps();
    // One byte more than the file that was accepted.
    load({write("over.cube", padded_cube(2'097'153))});
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(dialogs.toasts,
              std::vector<std::string>{"The colour file could not be used: The colour file is too large."});
}

// A pipe, a folder, a table with too few rows and a text with a broken character all end in one
// toast and an unchanged clip.
TEST_F(LutLoading, FilesThatAreNotTablesAreRefusedWithTheirReason) {
    open_clips({});
    select({10});
    // A pipe that nobody writes to would keep an ordinary open for reading waiting, so it must be
    // turned away without hanging.
    const auto fifo = folder / "pipe.cube";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bad = "LUT_3D_SIZE 2\n0 0 0\n";
    // The parser's own wording is taken as the expected reason, so that a change of that text does
    // not break this test.
    const std::string reader = color_core::lut::to_string(color_core::lut::parse_cube_lut(std::string_view(bad)).error());
    // An empty reason means that only the beginning of the message is checked, because the rest
    // depends on how the read failed.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {fifo, ""}, {folder, ""}, {write("bad.cube", bad), reader}, {write("latin.cube", "\xE9\n"), "stream did not contain valid UTF-8"}};
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.string());
        // The document stays open across the cases, so old toasts have to be removed by hand.
        dialogs.toasts.clear();
        load({path});
        ASSERT_EQ(dialogs.toasts.size(), 1u);
        EXPECT_TRUE(dialogs.toasts[0].starts_with("The colour file could not be used: ")) << dialogs.toasts[0];
        if (!reason.empty()) { EXPECT_EQ(dialogs.toasts[0], "The colour file could not be used: " + reason); }
        EXPECT_TRUE(clip(10).effects->empty());
    }
}

TEST_F(LutLoading, ASecondFileReplacesTheFirstOnTheFirstSelectedClipOnly) {
    open_clips({effect(500, "glow")});
    // Both clips are selected, but only the first one receives the file.
    select({10, 11});
    const std::string one = padded_cube(300);
    const std::string two = padded_cube(400);
    const auto first = write("one.cube", one);
    load({first});
    // The file no longer exists under its old name, yet the clip keeps its table because the
    // document holds the text.
    std::filesystem::rename(first, folder / "renamed.cube");
    EXPECT_EQ(cube_of(10), one);
    // Of several chosen files only the first is used.
    load({write("two.cube", two), write("three.cube", one)});
    EXPECT_EQ(kinds(clip(10)), (std::vector<std::string>{"glow", "color.lut"}));
    EXPECT_EQ(cube_of(10), two);
    EXPECT_TRUE(clip(11).effects->empty());
    core().undo();
    // Undo brings back the first table from the document alone, without its file.
    EXPECT_EQ(cube_of(10), one);

    // Cancelling shows and records nothing.
    const size_t before = steps();
    // An empty list of paths is how a cancelled dialog answers.
    load({});
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(dialogs.toasts.empty());
    // Without a selection there is no dialog.
    select({});
    core().load_lut();
    EXPECT_FALSE(dialogs.open_answer);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"Select a video clip first."});
}

using Effects = ColourEffects;

TEST_F(Effects, MoveUpSwapsWithTheNearestCardAndRecordsNothingAtTheTop) {
    open_clips({effect(1, "blur.gaussian"), effect(2, "glow"), effect(3, "sepia"), effect(4, "noise")},
               {effect(5, "blur.gaussian"), effect(6, "color.look"), effect(7, "glow")});
    const size_t before = steps();
    // Effect 1 is already at the top, so there is nothing to swap with.
    core().move_effect_up(10, 1);
    EXPECT_EQ(steps(), before);
    // The second argument is the effect's id and not its position. Effect 3, the sepia, changes
    // places with effect 2 just above it.
    core().move_effect_up(10, 3);
    EXPECT_EQ(kinds(clip(10)), (std::vector<std::string>{"blur.gaussian", "sepia", "glow", "noise"}));
    EXPECT_EQ(label(), "Effect");
    // The hidden look keeps its place; the two cards change places.
    core().move_effect_up(11, 7);
    EXPECT_EQ(kinds(clip(11)), (std::vector<std::string>{"glow", "color.look", "blur.gaussian"}));
    const size_t now = steps();
    // The glow is now the first card, so a further move records nothing.
    core().move_effect_up(11, 7);
    EXPECT_EQ(steps(), now);
}

// All three edits go against the same locked track, and each must be shown and logged without
// adding a step.
TEST_F(Effects, LockedTracksRefuseEffectAndTransitionChanges) {
    Document d = document_with({track(1, {with_effects(media_clip(10, r(0), r(4)), {effect(1, "glow")}),
                                          media_clip(11, r(4), r(4))},
                                      TrackKind::video, true)},
                               {});
    // The transition sits at 4, where the two clips meet. It is put into the document before
    // opening, because the locked track would not accept it afterwards.
    tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable().transitions =
        document::make_shared_list(std::vector<Transition>{transition_at(30, r(4))});
    open(d);
    core().remove_effect(10, 1);
    core().set_transition_kind(30, document::TransitionKind::of(document::TransitionKind::Code::wipe));
    core().delete_transition(30);
    // The count and the text in round brackets give three equal entries, one for each refused
    // call.
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>(3, "That track is locked. Unlock it first."));
    EXPECT_EQ(refusals().size(), 3u);
    EXPECT_EQ(kinds(clip(10)), std::vector<std::string>{"glow"});
    EXPECT_EQ(steps(), 1u);
}

TEST_F(Effects, SettingSlidersStoreAddOrKeyAndMergeOneDrag) {
    // Strength is missing from the effect and angle is animated, so one test covers adding a plain
    // setting and keying an animated one.
    Param animated = number(7);
    animated.keys = {key(r(0), 0), key(r(2), 50)};
    open_clips({effect(1, "blur.gaussian", {{"angle", animated}})});
    const size_t before = steps();
    // Five changes, each 100 after the last, behave like one drag: a single step that holds the
    // final value, 254.
    for (int i = 0; i < 5; ++i) {
        core().set_effect_setting(10, 1, "strength", 250 + i);
        later(100);
    }
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(label(), "Effect");
    EXPECT_EQ(first_of(10, "blur.gaussian").params.at("strength"), number(254));
    // Exactly on the second key, so that key's value changes and the number of keys stays at two.
    active().playhead = r(2);
    later(1000);
    core().set_effect_setting(10, 1, "angle", 90);
    const Param& angle = first_of(10, "blur.gaussian").params.at("angle");
    EXPECT_EQ(angle.value, ParamValue::number(7));
    ASSERT_EQ(angle.keys.size(), 2u);
    EXPECT_EQ(angle.keys[1].value, ParamValue::number(90));
    EXPECT_EQ(steps(), before + 2);
    // An effect that is gone changes nothing and says nothing.
    core().set_effect_setting(10, 99, "angle", 1);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_TRUE(dialogs.toasts.empty());
}

TEST_F(Effects, TheKeyframeButtonStoresTheDefaultThenTakesTheKeysAway) {
    open_clips({effect(1, "glow")});
    active().playhead = r(3);
    // The glow has no radius stored yet. Its default of 12 is used both for the fixed value and
    // for the first key, placed at the playhead.
    core().toggle_effect_keyframes(10, 1, "radius");
    const Param& on = first_of(10, "glow").params.at("radius");
    ASSERT_EQ(on.keys.size(), 1u);
    EXPECT_EQ(on.keys[0].time, r(3));
    EXPECT_EQ(on.keys[0].value, ParamValue::number(12));
    EXPECT_EQ(label(), "Keyframe");
    core().toggle_effect_keyframes(10, 1, "radius");
    // Equal to a plain number, so the key is gone and the fixed value remains.
    EXPECT_EQ(first_of(10, "glow").params.at("radius"), number(12));
}

TEST_F(Effects, TransitionLengthDirectionKindAndRemoval) {
    Document d = document_with({track(1, {media_clip(10, r(0), r(4)), media_clip(11, r(4), r(4))})}, {});
    Transition tr = transition_at(30, r(4));
    Param direction = number(1);
    // A direction with a key, to show below that setting the direction also removes its animation.
    direction.keys = {key(r(0), 3)};
    tr.params = {{"direction", direction}};
    tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable().transitions =
        document::make_shared_list(std::vector<Transition>{tr});
    open(d);
    // Returns a copy, so the result stays usable after the document changes.
    auto stored = [&] { return *(*video_of(doc(), 0).transitions)[0]; };
    core().set_transition_length(30, 0.01);
    // Too short a length is raised to 1/25 and not refused.
    EXPECT_EQ(stored().duration, r(1, 25));
    later(1000);
    core().set_transition_length(30, 1.23456);
    // 1.23456 is stored as the exact fraction 247/200, which is 1.235.
    EXPECT_EQ(stored().duration, r(247, 200));
    core().set_transition_direction(30, 2);
    // The whole setting is compared, so this also proves that the key is gone.
    EXPECT_EQ(stored().params.at("direction"), number(2));
    core().set_transition_kind(30, document::TransitionKind::of(document::TransitionKind::Code::push));
    EXPECT_EQ(stored().kind.code, document::TransitionKind::Code::push);
    EXPECT_EQ(label(), "Transition");
    // Both the transition and clip 10 are selected. Deleting the transition clears the whole
    // selection, the clip included.
    active().selection = {30, std::nullopt, {10}};
    core().delete_transition(30);
    EXPECT_TRUE(video_of(doc(), 0).transitions->empty());
    EXPECT_EQ(active().selection, history::Selection{});
    EXPECT_EQ(label(), "Remove transition");
    // The transition no longer exists, and here that is answered with a toast, unlike the slider
    // of a missing effect, which stays silent.
    core().set_transition_length(30, 1);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"There is nothing to change."});
}

TEST_F(Effects, TheBrowsersLateEffectGoesToThePickedClipsAndShowsTheEffectsTab) {
    open_clips({});
    select({11});
    // The clips are named in the call. Clip 11 is selected and must still be left alone.
    core().apply_browser_effect("remove_bg", {10});
    EXPECT_EQ(kinds(clip(10)), std::vector<std::string>{"remove_bg"});
    EXPECT_TRUE(clip(11).effects->empty());
    EXPECT_EQ(core().view.inspector_tab, 2);
    EXPECT_EQ(tour, std::vector<std::string>{"effect"});
}

// The effect needs a model that may have to be downloaded first. The test holds back the answer to
// the offer, changes the selection in between, and then plays both outcomes.
TEST_F(Effects, ThePeopleCutOutWaitsForItsModelWithTheClipsPickedAtTheClick) {
    bool installed = false;
    std::vector<std::string> offered;
    std::function<void(bool)> waiting;
    services.speech.model_installed = [&](std::string_view id) { return installed && id == "people"; };
    services.speech.offer_model = [&](std::string_view id, std::function<void(bool)> ready) {
        offered.emplace_back(id);
        // Kept for later, so the test decides when the download ends and whether it worked.
        waiting = std::move(ready);
    };
    struct Case {
        bool ready;
        std::vector<std::string> first;
    };
    for (const Case& c : {Case{true, {"remove_bg"}}, Case{false, {}}}) {
        SCOPED_TRACE(c.ready);
        offered.clear();
        tour.clear();
        open_clips({});
        // Two clips on different tracks, so that more than one has to be remembered.
        select({10, 13});
        core().apply_effect_to_selection("remove_bg");
        EXPECT_EQ(offered, std::vector<std::string>{"people"});
        // Nothing may be applied while the model is still missing.
        EXPECT_TRUE(clip(10).effects->empty());
        // The selection moves on before the download ends; the click's clips are still the ones served.
        select({11});
        ASSERT_TRUE(waiting);
        waiting(c.ready);
        EXPECT_EQ(kinds(clip(10)), c.first);
        EXPECT_EQ(kinds(clip(13)), c.first);
        EXPECT_TRUE(clip(11).effects->empty());
        // The tour moves on only when the effect was really applied, not when the model was merely
        // offered.
        EXPECT_EQ(tour, c.ready ? std::vector<std::string>{"effect"} : std::vector<std::string>{});
    }

    // Installed: applied at once, no offer; other effects never ask for it.
    installed = true;
    offered.clear();
    open_clips({});
    select({12});
    core().apply_effect_to_selection("remove_bg");
    core().apply_effect_to_selection("blur.gaussian");
    EXPECT_TRUE(offered.empty());
    // In the order of the two calls, since each effect is added at the end of the list.
    EXPECT_EQ(kinds(clip(12)), (std::vector<std::string>{"remove_bg", "blur.gaussian"}));
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
