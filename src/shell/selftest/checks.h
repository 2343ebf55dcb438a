#pragma once

#include "shell/selftest/runner.h"

#include <memory>

#include "tavel_app/media/cache/media_cache.h"

namespace shell::selftest {

// A frame cache holding the document's media locations, as the drawing and export checks use.
std::shared_ptr<tavel_app::media::cache::MediaCache> check_media_cache(const tavel_app::document::Document& document);

CheckResult check_cut_and_ripple_delete();
CheckResult check_insert_overwrite_lift_extract();
CheckResult check_double_speed();
CheckResult check_matte_and_dissolve();
CheckResult check_blur();
CheckResult check_files();
CheckResult check_export();

}  // namespace shell::selftest
