// Still files of every kind made at test time with Debian's tools (ffmpeg, ImageMagick, heif-enc,
// exiftool) and OpenEXR from one picture of four coloured quarters, then decoded, damaged and
// forged. A fixture that its tool failed to make stops its test with the tool's output.

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include <ImfRgbaFile.h>
#include <gtest/gtest.h>

#include "platform/test_tools/tool_run.h"
#include "tavel_app/media/still/decode/still_decoding.h"
#include "tavel_app/media/still/exif.h"

namespace tavel_app::media::still::decode {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

// Made on the first call. The files stay there after a run, so make and quarters_png can use them
// again.
const fs::path& folder() {
    static const fs::path dir = [] {
        fs::path d = fs::path(ZVP_TEST_OUTPUT) / "stills";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

using platform::test_tools::have_tool;

bool have(const std::string& tool) {
    return have_tool(tool);
}

// A shell command that must succeed; its failure carries the command's output.
::testing::AssertionResult ran(const std::string& command) {
    platform::test_tools::ToolRun run = platform::test_tools::run_shell(command);
    if (run.ok()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << run;
}

// A file that cannot be opened reads as empty, which is why tests check for bytes before they use
// them.
Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held before.
void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Quoted for the shell, so that a space does not split the path.
std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Red, green / blue, white quarters (top left, top right / bottom left, bottom right).
constexpr std::array<std::array<float, 3>, 4> kQuarters = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}};

// The quartered picture as a PNG of w × h, made once.
fs::path quarters_png(uint32_t w, uint32_t h) {
    // The size is in the name, so pictures of different sizes do not replace each other.
    fs::path png = folder() / ("quarters_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    if (fs::exists(png)) {
        return png;
    }
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // The right half adds 1 and the lower half adds 2: in a 64 × 48 picture, (40, 30)
            // gives index 3, white.
            const auto& c = kQuarters[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
            for (float v : c) {
                // The colours are 0 or 1 only, so the bytes are exactly 0 or 255.
                raw.push_back(static_cast<uint8_t>(v * 255));
            }
        }
    }
    // One raw file serves for every size; it is needed only until ffmpeg has read it.
    fs::path rgb = folder() / "quarters.rgb";
    write_file(rgb, raw);
    // A failure is recorded but the path is still returned, so the command that uses the PNG fails
    // as well.
    EXPECT_TRUE(ran("ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(w) + "x" +
                    std::to_string(h) + " -i " + q(rgb) + " " + q(png)));
    return png;
}

// One file to make and what decoding it must give. kind, color and alpha describe the decoded
// samples, which can differ from how the file stores them: a palette PNG must come out as 8-bit
// RGB.
struct Fixture {
    const char* name;     // file name in the test folder
    const char* tool;     // the program the command needs
    const char* command;  // {in} is the quartered PNG, {out} the file made
    StillFormat format;
    SampleBuffer::Kind kind;
    StillColor color;
    uint8_t alpha;
    float tolerance;  // for the colours of the quarters; negative: colours are not compared
};

// Takes the place of a command. make compares pointers, not text, so the table must use this very
// constant.
constexpr const char* kWrittenByOpenExr = "written through OpenEXR as half-float RGBA";

// Tests walk this table in order, and ThreadsDecodeAtOnce finds a picture's format by its index
// here, so entry and decoded picture must keep the same position. Gray and two-colour files have a
// tolerance of -1, as the colours of the quarters cannot survive in them; lossy formats get a wide
// one. A file with a command of its own needs only a new line here, and a refusal in the shrinking
// test if its decoder cannot shrink.
const Fixture kFixtures[] = {
    {"rgb.png", "ffmpeg", "ffmpeg -v error -y -i {in} {out}", StillFormat::Png, SampleBuffer::Kind::U8,
     StillColor::Rgb, 0, 0.0f},
    {"rgba.png", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt rgba {out}", StillFormat::Png,
     SampleBuffer::Kind::U8, StillColor::Rgb, 1, 0.0f},
    // ffmpeg's conversions to 16 bits and to a palette are not exact.
    {"rgb48.png", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt rgb48be {out}", StillFormat::Png,
     SampleBuffer::Kind::U16, StillColor::Rgb, 0, 0.01f},
    {"gray16.png", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt gray16be {out}", StillFormat::Png,
     SampleBuffer::Kind::U16, StillColor::Gray, 0, -1},
    {"palette.png", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt pal8 {out}", StillFormat::Png,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.02f},
    {"interlaced.png", "convert", "convert {in} -interlace PNG PNG24:{out}", StillFormat::Png,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.0f},
    {"rgb.jpg", "ffmpeg", "ffmpeg -v error -y -i {in} -q:v 2 {out}", StillFormat::Jpeg,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.15f},
    {"gray.jpg", "convert", "convert {in} -colorspace Gray {out}", StillFormat::Jpeg, SampleBuffer::Kind::U8,
     StillColor::Gray, 0, -1},
    {"cmyk.jpg", "convert", "convert {in} -colorspace CMYK -quality 95 {out}", StillFormat::Jpeg,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.2f},
    {"progressive.jpg", "convert", "convert {in} -interlace JPEG -quality 95 {out}", StillFormat::Jpeg,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.15f},
    {"rgb.tif", "ffmpeg", "ffmpeg -v error -y -i {in} {out}", StillFormat::Tiff, SampleBuffer::Kind::U8,
     StillColor::Rgb, 0, 0.0f},
    {"rgb48.tif", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt rgb48le {out}", StillFormat::Tiff,
     SampleBuffer::Kind::U16, StillColor::Rgb, 0, 0.01f},
    {"rgba.tif", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt rgba {out}", StillFormat::Tiff,
     SampleBuffer::Kind::U8, StillColor::Rgb, 1, 0.0f},
    {"gray.tif", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt gray {out}", StillFormat::Tiff,
     SampleBuffer::Kind::U8, StillColor::Gray, 0, -1},
    {"tiled.tif", "convert", "convert {in} -define tiff:tile-geometry=16x16 -compress zip TIFF:{out}",
     StillFormat::Tiff, SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.0f},
    {"float.tif", "convert", "convert {in} -define quantum:format=floating-point -depth 32 TIFF:{out}",
     StillFormat::Tiff, SampleBuffer::Kind::F32, StillColor::Rgb, 0, 0.001f},
    {"palette.tif", "convert", "convert {in} -type Palette TIFF:{out}", StillFormat::Tiff,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.0f},
    {"cmyk.tif", "convert", "convert {in} -colorspace CMYK TIFF:{out}", StillFormat::Tiff,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.02f},
    {"jpeg.tif", "convert", "convert {in} -compress JPEG -quality 95 TIFF:{out}", StillFormat::Tiff,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.15f},
    {"lossless.webp", "ffmpeg", "ffmpeg -v error -y -i {in} -c:v libwebp -lossless 1 {out}",
     StillFormat::WebP, SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.0f},
    {"alpha.webp", "ffmpeg",
     "ffmpeg -v error -y -i {in} -vf format=rgba,colorchannelmixer=aa=0.5 -c:v libwebp -quality 95 {out}",
     StillFormat::WebP, SampleBuffer::Kind::U8, StillColor::Rgb, 1, -1},
    // Frames after the first turn their hue, so that they are kept as frames of their own.
    {"animated.webp", "ffmpeg",
     "ffmpeg -v error -y -loop 1 -i {in} -vf hue=h=t*90 -frames:v 3 -r 2 -c:v libwebp_anim -lossless 1 {out}",
     StillFormat::WebP, SampleBuffer::Kind::U8, StillColor::Rgb, 1, 0.1f},
    {"picture.gif", "ffmpeg", "ffmpeg -v error -y -i {in} {out}", StillFormat::Gif, SampleBuffer::Kind::U8,
     StillColor::Rgb, 1, 0.1f},
    {"interlaced.gif", "convert", "convert {in} -interlace GIF GIF:{out}", StillFormat::Gif,
     SampleBuffer::Kind::U8, StillColor::Rgb, 1, 0.0f},
    {"rgb24.bmp", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt rgb24 {out}", StillFormat::Bmp,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.0f},
    {"rgb555.bmp", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt rgb555le {out}", StillFormat::Bmp,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.0f},
    {"pal8.bmp", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt pal8 {out}", StillFormat::Bmp,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, 0.02f},
    {"mono.bmp", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt monob {out}", StillFormat::Bmp,
     SampleBuffer::Kind::U8, StillColor::Rgb, 0, -1},
    {"rgba.bmp", "convert", "convert {in} -alpha on BMP:{out}", StillFormat::Bmp, SampleBuffer::Kind::U8,
     StillColor::Rgb, 1, 0.0f},
    {"rle.bmp", "convert", "convert {in} -type Palette -compress RLE BMP3:{out}", StillFormat::Bmp,
     SampleBuffer::Kind::U8, StillColor::Rgb, 1, 0.0f},
    {"float.exr", "ffmpeg", "ffmpeg -v error -y -i {in} -pix_fmt gbrpf32le {out}", StillFormat::OpenExr,
     SampleBuffer::Kind::F32, StillColor::Rgb, 0, 0.01f},
    // ImageMagick writes EXR only with its optional coders: OpenEXR writes this one itself.
    {"half.exr", "", kWrittenByOpenExr, StillFormat::OpenExr, SampleBuffer::Kind::F32, StillColor::Rgb, 1,
     -1},
    {"picture.hdr", "convert", "convert {in} HDR:{out}", StillFormat::Hdr, SampleBuffer::Kind::F32,
     StillColor::Rgb, 0, 0.01f},
    {"picture.psd", "convert", "convert {in} PSD:{out}", StillFormat::Psd, SampleBuffer::Kind::U8,
     StillColor::Rgb, 0, 0.0f},
    {"picture.heic", "heif-enc", "heif-enc -q 95 -o {out} {in}", StillFormat::Heif, SampleBuffer::Kind::U16,
     StillColor::Rgb, 1, 0.15f},
};

const Fixture& fixture(const std::string& name) {
    for (const Fixture& f : kFixtures) {
        if (f.name == name) {
            return f;
        }
    }
    // The failure is recorded, and the first entry is returned only so that the reference stays
    // valid.
    ADD_FAILURE() << "no fixture " << name;
    return kFixtures[0];
}

// Puts the quoted paths in place of {in} and {out}, as often as they occur. Each search starts
// again from the front, so a path must not contain the key it replaces, or the loop would not end.
std::string fill(std::string command, const fs::path& in, const fs::path& out) {
    for (auto [key, value] : {std::pair{"{in}"s, q(in)}, std::pair{"{out}"s, q(out)}}) {
        for (size_t at; (at = command.find(key)) != std::string::npos;) {
            command.replace(at, key.size(), value);
        }
    }
    return command;
}

// The name joins the size, a short hash of the command and the fixture's name. Callers use it to
// find the file that make wrote, so w, h and the fixture must be the same in both calls.
fs::path made_path(const Fixture& f, uint32_t w = 64, uint32_t h = 48) {
    return folder() / (std::to_string(w) + "x" + std::to_string(h) + "_" +
                       std::to_string(std::hash<std::string>{}(f.command) % 100000) + "_" + f.name);
}

// The quartered picture of w × h as a half-float RGBA OpenEXR file, opaque.
bool write_half_exr(const fs::path& out, uint32_t w, uint32_t h) {
    std::vector<Imf::Rgba> pixels(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const auto& c = kQuarters[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
            pixels[size_t{y} * w + x] = Imf::Rgba(c[0], c[1], c[2], 1.0f);
        }
    }
    try {
        Imf::RgbaOutputFile file(out.c_str(), static_cast<int>(w), static_cast<int>(h), Imf::WRITE_RGBA);
        // The strides count pixels, not bytes: 1 to the next pixel and w to the next row.
        file.setFrameBuffer(pixels.data(), 1, w);
        file.writePixels(static_cast<int>(h));
    } catch (const std::exception& error) {
        // OpenEXR reports errors by throwing; here they become a test failure and a false result.
        ADD_FAILURE() << "OpenEXR could not write " << out << ": " << error.what();
        return false;
    }
    return true;
}

// The fixture's file made from a quartered PNG of the given size; nothing, with a failure that
// shows why, when its tool is missing or failed.
std::optional<Bytes> make(const Fixture& f, uint32_t w = 64, uint32_t h = 48) {
    // The command is part of the name, so that a changed command makes its file anew.
    fs::path out = made_path(f, w, h);
    // Takes the errors of the file calls below, so that they do not throw.
    std::error_code none;
    // An empty file does not count as made, so its command runs again.
    if (fs::exists(out) && fs::file_size(out, none) > 0) {
        return read_file(out);
    }
    if (f.command == kWrittenByOpenExr) {
        return write_half_exr(out, w, h) ? std::optional(read_file(out)) : std::nullopt;
    }
    // ImageMagick's program is named by its full path, both in this check and in the command, so
    // the search path has no say in which one runs.
    const std::string tool = f.tool == "convert"s ? "/usr/bin/convert" : f.tool;
    if (!have(tool)) {
        ADD_FAILURE() << tool << " is missing (scripts/install-deps installs it)";
        return std::nullopt;
    }
    // Also makes the quartered PNG of this size if it does not exist yet.
    std::string command = fill(f.command, quarters_png(w, h), out);
    if (f.tool == "convert"s) {
        command = "/usr/bin/" + command;
    }
    auto made = platform::test_tools::expect_made(platform::test_tools::run_shell(command), out);
    if (!made.ok()) {
        ADD_FAILURE() << made;
        // What a failed command left behind must go, or the next run would take the partial file
        // for a finished one.
        std::filesystem::remove(out, none);
        return std::nullopt;
    }
    return read_file(out);
}

// One pixel as red, green, blue and alpha, whatever the samples are. Gray is repeated in the three
// colours, and a picture without alpha counts as opaque.
std::array<float, 4> pixel(const StillPixels& p, uint32_t x, uint32_t y) {
    std::array<float, 5> s{};
    size_t ch = p.channels();
    // The position counts samples: pixel (1, 2) of an RGB picture 64 wide starts at (2 * 64 + 1) *
    // 3 = 387.
    p.samples.read_floats((uint64_t{y} * p.width + x) * ch, s, ch);
    if (p.color == StillColor::Gray) {
        return {s[0], s[0], s[0], p.alpha ? s[1] : 1.0f};
    }
    return {s[0], s[1], s[2], p.alpha ? s[3] : 1.0f};
}

// The centre of each quarter against its colour; `turned` names the orientation applied.
void expect_quarters(const StillPixels& p, float tolerance, int turned = 1) {
    // Which source quarter lands in each quarter of the result.
    std::array<int, 4> from = {0, 1, 2, 3};
    if (turned == 6) {
        // A quarter turn clockwise: the bottom left quarter of the source comes to the top left,
        // and the top left goes to the top right.
        from = {2, 0, 3, 1};
    } else if (turned == 3) {
        // Half a turn swaps the opposite corners.
        from = {3, 2, 1, 0};
    } else if (turned == 8) {
        // A quarter turn the other way: the top right quarter of the source comes to the top left.
        from = {1, 3, 0, 2};
    }
    for (int quarter = 0; quarter < 4; ++quarter) {
        // In a 64 × 48 picture the points are at x = 16 or 48 and y = 12 or 36, well away from the
        // edges where lossy coding mixes the colours.
        uint32_t x = (quarter % 2 ? 3 : 1) * p.width / 4;
        uint32_t y = (quarter / 2 ? 3 : 1) * p.height / 4;
        auto got = pixel(p, x, y);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(got[c], kQuarters[from[quarter]][c], tolerance)
                << "quarter " << quarter << " channel " << c;
        }
        // The quarters are opaque in every fixture compared here, with or without an alpha
        // channel.
        EXPECT_NEAR(got[3], 1.0f, tolerance) << "quarter " << quarter;
    }
}

// Takes each fixture the way a caller would: sniffed, decoded with the standard limits and
// measured. The size read from the header must be the size decoded.
TEST(DecodeStill, EveryKindOfFile) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        auto bytes = make(f);
        if (!bytes) {
            // make has already recorded the failure, so the other fixtures are still tried.
            continue;
        }
        ASSERT_FALSE(bytes->empty());
        auto format = sniff_still_format(*bytes);
        ASSERT_EQ(format, f.format);
        auto still = decode_still(*bytes, *format, {});
        ASSERT_TRUE(still) << to_string(still.error());
        EXPECT_EQ(still->format, f.format);
        const StillPixels& p = still->pixels;
        EXPECT_EQ(p.width, 64u);
        EXPECT_EQ(p.height, 48u);
        EXPECT_EQ(p.samples.kind(), f.kind);
        EXPECT_EQ(p.color, f.color);
        EXPECT_EQ(p.alpha, f.alpha);
        EXPECT_EQ(p.samples.size(), uint64_t{p.width} * p.height * p.channels());
        if (f.tolerance >= 0) {
            // The small addition leaves room for float rounding where the tolerance is zero.
            expect_quarters(p, f.tolerance + 1e-6f);
        }
        auto size = read_still_size(*bytes, *format, {});
        ASSERT_TRUE(size) << to_string(size.error());
        EXPECT_EQ(*size, (StillSize{64, 48}));
    }
}

// The EXIF orientation of JPEG, PNG and WebP, and a TIFF's own Orientation tag (set by tiffset, on
// the strip path and on the path through libtiff's RGBA reader): the picture is turned once, its
// kept orientation reset, and the size read from the header is the size it is drawn at.
TEST(DecodeStill, ExifOrientationTurnsThePictureOnceAndIsReset) {
    struct Case {
        const char* name;
        int orientation;
    };
    for (Case c : {Case{"rgb.jpg", 6}, Case{"rgb.png", 3}, Case{"lossless.webp", 6}, Case{"rgb.tif", 3},
                   Case{"rgb.tif", 6}, Case{"rgb.tif", 8}, Case{"palette.tif", 6}}) {
        SCOPED_TRACE(c.name + " "s + std::to_string(c.orientation));
        const Fixture* f = &fixture(c.name);
        // Only makes sure that the file exists; the copy below is taken by path.
        ASSERT_TRUE(make(*f));
        fs::path source = made_path(*f);
        fs::path turned = folder() / ("turned_"s + std::to_string(c.orientation) + "_" + c.name);
        // The tools change files in place, so they work on a copy, and the fixture stays upright
        // for the other tests.
        fs::copy_file(source, turned, fs::copy_options::overwrite_existing);
        const std::string value = std::to_string(c.orientation);
        // 274 is the number of TIFF's Orientation tag. With -n exiftool takes the value as a
        // number instead of a description.
        ASSERT_TRUE(ran(f->format == StillFormat::Tiff
                            ? "tiffset -s 274 " + value + " " + q(turned)
                            : "exiftool -q -overwrite_original -n -Orientation=" + value + " " + q(turned)));
        Bytes bytes = read_file(turned);
        auto still = decode_still(bytes, *sniff_still_format(bytes), {});
        ASSERT_TRUE(still) << to_string(still.error());
        // Orientation 6 or 8 makes 48 × 64 of the 64 × 48 picture; 3 keeps its sides.
        bool swapped = c.orientation >= 5;
        const StillSize drawn{swapped ? 48u : 64u, swapped ? 64u : 48u};
        EXPECT_EQ(still->pixels.width, drawn.width);
        EXPECT_EQ(still->pixels.height, drawn.height);
        EXPECT_EQ(read_still_size(bytes, f->format, {}), drawn);
        expect_quarters(still->pixels, f->tolerance + 1e-6f, c.orientation);
        ASSERT_TRUE(still->metadata.exif);
        // 1 means upright. With the old value kept, a later reader of the metadata would turn the
        // picture a second time.
        EXPECT_EQ(read_exif_orientation(*still->metadata.exif), 1);
    }
}

TEST(DecodeStill, MetadataBlobs) {
    if (!have("exiftool") || !have("ffmpeg")) {
        FAIL() << "exiftool or ffmpeg is missing (scripts/install-deps installs both)";
    }
    // Both files are made first, since the loop copies them by path without calling make.
    ASSERT_TRUE(make(fixture("rgb.png")));
    ASSERT_TRUE(make(fixture("rgb.jpg")));
    for (const char* name : {"rgb.jpg", "rgb.png"}) {
        SCOPED_TRACE(name);
        fs::path tagged = folder() / ("tagged_"s + name);
        fs::copy_file(made_path(fixture(name)), tagged, fs::copy_options::overwrite_existing);
        // IPTC is written and looked for in the JPEG only.
        std::string iptc = name == "rgb.jpg"s ? " -IPTC:Keywords=zorvik-iptc" : "";
        ASSERT_TRUE(ran("exiftool -q -overwrite_original -XMP-dc:Title=zorvik-xmp -EXIF:Artist=zorvik-exif" +
                        iptc + " " + q(tagged)));
        Bytes bytes = read_file(tagged);
        auto still = decode_still(bytes, *sniff_still_format(bytes), {});
        ASSERT_TRUE(still) << to_string(still.error());
        // Looks for the text among the blob's raw bytes, with no parsing; a missing blob contains
        // nothing.
        auto contains = [](const Blob& blob, const std::string& text) {
            return blob && std::search(blob->begin(), blob->end(), text.begin(), text.end()) != blob->end();
        };
        EXPECT_TRUE(contains(still->metadata.xmp, "zorvik-xmp"));
        EXPECT_TRUE(contains(still->metadata.exif, "zorvik-exif"));
        if (!iptc.empty()) {
            EXPECT_TRUE(contains(still->metadata.iptc, "zorvik-iptc"));
        }
        StillLimits tight;
        // The marker texts alone are as long as this or longer, so both blobs must be dropped,
        // while the picture itself still decodes.
        tight.max_metadata = 10;
        still = decode_still(bytes, *sniff_still_format(bytes), tight);
        ASSERT_TRUE(still);
        EXPECT_FALSE(still->metadata.xmp);
        EXPECT_FALSE(still->metadata.exif);
    }
}

TEST(DecodeStill, PicturesBeyondTheDecodedBoundsAreShrunkOrRefused) {
    // With a decoded side of 32 the 64 × 48 files are shrunk by 2 while they are decoded, or
    // refused where their kind cannot be read that way.
    StillLimits limits;
    limits.max_decoded_side = 32;
    // Fixtures whose decoders cannot shrink. Only the names are looked up; the values are not
    // read.
    const std::map<std::string, bool> refused = {{"interlaced.png", true}, {"animated.webp", true},
                                                 {"picture.gif", true},    {"interlaced.gif", true},
                                                 {"rle.bmp", true},        {"picture.heic", true}};
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        auto bytes = make(f);
        // Stops the test at the first fixture that cannot be made, unlike the tests that go on to
        // the next.
        ASSERT_TRUE(bytes);
        auto still = decode_still(*bytes, f.format, limits);
        if (refused.contains(f.name)) {
            ASSERT_FALSE(still);
            EXPECT_EQ(to_string(still.error()), "the image is too large: one side is longer than allowed");
            continue;
        }
        ASSERT_TRUE(still) << to_string(still.error());
        EXPECT_EQ(still->pixels.width, 32u);
        EXPECT_EQ(still->pixels.height, 24u);
        if (f.tolerance >= 0) {
            // Shrinking must leave the colours at the centres of the quarters unchanged.
            expect_quarters(still->pixels, f.tolerance + 1e-6f);
        }
    }
    // The standard bound: 20,000 pixels wide is halved.
    for (const char* name : {"rgb.png", "rgb.jpg", "rgb48.tif", "rgb24.bmp", "float.exr"}) {
        SCOPED_TRACE(name);
        const Fixture& f = fixture(name);
        // Wide but only four rows high, so it breaks the bound on a side with few pixels in all.
        auto bytes = make(f, 20000, 4);
        ASSERT_TRUE(bytes);
        auto still = decode_still(*bytes, f.format, {});
        ASSERT_TRUE(still) << to_string(still.error());
        EXPECT_EQ(still->pixels.width, 10000u);
        EXPECT_EQ(still->pixels.height, 2u);
        // Halved, the picture changes colour at x = 5000; the points at 100 and 9900 lie far to
        // either side, in the top row.
        EXPECT_NEAR(pixel(still->pixels, 100, 0)[0], 1.0f, f.tolerance + 1e-6f);   // red on the left
        EXPECT_NEAR(pixel(still->pixels, 9900, 0)[1], 1.0f, f.tolerance + 1e-6f);  // green on the right
        // Reading the size gives the file's own sides, not the shrunk ones.
        EXPECT_EQ(*read_still_size(*bytes, f.format, {}), (StillSize{20000, 4}));
    }
    // The same size as a GIF is refused, because its decoder cannot shrink.
    auto gif = make(fixture("picture.gif"), 20000, 4);
    ASSERT_TRUE(gif);
    EXPECT_EQ(decode_still(*gif, StillFormat::Gif, {}).error(),
              StillError::too_large("one side is longer than allowed"));
    // A tighter pixel bound shrinks further.
    auto png = make(fixture("rgb.png"));
    ASSERT_TRUE(png);
    StillLimits small;
    // A factor of 2 would give 32 × 24 = 768 pixels, over the bound of 352. With 3, 64 / 3 is
    // rounded up to 22 and 48 / 3 is 16, which fits exactly.
    small.max_decoded_pixels = 22 * 16;  // a factor of 3: 22 × 16
    auto still = decode_still(*png, StillFormat::Png, small);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->pixels.width, 22u);
    EXPECT_EQ(still->pixels.height, 16u);
}

