/*
 * Builds small PSD and PSB files in memory, runs the reader on them and compares decoded samples,
 * metadata or exact error texts. The helpers go from bytes up: be, text and append fill a byte
 * vector, the section builders use them to make resources, layers and image data, and Psd joins
 * the sections in file order. Most tests change a few fields of such a file and call decode_psd;
 * others hand a single section to read_image_resources, read_layer_info or read_layer_blocks. The
 * builders check almost nothing, so a test can state a count or length that its data contradicts.
 * The tests share no mutable state and can run in any order.
 */
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "tavel_app/media/still/psd/psd_merged.h"
#include "tavel_app/media/still/psd/psd_reader.h"

namespace tavel_app::media::still::psd {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low bytes of v, most significant first: be(b, 0x0102, 2) adds 1, then 2. Higher bits
// are dropped without a word, so a size too big for its field gets cut. A count above 8 would
// shift by more than the 64 bits of v.
void be(Bytes& b, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
// The terminating zero is not written, so a four-letter signature takes exactly four bytes.
void text(Bytes& b, const char* s) {
    b.insert(b.end(), s, s + std::strlen(s));
}
// The two vectors must be different objects, because inserting a vector's own range into itself is
// undefined.
void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// A PSD or PSB file put together from its sections.
struct Psd {
    // A value of 2 also makes bytes() write the length of the layer section in eight bytes; the
    // other builders have to be told separately through their psb or wide arguments.
    uint16_t version = 1;
    uint16_t channels = 3;
    uint32_t width = 2;
    uint32_t height = 2;
    uint16_t depth = 8;
    uint16_t mode = 3;
    Bytes resources;
    Bytes layers;  // the layer and mask section without its length
    Bytes image;   // the image data section, compression first

    // Gives the bare 26 bytes (4 + 2 + 6 + 2 + 4 + 4 + 2 + 2), with height before width. The
    // header tests use it without the sections that follow.
    Bytes header() const {
        Bytes b;
        text(b, "8BPS");
        be(b, version, 2);
        // Growing the vector fills the six reserved bytes with zeros.
        b.resize(b.size() + 6);
        be(b, channels, 2);
        be(b, height, 4);
        be(b, width, 4);
        be(b, depth, 2);
        be(b, mode, 2);
        return b;
    }
    // The section lengths are taken from the vectors, so they agree with the contents here; damage
    // has to be put inside a section or made by cutting the result. The image data goes last and
    // has no length of its own.
    Bytes bytes() const {
        Bytes b = header();
        be(b, 0, 4);  // colour mode data
        be(b, resources.size(), 4);
        append(b, resources);
        // Of the lengths written here only this one widens in a PSB file; the colour mode and
        // resource lengths stay at four bytes.
        be(b, layers.size(), version == 2 ? 8 : 4);
        append(b, layers);
        append(b, image);
        return b;
    }
};

// Compression 0 followed by whole planes, one channel after another. Nothing checks the plane
// sizes against the canvas, which lets tests leave data out.
Bytes raw_image(const std::vector<Bytes>& planes) {
    Bytes b{0, 0};
    for (const Bytes& p : planes) {
        append(b, p);
    }
    return b;
}

// Compression 1 with the given encoded rows, channel after channel.
Bytes rle_image(const std::vector<Bytes>& rows, bool psb = false) {
    // The byte counts of the rows come first as one table and the rows follow, so a reader finds a
    // row by adding up the counts before it.
    Bytes b{0, 1};
    for (const Bytes& r : rows) {
        be(b, r.size(), psb ? 4 : 2);
    }
    for (const Bytes& r : rows) {
        append(b, r);
    }
    return b;
}

// The caller must have applied the prediction deltas already: the flag only selects the
// compression code, 3 with prediction and 2 without.
Bytes zip_image(const Bytes& data, bool prediction) {
    uLongf length = compressBound(data.size());
    Bytes z(length);
    EXPECT_EQ(compress(z.data(), &length, data.data(), data.size()), Z_OK);
    // compress() has replaced the worst-case bound in length with the real size, so the unused
    // tail is cut off here.
    z.resize(length);
    Bytes b{0, static_cast<uint8_t>(prediction ? 3 : 2)};
    append(b, z);
    return b;
}

// The stated size leaves out the padding byte: three data bytes are stored as size 3 and take
// four. A resource without data is 12 bytes long, which the count test relies on.
Bytes resource(uint16_t id, const Bytes& data, const char* signature = "8BIM") {
    Bytes b;
    text(b, signature);
    be(b, id, 2);
    b.push_back(0);  // empty name, padded to 2
    b.push_back(0);
    be(b, data.size(), 4);
    append(b, data);
    if (data.size() % 2) {
        b.push_back(0);
    }
    return b;
}

// One layer record for layer_info. The default is a layer of one pixel with no channels, which
// needs no channel data after the records.
struct Layer {
    std::array<int32_t, 4> rect{0, 0, 1, 1};
    std::vector<uint64_t> channel_lengths;
    const char* blend = "8BIM";
    Bytes mask;  // mask data (its size is written before it)
    Bytes blocks;
    // When set, it replaces only the stated length; the real extra data is still written in full.
    std::optional<uint32_t> extra;  // a forged extra data length
};

// The count is passed apart from the records so that the two can disagree. A negative count is
// stored in two's complement, so -1 becomes FF FF. The psb flag widens the channel lengths to
// eight bytes.
Bytes layer_info(int16_t count, const std::vector<Layer>& layers, bool psb = false, Bytes channel_data = {}) {
    Bytes b;
    be(b, static_cast<uint16_t>(count), 2);
    for (const Layer& l : layers) {
        for (int32_t v : l.rect) {
            be(b, static_cast<uint32_t>(v), 4);
        }
        be(b, l.channel_lengths.size(), 2);
        for (uint64_t length : l.channel_lengths) {
            be(b, 0, 2);
            be(b, length, psb ? 8 : 4);
        }
        text(b, l.blend);
        text(b, "norm");
        append(b, {255, 0, 0, 0});
        // The extra data is collected in its own vector first because its length has to be written
        // before it.
        Bytes extra;
        be(extra, l.mask.size(), 4);
        append(extra, l.mask);
        be(extra, 0, 4);              // blending ranges
        append(extra, {0, 0, 0, 0});  // empty name, padded to 4
        append(extra, l.blocks);
        be(b, l.extra.value_or(static_cast<uint32_t>(extra.size())), 4);
        append(b, extra);
    }
    // Channel data follows after the last record, not after the record it belongs to.
    append(b, channel_data);
    return b;
}

// A layer and mask section holding one layer info structure and optional global blocks.
Bytes layer_section(const Bytes& info, const Bytes& global_blocks = {}, bool psb = false) {
    // With an empty info the section starts with a zero length, and the layer count can then only
    // come from the global blocks.
    Bytes b;
    be(b, info.size(), psb ? 8 : 4);
    append(b, info);
    be(b, 0, 4);  // global layer mask
    append(b, global_blocks);
    return b;
}

// The key must have four characters. Data of odd length is not padded; a test that wants padding
// adds it itself.
Bytes block(const char* key, const Bytes& data, bool wide = false) {
    Bytes b;
    text(b, "8BIM");
    text(b, key);
    be(b, data.size(), wide ? 8 : 4);
    append(b, data);
    return b;
}

// Each plane holds one channel row by row, so the top left pixel is 1, 5, 9.
Psd rgb_2x2() {
    Psd p;
    p.image = raw_image({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    return p;
}

// Success gives the text "decoded", so a file that should have failed shows up as a plain string
// mismatch.
std::string error_of(const Bytes& file, const StillLimits& limits = {}) {
    auto out = decode_psd(file, limits);
    if (out) {
        return "decoded";
    }
    return to_string(out.error());
}

// Tests both sides of each bound: 30,000 and 30,001 for version 1, 300,000 and 300,001 for version
// 2, 56 and 57 channels. Only the 26 header bytes are passed, so no later section can affect the
// result.
TEST(PsdHeader, Checks) {
    struct Case {
        uint16_t version;
        uint32_t width;
        uint16_t channels;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {1, 30000, 3, nullptr},
        {1, 30001, 3, "impossible canvas size"},
        {2, 30001, 3, nullptr},
        {2, 300000, 3, nullptr},
        {2, 300001, 3, "impossible canvas size"},
        {1, 0, 3, "impossible canvas size"},
        {1, 2, 0, "impossible channel count"},
        {1, 2, 56, nullptr},
        {1, 2, 57, "impossible channel count"},
        {0, 2, 3, "unknown PSD version"},
        {3, 2, 3, "unknown PSD version"},
    };
    for (const Case& c : cases) {
        Psd p;
        p.version = c.version;
        p.width = c.width;
        p.channels = c.channels;
        auto h = read_psd_header(p.header());
        if (c.error) {
            ASSERT_FALSE(h) << c.width;
            EXPECT_EQ(h.error(), StillError::damaged(c.error)) << c.width;
        } else {
            ASSERT_TRUE(h) << c.width;
            EXPECT_EQ(h->width, c.width);
            EXPECT_EQ(h->is_psb, c.version == 2);
        }
    }
    // Two correct letters are too short to be judged as a signature, so this counts as a short
    // file and not as a foreign one.
    EXPECT_EQ(read_psd_header(Bytes{'8', 'B'}).error(), StillError::damaged("the file ends early"));
    // Six bytes are far less than a header, yet the wrong signature is reported, so it has to be
    // checked before the remaining fields are read.
    EXPECT_EQ(read_psd_header(Bytes{'8', 'B', 'P', 'X', 0, 1}).error(),
              StillError::damaged("not a PSD file"));
    Bytes cut = Psd{}.header();
    cut.resize(25);
    EXPECT_EQ(read_psd_header(cut).error(), StillError::damaged("the file ends early"));
}

TEST(DecodePsd, RawRgbInterleavesChannels) {
    auto out = decode_psd(rgb_2x2().bytes(), {});
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->format, StillFormat::Psd);
    EXPECT_EQ(out->pixels.width, 2u);
    EXPECT_EQ(out->pixels.height, 2u);
    EXPECT_EQ(out->pixels.alpha, 0);
    EXPECT_EQ(out->pixels.color, StillColor::Rgb);
    // The first sample of each plane comes first (1, 5, 9), then the second of each (2, 6, 10),
    // and so on.
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12}));
    EXPECT_FALSE(out->metadata.resolution);
}

