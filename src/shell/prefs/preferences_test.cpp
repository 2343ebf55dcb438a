/*
 * Checks the settings record first as text, written and read back, and then live in a
 * PreferencesHolder, where one change leads to effects, a save and notified observers. The reading
 * test runs a table of texts through both readers and compares the results. The holder tests
 * compare what FakeEffects, the save callback and the observers recorded. Those counts and the
 * stored record carry over from step to step within a test, so a step added in the middle shifts
 * the numbers expected after it.
 */
#include "shell/prefs/preferences.h"

#include <gtest/gtest.h>

#include "shell/prefs/holder.h"

namespace shell::prefs {
namespace {

// Compared as one whole string, so key order, indentation, the fraction in 1.0 and the absence of
// a final line break are all pinned. A setting added to the record or moved within it needs the
// same change here.
constexpr std::string_view kDefaultText = R"({
  "appearance": "system",
  "language": null,
  "on_launch": "start_screen",
  "recent_limit": 10,
  "check_updates": true,
  "recent_colors": [
    null,
    null,
    null,
    null,
    null,
    null
  ],
  "advanced": false,
  "welcomed": false,
  "reduce_motion": false,
  "show_guides": true,
  "snap": true,
  "linked": true,
  "transition": 0,
  "transition_seconds": 1.0,
  "sequence_preset": 0,
  "export_preset": 0,
  "ripple_speed": true,
  "backup_on_save": false,
  "speech_language": 0,
  "speech_quality": 0
})";

TEST(PreferencesFile, TheDefaultRecordWritesExactlyAndEverythingReadsBack) {
    EXPECT_EQ(write_preferences({}), kDefaultText);
    EXPECT_EQ(read_preferences(kDefaultText), Preferences{});

    Preferences changed;
    changed.appearance = Appearance::Dark;
    changed.language = 4;
    changed.on_launch = OnLaunch::LastDocument;
    // Zero is a valid limit and differs from the default of 10, so a reader that took 0 for "not
    // set" would fail the comparison below.
    changed.recent_limit = 0;
    changed.recent_colors[2] = Rgb{255, 128, 0};
    // As a double this sum is 0.30000000000000004, which reads back equal only if the writer keeps
    // enough digits.
    changed.transition_seconds = 0.1 + 0.2;
    // The highest position still accepted, 5 of 0..5; one more would fall back to 0 on reading.
    changed.sequence_preset = kSequencePresetChoices - 1;
    changed.speech_quality = kSpeechQualityChoices - 1;
    // This field has no bound among the choice constants, so the largest value its byte can hold
    // has to survive the round trip.
    changed.export_preset = 255;
    changed.snap = false;
    const std::string text = write_preferences(changed);
    EXPECT_NE(text.find("    null,\n    [\n      255,\n      128,\n      0\n    ],\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"language\": \"hu\""), std::string::npos);
    EXPECT_EQ(read_preferences(text), changed);
}