// Decoding keeps no state: the same files decoded on four threads at once give the same pictures.
TEST(DecodeStill, ThreadsDecodeAtOnce) {
    // Filled in the order of kFixtures; the threads below use one index for the files, the
    // expected pictures and the formats.
    std::vector<Bytes> files;
    std::vector<DecodedStill> alone;
    for (const Fixture& f : kFixtures) {
        auto bytes = make(f);
        ASSERT_TRUE(bytes);
        auto still = decode_still(*bytes, f.format, {});
        ASSERT_TRUE(still) << f.name;
        files.push_back(std::move(*bytes));
        alone.push_back(std::move(*still));
    }
    std::vector<std::thread> threads;
    // The threads only count differences; the check itself is made on the test's own thread once
    // they are done.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (size_t i = 0; i < files.size(); ++i) {
                // Thread t starts 7 * t files further on, at 0, 7, 14 or 21, so that different
                // decoders run side by side.
                size_t k = (i + static_cast<size_t>(t) * 7) % files.size();
                auto still = decode_still(files[k], kFixtures[k].format, {});
                if (!still || still->pixels != alone[k].pixels) {
                    ++mismatches;
                }
            }
        });
    }
    // The threads use this test's local variables, so they must end before it does.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

// Damaged copies of every fixture: cut short and with bytes changed. A clear error or a picture,
// never a crash (the sanitizers watch), a hang or a huge allocation.
TEST(DecodeStill, DamagedFilesNeverCrash) {
    // A fixed seed damages the files in the same way on every run, so a failure can be repeated as
    // long as the fixtures stay the same.
    std::mt19937 random(20240521);
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        auto bytes = make(f);
        if (!bytes) {
            continue;
        }
        ASSERT_FALSE(bytes->empty());
        // Cut within its first quarter a file cannot give its picture; cut later, one whose first
        // frame is whole (an animation) may.
        for (size_t cut :
             {size_t{0}, size_t{1}, size_t{8}, size_t{20}, bytes->size() / 4, bytes->size() / 2}) {
            // The smaller of the two lengths is used, in case a file is shorter than a fixed cut.
            Bytes shorter(bytes->begin(),
                          bytes->begin() + static_cast<std::ptrdiff_t>(std::min(cut, bytes->size())));
            auto still = decode_still(shorter, f.format, {});
            // Covers the fixed cuts as well, as far as they fall within the first quarter.
            if (cut <= bytes->size() / 4) {
                EXPECT_FALSE(still) << "cut at " << cut;
            }
            if (!still) {
                EXPECT_FALSE(to_string(still.error()).empty());
            }
            (void)read_still_size(shorter, f.format, {});
        }
        // 150 copies of each file with one to four bytes overwritten. A changed copy may still
        // decode, so the result is not looked at.
        for (int i = 0; i < 150; ++i) {
            Bytes mutated = *bytes;
            int changes = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < changes; ++k) {
                mutated[random() % mutated.size()] = static_cast<uint8_t>(random());
            }
            (void)decode_still(mutated, f.format, {});
        }
    }
}

