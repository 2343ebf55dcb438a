/*
 * Runs the GPU back end on the device test_device() gives and compares what comes back with values
 * worked out on the processor. Each test builds its own GpuCompositor, so pass counts, pool and
 * pending error start fresh. Pictures are made by upload, blank or run_pass and return through
 * download_frame, which also submits the passes recorded so far and waits for its copy. Pixels are
 * compared without a tolerance, so inputs and expected results have to be values that a 16-bit
 * float holds exactly. Failures gather in the compositor's pending error, which tests expecting
 * none check last.
 */
#include "compositor/gpu/backend/backend.h"

#include <gtest/gtest.h>

#include "gpu/device/test_device.h"

#include "logging/log.h"

namespace compositor::gpu::backend {
namespace {

using raster_core::frame::LinearFrame;

using ::gpu::device::test_device;

// Keeps the finished log lines, which already carry level and target. A string_view owns no text,
// so each line is copied into a string that outlives the call.
struct CapturedLog : logging::RecordSink {
    std::vector<std::string> lines;
    void write(logging::Level, std::string_view, std::string_view line) override { lines.emplace_back(line); }
};

// A frame whose every value is exact in half precision, different for each pixel and channel.
LinearFrame pattern(uint64_t w, uint64_t h, uint64_t c) {
    LinearFrame f = LinearFrame::zeroed(w, h, c);
    // Steps of 1/1024 are the spacing of halves between 1 and 2, the coarsest range reached here,
    // since values run from -0.5 to just under 1.5. The sequence repeats after 2048 values; the
    // largest picture made with it, 33 × 7 × 4, has 924.
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = float(i % 2048) / 1024.0f - 0.5f;
    return f;
}

TEST(GpuBackend, UploadAndDownloadKeepThePicture) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    // 33 wide: rows padded to 512 bytes in the staging buffer.
    LinearFrame four = pattern(33, 7, 4);
    EXPECT_EQ(download_frame(gpu, gpu.upload(four)), four);

    // One channel is coverage in all four channels; three are opaque colour.
    LinearFrame one = pattern(5, 3, 1);
    GpuFrame up = gpu.upload(one);
    EXPECT_EQ(up.channels, 1u);
    // The channels field of a GpuFrame only steers how the download picks from a texel, so
    // relabelling the same image as four channels shows what the upload stored.
    LinearFrame as_four = download_frame(gpu, GpuFrame{up.image, 5, 3, 4});
    for (size_t i = 0; i < 15; ++i) {
        for (int k = 0; k < 4; ++k) ASSERT_EQ(as_four.pixels[i * 4 + k], one.pixels[i]) << i;
    }
    EXPECT_EQ(download_frame(gpu, up), one);  // one channel reads alpha back
    LinearFrame three = pattern(4, 2, 3);
    LinearFrame back = download_frame(gpu, GpuFrame{gpu.upload(three).image, 4, 2, 4});
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(back.pixels[i * 4 + 3], 1.0f);
        EXPECT_EQ(back.pixels[i * 4 + 2], three.pixels[i * 3 + 2]);
    }
    // Two channels: red then alpha.
    LinearFrame two = download_frame(gpu, GpuFrame{gpu.upload(four).image, 33, 7, 2});
    EXPECT_EQ(two.pixels[0], four.pixels[0]);
    EXPECT_EQ(two.pixels[1], four.pixels[3]);
    EXPECT_EQ(gpu.pending_error(), std::nullopt);
}

TEST(GpuBackend, LargePictureIsReadInBands) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    // 4096 × 8 bytes a row: 2048 rows fill 64 MiB, so row 2048 comes in a second band.
    LinearFrame big = LinearFrame::zeroed(4096, 2049, 4);
    // The marker sits in the last column, so a wrong row stride would move it. Whole numbers up to
    // 1023 are exact in half precision.
    for (uint64_t y = 0; y < big.height; ++y) big.pixels[big.index(4095, y) + 1] = float(y % 1024);
    // 2048 % 1024 is 0, so the loop leaves the last row at zero; this value is what proves that
    // the one-row second band lands in its place.
    big.pixels[big.index(7, 2048)] = 0.5f;
    LinearFrame back = download_frame(gpu, gpu.upload(big));
    EXPECT_TRUE(back == big);
    EXPECT_EQ(gpu.pending_error(), std::nullopt);
}

