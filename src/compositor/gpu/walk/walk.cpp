/*
 * Turns a frame plan into one picture on the graphics card. render composites each layer over the
 * background, while an adjustment layer reworks the picture so far. An ordinary layer goes through
 * draw_layer_samples to draw_sample_with, which fetches the source, masks it, runs its effects and
 * lets transform place it on the canvas; nested plans and transitions re-enter render one level
 * deeper. Plans, uploaded pictures, rasters and transitions share one cache, while masks and
 * colour tables have their own. Recorded work may still read a colour table, so the device must
 * finish before one is destroyed.
 */
#include "compositor/gpu/walk/walk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "compositor/describe/describe.h"
#include "color-core/lut/cube_lut.h"
#include "compositor/frame/placement.h"
#include "compositor/mask/rasterise.h"
#include "hash/blake3.h"
#include "raster-core/blend/blend_mode.h"
#include "raster-core/blend/blur.h"

namespace compositor::gpu::walk {
namespace {

using model::FramePlan;
using model::PlanLayer;
using model::PlanSample;
namespace plan = model::plan;
using Row = std::array<float, 4>;

// The outermost plan is depth 0, so sixteen plans can be nested inside it; a seventeenth comes out
// transparent.
constexpr uint32_t kMaxDepth = 16;
constexpr uint64_t kMaxSide = 16'384;

// Compares sizes only, not channels. Callers skip a pass whose inputs differ and go on with the
// picture they already have.
bool same_size(const GpuFrame& a, const GpuFrame& b) { return a.width == b.width && a.height == b.height; }

// The letter before the numbers keeps a move and a line to the same point apart, so they give
// different mask keys.
void path_text(std::string& out, const mask::Path& path) {
    for (const mask::PathElement& e : path) {
        switch (e.kind) {
            case mask::PathElement::Kind::Move: fmt::format_to(std::back_inserter(out), "M {},{} ", e.points[0][0], e.points[0][1]); break;
            case mask::PathElement::Kind::Line: fmt::format_to(std::back_inserter(out), "L {},{} ", e.points[0][0], e.points[0][1]); break;
            case mask::PathElement::Kind::Cubic:
                fmt::format_to(std::back_inserter(out), "C {},{} {},{} {},{} ", e.points[0][0], e.points[0][1],
                               e.points[1][0], e.points[1][1], e.points[2][0], e.points[2][1]);
                break;
            case mask::PathElement::Kind::Close: out += "Z "; break;
        }
    }
}

}  // namespace

// As an example, a 4000 × 3000 mask counts 96,000,000 bytes, above kLargestStoredMask, while a 64
// × 48 one counts 24,576.
uint64_t image_bytes(const GpuFrame& frame) { return frame.width * frame.height * 8; }

// Writes each input as text with spaces between and hashes that. fmt prints a double with enough
// digits to read it back exactly, so two nearly equal maps still get different keys.
cache::Key mask_cache_key(uint64_t width, uint64_t height, const mask::Path& outline, const frame::Affine& map,
                          double expansion, double feather_sigma) {
    std::string text = fmt::format("{} {} ", width, height);
    path_text(text, outline);
    fmt::format_to(std::back_inserter(text), "{} {} {} {} {} {} {} {}", map[0], map[1], map[2], map[3], map[4], map[5],
                   expansion, feather_sigma);
    return hash::blake3(text);
}

// A hit also moves the entry to time t, which keeps it from being the next one insert throws out.
std::optional<GpuFrame> MaskCache::get(const cache::Key& key, uint64_t t) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    it->second.last_use = t;
    return it->second.image;
}

