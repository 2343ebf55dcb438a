/*
 * Checks how a document and an export request become export settings, which settings are refused
 * and with which text, and how the video bitrate is worked out. Building and checking are separate
 * steps: building can return settings that the check then refuses, such as 9000 x 9000. The
 * building tests make a small document with one sequence and compare the result field by field.
 * The checking test starts from settings that pass and spoils them one case at a time.
 */
#include "tavel_app/export/settings/settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavel_app::export_::settings {
namespace {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::Sequence;
using document::Track;

// One sequence, active, of the given format, with a colour clip of `length` seconds.
Document document_of(uint32_t width, uint32_t height, FrameRate rate, Rational length = Rational::integer(2)) {
    Sequence sequence = Sequence::make(7, "Main", {width, height, rate});
    // A zero or negative length leaves the sequence without tracks, which is how the tests get an
    // empty timeline.
    if (length.numerator > 0) {
        Track track;
        track.id = 1;
        track.clips = document::make_shared_list(
            std::vector<Clip>{Clip::make(2, ClipSource::color({1, 0, 0, 1}), Rational::integer(0), length)});
        sequence.video_tracks = document::make_shared_list(std::vector<Track>{track});
    }
    Document doc;
    doc.timeline.sequences = document::make_shared_list(std::vector<Sequence>{sequence});
    doc.active = 7;
    return doc;
}

// Builds the settings with no range given. A failure is recorded but does not stop the test: the
// caller gets default settings, so a table loop goes on to its next row.
ExportSettings built(const Document& doc, std::string_view choice) {
    ExportRequest request{{}, "out.mp4", presets::export_choice_by_id(choice), false};
    auto result = build_export_settings(doc, request);
    EXPECT_TRUE(result) << (result ? "" : result.error());
    return result ? result->settings : ExportSettings{};
}

TEST(BuildExportSettings, SizesRatesAndBitrates) {
    struct Case {
        uint32_t width, height;
        FrameRate rate;
        std::string_view choice;
        uint32_t want_width, want_height;
        FrameRate want_rate;
        VideoMode mode;
        uint32_t kbps;
        VideoCodec codec;
    };
    using V = VideoCodec;
    using M = VideoMode;
    // Same makes the document's size even: 1921 x 1081 gives 1920 x 1080, while 15 ends at 16, the
    // smallest side the check accepts. The youtube_1080p bitrate doubles from 12,000 at 25 to
    // 24,000 at 60 frames a second. Where a choice caps the rate, 60000/1001 falls to 30000/1001
    // and 50 to 30. For 30005/1000, 8,000 x 30.005 / 30 is 8,001.33, kept as 8,001.
    const Case cases[] = {
        {1921, 1081, {25, 1}, "same", 1920, 1080, {25, 1}, M::Quality, 0, V::H264},
        {15, 15, {25, 1}, "same", 16, 16, {25, 1}, M::Quality, 0, V::H264},
        {9000, 9000, {25, 1}, "same", 9000, 9000, {25, 1}, M::Quality, 0, V::H264},
        {640, 480, {25, 1}, "youtube_1080p", 1920, 1080, {25, 1}, M::ConstantBitrate, 12000, V::H264},
        {640, 480, {60, 1}, "youtube_1080p", 1920, 1080, {60, 1}, M::ConstantBitrate, 24000, V::H264},
        {1920, 1080, {60000, 1001}, "instagram_feed", 1080, 1350, {30000, 1001}, M::ConstantBitrate, 8000, V::H264},
        {1920, 1080, {50, 1}, "vertical", 1080, 1920, {30, 1}, M::ConstantBitrate, 8000, V::H264},
        // Not above the cap by more than 0.01: the rate stays, and the bitrate grows with it.
        {1920, 1080, {30005, 1000}, "vertical", 1080, 1920, {30005, 1000}, M::ConstantBitrate, 8001, V::H264},
        {1920, 1080, {25, 1}, "master_4k", 3840, 2160, {25, 1}, M::ConstantBitrate, 80000, V::Hevc},
        {1920, 1080, {25, 1}, "audio", 0, 0, {25, 1}, M::NoPicture, 0, V::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + std::to_string(c.width));
        ExportSettings s = built(document_of(c.width, c.height, c.rate), c.choice);
        EXPECT_EQ(s.width, c.want_width);
        EXPECT_EQ(s.height, c.want_height);
        EXPECT_EQ(s.rate, c.want_rate);
        EXPECT_EQ(s.video_mode, c.mode);
        if (c.mode == M::ConstantBitrate) {
            EXPECT_EQ(s.bitrate_kbps, c.kbps);
        }
        EXPECT_EQ(s.video_codec, c.codec);
        EXPECT_EQ(s.duration, Rational::integer(2));
        EXPECT_EQ(s.sample_rate, 48'000u);
        EXPECT_EQ(s.channels, 2u);
        EXPECT_TRUE(s.fast_start);
    }
    ExportSettings master = built(document_of(1920, 1080, {25, 1}), "master_4k");
    EXPECT_EQ(master.container, Container::Mov);
    EXPECT_EQ(master.sound, SoundCodec::pcm(24));
    // The two flags say whether the sources bring a picture and sound. The audio choice below
    // passes false for the first, because settings and sources must agree.
    EXPECT_TRUE(check_export_settings(master, true, true));
    ExportSettings audio = built(document_of(1920, 1080, {25, 1}), "audio");
    EXPECT_EQ(audio.container, Container::M4a);
    EXPECT_EQ(audio.sound, SoundCodec::aac(256));
    EXPECT_TRUE(check_export_settings(audio, false, true));
}

TEST(BuildExportSettings, Failures) {
    ExportRequest request{{}, "out.mp4", presets::export_choice_by_id("same"), false};
    Document none = document_of(1920, 1080, {25, 1});
    none.active = 99;
    EXPECT_EQ(build_export_settings(none, request).error(), "no sequence");
    Document empty = document_of(1920, 1080, {25, 1}, Rational::integer(0));
    EXPECT_EQ(build_export_settings(empty, request).error(), "There is nothing in the timeline to export yet.");
    // The choice names a preset that does not exist. The request keeps only its address, so ghost
    // must live until the build has run.
    presets::ExportChoice ghost{{}, "ghost", "no_preset", {}, true, VideoCodec::None};
    request.choice = &ghost;
    EXPECT_EQ(build_export_settings(document_of(64, 64, {25, 1}), request).error(), "no such preset");
    // Nothing comes before the sequence's start: such a range would only add black.
    ExportRequest early{{{Rational::integer(-1), Rational::integer(2)}}, "out.mp4",
                        presets::export_choice_by_id("same"), false};
    EXPECT_EQ(build_export_settings(document_of(64, 64, {25, 1}), early).error(),
              "the export range starts before the sequence");
}

// A length of zero drops the whole range, its start included: 1 s + 0 s on a 5 s sequence exports
// from 0 for 5 s, not from 1. A range with a length is taken as it stands.
TEST(BuildExportSettings, RangeOfZeroLengthMeansTheWholeSequence) {
    Document doc = document_of(1920, 1080, {25, 1}, Rational::integer(5));
    ExportRequest request{{{Rational::integer(1), Rational::integer(0)}}, "o.mp4",
                          presets::export_choice_by_id("same"), false};
    auto whole = build_export_settings(doc, request);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->start, Rational::integer(0));
    EXPECT_EQ(whole->duration, Rational::integer(5));
    request.range = {{Rational::integer(1), Rational::integer(2)}};
    auto part = build_export_settings(doc, request);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->start, Rational::integer(1));
    EXPECT_EQ(part->duration, Rational::integer(2));
}

