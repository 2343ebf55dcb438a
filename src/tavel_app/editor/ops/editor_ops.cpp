#include "tavel_app/editor/ops/editor_ops.h"

#include "logging/log.h"

namespace tavel_app::editor::ops {

void not_in_this_build(std::string_view name) {
    logging::log(logging::Level::Info, "tavel_app::editor", "{}: not in this build", name);
}

std::optional<double> fit_choice_scale(size_t choice, std::optional<double> fill_zoom) {
    if (choice == 0) return 100.0;
    if (choice == 1) return fill_zoom;
    return std::nullopt;
}

}  // namespace tavel_app::editor::ops