// Stores nothing when the image is too large or the key is present; a present entry keeps its
// image and its time.
void MaskCache::insert(const cache::Key& key, GpuFrame image, uint64_t t) {
    const uint64_t size = image_bytes(image);
    if (size > kLargestStoredMask || entries_.contains(key)) return;
    // Drops the least recently used entry until the new one fits. An accepted image is smaller
    // than the whole budget, so the loop ends at the latest when the cache is empty.
    while (!entries_.empty() && total_ + size > kMaskBudget) {
        auto oldest = entries_.begin();
        for (auto e = entries_.begin(); e != entries_.end(); ++e) {
            if (e->second.last_use < oldest->second.last_use) oldest = e;
        }
        // Must come before the erase, which invalidates the iterator. total_ has to stay the sum
        // of the stored sizes, or the budget test drifts.
        total_ -= oldest->second.size;
        entries_.erase(oldest);
    }
    entries_.emplace(key, Entry{std::move(image), size, t});
    total_ += size;
}

void MaskCache::clear() {
    entries_.clear();
    total_ = 0;
}

GpuCompositor::GpuCompositor(std::shared_ptr<const ::gpu::device::GpuDevice> device, cpu::CompositorParts parts)
    : backend::GpuCompositor(std::move(device)), parts_(std::move(parts)), cache_(cache::kDefaultBudget) {}

// Submits what is recorded and waits for it first, because those passes may still read the tables
// destroyed here.
GpuCompositor::~GpuCompositor() {
    flush();
    ::gpu::device::wait_device(device());
    for (auto& [id, table] : luts_) destroy(table);
}

// Loads on first use. The flag is separate from the pointer so that a missing loader or a null
// result is remembered and not tried again for each text.
cpu::FontCollection* GpuCompositor::fonts() {
    if (!fonts_loaded_) {
        fonts_ = parts_.rasterisers.load_fonts ? parts_.rasterisers.load_fonts() : nullptr;
        fonts_loaded_ = true;
    }
    return fonts_.get();
}

GpuFrame GpuCompositor::transparent(uint64_t width, uint64_t height) {
    const float none[4] = {0, 0, 0, 0};
    return blank(width, height, none);
}

// Plans are looked up whole by their content, so a nested plan used in several places is drawn
// once while it stays cached. The depth test comes first and its transparent result is not stored,
// so the cut-off never stands in for the plan's real picture.
GpuFrame GpuCompositor::render(const FramePlan& p, uint32_t depth) {
    if (depth > kMaxDepth) {
        return transparent(p.width, p.height);
    }
    const cache::Key key = describe::plan_cache_key(p);
    if (auto hit = cache_.get(key)) {
        return std::move(hit->frame);
    }
    const model::Colour background = p.background.value_or(model::Colour{});
    GpuFrame result = blank(p.width, p.height, background.data());
    for (const PlanLayer& layer : p.layers) {
        if (layer.adjustment) {
            result = draw_adjustment(layer, std::move(result), p.width, p.height, depth);
            continue;
        }
        if (auto drawn = draw_layer_samples(layer.samples, layer.matte.get(), p.width, p.height, depth)) {
            // A drawing of another size leaves the picture as it was and the walk goes on with the
            // next layer.
            if (same_size(*drawn, result)) {
                const GpuFrame inputs[2] = {result, *drawn};
                // As the processor walk reads it: a number past the last mode is normal.
                using raster_core::blend::BlendMode;
                const BlendMode known = BlendMode::from_number(layer.blend).value_or(BlendMode::Normal);
                const Row mode{float(known.number()), 0, 0, 0};
                result = run_pass("fs_composite", p.width, p.height, inputs, std::span(&mode, 1));
            }
        }
    }
    cache_.insert(key, PlacedImage{result, 0, 0, 1}, image_bytes(result));
    return result;
}

