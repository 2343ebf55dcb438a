/*
 * Checks that the two picture layouts hold the same samples and that where a plane's storage comes
 * from does not change its bytes. Each test decodes the first pictures of a few generated files
 * twice through first_pictures, varying one setting, and compares the results. The media files
 * come from one object shared by the tests.
 */
#include <gtest/gtest.h>

#include "platform/media/source_reader.h"
#include "platform/media/testing/test_media.h"

namespace platform::media {
namespace {

// Built on first use and kept until the program ends, so the tests share one output folder.
const testing::TestMedia& media() {
    static testing::TestMedia m(std::filesystem::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

// Opens a new reader per call, so each run starts at the beginning of the file. It may return
// fewer than `count` samples when the stream ends early; callers therefore check the size. A
// failing open or read throws from value() and fails the test.
std::vector<Sample> first_pictures(const std::string& file, PictureLayout layout, int count,
                                   ReaderOptions options = {}) {
    auto reader = SourceReader::open(media().get(file), std::move(options)).value();
    EXPECT_TRUE(reader->set_picture_output(kFirstVideoStream, layout).has_value());
    std::vector<Sample> samples;
    while (static_cast<int>(samples.size()) < count) {
        auto sample = reader->read_sample(kFirstVideoStream).value();
        if (sample.end_of_stream) {
            break;
        }
        samples.push_back(std::move(sample));
    }
    return samples;
}

// The decoder's own 4:2:0 planes are the NV12 picture's samples, only not interleaved; other
// pictures still come as NV12.
TEST(SourceReader, DecoderPlanesHoldTheNv12Samples) {
    // Motion JPEG's full-range samples count as 4:2:0 too.
    for (const char* file : {"h264.mp4", "odd.webm", "mjpeg.avi"}) {
        SCOPED_TRACE(file);
        const auto nv12 = first_pictures(file, PictureLayout::Nv12, 3);
        const auto planar = first_pictures(file, PictureLayout::Decoder420, 3);
        ASSERT_EQ(nv12.size(), planar.size());
        ASSERT_FALSE(planar.empty());
        for (size_t k = 0; k < planar.size(); ++k) {
            const NativePicture& a = *nv12[k].picture;
            const NativePicture& b = *planar[k].picture;
            // Asserted, not merely expected, because the loops below index `cr`, which an
            // interleaved picture leaves empty.
            ASSERT_TRUE(b.planar);
            EXPECT_FALSE(a.planar);
            EXPECT_EQ(planar[k].timestamp, nv12[k].timestamp);
            ASSERT_EQ(b.width, a.width);
            ASSERT_EQ(b.height, a.height);
            // Rounded up, so a picture 5 wide has 3 chroma samples per row.
            const size_t cw = (a.width + 1) / 2;
            ASSERT_GE(b.chroma_stride, cw);
            for (size_t y = 0; y < a.height; ++y) {
                for (size_t x = 0; x < a.width; ++x) {
                    ASSERT_EQ(b.luma[y * b.luma_stride + x], a.luma[y * a.luma_stride + x]) << x << "," << y;
                }
            }
            for (size_t y = 0; y < (a.height + 1) / 2; ++y) {
                for (size_t x = 0; x < cw; ++x) {
                    // NV12 keeps the two chroma values side by side: sample 3 of a row sits at
                    // bytes 6 and 7, against index 3 of each separate plane.
                    ASSERT_EQ(b.chroma[y * b.chroma_stride + x], a.chroma[y * a.chroma_stride + 2 * x]);
                    ASSERT_EQ(b.cr[y * b.chroma_stride + x], a.chroma[y * a.chroma_stride + 2 * x + 1]);
                }
            }
        }
    }
    // ProRes decodes to 10-bit 4:2:2, which only the converter makes 8-bit 4:2:0.
    const auto prores = first_pictures("prores.mov", PictureLayout::Decoder420, 1);
    ASSERT_EQ(prores.size(), 1u);
    EXPECT_FALSE(prores[0].picture->planar);
    EXPECT_TRUE(prores[0].picture->cr.empty());
}

// Planes in storage the caller hands out, holding whatever it held before, are byte for byte the
// planes of fresh memory, padding included; storage of the wrong size is not used.
TEST(SourceReader, PlanesInGivenStorageHoldTheSameBytes) {
    for (const char* file : {"h264.mp4", "odd.webm", "prores.mov"}) {
        for (PictureLayout layout : {PictureLayout::Nv12, PictureLayout::Decoder420}) {
            const auto fresh = first_pictures(file, layout, 3);
            ASSERT_FALSE(fresh.empty()) << file;
            for (const bool right_size : {true, false}) {
                size_t asked = 0;
                ReaderOptions options;
                options.plane_storage = [&](size_t bytes) {
                    ++asked;
                    // The filler makes stale bytes show up in the comparison; one byte too many
                    // stands for storage that has to be turned down.
                    return std::vector<uint8_t>(right_size ? bytes : bytes + 1, 0xA5);
                };
                const auto given = first_pictures(file, layout, 3, std::move(options));
                ASSERT_EQ(given.size(), fresh.size()) << file;
                // Two planes at least are requested per picture, so 3 pictures mean 6 requests or
                // more, whether or not the storage is accepted.
                EXPECT_GE(asked, 2 * fresh.size()) << file;
                for (size_t k = 0; k < fresh.size(); ++k) {
                    const NativePicture& a = *fresh[k].picture;
                    const NativePicture& b = *given[k].picture;
                    EXPECT_EQ(b.luma, a.luma) << file << " " << k;
                    EXPECT_EQ(b.chroma, a.chroma) << file << " " << k;
                    EXPECT_EQ(b.cr, a.cr) << file << " " << k;
                }
            }
        }
    }
}

}  // namespace
}  // namespace platform::media
