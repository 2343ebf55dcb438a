/*
 * Checks drawing by rendering single frames on the CPU and measuring their bytes. draw_check_frame
 * turns a document and a time into a quarter-scale picture, with a media cache built anew from
 * that document by check_media_cache. The checks edit a document through CheckOperations, replace
 * their own with the returned one and draw again. They judge averages and differences, not exact
 * pixels, so small changes in rendering do not fail them.
 */
#include <fmt/format.h>

#include <cmath>
#include <unordered_map>

#include "shell/selftest/checks.h"
#include "shell/selftest/signals.h"
#include "compositor/processor/processor_parts.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/effects.h"
#include "tavel_app/editor/commands/locate_media.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "tavel_app/render/effect_helpers/horizontal_detail.h"
#include "tavel_app/render/setup/compositions.h"

namespace shell::selftest {
namespace {

namespace cmd = tavel_app::editor::commands;
using document::time::Rational;

// The sides are those of the scaled picture, not of the sequence. The bytes run blue, green, red,
// alpha, four to a pixel.
struct CheckPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
};

}  // namespace

std::shared_ptr<tavel_app::media::cache::MediaCache> check_media_cache(const document::Document& document) {
    auto cache = tavel_app::media::cache::MediaCache::create(268'435'456);
    const auto& media = *document.timeline.media;
    // Only the files that were found get a path; the missing ones are passed over here without an
    // error.
    auto located = cmd::locate_media_files(media, std::nullopt);
    std::unordered_map<std::uint64_t, std::filesystem::path> paths(located.found.begin(), located.found.end());
    cache->set_paths(std::move(paths));
    return cache;
}

std::expected<CheckPicture, std::string> draw_check_frame(const document::Document& document, double seconds) {
    auto cache = check_media_cache(document);
    const auto* sequence = cmd::find_active_sequence(document);
    if (!sequence)
        return std::unexpected(std::string("no sequence"));
    // The composition is built for this rational time and drawn at its value in seconds, not at
    // the argument, so both steps use the same instant.
    const Rational time = milliseconds_time(seconds);
    auto project = std::make_shared<const document::Project>(document.timeline);
    const auto composition =
        tavel_app::render::setup::build_frame_composition(project, *sequence, time, cache, 0.25, false);
    compositor::cpu::CpuCompositor compositor(compositor::processor::processor_parts());
    auto pixels = tavel_app::render::setup::draw_frame(compositor, composition, time.to_seconds());
    if (!pixels)
        return std::unexpected(std::string("the frame could not be drawn"));
    // The 0.25 must match the scale given to build_frame_composition, otherwise the sides would
    // not describe the bytes.
    return CheckPicture{tavel_app::render::setup::output_side(sequence->video.width, 0.25),
                        tavel_app::render::setup::output_side(sequence->video.height, 0.25), std::move(*pixels)};
}

CheckResult check_matte_and_dissolve(const CheckOperations& ops) {
    auto fixture = make_check_fixture("matte", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    auto doc = fixture->document;
    const FixtureTracks& tracks = fixture->tracks;
    auto matte = ops.insert_generated_clip(doc, tracks.v2, Rational::integer(8), 2,
                                            document::ClipSource::color({1, 0, 0, 1}), "Red");
    if (!matte)
        return refused(matte.error());
    doc = std::move(matte->document);
    auto red = draw_check_frame(doc, 9);
    if (!red)
        return std::unexpected(red.error());
    double sums[3] = {0, 0, 0};
    // At least 1, so that an empty picture gives averages of 0 and fails the test below, with no
    // division by zero.
    const std::size_t pixels = std::max<std::size_t>(red->bgra.size() / 4, 1);
    for (std::size_t i = 0; i + 3 < red->bgra.size(); i += 4) {
        sums[0] += red->bgra[i + 2];
        sums[1] += red->bgra[i + 1];
        sums[2] += red->bgra[i];
    }
    const double r = sums[0] / pixels, g = sums[1] / pixels, b = sums[2] / pixels;
    if (!(r > 240 && g < 15))
        return std::unexpected("the colour matte drew " + number_list({r, g, b}));
    // The three frames lie before, in the middle of and after the dissolve: 5 shows one shot, 7
    // the other, and 6 should be half of each.
    auto a = draw_check_frame(doc, 5);
    if (!a)
        return std::unexpected(a.error());
    auto m = draw_check_frame(doc, 6);
    if (!m)
        return std::unexpected(m.error());
    auto bb = draw_check_frame(doc, 7);
    if (!bb)
        return std::unexpected(bb.error());
    remove_check_folder(fixture->folder);
    double mix = 0, da = 0, db = 0;
    // Taking the shortest length keeps the index inside all three pictures.
    const std::size_t n = std::min({a->bgra.size(), m->bgra.size(), bb->bgra.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 4 == 3)
            continue;
        const double mv = m->bgra[i], av = a->bgra[i], bv = bb->bgra[i];
        // Sums how far the middle is from the average of both shots, and from each shot alone.
        // With bytes 100 and 200, a middle of 150 adds 0 to mix and 50 to da and db. A hard cut
        // that still shows 100 adds 50 to mix and 0 to da.
        mix += std::abs(mv - (av + bv) / 2);
        da += std::abs(mv - av);
        db += std::abs(mv - bv);
    }
    // Both comparisons are strict, so two equal shots, where all three sums could be 0, do not
    // pass as a dissolve.
    if (da > mix && db > mix)
        return {};
    return std::unexpected(fmt::format("the dissolve's middle is not a mix of both shots ({} {} {})", shortest(mix),
                                       shortest(da), shortest(db)));
}

CheckResult check_blur(const CheckOperations& ops) {
    auto fixture = make_check_fixture("blur", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    auto doc = fixture->document;
    const auto picture = first_clip_on(doc, fixture->tracks.v1, "no picture clip");
    if (!picture)
        return std::unexpected(picture.error());
    // The id is copied because doc is replaced below, while the clip found here belongs to the
    // document before the effect.
    const std::uint64_t clip = (*picture)->id;
    auto before = draw_check_frame(doc, 2);
    if (!before)
        return std::unexpected(before.error());
    const auto* blur = tavel_app::render::catalogue::effect_spec("blur.gaussian");
    if (!blur)
        return std::unexpected(std::string("no blur effect"));
    // The effect gets its catalogue defaults, so the check depends on these being strong enough to
    // pass the limit below.
    auto blurred = ops.add_effect(doc, clip, "blur.gaussian", tavel_app::render::catalogue::default_effect_params(blur->settings));
    if (!blurred)
        return refused(blurred.error());
    doc = std::move(blurred->document);
    auto after = draw_check_frame(doc, 2);
    if (!after)
        return std::unexpected(after.error());
    remove_check_folder(fixture->folder);
    const double sharp = tavel_app::render::effect_helpers::horizontal_detail(before->width, before->bgra);
    const double soft = tavel_app::render::effect_helpers::horizontal_detail(after->width, after->bgra);
    // Detail must fall by more than a tenth: from 10 it has to drop below 9. A picture without
    // detail fails, since 0 is not less than 0, so the frame at 2 s needs visible structure.
    if (soft < 0.9 * sharp)
        return {};
    return std::unexpected(std::string("the blur did not soften the picture"));
}

}  // namespace shell::selftest
