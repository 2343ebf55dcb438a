/*
 * Checks measure_clip_sound against ffmpeg's EBU R128 filter and against known levels. The sounds
 * sit in a MediaCache whose decoder answers from memory, so both meters can be given the same
 * samples. The first test compares the two on files made by sox, the second compares results with
 * each other for volume, silence and parts outside the sound, and the third sets the measured
 * levels back as clip volumes and measures the finished mix. Both sox and ffmpeg must be there to
 * run.
 */
#include "tavel_app/audio/loudness/loudness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "audio/stretch/test_sound.h"
#include "tavel_app/audio/mixdown/mixdown.h"

namespace tavel_app::audio::loudness {
namespace {

namespace testing = ::audio::testing;
using document::time::Rational;
using media::cache::MediaCache;
using media::cache::MediaReaders;

// A stereo 48 kHz float WAV made by sox, its samples read back through sox for our side.
struct Made {
    std::filesystem::path wav;
    std::vector<std::vector<float>> channels;
};

// The command gets the quoted path and must write a stereo file there. A second sox run turns that
// file into headerless interleaved floats, so samples a, b, c, d become left a, c and right b, d.
Made make_with_sox(const std::string& name, const std::function<std::string(const std::string&)>& command) {
    Made made{testing::scratch(name + ".wav"), {{}, {}}};
    testing::run_tool(command(testing::q(made.wav)));
    const auto raw = testing::scratch(name + ".f32");
    testing::run_tool("sox -D " + testing::q(made.wav) + " -t f32 " + testing::q(raw));
    const auto samples = testing::read_raw(raw);
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        made.channels[0].push_back(samples[i]);
        made.channels[1].push_back(samples[i + 1]);
    }
    return made;
}

// A command that makes a stereo 48 kHz float file (its path quoted for the shell) of `seconds` of a
// synthesised sound.
std::function<std::string(const std::string&)> synth(double seconds, const std::string& sound) {
    // Captured by copy, since the returned function runs after seconds and sound have gone out of
    // scope.
    return [=](const std::string& path) {
        return "sox -D -n -r 48000 -c 2 -b 32 -e floating-point " + path + " synth " + std::to_string(seconds) + " " +
               sound;
    };
}

// ffmpeg's integrated loudness and true peak of a file.
std::pair<double, double> ffmpeg_ebur128(const std::filesystem::path& wav) {
    const auto log = testing::scratch(wav.stem().string() + "-ffmpeg.txt");
    testing::run_tool("ffmpeg -hide_banner -nostats -i " + testing::q(wav) + " -af ebur128=peak=true -f null - 2> " +
                      testing::q(log));
    std::ifstream in(log);
    std::string line;
    // NAN stays when a summary line is not found, and as NAN passes none of the callers'
    // comparisons, their checks then fail instead of judging a made-up zero.
    double integrated = NAN, peak = NAN;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "I:") words >> integrated;
        if (first == "Peak:") words >> peak;
    }
    return {integrated, peak};
}

struct Sounds {
    std::map<uint64_t, std::vector<std::vector<float>>> by_id;
    // Fill by_id before calling this: the paths are listed from it here, and a media added later
    // has none. The decoder keeps a pointer to this object, so the Sounds must outlive the cache.
    std::shared_ptr<MediaCache> cache() {
        MediaReaders readers;
        // The file name carries the media id: /m/3.wav has the stem 3, which finds by_id[3], and
        // no file is opened.
        readers.decode_sound = [this](const std::filesystem::path& path)
            -> std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> {
            auto found = by_id.find(std::stoull(path.stem().string()));
            if (found == by_id.end()) return std::unexpected(common::audio_core::AudioError::unsupported("no sound"));
            return common::audio_core::AudioBuffer::make(found->second, 48000);
        };
        readers.open_sound_reader = [](const std::filesystem::path&)
            -> std::expected<std::unique_ptr<media::sound::AudioDecoder>, common::media_error::MediaError> {
            return std::unexpected(common::media_error::MediaError::unsupported("no sound"));
        };
        auto cache = MediaCache::create(1 << 20, readers);
        std::unordered_map<uint64_t, std::filesystem::path> paths;
        for (const auto& [id, unused] : by_id) paths[id] = "/m/" + std::to_string(id) + ".wav";
        paths[99] = "/m/99.wav";  // a media id whose sound cannot be had
        cache->set_paths(paths);
        return cache;
    }
};

ClipSoundRequest whole(uint64_t clip, uint64_t media, double seconds, double volume = 0) {
    return {Rational{0, 1}, Rational::from_seconds(seconds, 1'000'000), clip, media, volume, std::nullopt};
}

