/*
 * Turns the bytes of a PSD or PSB file into a DecodedStill. decode_psd drives the work: it reads
 * the header, checks it against the limits, walks the sections in file order with a PsdCursor and
 * leaves the pixels to read_merged_image. Layers are checked and counted but not decoded; what
 * they contribute is whether an extra channel of the merged image is transparency. Resources and
 * layer blocks are views into the file's bytes, which must therefore outlive them, and the
 * metadata is copied out at the end. Errors are returned as StillError, mostly through PSD_TRY and
 * PSD_CHECK.
 */
#include "tavel_app/media/still/psd/psd_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "tavel_app/media/still/downscale.h"
#include "tavel_app/media/still/psd/psd_merged.h"

// Unwraps an expected into `var` or returns its error from the enclosing function.
#define PSD_TRY(var, expr)                            \
    auto var##_result = (expr);                       \
    if (!var##_result) {                              \
        return std::unexpected(var##_result.error()); \
    }                                                 \
    auto var = std::move(*var##_result)

// For results whose value is not needed. The do-while makes it a single statement with its own
// scope, so it can be repeated in a block. PSD_TRY has no such scope because its variable must
// stay visible, so it needs a fresh name each time and cannot be the body of an if without braces.
#define PSD_CHECK(expr)                                    \
    do {                                                   \
        auto check_result_ = (expr);                       \
        if (!check_result_) {                              \
            return std::unexpected(check_result_.error()); \
        }                                                  \
    } while (false)

namespace tavel_app::media::still::psd {

namespace {

StillError ends_early() {
    return StillError::damaged("the file ends early");
}

constexpr uint32_t kMaxPsdSide = 30'000;
constexpr uint32_t kMaxPsbSide = 300'000;
constexpr uint16_t kMaxChannels = 56;
// How far a layer or mask rectangle may reach beyond each edge of the canvas before check_rect
// calls it damaged.
constexpr int64_t kFarOutside = 300'000;
// Floor for the size limit of one image resource: read_image_resources raises a smaller limit to
// this.
constexpr uint64_t kMinResourceLimit = 1'048'576;
constexpr size_t kMaxResources = 10'000;
constexpr size_t kMaxLayerBlocks = 4'096;

// Compares exactly four bytes and ignores the terminator, so `text` must have at least four
// characters.
bool is_code(const std::array<char, 4>& code, const char* text) {
    return std::memcmp(code.data(), text, 4) == 0;
}

// a × b, or nothing on overflow.
std::optional<uint64_t> mul(uint64_t a, uint64_t b) {
    uint64_t out;
    if (__builtin_mul_overflow(a, b, &out)) {
        return std::nullopt;
    }
    return out;
}

// An overflow becomes the largest number, so a comparison with a limit sees a huge size and not a
// small wrapped one.
uint64_t mul_saturating(uint64_t a, uint64_t b) {
    return mul(a, b).value_or(std::numeric_limits<uint64_t>::max());
}

// `channels` counts the colour channels only, without transparency.
struct ModeInfo {
    unsigned channels;
    StillColor color;
};

// Returns nothing for a mode that is not decoded, which decode_psd reports as unsupported.
std::optional<ModeInfo> mode_info(uint16_t mode) {
    switch (mode) {
        case 1:
            return ModeInfo{1, StillColor::Gray};
        case 3:
            return ModeInfo{3, StillColor::Rgb};
        case 4:
            return ModeInfo{4, StillColor::Cmyk};
        case 8:
            // Handled like mode 1, as one gray channel; decode_psd skips the colour mode data
            // without reading it.
            return ModeInfo{1, StillColor::Gray};
        case 9:
            return ModeInfo{3, StillColor::Lab};
        default:
            return std::nullopt;
    }
}

// The checks of a layer or mask rectangle; `planes` is the number of sample planes it stands for.
std::expected<void, StillError> check_rect(const std::array<int32_t, 4>& r, const PsdHeader& header,
                                           const StillLimits& limits, uint64_t planes) {
    // The order is top, left, bottom, right. Widening to 64 bits comes before the subtraction
    // because the extremes of int32_t lie 4,294,967,295 apart, which would overflow 32 bits.
    int64_t top = r[0], left = r[1], bottom = r[2], right = r[3];
    // An empty or inverted rectangle holds no pixels and passes, wherever it lies.
    if (bottom <= top || right <= left) {
        return {};
    }
    uint64_t w = static_cast<uint64_t>(right - left);
    uint64_t h = static_cast<uint64_t>(bottom - top);
    if (w > limits.max_width || h > limits.max_height) {
        return std::unexpected(StillError::too_large("one side is longer than allowed"));
    }
    uint64_t pixels = w * h;  // both at most 2^32
    if (pixels > limits.max_pixels) {
        return std::unexpected(StillError::too_large("more pixels than allowed"));
    }
    // A 1,000 × 1,000 layer of 16-bit samples with 4 planes counts as 8,000,000 bytes.
    if (mul_saturating(mul_saturating(pixels, header.depth / 8), planes) > limits.max_bytes) {
        return std::unexpected(StillError::too_large("decoded pixels exceed the memory limit"));
    }
    // On a canvas 1,000 wide, `left` may go down to −300,000 and `right` up to 301,000.
    if (left < -kFarOutside || top < -kFarOutside ||
        right > static_cast<int64_t>(header.width) + kFarOutside ||
        bottom > static_cast<int64_t>(header.height) + kFarOutside) {
        return std::unexpected(StillError::damaged("a layer lies far outside the canvas"));
    }
    return {};
}

std::optional<std::pair<double, double>> read_resolution(std::span<const uint8_t> data) {
    PsdCursor c(data);
    auto h = c.u32();
    auto unit = c.u16();
    auto unused = c.u16();
    auto v = c.u32();
    // Data that are too short give no resolution instead of failing the whole file.
    if (!h || !unit || !unused || !v) {
        return std::nullopt;
    }
    double scale = *unit == 2 ? 2.54 : 1.0;
    // Both values are fixed-point numbers with 16 fraction bits: 0x00480000 divided by 65,536 is
    // 72.
    return std::pair{*h / 65536.0 * scale, *v / 65536.0 * scale};
}

}  // namespace

// Like the other readers of PsdCursor, this checks what remains before it touches the data and
// leaves the position unchanged on failure.
std::expected<uint8_t, StillError> PsdCursor::u8() {
    if (remaining() < 1) {
        return std::unexpected(ends_early());
    }
    return data_[position_++];
}

std::expected<uint16_t, StillError> PsdCursor::u16() {
    if (remaining() < 2) {
        return std::unexpected(ends_early());
    }
    uint16_t v = static_cast<uint16_t>((data_[position_] << 8) | data_[position_ + 1]);
    position_ += 2;
    return v;
}

std::expected<uint32_t, StillError> PsdCursor::u32() {
    if (remaining() < 4) {
        return std::unexpected(ends_early());
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = (v << 8) | data_[position_ + i];
    }
    position_ += 4;
    return v;
}

std::expected<uint64_t, StillError> PsdCursor::u64() {
    if (remaining() < 8) {
        return std::unexpected(ends_early());
    }
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 8) | data_[position_ + i];
    }
    position_ += 8;
    return v;
}

std::expected<std::array<char, 4>, StillError> PsdCursor::code() {
    if (remaining() < 4) {
        return std::unexpected(ends_early());
    }
    std::array<char, 4> out{};
    std::memcpy(out.data(), data_.data() + position_, 4);
    position_ += 4;
    return out;
}

// Returns a view, not a copy. The 64-bit length is compared before it is narrowed to size_t, so a
// huge length cannot be cut down to one that fits.
std::expected<std::span<const uint8_t>, StillError> PsdCursor::slice(uint64_t length) {
    if (length > remaining()) {
        return std::unexpected(ends_early());
    }
    auto out = data_.subspan(position_, static_cast<size_t>(length));
    position_ += static_cast<size_t>(length);
    return out;
}

std::expected<void, StillError> PsdCursor::skip(uint64_t length) {
    if (length > remaining()) {
        return std::unexpected(ends_early());
    }
    position_ += static_cast<size_t>(length);
    return {};
}

std::expected<std::array<int32_t, 4>, StillError> PsdCursor::rect() {
    // Checking all 16 bytes up front means that none of the four u32 calls below can fail, so
    // their results are used without a test and the cursor never stops halfway.
    if (remaining() < 16) {
        return std::unexpected(ends_early());
    }
    std::array<int32_t, 4> out{};
    for (auto& v : out) {
        // The bits are taken as a signed number, so FF FF FF FF is −1; layers may start left of or
        // above the canvas.
        v = static_cast<int32_t>(*u32());
    }
    return out;
}

// Lengths that are 8 bytes wide in PSB and 4 bytes in PSD come out as the same 64-bit type.
std::expected<uint64_t, StillError> PsdCursor::length(bool psb) {
    if (psb) {
        return u64();
    }
    PSD_TRY(v, u32());
    return uint64_t{v};
}

std::expected<std::span<const uint8_t>, StillError> PsdCursor::pascal_string(unsigned pad) {
    size_t start = position_;
    if (remaining() < 1) {
        return std::unexpected(ends_early());
    }
    uint64_t length = data_[position_];
    uint64_t total = 1 + length;
    // The padding counts the length byte too: with pad 4, a 5-byte string takes 6 bytes and gets 2
    // more. The outer remainder gives 0 instead of a full `pad` when the total already fits. `pad`
    // must not be 0.
    total += (pad - total % pad) % pad;
    if (total > remaining()) {
        return std::unexpected(ends_early());
    }
    position_ = start + static_cast<size_t>(total);
    // The view leaves out the length byte and the padding, though the cursor has moved past both.
    return data_.subspan(start + 1, static_cast<size_t>(length));
}

// Reads the fixed 26 bytes at the start of the file and checks signature, version, canvas and
// channel count. Depth and colour mode are passed on as found, for decode_psd to judge.
std::expected<PsdHeader, StillError> read_psd_header(std::span<const uint8_t> file) {
    PsdCursor c(file);
    PSD_TRY(signature, c.code());
    if (!is_code(signature, "8BPS")) {
        return std::unexpected(StillError::damaged("not a PSD file"));
    }
    PSD_TRY(version, c.u16());
    if (version == 0 || version > 2) {
        return std::unexpected(StillError::damaged("unknown PSD version"));
    }
    PsdHeader h;
    h.is_psb = version == 2;
    PSD_CHECK(c.skip(6));
    PSD_TRY(channels, c.u16());
    // The file stores the height before the width.
    PSD_TRY(height, c.u32());
    PSD_TRY(width, c.u32());
    PSD_TRY(depth, c.u16());
    PSD_TRY(mode, c.u16());
    h.channels = channels;
    h.height = height;
    h.width = width;
    h.depth = depth;
    h.color_mode = mode;
    uint32_t bound = h.is_psb ? kMaxPsbSide : kMaxPsdSide;
    // Refusing empty sides here matters later: merged_image_can_fill divides by the bytes of a
    // row.
    if (width == 0 || height == 0 || width > bound || height > bound) {
        return std::unexpected(StillError::damaged("impossible canvas size"));
    }
    if (channels == 0 || channels > kMaxChannels) {
        return std::unexpected(StillError::damaged("impossible channel count"));
    }
    return h;
}

std::expected<std::vector<ImageResource>, StillError> read_image_resources(std::span<const uint8_t> section,
                                                                           uint64_t limit) {
    std::vector<ImageResource> out;
    uint64_t bound = std::max(limit, kMinResourceLimit);
    PsdCursor c(section);
    // The smallest record takes 12 bytes: signature 4, id 2, empty padded name 2, length 4. A
    // shorter rest is ignored.
    while (c.remaining() >= 12) {
        PSD_TRY(signature, c.code());
        // An unknown signature ends the list without an error, and the resources found so far are
        // kept.
        if (!is_code(signature, "8BIM") && !is_code(signature, "MeSa") && !is_code(signature, "PHUT") &&
            !is_code(signature, "AgHg") && !is_code(signature, "DCSR")) {
            break;
        }
        PSD_TRY(id, c.u16());
        PSD_CHECK(c.pascal_string(2));
        PSD_TRY(length, c.u32());
        // An oversized resource is passed over, so one large block does not cost the picture; it
        // does not count towards kMaxResources either.
        if (length > bound) {
            PSD_CHECK(c.skip(length));
        } else {
            PSD_TRY(data, c.slice(length));
            if (out.size() == kMaxResources) {
                return std::unexpected(StillError::too_large("too many image resources"));
            }
            out.push_back({id, data});
        }
        // Data of odd length are followed by one filler byte. At the very end of the section it
        // may be absent, so that is not an error.
        if (length % 2 == 1 && c.remaining() > 0) {
            PSD_CHECK(c.skip(1));
        }
    }
    return out;
}

// Reads blocks up to `end` and, on success, leaves the cursor exactly there, whatever was found.
// The layer walk relies on this to reach its next record.
std::expected<std::vector<LayerBlock>, StillError> read_layer_blocks(PsdCursor& cursor, size_t end, bool psb,
                                                                     uint64_t limit) {
    std::vector<LayerBlock> out;
    end = std::min(end, cursor.size());
    // The cursor can already stand past `end`, for instance when a layer name ran over. This then
    // gives 0 instead of a wrapped difference, and the cursor is set back to `end`.
    auto before_end = [&] { return cursor.position() < end ? end - cursor.position() : 0; };
    while (true) {
        if (before_end() < 12) {
            cursor.set_position(end);
            return out;
        }
        PSD_TRY(signature, cursor.code());
        if (!is_code(signature, "8BIM") && !is_code(signature, "8B64")) {
            cursor.set_position(end);
            return out;
        }
        PSD_TRY(key, cursor.code());
        bool wide = false;
        if (psb) {
            // In PSB only these keys are read with an 8-byte length; the others keep 4 bytes.
            // Taking the wrong width would misplace every block after it.
            for (const char* k : {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn", "Alph", "FMsk",
                                  "lnk2", "FEid", "FXid", "PxSD"}) {
                wide = wide || is_code(key, k);
            }
        }
        PSD_TRY(length, cursor.length(wide));
        if (length > before_end()) {
            return std::unexpected(StillError::damaged("a layer block runs past its section"));
        }
        if (length > limit) {
            return std::unexpected(StillError::too_large("a layer block is larger than allowed"));
        }
        if (out.size() == kMaxLayerBlocks) {
            return std::unexpected(StillError::too_large("too many layer blocks"));
        }
        PSD_TRY(data, cursor.slice(length));
        out.push_back({key, data});
        // Steps over padding of any length without working it out. This cannot eat into the next
        // block, because its signature begins with the character 8 and not with a zero byte.
        while (cursor.position() < end && cursor.data()[cursor.position()] == 0) {
            cursor.set_position(cursor.position() + 1);
        }
    }
}

// Walks the layer records to check their structure and limits and to count them. The channels'
// pixel data, which follow all the records, are only measured against the bytes that remain.
std::expected<LayerWalk, StillError> read_layer_info(std::span<const uint8_t> info, const PsdHeader& header,
                                                     const StillLimits& limits) {
    LayerWalk walk;
    if (info.size() < 2) {
        return walk;
    }
    PsdCursor c(info);
    PSD_TRY(raw_count, c.u16());
    // The sign is a flag and the magnitude is the number of layers: FF FD is −3, which means 3
    // layers and a merged image with transparency.
    int16_t count = static_cast<int16_t>(raw_count);
    walk.merged_transparency = count < 0;
    // Widened before negating, as 32,768 does not fit in int16_t.
    walk.layers =
        count < 0 ? static_cast<uint64_t>(-static_cast<int32_t>(count)) : static_cast<uint64_t>(count);
    if (walk.layers > limits.max_layers) {
        return std::unexpected(StillError::too_large("more layers than allowed"));
    }
    unsigned colour = mode_info(header.color_mode).value_or(ModeInfo{3, StillColor::Rgb}).channels;
    uint64_t channel_bytes = 0;
    for (uint64_t layer = 0; layer < walk.layers; ++layer) {
        PSD_TRY(rect, c.rect());
        PSD_TRY(channels, c.u16());
        if (channels > kMaxChannels) {
            return std::unexpected(StillError::damaged("too many channels in a layer"));
        }
        for (uint16_t i = 0; i < channels; ++i) {
            PSD_CHECK(c.u16());
            PSD_TRY(length, c.length(header.is_psb));
            // A sum smaller than before means it wrapped, so it is pinned to the maximum. It stays
            // there for later lengths, and the check after the loop then fails.
            channel_bytes = channel_bytes + length < channel_bytes ? std::numeric_limits<uint64_t>::max()
                                                                   : channel_bytes + length;
        }
        PSD_TRY(blend_signature, c.code());
        if (!is_code(blend_signature, "8BIM")) {
            return std::unexpected(StillError::damaged("bad blend mode signature"));
        }
        PSD_CHECK(c.code());   // blend mode key
        PSD_CHECK(c.skip(4));  // opacity, clipping, flags, filler
        PSD_TRY(extra, c.u32());
        size_t extra_start = c.position();
        // Tested by subtraction because the sum itself could wrap where size_t has 32 bits.
        if (extra > std::numeric_limits<size_t>::max() - extra_start) {
            return std::unexpected(StillError::damaged("bad layer record"));
        }
        size_t extra_end = extra_start + extra;
        if (extra_end > info.size()) {
            return std::unexpected(StillError::damaged("a layer record runs past its section"));
        }

        PSD_TRY(mask_size, c.u32());
        std::optional<std::array<int32_t, 4>> mask_rect;
        std::optional<std::array<int32_t, 4>> real_rect;
        if (mask_size != 0) {
            // The mask gets its own cursor, so its reads cannot leave the mask data, and `c`
            // already stands behind them however much is parsed.
            PSD_TRY(mask_data, c.slice(mask_size));
            PsdCursor m(mask_data);
            PSD_TRY(r, m.rect());
            mask_rect = r;
            PSD_CHECK(m.u8());  // default colour
            PSD_TRY(flags, m.u8());
            if (mask_size >= 36) {
                if (flags & 0x10) {
                    PSD_TRY(parameters, m.u8());
                    // Each set bit announces a value of 1 or 8 bytes: parameters 5 skips 2 bytes,
                    // and 15 skips 18.
                    uint64_t skip = ((parameters & 1) ? 1 : 0) + ((parameters & 2) ? 8 : 0) +
                                    ((parameters & 4) ? 1 : 0) + ((parameters & 8) ? 8 : 0);
                    PSD_CHECK(m.skip(skip));
                }
                // The second rectangle comes with two single bytes before its 16, hence 18. If
                // fewer remain it is taken as absent.
                if (m.remaining() >= 18) {
                    PSD_CHECK(m.u8());  // real flags
                    PSD_CHECK(m.u8());  // real background
                    PSD_TRY(real, m.rect());
                    real_rect = real;
                }
            }
        }
        // One plane more than the colours, for the layer's transparency; masks below count as a
        // single plane.
        PSD_CHECK(check_rect(rect, header, limits, colour + 1));
        if (mask_rect) {
            PSD_CHECK(check_rect(*mask_rect, header, limits, 1));
        }
        if (real_rect) {
            PSD_CHECK(check_rect(*real_rect, header, limits, 1));
        }
        PSD_TRY(blending, c.u32());
        PSD_CHECK(c.skip(blending));
        PSD_CHECK(c.pascal_string(4));
        // The blocks themselves are not used. The call checks them and moves the cursor to
        // extra_end, where the next layer record starts.
        PSD_CHECK(read_layer_blocks(c, extra_end, header.is_psb, limits.max_bytes));
    }
    if (channel_bytes > c.remaining()) {
        return std::unexpected(ends_early());
    }
    return walk;
}

std::expected<DecodedStill, StillError> decode_psd(std::span<const uint8_t> file, const StillLimits& limits) {
    PSD_TRY(header, read_psd_header(file));
    auto mode = mode_info(header.color_mode);
    // Depth and mode are judged before the limits, so a file of an unsupported kind is reported as
    // such whatever its size.
    if (!mode || (header.depth != 8 && header.depth != 16 && header.depth != 32)) {
        return std::unexpected(StillError::unsupported());
    }
    // Widened first: a PSB canvas can have 300,000 × 300,000 pixels, which does not fit in 32
    // bits.
    uint64_t pixels = uint64_t{header.width} * header.height;
    if (header.width > limits.max_width || header.height > limits.max_height) {
        return std::unexpected(StillError::too_large("one side is longer than allowed"));
    }
    if (pixels > limits.max_pixels) {
        return std::unexpected(StillError::too_large("more pixels than allowed"));
    }
    // An early test with a single channel, before any section is read. The full test follows once
    // the number of channels is known.
    if (mul_saturating(pixels, header.depth / 8) > limits.max_bytes) {
        return std::unexpected(StillError::too_large("decoded pixels exceed the memory limit"));
    }

    // The header takes 26 bytes, and the sections after it have no fixed places: each is found
    // only by reading the length of the one before.
    PsdCursor c(file, 26);
    PSD_TRY(mode_data, c.u32());
    PSD_CHECK(c.skip(mode_data));
    PSD_TRY(resources_length, c.u32());
    if (c.position() + uint64_t{resources_length} < c.position()) {
        return std::unexpected(StillError::damaged("bad resources"));
    }
    PSD_TRY(resource_section, c.slice(resources_length));
    PSD_TRY(resources, read_image_resources(resource_section, limits.max_metadata));
    PSD_TRY(layer_length, c.length(header.is_psb));
    PSD_TRY(layer_section, c.slice(layer_length));
    // The merged image starts where the layer section ends, even if the parsing of that section
    // below stops early.
    size_t image_section = c.position();

    LayerWalk walk;
    if (!layer_section.empty()) {
        PsdCursor l(layer_section);
        PSD_TRY(info_length, l.length(header.is_psb));
        PSD_TRY(info, l.slice(info_length));
        PSD_TRY(found, read_layer_info(info, header, limits));
        walk = found;
        if (l.remaining() >= 4) {
            PSD_TRY(global_mask, l.u32());
            // The length is capped at what is left, so an overlong one leads to an empty list of
            // blocks and not to an error.
            l.set_position(l.position() + std::min<size_t>(global_mask, l.remaining()));
        }
        // Not unwrapped with PSD_TRY on purpose of the flow below: damage in these trailing blocks
        // does not fail the file, it only means that no replacement for the layer info is found.
        auto blocks = read_layer_blocks(l, layer_section.size(), header.is_psb, limits.max_bytes);
        // When the plain layer info has no layers, they may be stored in a block of their own with
        // the same layout. The first block with the matching key replaces the walk, and errors
        // inside it do fail the file.
        if (walk.layers == 0) {
            walk = LayerWalk{};
            const char* key = header.depth == 32 ? "Lr32" : "Lr16";
            if (blocks) {
                for (const LayerBlock& b : *blocks) {
                    if (is_code(b.key, key)) {
                        PSD_TRY(replaced, read_layer_info(b.data, header, limits));
                        walk = replaced;
                        break;
                    }
                }
            }
        }
    }

    if (header.channels < mode->channels) {
        return std::unexpected(StillError::damaged("the merged image lacks colour channels"));
    }
    // An extra channel counts as transparency only if the layer count was negative or there are no
    // layers. An RGB file with 4 channels and a count of −3 gives 4 output channels; with a count
    // of 3 the fourth channel is left out.
    uint8_t alpha =
        header.channels > mode->channels && (walk.merged_transparency || walk.layers == 0) ? 1 : 0;
    uint32_t channels = mode->channels + alpha;
    auto samples = mul(pixels, channels);
    if (!samples) {
        return std::unexpected(StillError::too_large("image dimensions overflow"));
    }
    // Measures the picture at full size, even if it is shrunk while decoding.
    if (mul_saturating(*samples, header.depth / 8) > limits.max_bytes) {
        return std::unexpected(StillError::too_large("decoded pixels exceed the memory limit"));
    }
    // A file whose data cannot fill the picture is decoded without a buffer to find its error, so
    // that a small file declaring a large canvas allocates nothing.
    uint32_t factor = decoding_factor(header.width, header.height, limits);
    if (!merged_image_can_fill(file, image_section, header, channels)) {
        // If this pass finds no error after all, decoding goes on below as usual.
        PSD_CHECK(read_merged_image(file, image_section, header, channels, factor, nullptr));
    }
    // The buffer holds the picture as it is handed back, which may be shrunk while it is decoded.
    uint32_t out_w = reduced_side(header.width, factor);
    uint32_t out_h = reduced_side(header.height, factor);
    size_t out_samples = static_cast<size_t>(out_w) * out_h * channels;
    // The depth is known to be 8, 16 or 32 here, so the last case stands for 32. The kind has to
    // match the depth, since read_merged_image treats a mismatch as fatal.
    SampleBuffer::Kind kind = header.depth == 8    ? SampleBuffer::Kind::U8
                              : header.depth == 16 ? SampleBuffer::Kind::U16
                                                   : SampleBuffer::Kind::F32;
    SampleBuffer buffer = SampleBuffer::zeroed(kind, out_samples);
    PSD_CHECK(read_merged_image(file, image_section, header, channels, factor, &buffer));

    StillMetadata meta;
    // If an id occurs more than once, the first resource wins.
    auto first = [&](uint16_t id) -> const ImageResource* {
        for (const ImageResource& r : resources) {
            if (r.id == id) {
                return &r;
            }
        }
        return nullptr;
    };
    auto copy = [](const ImageResource* r) -> Blob {
        if (!r) {
            return std::nullopt;
        }
        // Copies the bytes, because the resource is only a view into `file` and the result has to
        // stand on its own.
        return std::vector<uint8_t>(r->data.begin(), r->data.end());
    };
    if (const ImageResource* r = first(1005)) {
        meta.resolution = read_resolution(r->data);
    }
    meta.icc_profile = copy(first(1039));
    // Resource 1059 is used only when 1058 is absent.
    meta.exif = copy(first(1058) ? first(1058) : first(1059));
    meta.xmp = copy(first(1060));
    meta.iptc = copy(first(1028));
    // The limit is needed again here: read_image_resources never goes below kMinResourceLimit, so
    // a resource larger than max_metadata may have been kept.
    drop_oversized_metadata(meta, limits.max_metadata);

    // The sides are the reduced ones, which match the samples in the buffer, and not those of the
    // header.
    StillPixels pixels_out{std::move(buffer), out_w, out_h, alpha, mode->color};
    return DecodedStill{std::move(meta), std::move(pixels_out), StillFormat::Psd};
}

}  // namespace tavel_app::media::still::psd
