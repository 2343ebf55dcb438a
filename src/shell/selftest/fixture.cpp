/*
 * Builds the small project that the self-test edits from media it makes itself: four drawn stills,
 * speech and music, with a title, captions and markers on top. Each media file is written to the
 * folder, imported as a media item and then placed on a track. The editing commands give back a
 * new document that replaces the current one, so tracks are carried as ids, which stay usable
 * across those replacements. A counting clip can be added separately; its frames show their own
 * number as black and white columns, so a reader can tell from the pixels which frame it got.
 * Failures travel up as text.
 */
#include "shell/selftest/fixture.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "common/io_error.h"
#include "l10n/catalogue.h"
#include "shell/selftest/signals.h"
#include "tavel_app/editor/commands/captions_from_words.h"
#include "tavel_app/editor/commands/clip_volume.h"
#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/titles.h"
#include "tavel_app/editor/commands/transitions.h"
#include "tavel_app/export/still/png_writer.h"
#include "tavel_app/export/wav/wav_file.h"
#include "tavel_app/media/import/import.h"
#include "platform/files/write_file_atomically.h"
#include "platform/media_out/movie_writer.h"

namespace shell::selftest {
namespace {

namespace cmd = tavel_app::editor::commands;
namespace doc = document;
using doc::time::Rational;
using l10n::EditorText;

// The tint and glow go to shot_still as a and b. The name serves twice, as the still's file name
// and as the text of the marker at the shot's start.
struct Shot {
    EditorText name;
    float tint;
    float glow;
};
// The index is the shot's number: it sets the start, 6n seconds, and the phase of the drawn waves.
// The loops in selftest_fixture count to 4 by themselves, so they have to change with this table.
constexpr Shot kShots[] = {{EditorText::DemoShot1, 0.0f, 0.0f},
                           {EditorText::DemoShot2, 0.3f, 0.0f},
                           {EditorText::DemoShot3, 0.6f, 0.0f},
                           {EditorText::DemoShot4, 0.2f, 0.8f}};

// These texts also name the media files, so a translation has to stay usable as a file name.
std::string demo_text(EditorText id) { return std::string(l10n::text(id)); }

std::string edit_text(cmd::EditError e) { return std::string(cmd::edit_error_text(e)); }

std::expected<void, std::string> write_bytes(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes) {
    auto ok = platform::files::write_file_atomically(
        target, [&](platform::files::OutputFile& f) -> std::expected<void, common::IoError> { return f.write_all(bytes); });
    if (!ok)
        return std::unexpected(common::to_string(ok.error()));
    return {};
}

// Imports the file as the project's next media item.
std::expected<std::uint64_t, std::string> import_into(doc::Document& document, const std::filesystem::path& file) {
    // next_id holds the last id given out, so the item gets the one after it: 7 gives 8. It is
    // stored only once the import has succeeded, so a failed import uses up no id.
    const std::uint64_t id = document.timeline.next_id + 1;
    auto item = tavel_app::media::import::import_media_file(file, id);
    if (!item)
        return std::unexpected(item.error());
    document.timeline.next_id = id;
    document.timeline.media.make_mut().emplace_back(std::move(*item));
    return id;
}

// Places in overwrite mode, so the media lands at its time without pushing other clips along, then
// swaps in the edited document. An absent out or track is passed on as absent. The returned list
// is what the music step builds its gains from.
std::expected<std::vector<std::uint64_t>, std::string> place(doc::Document& document, std::uint64_t media, Rational at,
                                                             std::optional<Rational> out,
                                                             std::optional<std::uint64_t> video,
                                                             std::optional<std::uint64_t> audio,
                                                             Rational source_in = Rational::integer(0)) {
    cmd::Placement p;
    p.media_id = media;
    p.source_in = source_in;
    p.at = at;
    p.sequence_out = out;
    p.video_track_id = video;
    p.audio_track_id = audio;
    p.mode = cmd::kOverwrite;
    auto placed = cmd::place_clip(document, p);
    if (!placed)
        return std::unexpected(edit_text(placed.error()));
    document = std::move(placed->document);
    return placed->value;
}

}  // namespace

// Takes the first two tracks of each kind in list order. The sizes are checked before the
// indexing, so a project with fewer tracks gives an error and not a read out of range.
std::expected<FixtureTracks, std::string> fixture_tracks(const document::Document& document) {
    const auto* sequence = cmd::find_active_sequence(document);
    if (!sequence)
        return std::unexpected(std::string("no sequence"));
    if (sequence->video_tracks->size() < 2)
        return std::unexpected(std::string("a video track is missing"));
    if (sequence->audio_tracks->size() < 2)
        return std::unexpected(std::string("an audio track is missing"));
    return FixtureTracks{(*sequence->video_tracks)[0]->id, (*sequence->video_tracks)[1]->id,
                         (*sequence->audio_tracks)[0]->id, (*sequence->audio_tracks)[1]->id};
}

// Draws the low eight bits of the number as eight full-height columns, the lowest bit on the left
// and white for 1. The number 5, binary 101, gives white in columns 0 and 2. Higher bits are lost,
// so frame 256 looks like frame 0.
std::vector<std::uint8_t> counting_picture(std::uint32_t width, std::uint32_t height, std::uint32_t number) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t x = 0; x < width; ++x) {
        // Maps x to 0 to 7: at width 1920, x = 239 gives 0, 240 gives 1 and 1919 gives 7.
        // Multiplying in 64 bits keeps a large x from wrapping.
        const std::uint32_t column = static_cast<std::uint32_t>(std::uint64_t{x} * 8 / width);
        const std::uint8_t level = (number >> column) & 1 ? 255 : 0;
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint8_t* pixel = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = level;
            pixel[3] = 255;
        }
    }
    return bgra;
}

