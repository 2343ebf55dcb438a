#pragma once

#include <string>

namespace shell::ai {

// Who this program is toward assistants and the bridge.
struct AppIdentity {
    std::string identifier;  // "zorvik-" and the code name
    std::string product_name;
    std::string app_id;
    std::string version;
};

// From the installed application record (installing it first is the caller's duty).
AppIdentity app_identity();

}  // namespace shell::ai