// Uses only the first sample. Its effects run on a copy of the whole picture so far, and fs_mix
// then blends original and processed by opacity and coverage, so the layer's shape limits where
// the effects show.
GpuFrame GpuCompositor::draw_adjustment(const PlanLayer& layer, GpuFrame result, uint64_t width, uint64_t height,
                                        uint32_t depth) {
    if (layer.samples.empty()) return result;
    const PlanSample& s = layer.samples.front();
    // Written as a negated comparison so that an opacity that is not a number also leaves the
    // picture unchanged.
    if (s.effects.empty() || !(s.opacity > 0.0f)) return result;
    std::optional<GpuFrame> coverage;
    if (!std::holds_alternative<plan::None>(s.source)) {
        // Drawn at full opacity and without effects: the opacity enters once, in fs_mix below, and
        // the effects belong to the picture underneath.
        coverage = draw_sample_with(s, width, height, depth, false, 1.0f);
    } else if (!s.masks.empty() || layer.matte) {
        const float white[4] = {1, 1, 1, 1};
        coverage = blank(width, height, white);
        if (!s.masks.empty()) {
            // The square root of the area factor gives one length scale for feather and expansion.
            // A matrix {2, 0, 0, 2, …} has determinant 4 and so scale 2; a value that is not
            // finite becomes 0, which means no feather and no expansion.
            const double det = std::sqrt(std::fabs(s.matrix[0] * s.matrix[3] - s.matrix[1] * s.matrix[2]));
            const GpuFrame m = draw_masks(s.masks, width, height, s.matrix, std::isfinite(det) ? det : 0.0);
            if (same_size(m, *coverage)) {
                const GpuFrame inputs[2] = {*coverage, m};
                coverage = run_pass("fs_apply_mask", width, height, inputs, {});
            }
        }
    }
    if (coverage && layer.matte) {
        std::optional<GpuFrame> m =
            draw_layer_samples(layer.matte->layer.samples, layer.matte->layer.matte.get(), width, height, depth);
        if (!m) m = transparent(width, height);
        if (same_size(*m, *coverage)) {
            const GpuFrame inputs[2] = {*coverage, *m};
            const Row mode{float(layer.matte->mode), 0, 0, 0};
            coverage = run_pass("fs_matte", width, height, inputs, std::span(&mode, 1));
        }
    }
    GpuFrame processed = result;
    // The effects see the canvas itself, at origin 0 and scale 1, and no margin is added around it
    // as there is for a layer's own effects.
    const cpu::EffectContext whole{0, 0, 0, 0, 0, 0, 1};
    for (const effects::EffectOp& op : s.effects) apply_effect(processed, op, whole);
    if (!same_size(processed, result)) return result;
    std::vector<GpuFrame> inputs{result, processed};
    if (coverage) inputs.push_back(*coverage);
    // The second number tells the pass whether a third input was bound; without coverage the mix
    // applies to the whole canvas.
    const Row mix{s.opacity, coverage ? 1.0f : 0.0f, 0, 0};
    return run_pass("fs_mix", width, height, inputs, std::span(&mix, 1));
}

// Gives nothing for a layer without samples, which lets render skip the composite. The matte is
// applied once, after the samples are added up, and its layer may carry a matte of its own, which
// the recursion handles.
std::optional<GpuFrame> GpuCompositor::draw_layer_samples(std::span<const PlanSample> samples, const model::Matte* matte,
                                                          uint64_t width, uint64_t height, uint32_t depth) {
    if (samples.empty()) return std::nullopt;
    GpuFrame out;
    if (samples.size() == 1) {
        out = draw_sample(samples.front(), width, height, depth);
    } else {
        // Sixteen motion-blur samples add up with a weight of 0.0625 each, starting from a
        // transparent picture, so the sum is their average.
        const float weight = 1.0f / static_cast<float>(samples.size());
        out = transparent(width, height);
        for (const PlanSample& s : samples) {
            const GpuFrame drawn = draw_sample(s, width, height, depth);
            if (!same_size(drawn, out)) continue;
            const GpuFrame inputs[2] = {out, drawn};
            const Row w{weight, 0, 0, 0};
            out = run_pass("fs_accumulate", width, height, inputs, std::span(&w, 1));
        }
    }
    if (matte != nullptr) {
        std::optional<GpuFrame> m = draw_layer_samples(matte->layer.samples, matte->layer.matte.get(), width, height, depth);
        // An empty matte counts as a transparent picture, so the matte pass still runs with its
        // mode.
        if (!m) m = transparent(width, height);
        if (same_size(*m, out)) {
            const GpuFrame inputs[2] = {out, *m};
            const Row mode{float(matte->mode), 0, 0, 0};
            out = run_pass("fs_matte", width, height, inputs, std::span(&mode, 1));
        }
    }
    return out;
}

