/*
 * Holds a compile-time table of visual effects and the functions that look them up and read their
 * settings. The table refers to arrays of ranges and labels through spans, and static assertions
 * check these and the position of the first colour entry during the build. effect_spec finds an
 * entry by id and find_param a setting within it; cutout_strengths chains both to read values from
 * a clip's effects. default_effect_params turns a setting list into a document map, and
 * param_curve_points parses curve text. The table is constant, so pointers into it stay valid
 * while the program runs.
 */
#include "tavel_app/render/catalogue/effect_catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "l10n/editor_text.h"
#include "text/unicode/unicode.h"
#include "common/utf8.h"

namespace tavel_app::render::catalogue {

namespace {

using C = EffectCategory;
using T = l10n::EditorText;

// Lets the table name a text by its id while remaining a compile-time constant: what is stored is
// a TextFn, not a finished string.
template <T id>
constexpr l10n::TextFn label = l10n::text_fn<id>;

// The browsable entries first, then the colour panel's four.
constexpr std::size_t kAllEffects = kBrowsableEffects + 4;

// clang-format off
constexpr ParamSpec kBlurGaussian[] = {{"strength", 0, 100, 10}};
constexpr ParamLabel kBlurGaussianLabels[] = {{label<T::EffectLabelStrength>, ""}};
// A row gives the name, minimum, maximum and default, in that order: strength runs from 0 to 100
// and starts at 20. The label array that follows is matched by position alone, so a setting that
// is inserted or moved needs the same change there.
constexpr ParamSpec kBlurMotion[] = {{"strength", 0, 100, 20}, {"angle", 0, 360, 0}};
constexpr ParamLabel kBlurMotionLabels[] = {{label<T::EffectLabelStrength>, ""}, {label<T::EffectLabelAngle>, "°"}};
constexpr ParamSpec kBlurArea[] = {{"x", 0, 100, 50}, {"y", 0, 100, 40}, {"width", 1, 100, 20}, {"height", 1, 100, 25}, {"pixel", 4, 80, 24}};
constexpr ParamLabel kBlurAreaLabels[] = {{label<T::EffectLabelLeftToRight>, "%"}, {label<T::EffectLabelTopToBottom>, "%"}, {label<T::EffectLabelWidth>, "%"}, {label<T::EffectLabelHeight>, "%"}, {label<T::EffectLabelPixelSize>, ""}};
constexpr ParamSpec kSharpen[] = {{"amount", 0, 200, 60}};
constexpr ParamLabel kSharpenLabels[] = {{label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kSepia[] = {{"strength", 0, 100, 80}};
constexpr ParamLabel kSepiaLabels[] = {{label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kColorize[] = {{"hue", 0, 360, 30}, {"strength", 0, 100, 50}};
constexpr ParamLabel kColorizeLabels[] = {{label<T::EffectLabelColour>, "°"}, {label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kBrightness[] = {{"brightness", -100, 100, 0}, {"contrast", -100, 100, 0}};
constexpr ParamLabel kBrightnessLabels[] = {{label<T::EffectLabelBrightness>, ""}, {label<T::EffectLabelContrast>, ""}};
constexpr ParamSpec kPosterize[] = {{"steps", 2, 32, 6}};
constexpr ParamLabel kPosterizeLabels[] = {{label<T::EffectLabelColours>, ""}};
constexpr ParamSpec kMosaic[] = {{"size", 2, 120, 24}};
constexpr ParamLabel kMosaicLabels[] = {{label<T::EffectLabelSize>, ""}};
constexpr ParamSpec kGlow[] = {{"strength", 0, 100, 40}, {"radius", 1, 60, 12}};
constexpr ParamLabel kGlowLabels[] = {{label<T::EffectLabelStrength>, ""}, {label<T::EffectLabelReach>, ""}};
constexpr ParamSpec kEdges[] = {{"strength", 0, 20, 5}};
constexpr ParamLabel kEdgesLabels[] = {{label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kNoise[] = {{"strength", 0, 100, 20}};
constexpr ParamLabel kNoiseLabels[] = {{label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kShadow[] = {{"distance", 0, 100, 10}, {"softness", 0, 50, 8}, {"opacity", 0, 100, 60}};
constexpr ParamLabel kShadowLabels[] = {{label<T::EffectLabelDistance>, ""}, {label<T::EffectLabelSoftEdge>, ""}, {label<T::EffectLabelOpacity>, "%"}};
// The angle is signed and covers two full turns either way; the default of 180 is half a turn.
constexpr ParamSpec kTwirl[] = {{"angle", -720, 720, 180}, {"radius", 1, 100, 40}};
constexpr ParamLabel kTwirlLabels[] = {{label<T::EffectLabelAngle>, "°"}, {label<T::EffectLabelReach>, "%"}};
constexpr ParamSpec kBulge[] = {{"strength", -100, 100, 50}, {"radius", 1, 100, 40}};
constexpr ParamLabel kBulgeLabels[] = {{label<T::EffectLabelStrength>, ""}, {label<T::EffectLabelReach>, "%"}};
// Hues are degrees on the colour circle, where 120 is green. Tolerance and softness carry the same
// unit in their labels.
constexpr ParamSpec kGreenScreen[] = {{"hue", 0, 360, 120}, {"tolerance", 1, 90, 30}, {"softness", 0, 60, 12}};
constexpr ParamLabel kGreenScreenLabels[] = {{label<T::EffectLabelBackgroundColour>, "°"}, {label<T::EffectLabelRange>, "°"}, {label<T::EffectLabelSoftEdge>, "°"}};
// cutout_strengths finds this setting by the name "strength" and divides its value by 100.
// Renaming it makes that function return an empty list, and another maximum would take the results
// out of 0..1.
constexpr ParamSpec kRemoveBg[] = {{"strength", 0, 100, 100}};
constexpr ParamLabel kRemoveBgLabels[] = {{label<T::EffectLabelStrength>, "%"}};
constexpr ParamSpec kLumaKey[] = {{"threshold", 0, 100, 15}, {"softness", 0, 50, 10}};
constexpr ParamLabel kLumaKeyLabels[] = {{label<T::EffectLabelDarkness>, ""}, {label<T::EffectLabelSoftEdge>, ""}};
// invert is a switch held as a number, 0 or 1, because a setting here is described by a numeric
// range.
constexpr ParamSpec kMaskEllipse[] = {{"x", 0, 100, 50}, {"y", 0, 100, 50}, {"width", 1, 150, 50}, {"height", 1, 150, 50}, {"softness", 0, 50, 8}, {"invert", 0, 1, 0}};
constexpr ParamLabel kMaskEllipseLabels[] = {{label<T::EffectLabelLeftToRight>, "%"}, {label<T::EffectLabelTopToBottom>, "%"}, {label<T::EffectLabelWidth>, "%"}, {label<T::EffectLabelHeight>, "%"}, {label<T::EffectLabelSoftEdge>, "%"}, {label<T::EffectLabelOutsideInstead>, ""}};
constexpr ParamSpec kVignette[] = {{"strength", 0, 100, 50}};
constexpr ParamLabel kVignetteLabels[] = {{label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kLetterbox[] = {{"height", 0, 30, 12}};
constexpr ParamLabel kLetterboxLabels[] = {{label<T::EffectLabelBarHeight>, "%"}};
constexpr ParamSpec kBlurSpin[] = {{"strength", 0, 100, 20}, {"x", 0, 100, 50}, {"y", 0, 100, 50}};
constexpr ParamLabel kBlurSpinLabels[] = {{label<T::EffectLabelStrength>, ""}, {label<T::EffectLabelLeftToRight>, "%"}, {label<T::EffectLabelTopToBottom>, "%"}};
constexpr ParamSpec kBlurZoom[] = {{"strength", 0, 100, 30}, {"x", 0, 100, 50}, {"y", 0, 100, 50}};
constexpr ParamLabel kBlurZoomLabels[] = {{label<T::EffectLabelStrength>, ""}, {label<T::EffectLabelLeftToRight>, "%"}, {label<T::EffectLabelTopToBottom>, "%"}};
constexpr ParamSpec kDenoise[] = {{"strength", 0, 100, 50}};
constexpr ParamLabel kDenoiseLabels[] = {{label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kPhotoFilter[] = {{"hue", 0, 360, 30}, {"strength", 0, 100, 30}};
constexpr ParamLabel kPhotoFilterLabels[] = {{label<T::EffectLabelColour>, "°"}, {label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kDuotone[] = {{"dark_hue", 0, 360, 230}, {"light_hue", 0, 360, 40}, {"strength", 0, 100, 100}};
constexpr ParamLabel kDuotoneLabels[] = {{label<T::EffectLabelDarkPartsColour>, "°"}, {label<T::EffectLabelLightPartsColour>, "°"}, {label<T::EffectLabelStrength>, ""}};
constexpr ParamSpec kWave[] = {{"height", 0, 100, 20}, {"width", 1, 100, 30}, {"angle", 0, 360, 0}, {"speed", 0, 5, 1}};
constexpr ParamLabel kWaveLabels[] = {{label<T::EffectLabelHeight>, ""}, {label<T::EffectLabelWidth>, ""}, {label<T::EffectLabelAngle>, "°"}, {label<T::EffectLabelSpeed>, ""}};
constexpr ParamSpec kWobble[] = {{"strength", 0, 100, 20}, {"size", 1, 100, 20}, {"speed", 0, 5, 1}};
constexpr ParamLabel kWobbleLabels[] = {{label<T::EffectLabelStrength>, ""}, {label<T::EffectLabelSize>, ""}, {label<T::EffectLabelSpeed>, ""}};
constexpr ParamSpec kTile[] = {{"copies", 1, 5, 2}};
constexpr ParamLabel kTileLabels[] = {{label<T::EffectLabelCopiesAcross>, ""}};
constexpr ParamSpec kOffset[] = {{"x", -50, 50, 0}, {"y", -50, 50, 0}};
constexpr ParamLabel kOffsetLabels[] = {{label<T::EffectLabelLeftToRight>, "%"}, {label<T::EffectLabelTopToBottom>, "%"}};
constexpr ParamSpec kLensFlare[] = {{"x", 0, 100, 25}, {"y", 0, 100, 25}, {"brightness", 0, 300, 100}};
constexpr ParamLabel kLensFlareLabels[] = {{label<T::EffectLabelLeftToRight>, "%"}, {label<T::EffectLabelTopToBottom>, "%"}, {label<T::EffectLabelBrightness>, "%"}};
constexpr ParamSpec kSparkles[] = {{"rate", 1, 200, 40}, {"size", 1, 40, 6}, {"hue", 0, 360, 45}, {"x", 0, 100, 50}, {"y", 0, 100, 60}};
constexpr ParamLabel kSparklesLabels[] = {{label<T::EffectLabelHowMany>, ""}, {label<T::EffectLabelSize>, ""}, {label<T::EffectLabelColour>, "°"}, {label<T::EffectLabelLeftToRight>, "%"}, {label<T::EffectLabelTopToBottom>, "%"}};
constexpr ParamSpec kChoke[] = {{"trim", -10, 10, 1}};
constexpr ParamLabel kChokeLabels[] = {{label<T::EffectLabelTrim>, ""}};
constexpr ParamSpec kWipeLinear[] = {{"progress", 0, 100, 50}, {"angle", 0, 360, 0}, {"softness", 0, 50, 5}};
constexpr ParamLabel kWipeLinearLabels[] = {{label<T::EffectLabelHowFar>, "%"}, {label<T::EffectLabelAngle>, "°"}, {label<T::EffectLabelSoftEdge>, "%"}};
constexpr ParamSpec kWipeClock[] = {{"progress", 0, 100, 50}, {"angle", 0, 360, 0}};
constexpr ParamLabel kWipeClockLabels[] = {{label<T::EffectLabelHowFar>, "%"}, {label<T::EffectLabelAngle>, "°"}};
constexpr ParamSpec kWipeBlocks[] = {{"progress", 0, 100, 50}, {"size", 1, 100, 10}};
constexpr ParamLabel kWipeBlocksLabels[] = {{label<T::EffectLabelHowFar>, "%"}, {label<T::EffectLabelSize>, ""}};
// The signed settings start at 0, the middle of their range. Saturation has no negative side: it
// runs from 0 to 200 and its middle, the default, is 100.
constexpr ParamSpec kColorBasic[] = {{"exposure", -4, 4, 0}, {"contrast", -100, 100, 0}, {"highlights", -100, 100, 0}, {"shadows", -100, 100, 0}, {"whites", -100, 100, 0}, {"blacks", -100, 100, 0}, {"temperature", -100, 100, 0}, {"tint", -100, 100, 0}, {"saturation", 0, 200, 100}, {"vibrance", -100, 100, 0}, {"faded", 0, 100, 0}, {"sharpness", 0, 100, 0}, {"vignette", 0, 100, 0}};
constexpr ParamLabel kColorBasicLabels[] = {{label<T::EffectLabelExposure>, ""}, {label<T::EffectLabelContrast>, ""}, {label<T::EffectLabelBrightAreas>, ""}, {label<T::EffectLabelDarkAreas>, ""}, {label<T::EffectLabelWhites>, ""}, {label<T::EffectLabelBlacks>, ""}, {label<T::EffectLabelWarmth>, ""}, {label<T::EffectLabelGreenToPink>, ""}, {label<T::EffectLabelColourStrength>, "%"}, {label<T::EffectLabelGentleColour>, ""}, {label<T::EffectLabelFaded>, ""}, {label<T::EffectLabelSharpness>, ""}, {label<T::EffectLabelDarkCorners>, ""}};
constexpr ParamSpec kColorLook[] = {{"look", 0, 8, 0}, {"amount", 0, 100, 100}};
constexpr ParamLabel kColorLookLabels[] = {{label<T::EffectLabelLook>, ""}, {label<T::EffectLabelStrength>, "%"}};
constexpr ParamSpec kColorLut[] = {{"amount", 0, 100, 100}};
constexpr ParamLabel kColorLutLabels[] = {{label<T::EffectLabelStrength>, "%"}};

// Position matters: the first kBrowsableEffects entries form the browsable list, in this order,
// and the colour entries follow. A new browsable effect goes before color.basic, together with a
// higher kBrowsableEffects. Ids must be unique, because a lookup returns the first match, and they
// are the kinds stored in documents, so a changed id is no longer found for an effect saved under
// the old one. Entries with empty braces have neither settings nor labels.
constexpr std::array<EffectSpec, kAllEffects> kEntries = {{
    {"blur.gaussian", label<T::EffectBlur>, label<T::EffectBlurAbout>, "Gaussian Blur", kBlurGaussian, kBlurGaussianLabels, "icons/droplet.svg", true, C::BlurSharpen},
    {"blur.motion", label<T::EffectMotionStreaks>, label<T::EffectMotionStreaksAbout>, "Directional Blur", kBlurMotion, kBlurMotionLabels, "icons/wind.svg", false, C::BlurSharpen},
    {"blur.area", label<T::EffectHideArea>, label<T::EffectHideAreaAbout>, "Mosaic mask", kBlurArea, kBlurAreaLabels, "icons/scan-face.svg", true, C::BlurSharpen},
    {"sharpen", label<T::EffectSharpen>, label<T::EffectSharpenAbout>, "Unsharp Mask", kSharpen, kSharpenLabels, "icons/focus.svg", false, C::BlurSharpen},
    {"black_white", label<T::EffectBlackWhite>, label<T::EffectBlackWhiteAbout>, "Black & White", {}, {}, "icons/contrast.svg", true, C::Colour},
    {"sepia", label<T::EffectOldPhoto>, label<T::EffectOldPhotoAbout>, "Sepia", kSepia, kSepiaLabels, "icons/coffee.svg", false, C::Colour},
    {"colorize", label<T::EffectTint>, label<T::EffectTintAbout>, "Tint", kColorize, kColorizeLabels, "icons/palette.svg", false, C::Colour},
    {"brightness", label<T::EffectBrightnessContrast>, label<T::EffectBrightnessContrastAbout>, "Brightness & Contrast", kBrightness, kBrightnessLabels, "icons/sun.svg", false, C::Colour},
    {"invert", label<T::EffectNegative>, label<T::EffectNegativeAbout>, "Invert", {}, {}, "icons/blend.svg", false, C::Colour},
    {"posterize", label<T::EffectFewerTones>, label<T::EffectFewerTonesAbout>, "Posterize", kPosterize, kPosterizeLabels, "icons/layers.svg", false, C::Style},
    {"mosaic", label<T::EffectMosaic>, label<T::EffectMosaicAbout>, "Mosaic", kMosaic, kMosaicLabels, "icons/layout-grid.svg", false, C::Style},
    {"glow", label<T::EffectGlow>, label<T::EffectGlowAbout>, "Glow", kGlow, kGlowLabels, "icons/sun-dim.svg", false, C::LightShadow},
    {"edges", label<T::EffectPencilSketch>, label<T::EffectPencilSketchAbout>, "Find Edges", kEdges, kEdgesLabels, "icons/pen-line.svg", false, C::Style},
    {"noise", label<T::EffectFilmGrain>, label<T::EffectFilmGrainAbout>, "Noise", kNoise, kNoiseLabels, "icons/film.svg", false, C::Style},
    {"shadow", label<T::EffectShadow>, label<T::EffectShadowAbout>, "Drop Shadow", kShadow, kShadowLabels, "icons/square.svg", false, C::LightShadow},
    {"twirl", label<T::EffectSwirl>, label<T::EffectSwirlAbout>, "Twirl", kTwirl, kTwirlLabels, "icons/rotate-cw.svg", false, C::BendTwist},
    {"bulge", label<T::EffectBulge>, label<T::EffectBulgeAbout>, "Bulge", kBulge, kBulgeLabels, "icons/circle.svg", false, C::BendTwist},
    {"mirror", label<T::EffectMirror>, label<T::EffectMirrorAbout>, "Mirror", {}, {}, "icons/flip-horizontal-2.svg", false, C::BendTwist},
    {"green_screen", label<T::EffectRemoveGreenScreen>, label<T::EffectRemoveGreenScreenAbout>, "Ultra Key, Chroma Key", kGreenScreen, kGreenScreenLabels, "icons/pipette.svg", true, C::CutOut},
    {"remove_bg", label<T::EffectRemoveBackground>, label<T::EffectRemoveBackgroundAbout>, "Background removal, Roto", kRemoveBg, kRemoveBgLabels, "icons/user-round.svg", true, C::CutOut},
    {"luma_key", label<T::EffectRemoveDarkParts>, label<T::EffectRemoveDarkPartsAbout>, "Luma Key", kLumaKey, kLumaKeyLabels, "icons/moon.svg", false, C::CutOut},
    {"mask_ellipse", label<T::EffectOvalCutout>, label<T::EffectOvalCutoutAbout>, "Ellipse Mask", kMaskEllipse, kMaskEllipseLabels, "icons/circle-dashed.svg", false, C::Frame},
    {"vignette", label<T::EffectDarkCorners>, label<T::EffectDarkCornersAbout>, "Vignette", kVignette, kVignetteLabels, "icons/aperture.svg", true, C::Frame},
    {"letterbox", label<T::EffectCinemaBars>, label<T::EffectCinemaBarsAbout>, "Letterbox", kLetterbox, kLetterboxLabels, "icons/rectangle-horizontal.svg", false, C::Frame},
    {"blur.spin", label<T::EffectSpinBlur>, label<T::EffectSpinBlurAbout>, "Radial Blur (Spin)", kBlurSpin, kBlurSpinLabels, "icons/rotate-cw.svg", false, C::BlurSharpen},
    {"blur.zoom", label<T::EffectZoomBlur>, label<T::EffectZoomBlurAbout>, "Radial Blur (Zoom)", kBlurZoom, kBlurZoomLabels, "icons/zoom-in.svg", true, C::BlurSharpen},
    {"denoise", label<T::EffectRemoveGrain>, label<T::EffectRemoveGrainAbout>, "Remove Grain, Noise Reduction", kDenoise, kDenoiseLabels, "icons/eraser.svg", true, C::BlurSharpen},
    {"photo_filter", label<T::EffectWarmCoolFilter>, label<T::EffectWarmCoolFilterAbout>, "Photo Filter", kPhotoFilter, kPhotoFilterLabels, "icons/thermometer.svg", true, C::Colour},
    {"duotone", label<T::EffectTwoColours>, label<T::EffectTwoColoursAbout>, "Tint, Duotone", kDuotone, kDuotoneLabels, "icons/swatch-book.svg", false, C::Colour},
    {"wave", label<T::EffectWaves>, label<T::EffectWavesAbout>, "Wave Warp", kWave, kWaveLabels, "icons/waves-horizontal.svg", false, C::BendTwist},
    {"wobble", label<T::EffectWobble>, label<T::EffectWobbleAbout>, "Turbulent Displace", kWobble, kWobbleLabels, "icons/flame.svg", false, C::BendTwist},
    {"tile", label<T::EffectRepeat>, label<T::EffectRepeatAbout>, "Motion Tile", kTile, kTileLabels, "icons/layout-grid.svg", false, C::BendTwist},
    {"offset", label<T::EffectSlideWrap>, label<T::EffectSlideWrapAbout>, "Offset", kOffset, kOffsetLabels, "icons/move.svg", false, C::BendTwist},
    {"lens_flare", label<T::EffectLensFlare>, label<T::EffectLensFlareAbout>, "Lens Flare", kLensFlare, kLensFlareLabels, "icons/sunrise.svg", true, C::LightShadow},
    {"sparkles", label<T::EffectSparkles>, label<T::EffectSparklesAbout>, "Particles, CC Particle World", kSparkles, kSparklesLabels, "icons/star.svg", false, C::LightShadow},
    {"choke", label<T::EffectShrinkGrowEdge>, label<T::EffectShrinkGrowEdgeAbout>, "Simple Choker, Matte Choker", kChoke, kChokeLabels, "icons/shrink.svg", false, C::CutOut},
    {"wipe.linear", label<T::EffectHideFromSide>, label<T::EffectHideFromSideAbout>, "Linear Wipe", kWipeLinear, kWipeLinearLabels, "icons/blinds.svg", false, C::RevealHide},
    {"wipe.clock", label<T::EffectHideLikeClock>, label<T::EffectHideLikeClockAbout>, "Radial Wipe, Clock Wipe", kWipeClock, kWipeClockLabels, "icons/clock.svg", false, C::RevealHide},
    {"wipe.blocks", label<T::EffectHideInBlocks>, label<T::EffectHideInBlocksAbout>, "Block Dissolve", kWipeBlocks, kWipeBlocksLabels, "icons/blocks.svg", false, C::RevealHide},
    {"color.basic", label<T::EffectLightColour>, label<T::EffectLightColourAbout>, "Lumetri Color, Basic Correction", kColorBasic, kColorBasicLabels, "icons/sliders-horizontal.svg", true, C::Colour},
    {"color.look", label<T::EffectLook>, label<T::EffectLookAbout>, "Creative Look, LUT", kColorLook, kColorLookLabels, "icons/palette.svg", true, C::Colour},
    {"color.curves", label<T::EffectCurves>, label<T::EffectCurvesAbout>, "RGB Curves", {}, {}, "icons/spline.svg", false, C::Colour},
    {"color.lut", label<T::EffectColourFile>, label<T::EffectColourFileAbout>, "LUT, Input LUT", kColorLut, kColorLutLabels, "icons/file-input.svg", false, C::Colour},
}};
// clang-format on

constexpr std::array<std::string_view, kAllEffects> entry_ids() {
    // Copies the ids out in table order, which lets the assertion below compare one position at
    // compile time.
    std::array<std::string_view, kAllEffects> ids{};
    for (std::size_t i = 0; i < kAllEffects; ++i) {
        ids[i] = kEntries[i].id;
    }
    return ids;
}

// Walks the whole table during the build. Unequal list lengths fail first, since labels are paired
// with settings by index; then each default must lie within its bounds, both ends included. An
// effect without settings passes, as both lengths are 0 and the inner loop does not run.
constexpr bool ranges_hold() {
    for (const EffectSpec& entry : kEntries) {
        if (entry.settings.size() != entry.labels.size()) {
            return false;
        }
        for (const ParamSpec& p : entry.settings) {
            if (!(p.minimum <= p.default_value && p.default_value <= p.maximum)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(ranges_hold(), "every setting has a label and a default inside its range");
// Ties the count to the table. With 39 browsable entries, index 39 must be the first colour entry;
// raising the count alone, or adding a browsable effect after color.basic, stops the build here.
// The order of the other three colour entries is not checked, though the lookup order below relies
// on their positions to reach each one once.
static_assert(entry_ids()[kBrowsableEffects] == "color.basic");

// The colour entries are looked up in this order after the browsable ones.
constexpr std::array<std::size_t, 4> kColourLookupOrder = {kBrowsableEffects + 3, kBrowsableEffects + 1,
                                                           kBrowsableEffects, kBrowsableEffects + 2};

std::string_view trim(std::string_view text) {
    return trim_white_space(text);
}

// Reads a whole piece of text as one finite number, or gives nothing. White space around it is
// allowed, but anything left over after the number is not: " 0.5 " gives 0.5, while "0.5x" and the
// empty text are refused. std::from_chars ignores the locale, so the decimal sign is a point on
// every system.
std::optional<double> read_number(std::string_view text) {
    text = trim(text);
    // std::from_chars takes a leading minus but no plus, so one plus is removed by hand. The check
    // for a second sign is needed because "+-3" would otherwise be left as "-3" and read as a
    // number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for a double, such as "1e999", is reported through the error code; an end
    // before the last byte means that characters were left over.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    // std::from_chars also accepts "inf" and "nan". They must not get through, because a NaN
    // passes std::clamp unchanged and would break the ordering that the curve points are sorted
    // by.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Moves inwards from both ends, one whole UTF-8 character at a time, and returns a view into the
// same memory, so the caller's text must outlive the result. Text made up of white space alone
// gives an empty view. Bytes that are not valid UTF-8 stop the scan and are kept.
std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const common::Utf8Char c = common::utf8_char_at(text, begin);
        if (!c.valid || !::text::unicode::is_white_space(c.code_point)) {
            break;
        }
        begin += c.length;
    }
    std::size_t end = text.size();
    // As long as end is greater than begin, end - 1 cannot wrap around, and the scan never goes
    // back into what the first loop removed.
    while (end > begin) {
        std::size_t start = end - 1;
        // Continuation bytes have the form 10xxxxxx, so the loop steps back over them to the byte
        // that starts the character. For a no-break space, C2 A0, it begins at A0 and stops at C2.
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        const common::Utf8Char c = common::utf8_char_at(text, start);
        // The character must end exactly at end. With a space followed by a stray 80 byte, the
        // step back lands on the space, whose length of 1 does not reach end, so both bytes stay.
        if (!c.valid || start + c.length != end || !::text::unicode::is_white_space(c.code_point)) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

// The length is part of the type, so a caller can size its own arrays by it at compile time. The
// span leaves out the colour entries, which are reached through effect_spec.
std::span<const EffectSpec, kBrowsableEffects> effect_catalogue() {
    return std::span<const EffectSpec, kBrowsableEffects>(kEntries.data(), kBrowsableEffects);
}

// Compares ids one after another, first the browsable entries and then the colour ones. The match
// is exact and case-sensitive: "sepia" is found, "Sepia" gives null. The pointer leads into the
// constant table, so the caller neither frees it nor needs to copy the entry.
const EffectSpec* effect_spec(std::string_view id) {
    for (std::size_t i = 0; i < kBrowsableEffects; ++i) {
        if (kEntries[i].id.size() == id.size() && kEntries[i].id == id) {
            return &kEntries[i];
        }
    }
    // These are the indexes 42, 40, 39 and 41, that is color.lut, color.look, color.basic and
    // color.curves. As the ids differ, the order changes how many comparisons are made but not the
    // result.
    for (std::size_t i : kColourLookupOrder) {
        if (kEntries[i].id == id) {
            return &kEntries[i];
        }
    }
    return nullptr;
}

std::string_view category_label(EffectCategory category) {
    // The order must follow the numeric values of EffectCategory, because the value is the index:
    // BendTwist is 3 and picks the fourth label. A new category needs its label at the same
    // position.
    static constexpr std::array<T, 8> kLabels = {
        T::EffectCategoryBlurSharpen, T::EffectCategoryColour,      T::EffectCategoryStyle,
        T::EffectCategoryBendTwist,   T::EffectCategoryLightShadow, T::EffectCategoryCutOut,
        T::EffectCategoryFrame,       T::EffectCategoryRevealHide};
    // The remainder keeps the index inside the array for a value outside the enumeration: 8 wraps
    // to 0 and shows the first label instead of reading past the end.
    return l10n::text(kLabels[static_cast<std::size_t>(category) % kLabels.size()]);
}

// Returns the first setting with that name. The pointer leads into the array behind the span, so
// it is valid only as long as that array is.
const ParamSpec* find_param(std::span<const ParamSpec> settings, std::string_view name) {
    const auto it = std::find_if(settings.begin(), settings.end(), [&](const ParamSpec& p) { return p.name == name; });
    return it == settings.end() ? nullptr : &*it;
}

// Splits the text at semicolons, reads one point from each piece, then sorts the points and
// removes those with the same x. A bad piece is skipped without rejecting the rest. For
// "1,1;0,0.2;0,0.9" the sorted points are (0, 0.2), (0, 0.9), (1, 1), and the result is (0, 0.2),
// (1, 1).
std::vector<CurvePoint> param_curve_points(const document::ParamMap& settings, std::string_view name) {
    const std::vector<CurvePoint> straight = {{0, 0}, {1, 1}};
    const auto found = settings.find(name);
    if (found == settings.end()) {
        return straight;
    }
    // std::get_if gives null when the value holds another type, so a number stored under this name
    // leads to the straight curve and not to an exception.
    const auto* text = std::get_if<std::string>(&found->second.value.value);
    if (!text) {
        return straight;
    }
    constexpr std::size_t kMaxPieces = 32;
    std::vector<CurvePoint> points;
    std::string_view rest = *text;
    // The limit counts pieces, not points, so unreadable pieces use it up as well. Whatever
    // follows the 32nd piece is ignored, which bounds the work on long text.
    for (std::size_t piece_count = 0; piece_count < kMaxPieces; ++piece_count) {
        const std::size_t cut = rest.find(';');
        // On the last piece cut is npos, and substr then takes everything that remains.
        const std::string_view piece = rest.substr(0, cut);
        const std::size_t comma = piece.find(',');
        // A piece without a comma is dropped, which also covers the empty piece left by a
        // semicolon at the end. With two commas, as in "0.2,0.3,0.4", the text for y is "0.3,0.4";
        // read_number refuses it and the point is lost.
        if (comma != std::string_view::npos) {
            const auto x = read_number(piece.substr(0, comma));
            const auto y = read_number(piece.substr(comma + 1));
            if (x && y) {
                // Values outside the range are moved to its edge: "1.5,-0.2" becomes (1, 0). This
                // comes before sorting, so points that land on the same edge are then treated as
                // duplicates.
                points.push_back({std::clamp(*x, 0.0, 1.0), std::clamp(*y, 0.0, 1.0)});
            }
        }
        // Has to come before the prefix is removed: npos + 1 wraps to 0, so nothing would be
        // removed and the last piece would be read again until the limit.
        if (cut == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(cut + 1);
    }
    if (points.size() < 2) {
        return straight;
    }
    // The sort is stable so that points with equal x keep the order of the text. The loop below
    // keeps the first of them, which makes the earlier one in the text win.
    std::stable_sort(points.begin(), points.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
    std::vector<CurvePoint> kept;
    for (const CurvePoint& p : points) {
        // The distance is measured from the last point kept, not from the one just skipped. With x
        // at 0.5, 0.5000005 and 0.5000012, the second is dropped, while the third is 0.0000012
        // away from the first and stays. Neighbouring points in the result are therefore at least
        // a millionth apart.
        if (kept.empty() || std::fabs(p.x - kept.back().x) >= 1e-6) {
            kept.push_back(p);
        }
    }
    // The count is checked again because removing duplicates can leave a single point:
    // "0.5,0;0.5,1" has two readable points but one x, and gives the straight curve.
    return kept.size() < 2 ? straight : kept;
}

// Stores each default as a constant under a copy of its name, since the spec holds only a view.
// For blur.motion the map has strength 20 and angle 0. An effect without described settings, such
// as color.curves, gets an empty map; param_curve_points reads a missing setting as the straight
// curve.
document::ParamMap default_effect_params(std::span<const ParamSpec> settings) {
    document::ParamMap map;
    for (const ParamSpec& p : settings) {
        map.emplace(std::string(p.name), document::Param::constant(document::ParamValue::number(p.default_value)));
    }
    return map;
}

// Looks up the strength setting once, then collects a value from each enabled effect of that kind.
// Disabled effects and other kinds leave no gap, so an index in the result is not an index in
// effects. No match gives an empty list, and two matching effects give two values. The elements
// are dereferenced without a check, so none may be null.
std::vector<float> cutout_strengths(std::span<const document::Shared<document::Effect>> effects, Rational time) {
    std::vector<float> strengths;
    const EffectSpec* spec = effect_spec("remove_bg");
    // The table is searched by text, so both lookups can come back null if an id or a setting is
    // renamed; the result is then empty.
    const ParamSpec* strength = spec ? find_param(spec->settings, "strength") : nullptr;
    if (!strength) {
        return strengths;
    }
    for (const auto& effect : effects) {
        if (effect->enabled && effect->kind == "remove_bg") {
            // The spec passed along carries the range 0..100, and dividing by 100 turns a setting
            // of 40 into 0.4. The value is read for the given time, so the same effect can give
            // different strengths over the clip.
            strengths.push_back(
                static_cast<float>(compositor::settings::param_value_clamped(effect->params, *strength, time) / 100.0));
        }
    }
    return strengths;
}

}  // namespace tavel_app::render::catalogue
