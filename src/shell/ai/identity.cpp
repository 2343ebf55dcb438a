/*
 * Builds the program's identity from the installed application record and a fixed version string.
 */
#include "shell/ai/identity.h"

#include "shell/app/app_info.h"

namespace shell::ai {

AppIdentity app_identity() {
    const AppInfo& info = app();
    return {"zorvik-" + std::string(info.code_name), std::string(info.product_name), std::string(info.app_id), "1.2.1"};
}

}  // namespace shell::ai