// Writes a number with its highest byte first, as PNG stores it: 40,000 becomes 00 00 9C 40. The
// four bytes from at must exist.
void put_be32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
}

// The quartered PNG with its header claiming another size (the checksum fixed).
Bytes png_claiming(uint32_t w, uint32_t h) {
    Bytes b = read_file(quarters_png(64, 48));
    // In a PNG the width is at byte 16 and the height at 20. The checksum at 29 covers 17 bytes
    // from byte 12: the chunk's type and its 13 bytes of data. With the old checksum the file
    // would fail for that, not for its size.
    put_be32(b, 16, w);
    put_be32(b, 20, h);
    put_be32(b, 29, static_cast<uint32_t>(crc32(0, b.data() + 12, 17)));
    return b;
}

TEST(DecodeStill, ForgedSizesFailBeforeAllocating) {
    if (!have("ffmpeg")) {
        FAIL() << "ffmpeg is missing (scripts/install-deps installs it)";
    }
    // Gives the outcome as text, so that a file that decodes or is not recognised shows up in the
    // comparison too.
    auto error = [](const Bytes& b) {
        auto f = sniff_still_format(b);
        if (!f) {
            return std::string("not sniffed");
        }
        auto still = decode_still(b, *f, {});
        return still ? std::string("decoded") : to_string(still.error());
    };
    EXPECT_EQ(error(png_claiming(300001, 10)), "the image is too large: one side is longer than allowed");
    // Each side is allowed alone, but together they make 10,000,000,000 pixels.
    EXPECT_EQ(error(png_claiming(100000, 100000)), "the image is too large: more pixels than allowed");
    // Within every declared bound: decoded shrunk, it fails on the missing data.
    EXPECT_TRUE(error(png_claiming(60000, 30000)).starts_with("the image is damaged: PNG: "))
        << error(png_claiming(60000, 30000));

    auto jpeg = make(fixture("rgb.jpg"));
    ASSERT_TRUE(jpeg);
    Bytes big = *jpeg;
    // Looks for the frame header, marker C0 or C2, after the two bytes that open the file. The
    // height starts five bytes after the marker does and the width seven.
    for (size_t i = 2; i + 9 < big.size(); ++i) {
        if (big[i] == 0xFF && (big[i + 1] == 0xC0 || big[i + 1] == 0xC2)) {
            big[i + 5] = 0x9C, big[i + 6] = 0x40;  // height 40,000
            big[i + 7] = 0x9C, big[i + 8] = 0x40;  // width 40,000
            break;
        }
    }
    EXPECT_TRUE(error(big).starts_with("the image is damaged: JPEG: ")) << error(big);

    auto gif = make(fixture("picture.gif"));
    ASSERT_TRUE(gif);
    Bytes wide = *gif;
    // GIF stores the low byte first: 30 75 is 0x7530, or 30,000. The width is beyond the decoded
    // bound, and a GIF cannot be shrunk to fit.
    wide[6] = 0xFF, wide[7] = 0xFF, wide[8] = 0x30, wide[9] = 0x75;  // 65,535 × 30,000
    EXPECT_EQ(error(wide), "the image is too large: one side is longer than allowed");

    auto bmp = make(fixture("rgb24.bmp"));
    ASSERT_TRUE(bmp);
    Bytes huge = *bmp;
    // BMP has its width at byte 18 and its height at 22, low byte first. At 24 bits the rows would
    // need 90,000 × 30,000 bytes, and decode compares that with the file before it makes a row.
    huge[18] = 0x30, huge[19] = 0x75, huge[20] = huge[21] = 0;  // 30,000 wide
    huge[22] = 0x30, huge[23] = 0x75, huge[24] = huge[25] = 0;  // 30,000 high
    EXPECT_EQ(error(huge), "the image is damaged: BMP: the pixel data ends early");

    auto exr = make(fixture("float.exr"));
    ASSERT_TRUE(exr);
    // The header entry as stored: its name and its type, each closed by a zero byte.
    std::string key = "dataWindow"s + '\0' + "box2i"s + '\0';
    auto at = std::search(exr->begin(), exr->end(), key.begin(), key.end());
    ASSERT_NE(at, exr->end());
    // Skips the entry's four-byte length. The box then holds min x, min y, max x and max y, four
    // bytes each, which puts the two maxima at 8 and 12.
    size_t box = static_cast<size_t>(at - exr->begin()) + key.size() + 4;
    // The maxima are inclusive: 299,999 claims 300,000 pixels a side, too many in all, while
    // 19,999 claims 20,000, which passes the declared bounds and fails on the data.
    for (auto [max, expected] : {std::pair{299999u, "the image is too large: more pixels than allowed"},
                                 std::pair{19999u, "the image is damaged: OpenEXR: "}}) {
        Bytes forged = *exr;
        for (size_t k : {box + 8, box + 12}) {  // max x, max y (little-endian)
            forged[k] = static_cast<uint8_t>(max), forged[k + 1] = static_cast<uint8_t>(max >> 8);
            // Both values fit in three bytes, so the highest byte is zero.
            forged[k + 2] = static_cast<uint8_t>(max >> 16), forged[k + 3] = 0;
        }
        EXPECT_TRUE(error(forged).starts_with(expected)) << error(forged);
    }
}