TEST(DecodePsd, ColourModesAndDepths) {
    struct Case {
        uint16_t mode, depth;
        std::optional<StillColor> color;  // nothing: unsupported
    };
    // The last two cases pair the supported mode 3 with depths that are refused; the other
    // refusals come from the mode.
    const Case cases[] = {
        {1, 8, StillColor::Gray}, {8, 8, StillColor::Gray}, {9, 8, StillColor::Lab},
        {4, 8, StillColor::Cmyk}, {7, 8, std::nullopt},     {2, 8, std::nullopt},
        {0, 8, std::nullopt},     {3, 1, std::nullopt},     {3, 24, std::nullopt},
    };
    for (const Case& c : cases) {
        Psd p;
        p.mode = c.mode;
        p.depth = c.depth;
        // Four channels are enough for the widest case, CMYK. Modes that need fewer must ignore
        // the rest.
        p.channels = 4;
        p.width = 1;
        p.height = 1;
        p.layers = layer_section(layer_info(1, {Layer{}}));  // one layer: no alpha
        p.image = raw_image({{10}, {20}, {30}, {40}});
        auto out = decode_psd(p.bytes(), {});
        if (!c.color) {
            ASSERT_FALSE(out) << c.mode << " " << c.depth;
            EXPECT_EQ(to_string(out.error()), "this kind of image is not supported");
            continue;
        }
        ASSERT_TRUE(out) << c.mode << ": " << to_string(out.error());
        EXPECT_EQ(out->pixels.color, *c.color);
        EXPECT_EQ(out->pixels.alpha, 0);
        auto first = std::vector<uint8_t>{10, 20, 30, 40};
        // Keeps just the colour samples: 10 for gray, 10, 20, 30 for Lab and all four for CMYK.
        first.resize(color_channels(*c.color));
        EXPECT_EQ(out->pixels.samples, SampleBuffer::u8(first)) << c.mode;
    }
}

