/*
 * Calls a switch's change handler directly and checks the stored record, the number of saves and
 * the order of the effects, then tries the setter and getter of every table row.
 */
#include "shell/controls/preference_controls.h"

#include <QTest>

#include <gtest/gtest.h>

namespace shell::controls {
namespace {

// Notes the effects by name in call order; the language query leaves no note.
struct Effects : prefs::PreferenceEffects {
    std::vector<std::string> done;
    std::uint8_t system_language() override { return 0; }
    void set_language(std::uint8_t) override { done.push_back("language"); }
    void apply_appearance(prefs::Appearance) override { done.push_back("appearance"); }
    void set_advanced(bool on) override { done.push_back(on ? "advanced on" : "advanced off"); }
    void recompute_reduced_motion(bool) override { done.push_back("motion"); }
    void redraw_all() override { done.push_back("redraw"); }
};

TEST(PreferenceSwitch, AFlipGoesThroughTheOneChangePath) {
    int saves = 0;
    prefs::PreferencesHolder holder([&](const prefs::Preferences&) { ++saves; });
    prefs::Preferences start;
    // Snap is on by default, so an off value that survives shows that the flip started from the
    // installed record, not from fresh defaults.
    start.snap = false;
    holder.install(start);
    Effects effects;
    const auto& advanced = kEditingSwitches[3];
    ASSERT_EQ(advanced.id, "advanced");
    ui::kit::Switch* control = preference_switch(advanced.id, advanced.get(holder.current()), advanced.set, holder, effects);
    EXPECT_EQ(control->objectName(), "advanced");
    control->record().on_change(true);
    EXPECT_TRUE(holder.current().advanced);
    EXPECT_FALSE(holder.current().snap) << "every other setting keeps its value";
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(effects.done, (std::vector<std::string>{"advanced on", "redraw"}));
    control->record().on_change(true);  // the state the preferences already hold
    EXPECT_EQ(saves, 1);
    // The switch was made without a parent, so nothing else deletes it.
    delete control;
    for (const auto& row : kEditingSwitches) {
        prefs::Preferences p;
        // Flipping what the getter reads must change the record; a setter that wrote nothing would
        // leave it equal to the defaults.
        row.set(p, !row.get(p));
        EXPECT_NE(p, prefs::Preferences{}) << row.id;
    }
}

}  // namespace
}  // namespace shell::controls