// The primary picture is a grid whose size property says 8 x 6 while the grid's own data asks
// libheif for 16,136 x 16,390: refused before anything of that size is made.
TEST(DecodeStill, HeifGridLargerThanItsDeclaredSize) {
    Bytes file = read_file(fs::path(ZVP_TESTDATA) / "regressions" / "heif-grid-larger-than-its-size.heic");
    ASSERT_EQ(sniff_still_format(file), StillFormat::Heif);
    // Measuring takes the declared 8 × 6 as it stands, so a size that was read does not show that
    // decoding will stay within the limits.
    EXPECT_EQ(read_still_size(file, StillFormat::Heif, {}), (StillSize{8, 6}));
    EXPECT_EQ(decode_still(file, StillFormat::Heif, {}).error(),
              StillError::too_large("one side is longer than allowed"));
}

TEST(StillSize, ChecksAndSizes) {
    StillLimits limits;
    EXPECT_EQ(check_still_size(0, 5, limits).error(), StillError::damaged("the image has no pixels"));
    EXPECT_EQ(check_still_size(300001, 5, limits).error(),
              StillError::too_large("one side is longer than allowed"));
    // 300,000 is the longest side allowed, so only the pixel count can refuse this one.
    EXPECT_EQ(check_still_size(300000, 300000, limits).error(),
              StillError::too_large("more pixels than allowed"));
    // 10 × 10 pixels at eight bytes need 800: 799 is one too few, and 800 is just enough.
    limits.max_bytes = 799;
    EXPECT_EQ(check_still_size(10, 10, limits).error(),
              StillError::too_large("decoded pixels exceed the memory limit"));
    limits.max_bytes = 800;
    EXPECT_TRUE(check_still_size(10, 10, limits));

    if (have("ffmpeg")) {
        StillLimits narrow;
        // One less than the 64 pixels of the fixture. Measuring and decoding must refuse it with
        // the same error.
        narrow.max_width = 63;
        auto png = make(fixture("rgb.png"));
        ASSERT_TRUE(png);
        EXPECT_EQ(read_still_size(*png, StillFormat::Png, narrow).error(),
                  StillError::too_large("one side is longer than allowed"));
        EXPECT_EQ(decode_still(*png, StillFormat::Png, narrow).error(),
                  StillError::too_large("one side is longer than allowed"));
    }
    // Signature and version only: the version, high byte first, is 3 and must be refused before
    // the missing rest of the header matters.
    EXPECT_EQ(read_still_size(Bytes{'8', 'B', 'P', 'S', 0, 3}, StillFormat::Psd, {}).error(),
              StillError::damaged("unknown PSD version"));
    // Only the start of a file, with a box that claims 24 bytes; it has to end in an error, not in
    // a read past the eight bytes.
    EXPECT_EQ(decode_still(Bytes{0, 0, 0, 24, 'f', 't', 'y', 'p'}, StillFormat::Heif, {}).error(),
              StillError::no_codec("HEIF"));
}