// Three colour channels plus one extra: the extra one becomes alpha when there are no layers or
// the count is negative, and is ignored when the count is positive.
TEST(DecodePsd, ExtraChannelIsTransparencyByTheLayerCount) {
    struct Case {
        std::optional<int16_t> layer_count;  // nothing: no layer section at all
        uint8_t alpha;
    };
    for (Case c : {Case{std::nullopt, 1}, Case{0, 1}, Case{1, 0}, Case{-1, 1}}) {
        Psd p = rgb_2x2();
        p.channels = 4;
        if (c.layer_count) {
            // The sign is only a flag, so a count of -1 still needs one record.
            std::vector<Layer> records(static_cast<size_t>(std::abs(*c.layer_count)));
            p.layers = layer_section(layer_info(*c.layer_count, records));
        }
        if (c.alpha) {
            p.image = raw_image({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
        }  // without alpha the fourth channel's data is missing altogether and never read
        auto out = decode_psd(p.bytes(), {});
        ASSERT_TRUE(out) << to_string(out.error());
        EXPECT_EQ(out->pixels.alpha, c.alpha);
        // Four pixels of three or four samples: 12 without alpha, 16 with it.
        EXPECT_EQ(out->pixels.samples.size(), 4u * (3 + c.alpha));
        if (c.alpha) {
            EXPECT_EQ(out->pixels.samples.as_u8()[3], 13);
        }
    }
    Psd two = rgb_2x2();
    two.channels = 2;
    EXPECT_EQ(error_of(two.bytes()), "the image is damaged: the merged image lacks colour channels");
}

TEST(DecodePsd, GlobalLr16BlockGivesTheLayerCount) {
    // An 8-bit RGB file with four channels and an empty layer info: Lr16 is read, Lr32 never.
    for (const char* key : {"Lr16", "Lr32"}) {
        for (int16_t count : {1, -1}) {
            Psd p = rgb_2x2();
            p.channels = 4;
            // The layer info proper is empty, so the block is the only possible source of a count.
            p.layers = layer_section({}, block(key, layer_info(count, {Layer{}})));
            p.image = raw_image({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
            auto out = decode_psd(p.bytes(), {});
            ASSERT_TRUE(out) << to_string(out.error());
            bool read = std::string(key) == "Lr16";
            // Only a positive count that was actually read removes the alpha. An ignored Lr32
            // leaves the file as if it had no layers, and the fourth channel stays transparency.
            EXPECT_EQ(out->pixels.alpha, read && count > 0 ? 0 : 1) << key << " " << count;
        }
    }
    // A 16-bit PSB reads its Lr16 length as 64 bits.
    Psd p;
    p.version = 2;
    p.depth = 16;
    p.channels = 4;
    p.width = p.height = 1;
    // The three wide flags have to agree with version 2, since each one sets a length field at a
    // different level.
    p.layers = layer_section({}, block("Lr16", layer_info(-1, {Layer{}}, true), true), true);
    p.image = raw_image({{0, 1}, {0, 2}, {0, 3}, {1, 0}});
    auto out = decode_psd(p.bytes(), {});
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.alpha, 1);
    // The last sample is stored as 1, 0 and must read as 256, which would come out as 1 with the
    // bytes swapped.
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u16({1, 2, 3, 256}));
}

// A code below 0x80 copies that many bytes plus one; a code above it repeats the next byte 257
// minus code times. So 0xFD, 7 gives four sevens, and 0x01, 5, 6, 0xFF, 9 gives 5, 6, 9, 9. The
// two surplus bytes of the first row show that the next row starts where the table says, not where
// the codes ended.
TEST(DecodePsd, RleRows) {
    Psd p = rgb_2x2();
    p.width = 4;
    p.height = 1;
    p.channels = 3;
    // Row 1 carries two bytes beyond what its codes use; row 2 starts with a no-op 0x80.
    p.image = rle_image({{0x03, 1, 2, 3, 4, 0xEE, 0xEE}, {0x80, 0xFD, 7}, {0x01, 5, 6, 0xFF, 9}});
    auto out = decode_psd(p.bytes(), {});
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({1, 7, 5, 2, 7, 6, 3, 7, 9, 4, 7, 9}));
}

TEST(DecodePsd, DamagedMergedImages) {
    // A 4 × 1 RGB file: three channels of one 4-byte row each.
    auto rgb = [](Bytes image) {
        Psd p;
        p.width = 4;
        p.height = 1;
        p.image = std::move(image);
        return p.bytes();
    };
    struct Case {
        Bytes image;
        const char* error;
    };
    // Each image breaks at a different stage. Three rows need a six-byte table, and the first case
    // has four bytes. In the second, row two claims nine bytes and three are left. Raw data needs
    // 12 bytes, so nine bytes fill two planes and leave the third short.
    const Case cases[] = {
        {{0, 1, 0, 5, 0, 5}, "short RLE table"},
        {{0, 1, 0, 5, 0, 9, 0, 5, 0x03, 1, 2, 3, 4, 0x03, 1, 2}, "short RLE data"},
        {{0}, "the merged image is missing"},
        {{}, "the merged image is missing"},
        {{0, 4, 1, 2, 3}, "unknown channel compression"},
        {{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "short raw channel"},
        {{0, 0, 1, 2, 3}, "short raw channel"},
        {{0, 2, 1, 2, 3, 4, 5}, "broken zip channel data"},
        {{0, 3}, "broken zip channel data"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(rgb(c.image)), std::string("the image is damaged: ") + c.error) << c.error;
    }
}

TEST(DecodePsd, BadFirstRowsOfRleChannels) {
    // Only channel 0 is damaged; channels 1 and 2 are fine.
    Bytes ok{0x03, 1, 2, 3, 4};
    struct Case {
        Bytes row;
        const char* error;
    };
    // The row must yield exactly four bytes. 0x02 wants three literals and finds two; 0xFE has no
    // byte to repeat; 0xFC would write five copies; 0x04 would copy five literals; the last three
    // end after two, zero and zero bytes.
    const Case cases[] = {
        {{0x02, 1, 2}, "short RLE literal"},
        {{0x01, 1, 2, 0xFE}, "short RLE run"},
        {{0xFC, 9}, "RLE row too long"},
        {{0x04, 1, 2, 3, 4, 5}, "RLE row too long"},
        {{0x01, 1, 2}, "short RLE row"},
        {{0x80}, "short RLE row"},
        {{}, "short RLE row"},
    };
    for (const Case& c : cases) {
        Psd p;
        p.width = 4;
        p.height = 1;
        p.image = rle_image({c.row, ok, ok});
        EXPECT_EQ(error_of(p.bytes()), std::string("the image is damaged: ") + c.error) << c.error;
    }
}

// The deltas are taken modulo 65,536 within one row: 65535 followed by 1 is stored as 65535, 2,
// and adding them back wraps round to 1.
TEST(DecodePsd, ZipWithPredictionRestoresSixteenBitRows) {
    // Two rows of three 16-bit samples for each of three channels; deltas wrap around.
    std::vector<std::vector<uint16_t>> rows = {
        {65535, 1, 0x8000}, {0, 65535, 2}, {100, 50, 65500}, {7, 7, 7}, {65534, 0, 1}, {1, 65535, 65535},
    };
    Bytes deltas;
    for (const auto& r : rows) {
        // Starts afresh for each row, because prediction does not carry over from the row above.
        uint16_t previous = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            be(deltas, i == 0 ? r[0] : static_cast<uint16_t>(r[i] - previous), 2);
            previous = r[i];
        }
    }
    Psd p;
    p.depth = 16;
    p.width = 3;
    p.height = 2;
    p.image = zip_image(deltas, true);
    auto out = decode_psd(p.bytes(), {});
    ASSERT_TRUE(out) << to_string(out.error());
    std::vector<uint16_t> expected;
    for (size_t y = 0; y < 2; ++y) {
        for (size_t x = 0; x < 3; ++x) {
            for (size_t c = 0; c < 3; ++c) {
                // The rows are listed channel by channel, two to a channel, so channel 1 begins at
                // index 2.
                expected.push_back(rows[c * 2 + y][x]);
            }
        }
    }
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u16(expected));

    // Without prediction the same stream is read as it stands; a stream one row short is broken.
    Bytes plain;
    for (const auto& r : rows) {
        for (uint16_t v : r) {
            be(plain, v, 2);
        }
    }
    p.image = zip_image(plain, false);
    out = decode_psd(p.bytes(), {});
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u16(expected));
    // Three samples of two bytes make one row. The zip stream itself stays intact and only
    // delivers too little.
    plain.resize(plain.size() - 6);
    p.image = zip_image(plain, false);
    EXPECT_EQ(error_of(p.bytes()), "the image is damaged: broken zip channel data");
}

