#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "raster-core/convert/content_hash.h"
#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"
#include "common/processor.h"
#include "raster-core/convert/srgb_rows.h"

namespace raster_core::convert {
namespace {

using frame::LinearFrame;

LinearFrame frame_of(uint64_t w, uint64_t h, uint64_t channels, std::vector<float> pixels) {
    LinearFrame f;
    f.width = w;
    f.height = h;
    f.channels = channels;
    f.pixels = std::move(pixels);
    return f;
}

TEST(ContentHash, IsTheDigestOfTheSizeAndTheSampleBits) {
    // More samples than one staging piece, with a remainder.
    LinearFrame f = LinearFrame::zeroed(33, 40, 4);
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        f.pixels[i] = static_cast<float>(i) * 0.001f - 1.0f;
    }
    std::vector<uint8_t> bytes;
    for (uint64_t v : {uint64_t{33}, uint64_t{40}, uint64_t{4}}) {
        for (int b = 0; b < 8; ++b) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
        }
    }
    for (float s : f.pixels) {
        uint32_t bits = std::bit_cast<uint32_t>(s);
        for (int b = 0; b < 4; ++b) {
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
        }
    }
    const LinearFrame copy = f;
    auto hashed = content_hash(std::move(f));
    ASSERT_TRUE(hashed);
    EXPECT_EQ(hashed->content_hash, hash::blake3(bytes));
    EXPECT_EQ(*hashed->pixels, copy);
}