TEST(ClipLoudness, AgreesWithFfmpeg) {
    Sounds sounds;
    std::vector<Made> made;
    made.push_back(make_with_sox("sine23", synth(20, "sine 1000 vol -23dB")));
    made.push_back(make_with_sox("sine33", synth(20, "sine 1000 vol -33dB")));
    // The relative gate lies 10 LU under the mean of the blocks. 60 s at -23 and 20 s at -36
    // average about -24.2, which puts the gate near -34.2, so the -36 ends drop out; ungated, the
    // result would miss -23 by 1.2.
    const auto quiet = testing::q(make_with_sox("gate-a", synth(10, "sine 1000 vol -36dB")).wav);
    const auto loud = testing::q(make_with_sox("gate-b", synth(60, "sine 1000 vol -23dB")).wav);
    made.push_back(make_with_sox("gated", [&](const std::string& path) {
        return "sox -D " + quiet + " " + loud + " " + quiet + " " + path;
    }));
    // A quarter-rate sine at 45 degrees: every sample is 3 dB below the true peak.
    made.push_back(make_with_sox("peak", synth(5, "sine 12000 0 12.5 vol -6dB")));
    std::vector<ClipSoundRequest> requests;
    for (size_t i = 0; i < made.size(); ++i) {
        sounds.by_id[i + 1] = made[i].channels;
        requests.push_back(whole(10 + i, i + 1, made[i].channels[0].size() / 48000.0));
    }
    const auto levels = measure_clip_sound(requests, *sounds.cache());
    ASSERT_EQ(levels.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const auto [integrated, peak] = ffmpeg_ebur128(made[i].wav);
        EXPECT_EQ(levels[i].clip, 10 + i);
        ASSERT_TRUE(levels[i].loudness) << i;
        EXPECT_NEAR(*levels[i].loudness, integrated, 0.1) << made[i].wav;
        EXPECT_LE(levels[i].peak, peak + 0.2) << made[i].wav;
        // ffmpeg's interpolator overshoots the quarter-rate sine by 0.6 dB (it reads -5.4 dBTP
        // where the true peak is -6.0); that case is held to the true value below instead.
        if (i != 3) { EXPECT_GE(levels[i].peak, peak - 0.4) << made[i].wav; }
    }
    // A 1 kHz sine peaking at -23 dBFS in both channels reads -23 LUFS, which ties the result to a
    // known level and not only to ffmpeg's.
    EXPECT_NEAR(*levels[0].loudness, -23.0, 0.1);
    EXPECT_NEAR(*levels[2].loudness, -23.0, 0.2);  // the quiet ends are gated out
    EXPECT_LE(levels[3].peak, -6.0 + 0.2);
    EXPECT_GE(levels[3].peak, -6.0 - 0.4);
    EXPECT_GT(levels[3].peak, -9.0 + 2.5);  // well above the sample peak of -9 dB
}

TEST(ClipLoudness, VolumeSilenceAndParts) {
    Sounds sounds;
    sounds.by_id[1] = {testing::sine(1000, 48000, 96000, 0.1), testing::sine(1000, 48000, 96000, 0.1)};
    sounds.by_id[2] = {std::vector<float>(96000, 0.0f)};
    auto cache = sounds.cache();
    const auto plain = measure_clip_sound({whole(1, 1, 2)}, *cache);
    const std::vector<ClipSoundRequest> requests{
        whole(2, 1, 2, -6),
        whole(3, 99, 2),                                                   // no sound
        {Rational{2, 1}, Rational{1, 1}, 4, 1, 0, std::nullopt},           // starts at the sound's end
        whole(5, 2, 2, -3),                                                // digital silence
        {Rational{1, 2}, Rational{10, 1}, 6, 1, 0, std::nullopt},          // runs past the end
    };
    const auto levels = measure_clip_sound(requests, *cache);
    // Clips 3 and 4 yield nothing and leave no gap, so indices 0, 1 and 2 hold clips 2, 5 and 6.
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].clip, 2u);
    // The volume is added to the measured level, not applied to the samples, so the difference is
    // 6 up to the rounding of doubles.
    EXPECT_NEAR(*levels[0].loudness, *plain[0].loudness - 6, 1e-9);
    EXPECT_NEAR(levels[0].peak, plain[0].peak - 6, 1e-9);
    EXPECT_EQ(levels[1].clip, 5u);
    // Digital silence never passes the meter's absolute gate of -70 LUFS, so there is no loudness,
    // while the peak is the -160 floor plus the clip's -3.
    EXPECT_FALSE(levels[1].loudness);
    EXPECT_EQ(levels[1].peak, -163.0);
    EXPECT_EQ(levels[2].clip, 6u);
    // Of the 10 s asked for from 0.5 s on, 1.5 s exist. The tone is steady, so they must read as
    // loud as the full 2 s.
    EXPECT_NEAR(*levels[2].loudness, *plain[0].loudness, 0.05);
}