// Samples that are not finite must come back as 0, whether they were stored with prediction or
// raw.
TEST(DecodePsd, ThirtyTwoBitFloatsWithPredictionAndNonFiniteSamples) {
    const float values[3][2] = {{1.5f, std::numeric_limits<float>::quiet_NaN()},
                                {-0.25f, std::numeric_limits<float>::infinity()},
                                {1e-30f, 3.0f}};
    Bytes data;
    for (const auto& row : values) {
        // Four byte planes, then each byte the difference to the one before it.
        Bytes planes(8);
        for (size_t x = 0; x < 2; ++x) {
            uint32_t bits = std::bit_cast<uint32_t>(row[x]);
            for (size_t p = 0; p < 4; ++p) {
                // The first plane takes the top byte of each sample, the last plane the lowest.
                // 1.5 is 3FC00000, so 3F goes to index 0 and C0 to index 2.
                planes[p * 2 + x] = static_cast<uint8_t>(bits >> (24 - 8 * p));
            }
        }
        // Runs from the end so that the byte before is still the original when it is subtracted.
        // The differences cross the plane borders, and only the first byte of the row stays as it
        // is.
        for (size_t i = planes.size() - 1; i > 0; --i) {
            planes[i] = static_cast<uint8_t>(planes[i] - planes[i - 1]);
        }
        append(data, planes);
    }
    Psd p;
    p.depth = 32;
    p.width = 2;
    p.height = 1;
    p.image = zip_image(data, true);
    auto out = decode_psd(p.bytes(), {});
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.samples, SampleBuffer::f32({1.5f, -0.25f, 1e-30f, 0.0f, 0.0f, 3.0f}));

    Psd raw;
    raw.depth = 32;
    raw.width = 1;
    raw.height = 1;
    raw.mode = 1;
    raw.channels = 1;
    raw.image = {0, 0, 0x7F, 0xC0, 0, 0};  // NaN
    out = decode_psd(raw.bytes(), {});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels.samples, SampleBuffer::f32({0.0f}));
}