TEST(PreferencesFile, ABadValueFallsBackAloneAndOnlyNonJsonResetsTheWhole) {
    // One text and what reading it must give. `fallen_back` is compared with its order, and
    // `expected` is the whole record, so a value leaking into a neighbouring field shows as well.
    struct Case {
        std::string text;
        bool readable;
        std::vector<std::string> fallen_back;
        Preferences expected;
    };
    // Builds an expected record from the defaults, so a row states only the fields that differ
    // from them.
    auto with = [](auto change) {
        Preferences p;
        change(p);
        return p;
    };
    const auto snap_off = with([](Preferences& p) { p.snap = false; });
    const auto dark_snap_off = with([](Preferences& p) {
        p.snap = false;
        p.appearance = Appearance::Dark;
    });
    using V = std::vector<std::string>;
    // Many rows carry "snap": false, which differs from the default true: it shows whether the
    // good values beside a bad one were kept or the whole record was reset. A recent_limit of 35
    // is lowered to 20 without being named as fallen back, while -1 and 2.5 have the wrong form
    // and give the default 10.
    const Case cases[] = {
        {"", false, {}, {}},
        {" \n\t", false, {}, {}},
        {R"({"snap": false})", true, {}, snap_off},
        {R"({"snap": false, "zoom": 3})", true, {}, snap_off},
        {R"({"recent_limit": 35})", true, {}, with([](Preferences& p) { p.recent_limit = 20; })},
        {R"({"recent_limit": 0})", true, {}, with([](Preferences& p) { p.recent_limit = 0; })},
        // One bad value costs only its own setting.
        {R"({"appearance": "dark", "snap": "no"})", true, V{"snap"}, with([](Preferences& p) { p.appearance = Appearance::Dark; })},
        {R"({"snap": false, "recent_limit": -1})", true, V{"recent_limit"}, snap_off},
        {R"({"snap": false, "recent_limit": 2.5})", true, V{"recent_limit"}, snap_off},
        {R"({"snap": false, "transition": 256, "welcomed": true})", true, V{"transition"},
         with([](Preferences& p) {
             // 256 does not fit the byte of `transition`, which stays 0; `welcomed` comes after it
             // in the text and is still read.
             p.snap = false;
             p.welcomed = true;
         })},
        {R"({"snap": false, "language": "system"})", true, V{"language"}, snap_off},
        {R"({"snap": false, "recent_colors": [null, null, null, null, null]})", true, V{"recent_colors"}, snap_off},
        {R"({"snap": false, "recent_colors": [[1, 2, 3], null, null, null, null, [1, 2, 256]]})", true,
         V{"recent_colors"}, snap_off},
        {R"({"appearance": "dark", "snap": false, "snap": true})", true, V{"snap"},
         with([](Preferences& p) { p.appearance = Appearance::Dark; })},
        {R"({"transition_seconds": "1", "linked": 0, "appearance": "dark", "snap": false})", true,
         V{"linked", "transition_seconds"}, dark_snap_off},
        // A number beyond double range is a bad value of its key; unknown content nested past
        // the reader's limit is passed over.
        {R"({"snap": false, "transition_seconds": 1e400})", true, V{"transition_seconds"}, snap_off},
        {R"({"snap": false, "future": )" + std::string(1000, '[') + std::string(1000, ']') + "}", true, {}, snap_off},
        {R"({"snap": false, "future": [)" + std::string(1000, '[') + "}", false, {}, {}},
        // Values of the right form outside their choices fall back alone.
        {R"({"snap": false, "transition": 200, "transition_seconds": -5, "sequence_preset": 99,
             "speech_language": 200, "speech_quality": 3})",
         true, V{"transition", "transition_seconds", "sequence_preset", "speech_language", "speech_quality"}, snap_off},
        {R"({"snap": false, "transition_seconds": 0})", true, V{"transition_seconds"}, snap_off},
        {R"({"transition": 4, "transition_seconds": 60, "sequence_preset": 5, "speech_language": 12,
             "speech_quality": 2})",
         true, {}, with([](Preferences& p) {
             // The upper end of each range is itself accepted: position 4 of five transitions, 60
             // seconds, 5 of six presets, 12 of thirteen languages and 2 of three qualities.
             p.transition = 4;
             p.transition_seconds = 60;
             p.sequence_preset = 5;
             p.speech_language = 12;
             p.speech_quality = 2;
         })},
        // A byte-order mark in front is skipped.
        {"\xEF\xBB\xBF{\"snap\": false}", true, {}, snap_off},
        // Not JSON, or not an object: nothing of it is kept.
        {R"({"snap": false} x)", false, {}, {}},
        {R"({"snap": false, "appearance": "dark")", false, {}, {}},
        {R"([{"snap": false}])", false, {}, {}},
        {"\xEF\xBB\xBF", false, {}, {}},
    };
    for (const auto& c : cases) {
        const PreferencesReading reading = read_preferences_by_key(c.text);
        EXPECT_EQ(reading.readable, c.readable) << c.text;
        EXPECT_EQ(reading.fallen_back, c.fallen_back) << c.text;
        EXPECT_EQ(reading.preferences, c.expected) << c.text;
        // The short reader has to agree on each row, the unreadable ones included, where both give
        // the default record.
        EXPECT_EQ(read_preferences(c.text), c.expected) << c.text;
    }
}

// Records what a change did outside the record.
struct FakeEffects : PreferenceEffects {
    // Entries stay in call order, and the tests compare the whole list, so an extra, missing or
    // reordered effect fails.
    std::vector<std::string> done;
    // Not 0, so a holder that took the first language instead of asking the system would be
    // noticed.
    std::uint8_t system_language() override { return 1; }
    void set_language(std::uint8_t language) override { done.push_back("language " + std::to_string(language)); }
    void apply_appearance(Appearance a) override { done.push_back("appearance " + std::to_string(int(a))); }
    void set_advanced(bool on) override { done.push_back(on ? "advanced on" : "advanced off"); }
    void recompute_reduced_motion(bool on) override { done.push_back(on ? "motion reduced" : "motion system"); }
    void redraw_all() override { done.push_back("redraw"); }
};

