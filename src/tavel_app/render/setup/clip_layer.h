#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "compositor/model/composition.h"
#include "raster-core/frame/linear_frame.h"
#include "document/clip.h"
#include "document/time/rational.h"
#include "tavel_app/render/setup/render_context.h"

namespace tavel_app::render::setup {

// The layer of one clip at sequence time `time` in a W × H composition, or nothing when the clip
// cannot be drawn (missing media or sequence, an audio item, no picture, nesting 8 deep, a
// refused title) or the build has made more layers than a frame can be drawn with.
std::optional<compositor::model::Layer> build_clip_layer(RenderContext& context, std::uint32_t sequence_width,
                                                         std::uint32_t sequence_height, const document::Clip& clip,
                                                         document::time::Rational time, std::uint32_t width,
                                                         std::uint32_t height, std::uint8_t depth);

// The clip's source time at a sequence time, exact at the normal speed; beyond the clip's ends it
// continues at the clip's speed and direction, for the two sides of a transition.
document::time::Rational clip_source_time(const document::Clip& clip, document::time::Rational time);

// The clip's own time: time - start, exact.
document::time::Rational local_time(const document::Clip& clip, document::time::Rational time);

// Keeps the people of a picture and makes the rest see-through by the strengths, with the
// people model's mask of that media frame; without a usable model the picture stays as it is.
void apply_people_cutout(std::uint64_t media, std::int64_t source_frame, std::span<const float> strengths,
                         raster_core::frame::LinearFrame& picture);

// The width a media picture is decoded at: the scaled recorded width (0 counts as 1), 16 to 8,192.
std::uint32_t media_decode_width(std::uint32_t media_width, double scale);

// The width a clip's media picture is decoded at in a width × height canvas: media_decode_width,
// or less where the clip at its largest scale shows the picture at a half or less of the media's
// size: the media's width divided by the whole number of source pixels each shown pixel covers,
// at least 16.
std::uint32_t shown_decode_width(std::uint32_t media_width, std::uint32_t media_height, double scale,
                                 const document::Clip& clip, std::uint32_t width, std::uint32_t height);

// The compositor's blend mode number of a clip blend.
std::uint8_t blend_mode_of(document::ClipBlend blend);

// The title layer of a title clip (its id taken from the context), or nothing.
std::optional<compositor::model::Layer> build_title_layer(RenderContext& context, const document::Clip& clip,
                                                          std::uint32_t width, std::uint32_t height,
                                                          document::time::Rational local);

}  // namespace tavel_app::render::setup
