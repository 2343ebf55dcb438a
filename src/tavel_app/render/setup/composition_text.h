#pragma once

#include <string>

#include "compositor/model/composition.h"

namespace tavel_app::render::setup {

// A readable account of a composition, nested ones indented: sizes, layers with their ids, names,
// times, sources, animated transforms (constants or keys), masks and effects (resolved at the
// layer's time offset). For tests and diagnostics; pictures appear by size and id prefix only.
std::string composition_text(const compositor::model::Composition& comp);

}  // namespace tavel_app::render::setup