TEST(PreferencesHolder, OneChangePathAppliesWhatChangedAndSavesOnce) {
    int saves = 0;
    int notified = 0;
    PreferencesHolder holder([&](const Preferences&) { ++saves; });
    // The handle has to stay in a variable: an observer is called only while its handle lives.
    auto subscription = holder.observe([&](const Preferences&) { ++notified; });
    // Installing puts a record in force without saving or notifying; the zero counts checked below
    // cover this call too.
    Preferences installed;
    installed.language = 1;
    holder.install(installed);
    FakeEffects effects;

    // A record equal to the current one ends without a save, a notification or even a redraw.
    holder.replace(holder.current(), effects);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(effects.done.empty());

    Preferences snap_off = holder.current();
    snap_off.snap = false;
    holder.replace(snap_off, effects);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(notified, 1);
    // `snap` has no effect of its own, so the redraw that follows any real change is the only
    // entry.
    EXPECT_EQ(effects.done, std::vector<std::string>{"redraw"});
    EXPECT_FALSE(holder.current().snap);

    // The steps build on each other. Resetting the language from 1 resolves to the system's 1 and
    // is still applied, because the stored setting changed even though the index did not. Language
    // 9 is applied as 6, the last valid index.
    struct Step {
        std::function<void(Preferences&)> change;
        std::vector<std::string> done;
    } steps[] = {
        {[](Preferences& p) { p.language.reset(); }, {"language 1", "redraw"}},
        {[](Preferences& p) { p.language = 2; }, {"language 2", "redraw"}},
        {[](Preferences& p) { p.language = 9; }, {"language 6", "redraw"}},
        {[](Preferences& p) { p.appearance = Appearance::Dark; }, {"appearance 2", "redraw"}},
        {[](Preferences& p) { p.reduce_motion = true; }, {"motion reduced", "redraw"}},
    };
    for (auto& step : steps) {
        effects.done.clear();
        Preferences next = holder.current();
        step.change(next);
        holder.replace(next, effects);
        EXPECT_EQ(effects.done, step.done);
    }
    effects.done.clear();
    set_advanced_mode(true, holder, effects);
    EXPECT_EQ(effects.done, (std::vector<std::string>{"advanced on", "redraw"}));
    EXPECT_TRUE(holder.current().advanced);
    EXPECT_FALSE(holder.current().snap) << "the shell's view keeps the editor's settings";
    // One save for `snap`, five for the steps and one for the advanced mode.
    EXPECT_EQ(saves, 7);
    // The mode switch's two ways in: following the switch, and a fixed mode (the menu entry);
    // setting the mode already in force stores nothing.
    set_advanced_mode(true, holder, effects);
    EXPECT_EQ(saves, 7);
    effects.done.clear();
    set_advanced_mode(false, holder, effects);
    EXPECT_EQ(effects.done, (std::vector<std::string>{"advanced off", "redraw"}));
    EXPECT_EQ(saves, 8);
}

TEST(PreferencesHolder, ObserversRunAfterTheRoundWithTheStoredRecordWhileTheirHandleLives) {
    // Stands in for the event loop: the holder hands its observer calls over here, and they wait
    // until the test runs them. Both vectors are declared before the holder, whose callbacks refer
    // to them, so they outlive it.
    std::vector<std::function<void()>> round;
    std::vector<Preferences> saved;
    PreferencesHolder holder([&](const Preferences& p) { saved.push_back(p); },
                             [&](std::function<void()> call) { round.push_back(std::move(call)); });
    holder.install(Preferences{});
    FakeEffects effects;
    std::vector<std::uint64_t> seen_by_a, seen_by_b;
    auto a = observe_preferences(holder, [&](const Preferences& p) { seen_by_a.push_back(p.recent_limit); });
    auto b = observe_preferences(holder, [&](const Preferences& p) { seen_by_b.push_back(p.recent_limit); });

    set_recent_limit(0, holder, effects);  // "Don't keep"
    EXPECT_TRUE(seen_by_a.empty()) << "not before the round ends";
    // Saving does not wait for the round as the observers do. This is an ASSERT because the next
    // lines index the first element.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].recent_limit, 0u);
    // The zero has to be written out: a key left out would read back as the default 10.
    EXPECT_NE(write_preferences(saved[0]).find("\"recent_limit\": 0,"), std::string::npos);
    EXPECT_EQ(read_preferences(write_preferences(saved[0])).recent_limit, 0u);
    b = {};  // dropped before the round ends: not called
    // The exchange empties `round` before the calls run, so a call that schedules another cannot
    // disturb the loop, and the later count starts from zero.
    for (auto& call : std::exchange(round, {}))
        call();
    EXPECT_EQ(seen_by_a, std::vector<std::uint64_t>{0});
    EXPECT_TRUE(seen_by_b.empty());

    // Each setter changes its own field only; an equal value stores nothing.
    set_appearance(Appearance::Light, holder, effects);
    set_language(std::uint8_t{3}, holder, effects);
    set_on_launch(OnLaunch::LastDocument, holder, effects);
    set_check_updates(false, holder, effects);
    set_show_guides(false, holder, effects);
    set_reduce_motion(true, holder, effects);
    set_welcomed(true, holder, effects);
    set_welcomed(true, holder, effects);
    // One save from the recent limit and seven from the setters above; the second set_welcomed
    // adds none.
    EXPECT_EQ(saved.size(), 8u);
    ShellPreferences expected;
    expected.appearance = Appearance::Light;
    expected.language = 3;
    expected.on_launch = OnLaunch::LastDocument;
    expected.recent_limit = 0;
    expected.check_updates = false;
    expected.show_guides = false;
    expected.reduce_motion = true;
    expected.welcomed = true;
    // The limit of 0 set earlier is still expected, so a setter that wrote back an outdated view
    // would fail here.
    EXPECT_EQ(holder.get(), expected);
    EXPECT_EQ(round.size(), 7u);
    // Seven calls are still waiting when the handle goes; running them must leave `seen_by_a` with
    // its single earlier entry.
    a = {};
    for (auto& call : round)
        call();
    EXPECT_EQ(seen_by_a.size(), 1u);
}

}  // namespace
}  // namespace shell::prefs