TEST(GpuBackend, BlankIsClearedAndEmptySizesWriteNothing) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    LinearFrame back = download_frame(gpu, gpu.blank(3, 2, colour));
    for (size_t i = 0; i < 6; ++i) {
        for (int k = 0; k < 4; ++k) ASSERT_EQ(back.pixels[i * 4 + k], colour[k]);
    }
    // The frame keeps the size asked for while its texture has sides of at least 1. The download
    // goes by the frame's size, so it returns no pixels and reports no error for an empty picture.
    GpuFrame empty = gpu.upload(LinearFrame::zeroed(0, 0, 4));
    EXPECT_EQ(empty.width, 0u);
    EXPECT_EQ(empty.image->width, 1u);
    EXPECT_EQ(empty.image->height, 1u);
    GpuFrame flat = gpu.upload(LinearFrame::zeroed(0, 5, 4));  // a side of 0 becomes 1
    EXPECT_EQ(flat.height, 5u);
    EXPECT_EQ(flat.image->width, 1u);
    EXPECT_EQ(flat.image->height, 5u);
    EXPECT_TRUE(download_frame(gpu, flat).pixels.empty());
    LinearFrame none = download_frame(gpu, empty);
    EXPECT_TRUE(none.pixels.empty());
    EXPECT_EQ(gpu.pending_error(), std::nullopt);
}

TEST(GpuBackend, OversizedImageIsClampedAndTheFirstErrorKept) {
    auto device = test_device();
    ASSERT_TRUE(device);
    const uint32_t side = device->max_texture_side();
    GpuCompositor gpu(device);
    auto sink = std::make_shared<CapturedLog>();
    // The sink is shared by the whole process, so the previous one is put back before the checks,
    // where a failing ASSERT could leave the test early.
    auto previous = logging::set_record_sink(sink);
    const float colour[4] = {0, 0, 0, 1};
    // Two oversized requests in a row: the first is too wide, the second too high, and only the
    // first may become the pending error.
    GpuFrame wide = gpu.blank(uint64_t(side) + 3616, 100, colour);
    gpu.blank(100, uint64_t(side) + 1, colour);
    logging::set_record_sink(previous);
    EXPECT_EQ(wide.width, uint64_t(side) + 3616);
    EXPECT_EQ(wide.image->width, side);
    EXPECT_EQ(wide.image->height, 100u);
    // The message names the size asked for, not the clamped size of the texture.
    const std::string first = fmt::format("a {} x 100 image is larger than this graphics card holds", side + 3616);
    EXPECT_EQ(gpu.take_error(), first);
    // Taking the error clears it, so a second take finds nothing.
    EXPECT_EQ(gpu.take_error(), std::nullopt);
    ASSERT_FALSE(sink->lines.empty());
    EXPECT_EQ(sink->lines[0], "[ERROR compositor::gpu] compositor: " + first);
}

TEST(GpuBackend, EveryTwoHundredFiftySixthPassSubmits) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    const float colour[4] = {0, 0, 0, 0};
    // A blank counts as one pass. After 255 of them nothing has been submitted; the 256th submits
    // the batch and sets the count back to 0.
    for (int i = 0; i < 255; ++i) gpu.blank(2, 2, colour);
    EXPECT_EQ(gpu.submissions(), 0u);
    EXPECT_EQ(gpu.passes_pending(), 255u);
    gpu.blank(2, 2, colour);
    EXPECT_EQ(gpu.submissions(), 1u);
    EXPECT_EQ(gpu.passes_pending(), 0u);
    gpu.blank(2, 2, colour);
    EXPECT_EQ(gpu.passes_pending(), 1u);
    // An explicit flush submits a batch that is not full, here one of a single pass.
    gpu.flush();
    EXPECT_EQ(gpu.submissions(), 2u);
}

TEST(GpuBackend, PoolHandsOutOnlyIdleImagesOfTheExactSize) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    auto a = gpu.acquire_image(8, 8);
    auto b = gpu.acquire_image(8, 8);
    EXPECT_NE(a, b);
    // The raw handle is kept for comparison because it does not count as a use; a second
    // shared_ptr would keep the image from becoming idle.
    VkImage a_image = a->image;
    a.reset();
    // With a released, the pool holds the only handle to that image: 8 × 8 texels of 8 bytes, 512
    // bytes idle. b is still in use and is not counted.
    EXPECT_EQ(gpu.idle_bytes(), 8u * 8 * 8);
    // The returned handle dies at the end of the statement, so the image is idle again when 8 × 9
    // is asked for. It is still not reused, as the size differs, and the pool grows to three
    // images.
    EXPECT_EQ(gpu.acquire_image(8, 8)->image, a_image);
    EXPECT_NE(gpu.acquire_image(8, 9)->image, a_image);
    EXPECT_EQ(gpu.pool_size(), 3u);
}

