/*
 * Fades a picture by a people mask that a model computes from the picture itself. Control starts
 * in apply_people_cutout, which takes the shared file source and calls cut_out; that looks for a
 * cached mask and, on a miss, opens the model and runs compute_mask. There build_input resamples
 * the pixels to the model's size, and output_to_mask resamples the answer back to picture size as
 * one byte per pixel. apply_mask then multiplies the samples in place, once per strength. Failures
 * are logged or skipped and never reach the caller, so a picture without a mask stays as it was.
 * The mask cache and the file source are shared by the whole process, each behind its own mutex.
 */
#include "tavel_app/cutout/cutout.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "logging/log.h"
#include "tavel_app/media/picture/picture.h"

namespace tavel_app::cutout {
namespace {

constexpr std::string_view kTarget = "tavel_app::cutout";

// One task per row: rows are long enough that finer splitting only adds overhead.
template <typename Body>
void for_each_row(uint32_t rows, const Body& body) {
    tbb::parallel_for(
        tbb::blocked_range<uint32_t>(0, rows, 1),
        [&](const tbb::blocked_range<uint32_t>& range) {
            for (uint32_t y = range.begin(); y != range.end(); ++y) {
                body(y);
            }
        },
        tbb::simple_partitioner());
}

// Where output position i of `count` samples lies on a source of `source` samples.
struct Tap {
    uint32_t first = 0;
    uint32_t second = 0;
    // Weight of `second` in the blend; `first` gets 1 - fraction.
    float fraction = 0;
};

// Aligns sample centres rather than corners, hence the two halves. For 4 samples over a source of
// 2, i = 1 gives 1.5 * 2 / 4 - 0.5 = 0.25: first 0, second 1, fraction 0.25. i = 3 gives 1.25,
// clamped to 1: first and second are both 1, so the edge is repeated and nothing past it is read.
// `source` must be at least 1, since source - 1 would wrap.
Tap tap(uint32_t i, uint32_t count, uint32_t source) {
    float s = (static_cast<float>(i) + 0.5f) * static_cast<float>(source) / static_cast<float>(count) - 0.5f;
    s = std::clamp(s, 0.0f, static_cast<float>(source - 1));
    Tap t;
    t.first = static_cast<uint32_t>(std::floor(s));
    t.second = std::min(t.first + 1, source - 1);
    t.fraction = s - static_cast<float>(t.first);
    return t;
}

std::vector<Tap> taps(uint32_t count, uint32_t source) {
    std::vector<Tap> all(count);
    for (uint32_t i = 0; i < count; ++i) {
        all[i] = tap(i, count, source);
    }
    return all;
}

float coverage(bool sigmoid, float v) {
    if (sigmoid) {
        v = 1.0f / (1.0f + std::exp(-v));
    }
    // A NaN would pass through the clamp's comparisons and make the later conversion to uint8_t
    // undefined.
    if (!std::isfinite(v)) {
        return 0.0f;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

uint32_t rounded_side(float scaled) {
    float r = std::round(scaled);
    // Written as a negation so that NaN lands here too, along with zero and negative values.
    if (!(r > 0)) {
        return 0;
    }
    // As a float the literal becomes 4294967296, so every float below it fits uint32_t and the
    // cast stays defined.
    return r >= 4294967295.0f ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(r);
}

// Rounds up to the next multiple, and gives one whole multiple for a side of 0. The sum is done in
// 64 bits because side + multiple - 1 can exceed 32. `multiple` must not be zero.
uint32_t input_side(uint32_t side, uint32_t multiple) {
    uint64_t up = (static_cast<uint64_t>(side) + multiple - 1) / multiple * multiple;
    return static_cast<uint32_t>(std::max<uint64_t>(multiple, std::min<uint64_t>(up, std::numeric_limits<uint32_t>::max())));
}

// Strength sets how far the mask counts: at 0.5 a mask byte of 0 gives factor 0.5 and a byte of
// 255 gives 1, while at strength 0 the picture is unchanged. The fourth sample is scaled with the
// other three, so their ratios hold. The width must not be zero, because the row count divides by
// it.
void apply_mask(float strength, const CutoutMask& mask, raster_core::frame::LinearFrame& picture) {
    const float a = std::clamp(strength, 0.0f, 1.0f);
    // The shortest of the three lengths bounds the loop, so neither buffer is read past its end.
    const uint64_t pixels =
        std::min<uint64_t>({picture.width * picture.height, picture.pixels.size() / 4, mask.values.size()});
    const uint64_t width = picture.width;
    // Rounds up so a partial last row is still visited: 10 pixels at width 4 give 3 rows, the last
    // ending at pixel 10.
    const uint32_t rows = static_cast<uint32_t>((pixels + width - 1) / width);
    float* samples = picture.pixels.data();
    const uint8_t* m = mask.values.data();
    for_each_row(rows, [&](uint32_t y) {
        const uint64_t begin = static_cast<uint64_t>(y) * width;
        const uint64_t end = std::min(begin + width, pixels);
        for (uint64_t i = begin; i < end; ++i) {
            const float factor = a * static_cast<float>(m[i]) / 255.0f + (1.0f - a);
            float* p = samples + i * 4;
            p[0] *= factor;
            p[1] *= factor;
            p[2] *= factor;
            p[3] *= factor;
        }
    });
}

std::mutex source_lock;
// Hold source_lock while using the returned reference; the static's own initialisation is
// thread-safe, later reads and writes of it are not.
std::shared_ptr<PeopleFilesSource>& people_source() {
    static std::shared_ptr<PeopleFilesSource> source;
    return source;
}

}  // namespace

std::string to_string(const CutoutError& error) {
    switch (error.kind) {
        case CutoutError::Kind::Unavailable:
            return fmt::format("not available here: {}", error.text);
        case CutoutError::Kind::Model:
            return fmt::format("the model could not run: {}", error.text);
        case CutoutError::Kind::Input:
            return fmt::format("the input is not usable: {}", error.text);
    }
    // Reached only if kind holds a value outside the three cases.
    return error.text;
}

// Resamples the first out_width * out_height values to width x height; extra values are ignored.
std::expected<CutoutMask, CutoutError> output_to_mask(bool sigmoid, std::span<const float> values, uint32_t out_width,
                                                      uint32_t out_height, uint32_t width, uint32_t height) {
    if (values.size() < static_cast<uint64_t>(out_width) * out_height || out_width == 0 || out_height == 0) {
        return std::unexpected(CutoutError::of(CutoutError::Kind::Model, "the model answered with too little"));
    }
    CutoutMask mask;
    mask.width = width;
    mask.height = height;
    mask.values.assign(static_cast<size_t>(width) * height, 0);
    // Column positions are the same for each row, so they are worked out once and only read by the
    // parallel rows.
    const std::vector<Tap> columns = taps(width, out_width);
    for_each_row(height, [&](uint32_t y) {
        const Tap row = tap(y, height, out_height);
        const float* top = values.data() + static_cast<size_t>(row.first) * out_width;
        const float* bottom = values.data() + static_cast<size_t>(row.second) * out_width;
        uint8_t* out = mask.values.data() + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const Tap& c = columns[x];
            // Each neighbour becomes a coverage before blending, so one non-finite value counts as
            // 0 instead of spoiling the whole blend.
            const float q00 = coverage(sigmoid, top[c.first]);
            const float q01 = coverage(sigmoid, top[c.second]);
            const float q10 = coverage(sigmoid, bottom[c.first]);
            const float q11 = coverage(sigmoid, bottom[c.second]);
            // The added 0.5 turns the truncating cast into rounding: coverage 0.5 gives 128. Full
            // coverage gives 255.5, which the clamp brings back to 255.
            float m = ((q00 * (1 - c.fraction) + q01 * c.fraction) * (1 - row.fraction) +
                       (q10 * (1 - c.fraction) + q11 * c.fraction) * row.fraction) *
                          255.0f +
                      0.5f;
            out[x] = static_cast<uint8_t>(std::clamp(m, 0.0f, 255.0f));
        }
    });
    return mask;
}

std::expected<void, CutoutError> check_frame(uint64_t width, uint64_t height) {
    constexpr uint64_t kSide = 30'000;
    // The sides are tested before the product, so the multiplication cannot overflow. Both limits
    // matter: 20,000 x 20,000 passes, while 30,000 x 30,000 has allowed sides but too many pixels.
    if (width < 1 || width > kSide || height < 1 || height > kSide || width * height > 400'000'000) {
        return std::unexpected(CutoutError::of(CutoutError::Kind::Input, fmt::format("{} x {} pixels", width, height)));
    }
    return {};
}

// Scales the longer side to long_side, then rounds both sides up to the multiple. With long_side
// 1024 and multiple 32, a 1000 x 667 picture scales to 1024 x 683 and becomes 1024 x 704. The
// slight stretch needs no undoing, as output_to_mask maps the whole output onto the whole picture.
InputSize model_input_size(const CutoutConfig& config, uint32_t width, uint32_t height) {
    if (config.fixed_size == 1) {
        return {config.fixed_width, config.fixed_height};
    }
    // A multiple of 0 would divide by zero in input_side.
    const uint32_t multiple = std::max<uint32_t>(config.side_multiple, 1);
    const float scale = static_cast<float>(config.long_side) / static_cast<float>(std::max(width, height));
    const uint32_t w0 = rounded_side(scale * static_cast<float>(width));
    const uint32_t h0 = rounded_side(scale * static_cast<float>(height));
    return {input_side(w0, multiple), input_side(h0, multiple)};
}

// Returns three whole planes one after the other, not interleaved pixels. `bgra` must hold width *
// height * 4 bytes, which is not checked here; the fourth byte of a pixel is not used.
std::vector<float> build_input(const CutoutConfig& config, std::span<const uint8_t> bgra, uint32_t width,
                               uint32_t height, InputSize size) {
    const size_t plane = static_cast<size_t>(size.width) * size.height;
    std::vector<float> input(plane * 3);
    if (plane == 0) {
        return input;
    }
    const std::vector<Tap> columns = taps(size.width, width);
    // Planes 0, 1, 2 are red, green and blue, the order the people model was trained on.
    constexpr int kByteOfPlane[3] = {2, 1, 0};
    float scale[3];
    float offset[3];
    for (int p = 0; p < 3; ++p) {
        // Folds (v / 255 - mean) / deviation into one multiply and one subtract. With mean and
        // deviation 0.5, a byte of 255 gives 2 - 1 = 1 and a byte of 0 gives -1.
        scale[p] = 1.0f / (255.0f * config.deviation[p]);
        offset[p] = config.mean[p] / config.deviation[p];
    }
    const size_t stride = static_cast<size_t>(width) * 4;
    for_each_row(size.height, [&](uint32_t y) {
        const Tap row = tap(y, size.height, height);
        const uint8_t* top = bgra.data() + row.first * stride;
        const uint8_t* bottom = bgra.data() + row.second * stride;
        for (int p = 0; p < 3; ++p) {
            const int b = kByteOfPlane[p];
            float* out = input.data() + p * plane + static_cast<size_t>(y) * size.width;
            for (uint32_t x = 0; x < size.width; ++x) {
                const Tap& c = columns[x];
                const float b00 = top[c.first * 4 + b];
                const float b01 = top[c.second * 4 + b];
                const float b10 = bottom[c.first * 4 + b];
                const float b11 = bottom[c.second * 4 + b];
                const float v = (b00 * (1 - c.fraction) + b01 * c.fraction) * (1 - row.fraction) +
                                (b10 * (1 - c.fraction) + b11 * c.fraction) * row.fraction;
                out[x] = v * scale[p] - offset[p];
            }
        }
    });
    return input;
}

std::string shape_text(std::span<const int64_t> shape) {
    return fmt::format("[{}]", fmt::join(shape, ", "));
}

// The mask is built inside the callback, straight from the values the runner hands over, and comes
// back as the result of run.
std::expected<CutoutMask, CutoutError> compute_mask(ModelRunner& model, std::span<const uint8_t> bgra, uint32_t width,
                                                    uint32_t height) {
    const CutoutConfig& config = model.config();
    const InputSize size = model_input_size(config, width, height);
    std::vector<float> input = build_input(config, bgra, width, height, size);
    return model.run(input, size, [&](std::span<const float> values, std::span<const int64_t> shape)
                                      -> std::expected<CutoutMask, CutoutError> {
        const size_t rank = shape.size();
        constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
        // The rank test comes first because the others index from the end of the shape. The last
        // two dimensions are taken as height and width, so [1, 1, H, W] and [H, W] both work. The
        // upper bound keeps the casts to uint32_t lossless.
        if (rank < 2 || shape[rank - 1] < 1 || shape[rank - 2] < 1 || shape[rank - 1] > kMax || shape[rank - 2] > kMax) {
            return std::unexpected(
                CutoutError::of(CutoutError::Kind::Model, fmt::format("unexpected output shape {}", shape_text(shape))));
        }
        return output_to_mask(config.sigmoid != 0, values, static_cast<uint32_t>(shape[rank - 1]),
                              static_cast<uint32_t>(shape[rank - 2]), width, height);
    });
}

// A hit refreshes last_use, which store uses to choose what to evict. The returned pointer keeps
// the mask alive even if its entry is evicted afterwards.
std::shared_ptr<const CutoutMask> CutoutMaskCache::find(const MaskKey& key) {
    std::lock_guard guard(lock_);
    ++clock_;
    for (Entry& entry : entries_) {
        if (entry.key == key) {
            entry.last_use = clock_;
            return entry.mask;
        }
    }
    return nullptr;
}

void CutoutMaskCache::store(const MaskKey& key, std::shared_ptr<const CutoutMask> mask) {
    const uint64_t bytes = static_cast<uint64_t>(mask->width) * mask->height;
    std::lock_guard guard(lock_);
    ++clock_;
    // Drops the least recently used entries first. A mask larger than the whole budget empties the
    // cache and is then stored anyway.
    while (total_ + bytes > budget_ && !entries_.empty()) {
        auto oldest = std::ranges::min_element(entries_, {}, &Entry::last_use);
        total_ -= oldest->bytes;
        entries_.erase(oldest);
    }
    total_ += bytes;
    auto same = std::ranges::find(entries_, key, &Entry::key);
    // The key can already be present, since find and store lock separately and two threads may
    // compute the same mask. Replacing the entry and taking off its bytes keeps total_ equal to
    // the sum over the entries.
    if (same != entries_.end()) {
        total_ -= same->bytes;
        *same = Entry{key, std::move(mask), bytes, clock_};
    } else {
        entries_.push_back(Entry{key, std::move(mask), bytes, clock_});
    }
}

uint64_t CutoutMaskCache::total() const {
    std::lock_guard guard(lock_);
    return total_;
}

// Unlike find, this leaves last_use alone, so asking does not protect an entry from eviction.
bool CutoutMaskCache::contains(const MaskKey& key) const {
    std::lock_guard guard(lock_);
    return std::ranges::find(entries_, key, &Entry::key) != entries_.end();
}

size_t CutoutMaskCache::size() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

CutoutMaskCache& mask_cache() {
    static CutoutMaskCache cache;
    return cache;
}

// Calls already under way keep the source they copied. With a null source, cut_out can still apply
// masks that are in the cache.
void set_people_files_source(std::shared_ptr<PeopleFilesSource> source) {
    std::lock_guard guard(source_lock);
    people_source() = std::move(source);
}

// Strengths compound: two of 0.5 leave a pixel with mask byte 0 at a quarter of its value. A
// strength that gets no mask is skipped and the next one tries again.
void cut_out(PeopleFilesSource* source, const OpenModel& open, CutoutMaskCache& cache, uint64_t media,
             int64_t source_frame, std::span<const float> strengths, raster_core::frame::LinearFrame& picture) {
    using logging::Level;
    // apply_mask steps through the samples in fours and divides by the width.
    if (picture.width == 0 || picture.height == 0 || picture.channels != 4) {
        return;
    }
    // The size is part of the key because a mask fits only the dimensions it was made for.
    const MaskKey key{media, source_frame, picture.width, picture.height};
    // Every strength uses the mask of the picture as it came, even if the cache lets it go meanwhile.
    std::shared_ptr<const CutoutMask> made;
    for (float strength : strengths) {
        std::shared_ptr<const CutoutMask> mask = cache.find(key);
        if (!mask && made) {
            mask = made;
        }
        if (!mask) {
            if (!source || !source->installed()) {
                continue;
            }
            auto files = source->locate();
            if (!files) {
                logging::log(Level::Info, kTarget, "the people model is not usable: {}", files.error());
                continue;
            }
            // Locating worked but yielded no files, so the strength is skipped without a log line.
            if (!*files) {
                continue;
            }
            auto model = open(**files);
            if (!model) {
                logging::log(Level::Warn, kTarget, "the people model could not open: {}", to_string(model.error()));
                continue;
            }
            // Wrapping the steps in a lambda gives its early returns one place to be logged. The
            // frame check goes first, so the size products and the casts to uint32_t below it stay
            // in range.
            auto computed = [&]() -> std::expected<CutoutMask, CutoutError> {
                if (auto checked = check_frame(picture.width, picture.height); !checked) {
                    return std::unexpected(checked.error());
                }
                if (picture.pixels.size() / 4 < picture.width * picture.height) {
                    return std::unexpected(
                        CutoutError::of(CutoutError::Kind::Input, "the picture data is shorter than its size"));
                }
                const std::vector<uint8_t> bgra = media::picture::picture_to_bgra8(picture);
                if (bgra.size() / 4 < picture.width * picture.height) {
                    return std::unexpected(
                        CutoutError::of(CutoutError::Kind::Input, "the picture data is shorter than its size"));
                }
                return compute_mask(**model, bgra, static_cast<uint32_t>(picture.width),
                                    static_cast<uint32_t>(picture.height));
            }();
            if (!computed) {
                logging::log(Level::Warn, kTarget, "the people model failed on a frame: {}",
                             to_string(computed.error()));
                continue;
            }
            mask = std::make_shared<const CutoutMask>(std::move(*computed));
            cache.store(key, mask);
        }
        // From here on no strength runs the model, so it never sees a picture that is already
        // faded.
        made = mask;
        apply_mask(strength, *mask, picture);
    }
}

void apply_people_cutout(uint64_t media, int64_t source_frame, std::span<const float> strengths,
                         raster_core::frame::LinearFrame& picture) {
    std::shared_ptr<PeopleFilesSource> source;
    {
        // The lock covers only the copy, so a slow model run does not block
        // set_people_files_source. The copied pointer keeps the source alive until cut_out
        // returns.
        std::lock_guard guard(source_lock);
        source = people_source();
    }
    // Adapts PeopleModel::open to the ModelRunner interface, so cut_out does not depend on the
    // concrete model.
    OpenModel open = [](const PeopleFiles& files) -> std::expected<std::shared_ptr<ModelRunner>, CutoutError> {
        auto model = PeopleModel::open(files.model, files.runtime, CutoutConfig{});
        if (!model) {
            return std::unexpected(model.error());
        }
        return std::shared_ptr<ModelRunner>(std::move(*model));
    };
    cut_out(source.get(), open, mask_cache(), media, source_frame, strengths, picture);
}

}  // namespace tavel_app::cutout
