#pragma once

#include "shell/selftest/runner.h"

namespace shell::selftest {

CheckResult check_cut_and_ripple_delete();
CheckResult check_insert_overwrite_lift_extract();
CheckResult check_double_speed();
CheckResult check_matte_and_dissolve();
CheckResult check_blur();
CheckResult check_files();
CheckResult check_export();

}  // namespace shell::selftest