TEST(GpuBackend, FailedCallsBecomeThePendingError) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    auto sink = std::make_shared<CapturedLog>();
    auto previous = logging::set_record_sink(sink);
    // check() takes a plain result code, so failures can be fed in without provoking them on the
    // device. The second one must not replace the first.
    EXPECT_FALSE(gpu.check(VK_ERROR_OUT_OF_DEVICE_MEMORY, "vkAllocateMemory"));
    EXPECT_FALSE(gpu.check(VK_ERROR_OUT_OF_HOST_MEMORY, "vkCreateImage"));
    logging::set_record_sink(previous);
    EXPECT_EQ(gpu.take_error(), "vkAllocateMemory failed on the graphics card (VK_ERROR_OUT_OF_DEVICE_MEMORY)");
}

}  // namespace
}  // namespace compositor::gpu::backend

namespace compositor::gpu::backend {
namespace {

using V4 = std::array<float, 4>;

// Values are interleaved by pixel, so i % 4 is the channel.
LinearFrame solid(uint64_t w, uint64_t h, V4 c) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = c[i % 4];
    return f;
}

// Reads four floats from the pixel's start, so the frame must have four channels.
V4 at(const LinearFrame& f, uint64_t x, uint64_t y) {
    const float* p = f.pixels.data() + f.index(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(GpuPasses, MissingInputsAndParamsReadAsZero) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    GpuFrame a = gpu.upload(pattern(6, 4, 4));
    // One input: tb is the cleared fallback, so a + tb × 3 is a.
    const V4 weight[] = {{3, 0, 0, 0}};
    // With one input the weight of 3 multiplies transparent black, so the picture must come back
    // unchanged; stale contents in the missing input would show up three times over.
    GpuFrame alone = gpu.run_pass("fs_accumulate", 6, 4, std::span(&a, 1), weight);
    EXPECT_EQ(download_frame(gpu, alone), pattern(6, 4, 4));
    const GpuFrame both[] = {a, gpu.upload(solid(6, 4, {1, 1, 1, 1}))};
    const V4 half_weight[] = {{0.5f, 0, 0, 0}};
    LinearFrame sum = download_frame(gpu, gpu.run_pass("fs_accumulate", 6, 4, both, half_weight));
    LinearFrame expected = pattern(6, 4, 4);
    // Adding 0.5 to the pattern's first 96 values gives 0 to 95/1024, which needs no rounding.
    for (float& v : expected.pixels) v += 0.5f;
    EXPECT_EQ(sum, expected);
    // No second parameter vector: the transform's opacity is 0.
    const V4 identity[] = {{1, 0, 0, 1}};
    LinearFrame none = download_frame(gpu, gpu.run_pass("fs_transform", 6, 4, std::span(&a, 1), identity));
    EXPECT_EQ(none, LinearFrame::zeroed(6, 4, 4));
    // Seventeen vectors: the 17th is dropped, the rest still reach the kernel.
    std::vector<V4> many(17, V4{0, 0, 0, 0});
    many[0] = {1, 0, 0, 1};
    many[1] = {0, 0, 1, 1};
    many[16] = {9, 9, 9, 9};
    EXPECT_EQ(download_frame(gpu, gpu.run_pass("fs_transform", 6, 4, std::span(&a, 1), many)), pattern(6, 4, 4));
    EXPECT_EQ(gpu.pending_error(), std::nullopt);
}

TEST(GpuPasses, WalkKernelsGiveTheirResults) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    LinearFrame three = LinearFrame::zeroed(3, 3, 4);
    // Each pixel holds its own number in all four channels, 0 to 8 row by row, so an expected
    // value names the source pixel it came from.
    for (uint64_t y = 0; y < 3; ++y)
        for (uint64_t x = 0; x < 3; ++x)
            for (int k = 0; k < 4; ++k) three.pixels[three.index(x, y) + k] = float(y * 3 + x);
    GpuFrame src = gpu.upload(three);

    // Halving averages the pixels of each block that exist.
    const V4 both[] = {{1, 1, 0, 0}};
    // A side of 3 halves to 2, so blocks on the right and bottom edges are cut short. Block (0, 0)
    // averages 0, 1, 3 and 4 to 2; block (1, 0) has only 2 and 5, giving 3.5; block (1, 1) is
    // pixel 8 alone.
    LinearFrame half = download_frame(gpu, gpu.run_pass("fs_half", 2, 2, std::span(&src, 1), both));
    EXPECT_EQ(at(half, 0, 0)[0], (0 + 1 + 3 + 4) / 4.0f);
    EXPECT_EQ(at(half, 1, 0)[0], (2 + 5) / 2.0f);
    EXPECT_EQ(at(half, 1, 1)[0], 8.0f);

    // A border of one pixel.
    const V4 border[] = {{1, 0, 0, 0}};
    LinearFrame padded = download_frame(gpu, gpu.run_pass("fs_offset", 5, 5, std::span(&src, 1), border));
    EXPECT_EQ(at(padded, 0, 0)[0], 0.0f);
    EXPECT_EQ(at(padded, 1, 1)[0], 0.0f);
    // Output (3, 2) less the border of 1 is source (2, 1), which holds 1 × 3 + 2 = 5.
    EXPECT_EQ(at(padded, 3, 2)[0], 5.0f);
    EXPECT_EQ(at(padded, 4, 4)[3], 0.0f);

    // A whole-pixel shift by nearest pixel copies exactly.
    const V4 shift[] = {{1, 0, 0, 1}, {-1, -2, 1, 1}};
    LinearFrame moved = download_frame(gpu, gpu.run_pass("fs_transform", 3, 3, std::span(&src, 1), shift));
    EXPECT_EQ(at(moved, 1, 2), at(three, 0, 0));
    EXPECT_EQ(at(moved, 2, 2), at(three, 1, 0));
    EXPECT_EQ(at(moved, 0, 0), (V4{0, 0, 0, 0}));

    // Mask modes on a = 0.5 and c = 0.25 (inverted: 0.75), opacity 1.
    const GpuFrame ac[] = {gpu.upload(solid(2, 2, {0, 0, 0, 0.5f})), gpu.upload(solid(2, 2, {0, 0, 0, 0.25f}))};
    // Only alpha is set in the inputs, and the result is written to all four channels. Mode 1
    // gives a + c - ac = 0.625, mode 2 a(1 - c) = 0.375 and mode 3 ac = 0.125, or 0.5 × 0.75 =
    // 0.375 when c is inverted. Modes 0 and 4 both give 0.5 for these inputs.
    struct Case {
        float mode, inverted, expected;
    } cases[] = {{0, 0, 0.5f},     {1, 0, 0.625f}, {2, 0, 0.375f}, {3, 0, 0.125f},
                 {4, 0, 0.5f},     {3, 1, 0.375f}};
    for (const Case& c : cases) {
        const V4 mask[] = {{c.mode, c.inverted, 1, 0}};
        LinearFrame m = download_frame(gpu, gpu.run_pass("fs_mask", 2, 2, ac, mask));
        EXPECT_EQ(at(m, 1, 1), (V4{c.expected, c.expected, c.expected, c.expected})) << c.mode;
    }
    // Luma matte of an opaque white matte keeps the picture; inverted clears it.
    const GpuFrame matted[] = {src, gpu.upload(solid(3, 3, {1, 1, 1, 1}))};
    const V4 luma[] = {{2, 0, 0, 0}};
    EXPECT_EQ(download_frame(gpu, gpu.run_pass("fs_matte", 3, 3, matted, luma)), three);
    const V4 inverted_luma[] = {{3, 0, 0, 0}};
    EXPECT_EQ(download_frame(gpu, gpu.run_pass("fs_matte", 3, 3, matted, inverted_luma)), LinearFrame::zeroed(3, 3, 4));
    EXPECT_EQ(gpu.pending_error(), std::nullopt);
}

TEST(GpuPasses, UnknownKernelIsThePendingError) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device);
    GpuFrame a = gpu.upload(solid(2, 2, {1, 1, 1, 1}));
    // A name without a kernel is reported through the pending error, with the name in the text;
    // the frame returned is not looked at.
    gpu.run_pass("fs_nothing", 2, 2, std::span(&a, 1), {});
    EXPECT_EQ(gpu.take_error(), "there is no kernel named fs_nothing");
}

}  // namespace
}  // namespace compositor::gpu::backend
