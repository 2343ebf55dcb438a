/*
 * Walks the effect catalogue once from front to back, returning one entry per call that passes the
 * group, mode, people-model and text filters.
 */
#include "tavel_app/editor/panels/effect_matches.h"

#include "tavel_app/editor/panels/bin_items.h"

namespace tavel_app::editor::panels {

EffectMatches::EffectMatches(render::catalogue::EffectCategory group, bool advanced, std::string_view search,
                             bool people_runs)
    : group_(group), advanced_(advanced), search_(lower_text(search)), people_runs_(people_runs) {}

const render::catalogue::EffectSpec* EffectMatches::next() {
    const auto table = render::catalogue::effect_catalogue();
    while (position_ < table.size()) {
        // Steps on before filtering, so the next call resumes after the entry returned here.
        const render::catalogue::EffectSpec& spec = table[position_++];
        if (spec.category != group_) continue;
        // Any search text lifts the featured limit, so simple mode can find the other entries too.
        if (!advanced_ && !spec.featured && search_.empty()) continue;
        if (spec.id == "remove_bg" && !people_runs_) continue;
        if (search_.empty()) return &spec;
        if (lower_text(spec.name()).find(search_) != std::string::npos) return &spec;
        if (lower_text(spec.aliases).find(search_) != std::string::npos) return &spec;
    }
    return nullptr;
}

}  // namespace tavel_app::editor::panels
