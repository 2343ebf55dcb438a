#pragma once

#include <string>
#include <string_view>

#include "compositor/effects/effect_op.h"
#include "compositor/model/plan.h"
#include "hash/blake3.h"

namespace compositor::describe {

// Where a description goes: the running hash of a cache key, or a text in tests.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Appends to a text.
class TextSink : public Sink {
  public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Compact JSON descriptions, members in a fixed order, so that equal records give equal bytes and
// any described difference changes them. Pictures, scenes and tables appear only by their ids.
void write_render_comp_json(const model::FramePlan& plan, Sink& sink);
void write_plan_layer_json(const model::PlanLayer& layer, Sink& sink);
void write_layer_source_json(const model::LayerSource& source, Sink& sink);
void write_effect_json(const effects::EffectOp& op, Sink& sink);

// BLAKE3 of "comp", a zero byte and the plan's description.
hash::Digest plan_cache_key(const model::FramePlan& plan);
// BLAKE3 of the domain ("raster" or "transition"), a zero byte and the source's description.
hash::Digest source_cache_key(std::string_view domain, const model::LayerSource& source);
// BLAKE3 of "pixels", a zero byte and the id as an array of 32 whole numbers.
hash::Digest pixels_cache_key(const model::ContentId& id);

}  // namespace compositor::describe