GpuFrame GpuCompositor::draw_sample(const PlanSample& sample, uint64_t width, uint64_t height, uint32_t depth) {
    return draw_sample_with(sample, width, height, depth, true, sample.opacity);
}

// Returns the picture with its origin in layer units and its scale in pixels per layer unit.
// Nothing comes back for an absent source, a solid whose side is 0 or above kMaxSide, or a raster
// that could not be made.
std::optional<PlacedImage> GpuCompositor::draw_source(const model::LayerSource& source, uint32_t depth) {
    return std::visit(
        [&](const auto& s) -> std::optional<PlacedImage> {
            using S = std::remove_cvref_t<decltype(s)>;
            if constexpr (std::is_same_v<S, plan::None>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<S, plan::Solid>) {
                if (s.width == 0 || s.width > kMaxSide || s.height == 0 || s.height > kMaxSide) return std::nullopt;
                return PlacedImage{blank(s.width, s.height, s.color.data()), 0, 0, 1};
            } else if constexpr (std::is_same_v<S, plan::Pixels>) {
                if (!s.picture) return std::nullopt;
                // A picture 1920 pixels wide that stands for a width of 3840 gets scale 0.5.
                const double scale = s.width > 0 ? static_cast<double>(s.picture->width) / s.width : 1.0;
                const cache::Key key = describe::pixels_cache_key(s.id);
                if (auto hit = cache_.get(key)) {
                    // The key holds only the picture's id, so the same upload can serve samples
                    // that give it different widths; the stored scale must be replaced by this
                    // sample's.
                    hit->scale = scale;
                    return hit;
                }
                GpuFrame up = upload(*s.picture);
                cache_.insert(key, PlacedImage{up, 0, 0, scale}, image_bytes(up));
                return PlacedImage{std::move(up), 0, 0, scale};
            } else if constexpr (std::is_same_v<S, plan::Comp>) {
                return PlacedImage{render(*s.plan, depth + 1), 0, 0, 1};
            } else {
                constexpr bool is_transition = std::is_same_v<S, plan::Transition>;
                // The prefix keeps the keys of transitions and rasters apart in the one cache they
                // share.
                const cache::Key key = describe::source_cache_key(is_transition ? "transition" : "raster", source);
                if (auto hit = cache_.get(key)) return hit;
                std::optional<PlacedImage> drawn;
                if constexpr (is_transition) {
                    GpuFrame from = render(*s.from, depth + 1);
                    GpuFrame to = render(*s.to, depth + 1);
                    // fs_transition reads both pictures at one size; when they differ or are
                    // empty, the outgoing picture is shown alone.
                    if (same_size(from, to) && from.width > 0 && from.height > 0) {
                        drawn = PlacedImage{transition(s.transition, s.progress, from, to), 0, 0, 1};
                    } else {
                        drawn = PlacedImage{std::move(from), 0, 0, 1};
                    }
                } else {
                    std::optional<cache::PlacedFrame> raster;
                    if constexpr (std::is_same_v<S, plan::Text>) {
                        raster = parts_.rasterisers.text ? parts_.rasterisers.text(s, fonts()) : std::nullopt;
                    } else {
                        raster = parts_.rasterisers.shapes ? parts_.rasterisers.shapes(s, fonts()) : std::nullopt;
                    }
                    // Leaves before the insert, so a failed raster is not cached and the next
                    // frame tries it again.
                    if (!raster || !raster->frame) return std::nullopt;
                    drawn = PlacedImage{upload(*raster->frame), raster->origin_x, raster->origin_y, raster->scale};
                }
                cache_.insert(key, *drawn, image_bytes(drawn->frame));
                return drawn;
            }
        },
        source);
}

