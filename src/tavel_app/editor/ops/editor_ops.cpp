#include "tavel_app/editor/ops/editor_ops.h"

#include "logging/log.h"

namespace tavel_app::editor::ops {

void not_in_this_build(std::string_view name) {
    logging::log(logging::Level::Info, "tavel_app::editor", "{}: not in this build", name);
}

}  // namespace tavel_app::editor::ops