// The inverse of counting_picture, read from a luma plane whose rows are stride bytes apart. A
// column's bit is set when its mean brightness passes the threshold, so the result lies in 0 to
// 255. A width below 8 leaves nothing to sample and gives 0.
std::uint32_t read_counting_picture(const std::uint8_t* luma, std::size_t stride, std::uint32_t width,
                                    std::uint32_t height) {
    std::uint32_t number = 0;
    // The middle half of each column's width and of the height, clear of coding blur at the edges.
    const std::uint32_t column_width = width / 8;
    // At 1920 by 1080 a column is 240 wide, so column 0 samples x 60 to 179 and y 270 to 809. The
    // dropped quarters also absorb the rounding of width / 8: at width 1366 the last column is
    // drawn from x = 1196 but counted from 1190, well inside its margin of 42.
    for (std::uint32_t column = 0; column < 8; ++column) {
        std::uint64_t sum = 0, count = 0;
        for (std::uint32_t y = height / 4; y < height - height / 4; ++y)
            for (std::uint32_t x = column * column_width + column_width / 4;
                 x < column * column_width + column_width - column_width / 4; ++x) {
                sum += luma[static_cast<std::size_t>(y) * stride + x];
                ++count;
            }
        // Halfway between black (16) and white (235) in the video range.
        if (count > 0 && sum > count * 126)
            number |= 1u << column;
    }
    return number;
}

// Writes a film of pictures numbered from 0 at kCountingRate per second and places it on the track
// from at to end. Source time t shows frame t times kCountingRate, so source_in decides which
// number appears first.
std::expected<void, std::string> add_counting_clip(doc::Document& document, const std::filesystem::path& folder,
                                                   std::uint64_t track, std::uint32_t frames, Rational source_in,
                                                   Rational at, Rational end) {
    const auto* sequence = cmd::find_active_sequence(document);
    if (!sequence)
        return std::unexpected(std::string("no sequence"));
    // Copied out before the import and the placing change the document that sequence points into.
    // Drawing at the sequence's own size means the columns need no scaling to fill the picture.
    const std::uint32_t width = sequence->video.width, height = sequence->video.height;
    namespace out = platform::media_out;
    // The writer's failures and the file's, both as text.
    struct Failure {
        std::string text;
        static Failure io(common::IoError e) { return {common::to_string(e)}; }
    };
    auto writer_text = [](const out::WriterError& e) { return Failure{e.message + " (" + e.code_text() + ")"}; };
    // The name is fixed, so a second call with the same folder writes to the same path.
    const auto file = folder / "counting.mp4";
    auto written = platform::files::write_file_atomically(
        file, [&](platform::files::OutputFile& f) -> std::expected<void, Failure> {
            // The writer's calls keep a fixed order: add the stream, begin, write the frames,
            // finish. The finish belongs inside this callback, while the file is still open,
            // because an MP4 is unreadable until its index is written.
            auto writer = out::MovieWriter::create(f.fd(), out::OutputKind::Mp4);
            if (!writer)
                return std::unexpected(writer_text(writer.error()));
            out::VideoStream stream;
            stream.width = width;
            stream.height = height;
            stream.rate_numerator = kCountingRate;
            stream.bits_per_second = 4'000'000;
            if (auto ok = (*writer)->add_video(stream); !ok)
                return std::unexpected(writer_text(ok.error()));
            if (auto ok = (*writer)->begin(); !ok)
                return std::unexpected(writer_text(ok.error()));
            for (std::uint32_t n = 0; n < frames; ++n)
                if (auto ok = (*writer)->write_video(counting_picture(width, height, n)); !ok)
                    return std::unexpected(writer_text(ok.error()));
            if (auto ok = (*writer)->finish(); !ok)
                return std::unexpected(writer_text(ok.error()));
            return {};
        });
    if (!written)
        return std::unexpected(written.error().text);
    auto id = import_into(document, file);
    if (!id)
        return std::unexpected(id.error());
    if (auto placed = place(document, *id, at, end, track, std::nullopt, source_in); !placed)
        return std::unexpected(placed.error());
    return {};
}