TEST(CheckExportSettings, FirstFailingCheckWins) {
    ExportSettings good = built(document_of(1920, 1080, {25, 1}), "youtube_1080p");
    ASSERT_TRUE(check_export_settings(good, true, true));
    // Returns a changed copy, so each row differs from the passing settings only by its own change
    // and good stays intact for the rows that use it directly.
    auto with = [&](auto change) {
        ExportSettings s = good;
        change(s);
        return s;
    };
    struct Case {
        ExportSettings settings;
        bool frames, sound;
        std::string text;
    };
    // 9000 is even but above 8192, and 101 is in range but odd, so both halves of the size rule
    // are met. Ordered comparisons with NaN are false, so the range check has to be written to
    // refuse it. The row with neither picture nor sound passes false twice, which leaves the
    // sources in agreement and the emptiness as the only reason to refuse.
    const Case cases[] = {
        {with([](auto& s) { s.duration = Rational::integer(0); }), true, true, "the export has no length"},
        {with([](auto& s) { s.width = 9000; s.height = 9000; }), true, true,
         "9000 x 9000 cannot be encoded (even sizes from 16 to 8192)"},
        {with([](auto& s) { s.width = 101; }), true, true, "101 x 1080 cannot be encoded (even sizes from 16 to 8192)"},
        {with([](auto& s) { s.container = Container::M4a; }), true, true, "an M4A file holds sound only"},
        {with([](auto& s) { s.video_codec = VideoCodec::ProRes422Hq; }), true, true, "ProRes goes in a MOV file"},
        {with([](auto& s) { s.keyframe_interval = std::nanf(""); }), true, true,
         "quality or keyframe interval out of range"},
        {with([](auto& s) { s.quality = 1.5f; }), true, true, "quality or keyframe interval out of range"},
        {with([](auto& s) { s.video_mode = VideoMode::NoPicture; s.sound = SoundCodec::none(); }), false, false,
         "the export has neither picture nor sound"},
        {with([](auto& s) { s.channels = 9; }), true, true, "the sound format cannot be encoded"},
        {with([](auto& s) { s.sample_rate = 7999; }), true, true, "the sound format cannot be encoded"},
        {with([](auto& s) { s.sound = SoundCodec::pcm(16); }), true, true, "uncompressed sound goes in a MOV file"},
        {good, false, true, "the settings and the sources disagree about the picture"},
        {good, true, false, "the settings and the sources disagree about the sound"},
        {with([](auto& s) { s.sound = SoundCodec::none(); }), true, true,
         "the settings and the sources disagree about the sound"},
    };
    for (const auto& c : cases) {
        auto checked = check_export_settings(c.settings, c.frames, c.sound);
        ASSERT_FALSE(checked) << c.text;
        EXPECT_EQ(to_string(checked.error()), "invalid request: " + c.text);
    }
}