TEST(DecodePsd, ResourcesGiveTheMetadata) {
    Psd p = rgb_2x2();
    Bytes res;
    be(res, 0x00480000, 4);  // 72 dots per inch
    be(res, 1, 2);
    be(res, 1, 2);
    be(res, 0x00480000, 4);
    append(p.resources, resource(1005, res));
    append(p.resources, resource(1039, {1, 2, 3}));
    append(p.resources, resource(1059, {'E', 'x', 'i', 'f', 0, 0}));
    append(p.resources, resource(1060, {'<', 'x', '/', '>'}));
    append(p.resources, resource(1028, {0x1C, 2}));
    append(p.resources, resource(1039, {9, 9}));  // a second ICC resource: the first wins
    auto out = decode_psd(p.bytes(), {});
    ASSERT_TRUE(out) << to_string(out.error());
    const StillMetadata& m = out->metadata;
    ASSERT_TRUE(m.resolution);
    EXPECT_DOUBLE_EQ(m.resolution->first, 72.0);
    EXPECT_EQ(m.icc_profile, (Bytes{1, 2, 3}));
    EXPECT_EQ(m.exif, (Bytes{'E', 'x', 'i', 'f', 0, 0}));
    EXPECT_EQ(m.xmp, (Bytes{'<', 'x', '/', '>'}));
    EXPECT_EQ(m.iptc, (Bytes{0x1C, 2}));

    // Pixels per centimetre become dots per inch; a short resolution resource gives none.
    Psd q = rgb_2x2();
    Bytes cm;
    be(cm, 28u << 16, 4);
    be(cm, 2, 2);
    be(cm, 2, 2);
    be(cm, 10u << 16, 4);
    q.resources = resource(1005, cm);
    out = decode_psd(q.bytes(), {});
    ASSERT_TRUE(out);
    // 28 pixels per centimetre are 71.12 per inch; the two axes differ so that a swap would be
    // noticed.
    EXPECT_DOUBLE_EQ(out->metadata.resolution->first, 28 * 2.54);
    EXPECT_DOUBLE_EQ(out->metadata.resolution->second, 10 * 2.54);
    q.resources = resource(1005, {0, 72, 0, 0, 0, 1});
    out = decode_psd(q.bytes(), {});
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->metadata.resolution);

    // Metadata above max_metadata is dropped.
    StillLimits small;
    // The limit is inclusive: the two IPTC bytes stay and the three ICC bytes go, without failing
    // the decode. The second ICC resource would fit, but it does not step in for the dropped first
    // one.
    small.max_metadata = 2;
    out = decode_psd(p.bytes(), small);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->metadata.icc_profile);
    EXPECT_TRUE(out->metadata.iptc);
}

