/*
 * Checks the transition names and title presets against their English wording, with a switch to
 * German to show which texts follow the language. The language is shared state outside the objects
 * under test, so the fixture sets it around each test.
 */
#include "tavel_app/editor/commands/ready_made.h"

#include <gtest/gtest.h>

#include "l10n/language.h"

namespace tavel_app::editor::commands {
namespace {

using Code = document::TransitionKind::Code;
using document::TitleMotion;

// Setting English on both sides makes the tests independent of their order. The destructor also
// runs after a failed assertion, so a test that switched to German cannot affect the next one.
class ReadyMade : public ::testing::Test {
  protected:
    ReadyMade() { l10n::set_language(l10n::Language::English); }
    ~ReadyMade() override { l10n::set_language(l10n::Language::English); }
};

TEST_F(ReadyMade, TransitionNamesComeFromTheTableAndOtherKindsAreCalledCrossfade) {
    const auto choices = transition_choices();
    // Stops the test on a wrong count, since index 8 is read next.
    ASSERT_EQ(choices.size(), 9u);
    EXPECT_EQ(choices[8].kind.code, Code::cross_fade);
    EXPECT_EQ(choices[8].also_called, "Constant Power");
    EXPECT_EQ(transition_display_name(document::TransitionKind::of(Code::zoom)), "Zoom");
    // "Cross Zoom" is also the also_called text of the zoom row, yet the answer is the first row's
    // name: kinds are matched by code, not by name.
    EXPECT_EQ(transition_display_name(document::TransitionKind::other("Cross Zoom")), "Crossfade");
    l10n::set_language(l10n::Language::Deutsch);
    EXPECT_EQ(transition_display_name(document::TransitionKind::of(Code::dip_to_black)), "Über Schwarz blenden");
    // The industry name stays English while the display name above is German.
    EXPECT_EQ(transition_choices()[1].also_called, "Dip to Black");
}

TEST_F(ReadyMade, TheAssistantNamesTransitionsInItsOwnWordsAndOtherKindsByTheirName) {
    EXPECT_EQ(assistant_transition_name(document::TransitionKind::of(Code::cross_dissolve)), "Cross dissolve");
    EXPECT_EQ(assistant_transition_name(document::TransitionKind::of(Code::cross_fade)), "Crossfade");
    EXPECT_EQ(assistant_transition_name(document::TransitionKind::other("Cross Zoom")), "Cross Zoom");
}

TEST_F(ReadyMade, TitlePresetsByKey) {
    const document::TitleSpec headline = title_preset("headline");
    EXPECT_EQ(headline.text, "Your title");
    EXPECT_EQ(headline.size, 110);
    EXPECT_EQ(headline.enter, TitleMotion::rise);
    // The exit, font and weight are not set by the headline branch; they come from the default
    // spec, so changing the defaults breaks these lines.
    EXPECT_EQ(headline.exit, TitleMotion::fade);
    EXPECT_EQ(headline.font, "Helvetica Neue");
    EXPECT_TRUE(headline.bold);

    const document::TitleSpec lower = title_preset("lower_third");
    EXPECT_EQ(lower.text, "Name\nRole");
    EXPECT_EQ(lower.size, 52);
    EXPECT_EQ(lower.x, 0.28);
    EXPECT_EQ(lower.y, 0.82);
    EXPECT_EQ(lower.align, document::TitleAlign::left);
    EXPECT_TRUE(lower.boxed);
    // The preset only switches the box on; this colour is the default one.
    EXPECT_EQ(lower.box_color, (document::TitleSpec::Color{0, 0, 0, 0.6f}));
    EXPECT_EQ(lower.enter, TitleMotion::from_left);

    const document::TitleSpec credits = title_preset("credits");
    EXPECT_EQ(credits.text, "Made by\nYour name\n\nMusic\nArtist");
    EXPECT_EQ(credits.size, 48);
    EXPECT_FALSE(credits.bold);
    EXPECT_TRUE(credits.roll);
    EXPECT_EQ(credits.enter, TitleMotion::none);
    EXPECT_EQ(credits.exit, TitleMotion::none);
    EXPECT_EQ(credits.template_, "credits");

    const document::TitleSpec subscribe = title_preset("subscribe");
    EXPECT_EQ(subscribe.text, "Subscribe");
    EXPECT_EQ(subscribe.size, 64);
    EXPECT_EQ(subscribe.box_color, (document::TitleSpec::Color{0.88f, 0.2f, 0.17f, 1.0f}));
    EXPECT_EQ(subscribe.y, 0.8);
    // The preset leaves x alone, so this is the default position.
    EXPECT_EQ(subscribe.x, 0.5);
    EXPECT_EQ(subscribe.enter, TitleMotion::zoom);

    // Neither key is known, the first because of its capital letter. Both get the headline look
    // but keep their own key in template_.
    for (const char* key : {"Credits", ""}) {
        const document::TitleSpec other = title_preset(key);
        EXPECT_EQ(other.text, "Your title") << key;
        EXPECT_EQ(other.size, 110) << key;
        EXPECT_EQ(other.enter, TitleMotion::rise) << key;
        EXPECT_EQ(other.template_, key);
    }
}

}  // namespace
}  // namespace tavel_app::editor::commands