TEST(VideoBitrate, ModesAndBounds) {
    ExportSettings s;
    s.width = 1920;
    s.height = 1080;
    s.rate = {30, 1};
    s.quality = 0.75f;
    // 1920 x 1080 x 30 is 62,208,000 pixels a second; times the quality 0.75 and 0.1 bit that is
    // 4,665,600.
    EXPECT_EQ(video_bits_per_second(s), 4'665'600u);
    s.width = 320;
    s.height = 240;
    s.rate = {25, 1};
    s.quality = 0.05f;  // counts as 0.1: 19,200 bit/s, raised to the floor
    EXPECT_EQ(video_bits_per_second(s), 500'000u);
    s.video_mode = VideoMode::ConstantBitrate;
    s.bitrate_kbps = 5'000'000;
    // 5,000,000 kbit/s is 5,000,000,000 bit/s, more than 32 bits hold, so the result stops at the
    // largest uint32_t instead of wrapping.
    EXPECT_EQ(video_bits_per_second(s), 4'294'967'295u);
    s.bitrate_kbps = 12'000;
    // Size, rate and quality are still those of the small picture above: with a constant bitrate
    // only the kbit/s count, times 1,000.
    EXPECT_EQ(video_bits_per_second(s), 12'000'000u);
}

}  // namespace
}  // namespace tavel_app::export_::settings