TEST(ImageResources, SizeLimitCountAndSignatures) {
    const size_t mib = 1'048'576;
    Bytes section = resource(1, Bytes(mib, 7));
    append(section, resource(2, Bytes(mib + 1, 8)));
    append(section, resource(3, {5}));
    // The second resource is one byte over the floor and is passed over, while the one after it is
    // still found.
    auto kept = read_image_resources(section, 0);  // the limit is at least 1 MiB
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 2u);
    EXPECT_EQ((*kept)[0].data.size(), mib);
    EXPECT_EQ((*kept)[1].id, 3);
    ASSERT_EQ(read_image_resources(section, 2 * mib)->size(), 3u);

    Bytes many;
    for (int i = 0; i < 10'001; ++i) {
        append(many, resource(7, {}));
    }
    EXPECT_EQ(read_image_resources(many, 0).error(), StillError::too_large("too many image resources"));
    // Takes off exactly one empty resource of 12 bytes, which leaves the highest accepted count.
    many.resize(many.size() - 12);
    EXPECT_EQ(read_image_resources(many, 0)->size(), 10'000u);

    Bytes other = resource(1, {1, 2});
    append(other, resource(2, {3}, "XXXX"));
    append(other, resource(3, {4}));
    // The list ends at the unknown signature, so the valid resource behind it is not reached.
    EXPECT_EQ(read_image_resources(other, 0)->size(), 1u);
    // The assignment replaces the earlier contents before the second resource is added. Both
    // signatures are accepted besides 8BIM.
    append(other = resource(1, {1, 2}, "MeSa"), resource(1, {}, "DCSR"));
    EXPECT_EQ(read_image_resources(other, 0)->size(), 2u);

    Bytes cut = resource(1, {1, 2, 3, 4});
    cut.resize(cut.size() - 1);
    EXPECT_EQ(read_image_resources(cut, 0).error(), StillError::damaged("the file ends early"));
    // Too few bytes for even an empty resource give an empty list, not an error.
    EXPECT_TRUE(read_image_resources(Bytes(11, 0), 0)->empty());
}

