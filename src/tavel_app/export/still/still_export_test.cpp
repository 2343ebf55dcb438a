/*
 * Tests the still export from drawer to file, and the PNG writer by itself. Stub drawers return a
 * small fixed frame, export_still_frame writes it under the test output folder, and read_png
 * decodes the result with libpng, untransformed, so that stored bytes can be compared one by one.
 * The failure tests also look at what is left on disk, and some drawers record or report being
 * called, to show that refusals come before drawing.
 */
#include "tavel_app/export/still/still_export.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tavel_app/export/still/png_writer.h"

namespace tavel_app::export_::still {
namespace {

namespace fs = std::filesystem;
using media::still::SampleBuffer;
using media::still::StillColor;

struct ReadPng {
    uint32_t width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    std::vector<uint8_t> samples;  // rows as stored (16-bit big-endian)
};

// The file's samples exactly as stored, no transformation.
ReadPng read_png(const std::vector<uint8_t>& bytes) {
    ReadPng out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Source {
        const std::vector<uint8_t>* bytes;
        size_t at = 0;
    } source{&bytes};
    // With no error handler given, libpng's default one jumps back here, so an unreadable file
    // becomes a test failure and an empty result whose width and height are 0.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "the PNG does not read";
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* s = static_cast<Source*>(png_get_io_ptr(p));
        // Stops a truncated file from making the copy run past the end of the vector; png_error
        // does not return.
        if (s->at + length > s->bytes->size())
            png_error(p, "short");
        std::memcpy(data, s->bytes->data() + s->at, length);
        s->at += length;
    });
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bit_depth = png_get_bit_depth(png, info);
    out.color_type = png_get_color_type(png, info);
    // The rows belong to libpng's structs, so they are copied out before those are destroyed.
    png_bytepp rows = png_get_rows(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    for (uint32_t y = 0; y < out.height; ++y)
        out.samples.insert(out.samples.end(), rows[y], rows[y] + row_bytes);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

document::Document one_sequence() {
    document::Document doc;
    doc.timeline.sequences = document::make_shared_list(
        std::vector<document::Sequence>{document::Sequence::make(5, "S", {4, 2, {25, 1}})});
    // Matches the id given to the sequence above. A test that wants no active sequence changes
    // this to an id that is not in the list.
    doc.active = 5;
    return doc;
}

// A 4 × 2 frame: a half-transparent pixel, a fully transparent one and opaque colours.
DrawnFrame drawn_frame() {
    DrawnFrame f{4, 2, {}};
    // Each pixel has its own values, and blue, green and red lie 10 apart, so a swapped channel or
    // a shifted pixel shows. Pixel 2 is 12, 22, 32, 255.
    for (uint8_t i = 0; i < 8; ++i) {
        uint8_t px[4] = {static_cast<uint8_t>(10 + i), static_cast<uint8_t>(20 + i), static_cast<uint8_t>(30 + i), 255};
        f.bgra.insert(f.bgra.end(), px, px + 4);
    }
    // Byte 3 is the first pixel's alpha; the four bytes cleared next are the whole second pixel.
    f.bgra[3] = 128;
    std::fill_n(f.bgra.begin() + 4, 4, 0);
    return f;
}

TEST(ExportStillFrame, WritesTheDrawnFrameExactly) {
    fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "still";
    fs::create_directories(folder);
    fs::path target = folder / ".hidden.png";
    // An older file is in place so that the export has to replace it rather than create it.
    std::ofstream(target) << "old";
    document::time::Rational asked;
    auto done = export_still_frame(one_sequence(), 3, 2, target, [&](auto&, auto&, document::time::Rational t) {
        asked = t;
        return std::expected<DrawnFrame, std::string>(drawn_frame());
    });
    ASSERT_TRUE(done) << done.error();
    // The drawer must get the time as asked, 3/2 seconds, not rounded to a frame.
    EXPECT_EQ(asked, document::time::Rational::make(3, 2));
    ReadPng png = read_png(file_bytes(target));
    EXPECT_EQ(png.width, 4u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_RGB_ALPHA);
    DrawnFrame want = drawn_frame();
    // The drawer gives blue first and PNG stores red first, so the expected bytes have the two
    // exchanged; green and alpha keep their places.
    for (size_t i = 0; i < want.bgra.size(); i += 4)
        std::swap(want.bgra[i], want.bgra[i + 2]);
    EXPECT_EQ(png.samples, want.bgra);
    // Spells out the first pixel in numbers, so the check does not rest on the swap above alone.
    // Its colours are not multiplied by the alpha of 128.
    EXPECT_EQ(std::vector<uint8_t>(png.samples.begin(), png.samples.begin() + 4), (std::vector<uint8_t>{30, 20, 10, 128}));
}

// A picture the project uses is never the target, under any of its names; nothing is drawn.
TEST(ExportStillFrame, RefusesAFileTheProjectUses) {
    fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "still-in-use";
    // Links left by an earlier run would make create_symlink and create_hard_link throw.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path own = folder / "logo.png", link = folder / "link.png", hard = folder / "hard.png";
    std::ofstream(own) << "the project's logo";
    fs::create_symlink(own, link);
    // A hard link has nothing to resolve, unlike the symbolic link, so comparing resolved paths
    // would not reveal that it is the same file.
    fs::create_hard_link(own, hard);
    document::Document doc = one_sequence();
    document::MediaItem item;
    item.id = 3;
    item.kind = document::MediaKind::image;
    item.path = own;
    doc.timeline.media.make_writable().emplace_back(item);
    for (const fs::path& target : {own, link, hard}) {
        auto done = export_still_frame(doc, 0, 1, target, [](auto&, auto&, auto) {
            ADD_FAILURE() << "drawn for a refused target";
            return std::expected<DrawnFrame, std::string>(drawn_frame());
        });
        ASSERT_FALSE(done) << target;
        EXPECT_EQ(done.error(), "file error: the target is a file this project uses");
    }
    // The refusals must also have left the contents alone; a write through either link would show
    // here.
    std::ifstream in(own);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the project's logo");
}

TEST(ExportStillFrame, Failures) {
    fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "still-failures";
    fs::remove_all(folder);
    fs::create_directories(folder / "a folder");
    auto draws = [](auto&, auto&, auto) { return std::expected<DrawnFrame, std::string>(drawn_frame()); };
    document::Document none = one_sequence();
    // The single sequence has id 5, so no sequence matches.
    none.active = 1;
    bool drew = false;
    EXPECT_EQ(export_still_frame(none, 0, 1, folder / "x.png", [&](auto&, auto&, auto) {
                  drew = true;
                  return std::expected<DrawnFrame, std::string>(drawn_frame());
              }).error(),
              "no sequence");
    // The missing sequence is found before the drawer is called.
    EXPECT_FALSE(drew);
    EXPECT_EQ(export_still_frame(one_sequence(), 0, 1, folder / "x.png", [](auto&, auto&, auto) {
                  return std::expected<DrawnFrame, std::string>(std::unexpected(std::string()));
              }).error(),
              "the frame could not be drawn");
    // From here the drawer succeeds, so the target itself has to cause the refusal.
    EXPECT_EQ(export_still_frame(one_sequence(), 0, 1, folder / "a folder", draws).error(),
              "file error: the target is a folder");
    fs::path read_only = folder / "ro.png";
    std::ofstream(read_only) << "old";
    fs::permissions(read_only, fs::perms::owner_read);
    EXPECT_EQ(export_still_frame(one_sequence(), 0, 1, read_only, draws).error(), "file error: the file is read-only");
    DrawnFrame short_frame = drawn_frame();
    // Two pixels of data for a 4 x 2 frame, which needs 32 bytes.
    short_frame.bgra.resize(8);
    EXPECT_EQ(export_still_frame(one_sequence(), 0, 1, folder / "x.png", [&](auto&, auto&, auto) {
                  return std::expected<DrawnFrame, std::string>(short_frame);
              }).error(),
              "invalid request: the picture data is shorter than its size");
    // Counts every entry, so an x.png or a temporary file left by one of the failed exports would
    // raise the number.
    size_t entries = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    EXPECT_EQ(entries, 2u);  // the folder and the read-only file, nothing else
}

TEST(WritePng, SampleKindsAndColours) {
    StillPixels grey{SampleBuffer::u8({0, 128, 255}), 3, 1, 0, StillColor::Gray};
    ReadPng g = read_png(*write_png(grey));
    EXPECT_EQ(g.color_type, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(g.bit_depth, 8);
    EXPECT_EQ(g.samples, (std::vector<uint8_t>{0, 128, 255}));

    // Two pixels of red, green, blue and alpha. Between them they hold both ends of the range, a
    // half, values outside 0 to 1 and a NaN.
    StillPixels floats{SampleBuffer::f32({1.0f, 0.5f, -0.25f, NAN, 2.0f, 0.0f, 0.0f, 0.5f}), 2, 1, 1, StillColor::Rgb};
    ReadPng f = read_png(*write_png(floats));
    EXPECT_EQ(f.color_type, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(f.bit_depth, 16);
    // Joins two stored bytes, high byte first, so index 3 is the first pixel's alpha and index 7
    // the second's.
    auto sample = [&](size_t i) { return (f.samples[2 * i] << 8) | f.samples[2 * i + 1]; };
    EXPECT_EQ(sample(0), 65535);
    // 0.5 x 65535 + 0.5 = 32768 exactly.
    EXPECT_EQ(sample(1), 32768);
    EXPECT_EQ(sample(2), 0);  // below 0
    EXPECT_EQ(sample(3), 0);  // NaN
    EXPECT_EQ(sample(4), 65535);
    EXPECT_EQ(sample(7), 32768);

    for (StillColor colour : {StillColor::Cmyk, StillColor::Lab}) {
        StillPixels other{SampleBuffer::u8(std::vector<uint8_t>(4)), 1, 1, 0, colour};
        auto refused = write_png(other);
        ASSERT_FALSE(refused);
        EXPECT_EQ(media::still::to_string(refused.error()),
                  "the image could not be written: convert the image to RGB or grayscale first");
    }
}

}  // namespace
}  // namespace tavel_app::export_::still