// Packs the settings into two rows for fs_transition. The first holds kind, progress and size; the
// second depends on the kind and stays zero for kinds without numbers of their own.
GpuFrame GpuCompositor::transition(const model::CompositeTransition& t, float progress, const GpuFrame& from,
                                   const GpuFrame& to) {
    const float p = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    const float w = float(from.width), h = float(from.height);
    Row rows[2] = {{float(t.kind), p, w, h}, {0, 0, 0, 0}};
    switch (t.kind) {
        case model::TransitionKind::DipToColor: {
            // The sRGB curve to linear light, since the pictures are blended in linear values: 0.9
            // becomes about 0.787 and 0.3 about 0.073.
            const auto decode = [](double v) {
                return v <= 0.04045 ? float(v / 12.92) : std::pow((float(v) + 0.055f) / 1.055f, 2.4f);
            };
            const float alpha = std::clamp(float(t.values[3]), 0.0f, 1.0f);
            // This is 1 for an alpha of 0.000001 or more and 0 for alpha 0, without dividing by
            // zero. The dip colour is therefore used at full strength, or is black when its alpha
            // is 0.
            const float k = alpha / std::fmax(alpha, 0.000001f);
            rows[1] = {decode(t.values[0]) * k, decode(t.values[1]) * k, decode(t.values[2]) * k, 1.0f};
            break;
        }
        case model::TransitionKind::Wipe: {
            const auto theta = float(t.values[0] * 0.017453292519943295);
            const float ws = std::sin(theta), wc = std::cos(theta);
            const float wf = std::fmax(float(t.values[1]), 0.0f);
            // The four corners measured along the wipe direction. Angles past 90 degrees make some
            // of them negative, so the smallest and largest must be searched for.
            const float corners[4] = {0.0f, w * wc, h * ws, w * wc + h * ws};
            const float lo = *std::min_element(corners, corners + 4), hi = *std::max_element(corners, corners + 4);
            // The edge runs from lo − wf to hi + wf, so the soft band lies outside the picture at
            // both ends. For 256 × 144 at 30 degrees, feather 12 and progress 0.3 it stands at
            // 317.7 × 0.3 − 12, about 83.3.
            rows[1] = {wc, ws, (2.0f * wf + (hi - lo)) * p + (lo - wf), wf};
            break;
        }
        case model::TransitionKind::Push:
        case model::TransitionKind::Slide: {
            float dx = 0, dy = 0;
            switch (t.direction) {
                case model::TransitionDirection::Left: dx = -1; break;
                case model::TransitionDirection::Right: dx = 1; break;
                case model::TransitionDirection::Up: dy = -1; break;
                case model::TransitionDirection::Down: dy = 1; break;
            }
            rows[1] = {dx, dy, dx != 0 ? w : h, 0};
            break;
        }
        case model::TransitionKind::Iris: {
            const float f = std::fmax(float(t.values[0]), 0.0f);
            // The radius ends at half the diagonal plus the feather, past the corners. For 256 ×
            // 144 with feather 8 and progress 0.3 it is about 154.9 × 0.3 = 46.5.
            rows[1] = {f, (std::sqrt(w * w + h * h) * 0.5f + f) * p, 0, 0};
            break;
        }
        default: break;
    }
    const GpuFrame inputs[2] = {from, to};
    return run_pass("fs_transition", from.width, from.height, inputs, rows);
}

