#include "tavel_app/media/cache/picture_frames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include <immintrin.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "common/processor.h"
#include "hash/blake3.h"
#include "raster-core/convert/content_hash.h"
#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"
#include "tavel_app/media/cache/picture_frames_rows.h"

namespace tavel_app::media::cache {

namespace {

using raster_core::convert::srgb_to_linear;
using raster_core::convert::srgb_to_linear_table;
using raster_core::frame::LinearFrame;
using still::SampleBuffer;
using still::StillColor;
using still::StillPixels;

// Clamped to 0..1 with NaN as 0.
float unit(float value) {
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// The linear light of each 16-bit code, through the same float steps as reading the sample and
// decoding it.
const std::vector<float>& srgb16_to_linear_table() {
    static const std::vector<float> table = [] {
        std::vector<float> t(65'536);
        for (size_t i = 0; i < t.size(); ++i) {
            t[i] = srgb_to_linear(static_cast<float>(i) / 65535.0f);
        }
        return t;
    }();
    return table;
}

// Turns rows of a still into linear, premultiplied RGBA floats.
class RowConverter {
  public:
    explicit RowConverter(const StillPixels& pixels)
        : pixels_(pixels),
          channels_(pixels.channels()),
          gray_(pixels.color == StillColor::Gray),
          alpha_(pixels.alpha == 1) {}

    // Row y into out, width × 4 floats.
    void convert(uint32_t y, float* out) {
        const size_t w = pixels_.width;
        const size_t start = static_cast<size_t>(y) * w * channels_;
        switch (pixels_.samples.kind()) {
            case SampleBuffer::Kind::U8: {
                const auto& table = srgb_to_linear_table();
                const uint8_t* s = pixels_.samples.as_u8().data() + start;
                for (size_t x = 0; x < w; ++x, s += channels_, out += 4) {
                    put(out, table[s[0]], table[s[gray_ ? 0 : 1]], table[s[gray_ ? 0 : 2]],
                        alpha_ ? static_cast<float>(s[channels_ - 1]) / 255.0f : 1.0f);
                }
                return;
            }
            case SampleBuffer::Kind::U16: {
                const auto& table = srgb16_to_linear_table();
                const uint16_t* s = pixels_.samples.as_u16().data() + start;
                for (size_t x = 0; x < w; ++x, s += channels_, out += 4) {
                    put(out, table[s[0]], table[s[gray_ ? 0 : 1]], table[s[gray_ ? 0 : 2]],
                        alpha_ ? static_cast<float>(s[channels_ - 1]) / 65535.0f : 1.0f);
                }
                return;
            }
            case SampleBuffer::Kind::F16:
            case SampleBuffer::Kind::F32: {
                scratch_.resize(w * channels_);
                pixels_.samples.read_floats(start, scratch_, scratch_.size());
                const float* s = scratch_.data();
                for (size_t x = 0; x < w; ++x, s += channels_, out += 4) {
                    put(out, decode(s[0]), decode(s[gray_ ? 0 : 1]), decode(s[gray_ ? 0 : 2]),
                        alpha_ ? s[channels_ - 1] : 1.0f);
                }
                return;
            }
        }
    }

  private:
    static float decode(float c) { return srgb_to_linear(std::isfinite(c) ? c : 0.0f); }

    static void put(float* out, float r, float g, float b, float alpha) {
        const float a = unit(alpha);
        out[0] = r * a;
        out[1] = g * a;
        out[2] = b * a;
        out[3] = a;
    }

    const StillPixels& pixels_;
    size_t channels_;
    bool gray_;
    bool alpha_;
    std::vector<float> scratch_;
};

bool convertible(const StillPixels& pixels) {
    if (pixels.color != StillColor::Gray && pixels.color != StillColor::Rgb) {
        return false;
    }
    if (pixels.alpha > 1 || pixels.width < 1 || pixels.width > raster_core::convert::kMaxFrameSide ||
        pixels.height < 1 || pixels.height > raster_core::convert::kMaxFrameSide) {
        return false;
    }
    // Sides within 16,384 cannot overflow this product.
    return pixels.samples.size() == uint64_t{pixels.width} * pixels.height * pixels.channels();
}

}  // namespace

namespace rows {

bool bgra8_row(const uint8_t* s, float* o, uint64_t w) {
    const auto& table = srgb_to_linear_table();
    bool opaque = true;
    for (uint64_t x = 0; x < w; ++x) {
        opaque &= s[x * 4 + 3] == 255;
    }
    if (opaque) {
        // Decoded video: every pixel opaque, a lookup per channel.
        for (uint64_t x = 0; x < w; ++x) {
            o[x * 4 + 0] = table[s[x * 4 + 2]];
            o[x * 4 + 1] = table[s[x * 4 + 1]];
            o[x * 4 + 2] = table[s[x * 4 + 0]];
            o[x * 4 + 3] = 1.0f;
        }
        return true;
    }
    for (uint64_t x = 0; x < w; ++x, s += 4, o += 4) {
        const uint8_t alpha = s[3];
        if (alpha == 0) {
            o[0] = o[1] = o[2] = o[3] = 0.0f;
            continue;
        }
        if (alpha == 255) {
            o[0] = table[s[2]];
            o[1] = table[s[1]];
            o[2] = table[s[0]];
            o[3] = 1.0f;
            continue;
        }
        const float a = static_cast<float>(alpha) / 255.0f;
        for (int c = 0; c < 3; ++c) {
            const float straight = std::min(static_cast<float>(s[2 - c]) / 255.0f / a, 1.0f);
            o[c] = srgb_to_linear(straight) * a;
        }
        o[3] = a;
    }
    return false;
}

namespace {

// One opaque pixel, its 32-bit BGRA word little-endian, as R, G, B from the table and alpha 1.
[[gnu::target("avx2")]] __m128 opaque_pixel(const float* table, uint32_t bgra) {
    const __m128 alpha_one = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    __m128 v = _mm_insert_ps(alpha_one, _mm_load_ss(&table[(bgra >> 16) & 255]), 0x00);
    v = _mm_insert_ps(v, _mm_load_ss(&table[(bgra >> 8) & 255]), 0x10);
    return _mm_insert_ps(v, _mm_load_ss(&table[bgra & 255]), 0x20);
}

}  // namespace

// Eight pixels at a time, each block that is not wholly opaque left to the plain loop, which gives
// an opaque pixel the same lookups wherever it stands. The lookups stay scalar loads: gathering
// from the table was slower on the processors measured.
[[gnu::target("avx2")]] bool bgra8_row_avx2(const uint8_t* s, float* o, uint64_t w) {
    static_assert(std::endian::native == std::endian::little);
    const __m256i alpha_bytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const float* table = srgb_to_linear_table().data();
    bool opaque = true;
    uint64_t x = 0;
    for (; x + 8 <= w; x += 8) {
        const uint8_t* block = s + x * 4;
        float* out = o + x * 4;
        if (!_mm256_testc_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)), alpha_bytes)) {
            opaque &= bgra8_row(block, out, 8);
            continue;
        }
        for (int k = 0; k < 8; k += 2) {
            uint64_t pair;
            std::memcpy(&pair, block + k * 4, sizeof pair);
            _mm256_storeu_ps(out + k * 4, _mm256_set_m128(opaque_pixel(table, static_cast<uint32_t>(pair >> 32)),
                                                          opaque_pixel(table, static_cast<uint32_t>(pair))));
        }
    }
    return bgra8_row(s + x * 4, o + x * 4, w - x) && opaque;
}

Bgra8Row bgra8_row_converter() {
    return common::has_avx2() ? &bgra8_row_avx2 : &bgra8_row;
}

}  // namespace rows