TEST(LayerInfo, RecordChecks) {
    PsdHeader header;
    header.width = header.height = 100;
    header.depth = 8;
    header.color_mode = 3;
    header.channels = 3;
    StillLimits limits;
    auto walk = [&](const Bytes& info) { return read_layer_info(info, header, limits); };
    auto error = [&](const Bytes& info) {
        auto w = walk(info);
        return w ? std::string("walked") : to_string(w.error());
    };
    Layer wide;
    wide.rect = {0, 0, 1, 300001};
    EXPECT_EQ(error(layer_info(1, {wide})), "the image is too large: one side is longer than allowed");
    Layer far;
    far.rect = {0, -300001, 1, -300000};
    EXPECT_EQ(error(layer_info(1, {far})), "the image is damaged: a layer lies far outside the canvas");
    Layer right;
    right.rect = {0, 300100, 1, 300101};
    EXPECT_EQ(error(layer_info(1, {right})), "the image is damaged: a layer lies far outside the canvas");
    Layer empty;
    empty.rect = {5, 0, 5, 400000};  // bottom equals top: not checked
    EXPECT_EQ(error(layer_info(1, {empty})), "walked");
    Layer big;
    // Each side is within bounds, but together they make 40,000 million pixels.
    big.rect = {0, 0, 200000, 200000};
    EXPECT_EQ(error(layer_info(1, {big})), "the image is too large: more pixels than allowed");
    Layer masked;
    // Big-endian bottom ends at byte 11 and right fills bytes 12 to 15: 00 04 93 E1 is 300,001.
    // Masks are thus held to the same side limit as layers.
    masked.mask = Bytes(20);  // rectangle 0, 0, 1, 300001, default colour, flags, padding
    masked.mask[11] = 0x01;
    masked.mask[13] = 0x04;
    masked.mask[14] = 0x93;
    masked.mask[15] = 0xE1;
    EXPECT_EQ(error(layer_info(1, {masked})), "the image is too large: one side is longer than allowed");
    Layer blend;
    blend.blend = "8BIX";
    EXPECT_EQ(error(layer_info(1, {blend})), "the image is damaged: bad blend mode signature");
    Layer channels;
    channels.channel_lengths.assign(57, 0);
    EXPECT_EQ(error(layer_info(1, {channels})), "the image is damaged: too many channels in a layer");
    Layer overrun;
    overrun.extra = 1000;
    EXPECT_EQ(error(layer_info(1, {overrun})), "the image is damaged: a layer record runs past its section");
    Layer data;
    // The two channels announce eight bytes in total, so eight bytes of channel data pass and
    // seven do not.
    data.channel_lengths = {4, 4};
    EXPECT_EQ(error(layer_info(1, {data}, false, Bytes(8))), "walked");
    EXPECT_EQ(error(layer_info(1, {data}, false, Bytes(7))), "the image is damaged: the file ends early");
    // No records follow, yet the count is what gets reported, so it must be checked before the
    // first record is read.
    EXPECT_EQ(error(layer_info(10'001, {})), "the image is too large: more layers than allowed");
    // The magnitude 32,768 does not fit an int16_t, so the sign has to be removed in a wider type.
    EXPECT_EQ(error(layer_info(-32768, {})), "the image is too large: more layers than allowed");
    EXPECT_EQ(error(layer_info(2, {Layer{}})), "the image is damaged: the file ends early");

    auto two = walk(layer_info(-2, {Layer{}, Layer{}}));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->layers, 2u);
    EXPECT_TRUE(two->merged_transparency);
    // One byte cannot hold the two-byte count and is taken as no layers, not as damage.
    auto none = walk(Bytes{0});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->layers, 0u);
}

TEST(LayerBlocks, PaddingEndsAndLimits) {
    Bytes b = block("abcd", {1, 2});
    append(b, {0, 0, 0});  // padding of any width
    append(b, block("efgh", {}));
    append(b, {5});  // a non-zero byte that does not start a block ends the list
    append(b, Bytes(20, 0x41));
    PsdCursor c(b);
    auto blocks = read_layer_blocks(c, b.size(), false, 100);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    EXPECT_EQ(std::string(blocks->at(1).key.data(), 4), "efgh");
    // The last block ends at byte 29, but the cursor must stand at 50, so that the caller goes on
    // after the section whatever stopped the list.
    EXPECT_EQ(c.position(), b.size());

    Bytes past = block("abcd", {1, 2, 3, 4});
    PsdCursor p(past);
    // The block is 16 bytes long and the end is set at 15. The slice does hold the last byte, so
    // it is the given end that counts, not the end of the data.
    EXPECT_EQ(read_layer_blocks(p, past.size() - 1, false, 100).error(),
              StillError::damaged("a layer block runs past its section"));
    PsdCursor l(past);
    EXPECT_EQ(read_layer_blocks(l, past.size(), false, 3).error(),
              StillError::too_large("a layer block is larger than allowed"));

    Bytes many;
    // One more than the 4096 blocks that are accepted.
    for (int i = 0; i < 4097; ++i) {
        append(many, block("abcd", {}));
    }
    PsdCursor m(many);
    EXPECT_EQ(read_layer_blocks(m, many.size(), false, 100).error(),
              StillError::too_large("too many layer blocks"));
}

// Partial blocks at the edges are averaged over the pixels they really have: the first output is
// the mean of three columns of 10 and 20, which is 15, and the last that of 100 and 200 alone,
// which is 150.
TEST(DecodePsd, LargeCanvasIsShrunkWhileDecoding) {
    // A 40,000 × 2 gray PSB: shrunk by 3 into 13,334 × 1, the last column from one source column.
    Psd p;
    p.version = 2;
    p.mode = 1;
    p.channels = 1;
    p.width = 40000;
    p.height = 2;
    Bytes plane(80000, 10);
    for (size_t x = 0; x < 40000; ++x) {
        plane[40000 + x] = 20;
    }
    plane[39999] = 100;
    plane[79999] = 200;
    p.image = raw_image({plane});
    auto out = decode_psd(p.bytes(), {});
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.width, 13334u);
    EXPECT_EQ(out->pixels.height, 1u);
    auto s = out->pixels.samples.as_u8();
    ASSERT_EQ(s.size(), 13334u);
    EXPECT_EQ(s[0], 15);
    EXPECT_EQ(s[13333], 150);
}

