/*
 * Builds, once per process, the table that maps an effect kind to the two functions run for it:
 * one answers a margin, the other changes a picture in place. The kernels take their own settings
 * types, while the table needs one common signature, so small templates wrap each kernel in a
 * lambda that pulls its settings out of the generic EffectOp. Kernels that take no context pass
 * through a further adapter first. The finished table is checked for gaps before anyone sees it,
 * and callers then share it by const reference, looking kernels up by the kind's numeric value.
 */
#include "compositor/kernels/dispatch/kernel_table.h"

#include <utility>

#include "common/fatal.h"
#include "compositor/kernels/blur/blur_kernels.h"
#include "compositor/kernels/distort/distort.h"
#include "compositor/kernels/generate/generate.h"
#include "compositor/kernels/grade/grade.h"
#include "compositor/kernels/refine/refine.h"
#include "compositor/kernels/reveal/wipe.h"
#include "compositor/kernels/stylize/blocks.h"
#include "compositor/kernels/stylize/looks.h"

namespace compositor::kernels::dispatch {
namespace {

using cpu::EffectContext;
using cpu::EffectKernel;
using cpu::EffectKernelTable;
using effects::EffectKind;
using effects::EffectOp;
using raster_core::frame::LinearFrame;

// The margin of kinds registered without a margin function of their own, such as Sharpen or Twirl.
// It is a real function rather than an empty slot because build() rejects an entry whose margin is
// missing.
std::uint64_t no_margin(const EffectOp&, const EffectContext&) { return 0; }

// The kind's settings record handed to apply(settings, picture, context) and, when given,
// margin(settings, context). The table is built from the kind order, so a settings record of
// another kind never reaches these.
template <typename Settings, typename Apply>
EffectKernel kernel(Apply apply) {
    // The order in the braces matters: margin first, then apply. The function is captured by value
    // since the lambda outlives this call inside the table.
    return {no_margin, [apply](const EffectOp& op, LinearFrame& picture, const EffectContext& ctx) {
                // The result of get_if is dereferenced without a test, so the Settings named at
                // registration must be the record that an op of that kind holds. The compiler
                // cannot check this pairing: Settings is spelled out by hand and is not tied to
                // the EffectKind beside it.
                apply(*op.get_if<Settings>(), picture, ctx);
            }};
}

// Chosen over the form above by the second argument. For Blur, the one-argument form first yields
// no_margin with apply_blur, then the margin is replaced by blur_margin and apply stays as it was.
template <typename Settings, typename Apply, typename Margin>
EffectKernel kernel(Apply apply, Margin margin) {
    EffectKernel k = kernel<Settings>(apply);
    // The margin function gets no picture, so its answer can rest only on the settings and the
    // context. The same rule on matching Settings holds here as for apply.
    k.margin = [margin](const EffectOp& op, const EffectContext& ctx) { return margin(*op.get_if<Settings>(), ctx); };
    return k;
}

// Adapters for the kernels that need no context.
template <typename Settings, void (*F)(const Settings&, LinearFrame&)>
void without_context(const Settings& s, LinearFrame& f, const EffectContext&) {
    // F is a template argument, not a captured value, so each instance is a plain function with
    // the three parameters that kernel() calls.
    F(s, f);
}

// Registers one kernel per kind, then verifies the whole table. A new effect kind needs its own
// set line here, with a margin function if its margin is not zero.
EffectKernelTable build() {
    using namespace effects;
    EffectKernelTable t;
    // The slot is the enumerator's numeric value, so the order of the calls below does not matter.
    // Setting a kind twice keeps the last kernel, and the check at the end would not notice.
    const auto set = [&t](EffectKind kind, EffectKernel k) { t[static_cast<std::size_t>(kind)] = std::move(k); };
    set(EffectKind::Blur, kernel<BlurSettings>(blur::apply_blur, blur::blur_margin));
    set(EffectKind::DirectionalBlur, kernel<DirectionalBlurSettings>(blur::apply_directional_blur, blur::directional_blur_margin));
    set(EffectKind::ColorCorrect, kernel<ColorCorrectSettings>(without_context<ColorCorrectSettings, grade::apply_color_correct>));
    set(EffectKind::Levels, kernel<LevelsSettings>(without_context<LevelsSettings, grade::apply_levels>));
    set(EffectKind::Curves, kernel<CurvesSettings>(without_context<CurvesSettings, grade::apply_curves>));
    set(EffectKind::DropShadow, kernel<DropShadowSettings>(blur::apply_drop_shadow, blur::drop_shadow_margin));
    set(EffectKind::Glow, kernel<GlowSettings>(blur::apply_glow, blur::glow_margin));
    set(EffectKind::Sharpen, kernel<SharpenSettings>(blur::apply_sharpen));
    set(EffectKind::ChromaKey, kernel<ChromaKeySettings>(without_context<ChromaKeySettings, grade::apply_chroma_key>));
    set(EffectKind::Lut, kernel<LutSettings>(without_context<LutSettings, grade::apply_lut>));
    set(EffectKind::Fill, kernel<FillSettings>(without_context<FillSettings, stylize::apply_fill>));
    set(EffectKind::Mosaic, kernel<MosaicSettings>(stylize::apply_mosaic));
    set(EffectKind::Posterize, kernel<PosterizeSettings>(without_context<PosterizeSettings, stylize::apply_posterize>));
    set(EffectKind::FindEdges, kernel<FindEdgesSettings>(without_context<FindEdgesSettings, stylize::apply_find_edges>));
    set(EffectKind::Noise, kernel<NoiseSettings>(without_context<NoiseSettings, stylize::apply_noise>));
    set(EffectKind::BlackWhite, kernel<BlackWhiteSettings>(without_context<BlackWhiteSettings, stylize::apply_black_white>));
    set(EffectKind::Sepia, kernel<SepiaSettings>(without_context<SepiaSettings, stylize::apply_sepia>));
    set(EffectKind::Invert, kernel<InvertSettings>(without_context<InvertSettings, stylize::apply_invert>));
    set(EffectKind::Colorize, kernel<ColorizeSettings>(without_context<ColorizeSettings, stylize::apply_colorize>));
    set(EffectKind::LumaKey, kernel<LumaKeySettings>(without_context<LumaKeySettings, stylize::apply_luma_key>));
    set(EffectKind::Twirl, kernel<TwirlSettings>(distort::apply_twirl));
    set(EffectKind::Bulge, kernel<BulgeSettings>(distort::apply_bulge));
    set(EffectKind::Mirror, kernel<MirrorSettings>(distort::apply_mirror));
    set(EffectKind::Vignette, kernel<VignetteSettings>(stylize::apply_vignette));
    set(EffectKind::Letterbox, kernel<LetterboxSettings>(stylize::apply_letterbox));
    set(EffectKind::BlurArea, kernel<BlurAreaSettings>(stylize::apply_blur_area));
    set(EffectKind::Tone, kernel<ToneSettings>(without_context<ToneSettings, stylize::apply_tone>));
    set(EffectKind::RadialBlur, kernel<RadialBlurSettings>(distort::apply_radial_blur));
    set(EffectKind::BoxBlur, kernel<BoxBlurSettings>(blur::apply_box_blur, blur::box_blur_margin));
    set(EffectKind::ToneMap, kernel<ToneMapSettings>(without_context<ToneMapSettings, stylize::apply_tone_map>));
    set(EffectKind::PhotoFilter, kernel<PhotoFilterSettings>(without_context<PhotoFilterSettings, stylize::apply_photo_filter>));
    set(EffectKind::MotionTile, kernel<MotionTileSettings>(distort::apply_motion_tile, distort::motion_tile_margin));
    set(EffectKind::Outline, kernel<OutlineSettings>(refine::apply_outline, refine::outline_margin));
    set(EffectKind::WaveWarp, kernel<WaveWarpSettings>(distort::apply_wave_warp, distort::wave_warp_margin));
    set(EffectKind::Turbulence, kernel<TurbulenceSettings>(distort::apply_turbulence, distort::turbulence_margin));
    set(EffectKind::Offset, kernel<OffsetSettings>(distort::apply_offset));
    set(EffectKind::CornerPin, kernel<CornerPinSettings>(distort::apply_corner_pin));
    set(EffectKind::Puppet, kernel<PuppetSettings>(distort::apply_puppet));
    set(EffectKind::Reposition, kernel<RepositionSettings>(distort::apply_reposition));
    set(EffectKind::Paint, kernel<Paint>(generate::apply_paint));
    set(EffectKind::Particles, kernel<ParticlesSettings>(generate::apply_particles, generate::particles_margin));
    set(EffectKind::Timecode, kernel<TimecodeSettings>(generate::apply_timecode));
    set(EffectKind::LensFlare, kernel<LensFlareSettings>(generate::apply_lens_flare));
    set(EffectKind::Choker, kernel<ChokerSettings>(refine::apply_choker, refine::choker_margin));
    set(EffectKind::Bevel, kernel<BevelSettings>(refine::apply_bevel));
    set(EffectKind::Median, kernel<MedianSettings>(refine::apply_median));
    set(EffectKind::Denoise, kernel<DenoiseSettings>(without_context<DenoiseSettings, refine::apply_denoise>));
    set(EffectKind::Timing, {no_margin, [](const EffectOp&, LinearFrame&, const EffectContext&) {}});
    set(EffectKind::Wipe, kernel<Wipe>(reveal::apply_wipe));
    // Walks the slots rather than the set calls, so a kind that was never registered is found as
    // an entry with empty functions. This is also why Timing registers an apply that does nothing
    // instead of being left out.
    for (const EffectKernel& k : t) {
        if (!k.apply || !k.margin) common::fatal("every effect kind has a processor kernel");
    }
    return t;
}

}  // namespace

// The table is built on the first call, and later calls return the same object. Initialization of
// a local static is thread-safe, so threads that arrive together wait for one build. A gap in the
// table is therefore reported at that first call, whichever effect was asked for.
const EffectKernelTable& processor_kernels() {
    static const EffectKernelTable table = build();
    return table;
}

}  // namespace compositor::kernels::dispatch