namespace {

// Whether the picture is Bgra8 with planes that hold it.
bool bgra8_convertible(const picture::Picture& picture) {
    if (picture.format != picture::PixelFormat::Bgra8 || picture.planes.empty() || !picture.planes[0].data) {
        return false;
    }
    const uint64_t w = picture.width;
    const uint64_t h = picture.height;
    const picture::PicturePlane& plane = picture.planes[0];
    return w != 0 && h != 0 && plane.stride >= w * 4 &&
           plane.data->size() >= static_cast<unsigned __int128>(h - 1) * plane.stride + w * 4;
}

// Writes every sample of rows [first, end); tells whether every alpha of them was 255.
bool convert_bgra8_rows(const picture::Picture& picture, LinearFrame& frame, uint64_t first, uint64_t end) {
    static const rows::Bgra8Row convert_row = rows::bgra8_row_converter();
    const uint64_t w = picture.width;
    const picture::PicturePlane& plane = picture.planes[0];
    const uint8_t* bytes = plane.data->data();
    bool opaque = true;
    for (uint64_t y = first; y != end; ++y) {
        opaque &= convert_row(bytes + y * plane.stride, frame.pixels.data() + y * w * 4, w);
    }
    return opaque;
}

// A picture whose 8-bit bytes can be hashed and turned into floats here.
bool bgra8_hashable(const picture::Picture& picture) {
    return bgra8_convertible(picture) && picture.width <= raster_core::convert::kMaxFrameSide &&
           picture.height <= raster_core::convert::kMaxFrameSide;
}

// Blocks of rows whose bytes are still in the processor's own cache when they are hashed.
uint64_t hash_block_rows(uint64_t row_bytes) {
    constexpr uint64_t kBlockBytes = uint64_t{128} << 10;
    return std::max<uint64_t>(1, kBlockBytes / row_bytes);
}

}  // namespace

