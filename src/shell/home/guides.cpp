/*
 * Builds the guides from a constant table and the text catalogue. A row names only the id of its
 * title; summary, paragraph, steps and tip are reached by adding offsets to that id, so table and
 * catalogue must keep the same order. Compile-time checks hold them together. At run time
 * guide_catalogue walks the rows, swaps in the simple-mode steps where needed and copies texts and
 * picture bytes into each guide.
 */
#include "shell/home/guides.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "l10n/catalogue.h"
#include "shell/home/guide_pictures.h"
#include "shell/home/sample_media.h"

namespace shell::home {
namespace {

using l10n::GuidesText;
using l10n::EditorText;
using l10n::PanelText;
using G = GuidesText;

using Text = std::string_view (*)();
using Bytes = std::span<const std::uint8_t> (*)();

// Fixes a catalogue id at compile time and yields a plain function, so ids of different enums,
// such as PanelText and EditorText, fit one column of the constexpr table. The text is looked up
// at the call, not when the table is built.
template <auto id>
std::string_view say() {
    return l10n::text(id);
}

// One row per guide. The texts of a guide are consecutive in the catalogue: title, summary,
// paragraph, the steps, tip. The callouts reuse the texts of the controls they point at.
struct Row {
    std::string_view key;
    std::optional<GuidesText> group;
    GuidesText title;
    // Counts the step texts alone. It also places the tip, which follows the last step.
    int steps;
    std::string_view keywords;
    Bytes picture;
    std::string_view sample;
    std::string_view prepare;
    std::string_view anchor;
    Text callout_title;
    Text callout_text;
};

// Row order is the order of the guides and of their texts in the catalogue. Moving a row without
// moving its texts, or changing its step count alone, stops the build.
constexpr Row kRows[] = {
    {"start", std::nullopt, G::StartTitle, 5, "begin first video import media timeline project", guide_pictures::start,
     "trip", "edit", "media", say<PanelText::TabMedia>, say<PanelText::TabMediaHelp>},
    {"play", std::nullopt, G::PlayTitle, 5, "play pause jkl shuttle frame step playhead timecode", guide_pictures::play,
     "trip", "edit", "viewer", say<EditorText::MonitorTimeline>, say<EditorText::PlayHelp>},
    {"cut", std::nullopt, G::CutTitle, 5, "split trim razor ripple delete roll slip slide blade", guide_pictures::cut,
     "trip", "edit", "tools", say<EditorText::SplitAtPlayhead>, say<EditorText::SplitHelp>},
    {"export", std::nullopt, G::ExportTitle, 4, "export render youtube instagram tiktok reels queue mp4",
     guide_pictures::export_video, "trip", "edit", "export", say<EditorText::Export>, say<EditorText::ExportHelp>},
    {"titles", G::GroupTitlesCaptions, G::TitlesTitle, 5, "title text lower third credits font animation",
     sample_media::trip_poster, "trip", "titles tab", "media", say<PanelText::TabTitles>, say<PanelText::TabTitlesHelp>},
    {"captions", G::GroupTitlesCaptions, G::CaptionsTitle, 5,
     "captions subtitles srt vtt transcribe speech to text burn in", guide_pictures::captions, "talk", "captions",
     "inspector", say<EditorText::WorkspaceCaptions>, say<EditorText::CaptionsHelp>},
    {"words", G::GroupTitlesCaptions, G::WordsTitle, 5, "text based editing transcript words filler remove ums",
     guide_pictures::words, "talk", "captions", "inspector", say<PanelText::Words>, say<PanelText::WordsHelp>},
    {"colour", G::GroupPictureColour, G::ColourTitle, 5, "color colour grading correction lumetri look lut exposure",
     guide_pictures::colour, "trip", "colour", "inspector", say<EditorText::EffectLightColour>,
     say<EditorText::EffectLightColourAbout>},
    {"vertical", G::GroupPictureColour, G::VerticalTitle, 5, "vertical 9:16 reels shorts tiktok reframe crop fill",
     guide_pictures::vertical, "short", "wide clip", "inspector", say<PanelText::SizeAndPosition>,
     say<PanelText::SizeAndPositionHelp>},
    {"effects", G::GroupPictureColour, G::EffectsTitle, 4, "effects transitions crossfade dissolve wipe blur",
     guide_pictures::effects, "trip", "effects tab", "media", say<PanelText::TabEffects>, say<PanelText::TabEffectsHelp>},
    {"speed", G::GroupPictureColour, G::SpeedTitle, 4, "speed slow motion fast forward reverse freeze frame time remap",
     guide_pictures::speed, "trip", "clip tab", "inspector", say<PanelText::Speed>, say<EditorText::SpeedSheetHelp>},
    {"music", G::GroupSound, G::MusicTitle, 5, "music ducking soundtrack speech dialogue mixer", guide_pictures::music,
     "trip", "sound", "inspector", say<PanelText::MusicQuieterWhenTalk>, say<PanelText::HowMuchQuieterHelp>},
    {"volume", G::GroupSound, G::VolumeTitle, 5, "volume gain fade loudness lufs normalize mute eq voice",
     guide_pictures::volume, "trip", "sound", "inspector", say<EditorText::TrackVolumeStep>,
     say<EditorText::WorkspaceSoundHelp>},
};

// Each guide's texts end where the next guide's begin, and the last guide's at the end of the
// catalogue, so a step count that does not match the catalogue does not build.
constexpr bool rows_match_catalogue() {
    // The check starts from the first row's own title, so it proves that the rows follow each
    // other without gaps, not where they begin.
    int next = static_cast<int>(kRows[0].title);
    for (const Row& row : kRows) {
        if (static_cast<int>(row.title) != next)
            return false;
        // Four texts besides the steps: title, summary, paragraph and tip. With 5 steps "start"
        // takes 9 ids, so the title of "play" must lie 9 after its own.
        next += 4 + row.steps;
    }
    // The simple-mode variants begin right after the last guide's tip, outside the offset
    // arithmetic.
    return next == static_cast<int>(GuidesText::CutStep2Simple);
}
static_assert(rows_match_catalogue());
static_assert(std::size(kRows) == kGuideCount);

// Does no range check of its own; the offsets stay within one guide because rows_match_catalogue
// holds.
std::string text_at(GuidesText first, int offset) {
    return std::string(l10n::text(static_cast<GuidesText>(static_cast<int>(first) + offset)));
}

// In simple mode C splits at the playhead and Delete closes the gap; the catalogue's own steps
// describe the advanced keys.
std::optional<GuidesText> simple_step(GuidesText step) {
    if (step == G::CutStep2)
        return G::CutStep2Simple;
    if (step == G::CutStep3)
        return G::CutStep3Simple;
    // No variant: the caller falls back to the step it asked about.
    return std::nullopt;
}

}  // namespace

std::vector<learn::Guide> guide_catalogue(bool advanced) {
    std::vector<learn::Guide> guides;
    guides.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        learn::Guide guide;
        guide.key = row.key;
        guide.title = text_at(row.title, 0);
        guide.summary = text_at(row.title, 1);
        learn::Steps steps;
        for (int i = 0; i < row.steps; ++i) {
            const auto step = static_cast<GuidesText>(static_cast<int>(row.title) + 3 + i);
            // A variant replaces its step one for one, so both modes have the same number of
            // steps.
            const std::optional<GuidesText> simple = advanced ? std::nullopt : simple_step(step);
            steps.texts.push_back(std::string(l10n::text(simple.value_or(step))));
        }
        // The tip sits behind the last step: offset 8 for a guide of 5 steps, 7 for one of 4.
        // Paragraph, steps, tip is the block order the tests index by position.
        guide.blocks = {learn::Paragraph{text_at(row.title, 2)}, std::move(steps),
                        learn::Tip{text_at(row.title, 3 + row.steps)}};
        guide.keywords = row.keywords;
        if (row.group)
            guide.group = std::string(l10n::text(*row.group));
        const auto picture = row.picture();
        // The bytes are copied, so the guide does not depend on the span it was filled from.
        guide.picture.assign(picture.begin(), picture.end());
        guide.show_me = std::make_shared<const learn::ShowMe>(
            learn::ShowMe{std::string(row.sample), std::string(row.prepare), std::string(row.callout_title()),
                          std::string(row.callout_text()), std::string(row.anchor)});
        guides.push_back(std::move(guide));
    }
    return guides;
}

}  // namespace shell::home