// Draws a 1280 by 720 picture as packed RGB, top row first: a sky with a wavy glowing band and
// stars, a nearly black strip under a wavy horizon, and a dim lower part. No random source is
// used; n shifts the waves and stars, a colours the band and b brightens the sky towards the
// horizon.
std::vector<std::uint8_t> shot_still(int n, float a, float b) {
    constexpr int kWidth = 1280, kHeight = 720;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    const float z = 31.0f * static_cast<float>(n) + 5.0f;
    // Clamps before converting, because a star on the band can push a sum past 1 and turning an
    // out-of-range float into a byte is undefined. The fraction is dropped, so 0.5 gives 127.
    auto byte = [](float v) {
        const float clamped = std::min(std::max(v, 0.0f), 1.0f) * 255.0f;
        return static_cast<std::uint8_t>(std::min(std::max(clamped, 0.0f), 255.0f));
    };
    std::size_t at = 0;
    for (int y = 0; y < kHeight; ++y) {
        const float fy = static_cast<float>(y) / 720.0f;
        for (int x = 0; x < kWidth; ++x) {
            const float fx = static_cast<float>(x) / 1280.0f;
            // The background by height: blue falls from 0.28 at the top to 0.08 at the bottom,
            // while b raises red and green on the way down. With b at 0 those two stay at 0.02 and
            // 0.03.
            const float r0 = 0.25f * b * fy + 0.02f;
            const float g0 = 0.15f * b * fy + 0.03f;
            const float b0 = 0.2f * (1.0f - fy) + 0.08f;
            // The band's centre wanders between 0.22 and 0.48 of the height. Its brightness falls
            // off as a bell curve, down to about 37 percent at a distance of 0.09.
            const float c = 0.35f + 0.08f * std::sin(9.0f * fx + 0.7f * z) + 0.05f * std::sin(21.0f * fx);
            const float d = (fy - c) / 0.09f;
            const float g = (0.6f + 0.4f * std::abs(std::sin(40.0f * fx))) * std::exp(-(d * d));
            // A larger a takes the band from green towards a paler blue: 0 gives the weights 0.1,
            // 0.9 and 0.4, and 0.6 gives 0.46, 0.66 and 0.7.
            const float ra = (0.6f * a + 0.1f) * g;
            const float ga = (0.9f - 0.4f * a) * g;
            const float ba = (0.5f * a + 0.4f) * g;
            // A fixed scatter in place of random numbers: about one pixel in 997 of the upper half
            // becomes a star, and n moves the pattern.
            const std::uint32_t s = 5u + 31u * static_cast<std::uint32_t>(n) + 104'729u * static_cast<std::uint32_t>(y) +
                                    7'919u * static_cast<std::uint32_t>(x);
            const float star = (s % 997u == 0 && fy < 0.5f) ? 0.8f : 0.0f;
            // The horizon stays between 0.53 and 0.71, above the 0.8 line where the lower part
            // begins, so the dark strip between them never vanishes.
            const float h = 0.62f + 0.06f * std::sin(7.0f * fx + z) + 0.03f * std::sin(23.0f * fx);
            float r, gr, bl;
            if (fy <= h) {
                r = r0 + ra + star;
                gr = g0 + ga + star;
                bl = b0 + ba + star;
            } else if (fy > 0.8f) {
                // The row's own colours at reduced strength. The band adds next to nothing here:
                // its centre is at most 0.48, so by 0.8 the bell curve has fallen below 0.00001.
                r = 0.3f * (r0 + 0.5f * ra);
                gr = 0.3f * (g0 + 0.5f * ga);
                bl = 0.3f * (b0 + 0.5f * ba);
            } else {
                r = gr = bl = 0.015f;
            }
            rgb[at++] = byte(r);
            rgb[at++] = byte(gr);
            rgb[at++] = byte(bl);
        }
    }
    return rgb;
}

