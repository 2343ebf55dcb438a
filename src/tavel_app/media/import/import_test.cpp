/*
 * Checks the import against real files made by ffmpeg and other tools, against hand-written bytes,
 * and against a movie description built in memory. The tests share one media folder through
 * media(), so names are chosen with the other tests in mind. Files go through import_media_file,
 * and the item's measures or the error text are compared; the fingerprint tests cover the step
 * that runs before any measuring, and one test calls with_movie_measures directly.
 */
#include "tavel_app/media/import/import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "hash/blake3.h"
#include "platform/media/testing/test_media.h"
#include "platform/test_tools/tool_run.h"
#include "document/fingerprint_file.h"
#include "tavel_app/media/import/fingerprint.h"

namespace tavel_app::media::import {
namespace {

namespace fs = std::filesystem;
using document::MediaKind;
using document::time::FrameRate;
using document::time::Rational;
using platform::media::testing::TestMedia;

TestMedia& media() {
    static TestMedia m(fs::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

fs::path write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::path path = media().scratch(name);
    // trunc drops what an earlier run left under the name; the stream closes on return, so the
    // caller gets a path whose content is complete.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A file made by ffmpeg from a lavfi source, once per run.
fs::path made(const std::string& name, std::vector<std::string> arguments) {
    // red.png is asked for by several tests; they pass the same arguments, which must stay so
    // because the file is made only once.
    return media().make(name, std::move(arguments));
}

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // i * 31 alone repeats after 256 bytes; the i / 997 part shifts later stretches, so a read
        // at a wrong offset is likely to show. With seed 9, byte 1 is 31 + 9 = 40.
        bytes[i] = static_cast<uint8_t>(i * 31 + seed + i / 997);
    }
    return bytes;
}

TEST(Fingerprint, IsTheDocumentsWithTheImportsErrors) {
    // One byte more than 1 MiB, so the tail after the first MiB is a single byte that the hash
    // below can spell out.
    std::vector<uint8_t> bytes = pattern(1'048'577, 9);
    const fs::path path = write_file("fp.bin", bytes);
    EXPECT_EQ(fingerprint_file(path).value(), document::fingerprint_file(path).value());
    // The first MiB, then the last byte, then the size.
    hash::Blake3 h;
    h.update(std::span(bytes.data(), 1'048'576));
    h.update(std::span(bytes.data() + 1'048'576, 1));
    // 1'048'577 is 0x100001, written as eight bytes with the lowest first.
    const uint8_t size[8] = {0x01, 0x00, 0x10, 0, 0, 0, 0, 0};
    h.update(std::span<const uint8_t>(size, 8));
    EXPECT_EQ(fingerprint_file(path)->hash, h.finalize());
}

TEST(Fingerprint, OnlyRegularFilesAreRead) {
    fs::path fifo = media().scratch("pipe.wav");
    // mkfifo fails on a name that exists, so the pipe of an earlier run goes first.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto refused = fingerprint_file(fifo);
    ASSERT_FALSE(refused);
    EXPECT_EQ(to_string(refused.error()), "file error: not a regular file");
    EXPECT_EQ(to_string(fingerprint_file(media().scratch("missing.mp4")).error()),
              "file error: No such file or directory (os error 2)");
    EXPECT_EQ(to_string(fingerprint_file(media().folder()).error()), "file error: not a regular file");
    // Whatever its kind, a file that cannot be read fails with the fingerprint's error.
    EXPECT_EQ(import_media_file(fifo, 1).error(), "file error: not a regular file");
    // With no extension /dev/zero would go to the movie branch; the fingerprint stops it before
    // that choice.
    EXPECT_EQ(import_media_file("/dev/zero", 1).error(), "file error: not a regular file");
}

TEST(Import, EachKindWithItsMeasures) {
    struct Case {
        fs::path path;
        MediaKind kind;
        uint32_t width, height, channels;
        std::optional<FrameRate> rate;
        Rational duration;
    };
    const fs::path png = made("red.png", {"-f", "lavfi", "-i", "color=c=red:s=8x6", "-frames:v", "1"});
    const fs::path movie_as_dat = media().scratch("movie.dat");
    fs::copy_file(media().get("h264_ntsc.mp4"), movie_as_dat, fs::copy_options::overwrite_existing);
    for (const Case& c : {
             // The third duration agrees with its rate: 30 frames at 30000/1001 a second last 30 *
             // 1001 / 30000 = 1001/1000 s. Sound has no size or rate, and a picture has length
             // 0/1.
             Case{media().get("h264.mp4"), MediaKind::video, 128, 72, 1, FrameRate{30, 1}, Rational{4, 1}},
             Case{media().get("prores.mov"), MediaKind::video, 128, 72, 1, FrameRate{25, 1}, Rational{1, 1}},
             Case{movie_as_dat, MediaKind::video, 128, 72, 0, FrameRate{30000, 1001}, Rational{1001, 1000}},
             Case{media().get("s16.wav"), MediaKind::audio, 0, 0, 1, std::nullopt, Rational{1, 2}},
             Case{media().get("s16_6ch.wav"), MediaKind::audio, 0, 0, 6, std::nullopt, Rational{1, 4}},
             Case{png, MediaKind::image, 8, 6, 0, std::nullopt, Rational{0, 1}},
         }) {
        auto item = import_media_file(c.path, 77);
        ASSERT_TRUE(item) << c.path << ": " << item.error();
        EXPECT_EQ(item->id, 77u);
        EXPECT_EQ(item->name, c.path.filename().string());
        EXPECT_EQ(item->path, fs::canonical(c.path));
        EXPECT_EQ(item->kind, c.kind) << c.path;
        EXPECT_EQ(item->width, c.width) << c.path;
        EXPECT_EQ(item->height, c.height) << c.path;
        EXPECT_EQ(item->audio_channels, c.channels) << c.path;
        EXPECT_EQ(item->rate, c.rate) << c.path;
        EXPECT_EQ(item->duration, c.duration) << c.path << " " << item->duration.to_text();
        EXPECT_EQ(item->fingerprint, fingerprint_file(c.path).value());
        EXPECT_FALSE(item->relative);
        EXPECT_FALSE(item->proxy);
        EXPECT_TRUE(item->extra.empty());
    }
}

// A still imports at the size it is drawn at, and every still kind the decoder reads imports as
// a still: a JPEG turned by its EXIF orientation, a TIFF by its own Orientation tag, Photoshop,
// OpenEXR and Radiance files.
TEST(Import, StillsOfEveryKindAtTheSizeTheyAreDrawnAt) {
    using platform::test_tools::run_tool;
    const std::vector<std::string> red = {"-f", "lavfi", "-i", "color=c=red:s=8x6", "-frames:v", "1"};
    auto tool_made = [](const std::string& name, const fs::path& from,
                        std::vector<std::string> argv) -> fs::path {
        // The tools edit in place, so each works on a copy and the shared original keeps its
        // orientation for the other cases.
        fs::path path = media().scratch(name);
        fs::copy_file(from, path, fs::copy_options::overwrite_existing);
        argv.push_back(path.string());
        auto run = run_tool(argv);
        // EXPECT, not ASSERT: a fatal check needs a function returning void. The empty path
        // returned on failure is caught in the loop below.
        EXPECT_TRUE(run.ok()) << run;
        return run.ok() ? path : fs::path();
    };
    const fs::path jpeg = made("red.jpg", red);
    const fs::path tiff = made("red.tif", red);
    const fs::path png = made("red.png", red);
    // ImageMagick writes the kinds ffmpeg has no encoder for.
    auto converted = [&](const std::string& name, const std::string& kind) -> fs::path {
        fs::path path = media().scratch(name);
        // The "PSD:" or "HDR:" prefix tells convert which format to write, whatever the name's
        // ending.
        auto run = platform::test_tools::expect_made(
            run_tool({"/usr/bin/convert", png.string(), kind + ":" + path.string()}), path);
        EXPECT_TRUE(run.ok()) << run;
        return run.ok() ? path : fs::path();
    };
    struct Case {
        fs::path path;
        uint32_t width, height;
    };
    for (const Case& c : {
             // Orientations 6 and 8 are quarter turns, so 8x6 is drawn as 6x8; 3 is a half turn
             // and keeps 8x6. Tag 274 is the TIFF Orientation.
             Case{tool_made("turned.jpg", jpeg, {"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6"}),
                  6, 8},
             Case{tool_made("turned.tif", tiff, {"tiffset", "-s", "274", "8"}), 6, 8},
             Case{tool_made("upside_down.tif", tiff, {"tiffset", "-s", "274", "3"}), 8, 6},
             Case{converted("red.psd", "PSD"), 8, 6},
             Case{made("red.exr", {"-f", "lavfi", "-i", "color=c=red:s=8x6", "-frames:v", "1", "-pix_fmt",
                                   "gbrpf32le"}),
                  8, 6},
             Case{converted("red.hdr", "HDR"), 8, 6},
         }) {
        ASSERT_FALSE(c.path.empty());
        auto item = import_media_file(c.path, 1);
        ASSERT_TRUE(item) << c.path << ": " << item.error();
        EXPECT_EQ(item->kind, MediaKind::image) << c.path;
        EXPECT_EQ(item->width, c.width) << c.path;
        EXPECT_EQ(item->height, c.height) << c.path;
        EXPECT_EQ(item->duration, (Rational{0, 1})) << c.path;
    }
}

TEST(Import, ShownSizeFollowsPixelAspectAndRotation) {
    const std::vector<std::string> source = {"-f",   "lavfi",   "-i",      "color=c=gray:s=96x72:r=30:d=0.2",
                                             "-c:v", "libx264", "-preset", "ultrafast"};
    auto with = [](std::vector<std::string> args, std::vector<std::string> extra) {
        // args is a copy, so source stays usable for the next file.
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const fs::path plain = made("plain.mp4", source);
    // The rotation tag is kept only when the stream is copied.
    auto rotated = [&](const std::string& name, const std::string& degrees) {
        return made(name, {"-i", plain.string(), "-c", "copy", "-metadata:s:v:0", "rotate=" + degrees});
    };
    struct Case {
        fs::path path;
        uint32_t width, height;
    };
    for (const Case& c : {
             // setsar=4/3 shows 96 as 96 * 4 / 3 = 128 wide; 90 and 270 swap 96x72 to 72x96, and
             // 180 leaves it.
             Case{plain, 96, 72},
             Case{made("aspect.mp4", with(source, {"-vf", "setsar=4/3"})), 128, 72},
             Case{rotated("rot90.mp4", "90"), 72, 96},
             Case{rotated("rot270.mov", "270"), 72, 96},
             Case{rotated("rot180.mp4", "180"), 96, 72},
         }) {
        auto item = import_media_file(c.path, 1);
        ASSERT_TRUE(item) << c.path << ": " << item.error();
        EXPECT_EQ(item->width, c.width) << c.path;
        EXPECT_EQ(item->height, c.height) << c.path;
    }
}

// Feeds with_movie_measures a description built by hand, then edits it in place, so each later
// block rests on the values the earlier ones left.
TEST(Import, MovieMeasuresFromTheFirstStreams) {
    info::MovieInfo movie;
    movie.duration = Rational{5, 2};
    info::VideoStreamInfo v;
    v.width = 1440;
    v.height = 1080;
    v.pixel_aspect = {4, 3};
    v.frame_rate = {true, 24000, 1001};
    movie.video.push_back(v);
    info::AudioStreamInfo a;
    a.channels = 2;
    movie.audio.push_back(a);
    // The same variable is pushed again with 6 channels; a result of 6 would mean the second
    // stream was read.
    a.channels = 6;
    movie.audio.push_back(a);

    auto item = with_movie_measures({}, movie).value();
    EXPECT_EQ(item.kind, MediaKind::video);
    EXPECT_EQ(item.width, 1920u);
    EXPECT_EQ(item.height, 1080u);
    EXPECT_EQ(item.rate, (FrameRate{24000, 1001}));
    EXPECT_EQ(item.audio_channels, 2u);
    EXPECT_EQ(item.duration, (Rational{5, 2}));

    // Aspect 0/1 counts as square pixels, so 1440 is not stretched and the 270 turn gives
    // 1080x1440. The rate 30/1 has no zero part but is marked implausible, so it is dropped.
    movie.video[0].pixel_aspect = {0, 1};
    movie.video[0].rotation = 270;
    movie.video[0].frame_rate = {false, 30, 1};
    item = with_movie_measures({}, movie).value();
    EXPECT_EQ(item.width, 1080u);
    EXPECT_EQ(item.height, 1440u);
    EXPECT_EQ(item.rate, std::nullopt);

    // A plausible rate with a zero part is no rate; an aspect that overflows 32 bits saturates.
    movie.video[0].frame_rate = {true, 30, 0};
    // 1440 * 4'000'000'000 is 5'760'000'000'000, past the 32-bit maximum of 4'294'967'295.
    // Rotation goes back to 0, or the capped value would land in the height.
    movie.video[0].pixel_aspect = {4'000'000'000u, 1};
    movie.video[0].rotation = 0;
    item = with_movie_measures({}, movie).value();
    EXPECT_EQ(item.rate, std::nullopt);
    EXPECT_EQ(item.width, std::numeric_limits<uint32_t>::max());

    movie.video.clear();
    item = with_movie_measures({}, movie).value();
    EXPECT_EQ(item.kind, MediaKind::audio);
    EXPECT_EQ(item.width, 0u);
    EXPECT_EQ(item.audio_channels, 2u);

    movie.audio.clear();
    EXPECT_EQ(with_movie_measures({}, movie).error(), "no picture or sound");
}

TEST(Import, DamagedFilesAreRefusedWithTheirErrors) {
    std::vector<uint8_t> garbage = pattern(4096, 5);
    const fs::path png = made("red.png", {"-f", "lavfi", "-i", "color=c=red:s=8x6", "-frames:v", "1"});
    std::ifstream in(png, std::ios::binary);
    std::vector<uint8_t> png_bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 20 bytes hold the 8-byte signature, the header chunk's length and type, and the width:
    // enough to be known as a PNG, too few to give a height.
    std::vector<uint8_t> cut_png(png_bytes.begin(), png_bytes.begin() + 20);

    auto wav = import_media_file(write_file("noise.wav", garbage), 1);
    ASSERT_FALSE(wav);
    // Both the probe's and the sound decoder's failures, joined.
    EXPECT_NE(wav.error().find("; not a supported audio format: "), std::string::npos) << wav.error();

    // The same bytes under a name that is not a sound extension: the probe's error stands alone,
    // with no "; " join.
    auto mp4 = import_media_file(write_file("noise.mp4", garbage), 1);
    ASSERT_FALSE(mp4);
    EXPECT_EQ(mp4.error().find("; "), std::string::npos) << mp4.error();

    // The extension picks the still branch, and no image format is recognised there; the movie
    // probe is not tried.
    EXPECT_EQ(import_media_file(write_file("noise.png", garbage), 1).error(),
              "this kind of image is not supported");
    auto cut = import_media_file(write_file("cut.png", cut_png), 1);
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().starts_with("the image is damaged: ")) << cut.error();
    EXPECT_EQ(import_media_file(write_file("empty.jpg", {}), 1).error(),
              "this kind of image is not supported");
    // A good file under a name the project could not save is refused at the door.
    const fs::path odd = png.parent_path() / "red\xFF.png";
    fs::copy_file(png, odd, fs::copy_options::overwrite_existing);
    EXPECT_EQ(import_media_file(odd, 1).error(), "the file's path is not valid UTF-8 text; rename it and import it again");
}

TEST(Import, AStillFileOver256MebibytesIsTooLarge) {
    fs::path path = media().scratch("huge.png");
    { std::ofstream out(path, std::ios::binary | std::ios::trunc); }
    // 256 * 1'048'576 + 1 bytes, the smallest size over the bound.
    fs::resize_file(path, 268'435'457);  // sparse: nothing is written
    EXPECT_EQ(import_media_file(path, 1).error(), "the file is too large");
    // Shrinks the file so it does not stay in the folder at its large apparent size.
    fs::resize_file(path, 0);
}

TEST(Import, AStillBeyondTheDrawnSizeImportsOnlyIfItsDecoderShrinksIt) {
    // PNG without interlacing shrinks while decoding; GIF cannot.
    const fs::path png = made("wide.png", {"-f", "lavfi", "-i", "color=c=blue:s=16400x2", "-frames:v", "1"});
    // Only the long side is out of bounds here: 16400 * 2 is just 32'800 pixels.
    const fs::path gif = made("wide.gif", {"-f", "lavfi", "-i", "color=c=blue:s=16400x2", "-frames:v", "1"});
    auto wide = import_media_file(png, 1);
    ASSERT_TRUE(wide) << wide.error();
    // The item keeps the declared 16400, not the size the trial decode shrank to.
    EXPECT_EQ(wide->width, 16'400u);
    EXPECT_EQ(wide->height, 2u);
    EXPECT_EQ(import_media_file(gif, 1).error(), "the image is too large: one side is longer than allowed");
}

}  // namespace
}  // namespace tavel_app::media::import
