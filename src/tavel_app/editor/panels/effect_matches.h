#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tavel_app/render/catalogue/effect_catalogue.h"

// Which effects the browser lists in a group: a walk over the catalogue in its order.
namespace tavel_app::editor::panels {

class EffectMatches {
  public:
    // The search text as typed; it is lower-cased here and never trimmed. "remove_bg" is listed
    // only while the people model can run on this computer.
    EffectMatches(render::catalogue::EffectCategory group, bool advanced, std::string_view search, bool people_runs);
    // The next matching entry, none at the end.
    const render::catalogue::EffectSpec* next();

  private:
    render::catalogue::EffectCategory group_;
    bool advanced_;
    std::string search_;
    bool people_runs_;
    size_t position_ = 0;
};

}  // namespace tavel_app::editor::panels