// Makes or fetches an image for each mask, then folds them in list order into one coverage
// picture. Order matters, since each mode acts on what the earlier masks left.
GpuFrame GpuCompositor::draw_masks(std::span<const animation::Mask> masks, uint64_t width, uint64_t height,
                                   const frame::Affine& map, double scale) {
    struct Drawn {
        GpuFrame image;
        const animation::Mask* mask;
    };
    std::vector<Drawn> drawn;
    for (const animation::Mask& m : masks) {
        const mask::Path path = mask::checked_mask_path(mask::mask_to_path(m.vertices, m.closed), map);
        const double expansion = static_cast<double>(m.expansion) * scale;
        // Half the feather in target pixels: a feather of 6 at scale 1 gives sigma 3.
        const double sigma = static_cast<double>(m.feather) * scale * 0.5;
        const uint64_t t = masks_.next_use();
        const cache::Key key = mask_cache_key(width, height, mask::mapped(path, map), map, expansion, sigma);
        std::optional<GpuFrame> image = masks_.get(key, t);
        if (!image) {
            image = upload(mask::rasterise_path(width, height, path, map, expansion));
            // 2^-150 is half the smallest float, so a sigma above it does not turn to zero when
            // narrowed.
            if (sigma > 0x1p-150) image = gaussian_blur(*image, static_cast<float>(sigma));
            masks_.insert(key, *image, t);
        }
        drawn.push_back({std::move(*image), &m});
    }
    // Add and Difference build up from nothing, while other first modes need something to cut
    // from. A list that starts with Subtract therefore begins with full coverage, as does an empty
    // list.
    const bool from_zero = !masks.empty() && (masks.front().mode == animation::MaskMode::Add ||
                                              masks.front().mode == animation::MaskMode::Difference);
    const float start[4] = {from_zero ? 0.0f : 1.0f, from_zero ? 0.0f : 1.0f, from_zero ? 0.0f : 1.0f,
                            from_zero ? 0.0f : 1.0f};
    GpuFrame running = blank(width, height, start);
    for (const Drawn& d : drawn) {
        if (d.image.width != width || d.image.height != height) continue;
        const GpuFrame inputs[2] = {running, d.image};
        const Row row{float(d.mask->mode), d.mask->inverted ? 1.0f : 0.0f, d.mask->opacity, 0};
        running = run_pass("fs_mask", width, height, inputs, std::span(&row, 1));
        running.channels = 4;
    }
    return running;
}

GpuFrame GpuCompositor::gaussian_blur(const GpuFrame& frame, float sigma) {
    if (!(sigma >= 0.3f) || frame.width == 0 || frame.height == 0) return frame;
    if (sigma <= 8.0f) {
        // The kernel reaches three sigmas to each side, so sigma 3 reads 9 pixels each way and
        // sigma 8 reads 24. A Gaussian separates, so one pass across and one down equal the full
        // square kernel.
        const float r = std::ceil(3.0f * sigma);
        const Row across{sigma, r, 1, 0};
        GpuFrame once = run_pass("fs_gauss", frame.width, frame.height, std::span(&frame, 1), std::span(&across, 1));
        const Row down{sigma, r, 0, 1};
        return run_pass("fs_gauss", frame.width, frame.height, std::span(&once, 1), std::span(&down, 1));
    }
    GpuFrame out = frame;
    for (const uint32_t r : raster_core::blend::gaussian_box_radii(sigma)) {
        if (r < 1) continue;
        out = box_blur_pass(out, r, true);
        out = box_blur_pass(out, r, false);
    }
    return out;
}

