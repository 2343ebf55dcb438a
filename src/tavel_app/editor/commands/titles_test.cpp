/*
 * Checks title_spec_with_text against the default settings and add_title_clip against a small
 * sample document. The placing tests look up the new clip by the returned id, then compare its
 * name, its fields, the spans left on the track and the id counter. The last test walks through
 * the refusals.
 */
#include "tavel_app/editor/commands/titles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::TitleSpec;

// Clip 1 fills 0 to 10 of track 10, so a title at 20 lies clear of it and one that starts inside
// it makes a cut. Track 11 is empty and locked, for the refusal.
Document sample() {
    return document_with({track(10, {media_clip(1, r(0), r(10))}), track(11, {}, TrackKind::video, true)},
                         {audio_track(20, {media_clip(3, r(0), r(10), 102)})});
}

TEST(TitleSpecWithText, DiffersFromTheDefaultsInTextOnly) {
    for (std::string text : {"", "Hello", "Two\nlines"}) {
        TitleSpec spec = title_spec_with_text(text);
        EXPECT_EQ(spec.text, text);
        // With the text out of the way, one comparison covers all the other settings.
        spec.text.clear();
        EXPECT_EQ(spec, document::default_title_spec());
    }
    // Literal values catch a changed default, which the comparison above cannot, since both of its
    // sides would change together.
    const TitleSpec d = document::default_title_spec();
    EXPECT_EQ(d.font, "Helvetica Neue");
    EXPECT_EQ(d.size, 96.0);
    EXPECT_TRUE(d.bold && d.shadow);
    EXPECT_EQ(d.box_color, (TitleSpec::Color{0.0f, 0.0f, 0.0f, 0.6f}));
    EXPECT_EQ(d.motion_seconds, 0.5);
}

TEST(AddTitleClip, NamesTheClipAfterTheFirstLine) {
    const std::string accented(70, 'a');
    std::string e_acute;
    for (int i = 0; i < 70; ++i)
        e_acute += "\u00e9";
    // The accented text is cut to 120 bytes, which is 60 characters of two bytes each. The
    // template steps in when the first line is empty, even if a second line follows; with both
    // empty the name is empty too.
    const struct {
        std::string text;
        std::string template_;
        std::string name;
    } cases[] = {
        {"Opening\r\nSecond line", "", "Opening"},     {"One\nTwo", "credits", "One"},
        {"Ends with CR\r", "", "Ends with CR\r"},      {accented, "", std::string(60, 'a')},
        {e_acute + "\nx", "", e_acute.substr(0, 120)}, {"", "credits", "credits"},
        {"\nSecond", "lower third", "lower third"},    {"", "", ""},
    };
    for (const auto& c : cases) {
        TitleSpec spec = title_spec_with_text(c.text);
        spec.template_ = c.template_;
        auto added = add_title_clip(sample(), 10, r(20), r(4), spec);
        ASSERT_TRUE(added);
        EXPECT_EQ(find_clip(active_of(added->document), added->value)->name, c.name);
        expect_sound(added->document);
    }
}

TEST(AddTitleClip, BuildsATitleClipWithTheDefaults) {
    const Document d = sample();
    TitleSpec spec = title_spec_with_text("Hi");
    spec.size = 40.0;
    auto added = add_title_clip(d, 10, r(20), r(3), spec);
    ASSERT_TRUE(added);
    // The title takes the first fresh id, and next_id then equals the last id handed out.
    EXPECT_EQ(added->value, 1001u);
    EXPECT_EQ(added->document.timeline.next_id, 1001u);
    const Clip& clip = *find_clip(active_of(added->document), 1001);
    // Compared as a whole, so any field besides the name that strays from what Clip::make gives
    // would fail.
    Clip expected = Clip::make(1001, ClipSource::title(spec.to_json()), r(20), r(3));
    expected.name = "Hi";
    EXPECT_EQ(clip, expected);
    EXPECT_EQ(TitleSpec::from_json(clip.source.as_title()->fields), spec);
    // The edit lands on the first video track; the second video track and the audio track are
    // expected to stay shared with the input.
    expect_shared_tracks(d, added->document, {1}, {0});
}

TEST(AddTitleClip, CutsWhatLiesUnderIt) {
    const Document d = sample();
    auto added = add_title_clip(d, 10, r(4), r(2), title_spec_with_text("Over"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->value, 1001u);
    // The clip is cut at both edges of the title (1002, 1003); the piece after it carries the id of
    // the second cut, and next_id is past every id taken.
    EXPECT_EQ(spans(video_of(added->document, 0)),
              (std::vector<Span>{{1, r(0), r(4)}, {1001, r(4), r(6)}, {1003, r(6), r(10)}}));
    EXPECT_EQ(added->document.timeline.next_id, 1003u);
    expect_sound(added->document);

    // This title runs past the clip's end at 10. The single cut at 8 takes id 1002, but the piece
    // from 8 to 10 is covered, so no span carries that id.
    auto tail = add_title_clip(d, 10, r(8), r(5), title_spec_with_text("Tail"));
    ASSERT_TRUE(tail);
    EXPECT_EQ(spans(video_of(tail->document, 0)), (std::vector<Span>{{1, r(0), r(8)}, {1001, r(8), r(13)}}));
    EXPECT_EQ(tail->document.timeline.next_id, 1002u);
}

TEST(AddTitleClip, Refusals) {
    const Document d = sample();
    Document no_active = d;
    no_active.active = 8;
    const struct {
        const Document* document;
        uint64_t track;
        Rational duration;
        EditError expected;
    } cases[] = {
        {&d, 11, r(4), EditError::track_locked},
        {&d, 99, r(4), EditError::nothing_to_change},
        {&no_active, 10, r(4), EditError::nothing_to_change},
        {&d, 10, r(0), EditError::nothing_to_change},
        {&d, 10, r(-1), EditError::nothing_to_change},
    };
    for (const auto& c : cases) {
        auto added = add_title_clip(*c.document, c.track, r(1), c.duration, title_spec_with_text("T"));
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error(), c.expected);
    }
    // Four of the rows pass d itself, so this shows that a refused edit leaves its input alone.
    EXPECT_EQ(d, sample());
}

}  // namespace
}  // namespace tavel_app::editor::commands
