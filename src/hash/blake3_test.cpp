#include "hash/blake3.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace hash {
namespace {

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 251 + 7) % 256);
    return bytes;
}

// The digest that Debian's b3sum gives for the same bytes.
std::string b3sum_of(const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(ZVP_TEST_OUTPUT);
    std::string path = std::string(ZVP_TEST_OUTPUT) + "/blake3-input.bin";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string command = "b3sum --no-names '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    char line[128] = {};
    std::string result;
    if (std::fgets(line, sizeof line, pipe) != nullptr) result = line;
    pclose(pipe);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    return result;
}

TEST(Blake3, KnownEmptyDigest) {
    EXPECT_EQ(to_hex(blake3(std::string_view())),
              "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
}

TEST(Blake3, AgreesWithB3sumOneShotAndIncremental) {
    // Sizes around the 1 KiB chunk and 64-byte block edges, and one over 1 MiB so that the
    // SIMD paths that hash many chunks at once are taken.
    for (size_t n : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{1023}, size_t{1024}, size_t{1025},
                     size_t{65536}, size_t{(1 << 20) + 4097}}) {
        auto bytes = pattern(n);
        std::string expected = b3sum_of(bytes);
        ASSERT_EQ(expected.size(), 64u) << "b3sum did not answer";
        EXPECT_EQ(to_hex(blake3(bytes)), expected) << n;

        Blake3 hasher;
        size_t at = 0, step = 1;
        while (at < n) {
            size_t take = std::min(step, n - at);
            hasher.update(std::span(bytes).subspan(at, take));
            at += take;
            step = step * 3 + 1;
        }
        EXPECT_EQ(to_hex(hasher.finalize()), expected) << n;
    }
}

TEST(Blake3, ParallelTreeGivesTheSerialDigest) {
    // Heads that end inside, at and past the first chunk; totals around chunk edges, odd and even
    // chunk counts at every level, a short and a full last chunk, and one over 1 MiB so that the
    // chunks are split over tasks.
    const auto bytes = pattern((size_t{1} << 20) + 64 * 1024 + 777);
    for (size_t head : {size_t{0}, size_t{24}, size_t{1000}, size_t{1024}, size_t{1500}, size_t{3072}}) {
        for (size_t total : {size_t{1}, size_t{1024}, size_t{1025}, size_t{2048}, size_t{3 * 1024 + 5},
                             size_t{5 * 1024}, size_t{7 * 1024 + 1}, size_t{64 * 1024 + 1}, size_t{65 * 1024},
                             bytes.size()}) {
            if (head > total) continue;
            const auto all = std::span(bytes).first(total);
            EXPECT_EQ(blake3_parallel(all.first(head), all.subspan(head)), blake3(all)) << head << " " << total;
        }
    }
    EXPECT_EQ(blake3_parallel({}, {}), blake3(std::string_view()));
}

TEST(Blake3, TreeHashedInPiecesGivesTheSerialDigest) {
    // Pieces that cut chunks, overlap nothing, come out of order or not at all: finish hashes
    // what no piece held whole.
    const auto bytes = pattern(300 * 1024 + 17);
    for (size_t head : {size_t{0}, size_t{24}, size_t{2500}}) {
        const auto all = std::span(bytes);
        Blake3Tree tree(all.first(head), all.subspan(head));
        const size_t body = bytes.size() - head;
        tree.hash_within(100'000, 250'000);
        tree.hash_within(0, 5'000);
        tree.hash_within(7'777, 7'777 + 3 * 1024);
        tree.hash_within(250'000, body);
        EXPECT_EQ(tree.finish(), blake3(all)) << head;
    }
}

TEST(Blake3, CopiedHasherContinuesIndependently) {
    Blake3 a;
    a.update("hello ");
    Blake3 b = a;
    a.update("world");
    b.update("there");
    EXPECT_EQ(a.finalize(), blake3("hello world"));
    EXPECT_EQ(b.finalize(), blake3("hello there"));
}

}  // namespace
}  // namespace hash
