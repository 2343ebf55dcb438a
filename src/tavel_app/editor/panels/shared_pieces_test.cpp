/*
 * Checks the shared panel helpers, mostly against a small project of two sequences built by
 * two_sequences. The tests set the selection and playhead of the tab directly and ask which clip
 * is found and at what offset, or let select_first_media_clip write the selection and read it
 * back. The fixture sets the global language to English before and after each test, so no other
 * language leaks in or out.
 */
#include "tavel_app/editor/panels/shared_pieces.h"

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "tavel_app/editor/panels/test_fixture.h"

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using Code = document::TransitionKind::Code;

class SharedPieces : public ::testing::Test {
  protected:
    SharedPieces() { l10n::set_language(l10n::Language::English); }
    ~SharedPieces() override { l10n::set_language(l10n::Language::English); }
};

TEST_F(SharedPieces, OnlyFiveKindsNameAPreferenceValue) {
    std::vector<std::optional<uint8_t>> values;
    // The choices are walked in the order they are offered: the fifth and the last three have no
    // preference value, while push, the sixth, has 4.
    for (const auto& c : transition_choices()) values.push_back(transition_preference_value(c.kind));
    EXPECT_EQ(values, (std::vector<std::optional<uint8_t>>{0, 1, 2, 3, std::nullopt, 4, std::nullopt, std::nullopt,
                                                           std::nullopt}));
}

TEST_F(SharedPieces, FirstLineStopsAtTheLineFeed) {
    EXPECT_EQ(first_line("Made by\r\nYou"), "Made by");
    EXPECT_EQ(first_line(""), "");
}

// Sequence 1: V1 holds clip 11 [4, 8) of item 1, V2 clip 12 [0, 5) of item 2; A1 clip 13 of item 1.
// Sequence 2 holds clip 21.
Document two_sequences(uint32_t square_side = 1080) {
    // Item 1 is square by default, so clip 11 comes first in track order but fails is_landscape,
    // and clip 12 on the next track is the first to pass.
    return project({media(1, "square.mov", MediaKind::video, sec(10), square_side, square_side),
                    media(2, "wide.mov", MediaKind::video, sec(10), 1920, 1080)},
                   {sequence(1,
                             {track(100, {Clip::make(11, ClipSource::media(1), sec(4), sec(4))}),
                              track(101, {Clip::make(12, ClipSource::media(2), sec(0), sec(5))})},
                             {track(102, {Clip::make(13, ClipSource::media(1), sec(0), sec(4))}, TrackKind::audio)}),
                    sequence(2, {track(200, {Clip::make(21, ClipSource::media(2), sec(0), sec(4))})})});
}

TEST_F(SharedPieces, SelectedClipClampsThePlayheadAndKeepsToTheActiveSequence) {
    Fixture f(two_sequences());
    f.tab().selection.clips = {11};
    f.tab().playhead = sec(2);
    auto picked = selected_clip(f.editor);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->clip.id, 11u);
    EXPECT_FALSE(picked->on_audio_track);
    EXPECT_EQ(picked->offset, sec(0));
    // This is 10 s past the start of a 4 s clip, so the offset stops at the duration.
    f.tab().playhead = sec(14);
    EXPECT_EQ(selected_clip(f.editor)->offset, sec(4));
    f.tab().playhead = sec(5, 2);
    f.tab().selection.clips = {13};
    EXPECT_TRUE(selected_clip(f.editor)->on_audio_track);
    EXPECT_EQ(selected_clip(f.editor)->offset, sec(5, 2));
    // Clip 21 lies in sequence 2. Being first in the selection it decides the result, although 11
    // would be found.
    f.tab().selection.clips = {21, 11};
    EXPECT_FALSE(selected_clip(f.editor));
    f.tab().selection.clips = {};
    EXPECT_FALSE(selected_clip(f.editor));
}

TEST_F(SharedPieces, FirstMediaClipByTestWalksVideoTracksOnly) {
    EXPECT_TRUE(is_landscape(1920, 1080));
    EXPECT_FALSE(is_landscape(1080, 1080));
    EXPECT_FALSE(is_landscape(1080, 1920));
    Fixture f(two_sequences());
    select_first_media_clip(f.editor, is_landscape);
    EXPECT_EQ(f.tab().selection.clips, (std::vector<uint64_t>{12}));
    select_first_media_clip(f.editor, any_media);
    EXPECT_EQ(f.tab().selection.clips, (std::vector<uint64_t>{11}));

    Fixture tall(project({media(1, "tall.mov", MediaKind::video, sec(10), 1080, 1920)},
                         {sequence(1, {track(100, {Clip::make(11, ClipSource::media(1), sec(0), sec(4))})})}));
    // Emptied beforehand, so that an empty selection afterwards shows that nothing was selected.
    tall.tab().selection.clips = {};
    select_first_media_clip(tall.editor, is_landscape);
    EXPECT_TRUE(tall.tab().selection.clips.empty());
}

}  // namespace
}  // namespace tavel_app::editor::panels