// Masks come before effects, so a blur also softens the masked edge and a shadow follows the
// masked shape. The border for the effects is added after masking, and transform runs last on the
// padded picture.
GpuFrame GpuCompositor::draw_sample_with(const PlanSample& sample, uint64_t width, uint64_t height, uint32_t depth,
                                         bool with_effects, float opacity) {
    std::optional<PlacedImage> placed = draw_source(sample.source, depth);
    if (!placed || !placed->frame.image || placed->frame.channels != 4) return transparent(width, height);
    GpuFrame picture = std::move(placed->frame);
    const double s = placed->scale;
    double ox = placed->origin_x;
    double oy = placed->origin_y;
    if (!sample.masks.empty()) {
        // The masks are in layer units, so the map takes off the origin and then scales. With
        // origin −5 and scale 2, layer x 10 falls on pixel 30.
        const GpuFrame m = draw_masks(sample.masks, picture.width, picture.height, {s, 0, 0, s, -ox * s, -oy * s}, s);
        if (same_size(m, picture)) {
            const GpuFrame inputs[2] = {picture, m};
            picture = run_pass("fs_apply_mask", picture.width, picture.height, inputs, {});
        }
    }
    if (with_effects && !sample.effects.empty()) {
        cpu::EffectContext ctx{ox, oy, static_cast<double>(picture.width) / s, static_cast<double>(picture.height) / s,
                               ox, oy, s};
        uint64_t margins = 0;
        for (const effects::EffectOp& op : sample.effects) {
            // The margins are summed because each effect can spread what the one before it spread.
            // The sum stops at the largest value instead of wrapping round to a small one.
            const uint64_t m = cpu::effect_kernel_of(parts_.kernels, op).margin(op, ctx);
            margins = m > std::numeric_limits<uint64_t>::max() - margins ? std::numeric_limits<uint64_t>::max()
                                                                         : margins + m;
        }
        const uint64_t pad = std::min(margins, cpu::effect_border_limit(picture.width, picture.height));
        if (pad > 0) {
            const Row n{float(pad), 0, 0, 0};
            picture = run_pass("fs_offset", picture.width + 2 * pad, picture.height + 2 * pad, std::span(&picture, 1),
                               std::span(&n, 1));
            // The origin moves back by the border in layer units, so the content stays in place: a
            // pad of 12 at scale 2 moves it by 6. In the context only the frame position follows,
            // and the other fields keep the unpadded picture.
            ox -= static_cast<double>(pad) / s;
            oy -= static_cast<double>(pad) / s;
            ctx.frame_x = ox;
            ctx.frame_y = oy;
        }
        for (const effects::EffectOp& op : sample.effects) apply_effect(picture, op, ctx);
    }
    const auto& [a, b, c, d, e, f] = sample.matrix;
    // Joins pixel to layer (divide by s, add the origin) with layer to canvas. With scale 2,
    // origin −6 and a shift of 20, pixel 12 is layer 0 and lands on canvas 20.
    return transform(picture, width, height, {a / s, b / s, c / s, d / s, a * ox + c * oy + e, b * ox + d * oy + f},
                     opacity);
}

// Large reductions are done first by the shrink steps, and shrink.map then places the smaller
// picture. fs_transform works backwards from the canvas, so the map must have an inverse; a nearly
// zero determinant gives a transparent picture.
GpuFrame GpuCompositor::transform(const GpuFrame& source, uint64_t width, uint64_t height, frame::Affine map,
                                  float opacity) {
    double det = map[0] * map[3] - map[1] * map[2];
    if (source.width == 0 || source.height == 0 || width == 0 || height == 0 || !(opacity > 0.0f) ||
        !std::isfinite(det) || std::fabs(det) < 1e-12) {
        return transparent(width, height);
    }
    // The processor's filtering, step for step.
    const frame::ShrinkPlan shrink = frame::plan_shrink(map, source.width, source.height);
    GpuFrame picture = source;
    for (const frame::ShrinkStep& step : shrink.steps) {
        using Kind = frame::ShrinkStep::Kind;
        const bool x = step.kind == Kind::Half || step.kind == Kind::HalfX || step.kind == Kind::BlurX ||
                       step.kind == Kind::ResampleX;
        const bool y = step.kind == Kind::Half || step.kind == Kind::HalfY || step.kind == Kind::BlurY ||
                       step.kind == Kind::ResampleY;
        if (step.kind != Kind::Half && step.kind != Kind::HalfX && step.kind != Kind::HalfY) {
            // Each output pixel's first source pixel, its count of weights and the weights.
            const frame::AxisFilter filter = frame::step_filter(step, x ? picture.width : picture.height);
            // Each output pixel takes one fixed-length record, its first source pixel, its count
            // and then taps weights, so the shader finds record k at k × stride.
            const uint32_t stride = filter.taps + 2;
            std::vector<float> cells;
            cells.reserve(filter.cells.size() * stride);
            for (size_t k = 0; k < filter.cells.size(); ++k) {
                cells.push_back(static_cast<float>(filter.cells[k].first));
                cells.push_back(static_cast<float>(filter.cells[k].count));
                cells.insert(cells.end(),
                             filter.weights.begin() + static_cast<std::ptrdiff_t>(k * filter.taps),
                             filter.weights.begin() + static_cast<std::ptrdiff_t>((k + 1) * filter.taps));
            }
            const Row along{x ? 1.0f : 0.0f, static_cast<float>(stride), 0, 0};
            picture = run_pass("fs_filter_axis", x ? filter.cells.size() : picture.width,
                               y ? filter.cells.size() : picture.height, std::span(&picture, 1), std::span(&along, 1),
                               pass_table(cells));
        } else {
            const Row pairs{x ? 1.0f : 0.0f, y ? 1.0f : 0.0f, 0, 0};
            // Rounds up so that an odd last column or row is kept: 75 pixels become 38.
            picture = run_pass("fs_half", x ? (picture.width + 1) / 2 : picture.width,
                               y ? (picture.height + 1) / 2 : picture.height, std::span(&picture, 1),
                               std::span(&pairs, 1));
        }
    }
    // The picture has changed size, so the inverse must come from the remaining map and not from
    // the one passed in.
    map = shrink.map;
    det = map[0] * map[3] - map[1] * map[2];
    // A pure shift by whole pixels, such as {1, 0, 0, 1, 17, −9}, needs no filtering and copies
    // pixels exactly.
    const bool nearest = map[0] == 1 && map[1] == 0 && map[2] == 0 && map[3] == 1 && map[4] == std::floor(map[4]) &&
                         map[5] == std::floor(map[5]);
    // The canvas pixel centre back to the picture.
    const double ia = map[3] / det, ib = -map[1] / det, ic = -map[2] / det, id = map[0] / det;
    // The inverse's shift: for {2, 0, 0, 2, 10, 4} it is −5 and −2, so canvas x 30 reads picture x
    // 10. It is worked out in double and narrowed only for the shader.
    const double ie = -(ia * map[4] + ic * map[5]), jf = -(ib * map[4] + id * map[5]);
    const Row rows[2] = {{float(ia), float(ib), float(ic), float(id)}, {float(ie), float(jf), opacity, nearest ? 1.0f : 0.0f}};
    GpuFrame out = run_pass("fs_transform", width, height, std::span(&picture, 1), rows);
    out.channels = 4;
    return out;
}