TEST(ContentHash, WhileFillingGivesTheSameIdAndRefusesAsBefore) {
    // Rows of 33 pixels (528 bytes) put chunk edges everywhere within rows; rows of 8,193 pixels
    // (128 KiB and 16 bytes) are filled a few at a time, so blocks end within chunks.
    auto value = [](size_t i) { return static_cast<float>(i % 977) * 0.37f - 11.0f; };
    for (const auto& [width, height] : {std::pair<uint64_t, uint64_t>{33, 700}, {8'193, 37}}) {
        LinearFrame whole = LinearFrame::zeroed(width, height, 4);
        for (size_t i = 0; i < whole.pixels.size(); ++i) whole.pixels[i] = value(i);
        const auto expected = content_hash(whole);
        ASSERT_TRUE(expected);
        auto filled = content_hash_while_filling(LinearFrame::zeroed(width, height, 4),
                                                 [&](LinearFrame& f, uint64_t first, uint64_t end) {
                                                     for (size_t i = first * width * 4; i < end * width * 4; ++i)
                                                         f.pixels[i] = value(i);
                                                 });
        ASSERT_TRUE(filled);
        EXPECT_EQ(filled->content_hash, expected->content_hash) << width << " x " << height;
        EXPECT_TRUE(*filled->pixels == whole);
    }

    bool called = false;
    auto fill = [&](LinearFrame&, uint64_t, uint64_t) { called = true; };
    EXPECT_EQ(content_hash_while_filling(frame_of(1, 1, 3, {0, 0, 0}), fill).error(), FrameError::not_four_channels());
    EXPECT_EQ(content_hash_while_filling(frame_of(16'385, 0, 4, {}), fill).error(), FrameError::too_large(16'385, 0));
    EXPECT_FALSE(called);
}

TEST(ContentHash, SignOfZeroMakesAnotherPicture) {
    auto plus = content_hash(frame_of(1, 1, 4, {0.0f, 0.0f, 0.0f, 0.0f}));
    auto minus = content_hash(frame_of(1, 1, 4, {-0.0f, 0.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(plus && minus);
    EXPECT_NE(plus->content_hash, minus->content_hash);
}

TEST(ContentHash, RefusesOtherChannelCountsThenOversizeSides) {
    struct Case {
        uint64_t w, h, channels;
        const char* text;
    };
    for (const Case& c : {Case{3, 3, 1, "frames have four channels"},
                          Case{0, 1, 3, "frames have four channels"},
                          Case{16'385, 1, 4, "the picture is too large (16385 x 1 pixels)"},
                          Case{1, 16'385, 4, "the picture is too large (1 x 16385 pixels)"},
                          Case{0, 5, 4, "the picture is too large (0 x 5 pixels)"}}) {
        auto hashed = content_hash(frame_of(c.w, c.h, c.channels, {}));
        ASSERT_FALSE(hashed);
        EXPECT_EQ(to_string(hashed.error()), c.text);
    }
    EXPECT_EQ(content_hash(frame_of(16'385, 1, 4, {})).error(), FrameError::too_large(16'385, 1));
}

TEST(SrgbTable, EntriesFollowTheTwoSegments) {
    const auto& table = srgb_to_linear_table();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[255], 1.0f);
    EXPECT_EQ(table[10], 10.0f / 255.0f / 12.92f);
    EXPECT_EQ(table[128], std::pow((128.0f / 255.0f + 0.055f) / 1.055f, 2.4f));
    EXPECT_EQ(&table, &srgb_to_linear_table());
}

std::atomic<int64_t> g_fake_ms{1'000'000};

std::chrono::steady_clock::time_point fake_now() {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(g_fake_ms.load()));
}

// Reads the fake clock while it lives, and starts with nothing kept and a take just made (so that
// the store's own thread gives nothing back meanwhile).
struct FakeClock {
    KeptClock previous = set_kept_clock(&fake_now);
    FakeClock() {
        g_fake_ms += 2 * kKeptIdleRelease.count();
        release_idle_storage();
        frame_to_overwrite(256, 256, 4);
    }
    ~FakeClock() { set_kept_clock(previous); }
};

// A dropped hashed frame full of 0.75; storage that was kept still holds it, fresh storage is zeros.
// 256 × 256 × 4 floats is 1 MiB, the smallest kept.
void drop(uint64_t w, uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    std::fill(f.pixels.begin(), f.pixels.end(), 0.75f);
    auto hashed = content_hash(std::move(f));
    ASSERT_TRUE(hashed);
}

bool kept(uint64_t w, uint64_t h) {
    const LinearFrame f = frame_to_overwrite(w, h, 4);
    EXPECT_EQ(f.width, w);
    EXPECT_EQ(f.pixels.size(), w * h * 4);
    return std::count(f.pixels.begin(), f.pixels.end(), 0.0f) == 0;
}

TEST(FrameRecycling, KeepsLargeStorageOfDroppedFramesForTheNextFrameThatFitsIt) {
    const FakeClock clock;
    drop(256, 256);
    EXPECT_FALSE(kept(256, 128)) << "another size";
    EXPECT_TRUE(kept(256, 256));
    EXPECT_FALSE(kept(256, 256)) << "handed out twice";
    drop(64, 64);
    EXPECT_FALSE(kept(64, 64)) << "a small frame kept";
    // Room for a sixteenth more serves; a quarter more does not, nor room too small.
    drop(256, 272);
    EXPECT_TRUE(kept(256, 256));
    drop(256, 320);
    EXPECT_FALSE(kept(256, 256));
    EXPECT_FALSE(kept(256, 330));
    EXPECT_TRUE(kept(256, 320));
    {
        FrameRecycling on(false);
        drop(256, 256);
    }
    EXPECT_FALSE(kept(256, 256)) << "kept after an export's recycling ended";
}

TEST(FrameRecycling, KeptStorageIsGivenBackAfterAnIdleSpellWhileNoExportRecycles) {
    const FakeClock clock;
    const uint64_t bytes = 640u * 400 * 4 * sizeof(float);
    drop(640, 400);
    EXPECT_GE(kept_storage_bytes(), bytes);
    g_fake_ms += kKeptIdleRelease.count() - 1;
    release_idle_storage();
    EXPECT_GE(kept_storage_bytes(), bytes);
    EXPECT_FALSE(kept(300, 300));  // a take, even of nothing kept, starts the spell again
    g_fake_ms += kKeptIdleRelease.count() - 1;
    release_idle_storage();
    EXPECT_GE(kept_storage_bytes(), bytes);
    g_fake_ms += 2;
    release_idle_storage();
    EXPECT_EQ(kept_storage_bytes(), 0u);
    drop(640, 400);
    {
        FrameRecycling on(false);
        EXPECT_EQ(kept_storage_bytes(), 0u) << "kept from before an export began";
        drop(640, 400);
        g_fake_ms += 2 * kKeptIdleRelease.count();
        release_idle_storage();
        EXPECT_GE(kept_storage_bytes(), bytes) << "given back during an export";
    }
    EXPECT_EQ(kept_storage_bytes(), 0u);
}

// What an export's threads drop after its recycling ended is freed at once, not kept for an idle
// spell: nothing asked for a frame since. The next frame asked for ends that.
TEST(FrameRecycling, FramesDroppedAfterAnExportEndedAreGivenBackUntilOneIsAskedFor) {
    const FakeClock clock;
    EXPECT_FALSE(kept(300, 300));
    {
        FrameRecycling on(false);
        drop(256, 256);
        EXPECT_GT(kept_storage_bytes(), 0u);
    }
    drop(256, 256);
    drop(320, 320);
    EXPECT_EQ(kept_storage_bytes(), 0u);
    EXPECT_FALSE(kept(256, 256));
    drop(256, 256);
    EXPECT_TRUE(kept(256, 256)) << "the monitor's frames are kept again";
}

// Spares are made ahead only to a few of a size and only into room the store has: a spare made
// that pushed a dropped frame out would be two trips to the system for nothing.
TEST(FrameRecycling, SparesAreMadeAheadOnlyIntoRoomTheStoreHas) {
    constexpr uint64_t kMiB = 1 << 20;
    constexpr uint64_t kHd = 1920 * 1080 * 16, kUhd = 4 * kHd;
    struct Case {
        size_t of_size, being_made, kept;
        uint64_t kept_bytes, bytes;
        bool make;
    };
    const Case cases[] = {
        {0, 0, 0, 0, kHd, true},
        {3, 0, 3, 3 * kHd, kHd, true},
        {4, 0, 4, 4 * kHd, kHd, false},   // four of a 1080p frame are enough
        {2, 2, 4, 2 * kHd, kHd, false},   // counting those being made
        {1, 0, 16, 16 * kMiB, kHd, false},  // every place taken
        {0, 0, 15, 15 * kMiB, kHd, true},
        {0, 1, 15, 15 * kMiB, kHd, false},
        {1, 0, 1, kUhd, kUhd, true},      // two of a 4K frame
        {2, 0, 2, 2 * kUhd, kUhd, false},
        {0, 0, 4, 4 * kUhd, kUhd, false},  // no room in the bytes kept
        {0, 0, 8, 15 * kHd, kHd, true},
        {0, 0, 9, 16 * kHd, kHd, false},
        {0, 0, 1, 10 * kMiB, kMiB, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make_ahead_now(c.of_size, c.being_made, c.kept, c.kept_bytes, c.bytes), c.make)
            << c.of_size << " " << c.being_made << " " << c.kept << " " << c.bytes;
}

// A take that finds a size run out starts spares of it made ahead, which the next takes are
// served from; also in an export begun while an earlier one's draw threads, which make nothing
// ahead, are still leaving.
TEST(FrameRecycling, ASizeRunOutIsMadeAhead) {
    const FakeClock clock;
    for (bool earlier_leaving : {false, true}) {
        std::optional<FrameRecycling> leaving;
        if (earlier_leaving)
            leaving.emplace(false);
        FrameRecycling on(true);
        const uint64_t bytes = 512u * 512 * 4 * sizeof(float);
        (void)frame_to_overwrite(512, 512, 4);
        while (kept_storage_bytes() < 4 * bytes)  // a fault here is stopped by the test run's time limit
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(kept_storage_bytes(), 4 * bytes) << earlier_leaving;
        const uint64_t fresh = fresh_storage_count();
        (void)frame_to_overwrite(512, 512, 4);
        EXPECT_EQ(kept_storage_bytes(), 3 * bytes) << "served from the spares";
        EXPECT_EQ(fresh_storage_count(), fresh) << "no trip to the system";
    }
}

// Frames of two sizes taken and dropped in turn, as an export of two tracks does once under way,
// with pauses between in which the spares' makers run: the dropped frames serve the next ones,
// and the spares made ahead at the start are all the fresh storage there is, however long it
// runs (spares topped up to four of each size, more than the store keeps, came to some 400).
TEST(FrameRecycling, FramesThatDroppedFramesServeComeFromTheStore) {
    const FakeClock clock;
    FrameRecycling on(true);
    const uint64_t before = fresh_storage_count();
    for (int n = 0; n < 100; ++n) {
        LinearFrame a = frame_to_overwrite(256, 256, 4);
        LinearFrame b = frame_to_overwrite(512, 256, 4);
        recycle_pixels(std::move(a.pixels));
        recycle_pixels(std::move(b.pixels));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LE(fresh_storage_count() - before, 16u);
}

// The same with frames of three sizes, four of each in flight at once (two tracks: the pictures,
// the corner's reduced copy and its canvas): the store has places for all of them, so the frames
// dropped serve the next ones instead of being pushed out and faulted anew.
TEST(FrameRecycling, FramesOfThreeSizesInFlightComeFromTheStore) {
    const FakeClock clock;
    FrameRecycling on(true);
    const uint64_t before = fresh_storage_count();
    for (int n = 0; n < 50; ++n) {
        std::vector<LinearFrame> in_flight;
        for (int k = 0; k < 4; ++k)
            for (uint64_t w : {256u, 512u, 1024u})
                in_flight.push_back(frame_to_overwrite(w, 256, 4));
        for (LinearFrame& f : in_flight)
            recycle_pixels(std::move(f.pixels));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LE(fresh_storage_count() - before, 100u);  // some 20 here; with ten places, some 370
}

TEST(KeptStorage, KeepsWithinTheLowerOfItsOwnAndTheGivenByteTotal) {
    KeptStorageOf<uint8_t> store(8, 1000);
    std::deque<std::vector<uint8_t>> freed;
    store.keep(std::vector<uint8_t>(300), freed, 500);
    store.keep(std::vector<uint8_t>(300), freed, 500);  // the first goes
    EXPECT_EQ(store.bytes(), 300u);
    EXPECT_EQ(freed.size(), 1u);
    store.keep(std::vector<uint8_t>(600), freed, 500);  // alone over the given total
    EXPECT_EQ(freed.size(), 2u);
    store.keep(std::vector<uint8_t>(600), freed, 5000);  // the store's own total holds
    store.keep(std::vector<uint8_t>(600), freed);
    EXPECT_EQ(store.bytes(), 600u);
    EXPECT_EQ(freed.size(), 4u);
}

TEST(FrameRecycling, ANoteOfPlainOpaqueBelongsToTheHandles) {
    const std::shared_ptr<const LinearFrame> shared = share_recycled(LinearFrame::zeroed(2, 2, 4));
    EXPECT_FALSE(known_plain_opaque(shared));
    note_plain_opaque(shared, true);
    const std::shared_ptr<const LinearFrame> other = shared;
    EXPECT_TRUE(known_plain_opaque(other));
    // A copy of the frame in a handle of its own, and a handle made elsewhere, carry no note.
    EXPECT_FALSE(known_plain_opaque(share_recycled(LinearFrame(*shared))));
    const auto elsewhere = std::make_shared<const LinearFrame>(LinearFrame::zeroed(2, 2, 4));
    note_plain_opaque(elsewhere, true);
    EXPECT_FALSE(known_plain_opaque(elsewhere));
    note_plain_opaque(other, false);
    EXPECT_FALSE(known_plain_opaque(shared));
    EXPECT_FALSE(known_plain_opaque(nullptr));
}

TEST(ToBgra8, StraightSrgbBytesInBlueGreenRedAlphaOrder) {
    struct Case {
        uint64_t channels;
        std::vector<float> pixels;
        std::vector<uint8_t> bytes;
    };
    const float nan = std::nanf("");
    for (const Case& c : {
             Case{4, {0, 0, 0, 0}, {0, 0, 0, 0}}, Case{4, {0.5f, 0.25f, 0.125f, 0.5f}, {137, 188, 255, 128}},
             Case{4, {3.0f, 2.0f, 0.5f, 0.5f}, {255, 255, 255, 128}},  // over-range light clips
             Case{4, {0.5f, 0.5f, 0.5f, 2.0f}, {188, 188, 188, 255}},  // alpha above 1 counts as 1
             Case{4, {nan, 0.5f, 1, nan}, {0, 0, 0, 0}},               // NaN alpha counts as 0
             Case{1, {0.5f}, {128, 128, 128, 255}},                    // shown as stored
             Case{1, {-1.0f, 7.0f}, {0, 0, 0, 255, 255, 255, 255, 255}},
             Case{4, {1, 1, 1, 1, 0.5f}, {255, 255, 255, 255}},  // a trailing partial pixel is ignored
         }) {
        LinearFrame f = frame_of(c.pixels.size() / c.channels, 1, c.channels, c.pixels);
        EXPECT_EQ(to_bgra8(f), c.bytes) << c.pixels[0];
    }
}

TEST(ToBgra8, StorageHandedInAndRowsOnTheCallingThreadGiveTheSameBytes) {
    // Wide enough that the pool converts it in several pieces.
    for (const uint64_t channels : {uint64_t{4}, uint64_t{3}}) {
        LinearFrame f = LinearFrame::zeroed(301, 97, channels);
        for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<float>(i % 97) / 80.0f;
        const std::vector<uint8_t> fresh = to_bgra8(f);
        for (const size_t held : {size_t{0}, size_t{3}, fresh.size(), fresh.size() + 100}) {
            EXPECT_EQ(to_bgra8(f, std::vector<uint8_t>(held, 0xA5)), fresh) << held << " bytes held";
            EXPECT_EQ(to_bgra8(f, std::vector<uint8_t>(held, 0xA5), Rows::CallingThread), fresh)
                << held << " bytes held, " << channels << " channels";
        }
    }
}

TEST(ToBgra8, EncodesEveryValueAsTheFormulaDoes) {
    // The formula itself, against values spread over 0..1 and every float within 64 steps of
    // where each byte starts (found from the decoding, in double precision).
    auto formula = [](float v) -> uint8_t {
        const float e = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
        const float b = e * 255.0f + 0.5f;
        return b > 0.0f ? static_cast<uint8_t>(std::min(b, 255.0f)) : 0;
    };
    std::vector<float> values;
    constexpr uint32_t kOne = std::bit_cast<uint32_t>(1.0f);
    for (uint32_t bits = 0; bits <= kOne; bits += 4093) values.push_back(std::bit_cast<float>(bits));
    values.push_back(1.0f);
    for (int k = 1; k < 256; ++k) {
        const double c = (k - 0.5) / 255.0;
        const double start = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        const uint32_t near = std::bit_cast<uint32_t>(static_cast<float>(start));
        for (uint32_t bits = near - 64; bits <= std::min(near + 64, kOne); ++bits)
            values.push_back(std::bit_cast<float>(bits));
    }
    while (values.size() % 3 != 0) values.push_back(0.5f);
    LinearFrame f = LinearFrame::zeroed(values.size() / 3, 1, 4);
    for (size_t p = 0; p < values.size() / 3; ++p) {
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(p * 3), 3, f.pixels.begin() + static_cast<std::ptrdiff_t>(p * 4));
        f.pixels[p * 4 + 3] = 1.0f;
    }
    const std::vector<uint8_t> bytes = to_bgra8(f);
    size_t wrong = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t p = i / 3, c = i % 3;
        if (bytes[p * 4 + 2 - c] != formula(values[i]) && ++wrong <= 5)
            ADD_FAILURE() << "value " << values[i] << " gives " << int{bytes[p * 4 + 2 - c]} << ", not "
                          << int{formula(values[i])};
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(ToBgra8, VectorRowsGiveTheBaselineBytes) {
    if (!common::has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    using limits = std::numeric_limits<float>;
    const std::vector<float> edges = {limits::quiet_NaN(), -limits::quiet_NaN(), limits::infinity(), -limits::infinity(),
                                      -0.0f, 0.0f, limits::denorm_min(), -limits::denorm_min(),
                                      std::bit_cast<float>(0x007FFFFFu), limits::min(), 1e-30f, 0.0031308f,
                                      std::nextafter(0.0031308f, 1.0f), 0.5f, std::nextafter(1.0f, 0.0f), 1.0f,
                                      std::nextafter(1.0f, 2.0f), 2.0f, -1.0f, 1e30f, limits::max()};
    std::mt19937 random(27);
    std::uniform_real_distribution<float> around(-0.25f, 1.25f);
    const auto sample = [&](bool is_alpha) {
        switch (random() % 8) {
            case 0: return edges[random() % edges.size()];
            case 1: return std::bit_cast<float>(static_cast<uint32_t>(random()));
            case 2: return is_alpha ? around(random) * 1e-3f : around(random);  // colour far above alpha
            default: return around(random);
        }
    };
    constexpr size_t kPixels = 4096 + 7;
    std::vector<float> samples(kPixels * 4);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = sample(i % 4 == 3);
    // Every edge value as each channel beside every edge alpha.
    for (size_t e = 0, p = 0; e < edges.size(); ++e)
        for (size_t f = 0; f < edges.size() && p < kPixels; ++f, ++p) {
            samples[p * 4 + p % 3] = edges[e];
            samples[p * 4 + 3] = edges[f];
        }
    std::vector<uint8_t> expected(kPixels * 4), got(kPixels * 4);
    rows::four_to_bgra8(samples.data(), expected.data(), kPixels);
    for (size_t first : {size_t{0}, size_t{3}})
        for (size_t n = 0; n <= 8 * 3 + 7; ++n) {
            std::fill(got.begin(), got.end(), 0xA5);
            rows::four_to_bgra8_avx2(samples.data() + first * 4, got.data(), n);
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n * 4),
                                   expected.begin() + static_cast<std::ptrdiff_t>(first * 4)))
                << n << " pixels from " << first;
            ASSERT_EQ(got[n * 4], 0xA5) << "written past " << n << " pixels";
        }
    rows::four_to_bgra8_avx2(samples.data(), got.data(), kPixels);
    size_t wrong = 0;
    for (size_t p = 0; p < kPixels; ++p)
        if (!std::equal(got.begin() + static_cast<std::ptrdiff_t>(p * 4), got.begin() + static_cast<std::ptrdiff_t>(p * 4 + 4),
                        expected.begin() + static_cast<std::ptrdiff_t>(p * 4)) &&
            ++wrong <= 5)
            ADD_FAILURE() << "pixel " << samples[p * 4] << ", " << samples[p * 4 + 1] << ", " << samples[p * 4 + 2] << ", "
                          << samples[p * 4 + 3];
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace raster_core::convert
