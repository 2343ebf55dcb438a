/*
 * Opens a HEIF file in memory and yields either the size of its primary picture or its pixels as
 * 16-bit RGBA. Both entry points go through open_primary, which sets up libheif, parses the bytes
 * and returns the context together with the picture's handle. Decoding then checks the announced
 * size, tightens libheif's own limit, decodes, checks the size that came out and widens each
 * sample to the full 16-bit range. libheif's objects are held by unique_ptr, so an early return
 * releases them. The caller's bytes are read in place and must stay valid during the call.
 */
#include "tavel_app/media/still/decode/heif_decoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "tavel_app/media/still/decode/still_decoding.h"
#include "tavel_app/media/still/downscale.h"

namespace tavel_app::media::still::decode {

namespace {

StillError no_codec() {
    return StillError::no_codec("HEIF");
}

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// Members are destroyed in reverse order, so the handle is released before the context it came
// from.
struct Primary {
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<heif_image_handle, HandleFree> handle;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The context over the bytes (which outlive it) and its primary picture's handle.
std::expected<Primary, StillError> open_primary(std::span<const uint8_t> bytes, const StillLimits& limits) {
    // libheif registers its decoders once per process; two threads must not do it at once.
    static std::once_flag started;
    std::call_once(started, [] { heif_init(nullptr); });
    Primary p;
    p.context.reset(heif_context_alloc());
    if (!p.context) {
        return std::unexpected(no_codec());
    }
    // libheif takes one limit for both sides, so the larger of the two is given. The limit has to
    // be set before the file is read in order to hold while it is parsed.
    uint32_t side = std::max(limits.max_width, limits.max_height);
    heif_context_set_maximum_image_size_limit(p.context.get(),
                                              static_cast<int>(std::min<uint32_t>(side, INT32_MAX)));
    if (heif_context_read_from_memory_without_copy(p.context.get(), bytes.data(), bytes.size(), nullptr)
            .code != heif_error_Ok) {
        return std::unexpected(no_codec());
    }
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(p.context.get(), &handle).code != heif_error_Ok || !handle) {
        return std::unexpected(no_codec());
    }
    p.handle.reset(handle);
    int w = heif_image_handle_get_width(handle), h = heif_image_handle_get_height(handle);
    // A negative size becomes 0, so that the conversion to unsigned cannot turn it into a huge
    // one.
    p.width = w > 0 ? static_cast<uint32_t>(w) : 0;
    p.height = h > 0 ? static_cast<uint32_t>(h) : 0;
    return p;
}

}  // namespace

// Parses the file's structure but decodes no picture. The size is returned without
// check_still_size, which is left to the caller.
std::expected<std::pair<uint32_t, uint32_t>, StillError> read_heif_size(std::span<const uint8_t> bytes,
                                                                        const StillLimits& limits) {
    auto primary = open_primary(bytes, limits);
    if (!primary) {
        return std::unexpected(primary.error());
    }
    return std::pair{primary->width, primary->height};
}

std::expected<StillPixels, StillError> decode_heif(std::span<const uint8_t> bytes,
                                                   const StillLimits& limits) {
    auto primary = open_primary(bytes, limits);
    if (!primary) {
        return std::unexpected(primary.error());
    }
    // This runs before the decoded bounds are tested, so a picture that fails both gets the error
    // of check_still_size.
    if (auto ok = check_still_size(primary->width, primary->height, limits); !ok) {
        return std::unexpected(ok.error());
    }
    // libheif decodes whole pictures only, so one beyond the decoded bounds is refused.
    if (!fits_decoded(primary->width, primary->height, limits)) {
        return std::unexpected(StillError::too_large(primary->width > limits.max_decoded_side ||
                                                             primary->height > limits.max_decoded_side
                                                         ? "one side is longer than allowed"
                                                         : "more pixels than allowed"));
    }
    // A grid or overlay picture is made at the size its own data gives, which need not be the size
    // checked above; libheif checks that size against its limit only, so the limit becomes the
    // decoded side bound now (libheif refuses a side at or above it).
    heif_context_set_maximum_image_size_limit(
        primary->context.get(),
        static_cast<int>(std::min<uint64_t>(uint64_t{limits.max_decoded_side} + 1, INT32_MAX)));
    int luma_bits = heif_image_handle_get_luma_bits_per_pixel(primary->handle.get());
    // More than 8 bits per sample asks libheif for two little-endian bytes per channel. Other
    // depths use one byte per channel.
    bool wide = luma_bits > 8;
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options) {
        return std::unexpected(no_codec());
    }
    options->ignore_transformations = 0;  // rotation and mirroring are applied by libheif
    heif_image* decoded = nullptr;
    heif_error result = heif_decode_image(
        primary->handle.get(), &decoded, heif_colorspace_RGB,
        wide ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RGBA, options.get());
    // Ownership is taken before the result is examined, so an image handed back along with an
    // error is still released.
    std::unique_ptr<heif_image, ImageFree> image(decoded);
    // This pair of codes is how libheif reports that the limit set above was exceeded, so it
    // becomes TooLarge and not NoCodec.
    if (result.code == heif_error_Memory_allocation_error &&
        result.subcode == heif_suberror_Security_limit_exceeded) {
        return std::unexpected(StillError::too_large("one side is longer than allowed"));
    }
    if (result.code != heif_error_Ok || !image) {
        return std::unexpected(no_codec());
    }
    int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
    // The sides are tested again because they may differ from the handle's. The sign tests come
    // before fits_decoded and the stride product. The stride must cover a full row, 8 bytes per
    // pixel when wide and 4 otherwise, or the loop below would read past the row. Between 1 and 16
    // bits, max is neither 0 nor above 65535.
    if (!plane || w <= 0 || h <= 0 || bits < 1 || bits > 16 || !fits_decoded(w, h, limits) ||
        stride < w * (wide ? 8 : 4)) {
        return std::unexpected(no_codec());
    }
    std::vector<uint16_t> samples(static_cast<size_t>(w) * h * 4);
    uint32_t max = (1u << bits) - 1;
    for (int y = 0; y < h; ++y) {
        // Rows are found by stride, since libheif may pad them; the output has no padding.
        const uint8_t* row = plane + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint16_t* out = samples.data() + static_cast<size_t>(y) * w * 4;
        for (int i = 0; i < w * 4; ++i) {
            // The low byte comes first, put together by hand so that the result does not depend on
            // the machine's byte order.
            uint32_t v = wide ? (row[2 * i] | (row[2 * i + 1] << 8)) : row[i];
            // Scales 0..max to 0..65535, rounded to nearest. With 10 bits, max is 1023 and 512
            // gives (512 * 65535 + 511) / 1023 = 32800. Clamping v keeps stray high bits out of
            // the result and the product within 32 bits: even 65535 * 65535 + 32767 fits.
            out[i] = static_cast<uint16_t>((std::min(v, max) * 65535u + max / 2) / max);
        }
    }
    StillPixels pixels;
    pixels.samples = SampleBuffer::u16(std::move(samples));
    pixels.width = static_cast<uint32_t>(w);
    pixels.height = static_cast<uint32_t>(h);
    pixels.alpha = 1;
    pixels.color = StillColor::Rgb;
    return pixels;
}

}  // namespace tavel_app::media::still::decode