// Looks up by id alone, so a known id needs no table in its settings. The buffer stays owned by
// luts_ and the handle ends when the cache is emptied, so callers should ask again for each use.
VkBuffer GpuCompositor::lut_table(const effects::LutSettings& lut) {
    if (auto it = luts_.find(lut.id); it != luts_.end()) return it->second.buffer;
    if (!lut.table) return VK_NULL_HANDLE;
    if (luts_.size() >= kLutTables) {
        // Work already recorded may still read the tables.
        flush();
        ::gpu::device::wait_device(device());
        for (auto& [id, table] : luts_) destroy(table);
        luts_.clear();
    }
    const std::vector<float> values = lut.table->to_gpu_table();
    // At least 16 bytes, because Vulkan does not allow a buffer of size zero.
    std::optional<HostBuffer> made =
        make_host_buffer(std::max<uint64_t>(values.size() * 4, 16), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, "compositor table");
    if (!made) return VK_NULL_HANDLE;
    void* mapped = nullptr;
    if (!check(vkMapMemory(device().handle(), made->memory, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory")) {
        destroy(*made);
        return VK_NULL_HANDLE;
    }
    std::copy(values.begin(), values.end(), static_cast<float*>(mapped));
    vkUnmapMemory(device().handle(), made->memory);
    // Only a filled buffer gets here; after a failure nothing is stored and a later call tries
    // again.
    luts_.emplace(lut.id, *made);
    return made->buffer;
}

void GpuCompositor::apply_effect(GpuFrame& image, const effects::EffectOp& effect, const cpu::EffectContext& context) {
    if (image.width == 0 || image.height == 0) return;
    if (std::optional<GpuFrame> done = effect_passes(image, effect, context)) {
        image = std::move(*done);
        return;
    }
    // Its table could not be made: the frame is not what the processor would draw.
    fail(fmt::format("the {} effect could not be drawn on the graphics card", effects::kind_name(effect.kind())));
}

}  // namespace compositor::gpu::walk