TEST(ClipLoudness, MeasuredAsTheSequenceMixesIt) {
    // A mono tone, a 5.1 sound with its tone in the centre only, and a stereo tone played at 1.5x
    // panned to the right. Each clip's volume is set as Match loudness (-23 LUFS) and Normalize
    // (-1 dBTP) set it from the measurement, the sequence is exported, and ffmpeg measures the
    // export: it lands on the target.
    Sounds sounds;
    const auto tone = testing::sine(997, 48000, 10 * 48000, 0.1);
    std::vector<std::vector<float>> surround(6, std::vector<float>(tone.size(), 0.0f));
    // Channel 2 is the centre in the order left, right, centre, LFE. The other five are silent, so
    // the level rests wholly on how the fold to stereo weighs the centre.
    surround[2] = tone;
    sounds.by_id[1] = {tone};
    sounds.by_id[2] = surround;
    sounds.by_id[3] = {tone, tone};
    auto cache = sounds.cache();
    document::Project project;
    std::vector<document::Shared<document::MediaItem>> items;
    for (uint64_t id : {1, 2, 3}) {
        document::MediaItem item;
        item.id = id;
        item.kind = document::MediaKind::audio;
        item.path = "/m/" + std::to_string(id) + ".wav";
        item.duration = Rational{10, 1};
        items.emplace_back(item);
    }
    // The mix looks a clip's media up here by id and skips a clip whose media is not listed, so
    // without these items the export would be silent.
    project.media = document::SharedList<document::MediaItem>(std::move(items));
    struct Case {
        const char* name;
        uint64_t media;
        double speed;
        double pan;
    };
    const Case cases[] = {{"mono", 1, 1.0, 0.0}, {"5.1", 2, 1.0, 0.0}, {"1.5x panned", 3, 1.5, 0.5}};
    for (const Case& c : cases) {
        document::Clip clip = document::Clip::make(10, document::ClipSource::media(c.media), Rational{}, Rational{4, 1});
        clip.source_in = Rational{1, 1};
        clip.speed = {c.speed, false, true};
        clip.audio.make_writable().pan = document::Param::constant(document::ParamValue::number(c.pan));
        // The source length counts seconds of media, not of timeline: 4 s at 1.5x take 6 s, from 1
        // s to 7 s of the 10 s sound.
        ClipSoundRequest request{clip.source_in, Rational::from_seconds(4 * c.speed, 1'000'000), 10, c.media, 0.0, clip};
        const auto levels = measure_clip_sound({request}, *cache);
        ASSERT_EQ(levels.size(), 1u) << c.name;
        ASSERT_TRUE(levels[0].loudness) << c.name;
        for (bool normalize : {false, true}) {
            // The request's volume was 0, so the gap to the target is the whole volume to set: a
            // peak of -20 dBTP needs +19 dB. The mix clamps a clip's fixed volume to -60 .. 24 dB,
            // so a much quieter test sound would miss its target.
            const double gain = normalize ? -1.0 - levels[0].peak : -23.0 - *levels[0].loudness;
            document::Clip set = clip;
            set.audio.make_writable().volume_db = document::Param::constant(document::ParamValue::number(gain));
            document::Track track;
            track.id = 1;
            track.kind = document::TrackKind::audio;
            track.clips = document::make_shared_list<document::Clip>({set});
            const std::vector<document::Shared<document::Track>> tracks{document::Shared<document::Track>(track)};
            auto mixed = mixdown::mix_sequence_to_memory(project, {}, tracks, *cache, 48000, std::nullopt, {});
            ASSERT_TRUE(mixed) << c.name;
            const std::string stem = std::string("export-") + (normalize ? "peak-" : "loud-") + std::to_string(c.media);
            const auto raw = testing::scratch(stem + ".f32"), wav = testing::scratch(stem + ".wav");
            testing::write_raw(raw, testing::interleave(mixed->channels()));
            // Raw samples have no header, so the format, rate and channel count given here must
            // match what was written. Float output keeps peaks over full scale from being clipped.
            ASSERT_NO_FATAL_FAILURE(testing::run_tool("ffmpeg -v error -y -f f32le -ar 48000 -ac 2 -i " + testing::q(raw) +
                                                      " -c:a pcm_f32le " + testing::q(wav)));
            const auto [integrated, peak] = ffmpeg_ebur128(wav);
            if (normalize) EXPECT_NEAR(peak, -1.0, 0.1) << c.name;
            else EXPECT_NEAR(integrated, -23.0, 0.1) << c.name;
        }
    }
}

}  // namespace
}  // namespace tavel_app::audio::loudness
