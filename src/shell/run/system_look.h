#pragma once

#include <memory>
#include <optional>

namespace shell::run {

// What the desktop says about how the program should look; tests fill it.
class SystemLook {
public:
    virtual ~SystemLook() = default;
    // True for a dark colour scheme; none when the desktop does not say.
    virtual std::optional<bool> prefers_dark() = 0;
    // False when the user turned interface animations off; none when unknown.
    virtual std::optional<bool> animations_enabled() = 0;
};

// The desktop portal over D-Bus (500 ms at most per question), else the platform palette's
// lightness for the colour scheme.
std::unique_ptr<SystemLook> desktop_look();

}  // namespace shell::run
