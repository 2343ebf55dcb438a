#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "compositor/model/composition.h"
#include "document/project.h"
#include "tavel_app/media/cache/media_cache.h"

namespace tavel_app::render::setup {

// The log target of render set-up's records.
inline constexpr std::string_view kLogTarget = "tavel_app::render";

// What one top-level build hands to every builder below it.
struct RenderContext {
    std::shared_ptr<const document::Project> project;
    std::shared_ptr<media::cache::MediaCache> cache;  // may be null: no media pictures then
    double scale = 1.0;                               // output pixels per sequence pixel
    std::uint64_t next_id = 0;
    // An export's build: a clip whose media cannot give its picture is a failure, not a missing
    // layer. The first failure is kept.
    bool media_must_show = false;
    std::optional<std::string> failure{};
    // A monitor picture that is no longer wanted: the media decoding it waits for gives up.
    std::stop_token stop{};

    // Ids are unique within one build tree, so mattes and parents can refer to them.
    std::uint64_t take_id() { return ++next_id; }

    // Each layer made costs the compositor at least one evaluation when the frame is drawn, and a
    // tree with more layers than it evaluates is refused whole. Past that count the build makes no
    // more layers: tracks that all nest one sequence would otherwise multiply into billions of
    // layers before that refusal.
    bool layers_exhausted() const { return next_id > compositor::model::kMaxEvaluations; }
};

}  // namespace tavel_app::render::setup
