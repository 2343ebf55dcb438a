/*
 * Holds the built-in tables of export presets, the choices offered on top of them and the sequence
 * formats, with look-ups, labels and an availability test. A choice refers to its preset by id and
 * may replace the preset's size, bitrate or codec, while sound and container come from the preset.
 * Availability resolves that link first, then compares codec, sound and container with what can be
 * encoded. Labels go from id to catalogue text, with a fallback for ids that have no row.
 */
#include "tavel_app/export/presets/presets.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"

namespace tavel_app::export_::presets {
namespace {

constexpr FrameSize kFullHd{1920, 1080};
constexpr FrameSize kUhd{3840, 2160};
constexpr FrameSize kVertical{1080, 1920};

using l10n::EditorText;

// "audio" has no row and gets its text from the fallback in export_choice_label. The array size
// must match the rows: a spare element would have an empty key, which an empty id would then
// match.
constexpr std::array<std::pair<std::string_view, EditorText>, 11> kChoiceLabels = {{
    {"same", EditorText::ExportChoiceSame},
    {"small", EditorText::ExportChoiceSmall},
    {"tiktok", EditorText::ExportChoiceTikTok},
    {"prores", EditorText::ExportChoiceProRes},
    {"vertical", EditorText::ExportChoiceVertical},
    {"web_small", EditorText::ExportChoiceWebSmall},
    {"master_4k", EditorText::ExportChoiceMaster4k},
    {"youtube_4k", EditorText::ExportChoiceYouTube4k},
    {"transparent", EditorText::ExportChoiceTransparent},
    {"youtube_1080p", EditorText::ExportChoiceYouTube},
    {"instagram_feed", EditorText::ExportChoiceInstagramFeed},
}};

// "hd" is left to the fallback in the same way, so changing the fallback in sequence_preset_label
// changes the label of "hd".
constexpr std::array<std::pair<std::string_view, EditorText>, 5> kSequenceLabels = {{
    {"uhd", EditorText::SequenceFormatWidescreen4k},
    {"hd720", EditorText::SequenceFormatWidescreen720p},
    {"square", EditorText::SequenceFormatSquare},
    {"vertical", EditorText::SequenceFormatVertical},
    {"portrait", EditorText::SequenceFormatPortrait},
}};

template <class Table>
std::string label_in(const Table& table, std::string_view id, EditorText fallback) {
    for (const auto& [key, label] : table) {
        if (key == id)
            return std::string(l10n::text(label));
    }
    return std::string(l10n::text(fallback));
}

// "25", "29.97", "23.976": three decimals without trailing zeros.
std::string rate_display_text(document::time::FrameRate rate) {
    // Tests the denominator, not the value: 50/2 goes on to the decimal path and becomes "25.000",
    // then "25.", then "25".
    if (rate.denominator == 1)
        return std::to_string(rate.numerator);
    std::string text = fmt::format("{:.3f}", rate.fps());
    // The three decimals guarantee a point in the text, and the point stops this loop. So 100/2
    // gives "50.000" and then "50.", keeping the zero that belongs to the number.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace

// A value outside the enumerators also leaves the switch and gives "None".
const char* codec_name(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::H264: return "H264";
    case VideoCodec::Hevc: return "Hevc";
    case VideoCodec::HevcAlpha: return "HevcAlpha";
    case VideoCodec::ProRes422: return "ProRes422";
    case VideoCodec::ProRes422Hq: return "ProRes422Hq";
    case VideoCodec::ProRes422Lt: return "ProRes422Lt";
    case VideoCodec::ProRes422Proxy: return "ProRes422Proxy";
    case VideoCodec::ProRes4444: return "ProRes4444";
    case VideoCodec::Jpeg: return "Jpeg";
    case VideoCodec::None: break;
    }
    return "None";
}

// Relies on the ProRes codecs holding the unbroken codes 3 to 7 in VideoCodec; a new ProRes codec
// numbered outside that range would need this test widened.
bool is_prores(VideoCodec codec) {
    auto code = static_cast<uint8_t>(codec);
    return code >= 3 && code <= 7;
}

// MOV is not among the containers, so is_available turns down "master_4k", "prores" and
// "transparent", whose presets write MOV, whatever their codec.
EncodeCapabilities EncodeCapabilities::current() {
    return {{VideoCodec::H264, VideoCodec::Hevc}, true, {Container::Mp4, Container::M4a}};
}

const std::vector<ExportPreset>& export_presets() {
    using C = Container;
    using V = VideoCodec;
    // Built on the first call and never changed, so the pointers export_preset_by_id returns stay
    // valid while the program runs. An empty bitrate makes build_export_settings choose quality
    // mode, and an empty size makes it take the sequence's own size.
    static const std::vector<ExportPreset> table = {
        {12000, {}, SoundCodec::aac(320), "youtube_1080p", "YouTube 1080p", kFullHd, C::Mp4, V::H264},
        {40000, {}, SoundCodec::aac(320), "youtube_4k", "YouTube 4K", kUhd, C::Mp4, V::Hevc},
        {8000, 30, SoundCodec::aac(256), "instagram_reel", "Instagram Reel", kVertical, C::Mp4, V::H264},
        {10000, 60, SoundCodec::aac(256), "tiktok", "TikTok", kVertical, C::Mp4, V::H264},
        {3000, 30, SoundCodec::aac(128), "web_small", "Web, small file", FrameSize{1280, 720}, C::Mp4, V::H264},
        {{}, {}, SoundCodec::aac(256), "same_as_sequence", "Same as the sequence", {}, C::Mp4, V::H264},
        {{}, {}, SoundCodec::aac(256), "smaller_hevc", "Same as the sequence, smaller file", {}, C::Mp4, V::Hevc},
        {{}, {}, SoundCodec::pcm(24), "master_prores", "Master for further editing (ProRes)", {}, C::Mov,
         V::ProRes422},
        {{}, {}, SoundCodec::pcm(24), "transparent_prores", "With transparency (ProRes 4444)", {}, C::Mov,
         V::ProRes4444},
        {{}, {}, SoundCodec::aac(256), "transparent_hevc", "With transparency, small file (HEVC)", {}, C::Mov,
         V::HevcAlpha},
        {{}, {}, SoundCodec::aac(256), "audio_aac", "Sound only (AAC)", {}, C::M4a, V::None},
    };
    return table;
}

const std::vector<ExportChoice>& export_choices() {
    using V = VideoCodec;
    // New rows belong at the end, since a row put in between would shift the remembered positions
    // after it. Several choices can share a preset: "instagram_feed" and "vertical" both use
    // "instagram_reel", the first with its own 1080 x 1350 size. "master_4k" swaps ProRes for HEVC
    // at 80000 kbit/s but keeps the preset's PCM sound and MOV container.
    static const std::vector<ExportChoice> table = {
        {{}, "youtube_1080p", "youtube_1080p", {}, true, V::None},
        {{}, "youtube_4k", "youtube_4k", {}, true, V::None},
        {{}, "instagram_feed", "instagram_reel", FrameSize{1080, 1350}, true, V::None},
        {{}, "vertical", "instagram_reel", {}, true, V::None},
        {{}, "tiktok", "tiktok", {}, true, V::None},
        {{}, "same", "same_as_sequence", {}, true, V::None},
        {{}, "small", "smaller_hevc", {}, false, V::None},
        {{}, "web_small", "web_small", {}, false, V::None},
        {80000, "master_4k", "master_prores", kUhd, false, V::Hevc},
        {{}, "prores", "master_prores", {}, false, V::None},
        {{}, "transparent", "transparent_prores", {}, false, V::None},
        {{}, "audio", "audio_aac", {}, true, V::None},
    };
    return table;
}

const std::vector<SequencePreset>& sequence_presets() {
    static const std::vector<SequencePreset> table = {
        {"hd", {25, 1}, 1920, 1080},     {"uhd", {25, 1}, 3840, 2160},    {"vertical", {30, 1}, 1080, 1920},
        {"portrait", {30, 1}, 1080, 1350}, {"square", {30, 1}, 1080, 1080}, {"hd720", {25, 1}, 1280, 720},
    };
    return table;
}

const ExportPreset* export_preset_by_id(std::string_view id) {
    for (const auto& preset : export_presets()) {
        if (preset.id == id)
            return &preset;
    }
    return nullptr;
}

const ExportChoice* export_choice_by_id(std::string_view id) {
    for (const auto& choice : export_choices()) {
        if (choice.id == id)
            return &choice;
    }
    return nullptr;
}

const ExportChoice& export_choice_at(size_t position) {
    const auto& table = export_choices();
    // With twelve rows, position 11 gives "audio" and 12 falls back to the first row, so the first
    // row doubles as the default.
    return position < table.size() ? table[position] : table.front();
}

// build_export_settings applies the same precedence when it fills in the codec; change both
// together, or availability is judged for a codec other than the one exported.
VideoCodec effective_codec(const ExportChoice& choice) {
    if (choice.codec_override != VideoCodec::None)
        return choice.codec_override;
    const ExportPreset* preset = export_preset_by_id(choice.preset);
    return preset ? preset->video_codec : VideoCodec::None;
}

bool is_available(const ExportChoice& choice, const EncodeCapabilities& capabilities) {
    const ExportPreset* preset = export_preset_by_id(choice.preset);
    if (!preset)
        return false;
    VideoCodec codec = effective_codec(choice);
    // None here means a sound-only choice, which needs no video codec and goes straight on to the
    // sound and container tests.
    if (codec != VideoCodec::None && std::ranges::find(capabilities.codecs, codec) == capabilities.codecs.end())
        return false;
    // Only AAC depends on a capability; PCM and silent presets pass here and can still fail on the
    // container.
    if (!capabilities.aac && preset->sound.tag == SoundCodec::Tag::Aac)
        return false;
    return std::ranges::find(capabilities.containers, preset->container) != capabilities.containers.end();
}

std::string export_choice_label(std::string_view id) {
    return label_in(kChoiceLabels, id, EditorText::ExportChoiceSoundOnly);
}

std::string sequence_preset_label(std::string_view id) {
    return label_in(kSequenceLabels, id, EditorText::SequenceFormatWidescreenHd);
}

std::string format_sequence_size_rate(const SequencePreset& preset) {
    std::string w = std::to_string(preset.width);
    std::string h = std::to_string(preset.height);
    // Only the rate can hold a decimal point, so it alone is adapted to the language: 23.976
    // becomes 23,976 in German.
    std::string fps = l10n::with_decimal_separator(rate_display_text(preset.rate));
    return l10n::fill_placeholders(l10n::text(EditorText::SequenceSizeRate), {{"w", w}, {"h", h}, {"fps", fps}});
}

}  // namespace tavel_app::export_::presets