std::optional<LinearFrame> bgra8_to_linear(const picture::Picture& picture) {
    if (!bgra8_convertible(picture)) {
        return std::nullopt;
    }
    // Every sample is written, so the storage of an earlier frame serves as it is.
    LinearFrame frame = raster_core::convert::frame_to_overwrite(picture.width, picture.height, 4);
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, picture.height), [&](const tbb::blocked_range<uint64_t>& rows) {
        convert_bgra8_rows(picture, frame, rows.begin(), rows.end());
    });
    return frame;
}

std::optional<raster_core::convert::HashedFrame> bgra8_to_hashed(const picture::Picture& picture) {
    if (!bgra8_hashable(picture)) {
        return std::nullopt;
    }
    const uint64_t w = picture.width;
    const uint64_t h = picture.height;
    const uint64_t row_bytes = w * 4;
    const picture::PicturePlane& plane = picture.planes[0];
    // Padded rows are packed in the same pass, so that the id never depends on the padding.
    std::vector<uint8_t> packed;
    if (plane.stride != row_bytes) {
        packed.resize(row_bytes * h);
    }
    const uint8_t* body = packed.empty() ? plane.data->data() : packed.data();
    const std::array<uint8_t, 32> head = rows::bgra8_id_head(w, h);
    hash::Blake3Tree tree(head, std::span(body, row_bytes * h));
    LinearFrame frame = raster_core::convert::frame_to_overwrite(w, h, 4);
    const uint64_t block_rows = hash_block_rows(row_bytes);
    std::atomic<bool> opaque{true};
    tbb::parallel_for(
        tbb::blocked_range<uint64_t>(0, h, block_rows),
        [&](const tbb::blocked_range<uint64_t>& range) {
            if (!convert_bgra8_rows(picture, frame, range.begin(), range.end())) {
                opaque.store(false, std::memory_order_relaxed);
            }
            if (!packed.empty()) {
                for (uint64_t y = range.begin(); y != range.end(); ++y) {
                    std::memcpy(packed.data() + y * row_bytes, plane.data->data() + y * plane.stride, row_bytes);
                }
            }
            tree.hash_within(range.begin() * row_bytes, range.end() * row_bytes);
        },
        tbb::simple_partitioner{});
    if (!opaque.load()) {
        // Translucent bytes do not map one to one onto floats (every clear pixel is zero), so
        // such a picture is known by its floats.
        auto hashed = raster_core::convert::content_hash(std::move(frame));
        if (!hashed) {
            return std::nullopt;
        }
        raster_core::convert::note_plain_opaque(hashed->pixels, false);
        return std::move(*hashed);
    }
    // Opaque bytes map one to one onto floats (the table rises strictly), so their id identifies
    // the floats as well as hashing the four times larger float frame would. An opaque pixel
    // becomes alpha 1 and three values of the table, none NaN or -0: the picture is plain opaque,
    // and the compositor need not read it to learn that.
    raster_core::convert::HashedFrame hashed;
    hashed.content_hash = tree.finish();
    hashed.pixels = raster_core::convert::share_recycled(std::move(frame));
    raster_core::convert::note_plain_opaque(hashed.pixels, true);
    return hashed;
}