TEST(DecodePsd, HugeDeclaredSizesFailBeforeAllocating) {
    Psd huge;
    huge.version = 2;
    huge.width = huge.height = 300000;
    huge.image = raw_image({{1}});
    EXPECT_EQ(error_of(huge.bytes()), "the image is too large: more pixels than allowed");
    // 50,000 × 40,000 passes every declared limit; its few bytes of data cannot fill it.
    Psd big;
    big.version = 2;
    big.mode = 1;
    big.channels = 1;
    big.width = 50000;
    big.height = 40000;
    big.image = raw_image({Bytes(10, 1)});
    EXPECT_EQ(error_of(big.bytes()), "the image is damaged: short raw channel");
    // 40,000 rows need 160,000 table bytes in a PSB file, and only four bytes follow the
    // compression code.
    big.image = rle_image({{0xFF, 1}});
    EXPECT_EQ(error_of(big.bytes()), "the image is damaged: short RLE table");
    big.image = zip_image(Bytes(1000, 0), false);
    EXPECT_EQ(error_of(big.bytes()), "the image is damaged: broken zip channel data");
    StillLimits tight;
    // The image is still the short zip stream from above, but the memory limit is reported, so the
    // size is checked before the data is inflated.
    tight.max_bytes = 1'000'000;
    EXPECT_EQ(error_of(big.bytes(), tight), "the image is too large: decoded pixels exceed the memory limit");
}

// Cuts the file at every length below its full size, so each section is broken at each of its
// bytes. The raw image ends exactly with the file, which makes even the loss of the last byte an
// error.
TEST(DecodePsd, TruncatedFilesFailCleanly) {
    Psd p = rgb_2x2();
    append(p.resources, resource(1039, Bytes(40, 3)));
    p.layers = layer_section(layer_info(-1, {Layer{}}));
    Bytes whole = p.bytes();
    for (size_t n = 0; n < whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(decode_psd(cut, {})) << n;
    }
    // Shows that the failures above come from the cutting and not from the file itself.
    EXPECT_TRUE(decode_psd(whole, {}));
}

}  // namespace
}  // namespace tavel_app::media::still::psd
