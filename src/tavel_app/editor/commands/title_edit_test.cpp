/*
 * Exercises set_title_spec on a small document that titles() builds afresh, so no test sees
 * another's edits. spec_with supplies the default settings with a chosen text. The tests then
 * inspect the returned document: the clip's name, the JSON fields of its title source, and which
 * parts still share storage with the input. Refusals are told apart by their error code.
 */
#include "tavel_app/editor/commands/title_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json.h"
#include "tavel_app/editor/commands/timeline_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace timeline_fixture;
using document::TitleSpec;

// The clip runs from 0 to 5, and its preset name lets a test tell a kept name from a replaced one.
Clip title_clip(uint64_t id, json::Object fields) {
    Clip c = Clip::make(id, ClipSource::title(std::move(fields)), r(0), r(5));
    c.name = "Old name";
    return c;
}

// V1: the title 1 with an unknown member "glow" between its settings; the colour matte 2; the
// movie clip 3. V2 (locked): the title 4.
Document titles() {
    json::Object fields;
    fields.insert("text", "Old");
    // Sits between two known settings, so a rewrite that appended or reordered members would show
    // in the member order.
    fields.insert("glow", 3);
    fields.insert("size", 50.0);
    Clip matte = Clip::make(2, ClipSource::color({1, 0, 0, 1}), r(5), r(1));
    matte.name = "Matte";
    return timeline_document({video(10, {title_clip(1, fields), matte, media_clip(3, r(6), r(1))}),
                              video(11, {title_clip(4, fields)}, true)},
                             {});
}

TitleSpec spec_with(std::string text) {
    TitleSpec spec = document::default_title_spec();
    spec.text = std::move(text);
    return spec;
}

TEST(SetTitleSpec, NamesTheClipAfterTheFirstLine) {
    // One character in two UTF-8 bytes: 60 of them take 120 bytes, so a limit counted in bytes
    // would stop after 30 and fail the case.
    const std::string e_acute = "\xC3\xA9";
    std::string accented;
    for (int i = 0; i < 75; ++i)
        accented += e_acute;
    std::string accented_60;
    for (int i = 0; i < 60; ++i)
        accented_60 += e_acute;
    struct Case {
        std::string text;
        std::string name;
    };
    // A carriage return leaves the name only directly before a line feed: the one inside
    // "Hello\rWorld" stays, and so does one that ends a text without a line feed. An empty first
    // line keeps the old name even when a second line has text.
    const Case cases[] = {
        {"Hello\r\nWorld", "Hello"},
        {"Hello\rWorld\nMore", "Hello\rWorld"},
        {"Ends in a return\r", "Ends in a return\r"},
        {"One line", "One line"},
        {std::string(75, 'x'), std::string(60, 'x')},
        {accented + "\nsecond", accented_60},
        {"", "Old name"},
        {"\nSecond line", "Old name"},
        {"\r\nSecond line", "Old name"},
    };
    for (const Case& c : cases) {
        auto result = set_title_spec(titles(), 1, spec_with(c.text));
        ASSERT_TRUE(result) << c.text;
        const Clip& clip = clip_of(*result, 1);
        EXPECT_EQ(clip.name, c.name) << c.text;
        // The name may be cut, but the stored text must come back whole, line breaks included.
        EXPECT_EQ(TitleSpec::from_json(clip.source.as_title()->fields).text, c.text);
        EXPECT_TRUE(is_valid(*result));
    }
}

TEST(SetTitleSpec, WritesClampedSettingsInPlaceAndKeepsUnknownMembers) {
    TitleSpec spec = spec_with("New");
    spec.size = 5000;
    // Kept to show that clamping the size does not reach the caller's settings.
    const TitleSpec given = spec;
    auto result = set_title_spec(titles(), 1, spec);
    ASSERT_TRUE(result);
    EXPECT_EQ(spec, given);
    const json::Object& fields = clip_of(*result, 1).source.as_title()->fields;
    ASSERT_TRUE(fields.find("glow"));
    EXPECT_EQ(*fields.find("glow"), json::Value(3));
    EXPECT_EQ(*fields.find("size"), json::Value(1000.0));
    // The members that were there keep their places; the others follow.
    EXPECT_EQ(fields.member(0).key, "text");
    EXPECT_EQ(fields.member(1).key, "glow");
    EXPECT_EQ(fields.member(2).key, "size");
    EXPECT_EQ(*fields.find("text"), json::Value("New"));
    EXPECT_EQ(clip_of(*result, 1).name, "New");
}

TEST(SetTitleSpec, OtherSourcesSucceedUnchanged) {
    Document d = titles();
    for (uint64_t id : {2, 3}) {
        auto result = set_title_spec(d, id, spec_with("Ignored"));
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, d);
        // Stronger than equality: both documents must still hold the same storage, so an edit that
        // changes nothing copies no sequences.
        EXPECT_TRUE(result->timeline.sequences.shares_with(d.timeline.sequences));
    }
}

TEST(SetTitleSpec, Refusals) {
    Document no_sequence = titles();
    no_sequence.active = 9;
    struct Case {
        Document document;
        uint64_t clip;
        EditError expected;
    };
    const Case cases[] = {
        {no_sequence, 1, EditError::nothing_to_change},
        {titles(), 99, EditError::nothing_to_change},
        {titles(), 4, EditError::track_locked},
    };
    for (const Case& c : cases) {
        auto result = set_title_spec(c.document, c.clip, spec_with("New"));
        ASSERT_FALSE(result) << c.clip;
        EXPECT_EQ(result.error(), c.expected) << c.clip;
    }
}

// Editing clip 1 gives that clip new storage, while the matte beside it and the whole second track
// stay shared with the input, which also keeps the old name.
TEST(SetTitleSpec, CopiesOnlyThePathOfTheEdit) {
    Document d = titles();
    auto result = set_title_spec(d, 1, spec_with("New"));
    ASSERT_TRUE(result);
    const Sequence& before = active_of(d);
    const Sequence& after = active_of(*result);
    EXPECT_TRUE((*before.video_tracks)[1].shares_with((*after.video_tracks)[1]));
    const auto& before_clips = *(*before.video_tracks)[0]->clips;
    const auto& after_clips = *(*after.video_tracks)[0]->clips;
    EXPECT_FALSE(before_clips[0].shares_with(after_clips[0]));
    EXPECT_TRUE(before_clips[1].shares_with(after_clips[1]));
    EXPECT_EQ(clip_of(d, 1).name, "Old name");
}

}  // namespace
}  // namespace tavel_app::editor::commands