std::optional<raster_core::convert::HashedFrame> bgra8_to_deferred(const picture::Picture& picture) {
    if (!bgra8_hashable(picture)) {
        return std::nullopt;
    }
    const uint64_t w = picture.width;
    const uint64_t h = picture.height;
    const uint64_t row_bytes = w * 4;
    const picture::PicturePlane& plane = picture.planes[0];
    std::shared_ptr<const std::vector<uint8_t>> packed = plane.data;
    std::vector<uint8_t> repacked;
    if (plane.stride != row_bytes) {
        repacked = raster_core::convert::bytes_to_overwrite(row_bytes * h);
    }
    const uint8_t* body = repacked.empty() ? plane.data->data() : repacked.data();
    const std::array<uint8_t, 32> head = rows::bgra8_id_head(w, h);
    hash::Blake3Tree tree(head, std::span(body, row_bytes * h));
    const uint64_t block_rows = hash_block_rows(row_bytes);
    std::atomic<bool> opaque{true};
    tbb::parallel_for(
        tbb::blocked_range<uint64_t>(0, h, block_rows),
        [&](const tbb::blocked_range<uint64_t>& range) {
            // The alpha bytes of every pixel ANDed together, two pixels a word.
            uint64_t alphas = ~uint64_t{0};
            for (uint64_t y = range.begin(); y != range.end(); ++y) {
                const uint8_t* row = plane.data->data() + y * plane.stride;
                uint64_t x = 0;
                for (; x + 2 <= w; x += 2) {
                    uint64_t pair;
                    std::memcpy(&pair, row + x * 4, sizeof pair);
                    alphas &= pair;
                }
                if (x < w) {
                    alphas &= uint64_t{row[x * 4 + 3]} << 24 | uint64_t{row[x * 4 + 3]} << 56;
                }
                if (!repacked.empty()) {
                    std::memcpy(repacked.data() + y * row_bytes, row, row_bytes);
                }
            }
            static_assert(std::endian::native == std::endian::little);
            if ((alphas & 0xFF000000'FF000000) != 0xFF000000'FF000000) {
                opaque.store(false, std::memory_order_relaxed);
            }
            tree.hash_within(range.begin() * row_bytes, range.end() * row_bytes);
        },
        tbb::simple_partitioner{});
    if (!opaque.load()) {
        return bgra8_to_hashed(picture);
    }
    if (!repacked.empty()) {
        packed = picture::share_recycled_plane(std::move(repacked));
    }
    raster_core::convert::HashedFrame hashed;
    hashed.content_hash = tree.finish();
    // The same floats bgra8_to_hashed makes, from the packed rows.
    hashed.pixels = raster_core::convert::share_to_fill(w, h, packed, [packed, w, h](LinearFrame& frame) {
        static const rows::Bgra8Row convert_row = rows::bgra8_row_converter();
        LinearFrame made = raster_core::convert::frame_to_overwrite(w, h, 4);
        tbb::parallel_for(tbb::blocked_range<uint64_t>(0, h), [&](const tbb::blocked_range<uint64_t>& range) {
            for (uint64_t y = range.begin(); y != range.end(); ++y) {
                convert_row(packed->data() + y * w * 4, made.pixels.data() + y * w * 4, w);
            }
        });
        frame.pixels = std::move(made.pixels);
    });
    return hashed;
}

namespace rows {

std::array<uint8_t, 32> bgra8_id_head(uint64_t width, uint64_t height) {
    // The first eight bytes can never be a float frame's width (at most 16,384), so no opaque
    // picture's id is that of any float frame.
    std::array<uint8_t, 32> head{};
    std::memcpy(head.data(), "bgra8op", 8);
    for (int i = 0; i < 8; ++i) {
        head[8 + i] = static_cast<uint8_t>(width >> (8 * i));
        head[16 + i] = static_cast<uint8_t>(height >> (8 * i));
    }
    head[24] = 4;
    return head;
}

}  // namespace rows

std::optional<LinearFrame> still_to_linear(const StillPixels& pixels, uint32_t max_width) {
    if (!convertible(pixels)) {
        return std::nullopt;
    }
    const uint64_t w = pixels.width;
    const uint64_t h = pixels.height;
    const uint64_t limit = std::max<uint32_t>(max_width, 1);
    if (w <= limit) {
        LinearFrame frame = LinearFrame::zeroed(w, h, 4);
        tbb::parallel_for(tbb::blocked_range<uint32_t>(0, pixels.height),
                          [&](const tbb::blocked_range<uint32_t>& rows) {
                              RowConverter converter(pixels);
                              for (uint32_t y = rows.begin(); y != rows.end(); ++y) {
                                  converter.convert(y, frame.pixels.data() + y * w * 4);
                              }
                          });
        return frame;
    }
    // Blocks of b × b source pixels, the rows of the last block clamped to the picture, summed in
    // the order downscale_picture sums them so the result is the same to the last bit.
    const uint64_t b = (w + limit - 1) / limit;
    const uint64_t out_w = std::max<uint64_t>(w / b, 1);
    const uint64_t out_h = std::max<uint64_t>(h / b, 1);
    const float divisor = static_cast<float>(b * b);
    LinearFrame frame = LinearFrame::zeroed(out_w, out_h, 4);
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, out_h), [&](const tbb::blocked_range<uint64_t>& rows) {
        RowConverter converter(pixels);
        std::vector<float> row(static_cast<size_t>(w * 4));
        for (uint64_t y = rows.begin(); y != rows.end(); ++y) {
            float* sums = frame.pixels.data() + y * out_w * 4;
            for (uint64_t j = 0; j < b; ++j) {
                converter.convert(static_cast<uint32_t>(std::min(y * b + j, h - 1)), row.data());
                for (uint64_t x = 0; x < out_w; ++x) {
                    float* o = sums + x * 4;
                    const float* s = row.data() + x * b * 4;
                    for (uint64_t k = 0; k < b; ++k, s += 4) {
                        for (int c = 0; c < 4; ++c) {
                            o[c] += s[c];
                        }
                    }
                }
            }
            for (uint64_t i = 0; i < out_w * 4; ++i) {
                sums[i] /= divisor;
            }
        }
    });
    return frame;
}

uint32_t still_bucket(uint32_t size) {
    if (size > 2'147'483'648u) {
        return 64;
    }
    return std::max<uint32_t>(std::bit_ceil(size), 64);
}

}  // namespace tavel_app::media::cache
