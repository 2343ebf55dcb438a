/*
 * Checks the preset tables through their public functions: exact look-ups, the fallback for
 * positions past the end, availability under three sets of capabilities, and the label and size
 * texts. The expected texts are English unless a test switches the language, which is state shared
 * by the whole process.
 */
#include "tavel_app/export/presets/presets.h"

#include <gtest/gtest.h>

#include "l10n/language.h"

namespace tavel_app::export_::presets {
namespace {

TEST(Presets, LookUpsAreExact) {
    ASSERT_NE(export_preset_by_id("youtube_1080p"), nullptr);
    EXPECT_EQ(export_preset_by_id("Youtube_1080p"), nullptr);
    EXPECT_EQ(export_preset_by_id("youtube_1080"), nullptr);
    EXPECT_EQ(export_choice_by_id(""), nullptr);
    // Position 11 is the last row and 12 the first one past it, so adding or removing a choice
    // means updating both lines.
    EXPECT_EQ(export_choice_at(11).id, "audio");
    EXPECT_EQ(export_choice_at(12).id, "youtube_1080p");
    // Every choice names a preset that exists.
    for (const auto& choice : export_choices())
        EXPECT_NE(export_preset_by_id(choice.preset), nullptr) << choice.id;
}

TEST(Presets, AvailabilityFollowsCodecsSoundAndContainers) {
    struct Case {
        EncodeCapabilities capabilities;
        std::vector<std::string_view> available;
    };
    // The last set has H.264 but no AAC. Each H.264 preset carries AAC sound, so nothing is left
    // to offer.
    const Case cases[] = {
        // master_4k's preset writes MOV, which this build cannot; it is not offered.
        {EncodeCapabilities::current(),
         {"youtube_1080p", "youtube_4k", "instagram_feed", "vertical", "tiktok", "same", "small", "web_small",
          "audio"}},
        // Without AAC only PCM or silent presets remain, and only where codec and container pass.
        {{{VideoCodec::ProRes422, VideoCodec::ProRes4444, VideoCodec::Hevc},
          false,
          {Container::Mp4, Container::Mov, Container::M4a}},
         {"master_4k", "prores", "transparent"}},
        {{{VideoCodec::H264}, false, {Container::Mp4, Container::M4a}}, {}},
    };
    // The vectors are compared in order, so each expected list must follow the row order of
    // export_choices.
    for (const auto& c : cases) {
        std::vector<std::string_view> got;
        for (const auto& choice : export_choices()) {
            if (is_available(choice, c.capabilities))
                got.push_back(choice.id);
        }
        EXPECT_EQ(got, c.available);
    }
}

TEST(Presets, Labels) {
    EXPECT_EQ(export_choice_label("youtube_1080p"), "YouTube");
    EXPECT_EQ(export_choice_label("vertical"), "Reels and Shorts");
    EXPECT_EQ(export_choice_label("audio"), "Sound only");
    EXPECT_EQ(export_choice_label("nonsense"), "Sound only");
    EXPECT_EQ(sequence_preset_label("hd"), "Widescreen HD");
    // An empty id matches no row and takes the same fallback that gives "hd" its label.
    EXPECT_EQ(sequence_preset_label(""), "Widescreen HD");
    EXPECT_EQ(sequence_preset_label("portrait"), "Portrait 4:5 (Instagram feed)");
}

TEST(Presets, SizeAndRateText) {
    EXPECT_EQ(format_sequence_size_rate(sequence_presets().front()), "1920 × 1080, 25 frames a second");
    EXPECT_EQ(format_sequence_size_rate({"x", {30000, 1001}, 1280, 720}), "1280 × 720, 29.97 frames a second");
    EXPECT_EQ(format_sequence_size_rate({"x", {24000, 1001}, 16, 16}), "16 × 16, 23.976 frames a second");
    // 50/2 is a whole rate with a denominator other than 1, so it exercises the removal of ".000".
    EXPECT_EQ(format_sequence_size_rate({"x", {50, 2}, 16, 16}), "16 × 16, 25 frames a second");
    // Other languages write the decimal comma.
    l10n::set_language(l10n::Language::Deutsch);
    EXPECT_EQ(format_sequence_size_rate({"x", {24000, 1001}, 16, 16}), "16 × 16, 23,976 Bilder pro Sekunde");
    // The language outlasts this test; left in German, it would break other tests that compare
    // English text.
    l10n::set_language(l10n::Language::English);
}

}  // namespace
}  // namespace tavel_app::export_::presets