TEST(ReadMediaBytes, RegularFilesOnlyAndBounded) {
    fs::path file = folder() / "bytes.bin";
    write_file(file, {1, 2, 3});
    EXPECT_EQ(read_media_bytes(file), (Bytes{1, 2, 3}));

    EXPECT_EQ(read_media_bytes(folder()).error(), "not a regular file");
    EXPECT_EQ(read_media_bytes("/dev/zero").error(), "not a regular file");
    fs::path fifo = folder() / "pipe";
    // A pipe left by an earlier run would make mkfifo fail.
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_media_bytes(fifo).error(), "not a regular file");  // and does not wait for a writer
    EXPECT_EQ(read_media_bytes(folder() / "missing").error(), "No such file or directory (os error 2)");

    // A sparse file one byte over the bound takes no disk space.
    fs::path large = folder() / "large.bin";
    fs::remove(large);
    write_file(large, {});
    // Resizing makes the file long without writing its bytes. One byte over the bound must be
    // refused, which puts the edge at kMaxStillFileBytes itself.
    fs::resize_file(large, kMaxStillFileBytes + 1);
    EXPECT_EQ(read_media_bytes(large).error(), "the file is too large");
    fs::resize_file(large, 5);
    // The same file cut to five bytes is read again and gives zeros, so it was the length alone
    // that was refused.
    EXPECT_EQ(read_media_bytes(large), Bytes(5, 0));
    fs::remove(large);
}

}  // namespace
}  // namespace tavel_app::media::still::decode
