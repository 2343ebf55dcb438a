#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compositor/cpu/cpu_compositor.h"
#include "compositor/model/composition.h"
#include "document/sequence.h"
#include "document/time/rational.h"
#include "tavel_app/render/setup/render_context.h"

namespace tavel_app::render::setup {

using compositor::model::Composition;
using compositor::model::Layer;
using document::time::Rational;

// The side of the output for a sequence side at a scale: at least 16, otherwise even.
std::uint32_t output_side(std::uint32_t sequence_side, double scale);

// The frame of a sequence at `time` as shown or exported: the sequence's layers on opaque black,
// then, when asked, the captions shown at that time. Never fails; a stop asked through `stop`
// leaves out the media pictures still being decoded.
Composition build_frame_composition(std::shared_ptr<const document::Project> project,
                                    const document::Sequence& sequence, Rational time,
                                    std::shared_ptr<media::cache::MediaCache> cache, double scale, bool captions,
                                    std::stop_token stop = {});

// The same for an export: a clip whose media cannot give its picture at the time (its file
// missing or unreadable, or no picture where the item has one) fails the build with a text
// naming the clip, its file and the reason.
std::expected<Composition, std::string> build_export_composition(std::shared_ptr<const document::Project> project,
                                                                 const document::Sequence& sequence, Rational time,
                                                                 std::shared_ptr<media::cache::MediaCache> cache,
                                                                 double scale, bool captions);

// The layers of a sequence's video tracks at `time`, bottom track first, without background.
// `depth` counts the nested-sequence clips above this sequence.
Composition build_sequence_composition(RenderContext& context, const document::Sequence& sequence, Rational time,
                                       std::uint8_t depth);

// A W × H composition of at most one layer, the clip's, shown at every time: one side of a transition.
std::shared_ptr<const Composition> one_clip_composition(std::uint32_t width, std::uint32_t height,
                                                        const document::Sequence& sequence, RenderContext& context,
                                                        Rational time, std::uint8_t depth,
                                                        const document::Clip* clip);

// The frame at `seconds` as straight 8-bit sRGB pixels in blue, green, red, alpha order, rows top
// to bottom; nothing (and a WARN record) when it cannot be drawn.
std::optional<std::vector<std::uint8_t>> draw_frame(compositor::cpu::CpuCompositor& compositor,
                                                    const Composition& composition, double seconds);

}  // namespace tavel_app::render::setup