// The shots fill 0 to 24 s on v1, the title covers 0 to 4 s on v2, the narration starts at 2 s on
// a1 and the music at 0 on a2. A failed step returns at once and leaves the files written so far
// in the folder.
std::expected<doc::Document, std::string> selftest_fixture(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that already exists is no error here, so the same one can be used again.
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected(common::to_string(common::IoError::from_errno(error.value())));

    doc::VideoFormat format;
    format.width = 1920;
    format.height = 1080;
    format.rate = {25, 1};
    doc::Document document = cmd::new_project_document(demo_text(EditorText::DemoProjectName), format);
    auto tracks = fixture_tracks(document);
    if (!tracks)
        return std::unexpected(tracks.error());

    for (int n = 0; n < 4; ++n) {
        tavel_app::media::still::StillPixels pixels;
        pixels.samples = tavel_app::media::still::SampleBuffer::u8(shot_still(n, kShots[n].tint, kShots[n].glow));
        pixels.width = 1280;
        pixels.height = 720;
        auto png = tavel_app::export_::still::write_png(pixels);
        if (!png)
            return std::unexpected(to_string(png.error()));
        const auto file = folder / (demo_text(kShots[n].name) + ".png");
        if (auto ok = write_bytes(file, *png); !ok)
            return std::unexpected(ok.error());
        auto id = import_into(document, file);
        if (!id)
            return std::unexpected(id.error());
        // A still has no running time of its own, so its end is given: shot 2 runs from 12 to 18
        // s.
        auto placed = place(document, *id, Rational::integer(6 * n), Rational::integer(6 * n + 6), tracks->v1, std::nullopt);
        if (!placed)
            return std::unexpected(placed.error());
        // A dissolve joins two clips, so it is added only once the later one is placed, at the cut
        // they share: 6, 12 and 18 s. The first shot has no clip before it.
        if (n >= 1) {
            auto t = cmd::add_transition_at(document, tracks->v1, Rational::integer(6 * n),
                                            doc::TransitionKind::of(doc::TransitionKind::Code::cross_dissolve),
                                            Rational::integer(1));
            if (!t)
                return std::unexpected(edit_text(t.error()));
            document = std::move(t->document);
        }
    }

    auto speech = selftest_speech_signal();
    if (!speech)
        return std::unexpected(to_string(speech.error()));
    const auto narration = folder / (demo_text(EditorText::DemoNarrator) + ".wav");
    if (auto ok = tavel_app::export_::wav::write_wav_file(narration, *speech); !ok)
        return std::unexpected(ok.error());
    auto narration_id = import_into(document, narration);
    if (!narration_id)
        return std::unexpected(narration_id.error());
    if (auto placed = place(document, *narration_id, Rational::integer(2), std::nullopt, std::nullopt, tracks->a1); !placed)
        return std::unexpected(placed.error());

    auto music = selftest_music_signal();
    if (!music)
        return std::unexpected(to_string(music.error()));
    const auto music_file = folder / (demo_text(EditorText::DemoMusic) + ".wav");
    if (auto ok = tavel_app::export_::wav::write_wav_file(music_file, *music); !ok)
        return std::unexpected(ok.error());
    auto music_id = import_into(document, music_file);
    if (!music_id)
        return std::unexpected(music_id.error());
    // The returned list is kept here, unlike for the other media, because the gain list is built
    // from it. The volume can therefore be changed only after the placing.
    auto music_clips = place(document, *music_id, Rational::integer(0), std::nullopt, std::nullopt, tracks->a2);
    if (!music_clips)
        return std::unexpected(music_clips.error());
    const auto gains = music_gain_list(*music_clips);
    auto quieter = cmd::adjust_clip_volumes(document, gains);
    if (!quieter)
        return std::unexpected(edit_text(quieter.error()));
    document = std::move(*quieter);

    doc::TitleSpec title = cmd::title_spec_with_text(demo_text(EditorText::DemoProjectName));
    title.template_ = "headline";
    // On the second video track the title lies over the first shot without taking any time from it
    // on v1.
    auto titled = cmd::add_title_clip(document, tracks->v2, Rational::integer(0), Rational::integer(4), title);
    if (!titled)
        return std::unexpected(edit_text(titled.error()));
    document = std::move(titled->document);

    const std::vector<std::string> lines = {demo_text(EditorText::DemoCaption1), demo_text(EditorText::DemoCaption2),
                                            demo_text(EditorText::DemoCaption3), demo_text(EditorText::DemoCaption4)};
    auto captioned = cmd::set_captions(document, narration_captions(lines, 0));
    if (!captioned)
        return std::unexpected(edit_text(captioned.error()));
    document = std::move(*captioned);

    // The markers fall on the shot starts at 0, 6, 12 and 18 s. The step of 6 repeats the one in
    // the placing loop, so the two have to change together.
    for (int n = 0; n < 4; ++n) {
        auto marked = cmd::insert_marker(document, Rational::integer(6 * n), demo_text(kShots[n].name));
        if (!marked)
            return std::unexpected(edit_text(marked.error()));
        document = std::move(marked->document);
    }
    return document;
}

}  // namespace shell::selftest
